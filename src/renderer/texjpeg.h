// JPEG streams decoded to 24-bit RGB for JPEG textures.
#pragma once

#include <cstddef>
#include <cstdint>

// The largest side and pixel count a JPEG texture may have; larger streams are refused before
// any pixel memory is taken.
inline constexpr int kJpegMaxSide = 16384;
inline constexpr int64_t kJpegMaxPixels = int64_t(1) << 26;

// Why a decode gave no image.
enum class JpegDecodeResult { Ok, BadHeader, NotColour, TooLarge, Failed };

// Decodes a whole JPEG stream to rows of R, G, B bytes, top row first, in memory the caller
// frees with free(). Null (and both sizes 0) for a stream that is not a whole JPEG image.
uint8_t* jpegDecodeRgb(const uint8_t* bytes, size_t size, int* width, int* height);
// The same, telling why it failed. colourOnly refuses streams whose components are not three
// (grey images) instead of converting them; *headerError (may be null) receives the decoder's
// message code of an unreadable header.
uint8_t* jpegDecodeRgbEx(const uint8_t* bytes, size_t size, bool colourOnly, int* width, int* height,
                         JpegDecodeResult* result, int* headerError);
