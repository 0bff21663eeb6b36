#include "evaluationcore/ChartLayoutOrientation.h"

#include "evaluationcore/ReferenceFile.h"

#include <map>

namespace {

const std::map<std::string, ChartLayoutOrientation>& orientationTable()
{
    static const std::map<std::string, ChartLayoutOrientation> table{
        {"default", {0, 0, +1, +1, false}},
        {"QUENVARI - Horizontal (default)", {0, 0, +1, +1, false}},
        {"QUENVARI - Horizontal (right left)", {1, 0, -1, +1, false}},
        {"QUENVARI - Vertical (left - right), ProfileMaker Reference File", {0, 0, +1, +1, true}},
        {"QUENVARI - Vertical (right - left)", {1, 0, -1, +1, true}},
        {"MonacoPROFILER", {0, 0, +1, +1, true}},
        {"MonacoProfiler (default, Vertical left - right)", {0, 0, +1, +1, true}},
        {"MonacoProfiler (Horizontal right - left)", {1, 0, -1, +1, false}},
    };
    return table;
}

} // namespace

ChartLayoutOrientation chartLayoutOrientation(const std::string& layoutName)
{
    const auto& table = orientationTable();
    const auto found = table.find(layoutName);
    return found == table.end() ? ChartLayoutOrientation{} : found->second;
}

const std::string& ReferenceFile::effectiveLayout(const std::string& name) const
{
    return hasLayoutName ? layoutName : name;
}

const ReferenceFileSet* ReferenceFile::setAtLayoutPosition(int p, const std::string& name) const
{
    const ChartLayoutOrientation o = chartLayoutOrientation(effectiveLayout(name));
    const long long n = static_cast<long long>(sets.size());
    const long long r = rowLength;
    if (r <= 0 || p < 0)
        return nullptr;
    const long long width = o.columnFirst ? n / r : r;
    const long long height = o.columnFirst ? r : n / r;
    if (width <= 0 || height <= 0)
        return nullptr;
    const long long u = o.columnFirst ? p / height : p % width;
    const long long v = o.columnFirst ? p % height : p / width;
    const long long x = (width - 1) * o.startRight + o.stepX * u;
    const long long y = (height - 1) * o.startBottom + o.stepY * v;
    const long long index = width * y + x;
    return index >= 0 && index < n ? sets[static_cast<std::size_t>(index)].get() : nullptr;
}

const ReferenceFileSet* ReferenceFile::setAtIndex(int p, const std::string& name) const
{
    const long long n = static_cast<long long>(sets.size());
    const long long r = rowLength;
    if (p < 0)
        return nullptr;
    const long long height = r > 0 ? n / r : 0;
    long long index = p;
    if (!chartLayoutOrientation(effectiveLayout(name)).columnFirst) {
        if (height <= 0)
            return nullptr;
        index = p / height + r * (p % height);
    }
    return index >= 0 && index < n ? sets[static_cast<std::size_t>(index)].get() : nullptr;
}
