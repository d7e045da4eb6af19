// The ODBC provider over unixODBC's driver manager. Connects with SQLConnect to the data-source
// name in Server, with Username and Password; everything else is the shared call-level engine
// (UOdbcEngine.cpp documents the type table, parameters and array execution).
//
// A unit inside the caller's transaction is guarded by "SAVEPOINT qx_unit" where the data source
// accepts it; the generated id of an insert is not known (LastInsertId stays 0). Options:
// "ConnectionTimeout" (seconds); "UseUnicode" is kept.
#include "platform/dac/providers/odbc/UOdbcProvider.h"

#include "platform/dac/UClientLibrary.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/providers/odbc/UOdbcEngine.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

TCliProfile OdbcProfile() {
    TCliProfile p;
    p.KindName = "ODBC";
    p.LoadLibrary = [](const TConnectParams&) -> TClientLibrary& { return LoadOdbcDriverManager(); };
    p.Target = [](const TConnectParams& c) {
        std::string dsn = Trim(c.Server);
        if (dsn.empty()) throw EDatabaseError("ODBC: no data source name (DSN) given");
        TCliConnectTarget t;
        t.Dsn = dsn;
        t.Username = c.Username;
        t.Password = c.Password;
        return t;
    };
    return p;
}

class TOdbcProvider : public IProvider {
public:
    TOdbcProvider() {
        Desc.Name = "ODBC";
        Desc.ParamStyle = TParamStyle::psQuestion;
    }
    const TProviderInfo& Info() const override { return Desc; }
    std::unique_ptr<IProviderConnection> CreateConnection() override { return CreateCliConnection(OdbcProfile()); }

private:
    TProviderInfo Desc;
};

}  // namespace

std::unique_ptr<IProvider> CreateOdbcProvider() { return std::make_unique<TOdbcProvider>(); }

std::vector<std::string> GetOdbcDataSourceNames() { return ListCliDataSources(LoadOdbcDriverManager()); }

}  // namespace quorlix
