/*
 * Holds the per-row state shared by file writers. NewRecord sizes or blanks Values to the count of
 * FieldNames, SetValue places each incoming value (through ColumnIndexMap when it is set), and the
 * concrete writer then emits Values. Field names come from SetDestStruct, or from the source
 * structure when they are still empty. ConvertDateValue decides once per column whether the export
 * format suits the kind of the source format and caches that choice in DateFormatCache.
 */
#include "transfer/file/UFileWriter.h"

#include <cctype>

#include "app/UDateTimeText.h"
#include "app/UTextFileUtil.h"
#include "db/dialect/UDateFormatParser.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {

TFileWriter::TFileWriter() = default;
TFileWriter::~TFileWriter() = default;

void TFileWriter::SetFileName(const std::string& name) {
    FileNamePattern = name;
    // FileNamePattern keeps the unreplaced form; FileName is the resolved name used for output.
    FileName = ReplaceDatePlaceholders(name);
}

void TFileWriter::SetDestStruct(TTableStruct* tableStruct) {
    DestStruct = tableStruct;
    // A null structure leaves FieldNames as they were.
    if (tableStruct) FieldNames.Assign(tableStruct->FieldProperties().SelectedFieldNames);
}

void TFileWriter::ForceFileFolder() {
    const std::string folder = ExtractFilePath(FileName);
    if (!folder.empty()) ForceDirectories(folder);
}

int TFileWriter::GetFieldCount() {
    // With a map, the count is the number of incoming values the map covers, not the output width.
    return static_cast<int>(ColumnIndexMap.Empty() ? FieldNames.Count() : ColumnIndexMap.Count());
}

void TFileWriter::NewRecord() {
    const size_t n = FieldNames.Count();
    // The list is rebuilt only when its size differs; otherwise only non-empty entries are
    // blanked.
    if (Values.Count() != n) {
        Values.Clear();
        for (size_t i = 0; i < n; ++i) Values.Add(std::string());
        return;
    }
    for (size_t i = 0; i < n; ++i)
        if (!Values[i].empty()) Values.SetString(i, std::string());
}

void TFileWriter::SetValue(int index, const std::string& value) {
    int position = index;
    // Map entries are texts holding output positions. With the map ["2","-1","0"], value 0 goes to
    // position 2, value 1 is dropped and value 2 goes to position 0.
    if (!ColumnIndexMap.Empty()) position = StrToInt(ColumnIndexMap[static_cast<size_t>(index)]);
    if (position == -1) return;
    // Only the exact lower-case text "null" is emptied, and only when NullAsEmpty says so.
    Values.SetString(static_cast<size_t>(position), NullAsEmpty() && value == "null" ? std::string() : value);
}

void TFileWriter::InitBySourceTableStruct(TTableStruct& tableStruct) {
    const TFieldProperties& p = tableStruct.FieldProperties();
    SourceTableName = p.TableName;
    // Source names fill FieldNames only when nothing was set before. SourceFieldNames always
    // follows the source.
    if (FieldNames.Empty()) FieldNames.Assign(p.SelectedFieldNames);
    SourceFieldNames.Assign(p.SelectedFieldNames);
    FieldTypes.clear();
    for (const auto& [name, type] : p.FieldTypes)
        if (!name.empty()) FieldTypes[name] = type;
}

std::string TFileWriter::EncodingCodeOf(const std::string& encodingName) {
    std::string code;
    for (char c : NormalizeEncodingName(encodingName))
        if (std::isalnum(static_cast<unsigned char>(c)))
            code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return code;
}

std::string TFileWriter::SourceDateFormat(const std::string& column) const {
    return DestStruct ? DestStruct->FieldProperties().DateFormats.Values(column) : std::string();
}

bool TFileWriter::NeedsDateConversion(const std::string& column) {
    const std::string format = SourceDateFormat(column);
    return !format.empty() && format != "Not A Date" && ExportDateFormat != kSameAsSourceDateFormat &&
           format != ExportDateFormat;
}

std::string TFileWriter::ConvertDateValue(const std::string& column, const std::string& value) {
    const std::string source = SourceDateFormat(column);
    // The fit of formats is worked out on a column's first value; later values reuse the cached
    // output format.
    int at = DateFormatCache.IndexOfName(column);
    std::string output;
    if (at < 0) {
        const std::string sourceKind = GetDateTimeKind(source);
        const std::string exportKind = GetDateTimeKind(ExportDateFormat);
        bool fits = false;
        // A Time source fits only a Time export. A Date source fits Date, DateTime or Timestamp. A
        // DateTime or Timestamp source fits only DateTime or Timestamp. Any other pairing, such as
        // a Date source with a Time export, is cached as kSameAsSourceDateFormat and keeps values
        // unchanged.
        if (sourceKind == "Time")
            fits = exportKind == "Time";
        else if (sourceKind == "Date")
            fits = exportKind == "Date" || exportKind == "DateTime" || exportKind == "Timestamp";
        else if (sourceKind == "DateTime" || sourceKind == "Timestamp")
            fits = exportKind == "DateTime" || exportKind == "Timestamp";
        output = fits ? ConvertOracleDateFormat(ExportDateFormat) : std::string(kSameAsSourceDateFormat);
        DateFormatCache.AddPair(column, output);
    } else {
        output = DateFormatCache.ValueFromIndex(static_cast<size_t>(at));
    }
    // Without a DestStruct there is no parser, so the value passes unchanged.
    if (output == kSameAsSourceDateFormat || !DestStruct) return value;
    // The value is parsed with the column's source format, then formatted with the converted
    // export format.
    return FormatDateTime(output, DestStruct->DateFormatParser().ParseDateTime(value, source));
}

}  // namespace quorlix
