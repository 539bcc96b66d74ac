// The cloth render mesh: vertex counts, normals and fold, the extra vertices, the index lists,
// the collision shapes' wire meshes, and the draw through the render thread's cloth command.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fx/cloth.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcloth.h"
#include "renderthread/rtdispatch.h"
#include "renderthread/rtfixture.h"
#include "support/vecliteral.h"

namespace {

// A flat w x h grid in the x-y plane (rows going down), constrained, with its render setup done.
Cloth* flat(int w, int h, int minSubLod) {
    // Row r, column c lands at (c, -r, 0), which the expected positions in the tests rely on. The
    // caller owns the cloth and must destroy it.
    Cloth* c = ClothCreateGrid(minSubLod, w, h, V3{1, -1, 0}, V3{0, 0, 0}, 1.0f, 0);
    ClothBuildConstraints(c, 2, 0, nullptr);
    ClothRenderSetup(c, 1);
    ClothCopyToRender(c, nullptr, 1);
    return c;
}

TEST(ClothMesh, RenderVertexCountsAddTheFinerLevelsVertices) {
    // Levels 2 and 3 have the particles alone. Level 1 adds quad centres and edge midpoints, and
    // level 0 two more vertices per border edge. For 4 x 5 that is 20 particles, 12 centres, 15 +
    // 16 midpoints and 28 border vertices, 91 in all, which the last row groups differently.
    const struct {
        int w, h, lod, count;
    } cases[] = {{9, 9, 0, 353}, {9, 9, 1, 81 + 64 + 72 + 72}, {9, 9, 2, 81}, {9, 9, 3, 81}, {4, 5, 0, 20 + 28 + 27 + 16}};
    for (const auto& c : cases) {
        EXPECT_EQ(ClothRenderVertexCount(c.w, c.h, c.lod), c.count) << c.w << "x" << c.h << " " << c.lod;
        // The render thread sizes the same mesh the same way.
        EXPECT_EQ(rtClothVertexCount(c.w, c.h, c.w * c.h, c.lod), c.count);
    }
}

TEST(ClothMesh, IndexListsCoverEveryQuadAtEachSubLevel) {
    EXPECT_EQ(ClothBuildMesh(nullptr, 0), nullptr);
    // A single column has no quads, so there is nothing to index and no mesh is made, as for a
    // null cloth.
    Cloth* strip = flat(1, 5, 0);
    EXPECT_EQ(ClothBuildMesh(strip, 0), nullptr);
    ClothDestroy(strip);
    // A 3 x 4 grid has 6 quads. At level 2 each takes two triangles, 36 indices. At level 1 each
    // is a fan of eight around its centre, 24 * 6 = 144. At level 0 each of the 20 border vertices
    // splits off one more triangle, adding 60.
    const struct {
        int w, h, minSub, lod, indices, vertices;
    } cases[] = {
        {2, 2, 0, 2, 6, 4},
        {3, 4, 0, 2, 36, 12},
        {3, 4, 0, 1, 24 * 6, 12 + 6 + 8 + 9},
        {3, 4, 0, 0, 24 * 6 + 12 * 5, 12 + 6 + 8 + 9 + 20},
        {3, 4, 2, 0, 36, 12},  // raised to the cloth's minimum sub-level
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " lod " << k.lod);
        Cloth* c = flat(k.w, k.h, k.minSub);
        ClothMesh* m = ClothBuildMesh(c, k.lod);
        ASSERT_NE(m, nullptr);
        // The mesh borrows the cloth's render arrays instead of owning copies, so it must not be
        // used after the cloth is destroyed. That is why it is freed first below.
        EXPECT_EQ(m->ownsArrays, 0);
        EXPECT_EQ(m->positions, c->render.positions);
        ASSERT_EQ(m->stripCount, 1);
        EXPECT_EQ(m->strips[0].kind, 2);
        EXPECT_EQ(m->strips[0].indexCount, k.indices);
        EXPECT_EQ(m->vertexCount, k.vertices);
        EXPECT_EQ(m->strips[0].minIndex, 0);
        EXPECT_EQ(m->strips[0].maxIndex, k.vertices - 1);  // every vertex is used
        // Every triangle is wound the same way, none degenerate.
        ClothRenderPrepare(&c->render);
        const ClothMeshStrip& s = m->strips[0];
        for (int i = 0; i < s.indexCount; i += 3) {
            // The strip holds separate triangles, hence the step of three. The cross product's z
            // is twice the signed area, so one strict comparison rules out both a reversed
            // triangle and one with no area.
            Vec3 a, b, n;
            subVec3(m->positions[s.indices[i + 1]], m->positions[s.indices[i]], a);
            subVec3(m->positions[s.indices[i + 2]], m->positions[s.indices[i]], b);
            crossVec3(a, b, n);
            EXPECT_GT(n[2], 0) << "triangle " << i / 3;
        }
        ClothMeshFree(m);
        ClothDestroy(c);
    }
}

TEST(ClothMesh, AFlatGridHasNoFoldAndUnitNormalsAcrossIt) {
    for (int lod = 0; lod < 4; ++lod) {
        SCOPED_TRACE(lod);
        Cloth* c = flat(4, 3, 0);
        c->render.subLod = lod;
        ClothRenderPrepare(&c->render);
        // At levels 2 and 3 this is 12, the particles alone. At levels 0 and 1 the extra vertices
        // must have unit normals too.
        const int n = ClothRenderVertexCount(4, 3, lod);
        for (int v = 0; v < (lod <= 1 ? n : 12); ++v) {
            EXPECT_NEAR(std::fabs(c->render.normals[v][2]), 1.0f, 1e-5f) << v;
            EXPECT_NEAR(c->render.normals[v][0], 0.0f, 1e-6f) << v;
        }
        // Level 3 gives fold 1 even to this flat cloth, while the other levels give 0.
        for (int v = 0; v < 12; ++v) EXPECT_EQ(c->render.fold[v], lod == 3 ? 1.0f : 0.0f) << v;
        // The extra vertices lie where they belong: the first quad centre and edge midpoints.
        if (lod <= 1) {
            // The extra vertices follow the 12 particles in a fixed order: 6 quad centres from 12,
            // 9 midpoints along the rows from 18, 8 down the columns from 27, then the border from
            // 35.
            EXPECT_FLOAT_EQ(c->render.positions[12][0], 0.5f);
            EXPECT_FLOAT_EQ(c->render.positions[12][1], -0.5f);
            EXPECT_FLOAT_EQ(c->render.positions[12 + 6][0], 0.5f);  // first horizontal midpoint
            EXPECT_FLOAT_EQ(c->render.positions[12 + 6 + 9][1], -0.5f);  // first vertical midpoint
        }
        if (lod == 0) {
            // Each border edge gets two vertices, at a quarter and three quarters of its length.
            // The top edge is three quads wide, so the first one's texture coordinate is 0.25 / 3.
            const int border = 12 + 6 + 9 + 8;
            EXPECT_FLOAT_EQ(c->render.positions[border][0], 0.25f);
            EXPECT_FLOAT_EQ(c->render.positions[border + 1][0], 0.75f);
            EXPECT_FLOAT_EQ(c->render.texCoords[border][0], 0.25f / 3);
        }
        ClothDestroy(c);
    }
}

TEST(ClothMesh, ABentBorderIsPushedAlongItsNormal) {
    Cloth* c = flat(3, 3, 0);
    // Lift the middle column of the last row: the bottom edge folds.
    c->render.positions[7][2] = 0.5f;
    c->render.subLod = 1;
    ClothRenderPrepare(&c->render);
    EXPECT_NE(c->render.fold[7], 0.0f);
    // Skips 9 particles, 4 quad centres and the two midpoints of each of the first two rows, which
    // leads to 17, the vertex between particles 6 and 7.
    const int mid = 9 + 4 + 2 * 2;  // the last row's first horizontal midpoint
    Vec3 plain;
    for (int i = 0; i < 3; ++i) plain[i] = 0.5f * (c->render.positions[6][i] + c->render.positions[7][i]);
    // A flat edge would have its midpoint right at the average of its ends, so any distance from
    // there is the push that the fold caused.
    EXPECT_GT(distance3(plain, c->render.positions[mid]), 1e-3f);
    ClothDestroy(c);
}

TEST(ClothMesh, HookNormalsKeepTheHarnessRow) {
    for (bool hooks : {true, false}) {
        SCOPED_TRACE(hooks);
        Cloth* c = flat(3, 3, 2);
        for (int k = 0; k < 3; ++k) ClothAddAttachment(c, k, k, k, 1);
        // These point along x, at right angles to the flat cloth's own z normals, so a single
        // component tells which source a normal came from.
        const Vec3 normals[3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
        // Passing no normals leaves hookNormals null even though the same flags are given, and the
        // first row then falls back to its computed normals.
        ClothCopyToRender(c, hooks ? normals : nullptr, 1 | 2);
        EXPECT_EQ(c->render.hookNormals != nullptr, hooks);
        EXPECT_EQ(c->renderSource, c);
        ClothRenderCalcNormals(&c->render);
        EXPECT_NEAR(c->render.normals[1][0], hooks ? 1.0f : 0.0f, 1e-6f);
        // Particle 4 is in the second row, which isn't hooked, so it keeps the cloth's own normal
        // in both cases.
        EXPECT_NEAR(std::fabs(c->render.normals[4][2]), 1.0f, 1e-5f);
        ClothDestroy(c);
    }
}

TEST(ClothMesh, CollisionShapesGetWireMeshes) {
    // The two planes show that a radius of -1 doesn't carry over into the size: that plane reaches
    // 1, while a radius of 3 reaches 3.
    const struct {
        int type;
        float radius;
        int vertices, strips;
        float extent;  // largest |x| of the vertices
    } cases[] = {
        {kClothSphere, 1, 34, 4, 1}, {kClothCylinder, 1, 18, 3, 1}, {kClothBalloon, 1, 34, 5, 1},
        {kClothPlane, -1, 4, 1, 1},  {kClothPlane, 3, 4, 1, 3},     {kClothBox, 2, 8, 6, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << " radius " << k.radius);
        ClothCollidable s{};
        // The reset comes before the fields are filled in, so that it can't wipe the case's
        // values.
        ClothCollidableReset(&s);
        s.type = k.type;
        s.radius = k.radius;
        s.halfLength = 2;
        s.extent3 = 1;
        ClothCollidableBuildMesh(&s);
        ASSERT_NE(s.debugMesh, nullptr);
        const ClothMesh* m = s.debugMesh;
        EXPECT_EQ(m->vertexCount, k.vertices);
        EXPECT_EQ(m->stripCount, k.strips);
        EXPECT_EQ(m->colour[0], 0.0f);
        EXPECT_EQ(m->colour[3], 0.75f);
        float extent = 0;
        for (int v = 0; v < m->vertexCount; ++v) extent = std::max(extent, std::fabs(m->positions[v][0]));
        EXPECT_NEAR(extent, k.extent, 1e-5f);
        // Each strip index must name one of the mesh's own vertices, or drawing would read past
        // the position array.
        for (int i = 0; i < m->stripCount; ++i)
            for (int j = 0; j < m->strips[i].indexCount; ++j) EXPECT_LT(m->strips[i].indices[j], m->vertexCount);
        ClothCollidableBuildMesh(&s);  // again: the old mesh goes
        ClothCollidableFreeMesh(&s);
        EXPECT_EQ(s.debugMesh, nullptr);
    }
    ClothCollidable box{};
    ClothCollidableReset(&box);
    ClothCollidableSetBox(V3{0, 0, 1}, &box, V3{1, 2, 3}, V3{0, 1, 0}, V3{1, 0, 0}, 2, 1, 1);
    // Row 3 of the matrix holds the box's origin, so its z is 3. Rows 1 and 2 carry the axes (0,
    // 1, 0) and (0, 0, 1) that were passed in.
    Mat4 m;
    ClothCollidableDrawMatrix(&box, m);
    EXPECT_EQ(m[2][2], 1.0f);
    EXPECT_EQ(m[1][1], 1.0f);
    EXPECT_EQ(m[3][2], 3.0f);
}

// The render thread's cloth command, with the cloth code's hooks installed as the program does.
class ClothRenderThread : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        clothInstall();
    }
    // The hook table outlives the fixture, so it is emptied here before the base class tears down.
    // Otherwise later tests would still call into the cloth code.
    void TearDown() override {
        rtClothHooks() = RtClothHooks{};
        RecordingGl::TearDown();
    }
};

TEST_F(ClothRenderThread, ADrawRebuildsNormalsAndExtraVerticesFromTheQueuedPositions) {
    ClothLodSet* set = ClothLodSetCreate();
    ClothLodSetAddLevel(set, 3, 0);
    Cloth* c = set->objects[0]->cloth;
    ClothPlaceGrid(c, 3, 3, V3{1, -1, 0}, V3{0, 0, 0}, 1, 0);
    ClothBuildConstraints(c, 2, 0, nullptr);
    ClothRenderSetup(c, 1);
    ClothCopyToRender(c, nullptr, 1);
    ClothObjBuildMeshes(set->objects[0]);
    ClothMesh* mesh = ClothObjGetMesh(set->objects[0], 0);
    ASSERT_NE(mesh, nullptr);
    // Sub-levels 2 and 3 share one mesh, as both draw the particles alone.
    EXPECT_EQ(ClothObjGetMesh(set->objects[0], 3), set->objects[0]->meshes[2]);

    // The copy is shallow: its array pointers still lead to the cloth's own render arrays. That is
    // why the results of the draw can be read from c->render afterwards.
    ClothRenderData queued = c->render;  // the draw's copy
    queued.subLod = 0;
    // The buffer has to hold the command and the positions of 9 particles behind it. The flag
    // given to the size function must agree with hasExtraVectors below. Starting from zeros also
    // gives the queued positions their z of 0.
    std::vector<unsigned char> payload(rtClothCmdSize(9, true), 0);
    auto* cmd = reinterpret_cast<RtClothCmd*>(payload.data());
    cmd->alpha = 1;
    // Entries 0, 4 and 8 are the diagonal of a 3 x 3 matrix, so the view is the identity.
    cmd->view[0] = cmd->view[4] = cmd->view[8] = 1;
    cmd->grid = {3, 3, 9, c->render.positions[0], c->render.normals[0], c->render.texCoords[0],
                 c->render.tangents[0], c->render.binormals[0], nullptr, clothMeshDrawView(mesh), 0};
    cmd->cloth = &queued;
    cmd->hasExtraVectors = 1;
    float* queuedPositions = rtClothPositions(cmd);
    for (int k = 0; k < 9; ++k) {
        queuedPositions[3 * k] = float(k % 3) * 2;  // the cloth has stretched to twice its width
        queuedPositions[3 * k + 1] = -float(k / 3);
    }
    rtDispatchCommand(RDRCMD_DRAW_CLOTH, cmd);
    // The last particle is in column 2, now at x = 4. The first quad spans x 0 to 2, so its centre
    // has to move from 0.5 to 1, which shows that the extra vertices follow the queued positions.
    EXPECT_FLOAT_EQ(c->render.positions[8][0], 4);
    EXPECT_FLOAT_EQ(c->render.positions[9][0], 1);  // the first quad centre, rebuilt
    EXPECT_NEAR(std::fabs(c->render.normals[4][2]), 1, 1e-5f);
    EXPECT_EQ(clothMeshDrawView(mesh)->vertexCount, ClothRenderVertexCount(3, 3, 0));
    EXPECT_GT(rtClothStats().stripsDrawn, 0);

    // Freeing the node's data frees the whole set and counts it down.
    const int live = *clothLiveSets();
    // The command's payload is the pointer itself, so its address is passed. The command takes
    // over the set, and the test must not destroy it again.
    void* p = set;
    rtDispatchCommand(RDRCMD_FREE_CLOTH, &p);
    EXPECT_EQ(*clothLiveSets(), live - 1);
}

}  // namespace
