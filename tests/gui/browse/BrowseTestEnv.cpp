#include "BrowseTestEnv.h"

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
    TargetDb.reset();
    MongoSource.reset();
    try {
        Target().Disconnect();
    } catch (...) {
        // Clean-up must not hide the test's own result.
    }
    TShellTest::TearDown();
}

TUniConnection& TBrowseTest::Target() const { return *TDBGlobalStore::DestDBObjectFactory->GetConnection(); }

void TBrowseTest::ConnectTarget(const TTargetKind& kind) {
    TargetDb.reset();  // the place of an earlier logon
    Kind = kind.DBType;
    auto* proxy = TDBGlobalStore::DestDBObjectFactory;
    proxy->SetDBType(Kind);
    gDBConvertObjectFactory->SetConnection(proxy->GetConnection());
    TUniConnection& c = Target();
    c.Disconnect();
    TargetDb = std::make_unique<TTestDatabase>(kind, c, "browse");
    Schema = TargetDb->Schema;
    TargetDb->MakeCurrent();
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
    MongoSource = std::make_unique<TMongoTestDatabase>("browse");
    MongoDb = MongoSource->Name;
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
