// One save of a measurement by a wizard's page, the same on every road. A termination signal that
// comes meanwhile waits for the save's end, so that nothing is left half written; the folder is
// marked before a name is reserved, so that a save killed half way is known to the next sweep and
// leaves nothing that passes for a measurement; once the measurement is stored, a command-line
// run's end is settled as a success, which a signal afterwards keeps. Files the save made go with
// it unless it is stored. GUI thread only.
#pragma once

#include "foundation/ShutdownSignals.h"
#include "foundation/UnfinishedSave.h"

#include <QString>

class GBaseWizard;

class MeasurementSave {
public:
    MeasurementSave(GBaseWizard& wizard, const QString& folder);
    MeasurementSave(const MeasurementSave&) = delete;
    MeasurementSave& operator=(const MeasurementSave&) = delete;

    // Makes the folder, clears what killed saves left there, and reserves a free name for a new
    // measurement by its native file ("name" or "name-N"). Empty when the folder takes no file;
    // `failure` then gets the system's reason, when it gave one.
    QString reserve(const QString& name, QString* failure = nullptr);
    // The save writes under a name it did not reserve: the files of that name there now stay.
    void take(const QString& baseName);

    // The measurement is stored: its files stay, the wizard knows it, and a command-line run ends
    // well even when a signal stops it from now on.
    void stored(const QString& measurement = {});
    // Removes the files the save made; false when one could not be removed.
    bool discard();

private:
    // First made and last gone: the signal's handler runs once the save's files are settled.
    const TerminationHold hold;
    GBaseWizard& wizard;
    const QString folder;
    UnfinishedSave unfinished;
};
