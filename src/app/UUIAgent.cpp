/*
 * Holds the global agent pointer; destruction detaches the exception-log appender from every log.
 */
#include "app/UUIAgent.h"

#include "app/ULog.h"

namespace quorlix {

TUIAgent* gUIAgent = nullptr;

TUIAgent::~TUIAgent() {
    if (ExceptionLogAppender) TLog::RemoveAppenderEverywhere(ExceptionLogAppender.get());
}

}  // namespace quorlix
