// Invented salvage over the art fixture for the two salvage windows' tests: the definitions,
// a controlled player holding them, recorded console lines, options and give entries, and
// readers of the client commands and context menus.
#pragma once

#include "../widgets/widgetfixture.h"
#include "ownplayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/keybind.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/econhooks.h"
#include "economy/salvagewin.h"
#include "economy/storedsalvage.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "support/packetcopy.h"
#include "ui/uihooks.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uiamountprompt.h"
#include "widgets/uidialog.h"

namespace salvagetest {

// What a test can steer and observe from outside the window code: console lines are appended to
// lines, and options is what the optionGet hook reads by option id, so a test sets an option by
// writing its slot.
struct Record {
    std::vector<std::string> lines;
    int options[128] = {};
};
// The static local of an inline function is one object for the whole program, so the hook lambdas,
// which capture nothing, and the tests reach the same record. It outlives each test, which is why
// SetUp assigns a fresh Record.
inline Record& rec() {
    static Record r;
    return r;
}

// Invented salvage: two of the limited invention category (same help, different rarity), two
// packs that open (one used at once and not tradeable), one that cannot be deleted.
class SalvageFixture : public widgettest::GameWindowsFixture {
protected:
    Salvage gear{}, coil{}, pack{}, crate{}, relic{};
    const char* rewards[2] = {"VeraviriRewards", nullptr};
    const char** rewardList = nullptr;
    econtest::OwnPlayer player;
    Entity* me = nullptr;
    Character c{};

    // Fills one definition and lists a pointer to it in the global dictionary. The pointed-to
    // object is a fixture member, so the list must be gone before the fixture is. The tab is
    // compared as text, not as a pointer, to choose the invention type for the limited tab and the
    // base type for others.
    static void define(Salvage* s, int id, const char* name, const char* tab, const char* help, int rarity,
                       uint32_t flags) {
        s->id = id;
        s->pchName = s->pchDisplayName = name;
        s->pchDisplayTabName = tab;
        s->pchDisplayShortHelp = help;
        s->pchIcon = "Veraviri_Salvage.tga";
        s->rarity = rarity;
        s->flags = flags;
        s->type = std::string(tab) == kLimitedSalvageTab ? kSalvageType_Invention : kSalvageType_Base;
        eaPush(&g_SalvageDefs.ppSalvage, s);
    }
    void SetUp() override {
        GameWindowsFixture::SetUp();
        rec() = Record{};
        keybind_pushProfile(widgettest::consoleRecorder(&rec().lines));
        packetStartup(0);
        commNewInputPacket();
        define(&gear, 1, "Veraviri_Gear", kLimitedSalvageTab, "PartHelp", 1, 0);
        define(&coil, 2, "Veraviri_Coil", kLimitedSalvageTab, "PartHelp", 3, 0);
        define(&pack, 3, "Veraviri_Pack", "PackTab", "PackHelp", 2, kSalvageFlag_NoTrade | kSalvageFlag_ImmediateUse);
        define(&crate, 4, "Veraviri_Crate", "PackTab", "CrateHelp", 2, kSalvageFlag_NoAuction);
        define(&relic, 5, "Veraviri_Relic", "Alpha_Tab", "RelicHelp", 5, kSalvageFlag_NoDelete);
        // The push starts from a null handle and gives it its array, so it has to come before pack
        // and crate copy the pointer. Both then share one array, which TearDown destroys once
        // through rewardList.
        eaPush(&rewardList, rewards[0]);
        pack.ppchRewardTables = crate.ppchRewardTables = rewardList;
        entResetForTests();
        me = player.take(&c);
        EconomyHooks h;
        h.atlasTexture = &uitest::fakeArt;
        h.menuAddGive = [](ContextMenu* m) {
            contextMenu_addCode(m, &contextMenu_alwaysAvailable, nullptr, nullptr, nullptr, "CMGiveTo", nullptr);
        };
        economySetHooks(h);
        // Starts from a copy of the hooks already in place, so that only optionGet changes. Ids
        // outside 0 to 127 read as 0, the same as an option that was not set.
        UiFrontendHooks f = uiFrontendHooks();
        f.optionGet = [](int id) { return id >= 0 && id < 128 ? rec().options[id] : 0; };
        uiSetFrontendHooks(f);
        // Small enough to fill by hand: stacks of 12 and 8 reach exactly 20.
        c.salvageCapacity = 20;
        c.storedSalvageCapacity = 30;
        salvageWindowResetForTests();
        personalStorageResetForTests();
    }
    // Frees the inventory while the definitions and the player are still in place, then drops the
    // lists and hooks, and gives the player back before the entities are reset. The base fixture
    // goes last, as it was set up first.
    void TearDown() override {
        character_InventoryFree(&c);
        personalStorageResetForTests();
        amountPromptResetForTests();
        contextMenuResetForTests();
        dialogClearQueue(0);
        salvageWindowResetForTests();
        eaDestroy(&g_SalvageDefs.ppSalvage);
        eaDestroy(&rewardList);
        genericinv_SetServices(GenericInvServices{});
        uiSetFrontendHooks(UiFrontendHooks{});
        economySetHooks(EconomyHooks{});
        player.giveBack();
        entResetForTests();
        commNewInputPacket();
        keybind_popProfile(widgettest::consoleRecorder(nullptr));
        GameWindowsFixture::TearDown();
    }
    // Sets a slot outright rather than adding to it: an amount of 0 empties the slot, and a test
    // moves a stack by emptying one slot and filling another.
    void hold(int slot, const Salvage* s, int amount, int type = kInventoryType_Salvage) {
        genericinv_SetItem(slot, genericinv_ListOf(&c, type), &c, type, s, amount, "test");
    }
    GenericInvItem* item(const Salvage* s, int type = kInventoryType_Salvage) {
        return character_FindInventoryItemByName(&c, type, s->pchName);
    }
    // Casts each entry's item to Salvage without a check, so pass only lists taken from a salvage
    // inventory.
    static std::vector<std::string> names(const std::vector<const GenericInvItem*>& items) {
        std::vector<std::string> out;
        for (const GenericInvItem* i : items) out.push_back(static_cast<const Salvage*>(i->item)->pchName);
        return out;
    }
    // The shown rows of a menu (titles by their texts), for the item it was opened on.
    static std::vector<std::string> rows(ContextMenu* m) {
        std::vector<std::string> out;
        for (ContextMenuElement* e : m->elements) {
            // Only hidden rows are left out. A row that is greyed as unavailable is still
            // returned, and so is one without a visibility callback.
            if (e->visible && e->visible(e->visibleData) == CM_HIDDEN) continue;
            out.push_back(e->textCallback ? e->textCallback(e->textData) : e->text);
        }
        return out;
    }
    static void run(ContextMenu* m, const std::string& text) {
        // Compares the fixed text only, so a row whose text comes from a callback needs its own
        // loop over the elements. The first match that has code runs, and a missing row fails the
        // test instead of passing in silence.
        for (ContextMenuElement* e : m->elements)
            if (e->text == text && e->code) return e->code(e->codeData);
        ADD_FAILURE() << "no row " << text;
    }
    // The caller frees the copy. The pending packet keeps its content, so a test that wants to
    // read only later commands calls commNewInputPacket in between.
    static Packet* sentCopy() { return vtrtest::receivedCopy(commInputPacket()); }
    static bool nothingSent() {
        Packet* p = sentCopy();
        const bool empty = pktEnd(p);
        pktFree(p);
        return empty;
    }
    // Puts the window straight into its open state at scale 1. The new input packet at the end
    // drops whatever these calls wrote, so the next read starts at the command under test.
    static void open(int id, float x, float y, float w, float h) {
        windowSetMode(id, kWdwOpen);
        windowState(id)->base.scale = 1;
        windowSetDims(id, x, y, w, h);
        commNewInputPacket();
    }
};

}  // namespace salvagetest
