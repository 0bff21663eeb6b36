/*
 * Compares a measured chart with its reference and collects the colour differences by patch class.
 * compute makes a first pass that pairs each reference row with its measured record, classifies
 * the patch by its device values and fills the lists and maps. Since the paper white is an average
 * over the chart, the media-relative values need a second pass over the kept patches. summarize
 * then reduces the filled containers to averages and maxima, so it has to run after them. The
 * quantile functions read values gathered earlier, and measuredPatch and targetMediaType interpret
 * the measurement record.
 */
#include "evaluationcore/MeasurementStatistics.h"

#include "evaluationcore/ChartLayoutOrientation.h"
#include "evaluationcore/ColourDifference.h"
#include "evaluationcore/NativeMeasurementFile.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// The record's text fields have a fixed size and may fill it without a terminator, so the length
// is bounded. The view points into the record and must not outlive it.
std::string_view fieldText(const char* field, std::size_t capacity)
{
    return {field, strnlen(field, capacity)};
}

// Replaces an exact zero with a tiny value. It is applied to reference and measurement alike, so
// two zeros still differ by nothing.
double nonZero(double v)
{
    return v == 0.0 ? 0.0001 : v;
}

// 254.5 becomes 255 and 254.4 becomes 254. NaN fails both comparisons and, like values out of
// range, yields the marker -1000000 instead of an undefined conversion to int.
int roundHalfUp(double v)
{
    return v > -1e6 && v < 1e6 ? static_cast<int>(std::floor(v + 0.5)) : -1000000;
}

// Cuts off the fraction, so 10.2 and 10.9 both become 10 while 9.9 becomes 9. NaN and values out
// of range are handled as in roundHalfUp.
int wholePart(double v)
{
    return v > -1e6 && v < 1e6 ? static_cast<int>(v) : -1000000;
}

// The patch classes of one channel row.
struct PatchClass {
    // Set for a row from a CMYK reference; compute reads cyan and black, and fills the lists for
    // primaries, secondaries and black, under this flag.
    bool cmyk = false;
    // The classes overlap, so one patch can feed several lists; bare paper in CMYK, for instance,
    // is paperWhite and kOnly at once.
    bool paperWhite = false, primSec = false, primary = false, secondary = false;
    bool grey = false, g7Grey = false, kOnly = false, blackSolid = false, dark = false;
    bool nonBoundary = false, greyLadder = false, grey75 = false;
};

// A null row, or one without an owner, belongs to no class: the patch then counts in the overall
// figures alone. CMYK is tested first, so a reference holding both spaces is classified by CMYK.
PatchClass classify(const ReferenceFileSet* row)
{
    PatchClass k;
    if (!row || !row->owner)
        return k;
    const double C = row->cyan, M = row->magenta, Y = row->yellow, K = row->black;
    if (row->owner->hasCmyk) {
        k.cmyk = true;
        k.paperWhite = C == 0 && M == 0 && Y == 0 && K == 0;
        k.primary = row->isPrimary();
        k.secondary = row->isSecondary();
        k.primSec = k.primary || k.secondary;
        k.grey = row->isGrayBalancePatch();
        k.g7Grey = row->matchesG7GrayBalance();
        // Includes K = 0, so bare paper also enters the weighted lightness differences.
        k.kOnly = C == 0 && M == 0 && Y == 0;
        k.blackSolid = C == 0 && M == 0 && Y == 0 && K == 100;
        k.dark = row->isBlackOrOverprint();
        k.nonBoundary = !row->isBoundaryColor();
        // The ladder holds whole numbers, so the fractions are cut off first: 10.2 / 7.4 / 7.4 / 0
        // matches the step 10 / 7 / 7 / 0.
        const std::array<int, 4> whole{wholePart(C), wholePart(M), wholePart(Y), wholePart(K)};
        static const std::array<std::array<int, 4>, 7> ladder{{{3, 2, 2, 0}, {10, 7, 7, 0}, {25, 19, 19, 0},
            {25, 18, 18, 0}, {50, 40, 40, 0}, {90, 85, 85, 0}, {100, 100, 100, 0}}};
        k.greyLadder = std::find(ladder.begin(), ladder.end(), whole) != ladder.end();
        k.grey75 = whole == std::array<int, 4>{75, 66, 66, 0};
    } else if (row->owner->hasRgb) {
        // Rounded so that values such as 254.8 still count as full 255.
        const int r = roundHalfUp(row->red), g = roundHalfUp(row->green), b = roundHalfUp(row->blue);
        k.paperWhite = r == 255 && g == 255 && b == 255;
        // RGB has no secondary class here: 255 / 255 / 0 is neither primary nor secondary.
        k.primary = (r == 255 && g == 0 && b == 0) || (r == 0 && g == 255 && b == 0) || (r == 0 && g == 0 && b == 255);
        k.primSec = k.primary;
        // Black and white have equal channels too but are kept out of the grey class.
        k.grey = r == g && g == b && r != 0 && r != 255;
        k.dark = r == 0 && g == 0 && b == 0;
        k.nonBoundary = true;
    }
    return k;
}

// The flag must be the one given to measuredPatch, otherwise reference row and measured record
// would belong to different patches.
const ReferenceFileSet* rowFor(const ReferenceFile& reference, int index, bool vertical, const std::string& layout)
{
    return vertical ? reference.setAtIndex(index, layout) : reference.setAtLayoutPosition(index, layout);
}

LabValue average(const MeasurementStatistics::Labs& labs)
{
    LabValue sum{0, 0, 0};
    for (const LabValue& lab : labs)
        for (int k = 0; k < 3; ++k)
            sum[k] += lab[k];
    // An empty list returns 0, 0, 0 rather than dividing by zero; compute checks for missing paper
    // patches separately.
    if (!labs.empty())
        for (double& v : sum)
            v /= static_cast<double>(labs.size());
    return sum;
}

// Maximum from 0, NaN passed over.
double maximumFromZero(const MeasurementStatistics::Values& values)
{
    double m = 0;
    for (double v : values)
        if (v > m)
            m = v;
    return m;
}

// mediaRelative divides by the paper's X, Y and Z, so each has to be above zero. A paper of L = 0,
// a = 0, b = 0 fails, and so does NaN.
bool paperUsable(const LabValue& paper)
{
    cmsCIELab lab{paper[0], paper[1], paper[2]};
    cmsCIEXYZ xyz;
    cmsLab2XYZ(nullptr, &xyz, &lab);
    return xyz.X > 0 && xyz.Y > 0 && xyz.Z > 0;
}

} // namespace

// Finds the record by turning the patch index into a row and column of the row table. Rows of
// later pages follow those of the first, so the table has rows per page times pages.
const ZudiruvData* measuredPatch(const ZudiruvTarget& target, int i, bool columnFirst)
{
    if (i < 0 || !NativeMeasurementFile::rowsCover(target))
        return nullptr;
    // Computed in 64 bits so that products of large dimensions do not overflow.
    const long long columns = target.Patches_X, rows = target.Patches_Y;
    const long long rowCount = static_cast<long long>(std::max(1, target.Patches_Y)) * std::max(1, target.Number_of_Pages);
    long long row = 0, column = 0;
    if (columns >= 1 && rows >= 1) {
        if (columnFirst) {
            // Later pages are addressed page by page: the column index never runs past the page.
            const long long perPage = columns * rows;
            // With 10 columns and 5 rows a page holds 50 patches: index 53 is page 1, position 3,
            // hence column 0 and row 1 * 5 + 3 = 8.
            const long long page = i / perPage, within = i % perPage;
            column = within / rows;
            row = page * rows + within % rows;
        } else {
            // Row by row no page arithmetic is needed: with 10 columns, index 53 is row 5, column
            // 3.
            row = i / columns;
            column = i % columns;
        }
    }
    // Indices past the last page and rows without storage give null, which compute skips.
    if (row >= rowCount || column >= std::max(1LL, columns) || !target.Row_Table[row])
        return nullptr;
    return &target.Row_Table[row][column];
}

// Reads the number between the media type tags of the job text; a missing tag gives 0.
int targetMediaType(const ZudiruvTarget& target)
{
    const std::string_view text = fieldText(target.Job_Text, sizeof target.Job_Text);
    constexpr std::string_view open = "<VLTMediaType>", close = "</VLTMediaType>";
    const auto start = text.find(open);
    if (start == std::string_view::npos)
        return 0;
    const auto from = start + open.size();
    const auto end = text.find(close, from);
    if (end == std::string_view::npos)
        return 0;
    const std::string value(text.substr(from, end - from));
    char* stop = nullptr;
    const long number = std::strtol(value.c_str(), &stop, 10);
    while (stop && (*stop == ' ' || *stop == '\t'))
        ++stop;
    // The whole content has to be a number, apart from blanks around it: " 2 " gives 2, while "2x"
    // and an empty element give 0.
    return stop && *stop == '\0' && !value.empty() ? static_cast<int>(number) : 0;
}

double MeasurementStatistics::deltaE(int formula, const LabValue& reference, const LabValue& measured)
{
    return colourDifference(formula, reference, measured);
}

// Hue difference as what remains of the squared distance after removing lightness and chroma. From
// a = 10, b = 0 to a = 0, b = 10 the chroma is equal, so the result is sqrt(100 + 100), about
// 14.14. Lightness cancels out.
double MeasurementStatistics::deltaH(const LabValue& reference, double L, double a, double b)
{
    const double ra = nonZero(reference[1]), rb = nonZero(reference[2]);
    a = nonZero(a);
    b = nonZero(b);
    const double dL = L - reference[0], da = a - ra, db = b - rb;
    const double dE2 = dL * dL + da * da + db * db;
    const double dC = std::sqrt(a * a + b * b) - std::sqrt(ra * ra + rb * rb);
    // Rounding can leave the difference a hair below zero; ΔH is then 0, never NaN.
    return std::sqrt(std::max(0.0, dE2 - dL * dL - dC * dC));
}

// Distance in the a-b plane: differences of 3 and 4 give 5. The relative form needs both paper
// averages set to usable values first; L matters there alone, because it enters the conversion to
// XYZ.
double MeasurementStatistics::deltaCh(const LabValue& reference, double L, double a, double b, bool relative) const
{
    LabValue ref{reference[0], nonZero(reference[1]), nonZero(reference[2])};
    LabValue measured{L, nonZero(a), nonZero(b)};
    if (relative) {
        ref = mediaRelative(ref, referencePaperLab);
        measured = mediaRelative(measured, measuredPaperLab);
    }
    return std::hypot(measured[2] - ref[2], measured[1] - ref[1]);
}

// The paper must have X, Y and Z above zero. The paper itself comes out as L = 100, a = 0, b = 0;
// a patch with half the paper's Y gets Y = 0.5, which is L of about 76.
LabValue MeasurementStatistics::mediaRelative(const LabValue& lab, const LabValue& paper)
{
    const cmsCIELab in{lab[0], lab[1], lab[2]};
    const cmsCIELab paperLab{paper[0], paper[1], paper[2]};
    cmsCIEXYZ xyz, paperXyz;
    cmsLab2XYZ(nullptr, &xyz, &in);
    cmsLab2XYZ(nullptr, &paperXyz, &paperLab);
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    cmsCIEXYZ scaled{xyz.X / paperXyz.X * d50->X, xyz.Y / paperXyz.Y * d50->Y, xyz.Z / paperXyz.Z * d50->Z};
    cmsCIELab out;
    cmsXYZ2Lab(nullptr, &out, &scaled);
    return {out.L, out.a, out.b};
}

// Ten values with fraction 0.5 give n = 5, the fifth smallest. Three values with 0.25 give 0.75,
// cut to 0, and so -1.0. The fraction must not exceed 1, or n would point past the end.
double MeasurementStatistics::quantile(const Values& values, float fraction)
{
    // The n-th smallest value; equal values count each, so a list of ties gives that value.
    const auto n = static_cast<std::size_t>(static_cast<float>(values.size()) * fraction);
    if (n == 0)
        return -1.0;
    // Works on a copy because nth_element reorders, and the member lists are kept in patch order.
    Values sorted(values);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n - 1), sorted.end());
    return sorted[n - 1];
}

// Uses what compute stored for non-boundary patches; with none stored the result is -1.0.
double MeasurementStatistics::quantileNoBoundaryColors(float fraction) const
{
    Values values;
    values.reserve(nonBoundaryDeltaE.size());
    for (const auto& [index, value] : nonBoundaryDeltaE)
        values.push_back(value);
    return quantile(values, fraction);
}

// Runs in three steps: absolute differences and classes per patch, paper averages with the
// media-relative values, then the summary.
void MeasurementStatistics::compute(const ReferenceFile* aim, const ZudiruvTarget* target, const ReferenceFile* channels)
{
    // The lists grow by appending, so entries of an earlier run would otherwise mix with the new
    // ones.
    for (Values* v : {&evaluatedDeltaE, &allDeltaE, &primSecDeltaE, &paperDeltaE, &greyDeltaE, &greyDeltaCh,
             &greyDeltaCh2, &relativeGreyDeltaCh, &relativeDeltaE, &greyLadderDeltaE})
        v->clear();
    for (Labs* l : {&measuredLab, &referenceLab, &measuredPaperLabs, &referencePaperLabs, &measuredDarkLabs,
             &referenceDarkLabs})
        l->clear();
    for (PatchMap* m : {&weightedDeltaL, &weightedDeltaCh, &primaryDeltaE, &secondaryDeltaE, &blackDeltaE,
             &nonBoundaryDeltaE, &greyDeltaChByPatch, &primSecDeltaH, &evaluatedDeltaEByPatch})
        m->clear();
    // Set before the null check, so that a call without data does not leave an earlier true
    // behind.
    mediaRelativeComputed = false;

    if (!aim || !target)
        return;
    const int mediaType = targetMediaType(*target);
    const std::string layout(fieldText(target->File_Format, sizeof target->File_Format));
    verticalLayout = chartLayoutOrientation(layout).columnFirst;

    // One colour space is chosen for the whole chart, CMYK before RGB, looking at both references.
    // An RGB aim with a CMYK channel reference is therefore classified by CMYK.
    const bool anyCmyk = aim->hasCmyk || (channels && channels->hasCmyk);
    const bool anyRgb = aim->hasRgb || (channels && channels->hasRgb);

    struct Patch {
        int index;
        LabValue aim, measured;
        bool grey;
    };
    std::vector<Patch> patches;
    const int count = std::max(0, target->Number_of_Patches);
    for (int i = 0; i < count; ++i) {
        // A patch without reference row or record is skipped, but the others keep their index.
        // List positions can thus differ from patch indices, which is why the maps are keyed by i.
        const ReferenceFileSet* aimRow = rowFor(*aim, i, verticalLayout, layout);
        const ZudiruvData* record = measuredPatch(*target, i, verticalLayout);
        if (!aimRow || !record || (measuredPatchesOnly && record->Measured == 0))
            continue;
        const LabValue ref{aimRow->labL, aimRow->labA, aimRow->labB};
        const LabValue lab{record->Lab_L, record->Lab_a, record->Lab_b};
        const double dE = deltaE(formula, ref, lab);
        const double dCh = deltaCh(ref, lab[0], lab[1], lab[2], false);
        const double dH = deltaH(ref, lab[0], lab[1], lab[2]);
        allDeltaE.push_back(dE);
        measuredLab.push_back(lab);
        referenceLab.push_back(ref);
        // Media type 2 is judged relative to paper, which is not known until the loop has seen
        // each paper patch; its evaluated values follow in the second pass.
        if (mediaType != 2) {
            evaluatedDeltaE.push_back(dE);
            evaluatedDeltaEByPatch[i] = dE;
        }

        // The aim's own device values are preferred; the separate channel reference steps in, at
        // the same patch position, when the aim lacks the chosen space.
        const ReferenceFileSet* channelRow = nullptr;
        if (anyCmyk)
            channelRow = aim->hasCmyk ? aimRow : (channels ? rowFor(*channels, i, verticalLayout, layout) : nullptr);
        else if (anyRgb)
            channelRow = aim->hasRgb ? aimRow : (channels ? rowFor(*channels, i, verticalLayout, layout) : nullptr);
        const PatchClass k = classify(channelRow);

        if (k.primSec) {
            primSecDeltaE.push_back(dE);
            primSecDeltaH[i] = dH;
        }
        if (k.paperWhite) {
            paperDeltaE.push_back(dE);
            measuredPaperLabs.push_back(lab);
            referencePaperLabs.push_back(ref);
            // With several paper patches these three keep the last one, whereas the lists keep
            // them all for averaging.
            paperDeltaL = std::fabs(lab[0] - ref[0]);
            paperDeltaA = std::fabs(lab[1] - ref[1]);
            paperDeltaB = std::fabs(lab[2] - ref[2]);
        }
        if (k.grey) {
            greyDeltaE.push_back(dE);
            greyDeltaCh.push_back(dCh);
            greyDeltaCh2.push_back(dCh);
            greyDeltaChByPatch[i] = dCh;
        }
        if (k.dark) {
            measuredDarkLabs.push_back(lab);
            referenceDarkLabs.push_back(ref);
        }
        if (k.cmyk) {
            const double C = channelRow->cyan, K = channelRow->black;
            if (k.greyLadder)
                greyLadderDeltaE.push_back(dE);
            if (k.grey75)
                grey75DeltaE = dE;
            // Full weight up to K = 50, then falling: K = 75 gives 1 - 0.75 * 25 / 50 = 0.625 and
            // K = 100 gives 0.25.
            if (k.kOnly)
                weightedDeltaL[i] = std::fabs(lab[0] - ref[0]) * (1 - std::max(0.0, 0.75 * (K - 50) / 50));
            if (k.g7Grey) {
                // The same weighting, driven by cyan. Its lightness values share a map with the
                // K-only patches, so the summary covers both ramps.
                const double w = 1 - std::max(0.0, 0.75 * (C - 50) / 50);
                weightedDeltaL[i] = std::fabs(lab[0] - ref[0]) * w;
                weightedDeltaCh[i] = std::hypot(lab[1] - ref[1], lab[2] - ref[2]) * w;
            }
            if (k.primary)
                primaryDeltaE[i] = dE;
            if (k.secondary)
                secondaryDeltaE[i] = dE;
            if (k.blackSolid)
                blackDeltaE[i] = dE;
        }
        if (k.nonBoundary)
            nonBoundaryDeltaE[i] = dE;
        // Kept with unscaled Lab values, as the second pass does its own scaling.
        patches.push_back({i, ref, lab, k.grey});
    }

    referencePaperLab = average(referencePaperLabs);
    measuredPaperLab = average(measuredPaperLabs);

    // Without a paper white (or with a black one) there is nothing to be relative to: the
    // media-relative values stay "not computed" instead of becoming NaN.
    mediaRelativeComputed = !referencePaperLabs.empty() && paperUsable(referencePaperLab) && paperUsable(measuredPaperLab);
    if (mediaRelativeComputed) {
        for (const Patch& p : patches) {
            const LabValue ref = mediaRelative(p.aim, referencePaperLab);
            const LabValue lab = mediaRelative(p.measured, measuredPaperLab);
            const double dE = deltaE(formula, ref, lab);
            relativeDeltaE.push_back(dE);
            // If the paper is unusable this is not reached, and for media type 2 the evaluated
            // lists stay empty.
            if (mediaType == 2) {
                evaluatedDeltaE.push_back(dE);
                evaluatedDeltaEByPatch[p.index] = dE;
            }
            // Takes the unscaled values, since deltaCh scales them itself; passing ref and lab
            // would scale twice.
            if (p.grey)
                relativeGreyDeltaCh.push_back(deltaCh(p.aim, p.measured[0], p.measured[1], p.measured[2], true));
        }
        // Brings the stored Lab lists in line with the evaluated differences, which are relative
        // for this media type.
        if (mediaType == 2) {
            for (LabValue& lab : measuredLab)
                lab = mediaRelative(lab, measuredPaperLab);
            for (LabValue& lab : referenceLab)
                lab = mediaRelative(lab, referencePaperLab);
        }
    }

    if (channels)
        summarize();
}

// Reduces the containers filled by compute; it calculates no new colour differences from Lab,
// apart from the dark point's lightness.
void MeasurementStatistics::summarize()
{
    // Divides by the given count, so callers rule out empty lists first.
    auto averageOf = [](const auto& values, std::size_t count) {
        double sum = 0;
        for (double v : values)
            sum += v;
        return sum / static_cast<double>(count);
    };
    auto mapValues = [](const PatchMap& map) {
        Values v;
        v.reserve(map.size());
        for (const auto& [index, value] : map)
            v.push_back(value);
        return v;
    };

    avgDeltaE = allDeltaE.empty() ? -1.0 : averageOf(allDeltaE, allDeltaE.size());
    // With no patches the maximum is 0 while the average is -1.0.
    maxDeltaE = maximumFromZero(allDeltaE);
    // Both lists get one entry per kept patch, so the count of all patches fits here too.
    avgRelativeDeltaE = allDeltaE.empty() || relativeDeltaE.empty() ? -1.0 : averageOf(relativeDeltaE, allDeltaE.size());

    // Unlike maximumFromZero this tells "no values" from "no difference": an empty or all-NaN list
    // gives -1.0, a list of zeros gives 0.
    auto maxOrNone = [](const Values& values) {
        double m = -1.0;
        bool any = false;
        for (double v : values) {
            if (std::isnan(v))
                continue;
            m = any ? std::max(m, v) : v;
            any = true;
        }
        return m;
    };
    maxPrimSecDeltaE = maxOrNone(primSecDeltaE);
    maxPrimSecDeltaH = maxOrNone(mapValues(primSecDeltaH));
    maxPaperDeltaE = maxOrNone(paperDeltaE);

    if (greyDeltaE.empty()) {
        avgGreyDeltaE = avgGreyDeltaCh = -1.0;
    } else {
        avgGreyDeltaE = averageOf(greyDeltaE, greyDeltaE.size());
        // compute appends to both grey lists together, so one count serves for both.
        avgGreyDeltaCh = averageOf(greyDeltaCh, greyDeltaE.size());
    }

    // The darkest reference patch and the darkest measured patch are found separately and may be
    // different patches: lowest values of 16 and 17.5 give 1.5. Without dark patches both sides
    // return 100 and the difference is 0.
    auto lowestL = [](const Labs& labs) {
        double lowest = 100;
        for (const LabValue& lab : labs)
            lowest = std::min(lowest, lab[0]);
        return lowest;
    };
    darkPointDeltaL = std::fabs(lowestL(referenceDarkLabs) - lowestL(measuredDarkLabs));
    if (!paperDeltaE.empty())
        lastPaperDeltaE = paperDeltaE.back();
    maxGreyLadderDeltaE = greyLadderDeltaE.empty() ? -1.0 : maximumFromZero(greyLadderDeltaE);
    if (!greyDeltaCh2.empty()) {
        avgGreyDeltaCh2 = averageOf(greyDeltaCh2, greyDeltaCh2.size());
        maxGreyDeltaCh = maximumFromZero(greyDeltaCh2);
    }
    if (!relativeGreyDeltaCh.empty())
        maxRelativeGreyDeltaCh = maximumFromZero(relativeGreyDeltaCh);

    // An empty map leaves both figures untouched, so on a fresh object they keep -1.0. The maximum
    // is optional; the non-boundary class asks for the average alone.
    auto summarizeMap = [&](const PatchMap& map, double& avg, double* max) {
        if (map.empty())
            return;
        const Values values = mapValues(map);
        avg = averageOf(values, values.size());
        if (max)
            *max = maximumFromZero(values);
    };
    summarizeMap(weightedDeltaL, avgWeightedDeltaL, &maxWeightedDeltaL);
    summarizeMap(weightedDeltaCh, avgWeightedDeltaCh, &maxWeightedDeltaCh);
    summarizeMap(primaryDeltaE, avgPrimaryDeltaE, &maxPrimaryDeltaE);
    summarizeMap(secondaryDeltaE, avgSecondaryDeltaE, &maxSecondaryDeltaE);
    summarizeMap(blackDeltaE, avgBlackDeltaE, &maxBlackDeltaE);
    summarizeMap(nonBoundaryDeltaE, avgNonBoundaryDeltaE, nullptr);
}
