// Shared by the report engine tests: fixture paths and a capture of the Qt message log.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

inline QString reportFixture(const QString& name)
{
    return QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures/reportengine/") + name;
}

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
