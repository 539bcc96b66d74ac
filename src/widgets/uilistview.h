// The multi-column list of the social and search windows: a header of captioned, sortable and
// resizable columns over rows the owner draws through a row callback. The list keeps the items
// (the owner's pointers), a hit box per item, the selection, the hover, the sort state and the
// column widths; widths of eight named columns are saved on the server between logins.
#pragma once

#include "widgets/uibox.h"
#include "widgets/uiscrollbar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr uint32_t kListSelectable = 1u << 0;
inline constexpr uint32_t kListHoverable = 1u << 1;
inline constexpr uint32_t kListRowClicked = 1u << 2;  // set by the list, cleared by the owner
inline constexpr uint32_t kListMouse = 1u << 3;

inline constexpr int kListRowHeight = 23;
inline constexpr int kListSavedWidths = 8;
inline constexpr float kListColumnMinWidth = 10;
inline constexpr float kListColumnGap = 20;  // beside each divider
inline constexpr char kListHandleColumn[] = "UserHandleColumn";

struct ListViewColumn {
    std::string name;     // compared without case
    std::string caption;  // a message key
    float minWidth = 0, maxWidth = 0, width = 0, dragAnchor = 0;
    uint8_t resizable = 0, resizing = 0, hidden = 0;
};

struct ListViewHeader {
    std::vector<std::unique_ptr<ListViewColumn>> columns;
    int sortColumn = -1;
    uint32_t width = 0;
    uint32_t minWidth = 0;
    uint32_t colour = 0xFFFFFFFFu;
};

struct UIListView;
using ListViewCompare = int (*)(const void* a, const void* b);
// Draws one row at (x, y), z; box is the list's clip box.
using ListViewRowFn = UIBox (*)(UIBox box, UIListView* list, float x, float y, float z, uint32_t userData, void* item,
                                int index);

struct UIListView {
    std::unique_ptr<ListViewHeader> header;
    std::vector<void*> items;  // the owner's
    uint32_t userData = 0;
    std::vector<UIBox*> itemBoxes;  // pooled, same index as items
    void* selected = nullptr;
    void* hovered = nullptr;
    ListViewRowFn rowCallback = nullptr;
    std::vector<ListViewCompare> compare;  // by column index
    int sortDescending = 0;
    uint32_t minHeight = 0;
    uint32_t height = 0;
    int rowHeight = kListRowHeight;
    int scrollOffset = 0;
    ScrollBar scrollBar{};
    uint32_t flags = kListMouse;
    float scale = 1;
    uint32_t colour = 0xFFFFFFFFu;
};

struct ListViewHeaderIter {
    ListViewHeader* header;
    int index;
    ListViewColumn* column;
    float x;
    float columnWidth;
    float extraWidth;
    float leftWidth, rightWidth, dividerWidth;
};

UIListView* listViewCreate();
void listViewDestroy(UIListView* list);
int listViewAddItem(UIListView* list, void* item);
int listViewFindItem(const UIListView* list, const void* item);
void listViewClear(UIListView* list);
int listViewSelectIndex(int index, UIListView* list);
// The item and its box leave the list (the selection and hover with them).
void listViewRemoveItem(UIListView* list, const void* item);
void friendListRemoveItem(void* item);
// Whether the selected row was right-clicked this frame (its box from the last display).
bool listViewRightClickedSelected(const UIListView* list);
void listViewSetSelectable(UIListView* list, int on);
void listViewSetHoverable(UIListView* list, int on);
void listViewSetMouse(UIListView* list, int on);
void listViewSetScale(UIListView* list, float scale);
void listViewSetColour(UIListView* list, uint32_t colour);
void listViewSetHeaderColour(UIListView* list, uint32_t colour);

int listViewSetHeight(UIListView* list, uint32_t height);
int listViewSetMinHeight(UIListView* list, uint32_t height);
uint32_t listViewGetViewHeight(const UIListView* list);
int listViewResetRowHeight(UIListView* list);
float listViewGetHeight(const UIListView* list);
float listViewHeaderHeight(const UIListView* list);
float headerBarHeight();
float listViewArrowHeight(const UIListView* list);

int listViewAddColumn(ListViewHeader* header, const char* name, const char* caption, float minWidth, float maxWidth,
                      int resizable);
int listViewAddColumnAutoWidth(const char* caption, ListViewHeader* header, const char* name, float width);
int listViewFindColumn(const char* name, const ListViewHeader* header);
float listViewHeaderWidth(const ListViewHeader* header);
void listViewFitWidth(ListViewHeader* header);
int listViewSetMinWidth(ListViewHeader* header, uint32_t width);
void listViewSetWidth(uint32_t width, ListViewHeader* header);
void listViewSetHandleColumnWidth(ListViewHeader* header, float width);
void listViewSetHandleColumnCaption(ListViewHeader* header, const char* caption);

int listViewSetColumnSort(const char* name, UIListView* list, ListViewCompare compare);
void listViewSort(UIListView* list, ListViewCompare compare, int descending);
void listViewResort(UIListView* list);

// The saved widths: into the bound columns (each kept within its limits), and back.
void listViewLoadColumnWidths();
void listViewSaveColumnWidths();
// The table as it goes to and comes from the server; set copies all eight and loads them.
void listViewGetSavedWidths(int out[kListSavedWidths]);
void listViewSetSavedWidths(const int widths[kListSavedWidths]);

void listViewHeaderIterBegin(ListViewHeader* header, ListViewHeaderIter* it);
int listViewHeaderIterNext(ListViewHeaderIter* it, float scale);

void listViewDisplay(UIListView* list, float x, float y);
void listViewDisplayItems(UIListView* list, float x, float y, float z);
// The header and rows in the area (screen units), with a scroll bar at its right edge while
// the rows are taller than it; *scroll keeps the offset between frames (0 without a bar).
void listViewDisplayScrolled(UIListView* list, int* scroll, float x, float y, float z, float width, float height,
                             float scale);

bool listViewResizing();  // a column of some list is being resized
void listViewResetForTests();
