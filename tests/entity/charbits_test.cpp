// Character bits, named effects and team tests: bit lists ORed into the sequencer's state and
// stance sets, client-made maintained effects with ids -1, -2, ..., their removal by name, and
// the experience level against the team's.
#include "character/charbits.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "character/character.h"
#include "core/earray.h"
#include "entfixture.h"
#include "entity/clientload.h"
#include "entity/entclientsvc.h"
#include "entity/entnetfx.h"
#include "protocol/groups.h"
#include "support/entity/seqkit.h"
#include "system/loadprogress.h"

using namespace enttest;

namespace {

// Each entry is the handle and the hard flag of one delete. It is global because the fxDelete hook
// is a lambda without captures.
std::vector<std::pair<int, bool>> g_deleted;

class CharBits : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        e = entCreate();
        seq = SeqDoubles::attach(e);
        c.entity = e;
        // Added out of order on purpose: sorted, the names are Aaro_Spark, Veyra_Glow and
        // Zeth_Mist with handles 1 to 3. The handle is looked up after the sort because sorting is
        // what settles the numbers.
        for (const char* name : {"Veyra_Glow", "Aaro_Spark", "Zeth_Mist"}) fxHandlesAdd(name);
        fxHandlesSort();
        glow = fxHandleFromName("Veyra_Glow");
        savedFx = entSvcFx();
        // Replaces only the delete call in a copy of the services. The saved set goes back in
        // TearDown.
        EntFxServices fx = savedFx;
        fx.fxDelete = [](int handle, bool hard) { g_deleted.emplace_back(handle, hard); };
        entSvcSetFx(fx);
        g_deleted.clear();
        // Ids count down from the counter, so starting at 0 makes the first one -1 in every test.
        entity_SetClientFxIdCounter(0);
    }
    void TearDown() override {
        // The team is a local of the test that sets it, so the entity must drop the pointer before
        // the base class cleans up.
        e->teamup = nullptr;
        entSvcSetFx(savedFx);
        fxHandlesClear();
        verboseSetLevel(0);
        EntTest::TearDown();
    }
    // What the verbose printer writes during fn.
    template <class Fn>
    static std::string printed(Fn fn) {
        // Everything written to standard output during fn is caught, including the message of an
        // EXPECT that fails inside it. Such a failure then shows up in the compared text.
        testing::internal::CaptureStdout();
        fn();
        return testing::internal::GetCapturedStdout();
    }

    SeqDoubles seqs;
    Entity* e = nullptr;
    FakeSeq* seq = nullptr;
    Character c{};
    EntFxServices savedFx;
    int glow = 0;  // the handle of "Veyra_Glow": 2 of three sorted names
};

TEST_F(CharBits, BitListsSetBitsByWordAndKeepWhatWasSet) {
    int* bits = nullptr;
    // Bit n goes to word n / 32 at position n % 32. So 0 and 31 give 0x80000001 in word 0, 32 is
    // the lowest bit of word 1, and 895 = 27 * 32 + 31 is the top bit of word 27. The last two, -1
    // and 896, lie just outside the 28 words and must be skipped.
    for (int n : {0, 31, 32, 895, -1, 896}) eaiPush(&bits, n);
    // A bit set beforehand in a word the list doesn't touch, to show that the rest of the state is
    // kept.
    seq->data.state[5] = 0x10;
    character_OrSeqStateBits(&bits, &c);
    EXPECT_EQ(seq->data.state[0], 0x80000001u);
    EXPECT_EQ(seq->data.state[1], 1u);
    EXPECT_EQ(seq->data.state[5], 0x10u);
    EXPECT_EQ(seq->data.state[27], 0x80000000u);
    for (uint32_t w : seq->data.stance) EXPECT_EQ(w, 0u);

    int* stance = nullptr;
    // 40 = 32 + 8, so this is bit 8 of word 1, or 0x100. It must land in the stance set and leave
    // the state set alone.
    eaiPush(&stance, 40);
    character_OrSeqStanceBits(&stance, &c);
    EXPECT_EQ(seq->data.stance[1], 0x100u);
    EXPECT_EQ(seq->data.state[1], 1u);

    // A null list, a character without entity and one without sequencer change nothing.
    character_OrSeqStateBits(nullptr, &c);
    Character loose{};
    character_OrSeqStateBits(&bits, &loose);
    character_OrSeqStateBits(&bits, nullptr);
    EXPECT_EQ(seq->data.state[0], 0x80000001u);
    eaiDestroy(&bits);
    eaiDestroy(&stance);
}

TEST_F(CharBits, NamedEffectsQueueMaintainedRequestsWithClientIds) {
    Entity* t = entCreate();
    t->serverId = 412;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(entity_AddNamedFx("Veyra_Glow", e, t, 0x11223344, int(0xff0000ffu)), 0);
    ASSERT_EQ(e->netFxCount, 3);
    // The id field is read back as signed: three calls give -1, -2 and -3. Equal requests are not
    // merged, as each call gets its own entry.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(int32_t(e->netFx[i].netId), -1 - i);
    const NetFx& fx = e->netFx[0];
    EXPECT_EQ(fx.command, kNetFxMaintained);
    EXPECT_EQ(glow, 2);
    EXPECT_EQ(fx.handle, glow);
    // The request is queued on the first entity and names the second by its server id.
    EXPECT_EQ(fx.targetEnt, 412);
    EXPECT_EQ(fx.originEnt, 0);
    EXPECT_FLOAT_EQ(fx.radius, 10.0f);
    EXPECT_EQ(fx.power, 10);
    EXPECT_EQ(fx.requestFlags, 0);
    // Colours are split from the lowest byte up, so 0x11223344 starts with 0x44 and ends with
    // 0x11, and 0xff0000ff starts with 0xff followed by 0x00.
    EXPECT_EQ(fx.colors[0][0], 0x44);
    EXPECT_EQ(fx.colors[0][3], 0x11);
    EXPECT_EQ(fx.colors[1][0], 0xff);
    EXPECT_EQ(fx.colors[1][1], 0x00);

    // Unknown names queue nothing and say so, once per call.
    verboseSetLevel(1);
    // Of the five calls, the two adds and the one removal with an unknown name print a line each.
    // A null entity or a null name returns silently. An unknown name also returns 0, the same as a
    // queued effect, so the result can't be used to tell them apart.
    const std::string out = printed([&] {
        EXPECT_EQ(entity_AddNamedFx("Quiru_Haze", e, t, 0, 0), 0);
        entity_AddNamedFx("Nulo_Mark", e, t, 0, 0);
        entity_AddNamedFx("veyra_glow", nullptr, t, 0, 0);  // no entity: nothing, no message
        entity_RemoveNamedFx(e, "Quiru_Haze");
        entity_AddNamedFx(nullptr, e, t, 0, 0);
    });
    EXPECT_EQ(out,
              "FX Quiru_Haze isn't in the string table\n"
              "FX Nulo_Mark isn't in the string table\n"
              "FX Quiru_Haze isn't in the string table\n");
    EXPECT_EQ(e->netFxCount, 3);
}

TEST_F(CharBits, ClientIdsRestartAtMinusOneWhenTheyWrap) {
    // One step above the lowest int: the first call reaches INT_MIN, and counting down once more
    // would overflow, so the ids start over at -1.
    entity_SetClientFxIdCounter(INT_MIN + 1);
    EXPECT_EQ(entity_NextClientFxId(), INT_MIN);
    EXPECT_EQ(entity_NextClientFxId(), -1);
    EXPECT_EQ(entity_NextClientFxId(), -2);
    // Client ids must stay negative, so a counter that isn't below 0 is treated as 0.
    entity_SetClientFxIdCounter(5);  // a counter at or above 0 also restarts
    EXPECT_EQ(entity_NextClientFxId(), -1);
}

TEST_F(CharBits, RemovingStopsTheFirstRunningEffectOfThatName) {
    // Two running effects share the name to be removed. The third has another handle and is still
    // waiting, so it must come through untouched.
    const struct {
        int handle, fx;
        uint8_t state;
    } trackers[] = {{1, 70, kNetFxTrackerWaiting},
                    {glow, 77, kNetFxTrackerRunning},
                    {glow, 78, kNetFxTrackerRunning}};
    for (const auto& k : trackers) {
        NetFxTracker* t = entAllocFxTracker(e);
        ASSERT_NE(t, nullptr);
        t->fx.handle = k.handle;
        t->fxHandle = k.fx;
        t->state = k.state;
    }
    // The first in the entity's array, whatever order the trackers were handed out in.
    int first = -1, second = -1;
    for (int i = 0; i < e->fxTrackerMax; ++i) {
        // Skips trackers of other effects. The first match goes into first and a later one into
        // second, so second being set means that both were found.
        if (e->fxTrackers[i].fx.handle != glow) continue;
        (first < 0 ? first : second) = i;
    }
    ASSERT_GE(second, 0);
    const int firstFx = e->fxTrackers[first].fxHandle;

    verboseSetLevel(1);
    EXPECT_EQ(printed([&] { entity_RemoveNamedFx(e, "Veyra_Glow"); }), "");
    // One delete for one call, with the hard flag off. The second effect of the same name keeps
    // running.
    EXPECT_EQ(g_deleted, (std::vector<std::pair<int, bool>>{{firstFx, false}}));
    EXPECT_EQ(e->fxTrackers[first].state, kNetFxTrackerFree);
    EXPECT_EQ(e->fxTrackers[first].fxHandle, 0);
    EXPECT_EQ(e->fxTrackers[second].state, kNetFxTrackerRunning);

    // This call takes the remaining one. The next finds nothing to stop and prints nothing,
    // because the name itself is known.
    entity_RemoveNamedFx(e, "Veyra_Glow");
    EXPECT_EQ(printed([&] { entity_RemoveNamedFx(e, "Veyra_Glow"); }), "");  // none left
    EXPECT_EQ(g_deleted.size(), 2u);
    int waiting = 0;
    for (int i = 0; i < e->fxTrackerMax; ++i) waiting += e->fxTrackers[i].fxHandle == 70;
    EXPECT_EQ(waiting, 1);
    entity_RemoveNamedFx(e, nullptr);
}

TEST_F(CharBits, TeamLevelTests) {
    Teamup team{};
    team.teamLevel = 20;
    team.memberCount = 3;
    // The team level is 20 and the band is uneven: above means more than 20, below means less than
    // 19. So 21 is above, 18 is below, and 19 and 20 are neither.
    const struct {
        int level, mode;
        bool force, above, below;
    } cases[] = {
        {21, 0, false, true, false},
        {18, 0, false, false, true},
        {19, 0, false, false, false},
        {20, 0, false, false, false},
        {25, 1, false, false, false},  // mode 1 answers false unless forced
        {25, 1, true, true, false},
        {10, 1, true, false, true},
    };
    // A non-player's experience level is its level.
    e->teamup = &team;
    for (const auto& k : cases) {
        c.level = k.level;
        c.teamLevelMode = k.mode;
        EXPECT_EQ(character_AboveTeamLevel(&c, k.force), k.above) << k.level;
        EXPECT_EQ(character_BelowTeamLevel(&c, k.force), k.below) << k.level;
        EXPECT_EQ(character_TeamModeIsOne(&c), k.mode == 1);
    }
    EXPECT_EQ(character_TeamLevel(&c), 20);

    // Leading takes a team of more than one whose leader id is the entity's.
    e->dbId = 5501;
    team.leaderId = 5501;
    EXPECT_TRUE(character_IsTeamLeader(&c));
    team.memberCount = 1;
    EXPECT_FALSE(character_IsTeamLeader(&c));
    team.memberCount = 2;
    team.leaderId = 5502;
    EXPECT_FALSE(character_IsTeamLeader(&c));

    // Without a team, or without an entity, every test answers no.
    e->teamup = nullptr;
    Character loose{};
    // The first still has its entity but no team, the second has neither. Force is on, so the mode
    // can't be the reason for a false answer.
    for (const Character* ch : {static_cast<const Character*>(&c), static_cast<const Character*>(&loose)}) {
        EXPECT_EQ(character_TeamLevel(ch), 0);
        EXPECT_FALSE(character_AboveTeamLevel(ch, true));
        EXPECT_FALSE(character_BelowTeamLevel(ch, true));
        EXPECT_FALSE(character_IsTeamLeader(ch));
        // The character's mode is still 1 from the last case above, so this also shows that the
        // mode counts only within a team.
        EXPECT_FALSE(character_TeamModeIsOne(ch));
    }
    EXPECT_EQ(character_TeamLevel(nullptr), 0);
}

TEST(FloatClamp, LowFirstThenHigh) {
    // The last two cases have their bounds reversed to show the order. 5 is under the low bound 8,
    // becomes 8 and is not tested against the high bound 2 afterwards; 9 passes the low bound and
    // is then cut to 2.
    const struct {
        float v, lo, hi, out;
    } cases[] = {{5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {5, 8, 2, 8}, {9, 8, 2, 2}};
    for (const auto& k : cases) {
        float v = k.v;
        float_Clamp(&v, k.lo, k.hi);
        EXPECT_FLOAT_EQ(v, k.out) << k.v << " in " << k.lo << ".." << k.hi;
    }
}

}  // namespace
