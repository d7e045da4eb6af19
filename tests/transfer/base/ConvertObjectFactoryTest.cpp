/*
 * Checks how TDBConvertObjectFactory picks date format parsers, readers and writers from a type or
 * provider name. One parameterised suite maps type names to parser classes.
 * ConvertFactoryWithKinds registers the real reader and writer creators and compares class names.
 * ConvertFactoryWithClasses registers fake creators per kind, plus the std::nullopt slot, and
 * clears the registry in TearDown, because registration goes through static members and would
 * otherwise carry over into later tests. The fakes record the name they were made for, the
 * connection they got and the fetch size, so each test can tell which creator ran and with what.
 */
#include <gtest/gtest.h>

#include <optional>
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
#include "db/dialect/UODBCDateFormatParser.h"
#include "db/dialect/UOracleDateFormatParser.h"
#include "db/dialect/UPostgresDateFormatParser.h"
#include "db/dialect/URedshiftDateFormatParser.h"
#include "db/dialect/USqliteDateFormatParser.h"
#include "platform/dac/UDBKind.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/base/UDataReader.h"
#include "transfer/base/UDataWriter.h"
#include "transfer/read/UUniDBReader.h"
#include "transfer/write/UUniDBWriters.h"

namespace quorlix {
namespace {

// One case is a type name with the exact class its parser must have; names that are not a kind's
// type name expect the base TDateFormatParser.
struct TParserCase {
    const char* TypeName;
    // A reference is enough because typeid results live for the whole program.
    const std::type_info& Class;
};

// Lets gtest show a failing case as its quoted name instead of raw bytes.
void PrintTo(const TParserCase& c, std::ostream* os) { *os << '"' << c.TypeName << '"'; }

// Azure SQL shares the SQL Server dialect but expects the base parser, as do "", MongoDB and the
// names written with the wrong letter case.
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
    {"ODBC", typeid(TODBCDateFormatParser)},
    {"", typeid(TDateFormatParser)},
    {"MongoDB", typeid(TDateFormatParser)},
    {"mysql", typeid(TDateFormatParser)},  // names are compared with their letter case
    {"Sql Server", typeid(TDateFormatParser)},
};

class CreateDateFormatParser : public ::testing::TestWithParam<TParserCase> {};

TEST_P(CreateDateFormatParser, ChoosesTheParserByTypeName) {
    auto parser = TDBConvertObjectFactory::CreateDateFormatParser(GetParam().TypeName);
    ASSERT_NE(parser, nullptr);
    // Compares the exact dynamic class, so a subclass of the expected parser would fail.
    EXPECT_EQ(typeid(*parser), GetParam().Class) << GetParam().TypeName;
}

INSTANTIATE_TEST_SUITE_P(TypeNames, CreateDateFormatParser, ::testing::ValuesIn(kParsers));

// The real readers and writers, on a connection that is never opened.
class ConvertFactoryWithKinds : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDBReaders();
        RegisterDBWriters();
    }
    // ProviderName is changed and the same connection is handed over again for each lookup.
    std::string WriterClass(const std::string& provider) {
        connection.ProviderName = provider;
        factory.SetConnection(&connection);
        return factory.CreateWriter()->ClassName();
    }
    std::string ReaderClass(const std::string& provider) {
        connection.ProviderName = provider;
        factory.SetConnection(&connection);
        return factory.NewReader()->ClassName();
    }
    TUniConnection connection;
    TDBConvertObjectFactory factory;
};

TEST_F(ConvertFactoryWithKinds, ChoosesReaderAndWriterClassesByProviderName) {
    // clang-format off
    const char* const writers[][2] = {
        {"", "TUniDBWriter"},        {"Access", "TAccessWriter"},       {"DB2", "TDB2Writer"},
        {"DBF", "TDBFWriter"},       {"InterBase", "TInterbaseWriter"}, {"MySQL", "TMysqlWriter"},
        {"Oracle", "TOracleWriter"}, {"PostgreSQL", "TPostgresWriter"}, {"SQL Server", "TMsSqlWriter"},
        {"SQLite", "TSqliteWriter"}, {"Redshift", "TRedshiftWriter"},   {"ODBC", "TUniDBWriter"},
        {"sqlite", "TUniDBWriter"},  {"Azure SQL", "TUniDBWriter"},     {"Nope", "TUniDBWriter"},
    };
    // clang-format on
    for (const auto& w : writers) EXPECT_EQ(WriterClass(w[0]), w[1]) << w[0];
    // Among the providers checked here, only DB2 maps to its own reader class; ODBC, "" and the
    // lower-case "db2" all get TUniDBReader.
    EXPECT_EQ(ReaderClass("DB2"), "TDB2Reader");
    EXPECT_EQ(ReaderClass("ODBC"), "TUniDBReader");
    EXPECT_EQ(ReaderClass(""), "TUniDBReader");
    EXPECT_EQ(ReaderClass("db2"), "TUniDBReader");
}

// Class holds the name the fake's creator was registered for, so WriterFor can report which
// registration was used.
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

// Every data method is empty; only the constructor arguments are kept for checking.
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

// Registers fake creators for the duration of a test and takes every creator off again: the
// kinds the fakes stand for, the ODBC kind and every other provider name.
class ConvertFactoryWithClasses : public ::testing::Test {
protected:
    // std::nullopt is the slot used for provider names that match no kind, as WriterFor("") and
    // WriterFor("sqlite") returning "other" show.
    static constexpr std::optional<TDBKind> kFaked[] = {std::nullopt, TDBKind::dkODBC, TDBKind::dkSQLServer,
                                                        TDBKind::dkSQLite};
    void SetUp() override {
        for (const std::optional<TDBKind> kind : kFaked) {
            // The fake's class becomes the kind's type name, for example "SQL Server", so a test
            // compares a provider name directly with the creator that ran.
            const std::string name = kind ? DBKindTypeName(*kind) : "other";
            TDBConvertObjectFactory::RegisterWriter(
                kind, [name](TUniConnection* c) { return std::make_unique<TFakeWriter>(name, c); });
        }
        // Readers are faked only for the std::nullopt slot and ODBC, so NewReader for DB2 finds no
        // reader.
        for (const std::optional<TDBKind> kind : {std::optional<TDBKind>(), std::optional(TDBKind::dkODBC)})
            TDBConvertObjectFactory::RegisterReader(kind, [](TUniConnection* c, int fetchRows) {
                return std::make_unique<TFakeReader>(c, fetchRows);
            });
    }
    void TearDown() override {
        for (const std::optional<TDBKind> kind : kFaked)
            TDBConvertObjectFactory::RegisterWriter(kind, nullptr);
        // AllDBKinds holds only real kinds, so the std::nullopt reader slot is cleared on its own;
        // the writer's std::nullopt slot is cleared through kFaked.
        TDBConvertObjectFactory::RegisterReader(std::nullopt, nullptr);
        for (TDBKind kind : AllDBKinds()) {
            TDBConvertObjectFactory::RegisterWriter(kind, nullptr);
            TDBConvertObjectFactory::RegisterReader(kind, nullptr);
        }
    }
    std::string WriterFor(const std::string& provider) {
        connection.ProviderName = provider;
        factory.SetConnection(&connection);
        auto writer = factory.CreateWriter();
        auto* fake = dynamic_cast<TFakeWriter*>(writer.get());
        EXPECT_NE(fake, nullptr);
        // Shows that the creator was handed the factory's connection.
        EXPECT_EQ(fake->Connection, &connection);
        return fake->Class;
    }
    int FetchRowsFor(int readBuffer) {
        // gReadBuffer is a global; KeepReadBuffer puts its old value back after the test.
        gReadBuffer = readBuffer;
        auto reader = factory.CreateReader();
        // A reference dynamic_cast throws std::bad_cast when the reader is not a fake.
        return dynamic_cast<TFakeReader&>(*reader).FetchRows;
    }
    TUniConnection connection;
    TDBConvertObjectFactory factory;
    TRestoreOnExit<int> KeepReadBuffer{gReadBuffer};  // FetchRowsFor sets it
};

TEST_F(ConvertFactoryWithClasses, CreatesTheWriterOfTheConnectionsProvider) {
    EXPECT_EQ(WriterFor("SQL Server"), "SQL Server");
    EXPECT_EQ(WriterFor("SQLite"), "SQLite");
    EXPECT_EQ(WriterFor("ODBC"), "ODBC");
    EXPECT_EQ(WriterFor(""), "other");
    EXPECT_EQ(WriterFor("sqlite"), "other");  // provider names compare with their letter case
}

TEST_F(ConvertFactoryWithClasses, AMissingWriterIsNamedWithItsProvider) {
    connection.ProviderName = "PostgreSQL";
    factory.SetConnection(&connection);
    try {
        // The message names the method and the provider in quotes, as the expected texts show.
        factory.CreateWriter();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(
            e.what(),
            "TDBConvertObjectFactory.CreateWriter: no writer for the provider \"PostgreSQL\" is available");
    }
    connection.ProviderName = "DB2";
    try {
        // The factory still points at the same connection, so changing ProviderName alone is
        // enough here.
        factory.NewReader();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(),
                     "TDBConvertObjectFactory.NewReader: no reader for the provider \"DB2\" is available");
    }
}

TEST_F(ConvertFactoryWithClasses, ReadersGetTheReadBufferWhenItIsUsable) {
    connection.ProviderName = "ODBC";
    factory.SetConnection(&connection);
    // Values from 1 to 65535 pass through unchanged (1000, 1, 65535); 0, -3 and 70000 fall outside
    // that range and give 50.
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

TEST(DBConvertObjectFactory, WithoutAConnectionNothingIsCreated) {
    TDBConvertObjectFactory factory;
    // Without SetConnection the factory has no provider, so both calls throw.
    EXPECT_THROW(factory.CreateWriter(), Exception);
    EXPECT_THROW(factory.CreateReader(), Exception);
}

}  // namespace
}  // namespace quorlix
