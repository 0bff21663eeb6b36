// The spot wizard's last page. For a selected job it parks the instrument and saves, on entering,
// the spot measurement (its exports, the native file in debug mode) with the job; for a new job it
// proposes a name and, on Next, saves the job under the name the user typed. In the edit-job dialog
// it only names the job.
#pragma once

#include "wizard/GBaseStep.h"

#include <QUrl>

#include <functional>
#include <memory>

class GSpotBaseMeasurement;
class Job;
class Ui_SpotFinalize;

class GStepSpotFinalize : public GBaseStep {
    Q_OBJECT

public:
    static constexpr StepKind Kind = StepKind::Finalize;
    StepKind stepKind() const override { return Kind; }

    explicit GStepSpotFinalize(GBaseWizard* wizard, QWidget* parent = nullptr);
    ~GStepSpotFinalize() override;

    void enterStep() override;
    void leaveStep() override;

    // Parks the instrument and saves (see the page's comment); false keeps the page. `saved`
    // tells whether a job file was written.
    bool finalizeStepCompleted(bool* saved);
    // Saves the job, asking first when its settings changed (Yes, No, "Save as..."); false when
    // nothing was saved and the page should stay.
    bool saveJobWithPrompt();
    // Writes the spot measurement of the measuring page shown in the current mode under a name (in
    // the measurements folder) or a path; false when it could not be written. In a command-line
    // run a refused path or a failed write ends the program with code 1.
    bool saveMeasurement(const QString& nameOrPath);
    // The measuring page of the current mode: "Manual Measure" or "View Measurement".
    GSpotBaseMeasurement* measuringPage() const;

    // How a job file is written; tests replace it to make a save fail or throw.
    using JobWriter = std::function<bool(Job& job, const QString& path)>;
    static void setJobWriter(JobWriter writer);
    // How a folder is shown on the desktop; tests replace it.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void setUrlOpener(UrlOpener opener);

    std::unique_ptr<Ui_SpotFinalize> ui;

public slots:
    void OpenMeasFolder();

private:
    // In the edit-job dialog (a wizard without main window) the page only names the job: it parks
    // nothing and writes no file, as the dialog's caller saves the job.
    bool inJobDialog() const;
    // The name typed, trimmed; empty after telling the user a name is needed.
    QString typedJobName();
    void showJobNameForEditing();
    bool storeJobNameForEditing();
    bool saveNewJob(QString name, bool* saved);
    bool writeJob(Job& job, const QString& path);
    // Saves the spot measurement when the job carries unsaved spots; false when that failed.
    bool saveMeasurementWhenDue();
    // A command-line output path, resolved; empty (after a message) when it leaves the data folder
    // and the job's folder.
    QString allowedCommandLinePath(const QString& path);
    // Logs a failed save and says it: a box for the user, or, in a command-line run, an "ERROR"
    // line on the standard output and the program's end with code 1.
    void reportSaveFailure(const QString& text, bool logged);

    bool savedOnEnter = false;
};
