#include "transfer/read/UMongoReader.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "app/UApp.h"
#include "app/UAppConfig.h"
#include "app/ULog.h"
#include "app/UUIAgent.h"
#include "db/logon/UMongoCommand.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/mongodb/UMongoCommandCheck.h"
#include "platform/rtl/UStopSignal.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

using TJson = nlohmann::ordered_json;

// Adds the fields and documents of from to into (defined below).
void AddUnmappedFields(TUnmappedFields& into, const TUnmappedFields& from);

constexpr const char* kDollar = "_dollar_";

// The command as a JSON object with every "$" written as "_dollar_" (keys such as "$gt" survive
// being handled as plain member names); raises the parser's exception.
TJson ParseCommandObject(const std::string& command) {
    TJson obj = TJson::parse(ReplaceAll(command, "$", kDollar));
    if (!obj.is_object()) throw Exception("The MongoDB command is not a JSON object");
    return obj;
}

std::string CommandText(const TJson& obj) {
    return ReplaceAll(obj.dump(-1, ' ', false, TJson::error_handler_t::replace), kDollar, "$");
}

// The check judges the document the server would receive (UMongoCommandCheck.h), not the text.
void CheckReadOnly(const std::string& command) {
    const std::string reason = MongoReadOnlyFault(command);
    if (!reason.empty())
        throw Exception(reason + "; it cannot be read as a source and was not sent: " + command);
}

}  // namespace

void TMongoReader::CheckReadOnlyCommand(const std::string& command) { CheckReadOnly(command); }

TMongoReader::TMongoReader() : Query(std::make_unique<TUniQuery>()) {
    Query->UniDirectional = true;
    Query->FetchRows = kPageSize;
    Query->ParamCheck = false;  // a command has no parameters; ":" belongs to the JSON
    SetHasFieldNames(true);
}

TMongoReader::~TMongoReader() = default;

void TMongoReader::SetConnection(TUniConnection* connection) {
    Connection = connection;
    Query->SetConnection(connection);
    Query->SpecificOptions.SetValue("FetchAll", "False");
    // The provider judges again what it sends: the command after the reader's own changes.
    Query->SpecificOptions.SetValue("ReadOnly", "True");
}

void TMongoReader::Open() {
    TLog::Global().Debug("TMongoReader.Open");
    FirstRows = 0;
    StartIndex = 0;
    Uncopied = TUnmappedFields();
    CountedFor.clear();
    if (OpenKeptResult()) return;
    OpenCommand();
}

void TMongoReader::OpenAt(int64_t index) {
    // The columns come from the first documents: without those of an earlier open of this command
    // and flags, the open starts there, and the rows before index are passed over (GotoIndex).
    const bool columnsKnown = !ColumnNames.Empty() && ColumnsOf == ColumnsKey();
    if (index <= 0 || !columnsKnown || (Kept && Kept->Key == ColumnsKey() + ConnectionKey())) {
        Open();
        if (index > 0) GotoIndex(index);
        return;
    }
    TLog::Global().Debug("TMongoReader.OpenAt " + IntToStr(index));
    FirstRows = 0;
    StartIndex = index;
    Uncopied = TUnmappedFields();
    CountedFor.clear();
    Kept.reset();
    OpenCommand(true);
}

void TMongoReader::Close() {
    KeepUncopiedFields();
    Serving.reset();
    ServingAt = 0;
    // A count under way is not waited for: the rows it would count are read, or never will be.
    CountBeside.reset();
    CountDue = false;
    if (!ParkLook()) Query->Close();
    RowEnd = -1;
    PageFields.clear();
    UnboundFields.clear();
    Values.clear();  // the last row's texts, which a large document makes large
    ValueNulls.clear();
    RecordCount = 0;
    MoveFailure = nullptr;
    MovePending = false;
}

void TMongoReader::OpenFirst(int n) {
    TLog::Global().Debug("TMongoReader.OpenFirst");
    FirstRows = n;
    StartIndex = 0;
    Uncopied = TUnmappedFields();
    OpenCommand();
}

void TMongoReader::GotoIndex(int64_t index) {
    if (index == RecNo) return;
    if (Serving) {
        // Every row is at hand.
        FirstRows = 0;
        ServingAt =
            static_cast<size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(Serving->Rows.size())));
        RecNo = index;
        return;
    }
    // The columns stay those of the first documents: the documents at the index may have other
    // fields, or the same in another order, and a row must land in the columns the item was
    // prepared with.
    const bool keepColumns = !ColumnNames.Empty() && ColumnsOf == ColumnsKey();
    FirstRows = 0;
    StartIndex = index;
    KeepUncopiedFields();  // the fields without a column are added to those of the open before
    OpenCommand(keepColumns);
}

std::string TMongoReader::ColumnsKey() const {
    return Command + (UseComplexData ? "\n1" : "\n0") + (IncludeMongoID ? "1" : "0") + "\n" +
           SetFields.Text();
}

std::string TMongoReader::ConnectionKey() const {
    if (!Connection) return std::string();
    return Format("\n%p\n", static_cast<const void*>(Connection)) + Connection->Server + ":" +
           IntToStr(static_cast<int64_t>(Connection->Port)) + "/" + Connection->Database;
}

bool TMongoReader::OpenKeptResult() {
    std::shared_ptr<const TWholeResult> kept = std::move(Kept);
    Kept.reset();
    if (!kept || !Connection || kept->Key != ColumnsKey() + ConnectionKey() || ColumnsOf != ColumnsKey())
        return false;
    TLog::Global().Debug("TMongoReader: the whole result of the first rows read before");
    Parked = false;
    Query->Close();
    PageFields.clear();
    UnboundFields.clear();
    MoveFailure = nullptr;
    MovePending = false;
    ReadCommandLimits();
    Operation = ParseMongoOperation(Command);
    CheckReadOnly(Command);
    Streamed = Operation->Operation != "find" || Operation->Collection.empty();
    RecordCount = static_cast<int64_t>(kept->Rows.size());
    RowInPage = 0;
    RecNo = 0;
    AtEnd = false;
    Uncopied = kept->Unmapped;
    Serving = std::move(kept);
    ServingAt = 0;
    BindFields();
    Values.assign(ColumnNames.Count(), std::string());
    ValueNulls.assign(ColumnNames.Count(), 1);
    RowFault.clear();
    return true;
}

void TMongoReader::KeepWholeResult() {
    auto whole = std::make_shared<TWholeResult>();
    whole->Key = ColumnsKey() + ConnectionKey();
    Values.assign(ColumnNames.Count(), std::string());
    ValueNulls.assign(ColumnNames.Count(), 1);
    while (!Query->Eof()) {
        ReadRowValues(false);
        whole->Rows.push_back(Values);
        whole->Nulls.push_back(ValueNulls);
        whole->Faults.push_back(RowFault);
        Query->Next();
    }
    whole->Unmapped = Query->UnmappedFields();
    Query->Close();
    PageFields.assign(SourceFieldNames.Count(), nullptr);
    Uncopied = whole->Unmapped;
    Serving = whole;
    ServingAt = 0;
    Kept = std::move(whole);
    Values.assign(ColumnNames.Count(), std::string());
    ValueNulls.assign(ColumnNames.Count(), 1);
    RowFault.clear();
}

void TMongoReader::OpenCommand(bool keepColumns) {
    TLog::Global().Debug(Command);
    // The look's query kept open by Close goes on only for the open that sends the same query.
    const std::string parked = Parked ? ParkedFor : std::string();
    Parked = false;
    Adopted = false;
    // A look at the first rows counts nothing, and gives no count of an earlier open.
    if (FirstRows >= 1) CountBeside.reset();
    PageFields.clear();
    UnboundFields.clear();
    Values.clear();
    ValueNulls.clear();
    Serving.reset();
    ServingAt = 0;
    AtEnd = true;
    MoveFailure = nullptr;
    MovePending = false;
    ReadFailed = false;
    CountDue = false;
    RecordCount = -1;  // until counted: a failure below leaves the count unknown
    try {
        if (!Connection) throw Exception("TMongoReader: no MongoDB connection");
        ReadCommandLimits();
        Operation = ParseMongoOperation(Command);
        CheckReadOnly(Command);

        // Only a find on a named collection can be counted or opened at a row with "skip" and
        // "limit"; anything else (an aggregate, a count, ...) is read as one stream to its end.
        Streamed = Operation->Operation != "find" || Operation->Collection.empty();
        RowInPage = 0;
        RecNo = StartIndex;
        AtEnd = false;
        if (!keepColumns) ClearColumns();
        Query->SpecificOptions.SetValue("ComplexAsString", UseComplexData ? "True" : "False");

        int64_t firstBlock = 0;
        bool whole = false;
        std::string text;
        if (PrepareCommand(text)) {
            if (!parked.empty() && parked == ColumnsKey() + ConnectionKey() + "\n" + text &&
                Query->RewindFirstBlock()) {
                TLog::Global().Debug("TMongoReader: the first documents of the look and their cursor");
                Adopted = true;
                AdoptedRows = Query->RecordCount();
                BindFields();
            } else {
                OpenQuery(text);
            }
            firstBlock = Query->RecordCount();
            // A first block that holds the whole rest of the result gives the count. (A block of
            // large documents is short before the end.)
            whole = firstBlock < kPageSize && Query->RowsExhausted();
            if (whole) {
                CountBeside.reset();
                CountDue = false;
                RecordCount = Streamed ? firstBlock : StartIndex + firstBlock;
                // An open past the end: how many rows there are is counted once, for the caller
                // to say (a range that skips every row).
                if (!Streamed && StartIndex > 0 && firstBlock == 0 && FirstRows < 1)
                    RecordCount = std::min<int64_t>(StartIndex, GetMongoFindCount(*Connection, Command));
            } else if (!Streamed && FirstRows < 1) {
                // The rest is counted beside the read once the read goes past its first block (its
                // rows need no count: a look at them asks for none); one taken before serves at
                // once. A look at the first rows counts nothing (its first block tells how many it
                // gives).
                FirstBlockRows = firstBlock;
                CountDue = true;
                StartCount(false);
                TakeCount(false);
            }
            // An open for the first rows gives no more than those.
            if (FirstRows >= 1 && (RecordCount > FirstRows || (RecordCount == -1 && firstBlock >= FirstRows)))
                RecordCount = FirstRows;
            if (Streamed) {
                // The stream always starts at its first row: skip to the row asked for.
                for (int64_t i = 0; i < StartIndex && !Query->Eof(); ++i) {
                    Query->Next();
                    ++RowInPage;
                }
            }
        } else {
            Query->Close();
        }
        // A find on a collection that is not there reads nothing, just like an empty collection: a
        // misspelt name must not pass for an empty source.
        if (!Streamed && StartIndex == 0 && firstBlock == 0) CheckCollectionExists();
        if (keepColumns) {
            BindFields();
            FindUnboundFields();
        } else {
            LoadFieldNames();
        }
        // The look at the first rows got them all: the read that follows in a command-line run
        // takes them from here. (A limit below the first documents, FirstRows, is not the whole
        // result.)
        if (whole && FirstRows >= 1 && StartIndex == 0 && !keepColumns && !gGUIMode && Query->Active()) {
            KeepWholeResult();
            return;
        }
        ResetValues();
    } catch (...) {
        // Whatever failed leaves the reader closed, never on the rows of an earlier open (or of
        // the look kept open).
        Query->Close();
        CountBeside.reset();
        CountDue = false;
        throw;
    }
}

void TMongoReader::CheckCollectionExists() {
    const std::string collection = MongoFindCollection(Command);
    if (collection.empty() || MongoCollectionExists(*Connection, collection)) return;
    throw Exception("The collection \"" + collection + "\" does not exist in the MongoDB database \"" +
                    Trim(Connection->Database) + "\".");
}

void TMongoReader::ReadCommandLimits() {
    CommandLimit = 0;
    CommandSkip = 0;
    try {
        TJson obj = ParseCommandObject(Command);
        if (obj.contains("limit")) CommandLimit = obj["limit"].get<int64_t>();
        if (obj.contains("skip")) CommandSkip = obj["skip"].get<int64_t>();
    } catch (const std::exception&) {
        // The limits only shape the pages; a command that cannot be read fails in the parse after.
        CommandLimit = 0;
        CommandSkip = 0;
    }
}

int64_t TMongoReader::RowsLeft() const {
    int64_t left = CommandLimit > 0 ? CommandLimit - StartIndex : -1;
    if (RowEnd >= 0 && FirstRows < 1)
        left = left < 0 ? RowEnd - StartIndex : std::min(left, RowEnd - StartIndex);
    return left;
}

void TMongoReader::StartCount(bool ask) {
    // A range is counted as it is asked for (its skip and limit), so that the server counts the
    // range only; the count is then of the rows from StartIndex on.
    std::string counted = Command;
    int64_t base = 0;
    if (RowEnd >= 0) {
        const int64_t left = RowsLeft();
        if (!RewriteCommand(CommandSkip + StartIndex, left, left >= 0, counted))
            counted = Command;
        else
            base = StartIndex;
    }
    const std::string key = MongoFindCountCommand(counted) + ConnectionKey();
    if (CountedFor == key) {
        CountDue = false;
        if (KnownCount >= 0) RecordCount = CountedBase + KnownCount;
        return;
    }
    if (CountBeside && CountBesideFor == key) {
        CountDue = false;
        return;
    }
    if (!ask) return;
    CountDue = false;
    CountBeside = std::make_unique<TMongoFindCount>(*Connection, counted);
    CountBesideFor = key;
    CountBesideBase = base;
}

bool TMongoReader::TakeCount(bool wait) {
    if (!CountBeside || (!wait && !CountBeside->Ready())) return false;
    const int64_t n = CountBeside->Count();
    if (n < 0)
        TLog::Global().Debug("TMongoReader: the count beside the read failed: " + CountBeside->Failure());
    CountBeside.reset();
    CountedFor = CountBesideFor;
    KnownCount = n;
    CountedBase = CountBesideBase;
    if (n >= 0 && RecordCount == -1) RecordCount = CountedBase + n;
    return true;
}

void TMongoReader::AwaitCount(bool keepWindow) {
    if (StopSignal() != 0) {
        // A stop does not wait for the server: a count under way is given up, none is asked
        // for, and the number is unknown (unless it has come).
        if (!TakeCount(false)) CountBeside.reset();
        CountDue = false;
        return;
    }
    if (CountDue) StartCount(true);
    if (!CountBeside || TakeCount(false)) return;
    // The count was asked for at the open and its answer is on the way (a stop signal meanwhile
    // ends the wait as every wait for the server); a run's window stays responsive.
    while (!CountBeside->WaitReady(50) && StopSignal() == 0)
        if (keepWindow && gUIAgent) gUIAgent->ProcessMessages();
    if (!TakeCount(StopSignal() == 0)) CountBeside.reset();
}

int64_t TMongoReader::GetRecordCount() {
    if (RecordCount == -1 && (CountBeside || CountDue)) {
        // After a failed read the count tells how many rows were not read: the answer to the
        // question asked before is waited for (the server is not asked again).
        if (ReadFailed)
            AwaitCount(true);
        else
            TakeCount(false);
    }
    return RecordCount;
}

int64_t TMongoReader::CountForPreview() {
    if (RecordCount == -1 && Operation && Operation->Filter.empty()) AwaitCount(false);
    return RecordCount;
}

bool TMongoReader::RewriteCommand(int64_t skip, int64_t limit, bool setLimit, std::string& text) const {
    try {
        TJson obj = ParseCommandObject(Command);
        obj.erase("skip");
        obj["skip"] = skip;
        if (setLimit) {
            obj.erase("limit");
            obj["limit"] = limit;
        }
        text = CommandText(obj);
        return true;
    } catch (const std::exception&) {
        // The open parsed the same text already, so this is not expected; the caller decides.
        return false;
    }
}

bool TMongoReader::LookIsKept() const { return FirstRows >= 1 && !gGUIMode && StartIndex == 0 && RowEnd < 0; }

bool TMongoReader::PrepareCommand(std::string& text) const {
    text = Command;
    // The rows left of the command's own limit, and of the caller's end (LimitRows), from
    // StartIndex on; -1 when neither applies.
    const int64_t left = RowsLeft();
    const bool setLimit = left >= 0;
    if (setLimit && left <= 0 && !Streamed) return false;
    // A look at the first rows in the window reads the documents an Open takes its columns from
    // and no more; one whose query the read takes over sends what the read would.
    const int64_t firstDocuments = std::max<int64_t>(FirstRows, kPageSize);
    const bool limitLook = FirstRows >= 1 && !LookIsKept();
    if (Streamed) {
        // Sent as it stands; a look in the window asks an aggregate for no more.
        if (limitLook) text = MongoCommandForFirstRows(Command, firstDocuments);
        return true;
    }
    // One cursor read in blocks of 50: re-sending the command with a growing skip would cost the
    // square of the rows and, without a sort, could miss or repeat documents. The command's own
    // skip and limit hold; an open at a later row, for the first rows or up to an end moves them.
    bool limitSet = setLimit, changed = StartIndex > 0 || (setLimit && left != CommandLimit);
    int64_t limit = left;
    if (limitLook && (!limitSet || firstDocuments < limit)) {
        limit = firstDocuments;
        limitSet = true;
        changed = true;
    }
    if (changed && !RewriteCommand(CommandSkip + StartIndex, limit, limitSet, text)) {
        // Sending the command unchanged would start at its first row.
        if (StartIndex > 0)
            throw Exception("TMongoReader: cannot set the start row of the command: " + Command);
        text = Command;
    }
    return true;
}

void TMongoReader::OpenQuery(const std::string& text) {
    Query->Close();
    Query->SetSQL(text);
    Query->Open();
    BindFields();
}

bool TMongoReader::ParkLook() {
    Parked = false;
    if (!LookIsKept() || MoveFailure || !Query->Active() || Query->Eof()) return false;
    Parked = true;
    ParkedFor = ColumnsKey() + ConnectionKey() + "\n" + Query->SQL();
    return true;
}

std::vector<TMongoReader::TColumnOfField> TMongoReader::ColumnsOfFields(
    const std::vector<std::string>& fieldNames, bool includeMongoID) {
    std::vector<TColumnOfField> out;
    THashedStringList taken;
    for (size_t i = 0; i < fieldNames.size(); ++i) {
        const std::string& field = fieldNames[i];
        const size_t dot = field.find('.');
        std::string column = dot == std::string::npos ? field : field.substr(dot + 1);
        if (LowerCase(column) == "_id" && !includeMongoID) continue;
        // "address.city" and "billing.city" must not both become "city".
        if (taken.IndexOf(column) >= 0) column = field;
        for (int n = 2; taken.IndexOf(column) >= 0; ++n) column = field + "_" + IntToStr(n);
        taken.Add(column);
        out.push_back({i, std::move(column)});
    }
    return out;
}

void TMongoReader::ClearColumns() {
    SourceFieldNames.Clear();
    ColumnNames.Clear();
    ColumnTypes.clear();
    ColumnBinary.clear();
    ColumnDate.clear();
    ColumnNumber.clear();
}

void TMongoReader::LoadFieldNames() {
    ClearColumns();
    ColumnsOf = ColumnsKey();
    std::vector<std::string> fields;
    if (Query->Active())
        for (size_t i = 0; i < Query->FieldCount(); ++i) fields.push_back(Query->Fields()[i].FieldName());
    const size_t own = fields.size();
    // The set's fields after ours, named by the same rule, so that a name both give is one column.
    std::vector<size_t> setIndex(own, 0);
    for (size_t j = 0; j < SetFields.Count(); ++j)
        if (std::find(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(own), SetFields[j]) ==
            fields.begin() + static_cast<std::ptrdiff_t>(own)) {
            fields.push_back(SetFields[j]);
            setIndex.push_back(j);
        }
    OwnColumns = 0;
    for (const TColumnOfField& c : ColumnsOfFields(fields, IncludeMongoID)) {
        SourceFieldNames.Add(fields[c.Field]);
        ColumnNames.Add(c.Column);
        if (c.Field < own) {
            ++OwnColumns;
            ColumnTypes.push_back(Query->Fields()[c.Field].DataType());
            // The provider's type name of a field whose values in the documents it was taken from
            // are all binary data.
            ColumnBinary.push_back(Query->Fields()[c.Field].NativeType() == "binData");
            ColumnDate.push_back(Query->Fields()[c.Field].NativeType() == "date");
            // Integers, doubles, or both (the provider's ftLargeint, ftFloat of a "mixed" field).
            const std::string& native = Query->Fields()[c.Field].NativeType();
            const TFieldType type = Query->Fields()[c.Field].DataType();
            ColumnNumber.push_back(native == "int" || native == "long" || native == "double" ||
                                   (native == "mixed" && (type == ftLargeint || type == ftFloat)));
        } else {
            const size_t j = setIndex[c.Field];
            ColumnTypes.push_back(j < SetFieldTypes.size() ? SetFieldTypes[j] : ftString);
            ColumnBinary.push_back(false);
            ColumnDate.push_back(false);
            ColumnNumber.push_back(false);
        }
    }
    BindFields();
}

bool TMongoReader::IsBinaryColumn(int index) {
    return index >= 0 && static_cast<size_t>(index) < ColumnBinary.size() &&
           ColumnBinary[static_cast<size_t>(index)];
}

bool TMongoReader::IsDateColumn(int index) {
    return index >= 0 && static_cast<size_t>(index) < ColumnDate.size() &&
           ColumnDate[static_cast<size_t>(index)];
}

bool TMongoReader::IsNumberColumn(int index) {
    return index >= 0 && static_cast<size_t>(index) < ColumnNumber.size() &&
           ColumnNumber[static_cast<size_t>(index)];
}

void TMongoReader::BindFields() {
    PageFields.assign(SourceFieldNames.Count(), nullptr);
    if (!Query->Active()) return;
    // The query's FindField by hashed names (a document of many thousand fields must not cost the
    // square of them): the field of that very name, else the first that differs in letter case only.
    std::unordered_map<std::string_view, TField*> exact;
    std::unordered_map<std::string, TField*> folded;
    for (size_t i = 0; i < Query->FieldCount(); ++i) {
        TField& field = Query->Fields()[i];
        exact.emplace(field.FieldName(), &field);
        folded.emplace(LowerCase(field.FieldName()), &field);
    }
    for (size_t i = 0; i < SourceFieldNames.Count(); ++i) {
        if (auto it = exact.find(SourceFieldNames[i]); it != exact.end())
            PageFields[i] = it->second;
        else if (auto f = folded.find(LowerCase(SourceFieldNames[i])); f != folded.end())
            PageFields[i] = f->second;
    }
}

void TMongoReader::FindUnboundFields() {
    UnboundFields.clear();
    if (!Query->Active()) return;
    std::vector<std::string> fields;
    for (size_t i = 0; i < Query->FieldCount(); ++i) fields.push_back(Query->Fields()[i].FieldName());
    const std::unordered_set<std::string> bound(SourceFieldNames.Lines().begin(),
                                                SourceFieldNames.Lines().end());
    for (const TColumnOfField& c : ColumnsOfFields(fields, IncludeMongoID))
        if (!bound.count(fields[c.Field])) UnboundFields.push_back(&Query->Fields()[c.Field]);
}

void TMongoReader::ResetValues() {
    Values.assign(ColumnNames.Count(), std::string());
    ValueNulls.assign(ColumnNames.Count(), 1);
    ReadRowValues(false);
}

void TMongoReader::ReadRowValues(bool take) {
    // Texts from this size on are moved out of the query's row; smaller ones are copied into the
    // buffers Values keeps from row to row.
    constexpr size_t kMovedBytes = 64u << 10;
    const bool hasRow = Query->Active() && !Query->Eof();
    RowFault.assign(hasRow ? Query->CurrentRowFault() : std::string_view());
    ValueNulls.resize(Values.size());
    for (size_t i = 0; i < Values.size(); ++i) {
        std::string& value = Values[i];
        value.clear();
        // A field the page does not have, or a null of the document, until the value is read.
        ValueNulls[i] = 1;
        TField* field = i < PageFields.size() ? PageFields[i] : nullptr;
        if (!hasRow || !field) continue;
        try {
            const TDBValue& v = field->Value();
            if (v.IsNull()) continue;
            ValueNulls[i] = 0;
            const bool large = take && v.RawText().size() >= kMovedBytes &&
                               field->DataType() != ftFixedChar && field->DataType() != ftFixedWideChar;
            if (!large || !Query->TakeCurrentText(field->Index(), value)) field->AssignString(value);
        } catch (const std::exception&) {
            // A value the provider cannot give as text reads as empty, like a missing field.
            value.clear();
            ValueNulls[i] = 1;
            continue;
        }
        if (value.find('\\') != std::string::npos && value.find("\\/") != std::string::npos)
            value = ReplaceAll(value, "\\/", "/");
    }
}

bool TMongoReader::HasRow() {
    if (FirstRows >= 1 && RecNo >= StartIndex + FirstRows) return false;
    if (Serving) return ServingAt < Serving->Rows.size();
    MovePast();
    return MoveFailure || (!AtEnd && Query->Active() && !Query->Eof());
}

void TMongoReader::MovePast() {
    if (!MovePending) return;
    MovePending = false;
    try {
        // The next move goes past the first block: the count beside the read is asked for now.
        if (CountDue && RowInPage + 1 >= FirstBlockRows) StartCount(true);
        Query->Next();
        ++RowInPage;
        if (Adopted && RowInPage > AdoptedRows) Adopted = false;
    } catch (const std::exception& e) {
        if (!ResendAfterLostCursor(e)) MoveFailure = std::current_exception();
    }
}

bool TMongoReader::ResendAfterLostCursor(const std::exception& e) {
    // The error of a cursor the server does not know (any more).
    constexpr int kCursorNotFound = 43;
    const auto* lost = dynamic_cast<const EDatabaseError*>(&e);
    if (!Adopted || !lost || lost->ErrorCode != kCursorNotFound) return false;
    Adopted = false;
    TLog::Global().Log(llWarn,
                       "The MongoDB server no longer had the cursor of the first documents (it ends cursors "
                       "left idle); the query is sent again from row " +
                           IntToStr(RecNo) + ": " + e.what());
    try {
        StartIndex = RecNo;
        KeepUncopiedFields();
        OpenCommand(true);
    } catch (const std::exception&) {
        // The failure of the query sent again is the read's.
        MoveFailure = std::current_exception();
    }
    return true;
}

void TMongoReader::Next() {
    if (Serving) {
        if (ServingAt >= Serving->Rows.size()) throw Exception("TMongoReader.Next: no more rows");
        Values = Serving->Rows[ServingAt];
        ValueNulls = Serving->Nulls[ServingAt];
        RowFault = Serving->Faults[ServingAt];
        ++ServingAt;
        ++RecNo;
        return;
    }
    MovePast();
    if (MoveFailure) {
        // The source cannot go on: the read ends here with the failure of the last move.
        AtEnd = true;
        ReadFailed = true;
        std::exception_ptr failure = MoveFailure;
        MoveFailure = nullptr;
        std::rethrow_exception(failure);
    }
    // A look's rows are read again by the Open that takes its query over: nothing is moved out.
    ReadRowValues(FirstRows < 1);
    if (!UnboundFields.empty() && Query->Active() && !Query->Eof()) {
        TUnmappedFields held;
        for (TField* field : UnboundFields)
            if (!field->Value().IsNull()) held.Fields.push_back({field->FieldName(), 1});
        AddUnmappedFields(Uncopied, held);
    }
    ++RecNo;
    MovePending = true;
}

int64_t TMongoReader::CountUnreadRows() {
    if (Serving)
        return static_cast<int64_t>(Serving->Rows.size() - std::min(ServingAt, Serving->Rows.size()));
    if (!Query->Active()) return -1;
    if (RecordCount < 0) AwaitCount(true);
    const int64_t total = RecordCount;
    if (total < 0) return HasRow() ? -1 : 0;
    return std::max<int64_t>(0, total - RecNo);
}

namespace {

// Adds the fields of from to into, by name; names beyond into's limit count as other rows.
void AddUnmappedFields(TUnmappedFields& into, const TUnmappedFields& from) {
    into.OtherRows += from.OtherRows;
    for (const TUnmappedFields::TField& f : from.Fields) {
        auto same = std::find_if(into.Fields.begin(), into.Fields.end(),
                                 [&f](const TUnmappedFields::TField& g) { return g.Name == f.Name; });
        if (same != into.Fields.end())
            same->Rows += f.Rows;
        else if (into.Fields.size() < TUnmappedFields::kMaxNames)
            into.Fields.push_back(f);
        else
            into.OtherRows += f.Rows;
    }
}

std::string DocumentsText(int64_t n) { return IntToStr(n) + (n == 1 ? " document" : " documents"); }

}  // namespace

void TMongoReader::KeepUncopiedFields() {
    if (Query->Active()) AddUnmappedFields(Uncopied, Query->UnmappedFields());
}

std::string TMongoReader::GetUncopiedFieldsText() {
    TUnmappedFields all = Uncopied;
    if (Query->Active()) AddUnmappedFields(all, Query->UnmappedFields());
    std::string list;
    for (const TUnmappedFields::TField& f : all.Fields) {
        // Fields the reader drops anyway ("_id" without IncludeMongoID) are not missed.
        if (ColumnsOfFields({f.Name}, IncludeMongoID).empty()) continue;
        list += (list.empty() ? "" : ", ") + f.Name + " in " + DocumentsText(f.Rows);
    }
    if (all.OtherRows > 0)
        list += (list.empty() ? "fields" : ", and fields") + std::string(" of other names in ") +
                DocumentsText(all.OtherRows);
    if (list.empty()) return std::string();
    return "Fields not copied (they first appear after the documents the columns are taken from): " + list +
           ".";
}

std::string TMongoReader::GetFieldName(int index) { return ColumnNames[static_cast<size_t>(index)]; }

std::string TMongoReader::GetValue(int index) {
    if (index < 0 || static_cast<size_t>(index) >= Values.size())
        throw Exception("TMongoReader.GetValue: column index out of bounds (" + IntToStr(index) + ")");
    return Values[static_cast<size_t>(index)];
}

void TMongoReader::CheckRowFault() const {
    if (!RowFault.empty()) throw Exception(RowFault);
}

std::string TMongoReader::FilteredValue(int index) {
    CheckRowFault();
    return GetValue(index);
}

std::string_view TMongoReader::FilteredValueView(int index, std::string& buffer) {
    if (index < 0 || static_cast<size_t>(index) >= Values.size())
        return TDataReader::FilteredValueView(index, buffer);
    CheckRowFault();
    return Values[static_cast<size_t>(index)];
}

bool TMongoReader::ValueIsNull(int index) {
    return index >= 0 && static_cast<size_t>(index) < ValueNulls.size() &&
           ValueNulls[static_cast<size_t>(index)];
}

std::string TMongoReader::GetSourceText() {
    if (SourceType != "MongoCollection") return "From Mongo Query: " + Command;
    const std::string collection =
        Operation ? ReplaceAll(Operation->Collection, kDollar, "$") : std::string();
    return "Form Mongo Collection: " + collection;
}

std::string TMongoReader::GetBadFileName() {
    std::string collection;
    if (Operation)
        collection = ReplaceAll(Operation->Collection, kDollar, "$");
    else {
        try {
            collection = ReplaceAll(ParseMongoOperation(Command)->Collection, kDollar, "$");
        } catch (const std::exception&) {
            // Not opened and not readable: the file gets the default name.
        }
    }
    return ForceAppConfigPath() + CleanFileNamePart(collection) + "_bad.csv";
}

std::string TMongoReader::CleanFileNamePart(const std::string& name) {
    static const std::string kRefused = "/\\:*?\"<>|";
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || kRefused.find(static_cast<char>(c)) != std::string::npos)
            out += '_';
        else
            out += static_cast<char>(c);
    }
    // A leading dot would hide the file, and "." or ".." would name a folder.
    for (size_t i = 0; i < out.size() && out[i] == '.'; ++i) out[i] = '_';
    constexpr size_t kMaxBytes = 200;
    if (out.size() > kMaxBytes) {
        size_t cut = kMaxBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // whole characters
        out.resize(cut);
    }
    return out.empty() ? std::string("data") : out;
}

}  // namespace quorlix
