/*
 * Turns a patch position into a reference set by combining the layout's orientation with rowLength
 * and the number of sets. Both lookups first settle the layout name, and return null for a
 * negative position or an index outside the sets. The returned pointer is still owned by the sets.
 */
#include "evaluationcore/ChartLayoutOrientation.h"

#include "evaluationcore/ReferenceFile.h"

ChartLayoutOrientation chartLayoutOrientation(const std::string& layoutName)
{
    return vltcore::chartLayoutOrientation(layoutName);
}

const std::string& ReferenceFile::effectiveLayout(const std::string& name) const
{
    // Returns a reference, possibly to the argument itself, so that string must outlive the
    // result.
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
    // With 12 sets, rowLength 4, row first, startRight 1 and stepX -1, position 5 has u = 1, v = 1
    // and x = 2.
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
        // Steps down the columns: 12 sets in rows of 4 give height 3, so p = 5 becomes 1 + 4 * 2 =
        // 9.
        index = p / height + r * (p % height);
    }
    return index >= 0 && index < n ? sets[static_cast<std::size_t>(index)].get() : nullptr;
}
