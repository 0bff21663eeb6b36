// The field names of the QC report template and how each is answered from the template parser.
// The QC report step's setValue and setValueImage only call answerQcReportField and, for pictures,
// load the named file from the report template's folder.
#pragma once

#include <QString>

class GPDFTemplateParser;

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

// Answers the template field `name` for data-band row `row` (the patch table's left half reads
// patch row, the right half patch row + rows, rows = patches / 2).
QcReportFieldAnswer answerQcReportField(const GPDFTemplateParser& parser, const QString& name, int row = 0);
