// The program's logs (the error log, the message log) as a test reads them: every day's file of the data folder, so that a line
// written just before midnight is found after it too.
#pragma once

#include "foundation/Constants.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QFile>
#include <QString>

inline QString logText(const QString& logName)
{
    QString text;
    const QDir logs(Utils::GetDataFolder() + '/' + Constants::LogFolderName);
    for (const QString& name : logs.entryList({"*" + logName + "*"}, QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

inline QString errorLogText()
{
    return logText(Constants::ErrorLogName);
}
