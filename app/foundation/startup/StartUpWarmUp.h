// Start-up work that Qt would do on the GUI thread on first use, done ahead on a thread of its own
// while the GUI thread builds the first window. Each object waits for its work when it goes, so
// that nothing of it outlives the program's own end.
#pragma once

#include <functional>
#include <thread>

class StartUpWarmUp {
public:
    explicit StartUpWarmUp(std::function<void()> work);
    ~StartUpWarmUp();

    StartUpWarmUp(const StartUpWarmUp&) = delete;
    StartUpWarmUp& operator=(const StartUpWarmUp&) = delete;

private:
    std::jthread thread_;
};

// Reads the system's font configuration, lists its fonts into Qt's font database and works out the
// fallback fonts of the application's font, which Qt does at the first text a widget lays out.
// Needs the application. Begun beside the application's making, the reading slowed that making down
// by more than it saved.
void fillFontDatabase();

// Connects to the desktop's session bus, which the accessibility bridge of the X11 platform does,
// waiting for it, at the first widget that asks whether a screen reader listens. Needs the
// application; does nothing on other platforms, which have no such bridge.
void connectSessionBus();

// Loads the image-format plugins, which Qt loads all at once, file by file, at the first image a
// form reads (each may read a format of the built-in readers too). Needs the application.
void loadImageFormatPlugins();
