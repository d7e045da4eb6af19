#pragma once
// TFileWriter: the base of every writer that sends the rows of a transfer to a file instead of a
// database table: the output column names, the names and field types of the source columns, the
// current row as texts, an optional column index map, the output encoding, the output file name,
// and the re-formatting of date values into an export date format.
//
// Configured before BeforeWork (file name, encoding, field names or destination structure, format
// options). The file name is fixed when it is set: its date placeholders are replaced then.
#include <string>

#include "db/dialect/UFieldPropertiesSampleParser.h"
#include "platform/rtl/UStringList.h"
#include "transfer/base/UDataWriter.h"

namespace quorlix {

class TTableStruct;

// The export date format that keeps every value as the source wrote it.
inline constexpr const char* kSameAsSourceDateFormat = "Same As Source Date Format";

class TFileWriter : public TDataWriter {
public:
    TFileWriter();
    ~TFileWriter() override;

    // The source object's name, from InitBySourceTableStruct; the default array, record and table
    // name of the structured export formats.
    std::string SourceTableName;
    // Field type of each source column by name (exact names).
    TFieldTypeDictionary FieldTypes;
    // As the caller passed it: an encoding code ("utf8bom") or a display name ("UTF-8 + BOM").
    std::string EncodingName;
    std::string FileNamePattern;
    std::string FileName;
    // Output column names, in output order.
    TStringList FieldNames;
    // Names under which column types are looked up.
    TStringList SourceFieldNames;
    // Destination structure (not owned); gives per-column source date formats and the date parser.
    TTableStruct* DestStruct = nullptr;
    // When not empty: entry i is the output position of incoming value i; -1 drops the value.
    TStringList ColumnIndexMap;
    // The current row, one text per output column.
    TStringList Values;
    // Date format of the export, or kSameAsSourceDateFormat.
    std::string ExportDateFormat = kSameAsSourceDateFormat;
    // Per column name: the output date format chosen on first use.
    THashedStringList DateFormatCache;

    void SetFileName(const std::string& name);
    void SetEncoding(const std::string& name) { EncodingName = name; }
    void SetFieldNames(const TStringList& names) { FieldNames.Assign(names); }
    // The structure (not owned); FieldNames takes a copy of its selected column names.
    void SetDestStruct(TTableStruct* tableStruct);
    // Creates the missing folders of FileName's path.
    void ForceFileFolder();

    TStringList& GetFieldNames() override { return FieldNames; }
    int GetFieldCount() override;
    void NewRecord() override;
    void SetValue(int index, const std::string& value) override;
    std::string GetTargetText() override { return "To File: " + FileName; }
    void InitBySourceTableStruct(TTableStruct& tableStruct) override;
    // The text "null" is written as an empty value [false].
    virtual bool NullAsEmpty() { return false; }

    // The encoding code of EncodingName: lower case, letters and digits only, the text before " ("
    // ("UTF-8 + BOM" -> "utf8bom", "UCS-2LE (Unicode Little Endian)" -> "ucs2le").
    std::string EncodingCode() const { return EncodingCodeOf(EncodingName); }
    static std::string EncodingCodeOf(const std::string& encodingName);

    // The column's values are to be re-formatted into ExportDateFormat.
    bool NeedsDateConversion(const std::string& column);
    // value, or value re-formatted into the export date format.
    std::string ConvertDateValue(const std::string& column, const std::string& value);

private:
    std::string SourceDateFormat(const std::string& column) const;
};

}  // namespace quorlix
