// Loads the network engine from beside the device library on the first discovery and keeps it
// loaded for the rest of the process.
#include "link/network/NetworkEngine.h"

#include "util/EngineLoading.h"

#include <mutex>

namespace kandrel {

const NetworkEngine* LoadNetworkEngine(std::string& error)
{
    // A failed load is tried again on the next call: the missing file may have been installed since.
    static std::mutex mutex;
    static const NetworkEngine* engine = nullptr;
    const std::lock_guard lock(mutex);
    if (!engine)
        engine = static_cast<const NetworkEngine*>(LoadEngineBeside(reinterpret_cast<const void*>(&LoadNetworkEngine),
                                                                    KANDREL_NETWORK_ENGINE_FILE, "KandrelNetworkEngine",
                                                                    sizeof(NetworkEngine), error));
    return engine;
}

} // namespace kandrel
