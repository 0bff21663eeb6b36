// Measures a chart target on the connected instrument in a worker thread. The measure-target step
// fills the members, starts the thread once per page and reads `result` and `errorText` after
// finished(). The thread writes the patches into `target`, the record the chart display owns; the
// display reads it only in slots of the queued signals below, so no lock guards it.
#pragma once

#include "foundation/GThread.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

struct ZudiruvTarget;
union ZudiruvData;
class GBaseWizard;
class ReferenceFile;

class MeasureThread : public GThread {
    Q_OBJECT
public:
    enum Result { Done = 0, Failed = 1, AutoPositioningFailed = 2, Cancelled = 3 };
    enum class Routine { Pivra, Qmx, Nox, Vq, XYTable };

    explicit MeasureThread(QObject* parent = nullptr);
    ~MeasureThread() override;

    // The routine that measures with an instrument of this model text (compared case-sensitively).
    static Routine routineForModel(const QByteArray& model);
    // The label of a line that the handheld routines prompt for: "A" to "Z", then two letters.
    static QString lineLabel(const ZudiruvTarget& target, int line);
    // The flag digit of a patch colour on the handheld unit's screen, from the job's reference check.
    int colourFlagDigit() const;

    bool lineChosen = false;
    ZudiruvTarget* target = nullptr; // not owned
    bool mirrored = false;           // the chart display is rotated by 180 degrees
    const ReferenceFile* referenceFile = nullptr;
    QList<int> referenceIndex;
    std::atomic<bool> cancelRequested{false};
    bool usbConnection = true;
    int comPort = 0;
    QString outputFileName;
    QString jobName;
    int jobKind = 0;
    QString vltReferenceFile;
    int referenceCheck = 1;
    bool calibrateFirst = false;
    int jobMeasuringMode = 1; // 1 reflection, 0 transmission
    bool measuringModeSet = false;
    int positioningMode = 0;
    std::array<int, 8> savedCorners{}; // x of corners 0..3, then y of corners 0..3
    QString measurementsFolder;
    // Lines for the measurement log after the next run's header (which starts the log anew); the
    // run writes them once.
    QStringList logNotes;
    QString errorText;
    int result = Failed;
    // Why the run cancelled itself when nobody asked it to (the backup of its lines could not be
    // written); empty otherwise. A link lost is not said here: the library cancels the run then.
    // Set, the run counts as cancelled to its end, whatever the library's cancel flag says by then.
    QString stopCause;

    // What the step knows of the instrument connection when it starts the thread.
    bool instrumentConnected = false;
    bool tcpLinked = false;
    bool connectionEstablished = false;
    bool pvqInstrument = false;
    bool qmxInstrument = false;
    bool vqInstrument = false;
    double firmwareVersion = 0.0;
    // The measure-target step's first-run flag and wizard; read from the parent step at every start
    // when the thread's parent is one.
    bool stepFirstRun = true;
    GBaseWizard* wizard = nullptr;

signals:
    void measureMessage(QString message);
    void measureProgress(QString message);
    void measureProgressSplashScreen(QString message);
    void setColorTablePage(int pageIndex);
    void measureRow(int page, int line);
    void displayAutorecognitionImagePreview(QString filePath, QString resultInformation, int resultCode);

protected:
    void run() override;

private:
    // The device library's warning boxes of this thread: a camera picture that the unit does not
    // hand over while it positions the target is logged once per measurement (the unit then
    // positions the target itself, or the page reports the failed positioning); the rest is shown.
    static int warningBox(const char* text, const char** arguments, void* context);
    std::atomic<bool> positioningWithCamera{false};
    bool missingPictureLogged = false;

    friend class MeasureThreadTest;

    // Cancel pressed, the run's own stop cause, or the library's cancel not yet handled.
    bool cancelled() const;
    void setCancelled();
    void readStep();
    void writeLogHeader(const QByteArray& model);
    void setUpOutput();
    bool setUpMeasuring();
    // The output and the instrument's measuring settings before a handheld or Pivra pass; false,
    // with the run cancelled, when the cancel came first.
    bool setUpOutputUnlessCancelled();
    // Prompts for a line of the target: the texts name the line "%ar%" and, on a target of several
    // pages, the page "%ap%".
    void promptForLine(const QString& severalPagesText, const QString& onePageText, const QString& label, int line);
    bool setUpInstrument();
    bool measureLines();
    int nextLine();
    void reverseLine(int line);
    void readPatchPositions();
    void reportPageProgress();
    bool saveCurrentMeasurement();
    bool saveMeasurementFiles();
    // Forgets the record's creation time, so that its next store stamps the time of this measurement.
    void forgetCreationTime();
    void logAfterMeasurement(bool integration, bool cf, bool communication);
    void progress(const QString& text);

    // A routine is one frame over per-family steps: the preparation (false ends the routine), a pass
    // over the target repeated while `again` holds (a pass that sets `routineCancelled` ends the
    // routine without an end) and the end with the last pass's result.
    struct RoutineSteps {
        bool (MeasureThread::*prepare)();
        bool (MeasureThread::*pass)();
        bool (MeasureThread::*again)() const;
        void (MeasureThread::*finish)(bool ok);
    };
    static const RoutineSteps& stepsOf(Routine routine);
    void runRoutine(const RoutineSteps& steps);
    bool continuousAgain() const;
    // Every line of a pass: a cancel or a failed backup ends the device library's run too.
    bool lineKept();
    void readTableGeometry();

    // The XY-table routine and the table procedures the Pivra routine shares.
    bool prepareXYTable();
    void placeDefaultCorners(const QByteArray& model);
    bool measureXYTablePass();
    void finishXYTable(bool ok);
    void calibrateBeforeAutoPositioning();
    bool measureWholePage();
    enum class PageLoop { Next, Stop, Cancelled };
    bool edgeSearchAllowed(int mode);
    // The firmware check and progress text of an edge search; false when the firmware has none.
    bool startEdgeSearch(int mode);
    // The page loop of the edge searches: `measurePage` searches and measures the page on the table
    // and sets `failed` (kept over the pages) when a search fails. The loop ends the page number on
    // the last measured page, or with `lowerOnlyAfterFailure` only after a failed search.
    bool edgeSearchPages(const std::function<bool(bool& failed)>& measurePage, bool lowerOnlyAfterFailure);
    bool measureFromEdge(int x1, int y1);
    PageLoop afterSearchedPage(bool& ok);
    void lowerPage(int firstPage);
    bool edgeSearch();
    bool autoPositioningPageLoop();
    bool autoPositioningWithLines();
    bool measureColumnsAfterPositioning();
    void returnTableAfterPage();
    void returnTableAfterFailedPageMode2();
    void storeLastMeasurement();
    void logPageFailed();
    void endPage(bool ok);

    // The Pivra routine.
    bool preparePivra();
    bool measurePivraPass();
    bool autoPositioningWithLinesRepeated();
    bool edgeSearchFromHeader();
    void finishPivra(bool ok);

    // The QMX routine.
    bool prepareQmx();
    bool measureQmxPass();
    bool qmxAgain() const;
    void cornersFromPatchPositions();
    void moveToParkPosition();
    void lowerHeadBeforePositioning();
    bool positionAutomatically();
    bool waitContinuousDelay();
    void finishQmx(bool ok);

    // The handheld routines (Nox and vq).
    bool prepareNox();
    bool prepareVq();
    bool prepareHandheld(bool nox);
    bool measureHandheldPass();
    bool handheldAgain() const;
    bool everyLineStarted() const;
    void sendLineColours(int line);
    void sendLineTitle(const QString& label);
    void finishHandheld(bool ok);

    QByteArray model;
    int homeX = 0, homeY = 0, largestX = 0, largestY = 0, offsetX = 0, offsetY = 0;
    int modelNumber = 0;
    bool routineCancelled = false; // a cancel test ended the routine: no page end
    bool screenCommands = false;   // handheld: the unit's screen shows the line to measure
    bool allLinesMeasured = false; // handheld: every line of the target has been started
    // Why the last line failed when its readings were impossible; the page end reports it.
    QString impossibleLineText;
    bool keepPossibleLine(int line, const std::vector<ZudiruvData>& before);
};
