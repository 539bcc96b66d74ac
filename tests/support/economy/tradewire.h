// Both trade commands as the server sees them, for the tests and the fuzz target: command 68's
// body read back into my side's lists, and command 49 written from a record's partner side.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/recipedef.h"
#include "economy/trade.h"
#include "net/packet.h"

namespace tradetest {

// My side as the server reads the body of command 68.
struct SentTrade {
    uint32_t partner = 0, accepted = 0, influence = 0;
    std::vector<uint32_t> enhancements;
    std::vector<std::pair<uint32_t, uint32_t>> inspirations, recipes, powers;
    std::vector<std::vector<uint32_t>> salvage;  // slot, 0, amount
};

inline SentTrade readClientUpdate(Packet* p) {
    auto u = [p] { return pktGetBitsPack(p, 1); };
    SentTrade t;
    t.partner = u();
    t.accepted = u();
    t.influence = u();
    const uint32_t e = u(), i = u(), s = u(), pw = u(), r = u();
    for (uint32_t k = 0; k < e && !p->stream.errorFlags; ++k) t.enhancements.push_back(u());
    for (uint32_t k = 0; k < i && !p->stream.errorFlags; ++k) {
        const uint32_t col = u();
        t.inspirations.push_back({col, u()});
    }
    for (uint32_t k = 0; k < s && !p->stream.errorFlags; ++k) {
        const uint32_t slot = u(), zero = u();
        t.salvage.push_back({slot, zero, u()});
    }
    for (uint32_t k = 0; k < r && !p->stream.errorFlags; ++k) {
        const uint32_t id = u();
        t.recipes.push_back({id, u()});
    }
    for (uint32_t k = 0; k < pw && !p->stream.errorFlags; ++k) {
        const uint32_t set = u();
        t.powers.push_back({set, u()});
    }
    return t;
}

// Command 49 as a server writes it, from a trade record's partner side.
inline void writeServerUpdate(Packet* p, const TradeState& t, int first = 0) {
    auto pack = [p](int width, int v) { pktSendBitsPack(p, width, uint32_t(v)); };
    pack(1, first);
    pack(1, t.myAccepted);
    pack(1, t.partnerAccepted);
    pack(1, t.myInfluence);
    pack(1, t.partnerInfluence);
    pack(1, t.partnerEnhancementCount);
    pack(1, t.partnerInspirationCount);
    pack(1, t.partnerSalvageCount);
    pack(1, t.partnerPowerCount);
    pack(1, t.partnerRecipeCount);
    for (int i = 0; i < t.partnerEnhancementCount; ++i) {
        const BasePower* b = t.partnerEnhancements[i].ppowBase;
        pktSendBitsAuto(p, b ? uint32_t(b->crcFullName) : 0);
        pack(5, t.partnerEnhancements[i].iLevel);
    }
    for (int i = 0; i < t.partnerInspirationCount; ++i)
        pktSendBitsAuto(p, t.partnerInspirations[i] ? uint32_t(t.partnerInspirations[i]->crcFullName) : 0);
    for (int i = 0; i < t.partnerSalvageCount; ++i) {
        // None is an index past the list.
        int index = eaSize(&g_SalvageDefs.ppSalvage);
        for (int k = 0; k < eaSize(&g_SalvageDefs.ppSalvage); ++k)
            if (g_SalvageDefs.ppSalvage[k] == t.partnerSalvage[i].salvage) index = k;
        pack(4, index);
        pack(1, t.partnerSalvage[i].amount);
    }
    for (int i = 0; i < t.partnerRecipeCount; ++i) {
        pack(6, t.partnerRecipes[i].recipe ? t.partnerRecipes[i].recipe->id : 0);
        pack(1, t.partnerRecipes[i].amount);
    }
    for (int i = 0; i < t.partnerPowerCount; ++i) {
        const Power& pw = t.partnerPowers[i];
        pktSendBitsAuto(p, pw.pDefinition ? uint32_t(pw.pDefinition->crcFullName) : 0);
        pack(1, pw.iChargesLeft);
        pktSendF32(p, pw.fUsageLeft);
        pktSendF32(p, pw.fInGameAge);
        pktSendBits(p, 32, uint32_t(pw.iCreatedAt));
    }
}

}  // namespace tradetest
