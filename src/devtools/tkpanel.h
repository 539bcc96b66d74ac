// The editor panel toolkit: ten floating panel windows (window ids 65-69 and 73-77) that tools
// fill with elements bound to their own variables, laid out top to bottom each frame, with
// branches of elements that show while their owner's value selects them (pages, tabs, "Other...").
// Handles are the slot index plus 1; a bad handle does nothing (or answers -1 where an id is due).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kEditorUIWindowCount = 10;
inline constexpr int kEditorUIRowPixels = 20;
inline constexpr int kEditorUIMaxHeight = 600;
inline constexpr int kEditorUITitleMax = 49;
inline constexpr int kEditorUIFlagBits = 32;
inline constexpr int kEditorUIDynamicTextSize = 1024;
inline constexpr int kEditorUITreeNameSize = 1024;
inline constexpr uint32_t kEditorUIFrontBorder = 0x5075C0FFu;
inline constexpr uint32_t kEditorUIBackBorder = 0x5F5F5FFFu;
inline constexpr uint32_t kEditorUIText = 0x000000FFu;
inline constexpr uint32_t kEditorUIDisabledText = 0x4F4F4FFFu;
inline constexpr uint32_t kEditorUIFocusText = 0x7F0000FFu;

enum EditorUIKind {
    kUiSpacer = 0, kUiCheckbox = 1, kUiFlagBoxes = 2, kUiRadio = 3, kUiStaticText = 4, kUiDynamicText = 5,
    kUiTextField = 6, kUiSlider = 7, kUiIntSliderEntry = 8, kUiList = 9, kUiCombo = 10, kUiModelName = 11,
    kUiButtons = 12, kUiTabs = 13, kUiProgress = 14, kUiTextLog = 15, kUiColumnList = 16, kUiTree = 17,
    kUiMeter = 18, kUiSwatches = 19, kUiHueBar = 20, kUiSatVal = 21,
};

struct EditorUIElement;
struct ScrollBar;
struct TTDrawContext;

using EditorUIChangeFn = void (*)(int arg);
using EditorUIBranchTest = bool (*)(int branchId);
using EditorUIVoidFn = void (*)();

struct EditorUIDraw {
    float x, y, z;
    float clipTop, clipBottom;
    double scale;
    bool mouseActive;
    bool disabled;
};

struct EditorUIBranch {
    EditorUIBranchTest test = nullptr;
    std::vector<EditorUIElement*> children;
    int id = 0;
    bool framed = false;
    const int* disable = nullptr;
};

struct EditorUIElement {
    virtual ~EditorUIElement();
    // Nonzero when the bound value changed this frame.
    virtual int draw(const EditorUIDraw& d) { (void)d; return 0; }
    // The value that picks a branch (check box, choices, sliders, column list); false: none.
    virtual bool branchValue(int* value) const { (void)value; return false; }
    double height = 0;  // rows of 20 pixels at scale 1
    int window = 0;     // slot index
    EditorUIChangeFn changeCb = nullptr;
    int changeArg = 0;
    std::vector<EditorUIBranch*> branches;
    int id = 0;
    bool focused = false, focusable = false, changedThisFrame = false;
    int labelWidth = 0;
    int kind = kUiSpacer;
};

// ---- Windows

int editorUIWindowCreate(const char* title);  // 1..10, 0 when all ten are in use
void editorUIWindowDestroy(int handle);
void editorUIWindowClose(int handle);  // at the end of its next panel draw
void editorUIWindowSetSize(int handle, float width, float height);
void editorUIWindowSetPos(int handle, float x, float y);
void editorUIWindowGetSize(int handle, float* width, float* height);
void editorUIWindowGetPos(int handle, float* x, float* y);
void editorUIWindowCenter(int handle);
void editorUIWindowSetModal(int handle);
void editorUIWindowSetModalOver(int handle, int owner);
void editorUIWindowSetModalFlag(int handle, bool value);
void editorUIWindowSetHidden(int handle, bool on);
void editorUIWindowSetCloseCallback(int handle, EditorUIVoidFn fn);
void editorUIWindowSetChangeCallback(int handle, EditorUIVoidFn fn);
int editorUIBeginBranch(int handle, EditorUIBranchTest test, bool framed, const int* disableFlag);
void editorUIEndBranch(int handle);
void editorUIRemoveLast(int handle);
EditorUIElement* editorUIElementFromId(int id);
void editorUISetCallbackArg(int id, int arg);
bool editorUIElementChanged(int id);
bool editorUIBranchSelected(int branchId);
int editorUIAddSpacer(int handle, double rows);
int editorUIAddHalfSpacer(int handle);
int editorUIAddFrameHook(int handle, EditorUIChangeFn callback);

// Internal, shared by the element kinds.
int editorUIAddElement(int slotIndex, EditorUIElement* element);
int editorUIDrawElements(std::vector<EditorUIElement*>& list, float x, float y, float z, float clipTop,
                         float clipBottom, double scale, bool mouseActive, bool* changed, bool disabled);
int editorUIElementsHeight(const std::vector<EditorUIElement*>& list, double scale, int slotIndex);
void editorUIElementFree(EditorUIElement* element);
EditorUIElement* editorUIFindBranchOwner(int branchId, EditorUIBranch** branch);
int editorUIWindowIndex(int windowId);  // the slot of a panel window id (0 for any other id)
int editorUIWindowId(int index);        // 0 outside 0..9
// The draw function of the ten window definitions: 1 when the slot is hidden, else 0.
int editorPanelWindow();

// The slot's state, for the kinds and the tests.
struct EditorUIWindowSlot {
    bool inUse = false;
    std::vector<EditorUIElement*> elements;
    int scrollOffset = 0;  // the vertical bar's position
    int scrollContent = 0;
    ScrollBar* scrollBar = nullptr;  // the interface's bar record, made on first need
    EditorUIVoidFn closeCb = nullptr, changeCb = nullptr;
    int labelColumn[3] = {0, 0, 0};
    int contentWidth = 0;
    bool closeRequested = false;
    int modal = 0;
    bool forcedModal = false;
    int flags = 0;
    std::vector<EditorUIElement*> branchStack;
    int serial = 0;
    int lastHeight = 0;  // the window's height last drawn
    bool scrolled = false;
    bool scrollDragging = false;
};
EditorUIWindowSlot* editorUISlot(int index);  // null outside 0..9
// The focus state of the panels: the window holding the keyboard focus (-1 none).
int editorUIFocusWindow();
// The editor UI font (10-point, the narrow interface face alone) and the title font.
TTDrawContext* editorUIFont();
TTDrawContext* editorUITitleFont();
void editorUIResetForTests();

// The keyboard as the panels see it this frame.
struct EditorUIKeys {
    bool tabPressed = false, shiftHeld = false, escapeHeld = false, enterHeld = false, backspaceHeld = false;
    bool upHeld = false, downHeld = false;
    std::string typed;  // characters typed this frame
};
EditorUIKeys editorUIFrameKeys();
void editorUISetKeysForTests(const EditorUIKeys* keys);  // null: the input layer again

// ---- Element kinds: values and choices

int editorUIAddCheckbox(int handle, int* value, EditorUIChangeFn changeCb, const char* label);
int editorUIAddFlagBoxes(int handle, int* mask, EditorUIChangeFn changeCb, const std::vector<std::string>& labels);
int editorUIAddRadioButtons(int handle, bool horizontal, int* selected, EditorUIChangeFn changeCb,
                            const std::vector<std::string>& labels);
int editorUIAddRadioList(int handle, int* selected, EditorUIChangeFn changeCb, const std::vector<std::string>& labels);
int editorUIAddRadioListArray(int handle, int* selected, EditorUIChangeFn changeCb, const char* const* strings);
int editorUIAddStaticText(int handle, const char* text);
using EditorUITextFn = void (*)(char* buffer, int size);
int editorUIAddDynamicText(int handle, EditorUITextFn textFn);
int editorUIAddTextField(int handle, char* buffer, int maxLength, EditorUIChangeFn changeCb, const char* label);
int editorUIAddSlider(int handle, float* value, float min, float max, bool integer, EditorUIChangeFn changeCb,
                      const char* label);
int editorUIAddIntSliderEntry(int handle, float* value, float sliderMin, float sliderMax, float entryMax,
                              EditorUIChangeFn changeCb, const char* label);
int editorUIAddList(int handle, int* selected, const char* label, EditorUIChangeFn changeCb,
                    const std::vector<std::string>& items);
int editorUIAddListArray(int handle, int* selected, const char* label, EditorUIChangeFn changeCb,
                         const char* const* strings);
int editorUIAddCombo(int handle, int* selected, const char* label, EditorUIChangeFn changeCb,
                     const std::vector<std::string>& items);
int editorUIAddDoorPropertyCombo(int handle, int* selected);
int editorUIAddComboWithOther(int handle, char* text, int maxLength, const char* label,
                              const std::vector<std::string>& items);
using EditorUICountFn = int (*)();
int editorUIAddTabs(int handle, int* selected, EditorUIChangeFn changeCb, EditorUICountFn countFn,
                    const std::vector<std::string>& names);
void editorUITabsAdd(int id, const char* name);
void editorUITabsRemove(int id, int index);
void editorUITabsRename(int id, int index, const char* name);
// The slider's stored range (maximum at least minimum + 0.001).
bool editorUISliderRange(int id, float* min, float* max);
// The ticks an integer slider draws (none above a range of 9).
int editorUISliderTicks(int id);
// The combo's type-ahead: the buffer and the highlighted index (-1 none).
bool editorUIComboTypeAhead(int id, std::string* buffer, int* index);
// Picks a combo's item as a choice from its list does (the change callback runs).
void editorUIComboPick(int id, int index);
// The flag boxes' columns and rows this frame.
bool editorUIFlagLayout(int id, int* columns, int* rows);

// The text editing step shared by the text field and the integer entry.
struct UIEdit;
int editorUIEditText(UIEdit** box, std::string* committed, char* text, int maxLength, float x, float y, float z,
                     float width, float height, double scale, float textScale, bool mouseActive, bool disabled,
                     bool* focused, bool shrinkToFit);

// ---- Element kinds: trees, lists, buttons, colours

using EditorUIStringFn = void (*)(const char* text);
using EditorUIIconFn = void (*)(int arg);
using EditorUIFractionFn = float (*)(EditorUIElement* element);
using EditorUIMeterFn = float (*)(int index, bool* pulse);
// Children of the node at path (empty: the root); may write the node's name.
using EditorUITreeChildFn = int (*)(char* name, const std::vector<int>& path);

struct EditorUIButtonDef {
    std::string label;
    EditorUIStringFn handler = nullptr;
};
struct EditorUIIconDef {
    std::string name;
    std::string picture;
    EditorUIIconFn handler = nullptr;
    int arg = 0;
};

int editorUIAddModelNameButton(int handle, const char* modelName);
void editorUISetModelName(int id, const char* modelName);
void editorUISetModelBrowser(EditorUIStringFn open);  // the LOD editor's model browser
int editorUIAddButtons(int handle, EditorUIChangeFn changeCb, const std::vector<EditorUIButtonDef>& buttons);
int editorUIAddIconButtons(int handle, int iconWidth, int iconHeight, const std::vector<EditorUIIconDef>& icons);
int editorUIAddProgressBar(int handle, EditorUIFractionFn fractionFn);
int editorUIAddTextLog(int handle, int visibleLines, uint32_t background, int minimumWidth);
void editorUITextLogAdd(int id, const char* text, uint32_t colour);
int editorUIAddColumnList(int handle, int* selected, const std::vector<std::string>& items, int listHeight,
                          int listWidth, EditorUIChangeFn changeCb);
int editorUIAddTree(int handle, EditorUITreeChildFn childFn, const std::vector<int>* initialPath);
void editorUITreeSelect(int id, const std::vector<int>& path);
void editorUITreeDeselect(int id, const std::vector<int>& path);
void editorUITreeRefresh(int id);
int editorUITreeGetSelection(int id, std::vector<int>* paths, int max);
// The tree's visible rows (depth and name), for the tests and the drawing.
int editorUITreeRows(int id, std::vector<std::pair<int, std::string>>* rows);
void editorUITreeClickRow(int id, int row);
int editorUIAddMeter(int handle, int count, EditorUIMeterFn valueFn);
int editorUIAddColorSwatches(int handle, uint8_t* colourA, uint8_t* colourB);
int editorUIAddHueBar(int handle, float* hue);
int editorUIAddSatValSquare(int handle, float* hsv);
// The colour picker's update, the hue bar's and the square's change callback.
void editorUISetColourPickerUpdate(EditorUIChangeFn update);
// Drawn button width for n buttons (three in 300 are 90 each).
float editorUIButtonWidth(int contentWidth, int count);
