#include "app/UTxtFileLineCounter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "app/UDateTimeText.h"
#include "app/ULog.h"
#include "app/UTextFileUtil.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

constexpr int64_t kExactByteLimit = 268435456;  // 256 MiB
constexpr size_t kByteChunk = 4194304;          // 4 MiB
constexpr size_t kWideChunk = 67108864;         // 64 MiB

// Reads up to count bytes; fewer only at the end of the file.
size_t ReadFull(int fd, char* buffer, size_t count, const std::string& fileName) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, buffer + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            RaiseFileError("read", fileName, errno);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace

TCountLineResult TTxtFileLineCounter::CountLines(const std::string& fileName) {
    return TTxtFileLineCounter(fileName).Count();
}

TCountLineResult CountFileLines(const std::string& fileName) {
    return TTxtFileLineCounter::CountLines(fileName);
}

TCountLineResult TTxtFileLineCounter::Count() const {
    const std::string encoding = DetectFileEncoding(FileName);
    if (encoding == "UCS-2LE (Unicode Little Endian)") return CountWideLines(0x0A, 0x00);
    if (encoding == "UCS-2BE (Unicode Big Endian)") return CountWideLines(0x00, 0x0A);
    return CountByteLines();
}

TCountLineResult TTxtFileLineCounter::CountByteLines() const {
    TCountLineResult result;
    TFileDescriptor fd(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) RaiseFileError("open", FileName, errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) RaiseFileError("read", FileName, errno);
    const int64_t fileSize = static_cast<int64_t>(st.st_size);
    int64_t limit = kExactByteLimit;
    if (fileSize > limit)
        result.IsEstimate = true;
    else
        limit = fileSize;

    std::vector<char> buffer(kByteChunk);
    int64_t position = 0;
    size_t lastCount = 0;
    char last = 0, beforeLast = 0;
    while (position < limit) {
        const size_t want =
            static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(kByteChunk), limit - position));
        const size_t got = ReadFull(fd.Get(), buffer.data(), want, FileName);
        if (got == 0) break;
        for (const char* p = buffer.data();
             (p = static_cast<const char*>(std::memchr(p, '\n', buffer.data() + got - p))); ++p)
            ++result.LineCount;
        position += static_cast<int64_t>(got);
        lastCount = got;
        last = buffer[got - 1];
        beforeLast = got > 1 ? buffer[got - 2] : 0;
    }

    if (result.IsEstimate) {
        const double e = static_cast<double>(result.LineCount) * static_cast<double>(fileSize) /
                         static_cast<double>(limit);
        result.LineCount = e <= 1000.0 ? static_cast<int64_t>(std::nearbyint(e))
                                       : static_cast<int64_t>(std::nearbyint(e / 1000.0)) * 1000;
    } else if (lastCount == 1) {
        if (last != '\n' && last != '\0') ++result.LineCount;
    } else if (lastCount > 1) {
        if (last != '\n' && !(last == '\0' && beforeLast == '\n')) ++result.LineCount;
    }
    if (result.LineCount == 0 && fileSize > 0) result.LineCount = 1;
    return result;
}

TCountLineResult TTxtFileLineCounter::CountWideLines(uint8_t first, uint8_t second) const {
    TCountLineResult result;
    TFileDescriptor fd(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return result;
    std::vector<char> buffer(kWideChunk);
    size_t lastCount = 0;
    char lastPair[2] = {0, 0};
    for (;;) {
        const size_t got = ReadFull(fd.Get(), buffer.data(), kWideChunk, FileName);
        for (size_t i = 0; i + 1 < got; i += 2)
            if (static_cast<uint8_t>(buffer[i]) == first && static_cast<uint8_t>(buffer[i + 1]) == second)
                ++result.LineCount;
        // The last read that returned bytes decides about a last line without line end (a file of
        // exactly a multiple of the chunk size ends with an empty read).
        if (got > 0) {
            lastCount = got;
            lastPair[0] = got > 1 ? buffer[got - 2] : 0;
            lastPair[1] = buffer[got - 1];
        }
        if (got < kWideChunk) break;
    }
    if (lastCount > 1 &&
        !(static_cast<uint8_t>(lastPair[0]) == first && static_cast<uint8_t>(lastPair[1]) == second))
        ++result.LineCount;
    return result;
}

namespace {

struct TCachedCount {
    TCountLineResult Result;
    std::string TimeText;
};

std::map<std::string, TCachedCount>& CountCache() {
    static std::map<std::string, TCachedCount> cache;
    return cache;
}

}  // namespace

TCountLineResult TFileLineCountCache::GetLineCount(const std::string& fileName) {
    // Nanoseconds and size: a file rewritten within the same second is counted again.
    const std::string timeText = FileChangeStamp(fileName);
    auto& cache = CountCache();
    auto it = cache.find(fileName);
    if (it != cache.end() && it->second.TimeText == timeText) return it->second.Result;
    TCachedCount entry{CountFileLines(fileName), timeText};
    cache[fileName] = entry;
    return entry.Result;
}

void TFileLineCountCache::Clear() { CountCache().clear(); }

void LogFileInfo(const std::string& fileName, bool withLineCount, bool withPreview) {
    if (!FileExists(fileName) || TDebugHelper::IsItemLogged(fileName)) return;
    TLogger& log = TLog::Global();
    log.Debug(fileName);
    log.Debug(GetFileSizeText(fileName));
    int64_t lineCount = 0;
    if (withLineCount || withPreview) lineCount = TFileLineCountCache::GetLineCount(fileName).LineCount;
    if (withLineCount) log.Debug(IntToStr(lineCount) + " lines");
    if (withPreview) log.Debug(GetFilePreviewText(fileName, DetectFileEncoding(fileName), lineCount));
    TDebugHelper::AddLoggedItem(fileName);
}

}  // namespace quorlix
