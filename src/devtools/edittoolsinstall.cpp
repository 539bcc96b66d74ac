// The editor's gizmos, transform tool, picking, selection operations and library browser put
// into the editor frame's steps and into the lower tables that reach them: the view's 3-D
// editor pass, the world walk's ghosts, the camera's drag lock, the "quickplaceonme" command
// and the object library's menu changes, and the selection and gizmo carried across a world
// update.
#include "devtools/edittoolsinstall.h"

#include "app/cmdgamevars.h"
#include "devtools/editcmd.h"
#include "devtools/editgizmo.h"
#include "devtools/editlib.h"
#include "devtools/editmsg.h"
#include "devtools/editpick.h"
#include "devtools/editsel.h"
#include "devtools/editselops.h"
#include "devtools/editstate.h"
#include "devtools/edittransform.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/groupdraw.h"
#include "protocol/playercmds.h"
#include "renderer/twedit.h"
#include "world/texswap.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

DefTracker* pick() {
    const EditPointer p = editPointer();
    return editMouseHitUpdate(p.rayStart, p.rayEnd);
}

// Step 24: the toolbar, then the tool; true when the tool used the mouse.
bool transformStep() {
    bool hover = false;
    if (g_gameVars.transformToolbar) editTransformToolbar(&hover);
    const EditPointer p = editPointer();
    return !editTransformUpdate(p.rayStart, p.rayEnd, hover);
}

float placementRadius() {
    const GroupDef* def = editPlacementDef();
    return def ? def->radius : -1;
}

}  // namespace

void editToolsInstall() {
    EditUpdateSlots& slots = editUpdateSlots();
    slots.pick = &pick;
    slots.transform = &transformStep;
    slots.selectionRequests = &editSelectionRequestsStep;
    slots.lasso = &editLassoUpdate;
    slots.selectionOps = &editSelectionOpsStep;
    slots.propertyCopyPaste = &editPropertyClipboardStep;
    slots.clipboard = &editClipboardStep;
    slots.libraryLoading = &editLibraryLoading;
    slots.libraryRetry = &editLibraryRetry;
    slots.selectNotSelectable = &editSetPickNotSelectable;
    slots.hasPastePreview = &editGizmoExists;
    slots.pastePreviewDrop = &editTransformDelete;
    slots.menus = [](bool) {
        editLibraryUpdate();
        return false;
    };
    editSetPlacementRadius(&placementRadius);

    // "detach" fills the clipboard from the selection as a cut; without a preview to paste,
    // nothing is sent.
    editClipboardHooks().cutSelection = [](GroupDef** placementDef) {
        editState().cut = 1;
        editCopyOrCut();
        *placementDef = editPlacementDef();
        return editGizmoExists();
    };

    EditCmdHooks& cmd = editCmdHooks();
    // Ungroup checks the piece itself, group the parents of what it gathers, attach the group
    // it attaches to; a piece of a shared layer or a library piece outside library editing fails.
    cmd.editable = [](int32_t* field) {
        const EditState& s = editState();
        if (field == &s.group) return editCheckSelection(kEditCheckParent);
        if (field == &s.attach) return editCheckSelection(kEditCheckDefaultParent);
        return editCheckSelection(0);
    };
    cmd.libraryShow = [](const char*) { editFindLibPiece(nullptr); };
    // "editTexWord" opens the selected piece's text-on-texture layout in the game's editor.
    cmd.texWordsEditor = &twEditOpenCommand;
    // After the editor closes, the piece's layout and parameters are applied to it again.
    cmd.texWordsApply = [] {
        const EditSel& sel = editSel();
        if (sel.count == 1 && sel.entries[0].tracker) groupDefSetTexWords(sel.entries[0].tracker->def);
    };

    gfxUpperHooks().editorDraw3D = &editDraw3D;
    // The ghosts are models: the world walk draws them into the view's list before the view
    // swaps it in, where the 3-D overlay pass would come too late.
    groupDrawHooks().editorFloatingGroups = &editTransformDrawGhosts;

    CameraHooks cam = camHooks();
    cam.editorLocked = &editTransformDragging;
    camSetHooks(cam);

    PlayerCmdServices player = commPlayerCmdServices();
    player.quickPlaceOnMe = &editQuickPlaceOnMe;
    commSetPlayerCmdServices(player);

    // A world update names the selection and the gizmo's matrices before the trackers are
    // rebuilt and hands them back after: the selection, and a gizmo that carried it or whose
    // trackers the update replaced, follow the new trackers.
    WorldEditorServices world = worldSvcEditor();
    world.libraryMenuAdd = &editLibraryMenuAdd;
    world.libraryMenuRemove = &editLibraryMenuRemove;
    world.layerList = &editLayerList;
    world.selectedAt = [](int i) { return i >= 0 && i < editSel().count ? editSel().entries[i].tracker : nullptr; };
    world.saveTransient = &editTransformSave;
    world.restoreTransient = [](const Mat4* saved, bool replaced) {
        if (saved || (replaced && !editGizmoExists())) editTransformFollowSelection(saved);
    };
    worldSvcSetEditor(world);
}
