// The report library's tolerance set: the shared record, read strictly.
#pragma once

#include "vltcore/ToleranceRecord.h"

#include <string>

namespace kandrelvlt {

class ToleranceSettings : public vltcore::ToleranceRecord {
public:
    // Every threshold starts at the given value; a key missing from the file keeps it.
    explicit ToleranceSettings(float defaultThreshold)
        : vltcore::ToleranceRecord(withThreshold(defaultThreshold))
    {
    }

    // False when the file is unreadable, no XML, or lacks "settings" below its top element, a
    // "reportType" or "colorDistanceFormula"; also when a threshold is not a number, and then
    // `refusal`, when given, names the set and the key.
    bool load(const std::string& path, std::string* refusal = nullptr);
};

} // namespace kandrelvlt
