// The files one save writes under one name: those it made are removed again unless the save is
// kept, so that a failed save leaves no part of itself to pass for a measurement, and its name
// stays free for the next save.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class UnfinishedSave {
public:
    // Notes the files of the measurement baseName (its whole set, Utils::IsFileOfMeasurement) that
    // are there already: those stay whatever happens. ownFiles (file names) were made by this save
    // before it began, such as the reservation of its name, and go with it.
    UnfinishedSave(const QString& folder, const QString& baseName, const QStringList& ownFiles = {});
    ~UnfinishedSave();
    UnfinishedSave(const UnfinishedSave&) = delete;
    UnfinishedSave& operator=(const UnfinishedSave&) = delete;

    // The save is whole: its files stay.
    void keep() { kept = true; }
    // Removes every file of the name that the save made; returns false when one could not be removed.
    bool discard();

private:
    QStringList filesOfTheName() const;

    QString folder;
    QString baseName;
    QSet<QString> before;
    bool kept = false;
};
