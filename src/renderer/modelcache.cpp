// Vertex-buffer records of models: the arrays decoded straight into the render command's
// payload (buffer mode) or into the record's own heap block (memory mode).
#include "renderer/modelcache.h"

#include "anim/model.h"
#include "renderer/modelsetup.h"
#include "renderer/rdrfeatures.h"
#include "renderer/texbind.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtvbo.h"
#include "system/error.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using GLuintWord = unsigned int;

// Main-thread scratch, grown by powers of two and never shrunk.
std::vector<uint8_t> g_boneIds, g_boneWeights;
// Three floats per vertex. Values of an earlier model remain here, so bumpInitObj zeroes the part
// it uses first.
std::vector<float> g_tanSums, g_bitanSums;

// The smallest power of two not below n: 5 gives 8, 8 gives 8, and 0 gives 1.
std::size_t nextPow2(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

template <class T>
void growScratch(std::vector<T>& v, std::size_t n) {
    // Only ever grows, so the size can exceed the request; users must count by their own n, not by
    // size().
    if (v.size() < n) v.resize(nextPow2(n));
}

// Only the low 16 bits select the blend: 0x10005 counts as 5 and is a bump blend.
bool isBumpBlend(uint32_t blend) {
    const uint32_t m = blend & 0xffff;
    return m >= 5 && m <= 8;
}

// An array exists if it is already unpacked or if its packed block has a size; the two tests below
// work the same way.
bool hasNormals(const Model* m) {
    return m->unpack.norms || m->norms.unpackedSize;
}
bool hasSts(const Model* m) {
    return m->unpack.sts || m->sts.unpackedSize;
}
bool hasSts2(const Model* m) {
    return m->unpack.sts2 || m->sts2.unpackedSize;
}

// One array into place: the plain copy when the model has it, else decoded from its block.
void fillArray(const Model* m, const void* plain, const PackedBlock& block, void* dest, int components,
               GeoUnpackKind kind) {
    // Four bytes per component: three components for 100 vertices make 1200 bytes.
    const std::size_t bytes = 4u * std::size_t(components) * std::size_t(m->vertexCount);
    if (plain) std::memcpy(dest, plain, bytes);
    else geoUnpack(m->name, &block, dest, components, m->vertexCount, kind, m->fileName);
}

// The bytes of a plain byte array (weights, bone ids): inflated, or copied when stored plain.
bool byteArray(const Model* m, const PackedBlock& b, uint8_t* dest, std::size_t size) {
    // Refuses a block that unpacks to fewer bytes than wanted, since the plain copy below would
    // read past its end.
    if (!b.data || std::size_t(b.unpackedSize) < size) return false;
    // A packedSize of zero marks data stored uncompressed.
    if (b.packedSize) return geoUncompress(m->fileName, m->name, dest, size, b.data, std::size_t(b.packedSize));
    std::memcpy(dest, b.data, size);
    return true;
}

// Each vertex has two bone ids but one weight byte; the second weight is the remainder to 1. A
// byte of 51 gives 0.2 and 0.8. If either array is missing or fails to unpack, every vertex hangs
// wholly on bone id 0, so the draw still gets defined values.
void fillBones(const Model* m, float* weights, int16_t* ids) {
    const std::size_t n = std::size_t(m->vertexCount);
    // Both buffers must be large enough before byteArray writes into them.
    growScratch(g_boneWeights, n);
    growScratch(g_boneIds, 2 * n);
    const bool packed = m->matidxs.unpackedSize && byteArray(m, m->matidxs, g_boneIds.data(), 2 * n) &&
                        byteArray(m, m->weights, g_boneWeights.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
        if (packed) {
            ids[2 * i] = int16_t(g_boneIds[2 * i]);
            ids[2 * i + 1] = int16_t(g_boneIds[2 * i + 1]);
            weights[2 * i] = float(g_boneWeights[i]) / 255.0f;
            weights[2 * i + 1] = 1.0f - weights[2 * i];
        } else {
            ids[2 * i] = ids[2 * i + 1] = 0;
            weights[2 * i] = 1.0f;
            weights[2 * i + 1] = 0.0f;
        }
    }
}

// Byte offsets from the start of the vertex block, where the positions sit at 0. An absent array
// also has offset 0, so its flag must be checked before the offset is used.
struct Layout {
    std::size_t normals = 0, sts0 = 0, sts1 = 0, sts2 = 0, weights = 0, ids = 0, tangents = 0, size = 0;
    bool hasNormals = false, hasSts0 = false, hasSts1 = false, hasSts2 = false, boned = false, tangentsWanted = false;
};

// Places the arrays one after another. With 100 vertices, normals and both copies of the first
// coordinates, but nothing else, the normals start at 1200, sts0 at 2400, sts1 at 3200, and the
// size is 4000.
Layout layoutFor(const Model* m, bool singleMulti, bool tangents) {
    Layout l;
    const std::size_t v = std::size_t(m->vertexCount);
    std::size_t at = 12 * v;
    l.hasNormals = hasNormals(m);
    l.hasSts0 = hasSts(m);
    // The second set is a copy of the first, so it exists only where the first does and is left
    // out for singleMulti.
    l.hasSts1 = l.hasSts0 && !singleMulti;
    l.hasSts2 = hasSts2(m);
    l.boned = (m->flags & kModelFlagBoned) != 0;
    l.tangentsWanted = tangents;
    // Each section's length is a multiple of four bytes, which keeps the floats of the next one
    // aligned relative to the block's start.
    auto take = [&at](bool present, std::size_t& field, std::size_t bytes) {
        if (!present) return;
        field = at;
        at += bytes;
    };
    take(l.hasNormals, l.normals, 12 * v);
    take(l.hasSts0, l.sts0, 8 * v);
    take(l.hasSts1, l.sts1, 8 * v);
    take(l.hasSts2, l.sts2, 8 * v);
    take(l.boned, l.weights, 8 * v);
    take(l.boned, l.ids, 4 * v);
    take(tangents, l.tangents, 16 * v);
    l.size = at;
    return l;
}

template <class T>
T* at(uint8_t* base, std::size_t offset) {
    return reinterpret_cast<T*>(base + offset);
}

// Points the record's arrays at the block (memory mode) or holds their offsets (buffer mode).
void pointArrays(VBO* r, const Layout& l, uint8_t* base) {
    // With a null base the result is an offset dressed as a pointer, the form OpenGL takes while a
    // buffer is bound; it must not be dereferenced here. The positions then get a null pointer,
    // because their offset is 0.
    auto place = [base](bool present, std::size_t offset) -> uint8_t* {
        if (!present) return nullptr;
        if (base) return base + offset;
        return reinterpret_cast<uint8_t*>(uintptr_t(offset));
    };
    r->positions = reinterpret_cast<float*>(place(true, 0));
    r->normals = reinterpret_cast<float*>(place(l.hasNormals, l.normals));
    r->texCoords0 = reinterpret_cast<float*>(place(l.hasSts0, l.sts0));
    r->texCoords1 = reinterpret_cast<float*>(place(l.hasSts1, l.sts1));
    r->texCoords2 = reinterpret_cast<float*>(place(l.hasSts2, l.sts2));
    r->boneWeights = reinterpret_cast<float*>(place(l.boned, l.weights));
    r->boneIds = reinterpret_cast<int16_t*>(place(l.boned, l.ids));
    // Tangents are derived from the first texture coordinates, so without those the pointer stays
    // null even if space was set aside.
    r->tangents = reinterpret_cast<float*>(place(l.tangentsWanted && l.hasSts0, l.tangents));
}

// The t flip, the bind scales of each group's first visit, and constant normals.
void adjustTexCoords(const Model* m, VBO* r, const uint32_t* tris) {
    // Rewrites the arrays in place through the record, so its pointers must still be real
    // addresses. The flip comes before the scale: t = 0.25 with a scale of 2 becomes 0.75 and then
    // 1.5.
    const int v = m->vertexCount;
    for (int i = 0; i < v; ++i) {
        if (r->texCoords0) r->texCoords0[2 * i + 1] = 1.0f - r->texCoords0[2 * i + 1];
        if (r->texCoords1) r->texCoords1[2 * i + 1] = 1.0f - r->texCoords1[2 * i + 1];
    }
    TexBind* const* binds = modelGroupBinds(m);
    bool scaled = false;
    // With no binds the loop does not run and scaled stays false, which keeps the code below from
    // indexing a null array.
    for (int g = 0; binds && g < m->texCount; ++g) {
        const TexBind* b = binds[g];
        if (b && (b->scale[0][0] != 1 || b->scale[0][1] != 1 || b->scale[1][0] != 1 || b->scale[1][1] != 1))
            scaled = true;
    }
    if (scaled && r->texCoords0) {
        // Marks vertices already handled. Triangles share vertices, and without this one used by
        // three triangles under a scale of 2 would be multiplied by 8.
        std::vector<uint8_t> visited(std::size_t(v), 0);
        int first = 0;
        for (int g = 0; g < m->texCount; ++g) {
            const int count = m->texIdx[g].count;
            const TexBind* b = binds[g];
            for (int t = first; t < first + count && t < m->triangleCount; ++t) {
                for (int k = 0; k < 3; ++k) {
                    const uint32_t idx = tris[3 * t + k];
                    if (idx >= uint32_t(v) || visited[idx]) continue;
                    // Marked before the bind is tested, so a vertex first met in a group without a
                    // bind stays unscaled, even if a later group has a scale.
                    visited[idx] = 1;
                    if (!b) continue;
                    r->texCoords0[2 * idx] *= b->scale[0][0];
                    r->texCoords0[2 * idx + 1] *= b->scale[0][1];
                    // The copy in the second set takes the bind's second pair of scales, so the
                    // two sets can differ from here on.
                    if (r->texCoords1) {
                        r->texCoords1[2 * idx] *= b->scale[1][0];
                        r->texCoords1[2 * idx + 1] *= b->scale[1][1];
                    }
                }
            }
            // Advances by the group's full count; the loop's test against triangleCount stops a
            // count that reaches past the list.
            first += count;
        }
    }
    // Overwrites the normals last: the tangents have already been computed from the model's own
    // normals by then.
    if ((m->flags & kModelNoLightAngleFlag) && r->normals) {
        for (int i = 0; i < v; ++i) {
            r->normals[3 * i] = 1.0f;
            r->normals[3 * i + 1] = -1.0f;
            r->normals[3 * i + 2] = 1.0f;
        }
    }
}

// Triangles and vertex block into place; the record's arrays point into the block.
void fillBlock(Model* m, VBO* r, const Layout& l, VboTexGroup* groups, uint32_t* tris, uint8_t* block) {
    // Groups cover the triangle list in order; a file's counts past its end are cut.
    int left = m->triangleCount;
    // With 10 triangles and counts of 6 and 8, the groups get 6 and 4.
    for (int g = 0; g < m->texCount; ++g) {
        const int count = std::min<int>(m->texIdx[g].count, left);
        groups[g] = {m->texIdx[g].id, uint16_t(count)};
        left -= count;
    }
    const std::size_t triBytes = 12u * std::size_t(m->triangleCount);
    if (m->unpack.tris) std::memcpy(tris, m->unpack.tris, triBytes);
    else geoUnpack(m->name, &m->tris, tris, 3, m->triangleCount, kGeoUnpackInt32, m->fileName);
    // A damaged file's index past the vertices would make the draw read outside the arrays.
    for (std::size_t i = 0; i < 3u * std::size_t(m->triangleCount); ++i)
        if (tris[i] >= uint32_t(m->vertexCount)) tris[i] = 0;
    // Has to precede bumpInitObj and adjustTexCoords, which reach the arrays only through the
    // record. In buffer mode the pointers lead into the command payload for now.
    pointArrays(r, l, block);
    fillArray(m, m->unpack.verts, m->verts, block, 3, kGeoUnpackFloat);
    if (l.hasNormals) fillArray(m, m->unpack.norms, m->norms, block + l.normals, 3, kGeoUnpackFloat);
    if (l.hasSts0) fillArray(m, m->unpack.sts, m->sts, block + l.sts0, 2, kGeoUnpackFloat);
    // Copied while still unflipped and unscaled, since adjustTexCoords treats each set separately;
    // copying afterwards would apply the first set's scale to both.
    if (l.hasSts1) std::memcpy(block + l.sts1, block + l.sts0, 8u * std::size_t(m->vertexCount));
    if (l.hasSts2) fillArray(m, m->unpack.sts2, m->sts2, block + l.sts2, 2, kGeoUnpackFloat);
    if (l.boned) fillBones(m, at<float>(block, l.weights), at<int16_t>(block, l.ids));
    // bumpInitObj reads the indices and both counts from the record, so they are set before it
    // runs.
    r->triIndices = tris;
    r->triCount = m->triangleCount;
    r->vertexCount = m->vertexCount;
    // Runs before adjustTexCoords, so the tangents follow the coordinates as the model stores
    // them, without flip or bind scale.
    if (r->tangents) bumpInitObj(r, m->name);
    adjustTexCoords(m, r, tris);
}

}  // namespace

bool rdrVbosInUse() {
    return (rdr_caps.rdrCapsFlags & kRdrCapsVbo) != 0;
}

// Builds the model's record, or keeps the present one if it already has what this blend needs.
// layoutFor sizes the block, fillBlock writes it, and the mode decides whether the memory is a
// command payload or the record's own. On an early return for an empty model, m->vbo is left null.
void modelCacheSetupVbo(Model* m, int memoryRequest, uint32_t blend) {
    if (!m) return;
    const bool bump = (rdrFeaturesEnabled & kGfxFeatureBumpmaps) != 0;
    const bool tangents = bump && ((m->flags & 0x802) || isBumpBlend(blend));
    // Both the model's own blend word and the requested one must be 8 for the second coordinate
    // set to be dropped.
    const bool singleMulti = (modelBlendWord(m) & 0xffff) == 8 && (blend & 0xffff) == 8;
    if (VBO* old = m->vbo) {
        // Only a lack forces a rebuild; a record with more arrays than this call needs is kept.
        // The memoryRequest argument is not compared, so a kept record also keeps its mode.
        const bool lacksTangents = !(old->flags & kVboHasTangents) && tangents;
        const bool lacksSts1 = !(old->flags & kVboHasTexCoords1) && !singleMulti;
        if (!lacksTangents && !lacksSts1) return;
        modelFreeVbo(old);
        // Cleared at once, because the checks below can return before a new record is assigned.
        m->vbo = nullptr;
    }
    // A model without vertices has nothing to draw (and its triangles could name none).
    if (m->vertexCount <= 0 || m->triangleCount < 0 || m->texCount < 0) return;
    VBO* r = vboAlloc();
    m->vbo = r;
    const Layout l = layoutFor(m, singleMulti, tangents);
    // Any one condition failing selects memory mode: no buffer support, a caller that needs
    // readable arrays, or no queue to send through.
    const bool buffers = rdrVbosInUse() && memoryRequest != kVboNeedMemory && rdrQueueExists();
    const std::size_t groupBytes = 4u * std::size_t(m->texCount);
    const std::size_t triBytes = 12u * std::size_t(m->triangleCount);
    uint8_t* payload = nullptr;
    VboTexGroup* groups;
    uint32_t* tris;
    uint8_t* block;
    if (buffers) {
        // Reserves the payload inside the queue, so the arrays are decoded straight into it; the
        // rdrQueueSend at the end completes this command.
        payload = static_cast<uint8_t*>(rdrQueueAlloc(RDRCMD_CREATE_MODEL_VBO, vboPayloadSize(m->texCount, m->triangleCount, int(l.size))));
        std::memcpy(payload, &r, sizeof r);
        // The groups, triangles and vertex block follow each other without gaps. Two groups and 10
        // triangles take 8 and 120 bytes, so the block starts 128 bytes after the groups do.
        groups = reinterpret_cast<VboTexGroup*>(payload + vboPayloadGroupsOffset());
        tris = reinterpret_cast<uint32_t*>(payload + vboPayloadGroupsOffset() + groupBytes);
        block = payload + vboPayloadGroupsOffset() + groupBytes + triBytes;
    } else {
        // Memory mode: nothing reaches the render thread; the record owns three heap blocks.
        groups = static_cast<VboTexGroup*>(calloc(groupBytes ? groupBytes : 1, 1));
        // At least one byte is requested, because calloc may return null for size 0 and that would
        // look like running out of memory.
        tris = static_cast<uint32_t*>(calloc(triBytes ? triBytes : 1, 1));
        block = static_cast<uint8_t*>(calloc(l.size ? l.size : 1, 1));
        if (!groups || !tris || !block) fatalErrorPrintf("Out of memory building the vertex arrays of \"%s\"", m->name);
    }
    fillBlock(m, r, l, groups, tris, block);
    r->vertexBlockSize = int32_t(l.size);
    r->texGroupCount = m->texCount;
    r->modelFlags = m->flags;
    // Records what the next call compares against. The coordinate bit says that the record was
    // built for two sets, and is set even if the model has no texture coordinates, so such a model
    // is not rebuilt for lacking them.
    r->flags = (r->tangents ? kVboHasTangents : 0) | (singleMulti ? 0 : kVboHasTexCoords1);
    r->texGroups = groups;
    if (buffers) {
        // The indices and arrays pointed into the payload, which this thread may not use after
        // sending; the array pointers become offsets instead.
        r->triIndices = nullptr;
        pointArrays(r, l, nullptr);
        if (!l.tangentsWanted || !l.hasSts0) r->tangents = nullptr;
        // Comes last because the command carries the record's address, so the fields set above
        // must be settled before the render thread can see it.
        rdrQueueSend();
    }
}

// With a queue, the record goes only when its command runs, after the commands queued earlier. The
// caller clears its own pointer, as modelCacheSetupVbo does.
void modelFreeVbo(VBO* record) {
    if (!record) return;
    // Without a render queue only memory records exist: they go at once.
    if (!rdrQueueExists()) rtFreeModelVboCmd(&record);
    else rdrQueue(RDRCMD_FREE_MODEL_VBO, &record, sizeof record);
}

// Sums each triangle's texture directions at its three vertices, then makes each sum perpendicular
// to the normal and of unit length. Needs readable positions, indices and coordinates, so it
// cannot run on a record whose pointers have become buffer offsets.
void bumpInitObj(VBO* r, const char* modelName) {
    if (!r || !r->tangents || !r->texCoords0) return;
    const std::size_t n = std::size_t(r->vertexCount);
    growScratch(g_tanSums, 3 * n);
    growScratch(g_bitanSums, 3 * n);
    std::fill(g_tanSums.begin(), g_tanSums.begin() + long(3 * n), 0.0f);
    std::fill(g_bitanSums.begin(), g_bitanSums.begin() + long(3 * n), 0.0f);
    const float* P = r->positions;
    const float* st = r->texCoords0;
    for (int t = 0; t < r->triCount; ++t) {
        const uint32_t i0 = r->triIndices[3 * t], i1 = r->triIndices[3 * t + 1], i2 = r->triIndices[3 * t + 2];
        const float ds1 = st[2 * i1] - st[2 * i0], dt1 = st[2 * i1 + 1] - st[2 * i0 + 1];
        const float ds2 = st[2 * i2] - st[2 * i0], dt2 = st[2 * i2 + 1] - st[2 * i0 + 1];
        // For corners (0,0,0), (1,0,0), (0,1,0) with coordinates (0,0), (1,0), (0,1), d is 1, T is
        // (1,0,0) and B is (0,1,0).
        const float d = ds1 * dt2 - ds2 * dt1;
        // Coordinates that fall on one line or point give no direction, and dividing by d would
        // spread infinities to shared vertices.
        if (d == 0) continue;
        const float rr = 1.0f / d;
        float T[3], B[3];
        for (int c = 0; c < 3; ++c) {
            const float e1 = P[3 * i1 + c] - P[3 * i0 + c], e2 = P[3 * i2 + c] - P[3 * i0 + c];
            T[c] = rr * (e1 * dt2 - e2 * dt1);
            B[c] = rr * (e2 * ds1 - e1 * ds2);
        }
        for (uint32_t i : {i0, i1, i2})
            for (int c = 0; c < 3; ++c) {
                g_tanSums[3 * i + c] += T[c];
                g_bitanSums[3 * i + c] += B[c];
            }
    }
    int zeroTangents = 0, zeroNormals = 0;
    auto tiny = [](const float* v) {
        return std::fabs(v[0]) < 0.00001f && std::fabs(v[1]) < 0.00001f && std::fabs(v[2]) < 0.00001f;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const float zero[3] = {0, 0, 0};
        // Missing normals are treated as zero vectors: the tangent is then only normalised, and
        // the sign below comes out as 1.
        const float* N = r->normals ? r->normals + 3 * i : zero;
        float* T = &g_tanSums[3 * i];
        const float* B = &g_bitanSums[3 * i];
        if (tiny(N)) ++zeroNormals;
        // No usable sum, so a direction is made by rearranging the normal. For N = (0,0,1) the
        // first test finds equal values and the second gives T = (-1,0,0). The last branch is
        // reached only for a zero normal.
        if (tiny(T)) {
            if (-N[1] != N[0]) T[0] = -N[1], T[1] = N[0], T[2] = N[2];
            else if (-N[2] != N[0]) T[0] = -N[2], T[1] = N[1], T[2] = N[0];
            else if (-N[2] != N[1]) T[0] = N[0], T[1] = -N[2], T[2] = N[1];
            else ++zeroTangents;
        }
        const float dot = N[0] * T[0] + N[1] * T[1] + N[2] * T[2];
        // Removes the part along the normal, which is taken to be of unit length: N = (0,0,1) and
        // T = (3,0,4) leave (3,0,0), normalised to (1,0,0).
        float o[3] = {T[0] - N[0] * dot, T[1] - N[1] * dot, T[2] - N[2] * dot};
        const float len = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
        if (len > 0)
            for (float& c : o) c /= len;
        const float cx = N[1] * o[2] - N[2] * o[1], cy = N[2] * o[0] - N[0] * o[2], cz = N[0] * o[1] - N[1] * o[0];
        float* out = r->tangents + 4 * i;
        out[0] = o[0];
        out[1] = o[1];
        out[2] = o[2];
        // The sign lets the bitangent be rebuilt as cross(N, T) times this value. With N = (0,0,1)
        // and T = (1,0,0) the cross product is (0,1,0); a mirrored texture with B = (0,-1,0) gets
        // -1.
        out[3] = (cx * B[0] + cy * B[1] + cz * B[2]) < 0 ? -1.0f : 1.0f;
    }
    if (zeroTangents || zeroNormals)
        std::printf("%d zero tangents and %d zero normals found in model \"%s\"\n", zeroTangents, zeroNormals,
                    modelName ? modelName : "");
}

// The handle is a buffer name or, without buffers, the caller's own array. In that second case
// vboFreeColorBuffer later frees the array, so it must come from the heap and stay alive until
// then. With buffers the colours are copied and the caller keeps its array.
uintptr_t vboCreateColorBuffer(const uint8_t* colors, int count) {
    if (!rdrVbosInUse() || !rdrQueueExists()) return reinterpret_cast<uintptr_t>(colors);
    // The name is allotted here, so it can be returned before the render thread has created the
    // buffer.
    const uint32_t name = rdrAllocBufferName();
    // A negative count is taken as 0; 100 colours add 400 bytes after the header.
    const std::size_t n = count > 0 ? std::size_t(count) : 0;
    auto* p = static_cast<uint8_t*>(rdrQueueAlloc(RDRCMD_CREATE_VERTEX_COLOR_VBO, sizeof(VboColorPayload) + 4 * n));
    const VboColorPayload head{name, int32_t(n)};
    std::memcpy(p, &head, sizeof head);
    if (n) std::memcpy(p + sizeof head, colors, 4 * n);
    rdrQueueSend();
    return name;
}

void vboFreeColorBuffer(uintptr_t handle) {
    if (!handle) return;
    if (rdrVbosInUse()) {
        // Render command 19 reads the name through its pointer when it runs: the word lives
        // until the command after it.
        auto* name = static_cast<GLuintWord*>(malloc(sizeof(GLuintWord)));
        *name = GLuintWord(handle);
        rdrQueueFreeVbo(name);
        rdrQueueFree(name);
    } else {
        // Here the handle is the colour array itself; its release is queued so that commands sent
        // earlier can still read it.
        rdrQueueFree(reinterpret_cast<void*>(handle));
    }
}
