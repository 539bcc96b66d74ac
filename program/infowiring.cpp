// The info window's callers: the game protocol's reply 92, the info commands (which need the HUD's
// target), the tray and entity menus, the dock's own-character entry and chat's text links; and
// the HUD's power numbers on its "power_info" page and the player model's badges on its badge page;
// the badge window's view of the badges and the inspiration tray's HUD and map-window hooks.
#include <vector>

#include "app/subsystems.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/inspiration.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/badgewin.h"
#include "economy/econhooks.h"
#include "economy/infowin.h"
#include "economy/insptray.h"
#include "frontend/login.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/tray.h"
#include "hud/contextmenus.h"
#include "hud/hudhooks.h"
#include "hud/mapwindow.h"
#include "hud/powerinfo.h"
#include "hud/powerinfopanel.h"
#include "hud/targeting.h"
#include "movement/badges.h"
#include "protocol/gamecmdservices.h"
#include "protocol/playercmds.h"
#include "social/socialhooks.h"
#include "system/timing.h"
#include "widgets/uitooltip.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uihooks.h"

namespace {

Character* player() {
    Entity* e = entPlayerPtr();
    return e ? charEntCharacter(e) : nullptr;
}

void infoEntity(bool self, int tab) {
    Entity* e = self ? nullptr : targetSelection().target;
    if (!e) e = entPlayerPtr();
    info_Entity(e, tab);
}

void infoTrayObj(const TrayObj* obj) {
    Character* c = player();
    if (!obj || !c) return;
    if (obj->type == kTrayItemType_Power) {
        powerInfoText(c, obj->iset, obj->ipow, timerServerSecondsSince2000());
    } else if (obj->type == kTrayItemType_Inspiration) {
        const int slot = obj->iset * kInspirationRowsMax + obj->ipow;
        if (obj->iset >= 0 && obj->ipow >= 0 && slot < kInspirationColsMax * kInspirationRowsMax &&
            c->inspirations[slot])
            info_Power(c->inspirations[slot], false);
    }
}

// The badge window reads the badge definitions and the player's words kept with the movement
// state; the client's own bookkeeping bits stay out of the words it sees.
void badgeDefinitions(bool supergroup, std::vector<BadgeView>* out) {
    const BadgeDefSet& set = supergroup ? badgeSgDefs() : badgeDefs();
    for (int i = 0; i < eaSize(&set.defs); ++i) {
        const BadgeDef* d = set.defs[i];
        BadgeView v;
        v.id = d->index;
        v.name = d->name;
        v.collection = d->collection;
        v.category = d->category;
        v.displayText = d->displayText;
        v.displayTextVillain = d->displayTextVillain;
        v.icon = d->icon;
        v.iconVillain = d->villainIcon;
        v.description = d->displayHint;
        v.button = d->displayButton;
        out->push_back(v);
    }
}

uint32_t badgeWord(int id, bool supergroup) {
    const BadgeState& s = badgeState();
    if (supergroup) return id >= 0 && id < kSgBadgeWords ? s.sgWords[id] & kBadgeWordOwned : 0;
    return id >= 0 && id < kBadgeMax ? s.words[id] & kBadgeWordOwned : 0;
}

bool badgeRecent(int i, int* id, uint32_t* time) {
    if (i < 0 || i >= kBadgeRecentMax) return false;
    *id = badgeState().recent[i].id;
    *time = badgeState().recent[i].time;
    return true;
}

// The HUD's power numbers, evaluated for the player's class.
void powerNumbers(const BasePower* power, const Power* owned, float x, float y, float z, float width, float height) {
    if (!power) return;
    const Character* c = player();
    powerInfoSetClassDef(c ? c->characterClass : nullptr);
    powerInfoBuildText(x, y, z, width, height, power, owned, kInfoWindow, kPowerInfoMode_Enhanced, false);
}

// The side an entity stands on, as the contact window shows it: the side's icon and name on one
// row with its tool tip (the player's own, or another's); y moves below the row. Nothing for an
// entity without a character.
void alignmentStanding(Entity* e, float x, float* y, float z, float width, float s) {
    static ToolTip tip{};
    if (!e || !e->pchar || !y) return;
    const bool villain = e->pl && e->pl->playerType == 1;
    const float row = 24 * s;
    AtlasTex* icon = uiArt(villain ? "Alignment_Villain.tga" : "Alignment_Hero.tga");
    float left = x;
    if (icon && artWidth(icon) > 0 && artHeight(icon) > 0) {
        const float k = row / artHeight(icon);
        displaySpriteClipped(icon, x, *y, z, k, k, 0xFFFFFFFFu);
        left += artWidth(icon) * k + 4 * s;
    }
    const float line = uiTextHeight(kUiFontDefault, s);
    uiTextPrint(kUiFontDefault, left, *y + (row + line) / 2, z, s, s, 0, 0xFFFFFFFFu, 0xFFFFFFFFu,
                localizedPrintf(villain ? "VillainAlignment" : "HeroAlignment"));
    const float area[4] = {x, *y, x + width, *y + row};
    addToolTip(&tip);
    setToolTipEx(&tip, area, e == entPlayerPtr() ? "MyAlignmentTooltipMessage" : "OtherAlignmentTooltipMessage",
                 nullptr, kToolTipGameMenu, kInfoWindow, 0, 0);
    *y += row + 4 * s;
}

void infoWiringInstall() {
    // The economy's windows draw in the player's skin with the interface's art.
    EconomyHooks e = economyHooks();
    e.uiSkin = &uiSkin;
    e.atlasTexture = &uiArt;
    economySetHooks(e);

    InfoHooks h = infoHooks();
    h.playerCharacter = &player;
    h.powerNumbers = &powerNumbers;
    h.alignmentStanding = &alignmentStanding;
    h.badge = [](int index, InfoBadge* out) {
        const BadgeDef* d = badgeFromIndex(&badgeDefs(), index);
        if (!d) return false;
        *out = {d->category, d->icon, d->villainIcon, d->displayText, d->displayTextVillain};
        return true;
    };
    h.badgeCategoryText = [](int category, bool villain) { return badgeGetCategoryText(kBadge, category, villain); };
    infoSetHooks(h);

    GameCmdServices g = commGameCmdServices();
    g.infoReceivePlayer = &infoReceivePlayer;
    g.infoReceiveSalvageDrops = &infoReceiveSalvageDrops;
    g.infoNotFound = &infoNotFound;
    g.infoSetStatsText = &info_SetStatsText;
    commSetGameCmdServices(g);

    PlayerCmdServices p = commPlayerCmdServices();
    p.infoEntity = &infoEntity;
    commSetPlayerCmdServices(p);

    UiEconomyHooks u = uiEconomyHooks();
    u.infoShowSelf = [] { info_Entity(entPlayerPtr(), 0); };
    uiSetEconomyHooks(u);

    HudHooks hud = hudHooks();
    hud.infoOpen = &infoTrayObj;
    hud.infoPower = &info_Power;
    hud.clearPendingInspirations = &inspClearPending;
    hudSetHooks(hud);

    BadgeWindowHooks badges;
    badges.definitions = &badgeDefinitions;
    badges.word = &badgeWord;
    badges.displayMode = [] { return int(badgeState().windowValue); };
    badges.recent = &badgeRecent;
    badgeWindowSetHooks(badges);

    MapWindowHooks map = mapWindowHooks();
    map.inspirationKeepAnchor = &inspWindowKeepAnchor;
    mapWindowSetHooks(map);

    EntMenuHooks m = entMenuHooks();
    m.infoOpen = [](Entity* e) { info_Entity(e, 0); };
    entMenuSetHooks(m);

    SocialInfoHooks s = socialInfoHooks();
    s.showPower = [](const BasePower* power) { info_Power(power, false); };
    s.showEnhancement = [](const BasePower* power, int levelIndex) { info_Boost(power, 0, false, levelIndex); };
    s.showRecipe = &info_Recipe;
    s.showSalvage = &info_Salvage;
    socialSetInfoHooks(s);
}

}  // namespace

// After the HUD (22) and chat (24), whose hook tables it extends.
extern "C" const bool vtrSubsystemInfoWiring = (appRegisterSubsystem("info wiring", 25, &infoWiringInstall), true);
