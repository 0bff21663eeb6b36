/*
 * Picks values out of the maker-information text by plain searching, without an XML parser.
 */
#include "jobs/MeasurementHeader.h"

void parseMakerInformation(const QString& text, QMap<QString, QString>& values)
{
    // Each pair has two "<", which bounds the number of rounds.
    const qsizetype pairs = text.count('<') / 2;
    qsizetype at = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        const qsizetype open = text.indexOf('<', at);
        // After a failed search the later ones give -1 too, so one test of close covers them all.
        const qsizetype keyEnd = open < 0 ? -1 : text.indexOf('>', open + 1);
        const qsizetype valueEnd = keyEnd < 0 ? -1 : text.indexOf(QLatin1String("</"), keyEnd + 1);
        const qsizetype close = valueEnd < 0 ? -1 : text.indexOf('>', valueEnd);
        if (close < 0)
            return;
        // A repeated key keeps its last value.
        values.insert(text.mid(open + 1, keyEnd - open - 1), text.mid(keyEnd + 1, valueEnd - keyEnd - 1));
        at = close;
    }
}

QString measurementConditionOf(const QString& makerInformation)
{
    const QLatin1String key("Measurement_Condition=");
    const qsizetype at = makerInformation.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    const qsizetype comma = makerInformation.indexOf(',', start);
    // A length of -1 takes the rest of the text.
    return makerInformation.mid(start, comma < 0 ? -1 : comma - start);
}
