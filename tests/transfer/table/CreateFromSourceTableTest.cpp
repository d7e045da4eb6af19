// A table of one kind recreated on another (and on its own kind) through the destination-table
// command: columns, types, keys, defaults and indexes carried over, and the source's values stored
// by the new table's types. One case per pair of the kinds that run here.
#include <gtest/gtest.h>

#include "QxKindDatabase.h"
#include "db/UTableInfo.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UTableCreator.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UCreateDestTableCommand.h"

namespace quorlix::test {
namespace {

// Every kind is both source and target, itself included.
const TKind kKinds[] = {{"SQLite", ""}, {"PostgreSQL", "PG"}, {"MySQL", "MYSQL"}, {"InterBase", "FB"}};

struct TPair {
    TKind From;
    TKind To;
};

void PrintTo(const TPair& p, std::ostream* os) { *os << p.From.DBType << " to " << p.To.DBType; }

// Gives all ordered pairs, 4 × 4 = 16 cases.
std::vector<TPair> AllPairs() {
    std::vector<TPair> pairs;
    for (const TKind& a : kKinds)
        for (const TKind& b : kKinds) pairs.push_back({a, b});
    return pairs;
}

// The source table's declared types, in the source kind's own words: integer, short text, decimal,
// date, date and time, Boolean, long text.
std::vector<std::string> SourceTypes(const std::string& kind) {
    // Any kind not named here gets the SQLite words at the end.
    if (kind == "PostgreSQL")
        return {"integer", "varchar(40)", "numeric(10,2)", "date", "timestamp", "boolean", "text"};
    if (kind == "MySQL")
        return {"int", "varchar(40)", "decimal(10,2)", "date", "datetime", "boolean", "longtext"};
    if (kind == "InterBase")
        return {"integer",   "varchar(40)", "numeric(10,2)",     "date",
                "timestamp", "boolean",     "blob sub_type text"};
    return {"INTEGER", "VARCHAR(40)", "NUMERIC(10,2)", "DATE", "DATETIME", "BOOLEAN", "TEXT"};
}

// Taken by index with SourceTypes, so the two lists keep the same order.
const char* const kColumns[] = {"id", "name", "price", "born", "seen", "flag", "notes"};

// A value as the kinds write it back, so that two kinds' texts of one value compare equal.
std::string Canonical(const std::string& value) {
    // The numeric check comes first, so "1", "true" and "t" all give "1.0000" and "12.5" gives
    // "12.5000". "2024-01-31T10:20:30.000" becomes "2024-01-31 10:20:30".
    std::string v = Trim(value);
    double d = 0;
    if (TryStrToFloat(v, d)) return FormatV("%.4f", d);
    if (SameText(v, "true") || v == "t") return "1.0000";
    if (SameText(v, "false") || v == "f") return "0.0000";
    if (v.size() > 10 && v[10] == 'T') v[10] = ' ';
    if (v.size() > 19 && v[19] == '.') v = v.substr(0, 19);  // fractions of a second left out
    return v;
}

class CreateFromSourceTable : public ::testing::TestWithParam<TPair> {
protected:
    // Members are built before SetUp runs, so KeepSourceObjects has already saved the global
    // factory that this overwrites.
    void SetUp() override {
        QX_REQUIRE_KIND(GetParam().From);
        QX_REQUIRE_KIND(GetParam().To);
        Source = std::make_unique<TKindDatabase>(GetParam().From);
        Dest = std::make_unique<TKindDatabase>(GetParam().To);
        TDBGlobalStore::SourceDBObjectFactory = Source->Factory.get();
    }

    // The rows of a table, each value canonical, the columns joined by "|".
    std::vector<std::string> Rows(TKindDatabase& db, const std::string& table, const TStringList& names) {
        std::string columns;
        for (const std::string& n : names) columns += (columns.empty() ? "" : ",") + db.Quote(n);
        TUniQuery q(db.Factory->GetConnection());
        q.SetSQL("select " + columns + " from " + db.FullName(table) + " order by 1");
        q.Open();
        std::vector<std::string> rows;
        for (; !q.Eof(); q.Next()) {
            std::string row;
            for (size_t i = 0; i < names.Count(); ++i)
                row += (i ? "|" : "") + Canonical(q.Fields()[i].AsString());
            rows.push_back(row);
        }
        q.Close();
        return rows;
    }

    std::unique_ptr<TKindDatabase> Source;
    std::unique_ptr<TKindDatabase> Dest;
    // Declared last, so it is destroyed before Source, and the global pointer is restored before
    // the factory it points to is freed.
    TRestoreOnExit<TDBObjectFactory*> KeepSourceObjects{
        TDBGlobalStore::SourceDBObjectFactory};  // put back first
};

TEST_P(CreateFromSourceTable, KeepsColumnsTypesKeysAndData) {
    const std::string from = GetParam().From.DBType;
    const std::vector<std::string> types = SourceTypes(from);
    auto q = [&](const char* n) { return Source->Quote(n); };
    // id is the primary key; name is not null with the default 'none'. Each column ends with ", "
    // so the key clause can follow.
    std::string ddl = "create table " + Source->FullName("items") + " (";
    for (size_t i = 0; i < types.size(); ++i) {
        ddl += q(kColumns[i]) + " " + types[i];
        if (i == 0) ddl += " not null";
        if (i == 1) ddl += " default 'none' not null";
        ddl += ", ";
    }
    ddl += "primary key (" + q("id") + "))";
    Source->Exec(ddl);
    // The unique index on name must reappear on the copy.
    Source->Exec("create unique index " + q("ux_items_name") + " on " + Source->FullName("items") + " (" +
                 q("name") + ")");
    // MySQL and SQLite take Boolean literals as 1 and 0; the other kinds take true and false.
    const std::string yes = from == "MySQL" || from == "SQLite" ? "1" : "true";
    const std::string no = from == "MySQL" || from == "SQLite" ? "0" : "false";
    // The doubled quote stores O'x; the notes value holds non-ASCII bytes.
    Source->Exec("insert into " + Source->FullName("items") +
                 " values (1, 'O''x', 12.5, '2024-01-31', "
                 "'2024-01-31 10:20:30', " +
                 yes +
                 ", 'h\xE2\x82\xAC"
                 "llo')");
    // The 5000-character notes value goes into the long-text column.
    Source->Exec("insert into " + Source->FullName("items") +
                 " values (2, 'b', 0.25, '1999-12-31', "
                 "'1999-12-31 23:59:59', " +
                 no + ", '" + std::string(5000, 'x') + "')");

    // If the creation fails, the generated SQL is printed with the failure.
    TCreateDestTableCommand command(*Dest->Factory);
    std::string created;
    ASSERT_NO_THROW(
        command.CreateFromSourceTable(from, Source->Schema, "items", Dest->Schema, "items_copy", created))
        << command.TableCreator->GetSqlText();
    EXPECT_TRUE(SameText(created, "items_copy")) << created;  // Firebird keeps plain names in capitals
    // The indexes are made after the table they belong to.
    command.CreateIndexes();

    std::unique_ptr<TTableInfo> source =
        Source->Factory->GetDictionary()->GetTableInfo(Source->Schema, "items");
    std::unique_ptr<TTableInfo> copy = Dest->Factory->GetDictionary()->GetTableInfo(Dest->Schema, created);
    // Columns must match in number and order; names are compared regardless of case.
    ASSERT_EQ(copy->FieldNames.Count(), source->FieldNames.Count()) << command.TableCreator->GetSqlText();
    for (size_t i = 0; i < copy->FieldNames.Count(); ++i)
        EXPECT_TRUE(SameText(copy->FieldNames[i], source->FieldNames[i])) << copy->FieldNames[i];
    // The copy's own spellings are used, since its names may differ in case.
    const std::string id = copy->FieldNames[0], name = copy->FieldNames[1];
    EXPECT_TRUE(TTableInfo::Flag(copy->PrimaryKeys, id));
    EXPECT_FALSE(TTableInfo::Flag(copy->PrimaryKeys, name));
    EXPECT_TRUE(TTableInfo::Flag(copy->NotNulls, name));
    EXPECT_EQ(copy->DefaultValues.Values(name), "none");
    // Some index must have name as its column and UNIQUE as its type.
    bool unique = false;
    for (size_t i = 0; i < copy->IndexColumns.Count(); ++i)
        unique = unique || (SameText(copy->IndexColumns.ValueFromIndex(i), name) &&
                            copy->IndexTypes.Values(copy->IndexColumns.Names(i)) == "UNIQUE");
    EXPECT_TRUE(unique) << copy->IndexColumns.Text();

    // The source's values, as texts the target converts by the new column types, come back equal.
    TStringList sourceNames, copyNames;
    sourceNames.AddStrings(source->FieldNames);
    copyNames.AddStrings(copy->FieldNames);
    TUniQuery read(Source->Factory->GetConnection());
    read.SetSQL("select * from " + Source->FullName("items"));
    read.Open();
    // Values are read by position, which relies on the column order checked above, and inserted as
    // quoted texts for the target to convert. For example, a MySQL flag read as "1" becomes "true"
    // for a Boolean column, and "true" becomes "1" for an integer column.
    for (; !read.Eof(); read.Next()) {
        std::string values;
        for (size_t i = 0; i < copyNames.Count(); ++i) {
            std::string v = read.Fields()[i].AsString();
            const std::string type = LowerCase(copy->FieldTypes.Values(copyNames[i]));
            if (type == "boolean" && !(SameText(v, "true") || SameText(v, "false")))
                v = StrToIntDef(v, 0) ? "true" : "false";  // a number's truth in a Boolean column
            else if ((type.find("int") != std::string::npos) && (SameText(v, "true") || SameText(v, "false")))
                v = SameText(v, "true") ? "1" : "0";
            values += (i ? ", " : "") + QuotedStr(v);
        }
        Dest->Exec("insert into " + Dest->FullName(created) + " values (" + values + ")");
    }
    read.Close();
    // Both sides pass through Canonical, so 12.5 and 12.50 compare equal.
    EXPECT_EQ(Rows(*Dest, created, copyNames), Rows(*Source, "items", sourceNames))
        << command.TableCreator->GetSqlText();
}

// Names each case like "SQLite_to_PostgreSQL".
INSTANTIATE_TEST_SUITE_P(Kinds, CreateFromSourceTable, ::testing::ValuesIn(AllPairs()), [](const auto& info) {
    std::string name = info.param.From.DBType;
    return name + "_to_" + info.param.To.DBType;
});

}  // namespace
}  // namespace quorlix::test
