/*
 * Defines the global session manager and logon batch-file creator pointers, both starting null.
 */
#include "transfer/USessionManager.h"

namespace quorlix {

TSessionManager* gSessionManager = nullptr;
TLogonBatchFileCreator* gLogonBatchFileCreator = nullptr;

}  // namespace quorlix
