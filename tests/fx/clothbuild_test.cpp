// Cloth builders: the definition text, grid placement, cape models' triangle lists, harnesses,
// reduced levels and resampling; and the 9 x 9 test cape's rest shape.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clothcape.h"
#include "fx/cloth.h"
#include "support/errorcapture.h"
#include "support/vecliteral.h"

namespace {

// Ties one parse to one level set: set is declared before result, so its initializer has already
// made the set when the constructor's parse fills it. The destructor frees the set on each way out
// of a test, a failed ASSERT included. Keep one Parsed per set, since the destructor would run
// again for a copy holding the same pointer.
struct Parsed {
    ClothLodSet* set = ClothLodSetCreate();
    int result;
    explicit Parsed(const std::string& text) : result(ClothParseDefinition(set, text.c_str())) {}
    ~Parsed() { ClothLodSetDestroy(set); }
    // Level i must have been opened by the text. The index isn't checked here, so tests for which
    // a level may be absent assert set->count first.
    Cloth* cloth(int i = 0) const { return set->objects[i]->cloth; }
};

// Lends the vector's storage to the C-style interface. The size check keeps the stride right, so
// that element n of one type lies at element n of the other. The pointer is good only until the
// vector grows or dies.
const Vec3* vecs(const std::vector<V3>& v) {
    static_assert(sizeof(V3) == sizeof(Vec3));
    return reinterpret_cast<const Vec3*>(v.data());
}
// The same view for texture coordinates, with the same limit on how long the pointer lasts.
const Vec2* uvs(const std::vector<V2>& v) {
    static_assert(sizeof(V2) == sizeof(Vec2));
    return reinterpret_cast<const Vec2*>(v.data());
}

// One level for sub-levels 0 to 3 with nine particles stepping 1 in x and -1 in y. Particle
// (column, row) has index row * 3 + column. Lines appended to this text act on that level, as it
// is still the open one.
const char* kGrid3 = "LOD 0 0 3\nWidth 3\nHeight 3\nGrid 1 -1 0\n";

// The first number of a LOD line has to equal the number of levels already open: starting with 1
// or repeating 0 fails, and the repeat leaves the first level in place. The other two numbers are
// brought into range: a maximum of 0 under a minimum of 2 becomes 2, while 9 and -1 both come out
// as 3.
TEST(ClothDefinition, LodLinesOpenLevelsInOrder) {
    const struct {
        const char* text;
        int result, count, minSub, maxSub;
    } cases[] = {
        {"LOD 0 2 0\n", 0, 1, 2, 2},
        {"LOD 0 1 9\n", 0, 1, 1, 3},
        {"LODs 0 0 1\nLOD 1 2 -1\n", 0, 2, 2, 3},
        {"LOD 1 0 3\n", -1, 0, 0, 0},
        {"LOD 0 0 3\nLOD 0 0 3\n", -1, 1, 0, 3},
    };
    // The capture is made before Parsed because the parse, and so its error, happens in the
    // constructor.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        vtrtest::ErrorCapture errors;
        Parsed p(k.text);
        EXPECT_EQ(p.result, k.result);
        ASSERT_EQ(p.set->count, k.count);
        if (k.result < 0) {
            EXPECT_TRUE(errors.saw("Unexpected LOD"));
        }
        // A case that opened no level has no last object to look at.
        if (k.count) {
            const ClothObj* last = p.set->objects[k.count - 1];
            EXPECT_EQ(last->cloth->minSubLod, k.minSub);
            EXPECT_EQ(last->maxSubLod, k.maxSub);
        }
    }
}

// Carriage returns, a line of nothing but separators and colour lines with or without values must
// all pass without an error. The last line shows that "=" also counts as a separator, and the
// count of 9 that none of this disturbed the grid.
TEST(ClothDefinition, CommentsColoursAndBlankLinesAreSkipped) {
    Parsed p(std::string(kGrid3) + "\r\n\n# a note\n  ( = , )\t\nColors 1 2 3 4\ncolor\n  ColRad = 0.25\n");
    EXPECT_EQ(p.result, 0);
    EXPECT_FLOAT_EQ(p.cloth()->colRad, 0.25f);
    EXPECT_EQ(p.cloth()->count, 9);
}

// Each row sets one value, so the other two columns show the defaults: drag 0.1, 2 iterations,
// gravity -32. Drag is held to 0 to 0.5, so 0.9 gives 0.5 and -1 gives 0. Asking for 0 iterations
// still ends with 2.
TEST(ClothDefinition, SettersClampAsTheClothDoes) {
    const struct {
        const char* line;
        float drag;
        int iterations;
        float gravity;
    } cases[] = {{"Drag 0.9\n", 0.5f, 2, -32}, {"Drag -1\n", 0, 2, -32}, {"Iterate 0\n", 0.1f, 2, -32},
                 {"Iterate 5\n", 0.1f, 5, -32}, {"Gravity -10\n", 0.1f, 2, -10}};
    for (const auto& k : cases) {
        Parsed p(std::string(kGrid3) + k.line);
        EXPECT_EQ(p.result, 0) << k.line;
        EXPECT_FLOAT_EQ(p.cloth()->drag, k.drag) << k.line;
        EXPECT_EQ(p.cloth()->iterations[3], k.iterations) << k.line;
        EXPECT_FLOAT_EQ(p.cloth()->gravity, k.gravity) << k.line;
    }
}

TEST(ClothDefinition, ConstrainLevelsAndFactors) {
    // On a 5 x 1 row the level-1 pairs are 2 apart, the level-2 pairs 3 apart.
    const char* row = "LOD 0 0 3\nWidth 5\nHeight 1\nGrid 1 -1 0\n";
    // The level count is held to 1 to 3, so 0 gives 1 and 7 gives 3. Rest lengths past the first
    // level are stored negative, as minus the factor times the distance, with 0.5 when no factor
    // is given. Of two factors the second counts for both levels: with 0.8 and 0.6, level 1 gets
    // -1.2 and level 2 gets -1.8.
    const struct {
        const char* line;
        int levels;
        float level1, level2;
    } cases[] = {
        {"Constrain 0\n", 1, 0, 0},         {"Constrain 7\n", 3, -0.5f * 2, -0.5f * 3},
        {"Constrain 2 0.7\n", 2, -0.7f * 2, 0}, {"Constrain 3 0.8 0.6\n", 3, -0.6f * 2, -0.6f * 3},
        {"Constrain 2\n", 2, -0.5f * 2, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        Parsed p(std::string(row) + k.line);
        ASSERT_EQ(p.result, 0);
        const Cloth* c = p.cloth();
        EXPECT_EQ(c->constraintLevels, k.levels);
        // Constraints are stored level by level. The row of five has four neighbour pairs at 0 to
        // 3, three pairs two apart at 4 to 6 and two pairs three apart at 7 and 8, so 4 and 7 are
        // the first of their levels. Those entries may only be read when the level was built.
        if (k.levels >= 2) {
            EXPECT_FLOAT_EQ(c->constraints[4].restLength, k.level1);
        }
        if (k.levels >= 3) {
            EXPECT_FLOAT_EQ(c->constraints[7].restLength, k.level2);
        }
        // The render copy and texture coordinates come with the constraints.
        EXPECT_EQ(c->render.constraints, c->constraints);
        // Particle 4 is the last of the row, so its first texture coordinate reaches the end of
        // the 0 to 1 range.
        EXPECT_FLOAT_EQ(c->render.texCoords[4][0], 1.0f);
    }
    // A 3 x 3 grid has 6 pairs along its rows and 6 down its columns, and its four quads add one
    // pair for each of the two diagonals: 20 in all. Diagonal stands before Constrain because the
    // pairs are built when Constrain is read.
    Parsed diag(std::string(kGrid3) + "Diagonal 3\nConstrain 1\n");
    EXPECT_EQ(diag.cloth()->constraintCount[0], 12 + 4 + 4);
}

TEST(ClothDefinition, WeightsAttachmentsAndPositions) {
    // Coordinates come as column then row, so "1 1" is particle 4, "2 1" is 5 and "0 2" is 6.
    // Eyelet and Attach name the hook first: hook 5 goes to particle 2 and hook 6 to particle 0.
    Parsed p(std::string(kGrid3) + "Weight 1 1 0\nWeight 2 1 -1\nWeight 0 2 4\nEyelet 5 2 0\nAttach 6 0 0\n"
                                   "Set 2 2 7 8 9\n");
    ASSERT_EQ(p.result, 0);
    const Cloth* c = p.cloth();
    // A weight is stored as its inverse: 4 becomes 0.25, 0 becomes 0, which pins the particle, and
    // -1 leaves an inverse mass of 1.
    EXPECT_EQ(c->invMass[4], 0.0f);
    EXPECT_EQ(c->invMass[5], 1.0f);
    EXPECT_FLOAT_EQ(c->invMass[6], 0.25f);
    ASSERT_EQ(c->attachmentCount, 2);
    EXPECT_EQ(c->attachments[0].particle, 2);
    EXPECT_EQ(c->attachments[0].hookA, 5);
    EXPECT_EQ(c->attachments[1].particle, 0);
    // The count is the highest hook index plus one, not the number of attachments: hooks 5 and 6
    // give 7, so an array of hooks indexed by hookA needs seven entries.
    EXPECT_EQ(c->hookCount, 7);
    EXPECT_EQ(c->current[8][0], 7);
    // Set moves the rest position along with the current one and leaves the mass alone.
    EXPECT_EQ(c->initialPos[8][2], 9);
    EXPECT_EQ(c->invMass[8], 1.0f);
}

// A second Grid replaces the particles: what named the old ones by index goes with them, so a
// step of the smaller cloth stays inside its arrays (ASan sees any read past them).
TEST(ClothDefinition, ANewGridDropsTheOldGridsConstraintsAndAttachments) {
    // On the 4 x 2 grid, neighbours make 6 pairs along the rows and 4 down the columns, pairs two
    // apart add 2 per row and pairs three apart add 1 per row: 10 + 4 + 2. Two rows leave no
    // longer pairs downwards.
    const struct {
        const char* after;  // lines after the second grid
        int constraints, attachments;
    } cases[] = {
        {"", 0, 0},
        {"Constrain 3 0.8 0 2\n", 10 + 4 + 2, 0},  // rebuilt: three distance levels of 4 x 2
        {"Attach 2 1 1\n", 0, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.after);
        // The first grid has 12 particles and the second 8, since only Height is given again and
        // Width stays 4. A constraint kept from the first grid could name particles 8 to 11, past
        // the end of the new arrays.
        Parsed p(std::string("LOD 0 0 1\nWidth 4\nHeight 3\nGrid 0 1 -1\nConstrain 3 0.8 0 2\nAttach 0 0 0\n"
                             "Height 2\nGrid 0 1 -1\n") +
                 k.after);
        ASSERT_EQ(p.result, 0);
        Cloth* c = p.cloth();
        ASSERT_EQ(c->count, 8);
        EXPECT_EQ(c->constraintCount[0], k.constraints);
        EXPECT_EQ(c->attachmentCount, k.attachments);
        for (int i = 0; i < c->constraintCount[0]; ++i) {
            EXPECT_LT(c->constraints[i].a, c->count);
            EXPECT_LT(c->constraints[i].b, c->count);
        }
        for (int i = 0; i < c->attachmentCount; ++i) EXPECT_LT(c->attachments[i].particle, c->count);
        ClothObjBuildMeshes(p.set->objects[0]);
        // The level itself covers sub-levels 0 to 1, so 2 and 3 also try a request beyond its
        // range. Each pass steps the cloth and prepares it for drawing, which is where stale
        // indices would be used.
        for (int s = 0; s < 4; ++s) {
            ClothLodSetSetSubLod(s, p.set);
            ClothLodSetUpdateAndPrepare(p.set, 1.0f / 30);
        }
        for (int i = 0; i < c->count; ++i)
            for (int d = 0; d < 3; ++d) EXPECT_TRUE(std::isfinite(c->current[i][d]));
    }
}

TEST(ClothDefinition, BadLinesStopWithTheirMessage) {
    // A line's arguments are read before the parser asks whether a level is open: "Drag" alone
    // reports its missing value, while "Drag 0.2" gets as far as "Command before LOD". Particle
    // coordinates are checked against the placed grid, so column 3 of a 3 x 3 grid is refused, and
    // before any Grid line the size is 0 x 0 and even 0 0 lies outside.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"Bogus 1\n", "Parsing Unknown Command: Bogus"},
        {"LOD\n", "Parsing LOD"},
        {"LOD 0\n", "Parsing minsublod"},
        {"LOD 0 0\n", "Parsing maxsublod"},
        {"Width\n", "Parsing Width"},
        {"Origin 1 2\n", "Parsing Origin"},
        {"Drag 0.2\n", "Command before LOD"},
        {"Drag\n", "Parsing Drag"},
        {"LOD 0 0 3\nGrid 1 1\n", "Parsing Grid"},
        {"LOD 0 0 3\nWidth 3\nGrid 1 1 0\n", "Parsing: Grid before height/width set"},
        {"LOD 0 0 3\nConstrain\n", "Parsing Constraint NConnections"},
        {std::string(kGrid3) + "Eyelet 1 2\n", "Parsing Eyelet Y"},
        {std::string(kGrid3) + "Eyelet 1 3 0\n", "outside the 3 x 3 grid"},
        {std::string(kGrid3) + "Eyelet -1 0 0\n", "Parsing Eyelet Hook Index -1"},
        {std::string(kGrid3) + "Eyelet 99999999 0 0\n", "Parsing Eyelet Hook Index 99999999"},
        {std::string(kGrid3) + "Weight 0 -1 1\n", "outside the 3 x 3 grid"},
        {std::string(kGrid3) + "Weight 0 0\n", "Parsing Weight val"},
        {std::string(kGrid3) + "Set 0 9 1 1 1\n", "outside the 3 x 3 grid"},
        {std::string(kGrid3) + "Set 0 0 1 1\n", "Parsing Set Pos"},
        {"LOD 0 0 3\nSet 0 0 1 1 1\n", "outside the 0 x 0 grid"},
        {"LOD 0 0 3\nWidth 300\nHeight 300\nGrid 1 1 0\n", "Unable to create cloth particles"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        vtrtest::ErrorCapture errors;
        Parsed p(k.text);
        EXPECT_EQ(p.result, -1);
        // On a mismatch the first captured text is printed. The count is tested first because
        // there may be none to index.
        EXPECT_TRUE(errors.saw(k.message)) << (errors.count() ? errors.texts()[0] : "no error");
    }
    // Levels built before the bad line stay.
    vtrtest::ErrorCapture errors;
    Parsed p(std::string(kGrid3) + "LOD 1 0 3\nNonsense\n");
    EXPECT_EQ(p.set->count, 2);
    EXPECT_EQ(p.cloth(0)->count, 9);
}

TEST(ClothGrid, RowsWidenAndCirclesKeepTheirStep) {
    Cloth* c = ClothCreateGrid(0, 9, 9, V3{1, -1, 0}, V3{0, 0, 0}, 2.5f, 0);
    for (int i = 0; i < 9; ++i) {
        // The x scale is reached evenly from the first row to the last: row 0 has factor 1, row 4
        // has 1 + 0.5 * 1.5 = 1.75 and row 8 the full 2.5, which puts its last particle at x = 20.
        const float f = 1 + float(i) / 8 * 1.5f;
        EXPECT_FLOAT_EQ(c->current[i * 9 + 8][0], 8 * f) << i;
        EXPECT_FLOAT_EQ(c->current[i * 9 + 8][1], -float(i));
    }
    ClothDestroy(c);
    // Rows hanging in the y-z plane when the x step is 0.
    Cloth* yz = ClothCreateGrid(0, 3, 2, V3{0, 2, -1}, V3{5, 1, 0}, 1, 0);
    // Particle 5 is column 2 of row 1. Columns now advance along y, so two steps of 2 from origin
    // 1 give 5, and the row step is taken along z.
    EXPECT_FLOAT_EQ(yz->current[5][0], 5);
    EXPECT_FLOAT_EQ(yz->current[5][1], 2 * 2 + 1);
    EXPECT_FLOAT_EQ(yz->current[5][2], -1);
    ClothDestroy(yz);
    // With the circle flag set, rows still widen, here to 3 times, but each particle stays one row
    // step from the one above it, so widening doesn't stretch the cloth lengthwise.
    Cloth* circle = ClothCreateGrid(0, 5, 4, V3{1, -1, 0}, V3{0, 0, 0}, 3, 1);
    for (int i = 1; i < 4; ++i)
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(distance3(circle->current[i * 5 + k], circle->current[(i - 1) * 5 + k]), 1.0f, 1e-5f);
    // Particle 15 starts the last of the four rows. The bounds already match the placed particles,
    // with no simulation step run.
    EXPECT_EQ(circle->boundsMin[1], circle->current[15][1]);
    ClothDestroy(circle);
}

// A triangulated w x h quad grid in the x-y plane (rows going down), vertices stored in reverse;
// every quad split along the same diagonal (one way or the other), so no vertex has more than six
// neighbours.
struct TriGrid {
    int w, h;
    std::vector<V3> pos;
    std::vector<V2> uv;
    std::vector<int> tris;
    // uv takes its size from pos, so pos has to stay declared before it. Both w and h must be at
    // least 2, because the texture coordinates divide by w - 1 and h - 1.
    TriGrid(int w_, int h_, bool otherDiagonal = false) : w(w_), h(h_), pos(std::size_t(w_ * h_)), uv(pos.size()) {
        // Reverses the numbering: in a 3 x 4 grid the top left vertex is 11 and the bottom right
        // one 0. The builder therefore can't succeed by keeping the input order.
        auto id = [&](int r, int c) { return w * h - 1 - (r * w + c); };
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                pos[std::size_t(id(r, c))] = V3{float(c), -float(r), 0};
                uv[std::size_t(id(r, c))] = V2{float(c) / float(w - 1), float(r) / float(h - 1)};
            }
        for (int r = 0; r + 1 < h; ++r)
            for (int c = 0; c + 1 < w; ++c) {
                // a and b are the quad's upper corners, d and e the lower ones. One split shares
                // the edge b-d, the other a-e, and both wind their triangles the same way.
                const int a = id(r, c), b = id(r, c + 1), d = id(r + 1, c), e = id(r + 1, c + 1);
                if (otherDiagonal) tris.insert(tris.end(), {a, b, d, b, e, d});
                else tris.insert(tris.end(), {a, b, e, a, e, d});
            }
    }
    // Hands on the builder's result, 0 or -1. The fixed 0.7 is the factor that shows up in the
    // rest lengths past the first constraint level.
    int build(Cloth* c, const float* masses = nullptr, V3 scale = V3{1, 1, 1}) {
        return ClothBuildGridFromTriList(int(tris.size() / 3), c, w * h, vecs(pos), uvs(uv), masses, 0.7f,
                                         tris.data(), scale);
    }
};

TEST(ClothFromModel, ATriangulatedGridBecomesAnOrderedParticleGrid) {
    for (bool otherDiagonal : {false, true}) {
        SCOPED_TRACE(otherDiagonal);
        TriGrid g(3, 8, otherDiagonal);
        Cloth* c = ClothCreate(0);
        ASSERT_EQ(g.build(c, nullptr, V3{2, 1, 1}), 0);
        EXPECT_EQ(c->width, 3);
        EXPECT_EQ(c->height, 8);
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k < 3; ++k) {
                // Row 0 must be the model's top row although its vertices are stored last. Without
                // masses that row alone is pinned, and the scale of 2 doubles the column spacing
                // but not the texture coordinates.
                const int i = r * 3 + k;
                EXPECT_FLOAT_EQ(c->current[i][0], 2.0f * float(k));
                EXPECT_FLOAT_EQ(c->current[i][1], -float(r));
                EXPECT_EQ(c->invMass[i], r == 0 ? 0.0f : 1.0f);
                EXPECT_FLOAT_EQ(c->render.texCoords[i][0], float(k) / 2);
            }
        // Entry 3 of the counts serves as an index here: it leads to the first pair past the
        // nearest neighbours. That pair is two columns apart, 4 units after scaling, so its rest
        // length is -2.8.
        EXPECT_FLOAT_EQ(c->constraints[c->constraintCount[3]].restLength, -0.7f * 4);
        ClothDestroy(c);
    }
}

TEST(ClothFromModel, MassesPutThePinnedEndFirst) {
    TriGrid g(3, 4);
    // Vertices 0 to 2 are the model's bottom row because of the reversed numbering. Giving them
    // mass 0 must turn the grid over, so that the pinned row comes first.
    std::vector<float> masses(12, 1.0f);
    // The model's bottom row (highest stored indices are the top row) is the pinned one.
    for (int k = 0; k < 3; ++k) masses[std::size_t(k)] = 0;
    Cloth* c = ClothCreate(0);
    ASSERT_EQ(g.build(c, masses.data()), 0);
    EXPECT_EQ(c->invMass[0], 0.0f);
    EXPECT_EQ(c->invMass[11], 1.0f);
    EXPECT_FLOAT_EQ(c->current[0][1], -3);  // the bottom row now leads
    ClothDestroy(c);
}

TEST(ClothFromModel, ModelsThatAreNoGridAreRefused) {
    struct Case {
        const char* name;
        std::vector<int> extraTris;
        V3 scale;
        int vertexExtra;
        const char* message;
    };
    // The first case joins vertex 11 to 0 through 7 on top of its own neighbours 7, 8 and 10, well
    // past six. An x scale of 0 flattens the model into the y-z plane. Index 99 lies past the 12
    // vertices, and the stray vertex belongs to no triangle, so it has no place in the grid.
    const Case cases[] = {
        {"seven neighbours", {11, 0, 1, 11, 2, 3, 11, 4, 5, 11, 6, 7}, {1, 1, 1}, 0, "> 6 connections"},
        {"y-z plane", {}, {0, 1, 1}, 0, "Cloth lays on the the Y-Z plane"},
        {"vertex outside", {0, 1, 99}, {1, 1, 1}, 0, "outside 0..11"},
        {"stray vertex", {}, {1, 1, 1}, 1, "Can not order grid"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        vtrtest::ErrorCapture errors;
        TriGrid g(3, 4);
        g.tris.insert(g.tris.end(), k.extraTris.begin(), k.extraTris.end());
        for (int i = 0; i < k.vertexExtra; ++i) {
            g.pos.push_back(V3{50, 50, 0});
            g.uv.push_back(V2{0, 0});
        }
        Cloth* c = ClothCreate(0);
        EXPECT_EQ(ClothBuildGridFromTriList(int(g.tris.size() / 3), c, 12 + k.vertexExtra, vecs(g.pos), uvs(g.uv),
                                            nullptr, 0.5f, g.tris.data(), k.scale),
                  -1);
        EXPECT_TRUE(errors.saw(k.message)) << (errors.count() ? errors.texts()[0] : "no error");
        // A refused model leaves the cloth without particles, but the caller still owns it and has
        // to destroy it.
        EXPECT_EQ(c->count, 0);
        ClothDestroy(c);
    }
}

TEST(ClothHarness, EyeletsTakeTheDistinctHookPointsInXOrder) {
    // The first harness has seven points of which two coincide, leaving exactly the six that are
    // needed. Repeats don't count: six points with one repeated fail just like five points.
    const struct {
        std::vector<float> xs;
        int result;
        const char* message;
    } cases[] = {
        {{5, 3, 3, 1, 4, 0, 2}, 0, nullptr},
        {{0, 1, 2, 3, 4, 4}, -1, "too few unique hooks on harness (5 hooks on harness, 6 eyelets on cape)"},
        {{0, 1, 2, 3, 4}, -1, "too few unique hooks"},
    };
    for (const auto& k : cases) {
        vtrtest::ErrorCapture errors;
        Cloth* c = ClothCreateGrid(0, 6, 2, V3{1, -1, 0}, V3{0, 0, 0}, 1, 0);
        // Mass 0 pins the top row, and these pinned particles are the eyelets that the harness has
        // to serve. The null position goes with setting the mass alone.
        for (int i = 0; i < 6; ++i) ClothSetParticle(c, nullptr, i, 0);
        std::vector<V3> harness;
        for (float x : k.xs) harness.push_back(V3{x, 1, 0});
        EXPECT_EQ(ClothBuildAttachHarness(c, int(harness.size()), vecs(harness)), k.result);
        if (k.message) {
            EXPECT_TRUE(errors.saw(k.message));
        } else {
            // hookA keeps the point's index in the unsorted harness. x = 3 occurs at vertices 1
            // and 2, and the first of them is taken.
            ASSERT_EQ(c->attachmentCount, 6);
            // Distinct points in order: vertices 0, 1, 3, 4, 5, 6 (x 5, 3, 1, 4, 0, 2), sorted by x.
            const int expected[6] = {5, 3, 6, 1, 4, 0};
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(c->attachments[i].particle, i);
                EXPECT_EQ(c->attachments[i].hookA, expected[i]) << i;
            }
        }
        ClothDestroy(c);
    }
}

TEST(ClothReduced, CoarserLevelsHalveTheGridAndFollowTheHooks) {
    ClothLodSet* set = ClothLodSetCreate();
    ClothLodSetAddLevel(set, 3, 0);
    Cloth* src = set->objects[0]->cloth;
    TriGrid g(3, 8);
    ASSERT_EQ(g.build(src), 0);
    const std::vector<V3> harness = {V3{0, 0, 0}, V3{1, 0, 0}, V3{2, 0, 0}};
    ASSERT_EQ(ClothBuildAttachHarness(src, 3, vecs(harness)), 0);
    // Wind and time get values of their own here, so that the checks further down can tell whether
    // a reduced level took them over.
    ClothSetWind(src, V3{1, 0, 0}, 4, 2);
    src->time = 3;
    // Returns the number of levels added. Rows go from 8 to 4 to 2, while the width goes from 3 to
    // 2 and stays there.
    EXPECT_EQ(ClothBuildReducedLevels(set, 2.0f, 0.6f), 2);
    ASSERT_EQ(set->count, 3);
    const Cloth* r1 = set->objects[1]->cloth;
    const Cloth* r2 = set->objects[2]->cloth;
    EXPECT_EQ(r1->width, 2);
    EXPECT_EQ(r1->height, 4);
    EXPECT_EQ(r1->minSubLod, 1);
    EXPECT_EQ(r2->width, 2);
    EXPECT_EQ(r2->height, 2);
    EXPECT_EQ(r2->minSubLod, 2);
    EXPECT_EQ(set->objects[2]->maxSubLod, 3);
    // Top corners pinned and hooked to the harness ends; the bottom row widened by the x scale.
    EXPECT_EQ(r1->invMass[0], 0.0f);
    // The reduced top row has two particles, so its second one is the right corner and takes hook
    // 2. The middle hook is passed over.
    ASSERT_GE(r1->attachmentCount, 2);
    EXPECT_EQ(r1->attachments[1].hookA, 2);
    EXPECT_FLOAT_EQ(r1->current[7][0], 2 * 2);
    EXPECT_FLOAT_EQ(r1->current[7][1], -7);
    EXPECT_GT(r1->invMass[7], 0);
    EXPECT_EQ(r1->time, 3);
    EXPECT_EQ(r1->windSpeed, 4);
    // Four rows span the source's 7 units, so a row step is 7 / 3. With only two columns the first
    // longer pair runs down two rows, giving -0.6 * 14 / 3 = -2.8.
    EXPECT_FLOAT_EQ(r1->constraints[r1->constraintCount[3]].restLength, -0.6f * 2 * 7 / 3);
    ClothLodSetDestroy(set);

    // A 1 x 1 cloth reduces to nothing; the empty level is still added.
    ClothLodSet* tiny = ClothLodSetCreate();
    ClothLodSetAddLevel(tiny, 3, 0);
    ClothPlaceGrid(tiny->objects[0]->cloth, 1, 1, V3{1, 1, 1}, V3{0, 0, 0}, 1, 0);
    EXPECT_EQ(ClothBuildReducedLevels(tiny, 1, 0.5f), 2);
    EXPECT_EQ(tiny->objects[1]->cloth->count, 0);
    ClothLodSetDestroy(tiny);
}

TEST(ClothReduced, ResamplingOntoTheSameSizeReproducesTheSource) {
    Cloth* src = ClothCreateGrid(0, 4, 3, V3{0.5f, -0.7f, 0.3f}, V3{1, 2, 3}, 1.3f, 0);
    // One particle is moved far off the regular pattern and given mass 3, so the test can't pass
    // by merely placing an equal grid.
    ClothSetParticle(src, V3{9, 9, 9}, 5, 3);
    Cloth* dst = ClothCreateWithParticles(0, 4, 3);
    ClothResampleFrom(dst, src, 1.0f);
    for (int k = 0; k < 12; ++k) {
        // Positions must match bit for bit, as each sample falls right on a source particle. The
        // inverse mass, here 1 / 3, may differ by rounding.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(dst->current[k][i], src->current[k][i]) << k;
        EXPECT_FLOAT_EQ(dst->invMass[k], src->invMass[k]) << k;
    }
    ClothDestroy(src);
    ClothDestroy(dst);
}

// The rest shape of the test cape: all particle positions and a few render values, against the
// numbers in tests/data/fx/cloth/cape9_rest.txt (VTR_UPDATE_GOLDENS=1 writes them anew).
TEST(ClothCape, TheTestCapeSettlesToItsRestShape) {
    ClothLodSet* set = vtrtest::settledCape();
    // A cape that failed to parse would still come back as a set, so the level and its particle
    // count are settled before anything is indexed.
    ASSERT_EQ(set->count, 1);
    const Cloth* c = set->objects[0]->cloth;
    ASSERT_EQ(c->count, 81);
    ASSERT_NE(c->renderMesh, nullptr);
    // 81 particles, 64 quad centres, 72 midpoints along the rows, 72 down the columns and two
    // extra vertices on each of the 32 border edges make 353.
    EXPECT_EQ(c->renderMesh->vertexCount, 353);
    // The order of these pushes is the file's layout, 272 numbers in all. Changing a list or its
    // order means writing the file anew.
    std::vector<float> values;
    for (int k = 0; k < 81; ++k)
        for (int i = 0; i < 3; ++i) values.push_back(c->current[k][i]);
    // One vertex of several kinds: 40 and 80 are particles, 81 is the first quad centre, 200 a
    // midpoint along a row and 352 the last border vertex.
    for (int v : {40, 80, 81, 200, 352})
        for (int i = 0; i < 3; ++i) values.push_back(c->render.positions[v][i]);
    for (int v : {0, 40, 80, 100})
        for (int i = 0; i < 3; ++i) values.push_back(c->render.normals[v][i]);
    for (int v : {40, 76}) values.push_back(c->render.fold[v]);
    // This stands before the file is written, so that no NaN or infinity can end up among the
    // stored numbers.
    for (float v : values) ASSERT_TRUE(std::isfinite(v));
    // Pinned along its first row, hanging below it.
    EXPECT_EQ(c->current[4][1], 0.0f);
    EXPECT_LT(c->current[76][1], -6.0f);

    const std::string path = VTR_SOURCE_DIR "/tests/data/fx/cloth/cape9_rest.txt";
    const char* update = std::getenv("VTR_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        // Nine significant digits bring a float back unchanged. An updating run then goes on to
        // read and compare what it has just written.
        std::ofstream out(path);
        out.precision(9);
        for (float v : values) out << v << "\n";
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path;
    std::vector<float> golden;
    for (float v; in >> v;) golden.push_back(v);
    // The comparison below indexes both lists by the same counter, so their lengths have to agree
    // first.
    ASSERT_EQ(golden.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], golden[i], 1e-4f) << i;
    ClothLodSetDestroy(set);
}

}  // namespace
