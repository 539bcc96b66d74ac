// Effect geometry nodes through the engine and definitions loaded from text: creation from the
// behaviour, particle systems, sound ids and picks, fades, scaling, magnets and their trigger
// bits, collisions, kill and destruction.
#include "fx/fxgeo.h"
#include "fx/fxdebris.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/seqinst.h"
#include "anim/trick.h"
#include "app/mainloop.h"
#include "chartree.h"
#include "entity/entseq.h"
#include "fx/fxbhvr.h"
#include "fx/fxengine.h"
#include "fx/fxinfo.h"
#include "fxdata.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/splat.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

using fxtest::warned;

struct PartLog {
    std::vector<std::string> made;
    std::vector<int> powers;
    int stopped = 0, killed = 0;
};
PartLog g_parts;
// Its address is the particle system that partCreate hands out. All made systems share this one
// non-null pointer, and the id alone tells them apart.
int g_partToken = 0;

// The tests go through a fixed order: define and behaviour write text files, load reads them in,
// make creates the effect, and fxRunEngine then makes the nodes of its events. A definition
// written after load is not seen, and an event's node is not there to look up before the first
// run.
class FxGeoTest : public fxtest::FxEngineData {
protected:
    // The base class goes first because the data folder is its work. g_parts is global and would
    // otherwise still hold the systems of the test before.
    void SetUp() override {
        FxEngineData::SetUp();
        g_parts = {};
        FxGeoHooks hooks{};
        // The name is logged before the id is taken from the size of the list, so the ids start at
        // 1 and follow the order of creation.
        hooks.partCreate = [](const char* name, uint32_t, int, int power, int, float, int* id) -> void* {
            g_parts.made.push_back(name);
            g_parts.powers.push_back(power);
            *id = int(g_parts.made.size());
            return &g_partToken;
        };
        // Reports every system as alive, so in these tests a system ends through partStop or
        // partKill and does not run out by itself.
        hooks.partValid = [](void*, int) { return true; };
        hooks.partStop = [](void*) { ++g_parts.stopped; };
        hooks.partKill = [](void*) { ++g_parts.killed; };
        fxGeoSetHooks(hooks);
    }
    // Undoes SetUp from the top down: the hooks and the loaded behaviours go while the base class
    // still has its data, and the base class comes last.
    void TearDown() override {
        fxGeoSetHooks({});
        fxBhvrFreeAll();
        FxEngineData::TearDown();
    }
    // "fx/t/<name>.fx" with one On Time condition whose events are given; behaviours as
    // "fx/b/<name>.bhvr". Everything is loaded again.
    void define(const std::string& name, const std::string& events) {
        put("data/fx/t/" + name + ".fx", "FxInfo\nCondition\nOn Time\n" + events + "End\nEnd\n");
    }
    void behaviour(const std::string& name, const std::string& text) {
        put("data/fx/b/" + name + ".bhvr", "Behavior\n" + text + "End\n");
    }
    // The binary behaviours file is removed first, so that one left by an earlier load cannot
    // stand in for the text just written. It is no error if there is none. The engine reset comes
    // last and starts the test with no effects made from older definitions.
    void load() {
        std::filesystem::remove(dir.file("data/bin/behaviors.bin"));
        reload();
        fxLoadBehaviors();
        fxEngineResetForTests();
    }
    // Gives the event a "Geom Parent" line, so its node takes the model of the effect's input
    // node, if that has one. A test that needs another model, or none, writes its event out by
    // hand.
    static std::string event(const std::string& name, const std::string& body) {
        return "Event\nEName " + name + "\nGeom Parent\n" + body + "End\n";
    }
    // Creates the effect with one key that names no graphics node. The result is a handle, and the
    // effect's input node "Origin" is there at once, while the event nodes wait for a run. The
    // power picks among "Part" lines that carry a range.
    static uint32_t make(const std::string& name, int power = 10) {
        FxParams p;
        fxInitFxParams(&p);
        p.keyCount = 1;
        p.power = power;
        return fxCreate(&p, ("t/" + name + ".fx").c_str());
    }
    // Null both for a handle whose effect is gone and for a name no node has, which is why the
    // tests assert on the result before they use it.
    static FxGeo* node(uint32_t handle, const char* name) {
        FxObject* fx = fxFromHandle(handle);
        return fx ? fxGeoFind(fx, name) : nullptr;
    }
    // The node "E" of a fresh effect of that definition, made and updated once by a run.
    static FxGeo* madeE(const std::string& name) {
        const uint32_t h = make(name);
        fxRunEngine();
        return node(h, "E");
    }
};

// Covers two limits on "Part" lines: how many an event may hold, and which of them the effect's
// power lets through.
TEST_F(FxGeoTest, ParticleLinesAndPowerRanges) {
    std::string parts;
    for (int i = 0; i < 21; ++i) parts += "Part p" + std::to_string(i) + ".part\n";
    define("many", event("E", parts));
    // One number is a lower limit and two are a closed range. Power 10 passes "low" (at least 3)
    // and "any" but not "mid" (2 to 4); power 2 passes "mid" and "any" but not "low". Both give
    // two systems, so the first name shows which ones they are.
    define("ranged", event("E", "Part low.part 3\nPart mid.part 2 4\nPart any.part\n"));
    load();
    make("many");
    fxRunEngine();
    // Of the 21 lines the first 20 still make their systems; going over the limit costs the extra
    // line and an error, not the whole event.
    EXPECT_EQ(g_parts.made.size(), 20u);
    bool reported = false;
    for (const std::string& t : errors.texts()) reported |= t.find("can have at most 20, found 21") != std::string::npos;
    EXPECT_TRUE(reported);

    g_parts = {};
    make("ranged", 10);
    fxRunEngine();
    ASSERT_EQ(g_parts.made.size(), 2u);  // "mid" wants 2..4
    EXPECT_EQ(g_parts.made[0], "low.part");
    g_parts = {};
    make("ranged", 2);
    fxRunEngine();
    ASSERT_EQ(g_parts.made.size(), 2u);
    EXPECT_EQ(g_parts.made[0], "mid.part");
}

// Ending a node has two stages. fxGeoKill stops its particle systems and marks the node as dying
// but leaves it in place, so the pointer can still be given to fxGeoDestroy, which with true kills
// the systems outright.
TEST_F(FxGeoTest, KillStopsAndDestroyKillsParticles) {
    define("p", event("E", "Part a.part\nPart b.part\n"));
    load();
    FxGeo* n = madeE("p");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->particleCount, 2);
    fxGeoKill(n);
    EXPECT_EQ(n->state, kFxGeoDying);
    EXPECT_EQ(g_parts.stopped, 2);
    fxGeoDestroy(n, true);
    EXPECT_EQ(g_parts.killed, 2);
}

TEST_F(FxGeoTest, SoundOwnerIdsWrap) {
    define("s", event("A", "") + event("B", "") + event("C", ""));
    load();
    fxGeoSetSoundOwnerCounter(89998);  // the input node "Origin" takes the first
    const uint32_t h = make("s");
    fxRunEngine();
    // The ids run up to 89999 and then start again at 1000. "Origin" has 89998 and A the last one,
    // so B gets 1000 and not 90000.
    EXPECT_EQ(node(h, "A")->soundOwner, 89999);
    EXPECT_EQ(node(h, "B")->soundOwner, 1000);
    EXPECT_EQ(node(h, "C")->soundOwner, 1001);
}

// Covers how a node's name is kept and searched: the root flag, two nodes of one name, a search in
// other letter case and the cut of long names.
TEST_F(FxGeoTest, NamesRootFlagAndOldestFirst) {
    const char* longName = "A_name_of_more_than_thirty_nine_characters_in_all";
    define("n", event("ROOT", "") + event("armROOT", "") + event("ROOTs", "") + event("Twin", "Bhvr b/one.bhvr\n") +
                    event("Twin", "") + event(longName, ""));
    behaviour("one", "Gravity 1\n");
    load();
    const uint32_t h = make("n");
    fxRunEngine();
    // The flag depends on how the name ends: "ROOT" alone and "armROOT" get it, while the "s"
    // after it in "ROOTs" loses it.
    EXPECT_TRUE(node(h, "ROOT")->flags & kFxGeoNameRoot);
    EXPECT_TRUE(node(h, "armROOT")->flags & kFxGeoNameRoot);
    EXPECT_FALSE(node(h, "ROOTs")->flags & kFxGeoNameRoot);
    // Two of one name: the older one is found.
    ASSERT_NE(node(h, "twin"), nullptr);
    // Only the first "Twin" has a behaviour with gravity 1, so the gravity tells which was found.
    // The search was for "twin", so letter case does not matter.
    EXPECT_FLOAT_EQ(node(h, "twin")->bhvr->gravity, 1);
    // The name is 49 characters long and the node keeps the first 39, so the search uses the same
    // cut.
    const FxGeo* cut = node(h, std::string(longName).substr(0, 39).c_str());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::strlen(cut->name), 39u);
}

// A behaviour that cannot be found does not cost the node. It is made with the null behaviour,
// recognised here by its gravity of 5, and the warning gives the missing name in capitals.
TEST_F(FxGeoTest, MissingBehaviourFallsBackToNull) {
    define("m", event("E", "Bhvr b/gone.bhvr\n"));
    put("data/fx/behaviors/null.bhvr", "Behavior\nGravity 5\nEnd\n");
    load();
    const uint32_t h = make("m");
    fxRunEngine();
    EXPECT_TRUE(warned("INFO: Failed to get bhvr B/GONE.BHVR"));
    ASSERT_NE(node(h, "E"), nullptr);
    EXPECT_FLOAT_EQ(node(h, "E")->bhvr->gravity, 5);
}

// Two nodes use one behaviour and one of them overrides a value. The overriding node must get a
// copy of its own, or its alpha of 90 would show up in every node that shares the record.
TEST_F(FxGeoTest, OverrideLeavesTheSharedRecord) {
    behaviour("shared", "Alpha 200\nGravity 2\n");
    define("o", event("E", "Bhvr b/shared.bhvr\nBhvrOverride\nAlpha 90\nEnd\n") + event("F", "Bhvr b/shared.bhvr\n"));
    load();
    const uint32_t h = make("o");
    fxRunEngine();
    const FxGeo* e = node(h, "E");
    const FxGeo* f = node(h, "F");
    ASSERT_TRUE(e && f);
    EXPECT_TRUE(e->flags & kFxGeoOwnsBhvr);
    EXPECT_EQ(e->bhvr->alpha, 90);
    // The copy starts from the shared record, so a value the override does not mention, here the
    // gravity, keeps what the behaviour file gave.
    EXPECT_FLOAT_EQ(e->bhvr->gravity, 2);
    EXPECT_EQ(f->bhvr->alpha, 200);
    EXPECT_NE(e->bhvr, f->bhvr);
}

TEST_F(FxGeoTest, CreationFromTheBehaviour) {
    behaviour("c", "PositionOffset 1 2 3\nInitialVelocity 4 5 6\nSpin 0 10 0\nScale 3 3 3\nPyrRotate 0 90 0\n");
    // With an angle, the given velocity supplies the speed (its length of 2) and the direction
    // comes from the cone, so the y axis written here is not where the node must head.
    behaviour("cone", "InitialVelocity 0 2 0\nInitialVelocityAngle 90\n");
    define("c", event("E", "Bhvr b/c.bhvr\nCameraSpace 1\n") + event("K", "Bhvr b/cone.bhvr\n"));
    load();
    const uint32_t h = make("c");
    fxRunEngine();
    const FxGeo* e = node(h, "E");
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->velocity[0], 4);
    EXPECT_FLOAT_EQ(e->spin[1], 10);
    EXPECT_FLOAT_EQ(e->scale[0], 3);
    EXPECT_TRUE(e->mode & kFxGeoCameraSpace);
    // A cone of 90 degrees about +z: the speed is kept, z is never negative.
    const FxGeo* k = node(h, "K");
    ASSERT_NE(k, nullptr);
    // The exact direction inside the cone is not fixed, so the checks hold for any direction in
    // it, with a little room for rounding.
    EXPECT_NEAR(lengthVec3(k->velocity), 2, 1e-4);
    EXPECT_GE(k->velocity[2], -1e-4);
}

TEST_F(FxGeoTest, PhysicsBodyFromTheBehaviourDrivesTheNode) {
    behaviour("body", "Physics 1\nPhysRadius 2\nPhysDensity 3\nPhysGravity 0.5\nDrag 0.25\nPhysJointDrag 0.75\n"
                      "PhysRestitution 0.4\n");
    define("b", event("E", "Bhvr b/body.bhvr\n"));
    load();
    // Static, so that the lambdas below can reach them without a capture. Statics outlive the test
    // body, so the count and the flag are set again before use in case the test runs more than
    // once in a process.
    static FxGeoBody made{};
    static int released = 0;
    static bool alive = true;
    released = 0;
    alive = true;
    FxGeoPhysicsHooks phys{};
    phys.active = [] { return true; };
    phys.createSphere = [](const FxGeoBody* b) {
        made = *b;
        return 42;
    };
    // Plays the physics engine's answer for body 42. False means that the body no longer exists,
    // which the test brings about by clearing alive.
    phys.bodyState = [](int id, Mat4 pose, Vec3 velocity, Vec3 angVelocity) {
        if (id != 42 || !alive) return false;
        identityMat4(pose);
        setVec3(pose[3], 7, 8, 9);
        setVec3(velocity, 1, 0, 0);
        zeroVec3(angVelocity);
        return true;
    };
    phys.release = [](int id) { released += id == 42; };
    fxGeoSetPhysicsHooks(phys);
    FxGeo* n = madeE("b");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->physicsBody, 42u);
    EXPECT_FLOAT_EQ(made.radius, 2);
    EXPECT_FLOAT_EQ(made.density, 3);
    EXPECT_EQ(made.group, 2);
    // The behaviour's gravity of 0.5 pulls down, so it reaches the body with its sign turned.
    EXPECT_FLOAT_EQ(made.extraGravity, -0.5f);
    EXPECT_FLOAT_EQ(made.drag, 0.25f);
    EXPECT_FLOAT_EQ(made.angularDrag, 0.75f);
    EXPECT_FLOAT_EQ(made.restitution, 0.4f);
    EXPECT_FLOAT_EQ(n->mat[3][1], 8);  // the body's pose, not gravity and velocity
    EXPECT_FLOAT_EQ(n->velocity[0], 1);
    // An actor that went is forgotten; the node moves by itself again.
    alive = false;
    uint32_t triggers = 0;
    fxGeoUpdate(n, &triggers, 255, 1);
    // Zero stands for no body. The node drops the id in the same update in which bodyState fails,
    // and already moves itself in that update.
    EXPECT_EQ(n->physicsBody, 0u);
    EXPECT_FLOAT_EQ(n->mat[3][0], 7.75f);  // velocity 1 less its drag of 0.25
    alive = true;
    // The id is put back by hand so that destruction has a body to release. The final count of 1
    // also shows that the lost body was not released when the node forgot it.
    n->physicsBody = 42;
    fxGeoDestroy(n, false);
    EXPECT_EQ(released, 1);
    // FxGeoTest::TearDown leaves the physics hooks alone, so the test takes its own away;
    // otherwise later tests would get their bodies from these lambdas.
    fxGeoSetPhysicsHooks({});
}

// A life span has a floor of 0.001, so a negative or zero length in a definition still gives a
// positive time.
TEST_F(FxGeoTest, LifeSpans) {
    EXPECT_FLOAT_EQ(fxGeoLifeSpan(-5, 0), 0.001f);
    EXPECT_FLOAT_EQ(fxGeoLifeSpan(0.5f, 0), 0.5f);
    // With a spread the result may differ from call to call, so it is drawn fifty times. No draw
    // may fall below the floor.
    for (int i = 0; i < 50; ++i) {
        const float s = fxGeoLifeSpan(0.001f, 1000);
        EXPECT_TRUE(s == 0.001f || s > 0.001f);
    }
}

TEST_F(FxGeoTest, FadeInAndOutTakeAboutThreeAndAHalfUnits) {
    behaviour("f", "FadeInLength 30\nFadeOutLength 30\nAlpha 255\n");
    define("f", event("E", "Bhvr b/f.bhvr\n"));
    load();
    FxGeo* n = madeE("f");  // made and updated once
    ASSERT_NE(n, nullptr);
    uint32_t triggers = 0;
    // With the update from the run this makes three units. At about 3.5 units for the full 255,
    // alpha stands near 219, hence the window between 200 and 255; the fourth unit would overshoot
    // and is held at 255.
    for (int i = 0; i < 2; ++i) fxGeoUpdate(n, &triggers, 255, 1);
    EXPECT_LT(n->alpha, 255);
    EXPECT_GT(n->alpha, 200);
    fxGeoUpdate(n, &triggers, 255, 1);
    EXPECT_EQ(n->alpha, 255);
    fxGeoKill(n);
    // The way out runs at the same pace: after three units about 36 of 255 is left, and the fourth
    // brings it to 0. The false result of that update says that the node is finished.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(fxGeoUpdate(n, &triggers, 255, 1));
    EXPECT_FALSE(fxGeoUpdate(n, &triggers, 255, 1));
    EXPECT_EQ(n->alpha, 0);
}

TEST_F(FxGeoTest, ScalingOverItsTime) {
    behaviour("s", "Scale 1 1 1\nEndScale 2 2 2\nScaleTime 30 30 30\n");
    define("s", event("E", "Bhvr b/s.bhvr\n"));
    load();
    FxGeo* n = madeE("s");
    ASSERT_NE(n, nullptr);
    uint32_t triggers = 0;
    // Fifteen of the 30 units have then passed, so the scale is halfway from 1 to 2.
    for (int i = 0; i < 14; ++i) fxGeoUpdate(n, &triggers, 255, 1);  // the run gave the first
    EXPECT_FLOAT_EQ(n->scale[0], 1.5f);
    // The scale is also worked into the node's matrix, so the length of its x axis must follow the
    // scale field.
    EXPECT_NEAR(lengthVec3(n->mat[0]), 1.5f, 1e-4);
    // This brings the total to 31, one past the end: the scaling switches itself off and the scale
    // rests on the end value without running beyond it.
    for (int i = 0; i < 16; ++i) fxGeoUpdate(n, &triggers, 255, 1);
    EXPECT_EQ(n->scaling, 0);
    EXPECT_FLOAT_EQ(n->scale[2], 2);
}

TEST_F(FxGeoTest, PrimeBitsOnArrival) {
    struct Case {
        const char* name;
        uint32_t bit;
    };
    // The arrival bits lie in two runs: numbers 1 to 5 from 0x40 to 0x400 and 6 to 10 from 0x4000
    // to 0x40000. The table takes the ends of both, the plain name with its own bit, a name in
    // capitals, and names that give no bit: a number over 10, a letter in place of the number and
    // another word.
    const Case cases[] = {
        {"Prime", 0x8},       {"Prime1", 0x40},    {"Prime5", 0x400}, {"Prime6", 0x4000},
        {"PRIME10", 0x40000}, {"Prime11", 0},      {"PrimeX", 0},     {"Other", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fxGeoPrimeArrivalBit(c.name), c.bit) << c.name;
}

TEST_F(FxGeoTest, MagnetSnapsWhenItPassesTheTarget) {
    behaviour("fast", "TrackRate 50\n");
    behaviour("still", "PositionOffset 10 0 5\n");
    define("m", event("Goal", "Bhvr b/still.bhvr\n") + event("Prime10", "Bhvr b/fast.bhvr\nMagnet Goal\n"));
    load();
    const uint32_t h = make("m");
    fxRunEngine();  // made, with its first frame: targets found, no move
    FxGeo* n = node(h, "Prime10");
    ASSERT_NE(n, nullptr);
    EXPECT_NE(n->magnet, 0u);
    EXPECT_FALSE(n->flags & kFxGeoArrived);
    uint32_t triggers = 0;
    // The goal is about 11.2 away (10 along x, 5 along z) and the rate is 50, so a full step would
    // fly past it. The node is put exactly on the goal instead and counts as arrived.
    fxGeoUpdate(n, &triggers, 255, 1);
    EXPECT_TRUE(n->flags & kFxGeoArrived);
    EXPECT_FLOAT_EQ(n->mat[3][0], 10);
    EXPECT_FLOAT_EQ(n->mat[3][2], 5);
    // The arrival is reported through the caller's trigger word, with the bit that belongs to the
    // name "Prime10".
    EXPECT_EQ(triggers & 0x40000, 0x40000u);
}

TEST_F(FxGeoTest, CollidingNodeSticksAboveTheHit) {
    behaviour("fall", "Collides 1\nGravity 1\n");
    define("c", event("E", "Bhvr b/fall.bhvr\n"));
    load();
    FxGeoHooks hooks = fxGeoHooks();
    // A flat floor at y = -1. A move that ends above it hits nothing; any other is reported as a
    // hit straight below its start.
    hooks.lineHit = [](const Vec3 start, const Vec3 end, Vec3 hit) {
        if (end[1] > -1) return false;
        setVec3(hit, start[0], -1, start[2]);
        return true;
    };
    fxGeoSetHooks(hooks);
    FxGeo* n = madeE("c");
    ASSERT_NE(n, nullptr);
    uint32_t triggers = 0;
    for (int i = 0; i < 10; ++i) fxGeoUpdate(n, &triggers, 255, 1);
    EXPECT_EQ(n->mode, kFxGeoStuck);
    // The node rests 0.01 above the point of the hit at -1, not on it.
    EXPECT_FLOAT_EQ(n->mat[3][1], -0.99f);
}

TEST_F(FxGeoTest, DestroyingPrimeSetsItsBit) {
    define("p", event("prime", "") + event("Prime2", ""));
    load();
    const uint32_t h = make("p");
    fxRunEngine();
    FxObject* fx = fxFromHandle(h);
    // Clears what creation and the first run may have set, so that the bits seen below come from
    // the two destructions.
    fx->triggers = 0;
    fxGeoDestroy(node(h, "Prime2"), false);
    EXPECT_EQ(fx->triggers, 0u);
    fxGeoDestroy(node(h, "prime"), false);
    // Destruction has its own bit, 0x4, apart from the 0x8 of an arrival. It goes with the plain
    // name in any letter case; "Prime2" has no such bit.
    EXPECT_EQ(fx->triggers, 0x4u);
}

TEST_F(FxGeoTest, SoundNoRepeatAsLargeAsTheSoundsStillPicks) {
    define("snd", event("E", "Sound a.ogg\nEnd\nSound b.ogg\nEnd\nSoundNoRepeat 2\n"));
    load();
    ASSERT_NE(fxGetFxInfo("t/snd.fx"), nullptr);
    const FxEvent* ev = fxGetFxInfo("t/snd.fx")->conditions[0]->events[0];
    // Two sounds with a no-repeat count of 2 would leave nothing to pick after two sounds, so
    // loading lowers the count to 1, one less than the number of sounds.
    EXPECT_EQ(ev->soundNoRepeat, 1);
    // The first pick may be either sound and just gives the loop something to compare with. From
    // then on one sound is barred each time, so the two must take turns.
    int last = fxGeoPickSound(ev);
    for (int i = 0; i < 6; ++i) {
        const int pick = fxGeoPickSound(ev);
        ASSERT_TRUE(pick == 0 || pick == 1);
        EXPECT_NE(pick, last);  // the other one, every time
        last = pick;
    }
}

}  // namespace

// ---- Nodes in the character-and-effect graphics tree ----

namespace {

Model g_rock{};
TrickNode g_rockTrick{};
// Four corners with a single 1 on a different axis for all but the first, so a scale on one axis
// shows in one known coordinate of the hull test.
Vec3 g_rockVerts[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Adds the character-and-effect tree, without which effect nodes have no graphics nodes. An anchor
// 10 along x stands in for whatever an effect would be attached to.
class FxGeoTreeTest : public FxGeoTest {
protected:
    void SetUp() override {
        FxGeoTest::SetUp();
        gfxTreeInitCharacterAndFxTree();
        GfxTree* t = gfxTreeCharacters();
        anchor = gfxTreeAllocNode(t->pool);
        gfxTreeInsertNode(anchor, &t->root, &t->tail, nullptr);
        identityMat4(anchor->mat);
        setVec3(anchor->mat[3], 10, 0, 0);
        // The rock and its trick are globals that some tests change, so both are built afresh. The
        // odd flags1 value is there to be recognised in a node's copy.
        g_rock = Model{};
        g_rock.name = "Veraviri";
        g_rock.vertexCount = 4;
        g_rock.unpack.verts = g_rockVerts;
        g_rockTrick = TrickNode{};
        g_rockTrick.flags1 = 0x1234;
        g_rock.trick = &g_rockTrick;
        savedShake_ = g_cameraShake;
    }
    // Clearing the physics hooks here spares most tests from doing so. The tree is dropped after
    // the base class has torn down the effects whose nodes hang in it.
    void TearDown() override {
        g_cameraShake = savedShake_;
        fxGeoSetPhysicsHooks({});
        FxGeoTest::TearDown();
        // A tree left behind would give the later effects graphics nodes, whose particle pass
        // checks the real particle systems and forgets this file's stand-ins.
        fxtest::dropCharacterTree();
    }
    // An effect whose input hangs under the anchor node.
    uint32_t makeAtAnchor(const std::string& name) {
        FxParams p;
        fxInitFxParams(&p);
        p.keyCount = 1;
        // The key's node becomes the parent of the input node "Origin", so the effect starts at
        // the anchor and moves with it.
        p.keys[0].node = anchor;
        return fxCreate(&p, ("t/" + name + ".fx").c_str());
    }
    // Its node "E" after the first run.
    FxGeo* runAtAnchor(const std::string& name) {
        const uint32_t h = makeAtAnchor(name);
        fxRunEngine();
        return node(h, "E");
    }
    // The matrix is asked for by handle and is null once the node is destroyed. Rows 0 to 2 are
    // the axes and row 3 is the position. The cast is there just so that the tests can index the
    // rows.
    static Vec3* world(const FxGeo* n) { return const_cast<Vec3*>(fxGeoGetWorldMat(n->handle)); }
    GfxNode* anchor = nullptr;
    float savedShake_ = 0;
};

TEST_F(FxGeoTreeTest, UpdateFlagsDecideWhereTheGraphicsNodeHangs) {
    define("u", event("All", "Update All\n") + event("Follow", "Update Position\nInherit Position\n") +
                    event("Free", "Inherit Position\n"));
    load();
    const uint32_t h = makeAtAnchor("u");
    fxRunEngine();
    FxGeo* origin = node(h, "Origin");
    FxGeo* all = node(h, "All");
    FxGeo* follow = node(h, "Follow");
    FxGeo* still = node(h, "Free");
    ASSERT_TRUE(origin && all && follow && still);
    ASSERT_NE(fxGeoGfxNode(origin), nullptr);
    EXPECT_EQ(origin->gfx->parent, anchor);
    // Three ways to relate to the input node: "All" hangs below its graphics node, "Follow" has no
    // parent but remembers the node it copies from, and "Free" took the position once when it was
    // made, so its followId is -1.
    EXPECT_EQ(all->gfx->parent, origin->gfx);
    EXPECT_EQ(follow->gfx->parent, nullptr);
    EXPECT_EQ(follow->follow, origin->gfx);
    EXPECT_EQ(still->gfx->parent, nullptr);
    EXPECT_EQ(still->followId, -1);
    for (const FxGeo* n : {all, follow, still}) EXPECT_FLOAT_EQ(world(n)[3][0], 10) << n->name;
    EXPECT_TRUE(all->gfx->flags & kFxGfxNodeUpdated);

    // The anchor moves: the hung node moves with it, the follower catches up in its next
    // update, the free node stays.
    anchor->mat[3][0] = 30;
    fxRunEngine();
    EXPECT_FLOAT_EQ(world(all)[3][0], 30);
    EXPECT_FLOAT_EQ(world(follow)[3][0], 30);
    EXPECT_FLOAT_EQ(world(still)[3][0], 10);

    // Destruction takes the graphics node and what hangs below it.
    const uint32_t allHandle = all->handle;
    GfxNode* gone = origin->gfx;
    fxGeoDestroy(origin, false);
    EXPECT_NE(gone->id, all->gfxId);
    // "All" hung below the origin's graphics node, so its own went too, although the effect node
    // lives on. The calls below must cope with that: the kill returns 0 and the update returns
    // false after logging an error.
    EXPECT_EQ(fxGeoGfxNode(all), nullptr);
    EXPECT_EQ(fxGeoKill(all), 0);
    EXPECT_FALSE(fxGeoUpdate(all, nullptr, 255, 1));
    bool reported = false;
    for (const std::string& t : errors.texts()) reported |= t.find("GEO: Bad node for All") != std::string::npos;
    EXPECT_TRUE(reported);
    fxGeoDestroy(all, false);
    EXPECT_EQ(fxGeoGetWorldMat(allHandle), nullptr);
}

TEST_F(FxGeoTreeTest, ARootNodeUndoesItsParentsLocalMatrix) {
    define("r", event("BeamROOT", "Update All\n") + event("Beam", "Update All\n"));
    load();
    const uint32_t h = makeAtAnchor("r");
    // "Origin" exists before the first run, so it can be moved up by 5 before the event nodes are
    // made below it.
    setVec3(fxGeoGfxNode(node(h, "Origin"))->mat[3], 0, 5, 0);
    fxRunEngine();
    // A name ending in "ROOT" makes the node cancel its parent's local matrix: -5 against the
    // parent's 5 puts it back at the anchor's height, while the plain "Beam" keeps the 5.
    EXPECT_FLOAT_EQ(node(h, "BeamROOT")->gfx->mat[3][1], -5);
    EXPECT_FLOAT_EQ(world(node(h, "BeamROOT"))[3][1], 0) << "where the anchor is";
    EXPECT_FLOAT_EQ(world(node(h, "Beam"))[3][1], 5);
}

TEST_F(FxGeoTreeTest, ModelsComeFromGeomLines) {
    define("g", event("P", "") + "Event\nEName Bad\nGeom NoSuchVeraviriDef\nEnd\n" +
                    "Event\nEName None\nEnd\n");
    load();
    const uint32_t h = makeAtAnchor("g");
    // Set before the run, because "Geom Parent" takes the model from the input node when the
    // event's node is made.
    fxGeoGfxNode(node(h, "Origin"))->model = &g_rock;
    fxRunEngine();
    const FxGeo* p = node(h, "P");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->model, &g_rock);
    ASSERT_EQ(p->gfx->model, &g_rock);
    // The node's trick starts as a copy of the model's, with the same flags. Nodes write clocks
    // and stretch lengths into theirs, which would otherwise show on everything drawn with the
    // model.
    ASSERT_NE(p->gfx->trickNode, nullptr);
    EXPECT_NE(p->gfx->trickNode, &g_rockTrick) << "a private copy";
    EXPECT_EQ(p->gfx->trickNode->flags1, 0x1234u);
    EXPECT_EQ(node(h, "Bad")->model, nullptr);
    EXPECT_TRUE(warned("FX: Bad geo name NoSuchVeraviriDef"));
    EXPECT_EQ(node(h, "None")->model, nullptr);
}

TEST_F(FxGeoTreeTest, ModelTintsAndAlphaReachTheGraphicsNode) {
    behaviour("red", "StartColor 200 0 0\nAlpha 128\n");
    behaviour("geom", "TintGeom 1\n");
    behaviour("group", "StartColor 200 100 0\nInheritGroupTint 1\n");
    define("t", event("Red", "Bhvr b/red.bhvr\n") + event("Geom", "Bhvr b/geom.bhvr\n") +
                    event("Group", "Bhvr b/group.bhvr\n"));
    load();
    const uint32_t h = makeAtAnchor("t");
    fxGeoGfxNode(node(h, "Origin"))->model = &g_rock;
    fxRunEngine();
    const GfxNode* red = node(h, "Red")->gfx;
    EXPECT_EQ(red->rgb1[0], 200);
    EXPECT_EQ(red->rgb1[1], 0);
    EXPECT_EQ(red->rgb2[0], 255);
    EXPECT_TRUE(red->flags & kFxGfxNodeTinted);
    // The behaviour's alpha is an upper limit here; the value that counts is the node's drawAlpha,
    // which the graphics node must carry unchanged.
    EXPECT_LE(red->alpha, 128);
    EXPECT_EQ(red->alpha, node(h, "Red")->drawAlpha);

    // "TintGeom" with no override: pure white is stored as (255, 255, 254).
    const GfxNode* geom = node(h, "Geom")->gfx;
    EXPECT_EQ(geom->rgb1[2], 254);
    EXPECT_EQ(geom->rgb2[2], 254);

    FxGeo* group = node(h, "Group");
    setVec3(group->mat[3], 0, 0, 0);
    group->tint[0] = 128;
    group->tint[1] = 255;
    // Called directly after the tint was set by hand, so the result depends on these numbers alone
    // and not on a world group.
    fxGeoApplyModelTint(group, 0);
    EXPECT_EQ(group->gfx->rgb1[0], 100);  // 200 x 128 / 256
    // The product is 99.6 and is cut down, not rounded.
    EXPECT_EQ(group->gfx->rgb1[1], 99);   // 100 x 255 / 256
}

TEST_F(FxGeoTreeTest, TintsFromTheParameters) {
    define("s", event("E", ""));
    load();
    FxGeo* n = madeE("s");
    ASSERT_NE(n, nullptr);
    struct Case {
        int count, flags;
        uint8_t primary, secondary;
    };
    // No tints leave both white, one sets the primary and two set both. With kFxParamUseTints the
    // tints in the parameters are not copied, even though the count says 2.
    const Case cases[] = {{0, 0, 255, 255}, {1, 0, 10, 255}, {2, 0, 10, 20}, {2, kFxParamUseTints, 255, 255}};
    for (const Case& c : cases) {
        FxParams p;
        fxInitFxParams(&p);
        p.tintCount = c.count;
        p.flags = c.flags;
        p.tints[0][0] = 10;
        p.tints[1][0] = 20;
        // Cleared before the call, so the last check shows that fxGeoSetTints itself asks for the
        // tint to be applied again.
        n->flags &= uint8_t(~kFxGeoTintPending);
        fxGeoSetTints(n, &p);
        EXPECT_EQ(n->primaryTint[0], c.primary) << c.count;
        EXPECT_EQ(n->secondaryTint[0], c.secondary) << c.count;
        EXPECT_TRUE(n->flags & kFxGeoTintPending);
    }
}

TEST_F(FxGeoTreeTest, ChildEffectsHangAtTheNode) {
    define("kid", event("K", ""));
    define("mum", event("E", "ChildFx t/kid.fx\n"));
    load();
    FxGeo* e = runAtAnchor("mum");
    ASSERT_NE(e, nullptr);
    FxObject* child = fxFromHandle(e->childFx);
    ASSERT_NE(child, nullptr);
    const FxGeo* childRoot = child->nodes;
    while (childRoot && childRoot->next) childRoot = childRoot->next;
    // The input node of the child is the last of its list, which is why the loop above walks to
    // the end.
    ASSERT_NE(childRoot, nullptr);
    EXPECT_EQ(childRoot->gfx->parent, e->gfx);

    FxParams p;
    fxInitFxParams(&p);
    const uint32_t before = e->childFx;
    // The name "0" stands for no child: the call returns 1, creates nothing and leaves the handle
    // of the child already there.
    EXPECT_EQ(fxGeoCreateChildFx(&p, e, "0", 0, 0), 1);
    EXPECT_EQ(fxGeoCreateChildFx(&p, e, "", 0, 0), 1);
    EXPECT_EQ(e->childFx, before) << "nothing made";
}

TEST_F(FxGeoTreeTest, ModelBodiesAreHullsCookedOnceWithTheirJoint) {
    behaviour("hull", "Physics 1\nScale 2 2 2\nPhysScale 1 3 1\nPhysDensity 4\nPhysDebris Large\n"
                      "PhysJointDOFs RotateX\nPhysJointAnchor 0 1 0\nPhysJointBreakForce 50\n");
    define("h", event("A", "Bhvr b/hull.bhvr\n") + event("B", "Bhvr b/hull.bhvr\n"));
    load();
    struct Log {
        std::vector<std::string> cooked, made;
        std::vector<float> points;
        int kind = 0, joints = 0, jointDofs = 0;
        float breakForce = 0, anchorY = 0;
    };
    static Log log;
    log = {};
    FxGeoPhysicsHooks phys{};
    phys.active = [] { return true; };
    // Looks in the list that cookConvex fills, so a hull counts as present from the moment it was
    // cooked. The test can then see whether the second node cooks again.
    phys.convexExists = [](const char* name) {
        return std::find(log.cooked.begin(), log.cooked.end(), name) != log.cooked.end();
    };
    phys.cookConvex = [](const char* name, const Vec3* points, int count, int kind) {
        log.cooked.push_back(name);
        // Stored flat as x, y, z for one vertex after another, so vertex i starts at index 3 x i.
        log.points.assign(&points[0][0], &points[0][0] + 3 * count);
        log.kind = kind;
    };
    phys.createConvex = [](const char* name, const Mat4, const FxGeoBody* b) {
        log.made.push_back(name);
        // The body is granted only if the density of 4 came through; 0 would mean no body. The ids
        // 101 and 102 show the order in which the nodes asked.
        return b->density == 4 ? int(log.made.size()) + 100 : 0;
    };
    phys.bodyState = [](int, Mat4 pose, Vec3 v, Vec3 w) {
        identityMat4(pose);
        zeroVec3(v);
        zeroVec3(w);
        return true;
    };
    phys.addJoint = [](int, const Mat4, const FxGeoJoint* j) {
        ++log.joints;
        log.jointDofs = j->dofs;
        log.breakForce = j->breakForce;
        log.anchorY = j->anchor[1];
    };
    fxGeoSetPhysicsHooks(phys);
    const uint32_t h = makeAtAnchor("h");
    fxGeoGfxNode(node(h, "Origin"))->model = &g_rock;
    fxRunEngine();
    ASSERT_EQ(log.cooked.size(), 1u) << "the second node finds the cooked hull";
    // The hull is named after the model and its scale, so a node with the same model at another
    // scale does not pick up a hull of the wrong size.
    EXPECT_EQ(log.cooked[0], "VeraviriScale:2.00,2.00,2.00");
    ASSERT_EQ(log.made.size(), 2u);
    EXPECT_EQ(log.kind, 1);
    // The vertex (0, 1, 0) times the world scale 2 and "PhysScale" y 3.
    ASSERT_EQ(log.points.size(), 12u);
    EXPECT_FLOAT_EQ(log.points[7], 6);
    EXPECT_FLOAT_EQ(log.points[3], 2);
    // The hull is shared, but the joint belongs to the body, so two bodies make two joints.
    EXPECT_EQ(log.joints, 2);
    EXPECT_EQ(log.jointDofs, 1);
    EXPECT_FLOAT_EQ(log.breakForce, 50);
    EXPECT_FLOAT_EQ(log.anchorY, 1);
    EXPECT_EQ(node(h, "A")->physicsBody, 101u);
    EXPECT_EQ(node(h, "B")->physicsBody, 102u);
}

TEST_F(FxGeoTreeTest, TheDragForceSphereFollowsTheNode) {
    behaviour("drag", "PhysForceType Drag\nPhysForceRadius 3\nInitialVelocity 1 0 0\n");
    define("d", event("E", "Bhvr b/drag.bhvr\n"));
    load();
    static FxGeoBody sphere{};
    static int spheres = 0;
    static Vec3 movedTo = {0, 0, 0};
    spheres = 0;
    FxGeoPhysicsHooks phys{};
    phys.active = [] { return true; };
    phys.createSphere = [](const FxGeoBody* b) {
        sphere = *b;
        ++spheres;
        return 7;
    };
    // The node leads and the sphere follows: the pose goes from the node to the physics, the other
    // way round from an ordinary body.
    phys.moveKinematic = [](int id, const Mat4 pose) {
        if (id == 7) copyVec3(movedTo, pose[3]);
    };
    static int released = 0;
    released = 0;
    phys.release = [](int id) { released += id == 7; };
    fxGeoSetPhysicsHooks(phys);
    FxGeo* n = madeE("d");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(spheres, 1);
    EXPECT_EQ(n->forceBody, 7u);
    EXPECT_FLOAT_EQ(sphere.density, -1);
    EXPECT_FLOAT_EQ(sphere.radius, 3);
    EXPECT_EQ(sphere.group, 3);
    EXPECT_EQ(n->physicsBody, 0u) << "a force is not a body of its own";
    // A null trigger pointer is allowed when the caller does not want the bits.
    fxGeoUpdate(n, nullptr, 255, 1);
    EXPECT_EQ(spheres, 1);
    EXPECT_FLOAT_EQ(movedTo[0], n->mat[3][0]);
    // The node moves along +x, so a value above 0 shows that the sphere was really moved, since
    // movedTo starts at 0.
    EXPECT_GT(movedTo[0], 0);
    fxGeoDestroy(n, false);
    EXPECT_EQ(released, 1);
}

// Every force but "Drag" pushes the debris around the node, harder the faster the node moves.
TEST_F(FxGeoTreeTest, AForceNodePushesTheDebrisAroundItBySpeed) {
    behaviour("blast", "PhysForceType Out\nPhysForceRadius 50\nPhysForcePower 10\nPhysForceSpeedScaleMax 60\n"
                       "InitialVelocity 1 0 0\n");
    define("x", event("E", "Bhvr b/blast.bhvr\n"));
    load();
    FxGeoPhysicsHooks phys{};
    phys.active = [] { return true; };
    fxGeoSetPhysicsHooks(phys);
    // The debris environment is shared by the whole process, so a copy is kept and put back at the
    // end.
    const FxDebrisEnv savedEnv = fxDebrisEnv();
    static std::vector<float> powers;
    static int kind = 0;
    powers.clear();
    fxDebrisEnv().pushBody = [](uint32_t body, const Vec3, float, float power, float, float, int k, const Mat4*) {
        if (body == 5) powers.push_back(power);
        kind = k;
    };
    // Makes room for one piece, so that the rock below can be adopted as debris with body 5.
    fxDebrisSetLimit(1, 0);
    GfxTree* tree = gfxTreeCharacters();
    GfxNode* rock = gfxTreeAllocNode(tree->pool);
    gfxTreeInsertNode(rock, &tree->root, &tree->tail, nullptr);
    identityMat4(rock->mat);
    const Vec3 one = {1, 1, 1};
    ASSERT_TRUE(fxDebrisAdopt(rock, rock->id, 5, one, 0));
    FxGeo* n = madeE("x");
    ASSERT_NE(n, nullptr);
    // One unit in a thirtieth of a second is 30 units a second: half of 60, so half the power.
    ASSERT_EQ(powers.size(), 1u);
    // A power of 10 times 30 / 60 gives 5.
    EXPECT_FLOAT_EQ(powers[0], 5);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(n->forceBody, 0u) << "only a drag force has a body";
    // Takes the limit back to 0, which frees the rock while its tree still exists, and then the
    // environment is restored.
    fxDebrisSetLimit(0, 0);
    fxDebrisEnv() = savedEnv;
}

TEST_F(FxGeoTreeTest, ShakeAndBlurFallOffWithDistance) {
    behaviour("boom", "Shake 2\nShakeRadius 10\nShakeFallOff 0.5\nBlur 1\nBlurRadius 10\nBlurFallOff 0.2\n");
    define("s", event("E", "Bhvr b/boom.bhvr\nInherit Position\n"));
    load();
    g_cameraShake = 0;
    g_gameVars.cameraBlur = 0;
    g_gameVars.cameraBlurFalloff = 0;
    FxGeo* n = runAtAnchor("s");  // its first update tried to shake the camera from the anchor, 10 away
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(g_cameraShake, 0.f) << "at the radius: nothing";
    struct Case {
        float x, shake, blur;
        int result;
    };
    // At the centre the full values apply. At half the radius three quarters are left, as 1 - (5 /
    // 10)² gives: 2 becomes 1.5 and 1 becomes 0.75. At 9.9, still inside the radius of 10, nothing
    // is applied and the result is 0.
    const Case cases[] = {{0, 2, 1, 1}, {5, 1.5f, 0.75f, 1}, {9.9f, 0, 0, 0}};
    for (const Case& c : cases) {
        // Both are cleared before each case, so a value left by the case before cannot pass for a
        // new one.
        g_cameraShake = 0;
        g_gameVars.cameraBlur = 0;
        setVec3(n->mat[3], c.x, 0, 0);
        EXPECT_EQ(fxGeoShakeAndBlur(n), c.result) << c.x;
        EXPECT_NEAR(g_cameraShake, c.shake, 1e-4) << c.x;
        EXPECT_NEAR(g_gameVars.cameraBlur, c.blur, 1e-4) << c.x;
    }
    EXPECT_FLOAT_EQ(g_gameVars.cameraShakeFalloff, 0.5f);
    EXPECT_FLOAT_EQ(g_gameVars.cameraBlurFalloff, 0.2f);
}

}  // namespace

namespace {

TEST_F(FxGeoTreeTest, SplatNodesLayTheirSplatAtTheNode) {
    behaviour("splat", "Scale 2 4 2\nEndScale 6 2 2\nSplatSetBack 0.5\n");
    define("s", event("E", "Bhvr b/splat.bhvr\nInherit Position\nSplat white white\nEnd\n"));
    load();
    FxGeo* n = runAtAnchor("s");
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(n->splat);
    GfxNode* g = n->splatNode;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->id, n->splatId);
    const auto* s = static_cast<const Splat*>(g->splat);
    ASSERT_NE(s, nullptr);
    // The larger scale halved per axis; y raised by the set-back times half of 4.
    EXPECT_FLOAT_EQ(s->lastPos[0], 10);
    // In y the start scale 4 is larger than the end scale 2; half of it is 2, and the set-back of
    // 0.5 makes that 1.
    EXPECT_FLOAT_EQ(s->lastPos[1], 1);

    // Moved: the same splat, projected again where the node now is.
    n->gfx->mat[3][0] = 20;
    n->age += 1;
    fxGeoUpdateSplat(n, 255);
    EXPECT_EQ(n->splatNode, g);
    EXPECT_FLOAT_EQ(static_cast<const Splat*>(g->splat)->lastPos[0], 20);

    // A freed graphics node changes its id, so a kept pointer is known to be stale when the ids
    // differ. The id is copied first because the effect node will be gone.
    const uint32_t id = n->splatId;
    fxGeoDestroy(n, false);
    EXPECT_NE(g->id, id) << "the splat's node went with the effect node";
}

TEST_F(FxGeoTreeTest, TrickClockRunsForAnimatedTricksAndStretchTellsTheTrick) {
    behaviour("far", "PositionOffset 0 0 5\n");
    behaviour("beam", "Stretch 2\n");
    define("k", event("T", "Bhvr b/far.bhvr\n") + event("E", "Bhvr b/beam.bhvr\nLookAt T\n"));
    load();
    // Must be set before the run, since the nodes are made from the model's trick.
    g_rockTrick.flags2 = kTrickDerivedStAnim;
    const uint32_t h = makeAtAnchor("k");
    fxGeoGfxNode(node(h, "Origin"))->model = &g_rock;
    fxRunEngine();
    FxGeo* e = node(h, "E");
    ASSERT_TRUE(e && e->gfx && e->gfx->trickNode);
    const TrickNode* trick = e->gfx->trickNode;
    EXPECT_FLOAT_EQ(trick->animClock, 0) << "-1 when made, 0 on the first update";
    EXPECT_TRUE(trick->flags2 & kTrickDerivedStretch);
    EXPECT_NEAR(trick->stretchLength, 5, 1e-4f) << "the distance to the look-at target";
    fxRunEngine();
    EXPECT_FLOAT_EQ(trick->animClock, 1);
    // A trick without a texture-scroll animation keeps its clock still.
    g_rockTrick.flags2 = 0;
    // The flag was taken from the model's own trick, yet the clock in the node's private copy
    // stops. The update therefore looks at the model's trick each time to decide whether the clock
    // runs.
    fxRunEngine();
    EXPECT_FLOAT_EQ(trick->animClock, 1);
    EXPECT_FALSE(node(h, "T")->gfx->trickNode->flags2 & kTrickDerivedStretch) << "no look-at, no stretch";
}

TEST_F(FxGeoTreeTest, InheritGeoScaleTakesTheBonesBodyScale) {
    // The anchor stands for a bone of a body that is twice as wide there.
    static SeqInst body{};
    setVec3(body.boneScales[5], 2, 1, 1);
    GfxTree* t = gfxTreeCharacters();
    GfxNode* hips = gfxTreeAllocNode(t->pool);
    gfxTreeInsertNode(hips, &t->root, &t->tail, nullptr);
    identityMat4(hips->mat);
    // The anchor must leave its old place in the tree before it is inserted again, now below the
    // hips.
    gfxTreeUnlinkNode(anchor, &t->root, &t->tail);
    gfxTreeInsertNode(anchor, &t->root, &t->tail, hips);
    // Bone 5 is the one given a width of 2 above, and seqData leads from the anchor to the body
    // that holds the scales.
    anchor->boneId = 5;
    anchor->seqData = &body;
    // "None" has no "Geom Parent" line: with two, the pick between them would follow the
    // random numbers earlier tests of the process drew.
    put("data/fx/t/gs.fx", "FxInfo\nFlags InheritGeoScale\nCondition\nOn Time\n" + event("E", "Update All\n") +
                               "Event\nEName None\nGeom None\nUpdate All\nEnd\n" + "End\nEnd\n");
    define("plain", event("E", "Update All\n"));
    load();
    const uint32_t scaled = makeAtAnchor("gs");
    // The same anchor and model but without the "InheritGeoScale" flag, so any difference between
    // the two comes from that flag.
    const uint32_t plain = makeAtAnchor("plain");
    for (uint32_t h : {scaled, plain}) fxGeoGfxNode(node(h, "Origin"))->model = &g_rock;
    fxRunEngine();
    FxGeo* e = node(scaled, "E");
    ASSERT_TRUE(e && e->gfx);
    EXPECT_TRUE(e->gfx->flags & kGfxNodeParentGeoScale);
    EXPECT_FLOAT_EQ(lengthVec3(world(e)[0]), 2);
    EXPECT_FLOAT_EQ(lengthVec3(world(e)[1]), 1);
    Mat4 drawn;
    gfxTreeDrawnLocalMat(e->gfx, drawn);
    EXPECT_FLOAT_EQ(drawn[0][0], 2) << "the drawing takes the same scale";
    EXPECT_FALSE(node(scaled, "None")->gfx->flags & kGfxNodeParentGeoScale) << "no model";
    EXPECT_FALSE(node(plain, "E")->gfx->flags & kGfxNodeParentGeoScale);
    EXPECT_FLOAT_EQ(lengthVec3(world(node(plain, "E"))[0]), 1);
    anchor->seqData = nullptr;
}

TEST_F(FxGeoTreeTest, ShieldOffsetsComeFromTheEntityTwoLevelsUp) {
    static SeqInst body{};
    static EntSeqData record{};
    // The first vector is the offset in position, one unit up; the second holds the angles in
    // radians, a quarter turn about y.
    setVec3(record.shieldOffsets[0], 0, 1, 0);
    setVec3(record.shieldOffsets[1], 0, kPi / 2, 0);
    EntSeqServices seqs{};
    seqs.data = [](SeqInst* s) -> EntSeqData* { return s == &body ? &record : nullptr; };
    entSvcSetSeq(seqs);
    // The anchor carries the body, and the shield node reaches it through its parent "Origin",
    // hence two levels up.
    anchor->seqData = &body;
    behaviour("shield", "UseShieldOffset 1\n");
    define("sh", event("S", "Update All\nBhvr b/shield.bhvr\n") + event("P", "Update All\n"));
    load();
    const uint32_t h = makeAtAnchor("sh");
    fxRunEngine();
    const FxGeo* s = node(h, "S");
    const FxGeo* p = node(h, "P");
    ASSERT_TRUE(s && p);
    EXPECT_NEAR(world(s)[3][1], 1, 1e-5f);
    // The sign depends on which way the turn goes, so just the size is checked.
    EXPECT_NEAR(std::fabs(world(s)[0][2]), 1, 1e-5f) << "turned a quarter about y";
    EXPECT_NEAR(world(p)[3][1], 0, 1e-5f) << "without UseShieldOffset";
    EXPECT_NEAR(world(p)[0][0], 1, 1e-5f);
    entSvcSetSeq({});
    anchor->seqData = nullptr;
}

TEST_F(FxGeoTreeTest, OwnSequencerTakesTintsAlphaAndGoesWithTheNode) {
    behaviour("red", "StartColor 200 0 0\n");
    define("a", event("E", "Bhvr b/red.bhvr\n") + event("Bad", "Anim NoSuchVeraviriType\n"));
    load();
    const uint32_t h = makeAtAnchor("a");
    fxRunEngine();
    EXPECT_TRUE(warned("failed to create anim NoSuchVeraviriType"));
    EXPECT_EQ(node(h, "Bad")->seqHandle, 0u);

    // A sequencer of the node's own, as an "Anim" makes it, with one model piece.
    FxGeo* e = node(h, "E");
    ASSERT_TRUE(e && e->gfx);
    SeqInst* inst = seqAllocInst(e->gfx);
    e->seqHandle = inst->handle;
    GfxTree* t = gfxTreeCharacters();
    GfxNode* piece = gfxTreeAllocNode(t->pool);
    gfxTreeInsertNode(piece, &t->root, &t->tail, inst->gfxRoot);
    // A copy of the rock that does not yet count as loaded. While that is so the attach must stay
    // pending, and the test ends the wait by setting loadState.
    Model loading = g_rock;
    piece->owner = inst->handle;
    piece->model = &loading;
    e->primaryTint[0] = 128;
    e->seqAttachPending = 1;
    // With the request cleared, the tint on the piece below must come from the finished attach and
    // not from a request left by creation.
    e->flags &= uint8_t(~kFxGeoTintPending);
    fxRunEngine();
    EXPECT_EQ(e->seqAttachPending, 1) << "retried while its model loads";
    loading.loadState = kGeoStateLoaded;
    fxRunEngine();
    EXPECT_EQ(e->seqAttachPending, 0);
    EXPECT_EQ(piece->rgb1[0], 100) << "128 x (200 + 1) / 256";
    // 255 x (0 + 1) / 256 is just under 1 and is cut to 0. The added 1 is what keeps white whole:
    // 255 x 256 / 256 is 255.
    EXPECT_EQ(piece->rgb1[1], 0);
    EXPECT_EQ(piece->rgb2[0], 255) << "white stays white";
    EXPECT_TRUE(piece->flags & kFxGfxNodeTinted);
    EXPECT_EQ(inst->boneColors[0][3][0], 100);
    EXPECT_FALSE(e->flags & kFxGeoTintPending);
    EXPECT_EQ(piece->alpha, e->drawAlpha) << "the node's alpha handed down";

    const uint32_t seq = e->seqHandle;
    fxGeoDestroy(e, false);
    EXPECT_EQ(seqHandleLookup(seq), nullptr) << "freed with the node";
}

TEST_F(FxGeoTreeTest, ExternalWorldGroupsAreWornAndDrawnAtTheNode) {
    GroupDef kiosk{};
    kiosk.name = "Veraviri_Kiosk";
    // "External" takes the group handed in with the parameters. A group named in the definition is
    // refused with a warning, and that node is left without one.
    define("w", event("E", "Update All\nWorldGroup External\n") + event("Other", "WorldGroup Veraviri_Kiosk\n"));
    load();
    FxParams p;
    fxInitFxParams(&p);
    p.keyCount = 1;
    p.keys[0].node = anchor;
    p.externalWorldGroup = &kiosk;
    const uint32_t h = fxCreate(&p, "t/w.fx");
    fxRunEngine();
    EXPECT_TRUE(warned("Not Yet Supported"));
    FxGeo* e = node(h, "E");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->groupDef, &kiosk);
    EXPECT_EQ(node(h, "Other")->groupDef, nullptr);
    ASSERT_TRUE(e->groupDraw && e->groupDraw->tracker);
    DefTracker* tracker = e->groupDraw->tracker;
    EXPECT_EQ(tracker->def, &kiosk);
    EXPECT_FLOAT_EQ(tracker->mat[3][0], 10) << "at the node";
    anchor->mat[3][0] = 12;
    fxRunEngine();
    EXPECT_EQ(e->groupDraw->tracker, tracker) << "the same def and volume keep the tracker";
    EXPECT_FLOAT_EQ(tracker->mat[3][0], 12);

    // The world loaded again without the def: looked up by name, not found, not drawn.
    ++groupInfo()->loadCounter;
    fxRunEngine();
    EXPECT_EQ(e->groupDef, nullptr);
    fxGeoDestroy(e, false);
    // The counter belongs to the whole process, so it gets its old value back.
    --groupInfo()->loadCounter;
}

// A grey-lit world piece with a red lamp 2 above its origin.
struct LampPiece {
    LampPiece() {
        pieceDef.contentFlags = kGroupContentAmbient;
        // The ambient is the same in all three channels, so a difference between red and green can
        // come only from the lamp.
        pieceDef.color[0][0] = pieceDef.color[0][1] = pieceDef.color[0][2] = 63;
        piece.def = &pieceDef;
        piece.lightGrid = gridCreate(64);
        lampDef.contentFlags = kGroupContentOmni;
        lampDef.lightRadius = 10;
        lampDef.color[0][0] = 63;
        lamp.def = &lampDef;
        identityMat4(lamp.mat);
        setVec3(lamp.mat[3], 0, 2, 0);
        // The box is the lamp's radius of 10 around its place at y = 2, hence -8 to 12 in y.
        // gridAdd takes the high corner first.
        const Vec3 lo = {-10, -8, -10}, hi = {10, 12, 10};
        gridAdd(hi, lo, piece.lightGrid, &lamp, kGridTypeObject, nullptr);
        litRock = g_rock;
        litRock.flags = kModelVertexLit;
    }
    // The grid holds a pointer to the lamp, so it is emptied and then freed here, before the
    // members themselves are destroyed.
    ~LampPiece() {
        gridClear(piece.lightGrid);
        gridFree(piece.lightGrid);
    }
    GroupDef pieceDef{}, lampDef{};
    DefTracker piece{}, lamp{};
    Model litRock{};  // the rock, asking for vertex lighting
};

// An effect of "t/lit.fx" placed on the piece at its origin, its input drawn with the model.
uint32_t makeLit(LampPiece& lit, Model* m) {
    Mat4 at;
    identityMat4(at);
    const uint32_t h = fxManageWorldFx(0, "t/lit.fx", at, 1000, 0, &lit.piece, nullptr);
    // The model goes onto the input node before the first run, so that the event's "Geom Parent"
    // finds it. If no effect was made, this is skipped and the caller sees the handle it has to
    // check.
    if (FxObject* fx = fxFromHandle(h)) fxGeoGfxNode(fxGeoFind(fx, "Origin"))->model = m;
    return h;
}

TEST_F(FxGeoTreeTest, ModelsThatAskForVertexLightingAreLitByTheWorldPiece) {
    LampPiece lit;
    define("lit", event("E", ""));
    load();
    for (Model* m : {&lit.litRock, &g_rock}) {
        const uint32_t h = makeLit(lit, m);
        ASSERT_NE(h, 0u);
        fxRunEngine();
        const FxGeo* e = node(h, "E");
        ASSERT_NE(e, nullptr);
        if (m == &g_rock) {
            EXPECT_EQ(e->vertexColors, nullptr) << "the model did not ask";
            continue;
        }
        ASSERT_NE(e->vertexColors, nullptr);
        EXPECT_EQ(e->gfx->vertexColors, e->vertexColors);
        // The red lamp straight above the first vertex adds its full 0.25 to the ambient.
        EXPECT_EQ(e->vertexColors[0] - e->vertexColors[1], int(std::trunc(0.25f * 255)));
        EXPECT_EQ(e->vertexColors[3], 255);
        fxDelete(h, true);
    }
}

TEST_F(FxGeoTreeTest, ALightCacheResetRelightsTheNodesOnTheNextRun) {
    LampPiece lit;
    define("lit", event("E", ""));
    load();
    const uint32_t h = makeLit(lit, &lit.litRock);
    ASSERT_NE(h, 0u);
    fxRunEngine();
    FxGeo* e = node(h, "E");
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->vertexColors, nullptr);
    const int full = int(std::trunc(0.25f * 255));
    EXPECT_EQ(e->vertexColors[0] - e->vertexColors[1], full) << "red lamp";

    // A stale handle (and none) leave every live node's colours alone.
    const uint32_t gone = makeLit(lit, &g_rock);
    ASSERT_NE(gone, 0u);
    // Deleting the effect turns its handle stale, which is what the first reset below needs.
    fxDelete(gone, true);
    const uint8_t* kept = e->vertexColors;
    fxResetLightCache(gone);
    fxResetLightCache(0);
    EXPECT_EQ(e->vertexColors, kept);
    EXPECT_EQ(e->gfx->vertexColors, kept);

    // The lamp turns green: the reset drops the cached colours, the next run lights them anew.
    lit.lampDef.color[0][0] = 0;
    lit.lampDef.color[0][1] = 63;
    EXPECT_EQ(e->vertexColors[0] - e->vertexColors[1], full) << "cached until the reset";
    fxResetLightCache(h);
    // The graphics node draws from the very same array, so its pointer has to go together with the
    // node's; otherwise it would point at colours that were dropped.
    EXPECT_EQ(e->vertexColors, nullptr);
    EXPECT_EQ(e->gfx->vertexColors, nullptr);
    fxRunEngine();
    // The effect node is the same one as before: the reset lights it again and does not make it
    // anew.
    ASSERT_EQ(node(h, "E"), e);
    ASSERT_NE(e->vertexColors, nullptr);
    EXPECT_EQ(e->gfx->vertexColors, e->vertexColors);
    EXPECT_EQ(e->vertexColors[1] - e->vertexColors[0], full) << "green lamp";
    EXPECT_FALSE(e->flags & kFxGeoRelight);
    fxDelete(h, true);
}

// The node's death hands its body and graphics node over to the debris list. From then on the
// piece owns both, and they are released once, when the piece goes.
TEST_F(FxGeoTreeTest, ADestroyedDebrisNodeLeavesItsBodyAndGraphicsAsAPiece) {
    behaviour("rock", "Physics 1\nPhysRadius 1\nPhysDebris Small\n");
    define("r", event("E", "Bhvr b/rock.bhvr\n"));
    load();
    static int released = 0;
    released = 0;
    FxGeoPhysicsHooks phys{};
    phys.active = [] { return true; };
    phys.createSphere = [](const FxGeoBody*) { return 42; };
    phys.bodyState = [](int, Mat4 pose, Vec3 v, Vec3 w) {
        identityMat4(pose);
        setVec3(pose[3], 12, 0, 0);
        zeroVec3(v);
        zeroVec3(w);
        return true;
    };
    phys.release = [](int id) { released += id == 42; };
    fxGeoSetPhysicsHooks(phys);
    const FxDebrisEnv savedEnv = fxDebrisEnv();
    fxDebrisEnv().physicsActive = [] { return true; };
    // Counts into the same variable as the node's own release hook, so a release by both owners
    // would show as 2.
    fxDebrisEnv().releaseBody = [](uint32_t id) { released += id == 42; };
    // Without room for at least one piece there would be no place for the node's remains.
    fxDebrisSetLimit(1, 0);
    const uint32_t h = makeAtAnchor("r");
    fxRunEngine();
    FxGeo* n = node(h, "E");
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->physicsBody, 42u);
    GfxNode* g = fxGeoGfxNode(n);
    ASSERT_NE(g, nullptr);
    const uint32_t id = g->id;
    fxGeoDestroy(n, false);
    // Nothing is released yet: the body goes on as part of the piece.
    EXPECT_EQ(released, 0);
    EXPECT_EQ(fxDebrisCount(), 1);
    EXPECT_EQ(g->id, id);  // still alive, now the piece's
    EXPECT_EQ(g->parent, nullptr);
    EXPECT_FLOAT_EQ(g->mat[3][0], 12.f);  // where the body put it, now at the top of the tree
    fxDebrisSetLimit(0, 0);  // frees every piece at once
    EXPECT_EQ(released, 1);
    // The changed id shows that the graphics node was freed along with the piece, after it had
    // kept the same id through the handover.
    EXPECT_NE(g->id, id);
    fxDebrisEnv() = savedEnv;
    fxGeoSetPhysicsHooks({});
}

}  // namespace
