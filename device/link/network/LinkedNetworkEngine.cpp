// The network engine linked into the same binary (the static library the tests use): no loading.
#include "link/network/NetworkEngine.h"

namespace kandrel {

const NetworkEngine* LoadNetworkEngine(std::string&)
{
    return KandrelNetworkEngine();
}

} // namespace kandrel
