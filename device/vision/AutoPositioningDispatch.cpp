// Network units find a target with their camera or with the table's own "AP" commands: which road
// comes first follows the unit's configured auto-positioning type, and the other one may follow.
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "vision/VisionText.h"

#include "kandrel/session.h"

#include <string>

namespace {

// The auto-positioning types of the instrument parameters.
enum ApType { CameraFirst = 0, InstrumentFirst = 1, InstrumentOnly = 2, CameraOnly = 3 };
// The command value of the instrument road when the dispatch chooses it.
constexpr int kDispatchCommandValue = 2;
// An image captured or loaded without perspective data.
constexpr int kImageWithoutPerspective = 2;

bool HasSensingUnit(const CZudiruvOperations& d)
{
    return (d.Protocol.InstrumentPropertyBits() & ZUDIRUV_PROPERTY_SENSING_UNIT) != 0;
}

} // namespace

int CZudiruvOperations::AutoPositioningWithCamera(ZudiruvTarget* target, bool report)
{
    if (!target)
        return 0;
    if (target->ImageSection.imageMode != kImageWithoutPerspective) {
        const int captured = GetImage(0, -1, kImageWithoutPerspective, target);
        // The camera looks from above the white reference; the head goes down again after it.
        Protocol.moveabsxy(table.s_nXYTableWhiteRefXT, table.s_nXYTableWhiteRefYT);
        Protocol.SendCommand("D\r");
        if (captured == 0)
            return 0;
    }
    if (run.s_bCancel != 0)
        return 0;
    if (AutoPositioning_UseImage(target) == 1)
        return 1;
    if (report)
        kandrel::Report(Protocol, target->Use_AutoPositioning_Lines != 0 ? kandrel::err::LinesNotFound
                                                                         : kandrel::err::TargetNotFound);
    return 0;
}

int CZudiruvOperations::RunAutoPositioning(ZudiruvTarget* target, int useKnownCorners)
{
    if (!target)
        return 0;
    CMeasuringProtocol& p = Protocol;
    p.ReadInstrumentVersions();
    const bool withCamera = HasSensingUnit(*this) || target->ImageSection.imageMode == kImageWithoutPerspective;
    if (target->Use_AutoPositioning_Lines == 0 && !withCamera) {
        kandrel::Report(p, kandrel::err::SensingUnitUnavailable);
        return 0;
    }
    const auto instrument = [&](bool report) {
        const int found = AutoPositioningOnInstrument(target, useKnownCorners, kDispatchCommandValue, report ? 1 : 0);
        if (found == 1 && !p.Caps.apReturnsToWhite)
            p.moveabsxy(table.s_nXYTableWhiteRefXT, table.s_nXYTableWhiteRefYT);
        return found;
    };

    int result = 0;
    if (target->Use_AutoPositioning_Lines == 0) {
        result = AutoPositioningWithCamera(target, true);
    } else if (!withCamera) {
        result = instrument(true);
    } else {
        switch (camera.nAutoPosParam) {
        case CameraFirst:
            result = AutoPositioningWithCamera(target, false);
            if (result != 1 && run.s_bCancel == 0)
                result = instrument(true);
            break;
        case InstrumentFirst:
            result = instrument(false);
            if (result != 1 && run.s_bCancel == 0) {
                p.moveabsxy(table.s_nXYTableWhiteRefXT, table.s_nXYTableWhiteRefYT);
                if (run.s_bCancel == 0)
                    result = AutoPositioningWithCamera(target, true);
            }
            break;
        case InstrumentOnly:
            result = instrument(true);
            break;
        case CameraOnly:
            result = AutoPositioningWithCamera(target, true);
            break;
        default:
            // Other types go to the instrument as they are.
            result = AutoPositioningOnInstrument(target, useKnownCorners, camera.nAutoPosParam, 1);
            break;
        }
    }
    get_xpos();
    get_ypos();
    return result == 1 ? 1 : 0;
}
