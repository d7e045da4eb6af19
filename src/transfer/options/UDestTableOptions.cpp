#include "transfer/options/UDestTableOptions.h"

#include "app/ULog.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionSettingError.h"

namespace quorlix {

namespace {

// The stored codes of the load types; their order is the file format.
constexpr const char* kLoadTypeCodes[] = {"Append", "Replace", "Update", "Upsert"};

int LoadTypeCode(const std::string& loadType) {
    for (int i = 0; i < 4; ++i)
        if (loadType == kLoadTypeCodes[i]) return i;
    return -1;
}

// The load type a stored word names (letter case ignored), nullptr for none.
const char* KnownLoadTypeWord(const std::string& word) {
    static constexpr const char* kWords[] = {"Append", "Replace", "Update",
                                             "Upsert", "Delete",  "Struct Only"};
    for (const char* w : kWords)
        if (SameText(word, w)) return w;
    return nullptr;
}

bool IsKeyedLoadType(const std::string& loadType) {
    return loadType == "Update" || loadType == "Upsert" || loadType == "Delete";
}

}  // namespace

void TDestSchemaOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    ini.WriteString(section, "DestSchema", DestSchema);
}

void TDestSchemaOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    DestSchema = ini.ReadString(section, "DestSchema", "");
    if (DestSchema.empty()) DestSchema = ini.ReadString(section, "Schema", "");
}

bool TDestSchemaOptions::SameAs(const TDataConvertModel& other) const {
    return DestSchema == ModelCast<TDestSchemaOptions>(other, "TDestSchemaOptions").DestSchema;
}

void TDestTableOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    ini.WriteString(section, "DestTable", DestTable);
    if (LoadType.empty()) LoadType = "Replace";
    int code = LoadTypeCode(LoadType);
    if (code >= 0)
        ini.WriteInteger(section, "LoadType", code);
    else
        // A type without a code (a "Delete" must never come back as the "Replace" an older save
        // left in the file).
        ini.WriteString(section, "LoadType", LoadType);
    if (IsKeyedLoadType(LoadType)) ini.WriteString(section, "UpdateKey", UpdateKey);
    ini.WriteString(section, "SaveTo", SaveTo);
    ini.WriteString(section, "SaveToSqlFile", SaveToSqlFile);
    ini.WriteString(section, "SqlToSqlEncoding", SqlToSqlEncoding);
}

void TDestTableOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    DestTable = ini.ReadString(section, "DestTable", "");
    if (DestTable.empty()) DestTable = ini.ReadString(section, "Table", "");
    const std::string stored = Trim(ini.ReadString(section, "LoadType", ""));
    int code = 0;
    if (stored.empty()) {
        LoadType = kLoadTypeCodes[0];
    } else if (TryStrToInt(stored, code) && code >= 0 && code < 4) {
        LoadType = kLoadTypeCodes[code];
    } else if (const char* word = KnownLoadTypeWord(stored)) {
        LoadType = word;
    } else {
        // A number outside the table keeps the load type the object had, a word the file format
        // does not know reads as code 0. The run says which applies: a typo here would otherwise
        // append to a table the user meant to replace or update, without a word.
        const bool number = TryStrToInt(stored, code);
        if (!number || LoadType.empty()) LoadType = kLoadTypeCodes[0];
        const std::string text = "LoadType " + stored + " is not a known load type: " + LoadType;
        TLog::GetLogger("cmdline").Info(text);
        TLog::Global().Info(text);
    }
    UpdateKey = ini.ReadString(section, "UpdateKey", "");
    SaveTo = ini.ReadString(section, "SaveTo", "Database Table");
    if (ini.ReadBool(section, "SaveToSql", false)) SaveTo = "SQL File";
    SaveToSqlFile = ini.ReadString(section, "SaveToSqlFile", "");
    SqlToSqlEncoding = ini.ReadString(section, "SqlToSqlEncoding", "");
}

bool TDestTableOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TDestTableOptions>(other, "TDestTableOptions");
    return DestTable == o.DestTable && LoadType == o.LoadType && UpdateKey == o.UpdateKey &&
           SaveTo == o.SaveTo && SaveToSqlFile == o.SaveToSqlFile && SqlToSqlEncoding == o.SqlToSqlEncoding;
}

void TDestBatchDBOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    ini.WriteString(section, "LoadType", LoadType);
}

void TDestBatchDBOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(ExpandFileName(fileName));
    LoadType = ini.ReadString(section, "LoadType", "");
    // Older files stored these two as numbers (not the codes of the one-table destination).
    if (LoadType == "0") {
        LoadType = "Replace";
    } else if (LoadType == "1") {
        LoadType = "Append";
    } else if (!Trim(LoadType).empty()) {
        if (const char* word = KnownLoadTypeWord(Trim(LoadType))) {
            LoadType = word;
            // The tables of a set are matched by name, not by a key column the session could name:
            // a load type that needs one would fail every table.
            if (LoadType == "Update" || LoadType == "Delete")
                throw ESessionSettingError(
                    "LoadType",
                    "The load type " + LoadType +
                        " is not one of a collections-to-tables session, which takes "
                        "Replace, Append, Upsert (by each table's primary key) or Struct Only",
                    ini.FileName());
        } else {
            // Kept as stored; the writers add such rows as "Append" does, and the run says so.
            const std::string text = "LoadType " + LoadType + " is not a known load type: Append";
            TLog::GetLogger("cmdline").Info(text);
            TLog::Global().Info(text);
        }
    }
}

bool TDestBatchDBOptions::SameAs(const TDataConvertModel& other) const {
    return LoadType == ModelCast<TDestBatchDBOptions>(other, "TDestBatchDBOptions").LoadType;
}

}  // namespace quorlix
