/*
 * Holds the session keys and the writer setup of a file destination. TFileDestOptions owns the
 * file settings (path and encoding) and an export options object made from the format name. Its
 * key table handles the file settings, then a step that hands the path to the export options, then
 * the export options, then the "Fields" text of the columns. ConfigDataWriter copies the path, the
 * encoding and the field lists into the export options before it creates and configures the writer
 * that DataWriter returns.
 */
#include "transfer/options/UFileDestOptions.h"

#include "app/UStringUtils.h"
#include "app/UTextFileUtil.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/file/UFileWriter.h"
#include "transfer/options/UFileExportOptions.h"
#include "transfer/read/UOptionUtils.h"

namespace quorlix {

// ---- TDestFileOptions ----

namespace {

// "Encoding" as its display name; older files without it said "UseUnicode" (a flag: True gives
// "Unicode", False "ANSI").
void LoadEncoding(TDestFileOptions& o, const TSessionKeyPlace& key) {
    // Older keys are tried only while no encoding has been found. ReadBool defaults to false, so a
    // file with neither key gets "ANSI".
    o.Encoding = key.Read();
    for (const char* older : key.Older)
        if (o.Encoding.empty()) o.Encoding = key.Ini.ReadBool(key.Section, older, false) ? "Unicode" : "ANSI";
    o.Encoding = EncodingDisplayName(o.Encoding);
}

using TDestFileKey = TSessionKey<TDestFileOptions>;
constexpr TDestFileKey kDestFileKeys[] = {
    TDestFileKey("DestFile", &TDestFileOptions::DestFile).OrOlder("DataFile"),
    TDestFileKey("Encoding", &TDestFileOptions::Encoding).LoadedBy(LoadEncoding).OrOlder("UseUnicode"),
};
static_assert(SessionKeysComplete(kDestFileKeys));

// The format writes the file the destination file options name.
void NameExportFile(TFileDestOptions& o, const TSessionKeyPlace&) {
    // In the key table this step follows the DestFileOptions part, so it copies the path that part
    // handles.
    o.ExportOptions->FileName = o.DestFileOptions->DestFile;
}

// "Fields": name;;date format;NULL text of each column, joined by "|"; compared as the columns of
// the destination.
void SaveFields(const TFileDestOptions& o, const TSessionKeyPlace& key) { key.Write(o.FieldsText()); }
void LoadFields(TFileDestOptions& o, const TSessionKeyPlace& key) { o.LoadFieldsText(key.Read()); }
bool SameFields(const TFileDestOptions& a, const TFileDestOptions& b) { return SameDestItemInfos(a, b); }

using TFileDestKey = TSessionKey<TFileDestOptions>;
constexpr TFileDestKey kFileDestKeys[] = {
    TFileDestKey::Part<&TFileDestOptions::DestFileOptions>("DestFileOptions"),
    TFileDestKey::Step("NameExportFile", NameExportFile),
    TFileDestKey::Part<&TFileDestOptions::ExportOptions>("ExportOptions"),
    {"Fields", SaveFields, LoadFields, SameFields},
};
static_assert(SessionKeysComplete(kFileDestKeys));

}  // namespace

std::span<const TSessionKey<TFileDestOptions>> TFileDestOptions::SessionKeys() { return kFileDestKeys; }

std::span<const TSessionKey<TDestFileOptions>> TDestFileOptions::SessionKeys() { return kDestFileKeys; }

// ---- TFileDestOptions ----

TFileDestOptions::TFileDestOptions(std::string formatName)
    : DestFileOptions(std::make_unique<TDestFileOptions>()),
      ExportOptions(TFileExportOptionsFactory::NewFileExportOptions(formatName)),
      FormatName(std::move(formatName)) {
    // Gives MakeDefaultFieldsMap date format suggestions for this destination; without a matcher
    // they would be empty.
    DateFormatMatcher = std::make_unique<TFileDateFormatMatcher>();
}

TFileDestOptions::~TFileDestOptions() = default;

TDataWriter* TFileDestOptions::DataWriter() const { return ExportOptions->Writer.get(); }

void TFileDestOptions::FreeDataWriter() { ExportOptions->FreeWriter(); }

// The second part of each entry is always empty. For example, fields Id and Born with the date
// format yyyy-mm-dd for Born give "Id;;;|Born;;yyyy-mm-dd;".
std::string TFileDestOptions::FieldsText() const {
    std::string text;
    for (size_t i = 0; i < FieldNames.Count(); ++i) {
        const std::string& name = FieldNames[i];
        if (i) text += "|";
        text += name + ";;";
        if (DateFormats.IndexOfName(name) >= 0) text += DateFormats.Values(name);
        text += ";";
        if (NullIfs.IndexOfName(name) >= 0) text += NullIfs.Values(name);
    }
    return text;
}

void TFileDestOptions::LoadFieldsText(const std::string& fields) {
    // An empty text keeps the current columns.
    if (fields.empty()) return;
    // The loaded columns replace those the destination had.
    ClearDestItemInfos();
    TStringList items;
    SplitText(fields, "|", items);
    const char sep = ChooseFreeSeparator(';', fields);
    for (size_t i = 0; i < items.Count(); ++i) {
        const std::vector<std::string> parts = SplitString(items[i], std::string(1, sep));
        // Each entry needs four parts: the name, an unused part, the date format and the NULL
        // text.
        if (parts.size() < 4) throw Exception("TFileDestOptions.LoadFromFile, Parse Fields Error.");
        TDestItemInfo info;
        info.Name = parts[0];
        info.DateFormat = parts[2];
        info.NullIf = parts[3];
        AppendDestItemInfo(info);
    }
}

void TFileDestOptions::CheckWritable() {
    if (!IsFileWritable(DestFileOptions->DestFile))
        throw Exception(
            Format("Cannot write \"%s\" now, it maybe opened in other programs.", DestFileOptions->DestFile));
}

void TFileDestOptions::ConfigDataWriter() {
    // The writer is created only after the path, the encoding and the field lists are set, so it
    // is built from the current settings.
    ExportOptions->FileName = DestFileOptions->DestFile;
    ExportOptions->EncodingName = DestFileOptions->Encoding;
    ExportOptions->SetFieldLists(FieldNames, DateFormats, NullIfs, NumericFields);
    ExportOptions->CreateWriter();
    ExportOptions->ConfigWriter();
}

// The destination's field names are replaced by the given columns before the export options
// receive them.
void TFileDestOptions::AdjustForNTo1(const TStringList& columnNames) {
    FieldNames.Assign(columnNames);
    ExportOptions->SetNTo1FieldNames(columnNames, IsFirstItem);
}

std::string TFileDestOptions::GetItemName() {
    return "File: " + DestFileOptions->DestFile + " " + ExportOptions->GetDescriptionSuffix();
}

std::string TFileDestOptions::GetItemShortName() { return ExtractFileName(DestFileOptions->DestFile); }

std::string TFileDestOptions::GetDestFileName() const { return DestFileOptions->DestFile; }

}  // namespace quorlix
