// A test HOME with the device library initialised (its target-text parser fills job records), the
// ErrorLog of the day and the fixtures of the job files.
#pragma once

#include "../LibraryHome.h"

#include "foundation/Utils.h"

#include <QDate>
#include <QDir>
#include <QFile>

class JobsTestHome : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        QDir().mkpath(Utils::GetDataFolder());
    }

    static QString fixture(const QString& name)
    {
        return QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures/jobs/") + name;
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    static QByteArray errorLog()
    {
        return readAll(Utils::GetDataFolder() + QStringLiteral("/Log/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                       + QStringLiteral(" ErrorLog.txt"));
    }
};
