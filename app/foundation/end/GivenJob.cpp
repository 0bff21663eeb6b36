/*
 * Keeps one job path for the whole process as raw bytes, decoding it only on request.
 */
#include "foundation/GivenJob.h"

#include <QFile>

namespace {

QByteArray& given()
{
    static QByteArray path;
    return path;
}

} // namespace

void GivenJob::set(const QByteArray& path)
{
    given() = path;
}

QByteArray GivenJob::path()
{
    return given();
}

QString GivenJob::text()
{
    return QFile::decodeName(given());
}
