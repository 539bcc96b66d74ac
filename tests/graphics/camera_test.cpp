// The camera: the mode choice and fields of view, the distance search in a corridor against
// hand-worked values, snapping in and gliding out, the eye height under a ceiling, the shake,
// the cut-scene camera, the editor orbit and the shared block.
#include "graphics/camera.h"

#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "character/character.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "graphics/gfxframe.h"
#include "graphics/splat.h"
#include "meshworld.h"
#include "movement/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Both stand at file scope because the service lambdas in SetUp capture nothing; SetUp resets them
// for each test.
int g_thirdSends = 0;
bool g_baseEdit = false;

// Wires the camera to the real player and entity code through the service tables, with fixed view
// settings. Each table is fetched, changed in one entry and set again, so its other entries stay
// as they were.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        camReset();
        // Static because the services are handed over by address and are still used after SetUp
        // returns, up to the reset in TearDown.
        static GfxTreeServices tree{};
        tree.freeSplat = &splatFree;
        gfxTreeSetServices(&tree);
        entResetForTests();
        playerResetForTests();
        g_thirdSends = 0;
        g_baseEdit = false;
        ConnectionServices net = svcConnections();
        net.sendThird = [](int) { ++g_thirdSends; };
        svcSetConnections(net);
        BaseServices bases = svcBases();
        bases.editMode = [] { return g_baseEdit; };
        svcSetBases(bases);
        // What the movement and entity subsystems answer in the program.
        MovementServices movement = svcMovement();
        movement.cameraHeight = &playerGetCameraHeight;
        svcSetMovement(movement);
        DemoServices entities = svcDemo();
        entities.hitPoints = [](Entity* e, float* hp, float* max) {
            // An entity without character data reports false and leaves both outputs untouched.
            if (!e->pchar) return false;
            *hp = e->pchar->attrCur.fHitPoints;
            *max = e->pchar->attrMax.fHitPoints;
            return true;
        };
        svcSetDemo(entities);
        EntMovementServices control = entSvcMovement();
        control.playerPtr = &playerPtr;
        entSvcSetMovement(control);
        // The expected values below rest on these: 70 is the first-person field of view, 55 the
        // third-person one, and 20 the distance asked for.
        g_gameVars.fov = 70;
        g_gameVars.fov3rd = 55;
        g_gameVars.camdist = 20;
        g_controlState.settings.firstPerson = 0;
        g_controlState.settings.nocoll = 0;
        g_cameraShake = 0;
        // One step per frame, so the rates in the expectations, such as a tenth of the gap, apply
        // unscaled.
        frameTimeStep = frameTimeStepUnscaled = 1;
    }
    void TearDown() override {
        // Runs while the tree services are still installed, since freeSplat is withdrawn on the
        // next line.
        camReset();
        gfxTreeSetServices(nullptr);
        playerResetForTests();
        entResetForTests();
        svcResetAll();
        entSvcSetMovement(EntMovementServices{});
        g_gameVars.camdist = 0;
    }
    // The controlled player at the origin.
    Entity* player() {
        Entity* e = entCreate();
        entInitPlayerVars(kEntKindPlayer, e);
        identityMat4(e->mat);
        // Hit points above 0 keep the player alive; at 0 the eye height starts to sink, as the
        // dead case below shows.
        e->pchar->attrCur.fHitPoints = 100;
        playerSetEnt(e);
        return e;
    }
    // Facing -z (yaw 0): the camera stands behind along +z.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The target is fed anew before each update, as a moving player would do it. Without a
            // player the camera gets its own base position back and so stays where it is.
            camSetPosition(playerPtr() ? playerPtr()->mat[3] : cam_info.base[3], false);
            camUpdate();
        }
    }
    // The collision world of the test. A MeshWorld built later inside a test takes its place,
    // which is how the distance test swaps its corridor for open ground.
    gfxtest::MeshWorld world;
};

// A corridor along z: floor at 0, ceiling at `ceiling`, side walls at x = +-3, and a wall
// across it at z = back behind the player.
void corridor(gfxtest::MeshWorld& w, float ceiling, float back) {
    w.floor(0, 40);
    w.add({{{{-3, 0, -40}, {-3, 0, 40}, {-3, 40, 40}}}, {{{3, 0, -40}, {3, 40, 40}, {3, 0, 40}}}});
    w.add({{{{-40, ceiling, -40}, {40, ceiling, 40}, {-40, ceiling, 40}}},
           {{{-40, ceiling, -40}, {40, ceiling, -40}, {40, ceiling, 40}}}});
    // One triangle is enough: at the eye height of 6 it is still about 33 units wide to each side,
    // far beyond the side walls at 3.
    w.add({{{{40, -1, back}, {-40, -1, back}, {0, 40, back}}}});  // facing the player
}

TEST_F(CameraTest, ModesAndFieldsOfView) {
    player();
    frames(1);
    EXPECT_FLOAT_EQ(camVars().fovCurrent, 55) << "third person";
    EXPECT_EQ(g_controlState.settings.firstPerson, 0);

    // A camera distance of 0 asks for first person, and the mode and the field of view must both
    // follow within that update.
    g_gameVars.camdist = 0;
    frames(1);
    EXPECT_EQ(g_controlState.settings.firstPerson, 1) << "the same frame";
    EXPECT_FLOAT_EQ(camVars().fovCurrent, 70);
    frames(2);
    // Three frames have run in first person by now, but only the change itself is reported.
    EXPECT_EQ(g_thirdSends, 1) << "the state is sent once";

    // A custom field of view that is not 0 wins over the value of the mode, here 30 over 70.
    camVars().fovCustom = 30;
    frames(1);
    EXPECT_FLOAT_EQ(camVars().fovCurrent, 30);
    // The lock must hold back both the new position and the new target angles, while the field of
    // view is still worked out.
    cam_info.locked = 1;
    const Vec3 moved = {5, 5, 5};
    camSetPosition(moved, false);
    camShake(1, 1, 1);
    camUpdate();
    EXPECT_FLOAT_EQ(camVars().fovCurrent, 30) << "also while locked";
    EXPECT_NE(cam_info.base[3][0], 5.0f) << "a locked camera does not move";
    EXPECT_NE(cam_info.targetPyr[0], 1.0f);
}

// Hand values: the wall 12 behind the target; the search keeps one unit in front of it.
TEST_F(CameraTest, TheCorridorsWallStopsTheCamera) {
    // The asked distance is 20, but the wall at 12 less the one unit kept free leaves 11. The
    // first frame covers a tenth of the way from 0, which gives 1.1.
    corridor(world, 10, 12);
    player();
    frames(1);
    EXPECT_NEAR(cam_info.collDistance, 11, 0.01f);
    EXPECT_NEAR(cam_info.distance, 1.1f, 0.01f) << "from 0 it glides out by a tenth of the gap";
    // Each frame leaves nine tenths of the gap, so after 120 more frames about 0.00003 of the 11
    // units remains, well inside the tolerance.
    frames(120);
    EXPECT_NEAR(cam_info.distance, 11, 0.01f);
    EXPECT_NEAR(cam_info.mat[3][2], 11, 0.01f);
    EXPECT_NEAR(cam_info.mat[3][1], 6, 0.01f) << "the eye height of a default type";

    // Open space: one unit short of the asked 20, receding by 10 % of the gap per step.
    gfxtest::MeshWorld open;
    open.floor(0, 40);
    frames(1);
    EXPECT_NEAR(cam_info.collDistance, 19, 0.01f);
    // The glide goes on from the 11 reached before: (19 - 11) / 10 = 0.8.
    EXPECT_NEAR(cam_info.distance, 11 + 0.8f, 0.01f);

    // A wall closer than the camera: it snaps in at once.
    gfxtest::MeshWorld near;
    near.floor(0, 40);
    near.add({{{{40, -1, 6}, {-40, -1, 6}, {0, 40, 6}}}});
    frames(1);
    // The limit is now 6 - 1 = 5, less than the current 11.8. Gliding inwards would leave the
    // camera behind the wall for some frames, so the distance must equal the limit after a single
    // update.
    EXPECT_NEAR(cam_info.collDistance, 5, 0.01f);
    EXPECT_NEAR(cam_info.distance, 5, 0.01f);
}

TEST_F(CameraTest, TheEyeHeightStaysUnderTheCeiling) {
    // The ceiling keeps 1.5 units above the eye: 7 gives 5.5, and 1.2 would give -0.3, which is
    // held at 0. The dead case moves one thirtieth of the way from 6 to 2, about 5.867.
    const struct {
        const char* what;
        float ceiling;
        bool dead, baseEdit, nocoll;
        float want;
    } cases[] = {
        {"open", 20, false, false, false, 6},
        {"low ceiling", 7, false, false, false, 5.5f},
        {"base edit ignores it", 7, false, true, false, 6},
        {"nocoll ignores it", 7, false, false, true, 6},
        {"dead: towards 2 by a thirtieth", 20, true, false, false, 6 + (2 - 6) / 30.0f},
        {"ceiling at the feet", 1.2f, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The height carries over from one call to the next, so each row has to start from a fresh
        // camera; the dead row counts on starting at 6.
        camReset();
        gfxtest::MeshWorld w;
        corridor(w, c.ceiling, 30);
        Entity* e = player();
        if (c.dead) e->pchar->attrCur.fHitPoints = 0;
        g_baseEdit = c.baseEdit;
        g_controlState.settings.nocoll = c.nocoll;
        EXPECT_NEAR(camCalcHeight(), c.want, 1e-4f);
        // Put back at once, so that the setting cannot reach the check after the loop.
        g_controlState.settings.nocoll = 0;
    }
    playerResetForTests();
    EXPECT_EQ(camCalcHeight(), 0) << "no controlled entity";
}

// The same corridor limits the distance to 11 in normal play. In base edit the full 20 comes
// through, without even the one unit taken off in open space.
TEST_F(CameraTest, BaseEditKeepsTheRequestedDistance) {
    corridor(world, 10, 12);
    player();
    g_baseEdit = true;
    frames(1);
    EXPECT_FLOAT_EQ(cam_info.collDistance, 20);
}

TEST_F(CameraTest, TheSampleRaysAreAFixedSequence) {
    // The angle is i * 360 / 29, so index 29 comes round to the full circle. The radii are pinned
    // as numbers because a changed sequence would alter where the camera comes to rest.
    const struct {
        int i;
        float radius, angle;
    } cases[] = {{0, 2.24549f, 0}, {1, 1.18216f, 360.0f / 29}, {29, 1.80277f, 360}};
    for (const auto& c : cases) {
        float r, a;
        camSampleOffset(c.i, &r, &a);
        EXPECT_NEAR(r, c.radius, 1e-4f) << c.i;
        EXPECT_NEAR(a, c.angle, 1e-3f) << c.i;
    }
}

TEST_F(CameraTest, TheShakeDecaysToExactlyZero) {
    const Vec3 pyr = {0.1f, 0.2f, 0.3f};
    camShake(pyr[0], pyr[1], pyr[2]);
    // With no shake running, the target angles are exactly the ones passed in.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cam_info.targetPyr[i], pyr[i]);
    g_cameraShake = 1;
    g_gameVars.cameraShakeFalloff = 0.3f;
    camShake(pyr[0], pyr[1], pyr[2]);
    camUpdate();
    EXPECT_FLOAT_EQ(g_cameraShake, 0.7f);
    // The falloff is subtracted once per update: 0.7, 0.4, 0.1, and then -0.2, which has to end as
    // exactly 0 and not as a negative shake.
    for (int i = 0; i < 3; ++i) camUpdate();
    EXPECT_EQ(g_cameraShake, 0.0f) << "below 0.01 is 0";
}

TEST_F(CameraTest, TheCutSceneMovesBetweenItsEnds) {
    CamCutScene cut{};
    identityMat4(cut.start);
    identityMat4(cut.end);
    setVec3(cut.end[3], 10, 0, 0);
    cut.startDof = 10;
    cut.endDof = 20;
    cut.startTime = 100;
    cut.endTime = 110;
    Mat4 mat;
    // The step takes milliseconds while the cut's ends are in seconds: 105000 is halfway from 100
    // to 110. The focus is then 15, with the near distance at 0.3 and the far distance at 2 times
    // that.
    camCutSceneStep(&cut, 105000, mat);
    EXPECT_NEAR(mat[3][0], 5, 1e-4f);
    EXPECT_EQ(camDofOverride().mode, 2);
    EXPECT_NEAR(camDofOverride().focusDist, 15, 1e-4f);
    EXPECT_NEAR(camDofOverride().nearDist, 4.5f, 1e-4f);
    EXPECT_NEAR(camDofOverride().farDist, 30, 1e-4f);
    EXPECT_EQ(camDofOverride().duration, 300000);

    // A move that ends when it starts is finished at once, never divided by zero.
    for (uint32_t end : {100u, 90u}) {
        cut.startTime = 100;
        cut.endTime = end;
        camCutSceneStep(&cut, 100000, mat);
        EXPECT_EQ(cut.startTime, 0u);
        EXPECT_FLOAT_EQ(mat[3][0], 10);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(mat[r][k]));
    }

    // -1 asks for the sky's distances.
    CameraHooks hooks;
    // The hook fills focus, near and far in that order.
    hooks.skyDof = [](float out[3]) { out[0] = 7, out[1] = 8, out[2] = 9; };
    camSetHooks(hooks);
    cut.startTime = 100;
    cut.endTime = 101;
    cut.endDof = -1;
    // At 200 seconds the move is long past its end at 101, so the end value of -1 applies in full.
    // Taken as a distance it would give a near value of -0.3.
    camCutSceneStep(&cut, 200000, mat);
    EXPECT_FLOAT_EQ(camDofOverride().focusDist, 7);
    EXPECT_FLOAT_EQ(camDofOverride().nearDist, 8) << "never the negative product";
    EXPECT_FLOAT_EQ(camDofOverride().farDist, 9);
}

TEST_F(CameraTest, TheEditorOrbitsItsFocus) {
    CameraHooks hooks;
    hooks.editorActive = [] { return true; };
    camSetHooks(hooks);
    identityMat4(cam_info.base);
    setVec3(camEditorState().focus, 1, 2, 3);
    camUpdate();
    // The base is the identity, so the camera looks along -z and stands behind the focus on +z:
    // the focus depth of 3 plus the starting distance.
    EXPECT_FLOAT_EQ(cam_info.mat[3][2], 3 + kCamEditorStartDistance);
    EXPECT_FLOAT_EQ(camVars().fovCurrent, 70);
}

TEST_F(CameraTest, TheSharedBlockCarriesOnlyWholeFiniteValues) {
    player();
    frames(1);
    CamShareBlock block{};
    camShareWrite(&block, &cam_info);
    CameraInfo slave{};
    GfxNode* own = reinterpret_cast<GfxNode*>(&slave);  // a value of its own, never dereferenced
    // The splat and its id belong to the reader. Marking both with values of its own shows that a
    // read leaves them alone.
    slave.splat = own;
    slave.splatId = 77;
    ASSERT_TRUE(camShareRead(&block, &slave));
    EXPECT_EQ(std::memcmp(slave.mat, cam_info.mat, sizeof(Mat4)), 0);
    EXPECT_FLOAT_EQ(slave.distance, cam_info.distance);
    EXPECT_EQ(slave.splat, own) << "the slave keeps its own splat";
    EXPECT_EQ(slave.splatId, 77u);

    // Each row breaks one thing in an otherwise valid block, so a refusal can only come from that
    // field.
    const struct {
        const char* what;
        void (*spoil)(CamShareBlock*);
    } bad[] = {
        {"version", [](CamShareBlock* b) { b->version = 9; }},
        {"size", [](CamShareBlock* b) { b->size = 4; }},
        {"not a number", [](CamShareBlock* b) { b->mat[9] = std::numeric_limits<float>::quiet_NaN(); }},
        {"infinite", [](CamShareBlock* b) { b->distance = std::numeric_limits<float>::infinity(); }},
        {"never written", [](CamShareBlock* b) { b->written = 0; }},
    };
    for (const auto& c : bad) {
        CamShareBlock spoiled = block;
        c.spoil(&spoiled);
        // A refused read must not write anything, not even the fields that were good; the whole
        // structure is compared to catch a block that is copied before it is checked.
        CameraInfo before = slave;
        EXPECT_FALSE(camShareRead(&spoiled, &slave)) << c.what;
        EXPECT_EQ(std::memcmp(&before, &slave, sizeof slave), 0) << c.what;
    }
}

}  // namespace

namespace {

// After a settle the yaw trails its target and the spring regains the normal pace over frames;
// a settle speed of 1 turns at once at the normal pace.
TEST_F(CameraTest, ASettledCameraSwingsBackSlowly) {
    player();
    frames(1);
    // Turns the camera from yaw 0 towards 1 for one frame and returns how far it got. prepare runs
    // before the target is set, so the settle acts on the old direction.
    auto yawAfterTurn = [&](void (*prepare)()) {
        cam_info.pyr[1] = 0;
        prepare();
        camShake(0, 1, 0);
        frames(1);
        return cam_info.pyr[1];
    };
    // Measured first, because camSettle leaves a slow spring behind that would spoil this value.
    const float normal = yawAfterTurn([] { camSetSettleSpeed(1); });
    const float settled = yawAfterTurn(&camSettle);
    EXPECT_NEAR(normal, 0.6f, 1e-4f) << "60% of the way per thirtieth";
    // At most 0.03 of the turn, against 0.6 at the normal pace.
    EXPECT_LT(settled, normal * 0.05f);
    EXPECT_GT(cam_info.yawSpring, kCamSettleSpring) << "the spring grows back";
}

}  // namespace
