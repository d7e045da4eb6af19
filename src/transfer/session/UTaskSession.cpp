#include "transfer/session/UTaskSession.h"

#include <filesystem>
#include <system_error>

#include "app/UMRUListFileStore.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TMRUListFileStore* gSavedTaskStore = nullptr;

TTaskSession::TTaskSession() = default;
TTaskSession::~TTaskSession() = default;

namespace {
// Whether the file holds more than blanks and line breaks: the save dialog makes a new file as a
// line break, and a copy of that would keep nothing. A file that cannot be read counts as held.
bool HoldsSomething(const std::string& fileName) {
    constexpr int64_t kBlankFileBytes = 4096;  // more than a blank file the dialog would make
    if (FileSize(fileName) > kBlankFileBytes) return true;
    try {
        return !Trim(ReadFileBytes(fileName)).empty();
    } catch (const std::exception&) {
        return true;
    }
}
}  // namespace

void TTaskSession::SaveToFile(const std::string& fileName) {
    FileName = fileName;
    if (FileExists(fileName) && HoldsSomething(fileName)) {
        // The copy keeps the file's permissions (its logon sections may hold enciphered passwords);
        // a failed copy does not stop the save.
        std::error_code ignored;
        std::filesystem::copy_file(fileName, fileName + ".bak",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }
    if (SavedTaskStore && !SavedTaskStore->Contains(fileName)) SavedTaskStore->Add(fileName);
}

void TTaskSession::LoadFromFile(const std::string& fileName) { FileName = fileName; }

void TTaskSession::ApplyFileSetting(const TSessionFileSetting& setting) {
    Filter = setting.Filter;
    DefaultExt = setting.DefaultExt;
    SectionName = setting.SectionName;
}

bool TTaskSession::IsChanged() {
    if (FileName.empty()) return true;
    std::unique_ptr<TTaskSession> saved = NewSession();
    saved->LoadFromFile(FileName);
    return !saved->SameAs(*this);
}

std::string TTaskSession::GetDisplayName() { return FileName.empty() ? GetDescription() : FileName; }

}  // namespace quorlix
