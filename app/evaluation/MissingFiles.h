// A measurement that is stored while some of the files its job asks for are not (profiling files,
// a report): the user, or a command-line run's caller, learns which measurement is kept, which
// files are missing and why, in one wording whatever the files.
#pragma once

#include <QString>
#include <QStringList>

namespace MissingFiles {

// "The measurement <measurement> is stored, but <files> were not written: <cause>."
QString text(const QString& measurement, const QStringList& missing, const QString& cause);

// Logs the text and shows it in a warning box, which a command-line run ends with as its failure.
// Returns the text.
QString report(const QString& measurement, const QStringList& missing, const QString& cause);

} // namespace MissingFiles
