/*
 * Starts the Qt application in which the gtest cases run, and gives them a log capture and
 * wrappers round command-line PDF tools. Qt takes a plain function as its message handler, so
 * `capture` reaches the collecting object through the shared pointer `current`, which holds one
 * object at a time. pdfInfo and pdfText both go through `run`, so a failed tool reaches their
 * callers as an empty string.
 */
#include "ReportTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
MessageLogCapture* current = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (current)
        current->messages.append(message);
}
} // namespace

MessageLogCapture::MessageLogCapture()
{
    // Set before the handler goes in, so the first message already finds its collector.
    current = this;
    m_previous = qInstallMessageHandler(capture);
}

MessageLogCapture::~MessageLogCapture()
{
    qInstallMessageHandler(m_previous);
    current = nullptr;
}

bool MessageLogCapture::contains(const QString& text) const
{
    for (const QString& message : messages)
        if (message.contains(text))
            return true;
    return false;
}

void keepArtifact(const QString& path)
{
    const QString folder = qEnvironmentVariable("TESSORA_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QFileInfo(path).fileName());
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(target);
    QFile::copy(path, target);
}

int main(int argc, char** argv)
{
    // Pictures, fonts and text documents need a GUI application; the offscreen platform serves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // test discovery runs without the test's environment
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfInfo(const QString& path, const char* key)
{
    // MultilineOption lets ^ and $ match at each line: key "Pages" takes "3" from "Pages:   3".
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QLatin1String(key)), QRegularExpression::MultilineOption);
    return line.match(run("pdfinfo", {path})).captured(1).trimmed();
}

QString pdfText(const QString& path, int page)
{
    QStringList arguments = {"-layout"};
    if (page > 0)
        arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    return run("pdftotext", arguments << path << "-");
}

