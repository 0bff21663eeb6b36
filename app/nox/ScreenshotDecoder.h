// The unit's screenshot file: 240 rows of 320 whitespace-separated integers, each one pixel in
// RGB 5-6-5 (higher bits ignored). Values that cannot be read stay black; a file that ends early
// is told by the count of values it held, so that a cut transfer is not taken for a dark screen.
#pragma once

#include <QImage>

class QIODevice;

namespace ScreenshotDecoder {

constexpr int Width = 320, Height = 240;

QRgb pixelOf(unsigned value);
constexpr int PixelCount = Width * Height;
// `valuesFound`, when given, receives how many values the file held (at most PixelCount).
QImage decode(QIODevice& text, int* valuesFound = nullptr);

} // namespace ScreenshotDecoder
