// The device library calls that the spot command list and spot mode make, behind one interface, so
// that the command table and the cancel handshake can be tested over a recording fake. Each call is
// the plain export of the same name on the global instrument.
#pragma once

#include "kandrel/records.h"

#include <QMetaType>
#include <QSharedPointer>

// A reading copied out of the device library by the thread that took it, before the next reading
// of the same thread can overwrite the library's current patch record.
using SpotReading = QSharedPointer<const ZudiruvData>;

class SpotDeviceCalls {
public:
    virtual ~SpotDeviceCalls() = default;

    virtual int xpos() = 0;
    virtual int ypos() = 0;
    virtual int maxX() = 0;
    virtual int maxY() = 0;
    virtual int offsetX() = 0;
    virtual int offsetY() = 0;
    virtual int sendCommand(const char* command) = 0;
    virtual void enableEvents(int on) = 0;
    virtual int measure(int mode) = 0;
    virtual int measureSpotMode() = 0;
    virtual int calibrate() = 0;
    virtual int calibrateOnActualPosition() = 0;
    virtual int moveAbsolute(int x, int y) = 0;
    virtual int cancelFlag() = 0;
    virtual void setCancelFlag(int value) = 0;
    // A copy of the library's current patch record.
    virtual SpotReading takeReading() = 0;
    // Whether the session holds a valid white calibration for readings the library takes itself.
    virtual bool whiteCalibrated() { return true; }
};

// The calls on the device library's global instrument.
SpotDeviceCalls& deviceLibrarySpotCalls();

Q_DECLARE_METATYPE(SpotReading)
