#pragma once
// TFieldProperties: the column description of one target of a transfer: where the rows go, how they
// are loaded, which columns are written, and per column its kind (number, date/time, LOB), declared
// database type, date format, NULL text, collation, field type and detected number format.
// It holds data and answers small questions; it does no input or output of its own.
//
// Column index i everywhere on the write path means entry i of SelectedFieldNames (and of
// NumberFormats). The string lists are hashed and match names without letter case; FieldTypes
// holds names exactly (FindFieldType also finds a name written in another letter case). A
// name=value list holds "name=value" lines and is read by name.
//
// Filled by the table structures (DBType, FieldNames, SelectedFieldNames, FieldTypes, StrictTypes,
// FieldDBTypes, Collations), the destination options (Schema, TableName, LoadType, PrimaryKey,
// SelectedFieldNames, DateFormats, NullValues), the sample parser (DateTimeFields, NumberFields,
// DateFormats, FieldTypes) and the statement builder (the three kind lists, NumberFormats).
#include <memory>
#include <string>
#include <vector>

#include "db/dialect/UFieldPropertiesSampleParser.h"
#include "db/dialect/UNumberFormatParser.h"
#include "platform/dac/UFieldTypes.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

class TFieldProperties {
public:
    // Target database type name ("SQL Server", ..., "MongoDB" for a source structure).
    std::string DBType;
    std::string Schema;
    // Unquoted.
    std::string TableName;
    // "Append", "Replace", "Update", "Upsert" or "Delete" (its readers ignore letter case); empty
    // until Clear, which sets "Replace".
    std::string LoadType;
    // The key of UPDATE, UPSERT and DELETE statements as a session names it: one column, or
    // several separated by commas (KeyFieldNames).
    std::string PrimaryKey;
    // Every column of the structure in table order; for a sample-based structure the source
    // column names of the sample rows.
    THashedStringList FieldNames;
    // FieldNames were read from the target table, spelled as its catalog spells them (the
    // statements then name those columns exactly so); false for a structure made otherwise.
    bool FieldNamesFromTable = false;
    // The columns written, in write order.
    THashedStringList SelectedFieldNames;
    THashedStringList NumberFields;
    THashedStringList DateTimeFields;
    // Binary and text LOB columns.
    THashedStringList LobFields;
    // column = declared type as the database reports it.
    THashedStringList FieldDBTypes;
    // The table refuses every value its columns' declared types do not keep, so they bind what
    // they hold (SQLite's STRICT tables: TDBDictionary::HoldsOnlyDeclaredTypes).
    bool StrictTypes = false;
    // column = XML node kind; kept by Clear.
    THashedStringList NodeKinds;
    // column = date format (a format of the date-format parser, or "Auto Detect").
    THashedStringList DateFormats;
    // column = the value text written as NULL.
    THashedStringList NullValues;
    // column = collation name.
    THashedStringList Collations;
    // column -> data-set field type (exact names).
    TFieldTypeDictionary FieldTypes;
    // One per entry of SelectedFieldNames once reset.
    std::vector<TNumberFormat> NumberFormats;

    // Empties everything but DBType and NodeKinds; LoadType becomes "Replace".
    void Clear();
    bool IsDateTimeField(const std::string& name) const;
    bool IsNumberField(const std::string& name) const;
    bool IsLobField(const std::string& name) const;
    // The column has a NULL text and value equals it ignoring letter case.
    bool IsNullValue(const std::string& name, const std::string& value) const;
    // The declared type, in lower case, is "ntext" or holds "nvarchar" or "nchar".
    bool IsUnicodeField(const std::string& name) const;
    // Some declared type equals typeName exactly.
    bool HasFieldDBType(const std::string& typeName) const;
    bool HasLobFields() const { return !LobFields.Empty(); }
    // The column has a collation that does not begin with "Latin1_General_" (any letter case).
    bool IsNationalCollation(const std::string& name) const;
    // NumberFormats := one nfUndefined per selected column.
    void ResetNumberFormats();
    // The field type of selected column index; ftUnknown when FieldTypes has none.
    TFieldType GetFieldType(int index) const;
    // The field type of column name: its exact entry, else the one entry whose name differs from
    // it only in letter case (a column named as the target folds names: "qty" for Firebird's
    // QTY); ftUnknown when there is neither, or several such entries (case twins, which only
    // the exact name tells apart).
    TFieldType FindFieldType(const std::string& name) const;
    // A new list, one line per selected column: the name (made unique in the list by appending
    // "_1" as often as needed), "=", the enumeration name of its field type (empty when none).
    std::unique_ptr<TStringList> GetFieldTypeNames() const;

    // The key columns PrimaryKey names (SplitKeyFieldNames against FieldNames and
    // SelectedFieldNames); empty when it names none.
    std::vector<std::string> KeyFieldNames() const;
    // Whether the key is not all among columns (exactCase: compared with letter case, else
    // without); missing := the key columns that are not, joined by ", ", or PrimaryKey itself when
    // it names no column at all.
    bool MissingKeyFields(const TStringList& columns, bool exactCase, std::string& missing) const;

    // The lists the sample parser reads and rebuilds: the sample's column names are FieldNames,
    // the target columns it looks for there are SelectedFieldNames.
    TSampleFieldLists SampleFieldLists();
};

// The columns a key text names (a session's UpdateKey, a table's whole primary key): the text
// itself when it has no comma or is one of columns (letter case ignored), so that a single column
// stays exactly as named, even one whose name holds a comma; else its parts between commas, each
// trimmed, empty parts left out.
std::vector<std::string> SplitKeyFieldNames(const std::string& keyText, const TStringList& columns);
// The key text of several key columns: the names joined by ",".
std::string JoinKeyFieldNames(const std::vector<std::string>& names);
// The refusal of a keyed load whose key columns (missing, as MissingKeyFields gives them) are not
// written: 'Target table "t" primary key "k" is not in column list.'
std::string KeyNotInColumnsMessage(const std::string& table, const std::string& missing);

}  // namespace quorlix
