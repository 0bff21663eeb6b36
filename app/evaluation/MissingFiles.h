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

// The files of one measurement that the steps of its save could not write, gathered so that the user
// hears of them once: every file, and each cause once, in the order they came.
class Gathered {
public:
    void add(const QStringList& missing, const QString& cause);
    bool isEmpty() const { return files.isEmpty(); }
    // text() of all of them, for a caller that tells them where its user looks.
    QString text(const QString& measurement) const;
    // report() of all of them; nothing when none is missing.
    void report(const QString& measurement) const;

private:
    QStringList files;
    QStringList causes;
};

} // namespace MissingFiles
