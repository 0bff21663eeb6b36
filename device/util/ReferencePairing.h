// Which patch of a chart each row of its reference chart belongs to: one rule for every file made of
// a measurement and its reference (the measuring page's cells, the profile merge's files, the CxF3
// document beside them, the outside layouts' files), so that each of them gives a sample the same
// patch.
//
// Patches are counted from 0 along the chart's rows, each left to right, top down, page by page.
// Reference row n belongs to patch n. A chart laid out for DuPont Cromanet CS pairs each reference
// row with the patch its ROW and COL name instead, counted from 1 (ROW the chart's rows top down, on
// through its pages; COL its columns from the left), so that a reference listed in another order
// (column by column, from the right, shuffled) still gives every sample its own patch. Where ROW and
// COL cannot say that (a row without either, one that is no whole number, a place off the chart or
// past its last patch, two rows naming one patch), the reference keeps the pairing by order: places
// are text about a patch, and never refuse a reference.
//
// Header-only, in the target KandrelCgatsTable, for the same reason as CgatsTable.h.
#pragma once

#include "util/CgatsTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace kandrel {

// The grid of a chart: columns and rows of each page, its pages, and how many patches it holds.
struct ChartGrid {
    int columns = 0;
    int rows = 0;
    int pages = 0;
    long long patches = 0;

    // The patches that lie on the grid: at most Number_of_Patches, never more than its cells.
    long long Patches() const
    {
        if (columns < 1 || rows < 1 || pages < 1 || patches < 1)
            return 0;
        // In long long the grid of two ints cannot overflow; its pages are counted only up to the
        // patches, so that a record of absurd sizes gives no overflow either.
        const long long perPage = static_cast<long long>(columns) * rows;
        return pages > patches / perPage ? patches : std::min(patches, perPage * pages);
    }
};

// The grid of a target record (anything with the record's Patches_X, Patches_Y, Number_of_Pages and
// Number_of_Patches).
template <class Record>
ChartGrid ChartGridOf(const Record& record)
{
    return {record.Patches_X, record.Patches_Y, record.Number_of_Pages, record.Number_of_Patches};
}

namespace reference_pairing {

// The layout whose reference rows are placed by their ROW and COL, found in a record's layout name
// as its writer is chosen; and the names of those fields (in any case).
inline constexpr std::string_view kLayout = "DuPont Cromanet CS";
inline constexpr std::string_view kRowField = "ROW";
inline constexpr std::string_view kColumnField = "COL";

// A place as a whole number from 1 ("3", "\"3\"", "3.0"); -1 for anything else.
inline long long PlaceNumber(std::string_view cell)
{
    const std::string_view text = CgatsCellText(cell);
    if (!IsCgatsNumber(text))
        return -1;
    double value = 0.0;
    const std::string_view digits = text.front() == '+' ? text.substr(1) : text;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    // Past this a double holds no whole number exactly.
    if (value < 1.0 || value > 9e15 || value != std::floor(value))
        return -1;
    return static_cast<long long>(value);
}

} // namespace reference_pairing

// Whether a chart of the layout `layout` (a record's File_Format) pairs its reference by ROW and COL.
inline bool PairsReferenceByRowAndColumn(std::string_view layout)
{
    return layout.find(reference_pairing::kLayout) != std::string_view::npos;
}

class ReferencePairing {
public:
    // The rows of a reference of `referenceRows` rows in their order.
    ReferencePairing(std::size_t referenceRows, const ChartGrid& chart)
        : rows_(referenceRows), patches_(chart.Patches())
    {
    }

    // The pairing of a reference of `referenceRows` rows with a chart of the layout `layout`:
    // `place(n)` gives reference row n's ROW and COL cells as the file writes them (std::nullopt for
    // a cell it lacks); it is asked only where the layout places by them, and `hasPlaces` says that
    // the reference has both fields.
    template <class Place>
    static ReferencePairing Of(std::string_view layout, const ChartGrid& chart, std::size_t referenceRows,
        bool hasPlaces, Place place)
    {
        ReferencePairing pairing(referenceRows, chart);
        if (!hasPlaces || !PairsReferenceByRowAndColumn(layout) || referenceRows == 0 || pairing.patches_ == 0)
            return pairing;
        using reference_pairing::kColumnField;
        using reference_pairing::kRowField;
        std::vector<long long> patchOfRow;
        std::map<long long, std::size_t> rowOfPatch;
        for (std::size_t n = 0; n < referenceRows; ++n) {
            const std::string at = "row " + std::to_string(n + 1) + ": ";
            const std::optional<std::pair<std::string_view, std::string_view>> cells = place(n);
            if (!cells)
                return pairing.Unplaced(at + std::string(kRowField) + " and " + std::string(kColumnField) + " are missing");
            const long long row = reference_pairing::PlaceNumber(cells->first);
            const long long column = reference_pairing::PlaceNumber(cells->second);
            for (const auto& [value, name, cell] : {std::tuple(row, kRowField, cells->first),
                     std::tuple(column, kColumnField, cells->second)})
                if (value < 1)
                    return pairing.Unplaced(at + std::string(name) + " \"" + ShownCgatsText(CgatsCellText(cell))
                        + "\" is no whole number from 1");
            const std::string named = at + std::string(kRowField) + " " + std::to_string(row) + ", "
                + std::string(kColumnField) + " " + std::to_string(column);
            if (column > chart.columns)
                return pairing.Unplaced(named + " lies beyond the chart's " + std::to_string(chart.columns) + " columns");
            // A row past the patches is checked first: the patch's number must not overflow.
            const long long patch = row > pairing.patches_ ? pairing.patches_ : (row - 1) * chart.columns + (column - 1);
            if (patch >= pairing.patches_)
                return pairing.Unplaced(named + " lies past the chart's last patch");
            if (const auto [taken, fresh] = rowOfPatch.emplace(patch, n); !fresh)
                return pairing.Unplaced(named + " name the patch of row " + std::to_string(taken->second + 1));
            patchOfRow.push_back(patch);
        }
        pairing.patchOfRow_ = std::move(patchOfRow);
        pairing.rowOfPatch_ = std::move(rowOfPatch);
        return pairing;
    }

    // Whether the rows are paired by their ROW and COL, not by their order.
    bool ByPlace() const { return !patchOfRow_.empty(); }
    // Why a chart that pairs its reference by ROW and COL pairs it in order instead: the first row
    // whose places do not name a patch of its own, and why ("row 4: ROW \"A\" is no whole number
    // from 1"). Empty where the rows are placed, or where nothing asked for places.
    const std::string& Unplaced() const { return unplaced_; }

    // The reference row of patch `patch`; -1 when it has none.
    std::ptrdiff_t RowOfPatch(long long patch) const
    {
        if (patch < 0 || patch >= patches_)
            return -1;
        if (!ByPlace())
            return patch < static_cast<long long>(rows_) ? static_cast<std::ptrdiff_t>(patch) : -1;
        const auto found = rowOfPatch_.find(patch);
        return found == rowOfPatch_.end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
    }

    // The patch of reference row `row`; -1 when it belongs to none (a row past the chart's patches).
    long long PatchOfRow(std::size_t row) const
    {
        if (ByPlace())
            return row < patchOfRow_.size() ? patchOfRow_[row] : -1;
        return row < rows_ && static_cast<long long>(row) < patches_ ? static_cast<long long>(row) : -1;
    }

private:
    ReferencePairing& Unplaced(std::string why)
    {
        unplaced_ = std::move(why);
        return *this;
    }

    std::size_t rows_ = 0;
    long long patches_ = 0;
    std::vector<long long> patchOfRow_;
    std::map<long long, std::size_t> rowOfPatch_;
    std::string unplaced_;
};

// The pairing of a reference read as a CgatsTable, its places taken from its fields ROW and COL.
inline ReferencePairing PairCgatsReference(const CgatsTable& table, std::string_view layout, const ChartGrid& chart)
{
    const std::ptrdiff_t row = table.Column(reference_pairing::kRowField);
    const std::ptrdiff_t column = table.Column(reference_pairing::kColumnField);
    return ReferencePairing::Of(layout, chart, table.Rows().size(), row >= 0 && column >= 0,
        [&](std::size_t n) -> std::optional<std::pair<std::string_view, std::string_view>> {
            const std::vector<std::string_view> cells = table.Cells(table.Rows()[n]);
            const auto at = static_cast<std::size_t>(std::max(row, column));
            if (cells.size() <= at)
                return std::nullopt;
            return std::make_pair(cells[static_cast<std::size_t>(row)], cells[static_cast<std::size_t>(column)]);
        });
}

} // namespace kandrel
