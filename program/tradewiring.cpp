// The program's wiring of the trade: what the trade window reads of the HUD (origin and class
// icons, a power running or recharging, the pending location pick, a power's drag), the power
// tray's refusal of an offered power, and the rule for which enhancements may change hands.
#include <cstring>
#include <strings.h>

#include "app/subsystems.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "character/powerdisplay.h"
#include "character/powerinfo.h"
#include "core/earray.h"
#include "economy/econhooks.h"
#include "economy/recipedef.h"
#include "economy/trade.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "hud/activate.h"
#include "hud/hudhooks.h"
#include "hud/plates.h"
#include "hud/trays.h"
#include "hud/traywindow.h"

namespace {

bool powerBusy(Entity* e, int set, int power) {
    Character* c = e ? charEntCharacter(e) : nullptr;
    if (!c) return false;
    if (e->powerInfo && powerRef_FindInList(e->powerInfo->ppActivePowers, c->currentBuild, set, power)) return true;
    TrayObj obj{};
    obj.type = kTrayItemType_Power;
    obj.iset = set;
    obj.ipow = power;
    float fraction = 1.0f;
    trayObjRechargeFraction(&obj, e, &fraction);
    return fraction < 1.0f;
}

// A crafted enhancement goes only where the recipe that makes it may go.
bool boostTradeable(const BasePower* power, int) {
    if (!power || !power->bBoostTradeable) return false;
    const char* set = power->psetParent ? power->psetParent->pchName : nullptr;
    if (!set || strncasecmp(set, "crafted_", 8) != 0) return true;
    for (int i = 0; i < eaSize(&g_RecipeDict.ppById); ++i) {
        const auto* r = reinterpret_cast<const DetailRecipe*>(g_RecipeDict.ppById[i]);
        if (r && r->pchEnhancementReward && power->pchFullName &&
            strcasecmp(r->pchEnhancementReward, power->pchFullName) == 0)
            return (r->flags & kRecipeFlag_NoTrade) == 0;
    }
    return false;
}

void tradeWiringInstall() {
    TradeHooks t = tradeHooks();
    t.originIconName = [](const char* origin) { return getOriginIconName(origin); };
    t.archetypeIconName = [](const char* cls) { return getArchetypeIconName(cls); };
    t.powerBusy = &powerBusy;
    t.clearPendingPlacement = &trayPendingClear;
    t.powerStartDrag = [](int set, int power) { trayObjFromPower(nullptr, set, power); };
    t.boostTradeable = &boostTradeable;
    tradeSetHooks(t);
    HudHooks hud = hudHooks();
    hud.tradeOffersPower = &tradeIsPowerOffered;
    hudSetHooks(hud);
}

}  // namespace

// After the HUD (22), whose hooks it extends.
extern "C" const bool vtrSubsystemTradeWiring = (appRegisterSubsystem("trade wiring", 25, &tradeWiringInstall), true);
