/*
 * Implements the option model of a file source. A key table saves and loads the file or its URL,
 * the whole-content flag, custom columns and proxy settings, and ends with a step that fetches a
 * URL source. Downloads go through one program-wide function installed by SetDownloadFunction and
 * are refused for targets that fail CheckDownloadTarget. Reading uses either the format's file
 * reader from the base options or an owned whole-file reader, chosen by WholeContentAsOneColumn;
 * both get the file-name or URL column added before use.
 */
#include "transfer/options/UFileSourceOptions.h"

#include "app/UApp.h"
#include "app/UAppConfig.h"
#include "app/UTextFileUtil.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/file/UFileReader.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {

namespace {

TSourceFileDownloadFunction& DownloadFunction() {
    // A function-local static, so every instance shares one download function; it stays empty
    // until SetDownloadFunction is called.
    static TSourceFileDownloadFunction function;
    return function;
}

// "SourceFile" is written as GetSourceFile gives it; an older "DataFile" is read when it is empty.
void SaveSourceFile(const TFileSourceOptions& o, const TSessionKeyPlace& key) {
    key.Write(o.GetSourceFile());
}

void LoadSourceFile(TFileSourceOptions& o, const TSessionKeyPlace& key) {
    // SetSourceFileName also sets ItemName and TableName: an older DataFile of D:\in\orders.csv,
    // read while SourceFile is empty, gives the name "orders".
    o.SetSourceFileName(key.Read());
    for (const char* older : key.Older)
        if (o.GetSourceFile().empty()) o.SetSourceFileName(key.ReadKey(older));
}

// The file (or the URL it is fetched from) of a single source; for a set of files the item set
// options hold the items.
bool SameSourceFile(const TFileSourceOptions& a, const TFileSourceOptions& b) {
    // Outside a 1-to-1 set this row always counts as equal. Only a's URL chooses what is compared,
    // so an a with a URL and a b without one compare URLs, not files.
    if (a.SetType != "SetType1To1") return true;
    return a.SourceUrl.empty() ? a.SourceFile == b.SourceFile : a.SourceUrl == b.SourceUrl;
}

void SaveCustomColumns(const TFileSourceOptions& o, const TSessionKeyPlace& key) {
    key.Write(CustomColumnsToString(o.CustomColumns));
}

// A file without custom columns keeps those the object has.
void LoadCustomColumns(TFileSourceOptions& o, const TSessionKeyPlace& key) {
    const std::string custom = key.Read();
    if (!custom.empty()) CustomColumnsFromString(custom, o.CustomColumns);
}

bool SameCustomColumnLists(const TFileSourceOptions& a, const TFileSourceOptions& b) {
    return SameCustomColumns(a.CustomColumns, b.CustomColumns);
}

// The proxy's keys, in the source's section.
void SaveProxy(const TFileSourceOptions& o, const TSessionKeyPlace& key) {
    // The proxy keys are written in the source's own section beside its other keys, not in a
    // section of their own.
    SaveSessionKeys(THttpProxySettings::SessionKeys(), o.ProxySettings, key.Ini, key.Section);
}

void LoadProxy(TFileSourceOptions& o, const TSessionKeyPlace& key) {
    LoadSessionKeys(THttpProxySettings::SessionKeys(), o.ProxySettings, key.Ini, key.Section);
}

bool SameProxy(const TFileSourceOptions& a, const TFileSourceOptions& b) {
    return a.ProxySettings.Equals(b.ProxySettings);
}

// A URL is fetched once the keys are read: a windowed run reuses a local copy, a command-line run
// always fetches the file again.
void DownloadSource(TFileSourceOptions& o, const TSessionKeyPlace&) {
    if (!o.SourceUrl.empty() && (!gGUIMode || !FileExists(o.SourceFile))) o.DownloadSourceFile();
}

using TFileSourceKey = TSessionKey<TFileSourceOptions>;
// The step row is last so that, with rows handled in the order written, it sees SourceFile,
// SourceUrl and ProxySettings already read.
constexpr TFileSourceKey kFileSourceKeys[] = {
    TFileSourceKey("SourceFile", SaveSourceFile, LoadSourceFile, SameSourceFile).OrOlder("DataFile"),
    TFileSourceKey("SourceUrl", &TFileSourceOptions::SourceUrl)
        .NotCompared("the SourceFile row compares the URL in the file's place when there is one"),
    TFileSourceKey("WholeContentAsOneColumn", &TFileSourceOptions::WholeContentAsOneColumn, false)
        .NotCompared("no window edits it: it is set in the file alone"),
    {"CustomColumns", SaveCustomColumns, LoadCustomColumns, SameCustomColumnLists},
    {"ProxySettings", SaveProxy, LoadProxy, SameProxy},
    TFileSourceKey::Step("DownloadSource", DownloadSource),
};
static_assert(SessionKeysComplete(kFileSourceKeys));

}  // namespace

std::span<const TSessionKey<TFileSourceOptions>> TFileSourceOptions::SessionKeys() { return kFileSourceKeys; }

TFileSourceOptions::TFileSourceOptions() = default;
TFileSourceOptions::~TFileSourceOptions() = default;

void TFileSourceOptions::SetDownloadFunction(TSourceFileDownloadFunction function) {
    // Replaces the function for every instance, present and later.
    DownloadFunction() = std::move(function);
}

bool TFileSourceOptions::HasDownloadFunction() { return static_cast<bool>(DownloadFunction()); }

void TFileSourceOptions::AfterConstruction() {
    // The base runs first so that its format reader exists; that reader is then pointed at this
    // object's CustomColumns, and the pointer stays valid only while this object lives.
    TSourceOptions::AfterConstruction();
    OwnedWholeFileReader = std::make_unique<TWholeFileAsOneColumnReader>();
    // The format's reader reads the custom columns of this object (shared, owned here).
    if (auto* reader = dynamic_cast<TFileReader*>(TSourceOptions::GetOriginDataReader()))
        reader->CustomColumns = &CustomColumns;
}

TFileReader& TFileSourceOptions::FileReader() {
    // Calls the base GetOriginDataReader directly, bypassing this class's override, so it finds
    // the format reader even when WholeContentAsOneColumn is set.
    auto* reader = dynamic_cast<TFileReader*>(TSourceOptions::GetOriginDataReader());
    if (!reader) throw EProgrammingError("Invalid class typecast: " + ClassName() + " has no file reader");
    return *reader;
}

void TFileSourceOptions::SetSourceFileName(const std::string& name) {
    SourceFile = name;
    ItemName = ExtractFileNameNoExt(name);
    TableName = ItemName;
}

std::string TFileSourceOptions::GetItemShortName() { return ExtractFileName(GetSourceFile()); }

void TFileSourceOptions::SetItemName(const std::string& name) {
    // Unlike SetSourceFileName, this downloads when a URL is set, before the item and table names
    // change; a failed download throws and leaves ItemName as it was.
    SourceFile = name;
    if (!SourceUrl.empty()) DownloadSourceFile();
    ItemName = ExtractFileNameNoExt(name);
    TableName = ItemName;
}

void TFileSourceOptions::SetItemProperty(const std::string& key, const std::string& value) {
    // Only the key "url", in any letter case, is stored; other keys are ignored.
    if (LowerCase(key) == "url") SourceUrl = value;
}

std::string TFileSourceOptions::GetItemProperty(const std::string& key) {
    const std::string k = LowerCase(key);
    if (k == "url") return SourceUrl;
    if (k == "datafile") return SourceFile;
    return std::string();
}

namespace {

// Files the program itself keeps and reads back from its configuration folder: settings and saved
// logons, the recent lists, logs, saved sessions, and the SSH server keys it trusts. A download
// never replaces them.
bool IsProgramFileOfConfigFolder(const std::string& fileName) {
    static const char* const kExts[] = {".ini", ".txt", ".log", ".uld", ".ulq", ".uls", ".ula"};
    // The extension is lower-cased before comparing, so Settings.INI counts; ssh_known_hosts is
    // matched by its exact name.
    const std::string ext = LowerCase(ExtractFileExt(fileName));
    for (const char* e : kExts)
        if (ext == e) return true;
    return ExtractFileName(fileName) == "ssh_known_hosts";
}

}  // namespace

void TFileSourceOptions::CheckDownloadTarget(const std::string& fileName) const {
    const std::string full = ExpandFileName(fileName);
    // A blank name, a path ending in a folder delimiter, or an existing folder is refused before
    // any other check.
    if (Trim(fileName).empty() || ExtractFileName(full).empty() || DirectoryExists(full))
        throw Exception("no local file is named for the download of " + SourceUrl);
    const std::string configFolder =
        IncludeTrailingPathDelimiter(ExpandFileName(GetAppConfigPath("Quorlix")));
    // The folder test is an exact text match of the expanded path, so a file in a subfolder of the
    // configuration folder falls to the extension rule below. Inside the folder, anything but the
    // program's own files may be written: orders.csv is allowed, settings.ini is refused.
    if (ExtractFilePath(full) == configFolder) {
        if (!IsProgramFileOfConfigFolder(full)) return;
        throw Exception("the file " + fileName +
                        " belongs to the program's settings; a download does not write there");
    }
    const std::string ext = SourceFileExt();
    // Elsewhere, only a file whose lower-cased extension equals SourceFileExt() is written; an
    // empty SourceFileExt() allows nothing outside the configuration folder.
    if (!ext.empty() && LowerCase(ExtractFileExt(full)) == ext) return;
    throw Exception("the file " + fileName + " is neither in the configuration folder nor a " +
                    (ext.empty() ? std::string("source") : ext) + " file; a download does not write there");
}

void TFileSourceOptions::DownloadSourceFile() {
    std::string error;
    // Every failure, including the target check and a missing function, is caught here and raised
    // again outside the catch block as one Exception prefixed "Download exception: ".
    try {
        CheckDownloadTarget(SourceFile);
        if (!DownloadFunction()) throw Exception("downloading a source file by URL is not available");
        DownloadFunction()(SourceUrl, SourceFile, ProxySettings);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) throw Exception("Download exception: " + error);
}

void TFileSourceOptions::AddFileColumns(TFileReader& reader) {
    // Custom column names are cleared on each call, so repeated calls add at most one name: Url
    // when a URL is set, else the file name with or without its extension, and none when
    // AddFileNameColumn is off.
    reader.ClearCustomColumnNames();
    if (!AddFileNameColumn) return;
    if (!SourceUrl.empty()) {
        reader.AddCustomColumnName("Url");
        reader.SourceUrl = SourceUrl;
    } else {
        reader.AddCustomColumnName(FileNameColumnWithoutExt ? "FileNameWithoutExt" : "FileName");
    }
}

void TFileSourceOptions::ConfigDataReader() {
    if (WholeContentAsOneColumn) {
        // The whole-file reader is given its file and encoding here; on the format reader path
        // only the file columns are added.
        OwnedWholeFileReader->SetSourceFile(GetSourceFile());
        OwnedWholeFileReader->SourceEncoding = GetSourceEncoding();
        AddFileColumns(*OwnedWholeFileReader);
    } else {
        AddFileColumns(FileReader());
    }
    // ItemName and TableName are taken again from GetSourceFile's result each time the reader is
    // configured.
    ItemName = ExtractFileNameNoExt(GetSourceFile());
    TableName = ItemName;
}

TDataReader* TFileSourceOptions::DataReader() {
    if (WholeContentAsOneColumn) {
        AddFileColumns(*OwnedWholeFileReader);
        return OwnedWholeFileReader.get();
    }
    // The base DataReader runs first; then the custom-column pointer is set again and the file
    // columns are re-added, so each call hands back a reader carrying this object's columns.
    TDataReader* result = TSourceOptions::DataReader();
    TFileReader& reader = FileReader();
    reader.CustomColumns = &CustomColumns;
    AddFileColumns(reader);
    return result;
}

TDataReader* TFileSourceOptions::GetOriginDataReader() {
    if (WholeContentAsOneColumn) return OwnedWholeFileReader.get();
    return TSourceOptions::GetOriginDataReader();
}

void TFileSourceOptions::UpdateColumnsBySelectedNames() {
    // An empty selection leaves Columns unchanged. Otherwise each selected meta column becomes its
    // index text and a custom column keeps the previous entry at the same position; other names
    // are dropped. Example: the selection [City, FileName], with City at index 2 and previous
    // Columns [0, 7], gives [2, 7].
    if (SelectedColumnNames.Empty()) return;
    const THashedStringList previous = Columns;
    Columns.Clear();
    for (size_t i = 0; i < SelectedColumnNames.Count(); ++i) {
        const std::string& name = SelectedColumnNames[i];
        const int index = IndexOfMetaColumn(name);
        if (index >= 0)
            Columns.Add(IntToStr(index));
        else if (IsCustomColumn(name) && i < previous.Count())
            Columns.Add(previous[i]);
    }
}

void TFileSourceOptions::FillTableStructWithAllColumns() {
    // All columns are selected first, so the structure and the sampled field types cover every
    // meta column.
    SelectAllColumns();
    TableStruct()->SetFieldNames(GetSelectedColumnNames());
    TableStruct()->ReadSourceSampleForFieldTypes(MetaColumnNames, SampleRows);
}

}  // namespace quorlix
