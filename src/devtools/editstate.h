// The world editor's state: the one EditState record (a field per edit command, and the
// editor's own fields), the selection editSel, switching edit mode on and off, the wait for the
// map server, and editUpdate, the frame step that turns pending requests into actions in a fixed
// order.
#pragma once

#include <cstdint>

#include "core/stashtable.h"
#include "system/mathutil.h"
#include "world/group.h"

struct DefTracker;
struct KeyBindProfile;

inline constexpr int kEditSelMax = 12000;
inline constexpr int kEditStatusSize = 1024;
inline constexpr int kEditPathSize = 1024;
inline constexpr int kEditQuickObjectSize = 256;
inline constexpr int kEditGridMax = 8;
inline constexpr int kEditAutosavePeriodMs = 600000;
// A wait the map server never answers ends after this long.
inline constexpr uint32_t kEditWaitTimeoutMs = 30000;
inline constexpr const char* kEditWaitingText = "Waiting for server...";
inline constexpr const char* kEditDefaultTestMap = "maps/test.txt";
inline constexpr const char* kEditRemoteQuestion =
    "You are not currently connected to a local mapserver. Are you REALLY sure you want to do this?";

// The edit command table in order: text, field, kind, id, maximum. Kinds: I one integer bound to
// the field; N no argument (the id acts); F one float. The rows that bind other variables
// ("viewpos", "quickplacementobject", "loadRecent", "editTexBind", "editMaterial",
// "editcampyr") are kinds V (three floats), S (a string), A (the shared argument), Y (the
// camera angles).
#define EDIT_COMMANDS(X)                                                                     \
    X("sel", sel, I, 0, 0) X("unsel", unsel, I, 0, 0) X("copy", copy, I, 0, 0)              \
    X("cut", cut, I, 0, 0) X("paste", paste, I, 0, 0) X("undo", undo, I, 0, 0)              \
    X("redo", redo, I, 0, 0) X("groundsnap", groundsnap, I, 0, 0)                            \
    X("slopesnap", slopesnap, I, 0, 0) X("groundoffset", groundoffset, F, 0, 0)              \
    X("selectall", selectall, I, 0, 0)                                                       \
    X("selectallinstancesoffthisobject", selectallinstancesoffthisobject, I, 0, 0)           \
    X("copyProperties", copyProperties, I, 0, 0) X("pasteProperties", pasteProperties, I, 0, 0) \
    X("libdel", libdel, I, 0, 0) X("ungroup", ungroup, I, 0, 0) X("group", group, I, 0, 0)  \
    X("attach", attach, I, 0, 0) X("detach", detach, I, 0, 0)                                \
    X("setparent", setparent, I, 0, 0) X("setactivelayer", setactivelayer, I, 0, 0)          \
    X("editorig", editorig, I, 0, 0) X("editlib", editlib, N, 8, 0)                          \
    X("noerrcheck", noerrcheck, I, 0, 0) X("del", del, I, 0, 0)                              \
    X("settype", settype, I, 0, 0) X("setfx", setfx, I, 0, 0) X("name", name, I, 0, 0)     \
    X("makelibs", makelibs, I, 0, 0) X("trayswap", trayswap, I, 0, 0)                        \
    X("speed", speed, I, 0, 0) X("destroy", destroy, I, 0, 0) X("repair", repair, I, 0, 0)  \
    X("controller", controller, I, 0, 0) X("stop", stop, I, 0, 0)                            \
    X("setambient", setambient, I, 0, 0) X("unsetambient", unsetambient, I, 0, 0)            \
    X("maxbright", maxbright, I, 0, 0) X("lightcolor", lightcolor, I, 0, 0)                  \
    X("lightsize", lightsize, I, 0, 2) X("colorbynumber", colorbynumber, I, 0, 0)            \
    X("colormemory", colormemory, I, 0, 0) X("boxscale", boxscale, I, 0, 0)                  \
    X("adjustCubemap", adjustCubemap, I, 0, 0) X("soundvol", soundvol, I, 0, 0)              \
    X("soundname", soundname, I, 0, 0) X("soundsize", soundsize, I, 0, 2)                    \
    X("soundramp", soundramp, I, 0, 0) X("soundfind", soundfind, I, 0, 0)                    \
    X("soundexclude", soundexclude, I, 0, 0) X("soundscript", soundscript, I, 0, 0)          \
    X("fognear", fognear, I, 0, 0) X("fogfar", fogfar, I, 0, 0)                              \
    X("fogcolor1", fogcolor1, I, 0, 0) X("fogcolor2", fogcolor2, I, 0, 0)                    \
    X("fogsize", fogsize, I, 0, 2) X("fogspeed", fogspeed, I, 0, 0)                          \
    X("setview", setview, I, 0, 0) X("camview", camview, I, 0, 0)                            \
    X("viewpos", viewpos, V, 0, 0) X("look", look, I, 5, 0) X("pan", pan, I, 5, 0)          \
    X("zoom", zoom, I, 5, 0) X("findNextProperty", findNextProperty, I, 0, 0)                \
    X("showfog", showfog, I, 0, 0) X("showvis", showvis, I, 0, 0)                            \
    X("polycount", polycount, I, 0, 0) X("gridsize", gridsize, N, 1, 0)                      \
    X("gridshrink", gridshrink, N, 2, 0) X("rotsize", rotsize, N, 1, 0)                      \
    X("plane", plane, I, 4, 2) X("posrot", posrot, I, 0, 0) X("zerogrid", zerogrid, I, 0, 0) \
    X("snaptype", snaptype, I, 0, 0) X("snaptovert", snaptovert, I, 0, 0)                    \
    X("localrot", localrot, I, 0, 0) X("snap3", snap3, I, 0, 0) X("nosnap", nosnap, I, 0, 0) \
    X("open", open, I, 0, 0) X("close", close, I, 0, 0)                                      \
    X("mousewheelopenclose", mousewheelopenclose, I, 0, 0) X("closeinst", closeinst, I, 0, 0) \
    X("scale", scale, I, 0, 0) X("singleaxis", singleaxis, I, 3, 0)                          \
    X("useObjectAxes", useObjectAxes, I, 0, 0) X("load", load, I, 0, 0)                      \
    X("import", import, I, 0, 0) X("new", newMap, I, 0, 0) X("save", save, I, 0, 0)         \
    X("autosave", autosave, I, 0, 0) X("scenefile", scenefile, I, 0, 0)                      \
    X("loadscreen", loadscreen, I, 0, 0) X("savesel", savesel, I, 0, 0)                      \
    X("exportsel", exportsel, I, 0, 0) X("savelibs", savelibs, I, 0, 0)                      \
    X("saveas", saveas, I, 0, 0) X("clientsave", clientsave, I, 0, 0)                        \
    X("select_notselectable", select_notselectable, I, 0, 0)                                 \
    X("selcontents", selcontents, I, 0, 0) X("showall", showall, I, 0, 0)                    \
    X("setpivot", setpivot, I, 0, 0) X("hide", hide, I, 0, 0) X("unhide", unhide, I, 0, 0)  \
    X("hideothers", hideothers, I, 0, 0) X("freeze", freeze, I, 0, 0)                        \
    X("unfreeze", unfreeze, I, 0, 0) X("freezeothers", freezeothers, I, 0, 0)                \
    X("invertSelection", invertSelection, I, 0, 0) X("search", search, I, 0, 0)              \
    X("lassoAdd", lassoAdd, I, 0, 0) X("lassoInvert", lassoInvert, I, 0, 0)                  \
    X("lassoExclusive", lassoExclusive, I, 0, 0) X("ignoretray", ignoretray, I, 0, 0)        \
    X("objinfo", objinfo, I, 0, 0) X("hideCollisionVolumes", hideCollisionVolumes, I, 0, 0)  \
    X("findlibpiece", findlibpiece, N, 19, 0) X("lodscale", lodscale, I, 0, 0)               \
    X("lodfar", lodfar, I, 0, 0) X("lodfarfade", lodfarfade, I, 0, 0)                        \
    X("loddisable", loddisable, I, 0, 0) X("lodenable", lodenable, I, 0, 0)                  \
    X("lodfadenode", lodfadenode, I, 0, 0) X("lodfadenode2", lodfadenode2, I, 0, 0)          \
    X("beaconname", beaconname, I, 0, 0) X("beaconsize", beaconsize, I, 0, 2)                \
    X("showconnection", showconnection, I, 0, 0) X("beaconpathstart", beaconpathstart, I, 0, 0) \
    X("beaconpathcontinue", beaconpathcontinue, I, 0, 0) X("shownbeacon", shownbeacon, I, 0, 0) \
    X("beaconselect", beaconselect, I, 0, 0) X("quickplacement", quickplacement, I, 0, 0)    \
    X("quickrotate", quickrotate, I, 0, 0) X("quickorient", quickorient, I, 0, 0)            \
    X("selecteditonly", selecteditonly, I, 0, 0) X("openonselection", openonselection, I, 0, 0) \
    X("togglequickplace", togglequickplace, I, 0, 0)                                         \
    X("quickplacementobject", quickplacementobject, S, 0, 0)                                 \
    X("setquickobject", setquickobject, I, 0, 0) X("tintcolor1", tintcolor1, I, 0, 0)        \
    X("tintcolor2", tintcolor2, I, 0, 0) X("replacetex1", replacetex1, I, 0, 0)              \
    X("replacetex2", replacetex2, I, 0, 0) X("removetex", removetex, I, 0, 0)                \
    X("textureSwap", textureSwap, I, 0, 0) X("addProp", addProp, I, 0, 0)                    \
    X("removeProp", removeProp, I, 0, 0) X("showAsRadius", showAsRadius, I, 0, 0)            \
    X("showAsString", showAsString, I, 0, 0) X("editTexWord", editTexWord, N, 9, 0)          \
    X("exitedit", exitedit, N, 6, 0) X("exiteditnomove", exiteditnomove, N, 7, 0)            \
    X("ungroupall", ungroupall, I, 0, 0) X("groupall", groupall, I, 0, 0)                    \
    X("editmousescale", editmousescale, F, 0, 0) X("useOldMenu", useOldMenu, I, 0, 0)        \
    X("hideMenu", hideMenu, I, 0, 0) X("profiler", profiler, I, 0, 0)                        \
    X("cameraPlacement", cameraPlacement, I, 0, 0) X("liveTrayLink", liveTrayLink, I, 0, 0)  \
    X("showGroupBounds", showGroupBounds, I, 0, 3)                                           \
    X("copyAutoLodParams", copyAutoLodParams, N, 10, 0) X("noFogClip", noFogClip, I, 0, 0)   \
    X("editNoColl", editNoColl, I, 0, 0)                                                     \
    X("makeDestructibleObject", makeDestructibleObject, N, 16, 0)                            \
    X("nudgeLeft", nudgeLeft, I, 0, 0) X("nudgeRight", nudgeRight, I, 0, 0)                  \
    X("nudgeUp", nudgeUp, I, 0, 0) X("nudgeDown", nudgeDown, I, 0, 0)                        \
    X("loadRecent", loadRecent, A, 11, 0) X("editModel", editModel, N, 12, 0)                \
    X("editTrick", editTrick, N, 13, 0) X("editTexBind", editTexBind, A, 14, 0)              \
    X("editMaterial", editMaterial, A, 15, 0) X("editLODs", editLODs, N, 17, 0)              \
    X("editcampyr", editcampyr, Y, 18, 0)

inline constexpr int kEditCommandCount = 0
#define EDIT_COUNT_ONE(text, field, kind, id, max) +1
    EDIT_COMMANDS(EDIT_COUNT_ONE)
#undef EDIT_COUNT_ONE
    ;

// One selected item.
struct EditSelEntry {
    int colorSlot;          // 0..14
    int rootId;
    DefTracker* tracker;
    int pathLength;
    int pathLast;           // the path's last index, 0 for an empty path
    int path[100];
    Mat4 mat;               // the item's world matrix when it was selected
    bool isPivot;
};

struct EditSel {
    int count;
    EditSelEntry entries[kEditSelMax];
};

// Command fields of kind I and N are int32_t, F float; the others are bound below.
#define EDIT_FIELD_I(field) int32_t field;
#define EDIT_FIELD_N(field) int32_t field;
#define EDIT_FIELD_F(field) float field;
#define EDIT_FIELD_V(field)
#define EDIT_FIELD_S(field)
#define EDIT_FIELD_A(field)
#define EDIT_FIELD_Y(field)
#define EDIT_FIELD(text, field, kind, id, max) EDIT_FIELD_##kind(field)

struct EditState {
    EDIT_COMMANDS(EDIT_FIELD)
    Vec3 viewpos;                 // the editor camera's position
    Vec3 editcampyr;              // scratch pitch, yaw, roll
    int32_t recentArg;            // "loadRecent", "editTexBind", "editMaterial"
    char quickplacementobject[kEditQuickObjectSize + 1];

    bool isEditing;
    bool remoteConfirmed;
    bool waitingForServer;
    uint32_t waitStartMs;         // when the wait began (for its time-out)
    char statusText[kEditStatusSize];
    int pleaseWaitWindow;
    int gridIndex;                // grid step 0.5 x 2^gridIndex feet
    int rotIndex;
    int savedPlane;
    char dialogPath[kEditPathSize];
    char currentMapName[kEditPathSize];
    bool unsavedChanges;
    int64_t autosavePeriodMs;     // minutes x 60,000 of any typed count fit
    uint32_t lastSaveTime;        // editNowMs of the last save or autosave
    bool selectionChanged;
    int32_t* confirmedField;
    Mat4 objectAxes, objectAxesInverse;
    bool objectAxesStale;
    bool objectAxesDragging;
    Mat3 quickRotation;
    bool lassoActive;
    int lassoAnchor[2];
    GroupDef propertySnapshot;
    StashTable propertySnapshotTable;
    bool hasPropertySnapshot;
    bool propertyRadiusMode;      // the property list's radius display (sizing with the mouse)
    bool newMenu;                 // the new editor menus (cleared by "useOldMenu")
    bool menusHidden;
    bool mouseUsedLastFrame;      // the transform step's result of the previous frame
    bool mouseOverMenu;           // the later steps leave the mouse alone
    // A panel or an open combo box held the mouse since the last frame step (the window pass
    // runs before it); the next preamble counts it as over a menu.
    bool panelHasMouse;
    bool selectionReset;          // set by "delete" and "detach"
    KeyBindProfile* editKeyProfile;
    Vec3 cameraPyr;               // the editor camera's pitch, yaw, roll
    bool cameraFrozen;            // the editor camera's freeze flag
};

#undef EDIT_FIELD
#undef EDIT_FIELD_I
#undef EDIT_FIELD_N
#undef EDIT_FIELD_F
#undef EDIT_FIELD_V
#undef EDIT_FIELD_S
#undef EDIT_FIELD_A
#undef EDIT_FIELD_Y

EditState& editState();
EditSel& editSel();

// The grid step in feet and the rotation step in degrees of the current indexes.
float editGridStep();
float editRotStep();

// The steps of editUpdate that later parts of the editor perform: each runs when installed
// and is told the item under the mouse; unset slots do nothing. The numbers are the steps'.
struct EditUpdateSlots {
    void (*selectNotSelectable)(bool on) = nullptr;       // 2: the picking flags
    bool (*menus)(bool mouseFree) = nullptr;             // 2: the menus' frame; true: mouse over one
    bool (*libraryLoading)() = nullptr;                  // 2: a library piece is loading
    void (*libraryRetry)() = nullptr;                    // 2
    DefTracker* (*pick)() = nullptr;                     // 3: the item under the mouse
    void (*openFileDialog)(const char* path, const char* filter) = nullptr;   // 4
    void (*fileRequests)() = nullptr;                    // 5
    void (*propertyCopyPaste)() = nullptr;               // 6
    void (*selectionOps)() = nullptr;                    // 8 (and trayswap of 9)
    void (*colourPairs)() = nullptr;                     // 11: the fog and tint colour pairs
    void (*propertyRequests)() = nullptr;                // 11
    void (*textureSwap)() = nullptr;                     // 12
    void (*missionGenerator)() = nullptr;                // 13
    void (*soundRequests)() = nullptr;                   // 14
    void (*propertyPanel)() = nullptr;                   // 15
    void (*lasso)() = nullptr;                           // 17
    void (*selectionRequests)(DefTracker* underMouse) = nullptr;   // 18 (all but unsel)
    bool (*destructible)() = nullptr;                    // 21; true: the rest of the frame is skipped
    void (*findProperty)(int value) = nullptr;           // 22
    void (*clipboard)() = nullptr;                       // 23 (copy, cut, paste, del, libdel)
    bool (*transform)() = nullptr;                       // 24: true when it used the mouse
    void (*status)() = nullptr;                          // 24
    void (*contextMenu)(int x, int y, bool control, bool shift) = nullptr;   // 25
    void (*pleaseWait)(bool open) = nullptr;             // the "Please Wait" window
    void (*foundSoundsClear)() = nullptr;
    void (*pastePreviewDrop)() = nullptr;                // true answer below: a preview existed
    bool (*hasPastePreview)() = nullptr;
    void (*propertiesRefresh)() = nullptr;               // the "Properties" menu
};
EditUpdateSlots& editUpdateSlots();

// The editor's outside world: clock, the local and map-server addresses, the camera, the
// console, the debug menu. Installed at start-up; tests replace them.
struct EditEnvironment {
    uint32_t (*nowMs)() = nullptr;
    bool (*serverIsLocal)() = nullptr;
    bool (*popupsAllowed)() = nullptr;
    int (*yesNo)(const char* text) = nullptr;
    bool (*debugMenuOpen)() = nullptr;
    void (*sleepMs)(int ms) = nullptr;
    bool (*rightClicked)(int* x, int* y) = nullptr;
    bool (*modifierHeld)(int which) = nullptr;           // 0 Control, 1 Shift
    void (*mouseCapture)(bool on) = nullptr;
    void (*debugText)(int x, int y, const char* text) = nullptr;
};
EditEnvironment& editEnvironment();

// Switches edit mode on (on non-zero) or off.
void editConfirmNoLocalServer(int on, int movePlayer);
void editUpdate();
// Empties the selection and the transient sizing modes; mode 0 removes only the last entry,
// mode 2 also enters the wait.
void editWaitForServer(int mode);
void editServerReplied();
void editOnTrackerClose(DefTracker* tracker);
bool editIsEditing();
// The editor's clock (milliseconds, monotonic).
uint32_t editNowMs();
// Copies the first selected item's def (and its properties) into the property snapshot.
void editRefreshPropertySnapshot();

// Removes entry i (its tracker's selected flag and highlight cleared), closing the gap.
void editSelRemoveAt(int i);
// The test map path that file dialogs start from, '/' as '\'.
void editDefaultDialogPath(char* out, int size);
// Back to the start of a run (tests).
void editResetForTests();
