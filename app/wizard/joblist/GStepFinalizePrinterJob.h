// What the file-settings pages of the output-control and image-quality wizards share: naming a new
// job after its printer and media (a taken name gives the next free one, asked first in the main
// window), the name of a command-line run's measurement and a free name for every measurement, the exports beside a stored measurement,
// saving a changed job after asking, and telling of a failed save while the page stays.
#pragma once

#include "evaluation/LayoutShortfall.h"
#include "wizard/GBaseStep.h"

#include <QString>

#include <functional>
#include <optional>

class MeasurementSave;
class MeasuringTargetExport;
class QLineEdit;

class GStepFinalizePrinterJob : public GBaseStep {
    Q_OBJECT

public:
    // `mediaKey` and `printerKey` are the job properties of its media and printer ("VLTMedia" and
    // "VLTPrinter", "PQMedia" and "PQPrinter").
    GStepFinalizePrinterJob(const QString& title, GBaseWizard* wizard, QWidget* parent, const QString& mediaKey,
        const QString& printerKey);

    bool isFinalStep() const override { return false; }

    // Saves the stored job, asking first when its settings changed since it was loaded.
    bool saveJobAsking();
    // The measurement was just stored under `baseName` in `measurementFolder` with its text export,
    // which could not write `layout`, the file of an outside layout, if any: its profiling files are
    // written, and whatever was not told as every save tells it (StoredMeasurementFiles). True when
    // the profiling files were written.
    bool completeMeasurement(MeasuringTargetExport& measuring, const std::optional<LayoutShortfall>& layout);

    // The folder and base name the save road chose.
    QString measurementFolder;
    QString baseName;

protected:
    // The wizard's name in the titles of its messages.
    virtual QString wizardTitle() const = 0;
    bool inMainWindow() const;
    // The measurement's name of a command-line run: the record's output name with its extension,
    // or a new name in the measurements folder written into the record. `ownFolderOnly`: only the
    // job named on the command line keeps the output name's folder.
    QString commandLineMeasurementName(bool ownFolderOnly);
    // The media name the job already has (in the job dialog, keeping it keeps the job's name).
    bool keepsJobName(const QString& media) const;
    // The job's printer and `media` joined, the name a new job is proposed.
    QString printerMediaName(const QString& media) const;
    // Gives the job `media` and the name `candidate` (empty: the name it has), or the next free
    // name when a job of that name is there, which the main window asks the user to accept first.
    // False when declined.
    bool nameJob(const QString& media, const QString& candidate);
    // Gives the measurement that `save` stores under `baseName` in `measurementFolder` a name that no
    // measurement of the folder has, the next free "-N" when it is taken, reserved by its native
    // file. When the folder takes no file the failure is logged and shown (`shownText` of the
    // system's reason, empty when it gave none) and false.
    bool takeFreeMeasurementName(MeasurementSave& save, const QString& logText,
                                 const std::function<QString(const QString& cause)>& shownText);
    // The failure is logged and shown; the page stays.
    bool failSave(const QString& logText, const QString& shownText);
    // The saved job is listed again with its file.
    void listSavedJob();

    QLineEdit* nameEdit = nullptr;
    const QString mediaKey;
    const QString printerKey;
};
