#pragma once
// The target database of a whole-transfer benchmark, from the test servers' variables: SQLite in a
// file of the run's folder, PostgreSQL (QX_TEST_PG_*) in a schema of the run's own, dropped at the
// end, or MySQL/MariaDB (QX_TEST_MYSQL_*). One table, made anew by Recreate.
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "db/factory/UDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::bench {

inline std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Host and port of QX_TEST_MONGO_URI ("mongodb://host:port/...").
inline std::string MongoHostPort(std::string& port) {
    std::string rest = Env("QX_TEST_MONGO_URI").substr(10);  // after "mongodb://"
    rest = rest.substr(0, rest.find('/'));
    const size_t colon = rest.rfind(':');
    port = rest.substr(colon + 1);
    return rest.substr(0, colon);
}

// A connection to the database of the server of QX_TEST_MONGO_URI (the benchmark's own, not the run's).
inline std::unique_ptr<TUniConnection> MongoConnection(const std::string& database) {
    RegisterMongoProvider();
    std::string port;
    const std::string host = MongoHostPort(port);
    auto c = std::make_unique<TUniConnection>();
    c->ProviderName = "MongoDB";
    c->Server = host + ":" + port;
    c->Database = database;
    c->LoginPrompt = false;
    c->Connect();
    return c;
}

struct TTarget {
    std::string Kind;  // "SQLite", "PostgreSQL" or "MySQL"
    std::string Schema;
    std::string TableName;
    TDBObjectFactory Factory;
    TUniConnection& Conn;
    std::string SqliteFile;

    TTarget(const std::string& kind, const std::string& dir, const std::string& table)
        : Kind(kind), TableName(table), Factory(kind), Conn(*Factory.GetConnection()) {
        if (kind == "SQLite") {
            SqliteFile = dir + "/bench.db";
            Conn.Database = SqliteFile;
            Conn.SpecificOptions.SetValue("ForceCreateDatabase", "True");
        } else {
            const std::string p = kind == "MySQL" ? "QX_TEST_MYSQL_" : "QX_TEST_PG_";
            Conn.Server = Env((p + "HOST").c_str());
            Conn.Port = StrToIntDef(Env((p + "PORT").c_str()), kind == "MySQL" ? 3306 : 5432);
            Conn.Database = Env((p + "DATABASE").c_str());
            Conn.Username = Env((p + "USER").c_str());
            Conn.Password = Env((p + "PASSWORD").c_str());
        }
        Conn.Connect();
        if (kind == "PostgreSQL") {
            Schema = "qx_bench_" + table + "_" + IntToStr(static_cast<int64_t>(getpid()));
            Conn.ExecSQL("create schema " + Schema);
        }
    }
    ~TTarget() {
        try {
            if (!Schema.empty())
                Conn.ExecSQL("drop schema " + Schema + " cascade");
            else
                Conn.ExecSQL("drop table " + Table());
        } catch (...) {}
    }
    std::string Table() const { return Schema.empty() ? TableName : Schema + "." + TableName; }
    // columns: the column list of the create table statement, parenthesised.
    void Recreate(const std::string& columns) {
        try {
            Conn.ExecSQL("drop table " + Table());
        } catch (const std::exception&) {
            // not there yet
        }
        Conn.ExecSQL("create table " + Table() + " " + columns);
    }
    long long Count() {
        TUniQuery q(&Conn);
        q.SetSQL("select count(*) from " + Table());
        q.Open();
        return q.Fields()[0].AsLargeInt();
    }
    // The session file's target section.
    std::string Section() const {
        if (Kind == "SQLite") return "[TargetDB]\nDBType=SQLite\nDatabase=" + SqliteFile + "\n";
        return "[TargetDB]\nDBType=" + Kind + "\nServer=" + Conn.Server +
               "\nPort=" + IntToStr(static_cast<int64_t>(Conn.Port)) + "\nDatabase=" + Conn.Database +
               "\nUsername=" + Conn.Username +
               "\nSavePassword=1\nPasswordEncrypted=0\nPassword=" + Conn.Password + "\n";
    }
};

}  // namespace quorlix::bench
