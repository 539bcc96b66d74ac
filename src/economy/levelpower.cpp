// The level-up power choice. The screen judges every rule at levelPowerLevel and never writes the
// character's level for drawing; Finish changes the character once, as the server will.
#include "economy/levelpower.h"

#include <algorithm>

#include "app/mainloop.h"
#include "character/chareval.h"
#include "character/character.h"
#include "character/charlevel.h"
#include "character/charnet.h"
#include "character/classes.h"
#include "character/experience.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "character/schedules.h"
#include "charcreate/powerlist.h"
#include "charcreate/spritehelpers.h"
#include "charcreate/uiutilmenu.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/infowin.h"
#include "economy/levelspec.h"
#include "entity/tray.h"
#include "font/smf.h"
#include "protocol/clientcmds.h"
#include "protocol/contactcmds.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"

namespace {

// The screen's state between frames. Rows and buttons write the help and the choice here,
// levelPowerMenu lays everything out from it, and Finish and Cancel clear the choice. Pool and
// epic picks arrive differently: they are indexes held in powerList(), and levelPowerPoolChoice
// turns them into the choice again every frame.
LevelPowerState g_power;
ScrollBar g_bars[3]{};
// Created when help text is first drawn and reused by later frames; only the test reset destroys
// it.
SMFBlock* g_helpBlock = nullptr;

constexpr const char* kPoolHelp = "FirstPowerPoolHelp";
// Left edges of the three 320 wide columns before scaling, 16 apart: 16 + 320 = 336, and the next
// starts at 352. The help panel's hover test uses the same edges as the drawn frames.
constexpr float kFrameX[3] = {16, 352, 688};

const char* text(const char* key) { return key && *key ? localizedPrintf(key) : ""; }

void heading(const char* key, float x, float y, float sx, float sy, uint32_t top, uint32_t bottom) {
    const float s = std::min(sx, sy);
    uiTextPrint(kUiFontDefault, x * sx, y * sy, 50, 1.2f * s, 1.2f * s, 0, top, bottom, text(key));
}

// Keeps the power under the mouse as the subject of the help panel and the numbers panel. The help
// is dropped once the mouse leaves the columns, but infoPower stays until another power is touched
// or the choice is cleared.
void remember(const BasePower* p) {
    g_power.helpText = p->pchDisplayHelp;
    g_power.helpIcon = p->pchIconName;
    g_power.infoPower = p;
    info_Power(p, false);
}

// The dialog is found by its localized text, so this must be built from the same key that
// levelPowerMenu opens it with.
void removePoolHelp() { dialogRemove(localizedPrintf(kPoolHelp), nullptr, nullptr); }

void clearChoice() {
    g_power.choice = LevelUpChoice{};
    g_power.infoPower = nullptr;
    g_power.numbersColumn = 0;
}

const PowerCategory* classCategory(const Character* c, int category) {
    return c && c->characterClass && category >= 0 && category < 4 ? c->characterClass->pcat[category] : nullptr;
}

// piAvailable runs parallel to ppPowers. An index past its end yields 0, so a power without an
// entry is not held back by a level.
int availableAt(const BasePowerSet* set, int index) {
    return index >= 0 && index < eaSize(&set->piAvailable) ? set->piAvailable[index] : 0;
}

// The tray entry names the power by its set index and power index, not by pointer, so p must
// already be in its owned set. Without the matching hook nothing is added.
void putInTray(const Power* p, bool last) {
    TrayObj obj{};
    obj.type = kTrayItemType_Power;
    obj.scale = 1;
    obj.iset = p->pOwnerSet ? p->pOwnerSet->iIndex : 0;
    obj.ipow = p->iIndex;
    const auto add = last ? economyHooks().trayAddPreferLast : economyHooks().trayAddFirstEmpty;
    if (add) add(&obj);
}

// Passed as a callback to uiNet_sendLevelBuyPower; the cast is unchecked, so data must be a Power.
void writeBought(Packet* packet, const void* data) { powerSetRef_Send(packet, static_cast<const Power*>(data)); }

void buyButton(Character* c, const char* label, float y, const char* help, int category, float sx, float sy) {
    const float s = std::min(sx, sy);
    const int r = drawCheckBarLarge(848 * sx, y * sy, 50, s, 300 * sx, label, true, false, 0xFFFFFFFFu,
                                    kUiFontDefault, false);
    if (r == kUtilNothing) return;
    g_power.helpText = help;
    g_power.helpIcon = nullptr;
    if (r != kUtilClicked || !c) return;
    PowerListState& l = powerList();
    // Opening one kind drops the pick of the other, so a pool and an epic pick do not compete for
    // the single choice. An earlier pick of the same kind is kept.
    const int other = category == kListPool ? kListEpic : kListPool;
    l.powerSetChoice[other] = l.powerChoice[other] = -1;
    l.poolEpicCategory = category;
    start_menu(MENU_LEVEL_POOL_EPIC);
}

}  // namespace

LevelPowerState& levelPower() { return g_power; }

// Raises by one level at most: at level 5 with experience for 7 and three powers bought it gives
// 6. With one power or none bought it stays at the character's level, which covers the first two
// picks of a new character.
int levelPowerLevel(const Character* c) {
    if (!c) return 0;
    const bool raise = character_CountBoughtPowers(c) > 1 && c->level < character_CalcExperienceLevel(c);
    return raise ? c->level + 1 : c->level;
}

bool levelPowerSelectable(const Character* c, const BasePowerSet* set, int index, int level, bool noChoice) {
    if (noChoice || !c || !set || index < 0 || index >= eaSize(&set->ppPowers)) return false;
    const BasePower* p = set->ppPowers[index];
    if (!p || availableAt(set, index) > level) return false;
    // Must live until both checks in the return have run, so that they are judged at the requested
    // level while c->level stays untouched.
    CharEvalLevelScope judged(c, level);
    return character_CanBuyPowerNow(p, c, level) && character_CanBuyPower(level, c);
}

// Advances y by 35 for the heading and 50 for each entry, so a set of four powers takes 35 + 4 *
// 50 = 235. A null entry still takes its 50.
float levelPowerSetPowers(Character* c, PowerSet* owned, const BasePowerSet* set, LevelUpChoice* choice, int level,
                          float x, float y, int setChoice[4], int powerChoice[4], bool noChoice, float sx, float sy) {
    const float s = std::min(sx, sy);
    const bool third = econSkin() == 2;
    heading(set->pchDisplayName, x - 30, y, sx, sy, third ? 0xFFFFFFFFu : 0xFFFF00FFu,
            third ? 0xFFFFFFFFu : 0xFFA500FFu);
    y += 35;
    for (int i = 0; i < eaSize(&set->ppPowers); ++i, y += 50) {
        const BasePower* p = set->ppPowers[i];
        if (!p) continue;
        const bool own = owned && character_OwnsPower(c, p);
        const bool chosen = choice->power == p;
        // The chosen row stays lit even if it stops being selectable; an owned one is checked but
        // never lit.
        const bool lit = !own && (chosen || levelPowerSelectable(c, set, i, level, noChoice));
        const int bar = drawCheckBar(x * sx, y * sy, 50, s, 240 * sx, text(p->pchDisplayName), own || chosen, lit,
                                     !lit, false, false, nullptr);
        if (bar == kUtilNothing) continue;
        remember(p);
        if (bar != kUtilClicked || own) continue;
        econPlayInterfaceSound("powerselect2");
        // Exactly one of owned and buySet is set, which tells Finish whether the set itself must
        // be acquired first.
        choice->owned = owned;
        choice->buySet = owned ? nullptr : set;
        choice->power = p;
        // Without this a pool or epic pick would replace the row just clicked, because
        // levelPowerPoolChoice writes its pick into the choice on every frame.
        for (int k : {kListPool, kListEpic}) setChoice[k] = powerChoice[k] = -1;
    }
    return y;
}

float levelPowerSetList(Character* c, LevelUpChoice* choice, int level, float x, float y, int category,
                        int setChoice[4], int powerChoice[4], bool noChoice, float sx, float sy) {
    const float top = y;
    const PowerCategory* cat = classCategory(c, category);
    if (!cat) return 0;
    // Starts at 1, so the character's first power set is never listed here.
    for (int i = 1; i < eaSize(&c->powerSets); ++i) {
        PowerSet* ps = c->powerSets[i];
        if (ps && ps->pDefinition && ps->pDefinition->pcatParent == cat)
            y = levelPowerSetPowers(c, ps, ps->pDefinition, choice, level, x, y, setChoice, powerChoice, noChoice, sx,
                                    sy);
    }
    CharEvalLevelScope judged(c, level);
    for (int i = 0; i < eaSize(&cat->ppPowerSets); ++i) {
        const BasePowerSet* set = cat->ppPowerSets[i];
        // Owned sets were drawn by the loop above, so they are skipped here to avoid a second
        // listing. A set with iSpecializeAt 0 is not offered.
        if (!set || set->iSpecializeAt == 0 || character_FindPowerSet(c, set)) continue;
        if (eaSize(&set->ppchSpecializeRequires) && !powerset_SpecializeRequiresPass(set, c)) continue;
        // The null owned set makes a click record this set as the one to buy.
        y = levelPowerSetPowers(c, nullptr, set, choice, level, x, y, setChoice, powerChoice, noChoice, sx, sy);
    }
    return y - top;
}

float levelPowerPoolChoice(Character* c, int category, int setChoice[4], int powerChoice[4], LevelUpChoice* choice,
                           float y, float sx, float sy) {
    const PowerCategory* cat = classCategory(c, category);
    const int si = setChoice[category], pi = powerChoice[category];
    // An index of -1 means nothing is picked. Returning 0 adds no height and leaves the choice as
    // it was.
    if (!cat || si < 0 || pi < 0 || si >= eaSize(&cat->ppPowerSets)) return 0;
    const BasePowerSet* set = cat->ppPowerSets[si];
    if (!set || pi >= eaSize(&set->ppPowers) || !set->ppPowers[pi]) return 0;
    const BasePower* p = set->ppPowers[pi];
    const float s = std::min(sx, sy);
    const bool third = econSkin() == 2;
    uiTextPrint(kUiFontDefault, 714 * sx, y * sy, 50, 1.2f * s, 1.2f * s, 0, third ? 0x190909FFu : 0xFFFF00FFu,
                third ? 0x190909FFu : 0xFFA500FFu, text(set->pchDisplayName));
    if (drawCheckBar(744 * sx, (y + 35) * sy, 50, s, 240 * sx, text(p->pchDisplayName), true, true, false, false,
                     false, nullptr) != kUtilNothing)
        remember(p);
    // Done whether or not the bar is touched: a valid pick is the choice for as long as its
    // indexes stand.
    choice->owned = character_FindPowerSet(c, set);
    choice->buySet = choice->owned ? nullptr : set;
    choice->power = p;
    // The 35 of the heading plus the 50 of one row, the same steps as in levelPowerSetPowers.
    return 85;
}

void levelPowerHelpPanel(float sx, float sy) {
    const float s = std::min(sx, sy);
    bool over = false;
    for (float x : kFrameX) {
        CBox box;
        BuildCBox(&box, x * sx, 70 * sy, 320 * sx, 520 * sy);
        over = over || mouseCollision(&box);
    }
    // Help survives while the mouse moves over empty space inside a column and goes only when it
    // is outside all three.
    if (!over) {
        g_power.helpText = g_power.helpIcon = nullptr;
        return;
    }
    if (!g_power.helpText) return;
    if (g_power.helpIcon) {
        AtlasTex* icon = economyArt(g_power.helpIcon);
        if (icon && icon != uiArtWhite())
            displaySpriteClippedUnscaled(0xFFFFFFFFu, icon, 85 * sx - artWidth(icon) * s / 2,
                                         645 * sy - artHeight(icon) * s / 2, 16, s, s);
    }
    if (!g_helpBlock) g_helpBlock = smfblock_Create();
    SmfTextDefaults defaults = smfDefaultAttribs;
    defaults.value[kSmfStackColor] = intptr_t(econSkin() == 2 ? 0xE8CC4CFFu : 0x48FF48FFu);
    // The scale is a whole percentage: s = 0.75 becomes 75.
    defaults.value[kSmfStackScale] = intptr_t(100 * s);
    smf_ParseAndFormat(text(g_power.helpText), g_helpBlock, 125 * sx, 615 * sy, 20, 815 * sx, 100 * sy, false, false,
                       false, &defaults, nullptr);
    smf_Display(g_helpBlock, 125 * sx, 615 * sy, 20, 815 * sx, 100 * sy, false, false, &defaults, nullptr);
}

bool levelPowerPoolButtonShown(const Character* c, int level) {
    return c && character_CanBuyPower(level, c) && character_CanBuyPoolPowerSet(level, c);
}

// Being allowed an epic set in general is not enough; at least one set must be available at the
// level. A class without the category never enters the loop and gets false.
bool levelPowerEpicButtonShown(const Character* c, int level) {
    if (!c || !character_CanBuyPower(level, c) || !character_CanBuyEpicPowerSet(level, c)) return false;
    const PowerCategory* epic = classCategory(c, kListEpic);
    CharEvalLevelScope judged(c, level);
    for (int i = 0; epic && i < eaSize(&epic->ppPowerSets); ++i)
        if (character_IsPowerSetAvailable(level, nullptr, epic->ppPowerSets[i], c)) return true;
    return false;
}

bool levelPowerFinish(Character* c) {
    // A reference into g_power, so everything that reads it must come before clearChoice below.
    LevelUpChoice& ch = g_power.choice;
    if (!c || !ch.power) return false;
    // Counted before buying, because the purchase changes the count. A character with one power
    // ends up with two but still skips the level-up below, matching the test in levelPowerLevel.
    const int boughtBefore = character_CountBoughtPowers(c);
    // Prefers the owned set, then the set to buy, and last the power's own parent set.
    PowerSet* set = ch.owned ? ch.owned : character_OwnPowerSet(ch.buySet ? ch.buySet : ch.power->psetParent, c);
    bool granted = false;
    Power* p = set ? character_BuyPowerEx(c, set, ch.power, &granted, 0, nullptr) : nullptr;
    if (p) {
        uiNet_sendLevelBuyPower(&writeBought, p);
        if (ch.power->eType != kPowerType_Auto) putInTray(p, false);
    }
    PowerListState& l = powerList();
    // A pick left here would become the choice again the next time the screen is drawn.
    for (int k : {kListPool, kListEpic}) l.powerSetChoice[k] = l.powerChoice[k] = -1;
    clearChoice();
    uiNet_sendContactDialogResponse(kContactFinish);
    if (boughtBefore > 1) uiNet_applyLevelUp();
    // Rest goes to the tray through the prefer-last hook, and only if the dictionary has it and
    // the character owns it.
    if (c->level == 2) {
        const BasePower* rest = powerdict_GetBasePowerByName(&g_PowerDictionary, "inherent", "inherent", "Rest", false);
        if (const Power* owned = rest ? character_OwnsPower(c, rest) : nullptr) putInTray(owned, true);
    }
    removePoolHelp();
    start_menu(MENU_GAME);
    return true;
}

void levelPowerCancel() {
    clearChoice();
    uiNet_sendContactDialogResponse(kContactCancel);
    removePoolHelp();
    start_menu(MENU_GAME);
}

// Only lowers the flag; the next frame of levelPowerMenu does the clearing. Coming back from the
// pool and epic screen does not pass through here, so a choice survives that trip.
void levelPowerPrepare() { g_power.entered = false; }

void levelPowerMenu() {
    Character* c = econCharacter();
    PowerListState& l = powerList();
    const int bought = c ? character_CountBoughtPowers(c) : 0;
    const int level = levelPowerLevel(c);
    float sx = 1, sy = 1;
    calcScreenScale(&sx, &sy);
    const float s = std::min(sx, sy);
    drawMenuBackground(nullptr);
    setGameState(4);
    // Positions below are multiplied by sx and sy by hand, so automatic sprite scaling is off
    // until the saved mode is restored at the end.
    const int savedMode = getSpriteScaleMode();
    setSpriteScaleMode(kScaleModeNone);
    drawTitleBar(10 * sx, 30 * sy, "ChooseANewPower", s, !g_power.entered);
    if (!g_power.entered) {
        g_power.entered = true;
        clearChoice();
        if (c && VTR_HOOK_INSTALLED(economyHooks(), powerInfoSetPanel)) economyHooks().powerInfoSetPanel(level, c->characterClass);
    }
    const int* pool = g_Schedules.powers.piPoolPowerSet;
    // Shown when the level equals the first entry of the pool schedule. Entering the screen anew
    // does not reset the flag, so the dialog does not repeat.
    if (!g_power.poolHelpShown && c && eaSize(&pool) > 0 && level == pool[0]) {
        g_power.poolHelpShown = true;
        dialogStd(DIALOG_OK, kDialogDefaultWidth, 0, localizedPrintf(kPoolHelp), nullptr, nullptr, nullptr, nullptr, 0,
                  nullptr, nullptr, 0, 0, 0, nullptr);
    }
    for (int col = 0; col < 2; ++col) {
        const char* label = g_power.numbersColumn == col + 1 ? "HidePowerNumbers" : "ShowCombatNumbersHere";
        // The value is 0 for no numbers, else column + 1, so opening one column's numbers closes
        // the other's and a second click returns to the list.
        if (drawStdButton((col ? 512 : 176) * sx, 70 * sy, 45, 120 * sx, 30 * sy,
                          econBySkin(0x2A77FFFFu, 0xFF2222FFu, 0x4E4E4EFFu), label, s, 0) == kStdButtonClicked)
            g_power.numbersColumn = g_power.numbersColumn == col + 1 ? 0 : col + 1;
    }
    if (c) {
        UIBox clip{0, 99 * sy, 1024 * sx, 486 * sy};
        clipperPush(&clip);
        float heights[3] = {0, 0, 0};
        for (int col = 0; col < 2; ++col) {
            if (g_power.numbersColumn == col + 1) {
                if (VTR_HOOK_INSTALLED(economyHooks(), powerInfoPanel))
                    economyHooks().powerInfoPanel(g_power.infoPower, kFrameX[col] * sx, 70 * sy, 30, 320 * sx,
                                                  520 * sy);
                continue;
            }
            // Forces the order of the first two picks: with none bought only the first column is
            // open, with one bought only the second, and from two on both are.
            const bool noChoice = col == 0 ? bought == 1 : bought == 0;
            heights[col] = levelPowerSetList(c, &g_power.choice, level, col ? 392 : 56, 130 - float(g_power.scroll[col]),
                                             col, l.powerSetChoice, l.powerChoice, noChoice, sx, sy);
        }
        float y = 130 - float(g_power.scroll[2]);
        // Both calls write the same choice, so if both kinds held a pick the epic one, drawn
        // second, would win.
        for (int k : {kListPool, kListEpic})
            y += levelPowerPoolChoice(c, k, l.powerSetChoice, l.powerChoice, &g_power.choice, y, sx, sy);
        for (int k : {kListPool, kListEpic})
            y += levelPowerSetList(c, &g_power.choice, level, 744, y, k, l.powerSetChoice, l.powerChoice, false, sx, sy);
        // Takes the scroll back out to get the content height: scrolled by 50, y starts at 80, one
        // 85 high pick ends at 165, and 165 + 50 - 130 = 85.
        heights[2] = y + float(g_power.scroll[2]) - 130;
        clipperPop();
        constexpr float kBarX[3] = {336, 672, 1008};
        for (int col = 0; col < 3; ++col) {
            // The bar works on a copy of the scroll, and the rows above are already drawn, so a
            // drag moves them on the next frame.
            g_bars[col].offset = g_power.scroll[col];
            doScrollBar(&g_bars[col], 486, int(heights[col]), kBarX[col], 99, 20, nullptr, nullptr, sx, sy);
            g_power.scroll[col] = g_bars[col].offset;
        }
        const bool epic = levelPowerEpicButtonShown(c, level);
        // The pool button moves up to 55 when the epic button needs the place at 85.
        if (levelPowerPoolButtonShown(c, level))
            buyButton(c, "BuyNewPowerPoolSet", epic ? 55 : 85, "BuySetExplanation", kListPool, sx, sy);
        if (epic) buyButton(c, "BuyNewEpicSet", 85, "BuyEpicSetExplanation", kListEpic, sx, sy);
    }
    for (float x : kFrameX) drawBlueFrame(kBlueFrame12, x, 70, 10, 320, 520, 0xFFFFFFFFu, 0x00000088u);
    drawPowerIconRing(sx, sy);
    levelPowerHelpPanel(sx, sy);
    if (drawGlowArrowButton(40 * sx, 740 * sy, 10, s, 0, false, "CancelString")) levelPowerCancel();
    else if (drawGlowArrowButton(980 * sx, 740 * sy, 10, s, 1, !g_power.choice.power, "FinishString"))
        levelPowerFinish(c);
    setSpriteScaleMode(savedMode);
}

void levelPowerResetForTests() {
    g_power = LevelPowerState{};
    for (ScrollBar& b : g_bars) b = ScrollBar{};
    if (g_helpBlock) smfblock_Destroy(g_helpBlock);
    // Cleared so that the help panel creates a new block instead of using the destroyed one.
    g_helpBlock = nullptr;
}
