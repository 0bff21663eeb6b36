// What xclip reads from the X clipboard, for tests on a real X display. The test's own event loop
// serves xclip's request meanwhile, so the program under test answers as it would for any client.
#pragma once

#include <QProcess>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tessora::test {

// The clipboard's text, or its content of the given MIME type.
inline QString clipboardThroughXclip(const QString& type = QString())
{
    QProcess xclip;
    QSignalSpy finished(&xclip, &QProcess::finished);
    QStringList arguments{QStringLiteral("-selection"), QStringLiteral("clipboard")};
    if (!type.isEmpty())
        arguments << QStringLiteral("-t") << type;
    xclip.start(QStringLiteral("xclip"), arguments << QStringLiteral("-o"));
    EXPECT_TRUE(finished.wait(60000));
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

} // namespace tessora::test
