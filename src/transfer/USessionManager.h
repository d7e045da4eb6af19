#pragma once
// Session manager and the logons' batch-file creator. (Filled in with session saving and batch
// files.)

namespace quorlix {

class TLogonBatchFileCreator {
public:
    virtual ~TLogonBatchFileCreator() = default;
};

class TSessionManager {
public:
    virtual ~TSessionManager() = default;
    TLogonBatchFileCreator* BatchFileCreator = nullptr;  // not owned
};

extern TSessionManager* gSessionManager;
extern TLogonBatchFileCreator* gLogonBatchFileCreator;

}  // namespace quorlix
