#pragma once
// A scripted source and target for the convert item and the row loop: the reader delivers rows kept
// in memory and can fail while reading a given row; the writer records what it wrote and can refuse
// a value, a row, a batch or its finish. The option doubles hand them to the convert item.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDataReader.h"
#include "transfer/base/UDataWriter.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestOptions.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/run/UConvertItem.h"

namespace quorlix::test {

using TRows = std::vector<std::vector<std::string>>;

class TScriptReader : public TDataReader {
public:
    std::vector<std::string> Names{"id", "name"};
    TRows Rows;
    // What GetRecordCount answers; -2: the number of rows.
    int64_t Announced = -2;
    bool Estimate = false;
    // 0-based rows whose Next raises; StopAfterFailure: the source ends after a failed Next.
    std::set<int64_t> FailNext;
    bool StopAfterFailure = false;
    // 0-based positions at which HasRow itself raises (the failure leaves the row loop).
    std::set<int64_t> FailHasRow;
    // 0-based (row, column) values that FilteredValue cannot give (GetValue still gives them).
    std::set<std::pair<int64_t, int>> FailValue;
    std::string BadFileName = "/somewhere/else/items_bad.csv";

    TScriptReader() { SetHasFieldNames(true); }
    void Open() override {
        Pos = 0;
        RecNo = 0;
        Ended = false;
        Sampling = false;
    }
    // The options' sample of the first rows reads without the scripted failures.
    void OpenFirst(int n) override {
        Open();
        Sampling = true;
    }
    void Close() override { ++CloseCalls; }
    void GotoIndex(int64_t index) override {
        Pos = static_cast<size_t>(index);
        RecNo = index;
    }
    bool HasRow() override {
        if (!Sampling && FailHasRow.count(static_cast<int64_t>(Pos)))
            throw Exception("cannot position at row " + IntToStr(static_cast<int64_t>(Pos)));
        return !Ended && Pos < Rows.size();
    }
    void Next() override {
        const int64_t at = static_cast<int64_t>(Pos);
        CurrentRow = at;
        Current = Rows.at(Pos++);
        ++RecNo;
        if (!Sampling && FailNext.count(at)) {
            if (StopAfterFailure) Ended = true;
            throw Exception("cannot read row " + IntToStr(at));
        }
    }
    std::string GetFieldName(int i) override { return Names.at(static_cast<size_t>(i)); }
    std::string GetValue(int i) override { return Current.at(static_cast<size_t>(i)); }
    std::string FilteredValue(int i) override {
        if (!Sampling && FailValue.count({CurrentRow, i}))
            throw Exception("cannot give column " + IntToStr(i) + " of row " + IntToStr(CurrentRow));
        return GetValue(i);
    }
    int64_t GetRecordCount() override {
        return Announced == -2 ? static_cast<int64_t>(Rows.size()) : Announced;
    }
    int GetFieldCount() override { return static_cast<int>(Names.size()); }
    bool RecordCountIsEstimate() override { return Estimate; }
    std::string GetSourceText() override { return "From Script"; }
    std::string GetBadFileName() override { return BadFileName; }

    int CloseCalls = 0;

private:
    size_t Pos = 0;
    bool Ended = false;
    bool Sampling = false;
    std::vector<std::string> Current;
    int64_t CurrentRow = -1;
};

class TScriptWriter : public TDataWriter {
public:
    TStringList Fields;
    // Rows written (values as set), in order.
    TRows Written;
    // Refused (row, column) values; rows whose Write raises; rows whose NewRecord raises.
    std::set<std::pair<int64_t, int>> RefuseValue;
    std::set<int64_t> FailWrite;
    std::set<int64_t> FailNewRecord;
    // Batch mode: rows are kept until BatchSize rows are pending (or Flush); a batch that holds a
    // row of FailBatchRows fails whole.
    bool Batch = false;
    size_t BatchSize = 3;
    std::set<int64_t> FailBatchRows;
    std::string FinishError;  // raised by AfterWork when set
    // From this row on the output takes nothing (a file that could not be written): its Write and
    // every later one raise OutputFailure, which GetOutputFailure then answers.
    int64_t BreakOutputAt = -1;
    std::string OutputFailure;
    int BeforeWorkCalls = 0, AfterWorkCalls = 0;

    TStringList& GetFieldNames() override { return Fields; }
    void BeforeWork() override { ++BeforeWorkCalls; }
    void AfterWork() override {
        ++AfterWorkCalls;
        if (FinishError.empty()) return;
        if (Batch) {
            // A failed final commit of the rows written since the last one, kept readable.
            FailedCount = static_cast<int64_t>(FinishFailedRows);
            FailedText = "\"uncommitted\"";
        }
        throw Exception(FinishError);
    }
    size_t FinishFailedRows = 0;
    void NewRecord() override {
        Row = RowNo++;
        if (FailNewRecord.count(Row)) throw Exception("no new record at " + IntToStr(Row));
        Values.assign(static_cast<size_t>(GetFieldCount()), std::string());
    }
    void SetValue(int index, const std::string& value) override {
        if (RefuseValue.count({Row, index})) throw Exception("refused " + value);
        Values.at(static_cast<size_t>(index)) = value;
    }
    void Write() override {
        if (BreakOutputAt >= 0 && Row >= BreakOutputAt) {
            OutputFailure = "Cannot write file \"script\": No space left on device";
            throw Exception(OutputFailure);
        }
        if (FailWrite.count(Row)) throw Exception("cannot write row " + IntToStr(Row));
        if (!Batch) {
            Written.push_back(Values);
            return;
        }
        Pending.emplace_back(Row, Values);
        if (Pending.size() >= BatchSize) FlushPending();
    }
    void Flush() override { FlushPending(); }
    bool IsBatchWrite() override { return Batch; }
    std::string GetFailedRowsText() override { return FailedText; }
    std::string GetErrorsText() override { return "batch failed"; }
    int64_t GetErrorCount() override { return FailedCount; }
    std::string GetTargetText() override { return "To Script"; }
    std::string GetOutputFailure() override { return OutputFailure; }
    bool NeedsSourceTableStruct() override { return false; }

private:
    void FlushPending() {
        bool fails = false;
        for (const auto& [row, values] : Pending) fails = fails || FailBatchRows.count(row);
        if (!fails) {
            for (const auto& p : Pending) Written.push_back(p.second);
            Pending.clear();
            return;
        }
        FailedCount = static_cast<int64_t>(Pending.size());
        FailedText.clear();
        for (const auto& p : Pending) FailedText += "\"" + p.second.at(0) + "\"\r\n";
        Pending.clear();
        FailedText.resize(FailedText.size() - 2);
        throw Exception("batch of " + IntToStr(FailedCount) + " rows failed");
    }

    int64_t RowNo = 0, Row = 0;
    std::vector<std::string> Values;
    std::vector<std::pair<int64_t, std::vector<std::string>>> Pending;
    std::string FailedText;
    int64_t FailedCount = 0;
};

class TScriptSourceOptions : public TSourceOptions {
public:
    TScriptReader* Reader() { return static_cast<TScriptReader*>(GetOriginDataReader()); }
    std::string PrepareError;  // raised by BeforePrepareConvert when set
    std::unique_ptr<TDataReader> CreateDataReader() override { return std::make_unique<TScriptReader>(); }
    void ConfigDataReader() override {}
    void BeforePrepareConvert() override {
        if (!PrepareError.empty()) throw Exception(PrepareError);
    }
    std::string GetItemName() override { return ItemName; }
    std::string GetItemShortName() override { return ItemName; }
    void SetItemName(const std::string& name) override { ItemName = TableName = name; }
    void SetItemProperty(const std::string&, const std::string&) override {}
    std::string GetItemProperty(const std::string&) override { return ""; }
    std::string ClassName() const override { return "TScriptSourceOptions"; }
};

// Stores nothing.
class TScriptDestOptions : public TKeyedModel<TScriptDestOptions, TDestOptions> {
public:
    TScriptWriter* Writer() { return static_cast<TScriptWriter*>(DataWriter()); }
    std::unique_ptr<TDataWriter> CreateDataWriter() override { return std::make_unique<TScriptWriter>(); }
    void ConfigDataWriter() override {}
    void AdjustForNTo1(const TStringList&) override {}
    std::string GetItemName() override { return "target"; }
    std::string GetItemShortName() override { return "target"; }
    void InitDestItemInfos() override {}
    static std::span<const TSessionKey<TScriptDestOptions>> SessionKeys() { return {}; }
    std::string ClassName() const override { return "TScriptDestOptions"; }
};

// One item's options and the convert item pointed at them.
struct TScriptItem {
    explicit TScriptItem(const std::string& convertType = "MongoCollectionToTable")
        : Type(TConvertTypeOptions::CreateByName(convertType)),
          Source(NewModel<TScriptSourceOptions>()),
          Dest(NewModel<TScriptDestOptions>()),
          Rows(NewModel<TConvertRowsSelectOptions>()),
          Misc(NewModel<TConvertMiscOptions>()) {
        Source->SetItemName("items");
        Dest->Writer()->Fields.Add("id");
        Dest->Writer()->Fields.Add("name");
        Item.SetOptions(Type.get(), Source.get(), Dest.get(), Rows.get(), Misc.get());
    }
    // rows of ("1", "n1"), ("2", "n2"), ...
    void SetRows(int n) {
        TRows rows;
        for (int i = 1; i <= n; ++i) rows.push_back({IntToStr(i), "n" + IntToStr(i)});
        Source->Reader()->Rows = rows;
    }

    std::unique_ptr<TConvertTypeOptions> Type;
    std::unique_ptr<TScriptSourceOptions> Source;
    std::unique_ptr<TScriptDestOptions> Dest;
    std::unique_ptr<TConvertRowsSelectOptions> Rows;
    std::unique_ptr<TConvertMiscOptions> Misc;
    TConvertItem Item;
};

}  // namespace quorlix::test
