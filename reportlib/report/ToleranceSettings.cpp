/*
 * Passes this object to the shared tolerance reader to fill and returns its result unchanged.
 */
#include "report/ToleranceSettings.h"

#include "vltcore/ToleranceFile.h"

namespace kandrelvlt {

bool ToleranceSettings::load(const std::string& path, std::string* refusal)
{
    return vltcore::readToleranceFile(path, *this, vltcore::ToleranceReading::Strict, refusal);
}

} // namespace kandrelvlt
