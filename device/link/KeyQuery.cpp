// The instrument's key: "GK\r" answered with "GK=1" (pressed) or "GK=0".
#include "link/InstrumentProtocol.h"
#include "util/Clock.h"

#include <cctype>
#include <cstring>

namespace {
constexpr int kReplyData = 100;
constexpr int kFailuresBeforePause = 4;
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
                for (int i = 0; i < 4; ++i)
                    kandrel::Clock::sleepMs(10000);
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
