#pragma once
// The option models of a file export, one per output format: each saves its format settings as
// keys of the session's section (reading older key names where the current key is empty), compares
// itself with another instance, creates its format's writer and hands it the file name, encoding,
// format settings and destination structure. TFileExportOptionsFactory makes the model of a format
// name. The file destination options (TFileDestOptions) own one model and drive it.
//
//   "Excel"               TExcelExportOptions  TExcelWriter
//   "Txt", "Csv", "Tsv"   TTxtExportOptions    TTxtWriter
//   "Json"                TJsonExportOptions   TJsonWriter or TOneValueAsWholeFileWriter
//   "Xml"                 TXmlExportOptions    TXmlWriter
//   "Html"                THtmlExportOptions   THtmlWriter
//   "Sql"                 TSqlExportOptions    TSqlWriter
//
// Call order: FileName and EncodingName set, SetFieldLists, CreateWriter, ConfigWriter; then the
// writer is used through Writer; FreeWriter (or destruction) frees it.
#include <memory>
#include <string>

#include "transfer/base/UDataConvertModel.h"
#include "transfer/base/USessionKeys.h"

namespace quorlix {

class TFileWriter;
class TNTo1DestColumnsAdapter;
class TStringList;
class TTableStruct;
struct TReferableItems;

inline constexpr const char* kNTo1AdjustTypeMap = "NTO1_ADJUST_TYPE_MAP";
inline constexpr const char* kNTo1AdjustTypeReset = "NTO1_ADJUST_TYPE_RESET";

class TFileExportOptions : public TDataConvertModel {
public:
    TFileExportOptions();
    ~TFileExportOptions() override;

    // Set by the file destination before ConfigWriter.
    std::string FileName;
    std::string EncodingName;
    std::unique_ptr<TNTo1DestColumnsAdapter> ColumnsAdapter;
    // Made by CreateWriter.
    std::unique_ptr<TFileWriter> Writer;
    // Columns, date formats, NULL texts and numeric columns of the destination.
    std::unique_ptr<TTableStruct> DestStruct;

    // Copies the format settings of another model of the same class (not the file name and
    // encoding); another class raises the invalid-cast error.
    virtual void AssignFrom(const TFileExportOptions& other) = 0;
    virtual void CreateWriter() = 0;
    // The writer gets the file name, the encoding, the format's settings and DestStruct.
    virtual void ConfigWriter();
    // Default names from the names of the current item [nothing].
    virtual void ApplyReferableItems(const TReferableItems& items) {}
    virtual std::string GetNTo1AdjustType() const = 0;
    virtual std::string GetDescriptionSuffix() { return std::string(); }
    virtual std::string GetDefaultFileExt() { return std::string(); }

    // Copies the destination's lists into DestStruct's field properties (SelectedFieldNames,
    // DateFormats, NullValues, NumberFields).
    void SetFieldLists(const TStringList& fieldNames, const TStringList& dateFormats,
                       const TStringList& nullIfs, const TStringList& numericFields);
    // Each item of a several-to-one export: a reset type starts a new column list per item; a map
    // type keeps the first item's columns and maps every later item's columns onto them.
    void SetNTo1FieldNames(const TStringList& columnNames, bool isFirstItem);
    virtual void FreeWriter();

protected:
    // The format's own settings on Writer (ConfigWriter sets file name, encoding and structure).
    virtual void ConfigFormat() {}
    // Hands DestStruct to the writer [SetDestStruct].
    virtual void AttachStruct();
};

// A format whose settings are the rows of its key table: SaveToFile, LoadFromFile, SameAs and
// AssignFrom all run over them.
template <class M>
class TKeyedExportOptions : public TKeyedModel<M, TFileExportOptions> {
public:
    void AssignFrom(const TFileExportOptions& other) override {
        M& self = static_cast<M&>(*this);
        AssignSessionKeys(M::SessionKeys(), self, ModelCast<M>(other, self.M::ClassName().c_str()));
    }
};

class TExcelExportOptions : public TKeyedExportOptions<TExcelExportOptions> {
public:
    std::string SheetName;
    std::string SaveType;
    int RecordLimit = 65536;
    bool ReplaceExistFile = false;
    bool DestHeading = true;
    std::string ExportDateFormat;

    // "ReplaceExistFile" is written "-1" or "0"; a stored value that is no Boolean raises
    // EConvertError while loading.
    static std::span<const TSessionKey<TExcelExportOptions>> SessionKeys();
    std::string ClassName() const override { return "TExcelExportOptions"; }
    void CreateWriter() override;
    std::string GetNTo1AdjustType() const override { return kNTo1AdjustTypeMap; }
    std::string GetDescriptionSuffix() override { return "Sheet: " + SheetName; }

protected:
    void ConfigFormat() override;
};

class TTxtExportOptions : public TKeyedExportOptions<TTxtExportOptions> {
public:
    std::string DestDelimiter;
    std::string DestQuotedBy;
    bool DestQuotedNumber = true;
    bool DestHeader = false;
    bool DestTrailing = false;
    bool DestReplaceCRLF = true;
    // Read, never written; lower case.
    std::string FileType;

    static std::span<const TSessionKey<TTxtExportOptions>> SessionKeys();
    std::string ClassName() const override { return "TTxtExportOptions"; }
    void CreateWriter() override;
    std::string GetNTo1AdjustType() const override { return kNTo1AdjustTypeMap; }
    std::string GetDefaultFileExt() override { return FileType.empty() ? "txt" : FileType; }

protected:
    void ConfigFormat() override;
};

class TJsonExportOptions : public TKeyedExportOptions<TJsonExportOptions> {
public:
    TJsonExportOptions();
    ~TJsonExportOptions() override;

    std::string JsonFormat = "Array With Name";
    std::string ArrayName;
    std::string ExportDateFormat = "yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\"";

    static std::span<const TSessionKey<TJsonExportOptions>> SessionKeys();
    std::string ClassName() const override { return "TJsonExportOptions"; }
    // Both writers; ConfigWriter makes the one of the layout Writer.
    void CreateWriter() override;
    void ConfigWriter() override;
    void ApplyReferableItems(const TReferableItems& items) override;
    std::string GetNTo1AdjustType() const override { return kNTo1AdjustTypeReset; }
    std::string GetDefaultFileExt() override { return "json"; }
    void FreeWriter() override;

protected:
    void ConfigFormat() override;

private:
    // The writer of the other layout kind.
    std::unique_ptr<TFileWriter> Spare;
};

class TXmlExportOptions : public TKeyedExportOptions<TXmlExportOptions> {
public:
    std::string RootName;
    std::string RecordName;
    std::string FieldNodeType;
    bool WithoutRootName = false;
    bool WithoutXmlHeader = false;

    static std::span<const TSessionKey<TXmlExportOptions>> SessionKeys();
    std::string ClassName() const override { return "TXmlExportOptions"; }
    void CreateWriter() override;
    // Root and record names from the source name: Categories/category, Orders/Order,
    // Persons/Person, Companies/Company (an all-upper-case name keeps upper case: COMPANIES/COMPANY).
    void ApplyReferableItems(const TReferableItems& items) override;
    std::string GetNTo1AdjustType() const override { return kNTo1AdjustTypeReset; }
    std::string GetDefaultFileExt() override { return "xml"; }

protected:
    void ConfigFormat() override;
};

class THtmlExportOptions : public TKeyedExportOptions<THtmlExportOptions> {
public:
    std::string TemplateFile;

    static std::span<const TSessionKey<THtmlExportOptions>> SessionKeys();
    std::string ClassName() const override { return "THtmlExportOptions"; }
    void CreateWriter() override;
    std::string GetNTo1AdjustType() const override { return kNTo1AdjustTypeMap; }
    std::string GetDefaultFileExt() override { return "html"; }

protected:
    void ConfigFormat() override;
};

class TSqlExportOptions : public TKeyedExportOptions<TSqlExportOptions> {
public:
    std::string DestDBType;
    std::string DestSchema;
    std::string DestTable;
    // "Append", "Insert", "Update", "Upsert", "Delete"; anything else (empty included) is Replace.
    std::string DestMode;
    std::string DestUpdateKey;

    // The database type of the script, also for DestStruct's date formats.
    void SetDestDBType(const std::string& dbType);
    static std::span<const TSessionKey<TSqlExportOptions>> SessionKeys();
    std::string ClassName() const override { return "TSqlExportOptions"; }
    void CreateWriter() override;
    void ApplyReferableItems(const TReferableItems& items) override;
    std::string GetNTo1AdjustType() const override { return kNTo1AdjustTypeMap; }
    std::string GetDefaultFileExt() override { return "sql"; }
    // The load type of a mode word.
    static std::string LoadTypeOfMode(const std::string& mode);

protected:
    void ConfigFormat() override;
    void AttachStruct() override;
};

class TFileExportOptionsFactory {
public:
    // The model of a format name (exact, case-sensitive); any other name raises
    // "TFileExportOptionsFactory.NewFileExportOptions Error: " + the name.
    static std::unique_ptr<TFileExportOptions> NewFileExportOptions(const std::string& formatName);
};

}  // namespace quorlix
