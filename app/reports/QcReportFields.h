// The field names of the QC report template and how each is answered from the template parser.
// The QC report step's setValue and setValueImage only call answerQcReportField and, for pictures,
// load the named file from the report template's folder.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

class GPDFTemplateParser;

// The patch table of the report in two columns: with n patches, (n + 1) / 2 rows; row r shows
// patch r on the left and patch rows + r on the right, so an odd count leaves the last right cell
// empty and no patch is left out. Ten lists per half, one per patch column.
struct QcPatchTable {
    std::array<QStringList, 10> left;
    std::array<QStringList, 10> right;
    int rows() const { return static_cast<int>(left[0].size()); }
};
// Made afresh from the parser's columns: nothing of an earlier split remains.
QcPatchTable splitPatchColumns(const std::array<QStringList, 10>& columns);

struct QcReportFieldAnswer {
    enum class Kind {
        Unknown, // not a field of the QC report: the engine's value stays
        Text, // `text` is the value
        CriterionPicture, // `status` is the criterion's status key; picture() names the file
        GlobalPicture, // `status` is "$TAG_IMAGE_GLOBAL_PASSED"
        PatchPicture, // `status` is the patch's status (column 9)
        Swatch, // `text` is the reference patch's "red, green, blue"
    };
    Kind kind = Kind::Unknown;
    QString text;
    QString status;
    int criterionId = -1;

    // The picture file for the three picture kinds; empty for "no picture".
    QString picture() const;
};

// Answers the template field `name` for data-band row `row` of the patch table `table`.
QcReportFieldAnswer answerQcReportField(const GPDFTemplateParser& parser, const QcPatchTable& table, const QString& name,
                                        int row = 0);
// The same over the parser's own columns, split for this one answer.
QcReportFieldAnswer answerQcReportField(const GPDFTemplateParser& parser, const QString& name, int row = 0);
