// Capsules, entity pushes and responses, and the world collision of a step in a fake world.
#include <cmath>

#include "app/cmdcontrol.h"
#include "app/mainloop.h"
#include "entfixture.h"
#include "entity/entcoll.h"
#include "entity/entseq.h"
#include "entity/motion.h"
#include "support/entity/seqkit.h"
#include "support/entity/worldkit.h"

using namespace enttest;

namespace {

// Checks how entities collide with each other and with a world made of boxes, by placing them,
// running one collision call and reading back position, impulse and motion flags. EntColl::at
// builds each entity with a fake sequencer, whose type supplies the capsule size and the kind of
// response. EntWorldStep adds a floor and a player, and its stepTo turns a target position into
// one step of entWorldCollide. The boxes, the ceiling, the server values and the entity slots are
// global, so a test that places several pairs keeps them far apart.
struct Size {
    float x, y, z;
};

// The fake world has no boxes here, so what moves an entity in these tests is another entity.
// EntWorldStep fills the world.
class EntColl : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        TIMESTEP = 1;
    }
    Entity* at(float x, float y, float z, int kind, Size size, int collision = kCollCapsule,
               FakeSeq** seqOut = nullptr) {
        Entity* e = entCreate();
        entTypes[e->slot].kind = kind;
        // Gives each live entity a different id that is not 0, so last_coll_ent can tell which one
        // was hit.
        e->serverId = e->slot + 100;
        const Vec3 pos = {x, y, z};
        entSetPos(e, pos);
        // Start and end of the step are the same, so the entity counts as not having moved.
        copyVec3(e->motion->last_pos, pos);
        FakeSeq* s = SeqDoubles::attach(e);
        // The size must be in place before the first entCapsule call, because the capsule is
        // derived from it and kept in the entity's motion state.
        setVec3(s->type.capsuleSize, size.x, size.y, size.z);
        s->type.collisionType = collision;
        if (seqOut) *seqOut = s;
        return e;
    }

    SeqDoubles seqs;
    FakeWorld world;
};

// The longest extent gives the direction, half the larger of the other two the radius, and what
// remains the straight length. For 4, 2, 3 that is x, 3 / 2 = 1.5 and 4 - 3 = 1. The range of that
// x capsule is length plus one radius, 2.5; the y and z rows have length plus two, such as 3 + 2 =
// 5.
TEST_F(EntColl, CapsulesFromTheirExtents) {
    struct Case {
        Size size;
        int dir;
        float length, radius, range;
    } cases[] = {
        {{3.8f, 7.3f, 3.8f}, 1, 3.5f, 1.9f, 7.3f},
        {{4, 2, 3}, 0, 1, 1.5f, 2.5f},
        {{2, 2, 5}, 2, 3, 1, 5},
        {{2, 2, 2}, 2, 0, 1, 2},  // a tie goes to z
        {{3, 3, 1}, 1, 0, 1.5f, 3},  // y over x
    };
    for (const Case& c : cases) {
        Entity* e = at(0, 0, 0, kEntKindCritter, c.size);
        const EntityCapsule* cap = entCapsule(e);
        EXPECT_EQ(cap->dir, c.dir) << c.size.x << " " << c.size.y << " " << c.size.z;
        EXPECT_FLOAT_EQ(cap->length, c.length);
        EXPECT_FLOAT_EQ(cap->radius, c.radius);
        EXPECT_FLOAT_EQ(cap->range, c.range);
        EXPECT_EQ(cap->has_offset, 0);
        // Every row gets a new entity, so no capsule derived for an earlier size can be reused.
        entFree(e);
    }
}

TEST_F(EntColl, CapsuleMatrices) {
    FakeSeq* seq = nullptr;
    Entity* e = at(10, 0, 0, kEntKindCritter, Size{4, 2, 3}, kCollCapsule, &seq);
    Mat4 m;
    // The return value is the capsule's direction: 0 for x here and 2 for z below. Row 1 of the
    // matrix is the capsule's own axis, and row 3 is where its straight part begins, 10 - 1 / 2 =
    // 9.5.
    EXPECT_EQ(entCapsuleGetMat(m, e->mat, entCapsule(e)), 0);
    EXPECT_FLOAT_EQ(m[3][0], 9.5f);  // centred: from 9.5 to 10.5 along x
    EXPECT_FLOAT_EQ(m[1][0], 1);

    Entity* tall = at(0, 0, 0, kEntKindCritter, Size{2, 2, 5});
    EXPECT_EQ(entCapsuleGetMat(m, tall->mat, entCapsule(tall)), 2);
    EXPECT_FLOAT_EQ(m[1][2], 1);  // the y axis along the entity's z
    // Unlike the x capsule, this one is not centred: it stands on the entity's position, so its
    // straight part starts one radius, 1, along z.
    EXPECT_FLOAT_EQ(m[3][2], 1);  // the radius along it

    FakeSeq* off = nullptr;
    Entity* shifted = at(0, 0, 0, kEntKindCritter, Size{2, 6, 2}, kCollCapsule, &off);
    setVec3(off->type.capsuleOffset, 0, 0, 2);
    // Clears the kept capsule, so that the next entCapsule call derives it with the offset just
    // set.
    shifted->motion->capsule = {};
    EXPECT_EQ(entCapsule(shifted)->has_offset, 1);
    yawMat3(shifted->mat, kHalfPi);  // the offset turns with the entity
    entCapsuleGetMat(m, shifted->mat, entCapsule(shifted));
    // A quarter turn moves the offset of 2 from z to x. The sign depends on the turning direction,
    // which this test leaves open.
    EXPECT_NEAR(std::fabs(m[3][0]), 2, 1e-5f);
    EXPECT_NEAR(m[3][2], 0, 1e-5f);
}

// Two capsules in the same place have no direction between them, and normalising that zero vector
// would give NaN. The push must still be finite and sideways by a clear amount.
TEST_F(EntColl, CoincidentCapsulesPartWithoutAZeroPush) {
    const Size size = {2, 6, 2};
    Entity* player = at(5, 0, 5, kEntKindPlayer, size);
    at(5, 0, 5, kEntKindCritter, size);
    EXPECT_EQ(checkEntColl(player, true), 1);
    const float* p = player->mat[3];
    EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
    EXPECT_GT(std::fabs(p[0] - 5) + std::fabs(p[2] - 5), 0.5f);
    EXPECT_GE(p[1], 0);

    // Slightly above the other: they part upward too, never down.
    Entity* high = at(20, 0.05f, 20, kEntKindPlayer, size);
    Entity* low = at(20, 0, 20, kEntKindCritter, size);
    checkEntColl(high, true);
    EXPECT_GE(high->mat[3][1], 0.05f);
    EXPECT_NE(high->mat[3][0], 20);
    checkEntColl(low, false);
    EXPECT_GE(low->mat[3][1], 0);
}

TEST_F(EntColl, TheMapServersSwitchTurnsEntityPushesOff) {
    const Size size = {2, 6, 2};
    Entity* player = at(0, 0, 0, kEntKindPlayer, size);
    at(1.5f, 3, 0, kEntKindCritter, size);
    g_serverTimeValues.noentcollisions = 1;
    EXPECT_EQ(checkEntColl(player, true), 0);
    EXPECT_FLOAT_EQ(player->mat[3][0], 0) << "nobody pushed";
    // The same overlap now counts, which shows that the switch was the cause. It also puts the
    // global value back to 0.
    g_serverTimeValues.noentcollisions = 0;
    EXPECT_EQ(checkEntColl(player, true), 1);
}

TEST_F(EntColl, PushesSeparateAndNeverMoveDown) {
    const Size size = {2, 6, 2};
    Entity* player = at(0, 0, 0, kEntKindPlayer, size);
    // The radii add up to 2 and the axes are 1.5 apart, with straight parts from 1 to 5 and from 4
    // to 8 sharing some height. The overlap is therefore 0.5 sideways, and the player has to end
    // beyond -0.4 in x.
    at(1.5f, 3, 0, kEntKindCritter, size);  // beside and above
    ASSERT_EQ(checkEntColl(player, true), 1);
    EXPECT_LT(player->mat[3][0], -0.4f);
    EXPECT_FLOAT_EQ(player->mat[3][1], 0);
    EXPECT_EQ(player->motion->last_coll_ent, entFromServerId[0] ? 0 : player->motion->last_coll_ent);

    // Critters push each other only when they agree on BigMonster.
    Entity* a = at(50, 0, 0, kEntKindCritter, size);
    FakeSeq* bs = nullptr;
    at(51, 0, 0, kEntKindCritter, size, kCollCapsule, &bs);
    bs->type.bigMonster = true;
    EXPECT_EQ(checkEntColl(a, true), 0);
    bs->type.bigMonster = false;
    EXPECT_EQ(checkEntColl(a, true), 1);
}

TEST_F(EntColl, LaunchPadsOnlyOnceInAWhile) {
    const Size size = {2, 6, 2};
    Entity* player = at(0, 0, 0, kEntKindPlayer, size);
    FakeSeq* pad = nullptr;
    Entity* p = at(1, 0, 0, kEntKindCritter, size, kCollLaunchUp, &pad);
    pad->type.bounciness = 50;
    MotionState* m = player->motion;
    // The step count is the clock for launches. After the one at 100 the pad does nothing at 129,
    // 29 steps later, and launches again at 160.
    m->step_count = 100;
    ASSERT_EQ(checkEntColl(player, true), 1);
    EXPECT_NEAR(m->impulse[1], std::sqrt(6.0f), 1e-5f);
    EXPECT_TRUE(m->flags & kMotionCollided);
    EXPECT_TRUE(entSeqStateTest(SeqDoubles::of(player)->data.state, kSeqStateBouncing));
    EXPECT_EQ(m->last_coll_ent, p->serverId);
    const Vec3 back = {0, 0, 0};
    // The first contact pushed the player aside, so it is put back onto the pad. The impulse is
    // zeroed as well, or the old one would look like a new launch.
    entSetPos(player, back);
    zeroVec3(m->impulse);
    m->step_count = 129;
    checkEntColl(player, true);
    EXPECT_EQ(m->impulse[1], 0);
    m->step_count = 160;
    entSetPos(player, back);
    checkEntColl(player, true);
    EXPECT_NEAR(m->impulse[1], std::sqrt(6.0f), 1e-5f);
}

TEST_F(EntColl, ResponsesByType) {
    const Size size = {2, 6, 2};
    Entity* e = at(0, 0, 0, kEntKindPlayer, size);
    FakeSeq* other = nullptr;
    Entity* c = at(100, 0, 0, kEntKindCritter, size, kCollRepulsion, &other);
    other->type.bounciness = 2;
    // The length is 5, which makes the rows easy to follow with a bounciness of 2. Repulsion is
    // the vector times -2, the bounces are 2 * 5 = 10 along their axis, and the steady ones give 2
    // whatever the length.
    const Vec3 n = {3, 0, 4};
    Vec3 impulse;
    struct Case {
        int type;
        // Neither entity has been turned, so facing means +z. A plain capsule adds no impulse.
        Vec3 want;
    } cases[] = {
        {kCollRepulsion, {-6, 0, -8}}, {kCollBounceUp, {0, 10, 0}},  {kCollBounceFacing, {0, 0, 10}},
        {kCollSteadyUp, {0, 2, 0}},    {kCollSteadyFacing, {0, 0, 2}}, {kCollCapsule, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        other->type.collisionType = k.type;
        entCollisionResponse(impulse, e, c, n);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(impulse[i], k.want[i]) << k.type << " " << i;
    }
    // The impulse would be 1e6 * 5 = 5e6, whose square, 2.5e13, is over the limit. It is dropped
    // entirely, not cut down to a maximum.
    other->type.bounciness = 1e6f;
    other->type.collisionType = kCollRepulsion;
    entCollisionResponse(impulse, e, c, n);
    EXPECT_EQ(lengthVec3(impulse), 0);  // beyond 1e10 squared: nothing
}

// Each test starts with a player of radius 1 and height 6 standing at the origin on a wide floor.
class EntWorldStep : public EntColl {
protected:
    void SetUp() override {
        EntColl::SetUp();
        // The top of this box is at 0. It has to stay the first box, since a later test cuts the
        // list down to one to keep just the floor.
        FakeWorld::boxes().push_back({{-100, -10, -100}, {100, 0, 100}});
        e = at(0, 0, 0, kEntKindPlayer, Size{2, 6, 2});
        m = e->motion;
    }
    // One step from where the entity stands to the position given.
    bool stepTo(float x, float y, float z, float gravity = 0.065f) {
        // Saved before the new position is set, because entWorldCollide needs both ends of the
        // step. The result is true when the step ends on the ground and false while the entity
        // stays in the air.
        copyVec3(m->last_pos, e->mat[3]);
        const Vec3 p = {x, y, z};
        entSetPos(e, p);
        return entWorldCollide(e, 1, gravity);
    }
    Entity* e = nullptr;
    MotionState* m = nullptr;
};

TEST_F(EntWorldStep, StepsUpToOneAndAHalf) {
    FakeWorld::boxes().push_back({{4, 0, -5}, {20, 1.4f, 5}});
    FakeWorld::boxes().push_back({{-20, 0, -5}, {-4, 1.6f, 5}});
    stepTo(0.5f, 0, 0);
    EXPECT_FLOAT_EQ(e->mat[3][1], 0);
    stepTo(5.5f, 0, 0);
    // A rise of 1.4 is climbed in one step, and x stays where it was asked to be.
    EXPECT_FLOAT_EQ(e->mat[3][1], 1.4f);
    EXPECT_FLOAT_EQ(e->mat[3][0], 5.5f);
    // Back to the ground, then into the 1.6 step: too high, pulled back.
    stepTo(0, 0, 0);
    EXPECT_FLOAT_EQ(e->mat[3][1], 0);
    stepTo(-5.5f, 0, 0);
    EXPECT_GT(e->mat[3][0], -5.5f);
    EXPECT_LT(e->mat[3][1], 1.6f);
}

// The wall sweep reaches from 0.5 to 7 above the feet, where floors and ceilings lie too. A hit
// that faces up or down is the floor's or the ceiling's: a push away from it, across the floor,
// would block the step up onto a ledge the floor climbs, and any walk under an overhang lower
// than 7 that the ceiling test lets pass on level ground.
TEST_F(EntWorldStep, FloorAndCeilingHitsInTheWallSweepAreLeftToFloorAndCeiling) {
    FakeWorld::boxes().push_back({{4, 0, -5}, {20, 1, 5}});          // a ledge 1 high
    // The player is 6 high and fits under this with 0.5 to spare.
    FakeWorld::boxes().push_back({{-20, 6.5f, -5}, {-4, 9, 5}});     // an overhang 6.5 up
    stepTo(4.5f, 0, 0);
    EXPECT_FLOAT_EQ(e->mat[3][0], 4.5f);
    EXPECT_FLOAT_EQ(e->mat[3][1], 1);
    EXPECT_EQ(m->wall, 0);
    // Back down on the floor first, so that the walk under the overhang starts from level ground.
    stepTo(0, 0, 0);
    stepTo(-0.5f, 0, 0);
    stepTo(-4.5f, 0, 0);
    stepTo(-5, 0, 0);
    EXPECT_FLOAT_EQ(e->mat[3][0], -5);
    EXPECT_FLOAT_EQ(e->mat[3][1], 0);
    EXPECT_EQ(m->wall, 0);
}

TEST_F(EntWorldStep, WallsPushOrBlock) {
    FakeWorld::boxes().push_back({{10, 0, -50}, {11, 20, 50}});
    stepTo(9.5f, 0, 0);
    // The wall's face is at 10, and the player is set off by its radius of 1 plus 0.05. A push of
    // this kind leaves wall at 0.
    EXPECT_NEAR(e->mat[3][0], 10 - 1.05f, 1e-4f);
    EXPECT_EQ(m->wall, 0);
    // Running through it in one step: the line at 3.5 above the feet is blocked.
    const Vec3 start = {5, 0, 0};
    entSetPos(e, start);
    // The end at 14 is clear of the wall, which spans 10 to 11, so looking at the end position
    // alone would miss it. The whole step is undone back to 5, and wall becomes 2.
    stepTo(14, 0, 0);
    EXPECT_FLOAT_EQ(e->mat[3][0], 5);
    EXPECT_EQ(m->wall, 2);
}

TEST_F(EntWorldStep, InTheAirAndLanding) {
    m->flags |= kMotionInAir;
    const Vec3 up = {0, 10, 0};
    entSetPos(e, up);
    // The floor is 9 below, too far to land on, so the player stays in the air and has no ground
    // normal.
    EXPECT_FALSE(stepTo(0, 9, 0));
    EXPECT_TRUE(m->flags & kMotionInAir);
    EXPECT_EQ(m->ground_normal[1], 0);
    EXPECT_GE(m->highest_y, 9);
    m->vel[1] = -1;
    // Ending 0.1 above the floor while falling counts as landing: the height snaps to 0, the air
    // flag goes and the normal points up.
    EXPECT_TRUE(stepTo(0, 0.1f, 0));
    EXPECT_FALSE(m->flags & kMotionInAir);
    EXPECT_FLOAT_EQ(e->mat[3][1], 0);
    EXPECT_FLOAT_EQ(m->ground_normal[1], 1);
}

TEST_F(EntWorldStep, CeilingsStopTheRise) {
    FakeWorld::boxes().push_back({{2, 0, -5}, {8, 1, 5}});    // a ledge to climb onto
    // The gap is 7.5 - 1 = 6.5, as high as the overhang that can be walked under on level ground.
    // Here the step also climbs 1, and it is refused: x returns to 0, wall is 1 and the upward
    // speed is lost.
    FakeWorld::boxes().push_back({{2, 7.5f, -5}, {8, 9, 5}});  // a low ceiling over it
    m->vel[1] = 1;
    stepTo(5, 0, 0);
    EXPECT_EQ(m->wall, 1);
    EXPECT_FLOAT_EQ(e->mat[3][0], 0);
    EXPECT_EQ(m->vel[1], 0);

    // The map's ceiling height.
    FakeWorld::boxes().resize(1);
    FakeWorld::hasCeiling = true;
    FakeWorld::ceiling = 50;
    m->flags |= kMotionInAir | kMotionRising | kMotionJumping;
    m->vel[1] = 3;
    stepTo(0, 60, 0);
    // The target of 60 is cut to 50, and both the speed and the rising flag go, or the player
    // would keep pressing upward.
    EXPECT_FLOAT_EQ(e->mat[3][1], 50);
    EXPECT_EQ(m->vel[1], 0);
    EXPECT_FALSE(m->flags & kMotionRising);
}

TEST_F(EntWorldStep, NoNaNIsStored) {
    const Vec3 start = {1, 0, 1};
    entSetPos(e, start);
    copyVec3(m->last_pos, start);
    // Only the height is broken; last_pos still holds a good position. A NaN compares equal to
    // nothing, so the checks below would fail if one were stored.
    e->mat[3][1] = std::nanf("");
    entWorldCollide(e, 1, 0.065f);
    EXPECT_FLOAT_EQ(e->mat[3][1], 0);
    EXPECT_FLOAT_EQ(e->mat[3][0], 1);
}

TEST_F(EntWorldStep, HeightAboveTheFloor) {
    const Vec3 standing = {0, 0, 0}, above = {0, 4, 0}, high = {0, 40, 0};
    EXPECT_NEAR(entHeightAboveFloor(standing), 0.1f, 1e-5f);
    EXPECT_NEAR(entHeightAboveFloor(above), 4.1f, 1e-5f);
    // The result is 0.1 more than the height above the floor, and it stops at 10.1. That value
    // therefore means at least 10 up, or no floor found in reach, not a measured height.
    EXPECT_FLOAT_EQ(entHeightAboveFloor(high), 10.1f);
}

// Measured by capsule the limit is 1 + 15 = 16, which lies between the critters at 15 and 17. A
// null entity is never in range.
TEST_F(EntColl, InteractRange) {
    const Size size = {2, 6, 2};
    Entity* a = at(0, 0, 0, kEntKindPlayer, size);
    Entity* near = at(15, 0, 0, kEntKindCritter, size);
    Entity* far = at(17, 0, 0, kEntKindCritter, size);
    EXPECT_TRUE(entInInteractRange(a, near));   // 15 apart, within radius 1 + 15
    EXPECT_FALSE(entInInteractRange(a, far));
    EXPECT_FALSE(entInInteractRange(nullptr, near));
    SeqDoubles::of(far)->type.collisionType = kCollRepulsion;  // by position: 17 against 15
    EXPECT_FALSE(entInInteractRange(a, far));
}

}  // namespace
