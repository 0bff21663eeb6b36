/*
 * Converts between the raw values of a spot record or job and the texts that users and files see.
 * Name handling works on bytes, because the record's field has a fixed size while the typed text
 * is Unicode. The job readers fall back to a fixed default, so a null job or a missing entry needs
 * no check by the caller.
 */
#include "spot/SpotTexts.h"

#include "jobs/Job.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <array>
#include <cstring>

namespace SpotTexts {

QString measuringTime(qint64 secondsSinceEpoch)
{
    return QLocale(QLocale::English).toString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch),
                                              QStringLiteral("dd.MMMM.yyyy hh:mm"));
}

QString exportTimeStamp(qint64 secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString name(const ZudiruvData& record)
{
    // The length stops at the field's end, so a name that fills it without a terminator is still
    // read within bounds.
    return QString::fromUtf8(record.Sample_Name, qsizetype(qstrnlen(record.Sample_Name, sizeof record.Sample_Name)));
}

bool setName(ZudiruvData& record, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    qsizetype length = std::min<qsizetype>(bytes.size(), qsizetype(sizeof record.Sample_Name) - 1);
    // Back off continuation bytes (10xxxxxx) and the lead byte of the character they belong to.
    if (length < bytes.size()) {
        // bytes[length] is the first byte dropped. With 18 ASCII letters and an "ä" (20 bytes),
        // length starts at 19 on the second byte of "ä" and goes back to 18, so the whole letter
        // is left out.
        while (length > 0 && (uchar(bytes[length]) & 0xC0) == 0x80)
            --length;
    }
    // Clearing the whole field first supplies the terminator and removes the rest of a longer
    // earlier name.
    std::memset(record.Sample_Name, 0, sizeof record.Sample_Name);
    std::memcpy(record.Sample_Name, bytes.constData(), std::size_t(length));
    return length == bytes.size();
}

QString shortenedNameText(const QString& typed, const ZudiruvData& record)
{
    return QCoreApplication::translate("SpotMeasurement",
                                       "The name \"%1\" is longer than a spot name can be (%2 bytes of UTF-8); it was "
                                       "shortened to \"%3\".")
        .arg(typed)
        .arg(sizeof record.Sample_Name - 1)
        .arg(name(record));
}

int readReferencePatchIndex(const QString& text)
{
    static const QString marker = QStringLiteral("Reference_Patch=");
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return -1;
    int value = 0;
    // isDigit also accepts digits of other scripts; the upper bound keeps to ASCII, which the
    // subtraction below relies on.
    for (qsizetype i = at + marker.size(); i < text.size() && text[i].isDigit() && text[i] <= u'9'; ++i) {
        if (value > 100000000)
            break; // a spot list is far shorter; keeps the value an int
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}

int deltaEFormula(const Job* job)
{
    static const std::array<QString, 5> texts = {QStringLiteral("delta E"), QStringLiteral("delta E CMC(1:1)"),
        QStringLiteral("delta E CMC(2:1)"), QStringLiteral("delta E 94"), QStringLiteral("delta E 2000")};
    QString text;
    if (!job || !job->getValue(QStringLiteral("deltaE"), text))
        return 0;
    // The position in the list is the code: "delta E 94" gives 3. The match is exact, including
    // case.
    for (std::size_t code = 0; code < texts.size(); ++code)
        if (text == texts[code])
            return int(code);
    return 0;
}

float deltaETolerance(const Job* job)
{
    QString text;
    if (!job || !job->getValue(QStringLiteral("deltaETolerance"), text))
        return 3.0f;
    bool number = false;
    const float value = QLocale::c().toFloat(text.trimmed(), &number);
    return number ? value : 3.0f;
}

QString clipboardLine(const QString& name, double L, double a, double b, const QString& time)
{
    const QLocale locale;
    return name + u'\t' + locale.toString(L, 'f', 1) + u'\t' + locale.toString(a, 'f', 1) + u'\t'
        + locale.toString(b, 'f', 1) + u'\t' + time;
}

} // namespace SpotTexts
