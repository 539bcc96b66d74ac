// JPEG pictures of the frame's own: decoding a JPEG held in memory into 24-bit RGB for the
// texture loader, and writing RGBA pixels as a JPEG file with an optional APP13 tag block
// (screenshots, the image server's pictures).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint32_t kJpegFormatRgb8 = 0x8051;  // GL_RGB8
inline constexpr int kJpegWriteQuality = 95;
inline constexpr int kJpegTagMarker = 0xED;          // APP13
// A marker segment's length field counts itself: the block may be this long at most.
inline constexpr int kJpegTagMax = 65533;

// A decoded picture: width x height x 3 bytes, rows top first, R, G, B; heap memory the owner
// frees with jpegImageFree.
struct JpegImage {
    uint8_t* pixels;
    uint32_t format;
    int width, height;
    int size;  // width x height x 3
};

// 1 when the record was filled, else 0 and the record is left alone. Only three-component
// images decode (a grey one gives 0 without a message); an unreadable header prints
// "Error: Decoder failed! Error status: %i\n" on the console.
int jpegDecodeToRgb(const uint8_t* data, int size, JpegImage* out);
void jpegImageFree(JpegImage* image);

// The JPEG of width x height RGBA pixels (the fourth byte of each dropped; rows in the order
// they are to be written) at quality 95 with baseline tables, the tag block (when given) as an
// APP13 segment after the JFIF header. False, with *out emptied, when the sizes or the block
// cannot be written.
bool jpegEncodeRgba(const uint8_t* rgba, int width, int height, const uint8_t* tag, int tagLength,
                    std::vector<uint8_t>* out);
// The same for 3-byte pixels.
bool jpegEncodeRgb(const uint8_t* rgb, int width, int height, const uint8_t* tag, int tagLength,
                   std::vector<uint8_t>* out);

// Encodes and writes the file whole (a temporary file beside it, renamed over the path once
// complete), making its folders first. False after a console line naming the path when the
// picture could not be made or written; an earlier file of that name then stays.
bool jpegWriteRgba(const char* path, const uint8_t* rgba, int width, int height, const uint8_t* tag,
                   int tagLength);
