// The lines a job puts above its target text: the device library keeps them as the record's
// job-data text, from which job keys are later read by tag.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kandrelvlt {

// One "<name>value</name>" line per property, in list order. Line breaks are removed and the
// value is escaped, so that no property can end the header early, add target keys or set the
// tolerance-file field from another key's value; a name that is no XML name is left out.
std::string jobDataHeader(const std::vector<std::pair<std::string, std::string>>& properties);

bool isXmlName(std::string_view name);

} // namespace kandrelvlt
