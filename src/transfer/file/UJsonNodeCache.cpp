/*
 * Caches layout readers in one process-wide map keyed by MakeKey, beside a list of keys in the
 * order they were first stored. Each entry holds the file's change stamp, and IsCached accepts it
 * only while the file's current stamp still matches. GetReader returns a valid cached reader, or
 * builds one with CreateReader and stores it. Eviction follows storage order, not use: Get never
 * moves a key, and replacing an entry keeps its old place in the order.
 */
#include "transfer/file/UJsonNodeCache.h"

#include <list>
#include <unordered_map>

#include "app/UStringUtils.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/UJsonObjectReader.h"

namespace quorlix {

namespace {

struct TCacheEntry {
    std::shared_ptr<TJsonObjectReader> Reader;
    // The file's change stamp taken when the reader was stored.
    std::string Stamp;
};

// Keys in the order they were stored (eviction order) and their entries.
struct TCacheLists {
    std::list<std::string> Order;
    std::unordered_map<std::string, TCacheEntry> Entries;
};

// A function-local static, created on first use.
TCacheLists& Lists() {
    static TCacheLists lists;
    return lists;
}

}  // namespace

// For example, "a=b.json" and "utf-8" give "a__eq__b.json_|_utf-8". KeyFileName undoes this by
// taking the text before the first "_|_" and turning "__eq__" back into "=".
std::string TJsonNodeCache::MakeKey(const std::string& fileName, const std::string& encodingName) {
    return ReplaceAll(fileName + "_|_" + encodingName, "=", "__eq__");
}

std::string TJsonNodeCache::KeyFileName(const std::string& key) {
    const size_t at = key.find("_|_");
    return ReplaceAll(key.substr(0, at), "__eq__", "=");
}

bool TJsonNodeCache::IsCached(const std::string& key) {
    const auto it = Lists().Entries.find(key);
    // The file's stamp is read again on every call, so a file changed since it was stored makes
    // this false.
    return it != Lists().Entries.end() && it->second.Stamp == FileChangeStamp(KeyFileName(key));
}

std::shared_ptr<TJsonObjectReader> TJsonNodeCache::Get(const std::string& key) {
    const auto it = Lists().Entries.find(key);
    // Get does not check the stamp; it returns nullptr for an unknown key.
    return it == Lists().Entries.end() ? nullptr : it->second.Reader;
}

namespace {

void Store(const std::string& key, std::shared_ptr<TJsonObjectReader> reader, const std::string& stamp) {
    TCacheLists& lists = Lists();
    const auto it = lists.Entries.find(key);
    if (it == lists.Entries.end()) {
        while (lists.Entries.size() >= TJsonNodeCache::kMaxReaders) TJsonNodeCache::RemoveOldest();
        lists.Order.push_back(key);
        lists.Entries[key] = TCacheEntry{std::move(reader), stamp};
        return;
    }
    // A changed file: the new reader takes the old one's place (its users keep the old one alive).
    it->second = TCacheEntry{std::move(reader), stamp};
}

}  // namespace

void TJsonNodeCache::Put(const std::string& key, std::shared_ptr<TJsonObjectReader> reader) {
    // The stamp is taken now, not when the reader was built.
    Store(key, std::move(reader), FileChangeStamp(KeyFileName(key)));
}

void TJsonNodeCache::RemoveOldest() {
    TCacheLists& lists = Lists();
    // An empty cache is left as it is.
    if (lists.Order.empty()) return;
    lists.Entries.erase(lists.Order.front());
    lists.Order.pop_front();
}

std::shared_ptr<TJsonObjectReader> TJsonNodeCache::GetReader(const std::string& fileName,
                                                             const std::string& encodingName) {
    const std::string key = MakeKey(fileName, encodingName);
    if (IsCached(key)) return Get(key);
    // The stamp of the file as it was before reading it: a change while it is read shows next time.
    const std::string stamp = FileChangeStamp(fileName);
    // If CreateReader throws, nothing is stored and the error reaches the caller.
    std::shared_ptr<TJsonObjectReader> reader = TJsonObjectReader::CreateReader(fileName, encodingName);
    Store(key, reader, stamp);
    return reader;
}

size_t TJsonNodeCache::Count() { return Lists().Entries.size(); }

// Both the order list and the map are cleared together; readers still held elsewhere stay alive
// through their shared pointers.
void TJsonNodeCache::Clear() {
    Lists().Order.clear();
    Lists().Entries.clear();
}

}  // namespace quorlix
