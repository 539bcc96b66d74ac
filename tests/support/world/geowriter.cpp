// Geometry file writer for tests, fuzz seeds and benchmarks.
#include "support/world/geowriter.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace vtrtest {

// Writes the low byte first by shifting, so the result does not depend on the host's byte order:
// 0x1234 becomes 34 12.
void putU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putF32(std::string& out, float v) {
    uint32_t bits;
    // Copies the bit pattern, so negative zero and NaN values pass through unchanged.
    std::memcpy(&bits, &v, 4);
    putU32(out, bits);
}
// Overwrites four bytes already in the string, for values known only after what follows them is
// written; at + 4 must not exceed the string's size.
void setU32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string geoCompress(const std::string& bytes) {
    // compressBound gives the worst-case size, so the buffer suffices even for data that does not
    // shrink. compress2 then replaces size with the real length, and the string is cut to it.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    out.resize(size);
    return out;
}

namespace {

// Puts a 2-bit code in the table, four to a byte with the lowest bits first: j = 5 with code 2
// adds 0x08 to byte 1. The bits are only ORed in, so the table must start zeroed and each j be set
// once.
void setCode(std::string& codes, size_t j, unsigned code) {
    codes[j / 4] = static_cast<char>(static_cast<uint8_t>(codes[j / 4]) | (code << (2 * (j % 4))));
}

}  // namespace

// Codes each value as the difference from the previous one of the same component, starting from 0.
// The result is the table of 2-bit codes, one byte of scaleExp, then the payload, where codes 0 to
// 3 take 0, 1, 2 and 4 bytes. components must be at least 1, as it is used as a divisor.
std::string geoEncodeFloatDeltas(const std::vector<float>& values, int components, int scaleExp,
                                 std::vector<float>* expected) {
    const size_t n = values.size();
    // Rounds up to whole bytes: five values need 10 bits, so 2 bytes.
    std::string codes((2 * n + 7) / 8, '\0');
    std::string payload;
    const float scale = 1.0f / static_cast<float>(1u << (scaleExp & 31));
    std::vector<float> last(components, 0.0f);
    if (expected) expected->clear();
    for (size_t j = 0; j < n; ++j) {
        float& running = last[j % components];
        const float target = values[j];
        const float d = target - running;
        // The delta in steps of the scale. A short form is taken only if it lands exactly on the
        // target. With scaleExp 8, a step from 0 to 0.5 is q = 128 and fits one byte, while 0.1 is
        // 25.6 steps, rounds to 26, misses the target and goes out as a raw float.
        const double q = std::nearbyint(static_cast<double>(d) / scale);
        if (d == 0.0f) {
            setCode(codes, j, 0);
        } else if (q >= -127 && q <= 128 && running + static_cast<float>(q) * scale == target) {
            setCode(codes, j, 1);
            // The bias of 127 moves -127..128 onto 0..255, so q = 128 is stored as 255; the
            // two-byte form does the same with 32767.
            payload.push_back(static_cast<char>(static_cast<int>(q) + 127));
            running += static_cast<float>(static_cast<int>(q)) * scale;
        } else if (q >= -32767 && q <= 32768 && running + static_cast<float>(q) * scale == target) {
            setCode(codes, j, 2);
            putU16(payload, static_cast<uint16_t>(static_cast<int>(q) + 32767));
            running += static_cast<float>(static_cast<int>(q)) * scale;
        } else {
            setCode(codes, j, 3);
            putF32(payload, d);
            // Adds the delta rather than assigning the target, because float addition may round.
            // running thus holds what adding up the written deltas gives, so later deltas correct
            // the error instead of piling it up, and expected receives these values.
            running += d;
        }
        if (expected) expected->push_back(running);
    }
    return codes + static_cast<char>(scaleExp) + payload;
}

// Works like the float form, but takes one more off each delta, so code 0 means "previous plus
// one". A single triangle {0, 1, 2} with 3 components has deltas -1, 0 and 1, and becomes 11 00 7E
// 80: the codes, the zero byte, then 126 and 128.
std::string geoEncodeIntDeltas(const std::vector<int32_t>& values, int components) {
    const size_t n = values.size();
    std::string codes((2 * n + 7) / 8, '\0');
    std::string payload;
    std::vector<int32_t> last(components, 0);
    for (size_t j = 0; j < n; ++j) {
        int32_t& running = last[j % components];
        // Computed in 64 bits, since the difference of two 32-bit values can overflow an int. The
        // four-byte form keeps the low 32 bits, which is enough for addition that wraps.
        const int64_t d = int64_t(values[j]) - running - 1;
        if (d == 0) {
            setCode(codes, j, 0);
        } else if (d >= -127 && d <= 128) {
            setCode(codes, j, 1);
            payload.push_back(static_cast<char>(d + 127));
        } else if (d >= -32767 && d <= 32768) {
            setCode(codes, j, 2);
            putU16(payload, static_cast<uint16_t>(d + 32767));
        } else {
            setCode(codes, j, 3);
            putU32(payload, static_cast<uint32_t>(d));
        }
        running = values[j];
    }
    // The zero byte stands where the float form has its scale exponent, so both kinds of stream
    // have the same shape.
    return codes + '\0' + payload;
}

// Writes the step count and a 16-byte entry for each step, then up to five delta streams. Each
// stream joins the data of all steps, so its deltas run on across step borders and a step cannot
// be decoded without those before it.
std::vector<uint8_t> geoWriteReductions(const std::vector<GeoReductionStep>& steps, int scaleExp) {
    std::string out;
    putU32(out, static_cast<uint32_t>(steps.size()));
    std::vector<int32_t> merges, mergeTris, changes;
    std::vector<float> positions, sts;
    for (const GeoReductionStep& s : steps) {
        putU32(out, static_cast<uint32_t>(s.trianglesLeft));
        putF32(out, s.error);
        putU32(out, static_cast<uint32_t>(s.merges.size()));
        putU32(out, static_cast<uint32_t>(s.changes.size()));
        for (const auto& m : s.merges) merges.insert(merges.end(), m.begin(), m.end());
        mergeTris.insert(mergeTris.end(), s.mergeTris.begin(), s.mergeTris.end());
        changes.insert(changes.end(), s.changes.begin(), s.changes.end());
        positions.insert(positions.end(), s.positions.begin(), s.positions.end());
        sts.insert(sts.end(), s.sts.begin(), s.sts.end());
    }
    // An empty stream is left out altogether, as the encoder would still give one byte for it. No
    // stream's length is recorded here.
    if (!merges.empty()) out += geoEncodeIntDeltas(merges, 3);
    if (!mergeTris.empty()) out += geoEncodeIntDeltas(mergeTris, 1);
    if (!changes.empty()) out += geoEncodeIntDeltas(changes, 1);
    if (!positions.empty()) out += geoEncodeFloatDeltas(positions, 3, scaleExp);
    if (!sts.empty()) out += geoEncodeFloatDeltas(sts, 2, scaleExp);
    return std::vector<uint8_t>(out.begin(), out.end());
}

// Lays out 12-byte cells, then 32-byte child tables for the cells that have children, then the
// 16-bit triangle lists. The first two loops assign offsets and the later ones write in that same
// order, so a change to one side needs the same change to the other. With two cells, the first
// parent of the second and the second holding three triangles, the child table is at 24, the list
// at 56 and the end at 62.
std::vector<uint8_t> geoWriteCellTree(const std::vector<GeoGridCell>& cells) {
    const size_t cellBytes = 12;
    size_t at = cells.size() * cellBytes;
    std::vector<uint32_t> childAt(cells.size(), 0), indexAt(cells.size(), 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        bool any = false;
        for (int c : cells[i].children) any = any || c >= 0;
        if (any) {
            childAt[i] = static_cast<uint32_t>(at);
            at += 32;
        }
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].tris.empty()) continue;
        indexAt[i] = static_cast<uint32_t>(at);
        at += 2 * cells[i].tris.size();
    }
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) {
        putU32(out, childAt[i]);
        putU32(out, indexAt[i]);
        putU32(out, static_cast<uint32_t>(cells[i].tris.size()));
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!childAt[i]) continue;
        // Children are given as byte offsets of their cells. Zero means no child, which works
        // because offset 0 is the first cell, so that cell cannot be named as a child.
        for (int c : cells[i].children) putU32(out, c >= 0 ? static_cast<uint32_t>(c * cellBytes) : 0);
    }
    for (const GeoGridCell& cell : cells) {
        for (uint16_t t : cell.tris) putU16(out, t);
    }
    return std::vector<uint8_t>(out.begin(), out.end());
}

namespace {

// Where a coded array lies in the data area. packed stays 0 when the bytes are stored
// uncompressed, and all three are 0 for an absent array.
struct Block {
    int32_t packed = 0, unpacked = 0, offset = 0;
};

// Appends a block's bytes to the data area.
Block addBlock(std::string& data, const std::string& coded, bool compress) {
    Block b;
    // An absent array adds nothing to the data area and keeps offset 0.
    if (coded.empty()) return b;
    b.offset = static_cast<int32_t>(data.size());
    b.unpacked = static_cast<int32_t>(coded.size());
    if (compress) {
        std::string z = geoCompress(coded);
        b.packed = static_cast<int32_t>(z.size());
        data += z;
    } else {
        data += coded;
    }
    return b;
}

void putBlock(std::string& out, const Block& b) {
    putU32(out, static_cast<uint32_t>(b.packed));
    putU32(out, static_cast<uint32_t>(b.unpacked));
    putU32(out, static_cast<uint32_t>(b.offset));
}

void putVec(std::string& out, const std::array<float, 3>& v) {
    for (float f : v) putF32(out, f);
}

std::string bytesOf(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// boneInfo and altPivot are plain data-area offsets with 0 for none, unlike the blocks, which
// carry their sizes.
struct ModelBlocks {
    Block tris, verts, norms, sts, sts2, weights, matidxs, grid, reductions, reflection;
    int32_t boneInfo = 0, altPivot = 0;
};

// Builds one model's record. Versions below 3 share a layout with no size field; later ones start
// with their own size and gain fields by version. The field order is the format, so nothing here
// can be moved freely.
std::string modelRecord(int version, const GeoModelDesc& m, const ModelBlocks& b, int32_t nameOffset,
                        int32_t texIdxOffset) {
    // A count of zero or more in the description overrides the real one, so a test can write a
    // record that disagrees with its vertices; a negative count means three floats per vertex.
    const int32_t vertexCount = m.vertexCount >= 0 ? m.vertexCount : static_cast<int32_t>(m.verts.size() / 3);
    const int32_t triangleCount = static_cast<int32_t>(m.tris.size() / 3);
    std::string r;
    if (version < 3) {
        putU32(r, m.flags);
        putF32(r, m.radius);
        putU32(r, 0);
        putU32(r, static_cast<uint32_t>(m.texRuns.size()));
        putU16(r, m.boneId);
        r.push_back(0);
        r.push_back(static_cast<char>(m.loadState));
        putU32(r, static_cast<uint32_t>(b.boneInfo));
        putU32(r, 0);
        putU32(r, static_cast<uint32_t>(vertexCount));
        putU32(r, static_cast<uint32_t>(triangleCount));
        putU32(r, static_cast<uint32_t>(texIdxOffset));
        for (uint32_t w : m.grid) putU32(r, w);
        r.append(8, '\0');
        putU32(r, static_cast<uint32_t>(nameOffset));
        putU32(r, static_cast<uint32_t>(b.altPivot));
        putU32(r, 0);
        putVec(r, m.scale);
        putVec(r, m.min);
        putVec(r, m.max);
        putU32(r, 0);
        // This layout has no place for sts2, reductions or reflection.
        for (const Block* blk : {&b.tris, &b.verts, &b.norms, &b.sts, &b.weights, &b.matidxs, &b.grid}) {
            putBlock(r, *blk);
        }
        return r;
    }
    putU32(r, 0);   // the record size, set below
    putF32(r, m.radius);
    putU32(r, static_cast<uint32_t>(m.texRuns.size()));
    putU32(r, static_cast<uint32_t>(b.boneInfo));
    putU32(r, static_cast<uint32_t>(vertexCount));
    putU32(r, static_cast<uint32_t>(triangleCount));
    // Each quad is 12 floats, four corners of three.
    if (version >= 8) putU32(r, static_cast<uint32_t>(m.reflectionQuads.size() / 12));
    putU32(r, static_cast<uint32_t>(texIdxOffset));
    for (uint32_t w : m.grid) putU32(r, w);
    putU32(r, static_cast<uint32_t>(nameOffset));
    putU32(r, static_cast<uint32_t>(b.altPivot));
    putVec(r, m.scale);
    putVec(r, m.min);
    putVec(r, m.max);
    for (const Block* blk : {&b.tris, &b.verts, &b.norms, &b.sts, &b.sts2, &b.weights, &b.matidxs, &b.grid}) {
        putBlock(r, *blk);
    }
    // Only version 4 has these 24 bytes.
    if (version == 4) r.append(24, '\0');
    if (version >= 7) putBlock(r, b.reductions);
    // Sits between two version 7 fields, so the tests cannot be merged: version 7 goes straight
    // from reductions to the LOD distances.
    if (version >= 8) putBlock(r, b.reflection);
    if (version >= 7) putVec(r, m.lodDistances);
    putU16(r, m.boneId);
    // The size counts its own four bytes. It is filled in last because the length depends on the
    // version.
    setU32(r, 0, static_cast<uint32_t>(r.size()));
    return r;
}

}  // namespace

// Joins the compressed header and the data area behind a short prefix. The first word counts the
// bytes after itself up to the end of the compressed header. If that header packs to 100 bytes,
// version 0 stores 104 and its data starts at 112; later versions store 112 and start at 116.
std::string geoAssemble(int version, const std::string& unpackedHeader, const std::string& dataArea) {
    const std::string z = geoCompress(unpackedHeader);
    std::string out;
    if (version == 0) {
        putU32(out, static_cast<uint32_t>(z.size() + 4));
        putU32(out, static_cast<uint32_t>(unpackedHeader.size()));
        out += z;
        out.append(4, '\0');   // the oldest layout's data area starts 4 bytes after the header
    } else {
        putU32(out, static_cast<uint32_t>(z.size() + 12));
        // Version 0 has the unpacked size in this position, so a zero here tells the newer prefix
        // from the old one.
        putU32(out, 0);
        putU32(out, static_cast<uint32_t>(version));
        putU32(out, static_cast<uint32_t>(unpackedHeader.size()));
        out += z;
    }
    return out + dataArea;
}

// Encodes every model into the shared data area first, collecting names, texture runs and records
// on the side, because the header opens with the sizes of those sections. Only then is the header
// put together and passed with the data to geoAssemble.
std::string geoWriteFile(const GeoFileDesc& desc, GeoFileLayout* layout) {
    const int v = desc.version;
    // Versions 2 to 5 keep LOD bands in a section of their own, which also adds a size word to the
    // header.
    const bool lodBlock = v >= 2 && v <= 5;
    std::string data(4, '\0');   // offset 0 means "none" for the bone and pivot records
    std::string texNames, modelNames, texIdx, lods, records;

    // Texture names: count, offsets after the table, names.
    putU32(texNames, static_cast<uint32_t>(desc.texNames.size()));
    // Offsets count from the start of the name pool, not of the table: for the names "a" and "bc"
    // they are 0 and 2.
    std::string pool;
    for (const std::string& n : desc.texNames) {
        putU32(texNames, static_cast<uint32_t>(pool.size()));
        pool += n;
        pool.push_back('\0');
    }
    texNames += pool;

    std::vector<std::string> recordList;
    for (const GeoModelDesc& m : desc.models) {
        ModelBlocks b;
        const bool c = desc.compress;
        // Emptiness is tested before encoding because the encoders return one byte even for no
        // values, which addBlock would store as a real block.
        b.tris = addBlock(data, m.tris.empty() ? "" : geoEncodeIntDeltas(m.tris, 3), c);
        b.verts = addBlock(data, m.verts.empty() ? "" : geoEncodeFloatDeltas(m.verts, 3, m.floatScaleExp), c);
        b.norms = addBlock(data, m.norms.empty() ? "" : geoEncodeFloatDeltas(m.norms, 3, m.floatScaleExp), c);
        b.sts = addBlock(data, m.sts.empty() ? "" : geoEncodeFloatDeltas(m.sts, 2, m.floatScaleExp), c);
        if (v >= 3) b.sts2 = addBlock(data, m.sts2.empty() ? "" : geoEncodeFloatDeltas(m.sts2, 2, m.floatScaleExp), c);
        b.weights = addBlock(data, bytesOf(m.weights), c);
        b.matidxs = addBlock(data, bytesOf(m.matidxs), c);
        // The grid is compressed whatever the description asks for.
        b.grid = addBlock(data, bytesOf(m.gridCells), true);
        if (v >= 7) b.reductions = addBlock(data, bytesOf(m.reductions), c);
        if (v >= 8) {
            b.reflection = addBlock(data, m.reflectionQuads.empty() ? "" : geoEncodeFloatDeltas(m.reflectionQuads, 3, m.floatScaleExp), c);
        }
        if (!m.boneInfo.empty()) {
            // Stored as raw bytes, with only the offset going into the record.
            b.boneInfo = static_cast<int32_t>(data.size());
            data += bytesOf(m.boneInfo);
        }
        if (!m.altPivot.empty()) {
            b.altPivot = static_cast<int32_t>(data.size());
            data += bytesOf(m.altPivot);
        }
        const int32_t nameOffset = static_cast<int32_t>(modelNames.size());
        modelNames += m.name;
        modelNames.push_back('\0');
        // A byte offset into the run section, where each run takes 4 bytes.
        const int32_t texIdxOffset = static_cast<int32_t>(texIdx.size());
        for (const auto& run : m.texRuns) {
            putU16(texIdx, run[0]);
            putU16(texIdx, run[1]);
        }
        if (lodBlock) {
            std::string rec;
            putU32(rec, static_cast<uint32_t>(m.lodBands.size()));
            // Each model gets six band slots, with default bands filling the unused ones, so every
            // entry is 4 + 6 * 24 = 148 bytes and the count tells how many are in use.
            for (size_t i = 0; i < 6; ++i) {
                GeoLodBand band = i < m.lodBands.size() ? m.lodBands[i] : GeoLodBand{};
                for (float f : {band.allowedError, band.lodNear, band.lodFar, band.lodNearFade, band.lodFarFade}) {
                    putF32(rec, f);
                }
                putU32(rec, band.lodFlags);
            }
            lods += rec;
        }
        recordList.push_back(modelRecord(v, m, b, nameOffset, texIdxOffset));
    }

    std::string header;
    // Taken after all models are added, so it covers every block as well as the four leading
    // bytes.
    putU32(header, static_cast<uint32_t>(data.size()));
    putU32(header, static_cast<uint32_t>(texNames.size()));
    putU32(header, static_cast<uint32_t>(modelNames.size()));
    putU32(header, static_cast<uint32_t>(texIdx.size()));
    if (lodBlock) putU32(header, static_cast<uint32_t>(lods.size()));
    header += texNames + modelNames + texIdx + lods;
    const size_t geoHeaderOffset = header.size();
    // Leaves room for a terminating zero in the 124-byte field.
    std::string name = desc.headerName.substr(0, 123);
    name.resize(124, '\0');
    header += name;
    putU32(header, 0);
    putF32(header, desc.length);
    putU32(header, 0);
    putU32(header, static_cast<uint32_t>(desc.models.size()));
    // The records start 140 bytes after geoHeaderOffset: the name field and four words.
    const size_t recordsOffset = header.size();
    for (const std::string& r : recordList) header += r;

    std::string file = geoAssemble(v, header, data);
    if (layout) {
        // The header is handed out uncompressed, so a test can change it and call geoAssemble
        // again with the same data area. recordsOffset and geoHeaderOffset are positions in this
        // unpacked header, while dataOffset is a position in the finished file.
        layout->unpackedHeader = header;
        layout->dataArea = data;
        layout->dataOffset = file.size() - data.size();
        layout->recordsOffset = recordsOffset;
        layout->geoHeaderOffset = geoHeaderOffset;
    }
    return file;
}

// A smallest useful file: one triangle in the y = 0 plane with a single texture run, and
// everything else at the description's defaults. max is set by hand to match the vertices, since
// geoWriteFile does not work out bounds.
std::string geoWriteOneTriangle(const std::string& model, const std::string& texture) {
    GeoFileDesc desc;
    desc.texNames = {texture};
    GeoModelDesc m;
    m.name = model;
    m.verts = {0, 0, 0, 0, 0, 1, 1, 0, 0};
    m.tris = {0, 1, 2};
    m.texRuns = {{0, 1}};
    m.max = {1, 0, 1};
    desc.models.push_back(m);
    return geoWriteFile(desc);
}

}  // namespace vtrtest
