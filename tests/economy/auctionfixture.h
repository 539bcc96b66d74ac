// What the auction window's tests share: an invented catalogue with real definitions behind its
// items (salvage, recipes, an enhancement, an inspiration, a fixed-price power), a clock the test
// moves, the client commands the panels sent decoded one per line, and the chat lines and dialogs
// they raised.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/auctioncat.h"
#include "economy/auctionhouse.h"
#include "economy/infowin.h"
#include "economy/recipedef.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/economycmds.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"
#include "widgets/uidialog.h"

namespace auctiontest {

// Handed out by reference so that a test can move time by assigning to it. SetUp puts it back to
// 1000.
inline double& clock() {
    static double t = 1000;
    return t;
}

// Each line is the message type, a space and the text, as the chat hook in SetUp writes it.
inline std::vector<std::string>& chatLines() {
    static std::vector<std::string> lines;
    return lines;
}

// The members point at one another, so a copy would still refer to the original's salvage and
// components. Use the single instance from defs().
struct Defs {
    Salvage shard{}, dust{}, token{};
    RecipeSalvageComponent shardNeed{}, dustNeed{};
    RecipeSalvageComponent* needs[2] = {&shardNeed, &dustNeed};
    DetailRecipe plan{}, tradeless{};
    BasePower acc{}, luck{}, transporter{};
    Defs() {
        // Starts from an empty record, so fields not named here stay zero. The strings are
        // literals and need no freeing.
        auto salvage = [](Salvage* s, int id, const char* name, const char* display, const char* icon, int type,
                          int rarity) {
            *s = Salvage{};
            s->id = id;
            s->pchName = name;
            s->pchDisplayName = display;
            s->pchDisplayHelp = "Help";
            s->pchDisplayShortHelp = "Short help";
            s->pchIcon = icon;
            s->type = type;
            s->rarity = rarity;
        };
        salvage(&shard, 1, "Veraviri_Shard", "Veraviri Shard", "shard.tga", kSalvageType_Invention, 1);
        salvage(&dust, 2, "Quillan_Dust", "Quillan Dust", "dust.tga", kSalvageType_Base, 3);
        // The odd one out: it has no icon and is flagged against auctioning, and it is not in the
        // fixture's catalogue.
        salvage(&token, 3, "Arvi_Token", "Arvi Token", nullptr, kSalvageType_Base, 1);
        token.flags = kSalvageFlag_NoAuction;
        shardNeed = {&shard, 1};
        dustNeed = {&dust, 2};
        plan.id = 40;
        plan.pchName = "Ovaren_Plan";
        plan.pchDisplayName = "Ovaren Plan";
        plan.pchDisplayHelp = "Plan help";
        plan.pchDisplayShortHelp = "Plan short";
        plan.level = 20;
        plan.rarity = kRecipeRarity_Common;
        eaPush(&plan.ppSalvagesRequired, needs[0]);
        eaPush(&plan.ppSalvagesRequired, needs[1]);
        // The assignment copies the array pointer too, so both recipes would share one array.
        // Clearing it leaves plan as the only owner, which is why the destructor frees just one.
        tradeless = plan;
        tradeless.ppSalvagesRequired = nullptr;
        tradeless.id = 41;
        tradeless.flags = kRecipeFlag_NoTrade;
        acc.pchName = "Science_Acc";
        acc.pchFullName = "Boosts.Plain.Science_Acc";
        acc.pchDisplayName = "Science Accuracy";
        acc.bBoostTradeable = 1;
        luck.pchName = "Luck";
        luck.pchFullName = "Inspirations.Small.Luck";
        luck.pchDisplayName = "Luck";
        luck.pchDisplayHelp = "Luck help";
        transporter.pchFullName = "Temporary.Veraviri_Transporter";
        transporter.pchDisplayName = "Veraviri Transporter";
        transporter.pchDisplayHelp = "Moves you";
    }
    ~Defs() { eaDestroy(&plan.ppSalvagesRequired); }
};
// Built on first use and kept until the program ends, so the definition pointers in the catalogue
// entries stay valid from one test to the next.
inline Defs& defs() {
    static Defs d;
    return d;
}

// The id uses the internal name, not the display name. The level at its end is what tells apart
// the two enhancement entries, which share a name but are at 9 and 29.
inline AuctionCatalogItem catalogItem(int kind, const char* name, const char* display, const void* def, int level = 0) {
    AuctionCatalogItem i;
    i.kind = kind;
    i.displayName = i.nameKey = display;
    i.definition = def;
    i.level = level;
    i.id = std::to_string(kind) + " " + name + " " + std::to_string(level);
    return i;
}

inline Character& player() {
    static Character c{};
    return c;
}

// The catalogue: 0 shard, 1 dust, 2 plan, 3 luck, 4..5 the enhancement at levels 9 and 29,
// 6 the transporter at a fixed price.
class AuctionFixture : public ::testing::Test {
protected:
    // Everything touched here outlives a single test, so the clock, chat lines and character are
    // put back to known values first.
    void SetUp() override {
        clock() = 1000;
        chatLines().clear();
        player() = Character{};
        player().influence = 50000;
        AuctionHooks h;
        h.buildCatalog = [](std::vector<AuctionCatalogItem>* out) {
            Defs& d = defs();
            out->push_back(catalogItem(kAuctionKindSalvage, "Veraviri_Shard", "Veraviri Shard", &d.shard));
            out->push_back(catalogItem(kAuctionKindSalvage, "Quillan_Dust", "Quillan Dust", &d.dust));
            out->push_back(catalogItem(kAuctionKindRecipe, "Ovaren_Plan", "Ovaren Plan", &d.plan, 20));
            out->push_back(catalogItem(kAuctionKindInspiration, "Inspirations.Small.Luck", "Luck", &d.luck));
            out->push_back(catalogItem(kAuctionKindEnhancement, "Boosts.Plain.Science_Acc", "Science Accuracy", &d.acc, 9));
            out->push_back(catalogItem(kAuctionKindEnhancement, "Boosts.Plain.Science_Acc", "Science Accuracy", &d.acc, 29));
            AuctionCatalogItem fixed = catalogItem(kAuctionKindFixedPrice, "Temporary.Veraviri_Transporter",
                                                   "Veraviri Transporter", &d.transporter);
            fixed.fixedPrice = 10000;
            out->push_back(fixed);
            // Numbers each entry by its position once all of them are in.
            for (size_t i = 0; i < out->size(); ++i) (*out)[i].index = int(i);
        };
        h.pathParts = [](const AuctionCatalogItem* i) -> std::vector<std::string> {
            if (i->kind == kAuctionKindSalvage) return {"Components"};
            if (i->kind == kAuctionKindInspiration) return {"Small"};
            return {"Accurate", "Ovaren Set"};
        };
        // One origin and one category, so each enhancement entry has a single path.
        h.enhancementInfo = [](const AuctionCatalogItem*, AuctionEnhancementInfo* out) {
            out->setName = "Plain";
            out->allowed = {{true, "Science"}, {false, "Accuracy"}};
            return true;
        };
        // Gives the address of the shared character, so a test that changes player() is seen at
        // the next call.
        h.playerCharacter = []() -> const Character* { return &player(); };
        // The enhancement's recipe is rare at level 10 and missing at level 30.
        h.enhancementRecipe = [](const char*, int level) -> const DetailRecipe* {
            // Static because the caller receives a pointer to it. The levels asked for here are
            // one above the catalogue's: entry 4 is at 9 and entry 5 at 29.
            static DetailRecipe rare{};
            rare.rarity = kRecipeRarity_Rare;
            return level == 10 ? &rare : nullptr;
        };
        // Keeps nine tenths: two sold at 1000 give 1800. The price is widened before multiplying,
        // so large sales do not overflow an int, and the division rounds down, so one sold at 5
        // gives 4.
        h.saleProceeds = [](int price, int, int sold, int) { return int64_t(price) * sold * 9 / 10; };
        auctionSetHooks(h);
        auctionInitCatalog();
        auctionHouseResetForTests();
        auctionSetClockForTests([] { return clock(); });
        // Starts from the current services, so only systemMessage is replaced.
        ChatServices chat = svcChat();
        chat.systemMessage = [](const char* text, int type) {
            chatLines().push_back(std::to_string(type) + " " + (text ? text : ""));
        };
        svcSetChat(chat);
        // Starts an empty input packet, so that sent() reports nothing from before the test.
        commNewInputPacket();
    }
    void TearDown() override {
        auctionHouseResetForTests();
        auctionCatalogClear();
        auctionSetHooks(AuctionHooks{});
        svcSetChat(ChatServices{});
        dialogResetForTests();
        commNewInputPacket();
        economyCmdsResetForTests();
    }

    // The server's barred flag through its handler (command 166).
    static void setBanned(bool on) {
        // The handlers must be installed before one can be looked up by its command number below.
        economyCmdsInstallHandlers();
        Packet* out = pktCreate(__FILE__, __LINE__);
        pktSendBits(out, 1, on ? 1 : 0);
        Packet* in = vtrtest::receivedCopy(out);
        commGameCmdHandler(SERVER_AUCTION_BANNED_UPDATE)(in, SERVER_AUCTION_BANNED_UPDATE);
        pktFree(in);
        pktFree(out);
    }

    // Casts away const because the catalogue is only handed out read-only. The index is not
    // checked, so keep to 0 to 6.
    static AuctionCatalogItem* item(int i) { return const_cast<AuctionCatalogItem*>(&auctionCatalog()[size_t(i)]); }

    // The commands put into the input packet since the last look, one line each.
    static std::vector<std::string> sent() {
        // Reads from a copy, which leaves the live packet's cursor where it was.
        Packet* p = vtrtest::receivedCopy(commInputPacket());
        std::vector<std::string> out;
        auto pack = [&] { return " " + std::to_string(pktGetBitsPack(p, 1)); };
        // Commands follow one another without any length, so each case must read exactly what its
        // command wrote; one value too few or too many turns the rest into wrong ids.
        while (bsGetCursorBitPosition(&p->stream) < p->stream.bitLength) {
            const int id = int(pktGetBitsPack(p, 1));
            std::string line = std::to_string(id);
            switch (id) {
            case CLIENTINP_AUCTION_REQ_HISTORYINFO: line += std::string(" ") + pktGetString(p); break;
            case CLIENTINP_AUCTION_ADDITEM:
                line += std::string(" ") + pktGetString(p);
                for (int k = 0; k < 5; ++k) line += pack();
                break;
            case CLIENTINP_AUCTION_CHANGEITEMSTATUS: for (int k = 0; k < 3; ++k) line += pack(); break;
            case CLIENTINP_AUCTION_GETINFSTORED:
            case CLIENTINP_AUCTION_GETAMTSTORED: line += pack(); break;
            case CLIENTINP_AUCTION_BATCH_REQ_ITEMSTATUS: for (int k = 0; k < 2; ++k) line += pack(); break;
            case CLIENTINP_AUCTION_LIST_REQ_ITEMSTATUS: {
                // The count and the indices use the automatic width, unlike the packed values of
                // the other commands, so pack() cannot read them.
                const uint32_t n = pktGetBitsAuto(p);
                line += " " + std::to_string(n);
                // The cap keeps a misread count from running the loop for billions of rounds.
                for (uint32_t k = 0; k < n && k < 5000; ++k) line += " " + std::to_string(pktGetBitsAuto(p));
                break;
            }
            // Yields the id alone, which fits only commands without arguments. A command that
            // carries any needs its own case above.
            default: break;
            }
            out.push_back(line);
        }
        pktFree(p);
        // Discards what was just read, so the next call lists only later commands.
        commNewInputPacket();
        return out;
    }
};

}  // namespace auctiontest
