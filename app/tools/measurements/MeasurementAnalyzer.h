// The measurement analyzer of the tools page: a measurement and its reference (CGATS or CxF) in
// the chart view, the mean, deviation and largest colour difference of all patches, of the best 90 %
// and of the worst 10 % under five formulas with the patches over tolerance marked, and the measured, reference and ICC-profile gamuts in three dimensions.
#pragma once

#include "tools/ToolPage.h"

#include "analyzer/GamutViewerWidget.h"
#include "evaluation/core/MeasurementStatistics.h"

#include "ui_MeasurementAnalyzer.h"

#include <functional>
#include <memory>

class GStepMeasureTarget;
class QThread;
class ReferenceFile;

class MeasurementAnalyzer : public ToolPage {
    Q_OBJECT
public:
    explicit MeasurementAnalyzer(QWidget* parent = nullptr);
    ~MeasurementAnalyzer() override;

    GamutViewerWidget* viewer() const { return viewer_; }
    GStepMeasureTarget* step() const { return step_; }
    const MeasurementStatistics& statistics() const { return statistics_; }
    const QString& measurementPath() const { return measurementPath_; }
    const QString& referencePath() const { return referencePath_; }
    const QString& iccPath() const { return iccPath_; }
    // A file is being read off the window's thread; the load buttons wait for it.
    bool isReading() const { return reader_ != nullptr; }

    // The statistics of the shown measurement against the shown reference, into the labels and
    // the chart's cells; nothing without both.
    void updateStatistics();

    Ui::MeasurementAnalyzer ui;

signals:
    // A read of files has ended and what it read is shown, or its failure told.
    void filesRead();

public slots:
    void loadMeasurementFile();
    void loadReferenceFile();
    void loadICCProfile();
    void toleranceEdited();
    void deltaFormulaChanged();
    void showDiffsChecked(int state);
    void showReferenceChecked(int state);
    void showMeasurementChecked(int state);
    void showICCChecked(int state);

private:
    // The files one read brings, each null when it was not asked for; a refused one says why.
    struct FilesRead {
        std::unique_ptr<ReferenceFile> reference, measurement;
        bool referenceLoaded = false, measurementLoaded = false;
    };

    // A file the user picks; empty when the dialog names no existing file.
    QString askForFile(const QString& caption, const QString& filter) const;
    // Reads the named files (an empty path: none) on a thread of their own, with a busy sign, then
    // hands them to `then` in the window's thread. A large file keeps the window answering.
    void readFiles(const QString& referencePath, const QString& measurementPath, std::function<void(FilesRead&)> then);
    void setReading(bool reading, const QString& fileName = QString());
    // The read file when it holds Lab values, else null after the warning that says why.
    std::unique_ptr<ReferenceFile> labFileOrWarn(std::unique_ptr<ReferenceFile> file, bool loaded, const QString& path,
                                                 const QString& loadError, const QString& noLab) const;
    void showMeasurementFile(FilesRead& read, const QString& path);
    void showReferenceFile(FilesRead& read, const QString& path);
    // The measurement's gamut from its rows, paired with the shown reference's rows.
    void showMeasurementGamut(const ReferenceFile* measurement);
    void resetValueLabels();
    // Lays out and pairs the reference (and the measurement, when one is loaded) and shows them;
    // the pairing note says how the rows were paired.
    void showPair(std::unique_ptr<ReferenceFile> reference, std::unique_ptr<ReferenceFile> measurement);
    void showNote(const QString& note);
    // The chart view's mode and job labels name the analysis and its files.
    void showFileNames();

    GamutViewerWidget* viewer_ = nullptr;
    GStepMeasureTarget* step_ = nullptr;
    MeasurementStatistics statistics_;
    QString measurementPath_, referencePath_, iccPath_;
    std::unique_ptr<QThread> reader_;
    QString noteBeforeReading_;
};
