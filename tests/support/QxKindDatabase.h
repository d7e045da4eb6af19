#pragma once
// A connected object set of one database kind for the tests that need a real server, on a database
// of the test's own (QxTestDatabase.h): SQLite (a file of its own), PostgreSQL (a schema of its
// own), MariaDB (a database of its own) or Firebird (a database file of its own), removed again at
// the end. Header only: the tests that use it link the database layer and qx_testservers
// themselves.
#include <memory>
#include <string>

#include "QxTestDatabase.h"
#include "QxTestEnv.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UDBHelper.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"

namespace quorlix::test {

class TKindDatabase {
public:
    // asTarget: the object set is a target-side proxy set (as TDBGlobalStore::DestDBObjectFactory
    // needs one) switched to the kind.
    explicit TKindDatabase(const TKind& kind, bool asTarget = false)
        : Kind(kind),
          Factory(MakeFactory(kind.DBType, asTarget)),
          Db(kind, *Factory->GetConnection(), "tbl"),
          Dir(Db.Dir),
          Schema(Db.Schema) {
        Factory->GetDictionary()->SelectedSchema = Schema;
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
    std::unique_ptr<TDBObjectFactory> Factory;
    TTestDatabase Db;
    const TTempDir& Dir;
    const std::string& Schema;  // empty for the kinds without schemas

private:
    static std::unique_ptr<TDBObjectFactory> MakeFactory(const std::string& dbType, bool asTarget) {
        if (!asTarget) return std::make_unique<TDBObjectFactory>(dbType);
        auto proxy = std::make_unique<TMultipleProxyDBObjectFactory>();
        proxy->SetDBType(dbType);
        return proxy;
    }
};

}  // namespace quorlix::test
