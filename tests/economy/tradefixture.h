// Invented goods for the trade and store tests over the salvage fixture: inspirations,
// enhancements, powers and recipes the player holds, chat recorded, and readers of the trade
// commands the client wrote.
#pragma once

#include "salvagefixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "economy/recipedef.h"
#include "economy/trade.h"
#include "net/packet.h"
#include "protocol/mapcmds.h"
#include "support/economy/tradewire.h"

namespace tradetest {

// Collects the chat lines the trade code reports and gives the player a small stock of tradeable
// and untradeable goods for each test. SetUp resets the trade and its window, swaps the chat
// service for one that appends to this shared list, fills in the definitions and links two powers
// into one set of the character; TearDown takes it apart before the base fixture goes. Tests then
// place goods with the helpers, act on the trade and read back what was written with sentTrades.
inline std::vector<std::string>& chat() {
    static std::vector<std::string> lines;
    return lines;
}

class TradeFixture : public salvagetest::SalvageFixture {
protected:
    BasePower spark{}, bound{}, lens{}, gift{}, own{};
    BasePowerSet giftSet{};
    PowerSet set{};
    Power giftPower{}, ownPower{};
    Power* powerList[2] = {&giftPower, &ownPower};
    DetailRecipe blueprint{}, sealed{};
    ChatServices savedChat;

    void SetUp() override {
        SalvageFixture::SetUp();
        tradeResetForTests();
        tradeResetWindowForTests();
        chat().clear();
        savedChat = svcChat();
        ChatServices cs = savedChat;
        // The lambda captures nothing, so the text goes to the static list behind chat() and not
        // to a member.
        cs.systemMessage = [](const char* text, int) { chat().push_back(text); };
        svcSetChat(cs);
        power(&spark, "Veraviri_Spark", kPowerType_Inspiration, true, false);
        power(&bound, "Veraviri_Bound", kPowerType_Inspiration, false, false);
        power(&lens, "Veraviri_Lens", kPowerType_Boost, true, false);
        power(&gift, "Veraviri_Gift", kPowerType_Click, false, true);
        power(&own, "Veraviri_Own", kPowerType_Click, false, false);
        c.inspirationCols = 2;
        c.inspirationRows = 2;
        c.boostInventorySize = 10;
        c.influence = 5000;
        giftPower.pDefinition = &gift;
        ownPower.pDefinition = &own;
        // Each iIndex must equal the power's place in ppPowerList, which the loop below fills in
        // the order of powerList: giftPower 0, ownPower 1.
        giftPower.iIndex = 0;
        ownPower.iIndex = 1;
        giftPower.pOwnerSet = ownPower.pOwnerSet = &set;
        set.pDefinition = &giftSet;
        set.iIndex = 0;
        for (Power* p : powerList) eaPush(&set.ppPowerList, p);
        eaPush(&c.powerSets, &set);
        recipe(&blueprint, 1, "Veraviri_Blueprint", 0);
        recipe(&sealed, 2, "Veraviri_Sealed", kRecipeFlag_NoTrade);
        c.recipeCapacity = 20;
    }
    void TearDown() override {
        for (Boost*& b : c.boosts) {
            boost_Destroy(b);
            b = nullptr;
        }
        // Frees the arrays alone; the powers and the set they point to are members of the fixture.
        eaDestroy(&set.ppPowerList);
        eaDestroy(&c.powerSets);
        // The dictionary is global and points at this fixture's recipes, so its entries would
        // dangle in the next test.
        eaDestroy(&g_RecipeDict.ppById);
        tradeResetWindowForTests();
        tradeResetForTests();
        svcSetChat(savedChat);
        SalvageFixture::TearDown();
    }
    static void power(BasePower* p, const char* name, PowerType type, bool boostTradeable, bool tradeable) {
        // Keeps the pointer itself, so the name must outlive the definition, as a literal does.
        p->pchName = p->pchFullName = p->pchDisplayName = name;
        p->pchIconName = "Veraviri_Icon.tga";
        p->eType = type;
        p->bBoostTradeable = boostTradeable;
        p->bTradeable = tradeable;
    }
    static void recipe(DetailRecipe* r, int id, const char* name, uint32_t flags) {
        r->id = id;
        r->pchName = r->pchDisplayName = name;
        r->flags = flags;
        r->level = 10;
        while (eaSize(&g_RecipeDict.ppById) <= id) eaPush(&g_RecipeDict.ppById, nullptr);
        // The loop above pads with nulls until index id exists: id 1 in an empty list pushes
        // elements 0 and 1, and element 0 stays null.
        g_RecipeDict.ppById[id] = reinterpret_cast<ItemDefHeader*>(r);
    }
    void holdRecipe(int slot, DetailRecipe* r, int amount) { hold(slot, reinterpret_cast<const Salvage*>(r), amount, kInventoryType_Recipe); }
    // The stride is the fixed kInspirationRowsMax, not the character's two rows, so column 1, row
    // 0 is element kInspirationRowsMax.
    void inspiration(int column, int row, const BasePower* p) { c.inspirations[column * kInspirationRowsMax + row] = p; }
    Boost* enhancement(int slot, int combines = 0) {
        // Frees what the slot held, so a pointer returned earlier for the same slot is no longer
        // valid.
        boost_Destroy(c.boosts[slot]);
        c.boosts[slot] = boost_Create(&lens, slot, nullptr, 20, combines, nullptr, 0, nullptr, 0);
        return c.boosts[slot];
    }

    // Every 68 written since the last read, as the server reads them.
    static std::vector<SentTrade> sentTrades() {
        Packet* p = sentCopy();
        std::vector<SentTrade> out;
        while (!pktEnd(p) && p->stream.errorFlags == 0) {
            const uint32_t id = pktGetBitsPack(p, 1);
            // Stops at the first other command, as its body is not parsed here.
            if (id != CLIENTINP_TRADE_UPDATE) break;
            out.push_back(tradetest::readClientUpdate(p));
        }
        pktFree(p);
        commNewInputPacket();
        return out;
    }
};

}  // namespace tradetest
