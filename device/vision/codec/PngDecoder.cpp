/*
 * Decodes a PNG held in memory into an 8-bit OpenCV image of one grey or three BGR channels. One
 * plain record on the caller's stack carries the input cursor, the libpng handles, the output
 * address and the error text through every step and callback. The order is fixed: the header step
 * sets the conversions and fixes the size, then the pixel memory is allocated, then the rows are
 * read into it. Errors inside libpng jump back to the guard of the running step, and the handles
 * are freed on one common path.
 */
#include "vision/codec/ImageCodec.h"
#include "vision/codec/DecodedPixels.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

namespace kandrel::vision {

namespace {

// libpng reports errors by jumping back to the guard that started the failing call; the guarded
// steps keep only plain data on their frames.
struct Decoding {
    png_structp png;
    png_infop info;
    const std::uint8_t* data;
    std::size_t size;
    // Read position in `data`; it never passes `size`, which the subtraction in ReadBytes relies
    // on.
    std::size_t at;
    DecodeColour colour;
    int width, height, channels, passes;
    unsigned char* pixels;
    std::size_t step;
    char message[200];
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* d = static_cast<Decoding*>(png_get_io_ptr(png));
    // Comparing with the remainder avoids a sum that could wrap. With size 100 and at 96, a
    // request for 8 exceeds the 4 bytes left and ends the decode.
    if (count > d->size - d->at)
        png_error(png, "the PNG data end too early");
    std::memcpy(out, d->data + d->at, count);
    d->at += count;
}

void OnError(png_structp png, png_const_charp message)
{
    auto* d = static_cast<Decoding*>(png_get_error_ptr(png));
    std::snprintf(d->message, sizeof d->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// 8 bits per sample without alpha: grey stays one channel (or becomes it), colour becomes BGR, and
// grey with alpha is treated as colour, as OpenCV's own decoder does.
bool ReadHeader(Decoding& d)
{
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_set_read_fn(d.png, &d, ReadBytes);
    png_read_info(d.png, d.info);
    const int type = png_get_color_type(d.png, d.info);
    const int depth = png_get_bit_depth(d.png, d.info);
    // Palette files carry the colour bit too, so they count as colour here.
    const bool colourFile = (type & PNG_COLOR_MASK_COLOR) != 0;
    const bool colour = d.colour == DecodeColour::Native && (colourFile || type == PNG_COLOR_TYPE_GRAY_ALPHA);
    if (depth == 16)
        png_set_strip_16(d.png);
    png_set_strip_alpha(d.png);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(d.png);
    if (!colourFile && depth < 8)
        png_set_expand_gray_1_2_4_to_8(d.png);
    if (colour && colourFile)
        png_set_bgr(d.png);
    else if (colour)
        png_set_gray_to_rgb(d.png);
    else if (colourFile)
        png_set_rgb_to_gray(d.png, 1, 0.299, 0.587);
    d.passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    d.width = static_cast<int>(png_get_image_width(d.png, d.info));
    d.height = static_cast<int>(png_get_image_height(d.png, d.info));
    d.channels = colour ? 3 : 1;
    // The product is taken in 64 bits, since 65536 x 65536 no longer fits an int. The channel
    // check confirms that the rows libpng will write match the memory allocated for them.
    return d.width > 0 && d.height > 0
        && static_cast<std::uint64_t>(d.width) * static_cast<std::uint64_t>(d.height) <= kMaxImagePixels
        && png_get_channels(d.png, d.info) == d.channels;
}

bool ReadPixels(Decoding& d)
{
    // The header step's jump target died when that function returned, so this step needs its own.
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    // An interlaced file takes 7 passes over the same rows, each adding pixels to what the earlier
    // ones left.
    for (int pass = 0; pass < d.passes; ++pass)
        for (int y = 0; y < d.height; ++y)
            png_read_row(d.png, d.pixels + static_cast<std::size_t>(y) * d.step, nullptr);
    png_read_end(d.png, nullptr);
    return true;
}

} // namespace

bool DecodePng(const std::uint8_t* data, std::size_t size, DecodeColour colour, cv::Mat& image, std::string& error)
{
    image.release();
    Decoding d{};
    d.data = data;
    d.size = size;
    d.colour = colour;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, OnError, OnWarning);
    d.info = d.png ? png_create_info_struct(d.png) : nullptr;
    cv::Mat decoded;
    bool ok = d.info && ReadHeader(d);
    ok = ok && AllocatePixels(decoded, d.height, d.width, d.channels, d.message, sizeof d.message);
    if (ok) {
        d.pixels = decoded.data;
        d.step = decoded.step;
        ok = ReadPixels(d);
    }
    png_destroy_read_struct(d.png ? &d.png : nullptr, d.info ? &d.info : nullptr, nullptr);
    if (!ok) {
        // The record starts zeroed, so an empty message means that no step gave a reason.
        error = d.message[0] ? d.message : "the data are not a PNG image of a size within range";
        return false;
    }
    // Rounds up, so 9 columns become 2 and a single column stays 1, never 0.
    if (colour == DecodeColour::GreyEighth)
        cv::resize(decoded, decoded, cv::Size((decoded.cols + 7) / 8, (decoded.rows + 7) / 8), 0, 0, cv::INTER_AREA);
    image = decoded;
    return true;
}

} // namespace kandrel::vision
