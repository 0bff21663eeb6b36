// The chart display of a measurement: it owns the copy of the job's target record that a measuring
// thread fills, shows each page as a two-colour patch table in a tab, places the job's reference
// patches in the layout's order and paints every measured patch in its measured colour.
//
// The device library reports each measured patch from the measuring thread (onPatchMeasured). The
// patch is copied there, in the thread that wrote it, and painted later in the GUI thread, which
// alone touches the tables; the record is read by the GUI thread only outside a measurement.
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <lcms2.h>


#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class DualColorTable;
class GJobsManager;
class QScrollArea;
#include <QTabWidget>
class ReferenceFile;
union ZudiruvData;
struct ZudiruvTarget;

class MeasureChartTarget : public QObject {
    Q_OBJECT
public:
    // With a record, the display holds a copy of it with rows of its own (copied from the record's
    // rows when it has some), so the job's rows are never shared or freed here.
    MeasureChartTarget(GJobsManager* jobsManager, QTabWidget* tabWidget, const ZudiruvTarget* record, int jobKind,
                       bool rowClickSelection, bool fitCellsToWidget, int markerMode);
    ~MeasureChartTarget() override;

    // The most recently built display; the device library's progress callback reaches it through this.
    static std::atomic<MeasureChartTarget*> current;
    // The device library's progress callback (measuring thread): row within the current page, column.
    static void onPatchMeasured(int row, int column);

    ZudiruvTarget* record() const { return target; }
    const ReferenceFile* referenceData() const { return reference.get(); }
    const QList<int>& referenceIndex() const { return patchReferenceIndex; }
    bool hasReferenceData() const { return hasReference; }
    // Some page shows a measured patch marked as far from its reference.
    bool hasMarkedPatches() const;
    bool isMirrored() const { return mirrored; }
    GJobsManager* jobsManager() const { return jobs; }
    QTabWidget* tabs() const { return tabWidget; }
    DualColorTable* pageTable(int pageIndex) const;

    // Paints patch (page 1-based, row, column) from the record; false when it is unmeasured (black)
    // and not selected, or when the cell has no reference beside it.
    bool colorPatch(int page, int row, int column, int rowsPerPage, bool select);
    // Display colour of a patch (the default when L*, a*, b* are all 0) and its values as text by
    // the record's Display_Values bits.
    QColor patchColor(const ZudiruvData& patch, QString* text, const QColor& defaultColor) const;
    void compareMeasuredPatch(int page, int row, int column, int rowsPerPage, double threshold);

    // Reads a native measurement file into the record and paints every measured patch.
    bool loadMeasurement(const QString& path, bool& allMeasured, bool update);
    // A measurement read as a data set, written into the record row by row (a one-page record is
    // made for it when there is none). The display keeps a data set that laid the chart out as its
    // reference; over an existing chart the rows are shown and the data set goes.
    void showMeasurementData(std::unique_ptr<ReferenceFile> dataSet);
    // A reference laid out as a one-page chart of unmeasured patches in its colours; it becomes the
    // chart's reference, so that measurements shown later sit beside it. Only on a new display.
    void showReferenceData(std::unique_ptr<ReferenceFile> dataSet);
    // A measurement read as a data set, written in the patch order of the record's layout; false,
    // with nothing written, when the layout has no order for loaded measurements.
    bool applyLayoutToMeasurement(const ReferenceFile& dataSet);

    void selectRow(int page, int row);
    int selectedRow() const;
    void setRowSelectionEnabled(bool on);
    // The display turned by 180 degrees; mirrorRows also turns the rows (QMX instruments).
    void setMirrored(bool on, bool mirrorRows = false);
    void resetPageColors(int page);
    // The patch shown with its reference alone again, as not measured (page 1-based).
    void resetPatchColor(int page, int row, int column);
    // Every patch of the page that the record holds as not measured shown so again.
    void resetUnmeasuredPatchColors(int page);

signals:
    void closeSplashScreen();
    // Measured patches were shown (and compared with their references).
    void patchesShown();

private:
    void prepareReference(int jobKind);
    void buildPageTables(const ReferenceFile* dataSet);
    void removePageTables();
    // A one-page record for the rows of a data set: its row length as columns.
    void layOutRows(const ReferenceFile& dataSet);
    // The display row of a record row: auto-positioning mode 2 measures the page upside down.
    int shownRow(int row, int rowsPerPage) const;
    bool paintPatch(const ZudiruvData& patch, int page, int row, int column, int rowsPerPage, bool select);
    void comparePatch(const ZudiruvData& patch, int page, int row, int column, double threshold);
    void showMeasuredPatch(int page, int row, int column, const ZudiruvData& patch);
    Q_INVOKABLE void showPendingPatches();
    void repaintTabs();

    cmsHPROFILE srgbProfile = nullptr;
    cmsHPROFILE labProfile = nullptr;
    cmsHTRANSFORM labToRgb = nullptr;
    int pageCount = 0;
    bool hasReference = false;
    bool rowClickSelection = false;
    bool mirrored = false;
    bool mirroredRows = false;
    bool fitCellsToWidget = true;
    ZudiruvTarget* target = nullptr;
    QPointer<QTabWidget> tabWidget;
    std::unique_ptr<ReferenceFile> reference;
    QList<DualColorTable*> pageTables;
    QList<QPointer<QScrollArea>> pageViews; // the tabs' pages, each scrolling one table
    int jobKind = 0;
    QList<int> patchReferenceIndex;
    GJobsManager* jobs = nullptr;
    int markerMode = 1;

    // Patches reported by the measuring thread and not shown yet, in the order of the reports; one
    // queued call shows all that arrived until it runs. The lock is a standard one and the call goes by
    // name, so that ThreadSanitizer sees the whole hand-over even with a Qt built without it.
    struct ReportedPatch {
        int page, row, column;
        std::shared_ptr<const ZudiruvData> data;
    };
    std::mutex pendingLock;
    std::vector<ReportedPatch> pending;
};
