/*
 * Turns a text of decimal pixel values into an image, row by row.
 */
#include "nox/ScreenshotDecoder.h"

#include <QTextStream>

namespace ScreenshotDecoder {

// The shifts fill each channel's upper bits: 0xF800 gives (248, 0, 0), and 0xFFFF gives (248, 252,
// 248), not full white.
QRgb pixelOf(unsigned value)
{
    return qRgb(int((value >> 11) & 0x1F) << 3, int((value >> 5) & 0x3F) << 2, int(value & 0x1F) << 3);
}

QImage decode(QIODevice& text, int* valuesFound)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    QTextStream in(&text);
    int found = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            int value = 0;
            // Skipped before the end test, so that a trailing line break is not counted as a
            // value.
            in.skipWhiteSpace();
            if (!in.atEnd())
                ++found;
            in >> value;
            if (in.status() != QTextStream::Ok) {
                value = 0;
                in.resetStatus();
                // A word that is no number would stop every later read: step over it.
                QString skipped;
                in >> skipped;
            }
            image.setPixel(x, y, pixelOf(unsigned(value)));
        }
    if (valuesFound)
        *valuesFound = found;
    return image;
}

} // namespace ScreenshotDecoder
