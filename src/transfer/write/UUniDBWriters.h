#pragma once
// The per-database writers: each chooses its write method by the load type (the table below) and
// adds the few checks its database needs. RegisterDBWriters hands TDBConvertObjectFactory the
// writer of every kind (the kind table kWriterKinds in UUniDBWriters.cpp).
//
//   writer                              "upsert"        "append"/"replace"              others
//   TUniDBWriter (ODBC, unknown),
//   InterBase                           one_by_one      one_by_one                      one_by_one
//   Access, DBF                         simple_upsert   one_by_one                      one_by_one
//
// Upsert on a kind without an upsert statement (ODBC, InterBase), or into a table whose key the
// statement cannot use, is row by row the UPDATE by the key and, when that changed no row, the
// INSERT (TSqlCreator::UpdateThenInsert), both with bound values.
//   DB2, SQL Server, MySQL, PostgreSQL,
//   SQLite, Redshift                    one_by_one      values_array (one_by_one with   one_by_one
//                                                       a binary LOB column)
//   Oracle                              one_by_one      batch_operate (one_by_one with  one_by_one
//                                                       a binary LOB column)
#include "transfer/write/UDBWriter.h"

namespace quorlix {

class TAccessWriter : public TUniDBWriter {
public:
    void InitWriteMethod() override;
};

class TDBFWriter : public TUniDBWriter {
public:
    void InitWriteMethod() override;
    // Replace: the table is opened once after clearing, so the file is rebuilt before rows arrive.
    void BeforePrepare() override;
};

class TInterbaseWriter : public TUniDBWriter {
public:
    void InitWriteMethod() override;
};

class TDB2Writer : public TUniDBWriter {
public:
    void InitWriteMethod() override;
};

class TMsSqlWriter : public TUniDBWriter {
public:
    bool HasIdentityColumn = false;
    void InitWriteMethod() override;
    // Refuses a table with a column declared "timestamp" (the server fills it itself).
    void BeforeOpen() override;
    void BeforePrepare() override;
    void AfterClose() override;
    // HasIdentityColumn := some written column is an identity column of the target table.
    void LoadIdentityColumns();
    // "SET IDENTITY_INSERT <table> ON|OFF" when HasIdentityColumn; errors are ignored.
    void SetIdentityInsert(const std::string& onOff);
};

class TMysqlWriter : public TUniDBWriter {
public:
    void InitWriteMethod() override;
};

class TOracleWriter : public TUniDBWriter {
public:
    void InitWriteMethod() override;
    // Refuses a table with a BFILE column.
    void BeforeOpen() override;
};

class TPostgresWriter : public TUniDBWriter {
public:
    void InitWriteMethod() override;
};

class TSqliteWriter : public TUniDBWriter {
public:
    void InitWriteMethod() override;
};

class TRedshiftWriter : public TUniDBWriter {
public:
    void InitWriteMethod() override;
};

// Registers the writer of every kind, and TUniDBWriter for every other provider name, with
// TDBConvertObjectFactory; called once at start-up, before the first transfer (calling it again
// changes nothing).
void RegisterDBWriters();

}  // namespace quorlix
