// The calibration metadata a camera image file carries: JSON in the EXIF user comment.
#pragma once

#include "kandrel/records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace kandrel::vision {

// The EXIF UserComment text without its 8-byte character-code prefix (empty when the tag is
// missing); false when the bytes hold no EXIF data.
bool readImageExifComment(const std::vector<std::uint8_t>& bytes, std::string& comment);
// False with the parser's message when the text is not JSON.
bool parseJsonText(const std::string& text, Json::Value& value, std::string& error);
// Fills the section's mode, transforms, size and calibration from the "img" object; false with
// the reason when a member is missing or of the wrong type (the section is then partly written).
bool ApplyImageMetadata(const Json::Value& root, ZudiruvImageSection& section, std::string& error);

} // namespace kandrel::vision
