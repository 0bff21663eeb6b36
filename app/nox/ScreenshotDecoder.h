// The unit's screenshot file: 240 rows of 320 whitespace-separated integers, each one pixel in
// RGB 5-6-5 (higher bits ignored). Values that are missing or cannot be read stay black.
#pragma once

#include <QImage>

class QIODevice;

namespace ScreenshotDecoder {

constexpr int Width = 320, Height = 240;

QRgb pixelOf(unsigned value);
QImage decode(QIODevice& text);

} // namespace ScreenshotDecoder
