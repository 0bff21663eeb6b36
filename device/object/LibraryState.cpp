// The library-wide state every layer may read: the plain exports' device object and the version
// texts. The exports that set and return them live in api/Library.cpp.
#include "object/Library.h"

#include <cstdio>

CZudiruvOperations* GlobalDeviceInstance = nullptr;

namespace kandrel {
namespace {

constexpr const char* kLibraryVersion = "5.45";

// Clients keep the returned pointers, so the texts live in buffers of their own.
char VersionText[300];
char ProgramVersion[300];

} // namespace

const char* LibraryVersionText()
{
    std::snprintf(VersionText, sizeof VersionText, "Kandrel Version: %s", kLibraryVersion);
    return VersionText;
}

const char* ProgramVersionText()
{
    return ProgramVersion;
}

void SetProgramVersionText(const char* version)
{
    std::snprintf(ProgramVersion, sizeof ProgramVersion, "%s", version ? version : "");
}

} // namespace kandrel
