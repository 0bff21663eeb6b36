// The routine for instruments that carry the target on a motorised XY table (T40, T50 and every model
// no other routine takes): places the target, measures the page and moves the table back.
#include "chart/measuring/MeasureThread.h"
#include "chart/measuring/MeasureTableSupport.h"

#include "evaluation/TargetUtil.h"
#include "foundation/InstrumentModelWords.h"
#include "foundation/Logs.h"

#include <kandrel/calibration.h>
#include <kandrel/library.h>
#include <kandrel/lines.h>
#include <kandrel/link.h>
#include <kandrel/target.h>
#include <kandrel/records.h>
#include <kandrel/settings.h>
#include <kandrel/table.h>

#include <QByteArray>


using namespace measuretable;

namespace {

// Fixed positions of the XY-table routine, in table units unless named otherwise.
constexpr double T50MillimetresPerUnit = 0.35;
constexpr int T50DefaultX0 = 483;
constexpr int T50DefaultY0 = 47;
constexpr double XEdgeCorrection = 15.92;
constexpr int YEdgeSearchX = 159;
// Added to the current y before the edge search on pages 3, 5 and so on.
constexpr int NextPageYStep = 323;
constexpr double NextPageBorderFactor = 7.0;

} // namespace

// Cancelling is checked between the steps, so that a stop does not have to wait for the whole
// preparation. The geometry must be read before the corners are placed, because they are shifted
// by offsetX and offsetY.
bool MeasureThread::prepareXYTable()
{
    (void)Zudiruv_Get_s_RxBuffer();
    if (cancelled()) {
        setCancelled();
        return false;
    }
    if (tcpLinked && connectionEstablished)
        Zudiruv_CloseTcpConnection();
    progress(tr("Initialize Instrument", "Tessora"));
    if (cancelled()) {
        setCancelled();
        return false;
    }

    readTableGeometry();
    placeDefaultCorners(model);

    if (cancelled()) {
        setCancelled();
        return false;
    }
    // The failure is reported through the result alone; the text is emptied so that no older
    // message is shown with it.
    if (!setUpInstrument()) {
        result = Failed;
        errorText.clear();
        return false;
    }
    if (cancelled()) {
        setCancelled();
        return false;
    }
    emit setColorTablePage(target->Current_Page - 1);
    return true;
}

// The cancel check stands before endPage, which would otherwise move the table and store or log
// the page.
void MeasureThread::finishXYTable(bool ok)
{
    if (cancelled())
        return setCancelled();
    endPage(ok);
}

// Works for the T50 without auto positioning and leaves the corners of other models alone. With no
// corners given, a target of 140 x 280 mm and an offsetY of 0 gets (483,47), (83,47), (83,847) and
// (483,847).
void MeasureThread::placeDefaultCorners(const QByteArray& modelText)
{
    ZudiruvTarget& t = *target;
    if (t.Use_AutoPositioning != 0 || !ModelWords::hasT50(modelText, ModelWords::Case::Exact))
        return;
    const bool fromCorners = positioningMode == 1 || positioningMode == 2;
    if (t.Corner_X[0] == 0 && t.Corner_Y[0] == 0) {
        t.Corner_X[0] = T50DefaultX0;
        t.Corner_Y[0] = T50DefaultY0;
        // From about 169 mm of width on, the result would be negative and is held at 0.
        t.Corner_X[1] = std::max(0, toUnits(T50DefaultX0 - t.Target_Size_X / T50MillimetresPerUnit));
        t.Corner_Y[1] = T50DefaultY0;
        t.Corner_X[2] = t.Corner_X[1];
        t.Corner_Y[2] = std::max(0, toUnits(T50DefaultY0 - offsetY + t.Target_Size_Y / T50MillimetresPerUnit));
        t.Corner_X[3] = t.Corner_X[2] + t.Corner_X[0] - t.Corner_X[1];
        t.Corner_Y[3] = t.Corner_Y[2] + t.Corner_Y[0] - t.Corner_Y[1];
        // Corners 0 and 1 now come from the saved ones, whose x values stand at 0 and 1 and y
        // values at 4 and 5. This follows the computation above, so corners 2 and 3 keep the
        // values derived from the defaults.
        if (fromCorners) {
            t.Corner_X[0] = savedCorners[0] + offsetX;
            t.Corner_Y[0] = savedCorners[4] + offsetY;
            t.Corner_X[1] = savedCorners[1] + offsetX;
            t.Corner_Y[1] = savedCorners[5] + offsetY;
        }
    } else if (fromCorners) {
        // The offset is added to the record itself, and corners 2 and 3 keep the values they were
        // given.
        t.Corner_X[0] += offsetX;
        t.Corner_X[1] += offsetX;
        t.Corner_Y[0] += offsetY;
        t.Corner_Y[1] += offsetY;
    }
}

// The T40 either measures a whole page in one library call or inserts the target and searches it
// by mode. The other models position through the library if asked to and then measure line by
// line.
bool MeasureThread::measureXYTablePass()
{
    ZudiruvTarget& t = *target;
    if (cancelled()) {
        setCancelled();
        routineCancelled = true;
        return false;
    }
    if (ModelWords::hasT40(model, ModelWords::Case::Exact)) {
        if (!t.Use_AutoPositioning)
            return measureWholePage();
        reportPageProgress();
        calibrateBeforeAutoPositioning();
        // A target that is not inserted in time ends the pass without a result of its own;
        // logPageFailed then sets Failed.
        if (Zudiruv_InsertTarget(InsertTargetTimeout) == 0)
            return false;
        progress(tr("Searching Target Position in Automatic Mode", "Tessora"));
        if (t.AutoPositioning_Mode == 103)
            return edgeSearch();
        if (t.AutoPositioning_Mode == 2)
            return autoPositioningPageLoop();
        return autoPositioningWithLines();
    }
    if (t.Use_AutoPositioning) {
        progress(tr("Searching Target Page %ap% Position in Automatic Mode", "Tessora")
                     .replace("%ap%", QString::number(t.Current_Page)));
        if (firmwareVersion < CalibrateBeforeAutoPositioningBelow)
            Zudiruv_Calibrate();
        // Without a connected instrument the search is skipped and the lines are measured with the
        // corners in the record.
        if (instrumentConnected && Zudiruv_AutoPositioning(&t, 0) == 0) {
            result = AutoPositioningFailed;
            errorText.clear();
            return false;
        }
    }
    return measureLines();
}

// Does nothing from the threshold firmware on. The outcome of the calibration is not looked at, so
// the pass goes on either way.
void MeasureThread::calibrateBeforeAutoPositioning()
{
    if (firmwareVersion >= CalibrateBeforeAutoPositioningBelow)
        return;
    writeMeasurementLog(";Calibrating started", false);
    emit measureProgress(tr("Calibrating...", "Tessora"));
    Zudiruv_Calibrate();
    writeMeasurementLog(";Calibrating finished", false);
}

// The result is saved even when the measurement failed, but not after a cancel. The page is raised
// last and on success alone, so saving and logging still see the number of the page just measured.
bool MeasureThread::measureWholePage()
{
    ZudiruvTarget& t = *target;
    reportPageProgress();
    const bool ok = Zudiruv_MeasureTarget(&t) != 0;
    if (cancelled())
        setCancelled();
    else
        saveCurrentMeasurement();
    logAfterMeasurement(true, true, true);
    if (ok)
        ++t.Current_Page;
    return ok;
}

// The mode serves the message text only; the decision rests on the firmware. A refusal sets no
// result here, which leaves that to logPageFailed.
bool MeasureThread::edgeSearchAllowed(int mode)
{
    if (firmwareVersion >= EdgeSearchFirmware)
        return true;
    const QString text = QStringLiteral("Error Autopositioning Mode %1: Please upgrade your firmware").arg(mode);
    emit measureMessage(text);
    writeLog(";" + text, ErrorLogKind);
    return false;
}

// Builds the corners from corner 1 for a target lying turned on the table: its x size runs along
// the table's y and its y size along the table's x. From (100,50), with sizes of 800 units along y
// and 500 along x, corner 0 is (100,850), corner 3 (600,850) and corner 2 (600,50).
bool MeasureThread::measureFromEdge(int x1, int y1)
{
    ZudiruvTarget& t = *target;
    t.Corner_X[1] = x1;
    t.Corner_Y[1] = y1;
    t.Corner_X[0] = x1;
    t.Corner_Y[0] = y1 + toUnits(t.Target_Size_X * UnitsPerMmAlongY);
    t.Corner_X[3] = t.Corner_X[0] + toUnits(t.Target_Size_Y * UnitsPerMmAlongX);
    t.Corner_Y[3] = t.Corner_Y[0];
    t.Corner_X[2] = t.Corner_X[3];
    t.Corner_Y[2] = y1;
    reportPageProgress();
    const bool ok = Zudiruv_MeasureTarget(&t) != 0;
    logAfterMeasurement(true, false, true);
    if (ok)
        ++t.Current_Page;
    return ok;
}

// Decides how a page loop goes on. With two pages, Current_Page is 2 after the first, which gives
// Next, and 3 after the second, which gives Stop. That test comes before the cancel test, so a
// target measured to its end stops normally, with ok false if the library's cancel flag is set.
MeasureThread::PageLoop MeasureThread::afterSearchedPage(bool& ok)
{
    ZudiruvTarget& t = *target;
    if (Zudiruv_Get_s_bCancel() != 0)
        ok = false;
    if (t.Current_Page > t.Number_of_Pages)
        return PageLoop::Stop;
    emit setColorTablePage(t.Current_Page - 1);
    if (cancelled()) {
        setCancelled();
        routineCancelled = true;
        return PageLoop::Cancelled;
    }
    return ok ? PageLoop::Next : PageLoop::Stop;
}

bool MeasureThread::startEdgeSearch(int mode)
{
    if (!edgeSearchAllowed(mode))
        return false;
    progress(tr("Searching Target Page %ap%. Position in Automatic Mode", "Tessora")
                 .replace("%ap%", QString::number(target->Current_Page)));
    return true;
}

// Runs measurePage until a page fails, the last one is done or the user cancels. The failed flag
// is shared by all turns, and a cancel returns without lowering the page. With
// lowerOnlyAfterFailure a complete target keeps the number one past its last page.
bool MeasureThread::edgeSearchPages(const std::function<bool(bool& failed)>& measurePage, bool lowerOnlyAfterFailure)
{
    ZudiruvTarget& t = *target;
    bool failed = false;
    bool ok = false;
    const int firstPage = t.Current_Page;
    for (;;) {
        ok = measurePage(failed);
        const PageLoop next = afterSearchedPage(ok);
        if (next == PageLoop::Cancelled)
            return false;
        if (next == PageLoop::Stop)
            break;
    }
    if (failed || !lowerOnlyAfterFailure)
        lowerPage(firstPage);
    emit setColorTablePage(t.Current_Page - 1);
    return ok;
}

// Pages lie in pairs side by side. An odd page searches its y edge, the even page after it reuses
// that edge, and the x edge is searched on page 1 alone.
bool MeasureThread::edgeSearch()
{
    ZudiruvTarget& t = *target;
    if (!startEdgeSearch(103))
        return false;
    // Declared outside the page function because the edges found on one page are needed again on
    // the following ones.
    int yEdge = 0, yWidth = 0, xEdge = 0;
    if (t.Current_Page == 1)
        send("GL=PR0,%i\r", toUnits(t.Target_Header_Size * UnitsPerMmAlongY));
    return edgeSearchPages([&](bool& failed) {
        if (t.Current_Page % 2 == 1) {
            // The search starts from where the table stands now, so a later odd page needs the
            // extra step to get past the pair before it.
            int y = Zudiruv_get_ypos();
            if (t.Current_Page != 1)
                y += NextPageYStep;
            send("GL=PA%i,%i\r", YEdgeSearchX, y);
            if (Zudiruv_SendString("FS=2,500\r") != 1) {
                failed = true;
            } else if (Zudiruv_WaitFor(10, 0) == 100 && readEdge(Zudiruv_Get_s_RxBuffer(), "FS=", yEdge, yWidth)) {
                // An edge of width 0 counts as not found, even though the reply could be read.
                failed = yWidth == 0;
            } else {
                failed = true;
            }
            if (!failed && t.Current_Page == 1) {
                // The table goes to x 0 at the height of the y edge just found, and the x search
                // starts from there.
                send("GL=PA%i,%i\r", 0, yEdge);
                if (Zudiruv_SendString("FS=1,500\r") != 1 || Zudiruv_WaitFor(10, 0) != 100) {
                    failed = true;
                } else {
                    int width = 0;
                    if (readEdge(Zudiruv_Get_s_RxBuffer(), "FS=", xEdge, width)) {
                        failed = width == 0;
                        // Half the width, rounded up, is taken off the reported position: an edge
                        // at 100 with width 5 becomes 97.
                        xEdge -= (width + 1) / 2;
                    }
                }
            }
        }
        if (failed)
            return false;
        // With a border of 40 units and an edge at 97 this gives 40 + 97 - 15.92 = 121.08, so 121.
        // An even page lies further along x by the border distance.
        int x1 = toUnits(toUnits(t.Target_Border_Size_X * UnitsPerMmAlongX) + xEdge - XEdgeCorrection);
        if (t.Current_Page % 2 == 0)
            x1 += toUnits(t.Target_Border_Distance_X * UnitsPerMmAlongX);
        return measureFromEdge(x1, yEdge - (yWidth + 1) / 2);
    }, false);
}

// A loop that began on page 2 and ended at 4 goes back to 3; one that failed on page 2 stays at 2.
void MeasureThread::lowerPage(int firstPage)
{
    // The page loops end one past the page they measured last; a loop that failed on its first page
    // did not raise it, and a page before the first is no page of the record.
    if (target->Current_Page > firstPage)
        --target->Current_Page;
}

// Positions and measures page after page without a new insertion. A failed search sets
// AutoPositioningFailed and leaves the loop, with the page number lowered if earlier pages had
// raised it.
bool MeasureThread::autoPositioningPageLoop()
{
    ZudiruvTarget& t = *target;
    const int firstPage = t.Current_Page;
    for (;;) {
        bool ok = false;
        if (Zudiruv_AutoPositioning(&t, 0) != 0) {
            reportPageProgress();
            const int measured = Zudiruv_MeasureTarget(&t);
            logAfterMeasurement(true, false, true);
            if (measured != 0)
                ++t.Current_Page;
            int x = 0, y = 0;
            // Rows count from 0, so row Patches_Y is the one just below the last. Moving there
            // brings the table past the measured page before the next search.
            GetPatchPosition(&t, 0, t.Patches_Y, &x, &y);
            ok = Zudiruv_moveabsxy(x, y) != 0;
        } else {
            result = AutoPositioningFailed;
            errorText.clear();
        }
        if (Zudiruv_Get_s_bCancel() != 0)
            ok = false;
        if (t.Current_Page > t.Number_of_Pages) {
            // The count stood one past the last page; it is put back on that page before the
            // target is mirrored, which happens only if the last step succeeded.
            --t.Current_Page;
            if (ok)
                Zudiruv_TargetMirror(&t, 1);
            return ok;
        }
        emit setColorTablePage(t.Current_Page - 1);
        if (cancelled()) {
            setCancelled();
            routineCancelled = true;
            return false;
        }
        if (!ok) {
            lowerPage(firstPage);
            return false;
        }
    }
}

bool MeasureThread::autoPositioningWithLines()
{
    if (Zudiruv_AutoPositioning(target, 0) == 0) {
        result = AutoPositioningFailed;
        errorText.clear();
        return false;
    }
    return measureColumnsAfterPositioning();
}

// Measures the lines of a target that is already positioned, and in a continuous mode repeats them
// until a line fails or the run is cancelled.
bool MeasureThread::measureColumnsAfterPositioning()
{
    ZudiruvTarget& t = *target;
    bool ok = true;
    reportPageProgress();
    do {
        if (!saveCurrentMeasurement())
            break;
        for (int line = t.Current_Row; line < t.Patches_X && ok; ++line) {
            ok = Zudiruv_MeasureLine(&t, line) != 0;
            if (!lineKept())
                break;
        }
        // A failed line ends the repetition; the routine's pass decides what follows.
    } while (ok && t.Continuous_Measurement_Mode > 0 && Zudiruv_Get_s_bCancel() == 0);
    logAfterMeasurement(true, true, true);
    if (ok)
        ++t.Current_Page;
    return ok;
}

// Needs Current_Page as the measurement left it, because mode 2 uses it to choose between moving
// on to the next page and moving the table to its far end.
void MeasureThread::returnTableAfterPage()
{
    ZudiruvTarget& t = *target;
    const int mode = t.AutoPositioning_Mode;
    if (mode == 2) {
        if (t.Current_Page < t.Number_of_Pages) {
            // The step is 21 times the border distance: from y 500, with an offsetY of 20 and a
            // distance of 10, the table goes to 500 - 20 + 210 = 690.
            Zudiruv_moveabsxy(t.Corner_X[0], toUnits(Zudiruv_get_ypos() - offsetY +
                                                     3 * t.Target_Border_Distance_Y * NextPageBorderFactor));
        } else {
            Zudiruv_moveabsxy(homeX, largestY);
            Zudiruv_SendCommand("RESET\r");
            Zudiruv_moverelxy(0, -5);
            Zudiruv_moverelxy(0, 50);
        }
    } else if (mode == 103 || mode == 105) {
        for (int i = 0; i < 3; ++i)
            Zudiruv_moveabsxy(homeX, largestY);
        Zudiruv_SendCommand("RESET\r");
    } else {
        Zudiruv_moveabsxy(homeX, homeY);
    }
}

void MeasureThread::returnTableAfterFailedPageMode2()
{
    Zudiruv_moveabsxy(homeX, largestY);
    Zudiruv_SendCommand("RESET\r");
    Zudiruv_moverelxy(0, 50);
    Zudiruv_SendCommand("RESET\r");
    Zudiruv_moverelxy(0, 50);
}

// Sets the final result of a successful page: a file that cannot be written turns it into Failed
// although the measurement itself succeeded.
void MeasureThread::storeLastMeasurement()
{
    // The measurement's time is when it ended here: a record measured before keeps no earlier time.
    forgetCreationTime();
    if (TargetUtil::saveMeasurement(measurementsFolder, "lastMeasurement", "bin", target)) {
        result = Done;
        errorText.clear();
    } else {
        result = Failed;
        errorText = tr("Could not create measurement file", "Tessora") + ": " + "lastMeasurement";
    }
}

// A failed auto positioning keeps its own result, while other failures become Failed. The error
// text is replaced in both cases, so a caller that wants it empty must clear it afterwards, as
// finishPivra does.
void MeasureThread::logPageFailed()
{
    writeMeasurementLog(";" + tr("Measurement Page %ap% of %np% failed.", "Tessora")
                                  .replace("%ap%", QString::number(target->Current_Page))
                                  .replace("%np%", QString::number(target->Number_of_Pages)),
                        false);
    errorText = impossibleLineText;
    if (result != AutoPositioningFailed)
        result = Failed;
}

// Expects Current_Page to be one past the measured page when ok is true, and still on the failed
// page otherwise. After page 1 it is 2, so the text names page 1 and the table view gets index 1.
// The table is moved first, while the corners and page it relies on are unchanged.
void MeasureThread::endPage(bool ok)
{
    ZudiruvTarget& t = *target;
    if (ok) {
        returnTableAfterPage();
        t.Current_Row = 0;
        const QString text = tr("Measurement of page %ap% is complete. Press 'Start' to continue.", "Tessora")
                                 .replace("%ap%", QString::number(t.Current_Page - 1));
        emit measureProgress(text);
        emit setColorTablePage(t.Current_Page - 1);
        writeMeasurementLog(";" + text, false);
        storeLastMeasurement();
        return;
    }
    if (t.AutoPositioning_Mode == 2)
        returnTableAfterFailedPageMode2();
    else
        Zudiruv_moveabsxy(homeX, homeY);
    logPageFailed();
}
