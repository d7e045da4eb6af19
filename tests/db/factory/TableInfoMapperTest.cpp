// The table-info mapper's steps on descriptions built here (the source catalog is read by the
// server tests of the transfer's create-table command).
#include <gtest/gtest.h>

#include "db/UTableInfo.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UTableInfoMapper.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

// Appends a column. Default, key and auto-increment entries are written only when given, so
// missing entries stay absent and read as false or empty.
void Column(TTableInfo& t, const std::string& name, const std::string& type, const std::string& def = "",
            const std::string& pk = "", const std::string& autoInc = "") {
    t.FieldNames.Add(name);
    t.FieldTypes.SetValue(name, type);
    if (!def.empty()) t.DefaultValues.SetValue(name, def);
    if (!pk.empty()) t.PrimaryKeys.SetValue(name, pk);
    if (!autoInc.empty()) t.AutoIncrements.SetValue(name, autoInc);
}

struct TSimplifyCase {
    const char* In;
    const char* Out;
};
void PrintTo(const TSimplifyCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.In); }
class SimplifyDefault : public ::testing::TestWithParam<TSimplifyCase> {};
// SimplifyDefaultValue is static and needs no mapper.
TEST_P(SimplifyDefault, AsTheCatalogsWriteThem) {
    EXPECT_EQ(TTableInfoMapper::SimplifyDefaultValue(GetParam().In), GetParam().Out);
}
// Strips the wrapping that catalogs add. This covers SQL Server's parentheses and N prefix and
// PostgreSQL's ::casts, while a nextval sequence default becomes empty. A doubled quote inside a
// literal becomes one.
INSTANTIATE_TEST_SUITE_P(
    Catalogs, SimplifyDefault,
    ::testing::Values(TSimplifyCase{"((0))", "0"}, TSimplifyCase{"('abc')", "abc"},
                      TSimplifyCase{"(N'x')", "x"}, TSimplifyCase{"'abc'::character varying", "abc"},
                      TSimplifyCase{"nextval('t_id_seq'::regclass)", ""},
                      // Function calls stay whole.
                      TSimplifyCase{"getdate()", "getdate()"}, TSimplifyCase{"(getdate())", "getdate()"},
                      TSimplifyCase{"current_timestamp()", "current_timestamp()"},
                      // Quotes and casts inside a literal are text.
                      TSimplifyCase{"'a::b'", "a::b"}, TSimplifyCase{"'JOHN''S'", "JOHN'S"},
                      TSimplifyCase{"'it''s'::text", "it's"}, TSimplifyCase{"42", "42"}));

// Map always renames the result to schema "s2" and table "t2".
class Mapper : public ::testing::Test {
protected:
    std::unique_ptr<TTableInfo> Map(const TTableInfo& source, const std::string& from,
                                    const std::string& to) {
        return Mapper_.MapTableInfo(source, from, to, "s2", "t2");
    }
    TTableInfoMapper Mapper_;
};

// Within one kind, types and defaults pass as they are. "((5))" is kept unsimplified, and only
// schema and table names change.
TEST_F(Mapper, SameKindOnlyCopiesAndNormalisesTypes) {
    TTableInfo t;
    t.Schema = "s";
    t.TableName = "t";
    Column(t, "a", "int(11)", "((5))");
    Column(t, "b", "longtext");
    t.IndexColumns.SetValue("ix_b", "b");
    t.IndexTypes.SetValue("ix_b", "NON_UNIQUE");
    auto out = Map(t, "MySQL", "MySQL");
    EXPECT_EQ(out->Schema, "s2");
    EXPECT_EQ(out->TableName, "t2");
    EXPECT_EQ(out->FieldTypes.Values("a"), "int(11)");
    EXPECT_EQ(out->DefaultValues.Values("a"), "((5))");
    EXPECT_EQ(out->IndexColumns.Values("ix_b"), "b");
}

// From PostgreSQL to SQLite, the sequence default is dropped and the literal loses its quotes and
// cast, with the doubled quote made single.
TEST_F(Mapper, SourceDefaults) {
    TTableInfo t;
    Column(t, "id", "integer", "nextval('t_id_seq'::regclass)");
    Column(t, "name", "character varying(20)", "'x''y'::character varying");
    Column(t, "at", "timestamp without time zone", "now()");
    auto out = Map(t, "PostgreSQL", "SQLite");
    EXPECT_EQ(out->DefaultValues.Values("id"), "");
    EXPECT_EQ(out->DefaultValues.Values("name"), "x'y");
    // "now" in the words every target takes.
    EXPECT_EQ(out->DefaultValues.Values("at"), "CURRENT_TIMESTAMP");

    TTableInfo m;
    Column(m, "flag", "bit", "b'1'");
    Column(m, "off", "bit", "b'0'");
    Column(m, "wide", "bit(1)", "b'1'");
    Column(m, "n", "int(11)", "\"7\"");
    Column(m, "stamp", "datetime", "current_timestamp()");
    // Plain "bit" literals b'1' and b'0' become 1 and 0, but bit(1) keeps b'1'. A double-quoted
    // "7" loses its quotes, and current_timestamp() becomes CURRENT_TIMESTAMP.
    auto mo = Map(m, "MySQL", "PostgreSQL");
    EXPECT_EQ(mo->DefaultValues.Values("flag"), "1");
    EXPECT_EQ(mo->DefaultValues.Values("off"), "0");
    EXPECT_EQ(mo->DefaultValues.Values("wide"), "b'1'");
    EXPECT_EQ(mo->DefaultValues.Values("n"), "7");
    EXPECT_EQ(mo->DefaultValues.Values("stamp"), "CURRENT_TIMESTAMP");

    TTableInfo s;
    Column(s, "b1", "boolean", "'TRUE'");
    Column(s, "b2", "boolean", "0");
    // SQLite's boolean 'TRUE' becomes 1 on MySQL.
    auto so = Map(s, "SQLite", "MySQL");
    EXPECT_EQ(so->DefaultValues.Values("b1"), "1");
    EXPECT_EQ(so->DefaultValues.Values("b2"), "0");

    TTableInfo q;
    Column(q, "z", "int", "((0))");
    Column(q, "w", "varchar(10)", "('abc')");
    Column(q, "v", "nvarchar(10)", "(N'x')");
    // SQL Server's parenthesised and N-prefixed defaults reach PostgreSQL as bare values.
    auto qo = Map(q, "SQL Server", "PostgreSQL");
    EXPECT_EQ(qo->DefaultValues.Values("z"), "0");
    EXPECT_EQ(qo->DefaultValues.Values("w"), "abc");
    EXPECT_EQ(qo->DefaultValues.Values("v"), "x");
}

// On MySQL, two CURRENT_TIMESTAMP defaults in one table are both cleared, and so is the text
// column's default. A table with a single one keeps it.
TEST_F(Mapper, MysqlTargetDefaults) {
    TTableInfo two;
    Column(two, "a", "timestamp", "CURRENT_TIMESTAMP");
    Column(two, "b", "timestamp", "CURRENT_TIMESTAMP");
    Column(two, "c", "text", "abc");
    auto out = Map(two, "PostgreSQL", "MySQL");
    EXPECT_EQ(out->DefaultValues.Values("a"), "");
    EXPECT_EQ(out->DefaultValues.Values("b"), "");
    EXPECT_EQ(out->DefaultValues.Values("c"), "");
    TTableInfo one;
    Column(one, "a", "timestamp", "CURRENT_TIMESTAMP");
    EXPECT_EQ(Map(one, "PostgreSQL", "MySQL")->DefaultValues.Values("a"), "CURRENT_TIMESTAMP");
}

// A NULL default becomes "0" on the integer column and empty on the text column.
TEST_F(Mapper, NullDefaultsAndSqlServerKeys) {
    TTableInfo t;
    Column(t, "n", "integer", "NULL");
    Column(t, "s", "text", "null");
    auto out = Map(t, "PostgreSQL", "SQLite");
    EXPECT_EQ(out->DefaultValues.Values("n"), "0");
    EXPECT_EQ(out->DefaultValues.Values("s"), "");

    // The catalogs mark keys "-1"; a key column takes no default on SQL Server, and a long text key
    // gets a length SQL Server can index.
    TTableInfo k;
    // On SQL Server the text key becomes varchar(900) and loses its default, while the non-key
    // text column keeps "y".
    Column(k, "id", "text", "x", "-1");
    Column(k, "other", "text", "y");
    auto ko = Map(k, "PostgreSQL", "SQL Server");
    EXPECT_EQ(ko->FieldTypes.Values("id"), "varchar(900)");
    EXPECT_EQ(ko->DefaultValues.Values("id"), "");
    EXPECT_EQ(ko->DefaultValues.Values("other"), "y");
}

// On DB2, decimal(38,10) becomes double and decimal(31,2) is kept. An auto-increment numeric(18,0)
// becomes bigint on SQL Server.
TEST_F(Mapper, Db2DecimalsAndAutoIncrementNumerics) {
    TTableInfo t;
    Column(t, "big", "decimal(38,10)");
    Column(t, "ok", "decimal(31,2)");
    auto out = Map(t, "SQL Server", "DB2");
    EXPECT_EQ(out->FieldTypes.Values("big"), "double");
    EXPECT_EQ(out->FieldTypes.Values("ok"), "decimal(31,2)");
    TTableInfo a;
    Column(a, "id", "numeric(18,0)", "", "", "-1");
    auto ao = Map(a, "PostgreSQL", "SQL Server");
    EXPECT_EQ(ao->FieldTypes.Values("id"), "bigint");
}

// The index on "body" alone is dropped. The index on "name,body" and the unique "name" index are
// kept.
TEST_F(Mapper, LobIndexesAreDroppedWhole) {
    TTableInfo t;
    Column(t, "id", "integer", "", "-1");
    Column(t, "body", "text");
    Column(t, "name", "character varying(20)");
    t.IndexColumns.SetValue("ix_body", "body");
    t.IndexTypes.SetValue("ix_body", "NON_UNIQUE");
    t.IndexColumns.SetValue("ix_both", "name,body");
    t.IndexTypes.SetValue("ix_both", "NON_UNIQUE");
    t.IndexColumns.SetValue("ix_name", "name");
    t.IndexTypes.SetValue("ix_name", "UNIQUE");
    auto out = Map(t, "PostgreSQL", "MySQL");
    // No index is left without columns: the dropped one is gone from both lists.
    EXPECT_EQ(out->IndexColumns.IndexOfName("ix_body"), -1);
    EXPECT_EQ(out->IndexTypes.IndexOfName("ix_body"), -1);
    EXPECT_EQ(out->IndexColumns.Values("ix_both"), "name,body");
    EXPECT_EQ(out->IndexTypes.Values("ix_name"), "UNIQUE");
    // Both index lists stay the same length, one type for each index.
    EXPECT_EQ(out->IndexColumns.Count(), out->IndexTypes.Count());
}

// An auto-increment column joins the primary key only when no column is a key. There "true" is
// read as a flag and written back as "-1". "yes" is refused with EConvertError, not read as false.
TEST_F(Mapper, AutoIncrementJoinsTheKeyOnlyOfATableWithoutOne) {
    TTableInfo keyed;
    Column(keyed, "a", "integer", "", "-1");
    Column(keyed, "b", "integer", "", "", "-1");
    auto out = Map(keyed, "PostgreSQL", "SQLite");
    EXPECT_TRUE(TTableInfo::Flag(out->PrimaryKeys, "a"));
    EXPECT_FALSE(TTableInfo::Flag(out->PrimaryKeys, "b"));
    TTableInfo bare;
    Column(bare, "a", "integer");
    Column(bare, "b", "integer", "", "", "true");
    auto bo = Map(bare, "PostgreSQL", "SQLite");
    EXPECT_EQ(bo->PrimaryKeys.Values("b"), "-1");
    EXPECT_FALSE(TTableInfo::Flag(bo->PrimaryKeys, "a"));
    TTableInfo odd;
    Column(odd, "b", "integer", "", "", "yes");
    EXPECT_THROW(Map(odd, "PostgreSQL", "SQLite"), EConvertError);
}

TEST_F(Mapper, MapWithoutASourceDatabaseSaysSo) {
    // SourceDBObjectFactory is null for the rest of this test.
    TRestoreOnExit noSource(TDBGlobalStore::SourceDBObjectFactory, nullptr);
    try {
        // Map by names needs a source connection, and it throws with exactly this message when
        // there is none.
        Mapper_.Map("PostgreSQL", "s", "t", "MySQL", "d", "t");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "TTableInfoMapper.Map: no source database is connected.");
    }
}

}  // namespace
}  // namespace quorlix
