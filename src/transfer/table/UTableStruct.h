#pragma once
// TTableStruct: one side of a transfer described as columns. It owns the column description
// (TFieldProperties), the date-format parser of its database type and the sample parser that
// derives date formats, column kinds and field types from sample rows. Used as it is by the file
// writers and file sources; TDBTableStruct and TMongoTableStruct fill it from a database.
#include <memory>
#include <string>

#include "app/USampleValueUtil.h"
#include "transfer/table/UFieldProperties.h"

namespace quorlix {

class TDateFormatParser;
class TFieldPropertiesSampleParser;
class TStringList;

class TTableStruct {
public:
    // The base date-format parser until SetDBType.
    TTableStruct();
    virtual ~TTableStruct();
    TTableStruct(const TTableStruct&) = delete;
    TTableStruct& operator=(const TTableStruct&) = delete;

    // Owned by the structure; they live as long as it (the parser until the next SetDBType).
    TFieldProperties& FieldProperties() const { return *OwnedFieldProperties; }
    TDateFormatParser& DateFormatParser() const { return *OwnedDateFormatParser; }
    TFieldPropertiesSampleParser& SampleParser() const { return *OwnedSampleParser; }

    // FieldProperties().Clear().
    void Clear();
    // Nothing when dbType equals the current type exactly; otherwise the type is kept and the date
    // parser replaced by the one of that type (the sample parser then uses the new one).
    void SetDBType(const std::string& dbType);
    // SelectedFieldNames becomes a copy of names.
    void SetFieldNames(const TStringList& names);
    // A new list of the selected columns with their field types.
    std::unique_ptr<TStringList> GetFieldTypeNames() const;
    // FieldTypes holds the name with a date or time type.
    bool IsDateTimeColumn(const std::string& name) const;
    // Some column's date format is "Auto Detect".
    bool NeedsSample() const;
    // Each makes FieldNames a copy of sourceFieldNames (the sample's column names, so a target
    // column is found in the sample by name), then runs the sample parser over rows: the "Auto
    // Detect" date formats; the rebuild of DateTimeFields, NumberFields and DateFormats; the
    // field types.
    void ReadSourceSampleForDateFormats(const TStringList& sourceFieldNames, const TSampleRows& rows);
    void ReadSourceSampleForFieldKinds(const TStringList& sourceFieldNames, const TSampleRows& rows);
    void ReadSourceSampleForFieldTypes(const TStringList& sourceFieldNames, const TSampleRows& rows);

private:
    void CopySourceFieldNames(const TStringList& sourceFieldNames);

    std::unique_ptr<TFieldProperties> OwnedFieldProperties;
    std::unique_ptr<TDateFormatParser> OwnedDateFormatParser;
    std::unique_ptr<TFieldPropertiesSampleParser> OwnedSampleParser;
};

}  // namespace quorlix
