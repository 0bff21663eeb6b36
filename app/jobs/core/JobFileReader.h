// Reading job files without Qt: the version-4 XML job and the version-3 text job. The reader hands
// back what the file holds; what a caller keeps of it (the job kind, the position number, the name
// it gives the job) is the caller's.
#pragma once

#include "jobcore/JobProperties.h"
#include "jobcore/JobTargetRecord.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jobcore {

// Where the callers' readings of a version-4 job part.
struct Version4Rules {
    // Whether a "Type" text lets the reading go on; when it does, the property "Type" is set to it.
    std::function<bool(const std::string&)> acceptType = [](const std::string&) { return true; };
    // The job-data lines above the target text, made from the properties read before it.
    std::function<std::string(const Properties&)> header;
    // "CloudSettings" is kept apart instead of being a property.
    bool cloudSettingsApart = false;
    // A target text that the device library refuses, or that cannot reach it, ends the reading.
    bool refusedTargetEnds = false;
};

struct Version4Job {
    enum class End {
        Read,          // every "Job" element was read
        NotXml,        // the bytes are no XML document
        TypeRefused,   // a "Type" text that the rules refuse
        EmptyTarget,   // a "ZudiruvTarget" without text
        TargetRefused, // a target text refused under `refusedTargetEnds`
        TargetUnread,  // a target text that could not be handed to the device library (`failure`)
        ValueTooLong,  // an element's text longer than any job holds (nothing of the job is kept)
    };
    End end = End::NotXml;
    std::optional<std::string> type; // the text of the last "Type" element read
    Properties properties;
    TargetRecordPtr target; // from the last "ZudiruvTarget" read, with the properties before it
    bool targetParsed = false; // the device library took that target text
    std::string failure; // under TargetUnread: what failed, with the system's reason
    std::optional<std::vector<std::string>> commandList; // present once a "CommandList" had text
    std::optional<std::string> cloudSettings;
};

// Reads the children of every top-level "Job" element in document order: "Type", "ZudiruvTarget",
// "CommandList" (and "CloudSettings" when kept apart) by name, every other element appended as a
// property (a repeated name gives two pairs). An element's text is all the text inside it.
Version4Job readVersion4(std::string_view bytes, const Version4Rules& rules);

// The pieces of a command list between line feeds and carriage returns, empty ones dropped.
std::vector<std::string> splitCommandList(std::string_view text);

// A version-3 job: the whole file is target text. The record comes without rows.
ParsedTarget readVersion3(const std::string& path);

} // namespace jobcore
