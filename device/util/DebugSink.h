// Where debug texts of the layers below the device object go. The device object installs the
// destination (the global instance's debug handler) when it is created, so the link can trace
// without knowing any device; until then the texts go nowhere.
#pragma once

namespace kandrel {

struct DebugSink {
    bool (*wanted)() = nullptr;             // someone would see a text now
    void (*send)(const char* text) = nullptr;
};

void InstallDebugSink(DebugSink sink);
bool DebugWanted();
void DebugText(const char* text);

} // namespace kandrel
