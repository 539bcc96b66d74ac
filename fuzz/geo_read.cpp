// Fuzzes the geometry file reader through unpacking and collision building (geometry files
// arrive from archives and data folders): a damaged file is refused with an error, every array
// of an accepted file decodes without reaching outside its block or the data area, and the
// collision data built from it holds only triangles and cells that exist.
#include "anim/geo.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "anim/modelcoll.h"
#include "file/file.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "anim/ctri.h"

namespace {

constexpr int64_t kMaxValues = 1 << 20;   // decoded values per array
constexpr int kMaxCollisionTriangles = 1 << 14;
constexpr int kSegmentsPerModel = 8;

// Every cell reached from the root lists triangles of the model; the walk is bounded by the
// cells the grid block can hold.
void checkCells(const Model* m) {
    std::vector<const ModelCell*> pending{m->cellTree};
    size_t visited = 0;
    const size_t most = static_cast<size_t>(m->gridBlock.unpackedSize) / 12 + 1;
    while (!pending.empty()) {
        const ModelCell* cell = pending.back();
        pending.pop_back();
        fuzz::check(++visited <= most);
        for (int i = 0; i < cell->triCount; ++i) fuzz::check(cell->tris[i] < m->triangleCount);
        if (!cell->children) continue;
        for (int k = 0; k < 8; ++k) {
            if (cell->children[k]) pending.push_back(cell->children[k]);
        }
    }
}

// Segments across the model's box against its first triangles, with every refinement.
void collideSome(const Model* m) {
    const int n = m->triangleCount < kSegmentsPerModel ? m->triangleCount : kSegmentsPerModel;
    for (int t = 0; t < n; ++t) {
        const CTri* ct = &m->ctris[t];
        if (!ct->flags) continue;
        Vec3 corners[3], hit;
        ctriGetVerts(ct, corners);
        Vec3 start, end;
        copyVec3(start, m->min);
        copyVec3(end, m->max);
        start[1] += 1;
        const float length = distance3(start, end);
        CtriSeg seg{length > 0 ? 1 / length : 1, length * 0.5f, length, 0, uint8_t(t & 1)};
        const float radius = m->radius > 0 && m->radius < 1e6f ? m->radius * 0.1f : 1;
        if (ctriCollideSegment(start, ct, &seg, end, hit, radius) >= 0) {
            float d;
            ctriLineThrough(corners, start, hit, end, radius, &d);
            ctriEdgeApproach(end, hit, start, radius, corners, ct->norm, hit);
        }
    }
}

void unpackBlock(const Model* m, const PackedBlock& block, int components, int64_t count, GeoUnpackKind kind) {
    if (!block.unpackedSize || count <= 0 || count * components > kMaxValues) return;
    std::vector<uint32_t> out(static_cast<size_t>(count * components) + 1);
    geoUnpack(m->name, &block, out.data(), components, static_cast<int>(count), kind, m->fileName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    static const std::string file = (fuzz::tempPath("vtr_fuzz_geo_read.geo")).string();
    static const std::string path = "/" + file;   // the file layer's form of an absolute disk path
    static bool setUp = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)setUp;
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    FileWrapper* wrapper = fileOpen(path.c_str(), "rb");
    if (!wrapper) return 0;
    auto* gld = static_cast<GeoLoadData*>(std::calloc(1, sizeof(GeoLoadData)));
    std::strcpy(gld->name, path.c_str());
    if (!geoLoadData(wrapper, gld, 0)) {
        x_fclose(wrapper);
        geoFreeLoadData(gld);
        return 0;
    }
    gld->file = wrapper;
    bool loaded = geoLoadModelData(gld);
    for (int i = 0; i < gld->header.modelCount; ++i) {
        const Model* m = gld->header.models[i];
        fuzz::check(m->name && m->texCount >= 0 && m->vertexCount >= 0);
        fuzz::check(geoFindModel(gld, m->name) != nullptr);
        for (int t = 0; t < m->texCount; ++t) fuzz::check(m->texIdx[t].id < gld->texNameCount);
        if (!loaded) continue;
        unpackBlock(m, m->tris, 3, m->triangleCount, kGeoUnpackInt32);
        unpackBlock(m, m->tris, 3, m->triangleCount, kGeoUnpackInt16);
        unpackBlock(m, m->verts, 3, m->vertexCount, kGeoUnpackFloat);
        unpackBlock(m, m->norms, 3, m->vertexCount, kGeoUnpackFloat);
        unpackBlock(m, m->sts, 2, m->vertexCount, kGeoUnpackFloat);
        unpackBlock(m, m->sts2, 2, m->vertexCount, kGeoUnpackFloat);
        unpackBlock(m, m->reflectionQuads, 3, int64_t(m->reflectionQuadCount) * 4, kGeoUnpackFloat);
    }
    for (int i = 0; loaded && i < gld->header.modelCount; ++i) {
        Model* m = gld->header.models[i];
        if (m->triangleCount > kMaxCollisionTriangles || int64_t(m->vertexCount) * 3 > kMaxValues) continue;
        if (!modelCreateCtris(m)) continue;
        fuzz::check(m->ctris && m->cellTree && m->ctriStamps);
        fuzz::check(!m->portals || (m->portals->count >= 0 && m->portals->count <= kModelPortalsMax));
        checkCells(m);
        collideSome(m);
        modelSetCtriFlags(kCtriNoColl, m, 0, m->triangleCount, kCtriNormal);
        for (int t = 0; t < m->triangleCount; ++t) fuzz::check(!(m->ctris[t].flags & kCtriNormal));
        modelFreeCtris(m);
    }
    geoFreeLoadData(gld);
    return 0;
}
