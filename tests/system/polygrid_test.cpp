// Polygon grid: octree shape, cell lookup, gathering, the dump text and the triangle-cube test.
#include "system/polygrid.h"

#include <gtest/gtest.h>

#include "support/vecliteral.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "support/testutil.h"
#include "system/trimesh.h"

namespace {

// Owns the mesh and frees it at the end of the test. Only positions are in use, which is why tri
// passes null for the other vertex data.
struct MeshFixture {
    GenericMesh mesh = {};
    MeshFixture() { gmeshSetUsage(&mesh, GMESH_USE_POSITIONS); }
    ~MeshFixture() { gmeshFreeData(&mesh); }
    // Adds three new vertices per call and returns the triangle's index, the number that the
    // grid's cells list.
    int tri(const Vec3 a, const Vec3 b, const Vec3 c) {
        int ia = gmeshAddVert(nullptr, &mesh, a, nullptr, nullptr, nullptr, nullptr, nullptr, false, 0);
        int ib = gmeshAddVert(nullptr, &mesh, b, nullptr, nullptr, nullptr, nullptr, nullptr, false, 0);
        int ic = gmeshAddVert(nullptr, &mesh, c, nullptr, nullptr, nullptr, nullptr, nullptr, false, 0);
        return gmeshAddTri(&mesh, ia, ib, ic, 0, false);
    }
};

// A null cell lists nothing, so a failed lookup can be passed straight in.
bool cellLists(const PolyCell* cell, int tri) {
    return cell && std::find(cell->tris, cell->tris + cell->tri_count, tri) != cell->tris + cell->tri_count;
}

// Exact triangle-box overlap by the separating-axis theorem (13 axes), as an independent check.
bool referenceOverlap(const float c[9]) {
    // c holds three corners as x, y, z triples, relative to a cube of edge 1 centred on the
    // origin.
    const float* v[3] = {c, c + 3, c + 6};
    Vec3 e[3], n;
    for (int i = 0; i < 3; i++) subVec3(v[(i + 1) % 3], v[i], e[i]);
    crossVec3(e[0], e[1], n);
    std::vector<std::array<float, 3>> axes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {n[0], n[1], n[2]}};
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++) {
            // Crossing the three edges with the three cube axes gives nine more directions, 13
            // with the four above.
            Vec3 unit = {0, 0, 0}, a;
            unit[k] = 1;
            crossVec3(e[i], unit, a);
            axes.push_back({a[0], a[1], a[2]});
        }
    for (const auto& ax : axes) {
        float lo = 1e30f, hi = -1e30f;
        for (const float* p : v) {
            float d = ax[0] * p[0] + ax[1] * p[1] + ax[2] * p[2];
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        // r is the cube's half-width along the axis. For (1, 1, 0) it is 0.5 * 2 = 1, the plane x
        // + y = 1 used in KnownCases.
        float r = 0.5f * (std::fabs(ax[0]) + std::fabs(ax[1]) + std::fabs(ax[2]));
        // The comparison is strict, so mere touching counts as overlap. An edge parallel to a cube
        // axis gives a zero vector, for which lo, hi and r are all 0, and it never separates
        // anything.
        if (lo > r || hi < -r) return false;
    }
    return true;
}

TEST(PolyGrid, NextPow2F) {
    struct Case { float x, p; };
    // Exact powers come back unchanged and anything below 1 gives 1. 2147483648 is the largest
    // answer; beyond it, and for NaN, the result is -1.
    const Case cases[] = {{3, 4}, {4, 4}, {0.5f, 1}, {-7, 1}, {1025, 2048}, {2147483648.0f, 2147483648.0f},
                          {3e9f, -1}, {NAN, -1}};
    for (const Case& c : cases) EXPECT_EQ(nextPow2F(c.x), c.p) << c.x;
}

TEST(PolyGrid, OneTriangleIsARootLeaf) {
    MeshFixture f;
    f.tri(V3{0, 0, 0}, V3{3, 0, 0}, V3{0, 0, 2});
    PolyGrid grid = {};
    polyGridBuild(&grid, &f.mesh);
    ASSERT_NE(grid.root, nullptr);
    EXPECT_EQ(grid.root->children, nullptr);
    ASSERT_EQ(grid.root->tri_count, 1);
    EXPECT_EQ(grid.root->tris[0], 0);
    // The largest extent is 3, rounded up to the power of two 4, and the depth is 2 because 2^2 =
    // 4.
    EXPECT_EQ(grid.size, 4);
    EXPECT_EQ(grid.depth, 2);

    int size = 0;
    // -0.5 truncates to 0 and lands in the first cell; 2^depth is outside.
    EXPECT_EQ(polyGridFindCell(V3{-0.5f, 1, 1}, &grid, &size), grid.root);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(polyGridFindCell(V3{4, 0, 0}, &grid, &size), nullptr);
    EXPECT_EQ(polyGridFindCell(V3{-1, 0, 0}, &grid, &size), nullptr);
    // NaN and 1e20 have no int value, and converting them would be undefined, yet the lookup must
    // still answer null.
    EXPECT_EQ(polyGridFindCell(V3{NAN, 0, 0}, &grid, &size), nullptr);
    EXPECT_EQ(polyGridFindCell(V3{1e20f, 0, 0}, &grid, &size), nullptr);
    polyGridFree(&grid);
    EXPECT_EQ(grid.root, nullptr);
    EXPECT_EQ(polyGridFindCell(V3{1, 1, 1}, &grid, &size), nullptr);
}

TEST(PolyGrid, TriangleOnACellFaceBelongsToBothSides) {
    MeshFixture f;
    // Anchors at two corners make a 256 cube; 256 > 64 forces splits down to edge 64.
    f.tri(V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 1, 0});
    f.tri(V3{256, 256, 256}, V3{255, 256, 256}, V3{256, 255, 256});
    int face = f.tri(V3{128, 10, 10}, V3{128, 40, 10}, V3{128, 10, 40});  // on x = 128
    PolyGrid grid = {};
    polyGridBuild(&grid, &f.mesh);
    ASSERT_NE(grid.root, nullptr);
    ASSERT_NE(grid.root->children, nullptr);
    int size = 0;
    // The points lie half a unit on either side of x = 128, so they fall in different leaves of
    // edge 64, and both must list the triangle lying on the shared face.
    PolyCell* below = polyGridFindCell(V3{127.5f, 20, 20}, &grid, &size);
    EXPECT_EQ(size, 64);
    PolyCell* above = polyGridFindCell(V3{128.5f, 20, 20}, &grid, &size);
    EXPECT_NE(below, above);
    EXPECT_TRUE(cellLists(below, face));
    EXPECT_TRUE(cellLists(above, face));
    EXPECT_FALSE(cellLists(below, 1));

    // An empty eighth: the walk stops at the parent and reports the missing child's edge.
    PolyCell* empty = polyGridFindCell(V3{10, 200, 200}, &grid, &size);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->tri_count, 0);
    // The point has x below 128 but y and z above it, an eighth without triangles. The cell
    // returned is the parent, so its count of 0 goes with the size 128 of the child that isn't
    // there.
    EXPECT_EQ(size, 128);

    int count = 0;
    int* tris = polyGridGatherTris(V3{130, 50, 50}, V3{120, 0, 0}, &grid, &count);
    ASSERT_EQ(count, 1);  // listed by two leaves, gathered once
    EXPECT_EQ(tris[0], face);
    // The first point is the upper corner of the box and the second the lower. This box sticks out
    // of the grid on both sides and still finds everything; the order isn't promised, hence the
    // sort.
    tris = polyGridGatherTris(V3{300, 300, 300}, V3{-10, -10, -10}, &grid, &count);
    std::vector<int> all(tris, tris + count);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{0, 1, 2}));
    polyGridGatherTris(V3{200, 100, 100}, V3{190, 90, 90}, &grid, &count);
    EXPECT_EQ(count, 0);
    polyGridFree(&grid);
}

TEST(PolyGrid, IndicesBeyondSixteenBits) {
    // 70,000 small triangles inside a cube of edge 4: one leaf lists them all.
    MeshFixture f;
    const int n = 70000;
    // Triangle i uses vertices i, i + 1 and i + 2, so n triangles need n + 2 vertices. x stays at
    // or below 3.99, which keeps the cube at edge 4.
    gmeshSetVertCount(&f.mesh, n + 2);
    gmeshSetTriCount(&f.mesh, n);
    for (int i = 0; i < n + 2; i++) setVec3(f.mesh.positions[i], float(i % 400) * 0.01f, float(i % 2), 0);
    for (int i = 0; i < n; i++) f.mesh.tris[i] = GTriIdx{{i, i + 1, i + 2}, 0};
    PolyGrid grid = {};
    polyGridBuild(&grid, &f.mesh);
    int size = 0;
    PolyCell* cell = polyGridFindCell(V3{1, 0, 0}, &grid, &size);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->tri_count, n);
    // Cut to 16 bits, 69999 would come back as 4463.
    EXPECT_EQ(cell->tris[cell->tri_count - 1], n - 1);
    EXPECT_TRUE(cellLists(cell, 65536));
    polyGridFree(&grid);
}

TEST(PolyGrid, HugeTriangleStaysWithinTheCellBudget) {
    // Fully subdivided, this plane would need about half a million leaves of edge 1024.
    MeshFixture f;
    f.tri(V3{0, 0, 0}, V3{1e6f, 0, 0}, V3{0, 1e6f, 0});
    PolyGrid grid = {};
    polyGridBuild(&grid, &f.mesh);
    // 1e6 rounds up to 2^20 = 1048576. With edge 1024 the legs would span about 977 cells each,
    // and half of that square is the half million.
    EXPECT_EQ(grid.size, 1 << 20);
    int size = 0;
    // Both points lie on the triangle, as x + y is below 1e6, so the cell found must list it
    // however coarse it was left.
    EXPECT_TRUE(cellLists(polyGridFindCell(V3{1000, 1000, 0}, &grid, &size), 0));
    EXPECT_TRUE(cellLists(polyGridFindCell(V3{400000, 500000, 0}, &grid, &size), 0));
    polyGridFree(&grid);
}

TEST(PolyGrid, DumpText) {
    MeshFixture f;
    f.tri(V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 1, 0});
    f.tri(V3{90, 90, 90}, V3{91, 90, 90}, V3{90, 91, 90});
    PolyGrid grid = {};
    polyGridBuild(&grid, &f.mesh);
    vtrtest::TempDir dir;
    std::string path = dir.path() + "/grid.txt";
    ASSERT_TRUE(polyGridDump(path.c_str(), &grid));
    // The extent of 91 rounds up to 128 and splits once. The root keeps no triangles of its own,
    // the first child is the low corner and the eighth the high one, and each level indents by one
    // more space.
    std::string expected =
        "PolyGrid\nPos: 0.000000, 0.000000, 0.000000\nSize: 128.000000\n\n"
        "PolyCell\nTriCount: 0\n"
        " PolyCell\n TriCount: 1\n  0\n"
        " EmptyChild\n EmptyChild\n EmptyChild\n EmptyChild\n EmptyChild\n EmptyChild\n"
        " PolyCell\n TriCount: 1\n  1\n";
    EXPECT_EQ(vtrtest::readFile(path), expected);
    EXPECT_FALSE(polyGridDump((dir.path() + "/missing/grid.txt").c_str(), &grid));
    polyGridFree(&grid);
}

TEST(TriCube, KnownCases) {
    struct Case { const char* name; float c[9]; bool hit; };
    const Case cases[] = {
        {"corner inside", {0, 0, 0, 3, 3, 3, 3, -3, 3}, true},
        {"beyond one face", {0.6f, -2, -2, 0.7f, 2, 0, 2, 0, 2}, false},
        // No face plane shared, but all beyond x + y = 1.
        {"beyond an edge plane", {0.9f, 0.3f, 0, 0.3f, 0.9f, 0, 0.7f, 0.7f, 0.2f}, false},
        // No face or edge plane shared, but all beyond x + y + z = 1.5.
        {"beyond a corner plane", {0.9f, 0.45f, 0.45f, 0.45f, 0.9f, 0.45f, 0.45f, 0.45f, 0.9f}, false},
        {"edge through the cube", {-2, 0, 0, 2, 0.1f, 0, 0, 5, 5}, true},
        {"cube pierces the inside", {-5, -5, 0.1f, 5, -5, 0.1f, 0, 8, 0.1f}, true},
        {"plane misses", {-5, -5, 0.6f, 5, -5, 0.6f, 0, 8, 0.6f}, false},
        {"touching a face", {0.5f, -2, -2, 0.5f, 2, -2, 0.5f, 0, 3}, true},
    };
    for (const Case& c : cases) {
        Vec3 e1, e2, n;
        subVec3(c.c + 3, c.c, e1);
        subVec3(c.c + 6, c.c, e2);
        crossVec3(e1, e2, n);
        // The test expects a unit normal; it is computed from the same corners that are passed in.
        normalVec3(n);
        EXPECT_EQ(triCubeIntersect(c.c, n), c.hit) << c.name;
    }
    // The corners lie on one line, so there is no normal and zero stands in for it. The answer
    // then has to come from the edges.
    const float degenerate[9] = {-5, -5, -5, 5, 5, 5, 6, 6, 6};
    const Vec3 zero = {0, 0, 0};
    EXPECT_TRUE(triCubeIntersect(degenerate, zero));  // its edge passes through the centre
    const float farLine[9] = {-5, 2, 0, 5, 2, 0, 6, 2, 0};
    EXPECT_FALSE(triCubeIntersect(farLine, zero));
}

TEST(TriCube, AgreesWithSeparatingAxes) {
    std::mt19937 rng(99);
    // Coordinates up to 1.6 around a cube that ends at 0.5 give a mixture of hits and misses.
    std::uniform_real_distribution<float> u(-1.6f, 1.6f);
    int hits = 0;
    for (int i = 0; i < 20000; i++) {
        float c[9];
        for (float& v : c) v = u(rng);
        Vec3 e1, e2, n;
        subVec3(c + 3, c, e1);
        subVec3(c + 6, c, e2);
        crossVec3(e1, e2, n);
        normalVec3(n);
        bool expected = referenceOverlap(c);
        hits += expected;
        ASSERT_EQ(triCubeIntersect(c, n), expected) << i;
    }
    // At least a tenth of the 20000 samples must fall on either side; otherwise the agreement
    // would say little.
    EXPECT_GT(hits, 2000);
    EXPECT_LT(hits, 18000);
}

TEST(TriCube, TouchesCubeFrame) {
    // The third corner goes last, after the cube's position and edge.
    const Vec3 a = {10, 10, 10}, b = {11, 10, 10}, c = {10, 11, 10};
    EXPECT_TRUE(triTouchesCube(a, b, V3{9, 9, 9}, 2, c));
    EXPECT_FALSE(triTouchesCube(a, b, V3{20, 9, 9}, 2, c));
    // This small cube holds none of the three corners; it is met by the inside of the triangle.
    EXPECT_TRUE(triTouchesCube(a, b, V3{10.5f, 10.1f, 9.95f}, 0.1f, c));
    const Vec3 bad = {NAN, 10, 10};
    EXPECT_FALSE(triTouchesCube(bad, b, V3{9, 9, 9}, 2, c));
}

}  // namespace
