/*
 * Repeats the model table's wavelength-division rule for a plain C string, which must not be null.
 */
#include "control/SpectralChain.h"

#include <cstring>

namespace kandrel {

bool UsesWavelengthDivision(const char* model)
{
    const auto has = [model](const char* word) { return std::strstr(model, word) != nullptr; };
    return has("T40") || (has("Pivra") && !has("-vq")) || (has("QMX") && !has("Pvq "));
}

} // namespace kandrel
