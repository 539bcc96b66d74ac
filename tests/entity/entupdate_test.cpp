// The components of one entity's update: their gating bits, freshness per group, and what
// each one stores.
#include <string>

#include "app/mainloop.h"
#include "character/character.h"
#include "core/earray.h"
#include "entfixture.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"

using namespace enttest;

namespace {

// Builds one entity's update from an UpdateDesc, passes it through the fixture's update(packet id,
// server id, desc) and checks what the reader stored. Many tests start from made(), which creates
// server id 20 in packet 1, and then send that entity further packets. Results show up in the
// entity's own fields, in its lastPkt entries, and in the hook calls, notes and buff events that
// Doubles records. The checks that remaining is 0 matter as much as the values, because data that
// is dropped must still be read in step. Tests that need a second entity behind the first send a
// FrameDesc through receive().
class EntityUpdate : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        // TIMESTEP is a global that goes into the move timer, and SequencerMove sets it to 1, so
        // it is put back before each test.
        TIMESTEP = 0;
    }
    // A critter at server id 20 made by packet 1.
    Entity* made(int kind = 4) {
        CreateDesc c = critter(20, "Tarimoru");
        c.kind = kind;
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and this
        // function returns a pointer.
        EXPECT_EQ(update(1, 20, creating(c)), 1);
        return entFromId(20);
    }
};

TEST_F(EntityUpdate, WithoutRareBitsOnlyTheAlwaysPartsAreRead) {
    Entity* e = made();
    // Drops the calls recorded while made() ran, so the counts below belong to packet 2 alone.
    Doubles::calls().clear();
    UpdateDesc u;
    u.hasRareBits = false;
    u.hasSeqData = u.hasRareBlock = true;  // ignored without the rare bits
    // The state mode is one of the parts behind the rare bits. The 3 therefore stays out of the
    // packet and the entity keeps 0, while the ally values and the buffs below need no such bit.
    u.stateModePresent = true;
    u.stateMode = 3;
    u.allyMask = 5;
    u.allyMode = 6;
    u.allyExtra = 7;
    u.buffsPresent = true;
    u.buffsClearAll = true;
    ASSERT_EQ(update(2, 20, u), 1);
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(Doubles::count(kHookPos), 1);
    EXPECT_EQ(Doubles::count(kHookRagdoll), 1);
    EXPECT_EQ(Doubles::count(kHookCostume), 0);
    EXPECT_EQ(Doubles::count(kHookPowerCust), 0);
    EXPECT_EQ(Doubles::count(kHookRare), 0);
    EXPECT_EQ(e->stateMode, 0);
    EXPECT_EQ(e->allyMask, 5u);
    EXPECT_EQ(e->allyMode, 6);
    EXPECT_EQ(e->allyExtra, 7);
    // A clear-all list still opens and closes the buff update, with no entry in between.
    EXPECT_EQ(Doubles::buffEvents(), (std::vector<std::string>{"begin", "end"}));
}

// The rare block of packet 7 after one of packet 9: read in full, applied nowhere, and the
// next entity of the packet reads right.
TEST_F(EntityUpdate, AnOlderRareBlockChangesNothing) {
    Entity* e = made();
    UpdateDesc newer;
    newer.hasRareBits = newer.hasRareBlock = true;
    newer.titlesPresent = true;
    newer.titleName = "Ninth";
    // The value handed to the rare hook equals the packet id here, which lets the recorded calls
    // be told apart below.
    newer.rare = 9;
    ASSERT_EQ(update(9, 20, newer), 1);
    // The entry holds the id of the packet whose block was last applied. Packet 7 is compared with
    // this 9 and must leave it alone.
    EXPECT_EQ(e->lastPkt[kEntPktRareBlock], 9u);

    FrameDesc f;
    // A copy of the newer update, so the older packet carries the same components and differs only
    // in its title and rare value.
    UpdateDesc older = newer;
    older.titleName = "Seventh";
    older.rare = 7;
    f.entities.push_back({20, older});
    f.entities.push_back({21, creating(critter(21, "Follower"))});
    ASSERT_TRUE(receive(7, f));
    EXPECT_EQ(remaining, 0);
    EXPECT_FALSE(Doubles::desynced());
    EXPECT_EQ(e->lastPkt[kEntPktRareBlock], 9u);
    const std::vector<Call> rare = Doubles::of(kHookRare);
    ASSERT_EQ(rare.size(), 2u);
    EXPECT_FALSE(rare[0].older);
    // The hook runs for the older block too, since only the hook can take its bits off the packet.
    // The flag tells it to store nothing.
    EXPECT_TRUE(rare[1].older);
    EXPECT_EQ(rare[1].value, 7u);
    // Freshness belongs to the entity, not the connection: packet 7 is old for entity 20 but still
    // creates entity 21.
    ASSERT_TRUE(entFromId(21));
    EXPECT_STREQ(entFromId(21)->name, "Follower");
}

TEST_F(EntityUpdate, StateModeAndFreshness) {
    Entity* e = made();
    UpdateDesc u;
    u.hasRareBits = u.hasSeqData = true;
    u.stateModePresent = true;
    u.stateMode = 4;
    ASSERT_EQ(update(5, 20, u), 1);
    EXPECT_EQ(e->stateMode, 4);
    u.stateMode = 6;
    ASSERT_EQ(update(4, 20, u), 1);
    EXPECT_EQ(e->stateMode, 4) << "an older packet";
    // Dropping packet 4 must not move the entry back to 4, or packets older than 5 could be
    // accepted afterwards.
    EXPECT_EQ(e->lastPkt[kEntPktStateMode], 5u);
    ASSERT_EQ(update(5, 20, u), 1);
    EXPECT_EQ(e->stateMode, 6) << "the same packet id is not older";
    EXPECT_EQ(remaining, 0);
}

TEST_F(EntityUpdate, Translucency) {
    struct Case {
        // The byte counts how see-through the entity is, so alpha = (255 - b) / 255. For 51 that
        // is 204 / 255 = 0.8.
        uint32_t b;
        float alpha;
    } cases[] = {{0, 1.0f}, {255, 0.0f}, {51, 204.0f / 255.0f}};
    Entity* e = made();
    // made() used packet 1, so the ids count up from 2 and no case is dropped as older.
    uint32_t id = 2;
    for (const Case& c : cases) {
        UpdateDesc u;
        u.hasRareBits = u.hasSeqData = true;
        u.xlucency = c.b;
        ASSERT_EQ(update(id++, 20, u), 1);
        EXPECT_FLOAT_EQ(e->alpha, c.alpha) << c.b;
        EXPECT_EQ(remaining, 0);
    }
}

TEST_F(EntityUpdate, SequencerMove) {
    Entity* e = made();
    EntReceiveState* s = entReceiveState();
    s->interpDelay = 0.4f;
    s->prevAbsTime = 1000;
    // The lag is (1000 - 700) / 100 = 3 ticks, and it is added to the timer.
    s->interpTime = 700;  // 3 ticks behind
    TIMESTEP = 1;
    UpdateDesc u;
    u.hasRareBits = true;
    u.seqMovePresent = true;
    u.move = 77;
    u.moveDelay = 6;
    u.moveBits = 0x401;
    ASSERT_EQ(update(2, 20, u), 1);
    EXPECT_EQ(e->curMove, 77);
    EXPECT_EQ(e->curMoveBits, 0x401);
    // The timer is the sent delay plus the interpolation delay, less this frame's step, plus the
    // lag: 6 + 0.4 - 1 + 3 = 8.4.
    EXPECT_FLOAT_EQ(e->moveTimer, 6 + 0.4f - 1 + 3);
    // Never below 0; for a send-on-odd-send entity always 0.
    u.moveDelay = 0;
    // The interpolation time is now ahead of the packet time, so the lag is (1000 - 5000) / 100 =
    // -40. The sum 0 + 0.4 - 1 - 40 is below zero and is held at 0.
    s->interpTime = 5000;
    ASSERT_EQ(update(3, 20, u), 1);
    EXPECT_EQ(e->moveTimer, 0.0f);
    // Time and delay go back to the values that gave 8.4, so the 0 expected next can come only
    // from the slot flag.
    s->interpTime = 700;
    u.moveDelay = 6;
    entTypes[e->slot].slotFlags = kEntSlotSendOnOddSend;
    ASSERT_EQ(update(4, 20, u), 1);
    EXPECT_EQ(e->moveTimer, 0.0f);
    // A move that comes with the entity's creation plays at once.
    entTypes[e->slot].slotFlags = 0;
    UpdateDesc withCreate = u;
    withCreate.create = critter(21);
    ASSERT_EQ(update(5, 21, withCreate), 1);
    EXPECT_EQ(entFromId(21)->moveTimer, 0.0f);
    // Only the wait is dropped for a new entity; the move itself is stored as usual.
    EXPECT_EQ(entFromId(21)->curMove, 77);
}

TEST_F(EntityUpdate, TriggeredMovesKeepTwenty) {
    Entity* e = made();
    UpdateDesc u;
    u.hasRareBits = u.hasSeqData = true;
    // Twenty-five moves numbered 1 to 25, where only even i has a target, 100 + i. Entry 0 is thus
    // move 1 at target 100, entry 1 has no target, and entry 19 is move 20.
    for (uint32_t i = 0; i < 25; ++i) u.triggered.push_back({i + 1, i % 60, i % 2 == 0, 100 + i});
    u.aiAnimPresent = true;
    u.aiAnim = "Guarding";
    ASSERT_EQ(update(2, 20, u), 1);
    EXPECT_EQ(remaining, 0);
    // The first twenty stay, in the order sent. Moves 21 to 25 are read past, which the check on
    // remaining above shows.
    ASSERT_EQ(e->triggeredMoveCount, kEntTriggeredMoveMax);
    EXPECT_EQ(e->triggeredMoves[0].move, 1);
    EXPECT_EQ(e->triggeredMoves[0].targetServerId, 100);
    EXPECT_EQ(e->triggeredMoves[1].targetServerId, 0) << "no target";
    EXPECT_EQ(e->triggeredMoves[19].move, 20);
    // An older packet's moves are read and not queued.
    e->triggeredMoveCount = 0;
    // Packet 1 is older than the 2 that filled the queue. The count was set to 0 first, so a move
    // queued by mistake would show.
    ASSERT_EQ(update(1, 20, u), 1);
    EXPECT_EQ(e->triggeredMoveCount, 0);
    EXPECT_EQ(remaining, 0);
}

TEST_F(EntityUpdate, TitlesNeedPlayerData) {
    UpdateDesc u;
    u.hasRareBits = u.hasRareBlock = true;
    u.titlesPresent = true;
    u.titleName = "Sovarine";
    u.titleNumber = 7;
    u.titlePrefix = "Dame";
    u.commonTitle = "Wanderer";
    // Longer than the field takes: of the fifty characters the first 31 are expected back.
    u.originTitle = std::string(50, 'o');
    u.specialTitle = "Stormcaller";
    u.titleColor1 = 0xff00ff;
    u.badgeTitle = 31;
    u.titleFlag = 1;
    u.titleBits1 = 2;
    u.titleBits2 = 3;
    u.titleFlag2 = 1;
    // titleValues counts from 0 and the entity's fields from 1, so index 0 ends in titleValue1 and
    // index 2 in titleValue3.
    u.titleValues[0] = 10;
    u.titleValues[2] = 30;
    u.titleValue4 = 1000;
    Entity* critterEnt = made();
    // The critter gets the same titles as the player below. They must be read to the last bit even
    // though its name does not change.
    ASSERT_EQ(update(2, 20, u), 1);
    EXPECT_STREQ(critterEnt->name, "Tarimoru") << "a critter keeps its name";
    EXPECT_EQ(remaining, 0);

    ASSERT_EQ(update(1, 30, creating(player(3, false, "Plain"))), 1);
    Entity* p = entFromId(30);
    ASSERT_EQ(update(2, 30, u), 1);
    EXPECT_STREQ(p->name, "Sovarine");
    EXPECT_EQ(p->pl->titleNumber, 7);
    EXPECT_STREQ(p->pl->titlePrefix, "Dame");
    EXPECT_STREQ(p->pl->commonTitle, "Wanderer");
    EXPECT_EQ(std::string(p->pl->originTitle), std::string(31, 'o'));
    EXPECT_STREQ(p->pl->specialTitle, "Stormcaller");
    EXPECT_EQ(p->pl->titleColor1, 0xff00ff);
    EXPECT_EQ(p->pl->badgeTitle, 31u);
    EXPECT_EQ(p->titleBits1, 2);
    EXPECT_EQ(p->titleBits2, 3);
    EXPECT_EQ(p->pl->titleFlag2, 1);
    EXPECT_EQ(p->pl->titleValue1, 10);
    EXPECT_EQ(p->pl->titleValue3, 30);
    EXPECT_EQ(p->pl->titleValue4, 1000);
}

TEST_F(EntityUpdate, CharacterStatistics) {
    Entity* e = made();
    UpdateDesc u;
    // Character data has its own gate, so the rare bits stay off in this test.
    u.hasCharData = true;
    u.statsPresent = u.statsChanged = true;
    u.statsNew.level = 20;
    // 812.25 has an exact float value, which is why the check below can use EXPECT_EQ.
    u.statsNew.hitPoints = 812.25f;
    u.charValue = 2;
    ASSERT_EQ(update(5, 20, u), 1);
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(e->pchar->level, 20);
    EXPECT_EQ(e->pchar->attrCur.fHitPoints, 812.25f);
    // charValue is sent next to the statistics, not inside them, and ends up in levelShift.
    EXPECT_EQ(e->pchar->levelShift, 2);
    EXPECT_EQ(Doubles::notes().back(), "finalize");
    // An older packet's statistics are read and dropped.
    u.statsOld = u.statsNew;
    // The copy into statsOld has to come before this line; taken after it, the old and new
    // statistics would be equal.
    u.statsNew.level = 3;
    ASSERT_EQ(update(4, 20, u), 1);
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(e->pchar->level, 20);
    // An entity without a character reads them the same.
    CreateDesc door = critter(40);
    door.kind = 1;
    ASSERT_EQ(update(1, 40, creating(door)), 1);
    ASSERT_EQ(entFromId(40)->pchar, nullptr);
    // There is no character to store into, yet the statistics must still be taken off the packet,
    // or what follows them would be read out of step.
    ASSERT_EQ(update(6, 40, u), 1);
    EXPECT_EQ(remaining, 0);
}

TEST_F(EntityUpdate, TargetsAndTheControlledPlayersList) {
    ASSERT_EQ(update(1, 1, creating(player(11, true, "Meself"))), 1);
    Entity* me = entFromId(1);
    ASSERT_EQ(update(1, 2, creating(critter(2))), 1);
    ASSERT_EQ(update(1, 3, creating(critter(3))), 1);
    UpdateDesc u;
    u.hasCharData = true;
    u.targetsPresent = true;
    u.target = 2;
    u.assist = 9;  // no such entity
    u.third = 3;
    u.listChanged = true;
    // 0 is left out, while 700 keeps its place with an empty reference, so the four ids become
    // three entries: entity 2, entity 3 and 0.
    u.targetList = {2, 0, 3, 700};
    u.controlled = true;
    u.invSizes = 12;
    ASSERT_EQ(update(2, 1, u), 1);
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(erGetEnt(me->pchar->targetRef), entFromId(2));
    EXPECT_EQ(me->pchar->assistTargetRef, 0u);
    ASSERT_EQ(me->pl->targetCount, 3) << "id 0 is skipped";
    EXPECT_EQ(erGetEnt(me->pl->targetList[0]), entFromId(2));
    EXPECT_EQ(erGetEnt(me->pl->targetList[1]), entFromId(3));
    EXPECT_EQ(me->pl->targetList[2], 0u) << "an id without an entity";
    EXPECT_EQ(erGetEnt(me->pl->thirdRef), entFromId(3));
    EXPECT_EQ(Doubles::notes().back(), "target cycle");
    ASSERT_EQ(Doubles::count(kHookInvSizes), 1);
    EXPECT_EQ(Doubles::of(kHookInvSizes)[0].entity, me);

    // Another entity's update sets its targets, never the player's list.
    u.controlled = false;
    // A list of a different length, so storing it in the player's list by mistake would change the
    // count from 3 to 1.
    u.targetList = {3};
    ASSERT_EQ(update(3, 2, u), 1);
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(me->pl->targetCount, 3);
    // u.target is still 2 and this update is for entity 2, so the entity ends up targeting itself.
    EXPECT_EQ(erGetEnt(entFromId(2)->pchar->targetRef), entFromId(2));
}

TEST_F(EntityUpdate, StatusEffects) {
    Entity* e = made();
    UpdateDesc u;
    u.hasCharData = true;
    u.statusPresent = true;
    // Fits the ten bits this value has on the wire, as the hand-written packet in
    // CountsStopAtTheEndOfThePacket shows.
    u.statusValue = 0x2ff;
    u.statusFirst = 0x30;
    u.statusSecond = 99;
    u.statusNames = {"Stunned", "Slowed"};
    ASSERT_EQ(update(2, 20, u), 1);
    EXPECT_EQ(remaining, 0);
    ASSERT_EQ(eaSize(&e->pchar->statusEffects), 2);
    EXPECT_STREQ(e->pchar->statusEffects[1], "Slowed");
    EXPECT_EQ(e->statusValue, 0x2ff);
    EXPECT_EQ(e->allyMask, 0x30u) << "read after the vision values, the first value wins";
    // The component is still present but names nothing, which empties the list. Leaving the
    // component out, as the next packet does, is a different case.
    u.statusNames = {};
    ASSERT_EQ(update(3, 20, u), 1);
    EXPECT_EQ(eaSize(&e->pchar->statusEffects), 0);
    u.statusPresent = false;
    u.allyMask = 0x9;
    ASSERT_EQ(update(4, 20, u), 1);
    EXPECT_EQ(e->allyMask, 0x9u);
    EXPECT_EQ(remaining, 0);
}

TEST_F(EntityUpdate, Buffs) {
    Entity* e = made();
    UpdateDesc u;
    u.buffsPresent = true;
    BuffEntry shield;
    shield.power = 3;
    shield.hasFlag = true;
    shield.flag = 1;
    shield.effectId = 500000;
    shield.hasAttribs = true;
    // A pair is a value in hundredths and an attribute index. The index becomes a byte offset,
    // four bytes to an attribute: {150, 21} gives 1.5 at 84 and {25, 114} gives offset 456. Index
    // 114 is the last one accepted, so 115 and 1023 are dropped.
    shield.pairs = {{150, 21}, {25, 114}, {99, 115}, {1000, 1023}};
    BuffEntry plain;
    plain.effectId = 7;
    u.buffs = {shield, plain};
    ASSERT_EQ(update(2, 20, u), 1);
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(Doubles::buffEvents(), (std::vector<std::string>{"begin", "add 500000", "add 7", "end"}));
    const Doubles::Buff& b = Doubles::buffsAdded()[0];
    EXPECT_EQ(b.entity, e);
    EXPECT_EQ(b.power, Doubles::power(3));
    EXPECT_EQ(b.flag, 3) << "the flag bit with bit 1 added";
    ASSERT_EQ(b.attribs.size(), 2u) << "indexes past the attributes are left out";
    EXPECT_EQ(b.attribs[0], 84);
    EXPECT_FLOAT_EQ(b.values[0], 1.5f);
    EXPECT_EQ(b.attribs[1], 456);
    EXPECT_EQ(Doubles::buffsAdded()[1].flag, 0);

    // A partial list changes entries without emptying the list first.
    Doubles::buffEvents().clear();
    u.buffsPartial = true;
    BuffEntry gone;
    gone.remove = true;
    gone.effectId = 7;
    // Removal and addition of the same effect id, so the events also prove that entries are
    // applied in the order sent.
    u.buffs = {gone, plain};
    ASSERT_EQ(update(3, 20, u), 1);
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(Doubles::buffEvents(), (std::vector<std::string>{"remove 7", "add 7", "end"}));
    // An older list is read and not shown.
    Doubles::buffEvents().clear();
    ASSERT_EQ(update(2, 20, u), 1);
    EXPECT_TRUE(Doubles::buffEvents().empty());
    EXPECT_EQ(remaining, 0);
}

// Counts that run past the end of the packet stop there: the loops read all ones after the
// end, and without the end test a count of millions would run on.
TEST_F(EntityUpdate, CountsStopAtTheEndOfThePacket) {
    made();
    struct Case {
        const char* name;
        void (*write)(Packet*);
    } cases[] = {
        {"triggered moves",
         [](Packet* p) {
             // The bits are written by hand because the count must not match what follows it.
             // Their order has to follow the reader's exactly.
             pktSendBits(p, 1, 0);  // no create
             pktSendBits(p, 1, 1);  // rare bits
             pktSendBits(p, 1, 1);  // sequencer data
             pktSendBits(p, 1, 0);
             pktSendBits(p, 1, 0);  // no state mode
             writeHook(p, kHookPos, 0);
             pktSendBits(p, 1, 0);  // no move
             // Nothing follows this count, so the first move already lies past the end.
             pktSendBitsPack(p, 1, 50000000);
         }},
        {"status effects",
         [](Packet* p) {
             pktSendBits(p, 1, 0);
             pktSendBits(p, 1, 0);
             writeHook(p, kHookPos, 0);
             pktSendBits(p, 1, 1);  // character data
             pktSendBits(p, 1, 0);
             writeHook(p, kHookRagdoll, 0);
             pktSendBits(p, 1, 0);  // no statistics
             // These three values are written with or without character data, as the buffs case
             // shows. The single one after them belongs to the character data.
             for (int i = 0; i < 3; ++i) pktSendBitsAuto(p, 0);
             pktSendBitsAuto(p, 0);
             pktSendBits(p, 1, 0);  // no targets
             pktSendBits(p, 1, 1);
             pktSendBits(p, 10, 0);
             pktSendBitsAuto(p, 0);
             pktSendBitsAuto(p, 0);
             // The largest 32-bit count, with a single name behind it: the loop has to stop after
             // one real entry.
             pktSendBitsAuto(p, 0xffffffffu);
             pktSendString(p, "Onlyone");
         }},
        {"buffs",
         [](Packet* p) {
             pktSendBits(p, 1, 0);
             pktSendBits(p, 1, 0);
             writeHook(p, kHookPos, 0);
             pktSendBits(p, 1, 0);
             pktSendBits(p, 1, 0);
             writeHook(p, kHookRagdoll, 0);
             for (int i = 0; i < 3; ++i) pktSendBitsAuto(p, 0);
             pktSendBits(p, 1, 1);  // hasBuffs
             pktSendBits(p, 1, 1);  // the buffs component is present
             pktSendBits(p, 1, 0);
             pktSendBits(p, 1, 0);
             pktSendBitsPack(p, 4, 0xfffffffu);
         }},
    };
    uint32_t id = 2;
    for (const Case& c : cases) {
        // received() passes its context as a const void*. A function pointer does not portably
        // convert to that, so the address of the member is passed and the lambda reads the pointer
        // through it.
        Packet* p = received(id++, [](Packet* w, const void* f) { (*static_cast<void (*const*)(Packet*)>(f))(w); },
                             &c.write);
        // Running out of data is not a failure here: the update still returns 1 and the cursor
        // stands at the end.
        EXPECT_EQ(entReceiveUpdate(p, 20, false), 1) << c.name;
        EXPECT_TRUE(pktEnd(p)) << c.name;
        pktFree(p);
    }
}

TEST_F(EntityUpdate, HookFreshnessFlags) {
    made();
    UpdateDesc u;
    u.hasRareBits = u.hasSeqData = u.hasRareBlock = true;
    u.costume = 1;
    ASSERT_EQ(update(5, 20, u), 1);
    u.costume = 0;  // the stand-in reports no costume kind: the entry stays
    ASSERT_EQ(update(6, 20, u), 1);
    Entity* e = entFromId(20);
    // Packet 6 reported no costume kind, so the costume entry stays at 5 while the power
    // customization entry moves on to 6.
    EXPECT_EQ(e->lastPkt[kEntPktCostume], 5u);
    EXPECT_EQ(e->lastPkt[kEntPktPowerCust], 6u);
    ASSERT_EQ(update(4, 20, u), 1);
    const std::vector<Call> costume = Doubles::of(kHookCostume);
    // made() sent no rare bits and so added no call. Indexes 0, 1 and 2 are packets 5, 6 and 4.
    ASSERT_EQ(costume.size(), 3u);
    EXPECT_FALSE(costume[1].older);
    EXPECT_TRUE(costume[2].older);
    EXPECT_TRUE(Doubles::of(kHookPowerCust)[2].older);
}

}  // namespace

namespace {

// hasBuffs announces the buffs component, whose own present bit comes next: a component that
// is not present reads nothing more, and the next entity of the packet reads right.
TEST_F(EntityUpdate, BuffsAreTheFlagAndThenTheComponentsOwnPresentBit) {
    made();
    FrameDesc f;
    UpdateDesc absent;
    absent.hasBuffs = true;  // present bit 0
    f.entities.push_back({20, absent});
    f.entities.push_back({21, creating(critter(21, "Ulvanoru"))});
    // Only this entity has a buffs component with content, so a single begin and end pair is
    // expected for the whole packet.
    f.entities.back().update.buffsPresent = f.entities.back().update.buffsClearAll = true;
    ASSERT_TRUE(receive(2, f));
    EXPECT_EQ(remaining, 0);
    EXPECT_FALSE(Doubles::desynced());
    ASSERT_NE(entFromId(21), nullptr);
    EXPECT_STREQ(entFromId(21)->name, "Ulvanoru");
    EXPECT_EQ(Doubles::buffEvents(), (std::vector<std::string>{"begin", "end"})) << "only the second one's";
}

// A block whose reader is not installed cannot be read: the packet is marked damaged and the
// rest of the body (the next entity here) is not read out of step.
TEST_F(EntityUpdate, ABlockWithoutItsReaderStopsTheBody) {
    // Works on a copy of the installed hooks, so the ragdoll reader is the only one missing. That
    // block comes with an update even without rare bits, so the first entity already runs into it.
    EntPartHooks parts = entParts();
    parts.receiveRagdoll = nullptr;
    entSetPartHooks(parts);
    FrameDesc f;
    f.entities.push_back({20, creating(critter(20, "Tarimoru"))});
    f.entities.push_back({21, creating(critter(21, "Ulvanoru"))});
    EXPECT_FALSE(receive(2, f));
    EXPECT_FALSE(Doubles::desynced());
    EXPECT_EQ(entFromId(21), nullptr);
}

}  // namespace
