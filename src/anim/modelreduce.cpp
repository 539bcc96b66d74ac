// Decoding of mesh-reduction blocks and the reduced copies of models made from them.
#include "anim/modelreduce.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/model.h"
#include "anim/modellod.h"
#include "net/endian.h"
#include "system/error.h"
#include "system/trimesh.h"

namespace {

// Decodes a model's packed mesh-reduction block into a record of steps, vertex merges and vertex
// changes, and builds reduced copies of the model from it. modelReductions decodes on demand and
// keeps either the record or its refusal on the model. modelReduce joins that record with the
// source's arrays in a general mesh, reduces it, and gives the copy malloc'ed arrays that
// modelFreeReducedArrays later releases. Counts and indices read from the block are checked during
// decoding, so the reduction can use them as array indices. modelReduceInstall must run before the
// LOD lookup can find any steps.
constexpr size_t kStepBytes = 16;
// zlib inflates at most about 1032 bytes from one: a block that claims more is damaged, and is
// refused before its size is allocated.
constexpr int64_t kMaxInflateRatio = 1032;
constexpr int64_t kInflateSlack = 64;
// The one-cell collision grid of a copy indexes its triangles with 16 bits.
constexpr int kFlatGridMaxTris = 0xFFFF;

// Returns false in every case, so a check can report and leave in one statement. The text is cut
// at 159 characters, and a null why drops it.
bool fail(std::string* why, const char* format, ...) {
    if (why) {
        char text[160];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        *why = text;
    }
    return false;
}

// The inflated block, read front to back.
struct Cursor {
    const uint8_t* bytes;
    size_t size;
    size_t at;
    // at must not pass size: the subtraction is unsigned and would wrap to a huge remainder.
    size_t left() const { return size - at; }
};

// One delta-coded array of count x components 4-byte values at the cursor, into a malloc'ed
// array (none for an empty one).
bool readDeltas(Cursor& c, void** dest, int64_t count, int components, GeoUnpackKind kind) {
    if (count == 0) return true;
    // Both tests come before the allocation, so a damaged count cannot ask for a large array. The
    // first also proves that count fits an int before it is narrowed: with 3 components the limit
    // is 715827882.
    if (count > INT_MAX / components || geoDeltaMinBytes(int(count), components) > c.left()) return false;
    *dest = calloc(size_t(count) * size_t(components), 4);
    if (!*dest) return false;
    const int used = geoUnpackDeltas(*dest, int(count), c.bytes + c.at, c.left(), components, kind);
    if (used < 0) return false;
    c.at += size_t(used);
    return true;
}

template <class T>
bool readArray(Cursor& c, T** dest, int64_t count, int components, GeoUnpackKind kind) {
    // The pointer is handed over even when decoding fails, so the record owns the partly filled
    // array and freeing the record releases it.
    void* raw = nullptr;
    const bool ok = readDeltas(c, &raw, count, components, kind);
    *dest = static_cast<T*>(raw);
    return ok;
}

// The layout is a 32-bit step count, one 16-byte row per step, then the delta-coded merges, merge
// triangles, changed vertices, positions and texture coordinates. The arrays carry no offsets, so
// each must be read in this order to find the next. On failure the record stays partly filled and
// the caller frees it.
bool decodeRecord(Cursor c, int vertexCount, int triangleCount, GMeshReductions* r, std::string* why) {
    if (c.left() < 4) return fail(why, "it ends before its step count");
    const int32_t steps = int32_t(endianReadLe32(c.bytes));
    c.at = 4;
    if (steps < 0) return fail(why, "its step count %d is negative", steps);
    // Dividing avoids an overflowing product. A block of 100 bytes has 96 left after the count,
    // room for 6 steps, so 7 are refused.
    if (size_t(steps) > c.left() / kStepBytes) return fail(why, "its %d steps run past its %zu bytes", steps, c.size);
    // calloc may return null for zero elements, which would look like a lack of memory. A block
    // with no steps therefore still gets one element.
    const size_t n = size_t(steps) ? size_t(steps) : 1;
    r->num_tris_left = static_cast<int*>(calloc(n, sizeof(int)));
    r->error_values = static_cast<float*>(calloc(n, sizeof(float)));
    r->remaps_counts = static_cast<int*>(calloc(n, sizeof(int)));
    r->changes_counts = static_cast<int*>(calloc(n, sizeof(int)));
    if (!r->num_tris_left || !r->error_values || !r->remaps_counts || !r->changes_counts)
        return fail(why, "its steps do not fit in memory");
    r->num_reductions = steps;

    int64_t totalRemaps = 0, totalChanges = 0;
    for (int s = 0; s < steps; ++s, c.at += kStepBytes) {
        const uint8_t* p = c.bytes + c.at;
        const int32_t left = int32_t(endianReadLe32(p));
        const uint32_t errorBits = endianReadLe32(p + 4);
        float error;
        std::memcpy(&error, &errorBits, sizeof error);
        const int32_t remaps = int32_t(endianReadLe32(p + 8));
        const int32_t changes = int32_t(endianReadLe32(p + 12));
        if (left < 0 || left > triangleCount)
            return fail(why, "step %d leaves %d triangles of %d", s, left, triangleCount);
        // A NaN would fail every comparison when the error range is taken over the steps.
        if (!std::isfinite(error)) return fail(why, "step %d has no finite error", s);
        if (remaps < 0 || changes < 0) return fail(why, "step %d has a negative count", s);
        r->num_tris_left[s] = left;
        r->error_values[s] = error;
        r->remaps_counts[s] = remaps;
        r->changes_counts[s] = changes;
        // The sums are 64-bit because many valid 32-bit counts can together exceed an int.
        totalRemaps += remaps;
        totalChanges += changes;
    }
    // Merges and positions hold three values per entry, so a third of INT_MAX keeps their value
    // counts within an int.
    if (totalRemaps > INT_MAX / 3 || totalChanges > INT_MAX / 3) return fail(why, "its counts are too large");

    if (!readArray(c, &r->remaps, totalRemaps, 3, kGeoUnpackInt32)) return fail(why, "its merges run past its end");
    r->total_remaps = int(totalRemaps);
    int64_t totalRemapTris = 0;
    for (int m = 0; m < r->total_remaps; ++m) {
        // A merge is three integers: the vertex that goes, the vertex it joins, and how many
        // entries of remap_tris belong to it. The merges' triangle lists lie end to end, so the
        // sum of these counts is the length of that array.
        const int from = r->remaps[3 * m], to = r->remaps[3 * m + 1], count = r->remaps[3 * m + 2];
        if (from < 0 || from >= vertexCount || to < 0 || to >= vertexCount)
            return fail(why, "merge %d joins vertices %d and %d of %d", m, from, to, vertexCount);
        if (count < 0) return fail(why, "merge %d has %d triangles", m, count);
        totalRemapTris += count;
    }
    if (totalRemapTris > INT_MAX) return fail(why, "its counts are too large");
    if (!readArray(c, &r->remap_tris, totalRemapTris, 1, kGeoUnpackInt32))
        return fail(why, "its merge triangles run past its end");
    r->total_remap_tris = int(totalRemapTris);
    for (int i = 0; i < r->total_remap_tris; ++i) {
        if (r->remap_tris[i] < 0 || r->remap_tris[i] >= triangleCount)
            return fail(why, "a merge names triangle %d of %d", r->remap_tris[i], triangleCount);
    }
    // The short-circuit keeps the reads in block order and stops at the first failure. Each change
    // takes one vertex index, three position values and two texture coordinates.
    if (!readArray(c, &r->changes, totalChanges, 1, kGeoUnpackInt32) ||
        !readArray(c, &r->positions, totalChanges, 3, kGeoUnpackFloat) ||
        !readArray(c, &r->tex1s, totalChanges, 2, kGeoUnpackFloat)) {
        return fail(why, "its vertex changes run past its end");
    }
    r->total_changes = int(totalChanges);
    for (int i = 0; i < r->total_changes; ++i) {
        if (r->changes[i] < 0 || r->changes[i] >= vertexCount)
            return fail(why, "a change names vertex %d of %d", r->changes[i], vertexCount);
    }
    return true;
}

// The source's arrays: its unpacked ones, else decoded from its blocks.
struct SourceArrays {
    // An array left empty means that the model has none of that kind.
    std::vector<int32_t> tris;
    std::vector<float> verts, norms, sts, sts2;
};

// Exactly one of floats and ints is given, and it picks the destination. An unpacked array is
// preferred to its block. True with an empty vector means the array is absent, which is not an
// error here; the caller decides which arrays it cannot do without.
bool copyOrUnpack(const Model* m, const void* unpacked, const PackedBlock& block, int components, int count,
                  GeoUnpackKind kind, std::vector<float>* floats, std::vector<int32_t>* ints) {
    const size_t n = size_t(count) * size_t(components);
    if (!unpacked && !block.unpackedSize) return true;   // the model has no such array
    if (floats) floats->resize(n);
    if (ints) ints->resize(n);
    void* dest = floats ? static_cast<void*>(floats->data()) : static_cast<void*>(ints->data());
    if (unpacked) {
        // Floats and indices are both 4 bytes wide: 100 vertices of 2 components are 200 values,
        // or 800 bytes.
        if (n) std::memcpy(dest, unpacked, n * 4);
        return true;
    }
    return geoUnpack(m->name, &block, dest, components, count, kind, m->fileName);
}

bool sourceArrays(Model* m, SourceArrays& a) {
    // Refusing zero triangles here also keeps modelReduce from dividing by zero when it works out
    // the kept share.
    if (m->vertexCount <= 0 || m->triangleCount <= 0) return false;
    bool missing = false;
    // A block with a size but no bytes has not been read from its file yet. Loading is skipped
    // when triangles and vertices are already unpacked, and fails for a model without an owner.
    modelForEachBlock(m, [&](PackedBlock* b) { missing |= b->unpackedSize && !b->data; });
    if (missing && !(m->unpack.tris && m->unpack.verts) && (!m->owner || !geoEnsureModelData(m->owner))) return false;
    // Taken after geoEnsureModelData has returned and held across all five reads of the model's
    // arrays and blocks.
    std::lock_guard<std::mutex> unpacking(geoModelDataLock());
    const ModelUnpacked& u = m->unpack;
    // Normals and both texture coordinate sets may be missing, but the result is true only with
    // triangles and vertices present.
    return copyOrUnpack(m, u.tris, m->tris, 3, m->triangleCount, kGeoUnpackInt32, nullptr, &a.tris) &&
           copyOrUnpack(m, u.verts, m->verts, 3, m->vertexCount, kGeoUnpackFloat, &a.verts, nullptr) &&
           copyOrUnpack(m, u.norms, m->norms, 3, m->vertexCount, kGeoUnpackFloat, &a.norms, nullptr) &&
           copyOrUnpack(m, u.sts, m->sts, 2, m->vertexCount, kGeoUnpackFloat, &a.sts, nullptr) &&
           copyOrUnpack(m, u.sts2, m->sts2, 2, m->vertexCount, kGeoUnpackFloat, &a.sts2, nullptr) &&
           !a.tris.empty() && !a.verts.empty();
}

// The general mesh of the source, vertex for vertex (the reduction names its vertices), each
// triangle's texture index the number of its texture run; triangles past the runs get one
// number more, and triangles naming a missing vertex are left out.
void buildMesh(const Model* m, const SourceArrays& a, GenericMesh* mesh) {
    // Only arrays the source really has are asked for, so the copies below do not read from an
    // empty vector.
    uint32_t usage = GMESH_USE_POSITIONS;
    if (!a.norms.empty()) usage |= GMESH_USE_NORMALS;
    if (!a.sts.empty()) usage |= GMESH_USE_TEX1S;
    if (!a.sts2.empty()) usage |= GMESH_USE_TEX2S;
    gmeshSetUsage(mesh, usage);
    const int verts = m->vertexCount;
    gmeshSetVertCount(mesh, verts);
    std::memcpy(mesh->positions, a.verts.data(), sizeof(Vec3) * size_t(verts));
    if (mesh->normals) std::memcpy(mesh->normals, a.norms.data(), sizeof(Vec3) * size_t(verts));
    if (mesh->tex1s) std::memcpy(mesh->tex1s, a.sts.data(), sizeof(Vec2) * size_t(verts));
    if (mesh->tex2s) std::memcpy(mesh->tex2s, a.sts2.data(), sizeof(Vec2) * size_t(verts));
    gmeshSetTriCount(mesh, m->triangleCount);
    int t = 0;
    // Runs of 4 and 2 over 7 triangles give the numbers 0, 0, 0, 0, 1, 1 and then 2, the run
    // count, for the one left over. The bound on t stops runs that claim more triangles than the
    // model has.
    for (int r = 0; m->texIdx && r < m->texCount; ++r) {
        for (int k = 0; k < m->texIdx[r].count && t < m->triangleCount; ++k) mesh->tris[t++].tex_id = r;
    }
    for (; t < m->triangleCount; ++t) mesh->tris[t].tex_id = m->texCount;
    for (t = 0; t < m->triangleCount; ++t) {
        GTriIdx& tri = mesh->tris[t];
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            tri.idx[k] = a.tris[size_t(3 * t + k)];
            valid &= tri.idx[k] >= 0 && tri.idx[k] < verts;
        }
        // The triangle keeps its slot, because the merges name triangles by their number in the
        // source and removing one would shift all later ones.
        if (!valid) tri = GTriIdx{{-1, -1, -1}, -1};
    }
}

// Sorts run numbers upwards, which restores the source's run order. Comparing instead of
// subtracting cannot overflow.
int compareRuns(const void* a, const void* b) {
    const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return (x > y) - (x < y);
}

// Gives null for an absent or empty array. The result is malloc'ed to match the free calls in
// modelFreeReducedArrays.
template <class T>
T* duplicate(const T* from, int count) {
    if (!from || count <= 0) return nullptr;
    T* to = static_cast<T*>(malloc(sizeof(T) * size_t(count)));
    std::memcpy(to, from, sizeof(T) * size_t(count));
    return to;
}

// A collision grid of one cell that lists every triangle, stored plain.
void giveFlatGrid(Model* copy) {
    const int n = copy->triangleCount;
    // The header is three little-endian 32-bit words: zero, the offset 12 at which the list
    // starts, and the triangle count. The 16-bit indices follow. Three triangles take 18 bytes: 0,
    // 12, 3, then 0, 1, 2.
    const size_t bytes = 12 + 2 * size_t(n);
    uint8_t* grid = static_cast<uint8_t*>(calloc(1, bytes));
    auto put32 = [grid](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) grid[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put32(4, 12);
    put32(8, uint32_t(n));
    for (int t = 0; t < n; ++t) {
        grid[12 + 2 * size_t(t)] = uint8_t(t);
        grid[13 + 2 * size_t(t)] = uint8_t(t >> 8);
    }
    // A packed size of 0 marks the bytes as plain, the same convention geoDecompressReductions
    // follows. The copy now owns the grid.
    copy->gridBlock = PackedBlock{0, int32_t(bytes), 0, grid};
}

// The reduced mesh into the copy: its arrays, its texture runs in the source's order.
void fillCopy(const Model* source, Model* copy, const GenericMesh& out) {
    copy->vertexCount = out.vert_count;
    copy->triangleCount = out.tri_count;
    int32_t* tris = out.tri_count > 0 ? static_cast<int32_t*>(malloc(sizeof(int32_t) * 3 * size_t(out.tri_count))) : nullptr;
    // Writing through the const pointer is allowed because reducedCopy gave the copy a run array
    // of its own.
    TexId* runs = const_cast<TexId*>(copy->texIdx);
    // The copy keeps all of the source's runs, even those left with no triangles, so run numbers
    // mean the same in both. A run stores just a count, so the mesh must already be sorted by run
    // for the counts to match the triangle order.
    for (int r = 0; runs && r < copy->texCount; ++r) runs[r].count = 0;
    for (int t = 0; t < out.tri_count; ++t) {
        for (int k = 0; k < 3; ++k) tris[3 * t + k] = out.tris[t].idx[k];
        const int run = out.tris[t].tex_id;
        if (runs && run >= 0 && run < copy->texCount) ++runs[run].count;
    }
    copy->unpack.tris = tris;
    copy->unpack.verts = duplicate(out.positions, out.vert_count);
    copy->unpack.norms = duplicate(out.normals, out.vert_count);
    copy->unpack.sts = duplicate(out.tex1s, out.vert_count);
    copy->unpack.sts2 = duplicate(out.tex2s, out.vert_count);
    // Indices up to 65534 fit the grid's 16 bits. A larger copy gets no grid and so cannot
    // collide, as does a copy whose source has none.
    if (source->gridBlock.unpackedSize && out.tri_count > 0 && out.tri_count <= kFlatGridMaxTris) giveFlatGrid(copy);
}

// A copy whose source cannot be read draws and collides with nothing.
void emptyCopy(Model* copy) {
    // The runs stay in place with zero counts, so code walking them finds no triangles.
    copy->vertexCount = 0;
    copy->triangleCount = 0;
    TexId* runs = const_cast<TexId*>(copy->texIdx);
    for (int r = 0; runs && r < copy->texCount; ++r) runs[r].count = 0;
}

}  // namespace

// True with a null record means that the model has no reduction data; false means that the block
// cannot be used, with the reason in why. A record handed out belongs to the caller, who frees it
// with gmeshFreeReductions.
bool geoDecompressReductions(const PackedBlock* block, GMeshReductions** out, int vertexCount,
                             int triangleCount, const char* modelName, const char* fileName,
                             std::string* why) {
    *out = nullptr;
    if (!block || !block->unpackedSize) return true;
    if (block->unpackedSize < 0 || block->packedSize < 0) return fail(why, "its sizes are negative");
    if (!block->data) return fail(why, "its bytes are not loaded");
    // The product is 64-bit so it cannot overflow. From 100 packed bytes at most 103264 are
    // accepted.
    if (block->packedSize && int64_t(block->unpackedSize) > int64_t(block->packedSize) * kMaxInflateRatio + kInflateSlack)
        return fail(why, "it claims %d bytes from %d packed", block->unpackedSize, block->packedSize);
    const size_t size = size_t(block->unpackedSize);
    // Holds the bytes the cursor points into, so it must outlive the decoding. The record has
    // arrays of its own and keeps no pointer to it.
    std::vector<uint8_t> inflated;
    const uint8_t* bytes = block->data;
    if (block->packedSize) {
        inflated.resize(size);
        if (!geoUncompress(fileName, modelName, inflated.data(), size, block->data, size_t(block->packedSize)))
            return fail(why, "it does not inflate to %zu bytes", size);
        bytes = inflated.data();
    }
    auto* record = static_cast<GMeshReductions*>(calloc(1, sizeof(GMeshReductions)));
    if (!record) return fail(why, "it does not fit in memory");
    if (!decodeRecord(Cursor{bytes, size, 0}, vertexCount, triangleCount, record, why)) {
        gmeshFreeReductions(record);
        return false;
    }
    *out = record;
    return true;
}

const GMeshReductions* modelReductions(Model* model) {
    if (!model) return nullptr;
    // A damaged block is decoded and reported once; after that the refusal flag gives null at
    // once.
    if (model->reductionData || model->reductionsRefused || !model->reductions.unpackedSize)
        return model->reductionData;
    // Bytes that cannot be loaded now are not recorded as a refusal, so a later call tries again.
    if (!model->reductions.data && (!model->owner || !geoEnsureModelData(model->owner) || !model->reductions.data))
        return nullptr;
    std::string why;
    if (!geoDecompressReductions(&model->reductions, &model->reductionData, model->vertexCount, model->triangleCount,
                                 model->name, model->fileName, &why)) {
        model->reductionsRefused = 1;
        ErrorFilenamef(model->fileName, "Model %s: its mesh-reduction data is damaged (%s); it has no automatic LODs",
                       model->name ? model->name : "", why.c_str());
    }
    return model->reductionData;
}

// Pointers earlier returned by modelReductions are invalid after this. The refusal flag stays, so
// a damaged block is not decoded again.
void modelFreeReductions(Model* model) {
    if (!model) return;
    gmeshFreeReductions(model->reductionData);
    model->reductionData = nullptr;
}

bool modelReduce(Model* source, Model* copy, double target, int kind, double value, double* error,
                 double* triangles) {
    const GMeshReductions* r = modelReductions(source);
    SourceArrays arrays;
    if (!copy) return false;
    if (!r || !sourceArrays(source, arrays)) {
        // Without a record there is nothing to report here: damage was already reported by
        // modelReductions. On this path error and triangles are not written, and modelFindLOD
        // keeps its requested shares.
        if (r)
            ErrorFilenamef(source->fileName, "Model %s: its triangles or vertices do not decode; its reduced copy is empty",
                           source->name ? source->name : "");
        emptyCopy(copy);
        return false;
    }
    GenericMesh mesh = {}, out = {};
    buildMesh(source, arrays, &mesh);
    const bool byError = kind == kLodByError;
    // By error the target passes unchanged. By triangles the share to keep becomes the share to
    // remove: keeping 0.7 gives 0.3.
    const float fraction = float(byError ? target : 1 - target);
    const float reached = gmeshReduce(&out, &mesh, r, fraction, byError ? 1 : 0, float(value));
    gmeshFreeData(&mesh);
    // Must come before fillCopy, which only counts the triangles of each run and relies on each
    // run being contiguous.
    gmeshSortTrisByTex(&out, &compareRuns);
    fillCopy(source, copy, out);
    gmeshFreeData(&out);
    *error = reached < 0 ? 0 : reached;
    *triangles = double(copy->triangleCount) / double(source->triangleCount);
    return true;
}

void modelFreeReducedArrays(Model* copy) {
    // Only a reduced copy has a parent, and only its arrays were malloc'ed here. Any other model
    // is left alone.
    if (!copy || !copy->lodParent) return;
    free(copy->unpack.tris);
    free(copy->unpack.verts);
    free(copy->unpack.norms);
    free(copy->unpack.sts);
    free(copy->unpack.sts2);
    // Clearing the pointers makes a second call harmless. The texture runs are not touched, since
    // modelFreeAllLODs frees them.
    std::memset(&copy->unpack, 0, sizeof copy->unpack);
    free(const_cast<uint8_t*>(copy->gridBlock.data));
    copy->gridBlock = PackedBlock{};
}

void modelReduceInstall() {
    // Starts from the hooks already installed, so that members not set here keep their values.
    ModelReductionHooks hooks = modelReductionHooks();
    hooks.stepCount = [](Model* model) {
        const GMeshReductions* r = modelReductions(model);
        return r ? r->num_reductions : 0;
    };
    hooks.step = [](Model* model, int index, int* trianglesLeft, float* error) {
        const GMeshReductions* r = modelReductions(model);
        // The index is checked against the record because the step arrays hold exactly
        // num_reductions usable entries.
        if (!r || index < 0 || index >= r->num_reductions) return false;
        *trianglesLeft = r->num_tris_left[index];
        *error = r->error_values[index];
        return true;
    };
    hooks.reduce = &modelReduce;
    modelSetReductionHooks(hooks);
}
