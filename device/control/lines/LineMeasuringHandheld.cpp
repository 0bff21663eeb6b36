// A line scanned by the instrument itself: the handheld unit while the operator moves it, the
// network unit in its scan mode. Readings arrive numbered; every number is checked before a
// reading is stored.
#include "control/LineMeasuring.h"

#include "object/DebugMessage.h"
#include "object/ZudiruvOperations.h"
#include "control/ModelTable.h"
#include "control/ScanReception.h"
#include "util/Clock.h"
#include "util/CLocaleScope.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace kandrel;
using namespace kandrel::lines;

namespace {

// Drives one line scan by a unit that numbers its own readings. The target and device are
// prepared, the unit's condition is compared with the target's, and the line command starts a loop
// that polls, checks, marks and stores readings. The loop relies on Received to tell which
// positions arrived, whatever direction the scan took. A line with gaps is drained and stopped,
// and counts as failed. The two protocol entry points differ only in the network flag they pass.
void Prepare(CZudiruvOperations& d, ZudiruvTarget& t, int line)
{
    t.Current_Row = line;
    // The page must be at least 1 before the row index is computed: page 0 would give line -
    // Patches_Y, a negative row that StorePatch refuses.
    if (t.Current_Page < 1)
        t.Current_Page = 1;
    d.Protocol.AllocMeasurementBuffers(&t);
    t.Fast_Measuring_Mode = 1;
    d.measuring.s_nContactlessMode = 0;
    ApplyAperture(d, t);
    ApplyTargetSettings(d, t, false);
    d.InitTarget(&t);
    ClearPositionCorrections(t);
    d.calibration.s_nCalibrationMode = t.Calibration_Mode;
    d.Protocol.nRoundsSinceCalibration = 0;
    // One more than the patches of a page: 20 columns by 30 rows give 601.
    d.calibration.s_nCalibrationFrequency = t.Patches_X * t.Patches_Y + 1;
}

// Sends the target's condition before calibrating, so the calibration follows the switch, then
// restarts the round count. The caller's result is overwritten with that of the calibration.
void Recalibrate(CZudiruvOperations& d, ZudiruvTarget& t, int& result)
{
    char command[32];
    std::snprintf(command, sizeof command, "SMC=%i\r", t.Measurement_Condition);
    d.Protocol.SendCommand(command);
    result = d.Calibrate();
    d.Protocol.nRoundsSinceCalibration = 0;
    d.SetInstrumentInfo(&t);
}

// The unit's condition and its two check values; a change means a new calibration.
void CheckCondition(CZudiruvOperations& d, ZudiruvTarget& t, bool network, int& result)
{
    CMeasuringProtocol& p = d.Protocol;
    // Without a data reply there is nothing to compare, so the line goes on with the present
    // calibration and result stays as it was.
    if (!p.SendString(network ? "GMC\r" : "GCT\r") || p.WaitFor(4, 0) != kReplyData)
        return;
    if (network) {
        const char* at = std::strstr(d.linkSettings.s_RxBuffer, "Measurement Condition = ");
        // One more character after the label is skipped before the number is read.
        if (at && std::atoi(at + std::strlen("Measurement Condition = ") + 1) != t.Measurement_Condition)
            Recalibrate(d, t, result);
        return;
    }
    const char* at = std::strstr(d.linkSettings.s_RxBuffer, "GCT=");
    if (!at)
        return;
    int condition = 0, second = 0, third = 0;
    const int fields = std::sscanf(at + 4, "%i,%i,%i", &condition, &second, &third);
    // The check values are optional: one field is enough to compare the condition, and values that
    // did not arrive leave the stored ones alone.
    if (fields < 1)
        return;
    bool changed = false;
    if (fields >= 2) {
        // The new value is stored at once, so the same reply before the next line no longer counts
        // as a change. With 5 and 6 stored, "GCT=1,5,7" leaves the second value unchanged, but the
        // third sets changed and forces a calibration even if condition 1 suits the target.
        changed |= second != p.nCondCheck2;
        p.nCondCheck2 = second;
    }
    if (fields >= 3) {
        changed |= third != p.nCondCheck3;
        p.nCondCheck3 = third;
    }
    if (condition != t.Measurement_Condition || changed)
        Recalibrate(d, t, result);
}

void LogLineStart(CZudiruvOperations& d, const ZudiruvTarget& t, int line)
{
    CMeasuringProtocol& p = d.Protocol;
    p.SendString("Z5\r");
    p.WriteDebugLog(d.identity.s_pModel);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[128];
    // tm_mon counts from 0 and tm_year from 1900, hence the two corrections.
    std::snprintf(text, sizeof text, "Date: %02i.%02i.%04i Time: %02i:%02i:%02i Page: %i Line: %i\r", local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, t.Current_Page,
                  line);
    p.WriteDebugLog(text);
}

// Builds the start command: the network unit gets just the number of columns, the handheld unit
// the full chart layout with page, line and condition. A zero return makes MeasureUnitLine skip
// the whole receive loop.
int SendLineCommand(CZudiruvOperations& d, const ZudiruvTarget& t, int line, bool network)
{
    char command[256];
    if (network) {
        std::snprintf(command, sizeof command, "SCAN_MODE=%i\r", t.Patches_X);
    } else {
        // The unit reads the sizes with a decimal point.
        const kandrel::CLocaleScope cLocale;
        std::snprintf(command, sizeof command, "%s=%i,%i,%i,%i,%3.1f,%3.1f,%i,%i,%i\r",
                      models::HandheldLineCommand(d.Protocol.Caps, t.Patches_X), t.Patches_X, t.Patches_Y,
                      t.Number_of_Pages, t.Number_of_Patches, t.Target_Size_X, t.Target_Size_Y, t.Current_Page, line,
                      t.Measurement_Condition);
    }
    return d.Protocol.SendCommand(command);
}

// Answers a reading with its own number, so reading 7 is answered "OK7" and a carriage return. The
// port state is tested before each character because the port may close part way through.
void Acknowledge(CZudiruvOperations& d, int index, int offset)
{
    CMeasuringProtocol& p = d.Protocol;
    Trace("Idx: %i,%i\n", index, offset);
    char ack[32];
    std::snprintf(ack, sizeof ack, "OK%i\r", index);
    for (const char* c = ack; *c; ++c) {
        if (p.bPortClosed == 1)
            DebugMessage_d("Serial error\n", &d);
        else
            p.PutChar(static_cast<std::uint8_t>(*c));
    }
}

// Discards readings of an incomplete line until the unit reaches its end or stops sending.
void Flush(CZudiruvOperations& d, int lastIndex, int end)
{
    CMeasuringProtocol& p = d.Protocol;
    // Zero means the last poll brought no numbered reading, so there is no running scan to follow
    // and only the port is purged.
    if (lastIndex != 0) {
        for (;;) {
            if (d.run.s_bCancel != 0)
                break;
            // The two-second limit starts afresh for each reading, so a long remainder is followed
            // as long as the unit keeps sending.
            const std::int64_t until = Clock::nowSeconds() + 2;
            int polled = 0;
            while ((polled = p.QueryMeasure()) == 0 && Clock::nowSeconds() < until && d.run.s_bCancel == 0)
                p.WaitForInput(1);
            if (polled != 1)
                break;
            // The end is given as the unit's own number, not as a row position. Its closing reply
            // is awaited before the purge, so that it is not left for the next command.
            if (p.HeaderValue == end) {
                p.WaitFor(2, 1);
                break;
            }
        }
    }
    Trace("Flush 3\n");
    p.PurgePort();
}

int MeasureUnitLine(CZudiruvOperations& d, ZudiruvTarget* target, int line, bool network)
{
    if (!target)
        return 0;
    CMeasuringProtocol& p = d.Protocol;
    ZudiruvTarget& t = *target;
    Prepare(d, t, line);
    int result = 0;
    CheckCondition(d, t, network, result);

    const int X = t.Patches_X;
    const int rowIndex = line + (t.Current_Page - 1) * t.Patches_Y;
    Received received;
    // Allocates X + 1 flags, because positions count from 1 and flag 0 stays unused.
    received.Reset(X);
    if (d.linkSettings.s_bLogCommands == 1)
        LogLineStart(d, t, line);
    const bool acknowledge = !network && p.Caps.acknowledgesReadings;

    int offset = 0;
    int lastPolled = 0;
    if (SendLineCommand(d, t, line, network)) {
        int start = -1, previous = -1;
        for (;;) {
            const PollResult poll = PollOrCancel(d);
            if (poll.cancelled)
                break;
            // Cleared before the poll is judged, so that after a failed poll Flush sees 0 and does
            // not wait for more readings.
            lastPolled = 0;
            if (poll.polled == 0)
                continue;
            if (poll.polled != 1) {
                result = poll.polled;
                break;
            }
            result = 1;
            int index = p.HeaderValue;
            lastPolled = index;
            // The reading is acknowledged before its number is checked, so one that is dropped
            // below has been answered too.
            if (acknowledge)
                Acknowledge(d, index, offset);
            // A number past the row becomes 0 and fails the test below, while the drop is still
            // logged with the number the unit sent.
            if (index > X)
                index = 0;
            // Here the unit reports how far the row is shifted. With X = 20 and an offset of 2,
            // reading 1 belongs to position 3 and reading 18 to position 20.
            if (network && t.Three_Conditions != 1)
                offset = static_cast<int>(d.measuring.s_ZudiruvData.Raw_Counts[7]);
            const int position = index + offset;
            // A reading without a usable number, or one the offset pushes past the row, is dropped.
            if (index < 1 || position < 1 || position > X) {
                DropReading(d, p.HeaderValue);
                continue;
            }
            // The first usable reading fixes where the scan began. A later jump to 1 or X from a
            // number that is not its neighbour is taken as a new start from that end, for example
            // 12 followed by 1.
            if (start < 0)
                start = previous = index;
            else if ((index == 1 || index == X) && previous != index + 1 && previous != index - 1)
                start = index;
            received.Mark(position);
            ++p.nRoundsSinceCalibration;
            previous = index;
            // The buffers are indexed by the unit's number, the target by position, so the two
            // differ once there is an offset.
            if (!p.MeasurementBuffers.empty() && static_cast<std::size_t>(index) < p.MeasurementBuffers.size() &&
                !p.MeasurementBuffers[static_cast<std::size_t>(index)].empty() &&
                !p.MeasurementBuffers[static_cast<std::size_t>(index)][0].empty())
                p.MeasurementBuffers[static_cast<std::size_t>(index)][0][0] = d.measuring.s_ZudiruvData;
            StorePatch(t, rowIndex, position - 1, d.measuring.s_ZudiruvData);
            Progress(d, line, position - 1);
            // An upward scan ends at X - offset and a downward one at 1; until then the loop just
            // polls on. A scan that began in the middle has no known end, so each of its readings
            // is followed by a wait for the closing reply.
            if ((start == 1 && index < X - offset) || (start == X && index > 1))
                continue;
            if (p.WaitFor(3, 1) == kReplyOk)
                break;
        }
        if (d.linkSettings.s_bLogCommands == 1)
            p.SendString("Z\r");
        // Positions up to the offset cannot be reached by a reading numbered from 1, so the search
        // for gaps begins after them.
        if (received.FirstMissing(offset + 1, X) != 0) {
            Flush(d, lastPolled, X - offset);
            if (d.run.s_bCancel == 0) {
                p.SendString("STOP\r");
                p.SendCommand("SCREEN_HOME\r");
            }
            result = 0;
        } else if (d.run.s_bCancel != 0) {
            result = 0;
        }
    }
    if (line == 0)
        CopyLinkErrors(d, t);
    if (network)
        p.SendString("STOP\r");
    // A cancel overrides any result, including one set before the line command was sent.
    return d.run.s_bCancel != 0 ? 0 : result;
}

} // namespace

int CMeasuringProtocol::MeasureLineNox(ZudiruvTarget* target, int line)
{
    return Owner ? MeasureUnitLine(*Owner, target, line, false) : 0;
}

int CMeasuringProtocol::MeasureLineVq(ZudiruvTarget* target, int line)
{
    return Owner ? MeasureUnitLine(*Owner, target, line, true) : 0;
}
