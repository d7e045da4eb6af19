#pragma once
// A connected object set of one database kind for the tests that need a real server: SQLite (a file
// of its own), PostgreSQL (a schema of its own), MariaDB (a database of its own) or Firebird (a
// database file of its own), removed again at the end. Header only: the tests that use it link the
// database layer themselves.
#include <filesystem>
#include <memory>
#include <string>

#include "QxTestEnv.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UDBHelper.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {

struct TKind {
    const char* DBType;
    const char* Service;  // the QX_TEST_<service>_* variables; "" for SQLite
};

class TKindDatabase {
public:
    // asTarget: the object set is a target-side proxy set (as TDBGlobalStore::DestDBObjectFactory
    // needs one) switched to the kind.
    explicit TKindDatabase(const TKind& kind, bool asTarget = false)
        : Kind(kind), Factory(MakeFactory(kind.DBType, asTarget)) {
        TUniConnection& c = *Factory->GetConnection();
        const std::string k = kind.DBType;
        if (k == "SQLite") {
            c.Database = Dir.File("tables.db");
            c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
        } else if (k == "InterBase") {
            c.Server = ServiceVar("FB", "HOST");
            c.Port = StrToIntDef(ServiceVar("FB", "PORT"), 3050);
            c.Database = ServiceVar("FB", "DBDIR") + "/" + UniqueName("tbl") + ".fdb";
            c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
            c.Username = ServiceVar("FB", "USER");
            c.Password = ServiceVar("FB", "PASSWORD");
        } else {
            c.Server = ServiceVar(kind.Service, "HOST");
            c.Port = StrToIntDef(ServiceVar(kind.Service, "PORT"), 0);
            c.Database = ServiceVar(kind.Service, "DATABASE");
            c.Username = ServiceVar(kind.Service, "USER");
            c.Password = ServiceVar(kind.Service, "PASSWORD");
        }
        c.Connect();
        if (k == "PostgreSQL") {
            Schema = UniqueName("tbl");
            c.ExecSQL("create schema " + Schema);
        } else if (k == "MySQL") {
            Schema = UniqueName("tbl");
            c.ExecSQL("create database " + Schema + " default charset utf8mb4");
        }
        Factory->GetDictionary()->SelectedSchema = Schema;
    }
    ~TKindDatabase() {
        try {
            TUniConnection& c = *Factory->GetConnection();
            const std::string k = Kind.DBType;
            if (k == "PostgreSQL") c.ExecSQL("drop schema " + Schema + " cascade");
            if (k == "MySQL") c.ExecSQL("drop database " + Schema);
            if (k == "InterBase") {
                std::string db = c.Database;
                c.Disconnect();
                std::filesystem::remove(db);  // best effort: the server owns the file
            }
        } catch (...) {
            // Clean-up must not hide the test's own result.
        }
    }
    TKindDatabase(const TKindDatabase&) = delete;
    TKindDatabase& operator=(const TKindDatabase&) = delete;

    // Runs a statement directly on the connection.
    void Exec(const std::string& sql) { Factory->GetConnection()->ExecSQL(sql); }
    std::string FullName(const std::string& table) const { return Helper().GetFullTableName(Schema, table); }
    std::string Quote(const std::string& name) const { return Helper().QuoteName(name); }
    TDBHelper& Helper() const { return *Factory->GetDictionary()->DBHelper; }
    // The proxy set of a target database (nullptr unless made asTarget).
    TMultipleProxyDBObjectFactory* Proxy() const {
        return dynamic_cast<TMultipleProxyDBObjectFactory*>(Factory.get());
    }

    TKind Kind;
    TTempDir Dir;
    std::unique_ptr<TDBObjectFactory> Factory;
    std::string Schema;  // empty for the kinds without schemas

private:
    static std::unique_ptr<TDBObjectFactory> MakeFactory(const std::string& dbType, bool asTarget) {
        if (!asTarget) return std::make_unique<TDBObjectFactory>(dbType);
        auto proxy = std::make_unique<TMultipleProxyDBObjectFactory>();
        proxy->SetDBType(dbType);
        return proxy;
    }
};

}  // namespace quorlix::test
