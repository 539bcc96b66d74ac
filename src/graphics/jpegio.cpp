#include "graphics/jpegio.h"

#include "file/conprint.h"
#include "file/fileops.h"
#include "renderer/texjpeg.h"
#include "system/osutil.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

struct EncodeError {
    jpeg_error_mgr manager;
    std::jmp_buf exit;
};

// libjpeg's own error exit ends the process: ours returns to the encoder's caller.
[[noreturn]] void onFatal(j_common_ptr info) { std::longjmp(reinterpret_cast<EncodeError*>(info->err)->exit, 1); }
void onMessage(j_common_ptr) {}

// The compressed bytes go straight into the caller's vector, so an error exit part-way leaves
// nothing of libjpeg's to free and a finished image needs no copy.
struct VectorDestination {
    jpeg_destination_mgr manager{};
    std::vector<uint8_t>* out;

    static constexpr size_t kChunk = 64 * 1024;

    explicit VectorDestination(std::vector<uint8_t>* target) : out(target) {
        manager.init_destination = &init;
        manager.empty_output_buffer = &empty;
        manager.term_destination = &term;
    }
    static VectorDestination* of(j_compress_ptr info) { return reinterpret_cast<VectorDestination*>(info->dest); }
    // Grows the vector and points libjpeg at the new free space; false when memory runs out.
    static bool grow(j_compress_ptr info, size_t used) {
        VectorDestination* self = of(info);
        bool grown = true;
        try {
            self->out->resize(used + std::max(kChunk, used));
        } catch (const std::bad_alloc&) {
            grown = false;
        }
        if (!grown) return false;
        self->manager.next_output_byte = self->out->data() + used;
        self->manager.free_in_buffer = self->out->size() - used;
        return true;
    }
    static void init(j_compress_ptr info) {
        of(info)->out->clear();
        if (!grow(info, 0)) ERREXIT(info, JERR_OUT_OF_MEMORY);
    }
    // libjpeg calls this with the whole buffer full.
    static boolean empty(j_compress_ptr info) {
        if (!grow(info, of(info)->out->size())) ERREXIT(info, JERR_OUT_OF_MEMORY);
        return TRUE;
    }
    static void term(j_compress_ptr info) {
        VectorDestination* self = of(info);
        self->out->resize(self->out->size() - self->manager.free_in_buffer);
    }
};

}  // namespace

int jpegDecodeToRgb(const uint8_t* data, int size, JpegImage* out) {
    if (!data || size <= 0 || !out) return 0;
    int width = 0, height = 0, code = 0;
    JpegDecodeResult why = JpegDecodeResult::Failed;
    uint8_t* pixels = jpegDecodeRgbEx(data, size_t(size), true, &width, &height, &why, &code);
    if (!pixels) {
        if (why == JpegDecodeResult::BadHeader) conPrintf("Error: Decoder failed! Error status: %i\n", code);
        return 0;
    }
    out->pixels = pixels;
    out->format = kJpegFormatRgb8;
    out->width = width;
    out->height = height;
    out->size = width * height * 3;
    return 1;
}

void jpegImageFree(JpegImage* image) {
    if (!image) return;
    std::free(image->pixels);
    image->pixels = nullptr;
    image->width = image->height = image->size = 0;
}

namespace {

// Rows of `components` bytes a pixel in `space`; libjpeg-turbo takes RGBA rows as they are, so a
// frame is never copied to drop its alpha.
bool jpegEncodeRows(const uint8_t* rgb, int components, J_COLOR_SPACE space, int width, int height,
                    const uint8_t* tag, int tagLength, std::vector<uint8_t>* out) {
    out->clear();
    if (!rgb || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) return false;
    if (tagLength < 0 || tagLength > kJpegTagMax || (tagLength > 0 && !tag)) return false;
    jpeg_compress_struct info{};
    EncodeError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &onFatal;
    error.manager.output_message = &onMessage;
    if (setjmp(error.exit)) {
        jpeg_destroy_compress(&info);
        out->clear();
        return false;
    }
    jpeg_create_compress(&info);
    VectorDestination destination(out);
    info.dest = &destination.manager;
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kJpegWriteQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // The start wrote the start of image and the JFIF header; the tables follow the first row,
    // so the block lands between them.
    if (tagLength > 0) jpeg_write_marker(&info, kJpegTagMarker, tag, unsigned(tagLength));
    const size_t stride = size_t(width) * size_t(components);
    constexpr JDIMENSION kRowsAtOnce = 16;
    JSAMPROW rows[kRowsAtOnce];
    while (info.next_scanline < info.image_height) {
        const JDIMENSION count = std::min<JDIMENSION>(kRowsAtOnce, info.image_height - info.next_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = const_cast<uint8_t*>(rgb) + size_t(info.next_scanline + i) * stride;
        jpeg_write_scanlines(&info, rows, count);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

bool jpegEncodeRgb(const uint8_t* rgb, int width, int height, const uint8_t* tag, int tagLength,
                   std::vector<uint8_t>* out) {
    return jpegEncodeRows(rgb, 3, JCS_RGB, width, height, tag, tagLength, out);
}

bool jpegEncodeRgba(const uint8_t* rgba, int width, int height, const uint8_t* tag, int tagLength,
                    std::vector<uint8_t>* out) {
    return jpegEncodeRows(rgba, 4, JCS_EXT_RGBA, width, height, tag, tagLength, out);
}

bool jpegWriteRgba(const char* path, const uint8_t* rgba, int width, int height, const uint8_t* tag,
                   int tagLength) {
    if (!path || !*path) return false;
    std::vector<uint8_t> bytes;
    if (!jpegEncodeRgba(rgba, width, height, tag, tagLength, &bytes)) {
        conPrintf("Could not make the JPEG picture for '%s' (%d x %d)\n", path, width, height);
        return false;
    }
    mkdirtree(path);
    if (!fileWriteReplacing(path, bytes.data(), bytes.size())) {
        conPrintf("Could not write the JPEG file '%s'\n", path);
        return false;
    }
    return true;
}
