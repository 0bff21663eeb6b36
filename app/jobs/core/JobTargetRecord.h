// A job's target record: owned with the device library's release of its rows, and parsed by the
// device library from a job's target text.
#pragma once

#include "kandrel/records.h"

#include <memory>
#include <string>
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
    // Why the text could not be handed to the device library, with the system's reason (no file in
    // memory, no /proc); empty when it was, or when the text was refused for what it holds.
    std::string failure;
};

// A new record parsed by the device library from `header` (the job-data lines above the target
// text) followed by `targetText`, handed to it as a file in memory: no folder is written. Tabs are
// dropped from the text and a carriage return is a line feed in both. A text without a version line
// is refused before the device library reads it (so that no message names the file in memory), and
// one that cannot be handed to it (`failure`) is refused too; either record holds the library's
// defaults. The record comes without rows.
ParsedTarget parseTargetText(std::string_view header, std::string_view targetText);

// The same for a whole target file's bytes (a version-3 job), read as the device library reads the
// file itself, the record's job name set to `jobName` as the library sets it from the file's name.
ParsedTarget parseTargetFile(std::string_view bytes, std::string_view jobName);

} // namespace jobcore
