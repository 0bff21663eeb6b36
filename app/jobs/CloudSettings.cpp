/*
 * Writes cloud-upload settings as "Key=value" lines and reads them back by position, the inspector
 * line deciding which fields follow.
 */
#include "jobs/CloudSettings.h"

#include <QRegularExpression>
#include <QStringList>

// printInspection picks the branch here, while fromText() goes by the inspector's prefix, so the
// two must agree.
QString CloudSettings::toText() const
{
    QString text = QStringLiteral("Inspector=") + inspector + '\n';
    if (printInspection)
        text += QStringLiteral("Device=") + device + QStringLiteral("\nTrack_Name=") + trackName + '\n';
    else
        text += QStringLiteral("Target=") + target + '\n';
    return text;
}

void CloudSettings::fromText(const QString& text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\n+"));
    const QStringList lines = text.split(lineBreaks, Qt::SkipEmptyParts);
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("Inspector")))
        return;
    inspector = QString(lines.first()).remove(QStringLiteral("Inspector="));
    // "Inspector=Print", "Device=A", "Track_Name=B" make three lines and set device A and track B;
    // with fewer lines only inspector changes.
    if (inspector.startsWith(QLatin1String("Print")) && lines.size() >= 3) {
        device = QString(lines[1]).remove(QStringLiteral("Device="));
        trackName = QString(lines[2]).remove(QStringLiteral("Track_Name="));
        printInspection = true;
    } else if (inspector.startsWith(QLatin1String("Instrument")) && lines.size() >= 2) {
        target = QString(lines[1]).remove(QStringLiteral("Target="));
        printInspection = false;
    }
}
