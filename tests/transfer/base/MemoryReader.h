#pragma once
// A reader over rows kept in memory, for the tests of the reader protocol and its decorators.
#include <string>
#include <vector>

#include "transfer/base/UDataReader.h"

namespace quorlix::test {

class TMemoryReader : public TDataReader {
public:
    TMemoryReader(std::vector<std::string> names, std::vector<std::vector<std::string>> rows)
        : Names(std::move(names)), Rows(std::move(rows)) {}

    // What GetRecordCount answers: the row count, or -1 to act as a source of unknown size.
    bool CountKnown = true;
    bool Estimate = false;
    // Calls the protocol made, in order ("Open", "GotoIndex(3)", ...).
    std::vector<std::string> Calls;

    void Open() override {
        Calls.push_back("Open");
        Current = 0;
        RecNo = 0;
        Taken.clear();
    }
    void Close() override { Calls.push_back("Close"); }
    void GotoIndex(int64_t index) override {
        Calls.push_back("GotoIndex(" + std::to_string(index) + ")");
        Current = static_cast<size_t>(index);
        RecNo = index;
    }
    bool HasRow() override { return Current < Rows.size(); }
    void Next() override {
        Taken = Rows.at(Current++);
        ++RecNo;
    }
    std::string GetFieldName(int index) override { return Names.at(static_cast<size_t>(index)); }
    std::string GetValue(int index) override { return Taken.at(static_cast<size_t>(index)); }
    std::string FilteredValue(int index) override { return "f:" + GetValue(index); }
    int64_t GetRecordCount() override { return CountKnown ? static_cast<int64_t>(Rows.size()) : -1; }
    int GetFieldCount() override { return static_cast<int>(Names.size()); }
    bool RecordCountIsEstimate() override { return Estimate; }
    std::string GetSourceText() override { return "From Memory: rows"; }
    std::string GetBadFileName() override { return "/tmp/memory_bad.csv"; }

    void MarkFieldNames() { SetHasFieldNames(true); }

private:
    std::vector<std::string> Names;
    std::vector<std::vector<std::string>> Rows;
    std::vector<std::string> Taken;
    size_t Current = 0;
};

// n rows of one column "n" holding "1", "2", ... n.
inline TMemoryReader NumberedRows(int n) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= n; ++i) rows.push_back({std::to_string(i)});
    return TMemoryReader({"n"}, std::move(rows));
}

}  // namespace quorlix::test
