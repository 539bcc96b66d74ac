// The world editor's state, the switch into and out of edit mode, the wait for the map server
// and the frame step. The steps of the editor's other parts are slots they fill.
#include "devtools/editstate.h"
#include "core/standin.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "app/cmdparse.h"
#include "file/conprint.h"
#include "app/keybind.h"
#include "devtools/editcmd.h"
#include "devtools/editmsg.h"
#include "devtools/editsel.h"
#include "devtools/tklist.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "file/file.h"
#include "graphics/camera.h"
#include "app/input.h"
#include "world/groupprops.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

EditState g_state;
EditSel g_sel;
EditUpdateSlots g_slots;
EditEnvironment g_env;

// The count is cut to 32 bits and wraps after about 49.7 days. Measure spans by unsigned
// subtraction, as the server wait does, because that stays right across a wrap.
uint32_t steadyMs() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t now() { return g_env.nowMs ? g_env.nowMs() : steadyMs(); }

// Calls an optional function pointer. An unset one gives the zero value of its return type (false,
// null or nothing), so a step whose slot is empty counts as "did not happen".
template <typename F, typename... A>
auto slot(F f, A... a) {
    using R = decltype(f(a...));
    if (!f) return R();
    return f(a...);
}

// Zeroes the whole record, pointers included, without freeing anything. The caller must first
// release the snapshot table and save the key profile, as editResetForTests does.
void initState() {
    EditState& s = g_state;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    // -1 marks "no window open"; editServerReplied tests for zero or more before it closes one.
    s.pleaseWaitWindow = -1;
    // Index 8 is the last rotation step, 90 degrees.
    s.rotIndex = 8;
    s.savedPlane = -1;
    s.autosavePeriodMs = kEditAutosavePeriodMs;
    s.objectAxesStale = true;
    identityMat4(s.objectAxes);
    identityMat4(s.objectAxesInverse);
    identityMat3(s.quickRotation);
    s.lassoAnchor[0] = s.lassoAnchor[1] = -1;
    s.newMenu = true;
    g_sel.count = 0;
}

// Runs initState during static initialisation. It has to stay below g_state and g_sel, which are
// set up in order of definition.
struct Init {
    Init() { initState(); }
} g_init;

// Brings an angle in radians into the range above -pi up to and including pi. For example, 3 + pi
// = 6.142 becomes -0.142.
float wrapAngle(float a) {
    constexpr float kPi = 3.14159265358979f;
    while (a > kPi) a -= 2 * kPi;
    while (a <= -kPi) a += 2 * kPi;
    return a;
}

void clearMouseButtons() { inpClearMouseButtons(); }

void enterEditMode() {
    EditState& s = g_state;
    // A yes is remembered in remoteConfirmed, so later entries do not ask again. With no yesNo
    // hook there is nobody to ask and the switch is refused.
    if (!s.remoteConfirmed && !s.isEditing && !(VTR_CALL_HOOK(g_env, serverIsLocal))) {
        if (VTR_HOOK_INSTALLED(g_env, popupsAllowed) && !g_env.popupsAllowed()) return;
        if (!VTR_HOOK_INSTALLED(g_env, yesNo) || !g_env.yesNo(kEditRemoteQuestion)) return;
        s.remoteConfirmed = true;
    }
    s.isEditing = true;
    // Leaving edit mode keeps the profile pointer, so the commands are set up on the first entry
    // and reused afterwards.
    if (!s.editKeyProfile) editCmdInit();
    copyVec3(s.viewpos, cam_info.mat[3]);
    Vec3 pyr;
    getMat3PYR(cam_info.mat, pyr);
    // The editor's angles have the pitch negated and the yaw turned by half a circle against the
    // camera matrix. leaveEditMode applies the same two changes to get back: yaw 0.5 is stored as
    // -2.642 and returns as 0.5.
    s.cameraPyr[0] = -pyr[0];
    s.cameraPyr[1] = wrapAngle(pyr[1] + 3.14159265358979f);
    s.cameraPyr[2] = pyr[2];
    camEditorState().distance = 0;
    keybind_pushProfile(s.editKeyProfile);
    cmdParseDefault("camview 1");
}

void leaveEditMode(int movePlayer) {
    EditState& s = g_state;
    s.isEditing = false;
    Entity* e = entPlayerPtr();
    if (e && movePlayer) {
        // The command carries the editor camera's position and angles, while the call after it
        // moves the local entity at once.
        cmdParsef("setpospyr %f %f %f %f %f %f", double(s.viewpos[0]), double(s.viewpos[1]), double(s.viewpos[2]),
                  double(s.cameraPyr[0]), double(s.cameraPyr[1]), double(s.cameraPyr[2]));
        entSetPosInstantly(e, s.viewpos);
    }
    // With a player present the yaw comes from the way the entity faces, even when it was not
    // moved. Pitch and roll stay those of the editor camera.
    if (e) s.cameraPyr[1] = std::atan2(e->mat[2][0], e->mat[2][2]);
    // Current and target angles are set together, so no difference is left between them for the
    // camera to close.
    cam_info.pyr[0] = cam_info.targetPyr[0] = -s.cameraPyr[0];
    cam_info.pyr[1] = cam_info.targetPyr[1] = wrapAngle(s.cameraPyr[1] + 3.14159265358979f);
    cam_info.pyr[2] = cam_info.targetPyr[2] = s.cameraPyr[2];
    if (s.editKeyProfile) keybind_popProfile(s.editKeyProfile);
    s.cameraFrozen = false;
}

// Steps 1 and 2. False when the frame stops after the preamble.
bool preamble() {
    EditState& s = g_state;
    if (VTR_CALL_HOOK(g_env, debugMenuOpen)) s.sel = 0;
    slot(g_slots.selectNotSelectable, s.select_notselectable != 0);
    // Forgets the confirmed command field once that field has gone back to zero.
    if (s.confirmedField && *s.confirmedField == 0) s.confirmedField = nullptr;
    // While a size is being dragged the snapshot is left alone, so it keeps the values from before
    // the drag.
    if (g_sel.count > 0 && !s.lightsize && !s.soundsize && !s.fogsize && !s.beaconsize && !s.propertyRadiusMode)
        editRefreshPropertySnapshot();
    VTR_CALL_HOOK(g_env, mouseCapture, s.look || s.pan || s.zoom);
    if (!s.dialogPath[0]) editDefaultDialogPath(s.dialogPath, sizeof s.dialogPath);
    const bool cameraDrag = (s.look || s.pan || s.zoom) && !s.cameraFrozen;
    // The menus get the mouse only if the last transform step did not use it and no camera drag is
    // running. The slot stands first in the "or" because the menus' frame must run even when a
    // panel already holds the mouse.
    s.mouseOverMenu = slot(g_slots.menus, !(s.mouseUsedLastFrame || cameraDrag)) || s.panelHasMouse;
    // Cleared after it is read; the next window pass has to set it again.
    s.panelHasMouse = false;
    if (s.mouseOverMenu) s.zoom = 0;
    const bool loading = slot(g_slots.libraryLoading);
    if (loading && VTR_HOOK_INSTALLED(g_env, debugText)) g_env.debugText(30, 20, "LOADING LIBS");
    if (s.waitingForServer) {
        // A server that never answers must not hold the editor for ever.
        if (now() - s.waitStartMs >= kEditWaitTimeoutMs) {
            conPrintf("The map server did not answer the editor within %u seconds.\n", kEditWaitTimeoutMs / 1000);
            editServerReplied();
        } else {
            // Pending requests keep their fields while the frame stops here, and are acted on once
            // the wait ends. The sleep keeps the loop from spinning.
            VTR_CALL_HOOK(g_env, sleepMs, 1);
            return false;
        }
    }
    if (loading) slot(g_slots.libraryRetry);
    return true;
}

void objectAxesStep() {
    EditState& s = g_state;
    if (!s.useObjectAxes) {
        s.objectAxesStale = true;
        return;
    }
    // The axes are taken once, from the first selected item, and then hold even if the selection
    // changes. Turning useObjectAxes off marks them stale again; with nothing selected they stay
    // stale until something is.
    if (s.objectAxesStale && g_sel.count > 0) {
        std::memcpy(s.objectAxes, g_sel.entries[0].tracker->mat, sizeof(Mat4));
        invertMat4(s.objectAxes, s.objectAxesInverse);
        s.objectAxesStale = false;
    }
}

}  // namespace

EditState& editState() { return g_state; }
EditSel& editSel() { return g_sel; }
EditUpdateSlots& editUpdateSlots() { return g_slots; }
EditEnvironment& editEnvironment() { return g_env; }
bool editIsEditing() { return g_state.isEditing; }
uint32_t editNowMs() { return now(); }

// Index 0 gives 0.5, 3 gives 4 and 8 gives 128 feet. The index must not be negative, since it is a
// shift count.
float editGridStep() { return 0.5f * float(1 << g_state.gridIndex); }

float editRotStep() {
    static const float kSteps[9] = {0.25f, 0.5f, 1, 5, 10, 11.25f, 22.5f, 45, 90};
    const int i = g_state.rotIndex < 0 ? 0 : g_state.rotIndex > 8 ? 8 : g_state.rotIndex;
    return kSteps[i];
}

void editDefaultDialogPath(char* out, int size) {
    char found[kEditPathSize];
    const EditState& s = g_state;
    std::string path;
    // Tries the current map first, then test.txt in the located maps folder, then the fixed
    // default path.
    if (s.currentMapName[0] && fileLocateWrite(s.currentMapName, found, sizeof found))
        path = found;
    else if (fileLocateWrite("maps/", found, sizeof found))
        path = std::string(found) + "test.txt";
    else
        path = kEditDefaultTestMap;
    for (char& c : path)
        if (c == '/') c = '\\';
    std::snprintf(out, size_t(size), "%s", path.c_str());
}

void editConfirmNoLocalServer(int on, int movePlayer) {
    const bool wanted = on != 0;
    // Returning when nothing changes keeps the key profile from being pushed or popped twice.
    if (wanted == g_state.isEditing) return;
    if (wanted)
        enterEditMode();
    else
        leaveEditMode(movePlayer);
    clearMouseButtons();
    // Reads the state back instead of using the wanted value, because entering may have been
    // refused.
    editTrackerState().active = g_state.isEditing;
}

void editWaitForServer(int mode) {
    EditState& s = g_state;
    s.selectionChanged = true;
    s.unsel = s.lightsize = s.soundsize = s.fogsize = s.beaconsize = 0;
    s.propertyRadiusMode = false;
    // A paste preview takes precedence: it is dropped and the selection is left as it is.
    if (slot(g_slots.hasPastePreview)) {
        slot(g_slots.pastePreviewDrop);
    } else if (g_sel.count > 0) {
        if (mode == 0) {
            editSelRemoveAt(g_sel.count - 1);
        } else {
            // Runs from the end so that no removal has to close a gap.
            for (int i = g_sel.count - 1; i >= 0; --i) editSelRemoveAt(i);
        }
    }
    if (mode == 2) {
        // A second call during a wait keeps the first start time, so repeated requests cannot push
        // the time-out back.
        if (!s.waitingForServer) s.waitStartMs = now();
        s.waitingForServer = true;
        if (s.pleaseWaitWindow < 0) {
            slot(g_slots.pleaseWait, true);
            s.pleaseWaitWindow = 1;
        }
        std::snprintf(s.statusText, sizeof s.statusText, "%s", kEditWaitingText);
    }
    slot(g_slots.foundSoundsClear);
}

// Also called when the wait times out. Without an open window it only clears the flag, so an extra
// call does no harm.
void editServerReplied() {
    EditState& s = g_state;
    s.waitingForServer = false;
    if (s.pleaseWaitWindow >= 0) slot(g_slots.pleaseWait, false);
    s.pleaseWaitWindow = -1;
}

void editOnTrackerClose(DefTracker* tracker) {
    // Closing frees the tracker's children without telling anyone: a selected item inside it
    // goes too.
    for (int i = 0; i < g_sel.count; ++i)
        for (const DefTracker* t = g_sel.entries[i].tracker; t; t = t->parent)
            if (t == tracker) {
                // This call can remove the entries being walked, so the loop must end right after
                // it.
                editWaitForServer(2);
                return;
            }
}

void editRefreshPropertySnapshot() {
    EditState& s = g_state;
    if (g_sel.count <= 0 || !g_sel.entries[0].tracker || !g_sel.entries[0].tracker->def) return;
    const GroupDef* def = g_sel.entries[0].tracker->def;
    // A plain byte copy: its pointers still refer to the def's own data. The properties are
    // therefore copied into a separate table, which this state owns and destroys before replacing
    // it.
    std::memcpy(static_cast<void*>(&s.propertySnapshot), def, sizeof(GroupDef));
    if (def->properties) {
        s.hasPropertySnapshot = true;
        if (s.propertySnapshotTable) groupPropertiesDestroy(s.propertySnapshotTable);
        s.propertySnapshotTable = groupPropertiesCopy(def->properties);
    } else {
        // The old table stays allocated until the next copy, so check this flag before reading it.
        s.hasPropertySnapshot = false;
    }
}

void editUpdate() {
    EditState& s = g_state;
    if (!preamble()) return;
    DefTracker* underMouse = slot(g_slots.pick);                       // 3
    // Load and import share one dialog, and both requests are cleared after it.
    if (s.load || s.import) {                                          // 4
        slot(g_slots.openFileDialog, static_cast<const char*>(s.dialogPath), "*.txt");
        s.load = s.import = 0;
    }
    slot(g_slots.fileRequests);                                        // 5
    slot(g_slots.propertyCopyPaste);                                   // 6
    if (s.ungroup) editUngroup();                                      // 7
    if (s.group) editGroup();
    if (s.attach) editAttach();
    if (s.detach) {
        s.detach = 0;
        if (g_sel.count == 1)
            editSendDetach();
        else
            editAlert("Only works with exactly one object selected.");
    }
    slot(g_slots.selectionOps);                                        // 8
    if (s.ungroupall) {                                                // 9
        s.ungroupall = 0;
        editSendSimple("ungroupall");
    }
    if (s.groupall) {
        s.groupall = 0;
        editSendSimple("groupall");
    }
    if (s.useOldMenu) s.newMenu = false;                               // 10
    if (s.hideMenu) {
        // Each press slides the lists off the screen or back.
        s.menusHidden = !s.menusHidden;
        editListToggleHidden();
        s.hideMenu = 0;
    }
    slot(g_slots.colourPairs);                                         // 11
    slot(g_slots.propertyRequests);
    slot(g_slots.textureSwap);                                         // 12
    slot(g_slots.missionGenerator);                                    // 13
    slot(g_slots.soundRequests);                                       // 14
    slot(g_slots.propertyPanel);                                       // 15
    // A drag starts with a select request and lasts while the left button stays down, although sel
    // itself may already be cleared.
    s.objectAxesDragging = s.useObjectAxes &&                          // 16
                           (s.sel || (s.objectAxesDragging && inpLevel(INP_LBUTTON) > 0));
    if (s.lassoAdd || s.lassoInvert || s.lassoExclusive) s.lassoActive = true;   // 17
    if (s.lassoActive) slot(g_slots.lasso);
    slot(g_slots.selectionRequests, underMouse);                       // 18
    // Removes only the last selected entry; editWaitForServer also clears unsel.
    if (s.unsel) editWaitForServer(0);
    if (s.togglequickplace) {                                          // 19
        s.togglequickplace = 0;
        if (!s.quickplacement) editWaitForServer(0);
        s.quickplacement = !s.quickplacement;
    }
    objectAxesStep();                                                  // 20
    // A true answer skips the remaining steps, so mouseUsedLastFrame keeps its earlier value.
    if (slot(g_slots.destructible)) return;                            // 21
    if (s.findNextProperty) {                                          // 22
        slot(g_slots.findProperty, s.findNextProperty);
        s.findNextProperty = 0;
    }
    slot(g_slots.clipboard);                                           // 23
    if (s.undo) {
        s.undo = 0;
        editSendUndo();
    }
    if (s.redo) {
        s.redo = 0;
        editSendRedo();
    }
    // Read by the next frame's preamble, which then keeps the mouse from the menus.
    s.mouseUsedLastFrame = slot(g_slots.transform);                    // 24
    slot(g_slots.status);
    int x = 0, y = 0;                                                  // 25
    if (VTR_CALL_HOOK(g_env, rightClicked, &x, &y)) {
        // A right click cancels a lasso before the context menu opens.
        s.lassoAdd = s.lassoInvert = s.lassoExclusive = 0;
        s.lassoActive = false;
        const bool control = VTR_CALL_HOOK(g_env, modifierHeld, 0);
        const bool shift = VTR_CALL_HOOK(g_env, modifierHeld, 1);
        slot(g_slots.contextMenu, x, y, control, shift);
    }
}

void editResetForTests() {
    for (int i = g_sel.count - 1; i >= 0; --i) editSelRemoveAt(i);
    // Must come before initState, which zeroes both isEditing and the profile pointer.
    if (g_state.isEditing && g_state.editKeyProfile) keybind_popProfile(g_state.editKeyProfile);
    KeyBindProfile* profile = g_state.editKeyProfile;
    if (g_state.propertySnapshotTable) groupPropertiesDestroy(g_state.propertySnapshotTable);
    initState();
    // The profile outlives the reset, so the next entry does not set the commands up again. Their
    // default values were zeroed and are put back here.
    g_state.editKeyProfile = profile;
    if (profile) editCmdSetDefaults();
    g_slots = EditUpdateSlots{};
    g_env = EditEnvironment{};
    editTrackerState().selectedCount = 0;
    editTrackerState().selected = nullptr;
    editTrackerState().active = false;
}
