// The editor's menus, tracker list, properties and map files put into the editor frame's steps
// and into the lower tables that reach them: the world's window title after a map load and its
// "select this again" after a refresh, the recent maps the save message adds to, and the maps
// the "loadRecent" command reads.
#include "devtools/editmenusinstall.h"

#include <string>

#include "anim/model.h"
#include "anim/trick.h"
#include "devtools/editcmd.h"
#include "devtools/editfiles.h"
#include "devtools/editmenus.h"
#include "devtools/editmsg.h"
#include "devtools/editprops.h"
#include "devtools/editstate.h"
#include "devtools/edittrackers.h"
#include "renderer/texbind.h"
#include "renderer/texture.h"
#include "world/groupprops.h"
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

    EditCmdHooks& cmd = editCmdHooks();
    cmd.recentMap = &editRecentMap;
    // "editTrick" and the object menu's trick row: the trick the model was given and its file.
    cmd.trickSource = [](const Model* model, const char** file, const char** trick) {
        const TrickInfo* info = model && model->trick ? model->trick->info : nullptr;
        if (!info || !info->fileName) return false;
        *file = info->fileName;
        *trick = info->name;
        return true;
    };
    // The bindings the renderer drew the selected piece's model with, for "editTexBind" and
    // "editMaterial".
    cmd.modelTextureCount = [](const Model* model) { return editModelBindingCount(model); };
    cmd.textureSource = [](const Model* model, int n, const char** file, const char** texture) {
        static std::string name;
        const TexBind* bind = editModelBinding(model, n, &name);
        if (!bind || !bind->trick || !bind->trick->fileName) return false;
        *file = bind->trick->fileName;
        *texture = name.c_str();
        return true;
    };
    cmd.materialFolder = [](const Model* model, int n, int layer, const char** folder) {
        const TexBind* bind = editModelBinding(model, n, nullptr);
        const BasicTexture* t = bind && layer >= 0 && layer < kTexLayerCount ? bind->layers[layer] : nullptr;
        if (!t || !t->dirname) return false;
        *folder = t->dirname;
        return true;
    };
    EditClipboardHooks& clip = editClipboardHooks();
    clip.recentMapAdd = &editRecentMapsRefresh;
    // After "updatetracker" the piece's def is put back as it was this frame, its properties
    // with it: the server's answer brings the change.
    clip.panelTable = [] { return editState().hasPropertySnapshot && editState().propertySnapshotTable; };
    clip.panelApply = [](GroupDef* def) {
        EditState& s = editState();
        StashTable changed = def->properties;
        def->properties = groupPropertiesCopy(s.propertySnapshotTable);
        if (changed) groupPropertiesDestroy(changed);
        // The snapshot's copy of the def names the table the def now holds.
        s.propertySnapshot.properties = def->properties;
    };

    WorldReceiveServices receive = worldReceiveServices();
    receive.windowTitle = &editSetWindowTitle;
    worldSetReceiveServices(receive);
}
