// Zips files with python's zipfile, a writer independent of the program's own unpacking: each
// entry takes the bytes of its file. Header-only; the test defines TESSORA_PYTHON.
#pragma once

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

// entries: (entry name, file whose bytes it holds), in archive order.
inline bool zipFiles(const QString& archive, const QList<QPair<QString, QString>>& entries)
{
    QStringList arguments{QStringLiteral("-c"),
                          QStringLiteral("import sys, zipfile\n"
                                         "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                         "    for name, source in zip(sys.argv[2::2], sys.argv[3::2]):\n"
                                         "        z.write(source, name)\n"),
                          archive};
    for (const auto& [name, source] : entries)
        arguments << name << source;
    QProcess python;
    python.start(QStringLiteral(TESSORA_PYTHON), arguments);
    return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}
