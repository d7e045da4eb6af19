/*
 * Starts external programs through posix_spawnp, either waiting for them while collecting their
 * standard output or leaving them to run detached. Spawn builds argv, sends standard input to
 * /dev/null, optionally sends standard output to a given descriptor, resets signal handling, and
 * raises when the spawn fails. RunProcess makes a close-on-exec pipe, spawns, reads to EOF, then
 * waits with WaitExit. StartDetached spawns into a new session and records the pid in a
 * mutex-guarded list, which ReapDetached polls before each later start so that ended detached
 * children are collected.
 */
#include "platform/rtl/UProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

extern char** environ;

namespace quorlix {

namespace {

[[noreturn]] void RaiseStartError(const std::string& program, int err) {
    throw Exception("Cannot start program \"" + program + "\": " + std::strerror(err));
}

// Destroys the file actions on every path out of Spawn, including a throw; TSpawnAttr does the
// same for the attributes.
class TSpawnActions {
public:
    TSpawnActions() { posix_spawn_file_actions_init(&Actions); }
    ~TSpawnActions() { posix_spawn_file_actions_destroy(&Actions); }
    TSpawnActions(const TSpawnActions&) = delete;
    TSpawnActions& operator=(const TSpawnActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &Actions; }

private:
    posix_spawn_file_actions_t Actions;
};

class TSpawnAttr {
public:
    TSpawnAttr() { posix_spawnattr_init(&Attr); }
    ~TSpawnAttr() { posix_spawnattr_destroy(&Attr); }
    TSpawnAttr(const TSpawnAttr&) = delete;
    TSpawnAttr& operator=(const TSpawnAttr&) = delete;
    posix_spawnattr_t* Get() { return &Attr; }

private:
    posix_spawnattr_t Attr;
};

// Spawns program with args; stdoutFd (when >= 0) becomes the child's standard output.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, int stdoutFd, bool ownSession) {
    if (program.empty()) throw Exception("Cannot start program: no program name given");
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    // argv[0] is the program name as given, and the list ends with nullptr as exec requires. The
    // pointers come from program and args, which outlive the spawn call.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    TSpawnActions actions;
    posix_spawn_file_actions_addopen(actions.Get(), 0, "/dev/null", O_RDONLY, 0);
    // The child's copy of the pipe's write end becomes descriptor 1. The pipe's own descriptors
    // are close-on-exec, so they do not stay open in the child.
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(actions.Get(), stdoutFd, 1);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Descriptors the program holds open without close-on-exec do not leak into the child.
    posix_spawn_file_actions_addclosefrom_np(actions.Get(), 3);
#endif
    TSpawnAttr attr;
    // The child starts with default signal handling and an empty signal mask.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // Every signal goes back to its default action in the child, including signals the parent
    // ignores, since an ignored signal would otherwise stay ignored across exec.
    posix_spawnattr_setsigdefault(attr.Get(), &all);
    posix_spawnattr_setsigmask(attr.Get(), &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#ifdef POSIX_SPAWN_SETSID
    // With a new session the child is detached from the caller's process group and controlling
    // terminal.
    if (ownSession) flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(attr.Get(), flags);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), actions.Get(), attr.Get(), argv.data(), environ);
    // posix_spawnp returns its error number instead of setting errno.
    if (rc != 0) RaiseStartError(program, rc);
    return pid;
}

int WaitExit(pid_t pid) {
    int status = 0;
    // Retries after a signal interrupts the wait; any other error gives -1.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Signal exits are reported the way shells do: SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::mutex gDetachedLock;
std::vector<pid_t> gDetached;

void ReapDetached() {
    std::lock_guard<std::mutex> guard(gDetachedLock);
    // Walks backwards, so erasing entry i does not shift entries not yet visited.
    for (size_t i = gDetached.size(); i-- > 0;) {
        int status;
        pid_t r = ::waitpid(gDetached[i], &status, WNOHANG);
        // waitpid returns 0 while the child still runs; it returns the pid once it has ended and
        // been collected, or -1 when it can no longer be waited for. The last two cases drop the
        // entry.
        if (r != 0) gDetached.erase(gDetached.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace

int RunProcess(const std::string& program, const std::vector<std::string>& args, std::string& output) {
    output.clear();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) RaiseStartError(program, errno);
    TFileDescriptor readEnd(fds[0]);
    TFileDescriptor writeEnd(fds[1]);
    pid_t pid = Spawn(program, args, writeEnd.Get(), false);
    writeEnd.Close();  // the child holds its own copy; EOF comes when it ends
    char buf[65536];
    int readError = 0;
    // Reading to EOF before waiting matters: a child that writes more than the pipe holds would
    // block, and waiting first would never end.
    while (true) {
        ssize_t n = ::read(readEnd.Get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            readError = errno;
            break;
        }
        if (n == 0) break;
        output.append(buf, static_cast<size_t>(n));
    }
    readEnd.Close();
    // The child is waited for even after a read error, so it is collected before the error is
    // raised.
    int code = WaitExit(pid);
    if (readError != 0)
        throw Exception("Cannot read the output of program \"" + program + "\": " + std::strerror(readError));
    return code;
}

int RunProcess(const std::string& program, const std::vector<std::string>& args, TStringList& outputLines) {
    std::string output;
    int code = RunProcess(program, args, output);
    outputLines.SetText(output);
    return code;
}

void StartDetached(const std::string& program, const std::vector<std::string>& args) {
    // Collects earlier detached children that have ended, so they do not linger as zombies.
    ReapDetached();
    pid_t pid = Spawn(program, args, -1, true);
    // The lock is taken only after the spawn, so a slow or failing spawn never holds it.
    std::lock_guard<std::mutex> guard(gDetachedLock);
    gDetached.push_back(pid);
}

}  // namespace quorlix
