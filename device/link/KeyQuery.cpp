// The instrument's key: "GK\r" answered with "GK=1" (pressed) or "GK=0".
#include "link/InstrumentProtocol.h"
#include "util/Clock.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace {
constexpr int kReplyData = 100;
constexpr int kFailuresBeforePause = 4;
constexpr int kPauseAfterFailuresMs = 40000;
constexpr int kPauseSliceMs = 100;
}

int CInstrumentProtocol::QueryKey()
{
    if (SendAndWait("GK\r", 0, 3, 0) != kReplyData)
        return -1;
    char* rx = Shared.RxText;
    if (!rx)
        return -1;
    for (char* c = rx; *c; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    const char* answer = std::strstr(rx, "GK=");
    if (!answer)
        return -1;
    if (std::strncmp(answer, "GK=1", 4) == 0)
        return 1;
    if (std::strncmp(answer, "GK=0", 4) == 0)
        return 0;
    return -1;
}

int CInstrumentProtocol::GetKey()
{
    int failures = 0;
    int previous = -1;
    for (;;) {
        const int answer = QueryKey();
        if (answer < 0) {
            if (CancelState() != 0)
                return -2;
            previous = -1;
            if (++failures >= kFailuresBeforePause) {
                // The unit gets time to recover before the caller hears of the failure; a cancel
                // ends the pause, so a caller that gives up (the program ending) is not held.
                const std::int64_t end = kandrel::Clock::nowMs() + kPauseAfterFailuresMs;
                while (kandrel::Clock::nowMs() < end) {
                    if (CancelState() != 0)
                        return -2;
                    kandrel::Clock::sleepMs(kPauseSliceMs);
                }
                return -1;
            }
            continue;
        }
        failures = 0;
        // An answer counts only when two queries in a row agree.
        if (answer == previous)
            return answer;
        previous = answer;
    }
}
