/*
 * Keeps one creator slot per database kind for readers and for writers, plus one extra slot for
 * every other provider name. Registration fills a slot, and the factory's make methods look up the
 * slot of the connection's provider name and call its creator with the connection. Date-format
 * parsers come separately, from the dialect kind table, chosen by type name.
 */
#include "transfer/base/UDBConvertObjectFactory.h"

#include <array>

#include "db/dialect/UDateFormatParser.h"
#include "db/dialect/UDialectKindTable.h"
#include "platform/dac/UDBKind.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDataReader.h"
#include "transfer/base/UDataWriter.h"

namespace quorlix {

// Rows per fetch until the settings load; CreateReader checks it on each call.
int gReadBuffer = 50;
TDBConvertObjectFactory* gDBConvertObjectFactory = nullptr;
TDBConvertObjectFactory* gSourceDBConvertObjectFactory = nullptr;

namespace {

// Slot i is the creator of kind i; the last one that of every other provider name.
template <class TCreator>
using TCreatorSlots = std::array<TCreator, kDBKindCount + 1>;

// nullopt, and any name FindDBKind does not know, maps to the last slot.
size_t SlotOf(std::optional<TDBKind> kind) { return kind ? KindIndex(*kind) : kDBKindCount; }

TCreatorSlots<TDBReaderCreator>& ReaderCreators() {
    // A function-local static is built on first use, so registrations made during start-up from
    // other units find it constructed.
    static TCreatorSlots<TDBReaderCreator> creators;
    return creators;
}

TCreatorSlots<TDBWriterCreator>& WriterCreators() {
    static TCreatorSlots<TDBWriterCreator> creators;
    return creators;
}

// The creator registered for a provider name (compared exactly); raises when there is none.
template <class TCreator>
const TCreator& CreatorOf(const TCreatorSlots<TCreator>& creators, const char* method, const char* what,
                          const std::string& provider) {
    // An unknown provider name uses the shared slot, and an empty slot raises.
    const TCreator& creator = creators[SlotOf(FindDBKind(provider))];
    if (!creator)
        throw Exception(std::string("TDBConvertObjectFactory.") + method + ": no " + what +
                        " for the provider \"" + provider + "\" is available");
    return creator;
}

}  // namespace

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(
    const std::string& typeName) {
    const std::optional<TDBKind> kind = FindDBKind(typeName);
    // A kind whose row has no parser maker also gets the base parser.
    const auto make = kind ? DialectKindRow(*kind).NewDateFormatParser : nullptr;
    return make ? make() : std::make_unique<TDateFormatParser>();
}

void TDBConvertObjectFactory::RegisterReader(std::optional<TDBKind> kind, TDBReaderCreator creator) {
    // Assigning replaces an earlier creator, and an empty function clears the slot.
    ReaderCreators()[SlotOf(kind)] = std::move(creator);
}

void TDBConvertObjectFactory::RegisterWriter(std::optional<TDBKind> kind, TDBWriterCreator creator) {
    WriterCreators()[SlotOf(kind)] = std::move(creator);
}

// 0 and 65536 give 50; 100 stays 100.
int TDBConvertObjectFactory::ValidFetchRows(int value) { return value >= 1 && value <= 65535 ? value : 50; }

std::string TDBConvertObjectFactory::ProviderName(const char* method) const {
    if (!Connection)
        throw Exception(std::string("TDBConvertObjectFactory.") + method + ": no target connection");
    return Connection->ProviderName;
}

std::unique_ptr<TDataReader> TDBConvertObjectFactory::MakeReader(const char* method, int fetchRows) {
    // The creator receives the factory's connection and the rows per fetch.
    return CreatorOf(ReaderCreators(), method, "reader", ProviderName(method))(Connection, fetchRows);
}

std::unique_ptr<TDataReader> TDBConvertObjectFactory::NewReader() { return MakeReader("NewReader", 0); }

std::unique_ptr<TDataReader> TDBConvertObjectFactory::CreateReader() {
    return MakeReader("CreateReader", ValidFetchRows(gReadBuffer));
}

std::unique_ptr<TDataWriter> TDBConvertObjectFactory::CreateWriter() {
    return CreatorOf(WriterCreators(), "CreateWriter", "writer", ProviderName("CreateWriter"))(Connection);
}

}  // namespace quorlix
