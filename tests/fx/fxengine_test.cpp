// The effect engine and its conditions and events, through definitions loaded from text: the
// lifecycle and its states, deletion, the condition cascade, event types and the node pass.
#include "fx/fxengine.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/cmdgamevars.h"
#include "core/nocase.h"
#include "fx/fxgeo.h"
#include "fxdata.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/lighting.h"
#include "graphics/debugtext.h"
#include "support/settingsfolder.h"

namespace {

using fxtest::countOf;
using fxtest::warned;

// Tests here share one path: define() writes a definition and reloads, make() creates an effect
// from it, fxRunEngine() advances it by one time unit, and nodes() counts what its events
// produced. Definitions have to come before effects, because define() resets the engine and so
// ends the use of earlier handles.
class FxEngine : public fxtest::FxEngineData {
protected:
    void SetUp() override {
        FxEngineData::SetUp();
        fxEngineSetHooks({});
        fxSetPhysicsHooks({});
        fxSetRayCast(nullptr);
    }
    void TearDown() override {
        // Hooks go before the base class resets the engine, so that reset cannot call into a
        // test's lambdas.
        fxEngineSetHooks({});
        fxSetPhysicsHooks({});
        fxSetRayCast(nullptr);
        FxEngineData::TearDown();
    }
    // One definition file "t/<name>.fx" with the text, loaded with the samples.
    void define(const std::string& name, const std::string& text) {
        // The FxInfo line and its End are added here, so the text passed in holds only the options
        // and condition blocks.
        put("data/fx/t/" + name + ".fx", "FxInfo\n" + text + "End\n");
        // Reloading removes the cached definitions, without which the new text might not be read.
        // It also empties the warning log and sets "fxdebug" to 1, so warned() sees only what came
        // after the latest define().
        reload();
        fxEngineResetForTests();
    }
    // Creates an effect from "t/<name>.fx" with a single keyframe moved along x. The result is its
    // handle, or 0 when creation fails.
    static uint32_t make(const std::string& name, int power = 10, float x = 0) {
        FxParams p;
        fxInitFxParams(&p);
        p.keyCount = 1;
        p.power = power;
        p.keys[0].matrix[3][0] = x;
        return fxCreate(&p, ("t/" + name + ".fx").c_str());
    }
    // The effect's nodes of a name (alive or dying).
    static int nodes(uint32_t handle, const char* name) {
        // A handle whose effect is gone gives 0 as well, so a count of 0 alone does not prove that
        // the effect still lives.
        const FxObject* fx = fxFromHandle(handle);
        int n = 0;
        for (const FxGeo* g = fx ? fx->nodes : nullptr; g; g = g->next) n += std::strcmp(g->name, name) == 0 && g->state != kFxGeoDead;
        return n;
    }
};

// A condition block with one visible Create event named E (options go before the event).
std::string cond(const std::string& options, const std::string& event = "") {
    // The event text follows the name and geometry lines, so it can add fields such as LifeSpan to
    // the same event.
    return "Condition\n" + options + "Event\nEName E\nGeom Parent\n" + event + "End\nEnd\n";
}

TEST_F(FxEngine, UnknownNameAllocatesNothing) {
    define("a", cond("On Time\n"));
    // Besides the 0 result, neither an effect nor a handle slot may be left behind by the failed
    // creation.
    EXPECT_EQ(make("missing"), 0u);
    EXPECT_EQ(fxLiveCount(), 0);
    EXPECT_EQ(fxHandleUsedCount(), 0);
    FxParams p;
    fxInitFxParams(&p);
    EXPECT_EQ(fxCreate(&p, nullptr), 0u);
    EXPECT_EQ(fxCreate(&p, ""), 0u);
}

TEST_F(FxEngine, LifespanSoftDeletesThenHardDeletesAfterTheLastNode) {
    // The event has no LifeSpan of its own, so its node stays until the effect's age goes beyond
    // 30. The definition has no Death condition either, and the effect goes on to kFxAllKilled
    // within the run that ends it.
    define("life", "LifeSpan 30\n" + cond("On Time\n"));
    const uint32_t h = make("life");
    ASSERT_NE(h, 0u);
    for (int i = 0; i < 30; ++i) fxRunEngine();  // ages 1..30: still alive
    ASSERT_NE(fxFromHandle(h), nullptr);
    EXPECT_EQ(fxFromHandle(h)->fxState, kFxAlive);
    EXPECT_EQ(nodes(h, "E"), 1);
    fxRunEngine();  // age 31 exceeds 30: soft deletion kills every node in this frame
    ASSERT_NE(fxFromHandle(h), nullptr);
    EXPECT_EQ(fxFromHandle(h)->fxState, kFxAllKilled);
    for (const FxGeo* g = fxFromHandle(h)->nodes; g; g = g->next) EXPECT_EQ(g->state, kFxGeoDying);
    fxRunEngine();  // the nodes finish fading and go: no node lives, the effect ends
    EXPECT_EQ(fxFromHandle(h), nullptr);
    EXPECT_EQ(fxLiveCount(), 0);
    EXPECT_EQ(fxGeoLiveCount(), 0);
}

// "Lighting" 1 gives the effect a lighting record of its own, lit once where its root node is;
// with 0 the effect has none and its nodes take the origin entity's.
TEST_F(FxEngine, LightingOneLightsARecordOfTheEffectsOwnOnceAtItsRoot) {
    define("lit", "Lighting 1\n" + cond("On Time\n"));
    define("unlit", cond("On Time\n"));
    // Both effects stand at x 7, a value that a record still at its zero defaults could not show.
    const uint32_t lit = make("lit", 10, 7);
    const uint32_t unlit = make("unlit", 10, 7);
    ASSERT_NE(lit, 0u);
    ASSERT_NE(unlit, 0u);
    fxRunEngine();
    // The effect keeps the record behind a general pointer, hence the cast.
    auto* light = static_cast<SeqLight*>(fxFromHandle(lit)->lighting);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->initialized, 1);
    EXPECT_FLOAT_EQ(light->lastPos[0], 7) << "lit at the root node";
    EXPECT_EQ(fxFromHandle(unlit)->lighting, nullptr);
    fxRunEngine();
    EXPECT_EQ(fxFromHandle(lit)->lighting, light) << "the same record, kept";
    fxDeleteHard(lit, true);
    fxDeleteHard(unlit, true);
}

// With "fxdebug" bit 0 the engine's run prints its counts of live effects, nodes and debris.
TEST_F(FxEngine, TheDebugBitPrintsTheLiveCounts) {
    define("shown", cond("On Time\n"));
    make("shown");
    make("shown");
    auto lines = [] {
        std::vector<std::string> out;
        // Entries hold offsets into one shared text buffer; the copies stay valid when the buffer
        // is cleared later.
        for (int i = 0; i < debugTextCount(); ++i) out.emplace_back(debugTextBuffer() + debugTextEntries()[i].textOffset);
        return out;
    };
    // Read after define(), whose reload has set the variable to 1.
    const int saved = g_gameVars.fxdebug;
    debugTextClear();
    g_gameVars.fxdebug = 0;
    fxRunEngine();
    EXPECT_TRUE(lines().empty());
    g_gameVars.fxdebug = 1;
    fxRunEngine();
    const std::vector<std::string> shown = lines();
    // Restored before the assertion below, which leaves the test at once when it fails.
    g_gameVars.fxdebug = saved;
    debugTextClear();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "FX Systems:    2");
    EXPECT_EQ(shown[1], "FX Geos   :    4") << "each effect's root and its one event's node";
    // The search accepts a match at position 0 only, making this a prefix test; the debris limit
    // printed after the slash is left open.
    EXPECT_EQ(shown[2].rfind("FX Debris :    0 / ", 0), 0u);
}

TEST_F(FxEngine, DeathConditionsPlayAfterSoftDeletion) {
    // Three conditions work together: one node from the start, a "Puff" on death, and a cycle that
    // adds a node per time unit. The cycle's nodes live 100 units, so a count that stops growing
    // means that creation stopped, not that nodes expired.
    define("death", cond("On Time\n") + "Condition\nOn Death\nEvent\nEName Puff\nGeom Parent\nEnd\nEnd\n" +
                        cond("On Cycle\nTime 1\n", "LifeSpan 100\n"));
    const uint32_t h = make("death");
    fxRunEngine();
    const int before = nodes(h, "E");
    // The call changes only the state; the Death condition plays in the next run, which then moves
    // the effect on to kFxDying.
    fxDeleteSoft(h);
    EXPECT_EQ(fxFromHandle(h)->fxState, kFxSoftDeleted);
    fxRunEngine();  // the death event makes its node while the conditions still run in state 1
    EXPECT_EQ(fxFromHandle(h)->fxState, kFxDying);
    EXPECT_EQ(nodes(h, "Puff"), 1);
    const int dying = nodes(h, "E");
    // Not an exact count, because the cycle may still add a node in the run that plays the death
    // event.
    EXPECT_GE(dying, before);
    fxRunEngine();  // state 2: the cycle's Create does nothing any more
    EXPECT_EQ(nodes(h, "E"), dying);
    EXPECT_EQ(nodes(h, "Puff"), 1);
    // A second soft deletion must not take a dying effect back to an earlier state, which would
    // play its death again.
    fxDeleteSoft(h);  // only from state 0
    EXPECT_EQ(fxFromHandle(h)->fxState, kFxDying);
    fxDeleteHard(h, true);
    EXPECT_EQ(fxFromHandle(h), nullptr);
}

TEST_F(FxEngine, TimeScaleAndCycles) {
    // Cycle 30 fires where the age passes 30, 60 and 90; at scale 2 twice as often.
    const struct {
        float scale;
        int updates;
        int fired;
    } cases[] = {{1, 29, 0}, {1, 30, 1}, {1, 90, 3}, {2, 45, 3}, {2, 15, 1}};
    // Age grows by the scale in each update: 45 updates at scale 2 reach age 90 and pass 30, 60
    // and 90, hence 3 firings. The nodes live 1000 units, so the number of nodes equals the number
    // of firings.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + " x " + std::to_string(c.updates));
        define("cyc", "AnimScale " + std::to_string(c.scale) + "\n" + cond("On Cycle\nTime 30\n", "LifeSpan 1000\n"));
        const uint32_t h = make("cyc");
        for (int i = 0; i < c.updates; ++i) fxRunEngine();
        EXPECT_EQ(nodes(h, "E"), c.fired);
        EXPECT_FLOAT_EQ(fxFromHandle(h)->age, c.scale * float(c.updates));
    }
}

TEST_F(FxEngine, CycleBelowOneAndRandomWithoutEventsNeverFire) {
    // Both extra conditions have to be harmless: a cycle shorter than one time unit and a random
    // choice with no event to choose from.
    define("bad", cond("On Time\n") + cond("On Cycle\nTime 0.5\n", "LifeSpan 5\n") +
                      "Condition\nOn Time\nRandom 1\nEnd\n");
    const uint32_t h = make("bad");
    for (int i = 0; i < 5; ++i) fxRunEngine();
    EXPECT_EQ(nodes(h, "E"), 1);  // only the time condition's node
}

TEST_F(FxEngine, TimeZeroFiresInTheFirstUpdateOnly) {
    // Later updates have an age above 0 too, so the single node shows that a time condition fires
    // once and not whenever its time has passed.
    define("t0", cond("On Time\nTime 0\n"));
    const uint32_t h = make("t0");
    for (int i = 0; i < 4; ++i) fxRunEngine();
    EXPECT_EQ(nodes(h, "E"), 1);
}

TEST_F(FxEngine, RepeatRunsItsEventsRepeatPlusOneTimesAndFiresAgain) {
    const struct {
        int repeat;
        int afterFirst, afterSecond;
    } cases[] = {{3, 4, 8}, {0, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeat);
        // A trigger-bits condition holds every frame: Repeat lets it fire again, 0 does not.
        define("rep", cond("On Time\nTime 99\n") +
                          cond("TriggerBits JUMP\nRepeat " + std::to_string(c.repeat) + "\n"));
        const uint32_t h = make("rep");
        for (int frame = 0; frame < 2; ++frame) {
            // State bits last for one update, so the trigger is set again before every run.
            seqSetState(fxFromHandle(h)->state, seqGetStateNumberFromName("JUMP"));
            fxRunEngine();
            EXPECT_EQ(nodes(h, "E"), frame == 0 ? c.afterFirst : c.afterSecond);
        }
    }
}

TEST_F(FxEngine, DayWindowAcrossMidnight) {
    // The window runs from 20 to 6, so an hour is inside when it is late enough or early enough.
    // Both ends belong to it: 20 and 6 are open, 6.01 is closed.
    const struct {
        float hour;
        bool open;
    } cases[] = {{23.5f, true}, {3, true}, {12, false}, {20, true}, {6, true}, {6.01f, false}};
    // Static, because the hook's lambda captures nothing and could not read a local variable.
    static float hour = 0;
    FxEngineHooks hooks{};
    hooks.timeOfDay = [] { return hour; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hour);
        // The same hour is checked twice, by the function alone and through a whole effect, where
        // a closed window also leaves the visibility at 2.
        EXPECT_EQ(fxInDayWindow(c.hour, 20, 6) != 0, c.open);
        define("day", cond("On timeofday\nDayStart 20\nDayEnd 6\nDoMany 1\n", "LifeSpan 1\n"));
        fxEngineSetHooks(hooks);
        hour = c.hour;
        const uint32_t h = make("day");
        fxRunEngine();
        EXPECT_EQ(fxFromHandle(h)->visibility, c.open ? 1 : 2);
        EXPECT_EQ(nodes(h, "E"), c.open ? 1 : 0);
    }
    // Equal start and end make an empty window, not a full day.
    EXPECT_EQ(fxInDayWindow(5, 5, 5), 0);
    EXPECT_EQ(fxInDayWindow(9, 8, 17), 1);
}

TEST_F(FxEngine, DefaultSurfaceOnlyWhenNothingFiredBefore) {
    const int bit = 104;
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier);
        // In the first round the earlier condition waits for age 50 and the surface event plays;
        // in the second it fires at once and suppresses it. The state bit is set in both, so only
        // the earlier condition differs.
        define("surf", cond(earlier ? "On Time\n" : "On Time\nTime 50\n") +
                           "Condition\nOn defaultSurface\nEvent\nEName S\nGeom Parent\nEnd\nEnd\n");
        const uint32_t h = make("surf");
        seqSetState(fxFromHandle(h)->state, bit);
        fxRunEngine();
        EXPECT_EQ(nodes(h, "S"), earlier ? 0 : 1);
    }
}

TEST_F(FxEngine, ForcesTakeTheLargerAndRespectTheInterval) {
    // Firing needs both a force of at least 5 and 10 time units since the last firing, or since
    // the start for the first one.
    define("push", "OnForceRadius 2\n" + cond("On Time\nTime 999\n") +
                       cond("On Force\nForceThreshold 5\nTime 10\n", ""));
    const uint32_t h = make("push");
    const Vec3 here = {0, 0, 0};
    for (int i = 0; i < 9; ++i) fxRunEngine();  // age 9
    // Forces are gathered between runs: 3 and then -8 leave 8, neither their sum nor the latest
    // value.
    fxActivateForceFxNodes(here, 10, 3);
    fxActivateForceFxNodes(here, 10, -8);  // |power|; the larger counts
    EXPECT_FLOAT_EQ(fxFromHandle(h)->force, 8);
    fxRunEngine();  // age 10: 10 units since the start
    EXPECT_EQ(nodes(h, "E"), 1);
    EXPECT_FLOAT_EQ(fxFromHandle(h)->force, 0);  // consumed
    int fired = 1;
    for (int age = 11; age <= 20; ++age) {
        // A run uses the force up, so it is given anew at each age to leave the interval as the
        // only thing holding the condition back.
        fxActivateForceFxNodes(here, 10, 8);
        fxRunEngine();
        if (nodes(h, "E") > fired) {
            fired = nodes(h, "E");
            EXPECT_EQ(age, 20);  // again only 10 units after its last firing
        }
    }
    EXPECT_EQ(fired, 2);
    // An effect 50 units off lies beyond the reach of 10 even with its own OnForceRadius of 2, so
    // nothing is stored.
    const Vec3 far = {50, 0, 0};
    fxActivateForceFxNodes(far, 10, 8);
    EXPECT_FLOAT_EQ(fxFromHandle(h)->force, 0);
    // Another 10 units pass first, so the interval is over and only the force of 4, below the
    // threshold of 5, can prevent a firing.
    for (int i = 0; i < 10; ++i) fxRunEngine();
    fxActivateForceFxNodes(here, 10, 4);  // below the threshold
    fxRunEngine();
    EXPECT_EQ(nodes(h, "E"), 2);
}

TEST_F(FxEngine, EventRulesAndWarnings) {
    // The first condition has no "On" line and still fires in the first run. Its events cover the
    // power range and the two flags or types that need an event name.
    define("ev", "Condition\nEvent\nEName Low\nGeom Parent\nPower 1 3\nEnd\n"
                 "Event\nEName High\nGeom Parent\nPower 4 10\nEnd\n"
                 "Event\nType SetState\nSetState JUMP\nEnd\n"
                 "Event\nEName One\nGeom Parent\nFlags OneAtATime\nEnd\n"
                 "Event\nGeom Parent\nFlags OneAtATime\nEnd\n"
                 "Event\nEName Lost\nAt Nowhere_Bone_X\nGeom Parent\nEnd\n"
                 "End\n" +
                     cond("On Cycle\nTime 1\n", "LifeSpan 3\n"));
    // Power 2 lies in the range 1 to 3 and power 7 in 4 to 10, so each effect gets exactly one of
    // the two nodes.
    const uint32_t low = make("ev", 2);
    const uint32_t high = make("ev", 7);
    fxRunEngine();
    EXPECT_EQ(nodes(low, "Low"), 1);
    EXPECT_EQ(nodes(low, "High"), 0);
    EXPECT_EQ(nodes(high, "High"), 1);
    EXPECT_TRUE(warned("Event type SetState with no EName"));
    EXPECT_TRUE(warned("FX: Must give event name if Flags OneAtATime is set!!"));
    EXPECT_EQ(nodes(low, "One"), 1);
}

TEST_F(FxEngine, OneAtATimeWaitsForTheLastNodeOfItsName) {
    // The cycle is due at every time unit while a node lives for 2, so most attempts meet a node
    // of the same name and must be dropped.
    define("once", cond("On Time\nTime 99\n") + "Condition\nOn Cycle\nTime 1\nEvent\nEName O\nGeom Parent\n"
                                                  "LifeSpan 2\nFlags OneAtATime\nEnd\nEnd\n");
    const uint32_t h = make("once");
    int made = 0;
    for (int i = 0; i < 8; ++i) {
        const int before = nodes(h, "O");
        fxRunEngine();
        // Counts the runs in which the number rises. A node replaced within one run would not
        // show, so the check below asks only for at least two, enough to prove that creation
        // resumes.
        made += nodes(h, "O") > before;
        EXPECT_LE(nodes(h, "O"), 1);
    }
    EXPECT_GE(made, 2);
}

TEST_F(FxEngine, WhileAndUntilKillNodes) {
    // The two nodes react in opposite ways: the first lives as long as JUMP is set, the second
    // until FLY is set.
    define("wu", cond("On Time\n", "While JUMP\n") + "Condition\nOn Time\nEvent\nEName U\nGeom Parent\nUntil FLY\nEnd\nEnd\n");
    const uint32_t h = make("wu");
    const int jump = seqGetStateNumberFromName("JUMP"), fly = seqGetStateNumberFromName("FLY");
    seqSetState(fxFromHandle(h)->state, jump);
    fxRunEngine();  // created this frame; JUMP cleared after the update
    seqSetState(fxFromHandle(h)->state, jump);
    fxRunEngine();
    EXPECT_EQ(nodes(h, "E"), 1);
    EXPECT_EQ(nodes(h, "U"), 1);
    // Only FLY is set for this run; JUMP has lapsed because it was not set again.
    seqSetState(fxFromHandle(h)->state, fly);  // JUMP gone, FLY set: both die
    fxRunEngine();
    EXPECT_EQ(nodes(h, "E"), 0);
    EXPECT_EQ(nodes(h, "U"), 0);
}

TEST_F(FxEngine, RaysSpawnWhereTheyHitAndLongRaysWarn) {
    define("hit", cond("On Time\nTime 99\n"));
    define("ray", cond("On Time\n", "AtRayFx t/hit.fx\nRayLength 10\n") +
                      "Condition\nOn Time\nEvent\nEName Long\nGeom Parent\nAtRayFx t/hit.fx\nRayLength 25\nEnd\nEnd\n");
    static int casts = 0;
    // Cleared here as well, since a static keeps its value when the test runs more than once in a
    // process.
    casts = 0;
    fxSetRayCast([](const Vec3 start, const Vec3 end, Mat4 hit) {
        ++casts;
        identityMat4(hit);
        copyVec3(hit[3], end);
        return start[1] < end[1];
    });
    make("ray");
    fxRunEngine();
    fxRunEngine();
    // The event casts again in each run, not only when its node is made, so two runs give two
    // casts and two hit effects.
    EXPECT_EQ(casts, 2);  // the 25-foot event casts nothing
    EXPECT_EQ(countOf("fRayLength can not be longer than 20 feet"), 2);
    EXPECT_EQ(fxLiveCount(), 3);  // the ray's effect and two hits
    bool atTen = false;
    // The order of the list is not relied on: any effect with its first node at height 10 will do.
    for (FxObject* fx = fxFirst(); fx; fx = fx->next) atTen |= fx->nodes && fx->nodes->mat[3][1] == 10.f;
    EXPECT_TRUE(atTen);
}

TEST_F(FxEngine, ContactsSpawnTheCollisionEffectAboveTheThreshold) {
    define("spark", cond("On Time\nTime 99\n"));
    // CThresh sets how strong a contact must be, CDestroy removes the node that hit, and CRotation
    // picks how the new effect is turned.
    define("phys", cond("On Time\n", "CEvent t/spark.fx\nCThresh 0.002\nCDestroy 1\nCRotation UseWorldUp\n"));
    static FxContact contact{};
    static int cleared = 0;
    FxPhysicsHooks hooks{};
    hooks.contact = [](uint32_t, FxContact* out) {
        *out = contact;
        return true;
    };
    hooks.clearContact = [](uint32_t) { ++cleared; };
    fxSetPhysicsHooks(hooks);
    const uint32_t h = make("phys");
    fxRunEngine();
    FxGeo* node = nullptr;
    // Keeps the last node named "E"; the root node has another name and is passed over.
    for (FxGeo* g = fxFromHandle(h)->nodes; g; g = g->next) node = std::strcmp(g->name, "E") == 0 ? g : node;
    ASSERT_NE(node, nullptr);
    // The body id is set by hand, as no physics hook creates one here, and the contact hook
    // answers for whatever id it is asked about.
    node->physicsBody = 7;
    setVec3(node->velocity, 1, 2, 3);
    // (0.002 x 1000)^2 = 4: a strength of 3 does nothing, 5 spawns and destroys the node.
    contact = {2, 3, {4, 5, 6}, {1, 0, 0}};
    fxRunEngine();
    EXPECT_EQ(fxLiveCount(), 1);
    contact.strength = 5;
    fxRunEngine();
    EXPECT_EQ(fxLiveCount(), 2);
    // One clearing in total: the weak contact of the previous run was not cleared, only the one
    // that was acted on.
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(nodes(h, "E"), 0);
    // The newest effect is at the head of the list, which the handle check confirms.
    FxObject* spark = fxFirst();
    ASSERT_NE(spark->handle, h);
    // The new effect takes over the velocity of the node that hit, and its position comes from the
    // contact point.
    EXPECT_FLOAT_EQ(spark->velocity[1], 2);
    EXPECT_FLOAT_EQ(spark->nodes->mat[3][0], 4);
    EXPECT_FLOAT_EQ(spark->nodes->mat[1][1], 1);  // world up, not the contact normal
}

TEST_F(FxEngine, FullHandleTableLeavesNothingListed) {
    define("full", cond("On Time\n"));
    static int filler;
    // Takes handles until the table gives none, so the creation below fails at its handle and has
    // to leave no half-made effect in the list.
    while (handleAlloc(&filler)) {
    }
    EXPECT_EQ(make("full"), 0u);
    EXPECT_EQ(fxLiveCount(), 0);
    EXPECT_EQ(fxFirst(), nullptr);
}

TEST_F(FxEngine, TooFewInputsAndFinalKeyframes) {
    // The event placed at Target is what raises the number of inputs needed to two.
    define("two", cond("On Time\n") + "Condition\nEvent\nEName T\nAt Target\nGeom Parent\nEnd\nEnd\n");
    FxParams p;
    fxInitFxParams(&p);
    p.keyCount = 1;
    // With this flag a single keyframe is not accepted for a definition needing two, and creation
    // fails with a warning that names both numbers.
    p.flags = kFxParamFinalKeyframes;
    EXPECT_EQ(fxCreate(&p, "t/two.fx"), 0u);
    EXPECT_TRUE(warned("needs 2 inputs, got 1"));
    EXPECT_EQ(fxLiveCount(), 0);
    p.keyCount = 2;
    EXPECT_NE(fxCreate(&p, "t/two.fx"), 0u);
}

TEST_F(FxEngine, SuppressionOfTheOwnMaintainedAura) {
    for (bool dontSuppress : {false, true}) {
        define("aura", std::string(dontSuppress ? "Flags DontSuppress\n" : "") + cond("On Time\n"));
        g_gameVars.suppressCloseFx = 1;
        g_gameVars.suppressCloseFxDist = 10;
        // The camera is 5 units away, inside the limit of 10, so suppression applies and only the
        // definition's DontSuppress flag keeps the node visible.
        cam_info.distance = 5;
        FxParams p;
        fxInitFxParams(&p);
        p.keyCount = 1;
        p.flags = kFxParamMaintained | kFxParamPlayerOwned;
        const uint32_t h = fxCreate(&p, "t/aura.fx");
        fxRunEngine();
        EXPECT_EQ(fxFromHandle(h)->nodes->drawAlpha, dontSuppress ? 255 : 0);
    }
}

TEST_F(FxEngine, KillModeOneDeletesEverythingOnceThenResets) {
    define("k", cond("On Time\n"));
    make("k");
    make("k");
    fxSetKillMode(1);
    fxRunEngine();
    EXPECT_EQ(fxLiveCount(), 0);
    // Made after the kill run: its survival shows that the mode was used up and does not linger.
    const uint32_t h = make("k");
    fxRunEngine();
    EXPECT_NE(fxFromHandle(h), nullptr);
}

// The console variable is the kill mode of the next run, which uses it up: the costume screen
// sets it on entry to drop the preview's old effects.
TEST_F(FxEngine, TheFxkillVariableEmptiesTheNextRunAndResetsItself) {
    define("k", cond("On Time\n"));
    make("k");
    make("k");
    // Setting the variable deletes nothing by itself; the work waits for the next run, which also
    // writes 0 back.
    g_gameVars.fxkill = 1;  // "fxkill 1"
    EXPECT_EQ(fxLiveCount(), 2);  // nothing before the run
    fxRunEngine();
    EXPECT_EQ(fxLiveCount(), 0);
    EXPECT_EQ(g_gameVars.fxkill, 0);
    const uint32_t h = make("k");
    fxRunEngine();
    EXPECT_NE(fxFromHandle(h), nullptr);
}

TEST_F(FxEngine, MatrixParamsAndWorldEffects) {
    define("w", cond("On Time\n"));
    Mat4 m;
    identityMat4(m);
    m[3][0] = 7;
    // Handle 0 stands for no effect, and the call has to accept it quietly.
    fxSetMatrix(0, m);  // nothing
    const uint32_t h = make("w");
    fxSetMatrix(h, m);
    // The root is the last node of the list, so the walk goes to its end.
    const FxGeo* root = fxFromHandle(h)->nodes;
    while (root->next) root = root->next;
    EXPECT_FLOAT_EQ(root->mat[3][0], 7);

    // A copy of the effect's own parameters, so the first call finds no difference. After a tint
    // is added the call reports one change, and the same values sent again report none.
    FxParams p = fxFromHandle(h)->params;
    EXPECT_EQ(fxChangeParams(h, &p), 0);  // the same fields: no change
    p.tintCount = 1;
    p.tints[0][0] = 200;
    EXPECT_EQ(fxChangeParams(h, &p), 1);
    EXPECT_EQ(fxChangeParams(h, &p), 0);

    // A world object's effect is made only within reach of the camera, and shows when touched.
    cam_info.mat[3][0] = 0;
    Mat4 far;
    identityMat4(far);
    far[3][0] = 100;
    // At 100 units the object is out of reach and no effect is made; at 7 units the same call
    // creates one.
    EXPECT_EQ(fxManageWorldFx(0, "t/w.fx", far, 10, 5, &p, nullptr), 0u);
    const uint32_t world = fxManageWorldFx(0, "t/w.fx", m, 10, 5, &p, nullptr);
    ASSERT_NE(world, 0u);
    // Passing the handle back keeps the existing effect and does not create another.
    EXPECT_EQ(fxManageWorldFx(world, "t/w.fx", m, 10, 5, &p, nullptr), world);
    fxRunEngine();
    // A run leaves a world effect at visibility 2, and the next call for it brings back 1, so the
    // owner has to keep calling. The name is compared without regard to case, or "T/W.FX" would
    // have replaced the effect.
    EXPECT_EQ(fxFromHandle(world)->visibility, 2);
    EXPECT_EQ(fxManageWorldFx(world, "T/W.FX", m, 10, 5, &p, nullptr), world);
    EXPECT_EQ(fxFromHandle(world)->visibility, 1);
}

TEST_F(FxEngine, DurationsFromDestroyAllEvents) {
    define("dur", "LifeSpan 0\n" + cond("On Time\n") + "Condition\nOn Time\nTime 45\nEvent\nEName All\nType Destroy\nEnd\nEnd\n");
    // Both outputs start at -1, a value neither answer uses, so an output left unwritten would be
    // noticed.
    float d = -1;
    int flags = -1;
    // No effect is created: the duration is read from the definition. With LifeSpan 0 the event
    // that destroys "All" at time 45 gives the length, and without such an event the duration is
    // 0.
    fxGetDuration("t/dur.fx", 0, &d, &flags);
    EXPECT_FLOAT_EQ(d, 45);
    EXPECT_EQ(flags, 8);
    define("dur2", "LifeSpan 0\n" + cond("On Time\n"));
    fxGetDuration("t/dur2.fx", 0, &d, &flags);
    EXPECT_FLOAT_EQ(d, 0);
    EXPECT_EQ(flags, 2);
}

TEST_F(FxEngine, HelpersAndPower) {
    // Magnitudes map onto powers from 1 to 10, with both ends held: 0 gives 1 and 100 gives 10.
    EXPECT_EQ(fxPowerFromMagnitude(0), 1);
    EXPECT_EQ(fxPowerFromMagnitude(2.3f), 5);
    EXPECT_EQ(fxPowerFromMagnitude(100), 10);
    // Zero counts as full power, not as the lowest, while negative values go up to 1.
    EXPECT_EQ(fxClampPower(0), 10);
    EXPECT_EQ(fxClampPower(-4), 1);
    EXPECT_EQ(fxClampPower(99), 10);
    Mat4 m, inv, id;
    identityMat4(m);
    // A quarter turn about z together with a move, so an inverse that only negated the translation
    // would fail: the product has to come back to the identity.
    m[0][0] = 0, m[0][1] = 1, m[1][0] = -1, m[1][1] = 0;
    setVec3(m[3], 3, 4, 5);
    fxInvertRigidMat4(m, inv);
    mulMat4(m, inv, id);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(id[3][i], 0, 1e-5);
    EXPECT_NEAR(id[0][0], 1, 1e-5);
    const float r = fxRandSigned();
    // The range includes -1 and excludes 1.
    EXPECT_GE(r, -1.f);
    EXPECT_LT(r, 1.f);
}

// "fire1" reads the effect name from "tfx.txt" in the per-user settings folder and plays it,
// replacing the previous test effect softly.
TEST_F(FxEngine, TestEffectNameComesFromThePerUserFile) {
    define("fire", cond("On Time\n"));
    vtrtest::ScopedSettingsFolder settings;
    EXPECT_EQ(fxFireTestFx(), 0u);  // no file yet
    EXPECT_EQ(std::string(fxTestFxPath()), settings.path() + "/tfx.txt");
    // The line ends in a carriage return and a line feed and has a second line after it; neither
    // may become part of the name.
    settings.write("tfx.txt", "t/fire.fx\r\nignored second line\n");
    const uint32_t first = fxFireTestFx();
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(nocase::equal(fxFromHandle(first)->info->name, "t/fire.fx"));
    const uint32_t second = fxFireTestFx();
    EXPECT_NE(second, first);
    // The replaced effect is still there but ending: without a Death condition, a soft deletion
    // takes it straight to kFxAllKilled.
    EXPECT_EQ(fxFromHandle(first)->fxState, kFxAllKilled);
}

// Values a server sends are kept in range: power 1..10 (0 is 10), tints 0..2, keyframes 0..30.
TEST_F(FxEngine, ServerFedValuesAreClamped) {
    define("v", cond("On Time\n"));
    // Each row breaks one or more limits: tints 5 and -1 become 2 and 0, power -3 becomes 1, and
    // the last row claims 400 keyframes with otherwise valid values.
    const struct {
        int power, tints, keys;
        int wantPower, wantTints;
    } cases[] = {{0, 0, 1, 10, 0}, {99, 5, 1, 10, 2}, {-3, -1, 1, 1, 0}, {4, 2, 400, 4, 2}};
    for (const auto& c : cases) {
        FxParams p;
        fxInitFxParams(&p);
        // Only the count is raised, no further keyframes are filled in, so it has to be limited
        // before anything loops over the keys.
        p.keyCount = c.keys;
        p.power = c.power;
        p.tintCount = c.tints;
        p.flags = kFxParamUseTints;
        const FxObject* fx = fxFromHandle(fxCreate(&p, "t/v.fx"));
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->power, c.wantPower);
        EXPECT_EQ(fx->params.tintCount, c.wantTints);
        EXPECT_LE(fx->params.keyCount, kFxKeyframes);
    }
}

}  // namespace
