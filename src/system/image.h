// TGA images read into 4-byte pixels, and frame buffers written as uncompressed TIFF files.
#pragma once

struct FileWrapper;

// tgaLoad flags.
inline constexpr int kTgaKeepBgra = 1;          // keep the file's B, G, R, A (else R, G, B, A)
inline constexpr int kTgaBlackImageAlpha = 2;   // an image that is black throughout gets alpha 0

// Reads a TGA image from the file's current position to its end (grey, true colour at 15, 16, 24 or 32 bits, raw or run-length coded) into
// width x height pixels of 4 bytes, top row first. Answers a buffer the caller frees with
// free(), or null after reporting why (a damaged, truncated or colour-mapped image).
unsigned char* tgaLoad(FileWrapper* file, int* width, int* height, int flags);
// The same from a file the file layer finds (a game path, in a data folder or an archive, or
// a disk path).
unsigned char* tgaLoadFile(const char* path, int* width, int* height, int flags);
// The same from a block of memory, always as R, G, B, A and with the black-image alpha rule.
unsigned char* tgaLoadFromMemory(int size, const void* bytes, int* width, int* height);

// Turns an image of width x height pixels of bytesPerPixel bytes upside down in place (a frame
// buffer's rows come bottom first).
void imageFlipRows(unsigned char* pixels, int width, int height, int bytesPerPixel);

// Writes a baseline TIFF file: one uncompressed strip of width x height pixels of
// samplesPerPixel (1: grey, black is zero; 4: RGB and an extra sample, unassociated alpha when
// alpha is set) samples of bytesPerSample bytes each, the rows as given with the first row
// marked as the bottom one. False after reporting why when it could not be written.
bool tiffWriteFile(int width, const char* path, const void* data, int height, int samplesPerPixel,
                   int bytesPerSample, bool alpha);

// The names of the renderer's frame-buffer dumps. They are written into the game folder (the
// working directory) like the other files the client writes for developers; the colour, depth
// and stencil names take the name of the dumped buffer.
inline constexpr const char kTiffDumpColorName[] = "%s_color.tiff";
inline constexpr const char kTiffDumpDepthName[] = "%s_depth.tiff";
inline constexpr const char kTiffDumpStencilName[] = "%s_stencil.tiff";
inline constexpr const char kTiffDumpSsaoScreenDepthName[] = "ssao_screen_depth.tiff";
inline constexpr const char kTiffDumpSsaoReducedDepthName[] = "ssao_reduced_depth.tiff";
