/*
 * Searches the list from the front, so the earliest of several equal names counts.
 */
#include "jobcore/JobProperties.h"

namespace jobcore {

// The pointer leads into the list and holds only until the list changes.
const std::string* findValue(const Properties& properties, const std::string& name)
{
    for (const auto& [key, value] : properties)
        if (key == name)
            return &value;
    return nullptr;
}

void setValue(Properties& properties, const std::string& name, const std::string& value)
{
    for (auto& [key, text] : properties) {
        if (key == name) {
            text = value;
            return;
        }
    }
    properties.emplace_back(name, value);
}

} // namespace jobcore
