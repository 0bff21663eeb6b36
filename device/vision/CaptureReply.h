// The capture reply of a camera unit: "CP=" with the table markers the camera found, "GI=" with
// the image's scale and transforms. Read strictly: a value that is not a number fails the capture.
#pragma once

#include "kandrel/records.h"

#include <string_view>

namespace kandrel::vision {

// The front part of `text` up to the first delimiter, removed with the delimiter from `text`;
// without a delimiter the whole text, which then stays as it is.
std::string_view NextToken(std::string_view& text, char delimiter);

// Reads the "CP=" part into the section. 1 markers found and calibrated (status 2), 2 status 1,
// 3 status 0, 4 any other status, a code below 1 or no "CP=" part; -1 for a value that is not a
// number or missing marker points.
int ReadCalibrationPart(std::string_view reply, ZudiruvImageSection& section);

enum class ImagePart { Missing, Malformed, Read };
// Reads the "GI=" part of a mode 1 (with perspective) or mode 2 capture into the section.
ImagePart ReadImagePart(std::string_view reply, int mode, ZudiruvImageSection& section);

} // namespace kandrel::vision
