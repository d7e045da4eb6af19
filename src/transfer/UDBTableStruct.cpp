/*
 * Reads a target table's structure through the catalog and connection set by SetSource. FillStruct
 * first copies the declared column types, then opens the table's select-all statement with "where
 * 1=0" to get the result columns, then reloads the collations. Both reading methods raise when
 * SetSource has not supplied both a catalog and a connection. Each list is cleared before it is
 * refilled, so calling FillStruct again replaces the old structure instead of adding to it.
 */
#include "transfer/UDBTableStruct.h"

#include <exception>

#include "app/ULog.h"
#include "db/UDBDictionary.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TDBTableStruct::SetSource(const std::string& dbType, TDBDictionary* dictionary, TUniConnection* connection) {
    SourceDictionary = dictionary;
    SourceConnection = connection;
    SetDBType(dbType);
}

void TDBTableStruct::RequireSource(const char* method) const {
    if (!SourceDictionary || !SourceConnection)
        throw Exception(std::string("TDBTableStruct.") + method + ": no catalog or connection of the target database");
}

void TDBTableStruct::FillStruct() {
    RequireSource("FillStruct");
    TLogger& log = TLog::Global();
    TFieldProperties& p = FieldProperties();
    log.Debug("TDBTableStruct.FillStruct, DBType: " + p.DBType);
    {
        const std::unique_ptr<TStringList> types = SourceDictionary->GetDBFieldTypes(p.Schema, p.TableName);
        p.FieldDBTypes.Clear();
        // A null result from the catalog leaves FieldDBTypes empty instead of raising.
        if (types) p.FieldDBTypes.AddStrings(*types);
    }
    log.Debug("TDBTableStruct.FillStruct, GetFieldDBTypes: " + p.Schema + "." + p.TableName);
    // The always-false condition returns no rows, so only the column metadata is fetched.
    const std::string sql = SourceDictionary->GetSelectAllSql(p.Schema, p.TableName) + " where 1=0";
    FetchFieldNamesAndTypes(sql);
    log.Debug("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
    log.Debug("FFieldNames: " + p.FieldNames.Text());
    log.Debug("FSelectedFieldNames: " + p.SelectedFieldNames.Text());
    log.Debug(GetFieldTypeNames()->Text());
    // The catalog appends; a structure read again must not keep the collations of before.
    p.Collations.Clear();
    SourceDictionary->GetCollations(p.Schema, p.TableName, p.Collations);
    log.Debug("TDBTableStruct.FillStruct, FetchColumnEncodings: " + p.Collations.Text());
}

void TDBTableStruct::FetchFieldNamesAndTypes(const std::string& sql) {
    RequireSource("FetchFieldNamesAndTypes");
    TFieldProperties& p = FieldProperties();
    // The lists are cleared before the open, so a failed open leaves them empty and not holding an
    // earlier table's columns.
    p.FieldNames.Clear();
    p.SelectedFieldNames.Clear();
    p.FieldTypes.clear();
    TUniQuery query(SourceConnection);
    // Record counting is off, the cursor is one-way and one row is fetched at a time: the query is
    // opened only for its field definitions.
    query.Options.QueryRecCount = false;
    query.UniDirectional = true;
    query.FetchRows = 1;
    query.ParamCheck = false;  // the statement has no parameters; a ":" belongs to a name
    query.SetSQL(sql);
    try {
        query.Open();
    } catch (const std::exception& e) {
        // A table that cannot be queried is described as having no columns; the writer refuses
        // such a structure with its own message.
        TLog::Global().Debug(std::string("TDBTableStruct.FetchFieldNamesAndTypes ") + e.what());
        return;
    }
    TFields& fields = query.Fields();
    for (size_t i = 0; i < fields.Count(); ++i) {
        const TField& field = fields[i];
        p.FieldNames.Add(field.FieldName());
        p.SelectedFieldNames.Add(field.FieldName());
        // A repeated column name overwrites the earlier type in the map, while both name lists
        // keep both entries.
        p.FieldTypes[field.FieldName()] = field.DataType();
    }
}

}  // namespace quorlix
