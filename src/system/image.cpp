// TGA images read into 4-byte pixels, and frame buffers written as uncompressed TIFF files.
#include "system/image.h"

#include "file/file.h"
#include "system/error.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// ---- TGA ----

constexpr int kTgaHeaderSize = 18;
// Shared by the two palette checks, which compare mapFirst + mapLength with it: a palette starting
// at 200 with 56 entries still passes, one with 57 does not.
constexpr int kTgaPaletteMax = 256;
constexpr int kTgaTopRowFirst = 0x20;   // descriptor bit 5
constexpr int kRunFlag = 0x80;
constexpr int kRunCountMask = 0x7F;
constexpr int kPacketMaxPixels = 128;
// Has the bits of both kTgaKeepBgra and kTgaBlackImageAlpha set, so tgaDecode leaves the pixels as
// B, G, R, A and tgaLoadFromMemory has to do the swap itself.
constexpr int kTgaMemoryFlags = 255;

enum TgaType {
    kTgaColorMapped = 1,
    kTgaTrueColor = 2,
    kTgaGrey = 3,
    kTgaRleColorMapped = 9,
    kTgaRleTrueColor = 10,
    kTgaRleGrey = 11,
};

// The bytes of the image, read front to back; a read past the end gets what is left.
struct TgaSource {
    const uint8_t* data;
    size_t size;
    // Never passes size, which keeps the unsigned size - pos in read() and left() from wrapping
    // round; code that moves it directly must check left() first.
    size_t pos = 0;

    // The int result keeps the end marker -1 apart from the byte 0xFF, which comes back as 255.
    int getc() { return pos < size ? data[pos++] : -1; }
    size_t read(void* out, size_t n) {
        size_t got = std::min(n, size - pos);
        // Returns before memcpy because data may be null when there are no bytes, and memcpy must
        // not be given a null pointer even for a length of 0.
        if (!got) return 0;
        std::memcpy(out, data + pos, got);
        pos += got;
        return got;
    }
    size_t left() const { return size - pos; }
};

struct TgaHeader {
    int idLength;
    int mapType;
    int imageType;
    int mapFirst;
    int mapLength;
    int mapEntryBits;
    int width;
    int height;
    int depth;
    int descriptor;
};

// The run-length packet being read. It lives for one image, so a packet may run on from one
// row into the next but never into another image.
struct TgaPacket {
    // Pixels still to come from the current packet; 0 makes tgaReadPixel read a new packet byte
    // first.
    int left = 0;
    bool run = false;
    uint8_t value[4] = {};
};

int le16(const uint8_t* p) { return p[0] | p[1] << 8; }

// Decodes the fixed header, steps over the id field and rejects what the later stages do not
// handle. After true, width and height are 1 to 65535 and depth agrees with imageType, which
// tgaPixelBytes and tgaReadPixels rely on. On success the source stands at the colour map, or at
// the pixels if there is none.
bool tgaReadHeader(TgaSource& in, TgaHeader* h) {
    uint8_t b[kTgaHeaderSize];
    // With an empty source getc() gives -1, stored here as 255. That value is never used, since
    // the read of the other 16 bytes then comes up short and the function fails.
    b[0] = uint8_t(in.getc());
    b[1] = uint8_t(in.getc());
    if (in.read(b + 2, kTgaHeaderSize - 2) < kTgaHeaderSize - 2) {
        Errorf("Unexpected end of file.");
        return false;
    }
    h->idLength = b[0];
    h->mapType = b[1];
    h->imageType = b[2];
    h->mapFirst = le16(b + 3);
    h->mapLength = le16(b + 5);
    h->mapEntryBits = b[7];
    h->width = le16(b + 12);
    h->height = le16(b + 14);
    h->depth = b[16];
    h->descriptor = b[17];
    // The id field has no use here, but its bytes lie between the header and the colour map, so
    // they must be consumed for the next read to start in the right place.
    for (int i = 0; i < h->idLength; ++i) {
        if (in.getc() < 0) {
            Errorf("Unexpected EOF.");
            return false;
        }
    }
    if (!h->width || !h->height) {
        Errorf("TGA Image: width or height is 0.");
        return false;
    }
    switch (h->imageType) {
    case kTgaGrey:
    case kTgaRleGrey:
        if (h->depth != 8) {
            Errorf("TGA Image: Mono image is not 8 bits/pixel.");
            return false;
        }
        break;
    case kTgaTrueColor:
    case kTgaRleTrueColor:
        if (h->depth != 15 && h->depth != 16 && h->depth != 24 && h->depth != 32) {
            Errorf("TGA Image: True color image is not 24/32 bits/pixel.");
            return false;
        }
        break;
    case kTgaColorMapped:
    case kTgaRleColorMapped:
        if (h->mapType != 1) {
            Errorf("TGA Image: Color-mapped TGA image has no palette");
            return false;
        }
        if (h->mapFirst + h->mapLength > kTgaPaletteMax) {
            Errorf("TGA Image: Color-mapped image has > 256 colors");
            return false;
        }
        break;
    default:
        Errorf("TGA Image: unsupported format");
        return false;
    }
    return true;
}

// True means the source now stands at the first pixel byte, either because there is no palette or
// because an unused one was stepped over. An image whose pixels index a palette ends in false on
// every path, with a message logged.
bool tgaReadColorMap(TgaSource& in, const TgaHeader& h) {
    if (h.mapType == 0) return true;
    // Rounds so that 15-bit entries take two bytes like 16-bit ones: (15 + 1) / 8 = 2, (16 + 1) /
    // 8 = 2, (24 + 1) / 8 = 3.
    int entryBytes = (h.mapEntryBits + 1) / 8;
    if (entryBytes < 1 || entryBytes > 4) {
        Errorf("TGA Image: Bad Color Map depth.");
        return false;
    }
    bool mapped = h.imageType == kTgaColorMapped || h.imageType == kTgaRleColorMapped;
    if (!mapped) {
        // A palette that the pixels do not use is skipped.
        size_t bytes = size_t(h.mapLength) * size_t(entryBytes);
        // The position is moved by hand below, without read() to clamp it, so the length has to be
        // compared with what is left first.
        if (in.left() < bytes) {
            in.pos = in.size;
            Errorf("TGA Image: Unexpected EOF reading Color Map.");
            return false;
        }
        in.pos += bytes;
        return true;
    }
    if (h.mapFirst + h.mapLength > kTgaPaletteMax) {
        Errorf("TGA Image: Color Map > 256 entries.");
        return false;
    }
    if (h.mapFirst == 0 && h.mapLength >= 1) {
        uint8_t entry[4];
        if (in.read(entry, size_t(entryBytes)) < size_t(entryBytes)) {
            Errorf("TGA Image: Unexpected End of File.");
            return false;
        }
    }
    // Palette images are not read: the caller gets no image, and the program goes on.
    Errorf("TGA Image: Color-mapped images are not supported.");
    return false;
}

// Hands out one pixel of a run-length image, opening a new packet when the last one is used up. A
// run keeps its single value in the packet and copies it each time; a literal packet reads each
// pixel from the source. After false the packet is half consumed, so the caller must stop.
bool tgaReadPixel(TgaSource& in, TgaPacket& packet, int bytes, uint8_t* out) {
    if (packet.left == 0) {
        int c = in.getc();
        if (c < 0) {
            Errorf("TGA Image: Unexpected End of File.");
            return false;
        }
        packet.run = (c & kRunFlag) != 0;
        // The low seven bits hold the count less one, so a packet is never empty: 0x83 is a run of
        // 4 pixels, 0x02 is 3 literal pixels and 0xFF is a run of 128.
        packet.left = (c & kRunCountMask) + 1;
        if (packet.run && in.read(packet.value, size_t(bytes)) < size_t(bytes)) {
            Errorf("TGA Image: Unexpected End of File\n");
            return false;
        }
    }
    --packet.left;
    if (packet.run) {
        std::memcpy(out, packet.value, size_t(bytes));
        return true;
    }
    if (in.read(out, size_t(bytes)) < size_t(bytes)) {
        Errorf("TGA Image: Unexpected End of File\n");
        return false;
    }
    return true;
}

// Fills one row with width * bytes packed bytes. A raw row is a single read; a run-length row goes
// pixel by pixel, because a packet may end inside the row or carry on into the next one through
// the shared packet.
bool tgaReadRow(TgaSource& in, TgaPacket& packet, int width, int bytes, bool rle, uint8_t* row) {
    if (!rle) {
        size_t n = size_t(width) * size_t(bytes);
        if (in.read(row, n) < n) {
            Errorf("TGA Image: Unexpected End of File\n");
            return false;
        }
        return true;
    }
    for (int x = 0; x < width; ++x)
        if (!tgaReadPixel(in, packet, bytes, row + size_t(x) * size_t(bytes))) return false;
    return true;
}

// The fewest bytes that could still hold the pixels: a raw image needs all of them, a
// run-length image at least one packet of one value per 128 pixels. Checked before the
// buffer is taken, so that a few bytes claiming a huge image cost nothing.
bool tgaPixelsCanFit(const TgaSource& in, size_t pixels, int bytes, bool rle) {
    // The packet count is rounded up. For 300 pixels of 3 bytes, a run-length image needs at least
    // (300 + 127) / 128 = 3 packets of 1 + 3 bytes, 12 in all, while a raw image needs 900.
    size_t need = rle ? (pixels + kPacketMaxPixels - 1) / kPacketMaxPixels * size_t(1 + bytes)
                      : pixels * size_t(bytes);
    return in.left() >= need;
}

// 5 bits widened to 8, so that 31 becomes 255.
uint8_t widen5(int v) { return uint8_t(v << 3 | v >> 2); }

// Bytes per pixel in the file: depth 8 gives 1, 15 and 16 both give 2, 24 gives 3 and 32 gives 4.
int tgaPixelBytes(const TgaHeader& h) { return (h.depth + 1) / 8; }
// One comparison is enough because tgaReadHeader lets through only the types 1 to 3, which are
// raw, and 9 to 11, which are run-length coded.
bool tgaRunLength(const TgaHeader& h) { return h.imageType >= kTgaRleColorMapped; }

// The colour map, and a check that the rest of the data could hold the pixels at all.
bool tgaReadBeforePixels(TgaSource& in, const TgaHeader& h) {
    if (!tgaReadColorMap(in, h)) return false;
    if (!tgaPixelsCanFit(in, size_t(h.width) * size_t(h.height), tgaPixelBytes(h), tgaRunLength(h))) {
        Errorf("TGA Image: Unexpected End of File\n");
        Errorf("TGA Image: Unexpected end of file.");
        return false;
    }
    return true;
}

// Works in two passes over one buffer, which must hold width * height * 4 bytes. The rows are
// first read packed at the file's own pixel size into the front of the buffer, then widened in
// place to 4 bytes. The result is in B, G, R, A order; tgaDecode does any swap to R, G, B, A.
bool tgaReadPixels(TgaSource& in, const TgaHeader& h, int flags, uint8_t* buffer) {
    const int bytes = tgaPixelBytes(h);
    const bool rle = tgaRunLength(h);
    const size_t pixels = size_t(h.width) * size_t(h.height);
    const size_t rowBytes = size_t(h.width) * size_t(bytes);

    TgaPacket packet;
    const bool topFirst = (h.descriptor & kTgaTopRowFirst) != 0;
    for (int i = 0; i < h.height; ++i) {
        // The output has its top row first. Without the descriptor bit the file starts at the
        // bottom, so with height 3 the rows read are stored at 2, 1, 0.
        int row = topFirst ? i : h.height - 1 - i;
        if (!tgaReadRow(in, packet, h.width, bytes, rle, buffer + size_t(row) * rowBytes)) {
            Errorf("TGA Image: Unexpected end of file.");
            return false;
        }
    }
    if (bytes == 4) return true;   // the file's own alpha stays

    // Used for every pixel, as files with 1, 2 or 3 bytes per pixel get no alpha of their own
    // here. The black test has to run before the widening, while the buffer still holds just the
    // file's bytes.
    uint8_t alpha = 255;
    if (flags & kTgaBlackImageAlpha) {
        const size_t n = pixels * size_t(bytes);
        bool black = std::all_of(buffer, buffer + n, [](uint8_t b) { return b == 0; });
        if (black) alpha = 0;
    }
    // In place from the last pixel to the first: each 4-byte pixel lands at or after its source.
    for (size_t k = pixels; k-- > 0;) {
        // The colours go through b, g and r because source and target can overlap: with 3-byte
        // pixels, pixel 1 is read from bytes 3 to 5 and written to bytes 4 to 7.
        const uint8_t* src = buffer + k * size_t(bytes);
        uint8_t* dst = buffer + k * 4;
        uint8_t b, g, r;
        if (bytes == 1) {
            b = g = r = src[0];
        } else if (bytes == 2) {
            // 16 bits, low byte first: blue in bits 0-4, green 5-9, red 10-14; bit 15 is not
            // a dependable alpha, so these pixels are opaque like 24-bit ones.
            int v = le16(src);
            b = widen5(v & 0x1F);
            g = widen5(v >> 5 & 0x1F);
            r = widen5(v >> 10 & 0x1F);
        } else {
            b = src[0];
            g = src[1];
            r = src[2];
        }
        dst[0] = b;
        dst[1] = g;
        dst[2] = r;
        dst[3] = alpha;
    }
    return true;
}

// The common path of all the loaders. The checks run from cheap to costly: header, size limit,
// colour map and data length, and only then the allocation. *width and *height are written on
// success alone, so after null they keep what the caller had in them.
unsigned char* tgaDecode(const void* bytes, size_t size, int* width, int* height, int flags) {
    TgaSource in{static_cast<const uint8_t*>(bytes), bytes ? size : 0};
    TgaHeader h;
    if (!tgaReadHeader(in, &h)) return nullptr;
    // Computed in 64 bits because two 16-bit sizes times 4 can pass 32 bits: 65535 x 65535 pixels
    // would need about 17 billion bytes.
    const uint64_t bufferBytes = uint64_t(h.width) * uint64_t(h.height) * 4;
    if (bufferBytes > uint64_t(INT32_MAX)) {
        Errorf("TGA Image: %d x %d pixels is too large.", h.width, h.height);
        return nullptr;
    }
    if (!tgaReadBeforePixels(in, h)) return nullptr;
    // Taken with malloc and paired with free, since the caller ends up freeing the pointer with
    // free(). Until release() the owner frees it on the failing returns.
    std::unique_ptr<unsigned char, void (*)(void*)> buffer(
        static_cast<unsigned char*>(std::malloc(size_t(bufferBytes))), &std::free);
    if (!buffer) {
        Errorf("TGA Image: not enough memory for %d x %d pixels.", h.width, h.height);
        return nullptr;
    }
    if (!tgaReadPixels(in, h, flags, buffer.get())) return nullptr;
    if (!(flags & kTgaKeepBgra)) {
        unsigned char* p = buffer.get();
        // Exchanges bytes 0 and 2 of each pixel, turning B, G, R, A into R, G, B, A; green and
        // alpha stay where they are.
        for (size_t i = 0; i < size_t(bufferBytes); i += 4) std::swap(p[i], p[i + 2]);
    }
    *width = h.width;
    *height = h.height;
    return buffer.release();
}

// The rest of an open file, from its current position.
bool readRest(FileWrapper* file, std::vector<unsigned char>* out) {
    // The data is gathered in memory because the decoder needs the total length up front, to test
    // whether the pixels can fit before it allocates.
    unsigned char chunk[65536];
    size_t n;
    while ((n = x_fread(chunk, 1, sizeof(chunk), file)) > 0) out->insert(out->end(), chunk, chunk + n);
    return true;
}

// ---- TIFF ----

constexpr uint16_t kTiffShort = 3;
constexpr uint16_t kTiffLong = 4;
constexpr int kTiffHeaderSize = 8;
constexpr int kTiffEntrySize = 12;

enum TiffTag : uint16_t {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kOrientation = 274,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kExtraSamples = 338,
    kSampleFormat = 339,
};

constexpr uint32_t kNoCompression = 1;
constexpr uint32_t kBlackIsZero = 1;
constexpr uint32_t kRgb = 2;
constexpr uint32_t kBottomRowFirst = 4;
constexpr uint32_t kUnspecifiedExtra = 0;
constexpr uint32_t kUnassociatedAlpha = 2;
constexpr uint32_t kUnsignedInteger = 1;

struct TiffEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    // For an entry with inArea set, this counts from the start of the value area until finish()
    // turns it into a file offset.
    uint32_t value;    // the value itself, or its offset in the value area
    bool inArea;
};

// Collects the tags of one image and lays out the file as header, directory, value area, pixels.
// Add every entry first, then call finish() exactly once, then take directoryBytes() and area(): a
// second finish() would add the area offset to the values again.
class TiffDirectory {
public:
    // The value area starts with the offset of the next directory: 0, there is none.
    TiffDirectory() : area_(4, 0) {}

    void addNumber(uint16_t tag, uint32_t value) {
        // Values below 65536 are stored as SHORT, larger ones as LONG. Both fit the entry's
        // four-byte value field, so nothing goes to the value area.
        entries_.push_back({tag, value < 65536 ? kTiffShort : kTiffLong, 1, value, false});
    }
    void addShorts(uint16_t tag, const uint16_t* values, int count) {
        // Up to two SHORTs fit in the value field itself, the first in the low half: {8, 8} packs
        // to 0x00080008. Three or more go to the value area, low byte first.
        if (count * 2 <= 4) {
            uint32_t packed = 0;
            for (int i = 0; i < count; ++i) packed |= uint32_t(values[i]) << (16 * i);
            entries_.push_back({tag, kTiffShort, uint32_t(count), packed, false});
            return;
        }
        entries_.push_back({tag, kTiffShort, uint32_t(count), uint32_t(area_.size()), true});
        for (int i = 0; i < count; ++i) {
            area_.push_back(uint8_t(values[i]));
            area_.push_back(uint8_t(values[i] >> 8));
        }
    }

    // Sorts the entries, places the value area after them and the pixels after the area.
    void finish() {
        // TIFF wants the entries in ascending tag order, while the caller adds them in another
        // one, such as kSampleFormat before kPhotometric.
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
        // Header, two-byte entry count, then 12 bytes an entry. The 10 entries of a grey image put
        // the area at 8 + 2 + 120 = 130 and, with its 4 bytes, the pixels at 134. Changing what
        // directoryBytes() writes means changing this sum too.
        const uint32_t areaOffset = uint32_t(kTiffHeaderSize + 2 + kTiffEntrySize * entries_.size());
        for (TiffEntry& e : entries_) {
            if (e.inArea) e.value += areaOffset;
            if (e.tag == kStripOffsets) e.value = areaOffset + uint32_t(area_.size());
        }
    }

    std::vector<uint8_t> directoryBytes() const {
        std::vector<uint8_t> out;
        put16(out, uint16_t(entries_.size()));
        for (const TiffEntry& e : entries_) {
            put16(out, e.tag);
            put16(out, e.type);
            put32(out, e.count);
            // Inline SHORTs fill the field from its first byte; the rest stays zero.
            put32(out, e.value);
        }
        return out;
    }
    const std::vector<uint8_t>& area() const { return area_; }

private:
    static void put16(std::vector<uint8_t>& out, uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    static void put32(std::vector<uint8_t>& out, uint32_t v) {
        put16(out, v);
        put16(out, v >> 16);
    }

    std::vector<TiffEntry> entries_;
    std::vector<uint8_t> area_;
};

bool writeAll(FILE* f, const void* data, size_t n) {
    // Flushing after each block makes a failure to write buffered data show up in this result.
    return std::fwrite(data, 1, n, f) == n && std::fflush(f) == 0;
}

}  // namespace

// Reads the file to its end but does not close it; that stays with the caller, as in tgaLoadFile.
unsigned char* tgaLoad(FileWrapper* file, int* width, int* height, int flags) {
    if (!file) return nullptr;
    std::vector<unsigned char> bytes;
    readRest(file, &bytes);
    return tgaDecode(bytes.data(), bytes.size(), width, height, flags);
}

unsigned char* tgaLoadFile(const char* path, int* width, int* height, int flags) {
    FileWrapper* file = path && *path ? fileOpen(path, "rb") : nullptr;
    if (!file) {
        ErrorFilenamef(path, "TGA Image: can't read %s", path ? path : "");
        return nullptr;
    }
    unsigned char* pixels = tgaLoad(file, width, height, flags);
    x_fclose(file);
    return pixels;
}

unsigned char* tgaLoadFromMemory(int size, const void* bytes, int* width, int* height) {
    // A negative size counts as 0, which then fails in tgaReadHeader as an unexpected end of file.
    unsigned char* pixels = tgaDecode(bytes, size > 0 ? size_t(size) : 0, width, height, kTgaMemoryFlags);
    if (!pixels) return nullptr;
    // Whatever the flags say, the memory form answers R, G, B, A.
    const size_t n = size_t(*width) * size_t(*height) * 4;
    for (size_t i = 0; i < n; i += 4) std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

// Checks the arguments and lays out the whole directory before the file is opened, so a refused
// image neither creates nor truncates anything at path.
bool tiffWriteFile(int width, const char* path, const void* data, int height, int samplesPerPixel,
                   int bytesPerSample, bool alpha) {
    if (width <= 0 || height <= 0 || !data || !path || (samplesPerPixel != 1 && samplesPerPixel != 4) ||
        bytesPerSample < 1 || bytesPerSample > 4) {
        Errorf("tiffWriteFile: can't write a %d x %d image of %d samples of %d bytes", width, height,
               samplesPerPixel, bytesPerSample);
        return false;
    }
    const uint64_t pixelBytes = uint64_t(width) * uint64_t(height) * uint64_t(samplesPerPixel) * uint64_t(bytesPerSample);
    // The byte count goes into a 32-bit directory field, and all rows form a single strip, so a
    // larger image cannot be described.
    if (pixelBytes > UINT32_MAX) {
        Errorf("tiffWriteFile: a %d x %d image is too large for one strip", width, height);
        return false;
    }

    TiffDirectory dir;
    dir.addNumber(kImageWidth, uint32_t(width));
    dir.addNumber(kImageLength, uint32_t(height));
    dir.addNumber(kCompression, kNoCompression);
    dir.addNumber(kOrientation, kBottomRowFirst);
    dir.addNumber(kSampleFormat, kUnsignedInteger);
    const uint16_t bits[4] = {uint16_t(bytesPerSample * 8), uint16_t(bytesPerSample * 8),
                              uint16_t(bytesPerSample * 8), uint16_t(bytesPerSample * 8)};
    if (samplesPerPixel == 1) {
        dir.addNumber(kPhotometric, kBlackIsZero);
        dir.addShorts(kBitsPerSample, bits, 1);
    } else {
        dir.addNumber(kPhotometric, kRgb);
        dir.addNumber(kExtraSamples, alpha ? kUnassociatedAlpha : kUnspecifiedExtra);
        dir.addNumber(kSamplesPerPixel, uint32_t(samplesPerPixel));
        dir.addShorts(kBitsPerSample, bits, 4);
    }
    dir.addNumber(kStripByteCounts, uint32_t(pixelBytes));
    dir.addNumber(kRowsPerStrip, uint32_t(height));
    // A placeholder: finish() fills in the offset once the entry count and the area size are
    // known. The entry is typed SHORT because of the 0, which still suits the final value of 134
    // for grey or 166 for four samples.
    dir.addNumber(kStripOffsets, 0);
    dir.finish();

    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path, "wb"), &std::fclose);
    if (!f) {
        Errorf("tiffWriteFile: can't open %s for writing", path);
        return false;
    }
    // 0x49 0x49 marks little-endian data, matching put16 and put32; 42 is TIFF's fixed number, and
    // the last four bytes give the directory's offset, 8, right after this header.
    const uint8_t header[kTiffHeaderSize] = {0x49, 0x49, 42, 0, kTiffHeaderSize, 0, 0, 0};
    const std::vector<uint8_t> entries = dir.directoryBytes();
    bool ok = writeAll(f.get(), header, sizeof(header)) && writeAll(f.get(), entries.data(), entries.size()) &&
              writeAll(f.get(), dir.area().data(), dir.area().size()) &&
              writeAll(f.get(), data, size_t(pixelBytes));
    // release() hands the file over so that it is closed once, here, where the result can be
    // checked. The close stands before && ok so that it also runs after a failed write.
    ok = std::fclose(f.release()) == 0 && ok;
    if (!ok) Errorf("tiffWriteFile: can't write %s", path);
    return ok;
}

void imageFlipRows(unsigned char* pixels, int width, int height, int bytesPerPixel) {
    if (!pixels || width <= 0 || height <= 1 || bytesPerPixel <= 0) return;
    const size_t stride = size_t(width) * size_t(bytesPerPixel);
    std::vector<unsigned char> row(stride);
    // Swaps the outer rows and moves inwards until the two meet. With 5 rows it swaps 0 with 4 and
    // 1 with 3, and the middle row stays in place.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = pixels + size_t(top) * stride;
        unsigned char* b = pixels + size_t(bottom) * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}
