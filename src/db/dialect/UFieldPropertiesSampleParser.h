#pragma once
// TFieldPropertiesSampleParser: looks at the first rows read from a source (the sample) and fills
// the column description of a target: which columns hold dates and in which format, which hold
// numbers, and which field type each column gets.
//
// The column description is reached through TSampleFieldLists, the lists of it that the parser
// reads and rewrites; a column description class (TFieldProperties of the transfer) hands out
// pointers to its own lists. Name look-ups in the string lists follow the lists' own rules
// (letter case ignored by default); FieldTypes matches names exactly.
#include <map>
#include <string>

#include "app/USampleValueUtil.h"
#include "platform/dac/UFieldTypes.h"

namespace quorlix {

class TDateFormatParser;
class TStringList;

// Column name -> field type of a column description.
using TFieldTypeDictionary = std::map<std::string, TFieldType>;

// The lists of a column description the sample parser works on (none owned by it).
struct TSampleFieldLists {
    TStringList* SourceFieldNames = nullptr;     // read: source column names in sample-column order
    TStringList* FieldNames = nullptr;           // read: target column names
    TStringList* NumberFields = nullptr;         // rebuilt: names of number columns
    TStringList* DateTimeFields = nullptr;       // rebuilt: names of date/time columns
    TStringList* DateFormats = nullptr;          // rebuilt: column name = date format
    TFieldTypeDictionary* FieldTypes = nullptr;  // read and rebuilt
};

class TFieldPropertiesSampleParser {
public:
    // Set by the owning table structure before each call; none owned.
    const TSampleRows* SampleRows = nullptr;
    TSampleFieldLists FieldProperties;
    TDateFormatParser* DateFormatParser = nullptr;

    // Some date format is "Auto Detect" (any letter case).
    bool NeedsSample() const;
    // Every "Auto Detect" date format of a column found in the sample becomes the format detected
    // from its sample column.
    void DetectDateFormats();
    // Rebuilds DateTimeFields, DateFormats and NumberFields from the sample (file outputs).
    void ReadSourceSample();
    // Rebuilds FieldTypes from the sample (file sources). Raises Exception, beginning "Column Count
    // should not > ", when a target column lies beyond the sample's columns.
    void ReadSourceSampleForFieldTypes();

private:
    const TSampleRows& Rows() const;
    // The raw column format when it names a date column: not undetected, no spreadsheet serial,
    // neither "yyyymm" nor "yymmdd"; empty otherwise.
    std::string DateColumnFormat(size_t column) const;
};

}  // namespace quorlix
