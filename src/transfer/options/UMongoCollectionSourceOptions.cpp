/*
 * Carries the MongoDB source settings into the reader and the table structure. Each source's
 * ConfigDataReader builds a command (a find over the collection, or the user's query) and hands
 * it, with the two flags and the set columns, to the reader through ConfigReader. Refresh reads
 * the first documents and keeps their columns, field names, types and samples as the look, keyed
 * by command, flags, set fields and connection. FillStructFrom and GetColumnFieldName reuse that
 * look when its key matches instead of asking the server again. The session key tables save the
 * collection name or the query, with a query's line breaks stored as a mark so the value stays on
 * one line.
 */
#include "transfer/options/UMongoCollectionSourceOptions.h"

#include "app/UApp.h"
#include "app/ULog.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/logon/UMongoCommand.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/read/UMongoConvertObjectFactory.h"
#include "transfer/read/UMongoReader.h"
#include "transfer/read/UMongoTableStruct.h"

namespace quorlix {

namespace {

// Stands for one CR LF in a saved query; LoadQuery turns each occurrence back into CR LF.
constexpr const char* kLineBreakMark = "{<br>}";

// The structure makes its objects through the global MongoDB object factory; CreateTableStruct
// keeps a raw pointer to it while the returned owner goes to the base.
std::unique_ptr<TMongoTableStruct> NewMongoTableStruct() {
    auto s = std::make_unique<TMongoTableStruct>();
    s->SetFactory(gMongoObjectFactory);
    return s;
}

std::unique_ptr<TMongoReader> NewReader() {
    // Throws instead of returning null, so CreateDataReader never stores a null Reader.
    if (!gMongoConvertObjectFactory)
        throw Exception("TMongoConvertObjectFactory.NewMongoReader: no MongoDB convert factory");
    return gMongoConvertObjectFactory->NewMongoReader();
}

// A command naming the collection; the name goes in as a JSON string, so no name can add members.
std::string FindCommand(const std::string& collection) {
    return "{\"find\":" + MongoJsonString(collection) + "}";
}

// Every kind of line break as CR LF, each CR LF as the one-line mark the session file keeps.
std::string EncodeLineBreaks(const std::string& text) {
    // Order matters: CR LF becomes one LF first, so it is not turned into two breaks as CR and
    // then LF; "a\r\nb\rc" becomes "a\nb\nc" and then "a{<br>}b{<br>}c".
    std::string s = ReplaceAll(text, "\r\n", "\n");
    s = ReplaceAll(s, "\r", "\n");
    return ReplaceAll(s, "\n", kLineBreakMark);
}

// The first n UTF-8 characters of text.
std::string FirstChars(const std::string& text, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so the cut falls
        // only at a character start; with n = 2 and "aé b" written without the blank ("aéb", bytes
        // a C3 A9 b), the cut is at b and "aé" is kept.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == n) return text.substr(0, i);
        ++chars;
    }
    // A text of n characters or fewer comes back whole.
    return text;
}

// Counts every byte that is not a UTF-8 continuation byte, so "é" (two bytes) counts as one
// character.
size_t CharCount(const std::string& text) {
    size_t chars = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++chars;
    return chars;
}

using TCollectionKey = TSessionKey<TMongoCollectionSourceOptions>;
// Loading SourceCollection goes through SetSourceCollection, so ItemName and TableName follow the
// loaded name.
constexpr TCollectionKey kCollectionKeys[] = {
    TCollectionKey("SourceCollection", &TMongoCollectionSourceOptions::SourceCollection)
        .SetBy(&TMongoCollectionSourceOptions::SetSourceCollection),
    kIncludeMongoIDKey<TMongoCollectionSourceOptions>,
    kUseComplexDataKey<TMongoCollectionSourceOptions>,
};
static_assert(SessionKeysComplete(kCollectionKeys));

// "Query" on one line: each line break written as the mark; queries compare without the blanks
// around them.
void SaveQuery(const TMongoQuerySourceOptions& o, const TSessionKeyPlace& key) {
    key.Write(EncodeLineBreaks(o.Query));
}

void LoadQuery(TMongoQuerySourceOptions& o, const TSessionKeyPlace& key) {
    // Loading goes through SetQuery, so ItemName and TableName are derived from the collection the
    // loaded query names.
    o.SetQuery(ReplaceAll(key.Read(), kLineBreakMark, "\r\n"));
}

bool SameQuery(const TMongoQuerySourceOptions& a, const TMongoQuerySourceOptions& b) {
    // Only blanks at the ends are ignored; queries that differ inside, even by blanks, compare
    // unequal.
    return Trim(a.Query) == Trim(b.Query);
}

using TQueryKey = TSessionKey<TMongoQuerySourceOptions>;
constexpr TQueryKey kQueryKeys[] = {
    TQueryKey("Query", &TMongoQuerySourceOptions::Query)
        .SavedBy(SaveQuery)
        .LoadedBy(LoadQuery)
        .ComparedBy(SameQuery),
    kIncludeMongoIDKey<TMongoQuerySourceOptions>,
    kUseComplexDataKey<TMongoQuerySourceOptions>,
};
static_assert(SessionKeysComplete(kQueryKeys));

}  // namespace

std::span<const TSessionKey<TMongoCollectionSourceOptions>> TMongoCollectionSourceOptions::SessionKeys() {
    return kCollectionKeys;
}
std::span<const TSessionKey<TMongoQuerySourceOptions>> TMongoQuerySourceOptions::SessionKeys() {
    return kQueryKeys;
}

// --- TMongoSourceOptions ------------------------------------------------------------------------

std::unique_ptr<TTableStruct> TMongoSourceOptions::CreateTableStruct() {
    auto s = NewMongoTableStruct();
    // Struct is a non-owning alias of the returned structure; it stays valid as long as the base
    // holds the owner.
    Struct = s.get();
    return s;
}

std::unique_ptr<TDataReader> TMongoSourceOptions::CreateDataReader() {
    auto r = NewReader();
    Reader = r.get();
    return r;
}

void TMongoSourceOptions::ConfigReader(const std::string& sourceType, const std::string& command) {
    // Precondition: CreateDataReader has run, since Reader is used unchecked.
    Reader->SourceType = sourceType;
    Reader->SetCommand(command);
    Reader->IncludeMongoID = IncludeMongoID;
    Reader->UseComplexData = UseComplexData;
    Reader->SetFields.Assign(SetFields);
    Reader->SetFieldTypes = SetFieldTypes;
}

void TMongoSourceOptions::ClearSetColumns() {
    SetFields.Clear();
    SetFieldTypes.clear();
}

void TMongoSourceOptions::AddSetColumnsOfItem() {
    SetFields.SetCaseSensitive(true);  // MongoDB's field names are
    const TStringList& fields = Reader->GetSourceFieldNames();
    const std::vector<TFieldType>& types = Reader->GetColumnTypes();
    // Only the reader's own columns count, up to the shorter of the two lists; a field already in
    // the set is skipped by a case-sensitive match, so "Name" and "name" are both added.
    for (size_t i = 0; i < Reader->OwnColumnCount() && i < fields.Count(); ++i) {
        if (SetFields.IndexOf(fields[i]) >= 0) continue;
        SetFields.Add(fields[i]);
        // A missing type falls back to ftString so that SetFieldTypes stays parallel to SetFields.
        SetFieldTypes.push_back(i < types.size() ? types[i] : ftString);
    }
}

int64_t TMongoSourceOptions::CountFindRows(const std::string& command) {
    TUniConnection* connection = Reader->GetConnection();
    // No connection, or a closed one, gives -1 without sending anything.
    if (!connection || !connection->Connected()) return -1;
    try {
        return GetMongoFindCount(*connection, command);
    } catch (const std::exception& e) {
        // A wait for the server that a stop ended: the count is not known.
        TLog::Global().Debug(std::string("Counting the documents of the source: ") + e.what());
        return -1;
    }
}

TStringList TMongoSourceOptions::OwnColumnNames() {
    TStringList names;
    const THashedStringList& columns = Reader->GetColumnNames();
    for (size_t i = 0; i < Reader->OwnColumnCount() && i < columns.Count(); ++i) names.Add(columns[i]);
    return names;
}

TMongoSourceOptions::TLookKey TMongoSourceOptions::LookKey(const std::string& command, bool includeMongoID,
                                                           bool useComplexData) const {
    TLookKey key;
    key.Command = command;
    key.IncludeMongoID = includeMongoID;
    key.UseComplexData = useComplexData;
    // SetFields goes in as its text, so a look read before the set columns changed no longer
    // matches.
    key.SetFields = SetFields.Text();
    // The connection's pointer and its server, port and database all join the key, so switching
    // the database on the same connection also makes the look stale.
    if (const TUniConnection* c = Reader->GetConnection()) {
        key.Connection = c;
        key.Server = c->Server;
        key.Port = c->Port;
        key.Database = c->Database;
    }
    return key;
}

void TMongoSourceOptions::Refresh() {
    // Configured first, so the key is built from the command and flags the reader will run.
    ConfigDataReaderForPreview();
    const TLookKey key = LookKey(Reader->GetCommand(), Reader->IncludeMongoID, Reader->UseComplexData);
    if (!gGUIMode && Look && Look->Key == key) {
        // What the base's Refresh would give, as read before.
        MetaColumnNames.Assign(Look->Columns);
        DefaultColumnNames.Clear();
        SampleRows = Look->Samples;
        // On a hit nothing is sent; the structure is cleared, and a later FillStructFrom with a
        // matching key refills it from Look->Columns and Look->Types.
        TableStruct()->Clear();
        return;
    }
    // Dropped before the read, so a throwing ReadFirstRows leaves no look under a key that no
    // longer fits.
    Look.reset();
    // The first block of large documents is short while more follow: the count is not known at
    // open, and the rows tell.
    ReadFirstRows(true);
    // Columns, field names and types are copied right after the read, while the reader still holds
    // them for this command.
    auto look = std::make_unique<TLook>();
    look->Key = key;
    look->Columns.Assign(Reader->GetColumnNames());
    look->Fields.Assign(Reader->GetSourceFieldNames());
    look->Types = Reader->GetColumnTypes();
    look->Samples = SampleRows;
    Look = std::move(look);
}

void TMongoSourceOptions::FillStructFrom(const std::string& command) {
    TMongoTableStruct* s = MongoTableStruct();
    s->ComplexAsString = UseComplexData;
    s->IncludeMongoID = IncludeMongoID;
    // The key is built from the command argument and the options' own flags, not the reader's; a
    // look of another command or flag setting is passed over and FillStruct reads from the server.
    if (Look && Look->Key == LookKey(command, IncludeMongoID, UseComplexData))
        s->FillFromColumns(Look->Columns, Look->Types);
    else
        s->FillStruct(command);
    s->FieldProperties().TableName = TableName;
    // Field names are narrowed to the selected columns only once MetaColumnNames is filled, as
    // Refresh does.
    if (!MetaColumnNames.Empty()) s->SetFieldNames(GetSelectedColumnNames());
}

std::string TMongoSourceOptions::GetColumnFieldName(const std::string& column) {
    const auto fieldOf = [&](const TStringList& columns, const TStringList& fields) {
        // Columns and fields are parallel: the first equal column gives its field, and a column
        // not found within the shorter list maps to itself.
        for (size_t i = 0; i < columns.Count() && i < fields.Count(); ++i)
            if (columns[i] == column) return fields[i];
        return column;
    };
    return Look ? fieldOf(Look->Columns, Look->Fields)
                : fieldOf(Reader->GetColumnNames(), Reader->GetSourceFieldNames());
}

void TMongoSourceOptions::FillTableStructWithAllColumns() {
    SelectAllColumns();
    FillTableStruct();
}

// --- TMongoCollectionSourceOptions -------------------------------------------------------------

void TMongoCollectionSourceOptions::SetSourceCollection(const std::string& name) {
    SourceCollection = name;
    ItemName = name;
    TableName = name;
}

void TMongoCollectionSourceOptions::ConfigDataReader() {
    ConfigReader("MongoCollection", FindCommand(SourceCollection));
    ItemName = SourceCollection;
    TableName = SourceCollection;
}

void TMongoCollectionSourceOptions::FillTableStruct() { FillStructFrom(FindCommand(SourceCollection)); }

std::string TMongoCollectionSourceOptions::GetItemName() { return Trim(SourceCollection); }

std::string TMongoCollectionSourceOptions::GetItemShortName() { return Trim(SourceCollection); }

void TMongoCollectionSourceOptions::SetItemName(const std::string& name) {
    // Unlike SetSourceCollection, this reconfigures the reader at once; ConfigDataReader then sets
    // ItemName and TableName.
    SourceCollection = name;
    ConfigDataReader();
}

int64_t TMongoCollectionSourceOptions::CountItemRows() {
    return CountFindRows(FindCommand(SourceCollection));
}

// --- TMongoQuerySourceOptions ------------------------------------------------------------------

std::string TMongoQuerySourceOptions::GetQueryCollectionName() const {
    // An empty or blank query is not parsed at all.
    if (Trim(Query).empty()) return "data";
    // Each "_dollar_" in the parsed name is replaced by "$": "a_dollar_b" gives "a$b".
    const std::string collection = ReplaceAll(ParseMongoOperation(Query)->Collection, "_dollar_", "$");
    return collection.empty() ? std::string("data") : collection;
}

void TMongoQuerySourceOptions::SetQuery(const std::string& text) {
    Query = text;
    ItemName = GetQueryCollectionName();
    TableName = ItemName;
}

void TMongoQuerySourceOptions::ConfigDataReader() {
    ConfigReader("MongoQuery", Query);
    ItemName = GetQueryCollectionName();
    TableName = ItemName;
}

void TMongoQuerySourceOptions::FillTableStruct() {
    // The structure runs the command itself: a command that writes must not get through this way.
    TMongoReader::CheckReadOnlyCommand(Query);
    FillStructFrom(Query);
}

std::string TMongoQuerySourceOptions::GetItemName() {
    // Counted in UTF-8 characters, not bytes: a query of 84 characters shows whole, one of 85 or
    // more becomes its first 80 plus " ...", 84 characters in all.
    if (CharCount(Query) < 85) return Query;
    return FirstChars(Query, 80) + " ...";
}

void TMongoQuerySourceOptions::SetItemName(const std::string& name) {
    // Neither Query nor the reader changes; a later ConfigDataReader sets both names back to the
    // query's collection.
    ItemName = name;
    TableName = name;
}

int64_t TMongoQuerySourceOptions::CountItemRows() { return CountFindRows(Query); }

}  // namespace quorlix
