#pragma once
// The fixture of the browsing windows' tests: the shell's fixture with the browsing windows
// registered, a target connection of one kind (SQLite file, PostgreSQL schema, MariaDB database,
// Firebird database) made for the test and removed after it, and a page control with the two page
// managers for tests that need no main window.
#include <QTabWidget>

#include <memory>
#include <string>

#include "MongoTestServer.h"
#include "QxTestDatabase.h"
#include "ShellTestEnv.h"
#include "gui/browse/UDBConvertFormManager.h"
#include "gui/browse/UMongoConvertFormManager.h"

namespace quorlix {

class TSqlForm;
class TMongoQueryForm;

namespace test {

// "SQLite", "PostgreSQL", "MySQL", "InterBase" and their services.
using TTargetKind = TKind;

class TBrowseTest : public TShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Connects the target object set to a fresh place of that kind; false (and a skip) when its
    // service is missing outside CI.
    void ConnectTarget(const TTargetKind& kind);
    // A table name as statements write it: schema-qualified on PostgreSQL.
    std::string Table(const std::string& name) const;
    // The target connection (the proxy's current type).
    TUniConnection& Target() const;
    // The first field of the first row as text ("<no row>", "<null>").
    std::string Scalar(const std::string& sql) const;
    void Exec(const std::string& sql) const;

    TDBConvertFormManager& SqlPages();
    TMongoConvertFormManager& MongoPages();
    // A new SQL page on the target.
    TSqlForm& NewSqlForm();

    // Registers a logon dialog that connects kind and the MongoDB test server (database MongoDb).
    void RegisterLogon(const TTargetKind& kind);
    // Runs a MongoDB command on the source connection; its reply.
    std::string Mongo(const std::string& command) const;

    std::string Kind;
    std::string Schema;                       // PostgreSQL schema / MariaDB database made for the test
    std::unique_ptr<TTestDatabase> TargetDb;  // on Target()
    std::unique_ptr<TMongoTestDatabase> MongoSource;  // made by RegisterLogon
    std::string MongoDb;                              // its name
    std::unique_ptr<QTabWidget> Pages;
    std::unique_ptr<TDBConvertFormManager> SqlManager;
    std::unique_ptr<TMongoConvertFormManager> MongoManager;
};

}  // namespace test
}  // namespace quorlix
