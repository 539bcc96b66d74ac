// Cloth nodes: level of detail, the warm-up passes and the 60-frame reset, the pause rule,
// substeps, legacy hooks, the collision-reload flag, and the release through render command 86.
#include "fx/clothnode.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chartree.h"

#include "anim/gfxtree.h"
#include "app/cmdgamevars.h"
#include "file/file.h"
#include "file/gamefolder.h"
#include "fx/cloth.h"
#include "fx/clothwind.h"
#include "renderer/clothdraw.h"
#include "renderthread/rtcloth.h"
#include "renderthread/rtqueue.h"
#include "support/glrecord/glrecord.h"

namespace {

// The clock and ownership that the tests steer, read by the environment functions SetUp installs.
// It is a global because those functions capture nothing. A step of 1 stands for a thirtieth of a
// second.
struct World {
    bool own = true;
    int frame = 100;
    float step = 1, unscaled = 1;
};
World g_world;

std::string sample(const char* name) {
    std::ifstream in(std::string(VTR_TEST_DATA_DIR) + "/cloth/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fixture around process-wide state: SetUp saves the node environment, the game variables and the
// wind globals before a test changes them, and TearDown puts them back, so one test's settings do
// not leak into the next.
class ClothNode : public vtrtest::GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        put("data/cloth/WindInfo.txt", sample("WindInfo.txt"));
        put("data/cloth/ColInfo.txt", sample("ColInfo.txt"));
        fileDataDirInit();
        clothLoadInfo();
        saved_ = clothNodeEnv();
        savedVars_ = g_gameVars;
        globals_ = clothWindGlobals();
        g_world = World{};
        ClothNodeEnv& env = clothNodeEnv();
        env.isOwn = [](const SeqInst*) { return g_world.own; };
        env.playerSeq = [] { return static_cast<SeqInst*>(nullptr); };
        env.seqWind = [](const SeqInst*) { return static_cast<const ClothWindInfo*>(nullptr); };
        env.frameNumber = [] { return g_world.frame; };
        env.frameStep = [] { return g_world.step; };
        env.frameStepUnscaled = [] { return g_world.unscaled; };
        gfxTreeInitCharacterAndFxTree();
        clothInstall();
        clothNodeInstall();
        // Unthreaded, a queued command runs within the call that queues it, so a test can read its
        // effect on the very next line.
        rdrSetThreaded(false);
        rdrCreateQueue(4096);
        identityMat4(where);
        setVec3(where[3], 0, 5, 0);
    }
    void TearDown() override {
        // The nodes go first: freeing one queues the release of its cloth, which needs the queue
        // to be alive still.
        fxtest::dropCharacterTree();
        rdrDestroyQueue();
        clothInfoFreeAll();
        clothNodeEnv() = saved_;
        g_gameVars = savedVars_;
        clothWindGlobals() = globals_;
        GameFolder::TearDown();
    }
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a function that returns void.
    // With a null node the id compares as 0 and the caller gets the null.
    GfxNode* cape(int type = kClothNodeCape) {
        uint32_t id = 0;
        GfxNode* node = clothNodeCreateTest(&id, type);
        EXPECT_NE(node, nullptr);
        EXPECT_EQ(node ? node->id : 0, id);
        return node;
    }
    // One frame's legacy update at the fallback matrix.
    const ClothNodeUpdateStats& frame(GfxNode* node, float distance = 0) {
        // The number is stepped after the update, so successive calls fall on successive frames
        // and g_world.frame is one ahead of the last update when this returns.
        clothNodeUpdateLegacy(nullptr, node, where, distance);
        ++g_world.frame;
        return clothNodeLastUpdate();
    }
    static ClothLodSet* setOf(GfxNode* n) { return static_cast<ClothLodSet*>(n->clothObject); }

    Mat4 where;
    ClothNodeEnv saved_{};
    GameCmdVars savedVars_{};
    ClothWindGlobals globals_{};
};

TEST_F(ClothNode, LevelOfDetailFollowsDistanceAndOwner) {
    ClothLodSet* set = ClothLodSetCreate();
    ASSERT_EQ(ClothParseDefinition(set, "LOD 0 0 3\nWidth 3\nHeight 3\nGrid 1 -1 0\n"
                                        "LOD 1 1 3\nWidth 3\nHeight 3\nGrid 1 -1 0\n"),
              0);
    // The first object covers sub-levels 0 to 3 and the second 1 to 3, which makes 4 + 3 = 7
    // levels, numbered 0 to 6.
    ASSERT_EQ(ClothLodSetLevelCount(set), 7);
    struct Case {
        float distance;
        bool own;
        int level;
    };
    // In these rows the owner's cloth gets one level less than other cloth at the same distance,
    // and the first border lies between 20 and 20.5. The result is not cut to the set: 170 gives 7
    // and 8 although the last level is 6.
    for (const Case k : {Case{95, true, 4}, Case{95, false, 5}, Case{20, true, 0}, Case{20, false, 1},
                         Case{20.5f, true, 1}, Case{170, true, 7}, Case{170, false, 8}})
        EXPECT_EQ(clothNodeLodLevel(set, k.distance, k.own), k.level) << k.distance << " " << k.own;
    g_gameVars.clothLOD = 2;
    EXPECT_EQ(clothNodeLodLevel(set, 95, false), 2);
    // This returns the object that holds the level, not the level: 2 is among the first object's
    // four, while 6, set below, falls in the second object.
    EXPECT_EQ(clothNodeSelectLod(set, 95, false), 0);
    g_gameVars.clothLOD = 6;
    EXPECT_EQ(clothNodeSelectLod(set, 0, true), 1);
    ClothLodSetDestroy(set);
}

TEST_F(ClothNode, ANewNodeWarmsUpThenRunsOnePassAFrame) {
    GfxNode* node = cape();
    const ClothNodeState* st = clothNodeState(setOf(node));
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->type, kClothNodeCape);
    EXPECT_STREQ(st->colType, "male");
    // A new node resets: four passes, all with no time, all placed rigidly.
    const ClothNodeUpdateStats first = frame(node);
    ASSERT_EQ(first.passes, 4);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(first.dt[p], 0.f) << p;
        EXPECT_EQ(first.substeps[p], 1) << p;
        EXPECT_TRUE(first.teleported[p]) << p;
    }
    // -1 marks a finished warm-up: all four passes ran within the single update above.
    EXPECT_EQ(st->warmup, -1);
    const ClothNodeUpdateStats steady = frame(node);
    EXPECT_EQ(steady.passes, 1);
    EXPECT_NEAR(steady.dt[0], 1.f / 30.f, 1e-6f);

    // clothNodeReset: three passes, each with the full frame time.
    clothNodeReset(node);
    const ClothNodeUpdateStats reset = frame(node);
    ASSERT_EQ(reset.passes, 3);
    for (int p = 0; p < 3; ++p) EXPECT_GT(reset.dt[p], 0.f) << p;

    // Not updated for 61 frames: a reset again; 60 frames is still continuous.
    g_world.frame += 59;
    EXPECT_EQ(frame(node).passes, 1);
    // frame() already left the number one past the last update, so adding 60 makes a gap of 61 and
    // a reset, while the 59 above made a gap of exactly 60.
    g_world.frame += 60;
    const ClothNodeUpdateStats late = frame(node);
    EXPECT_EQ(late.passes, 4);
    EXPECT_EQ(late.dt[3], 0.f);
    EXPECT_EQ(frame(node).passes, 1);
}

TEST_F(ClothNode, WithoutAFrameNumberTheWarmUpStillEnds) {
    GfxNode* node = cape();
    g_world.frame = 0;
    EXPECT_EQ(frame(node).passes, 4);
}

TEST_F(ClothNode, SubstepsFollowTheFrameTimeAndTheOwner) {
    struct Case {
        bool own;
        float step;
        int substeps;
    };
    for (const Case k : {Case{true, 1, 2}, Case{false, 1, 1}, Case{true, 2, 4}, Case{false, 3, 3}}) {
        g_world.own = k.own;
        // Both steps change together, because an unscaled step far above the game step counts as a
        // pause and would stop the simulation.
        g_world.step = g_world.unscaled = k.step;
        GfxNode* node = cape();
        // Two frames pass first: the opening update is all warm-up, with one substep in each pass,
        // so only the third is measured. The expected count is the step, doubled for the owner: 2
        // gives 4, while 3 for other cloth stays 3.
        frame(node, 5);
        frame(node, 5);
        EXPECT_EQ(frame(node, 5).substeps[0], k.substeps) << k.own << " " << k.step;
        gfxTreeDelete(node);
    }
    g_world.own = true;
    g_world.step = g_world.unscaled = 1;
    GfxNode* node = cape();
    for (int i = 0; i < 5; ++i) frame(node, 5);
    // Without any wind entry the cloth is carried rigidly: a forced placement every frame.
    clothInfoFreeAll();
    EXPECT_TRUE(frame(node, 5).teleported[0]);
    EXPECT_EQ(clothNodeLastUpdate().substeps[0], 1);
    // The wind entries must be back before the jump, or the forced placement would report a
    // teleport by itself.
    clothLoadInfo();
    for (int i = 0; i < 5; ++i) frame(node, 5);
    // A teleport runs one substep.
    where[3][0] += 100;
    const ClothNodeUpdateStats jump = frame(node, 5);
    EXPECT_TRUE(jump.teleported[0]);
    EXPECT_EQ(jump.substeps[0], 1);
}

TEST_F(ClothNode, APausedGameCarriesTheClothRigidly) {
    GfxNode* node = cape();
    frame(node);
    for (int i = 0; i < 30; ++i) frame(node);
    Cloth* c = ClothLodSetCurrent(setOf(node));
    std::vector<float> before;
    for (int i = 0; i < c->count; ++i) before.push_back(c->current[i][0]);
    g_world.unscaled = 11;  // at least 11 times the game step
    // Five moves of 0.5 add up to the 2.5 that each particle must have gained along x.
    for (int i = 0; i < 5; ++i) {
        where[3][0] += 0.5f;
        const ClothNodeUpdateStats s = frame(node);
        EXPECT_EQ(s.dt[0], 0.f);
        EXPECT_TRUE(s.teleported[0]);
    }
    // Every particle went along with the root.
    for (int i = 0; i < c->count; ++i) EXPECT_NEAR(c->current[i][0] - before[size_t(i)], 2.5f, 0.05f) << i;
}

TEST_F(ClothNode, LegacyHooksHoldTheFirstRow) {
    GfxNode* node = cape();
    for (int i = 0; i < 20; ++i) frame(node);
    Cloth* c = ClothLodSetCurrent(setOf(node));
    // Hook 0 is (-0.75, 0.5, -0.5) in the root's frame, the fallback matrix here.
    ASSERT_GT(c->attachmentCount, 0);
    const ClothAttachment& a = c->attachments[0];
    // The fallback matrix has no x offset, so x stays -0.75; y is the hook's 0.5 on top of the
    // matrix height 5.
    EXPECT_NEAR(c->current[a.particle][0] - c->origin[0] + 0, -0.75f, 1e-3f);
    EXPECT_NEAR(c->current[a.particle][1], 5.5f, 1e-3f);
    for (int i = 0; i < c->count; ++i)
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(c->current[i][k]));
}

TEST_F(ClothNode, ACollisionReloadRebuildsEveryNodeThatFrame) {
    GfxNode* node = cape();
    frame(node);
    // The update lowers 2 to 1, which is still nonzero for the other nodes of the frame;
    // clothFrameFlagReset then takes it to 0, and a second reset does not go below.
    clothWindGlobals().collisionReload = 2;
    frame(node);
    EXPECT_EQ(clothWindGlobals().collisionReload, 1);
    clothFrameFlagReset();
    EXPECT_EQ(clothWindGlobals().collisionReload, 0);
    clothFrameFlagReset();
    EXPECT_EQ(clothWindGlobals().collisionReload, 0);
    clothWindGlobals().collisionReload = 2;
    // The start of a frame must not use the flag up, or a reload noted before it would never reach
    // the node updates.
    clothFrameStart();
    EXPECT_EQ(clothWindGlobals().collisionReload, 2);
}

TEST_F(ClothNode, TheDebugBitsReachTheClothEachFrame) {
    GfxNode* node = cape();
    Cloth* c = ClothLodSetCurrent(setOf(node));
    c->flags |= kClothDiagonalRipple;
    g_gameVars.clothDebug = 0x1FF;
    frame(node);
    EXPECT_EQ(c->flags, kClothDiagonalRipple | 0xFFu);  // the low byte only, the rest kept
    EXPECT_EQ(clothSettings().debug, 0x1FF);
    g_gameVars.clothDebug = 0;
    frame(node);
    EXPECT_EQ(c->flags, kClothDiagonalRipple);
    EXPECT_EQ(clothSettings().debug, 0);
}

TEST_F(ClothNode, FreeingTheNodeReleasesItsClothThroughCommand86) {
    GfxNode* node = cape(kClothNodeTail);
    frame(node);
    const int live = *clothLiveSets();
    // Through the graphics tree: the node's free queues the set, which the render thread frees.
    gfxTreeDelete(node);
    EXPECT_EQ(*clothLiveSets(), live - 1);
}

// A node freed while its draw still waits in the queue: the cloth and its node state live until
// command 86, which runs behind the draw; the draw still finds everything it points at.
TEST_F(ClothNode, ANodeFreedWithDrawsInFlightKeepsItsDataUntilCommand86) {
    rdrDestroyQueue();
    rdrCreateQueue(1 << 14);
    rdrSetThreaded(true);  // no render thread yet: the commands wait in the ring
    GfxNode* node = cape();
    // The first update ends the warm-up, without which the draw request would be ignored.
    for (int i = 0; i < 3; ++i) frame(node);
    ClothLodSet* set = setOf(node);
    ASSERT_NE(ClothLodSetCurrent(set)->renderMesh, nullptr) << "the update chose the mesh to draw";
    const int live = *clothLiveSets();
    rtClothStats() = RtClothStats{};
    clothDrawRequest(node, 2);
    gfxTreeDelete(node);
    EXPECT_EQ(*clothLiveSets(), live) << "queued behind the draw";
    EXPECT_NE(set->nodeState, nullptr);
    PlatGlRecorder gl;
    // Recording has to begin before the worker starts, since the commands already waiting in the
    // ring include a draw.
    platGlRecordStart(&gl);
    rdrStartWorker();
    rdrQueueFlush();
    EXPECT_EQ(rtClothStats().passes, 2) << "the draw ran on the cloth's data";
    EXPECT_EQ(*clothLiveSets(), live - 1);
    rdrDestroyQueue();
    platGlRecordStop();
}

// Until the warm-up passes end, the node is simulated but not drawn.
TEST_F(ClothNode, AWarmingUpNodeIsNotDrawn) {
    GfxNode* node = cape();
    rtClothStats() = RtClothStats{};
    PlatGlRecorder gl;
    platGlRecordStart(&gl);
    clothDrawRequest(node, 2);
    EXPECT_EQ(rtClothStats().passes, 0);
    frame(node);
    clothDrawRequest(node, 2);
    EXPECT_EQ(rtClothStats().passes, 2);
    // A reset puts the node back into warm-up, so the request after it adds nothing to the 2
    // passes counted.
    clothNodeReset(node);
    clothDrawRequest(node, 2);
    EXPECT_EQ(rtClothStats().passes, 2);
    platGlRecordStop();
}

TEST_F(ClothNode, TestNodesOfEveryType) {
    for (int type : {kClothNodeCape, kClothNodeFlag, kClothNodeTail}) {
        GfxNode* node = cape(type);
        ASSERT_NE(node, nullptr);
        for (int i = 0; i < 10; ++i) frame(node, 40);
        const ClothLodSet* set = setOf(node);
        EXPECT_EQ(clothNodeState(set)->warmup, -1) << type;
        EXPECT_EQ(set->count, type == kClothNodeCape ? 3 : 1);
        EXPECT_EQ((set->objects[0]->cloth->flags & kClothDiagonalRipple) != 0, type == kClothNodeFlag);
        gfxTreeDelete(node);
    }
    uint32_t id = 0;
    // Type 4 is none of the three above, and creation answers with null.
    EXPECT_EQ(clothNodeCreateTest(&id, 4), nullptr);
}

}  // namespace
