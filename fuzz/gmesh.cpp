// Fuzzes mesh welding, splitting and reduction replay with meshes and records as a model file
// could carry them: any float bits (NaN, infinities, huge extents) and any indices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzzutil.h"
#include "system/error.h"
#include "system/trimesh.h"

namespace {

// Input bytes are handed out in order and turned into a mesh and a reduction record that need not
// agree with each other. The record is replayed into a second mesh and freed. The first mesh then
// goes on through splitting, removal of degenerate triangles, sorting and welding, and its grid is
// finally asked for triangles. Once the input runs out every read gives zero, so an input of any
// length builds a complete case.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    float number() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; i++) bits |= uint32_t(byte()) << (8 * i);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // Mostly valid indices, some just out of range on either side.
    int index(int count) { return int(byte() % uint32_t(count + 4)) - 2; }
};

// At least one element is allocated, so a count of zero still gives an array to free.
template <typename T>
T* fill(int n, T (*make)(Reader&), Reader& in) {
    T* p = static_cast<T*>(std::calloc(size_t(n > 0 ? n : 1), sizeof(T)));
    for (int i = 0; i < n; i++) p[i] = make(in);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorSetCallback(fuzz::quiet);
    Reader in{data, size};
    GenericMesh mesh = {};
    gmeshSetUsage(&mesh, GMESH_USE_POSITIONS | GMESH_USE_NORMALS | GMESH_USE_TEX1S | (in.byte() & GMESH_NO_MATCHING));
    int verts = in.byte() % 48, tris = in.byte() % 64;
    for (int v = 0; v < verts; v++) {
        Vec3 p = {in.number(), in.number(), in.number()};
        Vec3 n = {0, 1, 0};
        Vec2 t = {in.number(), 0};
        gmeshAddVert(nullptr, &mesh, p, n, t, nullptr, nullptr, nullptr, in.byte() & 1, 0);
    }
    for (int t = 0; t < tris; t++) {
        // The range follows the vertices the mesh really holds: with 10 of them, indices run from
        // -2 to 11.
        int a = in.index(mesh.vert_count), b = in.index(mesh.vert_count), c = in.index(mesh.vert_count);
        gmeshAddTri(&mesh, a, b, c, in.byte() % 4, in.byte() & 1);
    }

    GMeshReductions* red = static_cast<GMeshReductions*>(std::calloc(1, sizeof(GMeshReductions)));
    red->num_reductions = in.byte() % 8;
    auto count = [](Reader& r) { return int(r.byte() % 8); };
    red->num_tris_left = fill<int>(red->num_reductions, [](Reader& r) { return int(r.byte()); }, in);
    red->error_values = fill<float>(red->num_reductions, [](Reader& r) { return r.number(); }, in);
    // These counts are drawn apart from the totals below, so two steps of 7 remaps can stand
    // beside a total of 3.
    red->remaps_counts = fill<int>(red->num_reductions, +count, in);
    red->changes_counts = fill<int>(red->num_reductions, +count, in);
    red->total_remaps = in.byte() % 16;
    // Three values per remap, each from -2 to 49, the third included although it is a triangle
    // count.
    red->remaps = fill<int>(3 * red->total_remaps, [](Reader& r) { return r.index(48); }, in);
    red->total_remap_tris = in.byte() % 32;
    red->remap_tris = fill<int>(red->total_remap_tris, [](Reader& r) { return r.index(64); }, in);
    red->total_changes = in.byte() % 8;
    red->changes = fill<int>(red->total_changes, [](Reader& r) { return r.index(48); }, in);
    red->positions = static_cast<Vec3*>(std::calloc(size_t(red->total_changes + 1), sizeof(Vec3)));
    red->tex1s = static_cast<Vec2*>(std::calloc(size_t(red->total_changes + 1), sizeof(Vec2)));

    GenericMesh reduced = {};
    // The byte divided by 200 gives 0 to 1.275, so values above 1 are tried as well.
    gmeshReduce(&reduced, &mesh, red, float(in.byte()) / 200, in.byte() % 3, in.number());
    gmeshFreeReductions(red);

    const Vec4 plane = {in.number(), in.number(), in.number(), in.number()};
    // The count is taken once before the loop, so triangles added by a split are not split in
    // turn.
    for (int t = 0, n = mesh.tri_count; t < n; t++) gmeshSplitTriByPlane(&mesh, plane, t);
    gmeshRemoveDegenerateTris(&mesh);
    gmeshSortTrisByTex(&mesh, nullptr);
    gmeshWeld(&mesh, in.byte() & 1);
    int found = 0;
    const Vec3 lo = {-1e30f, -1e30f, -1e30f}, hi = {1e30f, 1e30f, 1e30f};
    int* all = polyGridGatherTris(hi, lo, &mesh.grid, &found);
    // Whatever the earlier steps did to the triangle count, the grid may name only triangles that
    // still exist.
    for (int i = 0; i < found; i++)
        if (all[i] < 0 || all[i] >= mesh.tri_count) __builtin_trap();

    gmeshFreeData(&reduced);
    gmeshFreeData(&mesh);
    return 0;
}
