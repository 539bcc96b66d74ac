// The tray model: the whole set on the wire both ways, sending only after a clean receive,
// slots whose powers went away, paging and sticky rows, adding, tidying, recharge fractions and
// the server tray.
#include "hud/trays.h"

#include "hudfixture.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"

using namespace hudtest;

namespace {

// Adds nothing to HudTest. A named fixture is needed because TEST_F groups its tests by class.
class Trays : public HudTest {};

// A tray set written by hand: rows on trays 2, 0, 5, 1; the detached trays' word; a power in
// build 0 tray 0 slot 0 (set 1, power 0), an inspiration in slot 4 (column 0, row 1), a macro in
// tray 8 slot 9; a power in build 3 tray 1 slot 2 (set 0, power 0); the default power (1, 0).
std::string fixtureSet() {
    // The string holds one character per bit, in wire order: four 32-bit row words, the detached
    // word, every main slot, then the default-power flag with its two indices.
    std::string s;
    for (uint32_t t : {2u, 0u, 5u, 1u}) s += field(t, 32);
    s += field(0x00003210u, 32);
    // Slots run flat through builds, trays and slots, ten slots to a tray, so index 89 is tray 8
    // slot 9, and 3 * kTrayBuildSlots + 12 is build 3, tray 1, slot 2. An empty slot costs just
    // its 5-bit type.
    for (int i = 0; i < kTrayMainSlots; ++i) {
        if (i == 0) s += field(kTrayItemType_Power, 5) + field(1, 32) + field(0, 32);
        else if (i == 4) s += field(kTrayItemType_Inspiration, 5) + packed(0, 3) + packed(1, 3);
        else if (i == 89) {
            s += field(kTrayItemType_Macro, 5);
            // Each text goes out as 8-bit characters closed by a zero byte, so the empty third
            // text is one zero byte. Leaving it out would shift every later bit.
            for (const char* text : {"powexec_name Saroveth", "Saro", ""}) {
                for (const char* c = text; *c; ++c) s += field(uint8_t(*c), 8);
                s += field(0, 8);
            }
        } else if (i == 3 * kTrayBuildSlots + 12) s += field(kTrayItemType_Power, 5) + field(0, 32) + field(0, 32);
        else s += field(0, 5);
    }
    // A single 1 bit announces the default power and is followed by its set and power. A set
    // without one ends in a single 0 bit, as the empty set below does.
    return s + "1" + field(1, 32) + field(0, 32);
}

// Turns a string of '0' and '1' into a packet ready for reading. Sending bit by bit keeps the
// order of the string. The written packet is freed here, and the caller must free the returned
// copy.
Packet* packetOf(const std::string& bits) {
    Packet* w = pktCreate(__FILE__, __LINE__);
    for (char b : bits) pktSendBits(w, 1, b == '1' ? 1u : 0u);
    Packet* r = vtrtest::receivedCopy(w);
    pktFree(w);
    return r;
}

TEST_F(Trays, AFixtureSetIsReadAndSentBackBitForBit) {
    addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    addPower("Kelumbra", kPowerType_Click, kTargetType_Foe);
    // A grid of one column and two rows makes entry 1 the cell at column 0, row 1, which the
    // fixture's slot 4 refers to.
    me->pchar->inspirationCols = 1;
    me->pchar->inspirationRows = 2;
    BasePower insp{};
    me->pchar->inspirations[1] = &insp;
    // The fixture holds powers in builds 0 and 3, so every build gets its own array listing the
    // same sets. The copies belong to this test and are destroyed at its end.
    for (int b = 0; b < kCharacterBuilds; ++b) eaCopy(&me->pchar->buildPowerSets[b], &me->pchar->powerSets);

    const std::string set = fixtureSet();
    Packet* in = packetOf(set);
    tray_Receive(in, me);
    EXPECT_EQ(in->stream.errorFlags, 0u);
    pktFree(in);
    // The row words are 2, 0, 5, 1, so row 2 shows tray 5.
    ASSERT_EQ(me->pl->tray->curTray[2], 5);
    ASSERT_NE(slotOf(8, 9), nullptr);
    EXPECT_STREQ(slotOf(8, 9)->command, "powexec_name Saroveth");

    traySendUpdate();
    // What goes out must be the command id followed by exactly the bits that came in. A field lost
    // or reordered in either direction shows up here.
    EXPECT_EQ(takeSent(), cmdId(CLIENTINP_RECEIVE_TRAYS) + set);
    for (int b = 0; b < kCharacterBuilds; ++b) eaDestroy(&me->pchar->buildPowerSets[b]);
}

TEST_F(Trays, AnEmptySetIs3761BitsAndGoesOnlyAfterACleanReceive) {
    // Nothing came from the server yet: a change must not wipe the server's copy.
    trayCycle(0, true);
    EXPECT_EQ(takeSent(), "");
    // A cut set is refused whole and still sends nothing.
    std::string empty;
    // Five zero words: the four rows and the detached trays' word.
    for (int i = 0; i < 5; ++i) empty += field(0, 32);
    for (int i = 0; i < kTrayMainSlots; ++i) empty += field(0, 5);
    empty += "0";
    // 5 * 32 bits of words, 720 slots of 5 bits and the one flag bit: 160 + 3600 + 1 = 3761.
    ASSERT_EQ(empty.size(), 3761u);
    // The first 1000 bits end inside the slot list: 160 bits of words and 168 slots.
    Packet* cut = packetOf(empty.substr(0, 1000));
    tray_Receive(cut, me);
    pktFree(cut);
    trayCycle(0, true);
    EXPECT_EQ(takeSent(), "");
    // A whole set opens the way.
    Packet* whole = packetOf(empty);
    tray_Receive(whole, me);
    pktFree(whole);
    trayCycle(0, true);
    std::string expect = empty;
    // The whole set puts row 0 back on tray 0 whatever the two earlier cycles did to it, so one
    // step forward gives 1. Only the first word differs from what was received.
    expect.replace(0, 32, field(1, 32));
    EXPECT_EQ(takeSent(), cmdId(CLIENTINP_RECEIVE_TRAYS) + expect);
}

TEST_F(Trays, PagingWrapsAndChecksItsRange) {
    // The cases that expect a packet need this, since a change is sent only once a set has been
    // received.
    received();
    Tray* t = me->pl->tray;
    // `row` is the row whose tray is checked, not always the one acted on: the row 4 case acts on
    // a row out of range and checks that row 0 stays put. Trays run from 0 to 8, so 8 wraps to 0
    // and 0 to 8 when cycling, while going to -1 or 9 is refused instead of wrapped.
    const struct {
        const char* what;
        int start;
        void (*act)();
        int row, expect;
        bool sends;
    } cases[] = {
        {"next from 8", 8, [] { trayCycle(0, true); }, 0, 0, true},
        {"prev from 0", 0, [] { trayCycle(0, false); }, 0, 8, true},
        {"next on row 4", 3, [] { trayCycle(4, true); }, 0, 3, false},
        {"goto 9 (1-based)", 0, [] { trayGotoVariant(9 - 1, 0); }, 0, 8, true},
        {"goto 10", 2, [] { trayGotoVariant(10 - 1, 0); }, 0, 2, false},
        {"goto 0", 2, [] { trayGotoVariant(0 - 1, 0); }, 0, 2, false},
        {"variant on row 2", 0, [] { trayGotoVariant(4, 2); }, 2, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written straight into the model, so placing the start value sends nothing itself.
        t->curTray[c.row] = c.start;
        c.act();
        EXPECT_EQ(t->curTray[c.row], c.expect);
        const std::string sent = takeSent();
        // All slots are empty here, so a sent set has the 3761 bits of the empty one. A refused
        // step must send nothing at all.
        EXPECT_EQ(sent.size(), c.sends ? cmdId(CLIENTINP_RECEIVE_TRAYS).size() + 3761 : 0u);
    }
}

TEST_F(Trays, StickyStepCyclesAndTellsTheServerTwoBits) {
    // Bit n of the flags stands for row n. The steps go 1, 3, 7 and back to 1, and a mask outside
    // that cycle such as 5 goes to 7. The server gets the new mask without row 0's bit: 7 >> 1 is
    // 3, 3 >> 1 is 1 and 1 >> 1 is 0.
    const struct {
        int from, to;
        uint32_t sent;
    } cases[] = {{7, 1, 0}, {1, 3, 1}, {3, 7, 3}, {5, 7, 3}};
    for (const auto& c : cases) {
        trayModel().stickyFlags = c.from;
        trayStickyStep();
        EXPECT_EQ(trayModel().stickyFlags, c.to) << c.from;
        EXPECT_EQ(takeSent(), cmdId(CLIENTINP_TRAY_MODE) + field(c.sent, 2)) << c.from;
    }
}

TEST_F(Trays, ShownRowsAndTheTopTray) {
    Tray* t = me->pl->tray;
    t->curTray[0] = 1;
    t->curTray[1] = 4;
    t->curTray[2] = 6;
    // Only row 0 is sticky, so the top shown tray is the one on row 0, tray 1.
    trayModel().stickyFlags = 1;
    EXPECT_EQ(trayTopShownTray(me), 1);
    EXPECT_EQ(trayRowsShownCount(), 1);
    trayModel().heldFlags = 4;  // row 2 held
    EXPECT_TRUE(trayRowShown(2));
    EXPECT_EQ(trayTopShownTray(me), 6);
    // Rows 0 and 2 are shown and row 1 between them is not. The count is of shown rows, not the
    // height of the highest one.
    EXPECT_EQ(trayRowsShownCount(), 2);
    EXPECT_FALSE(trayRowShown(4));

    received();
    const TrayObj p = powerObj(0);
    addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    // The target is the tray on the highest shown row. Row 2 is still held and shows tray 6, so
    // the copy lands in that tray's first slot.
    trayAddToShownTray(&p);
    ASSERT_NE(slotOf(6, 0), nullptr);
    EXPECT_EQ(slotOf(6, 0)->type, kTrayItemType_Power);
    EXPECT_EQ(slotOf(6, 0)->scale, 0.0f) << "a copy starts small and grows in";
}

TEST_F(Trays, AddingFindsTheFirstFreeSlotRowByRow) {
    received();
    Tray* t = me->pl->tray;
    t->curTray[0] = 0;
    t->curTray[1] = 3;
    // Fills all ten slots of tray 0, the tray on row 0, so the search has to move on to row 1,
    // which shows tray 3.
    for (int s = 0; s < kTraySlots; ++s) trayobj_Init(false, slotOf(0, s, true), "emote wave", "Wave", nullptr);
    const TrayObj p = powerObj(0);
    trayAddToFirstEmptySlot(&p);
    EXPECT_EQ(slotOf(3, 0)->type, kTrayItemType_Power);
    // Slot 9 is taken although slots 1 to 8 are still free. That leaves slot 1 as the next free
    // slot for the check below.
    trayAddPreferLastSlot(&p);
    EXPECT_EQ(slotOf(3, 9)->type, kTrayItemType_Power);
    // Without an account name nothing is added.
    me->authName[0] = '\0';
    trayAddToFirstEmptySlot(&p);
    EXPECT_EQ(slotOf(3, 1), nullptr);
}

TEST_F(Trays, ASlotWhosePowerWentAwayIsCorrectedOrEmptied) {
    addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    TrayObj* obj = slotOf(0, 2, true);
    trayobj_InitPower(obj, 5, 0, 0);  // beyond the one set: lowered to it
    // The lookup writes the corrected index back into the slot's own object and returns that same
    // object, so reading a slot can change it.
    EXPECT_EQ(traySlotGet(me, kTrayKind_Main, 0, 2), obj);
    EXPECT_EQ(obj->iset, 0);
    trayobj_InitPower(obj, 0, 3, 0);
    // The power index is lowered in the same way: the set has one power, so 3 becomes 0.
    EXPECT_EQ(traySlotGet(me, kTrayKind_Main, 0, 2)->ipow, 0);
    // With no sets at all there is no index to lower to: the slot is emptied, not read at -1.
    eaSetSize(&me->pchar->powerSets, 0);
    EXPECT_EQ(traySlotGet(me, kTrayKind_Main, 0, 2), nullptr);
    // slotOf without its create argument does not make a slot, so null here shows that the slot
    // itself was emptied and not just hidden by the lookup.
    EXPECT_EQ(slotOf(0, 2), nullptr);
    EXPECT_EQ(traySlotGet(me, kTrayKind_Main, -1, 2), nullptr);
}

TEST_F(Trays, ClearAndPruneKeepMacrosAndOtherBuilds) {
    received();
    addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    // Each addPower makes a new set holding one power, so this one is set 1, power 0.
    BasePower* autoDef = addPower("Venmaro", kPowerType_Auto, kTargetType_Caster);
    (void)autoDef;
    trayobj_InitPower(slotOf(0, 0, true), 0, 0, 0);
    trayobj_InitPower(slotOf(0, 1, true), 1, 0, 0);  // an auto power
    trayobj_InitInspiration(slotOf(0, 2, true), 0, 0);
    trayobj_Init(false, slotOf(0, 3, true), "emote wave", "Wave", nullptr);
    // Pruning removes a slot with a set out of range, where traySlotGet would have lowered the
    // index and kept it.
    trayobj_InitPower(slotOf(0, 4, true), 7, 0, 0);  // no such set
    trayobj_InitPower(tray_GetObj(me->pl->tray, kTrayKind_Main, 1, 0, 0, true), 0, 0, 0);
    trayPruneInvalid();
    EXPECT_NE(slotOf(0, 0), nullptr);
    EXPECT_EQ(slotOf(0, 1), nullptr);
    EXPECT_EQ(slotOf(0, 2), nullptr);
    EXPECT_NE(slotOf(0, 3), nullptr);
    EXPECT_EQ(slotOf(0, 4), nullptr);
    // This also shows that nothing is waiting to be sent, so the packet found after trayClear is
    // its own.
    EXPECT_EQ(takeSent(), "") << "tidying sends nothing";
    trayClear();
    EXPECT_EQ(slotOf(0, 0), nullptr);
    EXPECT_NE(slotOf(0, 3), nullptr);
    EXPECT_NE(tray_GetObj(me->pl->tray, kTrayKind_Main, 1, 0, 0, false), nullptr) << "another build";
    EXPECT_FALSE(takeSent().empty());
}

TEST_F(Trays, RechargeFractionAndItsFloor) {
    BasePower* def = addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    const TrayObj p = powerObj(0);
    // The fraction is the part already recharged, (time - left) / time, and not less than 0.1: 5
    // of 10 left gives 0.5, while 9.5 left would give 0.05 and is raised to 0.1. A recharge time
    // of 0 counts as full, even with time left.
    const struct {
        float rechargeTime, left, expect;
    } cases[] = {{10, 5, 0.5f}, {10, 10, 0.1f}, {10, 9.5f, 0.1f}, {0, 3, 1.0f}};
    for (const auto& c : cases) {
        def->fRechargeTime = c.rechargeTime;
        powerInfo_SetRecharge(me->powerInfo, 0, 0, 0, c.left);
        float f = 1;
        trayObjRechargeFraction(&p, me, &f);
        EXPECT_FLOAT_EQ(f, c.expect) << c.rechargeTime << " " << c.left;
    }
}

TEST_F(Trays, FindByNameWalksTraysThenTheBuild) {
    addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    addPower("Kelumbra", kPowerType_Toggle, kTargetType_Caster);
    // Only Kelumbra, set 1, is placed in a tray. Saroveth has to be found through the build's
    // powers.
    trayobj_InitPower(slotOf(2, 5, true), 1, 0, 0);
    // The name matches whatever its case, and the slot's own object is returned, not a copy.
    EXPECT_EQ(trayFindPowerByName(me, "kelumbra"), slotOf(2, 5));
    const TrayObj* found = trayFindPowerByName(me, "SAROVETH");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->iset, 0);
    EXPECT_EQ(found->trayKind, -1) << "not in a tray";
    EXPECT_EQ(trayFindPowerByName(me, "Nokarel"), nullptr);
}

TEST_F(Trays, ServerTrayFollowsPriorityAndUsability) {
    BasePower* a = addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    BasePower* b = addPower("Kelumbra", kPowerType_Click, kTargetType_Foe);
    BasePower* c = addPower("Venmaro", kPowerType_Click, kTargetType_Foe);
    // Priorities 1, 5 and 3 on sets 0, 1 and 2 sort highest first, giving the set order 1, 2, 0.
    a->iServerTrayPriority = 1;
    b->iServerTrayPriority = 5;
    c->iServerTrayPriority = 3;
    serverTrayListRebuild();
    ASSERT_EQ(trayModel().serverList.size(), 3u);
    EXPECT_EQ(trayModel().serverList[0].iset, 1);
    EXPECT_EQ(trayModel().serverList[2].iset, 0);
    serverTrayUpdate(me);
    EXPECT_TRUE(trayModel().serverHasPowers);
    // Gives the set of the power in a server slot, or -1 when the slot is missing or holds
    // something else. Set 0 is a valid answer, so it can't stand for empty.
    const auto serverSet = [&](int s) {
        const TrayObj* o = tray_GetObj(me->pl->tray, kTrayKind_Server, 0, 0, s, false);
        return o && o->type == kTrayItemType_Power ? o->iset : -1;
    };
    EXPECT_EQ(serverSet(0), 1);
    EXPECT_EQ(serverSet(1), 2);
    EXPECT_EQ(serverSet(2), 0);
    // Takes out set 2, power 0. After the next update set 0 moves up from slot 2 to slot 1 and
    // slot 2 is left empty, so the tray has no gaps.
    serverTrayListRemove(2, 0);
    serverTrayUpdate(me);
    EXPECT_EQ(serverSet(1), 0);
    EXPECT_EQ(serverSet(2), -1);
    serverTrayListClear();
    serverTrayUpdate(me);
    EXPECT_FALSE(trayModel().serverHasPowers);
    EXPECT_EQ(serverSet(0), -1);
    EXPECT_EQ(takeSent(), "") << "the server tray is never sent";
}

}  // namespace
