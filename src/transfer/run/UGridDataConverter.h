#pragma once
// TGridDataConverter: the row loop (UIterativeConverter.h) bound to the session's convert item,
// whose reader, writer and bad-row file it drives; and the DBExport setting that lets an item
// without rows be skipped.
#include <cstdint>
#include <string>

#include "transfer/run/UIterativeConverter.h"

namespace quorlix {

class TConvertItem;

class TGridDataConverter : public TIterativeConverter {
public:
    // The session's convert item (not owned).
    TConvertItem* ConvertItem = nullptr;
    void SetConvertItem(TConvertItem* item) { ConvertItem = item; }

protected:
    void Init() override;
    void Prepare() override;
    void AfterLoop() override;
    void Finish() override;
    void FinishAfterFailure() override;
    void Close() override;
    bool ShouldSkip() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    bool IsTotalRowsUnknown() override;
    void CalcTotalRows() override;
    void RefreshTotalRows() override;
    int64_t GetWriteErrorCount() override;
    std::string GetPositionText() override;
    int64_t GetWriteInDoubtCount() override;
    int64_t GetUnmatchedCount() override;
    TUnsettledRows GetUnsettledRows() override;
    int64_t CountRowsLeft() override;
    std::string OutputFailure() override;

private:
    // The failed rows handed to the bad-row file are written out, and what it could not keep is
    // reported.
    void ReportBadFile();
    TConvertItem& Item();
    // A read failure ended the source: the rows it never delivered are counted as not read, and a
    // stop signal that came meanwhile stops the item as at a row boundary.
    void CountUnreadRows();
    // A read failed and the source ended with it.
    bool SourceEnded = false;
    // The writer was started and not yet finished (EndConvert not called).
    bool WriterOpen = false;
    // The status's total is the source's count, which was not known at the start.
    bool AwaitsCount = false;
};

// "config.ini" [DBExport] NotCreateEmptyExportFile: an item whose source has no rows is skipped
// without opening its target. Default false.
extern bool gNotCreateEmptyExportFile;

class TDBExportSettings {
public:
    // Reads the settings from "config.ini" in the configuration folder (nothing when it is missing).
    static void Load();
    // Load, once per process (the first converter calls it).
    static void EnsureLoaded();
};

}  // namespace quorlix
