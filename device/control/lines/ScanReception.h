// Collecting the readings of one table scan as they stream in, and flushing what is left of an
// incomplete one. A reading's index is checked against the scan before anything is stored.
#pragma once

#include "control/LineMeasuring.h"

#include <functional>

class CZudiruvOperations;

namespace kandrel::lines {

struct ScanSpec {
    int start = 0;       // s: reading i is patch position start + i
    int end = 0;         // readings of this scan (its end index)
    int repeats = 1;     // N: readings per patch the instrument averages
    int margin = 4;      // travel margin in seconds
    int okSeconds = 2;   // wait for "OK" after the last reading
    int columns = 0;     // row scans trace "EndPatch 1" at this index
    bool rowTraces = false; // "Idx:", "EndPatch 1", "Missing Final OK"
};

struct ScanOutcome {
    int result = 0;    // 1 when the final "OK" came
    int lastIndex = 0; // index delivered by the last poll, 0 when it brought no reading
};

// Travel margin: the longer axis between the scan's end points per patch step, in seconds.
int TravelMargin(int x1, int y1, int x2, int y2, int steps);

// Receives readings until the final "OK", the deadline or a cancel ("STOP\r" once). `store`
// gets each reading's index 1 .. end while it is in the current record.
ScanOutcome ReceiveScan(CZudiruvOperations& d, const ScanSpec& spec, Received& received,
                        const std::function<void(int index)>& store);

// Discards pending readings until `rearmSeconds` pass without one or the end index arrives, then
// traces `trace` and purges the port. Returns 1 when it stopped at the end index, else the last
// poll's result.
int FlushScan(CZudiruvOperations& d, const ScanSpec& spec, int rearmSeconds, const char* trace);

// The instrument's cancel: one "STOP\r" for a request of the client.
void SendStopOnce(CZudiruvOperations& d);

struct PollResult {
    bool cancelled = false; // the client cancelled; "STOP\r" went out once
    int polled = 0;         // QueryMeasure's answer: 1 a reading, 0 nothing yet
};

// One pass of the loop that handheld lines and table scans share while readings stream in: lets
// the client's events run, honours a cancel, else polls for a reading and, with none waiting,
// blocks on the link for one tick.
PollResult PollOrCancel(CZudiruvOperations& d);

} // namespace kandrel::lines
