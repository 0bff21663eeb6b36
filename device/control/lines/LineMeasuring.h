// Building blocks shared by the line and target measuring drivers: storing a reading in its
// patch, the progressor, traces, the per-target settings and the target's run counters.
#pragma once

#include "kandrel/records.h"

#include <cstdint>
#include <vector>

class CZudiruvOperations;

namespace kandrel::lines {

// Reply codes of the command exchange.
inline constexpr int kReplyOk = 3;
inline constexpr int kReplyData = 100;

// The target's run counters, kept in its line statistics.
enum Counter { FirstEdgeCorrections = 0, InvalidLines = 4, ResentPackets = 5, RefusedFrames = 6 };
inline std::int32_t& PositionCorrections(ZudiruvTarget& t, int which) { return t.Line_Statistics[which & 3]; }
inline std::int32_t& InvalidLineCount(ZudiruvTarget& t) { return t.Line_Statistics[InvalidLines]; }
void ClearPositionCorrections(ZudiruvTarget& t);
// Set by camera recognition; forces one calibration and is consumed by the line.
inline std::int32_t& NewRecognition(ZudiruvTarget& t) { return t.Positions_Valid; }
// Set by the instrument auto-positioning: the density strip runs the other way.
inline std::int32_t& StripDirection(ZudiruvTarget& t) { return t.densityHalfStep; }

// Row index of row `row` of the target's current page.
int RowBase(const ZudiruvTarget& t);

// Copies `record` into the patch; false (nothing written) when the target does not hold it.
bool StorePatch(ZudiruvTarget& t, int rowIndex, int column, const ZudiruvData& record);
// Reports a finished patch to the client's progressor.
void Progress(CZudiruvOperations& d, int row, int column);
// A trace to the global instance's debug handler (printf form).
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A reading the instrument numbered outside the scan: dropped and counted with the refused frames.
void DropReading(CZudiruvOperations& d, int index);

// Observer, illuminant, transmission workflow with its light-box spectrum, measurement condition
// and all-conditions flag of the target, made the device's (parameters 18 and 17 on change).
// `illuminantAfterLightBox` writes the illuminant after reading the light-box spectrum.
void ApplyTargetSettings(CZudiruvOperations& d, ZudiruvTarget& t, bool illuminantAfterLightBox);
// Aperture of the target on the instrument, read back into the target.
void ApplyAperture(CZudiruvOperations& d, ZudiruvTarget& t);
// Copies the link error counts into the target.
void CopyLinkErrors(CZudiruvOperations& d, ZudiruvTarget& t);

// Received flags of one scan, positions 0 .. end.
struct Received {
    std::vector<char> flags;
    void Reset(int end) { flags.assign(static_cast<std::size_t>(end > 0 ? end : 0) + 1, 0); }
    void Mark(int position)
    {
        if (position >= 0 && static_cast<std::size_t>(position) < flags.size())
            flags[static_cast<std::size_t>(position)] = 1;
    }
    // First position from `from` to `to` without a reading; 0 when none is missing.
    int FirstMissing(int from, int to) const;
};

// Averages the 256 raw counts (and the other conditions' counts when `allConditions`) of
// `readings` into a copy of the first; `divisors` are applied in turn with integer division.
ZudiruvData AverageReadings(const std::vector<const ZudiruvData*>& readings, bool allConditions,
                            std::initializer_list<int> divisors);
// Puts `record` into the current record and recomputes spectrum and colour values.
void Recompute(CZudiruvOperations& d, const ZudiruvData& record);

} // namespace kandrel::lines
