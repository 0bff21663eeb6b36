/*
 * Turns an encoded camera image into the text of the first symbol found in a search rectangle.
 * readQrCode decodes and crops the image, then scans up to three versions of the crop, stopping at
 * the first that yields text, so the costlier filters run only when a plain scan fails. The
 * binarised attempt starts again from the colour crop, not from the contrast-enhanced grey image.
 * A failed decode sets the error text; a scan that finds nothing returns an empty string and
 * leaves the error as it was.
 */
#include "vision/qr/QrReader.h"

#include "vision/ImageFiles.h"
#include "vision/geometry/JpegWriter.h"

#include <opencv2/imgproc.hpp>
#include <zbar.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace kandrel::vision {

namespace {

// Compared for equality, so a level of 1 or 3 writes no images.
constexpr int kWriteDebugImages = 2;

cv::Mat SharpeningKernel()
{
    // The weights sum to 1 (9 - 8), so flat areas keep their brightness: a uniform 100 gives 900 -
    // 800 = 100, while differences between neighbours are amplified.
    cv::Mat kernel(3, 3, CV_64F, cv::Scalar(-1.0));
    kernel.at<double>(1, 1) = 9.0;
    return kernel;
}

void writeQrDebugImage(const std::string& folder, const char* name, const cv::Mat& image)
{
    // An OpenCV failure while writing a debug image is reported and dropped, so it cannot end the
    // read.
    try {
        writeJpegImage(image, folder + "/" + name);
    } catch (const cv::Exception& e) {
        std::fprintf(stderr, "Exception converting image: %s\n", e.what());
    }
}

// Lower and upper bound of one axis: -1 means the edge; out-of-range bounds become the edges.
std::pair<int, int> Bounds(int first, int second, int size)
{
    // -1 is resolved before sorting, because it means 0 in the first place and size in the second.
    // With size 640, (500, 100) gives 100..500 and (300, -1) gives 300..640.
    const int a = first == -1 ? 0 : first;
    const int b = second == -1 ? size : second;
    int lower = std::min(a, b);
    int upper = std::max(a, b);
    if (lower <= 0 || lower >= size)
        lower = 0;
    if (upper <= 0 || upper >= size)
        upper = size;
    return {lower, upper};
}

} // namespace

std::string scanFirstSymbol(const cv::Mat& grey)
{
    // ZBar is handed raw bytes below, one per pixel, so other pixel types are refused.
    if (grey.empty() || grey.type() != CV_8UC1)
        return {};
    // A crop keeps the row stride of its parent image, but ZBar expects rows without gaps. ZBar
    // does not copy the pixels either, so packed must outlive the image handle declared after it.
    const cv::Mat packed = grey.isContinuous() ? grey : grey.clone();
    std::unique_ptr<zbar::zbar_image_scanner_t, void (*)(zbar::zbar_image_scanner_t*)> scanner(
        zbar::zbar_image_scanner_create(), zbar::zbar_image_scanner_destroy);
    std::unique_ptr<zbar::zbar_image_t, void (*)(zbar::zbar_image_t*)> image(zbar::zbar_image_create(),
                                                                              zbar::zbar_image_destroy);
    if (!scanner || !image)
        return {};
    // ZBAR_NONE applies the setting to every symbology, so other barcodes are reported as well as
    // QR codes.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), static_cast<unsigned>(packed.cols), static_cast<unsigned>(packed.rows));
    zbar::zbar_image_set_data(image.get(), packed.data, packed.total(), nullptr);
    // The result is 0 for no symbol and negative for an error; both end as empty text.
    if (zbar::zbar_scan_image(scanner.get(), image.get()) < 1)
        return {};
    const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image.get());
    if (!symbol)
        return {};
    const char* data = zbar::zbar_symbol_get_data(symbol);
    // The text belongs to the image handle, so it is copied before the handle is destroyed.
    // Passing the length keeps embedded zero bytes.
    return data ? std::string(data, zbar::zbar_symbol_get_data_length(symbol)) : std::string();
}

void enhanceContrastForQr(int debugLevel, cv::Mat& grey, const std::string& debugFolder)
{
    cv::Mat sharpened;
    cv::filter2D(grey, sharpened, -1, SharpeningKernel(), cv::Point(-1, -1), 0, cv::BORDER_REFLECT_101);
    // The 1x1 grid makes one tile of the whole image, so a single brightness mapping applies
    // everywhere.
    cv::createCLAHE(0.0001, cv::Size(1, 1))->apply(sharpened, grey);
    if (debugLevel == kWriteDebugImages)
        writeQrDebugImage(debugFolder, "clahe.jpg", grey);
}

void binariseForQr(int debugLevel, cv::Mat& image, const std::string& debugFolder)
{
    const bool debug = debugLevel == kWriteDebugImages;
    cv::Mat blurred;
    // Blurring first keeps the sharpening from amplifying pixel noise.
    cv::GaussianBlur(image, blurred, cv::Size(5, 5), 0, 0, cv::BORDER_REFLECT_101);
    if (debug)
        writeQrDebugImage(debugFolder, "GaussianBlurcpp.jpg", blurred);
    cv::Mat sharpened;
    cv::filter2D(blurred, sharpened, -1, SharpeningKernel(), cv::Point(-1, -1), 0, cv::BORDER_REFLECT_101);
    if (debug)
        writeQrDebugImage(debugFolder, "Sharpencpp.jpg", sharpened);
    cv::Mat grey;
    if (sharpened.channels() == 1)
        grey = sharpened;
    else
        cv::cvtColor(sharpened, grey, cv::COLOR_BGR2GRAY);
    cv::Mat binary;
    // Otsu's method picks the threshold from the histogram, so the 0 passed here is ignored.
    cv::threshold(grey, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    if (debug)
        writeQrDebugImage(debugFolder, "Binarcpp.jpg", binary);
    cv::Mat opened;
    // Opening erases white specks too small to hold a 2x2 square.
    cv::morphologyEx(binary, opened, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2, 2)),
                     cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    if (debug)
        writeQrDebugImage(debugFolder, "morphologyExcpp.jpg", opened);
    // The caller's Mat now refers to a new one-channel image, even if it came in as BGR.
    image = opened;
}

std::string readQrCode(int debugLevel, const std::vector<std::uint8_t>& imageBytes, const std::string& imagePath,
                       const std::string& debugFolder, int x1, int y1, int x2, int y2, std::string& error)
{
    cv::Mat decoded;
    std::string reason;
    if (!DecodeBgrImage(imageBytes, decoded, reason)) {
        error = "Image '" + imagePath + "'can not be loaded.";
        return {};
    }
    const auto [left, right] = Bounds(x1, x2, decoded.cols);
    const auto [top, bottom] = Bounds(y1, y2, decoded.rows);
    // Equal bounds, such as 200 and 200, leave no area; this counts as nothing found, not as an
    // error.
    if (right <= left || bottom <= top)
        return {};
    cv::Mat crop = decoded(cv::Rect(left, top, right - left, bottom - top));
    cv::Mat grey;
    cv::cvtColor(crop, grey, cv::COLOR_BGR2GRAY);

    if (std::string text = scanFirstSymbol(grey); !text.empty())
        return text;
    cv::Mat enhanced = grey.clone();
    enhanceContrastForQr(debugLevel, enhanced, debugFolder);
    if (std::string text = scanFirstSymbol(enhanced); !text.empty())
        return text;
    cv::Mat binary = crop.clone();
    binariseForQr(debugLevel, binary, debugFolder);
    return scanFirstSymbol(binary);
}

} // namespace kandrel::vision
