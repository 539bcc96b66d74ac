// Decoding of a texture's raw image (a whole DDS image, DXT1/3/5 or an uncompressed stored
// format, or the 24-bit image of a JPEG texture) to plain RGBA, for the code that copies
// texture pixels on the processor.
#pragma once

#include <cstdint>

struct TexData;

// Replaces the image by its top level as RGBA bytes (format GL_RGBA, no mip levels; width and
// height those of that level). False, with the record left as it was, when the bytes do not
// hold an image of a format it reads.
bool dxtDecompress(TexData* data);

// A whole level of blocks (sides need not be multiples of 4) into width x height RGBA pixels;
// false for another format or no picture. Safe from any thread.
bool dxtDecodeImage(uint32_t glFormat, const uint8_t* blocks, int width, int height, uint8_t* out);
