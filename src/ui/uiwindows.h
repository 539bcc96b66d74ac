// The window manager: the built-in window definitions, the runtime window states they seed,
// placement by anchor, scale and modes, the name tables of the window commands, the layout file
// and the server's copy, the per-frame window pass, chrome, resizing and child buttons.
#pragma once

#include <cstdint>
#include <string>

struct Packet;

inline constexpr int kWdwBuiltinCount = 128;   // ids 0 .. 127
inline constexpr int kWdwCustomMax = 25;       // ids 128 .. 152
inline constexpr int kWdwStateCount = kWdwBuiltinCount + kWdwCustomMax;
inline constexpr int kWdwDefCount = 116;
inline constexpr int kWdwChildMax = 11;
inline constexpr int kWdwLabelSize = 32;
inline constexpr int kWdwTitleSize = 50;
inline constexpr float kWdwAnimTime = 5.0f;
inline constexpr uint32_t kWdwDefaultBack = 136;  // black at alpha 0x88
inline constexpr float kWdwMinScale = 0.65f;
inline constexpr float kWdwScalePerPixel = 0.0011217949f;
inline constexpr float kWdwStripHeight = 18.0f;

enum WindowMode { kWdwModeNone = 0, kWdwGrowing = 1, kWdwOpen = 2, kWdwShrinking = 3, kWdwClosed = 4 };
enum WindowStart { kWdwStartOpen = 0, kWdwStartClosed = 1, kWdwStartTransient = 2 };
enum WindowResize { kWdwFixed = 0, kWdwResizeBoth = 1, kWdwResizeHeight = 2, kWdwResizeWidth = 3, kWdwResizeTray = 4 };

// Window ids the manager itself treats specially.
enum WindowId {
    kWdwDock = 0, kWdwStatus = 1, kWdwTarget = 2, kWdwTray = 3, kWdwChat = 4, kWdwPowerList = 5,
    kWdwGroup = 6, kWdwCompass = 7, kWdwMap = 8, kWdwChatOptions = 9, kWdwContactDialog = 11,
    kWdwInspiration = 12, kWdwEmail = 14, kWdwTrade = 19, kWdwInfo = 21, kWdwActions = 24,
    kWdwSearch = 26, kWdwDialog = 28, kWdwEnhancements = 35, kWdwChat1 = 38, kWdwChat4 = 41,
    kWdwBaseInv = 50, kWdwPet = 58, kWdwOptions = 61, kWdwTray1 = 89, kWdwTray8 = 96, kWdwPopHelp = 110,
    kWdwPopHelpText = 111, kWdwLeague = 115,
    kWdwConverter = 126,
};

// The saved and sent head of a window's state: twelve 32-bit fields, in this order on file and
// wire (field by field, never as bytes).
struct WdwBase {
    int32_t x, y;        // anchor points: what they denote follows the definition's anchors
    int32_t width, height;  // unscaled
    int32_t resizeMode;
    int32_t attached;    // 0 free, 1 attached to its parent's child button, 2 just pinned back
    int32_t startState;
    uint32_t colour, backColour;  // 0xRRGGBBAA
    float scale;
    int32_t maximised;
    int32_t mode;        // WindowMode
};
static_assert(sizeof(WdwBase) == 48, "twelve fixed 32-bit fields");

// A window's content function: non-zero ends the window pass for the frame.
using WindowDrawFn = int (*)();

struct WindowDef {
    int id;
    int anchorX, anchorY;  // 0 left/top, 1 centre, 2 right/bottom
    float offsetX, offsetY;
    float width, height;
    int startState;
    int frameSize;
    int saved;
    int resizeMode;
    int minHeight, minWidth, maxHeight, maxWidth;
    int frameless;
    int startMaximised;
};

struct WindowChildDef {
    int window;
    int targetId;       // 0: the button runs its command
    const char* label;  // message key
    const char* command;
};

struct WindowState;

struct WindowChildButton {
    int targetId;
    WindowState* target;
    float hoverGrow;  // 0.5 .. 1
    char label[kWdwLabelSize];
    std::string command;  // empty: none
    void (*action)(WindowState* w);  // run instead of the command when set
    float labelWidth;     // cached at labelScale
    float labelScale;
    int drawCount;        // the blink phase counter
};

struct WindowState {
    WdwBase base;
    WindowDrawFn drawFunction;
    WdwBase collapsed;
    int id;
    int drawSlot;
    int editorWindow;
    int maxHeight, maxWidth, minHeight, minWidth;
    int resizeEdge;   // 0, or the edge code 1..8 being dragged
    int dragging;
    int grabX, grabY;
    float displayRect[4];  // x1, y1, x2, y2
    float animTime;        // 0 .. 5
    int frameSize;         // definition + 3
    int tabsFlipped;
    int leftHalf;
    int flipPending;
    float chromeAlpha;
    float chromeAlpha2;
    float fadeHold;
    int saved;
    int ownColour;
    int noCloseButton;
    int maximisable;
    int keepBelowTop;
    int frameless;
    int hasTitle;
    char title[kWdwTitleSize];
    WindowState* parent;
    int childCount;
    int childOpen;
    int openChild;
    WindowChildButton children[kWdwChildMax];
};

// The first name table (commands) and the second (layout file only).
struct WindowNameEntry {
    const char* name;
    int id;
    int openable, closable, scalable;
};

// ---- Definitions and states

const WindowDef* windowDefTable(int* count);
const WindowDef* windowDef(int id);  // null: no row
const WindowChildDef* windowChildDefs(int* count);
WindowState* windowState(int id);    // null outside 0 .. 152
int windowCustomCount();
void windowSetCustomCount(int count);  // the custom windows' module says how many exist
// The content function of a built-in window (the subsystem owning its content installs it).
void windowSetDrawFunction(int id, WindowDrawFn fn);

int windowCurrent();                 // the window whose content is being drawn
void windowSetCurrent(int id);

// The screen the windows live on: 1024 x 768 in the login menu while no map loads, else the
// game window.
void windowScreenSize(int* width, int* height);
uint32_t windowSkinColour();

int windowGetDims(int id, float* x, float* y, float* z, float* width, float* height, float* scale,
                  uint32_t* colour, uint32_t* backColour);
void windowSetDims(int id, float x, float y, float width, float height);
void windowSetPos(int id, float x, float y);
// The stored anchor points for a top-left corner, without the display-rectangle refresh.
void windowStoreEdges(int id, float x, float y);
void windowClampSize(WindowState* w);  // width and height into the window's limits
void windowGetAnchoredPos(int id, float* x, float* y);
void windowSetMode(int id, int mode);
int windowGetMode(int id);
void windowToggle(int id);
bool windowIsOpen(int id);
void windowSetScale(int id, float scale);
void windowClampScale(int id);
float windowMaxScale();
void windowSetAllScales(float scale);
uint32_t windowGetColor(int id);
void windowSetColor(int id, uint32_t colour);
void windowSetAllColors(int red, int green, int blue, int alpha);
void windowBringToFront(int id);
bool windowIsTop(int id);
void windowInitAll(bool resetHeights);
void windowResetDefaults();
void windowsInitFromDefs();
bool windowDiffersFromDef(const WindowDef* def, const WindowState* w);
bool windowIsChanged(int id);
int windowDefFlags(int id);
void windowCloseAll();
void windowsCloseOnReturn();
void windowsOnResize(int newWidth, int newHeight, int oldWidth, int oldHeight);
void windowSetTitle(int id, const char* title);
// The animation factor f (0 open, 1 closed) and the chrome scale of the window this frame.
float windowAnimFactor(const WindowState* w);
float windowChromeScale(const WindowState* w);

// ---- Names

const WindowNameEntry* windowNameTable(int* count);
const WindowNameEntry* windowNameTable2(int* count);
const char* windowName(int id);      // first table, then second; null: none
int windowIdByName(const char* name);  // first table only; -1: none
bool windowShowByName(const char* name);
bool windowOpenByName(const char* name);  // any first-table name or a decimal id >= 1
bool windowHideByName(const char* name);
bool windowToggleByName(const char* name);
bool windowScaleByName(const char* name, float scale);
void windowListNames();

// ---- Layout file and server copy

inline constexpr char kWdwFileName[] = "wdw.txt";
inline constexpr int kWdwLineMax = 1000;

// Whether the window state may go to the server now (the general rule).
bool windowSendAllowed();
void wdwbase_SendFields(Packet* packet, const WindowState* w, int id);
void wdwbase_Send(Packet* packet, int id, const WindowState* w, bool differs);
// Reads fields 2 to 12 of a record (the caller read the id); the scale is finite, sizes capped.
void wdwbase_Receive(Packet* packet, WdwBase* out, int* hasSize);
void windowSendState(int id);
void windowsSendChanged();
// One received record of the full update: read whole; applied when keep and the record is valid.
void windowReceive(Packet* packet, int id, bool keep);
int windowReceiveIgnored();  // records read and dropped (bad id or mode 0)
void windowReceiveColours();  // the status window's colours spread to every built-in window
// name: a bare file name inside the per-user settings folder, or null for wdw.txt there.
bool windowsSave(const char* name);
bool windowsLoad(const char* name);
// The layout text of the current states, and the parse of a layout text into states without
// side effects beyond the windows it names: false when the text holds no revision line and no
// valid record (then nothing changes).
std::string windowsLayoutText();
bool windowsLayoutApply(const char* text, size_t size);
// Puts the text in place of the file at path, whole: written beside it, made durable, renamed
// over it. False (the old file untouched) when any step fails.
bool windowFileReplace(const std::string& path, const std::string& text);
// Path of a layout file: false for a name that is not a bare file name.
bool windowsLayoutPath(const char* name, std::string* out);

// ---- The window pass

int windowsPrepareDrawOrder();
void windowsProcessAll();
void windowUpdateDisplayRect(int id);
void windowLayoutChildren(WindowState* w);
void windowsDragUpdate();
int windowDragMode();
bool windowMouseOverAny();
// The open window drawn topmost at a screen point (pixels), the one a click there belongs to; -1 none.
int windowTopAt(int x, int y);
void windowGrowOrigin(const WindowState* w, float* x, float* y);
int windowContentDepth(const WindowState* w);

// ---- Chrome

int windowDrawFrame(int id);
int windowResizeZone(int id, float mouseX, float mouseY);  // the edge code under the mouse, 0 none
void windowResizeZones(int id, float mouseX, float mouseY);
void windowResizeDrag(int id);
// The power-tray step for a dragged edge: horizontal picks by width, vertical by height.
void windowTrayStep(bool horizontalEdge, float width, float height, float scale, float* outWidth,
                    float* outHeight);
// Where an extra tray released partly off screen settles.
void windowTraySnap(int id);
// A click on the close button's action, then the window shrinks.
void windowCloseClicked(int id);
// The pin: a free child pins back to its parent (the child it showed shrinks), a pinned one frees.
void windowPinClicked(WindowState* w);
void windowCheckFlip(WindowState* w);
void windowFadeStep(WindowState* w, bool mouseOver);

// ---- Child buttons

void windowInitChildButton(int index, WindowState* w, int targetId, const char* label, const char* command);
bool windowAddChildButton(WindowState* w, int targetId, const char* label, const char* command);
void windowRemoveChildButton(WindowState* w, const char* label);
void windowChildAttachPoint(const WindowState* w, int index, float* x, float* y);
int windowChildButtonDraw(int index, WindowState* w, float xOffset, float z, float* outBox);
// Runs a child button's click: the command, or the target's toggle.
void windowChildButtonClick(WindowState* w, int index);

// Hooks toward the subsystems above (each does nothing until installed).
struct WindowHooks {
    void (*contactDialogCancel)() = nullptr;
    void (*chatOptionsApply)() = nullptr;
    void (*optionsSend)() = nullptr;
    void (*customWindowsReload)() = nullptr;
    void (*customWindowsSave)() = nullptr;
    // A collapsed custom window's chrome in place of the full one: -1 when the window is not
    // collapsed, else whether the chrome took the mouse.
    int (*customWindowCollapsed)(int id) = nullptr;
    int (*optionGet)(const char* name) = nullptr;  // 0 unset
    void (*chatWindowUpdateDims)() = nullptr;
    bool (*hasSalvage)(const char* name) = nullptr;  // the controlled character holds one
    // The inspiration window's anchor recomputed from its content size (old layouts).
    void (*inspirationKeepAnchor)() = nullptr;
};
void windowSetHooks(const WindowHooks& hooks);
const WindowHooks& windowHooks();

void windowsInstall();  // the start-up installs of the window manager
void windowsResetForTests();
void windowsPassResetForTests();
