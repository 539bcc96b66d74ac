// Collision data of models: triangles, class flags from textures and tricks, portals and the
// triangle octree unpacked from the collision-grid block.
#include "anim/modelcoll.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "core/standin.h"
#include "core/tokenize.h"
#include "net/endian.h"
#include "system/error.h"
#include "anim/ctri.h"

namespace {

// The cell tree as the file stores it: cells of three words {child-array offset, index-array
// offset, index count}, a child array of eight cell offsets; offsets count from the block's
// start and 0 means none (the root cell is at 0, so no cell has it as a child).
constexpr int64_t kCellBytes = 12;
constexpr int64_t kChildArrayBytes = 8 * 4;
constexpr int kCellChildren = 8;
constexpr int kCellMaxDepth = 32;   // far deeper than any octree over the world's extent

// Sums the unpacked grid size of each build attempt that gets as far as inflating, failed ones
// included. modelFreeCtris does not lower it, so it is a running total and not the memory in use.
int64_t g_gridBytes = 0;
// Decoded triangles and vertices of models that have no unpacked arrays; only grow (main thread).
std::vector<int32_t> g_triScratch;
std::vector<float> g_vertScratch;

// The signed result matters: readCells spots offsets with the top bit set by testing for less than
// 0.
int32_t rd32(const uint8_t* p) { return static_cast<int32_t>(endianReadLe32(p)); }

// Both scratch arrays hold three values per item, hence the factor of 3. The pointer holds only
// until a later call grows the same vector.
template <class T>
T* scratchFor(std::vector<T>& v, int count) {
    const size_t want = size_t(pow2Ceil(count)) * 3;
    if (v.size() < want) v.resize(want);
    return v.data();
}

// One file cell with its links resolved. Children are indexes and not pointers because the record
// list can reallocate while it is still growing.
struct CellRec {
    int32_t childArray;
    int32_t indexArray;
    int32_t indexCount;
    int children[kCellChildren];   // indexes into the record list, -1 none
    int depth;
};

// Reads and checks the cell tree: every offset and triangle index inside its bounds, no deeper
// than kCellMaxDepth, at most as many cells as the block can hold (so a cycle ends).
bool readCells(const uint8_t* g, int64_t n, int triangleCount, std::vector<CellRec>& cells, size_t* childSlots,
               size_t* indexTotal) {
    if (n < kCellBytes) return false;
    // A 120-byte block can hold 10 cells, so an eleventh record means that offsets repeat or loop
    // and the tree is refused.
    const size_t maxCells = static_cast<size_t>(n / kCellBytes);
    auto read = [&](int64_t at, int depth) {
        CellRec c{rd32(g + at), rd32(g + at + 4), rd32(g + at + 8), {-1, -1, -1, -1, -1, -1, -1, -1}, depth};
        cells.push_back(c);
    };
    read(0, 0);
    *childSlots = 0;
    *indexTotal = 0;
    // Cells wait here as record indexes. Visiting order does not matter, since each record stores
    // its children's indexes, but the root must stay record 0.
    std::vector<int> pending{0};
    while (!pending.empty()) {
        const int i = pending.back();
        pending.pop_back();
        // Copied on purpose: read() below appends to cells, and a reference into the vector could
        // dangle after a reallocation.
        const CellRec c = cells[i];
        if (c.indexArray) {
            // The sum is done in 64 bits so that a huge count cannot wrap round and pass. An
            // offset of 100 with 20 indexes needs a block of at least 140 bytes.
            if (c.indexArray < 0 || c.indexCount < 0 || int64_t(c.indexArray) + 2 * int64_t(c.indexCount) > n) {
                return false;
            }
            for (int k = 0; k < c.indexCount; ++k) {
                if (endianReadLe16(g + c.indexArray + 2 * k) >= triangleCount) return false;
            }
            *indexTotal += static_cast<size_t>(c.indexCount);
        }
        if (!c.childArray) continue;
        // A cell at depth kCellMaxDepth is accepted only as a leaf; one with a child array fails
        // the whole tree.
        if (c.childArray < 0 || int64_t(c.childArray) + kChildArrayBytes > n || c.depth >= kCellMaxDepth) return false;
        *childSlots += kCellChildren;
        for (int k = 0; k < kCellChildren; ++k) {
            const int32_t at = rd32(g + c.childArray + 4 * k);
            if (!at) continue;
            if (at < 0 || int64_t(at) + kCellBytes > n || cells.size() >= maxCells) return false;
            // The child's index is the list size before read() appends it, so the link and the
            // pending entry must both be made before that call.
            cells[i].children[k] = static_cast<int>(cells.size());
            pending.push_back(static_cast<int>(cells.size()));
            read(at, c.depth + 1);
        }
    }
    return true;
}

// Rounds up to a multiple of 8: 13 becomes 20, and masking the low three bits gives 16; 16 stays
// 16.
size_t align8(size_t n) { return (n + 7) & ~size_t(7); }

// The unpacked grid, checked: false when it does not inflate or its cells are damaged.
bool unpackGrid(const Model* model, std::vector<uint8_t>& bytes) {
    const PackedBlock& b = model->gridBlock;
    if (!b.data || b.unpackedSize <= 0 || b.packedSize < 0) return false;
    bytes.resize(static_cast<size_t>(b.unpackedSize));
    // A packedSize of 0 means the bytes are stored plain and are only copied. Offsets and indexes
    // inside the grid are left for readCells to check.
    if (!b.packedSize) {
        std::memcpy(bytes.data(), b.data, bytes.size());
        return true;
    }
    return geoUncompress(model->fileName, model->name, bytes.data(), bytes.size(), b.data,
                         static_cast<size_t>(b.packedSize));
}

// Setting collisionRefused makes later modelCreateCtris calls return at once, so the error is
// reported once per model. modelFreeCtris does not reset it.
void refuse(Model* model, const char* why) {
    model->collisionRefused = 1;
    ErrorFilenamef(model->fileName, "Model %s: %s; it has no collision", model->name ? model->name : "", why);
}

// Adds one portal for a texture run: the box around its vertices, the box's middle and a facing.
// The caller must have made sure that model->portals exists and has a free entry.
void addPortal(Model* model, int first, int count, const int32_t* tris, const float* verts) {
    ModelPortals* block = model->portals;
    ModelPortal p{};
    bool any = false;
    for (int t = first; t < first + count; ++t) {
        for (int k = 0; k < 3; ++k) {
            const int32_t v = tris[3 * t + k];
            if (v < 0 || v >= model->vertexCount) continue;
            for (int i = 0; i < 3; ++i) {
                const float c = verts[3 * v + i];
                // The first usable vertex sets both bounds. Without the test on any, the zeroed
                // bounds would stretch each box to take in the origin.
                if (!any || c < p.min[i]) p.min[i] = c;
                if (!any || c > p.max[i]) p.max[i] = c;
            }
            any = true;
        }
    }
    if (!any) return;
    for (int i = 0; i < 3; ++i) p.pos[i] = p.min[i] + (p.max[i] - p.min[i]) * 0.5f;
    // The facing comes from the run's first triangle alone; if that one names a vertex out of
    // range, the normal stays zero. The order of the cross product's operands decides which side
    // it points to.
    const int32_t* t = tris + 3 * first;
    if (t[0] >= 0 && t[1] >= 0 && t[2] >= 0 && t[0] < model->vertexCount && t[1] < model->vertexCount &&
        t[2] < model->vertexCount) {
        const float* a = verts + 3 * t[0];
        const float* b = verts + 3 * t[1];
        const float* c = verts + 3 * t[2];
        Vec3 cb, ba;
        subVec3(c, b, cb);
        subVec3(b, a, ba);
        crossVec3(cb, ba, p.normal);
        normalVec3(p.normal);
    }
    block->portals[block->count++] = p;
}

// Flags, surfaces and portals from the model's texture runs.
void texturePass(Model* model, const int32_t* tris, const float* verts) {
    const GeoLoadData* gld = model->owner;
    if (!gld || !model->texIdx) return;
    const GeoRendererHooks* rdr = geoRendererHooks();
    bool portalsFull = false;
    int at = 0;
    for (int r = 0; r < model->texCount; ++r) {
        // Runs cover triangles back to back. With 10 triangles and runs of 6 and 8, the first
        // covers 0 to 5 and the second is cut to 4, covering 6 to 9. The position advances even
        // when the name is unknown, so later runs stay aligned.
        const TexId run = model->texIdx[r];
        const char* name = run.id < gld->texNameCount ? gld->texNames[run.id] : nullptr;
        // Runs beyond the triangle count cover nothing.
        const int first = at;
        const int count = std::min<int>(run.count, model->triangleCount - at);
        at += count;
        if (!name || count <= 0) continue;
        const void* surface = VTR_HOOK_INSTALLED(*rdr, surfaceForTexture) ? rdr->surfaceForTexture(name) : nullptr;
        for (int t = first; t < first + count; ++t) model->ctris[t].surface = surface;
        uint32_t texFlags = 0;
        trickFromTextureName(name, &texFlags);
        if (texFlags & kTexNoColl) modelSetCtriFlags(kCtriNoColl, model, first, count, kCtriNormal);
        // The texture's surface bits go straight into the triangle flags, so these kTexSurface
        // values must keep the same bits as their triangle counterparts. Nothing is cleared, so
        // the triangles go on colliding as before.
        if (uint32_t s = texFlags & (kTexSurfaceSlick | kTexSurfaceIcy | kTexSurfaceBouncy)) {
            modelSetCtriFlags(s, model, first, count, 0);
        }
        // One texture with this name turns the whole model into an entity blocker, not just the
        // triangles of its own run.
        if (strstri(name, "ENTBLOCKER")) {
            modelSetCtriFlags(kCtriEntBlocker, model, 0, model->triangleCount, kCtriNormal);
        }
        if (strstri(name, "PORTAL") && model->portals) {
            if (model->portals->count < kModelPortalsMax) {
                addPortal(model, first, count, tris, verts);
            } else if (!portalsFull) {
                portalsFull = true;
                ErrorFilenamef(model->fileName, "Model %s: more than %d portal textures; the rest make no portal",
                               model->name, kModelPortalsMax);
            }
            // Done for runs past the portal limit too: they get no portal entry but still become
            // volumes instead of normal triangles.
            modelSetCtriFlags(kCtriVolume, model, first, count, kCtriNormal);
        }
    }
}

// Flags of the model's object trick over all its triangles.
void trickPass(Model* model) {
    if (!model->trick || !model->trick->info) return;
    const TrickInfo* trick = model->trick->info;
    const uint32_t trickFlags = trick->node.flags1;
    uint32_t set = 0, clear = 0;
    // A trick with a near LOD distance above 0 turns collision off just as the explicit flag does.
    const bool noColl = trick->lodNear > 0 || (trickFlags & kTrickNoColl);
    if (noColl) {
        set |= kCtriNoColl;
        clear |= kCtriNormal;
        if (trick->groupFlags & (kGroupRegionMarker | kGroupVolumeTrigger)) set |= kCtriVolume;
    }
    if (trickFlags & kTrickSelectOnly) set |= kCtriSelectOnly;
    else clear |= kCtriSelectOnly;
    if (trickFlags & kTrickNoCameraCollide) set |= kCtriNoCameraCollide;
    if (trickFlags & kTrickNotSelectable) {
        clear = kCtriNormal;
        // Without collision the triangles get kCtriNoColl alone; kCtriNotSelectable is used only
        // for models that would otherwise collide.
        set |= noColl ? kCtriNoColl : kCtriNotSelectable;
    }
    modelSetCtriFlags(set, model, 0, model->triangleCount, clear);
}

}  // namespace

int64_t modelCollisionGridBytes() { return g_gridBytes; }

// Counts capacity and not size, as that is the memory the vectors really hold.
size_t modelCollisionScratchBytes() {
    return g_triScratch.capacity() * sizeof(int32_t) + g_vertScratch.capacity() * sizeof(float);
}

// Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
void modelFreeCollisionScratch() {
    std::vector<int32_t>().swap(g_triScratch);
    std::vector<float>().swap(g_vertScratch);
}

// Builds all collision data of a model in one go. Answers 1 only when this call built it; 0 also
// covers data that was already there, so callers should test model->ctris to learn whether it
// exists.
int modelCreateCtris(Model* model) {
    if (model->triangleCount <= 0 || model->ctris || !model->gridBlock.unpackedSize || model->collisionRefused) {
        return 0;
    }
    // Decided before the allocation because the portal block is part of the single buffer whose
    // size is worked out below.
    bool portals = false;
    if (const GeoLoadData* gld = model->owner) {
        for (int r = 0; r < model->texCount && model->texIdx; ++r) {
            const TexId run = model->texIdx[r];
            if (run.id < gld->texNameCount && strstri(gld->texNames[run.id], "PORTAL")) portals = true;
        }
        // The file's data must be in memory before unpackGrid runs, since the packed blocks have
        // no bytes to point to until then.
        if (!geoEnsureModelData(model->owner)) {
            refuse(model, "its file's data could not be read");
            return 0;
        }
    }

    g_gridBytes += model->gridBlock.unpackedSize;
    std::vector<uint8_t> grid;
    std::vector<CellRec> cells;
    size_t childSlots = 0, indexTotal = 0;
    if (!unpackGrid(model, grid)) {
        refuse(model, "the collision grid does not inflate");
        return 0;
    }
    if (!readCells(grid.data(), int64_t(grid.size()), model->triangleCount, cells, &childSlots, &indexTotal)) {
        refuse(model, "the collision grid is damaged");
        return 0;
    }

    const int triCount = model->triangleCount;
    const int32_t* tris = model->unpack.tris;
    const float* verts = model->unpack.verts ? &model->unpack.verts[0][0] : nullptr;
    // Unless the renderer's arrays are both there, both are decoded into scratch, even if one of
    // them exists.
    if (!tris || !verts) {
        int32_t* t = scratchFor(g_triScratch, triCount);
        float* v = scratchFor(g_vertScratch, model->vertexCount);
        if (!geoUnpack(model->name, &model->tris, t, 3, triCount, kGeoUnpackInt32, model->fileName) ||
            !geoUnpack(model->name, &model->verts, v, 3, model->vertexCount, kGeoUnpackFloat, model->fileName)) {
            refuse(model, "its triangles or vertices do not decode");
            return 0;
        }
        tris = t;
        verts = v;
    }

    // One zero-filled buffer: triangles, their words, the portal block and the octree.
    const size_t atStamps = align8(sizeof(CTri) * size_t(triCount));
    // Each part starts on an 8-byte boundary so that pointers and structs in it are aligned. The
    // order here must match the pointers taken from the buffer below.
    const size_t atPortals = align8(atStamps + sizeof(uint32_t) * size_t(triCount));
    const size_t atCells = align8(atPortals + (portals ? sizeof(ModelPortals) : 0));
    const size_t atChildren = align8(atCells + sizeof(ModelCell) * cells.size());
    const size_t atIndexes = align8(atChildren + sizeof(ModelCell*) * childSlots);
    const size_t total = atIndexes + sizeof(uint16_t) * indexTotal;
    // The zero fill is relied on: cells without children or triangles keep null pointers, the
    // portal count starts at 0 and the stamps start clear.
    uint8_t* buffer = static_cast<uint8_t*>(calloc(1, total));
    if (!buffer) {
        refuse(model, "its collision data does not fit in memory");
        return 0;
    }
    model->collisionBuffer = buffer;
    model->ctris = reinterpret_cast<CTri*>(buffer);
    model->ctriStamps = reinterpret_cast<uint32_t*>(buffer + atStamps);
    model->portals = portals ? reinterpret_cast<ModelPortals*>(buffer + atPortals) : nullptr;

    ModelCell* cellArray = reinterpret_cast<ModelCell*>(buffer + atCells);
    ModelCell** slots = reinterpret_cast<ModelCell**>(buffer + atChildren);
    uint16_t* indexes = reinterpret_cast<uint16_t*>(buffer + atIndexes);
    // Cells keep the order of the records, so a record index is also the cell's place in the
    // array. A child's address is valid even before that child is filled in. The slots and indexes
    // used up never exceed the totals readCells counted.
    for (size_t i = 0; i < cells.size(); ++i) {
        const CellRec& c = cells[i];
        ModelCell& cell = cellArray[i];
        if (c.childArray) {
            cell.children = slots;
            for (int k = 0; k < kCellChildren; ++k) slots[k] = c.children[k] >= 0 ? &cellArray[c.children[k]] : nullptr;
            slots += kCellChildren;
        }
        if (c.indexArray && c.indexCount) {
            cell.tris = indexes;
            cell.triCount = c.indexCount;
            for (int k = 0; k < c.indexCount; ++k) indexes[k] = endianReadLe16(grid.data() + c.indexArray + 2 * k);
            indexes += c.indexCount;
        }
    }
    model->cellTree = &cellArray[0];

    bool degenerate = false;
    int badIndex = -1;
    for (int t = 0; t < triCount; ++t) {
        CTri* ct = &model->ctris[t];
        ct->flags = 0;
        const int32_t* idx = tris + 3 * t;
        if (idx[0] < 0 || idx[1] < 0 || idx[2] < 0 || idx[0] >= model->vertexCount || idx[1] >= model->vertexCount ||
            idx[2] >= model->vertexCount) {
            if (badIndex < 0) badIndex = t;
            degenerate = true;
            // The triangle keeps flags of 0, which modelSetCtriFlags treats as dead and never
            // changes. Only the first such triangle is named in the report.
            continue;
        }
        if (ctriCreate(verts + 3 * idx[2], ct, verts + 3 * idx[0], verts + 3 * idx[1]) && ct->normInvXZ != 0) {
            ct->flags = kCtriNormal;
        } else {
            degenerate = true;
        }
    }
    if (badIndex >= 0) {
        ErrorFilenamef(model->fileName, "Model %s: triangle %d names a vertex beyond its %d; it never collides",
                       model->name, badIndex, model->vertexCount);
    }
    // One unusable triangle is enough to empty the set of flags shared by all. The two summaries
    // must be set before the passes below, which filter their masks through them.
    model->ctriAllFlags = degenerate ? 0 : kCtriNormal;
    model->ctriAnyFlags = kCtriNormal;

    // Textures first, then the trick, so the trick's whole-model flags have the last word. ctris
    // is already set, so modelSetCtriFlags does not start another build.
    texturePass(model, tris, verts);
    trickPass(model);
    return 1;
}

void modelSetCtriFlags(uint32_t setMask, Model* model, int first, int count, uint32_t clearMask) {
    // A request that only clears flags does not trigger a build, while one that sets flags does.
    if (!setMask && !model->ctris) return;
    if (!model->ctris) modelCreateCtris(model);
    if (!model->ctris) return;
    // Drops bits that the summaries show to be settled: those to set that all have, and those to
    // clear that none has. If nothing is left, the triangles are not walked.
    setMask &= ~model->ctriAllFlags;
    clearMask &= model->ctriAnyFlags;
    if (!setMask && !clearMask) return;
    const int n = model->triangleCount;
    // Only a change to the whole model can add to the shared flags. A partial one can only take
    // away: clearing a bit on 3 of 10 triangles means that not all have it any more.
    if (first == 0 && count >= n) model->ctriAllFlags = (model->ctriAllFlags & ~clearMask) | setMask;
    model->ctriAnyFlags |= setMask;
    model->ctriAllFlags &= ~clearMask;
    const int begin = std::max(first, 0);
    // Comparing with n - begin avoids overflow in begin + count. With 10 triangles, first 8 and
    // count 5, the end is 10; a negative count gives an empty range.
    const int end = count > n - begin ? n : begin + std::max(count, 0);
    for (int t = begin; t < end; ++t) {
        uint32_t& f = model->ctris[t].flags;
        if (f) f = (f & ~clearMask) | setMask;
    }
}

namespace {
void (*g_ctrisFreed)(const Model*) = nullptr;
}

void modelSetCtrisFreedHook(void (*hook)(const Model*)) { g_ctrisFreed = hook; }
ModelCtrisFreedHook modelCtrisFreedHook() { return g_ctrisFreed; }

void modelFreeCtris(Model* model) {
    // Runs before anything is freed, so the hook can still read the triangles, and only for a
    // model whose triangle boxes were made.
    if (g_ctrisFreed && model->ctriBoxOf) g_ctrisFreed(model);
    // This one free releases triangles, stamps, portals and cells, which all lie inside the
    // buffer; none of them may be freed alone. The pointers are cleared so that a later
    // modelCreateCtris can build again.
    free(model->collisionBuffer);
    model->collisionBuffer = nullptr;
    model->grid[kModelGridSizeWord] = model->gridSizeSpare;
    model->cellTree = nullptr;
    model->ctris = nullptr;
    model->ctriBoxOf = nullptr;
    model->ctriStamps = nullptr;
    model->portals = nullptr;
    model->ctriAllFlags = model->ctriAnyFlags = 0;
}

// Tells whether collision data can be expected, not whether it is built: it is true before the
// first build and turns false once a build is refused. A null model gives false.
bool modelHasCollisionData(const Model* model) {
    return model && model->triangleCount > 0 && model->gridBlock.unpackedSize > 0 && !model->collisionRefused;
}
