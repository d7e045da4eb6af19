#include "db/dialect/UDBFDBHelper.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::function<TUniConnection*()> TDBFDBHelper::GetDestConnection;

std::string TDBFDBHelper::GetFullTableName(const std::string&, const std::string& table) const {
    return QuoteName(Trim(table));
}

bool TDBFDBHelper::CanCountRecords(TUniConnection*, const std::string& sql) const {
    return !ContainsText(sql, "where ");
}

bool TDBFDBHelper::RetriesOpenAfter(const std::string& message) const {
    return Trim(message) == "Invalid expression";
}

void TDBFDBHelper::AdjustFieldTypes(TStringList& fieldTypes) const {
    TUniConnection* connection = GetDestConnection ? GetDestConnection() : nullptr;
    if (!connection) return;
    AdjustFieldTypesForFormat(fieldTypes, connection->SpecificOptions.Values("DBFFormat"));
}

void TDBFDBHelper::AdjustFieldTypesForFormat(TStringList& fieldTypes, const std::string& dbfFormat) {
    std::string format = dbfFormat == "dfAuto" || dbfFormat.empty() ? "dfdBaseVII" : dbfFormat;
    if (format == "dfVisualFoxPro") return;
    // dBase VII has a timestamp field: its date-times keep their time and milliseconds.
    const bool timestamps = format == "dfdBaseVII";
    for (size_t i = 0; i < fieldTypes.Count(); ++i) {
        std::string t = LowerCase(fieldTypes.ValueFromIndex(i));
        std::string n;
        if (t.find("varchar") != std::string::npos)
            n = t == "varchar(255)" ? "char(254)" : t.substr(t.find("var") + 3);
        else if (t.find("datetime") != std::string::npos && !timestamps)
            n = "date";
        else if (t == "integer")
            n = "numeric";
        else
            continue;  // other types keep their text as it was: a double or float gets the
                       // format's own floating field
        fieldTypes.SetValueFromIndex(i, n);
    }
}

}  // namespace quorlix
