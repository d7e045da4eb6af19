#pragma once
// TSessionObjectFactory: the four operations the main window and the command line need of the
// session kinds: recognise a session file, open it as the right kind of session, and make the
// executor and the outputer of a run without a window.
#include <memory>
#include <string>

namespace quorlix {

class TTaskSession;
class TSessionExecutor;
class TOutputer;

class TSessionObjectFactory {
public:
    virtual ~TSessionObjectFactory() = default;
    // The file's extension belongs to a registered kind.
    virtual bool IsSessionFileExt(const std::string& fileName) = 0;
    // A new session of the file's kind, loaded from the file; the caller owns it.
    virtual std::unique_ptr<TTaskSession> OpenSession(const std::string& fileName) = 0;
    virtual std::unique_ptr<TSessionExecutor> NewSessionExecutor(const std::string& fileName) = 0;
    virtual std::unique_ptr<TOutputer> NewOutputer(const std::string& sessionFile,
                                                   const std::string& logFile) = 0;
};

}  // namespace quorlix
