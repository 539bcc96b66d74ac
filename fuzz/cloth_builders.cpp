// Fuzzes the cape builders: an input is a cape model (a vertex count, signed-byte positions, a
// mass flag per vertex, triangle indices that may point anywhere) followed by harness points.
// The triangle list is turned into a grid, pinned to the harness, given its reduced levels,
// meshes and a few steps; nothing may crash and every grid accounts for every vertex.
#include "fuzzutil.h"
#include "fx/cloth.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct Reader {
    const uint8_t* data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    int byte() { return more() ? data[at++] : 0; }
    float coord() { return float(int8_t(byte())) * 0.5f; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    Reader in{data, size};
    const int n = 1 + in.byte() % 96;
    std::vector<float> pos(std::size_t(n) * 3), uv(std::size_t(n) * 2), mass(static_cast<std::size_t>(n));
    for (int v = 0; v < n; ++v) {
        for (int i = 0; i < 3; ++i) pos[std::size_t(v * 3 + i)] = in.coord();
        uv[std::size_t(v * 2)] = float(v) / float(n);
        mass[std::size_t(v)] = float(in.byte() % 3);
    }
    const int triCount = in.byte() % 160;
    std::vector<int> tris(std::size_t(triCount) * 3);
    for (int& t : tris) t = in.byte() % (n + 2) - 1;  // -1 and n lie outside the model
    std::vector<float> harness;
    while (in.more()) harness.push_back(in.coord());
    const int harnessCount = int(harness.size() / 3);

    ClothLodSet* set = ClothLodSetCreate();
    ClothLodSetAddLevel(set, 3, in.size % 3);
    Cloth* c = set->objects[0]->cloth;
    const Vec3 scale = {1, 1, 1};
    const bool withMasses = size % 2;
    if (ClothBuildGridFromTriList(triCount, c, n, reinterpret_cast<const Vec3*>(pos.data()),
                                  reinterpret_cast<const Vec2*>(uv.data()), withMasses ? mass.data() : nullptr, 0.5f,
                                  tris.data(), scale) == 0) {
        fuzz::check(c->width * c->height == n);
        ClothBuildAttachHarness(c, harnessCount, reinterpret_cast<const Vec3*>(harness.data()));
        for (int a = 0; a < c->attachmentCount; ++a) fuzz::check(c->attachments[a].hookA < harnessCount);
        ClothBuildReducedLevels(set, 1.5f, 0.6f);
        for (int o = 0; o < set->count; ++o) {
            ClothObjBuildMeshes(set->objects[o]);
            ClothLodSetSelectObj(o, set);
            ClothLodSetUpdateAndPrepare(set, 1.0f / 30);
            Cloth* level = set->objects[o]->cloth;
            if (harnessCount >= level->hookCount && level->hookCount > 0)
                ClothUpdateAttachments(level, reinterpret_cast<const Vec3*>(harness.data()), 0.5f, 1);
        }
    }
    ClothLodSetDestroy(set);
    return 0;
}
