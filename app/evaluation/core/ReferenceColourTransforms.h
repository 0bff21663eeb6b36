// The three conversions to Lab D50 that the reference readers need for files without Lab values and
// for channel information given as RGB. The program hands in its process-wide Little CMS transforms
// (with the embedded output CMYK profile); without a provider, built-in sRGB and XYZ transforms are
// used and CMYK gives no Lab.
#pragma once

#include "evaluationcore/ReferenceFile.h"

#include <functional>
#include <optional>

namespace ReferenceColourTransforms {

struct Handles {
    void* rgbToLab = nullptr;   // TYPE_RGB_8 -> TYPE_Lab_DBL
    void* cmykToLab = nullptr;  // TYPE_CMYK_DBL (percent) -> TYPE_Lab_DBL
    void* xyzToLab = nullptr;   // TYPE_XYZ_DBL -> TYPE_Lab_DBL
};

// Asked on every conversion, so handles that are rebuilt or released are never kept here.
void setProvider(std::function<Handles()> provider);

std::optional<LabValue> rgbToLab(int red, int green, int blue);
std::optional<LabValue> cmykToLab(double c, double m, double y, double k);
std::optional<LabValue> xyzToLab(double x, double y, double z);

} // namespace ReferenceColourTransforms
