// The enhancement management screen's test player: a character of one origin at level index 29
// with a primary set holding one power of six slots, 25 usable inventory slots, the combine and
// effectiveness tables the tests read, an unslotter, and a drag the tests hold. Also what the
// screen's client commands wrote, read back.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/mainloop.h"
#include "character/attribnames.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/classes.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/econhooks.h"
#include "economy/enhmanage.h"
#include "economy/uienhancement.h"
#include "entity/entclient.h"
#include "entity/tray.h"
#include "net/packet.h"
#include "ownplayer.h"
#include "protocol/clientcomm.h"
#include "support/packetcopy.h"
#include "ui/uihooks.h"
#include "widgets/uidialog.h"
#include "widgets/uifx.h"

namespace managetest {

// ManagePlayer assembles a character by hand from member objects and connects the enhancement
// screen to it; ManageFixture wraps make() and unmake() around a test. Tests fill the character
// with stock(), slot() and hold(), start a drag with dragInventory() or dragSlotted(), and compare
// what was written with expectBits(). The drag and the options are globals because the hooks
// installed in make() capture nothing and read them there. Global lists point at members of the
// object, so unmake() must run before it is destroyed.
inline TrayObj g_drag{};
// While this is false the drag hook returns null, whatever g_drag still holds.
inline bool g_dragging = false;
inline int g_options[128] = {};

// The player and its data; the unit tests' fixture and the screen's picture both use it.
class ManagePlayer {
public:
    econtest::OwnPlayer player;
    // Built field by field without character_Create, so unmake() has to free its parts one at a
    // time.
    Character c{};
    CharacterOrigin science{};
    AttribName damage{"Damage_Boost", "DamageName", "E_Icon_Damage.tga"};
    PowerCategory primary{};
    CharacterClass cls{};
    BasePowerSet hidden{}, blasts{};
    BasePower bolt{}, dmg{}, setPiece{}, boosterBase{};
    Salvage unslotter{}, booster{}, catalyst{};
    Power* power = nullptr;
    BoostTables saved;
    float savedStep = 0;
    CharServices savedChars{};

    void make() {
        // TIMESTEP is only remembered here, so a test may change it and unmake() puts it back.
        savedStep = TIMESTEP;
        packetStartup(0);
        commNewInputPacket();
        entResetForTests();
        science.pchName = "Science";
        eaPush(&g_CharacterOrigins.ppOrigins, &science);
        eaPush(&g_AttribNames.ppBoost, &damage);
        primary.pchName = "Veraviri_Blasts";
        cls.pcat[kClassCategory_Primary] = &primary;
        c.characterClass = &cls;
        c.origin = &science;
        c.level = 29;  // the 30th level
        c.boostInventorySize = 25;
        blasts.pchName = blasts.pchDisplayName = "VeraviriBlasts";
        blasts.pcatParent = &primary;
        blasts.bShowInManage = 1;
        bolt.pchName = bolt.pchFullName = bolt.pchDisplayName = "VeraviriBolt";
        bolt.bShowInManage = 1;
        eaiPush(&bolt.pBoostsAllowed, 1);  // the damage type
        // All three allow types 0 and 1 while the bolt allows just 1, so type 1 is the one they
        // share with it.
        for (BasePower* b : {&dmg, &setPiece, &boosterBase}) {
            b->pchName = b->pchFullName = "Veraviri_Dmg";
            b->iMaxSlotLevel = 49;
            // boosterBase passes this test too but is switched off again below, which leaves dmg
            // as the only combinable one.
            b->bBoostCombinable = b != &setPiece;
            eaiPush(&b->pBoostsAllowed, 0);
            eaiPush(&b->pBoostsAllowed, 1);
        }
        setPiece.pchName = setPiece.pchFullName = "Veraviri_SetDmg";
        setPiece.bBoostIgnoreEffectiveness = 1;
        boosterBase.bBoostBoostable = 1;
        boosterBase.bBoostCombinable = 0;
        // The index is the size before the push, so hidden gets 0 and blasts 1. The bolt's set
        // therefore has a nonzero index, and a set index mixed up with the power's index 0 shows
        // in a test.
        for (PowerSet* s : {powerset_Create(&hidden), powerset_Create(&blasts)}) {
            s->pOwner = &c;
            s->iIndex = eaSize(&c.powerSets);
            eaPush(&c.powerSets, s);
        }
        power = power_Create(&bolt);
        power->pOwnerSet = c.powerSets[1];
        power->iIndex = 0;
        eaPush(&c.powerSets[1]->ppPowerList, power);
        // Six null entries are six empty slots, which slot() fills.
        for (int i = 0; i < 6; ++i) eaPush(&power->ppSlots, static_cast<Boost*>(nullptr));
        saved = boostTables();
        // Full strength ten levels either side.
        boostTables().effectAbove = std::vector<float>(10, 1.0f);
        boostTables().effectBelow = std::vector<float>(10, 1.0f);
        boostTables().effectBoosters = {1, 1.05f, 1.1f, 1.15f};
        // No value occurs twice across the two combine tables, so reading the wrong entry or the
        // wrong table gives a visibly different number.
        boostTables().combineSameSet = {0.95f, 0.9f, 0.85f, 0.8f, 0.75f, 0.42f, 0.3f};
        boostTables().combineBooster = {0.7f, 0.6f, 0.5f};
        // Only the names are set; the character holds none of the three until hold() is called.
        unslotter.pchName = kUnslotterSalvage;
        booster.pchName = kBoosterSalvage;
        catalyst.pchName = kCatalystSalvage;
        player.take(&c);
        UiFrontendHooks front;
        // Ids outside 0 to 127 read as 0, so an option beyond the array does not index past its
        // end.
        front.optionGet = [](int id) { return id >= 0 && id < 128 ? g_options[id] : 0; };
        uiSetFrontendHooks(front);
        EconomyHooks hooks;
        hooks.trayDragged = []() -> const TrayObj* { return g_dragging ? &g_drag : nullptr; };
        // Ending a drag only lowers the flag, so a test can look at g_dragging to see whether the
        // screen ended it.
        hooks.trayDragEnd = [] { g_dragging = false; };
        economySetHooks(hooks);
        CharServices chars = charServices();
        savedChars = chars;
        chars.boostFreeDisplay = &uiEnhancementFreeBoostDisplay;  // as the economy's install does
        charSetServices(chars);
        manageResetForTests();
        dialogClearQueue(0);
    }
    void unmake() {
        TIMESTEP = savedStep;
        dialogClearQueue(0);
        manageResetForTests();
        uiFx_ClearAll();
        // Both sets of hooks go back to empty ones, whereas the character services are put back
        // from the saved copy.
        economySetHooks(EconomyHooks{});
        uiSetFrontendHooks(UiFrontendHooks{});
        for (int& o : g_options) o = 0;
        g_dragging = false;
        // The reference lets the entry itself be cleared, so no freed pointer stays in the
        // inventory.
        for (Boost*& b : c.boosts) {
            boost_Destroy(b);
            b = nullptr;
        }
        character_InventoryFree(&c);
        // Going backwards keeps the remaining indices valid even if destroying a set changes the
        // list. The bolt's Power and its slots have no step of their own and are left to this
        // call.
        for (int i = eaSize(&c.powerSets) - 1; i >= 0; --i) powerset_Destroy(c.powerSets[i]);
        eaDestroy(&c.powerSets);
        boostTables() = saved;
        // The definitions' lists go only after the sets whose powers refer to them.
        eaiDestroy(&bolt.pBoostsAllowed);
        for (BasePower* b : {&dmg, &setPiece, &boosterBase}) eaiDestroy(&b->pBoostsAllowed);
        // These lists hold the addresses of science and damage, which disappear with this object.
        eaDestroy(&g_CharacterOrigins.ppOrigins);
        eaDestroy(&g_AttribNames.ppBoost);
        player.giveBack();
        entResetForTests();
        commNewInputPacket();
        charSetServices(savedChars);
    }

    // level is the level index.
    Boost* stock(int slot, int level, const BasePower* def = nullptr, int combines = 0) {
        // The parent power is null because an inventory enhancement sits in no power. The returned
        // pointer still belongs to c.boosts, and unmake() frees it.
        c.boosts[slot] = boost_Create(def ? def : &dmg, slot, nullptr, level, combines, nullptr, 0, nullptr, 0);
        return c.boosts[slot];
    }
    Boost* slot(int i, int level, const BasePower* def = nullptr, int combines = 0) {
        // The old enhancement is freed first, because the next line overwrites the slot's pointer
        // to it.
        boost_Destroy(power->ppSlots[i]);
        power->ppSlots[i] = boost_Create(def ? def : &dmg, i, power, level, combines, nullptr, 0, nullptr, 0);
        return power->ppSlots[i];
    }
    void hold(Salvage* s, int amount) {
        // The size is the index just past the end, so the item goes behind those already held: the
        // first call writes index 0.
        genericinv_SetItem(eaSize(&c.salvageInv), &c.salvageInv, &c, kInventoryType_Salvage, s, amount, "test");
    }
    static const TrayObj* dragInventory(int slot) {
        // Starting from an empty object keeps the set and power indices of an earlier drag from
        // lingering.
        g_drag = TrayObj{};
        g_drag.type = kTrayItemType_Enhancement;
        g_drag.itemIndex = slot;
        g_dragging = true;
        return &g_drag;
    }
    static const TrayObj* dragSlotted(int set, int power, int slot) {
        // For example, dragSlotted(1, 0, 2) names the bolt's third slot: set 1 is blasts and power
        // 0 its first power.
        g_drag = TrayObj{};
        g_drag.type = kTrayItemType_EnhancementPower;
        g_drag.iset = set;
        g_drag.ipow = power;
        g_drag.itemIndex = slot;
        g_dragging = true;
        return &g_drag;
    }
    static Packet* sentPacket() { return vtrtest::receivedCopy(commInputPacket()); }
    static bool nothingSent() {
        Packet* p = sentPacket();
        const bool empty = pktEnd(p);
        pktFree(p);
        return empty;
    }
    // Reads (width, value) pairs of raw bits and checks the packet ends there.
    static void expectBits(const std::vector<std::pair<int, uint32_t>>& bits) {
        Packet* p = sentPacket();
        int k = 0;
        for (const auto& [width, value] : bits) {
            // The widths must be those the command was written with, since a wrong one shifts
            // every field after it.
            EXPECT_EQ(pktGetBits(p, width), value) << "field " << k;
            ++k;
        }
        EXPECT_TRUE(pktEnd(p));
        pktFree(p);
        // Starting a new packet means the next call sees only what is written from here on, so a
        // test can check several commands in turn.
        commNewInputPacket();
    }
};

class ManageFixture : public ::testing::Test, public ManagePlayer {
protected:
    void SetUp() override { make(); }
    void TearDown() override { unmake(); }
};

}  // namespace managetest
