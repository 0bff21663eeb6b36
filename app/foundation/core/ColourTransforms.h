// The program's Little CMS profiles and transforms, built from the built-in and the embedded
// profiles on first use (building them takes a start-up's worth of pow), released by the main window.
#pragma once

#include <lcms2.h>

#include <array>

namespace ColourTransforms {

extern cmsHPROFILE srgbProfile;
extern cmsHPROFILE labProfile;
extern cmsHPROFILE xyzProfile;
extern cmsHPROFILE outputCmykProfile;
extern cmsHPROFILE rommRgbProfile;
extern std::array<cmsHPROFILE, 4> outputCmykSProfile;   // 5 to 8 colorants, index n - 1

extern cmsHTRANSFORM rgbToLabTransform;
extern cmsHTRANSFORM cmykToLabTransform;
extern cmsHTRANSFORM xyzToLabTransform;
extern cmsHTRANSFORM labToRgbTransform;
extern cmsHTRANSFORM xyzToRgbTransform;
extern cmsHTRANSFORM cmykToRgbTransform;
extern cmsHTRANSFORM rgbToRommTransform;
extern std::array<cmsHTRANSFORM, 4> outputCmykSTransform; // index n - 1

// Reads the two embedded profiles, builds the built-in ones and the seven transforms. A profile or
// transform that cannot be built stays null.
void createColorTransforms();
// Builds them unless they exist; every reader of the handles above calls it first. Any thread.
void ensureColorTransforms();
// Builds the n-th (1 to 4) multi-colour transform when it does not exist yet.
void loadOutputCmykProfile(int n);
// Deletes the transforms and closes the profiles that exist; the handles become null.
void releaseColorTransforms();

struct Lab {
    double L, a, b;
};
// sRGB (0 to 255; truncated, low 8 bits kept) to Lab D50.
Lab rgbToLab(double r, double g, double b);

} // namespace ColourTransforms
