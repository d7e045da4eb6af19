#include <gtest/gtest.h>

#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "platform/dac/UDBKind.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/base/UDataWriter.h"
#include "transfer/session/UConvertDBTypeChangeNotifier.h"

namespace quorlix {
namespace {

// A writer that only carries a name, so a dynamic_cast on what CreateWriter returns shows which
// kind's registered creator made it.
class TNamedWriter : public TDataWriter {
public:
    explicit TNamedWriter(std::string name) : Name(std::move(name)) {}
    TStringList& GetFieldNames() override { return Names; }
    TStringList Names;
    std::string Name;
};

TEST(ConvertDBTypeChangeNotifier, SwitchesTheProxyAndHandsItsConnectionToTheConvertFactory) {
    TMultipleProxyDBObjectFactory proxy;
    TDBConvertObjectFactory convert;
    convert.SetConnection(proxy.GetConnection());
    TConvertDBTypeChangeNotifier notifier;
    notifier.ProxyFactory = &proxy;
    notifier.ConvertObjectFactory = &convert;
    // Stand-ins for the writers of the SQL Server and ODBC kinds, named by their kind.
    for (TDBKind kind : {TDBKind::dkSQLServer, TDBKind::dkODBC}) {
        const std::string name = DBKindTypeName(kind);
        // Registration goes through a static call, so it outlives this test; the loop at the end
        // registers null for both kinds again.
        TDBConvertObjectFactory::RegisterWriter(
            kind, [name](TUniConnection*) { return std::make_unique<TNamedWriter>(name); });
    }

    notifier.DBTypeChanged("Azure SQL");
    EXPECT_EQ(proxy.GetDBType(), "Azure SQL");
    EXPECT_EQ(convert.Connection, proxy.FindFactory("Azure SQL")->GetConnection());
    // "Azure SQL" gets the writer registered for the SQL Server kind.
    EXPECT_EQ(dynamic_cast<TNamedWriter&>(*convert.CreateWriter()).Name, "SQL Server");

    notifier.DBTypeChanged("ODBC");
    EXPECT_EQ(convert.Connection, proxy.FindFactory("ODBC")->GetConnection());
    EXPECT_EQ(dynamic_cast<TNamedWriter&>(*convert.CreateWriter()).Name, "ODBC");

    // A name without an object set: the proxy's index error; the factory keeps the last connection.
    EXPECT_THROW(notifier.DBTypeChanged("Nope"), Exception);
    EXPECT_EQ(convert.Connection, proxy.FindFactory("ODBC")->GetConnection());
    for (TDBKind kind : {TDBKind::dkSQLServer, TDBKind::dkODBC})
        TDBConvertObjectFactory::RegisterWriter(kind, nullptr);
}

TEST(ConvertDBTypeChangeNotifier, NeedsBothFactories) {
    TConvertDBTypeChangeNotifier notifier;
    // Neither ProxyFactory nor ConvertObjectFactory is set here.
    EXPECT_THROW(notifier.DBTypeChanged("SQLite"), Exception);
}

}  // namespace
}  // namespace quorlix
