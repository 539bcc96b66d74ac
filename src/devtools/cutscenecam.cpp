// The cut-scene camera designer.
#include "devtools/cutscenecam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/window.h"
#include "core/earray.h"
#include "devtools/debugmenu.h"
#include "devtools/editmsg.h"
#include "devtools/editsel.h"
#include "devtools/editlib.h"
#include "devtools/editmenus.h"
#include "devtools/editstate.h"
#include "devtools/edittransform.h"
#include "devtools/entdebugtext.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/tracker.h"
#include "world/worldreceive.h"

namespace {

constexpr int kButtonW = 85, kButtonH = 25, kButtonY = 5;
constexpr int kListX = 5, kListW = 100, kListY = 35, kListStep = 30;
constexpr float kTitleScale = 5;
constexpr int kTitleAlpha = 192;
constexpr float kHideShake = 0.1f;

// Pointers from cutSceneCameraAt point into this vector, so adding, deleting or refilling cameras
// can leave them dangling. Keep an index across such calls instead.
std::vector<CutSceneCamera> g_cams;
CutSceneState g_state;

// The mode is read from the game variable each time, so writing 0 to that variable is all it takes
// to leave the editor.
int mode() { return g_gameVars.debugCamera; }

void currentView(Mat4 out) { std::memcpy(out, cam_info.mat, sizeof(Mat4)); }

// Cameras and the target keep server ids and are resolved again at each use. The result is null
// for id 0 and may be null for an id whose entity is gone, so callers test it.
Entity* entityOf(int id) { return id ? entFromIdValid(id) : nullptr; }

// The view's backward axis points from the looked-at point to the camera; side and up follow
// from the world's up.
void lookAt(Mat4 mat, const Vec3 at) {
    // Only the three axis rows are written; the position in mat[3] is an input. A camera at (0, 0,
    // 10) looking at the origin gets back (0, 0, 1), side (1, 0, 0) and up (0, 1, 0).
    Vec3 back;
    subVec3(mat[3], at, back);
    // A camera exactly on the looked-at point has no direction, so the matrix keeps the facing it
    // came with.
    if (normalVec3(back) == 0) return;
    const Vec3 up = {0, 1, 0};
    Vec3 side, realUp;
    crossVec3(up, back, side);
    // Looking straight up or down makes the world's up parallel to back and the cross product
    // zero. The old facing is kept here too.
    if (normalVec3(side) == 0) return;
    crossVec3(back, side, realUp);
    copyVec3(mat[0], side);
    copyVec3(mat[1], realUp);
    copyVec3(mat[2], back);
}

bool button(int w, int x, int y, const char* label) {
    return entDebugButton(w, kButtonH, y, x, true, label, 1, nullptr, nullptr);
}

const char* entityName(const Entity* e) { return e && e->nameText ? e->nameText : ""; }

// Debug mode numbers cameras by list position, so index 2 reads 3. Design mode shows the property
// stored on the world object instead, and a camera without a tracker has none to show.
void camLabel(char* out, size_t size, int i) {
    const char* sel = i == g_state.selected ? "^r" : "";
    if (mode() == kCutSceneDebug) {
        std::snprintf(out, size, "%sCamera ^4%d", sel, i + 1);
    } else if (const DefTracker* t = g_cams[size_t(i)].tracker) {
        const char* v = t->def ? groupDefFindPropertyValue(t->def, kCutSceneCameraProperty) : nullptr;
        std::snprintf(out, size, "%sCamera%s", sel, v ? v : "");
    } else {
        std::snprintf(out, size, "%s*NOT PLACED*", sel);
    }
}

// One row for either link of the selected camera: relative or tracked. A nonzero id gives the row
// its name and the clear button; with id 0 the row is only an offer to switch the link on.
void entityButton(int y, int id, const char* on, const char* enable, bool relative) {
    char text[256];
    if (id) {
        const Entity* e = entityOf(id);
        char name[160];
        if (e)
            std::snprintf(name, sizeof name, " ^0(^7%s^0)", entityName(e));
        else
            std::snprintf(name, sizeof name, " ^0(^1NOT VISIBLE^0)");
        std::snprintf(text, sizeof text, "%s^4%d%s", on, id, name);
    } else {
        std::snprintf(text, sizeof text, "%s", enable);
    }
    CutSceneCamera& c = g_cams[size_t(g_state.selected)];
    // The click takes the current target even when a link is already set, so the same button also
    // moves the link to another entity. Without a target it does nothing.
    if (button(300, 400, y, text) && g_state.target) {
        if (relative)
            cutSceneCameraMakeRelative(g_state.selected);
        else
            c.tracked = g_state.target;
    }
    if (!id) return;
    if (button(25, 705, y, "^1X")) {
        if (relative) {
            // Back to a world matrix: the one the relative camera gave last.
            if (Entity* e = entityOf(c.relative)) {
                Mat4 world;
                mulMat4(c.mat, e->mat, world);
                std::memcpy(c.mat, world, sizeof(Mat4));
            }
            c.relative = 0;
        } else {
            c.tracked = 0;
            currentView(c.mat);
        }
    }
    // A relative camera's mat[3] is its offset from the entity, so zeroing it puts the camera at
    // the entity's own position and keeps its facing.
    if (relative && button(50, 735, y, "Center")) zeroVec3(c.mat[3]);
}

// Indexes the list with the selection unchecked; the caller must make sure that a camera is
// selected.
void debugModeControls() {
    if (button(kButtonW, 400, kButtonY, "Select Self")) cutSceneSetTarget(entPlayerPtr());
    char text[256];
    if (const Entity* e = entityOf(g_state.target))
        std::snprintf(text, sizeof text, "Current Target: ^7%s ^0(^4%d^0)", entityName(e), g_state.target);
    else
        std::snprintf(text, sizeof text, "Current Target: ^1NONE");
    entDebugPrintColoredText(text, 490, 13, 1, 0, -1, 0, 255, nullptr);
    const CutSceneCamera& c = g_cams[size_t(g_state.selected)];
    // A row appears when its link is set, so that it can be cleared, or when there is a target to
    // link to.
    if (c.relative || g_state.target)
        entityButton(35, c.relative, "^2Relative: ", "^1Click to enable RELATIVE mode", true);
    if (c.tracked || g_state.target)
        entityButton(65, c.tracked, "^2Tracked: ", "^1Click to enable TRACKING mode", false);
}

// Sends the camera's position and angles as a command, with the camera height taken off y: a
// camera at y 20 with a height of 5 sends 15.
void hideViewInDesign(const CutSceneCamera& c) {
    Vec3 pyr;
    getMat3PYR(c.mat, pyr);
    char line[256];
    std::snprintf(line, sizeof line, "setpospyr %f %f %f %f %f %f", c.mat[3][0], c.mat[3][1] - camCalcHeight(),
                  c.mat[3][2], pyr[0], pyr[1], pyr[2]);
    cmdParse(line, 0, 0);
    camShake(kHideShake, 0, 0);
}

// A camera with no world object yet starts by selecting the camera definition by name. One that
// has a tracker is selected and handed to the transform tool.
void placeInDesign(CutSceneCamera& c) {
    currentView(c.mat);
    if (!c.tracker) {
        editSelectByName(kCutSceneCameraDef);
        return;
    }
    // Carried by the transform tool from the view's position until the editor places it.
    editWaitForServer(1);
    editSelectTracker(c.tracker, trackerGetRootId(c.tracker), kEditSelAdd, 0);
    editTransform(&c.mat[3]);
}

}  // namespace

CutSceneState& cutSceneState() { return g_state; }
int cutSceneCameraCount() { return int(g_cams.size()); }
CutSceneCamera* cutSceneCameraAt(int index) {
    return index >= 0 && index < cutSceneCameraCount() ? &g_cams[size_t(index)] : nullptr;
}

// The two world arrays run in parallel, index for index. Cameras kept only in the client are
// dropped here, and the selection is not adjusted; cutSceneCameraApply clamps it before use.
void cutSceneCamerasFromWorld() {
    g_cams.clear();
    const WorldMapState& map = worldMapState();
    for (int i = 0; i < eaSize(&map.cutSceneCameras); ++i) {
        CutSceneCamera c{};
        std::memcpy(c.mat, map.cutSceneMats[i], sizeof(Mat4));
        c.tracker = map.cutSceneCameras[i];
        g_cams.push_back(c);
    }
}

// The number is used up even when there is no camera or the editor is off: the first call returns
// 1 and the next 2, whatever happens in between.
int cutSceneCameraNumber(DefTracker* camera) {
    const int number = g_state.nextNumber++;
    if (!camera || !editIsEditing()) return number;
    // The selection is made on the topmost tracker, while the property is written to the
    // definition of the camera itself.
    DefTracker* root = camera;
    while (root->parent) root = root->parent;
    editWaitForServer(1);
    editSelectTracker(root, trackerGetRootId(root), kEditSelAdd, 0);
    char value[16];
    std::snprintf(value, sizeof value, "%d", number);
    if (camera->def) {
        groupDefSetProperty(camera->def, kCutSceneCameraProperty, value);
        editSendUpdateTracker(camera, camera->def);
    }
    editWaitForServer(2);
    return number;
}

int cutSceneCameraNew(const Mat4 mat) {
    CutSceneCamera c{};
    std::memcpy(c.mat, mat, sizeof(Mat4));
    g_cams.push_back(c);
    g_state.selected = cutSceneCameraCount() - 1;
    return g_state.selected;
}

// A selection of 2 becomes 1 when camera 1 goes, staying on the same camera. It also becomes 1
// when camera 2 itself goes, and stays 2 when camera 3 goes. The world object is left alone; the
// editor deletes that separately.
void cutSceneCameraDelete(int index) {
    if (index < 0 || index >= cutSceneCameraCount()) return;
    g_cams.erase(g_cams.begin() + index);
    if (g_state.selected >= index && g_state.selected > 0) --g_state.selected;
}

bool cutSceneCameraMakeRelative(int index) {
    CutSceneCamera* c = cutSceneCameraAt(index);
    const Entity* e = entityOf(g_state.target);
    // Both checks come before the first write, so a failed call leaves the camera as it was.
    if (!c || !e) return false;
    c->relative = g_state.target;
    Vec3 offset;
    subVec3(c->mat[3], e->mat[3], offset);
    Mat4 m;
    identityMat4(m);
    copyVec3(m[3], offset);
    // Facing along the offset: looking from the offset at a point twice as far out.
    Vec3 ahead;
    scaleVec3(offset, 2, ahead);
    // With an offset of (0, 0, 10) the point ahead is (0, 0, 20), so back is (0, 0, -1) and the
    // camera faces away from the entity. A zero offset makes lookAt return early and the identity
    // facing stays.
    lookAt(m, ahead);
    std::memcpy(c->mat, m, sizeof(Mat4));
    return true;
}

void cutSceneSetTarget(Entity* entity) { g_state.target = entity ? entity->serverId : 0; }

bool cutSceneCameraApply(CameraInfo* cam) {
    // Switching the flag off with an empty list keeps a camera added later from taking over the
    // game view unasked.
    if (g_cams.empty()) {
        g_state.cameraOn = false;
        return false;
    }
    const bool editorOn = mode() == kCutSceneDebug || mode() == kCutSceneDesign;
    // Inside the editor the selected camera shows unless it is hidden; outside it, only the Camera
    // ON switch counts.
    if (!(editorOn ? !g_state.viewHidden : g_state.cameraOn)) return false;
    g_state.selected = std::clamp(g_state.selected, 0, cutSceneCameraCount() - 1);
    const CutSceneCamera& c = g_cams[size_t(g_state.selected)];
    Mat4 view;
    if (c.relative) {
        const Entity* e = entityOf(c.relative);
        // A relative camera without its entity has no world position, so the caller's camera is
        // left untouched.
        if (!e) return false;
        mulMat4(c.mat, e->mat, view);
    } else {
        std::memcpy(view, c.mat, sizeof(Mat4));
    }
    // Tracking turns only the local copy, after the relative step has given the world position.
    // The stored matrix keeps its own facing.
    if (const Entity* t = entityOf(c.tracked)) {
        Vec3 at;
        copyVec3(at, t->mat[3]);
        at[1] += kCutSceneTrackRaise;
        lookAt(view, at);
    }
    std::memcpy(cam->mat, view, sizeof(Mat4));
    return true;
}

// Each button is drawn and answered by the same call, so a click changes state midway and the rows
// below already see it.
void displayDebugCameraEditor() {
    const int m = mode();
    if (m == kCutSceneOff || debugMenuState().root) return;
    const bool design = m == kCutSceneDesign;
    // The flag limits the load request to one, as the definition may still be absent in the
    // following frames.
    if (!g_state.defRequested && !groupDefFind(kCutSceneCameraDef)) {
        g_state.defRequested = true;
        editDefLoad(kCutSceneCameraDef);
    }
    int w = 0, h = 0;
    windowClientSize(&w, &h);
    if (!g_state.titleHidden) {
        const char* title = design ? "^2Design Camera Cutscene" : "^2Debug Camera Edit Mode";
        int size[2] = {0, 0};
        // The size from this call centres the next one: a title 400 wide in a window of 1000
        // starts at x 300.
        entDebugPrintColoredText(title, 0, 0, kTitleScale, 0, -1, 0, kTitleAlpha, size);
        entDebugPrintColoredText(title, (w - size[0]) / 2, h * 3 / 4, kTitleScale, 0, -1, 0, kTitleAlpha, nullptr);
    }
    if (button(kButtonW, 5, kButtonY, "^2New Camera")) {
        Mat4 view;
        currentView(view);
        cutSceneCameraNew(view);
        if (design) editSelectByName(kCutSceneCameraDef);
    }
    if (button(kButtonW, 95, kButtonY, "^1Exit Editor")) g_gameVars.debugCamera = 0;
    if (button(kButtonW, 185, kButtonY, g_state.titleHidden ? "^1Show Title" : "^2Hide Title"))
        g_state.titleHidden = !g_state.titleHidden;
    if (design) {
        // The editor's save of the map through the map server, in its next frame.
        if (button(kButtonW, 275, kButtonY, "Save Map File")) editState().save = 1;
    } else if (button(kButtonW, 275, kButtonY, g_state.cameraOn ? "Camera ^2ON" : "Camera ^1OFF")) {
        g_state.cameraOn = !g_state.cameraOn;
    }
    // The frame draws the bars; the editor only switches them.
    if (button(kButtonW, 460, kButtonY, gfx_state.letterboxWanted ? "Letterbox ^2ON" : "Letterbox ^1OFF"))
        gfx_state.letterboxWanted = !gfx_state.letterboxWanted;
    for (int i = 0; i < cutSceneCameraCount(); ++i) {
        const int y = kListY + kListStep * i;
        char label[256];
        camLabel(label, sizeof label, i);
        if (button(kListW, kListX, y, label)) g_state.selected = i;
        if (button(25, 110, y, "^1X")) {
            // A placed camera also exists in the map, so its object is selected and marked for
            // deletion before the list entry, which holds the tracker, goes.
            if (design && g_cams[size_t(i)].tracker) {
                DefTracker* t = g_cams[size_t(i)].tracker;
                editSelectTracker(t, trackerGetRootId(t), kEditSelAdd, 0);
                editState().del = 1;
            }
            cutSceneCameraDelete(i);
            // The erase has shifted the later cameras down and ended the life of references into
            // the list. The remaining rows wait for the next frame.
            break;
        }
        if (i != g_state.selected) continue;
        CutSceneCamera& c = g_cams[size_t(i)];
        if (button(50, 140, y, g_state.viewHidden ? "^2Show" : "^1Hide")) {
            g_state.viewHidden = !g_state.viewHidden;
            if (design && g_state.viewHidden) hideViewInDesign(c);
        }
        const char* take = !design ? "Take Current Pos" : c.tracker ? "Move" : "Place";
        if (button(110, 195, y, take)) {
            if (design)
                placeInDesign(c);
            else
                currentView(c.mat);
        }
    }
    // Tested after the loop because a delete there may have emptied the list.
    if (!design && g_state.selected < cutSceneCameraCount()) debugModeControls();
}

void cutSceneResetForTests() {
    g_cams.clear();
    g_state = CutSceneState{};
}
