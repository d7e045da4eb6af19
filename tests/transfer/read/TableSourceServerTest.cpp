// A relational table as a transfer source, on the real servers: the table source options with the
// source object set and the source convert factory set as a table source needs them, the database
// reader on a table and on queries, read through the reader protocol; counts and values compared
// with a plain query of the same rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ProductModelRows.h"
#include "QxTestDatabase.h"
#include "QxTestEnv.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/base/ULobConvertOptions.h"
#include "transfer/options/UTableSourceOptions.h"
#include "transfer/read/UPartRowDataReader.h"
#include "transfer/read/UUniDBReader.h"
#include "transfer/table/UDBTableStruct.h"

namespace quorlix {
namespace {

using test::UniqueName;

// DBType selects the kind in every factory. Both fields are passed to TTestDatabase, and
// QX_REQUIRE_KIND decides whether the kind can run.
struct TKind {
    const char* DBType;
    const char* Service;  // "" for SQLite
};

// The SQLite row comes first: the unparameterized tests below pick it as kKinds[0].
const TKind kKinds[] = {{"SQLite", ""}, {"PostgreSQL", "PG"}, {"MySQL", "MYSQL"}, {"InterBase", "FB"}};

// Lets gtest print the parameter by its kind name.
void PrintTo(const TKind& kind, std::ostream* os) { *os << kind.DBType; }

// The source database of one kind (a schema, database or file of its own) published as the source
// object set and the source convert factory, removed at the end.
class TSource {
public:
    // Members are built in declaration order. Connection refers to the connection Factory owns, so
    // Factory must come first. Schema and Dir are references into Db, so Db must precede them. The
    // TRestoreOnExit members are declared last, so they are destroyed first and restore the
    // globals before Convert, Db and Factory go away.
    explicit TSource(const TKind& kind)
        : Kind(kind.DBType),
          Factory(kind.DBType),
          Connection(*Factory.GetConnection()),
          Db({kind.DBType, kind.Service}, Connection, "src") {
        // Convert is given the test connection.
        Convert.SetConnection(&Connection);
        RegisterDBReaders();
    }
    // On InterBase the name is upper-cased, for example "items_x" to "ITEMS_X". This keeps the
    // name the test passes around equal to the one the server stores for an unquoted identifier.
    std::string Name(const std::string& name) const { return Kind == "InterBase" ? UpperCase(name) : name; }
    // With no schema (SQLite here) the bare table name is used.
    std::string Qualified(const std::string& table) const {
        return Schema.empty() ? table : Schema + "." + table;
    }

    // The test table: 57 rows of id, name, amount, born, note (every fifth note NULL).
    std::string CreateItems() {
        const std::string table = Name(UniqueName("items"));
        Connection.ExecSQL(
            "create table " + Qualified(table) +
            " (id integer not null primary key, name varchar(40), amount numeric(10,2), born date, "
            "note varchar(300))");
        Connection.StartTransaction();  // one commit for all rows
        for (int i = 1; i <= 57; ++i) {
            // Ids 5, 10, …, 55 get a NULL note. The other notes hold a doubled quote, which SQL
            // reads as one apostrophe, plus non-ASCII bytes, so both travel through the reader.
            const std::string note = i % 5 == 0 ? "null" : "'note " + std::to_string(i) + " it''s \xC3\xA9'";
            // The born day is i % 28 + 1, padded to two digits. For example, i = 9 gives
            // "2020-01-10" and i = 28 gives "2020-01-01". That yields exactly 28 distinct dates,
            // which the grouped query below counts.
            Connection.ExecSQL("insert into " + Qualified(table) + " values (" + std::to_string(i) +
                               ", 'name " + std::to_string(i) + "', " + std::to_string(i) + ".25, '2020-01-" +
                               (i % 28 + 1 < 10 ? "0" : "") + std::to_string(i % 28 + 1) + "', " + note +
                               ")");
        }
        Connection.Commit();
        return table;
    }

    // The rows of sql as a plain query gives them, "null" for NULL, sorted.
    std::vector<std::string> Expected(const std::string& sql) {
        TUniQuery query(&Connection);
        query.ParamCheck = false;
        query.SetSQL(sql);
        query.Open();
        std::vector<std::string> rows;
        while (!query.Eof()) {
            std::string row;
            // Fields are joined with "|" and NULL is written as "null". This is the format ReadAll
            // builds from FilteredValue, so the two results compare directly.
            for (size_t i = 0; i < query.FieldCount(); ++i) {
                const TField& f = query.Fields()[i];
                row += (i ? "|" : "") + (f.IsNull() ? std::string("null") : f.AsString());
            }
            rows.push_back(row);
            query.Next();
        }
        // Neither side guarantees row order, so both the plain query and ReadAll sort before
        // comparing.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::string Kind;
    TDBObjectFactory Factory;
    TUniConnection& Connection;
    test::TTestDatabase Db;
    TDBConvertObjectFactory Convert;
    const std::string& Schema = Db.Schema;
    const test::TTempDir& Dir = Db.Dir;
    // Holds gReadBuffer at 7 while the source lives. The 57 rows then take 9 fetches: 8 full
    // blocks of 7, then 1 row. ReadsTheTableThroughTheReaderProtocol checks that the reader picked
    // up 7.
    TRestoreOnExit<int> ReadBuffer{gReadBuffer, 7};  // small fetch blocks, so reading crosses many of them
    // Publishes the source factories as the globals a table source needs. NeedsTheSourceFactories
    // shows that NewModel throws without them.
    TRestoreOnExit<TDBObjectFactory*> SourceObjects{TDBGlobalStore::SourceDBObjectFactory, &Factory};
    TRestoreOnExit<TDBConvertObjectFactory*> SourceReaders{gSourceDBConvertObjectFactory, &Convert};
};

struct TRead {
    std::vector<std::string> Columns;
    std::vector<std::string> Rows;  // sorted
    int64_t Count = 0;
};

// The reader protocol as the convert item drives it.
TRead ReadAll(TDataReader& reader, bool plain = true) {
    // The range reader is driven with plain false, which skips the RecNo check right after Open.
    TRead r;
    reader.Open();
    if (plain) {
        EXPECT_EQ(reader.GetRecNo(), 0);
    }
    // Names are lower-cased so the upper-case names InterBase reports match the expected lists.
    for (int i = 0; i < reader.GetFieldCount(); ++i) r.Columns.push_back(LowerCase(reader.GetFieldName(i)));
    r.Count = reader.GetRecordCount();
    // The reader is positioned only when the count is above 0. On an empty query, GotoIndex(0)
    // throws "Query is end", as the last block of ReadsQueriesAndCountsThem shows.
    if (r.Count > 0) reader.GotoIndex(0);
    while (reader.HasRow()) {
        reader.Next();
        std::string row;
        for (int i = 0; i < reader.GetFieldCount(); ++i) row += (i ? "|" : "") + reader.FilteredValue(i);
        r.Rows.push_back(row);
    }
    reader.Close();
    std::sort(r.Rows.begin(), r.Rows.end());
    return r;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string s;
    for (size_t i = 0; i < items.size(); ++i) s += (i ? "," : "") + items[i];
    return s;
}

class TableSource : public ::testing::TestWithParam<TKind> {
protected:
    // The kind is checked before a TSource is built.
    void SetUp() override {
        QX_REQUIRE_KIND(GetParam());
        Source = std::make_unique<TSource>(GetParam());
    }
    std::unique_ptr<TTableSourceOptions> Options(const std::string& table) {
        auto options = NewModel<TTableSourceOptions>();
        // The schema is set in both the schema options and the table options.
        options->SchemaOptions->SourceSchema = Source->Schema;
        options->TableOptions->SourceSchema = Source->Schema;
        options->SetItemName(table);
        return options;
    }
    // The cast happens before release, so the object passes from the TDataReader pointer to a
    // TUniDBReader pointer with a single owner throughout.
    std::unique_ptr<TUniDBReader> QueryReader(const std::string& sql) {
        std::unique_ptr<TDataReader> reader = Source->Convert.CreateReader();
        auto* db = dynamic_cast<TUniDBReader*>(reader.get());
        EXPECT_NE(db, nullptr);
        reader.release();
        std::unique_ptr<TUniDBReader> result(db);
        // "Query" makes the reader run Sql as given rather than read a table.
        result->SourceType = "Query";
        result->Sql = sql;
        return result;
    }
    std::unique_ptr<TSource> Source;
};

TEST_P(TableSource, ReadsTheTableThroughTheReaderProtocol) {
    const std::string table = Source->CreateItems();
    auto options = Options(table);
    EXPECT_NE(options->GetItemName().find(", Table: " +
                                          (Source->Schema.empty() ? table : Source->Schema + "." + table)),
              std::string::npos)
        << options->GetItemName();
    EXPECT_EQ(options->GetItemShortName(), table);
    options->PrepareConvert();
    TDataReader* reader = options->DataReader();
    EXPECT_EQ(reader, options->GetOriginDataReader());  // the statement holds the columns: no filter
    EXPECT_EQ(options->DBReader()->GetFetchRows(), 7);
    EXPECT_EQ(LowerCase(options->MetaColumnNames.CommaText()), "id,name,amount,born,note");
    // 10 sample rows of the 57.
    EXPECT_EQ(options->SampleRows.size(), 10u);
    const TRead r = ReadAll(*reader);
    EXPECT_EQ(Joined(r.Columns), "id,name,amount,born,note");
    EXPECT_EQ(r.Count, 57);
    EXPECT_EQ(r.Rows,
              Source->Expected("select id, name, amount, born, note from " + Source->Qualified(table)));
    ASSERT_EQ(r.Rows.size(), 57u);
    // Spot checks that do not depend on the kind.
    const auto row5 = std::find_if(r.Rows.begin(), r.Rows.end(),
                                   [](const std::string& s) { return s.rfind("5|", 0) == 0; });
    ASSERT_NE(row5, r.Rows.end());
    // The first 9 characters are id and name; the note at the end is NULL because 5 % 5 == 0.
    EXPECT_EQ(row5->substr(0, 9), "5|name 5|");
    EXPECT_EQ(row5->substr(row5->size() - 5), "|null");
    EXPECT_EQ(reader->GetSourceText(),
              "From Table: " + (Source->Schema.empty() ? table : Source->Schema + "." + table));
    EXPECT_NE(options->GetDescription().find("Source Field DB Type:"), std::string::npos);
}

TEST_P(TableSource, SelectedColumnsInTheirOrder) {
    const std::string table = Source->CreateItems();
    auto options = Options(table);
    options->PrepareConvert();
    options->ClearColumns();
    // Columns come out in the order AddColumn is called: name before id, whatever their places in
    // the table.
    options->AddColumn(1, options->MetaColumnNames[1]);
    options->AddColumn(0, options->MetaColumnNames[0]);
    options->ConfigDataReader();
    // After ConfigDataReader, the reader's statement is the one GenerateSql builds from the
    // selection.
    EXPECT_EQ(options->DBReader()->Sql, options->GenerateSql());
    const TRead r = ReadAll(*options->DataReader());
    EXPECT_EQ(Joined(r.Columns), "name,id");
    EXPECT_EQ(r.Rows, Source->Expected("select name, id from " + Source->Qualified(table)));
    // Nothing selected at all: every column.
    options->ClearColumns();
    EXPECT_NE(options->GenerateSql().find("select * from"), std::string::npos);
}

TEST_P(TableSource, ReadsQueriesAndCountsThem) {
    const std::string table = Source->CreateItems();
    const std::string from = " from " + Source->Qualified(table);
    {
        // Ids 41 to 57 make 17 rows.
        auto reader = QueryReader("select id, name" + from + " where id > 40");
        const TRead r = ReadAll(*reader);
        EXPECT_EQ(r.Count, 17);
        EXPECT_EQ(r.Rows, Source->Expected("select id, name" + from + " where id > 40"));
        EXPECT_EQ(reader->GetSourceText(), "From Query: select id, name" + from + " where id > 40");
    }
    {
        // Grouped: counted by a statement of its own.
        const std::string sql = "select born, count(*) as n" + from + " group by born";
        auto reader = QueryReader(sql);
        const TRead r = ReadAll(*reader);
        // One row per distinct born date: 28.
        EXPECT_EQ(r.Count, 28);
        EXPECT_EQ(r.Rows, Source->Expected(sql));
    }
    {
        // A row range over the query: skip 10, load 5.
        auto reader = QueryReader("select id" + from + " order by id");
        // The start row is 1-based, so 11 with a count of 5 skips 10 rows and delivers ids 11 to
        // 15. All are two digits, so sorting the strings keeps numeric order.
        TPartRowDataReader range(reader.get(), 11, 5);
        const TRead r = ReadAll(range, false);
        EXPECT_EQ(r.Count, 5);
        EXPECT_EQ(Joined(r.Rows), "11,12,13,14,15");
    }
    {
        // A preview of a query runs the whole query.
        auto reader = QueryReader("select id" + from);
        reader->OpenFirst(10);
        int n = 0;
        while (reader->HasRow()) {
            reader->Next();
            ++n;
        }
        EXPECT_EQ(n, 57);
        reader->Close();
    }
    {
        // No row matches, so the count is 0 and positioning must fail with the reader's message.
        auto reader = QueryReader("select id" + from + " where id < 0");
        reader->Open();
        EXPECT_EQ(reader->GetRecordCount(), 0);
        try {
            reader->GotoIndex(0);
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Query is end");
        }
        reader->Close();
    }
}

TEST_P(TableSource, PreviewOfATableIsLimitedAndTextIsRunAsAScript) {
    const std::string table = Source->CreateItems();
    auto options = Options(table);
    options->ConfigDataReaderForPreview();
    TDBReader* reader = options->DBReader();
    const std::string sql = reader->Sql;
    // Only 10 of the table's 57 rows come back for this preview.
    reader->OpenFirst(10);
    int n = 0;
    while (reader->HasRow()) {
        reader->Next();
        ++n;
    }
    reader->Close();
    EXPECT_EQ(n, 10);
    EXPECT_EQ(reader->Sql, sql);  // the table's statement is kept for the conversion
    // Text that is not a select still runs through Open. It yields no row, and its effect is
    // visible to the plain query that follows.
    auto update = QueryReader("update " + Source->Qualified(table) + " set name = 'changed' where id = 3");
    update->Open();
    EXPECT_FALSE(update->HasRow());
    update->Close();
    EXPECT_EQ(Source->Expected("select name from " + Source->Qualified(table) + " where id = 3"),
              std::vector<std::string>{"changed"});
}

// Test names are the kind names, for example "PostgreSQL".
INSTANTIATE_TEST_SUITE_P(Kinds, TableSource, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<TKind>& info) {
                             return std::string(info.param.DBType);
                         });

// SQLite: long texts of varchar columns are read as TEXT under their own names.
TEST(TableSourceSqlite, LongVarcharColumnsAreCastUnderTheirNames) {
    TSource source(kKinds[0]);
    source.Connection.ExecSQL("create table t (a varchar(300), b varchar(50), c varchar(50), d integer)");
    // b is declared for 50 characters but holds 80, which SQLite accepts. The expected statement
    // casts a and b, while c and d are read as they are.
    source.Connection.ExecSQL("insert into t values ('x', '" + std::string(80, 'y') + "', 'short', 1)");
    auto options = NewModel<TTableSourceOptions>();
    // An empty schema for SQLite's single database.
    options->SchemaOptions->SourceSchema = "";
    options->SetItemName("t");
    options->PrepareConvert();
    const std::string sql = options->GenerateSql();
    EXPECT_EQ(sql, "select CAST ([a] AS TEXT) [a],CAST ([b] AS TEXT) [b],[c],[d] from [t]");
    const TRead r = ReadAll(*options->DataReader());
    EXPECT_EQ(Joined(r.Columns), "a,b,c,d");
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(r.Rows[0], "x|" + std::string(80, 'y') + "|short|1");
}

TEST(TableSourceSqlite, SessionKeysWithOlderNames) {
    TSource source(kKinds[0]);
    source.Connection.ExecSQL("create table orders (id integer, \"first name\" varchar(10))");
    source.Connection.ExecSQL("insert into orders values (1, 'ab')");
    const std::string file = source.Dir.File("s.ini");
    // A session in the older layout: section "Unload" with keys Table and UnloadFields, and CRLF
    // line endings.
    test::WriteWholeFile(file,
                         "[Unload]\r\nSchema=\r\nTable=orders\r\nUnloadFields=\"id\",\"first name\"\r\n");
    auto options = NewModel<TTableSourceOptions>();
    options->LoadFromFile(file, "Unload");
    EXPECT_EQ(options->GetTable(), "orders");
    // "first name" is quoted in CommaText because it contains a space.
    EXPECT_EQ(options->SelectedColumnNames.CommaText(), "id,\"first name\"");
    EXPECT_EQ(options->GenerateSql(), "select [id],[first name] from [orders]");
    // Saved under another section, the table comes back under the key SourceTable. Loading that
    // file must give options equal to the loaded ones.
    options->SaveToFile(source.Dir.File("saved.ini"), "Convert");
    TIniFile ini(source.Dir.File("saved.ini"));
    EXPECT_EQ(ini.ReadString("Convert", "SourceTable", ""), "orders");
    auto again = NewModel<TTableSourceOptions>();
    again->LoadFromFile(source.Dir.File("saved.ini"), "Convert");
    EXPECT_TRUE(again->SameAs(*options));
    EXPECT_NE(options->GetItemName().find(", Table: orders"), std::string::npos);
}

// Each row of the table source's keys (and of its schema and table parts) is compared and comes
// back from a save and load, or says why not (ModelRowsCheck.h).
TEST(TableSourceSqlite, EachRowIsComparedAndComesBackOrSaysWhyNot) {
    TSource source(kKinds[0]);
    source.Connection.ExecSQL("create table orders (id integer)");
    test::TModelRows rows = test::ProductModelRows();
    // SQLite's one schema, named or not.
    rows.Change<TSourceSchemaOptions>("SourceSchema",
                                      [](auto& o) { o.SourceSchema = o.SourceSchema.empty() ? "main" : ""; });
    test::CheckModelRows(
        rows,
        {"table source", [] { return std::shared_ptr<TDataConvertModel>(NewModel<TTableSourceOptions>()); },
         nullptr},
        source.Dir.File("rows.uld"));
}

// Large objects: shortened in a preview, written to files of their own when the options ask so.
TEST(TableSourceSqlite, LobValuesInPreviewAndInFiles) {
    TSource source(kKinds[0]);
    const std::string text = "\xC3\xA9" + std::string(39, 'x');  // 40 characters
    source.Connection.ExecSQL("create table lobs (id integer, t text, b blob)");
    // x'00FF10' is a 3-byte blob literal. Row 2 has a short text and a NULL blob.
    source.Connection.ExecSQL("insert into lobs values (1, '" + text + "', x'00FF10')");
    source.Connection.ExecSQL("insert into lobs values (2, 'short', null)");
    std::unique_ptr<TDataReader> made = source.Convert.CreateReader();
    auto& reader = dynamic_cast<TUniDBReader&>(*made);
    reader.SourceType = "Query";
    reader.Sql = "select id, t, b from lobs order by id";
    reader.OpenFirst(10);
    ASSERT_TRUE(reader.HasRow());
    reader.Next();
    // The preview keeps 32 characters, with the two-byte first character counted as one, followed
    // by " ..." and the "[CLOB] " prefix.
    EXPECT_EQ(reader.GetValue(1), "[CLOB] \xC3\xA9" + std::string(31, 'x') + " ...");
    EXPECT_EQ(reader.GetValue(2), "[BLOB]");
    reader.Next();
    EXPECT_EQ(reader.GetValue(1), "short");
    EXPECT_EQ(reader.GetValue(2), "null");
    reader.Close();

    // The second pass uses Open, not OpenFirst, so values are read in full and lobs are written to
    // files under FolderRoot.
    TBlobUnloadOptions lobs;
    lobs.ToSeparateFile = true;
    lobs.FolderRoot = source.Dir.File("lobs");
    reader.LobOptions = &lobs;
    reader.Open();
    reader.Next();
    EXPECT_EQ(reader.GetValue(1), text);
    // The length form of the std::string constructor is needed because the bytes begin with a
    // zero.
    EXPECT_EQ(reader.GetValue(2), std::string("\x00\xFF\x10", 3));
    const std::string file = reader.FilteredValue(2);
    // FilteredValue gives the file's name, not its content. The name is built from lob 0 and
    // column b.
    EXPECT_EQ(file, lobs.GetLobFileName(0) + ".b.blob");
    EXPECT_EQ(test::ReadWholeFile(file), std::string("\x00\xFF\x10", 3));
    reader.Close();
}

TEST(TableSourceSetup, NeedsTheSourceFactories) {
    // Both globals are null for this test's scope and restored when it ends.
    TRestoreOnExit sourceObjects(TDBGlobalStore::SourceDBObjectFactory, nullptr);
    TRestoreOnExit sourceReaders(gSourceDBConvertObjectFactory, nullptr);
    EXPECT_THROW(NewModel<TTableSourceOptions>(), Exception);
}

TEST(TableSourceSetup, ReadBufferSettings) {
    test::TTempConfigHome home;
    std::filesystem::create_directories(home.ConfigPath());
    // Keeps gReadBuffer as it was, since TDBReadSettings::Load changes it.
    TRestoreOnExit keepReadBuffer(gReadBuffer);
    test::WriteWholeFile(home.ConfigPath() + "config.ini",
                         "[DBRead]\r\nReadBuffer=50\r\n[Unload]\r\nReadBuffer=200\r\n");
    TDBReadSettings::Load();
    // The [Unload] value, 200, wins over the [DBRead] value, 50.
    EXPECT_EQ(gReadBuffer, 200);
    test::WriteWholeFile(home.ConfigPath() + "config.ini", "[DBRead]\r\nReadBuffer=70000\r\n");
    TDBReadSettings::Load();
    // With only [DBRead] ReadBuffer=70000 in the file, ValidFetchRows of the loaded value gives
    // 50.
    EXPECT_EQ(TDBConvertObjectFactory::ValidFetchRows(gReadBuffer), 50);
}

}  // namespace
}  // namespace quorlix
