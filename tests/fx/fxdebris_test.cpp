// Debris over a fake physics scene: limits, the bounded queue and its fade-out, the distance
// release, owners, sleeping bodies, grid cells and explosions.
#include "fx/fxdebris.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "chartree.h"

#include "anim/gfxtree.h"

namespace {

// Stands in for the physics scene: a test sets positions, sleeping bodies, dead owners and the
// player here, and the callbacks installed in SetUp answer the debris code from it. In the other
// direction, releases and pushes are only recorded, by body id, for the test to check afterwards.
// The callbacks capture nothing, so the one instance is a global, and SetUp replaces it to keep
// tests independent.
struct Physics {
    std::map<uint32_t, Vec3> positions;
    std::set<uint32_t> asleep, released, pushed;
    std::set<uint32_t> deadOwners;
    bool havePlayer = true;
    Vec3 player = {0, 0, 0};
};
Physics g_phys;

class FxDebrisTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment is copied before any callback is replaced, since TearDown puts this copy
        // back.
        saved_ = fxDebrisEnv();
        g_phys = Physics{};
        FxDebrisEnv& env = fxDebrisEnv();
        env.physicsActive = [] { return true; };
        // A released body stops being known although its position stays in the map, so an id
        // cannot be used for a second piece within one test.
        env.bodyKnown = [](uint32_t b) { return g_phys.positions.count(b) && !g_phys.released.count(b); };
        env.bodyAsleep = [](uint32_t b) { return g_phys.asleep.count(b) != 0; };
        env.bodyPose = [](uint32_t b, Mat4 out) {
            identityMat4(out);
            copyVec3(out[3], g_phys.positions[b]);
        };
        env.releaseBody = [](uint32_t b) { g_phys.released.insert(b); };
        env.pushBody = [](uint32_t b, const Vec3, float, float, float, float, int, const Mat4*) { g_phys.pushed.insert(b); };
        env.ownerAlive = [](uint32_t o) { return g_phys.deadOwners.count(o) == 0; };
        env.playerPosition = [](Vec3 out) {
            copyVec3(out, g_phys.player);
            return g_phys.havePlayer;
        };
        gfxTreeInitCharacterAndFxTree();
    }
    void TearDown() override {
        // The limit and the pieces go while the fake callbacks are still installed, so late
        // releases land in g_phys; the real environment returns last.
        fxDebrisSetLimit(0, 0);
        fxDebrisFreeAll();
        fxtest::dropCharacterTree();
        fxDebrisEnv() = saved_;
    }
    // A node at the position whose body has the id, adopted as debris.
    GfxNode* piece(uint32_t body, float x, float y = 0, float z = 0, uint32_t owner = 0) {
        GfxTree* tree = gfxTreeCharacters();
        GfxNode* n = gfxTreeAllocNode(tree->pool);
        gfxTreeInsertNode(n, &tree->root, &tree->tail, nullptr);
        identityMat4(n->mat);
        setVec3(n->mat[3], x, y, z);
        // Starts away from 255, so that a test can see adoption raise the node to full alpha.
        n->alpha = 10;
        // This entry also makes bodyKnown true for the id, so it has to exist before the adoption.
        setVec3(g_phys.positions[body], x, y, z);
        const Vec3 one = {1, 1, 1};
        adopted_ = fxDebrisAdopt(n, n->id, body, one, owner);
        return n;
    }
    int liveNodes() {
        int n = 0;
        // Counts the top level of the tree only, which is enough because piece() inserts its nodes
        // there.
        for (GfxNode* g = gfxTreeCharacters()->root; g; g = g->next) ++n;
        return n;
    }
    FxDebrisEnv saved_{};
    bool adopted_ = false;
};

TEST_F(FxDebrisTest, TheLimitFollowsPhysicsQuality) {
    struct Case {
        int quality, limit;
    };
    // Qualities 0 to 4 have fixed limits; a value outside them, here 5 and -1, takes the custom
    // limit passed as second argument.
    for (const Case k : {Case{0, 0}, Case{1, 150}, Case{2, 350}, Case{3, 500}, Case{4, 750}, Case{5, 42}, Case{-1, 42}})
        EXPECT_EQ(fxDebrisLimitFor(k.quality, 42), k.limit) << k.quality;
}

TEST_F(FxDebrisTest, TheOnePastTheLimitPushesOutTheOldestWhichFades) {
    fxDebrisSetLimit(2, 0);
    ASSERT_EQ(fxDebrisLimit(), 350);
    GfxNode* first = piece(1, 0);
    const uint32_t firstId = first->id;
    EXPECT_EQ(first->alpha, 255);
    // Bodies 1 to 350 just fill the limit, so nothing fades until body 351 arrives and the oldest,
    // body 1, has to go.
    for (uint32_t b = 2; b <= 350; ++b) piece(b, 0);
    EXPECT_EQ(fxDebrisCount(), 350);
    EXPECT_EQ(fxDebrisFading(), 0);
    piece(351, 0);
    EXPECT_EQ(fxDebrisCount(), 350);
    EXPECT_EQ(fxDebrisFading(), 1);
    EXPECT_TRUE(g_phys.released.count(1));
    // It loses 2 of alpha a frame and goes below 3 after 127 frames.
    for (int f = 0; f < 126; ++f) fxUpdateDebris();
    // An unchanged id proves the node was not freed in the meantime. After 126 updates its alpha
    // is 255 - 2 x 126 = 3; the next update leaves 1, and the one after that frees it.
    ASSERT_EQ(first->id, firstId);
    EXPECT_EQ(first->alpha, 3);
    fxUpdateDebris();
    EXPECT_EQ(first->alpha, 1);
    fxUpdateDebris();
    EXPECT_EQ(fxDebrisFading(), 0);
    EXPECT_NE(first->id, firstId);  // freed
}

TEST_F(FxDebrisTest, APieceFarFromThePlayerGoesAtOnce) {
    fxDebrisSetLimit(1, 0);
    GfxNode* far = piece(1, 0);
    GfxNode* near = piece(2, 0);
    const uint32_t farId = far->id, nearId = near->id;
    // Both move into new cells: 120 units and 100 units from the player.
    setVec3(g_phys.positions[1], 120, 0, 0);
    // The node follows its body only through fxUpdateDebris, which is why the kept piece is later
    // expected at x 100.
    setVec3(g_phys.positions[2], 100, 0, 0);
    fxUpdateDebris();
    EXPECT_NE(far->id, farId);
    EXPECT_EQ(fxDebrisFading(), 0);
    EXPECT_TRUE(g_phys.released.count(1));
    EXPECT_EQ(near->id, nearId);
    EXPECT_FLOAT_EQ(near->mat[3][0], 100.f);
    EXPECT_EQ(fxDebrisCount(), 1);
}

TEST_F(FxDebrisTest, SleepingBodiesAndGoneOwners) {
    fxDebrisSetLimit(1, 0);
    GfxNode* sleeper = piece(1, 0);
    GfxNode* orphan = piece(2, 0, 0, 0, 77);
    const uint32_t orphanId = orphan->id;
    g_phys.asleep.insert(1);
    // The fake body moves while marked asleep; a node still at 0 after the update shows that the
    // pose of a sleeping body is not copied.
    setVec3(g_phys.positions[1], 5, 0, 0);
    fxUpdateDebris();
    EXPECT_FLOAT_EQ(sleeper->mat[3][0], 0.f);  // left alone
    EXPECT_EQ(orphan->id, orphanId);
    g_phys.deadOwners.insert(77);
    fxUpdateDebris();
    EXPECT_NE(orphan->id, orphanId);
    EXPECT_TRUE(g_phys.released.count(2));
    EXPECT_EQ(fxDebrisCount(), 1);
}

TEST_F(FxDebrisTest, ChangingTheLimitFreesEveryPiece) {
    fxDebrisSetLimit(3, 0);
    for (uint32_t b = 1; b <= 10; ++b) piece(b, float(b));
    EXPECT_EQ(liveNodes(), 10);
    // No update runs before the checks: the pieces are freed within this call, without a fade.
    fxDebrisSetLimit(4, 0);
    EXPECT_EQ(fxDebrisLimit(), 750);
    EXPECT_EQ(fxDebrisCount(), 0);
    EXPECT_EQ(liveNodes(), 0);
    EXPECT_EQ(g_phys.released.size(), 10u);
    piece(11, 0);
    EXPECT_TRUE(adopted_);
}

TEST_F(FxDebrisTest, WithoutDebrisNothingIsAdoptedOrPushed) {
    fxDebrisSetLimit(0, 0);
    // The node still enters the tree, only the adoption is refused; TearDown drops it with the
    // tree.
    piece(1, 0);
    EXPECT_FALSE(adopted_);
    const Vec3 at = {0, 0, 0};
    fxDebrisApplyForce(at, 50, 10, 0, 0, 1, nullptr);
    EXPECT_TRUE(g_phys.pushed.empty());
}

TEST_F(FxDebrisTest, AnExplosionPushesTheBodiesNearIt) {
    fxDebrisSetLimit(1, 0);
    // The pieces lie 2, about 3.2 and 400 units from the centre, so only the first two are in
    // reach.
    piece(1, 2);
    piece(2, 3, 1, 0);
    piece(3, 400);
    const Vec3 at = {0, 0, 0};
    fxDebrisApplyForce(at, 10, 10, 0, 0, 1, nullptr);
    EXPECT_TRUE(g_phys.pushed.count(1));
    EXPECT_TRUE(g_phys.pushed.count(2));
    EXPECT_FALSE(g_phys.pushed.count(3));
}

// A node that carried a lighting record gets one of its own, lit once where it became a piece;
// the record goes along while the node fades out.
TEST_F(FxDebrisTest, ALitNodeGetsALightingRecordOfItsOwn) {
    fxDebrisSetLimit(1, 0);
    // This record belongs to the test's stack, so the piece must not keep pointing at it after
    // adoption.
    SeqLight wearer{};
    GfxTree* tree = gfxTreeCharacters();
    GfxNode* lit = gfxTreeAllocNode(tree->pool);
    gfxTreeInsertNode(lit, &tree->root, &tree->tail, nullptr);
    identityMat4(lit->mat);
    setVec3(lit->mat[3], 5, 0, 0);
    lit->light = &wearer;
    const Vec3 one = {1, 1, 1};
    ASSERT_TRUE(fxDebrisAdopt(lit, lit->id, 1, one, 0));
    ASSERT_NE(lit->light, nullptr);
    EXPECT_NE(lit->light, &wearer);
    EXPECT_EQ(lit->light->initialized, 1);
    EXPECT_FLOAT_EQ(lit->light->lastPos[0], 5);
    EXPECT_EQ(wearer.initialized, 0) << "the wearer's record is left alone";
    EXPECT_EQ(piece(2, 0)->light, nullptr) << "an unlit node stays unlit";
    // Pushed out by newer pieces, it fades lit by the same values.
    for (uint32_t b = 3; b <= 151; ++b) piece(b, 0);
    // At quality 1 the limit is 150: the lit node and bodies 2 to 150 fill it, and body 151 pushes
    // the lit node out.
    ASSERT_EQ(fxDebrisFading(), 1);
    ASSERT_NE(lit->light, nullptr);
    EXPECT_EQ(lit->light->initialized, 1);
    EXPECT_FLOAT_EQ(lit->light->lastPos[0], 5);
}

TEST_F(FxDebrisTest, GridCellsRoundThenShift) {
    struct Case {
        float v;
        int cell;
    };
    // Cells are 8 units wide. Rounding comes first: 7.6 becomes 8 and falls in cell 1, and -8.4
    // becomes -8 and stays in cell -1, where a plain floor of the division would give -2. The
    // shift rounds down, so -0.6, rounded to -1, is in cell -1 and not 0.
    for (const Case k : {Case{0, 0}, Case{7.4f, 0}, Case{7.6f, 1}, Case{-0.6f, -1}, Case{-8.4f, -1}, Case{-8.6f, -2},
                         Case{16, 2}}) {
        const Vec3 p = {k.v, 0, 0};
        int32_t c[3];
        fxDebrisCell(p, c);
        EXPECT_EQ(c[0], k.cell) << k.v;
    }
}

}  // namespace
