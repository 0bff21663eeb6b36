// The whole content of a file, empty when it cannot be read. Header-only (Qt).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tessora::test {

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tessora::test
