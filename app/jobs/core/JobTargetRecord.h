// A job's target record: owned with the device library's release of its rows, and parsed by the
// device library from a job's target text.
#pragma once

#include "kandrel/records.h"

#include <memory>
#include <string_view>

namespace jobcore {

// Releases the rows the device library gave a target record, then the record.
struct TargetRecordDeleter {
    void operator()(ZudiruvTarget* target) const;
};
using TargetRecordPtr = std::unique_ptr<ZudiruvTarget, TargetRecordDeleter>;

// A zeroed record; none when it cannot be allocated.
TargetRecordPtr makeEmptyTargetRecord();

// Releases the rows the device library allocated and clears the slots that pointed at them: a
// job's record never owns patch storage.
void releaseRows(ZudiruvTarget& target);

struct ParsedTarget {
    TargetRecordPtr record; // none only when it could not be allocated
    bool parsed = false;    // the device library's verdict on the text
};

// A new record parsed by the device library from `header` (the job-data lines above the target
// text) followed by `targetText`, through a private temporary file. Tabs are dropped from the text
// and a carriage return is a line feed in both. Without a temporary file the record holds the
// library's defaults and counts as refused, as does a text without a version line (refused before
// the device library reads it, so that no message names the temporary copy). The record comes
// without rows.
ParsedTarget parseTargetText(std::string_view header, std::string_view targetText);

} // namespace jobcore
