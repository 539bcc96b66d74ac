// The program's wiring of the supergroup windows: what they read of the character (base items)
// and of the costume data (the supergroup emblems and colour palette), and what the economy
// windows read of the player's supergroup (reward tokens, prestige, rank permissions), and the
// zone hours of the raid window settings.
#include <cmath>

#include "core/earray.h"
#include "core/nocase.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/genericinv.h"
#include "character/rewardtoken.h"
#include "charcreate/uiutilmenu.h"
#include "costume/costumemenu.h"
#include "economy/econhooks.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/supergroup.h"
#include "protocol/clientcommreceive.h"
#include "social/sgraid.h"
#include "socialwiring.h"

namespace {

const Supergroup* ownSupergroup() {
    const Entity* me = entPlayerPtr();
    return me ? me->supergroup : nullptr;
}

bool holdsBaseItem() {
    Entity* me = entPlayerPtr();
    const Character* c = me ? charEntCharacter(me) : nullptr;
    if (!c) return false;
    for (int i = 0; i < eaSize(&c->baseDetailInv); ++i)
        if (c->baseDetailInv[i] && c->baseDetailInv[i]->amount) return true;
    return false;
}

// The emblems are the choices of the emblem list's first geo set.
const CostumeGeoSet* emblems() {
    return eaSize(&g_SupergroupEmblems.geoSets) ? g_SupergroupEmblems.geoSets[0] : nullptr;
}

int tokenCount(const char* name) {
    const Supergroup* sg = ownSupergroup();
    if (!sg || !name) return 0;
    for (int i = 0; i < eaSize(&sg->tokens); ++i)
        if (sg->tokens[i] && sg->tokens[i]->reward && nocase::equal(sg->tokens[i]->reward, name))
            return sg->tokens[i]->val;
    return 0;
}

}  // namespace

SocialSupergroupHooks sgWiringHooks() {
    SocialSupergroupHooks h;
    h.holdsBaseItem = &holdsBaseItem;
    h.emblemCount = [] {
        const CostumeGeoSet* set = emblems();
        return set ? eaSize(&set->info) : 0;
    };
    h.emblemName = [](int index) -> const char* {
        const CostumeGeoSet* set = emblems();
        if (!set || index < 0 || index >= eaSize(&set->info) || !set->info[index]) return nullptr;
        return set->info[index]->texName1;
    };
    h.paletteCount = [] { return eaSize(&g_SupergroupColors.colors); };
    h.paletteColour = [](int index, float rgb[3]) {
        if (index < 0 || index >= eaSize(&g_SupergroupColors.colors) || !g_SupergroupColors.colors[index]) return false;
        for (int i = 0; i < 3; ++i) rgb[i] = g_SupergroupColors.colors[index]->rgb[i];
        return true;
    };
    h.drawColourRing = &drawColorRing;
    h.drawAcceptCancel = &drawAcceptCancelButtons;
    return h;
}

void sgWiringInstall() {
    socialSetSupergroupHooks(sgWiringHooks());
    // The raid window's hours follow the zone hours the map server's connect message carries;
    // a value that is no zone's (not finite, a day or more) counts as none.
    SgRaidHooks raids = sgRaidHooks();
    raids.zoneHours = [] {
        const float hours = commServerTimeOffset();
        return std::fabs(hours) < 24 ? int(hours) : 0;
    };
    sgSetRaidHooks(raids);
    EconomyHooks economy = economyHooks();
    economy.supergroupTokenCount = &tokenCount;
    economy.supergroupPrestige = [] {
        const Supergroup* sg = ownSupergroup();
        return sg ? sg->prestige : 0;
    };
    economy.supergroupPermission = [](const char* name) { return sgroup_HasPermissionByName(entPlayerPtr(), name); };
    economySetHooks(economy);
}
