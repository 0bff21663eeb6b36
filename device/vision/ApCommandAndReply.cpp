// The "AP" commands built from the target and the corners computed from the instrument's replies.
#include "vision/InstrumentAutoPositioning.h"
#include "vision/VisionText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>


namespace kandrel::vision {

namespace {

// Table positions are motor steps, a few thousand; a reply beyond this is no position at all, and
// sums of such values could not be computed.
constexpr int kMaxReplyValue = 1000000;
// Corner offset of an "AP1" command from the known corners (table units).
constexpr int kKnownCornerMargin = 12;
// Largest deviation between the corners that should line up, and of the marks' half sizes.
constexpr int kCornerTolerance = 50;
constexpr double kHalfSizeTolerance = 7.0;
// "T40"/"Pivra": the marks' aspect (half width by half height) must lie within these.
constexpr double kMinMarkAspect = 0.7;
constexpr double kMaxMarkAspect = 1.3;
// "AP5": steps per millimetre along the target's y and x sizes.
constexpr double kAp5StepsPerMmY = 7.7;
constexpr double kAp5StepsPerMmX = 7.0;
// Old "T40"/"Pivra" tables: targets above this height are searched this much shorter (mm).
constexpr double kShortenAbove = 15.0;
constexpr double kShortenBy = 10.0;

// Comma-separated integers from `at` on, as a "%d,%d,..." scan reads them: blanks before a number,
// the commas exactly; stops at the first thing that does not fit. Returns how many were read.
int ReadIntegers(std::string_view text, std::size_t at, int* values, int count)
{
    int read = 0;
    while (read < count) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        const char* begin = text.data() + at;
        const char* end = text.data() + text.size();
        if (begin < end && *begin == '+')
            ++begin;
        int value = 0;
        const auto [next, error] = std::from_chars(begin, end, value);
        if (error != std::errc() || std::abs(static_cast<long long>(value)) > kMaxReplyValue)
            break;
        values[read++] = value;
        at = static_cast<std::size_t>(next - text.data());
        if (at >= text.size() || text[at] != ',')
            break;
        ++at;
    }
    return read;
}

// Toward zero, kept within int (the target's sizes are the user's numbers).
int Trunc(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

ApKind ApCommandKind(const ZudiruvTarget& t, int useKnownCorners)
{
    if (t.AutoPositioning_Mode == 2)
        return ApEdges;
    return useKnownCorners >= 1 ? ApNearCorners : ApPlain;
}

std::string ApCommand(const ZudiruvTarget& t, const ApUnit& unit, int useKnownCorners, int commandValue,
                      ApPoints& sent)
{
    switch (ApCommandKind(t, useKnownCorners)) {
    case ApEdges: {
        // Later pages have no header: the strip of one patch width stands in for it.
        int header = t.Target_Header_Size;
        if (t.Current_Page != 1)
            header = t.Patches_X > 0 ? std::max(Trunc(t.Target_Size_X / t.Patches_X), 1) : 1;
        return Printf("AP5=%.0f,%.0f,%i\r", t.Target_Size_X, t.Target_Size_Y, header);
    }
    case ApNearCorners: {
        const int x0 = t.Corner_X[0] + kKnownCornerMargin;
        const int y0 = t.Corner_Y[0] - kKnownCornerMargin;
        const int x1 = t.Corner_X[1] + kKnownCornerMargin;
        const int y1 = t.Corner_Y[1] - kKnownCornerMargin;
        const int x3 = unit.offsetX + t.Corner_X[2] - t.Corner_X[1] + x0;
        const int y3 = unit.offsetY + t.Corner_Y[2] - t.Corner_Y[1] + y0;
        sent = {x0, x1, x3, y0, y1, y3};
        return Printf("AP1=%i,%i,%i,%i,%i,%i\r", x3, y3, x0, y0, x1, y1);
    }
    case ApPlain:
        break;
    }
    double x = t.Target_Size_X;
    double y = t.Target_Size_Y;
    if (unit.caps.apShortensHeight && y > kShortenAbove)
        y -= kShortenBy;
    if (unit.caps.networkUnit) {
        switch (unit.caps.apNetworkCommandValues) {
        case 2: return Printf("AP=%.0f,%.0f\r", x, y);
        case 3: return Printf("AP=%.0f,%.0f,%i\r", x, y, commandValue);
        default: return Printf("AP=%.0f,%.0f,%i,%i\r", x, y, commandValue, t.AutoposLinesInverted);
        }
    }
    x *= unit.caps.apWidthFactor;
    return Printf("AP=%.0f,%.0f\r", x, y);
}

bool ParseApReply(std::string_view reply, bool withExtra, ApReply& out)
{
    const std::size_t ap = reply.find("AP");
    const std::size_t equals = ap == std::string_view::npos ? ap : reply.find('=', ap);
    if (equals == std::string_view::npos)
        return false;
    int v[9] = {};
    const int read = ReadIntegers(reply, equals + 1, v, withExtra ? 9 : 8);
    if (read < 8)
        return false;
    out = ApReply{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], read == 9, read == 9 ? v[8] : 0};
    return true;
}

bool ParseAp5Reply(std::string_view reply, int& x3, int& y3)
{
    const std::size_t at = reply.find("AP5=");
    int v[2] = {};
    if (at == std::string_view::npos || ReadIntegers(reply, at + 4, v, 2) < 2)
        return false;
    x3 = v[0];
    y3 = v[1];
    return true;
}

ApCorners CornersFromApReply(const ApReply& r, bool lineCentres, bool correctY3, int offsetX, int offsetY)
{
    ApCorners c;
    if (lineCentres) {
        // The reply gives the lines' centres; the corners lie half a mark further in.
        const int t = r.w / 2;
        const int u = r.h / 2;
        int y3 = r.y3;
        // The right line's y from the slope of the left one. A left line exactly along y (x0 = x1, a
        // sheet lying straight) makes a right angle with x, whose cosine is 0; only two equal points
        // give no line at all, and the reply counts as implausible.
        const double dx = static_cast<double>(r.x0) - r.x1;
        const double dy = static_cast<double>(r.y0) - r.y1;
        const bool noLine = correctY3 && dx == 0.0 && dy == 0.0;
        if (correctY3 && !noLine) {
            const double e = dx != 0.0 ? std::cos(std::atan(dy / dx)) * (static_cast<double>(r.x3) - r.x0) : 0.0;
            y3 = Trunc(((dx < 0 ? r.y0 + e : r.y0 - e) + y3) / 2.0);
        }
        c.x = {r.x0 + t, r.x1 + t, r.x3 + r.x1 - r.x0 + t, r.x3 + t};
        c.y = {r.y0 - u, r.y1 - u, y3 - r.y0 + r.y1 - u, y3 - u};
        const double aspect = u != 0 ? static_cast<double>(t) / u : 0.0;
        if (noLine || u == 0 || aspect > kMaxMarkAspect || aspect < kMinMarkAspect)
            c.plausibility = 1;
        else if (std::abs(c.x[0] - c.x[1]) > kCornerTolerance)
            c.plausibility = 2;
        else if (std::abs(c.x[3] - c.x[2]) > kCornerTolerance)
            c.plausibility = 3;
        else if (std::abs(c.y[0] - c.y[3]) > kCornerTolerance)
            c.plausibility = 4;
        else if (std::abs(c.y[1] - c.y[2]) > kCornerTolerance)
            c.plausibility = 5;
        return c;
    }
    // The reply gives the marks' outer edges; the corners lie half a mark inside.
    const double t = r.w / 2.0;
    const double u = r.h / 2.0;
    c.x = {Trunc(r.x0 - t), Trunc(r.x1 - t), Trunc(r.x3 + r.x1 - r.x0 - t) - offsetX, Trunc(r.x3 - t)};
    c.y = {Trunc(r.y0 + u), Trunc(r.y1 + u), Trunc(r.y3 - r.y0 + r.y1 + u) - offsetY, Trunc(r.y3 + u) - offsetY};
    if (std::abs(t - u) > kHalfSizeTolerance)
        c.plausibility = 1;
    else if (std::abs(c.x[0] - c.x[3]) > kCornerTolerance)
        c.plausibility = 2;
    else if (std::abs(c.x[1] - c.x[2]) > kCornerTolerance)
        c.plausibility = 3;
    else if (std::abs(c.y[0] - c.y[1]) > kCornerTolerance)
        c.plausibility = 4;
    else if (std::abs(c.y[3] - c.y[2]) > kCornerTolerance)
        c.plausibility = 5;
    return c;
}

ApCorners CornersFromAp5Reply(const ZudiruvTarget& t, int x3, int y3)
{
    ApCorners c;
    c.x[3] = c.x[2] = Trunc(x3 - t.Target_Border_Distance_Y * kAp5StepsPerMmY);
    c.x[0] = c.x[1] = Trunc(c.x[3] - t.Target_Size_Y * kAp5StepsPerMmY);
    c.y[3] = c.y[0] = Trunc(y3 + t.Target_Border_Distance_X * kAp5StepsPerMmX);
    c.y[2] = c.y[1] = Trunc(t.Target_Size_X * kAp5StepsPerMmX + c.y[0]);
    return c;
}

} // namespace kandrel::vision
