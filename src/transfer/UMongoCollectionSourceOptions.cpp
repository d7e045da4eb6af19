/*
 * Source options for reading either a MongoDB collection or the result of a MongoDB command. Each
 * kind keeps its settings in an INI section, compares itself with another model, makes the Mongo
 * table structure and reader through the global factories, and configures the reader with the
 * command to run. The collection kind builds a find command from the collection name. The query
 * kind passes the user's command on and takes its item and table name from the command's
 * collection. CreateTableStruct and CreateDataReader keep non-owning pointers to what they return,
 * so ConfigDataReader and FillTableStruct need those objects created and still alive.
 */
#include "transfer/UMongoCollectionSourceOptions.h"

#include "db/UMongoCommand.h"
#include "db/UMongoObjectFactory.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/UMongoConvertObjectFactory.h"
#include "transfer/UMongoReader.h"
#include "transfer/UMongoTableStruct.h"

namespace quorlix {

namespace {

// Stored in place of each line break so a multi-line command fits on one INI line; LoadFromFile
// turns the mark back into CR LF.
constexpr const char* kLineBreakMark = "{<br>}";

std::unique_ptr<TMongoTableStruct> NewMongoTableStruct() {
    auto s = std::make_unique<TMongoTableStruct>();
    // Uses gMongoObjectFactory as it is at this moment; with a null factory the structure raises
    // when it is filled.
    s->SetFactory(gMongoObjectFactory);
    return s;
}

// Raises before anything is built when the global convert factory is missing.
std::unique_ptr<TMongoReader> NewReader() {
    if (!gMongoConvertObjectFactory)
        throw Exception("TMongoConvertObjectFactory.NewMongoReader: no MongoDB convert factory");
    return gMongoConvertObjectFactory->NewMongoReader();
}

// A command naming the collection; the name goes in as a JSON string, so no name can add members.
std::string FindCommand(const std::string& collection) { return "{\"find\":" + MongoJsonString(collection) + "}"; }

// Every kind of line break as CR LF, each CR LF as the one-line mark the session file keeps.
std::string EncodeLineBreaks(const std::string& text) {
    // For example, "a\r\nb\rc\nd" becomes "a\nb\nc\nd" and then "a{<br>}b{<br>}c{<br>}d". CR LF is
    // folded first so it yields one mark and not two.
    std::string s = ReplaceAll(text, "\r\n", "\n");
    s = ReplaceAll(s, "\r", "\n");
    return ReplaceAll(s, "\n", kLineBreakMark);
}

// The first n UTF-8 characters of text.
std::string FirstChars(const std::string& text, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) are skipped, so the cut always falls at the start of a
        // character; text of n characters or fewer is returned whole.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == n) return text.substr(0, i);
        ++chars;
    }
    return text;
}

// Counts only lead bytes, so a multi-byte character counts once.
size_t CharCount(const std::string& text) {
    size_t chars = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++chars;
    return chars;
}

}  // namespace

// --- TMongoCollectionSourceOptions -------------------------------------------------------------

void TMongoCollectionSourceOptions::SetSourceCollection(const std::string& name) {
    // The item and table names follow the collection name.
    SourceCollection = name;
    ItemName = name;
    TableName = name;
}

void TMongoCollectionSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSourceOptions::SaveToFile(fileName, section);
    TIniFile ini(fileName);
    ini.WriteString(section, "SourceCollection", SourceCollection);
    ini.WriteBool(section, "IncludeMongoID", IncludeMongoID);
    ini.WriteBool(section, "UseComplexData", UseComplexData);
}

void TMongoCollectionSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSourceOptions::LoadFromFile(fileName, section);
    TIniFile ini(fileName);
    // Goes through SetSourceCollection so the item and table names match the loaded collection;
    // the defaults are IncludeMongoID false and UseComplexData true.
    SetSourceCollection(ini.ReadString(section, "SourceCollection", ""));
    IncludeMongoID = ini.ReadBool(section, "IncludeMongoID", false);
    UseComplexData = ini.ReadBool(section, "UseComplexData", true);
}

bool TMongoCollectionSourceOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TMongoCollectionSourceOptions>(other, "TMongoCollectionSourceOptions");
    return SourceCollection == o.SourceCollection && IncludeMongoID == o.IncludeMongoID &&
           UseComplexData == o.UseComplexData && TSourceOptions::SameAs(other);
}

std::unique_ptr<TTableStruct> TMongoCollectionSourceOptions::CreateTableStruct() {
    auto s = NewMongoTableStruct();
    // Struct does not own the structure; the caller owns the returned object.
    Struct = s.get();
    return s;
}

std::unique_ptr<TDataReader> TMongoCollectionSourceOptions::CreateDataReader() {
    auto r = NewReader();
    Reader = r.get();
    return r;
}

void TMongoCollectionSourceOptions::ConfigDataReader() {
    Reader->SourceType = "MongoCollection";
    Reader->SetCommand(FindCommand(SourceCollection));
    Reader->IncludeMongoID = IncludeMongoID;
    Reader->UseComplexData = UseComplexData;
    // The names are reset from the collection each time the reader is configured.
    ItemName = SourceCollection;
    TableName = SourceCollection;
}

void TMongoCollectionSourceOptions::FillTableStruct() {
    // The structure is read from a find command limited to 25 documents, with the collection name
    // quoted as a JSON string.
    Struct->FillStruct("{\"find\":" + MongoJsonString(SourceCollection) + ", \"limit\":25}");
    Struct->FieldProperties().TableName = TableName;
    // When meta column names exist, the structure keeps only the selected columns.
    if (!MetaColumnNames.Empty()) Struct->SetFieldNames(GetSelectedColumnNames());
}

void TMongoCollectionSourceOptions::FillTableStructWithAllColumns() {
    // SelectAllColumns runs before the fill, so the selection it leaves is the one FillTableStruct
    // applies.
    SelectAllColumns();
    FillTableStruct();
}

std::string TMongoCollectionSourceOptions::GetItemName() { return Trim(SourceCollection); }

std::string TMongoCollectionSourceOptions::GetItemShortName() { return Trim(SourceCollection); }

// Changes the collection that is read and reconfigures the reader, so CreateDataReader must have
// run first.
void TMongoCollectionSourceOptions::SetItemName(const std::string& name) {
    SourceCollection = name;
    ConfigDataReader();
}

// --- TMongoQuerySourceOptions ------------------------------------------------------------------

std::string TMongoQuerySourceOptions::GetQueryCollectionName() const {
    // A blank query gives "data". Otherwise "_dollar_" in the parsed name becomes "$", and an
    // empty parsed collection also gives "data".
    if (Trim(Query).empty()) return "data";
    const std::string collection = ReplaceAll(ParseMongoOperation(Query)->Collection, "_dollar_", "$");
    return collection.empty() ? std::string("data") : collection;
}

void TMongoQuerySourceOptions::SetQuery(const std::string& text) {
    Query = text;
    ItemName = GetQueryCollectionName();
    TableName = ItemName;
}

void TMongoQuerySourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSourceOptions::SaveToFile(fileName, section);
    TIniFile ini(fileName);
    ini.WriteString(section, "Query", EncodeLineBreaks(Query));
    ini.WriteBool(section, "IncludeMongoID", IncludeMongoID);
    ini.WriteBool(section, "UseComplexData", UseComplexData);
}

void TMongoQuerySourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSourceOptions::LoadFromFile(fileName, section);
    TIniFile ini(fileName);
    // Reverses EncodeLineBreaks; SetQuery also refreshes the item and table names.
    SetQuery(ReplaceAll(ini.ReadString(section, "Query", ""), kLineBreakMark, "\r\n"));
    IncludeMongoID = ini.ReadBool(section, "IncludeMongoID", false);
    UseComplexData = ini.ReadBool(section, "UseComplexData", true);
}

bool TMongoQuerySourceOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TMongoQuerySourceOptions>(other, "TMongoQuerySourceOptions");
    // Queries are compared after trimming, so surrounding whitespace does not count as a
    // difference.
    return Trim(Query) == Trim(o.Query) && IncludeMongoID == o.IncludeMongoID && UseComplexData == o.UseComplexData &&
           TSourceOptions::SameAs(other);
}

std::unique_ptr<TTableStruct> TMongoQuerySourceOptions::CreateTableStruct() {
    auto s = NewMongoTableStruct();
    Struct = s.get();
    return s;
}

std::unique_ptr<TDataReader> TMongoQuerySourceOptions::CreateDataReader() {
    auto r = NewReader();
    Reader = r.get();
    return r;
}

void TMongoQuerySourceOptions::ConfigDataReader() {
    Reader->SourceType = "MongoQuery";
    Reader->SetCommand(Query);
    Reader->IncludeMongoID = IncludeMongoID;
    Reader->UseComplexData = UseComplexData;
    ItemName = GetQueryCollectionName();
    TableName = ItemName;
}

void TMongoQuerySourceOptions::FillTableStruct() {
    // The structure runs the command itself: a command that writes must not get through this way.
    TMongoReader::CheckReadOnlyCommand(Query);
    // Struct must have been set by CreateTableStruct.
    Struct->FillStruct(Query);
    Struct->FieldProperties().TableName = TableName;
}

std::string TMongoQuerySourceOptions::GetItemName() {
    // For example, an 84-character query is returned whole, while an 85-character one becomes its
    // first 80 characters followed by " ...".
    if (CharCount(Query) < 85) return Query;
    return FirstChars(Query, 80) + " ...";
}

// Only the names change; Query and the reader stay as they are.
void TMongoQuerySourceOptions::SetItemName(const std::string& name) {
    ItemName = name;
    TableName = name;
}

}  // namespace quorlix
