#include "BrowseTestEnv.h"

#include <filesystem>

#include "db/factory/UDBLogon.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UMongoCommand.h"
#include "gui/browse/UBrowseWindows.h"
#include "gui/browse/UDBConvertFormManager.h"
#include "gui/browse/UMongoConvertFormManager.h"
#include "gui/browse/USqlForm.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"

namespace quorlix::test {

namespace {

class TKindLogonDialog : public ILogonDialog {
public:
    TKindLogonDialog(TBrowseTest* test, std::function<void()> connect) : Connect(std::move(connect)) {
        (void)test;
    }
    bool Execute() override {
        Connect();
        return gMongoObjectFactory->GetMongoLogon().IsConnected() &&
               TDBGlobalStore::DestDBObjectFactory->GetDBLogon()->IsConnected();
    }
    std::function<void()> Connect;
};

}  // namespace

void TBrowseTest::SetUp() {
    TShellTest::SetUp();
    RegisterBrowseWindows();
}

void TBrowseTest::TearDown() {
    MainForm.reset();
    SqlManager.reset();
    MongoManager.reset();
    Pages.reset();
    Settle();
    try {
        if (!Kind.empty() && Target().Connected()) {
            if (Kind == "PostgreSQL" && !Schema.empty())
                Target().ExecSQL("drop schema " + Schema + " cascade");
            if (Kind == "MySQL" && !Schema.empty()) Target().ExecSQL("drop database " + Schema);
        }
        if (!MongoDb.empty() && gMongoObjectFactory->GetMongoLogon().IsConnected())
            Mongo("{\"dropDatabase\":1}");
        Target().Disconnect();
        if (!FbFile.empty()) {
            std::error_code ec;
            std::filesystem::remove(FbFile, ec);
        }
    } catch (...) {
        // Clean-up must not hide the test's own result.
    }
    TShellTest::TearDown();
}

TUniConnection& TBrowseTest::Target() const { return *TDBGlobalStore::DestDBObjectFactory->GetConnection(); }

void TBrowseTest::ConnectTarget(const TTargetKind& kind) {
    Kind = kind.DBType;
    auto* proxy = TDBGlobalStore::DestDBObjectFactory;
    proxy->SetDBType(Kind);
    gDBConvertObjectFactory->SetConnection(proxy->GetConnection());
    TUniConnection& c = Target();
    c.Disconnect();
    if (Kind == "SQLite") {
        c.Database = Dir.File("target.db");
        c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
    } else if (Kind == "InterBase") {
        c.Server = ServiceVar("FB", "HOST");
        c.Port = StrToIntDef(ServiceVar("FB", "PORT"), 3050);
        FbFile = ServiceVar("FB", "DBDIR") + "/" + UniqueName("browse") + ".fdb";
        c.Database = FbFile;
        c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
        c.Username = ServiceVar("FB", "USER");
        c.Password = ServiceVar("FB", "PASSWORD");
    } else {
        std::string s = kind.Service;
        c.Server = ServiceVar(s, "HOST");
        c.Port = StrToIntDef(ServiceVar(s, "PORT"), 0);
        c.Database = ServiceVar(s, "DATABASE");
        c.Username = ServiceVar(s, "USER");
        c.Password = ServiceVar(s, "PASSWORD");
    }
    c.Connect();
    if (Kind == "PostgreSQL") {
        Schema = UniqueName("browse");
        c.ExecSQL("create schema " + Schema);
    } else if (Kind == "MySQL") {
        Schema = UniqueName("browse");
        c.ExecSQL("create database " + Schema + " default charset utf8mb4");
        c.Disconnect();
        c.Database = Schema;
        c.Connect();
    }
}

std::string TBrowseTest::Table(const std::string& name) const {
    return Kind == "PostgreSQL" ? Schema + "." + name : name;
}

std::string TBrowseTest::Scalar(const std::string& sql) const {
    TUniQuery q(&Target());
    q.SetSQL(sql);
    q.Open();
    return q.Eof() ? "<no row>" : q.Fields()[0].IsNull() ? "<null>" : q.Fields()[0].AsString();
}

void TBrowseTest::Exec(const std::string& sql) const { Target().ExecSQL(sql); }

TDBConvertFormManager& TBrowseTest::SqlPages() {
    if (!Pages) {
        Pages = std::make_unique<QTabWidget>();
        Pages->resize(1000, 700);
        Pages->show();
    }
    if (!SqlManager) SqlManager = std::make_unique<TDBConvertFormManager>(nullptr, Pages.get());
    return *SqlManager;
}

TMongoConvertFormManager& TBrowseTest::MongoPages() {
    if (!Pages) {
        Pages = std::make_unique<QTabWidget>();
        Pages->resize(1000, 700);
        Pages->show();
    }
    if (!MongoManager) MongoManager = std::make_unique<TMongoConvertFormManager>(nullptr, Pages.get());
    return *MongoManager;
}

TSqlForm& TBrowseTest::NewSqlForm() {
    SqlPages().OpenSqlForm("Target " + Kind + ":");
    TSqlForm* f = SqlPages().LastForm;
    EXPECT_NE(f, nullptr);
    return *f;
}

void TBrowseTest::RegisterLogon(const TTargetKind& kind) {
    MongoDb = UniqueName("browse");
    TTargetKind k = kind;
    TShellPlugins::LogonDialog = [this, k](QWidget*) -> std::unique_ptr<ILogonDialog> {
        return std::make_unique<TKindLogonDialog>(this, [this, k] {
            ConnectTarget(k);
            LogonMongoSource(MongoDb);
        });
    };
}

std::string TBrowseTest::Mongo(const std::string& command) const {
    return RunMongoCommand(gMongoObjectFactory->GetConnection(), command);
}

}  // namespace quorlix::test
