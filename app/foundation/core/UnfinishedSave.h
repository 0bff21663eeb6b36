// The files one save writes under one name: those it made are removed again unless the save is
// kept, so that a failed save leaves no part of itself to pass for a measurement, and its name
// stays free for the next save.
//
// A save that reserves its name marks its folder first (a hidden file
// ".unfinished-save-<tag>-<pid>-<n>" naming what it reserves; the tag tells this machine, boot and
// process-id space, kandrel::ProcessOriginTag), so that a save killed before it ended is known by
// its mark: the next sweep of the folder on this machine clears what it left (sweepLeftovers).
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class UnfinishedSave {
public:
    // A save in the folder whose name is still to be reserved (reserve) or taken as given (take).
    explicit UnfinishedSave(const QString& folder);
    // Notes the files of the measurement baseName (its whole set, Utils::IsFileOfMeasurement) that
    // are there already: those stay whatever happens. ownFiles (file names) were made by this save
    // before it began, such as the reservation of its name, and go with it.
    UnfinishedSave(const QString& folder, const QString& baseName, const QStringList& ownFiles = {});
    ~UnfinishedSave();
    UnfinishedSave(const UnfinishedSave&) = delete;
    UnfinishedSave& operator=(const UnfinishedSave&) = delete;

    // Reserves a free name for a new measurement (Utils::ReserveUniqueName) under the folder's
    // mark, which names it from then on; the reservation goes with the save. Empty when none;
    // `failure` then gets the system's reason when the folder took no mark.
    QString reserve(const QString& name, const QString& extension, QString* failure = nullptr);
    // The save writes under a name it did not reserve: the files of the name stay.
    void take(const QString& baseName);

    // The save is whole: its files stay.
    void keep();
    // Removes every file of the name that the save made; returns false when one could not be removed.
    bool discard();

    // Clears what saves of this machine killed before they ended left in the folder: a reserved
    // name whose native file is still the empty reservation the mark names loses that file, and
    // its other files (exports, the only copy of what was measured once the crash backup is gone)
    // are set aside under "AbortedMeasurements"; writers' temporary files
    // ("name.part<tag>-<pid>-<n>") whose process is gone are removed. A sweep claims a mark before
    // it acts on it, so that two sweeps never act on one. A save still running, in this program or
    // another, what another machine or an older version left, and anything whole lose nothing;
    // only regular files are read as marks, never a pipe or a link.
    static void sweepLeftovers(const QString& folder);

private:
    QStringList filesOfTheName() const;
    void unmark();

    QString folder;
    QString baseName;
    QString mark;
    QSet<QString> before;
    bool kept = false;
};
