// JPEG decoding over libjpeg, with its error exits turned into a failed decode.
#include "renderer/texjpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf exit;
    bool truncated;
};

[[noreturn]] void onFatal(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->exit, 1);
}

// Corrupt-data warnings would reach standard error for every damaged stream. A stream that
// ends early decodes as grey rows: that is a damaged file, not an image.
void onEmit(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(info->err)->truncated = true;
}
void onMessage(j_common_ptr) {}

}  // namespace

uint8_t* jpegDecodeRgb(const uint8_t* bytes, size_t size, int* width, int* height) {
    return jpegDecodeRgbEx(bytes, size, false, width, height, nullptr, nullptr);
}

uint8_t* jpegDecodeRgbEx(const uint8_t* bytes, size_t size, bool colourOnly, int* width, int* height,
                         JpegDecodeResult* result, int* headerError) {
    JpegDecodeResult ignored;
    // Read after the jump as well, so kept in memory rather than in the argument registers.
    JpegDecodeResult* volatile whyOut = result ? result : &ignored;
    int* volatile headerOut = headerError;
    JpegDecodeResult& why = *whyOut;
    why = JpegDecodeResult::BadHeader;
    if (headerOut) *headerOut = 0;
    *width = *height = 0;
    if (!bytes || size == 0 || size > 0x7fffffff) return nullptr;
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &onFatal;
    error.manager.output_message = &onMessage;
    error.manager.emit_message = &onEmit;
    // Set before the jump: longjmp leaves other locals of this frame indeterminate.
    uint8_t* volatile pixels = nullptr;
    volatile bool headerRead = false;
    if (setjmp(error.exit)) {
        if (!headerRead && headerOut) *headerOut = error.manager.msg_code;
        *whyOut = headerRead ? JpegDecodeResult::Failed : JpegDecodeResult::BadHeader;
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    headerRead = true;
    if (colourOnly && info.num_components != 3) {
        why = JpegDecodeResult::NotColour;
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    info.out_color_space = JCS_RGB;
    const int64_t w = info.image_width, h = info.image_height;
    if (w <= 0 || h <= 0 || w > kJpegMaxSide || h > kJpegMaxSide || w * h > kJpegMaxPixels) {
        why = JpegDecodeResult::TooLarge;
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    why = JpegDecodeResult::Failed;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    const size_t stride = size_t(w) * 3;
    pixels = static_cast<uint8_t*>(std::malloc(stride * size_t(h)));
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + size_t(info.output_scanline) * stride;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
    }
    const bool whole = info.output_scanline == info.output_height && !error.truncated;
    if (whole) jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (!whole) {
        std::free(pixels);
        return nullptr;
    }
    *width = int(w);
    *height = int(h);
    why = JpegDecodeResult::Ok;
    return pixels;
}
