// Fuzzes the vertex-buffer record built from a model's packed arrays (they come from geometry
// files): whatever the blocks hold, the record's triangles name only its vertices and its arrays
// are as long as its counts, so the draws never read outside them.
//
// Input: byte 0 the vertex count, byte 1 the triangle count, byte 2 the texture groups (1-4,
// their triangle counts in the next bytes), byte 3 flags (bit 0 boned, bit 1 tangents wanted,
// bit 2 constant normals); the rest is every array's coded bytes, stored plain.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "anim/model.h"
#include "fuzzutil.h"
#include "renderer/modelcache.h"
#include "renderer/modelsetup.h"
#include "renderer/rdrfeatures.h"
#include "renderthread/rtvbo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const int verts = data[0], tris = data[1], groups = 1 + data[2] % 4, flags = data[3];
    std::vector<TexId> runs(static_cast<std::size_t>(groups));
    for (int g = 0; g < groups; ++g) runs[std::size_t(g)] = {0, uint16_t(data[4 + g % 4])};
    std::vector<uint8_t> bytes(data + 8, data + size);
    PackedBlock block{};
    block.unpackedSize = int32_t(bytes.size());
    block.data = bytes.data();

    Model m{};
    m.name = "Veraviri_fuzz";
    m.fileName = "veraviri.geo";
    m.vertexCount = verts;
    m.triangleCount = tris;
    m.texCount = groups;
    m.texIdx = runs.data();
    m.tris = m.verts = m.norms = m.sts = m.sts2 = block;
    if (flags & 1) {
        m.weights = m.matidxs = block;
        m.flags |= kModelFlagBoned;
    }
    if (flags & 4) m.flags |= kModelNoLightAngleFlag;
    rdrFeaturesEnabled = (flags & 2) ? kGfxFeatureBumpmaps : 0;
    modelCacheSetupVbo(&m, kVboNeedMemory, (flags & 2) ? 5 : 1);
    VBO* v = m.vbo;
    if (!verts) {
        fuzz::check(v == nullptr);
        return 0;
    }
    fuzz::check(v && v->triCount == tris && v->vertexCount == verts);
    for (int i = 0; i < 3 * tris; ++i) fuzz::check(v->triIndices[i] < uint32_t(verts));
    int covered = 0;
    for (int g = 0; g < v->texGroupCount; ++g) covered += v->texGroups[g].triCount;
    fuzz::check(covered <= tris);
    // Touch the ends of the arrays the record claims.
    {
        volatile float sink = v->positions[3 * verts - 1];
        if (v->tangents) sink = v->tangents[4 * verts - 1];
        if (v->texCoords1) sink = v->texCoords1[2 * verts - 1];
        if (v->boneWeights) sink = v->boneWeights[2 * verts - 1];
        (void)sink;
    }
    rtFreeModelVboCmd(&v);
    return 0;
}
