#include "foundation/ErrorLine.h"

#include "foundation/GivenJob.h"

#include <QFile>

QByteArray ErrorLine::of(const QString& failure)
{
    return naming(failure, GivenJob::path());
}

QByteArray ErrorLine::naming(const QString& failure, const QByteArray& given)
{
    // The path stands for itself through the line's folding into one: a mark no message holds (a
    // noncharacter) takes its place while the text is simplified and encoded.
    const QString mark(QChar(0xFDD0));
    const QString named = given.isEmpty() ? failure : QString(failure).replace(QFile::decodeName(given), mark);
    QByteArray line = "ERROR\t" + named.simplified().toLocal8Bit() + '\n';
    if (!given.isEmpty()) {
        // One line whatever the name holds.
        line.replace(mark.toLocal8Bit(), QByteArray(given).replace('\n', ' ').replace('\r', ' '));
    }
    return line;
}
