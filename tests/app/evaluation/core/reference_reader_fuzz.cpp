// Fuzz target of the reference readers: any bytes, read as CGATS (under names that select the
// maker's header blocks) and as CxF3, load or fail cleanly; loaded records are placed and written.
// A CGATS reference takes at most eleven colorants beyond CMYK, and pairs each patch of a Cromanet
// chart with a row of its own.
#include "evaluationcore/ReferenceFile.h"

#include "../../../support/FuzzInput.h"

#include <kandrel/records.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"/tmp/chart.lab.txt", "/tmp/chart.nox.ref"}) {
        ReferenceFile cgats;
        if (cgats.loadCgatsFromMemory(name, bytes)) {
            tessora::fuzz::require(cgats.extraChannelCount >= 0 && cgats.extraChannelCount <= 11, "at most eleven colorants");
            for (int p = 0; p < 64; ++p) {
                cgats.setAtIndex(p, "default");
                cgats.setAtLayoutPosition(p, "QUENVARI - Vertical (right - left)");
            }
            ZudiruvTarget chart{};
            std::strcpy(chart.File_Format, "DuPont Cromanet CS");
            chart.Patches_X = 4;
            chart.Patches_Y = 3;
            chart.Number_of_Pages = 2;
            chart.Number_of_Patches = 20;
            std::set<int> taken;
            for (const int row : cgats.rowsOfPatches(chart)) {
                tessora::fuzz::require(row < static_cast<int>(cgats.sets.size()), "a patch's row is one of the reference");
                tessora::fuzz::require(row < 0 || taken.insert(row).second, "no row belongs to two patches");
            }
        }
    }
    ReferenceFile cxf;
    const std::string layout = "QUENVARI - Horizontal (default)";
    if (cxf.loadCxfFromMemory(bytes, &layout)) {
        cxf.channelNames();
        cxf.processColorIdLines();
    }
    return 0;
}
