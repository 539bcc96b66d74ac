// The TGA image writer: uncompressed true-colour Truevision TGA 2.0 files, with the extension
// area and the footer, for screenshots, movie frames and rendered head shots.
#pragma once

#include <cstddef>

// The target that writes into the writer's memory image instead of a file (any case).
inline constexpr char kTgaMemoryTarget[] = "MEMORY";

// Sizes of the fixed parts of every file written.
inline constexpr int kTgaHeaderSize = 18;
inline constexpr int kTgaExtensionSize = 495;
inline constexpr int kTgaFooterSize = 26;

// What tgaWrite answers.
enum TgaWriteResult : int {
    TGA_WRITE_OK = 0,
    TGA_WRITE_CANNOT_OPEN = 1,  // nothing was written
    TGA_WRITE_FAILED = 2,       // the file ends where the write failed
};

// Writes width x height pixels of 4 bytes (red, green, blue, alpha; the top row first) as a
// 24-bit image for bytesPerPixel 3 (alpha dropped), else as a 32-bit one. target is a path for
// the file layer, opened "wb" (a relative one lies in the game folder), or kTgaMemoryTarget.
// Sizes a TGA cannot hold (above 65535, negative, pixels past 4 GiB) and missing pixels are
// refused: nothing is opened.
int tgaWrite(int bytesPerPixel, int width, const unsigned char* pixels, const char* target,
             int height);
// The same, for callers that do not look at the outcome.
void tgaSave(int bytesPerPixel, int width, const unsigned char* pixels, const char* target,
             int height);

// The image last written to kTgaMemoryTarget, and its size in *size; the writer reuses the
// buffer for the next one. Main thread, like the writer.
const unsigned char* tgaMemoryImage(size_t* size);
