// What the service tools (service report, its analyzer, configuration upload) need of the main
// window, which lives above this layer: it hands them in when it registers the tools, and tests
// hand in their own.
#pragma once

#include <QString>

#include <functional>

class QObject;

struct ServiceToolLinks {
    // The connected unit is a QMX vq spectral unit, which makes no service report of its own.
    std::function<bool()> vqSpectralUnit;
    // The reference file of the connected model (its download is requested); empty for a model
    // without one.
    std::function<QString()> referenceFile;
    // The connected instrument's configuration file; found tells whether a candidate exists (the
    // missing ones are requested for download).
    std::function<QString(bool* found, bool acceptUserInteraction)> configurationFile;
    // Connects the worker's displayZudiruvWarning(const char*, char**) to the main window's
    // warning box, blocking the worker until the box is closed.
    std::function<void(QObject* worker)> relayWarnings;
    // "Restart Now" after a configuration upload: the main window closes, which ends the program.
    std::function<void()> restartProgram;
    // An instrument is connected now (the command mode reads nothing otherwise).
    std::function<bool()> instrumentConnected;
    // The connected instrument's full identification text as the library reported it.
    std::function<QString()> instrumentIdentification;
};
