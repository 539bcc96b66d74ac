// The pool and epic set screen (menu 10): the set list and the power list of one category side by
// side in the two-column frame, the numbers toggle, Back and Finish. A levelling character comes
// here from the level-up power choice and goes back to it with the choice left in the arrays.
#include <algorithm>

#include "app/cmdgamevars.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "character/character.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/powerlist.h"
#include "charcreate/uiutilmenu.h"
#include "core/language/menumessages.h"
#include "core/standin.h"
#include "economy/econhooks.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "ui/screenscale.h"
#include "ui/uimenu.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"

namespace {

ScrollBar g_setBar{}, g_powerBar{};

uint32_t buttonColour() {
    const int s = menuMessagesGetUiSkin();
    return s == 2 ? 0x4E4E4EFFu : s == 1 ? 0xFF2222FFu : 0x2A77FFFFu;
}

// Back and a successful Finish leave the same way: the next visit starts fresh.
void leaveToPowerChoice() {
    PowerListState& l = powerList();
    l.infoSetIndex = l.infoPowerIndex = -1;
    l.poolEpicStarted = false;
    l.powerNumbersShown = false;
    l.infoPower = nullptr;
    start_menu(MENU_LEVEL_POWER);
}

}  // namespace

int poolEpicLevel(const Character* c, bool inGame) {
    if (!c) return 0;
    return inGame ? c->level + 1 : c->level;
}

void levelPoolEpicMenu() {
    PowerListState& l = powerList();
    Entity* e = entPlayerPtr();
    Character* c = e ? e->pchar : nullptr;
    const int savedMode = getSpriteScaleMode();
    setSpriteScaleMode(kScaleModeNone);
    float sx = 1, sy = 1;
    calcScreenScale(&sx, &sy);
    const float s = std::min(sx, sy);
    drawMenuBackground(nullptr);
    const int category = l.poolEpicCategory == kListEpic ? kListEpic : kListPool;
    // An in-game character is judged at the level it is gaining; the level is passed, never
    // written, so no exit path can leave it raised.
    const bool inGame = e && e->dbId > 0;
    const int level = poolEpicLevel(c, inGame);
    if (inGame) drawTitleBar(10 * sx, 30 * sy, category == kListPool ? "ChoosePoolTitle" : "ChooseEpicTitle", s,
                             !l.poolEpicStarted);
    if (!l.poolEpicStarted) {
        l.poolEpicStarted = true;
        if (const auto set = VTR_HOOK_MEMBER(economyHooks(), powerInfoSetPanel)) set(level, c ? c->characterClass : nullptr);
    }
    const bool noSet = l.powerSetChoice[category] < 0;
    if (drawStdButton(512 * sx, 330 * sy, 21, 120 * sx, 30 * sy, buttonColour(),
                      l.powerNumbersShown ? "HidePowerNumbers" : "ShowCombatNumbers", s,
                      noSet ? kStdButtonDisabled : 0) == kStdButtonClicked)
        l.powerNumbersShown = !l.powerNumbersShown;
    if (l.powerNumbersShown) {
        if (const auto panel = VTR_HOOK_MEMBER(economyHooks(), powerInfoPanel)) panel(l.infoPower, 85 * sx, 80 * sy, 70, 355 * sx, 500 * sy);
    } else if (c) {
        const int height = powerSetSelectMenu(151 - float(l.setScroll), category, c, level, l.powerSetChoice,
                                              l.powerChoice, sx, sy, &l.setScroll, kPoolEpicTooltipMenu);
        g_setBar.offset = l.setScroll;
        doScrollBar(&g_setBar, 452, height, 85 + 4 * s / sx, 104, 70, nullptr, nullptr, sx, sy);
        l.setScroll = g_setBar.offset;
    }
    if (c) {
        const int height = powerSelectMenu(category, 133 - float(l.powerScroll), c, level, l.powerSetChoice,
                                           l.powerChoice, sx, sy, &l.powerScroll);
        g_powerBar.offset = l.powerScroll;
        doScrollBar(&g_powerBar, 452, height, 950, 104, 70, nullptr, nullptr, sx, sy);
        l.powerScroll = g_powerBar.offset;
    }
    drawPowerIconRing(sx, sy);
    drawPowerChoiceFrame(360, 60, 10, sx, sy);
    if (drawGlowArrowButton(40 * sx, 740 * sy, 10, s, 0, false, "BackString")) {
        creatorPlaySound("back");
        leaveToPowerChoice();
    } else {
        const bool chosen = l.powerChoice[category] >= 0;
        const bool forced = g_editNpc != 0 || g_gameVars.e3screenshot != 0;
        const bool clicked = drawGlowArrowButton(980 * sx, 740 * sy, 10, s, 1, !chosen, "FinishString") != 0;
        if (clicked || (chosen && inpEnterPressed()) || forced) {
            creatorPlaySound("next");
            if (forced) {
                for (int i = 0; i < 4; ++i) l.powerSetChoice[i] = l.powerChoice[i] = 0;
                l.infoSetIndex = l.infoPowerIndex = -1;
            }
            if (l.powerChoice[category] >= 0 || (e && e->accessLevel > 0)) leaveToPowerChoice();
        }
    }
    setSpriteScaleMode(savedMode);
}
