/*
 * Turns a spot record into the texts of its value rows. One table holds each row's label and
 * decimals, a second the record indexes behind its three fields, and the row's bit links the two.
 * A caller picks the bits with shownBits and then asks fields for the texts of each; both tables
 * must therefore hold the same bits.
 */
#include "spot/SpotValueRows.h"

#include "evaluation/HandTypedSpot.h"

#include <QCoreApplication>
#include <QLocale>

#include <array>

namespace SpotValueRows {

namespace {

// The double indexes behind each row's three fields; -1 leaves a field empty, -2 takes the density
// of the standard (plus the field's position).
struct Values {
    int bit;
    std::array<int, 3> index;
};
constexpr int Density = -2;
const std::array<Values, 7> kValues = {{
    {1, {ZUDIRUV_INDEX_L, ZUDIRUV_INDEX_A, ZUDIRUV_INDEX_B}},
    {2, {ZUDIRUV_INDEX_X, ZUDIRUV_INDEX_Y, ZUDIRUV_INDEX_Z}},
    {4, {ZUDIRUV_INDEX_L, ZUDIRUV_INDEX_U, ZUDIRUV_INDEX_V}},
    {8, {ZUDIRUV_INDEX_L, ZUDIRUV_INDEX_C, ZUDIRUV_INDEX_H}},
    {16, {Density, Density, Density}},
    {32, {ZUDIRUV_INDEX_DENSITY_VIS, -1, -1}},
    {64, {Density, Density, Density}},
}};

} // namespace

const std::vector<Row>& rows()
{
    // Static, so the pointers that rowOf hands out stay valid. The order here is the display
    // order.
    static const std::vector<Row> table = {
        {1, QT_TRANSLATE_NOOP("PatchItem", "LAB: "), 1},
        {2, QT_TRANSLATE_NOOP("PatchItem", "XYZ: "), 1},
        {4, QT_TRANSLATE_NOOP("PatchItem", "Luv: "), 1},
        {8, QT_TRANSLATE_NOOP("PatchItem", "LCH(ab): "), 1},
        {16, QT_TRANSLATE_NOOP("PatchItem", "Density RGB: "), 3},
        {32, QT_TRANSLATE_NOOP("PatchItem", "Visual Density: "), 3},
        {64, QT_TRANSLATE_NOOP("PatchItem", "Density CMYK: "), 3},
    };
    return table;
}

const Row* rowOf(int bit)
{
    for (const Row& row : rows())
        if (row.bit == bit)
            return &row;
    return nullptr;
}

std::vector<int> shownBits(int displayValues)
{
    // A value of 33 gives 1 and 32; bits without a row are dropped.
    std::vector<int> bits;
    for (const Row& row : rows())
        if (displayValues & row.bit)
            bits.push_back(row.bit);
    return bits;
}

int densityIndex(int densityStandard)
{
    static constexpr std::array<int, 5> first = {ZUDIRUV_INDEX_DENSITY_A, ZUDIRUV_INDEX_DENSITY_M,
        ZUDIRUV_INDEX_DENSITY_T, ZUDIRUV_INDEX_DENSITY_E, ZUDIRUV_INDEX_DENSITY_I};
    // The range check comes before the lookup, so any number read from a job may be passed in.
    return densityStandard >= 0 && densityStandard < int(first.size()) ? first[std::size_t(densityStandard)] : -1;
}

QStringList fields(const ZudiruvData& record, int bit, int densityStandard)
{
    const Row* row = rowOf(bit);
    QStringList texts;
    // An unknown bit gives an empty list, not three empty texts.
    if (!row)
        return texts;
    // Densities come from a measured spectrum: a colour typed in by hand leaves them empty.
    const bool densityRow = bit == 16 || bit == 32 || bit == 64;
    const bool unmeasured = densityRow && !HandTypedSpot::hasSpectrum(record);
    for (const Values& values : kValues) {
        if (values.bit != bit)
            continue;
        for (int k = 0; k < 3; ++k) {
            // For an unmeasured record this also overrides the fixed index of the visual density
            // row.
            int index = unmeasured ? -1 : values.index[std::size_t(k)];
            if (index == Density) {
                const int first = densityIndex(densityStandard);
                // The three densities of a standard lie next to each other in the record: standard
                // 2 reads ZUDIRUV_INDEX_DENSITY_T and the two doubles after it.
                index = first < 0 ? -1 : first + k;
            }
            texts << (index < 0 ? QString() : QLocale::c().toString(record.d[index], 'f', row->decimals));
        }
    }
    return texts;
}

} // namespace SpotValueRows
