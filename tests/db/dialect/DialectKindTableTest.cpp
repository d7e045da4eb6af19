// Every kind's dialect reads its own kind's row of the dialect kind table however it is made (by
// type name, by the kind's table creator, or constructed as a class that serves several kinds or
// that another kind derives from), the row read directly is that row, and the rows give what users
// see of a kind: its quoting, transactions, rows per commit, upsert statement and schemas.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "db/dialect/UDBHelper.h"
#include "db/dialect/UDialectTraits.h"
#include "db/dialect/UMsSqlDBHelper.h"
#include "db/dialect/UMsSqlTableCreator.h"
#include "db/dialect/UPostgresDBHelper.h"
#include "db/dialect/URedshiftDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/dac/UDBKind.h"

namespace quorlix {
// A kind parameter prints as its type name (found by gtest beside the enum).
inline void PrintTo(TDBKind kind, std::ostream* os) { *os << DBKindTypeName(kind); }

namespace {

constexpr TUpsertKeyNeed kNoKey = TUpsertKeyNeed::None;

struct TKindAnswers {
    TDBKind Kind;
    const char* Quotes;    // OpenQuote and CloseQuote; "" for a kind without a dialect
    bool Backslashes;      // BackslashEscapes (ODBC: before ReadServer)
    bool RowTransactions;  // UseTransaction
    int CommitInterval;
    bool Upsert;  // HasUpsertSql
    TUpsertKeyNeed KeyNeed;
    bool Schemas;      // HasSchemas
    bool PrimaryKeys;  // the row's HoldsPrimaryKeys
};

constexpr TKindAnswers kAnswers[] = {
    {TDBKind::dkAccess, "[]", false, true, 1000, false, kNoKey, false, true},
    {TDBKind::dkDB2, "\"\"", false, true, 1000, true, kNoKey, true, true},
    {TDBKind::dkDBF, "[]", false, false, 1000, false, kNoKey, false, false},
    {TDBKind::dkInterBase, "\"\"", false, false, 1000, false, kNoKey, false, true},
    {TDBKind::dkMySQL, "``", true, true, 50, true, TUpsertKeyNeed::OnlyUniqueKey, true, true},
    {TDBKind::dkODBC, "\"\"", false, true, 1000, false, kNoKey, true, true},
    {TDBKind::dkOracle, "\"\"", false, true, 1000, true, kNoKey, true, true},
    {TDBKind::dkPostgreSQL, "\"\"", false, false, 1000, true, kNoKey, true, true},
    {TDBKind::dkRedshift, "\"\"", true, false, 1000, true, kNoKey, true, true},
    {TDBKind::dkSQLServer, "[]", false, true, 100, true, kNoKey, true, true},
    {TDBKind::dkAzureSQL, "[]", false, true, 100, true, kNoKey, true, true},
    {TDBKind::dkSQLite, "[]", false, true, 1000, true, TUpsertKeyNeed::UniqueKey, false, true},
    {TDBKind::dkMongoDB, "", false, false, 0, false, kNoKey, false, false},
};
static_assert(CoversEveryKind(kAnswers), "a kind without its expected answers");

class KindDialect : public ::testing::TestWithParam<TDBKind> {
protected:
    const TKindAnswers& Expected() const { return kAnswers[KindIndex(GetParam())]; }
    std::string TypeName() const { return DBKindTypeName(GetParam()); }
};

TEST_P(KindDialect, AnswersAsTheKindsRow) {
    const TKindAnswers& e = Expected();
    const std::unique_ptr<TDBHelper> d = CreateDBHelper(TypeName());
    if (*e.Quotes == '\0') {
        EXPECT_EQ(d, nullptr);
        return;
    }
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Kind(), e.Kind);
    EXPECT_EQ(std::string({d->OpenQuote(), d->CloseQuote()}), e.Quotes);
    EXPECT_EQ(d->BackslashEscapes(), e.Backslashes);
    EXPECT_EQ(d->UseTransaction(), e.RowTransactions);
    EXPECT_EQ(d->GetCommitInterval(), e.CommitInterval);
    EXPECT_EQ(d->HasUpsertSql(), e.Upsert);
    EXPECT_EQ(d->UpsertKeyNeed(), e.KeyNeed);
    EXPECT_EQ(d->HasSchemas(), e.Schemas);
    EXPECT_EQ(DialectTraitsOf(e.Kind).HoldsPrimaryKeys, e.PrimaryKeys);
}

// The row read directly, by kind or by type name, is the one the kind's dialect reads; a name
// without a dialect has none.
TEST_P(KindDialect, RowByTypeNameIsTheDialectsRow) {
    const TDialectTraits* row = DialectTraitsOf(TypeName());
    if (*Expected().Quotes == '\0') {
        EXPECT_EQ(row, nullptr);
        return;
    }
    ASSERT_EQ(row, &DialectTraitsOf(GetParam()));
    EXPECT_EQ(row->ClassName, CreateDBHelper(TypeName())->ClassName());
    EXPECT_EQ(row->UseTransaction, Expected().RowTransactions);
}

TEST(KindDialect, NoRowForAnEmptyOrUnknownName) {
    for (const char* name : {"", "mysql", "SQLServer", "No such kind"})
        EXPECT_EQ(DialectTraitsOf(name), nullptr) << name;
}

// The table creator makes its dialect itself, outside the kind table.
TEST_P(KindDialect, TableCreatorsDialectIsOfTheKind) {
    const std::unique_ptr<TTableCreator> creator = CreateTableCreator(TypeName());
    if (*Expected().Quotes == '\0') {
        EXPECT_EQ(creator, nullptr);
        return;
    }
    ASSERT_NE(creator, nullptr);
    ASSERT_NE(creator->DBHelper, nullptr);
    EXPECT_EQ(creator->DBHelper->Kind(), GetParam());
    EXPECT_EQ(creator->DBHelper->ClassName(), CreateDBHelper(TypeName())->ClassName());
}

INSTANTIATE_TEST_SUITE_P(AllKinds, KindDialect, ::testing::ValuesIn(AllDBKinds()),
                         [](const ::testing::TestParamInfo<TDBKind>& info) {
                             std::string n = DBKindTypeName(info.param);
                             std::erase(n, ' ');
                             return n;
                         });

// The classes code constructs itself: the one SQL Server and Azure SQL share, and PostgreSQL's, from
// which Redshift's derives. Each reads the row of the kind it is made for, not that of its class's
// first kind (Redshift's backslashes are not PostgreSQL's).
TEST(KindDialect, ClassesMadeDirectlyReadTheirKindsRow) {
    struct TCase {
        const char* Made;
        std::function<std::unique_ptr<TDBHelper>()> Make;
        TDBKind Kind;
    };
    const TCase cases[] = {
        {"TPostgresDBHelper()", [] { return std::make_unique<TPostgresDBHelper>(); }, TDBKind::dkPostgreSQL},
        {"TRedshiftDBHelper()", [] { return std::make_unique<TRedshiftDBHelper>(); }, TDBKind::dkRedshift},
        {"TMsSqlDBHelper()", [] { return std::make_unique<TMsSqlDBHelper>(); }, TDBKind::dkSQLServer},
        {"TMsSqlDBHelper(Azure SQL)", [] { return std::make_unique<TMsSqlDBHelper>(TDBKind::dkAzureSQL); },
         TDBKind::dkAzureSQL},
        {"TMsSqlTableCreator(Azure SQL)",
         [] { return std::move(TMsSqlTableCreator(TDBKind::dkAzureSQL).DBHelper); }, TDBKind::dkAzureSQL},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Made);
        const std::unique_ptr<TDBHelper> d = c.Make();
        EXPECT_EQ(d->Kind(), c.Kind);
        EXPECT_EQ(d->BackslashEscapes(), kAnswers[KindIndex(c.Kind)].Backslashes);
        EXPECT_EQ(d->ClassName(), CreateDBHelper(DBKindTypeName(c.Kind))->ClassName());
    }
}

}  // namespace
}  // namespace quorlix
