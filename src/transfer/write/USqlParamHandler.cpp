/*
 * Builds, for each selected column of a target's field properties, a unique parameter name and the
 * SQL text that stands for its value. It uses a dialect helper and a date format parser made for
 * the properties' database type, which EnsureDialect makes again only when that type changes.
 * Build fills ParamNames first, because each expression reads the name at its own index, and then
 * ParamExpressions in the same order. A date-time column may get its parameter wrapped in the
 * dialect's string-to-date function together with the column's format.
 */
#include "transfer/write/USqlParamHandler.h"

#include "app/UDBUtil.h"
#include "app/UDataStructUtil.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UDateFormatParser.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/table/UFieldProperties.h"
#include "transfer/write/UValueFitter.h"

namespace quorlix {

namespace {
// Counts matches that do not overlap, since the search resumes after each whole match:
// "ParamNameParamName" counts 2.
size_t CountOccurrences(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + word.size())) ++n;
    return n;
}

}  // namespace

TSqlParamHandler::TSqlParamHandler() = default;
TSqlParamHandler::~TSqlParamHandler() = default;

void TSqlParamHandler::SetFieldProperties(TFieldProperties* fieldProperties) {
    FieldProperties = fieldProperties;
    EnsureDialect();
}

void TSqlParamHandler::EnsureDialect() {
    if (!FieldProperties) return;
    // HasDialect tells a first call apart from a properties type that equals the still-empty
    // DialectDBType. A null helper made for a type without a dialect is kept like any other, and
    // Build raises the error for it.
    if (HasDialect && DialectDBType == FieldProperties->DBType) return;
    DBHelper = CreateDBHelper(FieldProperties->DBType);
    DateFormatParser = TDBConvertObjectFactory::CreateDateFormatParser(FieldProperties->DBType);
    DialectDBType = FieldProperties->DBType;
    HasDialect = true;
}

void TSqlParamHandler::Build() {
    if (!FieldProperties) throw Exception("TSqlParamHandler.Build: no field properties");
    EnsureDialect();
    if (!DBHelper)
        throw Exception("TSqlParamHandler.Build: no SQL dialect for the database type \"" +
                        FieldProperties->DBType + "\"");
    BuildParamNames();
    BuildParamExpressions();
}

void TSqlParamHandler::BuildParamNames() {
    ParamNames.Clear();
    for (const std::string& column : FieldProperties->SelectedFieldNames) {
        std::string name = MakeParamName(column);
        while (ParamNames.IndexOf(name) >= 0) name = IncNameSuffix(name, 30, 4);
        ParamNames.Add(name);
    }
}

void TSqlParamHandler::BuildParamExpressions() {
    ParamExpressions.Clear();
    for (size_t i = 0; i < FieldProperties->SelectedFieldNames.Count(); ++i)
        ParamExpressions.Add(GetParamExpression(static_cast<int>(i)));
}

std::string TSqlParamHandler::GetParamExpression(int index) {
    const std::string& param = ParamNames[static_cast<size_t>(index)];
    const std::string& column = FieldProperties->SelectedFieldNames[static_cast<size_t>(index)];
    const std::string declared = FieldProperties->FieldDBTypes.Values(column);
    auto plain = [&]() {
        return declared.empty() ? ":" + param : DBHelper->GetParamExpression(param, declared);
    };
    // A LOB column takes the dialect's Unicode form of the expression, or the bare parameter when
    // the column has no declared type.
    if (FieldProperties->IsLobField(column))
        return declared.empty() ? ":" + param : DBHelper->GetUnicodeParamExpression(param, declared);
    if (!FieldProperties->IsDateTimeField(column) || !DBHelper->HasStringToDateFunction()) return plain();

    TFieldType type = ftDateTime;
    // Without any field types, the value is treated as ftDateTime.
    if (!FieldProperties->FieldTypes.empty()) type = FieldProperties->FindFieldType(column);
    const std::string setting =
        ColumnDateSetting(*FieldProperties, static_cast<size_t>(index), DateSourceColumns);
    const std::string format =
        DateFormatParser->GetDBFormatExpression(DateFormatParser->SettingFormat(setting), type);
    // A blank format or the auto-detect word leaves the value bound as it is, with no conversion
    // around it.
    if (Trim(format).empty() || SameText(format, kAutoDetect)) return plain();
    // A parser that builds the whole expression marks the value's place with "ParamName". A setting
    // that holds the word itself must not pass as such an expression: only a "ParamName" the parser
    // added counts, and the rest of its text stays a literal.
    if (CountOccurrences(format, "ParamName") > CountOccurrences(setting, "ParamName"))
        return ReplaceFirst(format, "ParamName", ":" + param);
    // The format is a setting text: it goes into the statement as an escaped literal.
    return DBHelper->GetStringToDateFunction(type) + "(:" + param + ",'" + DBHelper->EscapeString(format) +
           "')";
}

bool IsExcel2007FileName(const std::string& fileName) {
    const std::string ext = LowerCase(ExtractFileExt(fileName));
    return ext == ".xlsx" || ext == ".xlsb" || ext == ".xlsm";
}

std::string RemoveQuoteBeforeAmpersand(const std::string& value) { return ReplaceAll(value, "'&", "&"); }

}  // namespace quorlix
