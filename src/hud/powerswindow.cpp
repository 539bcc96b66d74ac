// The powers window: columns of set blocks, rows that move powers into and out of the trays.
#include "hud/powerswindow.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/input.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powerdisplay.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/tokenize.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "graphics/atlas.h"
#include "hud/activate.h"
#include "hud/hudhooks.h"
#include "hud/pets.h"
#include "hud/traymenu.h"
#include "hud/trays.h"
#include "hud/traywindow.h"
#include "movement/badges.h"
#include "protocol/clientcmds.h"
#include "system/timing.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uifx.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uitooltip.h"

namespace {

// Draws the character's power sets as three columns of framed blocks and turns mouse input on a
// row into tray changes. Each frame powersWindow places the columns from the scroll offset and the
// heights the last frame left in g_heights, then passes the sets to powersWindowSetBlock, which
// filters the powers and draws a row for each one it keeps. A row draws and handles its own input
// in one pass, through a temporary TrayObj shared by the click and drag paths. The context menu
// acts later, on g_contextObj, and the deletion answer on g_deleteIndex, so both outlive the
// frame.
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kNotOwned = 0xffffff44u;
constexpr uint32_t kRed = 0xff0000ffu;
constexpr uint32_t kHeaderBlue = 0x5050ffffu;
constexpr uint32_t kBlockBorder = 0xffffff88u;
constexpr uint32_t kBlockFill = 0xffffff22u;
// Colours are laid out red, green, blue, alpha from the high byte down, so the alpha can be or-ed
// straight into the low byte.
constexpr uint32_t kDimmed = 0xffffff00u | uint32_t(kTrayDimmedAlpha);
// The step is one unit more than the row height, so the hit boxes of neighbouring rows never
// overlap: at scale 1 the first row covers 20 to 41 below the block's top and the second starts at
// 42.
constexpr float kRowStep = 22;
constexpr float kRowHeight = 21;
constexpr float kHeaderHeight = 20;
constexpr float kIconLeft = 12;  // the icon's centre from the row's left
constexpr float kNameLeft = 26;
constexpr const char* kTemporaryCategory = "Temporary_Powers";
constexpr const char* kInherent = "inherent";

// The commands start empty and are filled by makePetCommands, which pairs this table with its own
// word table by index; keep both in the same order.
PseudoPower g_petCommands[kPetCommandPowers] = {
    {"AttackString", "AttackHelp", "PetCommand_Action_Attack.tga", {}},
    {"FollowString", "FollowHelp", "PetCommand_Action_Follow.tga", {}},
    {"HeelString", "HeelHelp", "PetCommand_Stance_Passive.tga", {}},
};
PseudoPower g_tablet = {"ArchitectAccoladeDisplayName", "ArchitectAccoladeShortHelp", "Architect_Accolade_Power.tga",
                        "Vurevadov$$em MATablet"};
bool g_petCommandsMade = false;

// In screen units with the scale already applied. They are read before the blocks are drawn again,
// so a column that grows or shrinks changes its scroll limit one frame later.
float g_heights[kPowersWindowColumns] = {};
ScrollBar g_bar{};
ContextMenu* g_menu = nullptr;
TrayObj g_contextObj{};
// The power index awaiting the dialog's answer; -1 when there is none.
int g_deleteIndex = -1;

void makePetCommands() {
    if (g_petCommandsMade) return;
    g_petCommandsMade = true;
    // The words of the current locale, kept for the run.
    struct Words {
        const char* action;
        const char* stance;
    };
    constexpr Words kWords[kPetCommandPowers] = {
        {"AttackString", "AggressiveString"}, {"FollowString", "AggressiveString"}, {"FollowString", "PassiveString"}};
    for (int i = 0; i < kPetCommandPowers; ++i) {
        // Each word is copied out before the next lookup, so the finished command does not depend
        // on how long a returned text lives. The third entry, for example, becomes petcom_all
        // followed by the words for FollowString and PassiveString.
        char action[64], stance[64];
        std::snprintf(action, sizeof action, "%s", localizedPrintf(kWords[i].action));
        std::snprintf(stance, sizeof stance, "%s", localizedPrintf(kWords[i].stance));
        std::snprintf(g_petCommands[i].command, sizeof g_petCommands[i].command, "petcom_all %s %s", action, stance);
    }
}

Entity* player() { return entPlayerPtr(); }
Tray* trays() { return tray_Of(player()); }
int build() {
    Entity* e = player();
    return e && e->pchar ? e->pchar->currentBuild : 0;
}

// The tray the highest shown row shows, or -1 outside the main trays.
int topTray() {
    const int t = trayTopShownTray(player());
    return t >= 0 && t < kTrayTrays ? t : -1;
}

// Tray position, scale and icon are left out of the comparison, which is why a row's object, whose
// position is all -1, can match a filled slot. A type other than these two never matches, so two
// empty slots are not the same object.
bool sameObject(const TrayObj* slot, const TrayObj* obj) {
    if (!slot || !obj || slot->type != obj->type) return false;
    if (obj->type == kTrayItemType_Power) return slot->iset == obj->iset && slot->ipow == obj->ipow;
    return obj->type == kTrayItemType_MacroHideName && strcasecmp(slot->shortName, obj->shortName) == 0 &&
           strcasecmp(slot->command, obj->command) == 0;
}

const char* categoryName(const BasePowerSet* set) {
    return set && set->pcatParent ? set->pcatParent->pchName : nullptr;
}
bool temporarySet(const BasePowerSet* set) {
    const char* cat = categoryName(set);
    return cat && std::strcmp(cat, kTemporaryCategory) == 0;
}

// Null for a pseudo power, since its object is not of the power type, and null without a player;
// the deletion entry relies on both.
const Power* ownedPowerOf(const TrayObj* obj) {
    Entity* e = player();
    return obj && obj->type == kTrayItemType_Power && e ? trayCharPower(e->pchar, obj->iset, obj->ipow) : nullptr;
}

bool controlHeld() { return inpLevel(INP_LCONTROL) || inpLevel(INP_RCONTROL); }

// x and y are the centre, so a hovered icon grows evenly in place: one 40 wide at scale 1.1 starts
// 22 left of x.
void drawCentred(AtlasTex* t, float x, float y, float z, float s, uint32_t colour) {
    if (t) displaySpriteClipped(t, x - t->width * s / 2, y - t->height * s / 2, z, s, s, colour);
}

AtlasTex* iconOf(const BasePower* def, const PseudoPower* pseudo) {
    const char* name = pseudo ? pseudo->iconName : def && def->pchIconName ? def->pchIconName : "Power_Missing.tga";
    AtlasTex* t = uiArt(name);
    // Getting the plain white texture back is treated as missing art and replaced, unless the icon
    // really is the one named white.
    if (t && t == uiArtWhite() && std::strcmp(name, "white") != 0) t = uiArt("Power_Missing.tga");
    return t;
}

// A click puts the object into the top tray or takes it out, the icon flying between.
void clickIntoTray(TrayObj* obj, AtlasTex* icon, float iconX, float iconY, float z, float p) {
    int trayNum = 0, slot = 0;
    // The same click toggles: an object already in the top tray leaves it, any other goes to the
    // first empty slot.
    if (powersWindowFindInTopTray(obj, &trayNum, &slot)) {
        TrayObj* held = tray_GetObj(trays(), kTrayKind_Main, build(), trayNum, slot, false);
        if (obj->type == kTrayItemType_Power) trayPendingClear();
        const TrayObj emptied{};
        // The server hears of the emptied slot at once: a later receive would bring it back.
        trayObjCopy(held, &emptied, true);
        float sx = 0, sy = 0;
        powersWindowSlotScreenPos(slot, p, &sx, &sy);
        // Removal flies from the slot back to the row; adding, below, swaps the two ends.
        movingIcon_Add(icon, sx, sy, p, iconX, iconY, p, z + 50);
        return;
    }
    // With a full tray, or no main tray shown, the click changes nothing and no icon flies.
    if (!powersWindowFirstEmptyInTopTray(&trayNum, &slot)) return;
    float sx = 0, sy = 0;
    powersWindowSlotScreenPos(slot, p, &sx, &sy);
    movingIcon_Add(icon, iconX, iconY, p, sx, sy, p, z + 50);
    trayObjCopy(tray_GetObj(trays(), kTrayKind_Main, build(), trayNum, slot, true), obj, true);
}

// One row: a definition (owned or not) or a pseudo power.
void powersWindowRow(const BasePower* def, const PseudoPower* pseudo, float x, float y, float z, float width,
                     float s, const Power* owned, int iset, int ipow) {
    Entity* e = player();
    const CBox box{x, y, x + width, y + kRowHeight * s};
    // This colour is for the name, and for the icon only when the power is not owned. An owned but
    // unusable power therefore gets a red name beside an icon in normal colours.
    uint32_t colour = owned || pseudo ? kWhite : kNotOwned;
    if (owned && !owned->bUsable) colour = kRed;
    const char* shortHelp = pseudo ? pseudo->shortHelpKey : def ? def->pchDisplayShortHelp : nullptr;
    if (shortHelp) setWindowToolTip(box.lx, box.ly, width, kRowHeight * s, shortHelp, nullptr, kWdwPowerList);
    AtlasTex* icon = iconOf(def, pseudo);
    const float iconX = x + kIconLeft * s, iconY = y + kRowHeight * s / 2;
    // Rows for powers not yet owned show a tooltip but take no clicks or drags; they have no valid
    // set and power index to put into a tray.
    if (pseudo || owned) {
        TrayObj obj{};
        if (pseudo) {
            pseudoPowerTrayObj(pseudo, &obj);
        } else {
            trayobj_InitPower(&obj, iset, ipow, 0);
            // The flag is set here for the overlay drawn at the end of this branch.
            if (def && def->eType == kPowerType_Auto) obj.displayState |= kTrayObjAuto;
        }
        obj.scale = 1.0f;
        obj.trayKind = obj.trayNum = obj.slotNum = -1;
        // Auto powers neither glow, grow nor answer a left click, but they can still be
        // right-clicked for the menu and dragged.
        const bool isAuto = !pseudo && def && def->eType == kPowerType_Auto;
        float p = s;
        if (!isAuto && mouseCollision(&box)) {
            AtlasTex* glow = uiArt("healthbar_glow.tga");
            drawCentred(glow, iconX, iconY, z + 1, 1.5f * s, kWhite);
            drawCentred(glow, iconX, iconY, z + 1, 1.5f * s, kWhite);
            // The icon is enlarged while hovered and drops back to the row's scale while the
            // button is held. The same p is passed on as the scale of the flying icon.
            if (!mouseIsDown(kMouseButtonLeft)) p = 1.1f * s;
        }
        // One chain, so a row does at most one thing per frame: the menu first, then a drag, then
        // a click. A drag already under way blocks starting another.
        if (mouseClickHit(&box, kMouseButtonRight)) {
            // The menu gets the address of the file-level object because obj is gone when the row
            // returns. It is cleared first so nothing from an earlier right click, such as a
            // macro's command, stays behind.
            g_contextObj = TrayObj{};
            g_contextObj.type = obj.type;
            g_contextObj.scale = 1.0f;
            if (pseudo) {
                g_contextObj = obj;
            } else {
                g_contextObj.iset = iset;
                g_contextObj.ipow = ipow;
            }
            contextMenu_displayAtMouseEx(powersWindowContextMenu(), &g_contextObj);
        } else if (!trayDrag().dragging && mouseDragHit(&box)) {
            if (pseudo) trayObjStartDrag(&obj, icon, 0, 1.0f);
            else trayObjFromPower(icon, iset, ipow);
        } else if (!isAuto && mouseClickHit(&box, kMouseButtonLeft)) {
            // Holding control picks the default power instead of using the tray, and only on the
            // game menu; elsewhere a control-click on a real power does nothing. Pseudo powers
            // ignore control and always toggle.
            if (!controlHeld() || pseudo) clickIntoTray(&obj, icon, iconX, iconY, z, p);
            else if (menuIsCurrent(MENU_GAME) && def) traySetAutoPower(def->pchName, e);
        }
        // Recharging and switched-off powers are dimmed here; unusable ones are not.
        float fraction = 1.0f;
        // The fraction stays at 1 for pseudo powers, and they have no owned power to be disabled,
        // so they are never dimmed.
        if (!pseudo) trayObjRechargeFraction(&obj, e, &fraction);
        const bool dim = fraction < 1 || (owned && owned->bDisabled);
        drawCentred(icon, iconX, iconY, z + 2, p, dim ? kDimmed : kWhite);
        if (obj.displayState & kTrayObjAuto)
            drawCentred(uiArt("GenericPower_AutoOverlay.tga"), iconX, iconY, z + 3, p, kWhite);
    } else {
        drawCentred(icon, iconX, iconY, z + 2, s, colour);
    }
    const char* name = pseudo ? pseudo->displayKey : def && def->pchDisplayName ? def->pchDisplayName : "";
    uiTextPrint(kUiFontDefault, x + kNameLeft * s, y + 15 * s, z + 2, s, s, 0, colour, colour, localizedPrintf(name));
}

// Matches by definition pointer, not by name. A null set gives null, so every power of a set the
// character does not have counts as not owned.
const Power* ownedIn(const PowerSet* set, const BasePower* def) {
    for (int i = 0; set && i < eaSize(&set->ppPowerList); ++i)
        if (set->ppPowerList[i] && set->ppPowerList[i]->pDefinition == def) return set->ppPowerList[i];
    return nullptr;
}

// Listed by the set's rule, then (a Default set) by the power's.
bool listedRule(ShowPowerSetting setting, bool owned, bool usable, bool defaultYes) {
    // Only a set's rule other than Default reaches this switch, because powerListed handles
    // Default itself.
    switch (setting) {
    case kShowPowerSetting_Never: return false;
    case kShowPowerSetting_Always: return true;
    case kShowPowerSetting_IfUsable: return owned && usable;
    case kShowPowerSetting_IfOwned: return owned;
    default: return defaultYes;
    }
}
// The set's rule overrides the power's: in a set marked Always, a power marked Never is still
// listed. The power's own setting counts only when the set's is Default.
bool powerListed(const BasePowerSet* set, const BasePower* def, const Power* owned) {
    const bool have = owned != nullptr, usable = owned && owned->bUsable;
    if (set->eShowInInventory != kShowPowerSetting_Default) return listedRule(set->eShowInInventory, have, usable, true);
    switch (def->eShowInInventory) {
    case kShowPowerSetting_Default:
    case kShowPowerSetting_Always: return true;
    case kShowPowerSetting_IfUsable: return have && usable;
    default: return false;
    }
}

// top is the screen position of the first block after scrolling, and height the total of the
// blocks drawn so far, so the next block starts at top + height.
struct Column {
    float x, width, top, height;
};

}  // namespace

// ---- Pseudo powers

const PseudoPower* powersWindowPetCommands() {
    makePetCommands();
    return g_petCommands;
}
const PseudoPower* powersWindowTabletPower() { return &g_tablet; }

// A pet command has to be built before it is passed here, otherwise the macro is created with an
// empty command; powersWindowPetCommands and powersWindow both see to that. The name is localised
// at this point, so the object carries display text and not a key.
void pseudoPowerTrayObj(const PseudoPower* p, TrayObj* out) {
    if (!p || !out) return;
    trayobj_Init(true, out, p->command, localizedPrintf(p->displayKey), p->iconName);
}

const char* petCommandMacroHelp(const char* command) {
    if (!command) return "";
    // Must run before the loop: until then the pet commands are empty strings and could not match
    // their own text.
    makePetCommands();
    for (const PseudoPower& p : g_petCommands)
        if (strcasecmp(p.command, command) == 0) return localizedPrintf(p.shortHelpKey);
    if (strcasecmp(g_tablet.command, command) == 0) return localizedPrintf(g_tablet.shortHelpKey);
    return command;
}

// ---- The top tray

bool powersWindowFindInTopTray(const TrayObj* obj, int* trayNum, int* slot) {
    const int t = topTray();
    Tray* tray = trays();
    if (t < 0 || !tray || !obj) return false;
    for (int s = 0; s < kTraySlots; ++s) {
        // Slots are only looked up here, not created; a missing one comes back null and sameObject
        // rejects it.
        if (sameObject(tray_GetObj(tray, kTrayKind_Main, build(), t, s, false), obj)) {
            *trayNum = t;
            *slot = s;
            return true;
        }
    }
    return false;
}

bool powersWindowFirstEmptyInTopTray(int* trayNum, int* slot) {
    const int t = topTray();
    Tray* tray = trays();
    if (t < 0 || !tray) return false;
    for (int s = 0; s < kTraySlots; ++s) {
        const TrayObj* o = tray_GetObj(tray, kTrayKind_Main, build(), t, s, true);
        if (o && o->type == kTrayItemType_None) {
            *trayNum = t;
            *slot = s;
            return true;
        }
    }
    return false;
}

void powersWindowSlotScreenPos(int slot, float p, float* x, float* y) {
    *x = *y = 0;
    float tx = 0, ty = 0, tz = 0, tw = 0, th = 0, ts = 1;
    uint32_t colour = 0, back = 0;
    // The factor 10 / 11 cancels the 1.1 enlargement of a hovered icon. With p at 1.1, an arrow 10
    // wide and slot 2, the point is 15 + 10 + 80 + 20 = 125 right of the tray window's left edge
    // and 25 below its top.
    if (windowGetMode(kWdwTray) == kWdwOpen && windowGetDims(kWdwTray, &tx, &ty, &tz, &tw, &th, &ts, &colour, &back)) {
        const AtlasTex* arrow = uiArt("tray_arrow_L.tga");
        const float aw = arrow ? float(arrow->width) : 0;
        *x = tx + (15 + aw + float(slot) * 40 + 20) * p * 10 / 11;
        *y = ty + 25 * p * 10 / 11;
        return;
    }
    // Docked: the status window's button that opens the trays.
    const WindowState* status = windowState(kWdwStatus);
    // The result stays at 0, 0 when the status window has no child that targets the tray window.
    for (int i = 0; status && i < status->childCount; ++i)
        if (status->children[i].targetId == kWdwTray) return windowChildAttachPoint(status, i, x, y);
}

// ---- Blocks

float powersWindowSetBlock(const BasePowerSet* set, const PowerSet* owned, float x, float y, float z, float width,
                           float s, int index, float visibleTop, float visibleBottom) {
    Entity* e = player();
    const Character* c = e ? e->pchar : nullptr;
    // This return comes before the clip is pushed. Past that point every path must reach
    // clipperPop, so do not add a return in between.
    if (!c) return 0;
    UIBox clip{x, visibleTop, width, visibleBottom - visibleTop};
    clipperPush(&clip);
    int rows = 0;
    // Positions follow the count of rows drawn, not the index in the set, so a power that is
    // filtered out leaves no gap. At scale 1 the third row starts at 20 + 2 * 22 = 64.
    const auto rowAt = [&] { return y + (kHeaderHeight + float(rows) * kRowStep) * s; };
    const float rowX = x + 5 * s, rowW = width - 5 * s;
    if (!set) {
        for (const PseudoPower& p : g_petCommands) {
            powersWindowRow(nullptr, &p, rowX, rowAt(), z, rowW, s, nullptr, -1, -1);
            ++rows;
        }
    } else if (!temporarySet(set)) {
        for (int i = 0; i < eaSize(&set->ppPowers); ++i) {
            const BasePower* def = set->ppPowers[i];
            if (!def) continue;
            // Null here means not owned: the listing rules, the purchase test and the row's look
            // all depend on it.
            const Power* power = ownedIn(owned, def);
            if (!powerListed(set, def, power)) continue;
            // A listed power the character lacks appears only if it can be bought at the level or
            // the set's specialisation test passes. An owned power skips both tests.
            if (!power && !character_CanBuyPowerAtLevel(def, c) && !powerset_SpecializeRequiresPass(set, c)) continue;
            powersWindowRow(def, nullptr, rowX, rowAt(), z, rowW, s, power, index, power ? power->iIndex : -1);
            ++rows;
        }
    } else {
        // The tablet depends on the badge alone, so it is listed even when the character has no
        // powers in the Accolades set.
        if (set->pchName && std::strcmp(set->pchName, "Accolades") == 0 && badgeOwnedByName("ArchitectAccolade")) {
            powersWindowRow(nullptr, &g_tablet, rowX, rowAt(), z, rowW, s, nullptr, -1, -1);
            ++rows;
        }
        // Temporary sets are listed from what the character holds, not from the definition, so
        // temporary powers that are not owned never show up.
        for (int i = 0; owned && i < eaSize(&owned->ppPowerList); ++i) {
            const Power* power = owned->ppPowerList[i];
            if (!power || !power->pDefinition || !power_ShowInInventory(c, power)) continue;
            powersWindowRow(power->pDefinition, nullptr, rowX, rowAt(), z, rowW, s, power, index, power->iIndex);
            ++rows;
        }
    }
    // The title waits until the rows are counted, so a set whose powers were all filtered out
    // draws no header or frame. It returns 0, and the next block takes its place.
    if (rows) {
        const char* title = set ? set->pchDisplayName : "BasicPetCom";
        uiTextPrint(kUiFontDefault, x + width / 2, y + 15 * s, z + 2, s, s, kUiPrintCentreX, kWhite, kHeaderBlue,
                    localizedPrintf(title ? title : ""));
    }
    clipperPop();
    if (!rows) return 0;
    // The same sum as rowAt for the row after the last one: three rows at scale 1 make 20 + 66 =
    // 86.
    const float height = (kHeaderHeight + float(rows) * kRowStep) * s;
    drawFrame(2, 1, x, y, z, width, height, s, kBlockBorder, kBlockFill, kFrameModeNormal);
    return height;
}

// ---- The window

int powersWindow() {
    Entity* e = player();
    Character* c = e ? e->pchar : nullptr;
    float x = 0, y = 0, z = 0, w = 0, h = 0, s = 1;
    uint32_t colour = 0, back = 0;
    if (!c || !windowGetDims(kWdwPowerList, &x, &y, &z, &w, &h, &s, &colour, &back)) return 0;
    powersWindowContextMenu();
    // Needed before any block, because the pet block reads g_petCommands directly.
    makePetCommands();
    drawFrame(4, 2, x, y, z, w, h, s, colour, back, kFrameModeNormal);
    const float cw = (w - 20 * s) / 3;
    // For a window 620 wide at scale 1, cw is 200 and the columns run from 10 to 205, about 212 to
    // 402, and 410 to 605, relative to the window's left edge.
    Column cols[kPowersWindowColumns] = {{x + 10 * s, cw - 5 * s, y, 0},
                                         {x + w / 3 + 5 * s, cw - 10 * s, y, 0},
                                         {x + w - 10 * s - cw, cw - 5 * s, y, 0}};
    const float view = h - 20 * s;
    const float offset = float(g_bar.offset);
    const int sets = eaSize(&c->powerSets);
    // With many sets all columns move by the full offset. Otherwise each stops at its own end:
    // with a view of 300 and an offset of 120, a column 350 high moves up 50, one 500 high moves
    // 120, and one that fits stays put.
    for (int i = 0; i < kPowersWindowColumns; ++i) {
        if (sets > kPowersWindowSetsScrollTogether) cols[i].top = y - offset;
        else if (g_heights[i] > view) cols[i].top = y - std::min(offset, g_heights[i] - view);
    }
    const CharacterClass* cls = c->characterClass;
    const PowerCategory* primary = cls ? cls->pcat[kClassCategory_Primary] : nullptr;
    const PowerCategory* secondary = cls ? cls->pcat[kClassCategory_Secondary] : nullptr;
    const float visTop = y + 3 * s, visBottom = y + h - 3 * s;
    const auto block = [&](int column, const BasePowerSet* set, const PowerSet* owned, int index) {
        Column& col = cols[column];
        col.height += powersWindowSetBlock(set, owned, col.x, col.top + col.height, z + 1, col.width, s, index, visTop,
                                           visBottom);
    };
    bool petBlockDone = false;
    const bool mastermind = entityIsMastermind();
    for (int i = 0; i < sets; ++i) {
        const PowerSet* ps = c->powerSets[i];
        const BasePowerSet* def = ps ? ps->pDefinition : nullptr;
        if (!def || def->eShowInInventory == kShowPowerSetting_Never) continue;
        const PowerCategory* cat = def->pcatParent;
        // Categories are compared by pointer. A set without a category, or a character without a
        // class, falls through to the third column.
        const int column = cat && cat == primary ? 0 : cat && cat == secondary ? 1 : 2;
        // i is the set's place in the character's list and becomes the iset of the tray objects
        // its rows make, so it must not be replaced by a count of the sets drawn.
        block(column, def, ps, i);
        // The pet commands follow the first third-column set whose name contains the lower-case
        // word; the match is case-sensitive. Without such a set there is no pet block, even for a
        // Mastermind.
        if (column == 2 && !petBlockDone && def->pchName && strstri(def->pchName, kInherent)) {
            petBlockDone = true;
            if (mastermind) block(2, nullptr, nullptr, -1);
        }
    }
    // Sets the character may still specialise in.
    const PowerCategory* categories[2] = {primary, secondary};
    for (int k = 0; k < 2; ++k) {
        const PowerCategory* cat = categories[k];
        for (int i = 0; cat && i < eaSize(&cat->ppPowerSets); ++i) {
            const BasePowerSet* def = cat->ppPowerSets[i];
            // Sets the character already has were drawn by the loop above, so they are skipped to
            // avoid showing them twice. Those left are passed without an owned set, and their rows
            // are faint and take no clicks.
            if (!def || def->iSpecializeAt <= 0 || !powerset_SpecializeRequiresPass(def, c) ||
                character_FindPowerSet(c, def))
                continue;
            block(k, def, nullptr, -1);
        }
    }
    float tallest = 0;
    for (int i = 0; i < kPowersWindowColumns; ++i) {
        g_heights[i] = cols[i].height;
        tallest = std::max(tallest, cols[i].height);
    }
    g_bar.windowId = kWdwPowerList;
    const UIBox area{x, y, w, h};
    // Run after the blocks, since its range comes from the tallest column of this frame; an offset
    // it changes moves the columns from the next frame on.
    doScrollBar(&g_bar, int(view), int(tallest - 11 * s), x + w, y + 10 * s, z + 2, nullptr, &area, s, s);
    return 0;
}

float powersWindowColumnHeight(int column) {
    return column >= 0 && column < kPowersWindowColumns ? g_heights[column] : 0;
}

ScrollBar& powersWindowScroll() { return g_bar; }

// ---- The context menu

TrayObj* powersWindowContextObj() { return &g_contextObj; }

// Unlike a click on the row, this never takes the object out: if it is already in the top tray,
// nothing happens.
void powersWindowCMAdd(void* data) {
    const TrayObj* obj = static_cast<const TrayObj*>(data);
    int trayNum = 0, slot = 0;
    if (obj && !powersWindowFindInTopTray(obj, &trayNum, &slot)) trayAddToShownTray(obj);
}

// The object carries no tray position: the slot emptied is the one the row's own click would
// empty, in the tray of the highest shown row.
void powersWindowCMRemove(void* data) {
    const TrayObj* obj = static_cast<const TrayObj*>(data);
    int trayNum = 0, slot = 0;
    if (!obj || !powersWindowFindInTopTray(obj, &trayNum, &slot)) return;
    // The position goes into a copy, so the shared context object stays without one.
    TrayObj at = *obj;
    at.trayKind = kTrayKind_Main;
    at.trayNum = trayNum;
    at.slotNum = slot;
    trayCMRemove(&at);
}

int powersWindowCMDeleteVisible(void* data) {
    const Power* p = ownedPowerOf(static_cast<const TrayObj*>(data));
    const BasePower* def = p ? p->pDefinition : nullptr;
    // A pseudo power or one no longer owned has no definition here, which hides the entry too.
    return def && def->bDeletable && temporarySet(def->psetParent) ? CM_AVAILABLE : CM_HIDDEN;
}

void powersWindowCMDelete(void* data) {
    // Tested again at the moment of the choice, as the power may have gone since the menu opened.
    // Passing it also guarantees that obj, p and its definition are not null below.
    if (powersWindowCMDeleteVisible(data) != CM_AVAILABLE) return;
    const TrayObj* obj = static_cast<const TrayObj*>(data);
    const Power* p = ownedPowerOf(obj);
    // Kept apart from g_contextObj because the answer comes later and another right click may have
    // replaced that object by then.
    g_deleteIndex = obj->ipow;
    char name[128];
    std::snprintf(name, sizeof name, "%s", localizedPrintf(p->pDefinition->pchDisplayName ? p->pDefinition->pchDisplayName : ""));
    dialogStd(DIALOG_YES_NO, 0, 0, localizedPrintf("ReallyDeletePower", name), nullptr, &powersWindowDeleteConfirmed,
              nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

void powersWindowDeleteConfirmed(void*) {
    if (g_deleteIndex >= 0) uiNet_sendDeleteTemppower(g_deleteIndex);
    // Cleared so that a repeated call sends nothing more.
    g_deleteIndex = -1;
}

ContextMenu* powersWindowContextMenu() {
    if (g_menu) return g_menu;
    g_menu = contextMenu_Create(nullptr);
    // Only power titles are marked for translation; a macro's name was already localised when its
    // object was made.
    const auto translated = [](void* data) {
        const TrayObj* obj = static_cast<const TrayObj*>(data);
        return obj && obj->type == kTrayItemType_Power ? 1 : 0;
    };
    contextMenu_addVariableTitleEx(g_menu, &trayObjName, translated);
    contextMenu_addVariableTitleEx(g_menu, &trayObjHelpText, translated);
    contextMenu_addVariableTitleVisible(g_menu, &trayObjUseLimited, &trayObjUsesLeftText);
    contextMenu_addCode(g_menu, &contextMenu_alwaysAvailable, nullptr, &powersWindowCMAdd, nullptr, "CMAddToTray", nullptr);
    contextMenu_addCode(g_menu, &contextMenu_alwaysAvailable, nullptr, &powersWindowCMRemove, nullptr, "CMRemoveFromTray",
                        nullptr);
    contextMenu_addCode(g_menu, &contextMenu_alwaysAvailable, nullptr, &trayCMInfo, nullptr, "CMInfoString", nullptr);
    contextMenu_addCode(g_menu, &powersWindowCMDeleteVisible, nullptr, &powersWindowCMDelete, nullptr, "CMPowerDelete",
                        nullptr);
    // Runs once, when the menu is built, so hooks have to be in place before the first call; their
    // entries follow the ones above.
    VTR_CALL_HOOK(hudHooks(), trayMenuAddGive, g_menu);
    return g_menu;
}

void powersWindowInstall() { windowSetDrawFunction(kWdwPowerList, &powersWindow); }

void powersWindowResetForTests() {
    std::fill(std::begin(g_heights), std::end(g_heights), 0.0f);
    g_bar = ScrollBar{};
    g_contextObj = TrayObj{};
    g_deleteIndex = -1;
    // Makes the next use build the commands again, with the words of the locale then in force.
    g_petCommandsMade = false;
    // The menu stays: a test's hooks that fill it are read when it is built.
}
