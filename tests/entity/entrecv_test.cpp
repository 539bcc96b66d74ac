// The frame of the entity update: golden bits, the running server id, the clock and the
// interpolation settings, server-set values, the delete list, the own player's sections, and
// bodies cut short anywhere.
#include "entity/entrecv.h"

#include <cstring>
#include <string>

#include "app/mainloop.h"
#include "character/character.h"
#include "entfixture.h"
#include "entity/entplayer.h"
#include "support/packetcopy.h"
#include "textparser/cmdoldparse.h"

using namespace enttest;

namespace {

// Bits in stream order, built from fields as the Parts give them.
struct Bits {
    std::string s;
    Bits& raw(const char* text) {
        s += text;
        return *this;
    }
    Bits& field(uint64_t value, int n) {
        s += vtrtest::fieldBits(value, n);
        return *this;
    }
};

std::string bitsOf(const Packet* p) { return vtrtest::bitString(p, p->stream.bitLength); }

class EntityFrame : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        TIMESTEP = 0;
    }
};

// Three entities 5, 6 and 9, none of them created: each update is the create bit 0, no rare
// bits, no character data, no effects, the three vision values (auto 1, 0, 0) and no buffs.
TEST_F(EntityFrame, GoldenBitsOfTheEntityList) {
    installBareReaders();
    const Layout bare{false};
    FrameDesc f;
    f.absTime = 3000;
    f.dbTime = 0x01020304;
    for (int id : {5, 6, 9}) f.entities.push_back({id, UpdateDesc{}});
    Packet* w = pktCreate(__FILE__, __LINE__);
    writeFrame(w, f, false, bare);

    const char* update = "0" "0" "0" "0" "0010" "0000" "0000" "0";
    Bits golden;
    golden.raw("0")             // not an odd-send update
        .raw("0")               // server values: index 0 ends them
        .field(3000, 32)
        .field(0x01020304, 32)
        .raw("1")               // the default interpolation
        .raw("1111000").raw(update)  // delta 5: 1 | 11 | 1 in 4 bits
        .raw("0").raw(update)        // delta 0
        .raw("110").raw(update)      // delta 2: 1 | 1 in 2 bits
        .raw("0").raw("11")          // the terminator's delta and create block
        .raw("0")                    // no deletes
        .raw("0")                    // the own statistics: no field changed
        .raw("0").raw("0000")        // no inventory item records, no auction inventory
        .raw("00000000")             // empty workshop
        .raw("1")                    // no team list
        .raw("1")                    // no league
        .raw("0")                    // no attribute description
        .raw("0")                    // no sky fade
        .raw("0");                   // no movement values
    EXPECT_EQ(bitsOf(w), golden.s);

    // The golden bits read to their end; nothing is made of updates without creates.
    Packet* r = vtrtest::receivedCopy(w);
    r->id = 3;
    EXPECT_TRUE(entReceiveAll(r, false));
    EXPECT_EQ(bsGetCursorBitPosition(&r->stream), r->stream.bitLength);
    for (int id : {5, 6, 9}) EXPECT_EQ(entFromId(id), nullptr);
    EXPECT_EQ(entReceiveState()->absTime, 3000u);
    EXPECT_STREQ(entReceiveState()->dbTimeText, "16909060");
    pktFree(r);
    pktFree(w);
}

TEST_F(EntityFrame, EntriesLandAtTheirRunningIds) {
    FrameDesc f;
    for (int id : {5, 6, 9}) f.entities.push_back({id, creating(critter(uint32_t(id) * 10))});
    ASSERT_TRUE(receive(1, f));
    EXPECT_EQ(remaining, 0);
    EXPECT_FALSE(Doubles::desynced());
    for (int id = 1; id <= 10; ++id) {
        const bool expected = id == 5 || id == 6 || id == 9;
        ASSERT_EQ(entFromId(id) != nullptr, expected) << id;
        if (expected) {
            EXPECT_EQ(entFromId(id)->serverId, id);
            EXPECT_EQ(entFromId(id)->uniqueId, id * 10);
        }
    }
    EXPECT_EQ(Doubles::count(kHookPos), 3);
    EXPECT_EQ(Doubles::netUpdates, 1);
}

// The running id is a sum of unbounded deltas: entries past the table are read into the
// scratch entity, and the entries after them still read right.
TEST_F(EntityFrame, IdsPastTheTableGoToTheScratchEntity) {
    FrameDesc f;
    f.entities.push_back({kEntMaxSlot, creating(critter(1, "Lastone"))});
    f.entities.push_back({kEntTableSize, creating(critter(2, "Toofar"))});
    f.entities.push_back({int64_t(kEntTableSize) + 100000, creating(critter(3, "Farther"))});
    ASSERT_TRUE(receive(1, f));
    EXPECT_EQ(remaining, 0);
    ASSERT_TRUE(entFromId(kEntMaxSlot));
    EXPECT_STREQ(entFromId(kEntMaxSlot)->name, "Lastone");
    int live = 0;
    for (int slot = 1; slot < entitiesMax; ++slot) live += entInUse[slot] & 1;
    EXPECT_EQ(live, 1);
    const std::vector<Call> pos = Doubles::of(kHookPos);
    ASSERT_EQ(pos.size(), 3u);
    EXPECT_EQ(pos[1].entity, entScratch());
    EXPECT_EQ(pos[2].entity, entScratch());
}

TEST_F(EntityFrame, InterpolationSettings) {
    struct Case {
        bool defaultInterp, debugFollows, hasInterp;
        uint32_t level, bits;
        int wantLevel, wantBits;
        bool wantDebug;
    } cases[] = {
        {true, false, false, 0, 0, 2, 1, false},
        {false, false, true, 3, 2, 3, 2, false},
        {false, true, true, 1, 0, 1, 0, true},
        {false, false, false, 0, 0, 0, 0, false},  // no interpolation: the bits stay
    };
    for (const Case& c : cases) {
        FrameDesc f;
        f.defaultInterp = c.defaultInterp;
        f.entDebugFollows = c.debugFollows;
        f.hasInterp = c.hasInterp;
        f.interpLevel = c.level;
        f.interpBits = c.bits;
        ASSERT_TRUE(receive(1, f));
        EXPECT_EQ(remaining, 0);
        const EntReceiveState* s = entReceiveState();
        EXPECT_EQ(s->interpLevel, c.wantLevel);
        EXPECT_EQ(s->interpBits, c.wantBits);
        EXPECT_EQ(s->entDebugFollows, c.wantDebug);
    }
}

TEST_F(EntityFrame, ClockIsReAlignedOnlyBeyondATenthOfASecond) {
    EntReceiveState* s = entReceiveState();
    FrameDesc f;
    f.absTime = 30000;
    ASSERT_TRUE(receive(1, f));
    EXPECT_EQ(s->serverTimeBase, 30000u) << "server time 10 s is client time 0";
    s->clientSeconds = 2.0f;
    f.absTime = 36150;  // 2.05 s: within the slack
    ASSERT_TRUE(receive(2, f));
    EXPECT_EQ(s->serverTimeBase, 30000u);
    f.absTime = 36750;  // 2.25 s
    ASSERT_TRUE(receive(3, f));
    EXPECT_EQ(s->serverTimeBase, 30750u);
    EXPECT_EQ(s->absTime - s->serverTimeBase, 6000u) << "the newest server time maps onto now";
    // The frame's step counts as part of now; a server clock behind moves the base back.
    TIMESTEP = 7.5f;  // 0.25 s
    f.absTime = 36000;  // 1.75 s against 2.25 s
    ASSERT_TRUE(receive(4, f));
    EXPECT_EQ(s->serverTimeBase, 29250u);
}

TEST_F(EntityFrame, InterpDelayFollowsFiftyOneMoreLateOrEarlyUpdates) {
    EntReceiveState* s = entReceiveState();
    EXPECT_FLOAT_EQ(s->interpDelay, 0.4f);
    FrameDesc f;
    uint32_t id = 1;
    for (int i = 0; i < 51; ++i) {
        EXPECT_FLOAT_EQ(s->interpDelay, 0.4f) << i;
        f.absTime += 1800;  // 0.6 s apart: late
        ASSERT_TRUE(receive(id++, f));
    }
    EXPECT_FLOAT_EQ(s->interpDelay, 0.5f);
    for (int i = 0; i < 51; ++i) {
        EXPECT_FLOAT_EQ(s->interpDelay, 0.5f) << i;
        f.absTime += 300;  // 0.1 s: early
        ASSERT_TRUE(receive(id++, f));
    }
    EXPECT_NEAR(s->interpDelay, 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(s->packetIntervals[(s->packetIntervalNext + 99) % 100], 3.0f) << "300 ticks are 3 frame ticks";
    EXPECT_EQ(s->maxPacketIdSeen, id - 1);
}

// Server-set values reach only the server-value list, and a row above level 11 is read and
// not stored.
TEST_F(EntityFrame, ServerValuesStopAtLevelEleven) {
    static int32_t low, high;
    low = high = 0;
    static Cmd table[] = {
        {11, "vtrlow", 0, {{CMDTYPE_INT, &low}}},
        {12, "vtrhigh", 0, {{CMDTYPE_INT, &high}}},
        {},
    };
    cmdOldInitTable(table);
    static CmdList list{};
    list.entries[0].table = table;
    list.index = nullptr;
    cmdSetServerValueList(&list);
    cmdServerIndexSet(1, "vtrlow");
    cmdServerIndexSet(2, "vtrhigh");
    FrameDesc f;
    f.serverValues = {{2, 9}, {1, 5}};
    f.entities.push_back({3, creating(critter(3))});
    EXPECT_TRUE(receive(1, f));
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(low, 5);
    EXPECT_EQ(high, 0);
    EXPECT_TRUE(entFromId(3)) << "what follows the values reads right";
    cmdServerIndexClear();
    cmdSetServerValueList(nullptr);
}

TEST_F(EntityFrame, DeletesFadeTheEntityOut) {
    FrameDesc f;
    f.entities.push_back({7, creating(critter(7))});
    ASSERT_TRUE(receive(10, f));
    Entity* e = entFromId(7);
    ASSERT_TRUE(e);

    FrameDesc del;
    del.deletes = {{7, 3}, {0, 1}, {kEntTableSize, 1}, {8, 2}};
    ASSERT_TRUE(receive(11, del));
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(entFromId(7), nullptr);
    EXPECT_EQ(e->serverId, -1);
    EXPECT_TRUE(e->deleteFlags & kEntDeletedByServer);
    EXPECT_EQ(e->fadeState, kEntFadeOut);
    EXPECT_TRUE(entInUse[e->slot] & 1) << "faded, not freed";
    ASSERT_TRUE(entDeletedRecord(7));
    EXPECT_EQ(entDeletedRecord(7)->packetId, 11u);
    EXPECT_EQ(entDeletedRecord(7)->value, 3);
    ASSERT_TRUE(entDeletedRecord(8)) << "recorded without an entity";
    EXPECT_EQ(entDeletedRecord(0), nullptr) << "ids outside the table are dropped";
    EXPECT_EQ(entDeletedRecord(kEntTableSize), nullptr);

    // An older delete does not replace the record.
    del.deletes = {{7, 9}};
    ASSERT_TRUE(receive(5, del));
    EXPECT_EQ(entDeletedRecord(7)->packetId, 11u);
    EXPECT_EQ(entDeletedRecord(7)->value, 3);
    entDeletedClear();
    EXPECT_EQ(entDeletedRecord(7), nullptr);
}

// A delete read after the entity list frees only an entity an older packet created.
TEST_F(EntityFrame, DeleteAndRecreateInOnePacket) {
    FrameDesc f;
    f.entities.push_back({4, creating(critter(40))});
    f.deletes = {{4, 0}};
    ASSERT_TRUE(receive(20, f));
    ASSERT_TRUE(entFromId(4)) << "made by this very packet";
    EXPECT_FALSE(entFromId(4)->deleteFlags);
    // A create in a later packet than the recorded delete proceeds normally.
    FrameDesc later;
    later.entities.push_back({4, creating(critter(41))});
    ASSERT_TRUE(receive(21, later));
    ASSERT_TRUE(entFromId(4));
    EXPECT_EQ(entFromId(4)->uniqueId, 41);
}

TEST_F(EntityFrame, OwnPlayerSections) {
    FrameDesc f;
    f.entities.push_back({1, creating(player(501, true, "Veraviri"))});
    f.playerFull = 44;
    f.powerInfo = 1;
    f.badgeMonitor = 2;
    f.workshop = std::string(40, 'w');
    f.hasTeamList = true;
    f.teamList = 3;
    f.hasLeague = true;
    f.league = 4;
    f.hasAttribDescription = true;
    f.hasSkyFade = true;
    f.skyWeight = 0.25f;
    f.sky1 = 2;
    f.sky2 = 3;
    f.hasMoveValues = true;
    f.moveValues[0] = 1.5f;
    f.moveValues[2] = -2.0f;
    ASSERT_TRUE(receive(1, f, true));
    EXPECT_EQ(remaining, 0);
    EXPECT_FALSE(Doubles::desynced());
    Entity* me = entFromId(1);
    ASSERT_TRUE(me);
    EXPECT_EQ(entPlayerPtr(), me);
    for (int hook : {kHookPlayerFull, kHookPowerInfo, kHookPowerMode, kHookBadge, kHookBadgeMonitor,
                     kHookInvention, kHookTeam, kHookSuper, kHookLeague, kHookAttribDesc}) {
        ASSERT_EQ(Doubles::count(hook), 1) << hook;
        EXPECT_EQ(Doubles::of(hook)[0].entity, me) << hook;
    }
    EXPECT_EQ(Doubles::of(kHookPlayerFull)[0].value, 44u);
    EXPECT_EQ(std::string(me->pl->workshop), std::string(31, 'w'));
    EXPECT_EQ(Doubles::skyFade[0], 0.25f);
    EXPECT_EQ(Doubles::skyFade[1], 2.0f);
    EXPECT_EQ(Doubles::skyFade[2], 3.0f);
    EXPECT_EQ(Doubles::moveValues[0], 1.5f);
    EXPECT_EQ(Doubles::moveValues[2], -2.0f);

    // An incremental update carries the own statistics instead, applied with the grant.
    FrameDesc inc;
    inc.ownNew.level = 12;
    inc.ownNew.hitPoints = 330.5f;
    ASSERT_TRUE(receive(2, inc));
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(me->pchar->level, 12);
    EXPECT_EQ(me->pchar->attrCur.fHitPoints, 330.5f);
    EXPECT_EQ(Doubles::notes().back(), "finalize grant");
    EXPECT_EQ(Doubles::skyFade[0], 0.0f) << "no fade: weight 0, skies 0 and 1";
    EXPECT_EQ(Doubles::skyFade[2], 1.0f);
    EXPECT_EQ(Doubles::count(kHookBadgeMonitor), 1) << "full updates only";
}

TEST_F(EntityFrame, WithoutAPlayerTheSectionsGoToTheScratchEntity) {
    FrameDesc f;
    f.ownNew.level = 3;
    f.workshop = "Zelovari";
    ASSERT_TRUE(receive(1, f));
    EXPECT_EQ(remaining, 0);
    ASSERT_EQ(Doubles::count(kHookPowerInfo), 1);
    EXPECT_EQ(Doubles::of(kHookPowerInfo)[0].entity, entScratch());
}

TEST_F(EntityFrame, AFullUpdateStartsFromAnEmptyTable) {
    FrameDesc f;
    f.entities.push_back({2, creating(critter(2))});
    f.entities.push_back({3, creating(critter(3))});
    ASSERT_TRUE(receive(1, f));
    Doubles::setControlled(entFromId(3));
    FrameDesc again;
    again.entities.push_back({9, creating(critter(9))});
    ASSERT_TRUE(receive(2, again, true));
    EXPECT_EQ(entFromId(2), nullptr);
    EXPECT_EQ(entFromId(3), nullptr);
    ASSERT_TRUE(entFromId(9));
    EXPECT_EQ(entFromId(9)->slot, 1) << "the lowest slot again";
    EXPECT_EQ(entPlayerPtr(), nullptr) << "the controlled entity is forgotten";
}

TEST_F(EntityFrame, DebugBlocks) {
    FrameDesc f;
    f.defaultInterp = false;
    f.entDebugFollows = true;
    f.entities.push_back({6, creating(critter(6))});
    f.debugBlocks = {{6, 11}, {8, 12}, {1000, 13}};
    f.debugButtons = 7;
    ASSERT_TRUE(receive(1, f));
    EXPECT_EQ(remaining, 0);
    const std::vector<Call> blocks = Doubles::of(kHookDebugEntity);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].entity, entFromId(6));
    EXPECT_EQ(blocks[1].entity, entScratch());
    EXPECT_EQ(blocks[2].entity, entScratch());
    ASSERT_EQ(Doubles::count(kHookDebugButtons), 1);
    EXPECT_EQ(Doubles::of(kHookDebugButtons)[0].value, 7u);
}

// A rich body cut at every bit: each prefix is refused without a crash, and nothing is made of
// a create block that did not arrive whole.
TEST_F(EntityFrame, EveryCutBodyIsRefused) {
    FrameDesc f;
    f.absTime = 9000;
    UpdateDesc u = creating(player(77, true, "Koranuvi"));
    u.create.hasPlayerInfo = true;
    u.create.chatHandle = "Koranuvi";
    u.hasRareBits = u.hasSeqData = u.hasRareBlock = true;
    u.triggered = {{1, 2, true, 3}, {4, 5, false, 0}};
    u.hasCharData = true;
    u.statsPresent = u.statsChanged = true;
    u.statsNew.level = 4;
    u.statusPresent = true;
    u.statusNames = {"Stunned", "Held"};
    u.controlled = true;
    u.buffsPresent = true;
    u.buffs = {BuffEntry{false, 1, true, 1, 99, true, {{150, 5}}}};
    f.entities.push_back({12, u});
    f.deletes = {{4, 1}};
    f.workshop = "Teloru";
    Packet* whole = pktCreate(__FILE__, __LINE__);
    writeFrame(whole, f, true);
    const uint32_t bits = whole->stream.bitLength;
    for (uint32_t cut = 0; cut < bits; ++cut) {
        entResetForTests();
        Packet* p = vtrtest::receivedCopy(whole);
        p->stream.bitLength = cut;
        p->id = 1;
        EXPECT_FALSE(entReceiveAll(p, true)) << cut;
        pktFree(p);
        if (Entity* e = entFromId(12)) {
            // Made only once its create block had arrived whole.
            EXPECT_STREQ(e->name, "Koranuvi") << cut;
        }
    }
    entResetForTests();
    Packet* p = vtrtest::receivedCopy(whole);
    p->id = 1;
    EXPECT_TRUE(entReceiveAll(p, true));
    EXPECT_FALSE(Doubles::desynced());
    ASSERT_TRUE(entFromId(12));
    EXPECT_EQ(entFromId(12)->pchar->level, 4);
    pktFree(p);
    pktFree(whole);
}

}  // namespace
