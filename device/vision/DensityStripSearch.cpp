// A density strip has no auto-positioning lines: the table finds the edges of its patches along y
// with "FS=2,<distance>" and the strip's corners follow from the first, second and last edge.
#include "object/ZudiruvOperations.h"
#include "vision/InstrumentAutoPositioning.h"
#include "vision/VisionText.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kandrel::vision {

namespace {

constexpr int kReplyData = 100;
constexpr int kSearchSeconds = 10;
// The head starts this far into the table, and backs up twice as far when nothing was found.
constexpr int kStartStep = 50;
// A second value of the reply from this on: the edges were found half a patch off.
constexpr int kHalfStepFrom = 30;

struct Edge {
    int position = 0;
    int second = 0; // the reply's value after its first ","
};

// Table positions are motor steps; numbers beyond this are kept at it, so the sums stay in range.
constexpr long kMaxReplyValue = 1000000;

int ReadNumber(const char* text)
{
    return static_cast<int>(std::clamp(std::strtol(text, nullptr, 10), -kMaxReplyValue, kMaxReplyValue));
}

// Numbers of a reply "FS=<edge>[,<second>]"; the edge is read from the reply's fourth character.
Edge ReadEdge(const std::string& reply)
{
    Edge edge;
    if (reply.size() > 3)
        edge.position = ReadNumber(reply.c_str() + 3);
    const std::size_t comma = reply.find(',');
    if (comma != std::string::npos)
        edge.second = ReadNumber(reply.c_str() + comma + 1);
    return edge;
}

bool Search(CZudiruvOperations& d, const char* command, Edge& edge)
{
    CMeasuringProtocol& p = d.Protocol;
    if (!p.SendString(command) || p.WaitFor(kSearchSeconds, 0) != kReplyData)
        return false;
    edge = ReadEdge(FieldText(d.linkSettings.s_RxBuffer));
    return true;
}

// The strip's first two edges, searched forwards from where the head stands.
bool FirstEdges(CZudiruvOperations& d, bool retry, Edge& first, Edge& second)
{
    if (!Search(d, "FS=2,500\r", first)) {
        if (!retry)
            return false;
        d.Protocol.moverelxy(0, -2 * kStartStep);
        if (!Search(d, "FS=2,500\r", first))
            return false;
    }
    return Search(d, "FS=2,500\r", second);
}

} // namespace

bool IsDensityStrip(const ZudiruvTarget& t)
{
    const std::string format = FieldText(t.File_Format);
    return format.find("QUENVARI Density") != std::string::npos || format.find("DURST_DENSTEST") != std::string::npos;
}

int SearchDensityStrip(CZudiruvOperations& d, ZudiruvTarget& t)
{
    CMeasuringProtocol& p = d.Protocol;
    const int x0 = p.nTablePosX;
    const int y0 = p.nTablePosY;
    p.moverelxy(0, kStartStep);
    Edge a;
    Edge b;
    if (!FirstEdges(d, true, a, b))
        return 0;
    // The head started inside the strip's first patch: search again from before it.
    if (a.position - y0 < b.position - a.position + kStartStep) {
        p.moveabsxy(x0, y0 - kStartStep);
        if (!FirstEdges(d, false, a, b))
            return 0;
    }
    const int pitch = b.position - a.position;
    const long long travel = (static_cast<long long>(t.Patches_X) - 1) * pitch;
    if (travel > INT_MAX || travel < INT_MIN)
        return 0;
    p.moverelxy(0, static_cast<int>(travel));
    Edge last;
    if (!Search(d, "FS=2,-500\r", last))
        return 0;

    const int half = pitch / 2;
    const int e = last.position;
    if (a.second < kHalfStepFrom) {
        t.Corner_X[0] = e + half;
        t.Corner_X[1] = a.position;
        t.Corner_X[2] = e;
        t.Corner_X[3] = a.position + half;
        t.densityHalfStep = 0;
    } else {
        t.Corner_X[0] = e;
        t.Corner_X[1] = a.position - half;
        t.Corner_X[2] = e - half;
        t.Corner_X[3] = a.position;
        t.densityHalfStep = 1;
    }
    // The strip lies along the table's y: its corners share the head's x.
    for (int& y : t.Corner_Y)
        y = p.nTablePosX;
    return 1;
}

} // namespace kandrel::vision
