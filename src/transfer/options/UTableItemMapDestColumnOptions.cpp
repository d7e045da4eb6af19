#include "transfer/options/UTableItemMapDestColumnOptions.h"

#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "db/USqlExecutor.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UDialectTraits.h"
#include "db/dialect/UTableCreator.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "platform/dac/UFieldTypes.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/base/USessionSettingError.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/UFieldsMapStringTranslator.h"
#include "transfer/options/UFieldsMapper.h"
#include "transfer/options/UNestedNameListText.h"
#include "transfer/options/USchemaContainOptions.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/options/UTableDestOptions.h"
#include "transfer/options/UTableSourceOptions.h"
#include "transfer/table/UCreateDestTableCommand.h"
#include "transfer/table/UDBTableStruct.h"

namespace quorlix {

namespace {

constexpr const char* kFieldsMapsKey = "FieldsMaps";

TDBObjectFactory& DestFactory() {
    TDBObjectFactory* factory = TDBGlobalStore::DestDBObjectFactory;
    if (!factory) throw Exception("TTableItemMapDestColumnOptions: no target database");
    return *factory;
}

// "-1", "0", "True", "false", any integer; anything else raises the conversion error.
bool ReadIncludeFlag(const std::string& text) {
    const std::string t = Trim(text);
    if (SameText(t, "true")) return true;
    if (SameText(t, "false")) return false;
    int64_t n = 0;
    if (!TryStrToInt64(t, n)) throw EConvertError(Format("\"%s\" is not a valid boolean.", t));
    return n != 0;
}

// "TableMaps": the item map's entries, each collection once. "FieldsMaps": the fields map of each
// entry, compared line by line.
void SaveTableMaps(const TTableItemMapDestColumnOptions& o, const TSessionKeyPlace& key) {
    key.Write(o.GetTableMapsText());
}

void LoadTableMaps(TTableItemMapDestColumnOptions& o, const TSessionKeyPlace& key) {
    try {
        o.SetTableMapsText(key.Read());
    } catch (const ESessionSettingError& e) {
        throw ESessionSettingError(key.Key, e.what(), key.FileName());
    } catch (const EConvertError& e) {
        // An entry's include flag that is no Boolean: the message names it; the key and file here.
        throw ESessionSettingError(
            key.Key, "An entry's include flag (-1 or 0) cannot be read: " + std::string(e.what()),
            key.FileName());
    }
    std::vector<std::string> mapped;
    for (const auto& item : *o.Items) mapped.push_back(item->SourceItemName);
    RefuseNamedTwice(mapped, key.Key, key.FileName());
}

void SaveFieldsMaps(const TTableItemMapDestColumnOptions& o, const TSessionKeyPlace& key) {
    key.Write(o.GetFieldsMapsText());
}

// Each entry is collection=map. An entry without a collection would be nobody's map: its
// collection's fields would go by name, all of them. A map that does not read would fail its item
// only once the items before it were written. A collection's name may hold "=": any "=" may end it.
void CheckFieldsMaps(const TStringList& maps, const TSessionKeyPlace& key) {
    for (const std::string& entry : maps) {
        std::string why;
        bool read = false;
        for (size_t eq = entry.find('=', 1); eq != std::string::npos && !read; eq = entry.find('=', eq + 1)) {
            try {
                TFieldsMapItemInfos infos;
                ParseFieldsMapItemInfos(entry.substr(eq + 1), infos);
                read = true;
            } catch (const std::exception& e) {
                if (why.empty()) why = e.what();
            }
        }
        if (read) continue;
        throw ESessionSettingError(
            key.Key,
            why.empty() ? "The entry \"" + entry +
                              "\" names no collection: each entry is collection=map (the map's fields "
                              "include;source field;target column;date format;numeric, joined by \"|\"), "
                              "the entries separated by commas"
                        : "The map of the entry \"" + entry + "\" cannot be read: " + why,
            key.FileName());
    }
}

void LoadFieldsMaps(TTableItemMapDestColumnOptions& o, const TSessionKeyPlace& key) {
    o.SetFieldsMapsText(key.Read());
    CheckFieldsMaps(o.FieldsMaps, key);
}

bool SameFieldsMaps(const TTableItemMapDestColumnOptions& a, const TTableItemMapDestColumnOptions& b) {
    return a.FieldsMaps.Lines() == b.FieldsMaps.Lines();
}

constexpr TSessionKey<TTableItemMapDestColumnOptions> kTableItemMapKeys[] = {
    TSessionKey<TTableItemMapDestColumnOptions>(TTableItemMapDestColumnOptions::kTableMapsKey, SaveTableMaps,
                                                LoadTableMaps, nullptr)
        .NotCompared("the entries are the item map's, which compares them"),
    {kFieldsMapsKey, SaveFieldsMaps, LoadFieldsMaps, SameFieldsMaps},
};
static_assert(SessionKeysComplete(kTableItemMapKeys));

}  // namespace

std::span<const TSessionKey<TTableItemMapDestColumnOptions>> TTableItemMapDestColumnOptions::SessionKeys() {
    return kTableItemMapKeys;
}

TTableItemMapDestColumnOptions::TTableItemMapDestColumnOptions() = default;
TTableItemMapDestColumnOptions::~TTableItemMapDestColumnOptions() = default;

TTableCreator& TTableItemMapDestColumnOptions::TableCreator() {
    TDBObjectFactory& factory = DestFactory();
    const std::string type = factory.GetDBType();
    if (!OwnedTableCreator || CreatorType != type) {
        std::unique_ptr<TTableCreator> creator = TDBObjectFactory::CreateTableCreator(type);
        if (!creator) throw Exception("No table creator for the target database type \"" + type + "\"");
        creator->SetSqlExecutor(factory.GetSqlExecutor());
        OwnedCreateCommand = std::make_unique<TCreateDestTableCommand>(type, factory.GetSqlExecutor());
        OwnedTableCreator = std::move(creator);
        CreatorType = type;
    }
    return *OwnedTableCreator;
}

TCreateDestTableCommand& TTableItemMapDestColumnOptions::CreateDestTableCommand() {
    TableCreator();
    return *OwnedCreateCommand;
}

TSchemaContainOptions& TTableItemMapDestColumnOptions::Container() {
    auto* set = dynamic_cast<TNItemDestSetOptions*>(DestSet);
    auto* container = set ? dynamic_cast<TSchemaContainOptions*>(set->ContainOptions()) : nullptr;
    if (!container) throw Exception("TTableItemMapDestColumnOptions: the destination is no schema of tables");
    return *container;
}

// ---- fields maps ----

int TTableItemMapDestColumnOptions::IndexOfFieldsMap(const std::string& itemName) const {
    // By prefix rather than by the list's name part: a collection name may hold "=".
    const std::string prefix = itemName + "=";
    for (size_t i = 0; i < FieldsMaps.Count(); ++i)
        if (FieldsMaps[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    return -1;
}

std::string TTableItemMapDestColumnOptions::GetFieldsMap(const std::string& itemName) {
    const int i = IndexOfFieldsMap(itemName);
    return i < 0 ? std::string() : FieldsMaps[static_cast<size_t>(i)].substr(itemName.size() + 1);
}

void TTableItemMapDestColumnOptions::SetFieldsMap(const std::string& itemName, const std::string& fieldsMap) {
    const int i = IndexOfFieldsMap(itemName);
    if (fieldsMap.empty()) {
        if (i >= 0) FieldsMaps.Delete(static_cast<size_t>(i));
        return;
    }
    const std::string line = itemName + "=" + fieldsMap;
    if (i >= 0)
        FieldsMaps.SetString(static_cast<size_t>(i), line);
    else
        FieldsMaps.Add(line);
}

void TTableItemMapDestColumnOptions::ApplyFieldsMap(const std::string& itemName) {
    TSourceOptions* source = SourceSet ? SourceSet->SourceOptions() : nullptr;
    TDestOptions* dest = DestSet ? DestSet->DestOptions() : nullptr;
    if (!source || !dest)
        throw Exception("TTableItemMapDestColumnOptions.ApplyFieldsMap: no source or destination");
    FieldsMapTranslator.SourceOptions = source;
    FieldsMapTranslator.DestOptions = dest;
    if (NoSourceColumns) return;
    if (IsNewTable) {
        source->SelectAllColumns();
        dest->InitDestItemInfos();
        SetFieldsMap(itemName, FieldsMapTranslator.ToFieldsMapString());
    } else if (const std::string map = GetFieldsMap(itemName); !map.empty()) {
        FieldsMapTranslator.FromFieldsMapString(map);
    } else {
        // No map (the tables a session made on its first run, a file written by hand): every
        // field goes to the column of its name, as a table made from the fields names them.
        FieldsMapTranslator.FromFieldsMapString(FieldsMapByName(itemName, *source, *dest));
    }
}

std::string TTableItemMapDestColumnOptions::FieldsMapByName(const std::string& itemName,
                                                            TSourceOptions& source, TDestOptions& dest) {
    // Both copies: the lists below are cleared and filled again from the map.
    const TStringList fields = source.MetaColumnNames;
    const TStringList columns = dest.GetSourceFieldNames();
    source.SelectAllColumns();
    dest.InitDestItemInfos();  // the date formats a new table's columns get
    const std::vector<int> match =
        MatchColumnsByName(fields, TableCreator().GetCreatedFieldNames(fields), columns);
    TFieldsMapItemInfos infos;
    std::vector<std::string> unmatched;
    for (size_t i = 0; i < fields.Count(); ++i) {
        TFieldsMapItemInfo info;
        info.SourceField = fields[i];
        if (match[i] >= 0) {
            info.Include = true;
            info.DestField = columns[static_cast<size_t>(match[i])];
            info.DateFormat = dest.DateFormats.Values(info.DestField);
        } else {
            unmatched.push_back(fields[i]);
        }
        infos.push_back(std::move(info));
    }
    const std::string schema = Trim(Container().GetSchema());
    const std::string table = (schema.empty() ? std::string() : schema + ".") + dest.GetItemShortName();
    if (columns.Empty()) {
        // No columns read: the table is not there under that name, or it cannot be read.
        auto* tableDest = dynamic_cast<TTableDestOptions*>(&dest);
        const std::string why = tableDest ? tableDest->TableStruct().ReadError : std::string();
        throw ESessionSettingError(kTableMapsKey, "The target table \"" + table +
                                                      "\" does not exist or cannot be read" +
                                                      (why.empty() ? std::string() : ": " + why));
    }
    if (!fields.Empty() && unmatched.size() == fields.Count())
        throw ESessionSettingError(kFieldsMapsKey, "The table \"" + table +
                                                       "\" has no column for any field of \"" + itemName +
                                                       "\" (its columns: " + columns.CommaText() + ")");
    if (!unmatched.empty())
        ItemNote = "The table \"" + table + "\" has no column for the fields " +
                   JoinStrings(unmatched, ", ") + " of \"" + itemName + "\": they are not copied.";
    return FieldsMapItemInfosToString(infos);
}

// ---- tables ----

std::string UpsertRefusalForTarget(const std::string& dbType) {
    const TDialectTraits* kind = DialectTraitsOf(dbType);
    if (!kind || kind->HoldsPrimaryKeys) return "";
    return "Upsert matches each row by the primary key of its table, and " + dbType +
           " tables hold no primary key: no run could upsert into them. Use Append or Replace.";
}

bool TTableItemMapDestColumnOptions::MakesKeylessUpsertTables() {
    if (!SameText(Trim(Container().GetLoadType()), "Upsert")) return false;
    if (!TargetHoldsKeys()) return true;
    TSourceOptions* source = SourceSet ? SourceSet->SourceOptions() : nullptr;
    // A database table is copied with its own keys.
    return source && !dynamic_cast<TTableSourceOptions*>(source) && source->GetRowIdColumn().empty();
}

bool TTableItemMapDestColumnOptions::TargetHoldsKeys() {
    return UpsertRefusalForTarget(DestFactory().GetDBType()).empty();
}

void TTableItemMapDestColumnOptions::RefuseKeylessUpsert(const std::vector<std::string>& tables) {
    std::vector<std::string> quoted;
    for (const std::string& t : tables) quoted.push_back("\"" + t + "\"");
    if (!TargetHoldsKeys())
        throw ESessionSettingError(
            "LoadType", "Upsert matches each row by the primary key of its table, and " +
                            DestFactory().GetDBType() + " tables hold no primary key: the table" +
                            std::string(tables.size() > 1 ? "s " : " ") + JoinStrings(quoted, ", ") +
                            " would be made without one, and no run could upsert into " +
                            (tables.size() > 1 ? "them" : "it") + ". Use Append or Replace");
    throw ESessionSettingError(
        "IncludeMongoID",
        "Upsert needs IncludeMongoID=1 or an existing keyed table: the table" +
            std::string(tables.size() > 1 ? "s " : " ") + JoinStrings(quoted, ", ") +
            (tables.size() > 1 ? " do" : " does") +
            " not exist, and a table made from the documents without their _id would have no key to "
            "match the rows by");
}

void TTableItemMapDestColumnOptions::CheckDestItems(const TStringList& names) {
    if (!MakesKeylessUpsertTables()) return;
    TSchemaContainOptions& container = Container();
    container.Refresh();
    std::vector<std::string> missing;
    // A table is there under the name, or under the name a table made for it would get.
    for (const std::string& name : names)
        if (container.IsNewItem(name) && container.IsNewItem(TableCreator().GetValidTableName(name)))
            missing.push_back(name);
    if (!missing.empty()) RefuseKeylessUpsert(missing);
}

std::string TTableItemMapDestColumnOptions::CheckDestItem(const std::string& name) {
    IsNewTable = false;
    TSchemaContainOptions& container = Container();
    container.Refresh();
    // The table there under the name itself, or under the name a table made for it gets (as a
    // former run made it: folded, cut, characters replaced), is the item's table.
    const std::string madeName = TableCreator().GetValidTableName(name);
    if (const std::string table = container.FindTable(name, madeName); !table.empty()) return table;
    TSourceOptions* source = SourceSet ? SourceSet->SourceOptions() : nullptr;
    if (!source) throw Exception("TTableItemMapDestColumnOptions.CheckDestItem: no source");
    // An upsert finds its rows by the key of the table: a table made for it takes the source's row
    // id as its primary key, and is not made without one.
    const bool upsert = SameText(Trim(container.GetLoadType()), "Upsert");
    if (upsert && MakesKeylessUpsertTables()) RefuseKeylessUpsert({name});
    IsNewTable = true;
    std::string created;
    // A database table is copied whole; its indexes follow in AfterConvertItem, after the rows.
    if (auto* table = dynamic_cast<TTableSourceOptions*>(source)) {
        try {
            CreateDestTableCommand().CreateFromSourceTable(table->GetDBType(), table->GetSchema(),
                                                           table->GetTable(), container.GetSchema(), name,
                                                           created);
        } catch (const std::exception& e) {
            throw Exception("The table \"" + madeName + "\" could not be created: " + e.what());
        }
        TLog::Global().Debug("TTableItemMapDestColumnOptions.CheckDestItem: created table " + created);
        ItemNote = CreateDestTableCommand().DescribeChangedNames(name);
        return created;
    }
    source->FillTableStructWithAllColumns();
    std::unique_ptr<TStringList> columns = source->GetFieldTypeNames();
    if (columns->Empty()) {
        // A table of no columns cannot take a row (and some targets refuse to make one): an empty
        // collection makes no table, and its item copies nothing.
        IsNewTable = false;
        NoSourceColumns = true;
        ItemNote = (source->SampleRows.empty()
                        ? "The collection \"" + source->GetItemName() + "\" is empty"
                        : "The documents of \"" + source->GetItemName() + "\" have no field to copy") +
                   ": no table is made for it, and no rows are copied.";
        return name;
    }
    std::string key;
    if (upsert) {
        key = source->GetRowIdColumn();
        const int k = columns->IndexOfName(key);
        if (k < 0) {
            IsNewTable = false;
            RefuseKeylessUpsert({name});
        }
        // A key is a column of a length: no target keys a column of unbounded text (MariaDB's
        // TEXT, Firebird's BLOB), as a string _id would get.
        TFieldType type = ftUnknown;
        if (TryNameToFieldType(columns->ValueFromIndex(static_cast<size_t>(k)), type) &&
            (type == ftMemo || type == ftWideMemo))
            columns->SetValueFromIndex(static_cast<size_t>(k), FieldTypeToName(ftString));
    }
    TableCreateHelper.MapFieldTypes(*columns, source->HasColumnNames(), DestFactory().GetDBType(),
                                    &TableCreator());
    try {
        CreateDestTableCommand().CreateFromColumns(container.GetSchema(), name, TableCreateHelper.FieldTypes,
                                                   created, key);
    } catch (const std::exception& e) {
        throw Exception("The table \"" + madeName + "\" could not be created: " + e.what());
    }
    TLog::Global().Debug("TTableItemMapDestColumnOptions.CheckDestItem: created table " + created);
    std::vector<std::string> fields;
    for (size_t i = 0; i < columns->Count(); ++i)
        fields.push_back(source->GetColumnFieldName(columns->Names(i)));
    ItemNote = CreateDestTableCommand().DescribeChangedNames(name, fields);
    return created;
}

void TTableItemMapDestColumnOptions::AfterConvertItem() {
    // Only for the table this item made: the statements are those of the table made last.
    if (OwnedCreateCommand && IsNewTable) OwnedCreateCommand->CreateIndexes();
}

void TTableItemMapDestColumnOptions::FillDestItemNames(TStringList& list) {
    list.Clear();
    TDBDictionary* dictionary = DestFactory().GetDictionary();
    if (!dictionary) return;
    std::unique_ptr<TStringList> tables = dictionary->GetTables(dictionary->GetCurrentSchema());
    if (tables) list.AddStrings(*tables);
}

std::string TTableItemMapDestColumnOptions::MakeDestItemName(const std::string& sourceItemName) {
    return TableCreator().GetValidTableName(sourceItemName);
}

std::string TTableItemMapDestColumnOptions::GetDestItemName(int index) {
    if (!Items || index < 0 || static_cast<size_t>(index) >= Items->size())
        throw Exception("TTableItemMapDestColumnOptions.GetDestItemName: no item " + IntToStr(index));
    return (*Items)[static_cast<size_t>(index)]->DestItemName;
}

// ---- settings ----

std::string TTableItemMapDestColumnOptions::GetTableMapsText() const {
    TNameEntries entries;
    if (Items)
        for (const auto& item : *Items)
            entries.push_back({item->Include ? "-1" : "0", item->SourceItemName, item->DestItemName});
    return EncodeNestedNameList(entries, '|', ';');
}

void TTableItemMapDestColumnOptions::SetTableMapsText(const std::string& text) {
    if (!Items) throw Exception("TTableItemMapDestColumnOptions: no item list");
    TNameEntries entries;
    if (!DecodeEscapedNestedNameList(text, '|', ';', entries) && !text.empty()) {
        const std::string plain = text.find(';') == std::string::npos ? ReplaceAll(text, "#", ";") : text;
        TStringList items;
        SplitText(plain, "|", items);
        for (const std::string& entry : items) {
            TStringList parts;
            SplitText(entry, ";", parts);
            entries.emplace_back(parts.Lines().begin(), parts.Lines().end());
        }
    }
    Items->clear();
    LeftOutItems.clear();
    for (const auto& parts : entries) {
        if (parts.size() < 3)
            throw ESessionSettingError(kTableMapsKey, "The entry \"" + JoinStrings(parts, ";") +
                                                          "\" is no include;collection;table: each entry "
                                                          "has the three parts, the entries joined by \"|\"");
        if (!ReadIncludeFlag(parts[0])) {
            LeftOutItems.push_back(parts[1]);
            continue;
        }
        auto item = std::make_unique<TItemMapItem>();
        item->Include = true;
        item->SourceItemName = parts[1];
        item->DestItemName = parts[2];
        Items->push_back(std::move(item));
    }
}

std::string TTableItemMapDestColumnOptions::GetFieldsMapsText() const {
    TStringList lines;
    lines.Assign(FieldsMaps);
    lines.Delimiter = ',';
    lines.QuoteChar = '"';
    lines.StrictDelimiter = false;
    return lines.DelimitedText();
}

void TTableItemMapDestColumnOptions::SetFieldsMapsText(const std::string& text) {
    const std::string plain = text.find(';') == std::string::npos ? ReplaceAll(text, "#", ";") : text;
    // Read by the rules it was written with, so a map holding a comma or a double quote comes back
    // whole.
    TStringList lines;
    lines.Delimiter = ',';
    lines.QuoteChar = '"';
    lines.StrictDelimiter = false;
    lines.SetDelimitedText(plain);
    FieldsMaps.Clear();
    for (const std::string& line : lines)
        if (!line.empty()) FieldsMaps.Add(line);
}

}  // namespace quorlix
