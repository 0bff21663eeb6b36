// Shared by the report engine tests: fixture paths and a capture of the Qt message log.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

inline QString reportFixture(const QString& name)
{
    return QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures/reportengine/") + name;
}

// A program's standard output, empty when it fails or takes more than half a minute.
QString run(const QString& program, const QStringList& arguments);
// One "key: value" line of pdfinfo.
QString pdfInfo(const QString& path, const char* key);
// The text pdftotext reads, with its layout; page 0 for every page.
QString pdfText(const QString& path, int page = 0);

// Copies an output file into $TESSORA_TEST_ARTIFACTS when that is set, to be looked at.
void keepArtifact(const QString& path);

// Collects every message of the Qt log while it lives.
class MessageLogCapture {
public:
    MessageLogCapture();
    ~MessageLogCapture();
    bool contains(const QString& text) const;
    QStringList messages;

private:
    QtMessageHandler m_previous;
};
