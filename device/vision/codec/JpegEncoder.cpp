/*
 * Compresses an OpenCV matrix to JPEG in memory with libjpeg. EncodeJpeg prepares the shared state
 * and does the cleanup, while Compress runs the steps from setting the destination to finishing
 * the file. A libjpeg error in those steps jumps back into Compress, which returns false, so the
 * cleanup follows there too.
 */
#include "vision/codec/ImageCodec.h"

#include <opencv2/core.hpp>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace kandrel::vision {

namespace {

struct Encoding {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    const cv::Mat* image;
    int quality;
    unsigned char* buffer; // libjpeg's memory destination, freed with free()
    unsigned long length;
};

[[noreturn]] void JumpOnError(j_common_ptr info)
{
    std::longjmp(static_cast<Encoding*>(info->client_data)->jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

bool Compress(Encoding& e)
{
    // Must come before the libjpeg calls below, since JumpOnError needs a filled jump buffer whose
    // function is still running.
    if (setjmp(e.jump))
        return false;
    jpeg_mem_dest(&e.info, &e.buffer, &e.length);
    const cv::Mat& image = *e.image;
    e.info.image_width = static_cast<JDIMENSION>(image.cols);
    e.info.image_height = static_cast<JDIMENSION>(image.rows);
    e.info.input_components = image.channels();
    e.info.in_color_space = image.channels() == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, e.quality, TRUE);
    jpeg_start_compress(&e.info, TRUE);
    while (e.info.next_scanline < e.info.image_height) {
        // Taking each row through ptr allows for padding between rows, as in a matrix that views
        // part of a larger one.
        JSAMPROW row = const_cast<JSAMPROW>(image.ptr<unsigned char>(static_cast<int>(e.info.next_scanline)));
        jpeg_write_scanlines(&e.info, &row, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

} // namespace

bool EncodeJpeg(const cv::Mat& image, int quality, std::vector<unsigned char>& encoded)
{
    encoded.clear();
    if (image.empty() || image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3))
        return false;
    Encoding e{};
    e.image = &image;
    e.quality = quality;
    e.info.err = jpeg_std_error(&e.errors);
    e.errors.error_exit = JumpOnError;
    e.errors.output_message = IgnoreMessage;
    // The callback receives only the libjpeg struct; this pointer leads it back to the jump
    // buffer.
    e.info.client_data = &e;
    jpeg_create_compress(&e.info);
    const bool ok = Compress(e);
    jpeg_destroy_compress(&e.info);
    if (ok)
        encoded.assign(e.buffer, e.buffer + e.length);
    std::free(e.buffer);
    return ok;
}

} // namespace kandrel::vision
