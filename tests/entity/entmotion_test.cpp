// The motion tick: rest, sub-steps, jumps and their cooldown, surfaces, and the wedged stand.
#include <cmath>
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "entfixture.h"
#include "entity/entcoll.h"
#include "entity/entmotion.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "entity/motion.h"
#include "support/entity/seqkit.h"
#include "support/entity/worldkit.h"

using namespace enttest;

namespace {

// Runs the motion tick on one critter above a box floor whose top is at height 0, and checks its
// speed, flags, height and the states passed to its sequencer. A test sets the MotionState by
// hand, calls entMotionUpdate once or more, and reads the results from that record, the entity's
// matrix or the fakes' counters and logs. TIMESTEP is 1, so one call is one tick. The fake world's
// boxes and slopes are shared lists, so a test that needs other ground clears the floor first.
class EntMotion : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        TIMESTEP = 1;
        FakeWorld::boxes().push_back({{-100, -10, -100}, {100, 0, 100}});
        e = entCreate();
        entTypes[e->slot].kind = kEntKindCritter;
        SeqDoubles::attach(e);
        // Borrowed from the entity: once the entity is freed, this pointer must not be used.
        m = e->motion;
        m->max_jump_height = 4;
    }
    SeqDoubles seqs;
    FakeWorld world;
    Entity* e = nullptr;
    MotionState* m = nullptr;
};

// At rest with no input, the tick asks the world nothing and the height stays at 0, yet the step
// is still counted.
TEST_F(EntMotion, AStandingEntityDoesNoWork) {
    const int before = FakeWorld::queries;
    entMotionUpdate(e);
    EXPECT_EQ(FakeWorld::queries, before);
    EXPECT_EQ(m->step_count, 1);
    EXPECT_FLOAT_EQ(e->mat[3][1], 0);
}

TEST_F(EntMotion, SubSteps) {
    struct Case {
        float s, speed;
        int n;
        // The number of sub-steps follows the distance or the length of the step, rounded up and
        // held at 5: a speed of 3.2 gives 4 steps of 0.25, and a speed of 10 gives 5 of 0.2. A
        // long step of 6 is split into 5 of 1.2 even when slow. A step that is negative or not a
        // number counts as 1.
        float each;
    } cases[] = {
        {1, 0.5f, 1, 1},  {1, 3.2f, 4, 0.25f}, {1, 10, 5, 0.2f}, {6, 0.01f, 5, 1.2f},
        {std::nanf(""), 0.5f, 1, 1}, {-3, 0.5f, 1, 1},
    };
    for (const Case& c : cases) {
        float each = 0;
        EXPECT_EQ(entSubSteps(c.s, c.speed, &each), c.n) << c.s << " " << c.speed;
        EXPECT_FLOAT_EQ(each, c.each);
    }
    setVec3(m->vel, 3.2f, 0, 0);
    entMotionUpdate(e);
    EXPECT_EQ(entMotionStats().subSteps, 4);
    EXPECT_FLOAT_EQ(entMotionStats().lastSubStep, 0.25f);
}

TEST_F(EntMotion, ReleasingJumpHalvesTheRise) {
    const Vec3 up = {0, 20, 0};
    entSetPos(e, up);
    // The last position moves along with the entity, or the tick would see 20 units of travel. At
    // that height the floor plays no part.
    copyVec3(m->last_pos, up);
    // The jump flag is set while no upward input is given, which is what letting go of the jump
    // looks like to the tick.
    m->flags = kMotionInAir | kMotionJumping;
    m->vel[1] = 1;
    entMotionUpdate(e);
    // 1 less half of it, then one tick of gravity going up.
    EXPECT_NEAR(m->vel[1], 0.5f - 0.065f, 1e-5f);
    EXPECT_FALSE(m->flags & kMotionJumping);
}

TEST_F(EntMotion, JumpsWaitForTheCooldown) {
    setVec3(m->ground_normal, 0, 1, 0);
    m->flags |= kMotionOnSurface;
    m->input_vel[1] = 1;
    entMotionUpdate(e);
    EXPECT_TRUE(m->flags & kMotionJumping);
    EXPECT_EQ(m->jump_cooldown, kEntJumpCooldown);
    EXPECT_GT(e->mat[3][1], 0);
    // Back on the ground at once: a new request is refused until the cooldown has run out.
    const Vec3 ground = {0, 0, 0};
    entSetPos(e, ground);
    copyVec3(m->last_pos, ground);
    zeroVec3(m->vel);
    m->flags = kMotionOnSurface;
    setVec3(m->ground_normal, 0, 1, 0);
    int ticks = 0;
    // The limit of 30 ends the loop if a jump never comes. The request is set again before each
    // tick, as for a jump that is held.
    for (; ticks < 30 && !(m->flags & kMotionJumping); ++ticks) {
        m->input_vel[1] = 1;
        entMotionUpdate(e);
    }
    // The count includes the tick in which the jump starts, hence one less than the cooldown.
    EXPECT_GE(ticks, kEntJumpCooldown - 1);
    EXPECT_TRUE(m->flags & kMotionJumping);
}

// Held from the ground, a jump rises at the requested speed, tick after tick, up to the jump
// height. It starts while the entity is still on the ground and goes on while the request can
// start no new jump: ending the rise there, or dropping the request, would cancel every jump
// after its first tick.
TEST_F(EntMotion, AHeldJumpRisesToTheJumpHeight) {
    setVec3(m->ground_normal, 0, 1, 0);
    m->flags |= kMotionOnSurface;
    std::vector<float> heights;
    for (int tick = 0; tick < 8; ++tick) {
        m->input_vel[1] = 1;
        entMotionUpdate(e);
        heights.push_back(e->mat[3][1]);
    }
    EXPECT_NEAR(heights[0], 1, 1e-4f);  // the first tick already rises
    EXPECT_NEAR(heights[1], 2, 1e-4f);
    // At a rise of 1 per tick, the jump height of 4 from SetUp is reached by the fourth tick.
    EXPECT_NEAR(heights[3], 4, 1e-4f);
    // At the height of 4 the rise ends: the entity goes on upward, slowed by gravity.
    EXPECT_FALSE(m->flags & kMotionRising);
    EXPECT_LT(heights[4] - heights[3], 1 - 0.01f);
    EXPECT_LT(heights[7] - heights[6], heights[5] - heights[4]);
}

// The slope is at 70 degrees, too steep to stand on, but two walls half a unit to each side leave
// no way to slide off. The tick then treats the entity as standing: it stops falling and its
// ground normal becomes straight up.
TEST_F(EntMotion, AWedgedEntityOnASteepSlopeStands) {
    FakeWorld::boxes().clear();
    const float a = 70.0f * kPi / 180.0f;
    FakeWorld::slopes().push_back({{0, 0, 0}, {-std::sin(a), std::cos(a), 0}, -50, 50, -50, 50});
    FakeWorld::boxes().push_back({{-5, -10, 0.5f}, {5, 20, 1}});
    FakeWorld::boxes().push_back({{-5, -10, -1}, {5, 20, -0.5f}});
    m->flags = kMotionOnSurface;
    setVec3(m->ground_normal, -std::sin(a), std::cos(a), 0);
    copyVec3(m->surf_normal, m->ground_normal);
    m->vel[1] = -0.5f;
    entMotionUpdate(e);
    EXPECT_FLOAT_EQ(m->vel[1], 0);
    EXPECT_FLOAT_EQ(m->ground_normal[1], 1);
    EXPECT_FALSE(m->flags & kMotionInAir);
    EXPECT_EQ(m->wall, 2);
}

TEST_F(EntMotion, SurfaceParameters) {
    float p[5];
    setVec3(m->ground_normal, 0, 1, 0);
    entSurfaceParams(e, p);
    EXPECT_FLOAT_EQ(p[kSurfTraction], 1.0f);
    EXPECT_FLOAT_EQ(p[kSurfGravity], 0.065f);
    // In the air traction drops from 1 to 0.02, and while the jump still rises gravity is 0, which
    // keeps the speed of the rise constant.
    m->flags |= kMotionInAir | kMotionRising;
    entSurfaceParams(e, p);
    EXPECT_FLOAT_EQ(p[kSurfTraction], 0.02f);
    EXPECT_FLOAT_EQ(p[kSurfGravity], 0);  // rising
    // The air flags have to go first, or their values would hide those of the surface.
    m->flags = 0;
    m->surf_flags = kSurfSlippery | kSurfBouncy;
    setVec3(m->ground_normal, 0, 1, 0);
    entSurfaceParams(e, p);
    EXPECT_FLOAT_EQ(p[kSurfTraction], 0.2f);
    EXPECT_FLOAT_EQ(p[kSurfBounce], 0.5f);
    // A steep slope takes traction and friction away.
    m->surf_flags = 0;
    setVec3(m->ground_normal, 0, 0.3f, 0.95f);
    entSurfaceParams(e, p);
    EXPECT_FLOAT_EQ(p[kSurfTraction], 0.001f);
}

TEST_F(EntMotion, NoCollisionFlightSpeedsUp) {
    e->moveFlags = kEntMoveNoCollision | kEntMovePhysics;
    setVec3(m->input_vel, 1, 0, 0);
    entMotionUpdate(e);
    // The speed factor grows by a sixth per tick: 7/6 in the first and 8/6 in the second, which
    // add up to 2.5 units.
    EXPECT_FLOAT_EQ(e->mat[3][0], 7.0f / 6.0f);
    setVec3(m->input_vel, 1, 0, 0);
    entMotionUpdate(e);
    EXPECT_FLOAT_EQ(e->mat[3][0], 7.0f / 6.0f + 8.0f / 6.0f);
    EXPECT_TRUE(m->flags & kMotionInAir);
}

TEST_F(EntMotion, FallingEntitiesLandAndGetTheirStates) {
    const Vec3 up = {0, 3, 0};
    entSetPos(e, up);
    copyVec3(m->last_pos, up);
    m->flags = kMotionInAir;
    m->vel[1] = -1.2f;
    entMotionUpdate(e);
    const EntSeqData& d = SeqDoubles::of(e)->data;
    EXPECT_TRUE(entSeqStateTest(d.state, kSeqStateAir));
    // From 3 up and falling at 1.2, one tick does not reach the floor, so the landing state is set
    // before the entity touches down.
    EXPECT_TRUE(entSeqStateTest(d.state, kSeqStateLanding));
    for (int i = 0; i < 10 && (m->flags & kMotionInAir); ++i) entMotionUpdate(e);
    EXPECT_FALSE(m->flags & kMotionInAir);
    EXPECT_FLOAT_EQ(e->mat[3][1], 0);
}

}  // namespace

namespace {

// Kept outside the test because the service callbacks capture nothing. The log is cleared at the
// start of the test that uses it.
std::vector<std::string> g_groupLog;
int g_group;

TEST_F(EntMotion, DoorsKeepAPrivateCollisionGroup) {
    g_groupLog.clear();
    // The present services are copied and three entries replaced, so the other world calls keep
    // going to the fake world.
    EntWorldServices w = entSvcWorld();
    w.createCollisionGroup = [](const char* geometry, const void*, const float (*)[3], int id) -> void* {
        g_groupLog.push_back(std::string("create ") + (geometry ? geometry : "-") + " " + std::to_string(id));
        return &g_group;
    };
    w.setGroupEnabled = [](void*, bool on) { g_groupLog.push_back(on ? "enable" : "disable"); };
    w.freeCollisionGroup = [](void*) { g_groupLog.push_back("free"); };
    entSvcSetWorld(w);
    FakeSeq* s = SeqDoubles::of(e);
    s->type.collisionType = kCollDoor;
    s->type.graphics = "Dr_Vekkori_Gate";
    s->type.sequencer = "door_swing";
    e->serverId = 31;
    entMotionUpdateCollGrid(e);
    EXPECT_EQ(g_groupLog, (std::vector<std::string>{"create Dr_Vekkori_Gate 31", "enable"}));
    EXPECT_TRUE(e->collActive);

    s->data.curMove = kMoveAttack;
    s->moves[kMoveAttack].flags |= kSeqMoveNoCollision;
    // The move's flags were changed directly, so the views built from them are refreshed before
    // the next update.
    s->rebuildViews();
    entMotionUpdateCollGrid(e);
    // The group is only switched off, not freed, so the door can turn it on again without building
    // it anew.
    EXPECT_EQ(g_groupLog.back(), "disable");
    EXPECT_FALSE(e->collActive);
    // The current move still asks for no collision, yet nothing is logged: the sequencer name
    // takes precedence, whatever its case.
    s->type.sequencer = "DOOR_TRAIN";  // a train's group stays
    g_groupLog.clear();
    entMotionUpdateCollGrid(e);
    EXPECT_TRUE(g_groupLog.empty());

    // Freeing the entity also frees its collision group. After this neither the entity nor its
    // motion record may be touched.
    entFree(e);
    EXPECT_EQ(g_groupLog.back(), "free");
}

}  // namespace
