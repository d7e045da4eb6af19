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

class TRowsReader : public TDataReader {
public:
    std::vector<std::string> Names{"a", "b"};
    std::vector<std::vector<std::string>> Rows{{"1", "x"}, {"2", "y"}};
    void Open() override { Pos = 0; }
    void Close() override {}
    void GotoIndex(int64_t index) override { Pos = static_cast<size_t>(index); }
    bool HasRow() override { return Pos < Rows.size(); }
    void Next() override { Current = Rows.at(Pos++); }
    std::string GetFieldName(int i) override { return Names.at(static_cast<size_t>(i)); }
    std::string GetValue(int i) override { return Current.at(static_cast<size_t>(i)); }
    int64_t GetRecordCount() override { return static_cast<int64_t>(Rows.size()); }
    int GetFieldCount() override { return static_cast<int>(Names.size()); }
    std::string GetSourceText() override { return "From Memory"; }
    std::string GetBadFileName() override { return "memory_bad.csv"; }

private:
    size_t Pos = 0;
    std::vector<std::string> Current;
};

// Key "TestItem"; "HttpProxyPassword" keys when a proxy password is set (as file sources keep them).
class TTestSourceOptions : public TSourceOptions {
public:
    std::string ProxyPassword;
    std::unique_ptr<TDataReader> CreateDataReader() override { return std::make_unique<TRowsReader>(); }
    void ConfigDataReader() override {}
    std::string GetItemName() override { return ItemName; }
    std::string GetItemShortName() override { return ItemName; }
    void SetItemName(const std::string& name) override { ItemName = TableName = name; }
    void SetItemProperty(const std::string&, const std::string&) override {}
    std::string GetItemProperty(const std::string&) override { return ""; }
    void SaveToFile(const std::string& fileName, const std::string& section) override {
        TSourceOptions::SaveToFile(fileName, section);
        TIniFile ini(fileName);
        ini.WriteString(section, "TestItem", ItemName);
        if (!ProxyPassword.empty()) {
            ini.WriteString(section, "HttpProxyPasswordEncrypted", "1");
            ini.WriteString(section, "HttpProxyPassword", ProxyPassword);
        }
    }
    void LoadFromFile(const std::string& fileName, const std::string& section) override {
        TSourceOptions::LoadFromFile(fileName, section);
        TIniFile ini(fileName);
        SetItemName(ini.ReadString(section, "TestItem", ""));
    }
    bool SameAs(const TDataConvertModel& other) const override {
        const auto& o = ModelCast<TTestSourceOptions>(other, "TTestSourceOptions");
        return ItemName == o.ItemName && TSourceOptions::SameAs(other);
    }
    std::string ClassName() const override { return "TTestSourceOptions"; }
};

// Chosen item names; an item named "bad" cannot be configured.
class TTestChoiceOptions : public TSourceSetChoiceOptions {
public:
    TStringList Names;
    std::string GetFirstItemName() override { return Names.Empty() ? "" : Names[0]; }
    int GetItemCount() override { return static_cast<int>(Names.Count()); }
    void ConfigSourceItem(TSourceOptions& source, int index) override {
        if (Names[static_cast<size_t>(index)] == "bad") throw Exception("cannot open bad");
        source.SetItemName(Names[static_cast<size_t>(index)]);
    }
    int IndexOfItem(const std::string& name) override { return Names.IndexOf(name); }
    const TStringList& GetItems() override { return Names; }
    std::string GetSetName() override { return "testdb"; }
    TStringList Succeeded;
    void SetSucceededItems(const TStringList& names) override { Succeeded = names; }
    void SaveToFile(const std::string& fileName, const std::string& section) override {
        TIniFile(fileName).WriteString(section, "TestItems", Names.CommaText());
    }
    void LoadFromFile(const std::string& fileName, const std::string& section) override {
        Names.SetCommaText(TIniFile(fileName).ReadString(section, "TestItems", ""));
    }
    bool SameAs(const TDataConvertModel& other) const override {
        return Names.Equals(ModelCast<TTestChoiceOptions>(other, "TTestChoiceOptions").Names);
    }
    std::string ClassName() const override { return "TTestChoiceOptions"; }
};

class TTestWriter : public TDataWriter {
public:
    TStringList Fields;
    std::string CloseOutputError;  // raised by CloseOutput when set
    int CloseOutputCalls = 0;
    TStringList& GetFieldNames() override { return Fields; }
    void CloseOutput() override {
        ++CloseOutputCalls;
        if (!CloseOutputError.empty()) throw Exception(CloseOutputError);
    }
};

// Key "TestTable"; a table whose name begins with "struct" loads its structure only.
class TTestDestOptions : public TDestOptions {
public:
    std::string Table;
    TTestWriter* Writer() { return static_cast<TTestWriter*>(DataWriter()); }
    std::unique_ptr<TDataWriter> CreateDataWriter() override { return std::make_unique<TTestWriter>(); }
    void ConfigDataWriter() override {}
    void AdjustForNTo1(const TStringList&) override {}
    bool NeedConvertData() override { return Table.rfind("struct", 0) != 0; }
    std::string GetItemName() override { return Table; }
    std::string GetItemShortName() override { return Table; }
    void InitDestItemInfos() override {}
    void SaveToFile(const std::string& fileName, const std::string& section) override {
        TIniFile(fileName).WriteString(section, "TestTable", Table);
    }
    void LoadFromFile(const std::string& fileName, const std::string& section) override {
        Table = TIniFile(fileName).ReadString(section, "TestTable", "");
    }
    bool SameAs(const TDataConvertModel& other) const override {
        return Table == ModelCast<TTestDestOptions>(other, "TTestDestOptions").Table &&
               TDestOptions::SameAs(other);
    }
    std::string ClassName() const override { return "TTestDestOptions"; }
};

// The destination of an item is the table the item map names.
class TTestContainOptions : public TDestSetContainOptions {
public:
    void ConfigDestItem(TDestOptions& dest, const TReferableItems& item) override {
        static_cast<TTestDestOptions&>(dest).Table = item.DestItemName;
    }
    std::string GetSetName() override { return "testschema"; }
    void SaveToFile(const std::string&, const std::string&) override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    bool SameAs(const TDataConvertModel&) const override { return true; }
    std::string ClassName() const override { return "TTestContainOptions"; }
};

class TTestItemMapDestColumnOptions : public TItemMapDestColumnOptions {
public:
    std::string GetDestItemName(int index) override {
        return (*Items)[static_cast<size_t>(index)]->DestItemName;
    }
    std::string ClassName() const override { return "TTestItemMapDestColumnOptions"; }
};

// The product's kinds with the in-memory models.
class TTestSessionObjectFactory : public TQuorlixSessionObjectFactory {
public:
    std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& sourceType) override {
        if (sourceType == "MongoCollection" || sourceType == "MongoQuery")
            return NewModel<TTestSourceOptions>();
        return TQuorlixSessionObjectFactory::NewSourceOptions(sourceType);
    }
    std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(
        const TConvertTypeOptions& t) override {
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
        if (destType == "TableSet") return NewModel<TTestItemMapDestColumnOptions>();
        return TQuorlixSessionObjectFactory::NewItemMapDestColumnOptions(destType);
    }
};

// Publishes a TTestSessionObjectFactory as gSessionObjectFactory for its lifetime.
class TTestFactoryScope {
public:
    TTestSessionObjectFactory Factory;

private:
    TRestoreOnExit<TQuorlixSessionObjectFactory*> Published{gSessionObjectFactory, &Factory};
};

// One scripted item of a run.
struct TItemScript {
    int64_t Rows = 0;
    int64_t Errors = 0;
    std::string Throw{};        // raised by Execute when set
    std::string StepName{};     // the step a raise happens in
    bool PressStop = false;     // the user presses Stop during the item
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
        const TItemScript s = Runs < Script.size() ? Script[Runs] : TItemScript{};
        ++Runs;
        Stopped = false;
        StepName.clear();
        CurrentIndex = 0;
        Status().FireBeforeInit();
        Status().FireAfterInit();
        // What Init does with the convert item: take the writer of the destination.
        if (ConvertItem && ConvertItem->DestOptions)
            ConvertItem->Writer = ConvertItem->DestOptions->DataWriter();
        if (!s.Throw.empty()) {
            StepName = s.StepName;
            CurrentIndex = 7;
            throw Exception(s.Throw);
        }
        Status().TotalRows = s.Rows + s.Errors;
        Status().Start();
        Status().ConvertedRows = s.Rows;
        Status().ErrorCount = s.Errors;
        Status().UnreadRows = s.Unread;
        Status().SourceFailed = s.SourceFailed;
        if (s.PressStop && OnStopPressed) OnStopPressed();
        Status().Finish();
        return true;
    }
};

// Keeps the lines it is given (and writes no file).
class TLinesOutputer : public TLogConvertOutputer {
public:
    std::vector<std::string> Lines;
    void Output(const std::string& msg) override { Lines.push_back(msg); }
};

// Records the listener calls as "name(argument)".
class TRecordingListener : public TBatchOutputer {
public:
    std::vector<std::string> Calls;
    void SetSourceItem(const std::string& n) override { Calls.push_back("SetSourceItem(" + n + ")"); }
    void SetResult(const std::string& t) override { Calls.push_back("SetResult(" + t + ")"); }
    void SetRows(int64_t c) override { Calls.push_back("SetRows(" + IntToStr(c) + ")"); }
    void SetDestItem(const std::string& n) override { Calls.push_back("SetDestItem(" + n + ")"); }
    void Start() override { Calls.push_back("Start()"); }
    void SetTotal(int64_t c) override { Calls.push_back("SetTotal(" + IntToStr(c) + ")"); }
    void Finish(int64_t r) override { Calls.push_back("Finish(" + IntToStr(r) + ")"); }
    void SetMessage(const std::string& t) override { Calls.push_back("SetMessage(" + t + ")"); }
};

}  // namespace quorlix::test
