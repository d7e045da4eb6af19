// Reads a generated 1 GiB UTF-8 text file line by line through TBlockTextReader and prints the
// throughput and the peak memory of the process. The file is written into a fresh temp folder and
// removed at the end. Usage: bench_block_text_reader [size in MiB, default 1024]
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/UBlockTextReader.h"
#include "platform/rtl/UFileUtils.h"

using namespace quorlix;

namespace {

// A memory figure of /proc/self/status in kB: "VmHWM:" the peak resident size, "VmRSS:" the current.
long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::strlen(key), key) == 0) return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

// Lines of varying length, mostly ASCII with some multibyte characters, ended by LF or CR LF.
int64_t WriteSample(const std::string& file, int64_t bytes, int64_t& lines) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        std::perror(file.c_str());
        std::exit(1);
    }
    std::string chunk;
    int64_t written = 0;
    lines = 0;
    unsigned seed = 12345;
    while (written < bytes) {
        chunk.clear();
        while (chunk.size() < (1u << 20)) {
            seed = seed * 1103515245u + 12345u;
            const int len = 20 + static_cast<int>((seed >> 16) % 180);
            chunk += std::to_string(lines) + ";";
            for (int i = 0; i < len; ++i) chunk += static_cast<char>('a' + (i + lines) % 26);
            if (lines % 7 == 0) chunk += ";M\xc3\xbcller;\xe6\x97\xa5\xe6\x9c\xac";
            chunk += (lines % 3 == 0) ? "\r\n" : "\n";
            ++lines;
        }
        std::fwrite(chunk.data(), 1, chunk.size(), f);
        written += static_cast<int64_t>(chunk.size());
    }
    std::fclose(f);
    return written;
}

void Run(const char* title, TBlockTextReader& reader, const std::string& file, int64_t expectedLines) {
    std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak from the current size
    const long rssBefore = StatusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    reader.SetFileName(file);
    reader.SetEncodingName("UTF-8");
    reader.SetStartPosition(0);
    int64_t lines = 0;
    uint64_t checksum = 0;
    while (reader.HasNextLine()) {
        reader.ReadLine();
        checksum += reader.CurrentLine.size();
        ++lines;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double mb = static_cast<double>(reader.FileSize()) / 1048576.0;
    std::printf("%-34s block %4lld MiB  lines %lld%s  %.2f s  %.0f MB/s  peak RSS %ld MiB (before %ld MiB)\n",
                title, static_cast<long long>(reader.BlockSize() >> 20), static_cast<long long>(lines),
                lines == expectedLines ? "" : " (WRONG COUNT)", seconds, mb / seconds,
                StatusKb("VmHWM:") / 1024, rssBefore / 1024);
    (void)checksum;
}

}  // namespace

int main(int argc, char** argv) {
    const int64_t mib = argc > 1 ? std::atoll(argv[1]) : 1024;
    const std::string pattern = GetTempDir() + "qx_bench_reader_XXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string file = std::string(folder.data()) + "/sample.txt";
    int64_t lines = 0;
    const int64_t size = WriteSample(file, mib * 1048576, lines);
    std::printf("file %s: %.0f MiB, %lld lines\n", file.c_str(), static_cast<double>(size) / 1048576.0,
                static_cast<long long>(lines));
    {
        // Sizes chosen by the available memory, as the program uses the reader.
        TBlockTextReader reader;
        Run("default sizes (by available memory)", reader, file, lines);
    }
    {
        TBlockTextReader reader(16 << 20, 0);
        Run("16 MiB blocks, read from the file", reader, file, lines);
    }
    std::remove(file.c_str());
    ::rmdir(folder.data());
    return 0;
}
