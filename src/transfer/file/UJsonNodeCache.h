#pragma once
// TJsonNodeCache: the layout readers of recently used JSON files, keyed by file name and encoding and
// checked against the file's change stamp (modification time in nanoseconds, size, inode), so that
// the structure and the reader of one file share one reader and the file is detected and counted
// once. At most 50 readers; the oldest stored goes first.
//
// Readers are shared: the cache hands out shared pointers, so a reader evicted or replaced stays
// alive for whoever still uses it. Main thread only.
#include <memory>
#include <string>

namespace quorlix {

class TJsonObjectReader;

class TJsonNodeCache {
public:
    static constexpr size_t kMaxReaders = 50;

    // The cached reader of the key, or a new one (TJsonObjectReader::CreateReader) stored under it.
    // A reader that CreateReader refuses is not stored; its error passes to the caller.
    static std::shared_ptr<TJsonObjectReader> GetReader(const std::string& fileName,
                                                        const std::string& encodingName);
    // FileName + "_|_" + EncodingName with every "=" replaced by "__eq__".
    static std::string MakeKey(const std::string& fileName, const std::string& encodingName);
    // The file name of a key.
    static std::string KeyFileName(const std::string& key);
    static bool IsCached(const std::string& key);
    static std::shared_ptr<TJsonObjectReader> Get(const std::string& key);
    static void Put(const std::string& key, std::shared_ptr<TJsonObjectReader> reader);
    static void RemoveOldest();
    static size_t Count();
    static void Clear();
};

}  // namespace quorlix
