/*
 * Stores the values of reference rows, sorts patches into classes by their ink or RGB values,
 * fills in missing Lab and pairs chart patches with rows. The ink tests need only the row itself,
 * while the RGB white test and the channel values also ask the owning file. Deriving Lab sends
 * each row through ReferenceColourTransforms and then sets the file's Lab flag, so a further call
 * returns at once.
 */
#include "evaluationcore/ReferenceFile.h"

#include "evaluationcore/ReferenceColourTransforms.h"
#include "util/ReferencePairing.h"

#include <kandrel/records.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

// All bits set make a NaN, which equals nothing, not even itself. A test with == against Unset is
// therefore false for unset values too, and an unset ink matches no combination below.
const double ReferenceFileSet::Unset = std::bit_cast<double>(~std::uint64_t{0});

std::string boundedText(const std::string& text, std::size_t limit)
{
    return text.size() <= limit ? text : text.substr(0, limit);
}

ReferenceFileSet::ReferenceFileSet(ReferenceFile* owner) : owner(owner)
{
    extraChannels.fill(Unset);
}

void ReferenceFileSet::setSpectrum(const double* values)
{
    std::copy_n(values, SpectrumSize, spectralValues.begin());
}

// Fills this class's own array and leaves the base's spectralValues as they were. `values` must
// hold SpectrumSize numbers.
void QuenvariReferenceFileSet::setSpectrum(const double* values)
{
    std::copy_n(values, SpectrumSize, ownSpectrum.begin());
}

void ReferenceFileSet::setChannelValues(const double* values)
{
    // The owner says how many channels there are; a row without an owner copies none. The clamp
    // keeps a negative or too large count inside the array.
    const int count = std::clamp(owner ? owner->extraChannelCount : 0, 0, MaxExtraChannels);
    std::copy_n(values, count, extraChannels.begin());
}

namespace {

using Cmyk = std::array<double, 4>;

bool exactlyOneOf(const ReferenceFileSet& s, std::initializer_list<Cmyk> combinations)
{
    // The comparison is exact, so 99.99 does not pass for 100; isBoundaryColor rounds first
    // instead.
    for (const Cmyk& c : combinations)
        if (s.cyan == c[0] && s.magenta == c[1] && s.yellow == c[2] && s.black == c[3])
            return true;
    return false;
}

// Half up to an integer: the integer part of the value + 0.5. Unset values give a marker no
// combination matches.
int roundHalfUp(double value)
{
    // Written as a negation so that NaN ends up here too. The range also keeps the cast below
    // within int. Past it, 2.5 gives 3 and -2.5 gives -2.
    if (!(value > -1e6 && value < 1e6))
        return -1000000;
    return static_cast<int>(std::floor(value + 0.5));
}

bool inToneSteps(int v)
{
    return v == 10 || v == 20 || v == 40 || v == 70 || v == 100;
}

} // namespace

bool ReferenceFileSet::isPrimary() const
{
    return exactlyOneOf(*this, {{100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}});
}

bool ReferenceFileSet::isSecondary() const
{
    return exactlyOneOf(*this, {{100, 100, 0, 0}, {100, 0, 100, 0}, {0, 100, 100, 0}});
}

bool ReferenceFileSet::isPrimaryOrSecondary() const
{
    return isPrimary() || isSecondary();
}

bool ReferenceFileSet::isBlackOrOverprint() const
{
    return exactlyOneOf(*this, {{0, 0, 0, 100}, {100, 100, 100, 0}, {100, 0, 0, 100}, {0, 100, 0, 100}, {0, 0, 100, 100}});
}

bool ReferenceFileSet::matchesG7GrayBalance() const
{
    // The negated form also turns away an unset black, for which `black != 0.0` would be true as
    // well but `black == 0.0` is false.
    if (!(black == 0.0))
        return false;
    const double c = cyan;
    // For cyan 50 this is 37.35 - 1.025 + 3.675 = 40, so magenta 40.5 with yellow 39.5 passes and
    // magenta 42 does not.
    const double f = static_cast<float>(0.747 * c - 0.00041 * c * c + 0.0000294 * c * c * c);
    return std::fabs(magenta - f) <= 1.0 && std::fabs(yellow - f) <= 1.0;
}

bool ReferenceFileSet::isGrayBalancePatch() const
{
    if (!(black == 0.0) || !(magenta == yellow) || !(cyan > magenta))
        return false;
    const double difference = cyan - magenta;
    // The permitted gap widens above cyan 20: 20/11/11 passes with a gap of 9, 20/10/10 fails with
    // 10, and 40/25/25 passes with 15. Below cyan 10 nothing passes.
    return (cyan >= 10 && cyan <= 20 && difference < 10) || (cyan > 20 && difference < 20);
}

bool ReferenceFileSet::isRgbWhite() const
{
    return owner && owner->hasRgb && roundHalfUp(red) == 255 && roundHalfUp(green) == 255 && roundHalfUp(blue) == 255;
}

bool ReferenceFileSet::isBoundaryColor() const
{
    const int c = roundHalfUp(cyan), m = roundHalfUp(magenta), y = roundHalfUp(yellow), k = roundHalfUp(black);
    const std::array<int, 3> cmy{c, m, y};
    const int zeros = static_cast<int>(std::count(cmy.begin(), cmy.end(), 0));
    if (k == 0) {
        if (zeros == 3)
            return true;
        if (zeros == 2)
            return inToneSteps(c + m + y);
        if (zeros == 1) {
            // Exactly two inks are not 0 here, so the pair is filled and cannot overflow. 70/70/0
            // and 100/40/0 pass, 100/70/0 does not.
            std::array<int, 2> pair{};
            std::size_t n = 0;
            for (int v : cmy)
                if (v != 0)
                    pair[n++] = v;
            if (pair[0] == pair[1] && inToneSteps(pair[0]))
                return true;
            return (pair[0] == 100 && pair[1] == 40) || (pair[0] == 40 && pair[1] == 100);
        }
        return false;
    }
    // Over full black only a single full ink counts; black alone has three zeros and fails.
    return k == 100 && zeros == 2 && c + m + y == 100;
}

ReferenceFile::~ReferenceFile() = default;

bool ReferenceFile::deriveLabIfMissing()
{
    if (hasLab)
        return true;
    enum class Source { Rgb, Cmyk, Xyz } source;
    // One source serves the whole file, with RGB before CMYK before XYZ when several are present.
    if (hasRgb)
        source = Source::Rgb;
    else if (hasCmyk)
        source = Source::Cmyk;
    else if (hasXyz)
        source = Source::Xyz;
    else
        return false;
    for (auto& row : sets) {
        std::optional<LabValue> lab;
        // Cuts towards zero, so 127.9 gives 127, and turns values that are not finite into 0.
        // Clamping first keeps the cast within int.
        auto byte = [](double v) { return std::isfinite(v) ? static_cast<int>(std::trunc(std::clamp(v, -1e9, 1e9))) : 0; };
        switch (source) {
        case Source::Rgb: lab = ReferenceColourTransforms::rgbToLab(byte(row->red), byte(row->green), byte(row->blue)); break;
        case Source::Cmyk: lab = ReferenceColourTransforms::cmykToLab(row->cyan, row->magenta, row->yellow, row->black); break;
        case Source::Xyz: lab = ReferenceColourTransforms::xyzToLab(row->x, row->y, row->z); break;
        }
        // A row whose conversion gives nothing keeps the Lab values it had.
        if (lab) {
            row->labL = (*lab)[0];
            row->labA = (*lab)[1];
            row->labB = (*lab)[2];
        }
    }
    hasLab = true;
    return true;
}

std::optional<LabValue> ReferenceFile::mixChannelValues(const std::vector<int>& toneValues) const
{
    if (!spectralUtil)
        return std::nullopt;
    return spectralUtil->mixChannels(toneValues);
}

bool ReferenceFile::setChannelLab(std::size_t position, const LabValue& lab)
{
    // A position past the end appends instead of leaving a gap: with 2 entries, position 5 is
    // stored at index 2. Channels should therefore arrive in ascending order.
    if (position < channelLab.size()) {
        channelLab[position] = lab;
        return true;
    }
    channelLab.push_back(lab);
    return true;
}

std::vector<int> ReferenceFile::rowsOfPatches(const ZudiruvTarget& chart) const
{
    const std::string_view layout(chart.File_Format, strnlen(chart.File_Format, sizeof chart.File_Format));
    const kandrel::ChartGrid grid = kandrel::ChartGridOf(chart);
    // Hands the pairing each row's stored place, or none for an empty slot. The views point into
    // the rows' own strings, so the sets must not change while the pairing uses them.
    const kandrel::ReferencePairing pairing = kandrel::ReferencePairing::Of(layout, grid, sets.size(), hasRowAndColumn,
        [this](std::size_t n) -> std::optional<std::pair<std::string_view, std::string_view>> {
            if (!sets[n])
                return std::nullopt;
            return std::make_pair(std::string_view(sets[n]->placeRow), std::string_view(sets[n]->placeColumn));
        });
    // One entry for each patch of the chart's grid, holding the index of its row in `sets` as the
    // pairing gives it.
    std::vector<int> rows(static_cast<std::size_t>(grid.Patches()), -1);
    for (std::size_t patch = 0; patch < rows.size(); ++patch)
        rows[patch] = static_cast<int>(pairing.RowOfPatch(static_cast<long long>(patch)));
    return rows;
}
