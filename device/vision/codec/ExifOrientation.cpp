/*
 * Reads the orientation tag from Exif data and applies such a value to pixels with flips and
 * transposes. A tag that is absent, malformed or outside 1 to 8 counts as 1, which leaves the
 * image as it is.
 */
#include "vision/codec/ImageCodec.h"

#include <opencv2/core.hpp>

#include <libexif/exif-data.h>

#include <memory>

namespace kandrel::vision {

int ExifOrientation(const std::uint8_t* data, std::size_t size)
{
    const std::unique_ptr<ExifData, void (*)(ExifData*)> exif(
        exif_data_new_from_data(data, static_cast<unsigned>(size)), exif_data_unref);
    if (!exif)
        return 1;
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // These checks must come before exif_get_short, which reads two bytes and is not told how long
    // the data are.
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2)
        return 1;
    const int orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

void ApplyExifOrientation(int orientation, cv::Mat& image)
{
    if (image.empty())
        return;
    switch (orientation) {
    case 2: cv::flip(image, image, 1); break;
    case 3: cv::flip(image, image, -1); break;
    case 4: cv::flip(image, image, 0); break;
    case 5: cv::transpose(image, image); break;
    // A transpose and then a left-right flip make a quarter turn clockwise: 4 x 3 pixels become 3
    // x 4.
    case 6: cv::transpose(image, image); cv::flip(image, image, 1); break;
    case 7: cv::transpose(image, image); cv::flip(image, image, -1); break;
    case 8: cv::transpose(image, image); cv::flip(image, image, 0); break;
    default: break;
    }
}

} // namespace kandrel::vision
