// Statement texts and literals of the statement builder, on the dialects' own quoting rules.
#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "db/UTableInfo.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UFieldProperties.h"
#include "transfer/write/USqlCreator.h"
#include "transfer/write/USqlParamHandler.h"

namespace quorlix {
namespace {

struct TColumn {
    std::string Name;
    TFieldType Type;
};

// A target of the given kind with the columns in write order.
void Describe(TFieldProperties& p, const std::string& dbType, const std::vector<TColumn>& columns,
              const std::string& loadType = "Append", const std::string& key = "") {
    p.Clear();
    p.DBType = dbType;
    p.TableName = "T";
    p.LoadType = loadType;
    p.PrimaryKey = key;
    for (const TColumn& c : columns) {
        p.FieldNames.Add(c.Name);
        p.SelectedFieldNames.Add(c.Name);
        if (c.Type != ftUnknown) p.FieldTypes[c.Name] = c.Type;
    }
}

class SqlCreatorTest : public ::testing::Test {
protected:
    std::string Literal(int index, const std::string& value) {
        bool whole = false;
        return Creator.GetValueLiteral(index, value, whole);
    }
    TFieldProperties Props;
    TSqlCreator Creator;
};

TEST_F(SqlCreatorTest, InsertTextIsExact) {
    Describe(Props, "InterBase", {{"a", ftString}, {"b", ftInteger}});
    Creator.SetFieldProperties(&Props);
    // Plain lower-case names mean the upper-case names on InterBase.
    EXPECT_EQ(Creator.GetSql(), "insert into \"T\" (\"A\",\"B\") \r\n  values (:p_a_0,:p_b_0) ");
    // Columns read from the table are named as it spells them, also in lower case (made quoted).
    Describe(Props, "InterBase", {{"select", ftString}, {"Group", ftInteger}, {"Value X", ftInteger}});
    Props.FieldNamesFromTable = true;
    EXPECT_EQ(Creator.GetSql(),
              "insert into \"T\" (\"select\",\"Group\",\"Value X\") \r\n  values "
              "(:p_select_0,:p_Group_0,:p_Value_X_0) ");
}

TEST_F(SqlCreatorTest, LoadTypesChooseTheirStatement) {
    Describe(Props, "SQLite", {{"id", ftInteger}, {"name", ftString}}, "Append", "ID");
    Creator.SetFieldProperties(&Props);
    for (const char* insertLike : {"Append", "Replace", "Insert", "anything"}) {
        Props.LoadType = insertLike;
        EXPECT_TRUE(StartsStr("insert into [T]", Creator.GetSql())) << insertLike;
    }
    Props.LoadType = "UPDATE";
    // The key matches without letter case and stands only in the where line.
    EXPECT_EQ(Creator.GetSql(), "update [T] set [name]=:p_name_0\r\nwhere [id]=:p_id_0 ");
    Props.LoadType = "uPsErT";
    EXPECT_TRUE(StartsStr("INSERT INTO [T]", Creator.GetSql()));
    Props.LoadType = "Delete";
    Props.PrimaryKey = "Id";
    EXPECT_EQ(Creator.GetSql(), "delete from [T] where [Id]=:p_id_0");
    Props.PrimaryKey = "missing";
    EXPECT_THROW(Creator.GetSql(), Exception);
}

TEST_F(SqlCreatorTest, ClearingStatements) {
    Describe(Props, "PostgreSQL", {{"a", ftString}});
    Props.Schema = "s";
    Creator.SetFieldProperties(&Props);
    EXPECT_EQ(Creator.GetTruncateSql(), "truncate table \"s\".\"T\"");
    EXPECT_EQ(Creator.GetDeleteAllSql(), "delete from \"s\".\"T\"");
    // Only a DBF table is packed after it was emptied: its name stands as the other statements
    // write it, so that a name of any characters reaches the same table.
    Describe(Props, "DBF", {{"a", ftString}});
    Props.TableName = "back`tick";
    Creator.SetFieldProperties(&Props);
    EXPECT_EQ(Creator.GetDeleteAllSql(), "delete from [back`tick]");
    EXPECT_EQ(Creator.GetPackSql(), "pack [back`tick]");
}

struct TLiteralCase {
    const char* DBType;
    TFieldType Type;
    std::string_view Value;
    const char* Literal;
};
void PrintTo(const TLiteralCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.DBType) << " " << ::testing::PrintToString(c.Value);
}

class Literals : public ::testing::TestWithParam<TLiteralCase> {};

TEST_P(Literals, ValueBecomesLiteral) {
    const TLiteralCase& c = GetParam();
    TFieldProperties props;
    Describe(props, c.DBType, {{"c", c.Type}});
    TSqlCreator creator;
    creator.SetFieldProperties(&props);
    creator.Prepare();
    bool whole = false;
    EXPECT_EQ(creator.GetValueLiteral(0, std::string(c.Value), whole), c.Literal);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Literals,
    ::testing::Values(
        TLiteralCase{"SQLite", ftString, "O'Brien", "'O''Brien'"},
        // An apostrophe before "&" is escaped like any other, never dropped.
        TLiteralCase{"SQLite", ftString, "a'&b", "'a''&b'"}, TLiteralCase{"SQLite", ftString, "", "''"},
        TLiteralCase{"SQLite", ftString, "null", "null"},
        // Line breaks stay, a carriage return in the form the kind's client keeps in a script.
        TLiteralCase{"SQLite", ftString, "line1\r\nline2", "('line1'||(char(13)||'\nline2'))"},
        TLiteralCase{"PostgreSQL", ftString, "line1\r\nline2", "'line1\r\nline2'"},
        TLiteralCase{"MySQL", ftString, "a\\b'c", "'a\\\\b''c'"},
        TLiteralCase{"SQLite", ftInteger, "", "null"}, TLiteralCase{"SQLite", ftInteger, "N/A", "null"},
        // Numbers that are not finite are the target's own values where it has them.
        TLiteralCase{"SQLite", ftFloat, "INF", "9e999"},
        TLiteralCase{"SQLite", ftFloat, "-Infinity", "-9e999"},
        TLiteralCase{"PostgreSQL", ftFloat, "NaN", "'NaN'"},
        TLiteralCase{"PostgreSQL", ftFloat, "-INF", "'-Infinity'"},
        TLiteralCase{"SQLite", ftFloat, "12.50", "12.50"},
        // A double SQLite's own reading would round goes as its exact product.
        TLiteralCase{"SQLite", ftFloat, "1e-300", "(6032057205060441*power(2e0,-1049))"},
        // A MongoDB wrapper gives its number.
        TLiteralCase{"SQLite", ftInteger, "NumberInt(5)", "5"},
        TLiteralCase{"SQLite", ftLargeint, "NumberLong(1234567890123)", "1234567890123"},
        TLiteralCase{"SQLite", ftFloat, "1,234.5", "1234.5"}, TLiteralCase{"SQLite", ftFloat, "$12", "12"},
        TLiteralCase{"SQLite", ftInteger, "true", "1"}, TLiteralCase{"PostgreSQL", ftBoolean, "true", "True"},
        TLiteralCase{"PostgreSQL", ftBoolean, "0", "False"}, TLiteralCase{"MySQL", ftBoolean, "yes", "1"},
        TLiteralCase{"MySQL", ftBoolean, "", "null"}, TLiteralCase{"MySQL", ftBoolean, "null", "null"},
        // Each kind's Boolean, read alike from every form of it.
        TLiteralCase{"InterBase", ftBoolean, "true", "TRUE"},
        TLiteralCase{"InterBase", ftBoolean, "0", "FALSE"}, TLiteralCase{"ODBC", ftBoolean, "True", "'1'"},
        TLiteralCase{"SQLite", ftBoolean, "N/A", "null"},
        // A NUL character in the kind's own form (a NUL itself would end the statement).
        TLiteralCase{"SQLite", ftString, {"a\0b", 3}, "('a'||(char(0)||'b'))"},
        TLiteralCase{"MySQL", ftString, {"a\0b", 3}, "'a\\0b'"},
        TLiteralCase{"InterBase", ftString, {"x\0", 2}, "('x'||ascii_char(0))"},
        // A text into a binary column: its UTF-8 bytes, as the write methods bind it (bytea would
        // read a text literal's backslashes as escapes, SQLite keep it as a text).
        TLiteralCase{"PostgreSQL", ftBlob, "c:\\temp\\new", "'\\x633A5C74656D705C6E6577'"},
        TLiteralCase{"SQLite", ftBlob, "ab", "X'6162'"},
        TLiteralCase{"MySQL", ftVarBytes, {"a\0'\xC3\xBC", 5}, "X'610027C3BC'"},
        TLiteralCase{"InterBase", ftBlob, "\r\n", "X'0D0A'"},
        TLiteralCase{"SQLite", ftDate, "2024-03-05", "'2024-03-05'"},
        TLiteralCase{"SQLite", ftDate, "", "null"},
        TLiteralCase{"SQLite", ftDateTime, "0000-00-00 00:00:00.0", "null"}));

// Where the target has no such number the row fails, naming the value: never a silent NULL.
TEST_F(SqlCreatorTest, NonFiniteNumberTheTargetCannotStoreFails) {
    for (const auto& [kind, value] : {std::pair<const char*, const char*>{"SQLite", "NaN"},
                                      {"MySQL", "INF"},
                                      {"MySQL", "NaN"},
                                      {"InterBase", "-INF"},
                                      {"Redshift", "NaN"}}) {
        TFieldProperties props;
        Describe(props, kind, {{"n", ftFloat}});
        TSqlCreator creator;
        creator.SetFieldProperties(&props);
        creator.Prepare();
        bool whole = false;
        try {
            creator.GetValueLiteral(0, value, whole);
            ADD_FAILURE() << kind << " " << value;
        } catch (const EConvertError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + value + "\" is not a finite number"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST_F(SqlCreatorTest, NumberThatDoesNotConvertFails) {
    Describe(Props, "SQLite", {{"n", ftInteger}});
    Creator.SetFieldProperties(&Props);
    Creator.Prepare();
    EXPECT_THROW(Literal(0, "abc"), EConvertError);
    EXPECT_THROW(Literal(0, "12;drop table x"), EConvertError);
    // Notations that no number format gives: neither -5, 5 nor the server's own 31.
    for (const char* text : {"(5)", "(1,234.5)", "5%", "12.5%", "0x1F", "$(3)"})
        EXPECT_THROW(Literal(0, text), EConvertError) << text;
}

TEST_F(SqlCreatorTest, ConfiguredNullTextIsNull) {
    Describe(Props, "SQLite", {{"s", ftString}, {"d", ftDate}});
    Props.NullValues.SetValue("s", "-none-");
    Creator.SetFieldProperties(&Props);
    Creator.Prepare();
    EXPECT_EQ(Literal(0, "-NONE-"), "null");
    EXPECT_EQ(Literal(0, "none"), "'none'");
}

TEST_F(SqlCreatorTest, SubstituteFirstOrEveryOccurrence) {
    Describe(Props, "SQLite", {{"a", ftString}});
    Creator.SetFieldProperties(&Props);
    Creator.Prepare();
    EXPECT_EQ(Creator.SubstituteValue("x=:p_a_0 or y=:p_a_0", 0, "v", false), "x='v' or y=:p_a_0");
    EXPECT_EQ(Creator.SubstituteValue("x=:p_a_0 or y=:p_a_0", 0, "v", true), "x='v' or y='v'");
    // A statement without the parameter stays as it is and the value is not converted.
    EXPECT_EQ(Creator.SubstituteValue("select 1", 0, "v", true), "select 1");
}

// Parameters are located by the lexer: whole tokens only, never inside literals or quoted names.
TEST_F(SqlCreatorTest, SubstitutionFindsParametersByPosition) {
    Describe(Props, "SQLite",
             {{"x", ftString}, {"x values", ftString}, {"a b", ftString}, {"a-b", ftString}});
    Creator.SetFieldProperties(&Props);
    const std::string sql = Creator.GetSql();
    ASSERT_EQ(Creator.GetParamName(2), "p_a_b_0");
    ASSERT_EQ(Creator.GetParamName(3), "p_a_b_0_001");
    std::string s = sql;
    // Column 0's value holds the marker of column 1; column 2's name is a prefix of column 3's.
    s = Creator.SubstituteValue(s, 0, ":p_x_values_0 and :p_a_b_0_001", false);
    s = Creator.SubstituteValue(s, 1, "second", false);
    s = Creator.SubstituteValue(s, 2, "third", false);
    s = Creator.SubstituteValue(s, 3, "fourth", false);
    EXPECT_EQ(s,
              "insert into [T] ([x],[x values],[a b],[a-b]) \r\n  values (':p_x_values_0 and :p_a_b_0_001',"
              "'second','third','fourth') ");
}

TEST_F(SqlCreatorTest, NationalCollationReplacesTheWholeExpression) {
    Describe(Props, "SQL Server", {{"n", ftString}, {"l", ftString}});
    Props.FieldDBTypes.SetValue("n", "nvarchar(20)");
    Props.FieldDBTypes.SetValue("l", "varchar(20)");
    Props.Collations.SetValue("n", "Chinese_PRC_CI_AS");
    Props.Collations.SetValue("l", "Latin1_General_CI_AS");
    Creator.SetFieldProperties(&Props);
    std::string s = Creator.GetSql();
    EXPECT_NE(s.find("convert(nvarchar(20),:p_n_0)"), std::string::npos);
    s = Creator.SubstituteValue(s, 0, "x'y", false);
    s = Creator.SubstituteValue(s, 1, "z", false);
    EXPECT_NE(s.find("values (N'x''y',convert(varchar(20),'z'))"), std::string::npos) << s;
}

TEST_F(SqlCreatorTest, EmptyDateReplacesTheFunctionAroundTheParameter) {
    Describe(Props, "PostgreSQL", {{"d", ftDate}});
    Props.DateFormats.SetValue("d", "DD/MM/YYYY");
    Creator.SetFieldProperties(&Props);
    const std::string sql = Creator.GetSql();
    EXPECT_NE(sql.find("to_timestamp(:p_d_0,'DD/MM/YYYY')"), std::string::npos) << sql;
    EXPECT_NE(
        Creator.SubstituteValue(sql, 0, "05/03/2024", false).find("to_timestamp('05/03/2024','DD/MM/YYYY')"),
        std::string::npos);
    EXPECT_NE(Creator.SubstituteValue(sql, 0, "", false).find("values (null)"), std::string::npos);
}

TEST_F(SqlCreatorTest, TemplateFillsLikeSubstitution) {
    Describe(Props, "MySQL", {{"id", ftInteger}, {"s", ftString}, {"d", ftDate}, {"f", ftFloat}}, "Upsert",
             "id");
    Props.DateFormats.SetValue("d", "%d/%m/%Y");
    Creator.SetFieldProperties(&Props);
    const std::string sql = Creator.GetSql();
    TSqlTemplate t;
    t.Parse(Creator, sql, true);
    // The second row's empty date is a null in place of the whole date expression.
    for (const char* date : {"05/03/2024", ""}) {
        TStringList values;
        values.Add("7");
        values.Add("it's :p_s_0");
        values.Add(date);
        values.Add("");
        std::string bySubstitution = sql;
        for (int i = 0; i < 4; ++i)
            bySubstitution = Creator.SubstituteValue(bySubstitution, i, values[static_cast<size_t>(i)], true);
        std::string filled = "kept ";
        t.Fill(Creator, values, filled);
        EXPECT_EQ(filled, "kept " + bySubstitution) << date;
        EXPECT_EQ(filled.find(":p_id_0"), std::string::npos);
        EXPECT_EQ(filled.find(":p_f_0"), std::string::npos);
        EXPECT_EQ(filled.find("str_to_date") == std::string::npos, *date == '\0') << filled;
    }
}

TEST_F(SqlCreatorTest, NumberFormatIsDetectedOnTheFirstValueAndResetByPrepare) {
    Describe(Props, "SQLite", {{"n", ftFloat}});
    Creator.SetFieldProperties(&Props);
    Creator.Prepare();
    EXPECT_EQ(Creator.ParseNumber(0, "$5", "SQL"), "5");
    EXPECT_EQ(Props.NumberFormats[0], nfDollar);
    Creator.Prepare();
    EXPECT_EQ(Props.NumberFormats[0], nfUndefined);
}

TEST_F(SqlCreatorTest, KindsFromOptionsWhenNoFieldTypes) {
    Describe(Props, "SQLite", {{"d", ftUnknown}, {"n", ftUnknown}});
    Props.DateFormats.SetValue("d", "yyyy-mm-dd");
    TFieldTypeDictionary source{{"n", ftInteger}, {"d", ftString}};
    Creator.SetFieldTypes(source);
    Creator.SetFieldProperties(&Props);
    Creator.Prepare();
    EXPECT_TRUE(Props.IsDateTimeField("d"));
    EXPECT_TRUE(Props.IsNumberField("n"));
    EXPECT_FALSE(Props.IsNumberField("d"));
}

TEST_F(SqlCreatorTest, BinaryLobColumnsAreFlagged) {
    Describe(Props, "SQLite", {{"m", ftMemo}});
    Creator.SetFieldProperties(&Props);
    Creator.Prepare();
    EXPECT_FALSE(Creator.HasBlobFields);
    Describe(Props, "SQLite", {{"m", ftMemo}, {"b", ftBlob}});
    Creator.Prepare();
    EXPECT_TRUE(Creator.HasBlobFields);
    EXPECT_TRUE(Props.IsLobField("m"));
}

TEST_F(SqlCreatorTest, DialectFollowsALaterTypeChange) {
    Describe(Props, "", {{"a", ftString}});
    Creator.SetFieldProperties(&Props);
    EXPECT_THROW(Creator.Prepare(), Exception);
    Props.DBType = "MySQL";
    EXPECT_EQ(Creator.GetSql(), "insert into `T` (`a`) \r\n  values (:p_a_0) ");
}

// A number column of every number type the providers give (NUMERIC and DECIMAL columns come as
// ftFMTBcd) takes an empty or null value as NULL and its numbers as they are, where a text column
// takes the empty text.
TEST_F(SqlCreatorTest, EmptyValueOfEveryNumberTypeIsNull) {
    for (const char* kind : {"PostgreSQL", "MySQL", "SQLite", "InterBase"}) {
        for (TFieldType type :
             {ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint, ftFloat, ftCurrency, ftBCD, ftFMTBcd}) {
            SCOPED_TRACE(std::string(kind) + " " + FieldTypeToName(type));
            Describe(Props, kind, {{"n", type}, {"s", ftString}});
            Creator.SetFieldProperties(&Props);
            Creator.Prepare();
            EXPECT_TRUE(Props.IsNumberField("n"));
            for (const char* empty : {"", " ", "null", "N/A"}) EXPECT_EQ(Literal(0, empty), "null") << empty;
            EXPECT_EQ(Literal(0, "12"), "12");
            EXPECT_EQ(Literal(1, ""), "''");
        }
    }
    // The same for a target described by options, whose number columns come from the source.
    Describe(Props, "PostgreSQL", {{"n", ftUnknown}});
    Creator.SetFieldTypes(TFieldTypeDictionary{{"n", ftFMTBcd}});
    Creator.SetFieldProperties(&Props);
    Creator.Prepare();
    EXPECT_EQ(Literal(0, ""), "null");
    EXPECT_EQ(Literal(0, "9.50"), "9.50");
}

// Whether the dialect's upsert statement can find the rows of the key "id" in a table of these
// keys: SQLite's needs a primary key or unique index on exactly the key; MySQL's also no other
// unique key, since any of them decides; PostgreSQL's and InterBase's (none) look the key up.
struct TFitCase {
    const char* DBType;
    const char* PrimaryKey;                                    // comma-joined columns, "" for none
    std::vector<std::pair<const char*, const char*>> Indexes;  // columns, "UNIQUE" or "NON_UNIQUE"
    bool Fits;
    const char* Key = "id";  // the key of the upsert (UpdateKey)
};
void PrintTo(const TFitCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.DBType) << " " << ::testing::PrintToString(c.Key);
}

class UpsertFits : public ::testing::TestWithParam<TFitCase> {};

TEST_P(UpsertFits, ByTheKeysOfTheTable) {
    const TFitCase& c = GetParam();
    TFieldProperties props;
    Describe(props, c.DBType, {{"id", ftInteger}, {"code", ftString}}, "Upsert", c.Key);
    TSqlCreator creator;
    creator.SetFieldProperties(&props);
    TTableInfo table;
    for (const char* column : {"ID", "CODE", "OTHER"}) table.FieldNames.Add(column);
    for (const std::string& column : SplitString(c.PrimaryKey, ","))
        if (!column.empty()) table.PrimaryKeys.SetValue(column, "-1");
    int n = 0;
    for (const auto& [columns, type] : c.Indexes) {
        const std::string name = "ix" + IntToStr(++n);
        table.IndexColumns.SetValue(name, columns);
        table.IndexTypes.SetValue(name, type);
    }
    EXPECT_EQ(creator.UpsertNeedsUniqueKey(),
              std::string(c.DBType) == "SQLite" || std::string(c.DBType) == "MySQL");
    EXPECT_EQ(creator.UpsertStatementFits(table), c.Fits);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UpsertFits,
    ::testing::Values(TFitCase{"SQLite", "", {}, false}, TFitCase{"SQLite", "ID", {}, true},
                      TFitCase{"SQLite", "ID,CODE", {}, false},
                      TFitCase{"SQLite", "", {{"ID", "UNIQUE"}}, true},
                      TFitCase{"SQLite", "", {{"ID", "NON_UNIQUE"}}, false},
                      TFitCase{"SQLite", "", {{"ID,CODE", "UNIQUE"}}, false},
                      TFitCase{"SQLite", "ID", {{"CODE", "UNIQUE"}}, true}, TFitCase{"MySQL", "", {}, false},
                      TFitCase{"MySQL", "ID", {}, true}, TFitCase{"MySQL", "", {{"ID", "UNIQUE"}}, true},
                      // The primary key listed as an index as well is still one key.
                      TFitCase{"MySQL", "ID", {{"ID", "UNIQUE"}, {"CODE", "NON_UNIQUE"}}, true},
                      TFitCase{"MySQL", "ID", {{"CODE", "UNIQUE"}}, false},
                      TFitCase{"MySQL", "CODE", {{"ID", "UNIQUE"}}, false},
                      // A key of two columns: the table's key must be exactly those two.
                      TFitCase{"SQLite", "ID,CODE", {}, true, "id,code"},
                      TFitCase{"SQLite", "", {{"CODE,ID", "UNIQUE"}}, true, "code, id"},
                      TFitCase{"SQLite", "ID", {}, false, "id,code"},
                      TFitCase{"MySQL", "ID,CODE", {}, true, "id,code"},
                      TFitCase{"MySQL", "ID,CODE", {{"CODE", "UNIQUE"}}, false, "id,code"},
                      TFitCase{"PostgreSQL", "", {}, true}, TFitCase{"InterBase", "", {}, true}));

// The script's INSERT of a key without a row: its values once, the key's value in the look-up.
TEST_F(SqlCreatorTest, InsertIfAbsentText) {
    Describe(Props, "MySQL", {{"name", ftString}, {"id", ftInteger}}, "Upsert", "ID");
    Creator.SetFieldProperties(&Props);
    Creator.Prepare();
    EXPECT_EQ(Creator.GetInsertIfAbsentSql(),
              "insert into `T` (`name`,`id`) \r\n  select :p_name_0,:p_id_0 from (select 1) as one_row\r\n"
              "  where not exists (select 1 from `T` where `id`=:p_id_0)");
    Props.PrimaryKey = "code";
    EXPECT_THROW(Creator.GetInsertIfAbsentSql(), Exception);
}

// A key of two columns finds the row by both of them in every statement, and neither is updated.
TEST_F(SqlCreatorTest, KeyOfTwoColumnsMatchesByBoth) {
    Describe(Props, "SQLite", {{"k", ftInteger}, {"v", ftString}, {"k2", ftInteger}}, "Update", "k, K2");
    Creator.SetFieldProperties(&Props);
    EXPECT_EQ(Creator.GetSql(), "update [T] set [v]=:p_v_0\r\nwhere [k]=:p_k_0 and [k2]=:p_k2_0 ");
    Props.LoadType = "Delete";
    EXPECT_EQ(Creator.GetSql(), "delete from [T] where [k]=:p_k_0 and [K2]=:p_k2_0");
    Props.LoadType = "Upsert";
    EXPECT_EQ(Creator.GetSql(),
              "INSERT INTO [T] ([k],[v],[k2])\r\nVALUES (:p_k_0,:p_v_0,:p_k2_0)\r\n"
              "ON CONFLICT ([k],[k2]) DO UPDATE SET [v]=excluded.[v]");
    EXPECT_EQ(
        Creator.GetInsertIfAbsentSql(),
        "insert into [T] ([k],[v],[k2]) \r\n  select :p_k_0,:p_v_0,:p_k2_0 from (select 1) as one_row\r\n"
        "  where not exists (select 1 from [T] where [k]=:p_k_0 and [k2]=:p_k2_0)");
    // The key alone: both set to themselves.
    Describe(Props, "SQLite", {{"k", ftInteger}, {"k2", ftInteger}}, "Update", "k,k2");
    EXPECT_EQ(Creator.GetSql(),
              "update [T] set [k]=:p_k_0,[k2]=:p_k2_0\r\nwhere [k]=:p_k_0 and [k2]=:p_k2_0 ");
    // A key column that is not written is named.
    Describe(Props, "SQLite", {{"k", ftInteger}, {"v", ftString}}, "Delete", "k,k2");
    try {
        Creator.GetSql();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Target table \"T\" primary key \"k2\" is not in column list.");
    }
    EXPECT_THROW(Creator.GetInsertIfAbsentSql(), Exception);
}

// The key columns of the load type are checked in every row: a row without its key is refused,
// naming the columns.
TEST(KeyValues, ARowWithoutItsKeyIsRefusedNamingTheColumns) {
    TFieldProperties props;
    Describe(props, "MySQL", {{"k", ftInteger}, {"v", ftString}, {"k2", ftInteger}}, "Upsert", "k,k2");
    props.TableName = "pairs";
    TSqlCreator creator;
    creator.SetFieldProperties(&props);
    creator.Prepare();
    auto check = [&](std::vector<std::string> values) {
        TStringList row;
        for (const std::string& v : values) row.Add(v);
        try {
            creator.Fitter().CheckKeyValues(row);
            return std::string("accepted");
        } catch (const Exception& e) {
            return std::string(e.what());
        }
    };
    EXPECT_EQ(check({"1", "", "2"}), "accepted");
    EXPECT_EQ(check({"1", "a", ""}),
              "The row's key column \"k2\" is null or missing, so Upsert cannot match it to a row of table "
              "\"pairs\"");
    EXPECT_EQ(
        check({"", "a", "null"}),
        "The row's key columns \"k\", \"k2\" are null or missing, so Upsert cannot match it to a row of "
        "table \"pairs\"");
    // Rows without a key are added by Append and Replace.
    props.LoadType = "Append";
    creator.Prepare();
    EXPECT_EQ(check({"", "a", ""}), "accepted");
    props.LoadType = "Delete";
    creator.Prepare();
    EXPECT_NE(check({"", "a", "1"}), "accepted");
}

// Only the key is written: the UPDATE sets it to itself rather than nothing.
TEST_F(SqlCreatorTest, UpdateOfTheKeyAloneIsValid) {
    Describe(Props, "SQLite", {{"id", ftInteger}}, "Update", "id");
    Creator.SetFieldProperties(&Props);
    EXPECT_EQ(Creator.GetSql(), "update [T] set [id]=:p_id_0\r\nwhere [id]=:p_id_0 ");
}

// A column that takes any value (SQLite's without a type): the numbers of a number field as
// numbers when their text reads back the same (a double in the form SQLite reads exactly), its
// negative zero and infinities as doubles, binary data as bytes, everything else as texts; a NaN,
// which SQLite keeps as NULL, fails.
TEST_F(SqlCreatorTest, ColumnsThatTakeAnyValueGetEachAsItIs) {
    Describe(Props, "SQLite", {{"n", ftVariant}, {"s", ftVariant}, {"b", ftVariant}}, "Append", "");
    Creator.SetFieldProperties(&Props);
    Creator.Prepare();
    Creator.Fitter().NumberSourceColumns = {true, false, false};
    Creator.Fitter().HexBytesColumns = {false, false, true};
    const struct {
        int Column;
        const char* Value;
        const char* Literal;
    } cases[] = {
        {0, "12", "12"},
        {0, "-7", "-7"},
        {0, "1.5", "1.5"},
        {0, "1e+20", "(95367431640625*power(2e0,20))"},
        {0, "0.000906946", "(8365100375337291*power(2e0,-63))"},
        {0, "007", "'007'"},
        {0, "1.50", "'1.50'"},
        {0, "+1", "'+1'"},
        {0, "-0", "-0e0"},
        {0, "INF", "9e999"},
        {0, "-INF", "-9e999"},
        {0, "99999999999999999999", "'99999999999999999999'"},
        {0, "x", "'x'"},
        {1, "12", "'12'"},
        {1, "txt", "'txt'"},
        {1, "NaN", "'NaN'"},
        {2, "0a12", "X'0a12'"},
        {2, "zz", "'zz'"},
    };
    for (const auto& c : cases) {
        bool whole = false;
        EXPECT_EQ(Creator.GetValueLiteral(c.Column, c.Value, whole), c.Literal) << c.Column << " " << c.Value;
    }
    bool whole = false;
    EXPECT_THROW(Creator.GetValueLiteral(0, "NaN", whole), EConvertError);
}

// Binary data of the source gives an empty text for a null and for binary data of no bytes alike:
// the source's mark tells them apart in a binary column, of varying length (b) or fixed (f), and
// in a key; a text column keeps the empty text, and a binary column from a source of other
// values (s) gets NULL for an empty text with or without the mark.
TEST_F(SqlCreatorTest, TheSourcesNullMarkTellsANullFromBinaryDataOfNoBytes) {
    Describe(Props, "MySQL", {{"b", ftBlob}, {"f", ftBytes}, {"t", ftString}, {"s", ftBlob}}, "Upsert", "b");
    Creator.SetFieldProperties(&Props);
    Creator.Prepare();
    Creator.Fitter().HexBytesColumns = {true, true, true, false};
    const struct {
        int Column;
        const char* Value;
        bool SourceNull;
        const char* Literal;
    } cases[] = {
        {0, "", false, "X''"}, {0, "", true, "null"},  {0, "0a", false, "X'0a'"},
        {1, "", false, "X''"}, {1, "", true, "null"},  {2, "", false, "''"},
        {2, "", true, "''"},   {3, "", false, "null"}, {3, "", true, "null"},
    };
    for (const auto& c : cases) {
        bool whole = false;
        EXPECT_EQ(Creator.GetValueLiteral(c.Column, c.Value, whole, c.SourceNull), c.Literal)
            << c.Column << " '" << c.Value << "' " << c.SourceNull;
        EXPECT_EQ(Creator.Fitter().IsNull(c.Column, c.Value, c.SourceNull), std::string(c.Literal) == "null")
            << c.Column << " '" << c.Value << "' " << c.SourceNull;
    }
    TStringList row;
    for (const char* v : {"", "", "", ""}) row.Add(v);
    const std::vector<bool> marked = {true};
    EXPECT_NO_THROW(Creator.Fitter().CheckKeyValues(row));
    EXPECT_THROW(Creator.Fitter().CheckKeyValues(row, &marked), Exception);
}

}  // namespace
}  // namespace quorlix
