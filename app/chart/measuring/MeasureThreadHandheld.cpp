// The routines for handheld instruments (Nox and vq): the user measures the chart line by line by
// hand; the routine prompts for each line, keeps the backup after every line and moves through the
// pages. The Nox unit also shows the line's title and its expected colours on its screen.
#include "chart/measuring/MeasureThread.h"
#include "chart/measuring/MeasureTableSupport.h"
#include "chart/measuring/ReferencePatchColor.h"

#include "evaluation/core/ReferenceFile.h"
#include "foundation/Logs.h"
#include "foundation/Utils.h"

#include <kandrel/formats.h>
#include <kandrel/library.h>
#include <kandrel/lines.h>
#include <kandrel/records.h>
#include <kandrel/settings.h>
#include <kandrel/table.h>

#include <algorithm>

using namespace measuretable;

namespace {

// The comparison is strict: a firmware value of exactly 522 still leaves the screen commands off.
constexpr int ScreenCommandsAboveFirmware = 522;
constexpr int MostColoursPerLine = 34;

} // namespace

QString MeasureThread::lineLabel(const ZudiruvTarget& t, int line)
{
    const auto letter = [](int n) { return QChar('A' + n); };
    // Onyx charts count their lines over all pages.
    if (QByteArray(t.File_Format, static_cast<int>(qstrnlen(t.File_Format, sizeof t.File_Format))).contains("Onyx")) {
        const int n = line + (t.Current_Page - 1) * t.Patches_Y;
        return n < 26 ? QString(letter(n)) : QString(letter(n / 26)) + letter(n % 26);
    }
    return line < 26 ? QString(letter(line)) : QString(letter(line / 26 - 1)) + letter(line % 26);
}

// Job kinds differ in one case only: with the check value at 0, a VLT job that names a reference
// file still yields 0, where other jobs yield 1.
int MeasureThread::colourFlagDigit() const
{
    if (jobKind == Utils::VltKind)
        return referenceCheck != 0 ? 0 : vltReferenceFile.isEmpty() ? 1 : 0;
    // Any check value but 0 counts as checking against the reference, as for VLT jobs.
    return referenceCheck == 0 ? 1 : 0;
}

bool MeasureThread::prepareNox()
{
    return prepareHandheld(true);
}

bool MeasureThread::prepareVq()
{
    return prepareHandheld(false);
}

// Returns true even when the cancel came first; the cancel tests of the pass and of finishHandheld
// then end the run.
bool MeasureThread::prepareHandheld(bool nox)
{
    allLinesMeasured = false;
    if (setUpOutputUnlessCancelled())
        screenCommands = nox && hundredths(firmwareVersion) > ScreenCommandsAboveFirmware;
    return true;
}

// Looks at the first patch of each line over all pages, so a partly read line already counts as
// started.
bool MeasureThread::everyLineStarted() const
{
    const ZudiruvTarget& t = *target;
    for (int row = 0; row < t.Patches_Y * t.Number_of_Pages; ++row)
        if (t.Row_Table[row][0].Measured == 0)
            return false;
    return true;
}

// The outer loop walks the pages, the inner one the lines that nextLine hands out until it returns
// a negative number. The result is that of the last line measured, or true when the last page had
// none left.
bool MeasureThread::measureHandheldPass()
{
    ZudiruvTarget& t = *target;
    bool ok = false;
    for (;;) {
        reportPageProgress();
        ok = true;
        for (;;) {
            const int line = nextLine();
            if (line < 0)
                break;
            const QString label = lineLabel(t, line);
            promptForLine(tr("Waiting... Please measure Line \"%ar%\" of Page %ap%."),
                          tr("Waiting... Please measure Line \"%ar%\""), label, line);
            if (screenCommands) {
                if (referenceFile)
                    sendLineColours(line);
                sendLineTitle(label);
            }
            ok = Zudiruv_MeasureLine(&t, line) != 0;
            // Has to come before the backup, so that the saved line is already turned round.
            if (mirrored)
                reverseLine(line);
            const bool stopped = cancelled();
            if (stopped || !saveCurrentMeasurement()) {
                // A failed backup ends the run as a cancel does.
                if (stopped)
                    setCancelled();
                // Besides stopping the library, this flag keeps handheldAgain from starting
                // another pass.
                Zudiruv_Set_s_bCancel(1);
                break;
            }
            allLinesMeasured = everyLineStarted();
            // Once every line is started, a chosen line ends the pass; lineChosen stays set so
            // that the page loop stops too, without advancing the page.
            if (lineChosen && allLinesMeasured)
                break;
            lineChosen = false;
            if (!ok)
                break;
        }
        emit measureRow(t.Current_Page, -1);
        if (lineChosen && allLinesMeasured)
            break;
        // A failed line keeps its page number for the log. After the last of two pages the number
        // becomes 3, which ends this loop and tells handheldAgain that the target is finished.
        if (ok)
            ++t.Current_Page;
        if (t.Current_Page > t.Number_of_Pages)
            break;
        emit setColorTablePage(t.Current_Page - 1);
        // Between pages the cancel must be recorded here, since routineCancelled skips
        // finishHandheld. A cancel after the last page is left to that method.
        if (cancelled()) {
            setCancelled();
            routineCancelled = true;
            return ok;
        }
        if (!ok)
            break;
    }
    Zudiruv_SendCommand("SCREEN_HOME\r");
    emit setColorTablePage(t.Current_Page - 1);
    return ok;
}

// Continuous measuring ends with the target: past the last page there is nothing to measure.
bool MeasureThread::handheldAgain() const
{
    return target->Continuous_Measurement_Mode != 0 && Zudiruv_Get_s_bCancel() == 0
        && target->Current_Page <= target->Number_of_Pages;
}

void MeasureThread::sendLineColours(int line)
{
    const ZudiruvTarget& t = *target;
    const int first = t.Patches_X * (line + (t.Current_Page - 1) * t.Patches_Y);
    const int base = mirrored ? first + t.Patches_X - 1 : first;
    const int flag = colourFlagDigit();
    const int rows = static_cast<int>(referenceFile->sets.size());
    for (int i = 0; i < std::min(t.Patches_X, MostColoursPerLine); ++i) {
        const int position = mirrored ? base - i : base + i;
        // A position outside the index list gives -1 and therefore white.
        const int row = referenceIndex.value(position, -1);
        QColor colour(255, 255, 255); // a patch without reference shows white
        if (row >= 0 && row < rows) {
            const ReferenceFileSet* set = referenceFile->sets[static_cast<std::size_t>(row)].get();
            if (!set)
                continue;
            colour = referencePatchColor(*referenceFile, *set);
        }
        Zudiruv_SendCommand(QString::asprintf("sl=%i,%i,%i,%i,%i,%i,%i,%i\r", 3, t.Current_Page, line, i, flag,
                                              colour.red(), colour.green(), colour.blue())
                                .toLatin1()
                                .constData());
        if (Zudiruv_Get_s_bCancel() != 0)
            break;
    }
}

void MeasureThread::sendLineTitle(const QString& label)
{
    const ZudiruvTarget& t = *target;
    const QString title = t.Number_of_Pages > 1 ? QStringLiteral("LineTitleTop=Measure Line <%ar%> Page %ap%\r")
                                                      .replace("%ar%", label)
                                                      .replace("%ap%", QString::number(t.Current_Page))
                                                : QStringLiteral("LineTitleTop=Please measure Line <%ar%>\r").replace("%ar%", label);
    Zudiruv_SendCommand(title.toLatin1().constData());
}

// Tests the cancel before the result, so that a line that failed because of a cancel is not logged
// as a failed page.
void MeasureThread::finishHandheld(bool ok)
{
    ZudiruvTarget& t = *target;
    Zudiruv_SetInstrumentInfo(&t);
    if (cancelled())
        return setCancelled();
    if (!ok) {
        writeMeasurementLog(";" + tr("Measurement Page %ap% of %np% failed.", "Tessora")
                                      .replace("%ap%", QString::number(t.Current_Page))
                                      .replace("%np%", QString::number(t.Number_of_Pages)),
                            false);
        result = Failed;
        errorText.clear();
        return;
    }
    t.Current_Row = 0;
    emit measureProgress(QString());
    emit setColorTablePage(t.Current_Page - 1);
    writeMeasurementLog(";", false);
    storeLastMeasurement();
}
