/*
 * Builds a stored measurement's name in two stages: the text form parses the date, then the date
 * form appends stamp and digits.
 */
#include "wizard/MeasurementFileName.h"

#include "foundation/Utils.h"

#include <QDateTime>
#include <QLocale>

QString measurementFileName(int jobKind, const QString& baseName, const QString& dateText, bool passed,
                            bool hasVltReference)
{
    // The English locale keeps month names parsing alike under any system language; the format has
    // no seconds, so the stamp ends in "00".
    const QDateTime date = QLocale(QLocale::English).toDateTime(dateText, QStringLiteral("MMMM d, yyyy  hh:mm"));
    return measurementFileNameAt(jobKind, baseName, date, passed, hasVltReference);
}

QString measurementFileNameAt(int jobKind, const QString& baseName, const QDateTime& date, bool passed,
                              bool hasVltReference)
{
    if (jobKind != Utils::ChartKind && jobKind != Utils::VltKind && jobKind != Utils::PictalKind)
        return baseName;
    const QString stamp = date.isValid() ? date.toString(QStringLiteral("yyyyMMddHHmmss")) : QStringLiteral("00000000000000");
    // Passed without a VLT reference gives "10"; not passed with one gives "01".
    const QString digits = jobKind == Utils::ChartKind
        ? QStringLiteral("00")
        : QString::number(passed ? 1 : 0) + QString::number(hasVltReference ? 1 : 0);
    return baseName + '-' + stamp + digits;
}
