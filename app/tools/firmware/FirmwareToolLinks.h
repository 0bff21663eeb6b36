// What the firmware tool needs of the main window, which lives above this layer: the connected
// instrument as the main window's model tests see it, the relay of the worker's warnings and the
// disconnection before a network unit installs its package. Tests hand in their own.
#pragma once

#include "tools/FirmwareIndex.h"

#include <QString>

#include <functional>

class QObject;

struct FirmwareInstrument {
    bool connected = false;
    FirmwareModel model;
    bool qlr = false;       // a QMX vq without sensing unit
    QString modelName;      // "Zudiruv QMX vq"
    QString modelText;      // the whole identification text, with "ver:"
    QString serialNumber;
    int comPort = 0;        // 0: USB or network
};

struct FirmwareToolLinks {
    std::function<FirmwareInstrument()> instrument;
    // Connects the worker's displayZudiruvWarning(const char*, char**) to the main window's
    // warning box, blocking the worker until the box is closed.
    std::function<void(QObject* worker)> relayWarnings;
    // The main window's disconnectInstrument.
    std::function<void()> disconnectInstrument;
};
