/*
 * Brings a record's layout name, save flags and information text in line with the user's choice.
 * The new text is built first from the old one, then both texts are measured against their fields,
 * and only when both fit is the record changed.
 */
#include "tools/FormatSettings.h"

#include "foundation/RecordText.h"

#include "kandrel/records.h"


namespace {

const QLatin1String LayoutKey("File_Format=");
// The second half of the one layout name that holds a comma.
const QLatin1String LayoutSecondHalf(" ProfileMaker Reference File");

// What follows the first "," of text; empty when there is none.
QString afterFirstComma(const QString& text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    return comma < 0 ? QString() : text.mid(comma + 1);
}

} // namespace

QString rewriteMakerInfo(const QString& text, const QString& layout, const int (&flags)[5])
{
    QString result;
    const qsizetype at = text.indexOf(LayoutKey);
    if (at < 0) {
        // A text without a layout entry gets one at its end, after a comma if the last entry lacks
        // it.
        result = text;
        if (!result.isEmpty() && !result.endsWith(QLatin1Char(',')))
            result += QLatin1Char(',');
        result += LayoutKey + layout + QLatin1Char(',');
    } else {
        // With the new layout "Y", "A=1,File_Format=X, ProfileMaker Reference File,Save_Lab=1,"
        // becomes "A=1,File_Format=Y,Save_Lab=1,". Skipping only to the first comma would leave
        // the old name's second half behind as an entry of its own.
        QString rest = afterFirstComma(text.mid(at));
        if (rest.startsWith(LayoutSecondHalf))
            rest = afterFirstComma(rest);
        result = text.left(at) + LayoutKey + layout + QLatin1Char(',') + rest;
    }
    static const char* const names[5] = {"Save_Spectral", "Save_Lab", "Save_XYZ", "Save_Density", "Save_CxF"};
    for (int i = 0; i < 5; ++i) {
        const QString name = QLatin1String(names[i]);
        const QString entry = name + QLatin1Char('=') + QString::number(flags[i]);
        // Only the values 0 and 1 are looked for; an entry with another value counts as missing
        // and a new one is appended.
        const QString off = name + QStringLiteral("=0"), on = name + QStringLiteral("=1");
        if (result.contains(off)) {
            result.replace(off, entry);
        } else if (result.contains(on)) {
            result.replace(on, entry);
        } else {
            // Entries are separated by commas: the headers split the text into their lines there.
            if (!result.isEmpty() && !result.endsWith(QLatin1Char(',')))
                result += QLatin1Char(',');
            result += entry + QLatin1Char(',');
        }
    }
    return result;
}

bool applyFormatSettings(ZudiruvTarget& record, const FormatChoice& choice, QString* error)
{
    // The CxF value comes from the record, so the text repeats the flag that the choice leaves
    // alone.
    const int flags[5] = {choice.spectral ? 1 : 0, choice.lab ? 1 : 0, choice.xyz ? 1 : 0, choice.density ? 1 : 0,
                          record.Save_CxF};
    const QString makerInfo = rewriteMakerInfo(Utils::ReadRecordText(record.Job_Text), choice.layout, flags);
    const auto refuse = [error](const char* field, std::size_t size) {
        if (error)
            *error = Utils::RecordTextTooLong(field, size);
        return false;
    };
    // Both texts are checked before either is written: a refused save leaves the record as it was.
    if (choice.layout.toUtf8().size() >= static_cast<qsizetype>(sizeof record.File_Format))
        return refuse("File_Format", sizeof record.File_Format);
    // The size counts UTF-8 bytes, not characters, and one byte stays free for the terminating
    // zero: a field of 256 bytes takes 255.
    if (makerInfo.toUtf8().size() >= static_cast<qsizetype>(sizeof record.Job_Text))
        return refuse("QuenvariInfo", sizeof record.Job_Text);
    Utils::WriteRecordText(record.File_Format, choice.layout);
    Utils::WriteRecordText(record.Job_Text, makerInfo);
    record.Save_Spectral = flags[0];
    record.Save_Lab = flags[1];
    record.Save_XYZ = flags[2];
    record.Save_Density = flags[3];
    return true;
}
