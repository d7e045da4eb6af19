#pragma once
// A target table on one of the real servers the harness started (SQLite: a file), described for
// the writers, with the rows a test writes and the rows it expects back.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QxTestDatabase.h"
#include "QxTestEnv.h"
#include "db/dialect/UDBHelper.h"
#include "platform/dac/UUniConnection.h"
#include "transfer/table/UTableStruct.h"
#include "transfer/write/UUniDBWriters.h"

namespace quorlix::test {

// How the test table declares its key column id.
enum class TPeopleKey { PrimaryKey, UniqueIndex, None };

// One connection of a kind (QxTestDatabase.h: kSqlite, kPostgres, ..., kOdbcMariadb) with a schema
// (PostgreSQL) or database (MariaDB) or database file of its own, removed with everything in it at
// the end. Helper quotes names as the program does for the connection (an ODBC data source's as its
// driver says). The connection of kOdbcMariadb also reads double quotes as name quotes (sql_mode
// ANSI_QUOTES), for the tests that write such names themselves; those of the other MariaDB data
// sources keep the server's reading, as a user's do.
class TWriterTarget {
public:
    explicit TWriterTarget(const TKind& kind);

    // A second connection to the same database (to look at committed rows).
    std::unique_ptr<TUniConnection> Connect();
    void Exec(const std::string& sql);
    std::string Table(const std::string& name) const;
    // The test table: id (key), name, qty, amount, born, note.
    std::string CreatePeople(TPeopleKey key = TPeopleKey::PrimaryKey);
    // rows with ids [from, to] holding the "old" values, one statement each.
    void Seed(const std::string& table, int from, int to);
    // The table's rows by id, each "name|qty|amount|born|note" with "-" for NULL.
    std::map<int, std::string> Rows(const std::string& table);
    int64_t Count(const std::string& table, TUniConnection* connection = nullptr);
    // The structure of the test table for load type and key.
    void Describe(TTableStruct& tableStruct, const std::string& table, const std::string& loadType);
    // The structure of any table as the target's table structure reads it: the columns of its
    // result with the provider's field types; the first column is the key.
    void DescribeFromServer(TTableStruct& tableStruct, const std::string& table, const std::string& loadType);

    TKind Kind;
    TUniConnection Connection;
    TTestDatabase Db;
    TTempDir& Dir = Db.Dir;
    const std::string& Schema = Db.Schema;
    std::unique_ptr<TDBHelper> Helper;

private:
    bool IsOdbcMariadb() const;
    // The properties emptied and set to this target's table and load type.
    TFieldProperties& DescribeTable(TTableStruct& tableStruct, const std::string& table,
                                    const std::string& loadType);
};

// A test of cases on the server of each case's Kind: the kind's service is required (see
// QX_REQUIRE_SERVICE) and Target is made in SetUp.
template <class TCase>
class TKindTargetTest : public ::testing::TestWithParam<TCase> {
protected:
    void SetUp() override {
        const TKind& kind = this->GetParam().Kind;
        QX_REQUIRE_KIND(kind);
        Target = std::make_unique<TWriterTarget>(kind);
    }
    std::unique_ptr<TWriterTarget> Target;
};

// The values of test row id and the row it reads back as.
std::vector<std::string> PeopleRow(int id);
std::string PeopleExpected(int id);
inline std::string OldExpected() { return "old|0|0.00|2000-01-01|old"; }

// A writer whose write method is forced (empty: the class's own choice).
class TForcedWriter : public TUniDBWriter {
public:
    std::string Forced;
    void InitWriteMethod() override {
        if (Forced.empty())
            TUniDBWriter::InitWriteMethod();
        else
            WriteMethod = Forced;
    }
};

// The writer the convert factory makes for the connection's provider, or a TForcedWriter when
// forced names a write method.
std::unique_ptr<TUniDBWriter> MakeWriter(TUniConnection& connection, const std::string& forced);

// What the row loop records of a run.
struct TRunResult {
    int64_t Errors = 0;
    std::string BadRowsText;  // failed-rows texts of batch failures, "row <id>" for single rows
    std::string Messages;     // error texts, each followed by a line break
    std::string CloseError;   // the message of AfterWork, when it failed
};

// Drives a writer the way the convert item and the row loop do. nulls, where given, holds per row
// and column whether the value is a null of the source (TDataReader::ValueIsNull): such a value
// goes to SetNull when the writer takes the marks (TDataWriter::TakesNullMarks), as the convert
// item hands it.
TRunResult RunRows(TDataWriter& writer, const std::vector<std::vector<std::string>>& rows,
                   const std::vector<std::vector<bool>>& nulls = {});

// A binary column of a test table: its name, its declared type, and the length of a fixed-length
// column (0 where the length varies).
struct TBinaryColumn {
    const char* Name;
    const char* Type;
    size_t Fixed;
};
// The binary columns of a kind's server (an ODBC kind's: the server behind its data source), one
// of each kind of length it has: PostgreSQL's bytea, SQLite's BLOB, MariaDB's BLOB, VARBINARY(16)
// and BINARY(16), Firebird's BLOB SUB_TYPE BINARY, VARCHAR(16) and CHAR(16) CHARACTER SET OCTETS;
// for SQLite's own provider also a column without a type (Type empty).
std::vector<TBinaryColumn> BinaryColumnsOf(const TKind& kind);
// What a binary column reads back, as hexadecimal digits in upper case, for binary data of the
// source given as hexadecimal digits (nullptr: a null of the source, "-" for NULL): the bytes,
// and in a fixed-length column zeros after them to its length, as both servers pad.
std::string BinaryReadBack(const TBinaryColumn& column, const char* hex);

// Runs an SQL script file with the kind's own command-line client, as a user replays it: sqlite3,
// psql, mariadb (each with its own defaults: no character set of its own), isql-fb (told the
// script's character set, UTF-8, which its scripts cannot set). clientArgs go to the client before
// the script (a mariadb --init-command). Its exit status (0: every statement ran) and output.
int ReplayScript(TWriterTarget& target, const std::string& file, std::string& output,
                 const std::vector<std::string>& clientArgs = {});

// Both ways: rows missing from actual and rows actual should not have.
std::string CompareRows(const std::map<int, std::string>& expected, const std::map<int, std::string>& actual);

}  // namespace quorlix::test
