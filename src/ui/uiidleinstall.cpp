// Start-up wiring of the idle watch, the countdown, the loading tips and the interface effects:
// the frame step's slots, the loading screen's tip hooks and the server commands' announcements.
#include "protocol/gamecmdservices.h"
#include "graphics/loadscreen.h"
#include "ui/uiidle.h"
#include "ui/uimenu.h"
#include "widgets/uifx.h"

void idleAndFxInstall() {
    UiStepSlots slots = uiStepSlots();
    slots.afkCheck = &afkCheck;
    slots.countdownDisplay = &countdownDisplay;
    slots.fxUpdateAll = &uiFx_UpdateAll;
    slots.fxClearAll = [] {
        fadingText_ClearAll();
        electricFlash_ClearAll();
    };
    uiSetStepSlots(slots);

    LoadScreenUiHooks load = loadScreenUiHooks();
    load.tipsEnabled = [] { return true; };
    load.tipsLoad = &loadingTips_Load;
    load.tipsDraw = [](float z, int) { loadingTips_Draw(z); };
    loadScreenSetUiHooks(load);

    GameCmdServices game = commGameCmdServices();
    game.priorityAlert = &priorityAlertText_Add;
    // The announcement's style names the window its rays and text fly to.
    game.attentionText = [](const char* text, uint32_t colour, int style) {
        attentionText_Add(text, colour, style, nullptr);
    };
    commSetGameCmdServices(game);
}
