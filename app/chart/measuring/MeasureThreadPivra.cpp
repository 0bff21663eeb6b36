// The routine for Pivra tables: the XY-table procedures, a table return and a new insertion of the
// target for every run after the step's first, and the edge search from the target's header of
// auto-positioning modes 106 and 107.
#include "chart/measuring/MeasureThread.h"
#include "chart/measuring/MeasureTableSupport.h"

#include "foundation/Logs.h"

#include <kandrel/calibration.h>
#include <kandrel/library.h>
#include <kandrel/lines.h>
#include <kandrel/records.h>
#include <kandrel/settings.h>
#include <kandrel/table.h>

using namespace measuretable;

namespace {

// Table returns of the density layouts, x step of the header search on page 1, and the x positions
// after its y search (reflection, transmission).
constexpr int QuenvariDensityReturn = 275;
constexpr int DurstDensityReturn = 400;
constexpr int HeaderSearchFirstStep = 20;
constexpr int BackwardSearchFirmware = 503;
constexpr int Mode106X[2] = {0, 39};
constexpr int Mode107X[2] = {150, 189};
constexpr int Mode106StepAfterCalibration = 150;

bool headerSearchMode(int mode) { return mode == 106 || mode == 107; }

// Sends an "FS=" search and waits for its reply; an answer without an edge, or "ERROR", is asked
// once more. With `failWithoutSecondAnswer` a second question that gets no answer fails the search.
enum class Search { Found, NoEdge, Failed, SendFailed };

Search searchEdge(const char* command, bool failWithoutSecondAnswer)
{
    if (Zudiruv_SendString(command) != 1)
        return Search::SendFailed;
    const int answer = Zudiruv_WaitFor(10, 0);
    if (answer == 100 && replyHolds("FS="))
        return Search::Found;
    if (answer != 100 && answer != 4) // 4: the instrument answered "ERROR"
        return Search::Failed;
    if (Zudiruv_SendString(command) != 1)
        return Search::NoEdge;
    if (Zudiruv_WaitFor(10, 0) != 100)
        return failWithoutSecondAnswer ? Search::Failed : Search::NoEdge;
    return replyHolds("FS=") ? Search::Found : Search::NoEdge;
}

} // namespace

bool MeasureThread::preparePivra()
{
    ZudiruvTarget& t = *target;
    readTableGeometry();
    // The first run measures where the insert-target step put the target; later runs bring the table
    // back to where the target is inserted again.
    if (!stepFirstRun && !headerSearchMode(t.AutoPositioning_Mode) && t.Use_AutoPositioning == 1) {
        const QByteArray layout(t.File_Format, static_cast<int>(qstrnlen(t.File_Format, sizeof t.File_Format)));
        const int densityReturn = layout.contains("QUENVARI Density") ? QuenvariDensityReturn
                                  : layout.contains("DURST_DENSTEST") ? DurstDensityReturn
                                                                      : 0;
        if (!vqInstrument)
            send("GL=PR%i,0\r", -Zudiruv_get_xpos());
        if (densityReturn != 0)
            send("GL=PR%i,0\r", densityReturn);
        else if (!vqInstrument)
            send("GL=PR%i,0\r", homeX);
    }
    progress(tr("Initialize Instrument", "Tessora"));
    if (setUpOutputUnlessCancelled())
        (void)Zudiruv_Get_s_RxBuffer();
    return true;
}

bool MeasureThread::measurePivraPass()
{
    ZudiruvTarget& t = *target;
    if (!t.Use_AutoPositioning)
        return measureWholePage();
    reportPageProgress();
    calibrateBeforeAutoPositioning();
    if (headerSearchMode(t.AutoPositioning_Mode) && t.Current_Page == 1) {
        Zudiruv_moverelxy(HeaderSearchFirstStep, 0);
    } else if (!stepFirstRun) {
        emit measureProgress(tr("Insert target", "Tessora"));
        if (Zudiruv_InsertTarget(InsertTargetTimeout) == 0)
            return false;
    }
    progress(tr("Searching Target Position in Automatic Mode", "Tessora"));
    switch (t.AutoPositioning_Mode) {
    case 2: return autoPositioningPageLoop();
    case 103: return edgeSearch();
    case 106:
    case 107: return edgeSearchFromHeader();
    default: return autoPositioningWithLinesRepeated();
    }
}

bool MeasureThread::autoPositioningWithLinesRepeated()
{
    ZudiruvTarget& t = *target;
    bool ok = false;
    for (;;) {
        // Continuous measuring positions and measures the whole target again.
        if (t.Continuous_Measurement_Mode > 0) {
            t.Current_Row = 0;
            t.Current_Page = 1;
        }
        ok = autoPositioningWithLines();
        if (t.Continuous_Measurement_Mode < 1)
            return ok;
        if (cancelled()) {
            setCancelled();
            return ok;
        }
    }
}

bool MeasureThread::edgeSearchFromHeader()
{
    ZudiruvTarget& t = *target;
    // Mode 107 is refused with the text of mode 106.
    if (!startEdgeSearch(106))
        return false;
    (void)Zudiruv_get_xpos();
    (void)Zudiruv_get_ypos();
    Zudiruv_SendCommand("RESET\r");
    (void)Zudiruv_get_xpos();
    (void)Zudiruv_get_ypos();
    const int header = toUnits(t.Target_Header_Size * UnitsPerMmAlongY);
    send("GL=PR0,%i\r", header);

    const bool reflection = t.Reflection == 1;
    const char* ySearch = hundredths(firmwareVersion) == BackwardSearchFirmware ? "FS=2,-1000\r" : "FS=2,1000\r";
    int yEdge = 0, yWidth = 0, xEdge = 0;
    // A complete target keeps the page one past the last, so the completion names the last page.
    return edgeSearchPages([&](bool& failed) {
        const Search y = searchEdge(ySearch, true);
        if (y == Search::SendFailed) {
            failed = true;
            return false;
        }
        if (y == Search::Failed)
            failed = true;
        if (y == Search::Found) {
            readEdge(Zudiruv_Get_s_RxBuffer(), "FS=", yEdge, yWidth);
            if (yWidth == 0)
                failed = true;
            yEdge -= (yWidth + 1) / 2;
        }
        if (t.AutoPositioning_Mode == 106) {
            send("GL=PA%i,%i\r", Mode106X[reflection], yEdge);
            (void)Zudiruv_get_xpos();
            (void)Zudiruv_get_ypos();
            (void)Zudiruv_Calibrate(); // a failed calibration leaves the decision to the measurement
            send("GL=PR%i,%i\r", Mode106StepAfterCalibration, 0);
        } else {
            send("GL=PA%i,%i\r", Mode107X[reflection], yEdge + (yWidth + 1) / 2);
        }
        const Search x = searchEdge("FS=1,500\r", false);
        if (x == Search::SendFailed || x == Search::Failed)
            failed = true;
        if (x == Search::Found) {
            int width = 0;
            readEdge(Zudiruv_Get_s_RxBuffer(), "FS=", xEdge, width);
            if (width == 0)
                failed = true;
        }
        return !failed && measureFromEdge(xEdge, yEdge - header);
    }, true);
}

void MeasureThread::finishPivra(bool ok)
{
    if (cancelled())
        return setCancelled();
    const bool positioningFailed = result == AutoPositioningFailed;
    endPage(ok);
    if (positioningFailed) {
        result = AutoPositioningFailed;
        errorText.clear();
    }
}
