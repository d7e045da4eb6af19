#pragma once
// Running a program to its end in a process of its own and reading that process's peak resident
// memory, for the benchmarks that print what a whole run costs. A benchmark's main answers
// `--measure FILE PROGRAM ARGS...` with RunMeasured, so that the measured program starts from a fresh,
// small copy of the benchmark (a process's peak memory starts at that of the process it was started
// from, for posix_spawn and fork alike, and the benchmark itself may hold much).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace quorlix::bench {

struct TChildRun {
    int Status = -1;
    double Seconds = 0;
    long MaxRssKb = 0;
};

// `--measure FILE PROGRAM ARGS...` (argv from FILE on): runs the program and writes its peak
// resident memory (KB) to FILE; the exit status is the program's (128 when a signal ended it).
inline int RunMeasured(char** argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return 127;
    std::ofstream(argv[0]) << usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The program run to its end, with its own peak memory.
inline TChildRun RunChild(const std::string& program, const std::vector<std::string>& args) {
    static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string rssFile =
        (std::filesystem::temp_directory_path() / ("qx_bench_rss_" + std::to_string(getpid()))).string();
    std::vector<std::string> all{self, "--measure", rssFile, program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    TChildRun r;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::ifstream(rssFile) >> r.MaxRssKb;
    std::filesystem::remove(rssFile);
    return r;
}

}  // namespace quorlix::bench
