// Reads the system's font configuration on a thread of its own while the application starts. Qt
// reads it when the first widget asks for a font, on the GUI thread, and parsing the configuration
// files is a good part of the time before the first window; done alongside, it is ready by then.
#pragma once

#include <thread>

class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    // Waits for the reading, so that nothing of it outlives the program's own end.
    ~FontConfigWarmUp();

    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

private:
    std::jthread reading_;
};
