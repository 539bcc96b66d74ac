// Fuzzes the info window's blocks of the map server's reply 92: the owned-badge words with the
// skipped word, and a critter's salvage drops over a small definition set. Either reads only
// what the packet holds, and the drop lists stay within their cap and account for every drop.
#include <cstring>

#include "character/itemdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/infowin.h"
#include "economy/recipedef.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/log.h"

namespace {

Salvage g_salvage[3];
DetailRecipe g_recipe{};

void defineSalvage() {
    const char* names[] = {"Veraviri_Shard", "Quillan_Coil", "Arvi_Dust"};
    for (int i = 0; i < 3; ++i) {
        g_salvage[i] = Salvage{};
        g_salvage[i].id = i + 1;
        g_salvage[i].pchName = g_salvage[i].pchDisplayName = names[i];
        g_salvage[i].rarity = 2 - i;
    }
    eaPush(&g_SalvageDefs.index.ppById, nullptr);
    for (Salvage& s : g_salvage) eaPush(&g_SalvageDefs.index.ppById, reinterpret_cast<ItemDefHeader*>(&s));
    g_recipe.pchDisplayName = "Veraviri_Recipe";
    InfoHooks h;
    // The second salvage item serves one recipe; the others none.
    h.workshopRecipesUsing = [](const Salvage* s, const DetailRecipe** out, int max) {
        if (s != &g_salvage[1] || max < 1) return 0;
        out[0] = &g_recipe;
        return 1;
    };
    infoSetHooks(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        errorSetCallback(fuzz::quiet);
        logSetCallback([](int, const char*) {});
        fuzz::quietConsole();
        packetStartup(0);
        defineSalvage();
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    info_Clear();
    Packet* packet = fuzz::packetOver(data + 1, size - 1);
    const bool ok = (data[0] & 1) ? infoReceiveSalvageDrops(packet) : infoReceivePlayer(packet);
    fuzz::check(ok == (packet->stream.errorFlags == 0));
    const InfoState& s = infoState();
    fuzz::check(s.drops.size() <= size_t(kInfoMaxDrops));
    if (ok) {
        fuzz::check(s.useful.size() + s.useless.size() == s.drops.size());
        fuzz::check(s.dropRecipeStart.size() == s.useful.size());
        fuzz::check(s.dropRecipes.size() == s.useful.size());
    }
    pktFree(packet);
    info_Clear();
    return 0;
}
