// Model records of geometry files, the decoding of their packed arrays and the data-area read.
#include "anim/model.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "anim/geo.h"
#include "file/file.h"
#include "net/endian.h"
#include "system/error.h"

namespace {

// Turns a geometry file's packed model records into Model structs and decodes their arrays.
// initModel reads a record and leaves its blocks as offsets, geoReadModelData later loads the data
// area and turns the offsets into pointers, and geoUnpack inflates a block where needed and runs
// the delta decoder on it. The decoder has a fast loop for the bulk of a stream and a checked one
// for its end. Block data, pivot and bone pointers lead into the loaded buffer, so it must outlive
// their use.
constexpr size_t kUnpackStackBytes = 10000;   // small blocks inflate on the stack

// Offsets of the versioned record (versions 3 to 7; version 8 inserts one word at 24).
constexpr int kRecordBlocksV3 = 104;
// Eight blocks of three words follow the 104 bytes before them: 104 + 8 * 12 = 200.
constexpr int kRecordTailV3 = 200;

int32_t rd32(const uint8_t* p) { return static_cast<int32_t>(endianReadLe32(p)); }
float rdf(const uint8_t* p) {
    // The bits are copied, because reading an integer through a float pointer is undefined in C++.
    uint32_t bits = endianReadLe32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
void rdVec3(const uint8_t* p, Vec3 out) {
    for (int i = 0; i < 3; ++i) out[i] = rdf(p + 4 * i);
}
void rdBlock(const uint8_t* p, PackedBlock* block) {
    block->packedSize = rd32(p);
    block->unpackedSize = rd32(p + 4);
    block->offset = rd32(p + 8);
    // Stays null until geoReadModelData has loaded the data area; geoUnpack fails on such a block
    // if it has a size.
    block->data = nullptr;
}

// One inflate stream a thread (the main and loader threads both inflate), reset for each
// block instead of set up anew.
struct ThreadInflate {
    // The zeroed stream matters: inflateInit2 reads its allocator fields, and null there selects
    // zlib's own.
    z_stream stream{};
    bool ready = false;
    ~ThreadInflate() {
        if (ready) inflateEnd(&stream);
    }
};
ThreadInflate& threadInflate() {
    static thread_local ThreadInflate s;
    return s;
}

// What a 2-bit code announces: its payload bytes, the mask of the little-endian word that holds
// the delta, and the bias taken off it (code 3: the whole word, as it is).
constexpr uint8_t kCodeBytes[4] = {0, 1, 2, 4};
constexpr uint32_t kCodeMask[4] = {0, 0xFFu, 0xFFFFu, 0xFFFFFFFFu};
constexpr int32_t kCodeBias[4] = {0, 127, 32767, 0};

inline uint32_t loadWord(const uint8_t* p) {
    uint32_t w;
    // The payload has no alignment, so the word is copied rather than read through a cast pointer.
    std::memcpy(&w, p, sizeof w);
    return HostIsLittleEndian ? w : endianReadLe32(p);
}

// One value of the delta stream from the word at its payload (which may run past the payload
// for codes below 3, but never past what the caller made readable).
template <GeoUnpackKind kKind>
inline void decodeWord(unsigned code, uint32_t word, float scale, float& flast, int32_t& ilast, uint8_t* out) {
    // The mask drops bytes that belong to the next payload. With code 1 a byte of 130 means 130 -
    // 127 = 3, and a byte of 0 means -127. The integer kinds add 1 more, so code 0 turns 7 into 8
    // without any payload, which makes runs of rising indices cheap.
    const int32_t delta = static_cast<int32_t>(word & kCodeMask[code]) - kCodeBias[code];
    if constexpr (kKind == kGeoUnpackFloat) {
        if (code == 3) {
            // Raw float bits, unscaled.
            float raw;
            std::memcpy(&raw, &word, sizeof raw);
            flast += raw;
        } else {
            // Short codes carry fixed-point steps, which the stream's scale turns back into
            // floats.
            flast += static_cast<float>(delta) * scale;
        }
        std::memcpy(out, &flast, sizeof flast);
    } else {
        // Unsigned arithmetic: a damaged stream may overflow, which must wrap, not trap.
        ilast = static_cast<int32_t>(static_cast<uint32_t>(ilast) + static_cast<uint32_t>(delta) + 1u);
        if constexpr (kKind == kGeoUnpackInt32) {
            std::memcpy(out, &ilast, sizeof ilast);
        } else {
            // Only the output is cut to 16 bits; the running value goes on in 32.
            uint16_t v = static_cast<uint16_t>(ilast);
            std::memcpy(out, &v, sizeof v);
        }
    }
}

// Where the four payloads of one code byte begin, and their total: the four values of a byte
// decode independently, and the read position moves once a byte instead of once a value.
struct CodeGroup {
    uint8_t offset[4];
    uint8_t total;
};
// Codes are read from the lowest bits up. Byte 0xE4 holds codes 0, 1, 2 and 3, whose payloads
// start at 0, 0, 1 and 3 and take 7 bytes together. The largest total is 16, so a byte is wide
// enough.
constexpr std::array<CodeGroup, 256> makeCodeGroups() {
    std::array<CodeGroup, 256> groups{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        uint8_t at = 0;
        for (int k = 0; k < 4; ++k) {
            groups[byte].offset[k] = at;
            at = static_cast<uint8_t>(at + kCodeBytes[(byte >> (2 * k)) & 3]);
        }
        groups[byte].total = at;
    }
    return groups;
}
constexpr std::array<CodeGroup, 256> kCodeGroups = makeCodeGroups();

// The bulk of a stream: whole runs of code bytes that hold a whole number of elements (one byte
// for one or two components, three for three), unrolled so that each component's running value
// stays in a register. Answers the values decoded; moves p past their payload.
template <GeoUnpackKind kKind, int kComponents>
size_t unpackBulk(uint8_t* dest, size_t values, const uint8_t* codes, const uint8_t*& p, const uint8_t* end,
                  float scale, float* flast, int32_t* ilast) {
    constexpr size_t kOut = kKind == kGeoUnpackInt16 ? 2 : 4;
    // Three code bytes hold 12 values, which is four elements of three components; one byte holds
    // four elements of one component or two elements of two.
    constexpr int kBytes = kComponents == 3 ? 3 : 1;
    constexpr size_t kValues = 4 * kBytes;
    float f[kComponents] = {};
    int32_t n[kComponents] = {};
    size_t j = 0;
    // Four payloads take at most 16 bytes, and a whole word is loaded even for a short code. The
    // last word starts at offset 12 at the latest, so 16 readable bytes for each code byte keep
    // every load inside the stream.
    while (j + kValues <= values && end - p >= 16 * kBytes) {
#pragma GCC unroll 3
        for (int b = 0; b < kBytes; ++b) {
            // A code byte covers four values, so j / 4 is its index.
            const unsigned byte = codes[(j >> 2) + b];
            const CodeGroup& group = kCodeGroups[byte];
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k) {
                // With three components, the first value of the second code byte is value 4, and 4
                // % 3 = 1 makes it the second component of the second element.
                const int c = (b * 4 + k) % kComponents;
                decodeWord<kKind>((byte >> (2 * k)) & 3, loadWord(p + group.offset[k]), scale, f[c], n[c],
                                  dest + (j + b * 4 + k) * kOut);
            }
            p += group.total;
        }
        j += kValues;
    }
    // The running values go back to the caller, whose checked loop continues from them.
    for (int c = 0; c < kComponents; ++c) {
        flast[c] = f[c];
        ilast[c] = n[c];
    }
    return j;
}

template <GeoUnpackKind kKind>
int unpackDeltas(uint8_t* dest, size_t values, const uint8_t* coded, size_t codedSize,
                 int components) {
    constexpr size_t kOut = kKind == kGeoUnpackInt16 ? 2 : 4;
    // Two bits a value, rounded up to whole bytes: 9 values need 18 bits and so 3 bytes.
    const size_t codeBytes = (2 * values + 7) / 8;
    // One byte more is needed for the scale that follows the codes. A stream too short for both
    // leaves zeros rather than unset memory.
    if (codedSize < codeBytes + 1) {
        std::memset(dest, 0, values * kOut);
        return -1;
    }
    // The byte after the codes is a power of two to divide by: 3 gives a scale of 1/8. The mask
    // keeps the shift below 32, as a larger one would be undefined.
    const float scale = 1.0f / static_cast<float>(1u << (coded[codeBytes] & 31));
    const uint8_t* p = coded + codeBytes + 1;
    const uint8_t* const end = coded + codedSize;
    float flast[3] = {0, 0, 0};
    int32_t ilast[3] = {0, 0, 0};
    size_t j;
    // The component count has to be 1, 2 or 3, since the running arrays hold three values and the
    // default case decodes three.
    switch (components) {
    case 1: j = unpackBulk<kKind, 1>(dest, values, coded, p, end, scale, flast, ilast); break;
    case 2: j = unpackBulk<kKind, 2>(dest, values, coded, p, end, scale, flast, ilast); break;
    default: j = unpackBulk<kKind, 3>(dest, values, coded, p, end, scale, flast, ilast); break;
    }
    // The rest, checked value by value; the bulk ends on an element boundary.
    for (int c = 0; j < values; ++j) {
        const unsigned code = (coded[j >> 2] >> (2 * (j & 3))) & 3;
        const size_t need = kCodeBytes[code];
        if (static_cast<size_t>(end - p) < need) {
            // Values decoded so far stay in dest, and the rest is zeroed before the failure is
            // answered.
            std::memset(dest + j * kOut, 0, (values - j) * kOut);
            return -1;
        }
        // Near the end a full word may not be readable, so just the payload is copied into a
        // zeroed word.
        uint8_t word[4] = {0, 0, 0, 0};
        std::memcpy(word, p, need);
        decodeWord<kKind>(code, loadWord(word), scale, flast[c], ilast[c], dest + j * kOut);
        p += need;
        if (++c == components) c = 0;
    }
    // The answer is the number of bytes used, counting the codes and the scale byte.
    return static_cast<int>(p - coded);
}

size_t unpackElementBytes(GeoUnpackKind kind) { return kind == kGeoUnpackInt16 ? 2 : 4; }

}  // namespace

int modelRecordMinSize(int version) {
    // A sum ends with the last field that initModel reads for the version, the two bytes of
    // boneId. Version 7 has one more block and 12 bytes of distances before it: 200 + 12 + 12 + 2
    // = 226. An unknown version gives 0.
    switch (version) {
    case 0:
    case 2: return kModelRecordSizeOld;
    case 3:
    case 5: return kRecordTailV3 + 2;
    case 4: return kRecordTailV3 + 24 + 2;
    case 7: return kRecordTailV3 + kPackedBlockBytes + 12 + 2;
    case 8: return kRecordTailV3 + 4 + 2 * kPackedBlockBytes + 12 + 2;
    default: return 0;
    }
}

int initModel(int version, const uint8_t* r, Model* model, const char* modelNames,
              const TexId* texIds) {
    int32_t nameOffset, texIdxOffset;
    int length;
    // The record must be readable for modelRecordMinSize(version) bytes, as nothing is checked
    // here. Fields that a version lacks, such as reductions before version 7, are left untouched,
    // so the caller has to clear the model first.
    if (version < 3) {
        model->flags = endianReadLe32(r + 0);
        model->radius = rdf(r + 4);
        model->texCount = rd32(r + 12);
        model->boneId = endianReadLe16(r + 16);
        model->loadState = r[19];
        model->boneInfoOffset = rd32(r + 20);
        model->vertexCount = rd32(r + 28);
        model->triangleCount = rd32(r + 32);
        texIdxOffset = rd32(r + 36);
        for (int i = 0; i < kModelGridWords; ++i) model->grid[i] = endianReadLe32(r + 40 + 4 * i);
        nameOffset = rd32(r + 80);
        model->altPivotOffset = rd32(r + 84);
        rdVec3(r + 92, model->scale);
        rdVec3(r + 104, model->min);
        rdVec3(r + 116, model->max);
        rdBlock(r + 132, &model->tris);
        rdBlock(r + 144, &model->verts);
        rdBlock(r + 156, &model->norms);
        rdBlock(r + 168, &model->sts);
        rdBlock(r + 180, &model->weights);
        rdBlock(r + 192, &model->matidxs);
        rdBlock(r + 204, &model->gridBlock);
        length = kModelRecordSizeOld;
    } else {
        // The word that version 8 inserts at 24 moves what follows it by four bytes.
        const int shift = version >= 8 ? 4 : 0;
        // These versions store their own record length, which is handed back in place of a fixed
        // size.
        length = rd32(r + 0);
        model->flags = 0;
        model->radius = rdf(r + 4);
        model->texCount = rd32(r + 8);
        model->boneInfoOffset = rd32(r + 12);
        model->vertexCount = rd32(r + 16);
        model->triangleCount = rd32(r + 20);
        if (version >= 8) model->reflectionQuadCount = rd32(r + 24);
        texIdxOffset = rd32(r + 24 + shift);
        for (int i = 0; i < kModelGridWords; ++i) {
            model->grid[i] = endianReadLe32(r + 28 + shift + 4 * i);
        }
        nameOffset = rd32(r + 60 + shift);
        model->altPivotOffset = rd32(r + 64 + shift);
        rdVec3(r + 68 + shift, model->scale);
        rdVec3(r + 80 + shift, model->min);
        rdVec3(r + 92 + shift, model->max);
        const uint8_t* b = r + kRecordBlocksV3 + shift;
        PackedBlock* blocks[] = {&model->tris, &model->verts,   &model->norms,   &model->sts,
                                 &model->sts2, &model->weights, &model->matidxs, &model->gridBlock};
        for (int i = 0; i < 8; ++i) rdBlock(b + i * kPackedBlockBytes, blocks[i]);
        // What stands between the blocks and boneId depends on the version, so tail is moved past
        // it before boneId is read.
        const uint8_t* tail = r + kRecordTailV3 + shift;
        switch (version) {
        case 4: tail += 24; break;
        case 7:
            rdBlock(tail, &model->reductions);
            for (int i = 0; i < 3; ++i) model->lodDistances[i] = rdf(tail + 12 + 4 * i);
            tail += 24;
            break;
        case 8:
            rdBlock(tail, &model->reductions);
            rdBlock(tail + 12, &model->reflectionQuads);
            for (int i = 0; i < 3; ++i) model->lodDistances[i] = rdf(tail + 24 + 4 * i);
            tail += 36;
            break;
        default: break;
        }
        model->boneId = endianReadLe16(tail);
    }
    // Older versions have no distances. The negative value makes the automatic band rule stop at
    // its first step.
    if (version < 7) model->lodDistances[0] = model->lodDistances[1] = model->lodDistances[2] = -1.0f;
    // The name is not copied, so modelNames must live as long as the model; the same goes for
    // texIds.
    model->name = modelNames + nameOffset;
    // The offset counts bytes in the file and the pointer counts entries, so 8 becomes entry 2.
    model->texIdx = texIds + texIdxOffset / 4;
    return length;
}

bool geoUncompress(const char* fileName, const char* modelName, void* dest, size_t destSize,
                   const void* source, size_t sourceSize) {
    (void)fileName;
    (void)modelName;
    // zlib counts its input and output in 32-bit fields, which a larger size would not fit.
    if (destSize > 0xFFFFFFFFu || sourceSize > 0xFFFFFFFFu) return false;
    ThreadInflate& s = threadInflate();
    if (!s.ready) {
        if (inflateInit2(&s.stream, MAX_WBITS) != Z_OK) return false;
        // Set only after a successful set-up, so a failed one is tried again at the next call and
        // the destructor does not end a stream that was never begun.
        s.ready = true;
    } else if (inflateReset(&s.stream) != Z_OK) {
        return false;
    }
    s.stream.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    s.stream.avail_in = static_cast<uInt>(sourceSize);
    s.stream.next_out = static_cast<Bytef*>(dest);
    s.stream.avail_out = static_cast<uInt>(destSize);
    int ret = inflate(&s.stream, Z_FINISH);
    // Success needs dest to be filled completely, so destSize must be the exact unpacked size or
    // less; a stream that ends early fails.
    return (ret == Z_OK || ret == Z_STREAM_END) && s.stream.avail_out == 0;
}

size_t geoDeltaMinBytes(int count, int components) {
    if (count <= 0 || components <= 0) return 0;
    // Ten elements of three components are 30 values: 60 bits round up to 8 bytes, and the scale
    // byte makes 9.
    return (2 * static_cast<size_t>(count) * components + 7) / 8 + 1;
}

int geoUnpackDeltas(void* dest, int count, const uint8_t* coded, size_t codedSize, int components,
                    GeoUnpackKind kind) {
    // Nothing to decode counts as success with 0 bytes used, not as a failure.
    if (count <= 0 || components <= 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(dest);
    size_t values = static_cast<size_t>(count) * components;
    switch (kind) {
    case kGeoUnpackFloat: return unpackDeltas<kGeoUnpackFloat>(out, values, coded, codedSize, components);
    case kGeoUnpackInt32: return unpackDeltas<kGeoUnpackInt32>(out, values, coded, codedSize, components);
    default: return unpackDeltas<kGeoUnpackInt16>(out, values, coded, codedSize, components);
    }
}

bool geoUnpack(const char* modelName, const PackedBlock* block, void* dest, int components,
               int count, GeoUnpackKind kind, const char* fileName) {
    // An array the model does not have: the answer is true and dest is left as it was.
    if (!block->unpackedSize) return true;
    size_t destBytes = count > 0 && components > 0
                           ? static_cast<size_t>(count) * components * unpackElementBytes(kind)
                           : 0;
    // Also covers a model whose data area was not loaded. dest is zeroed on failure, so a caller
    // that goes on does not read unset values.
    if (!block->data || block->unpackedSize < 0 || block->packedSize < 0) {
        std::memset(dest, 0, destBytes);
        return false;
    }
    size_t codedSize = static_cast<size_t>(block->unpackedSize);
    const uint8_t* coded = block->data;
    uint8_t stackScratch[kUnpackStackBytes];
    // A packed size of 0 means the block is stored without compression, and its deltas are decoded
    // straight from the data area.
    if (block->packedSize) {
        uint8_t* scratch = stackScratch;
        if (codedSize > kUnpackStackBytes) {
            // Large blocks reuse one buffer a thread: a fresh one would be mapped and faulted in
            // page by page for every array.
            static thread_local std::vector<uint8_t> heapScratch;
            // The buffer grows and does not shrink. Its content is used up before this function
            // returns, so the next call on the thread may overwrite it.
            if (heapScratch.size() < codedSize) heapScratch.resize(codedSize);
            scratch = heapScratch.data();
        }
        if (!geoUncompress(fileName, modelName, scratch, codedSize, block->data,
                           static_cast<size_t>(block->packedSize))) {
            std::memset(dest, 0, destBytes);
            return false;
        }
        coded = scratch;
    }
    return geoUnpackDeltas(dest, count, coded, codedSize, components, kind) >= 0;
}

GeoDataRead geoReadModelData(GeoLoadData* gld) {
    // A second call finds the buffer and does nothing, which keeps pointers into it valid.
    if (gld->dataBuffer) return kGeoDataReadOk;
    FileWrapper* file = gld->file;
    // The open file is taken out of gld because it is closed below whether or not the read
    // succeeds. Without one, the file is opened by name.
    gld->file = nullptr;
    if (!file) file = fileOpen(gld->name, "rb");
    if (!file) return kGeoDataCannotOpen;
    size_t size = static_cast<size_t>(gld->dataSize);
    // malloc(0) may answer null, so at least one byte is requested.
    uint8_t* buffer = static_cast<uint8_t*>(malloc(size ? size : 1));
    bool ok = x_fseek(file, 0, SEEK_SET) == 0 && x_fseek(file, gld->dataOffset, SEEK_SET) == 0 &&
              x_fread(buffer, 1, size, file) == size;
    x_fclose(file);
    if (!ok) {
        // The file changed since its header was read: its models stay without data.
        free(buffer);
        return kGeoDataShort;
    }
    // From here gld holds the buffer; the models below just point into it.
    gld->dataBuffer = buffer;
    for (int i = 0; i < gld->header.modelCount; ++i) {
        Model* model = &gld->header.firstModel[i];
        modelForEachBlock(model, [buffer](PackedBlock* b) {
            // Block offsets count from the start of the data area, not of the file. An empty block
            // keeps its null pointer.
            if (b->unpackedSize) b->data = buffer + b->offset;
        });
        if (model->altPivotOffset) model->altPivotInfo = buffer + model->altPivotOffset;
        // Offset 0 stands for no bone info, as it does for the alternate pivots above.
        if (model->boneInfoOffset) {
            uint8_t* info = buffer + model->boneInfoOffset;
            // These two words are filled in at run time, so whatever the file holds there is
            // cleared in the loaded copy.
            std::memset(info + kBoneInfoRuntimeOffset0, 0, 4);
            std::memset(info + kBoneInfoRuntimeOffset1, 0, 4);
            model->boneInfo = info;
        }
    }
    return kGeoDataReadOk;
}

// Reporting is separate from reading, so geoReadModelData can be called without raising an error
// message and its result reported later.
void geoReportDataRead(const GeoLoadData* gld, GeoDataRead result) {
    if (result == kGeoDataCannotOpen) ErrorFilenamef(gld->name, "Could not open GeoLoadData file %s", gld->name);
    else if (result == kGeoDataShort) ErrorFilenamef(gld->name, "Bad file size.");
}

bool geoLoadModelData(GeoLoadData* gld) {
    GeoDataRead result = geoReadModelData(gld);
    geoReportDataRead(gld, result);
    return result == kGeoDataReadOk;
}
