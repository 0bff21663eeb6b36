// The first page of the chart, output-control, image-quality and spot wizards: the jobs of one
// folder as buttons, a strip of icons describing the selected job, the pane of file lists with the
// measurement filter and its calendar, and for a handheld unit's mirror folder the counters of
// what is new on the unit. Next hands the wizard a copy of the selected job, or a new job.
#pragma once

#include "wizard/GBaseStep.h"

#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/JobButtonOwner.h"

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
}

class GStepJobList : public GBaseStep, public JobButtonOwner {
    Q_OBJECT

public:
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

    // The job editor of the job buttons' edit action (the edit-job dialog, which hosts wizards);
    // true when the edit of `copy` was accepted. Without one no edit runs.
    using JobEditor = std::function<bool(Job* copy, GJobsManager* manager)>;
    static void setJobEditor(JobEditor editor);

    void enterStep() override;
    void leaveStep() override;
    void onGEvent(GEvent* event, QObject* watched) override;
    GJobsManager* stepJobsManager() const override;

    // Job buttons and the job grid.
    void JobListItemChanged(Job* job) override;
    void JobListItemDoubleClick(Job* job) override;
    Job* selectedJob() override { return selected; }
    // The chosen job leaves the list: shown, the page, its breadcrumb and its buttons say no job is
    // chosen; behind a running workflow only the page forgets it.
    void clearSelectedJob() override;
    bool wizardCommandLineRun() const override { return commandLineRunFlag; }
    bool pageChangeUnderWay() const override;
    bool editJob(Job* copy, GJobsManager* manager) override;
    void updateNewOnDeviceInfo() override;

    virtual bool isPrinterSelected();
    virtual void setJobsManager(GJobsManager* manager);
    virtual void removePrinterButton(QAbstractButton* button);
    virtual void setReportButtonEnabled(bool enabled);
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
    static int ZudiruvShowProgress(int value, const char* text);

    // The calendar of the measurement filter.
    void setupCalendar();
    void markCalendarDate(const QDate& date, bool hasMatch);
    void clearCalendarRange();
    // A day's format on the popup, or kept for it until it is built.
    void setDayFormat(const QDate& date, const QTextCharFormat& format);
    // The date range of `labelDateFilter`; false when it holds none.
    bool dateRange(QDate* first, QDate* last) const;

    GJobsContainerWidget* jobsContainer() const { return container; }
    GJobsMeasurementsManager* measurementsManager() const { return manager; }
    GJobMeasurementsFilter& measurementFilter() { return filter; }
    // The measurement filter's calendar popup, built on first use.
    QCalendarWidget* calendar();
    // Puts the calendar beside its button, or where the whole of it lies within the pane.
    void placeCalendar();
    bool commandLineRun() const { return commandLineRunFlag; }

    Ui::VLTJobList* ui;
    QString selectedPrinter = QStringLiteral("<All>");

public slots:
    void DeleteJob(Job* job);
    virtual void ShowQCReport();
    virtual void CreateQCReport();
    void JobManagerDestroyed();
    void CopyToClipboard();
    void changeCurrentTab(int index);
    void selectedJobPropertiesChanged();

    // The handheld unit.
    void CopyJobToNox(Job* job);
    void CopyJobToLocal(Job* job);
    void LaunchCopyProcessToLocal(Job* job);
    void CopyJobsFromNox();
    void CopyJobsToNox();
    void NoxInfoForLocal(int newJobs, int newMeasurements);

    // The calendar.
    void CalendarChecked(bool checked);
    void ClearCalendarClick();
    void CalendarDateSelected(QDate date);

    // The lists.
    void MeasurementSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void SaveMeasurementClicked();
    void DeleteMeasurementClicked();
    void OpenMeasurementFolderClicked();
    void DeleteToleranceClicked();
    void OpenToleranceFolderClicked();
    void DeleteVltReferenceClicked();
    void OpenVltReferenceFolderClicked();
    void DeleteTolVltRefFilesHelper(int count, QModelIndexList indices, QStandardItemModel* model, bool isTolerance);
    void LoadSpotcolorLibraryClicked();
    void DeleteSpotcolorLibraryClicked();
    void OpenSpotLibFolderClicked();
    void LoadSpotLibFilesHelper(QStandardItemModel* model, QString spotFolderPc, QFileInfo spotFile);
    void DeleteSpotLibFilesHelper(int count, QModelIndexList indices, QStandardItemModel* model);
    void MeasTreeContextMenuRequested(const QPoint& pos);
    void ToleranceTreeContextMenuRequested(const QPoint& pos);
    void VltReferenceTreeContextMenuRequested(const QPoint& pos);
    void SpotLibTreeContextMenuRequested(const QPoint& pos);
    void MeasTreeDoubleClicked(const QModelIndex& index);
    void ToleranceTreeDoubleClicked(const QModelIndex& index);
    void VltReferenceTreeDoubleClicked(const QModelIndex& index);
    void SpotLibTreeDoubleClicked(const QModelIndex& index);
    void TolVltRefFilesDoubleClickedHelper(QStandardItem* item);

    // The clipboard.
    void CopyToleranceToClipboard();
    void CopyVltReferenceToClipboard();
    void CopySpotLibraryToClipboard();
    void FilesCopyClipboardHelper(int count, QModelIndexList indices, QStandardItemModel* model, QList<QUrl>& files);

    // The pane.
    void MeasurePaneVisibilityChange();
    void SplitterPressed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Ends of transfers with the handheld unit.
    virtual void copyFromUnitEnded();
    virtual void sendingToUnitEnded();

private slots:
    void easyModeChanged(bool easyMode);

public:
    // The pane of lists: dragging its edge, fitting the columns, and the layouts kept per folder.
    void dragMeasurementPane();
    void resizeMeasurementColumns(bool force);
    void resizeToleranceColumns(bool force);
    void resizeSpotLibraryColumns(bool force);
    void restoreMeasurementLayout();
    void restoreToleranceLayout();
    void restoreVltReferenceLayout();
    void restoreSpotLibraryLayout();
    void saveMeasurementLayout();
    void saveToleranceLayout();
    void saveVltReferenceLayout();
    void saveSpotLibraryLayout();
    bool dragActive() const { return dragStartPosition != -1; }

    // The context menus as they would open now; null when none opens. The caller owns the menu.
    QMenu* measurementMenu();
    QMenu* fileListMenu(QTreeView* tree);

private:
    // The synchronisation manager's copy-dialog modes.
    enum CopyDirection { CopyToUnit = 1, CopyToLocal = 2 };
    void copyJobBetweenUnitAndLocal(Job* job, CopyDirection direction);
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
