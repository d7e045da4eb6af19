#include "transfer/options/UFileExportOptions.h"

#include "app/UAppConfig.h"
#include "app/UStringUtils.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/UExcelWriter.h"
#include "transfer/file/UHtmlWriter.h"
#include "transfer/file/UJsonWriter.h"
#include "transfer/file/USqlWriter.h"
#include "transfer/file/UTxtWriter.h"
#include "transfer/file/UXmlWriter.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/read/UNTo1DestColumnsAdapter.h"
#include "transfer/table/UFieldProperties.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {

// ---- base ----

TFileExportOptions::TFileExportOptions()
    : ColumnsAdapter(std::make_unique<TNTo1DestColumnsAdapter>()),
      DestStruct(std::make_unique<TTableStruct>()) {}

TFileExportOptions::~TFileExportOptions() = default;

void TFileExportOptions::SetFieldLists(const TStringList& fieldNames, const TStringList& dateFormats,
                                       const TStringList& nullIfs, const TStringList& numericFields) {
    TFieldProperties& p = DestStruct->FieldProperties();
    p.SelectedFieldNames.Assign(fieldNames);
    p.DateFormats.Assign(dateFormats);
    p.NullValues.Assign(nullIfs);
    p.NumberFields.Assign(numericFields);
}

void TFileExportOptions::SetNTo1FieldNames(const TStringList& columnNames, bool isFirstItem) {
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
    ColumnsAdapter->ColumnNames = nullptr;
}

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

void TExcelExportOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    ini.WriteString(section, "SheetName", SheetName);
    ini.WriteString(section, "SaveType", SaveType);
    ini.WriteInteger(section, "RecordLimit", RecordLimit);
    ini.WriteString(section, "ReplaceExistFile", ReplaceExistFile ? "-1" : "0");
    ini.WriteBool(section, "DestHeading", DestHeading);
    ini.WriteString(section, "ExportDateFormat", ExportDateFormat);
}

void TExcelExportOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    SheetName = ini.ReadString(section, "SheetName", "");
    SaveType = ini.ReadString(section, "SaveType", "");
    RecordLimit = ini.ReadInteger(section, "RecordLimit", 65536);
    ReplaceExistFile = StrToBool(ini.ReadString(section, "ReplaceExistFile", "0"));
    DestHeading = ini.ReadBool(section, "DestHeading", true);
    ExportDateFormat = ini.ReadString(section, "ExportDateFormat", "");
}

bool TExcelExportOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TExcelExportOptions>(other, "TExcelExportOptions");
    return SheetName == o.SheetName && SaveType == o.SaveType && RecordLimit == o.RecordLimit &&
           ReplaceExistFile == o.ReplaceExistFile && DestHeading == o.DestHeading &&
           ExportDateFormat == o.ExportDateFormat;
}

void TExcelExportOptions::AssignFrom(const TFileExportOptions& other) {
    const auto& o = ModelCast<TExcelExportOptions>(other, "TExcelExportOptions");
    SheetName = o.SheetName;
    SaveType = o.SaveType;
    RecordLimit = o.RecordLimit;
    ReplaceExistFile = o.ReplaceExistFile;
    DestHeading = o.DestHeading;
    ExportDateFormat = o.ExportDateFormat;
}

void TExcelExportOptions::CreateWriter() { Writer = std::make_unique<TExcelWriter>(); }

void TExcelExportOptions::ConfigFormat() {
    auto& w = static_cast<TExcelWriter&>(*Writer);
    w.SetSheetName(SheetName);
    w.SetRecordLimit(RecordLimit);
    w.SetSaveType(SaveType);
    w.SetDestHeading(DestHeading);
    if (!ExportDateFormat.empty()) w.SetExportDateFormat(ExportDateFormat);
    if (FileExists(w.FileName)) w.HandleExistingFile(ReplaceExistFile);
}

// ---- delimited text ----

void TTxtExportOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    ini.WriteString(section, "DestDelimiter", DestDelimiter);
    ini.WriteString(section, "DestQuotedBy", DestQuotedBy);
    ini.WriteBool(section, "DestQuotedNumber", DestQuotedNumber);
    ini.WriteBool(section, "DestHeader", DestHeader);
    ini.WriteBool(section, "DestTrailing", DestTrailing);
    ini.WriteBool(section, "DestReplaceCRLF", DestReplaceCRLF);
}

void TTxtExportOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    DestDelimiter = ini.ReadString(section, "DestDelimiter", "");
    if (DestDelimiter.empty()) DestDelimiter = ini.ReadString(section, "Delimiter", "");
    DestQuotedBy = ini.ReadString(section, "DestQuotedBy", "");
    if (DestQuotedBy.empty()) DestQuotedBy = ini.ReadString(section, "QuotedBy", "");
    // An older key is read when the current one gives its default.
    const auto flag = [&](const char* key, const char* older, bool def) {
        const bool value = ReadIniBool(ini, section, key, def);
        return value == def ? ReadIniBool(ini, section, older, def) : value;
    };
    DestQuotedNumber = flag("DestQuotedNumber", "QuotedNumber", true);
    DestHeader = flag("DestHeader", "Header", false);
    DestTrailing = flag("DestTrailing", "Trailing", false);
    DestReplaceCRLF = flag("DestReplaceCRLF", "ReplaceCRLF", true);
    FileType = LowerCase(ini.ReadString(section, "FileType", ""));
    if (FileType.empty())
        FileType = LowerCase(TextBefore(ini.ReadString(section, "DestType", "TxtSet"), "Set"));
}

bool TTxtExportOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TTxtExportOptions>(other, "TTxtExportOptions");
    return DestDelimiter == o.DestDelimiter && DestQuotedBy == o.DestQuotedBy &&
           DestQuotedNumber == o.DestQuotedNumber && DestHeader == o.DestHeader &&
           DestTrailing == o.DestTrailing && DestReplaceCRLF == o.DestReplaceCRLF;
}

void TTxtExportOptions::AssignFrom(const TFileExportOptions& other) {
    const auto& o = ModelCast<TTxtExportOptions>(other, "TTxtExportOptions");
    DestDelimiter = o.DestDelimiter;
    DestQuotedBy = o.DestQuotedBy;
    DestQuotedNumber = o.DestQuotedNumber;
    DestHeader = o.DestHeader;
    DestTrailing = o.DestTrailing;
    DestReplaceCRLF = o.DestReplaceCRLF;
}

void TTxtExportOptions::CreateWriter() { Writer = std::make_unique<TTxtWriter>(); }

void TTxtExportOptions::ConfigFormat() {
    auto& w = static_cast<TTxtWriter&>(*Writer);
    w.SetDelimiterName(DestDelimiter);
    w.SetQuotedBy(DestQuotedBy == "None" ? std::string() : DestQuotedBy);
    w.SetHeader(DestHeader);
    w.SetTrailingDelimiter(DestTrailing);
    w.SetQuoteNumbers(DestQuotedNumber);
    w.SetReplaceCRLF(DestReplaceCRLF);
}

// ---- JSON ----

TJsonExportOptions::TJsonExportOptions() = default;
TJsonExportOptions::~TJsonExportOptions() = default;

void TJsonExportOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    ini.WriteString(section, "JsonFormat", JsonFormat);
    ini.WriteString(section, "ArrayName", ArrayName);
    ini.WriteString(section, "ExportDateFormat", ExportDateFormat);
}

void TJsonExportOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    JsonFormat = ini.ReadString(section, "JsonFormat", "Array With Name");
    ArrayName = ini.ReadString(section, "ArrayName", "");
    ExportDateFormat = ini.ReadString(section, "ExportDateFormat", "yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\"");
}

bool TJsonExportOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TJsonExportOptions>(other, "TJsonExportOptions");
    return JsonFormat == o.JsonFormat && ArrayName == o.ArrayName && ExportDateFormat == o.ExportDateFormat;
}

void TJsonExportOptions::AssignFrom(const TFileExportOptions& other) {
    const auto& o = ModelCast<TJsonExportOptions>(other, "TJsonExportOptions");
    JsonFormat = o.JsonFormat;
    ArrayName = o.ArrayName;
    ExportDateFormat = o.ExportDateFormat;
}

void TJsonExportOptions::CreateWriter() {
    Writer = std::make_unique<TJsonWriter>();
    Spare = std::make_unique<TOneValueAsWholeFileWriter>();
}

void TJsonExportOptions::ConfigWriter() {
    if (!Writer) CreateWriter();
    const bool wholeFile = JsonFormat == "Value As File";
    if (wholeFile != (dynamic_cast<TOneValueAsWholeFileWriter*>(Writer.get()) != nullptr))
        std::swap(Writer, Spare);
    TFileExportOptions::ConfigWriter();
}

void TJsonExportOptions::ConfigFormat() {
    if (auto* w = dynamic_cast<TJsonWriter*>(Writer.get())) {
        w->SetJsonFormat(JsonFormat);
        w->SetArrayName(ArrayName);
        w->SetExportDateFormat(ExportDateFormat);
    }
}

void TJsonExportOptions::ApplyReferableItems(const TReferableItems& items) {
    ArrayName = items.SourceItemName;
}

void TJsonExportOptions::FreeWriter() {
    TFileExportOptions::FreeWriter();
    Spare.reset();
}

// ---- XML ----

void TXmlExportOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    ini.WriteString(section, "RootName", RootName);
    ini.WriteString(section, "RecordName", RecordName);
    ini.WriteString(section, "FieldNodeType", FieldNodeType);
    ini.WriteBool(section, "WithoutRootName", WithoutRootName);
    ini.WriteBool(section, "WithoutXmlHeader", WithoutXmlHeader);
}

void TXmlExportOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    RootName = ini.ReadString(section, "RootName", "");
    RecordName = ini.ReadString(section, "RecordName", "");
    FieldNodeType = ini.ReadString(section, "FieldNodeType", "");
    WithoutRootName = ini.ReadBool(section, "WithoutRootName", false);
    WithoutXmlHeader = ini.ReadBool(section, "WithoutXmlHeader", false);
}

bool TXmlExportOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TXmlExportOptions>(other, "TXmlExportOptions");
    return RootName == o.RootName && RecordName == o.RecordName && FieldNodeType == o.FieldNodeType &&
           WithoutRootName == o.WithoutRootName && WithoutXmlHeader == o.WithoutXmlHeader;
}

void TXmlExportOptions::AssignFrom(const TFileExportOptions& other) {
    const auto& o = ModelCast<TXmlExportOptions>(other, "TXmlExportOptions");
    RootName = o.RootName;
    RecordName = o.RecordName;
    FieldNodeType = o.FieldNodeType;
    WithoutRootName = o.WithoutRootName;
    WithoutXmlHeader = o.WithoutXmlHeader;
}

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
    if (!items.ExtraName.empty()) {
        RootName = items.ExtraName;
        RecordName = items.SourceItemName;
        return;
    }
    const std::string& s = items.SourceItemName;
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

void THtmlExportOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TIniFile(fileName).WriteString(section, "TemplateFile", TemplateFile);
}

void THtmlExportOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TemplateFile = TIniFile(fileName).ReadString(section, "TemplateFile", "");
}

bool THtmlExportOptions::SameAs(const TDataConvertModel& other) const {
    return TemplateFile == ModelCast<THtmlExportOptions>(other, "THtmlExportOptions").TemplateFile;
}

void THtmlExportOptions::AssignFrom(const TFileExportOptions& other) {
    TemplateFile = ModelCast<THtmlExportOptions>(other, "THtmlExportOptions").TemplateFile;
}

void THtmlExportOptions::CreateWriter() { Writer = std::make_unique<THtmlWriter>(); }

void THtmlExportOptions::ConfigFormat() { static_cast<THtmlWriter&>(*Writer).SetTemplateFile(TemplateFile); }

// ---- SQL ----

void TSqlExportOptions::SetDestDBType(const std::string& dbType) {
    DestDBType = dbType;
    DestStruct->SetDBType(dbType);
}

void TSqlExportOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    ini.WriteString(section, "DestDBType", DestDBType);
    ini.WriteString(section, "DestSchema", DestSchema);
    ini.WriteString(section, "DestTable", DestTable);
    ini.WriteString(section, "DestMode", DestMode);
    ini.WriteString(section, "DestUpdateKey", DestUpdateKey);
}

void TSqlExportOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    SetDestDBType(ini.ReadString(section, "DestDBType", ""));
    DestSchema = ini.ReadString(section, "DestSchema", "");
    DestTable = ini.ReadString(section, "DestTable", "");
    DestMode = ini.ReadString(section, "DestMode", "");
    DestUpdateKey = ini.ReadString(section, "DestUpdateKey", "");
}

bool TSqlExportOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TSqlExportOptions>(other, "TSqlExportOptions");
    return DestDBType == o.DestDBType && DestSchema == o.DestSchema && DestTable == o.DestTable &&
           DestMode == o.DestMode && DestUpdateKey == o.DestUpdateKey;
}

void TSqlExportOptions::AssignFrom(const TFileExportOptions& other) {
    const auto& o = ModelCast<TSqlExportOptions>(other, "TSqlExportOptions");
    SetDestDBType(o.DestDBType);
    DestSchema = o.DestSchema;
    DestTable = o.DestTable;
    DestMode = o.DestMode;
    DestUpdateKey = o.DestUpdateKey;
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
    const std::string lower = LowerCase(mode);
    for (const TModeRow& row : kModes)
        if (lower == row.Mode) return row.LoadType;
    return "Replace";
}

void TSqlExportOptions::ConfigFormat() {
    DestStruct->SetDBType(DestDBType);
    TFieldProperties& p = DestStruct->FieldProperties();
    p.DBType = DestDBType;
    p.Schema = DestSchema;
    p.TableName = DestTable;
    p.PrimaryKey = DestUpdateKey;
    p.LoadType = LoadTypeOfMode(DestMode);
}

void TSqlExportOptions::AttachStruct() {
    static_cast<TSqlWriter&>(*Writer).SetDestTableStruct(DestStruct.get());
}

void TSqlExportOptions::ApplyReferableItems(const TReferableItems& items) {
    DestTable = items.SourceItemName;
}

// ---- factory ----

std::unique_ptr<TFileExportOptions> TFileExportOptionsFactory::NewFileExportOptions(
    const std::string& formatName) {
    std::unique_ptr<TFileExportOptions> options;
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
    options->AfterConstruction();
    return options;
}

}  // namespace quorlix
