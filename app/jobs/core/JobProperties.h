// A job's named text properties: an ordered list in which names compare exactly and the first
// match wins.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace jobcore {

using Property = std::pair<std::string, std::string>;
using Properties = std::vector<Property>;

// The value of the first property of that name, or none.
const std::string* findValue(const Properties& properties, const std::string& name);
// Replaces the value of the first property of that name, or appends the pair.
void setValue(Properties& properties, const std::string& name, const std::string& value);

} // namespace jobcore
