// Colour data read by a report run: the job's reference and chart reference as CGATS, the
// measurement as CxF. One row per patch, values as the file gives them.
#pragma once

#include "vltcore/PatchClasses.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace kandrelvlt {

class ReferenceFile;

// One patch of a colour-data file.
class ReferenceFileSet {
public:
    static constexpr int OrdinarySpectralCount = 36; // 380-730 nm
    static constexpr int QuenvariSpectralCount = 41; // 380-780 nm

    ReferenceFileSet(const ReferenceFile& owner, int position, int spectralCount = OrdinarySpectralCount);
    virtual ~ReferenceFileSet() = default;

    const std::string& displayName() const { return name; }
    const std::vector<double>& spectrum() const { return spectral; }
    // Copies as many values as the row keeps (fewer when `values` is shorter).
    void setSpectrum(const std::vector<double>& values);

    vltcore::PatchDeviceValues deviceValues() const;
    bool isPaper() const { return vltcore::isPaper(deviceValues()); }
    bool isPrimaryOrSecondary() const { return vltcore::isPrimaryOrSecondary(deviceValues()); }
    bool isGrayBalancePatch() const { return vltcore::isGrayBalancePatch(deviceValues()); }
    bool isBlackPoint() const { return vltcore::isBlackPoint(deviceValues()); }
    bool isBoundaryColor() const { return vltcore::isBoundaryColor(deviceValues()); }
    bool isBlackTint() const { return vltcore::isBlackTint(deviceValues()); }
    bool isBlackSolid() const { return vltcore::isBlackSolid(deviceValues()); }
    bool isCmySolid() const { return vltcore::isCmySolid(deviceValues()); }
    bool isOverprintSolid() const { return vltcore::isOverprintSolid(deviceValues()); }
    bool isG7Gray() const { return vltcore::isG7Gray(deviceValues()); }
    bool isSpecialGray() const { return vltcore::isSpecialGray(deviceValues()); }
    bool isGray756666() const { return vltcore::isGray756666(deviceValues()); }
    bool isRgbPaper() const { return vltcore::isRgbPaper(deviceValues()); }
    bool isRgbGray() const { return vltcore::isRgbGray(deviceValues()); }
    bool isRgbPrimary() const { return vltcore::isRgbPrimary(deviceValues()); }
    bool isRgbBlack() const { return vltcore::isRgbBlack(deviceValues()); }

    const ReferenceFile& owner;
    int position;
    int number = -1;
    std::string name;
    static constexpr double Absent = std::numeric_limits<double>::quiet_NaN();
    double c = Absent, m = Absent, y = Absent, k = Absent;
    double r = Absent, g = Absent, b = Absent;
    double lab[3] = {255.0, 255.0, 255.0};
    int column = -1, row = -1, page = -1;

private:
    std::vector<double> spectral;
};

// A row of the maker's layouts: the whole 41-value spectrum.
class QuenvariReferenceFileSet : public ReferenceFileSet {
public:
    QuenvariReferenceFileSet(const ReferenceFile& owner, int position)
        : ReferenceFileSet(owner, position, QuenvariSpectralCount)
    {
    }
};

class ReferenceFile {
public:
    // Reads a CGATS file (the input is never changed). Appends its rows; false when the file
    // cannot be read or no parse accepts it.
    bool load(const std::string& path);
    // Reads a CxF file; a layout name beginning "QUENVARI" gives rows with 41 spectral values. A
    // file of more target objects than `maxRows` is refused before it is read whole.
    bool loadCxf(const std::string& path, const std::string& layoutName,
                 std::size_t maxRows = std::numeric_limits<std::size_t>::max());

    // The row of chart patch `index` under the layout, or none.
    const ReferenceFileSet* rowForPatch(bool columnFirst, int index, const std::string& layoutName) const;

    int rowCount() const { return static_cast<int>(rows_.size()); }
    const ReferenceFileSet& rowAt(int position) const { return *rows_.at(static_cast<std::size_t>(position)); }

    const std::string& path() const { return path_; }
    bool hasLayoutOverride() const { return hasLayoutOverride_; }
    const std::string& layoutOverride() const { return layoutOverride_; }
    int rowLength() const { return rowLength_; }
    void setRowLength(int length) { rowLength_ = length; }
    bool hasRgb() const { return hasRgb_; }
    bool hasCmyk() const { return hasCmyk_; }
    bool hasLab() const { return hasLab_; }
    int extraChannelCount() const { return extraChannels_; }

private:
    std::string path_;
    std::string layoutOverride_;
    bool hasLayoutOverride_ = false;
    int rowLength_ = 0;
    bool hasRgb_ = false;
    bool hasCmyk_ = false;
    bool hasLab_ = false;
    int extraChannels_ = 0;
    std::vector<std::unique_ptr<ReferenceFileSet>> rows_;
};

} // namespace kandrelvlt
