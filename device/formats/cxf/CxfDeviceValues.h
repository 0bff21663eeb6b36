// The device values of the chart's reference for the CxF3 file's objects: each reference row's CMYK,
// colorants, RGB, taken by the rule every reader of a reference follows (util/CgatsReferenceFields.h),
// so that the CxF3 file holds the device values the profiling files hold.
#pragma once

#include "util/ReferencePairing.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kandrel {

class CxfDeviceValues {
public:
    enum class Space { None, Cmyk, CmykPlusN, Rgb, Custom };

    // Takes the device values of the reference `text` for a chart of the layout `layout` and the grid
    // `chart`, whose rule pairs the reference's rows with the patches as every other file of the
    // measurement does (util/ReferencePairing.h). Returns why it gives none (a reference that is no
    // table, or whose device values the profiling files would refuse), or why a row gives none (a value
    // no CxF3 percentage can be), in the words of every reader of a reference ("row 1: CMYK_C \"x\" is
    // no number"); empty when every row gives its values or the reference names none.
    std::string Take(std::string text, std::string_view layout = {}, const ChartGrid& chart = {});

    Space space() const { return space_; }
    // The reference's rows.
    std::size_t size() const { return rows_.size(); }
    // The names of the colorants: those beyond CMYK, or all of them for Custom.
    const std::vector<std::string>& spots() const { return spots_; }
    // Whether the rows pair with the patches `names` by SAMPLE_NAME: the reference names every one of
    // them once, and the chart's layout does not place its rows by ROW and COL. Else they pair by
    // those places, or in their order.
    bool PairsByName(const std::vector<std::string>& names) const;
    // The values of the reference row that belongs to the patch at walk index `index` (the patches
    // counted along the chart's rows, page by page) named `name`
    // (CMYK then the colorants, RGB, or the colorants, as the reference writes them); nullptr when the
    // reference has none for it.
    const std::vector<std::string>* ValuesOf(std::size_t index, const std::string& name, bool byName) const;

private:
    Space space_ = Space::None;
    std::vector<std::string> spots_;
    std::vector<std::vector<std::string>> rows_;
    std::map<std::string, std::size_t> byName_;
    ReferencePairing pairing_{0, {}};
};

} // namespace kandrel
