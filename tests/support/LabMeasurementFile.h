// A measurement file as the device library writes it (CGATS Lab of a 3 x 2 record, patches empty),
// made on the library's unconnected global instance, as the report library makes one.
#pragma once

#include "kandrel/formats.h"
#include "kandrel/library.h"
#include "kandrel/target.h"

#include <string>

inline bool WriteLabMeasurementFile(const std::string& path)
{
    if (!Zudiruv_Get_s_bLibraryInitialized())
        Zudiruv_InitLibrary_d(1);
    ZudiruvTarget target{};
    if (Zudiruv_ParseFile(&target, nullptr) != 1)
        return false;
    target.Patches_X = 3;
    target.Patches_Y = 2;
    target.Number_of_Patches = 6;
    const bool written = Zudiruv_InitTarget(&target) == 1 && Zudiruv_SaveTarget_Lab(&target, path.c_str()) == 1;
    Zudiruv_FreeTarget(&target);
    return written;
}
