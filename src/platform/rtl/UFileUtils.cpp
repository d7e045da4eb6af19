/*
 * Wraps POSIX file calls for reading and writing whole files, for path strings and for folder
 * search. Read and write errors go through RaiseFileError as EInOutError, with the action, the
 * name and the errno text. The query functions report failure as false, -1 or an empty string
 * instead. TFileDescriptor owns a descriptor so that every early throw still closes it.
 */
#include "platform/rtl/UFileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Position of the last "/" (npos when none).
size_t LastDelim(std::string_view s) { return s.rfind(PathDelim); }

// Position of the extension's dot in the name part, npos when none.
size_t ExtDot(std::string_view s) {
    size_t dot = s.rfind('.');
    size_t delim = LastDelim(s);
    if (dot == std::string_view::npos || (delim != std::string_view::npos && dot < delim))
        return std::string_view::npos;
    return dot;
}

// done: the bytes written, also when it raises.
void WriteAll(int fd, std::string_view bytes, const std::string& fileName, size_t& done) {
    // done is updated before any throw, so WriteWith knows how much of an append reached the file.
    done = 0;
    while (done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write that returns zero is raised as EIO so the loop cannot spin forever; an
        // interrupted write is retried.
        if (w <= 0) {
            if (w < 0 && errno == EINTR) continue;
            RaiseFileError("write", fileName, w < 0 ? errno : EIO);
        }
        done += static_cast<size_t>(w);
    }
}

void WriteWith(const std::string& fileName, std::string_view bytes, unsigned mode, int flags) {
    // The mode applies only when open creates the file.
    TFileDescriptor fd(
        ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, static_cast<mode_t>(mode)));
    if (fd.Get() < 0) RaiseFileError("write", fileName, errno);
    struct stat st {};
    const bool regular = ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode);
    // The size before writing is the point a failed append is cut back to. It is used only when
    // fstat succeeded, because otherwise regular is false.
    const off_t before = st.st_size;
    size_t done = 0;
    try {
        WriteAll(fd.Get(), bytes, fileName, done);
    } catch (const EInOutError&) {
        // An append that failed half-way is taken back (a full disk still lets the file shrink), so
        // the file never ends in a cut line; only when nobody else appended meanwhile.
        if ((flags & O_APPEND) && regular && done > 0 &&
            ::lseek(fd.Get(), 0, SEEK_CUR) == before + static_cast<off_t>(done) &&
            ::fstat(fd.Get(), &st) == 0 && st.st_size == before + static_cast<off_t>(done))
            (void)::ftruncate(fd.Get(), before);
        throw;
    }
    // close can report a write error that surfaced late, so its result is checked; Close marks the
    // descriptor closed so the destructor does not close it again.
    if (fd.Close() != 0) RaiseFileError("write", fileName, errno);
}

void Find(const std::string& folder, std::string_view mask, bool recursive, std::vector<std::string>& out) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> files, folders;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string full = folder + name;
        struct stat st {};
        // stat follows links, so a link to a file is listed as a file, and an entry whose target
        // is gone is skipped.
        if (::stat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            struct stat lst {};
            // Folders reached through a link are neither listed nor entered, which keeps recursion
            // out of link cycles.
            if (recursive && ::lstat(full.c_str(), &lst) == 0 && !S_ISLNK(lst.st_mode))
                folders.push_back(full + "/");
        } else if (MatchesMask(name, mask)) {
            files.push_back(std::move(full));
        }
    }
    ::closedir(dir);
    // A folder's own files come first in sorted order, then each subfolder's results, depth-first
    // in sorted folder order. A folder that cannot be opened adds nothing.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    out.insert(out.end(), files.begin(), files.end());
    for (const auto& f : folders) Find(f, mask, recursive, out);
}

}  // namespace

TFileDescriptor::~TFileDescriptor() {
    if (Fd >= 0) ::close(Fd);
}

int TFileDescriptor::Close() {
    // Fd is set to -1 even when close fails.
    int r = ::close(Fd);
    Fd = -1;
    return r;
}

void RaiseFileError(std::string_view action, const std::string& fileName, int err) {
    throw EInOutError("Cannot " + std::string(action) + " file \"" + fileName + "\": " + std::strerror(err));
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& folder) {
    struct stat st {};
    return !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TFileKind GetFileKind(const std::string& fileName) {
    struct stat st {};
    if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0) return TFileKind::fkMissing;
    if (S_ISREG(st.st_mode)) return TFileKind::fkRegular;
    if (S_ISDIR(st.st_mode)) return TFileKind::fkFolder;
    if (S_ISFIFO(st.st_mode)) return TFileKind::fkFifo;
    if (S_ISSOCK(st.st_mode)) return TFileKind::fkSocket;
    if (S_ISBLK(st.st_mode)) return TFileKind::fkBlockDevice;
    // Any file type not matched above is reported as a character device.
    return TFileKind::fkCharDevice;
}

const char* FileKindText(TFileKind kind) {
    switch (kind) {
        case TFileKind::fkMissing: return "missing";
        case TFileKind::fkRegular: return "a regular file";
        case TFileKind::fkFolder: return "a folder";
        case TFileKind::fkFifo: return "a FIFO (named pipe)";
        case TFileKind::fkSocket: return "a socket";
        case TFileKind::fkCharDevice: return "a character device";
        case TFileKind::fkBlockDevice: return "a block device";
    }
    // Reached only for a value outside the enumeration.
    return "missing";
}

bool ForceDirectories(const std::string& folder, unsigned mode) {
    std::string path = ExcludeTrailingPathDelimiter(folder);
    if (path.empty()) return false;
    // For "/a/b/" the path "/a/b" recurses to "/a" and then to "/", which exists, and the folders
    // are made on the way back. A relative "x" has an empty parent and is made directly.
    if (DirectoryExists(path)) return true;
    std::string parent = ExtractFileDir(path);
    if (!parent.empty() && parent != path && !ForceDirectories(parent, mode)) return false;
    // EEXIST is accepted when the path is now a folder, which covers another process creating it
    // in between.
    return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 ||
           (errno == EEXIST && DirectoryExists(path));
}

bool DeleteFile(const std::string& fileName) { return ::unlink(fileName.c_str()) == 0; }

bool RenameFile(const std::string& oldName, const std::string& newName) {
    return ::rename(oldName.c_str(), newName.c_str()) == 0;
}

std::string ExtractFilePath(std::string_view fileName) {
    size_t p = LastDelim(fileName);
    // Keeps the trailing delimiter: "/a/b" gives "/a/". ExtractFileDir below drops it except at
    // the root, so "/a" gives "/".
    return p == std::string_view::npos ? std::string() : std::string(fileName.substr(0, p + 1));
}

std::string ExtractFileDir(std::string_view fileName) {
    size_t p = LastDelim(fileName);
    if (p == std::string_view::npos) return std::string();
    return std::string(fileName.substr(0, p == 0 ? 1 : p));
}

std::string ExtractFileName(std::string_view fileName) {
    size_t p = LastDelim(fileName);
    return std::string(p == std::string_view::npos ? fileName : fileName.substr(p + 1));
}

std::string ExtractFileExt(std::string_view fileName) {
    size_t dot = ExtDot(fileName);
    return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot));
}

std::string ChangeFileExt(std::string_view fileName, std::string_view ext) {
    size_t dot = ExtDot(fileName);
    return std::string(dot == std::string_view::npos ? fileName : fileName.substr(0, dot)) + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string r(path);
    if (r.empty() || r.back() != PathDelim) r.push_back(PathDelim);
    return r;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    std::string r(path);
    while (r.size() > 1 && r.back() == PathDelim) r.pop_back();
    return r;
}

std::string ExpandFileName(std::string_view fileName) {
    std::string path(fileName);
    // Relative names, an empty one included, are joined to the current folder. The result is
    // worked out on the text alone and does not resolve links.
    if (path.empty() || path[0] != PathDelim) {
        char* cwd = ::getcwd(nullptr, 0);
        std::string base = cwd ? cwd : "/";
        std::free(cwd);
        path = IncludeTrailingPathDelimiter(base) + path;
    }
    std::vector<std::string> parts;
    for (const auto& piece : SplitString(path, "/")) {
        if (piece.empty() || piece == ".") continue;
        // A ".." at the root stays at the root: "/../x" gives "/x".
        if (piece == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(piece);
    }
    std::string r = "/" + JoinStrings(parts, "/");
    // A trailing delimiter in the input survives unless the result is the root: "/a/b/../c/" gives
    // "/a/c/".
    if (path.size() > 1 && path.back() == PathDelim && r.size() > 1) r.push_back(PathDelim);
    return r;
}

std::string GetTempDir() {
    const char* t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return IncludeTrailingPathDelimiter(t && *t ? t : "/tmp");
}

int64_t FileSize(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool FileAge(const std::string& fileName, TDateTime& modified) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return false;
    std::tm t{};
    if (!localtime_r(&st.st_mtim.tv_sec, &t)) return false;
    // A leap second is held at 59, and nanoseconds are cut to milliseconds.
    modified = EncodeDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                              t.tm_sec > 59 ? 59 : t.tm_sec, static_cast<int>(st.st_mtim.tv_nsec / 1000000));
    return true;
}

std::string FileChangeStamp(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return std::string();
    // Joins seconds.nanoseconds of the last change, the size and the inode, so two stamps differ
    // when any of these values differs; empty when stat fails.
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_ino);
}

std::string ReadFileBytes(const std::string& fileName) {
    TFileDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) RaiseFileError("open", fileName, errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) RaiseFileError("read", fileName, errno);
    // A folder can be opened for reading, so it is rejected here with EISDIR.
    if (S_ISDIR(st.st_mode)) RaiseFileError("read", fileName, EISDIR);
    std::string bytes;
    // The size only reserves memory. Reading runs until read returns 0, so a file that reports
    // size 0 is still read in full.
    if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd.Get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            RaiseFileError("read", fileName, errno);
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    return bytes;
}

void WriteFileBytes(const std::string& fileName, std::string_view bytes, unsigned mode) {
    WriteWith(fileName, bytes, mode, O_TRUNC);
}

void AppendFileBytes(const std::string& fileName, std::string_view bytes, unsigned mode) {
    WriteWith(fileName, bytes, mode, O_APPEND);
}

bool MatchesMask(std::string_view name, std::string_view mask) {
    // "*.*" matches every name, including one with no dot.
    if (mask == "*.*") return true;
    // Iterative glob with backtracking to the last "*".
    size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

std::vector<std::string> FindFiles(const std::string& folder, std::string_view mask, bool recursive) {
    std::vector<std::string> out;
    // The trailing delimiter lets Find append entry names directly.
    Find(IncludeTrailingPathDelimiter(folder), mask, recursive, out);
    return out;
}

}  // namespace quorlix
