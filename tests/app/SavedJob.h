// A job file as a user saves it, of a kind, for tests that give the program a job.
#pragma once

#include "jobs/Job.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

// A saved job of the kind, with lines added to its target text.
inline void saveJob(const QString& path, int kind, const QString& targetLines = QString())
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    Job job(QFileInfo(path).absolutePath());
    job.kind = kind;
    job.name = QFileInfo(path).completeBaseName();
    job.createDefaultTarget();
    ASSERT_TRUE(job.save(path));
    if (targetLines.isEmpty())
        return;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray text = file.readAll();
    ASSERT_TRUE(text.contains("</ZudiruvTarget>"));
    text.replace("</ZudiruvTarget>", targetLines.toUtf8() + "\n</ZudiruvTarget>");
    file.resize(0);
    file.write(text);
}
