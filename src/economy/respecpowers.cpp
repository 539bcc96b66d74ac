// The respecification menu's frame and its two power steps: the powers chosen again level by
// level on the working character (each Back undoes the last), and the pool or epic set detour.
#include <algorithm>

#include <strings.h>

#include "app/input.h"
#include "app/mainloop.h"
#include "character/character.h"
#include "character/charlevel.h"
#include "character/classes.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/powerlist.h"
#include "charcreate/uiutilmenu.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/enhmanage.h"
#include "economy/infowin.h"
#include "economy/respec.h"
#include "protocol/clientcomm.h"
#include "system/loadprogress.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"
#include "widgets/uitooltip.h"

namespace {

// Draws the respec menu each frame and runs its two power steps. respecMenu calls the function in
// the record's step pointer; a step moves on by changing that pointer, and the new one runs next
// frame. The power step gathers a pick, respecAcceptPick buys it and raises the level until
// something can be bought again, and respecUndoLastPower takes the latest purchase back. Both work
// on chosenPowers, whose last entry is undone first. Passing the target level leads to the slot
// step. The set step is a detour that leaves its result in chosenSet and chosenPower.
ScrollBar g_bars[3]{};
ScrollBar g_setBar{};

// Positions are in unscaled screen units; the drawing code multiplies them by sx, except where a
// helper takes the raw value.
constexpr float kFrameX[3] = {16, 352, 688};
constexpr float kBarX[3] = {336, 672, 1008};

// These classes start with no power bought for them, which changes what Back does at the beginning
// of the power step.
bool restrictedClass(const Character* c) {
    const CharacterClass* cls = c ? c->characterClass : nullptr;
    return class_MatchesName(cls, "VeraviriSoldier") || class_MatchesName(cls, "VeraviriWidow");
}

// The set of automatically issued powers: the build's "Inherent" set.
PowerSet* inherentSet(Character* w) {
    for (int i = 0; i < eaSize(&w->powerSets); ++i) {
        PowerSet* ps = w->powerSets[i];
        const BasePowerSet* def = ps ? ps->pDefinition : nullptr;
        if (def && def->pchName && strcasecmp(def->pchName, "Inherent") == 0) return ps;
    }
    // With no set of that name the second set stands in, and a build with fewer than two sets
    // gives null.
    return eaSize(&w->powerSets) > 1 ? w->powerSets[1] : nullptr;
}

void freshPick() {
    RespecState& r = respec();
    delete r.pick;
    r.pick = new RespecPowerChoice{};
}

void panelLevel(const Character* w) {
    if (w && VTR_HOOK_INSTALLED(economyHooks(), powerInfoSetPanel)) economyHooks().powerInfoSetPanel(w->level, w->characterClass);
}

void clearPoolEpic() {
    RespecState& r = respec();
    for (int k : {kListPool, kListEpic}) r.chosenSet[k] = r.chosenPower[k] = -1;
}

// The record is emptied here and the working character freed, so a caller must return at once and
// not touch its own pointer to that character.
void cancelRespec() {
    respecClear(true);
    start_menu(MENU_GAME);
}

// Every earlier slot placement taken back, the build's free slots given.
void toSlotStep(Character* w) {
    RespecState& r = respec();
    // respecAcceptPick arrives here with the level one past the target; it is pulled back before
    // the automatic powers are granted, so that they match the target level.
    w->level = r.targetLevel;
    w->buildLevels[w->currentBuild] = w->level;
    character_GrantAutoIssuePowers(w);
    for (int i = 0; i < eaSize(&w->powerSets); ++i) {
        PowerSet* ps = w->powerSets[i];
        // Runs after the grant, so that newly granted powers are covered too.
        for (int p = 0; ps && p < eaSize(&ps->ppPowerList); ++p)
            if (ps->ppPowerList[p]) power_SetFreeBoostSlots(ps->ppPowerList[p]);
    }
    r.slotPowers.clear();
    r.step = &respecChooseSlotsStep;
    r.numbersColumn = 0;
    // Comes after slotPowers is emptied and the step is set, so it starts from a list without
    // earlier placements.
    respecClearAddedSlots();
}

// The powers-remaining box at the bottom.
void drawPowerCount(const Character* w, bool picked, float sx, float sy) {
    const RespecState& r = respec();
    const float s = std::min(sx, sy);
    // The pick is not bought until Next, so the working character still counts it as open. With 3
    // powers left and one picked, the box shows 2.
    const int remaining = character_CountBuyablePowers(r.targetLevel, w);
    // Green once a power is picked and Next can be used, red while a choice is still needed.
    const uint32_t colour = picked ? 0x00FF00FFu : 0xFF0000FFu;
    const char* top = picked ? localizedPrintf("ClickNextToContinue")
                             : localizedPrintf("PowersBought", character_CountBoughtPowers(w));
    uiTextPrint(kUiFontDefault, 512 * sx, 725 * sy, 55, s, s, kUiPrintCentre, picked ? 0xFFFFFFFFu : colour,
                picked ? 0xFFFFFFFFu : colour, top);
    const char* bottom = localizedPrintf("PowerRemaining", picked ? remaining - 1 : remaining);
    uiTextPrint(kUiFontDefault, 512 * sx, 740 * sy, 55, s, s, kUiPrintCentre, colour, colour, bottom);
    drawFrame(10, 3, 412 * sx, 705 * sy, 50, 200 * sx, 45 * sy, 1, colour, 0x000000FFu, kFrameModeNormal);
}

// Pointing at the button only shows its help; a click also drops any earlier choice of this kind
// and switches to the set step. The change of step is what the power step tests right after the
// buttons.
void buySetButton(const char* label, float y, const char* help, int kind, float sx, float sy) {
    RespecState& r = respec();
    const float s = std::min(sx, sy);
    const int hit = drawCheckBarLarge(848 * sx, y * sy, 50, s, 300 * sx, label, true, false, 0xFFFFFFFFu,
                                      kUiFontDefault, false);
    if (hit == kUtilNothing) return;
    levelPower().helpText = help;
    levelPower().helpIcon = nullptr;
    if (hit != kUtilClicked) return;
    r.chosenSet[kind] = r.chosenPower[kind] = -1;
    r.setKind = kind;
    r.numbersColumn = 0;
    r.step = &respecChooseSetStep;
}

// numbersColumn is 0 for none or the column whose list is replaced by the numbers panel, so
// opening one column closes the other.
void numbersToggle(int column, float x, float y, const char* offLabel, float sx, float sy) {
    RespecState& r = respec();
    const float s = std::min(sx, sy);
    const char* label = r.numbersColumn == column ? "HidePowerNumbers" : offLabel;
    if (drawStdButton(x * sx, y * sy, 45, 120 * sx, 20 * sy, econBySkin(0x2A77FFFFu, 0xFF2222FFu, 0x4E4E4EFFu), label,
                      s, 0) == kStdButtonClicked)
        r.numbersColumn = r.numbersColumn == column ? 0 : column;
}

}  // namespace

float respecStepTitle(const char* title, bool restart, float* sx, float* sy) {
    calcScreenScale(sx, sy);
    const float s = std::min(*sx, *sy);
    drawTitleBar(10 * *sx, 30 * *sy, title, s, restart);
    return s;
}

// Buys the pick on the working character, records it, moves the level forward and prepares an
// empty pick. With no power picked it changes nothing.
bool respecAcceptPick() {
    RespecState& r = respec();
    Character* w = r.workingCharacter;
    Character* player = econCharacter();
    if (!w || !r.pick || !r.pick->power) return false;
    const Power* own = player ? character_OwnsPower(player, r.pick->power) : nullptr;
    const uint32_t unique = own ? own->idUnique : 0;
    // A pick that brings its own set has that set added to the working character first; otherwise
    // the power goes into the set already held there.
    PowerSet* set = r.pick->buySet ? character_OwnPowerSet(r.pick->buySet, w) : r.pick->owned;
    bool granted = false;
    if (set) character_BuyPowerEx(w, set, r.pick->power, &granted, unique, player);
    // Tested before the level moves, since only a purchase at level 0 counts as the first power.
    if (w->level == 0) r.firstPowerChosen = true;
    r.chosenPowers.push_back(r.pick);
    // chosenPowers owns the record now. Without this line freshPick below would delete it and
    // leave a dangling entry in the history.
    r.pick = nullptr;
    character_GrantAutoIssuePowers(w);
    // Skips levels that offer nothing to buy. It may stop one past the target, which is the sign
    // that all is bought: with target 5 and nothing left to buy, the level ends at 6 and the slot
    // step follows.
    while (character_CountBuyablePowers(w->level, w) <= 0 && w->level <= r.targetLevel) {
        w->level += 1;
        w->buildLevels[w->currentBuild] = w->level;
    }
    panelLevel(w);
    freshPick();
    clearPoolEpic();
    if (w->level > r.targetLevel) toSlotStep(w);
    return true;
}

void respecUndoLastPower() {
    RespecState& r = respec();
    Character* w = r.workingCharacter;
    if (!w || r.chosenPowers.empty()) return;
    RespecPowerChoice* last = r.chosenPowers.back();
    r.chosenPowers.pop_back();
    // A choice that added a set is undone by removing the whole set, its power with it; any other
    // removes the one power and leaves the set.
    if (last->buySet) {
        character_RemovePowerSet(last->buySet, w);
    } else if (PowerSet* ps = last->owned) {
        // Cleared before the removal, so the character does not keep pointing at a power that is
        // gone.
        if (w->cuedPower && w->cuedPower->pDefinition == last->power) w->cuedPower = nullptr;
        powerset_RemovePowerByBase(last->power, ps);
        // Goes backwards because eaRemove moves later entries down; going forwards would skip the
        // one after each removal.
        for (int i = eaSize(&ps->ppPowerList) - 1; i >= 0; --i) {
            if (ps->ppPowerList[i]) continue;
            verbosePrintf("Pruning null power from index %d\n", i);
            eaRemove(&ps->ppPowerList, i);
        }
        // Each iIndex is set to the power's position again, and the pruning above makes sure no
        // entry is null here.
        for (int i = 0; i < eaSize(&ps->ppPowerList); ++i) ps->ppPowerList[i]->iIndex = i;
    }
    delete last;
    // The reverse of the climb in respecAcceptPick: the level drops as long as the level below has
    // a power to buy, which the removal has just freed. It stops at 0.
    while (w->level > 0 && character_CountBuyablePowers(w->level - 1, w) > 0) {
        w->level -= 1;
        w->buildLevels[w->currentBuild] = w->level;
    }
    // The automatic powers granted at or after the level now current go, and those that still
    // apply come back.
    if (PowerSet* inherent = inherentSet(w)) {
        for (int i = eaSize(&inherent->ppPowerList) - 1; i >= 0; --i) {
            Power* p = inherent->ppPowerList[i];
            // Powers taken below the current level stay. At level 4, one taken at 3 is kept while
            // those taken at 4 or later are removed, and the grant at the end restores those due
            // at 4.
            if (!p || p->iLevelTaken < w->level) continue;
            if (w->cuedPower == p) w->cuedPower = nullptr;
            powerset_RemovePower(inherent, p);
        }
        for (int i = eaSize(&inherent->ppPowerList) - 1; i >= 0; --i)
            if (!inherent->ppPowerList[i]) eaRemove(&inherent->ppPowerList, i);
        for (int i = 0; i < eaSize(&inherent->ppPowerList); ++i) inherent->ppPowerList[i]->iIndex = i;
    }
    character_GrantAutoIssuePowers(w);
}

void respecChoosePowerStep() {
    RespecState& r = respec();
    const bool starting = !r.initialised;
    if (starting) {
        // Checked before respecInit, so a refused character leaves no record behind.
        if (respecTooLowCheck()) {
            start_menu(MENU_GAME);
            return;
        }
        respecInit();
        freshPick();
    }
    Character* w = r.workingCharacter;
    if (!w) return;
    if (!r.pick) freshPick();
    float sx = 1, sy = 1;
    const float s = respecStepTitle("ChooseANewPower", starting, &sx, &sy);
    uiTextPrint(kUiFontDefault, 450 * sx, 30 * sy, 55, s, s, 0, 0xFFFFFFFFu, 0xFFFFFFFFu,
                localizedPrintf("EquivilentLevel", w->level));
    numbersToggle(1, 176, 70, "ShowCombatNumbersHere", sx, sy);
    numbersToggle(2, 512, 70, "ShowCombatNumbersHere", sx, sy);
    const int level = w->level;
    float heights[3] = {0, 0, 0};
    for (int col = 0; col < 2; ++col) {
        if (r.numbersColumn == col + 1) {
            if (VTR_HOOK_INSTALLED(economyHooks(), powerInfoPanel))
                economyHooks().powerInfoPanel(levelPower().infoPower, kFrameX[col] * sx, 70 * sy, 30, 320 * sx,
                                              520 * sy);
            continue;
        }
        UIBox clip{kFrameX[col] * sx, 73 * sy, 320 * sx, 513 * sy};
        clipperPush(&clip);
        // At level 0 exactly one of the two columns gets this flag: the primary until the first
        // power is chosen, the secondary after that.
        const bool first = level == 0 && (col == 0 ? !r.firstPowerChosen : r.firstPowerChosen);
        heights[col] = levelPowerSetList(w, r.pick, level, col ? 392 : 56, 130 - float(r.scroll[col]), col,
                                         r.chosenSet, r.chosenPower, first, sx, sy);
        clipperPop();
    }
    {
        UIBox clip{688 * sx, 99 * sy, 320 * sx, 486 * sy};
        clipperPush(&clip);
        float y = 130 - float(r.scroll[2]);
        for (int k : {kListPool, kListEpic})
            y += levelPowerPoolChoice(w, k, r.chosenSet, r.chosenPower, r.pick, y, sx, sy);
        for (int k : {kListPool, kListEpic})
            y += levelPowerSetList(w, r.pick, level, 744, y, k, r.chosenSet, r.chosenPower, false, sx, sy);
        // Takes the scroll and the starting offset out again to leave the content's height.
        // Scrolled by 40, drawing starts at 90; 500 units of lists end at 590, and 590 + 40 - 130
        // gives 500.
        heights[2] = y + float(r.scroll[2]) - 130;
        clipperPop();
    }
    for (int col = 0; col < 3; ++col) {
        // The record holds the offset and the bar only borrows it for the call, so clearing the
        // record also resets the scrolling.
        g_bars[col].offset = r.scroll[col];
        doScrollBar(&g_bars[col], 461, int(heights[col]), kBarX[col], 99, 20, nullptr, nullptr, sx, sy);
        r.scroll[col] = g_bars[col].offset;
    }
    if (character_CanBuyPower(level, w)) {
        const bool epic = levelPowerEpicButtonShown(w, level);
        // The pool button moves up to 55 to make room when the epic button is shown below it at
        // 170; alone it sits at 85.
        const float poolY = epic ? 55 : 85;
        if (levelPowerPoolButtonShown(w, level))
            buySetButton("BuyNewPowerPoolSet", poolY, "BuySetExplanation", kListPool, sx, sy);
        if (epic) buySetButton("BuyNewEpicSet", 85 + 85, "BuyEpicSetExplanation", kListEpic, sx, sy);
    }
    // A button above may have switched to the set step. Leaving now keeps Back, Next and Enter
    // from acting in the same frame. An empty step counts as this one.
    if (r.step != &respecChoosePowerStep && r.step) return;
    for (float x : kFrameX) drawBlueFrame(kBlueFrame12, x, 70, 10, 320, 520, 0xFFFFFFFFu, 0x00000088u);
    drawPowerIconRing(sx, sy);
    levelPowerHelpPanel(sx, sy);
    const bool picked = r.pick && r.pick->power;
    drawPowerCount(w, picked, sx, sy);
    if (drawGlowArrowButton(40 * sx, 740 * sy, 10, s, 0, false, "BackString")) {
        creatorPlaySound("back");
        panelLevel(w);
        // Nothing is left to undo, so Back leaves the respec altogether.
        if (r.chosenPowers.empty()) {
            cancelRespec();
            return;
        }
        respecUndoLastPower();
        freshPick();
        clearPoolEpic();
        // For an ordinary class the last entry is the secondary power bought by respecInit, so
        // undoing it means the player stepped back past the start. A restricted class made that
        // first choice itself and stays here to choose again; a further Back then cancels.
        if (r.chosenPowers.empty()) {
            if (!restrictedClass(w)) {
                cancelRespec();
                return;
            }
            r.firstPowerChosen = false;
        }
        return;
    }
    const bool next = drawGlowArrowButton(980 * sx, 740 * sy, 10, s, 1, !picked, "NextString") != 0;
    if (picked && (next || inpEnterPressed())) {
        creatorPlaySound("next");
        respecAcceptPick();
    }
}

void respecChooseSetStep() {
    RespecState& r = respec();
    Character* w = r.workingCharacter;
    if (!w) return;
    // Anything but the epic kind is treated as a pool.
    const int kind = r.setKind == kListEpic ? kListEpic : kListPool;
    const bool entering = !r.setStepEntered;
    float sx = 1, sy = 1;
    const float s = respecStepTitle(kind == kListPool ? "ChoosePoolTitle" : "ChooseEpicTitle", entering, &sx, &sy);
    // Runs once per visit; leave lowers the flag again, so the next visit starts unscrolled with
    // the lists showing.
    if (entering) {
        r.setStepEntered = true;
        r.setScroll = 0;
        r.numbersColumn = 0;
    }
    const char* label = r.numbersColumn ? "HidePowerNumbers" : "ShowCombatNumbers";
    if (drawStdButton(512 * sx, 330 * sy, 45, 120 * sx, 30 * sy, econBySkin(0x2A77FFFFu, 0xFF2222FFu, 0x4E4E4EFFu),
                      label, s, 0) == kStdButtonClicked)
        r.numbersColumn = r.numbersColumn ? 0 : 1;
    if (r.numbersColumn) {
        if (VTR_HOOK_INSTALLED(economyHooks(), powerInfoPanel))
            economyHooks().powerInfoPanel(powerList().infoPower, 85 * sx, 80 * sy, 70, 355 * sx, 500 * sy);
    } else {
        const int height = powerSetSelectMenu(153 - float(r.setScroll), kind, w, w->level, r.chosenSet, r.chosenPower,
                                              sx, sy, &r.setScroll, MENU_RESPEC);
        g_setBar.offset = r.setScroll;
        doScrollBar(&g_setBar, 447, height, 88, 110, 70, nullptr, nullptr, sx, sy);
        r.setScroll = g_setBar.offset;
    }
    int powerScroll = 0;
    powerSelectMenu(kind, 158, w, w->level, r.chosenSet, r.chosenPower, sx, sy, &powerScroll);
    drawPowerChoiceFrame(358, 21, 20, sx, sy);
    drawPowerIconRing(sx, sy);
    const auto leave = [&r] {
        r.setStepEntered = false;
        r.numbersColumn = 0;
        r.step = &respecChoosePowerStep;
    };
    if (drawGlowArrowButton(40 * sx, 740 * sy, 10, s, 0, false, "BackString")) {
        creatorPlaySound("back");
        leave();
        return;
    }
    // Nothing is bought here. Next only needs a chosen power; the indices stay in the record, and
    // the power step passes them to its pool and epic lists.
    const bool chosen = r.chosenPower[kind] >= 0;
    const bool next = drawGlowArrowButton(980 * sx, 740 * sy, 10, s, 1, !chosen, "NextString") != 0;
    if (chosen && (next || inpEnterPressed())) {
        creatorPlaySound("next");
        leave();
    }
}

void respecMenu() {
    RespecFlags& f = respecFlags();
    RespecState& r = respec();
    Character* player = econCharacter();
    // Done once in this run, because the flag lives beside the record and respecClear does not
    // reset it.
    if (!f.menuEntered) {
        f.menuEntered = true;
        info_Clear();
        addToolTip(manageToolTip());
        panelLevel(player);
    }
    setGameState(4);
    drawMenuBackground(nullptr);
    if (!commIsConnected()) {
        // The connection is gone, so the record is dropped without a cancel message.
        respecClear(false);
        start_menu(MENU_GAME);
        return;
    }
    // While the answer is awaited only the background is drawn and no step can touch the record.
    if (!econPlayer() || f.pending) return;
    const int savedMode = getSpriteScaleMode();
    setSpriteScaleMode(kScaleModeNone);
    // A fresh or cleared record has no step, so the menu begins with the power step.
    if (!r.step) r.step = &respecChoosePowerStep;
    r.step();
    // The steps scale their own coordinates, so automatic sprite scaling is off while one runs and
    // the previous mode is put back for the rest of the interface.
    setSpriteScaleMode(savedMode);
}
