// The tab control: a strip of tabs above or beside a pane, each a label and an opaque value of
// the owner's. Drawn each frame; clicks, right clicks, an overflowing strip's arrows, hovering
// a drag over a tab, and dragging tabs within a control or to another of the same group.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CBox;
struct ContextMenu;
struct UITabControl;
struct WindowState;

struct UITab {
    std::string label;  // a message key unless the control has a drag group
    void* data;
    UITabControl* owner;
    uint32_t colour;         // 0: the control's inactive colour
    uint32_t currentColour;  // 0: the control's active colour
};

using UITabSelectFn = void (*)(void* data);
using UITabMoveFn = void (*)(UITab* tab, UITab* other);
using UITabTextColourFn = uint32_t (*)(void* data, int isCurrent);  // the label's colour
using UITabFreeFn = void (*)(UITab* tab);

struct UITabControl {
    std::vector<UITab*> tabs;  // owned, in display order
    int current;
    int firstVisible;
    int lastCurrent;
    int dragGroup;  // 0: no dragging; labels verbatim otherwise
    int iterIndex;
    WindowState* window;
    ContextMenu* contextMenu;
    float stripLength;
    float stripThickness;
    int hoverSelect;
    int hoverTab;         // -1 none
    uint32_t hoverStart;  // milliseconds
    uint8_t hoverSeen;
    UITabSelectFn onSelect;
    UITabMoveFn onMove;
    UITabTextColourFn onTextColour;
    UITabFreeFn onFree;
};

// The interface drag's object type of a dragged tab.
inline constexpr int kTrayObjTab = 8;
inline constexpr uint32_t kTabHoverSelectMs = 400;

UITabControl* uiTabControlCreate(UITabTextColourFn onTextColour, int dragGroup, UITabSelectFn onSelect,
                                 UITabMoveFn onMove, UITabFreeFn onFree, ContextMenu* contextMenu, int hoverSelect);
UITabControl* uiTabControlCreateMenu(ContextMenu* contextMenu, UITabFreeFn onFree, int dragGroup,
                                     UITabSelectFn onSelect, UITabMoveFn onMove, UITabTextColourFn onTextColour);
void uiTabControlDestroy(UITabControl* tc);
void uiTabControlSetSelectCallback(UITabControl* tc, UITabSelectFn onSelect);
void uiTabControlSetWindow(UITabControl* tc, int windowId);

void uiTabControlAdd(UITabControl* tc, const char* label, void* data);
int uiTabControlAddColoured(UITabControl* tc, const char* label, void* data, uint32_t colour);  // index, -1
// The control keeps a copy of text as the tab's data (freed with the tab by uiTabFreeText).
void uiTabControlAddText(UITabControl* tc, const char* label, const char* text);
UITab* uiTabNew(const char* label, void* data, UITabControl* owner);
UITab* uiTabNewColoured(const char* label, void* data, UITabControl* owner, uint32_t colour);
UITab* uiTabNewText(const char* label, const char* text, UITabControl* owner);
void uiTabFree(UITab* tab);
void uiTabFreeText(UITab* tab);

void uiTabControlRename(void* data, UITabControl* tc, const char* label);
void uiTabControlRemoveByData(void* data, UITabControl* tc);
int uiTabControlRemoveByName(const char* label, UITabControl* tc);  // 1: it was the current one
void uiTabControlClear(UITabControl* tc);

void uiTabMove(UITabControl* tc, UITab* tab);
int uiTabControlMoveByData(void* data, UITabControl* tc, UITabControl* from);
void uiTabControlTakeAll(std::vector<UITab*>* target, UITabControl* from);
void uiTabSwap(UITab* a, UITab* b);

void uiTabControlSelectByData(UITabControl* tc, void* data);
void uiTabControlSelectByName(UITabControl* tc, const char* label);
int uiTabControlSetCurrentByData(UITabControl* tc, void* data);
int uiTabControlGetCurrentIndex(const UITabControl* tc);
void* uiTabControlGetCurrentData(const UITabControl* tc);
int uiTabControlNext(UITabControl* tc);
int uiTabControlPrev(UITabControl* tc);
int uiTabControlHasData(const UITabControl* tc, void* data);

void* uiTabControlFirstData(UITabControl* tc);
void* uiTabControlNextData(UITabControl* tc);
void* uiTabControlLastData(const UITabControl* tc);
int uiTabControlCount(const UITabControl* tc);
const char* uiTabControlLabel(const UITabControl* tc, int index);

float uiTabControlStripLength(const UITabControl* tc);
float groupTabStripThickness();
void baseInventorySetTab(int index);

int uiTabControlCanDrop(const UITabControl* tc, const UITab* dragged);
int uiTabControlDragHover(UITabControl* tc, const CBox* box, int tab);
void uiTabControlDragHoverEnd(UITabControl* tc);
// The tab dragged by the interface's drag (a type-8 object), or null.
UITab* uiTabDragged();
// Starts the interface drag of a tab.
void uiTabDragObject(UITab* tab);

void* drawTabControl(UITabControl* tc, float x, float y, float z, float width, float height, float scale,
                     uint32_t inactiveColour, uint32_t activeColour, int vertical);

// The context-menu display a right click opens (at x, y with the alignments, for the data);
// null restores the context menus' own.
using UITabMenuOpenFn = void (*)(ContextMenu* menu, float x, float y, int alignX, int alignY, void* data);
void uiTabControlSetMenuOpener(UITabMenuOpenFn open);
// The millisecond clock of the hover select (null: the system's monotonic one).
void uiTabControlSetClock(uint32_t (*milliseconds)());
void uiTabControlResetForTests();
