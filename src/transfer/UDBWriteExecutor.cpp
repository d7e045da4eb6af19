/*
 * Helpers shared by the write executors: binding a row's values, reading the connection's
 * UseUnicode option, collecting write errors up to a cap, recording a single-row failure, and
 * parsing Boolean and float text. Each error line goes both to ErrorList and to the global log.
 * FailCurrentRow calls ClearFailure first, so the failure state it leaves describes only the
 * current row.
 */
#include "transfer/UDBWriteExecutor.h"

#include "app/UDataStructUtil.h"
#include "app/ULog.h"
#include "app/USystemUtils.h"
#include "db/dialect/UNumberFormatParser.h"
#include "platform/rtl/UNumberText.h"
#include "transfer/USqlCreator.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TDBWriteExecutor::TDBWriteExecutor() = default;
TDBWriteExecutor::~TDBWriteExecutor() = default;

void TDBWriteExecutor::SetValues() {
    // Entry i of Values is bound as column i through the derived executor's SetValue.
    for (size_t i = 0; i < Values->Count(); ++i) SetValue(static_cast<int>(i), (*Values)[i]);
}

void TDBWriteExecutor::ReadUseUnicode() {
    UseUnicode = false;
    if (!Query || !Query->Connection()) return;
    const TStringList& options = Query->Connection()->SpecificOptions;
    // A missing option leaves UseUnicode false, and so does a value that does not parse as a
    // Boolean.
    if (options.IndexOfName("UseUnicode") < 0) return;
    bool value = false;
    UseUnicode = TryStrToBool(Trim(options.Values("UseUnicode")), value) && value;
}

std::string TDBWriteExecutor::GetErrorsText() const {
    std::string text;
    for (const std::string& line : ErrorList) text += line + "\r\n";
    return text;
}

bool TDBWriteExecutor::IsValueTooLongError(const std::string& msg) { return msg.find("ORA-12899") != std::string::npos; }

void TDBWriteExecutor::LogWriteError(const std::string& msg, const std::string& sql, int64_t rowNo) {
    // At most 50 error lines are logged. The 51st call adds the single "Write Error Count>50" line
    // and moves the count past 50, so that call and every later one return without logging.
    if (LoggedErrorCount == 50) {
        ErrorList.Add("Write Error Count>50");
        ++LoggedErrorCount;
    }
    if (LoggedErrorCount > 50) return;
    std::string line = "At: " + IntToStr(rowNo) + ", " + msg;
    // A value-too-long error (ORA-12899) leaves out the statement text; any other error adds it
    // after a CR LF.
    if (!IsValueTooLongError(msg)) line += "\r\n" + sql;
    ErrorList.Add(line);
    TLog::Global().Error(line);
    ++LoggedErrorCount;
}

void TDBWriteExecutor::ClearFailure() {
    GroupFailed = false;
    FailedRowNos.clear();
    FailedCount = 0;
    FailedRowsText.clear();
    ErrorList.Clear();
}

void TDBWriteExecutor::FailCurrentRow(const std::string& msg, const std::string& sql) {
    ClearFailure();
    GroupFailed = true;
    FailedCount = 1;
    FailedRowsText = QuotedCommaList(*Values) + "\r\n";
    FailedRowNos.push_back(RowNo);
    LogWriteError(msg, sql, RowNo);
}

bool TDBWriteExecutor::ParseBoolean(int index, const std::string& value) {
    bool b = false;
    if (TryStrToBool(Trim(value), b)) return b;
    // Boolean words ("yes", "n", ...) read through the column's number format.
    const std::string n = Trim(SqlCreator->ParseNumber(index, value, "DB"));
    // Numeric text counts only when the column's number format parser detects a Boolean format and
    // the parsed value is exactly "1" or "0"; anything else raises EConvertError.
    if ((n == "1" || n == "0") && SqlCreator->NumberFormatParser->DetectFormat(value) == nfBoolean) return n == "1";
    throw EConvertError("\"" + value + "\" is not a valid Boolean");
}

bool TDBWriteExecutor::TryReadFloat(const std::string& text, double& out) {
    // '.' is tried first and then the system decimal separator, so "1.5" reads under any locale
    // setting.
    return TryStrToFloat(Trim(text), out, '.') || TryStrToFloat(Trim(text), out, GetDecimalSeparator());
}

}  // namespace quorlix
