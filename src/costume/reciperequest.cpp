// Base recipe craft and purchase requests.
#include "costume/reciperequest.h"
#include "core/standin.h"

#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "system/strprintf.h"

namespace {
// Screens craft and purchase requests through the installed hooks before anything goes to the
// server. Both need a character and a recipe found by name; otherwise they answer false and send
// nothing. True means the request was handed on, not that it was granted.
RecipeHooks g_hooks;

const DetailRecipe* findRecipe(const char* name) {
    return name && VTR_HOOK_INSTALLED(g_hooks, find) ? g_hooks.find(name) : nullptr;
}
}  // namespace

void recipeSetHooks(const RecipeHooks& hooks) {
    g_hooks = hooks;
}
const RecipeHooks& recipeHooks() { return g_hooks; }

bool workshopCraftRecipe(const char* name, const Character* c, int count, int option) {
    const DetailRecipe* recipe = c ? findRecipe(name) : nullptr;
    // A missing canCraft hook refuses the request, while missing count hooks in recipeBuy let it
    // through.
    if (!recipe || !VTR_HOOK_INSTALLED(g_hooks, canCraft) || !g_hooks.canCraft(recipe, c)) return false;
    Packet* packet = commInputPacket();
    // Command, name, count and option form the wire order, which the receiver has to read back in
    // the same sequence.
    pktSendBitsPack(packet, 1, CLIENTINP_WORKSHOP_CREATE);
    pktSendString(packet, name);
    pktSendBitsPack(packet, 1, uint32_t(count));
    pktSendBitsPack(packet, 1, uint32_t(option));
    return true;
}

bool recipeBuy(const Character* c, const char* name) {
    const DetailRecipe* recipe = c ? findRecipe(name) : nullptr;
    if (!recipe) return false;
    const int capacity = VTR_HOOK_INSTALLED(g_hooks, inventoryCapacity) ? g_hooks.inventoryCapacity(c) : -1;
    const int count = VTR_CALL_HOOK(g_hooks, inventoryCount, c);
    // A capacity of 10 with 10 recipes held is refused, since 11 would exceed it; with 9 held it
    // passes.
    if (capacity >= 0 && count + 1 > capacity) return false;
    const int held = VTR_CALL_HOOK(g_hooks, heldCount, c, recipe);
    const int limit = VTR_CALL_HOOK(g_hooks, limit, recipe);
    // A limit of 3 passes with 2 held and refuses with 3. With none held the limit is not
    // compared.
    if (held > 0 && limit != 0 && limit < held + 1) return false;
    uiNet_sendBuyRecipe(name);
    return true;
}
