// A test HOME with the device library initialised as the program does at start-up: job records are
// filled by its target-text parser and pages reach the instrument through it. The library is
// initialised once per process, before the first test that needs it.
#pragma once

#include "TestHome.h"

#include "kandrel/library.h"

inline void initDeviceLibraryOnce()
{
    static const bool initialised = (Zudiruv_InitLibrary_d(1), true);
    (void)initialised;
}

class LibraryHome : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        initDeviceLibraryOnce();
    }
};
