/*
 * Gives each database kind its writer class and registers every class with
 * TDBConvertObjectFactory. Each writer's InitWriteMethod picks its write methods per load type.
 * BeforeOpen refuses a table that has a column type the load cannot write, and BeforePrepare
 * readies the table. For SQL Server, AfterClose undoes what BeforePrepare switched on. The
 * identity columns of a SQL Server table are looked up first, and IDENTITY_INSERT is turned on
 * around the load only when a written column is one of them.
 */
#include "transfer/write/UUniDBWriters.h"

#include "app/ULog.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/table/UTableStruct.h"
#include "transfer/write/USqlCreator.h"

namespace quorlix {

namespace {

// The write method names that ChooseWriteMethod takes.
constexpr const char* kOneByOne = "one_by_one";
constexpr const char* kValuesArray = "values_array";
constexpr const char* kBatchOperate = "batch_operate";
constexpr const char* kSimpleUpsert = "simple_upsert";

}  // namespace

// As in the header's table, the first argument names the upsert method and the second the
// append/replace method. Access and DBF differ from one_by_one only in their upsert method.
void TAccessWriter::InitWriteMethod() { ChooseWriteMethod(kSimpleUpsert, kOneByOne, kOneByOne, kOneByOne); }
void TDBFWriter::InitWriteMethod() { ChooseWriteMethod(kSimpleUpsert, kOneByOne, kOneByOne, kOneByOne); }
// The values of an upsert are bound (a literal holds at most 64 KB), as in every other load type.
void TInterbaseWriter::InitWriteMethod() { ChooseWriteMethod(kOneByOne, kOneByOne, kOneByOne, kOneByOne); }
void TDB2Writer::InitWriteMethod() { ChooseWriteMethod(kOneByOne, kValuesArray, kOneByOne, kOneByOne); }
void TMsSqlWriter::InitWriteMethod() { ChooseWriteMethod(kOneByOne, kValuesArray, kOneByOne, kOneByOne); }
void TMysqlWriter::InitWriteMethod() { ChooseWriteMethod(kOneByOne, kValuesArray, kOneByOne, kOneByOne); }
void TPostgresWriter::InitWriteMethod() { ChooseWriteMethod(kOneByOne, kValuesArray, kOneByOne, kOneByOne); }
void TSqliteWriter::InitWriteMethod() { ChooseWriteMethod(kOneByOne, kValuesArray, kOneByOne, kOneByOne); }
void TRedshiftWriter::InitWriteMethod() { ChooseWriteMethod(kOneByOne, kValuesArray, kOneByOne, kOneByOne); }
void TOracleWriter::InitWriteMethod() { ChooseWriteMethod(kOneByOne, kBatchOperate, kOneByOne, kOneByOne); }

void TDBFWriter::BeforePrepare() {
    // Only the replace load type, in any letter case, opens the table here. ParamCheck is off
    // because the statement has no parameters, and the query is closed again afterwards so the
    // writer can reuse it.
    if (LowerCase(GetLoadType()) != "replace") return;
    Query->ParamCheck = false;
    Query->SetSQL("select * from " + SqlCreator->GetFullTableName());
    Query->Execute();
    Query->Close();
}

void TMsSqlWriter::BeforeOpen() {
    // LoadRefused is set before raising, so the refusal is marked as well as reported.
    if (SqlCreator->HasFieldDBType("timestamp")) {
        LoadRefused = true;
        throw Exception("Cannot insert an explicit value into a timestamp column.");
    }
}

void TMsSqlWriter::BeforePrepare() {
    // The identity columns are loaded first, because SetIdentityInsert does nothing while
    // HasIdentityColumn is false.
    LoadIdentityColumns();
    SetIdentityInsert("ON");
}

void TMsSqlWriter::AfterClose() { SetIdentityInsert("OFF"); }

void TMsSqlWriter::LoadIdentityColumns() {
    // The flag is reset first so that a writer used again does not keep the flag from an earlier
    // table.
    HasIdentityColumn = false;
    THashedStringList identities;
    // Schema and table go in as parameters; an empty schema means the user's default schema.
    static const char* const kQueries[] = {
        "select c.name from sys.objects o join SYS.IDENTITY_COLUMNS c on o.object_id = c.object_id "
        "join sys.schemas s on o.schema_id = s.schema_id "
        "where s.name = coalesce(nullif(:schema_name, ''), schema_name()) and o.name = :table_name",
        "select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS "
        "where TABLE_SCHEMA = coalesce(nullif(:schema_name, ''), schema_name()) and TABLE_NAME = :table_name "
        "and COLUMNPROPERTY(object_id(quotename(TABLE_SCHEMA) + '.' + quotename(TABLE_NAME)), COLUMN_NAME, "
        "'IsIdentity') = 1",
    };
    // Both catalog queries run even when the first one succeeds, and their names merge in upper
    // case without repeats. A query that fails is closed, logged and skipped, so a server that
    // refuses one query can still answer the other.
    for (const char* sql : kQueries) {
        try {
            Query->ParamCheck = true;
            Query->SetSQL(sql);
            Query->ParamByName("schema_name").SetAsString(Trim(SqlCreator->GetSchema()));
            Query->ParamByName("table_name").SetAsString(Trim(SqlCreator->GetTableName()));
            Query->Open();
            while (!Query->Eof()) {
                const std::string name = UpperCase(Query->Fields()[0].AsString());
                if (identities.IndexOf(name) < 0) identities.Add(name);
                Query->Next();
            }
            Query->Close();
        } catch (const Exception& e) {
            Query->Close();
            TLog::Global().Debug("DetectIdentifyField: " + e.Message());
        }
    }
    // Names are compared in upper case, so an identity column "Id" matches a written field "ID".
    for (const std::string& name : GetFieldNames())
        if (identities.IndexOf(UpperCase(name)) >= 0) HasIdentityColumn = true;
}

void TMsSqlWriter::SetIdentityInsert(const std::string& onOff) {
    if (!HasIdentityColumn) return;
    try {
        Query->ParamCheck = false;
        // The table name goes into the text exactly as SqlCreator gives it, with ParamCheck off
        // because the statement has no parameters.
        Query->SetSQL("SET IDENTITY_INSERT " + SqlCreator->GetFullTableName() + " " + onOff);
        Query->Execute();
    } catch (const Exception& e) {
        // Without the switch the server reports the identity column on the first row.
        TLog::Global().Debug("SetIdentityInsert " + onOff + ": " + e.Message());
    }
}

void TOracleWriter::BeforeOpen() {
    if (SqlCreator->HasFieldDBType("BFILE")) {
        LoadRefused = true;
        throw Exception("BFILE is not supported now.");
    }
}

namespace {

template <class T>
std::unique_ptr<TDataWriter> NewWriter(TUniConnection* connection) {
    // The factory for each kind: a new writer of type T bound to the connection and handed out as
    // its TDataWriter base.
    auto writer = std::make_unique<T>();
    writer->SetConnection(connection);
    return writer;
}

struct TWriterKindRow {
    TDBKind Kind;
    std::unique_ptr<TDataWriter> (*NewWriter)(TUniConnection* connection);
};

// The writer of each kind, for a connection that carries the kind's type name as its provider
// name: the program's Azure SQL connections carry "SQL Server" and get the SQL Server writer.
// clang-format off
constexpr TWriterKindRow kWriterKinds[] = {
    {TDBKind::dkAccess, &NewWriter<TAccessWriter>},     {TDBKind::dkDB2, &NewWriter<TDB2Writer>},
    {TDBKind::dkDBF, &NewWriter<TDBFWriter>},           {TDBKind::dkInterBase, &NewWriter<TInterbaseWriter>},
    {TDBKind::dkMySQL, &NewWriter<TMysqlWriter>},       {TDBKind::dkODBC, &NewWriter<TUniDBWriter>},
    {TDBKind::dkOracle, &NewWriter<TOracleWriter>},     {TDBKind::dkPostgreSQL, &NewWriter<TPostgresWriter>},
    {TDBKind::dkRedshift, &NewWriter<TRedshiftWriter>}, {TDBKind::dkSQLServer, &NewWriter<TMsSqlWriter>},
    {TDBKind::dkAzureSQL, &NewWriter<TUniDBWriter>},    {TDBKind::dkSQLite, &NewWriter<TSqliteWriter>},
    {TDBKind::dkMongoDB, &NewWriter<TUniDBWriter>},
};
// clang-format on
static_assert(CoversEveryKind(kWriterKinds));

}  // namespace

void RegisterDBWriters() {
    // The nullopt entry registers TUniDBWriter before any kind is registered. The ODBC, Azure SQL
    // and MongoDB rows also map to TUniDBWriter.
    TDBConvertObjectFactory::RegisterWriter(std::nullopt, &NewWriter<TUniDBWriter>);
    for (const TWriterKindRow& row : kWriterKinds)
        TDBConvertObjectFactory::RegisterWriter(row.Kind, row.NewWriter);
}

}  // namespace quorlix
