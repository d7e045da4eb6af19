/*
 * Tests how TDBConvertObjectFactory chooses classes by a provider or type name: the date format
 * parser it builds, the reader and writer class names it maps to, and the writers and readers it
 * creates through registered creators. Names are matched with their letter case, so "mysql",
 * "sqlite" and "Sql Server" fall back to the generic classes. The fixture registers fake creators
 * for a few class names in SetUp and clears them in TearDown. It also saves and restores the
 * global read buffer, so each test leaves the registry and gReadBuffer as it found them.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "db/dialect/UAccessDateFormatParser.h"
#include "db/dialect/UDB2DateFormatParser.h"
#include "db/dialect/UDBFDateFormatParser.h"
#include "db/dialect/UDateFormatParser.h"
#include "db/dialect/UInterbaseDateFormatParser.h"
#include "db/dialect/UMsSqlDateFormatParser.h"
#include "db/dialect/UMysqlDateFormatParser.h"
#include "db/dialect/UOracleDateFormatParser.h"
#include "db/dialect/UPostgresDateFormatParser.h"
#include "db/dialect/URedshiftDateFormatParser.h"
#include "db/dialect/USqliteDateFormatParser.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/base/UDataReader.h"
#include "transfer/base/UDataWriter.h"

namespace quorlix {
namespace {

// One expected result per type name: Class refers to the object typeid returns, which lives for
// the whole program, so holding a reference in a static table is sound.
struct TParserCase {
    const char* TypeName;
    const std::type_info& Class;
};

// The name is printed in quotes so the case with an empty type name still shows up readably in
// test output.
void PrintTo(const TParserCase& c, std::ostream* os) { *os << '"' << c.TypeName << '"'; }

// The last six rows have no parser of their own: other providers, the empty name, and names that
// differ from a known one only in letter case all get the base TDateFormatParser.
const TParserCase kParsers[] = {
    {"Access", typeid(TAccessDateFormatParser)},
    {"DB2", typeid(TDB2DateFormatParser)},
    {"DBF", typeid(TDBFDateFormatParser)},
    {"MySQL", typeid(TMysqlDateFormatParser)},
    {"Oracle", typeid(TOracleDateFormatParser)},
    {"PostgreSQL", typeid(TPostgresDateFormatParser)},
    {"SQL Server", typeid(TMsSqlDateFormatParser)},
    {"SQLite", typeid(TSqliteDateFormatParser)},
    {"Redshift", typeid(TRedshiftDateFormatParser)},
    {"InterBase", typeid(TInterbaseDateFormatParser)},
    {"Azure SQL", typeid(TDateFormatParser)},
    {"ODBC", typeid(TDateFormatParser)},
    {"", typeid(TDateFormatParser)},
    {"MongoDB", typeid(TDateFormatParser)},
    {"mysql", typeid(TDateFormatParser)},  // names are compared with their letter case
    {"Sql Server", typeid(TDateFormatParser)},
};

class CreateDateFormatParser : public ::testing::TestWithParam<TParserCase> {};

TEST_P(CreateDateFormatParser, ChoosesTheParserByTypeName) {
    auto parser = TDBConvertObjectFactory::CreateDateFormatParser(GetParam().TypeName);
    ASSERT_NE(parser, nullptr);
    // typeid of the dereferenced pointer gives the dynamic type, so the check demands the exact
    // class; a subclass of the expected parser would fail.
    EXPECT_EQ(typeid(*parser), GetParam().Class) << GetParam().TypeName;
}

INSTANTIATE_TEST_SUITE_P(TypeNames, CreateDateFormatParser, ::testing::ValuesIn(kParsers));

TEST(DBConvertObjectFactory, ChoosesReaderAndWriterClassesByProviderName) {
    // Each row maps a provider name to the writer class it expects; "", "ODBC", "Azure SQL" and
    // the lower-case "sqlite" all fall back to TUniDBWriter.
    const char* const writers[][2] = {
        {"", "TUniDBWriter"},           {"Access", "TAccessWriter"},     {"DB2", "TDB2Writer"},
        {"DBF", "TDBFWriter"},          {"InterBase", "TInterbaseWriter"}, {"MySQL", "TMysqlWriter"},
        {"Oracle", "TOracleWriter"},    {"PostgreSQL", "TPostgresWriter"}, {"SQL Server", "TMsSqlWriter"},
        {"SQLite", "TSqliteWriter"},    {"Redshift", "TRedshiftWriter"},  {"ODBC", "TUniDBWriter"},
        {"sqlite", "TUniDBWriter"},     {"Azure SQL", "TUniDBWriter"},
    };
    for (const auto& w : writers) EXPECT_EQ(TDBConvertObjectFactory::WriterClassName(w[0]), w[1]) << w[0];
    EXPECT_EQ(TDBConvertObjectFactory::ReaderClassName("DB2"), "TDB2Reader");
    EXPECT_EQ(TDBConvertObjectFactory::ReaderClassName("ODBC"), "TUniDBReader");
    EXPECT_EQ(TDBConvertObjectFactory::ReaderClassName(""), "TUniDBReader");
}

// Remembers the class name it was registered under and the connection it was handed, so a test can
// tell which creator the factory called and with what.
class TFakeWriter : public TDataWriter {
public:
    explicit TFakeWriter(std::string className, TUniConnection* connection)
        : Class(std::move(className)), Connection(connection) {}
    TStringList& GetFieldNames() override { return Names; }
    std::string GetTargetText() override { return "To Table: " + Class; }
    TStringList Names;
    std::string Class;
    TUniConnection* Connection;
};

// Keeps the connection and fetch row count it was built with; every data method returns empty,
// zero or false, since only construction is checked.
class TFakeReader : public TDataReader {
public:
    TFakeReader(TUniConnection* connection, int fetchRows) : Connection(connection), FetchRows(fetchRows) {}
    void Open() override {}
    void Close() override {}
    void GotoIndex(int64_t) override {}
    bool HasRow() override { return false; }
    void Next() override {}
    std::string GetFieldName(int) override { return ""; }
    std::string GetValue(int) override { return ""; }
    int64_t GetRecordCount() override { return 0; }
    int GetFieldCount() override { return 0; }
    std::string GetSourceText() override { return "From Table: t"; }
    std::string GetBadFileName() override { return ""; }
    TUniConnection* Connection;
    int FetchRows;
};

// Registers fake creators for the duration of a test and takes them off again.
class ConvertFactoryWithClasses : public ::testing::Test {
protected:
    // Only these three writers and the generic reader are registered, so TPostgresWriter and
    // TDB2Reader stay missing for the error test.
    void SetUp() override {
        for (const char* name : {"TUniDBWriter", "TMsSqlWriter", "TSqliteWriter"})
            TDBConvertObjectFactory::RegisterWriter(name, [name](TUniConnection* c) {
                return std::make_unique<TFakeWriter>(name, c);
            });
        TDBConvertObjectFactory::RegisterReader("TUniDBReader", [](TUniConnection* c, int fetchRows) {
            return std::make_unique<TFakeReader>(c, fetchRows);
        });
        SavedReadBuffer = gReadBuffer;
    }
    void TearDown() override {
        for (const char* name : {"TUniDBWriter", "TMsSqlWriter", "TSqliteWriter"})
            TDBConvertObjectFactory::RegisterWriter(name, nullptr);
        TDBConvertObjectFactory::RegisterReader("TUniDBReader", nullptr);
        // FetchRowsFor changes the global read buffer, so it is put back here for the tests that
        // run after.
        gReadBuffer = SavedReadBuffer;
    }
    // Sets the provider, then attaches the connection again before creating the writer, and checks
    // that the writer got that same connection.
    std::string WriterFor(const std::string& provider) {
        connection.ProviderName = provider;
        factory.SetConnection(&connection);
        auto writer = factory.CreateWriter();
        auto* fake = dynamic_cast<TFakeWriter*>(writer.get());
        EXPECT_NE(fake, nullptr);
        EXPECT_EQ(fake->Connection, &connection);
        return fake->Class;
    }
    // The global is set before CreateReader because the reader's fetch size is taken from it at
    // creation.
    int FetchRowsFor(int readBuffer) {
        gReadBuffer = readBuffer;
        auto reader = factory.CreateReader();
        return dynamic_cast<TFakeReader&>(*reader).FetchRows;
    }
    TUniConnection connection;
    TDBConvertObjectFactory factory;
    int SavedReadBuffer = 50;
};

TEST_F(ConvertFactoryWithClasses, CreatesTheWriterOfTheConnectionsProvider) {
    EXPECT_EQ(WriterFor("SQL Server"), "TMsSqlWriter");
    EXPECT_EQ(WriterFor("SQLite"), "TSqliteWriter");
    EXPECT_EQ(WriterFor("ODBC"), "TUniDBWriter");
    EXPECT_EQ(WriterFor(""), "TUniDBWriter");
}

// PostgreSQL maps to TPostgresWriter, which the fixture never registers, so creation throws a
// message that names both the class and the provider.
TEST_F(ConvertFactoryWithClasses, AMissingWriterClassIsNamedWithItsProvider) {
    connection.ProviderName = "PostgreSQL";
    factory.SetConnection(&connection);
    try {
        factory.CreateWriter();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(),
                     "TDBConvertObjectFactory.CreateWriter: the class TPostgresWriter for the provider \"PostgreSQL\" "
                     "is not available");
    }
    connection.ProviderName = "DB2";
    EXPECT_THROW(factory.NewReader(), Exception);
}

// Out-of-range values fall back to 50: 0, -3 and 70000 all give 50, while 1, 1000 and 65535 are
// passed through unchanged.
TEST_F(ConvertFactoryWithClasses, ReadersGetTheReadBufferWhenItIsUsable) {
    connection.ProviderName = "ODBC";
    factory.SetConnection(&connection);
    EXPECT_EQ(FetchRowsFor(0), 50);
    EXPECT_EQ(FetchRowsFor(70000), 50);
    EXPECT_EQ(FetchRowsFor(-3), 50);
    EXPECT_EQ(FetchRowsFor(1000), 1000);
    EXPECT_EQ(FetchRowsFor(1), 1);
    EXPECT_EQ(FetchRowsFor(65535), 65535);
    auto plain = factory.NewReader();  // keeps the class's own fetch size
    EXPECT_EQ(dynamic_cast<TFakeReader&>(*plain).FetchRows, 0);
    EXPECT_EQ(dynamic_cast<TFakeReader&>(*plain).Connection, &connection);
}

// Without SetConnection there is no provider to choose by, so creating either a writer or a reader
// throws.
TEST(DBConvertObjectFactory, WithoutAConnectionNothingIsCreated) {
    TDBConvertObjectFactory factory;
    EXPECT_THROW(factory.CreateWriter(), Exception);
    EXPECT_THROW(factory.CreateReader(), Exception);
}

}  // namespace
}  // namespace quorlix
