/*
 * Default behaviour for the writer interface: almost every hook does nothing or reports empty
 * text, zero or false, so a writer overrides only what its target needs. The few defaults that
 * compute something build on other virtuals. SetValueView passes a copy to SetValue, GetFieldCount
 * counts GetFieldNames, and GetDescription combines ClassName with GetTargetText. FlagsAtPositions
 * moves per-source-column flags to the positions a column mapping gives them.
 */
#include "transfer/base/UDataWriter.h"

#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDataReader.h"

namespace quorlix {

// Example: bySource {true,false,true}, mapping {"2","0","-1"}, count 3: column 0 sets flags[2],
// column 1 is skipped, column 2 maps to -1 and is dropped, giving {false,false,true}.
std::vector<bool> FlagsAtPositions(const std::vector<bool>& bySource, const TStringList& mapping,
                                   size_t count) {
    std::vector<bool> flags(count, false);
    for (size_t i = 0; i < bySource.size(); ++i) {
        if (!bySource[i]) continue;
        // A mapping entry that is not a number, or a source column past the mapping's end, becomes
        // -1 and is dropped; two columns mapped to one position leave it true if either is
        // flagged.
        const int at = mapping.Empty()       ? static_cast<int>(i)
                       : i < mapping.Count() ? StrToIntDef(mapping[i], -1)
                                             : -1;
        if (at >= 0 && static_cast<size_t>(at) < count) flags[static_cast<size_t>(at)] = true;
    }
    return flags;
}

TDataWriter::~TDataWriter() = default;

void TDataWriter::BeforeWork() {}
void TDataWriter::AfterWork() {}
void TDataWriter::CloseOutput() {}
void TDataWriter::NewRecord() {}
void TDataWriter::SetValue(int index, const std::string& value) {}

// The view is copied, so a writer that overrides only SetValue still gets every value.
void TDataWriter::SetValueView(int index, std::string_view value) { SetValue(index, std::string(value)); }
void TDataWriter::Write() {}
bool TDataWriter::IsBatchWrite() { return false; }
std::string TDataWriter::GetFailedRowsText() { return std::string(); }
std::string TDataWriter::GetErrorsText() { return std::string(); }
int64_t TDataWriter::GetErrorCount() { return 0; }

int64_t TDataWriter::GetInDoubtCount() { return 0; }
void TDataWriter::Flush() {}
std::string TDataWriter::GetOutputFailure() { return std::string(); }
std::string TDataWriter::GetTargetText() { return std::string(); }
bool TDataWriter::NeedsSourceTableStruct() { return true; }
void TDataWriter::InitBySourceTableStruct(TTableStruct& tableStruct) {}
bool TDataWriter::NeedsSourceSample() { return false; }
void TDataWriter::ReadSourceSample(const TStringList& sourceFieldNames, const TSampleRows& rows) {}
// Derived from GetFieldNames, so the count follows whatever names list a writer keeps.
int TDataWriter::GetFieldCount() { return static_cast<int>(GetFieldNames().Count()); }

std::string TDataWriter::GetDescription() {
    return "DataWriter class " + ClassName() + "\r\n" + " Desc: " + GetTargetText();
}

// typeid of the dynamic object names the most derived writer without an override.
std::string TDataWriter::ClassName() const { return TransferClassName(typeid(*this)); }

}  // namespace quorlix
