// A database table as the source of an item whose destination table does not exist yet: the item
// map creates it on the target as a copy of the source table (columns, types, keys, defaults), its
// indexes only after the rows; an existing table is used as it is. One case per pair of different
// kinds that run here.
#include <gtest/gtest.h>

#include "QxKindDatabase.h"
#include "db/UTableInfo.h"
#include "db/catalog/UDBDictionary.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/USchemaContainOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/options/UTableDestOptions.h"
#include "transfer/options/UTableItemMapDestColumnOptions.h"
#include "transfer/options/UTableSourceOptions.h"
#include "transfer/read/UUniDBReader.h"

namespace quorlix::test {
namespace {

const TKind kKinds[] = {{"SQLite", ""}, {"PostgreSQL", "PG"}, {"MySQL", "MYSQL"}, {"InterBase", "FB"}};

struct TPair {
    TKind From;
    TKind To;
};

void PrintTo(const TPair& p, std::ostream* os) { *os << p.From.DBType << " to " << p.To.DBType; }

std::vector<TPair> OtherKindPairs() {
    std::vector<TPair> pairs;
    for (const TKind& a : kKinds)
        for (const TKind& b : kKinds)
            if (std::string(a.DBType) != b.DBType) pairs.push_back({a, b});
    return pairs;
}

bool HasIndexOn(const TTableInfo& info, const std::string& column) {
    for (size_t i = 0; i < info.IndexColumns.Count(); ++i)
        if (SameText(info.IndexColumns.ValueFromIndex(i), column)) return true;
    return false;
}

class TableSourceItemMap : public ::testing::TestWithParam<TPair> {
protected:
    void SetUp() override {
        QX_REQUIRE_KIND(GetParam().From);
        QX_REQUIRE_KIND(GetParam().To);
        Source = std::make_unique<TKindDatabase>(GetParam().From);
        Dest = std::make_unique<TKindDatabase>(GetParam().To, true);
        RegisterDBReaders();
        Convert.SetConnection(Source->Factory->GetConnection());
        TDBGlobalStore::SourceDBObjectFactory = Source->Factory.get();
        TDBGlobalStore::DestDBObjectFactory = Dest->Proxy();
        gSourceDBConvertObjectFactory = &Convert;
    }

    std::unique_ptr<TKindDatabase> Source;
    std::unique_ptr<TKindDatabase> Dest;
    TDBConvertObjectFactory Convert;
    // The globals SetUp publishes them in, put back first.
    TRestoreOnExit<TDBObjectFactory*> KeepSourceObjects{TDBGlobalStore::SourceDBObjectFactory};
    TRestoreOnExit<TMultipleProxyDBObjectFactory*> KeepDestObjects{TDBGlobalStore::DestDBObjectFactory};
    TRestoreOnExit<TDBConvertObjectFactory*> KeepSourceReaders{gSourceDBConvertObjectFactory};
};

TEST_P(TableSourceItemMap, NewDestinationTableIsACopyWithItsIndexesAfterTheRows) {
    auto q = [&](const char* n) { return Source->Quote(n); };
    const std::string items = Source->FullName("items");
    Source->Exec("create table " + items + " (" + q("id") + " integer not null, " + q("code") +
                 " varchar(20) default 'none' not null, " + q("qty") + " integer, primary key (" + q("id") +
                 "))");
    Source->Exec("create unique index " + q("ux_items_code") + " on " + items + " (" + q("code") + ")");

    auto tableSource = NewModel<TTableSourceOptions>();
    tableSource->SchemaOptions->SourceSchema = Source->Schema;
    tableSource->TableOptions->SourceSchema = Source->Schema;
    tableSource->SetItemName("items");
    T1ItemSourceSetOptions sourceSet("Table", std::move(tableSource));
    auto container = NewModel<TSchemaContainOptions>();
    container->SetSchema(Dest->Schema);
    TNItemDestSetOptions destSet("Table", NewModel<TTableDestOptions>(), std::move(container));
    auto map = NewModel<TTableItemMapDestColumnOptions>();
    map->SourceSet = &sourceSet;
    map->DestSet = &destSet;

    // A name the target does not take as it is comes back cleaned, as the table was created.
    const std::string created = map->CheckDestItem("items copy");
    EXPECT_TRUE(map->IsNewTable);
    EXPECT_TRUE(SameText(created, "items_copy")) << created;
    TDBDictionary& catalog = *Dest->Factory->GetDictionary();
    std::unique_ptr<TTableInfo> copy = catalog.GetTableInfo(Dest->Schema, created);
    ASSERT_EQ(copy->FieldNames.Count(), 3u) << copy->FieldNames.Text();
    const std::string id = copy->FieldNames[0], code = copy->FieldNames[1], qty = copy->FieldNames[2];
    EXPECT_TRUE(SameText(id, "id") && SameText(code, "code") && SameText(qty, "qty"))
        << copy->FieldNames.Text();
    EXPECT_TRUE(TTableInfo::Flag(copy->PrimaryKeys, id));
    EXPECT_FALSE(TTableInfo::Flag(copy->PrimaryKeys, code));
    EXPECT_TRUE(TTableInfo::Flag(copy->NotNulls, code));
    EXPECT_FALSE(TTableInfo::Flag(copy->NotNulls, qty));
    EXPECT_EQ(copy->DefaultValues.Values(code), "none");
    EXPECT_NE(LowerCase(copy->FieldTypes.Values(code)).find("char"), std::string::npos)
        << copy->FieldTypes.Values(code);
    EXPECT_FALSE(HasIndexOn(*copy, code)) << "the index waits for the rows: " << copy->IndexColumns.Text();

    // The rows arrive, then the item ends: its indexes are created.
    Dest->Exec("insert into " + Dest->FullName(created) + " values (1, 'a', 5)");
    map->AfterConvertItem();
    copy = catalog.GetTableInfo(Dest->Schema, created);
    EXPECT_TRUE(HasIndexOn(*copy, code)) << copy->IndexColumns.Text();

    // The table exists now: it is used as it is.
    EXPECT_EQ(map->CheckDestItem(created), created);
    EXPECT_FALSE(map->IsNewTable);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TableSourceItemMap, ::testing::ValuesIn(OtherKindPairs()),
                         [](const auto& info) {
                             std::string name = info.param.From.DBType;
                             return name + "_to_" + info.param.To.DBType;
                         });

}  // namespace
}  // namespace quorlix::test
