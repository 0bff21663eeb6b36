// The first page of the chart, output-control, image-quality and spot wizards: the jobs of one
// folder as buttons, a strip of icons describing the selected job, the pane of file lists with the
// measurement filter and its calendar, and for a handheld unit's mirror folder the counters of
// what is new on the unit. Next hands the wizard a copy of the selected job, or a new job.
#pragma once

#include "wizard/GBaseStep.h"

#include "jobs/GJobsMeasurementsManager.h"

#include <QBrush>
#include <QFileInfo>
#include <QMap>
#include <QStandardItemModel>
#include <QUrl>
#include <QDate>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTextCharFormat>

#include <functional>

class GJobsContainerWidget;
class QAbstractButton;
class QCalendarWidget;
class QMenu;
class QItemSelection;
class QTreeView;

namespace Ui {
class VLTJobList;
class JobListLibraryTabs;
}

class GStepJobList : public GBaseStep {
    Q_OBJECT

public:
    static constexpr StepKind Kind = StepKind::JobList;
    StepKind stepKind() const override { return Kind; }

    // The measurement list as the page shows it: the selected job's measurements (all without a
    // job) inside the date range of the calendar and, in the printer lists, of the selected printer.
    class GJobMeasurementsFilter : public QSortFilterProxyModel {
    public:
        GJobMeasurementsFilter(Job* job, GStepJobList* step);

        void resetFilter();
        // Public for the page's job change, which resets the model around it.
        void beginReset() { beginResetModel(); }
        void endReset() { endResetModel(); }

        // Null once the jobs manager deleted the job (a job list read anew).
        QPointer<Job> job;
        GStepJobList* step;

    protected:
        bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    };

    explicit GStepJobList(GBaseWizard* wizard);
    ~GStepJobList() override;

    void enterStep() override;
    void leaveStep() override;
    void onGEvent(GEvent* event, QObject* watched) override;
    GJobsManager* stepJobsManager() const override;

    // The job chosen in the grid (null: a new job).
    virtual void JobListItemChanged(Job* job);
    Job* selectedJob() const { return selected; }
    // Recounts the jobs and measurements that are new on the handheld unit.
    void updateNewOnDeviceInfo();

    virtual void setJobsManager(GJobsManager* manager);
    virtual void clearPrinterSelection();
    // The printer lists (output control, image quality) name their selected printer button and the
    // job property that holds a job's printer; the measurement filter tests them.
    virtual QAbstractButton* selectedPrinterButton() const { return nullptr; }
    virtual QString printerPropertyName() const { return {}; }

    // Synchronises this page's unit mirror folder: copy what is new on the unit, then send the
    // local jobs the unit lacks, then the next job kind.
    void startNoxSync();

    void updateTabs(bool easyMode);
    void updateJobProperties(Job* job);
    // Up (1) or down (2) in the first list that has a selection.
    void processKey(int key);

    GJobsContainerWidget* jobsContainer() const { return container; }
    GJobsMeasurementsManager* measurementsManager() const { return manager; }
    GJobMeasurementsFilter& measurementFilter() { return filter; }
    // The measurement filter's calendar popup, built on first use.
    QCalendarWidget* calendar();
    bool commandLineRun() const { return commandLineRunFlag; }

    // The pane of lists: dragging its edge and fitting the columns.
    void dragMeasurementPane();
    void resizeMeasurementColumns(bool force);
    void resizeToleranceColumns(bool force);
    void resizeSpotLibraryColumns(bool force);
    bool dragActive() const { return dragStartPosition != -1; }
    // The measurement list's context menu as it would open now; null when none opens. The caller
    // owns the menu.
    QMenu* measurementMenu();

    Ui::VLTJobList* ui;
    QString selectedPrinter = QStringLiteral("<All>");

public slots:
    void DeleteJob(Job* job);
    void CopyToClipboard();
    void CopyJobToLocal(Job* job);
    void CopyJobsToNox();
    void NoxInfoForLocal(int newJobs, int newMeasurements);
    void ClearCalendarClick();
    void CalendarDateSelected(QDate date);
    void SaveMeasurementClicked();
    void DeleteMeasurementClicked();
    void ToleranceTreeDoubleClicked(const QModelIndex& index);
    void LoadSpotcolorLibraryClicked();
    void MeasurePaneVisibilityChange();
    void SplitterPressed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // What the printer lists add: removing a printer's button and the report buttons.
    virtual void removePrinterButton(QAbstractButton* button);
    virtual void setReportButtonEnabled(bool enabled);

    // Ends of transfers with the handheld unit.
    virtual void copyFromUnitEnded();
    virtual void sendingToUnitEnded();

protected slots:
    virtual void ShowQCReport();
    virtual void CreateQCReport();

private slots:
    void easyModeChanged(bool easyMode);
    void JobManagerDestroyed();
    void changeCurrentTab(int index);
    void selectedJobPropertiesChanged();
    void selectedJobRenamed();

    // The handheld unit.
    void CopyJobToNox(Job* job);
    void LaunchCopyProcessToLocal(Job* job);
    void CopyJobsFromNox();

    // The calendar.
    void CalendarChecked(bool checked);

    // The lists.
    void MeasurementSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OpenMeasurementFolderClicked();
    void DeleteToleranceClicked();
    void OpenToleranceFolderClicked();
    void DeleteVltReferenceClicked();
    void OpenVltReferenceFolderClicked();
    void DeleteSpotcolorLibraryClicked();
    void OpenSpotLibFolderClicked();
    void MeasTreeContextMenuRequested(const QPoint& pos);
    void ToleranceTreeContextMenuRequested(const QPoint& pos);
    void VltReferenceTreeContextMenuRequested(const QPoint& pos);
    void SpotLibTreeContextMenuRequested(const QPoint& pos);
    void MeasTreeDoubleClicked(const QModelIndex& index);
    void VltReferenceTreeDoubleClicked(const QModelIndex& index);
    void SpotLibTreeDoubleClicked(const QModelIndex& index);

    // The clipboard.
    void CopyToleranceToClipboard();
    void CopyVltReferenceToClipboard();
    void CopySpotLibraryToClipboard();

private:
    // The chosen job leaves the list: shown, the page, its breadcrumb and its buttons say no job is
    // chosen; behind a running workflow only the page forgets it.
    void clearSelectedJob();
    bool pageChangeUnderWay() const;

    bool isPrinterSelected();
    static int ZudiruvShowProgress(int value, const char* text);

    // The calendar of the measurement filter.
    void setupCalendar();
    void markCalendarDate(const QDate& date, bool hasMatch);
    void clearCalendarRange();
    // A day's format on the popup, or kept for it until it is built.
    void setDayFormat(const QDate& date, const QTextCharFormat& format);
    // The date range of `labelDateFilter`; false when it holds none.
    bool dateRange(QDate* first, QDate* last) const;
    // Puts the calendar beside its button, or where the whole of it lies within the pane.
    void placeCalendar();

    // Helpers of the lists' slots.
    void DeleteTolVltRefFilesHelper(int count, QModelIndexList indices, QStandardItemModel* model, bool isTolerance);
    void LoadSpotLibFilesHelper(QStandardItemModel* model, QString spotFolderPc, QFileInfo spotFile);
    void DeleteSpotLibFilesHelper(int count, QModelIndexList indices, QStandardItemModel* model);
    void TolVltRefFilesDoubleClickedHelper(QStandardItem* item);
    void FilesCopyClipboardHelper(int count, QModelIndexList indices, QStandardItemModel* model, QList<QUrl>& files);

    // The layouts of the lists, kept per folder.
    void restoreMeasurementLayout();
    void restoreToleranceLayout();
    void restoreVltReferenceLayout();
    void restoreSpotLibraryLayout();
    void saveMeasurementLayout();
    void saveToleranceLayout();
    void saveVltReferenceLayout();
    void saveSpotLibraryLayout();
    // A file list's context menu as it would open now; null when none opens. The caller owns it.
    QMenu* fileListMenu(QTreeView* tree);

private:
    // The synchronisation manager's copy-dialog modes.
    enum CopyDirection { CopyToUnit = 1, CopyToLocal = 2 };
    void copyJobBetweenUnitAndLocal(Job* job, CopyDirection direction);
    // The job a button's posted request names, while this list's manager still holds it.
    Job* postedJob(const GEvent* request) const;
    void saveLayout(const QString& key, QTreeView* tree, int columns);
    void restoreLayout(const QString& key, QTreeView* tree, int columns);
    bool spotMirror() const;
    // Removes rows of a flat list with their files; the list's unit folder, texts and kind.
    struct FlatList;
    void deleteFlatRows(const FlatList& list, int count, const QModelIndexList& indices, QStandardItemModel* model);
    void copyFlatRows(QTreeView* tree);
    void openFolderOfCurrentRow(QTreeView* tree);
    void openRowFile(const QStandardItem* item);

    static void moveSelection(QTreeView* tree, const QModelIndex& to);
    void setNavigationButtonsEnabled(bool on);
    // Points the measurement list at the job's storage folder (else the manager's) and reads it.
    void listMeasurementsOf(const Job* job);
    // The wizard's job-selected and unit-job flags from the list's selection.
    void takeSelectionIntoWizard();

    // The tabs of tolerances, output-control references and spot colour libraries, which only
    // output control and a handheld unit's spot folder show: made when first asked for.
    Ui::JobListLibraryTabs& libraryTabs();
    void setLibrarySourceModels();
    Ui::JobListLibraryTabs* libraries = nullptr;
    Job* selected = nullptr;
    GJobMeasurementsFilter filter;
    QSortFilterProxyModel tolerancesProxy;
    QSortFilterProxyModel vltReferencesProxy;
    QSortFilterProxyModel colorLibrariesProxy;
    QTextCharFormat measurementDayFormat;
    QTextCharFormat plainFormat;
    GJobsContainerWidget* container = nullptr;
    QPointer<GJobsMeasurementsManager> manager;
    int dragStartPosition = -1;
    bool paneDragged = false;
    QCalendarWidget* calendarPopup = nullptr;
    QMap<QDate, QTextCharFormat> pendingDayFormats;
    bool sendAfterCopy = false;
    bool columnsFitted = false;
    QDate rangeStartDate;
    QTextCharFormat rangeFormat;
    QBrush rangeBrush;
    bool commandLineRunFlag = false;
};
