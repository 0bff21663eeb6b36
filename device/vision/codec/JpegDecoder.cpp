#include "vision/codec/ImageCodec.h"
#include "vision/codec/DecodedPixels.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace kandrel::vision {

namespace {

// libjpeg reports errors through a callback that must not return; it jumps back to the guard
// that started the failing call. The guarded steps keep only plain data on their frames.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpOnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// A file that ends early decodes with grey rows below the cut and only a warning: such a picture
// (a transfer that broke off) is refused like any other broken file. Other warnings are kept quiet.
void OnMessage(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        JumpOnError(info);
}

struct Decoding {
    jpeg_decompress_struct info;
    JpegErrors errors;
    const std::uint8_t* data;
    std::size_t size;
    DecodeColour colour;
    unsigned char* pixels; // rows of the output, `step` bytes apart
    std::size_t step;
};

bool ReadHeader(Decoding& d)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_mem_src(&d.info, d.data, static_cast<unsigned long>(d.size));
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    if (cmyk)
        d.info.out_color_space = JCS_CMYK;
    else if (d.colour != DecodeColour::Native || d.info.num_components == 1)
        d.info.out_color_space = JCS_GRAYSCALE;
    else
        d.info.out_color_space = JCS_EXT_BGR;
    if (d.colour == DecodeColour::GreyEighth) {
        d.info.scale_num = 1;
        d.info.scale_denom = 8;
    }
    jpeg_calc_output_dimensions(&d.info);
    return static_cast<std::uint64_t>(d.info.image_width) * d.info.image_height <= kMaxImagePixels;
}

bool ReadPixels(Decoding& d)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = d.pixels + d.info.output_scanline * d.step;
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// Adobe CMYK files store inverted inks: each value is already the share of light left.
void CmykToBgr(const cv::Mat& cmyk, cv::Mat& bgr)
{
    bgr.create(cmyk.rows, cmyk.cols, CV_8UC3);
    for (int y = 0; y < cmyk.rows; ++y) {
        const auto* in = cmyk.ptr<cv::Vec4b>(y);
        auto* out = bgr.ptr<cv::Vec3b>(y);
        for (int x = 0; x < cmyk.cols; ++x) {
            const int k = in[x][3];
            out[x] = cv::Vec3b(static_cast<uchar>(in[x][2] * k / 255), static_cast<uchar>(in[x][1] * k / 255),
                               static_cast<uchar>(in[x][0] * k / 255));
        }
    }
}

} // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodeColour colour, cv::Mat& image, std::string& error)
{
    image.release();
    Decoding d{};
    d.data = data;
    d.size = size;
    d.colour = colour;
    d.info.err = jpeg_std_error(&d.errors.manager);
    d.errors.manager.error_exit = JumpOnError;
    d.errors.manager.emit_message = OnMessage;
    jpeg_create_decompress(&d.info);
    cv::Mat decoded;
    bool ok = ReadHeader(d);
    ok = ok
        && AllocatePixels(decoded, static_cast<int>(d.info.output_height), static_cast<int>(d.info.output_width),
                          d.info.output_components, d.errors.message, sizeof d.errors.message);
    if (ok) {
        d.pixels = decoded.data;
        d.step = decoded.step;
        ok = ReadPixels(d);
    }
    jpeg_destroy_decompress(&d.info);
    if (!ok) {
        error = d.errors.message[0] ? d.errors.message : "the data are not a JPEG image of a size within range";
        return false;
    }
    if (decoded.channels() == 4) {
        cv::Mat bgr;
        CmykToBgr(decoded, bgr);
        if (colour == DecodeColour::Native)
            decoded = bgr;
        else
            cv::cvtColor(bgr, decoded, cv::COLOR_BGR2GRAY);
    }
    ApplyExifOrientation(ExifOrientation(data, size), decoded);
    image = decoded;
    return true;
}

} // namespace kandrel::vision
