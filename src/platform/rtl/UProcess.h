#pragma once
// Starting programs without a shell: the program and each argument go to posix_spawnp as they are,
// so no text is ever interpreted by a command interpreter. A program name without "/" is searched
// on PATH. The child inherits the environment and standard error; its standard input is /dev/null.
#include <string>
#include <vector>

namespace quorlix {

class TStringList;

// Runs the program, reads its whole standard output while it runs, waits for its end and returns
// its exit status (128 + the signal number when a signal ended it). Raises Exception naming the
// program and the reason when it cannot be started.
int RunProcess(const std::string& program, const std::vector<std::string>& args, std::string& output);
// Same, with the output put into the list by SetText (with the default line break, CR LF, LF and CR
// each end a line).
int RunProcess(const std::string& program, const std::vector<std::string>& args, TStringList& outputLines);

// Starts the program in a session of its own and returns at once (for xdg-open and the like). Ended
// children are reaped at the next start. Raises as RunProcess does.
void StartDetached(const std::string& program, const std::vector<std::string>& args);

}  // namespace quorlix
