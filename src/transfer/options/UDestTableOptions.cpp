#include "transfer/options/UDestTableOptions.h"

#include "app/ULog.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionKeys.h"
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

// "LoadType": the code of a load type that has one, else the word (a "Delete" must never come
// back as the "Replace" an older save left in the file).
void SaveLoadType(const TDestTableOptions& o, const TSessionKeyPlace& key) {
    const int code = LoadTypeCode(o.LoadType);
    if (code >= 0)
        key.Write(IntToStr(code));
    else
        key.Write(o.LoadType);
}

void LoadLoadType(TDestTableOptions& o, const TSessionKeyPlace& key) {
    const std::string stored = Trim(key.Read());
    int code = 0;
    // A code is its decimal digit, as it is written: "0x1" or "+1" is no code of Replace.
    const bool digits = stored.find_first_not_of("0123456789") == std::string::npos;
    if (stored.empty()) {
        o.LoadType = kLoadTypeCodes[0];
    } else if (digits && TryStrToInt(stored, code) && code >= 0 && code < 4) {
        o.LoadType = kLoadTypeCodes[code];
    } else if (const char* word = KnownLoadTypeWord(stored)) {
        o.LoadType = word;
    } else {
        // A number outside the table keeps the load type the object had, a word the file format
        // does not know reads as code 0, and so does a number in an object that holds Replace (a
        // new object's, which no file chose, is not told from one a file chose: a typo must not
        // empty the table either way). The run says which applies: a typo here
        // would otherwise append to a table the user meant to replace or update, without a word.
        const bool number = TryStrToInt(stored, code);
        if (!number || o.LoadType.empty() || o.LoadType == TDestTableOptions::kNewLoadType)
            o.LoadType = kLoadTypeCodes[0];
        const std::string text = "LoadType " + stored + " is not a known load type: " + o.LoadType;
        TLog::GetLogger("cmdline").Info(text);
        TLog::Global().Info(text);
    }
}

// "UpdateKey" is written for the load types that match rows by it (and always read), and compared
// for them alone: a key another load type leaves in memory is no change to the session.
void SaveUpdateKey(const TDestTableOptions& o, const TSessionKeyPlace& key) {
    if (IsKeyedLoadType(o.LoadType)) key.Write(o.UpdateKey);
}

bool SameUpdateKey(const TDestTableOptions& a, const TDestTableOptions& b) {
    return !IsKeyedLoadType(a.LoadType) || a.UpdateKey == b.UpdateKey;
}

// "SaveTo"; the older flag "SaveToSql" set means "SQL File" whatever "SaveTo" holds.
void LoadSaveTo(TDestTableOptions& o, const TSessionKeyPlace& key) {
    o.SaveTo = key.Read("Database Table");
    if (key.Ini.ReadBool(key.Section, "SaveToSql", false)) o.SaveTo = "SQL File";
    // Any other word would write to the table, which the file may not have meant (an empty one is
    // what a model never given a choice writes: the table).
    if (!o.SaveTo.empty() && o.SaveTo != "Database Table" && o.SaveTo != "SQL File")
        throw ESessionSettingError(
            "SaveTo",
            "\"" + o.SaveTo + "\" is not where a session saves its rows: write Database Table or SQL File",
            key.FileName());
}

constexpr TSessionKey<TDestSchemaOptions> kDestSchemaKeys[] = {
    TSessionKey<TDestSchemaOptions>("DestSchema", &TDestSchemaOptions::DestSchema).OrOlder("Schema"),
};
static_assert(SessionKeysComplete(kDestSchemaKeys));

using TTableKey = TSessionKey<TDestTableOptions>;
constexpr TTableKey kDestTableKeys[] = {
    TTableKey("DestTable", &TDestTableOptions::DestTable).OrOlder("Table"),
    TTableKey("LoadType", &TDestTableOptions::LoadType).SavedBy(SaveLoadType).LoadedBy(LoadLoadType),
    TTableKey("UpdateKey", &TDestTableOptions::UpdateKey).SavedBy(SaveUpdateKey).ComparedBy(SameUpdateKey),
    TTableKey("SaveTo", &TDestTableOptions::SaveTo, "Database Table").LoadedBy(LoadSaveTo),
    {"SaveToSqlFile", &TDestTableOptions::SaveToSqlFile},
    {"SqlToSqlEncoding", &TDestTableOptions::SqlToSqlEncoding},
};
static_assert(SessionKeysComplete(kDestTableKeys));

// "LoadType" as text; older files stored "Replace" and "Append" as the numbers 0 and 1 (not the
// codes of the one-table destination).
void LoadBatchLoadType(TDestBatchDBOptions& o, const TSessionKeyPlace& key) {
    o.LoadType = key.Read();
    if (o.LoadType == "0") {
        o.LoadType = "Replace";
    } else if (o.LoadType == "1") {
        o.LoadType = "Append";
    } else if (!Trim(o.LoadType).empty()) {
        if (const char* word = KnownLoadTypeWord(Trim(o.LoadType))) {
            o.LoadType = word;
            // The tables of a set are matched by name, not by a key column the session could name:
            // a load type that needs one would fail every table.
            if (o.LoadType == "Update" || o.LoadType == "Delete")
                throw ESessionSettingError(
                    "LoadType",
                    "The load type " + o.LoadType +
                        " is not one of a collections-to-tables session, which takes "
                        "Replace, Append, Upsert (by each table's primary key) or Struct Only",
                    key.FileName());
        } else {
            // Kept as stored; the writers add such rows as "Append" does, and the run says so.
            const std::string text = "LoadType " + o.LoadType + " is not a known load type: Append";
            TLog::GetLogger("cmdline").Info(text);
            TLog::Global().Info(text);
        }
    }
}

constexpr TSessionKey<TDestBatchDBOptions> kDestBatchKeys[] = {
    TSessionKey<TDestBatchDBOptions>("LoadType", &TDestBatchDBOptions::LoadType).LoadedBy(LoadBatchLoadType),
};
static_assert(SessionKeysComplete(kDestBatchKeys));

}  // namespace

std::span<const TSessionKey<TDestSchemaOptions>> TDestSchemaOptions::SessionKeys() { return kDestSchemaKeys; }
std::span<const TSessionKey<TDestTableOptions>> TDestTableOptions::SessionKeys() { return kDestTableKeys; }
std::span<const TSessionKey<TDestBatchDBOptions>> TDestBatchDBOptions::SessionKeys() {
    return kDestBatchKeys;
}

}  // namespace quorlix
