#pragma once
// Where the data-access layer reports what it cannot raise: a rollback that failed while another
// error was already on its way out. This layer sits below the program's log, so the program points
// the sink at it (app/ULog.cpp does, for the global log); without a sink the report is dropped.
// Set the sink once at start-up, before connections are used; it is called on their thread.
#include <functional>
#include <string>

namespace quorlix {

using TDacLogSink = std::function<void(const std::string& message)>;

// Replaces the sink (an empty one drops the reports); returns the previous one.
TDacLogSink SetDacLogSink(TDacLogSink sink);
// Hands message to the sink; never raises.
void DacLog(const std::string& message) noexcept;

// What a client library itself reports (its warnings), at the level the program's log is to keep
// it at; a sink of its own, set the same way. Without one the report goes to DacLog's.
enum class TDacLogLevel { Debug, Info, Warning, Error };
using TDacLevelLogSink = std::function<void(TDacLogLevel level, const std::string& message)>;
TDacLevelLogSink SetDacLevelLogSink(TDacLevelLogSink sink);
void DacLog(TDacLogLevel level, const std::string& message) noexcept;

}  // namespace quorlix
