// Combining: the partner test, the chance by the level difference (the last entry past the end)
// and by the booster level, the countdown that holds the Combine button, the request's bits,
// the server's answer only while waiting, and the flights that play success and failure.
#include "economy/enhcombine.h"

#include <gtest/gtest.h>

#include "app/mainloop.h"
#include "managefixture.h"
#include "protocol/mapcmds.h"

namespace {

using managetest::ManageFixture;

// Adds two helpers to the shared fixture. Panel state is reached through combineState(), which
// returns a reference, so the tests can force a countdown or a state by hand. The table-driven
// tests call TearDown then SetUp at the top of each case, so no case sees what the one before it
// left behind, and the last SetUp is paired with gtest's own TearDown.
class EnhCombine : public ManageFixture {
protected:
    // Combine mode on the power with the first chosen from slot 0.
    Boost* chooseFirst(int level, const BasePower* def = nullptr) {
        Boost* b = slot(0, level, def);
        combineSpecEnterCombineMode(power, 10, 20);
        // Evaluation works from what the character holds at the time of the call. Partners given
        // before this helper are seen by its second evaluation; a test that stocks one afterwards
        // has to call combineEvaluate again before choosing it.
        combineEvaluate(&c);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions
        // returning void.
        EXPECT_TRUE(combineChooseFirst(&c, b, 100, 200, 0.5f));
        combineEvaluate(&c);
        return b;
    }
    // Frames of dt ticks until the state is reached or the frames run out.
    void frames(int count, float dt = 1) {
        // electricFlash_Update takes no argument, so the tick length is set globally as well as
        // passed to the other two.
        TIMESTEP = dt;
        // All count frames run, so callers pass enough of them and check the state afterwards.
        for (int i = 0; i < count; ++i) {
            combineStepMoves(dt);
            combineSpecFinishResult(&c, dt);
            electricFlash_Update();
        }
    }
};

TEST_F(EnhCombine, TheChanceIsIndexedByTheLevelDifferenceAndTheLastEntryServesPastTheEnd) {
    // The sign of the difference does not matter: 24 with 29 and 29 with 24 both give 0.42. A
    // combine counts as a level, so 28 with one combine stands for 29 and gives the same 0.42.
    // Levels 5 and 29 differ by 24, which falls to the last entry, 0.3.
    struct Case {
        int first, second, secondCombines;
        float chance;
    } cases[] = {{24, 29, 0, 0.42f}, {29, 24, 0, 0.42f}, {24, 24, 0, 0.95f}, {24, 28, 1, 0.42f}, {5, 29, 0, 0.3f}};
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        chooseFirst(k.first);
        stock(3, k.second, nullptr, k.secondCombines);
        combineEvaluate(&c);
        ASSERT_EQ(combineState().state, kCombineChooseSecond);
        // The last argument is true for a partner from the inventory; a partner slotted in the
        // power is passed with false.
        ASSERT_TRUE(combineChooseSecond(&c, c.boosts[3], 0, 0, 1, true));
        EXPECT_FLOAT_EQ(combineChance(), k.chance) << k.first << " and " << k.second;
    }
    // A booster's chance is by the first's booster level.
    TearDown();
    SetUp();
    hold(&booster, 2);
    chooseFirst(20, &boosterBase)->iNumCombines = 1;
    // The combine count is set on the slotted boost and on the one the state points to, before the
    // booster is chosen and the chance read.
    combineState().first->iNumCombines = 1;
    combineEvaluate(&c);
    ASSERT_EQ(combineState().state, kCombineChooseSecond);
    combineChooseBooster(&booster, 0, 0);
    EXPECT_FLOAT_EQ(combineChance(), 0.6f);
}

TEST_F(EnhCombine, TheFirstHasAPartnerInThePowerTheInventoryOrAHeldSalvage) {
    // Captureless lambdas convert to plain function pointers, so the fixture is handed in as an
    // argument.
    struct Case {
        const char* what;
        void (*give)(ManageFixture* f);
        int state;
    } cases[] = {
        {"nothing", [](ManageFixture*) {}, kCombineChooseFirst},
        {"a slotted partner", [](ManageFixture* f) { f->slot(3, 22); }, kCombineChooseSecond},
        {"an inventory partner", [](ManageFixture* f) { f->stock(4, 22); }, kCombineChooseSecond},
        {"a partner in a locked slot", [](ManageFixture* f) { f->stock(40, 22); }, kCombineChooseFirst},
        {"a booster but nothing boostable", [](ManageFixture* f) { f->hold(&f->booster, 1); }, kCombineChooseFirst},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        // The gift has to come after SetUp and before chooseFirst, whose second evaluation decides
        // the expected state.
        k.give(this);
        chooseFirst(20);
        EXPECT_EQ(combineState().state, k.state) << k.what;
    }
    TearDown();
    SetUp();
    hold(&booster, 1);
    // The same booster as in the last row, but now the first is built on boosterBase, and that
    // alone makes it a partner.
    chooseFirst(20, &boosterBase);
    EXPECT_EQ(combineState().state, kCombineChooseSecond) << "a boostable first and a booster";
    // A power holding nothing can do nothing.
    TearDown();
    SetUp();
    // Combine mode is entered directly here because chooseFirst would put a boost in slot 0.
    combineSpecEnterCombineMode(power, 0, 0);
    combineEvaluate(&c);
    EXPECT_EQ(combineState().state, kCombineNothing);
}

TEST_F(EnhCombine, TheCountdownHoldsCombineThenTheRequestCarriesBothReferences) {
    chooseFirst(24);
    stock(3, 29);
    combineEvaluate(&c);
    ASSERT_TRUE(combineChooseSecond(&c, c.boosts[3], 0, 0, 1, true));
    EXPECT_EQ(combineState().countdown, kChanceCountdown);
    frames(10);
    // Any remainder above zero must refuse the request, so half a tick is tried before exactly
    // zero.
    combineState().countdown = 0.5f;
    EXPECT_FALSE(combineCanSubmit());
    EXPECT_FALSE(combineSubmit(&c));
    combineState().countdown = 0;
    ASSERT_TRUE(combineSubmit(&c));
    // In the packing below, a group of all ones means the value continues in a group twice as
    // wide, less what was already counted: 42 - 1 - 3 - 15 = 23, and slot 3 becomes 3 - 1 = 2.
    // Each pair is a width, then a value.
    EXPECT_EQ(combineState().state, kCombineWaiting);
    // 42 packed from width 1: 1, 11, 1111, then 23 in 8 bits. The first is slotted: bit 1, set 1
    // (1, then 0 in 2 bits), power 0 and slot 0 (0 in 1 bit each); the second is in the
    // inventory: bit 0, slot 3 (1, then 2 in 2 bits).
    expectBits({{1, 1}, {2, 3}, {4, 15}, {8, 23},
                {1, 1}, {1, 1}, {2, 0}, {1, 0}, {1, 0},
                {1, 0}, {1, 1}, {2, 2}});
}

TEST_F(EnhCombine, ABoosterSends43AndACatalyst44WithTheFirstsSlot) {
    // The salvage's name decides the id: the second row renames the booster and still expects the
    // booster request.
    struct Case {
        Salvage* salvage;
        const char* name;
        uint32_t id;
    } cases[] = {{&booster, kBoosterSalvage, CLIENTINP_BOOSTER_BOOST},
                 {&booster, "s_enhancementbooster", CLIENTINP_BOOSTER_BOOST},
                 {&catalyst, kCatalystSalvage, CLIENTINP_CATALYST_BOOST}};
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        k.salvage->pchName = k.name;
        hold(&booster, 1);
        chooseFirst(20, &boosterBase);
        combineChooseBooster(k.salvage, 0, 0);
        combineState().countdown = 0;
        ASSERT_TRUE(combineSubmit(&c)) << k.name;
        Packet* p = sentPacket();
        EXPECT_EQ(pktGetBitsPack(p, 1), k.id) << k.name;
        // Set 1, power 0, slot 0; pktEnd then proves that nothing follows them.
        for (uint32_t v : {1u, 0u, 0u}) EXPECT_EQ(pktGetBitsPack(p, 1), v) << k.name;
        EXPECT_TRUE(pktEnd(p)) << k.name;
        pktFree(p);
    }
    // The second row left the booster under its other name.
    booster.pchName = kBoosterSalvage;
}

TEST_F(EnhCombine, AReplyOutsideWaitingChangesNothing) {
    // Each state except kCombineWaiting, forced directly.
    for (int state : {kCombineNothing, kCombineChooseFirst, kCombineChooseSecond, kCombineSuccess,
                      kCombineShowResult, kCombineFailure, kCombineFailureCleanup, kCombineDone}) {
        TearDown();
        SetUp();
        chooseFirst(24);
        combineState().state = state;
        // A copy, not a reference, so the reply cannot change the value compared against.
        const CombineMove before = combineState().moves[kRingFirst];
        for (int success : {0, 1}) combineSpecReceiveResult(1, success);
        EXPECT_EQ(combineState().state, state);
        EXPECT_EQ(combineState().failFlash, 0);
        EXPECT_EQ(combineState().moves[kRingFirst].returning, before.returning) << state;
        EXPECT_EQ(combineState().resultSlot, -1) << state;
    }
}

TEST_F(EnhCombine, AFailureDropsTheRingTheServerNamed) {
    // In a failure, which is 1 for the first and 0 for its partner, be that the second or the
    // booster.
    struct Case {
        const char* what;
        bool second, booster;
        int which;
        int fallen;
        float x;
    } cases[] = {
        {"which 1 drops the first", true, false, 1, kRingFirst, 372},
        {"which 0 drops the second", true, false, 0, kRingSecond, 512},
        {"which 0 with a booster drops the booster", false, true, 0, kMoveBooster, 512},
        {"which 1 with a booster drops the first, the booster goes back", false, true, 1, kRingFirst, 372},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        hold(&booster, 1);
        chooseFirst(24, k.booster ? &boosterBase : nullptr);
        if (k.second) {
            stock(3, 25);
            combineEvaluate(&c);
            ASSERT_TRUE(combineChooseSecond(&c, c.boosts[3], 0, 0, 1, true)) << k.what;
        }
        if (k.booster) combineChooseBooster(&booster, 0, 0);
        frames(10);
        combineState().countdown = 0;
        ASSERT_TRUE(combineSubmit(&c)) << k.what;
        combineSpecReceiveResult(k.which, 0);
        const CombineState& g = combineState();
        EXPECT_EQ(g.state, kCombineFailure) << k.what;
        EXPECT_EQ(g.failFlash, kFailFlash) << k.what;
        for (int ring : {kRingFirst, kRingSecond, kMoveBooster}) {
            // Exactly one move may be returning; the kept ones must not be.
            EXPECT_EQ(g.moves[ring].returning, ring == k.fallen) << k.what << " ring " << ring;
            if (ring == k.fallen) {
                EXPECT_EQ(g.moves[ring].x, k.x) << k.what;
                EXPECT_EQ(g.moves[ring].y, 800) << k.what;
            }
        }
        // The fallen one goes, the kept one flies home, and the panel is ready again.
        frames(40);
        EXPECT_EQ(g.state, kCombineChooseFirst) << k.what;
        EXPECT_EQ(g.first, nullptr) << k.what;
        EXPECT_EQ(g.second, nullptr) << k.what;
        EXPECT_EQ(g.booster, nullptr) << k.what;
    }
}

TEST_F(EnhCombine, ACombineAnsweredOneOneEndsChoosingAgainWithTheResultInItsSlot) {
    chooseFirst(24);
    Boost* partner = slot(3, 25);
    combineEvaluate(&c);
    ASSERT_TRUE(combineChooseSecond(&c, partner, 0, 0, 1, false));
    frames(10);
    combineState().countdown = 0;
    ASSERT_TRUE(combineSubmit(&c));
    // Starts a new packet after the request, so nothingSent below covers only what the reply and
    // the flights do.
    commNewInputPacket();
    // On success 1 gives slot 3, the second's, whereas in a failure 1 drops the first.
    combineSpecReceiveResult(1, 1);
    const CombineState& g = combineState();
    EXPECT_EQ(g.state, kCombineSuccess);
    EXPECT_EQ(g.resultSlot, 3);  // the second is slotted and the server named it
    EXPECT_TRUE(g.moves[kRingFirst].returning);
    EXPECT_EQ(g.moves[kRingFirst].x, kRingX[kRingResult]);
    frames(8);
    EXPECT_EQ(g.state, kCombineShowResult);
    EXPECT_EQ(g.first, nullptr);
    EXPECT_EQ(g.second, nullptr);
    frames(200);
    EXPECT_EQ(g.state, kCombineChooseFirst);
    EXPECT_EQ(g.resultSlot, -1);
    EXPECT_TRUE(nothingSent());  // the client changed nothing of the character
    // The slot still holds the old partner pointer, since the reply only drives the panel.
    EXPECT_EQ(power->ppSlots[3], partner);
}

}  // namespace
