#include "db/dialect/USqliteDBHelper.h"

#include <cmath>
#include <cstdint>

#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TColumnCapacity TSqliteDBHelper::GetStrictColumnCapacity(std::string_view declaredType, TFieldType) const {
    TColumnCapacity c;
    const std::string name = SplitDeclaredType(declaredType).Name;
    if (name == "int" || name == "integer") SetIntegerRange(c, 64, false);
    if (name == "real") c.FloatBits = 64;
    return c;
}

bool TSqliteDBHelper::AcceptsSchemaName(const std::string& schema) const {
    return TDBHelper::AcceptsSchemaName(schema) || SameText(Trim(schema), "main");
}

std::string TSqliteDBHelper::QuoteName(const std::string& name) const {
    if (name.find(']') == std::string::npos) return "[" + name + "]";
    return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

std::string TSqliteDBHelper::GetFullTableName(const std::string&, const std::string& table) const {
    return QuoteName(Trim(table));
}

std::string TSqliteDBHelper::DoGetUpsertSql(const std::string& schema, const std::string& table,
                                            const TStringList& valueExpressions, const TStringList& columns,
                                            const TStringList& keyColumns) const {
    // An upsert updates the written columns of an existing row in place. (INSERT OR REPLACE
    // would delete the row and insert a new one, losing the values of the columns not written.)
    // The new values come from "excluded", so each value expression appears once.
    const std::string updates = AssignmentList(valueExpressions, columns, keyColumns, true, "", "excluded.");
    return "INSERT INTO " + GetFullTableName(schema, table) + " (" + ColumnList(columns) + ")\r\n" +
           "VALUES (" + ValueList(valueExpressions) + ")\r\n" + "ON CONFLICT (" + ColumnList(keyColumns) +
           ") " + (updates.empty() ? std::string("DO NOTHING") : "DO UPDATE SET " + updates);
}

std::string TSqliteDBHelper::GetLimitedSql(const std::string& sql, int rowCount, TUniConnection*) const {
    return sql + " limit " + IntToStr(rowCount);
}

int TSqliteDBHelper::GetMaxDataLength(TUniQuery& query, const std::string& table,
                                      const std::string& column) const {
    try {
        query.SetSQL(Format("SELECT MAX(LENGTH(%s)) AS max_length FROM %s", column, table));
        query.Open();
        std::string text = query.FieldByName("max_length").AsString();
        query.Close();
        return StrToInt(text);
    } catch (const Exception&) {
        // An empty table, only nulls or any failure: the usual length.
        query.Close();
        return 255;
    }
}

namespace {

// Whether numberText (a plain number literal) is exactly the double d, digit for digit (12.5,
// 0.000244140625): SQLite reads such a text exactly, as no step of its reading rounds. Whole
// numbers of at most 15 digits too.
bool IsExactDecimalOf(const std::string& numberText, double d) {
    if (std::trunc(d) == d) return std::fabs(d) < 1e15 && numberText.find_first_of("eE") == std::string::npos;
    // The text's digits s and power of ten: s * 10^-f.
    const dialect::TDecimalParts n = dialect::SplitNumber(numberText);
    if (n.Digits.size() > 17) return false;
    const uint64_t s = std::stoull(n.Digits.empty() ? std::string("0") : n.Digits);
    const int64_t f = -n.Exponent;
    if (f <= 0 || f > 22) return false;
    // d = m * 2^e, m odd; equal when s * 2^-e == m * 10^f.
    int e = 0;
    const double fraction = std::frexp(std::fabs(d), &e);
    auto m = static_cast<uint64_t>(std::ldexp(fraction, 53));
    e -= 53;
    while (m % 2 == 0) {
        m /= 2;
        ++e;
    }
    if (e >= 0 || -e > 64) return false;
    unsigned __int128 power = 1;
    for (int k = 0; k < f; ++k) power *= 10;
    return (static_cast<unsigned __int128>(s) << -e) == static_cast<unsigned __int128>(m) * power;
}

}  // namespace

std::string TSqliteDBHelper::GetFloatLiteral(const std::string& numberText) const {
    return dialect::ExactFloatLiteral(numberText, IsExactDecimalOf);
}

}  // namespace quorlix
