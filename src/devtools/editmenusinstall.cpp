// The editor's menus, tracker list, properties and map files put into the editor frame's steps
// and into the lower tables that reach them: the world's window title after a map load and its
// "select this again" after a refresh, the recent maps the save message adds to, and the maps
// the "loadRecent" command reads.
#include "devtools/editmenusinstall.h"

#include "devtools/editcmd.h"
#include "devtools/editfiles.h"
#include "devtools/editmenus.h"
#include "devtools/editmsg.h"
#include "devtools/editprops.h"
#include "devtools/editstate.h"
#include "devtools/edittrackers.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"

void editMenusInstall() {
    EditUpdateSlots& slots = editUpdateSlots();
    slots.menus = [](bool mouseFree) {
        if (editState().setview) editOpenGroupsScrollToSelection();
        return editListPanelsUpdate(mouseFree);
    };
    slots.fileRequests = &editFileRequestsStep;
    slots.propertyPanel = &editPropertyPanelStep;
    slots.propertiesRefresh = &editPropertiesRefresh;
    slots.contextMenu = [](int x, int y, bool control, bool) { editMenuOpen(x, y, control); };

    editCmdHooks().recentMap = &editRecentMap;
    editClipboardHooks().recentMapAdd = &editRecentMapsRefresh;

    WorldReceiveServices receive = worldReceiveServices();
    receive.windowTitle = &editSetWindowTitle;
    worldSetReceiveServices(receive);
}
