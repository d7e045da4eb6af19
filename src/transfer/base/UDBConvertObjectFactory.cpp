#include "transfer/base/UDBConvertObjectFactory.h"

#include <map>

#include "db/dialect/UDateFormatParser.h"
#include "db/dialect/UDialectKindTable.h"
#include "platform/dac/UDBKind.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDataReader.h"
#include "transfer/base/UDataWriter.h"

namespace quorlix {

int gReadBuffer = 50;
TDBConvertObjectFactory* gDBConvertObjectFactory = nullptr;
TDBConvertObjectFactory* gSourceDBConvertObjectFactory = nullptr;

namespace {

struct TConvertKindRow {
    TDBKind Kind;
    const char* ReaderClass;
    // Chosen by the connection's provider name, so the Azure SQL row is never asked: Azure SQL
    // connects through the "SQL Server" provider.
    const char* WriterClass;
};

constexpr const char* kDefaultReaderClass = "TUniDBReader";
constexpr const char* kDefaultWriterClass = "TUniDBWriter";

constexpr TConvertKindRow kConvertKinds[] = {
    {TDBKind::dkAccess, kDefaultReaderClass, "TAccessWriter"},
    {TDBKind::dkDB2, "TDB2Reader", "TDB2Writer"},
    {TDBKind::dkDBF, kDefaultReaderClass, "TDBFWriter"},
    {TDBKind::dkInterBase, kDefaultReaderClass, "TInterbaseWriter"},
    {TDBKind::dkMySQL, kDefaultReaderClass, "TMysqlWriter"},
    {TDBKind::dkODBC, kDefaultReaderClass, kDefaultWriterClass},
    {TDBKind::dkOracle, kDefaultReaderClass, "TOracleWriter"},
    {TDBKind::dkPostgreSQL, kDefaultReaderClass, "TPostgresWriter"},
    {TDBKind::dkRedshift, kDefaultReaderClass, "TRedshiftWriter"},
    {TDBKind::dkSQLServer, kDefaultReaderClass, "TMsSqlWriter"},
    {TDBKind::dkAzureSQL, kDefaultReaderClass, kDefaultWriterClass},
    {TDBKind::dkSQLite, kDefaultReaderClass, "TSqliteWriter"},
    {TDBKind::dkMongoDB, kDefaultReaderClass, kDefaultWriterClass},
};
static_assert(CoversEveryKind(kConvertKinds));

// The row of a provider name (compared exactly); nullptr for an empty or unknown name.
const TConvertKindRow* ConvertKindRow(const std::string& providerName) {
    const std::optional<TDBKind> kind = FindDBKind(providerName);
    return kind ? &kConvertKinds[KindIndex(*kind)] : nullptr;
}

std::map<std::string, TDBReaderCreator>& ReaderCreators() {
    static std::map<std::string, TDBReaderCreator> creators;
    return creators;
}

std::map<std::string, TDBWriterCreator>& WriterCreators() {
    static std::map<std::string, TDBWriterCreator> creators;
    return creators;
}

[[noreturn]] void RaiseNoClass(const char* method, const std::string& className, const std::string& provider) {
    throw Exception(std::string("TDBConvertObjectFactory.") + method + ": the class " + className +
                    " for the provider \"" + provider + "\" is not available");
}

}  // namespace

std::string TDBConvertObjectFactory::ReaderClassName(const std::string& providerName) {
    const TConvertKindRow* row = ConvertKindRow(providerName);
    return row ? row->ReaderClass : kDefaultReaderClass;
}

std::string TDBConvertObjectFactory::WriterClassName(const std::string& providerName) {
    const TConvertKindRow* row = ConvertKindRow(providerName);
    return row ? row->WriterClass : kDefaultWriterClass;
}

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(const std::string& typeName) {
    const std::optional<TDBKind> kind = FindDBKind(typeName);
    const auto make = kind ? DialectKindRow(*kind).NewDateFormatParser : nullptr;
    return make ? make() : std::make_unique<TDateFormatParser>();
}

void TDBConvertObjectFactory::RegisterReader(const std::string& className, TDBReaderCreator creator) {
    ReaderCreators()[className] = std::move(creator);
}

void TDBConvertObjectFactory::RegisterWriter(const std::string& className, TDBWriterCreator creator) {
    WriterCreators()[className] = std::move(creator);
}

int TDBConvertObjectFactory::ValidFetchRows(int value) { return value >= 1 && value <= 65535 ? value : 50; }

std::string TDBConvertObjectFactory::ProviderName(const char* method) const {
    if (!Connection) throw Exception(std::string("TDBConvertObjectFactory.") + method + ": no target connection");
    return Connection->ProviderName;
}

std::unique_ptr<TDataReader> TDBConvertObjectFactory::MakeReader(const char* method, int fetchRows) {
    const std::string provider = ProviderName(method);
    const std::string className = ReaderClassName(provider);
    const auto it = ReaderCreators().find(className);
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
