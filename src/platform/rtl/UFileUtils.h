#pragma once
// Files, folders and path texts. Paths are UTF-8 texts split at "/" (PathDelim). File errors raise
// EInOutError whose message names the file and the system's reason:
//   Cannot <action> file "<name>": <reason>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/UDateUtils.h"

namespace quorlix {

inline constexpr char PathDelim = '/';

// Raises EInOutError("Cannot <action> file \"<fileName>\": " + strerror(err)).
[[noreturn]] void RaiseFileError(std::string_view action, const std::string& fileName, int err);

// An open file descriptor, closed by the destructor.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : Fd(fd) {}
    ~TFileDescriptor();
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return Fd; }
    // Closes now and returns what close returned (it reports delayed write errors).
    int Close();

private:
    int Fd;
};

bool FileExists(const std::string& fileName);  // a file (or a link to one), not a folder
bool DirectoryExists(const std::string& folder);
// What a name stands for, links followed (a link to /dev/zero is a character device). fkMissing
// also when it cannot be examined (a folder on the way missing or closed to the user): opening it
// then says why. The files a run reads or writes whole must be regular files, and stat never
// blocks, where opening a FIFO waits for its other end.
enum class TFileKind { fkMissing, fkRegular, fkFolder, fkFifo, fkSocket, fkCharDevice, fkBlockDevice };
TFileKind GetFileKind(const std::string& fileName);
// "a folder", "a FIFO (named pipe)", "a socket", "a character device", "a block device"; "a
// regular file" and "missing" for the other two.
const char* FileKindText(TFileKind kind);
// Creates the folder and every missing parent with the given permission bits (before the umask);
// false when that fails. Folders that exist keep their mode.
bool ForceDirectories(const std::string& folder, unsigned mode = 0777);
// False when the file could not be deleted (missing included).
bool DeleteFile(const std::string& fileName);
// Replaces an existing newName; false on failure.
bool RenameFile(const std::string& oldName, const std::string& newName);

// Path texts, as the platform cut them (the folder part keeps its final "/"):
//   ExtractFilePath("/a/b.txt") = "/a/", ExtractFileDir("/a/b.txt") = "/a",
//   ExtractFileName("/a/b.txt") = "b.txt", ExtractFileExt("/a/b.tar.gz") = ".gz" (empty without
//   a dot in the name part), ChangeFileExt("/a/b.txt", ".ini") = "/a/b.ini".
std::string ExtractFilePath(std::string_view fileName);
std::string ExtractFileDir(std::string_view fileName);
std::string ExtractFileName(std::string_view fileName);
std::string ExtractFileExt(std::string_view fileName);
std::string ChangeFileExt(std::string_view fileName, std::string_view ext);
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);  // "/" stays "/"
// The absolute form of a name relative to the current folder ("." and ".." resolved textually).
std::string ExpandFileName(std::string_view fileName);

// $TMPDIR, else "/tmp", ending with "/".
std::string GetTempDir();

// -1 when the file cannot be examined.
int64_t FileSize(const std::string& fileName);
// Last modification time as local TDateTime; false when the file cannot be examined.
bool FileAge(const std::string& fileName, TDateTime& modified);
// A text that changes whenever the file is rewritten, even within the same second: modification
// time in nanoseconds, size and inode. Empty when the file cannot be examined.
std::string FileChangeStamp(const std::string& fileName);

// Whole files as bytes. WriteFileBytes creates or truncates, AppendFileBytes appends; mode is the
// permission bits (before the umask) of a file they create, 0600 for files that hold secrets; an
// existing file keeps its mode. Write errors raise EInOutError with the file's name and the system's
// reason; an append that fails half-way leaves the file as it was before it.
std::string ReadFileBytes(const std::string& fileName);
void WriteFileBytes(const std::string& fileName, std::string_view bytes, unsigned mode = 0666);
void AppendFileBytes(const std::string& fileName, std::string_view bytes, unsigned mode = 0666);

// True when name matches a mask of "*" (any run), "?" (one byte) and plain bytes; letter case is
// significant, as file names are on Linux. "*.*" matches every name, with or without a dot, as it
// did on the platform.
bool MatchesMask(std::string_view name, std::string_view mask);
// Full names of the files (not folders) in folder whose names match mask, sorted by name; with
// recursive, files in sub-folders too (symbolic links to folders are not followed). A folder that
// cannot be listed gives no names.
std::vector<std::string> FindFiles(const std::string& folder, std::string_view mask = "*",
                                   bool recursive = false);

}  // namespace quorlix
