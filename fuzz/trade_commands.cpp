// Fuzzes the trade and store commands through the game-command loop: the start (47), the
// partner's update (49), the cancel (48) and success (50) texts, the store's open (104) and
// close (105). Whatever arrives, the partner's lists stay within their sizes and name only
// loaded definitions, an update read is written back to the same bits, and my side's command 68
// reads back to the offer it came from.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "character/charnet.h"
#include "character/itemdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/recipedef.h"
#include "economy/store.h"
#include "economy/trade.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "ownplayer.h"
#include "protocol/clientcomm.h"
#include "protocol/economycmds.h"
#include "protocol/mapcmds.h"
#include "support/economy/tradewire.h"

namespace {

Salvage g_gear{}, g_coil{};
DetailRecipe g_blueprint{};

void setUp() {
    fuzz::startCommands();
    economyCmdsInstallHandlers();
    tradeStoreInstall();
    g_gear.pchName = "Veraviri_Gear";
    g_coil.pchName = "Veraviri_Coil";
    g_gear.id = 1;
    g_coil.id = 2;
    eaPush(&g_SalvageDefs.ppSalvage, &g_gear);
    eaPush(&g_SalvageDefs.ppSalvage, &g_coil);
    g_blueprint.id = 3;
    g_blueprint.pchName = "Veraviri_Blueprint";
    for (int i = 0; i <= 3; ++i) eaPush(&g_RecipeDict.ppById, i == 3 ? reinterpret_cast<ItemDefHeader*>(&g_blueprint) : nullptr);
    fuzz::ownPlayer(100);
    charnet_SetUnknownPowerSink([](int, int, int) {});
}

bool known(const Salvage* s) { return !s || s == &g_gear || s == &g_coil; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size == 0 || size > 4096) return 0;
    tradeResetForTests();
    storeResetForTests();
    commNewInputPacket();
    fuzz::receiveCommands(data, size);
    const TradeState& t = tradeState();
    fuzz::check(t.partnerEnhancementCount >= 0 && t.partnerEnhancementCount <= kTradeMaxEnhancements);
    fuzz::check(t.partnerInspirationCount >= 0 && t.partnerInspirationCount <= kTradeMaxInspirations);
    fuzz::check(t.partnerSalvageCount >= 0 && t.partnerSalvageCount <= kTradeMaxSalvage);
    fuzz::check(t.partnerPowerCount >= 0 && t.partnerPowerCount <= kTradeMaxPowers);
    fuzz::check(t.partnerRecipeCount >= 0 && t.partnerRecipeCount <= kTradeMaxRecipes);
    for (int i = 0; i < kTradeMaxSalvage; ++i) fuzz::check(known(t.partnerSalvage[i].salvage));
    for (int i = 0; i < kTradeMaxRecipes; ++i)
        fuzz::check(!t.partnerRecipes[i].recipe || t.partnerRecipes[i].recipe == &g_blueprint);
    // What was read, written again, reads back to the same record.
    Packet* once = pktCreate(__FILE__, __LINE__);
    tradetest::writeServerUpdate(once, t);
    Packet* in = fuzz::packetOver(once->stream.data, (once->stream.bitLength + 7) / 8);
    in->stream.bitLength = once->stream.bitLength;
    static TradeState before;
    before = t;
    fuzz::check(tradeReceiveUpdate(in));
    Packet* twice = pktCreate(__FILE__, __LINE__);
    tradetest::writeServerUpdate(twice, tradeState());
    fuzz::check(once->stream.bitLength == twice->stream.bitLength &&
                std::memcmp(once->stream.data, twice->stream.data, (once->stream.bitLength + 7) / 8) == 0);
    pktFree(in);
    pktFree(once);
    pktFree(twice);
    // My side as sent reads back to the offer.
    TradeState& mine = tradeState();
    mine.partnerId = before.partnerId;
    mine.mySalvageCount = 1;
    mine.mySalvage[0] = TradeOfferItem{int(size % 40), 0, int(data[0])};
    mine.myPowerCount = 1;
    mine.myPowers[0] = TradeOfferItem{0, int(size % 7), 0};
    commNewInputPacket();
    tradeSend();
    const Packet* out = commInputPacket();
    Packet* sent = fuzz::packetOver(out->stream.data, (out->stream.bitLength + 7) / 8);
    sent->stream.bitLength = out->stream.bitLength;
    fuzz::check(pktGetBitsPack(sent, 1) == CLIENTINP_TRADE_UPDATE);
    const tradetest::SentTrade back = tradetest::readClientUpdate(sent);
    fuzz::check(back.partner == uint32_t(mine.partnerId) && back.influence == uint32_t(mine.myInfluence));
    fuzz::check(back.salvage.size() == 1 && back.salvage[0][0] == uint32_t(size % 40) &&
                back.salvage[0][2] == uint32_t(data[0]));
    fuzz::check(back.powers.size() == 1 && back.powers[0].second == uint32_t(size % 7));
    pktFree(sent);
    return 0;
}
