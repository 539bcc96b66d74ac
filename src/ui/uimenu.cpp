// Shell menus, menu switching and the interface's frame step.
#include "ui/uimenu.h"
#include "core/standin.h"

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "entity/entity.h"
#include "entity/initclient.h"
#include "graphics/debugtext.h"
#include "protocol/clientcomm.h"
#include "protocol/scenecmds.h"
#include "system/error.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uihooks.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"

#include <algorithm>

namespace {

// Indexed by menu id, so the order must follow the MENU_ values. A name too many fails to compile,
// while a missing one would leave a null entry at the end.
constexpr const char* kMenuNames[MENU_COUNT] = {
    "MENU_LOGIN",       "MENU_ORIGIN",        "MENU_PLAYSTYLE",    "MENU_ARCHETYPE",
    "MENU_POWER",       "MENU_BODY",          "MENU_REGISTER",     "MENU_GENDER",
    "MENU_COSTUME",     "MENU_LEVEL_POWER",   "MENU_LEVEL_POOL_EPIC", "MENU_LEVEL_SPEC",
    "MENU_COMBINE_SPEC", "MENU_SUPER_REG",    "MENU_SUPERCOSTUME", "MENU_TAILOR",
    "MENU_RESPEC",      "MENU_LOADCOSTUME",   "MENU_PCC_POWERS",   "MENU_PCC_PROFILE",
    "MENU_NPC_COSTUME", "MENU_NPC_PROFILE",   "MENU_PCC_RANK",     "MENU_SAVECOSTUME",
    "MENU_POWER_CUST",  "MENU_POWER_CUST_POWERPOOL", "MENU_POWER_CUST_INCARNATE", "MENU_LOAD_POWER_CUST",
    "MENU_WEB_BROWSER", "MENU_REDIRECT",      "MENU_GAME",
};

constexpr int kLinkStateDown = 2;
constexpr int kLinkStateDisconnected = 3;
constexpr float kStatusZ = 90;
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kStatusBottom = 0x5050ffffu;
constexpr uint32_t kNoticeTop = 0xff0000ffu;     // red over yellow
constexpr uint32_t kNoticeBottom = 0xffff00ffu;
constexpr uint32_t kControlTop = 0xffa500ffu;    // orange over red
constexpr uint32_t kControlBottom = 0xff0000ffu;
constexpr float kControlY = 40;
constexpr float kControlSecondLine = 20;         // below the scale-2 title line
constexpr int kFontTitle = 0;
constexpr int kFontDefault = 1;
// The step is larger than the whole range from 1 to 1.1, so with these values a single update
// takes an item to full size or back.
constexpr float kHoverStep = 0.11f;
constexpr float kHoverMax = 1.1f;

// A switch happens in two stages: start_menu records it in requested, and serve_menus moves it
// into current. A requested value of -1 means that nothing is pending.
struct Shell {
    int current = MENU_LOGIN;
    int requested = -1;
    int previous = -1;
    MenuHandlerFn handlers[MENU_COUNT] = {};
};

Shell s_shell;
UiStepSlots s_slots;

bool validMenu(int id) { return id >= 0 && id < MENU_COUNT; }
bool cutscene() { return VTR_CALL_HOOK(svcEntities(), cutsceneRunning); }
bool offscreenCapture() {
    return VTR_CALL_HOOK(svcGraphics(), offscreenRenderActive);
}
Entity* controlled() { return VTR_CALL_HOOK(svcEntities(), controlled); }
// False when no entity is controlled, so the lock cannot hold without one.
bool shellLocked() {
    const Entity* e = controlled();
    return e && e->shellLocked;
}
bool controlledHasDbId() {
    Entity* e = controlled();
    return e && e->dbId > 0;
}

// Call it only with a request pending, as it copies requested without a check. The caller records
// previous if it wants it.
void takeRequest() {
    s_shell.current = s_shell.requested;
    uiMouseCaptured = 1;  // the click that caused the switch reaches nothing else
    s_shell.requested = -1;
}

// Acts only on a window that is open or opening, so a closed one gets no second close.
void closeForSwitch(int window, bool sendState) {
    if (uiHookCall<&UiStepSlots::windowOpenOrOpening>(s_slots, window)) uiHookCall<&UiStepSlots::windowCloseForSwitch>(s_slots, window, sendState);
}

// The game view's status lines (steps 5 to 11 of the frame).
void gameViewSteps() {
    int width = 0, height = 0;
    screenTargetSize(&width, &height);
    const float cx = float(width) * 0.5f, cy = float(height) * 0.5f;
    const int link = commLinkState();
    if (link == kLinkStateDown)
        uiHookCall<&UiStepSlots::printLine>(s_slots, kFontTitle, cx, cy, kStatusZ, 1.0f, kWhite, kStatusBottom, "MapserverDown");
    else if (link == kLinkStateDisconnected)
        uiHookCall<&UiStepSlots::printLine>(s_slots, kFontTitle, cx, cy, kStatusZ, 1.0f, kWhite, kStatusBottom,
                   "MapserverDisconnected");
    // Set again on every frame that shows the game view, not just on entering it.
    setGameState(kGameStatePlay);
    // Developer notices: an override entity in control, or entity placement on.
    if (Entity* stand = uiHookCall<&UiLowerState::overrideEntity>(uiLowerState())) {
        (void)stand;
        // The title tells whether input goes to the override entity or it is only being watched.
        const char* title = uiHookCall<&UiLowerState::overrideTakesInput>(uiLowerState()) ? "ModdingPlayer" : "WatchingPlayer";
        uiHookCall<&UiStepSlots::printLine>(s_slots, kFontDefault, cx, kControlY, kStatusZ, 2.0f, kControlTop, kControlBottom, title);
        uiHookCall<&UiStepSlots::printLine>(s_slots, kFontDefault, cx, kControlY + kControlSecondLine, kStatusZ, 1.0f, kControlTop,
                   kControlBottom, "ReleasePlayer");
    }
    if (g_gameVars.placeentity) {
        uiHookCall<&UiStepSlots::printLine>(s_slots, kFontDefault, cx, kControlY, kStatusZ, 2.0f, kControlTop, kControlBottom,
                   "Entplacement");
        uiHookCall<&UiStepSlots::printLine>(s_slots, kFontDefault, cx, kControlY + kControlSecondLine, kStatusZ, 1.0f, kControlTop,
                   kControlBottom, "placeentity");
    }
    // The two flags give one line between them. With both set a combined message is shown, as two
    // separate lines would land on the same spot.
    const bool notSyncing = uiHookCall<&UiLowerState::notSyncing>(uiLowerState());
    const bool notPredicting = uiHookCall<&UiLowerState::notPredicting>(uiLowerState());
    const char* notice = nullptr;
    if (notSyncing && !notPredicting) notice = "not syncing to server";
    else if (notSyncing && notPredicting) notice = "not predicting movement or syncing to server";
    else if (notPredicting) notice = "not predicting movement";
    if (notice) uiHookCall<&UiStepSlots::printLine>(s_slots, kFontDefault, cx, cy, kStatusZ, 1.0f, kNoticeTop, kNoticeBottom, notice);
    uiHookCall<&UiMissionHooks::storyArcContactRefresh>(uiMissionHooks());
    uiHookCall<&UiChatHooks::newFeaturesAdvance>(uiChatHooks());
}

// Tells whether a menu keeps the menu music going. Some menus are also reached by an existing
// character, so for those a controlled entity with a positive dbId turns the music off:
// MENU_REGISTER plays with no entity and is silent with a dbId of 5. MENU_COSTUME looks only at
// the alternate selection.
bool menuMusicPlays(int menu) {
    switch (menu) {
        case MENU_ORIGIN:
        case MENU_PLAYSTYLE:
        case MENU_ARCHETYPE:
        case MENU_POWER:
        case MENU_REDIRECT:
            return true;
        case MENU_BODY:
        case MENU_LOADCOSTUME:
        case MENU_SAVECOSTUME:
            return !uiHookCall<&UiLowerState::alternateSelected>(uiLowerState()) && !controlledHasDbId();
        case MENU_COSTUME:
            return !uiHookCall<&UiLowerState::alternateSelected>(uiLowerState());
        case MENU_REGISTER:
        case MENU_POWER_CUST:
        case MENU_POWER_CUST_POWERPOOL:
        case MENU_POWER_CUST_INCARNATE:
        case MENU_LOAD_POWER_CUST:
            return !controlledHasDbId();
        default:
            return false;
    }
}

}  // namespace

// Replaces the whole set. To add some slots, copy uiStepSlots(), change the copy and pass it back,
// as idleAndFxInstall does; otherwise the other slots are lost.
void uiSetStepSlots(const UiStepSlots& slots) { s_slots = slots; }
const UiStepSlots& uiStepSlots() { return s_slots; }

const char* menuGetName(int id) { return validMenu(id) ? kMenuNames[id] : "unknownMenu"; }
int menuCurrent() { return s_shell.current; }
int menuPrevious() { return s_shell.previous; }
int menuRequested() { return s_shell.requested; }
bool menuIsCurrent(int id) { return s_shell.current == id; }
bool menuIsPowerCust(int id) {
    return id == MENU_POWER_CUST || id == MENU_POWER_CUST_POWERPOOL || id == MENU_POWER_CUST_INCARNATE;
}
bool menuCurrentIsPowerCust() { return menuIsPowerCust(s_shell.current); }
// Takes effect at once, without start_menu's checks or cleanup, and leaves a pending request in
// place.
void menuSetGame() { s_shell.current = MENU_GAME; }
// Also overwrites any pending request, so an earlier switch cannot carry the player past the login
// menu. The next serve_menus takes this request and records the login menu as previous too.
void menuSetLogin() { s_shell.current = s_shell.requested = MENU_LOGIN; }

// A running cutscene always gives false. Otherwise even MENU_GAME counts as a shell menu while an
// offscreen capture is active.
bool shellMenuActive() { return !cutscene() && (s_shell.current != MENU_GAME || offscreenCapture()); }

// Handlers may be replaced or set to null at any time, since serve_menus looks them up each frame
// and tests them before the call.
bool menuSetHandler(int id, MenuHandlerFn handler) {
    if (!validMenu(id)) return false;
    s_shell.handlers[id] = handler;
    return true;
}

MenuHandlerFn menuHandler(int id) { return validMenu(id) ? s_shell.handlers[id] : nullptr; }

// Asks for a menu; serve_menus makes the switch. Apart from an invalid id, refusals are silent, so
// a caller that must know can look at menuRequested(). Asking for the game while in the game skips
// both branches below but still does the cleanup and records the request.
void start_menu(int id) {
    if (!validMenu(id)) {
        // A request outside the table would index the handlers: refused.
        Errorf("start_menu: no menu %d", id);
        return;
    }
    if (uiHookCall<&UiLowerState::shellDisabled>(uiLowerState())) return;
    if (s_shell.current != MENU_GAME) {
        if (uiHookCall<&UiHudHooks::eventQueueWaiting>(uiHudHooks())) return;
        if (id == MENU_GAME) {
            // If the map connection fails, the function stops before any cleanup and the player
            // stays in the shell menu.
            if (!initClientConnectMap()) return;
            // Makes the game current at once. The request recorded at the end still passes through
            // serve_menus, which then stores MENU_GAME as the previous menu as well.
            enterGameMenu();
            if (!controlledHasDbId()) uiHookCall<&UiStepSlots::dialogClearQueue>(s_slots, 0);
        }
    } else if (id != MENU_GAME) {
        if (shellLocked() || uiHookCall<&UiHudHooks::eventQueueWaiting>(uiHudHooks())) return;
        // The windows' state is sent only outside base edit mode, and during an offscreen capture
        // only if a cutscene is running.
        const bool send = (cutscene() || !offscreenCapture()) && uiHookCall<&UiBaseHooks::editMode>(uiBaseHooks()) == 0;
        closeForSwitch(kWindowIdStore, send);
        if (uiHookCall<&UiStepSlots::windowOpenOrOpening>(s_slots, kWindowIdTrade)) {
            // An open trade is cancelled before its window is closed, so it does not go on without
            // a window.
            uiHookCall<&UiEconomyHooks::sendTradeCancel>(uiEconomyHooks(), 1);
            uiHookCall<&UiStepSlots::windowCloseForSwitch>(s_slots, kWindowIdTrade, send && s_shell.current != MENU_LOGIN);
        }
    }
    // Shared cleanup for every accepted request: slot choices, screen effects and keyboard focus
    // belong to the menu being left.
    uiHookCall<&UiEconomyHooks::levelSpecClearSlotChoices>(uiEconomyHooks());
    uiHookCall<&UiStepSlots::fxClearAll>(s_slots);
    uiDropFocus();
    s_shell.requested = id;
}

// Enters the game directly, without waiting for serve_menus. It always returns 1.
int enterGameMenu() {
    uiHookCall<&UiFrontendHooks::clearLoginResetDone>(uiFrontendHooks());
    setGameState(kGameStatePlay);
    s_shell.current = MENU_GAME;
    uiHookCall<&UiChatHooks::newFeaturesStart>(uiChatHooks());
    return 1;
}

// Asks for the game menu, then clears both dialog queues, closes windows, gives up focus and
// leaves base edit mode. These later steps do not depend on start_menu accepting the request.
void returnToGame() {
    start_menu(MENU_GAME);
    uiHookCall<&UiStepSlots::dialogClearQueue>(s_slots, 0);
    uiHookCall<&UiStepSlots::dialogClearQueue>(s_slots, 1);
    uiHookCall<&UiStepSlots::windowsCloseOnReturn>(s_slots);
    uiGiveUpFocus(__FILE__, "returnToGame", __LINE__);
    if (uiHookCall<&UiBaseHooks::editMode>(uiBaseHooks()) != 0) {
        uiHookCall<&UiBaseHooks::sendEditMode>(uiBaseHooks(), 0);
        uiHookCall<&UiBaseHooks::setEditMode>(uiBaseHooks(), 0);
    }
}

// The interface's frame step, in a fixed order: take input, apply a pending switch, draw the
// game's status lines, run the per-frame slots and dialogs, then call the menu handlers, and
// finish with effects, cursor and music. The idle check and the countdown lie outside the game
// branch, so they run in the shell menus too.
void serve_menus() {
    // Sprites no 2-D pass took last frame are dropped, so the list cannot grow without bound.
    if (spriteListCount()) spriteListReset();
    mouseTakeFrameEvents();

    uiHookCall<&UiStepSlots::smfUpdate>(s_slots);
    if (s_shell.requested >= 0) {
        // Only this switch at the start of a frame records the previous menu; the one after the
        // dialogs leaves it alone.
        s_shell.previous = s_shell.current;
        takeRequest();
    }
    // Uses a scale of 1 until a globalScale slot has been installed.
    const float scale = VTR_HOOK_INSTALLED(s_slots, globalScale) ? s_slots.globalScale() : 1.0f;
    uiHookCall<&UiStepSlots::setTextScale>(s_slots, scale, scale);
    // With the shell disabled the game is forced and a pending request is thrown away, so no menu
    // can appear later from it.
    if (uiHookCall<&UiLowerState::shellDisabled>(uiLowerState())) {
        s_shell.current = MENU_GAME;
        s_shell.requested = -1;
        gameViewSteps();
    } else if (s_shell.current == MENU_GAME) {
        gameViewSteps();
    }

    uiMouseCaptured = 0;
    // Last frame's block must be saved before it is cleared, or code that reads the previous value
    // would always find 0.
    uiMouseBlockPrev = uiMouseBlock;
    uiMouseBlock = 0;
    uiHookCall<&UiLowerState::playerStateStep>(uiLowerState());
    uiHookCall<&UiStepSlots::afkCheck>(s_slots);
    uiHookCall<&UiStepSlots::countdownDisplay>(s_slots);
    uiHookCall<&UiCharCreateHooks::frameTidy>(uiCharCreateHooks());
    uiHookCall<&UiStepSlots::contextMenuUpdate>(s_slots);
    uiHookCall<&UiStepSlots::dialogDisplay>(s_slots);
    // A switch asked for during the dialogs takes effect in this frame.
    if (s_shell.requested >= 0) takeRequest();
    // Catches a trade window that is still open once a shell menu is showing, for example after a
    // switch that did not pass through start_menu.
    if (shellMenuActive() && uiHookCall<&UiStepSlots::windowOpenOrOpening>(s_slots, kWindowIdTrade)) {
        uiHookCall<&UiEconomyHooks::sendTradeCancel>(uiEconomyHooks(), 1);
        uiHookCall<&UiStepSlots::windowCloseForSwitch>(s_slots, kWindowIdTrade, false);
    }
    uiHookCall<&UiHudHooks::mapFogUpdate>(uiHudHooks());
    uiHookCall<&UiStepSlots::toolTipsUpdate>(s_slots);

    // MENU_GAME's handler also serves as the window pass beneath the shell menus. It is held back
    // while loading, and the comparison of handlers keeps a menu that shares it from running it
    // twice in a frame.
    const MenuHandlerFn windowPass = s_shell.handlers[MENU_GAME];
    // Looked up through menuHandler because current may be -1 after menuClear, which then gives
    // null instead of a bad index.
    const MenuHandlerFn handler = menuHandler(s_shell.current);
    if (s_shell.current != MENU_GAME && commLoadingDepth() == 0 && windowPass && handler != windowPass)
        windowPass();
    if (!cutscene() && handler) handler();

    if (controlled()) uiHookCall<&UiStepSlots::fxUpdateAll>(s_slots);
    setPlayerStanceBits();
    uiHookCall<&UiStepSlots::handleCursor>(s_slots);

    // Menu music comes first; a cutscene's own music is considered only when the menu plays none.
    if (menuMusicPlays(s_shell.current)) {
        uiHookCall<&UiSoundHooks::playSpatial>(uiSoundHooks(), kMenuMusic, kSoundOwnerMusic);
    } else if (const CutsceneState* scene = cutsceneState(); scene && scene->active && scene->music && *scene->music) {
        // Asked for every frame: the keep-alive request, as a restart would hold it at its start.
        uiHookCall<&UiSoundHooks::playSpatial>(uiSoundHooks(), static_cast<const char*>(scene->music), kSoundOwnerMusic);
    }

    if (g_gameVars.mc) {
        int x = 0, y = 0;
        mouseGetPos(&x, &y);
        float xs = 1, ys = 1;
        calcScreenScale(&xs, &ys);
        xyprintf(10, 8, "left %d", mouseDown(kMouseButtonLeft) ? 1 : 0);
        // Dividing by the screen scale turns screen pixels into interface units: x 800 at a scale
        // of 0.5 reads 1600.
        xyprintf(10, 9, "scaled %.2f, %.2f", double(float(x) / xs), double(float(y) / ys));
        xyprintf(10, 10, "screen %d, %d", x, y);
    }
}

void setPlayerStanceBits() { uiHookCall<&UiStepSlots::stanceBits>(s_slots); }

// Only the first pair starts at 1. The others start at 0, and the clamp in hoverScaleUpdate lifts
// them to 1 on the first update.
void hoverScaleInit(HoverScale* hover) {
    if (!hover) return;
    *hover = {};
    hover->pairs[0].scale = 1.0f;
    hover->step = kHoverStep;
    hover->maxScale = kHoverMax;
}

void hoverScaleUpdate(HoverScale* hover, const void* key) {
    if (!hover) return;
    if (key != hover->pairs[0].key) {
        // Runs from the end so that each pair is copied before it is overwritten; the oldest of
        // the four drops out.
        for (int i = 3; i > 0; --i) hover->pairs[i] = hover->pairs[i - 1];
        hover->pairs[0].scale = 1.0f;
        hover->pairs[0].key = key;
    }
    hover->pairs[0].scale = std::clamp(hover->pairs[0].scale + hover->step, 1.0f, hover->maxScale);
    for (int i = 1; i < 4; ++i)
        hover->pairs[i].scale = std::clamp(hover->pairs[i].scale - hover->step, 1.0f, hover->maxScale);
}

// Returns the first match. A key that left and came back can be in several pairs, and the lowest
// index is the newest. An unknown key gets the normal size of 1.
float hoverScaleGet(const HoverScale* hover, int* slot, const void* key) {
    if (!hover) return 1.0f;
    for (int i = 0; i < 4; ++i) {
        if (hover->pairs[i].key != key) continue;
        if (slot && *slot) *slot = i;
        return hover->pairs[i].scale;
    }
    return 1.0f;
}

// The handlers and the step slots stay installed.
void menuResetForTests() {
    s_shell.current = MENU_LOGIN;
    s_shell.requested = s_shell.previous = -1;
}

// Leaves no menu current: menuGetName then gives "unknownMenu", and serve_menus finds no handler
// for it.
void menuClear() { s_shell.current = s_shell.requested = -1; }
