// The TGA image writer.
#include "textparser/tgawrite.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/nocase.h"
#include "core/stuffbuff.h"
#include "file/file.h"

namespace {

constexpr char kImageId[] = "TGA";
constexpr int kImageIdLength = 3;
// Author name and software ID: 40 characters and a zero.
constexpr char kAuthorName[] = "Quillan";
constexpr char kSoftwareId[] = "Quillan";
constexpr int kNameFieldSize = 41;
constexpr uint8_t kImageTypeTrueColour = 2;
constexpr uint8_t kDescriptorTopLeft = 0x20;
constexpr int kMaxDimension = 65535;  // 16-bit fields
constexpr char kSignature[] = "TRUEVISION-XFILE.";  // with its zero: the last 18 bytes

// Where the extension area keeps its fields.
constexpr int kExtAuthor = 2;
constexpr int kExtSoftwareId = 426;
constexpr int kExtAspect = 474;
static_assert(kExtSoftwareId == kExtAuthor + kNameFieldSize + 324 + 12 + kNameFieldSize + 6);
static_assert(kExtAspect == kExtSoftwareId + kNameFieldSize + 3 + 4);
static_assert(kExtAspect + 2 + 2 + 4 * 4 + 1 == kTgaExtensionSize);
static_assert(4 + 4 + sizeof kSignature == kTgaFooterSize);

// Images written to the memory target, reused from one image to the next.
StuffBuff g_memoryImage;
size_t g_memoryImageSize;

void putU16(unsigned char* at, unsigned value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void putU32(unsigned char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

bool writeAll(FileWrapper* file, const void* bytes, size_t size) {
    return size == 0 || x_fwrite(bytes, 1, size, file) == size;
}

}  // namespace

int tgaWrite(int bytesPerPixel, int width, const unsigned char* pixels, const char* target,
             int height) {
    if (!target || width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension)
        return TGA_WRITE_CANNOT_OPEN;
    size_t count = size_t(width) * size_t(height);
    if (count && !pixels) return TGA_WRITE_CANNOT_OPEN;
    int outBytes = bytesPerPixel == 3 ? 3 : 4;

    // File order: blue, green, red (and alpha), rows as given, since the descriptor puts the
    // origin at the top left.
    size_t pixelBytes = count * size_t(outBytes);
    // The footer finds the extension area by a 32-bit offset.
    if (kTgaHeaderSize + kImageIdLength + pixelBytes > UINT32_MAX) return TGA_WRITE_CANNOT_OPEN;
    auto* converted = static_cast<unsigned char*>(std::malloc(pixelBytes ? pixelBytes : 1));
    if (!converted) return TGA_WRITE_CANNOT_OPEN;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* in = pixels + 4 * i;
        unsigned char* out = converted + size_t(outBytes) * i;
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        if (outBytes == 4) out[3] = in[3];
    }

    bool toMemory = nocase::equal(target, kTgaMemoryTarget);
    FileWrapper* file = nullptr;
    if (toMemory) {
        growBufClear(&g_memoryImage);
        g_memoryImageSize = 0;
        file = fileOpenStuffBuff(&g_memoryImage);
    } else {
        file = x_fopen(target, "wb");
    }
    if (!file) {
        std::free(converted);
        return TGA_WRITE_CANNOT_OPEN;
    }

    unsigned char header[kTgaHeaderSize + kImageIdLength] = {};
    header[0] = kImageIdLength;
    header[2] = kImageTypeTrueColour;
    putU16(header + 12, unsigned(width));
    putU16(header + 14, unsigned(height));
    header[16] = uint8_t(outBytes * 8);
    header[17] = kDescriptorTopLeft;
    std::memcpy(header + kTgaHeaderSize, kImageId, kImageIdLength);

    // The author name is always set, so the extension area is always there; its aspect ratio
    // stays 0 / 0 and every other field zero.
    unsigned char extension[kTgaExtensionSize] = {};
    putU16(extension, kTgaExtensionSize);
    std::memcpy(extension + kExtAuthor, kAuthorName, sizeof kAuthorName);
    std::memcpy(extension + kExtSoftwareId, kSoftwareId, sizeof kSoftwareId);

    unsigned char footer[kTgaFooterSize] = {};
    putU32(footer, uint32_t(sizeof header + pixelBytes));
    std::memcpy(footer + 8, kSignature, sizeof kSignature);

    bool ok = writeAll(file, header, sizeof header) && writeAll(file, converted, pixelBytes) &&
              writeAll(file, extension, sizeof extension) && writeAll(file, footer, sizeof footer);
    std::free(converted);
    // Closing a memory file adds a zero after the image: the image ends before it.
    if (toMemory) g_memoryImageSize = size_t(x_ftell(file));
    x_fclose(file);
    return ok ? TGA_WRITE_OK : TGA_WRITE_FAILED;
}

void tgaSave(int bytesPerPixel, int width, const unsigned char* pixels, const char* target,
             int height) {
    tgaWrite(bytesPerPixel, width, pixels, target, height);
}

const unsigned char* tgaMemoryImage(size_t* size) {
    if (size) *size = g_memoryImageSize;
    return reinterpret_cast<const unsigned char*>(g_memoryImage.text);
}
