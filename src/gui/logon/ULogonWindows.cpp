#include "gui/logon/ULogonWindows.h"

#include "db/logon/UDBLogon.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/logon/UMongoLogon.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/logon/UAccessLogonForm.h"
#include "gui/logon/UDB2LogonForm.h"
#include "gui/logon/UDBFLogonForm.h"
#include "gui/logon/UInterbaseLogonForm.h"
#include "gui/logon/UMongoLogonForm.h"
#include "gui/logon/UMsSqlLogonForm.h"
#include "gui/logon/UMysqlLogonForm.h"
#include "gui/logon/UODBCLogonForm.h"
#include "gui/logon/UOracleLogonForm.h"
#include "gui/logon/UPostgresLogonForm.h"
#include "gui/logon/UQuorlixLogonForm.h"
#include "gui/logon/URedshiftLogonForm.h"
#include "gui/logon/USqliteLogonForm.h"
#include "gui/shell/UShellPlugins.h"
#include "platform/dac/UDBKind.h"

namespace quorlix {

namespace {

using TFormMaker = std::unique_ptr<TDBLogonForm> (*)();

template <class TForm>
std::unique_ptr<TDBLogonForm> Make() {
    return std::make_unique<TForm>();
}

std::unique_ptr<TDBLogonForm> MakeAzure() {
    auto form = std::make_unique<TMsSqlLogonForm>();
    form->IsAzure = true;
    return form;
}

struct TLogonFormKind {
    TDBKind Kind;
    TFormMaker MakeForm;  // nullptr: the kind's form is not made here
};

constexpr TLogonFormKind kLogonFormKinds[] = {
    {TDBKind::dkAccess, &Make<TAccessLogonForm>},
    {TDBKind::dkDB2, &Make<TDB2LogonForm>},
    {TDBKind::dkDBF, &Make<TDBFLogonForm>},
    {TDBKind::dkInterBase, &Make<TInterbaseLogonForm>},
    {TDBKind::dkMySQL, &Make<TMysqlLogonForm>},
    {TDBKind::dkODBC, &Make<TODBCLogonForm>},
    {TDBKind::dkOracle, &Make<TOracleLogonForm>},
    {TDBKind::dkPostgreSQL, &Make<TPostgresLogonForm>},
    {TDBKind::dkRedshift, &Make<TRedshiftLogonForm>},
    {TDBKind::dkSQLServer, &Make<TMsSqlLogonForm>},
    {TDBKind::dkAzureSQL, &MakeAzure},
    {TDBKind::dkSQLite, &Make<TSqliteLogonForm>},
    {TDBKind::dkMongoDB, nullptr},  // made by TMongoLogon through its form creator
};
static_assert(CoversEveryKind(kLogonFormKinds));

}  // namespace

std::unique_ptr<TDBLogonForm> CreateLogonFormOfType(const std::string& dbType) {
    std::optional<TDBKind> kind = FindDBKind(dbType);
    if (!kind) return nullptr;
    TFormMaker make = kLogonFormKinds[KindIndex(*kind)].MakeForm;
    if (!make) return nullptr;
    std::unique_ptr<TDBLogonForm> form = make();
    form->SetFormUseMode(TFormUseMode::fumMultiLogon);
    return form;
}

void RegisterLogonWindows() {
    TDBObjectFactory::SetLogonFormCreator([](const std::string& dbType) -> std::unique_ptr<IDBLogonForm> {
        return CreateLogonFormOfType(dbType);
    });
    TMongoLogon::FormCreator = [](TMongoLogon& logon) { return TMongoLogonForm::Create(logon); };
    TShellPlugins::LogonDialog = [](QWidget* owner) -> std::unique_ptr<ILogonDialog> {
        return std::make_unique<TLogonDialog>(owner);
    };
}

void ReleaseLogonWindows() {
    if (TMultipleProxyDBObjectFactory* proxy = TDBGlobalStore::DestDBObjectFactory)
        for (const std::string& type : proxy->GetDBTypes())
            if (TDBObjectFactory* f = proxy->FindFactory(type))
                if (TDBLogon* logon = f->GetDBLogon()) logon->LogonForm.reset();
    if (gMongoObjectFactory) gMongoObjectFactory->GetMongoLogon().ReleaseLogonForm();
}

}  // namespace quorlix
