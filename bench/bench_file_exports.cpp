// Writes rows of 10 columns through the export writers (delimited text, JSON, xlsx) as a transfer
// does (NewRecord, SetValue for each column, Write; Flush and AfterWork at the end) and prints
// rows/s, the file's size and the peak memory. Each format and row count runs in a child process of
// its own, so that each peak is its own; two row counts show whether the peak grows with the rows.
// Usage: bench_file_exports [rows, default 1000000]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/UFileUtils.h"
#include "transfer/file/UExcelWriter.h"
#include "transfer/file/UJsonWriter.h"
#include "transfer/file/UTxtWriter.h"

// The environment is handed to posix_spawn below, so each child sees the same variables as the
// parent.
extern char** environ;

using namespace quorlix;

namespace {

// Returns the number after the first /proc/self/status line that starts with key (kB for VmHWM,
// the peak resident size), or -1 when no line matches.
long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::strlen(key), key) == 0) return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

struct TColumnDef {
    const char* Name;
    TFieldType Type;
};
// Column names and types given to every writer; their order is the index order RowValues fills.
constexpr TColumnDef kColumns[] = {
    {"id", ftLargeint},    {"name", ftString}, {"price", ftFloat}, {"qty", ftInteger}, {"born", ftString},
    {"active", ftBoolean}, {"city", ftString}, {"code", ftString}, {"score", ftFloat}, {"note", ftString},
};

// The values of row r, as a MongoDB reader gives them.
void RowValues(int64_t r, std::vector<std::string>& v) {
    // Two of the cities carry non-ASCII UTF-8 bytes, so the writers encode multibyte text.
    static const char* const kCities[] = {"Bern", "Z\xc3\xbcrich", "Gen\xc3\xa8ve", "Lugano", "Basel"};
    v[0] = std::to_string(r + 1);
    v[1] = "customer " + std::to_string(r % 9973);
    // No zero padding: r = 12345 gives "23.45", while r = 305 gives "3.5".
    v[2] = std::to_string((r % 10000) / 100) + "." + std::to_string(r % 100);
    v[3] = std::to_string(r % 500);
    v[4] =
        "19" + std::to_string(50 + r % 50) + "-0" + std::to_string(1 + r % 9) + "-1" + std::to_string(r % 10);
    v[5] = (r % 3) ? "true" : "false";
    v[6] = kCities[r % 5];
    v[7] = "C-" + std::to_string(r * 7919 % 1000003);
    v[8] = std::to_string(r % 97) + ".5";
    // Every 11th row, from r = 0, holds a quote, a comma and a CRLF, which the writers must quote
    // or escape.
    v[9] = (r % 11) ? "plain note" : "a \"quoted\", line\r\nbreak";
}

// "csv" and "json" pick their writers, and any other format gets the xlsx writer. The column
// names, types, file and encoding are then set the same way for all three.
std::unique_ptr<TFileWriter> MakeWriter(const std::string& format, const std::string& file) {
    std::unique_ptr<TFileWriter> w;
    if (format == "csv") {
        auto t = std::make_unique<TTxtWriter>();
        t->SetDelimiter(",");
        t->SetQuoteChar('"');
        t->SetHeader(true);
        w = std::move(t);
    } else if (format == "json") {
        auto j = std::make_unique<TJsonWriter>();
        j->SetJsonFormat("Array With Name");
        j->SetArrayName("rows");
        w = std::move(j);
    } else {
        auto x = std::make_unique<TExcelWriter>();
        x->SetSheetName("Rows");
        x->SetDestHeading(true);
        x->SetRecordLimit(0);
        w = std::move(x);
    }
    TStringList names;
    for (const TColumnDef& c : kColumns) {
        names.Add(c.Name);
        w->FieldTypes[c.Name] = c.Type;
    }
    w->SetFieldNames(names);
    w->SourceFieldNames.Assign(names);
    w->SetFileName(file);
    w->SetEncoding("UTF-8");
    return w;
}

// The child: one format, one row count; prints one result line.
int RunOne(const std::string& format, int64_t rows, const std::string& folder) {
    const std::string file = folder + "/out." + (format == "xlsx" ? "xlsx" : format);
    std::unique_ptr<TFileWriter> w = MakeWriter(format, file);
    std::vector<std::string> values(std::size(kColumns));
    const auto t0 = std::chrono::steady_clock::now();
    // The timing starts before BeforeWork, so setup and the closing AfterWork count toward rows/s.
    w->BeforeWork();
    for (int64_t r = 0; r < rows; ++r) {
        RowValues(r, values);
        w->NewRecord();
        for (size_t i = 0; i < values.size(); ++i) w->SetValue(static_cast<int>(i), values[i]);
        w->Write();
    }
    // Only a batch writer is flushed before AfterWork finishes the file.
    if (w->IsBatchWrite()) w->Flush();
    w->AfterWork();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%-5s %9lld rows  %7.2f s  %10.0f rows/s  file %8.1f MiB  peak RSS %7.1f MiB\n",
                format.c_str(), static_cast<long long>(rows), seconds, rows / seconds,
                FileSize(file) / 1048576.0, StatusKb("VmHWM:") / 1024.0);
    std::fflush(stdout);
    // The file is removed only after its size is printed, leaving the folder empty for the
    // parent's rmdir.
    DeleteFile(file);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Child mode is taken only with exactly four arguments: "--one", the format, the row count and
    // the folder.
    if (argc == 5 && std::string(argv[1]) == "--one") return RunOne(argv[2], std::atoll(argv[3]), argv[4]);
    // std::atoll gives 0 for a non-numeric argument.
    const int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    char folderTemplate[] = "/tmp/qx_bench_exports_XXXXXX";
    // mkdtemp replaces the six X characters and creates the folder, returning null on failure.
    const char* folder = ::mkdtemp(folderTemplate);
    if (!folder) {
        std::perror("mkdtemp");
        return 1;
    }
    std::printf("%lld rows of %zu columns per run; temp folder %s\n", static_cast<long long>(rows),
                std::size(kColumns), folder);
    std::fflush(stdout);
    for (const char* format : {"csv", "json", "xlsx"}) {
        // Integer division: 1000000 rows runs 100000 and then 1000000.
        for (const int64_t n : {rows / 10, rows}) {
            const std::string count = std::to_string(n);
            // /proc/self/exe starts this same program again, in child mode.
            const char* args[] = {"/proc/self/exe", "--one", format, count.c_str(), folder, nullptr};
            pid_t pid = 0;
            if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, const_cast<char* const*>(args),
                              environ) != 0) {
                std::perror("posix_spawn");
                return 1;
            }
            // Waiting for each child before the next is spawned keeps the runs from overlapping;
            // the exit status is not examined.
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    ::rmdir(folder);
    return 0;
}
