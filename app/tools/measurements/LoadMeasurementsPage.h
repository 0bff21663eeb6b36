// The tools page's "Load Measurements" page: a native measurement file opened into a read-only
// chart view and written again, as a new native file with the text export of a chosen layout and
// value sets, or as a ".CIE" profiler input merged with its reference plus a CxF3 document, or as
// a black-point-adapted set of files. It also starts the user's profiling program on a ".CIE" file.
#pragma once

#include "tools/ToolPage.h"

#include "ui_ToolsStep_Measurements.h"

#include <QList>
#include <QString>

#include <memory>

class QTemporaryDir;
class GStepMeasureTarget;
class QProcess;
class ToolsPageHost;
struct ZudiruvTarget;

class LoadMeasurementsPage : public ToolPage {
    Q_OBJECT

public:
    // The host takes the page's title; it may be null.
    explicit LoadMeasurementsPage(ToolsPageHost* host, QWidget* parent = nullptr);
    ~LoadMeasurementsPage() override;

    GStepMeasureTarget* view() const { return view_; }
    // The record the view shows (every save writes this copy), or null before a load.
    ZudiruvTarget* shownRecord() const;
    const ZudiruvTarget* loadedRecord() const { return loaded.get(); }
    QString loadedFile() const { return loadedPath; }
    int referenceJobType() const { return referenceKind; }
    // The profiling programs started from this page, the last one last.
    const QList<QProcess*>& profilers() const { return profilerProcesses; }

    Ui::UI_ToolsStep_Measurements ui;

public slots:
    void loadMeasurement();
    void saveMeasurementAs();
    void saveCIEFile();
    void saveCIEFile_base();
    void startProfiler();
    void saveBPAFiles();

private:
    struct RecordDeleter {
        void operator()(ZudiruvTarget* record) const;
    };
    using Record = std::unique_ptr<ZudiruvTarget, RecordDeleter>;

    bool applyFormatChoice(ZudiruvTarget& record);
    // The path of the record's reference; false (told) when it lies outside its folder.
    bool referenceInsideItsFolder(const ZudiruvTarget& record, QString* path);
    // The reference for the merge and the CxF3 document; false (told) when it lies outside its folder
    // or its reader refuses its rows (told with the row and the field).
    bool resolvedReference(const ZudiruvTarget& record, QString* path);
    // The reference the merge reads: a copy in `scratch` with its rows in the order of the chosen
    // layout when the measurement was made in another one, else `reference` itself.
    QString referenceForMerge(const ZudiruvTarget& record, const QString& reference, QTemporaryDir& scratch) const;
    // Copies the loaded file beside the exports as folder/base.<its suffix>, unless it is there
    // already or a file of that name exists; true when the copy was made here.
    bool copyLoadedFile(const QString& folder, const QString& base) const;
    // The chosen layout's text export, and the L*a*b* file the merge reads where that layout writes
    // none; `madeLab` is true when that file was not asked for, and is the export's to remove. False
    // (told with the file's name) when a file could not be written.
    bool writeExportsForMerge(ZudiruvTarget& record, const QString& folder, const QString& base, bool* madeLab);
    // One merge of the record's text exports (named after its output name) with the reference into
    // folder/base+suffix.CIE and its ".CIE.txt" copy; false (told) when the merge fails.
    bool mergeProfile(ZudiruvTarget& record, const QString& folder, const QString& base, const QString& suffix,
                      const QString& reference);
    // The merge of a record as it stands (its output name and flags as they are).
    void mergeAsItStands(ZudiruvTarget& record, const QString& reference);
    bool writeCxf(const ZudiruvTarget& record, const QString& reference, bool blackPoint);
    void tellWriteFailed(const QString& path) const;
    void tellTooLong(const QString& message) const;

    ToolsPageHost* host = nullptr;
    GStepMeasureTarget* view_ = nullptr;
    Record loaded;
    QString loadedPath;
    QString lastFolder;
    int referenceKind = 0;
    QList<QProcess*> profilerProcesses;
};
