/*
 * Turns a reference table into one list of device value texts per row and finds the list that
 * belongs to a chart patch. Take has to run first: it chooses the colour space, fills the rows and
 * the name index and works out the pairing. PairsByName then tells whether names can be used for a
 * set of patches, and its answer is what ValuesOf expects as byName.
 */
#include "formats/CxfDeviceValues.h"

#include "util/CgatsReferenceFields.h"

#include <algorithm>
#include <cstdlib>

namespace kandrel {

namespace {

// A CxF3 percentage lies between 0 and 100; a row with a value beyond gives its object no device
// values rather than a file that no reader takes.
bool IsPercentage(std::string_view text)
{
    // A text without a number reads as 0 and would pass, so Take calls CgatsDeviceFault on the
    // table first. NaN fails both comparisons.
    const double value = std::strtod(std::string(text).c_str(), nullptr);
    return value >= 0.0 && value <= 100.0;
}

} // namespace

std::string CxfDeviceValues::Take(std::string text, std::string_view layout, const ChartGrid& chart)
{
    *this = {};
    CgatsTable table;
    // The object has just been reset, so a return from here on leaves no rows of an earlier
    // reference behind.
    if (!table.Read(std::move(text), kMaxReferenceLine))
        return table.Fault();
    const CgatsReferenceFields fields = ClassifyCgatsTable(table);
    if (std::string fault = CgatsDeviceFault(table, fields); !fault.empty())
        return fault;
    pairing_ = PairCgatsReference(table, layout, chart);
    const auto whole = [](const auto& set) { return std::all_of(set.begin(), set.end(), [](std::ptrdiff_t c) { return c >= 0; }); };
    std::vector<std::size_t> columns;
    // CMYK goes before RGB when both are complete. An incomplete set is ignored, so three CMYK
    // columns with extra colorants give Custom with the extras alone.
    if (whole(fields.cmyk)) {
        space_ = fields.extras.empty() ? Space::Cmyk : Space::CmykPlusN;
        for (const std::ptrdiff_t c : fields.cmyk)
            columns.push_back(static_cast<std::size_t>(c));
    } else if (whole(fields.rgb)) {
        space_ = Space::Rgb;
        for (const std::ptrdiff_t c : fields.rgb)
            columns.push_back(static_cast<std::size_t>(c));
    } else if (!fields.extras.empty()) {
        space_ = Space::Custom;
    } else {
        return {};
    }
    // The extras follow the CMYK columns in the same order as their names in spots_. With RGB they
    // are left out.
    if (space_ != Space::Rgb)
        for (const std::size_t c : fields.extras) {
            columns.push_back(c);
            spots_.emplace_back(table.Fields()[c]);
        }
    // The first row whose value is beyond a percentage says why the rows like it give none.
    std::string beyond;
    for (const std::string_view row : table.Rows()) {
        const std::vector<std::string_view> cells = table.Cells(row);
        std::vector<std::string> values;
        bool fits = true;
        for (const std::size_t c : columns) {
            values.emplace_back(CgatsCellText(cells[c]));
            if (space_ == Space::Rgb || IsPercentage(values.back()))
                continue;
            // The current row is not stored yet, so size() + 1 is its number counted from 1.
            if (beyond.empty())
                beyond = "row " + std::to_string(rows_.size() + 1) + ": " + ShownCgatsText(table.Fields()[c]) + " \""
                    + ShownCgatsText(values.back()) + "\" is no percentage";
            fits = false;
        }
        // A refused row keeps its place as an empty list, so the indexes still match the table's
        // rows.
        rows_.push_back(fits ? std::move(values) : std::vector<std::string>{});
        const std::string name = fields.sampleName >= 0 ? std::string(CgatsCellText(cells[static_cast<std::size_t>(fields.sampleName)]))
                                                        : std::string();
        if (!name.empty() && !byName_.emplace(name, rows_.size() - 1).second)
            byName_[name] = static_cast<std::size_t>(-1); // a name given twice names no row
    }
    // A text here does not mean failure: the rows that fit are still stored and usable.
    return beyond;
}

bool CxfDeviceValues::PairsByName(const std::vector<std::string>& names) const
{
    // all_of is true for an empty list, hence the separate test. A name given twice holds the
    // largest index and fails the range test.
    return !pairing_.ByPlace() && !names.empty() && std::all_of(names.begin(), names.end(), [&](const std::string& name) {
        const auto found = byName_.find(name);
        return found != byName_.end() && found->second < rows_.size();
    });
}

const std::vector<std::string>* CxfDeviceValues::ValuesOf(std::size_t index, const std::string& name, bool byName) const
{
    if (space_ == Space::None)
        return nullptr;
    const auto named = byName_.find(name);
    // Starting at size() means no row. Placement in the chart goes before names and order.
    std::size_t row = rows_.size();
    if (pairing_.ByPlace()) {
        if (const std::ptrdiff_t placed = pairing_.RowOfPatch(static_cast<long long>(index)); placed >= 0)
            row = static_cast<std::size_t>(placed);
    } else {
        row = !byName ? index : named != byName_.end() ? named->second : rows_.size();
    }
    // One range test covers a missing row, a doubled name and an index past the end. The pointer
    // refers into rows_ and is valid until the next Take.
    return row < rows_.size() && !rows_[row].empty() ? &rows_[row] : nullptr;
}

} // namespace kandrel
