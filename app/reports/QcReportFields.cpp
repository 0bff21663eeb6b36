/*
 * Answers one template field name by searching fixed name tables in order: header tags, the date
 * and time pair, the criteria, the global picture and last the patch columns. The first match ends
 * the search, and a name found nowhere comes back with kind Unknown. Values are read from the
 * parser's tags, criteria results and patch columns, and no state is kept between calls. The patch
 * columns must be split into a left and a right half before they are searched, either by the
 * caller or by the shorter overload. A picture field carries only a status, which picture() later
 * turns into a file name.
 */
#include "reports/QcReportFields.h"

#include "reports/GPDFTemplateParser.h"

#include <array>
#include <string_view>

namespace {

// Header fields answered by one plain tag.
struct HeaderField {
    std::string_view name;
    // Keeps its leading dollar sign, because the whole string is the key looked up in the parser's
    // tag values.
    const char* tag;
};
// The three delta E formula names share one tag and so show the same text. The count is part of
// the type: an extra row without raising it does not compile, while a count set too high adds rows
// with an empty name, which would match an empty field name.
constexpr std::array<HeaderField, 14> HeaderFields = {{
    {"Measurement", "$TAG_MEASUREMENT"},
    {"Printer", "$TAG_PRINTER_NAME"},
    {"Media", "$TAG_MEDIA_NAME"},
    {"MeasCondBacking", "$TAG_BACKING"},
    {"MeasurementDevice", "$TAG_DEVICE"},
    {"TessoraVersion", "$TAG_TESSORA"},
    {"Reference", "$TAG_REFERENCE"},
    {"Evaluation", "$TAG_EVALUATION"},
    {"ToleranceSet", "$TAG_TOLERANCE"},
    {"ColorDifferenceFormula", "$TAG_COLOR_DISTANCE_FORMULA"},
    {"ControlStrip", "$TAG_CONTROL_STRIP"},
    {"TAG_DELTA_E_FORMULA", "$TAG_DELTA_E_FORMULA"},
    {"TAG_DELTA_E_FORMULA1", "$TAG_DELTA_E_FORMULA"},
    {"TAG_DELTA_E_FORMULA2", "$TAG_DELTA_E_FORMULA"},
}};

// The names of each criterion's value, limit and status picture; null where no field reads it.
struct CriterionFields {
    // Selects the entry in the parser's errorValues, toleranceLimits and toleranceStatus, and is
    // handed on as criterionId.
    int id;
    const char* value;
    const char* limit;
    const char* picture;
};
// Ids 9 and 10 have no row, so a row's position is not its id: the tenth row holds id 11. The
// names follow no single pattern (id 0 uses TAG_AVERAGE_SUMMARY_IMG, id 5 TAG_TOL_IMG_MAX_PRIM),
// so they are spelled out and must match the template exactly, case included.
constexpr std::array<CriterionFields, 42> Criteria = {{
    {0, "TAG_ERROR_AVERAGE_TOTAL", "TAG_TOL_AVG_TOT", "TAG_AVERAGE_SUMMARY_IMG"},
    {1, "TAG_ERROR_MAXIMUM_TOTAL", "TAG_TOL_MAX_TOT", "TAG_MAXIMUM_SUMMARY_IMG"},
    {2, "TAG_ERROR_AVERAGE_GRAYSCALE", "TAG_TOL_AVG_GRAY", "TAG_AVERAGE_GRAY_SUMMARY_IMG"},
    {3, "TAG_ERROR_AVERAGE_GRAYSCALE_C", "TAG_TOL_AVG_GRAY_C", "TAG_AVERAGE_GRAY_C_SUMMARY_IMG"},
    {4, "TAG_ERROR_MEDIA", "TAG_TOL_MAX_MEDIA", "TAG_MEDIA_SUMMARY_IMG"},
    {5, "TAG_ERROR_PRIMARIES", "TAG_TOL_MAX_PRIM", "TAG_TOL_IMG_MAX_PRIM"},
    {6, "TAG_ERROR_PRIMARIES_H", "TAG_TOL_MAX_PRIM_H", "TAG_TOL_IMG_MAX_PRIM_H"},
    {7, "TAG_ERROR_AVERAGE_TOTAL_REL", nullptr, nullptr},
    {8, "TAG_ERROR_QUANTILE95", "TAG_TOL_ERROR_QUANTILE95", "TAG_TOL_IMG_ERROR_QUANTILE95"},
    {11, nullptr, nullptr, "TAG_TOL_IMG_GAMUT_CHECK"},
    {12, "TAG_ERROR_AVERAGE_GRAYSCALE_IDE", "TAG_TOL_AVG_GRAYIDE", "TAG_AVERAGE_GRAY_IDE_IMG"},
    {13, "TAG_ERROR_AVERAGE_GRAYSCALE_IDE_SPECIAL", "TAG_TOL_IDE_GRAY_SPECIAL", "TAG_AVERAGE_SPECIAL_GRAY_IDE_IMG"},
    {14, nullptr, nullptr, "TAG_TOL_IMG_MAX_MEDIAIDE"},
    {15, "TAG_ERROR_AVERAGE_WDLSTAR", "TAG_TOL_AVERAGE_WDLSTAR", "TAG_TOL_IMG_AVERAGE_WDLSTAR"},
    {16, "TAG_ERROR_MAX_WDLSTAR", "TAG_TOL_MAX_WDLSTAR", "TAG_TOL_IMG_MAX_WDLSTAR"},
    {17, "TAG_ERROR_AVERAGE_WDCH", "TAG_TOL_AVERAGE_WDCH", "TAG_TOL_IMG_AVERAGE_WDCH"},
    {18, "TAG_ERROR_MAX_WDCH", "TAG_TOL_MAX_WDCH", "TAG_TOL_IMG_MAX_WDCH"},
    {19, "TAG_ERROR_MAX_G7_CMY_SOLIDS", "TAG_TOL_MAX_G7_CMY_SOLIDS", "TAG_TOL_IMG_MAX_G7_CMY_SOLIDS"},
    {20, "TAG_ERROR_MAX_G7_RGB_SOLIDS", "TAG_TOL_MAX_G7_RGB_SOLIDS", "TAG_TOL_IMG_MAX_G7_RGB_SOLIDS"},
    {21, "TAG_ERROR_G7_K_SOLIDS", "TAG_TOL_G7_K_SOLIDS", "TAG_TOL_IMG_G7_K_SOLIDS"},
    {22, "TAG_ERROR_CP_PAPERWHITE_MAX_E00", "TAG_TOL_CP_PAPERWHITE_MAX_E00", "TAG_TOL_IMG_CP_PAPERWHITE_MAX_E00"},
    {23, "TAG_ERROR_CP_ALL_MAX_E00", "TAG_TOL_CP_ALL_MAX_E00", "TAG_TOL_IMG_CP_ALL_MAX_E00"},
    {24, "TAG_ERROR_CP_ALL_AVG_E00", "TAG_TOL_CP_ALL_AVG_E00", "TAG_TOL_IMG_CP_ALL_AVG_E00"},
    {25, "TAG_ERROR_CP_GRAYSCALE_MAX_CH", "TAG_TOL_CP_GRAYSCALE_MAX_CH", "TAG_TOL_IMG_CP_GRAYSCALE_MAX_CH"},
    {26, "TAG_ERROR_CP_GRAYSCALE_AVG_CH", "TAG_TOL_CP_GRAYSCALE_AVG_CH", "TAG_TOL_IMG_CP_GRAYSCALE_AVG_CH"},
    {27, "TAG_ERROR_CP_PRIMARIES_MAX_H", "TAG_TOL_CP_PRIMARIES_MAX_H", "TAG_TOL_IMG_CP_PRIMARIES_MAX_H"},
    {28, "TAG_ERROR_CP_PRIMARIES_MAX_E00", "TAG_TOL_CP_PRIMARIES_MAX_E00", "TAG_TOL_IMG_CP_PRIMARIES_MAX_E00"},
    {29, "TAG_ERROR_VP_PAPERWHITE_MAX_E00", "TAG_TOL_VP_PAPERWHITE_MAX_E00", "TAG_TOL_IMG_VP_PAPERWHITE_MAX_E00"},
    {30, "TAG_ERROR_VP_NOBOUNDARYCOLORS_AVG_E00", "TAG_TOL_VP_NOBOUNDARYCOLORS_AVG_E00", "TAG_TOL_IMG_VP_NOBOUNDARYCOLORS_AVG_E00"},
    {31, "TAG_ERROR_VP_NOBOUNDARYCOLORS_QUANTILE95_E00", "TAG_TOL_VP_NOBOUNDARYCOLORS_QUANTILE95_E00", "TAG_TOL_IMG_VP_NOBOUNDARYCOLORS_QUANTILE95_E00"},
    {32, "TAG_ERROR_VP_GRAYSCALE_MAX_CH", "TAG_TOL_VP_GRAYSCALE_MAX_CH", "TAG_TOL_IMG_VP_GRAYSCALE_MAX_CH"},
    {33, "TAG_ERROR_VP_GRAYSCALE_AVG_CH", "TAG_TOL_VP_GRAYSCALE_AVG_CH", "TAG_TOL_IMG_VP_GRAYSCALE_AVG_CH"},
    {34, "TAG_ERROR_MA_PAPERWHITE_MAX_E00", "TAG_TOL_MA_PAPERWHITE_E00", "TAG_TOL_IMG_MA_PAPERWHITE_E00"},
    {35, "TAG_ERROR_MA_ALL_MAX_E00", "TAG_TOL_MA_ALL_MAX_E00", "TAG_TOL_IMG_MA_ALL_MAX_E00"},
    {36, "TAG_ERROR_MA_ALL_AVG_E00", "TAG_TOL_MA_ALL_AVG_E00", "TAG_TOL_IMG_MA_ALL_AVG_E00"},
    {37, "TAG_ERROR_MA_ALL_QUANTILE95_E00", "TAG_TOL_MA_ALL_QUANTILE95_E00", "TAG_TOL_IMG_MA_ALL_QUANTILE95_E00"},
    {38, "TAG_ERROR_MA_GRAYSCALE_MAX_CH", "TAG_TOL_MA_GRAYSCALE_E_TOL_MAX_CH", "TAG_TOL_IMG_MA_GRAYSCALE_MAX_CH"},
    {39, "TAG_ERROR_MR_ALL_AVG_E00", "TAG_TOL_MR_ALL_AVG_E00", "TAG_TOL_IMG_MR_ALL_AVG_E00"},
    {40, "TAG_ERROR_MR_ALL_QUANTILE95_E00", "TAG_TOL_MR_ALL_QUANTILE95_E00", "TAG_TOL_IMG_MR_ALL_QUANTILE95_E00"},
    {41, "TAG_ERROR_MR_GRAYSCALE_MAX_CH", "TAG_TOL_MR_GRAYSCALE_E_TOL_MAX_CH", "TAG_TOL_IMG_MR_GRAYSCALE_E_TOL_IMG_MAX_CH"},
    {42, "TAG_ERROR_MR_WHITEPOINT", "TAG_TOL_MR_WHITEPOINT", "TAG_TOL_IMG_MR_WHITEPOINT"},
    {43, "TAG_ERROR_MR_BLACKPOINT", "TAG_TOL_MR_BLACKPOINT", "TAG_TOL_IMG_MR_BLACKPOINT"},
}};

// The patch table's columns 0-9: the left half's and the right half's name.
struct PatchColumnFields {
    std::string_view left;
    std::string_view right;
};
// The position here is the column number and also picks the list in the split table, so moving a
// row would show another column's data under its name.
constexpr std::array<PatchColumnFields, GPDFTemplateParser::PatchColumnCount> PatchColumns = {{
    {"TAG_PATCH_COUNTER_NAME", "RTAG_PATCH_COUNTER_NAME"},
    {"TAG_PATCH_COUNTER_COLOR", "RTAG_PATCH_COUNTER_COLOR"},
    {"TAG_PATCH_COUNTER_REFL", "RTAG_PATCH_COUNTER_REFL"},
    {"TAG_PATCH_COUNTER_REFA", "RTAG_PATCH_COUNTER_REFA"},
    {"TAG_PATCH_COUNTER_REFB", "RTAG_PATCH_COUNTER_REFB"},
    {"TAG_PATCH_COUNTER_SMPL", "RTAG_PATCH_COUNTER_SMPL"},
    {"TAG_PATCH_COUNTER_SMPA", "RTAG_PATCH_COUNTER_SMPA"},
    {"TAG_PATCH_COUNTER_SMPB", "RTAG_PATCH_COUNTER_SMPB"},
    {"TAG_PATCH_COUNTER_DELTAE", "RTAG_PATCH_COUNTER_DELTAE"},
    {"TAG_PATCH_COUNTER_IMAGE", "RTAG_PATCH_COUNTER_IMAGE"},
}};
constexpr int SwatchColumn = 1;
constexpr int StatusColumn = 9;

// A tag without a value gives an empty string, so the field is still answered as Text, with
// nothing in it.
QString tagText(const GPDFTemplateParser& parser, const char* tag)
{
    return parser.tagValues().value(QString::fromLatin1(tag));
}

// The null check matters for an empty name, which would otherwise equal a null field and match the
// first criterion lacking one.
bool same(const QString& name, const char* field)
{
    return field && name == QLatin1String(field);
}

} // namespace

QString QcReportFieldAnswer::picture() const
{
    switch (kind) {
    case Kind::GlobalPicture:
        // Anything but GREEN counts as not passed here, an empty status included, so this kind
        // always names a file.
        return status == QLatin1String("GREEN") ? QStringLiteral("ImageGlobalPassed.png") : QStringLiteral("ImageGlobalNotPassed.png");
    case Kind::CriterionPicture:
    case Kind::PatchPicture:
        if (status == QLatin1String("RED"))
            return QStringLiteral("ImagePatchRed.png");
        if (status == QLatin1String("GREEN"))
            return QStringLiteral("ImagePatchGreen.png");
        // YELLOW has a picture for patches only; a criterion with that status falls through to no
        // picture, as GRAY and an empty status do for both kinds.
        if (kind == Kind::PatchPicture && status == QLatin1String("YELLOW"))
            return QStringLiteral("ImagePatchYellow.png");
        return {};
    default:
        return {};
    }
}

QcPatchTable splitPatchColumns(const std::array<QStringList, 10>& columns)
{
    QcPatchTable table;
    // The first column sets the patch count for all ten, so every column is cut at the same patch.
    const qsizetype count = columns[0].size();
    // Rounds up so that the left half takes the odd patch: 5 patches give 3 rows, with patches 0
    // to 2 on the left and 3 and 4 on the right.
    const qsizetype rows = (count + 1) / 2;
    for (std::size_t column = 0; column < columns.size(); ++column) {
        table.left[column] = columns[column].mid(0, rows);
        // The length is never negative: one patch gives mid(1, 0), an empty right half. A column
        // shorter than the first yields a shorter half, and entries beyond the first column's
        // count are dropped.
        table.right[column] = columns[column].mid(rows, count - rows);
    }
    return table;
}

// Splits all ten columns for each field asked, so a caller filling many rows does better to split
// once and pass the table. Such a table is a snapshot and must be made again when the parser's
// columns change.
QcReportFieldAnswer answerQcReportField(const GPDFTemplateParser& parser, const QString& name, int row)
{
    return answerQcReportField(parser, splitPatchColumns(parser.patchColumns()), name, row);
}

QcReportFieldAnswer answerQcReportField(const GPDFTemplateParser& parser, const QcPatchTable& table, const QString& name,
                                        int row)
{
    using Kind = QcReportFieldAnswer::Kind;
    QcReportFieldAnswer answer;
    for (const HeaderField& field : HeaderFields) {
        if (name == QLatin1String(field.name.data(), static_cast<qsizetype>(field.name.size()))) {
            answer.kind = Kind::Text;
            answer.text = tagText(parser, field.tag);
            return answer;
        }
    }
    // The slash is added even when both tags are empty, which leaves a lone slash as the text.
    if (name == QLatin1String("DateTime")) {
        answer.kind = Kind::Text;
        answer.text = tagText(parser, "$TAG_DATE") + '/' + tagText(parser, "$TAG_TIME");
        return answer;
    }
    for (const CriterionFields& criterion : Criteria) {
        // Set before the comparisons so that whichever of the three names matches, the answer
        // already carries the id.
        answer.criterionId = criterion.id;
        if (same(name, criterion.value)) {
            answer.kind = Kind::Text;
            answer.text = parser.errorValues().value(criterion.id);
            // A statistic that was not computed.
            if (answer.text == QLatin1String("-1.00"))
                answer.text = QStringLiteral("-");
            return answer;
        }
        if (same(name, criterion.limit)) {
            answer.kind = Kind::Text;
            answer.text = parser.toleranceLimits().value(criterion.id);
            return answer;
        }
        // Only the status is stored; an id without one leaves it empty, for which picture() names
        // no file.
        if (same(name, criterion.picture)) {
            answer.kind = Kind::CriterionPicture;
            answer.status = parser.toleranceStatus().value(criterion.id);
            return answer;
        }
    }
    // Without this reset, every field answered below would carry 43, the id of the last row tried.
    answer.criterionId = -1;
    if (name == QLatin1String("TAG_IMAGE_GLOBAL_PASSED")) {
        answer.kind = Kind::GlobalPicture;
        answer.status = tagText(parser, "$TAG_IMAGE_GLOBAL_PASSED");
        return answer;
    }
    for (int column = 0; column < GPDFTemplateParser::PatchColumnCount; ++column) {
        const PatchColumnFields& fields = PatchColumns[static_cast<std::size_t>(column)];
        const bool left = name == QLatin1String(fields.left.data(), static_cast<qsizetype>(fields.left.size()));
        const bool right = name == QLatin1String(fields.right.data(), static_cast<qsizetype>(fields.right.size()));
        if (!left && !right)
            continue;
        // The same column number serves both halves; the R prefix of the name alone decides which
        // half is read.
        const QStringList& half = (left ? table.left : table.right)[static_cast<std::size_t>(column)];
        // A row outside the half gives an empty cell: with 5 patches, row 2 on the right has no
        // patch.
        const QString cell = row >= 0 ? half.value(row) : QString();
        // The status cell goes into status, because picture() looks only there; the other nine
        // columns go into text.
        answer.kind = column == SwatchColumn ? Kind::Swatch : column == StatusColumn ? Kind::PatchPicture : Kind::Text;
        (column == StatusColumn ? answer.status : answer.text) = cell;
        return answer;
    }
    return answer;
}
