#pragma once
// Small in-memory stand-ins for the readers, table structure, column adapters and destinations the
// option models drive, so the models can be tested without a database.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/options/UDestOptions.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix::test {

// Rows held in memory; the record count is exact unless UnknownCount is set.
class TMemoryReader : public TDataReader {
public:
    std::vector<std::string> Names;
    std::vector<std::vector<std::string>> Rows;
    bool UnknownCount = false;
    int OpenCount = 0, CloseCount = 0, LastOpenFirst = -1;

    void Open() override {
        ++OpenCount;
        Pos = 0;
    }
    void OpenFirst(int n) override {
        LastOpenFirst = n;
        Open();
    }
    void Close() override { ++CloseCount; }
    void GotoIndex(int64_t index) override { Pos = static_cast<size_t>(index); }
    bool HasRow() override { return Pos < Rows.size(); }
    void Next() override { Current = Rows.at(Pos++); }
    std::string GetFieldName(int i) override { return Names.at(i); }
    std::string GetValue(int i) override { return Current.at(i); }
    int64_t GetRecordCount() override { return UnknownCount ? -1 : static_cast<int64_t>(Rows.size()); }
    int GetFieldCount() override { return static_cast<int>(Names.size()); }
    std::string GetSourceText() override { return "From Memory: test"; }
    std::string GetBadFileName() override { return "test_bad.csv"; }

private:
    size_t Pos = 0;
    std::vector<std::string> Current;
};

// A source over a TMemoryReader; the item name selects nothing but is remembered.
class TTestSourceOptions : public TSourceOptions {
public:
    TMemoryReader* Reader() { return static_cast<TMemoryReader*>(GetOriginDataReader()); }
    int ConfigCount = 0;

    std::unique_ptr<TDataReader> CreateDataReader() override { return std::make_unique<TMemoryReader>(); }
    void ConfigDataReader() override { ++ConfigCount; }
    std::string GetItemName() override { return "Collection: " + ItemName; }
    std::string GetItemShortName() override { return ItemName; }
    void SetItemName(const std::string& name) override {
        ItemName = name;
        TableName = name;
    }
    void SetItemProperty(const std::string&, const std::string&) override {}
    std::string GetItemProperty(const std::string&) override { return ""; }
    std::string ClassName() const override { return "TTestSourceOptions"; }
};

// Accepts a date format for the fields named in Allowed.
class TSetDateFormatMatcher : public TDateFormatMatcher {
public:
    std::set<std::string> Allowed;
    bool AllowsDateFormat(const std::string& fieldName) override { return Allowed.count(fieldName) > 0; }
};

class TTestWriter : public TDataWriter {
public:
    TStringList& GetFieldNames() override { return Names; }
    TStringList Names;
};

// A destination that stores nothing of its own (its columns are compared); its matcher allows what
// the test says.
class TTestDestOptions : public TKeyedModel<TTestDestOptions, TDestOptions> {
public:
    TTestDestOptions() { DateFormatMatcher = std::make_unique<TSetDateFormatMatcher>(); }
    TSetDateFormatMatcher& Matcher() { return static_cast<TSetDateFormatMatcher&>(*DateFormatMatcher); }
    std::string Name;
    int RefreshCount = 0, ConfigCount = 0;

    std::unique_ptr<TDataWriter> CreateDataWriter() override { return std::make_unique<TTestWriter>(); }
    void ConfigDataWriter() override { ++ConfigCount; }
    void AdjustForNTo1(const TStringList&) override {}
    std::string GetItemName() override { return "Table: " + Name; }
    std::string GetItemShortName() override { return Name; }
    void InitDestItemInfos() override {}
    void Refresh() override { ++RefreshCount; }
    static std::span<const TSessionKey<TTestDestOptions>> SessionKeys() {
        static constexpr TSessionKey<TTestDestOptions> keys[] = {
            TSessionKey<TTestDestOptions>("DestItemInfos", nullptr, nullptr, SameColumns)
                .NotSaved("a test destination stores nothing")};
        return keys;
    }
    std::string ClassName() const override { return "TTestDestOptions"; }

private:
    static bool SameColumns(const TTestDestOptions& a, const TTestDestOptions& b) {
        return SameDestItemInfos(a, b);
    }
};

}  // namespace quorlix::test
