// The ".texture" file format: header, name block and small image, DDS and JPEG payloads, the
// texture reduction rule and the writer. Every size read from a file is checked against the
// bytes that are really there before anything is allocated or read.
#include "renderer/texfile.h"

#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "core/nocase.h"
#include "core/stringcache.h"
#include "core/tokenize.h"
#include "file/file.h"
#include "file/fileops.h"
#include "net/endian.h"
#include "renderer/texjpeg.h"
#include "system/error.h"
#include "system/mathutil.h"
#include "system/strprintf.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The tag opens every DDS payload and the 124-byte header follows it; together they are the
// kDdsPayloadHead bytes that the size checks subtract.
constexpr char kDdsTag[4] = {'D', 'D', 'S', ' '};
// Version bytes that let a small image follow the name. texWriteFile stamps them too, even though
// it stores no small image.
constexpr uint8_t kTx2[3] = {0x54, 0x58, 0x32};
constexpr uint32_t kFourCcDxt1 = 0x31545844;  // "DXT1"
constexpr uint32_t kFourCcDxt3 = 0x33545844;
constexpr uint32_t kFourCcDxt5 = 0x35545844;
constexpr uint32_t kDdsPfAlpha = 0x1;
constexpr uint32_t kDdsPfFourCc = 0x4;
constexpr uint32_t kDdsPfRgb = 0x40;
// Offsets in the 124-byte DDS header.
constexpr int kDdsSize = 0, kDdsHeight = 8, kDdsWidth = 12, kDdsLinearSize = 16, kDdsMipCount = 24;
constexpr int kDdsPfSize = 72, kDdsPfFlags = 76, kDdsFourCc = 80, kDdsBitCount = 84;
constexpr int kDdsRedMask = 88, kDdsGreenMask = 92, kDdsBlueMask = 96, kDdsAlphaMask = 100;
constexpr uint32_t kDdsPfRecordSize = 32;
// DDS sides beyond this are no texture this client can draw; refusing them keeps every size
// computation far inside 64 bits.
constexpr int kDdsMaxSide = 1 << 16;

constexpr int kReductionLevels = 5;
// Both tables are indexed by reduction level and read together: a texture is halved until its
// sides fit kLargestAllowed and at least kFewestSkipped levels are gone. At level 3 a 1024x1024
// image loses three levels to reach 128, while a 64x64 one, already small enough, still loses one.
constexpr int kLargestAllowed[kReductionLevels] = {INT_MAX, 512, 256, 128, 128};
constexpr int kFewestSkipped[kReductionLevels] = {0, 0, 0, 1, 2};

// Each level is stored on its own, so a thread reading both during a change may see one new and
// one old value. Negative values are stopped when set, but values past the table only when used,
// so the getters can return more than the last index.
std::atomic<int> g_worldLevel{0};
std::atomic<int> g_characterLevel{0};

constexpr const char* kNoDdsTag = "File Format Error: attempting to load dds from .texture without DDS tag";
constexpr const char* kCantDecode = "cant decode compressed texture";

// The file cannot be read as what it says it is (short, or sizes it does not hold).
void loadError(const char* path) { ErrorFilenamef(path, "Error loading texture file '%s'!", path ? path : ""); }
// The text goes through "%s", so a percent sign in it is never taken as a format.
void report(const char* path, const char* text) { ErrorFilenamef(path, "%s", text); }

bool isDxt(uint32_t format) { return format == kGlDxt1 || format == kGlDxt3 || format == kGlDxt5; }

// Bytes a small image's level takes: a stored format, or a GL format of texBytesForFormat.
int64_t smallLevelBytes(uint32_t format, int64_t w, int64_t h) {
    // texLevelBytes answers for DXT and the stored formats and gives 0 for the rest. Only codes
    // above kTexFmtDdsWhole are then tried as GL formats. The casts to int lose nothing, because
    // texSmallImageParse has already limited both sides to kTexMaxSize.
    int64_t bytes = texLevelBytes(format, w, h);
    if (bytes == 0 && format > kTexFmtDdsWhole) bytes = texBytesForFormat(int(w), int(h), format);
    return bytes;
}

// Bytes still in the file after its position; -1 when the file layer cannot tell (a gzip
// stream's size is that of its compressed bytes).
int64_t bytesLeft(FileWrapper* file) {
    // Callers take -1 as "unknown" and skip their early check; a payload that is too short is then
    // caught by the short read in readBlock.
    if (file->kind == kFileKindGzip || file->kind == kFileKindStuffBuff) return -1;
    const int64_t size = x_fsize(file), at = x_ftell(file);
    if (size < 0 || at < 0) return -1;
    return size > at ? size - at : 0;
}

// count bytes read after head reserved bytes, in memory that grows with what really arrives,
// so that a size no file backs never takes memory; null on a short read.
constexpr int64_t kReadPiece = 1 << 20;
// The caller frees the result with free and must fill the first head bytes, which are left
// uninitialised. With no head, a count of 5 MiB grows the buffer through 1, 2, 4 and 5 MiB. The
// one spare byte keeps the allocation above zero, so a count of 0 returns a real pointer and not
// the null that means failure.
uint8_t* readBlock(FileWrapper* file, int64_t head, int64_t count) {
    int64_t room = head + std::min(count, kReadPiece);
    auto* bytes = static_cast<uint8_t*>(std::malloc(size_t(room) + 1));
    int64_t got = 0;
    while (bytes && got < count) {
        if (head + got == room) {
            room = head + std::min(count, 2 * (room - head));
            auto* grown = static_cast<uint8_t*>(std::realloc(bytes, size_t(room) + 1));
            // A failed realloc leaves the old buffer alive and still held in bytes, so the exit
            // below frees it as it does after a short read.
            if (!grown) break;
            bytes = grown;
        }
        const size_t want = size_t(room - head - got);
        const size_t n = x_fread(bytes + head + got, 1, want, file);
        got += int64_t(n);
        if (n < want) break;
    }
    if (!bytes || got < count) {
        std::free(bytes);
        return nullptr;
    }
    return bytes;
}

// Anything that is not DXT1 or DXT3 comes out as DXT5, so isDxt must have accepted the format
// first.
uint32_t dxtFourCc(uint32_t format) {
    return format == kGlDxt1 ? kFourCcDxt1 : format == kGlDxt3 ? kFourCcDxt3 : kFourCcDxt5;
}

// How an uncompressed format is described in a DDS pixel format record. texWriteFile copies these
// values out, and texDdsFormat recognises them again by flags, bit count and one mask, so a row
// changed here must still match the tests there.
struct PixelFormat {
    uint32_t code, flags, bits, red, green, blue, alpha;
};
constexpr PixelFormat kPixelFormats[] = {
    {kTexFmt8888, kDdsPfRgb | kDdsPfAlpha, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {kTexFmt1555, kDdsPfRgb | kDdsPfAlpha, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {kTexFmt4444, kDdsPfRgb | kDdsPfAlpha, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {kTexFmt888, kDdsPfRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {kTexFmt565, kDdsPfRgb, 16, 0xF800, 0x7E0, 0x1F, 0},
};

}  // namespace

// ---- Header ----

void texHeaderDecode(const uint8_t bytes[kTexHeaderBytes], TexFileHeader* out) {
    // Seven little-endian words, then the alpha byte at 28 and three version bytes at 29 to 31.
    // Nothing is checked here: sizes become signed, so a stored 0xFFFFFFFF reads as -1 and the
    // callers have to refuse it.
    out->header_size = int32_t(endianReadLe32(bytes + 0));
    out->file_size = int32_t(endianReadLe32(bytes + 4));
    out->width = int32_t(endianReadLe32(bytes + 8));
    out->height = int32_t(endianReadLe32(bytes + 12));
    out->flags = endianReadLe32(bytes + 16);
    out->reserved[0] = endianReadLe32(bytes + 20);
    out->reserved[1] = endianReadLe32(bytes + 24);
    out->alpha = bytes[28];
    std::memcpy(out->version, bytes + 29, 3);
}

// The version has no terminating zero, so it is compared as exactly three bytes.
bool texHeaderIsTx2(const TexFileHeader* header) { return !std::memcmp(header->version, kTx2, 3); }

// The block starts with four words: pixel offset, width, height and format, the offset counting
// from the start of the block. The fields are filled before they are checked, so out means
// something only when true is returned.
bool texSmallImageParse(const uint8_t* block, int size, TexSmallImage* out) {
    if (!block || size < kTexSmallImageHead) return false;
    out->offset = int32_t(endianReadLe32(block + 0));
    out->width = int32_t(endianReadLe32(block + 4));
    out->height = int32_t(endianReadLe32(block + 8));
    out->format = endianReadLe32(block + 12);
    if (out->offset < kTexSmallImageHead || out->offset > size) return false;
    if (out->width <= 0 || out->height <= 0 || out->width > kTexMaxSize || out->height > kTexMaxSize) return false;
    // Every level down to 1 x 1 must lie inside the block.
    int64_t need = 0;
    // Each side halves on its own and stops at 1. An 8x4 DXT1 image needs 16 bytes, then 8 each
    // for 4x2, 2x1 and 1x1, so 40 in all. An unknown format gives 0 and is refused, and the size
    // limits keep the loop short.
    for (int64_t w = out->width, h = out->height;; w = std::max<int64_t>(1, w / 2), h = std::max<int64_t>(1, h / 2)) {
        const int64_t level = smallLevelBytes(out->format, w, h);
        if (level == 0) return false;
        need += level;
        if (need > size - out->offset) return false;
        if (w == 1 && h == 1) break;
    }
    return true;
}

// Splits the bytes between the fixed header and the payload into a name and an optional small
// image. The results point into block, so they are valid only as long as it is. A bad small image
// fails the whole block and is not just dropped.
bool texNameBlockParse(const TexFileHeader* header, const uint8_t* block, int blockSize, TexNameBlock* out) {
    *out = TexNameBlock{};
    // The lower bound is tested first, so the subtraction after it cannot overflow on a very
    // negative size.
    if (header->header_size < kTexHeaderBytes || header->header_size - kTexHeaderBytes > kTexMaxHeaderSize) return false;
    if (blockSize != header->header_size - kTexHeaderBytes || blockSize < 1) return false;
    // The name must end inside the block; later code uses it as a C string and would otherwise run
    // past the buffer.
    const void* nul = std::memchr(block, 0, size_t(blockSize));
    if (!nul) return false;
    out->name = reinterpret_cast<const char*>(block);
    out->nameLength = int(static_cast<const uint8_t*>(nul) - block);
    const int rest = blockSize - out->nameLength - 1;
    if (texHeaderIsTx2(header) && rest > 0) {
        TexSmallImage image;
        if (!texSmallImageParse(block + out->nameLength + 1, rest, &image)) return false;
        out->smallImage = block + out->nameLength + 1;
        out->smallImageSize = rest;
    }
    return true;
}

// Returns 0 on success and 1 on failure, the reverse of the payload readers below. The header
// flags are cleared before the file is opened, so a failed read leaves them off, while the other
// fields change only once the header and name block have passed their checks.
int texReadHeader(const char* path, BasicTexture* texture) {
    texture->flags &= ~kTexHeaderFlags;
    FileWrapper* file = fileOpen(path, "rb");
    if (!file) {
        ErrorFilenamef(path, "Error opening texture file '%s'!", path);
        return 1;
    }
    uint8_t head[kTexHeaderBytes];
    TexFileHeader header{};
    if (x_fread(head, 1, sizeof head, file) != sizeof head) {
        x_fclose(file);
        loadError(path);
        return 1;
    }
    texHeaderDecode(head, &header);
    // This bound must hold before the read below, which fills a stack buffer of kTexMaxHeaderSize
    // bytes.
    if (header.header_size > kTexHeaderBytes + kTexMaxHeaderSize) {
        x_fclose(file);
        ErrorFilenamef(path, "Error loading texture file '%s'!  Too large of cached mipmap data, need to bump MAX_HEADER_SIZE.",
                       path);
        return 1;
    }
    // The stored size is signed: one below the header itself (negative ones too) holds no
    // name, and is refused before anything is taken from it.
    if (header.header_size <= kTexHeaderBytes) {
        x_fclose(file);
        ErrorFilenamef(path, "Error loading texture file '%s'!  Header size %d leaves no room for its name.", path,
                       header.header_size);
        return 1;
    }
    // names points into this local buffer, so the small image is copied to the heap further down
    // and not kept by pointer.
    uint8_t block[kTexMaxHeaderSize];
    const int blockSize = header.header_size - kTexHeaderBytes;
    TexNameBlock names;
    if (x_fread(block, 1, size_t(blockSize), file) != size_t(blockSize) ||
        !texNameBlockParse(&header, block, blockSize, &names)) {
        x_fclose(file);
        loadError(path);
        return 1;
    }
    x_fclose(file);

    // header_size counts from the start of the file, so it is also the position where the payload
    // begins; file_size is the length of that payload alone.
    texture->file_pos = header.header_size;
    texture->file_bytes = header.file_size;

    // Folder: below the library root when the stored name holds it, up to the last '/'.
    const char* root = strstri(names.name, kTexLibraryRoot);
    std::string folder = root ? root + std::strlen(kTexLibraryRoot) : names.name;
    // Drops the slashes left after the root. If nothing else remains the folder becomes empty. A
    // rest of "/maps/city/wall.dds" becomes "maps/city/wall.dds" here and "maps/city" on the next
    // line.
    folder.erase(0, folder.find_first_not_of('/') == std::string::npos ? folder.size() : folder.find_first_not_of('/'));
    if (size_t slash = folder.rfind('/'); slash != std::string::npos) folder.erase(slash);
    texture->dirname = stringCacheAdd(folder.c_str());

    const char* slash = std::strrchr(names.name, '/');
    std::string base = slash ? slash + 1 : names.name;
    texture->flags |= texNameNormalize(base.data());
    // The name was edited in place through a raw pointer, so the string's length is set again from
    // its terminator.
    base.resize(std::strlen(base.c_str()));
    texture->name = texNameTableAdd(base.c_str(), texture);

    // A side that is too large is reported, but reading goes on and the texture keeps that size.
    if (header.width > kTexMaxSize || header.height > kTexMaxSize) {
        ErrorFilenamef(path, "Texture Too big - Max tex size is (%dX%d) this one is (%dX%d)\n", kTexMaxSize, kTexMaxSize,
                       header.width, header.height);
    }
    if (header.width <= 0 || header.height <= 0 || header.alpha > 1) {
        FatalErrorFilenamef(path,
                            "Texture file '%s' has a bad size (%dX%d) or alpha byte (%d): the texture tool may still "
                            "be writing it, or the texture is bad.",
                            path, header.width, header.height, header.alpha);
    }
    // Both conditions count: the file's no-alpha flag overrides an alpha byte of 1.
    if (header.alpha == 1 && !(header.flags & kTexFileNoAlpha)) texture->flags |= kTexAlpha;
    if (header.flags & kTexFileBumpMap) texture->flags |= kTexBumpmapFlag;
    // The flag alone is not enough, the name must contain "cubemap" as well, so texture->name has
    // to be set before this test.
    if ((header.flags & kTexFileCubemap) && strstri(texture->name, "cubemap")) texture->flags |= kTexCubemapFlag;
    texture->width = header.width;
    texture->height = header.height;
    // The power-of-two size that holds the image: 300x200 gives 512x256.
    texture->real_width = int32_t(pow2Ceil(header.width));
    texture->real_height = int32_t(pow2Ceil(header.height));
    // Tricks are looked up by folder and normalized base name, so this has to come after both have
    // been worked out.
    const std::string trickName = folder.empty() ? base : folder + "/" + base;
    uint32_t trickFlags = 0;
    const TextureTrick* trick = trickFromTextureName(trickName.c_str(), &trickFlags);
    texture->trick_flags = trickFlags;
    texture->surface = trick && trick->surfaceBit > 0 ? trick->surfaceBit : 0;
    // Frees the small image of an earlier read, so the same texture can have its header read again
    // without a leak. mip_cache must therefore be null or come from malloc.
    std::free(texture->mip_cache);
    texture->mip_cache = nullptr;
    texture->mip_cache_size = 0;
    if (names.smallImage) {
        texture->mip_cache = static_cast<uint8_t*>(std::malloc(size_t(names.smallImageSize)));
        std::memcpy(texture->mip_cache, names.smallImage, size_t(names.smallImageSize));
        texture->mip_cache_size = names.smallImageSize;
    }
    texture->preview_id = 0;
    return 0;
}

// ---- Reduction ----

void texSetReductionLevels(int world, int character) {
    g_worldLevel.store(std::max(0, world));
    g_characterLevel.store(std::max(0, character));
}
int texWorldReductionLevel() { return g_worldLevel.load(); }
int texCharacterReductionLevel() { return g_characterLevel.load(); }
// The console's "reduce_min"; a value below 1 keeps no reduction from halving past one pixel.
int texReduceMinSize() { return std::max(1, int(g_gameVars.reduceMin)); }
// World textures are reduced one level further than characters: n of 0 caps world textures at 512
// and leaves characters whole, and n of -1 turns both off.
void texReduceMip(int n) { texSetReductionLevels(n + 1, n); }

// Counts the top levels to drop and touches no pixels. At level 2 a 1024x256 texture goes to
// 512x128 and then 256x64, so the answer is 2, provided reduce_min is below 128.
int texReductionLevels(int width, int height, bool character) {
    const int level = std::clamp(character ? g_characterLevel.load() : g_worldLevel.load(), 0, kReductionLevels - 1);
    const int smallest = texReduceMinSize();
    int skipped = 0;
    for (;;) {
        if (skipped >= kFewestSkipped[level] && width <= kLargestAllowed[level] && height <= kLargestAllowed[level]) break;
        // Either side reaching the minimum ends the halving, even with the level's goal unmet:
        // with reduce_min at 64, a 1024x64 texture is not reduced at all.
        if (width <= smallest || height <= smallest) break;
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        ++skipped;
    }
    return skipped;
}

// ---- Payloads ----

void ddsInfoDecode(const uint8_t h[kDdsHeaderBytes], DdsInfo* out) {
    out->height = int32_t(endianReadLe32(h + kDdsHeight));
    out->width = int32_t(endianReadLe32(h + kDdsWidth));
    out->mipCount = int32_t(endianReadLe32(h + kDdsMipCount));
    out->pfFlags = endianReadLe32(h + kDdsPfFlags);
    out->fourCC = endianReadLe32(h + kDdsFourCc);
    out->bitCount = endianReadLe32(h + kDdsBitCount);
    out->greenMask = endianReadLe32(h + kDdsGreenMask);
    out->alphaMask = endianReadLe32(h + kDdsAlphaMask);
}

// The four-character code wins whatever the flags say. Otherwise the flags must match exactly, and
// one mask tells 16-bit layouts apart: alpha 0x8000 is 1555, alpha 0xF000 is 4444, and green 0x7E0
// without alpha is 565. 0 means the format is not supported.
uint32_t texDdsFormat(const DdsInfo* info) {
    if (info->fourCC == kFourCcDxt1) return kGlDxt1;
    if (info->fourCC == kFourCcDxt3) return kGlDxt3;
    if (info->fourCC == kFourCcDxt5) return kGlDxt5;
    const uint32_t kind = info->pfFlags & (kDdsPfRgb | kDdsPfAlpha | kDdsPfFourCc);
    if (kind == (kDdsPfRgb | kDdsPfAlpha)) {
        if (info->bitCount == 32 && info->alphaMask == 0xFF000000u) return kTexFmt8888;
        if (info->bitCount == 16 && info->alphaMask == 0x8000u) return kTexFmt1555;
        if (info->bitCount == 16 && info->alphaMask == 0xF000u) return kTexFmt4444;
    } else if (kind == kDdsPfRgb) {
        if (info->bitCount == 24) return kTexFmt888;
        if (info->bitCount == 16 && info->greenMask == 0x7E0u) return kTexFmt565;
    }
    return 0;
}

// DXT sizes round up to whole 4x4 blocks, so a 5x5 DXT1 level takes 2 x 2 blocks, 32 bytes. Other
// rows are packed without padding. 0 stands for an empty size or an unknown format.
int64_t texLevelBytes(uint32_t format, int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return 0;
    switch (format) {
        case kGlDxt1: return ((width + 3) / 4) * ((height + 3) / 4) * 8;
        case kGlDxt3:
        case kGlDxt5: return ((width + 3) / 4) * ((height + 3) / 4) * 16;
        case kTexFmt8888: return width * height * 4;
        case kTexFmt888: return width * height * 3;
        case kTexFmt1555:
        case kTexFmt565:
        case kTexFmt4444: return width * height * 2;
        default: return 0;
    }
}

// levels is a count, and 0 or less gives 0. Three DXT1 levels from 256x256 take 32768 + 8192 +
// 2048 = 43008 bytes.
int64_t texChainBytes(uint32_t format, int width, int height, int levels) {
    int64_t total = 0;
    int64_t w = width, h = height;
    for (int i = 0; i < levels; ++i) {
        total += texLevelBytes(format, w, h);
        w = std::max<int64_t>(1, w / 2);
        h = std::max<int64_t>(1, h / 2);
    }
    return total;
}

// The file must stand at the start of the payload, and it stays open. On success it returns 1 and
// the caller owns out->data, to be released with free; on failure it returns 0 and out stays
// reset. With keepWhole the data begins with the tag and header, otherwise it is pixels only.
int texReadDdsPayload(int payloadSize, FileWrapper* file, TexData* out, bool keepWhole, bool character, const char* path) {
    *out = TexData{};
    char tag[4];
    if (payloadSize < 4 || x_fread(tag, 1, 4, file) != 4) {
        loadError(path);
        return 0;
    }
    if (std::memcmp(tag, kDdsTag, 4)) {
        report(path, kNoDdsTag);
        return 0;
    }
    uint8_t header[kDdsHeaderBytes];
    if (payloadSize < kDdsPayloadHead || x_fread(header, 1, sizeof header, file) != sizeof header) {
        loadError(path);
        return 0;
    }
    DdsInfo info;
    ddsInfoDecode(header, &info);
    const uint32_t format = texDdsFormat(&info);
    if (!format || info.width <= 0 || info.height <= 0 || info.width > kDdsMaxSide || info.height > kDdsMaxSide ||
        info.mipCount < 0) {
        report(path, kCantDecode);
        return 0;
    }
    int64_t dataSize = int64_t(payloadSize) - kDdsPayloadHead;
    int width = info.width, height = info.height, mips = info.mipCount;

    // The top levels the reduction drops; the last level always stays.
    const int skip = texReductionLevels(width, height, character);
    // Dropped levels are skipped by seeking and never loaded. An image with a mip count of 0 or 1
    // keeps its full size, whatever the reduction asks for.
    for (int i = 0; i < skip && mips > 1; ++i) {
        const int64_t level = texLevelBytes(format, width, height);
        if (level > dataSize || x_fseek(file, level, SEEK_CUR) != 0) {
            loadError(path);
            return 0;
        }
        dataSize -= level;
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        --mips;
    }
    // The levels that are left must be in the payload, and the payload in the file.
    int64_t need = 0;
    // A mip count of 0 still needs one level. The loop stops once need passes dataSize, so a huge
    // stored count cannot keep it running.
    for (int i = 0, w = width, h = height; i < std::max(mips, 1) && need <= dataSize; ++i) {
        need += texLevelBytes(format, w, h);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    const int64_t left = bytesLeft(file);
    if (need > dataSize || (left >= 0 && left < dataSize) || dataSize + kDdsPayloadHead > INT32_MAX) {
        loadError(path);
        return 0;
    }
    // The header must describe the image that is left after the skipped levels, because keepWhole
    // passes it on in front of the data.
    endianWriteLe32(header + kDdsWidth, uint32_t(width));
    endianWriteLe32(header + kDdsHeight, uint32_t(height));
    endianWriteLe32(header + kDdsMipCount, uint32_t(mips));

    const int64_t head = keepWhole ? kDdsPayloadHead : 0;
    uint8_t* bytes = readBlock(file, head, dataSize);
    if (!bytes) {
        loadError(path);
        return 0;
    }
    if (keepWhole) {
        std::memcpy(bytes, kDdsTag, 4);
        std::memcpy(bytes + 4, header, kDdsHeaderBytes);
    }
    out->data = bytes;
    out->mip_count = mips;
    out->width = width;
    out->height = height;
    out->format = keepWhole ? kTexFmtDdsWhole : format;
    out->size = int32_t(dataSize + head);
    return 1;
}

// Only for packed three-byte pixels. The image keeps the first rows and columns and the rest is
// black: 300x200 becomes 512x256, with row 1 moving from byte 900 to byte 1536. If memory runs out
// the image stays as it was.
void texPadRgbToPow2(TexData* data) {
    const int w = data->width, h = data->height;
    const int pw = int(pow2Ceil(w)), ph = int(pow2Ceil(h));
    if (!data->data || (pw == w && ph == h)) return;
    const size_t padded = size_t(pw) * size_t(ph) * 3;
    auto* bytes = static_cast<uint8_t*>(std::calloc(padded, 1));
    if (!bytes) return;
    for (int row = 0; row < h; ++row) {
        std::memcpy(bytes + size_t(row) * size_t(pw) * 3, data->data + size_t(row) * size_t(w) * 3, size_t(w) * 3);
    }
    std::free(data->data);
    data->data = bytes;
    data->width = pw;
    data->height = ph;
    data->size = int32_t(padded);
}

int texReadJpegPayload(int payloadSize, FileWrapper* file, TexData* out, const char* path) {
    *out = TexData{};
    const int64_t left = bytesLeft(file);
    if (payloadSize <= 0 || (left >= 0 && left < payloadSize)) {
        loadError(path);
        return 0;
    }
    uint8_t* stream = readBlock(file, 0, payloadSize);
    int width = 0, height = 0;
    uint8_t* pixels = stream ? jpegDecodeRgb(stream, size_t(payloadSize), &width, &height) : nullptr;
    // The compressed stream is finished with whether decoding worked or not, and freeing null is
    // harmless. The decoded pixels are a separate buffer that passes to the caller through out.
    std::free(stream);
    if (!pixels) {
        loadError(path);
        return 0;
    }
    out->data = pixels;
    out->width = width;
    out->height = height;
    out->format = kGlRgb;
    out->size = int32_t(int64_t(width) * height * 3);
    texPadRgbToPow2(out);
    return 1;
}

// An unknown format gives 0, which makes texSmallImageParse refuse the image.
int texBytesForFormat(int width, int height, uint32_t glFormat) {
    const int64_t w = width, h = height;
    switch (glFormat) {
        case kGlLuminanceLegacy:
        case kGlRgb: return int(w * h * 3);
        case kGlRgba:
        case kGlRgba8: return int(w * h * 4);
        case kGlLuminanceAlpha: return int(w * h * 2);
        case kGlDxt1:
        case kGlDxt3:
        case kGlDxt5: return int(texLevelBytes(glFormat, w, h));
        default: return 0;
    }
}

// levels is the index of the last level and not a count, unlike in texChainBytes: a 4x4 RGBA image
// with levels 2 takes 64 + 16 + 4 = 84 bytes.
int texBytesForMips(int width, int height, uint32_t glFormat, int levels) {
    int total = 0;
    for (int i = 0; i <= levels; ++i) {
        total += texBytesForFormat(width, height, glFormat);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    return total;
}

// Reads the pixels as well as the header, and the world reduction applies, so the size in out can
// be smaller than the one stored in the file. A null folder means name is already a full path. The
// caller owns out->data when 1 is returned.
int texReadHeaderOnly(const char* name, const char* folder, TexData* out) {
    *out = TexData{};
    std::string path = folder ? std::string(kTexLibraryRoot) + "/" + folder + "/" + name + ".texture" : name;
    FileWrapper* file = fileOpen(path.c_str(), "rb");
    uint8_t head[kTexHeaderBytes];
    TexFileHeader header{};
    const bool unsupported = nocase::endsWith(name, ".tga") || nocase::endsWith(name, ".jpg");
    bool read = file && !unsupported && x_fread(head, 1, sizeof head, file) == sizeof head;
    if (read) {
        texHeaderDecode(head, &header);
        // Jumps over the name and any small image without parsing them, since only the payload is
        // wanted.
        read = header.header_size >= kTexHeaderBytes && x_fseek(file, header.header_size, SEEK_SET) == 0;
    }
    if (!read) {
        if (file) loadError(path.c_str());
    } else {
        texReadDdsPayload(header.file_size, file, out, false, false, path.c_str());
    }
    if (file) x_fclose(file);
    if (!out->data) consolePrintf("Warning: Error loading texture_library/%s/%s.texture\n", folder ? folder : "", name);
    return out->data ? 1 : 0;
}

// ---- Writing ----

int texWriteFile(const TexData* data, const char* path) {
    // pf stays null for DXT data, and that choice is used again when the pixel format record is
    // filled. Formats in neither group are refused, such as the kGlRgb that texReadJpegPayload
    // produces.
    const PixelFormat* pf = nullptr;
    for (const PixelFormat& f : kPixelFormats) {
        if (f.code == data->format) pf = &f;
    }
    if (!pf && !isDxt(data->format)) {
        ErrorFilenamef(path, "%s", kCantDecode);
        return 0;
    }
    // The sum is made in 64 bits, so a size near the int limit cannot wrap. The size is not
    // compared with the width, height and format, so the caller must supply one that fits them.
    if (!data->data || data->size < 0 || data->width <= 0 || data->height <= 0 ||
        int64_t(data->size) + kDdsPayloadHead > INT32_MAX) {
        ErrorFilenamef(path, "Cannot write texture file '%s': no image", path);
        return 0;
    }
    // The stored name is the path with the extension of its last component made ".dds"; a
    // name without one is stored as it is.
    std::string name = path;
    const size_t folderEnd = name.find_last_of("/\\");
    // The search starts after the last slash so that dots in folder names are left alone:
    // "maps/v1.2/wall.tga" is stored as "maps/v1.2/wall.dds". It takes the first dot found there,
    // so "wall.a.tga" becomes "wall.dds".
    const size_t dot = name.find('.', folderEnd == std::string::npos ? 0 : folderEnd + 1);
    if (dot != std::string::npos) name.replace(dot, std::string::npos, ".dds");
    // The same limit, terminator included, that the reader puts on its name block.
    if (name.size() + 1 > size_t(kTexMaxHeaderSize)) {
        ErrorFilenamef(path, "Cannot write texture file '%s': the name is too long", path);
        return 0;
    }

    // The buffer starts zeroed, so header fields not written below, such as the flags, are stored
    // as 0. For the name "a.dds" and 100 data bytes, the header size is 32 + 6 = 38, the payload
    // size 228 and the whole file 266 bytes.
    std::vector<uint8_t> bytes(size_t(kTexHeaderBytes) + name.size() + 1 + kDdsPayloadHead + size_t(data->size), 0);
    uint8_t* p = bytes.data();
    endianWriteLe32(p + 0, uint32_t(name.size() + 1 + kTexHeaderBytes));
    endianWriteLe32(p + 4, uint32_t(data->size + kDdsPayloadHead));
    endianWriteLe32(p + 8, uint32_t(data->width));
    endianWriteLe32(p + 12, uint32_t(data->height));
    p[28] = 1;
    std::memcpy(p + 29, kTx2, 3);
    std::memcpy(p + kTexHeaderBytes, name.c_str(), name.size() + 1);
    uint8_t* dds = p + kTexHeaderBytes + name.size() + 1;
    std::memcpy(dds, kDdsTag, 4);
    uint8_t* h = dds + 4;
    endianWriteLe32(h + kDdsSize, kDdsHeaderBytes);
    endianWriteLe32(h + kDdsHeight, uint32_t(data->height));
    endianWriteLe32(h + kDdsWidth, uint32_t(data->width));
    endianWriteLe32(h + kDdsLinearSize, uint32_t(data->size));
    // The chain's length travels with it: without it a reader keeps only the first level.
    endianWriteLe32(h + kDdsMipCount, uint32_t(std::max(0, data->mip_count)));
    endianWriteLe32(h + kDdsPfSize, kDdsPfRecordSize);
    if (pf) {
        endianWriteLe32(h + kDdsPfFlags, pf->flags);
        endianWriteLe32(h + kDdsBitCount, pf->bits);
        endianWriteLe32(h + kDdsRedMask, pf->red);
        endianWriteLe32(h + kDdsGreenMask, pf->green);
        endianWriteLe32(h + kDdsBlueMask, pf->blue);
        endianWriteLe32(h + kDdsAlphaMask, pf->alpha);
    } else {
        // Bit count and masks stay 0 for DXT, since texDdsFormat needs only the code to recognise
        // it.
        endianWriteLe32(h + kDdsPfFlags, kDdsPfFourCc);
        endianWriteLe32(h + kDdsFourCc, dxtFourCc(data->format));
    }
    if (data->size) std::memcpy(h + kDdsHeaderBytes, data->data, size_t(data->size));

    char disk[kFileDiskPathSize];
    // The whole file is built in memory first, so every check on the image and its name has passed
    // before the disk is touched.
    if (!fileLocateWrite(path, disk, sizeof disk) || !fileWriteReplacing(disk, bytes.data(), bytes.size())) {
        ErrorFilenamef(path, "Cannot write texture file '%s'", path);
        return 0;
    }
    return 1;
}
