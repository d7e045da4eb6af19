/*
 * Sessions run on these doubles once a TTestFactoryScope is alive. While it lives, the factory
 * that sessions use hands out the in-memory models for the MongoDB source kinds, the MongoDB
 * collection-set choice and the Table and TableSet destinations, and defers to the product factory
 * for every other kind. Each source gives a TRowsReader over fixed rows, and each destination
 * gives a TTestWriter whose CloseOutput can be made to raise. TScriptedConverter stands in for the
 * row loop and consumes one TItemScript per Execute call. TLinesOutputer and TRecordingListener
 * keep what the run logs and reports, and their Room and OnCall hooks let a test inject a write
 * failure or run code inside a call.
 */
#pragma once
// In-memory sources, destinations and a scripted row loop, and a session factory that makes them for
// the product's convert types, so sessions and the executor run without a server.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDataWriter.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestOptions.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/UItemMapOptions.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/run/UBatchOutputer.h"
#include "transfer/run/UConvertItem.h"
#include "transfer/run/UGridDataConverter.h"
#include "transfer/run/UOutputer.h"
#include "transfer/session/UQuorlixSessionObjectFactory.h"

namespace quorlix::test {

// Pos is the index of the next row: Open rewinds it to 0, GotoIndex jumps to any index, and Next
// copies that row into Current and advances. GetValue reads the row last taken by Next, so before
// the first Next, Current is empty and at() throws. With the two default rows, HasRow turns false
// after two Next calls.
class TRowsReader : public TDataReader {
public:
    std::vector<std::string> Names{"a", "b"};
    // Each row should be as long as Names; otherwise GetValue throws std::out_of_range on the
    // missing column.
    std::vector<std::vector<std::string>> Rows{{"1", "x"}, {"2", "y"}};
    void Open() override { Pos = 0; }
    void Close() override {}
    // No range check: an index at or past Rows.size() only makes HasRow false.
    void GotoIndex(int64_t index) override { Pos = static_cast<size_t>(index); }
    bool HasRow() override { return Pos < Rows.size(); }
    void Next() override { Current = Rows.at(Pos++); }
    std::string GetFieldName(int i) override { return Names.at(static_cast<size_t>(i)); }
    std::string GetValue(int i) override { return Current.at(static_cast<size_t>(i)); }
    // Counts every row, whatever Pos is.
    int64_t GetRecordCount() override { return static_cast<int64_t>(Rows.size()); }
    int GetFieldCount() override { return static_cast<int>(Names.size()); }
    std::string GetSourceText() override { return "From Memory"; }
    std::string GetBadFileName() override { return "memory_bad.csv"; }

private:
    size_t Pos = 0;
    std::vector<std::string> Current;
};

// Key "TestItem"; "HttpProxyPassword" keys when a proxy password is set (as file sources keep them).
class TTestSourceOptions : public TKeyedModel<TTestSourceOptions, TSourceOptions> {
public:
    // Saved only when it is not empty; see SaveProxyPassword.
    std::string ProxyPassword;
    std::unique_ptr<TDataReader> CreateDataReader() override { return std::make_unique<TRowsReader>(); }
    void ConfigDataReader() override {}
    std::string GetItemName() override { return ItemName; }
    std::string GetItemShortName() override { return ItemName; }
    // Sets the inherited TableName as well, and loading "TestItem" goes through this setter.
    void SetItemName(const std::string& name) override { ItemName = TableName = name; }
    void SetItemProperty(const std::string&, const std::string&) override {}
    std::string GetItemProperty(const std::string&) override { return ""; }
    static std::span<const TSessionKey<TTestSourceOptions>> SessionKeys() {
        using TKey = TSessionKey<TTestSourceOptions>;
        static constexpr TKey keys[] = {
            TKey("TestItem", &TTestSourceOptions::ItemName).SetBy(&TTestSourceOptions::SetItemName),
            TKey("HttpProxyPassword", &TTestSourceOptions::ProxyPassword).SavedBy(SaveProxyPassword),
        };
        return keys;
    }
    std::string ClassName() const override { return "TTestSourceOptions"; }

private:
    // When a password is set, it writes the marker key "HttpProxyPasswordEncrypted"=1 in the same
    // section and then the password under its own key; when the password is empty, neither key is
    // written.
    static void SaveProxyPassword(const TTestSourceOptions& o, const TSessionKeyPlace& key) {
        if (o.ProxyPassword.empty()) return;
        key.Ini.WriteString(key.Section, "HttpProxyPasswordEncrypted", "1");
        key.Write(o.ProxyPassword);
    }
};

// Chosen item names (key "TestItems"); an item named "bad" cannot be configured. OnConfigure runs
// as an item is configured (the window pumps messages then).
class TTestChoiceOptions : public TKeyedModel<TTestChoiceOptions, TSourceSetChoiceOptions> {
public:
    // Position in Names is the item index that ConfigSourceItem, GetFirstItemName and IndexOfItem
    // use.
    TStringList Names;
    std::function<void(int index)> OnConfigure;
    std::string GetFirstItemName() override { return Names.Empty() ? "" : Names[0]; }
    int GetItemCount() override { return static_cast<int>(Names.Count()); }
    // The throw comes before SetItemName, so a "bad" item leaves the source with its earlier name,
    // and OnConfigure runs only for items that were configured. The index is not range-checked
    // here.
    void ConfigSourceItem(TSourceOptions& source, int index) override {
        if (Names[static_cast<size_t>(index)] == "bad") throw Exception("cannot open bad");
        source.SetItemName(Names[static_cast<size_t>(index)]);
        if (OnConfigure) OnConfigure(index);
    }
    int IndexOfItem(const std::string& name) override { return Names.IndexOf(name); }
    const TStringList& GetItems() override { return Names; }
    std::string GetSetName() override { return "testdb"; }
    // Holds only the last list given to SetSucceededItems.
    TStringList Succeeded;
    void SetSucceededItems(const TStringList& names) override { Succeeded = names; }
    // One key, "TestItems", holds Names as comma text, and two choices are the same when their
    // Names are Equal.
    static std::span<const TSessionKey<TTestChoiceOptions>> SessionKeys() {
        static constexpr TSessionKey<TTestChoiceOptions> keys[] = {
            {"TestItems", SaveNames, LoadNames, SameNames}};
        return keys;
    }
    std::string ClassName() const override { return "TTestChoiceOptions"; }

private:
    static void SaveNames(const TTestChoiceOptions& o, const TSessionKeyPlace& key) {
        key.Write(o.Names.CommaText());
    }
    static void LoadNames(TTestChoiceOptions& o, const TSessionKeyPlace& key) {
        o.Names.SetCommaText(key.Read());
    }
    static bool SameNames(const TTestChoiceOptions& a, const TTestChoiceOptions& b) {
        return a.Names.Equals(b.Names);
    }
};

class TTestWriter : public TDataWriter {
public:
    TStringList Fields;
    std::string CloseOutputError;  // raised by CloseOutput when set
    // Incremented before the error check, so it also counts the calls that raise.
    int CloseOutputCalls = 0;
    TStringList& GetFieldNames() override { return Fields; }
    void CloseOutput() override {
        ++CloseOutputCalls;
        if (!CloseOutputError.empty()) throw Exception(CloseOutputError);
    }
};

// Key "TestTable" (its columns are compared, not stored); a table whose name begins with "struct"
// loads its structure only.
class TTestDestOptions : public TKeyedModel<TTestDestOptions, TDestOptions> {
public:
    std::string Table;
    // The static_cast relies on the writer having come from CreateDataWriter below.
    TTestWriter* Writer() { return static_cast<TTestWriter*>(DataWriter()); }
    std::unique_ptr<TDataWriter> CreateDataWriter() override { return std::make_unique<TTestWriter>(); }
    void ConfigDataWriter() override {}
    void AdjustForNTo1(const TStringList&) override {}
    // False exactly when Table begins with "struct": "struct_orders" gives false, "my_struct"
    // gives true.
    bool NeedConvertData() override { return Table.rfind("struct", 0) != 0; }
    std::string GetItemName() override { return Table; }
    std::string GetItemShortName() override { return Table; }
    void InitDestItemInfos() override {}
    // "DestItemInfos" has no save or load, only SameColumns. Its columns therefore take part in
    // SameAs while the file stores nothing for them.
    static std::span<const TSessionKey<TTestDestOptions>> SessionKeys() {
        using TKey = TSessionKey<TTestDestOptions>;
        static constexpr TKey keys[] = {
            {"TestTable", &TTestDestOptions::Table},
            TKey("DestItemInfos", nullptr, nullptr, SameColumns)
                .NotSaved("a test destination stores no columns"),
        };
        return keys;
    }
    std::string ClassName() const override { return "TTestDestOptions"; }

private:
    static bool SameColumns(const TTestDestOptions& a, const TTestDestOptions& b) {
        return SameDestItemInfos(a, b);
    }
};

// The destination of an item is the table the item map names. Stores nothing.
class TTestContainOptions : public TKeyedModel<TTestContainOptions, TDestSetContainOptions> {
public:
    // Relies on dest being a TTestDestOptions, which this factory makes for the "Table" kind.
    void ConfigDestItem(TDestOptions& dest, const TReferableItems& item) override {
        static_cast<TTestDestOptions&>(dest).Table = item.DestItemName;
    }
    std::string GetSetName() override { return "testschema"; }
    static std::span<const TSessionKey<TTestContainOptions>> SessionKeys() { return {}; }
    std::string ClassName() const override { return "TTestContainOptions"; }
};

// Stores nothing.
class TTestItemMapDestColumnOptions
    : public TKeyedModel<TTestItemMapDestColumnOptions, TItemMapDestColumnOptions> {
public:
    // Indexes Items without a range check.
    std::string GetDestItemName(int index) override {
        return (*Items)[static_cast<size_t>(index)]->DestItemName;
    }
    static std::span<const TSessionKey<TTestItemMapDestColumnOptions>> SessionKeys() { return {}; }
    std::string ClassName() const override { return "TTestItemMapDestColumnOptions"; }
};

// The product's kinds with the in-memory models.
class TTestSessionObjectFactory : public TQuorlixSessionObjectFactory {
public:
    std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& sourceType) override {
        // Both single-item MongoDB kinds get the same in-memory source, whose key is "TestItem".
        if (sourceType == "MongoCollection" || sourceType == "MongoQuery")
            return NewModel<TTestSourceOptions>();
        return TQuorlixSessionObjectFactory::NewSourceOptions(sourceType);
    }
    std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(
        const TConvertTypeOptions& t) override {
        // Decided by the item type of the set's source, so only sets of MongoCollection items get
        // the test choice.
        if (GetSetItemType(t.SourceType) == "MongoCollection") return NewModel<TTestChoiceOptions>();
        return TQuorlixSessionObjectFactory::NewSourceSetChoiceOptions(t);
    }
    std::unique_ptr<TDestOptions> NewDestOptions(const std::string& destType) override {
        if (destType == "Table") return NewModel<TTestDestOptions>();
        return TQuorlixSessionObjectFactory::NewDestOptions(destType);
    }
    std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(const std::string& destType) override {
        if (destType == "Table") return NewModel<TTestContainOptions>();
        return TQuorlixSessionObjectFactory::NewDestSetContainOptions(destType);
    }
    std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(
        const std::string& destType) override {
        // Only "TableSet" gets these column options; other destination kinds come from the product
        // factory.
        if (destType == "TableSet") return NewModel<TTestItemMapDestColumnOptions>();
        return TQuorlixSessionObjectFactory::NewItemMapDestColumnOptions(destType);
    }
};

// Publishes a TTestSessionObjectFactory as gSessionObjectFactory for its lifetime.
class TTestFactoryScope {
public:
    TTestSessionObjectFactory Factory;

private:
    // Declared after Factory, so it is built after Factory and destroyed before it: the published
    // pointer never outlives the object it points to.
    TRestoreOnExit<TQuorlixSessionObjectFactory*> Published{gSessionObjectFactory, &Factory};
};

// One scripted item of a run.
struct TItemScript {
    // Rows plus Errors makes the status's TotalRows.
    int64_t Rows = 0;
    int64_t Errors = 0;
    std::string Throw{};        // raised by Execute when set
    std::string StepName{};     // the step a raise happens in
    bool PressStop = false;     // the user presses Stop during the item
    // Both Unread and SourceFailed are copied into the status unchanged.
    int64_t Unread = 0;         // the status's UnreadRows
    bool SourceFailed = false;  // and SourceFailed
};

// A row loop that plays its script item by item, firing the status events a real loop fires.
class TScriptedConverter : public TGridDataConverter {
public:
    std::vector<TItemScript> Script;
    size_t Runs = 0;
    std::function<void()> OnStopPressed;
    bool Execute() override {
        // Script entries are used in call order, and calls past the end of the script get a
        // default item: no rows, no errors, no raise.
        const TItemScript s = Runs < Script.size() ? Script[Runs] : TItemScript{};
        ++Runs;
        // Per-run state is reset before each item, so a stop, step name or index left over from
        // the previous item does not carry over.
        Stopped = false;
        StepName.clear();
        CurrentIndex = 0;
        Status().FireBeforeInit();
        Status().FireAfterInit();
        // What Init does with the convert item: take the writer of the destination.
        if (ConvertItem && ConvertItem->DestOptions)
            ConvertItem->Writer = ConvertItem->DestOptions->DataWriter();
        // A raising item fires only the init events, never Start or Finish, and it sets none of
        // the row counts in the status.
        if (!s.Throw.empty()) {
            StepName = s.StepName;
            CurrentIndex = 7;
            throw Exception(s.Throw);
        }
        // For example, Rows 10 and Errors 2 give TotalRows 12 and ConvertedRows 10.
        Status().TotalRows = s.Rows + s.Errors;
        Status().Start();
        Status().ConvertedRows = s.Rows;
        Status().ErrorCount = s.Errors;
        Status().UnreadRows = s.Unread;
        Status().SourceFailed = s.SourceFailed;
        // Stop is pressed after the counts are set and before Finish, so the handler sees this
        // item's final counts. PressStop does nothing unless OnStopPressed is set.
        if (s.PressStop && OnStopPressed) OnStopPressed();
        Status().Finish();
        return true;
    }
};

// Keeps the lines it is given (and writes no file); after Room lines it fails as a log on a full
// disk does.
class TLinesOutputer : public TLogConvertOutputer {
public:
    std::vector<std::string> Lines;
    // SIZE_MAX by default, which means no limit.
    size_t Room = static_cast<size_t>(-1);
    // With Room 2, the first two lines are kept and the third raises EInOutError. WriteFailure is
    // set only once, so every later raise repeats the first message.
    void Output(const std::string& msg) override {
        if (Lines.size() >= Room) {
            if (WriteFailure.empty())
                WriteFailure = "Cannot write log file \"run.log\": No space left on device";
            throw EInOutError(WriteFailure);
        }
        Lines.push_back(msg);
    }
};

// Records the listener calls as "name(argument)"; OnCall runs after each (the window's listener
// pumps messages in them).
class TRecordingListener : public TBatchOutputer {
public:
    std::vector<std::string> Calls;
    std::function<void(const std::string& call)> OnCall;
    void SetSourceItem(const std::string& n) override { Record("SetSourceItem(" + n + ")"); }
    void SetResult(const std::string& t) override { Record("SetResult(" + t + ")"); }
    void SetRows(int64_t c) override { Record("SetRows(" + IntToStr(c) + ")"); }
    void SetDestItem(const std::string& n) override { Record("SetDestItem(" + n + ")"); }
    void Start() override { Record("Start()"); }
    void SetTotal(int64_t c) override { Record("SetTotal(" + IntToStr(c) + ")"); }
    void Finish(int64_t r) override { Record("Finish(" + IntToStr(r) + ")"); }
    void SetMessage(const std::string& t) override { Record("SetMessage(" + t + ")"); }

private:
    // The call is recorded before OnCall runs, so a callback already finds its own call in Calls.
    void Record(const std::string& call) {
        Calls.push_back(call);
        if (OnCall) OnCall(call);
    }
};

}  // namespace quorlix::test
