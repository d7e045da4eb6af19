/*
 * Builds and drives the three parts a table structure owns. The constructor links the sample
 * parser to the field-property lists and to the base date-format parser. SetDBType swaps in the
 * date parser of a type and points the sample parser at it. Each sample read first copies the
 * sample's column names into FieldNames, then lends the rows to the parser for one detection pass
 * through a scoped lease.
 */
#include "transfer/table/UTableStruct.h"

#include "app/UDBUtil.h"
#include "db/dialect/UDateFormatParser.h"
#include "db/dialect/UFieldPropertiesSampleParser.h"
#include "platform/rtl/UStringList.h"
#include "transfer/base/UDBConvertObjectFactory.h"

namespace quorlix {

namespace {

// Hands the sample rows to the parser for one call; the parser never keeps a pointer to rows the
// caller owns beyond it.
class TSampleRowsLease {
public:
    // The parser's row pointer is set only for the lease's lifetime. The destructor clears it even
    // when the parser call throws, so the parser never holds rows the caller has released. Copying
    // is deleted so that exactly one lease clears the pointer.
    TSampleRowsLease(TFieldPropertiesSampleParser& parser, const TSampleRows& rows) : Parser(parser) {
        Parser.SampleRows = &rows;
    }
    ~TSampleRowsLease() { Parser.SampleRows = nullptr; }
    TSampleRowsLease(const TSampleRowsLease&) = delete;
    TSampleRowsLease& operator=(const TSampleRowsLease&) = delete;

private:
    TFieldPropertiesSampleParser& Parser;
};

}  // namespace

TTableStruct::TTableStruct()
    : OwnedFieldProperties(std::make_unique<TFieldProperties>()),
      OwnedDateFormatParser(std::make_unique<TDateFormatParser>()),
      OwnedSampleParser(std::make_unique<TFieldPropertiesSampleParser>()) {
    // The sample parser reads and rebuilds the field-property lists through SampleFieldLists.
    // OwnedFieldProperties is declared first, so it is already built here.
    OwnedSampleParser->FieldProperties = OwnedFieldProperties->SampleFieldLists();
    OwnedSampleParser->DateFormatParser = OwnedDateFormatParser.get();
}

TTableStruct::~TTableStruct() = default;

void TTableStruct::Clear() { OwnedFieldProperties->Clear(); }

void TTableStruct::SetDBType(const std::string& dbType) {
    // The comparison is exact: "sqlite" after "SQLite" still replaces the parser.
    if (dbType == OwnedFieldProperties->DBType) return;
    // The new parser is made before anything changes, so a throw leaves the type and parser as
    // they were. The sample parser is repointed before the move destroys the old parser, so it
    // never keeps a freed pointer.
    std::unique_ptr<TDateFormatParser> parser = TDBConvertObjectFactory::CreateDateFormatParser(dbType);
    OwnedFieldProperties->DBType = dbType;
    OwnedSampleParser->DateFormatParser = parser.get();
    OwnedDateFormatParser = std::move(parser);
}

void TTableStruct::SetFieldNames(const TStringList& names) {
    // Replaces the list rather than appending to it.
    OwnedFieldProperties->SelectedFieldNames.Clear();
    OwnedFieldProperties->SelectedFieldNames.AddStrings(names);
}

std::unique_ptr<TStringList> TTableStruct::GetFieldTypeNames() const {
    return OwnedFieldProperties->GetFieldTypeNames();
}

bool TTableStruct::IsDateTimeColumn(const std::string& name) const {
    const TFieldTypeDictionary& types = OwnedFieldProperties->FieldTypes;
    // The lookup is by exact name. A name that differs only in letter case is not found here,
    // unlike with FindFieldType.
    const auto it = types.find(name);
    return it != types.end() && IsDateTimeFieldType(it->second);
}

bool TTableStruct::NeedsSample() const { return OwnedSampleParser->NeedsSample(); }

void TTableStruct::CopySourceFieldNames(const TStringList& sourceFieldNames) {
    OwnedFieldProperties->FieldNames.Clear();
    OwnedFieldProperties->FieldNames.AddStrings(sourceFieldNames);
}

void TTableStruct::ReadSourceSampleForDateFormats(const TStringList& sourceFieldNames,
                                                  const TSampleRows& rows) {
    CopySourceFieldNames(sourceFieldNames);
    // The lease ends with the function and clears the parser's row pointer, even when detection
    // throws.
    TSampleRowsLease lease(*OwnedSampleParser, rows);
    OwnedSampleParser->DetectDateFormats();
}

void TTableStruct::ReadSourceSampleForFieldKinds(const TStringList& sourceFieldNames,
                                                 const TSampleRows& rows) {
    CopySourceFieldNames(sourceFieldNames);
    TSampleRowsLease lease(*OwnedSampleParser, rows);
    OwnedSampleParser->ReadSourceSample();
}

void TTableStruct::ReadSourceSampleForFieldTypes(const TStringList& sourceFieldNames,
                                                 const TSampleRows& rows) {
    CopySourceFieldNames(sourceFieldNames);
    TSampleRowsLease lease(*OwnedSampleParser, rows);
    OwnedSampleParser->ReadSourceSampleForFieldTypes();
}

}  // namespace quorlix
