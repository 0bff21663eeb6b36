// The program's error log as a test reads it: every day's file of the data folder, so that a line
// written just before midnight is found after it too.
#pragma once

#include "foundation/Constants.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QFile>
#include <QString>

inline QString errorLogText()
{
    QString text;
    const QDir logs(Utils::GetDataFolder() + '/' + Constants::LogFolderName);
    for (const QString& name : logs.entryList({"*" + Constants::ErrorLogName + "*"}, QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}
