/*
 * Picks the reader, writer and date-format parser classes from a provider or database type name,
 * and builds readers and writers through creator functions registered under class names.
 * ReaderClassName and WriterClassName map the target connection's provider name to a class name.
 * MakeReader and CreateWriter look that name up in process-wide registries filled by
 * RegisterReader and RegisterWriter, and raise when no usable creator is found. CreateReader
 * passes a fetch-row count taken from gReadBuffer and checked by ValidFetchRows, while NewReader
 * passes 0. A class must be registered before the first reader or writer of that class is
 * requested.
 */
#include "transfer/UDBConvertObjectFactory.h"

#include <map>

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
#include "platform/rtl/USysUtils.h"
#include "transfer/UDataReader.h"
#include "transfer/UDataWriter.h"

namespace quorlix {

// Rows per fetch that CreateReader asks for; a value outside 1..65535 is replaced by 50.
int gReadBuffer = 50;
TDBConvertObjectFactory* gDBConvertObjectFactory = nullptr;
TDBConvertObjectFactory* gSourceDBConvertObjectFactory = nullptr;

namespace {

// One row of the provider-to-writer table; both strings are compared and returned as they stand.
struct TWriterClassRow {
    const char* Provider;
    const char* ClassName;
};

// Provider name -> writer class; any provider not listed gets the generic writer.
constexpr TWriterClassRow kWriterClasses[] = {
    {"", "TUniDBWriter"},
    {"Access", "TAccessWriter"},
    {"DB2", "TDB2Writer"},
    {"DBF", "TDBFWriter"},
    {"InterBase", "TInterbaseWriter"},
    {"MySQL", "TMysqlWriter"},
    {"Oracle", "TOracleWriter"},
    {"PostgreSQL", "TPostgresWriter"},
    {"SQL Server", "TMsSqlWriter"},  // Azure SQL connects through this provider
    {"SQLite", "TSqliteWriter"},
    {"Redshift", "TRedshiftWriter"},
};
// Returned when no row matches. Matching is exact and case-sensitive, so both "Firebird" and
// "mysql" get this class.
constexpr const char* kDefaultWriterClass = "TUniDBWriter";

// Lets the parser table hold one plain function pointer per parser type; each call makes a new
// parser.
template <class T>
std::unique_ptr<TDateFormatParser> NewParser() {
    return std::make_unique<T>();
}

struct TParserClassRow {
    const char* TypeName;
    std::unique_ptr<TDateFormatParser> (*Create)();
};

// Database type name -> date-format parser; any other name gets the base parser.
constexpr TParserClassRow kParserClasses[] = {
    {"Access", &NewParser<TAccessDateFormatParser>},
    {"DB2", &NewParser<TDB2DateFormatParser>},
    {"DBF", &NewParser<TDBFDateFormatParser>},
    {"MySQL", &NewParser<TMysqlDateFormatParser>},
    {"Oracle", &NewParser<TOracleDateFormatParser>},
    {"PostgreSQL", &NewParser<TPostgresDateFormatParser>},
    {"SQL Server", &NewParser<TMsSqlDateFormatParser>},
    {"SQLite", &NewParser<TSqliteDateFormatParser>},
    {"Redshift", &NewParser<TRedshiftDateFormatParser>},
    {"InterBase", &NewParser<TInterbaseDateFormatParser>},
};

// A function-local static is built on first use, so a registration made during static
// initialisation still finds the map constructed.
std::map<std::string, TDBReaderCreator>& ReaderCreators() {
    static std::map<std::string, TDBReaderCreator> creators;
    return creators;
}

std::map<std::string, TDBWriterCreator>& WriterCreators() {
    static std::map<std::string, TDBWriterCreator> creators;
    return creators;
}

// Builds a message such as: TDBConvertObjectFactory.CreateWriter: the class TMysqlWriter for the
// provider "MySQL" is not available.
[[noreturn]] void RaiseNoClass(const char* method, const std::string& className, const std::string& provider) {
    throw Exception(std::string("TDBConvertObjectFactory.") + method + ": the class " + className +
                    " for the provider \"" + provider + "\" is not available");
}

}  // namespace

// Only "DB2" has its own reader class; every other provider name, known or not, gets the generic
// reader.
std::string TDBConvertObjectFactory::ReaderClassName(const std::string& providerName) {
    return providerName == "DB2" ? "TDB2Reader" : "TUniDBReader";
}

// The first row whose provider equals providerName exactly wins.
std::string TDBConvertObjectFactory::WriterClassName(const std::string& providerName) {
    for (const TWriterClassRow& row : kWriterClasses)
        if (providerName == row.Provider) return row.ClassName;
    return kDefaultWriterClass;
}

// Each call returns a new parser owned by the caller; an unmatched type name gets the base parser.
std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(const std::string& typeName) {
    for (const TParserClassRow& row : kParserClasses)
        if (typeName == row.TypeName) return row.Create();
    return std::make_unique<TDateFormatParser>();
}

// Registering a class name a second time replaces the earlier creator.
void TDBConvertObjectFactory::RegisterReader(const std::string& className, TDBReaderCreator creator) {
    ReaderCreators()[className] = std::move(creator);
}

void TDBConvertObjectFactory::RegisterWriter(const std::string& className, TDBWriterCreator creator) {
    WriterCreators()[className] = std::move(creator);
}

// For example, 500 stays 500, while 0 and 100000 both become 50.
int TDBConvertObjectFactory::ValidFetchRows(int value) { return value >= 1 && value <= 65535 ? value : 50; }

// Raises before any class lookup when no target connection is set.
std::string TDBConvertObjectFactory::ProviderName(const char* method) const {
    if (!Connection) throw Exception(std::string("TDBConvertObjectFactory.") + method + ": no target connection");
    return Connection->ProviderName;
}

std::unique_ptr<TDataReader> TDBConvertObjectFactory::MakeReader(const char* method, int fetchRows) {
    const std::string provider = ProviderName(method);
    const std::string className = ReaderClassName(provider);
    const auto it = ReaderCreators().find(className);
    // An entry holding an empty creator counts as missing, so the call below never invokes an
    // empty function.
    if (it == ReaderCreators().end() || !it->second) RaiseNoClass(method, className, provider);
    return it->second(Connection, fetchRows);
}

std::unique_ptr<TDataReader> TDBConvertObjectFactory::NewReader() { return MakeReader("NewReader", 0); }

std::unique_ptr<TDataReader> TDBConvertObjectFactory::CreateReader() {
    return MakeReader("CreateReader", ValidFetchRows(gReadBuffer));
}

std::unique_ptr<TDataWriter> TDBConvertObjectFactory::CreateWriter() {
    const std::string provider = ProviderName("CreateWriter");
    const std::string className = WriterClassName(provider);
    const auto it = WriterCreators().find(className);
    if (it == WriterCreators().end() || !it->second) RaiseNoClass("CreateWriter", className, provider);
    return it->second(Connection);
}

}  // namespace quorlix
