/*
 * Builds one full TDBObjectFactory per entry of kTargetKinds, in that order, and forwards each
 * getter to the set whose name equals CurrentType. Types and Factories are parallel vectors, so an
 * index found in one is used in the other. The lookup runs again on every getter call and raises
 * when nothing matches.
 */
#include "db/factory/UMultipleProxyDBObjectFactory.h"

#include "db/USqlExecutor.h"
#include "db/catalog/UDBDictionary.h"
#include "db/factory/UDBLogon.h"
#include "platform/dac/UDBKind.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// The target kinds in the order the logon lists them (GetDBTypes); the first is current.
// clang-format off
constexpr TDBKind kTargetKinds[] = {
    TDBKind::dkAccess,     TDBKind::dkDB2,       TDBKind::dkInterBase, TDBKind::dkODBC,
    TDBKind::dkDBF,        TDBKind::dkMySQL,     TDBKind::dkOracle,    TDBKind::dkPostgreSQL,
    TDBKind::dkSQLServer,  TDBKind::dkSQLite,    TDBKind::dkRedshift,  TDBKind::dkAzureSQL,
};
// clang-format on

}  // namespace

TMultipleProxyDBObjectFactory::TMultipleProxyDBObjectFactory() {
    for (TDBKind kind : kTargetKinds) Types.emplace_back(DBKindTypeName(kind));
    // Each set's constructor makes its own logon, connection, dictionary, executor and query, so
    // this loop builds twelve complete sets.
    for (const std::string& type : Types) Factories.push_back(std::make_unique<TDBObjectFactory>(type));
    // The first kind, dkAccess, starts as current.
    CurrentType = Types.front();
}

TMultipleProxyDBObjectFactory::~TMultipleProxyDBObjectFactory() = default;

TDBObjectFactory* TMultipleProxyDBObjectFactory::FindFactory(const std::string& dbType) const {
    // A linear scan with an exact, case-sensitive comparison; for example, "sql server" matches
    // nothing and returns nullptr.
    for (size_t i = 0; i < Types.size(); ++i)
        if (Types[i] == dbType) return Factories[i].get();
    return nullptr;
}

// The base class's own pointers stay empty, because the protected default constructor builds
// nothing, so every getter has to resolve through here.
TDBObjectFactory& TMultipleProxyDBObjectFactory::Current() const {
    TDBObjectFactory* factory = FindFactory(CurrentType);
    // As a look-up of an unregistered name in the list of sets.
    if (!factory) throw Exception("List index out of bounds (-1)");
    return *factory;
}

TDBDictionary* TMultipleProxyDBObjectFactory::GetDictionary() { return Current().GetDictionary(); }

TDBLogon* TMultipleProxyDBObjectFactory::GetDBLogon() { return Current().GetDBLogon(); }

TUniSqlExecutor* TMultipleProxyDBObjectFactory::GetSqlExecutor() { return Current().GetSqlExecutor(); }

TUniQuery* TMultipleProxyDBObjectFactory::GetQuery() { return Current().GetQuery(); }

}  // namespace quorlix
