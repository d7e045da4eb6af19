// Reads a generated JSON array of 10-field objects (1 GiB by default, one element per line, as JSON
// exports write it) record by record through the JSON reader (TJsonReader over the layout reader
// the file gets, the reader protocol as the convert item drives it: HasRow, Next, FilteredValueView
// of every column), next to simdjson reading the same file on its own: blocks of 4 MiB read and cut
// at line ends, each record parsed and every member name and value touched. Our reader is measured
// twice: taking the views the protocol hands out, and as the convert item takes them (each value
// copied into one string kept from row to row, which the writer's SetValue needs). Each run is a
// process of its own, so its peak memory (VmHWM) is its own. Prints MB/s, peak memory, the ratios.
// Usage: bench_json_reader [size in MiB, default 1024] [layout: lines (default) | oneline]
//                          [only: ours | copy | alone | scan (one run in this process, for a
//                          profiler; scan: TJsonDocument::ScanFlatObject in the loop of the parser
//                          alone)]
//        bench_json_reader [size in MiB, default 50] longline
//          a JSON-lines file whose middle line is one record of the given size (an array of
//          objects and a long text), read through the JSON reader for lines of 1/8, 1/4, 1/2 and
//          the whole size; prints the time of each and how it grows (a linear reader takes
//          twice the time for twice the line).
// QX_BENCH_JSON_FILE names a sample file to write once and keep (it is reused when it exists, so
// runs one after another read the same file without writing it again).
#include <fcntl.h>
#include <simdjson.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/UFileUtils.h"
#include "transfer/file/UJsonObjectReader.h"
#include "transfer/file/UJsonReader.h"

using namespace quorlix;

namespace {

long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::strlen(key), key) == 0) return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

double CpuNow() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Objects of 10 members: integers, decimals, texts with escapes and non-ASCII, Booleans, null.
int64_t WriteSample(const std::string& file, int64_t bytes, bool oneLine, int64_t& records) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        std::perror(file.c_str());
        std::exit(1);
    }
    std::string chunk = oneLine ? "[" : "[\n";
    int64_t written = 0;
    records = 0;
    unsigned seed = 12345;
    auto flush = [&] {
        std::fwrite(chunk.data(), 1, chunk.size(), f);
        written += static_cast<int64_t>(chunk.size());
        chunk.clear();
    };
    while (written + static_cast<int64_t>(chunk.size()) < bytes) {
        seed = seed * 1103515245u + 12345u;
        const unsigned r = seed >> 8;
        if (records) chunk += oneLine ? "," : ",\n";
        chunk += "{\"id\":" + std::to_string(records) + ",\"name\":\"name " + std::to_string(r % 100000) +
                 " \\\"quoted\\\"\",\"city\":\"M\xc3\xbcnchen " + std::to_string(r % 977) +
                 "\",\"price\":" + std::to_string(r % 100000) + "." + std::to_string(10 + r % 90) +
                 ",\"qty\":" + std::to_string(r % 1000) + ",\"active\":" + (r % 2 ? "true" : "false") +
                 ",\"code\":\"C" + std::to_string(r) + "\",\"ratio\":" + std::to_string(r % 1000) +
                 "e-3,\"note\":null,\"tag\":\"t" + std::to_string(r % 13) + "\"}";
        ++records;
        if (chunk.size() > (1u << 20)) flush();
    }
    chunk += oneLine ? "]" : "\n]\n";
    flush();
    std::fclose(f);
    return written;
}

struct TRun {
    double Seconds = 0;
    double CpuSeconds = 0;  // user and system time of the run's process
    int64_t Records = 0;
    uint64_t Checksum = 0;
    long PeakKb = 0;
};

// The file in 4 MiB blocks, cut at line ends (the element lines of the array): record(p, n) for
// each line that starts with "{", without its trailing comma.
template <class F>
void ForEachRecordLine(const std::string& file, F&& record) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    std::string block(4u << 20, '\0');
    std::string carry;
    auto parse = [&](const char* p, size_t n) {
        while (n && (p[n - 1] == ',' || p[n - 1] == ' ' || p[n - 1] == '\r')) --n;
        if (!n || p[0] != '{') return;
        record(p, n);
    };
    ssize_t got;
    while ((got = ::read(fd, block.data(), block.size())) > 0) {
        const char* p = block.data();
        const char* end = p + got;
        while (p < end) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!lf) {
                carry.append(p, static_cast<size_t>(end - p));
                break;
            }
            if (!carry.empty()) {
                carry.append(p, static_cast<size_t>(lf - p));
                parse(carry.data(), carry.size());
                carry.clear();
            } else {
                parse(p, static_cast<size_t>(lf - p));
            }
            p = lf + 1;
        }
    }
    if (!carry.empty()) parse(carry.data(), carry.size());
    ::close(fd);
}

void Finish(TRun& run, double start, double cpuStart) {
    run.Seconds = Now() - start;
    run.CpuSeconds = CpuNow() - cpuStart;
    run.PeakKb = StatusKb("VmHWM:");
}

// simdjson on its own: each record copied into a padded string, parsed, every member touched.
TRun ParserAlone(const std::string& file) {
    TRun run;
    const double start = Now();
    const double cpuStart = CpuNow();
    std::string record;
    simdjson::ondemand::parser parser;
    ForEachRecordLine(file, [&](const char* p, size_t n) {
        record.assign(p, n);
        record.reserve(n + simdjson::SIMDJSON_PADDING);
        auto doc = parser.iterate(record.data(), record.size(), record.capacity());
        for (auto field : doc.get_object()) {
            run.Checksum += field.unescaped_key().value().size();
            auto value = field.value();
            if (value.type().value() == simdjson::ondemand::json_type::string)
                run.Checksum += value.get_string().value().size();
            else
                run.Checksum += value.raw_json_token().value().size();
        }
        ++run.Records;
    });
    Finish(run, start, cpuStart);
    return run;
}

// Our record scan (TJsonDocument::ScanFlatObject) in the same loop.
TRun ScanAlone(const std::string& file) {
    TRun run;
    const double start = Now();
    const double cpuStart = CpuNow();
    std::string record;
    TJsonDocument doc;
    std::vector<TJsonDocument::TMemberName> names;
    std::vector<std::string_view> values;
    bool renamed = false;
    ForEachRecordLine(file, [&](const char* p, size_t n) {
        record.assign(p, n);
        if (!doc.ScanFlatObject(record, names, values, renamed)) std::abort();
        for (const std::string_view v : values) run.Checksum += v.size();
        ++run.Records;
    });
    Finish(run, start, cpuStart);
    return run;
}

// copy: each value into one string kept from row to row, as the convert item does.
TRun OurReader(const std::string& file, bool copy) {
    TRun run;
    const double start = Now();
    const double cpuStart = CpuNow();
    TJsonReader reader;
    reader.SetSourceFile(file);
    reader.SourceEncoding = "UTF-8";
    reader.DataItem = "[]";
    reader.ArrayObjectValueMode = "[ARRAY]/{OBJECT}";
    reader.Open();
    const int fields = reader.GetFieldCount();
    if (reader.GetRecordCount() > 0) reader.GotoIndex(0);
    std::string value;
    while (reader.HasRow()) {
        reader.Next();
        for (int i = 0; i < fields; ++i) {
            const std::string_view view = reader.FilteredValueView(i, value);
            if (copy && (view.data() != value.data() || view.size() != value.size())) value.assign(view);
            run.Checksum += view.size();
        }
        ++run.Records;
    }
    reader.Close();
    std::printf("  layout reader: %s, columns %d, estimated records %lld\n",
                reader.ObjectReader() ? reader.ObjectReader()->LayoutName() : "-", fields,
                static_cast<long long>(reader.GetRecordCount()));
    Finish(run, start, cpuStart);
    return run;
}

// Runs one measurement in a child process and brings its figures back through a pipe.
template <class F>
TRun InChild(F&& measure) {
    int fds[2];
    std::fflush(stdout);
    if (::pipe(fds) != 0) std::exit(1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const TRun run = measure();
        if (::write(fds[1], &run, sizeof run) != static_cast<ssize_t>(sizeof run)) std::_Exit(2);
        std::fflush(stdout);
        std::_Exit(0);
    }
    ::close(fds[1]);
    TRun run;
    if (::read(fds[0], &run, sizeof run) != static_cast<ssize_t>(sizeof run))
        std::fprintf(stderr, "child failed\n");
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return run;
}

void Print(const char* title, const TRun& run, int64_t bytes) {
    std::printf("%-34s %lld records  %.2f s (cpu %.2f s)  %.0f MB/s  peak RSS %ld MiB  (checksum %llu)\n",
                title, static_cast<long long>(run.Records), run.Seconds, run.CpuSeconds,
                static_cast<double>(bytes) / 1e6 / run.Seconds, run.PeakKb / 1024,
                static_cast<unsigned long long>(run.Checksum));
}

}  // namespace

// Three records on three lines, the second of about bytes: an array of small objects and a text
// as long as the array.
void WriteLongLineSample(const std::string& file, int64_t bytes) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        std::perror(file.c_str());
        std::exit(1);
    }
    std::string line = "{\"id\":1,\"name\":\"short\",\"items\":[],\"text\":\"a\"}\n";
    line += "{\"id\":2,\"name\":\"long\",\"items\":[";
    const int64_t half = bytes / 2;
    for (int64_t i = 0; static_cast<int64_t>(line.size()) < half; ++i)
        line +=
            (i ? ",{\"k\":" : "{\"k\":") + std::to_string(i) + ",\"v\":\"x" + std::to_string(i % 97) + "\"}";
    line += "],\"text\":\"";
    const size_t textStart = line.size();
    line.resize(
        textStart + static_cast<size_t>(std::max<int64_t>(bytes - static_cast<int64_t>(textStart), 0)), 't');
    line += "\"}\n{\"id\":3,\"name\":\"short\",\"items\":[],\"text\":\"b\"}\n";
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

int LongLines(int64_t mib) {
    const std::string folder = GetTempDir() + "qx_bench_json_" + std::to_string(::getpid());
    ForceDirectories(folder);
    std::printf("JSON lines, the middle one long (an array of objects and a text), through TJsonReader\n");
    double first = 0;
    double firstCpu = 0;
    int64_t firstBytes = 0;
    for (int64_t part : {8, 4, 2, 1}) {
        const int64_t bytes = (mib << 20) / part;
        const std::string file = folder + "/long" + std::to_string(part) + ".json";
        WriteLongLineSample(file, bytes);
        const TRun run = InChild([&] { return OurReader(file, true); });
        std::printf("line of %6.1f MB: %lld records  %.3f s (cpu %.3f s)  %.0f MB/s  peak RSS %ld MiB\n",
                    static_cast<double>(bytes) / 1e6, static_cast<long long>(run.Records), run.Seconds,
                    run.CpuSeconds, static_cast<double>(bytes) / 1e6 / run.Seconds, run.PeakKb / 1024);
        if (!firstBytes) {
            first = run.Seconds;
            firstCpu = run.CpuSeconds;
            firstBytes = bytes;
        } else {
            std::printf("  %.1f times the line, %.1f times the time of the first (cpu %.1f times)\n",
                        static_cast<double>(bytes) / static_cast<double>(firstBytes), run.Seconds / first,
                        run.CpuSeconds / firstCpu);
        }
        DeleteFile(file);
    }
    ::rmdir(folder.c_str());
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[2]) == "longline") return LongLines(std::atoll(argv[1]));
    const int64_t mib = argc > 1 ? std::atoll(argv[1]) : 1024;
    const bool oneLine = argc > 2 && std::string(argv[2]) == "oneline";
    const std::string only = argc > 3 ? argv[3] : "";
    const char* kept = std::getenv("QX_BENCH_JSON_FILE");
    const std::string folder = GetTempDir() + "qx_bench_json_" + std::to_string(::getpid());
    const std::string file = kept && *kept ? std::string(kept) : folder + "/sample.json";
    int64_t records = 0;
    int64_t bytes = 0;
    if (kept && *kept && FileExists(file)) {
        bytes = FileSize(file);
        records = -1;
    } else {
        if (!kept || !*kept) ForceDirectories(folder);
        bytes = WriteSample(file, mib << 20, oneLine, records);
    }
    std::printf("JSON array of 10-field objects, %s: %lld bytes, %lld records; simdjson %s\n",
                oneLine ? "one line" : "one element per line", static_cast<long long>(bytes),
                static_cast<long long>(records), simdjson::get_active_implementation()->name().c_str());
    if (!only.empty()) {
        const TRun run = only == "alone"  ? ParserAlone(file)
                         : only == "scan" ? ScanAlone(file)
                                          : OurReader(file, only == "copy");
        Print(only.c_str(), run, bytes);
    } else {
        // Warm the page cache so that both read the file from memory.
        InChild([&] { return ParserAlone(file); });
        const TRun alone = InChild([&] { return ParserAlone(file); });
        const TRun ours = InChild([&] { return OurReader(file, false); });
        const TRun copied = InChild([&] { return OurReader(file, true); });
        if (!oneLine) Print("simdjson alone (record by record)", alone, bytes);
        Print("TJsonReader (reader protocol)", ours, bytes);
        Print("TJsonReader, values copied", copied, bytes);
        if (!oneLine)
            std::printf("ratio to the parser alone: %.2f (values copied as the convert item does: %.2f)\n",
                        alone.Seconds / ours.Seconds, alone.Seconds / copied.Seconds);
    }
    if (!kept || !*kept) {
        DeleteFile(file);
        ::rmdir(folder.c_str());
    }
    return 0;
}
