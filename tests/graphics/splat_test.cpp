// Splats: clipping to the box, projection onto world triangles, the two layers, the vertex
// fades, the caps on gathered triangles and mesh size, texture coordinates, and the entity
// shadows' node handles; the mesh of a shadow on a slope against its approved golden.
#include "graphics/splat.h"

#include "anim/gfxtree.h"
#include "meshworld.h"
#include "renderer/texlib.h"
#include "support/errorcapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using gfxtest::Tri;

class SplatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static because the tree is handed its address, which has to stay valid until TearDown
        // takes the services away. The callback lets the tree release a splat along with its node.
        static GfxTreeServices tree{};
        tree.freeSplat = &splatFree;
        gfxTreeSetServices(&tree);
    }
    void TearDown() override { gfxTreeSetServices(nullptr); }

    // A downward splat whose box top is at pos.
    static SplatParams params(GfxNode* node, float x, float y, float z, float half, float depth, uint8_t alpha,
                              int falloff = kSplatFalloffNone) {
        // Despite its name halfY takes the full depth: with pos at y = 4 and a depth of 4 the box
        // ends at y = 0. halfX and halfZ are true halves, so a half of 1 makes a box 2 wide.
        SplatParams p{};
        setVec3(p.pos, x, y, z);
        setVec3(p.dir, 0, -1, 0);
        p.halfX = p.halfZ = half;
        p.halfY = depth;
        p.collDetail = 1000;
        p.alpha = alpha;
        identityMat4(p.mat);
        copyVec3(p.mat[3], p.pos);
        p.flags = kSplatRoundTexture;
        p.falloff = falloff;
        p.node = node;
        return p;
    }
    // Each call overwrites uid with the id of the new node. A lower layer exists when twoLayers is
    // set, and the two-layer falloff is used with such a node.
    GfxNode* node(bool twoLayers = false) { return splatCreateNode("white", &uid, "white", twoLayers); }
    static Splat* splat(GfxNode* n) { return static_cast<Splat*>(n->splat); }

    // Holds no ground until a test adds some. Tests whose cases need different ground build a
    // local world for each case instead.
    gfxtest::MeshWorld world;
    uint32_t uid = 0;
};

TEST(SplatClip, TrianglesAreCutAtTheBoxFaces) {
    // The unit box |x|, |y|, |z| <= 1.
    const Vec4 planes[6] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}};
    // A plane keeps the points where normal . p + d >= 0, so {1, 0, 0, 1} keeps x >= -1. In "half
    // out" a triangle of area 1 loses its corner beyond x = 1, which has half the size and so area
    // 0.25; 0.75 and a fourth vertex remain. A -1 means that the value is not checked.
    const struct {
        const char* what;
        Tri tri;
        int vertices;
        float area;
    } cases[] = {
        {"inside", {{{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}}}, 3, 0.5f},
        {"outside", {{{2, 0, 2}, {3, 0, 2}, {2, 0, 3}}}, 0, 0},
        {"half out", {{{0, 0, -0.5f}, {2, 0, -0.5f}, {0, 0, 0.5f}}}, 4, 0.75f},
        // Covers the square: the whole section of the box.
        {"covering", {{{-10, 0, -10}, {10, 0, -10}, {0, 0, 10}}}, 4, 4.0f},
        // A tilted triangle cut by all six planes.
        {"six cuts", {{{-6, -1.5f, -6}, {6, 1.5f, -3}, {-1, 0.2f, 6}}}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cutting a convex polygon with a plane adds at most one vertex, so a triangle and six
        // planes give at most 3 + 6 = 9.
        Vec3 out[kSplatClipMax];
        const int n = splatClipPolygon(planes, 6, c.tri.data(), out);
        if (c.vertices >= 0) {
            EXPECT_EQ(n, c.vertices);
        }
        EXPECT_LE(n, kSplatClipMax);
        for (int i = 0; i < n; ++i)
            for (int a = 0; a < 3; ++a) EXPECT_LE(std::fabs(out[i][a]), 1.0001f);
        if (c.area >= 0) {
            float area = 0;
            // Sums a fan of triangles around vertex 0, which is right because a clipped triangle
            // stays convex. With no vertices the loop does not run and the area is 0.
            for (int i = 1; i + 1 < n; ++i) {
                Vec3 e1, e2, cr;
                subVec3(out[i], out[0], e1);
                subVec3(out[i + 1], out[0], e2);
                crossVec3(e1, e2, cr);
                area += 0.5f * lengthVec3(cr);
            }
            EXPECT_NEAR(area, c.area, 1e-4f);
        }
    }
}

TEST_F(SplatTest, AlphaAtOrBelowTwelveHides) {
    world.floor(0);
    GfxNode* n = node();
    // 12 is the last alpha that hides and 13 the first that draws. Hidden means a zero drawFrame,
    // a zero node alpha and no triangles, and the three are expected to agree.
    const struct {
        uint8_t alpha;
        bool drawn;
    } cases[] = {{0, false}, {12, false}, {13, true}, {255, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.alpha));
        const SplatParams p = params(n, 0, 1, 0, 1, 4, c.alpha);
        splatUpdate(&p);
        splatUpdateTexCoords(&p, 2, 2);
        EXPECT_EQ(splat(n)->drawFrame != 0, c.drawn);
        EXPECT_EQ(n->alpha != 0, c.drawn);
        EXPECT_EQ(splat(n)->triCount > 0, c.drawn);
    }
    // Nothing under it: hidden too.
    const SplatParams far = params(n, 50, 1, 50, 1, 4, 255);
    // The last case left this node drawn, so the zeros below prove that the update itself hides
    // it. At x and z 50 the box lies beyond the floor.
    splatUpdate(&far);
    EXPECT_EQ(splat(n)->drawFrame, 0u);
    EXPECT_EQ(n->alpha, 0);
}

TEST_F(SplatTest, AShadowFadesWithTheGroundsHeight) {
    // With a box 4 deep the alpha peaks where the ground is 2 below. Nearer than that it falls in
    // proportion: 1 below gives half of 200. Farther down it falls by a square: 3 below gives 200
    // x 25/36 = 138.9, rounded to 139.
    const struct {
        float groundBelow;  // under the splat's position
        int alpha;
    } cases[] = {{2, 200}, {0, 0}, {1, 100}, {3, int(std::round(200 * (1 - 1 / 6.0f) * (1 - 1 / 6.0f)))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groundBelow);
        gfxtest::MeshWorld w;
        w.floor(-c.groundBelow);
        GfxNode* n = node();
        const SplatParams p = params(n, 0, 0, 0, 1, 4, 200, kSplatFalloffShadow);
        splatUpdate(&p);
        splatUpdateTexCoords(&p, 2, 2);
        const Splat* s = splat(n);
        // An empty mesh would let the loop below pass without checking anything.
        ASSERT_GT(s->vertCount, 0);
        for (int i = 0; i < s->vertCount; ++i) EXPECT_EQ(s->rgba[i][3], c.alpha) << i;
    }
}

TEST_F(SplatTest, TwoLayersSplitAtTheBoxCentre) {
    // Box from y = 4 down to y = 0: the centre is at 2.
    const struct {
        // The tilted triangle rises from 0.5 to 3.5 and so crosses the centre at 2: both layers
        // get a piece of it.
        const char* what;
        std::vector<Tri> tris;
        bool upper, lower;
    } cases[] = {
        {"below the centre", {{{{-5, 1, -5}, {-5, 1, 5}, {5, 1, 5}}}}, false, true},
        {"above the centre", {{{{-5, 3, -5}, {-5, 3, 5}, {5, 3, 5}}}}, true, false},
        {"across it", {{{{-5, 0.5f, -5}, {-5, 3.5f, 5}, {5, 3.5f, 5}}}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gfxtest::MeshWorld w;
        w.add(c.tris);
        GfxNode* n = node(true);
        const SplatParams p = params(n, 0, 4, 0, 1, 4, 255, kSplatFalloffTwoLayers);
        splatUpdate(&p);
        splatUpdateTexCoords(&p, 2, 2);
        const Splat* s = splat(n);
        ASSERT_NE(s->lower, nullptr);
        EXPECT_EQ(s->triCount > 0, c.upper);
        EXPECT_EQ(s->lower->triCount > 0, c.lower);
        // Each layer is cut at the centre, so the two never overlap. The small tolerance covers
        // rounding in the computed cut points.
        for (int i = 0; i < s->vertCount; ++i) EXPECT_GE(s->verts[i][1], 2 - 1e-4f);
        for (int i = 0; i < s->lower->vertCount; ++i) EXPECT_LE(s->lower->verts[i][1], 2 + 1e-4f);
    }
}

TEST_F(SplatTest, TextureCoordinatesChangeOnlyWithTheScale) {
    world.floor(0);
    GfxNode* n = node();
    // Box x runs from -0.75 to 1.25. Divided by the scale of 2, the full width, those edges map to
    // u = 0 and u = 1.
    const SplatParams p = params(n, 0.25f, 1, 0, 1, 4, 255);
    splatUpdate(&p);
    splatUpdateTexCoords(&p, 2, 2);
    const Splat* s = splat(n);
    ASSERT_GT(s->vertCount, 0);
    // The box's corners map to 0 and 1.
    for (int i = 0; i < s->vertCount; ++i) {
        EXPECT_NEAR(s->uv1[i][0], 0.5f + (s->verts[i][0] - 0.25f) / 2, 1e-5f);
        EXPECT_FLOAT_EQ(s->uv1[i][0], s->uv2[i][0]);
    }
    const float u0 = s->uv1[0][0];
    // A change of 0.0005 is too small to count and the stored coordinates stay exactly equal; the
    // 0.5 below makes them be computed again.
    splatUpdateTexCoords(&p, 2.0005f, 2);
    EXPECT_EQ(s->uv1[0][0], u0);
    splatUpdateTexCoords(&p, 2.5f, 2);
    EXPECT_NE(s->uv1[0][0], u0);
}

TEST_F(SplatTest, TooManyTrianglesHideAndTheMeshStopsGrowing) {
    // Tiny triangles wholly inside a 10 x 10 box, each three new vertices.
    auto tiles = [](int count) {
        std::vector<Tri> tris;
        for (int i = 0; i < count; ++i) {
            // 90 triangles to a row, 0.1 apart with legs of 0.05, so neighbours share no vertex.
            // Even 5001 of them end near z = 1, well inside the box.
            const float x = -4.5f + float(i % 90) * 0.1f, z = -4.5f + float(i / 90) * 0.1f;
            tris.push_back({{{x, 0, z}, {x, 0, z + 0.05f}, {x + 0.05f, 0, z}}});
        }
        return tris;
    };
    {
        gfxtest::MeshWorld w;
        w.add(tiles(2000));
        GfxNode* n = node();
        SplatParams p = params(n, 0, 1, 0, 5, 4, 255);
        // The first tile lies at (-4.5, -4.5), about 6.4 from the centre and outside a circle of
        // radius 5.
        p.flags = 0;  // a square texture: the query reaches the box's corners
        splatUpdate(&p);
        // 2000 triangles would need 6000 vertices. The mesh stops at 1666 whole triangles, 4998
        // vertices, as one more would make 5001; what fits is still drawn.
        EXPECT_EQ(splat(n)->vertCount, 4998);
        EXPECT_EQ(splat(n)->triCount, 1666);
        EXPECT_NE(n->alpha, 0);
    }
    {
        gfxtest::MeshWorld w;
        // Too many gathered triangles are treated differently from a full mesh: the whole splat is
        // hidden rather than cut short.
        w.add(tiles(5001));
        GfxNode* n = node();
        SplatParams p = params(n, 0, 1, 0, 5, 4, 255);
        p.flags = 0;
        splatUpdate(&p);
        EXPECT_EQ(n->alpha, 0);
        EXPECT_EQ(splat(n)->drawFrame, 0u);
    }
}

TEST_F(SplatTest, UnknownTexturesFallBackToWhite) {
    vtrtest::ErrorCapture errors;
    // Both names are unknown, so each texture falls back on its own and each is reported.
    GfxNode* n = splatCreateNode("Veraviri_missing_base", &uid, "Veraviri_missing", false);
    EXPECT_EQ(splat(n)->tex1, texWhite());
    EXPECT_EQ(splat(n)->tex2, texWhite());
    EXPECT_TRUE(errors.saw("FXSPLAT: Bad Texture Name Veraviri_missing"));
    EXPECT_TRUE(errors.saw("FXSPLAT: Bad Texture Name Veraviri_missing_base"));
    errors.clear();
    // Names that begin with "white", in capitals or not, raise no error.
    splatCreateNode("whiteish", &uid, "WHITE_dots", false);
    EXPECT_EQ(errors.count(), 0u);
    EXPECT_EQ(uid, gfxTreeCharacters()->tail->id);
}

// The entities' shadow keeps working when its node was freed and the memory reused.
TEST_F(SplatTest, AShadowHandleNeverWritesAReusedNode) {
    world.floor(0);
    EntShadowSplat* shadow = splatShadowCreate("white", "white");
    GfxNode* first = splatShadowNode(shadow);
    ASSERT_NE(first, nullptr);
    // Deletes the node behind the shadow's back, as clearing the tree would. The handle must then
    // give null instead of the old address.
    gfxTreeDelete(first);
    EXPECT_EQ(splatShadowNode(shadow), nullptr);
    // Taken from the same pool so that it may receive the memory just freed. The 77 would change
    // if the shadow still wrote through its old pointer.
    GfxNode* other = gfxTreeAllocNode(gfxTreeCharacters()->pool);
    other->alpha = 77;
    const Vec3 centre = {0, 2, 0}, size = {1, 4, 1};
    // With its node gone, the update has to create a new one, which the checks below then find
    // under the same handle.
    splatShadowUpdate(shadow, centre, size, 200, 1000, false);
    EXPECT_EQ(other->alpha, 77);
    GfxNode* second = splatShadowNode(shadow);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, other);
    EXPECT_GT(splat(second)->triCount, 0);
    EXPECT_EQ(splat(second)->rgba[0][3], 200) << "ground 2 below: full alpha";
    splatShadowFree(shadow);
}

// The approved mesh of a shadow on a 30-degree slope: positions, texture coordinates and alpha.
TEST_F(SplatTest, ShadowOnASlopeMatchesItsGolden) {
    // The ground follows y = 0.577 x. Under a box of half width 1.5 it lies between 1.13 and 2.87
    // below the splat, so the alpha varies along the slope.
    const float rise = std::tan(float(M_PI) / 6);
    world.add({{{{-3, -3 * rise, -3}, {-3, -3 * rise, 3}, {3, 3 * rise, 3}}},
               {{{-3, -3 * rise, -3}, {3, 3 * rise, 3}, {3, 3 * rise, -3}}}});
    GfxNode* n = node();
    const SplatParams p = params(n, 0, 2, 0, 1.5f, 6, 255, kSplatFalloffShadow);
    splatUpdate(&p);
    splatUpdateTexCoords(&p, 3, 3);
    const Splat* s = splat(n);
    std::ostringstream text;
    char line[160];
    for (int i = 0; i < s->vertCount; ++i) {
        // Three decimals hide small rounding differences. The order of vertices and triangles is
        // part of the text, so a mesh of the same shape built in another order does not match.
        std::snprintf(line, sizeof line, "v %.3f %.3f %.3f uv %.3f %.3f a %d\n", s->verts[i][0], s->verts[i][1],
                      s->verts[i][2], s->uv1[i][0], s->uv1[i][1], s->rgba[i][3]);
        text << line;
    }
    for (int i = 0; i < s->triCount; ++i) {
        std::snprintf(line, sizeof line, "t %d %d %d\n", s->tris[i][0], s->tris[i][1], s->tris[i][2]);
        text << line;
    }
    const std::string path = std::string(VTR_TEST_DATA_DIR) + "/graphics/splat_slope.txt";
    std::ifstream in(path);
    // If the golden cannot be opened, the failure prints the mesh just built.
    ASSERT_TRUE(in) << path << "\n" << text.str();
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text.str(), golden.str());
}

}  // namespace
