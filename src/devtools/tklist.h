// The editor's small floating text lists: a box anchored at a screen corner, dragged by its title
// row, resized at its corner, scrolled, collapsed and slid off the screen. The list owns no rows:
// each frame a provider fills the slots of the rows it can show. Also the older open-groups text
// tree and the flat-quad drawing routines the panel toolkit shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kEditListMax = 16;
inline constexpr int kEditListRowHeight = 12;
inline constexpr int kEditListDefaultColumn = 75;
inline constexpr int kEditListMinSize = 50;
inline constexpr int kEditListCollapseMs = 500;
inline constexpr int kEditListSlideMs = 500;
inline constexpr int kEditListFontPoints = 11;
inline constexpr uint32_t kEditListTitleColour = 0x3F3FFFFFu;  // 0xRRGGBBAA
inline constexpr uint32_t kEditListDragColour = 0xFFFF00FFu;
inline constexpr uint32_t kEditListBackColour = 0x000000A7u;
inline constexpr uint32_t kEditListTrackColour = 0x101010FFu;
inline constexpr uint32_t kEditListTickColour = 0xFF0000FFu;

enum EditListCorner { kListTopLeft = 1, kListTopRight = 2, kListBottomLeft = 3, kListBottomRight = 4 };

struct EditTextList;
struct TTDrawContext;

// The rows a provider may fill this frame: slot k is row first + k. Writes outside the slots are
// dropped, so a provider can never run past what the list asked for.
struct EditListSlots {
    std::vector<std::string> texts;
    std::vector<uint32_t> colours;  // 0xRRGGBBAA
    int size() const { return int(texts.size()); }
    std::string* text(int slot) { return slot >= 0 && slot < size() ? &texts[size_t(slot)] : nullptr; }
    void set(int slot, const std::string& text, uint32_t colour) {
        if (slot < 0 || slot >= size()) return;
        texts[size_t(slot)] = text;
        colours[size_t(slot)] = colour;
    }
};

// Fills the slots for rows first..last and writes the list's whole row count.
using EditListProvider = void (*)(EditTextList* list, int first, int last, EditListSlots* slots, int* rowCount,
                                  void* user);
// The rows to mark on the scroll bar; answers how many it wrote (at most max).
using EditListSelectedRows = int (*)(EditTextList* list, int* rows, int max, void* user);
using EditListClick = void (*)(EditTextList* list, int row, int clickX, void* user);

struct EditTextList {
    int slot = -1;
    float depth = 0;
    int x = 0, y = 0;
    int anchor = kListTopLeft;
    int listCorner = kListTopLeft;
    bool growUp = false;
    int left = 0, top = 0;  // this frame's top-left corner, screen pixels, y down
    int width = 0, height = 0;
    int rowHeight = kEditListRowHeight;
    int rowCount = 1;
    int shownHeight = 0;
    int scroll = 0;
    int hoverRow = -1;    // in the provider's slot numbering (visible row + 1)
    int clickedRow = -1;  // same numbering
    int clickX = 0, lastClickX = 0;
    bool hasMouse = false, titleDrag = false, thumbDrag = false, resizing = false;
    int grabX = 0, grabY = 0, grabW = 0, grabH = 0;
    int64_t lastTitleClickMs = -1000000;
    bool collapsed = false, hidden = false;
    float slide = 0;
    int64_t slideStartMs = -1000000;
    bool highlight = false;
    int columnWidth = kEditListDefaultColumn;
    EditListProvider provider = nullptr;
    EditListSelectedRows selectedRows = nullptr;
    void* user = nullptr;
    EditListClick onClick = nullptr;
    EditTextList* above = nullptr;
    EditTextList* below = nullptr;
    int firstAsked = 0, lastAsked = 0;  // the range last asked of the provider
};

// What the lists read of the frame: the mouse (screen pixels, y down), the buttons, the editor's
// click and camera drags, the clock and the screen.
struct EditListInput {
    int mouseX = 0, mouseY = 0;
    int mouseDy = 0;           // this frame's vertical movement
    bool leftHeld = false;
    bool rightHeld = false;
    bool click = false;        // the editor's select click of this frame
    bool look = false;         // the camera's look drag is held
    bool cameraDrag = false;   // look, pan or zoom, or a light-colour pick, is active
    bool mouseLook = false;    // "canlook"
    int64_t nowMs = 0;
    int screenWidth = 1024, screenHeight = 768;
};

// What the lists and panels ask of the world editor: its devtools install fills them. Unset,
// the editor counts as on, nothing is consumed and the library shows everything.
struct EditToolkitHooks {
    bool (*editorOn)() = nullptr;
    void (*takeEditorClick)() = nullptr;    // a list took this frame's select click
    void (*viewMouseOff)() = nullptr;       // a panel or open combo box holds the mouse
    bool (*showAll)() = nullptr;            // "showall"
    void (*clearActiveLayer)() = nullptr;   // before the open-groups tree opens or closes
    // The editor camera's drags, read with the interface's mouse: "look" held, and any of
    // "look", "pan" or "zoom" held.
    bool (*lookHeld)() = nullptr;
    bool (*cameraDragging)() = nullptr;
    void (*input)(EditListInput* out) = nullptr;  // null: the interface's mouse and the desktop
};
void editToolkitSetHooks(const EditToolkitHooks& hooks);
const EditToolkitHooks& editToolkitHooks();
// The frame's input as the lists see it (a test's override first).
EditListInput editListFrameInput();
void editListSetInputForTests(const EditListInput* input);  // null: back to the hooks

EditTextList* editListCreate(int x, int y, int width, int height);
void editListUnregister(EditTextList* list);  // frees it
void editListUpdate(EditTextList* list);
void editListDraw(EditTextList* list);
void editListToggleHidden();
bool editListBusy(const EditTextList* list);
TTDrawContext* editListFont();
EditTextList* editListAt(int slot);  // null: free
void editListResetForTests();

// The segments of a row text split at "^N" tab codes: each with its pen column.
struct EditListSegment {
    int column;  // -1: at the pen (no tab code before it)
    std::string text;
};
std::vector<EditListSegment> editListSegments(const std::string& text);
// Half brightness of red, green and blue, alpha kept.
uint32_t editListDim(uint32_t rgba);

// ---- The open-groups text tree

struct EditTreeItem {
    uint8_t depth = 0;
    uint8_t hasChildren = 0;
    uint8_t open = 0;
    char path[128] = {};
};

using EditTreeRowFn = void (*)(const char* path, int row);
struct EditTreeList {
    std::string title;
    std::vector<EditTreeItem> items;
    int scroll = 0;  // pixels, 9 a row
    int x = 0, y = 0, width = 0, rows = 0;  // character cells
    EditTreeRowFn onRow = nullptr;
    EditTreeRowFn onHover = nullptr;
    // Every known path (the children of a folder come from here).
    std::vector<std::string> names;
};
inline constexpr int kEditTreeRowPixels = 9;
void editTreeListFill(EditTreeList* tree, const std::vector<std::string>& names);
// Visible rows of the tree on a screen of that height.
int editTreeListVisibleRows(const EditTreeList* tree, int screenHeight);
void editTreeListDraw(EditTreeList* tree, bool forced);
void editTreeListScrollTo(EditTreeList* tree, int row);
void editTreeListOpen(EditTreeList* tree, int row);
void editTreeListClose(EditTreeList* tree, int row);
// A row's text and colour (0xRRGGBBAA) as drawn, hovered or not.
std::string editTreeRowText(const EditTreeList* tree, int row);
uint32_t editTreeRowColour(const EditTreeList* tree, int row, bool hovered);
// A click on a row: folders open or close, leaves reach the row callback.
void editTreeListClick(EditTreeList* tree, int row);

// ---- Drawing routines of the panel toolkit (screen pixels, y down; the white texture is taken
// as 8 by 8 pixels).
void editorSpriteOneColor(uint32_t rgba, float x, float y, float depth, float scaleX, float scaleY);
void editorSpriteFourColors(uint32_t ul, uint32_t ur, uint32_t lr, uint32_t ll, float x, float y, float depth,
                            float scaleX, float scaleY);
// Whether the mouse lies in the box whose bottom edge is yBottom.
bool editorMouseInRow(int yBottom, int x, int width, int height);
// Flat quads in pixels.
void editorFlatBox(float x, float y, float depth, float width, float height, uint32_t rgba);
// A text in pixels at the pen (the base line), in the font.
void editorText(TTDrawContext* font, float x, float y, float depth, float scale, uint32_t rgba, const char* text);
float editorTextWidth(TTDrawContext* font, float scale, const char* text);
