#pragma once
// TDestOptions: the destination side of one conversion item. It owns the item's writer and the
// per-column settings the field map gives the destination: the fields written (FieldNames, in
// order), their date formats, NULL texts and which of them are numeric; and the flags by which a
// several-to-one run tells the destination which of its items is being converted. Concrete
// destinations (a table, a file) create the writer and save the lists in a key of their own, which
// compares them as SameDestItemInfos does.
//
// Create concrete destinations with NewModel: AfterConstruction creates the writer.
#include <memory>
#include <string>

#include "platform/rtl/UStringList.h"
#include "transfer/base/UDataConvertModel.h"
#include "transfer/base/UDataWriter.h"
#include "transfer/options/UDestItemInfo.h"
#include "transfer/table/UDateFormatMatcher.h"

namespace quorlix {

class TDestOptions : public TDataConvertModel {
public:
    TDestOptions();
    ~TDestOptions() override;

    THashedStringList FieldNames;        // destination fields written, in order
    THashedStringList DateFormats;       // field name = date format
    THashedStringList NullIfs;           // field name = NULL text
    THashedStringList NumericFields;     // fields whose values are numbers
    THashedStringList SourceFieldNames;  // the source fields mapped from (filled by subclasses)

    // Made by a subclass at construction, before any column with a date format is added.
    std::unique_ptr<TDateFormatMatcher> DateFormatMatcher;
    bool PartOfNTo1 = false;  // the item belongs to a several-to-one run
    bool IsFirstItem = false;
    bool IsLastItem = false;
    // The session-file keys that give this destination its table and its fields, named by the
    // messages about them (a collections-to-tables session keeps both in its maps).
    std::string TableKey = "DestTable";
    std::string FieldsKey = "DestFields";

    // The writer of the current item; a destination that owns several writers answers with the chosen one.
    virtual TDataWriter* DataWriter() const { return OwnedWriter.get(); }

    void AfterConstruction() override;

    virtual TStringList& GetSourceFieldNames() { return SourceFieldNames; }
    virtual std::unique_ptr<TDataWriter> CreateDataWriter() = 0;
    virtual void FreeDataWriter() { OwnedWriter.reset(); }
    // Raises when the destination cannot be written now.
    virtual void CheckWritable() {}
    // Hands the destination settings to the writer.
    virtual void ConfigDataWriter() = 0;
    // Maps the columns of the current several-to-one item onto the destination fields.
    virtual void AdjustForNTo1(const TStringList& columnNames) = 0;
    virtual void MapAllForNTo1(const TStringList& columnNames) { AdjustForNTo1(columnNames); }
    // False for a structure-only load.
    virtual bool NeedConvertData() { return true; }
    virtual std::string GetItemName() = 0;
    virtual std::string GetItemShortName() = 0;
    // Fills the column lists from the source field names with default settings.
    virtual void InitDestItemInfos() = 0;

    // CheckWritable, Refresh, ConfigDataWriter.
    void PrepareConvert();
    // Empties FieldNames, DateFormats, NullIfs and NumericFields (SourceFieldNames is kept).
    void ClearDestItemInfos();
    // Adds the field once (names without letter case); its date format only when the matcher
    // allows one for it; NULL text when given; the numeric list when numeric.
    void AddDestItemInfo(const TDestItemInfo& info);
    // Always appends the field and stores a given date format without asking the matcher.
    void AppendDestItemInfo(const TDestItemInfo& info);
    int GetFieldCount() const { return static_cast<int>(FieldNames.Count()); }
    std::string GetFieldName(int i) const { return FieldNames[i]; }
    std::string GetDateFormat(int i) const { return DateFormats.Values(FieldNames[i]); }
    std::string GetNullIf(int i) const { return NullIfs.Values(FieldNames[i]); }
    bool IsNumericField(int i) const { return NumericFields.IndexOf(FieldNames[i]) >= 0; }

private:
    std::unique_ptr<TDataWriter> OwnedWriter;
};

// The fields two destinations write: FieldNames, DateFormats and NullIfs equal (case-sensitive);
// NumericFields, SourceFieldNames and the flags are not compared (no destination stores them).
bool SameDestItemInfos(const TDestOptions& a, const TDestOptions& b);

}  // namespace quorlix
