// Start-up wiring of the widgets: what the shell asks of keyboard focus, the mouse and ids.
#include "widgets/install.h"
#include "widgets/uipicturebrowser.h"
#include "widgets/uiselectors.h"

#include "app/services.h"
#include "protocol/playercmds.h"
#include "ui/uimenu.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uicursor.h"
#include "widgets/uidialog.h"
#include "widgets/uifocus.h"
#include "widgets/uiime.h"
#include "widgets/uimouse.h"
#include "widgets/uiworldclick.h"

namespace {

// The shell's focus owners: exclusive focus is held with a callback that never lets go, so that
// every key goes to the owner until it gives focus back itself.
bool takeFocus(const void* owner, bool exclusive) {
    return uiTakeFocus(const_cast<void*>(owner), exclusive ? 1 : 0, exclusive ? &uiFocusRefuse : nullptr, __FILE__,
                       "shellTakeFocus", __LINE__) != 0;
}

void releaseFocus(const void* owner) {
    if (uiHasFocus(owner)) uiReleaseFocus();
}

void installContextMenus() {
    WidgetServices widgets = svcWidgets();
    widgets.contextMenuOpen = &contextMenu_isOpen;
    svcSetWidgets(widgets);

    PlayerCmdServices player = commPlayerCmdServices();
    player.contextMenuActivate = &contextMenu_activateSlot;
    commSetPlayerCmdServices(player);
}

}  // namespace

void widgetsInstall() {
    WidgetServices widgets = svcWidgets();
    widgets.imeEvent = &uiImeWindowProc;
    widgets.mouseInputBlocked = &mouseInputBlocked;
    widgets.mouseCaptured = [] { return uiMouseCaptured != 0; };
    widgets.takeLeftClick = [] {
        if (!mouseLeftClick()) return false;
        mouseClearEvents();
        return true;
    };
    widgets.focusHeld = [] { return !uiFocusIsFree(); };
    widgets.focusTakesAllKeys = [] { return !uiFocusIsFree() && uiFocusRecord().lossCallback == &uiFocusRefuse; };
    widgets.mouseReset = &mouseClearEvents;
    widgets.nextId = &uiNextId;
    widgets.takeFocus = &takeFocus;
    widgets.releaseFocus = &releaseFocus;
    widgets.holdsFocus = &uiHasFocus;
    widgets.setCursor = [](const char* texture, int hotX, int hotY) { cursorSet(nullptr, texture, 0, hotX, hotY); };
    widgets.freeCursorCaches = &cursorFreeCache;
    svcSetWidgets(widgets);

    // The interface step ends with the frame's cursor.
    UiStepSlots slots = uiStepSlots();
    slots.handleCursor = &handleCursor;
    slots.contextMenuUpdate = &contextMenu_update;
    uiSetStepSlots(slots);
    installContextMenus();
    widgetsInstallLists();
    widgetsInstallToolkit();
    dialogsInstall();
    selectorsInstall();
    pictureBrowserInstall();
}
