/*
 * Implements the export option models of each file format. Per-format key tables drive saving,
 * loading and comparing; the shared code sets up the writer; each format creates and configures
 * its own writer and takes default names from the current item; and a factory picks the model by
 * format name. ConfigWriter creates Writer if needed, gives it the file name and encoding, then
 * runs the format's ConfigFormat and finally AttachStruct. That order lets format code read the
 * writer's file name and fill DestStruct before the writer receives it. The JSON model keeps a
 * second writer and swaps it in by layout before the shared setup runs.
 */
#include "transfer/options/UFileExportOptions.h"

#include "app/UAppConfig.h"
#include "app/UStringUtils.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/file/UExcelWriter.h"
#include "transfer/file/UHtmlWriter.h"
#include "transfer/file/UJsonWriter.h"
#include "transfer/file/USqlWriter.h"
#include "transfer/file/UTxtWriter.h"
#include "transfer/file/UXmlWriter.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/read/UNTo1DestColumnsAdapter.h"
#include "transfer/table/UFieldProperties.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {

namespace {

// ---- the keys of each format ----

using TExcelKey = TSessionKey<TExcelExportOptions>;
// Defaults in this table equal the member initializers, so a key missing from the session gives
// the value a new object already has: RecordLimit 65536, DestHeading true, ReplaceExistFile false.
constexpr TExcelKey kExcelKeys[] = {
    {"SheetName", &TExcelExportOptions::SheetName},
    {"SaveType", &TExcelExportOptions::SaveType},
    {"RecordLimit", &TExcelExportOptions::RecordLimit, 65536},
    TExcelKey("ReplaceExistFile", &TExcelExportOptions::ReplaceExistFile, false).MinusOne(),
    {"DestHeading", &TExcelExportOptions::DestHeading, true},
    {"ExportDateFormat", &TExcelExportOptions::ExportDateFormat},
};
static_assert(SessionKeysComplete(kExcelKeys));

// "FileType" is read, never written: lower case, from the session's destination type ("CsvSet" ->
// "csv") when missing.
void LoadFileType(TTxtExportOptions& o, const TSessionKeyPlace& key) {
    // A stored FileType wins, lower-cased, so "CSV" becomes "csv" and GetDefaultFileExt returns
    // that.
    o.FileType = LowerCase(key.Read());
    if (!o.FileType.empty()) return;
    // The key name comes from TConvertTypeOptions' own table, so renaming that key there keeps
    // this lookup right. Trace: DestType "TsvSet" gives "Tsv" and then "tsv"; a missing DestType
    // reads the default "TxtSet" and gives "txt".
    const char* destType =
        SessionKeyOf(TConvertTypeOptions::SessionKeys(), &TConvertTypeOptions::DestType).Name;
    o.FileType = LowerCase(TextBefore(key.ReadKey(destType, "TxtSet"), "Set"));
}

// The Booleans of delimited text are read as ReadIniBool reads them, each from its older key when the
// current one gives its default.
using TTxtKey = TSessionKey<TTxtExportOptions>;
constexpr TTxtKey kTxtKeys[] = {
    TTxtKey("DestDelimiter", &TTxtExportOptions::DestDelimiter).OrOlder("Delimiter"),
    TTxtKey("DestQuotedBy", &TTxtExportOptions::DestQuotedBy).OrOlder("QuotedBy"),
    TTxtKey("DestQuotedNumber", &TTxtExportOptions::DestQuotedNumber, true).OrOlder("QuotedNumber"),
    TTxtKey("DestHeader", &TTxtExportOptions::DestHeader, false).OrOlder("Header"),
    TTxtKey("DestTrailing", &TTxtExportOptions::DestTrailing, false).OrOlder("Trailing"),
    TTxtKey("DestReplaceCRLF", &TTxtExportOptions::DestReplaceCRLF, true).OrOlder("ReplaceCRLF"),
    TTxtKey("FileType", &TTxtExportOptions::FileType)
        .LoadedBy(LoadFileType)
        .NotSaved("the kind of text follows the session's destination type, which is saved")
        .NotCompared("the kind of text follows the session's destination type, which is compared"),
};
static_assert(SessionKeysComplete(kTxtKeys));

constexpr TSessionKey<TJsonExportOptions> kJsonKeys[] = {
    {"JsonFormat", &TJsonExportOptions::JsonFormat, "Array With Name"},
    {"ArrayName", &TJsonExportOptions::ArrayName},
    {"ExportDateFormat", &TJsonExportOptions::ExportDateFormat, "yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\""},
};
static_assert(SessionKeysComplete(kJsonKeys));

constexpr TSessionKey<TXmlExportOptions> kXmlKeys[] = {
    {"RootName", &TXmlExportOptions::RootName},
    {"RecordName", &TXmlExportOptions::RecordName},
    {"FieldNodeType", &TXmlExportOptions::FieldNodeType},
    {"WithoutRootName", &TXmlExportOptions::WithoutRootName, false},
    {"WithoutXmlHeader", &TXmlExportOptions::WithoutXmlHeader, false},
};
static_assert(SessionKeysComplete(kXmlKeys));

constexpr TSessionKey<THtmlExportOptions> kHtmlKeys[] = {
    {"TemplateFile", &THtmlExportOptions::TemplateFile},
};
static_assert(SessionKeysComplete(kHtmlKeys));

using TSqlKey = TSessionKey<TSqlExportOptions>;
// DestDBType is set through SetDestDBType when loaded, so DestStruct takes the database type at
// load time as well as the field.
constexpr TSqlKey kSqlKeys[] = {
    TSqlKey("DestDBType", &TSqlExportOptions::DestDBType).SetBy(&TSqlExportOptions::SetDestDBType),
    {"DestSchema", &TSqlExportOptions::DestSchema},
    {"DestTable", &TSqlExportOptions::DestTable},
    {"DestMode", &TSqlExportOptions::DestMode},
    {"DestUpdateKey", &TSqlExportOptions::DestUpdateKey},
};
static_assert(SessionKeysComplete(kSqlKeys));

}  // namespace

// Each span points at a table with static storage, so a caller may keep it for the whole run.
std::span<const TSessionKey<TExcelExportOptions>> TExcelExportOptions::SessionKeys() { return kExcelKeys; }
std::span<const TSessionKey<TTxtExportOptions>> TTxtExportOptions::SessionKeys() { return kTxtKeys; }
std::span<const TSessionKey<TJsonExportOptions>> TJsonExportOptions::SessionKeys() { return kJsonKeys; }
std::span<const TSessionKey<TXmlExportOptions>> TXmlExportOptions::SessionKeys() { return kXmlKeys; }
std::span<const TSessionKey<THtmlExportOptions>> THtmlExportOptions::SessionKeys() { return kHtmlKeys; }
std::span<const TSessionKey<TSqlExportOptions>> TSqlExportOptions::SessionKeys() { return kSqlKeys; }

// ---- base ----

TFileExportOptions::TFileExportOptions()
    : ColumnsAdapter(std::make_unique<TNTo1DestColumnsAdapter>()),
      DestStruct(std::make_unique<TTableStruct>()) {}

// Defined here rather than in the header because ColumnsAdapter and DestStruct hold types the
// header only declares, and unique_ptr needs them complete where they are destroyed.
TFileExportOptions::~TFileExportOptions() = default;

void TFileExportOptions::SetFieldLists(const TStringList& fieldNames, const TStringList& dateFormats,
                                       const TStringList& nullIfs, const TStringList& numericFields) {
    TFieldProperties& p = DestStruct->FieldProperties();
    p.SelectedFieldNames.Assign(fieldNames);
    p.DateFormats.Assign(dateFormats);
    p.NullValues.Assign(nullIfs);
    p.NumberFields.Assign(numericFields);
}

// With a reset type, every item replaces the column names of both DestStruct and the writer, and
// the adapter is not touched. With a map type, only the first item sets those names and seeds the
// adapter with the same list as source and target. Every item, the first included, then has its
// columns mapped into the writer's ColumnIndexMap.
void TFileExportOptions::SetNTo1FieldNames(const TStringList& columnNames, bool isFirstItem) {
    // Needs a writer already made by CreateWriter or ConfigWriter, since the names and the index
    // map live on it.
    if (!Writer) throw Exception(ClassName() + ".SetNTo1FieldNames: the writer is not created");
    if (GetNTo1AdjustType() == kNTo1AdjustTypeReset) {
        DestStruct->SetFieldNames(columnNames);
        Writer->SetFieldNames(columnNames);
        return;
    }
    if (isFirstItem) {
        DestStruct->SetFieldNames(columnNames);
        Writer->SetFieldNames(columnNames);
        ColumnsAdapter->SetColumnNames(columnNames, columnNames);
    }
    ColumnsAdapter->ColumnNames = &columnNames;
    ColumnsAdapter->Mapping = &Writer->ColumnIndexMap;
    ColumnsAdapter->Adapt();
    // The adapter holds only a pointer to the caller's list, which need not outlive this call, so
    // the pointer is cleared once Adapt is done.
    ColumnsAdapter->ColumnNames = nullptr;
}

// ConfigFormat runs after the file name is set because the Excel model checks the writer's file.
// AttachStruct runs last so the SQL model's field properties are filled before the writer gets
// DestStruct.
void TFileExportOptions::ConfigWriter() {
    if (!Writer) CreateWriter();
    Writer->SetFileName(FileName);
    Writer->SetEncoding(EncodingName);
    ConfigFormat();
    AttachStruct();
}

void TFileExportOptions::AttachStruct() { Writer->SetDestStruct(DestStruct.get()); }

void TFileExportOptions::FreeWriter() { Writer.reset(); }

// ---- Excel ----

void TExcelExportOptions::CreateWriter() { Writer = std::make_unique<TExcelWriter>(); }

void TExcelExportOptions::ConfigFormat() {
    auto& w = static_cast<TExcelWriter&>(*Writer);
    w.SetSheetName(SheetName);
    w.SetRecordLimit(RecordLimit);
    w.SetSaveType(SaveType);
    w.SetDestHeading(DestHeading);
    // An empty ExportDateFormat is not passed on, so the writer keeps its own format.
    if (!ExportDateFormat.empty()) w.SetExportDateFormat(ExportDateFormat);
    // An existing target is dealt with at configuration time, before any row is written, as
    // ReplaceExistFile asks.
    if (FileExists(w.FileName)) w.HandleExistingFile(ReplaceExistFile);
}

// ---- delimited text ----

void TTxtExportOptions::CreateWriter() { Writer = std::make_unique<TTxtWriter>(); }

void TTxtExportOptions::ConfigFormat() {
    auto& w = static_cast<TTxtWriter&>(*Writer);
    w.SetDelimiterName(DestDelimiter);
    // The stored word "None" means no quote character, so the writer gets an empty text.
    w.SetQuotedBy(DestQuotedBy == "None" ? std::string() : DestQuotedBy);
    w.SetHeader(DestHeader);
    w.SetTrailingDelimiter(DestTrailing);
    w.SetQuoteNumbers(DestQuotedNumber);
    w.SetReplaceCRLF(DestReplaceCRLF);
}

// ---- JSON ----

TJsonExportOptions::TJsonExportOptions() = default;
TJsonExportOptions::~TJsonExportOptions() = default;

// Both writers exist from the start; Writer holds the TJsonWriter until ConfigWriter swaps by
// layout.
void TJsonExportOptions::CreateWriter() {
    Writer = std::make_unique<TJsonWriter>();
    Spare = std::make_unique<TOneValueAsWholeFileWriter>();
}

void TJsonExportOptions::ConfigWriter() {
    if (!Writer) CreateWriter();
    const bool wholeFile = JsonFormat == "Value As File";
    // When the kind of Writer does not match the layout, the two pointers are swapped. Each call
    // therefore leaves the chosen layout's writer in Writer and the other in Spare, and switching
    // JsonFormat back swaps again. The base ConfigWriter then finds Writer made and does not
    // recreate it.
    if (wholeFile != (dynamic_cast<TOneValueAsWholeFileWriter*>(Writer.get()) != nullptr))
        std::swap(Writer, Spare);
    TFileExportOptions::ConfigWriter();
}

void TJsonExportOptions::ConfigFormat() {
    // Only a writer that casts to TJsonWriter gets these settings; any other writer in Writer is
    // left as it is.
    if (auto* w = dynamic_cast<TJsonWriter*>(Writer.get())) {
        w->SetJsonFormat(JsonFormat);
        w->SetArrayName(ArrayName);
        w->SetExportDateFormat(ExportDateFormat);
    }
}

void TJsonExportOptions::ApplyReferableItems(const TReferableItems& items) {
    ArrayName = items.SourceItemName;
}

// Spare is freed too, so neither writer outlives FreeWriter.
void TJsonExportOptions::FreeWriter() {
    TFileExportOptions::FreeWriter();
    Spare.reset();
}

// ---- XML ----

void TXmlExportOptions::CreateWriter() { Writer = std::make_unique<TXmlWriter>(); }

void TXmlExportOptions::ConfigFormat() {
    auto& w = static_cast<TXmlWriter&>(*Writer);
    w.SetRootName(RootName);
    w.SetRecordName(RecordName);
    w.SetFieldNodeType(FieldNodeType);
    w.SetWithoutRootName(WithoutRootName);
    w.SetWithoutXmlHeader(WithoutXmlHeader);
}

void TXmlExportOptions::ApplyReferableItems(const TReferableItems& items) {
    // When an extra name is given, it becomes the root and the source name becomes the record,
    // with no singular or plural forms made.
    if (!items.ExtraName.empty()) {
        RootName = items.ExtraName;
        RecordName = items.SourceItemName;
        return;
    }
    const std::string& s = items.SourceItemName;
    // Only this branch lower-cases the record name: "CATEGORIES" gives the record "category",
    // while "ORDERS" gives "ORDER".
    if (EndsText("ies", s)) {
        RootName = s;
        RecordName = LowerCase(s.substr(0, s.size() - 3)) + "y";
    } else if (EndsText("s", s)) {
        RootName = s;
        RecordName = s.substr(0, s.size() - 1);
    } else {
        RecordName = s;
        // The last "y" is found in either letter case, so that COMPANY gives COMPANIES.
        RootName = EndsText("y", s) ? s.substr(0, s.size() - 1) + "ies" : s + "s";
        if (!s.empty() && UpperCase(s) == s) RootName = UpperCase(RootName);
    }
}

// ---- HTML ----

void THtmlExportOptions::CreateWriter() { Writer = std::make_unique<THtmlWriter>(); }

void THtmlExportOptions::ConfigFormat() { static_cast<THtmlWriter&>(*Writer).SetTemplateFile(TemplateFile); }

// ---- SQL ----

void TSqlExportOptions::SetDestDBType(const std::string& dbType) {
    // The field and DestStruct's database type are kept in step so both agree after a load.
    DestDBType = dbType;
    DestStruct->SetDBType(dbType);
}

void TSqlExportOptions::CreateWriter() { Writer = std::make_unique<TSqlWriter>(); }

std::string TSqlExportOptions::LoadTypeOfMode(const std::string& mode) {
    // Append and Delete keep their own meaning: a script for either must not begin by deleting
    // every row of the table.
    struct TModeRow {
        const char* Mode;
        const char* LoadType;
    };
    static constexpr TModeRow kModes[] = {
        {"update", "Update"}, {"insert", "Insert"}, {"upsert", "Upsert"},
        {"append", "Append"}, {"delete", "Delete"},
    };
    // The mode matches in any letter case: "UPSERT" gives "Upsert", while "" or "merge" finds no
    // row and gives "Replace".
    const std::string lower = LowerCase(mode);
    for (const TModeRow& row : kModes)
        if (lower == row.Mode) return row.LoadType;
    return "Replace";
}

void TSqlExportOptions::ConfigFormat() {
    // DestStruct's database type is set again from the field, so the structure follows DestDBType
    // even when the field was assigned without SetDestDBType.
    DestStruct->SetDBType(DestDBType);
    TFieldProperties& p = DestStruct->FieldProperties();
    p.DBType = DestDBType;
    p.Schema = DestSchema;
    p.TableName = DestTable;
    p.PrimaryKey = DestUpdateKey;
    p.LoadType = LoadTypeOfMode(DestMode);
}

void TSqlExportOptions::AttachStruct() {
    // The SQL writer takes the structure through SetDestTableStruct instead of the base
    // SetDestStruct.
    static_cast<TSqlWriter&>(*Writer).SetDestTableStruct(DestStruct.get());
}

void TSqlExportOptions::ApplyReferableItems(const TReferableItems& items) {
    DestTable = items.SourceItemName;
}

// ---- factory ----

std::unique_ptr<TFileExportOptions> TFileExportOptionsFactory::NewFileExportOptions(
    const std::string& formatName) {
    std::unique_ptr<TFileExportOptions> options;
    // "Txt", "Csv" and "Tsv" share one model that does not record which name made it; its FileType
    // comes from the session's destination type instead.
    if (formatName == "Excel")
        options = std::make_unique<TExcelExportOptions>();
    else if (formatName == "Txt" || formatName == "Csv" || formatName == "Tsv")
        options = std::make_unique<TTxtExportOptions>();
    else if (formatName == "Json")
        options = std::make_unique<TJsonExportOptions>();
    else if (formatName == "Xml")
        options = std::make_unique<TXmlExportOptions>();
    else if (formatName == "Html")
        options = std::make_unique<THtmlExportOptions>();
    else if (formatName == "Sql")
        options = std::make_unique<TSqlExportOptions>();
    else
        throw Exception("TFileExportOptionsFactory.NewFileExportOptions Error: " + formatName);
    // AfterConstruction runs on every model before the factory returns it.
    options->AfterConstruction();
    return options;
}

}  // namespace quorlix
