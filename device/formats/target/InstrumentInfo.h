// The unit's serial number as the measurement files give it.
#pragma once

#include <string_view>

class CZudiruvOperations;

namespace kandrel {

// The serial number the unit tells ("GSN"); units before firmware 4.00 tell none, and their
// parameter block's stands in.
std::string_view UnitSerialNumber(const CZudiruvOperations& device);

} // namespace kandrel
