// Fuzz target of the unit's spot-list reader: any bytes read into samples or left out; every sample
// read has a name and finite values (the unit's -1 for a value it did not measure included).
#include "nox/SpotListReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const SpotList list = readSpotList(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const SpotSample& sample : list.samples) {
        if (sample.name.isEmpty() || !std::isfinite(sample.L) || !std::isfinite(sample.a) || !std::isfinite(sample.b))
            std::abort();
        for (double value : sample.spectrum)
            if (!std::isfinite(value))
                std::abort();
    }
    return 0;
}
