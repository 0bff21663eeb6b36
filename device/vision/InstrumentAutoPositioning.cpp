// The table finds the inserted target itself: "AP", "AP1" or "AP5" sent, the reply turned into the
// target's corners, checked, and kept in the protocol for the table measuring.
#include "vision/InstrumentAutoPositioning.h"

#include "link/AutoPosBuffer.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "vision/AutoPositioningOutcome.h"
#include "vision/VisionText.h"

#include <string>
#include <string_view>

using namespace kandrel::vision;

namespace {

constexpr int kReplyError = 4;
constexpr int kReplyData = 100;
// The instrument drives over the whole table before it answers.
constexpr int kApReplySeconds = 240;
constexpr int kTestModeSeconds = 2;
// A corner this close to the table's end in y still lies on it.
constexpr int kTableEndAllowance = 6;

// Outcomes of a network platform's reply, by the unit that found the target.
int NetworkOutcome(std::string_view reply)
{
    // The plain "AP=" has to be tested last, as it is also part of "SU_AP=" and "FB_AP=".
    if (reply.find("SU_AP=") != std::string_view::npos)
        return 1;
    if (reply.find("FB_AP=") != std::string_view::npos)
        return 4;
    return reply.find("AP=") != std::string_view::npos ? 3 : 0;
}

// The instrument's test mode ("Z4"), in which its reply names the command kind. It ends with "Z0"
// on every way out, so neither the instrument nor the reply wait stays in it after a failure.
class TestMode {
public:
    TestMode(CMeasuringProtocol& p, bool on, ApKind kind) : p_(p), on_(on)
    {
        if (!on_)
            return;
        p_.SendAndWait("Z4\r", 0, kTestModeSeconds, 1);
        p_.nPendingApIndex = kind;
    }
    ~TestMode() { End(); }
    TestMode(const TestMode&) = delete;
    TestMode& operator=(const TestMode&) = delete;

    void End()
    {
        if (!on_)
            return;
        // Cleared before the exchange, so the destructor sends no second "Z0" after an explicit
        // End().
        on_ = false;
        p_.nPendingApIndex = -1;
        p_.SendAndWait("Z0\r", 0, kTestModeSeconds, 1);
    }

private:
    CMeasuringProtocol& p_;
    bool on_;
};

void StoreCorners(ZudiruvTarget& t, const ApCorners& c)
{
    for (int k = 0; k < 4; ++k) {
        t.Corner_X[k] = c.x[static_cast<std::size_t>(k)];
        t.Corner_Y[k] = c.y[static_cast<std::size_t>(k)];
    }
}

// The slot number doubles as the index into the points, so the slots ApX0 to ApY3 and the array
// must keep the same order.
void KeepPoints(CMeasuringProtocol& p, const ApPoints& points)
{
    for (int slot = kandrel::ApX0; slot <= kandrel::ApY3; ++slot)
        kandrel::SetApValue(p, static_cast<kandrel::ApSlot>(slot), points[static_cast<std::size_t>(slot)]);
}

} // namespace

// Goes from the unit's capabilities over the aperture to the command, then from the reply to the
// corners. A density strip leaves this path early and is searched by its patch edges. With
// `report` at 0 the messages are dropped but the results stay the same. A 0 does not mean an
// untouched target: corners that fail the checks at the end have already been stored in it.
int CZudiruvOperations::AutoPositioningOnInstrument(ZudiruvTarget* target, int useKnownCorners, int commandValue,
                                                    int report)
{
    if (!target)
        return 0;
    CMeasuringProtocol& p = Protocol;
    ZudiruvTarget& t = *target;
    const kandrel::Capabilities& caps = p.Caps;
    const int firmware = p.nFirmwareVersion;
    const auto warn = [&](const kandrel::ErrorMessage& message, std::initializer_list<const char*> parameters = {}) {
        if (report)
            kandrel::Report(p, message, parameters);
    };

    // Cleared before the first check, so no early return leaves the line state of a previous run
    // standing; only succeed() sets it to 1.
    p.nLineState = 0;
    autoPositioningResultText(t, -1, firmware);
    measuring.s_nContactlessMode = t.Fast_Measuring_Mode == 2 ? 1 : 0;
    t.densityHalfStep = 0;
    if (!caps.instrumentAutoPositioning) {
        warn(kandrel::err::NoAutoPositioningFirmware);
        return 0;
    }
    if (t.AutoposLinesInverted != 0 && !caps.apWhiteLines) {
        if (caps.networkUnit)
            warn(kandrel::err::NeedsFirmwareUpdate, {"White autopositioning lines"});
        else
            warn(kandrel::err::NotSupportedByInstrument, {"White autopositioning lines"});
        return 0;
    }
    // The aperture is settled before GetAperture() reads it back below: a positive value is set as
    // it is, 0 is fitted to the patch size, and a negative one leaves the aperture alone.
    if (caps.qmx) {
        if (t.Measuring_Aperture > 0)
            SetAperture(t.Measuring_Aperture);
        else if (t.Measuring_Aperture == 0)
            p.AdjustApertureToPatchSize(&t);
    }
    t.Aperture_mm = GetAperture();
    if (IsDensityStrip(t))
        return SearchDensityStrip(*this, t);

    const ApKind kind = ApCommandKind(t, useKnownCorners);
    // Created after the density strip's return, so that search runs without "Z4". From here on
    // every return ends the mode, through End() or the destructor.
    TestMode testMode(p, camera.s_nAPTest != 0, kind);
    ApPoints sent{};
    const std::string command =
        ApCommand(t, {caps, table.s_nXYTablePositionOffsetX, table.s_nXYTablePositionOffsetY}, useKnownCorners,
                  commandValue, sent);
    // Only "AP1" starts from known corners, so only then are the points it names kept in the
    // protocol before the exchange.
    if (kind == ApNearCorners)
        KeepPoints(p, sent);
    DeleteAPPreviewImage();
    const int code = p.SendAndWait(command.c_str(), 0, kApReplySeconds, 0);
    if (code != kReplyData && code != kReplyError)
        return 0;
    // Taken as a copy before testMode.End() sends "Z0", because refused() and the preview fetch
    // still read this text afterwards.
    const std::string reply = FieldText(linkSettings.s_RxBuffer);

    const auto succeed = [&] {
        testMode.End();
        // A cancel during the long wait turns even a good reply into 0, and the line state stays
        // 0; the corners already stored remain in the target.
        if (run.s_bCancel != 0)
            return 0;
        p.nLineState = 1;
        p.nLineOffset = 0;
        p.nLinePosition = 0;
        p.nSecondOffset = 0;
        return 1;
    };
    // The reply's own words from "ERROR" on, else the library's.
    const auto refused = [&] {
        testMode.End();
        const std::size_t error = reply.find("ERROR");
        if (error != std::string::npos) {
            std::string text = reply.substr(error);
            // The reply's line end is cut off for the message: "ERROR 7\r\n" becomes "ERROR 7".
            while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
                text.pop_back();
            warn(kandrel::err::AutoPositioningRefused, {text.c_str()});
        } else {
            warn(kandrel::err::AutoPositioningFailed);
        }
        if (caps.networkUnit && caps.apPreview)
            FetchAPPreviewImage(reply.c_str());
        return 0;
    };
    if (code == kReplyError)
        return refused();

    // Tested before the plain reply, whose search for "AP" would match "AP5=" as well.
    if (reply.find("AP5=") != std::string::npos) {
        int x3 = 0;
        int y3 = 0;
        if (!ParseAp5Reply(reply, x3, y3))
            return refused();
        const ApCorners corners = CornersFromAp5Reply(t, x3, y3);
        StoreCorners(t, corners);
        // This reply names one point only, so just x3 and y3 are kept; the other slots are not
        // written here.
        kandrel::SetApValue(p, kandrel::ApX3, x3);
        kandrel::SetApValue(p, kandrel::ApY3, y3);
        // The instrument stopped at the target's edge, so it lies on the table: a warning only.
        if (corners.x[3] > table.s_nXYTableMaxX || table.s_nXYTablePositionOffsetY + corners.y[2] > table.s_nXYTableMaxY)
            warn(kandrel::err::TargetExceedsTable);
        return succeed();
    }

    ApReply values;
    if (reply.find("AP") == std::string::npos || !ParseApReply(reply, caps.apExtraValue, values))
        return refused();
    // The reply's values are put into slot order: all x first, then all y.
    KeepPoints(p, {values.x0, values.x1, values.x3, values.y0, values.y1, values.y3});
    if (values.hasExtra)
        kandrel::SetApValue(p, kandrel::ApExtra, values.extra);
    const ApCorners corners = CornersFromApReply(values, caps.apLineCentres, measuring.s_nCFOption < 1,
                                                 table.s_nXYTablePositionOffsetX, table.s_nXYTablePositionOffsetY);
    StoreCorners(t, corners);
    if (caps.networkUnit) {
        autoPositioningResultText(t, NetworkOutcome(reply), firmware);
        if (caps.apPreview)
            FetchAPPreviewImage(reply.c_str());
    }
    // The number of the first failed test goes into the message, so a 3 there means tests 1 and 2
    // passed.
    if (corners.plausibility != 0) {
        const std::string number = std::to_string(corners.plausibility);
        warn(kandrel::err::TargetSizeNotFound, {number.c_str()});
        return 0;
    }
    // With a y offset of 0 and a table end of 4000, a corner at y 4006 still passes and 4007 is
    // refused. There is no such allowance in x.
    if (corners.x[2] > table.s_nXYTableMaxX || corners.y[2] - kTableEndAllowance + table.s_nXYTablePositionOffsetY > table.s_nXYTableMaxY) {
        warn(kandrel::err::TargetExceedsTable);
        return 0;
    }
    return succeed();
}
