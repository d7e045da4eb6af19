/*
 * Turns the provider option into a connect bound, formats server names and the no-answer error,
 * and times one connect attempt. TConnectDeadline measures on steady_clock, so a change of the
 * wall clock does not move the bound.
 */
#include "platform/dac/UConnectTimeout.h"

#include "platform/dac/UUniProvider.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

int ConnectTimeoutSeconds(const TStringList* options) {
    int seconds = 0;
    // Text that is not a number, zero or negative gives the default 15; "30" gives 30.
    if (TryStrToInt(Trim(ProviderOption(options, "ConnectionTimeout")), seconds) && seconds > 0)
        return seconds;
    return kDefaultConnectTimeout;
}

std::string ServerAddress(const std::string& host, int port) {
    std::string server = Trim(host).empty() ? std::string("localhost") : Trim(host);
    if (port <= 0) return server;
    // An IPv6 address keeps its own colons apart from the port's.
    if (server.find(':') != std::string::npos && server.front() != '[') server = "[" + server + "]";
    return server + ":" + IntToStr(port);
}

EDatabaseError NoAnswerError(const std::string& server, int milliseconds, const std::string& clientText) {
    // Rounds up: 1500 ms reports 2 seconds, 1 ms reports 1.
    const int seconds = (milliseconds + 999) / 1000;
    std::string text = "The server " + server + " did not answer in time (waited " + IntToStr(seconds) +
                       (seconds == 1 ? " second)." : " seconds).");
    const std::string detail = Trim(clientText);
    if (!detail.empty()) {
        // Drops the closing full stop, giving "(waited 2 seconds): <client text>".
        text.pop_back();
        text += ": " + detail;
    }
    return EDatabaseError(text);
}

TConnectDeadline::TConnectDeadline(int milliseconds)
    : Start(std::chrono::steady_clock::now()),
      Bound(milliseconds > 0 ? milliseconds : kDefaultConnectTimeout * 1000) {}

int TConnectDeadline::Remaining() const {
    const auto used =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start);
    // Clamps to 0 instead of going negative once the bound has passed.
    return used.count() >= Bound ? 0 : Bound - static_cast<int>(used.count());
}

bool TConnectDeadline::UsedUp() const {
    const auto used =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start);
    // Integer form of "used at least nine tenths of Bound": with Bound 15000 it is true from 13500
    // ms on; Bound is widened first so that Bound * 9 cannot overflow int.
    return used.count() * 10 >= static_cast<long long>(Bound) * 9;
}

}  // namespace quorlix
