// Octree over a mesh's triangles and the triangle-cube test (unit cube centred at the origin).
#include "system/polygrid.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "system/error.h"
#include "system/trimesh.h"

namespace {

constexpr float kBoundsStart = 1e11f;
constexpr float kCellMargin = 0.05f;  // a triangle on a cell face belongs to both sides
constexpr int kLeafMaxTris = 9;
constexpr float kLeafMinEdge = 4;

// Below this edge a cell with few triangles is a leaf; bigger meshes stop earlier.
float leafEdgeFor(float radius) {
    if (radius > 2000) return 1024;
    if (radius > 1000) return 256;
    if (radius > 500) return 128;
    return 64;
}

void* checkedCalloc(size_t count, size_t size) {
    void* p = std::calloc(count ? count : 1, size);
    if (!p) FatalErrorf("Out of memory building a polygon grid (%zu bytes)", count * size);
    return p;
}

// ---- triangle-cube test ----

int faceOutcode(const float* p) {
    int code = 0;
    if (p[0] > 0.5f) code |= 0x01;
    if (p[0] < -0.5f) code |= 0x02;
    if (p[1] > 0.5f) code |= 0x04;
    if (p[1] < -0.5f) code |= 0x08;
    if (p[2] > 0.5f) code |= 0x10;
    if (p[2] < -0.5f) code |= 0x20;
    return code;
}

int edgeOutcode(const float* p) {
    float x = p[0], y = p[1], z = p[2];
    int code = 0;
    if (x + y > 1) code |= 0x001;
    if (x + y < -1) code |= 0x002;
    if (x - y > 1) code |= 0x004;
    if (x - y < -1) code |= 0x008;
    if (x + z > 1) code |= 0x010;
    if (x + z < -1) code |= 0x020;
    if (x - z > 1) code |= 0x040;
    if (x - z < -1) code |= 0x080;
    if (y + z > 1) code |= 0x100;
    if (y + z < -1) code |= 0x200;
    if (y - z > 1) code |= 0x400;
    if (y - z < -1) code |= 0x800;
    return code;
}

int cornerOutcode(const float* p) {
    float x = p[0], y = p[1], z = p[2];
    int code = 0;
    if (x + y + z > 1.5f) code |= 0x01;
    if (x + y - z > 1.5f) code |= 0x02;
    if (x - y + z > 1.5f) code |= 0x04;
    if (x - y - z > 1.5f) code |= 0x08;
    if (-x + y + z > 1.5f) code |= 0x10;
    if (-x + y - z > 1.5f) code |= 0x20;
    if (-x - y + z > 1.5f) code |= 0x40;
    if (-x - y - z > 1.5f) code |= 0x80;
    return code;
}

// Separating-axis test of the segment a-b against the cube of half-extent 0.5.
bool segmentMeetsCube(const float* a, const float* b) {
    float m[3], h[3], ah[3];
    for (int i = 0; i < 3; i++) {
        m[i] = (a[i] + b[i]) * 0.5f;
        h[i] = (b[i] - a[i]) * 0.5f;
        ah[i] = std::fabs(h[i]);
        if (std::fabs(m[i]) > 0.5f + ah[i]) return false;
    }
    if (std::fabs(m[1] * h[2] - m[2] * h[1]) > 0.5f * (ah[1] + ah[2])) return false;
    if (std::fabs(m[2] * h[0] - m[0] * h[2]) > 0.5f * (ah[0] + ah[2])) return false;
    if (std::fabs(m[0] * h[1] - m[1] * h[0]) > 0.5f * (ah[0] + ah[1])) return false;
    return true;
}

// p inside the triangle (edges included), in the plane of axes u and v.
bool pointInTriangle2D(const float* p, const float* c0, const float* c1, const float* c2, int u, int v) {
    const float* c[3] = {c0, c1, c2};
    bool anyPositive = false, anyNegative = false;
    for (int i = 0; i < 3; i++) {
        const float* a = c[i];
        const float* b = c[(i + 1) % 3];
        float cross = (b[u] - a[u]) * (p[v] - a[v]) - (b[v] - a[v]) * (p[u] - a[u]);
        if (cross > 0) anyPositive = true;
        if (cross < 0) anyNegative = true;
    }
    return !(anyPositive && anyNegative);
}

// ---- grid build ----

struct BuildContext {
    const GenericMesh* mesh;
    float leafEdge;
    // Cells still allowed. A triangle that spans a huge grid touches a number of leaf-sized
    // cells that grows with the square of the extent; past the budget cells stay leaves. The
    // grid only narrows the search, so a coarser leaf is still a correct one.
    int64_t cellsLeft;
    // Per triangle index: the bounding box (min x, y, z, max x, y, z) of its corners.
    std::vector<float> boxes;
};

// A slack, in cube edges, that keeps the box pre-test from rejecting what the exact test
// (done in the cube's own scaled frame, with its own rounding) would take.
constexpr float kBoxSlack = 1e-4f;

constexpr int64_t kCellBudgetBase = 4096;
constexpr int64_t kCellBudgetPerTri = 64;

bool cornersOf(const GenericMesh* mesh, int tri, const float* c[3]) {
    const GTriIdx& t = mesh->tris[tri];
    for (int k = 0; k < 3; k++) {
        int v = t.idx[k];
        if (v < 0 || v >= mesh->vert_count) return false;
        c[k] = mesh->positions[v];
    }
    return true;
}

bool boxMeetsCube(const float* box, const Vec3 cubeMin, float cubeEdge) {
    float slack = cubeEdge * kBoxSlack;
    for (int i = 0; i < 3; i++)
        if (box[3 + i] < cubeMin[i] - slack || box[i] > cubeMin[i] + cubeEdge + slack) return false;
    return true;
}

// Builds the cell over its candidates (triangles whose boxes meet its test cube); false (and
// the record freed) when no triangle touches it.
bool buildCell(PolyCell* cell, BuildContext& ctx, const Vec3 min, float edge,
               const std::vector<int>& candidates) {
    Vec3 testMin = {min[0] - kCellMargin, min[1] - kCellMargin, min[2] - kCellMargin};
    float testEdge = edge + 2 * kCellMargin;
    std::vector<int> selected;
    selected.reserve(candidates.size());
    float slack = testEdge * kBoxSlack;
    for (int tri : candidates) {
        // A box well inside the cube has its corners inside: a hit without the exact test.
        const float* box = &ctx.boxes[size_t(tri) * 6];
        bool inside = true;
        for (int i = 0; i < 3; i++)
            if (!(box[i] > testMin[i] + slack && box[3 + i] < testMin[i] + testEdge - slack)) inside = false;
        const float* c[3];
        if (inside || (cornersOf(ctx.mesh, tri, c) && triTouchesCube(c[0], c[1], testMin, testEdge, c[2])))
            selected.push_back(tri);
    }
    if (selected.empty()) {
        std::free(cell);
        return false;
    }
    if ((edge <= ctx.leafEdge && int(selected.size()) < kLeafMaxTris) || edge <= kLeafMinEdge ||
        ctx.cellsLeft < 8) {
        cell->tri_count = int(selected.size());
        cell->tris = static_cast<int*>(checkedCalloc(selected.size(), sizeof(int)));
        std::memcpy(cell->tris, selected.data(), selected.size() * sizeof(int));
        return true;
    }
    float half = edge / 2;
    ctx.cellsLeft -= 8;
    // One pass sorts the triangles into the eighths their boxes reach, in their order, so that
    // each child runs the exact test only on triangles near it.
    std::vector<int> near[8];
    float childTestEdge = half + 2 * kCellMargin;
    slack = childTestEdge * kBoxSlack;
    for (int tri : selected) {
        const float* box = &ctx.boxes[size_t(tri) * 6];
        bool reach[3][2];
        for (int i = 0; i < 3; i++)
            for (int k = 0; k < 2; k++) {
                float lo = min[i] + float(k) * half - kCellMargin;
                reach[i][k] = !(box[3 + i] < lo - slack || box[i] > lo + childTestEdge + slack);
            }
        for (int y = 0; y < 2; y++)
            for (int z = 0; z < 2; z++)
                for (int x = 0; x < 2; x++)
                    if (reach[0][x] && reach[1][y] && reach[2][z]) near[x + 2 * z + 4 * y].push_back(tri);
    }
    cell->children = static_cast<PolyCell**>(checkedCalloc(8, sizeof(PolyCell*)));
    for (int y = 0; y < 2; y++)
        for (int z = 0; z < 2; z++)
            for (int x = 0; x < 2; x++) {
                int index = x + 2 * z + 4 * y;
                if (near[index].empty()) continue;
                Vec3 childMin = {min[0] + x * half, min[1] + y * half, min[2] + z * half};
                PolyCell* child = static_cast<PolyCell*>(checkedCalloc(1, sizeof(PolyCell)));
                if (buildCell(child, ctx, childMin, half, near[index])) cell->children[index] = child;
            }
    return true;
}

// ---- gathering ----

struct GatherState {
    std::vector<int> tris;
    std::vector<bool> seen;
};

void gatherCell(const PolyCell* cell, const Vec3 cellMin, float edge, const Vec3 min, const Vec3 max,
                GatherState& state) {
    Vec3 cellMax = {cellMin[0] + edge, cellMin[1] + edge, cellMin[2] + edge};
    if (!boxesOverlap(cellMin, cellMax, min, max)) return;
    if (!cell->children) {
        for (int i = 0; i < cell->tri_count; i++) {
            int t = cell->tris[i];
            if (t < 0) continue;
            if (size_t(t) >= state.seen.size()) state.seen.resize(size_t(t) + 1, false);
            if (state.seen[size_t(t)]) continue;
            state.seen[size_t(t)] = true;
            state.tris.push_back(t);
        }
        return;
    }
    float half = edge / 2;
    for (int y = 0; y < 2; y++)
        for (int z = 0; z < 2; z++)
            for (int x = 0; x < 2; x++) {
                const PolyCell* child = cell->children[x + 2 * z + 4 * y];
                if (!child) continue;
                Vec3 childMin = {cellMin[0] + x * half, cellMin[1] + y * half, cellMin[2] + z * half};
                gatherCell(child, childMin, half, min, max, state);
            }
}

// ---- dump ----

void dumpCell(std::FILE* f, const PolyCell* cell, int level) {
    std::fprintf(f, "%*sPolyCell\n", level, "");
    std::fprintf(f, "%*sTriCount: %d\n", level, "", cell->tri_count);
    for (int i = 0; i < cell->tri_count; i++) std::fprintf(f, "%*s %d\n", level, "", cell->tris[i]);
    if (!cell->children) return;
    for (int i = 0; i < 8; i++) {
        if (cell->children[i]) dumpCell(f, cell->children[i], level + 1);
        else std::fprintf(f, "%*sEmptyChild\n", level + 1, "");
    }
}

}  // namespace

float nextPow2F(float x) {
    float p = 1;
    for (int i = 0; i <= 31; i++, p *= 2)
        if (p >= x) return p;
    return -1;
}

bool triCubeIntersect(const float corners[9], const Vec3 normal) {
    const float* c0 = corners;
    const float* c1 = corners + 3;
    const float* c2 = corners + 6;

    int f0 = faceOutcode(c0), f1 = faceOutcode(c1), f2 = faceOutcode(c2);
    if (!f0 || !f1 || !f2) return true;
    if (f0 & f1 & f2) return false;
    if (edgeOutcode(c0) & edgeOutcode(c1) & edgeOutcode(c2)) return false;
    if (cornerOutcode(c0) & cornerOutcode(c1) & cornerOutcode(c2)) return false;

    if (segmentMeetsCube(c0, c1) || segmentMeetsCube(c1, c2) || segmentMeetsCube(c2, c0)) return true;

    if (normal[0] == 0 && normal[1] == 0 && normal[2] == 0) return false;
    // Only the cube diagonal closest to the normal can pierce the triangle's inside.
    Vec3 s = {normal[0] >= 0 ? 1.0f : -1.0f, normal[1] >= 0 ? 1.0f : -1.0f, normal[2] >= 0 ? 1.0f : -1.0f};
    float t = dotVec3(normal, c0) / dotVec3(normal, s);
    if (!(t >= -0.5f && t <= 0.5f)) return false;
    Vec3 p;
    scaleVec3(s, t, p);
    float ax = std::fabs(normal[0]), ay = std::fabs(normal[1]), az = std::fabs(normal[2]);
    if (ax >= ay && ax >= az) return pointInTriangle2D(p, c0, c1, c2, 1, 2);
    if (ay >= az) return pointInTriangle2D(p, c0, c1, c2, 0, 2);
    return pointInTriangle2D(p, c0, c1, c2, 0, 1);
}

bool triTouchesCube(const Vec3 c0, const Vec3 c1, const Vec3 cubeMin, float edge, const Vec3 c2) {
    float corners[9];
    const float* in[3] = {c0, c1, c2};
    float inv = 1 / edge;
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < 3; i++) {
            float v = (in[k][i] - (cubeMin[i] + edge / 2)) * inv;
            // A corner that is not a number would look inside every cube and fill the tree.
            if (!std::isfinite(v)) return false;
            corners[3 * k + i] = v;
        }
    // A corner inside decides at once; the normal is only needed past that.
    if (!faceOutcode(corners) || !faceOutcode(corners + 3) || !faceOutcode(corners + 6)) return true;
    Vec3 e1, e2, n;
    subVec3(corners + 3, corners, e1);
    subVec3(corners + 6, corners, e2);
    crossVec3(e1, e2, n);
    normalVec3(n);
    return triCubeIntersect(corners, n);
}

void polyCellFree(PolyCell* cell) {
    if (!cell) return;
    if (cell->children) {
        for (int i = 0; i < 8; i++) {
            if (!cell->children[i]) continue;
            polyCellFree(cell->children[i]);
            std::free(cell->children[i]);
        }
        std::free(cell->children);
        cell->children = nullptr;
    }
    std::free(cell->tris);
    cell->tris = nullptr;
    cell->tri_count = 0;
}

void polyGridFree(PolyGrid* grid) {
    if (grid->root) {
        polyCellFree(grid->root);
        std::free(grid->root);
    }
    std::memset(grid, 0, sizeof *grid);
}

void polyGridBuild(PolyGrid* grid, const GenericMesh* mesh) {
    polyGridFree(grid);
    if (!mesh->positions || mesh->vert_count <= 0) return;

    Vec3 lo = {kBoundsStart, kBoundsStart, kBoundsStart};
    Vec3 hi = {-kBoundsStart, -kBoundsStart, -kBoundsStart};
    for (int v = 0; v < mesh->vert_count; v++)
        for (int i = 0; i < 3; i++) {
            float x = mesh->positions[v][i];
            if (x < lo[i]) lo[i] = x;
            if (x > hi[i]) hi[i] = x;
        }
    float size = 0;
    for (int i = 0; i < 3; i++) {
        float extent = nextPow2F(hi[i] - lo[i]);
        if (extent < 0) return;  // wider than the grid can address
        if (extent > size) size = extent;
    }
    int depth = 0;
    while ((int64_t(1) << depth) < int64_t(size)) depth++;

    copyVec3(grid->pos, lo);
    grid->size = size;
    grid->inv_size = 1 / size;
    grid->depth = depth;

    Vec3 diagonal;
    subVec3(hi, lo, diagonal);
    BuildContext ctx = {mesh, leafEdgeFor(lengthVec3(diagonal) / 2),
                        kCellBudgetBase + kCellBudgetPerTri * int64_t(mesh->tri_count), {}};

    size_t triCount = size_t(mesh->tri_count > 0 ? mesh->tri_count : 0);
    std::vector<int> all;
    all.reserve(triCount);
    ctx.boxes.resize(triCount * 6);
    for (int t = 0; t < mesh->tri_count; t++) {
        const float* c[3];
        if (!cornersOf(mesh, t, c)) continue;
        all.push_back(t);
        float* box = &ctx.boxes[size_t(t) * 6];
        for (int i = 0; i < 3; i++) {
            box[i] = std::min(c[0][i], std::min(c[1][i], c[2][i]));
            box[3 + i] = std::max(c[0][i], std::max(c[1][i], c[2][i]));
        }
    }
    Vec3 rootTestMin = {lo[0] - kCellMargin, lo[1] - kCellMargin, lo[2] - kCellMargin};
    std::erase_if(all, [&](int t) { return !boxMeetsCube(&ctx.boxes[size_t(t) * 6], rootTestMin, size + 2 * kCellMargin); });
    grid->root = static_cast<PolyCell*>(checkedCalloc(1, sizeof(PolyCell)));
    if (!buildCell(grid->root, ctx, grid->pos, size, all)) grid->root = nullptr;
}

PolyCell* polyGridFindCell(const Vec3 p, const PolyGrid* grid, int* cellSize) {
    if (!grid->root) return nullptr;
    int32_t c[3];
    for (int i = 0; i < 3; i++) {
        // Truncation toward zero; anything beyond int range is outside every grid.
        if (!(p[i] > -2147483648.0f && p[i] < 2147483648.0f)) return nullptr;
        c[i] = int32_t(p[i]);
    }
    int depth = grid->depth;
    for (int i = 0; i < 3; i++)
        if (uint32_t(c[i]) >> depth) return nullptr;

    PolyCell* cell = grid->root;
    int levels = 0;
    bool missing = false;
    for (int n = depth - 1; n >= 0 && cell->children; n--) {
        int index = ((c[0] >> n) & 1) + 2 * ((c[2] >> n) & 1) + 4 * ((c[1] >> n) & 1);
        PolyCell* child = cell->children[index];
        if (!child) {
            missing = true;
            break;
        }
        cell = child;
        levels++;
    }
    if (cellSize) *cellSize = int(int64_t(grid->size) >> (levels + (missing ? 1 : 0)));
    return cell;
}

int* polyGridGatherTris(const Vec3 max, const Vec3 min, const PolyGrid* grid, int* count) {
    thread_local GatherState state;
    state.tris.clear();
    if (grid->root) gatherCell(grid->root, grid->pos, grid->size, min, max, state);
    for (int t : state.tris) state.seen[size_t(t)] = false;
    *count = int(state.tris.size());
    return state.tris.data();
}

bool polyGridDump(const char* filename, const PolyGrid* grid) {
    std::FILE* f = std::fopen(filename, "w");
    if (!f) {
        Errorf("Can't write the polygon grid to %s", filename);
        return false;
    }
    std::fprintf(f, "PolyGrid\n");
    std::fprintf(f, "Pos: %f, %f, %f\n", grid->pos[0], grid->pos[1], grid->pos[2]);
    std::fprintf(f, "Size: %f\n", grid->size);
    std::fprintf(f, "\n");
    if (grid->root) dumpCell(f, grid->root, 0);
    bool ok = std::fclose(f) == 0;
    return ok;
}
