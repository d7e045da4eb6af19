#include "platform/dac/UUniProvider.h"

#include <map>
#include <mutex>

#include "platform/dac/UDBError.h"
#include "platform/dac/providers/access/UAccessProvider.h"
#include "platform/dac/providers/db2/UDB2Provider.h"
#include "platform/dac/providers/dbf/UDbfProvider.h"
#include "platform/dac/providers/interbase/UInterbaseProvider.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/dac/providers/mysql/UMysqlProvider.h"
#include "platform/dac/providers/odbc/UOdbcProvider.h"
#include "platform/dac/providers/oracle/UOracleProvider.h"
#include "platform/dac/providers/postgresql/UPostgresProvider.h"
#include "platform/dac/providers/sqlite/USqliteProvider.h"
#include "platform/dac/providers/sqlserver/UMsSqlProvider.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

struct TRegistry {
    std::map<std::string, TProviderCreator> Creators;         // by upper-case name
    std::map<std::string, std::unique_ptr<IProvider>> Made;   // by upper-case name
};

TRegistry& Registry() {
    static TRegistry r = [] {
        TRegistry reg;
        // Providers are created on first use; the ones loading a client library load it only when a
        // connection of their kind connects.
        reg.Creators["SQLITE"] = CreateSqliteProvider;
        reg.Creators["POSTGRESQL"] = [] { return CreatePostgresProvider("PostgreSQL"); };
        reg.Creators["REDSHIFT"] = [] { return CreatePostgresProvider("Redshift"); };
        reg.Creators["MYSQL"] = CreateMysqlProvider;
        reg.Creators["INTERBASE"] = CreateInterbaseProvider;
        reg.Creators["MONGODB"] = CreateMongoProvider;
        reg.Creators["ODBC"] = CreateOdbcProvider;
        reg.Creators["SQL SERVER"] = CreateMsSqlProvider;
        reg.Creators["AZURE SQL"] = CreateMsSqlProvider;
        reg.Creators["ACCESS"] = CreateAccessProvider;
        reg.Creators["DB2"] = CreateDB2Provider;
        reg.Creators["DBF"] = CreateDbfProvider;
        reg.Creators["ORACLE"] = CreateOracleProvider;
        return reg;
    }();
    return r;
}

}  // namespace

IProvider& GetProvider(const std::string& providerName) {
    TRegistry& r = Registry();
    std::string key = UpperCase(Trim(providerName));
    auto made = r.Made.find(key);
    if (made != r.Made.end()) return *made->second;
    auto c = r.Creators.find(key);
    if (c == r.Creators.end())
        throw EDatabaseError(providerName.empty() ? std::string("Provider is not defined")
                                                  : "Provider \"" + providerName + "\" is not supported");
    auto p = c->second();
    IProvider& ref = *p;
    r.Made[key] = std::move(p);
    return ref;
}

bool HasProvider(const std::string& providerName) {
    return Registry().Creators.count(UpperCase(Trim(providerName))) > 0;
}

void RegisterProvider(const std::string& providerName, TProviderCreator creator) {
    TRegistry& r = Registry();
    std::string key = UpperCase(Trim(providerName));
    r.Made.erase(key);
    r.Creators[key] = std::move(creator);
}

size_t TMemoryCursor::Fetch(std::vector<TRow>& block, size_t maxRows) {
    size_t n = 0;
    while (n < maxRows && Pos < Rows.size()) {
        if (block.size() <= n) block.emplace_back();
        block[n] = Rows[Pos];
        block[n].resize(Cols.size());
        ++n;
        ++Pos;
    }
    return n;
}

std::string ProviderOption(const TStringList* options, const std::string& name, const std::string& def) {
    if (!options || options->IndexOfName(name) < 0) return def;
    return options->Values(name);
}

bool ProviderBoolOption(const TStringList* options, const std::string& name, bool def) {
    if (!options || options->IndexOfName(name) < 0) return def;
    return StrToBoolDef(Trim(options->Values(name)), def);
}

}  // namespace quorlix
