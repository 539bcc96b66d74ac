// The appearance components through whole entity updates: costumes and the change emote,
// older components read into the scratch records, effect names, NPC looks, power
// customisation slots, network-effect requests and ragdolls.
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "character/character.h"
#include "character/powercust.h"
#include "core/earray.h"
#include "entfixture.h"
#include "entity/entinstall.h"
#include "entity/entlookrecv.h"
#include "entity/entlooksvc.h"
#include "entity/entnetfx.h"
#include "entity/entplayer.h"
#include "entity/entpowercust.h"
#include "entity/entrare.h"
#include "support/entity/lookkit.h"
#include "support/errorcapture.h"
#include "system/timing.h"

using namespace enttest;

namespace {

class EntLook : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        TIMESTEP = 0;
        entLookInstall();
    }
    void TearDown() override {
        // Tests move the clock by 12 or 16 seconds. The offset is global, so without this reset
        // the next test would start with a shifted clock.
        timerSetDebugOffset(0);
        EntTest::TearDown();
        entLookRecvResetForTests();
        entRareResetForTests();
    }
    // The real ragdoll reader is installed: every update carries its block.
    static UpdateDesc withRagdoll(UpdateDesc u) {
        // A block set by the test is kept; otherwise an empty code list is written. With no block
        // at all the reader would take the bits that follow for ragdoll data and lose its place in
        // the packet.
        if (!u.ragdollBlock) u.ragdollBlock = [](Packet* p) { writeRagdoll(p, {}); };
        return u;
    }
    // Hides the base method of the same name, so the call inside must be qualified: without
    // EntTest:: it would call itself for ever.
    int update(uint32_t id, int64_t serverId, const UpdateDesc& u) {
        return EntTest::update(id, serverId, withRagdoll(u));
    }
    // The frame is taken by value, so the added ragdoll blocks do not show up in the caller's
    // description. Each entity in a frame has its own update and needs its own block.
    bool receive(uint32_t id, FrameDesc f) {
        for (FrameDesc::Entry& entry : f.entities) entry.update = withRagdoll(entry.update);
        return EntTest::receive(id, f);
    }
    // The own player (server id 5) made by packet 1.
    Entity* ownPlayer() {
        // EXPECT and not ASSERT, because a fatal assertion can only return from a void function. A
        // failed creation is reported here and the test still goes on with whatever the lookup
        // returns.
        EXPECT_EQ(update(1, 5, creating(player(4100, true, "Veraviri"))), 1);
        return entFromId(5);
    }
    // The wire id is also the id used for the lookup. Inside the class this method hides
    // enttest::critter, which is why the builder is called by its qualified name.
    Entity* critter(int id, uint32_t packet = 1) {
        EXPECT_EQ(update(packet, id, creating(enttest::critter(uint32_t(id), "Tarimoru"))), 1);
        return entFromId(id);
    }
    static UpdateDesc withCostume(const CostumeDesc& c) {
        UpdateDesc u;
        u.hasRareBits = u.hasSeqData = true;
        // The writer runs later, when the packet is built, so the description is captured by copy:
        // a reference would dangle once this helper has returned.
        u.costumeBlock = [c](Packet* p) { writeCostume(p, c); };
        return u;
    }
    // The list travels together with a rare block, which carries the controlled flag. Tests on the
    // own player pass true, and the critter test keeps the default of false.
    static UpdateDesc withPowerCust(const PowerCustDesc& s, bool controlled = false) {
        UpdateDesc u;
        u.hasRareBits = u.hasRareBlock = true;
        u.powerCustBlock = [s](Packet* p) { writePowerCust(p, s); };
        RareDesc rare;
        rare.controlled = controlled;
        u.rareBlock = [rare](Packet* p) { writeRare(p, rare); };
        return u;
    }
    static CostumeDesc playerCostume(uint32_t value, bool emote = false) {
        CostumeDesc c;
        c.kind = kCostumeKindPlayer;
        c.emote = emote;
        c.costumes = {value};
        return c;
    }
    // Nothing left over, no failure and no lost sync together show that the reader consumed
    // exactly what the writer wrote. The checks are not fatal, so a test goes on after a mismatch.
    void expectRead() {
        EXPECT_EQ(remaining, 0);
        EXPECT_FALSE(failed);
        EXPECT_FALSE(Doubles::desynced());
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it is there both
    // when the look code is installed and when the entities go away.
    LookDoubles look;
};

// A change starts 10 seconds after its emote and ends 5 seconds later. An offset of 12 therefore
// falls between start and end, and 16 falls after the end.
TEST_F(EntLook, AnEmoteBeforeTheLastChangeEndedStartsNoChange) {
    Entity* e = ownPlayer();
    EntPlayer* pl = e->pl;
    ASSERT_NE(pl, nullptr);
    // Taken before the update, while the upper bound below reads the clock again afterwards. If a
    // second ticks over in between, both bounds still hold.
    const uint32_t start = timerSecondsSince2000();

    ASSERT_EQ(update(2, 5, withCostume(playerCostume(77, true))), 1);
    expectRead();
    EXPECT_EQ(costumeValue(pl->pendingCostume), 77u);
    EXPECT_EQ(pl->costumeChangeTarget, kCostumeChangePending);
    EXPECT_GE(pl->costumeChangeStart, start + 10);
    EXPECT_LE(pl->costumeChangeEnd, timerSecondsSince2000() + 15);
    EXPECT_EQ(pl->costumeChangeEnd - pl->costumeChangeStart, 5u);

    // 12 s into the change: the costume goes to the current slot and is worn at once.
    timerSetDebugOffset(12);
    // Cleared by hand so that the check after the update means something: had the emote started
    // another change, the target would be pending again instead of 0.
    pl->costumeChangeTarget = 0;
    ASSERT_EQ(update(3, 5, withCostume(playerCostume(88, true))), 1);
    expectRead();
    // The waiting costume 77 is untouched. Only the current slot took 88, and the entity wears
    // that slot's costume itself, not a copy.
    EXPECT_EQ(costumeValue(pl->pendingCostume), 77u);
    EXPECT_EQ(costumeValue(pl->costumes[0]), 88u);
    EXPECT_EQ(e->costume, pl->costumes[0]);
    EXPECT_EQ(pl->costumeChangeTarget, 0);

    // Past its end a new emote starts a new change.
    timerSetDebugOffset(16);
    ASSERT_EQ(update(4, 5, withCostume(playerCostume(99, true))), 1);
    EXPECT_EQ(costumeValue(pl->pendingCostume), 99u);
    EXPECT_EQ(pl->costumeChangeTarget, kCostumeChangePending);
}

TEST_F(EntLook, AllCostumesFillTheSlotsAndAnEmoteChangesToACopyOfTheCurrentOne) {
    Entity* e = ownPlayer();
    EntPlayer* pl = e->pl;
    CostumeDesc c;
    c.kind = kCostumeKindPlayer;
    c.hasSlots = true;
    c.slotBlock = 0x33;
    c.emote = true;
    c.currentSlot = 2;
    c.slotCount = 4;
    c.all = true;
    // Twelve costumes: the last two have no slot and are read into the scratch costume.
    for (uint32_t i = 0; i < 12; ++i) c.costumes.push_back(100 + i);
    ASSERT_EQ(update(2, 5, withCostume(c)), 1);
    expectRead();
    EXPECT_EQ(LookDoubles::log().front(), "slots 51");
    // Costume i has the value 100 + i, so a costume in the wrong slot shows at once. Slots 0 to 9
    // hold 100 to 109.
    for (int i = 0; i < kEntCostumeSlots; ++i) EXPECT_EQ(costumeValue(pl->costumes[i]), 100u + i);
    // Costumes 110 and 111 both go to the one scratch record, so the later one is left there. They
    // still have to be read, or the rest of the packet would be misread.
    EXPECT_EQ(costumeValue(entScratchCostume()), 111u);
    // This is the number sent, not the number kept: 12 costumes against ten slots.
    EXPECT_EQ(pl->numCostumes, 12);
    EXPECT_EQ(pl->slotCount, 4);
    // The change goes to slot 2 and the slot in use stays the remembered one.
    EXPECT_EQ(pl->costumeChangeTarget, 3);
    EXPECT_EQ(pl->curCostume, 0);
    EXPECT_EQ(costumeValue(pl->pendingCostume), 102u);
    // The values match but the records differ, so a later update that rewrites slot 2 cannot alter
    // the costume waiting to be worn.
    EXPECT_NE(pl->pendingCostume, pl->costumes[2]);
}

// Packet 9 sets costume 5 and a list of one entry; packet 7 then brings costume 6 and a list of
// two. The older data must be read to its end without touching what the entity already has.
TEST_F(EntLook, OlderOwnedCostumeAndListLandInTheScratchRecords) {
    Entity* e = critter(20);
    CostumeDesc own;
    own.kind = kCostumeKindOwned;
    own.owned = 5;
    ASSERT_EQ(update(9, 20, withCostume(own)), 1);
    expectRead();
    ASSERT_EQ(costumeValue(e->costume), 5u);
    EXPECT_EQ(e->ownedCostume, e->costume);
    EXPECT_EQ(LookDoubles::log().back(), "apply 5");

    PowerCustDesc pc;
    pc.kind = kPowerCustKindOwned;
    pc.lists = {{{42, 1, 2, "Ember"}}};
    // The same packet number a second time does not count as older, so this list is stored on the
    // entity.
    ASSERT_EQ(update(9, 20, withPowerCust(pc)), 1);
    ASSERT_NE(e->ownedPowerCust, nullptr);
    EXPECT_EQ(e->powerCust, e->ownedPowerCust);

    FrameDesc f;
    CostumeDesc older = own;
    older.owned = 6;
    UpdateDesc u = withCostume(older);
    PowerCustDesc olderList = pc;
    olderList.lists = {{{43, 3, 4, "Frost"}, {44, 5, 6, ""}}};
    // withCostume does not switch the rare block on. It is set here so that the costume and the
    // list travel in the same update.
    u.hasRareBlock = true;
    u.powerCustBlock = [olderList](Packet* p) { writePowerCust(p, olderList); };
    u.rareBlock = [](Packet* p) { writeRare(p, RareDesc{}); };
    f.entities.push_back({20, u});
    // A second entity in the same frame: its name only comes out right if the older costume and
    // list before it were read to the exact bit.
    f.entities.push_back({21, creating(enttest::critter(21, "Follower"))});
    ASSERT_TRUE(receive(7, f));
    EXPECT_EQ(remaining, 0);
    EXPECT_FALSE(Doubles::desynced());
    EXPECT_EQ(costumeValue(e->costume), 5u);
    EXPECT_EQ(costumeValue(entScratchCostume()), 6u);
    // One entry is still on the entity, and the two from packet 7 are in the scratch list.
    EXPECT_EQ(eaSize(&e->ownedPowerCust->ppPowerCust), 1);
    EXPECT_EQ(eaSize(&entScratchPowerCust()->ppPowerCust), 2);
    ASSERT_NE(entFromId(21), nullptr);
    EXPECT_STREQ(entFromId(21)->name, "Follower");
}

TEST_F(EntLook, TheCostumeEffectNameIsCutAndSomeWordsClearIt) {
    struct Case {
        bool hasFx;
        const char* fx;
        const char* stored;
    };
    // The folders up to and including Costumes/FX/ are cut and the rest is put in capitals. A name
    // without those folders is kept whole. The words off, none and 0 clear the stored name, and so
    // does an update that carries no name.
    const Case cases[] = {
        {true, "data/Costumes/FX/Glow/aura.fx", "GLOW/AURA.FX"},
        {true, "off", ""},
        {true, "NONE", ""},
        {true, "0", ""},
        {true, "Sparkle.fx", "SPARKLE.FX"},
        {false, "", ""},
    };
    Entity* e = ownPlayer();
    uint32_t packet = 2;
    for (const Case& c : cases) {
        // Each case starts from a stored name.
        entCopyField(e->pl->costumeFx, sizeof e->pl->costumeFx, "Before.fx");
        CostumeDesc desc = playerCostume(1);
        desc.hasFx = c.hasFx;
        desc.fx = c.fx;
        // The packet number grows with each case. A repeated lower number would count as older,
        // and the stored name would not change.
        ASSERT_EQ(update(packet++, 5, withCostume(desc)), 1);
        expectRead();
        EXPECT_STREQ(e->pl->costumeFx, c.stored) << c.fx;
    }
    EXPECT_EQ(LookDoubles::log().back(), "apply received 1");
}

// The parts are merged into a copy owned by the entity, so the shared NPC definition stays as it
// was for others that use it.
TEST_F(EntLook, AnNpcLookWithCustomPartsIsAnOwnedCopy) {
    Entity* e = critter(30);
    CostumeDesc c;
    c.kind = kCostumeKindNpc;
    c.npcIndex = 2;
    c.npcVariant = 1;
    c.displayName = "Sorivane";
    c.npcParts = 7;
    ASSERT_EQ(update(2, 30, withCostume(c)), 1);
    expectRead();
    EXPECT_EQ(e->npcIndex, 2);
    EXPECT_EQ(e->npcVariant, 1);
    EXPECT_STREQ(e->displayName, "Sorivane");
    EXPECT_EQ(costumeValue(e->costume), 909u);  // the definition's 902 with the parts' 7
    EXPECT_EQ(e->costume, e->ownedCostume);
    EXPECT_EQ(LookDoubles::log().back(), "apply 909");

    // The controlled player in the tailor leaves it and keeps its own look.
    Entity* own = ownPlayer();
    Costume* worn = own->costume;
    LookDoubles::screen = kCostumeScreenTailor;
    ASSERT_EQ(update(3, 5, withCostume(c)), 1);
    expectRead();
    EXPECT_EQ(LookDoubles::log().back(), "leave tailor");
    // The costume pointer is the same as before the update, yet the NPC index has changed: the
    // tailor screen holds back the look, not the record of it.
    EXPECT_EQ(own->costume, worn);
    EXPECT_EQ(own->npcIndex, 2);
}

// Twelve lists are sent for ten slots. Lists 0 to 9 fill the slots, while 10 and 11 are read into
// the scratch list, where the last one stays.
TEST_F(EntLook, PowerCustomisationSlotsKeepTenListsAndThePlayerWearsTheCurrentOne) {
    Entity* e = ownPlayer();
    Entity* other = critter(40);
    (void)other;
    PowerCustDesc s;
    s.kind = kPowerCustKindPlayer;
    s.currentSlot = 3;
    s.slotCount = 5;
    s.all = true;
    // The first entry of list i has i as its colour, which marks the list it came from. The second
    // entry checks that a list is read beyond its first record.
    for (uint32_t i = 0; i < 12; ++i) s.lists.push_back({{i + 1, i, i, ""}, {i + 100, 0, 0, "Frost"}});
    ASSERT_EQ(update(2, 5, withPowerCust(s, true)), 1);
    expectRead();
    for (int i = 0; i < kEntPowerCustSlots; ++i) {
        ASSERT_NE(e->pl->powerCustLists[i], nullptr);
        EXPECT_EQ(eaSize(&e->pl->powerCustLists[i]->ppPowerCust), 2);
        EXPECT_EQ(e->pl->powerCustLists[i]->ppPowerCust[0]->color1[0], i);
    }
    EXPECT_EQ(entScratchPowerCust()->ppPowerCust[0]->color1[0], 11);
    EXPECT_EQ(e->pl->curPowerCust, 3);
    // The worn list is the slot's own list and not a copy, so a change to slot 3 is a change to
    // what the player wears.
    EXPECT_EQ(e->powerCust, e->pl->powerCustLists[3]);
}

// has-data covers only the current slot and the shared slot count: without it the slots stay
// as they were and the one list still goes into the current slot.
TEST_F(EntLook, WithoutItsDataBitThePlayersListStillFollows) {
    Entity* e = ownPlayer();
    PowerCustDesc first;
    first.kind = kPowerCustKindPlayer;
    first.currentSlot = 2;
    first.slotCount = 4;
    first.lists = {{{7, 1, 1, ""}}};
    ASSERT_EQ(update(2, 5, withPowerCust(first, true)), 1);
    expectRead();
    PowerCustDesc next = first;
    next.hasData = false;
    next.lists = {{{8, 2, 2, "Ember"}, {9, 3, 3, ""}}};
    ASSERT_EQ(update(3, 5, withPowerCust(next, true)), 1);
    expectRead();
    EXPECT_EQ(e->pl->curPowerCust, 2);
    EXPECT_EQ(e->pl->slotCount, 4);
    ASSERT_NE(e->pl->powerCustLists[2], nullptr);
    // Two entries and not three: the new list replaces the one from packet 2 instead of being
    // added to it.
    EXPECT_EQ(eaSize(&e->pl->powerCustLists[2]->ppPowerCust), 2);
    // The worn pointer must still name the slot's list after the refill, or the entity would go on
    // using the old one.
    EXPECT_EQ(e->powerCust, e->pl->powerCustLists[2]);
}

TEST_F(EntLook, NetworkEffectRequestsQueueInOrderAndABadKindKeepsItsFieldsCleared) {
    Entity* e = critter(50);
    std::vector<NetFxDesc> list(3);
    list[0].command = kNetFxOneShot;
    list[0].netId = 901;
    list[0].aim = true;
    list[0].handle = 1;
    list[0].hasColors = true;
    // Both ends of this value are 0xff, so the checks on colour bytes 0 and 3 hold whichever byte
    // comes first.
    list[0].color1 = 0xff0000ff;
    list[0].timer = 6;
    list[0].duration = 2.5f;
    list[0].originType = 0;
    list[0].originEnt = 7;
    list[0].boneId = 2;
    list[0].targetType = 1;
    list[0].targetPos[1] = 4.0f;
    list[0].targetEnt = 12;
    list[1].command = kNetFxMaintained;
    list[1].netId = 902;
    list[1].originType = 2;  // an error: nothing of the origin is read
    // The target is still read after the bad origin kind. That the 9 arrives, and that the third
    // request is intact, shows the error did not shift the reader.
    list[1].targetType = 0;
    list[1].targetEnt = 9;
    list[2].command = kNetFxDestroy;
    list[2].netId = 901;
    list[2].originType = 1;
    list[2].originPos[0] = -3.0f;
    UpdateDesc u;
    u.hasCharData = u.hasNetFx = true;
    u.netFxBlock = [list](Packet* p) { writeNetFx(p, list); };
    // Must exist before the update, so that the one expected error is counted here.
    vtrtest::ErrorCapture errors;
    ASSERT_EQ(update(2, 50, u), 1);
    expectRead();
    EXPECT_EQ(errors.count(), 1u);
    ASSERT_EQ(e->netFxCount, 3);
    // The array has room for four while three are in use: netFxCount is the number to loop over,
    // not netFxMax.
    EXPECT_EQ(e->netFxMax, 4);
    const NetFx& a = e->netFx[0];
    EXPECT_EQ(a.command, kNetFxOneShot);
    EXPECT_EQ(a.netId, 901u);
    EXPECT_EQ(a.requestFlags, kNetFxRequestAim | kNetFxRequestColors);
    EXPECT_EQ(a.handle, 1);
    EXPECT_EQ(a.colors[0][0], 0xff);
    EXPECT_EQ(a.colors[0][3], 0xff);
    EXPECT_FLOAT_EQ(a.clientTimer, 6.0f);
    EXPECT_FLOAT_EQ(a.duration, 2.5f);
    EXPECT_EQ(a.originEnt, 7);
    EXPECT_EQ(a.boneId, 2);
    EXPECT_EQ(a.targetType, kNetFxTargetPosition);
    EXPECT_FLOAT_EQ(a.targetPos[1], 4.0f);
    EXPECT_EQ(a.targetEnt, 12);
    EXPECT_EQ(e->netFx[1].originType, 2);
    // The bad kind itself is kept, but the origin's fields stay at zero, so no value from the
    // first request leaks into the second.
    EXPECT_EQ(e->netFx[1].originEnt, 0);
    EXPECT_EQ(e->netFx[1].targetEnt, 9);
    EXPECT_EQ(e->netFx[2].command, kNetFxDestroy);
    EXPECT_FLOAT_EQ(e->netFx[2].originPos[0], -3.0f);
}

// Three codes make one bone. The ragdoll goes from nothing to one bone, then to 31 bones, then to
// none, and the storage must keep up at each step.
TEST_F(EntLook, RagdollBonesGrowTheirRoomAndZeroBonesBlendOut) {
    Entity* e = critter(60);
    // The assertion inside returns only from the lambda, so after a failed update the test itself
    // goes on.
    auto ragdoll = [&](uint32_t packet, std::vector<uint32_t> codes) {
        UpdateDesc u;
        u.ragdollBlock = [codes](Packet* p) { writeRagdoll(p, codes); };
        ASSERT_EQ(update(packet, 60, u), 1);
        expectRead();
    };
    // No sequencer: the codes are read and dropped.
    ragdoll(2, {1, 2, 3});
    EXPECT_EQ(e->ragdoll, nullptr);
    EXPECT_EQ(e->ragdollBones, nullptr);

    // Only the address is used: a sequencer that is not null makes the reader keep the bones
    // instead of dropping them.
    static int seq;
    e->seq = reinterpret_cast<SeqInst*>(&seq);
    ragdoll(3, {});  // none yet: nothing happens
    EXPECT_TRUE(LookDoubles::log().empty());
    ragdoll(4, {11, 12, 13});
    ASSERT_NE(e->ragdoll, nullptr);
    EXPECT_EQ(LookDoubles::log(), (std::vector<std::string>{"ragdoll", "record 0", "record 0", "pose 1 11"}));
    // More bones than before: the room follows (the sanitizer sees any overrun).
    std::vector<uint32_t> many;
    for (uint32_t i = 0; i < 31 * 3; ++i) many.push_back(i);
    ragdoll(5, many);
    // 31 bones of three codes are 93 values, so index 92 is the last one and shows that the array
    // grew far enough.
    EXPECT_EQ(e->ragdollBones[92], 92);
    ragdoll(6, {});
    // Timer and total start out equal, so the blend begins at its full length.
    EXPECT_FLOAT_EQ(e->ragdollTimer, kRagdollBlendOutSeconds);
    EXPECT_FLOAT_EQ(e->ragdollBlendTotal, kRagdollBlendOutSeconds);
    EXPECT_EQ(LookDoubles::log().back(), "ragdoll end");
    // The address is an int and not a real sequencer, so it must be off the entity before TearDown
    // runs.
    e->seq = nullptr;
    e->ragdoll = nullptr;
}

}  // namespace

namespace {

TEST_F(EntLook, ThePlayersListsAndTheEntityForms) {
    Entity* e = ownPlayer();
    EntPlayer* pl = e->pl;
    e->pchar->characterClass = nullptr;  // the kit's stand-in class has no categories
    // A received unknown id in every slot; the default fill of all slots drops them all and
    // puts the list in use back.
    for (PowerCustList*& list : pl->powerCustLists) {
        if (!list) list = powerCustList_Create();
        const uint8_t c[4] = {1, 2, 3, 255};
        powerCustList_Insert(list, powerCust_Create(nullptr, c, c, "Ember"));
    }
    pl->curPowerCust = 4;
    EXPECT_EQ(entPlayer_CurrentPowerCustList(e), pl->powerCustLists[4]);
    // Remembered because the fill works through the slots on the entity: if the list in use were
    // not put back, the entity would be left with the last slot's list.
    PowerCustList* inUse = e->powerCust;
    powerCust_FillDefaultsAllSlots(e);
    EXPECT_EQ(e->powerCust, inUse);
    for (PowerCustList* list : pl->powerCustLists) EXPECT_EQ(eaSize(&list->ppPowerCust), 0);

    // The validity of an entity's entries uses its costume's palettes: an entry with no
    // definition is never valid, an empty list always is.
    PowerCustList* list = pl->powerCustLists[0];
    EXPECT_TRUE(powerCustList_IsValid(e, list));
    const uint8_t c[4] = {255, 0, 0, 255};
    // With no definition behind it, this single entry is enough to make the whole list invalid.
    powerCustList_Insert(list, powerCust_Create(nullptr, c, c, nullptr));
    EXPECT_FALSE(powerCustList_IsValid(e, list));

    // Without a tailor list nothing has changed and nothing costs.
    EXPECT_EQ(powerCust_TotalCost(e, list), 0);
}

}  // namespace
