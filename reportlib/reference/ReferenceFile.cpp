/*
 * Fills the rows of a colour-data file from a CGATS file and finds the row that belongs to a chart
 * patch. load() copies the file's flags and row length along with its sets, and rowForPatch()
 * later uses the row length and any layout name from the file to turn a patch index into a row
 * position. Rows refer back to their file for its RGB flag, so the file must stay in place while
 * they are used.
 */
#include "reference/ReferenceFile.h"

#include "evaluationcore/ReferenceFile.h"
#include "vltcore/ChartLayout.h"

#include <algorithm>

namespace kandrelvlt {
// The spectrum gets its final length here, filled with zeros; setSpectrum() changes values but
// never the length.
ReferenceFileSet::ReferenceFileSet(const ReferenceFile& owner, int position, int spectralCount)
    : owner(owner)
    , position(position)
    , spectral(static_cast<std::size_t>(spectralCount), 0.0)
{
}

void ReferenceFileSet::setSpectrum(const std::vector<double>& values)
{
    std::copy_n(values.begin(), std::min(values.size(), spectral.size()), spectral.begin());
}

vltcore::PatchDeviceValues ReferenceFileSet::deviceValues() const
{
    // The RGB flag belongs to the whole file and is read at each call, so a flag set after the row
    // was built still counts.
    return {c, m, y, k, r, g, b, owner.hasRgb()};
}

// The program's reader reads the file; the report keeps what its rows need, colour as the file
// gives it (no L*a*b* computed from device values) and the ordinary 36-value spectrum.
bool ReferenceFile::load(const std::string& path)
{
    path_ = path;
    ::ReferenceFile file;
    file.deriveMissingLab = false;
    if (!file.loadCgats(path))
        return false;
    hasLayoutOverride_ = file.hasLayoutName;
    layoutOverride_ = file.layoutName;
    hasRgb_ = file.hasRgb;
    hasCmyk_ = file.hasCmyk;
    hasLab_ = file.hasLab;
    extraChannels_ = file.extraChannelCount;
    rowLength_ = file.rowLength;
    for (const auto& set : file.sets) {
        // The count before the row is added is the row's own index, so rows of a further load
        // continue the numbering.
        auto row = std::make_unique<ReferenceFileSet>(*this, rowCount());
        row->number = set->sampleId;
        row->name = set->sampleName;
        row->column = set->locX;
        row->row = set->locY;
        row->page = set->page;
        row->r = set->red;
        row->g = set->green;
        row->b = set->blue;
        row->c = set->cyan;
        row->m = set->magenta;
        row->y = set->yellow;
        row->k = set->black;
        row->lab[0] = set->labL;
        row->lab[1] = set->labA;
        row->lab[2] = set->labB;
        const double* spectrum = set->spectrum();
        row->setSpectrum(std::vector<double>(spectrum, spectrum + ReferenceFileSet::OrdinarySpectralCount));
        rows_.push_back(std::move(row));
    }
    return true;
}

const ReferenceFileSet* ReferenceFile::rowForPatch(bool columnFirst, int index, const std::string& layoutName) const
{
    const int n = rowCount();
    const int length = rowLength_;
    if (length < 1 || index < 0)
        return nullptr;
    int position = -1;
    if (columnFirst) {
        // This branch goes by the caller's layout name; a layout named in the file matters only in
        // the other one.
        position = vltcore::layoutRowMajorIndex(length, n / length, layoutName, index);
    } else {
        const std::string& layout = hasLayoutOverride_ ? layoutOverride_ : layoutName;
        // The division drops an incomplete last line: 22 rows of length 5 give 4 lines.
        int columns = length, rows = n / length;
        if (vltcore::chartLayoutOrientation(layout).columnFirst)
            std::swap(columns, rows);
        int x = 0, y = 0;
        if (!vltcore::layoutPosition(columns, rows, layout, index, x, y))
            return nullptr;
        // With 5 columns, x 2 and y 1 give position 7; after a swap to 4 columns the same place is
        // position 6.
        position = y * columns + x;
    }
    // The position comes from layout rules and not from the rows themselves, so it is checked
    // before it is used as an index.
    if (position < 0 || position >= n)
        return nullptr;
    return rows_[static_cast<std::size_t>(position)].get();
}

} // namespace kandrelvlt
