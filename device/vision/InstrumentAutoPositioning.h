// The table's own auto-positioning in numbers: the "AP", "AP1" and "AP5" commands built from the
// target, and the target's corners computed from the instrument's reply, apart from the exchange.
#pragma once

#include "kandrel/records.h"
#include "link/Capabilities.h"

#include <array>
#include <string>
#include <string_view>

class CZudiruvOperations;

namespace kandrel::vision {

// The command kinds, as the instrument's test mode names them in its reply ("AP%i=").
enum ApKind { ApPlain = 0, ApNearCorners = 1, ApEdges = 5 };

ApKind ApCommandKind(const ZudiruvTarget& t, int useKnownCorners);

// What the command depends on besides the target.
struct ApUnit {
    const Capabilities& caps;
    int offsetX = 0; // s_nXYTablePositionOffsetX, table units
    int offsetY = 0;
};

// Corner points x0, x1, x3 and y0, y1, y3 (table units), in the order the protocol keeps them.
using ApPoints = std::array<int, 6>;

// The command text with its "\r". An "AP1" command starts from the known corners; `sent` gets the
// points it names.
std::string ApCommand(const ZudiruvTarget& t, const ApUnit& unit, int useKnownCorners, int commandValue,
                      ApPoints& sent);

// The values of an "AP" reply after the "=" that follows "AP".
struct ApReply {
    int x3 = 0, y3 = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int w = 0, h = 0; // the marks' sizes
    bool hasExtra = false;
    int extra = 0;
};
// False when the reply names fewer than eight numbers, or a number no table reaches.
bool ParseApReply(std::string_view reply, bool withExtra, ApReply& out);
// x3 and y3 of an "AP5=" reply; false without two numbers.
bool ParseAp5Reply(std::string_view reply, int& x3, int& y3);

struct ApCorners {
    std::array<int, 4> x{};
    std::array<int, 4> y{};
    int plausibility = 0; // 0 plausible, else the number of the first test that failed (1 to 5)
};

// `lineCentres`: the "T40"/"Pivra" tables; `correctY3`: their y3 correction (s_nCFOption below 1).
ApCorners CornersFromApReply(const ApReply& r, bool lineCentres, bool correctY3, int offsetX, int offsetY);
// Corners of an "AP5" target from the edge the instrument found (7.7 steps per mm along the
// target's y size, 7.0 along its x size).
ApCorners CornersFromAp5Reply(const ZudiruvTarget& t, int x3, int y3);

// Density strips are found by their patch edges instead of by lines.
bool IsDensityStrip(const ZudiruvTarget& t);
// The edge search over a density strip with "FS=2,500"; 1 when its corners were set.
int SearchDensityStrip(CZudiruvOperations& device, ZudiruvTarget& t);

} // namespace kandrel::vision
