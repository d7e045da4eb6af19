#include "platform/dac/UDacLog.h"

#include <utility>

namespace quorlix {

namespace {
// A function-local static: the program may set the sink from another file's static initialiser.
TDacLogSink& Sink() {
    static TDacLogSink sink;
    return sink;
}
TDacLevelLogSink& LevelSink() {
    static TDacLevelLogSink sink;
    return sink;
}
}  // namespace

TDacLogSink SetDacLogSink(TDacLogSink sink) { return std::exchange(Sink(), std::move(sink)); }

void DacLog(const std::string& message) noexcept {
    try {
        if (Sink()) Sink()(message);
    } catch (...) {
        // A report that cannot be written is lost; the caller is usually unwinding already.
    }
}

TDacLevelLogSink SetDacLevelLogSink(TDacLevelLogSink sink) {
    return std::exchange(LevelSink(), std::move(sink));
}

void DacLog(TDacLogLevel level, const std::string& message) noexcept {
    try {
        if (LevelSink())
            LevelSink()(level, message);
        else
            DacLog(message);
    } catch (...) {
        // As above.
    }
}

}  // namespace quorlix
