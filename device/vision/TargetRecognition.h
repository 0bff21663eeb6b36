// The recognition driver's pieces that tests reach: page options and the image/table mapping.
#pragma once

#include "kandrel/records.h"

#include <array>
#include <string>
#include <vector>

class CZudiruvOperations;

namespace kandrel::vision {

struct CameraEngine;

// The page's entry of Ignore_TargetLines ("P2L1T0R0B1F0"): the entry that starts with "P" and the
// page number followed by a non-digit; empty when the page has none.
std::string PageRecognitionEntry(const ZudiruvTarget& target);
// Margins "L", "T", "R", "B" of the page's entry; non-zero when any is.
int readPageRecognitionMargins(const ZudiruvTarget& target, int* left, int* top, int* right, int* bottom);
// The copy the recognizers work on: X and Y exchanged, because the camera sees the target turned
// by a quarter turn.
void MakeRecognitionCopy(const ZudiruvTarget& target, ZudiruvTarget& copy);

// Whether the target's sizes and the image's resolution give a pixel geometry to look for (patches,
// positive finite sizes); the recognizers refuse a target without one with `kNoPixelGeometry`.
bool HasPixelGeometry(const ZudiruvTarget& target);
inline constexpr const char* kNoPixelGeometry = "Error: The target has no patches or the image no resolution.";

// Image pixels to table units through the six affine coefficients.
void ImageToTable(const float point[2], const double affine[6], float out[2]);
// Table units to image pixels; false when the transform cannot be inverted.
bool TableToImage(const float point[2], const double affine[6], float out[2]);

// Reads patch_centers.txt into table positions; false when the file is missing, a line is not
// numeric or fewer than `expected` positions were read.
bool ReadPatchCentres(const std::string& path, const double affine[6], ZudiruvPatchPosition* positions,
                      int expected);

// The common start of a recognition: the image libraries checked for the feature, the camera image
// read (0x1102 when it cannot be), the Input and output image folders made (0x1114). False when
// the run cannot go on; else the camera engine to run it with.
const CameraEngine* PrepareRecognition(CZudiruvOperations& device, const ZudiruvTarget& target, const char* feature,
                        std::vector<std::uint8_t>& bytes, std::string& outputFolder);

// The rigid recognizer run (seam until it is built): false with an error text.
bool RunRigidRecognizer(const ZudiruvTarget& copy, const std::vector<std::uint8_t>& imageBytes,
                        const std::string& outputFolder, bool debugImages, std::array<int, 4> margins,
                        std::string& error);

} // namespace kandrel::vision
