// The text-on-texture editor: a developer tool that shows one texture with its composited words
// and edits its layout through commands (typed, bound to keys or sent by its pop-up menus): layers
// added, moved, styled and given texts, with undo, extents dragged with the mouse, and the layout
// and its message texts saved. Everything it writes goes inside the data folder or into the
// per-user folder, and only at developer level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BasicTexture;
struct Cmd;
struct TexWord;
struct TexWordLayer;
struct TwMenuEntry;

inline constexpr int kTwEditUndoMax = 128;
inline constexpr int kTwEditStatusSize = 1024;
inline constexpr int kTwEditCommandCount = 61;
inline constexpr int kTwEditRecentMax = 16;
inline constexpr int kTwEditRecentTextMax = 256;
inline constexpr float kTwEditStatusSeconds = 7.0f;
inline constexpr uint32_t kTwEditExtentsColour = 0xFFFF7FFFu;
inline constexpr const char* kTwEditDefaultFile = "texture_library/GUI/CREATION/Login/vtr.texture";
inline constexpr const char* kTwEditSettingsKey = "SOFTWARE\\Quillan\\TexWords";
inline constexpr const char* kTwEditProfileName = "TexWordsEditor";

// What the editor asks of the desktop; tests put doubles in. Until installed every dialog answers
// "cancelled" and the beep is the terminal's bell.
struct TwEditDialogs {
    // A line of text (initial shown); false when cancelled.
    bool (*ask)(const char* prompt, const char* initial, char* out, int size) = nullptr;
    bool (*confirm)(const char* question) = nullptr;
    // A data-folder path of a file matching the filter, starting in the folder.
    bool (*openFile)(const char* filter, const char* folder, char* out, int size) = nullptr;
    bool (*saveFile)(const char* filter, const char* start, char* out, int size) = nullptr;
    // The colour picker: red, green, blue, alpha; false when closed without a choice.
    bool (*pickColour)(uint8_t rgba[4]) = nullptr;
    void (*beep)(int hertz, int milliseconds) = nullptr;
    // Called once a frame after the input was taken: what a scripted session types.
    void (*frameInput)() = nullptr;
};
void twEditSetDialogs(const TwEditDialogs& dialogs);

// What the editor's frame needs of the layers above the renderer: the mouse cursor of the
// interface (an image with an overlay drawn over it, by atlas name; null image: the pointer) and
// the frame's debug text, which the editor's own loop must send since no graphics frame runs.
struct TwEditHooks {
    void (*cursorSet)(const char* overlay, const char* image, int hotX, int hotY) = nullptr;
    void (*debugTextFlush)() = nullptr;
    // The developer tools' pop-up menu: shows the tree (again, keeping its open groups), says
    // whether it is still up (not closing), draws it (while closing too) inside the loop's 2-D
    // pass and closes it; drawing and closing touch only a menu the editor opened. The loop
    // calls them between frames, never from a command the menu is running.
    void (*openMenu)(const TwMenuEntry& root) = nullptr;
    bool (*menuIsOpen)() = nullptr;
    void (*menuDraw)() = nullptr;
    void (*closeMenu)() = nullptr;
    // The window area the open menu leaves free (y up from the bottom); false when none.
    bool (*menuFreeArea)(int* left, int* bottom, int* width, int* height) = nullptr;
};
void twEditSetHooks(const TwEditHooks& hooks);
const TwEditHooks& twEditHooks();
// A yes/no question: the installed dialog, else the desktop's modal box.
bool twEditConfirm(const char* question);
const TwEditDialogs& twEditDialogs();

enum TwGrab : int { kTwGrabLeft = 1, kTwGrabTop = 2, kTwGrabRight = 4, kTwGrabBottom = 8, kTwGrabAll = 16 };

struct TwEditExtents {
    bool on = false;
    int layerId = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // layout pixels
    int grabbed = 0;                       // TwGrab bits
    float grabX = 0, grabY = 0;            // the mouse at the grab, layout pixels
    bool dragging = false;
};

struct TwEditPreview {
    float scaleX = 1, scaleY = 1;
    int offsetX = 64, offsetY = 64;
    int windowHeight = 0;
};

// A most-recently-used list stored under the editor's settings key.
struct TwEditRecent {
    std::string name;
    std::vector<std::string> items;  // newest first
};

struct TwEditState {
    bool inGame = false;
    BasicTexture* texture = nullptr;
    TexWord* layout = nullptr;
    std::string file;  // the texture path being edited; set while the editor is open
    bool unsaved = false, readOnly = false;
    bool regenerate = false, menuRebuild = false, menuOpen = false;
    bool menuShown = false;  // the pop-up menu was up at the last frame
    bool quit = false;
    uint8_t colour[4] = {255, 255, 255, 255};
    std::vector<TexWord*> undo;  // snapshots, oldest first
    int undoPosition = 0, redoLimit = 0;
    TexWord* clipboard = nullptr;
    TwEditExtents extents;
    TwEditPreview preview;
    // View variables, set by their commands.
    int stretch = 0, orig = 0, usegl = 0, hideText = 0, colorpick = 0, shift = 0, lbutton = 0;
    float bgcolor[4] = {0, 0, 0, 1};
    char status[kTwEditStatusSize] = "";
    double statusTime = 0;
    TwEditRecent textureRecent{"TextureMRU", {}}, colourRecent{"ColorMRU", {}};
    int beeps = 0;
};
TwEditState& twEditState();
// Frees the layout copies the editor holds and empties its state.
void twEditReset();

void twEditStatus(const char* format, ...) __attribute__((format(printf, 1, 2)));
void twEditBeep();

// ---- Layers ----

// The lowest two decimal digits are the 1-based position among the layers, the next two among
// that layer's sub-layers, and so on; 0 and positions out of range name nothing.
TexWordLayer* twEditLayerById(TexWord* layout, int id);
// The message key of a text: "TexWord_" and the text without anything but letters, digits and
// '_', the character after each dropped one upper-cased; a number appended (or raised) while
// taken(key) says the key is in use.
std::string twEditMakeKey(const char* text, bool (*taken)(const char* key, void* context), void* context);
// The layout size of the "size" command: -1 keeps, 0 is automatic, others the next power of two.
int twEditSizeValue(int requested, int current);

// ---- Undo ----

void twEditPushUndo();
bool twEditUndo();
bool twEditRedo();
void twEditClearUndo();
TexWord* twEditCopyLayout(const TexWord* layout);
void twEditFreeLayout(TexWord* layout);
bool twEditLayoutsEqual(const TexWord* a, const TexWord* b);

// ---- Extents ----

// Starts editing the layer's rectangle, or applies and stops when it is the one edited.
void twEditExtentsToggle(int layerId);
// Writes the rectangle back to the layer when it changed; true when it did.
bool twEditExtentsApply();
// Window coordinates of the mouse: the grab the cursor would take (TwGrab bits) and its cursor.
int twEditExtentsHover(float windowX, float windowY, const char** cursor, int* hotX, int* hotY);
// Sets the cursor of the grab the mouse would take (the whole rectangle shows both diagonals).
void twEditExtentsCursor(float windowX, float windowY);
void twEditExtentsPress(float windowX, float windowY);
void twEditExtentsDrag(float windowX, float windowY);
void twEditExtentsRelease();
// Layout pixels to window pixels and back (rounded).
void twEditToWindow(float x, float y, float* wx, float* wy);
void twEditToLayout(float wx, float wy, float* x, float* y);
void twEditPreviewTransform(int windowWidth, int windowHeight, int imageWidth, int imageHeight);

// ---- Files ----

// Texture path to layout path and back.
std::string twEditLayoutPath(const char* texturePath);
std::string twEditTexturePath(const char* layoutPath);
// The editor file as opening stores it ("LAST", ".texword" paths, ".tga" endings, prefixes).
std::string twEditNormaliseFile(const char* name);
// A path the editor may open or write: relative, inside the data folder (no "..", no drive).
bool twEditPathAllowed(const char* path);
// Opens the texture or layout (asking first about unsaved changes); false when refused.
bool twEditOpen(const char* name);
// Writes the layout through a temporary file (the old one kept as ".bak"); the unsaved flag is
// cleared only when the new file is in place.
bool twEditSave();
// The per-user folder the fixed outputs go to ($XDG_DATA_HOME/vtr/TexWords).
bool twEditOutputFolder(std::string* out);

// ---- Commands ----

Cmd* twEditCommandTable();
// Runs one editor command line; 1 when a command of the table ran.
int twEditCommand(const char* line, int x, int y);
// The key bindings of the editor's profile (key text, command), and pushing and popping it.
struct TwEditBinding {
    const char* key;
    const char* command;
};
void twEditPushProfile();
void twEditPopProfile();

// ---- Menus ----

// A pop-up menu entry: a label, and the command it sends or the entries below it.
struct TwMenuEntry {
    std::string label;
    std::string command;
    std::vector<TwMenuEntry> children;
};
TwMenuEntry twEditBuildMenu();
// The entry whose label path (labels joined by '/') matches; null when none.
const TwMenuEntry* twEditMenuFind(const TwMenuEntry& root, const char* path);

// ---- The editor ----

// Whether the caller may open the editor (developer level, or the start-up command line).
bool twEditAllowed();
// The console's "texwordeditor": sets the file and, in a running game, runs the editor.
void twEditOpenCommand(const char* texture);
// One frame of the editor's loop (its input already taken); false once a quit is confirmed.
bool twEditFrame();
// Runs the editor until it is closed; inGame 0 is the standalone editor.
void texWordsEditor(int inGame);
