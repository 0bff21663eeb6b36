// Constant names shared by the library's camera auto-positioning.
#pragma once

#include <array>

namespace kandrel {

inline constexpr const char* kEvaluationFileName = "evaluation.txt";
inline constexpr const char* kChartInfoFileName = "chart_info.txt";
inline constexpr const char* kPatchCentersFileName = "patch_centers.txt";
inline constexpr const char* kImageExtension = ".jpg";
// Initial debug-image prefixes of the two parameter records of the recognizers.
inline constexpr const char* kAutoPositioningPrefix = "APR";
inline constexpr const char* kRigidRecognitionPrefix = "RTR";

// The image libraries camera auto-positioning loads before its first use, in this order.
inline constexpr std::array<const char*, 5> NeededImageLibraries = {
    "opencv_world4110.dll", "libzbar64-0.dll", "libiconv.dll", "jsoncpp.dll", "exif-12.dll"};

} // namespace kandrel
