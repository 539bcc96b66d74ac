// The shell menus and the interface's frame step: exactly one menu is current (a front-end
// screen or the game view); serve_menus runs once a frame in a fixed order and calls the current
// menu's handler. Steps whose modules come later (window pass, dialogs, context menu, tooltips,
// effects, cursor, text) are slots those modules fill; an empty slot does nothing.
#pragma once

#include <cstdint>

#include "protocol/scenecmds.h"  // the sound owner ids

enum {
    MENU_LOGIN = 0,
    MENU_ORIGIN,
    MENU_PLAYSTYLE,
    MENU_ARCHETYPE,
    MENU_POWER,
    MENU_BODY,
    MENU_REGISTER,
    MENU_GENDER,
    MENU_COSTUME,
    MENU_LEVEL_POWER,
    MENU_LEVEL_POOL_EPIC,
    MENU_LEVEL_SPEC,
    MENU_COMBINE_SPEC,
    MENU_SUPER_REG,
    MENU_SUPERCOSTUME,
    MENU_TAILOR,
    MENU_RESPEC,
    MENU_LOADCOSTUME,
    MENU_PCC_POWERS,
    MENU_PCC_PROFILE,
    MENU_NPC_COSTUME,
    MENU_NPC_PROFILE,
    MENU_PCC_RANK,
    MENU_SAVECOSTUME,
    MENU_POWER_CUST,
    MENU_POWER_CUST_POWERPOOL,
    MENU_POWER_CUST_INCARNATE,
    MENU_LOAD_POWER_CUST,
    MENU_WEB_BROWSER,
    MENU_REDIRECT,
    MENU_GAME,
    MENU_COUNT
};

inline constexpr int kWindowIdTrade = 19;
inline constexpr int kWindowIdStore = 27;
inline constexpr const char* kMenuMusic = "N_MenuMusic_loop";

using MenuHandlerFn = void (*)();

// Steps of the frame and of menu switching that later modules fill.
struct UiStepSlots {
    void (*smfUpdate)() = nullptr;
    void (*setTextScale)(float xScale, float yScale) = nullptr;
    float (*globalScale)() = nullptr;   // the interface's global scale; empty: 1
    // Centred status lines of the game view (font role 0 the title font, 1 the default font).
    void (*printLine)(int fontRole, float x, float y, float z, float scale, uint32_t top, uint32_t bottom,
                      const char* key) = nullptr;
    void (*afkCheck)() = nullptr;
    void (*countdownDisplay)() = nullptr;
    void (*contextMenuUpdate)() = nullptr;
    void (*dialogDisplay)() = nullptr;
    void (*toolTipsUpdate)() = nullptr;
    void (*fxUpdateAll)() = nullptr;
    void (*handleCursor)() = nullptr;
    void (*stanceBits)() = nullptr;   // the controlled character's stance list into its sequencer
    bool (*windowOpenOrOpening)(int window) = nullptr;
    // Closes the window for a menu switch (state sent to the server when sendState).
    void (*windowCloseForSwitch)(int window, bool sendState) = nullptr;
    void (*windowsCloseOnReturn)() = nullptr;
    void (*dialogClearQueue)(int dialogClass) = nullptr;
    void (*fxClearAll)() = nullptr;   // the fading texts and the electric flashes
};
// What a report of a missing member says is lost.
inline const char* standInLost(const UiStepSlots*) { return "the interface's frame goes without it"; }
void uiSetStepSlots(const UiStepSlots& slots);
const UiStepSlots& uiStepSlots();

const char* menuGetName(int id);  // "unknownMenu" outside the table
int menuCurrent();
int menuPrevious();
int menuRequested();
bool menuIsCurrent(int id);
bool menuIsPowerCust(int id);
bool menuCurrentIsPowerCust();
void menuSetGame();
void menuSetLogin();  // both the current and the requested menu
bool shellMenuActive();

// Installs the per-frame handler of a menu (null: none); false for an id outside the table.
bool menuSetHandler(int id, MenuHandlerFn handler);
MenuHandlerFn menuHandler(int id);

// Requests a switch; an id outside 0 .. MENU_GAME is refused and reported.
void start_menu(int id);
int enterGameMenu();
void returnToGame();
void serve_menus();
void setPlayerStanceBits();

struct HoverScale {
    struct {
        float scale;
        const void* key;
    } pairs[4];
    float step;
    float maxScale;
};
void hoverScaleInit(HoverScale* hover);
void hoverScaleUpdate(HoverScale* hover, const void* key);
float hoverScaleGet(const HoverScale* hover, int* slot, const void* key);

void menuResetForTests();

// A map transfer: no current menu and no pending switch until the next request.
void menuClear();
