// Reception of a streaming table scan and the flush after an incomplete one.
#include "control/ScanReception.h"

#include "object/ZudiruvOperations.h"
#include "util/Clock.h"

#include <algorithm>
#include <cstdlib>

namespace kandrel::lines {

namespace {

// The time allowed is whole seconds of integration time plus one, for each averaged repeat, plus
// the travel margin. With s_nIntTime 1500, 2 repeats and a margin of 4 the deadline lies (1 + 1) *
// 2 + 4 = 8 seconds ahead.
std::int64_t Rearm(const CZudiruvOperations& d, const ScanSpec& spec)
{
    return Clock::nowSeconds() + static_cast<std::int64_t>(d.measuring.s_nIntTime / 1000 + 1) * std::max(spec.repeats, 1) +
           spec.margin;
}

} // namespace

// Ends 20000 units apart over 20 steps give 20000 / 20 / 100 = 10 seconds, and short moves get the
// floor of 4. A row of one patch passes 0 steps, so the inner max prevents a division by zero.
int TravelMargin(int x1, int y1, int x2, int y2, int steps)
{
    const int longer = std::max(std::abs(x1 - x2), std::abs(y1 - y2));
    return std::max(longer / std::max(steps, 1) / 100, 4);
}

void SendStopOnce(CZudiruvOperations& d)
{
    if (d.run.s_bCancel == 1) {
        // The value 2 still counts as cancelled in checks against 0, but keeps a later call from
        // sending the stop again.
        d.run.s_bCancel = 2;
        d.Protocol.SendString("STOP\r");
    }
}

PollResult PollOrCancel(CZudiruvOperations& d)
{
    CMeasuringProtocol& p = d.Protocol;
    PollResult poll;
    // Events run first, so that a cancel raised in them is seen before the next poll.
    p.DoEvents();
    if (d.run.s_bCancel != 0) {
        SendStopOnce(d);
        poll.cancelled = true;
        return poll;
    }
    poll.polled = p.QueryMeasure();
    if (poll.polled == 0)
        p.WaitForInput(1);
    return poll;
}

ScanOutcome ReceiveScan(CZudiruvOperations& d, const ScanSpec& spec, Received& received,
                        const std::function<void(int index)>& store)
{
    CMeasuringProtocol& p = d.Protocol;
    ScanOutcome out;
    // The first reading gets 20 seconds on top of the usual time; later ones get only what Rearm
    // gives.
    std::int64_t deadline = Rearm(d, spec) + 20;
    for (;;) {
        const PollResult poll = PollOrCancel(d);
        if (poll.cancelled)
            break;
        out.lastIndex = 0;
        if (poll.polled == 1) {
            const int index = p.HeaderValue;
            out.lastIndex = index;
            if (index < 1 || index > spec.end) {
                DropReading(d, index);
            } else {
                // Marks are positions in the whole row, not in this scan: with start 7, reading 1
                // marks position 8.
                received.Mark(spec.start + index);
                ++p.nRoundsSinceCalibration;
                if (spec.rowTraces)
                    Trace("Idx: %i,%i,%li\n", index, spec.start,
                          static_cast<long>(Clock::nowSeconds() - deadline));
                store(index);
                if (spec.rowTraces && index == spec.columns)
                    Trace("EndPatch 1");
                if (index >= spec.end) {
                    if (p.WaitFor(spec.okSeconds, 1) == kReplyOk)
                        out.result = 1;
                    else if (spec.rowTraces)
                        Trace("Missing Final OK");
                }
            }
            // A dropped index moves the deadline as well, so a wait runs out only when no readings
            // come in.
            deadline = Rearm(d, spec);
        }
        if (out.result != 0 || Clock::nowSeconds() >= deadline)
            break;
    }
    return out;
}

int FlushScan(CZudiruvOperations& d, const ScanSpec& spec, int rearmSeconds, const char* trace)
{
    CMeasuringProtocol& p = d.Protocol;
    int result = 0;
    std::int64_t deadline = Clock::nowSeconds() + rearmSeconds;
    while (Clock::nowSeconds() < deadline && d.run.s_bCancel == 0) {
        result = p.QueryMeasure();
        if (result == 1) {
            deadline = Clock::nowSeconds() + rearmSeconds;
            if (p.HeaderValue == spec.end) {
                p.WaitFor(2, 1);
                break;
            }
        } else if (result == 0) {
            p.WaitForInput(1);
        }
    }
    Trace("%s", trace);
    // The purge runs on each way out of the loop, so late bytes are not taken for the answer to
    // the next command.
    p.PurgePort();
    return result;
}

} // namespace kandrel::lines
