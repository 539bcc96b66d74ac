// Tray positions, the cursor, initialisers, the tray set on the wire (read back by hand and
// through the receiver), the scratch read of a cut set, and the clean-up of doubles.
#include "entity/tray.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "character/character.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "entfixture.h"
#include "entity/entinstall.h"
#include "entity/entplayer.h"

using namespace enttest;

namespace {

// Tests the trays from slot arithmetic up to whole sets sent between two players. The fixture
// builds players whose power sets, builds and inspirations are known, so an index in a slot can be
// traced to a named power. Wire tests fill one player's tray, pass it through tray_Send and either
// read the bits by hand or give them to tray_Receive on a second player. The receiver checks each
// entry against its own character. SetUp must run the base set-up and entTargetInstall before any
// player is made.
class Trays : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        entTargetInstall();
        for (int i = 0; i < 4; ++i) {
            // The definitions keep raw pointers into these strings, so the names must not change
            // or move while a player uses them.
            names[i] = "Kelvoru" + std::to_string(i);
            bases[i].pchName = names[i].c_str();
        }
        setBase.pchName = "Ivaltine";
    }
    // A player with its trays and a character: build 0 has a set of three powers and a set of
    // one, build 1 a single set of one power; a 3 x 2 inspiration grid holding (1, 1).
    Entity* player() {
        Entity* e = entAlloc();
        entTypes[e->slot].kind = kEntKindPlayer;
        entInitPlayerVars(kEntKindPlayer, e);
        Character* c = e->pchar;
        c->entity = e;
        PowerSet* big = character_AddPowerSet(&setBase, c);
        for (int i = 0; i < 3; ++i) powerset_AddPower(&bases[i], big, 0, nullptr);
        // The null definition makes a set without a name; it holds Kelvoru3 as its power 0.
        powerset_AddPower(&bases[3], character_AddPowerSet(nullptr, c), 0, nullptr);
        // Build 0 shares the array of powerSets, so both lead to the same sets. Build 1 gets an
        // array of its own below.
        c->buildPowerSets[0] = c->powerSets;
        PowerSet* other = powerset_Create(nullptr);
        other->pOwner = c;
        powerset_AddPower(&bases[0], other, 0, nullptr);
        eaPush(&c->buildPowerSets[1], other);
        c->inspirationCols = 3;
        c->inspirationRows = 2;
        // The stride is the fixed maximum of rows, not the 2 rows in use, so changing the grid
        // size moves no cell.
        c->inspirations[1 * kInspirationRowsMax + 1] = &bases[0];
        return e;
    }
    // The packet comes back ready for reading, and the caller frees it.
    static Packet* sent(Entity* e) {
        return receivedFrom(1, [&](Packet* p) { tray_Send(p, e); });
    }
    std::string names[4];
    BasePower bases[4]{};
    BasePowerSet setBase{};
};

TEST_F(Trays, PositionsAndStamps) {
    Tray* t = tray_Create();
    // A main slot's index is build * 90 + tray * 10 + slot: 7, 8, 9 gives 630 + 80 + 9 = 719, and
    // 3, 2, 1 gives 291. Kind 2 has ten slots and ignores build and tray, so 5, 3, 9 gives 9. Kind
    // 3 has no slots.
    struct Case {
        int kind, build, tray, slot, index;
    } cases[] = {
        {1, 7, 8, 9, 719}, {1, 0, 0, 0, 0}, {1, 3, 2, 1, 291}, {1, 8, 9, 10, -1}, {1, 8, 0, 0, -1},
        {1, 0, 9, 0, -1},  {1, 0, 0, 10, -1}, {1, -1, 0, 0, -1}, {1, 0, -1, 0, -1}, {1, 0, 0, -1, -1},
        {2, 5, 3, 9, 9},   {2, 0, 0, 10, -1}, {2, 0, 0, -1, -1}, {3, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        // The first row already grows the array to its full length, so later rows show that an
        // empty slot inside it also answers -1. No valid position may appear twice in the table,
        // because the second call creates the object.
        EXPECT_EQ(tray_SlotIndex(t, c.kind, c.build, c.tray, c.slot, false), -1);  // nothing there yet
        EXPECT_EQ(tray_SlotIndex(t, c.kind, c.build, c.tray, c.slot, true), c.index)
            << c.kind << " " << c.build << " " << c.tray << " " << c.slot;
    }
    const TrayObj* server = tray_GetObj(t, 2, 5, 3, 9, false);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->trayKind, 2);
    // The stamp keeps the tray number it was asked with, although that number played no part in
    // finding the slot.
    EXPECT_EQ(server->trayNum, 3);
    EXPECT_EQ(server->slotNum, 9);
    // No creation is needed: the table's third row already made this object.
    TrayObj* obj = tray_GetObj(t, 1, 3, 2, 1, false);
    trayobj_InitInspiration(obj, 2, 1);
    EXPECT_EQ(tray_GetObjType(t, 3, 2, 1), kTrayItemType_Inspiration);
    tray_FreeObj(t, 1, 3, 2, 1);
    EXPECT_EQ(tray_GetObj(t, 1, 3, 2, 1, false), nullptr);
    EXPECT_EQ(tray_GetObjType(t, 3, 2, 1), 0);
    tray_Destroy(t);
}

TEST_F(Trays, TheCursorWalks) {
    Tray* t = tray_Create();
    // Build -1 walks all 8 * 90 main slots, and build 3 walks 270 to 359. With onlyMain at -1 the
    // ten server slots follow, so last is then 9, counted within their own kind.
    struct Case {
        int build, onlyMain;
        int main, server, first, last;
    } cases[] = {
        {-1, -1, 720, 10, 0, 9}, {-1, 1, 720, 0, 0, 719}, {3, 1, 90, 0, 270, 359}, {3, -1, 90, 10, 270, 9},
    };
    for (const Case& c : cases) {
        // Indexed directly by kind, 1 or 2, so entry 0 stays unused.
        int counts[3] = {0, 0, 0};
        int first = -1, last = -1;
        TrayObj* obj = nullptr;
        for (tray_IterBegin(t, c.build, c.onlyMain); tray_IterNextGet(&obj);) {
            int kind, trayNum, slot;
            tray_IterPos(&kind, &trayNum, &slot);
            ++counts[kind];
            // The expected index comes from the number of steps taken, not from the tray, which
            // makes it an independent check. In build 3 the first main step gives 270 + 1 - 1 =
            // 270, hence tray 0, slot 0; the last gives 359, hence tray 8, slot 9.
            const int index = kind == 1 ? (c.build < 0 ? 0 : c.build * 90) + counts[1] - 1 : counts[2] - 1;
            if (first < 0) first = index;
            last = index;
            EXPECT_EQ(trayNum, (index % 90) / 10);
            EXPECT_EQ(slot, index % 10);
        }
        EXPECT_EQ(counts[1], c.main);
        EXPECT_EQ(counts[2], c.server);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_FALSE(tray_IterValid());
        // The step that ends the walk also clears the caller's pointer.
        EXPECT_EQ(obj, nullptr);
    }
    // A walk grows the arrays; get-or-create makes stamped objects, free empties them.
    EXPECT_EQ(eaSize(&t->internals->slot), 720);
    tray_IterBegin(t, 2, 1);
    // The cursor starts before the first slot, so two steps are needed to stand on slot 1.
    tray_IterNext();
    tray_IterNext();
    TrayObj* made = nullptr;
    ASSERT_TRUE(tray_IterGetOrCreate(&made));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->trayKind, 1);
    EXPECT_EQ(made->slotNum, 1);
    EXPECT_EQ(tray_GetObj(t, 1, 2, 0, 1, false), made);
    tray_IterFree();
    EXPECT_EQ(tray_GetObj(t, 1, 2, 0, 1, false), nullptr);
    // The cursor is shared and not part of a tray, and it still stands on this one. Destroying the
    // tray must release it, or the next step would touch freed memory.
    tray_Destroy(t);
    EXPECT_FALSE(tray_IterValid());  // the destroyed tray left the cursor
}

TEST_F(Trays, InitialisersAndSmallRules) {
    TrayObj* obj = trayobj_Create();
    // A leftover value, to show that trayobj_InitPower clears the fields it does not set.
    obj->itemIndex = 7;
    trayobj_InitPower(obj, 3, 4, 5);
    EXPECT_EQ(obj->type, 1);
    EXPECT_EQ(obj->itemIndex, 0);
    EXPECT_FLOAT_EQ(obj->scale, 1);
    EXPECT_EQ(obj->ipowThird, 5);
    obj->invIndex = 9;
    trayobj_InitEnhancementPower(obj, 1, 2, 3);  // keeps the rest
    EXPECT_EQ(obj->type, 4);
    EXPECT_EQ(obj->invIndex, 9);
    EXPECT_EQ(obj->itemIndex, 3);
    // Longer than both buffers: the text is cut to 255 and 31 characters, leaving room for the
    // terminator.
    const std::string longText(400, 'q');
    trayobj_Init(true, obj, longText.c_str(), longText.c_str(), nullptr);
    EXPECT_EQ(obj->type, kTrayItemType_MacroHideName);
    EXPECT_EQ(std::string(obj->command).size(), 255u);
    EXPECT_EQ(std::string(obj->shortName).size(), 31u);
    EXPECT_EQ(obj->iconName[0], '\0');
    // The null name has to wipe the 31 letters left by the call before.
    trayobj_Init(false, obj, "em wave", nullptr, nullptr);
    EXPECT_EQ(obj->type, kTrayItemType_Macro);
    EXPECT_EQ(obj->shortName[0], '\0');
    trayobj_InitPlayerSlot(obj, 4, "Veraviri");
    EXPECT_EQ(obj->type, 19);
    EXPECT_EQ(obj->invIndex, 4);
    EXPECT_STREQ(obj->shortName, "Veraviri");
    trayobj_Destroy(obj);

    // Tray numbers wrap within 0 to 8 in both directions.
    EXPECT_EQ(tray_NextTrayNum(8, true), 0);
    EXPECT_EQ(tray_NextTrayNum(0, false), 8);
    EXPECT_EQ(tray_NextTrayNum(4, true), 5);
    EXPECT_STREQ(trayobj_TypeName(15), "StoredSalvage");
    EXPECT_STREQ(trayobj_TypeName(19), "PLayerSlot");
    EXPECT_EQ(trayobj_TypeName(18), nullptr);
    // Two names share the number 15: this one parses to it, while the reverse lookup above gives
    // StoredSalvage.
    EXPECT_STREQ(StaticDefineLookup(ParseTrayItemType, "PersonalStoredSalvage"), "15");
    EXPECT_EQ(tray_ItemTypeToInventoryType(kTrayItemType_Salvage), 0);
    EXPECT_EQ(tray_ItemTypeToInventoryType(kTrayItemType_ConceptInvItem), 1);
    EXPECT_EQ(tray_ItemTypeToInventoryType(kTrayItemType_Recipe), 2);
    EXPECT_EQ(tray_ItemTypeToInventoryType(kTrayItemType_StoredSalvage), kTrayNoInventory);
    // The mask is 1 shifted by the type, so 3 gives 8. Type 4 is out of range and gives an empty
    // mask.
    EXPECT_EQ(tray_InventoryTypeMask(3), 8u);
    EXPECT_EQ(tray_InventoryTypeMask(4), 0u);
}

TEST_F(Trays, SentLayoutReadByHand) {
    Entity* e = player();
    EXPECT_NE(tray_Of(e), nullptr);
    Packet* empty = sent(e);
    // That is 160 + 3,600 + 1 bits. Empty slots are sent too, so a slot's place in the stream is
    // its index, and the server tray is not part of the set.
    EXPECT_EQ(empty->stream.bitLength, 3761u);  // 5 x 32, 720 five-bit zeros, the auto bit
    pktFree(empty);

    Tray* t = tray_Of(e);
    t->curTray[1] = 4;
    // The top bit is set and the digits all differ, so a lost bit or swapped bytes would show.
    t->singleTrays = 0x87654321;
    trayobj_InitPower(tray_GetObj(t, 1, 0, 0, 0, true), 1, 0, 0);
    trayobj_InitInspiration(tray_GetObj(t, 1, 0, 0, 1, true), 1, 1);
    trayobj_Init(false, tray_GetObj(t, 1, 0, 0, 2, true), "say hi", "Hi", "icon_hi");
    trayobj_InitPlayerSlot(tray_GetObj(t, 1, 7, 8, 9, true), 2, "Zelmari");  // travels as the type alone
    e->pchar->autoPower = e->pchar->powerSets[0]->ppPowerList[2];
    Packet* p = sent(e);
    // The header is the four curTray values followed by singleTrays.
    EXPECT_EQ(pktGetBits(p, 32), 0u);
    EXPECT_EQ(pktGetBits(p, 32), 4u);
    pktGetBits(p, 32);
    pktGetBits(p, 32);
    EXPECT_EQ(pktGetBits(p, 32), 0x87654321u);
    // A power sends its type and two full words. The third number given to trayobj_InitPower is
    // not sent, so the next slot's type follows at once.
    EXPECT_EQ(pktGetBits(p, 5), 1u);
    EXPECT_EQ(pktGetBits(p, 32), 1u);
    EXPECT_EQ(pktGetBits(p, 32), 0u);
    EXPECT_EQ(pktGetBits(p, 5), 2u);
    // Inspiration coordinates are written with the variable-length packing and must be read with
    // the same width of 3.
    EXPECT_EQ(pktGetBitsPack(p, 3), 1u);
    EXPECT_EQ(pktGetBitsPack(p, 3), 1u);
    EXPECT_EQ(pktGetBits(p, 5), 6u);
    EXPECT_STREQ(pktGetString(p), "say hi");
    EXPECT_STREQ(pktGetString(p), "Hi");
    EXPECT_STREQ(pktGetString(p), "icon_hi");
    // The 716 empty slots also guard the alignment: one bit too many or too few above would make a
    // type nonzero here.
    for (int i = 3; i < 719; ++i) ASSERT_EQ(pktGetBits(p, 5), 0u) << i;
    EXPECT_EQ(pktGetBits(p, 5), 19u);
    // The auto power is a presence bit, followed by its set and its position in that set only when
    // the bit is 1.
    EXPECT_EQ(pktGetBits(p, 1), 1u);
    EXPECT_EQ(pktGetBits(p, 32), 0u);  // set 0
    EXPECT_EQ(pktGetBits(p, 32), 2u);  // power 2
    EXPECT_EQ(p->stream.errorFlags, 0u);
    EXPECT_EQ(bsGetCursorBitPosition(&p->stream), p->stream.bitLength);
    pktFree(p);
}

TEST_F(Trays, ReceivedSetsFitTheCharacter) {
    Entity* from = player();
    // Built alike but with its own power objects, so the indexes on the wire must resolve to this
    // player's pointers.
    Entity* to = player();
    Tray* src = tray_Of(from);
    src->curTray[0] = 9;  // out of range: stored as 0
    src->curTray[1] = -1;
    src->curTray[2] = 8;
    trayobj_InitPower(tray_GetObj(src, 1, 0, 0, 0, true), 0, 2, 0);    // fits build 0
    trayobj_InitPower(tray_GetObj(src, 1, 0, 0, 1, true), 5, 0, 0);    // no set 5
    trayobj_InitPower(tray_GetObj(src, 1, 1, 0, 0, true), 0, 0, 0);    // build 1's own set
    trayobj_InitPower(tray_GetObj(src, 1, 1, 0, 1, true), 1, 0, 0);    // build 1 has one set
    trayobj_InitInspiration(tray_GetObj(src, 1, 0, 1, 0, true), 1, 1);  // held
    trayobj_InitInspiration(tray_GetObj(src, 1, 0, 1, 1, true), 0, 0);  // empty cell
    trayobj_Init(true, tray_GetObj(src, 1, 0, 2, 0, true), "em bow", "Bow", "icon_bow");
    // Only the type is set, since this kind carries no further data on the wire.
    tray_GetObj(src, 1, 0, 2, 1, true)->type = kTrayItemType_Enhancement;
    from->pchar->autoPower = from->pchar->powerSets[1]->ppPowerList[0];

    Tray* dst = tray_Of(to);
    // What the receiver must keep: a slot the new power does not fit, and one sent as a bare type.
    trayobj_Init(false, tray_GetObj(dst, 1, 0, 0, 1, true), "kept", "Kept", "");
    trayobj_Init(false, tray_GetObj(dst, 1, 0, 2, 1, true), "also kept", "", "");
    trayobj_Init(false, tray_GetObj(dst, 1, 4, 0, 0, true), "freed", "", "");  // sent empty

    Packet* p = sent(from);
    tray_Receive(p, to);
    EXPECT_EQ(p->stream.errorFlags, 0u);
    pktFree(p);
    EXPECT_EQ(dst->curTray[0], 0);
    EXPECT_EQ(dst->curTray[1], 0);
    EXPECT_EQ(dst->curTray[2], 8);
    const TrayObj* power = tray_GetObj(dst, 1, 0, 0, 0, false);
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->type, 1);
    // The names are filled in by the receiver from its own set 0, power 2; the packet held just
    // the two numbers.
    EXPECT_STREQ(power->pchPowerName, "Kelvoru2");
    EXPECT_STREQ(power->pchPowerSetName, "Ivaltine");
    // Set 5 does not exist here, so the entry is read past and the old macro survives.
    EXPECT_STREQ(tray_GetObj(dst, 1, 0, 0, 1, false)->command, "kept");
    const TrayObj* b1 = tray_GetObj(dst, 1, 1, 0, 0, false);
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(b1->type, 1);
    EXPECT_STREQ(b1->pchPowerName, "Kelvoru0");
    EXPECT_EQ(b1->pchPowerSetName, nullptr);  // a set without a definition
    // Refused like set 5 above, but this slot held nothing before, so the object made for it keeps
    // type 0.
    EXPECT_EQ(tray_GetObj(dst, 1, 1, 0, 1, false)->type, 0);  // a new slot stays empty
    EXPECT_EQ(tray_GetObjType(dst, 0, 1, 0), kTrayItemType_Inspiration);
    // Cell (0, 0) of the receiver's grid is empty, and (1, 1) is the one it holds.
    EXPECT_EQ(tray_GetObjType(dst, 0, 1, 1), 0);
    const TrayObj* macro = tray_GetObj(dst, 1, 0, 2, 0, false);
    EXPECT_EQ(macro->type, kTrayItemType_MacroHideName);
    EXPECT_STREQ(macro->iconName, "icon_bow");
    // A slot the set made knows its place.
    EXPECT_EQ(macro->trayKind, kTrayKind_Main);
    EXPECT_EQ(macro->trayNum, 2);
    EXPECT_EQ(macro->slotNum, 0);
    EXPECT_EQ(tray_GetObj(dst, 1, 0, 1, 0, false)->trayNum, 1);
    EXPECT_STREQ(tray_GetObj(dst, 1, 0, 2, 1, false)->command, "also kept");
    EXPECT_EQ(tray_GetObj(dst, 1, 4, 0, 0, false), nullptr);
    EXPECT_EQ(to->pchar->autoPower, to->pchar->powerSets[1]->ppPowerList[0]);
}

TEST_F(Trays, ACutSetChangesNothing) {
    Entity* from = player();
    Entity* to = player();
    trayobj_InitPower(tray_GetObj(tray_Of(from), 1, 0, 0, 0, true), 0, 1, 0);
    Tray* dst = tray_Of(to);
    trayobj_Init(false, tray_GetObj(dst, 1, 3, 4, 5, true), "mine", "Mine", "");
    dst->curTray[0] = 6;
    // Set to a real power so that a cleared or replaced auto power would be noticed.
    Power* before = to->pchar->autoPower = to->pchar->powerSets[0]->ppPowerList[0];
    Packet* whole = sent(from);
    // The first 2,000 bits only: the stream ends inside the slot records.
    Packet* cut = receivedFrom(1, [&](Packet* w) {
        // The header takes 160 bits and the first power 5 + 64, leaving 1,771 bits: 354 empty
        // slots and one bit over. The header and that power therefore arrive whole before the read
        // fails, yet neither may reach the tray.
        for (uint32_t n = 0; n < 2000; ++n) pktSendBits(w, 1, pktGetBits(whole, 1));
    });
    tray_Receive(cut, to);
    EXPECT_NE(cut->stream.errorFlags, 0u);
    EXPECT_EQ(dst->curTray[0], 6);
    ASSERT_NE(tray_GetObj(dst, 1, 3, 4, 5, false), nullptr);
    EXPECT_STREQ(tray_GetObj(dst, 1, 3, 4, 5, false)->command, "mine");
    EXPECT_EQ(tray_GetObj(dst, 1, 0, 0, 0, false), nullptr);
    EXPECT_EQ(to->pchar->autoPower, before);
    pktFree(cut);
    pktFree(whole);

    // An entity without player data reads the set through.
    Entity* critter = entAlloc();
    Packet* again = sent(from);
    tray_Receive(again, critter);
    // The whole set must be consumed even with nowhere to put it, or data after it in the same
    // packet would be read from the wrong place.
    EXPECT_EQ(bsGetCursorBitPosition(&again->stream), again->stream.bitLength);
    pktFree(again);
}

TEST_F(Trays, DoublesAndInspirationsLeaveTheMainTrays) {
    Tray* t = tray_Create();
    // Doubles are powers with the same first two numbers within one tray. Slots 2 and 7 both hold
    // 1, 4, so the lower slot stays and slot 7 is freed; slot 8 holds 1, 5 and differs.
    trayobj_InitPower(tray_GetObj(t, 1, 2, 0, 2, true), 1, 4, 0);
    trayobj_InitPower(tray_GetObj(t, 1, 2, 0, 7, true), 1, 4, 0);
    trayobj_InitPower(tray_GetObj(t, 1, 2, 0, 8, true), 1, 5, 0);
    trayobj_InitPower(tray_GetObj(t, 1, 2, 1, 0, true), 1, 4, 0);  // another tray: stays
    trayobj_InitInspiration(tray_GetObj(t, 1, 2, 3, 3, true), 0, 0);
    trayobj_InitInspiration(tray_GetObj(t, 1, 1, 3, 3, true), 0, 0);  // another build
    // Only build 2 is cleaned, which is why the inspiration in build 1 survives while the one in
    // build 2 goes.
    tray_verifyNoDoubles(t, 2);
    EXPECT_EQ(tray_GetObjType(t, 2, 0, 2), 1);
    EXPECT_EQ(tray_GetObj(t, 1, 2, 0, 7, false), nullptr);
    EXPECT_EQ(tray_GetObjType(t, 2, 0, 8), 1);
    EXPECT_EQ(tray_GetObjType(t, 2, 1, 0), 1);
    EXPECT_EQ(tray_GetObj(t, 1, 2, 3, 3, false), nullptr);
    EXPECT_EQ(tray_GetObjType(t, 1, 3, 3), kTrayItemType_Inspiration);
    tray_Destroy(t);
}

TEST_F(Trays, DefaultTraysKeepMacros) {
    Entity* e = player();
    Tray* t = tray_Of(e);
    trayobj_Init(false, tray_GetObj(t, 1, 0, 0, 0, true), "kept", "", "");
    trayobj_InitPower(tray_GetObj(t, 1, 0, 0, 1, true), 0, 0, 0);
    // The server tray belongs to no build, so clearing build 0 empties it as well.
    trayobj_InitPower(tray_GetObj(t, 2, 0, 0, 3, true), 0, 0, 0);
    trayobj_InitPower(tray_GetObj(t, 1, 1, 0, 0, true), 0, 0, 0);  // another build
    tray_ClearKeepingMacros(e, 0);
    EXPECT_EQ(tray_GetObjType(t, 0, 0, 0), kTrayItemType_Macro);
    EXPECT_EQ(tray_GetObj(t, 1, 0, 0, 1, false), nullptr);
    EXPECT_EQ(tray_GetObj(t, 2, 0, 0, 3, false), nullptr);
    EXPECT_EQ(tray_GetObjType(t, 1, 0, 0), 1);
    // Slot 0 still holds the macro and slot 1 was just cleared, so the power lands in slot 1.
    tray_AddPower(e, 0, 1, 0, 0.5f, "Kelvoru3", "Ivaltine", "Arcane");
    const TrayObj* added = tray_GetObj(t, 1, 0, 0, 1, false);  // the first empty slot
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->iset, 1);
    EXPECT_FLOAT_EQ(added->scale, 0.5f);
    EXPECT_STREQ(added->pchCategory, "Arcane");
}

// The seed corpus of the tray fuzz program: each set reads back whole here; with
// VTR_ENT_SEED_DIR set they are also written to its folder "tray_receive".
TEST_F(Trays, FuzzSeeds) {
    Entity* from = player();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    auto take = [&](const char* name) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        tray_Send(p, from);
        // The length is rounded up to whole bytes: 3,761 bits become 471 bytes, the last with 7
        // spare bits. The bytes are copied because the packet is freed next.
        seeds.push_back({name, std::vector<uint8_t>(p->stream.data, p->stream.data + (p->stream.bitLength + 7) / 8)});
        pktFree(p);
    };
    take("empty");
    Tray* t = tray_Of(from);
    t->curTray[3] = 7;
    t->singleTrays = 0x12345678;
    trayobj_InitPower(tray_GetObj(t, 1, 0, 0, 0, true), 0, 2, 0);
    trayobj_InitPower(tray_GetObj(t, 1, 3, 1, 0, true), 0, 0, 0);
    trayobj_InitInspiration(tray_GetObj(t, 1, 0, 1, 1, true), 1, 1);
    trayobj_Init(true, tray_GetObj(t, 1, 7, 8, 9, true), "em bow", "Bow", "icon_bow");
    tray_GetObj(t, 1, 5, 0, 0, true)->type = kTrayItemType_Salvage;
    from->pchar->autoPower = from->pchar->powerSets[0]->ppPowerList[1];
    take("full");
    // 200 bytes are 1,600 bits, which end among the slot records. The new vector is built from
    // back() before push_back can move the storage.
    seeds.push_back({"cut", std::vector<uint8_t>(seeds.back().second.begin(), seeds.back().second.begin() + 200)});
    for (const auto& [name, bytes] : seeds) {
        // A new receiver for each seed keeps the trays of one from affecting the next.
        Entity* to = player();
        Packet* p = receivedFrom(1, [&](Packet* w) {
            for (uint8_t b : bytes) pktSendBits(w, 8, b);
        });
        tray_Receive(p, to);
        // Only the error flag is compared. The end position would not match, because of the spare
        // bits in the last byte.
        EXPECT_EQ(p->stream.errorFlags != 0, name == "cut") << name;
        pktFree(p);
    }
    // Without the variable nothing is written. The stream creates no folders, so tray_receive must
    // already exist.
    if (const char* dir = std::getenv("VTR_ENT_SEED_DIR"))
        for (const auto& [name, bytes] : seeds)
            std::ofstream(std::string(dir) + "/tray_receive/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace
