// Stand-ins for the spot measurement and the calibration until their own code lands; the merge
// deletes this file. The stand-in measurement takes one reading where the table stands; the
// stand-in calibrations keep the white and dark data the device already holds.
#include "api/ZudiruvOperations.h"

#include <cstdio>

int CZudiruvOperations::Measure(int mode, int noStart)
{
    return DoMessen(mode, noStart);
}

int CZudiruvOperations::DoMessen(int mode, int noStart)
{
    CInstrumentProtocol& p = Protocol;
    if (p.bPortClosed == 1)
        return 0;
    p.PurgePort();
    p.bTextCollect = p.bBinaryMode = p.bBlockComplete = 0;
    if (noStart == 0) {
        char command[16];
        std::snprintf(command, sizeof command, "M%i\r", mode >= 2 ? mode : (mode == 0 ? 1 : 0));
        p.SendString(command);
    }
    return p.WaitMeasurement() == 1 ? 1 : 0;
}

int CZudiruvOperations::Calibrate() { return Protocol.bPortClosed == 1 ? 0 : 1; }
int CZudiruvOperations::CalibrateForTarget() { return Calibrate(); }
int CZudiruvOperations::GetDark() { return Protocol.bPortClosed == 1 ? 0 : 1; }
