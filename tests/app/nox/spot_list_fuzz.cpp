// Fuzz target of the unit's spot-list reader: any bytes read into samples or left out, never
// outside the record's 41 spectral slots.
#include "nox/SpotListReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const SpotList list = readSpotList(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const SpotSample& sample : list.samples)
        for (double value : sample.spectrum)
            if (value == -1.0)
                std::abort(); // the unit's "not measured" never becomes a value
    return 0;
}
