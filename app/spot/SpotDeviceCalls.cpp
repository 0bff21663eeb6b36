/*
 * Connects the SpotDeviceCalls interface to the device library: each override calls one library
 * function on the global instrument and hands back its result unchanged. Only the two methods that
 * read the current patch record do more, because the library may have no record to give. The class
 * has no fields, so a single shared instance serves every caller.
 */
#include "spot/SpotDeviceCalls.h"

#include "kandrel/calibration.h"
#include "kandrel/link.h"
#include "kandrel/measure.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"

namespace {

class LibraryCalls final : public SpotDeviceCalls {
public:
    int xpos() override { return Zudiruv_get_xpos(); }
    int ypos() override { return Zudiruv_get_ypos(); }
    int maxX() override { return Zudiruv_Get_s_nXYTableMaxX(); }
    int maxY() override { return Zudiruv_Get_s_nXYTableMaxY(); }
    int offsetX() override { return Zudiruv_Get_s_nXYTablePositionOffsetX(); }
    int offsetY() override { return Zudiruv_Get_s_nXYTablePositionOffsetY(); }
    int sendCommand(const char* command) override { return Zudiruv_SendCommand(command); }
    void enableEvents(int on) override { Zudiruv_Set_s_nEnableEvents(on); }
    int measure(int mode) override { return Zudiruv_Measure(mode); }
    int measureSpotMode() override { return Zudiruv_MeasureSpotMode(); }
    int calibrate() override { return Zudiruv_Calibrate(); }
    int calibrateOnActualPosition() override { return Zudiruv_CalibrateOnActualPosition(); }
    int moveAbsolute(int x, int y) override { return Zudiruv_moveabsxy(x, y); }
    int cancelFlag() override { return Zudiruv_Get_s_bCancel(); }
    void setCancelFlag(int value) override { Zudiruv_Set_s_bCancel(value); }
    SpotReading takeReading() override
    {
        // Without a current record the caller gets a default-made one, so the returned pointer can
        // be dereferenced without a check.
        const ZudiruvData* current = Zudiruv_Get_s_ZudiruvData();
        return current ? SpotReading::create(*current) : SpotReading::create();
    }
    bool whiteCalibrated() override
    {
        const ZudiruvData* current = Zudiruv_Get_s_ZudiruvData();
        // No record counts as not calibrated, unlike the interface's default, which answers true.
        return current && current->White_Calibrated != 0;
    }
};

} // namespace

SpotDeviceCalls& deviceLibrarySpotCalls()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static LibraryCalls calls;
    return calls;
}
