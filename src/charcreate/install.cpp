// Character creation at start-up: the skin colours the start-up stage and the front end ask for,
// the per-frame tidy-up after the menus (the shared tooltip, the creation frame's sprite modes),
// and the loading screen's arrow tabs.
#include "app/services.h"
#include "app/subsystems.h"
#include "charcreate/creation.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/uiutilmenu.h"
#include "graphics/loadscreen.h"
#include "ui/uihooks.h"

namespace {

// direction 0 the leave tab (round), -1 left, 1 right; each keeps its own fade.
int loadScreenArrowTab(int direction, float x, float y, float z, float scale) {
    static SelectionEntry tabs[3] = {};
    SelectionEntry& tab = tabs[direction < 0 ? 0 : direction == 0 ? 1 : 2];
    const int flags = direction < 0 ? kArrowLeft : direction > 0 ? kArrowRight : 0;
    return drawArrowTab(&tab, x, y, z, 150, scale, 0, flags);
}

void charCreateInstall() {
    CharCreateServices services = svcCharCreate();
    services.setSkinColors = &uiSetSkinColors;
    svcSetCharCreate(services);
    UiCharCreateHooks ui = uiCharCreateHooks();
    ui.frameTidy = &creationFrameTidy;
    uiSetCharCreateHooks(ui);
    LoadScreenUiHooks load = loadScreenUiHooks();
    load.arrowTab = &loadScreenArrowTab;
    loadScreenSetUiHooks(load);
}

}  // namespace

extern "C" const bool vtrSubsystemCharCreate = (appRegisterSubsystem("charcreate", 26, &charCreateInstall), true);
