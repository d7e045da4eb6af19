/*
 * Reads a target table's structure through a database object set. FillStruct asks the set's
 * catalog for the declared column types and whether the table holds only those types. It then runs
 * the catalog's select-all statement with "where 1=0" to learn the result columns and their field
 * types without fetching rows, and it reloads the collations. FetchFieldNamesAndTypes clears its
 * lists and ReadError first, so a failed query leaves an empty structure holding the server's
 * message instead of the columns of an earlier read. Both reads raise an error naming the method
 * when no object set was given.
 */
#include "transfer/table/UDBTableStruct.h"

#include <exception>

#include "app/ULog.h"
#include "db/catalog/UDBDictionary.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TDBTableStruct::SetFactory(TDBObjectFactory* factory) {
    DBFactory = factory;
    // A null factory clears the set but leaves the database type of the previous one.
    if (DBFactory) SetDBType(DBFactory->GetDBType());
}

TDBObjectFactory& TDBTableStruct::RequireFactory(const char* method) const {
    if (!DBFactory) throw Exception(std::string("TDBTableStruct.") + method + ": no database object set");
    return *DBFactory;
}

void TDBTableStruct::FillStruct() {
    TDBObjectFactory& factory = RequireFactory("FillStruct");
    // The catalog is asked for at each call rather than kept.
    TDBDictionary* dictionary = factory.GetDictionary();
    if (!dictionary)
        throw Exception("TDBTableStruct.FillStruct: no catalog for the database type \"" +
                        factory.GetDBType() + "\"");
    TLogger& log = TLog::Global();
    TFieldProperties& p = FieldProperties();
    log.Debug("TDBTableStruct.FillStruct, DBType: " + p.DBType);
    {
        const std::unique_ptr<TStringList> types = dictionary->GetDBFieldTypes(p.Schema, p.TableName);
        p.FieldDBTypes.Clear();
        // When the catalog returns no list, FieldDBTypes stays empty.
        if (types) p.FieldDBTypes.AddStrings(*types);
        p.StrictTypes = dictionary->HoldsOnlyDeclaredTypes(p.Schema, p.TableName);
    }
    log.Debug("TDBTableStruct.FillStruct, GetFieldDBTypes: " + p.Schema + "." + p.TableName);
    // The always-false condition makes the server describe the result columns while returning no
    // rows.
    const std::string sql = dictionary->GetSelectAllSql(p.Schema, p.TableName) + " where 1=0";
    FetchFieldNamesAndTypes(sql);
    log.Debug("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
    log.Debug("FFieldNames: " + p.FieldNames.Text());
    log.Debug("FSelectedFieldNames: " + p.SelectedFieldNames.Text());
    log.Debug(GetFieldTypeNames()->Text());
    // The catalog appends; a structure read again must not keep the collations of before.
    p.Collations.Clear();
    dictionary->GetCollations(p.Schema, p.TableName, p.Collations);
    log.Debug("TDBTableStruct.FillStruct, FetchColumnEncodings: " + p.Collations.Text());
}

void TDBTableStruct::FetchFieldNamesAndTypes(const std::string& sql) {
    TDBObjectFactory& factory = RequireFactory("FetchFieldNamesAndTypes");
    TFieldProperties& p = FieldProperties();
    p.FieldNames.Clear();
    p.SelectedFieldNames.Clear();
    p.FieldTypes.clear();
    p.FieldNamesFromTable = false;
    ReadError.clear();
    TUniQuery query(factory.GetConnection());
    // Only the column descriptions are needed: no record count, forward-only reading and one row
    // per fetch.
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
        // FieldNamesFromTable stays false, so callers can tell an empty read from a read that
        // found columns.
        ReadError = e.what();
        return;
    }
    TFields& fields = query.Fields();
    for (size_t i = 0; i < fields.Count(); ++i) {
        const TField& field = fields[i];
        p.FieldNames.Add(field.FieldName());
        p.SelectedFieldNames.Add(field.FieldName());
        p.FieldTypes[field.FieldName()] = field.DataType();
    }
    // The flag is set only after every column has been read.
    p.FieldNamesFromTable = true;
}

}  // namespace quorlix
