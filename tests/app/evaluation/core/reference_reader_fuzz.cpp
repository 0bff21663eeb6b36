// Fuzz target of the reference readers: any bytes, read as CGATS (under names that select the
// maker's header blocks) and as CxF3, load or fail cleanly; loaded records are placed and written.
// A CGATS reference takes at most eleven colorants beyond CMYK.
#include "evaluationcore/ReferenceFile.h"

#include "../../../support/FuzzInput.h"

#include <cstdint>
#include <cstdio>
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
