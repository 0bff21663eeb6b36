// A test HOME with the device library initialised (its target-text parser fills job records), the
// ErrorLog of the day and the fixtures of the job files.
#pragma once

#include "../TestHome.h"

#include "foundation/Utils.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include "kandrel/library.h"

class JobsTestHome : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        static const bool initialised = (Zudiruv_InitLibrary_d(1), true);
        (void)initialised;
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
