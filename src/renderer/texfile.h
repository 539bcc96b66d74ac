// The ".texture" file: a 32-byte header, the texture's name, an optional small copy of the
// image, then a DDS image or a JPEG stream. Read at start-up (the header) and at load (the
// payload, reduced by the texture reduction settings); written by texWriteFile.
#pragma once

#include "renderer/texture.h"

#include <cstddef>
#include <cstdint>

struct FileWrapper;

inline constexpr int kTexHeaderBytes = 32;
inline constexpr int kTexMaxHeaderSize = 1024;  // name block and small image together
inline constexpr int kTexMaxSize = 1024;        // larger textures are reported and still used
inline constexpr int kDdsHeaderBytes = 124;
inline constexpr int kDdsPayloadHead = 4 + kDdsHeaderBytes;  // "DDS " and its header
inline constexpr int kTexSmallImageHead = 16;   // offset, width, height, format
inline constexpr const char* kTexLibraryRoot = "texture_library";

// Header flags the client reads.
inline constexpr uint32_t kTexFileNoAlpha = 0x1;
inline constexpr uint32_t kTexFileBumpMap = 0x1000;
inline constexpr uint32_t kTexFileCubemap = 0x8000;

// Stored pixel formats (DDS payloads, small images, chain uploads).
inline constexpr uint32_t kTexFmt1555 = 3;
inline constexpr uint32_t kTexFmt565 = 4;
inline constexpr uint32_t kTexFmt4444 = 5;
inline constexpr uint32_t kTexFmt8888 = 7;  // B, G, R, A bytes
inline constexpr uint32_t kTexFmt888 = 8;   // B, G, R bytes
inline constexpr uint32_t kTexFmtDdsWhole = 10;  // "DDS ", its header and the data (RAW copies)
inline constexpr uint32_t kGlDxt1 = 0x83F1;
inline constexpr uint32_t kGlDxt3 = 0x83F2;
inline constexpr uint32_t kGlDxt5 = 0x83F3;
inline constexpr uint32_t kGlLuminanceLegacy = 0x1902;  // counted as 3 bytes a pixel
inline constexpr uint32_t kGlRgb = 0x1907;
inline constexpr uint32_t kGlRgba = 0x1908;
inline constexpr uint32_t kGlLuminanceAlpha = 0x190A;
inline constexpr uint32_t kGlRgba8 = 0x8058;

// The 32 bytes at the start of the file.
struct TexFileHeader {
    int32_t header_size;  // header, name and small image: where the payload starts
    int32_t file_size;    // payload bytes
    int32_t width, height;
    uint32_t flags;
    uint32_t reserved[2];
    uint8_t alpha;        // 0 or 1
    uint8_t version[3];   // "TX2"
};
void texHeaderDecode(const uint8_t bytes[kTexHeaderBytes], TexFileHeader* out);
bool texHeaderIsTx2(const TexFileHeader* header);

// The name block after the header (header_size - 32 bytes): the name up to its terminator and,
// for TX2 files with room after it, the small image. False when the block cannot be such a
// block: a header size below 32 or above 32 + 1024, no terminator, or a small image whose own
// fields (pixel offset, size, format) do not fit its bytes.
struct TexNameBlock {
    const char* name;
    int nameLength;
    const uint8_t* smallImage;  // null when there is none
    int smallImageSize;
};
bool texNameBlockParse(const TexFileHeader* header, const uint8_t* block, int blockSize, TexNameBlock* out);
// The small image's fields; false when they do not describe its bytes.
struct TexSmallImage {
    int32_t offset, width, height;
    uint32_t format;
};
bool texSmallImageParse(const uint8_t* block, int size, TexSmallImage* out);

// Fills the texture from the header of one file: 0 on success, 1 on failure (reported).
int texReadHeader(const char* path, BasicTexture* texture);

// ---- Reduction ----

inline constexpr int kTexReduceMinDefault = 16;
// The world and character reduction levels (0 to 4, more counts as 4) and the smallest side
// reduction stops at (the console variable reduce_min).
void texSetReductionLevels(int world, int character);
int texWorldReductionLevel();
int texCharacterReductionLevel();
int texReduceMinSize();
// reduce_mip n: the world level n + 1, the character level n, neither below 0.
void texReduceMip(int n);
// Number of top mip levels to skip for an image of that size.
int texReductionLevels(int width, int height, bool character);

// ---- Payloads ----

// The DDS header fields the client reads.
struct DdsInfo {
    int32_t height, width, mipCount;
    uint32_t pfFlags, fourCC, bitCount, greenMask, alphaMask;
};
void ddsInfoDecode(const uint8_t header[kDdsHeaderBytes], DdsInfo* out);
// The stored format code of a DDS pixel format; 0 when it is not one the client reads.
uint32_t texDdsFormat(const DdsInfo* info);
// Bytes of one level of a stored format (DXT blocks, or 2, 3 or 4 bytes a texel); 0 for a
// format outside the table.
int64_t texLevelBytes(uint32_t format, int64_t width, int64_t height);
// Bytes a stored-format chain of levels takes, each side halved down to 1.
int64_t texChainBytes(uint32_t format, int width, int height, int levels);

// Reads the DDS payload at the file's position, reduced (character reduction when asked).
// keepWhole keeps "DDS " and the updated header in front (format 10). 1 on success, 0 on
// failure, reported with the path when one is given.
int texReadDdsPayload(int payloadSize, FileWrapper* file, TexData* out, bool keepWhole, bool character,
                      const char* path = nullptr);
// Reads a JPEG payload, decoded to 24-bit RGB (format GL_RGB) and padded to powers of two.
int texReadJpegPayload(int payloadSize, FileWrapper* file, TexData* out, const char* path = nullptr);
// Pads a 24-bit RGB image to power-of-two sides: each row at the start of its padded row, the
// rest zero.
void texPadRgbToPow2(TexData* data);

// Image sizes by GL format: 3 bytes a pixel for 0x1902 and GL_RGB, 4 for GL_RGBA and GL_RGBA8,
// 2 for GL_LUMINANCE_ALPHA, 8 or 16 bytes a 4 x 4 block for DXT1 or DXT3/DXT5, 0 otherwise.
int texBytesForFormat(int width, int height, uint32_t glFormat);
// levels + 1 sizes, each side halved down to 1.
int texBytesForMips(int width, int height, uint32_t glFormat, int levels);

// Opens "texture_library/<folder>/<name>.texture" (or the name as a path without a folder) and
// reads its payload as a DDS image with the world reduction. 1 when pixels came, else 0.
int texReadHeaderOnly(const char* name, const char* folder, TexData* out);

// Writes a stored-format TexData as a ".texture" file (replacing the file whole, or leaving it
// as it was on failure). 1 on success, 0 on failure.
int texWriteFile(const TexData* data, const char* path);
