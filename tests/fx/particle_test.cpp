// Particle systems through definitions loaded from text: the prepared lists and defaults, the
// cache, lookups; creation with power and capacity, emission and its carry, the budget, the
// emitter shapes, motion and size, stopping and the end of a system; the sort, the distance
// fade, the vertices and the commands the pass queues; and the particle heap.
#include "fx/particle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../graphics/queuerecorder.h"
#include "app/mainloop.h"
#include "app/window.h"
#include "fx/fxgeo.h"
#include "fx/partheap.h"
#include "fx/partinfo.h"
#include "fxdata.h"
#include "graphics/gfxview.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtparticles.h"

namespace {

using fxtest::warned;

// Each test writes its definitions with system(), loads them with load(), creates systems with
// make() and then drives the updates by hand, so every count and age follows from the number of
// calls. The base fixture supplies the data directory and the captured messages.
class Particles : public fxtest::FxEngineData {
protected:
    void SetUp() override {
        FxEngineData::SetUp();
        // The budget is set far above what the tests emit. The one test about the budget lowers it
        // for itself, and this line raises it again for the next test.
        g_gameVars.maxparticles = 50000;
        // With identity camera matrices the viewer sits at the origin, so an emitter's distance is
        // simply the length of its position.
        identityMat4(cam_info.mat);
        identityMat4(cam_info.viewMat);
        partEngineInit();
    }
    void TearDown() override {
        // The engine goes down first, and after it the definitions that its systems were created
        // from.
        partEngineShutdown();
        partFreeSystemInfos();
        gfxViewReset();
        FxEngineData::TearDown();
    }
    // "fx/tp/<name>.part" holding one System block with the text.
    void system(const std::string& name, const std::string& text) {
        // A text that is not empty has to end in a newline, otherwise "End" would be glued onto
        // its last line. An empty text gives a definition made of defaults alone.
        put("data/fx/tp/" + name + ".part", "System\n" + text + "End\n");
    }
    bool load() {
        // A cache left by an earlier load in the same test could answer for the texts written
        // since. Removing it forces a parse.
        std::filesystem::remove(dir.file("data/bin/particles.bin"));
        fileResetForTests();
        fileDataDirInit();
        // False means that a parse error was reported. The definitions that were read can still be
        // looked up afterwards.
        return partPreloadSystems();
    }
    static ParticleSystemInfo* info(const std::string& name) {
        return partGetSystemInfo(("tp/" + name + ".part").c_str());
    }
    // Returns null when no definition has the name. The id written to the local variable is
    // dropped, because the tests read it from the record as s->id.
    static ParticleSystem* make(const std::string& name, int power = 10, int showWhenTouched = 0) {
        int id = -1;
        return partCreateSystem(&id, ("tp/" + name + ".part").c_str(), 0, power, showWhenTouched, 1);
    }
    // n updates of one time unit each.
    static int run(ParticleSystem* s, int n) {
        // Gives the result of the last update and stops at the first 0, so a system that has ended
        // is not updated again. With n at 0 the answer is 1.
        int alive = 1;
        for (int i = 0; i < n && alive; ++i) alive = partUpdateSystem(s, 1, 1);
        return alive;
    }
    // The particles lie in a ring, and k counts from the oldest one. With a capacity of 15 and the
    // oldest at slot 13, k = 4 gives 17 % 15, slot 2. k has to stay below s->count.
    static const Particle& at(const ParticleSystem* s, int k) { return s->particles[(s->oldest + k) % s->capacity]; }
};

// ---- Definitions ----

TEST_F(Particles, PreparedListsAndDefaults) {
    // "a" leaves out second values and gives some that are out of range, to show what the
    // preparation fills in or corrects. "b" mostly gives values that have to survive.
    system("a", "NewPerFrame 5\nInitialVelocity 0 3 0\nAlpha 0\nFadeOutStart 10\nFadeOutBy 400\nAnimFrames1 8\n"
                "Blend_mode Additive\nFlags Ribbon AlwaysDraw\nBurbleThreshold 0.75\n");
    system("b", "NewPerFrame 10 2\nAlpha 100 0\nVisDist 50\nBurbleFrequency 4\nAnimFrames1 40\nAnimFrames2 2\n"
                "VelocityJitter 0 1 0\n");
    ASSERT_TRUE(load());
    const ParticleSystemInfo* a = info("a");
    ASSERT_NE(a, nullptr);
    // A missing second value repeats the first: 5 becomes 5 and 5, and the one velocity vector
    // fills both halves of its six floats. A list that is not given at all stays zero.
    EXPECT_EQ(std::vector<float>(a->newPerFrame, a->newPerFrame + 2), (std::vector<float>{5, 5}));
    EXPECT_EQ(std::vector<float>(a->initialVelocity, a->initialVelocity + 6), (std::vector<float>{0, 3, 0, 0, 3, 0}));
    EXPECT_EQ(std::vector<float>(a->emissionStartJitter, a->emissionStartJitter + 6), std::vector<float>(6, 0));
    // An alpha of 0 counts as not given and becomes 255. This is decided for each of the two
    // values: "100 0" in "b" gives 100 and 255.
    EXPECT_EQ(a->alpha[0], 255);
    EXPECT_EQ(a->alpha[1], 255);
    // The 400 in the text is above the limit and is brought down to 266.
    EXPECT_FLOAT_EQ(a->fadeOutBy, 266);
    // Eight frames are laid out as 4 columns by 2 rows, so one frame covers 1/4 of the texture
    // across and 1/2 down.
    EXPECT_EQ(a->layers[0].columns, 4);
    EXPECT_FLOAT_EQ(a->layers[0].uScale, 0.25f);
    EXPECT_FLOAT_EQ(a->layers[0].vScale, 0.5f);  // two rows
    EXPECT_EQ(a->blendMode, kPartBlendAdditive);
    EXPECT_EQ(a->flags, kPartRibbon | kPartAlwaysDraw);
    // The threshold of 0.75 is held to 0.5. "b" gives none and gets -1, which lies outside the
    // values a text would set.
    EXPECT_FLOAT_EQ(a->burbleThreshold, 0.5f);
    EXPECT_FLOAT_EQ(a->burbleFrequency, 1);
    EXPECT_FLOAT_EQ(a->visDist, 10000);
    // The jitter flag is derived during preparation. It is off here because no jitter was given,
    // while in "b" a single non-zero component out of three turns it on.
    EXPECT_EQ(a->internalFlags & kPartInfoVelocityJitter, 0);

    const ParticleSystemInfo* b = info("B");  // lookups fold case
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->newPerFrame[0], 10);
    EXPECT_FLOAT_EQ(b->newPerFrame[1], 2);
    EXPECT_EQ(b->alpha[0], 100);
    EXPECT_EQ(b->alpha[1], 255);
    EXPECT_FLOAT_EQ(b->visDist, 50);
    EXPECT_FLOAT_EQ(b->burbleFrequency, 4);
    EXPECT_FLOAT_EQ(b->burbleThreshold, -1);
    // More than 32 frames: the 32-frame grid, so the flip book never takes a modulo by 0.
    EXPECT_EQ(b->layers[0].columns, 8);
    EXPECT_EQ(b->layers[1].columns, 2);
    EXPECT_EQ(b->internalFlags & kPartInfoVelocityJitter, kPartInfoVelocityJitter);
}

TEST_F(Particles, ColourTableFromRedToBlue) {
    // The table has one entry per time unit with both ends included, so a change over 10 units
    // takes 11 entries of three bytes. Entry 0 is the red start and entry 10, at bytes 30 to 32,
    // is the blue end.
    system("c", "StartColor 255 0 0\nBeColor1 0 0 255\nByTime1 10\n");
    system("white", "FadeOutBy 5\n");
    ASSERT_TRUE(load());
    const ParticleSystemInfo* c = info("c");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->colorTableLength, 11);
    EXPECT_EQ(c->colorTable[0], 255);
    EXPECT_EQ(c->colorTable[2], 0);
    EXPECT_EQ(c->colorTable[30], 0);
    EXPECT_EQ(c->colorTable[32], 255);
    // Byte 17 is the blue of entry 5, halfway along. A bound of 100 leaves room for rounding
    // around the middle value of 127.
    EXPECT_GT(c->colorTable[5 * 3 + 2], 100);
    const ParticleSystemInfo* w = info("white");
    // Without any colour change the table shrinks to the start colour alone.
    ASSERT_EQ(w->colorTableLength, 1);
    EXPECT_EQ(w->colorTable[0], 255);  // a black start colour reads as white
}

TEST_F(Particles, MissingNamesAndTheSortedList) {
    // The files are written out of order, so the order checked below has to come from the sort
    // after loading.
    system("zeta", "");
    system("Alpha", "");
    system("mid", "");
    ASSERT_TRUE(load());
    ASSERT_EQ(partSystemInfoCount(), 3);
    // Compared without regard to case, since the case in which a name is stored is not part of
    // what is promised.
    EXPECT_STRCASEEQ(partSystemInfoAt(0)->name, "tp/Alpha.part");
    EXPECT_STRCASEEQ(partSystemInfoAt(2)->name, "tp/zeta.part");
    // A leading "fx/" is accepted as well, and in any case.
    EXPECT_NE(partGetSystemInfo("FX/TP/ZETA.PART"), nullptr);
    EXPECT_EQ(partGetSystemInfo("tp/none.part"), nullptr);
    EXPECT_TRUE(warned("PART: Failed to get system tp/none.part"));
    // Creation reports a missing definition with a message of its own, and it leaves no half-made
    // system in the live list.
    EXPECT_EQ(make("none"), nullptr);
    EXPECT_TRUE(warned("PART: Can't find tp/none.part"));
    EXPECT_EQ(partLiveCount(), 0);
}

TEST_F(Particles, TheCacheIsWrittenAndReadBack) {
    system("cached", "NewPerFrame 3\nBlend_mode Multiply\n");
    ASSERT_TRUE(load());
    ASSERT_TRUE(std::filesystem::exists(dir.file("data/bin/particles.bin")));
    // With the text gone the cache still holds it.
    std::filesystem::remove(dir.file("data/fx/tp/cached.part"));
    fileResetForTests();
    fileDataDirInit();
    // Called directly rather than through load(), which would delete the very cache under test.
    ASSERT_TRUE(partPreloadSystems());
    const ParticleSystemInfo* p = info("cached");
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->newPerFrame[0], 3);
    EXPECT_EQ(p->blendMode, kPartBlendMultiply);

    // "nofx" reads the one generic file, without the cache.
    put("data/fx/Generic/Generic_pow.part", "System\nNewPerFrame 1\nEnd\n");
    g_gameVars.nofx = 1;
    ASSERT_TRUE(partPreloadSystems());
    g_gameVars.nofx = 0;
    // The count of 1 shows that the new list replaces the earlier one: "cached" is no longer in
    // it.
    ASSERT_EQ(partSystemInfoCount(), 1);
    EXPECT_NE(partGetSystemInfo("Generic/Generic_pow.part"), nullptr);
}

// The in-place texts hold 127 and 63 characters: a longer one is a parse error and keeps its
// start, the rest of the definition still loads.
TEST_F(Particles, TextsKeepTheirLimits) {
    // "given" is the number of characters written, "kept" the number expected in the record, and
    // "error" tells whether the parser has to complain. Each field is tried at its exact limit and
    // beyond it.
    struct Case {
        const char* keyword;
        size_t given, kept;
        bool error;
    };
    const Case cases[] = {
        {"DieLikeThis", 127, 127, false}, {"DieLikeThis", 200, 127, true},
        {"TextureName", 63, 63, false},   {"TextureName", 64, 63, true},
        {"TextureName2", 63, 63, false},  {"TextureName2", 90, 63, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " of " + std::to_string(c.given));
        const std::string text(c.given, 'v');
        system("t", std::string(c.keyword) + " " + text + "\nNewPerFrame 4\n");
        // The message of the case before would otherwise still be found in a case that expects
        // none.
        errors.clear();
        EXPECT_EQ(load(), !c.error) << "a parse error makes the load report failure";
        EXPECT_EQ(errors.saw("string parameter is too long"), c.error);
        const ParticleSystemInfo* p = info("t");
        ASSERT_NE(p, nullptr);
        // The keyword is turned into a std::string because comparing two const char pointers with
        // == would compare addresses.
        const char* stored = std::string(c.keyword) == "DieLikeThis" ? p->dieLikeThis
                             : std::string(c.keyword) == "TextureName" ? p->textureName[0]
                                                                       : p->textureName[1];
        EXPECT_EQ(std::string(stored), text.substr(0, c.kept));
        EXPECT_FLOAT_EQ(p->newPerFrame[0], 4);
        // Freed at the very end of the round, since p and stored point into the definitions. The
        // next round loads "t" afresh.
        partFreeSystemInfos();
    }
}

// ---- Creation and emission ----

TEST_F(Particles, PowerCapacityAndEmission) {
    // A firstEmission of -1 means that the count after the first update is not checked.
    struct Case {
        const char* text;
        int power;
        int capacity;
        int firstEmission;
    };
    // The capacities fit emission times FadeOutBy, plus the burst, plus 10. Power 5 lies halfway
    // between 10 and 2 and gives 6 per update, so 6 * 30 + 10 = 190. MoveScale or burble adds 200:
    // 5 + 10 + 200 = 215 and 30 + 10 + 200 = 240. The second row would need 3010 and is cut to
    // 1500, and the negative ones end at 1.
    const Case cases[] = {
        {"NewPerFrame 10 2\nFadeOutBy 30\n", 5, 190, 6},
        {"NewPerFrame 1\nFadeOutStart 2900\nFadeOutBy 3000\n", 10, 1500, 1},
        {"Burst 5\nFadeOutBy 30\n", 10, 15, 5},
        {"Burst 5\nFadeOutBy 30\nMoveScale 1\n", 10, 215, 5},
        {"NewPerFrame 1\nFadeOutBy 30\nBurbleAmplitude 1\n", 10, 240, -1},
        // Negative counts leave room for one particle at least.
        {"NewPerFrame 1\nFadeOutBy -100\n", 10, 1, -1},
        {"Burst -50\nFadeOutBy 10\n", 10, 1, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) system("p" + std::to_string(i), cases[i].text);
    ASSERT_TRUE(load());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        ParticleSystem* s = make("p" + std::to_string(i), cases[i].power);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->capacity, cases[i].capacity);
        partUpdateSystem(s, 1, 1);
        if (cases[i].firstEmission >= 0) {
            EXPECT_EQ(s->count, cases[i].firstEmission);
        }
        // Each system is killed before the next is made, so the checks after the loop can demand
        // an empty live list and a particle heap with no chunk in use.
        partKillSystem(s);
    }
    EXPECT_EQ(partLiveCount(), 0);
    EXPECT_EQ(vhStats().usedChunks, 0);
}

TEST_F(Particles, FractionsCarryBetweenUpdates) {
    // A lifetime of 1000 outlasts the 50 updates, so no particle dies and the count equals the
    // total emitted.
    system("slow", "NewPerFrame 0.4\nFadeOutBy 1000\n");
    ASSERT_TRUE(load());
    ParticleSystem* s = make("slow");
    ASSERT_NE(s, nullptr);
    std::vector<int> counts;
    for (int i = 0; i < 50; ++i) {
        partUpdateSystem(s, 1, 1);
        counts.push_back(s->count);
    }
    // 50 * 0.4 is 20. Were the fraction dropped at each update, nothing would ever be emitted.
    EXPECT_NEAR(counts.back(), 20, 1);
    // Five updates bring 5 * 0.4 = 2 particles. Checking every stretch shows that the emission is
    // spread evenly and does not arrive in one lump.
    for (size_t i = 5; i < counts.size(); i += 5) EXPECT_NEAR(counts[i] - counts[i - 5], 2, 1) << i;
}

TEST_F(Particles, TheBudgetAlwaysLeavesOneOrTwo) {
    system("b", "NewPerFrame 10\nFadeOutBy 100\n");
    ASSERT_TRUE(load());
    g_gameVars.maxparticles = 100;
    // The global count is set by hand to the full budget, so there is nothing left for either
    // system.
    partSetGlobalParticleCount(100);
    ParticleSystem* one = make("b");
    // The 2 passed as showWhenTouched raises the minimum for this system from one particle to two.
    ParticleSystem* two = make("b", 10, 2);
    run(one, 3);
    run(two, 3);
    EXPECT_EQ(one->count, 1);
    EXPECT_EQ(two->count, 2);
    // 100 - 95 leaves 5, so the ten particles due in this update are cut to five.
    partSetGlobalParticleCount(95);
    ParticleSystem* some = make("b");
    partUpdateSystem(some, 1, 1);
    EXPECT_EQ(some->count, 5);  // what is left of the budget
}

TEST_F(Particles, KillOnZeroEndsAfterTheLastParticle) {
    // Both systems send out the same burst, and only the first has KillOnZero. Updating them side
    // by side shows that the setting alone makes the difference.
    system("k", "KillOnZero 1\nBurst 10\nFadeOutBy 5\n");
    system("keep", "Burst 10\nFadeOutBy 5\n");
    ASSERT_TRUE(load());
    ParticleSystem* s = make("k");
    ParticleSystem* keep = make("keep");
    int updates = 0, alive = 1;
    // The bound of 20 keeps the loop finite if the system should fail to end.
    while (alive && updates < 20) {
        alive = partUpdateSystem(s, 1, 1);
        partUpdateSystem(keep, 1, 1);
        ++updates;
        if (updates < 5) {
            EXPECT_TRUE(alive);
        }
    }
    EXPECT_EQ(updates, 5);  // the burst dies in its fifth update, which ends the system
    EXPECT_EQ(keep->count, 0);
    // Without KillOnZero an empty system goes on reporting that it is alive.
    EXPECT_EQ(partUpdateSystem(keep, 1, 1), 1);
    // Stopping ends even a system that would wait for more.
    partStopSystem(keep, keep->id);
    EXPECT_EQ(partUpdateSystem(keep, 1, 1), 0);
}

// Ids and records: a handle is good only for a record of the pool still carrying its id; a
// pointer from elsewhere is refused without being read.
TEST_F(Particles, OnlyPoolRecordsWithTheirIdAreValid) {
    system("v", "NewPerFrame 1\nFadeOutBy 5\n");
    ASSERT_TRUE(load());
    ParticleSystem* s = make("v");
    const int id = s->id;
    EXPECT_TRUE(partSystemValid(s, id));
    EXPECT_FALSE(partSystemValid(s, id + 1));
    // The buffer has the size and alignment of a record but lies outside the pool. Filled with
    // 0xff its id would read as -1, the very id passed below, so a check that merely compared ids
    // would accept it.
    alignas(ParticleSystem) static unsigned char foreign[sizeof(ParticleSystem)];
    std::memset(foreign, 0xff, sizeof foreign);
    EXPECT_FALSE(partSystemValid(reinterpret_cast<ParticleSystem*>(foreign), -1));
    partKillSystem(s);
    // The pool slot may still exist after the kill, so it is the id that has to stop matching.
    EXPECT_FALSE(partSystemValid(s, id));
}

TEST_F(Particles, StoppingFadesAtOnceWhenAsked) {
    // The fade starts at age 50 and ends at 60, while ten updates bring the oldest particle to an
    // age of about 10. The jump on stopping is therefore easy to tell from normal ageing.
    system("f", "NewPerFrame 2\nFadeOutStart 50\nFadeOutBy 60\nFlags FadeImmediatelyOnDeath\n");
    ASSERT_TRUE(load());
    ParticleSystem* s = make("f");
    run(s, 10);
    const int id = s->id;
    partStopSystem(s, id + 1);  // a stale id changes nothing
    EXPECT_FALSE(s->dying);
    partStopSystem(s, id);
    EXPECT_TRUE(s->dying);
    // Stopping cuts the emission at once, although the particles already out still play their
    // fade.
    EXPECT_FLOAT_EQ(s->newPerFrame, 0);
    partUpdateSystem(s, 1, 1);
    for (int k = 0; k < s->count; ++k) EXPECT_GE(at(s, k).age, 50);
    // From age 50 no more than ten units are left until 60, so twelve updates are enough to lose
    // the last particle and end the system.
    EXPECT_EQ(run(s, 12), 0);
}

TEST_F(Particles, ExpandTypeTwoGoesBackAndForth) {
    // The two definitions differ only in ExpandType. Each has a single particle that outlives the
    // 20 updates, so at(s, 0) is the same particle throughout.
    system("e", "NewPerFrame 0\nBurst 1\nFadeOutBy 100\nStartSize 1\nEndSize 3\nExpandRate 0.5\nExpandType 2\n");
    system("held", "Burst 1\nFadeOutBy 100\nStartSize 1\nEndSize 3\nExpandRate 0.5\nExpandType 1\n");
    ASSERT_TRUE(load());
    ParticleSystem* s = make("e");
    ParticleSystem* held = make("held");
    std::vector<float> sizes;
    for (int i = 0; i < 20; ++i) {
        partUpdateSystem(s, 1, 1);
        partUpdateSystem(held, 1, 1);
        sizes.push_back(at(s, 0).size);
    }
    EXPECT_FLOAT_EQ(*std::max_element(sizes.begin(), sizes.end()), 3);
    // The first five sizes are skipped. The minimum of 1 then has to come from shrinking back and
    // not from the start size.
    EXPECT_FLOAT_EQ(*std::min_element(sizes.begin() + 5, sizes.end()), 1);
    // Up to 3 by the fourth update, down to 1 by the ninth, up again after.
    EXPECT_FLOAT_EQ(sizes[3], 3);
    EXPECT_FLOAT_EQ(sizes[8], 1);
    EXPECT_GT(sizes[11], 1);
    // Type 1 grows to EndSize and holds it.
    EXPECT_FLOAT_EQ(at(held, 0).size, 3);
}

TEST_F(Particles, EmitterShapes) {
    system("ring", "Burst 50\nFadeOutBy 10\nEmissionType 2\nEmissionRadius 4\nEmissionHeight 2\n");
    system("sphere", "Burst 50\nFadeOutBy 10\nEmissionType 4\nEmissionRadius 3\n");
    system("line", "Burst 5\nFadeOutBy 10\nEmissionType 5\n");
    system("unknown", "Burst 3\nFadeOutBy 10\nEmissionType 9\n");
    ASSERT_TRUE(load());
    const Vec3 origin = {10, 0, 0};
    // The emitter is moved between creation and the first update, because particles take their
    // place when they are emitted. Row 3 of the matrix is the position, and otherPos is the far
    // end used by the line shape.
    auto placed = [&](const char* name) {
        ParticleSystem* s = make(name);
        copyVec3(s->emitterMat[3], origin);
        setVec3(s->otherPos, 20, 0, 0);
        return s;
    };
    ParticleSystem* ring = placed("ring");
    ParticleSystem* sphere = placed("sphere");
    ParticleSystem* line = placed("line");
    ParticleSystem* unknown = placed("unknown");
    for (ParticleSystem* s : {ring, sphere, line, unknown}) partUpdateSystem(s, 0, 1);
    ASSERT_EQ(ring->count, 50);
    for (int k = 0; k < ring->count; ++k) {
        const Particle& p = at(ring, k);
        // The ring lies flat around the emitter at x = 10, so its radius of 4 is measured in x and
        // z, while the height spreads the particles over y from 0 up to but not including 2.
        EXPECT_NEAR(std::hypot(p.position[0] - 10, p.position[2]), 4, 1e-4);
        EXPECT_GE(p.position[1], 0);
        EXPECT_LT(p.position[1], 2);
    }
    for (int k = 0; k < sphere->count; ++k) {
        Vec3 d;
        subVec3(at(sphere, k).position, origin, d);
        // Points lie on the surface of the sphere. Points inside it would give distances below 3.
        EXPECT_NEAR(lengthVec3(d), 3, 1e-4);
    }
    ASSERT_EQ(line->count, 5);
    // Five particles share the stretch from 10 to 20 in steps of 10 / 5 = 2, giving 10, 12, 14, 16
    // and 18. The far end itself is not reached.
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(at(line, k).position[0], 10 + 2 * k, 1e-4);
    // An unknown type does not take over the emitter's position: x stays 0, not 10.
    for (int k = 0; k < unknown->count; ++k) EXPECT_FLOAT_EQ(at(unknown, k).position[0], 0);
}

TEST_F(Particles, RandomHelpersStayInRange) {
    // "Up to -1" is up to 1, not a remainder by 0.
    std::map<int, int> seen;
    // 300 draws make it likely that each of the three possible values turns up, so a wrong range
    // would show.
    for (int i = 0; i < 300; ++i) ++seen[partRandomUpTo(-1)];
    for (const auto& [v, n] : seen) EXPECT_TRUE(v >= -1 && v <= 1) << v;
    EXPECT_EQ(partRandomUpTo(0), 0);
    // INT32_MIN has no positive counterpart in an int, so a limit made positive by plain negation
    // would overflow here.
    for (int i = 0; i < 100; ++i) EXPECT_LE(std::abs(partRandomUpTo(INT32_MIN)), INT32_MAX);
    // The value noise wraps as unsigned arithmetic: finite and in -1..1 everywhere.
    for (float t : {0.f, 0.5f, 7.25f, 1e6f, -3.5f, 2.1e9f, -2.1e9f}) {
        // The largest inputs lie close to the ends of the 32-bit range, where stepping to a
        // neighbouring lattice point or multiplying it would overflow signed integers.
        const float v = partValueNoise(t);
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(v, -1.f);
        EXPECT_LE(v, 1.f);
    }
}

// ---- Sort, fade and vertices ----

TEST_F(Particles, SortFarFirstAndTiesByHigherId) {
    system("s", "NewPerFrame 1\nFadeOutBy 10\n");
    system("biased", "NewPerFrame 1\nFadeOutBy 10\nSortBias 10000\n");
    ASSERT_TRUE(load());
    // The sort compares squared distances less the bias: 25 for the near one, 250000 for the far
    // one, 2500 for both ties and 30000 for the biased one. No update is run, since the emitter
    // positions are enough.
    ParticleSystem* nearOne = make("s");
    ParticleSystem* farOne = make("s");
    ParticleSystem* tieA = make("s");
    ParticleSystem* tieB = make("s");
    ParticleSystem* biased = make("biased");
    setVec3(nearOne->emitterMat[3], 0, 0, -5);
    setVec3(farOne->emitterMat[3], 0, 0, -500);
    setVec3(tieA->emitterMat[3], 0, 0, -50);
    // Same distance as tieA but sideways, so the tie holds only if real distance is compared and
    // not depth along the view.
    setVec3(tieB->emitterMat[3], 50, 0, 0);
    setVec3(biased->emitterMat[3], 0, 0, -200);  // 40000 - 10000 sorts below 500²
    std::vector<ParticleSystem*> order;
    // The sort hands back the head of the relinked list, which is followed through next.
    for (ParticleSystem* s = partSortByDistance(partLiveList()); s; s = s->next) order.push_back(s);
    EXPECT_EQ(order, (std::vector<ParticleSystem*>{farOne, biased, tieB, tieA, nearOne}));
}

TEST_F(Particles, DistanceFadeAndFrustum) {
    system("v", "Burst 1\nFadeOutBy 100\nVisDist 100\nStartSize 1\n");
    ASSERT_TRUE(load());
    // A view matrix looking down -z from the origin, with a 90-degree view.
    gfxViewReset();
    rdrSetPerspective(90.0f, 90.0f, 1.0f, 10000.0f, false);
    struct Case {
        Vec3 pos;
        float factor;
    };
    // Beyond VisDist the factor falls in a straight line over a further fifth: at 110 it is 1 - 10
    // / 20 = 0.5, and at 120 it reaches 0. The last position is within range but outside the view.
    const Case cases[] = {
        {{0, 0, -50}, 1},    {{0, 0, -110}, 0.5f}, {{0, 0, -120}, 0},
        {{0, 0, -200}, 0},   {{0, 0, 50}, 0},  // behind the camera
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos[2]);
        ParticleSystem* s = make("v");
        copyVec3(s->emitterMat[3], c.pos);
        partUpdateSystem(s, 1, 1);
        // The function may go below zero past the end of the fade, so the result is clamped before
        // it is compared.
        EXPECT_NEAR(std::max(0.f, partCalculatePerformanceAlphaFade(s)), c.factor, 0.02f);
        partKillSystem(s);
    }
}

TEST_F(Particles, RibbonQuadsShareEdges) {
    // The two definitions differ only in the Ribbon flag. The velocity along x keeps successive
    // particles apart, so equal vertices cannot come about by chance.
    system("r", "NewPerFrame 1\nFadeOutBy 100\nStartSize 1\nInitialVelocity 1 0 0\nFlags Ribbon\n");
    system("q", "NewPerFrame 1\nFadeOutBy 100\nStartSize 1\nInitialVelocity 1 0 0\n");
    ASSERT_TRUE(load());
    for (const char* name : {"r", "q"}) {
        SCOPED_TRACE(name);
        ParticleSystem* s = make(name);
        run(s, 3);
        ASSERT_EQ(s->count, 3);
        // Each particle takes four vertices, with three floats of position and four bytes of
        // colour per vertex. partBuildVertices is given no sizes, so the caller has to provide
        // count * 12 floats and count * 16 bytes.
        std::vector<float> pos(size_t(s->count) * 12);
        std::vector<uint8_t> col(size_t(s->count) * 16);
        partBuildVertices(s, pos.data(), col.data(), 1, 1);
        const bool ribbon = std::strcmp(name, "r") == 0;
        // The first quad has no predecessor, so the comparison begins with the second.
        for (int k = 1; k < 3; ++k) {
            const float* quad = pos.data() + k * 12;
            const float* prev = quad - 12;
            // Vertices 2 and 3 of a ribbon quad are the previous quad's 0 and 1.
            const bool shared = std::equal(quad + 6, quad + 12, prev);
            EXPECT_EQ(shared, ribbon) << k;
        }
        // Vertex v belongs to particle v / 4, and the fourth colour byte carries that particle's
        // alpha.
        for (int v = 0; v < 12; ++v) EXPECT_EQ(col[size_t(v) * 4 + 3], at(s, v / 4).alpha);
        partKillSystem(s);
    }
}

TEST_F(Particles, StreakTailAlongTheVelocity) {
    system("st", "Burst 1\nFadeOutBy 100\nStartSize 0.5\nInitialVelocity 2 0 0\nStreakType 1\nStreakScale 3\n");
    ASSERT_TRUE(load());
    ParticleSystem* s = make("st");
    partUpdateSystem(s, 1, 1);
    float pos[12];
    uint8_t col[16];
    partBuildVertices(s, pos, col, 1, 1);
    // Vertices 0 and 1 form the head and 2 and 3 the tail. The middle of each pair takes the width
    // of the streak out of the measurement.
    const float headX = (pos[0] + pos[3]) / 2, tailX = (pos[6] + pos[9]) / 2;
    EXPECT_NEAR(headX - tailX, 6, 1e-3);  // velocity 2 times the scale 3, trailing behind
}

TEST_F(Particles, ThePassQueuesOneDrawPerVisibleSystemBetweenItsBrackets) {
    system("add", "NewPerFrame 2\nFadeOutBy 100\nStartSize 1\nBlend_mode Additive\n");
    // This system is placed at 500 with a VisDist of 10. It stays alive and emits, but it must not
    // lead to a draw command.
    system("far", "NewPerFrame 2\nFadeOutBy 100\nVisDist 10\n");
    ASSERT_TRUE(load());
    gfxViewReset();
    rdrSetPerspective(90.0f, 90.0f, 1.0f, 10000.0f, false);
    ParticleSystem* add = make("add");
    setVec3(add->emitterMat[3], 0, 0, -20);
    ParticleSystem* far = make("far");
    setVec3(far->emitterMat[3], 0, 0, -500);
    gfxtest::queueRecorderStart();
    std::vector<std::pair<int, std::vector<unsigned char>>> cmds;
    // Two passes are run: the first emits and draws two particles of "add", and the second brings
    // them to four.
    ASSERT_EQ(partDrawAllSystems(), 1);
    ASSERT_EQ(partDrawAllSystems(), 1);
    // The bytes of each command are copied inside the callback, so they can be examined after the
    // recorder has stopped.
    gfxtest::queueRecorderTake([&](int id, const unsigned char* p, std::size_t n) {
        cmds.emplace_back(id, std::vector<unsigned char>(p, p + n));
    });
    gfxtest::queueRecorderStop();
    std::vector<int> ids;
    for (const auto& c : cmds) ids.push_back(c.first);
    EXPECT_EQ(ids, (std::vector<int>{RDRCMD_PARTICLES_BEGIN, RDRCMD_DRAW_PARTICLE_SYSTEM, RDRCMD_PARTICLES_END,
                                     RDRCMD_PARTICLES_BEGIN, RDRCMD_DRAW_PARTICLE_SYSTEM, RDRCMD_PARTICLES_END}));
    RtParticleSystemCmd draw;
    // Command 4 is the draw of the second pass, as each pass queues begin, draw and end. The
    // vertex data follow the struct in the same command, which is why the size is checked
    // separately below.
    std::memcpy(&draw, cmds[4].second.data(), sizeof draw);
    EXPECT_EQ(draw.count, 4);
    EXPECT_EQ(draw.flags & kRtParticleBlendMask, uint32_t(kPartBlendAdditive));
    EXPECT_EQ(draw.flags & kRtParticleMatrix, 0u);
    // The indices travel as a pointer to the shared table and are not copied into each command.
    EXPECT_EQ(draw.indices, partSharedIndices());
    EXPECT_GE(cmds[4].second.size(), rtParticleCmdSize(4));
    // This 4 is not the draw count above: it is two particles of "add" plus two of the undrawn
    // "far", all from the first pass.
    EXPECT_EQ(partGlobalParticleCount(), 4);  // what the second pass counted before its emission
    g_gameVars.noparticles = 1;
    EXPECT_EQ(partDrawAllSystems(), 0);
    g_gameVars.noparticles = 0;

    // "stopinactivedisplay" with the window inactive: the brackets, no draw, and the systems
    // still run. Either alone draws.
    struct Case {
        int stop;
        bool inactive, drawn;
    };
    // The first case sets both conditions, and the other two set one each.
    for (const Case& c : {Case{1, true, false}, Case{1, false, true}, Case{0, true, true}}) {
        SCOPED_TRACE(std::to_string(c.stop) + (c.inactive ? " inactive" : " active"));
        g_stopInactiveDisplay = c.stop;
        g_gameWindow.inactive = c.inactive;
        const float ageBefore = add->age;
        gfxtest::queueRecorderStart();
        ASSERT_EQ(partDrawAllSystems(), 1);
        ids.clear();
        gfxtest::queueRecorderTake([&](int id, const unsigned char*, std::size_t) { ids.push_back(id); });
        gfxtest::queueRecorderStop();
        g_stopInactiveDisplay = 0;
        g_gameWindow.inactive = false;
        std::vector<int> want{RDRCMD_PARTICLES_BEGIN, RDRCMD_PARTICLES_END};
        if (c.drawn) want.insert(want.begin() + 1, RDRCMD_DRAW_PARTICLE_SYSTEM);
        EXPECT_EQ(ids, want);
        EXPECT_GT(add->age, ageBefore);
    }
}

TEST_F(Particles, SharedBuffersAreBuiltOnce) {
    const uint32_t* idx = partSharedIndices();
    const float* uv = partSharedTexCoords();
    ASSERT_NE(idx, nullptr);
    // Each quad has six indices over four vertices, and the second quad repeats the pattern with 4
    // added.
    EXPECT_EQ(std::vector<uint32_t>(idx, idx + 12), (std::vector<uint32_t>{2, 0, 1, 1, 3, 2, 6, 4, 5, 5, 7, 6}));
    // The pattern ends on the third vertex of its quad. For the last quad, which starts at
    // vertices - 4, that is vertices - 2.
    EXPECT_EQ(idx[kPartMaxParticles * 6 - 1], uint32_t(kPartSharedVertices - 2));
    EXPECT_EQ(std::vector<float>(uv, uv + 8), (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}));
}

// ---- The heap ----

class Heap : public ::testing::Test {
protected:
    // The heap holds the addresses of its owners, which are local variables of the test body. It
    // is emptied here so that a later compaction cannot write to variables that are gone.
    void TearDown() override { vhReset(); }
};

// A request larger than a standard block gets a block sized for it, while small ones share blocks
// of kVhBlockSize.
TEST_F(Heap, LargeRequestsGetABlockOfTheirOwn) {
    void* small = nullptr;
    void* big = nullptr;
    ASSERT_EQ(vhAlloc(100, &small), 1);
    ASSERT_EQ(vhAlloc(2000000, &big), 1);
    EXPECT_EQ(vhBlockSizeOf(small), kVhBlockSize);
    EXPECT_GE(vhBlockSizeOf(big), 2000000u + vhChunkOverhead());
    // The upper bound allows for a second chunk header and some rounding, but not for a block
    // grown to a multiple of the standard size.
    EXPECT_LT(vhBlockSizeOf(big), 2000000u + 2 * vhChunkOverhead() + 256);
    EXPECT_EQ(vhStats().blocks, 2);
    // Writing every byte of the request would damage the neighbouring chunk data if the block were
    // too small, and vhCheck would then find it.
    std::memset(big, 0xab, 2000000);
    vhFree(&big);
    // vhFree takes the address of the owner and clears it.
    EXPECT_EQ(big, nullptr);
    EXPECT_TRUE(vhCheck());
}

TEST_F(Heap, CompactionRepointsOwnersAndKeepsBytes) {
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    ASSERT_TRUE(vhAlloc(64, &a) && vhAlloc(64, &b) && vhAlloc(64, &c));
    std::memset(c, 0x5c, 64);
    // The address is remembered because freeing sets b to null.
    void* middle = b;
    vhFree(&b);
    // The two free chunks are the gap left by b and the unused rest of the block.
    EXPECT_EQ(vhStats().freeChunks, 2);
    vhCompact();
    // Compaction slides c down into the gap. The heap rewrites the variable c itself, so a plain
    // copy of the pointer made earlier would be stale.
    EXPECT_EQ(c, middle);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(static_cast<unsigned char*>(c)[i], 0x5c);
    EXPECT_EQ(vhStats().freeChunks, 1);
    EXPECT_TRUE(vhCheck());
    // Freed chunks merge with both neighbours: one free chunk fills the block again.
    vhFree(&a);
    vhFree(&c);
    EXPECT_EQ(vhStats().usedChunks, 0);
    EXPECT_EQ(vhStats().freeChunks, 1);
    // When the largest free chunk equals all free bytes, nothing is left split up.
    EXPECT_EQ(vhStats().largestFree, vhStats().freeBytes);
    EXPECT_TRUE(vhCheck());
}

// Random allocations, frees and compactions: every owner keeps its own bytes.
TEST_F(Heap, RandomUseKeepsBytesAndOwners) {
    constexpr int kOwners = 200;
    // The vector keeps its size for the whole test. Growing it would move the elements whose
    // addresses the heap has stored.
    std::vector<void*> owners(kOwners, nullptr);
    std::vector<std::size_t> sizes(kOwners, 0);
    std::mt19937 rng(7);
    // Byte k of owner i is i + k modulo 256, so data shifted by a few bytes or mixed up with a
    // neighbour's is noticed.
    auto fill = [&](int i) {
        for (std::size_t k = 0; k < sizes[size_t(i)]; ++k) static_cast<uint8_t*>(owners[size_t(i)])[k] = uint8_t(i + k);
    };
    auto intact = [&](int i) {
        for (std::size_t k = 0; k < sizes[size_t(i)]; ++k)
            if (static_cast<uint8_t*>(owners[size_t(i)])[k] != uint8_t(i + k)) return false;
        return true;
    };
    for (int step = 0; step < 3000; ++step) {
        const int i = int(rng() % kOwners);
        if (owners[size_t(i)]) {
            // Checked just before the release, which covers all the moves and writes since the
            // block was filled.
            ASSERT_TRUE(intact(i)) << step;
            vhFree(&owners[size_t(i)]);
        } else {
            // About one request in fifty may reach 1500000 bytes and so need a large block, while
            // the rest stay at 20000 or below. The 1 + keeps the size from being zero.
            sizes[size_t(i)] = 1 + rng() % (rng() % 50 == 0 ? 1500000 : 20000);
            ASSERT_EQ(vhAlloc(sizes[size_t(i)], &owners[size_t(i)]), 1);
            fill(i);
        }
        // 97 has no common rhythm with the random steps, so compaction meets many different
        // layouts.
        if (step % 97 == 0) {
            vhCompact();
            ASSERT_TRUE(vhCheck()) << step;
        }
    }
    vhCompact();
    ASSERT_TRUE(vhCheck());
    for (int i = 0; i < kOwners; ++i)
        if (owners[size_t(i)]) {
            EXPECT_TRUE(intact(i)) << i;
        }
}

}  // namespace
