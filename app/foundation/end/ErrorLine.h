// The one ERROR line of a command-line run. Where it names the run's job, the job stands as given
// (GivenJob), so that its caller can match the line to the job it gave.
#pragma once

#include <QByteArray>
#include <QString>

namespace ErrorLine {

// "ERROR", a tab, `failure` on one line and a line end, in the local encoding; wherever the failure
// names the run's job (as GivenJob::text() gives it), the path as given stands.
QByteArray of(const QString& failure);
// The same naming the file `given` (whose text is QFile::decodeName(given)).
QByteArray naming(const QString& failure, const QByteArray& given);

} // namespace ErrorLine
