// The wizard page on which the user picks the printed chart a job measures, or describes his own:
// patch grid, pages, target size, patch and separator sizes, multiple measurements per patch and the
// reference data file. Leaving it checks the page and writes the chart into the job's target record.
#pragma once

#include "wizard/GBaseStep.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class Chart;
class ChartCollection;
class QLabel;
class QLineEdit;
class QTimer;
class Ui_Step_ChartDefinition;


class GStepChartDefinition : public GBaseStep {
    Q_OBJECT

public:
    static constexpr StepKind Kind = StepKind::ChartDefinition;
    StepKind stepKind() const override { return Kind; }

    GStepChartDefinition(GBaseWizard* wizard, QWidget* parent = nullptr);
    static QString pageTitle();
    ~GStepChartDefinition() override;

    void enterStep() override;
    void leaveStep() override;
    void loadFromTemplate() override;

    void fillChartList();
    void updateChartMarks();
    void showPreview(const QString& path);
    void setReferenceFile(const QString& path);
    // Warns (without stopping the user) when the chart was not made for the connected instrument;
    // once for a chart and instrument, however often the chart is set or the step is left.
    void checkChartForInstrument(Chart* chart);
    // Whether any of the chart's listed files (its printable pages) is in the Targets folder that
    // the export copies from.
    bool chartFilesPresent(const Chart* chart) const;

    Ui_Step_ChartDefinition* form() const { return ui.get(); }

    bool chartChangeActive = true;
    QString referencePath;
    QString previewFile;
    bool chartFromTemplate = false;
    QTimer* onlineCheckTimer = nullptr;
    bool chartChosen = false;
    const double minimumPatchSize = 1.0;
    // The fields that must hold digits only, with the label text their message names.
    QList<QPair<QLineEdit*, QString>> digitFields;
    bool calibrationTool = false;
    // Chart and instrument of the last suitability check without a wizard.
    QString checkedChartKey;
    // The calibration tool's view of the chosen chart: its target size and whether it calibrates.
    int calibrationTargetSizeX = 0;
    int calibrationTargetSizeY = 0;
    bool calibrationTargetChosen = false;

public slots:
    void TemplateSettSaveChart();
    void ChartTargetChanged(int index);
    void OnChartDefinitionBrowse();
    // Offered by name only: nothing in the program starts the online chart list or its download.
    void OnGetCharts();
    void OnChartInfo();
    void StartOnlineCheck();
    void referenceFileStringChanged(QString fileName);
    void targetSizeXChanged(QString text);
    void targetSizeYChanged(QString text);
    void numberOfPatchesXChanged(QString text);
    void numberOfPatchesYChanged(QString text);
    void showPatchSizeEditDialog();

protected:
    // Chart index of the chart list (item index - 1); null for "<Custom>" or out of range.
    Chart* chartOfItem(int index) const;
    QString referencesFolder() const;
    // Writes the Lab companion ("<base>.lab.ref") beside a reference carrying Lab values, never
    // over an existing one; a companion that cannot be written is logged.
    void writeReferenceCompanion();
    // The page into the job as it stands, without the chart workflow's checks (the output-control
    // and image-quality pages): a chart described by hand gets the connected instrument's devices.
    // False without a target record; a text too long for its record field throws std::length_error.
    bool storeDefinitionAsShown();

private:
    friend void parseOnlineChartList(GStepChartDefinition* step, const QByteArray& answer);
    ChartCollection* collection() const;
    // The Targets folder the export and its presence test use: the wizard's kind's, the chart
    // kind's for the calibration tool (its charts lie there).
    QString exportSourceFolder() const;
    // Shows n new online charts on pushButtonGetCharts; n < 0: the list is unavailable.
    void showOnlineChartCount(int n);
    void showChartPreview(const QString& folder, const QString& file);
    void fillFormFromTarget();
    void fillMeasurementFields();
    void derivePatchSize(QLineEdit* targetSize, int patches, QLineEdit* patchSize);
    // A chart of the user's own keeps its pages and patches in step with its grid: without a
    // reference the grid and pages give the patches, else the patches give the pages.
    enum class GridChange { Grid, Pages, Patches };
    void customGridChanged(GridChange change);
    QList<QLabel*> styledLabels() const;
    // The leave operation's parts (GStepChartDefinitionLeave.cpp); each false refuses.
    bool digitsPresent();
    bool updateJobFromWidget();
    bool customPagesHoldPatches(long long patches, int perRow, int perColumn, int pages);
    bool storeReferenceFile();
    bool applyChartAndTemplateSettings(Chart* chart);

    std::unique_ptr<Ui_Step_ChartDefinition> ui;
    // Set while the page fills its fields itself (entry, a chart's values, a reference): only the
    // user's changes move the pages and patches of a chart of his own.
    bool fillingForm = false;
};

// The charts repository's answer to StartOnlineCheck: counts the listed charts that the step's
// collection lacks or holds only with an earlier date, and shows the count on the step's button.
void parseOnlineChartList(GStepChartDefinition* step, const QByteArray& answer);
