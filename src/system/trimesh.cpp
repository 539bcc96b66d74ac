// Editable triangle meshes: vertex welding, degenerate removal, plane splits, reduction replay.
#include "system/trimesh.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "system/error.h"

namespace {

constexpr float kTexSame = 0.001f;
// A distance in the plane's own scale, so it is a true length only when the plane normal has unit
// length.
constexpr float kOnPlane = 0.00001f;
constexpr int kMergeRegridVerts = 800;  // vertices added past the grid before it is rebuilt
constexpr float kReduceErrorSlack = 0.0001f;

std::atomic<bool> g_reportDegenerate{true};

template <typename T>
void reallocArray(T*& arr, int count, const char* what) {
    // A count of zero or less frees the array and leaves null, so realloc is not asked for a size
    // of 0, whose result differs between libraries.
    if (count <= 0) {
        std::free(arr);
        arr = nullptr;
        return;
    }
    void* p = std::realloc(arr, size_t(count) * sizeof *arr);
    if (!p) FatalErrorf("Out of memory growing a mesh's %s to %d", what, count);
    arr = static_cast<T*>(p);
}

// Calls f(bit, array) for each per-vertex array of the mesh.
template <typename F>
void eachVertArray(GenericMesh* m, F&& f) {
    // A per-vertex array listed here is grown, zeroed, added, dropped and freed with the others.
    // gmeshCopy, gmeshAddVert, gmeshAddInterpVert and gmeshMerge name the arrays one by one, so a
    // new array has to be added there too.
    f(GMESH_USE_POSITIONS, m->positions);
    f(GMESH_USE_NORMALS, m->normals);
    f(GMESH_USE_TEX1S, m->tex1s);
    f(GMESH_USE_TEX2S, m->tex2s);
    // One usage bit governs both attribute arrays, so they appear and vanish together.
    f(GMESH_USE_ATTRS, m->attrs4);
    f(GMESH_USE_ATTRS, m->attrs32);
}

bool validVert(const GenericMesh* m, int v) { return v >= 0 && v < m->vert_count; }
bool validTri(const GenericMesh* m, int t) { return t >= 0 && t < m->tri_count; }

// Deleted triangles hold -1 in each corner and fail this test, which is how the loops below pass
// over them.
bool triVertsValid(const GenericMesh* m, const GTriIdx& t) {
    return validVert(m, t.idx[0]) && validVert(m, t.idx[1]) && validVert(m, t.idx[2]);
}

bool texSame(const Vec2 a, const Vec2 b) {
    // Each coordinate is compared on its own and without wrapping, so u = 0 and u = 1 are
    // different even where a repeating texture would look the same.
    float du = a[0] - b[0], dv = a[1] - b[1];
    return du > -kTexSame && du < kTexSame && dv > -kTexSame && dv < kTexSame;
}

// Compares what both sides have: a null argument or an array the mesh lacks counts as equal. The
// attrs4 and attrs32 values are not compared, so vertices that differ in those alone still match,
// and the one already in the mesh keeps its values.
bool vertMatches(const GenericMesh* m, int v, const Vec3 pos, const Vec3 norm, const Vec2 tex1,
                 const Vec2 tex2) {
    if (m->usagebits & GMESH_NO_MATCHING) return false;
    if (pos && m->positions && !nearSameVec3(m->positions[v], pos)) return false;
    if (norm && m->normals && !nearSameVec3(m->normals[v], norm)) return false;
    if (tex1 && m->tex1s && !texSame(m->tex1s[v], tex1)) return false;
    if (tex2 && m->tex2s && !texSame(m->tex2s[v], tex2)) return false;
    return true;
}

// Looks first among the corners of the triangles in the grid cell around pos, then through the
// vertices from searchStart on. Each candidate is checked against the mesh's present data, so an
// outdated grid can miss a match but cannot produce a false one. Returns -1 when nothing matches.
int findMatch(const PolyGrid* grid, const GenericMesh* m, const Vec3 pos, const Vec3 norm,
              const Vec2 tex1, const Vec2 tex2, int searchStart) {
    bool withGrid = grid && grid->root && pos;
    if (withGrid) {
        Vec3 rel;
        subVec3(pos, grid->pos, rel);
        int size;
        if (const PolyCell* cell = polyGridFindCell(rel, grid, &size)) {
            for (int i = 0; i < cell->tri_count; i++) {
                int t = cell->tris[i];
                // The grid may be older than the mesh's last edits.
                if (!validTri(m, t)) continue;
                for (int k = 0; k < 3; k++) {
                    int v = m->tris[t].idx[k];
                    if (validVert(m, v) && vertMatches(m, v, pos, norm, tex1, tex2)) return v;
                }
            }
        }
    }
    // With a grid, vertices below searchStart are taken as covered by it and skipped; without one
    // the scan starts at 0. For example, with a grid made at 1000 vertices and searchStart 1000, a
    // mesh of 1020 has 20 scanned here.
    for (int v = withGrid ? std::max(searchStart, 0) : 0; v < m->vert_count; v++)
        if (vertMatches(m, v, pos, norm, tex1, tex2)) return v;
    return -1;
}

// Accepts the three rotations of a triangle but not its mirror: 0,1,2 equals 1,2,0 and not 0,2,1.
// Two triangles back to back therefore both stay.
bool cyclicSame(const GTriIdx& t, int a, int b, int c) {
    const int* i = t.idx;
    return (i[0] == a && i[1] == b && i[2] == c) || (i[0] == b && i[1] == c && i[2] == a) ||
           (i[0] == c && i[1] == a && i[2] == b);
}

// The corners must be valid and the mesh must have positions; nothing is checked here.
bool triDegenerate(const GenericMesh* m, const GTriIdx& t) {
    const float* p[3] = {m->positions[t.idx[0]], m->positions[t.idx[1]], m->positions[t.idx[2]]};
    if (nearSameVec3(p[0], p[1]) || nearSameVec3(p[1], p[2]) || nearSameVec3(p[0], p[2])) return true;
    // Three distinct corners that share two coordinates exactly lie on a line along an axis:
    // (0,0,0), (1,0,0), (5,0,0) agree in y and z, which gives 2. The comparison has no tolerance.
    int flatAxes = 0;
    for (int i = 0; i < 3; i++)
        if (p[0][i] == p[1][i] && p[1][i] == p[2][i]) flatAxes++;
    return flatAxes >= 2;
}

// Signed distance with the plane's near-zero band flattened to 0.
float planeDistance(const Vec4 plane, const Vec3 p) {
    float d = dotVec3(plane, p) - plane[3];
    return std::fabs(d) < kOnPlane ? 0 : d;
}

// The exact test against 0 works because planeDistance has already turned near-zero distances into
// 0.
int planeSide(float d) { return d == 0 ? 0 : d > 0 ? 1 : -1; }

// The vertex where the edge from a to b crosses the plane: weight da/(da - db) on b.
int addCrossing(GenericMesh* m, int a, int b, float da, float db) {
    // da and db must have opposite signs and be non-zero, which keeps the divisor away from 0.
    // With da = 2 and db = -1, w is 2/3, so the new vertex is one third a and two thirds b.
    float w = da / (da - db);
    return gmeshAddInterpVert(m, a, b, 1 - w);
}

}  // namespace

void gmeshSetUsage(GenericMesh* mesh, uint32_t flags) {
    if (flags == mesh->usagebits) return;
    uint32_t old = mesh->usagebits;
    mesh->usagebits = flags;
    // With no vertex storage yet, recording the flags is enough: gmeshSetVertCount allocates the
    // arrays they ask for when it first grows.
    if (!mesh->vert_max) return;
    eachVertArray(mesh, [&](uint32_t bit, auto*& arr) {
        // The new array gets vert_max entries, not vert_count, because every array in use must
        // have the full capacity that later growth and writes rely on.
        if ((flags & bit) && !(old & bit) && !arr) {
            // Zeroed rather than left uninitialised: matching reads every array the mesh has.
            arr = static_cast<std::remove_reference_t<decltype(arr)>>(
                std::calloc(size_t(mesh->vert_max), sizeof *arr));
            if (!arr) FatalErrorf("Out of memory adding a mesh attribute");
        } else if (!(flags & bit) && arr) {
            std::free(arr);
            arr = nullptr;
        }
    });
}

// Sets the count and grows storage when needed. Shrinking keeps the capacity, and a negative count
// is ignored. Growth may move the arrays, so pointers into them do not survive this call; indices
// do.
void gmeshSetVertCount(GenericMesh* mesh, int n) {
    if (n < 0) return;
    if (mesh->vert_max < n) {
        int oldMax = mesh->vert_max;
        // Doubling keeps repeated single additions cheap: asking for 5 with room for 4 makes room
        // for 10. Above half of INT32_MAX the doubling would overflow, so the capacity is capped
        // instead.
        int newMax = n > INT32_MAX / 2 ? INT32_MAX : 2 * n;
        eachVertArray(mesh, [&](uint32_t bit, auto*& arr) {
            if (!(mesh->usagebits & bit)) return;
            reallocArray(arr, newMax, "vertices");
            std::memset(static_cast<void*>(arr + oldMax), 0, size_t(newMax - oldMax) * sizeof *arr);
        });
        mesh->vert_max = newMax;
    }
    mesh->vert_count = n;
    // The grid is dropped even if the count did not change. Code that wants to go on using a grid
    // while adding vertices has to hold it outside the mesh, as gmeshMerge does.
    polyGridFree(&mesh->grid);
}

void gmeshSetTriCount(GenericMesh* mesh, int n) {
    if (n < 0) return;
    if (mesh->tri_max < n) {
        int oldMax = mesh->tri_max;
        int newMax = n > INT32_MAX / 2 ? INT32_MAX : 2 * n;
        reallocArray(mesh->tris, newMax, "triangles");
        // Zeroed slots read as triangle 0,0,0 with texture 0, not as deleted ones, so a caller
        // that raises the count must fill them in.
        std::memset(static_cast<void*>(mesh->tris + oldMax), 0, size_t(newMax - oldMax) * sizeof(GTriIdx));
        mesh->tri_max = newMax;
    }
    mesh->tri_count = n;
    polyGridFree(&mesh->grid);
}

int gmeshAddVert(const PolyGrid* grid, GenericMesh* mesh, const Vec3 pos, const Vec3 norm,
                 const Vec2 tex1, const Vec2 tex2, const Vec4 attr4, const uint32_t* attr32,
                 bool allowMatch, int searchStart) {
    if (allowMatch) {
        int found = findMatch(grid, mesh, pos, norm, tex1, tex2, searchStart);
        if (found >= 0) return found;
    }
    // The attributes may point into the mesh's own arrays, which growing moves: copy them
    // first. grid may be the mesh's own and is not read past this point.
    Vec3 p = {}, n = {};
    Vec2 t1 = {}, t2 = {};
    Vec4 a4 = {};
    uint32_t a32 = attr32 ? *attr32 : 0;
    if (pos) copyVec3(p, pos);
    if (norm) copyVec3(n, norm);
    if (tex1) copyVec2(t1, tex1);
    if (tex2) copyVec2(t2, tex2);
    if (attr4) copyVec4(a4, attr4);
    int v = mesh->vert_count;
    gmeshSetVertCount(mesh, v + 1);
    if (pos && mesh->positions) copyVec3(mesh->positions[v], p);
    if (norm && mesh->normals) copyVec3(mesh->normals[v], n);
    if (tex1 && mesh->tex1s) copyVec2(mesh->tex1s[v], t1);
    if (tex2 && mesh->tex2s) copyVec2(mesh->tex2s[v], t2);
    if (attr4 && mesh->attrs4) copyVec4(mesh->attrs4[v], a4);
    if (attr32 && mesh->attrs32) mesh->attrs32[v] = a32;
    return v;
}

bool gmeshVertMatches(const GenericMesh* mesh, int v, const Vec3 pos, const Vec3 norm, const Vec2 tex1,
                      const Vec2 tex2) {
    return mesh && validVert(mesh, v) && vertMatches(mesh, v, pos, norm, tex1, tex2);
}

// While the mesh has its grid, passing vert_count as the start leaves the linear scan nothing to
// do, so the grid alone decides. A miss appends a vertex, which frees the grid, and the next call
// then scans every vertex.
int gmeshAddVertOwnGrid(GenericMesh* mesh, const Vec3 pos, const Vec3 norm, const Vec2 tex1,
                        const Vec2 tex2, const Vec4 attr4, const uint32_t* attr32, bool allowMatch) {
    return gmeshAddVert(&mesh->grid, mesh, pos, norm, tex1, tex2, attr4, attr32, allowMatch,
                        mesh->vert_count);
}

// t is the weight of a: 1 gives a, 0 gives b. It always appends, without looking for a match, and
// returns -1 if either index is invalid. Interpolated normals are not brought back to unit length.
int gmeshAddInterpVert(GenericMesh* mesh, int a, int b, float t) {
    if (!validVert(mesh, a) || !validVert(mesh, b)) return -1;
    int v = mesh->vert_count;
    // a and b are indices and are read after this call, so it does not matter that the arrays may
    // move.
    gmeshSetVertCount(mesh, v + 1);
    float u = 1 - t;
    if (mesh->positions)
        for (int i = 0; i < 3; i++) mesh->positions[v][i] = t * mesh->positions[a][i] + u * mesh->positions[b][i];
    if (mesh->normals)
        for (int i = 0; i < 3; i++) mesh->normals[v][i] = t * mesh->normals[a][i] + u * mesh->normals[b][i];
    if (mesh->tex1s)
        for (int i = 0; i < 2; i++) mesh->tex1s[v][i] = t * mesh->tex1s[a][i] + u * mesh->tex1s[b][i];
    if (mesh->tex2s)
        for (int i = 0; i < 2; i++) mesh->tex2s[v][i] = t * mesh->tex2s[a][i] + u * mesh->tex2s[b][i];
    // The attributes are not blended; the new vertex takes those of a, so the order of a and b
    // matters even at t = 0.5.
    if (mesh->attrs4) copyVec4(mesh->attrs4[v], mesh->attrs4[a]);
    if (mesh->attrs32) mesh->attrs32[v] = mesh->attrs32[a];
    return v;
}

// The corner indices are stored unchecked. With checkDuplicates, a triangle with the same texture
// and winding is reused and its index returned; that search is linear, so building a large mesh
// this way takes quadratic time.
int gmeshAddTri(GenericMesh* mesh, int a, int b, int c, int texId, bool checkDuplicates) {
    if (checkDuplicates)
        for (int t = 0; t < mesh->tri_count; t++)
            if (mesh->tris[t].tex_id == texId && cyclicSame(mesh->tris[t], a, b, c)) return t;
    int t = mesh->tri_count;
    gmeshSetTriCount(mesh, t + 1);
    mesh->tris[t] = GTriIdx{{a, b, c}, texId};
    return t;
}

// Closes the gap, so every later triangle moves down by one index. The grid stores triangle
// indices and must go with it.
void gmeshRemoveTri(GenericMesh* mesh, int index) {
    if (!validTri(mesh, index)) return;
    polyGridFree(&mesh->grid);
    std::memmove(mesh->tris + index, mesh->tris + index + 1,
                 size_t(mesh->tri_count - index - 1) * sizeof(GTriIdx));
    mesh->tri_count--;
}

// Only marks the slot, so the other triangles keep their indices and the grid can stay: lookups
// skip corners of -1. The count does not change; gmeshMerge and gmeshWeld leave such slots out.
void gmeshDeleteTri(GenericMesh* mesh, int index) {
    if (!validTri(mesh, index)) return;
    mesh->tris[index] = GTriIdx{{-1, -1, -1}, -1};
}

// The old vertex stays in the arrays, unused. A triangle that had both vertices ends up with a
// repeated corner, which gmeshRemoveDegenerateTris can find.
void gmeshReplaceVert(GenericMesh* mesh, int oldIndex, int newIndex) {
    if (!validVert(mesh, oldIndex) || !validVert(mesh, newIndex)) return;
    polyGridFree(&mesh->grid);
    for (int t = 0; t < mesh->tri_count; t++)
        for (int& v : mesh->tris[t].idx)
            if (v == oldIndex) v = newIndex;
}

void gmeshTriReplaceVert(GenericMesh* mesh, int tri, int oldIndex, int newIndex) {
    if (!validTri(mesh, tri) || !validVert(mesh, oldIndex) || !validVert(mesh, newIndex)) return;
    polyGridFree(&mesh->grid);
    for (int& v : mesh->tris[tri].idx)
        if (v == oldIndex) v = newIndex;
}

// Leaves an empty mesh that can be used again, but its usage flags are cleared too and must be set
// before it stores vertex data.
void gmeshFreeData(GenericMesh* mesh) {
    eachVertArray(mesh, [](uint32_t, auto*& arr) { std::free(arr); });
    std::free(mesh->tris);
    polyGridFree(&mesh->grid);
    std::memset(static_cast<void*>(mesh), 0, sizeof *mesh);
}

// dst must be zeroed or a valid mesh, since its old data is freed first. Deleted triangles and
// unused vertices are copied too, so indices stay the same; the grid is not copied.
void gmeshCopy(GenericMesh* dst, const GenericMesh* src) {
    if (dst == src) return;
    gmeshFreeData(dst);
    gmeshSetUsage(dst, src->usagebits);
    gmeshSetVertCount(dst, src->vert_count);
    gmeshSetTriCount(dst, src->tri_count);
    size_t nv = size_t(src->vert_count);
    auto copy = [nv](auto* to, const auto* from) {
        if (to && from && nv) std::memcpy(static_cast<void*>(to), from, nv * sizeof *to);
    };
    copy(dst->positions, src->positions);
    copy(dst->normals, src->normals);
    copy(dst->tex1s, src->tex1s);
    copy(dst->tex2s, src->tex2s);
    copy(dst->attrs4, src->attrs4);
    copy(dst->attrs32, src->attrs32);
    if (src->tri_count > 0)
        std::memcpy(static_cast<void*>(dst->tris), src->tris, size_t(src->tri_count) * sizeof(GTriIdx));
}

void gmeshMerge(const GenericMesh* src, GenericMesh* dst, bool checkDuplicates) {
    if (src == dst) {
        // Growing dst would move the arrays being read.
        GenericMesh copy = {};
        gmeshCopy(&copy, src);
        gmeshMerge(&copy, dst, checkDuplicates);
        gmeshFreeData(&copy);
        return;
    }
    // The grid is moved out of dst, because each added vertex or triangle frees the mesh's own
    // grid. From here work is its sole owner.
    PolyGrid work = dst->grid;
    std::memset(&dst->grid, 0, sizeof dst->grid);
    // dst gains the arrays that only src has, and its existing vertices read zero in them.
    gmeshSetUsage(dst, dst->usagebits | src->usagebits);
    int start = dst->vert_count;
    for (int t = 0; t < src->tri_count; t++) {
        const GTriIdx& tri = src->tris[t];
        // Only corners of valid triangles are carried over, so vertices of src that no triangle
        // uses are left behind.
        if (!triVertsValid(src, tri)) continue;
        int idx[3];
        for (int k = 0; k < 3; k++) {
            int v = tri.idx[k];
            idx[k] = gmeshAddVert(&work, dst, src->positions ? src->positions[v] : nullptr,
                                  src->normals ? src->normals[v] : nullptr,
                                  src->tex1s ? src->tex1s[v] : nullptr,
                                  src->tex2s ? src->tex2s[v] : nullptr,
                                  src->attrs4 ? src->attrs4[v] : nullptr,
                                  src->attrs32 ? &src->attrs32[v] : nullptr, true, start);
        }
        gmeshAddTri(dst, idx[0], idx[1], idx[2], tri.tex_id, checkDuplicates);
        // Vertices past the grid are searched one by one: rebuild it before that gets slow.
        if (dst->vert_count > start + kMergeRegridVerts) {
            polyGridBuild(&work, dst);
            start = dst->vert_count;
        }
    }
    polyGridFree(&work);
    if (dst->positions) polyGridBuild(&dst->grid, dst);
}

// Welds by merging the mesh into an empty one, where matching vertices fall together. Vertex
// indices change, and deleted triangles and unused vertices disappear. A mesh without positions
// only loses its grid.
void gmeshWeld(GenericMesh* mesh, bool checkDuplicates) {
    polyGridFree(&mesh->grid);
    if (!mesh->positions) return;
    for (int pass = 0; pass < 2; pass++) {
        polyGridBuild(&mesh->grid, mesh);
        GenericMesh welded = {};
        gmeshMerge(mesh, &welded, checkDuplicates);
        // The old arrays go first, then the struct copy hands those of welded to the mesh; welded
        // must not be freed afterwards.
        gmeshFreeData(mesh);
        *mesh = welded;
    }
}

// Returns the previous setting so that a caller can restore it. It affects the message only, not
// which triangles are removed.
bool gmeshSetReportDegenerate(bool on) { return g_reportDegenerate.exchange(on); }

// Marks triangles as deleted without closing gaps, so indices hold. The result also counts
// triangles that were already invalid before the call.
int gmeshRemoveDegenerateTris(GenericMesh* mesh) {
    int removed = 0;
    int last = mesh->tri_count - 1;
    for (int k = 0; k < mesh->tri_count; k++) {
        GTriIdx& t = mesh->tris[k];
        if (!triVertsValid(mesh, t)) {
            removed++;
            continue;
        }
        if (!mesh->positions || !triDegenerate(mesh, t)) continue;
        // removed == k means that every triangle before this one was counted as removed. With
        // three degenerate triangles, the third is reached with removed = 2 and k = 2, so it stays
        // and the result is 2.
        if (removed == k && k == last) {
            // A mesh keeps at least one triangle, however bad.
            if (g_reportDegenerate.load()) Errorf("ERROR: All triangles are degenerate, mesh is not valid!");
            continue;
        }
        gmeshDeleteTri(mesh, k);
        removed++;
    }
    return removed;
}

// Returns 1 if the triangle was cut and 0 if it was left alone. The first piece takes the old
// slot, the others are appended, and all keep the winding and texture. New vertices are not shared
// with neighbours, so an edge common to two split triangles gets a vertex from each until a weld
// joins them.
int gmeshSplitTriByPlane(GenericMesh* mesh, const Vec4 plane, int tri) {
    if (!validTri(mesh, tri) || !mesh->positions) return 0;
    // A copy, because gmeshAddTri may move the triangle array while the corners are still needed.
    const GTriIdx t = mesh->tris[tri];
    if (!triVertsValid(mesh, t)) return 0;
    float d[3];
    int side[3];
    for (int k = 0; k < 3; k++) {
        d[k] = planeDistance(plane, mesh->positions[t.idx[k]]);
        side[k] = planeSide(d[k]);
    }
    if (side[0] == side[1] && side[1] == side[2]) return 0;

    int onPlane = -1, onCount = 0;
    for (int k = 0; k < 3; k++)
        if (side[k] == 0) {
            onPlane = k;
            onCount++;
        }
    // Two corners on the plane mean that an edge lies in it, so there is nothing to cut.
    if (onCount > 1) return 0;
    if (onCount == 1) {
        int a = (onPlane + 1) % 3, b = (onPlane + 2) % 3;
        // The plane only touches this corner, with the other two on the same side.
        if (side[a] == side[b]) return 0;
        int n = addCrossing(mesh, t.idx[a], t.idx[b], d[a], d[b]);
        mesh->tris[tri] = GTriIdx{{t.idx[onPlane], t.idx[a], n}, t.tex_id};
        gmeshAddTri(mesh, t.idx[onPlane], n, t.idx[b], t.tex_id, false);
        return 1;
    }
    // No corner on the plane: cut off the corner alone on its side.
    int lone = side[0] == side[1] ? 2 : side[0] == side[2] ? 1 : 0;
    int m1 = (lone + 1) % 3, m2 = (lone + 2) % 3;
    int n1 = addCrossing(mesh, t.idx[lone], t.idx[m1], d[lone], d[m1]);
    int n2 = addCrossing(mesh, t.idx[lone], t.idx[m2], d[lone], d[m2]);
    mesh->tris[tri] = GTriIdx{{t.idx[lone], n1, n2}, t.tex_id};
    gmeshAddTri(mesh, n1, t.idx[m1], t.idx[m2], t.tex_id, false);
    gmeshAddTri(mesh, n1, t.idx[m2], n2, t.tex_id, false);
    return 1;
}

// Groups triangles by texture and keeps their order within a group. Without compare the groups
// follow first appearance: textures 7, 3, 7, 5 become 7, 7, 3, 5. compare receives pointers to two
// texture ids and answers as for qsort. Triangle indices change, so the grid is freed.
void gmeshSortTrisByTex(GenericMesh* mesh, GMeshTexCompare compare) {
    if (mesh->tri_count <= 1) return;
    std::vector<int> texIds;
    for (int t = 0; t < mesh->tri_count; t++)
        if (std::find(texIds.begin(), texIds.end(), mesh->tris[t].tex_id) == texIds.end())
            texIds.push_back(mesh->tris[t].tex_id);
    if (compare)
        std::stable_sort(texIds.begin(), texIds.end(), [compare](int a, int b) { return compare(&a, &b) < 0; });
    std::vector<GTriIdx> sorted;
    sorted.reserve(size_t(mesh->tri_count));
    for (int id : texIds)
        for (int t = 0; t < mesh->tri_count; t++)
            if (mesh->tris[t].tex_id == id) sorted.push_back(mesh->tris[t]);
    std::memcpy(static_cast<void*>(mesh->tris), sorted.data(), sorted.size() * sizeof(GTriIdx));
    polyGridFree(&mesh->grid);
}

float gmeshReduce(GenericMesh* out, const GenericMesh* src, const GMeshReductions* r, float fraction,
                  int mode, float shrink) {
    // Written with a negation so that NaN also becomes 0.
    if (!(fraction >= 0)) fraction = 0;
    if (fraction > 1) fraction = 1;
    GenericMesh work = {};
    gmeshCopy(&work, src);  // before out is cleared, so that out may be src
    gmeshFreeData(out);
    // In mode 0 fraction is the share of triangles to remove. With 200 triangles and 0.25 the
    // target is 150; steps that leave 180, 160 and 140 are all applied, and the loop stops at 140.
    int target = int((1 - fraction) * float(work.tri_count));
    int current = work.tri_count;
    // Stays -1 when no step is applied; otherwise it ends as the error value of the last step
    // applied.
    float result = -1;

    // These cursors run on through flat lists shared by all steps, so steps must be replayed from
    // the first and in order.
    int merge = 0, mergeTri = 0, change = 0;
    int steps = r ? r->num_reductions : 0;
    for (int s = 0; s < steps; s++) {
        if (mode == 0 && !(target < current)) break;
        // Here fraction is the largest error allowed. In any mode other than 0 and 1 neither test
        // applies and every step is replayed.
        if (mode == 1 && !(r->error_values[s] <= fraction + kReduceErrorSlack)) break;
        for (int m = 0; m < r->remaps_counts[s] && merge < r->total_remaps; m++, merge++) {
            // Each remap is a triple: the vertex to replace, its replacement, and how many entries
            // of remap_tris it covers.
            int from = r->remaps[3 * merge], to = r->remaps[3 * merge + 1], count = r->remaps[3 * merge + 2];
            for (int i = 0; i < count && mergeTri < r->total_remap_tris; i++, mergeTri++)
                gmeshTriReplaceVert(&work, r->remap_tris[mergeTri], from, to);
        }
        for (int c = 0; c < r->changes_counts[s] && change < r->total_changes; c++, change++) {
            int v = r->changes[change];
            if (!validVert(&work, v)) continue;
            // The new values are indexed by the position in the change list, not by the vertex
            // number.
            if (work.positions && r->positions) copyVec3(work.positions[v], r->positions[change]);
            if (work.tex1s && r->tex1s) copyVec2(work.tex1s[v], r->tex1s[change]);
        }
        current = r->num_tris_left[s];
        result = r->error_values[s];
    }

    polyGridFree(&work.grid);
    // Replayed remaps collapse triangles; this marks them, and the merge that follows drops them
    // along with the vertices no longer used.
    gmeshRemoveDegenerateTris(&work);
    gmeshMerge(&work, out, false);
    gmeshFreeData(&work);

    if (shrink != 0 && out->positions && out->normals) {
        float amount = -std::fabs(shrink);
        for (int v = 0; v < out->vert_count; v++)
            scaleAddVec3(out->positions[v], amount, out->normals[v], out->positions[v]);
    }
    return result;
}

// Frees the record itself as well, so it must have come from malloc or its kin, and the caller's
// pointer is dead afterwards. Null is accepted.
void gmeshFreeReductions(GMeshReductions* r) {
    if (!r) return;
    std::free(r->num_tris_left);
    std::free(r->error_values);
    std::free(r->remaps_counts);
    std::free(r->changes_counts);
    std::free(r->remaps);
    std::free(r->remap_tris);
    std::free(r->changes);
    std::free(r->positions);
    std::free(r->tex1s);
    std::free(r);
}
