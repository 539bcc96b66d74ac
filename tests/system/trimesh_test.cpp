// Generic meshes: vertex matching, triangle edits, welding, degenerates, plane splits,
// texture grouping and reduction replay.
#include "system/trimesh.h"

#include <gtest/gtest.h>

#include "support/vecliteral.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "support/errorcapture.h"

namespace {

using vtrtest::ErrorCapture;


// Owns the arrays of one mesh for the length of a scope. Copying is disabled because two owners
// would free the same arrays twice.
struct Mesh {
    GenericMesh m = {};
    explicit Mesh(uint32_t usage = GMESH_USE_POSITIONS) { gmeshSetUsage(&m, usage); }
    ~Mesh() { gmeshFreeData(&m); }
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Looks for a match through the mesh's own grid and returns the index of the vertex found or
    // added. Attributes not given are passed as null.
    int vert(float x, float y, float z, const Vec2 tex = nullptr, bool match = true) {
        const Vec3 p = {x, y, z};
        return gmeshAddVertOwnGrid(&m, p, nullptr, tex, nullptr, nullptr, nullptr, match);
    }
    // A triangle with corners of its own (no sharing), as a loader emits them.
    int looseTri(const Vec3 a, const Vec3 b, const Vec3 c, int tex = 0) {
        // With matching off, each call appends three vertices even when corners coincide. The
        // first triangle of an empty mesh uses vertices 0 to 2 and the second 3 to 5, which later
        // checks rely on.
        int ia = gmeshAddVert(nullptr, &m, a, nullptr, nullptr, nullptr, nullptr, nullptr, false, 0);
        int ib = gmeshAddVert(nullptr, &m, b, nullptr, nullptr, nullptr, nullptr, nullptr, false, 0);
        int ic = gmeshAddVert(nullptr, &m, c, nullptr, nullptr, nullptr, nullptr, nullptr, false, 0);
        return gmeshAddTri(&m, ia, ib, ic, tex, false);
    }
};

// Twice the signed area of a triangle in the x-y plane.
float area2(const GenericMesh& m, int t) {
    // The sign tells the winding, so two results with a positive product turn the same way. z is
    // ignored.
    const float* a = m.positions[m.tris[t].idx[0]];
    const float* b = m.positions[m.tris[t].idx[1]];
    const float* c = m.positions[m.tris[t].idx[2]];
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

TEST(GMesh, VertexMatching) {
    Mesh mesh(GMESH_USE_POSITIONS | GMESH_USE_TEX1S);
    // Texture coordinates are compared by their plain difference with a limit near 0.001: 0.0009
    // still matches, 0.0011 does not. Positions are compared by squared distance, so 0.04 along x
    // gives 0.0016 and is too far.
    const Vec2 t0 = {0.5f, 0.5f}, tNear = {0.5009f, 0.5f}, tFar = {0.5011f, 0.5f};
    int a = mesh.vert(1, 2, 3, t0);
    EXPECT_EQ(mesh.vert(1, 2, 3, t0), a);
    EXPECT_EQ(mesh.vert(1.02f, 2, 3, t0), a);  // squared distance 0.0004 <= 0.001
    EXPECT_NE(mesh.vert(1.04f, 2, 3, t0), a);
    EXPECT_EQ(mesh.vert(1, 2, 3, tNear), a);
    EXPECT_NE(mesh.vert(1, 2, 3, tFar), a);  // a texture seam keeps its own vertex
    EXPECT_EQ(mesh.vert(1, 2, 3, nullptr), a);  // attributes the caller leaves out match anything
    EXPECT_NE(mesh.vert(1, 2, 3, t0, false), a);

    // The usage flag wins over the caller's request to match: vert() asks for it by default, yet a
    // second vertex is added.
    Mesh plain(GMESH_USE_POSITIONS | GMESH_NO_MATCHING);
    int p = plain.vert(0, 0, 0);
    EXPECT_NE(plain.vert(0, 0, 0), p);
    EXPECT_EQ(plain.m.vert_count, 2);

    // Normals compare like positions.
    Mesh lit(GMESH_USE_POSITIONS | GMESH_USE_NORMALS);
    const Vec3 pos = {0, 0, 0}, up = {0, 1, 0}, side = {1, 0, 0};
    int v = gmeshAddVertOwnGrid(&lit.m, pos, up, nullptr, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(gmeshAddVertOwnGrid(&lit.m, pos, up, nullptr, nullptr, nullptr, nullptr, true), v);
    EXPECT_NE(gmeshAddVertOwnGrid(&lit.m, pos, side, nullptr, nullptr, nullptr, nullptr, true), v);

    // An attribute taken from the mesh's own array survives the array growing under it.
    Mesh self;
    self.vert(7, 8, 9);
    // The position passed in points into the array that is being extended. If growing moves the
    // array, that pointer goes stale, so the value must be taken out first. Vertex 40 is the last
    // one added and must still read 9.
    for (int i = 0; i < 40; i++)
        gmeshAddVert(nullptr, &self.m, self.m.positions[0], nullptr, nullptr, nullptr, nullptr, nullptr, false, 0);
    EXPECT_EQ(self.m.positions[40][2], 9);
}

TEST(GMesh, TriangleDuplicatesAndEdits) {
    Mesh mesh;
    for (int i = 0; i < 4; i++) mesh.vert(float(i), float(i * i), 0);
    EXPECT_EQ(gmeshAddTri(&mesh.m, 0, 1, 2, 5, true), 0);
    EXPECT_EQ(gmeshAddTri(&mesh.m, 1, 2, 0, 5, true), 0);  // same cyclic order
    EXPECT_EQ(gmeshAddTri(&mesh.m, 2, 0, 1, 5, true), 0);
    EXPECT_EQ(gmeshAddTri(&mesh.m, 0, 2, 1, 5, true), 1);  // reversed winding is another triangle
    EXPECT_EQ(gmeshAddTri(&mesh.m, 0, 1, 2, 6, true), 2);  // another texture
    EXPECT_EQ(gmeshAddTri(&mesh.m, 0, 1, 2, 5, false), 3);

    // Removal closes the gap and keeps the order: the triangle with texture 6 moves from index 2
    // to 1. Indices held by a caller beyond the removed one are no longer right afterwards.
    gmeshRemoveTri(&mesh.m, 1);
    ASSERT_EQ(mesh.m.tri_count, 3);
    EXPECT_EQ(mesh.m.tris[1].tex_id, 6);
    // Three triangles are left, so 3 is one past the end and is ignored just like -1.
    gmeshRemoveTri(&mesh.m, 3);
    gmeshRemoveTri(&mesh.m, -1);
    EXPECT_EQ(mesh.m.tri_count, 3);

    // Deleting, unlike removing, only marks the entry with -1 and keeps the count, so the other
    // indices stay valid.
    gmeshDeleteTri(&mesh.m, 2);
    EXPECT_EQ(mesh.m.tris[2].idx[0], -1);
    EXPECT_EQ(mesh.m.tris[2].tex_id, -1);
    gmeshDeleteTri(&mesh.m, 7);

    gmeshReplaceVert(&mesh.m, 0, 3);
    EXPECT_EQ(mesh.m.tris[0].idx[0], 3);
    EXPECT_EQ(mesh.m.tris[1].idx[0], 3);
    gmeshReplaceVert(&mesh.m, 1, 99);  // out of range: nothing
    EXPECT_EQ(mesh.m.tris[0].idx[1], 1);
    // Changes one triangle only, where gmeshReplaceVert() changes the whole mesh. Triangle 1
    // becomes 3, 1, 0 while triangle 0 keeps its vertex 2.
    gmeshTriReplaceVert(&mesh.m, 1, 2, 0);
    EXPECT_EQ(mesh.m.tris[1].idx[2], 0);
    EXPECT_EQ(mesh.m.tris[0].idx[2], 2);
    gmeshTriReplaceVert(&mesh.m, 5, 2, 0);

    // Vertex 9 does not exist, so nothing can be interpolated and -1 comes back instead of an
    // index.
    EXPECT_EQ(gmeshAddInterpVert(&mesh.m, 0, 9, 0.5f), -1);
}

TEST(GMesh, UsageCopyAndInterpolation) {
    Mesh mesh(GMESH_USE_POSITIONS | GMESH_USE_ATTRS);
    const Vec3 a = {0, 0, 0}, b = {4, 8, 12};
    const Vec4 w = {1, 2, 3, 4};
    const uint32_t tag = 77;
    gmeshAddVert(nullptr, &mesh.m, a, nullptr, nullptr, nullptr, w, &tag, false, 0);
    gmeshAddVert(nullptr, &mesh.m, b, nullptr, nullptr, nullptr, nullptr, nullptr, false, 0);
    // The factor is the weight of the first vertex, so y is 0.25 * 0 + 0.75 * 8 = 6. Both extra
    // attributes are taken from the first vertex and not mixed.
    int v = gmeshAddInterpVert(&mesh.m, 0, 1, 0.25f);  // 0.25*a + 0.75*b
    EXPECT_FLOAT_EQ(mesh.m.positions[v][1], 6);
    EXPECT_EQ(mesh.m.attrs32[v], 77u);  // carried from a
    EXPECT_FLOAT_EQ(mesh.m.attrs4[v][3], 4);

    // Changing the usage of a filled mesh drops the arrays no longer asked for and adds the new
    // ones for the vertices already there, with zeros in them.
    gmeshSetUsage(&mesh.m, GMESH_USE_POSITIONS | GMESH_USE_NORMALS);
    EXPECT_EQ(mesh.m.attrs4, nullptr);
    ASSERT_NE(mesh.m.normals, nullptr);
    EXPECT_EQ(mesh.m.normals[0][0], 0);

    Mesh copy;
    gmeshCopy(&copy.m, &mesh.m);
    EXPECT_EQ(copy.m.vert_count, 3);
    EXPECT_EQ(copy.m.usagebits, mesh.m.usagebits);
    // Writing to the copy shows that it has arrays of its own. Copying a mesh onto itself below
    // must not free the data it is about to read.
    copy.m.positions[1][0] = -1;
    EXPECT_EQ(mesh.m.positions[1][0], 4);
    gmeshCopy(&copy.m, &copy.m);
    EXPECT_EQ(copy.m.vert_count, 3);
}

TEST(GMesh, RemoveDegenerateTriangles) {
    ErrorCapture errors;
    {
        Mesh mesh;
        mesh.looseTri(V3{0, 0, 0}, V3{0, 0, 0}, V3{1, 0, 0});
        mesh.looseTri(V3{0, 0, 0}, V3{1, 0, 0}, V3{2, 0, 0});  // a line along x
        // Both triangles are degenerate, yet only one is counted: the last is kept so that the
        // mesh does not end up empty, and an error is reported.
        EXPECT_EQ(gmeshRemoveDegenerateTris(&mesh.m), 1);
        EXPECT_EQ(mesh.m.tris[0].idx[0], -1);
        EXPECT_EQ(mesh.m.tris[1].idx[0], 3);  // the last one stays
        ASSERT_EQ(errors.count(), 1u);
        EXPECT_EQ(errors.texts()[0], "ERROR: All triangles are degenerate, mesh is not valid!");
    }
    {
        // The setter returns the earlier value. The switch outlives this block, so it is put back
        // at the end, where the call returns the false set here. With it off, a lone degenerate
        // triangle is still kept, but without an error.
        bool was = gmeshSetReportDegenerate(false);
        EXPECT_TRUE(was);
        Mesh mesh;
        mesh.looseTri(V3{0, 0, 0}, V3{0, 0, 0}, V3{1, 0, 0});
        EXPECT_EQ(gmeshRemoveDegenerateTris(&mesh.m), 0);
        EXPECT_EQ(errors.count(), 1u);
        EXPECT_FALSE(gmeshSetReportDegenerate(was));
    }
    {
        Mesh mesh;
        mesh.looseTri(V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 1, 0});        // good
        // Corners 0.01 apart count as the same, so the long third side does not save this
        // triangle. The next one has no extent in x or y, which makes it a line along z.
        mesh.looseTri(V3{0, 0, 0}, V3{0.01f, 0, 0}, V3{0, 5, 0});    // two corners the same
        mesh.looseTri(V3{0, 3, 4}, V3{0, 3, 9}, V3{0, 3, -2});       // flat on x and y
        mesh.looseTri(V3{0, 3, 4}, V3{1, 3, 9}, V3{0, 3, -2});       // flat on y only: fine
        gmeshAddTri(&mesh.m, -1, 0, 1, 0, false);                          // invalid
        gmeshAddTri(&mesh.m, 0, 1, 500, 0, false);                         // out of range
        // Triangles 1, 2, 4 and 5 go. Triangle 0 is sound, so no further error is added to the one
        // from the first block.
        EXPECT_EQ(gmeshRemoveDegenerateTris(&mesh.m), 4);
        EXPECT_GE(mesh.m.tris[0].idx[0], 0);
        EXPECT_EQ(mesh.m.tris[1].idx[0], -1);
        EXPECT_EQ(mesh.m.tris[2].idx[0], -1);
        EXPECT_GE(mesh.m.tris[3].idx[0], 0);
        EXPECT_EQ(errors.count(), 1u);
    }
}

// An n x n grid of unit squares, every triangle with corners of its own; u jumps at x = seam.
void buildLooseGrid(Mesh& mesh, int n, int seam) {
    // At x == seam the same position gets two u values: cells on the left use x / n, cells on the
    // right add 0.5. Elsewhere the side makes no difference, so those corners can be shared.
    auto corner = [&](int x, int z, bool rightSide) {
        const Vec3 p = {float(x), 0, float(z)};
        const Vec2 uv = {float(x) / n + (x == seam && rightSide ? 0.5f : 0), float(z) / n};
        return gmeshAddVert(nullptr, &mesh.m, p, nullptr, uv, nullptr, nullptr, nullptr, false, 0);
    };
    for (int x = 0; x < n; x++)
        for (int z = 0; z < n; z++) {
            bool right = x >= seam;
            int a = corner(x, z, right), b = corner(x + 1, z, right), c = corner(x + 1, z + 1, right);
            gmeshAddTri(&mesh.m, a, c, b, 0, false);
            // a and c are emitted a second time, because the two triangles of a square must not
            // share vertices yet. That makes six vertices per square.
            a = corner(x, z, right), c = corner(x + 1, z + 1, right);
            int d = corner(x, z + 1, right);
            gmeshAddTri(&mesh.m, a, d, c, 0, false);
        }
}

TEST(GMesh, WeldSharesCornersButKeepsSeams) {
    const int n = 24, seam = 12;  // 3,456 loose corners: the working grid is rebuilt on the way
    Mesh mesh(GMESH_USE_POSITIONS | GMESH_USE_TEX1S);
    buildLooseGrid(mesh, n, seam);
    ASSERT_EQ(mesh.m.vert_count, n * n * 6);
    std::vector<float> areas;
    for (int t = 0; t < mesh.m.tri_count; t++) {
        const float* a = mesh.m.positions[mesh.m.tris[t].idx[0]];
        const float* b = mesh.m.positions[mesh.m.tris[t].idx[1]];
        const float* c = mesh.m.positions[mesh.m.tris[t].idx[2]];
        // Twice the signed area in the x-z plane, stored by triangle index. Comparing it after the
        // weld shows that order, shape and winding of the triangles survive the renumbering.
        areas.push_back((b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]));
    }
    gmeshWeld(&mesh.m, false);
    EXPECT_EQ(mesh.m.tri_count, 2 * n * n);
    // Every grid point once, and the seam column twice (its two sides differ in u).
    EXPECT_EQ(mesh.m.vert_count, (n + 1) * (n + 1) + (n + 1));
    for (int t = 0; t < mesh.m.tri_count; t++) {
        const float* a = mesh.m.positions[mesh.m.tris[t].idx[0]];
        const float* b = mesh.m.positions[mesh.m.tris[t].idx[1]];
        const float* c = mesh.m.positions[mesh.m.tris[t].idx[2]];
        ASSERT_FLOAT_EQ((b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]), areas[size_t(t)]);
    }
    EXPECT_NE(mesh.m.grid.root, nullptr);  // the result carries its own grid

    // Welding again finds nothing more to share; the duplicate check drops repeated triangles.
    Mesh twice(GMESH_USE_POSITIONS);
    for (int i = 0; i < 2; i++) twice.looseTri(V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 1, 0});
    // The six loose corners become three shared ones. Only then do both triangles have equal
    // indices, so that the duplicate check can drop one.
    gmeshWeld(&twice.m, true);
    EXPECT_EQ(twice.m.vert_count, 3);
    EXPECT_EQ(twice.m.tri_count, 1);

    // Without positions there is nothing to weld by, and the call has to cope with the missing
    // array.
    Mesh none(GMESH_USE_TEX1S);
    gmeshWeld(&none.m, false);
    EXPECT_EQ(none.m.vert_count, 0);
}

TEST(GMesh, MergeFindsVerticesAcrossGridRebuilds) {
    // 1,000 distinct vertices (a strip), then the same triangles again: the copies must all be
    // found, before and after the working grid is rebuilt at vertex 800.
    Mesh src;
    const int strip = 998;
    for (int i = 0; i < strip + 2; i++) src.vert(float(i / 2), float(i % 2), 0, nullptr, false);
    // The second pass uses another texture, so its triangles are no duplicates of the first and
    // yet refer to the same 1,000 vertices.
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < strip; i++) gmeshAddTri(&src.m, i, i + 1, i + 2, pass, false);

    Mesh dst;
    gmeshMerge(&src.m, &dst.m, false);
    EXPECT_EQ(dst.m.vert_count, 1000);
    EXPECT_EQ(dst.m.tri_count, 2 * strip);
    gmeshMerge(&src.m, &dst.m, true);  // everything already there
    EXPECT_EQ(dst.m.vert_count, 1000);
    EXPECT_EQ(dst.m.tri_count, 2 * strip);

    // Merging a mesh into itself doubles nothing but the triangle list.
    gmeshMerge(&dst.m, &dst.m, false);
    EXPECT_EQ(dst.m.vert_count, 1000);
    EXPECT_EQ(dst.m.tri_count, 4 * strip);
}

TEST(GMesh, SplitByPlane) {
    const Vec4 plane = {1, 0, 0, 0};  // x = 0
    {
        // Through corner 0, crossing the opposite edge: two triangles, one new vertex.
        Mesh mesh;
        // The edge from (1,2) to (-1,2) meets the plane at (0,2), which becomes vertex 3. Twice
        // the area is 4 before the split and 2 for each half.
        mesh.looseTri(V3{0, 0, 0}, V3{1, 2, 0}, V3{-1, 2, 0}, 4);
        float before = area2(mesh.m, 0);
        ASSERT_EQ(gmeshSplitTriByPlane(&mesh.m, plane, 0), 1);
        EXPECT_EQ(mesh.m.vert_count, 4);
        ASSERT_EQ(mesh.m.tri_count, 2);
        EXPECT_FLOAT_EQ(mesh.m.positions[3][0], 0);
        EXPECT_FLOAT_EQ(mesh.m.positions[3][1], 2);
        EXPECT_FLOAT_EQ(area2(mesh.m, 0) + area2(mesh.m, 1), before);
        EXPECT_GT(area2(mesh.m, 0) * before, 0);  // same winding
        EXPECT_GT(area2(mesh.m, 1) * before, 0);
        EXPECT_EQ(mesh.m.tris[1].tex_id, 4);
    }
    {
        // A lone corner on the far side: three triangles, two new vertices.
        Mesh mesh;
        // The sides leaving (-1,0) cross the plane at (0,0) and (0,1). The tip has a doubled area
        // of 1 out of 16, and the four-sided rest takes two triangles.
        mesh.looseTri(V3{-1, 0, 0}, V3{3, 0, 0}, V3{3, 4, 0}, 2);
        float before = area2(mesh.m, 0);
        ASSERT_EQ(gmeshSplitTriByPlane(&mesh.m, plane, 0), 1);
        EXPECT_EQ(mesh.m.vert_count, 5);
        ASSERT_EQ(mesh.m.tri_count, 3);
        float sum = 0;
        for (int t = 0; t < 3; t++) {
            sum += area2(mesh.m, t);
            EXPECT_GT(area2(mesh.m, t) * before, 0);
            float minX = 1e9f, maxX = -1e9f;
            for (int k = 0; k < 3; k++) {
                float x = mesh.m.positions[mesh.m.tris[t].idx[k]][0];
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
            // Each piece must lie wholly on one side, apart from rounding in the new vertices.
            EXPECT_TRUE(minX >= -1e-5f || maxX <= 1e-5f) << "triangle " << t << " straddles the plane";
            EXPECT_EQ(mesh.m.tris[t].tex_id, 2);
        }
        EXPECT_NEAR(sum, before, 1e-4f);
    }
    struct NoSplit { const char* name; Vec3 a, b, c; };
    // Touching the plane is no crossing: a split needs corners clearly on both sides. In the last
    // case 0.000001 is close enough to count as lying on the plane.
    const NoSplit cases[] = {
        {"all in front", {1, 0, 0}, {2, 0, 0}, {1, 1, 0}},
        {"corner on the plane, others one side", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}},
        {"two corners on the plane", {0, 0, 0}, {0, 2, 0}, {-1, 1, 0}},
        {"within the plane's band", {0.000001f, 0, 0}, {-0.000001f, 2, 0}, {0, 1, 1}},
    };
    for (const NoSplit& c : cases) {
        Mesh mesh;
        mesh.looseTri(c.a, c.b, c.c);
        EXPECT_EQ(gmeshSplitTriByPlane(&mesh.m, plane, 0), 0) << c.name;
        EXPECT_EQ(mesh.m.tri_count, 1) << c.name;
    }
    Mesh mesh;
    // The mesh is empty, so triangle 0 does not exist and the call returns 0.
    EXPECT_EQ(gmeshSplitTriByPlane(&mesh.m, plane, 0), 0);
}

// Receives pointers to texture ids. The subtraction cannot overflow with the ids 1 to 3 used here.
int descending(const void* a, const void* b) { return *static_cast<const int*>(b) - *static_cast<const int*>(a); }

TEST(GMesh, SortTrianglesByTexture) {
    Mesh mesh;
    for (int i = 0; i < 3; i++) mesh.vert(float(i), 0, 0);
    const int texIds[] = {3, 1, 3, 2, 1};
    // Triangle i begins with vertex i % 3, which identifies it after sorting: the first corners
    // are 0, 1, 2, 0, 1.
    for (int i = 0; i < 5; i++) gmeshAddTri(&mesh.m, i % 3, (i + 1) % 3, (i + 2) % 3, texIds[i], false);
    // Without a comparison the groups come in the order in which their texture first appears: 3,
    // 1, 2.
    gmeshSortTrisByTex(&mesh.m, nullptr);
    struct Tri { int tex, first; };
    const Tri firstSeen[] = {{3, 0}, {3, 2}, {1, 1}, {1, 1}, {2, 0}};
    for (int t = 0; t < 5; t++) {
        EXPECT_EQ(mesh.m.tris[t].tex_id, firstSeen[t].tex) << t;
        EXPECT_EQ(mesh.m.tris[t].idx[0], firstSeen[t].first) << t;
    }
    gmeshSortTrisByTex(&mesh.m, descending);
    const int sorted[] = {3, 3, 2, 1, 1};
    for (int t = 0; t < 5; t++) EXPECT_EQ(mesh.m.tris[t].tex_id, sorted[t]);
    EXPECT_EQ(mesh.m.tris[0].idx[0], 0);  // order inside a group kept
    EXPECT_EQ(mesh.m.tris[1].idx[0], 2);
}

// A square fan around a centre vertex (4) and a record of two collapse steps.
struct FanFixture {
    // Declared before the record and freed by its own destructor, so the fixture's destructor only
    // has to release the record.
    Mesh mesh{GMESH_USE_POSITIONS | GMESH_USE_NORMALS | GMESH_USE_TEX1S};
    GMeshReductions* red = nullptr;

    FanFixture() {
        const Vec3 corners[5] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}};
        const Vec3 normal = {0, 0, 1};
        for (const Vec3& c : corners)
            gmeshAddVertOwnGrid(&mesh.m, c, normal, V2{c[0], c[1]}, nullptr, nullptr, nullptr, false);
        for (int i = 0; i < 4; i++) gmeshAddTri(&mesh.m, i, (i + 1) % 4, 4, 0, false);

        // Zeroed memory leaves every list that is not filled in below as null. Record and lists
        // come from the heap because gmeshFreeReductions() releases them.
        red = static_cast<GMeshReductions*>(std::calloc(1, sizeof *red));
        red->num_reductions = 2;
        red->num_tris_left = ints({2, 0});
        red->error_values = static_cast<float*>(std::malloc(2 * sizeof(float)));
        red->error_values[0] = 0.1f;
        red->error_values[1] = 0.5f;
        red->remaps_counts = ints({1, 1});
        red->changes_counts = ints({1, 0});
        red->total_remaps = 2;
        // Each entry is a vertex, its replacement and the number of triangles affected. Those
        // triangles are listed in remap_tris one entry after the other: 0 to 3 for the first, 1
        // and 2 for the second. Step 0 turns triangles 0 and 3 into lines and leaves two; step 1
        // flattens these as well.
        red->remaps = ints({4, 0, 4, 2, 0, 2});  // centre onto 0 (all four), then 2 onto 0
        red->total_remap_tris = 6;
        red->remap_tris = ints({0, 1, 2, 3, 1, 2});
        red->total_changes = 1;
        // Step 0 also changes vertex 1, and the new position and texture coordinate stand at the
        // same place in their own lists.
        red->changes = ints({1});
        red->positions = static_cast<Vec3*>(std::malloc(sizeof(Vec3)));
        setVec3(red->positions[0], 2, -1, 0);
        red->tex1s = static_cast<Vec2*>(std::malloc(sizeof(Vec2)));
        red->tex1s[0][0] = 9;
        red->tex1s[0][1] = 9;
    }
    ~FanFixture() { gmeshFreeReductions(red); }

    static int* ints(std::initializer_list<int> v) {
        int* p = static_cast<int*>(std::malloc(v.size() * sizeof(int)));
        int i = 0;
        for (int x : v) p[i++] = x;
        return p;
    }
};

TEST(GMesh, ReduceReplaysStepsByMode) {
    ErrorCapture errors;
    struct Case { float fraction; int mode; float result; int tris; };
    // In mode 0 the fraction is the share of triangles to remove: 0.5 of four stops at two, after
    // step 0. In mode 1 it is the largest error allowed: 0.2 admits the step with 0.1 but not the
    // one with 0.5. The result is the error of the last step applied, or -1 if there was none.
    const Case cases[] = {
        {0, 0, -1, 4},    // no step wanted
        {0.5f, 0, 0.1f, 2},
        {1, 0, 0.5f, 1},  // every triangle degenerate: the last one stays
        {0.2f, 1, 0.1f, 2},
        {0.05f, 1, -1, 4},
        {0, 7, 0.5f, 1},  // any other mode applies every step
        {-3, 0, -1, 4},   // fractions are clamped
        {9, 0, 0.5f, 1},
    };
    for (const Case& c : cases) {
        FanFixture fan;
        Mesh out;
        EXPECT_FLOAT_EQ(gmeshReduce(&out.m, &fan.mesh.m, fan.red, c.fraction, c.mode, 0), c.result)
            << c.fraction << " mode " << c.mode;
        EXPECT_EQ(out.m.tri_count, c.tris) << c.fraction << " mode " << c.mode;
        EXPECT_EQ(fan.mesh.m.tri_count, 4);  // the source is untouched
    }

    FanFixture fan;
    Mesh out;
    gmeshReduce(&out.m, &fan.mesh.m, fan.red, 0.5f, 0, 0);
    // Step 0 moved vertex 1 and its texture coordinate.
    bool moved = false;
    // The output may number its vertices differently from the source, so the moved one is searched
    // for by its values.
    for (int v = 0; v < out.m.vert_count; v++)
        if (out.m.positions[v][1] == -1 && out.m.tex1s[v][0] == 9) moved = true;
    EXPECT_TRUE(moved);

    Mesh shrunk;
    // The last argument moves each vertex along its normal. All normals here are (0,0,1), so -0.25
    // ends up directly in z, and no record is needed for it.
    gmeshReduce(&shrunk.m, &fan.mesh.m, nullptr, 0, 0, -0.25f);
    EXPECT_EQ(shrunk.m.tri_count, 4);
    for (int v = 0; v < shrunk.m.vert_count; v++) EXPECT_FLOAT_EQ(shrunk.m.positions[v][2], -0.25f);

    // The output may be the source itself.
    gmeshReduce(&fan.mesh.m, &fan.mesh.m, fan.red, 0.5f, 0, 0);
    EXPECT_EQ(fan.mesh.m.tri_count, 2);
}

TEST(GMesh, ReduceSurvivesABadRecord) {
    FanFixture fan;
    // Counts beyond the lists and indices beyond the mesh.
    fan.red->remaps_counts[0] = 50;
    fan.red->changes_counts[0] = 50;
    fan.red->remaps[1] = 1000;
    fan.red->remap_tris[0] = -7;
    fan.red->remap_tris[1] = 4000;
    fan.red->changes[0] = 123456;
    Mesh out;
    // Reporting is switched off because the steps can leave only degenerate triangles. It has to
    // be switched on again afterwards, since the setting is shared with the other tests.
    gmeshSetReportDegenerate(false);
    // Mode 2 applies every step whatever the fraction, so all the altered entries are reached. How
    // many triangles remain is left open except that there must be one; what counts is that no
    // index leads outside the arrays.
    gmeshReduce(&out.m, &fan.mesh.m, fan.red, 1, 2, 0);
    gmeshSetReportDegenerate(true);
    EXPECT_GE(out.m.tri_count, 1);
    gmeshFreeReductions(nullptr);
}

}  // namespace
