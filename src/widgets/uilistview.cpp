// The list view.
#include "widgets/uilistview.h"
#include "core/standin.h"

#include "core/language/msgformat.h"
#include "graphics/atlas.h"
#include "protocol/playersettings.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "widgets/uiclipper.h"
#include "widgets/uicursor.h"
#include "widgets/uimouse.h"
#include "widgets/uiownerhooks.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

// Builds multi-column lists, sorts their rows, and each frame takes their mouse input and draws
// them. Input goes first: listViewDisplay tests clicks against the row boxes that
// listViewDisplayItems stored at the previous draw, then the drawing pass stores new ones. Both
// passes place columns with the same header iterator, so click areas and drawn columns agree.
// Column widths also flow through a program-wide table: a resizable column binds to its entry by
// name, a finished drag copies bound widths into the table and sends it, and widths received from
// the server go back out to the bound columns.
static_assert(kListSavedWidths == kDividerCount, "the saved widths are the dividers the server keeps");

namespace {

// One saved width and the live column that currently shows it. An entry with no bound column still
// keeps its number, so it goes back to the server unchanged.
struct SavedWidth {
    int width;
    const char* name;
    // Not owned. listViewDestroy clears it through unbind before the column is freed; otherwise
    // the next load or save would follow a dangling pointer.
    ListViewColumn* bound;
};

constexpr int kSavedWidthStart = 100;
// The order is the order of the integers exchanged in listViewGetSavedWidths and
// listViewSetSavedWidths, so moving an entry would hand stored widths to a different column.
SavedWidth s_saved[kListSavedWidths] = {
    {kSavedWidthStart, "SG Name", nullptr},      {kSavedWidthStart, "SG Zone", nullptr},
    {kSavedWidthStart, "SG Title", nullptr},     {kSavedWidthStart, "EmailFrom", nullptr},
    {kSavedWidthStart, "EmailSubject", nullptr}, {kSavedWidthStart, "FriendName", nullptr},
    {kSavedWidthStart, "Name", nullptr},         {kSavedWidthStart, "Map", nullptr},
};

// Program-wide: one column of one list is resized at a time.
bool s_resizing = false;

AtlasTex* art(const char* name) { return uiArt(name); }

// Compares without case; a null name matches nothing.
bool sameName(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

// Width of the translated caption at scale 1, or of the raw key when no translation comes back.
// Null and empty captions measure 0.
float captionWidth(const char* caption) {
    if (!caption || !*caption) return 0;
    const char* shown = localizedPrintf(caption);
    return uiTextWidth(kUiFontDefault, 1, shown ? shown : caption);
}

// A received or saved width never leaves its column's limits (the server's copy is outside
// input and may hold anything a packed integer carries).
float clampWidth(const ListViewColumn* c, float w) {
    // NaN and infinities fall back to the minimum, because the comparisons below could let a NaN
    // through.
    if (!std::isfinite(w)) w = c->minWidth;
    // The minimum wins when the limits cross. With limits 100 to 300, 5000 becomes 300 and -7
    // becomes 100; with minimum 80 and maximum 40, the result is 80.
    return std::max(c->minWidth, std::min(w, std::max(c->minWidth, c->maxWidth)));
}

void unbind(const ListViewColumn* c) {
    for (SavedWidth& s : s_saved)
        if (s.bound == c) s.bound = nullptr;
}

bool hasCompare(const UIListView* list) {
    for (ListViewCompare c : list->compare)
        if (c) return true;
    return false;
}

// The comparator array may be shorter than the column list, and the sort column may be -1; both
// give null, which callers take as "not sortable".
ListViewCompare compareFor(const UIListView* list, int column) {
    return column >= 0 && column < int(list->compare.size()) ? list->compare[size_t(column)] : nullptr;
}

// Fills a rectangle by stretching the white texture to w by h screen units.
void stripe(float x, float y, float z, float w, float h, uint32_t rgba) {
    AtlasTex* white = uiArtWhite();
    displaySpriteClipped(white, x, y, z, artStretchX(w, white), artStretchY(h, white), rgba);
}

// Three pieces along a length: left, stretched middle, right.
void threePieces(AtlasTex* l, AtlasTex* m, AtlasTex* r, float x, float y, float z, float length, float scale,
                 uint32_t rgba) {
    // The end caps keep their proportions and the middle takes the rest: length 100 with caps of 8
    // at scale 1 leaves 84. A length shorter than both caps gives a middle of 0, not a negative
    // stretch.
    const float lw = artWidth(l) * scale, rw = artWidth(r) * scale;
    displaySpriteClipped(l, x, y, z, scale, scale, rgba);
    displaySpriteClipped(m, x + lw, y, z, artStretchX(std::max(0.0f, length - lw - rw), m), scale, rgba);
    displaySpriteClipped(r, x + length - rw, y, z, scale, scale, rgba);
}

int mouseX() {
    int x = 0, y = 0;
    mouseGetPos(&x, &y);
    return x;
}

struct Arrow {
    AtlasTex* tex;
    CBox box;
};

// The sort column's arrow, centred on the column, its top 2 units above the bar's bottom.
Arrow sortArrow(const UIListView* list, float colX, float colW, float y) {
    AtlasTex* tex = art(list->sortDescending ? "Jelly_arrow_down.tga" : "Jelly_arrow_up.tga");
    const float s = list->scale, w = artWidth(tex) * s, h = artHeight(tex) * s;
    const float top = y + headerBarHeight() * s - 2 * s;
    Arrow a{tex, {}};
    BuildCBox(&a.box, colX + (colW - w) * 0.5f, top, w, h);
    return a;
}

// Draws the resize handle right of a column and runs the drag from press to release. It changes
// the column's width while the header is being drawn, so it has to be called each frame for a drag
// to progress and end.
void drawGrip(ListViewColumn* c, float gx, float y, float z, float s) {
    const float bar = headerBarHeight();
    // The hit area is 13 screen units wide at any scale, so the thin line stays easy to grab.
    CBox grip{gx - 6, y, gx + 7, y + bar * s};
    // While some column is being dragged, other grips neither light up nor start a drag as the
    // mouse passes over them.
    const bool over = !s_resizing && mouseCollision(&grip);
    const uint32_t line = c->resizing ? 0x0000FFAAu : over ? 0x0000FF44u : 0x00000088u;
    stripe(gx, y + 7 * s, z + 6, s, (bar - 14) * s, line);
    if (over || c->resizing) {
        const uint32_t notch = c->resizing ? 0xFFFFFFAAu : 0xFFFFFF44u;
        // During a drag, the notches on a side disappear once the width has reached its limit in
        // that direction.
        const bool right = !c->resizing || c->width < c->maxWidth;
        const bool left = !c->resizing || c->width > c->minWidth;
        // Each notch line is 4 units shorter than the one before and starts 2 lower, so they taper
        // evenly about the middle. A bar 30 high gives lengths 12, 8 and 4, and the fourth, at 0,
        // ends the loop.
        for (int k = 1; k <= 4; ++k) {
            const float len = (bar - 14 - 4.0f * float(k)) * s;
            if (len <= 0) break;
            const float top = y + (7 + 2.0f * float(k)) * s;
            if (right) stripe(gx + float(k) * s, top, z + 6, s, len, notch);
            if (left) stripe(gx - float(k) * s, top, z + 6, s, len, notch);
        }
    }
    if (!s_resizing && mouseDragHit(&grip)) {
        s_resizing = true;
        c->resizing = 1;
        cursorShowSystem(false);
        // Remembers the mouse position minus the width, so the column doesn't jump when grabbed.
        // Pressing at 340 on a width of 100 stores 240; moving to 365 then gives 125.
        c->dragAnchor = float(mouseX()) - c->width;
    }
    if (c->resizing) {
        c->width = std::max(c->minWidth, std::min(float(mouseX()) - c->dragAnchor, c->maxWidth));
        // The release is noticed by polling the button, so it ends the drag wherever the mouse is
        // by then.
        if (!mouseIsDown(kMouseButtonLeft)) {
            cursorShowSystem(true);
            c->resizing = 0;
            s_resizing = false;
            // Must come before the table is read below: it copies the new width from the column
            // into the table, and without it the old width would be sent.
            listViewSaveColumnWidths();
            int widths[kListSavedWidths];
            listViewGetSavedWidths(widths);
            uiNet_sendDividers(widths);
        }
    }
}

}  // namespace

// ---- Creation and items

UIListView* listViewCreate() {
    auto* list = new UIListView{};
    list->header = std::make_unique<ListViewHeader>();
    // Only the bar counts here, as a new list has no comparators and so no arrow row. The height
    // itself starts at 0 until listViewSetHeight is called.
    list->minHeight = uint32_t(headerBarHeight());
    return list;
}

void listViewDestroy(UIListView* list) {
    if (!list) return;
    for (const auto& c : list->header->columns) {
        // Destroying a list in mid-drag has to end the drag here. The flag is shared by all lists,
        // so leaving it set would block resizing everywhere and keep the system cursor hidden.
        if (c->resizing) {
            s_resizing = false;
            cursorShowSystem(true);
        }
        unbind(c.get());
    }
    // The boxes are returned to their pool; the items belong to the owner and are left alone.
    for (UIBox* b : list->itemBoxes) uiBoxFree(b);
    delete list;
}

int listViewAddItem(UIListView* list, void* item) {
    if (!list) return -1;
    // Items and boxes grow together, since index i in one must describe index i in the other. The
    // new box is filled at the next draw.
    list->items.push_back(item);
    list->itemBoxes.push_back(uiBoxAlloc());
    return int(list->items.size()) - 1;
}

// Compares pointers, not contents, and gives the first match, or -1 for a missing item or a null
// list.
int listViewFindItem(const UIListView* list, const void* item) {
    if (!list) return -1;
    for (size_t i = 0; i < list->items.size(); ++i)
        if (list->items[i] == item) return int(i);
    return -1;
}

// Empties the rows but keeps the columns, the sort state and the scroll offset. Selection and
// hover are dropped because they point at items the owner may now free.
void listViewClear(UIListView* list) {
    if (!list) return;
    list->items.clear();
    for (UIBox* b : list->itemBoxes) uiBoxFree(b);
    list->itemBoxes.clear();
    list->selected = nullptr;
    list->hovered = nullptr;
}

int listViewSelectIndex(int index, UIListView* list) {
    if (!list) return 0;
    // An index out of range, such as -1, clears the selection and returns 0.
    const bool inside = index >= 0 && index < int(list->items.size());
    list->selected = inside ? list->items[size_t(index)] : nullptr;
    return inside ? 1 : 0;
}

// The item pointer is compared but not read. An unknown item or a null list leaves everything as
// it was.
void listViewRemoveItem(UIListView* list, const void* item) {
    const int i = listViewFindItem(list, item);
    if (i < 0) return;
    list->items.erase(list->items.begin() + i);
    uiBoxFree(list->itemBoxes[size_t(i)]);
    list->itemBoxes.erase(list->itemBoxes.begin() + i);
    if (list->selected == item) list->selected = nullptr;
    if (list->hovered == item) list->hovered = nullptr;
}

void friendListRemoveItem(void* item) {
    const WidgetOwnerHooks& hooks = widgetOwnerHooks();
    // The list comes from the owner's hook; a null one ends in listViewFindItem's -1 and nothing
    // is removed.
    listViewRemoveItem(VTR_CALL_HOOK(hooks, friendsList), item);
}

bool listViewRightClickedSelected(const UIListView* list) {
    const int i = list ? listViewFindItem(list, list->selected) : -1;
    if (i < 0 || size_t(i) >= list->itemBoxes.size() || !list->itemBoxes[size_t(i)]) return false;
    CBox box;
    uiBoxToCorners(list->itemBoxes[size_t(i)], &box);
    return mouseClickHit(&box, kMouseButtonRight);
}

// Turning this off also drops the current selection.
void listViewSetSelectable(UIListView* list, int on) {
    if (!list) return;
    if (on) list->flags |= kListSelectable;
    else list->flags &= ~kListSelectable, list->selected = nullptr;
}

void listViewSetHoverable(UIListView* list, int on) {
    if (!list) return;
    if (on) list->flags |= kListHoverable;
    else list->flags &= ~kListHoverable, list->hovered = nullptr;
}

// Affects the rows; clicks on sortable headers are handled before this flag is looked at.
void listViewSetMouse(UIListView* list, int on) {
    if (!list) return;
    if (on) list->flags |= kListMouse;
    else list->flags &= ~kListMouse;
}

void listViewSetScale(UIListView* list, float scale) {
    if (list) list->scale = scale;
}

// Sets the header's colour too, so a separate header colour must be set after this call.
void listViewSetColour(UIListView* list, uint32_t colour) {
    if (!list) return;
    list->colour = colour;
    list->header->colour = colour;
}

void listViewSetHeaderColour(UIListView* list, uint32_t colour) {
    if (list) list->header->colour = colour;
}

// ---- Sizes

int listViewSetHeight(UIListView* list, uint32_t height) {
    // A height below the minimum is refused, not raised: the old height stays and 0 is returned.
    if (!list || height < list->minHeight) return 0;
    list->height = height;
    return 1;
}

int listViewSetMinHeight(UIListView* list, uint32_t height) {
    // The minimum can't go below the header, which is taller once a column has a comparator.
    if (!list || float(height) < listViewHeaderHeight(list)) return 0;
    list->minHeight = height;
    return 1;
}

uint32_t listViewGetViewHeight(const UIListView* list) { return list ? list->height : 0; }

int listViewResetRowHeight(UIListView* list) {
    if (!list) return 0;
    list->rowHeight = kListRowHeight;
    return list->rowHeight;
}

// Full height of header and rows at scale 1, regardless of the visible height: ten rows of 23 add
// 230 to the header. listViewDisplayScrolled applies the scale.
float listViewGetHeight(const UIListView* list) {
    if (!list) return 0;
    const float header = listViewHeaderHeight(list);
    if (list->items.empty() || list->itemBoxes.empty()) return header;
    return header + float(list->items.size()) * float(list->rowHeight);
}

float headerBarHeight() {
    return std::max({artHeight(art("Headerbar_L.tga")), artHeight(art("Headerbar_Mid.tga")),
                     artHeight(art("Headerbar_R.tga"))});
}

// The header reserves room for the arrow as soon as one column has a comparator, whether or not
// the list is sorted by it.
float listViewArrowHeight(const UIListView* list) {
    if (!list || !hasCompare(list)) return 0;
    return std::max(artHeight(art("Jelly_arrow_up.tga")), artHeight(art("Jelly_arrow_down.tga")));
}

float listViewHeaderHeight(const UIListView* list) { return headerBarHeight() + listViewArrowHeight(list); }

// ---- Columns

int listViewAddColumn(ListViewHeader* header, const char* name, const char* caption, float minWidth, float maxWidth,
                      int resizable) {
    if (!header || !name) return 0;
    auto c = std::make_unique<ListViewColumn>();
    c->name = name;
    c->caption = caption ? caption : "";
    const float cw = captionWidth(caption);
    // The caption always fits: a requested minimum of 50 with a caption 72 wide gives 72. The
    // maximum is stored as given, and the minimum wins where the two conflict.
    c->minWidth = std::max({minWidth, kListColumnMinWidth, cw});
    c->maxWidth = maxWidth;
    // May start below the minimum; the header iterator raises it at the first pass.
    c->width = cw;
    c->resizable = resizable ? 1 : 0;
    if (resizable) {
        // A resizable column whose name is in the table takes the saved width, within its limits.
        // If two live columns share a name, the later one takes over the entry.
        for (SavedWidth& s : s_saved) {
            if (!sameName(c->name, s.name)) continue;
            s.bound = c.get();
            c->width = clampWidth(c.get(), float(s.width));
            break;
        }
    }
    header->columns.push_back(std::move(c));
    return 1;
}

// Fixed column whose maximum is twice the larger of the requested width and the caption: 60 with a
// caption of 40 gives 120.
int listViewAddColumnAutoWidth(const char* caption, ListViewHeader* header, const char* name, float width) {
    return listViewAddColumn(header, name, caption, width, std::max(2 * width, 2 * captionWidth(caption)), 0);
}

int listViewFindColumn(const char* name, const ListViewHeader* header) {
    if (!header || !name) return -1;
    for (size_t i = 0; i < header->columns.size(); ++i)
        if (sameName(header->columns[i]->name, name)) return int(i);
    return -1;
}

float listViewHeaderWidth(const ListViewHeader* header) {
    if (!header) return 0;
    float sum = 0;
    for (const auto& c : header->columns) sum += c->width;
    const size_t n = header->columns.size();
    // The gaps match the step the iterator takes between columns. The n > 1 test also keeps the
    // unsigned n - 1 from wrapping around on an empty header.
    const float gaps = n > 1 ? float(n - 1) * (artWidth(art("Headerbar_VertDivider_Mid.tga")) + kListColumnGap) : 0;
    return sum + gaps + artWidth(art("Headerbar_L.tga")) + artWidth(art("Headerbar_R.tga"));
}

void listViewFitWidth(ListViewHeader* header) {
    if (header) header->minWidth = uint32_t(listViewHeaderWidth(header));
}

int listViewSetMinWidth(ListViewHeader* header, uint32_t width) {
    if (!header || float(width) < listViewHeaderWidth(header)) return 0;
    header->minWidth = width;
    return 1;
}

void listViewSetWidth(uint32_t width, ListViewHeader* header) {
    if (!header) return;
    // A single column may shrink below the minimum and takes the minimum down with it; with more
    // columns the request is raised. At a minimum of 300, asking for 200 gives 200 in the first
    // case and 300 in the second.
    if (width < header->minWidth) {
        if (header->columns.size() == 1) header->minWidth = width;
        else width = header->minWidth;
    }
    header->width = width;
}

void listViewSetHandleColumnWidth(ListViewHeader* header, float width) {
    const int i = listViewFindColumn(kListHandleColumn, header);
    if (i >= 0) header->columns[size_t(i)]->width = width;
}

void listViewSetHandleColumnCaption(ListViewHeader* header, const char* caption) {
    const int i = listViewFindColumn(kListHandleColumn, header);
    if (i < 0) return;
    ListViewColumn* c = header->columns[size_t(i)].get();
    c->caption = caption ? caption : "";
    c->width = std::max(float(header->minWidth), captionWidth(caption));
}

// ---- Sorting

int listViewSetColumnSort(const char* name, UIListView* list, ListViewCompare compare) {
    if (!list) return 0;
    const int i = listViewFindColumn(name, list->header.get());
    if (i < 0) return 0;
    // Grows the array just far enough, with null for the columns in between, which stay
    // unsortable.
    if (int(list->compare.size()) <= i) list->compare.resize(size_t(i) + 1, nullptr);
    list->compare[size_t(i)] = compare;
    // The first comparator set picks the sort column, but the rows are not reordered until
    // listViewResort or a header click.
    if (compare && list->header->sortColumn < 0) list->header->sortColumn = i;
    return 1;
}

void listViewSort(UIListView* list, ListViewCompare compare, int descending) {
    if (!list || !compare) return;
    // Stable, so equal rows keep their order. Descending swaps the test instead of reversing the
    // result, which keeps ties in order there too. The boxes stay put, as they belong to row
    // positions and not to items.
    std::stable_sort(list->items.begin(), list->items.end(), [&](void* a, void* b) {
        const int r = compare(a, b);
        return descending ? r > 0 : r < 0;
    });
}

void listViewResort(UIListView* list) {
    if (!list) return;
    listViewSort(list, compareFor(list, list->header->sortColumn), list->sortDescending);
}

// ---- Saved widths

void listViewLoadColumnWidths() {
    for (SavedWidth& s : s_saved)
        if (s.bound) s.bound->width = clampWidth(s.bound, float(s.width));
}

// Fractions are cut off, so 120.7 is saved as 120.
void listViewSaveColumnWidths() {
    for (SavedWidth& s : s_saved)
        if (s.bound) s.width = int(s.bound->width);
}

void listViewGetSavedWidths(int out[kListSavedWidths]) {
    for (int i = 0; i < kListSavedWidths; ++i) out[i] = s_saved[i].width;
}

void listViewSetSavedWidths(const int widths[kListSavedWidths]) {
    for (int i = 0; i < kListSavedWidths; ++i) s_saved[i].width = widths[i];
    listViewLoadColumnWidths();
}

// ---- Header iteration

void listViewHeaderIterBegin(ListViewHeader* header, ListViewHeaderIter* it) {
    // Starts before the first column, at the left cap's width. Positions are unscaled and relative
    // to the header; callers multiply by the scale and add the list's x.
    const float l = artWidth(art("Headerbar_L.tga"));
    *it = {header, -1, nullptr, l, 0, 0, l, artWidth(art("Headerbar_R.tga")),
           artWidth(art("Headerbar_VertDivider_Mid.tga"))};
}

// Steps to the next visible column and returns 0 at the end. It also writes the column's width, so
// running it is what enforces the limits.
int listViewHeaderIterNext(ListViewHeaderIter* it, float scale) {
    if (!it || !it->header) return 0;
    const auto& cols = it->header->columns;
    int next = it->index + 1;
    while (next < int(cols.size()) && cols[size_t(next)]->hidden) ++next;
    if (next >= int(cols.size())) return 0;
    // Moves past the previous visible column, so hidden ones take no room. The first column has
    // none before it and stays at the left cap.
    if (it->column) it->x += it->columnWidth + it->dividerWidth + kListColumnGap;
    it->index = next;
    ListViewColumn* c = cols[size_t(next)].get();
    it->column = c;
    if (cols.size() == 1) {
        // A lone column fills the header apart from the selected-state caps: 400 wide with two
        // caps of 6 at scale 1 gives 388.
        const float sel = artWidth(art("Headerbar_selected_L.tga")) + artWidth(art("Headerbar_selected_R.tga"));
        c->width = float(it->header->width) - sel * scale;
    } else {
        c->width = std::max(c->minWidth, std::min(c->width, std::max(c->minWidth, c->maxWidth)));
    }
    it->columnWidth = c->width;
    return 1;
}

// ---- Per frame

void listViewDisplay(UIListView* list, float x, float y) {
    // Handles one frame of input: first header clicks, which may reorder the rows, then row hover
    // and selection.
    if (!list) return;
    const float s = list->scale;
    ListViewHeader* header = list->header.get();
    if (hasCompare(list)) {
        ListViewHeaderIter it{};
        listViewHeaderIterBegin(header, &it);
        int shown = 0;
        const int count = int(header->columns.size());
        while (listViewHeaderIterNext(&it, s)) {
            const float colX = x + it.x * s, colW = it.columnWidth * s;
            const bool first = shown++ == 0;
            const bool last = it.index == count - 1 && count >= 2;
            // Each area reaches 10 units into the gap on either side, except at the header's outer
            // ends. A middle column at 100, 80 wide, takes clicks from 90 to 190 at scale 1.
            CBox area{colX - (first ? 0 : 10 * s), y, colX + colW + (last ? 0 : 10 * s), y + headerBarHeight() * s};
            bool hit = mouseClickHit(&area, kMouseButtonLeft);
            // The arrow hangs below the bar, outside the area above, so it needs its own test.
            if (!hit && it.index == header->sortColumn) {
                Arrow a = sortArrow(list, colX, colW, y);
                hit = mouseClickHit(&a.box, kMouseButtonLeft);
            }
            if (hit && compareFor(list, it.index)) {
                // Clicking the current sort column flips the direction; clicking another one sorts
                // by it and keeps the direction.
                if (it.index == header->sortColumn) list->sortDescending = !list->sortDescending;
                header->sortColumn = it.index;
                listViewResort(list);
                uiMouseCaptured = 1;
            }
        }
    }
    if (!(list->flags & kListMouse)) return;
    const float bottom = y + float(list->height);
    // The min keeps the rectangle from turning inside out when the list is shorter than its
    // header.
    CBox rows{x, std::min(y + listViewHeaderHeight(list), bottom), x + float(header->width), bottom};
    list->hovered = nullptr;
    // Rows scrolled out of view still have boxes, so without this test a click on the header or
    // below the list could select one.
    if (!mouseCollision(&rows)) return;
    for (size_t i = 0; i < list->itemBoxes.size() && i < list->items.size(); ++i) {
        CBox box{};
        uiBoxToCorners(list->itemBoxes[i], &box);
        // A press or a release on a row selects it and raises the flag, which stays up until the
        // owner clears it.
        if (mouseUpHit(&box, kMouseButtonLeft) || mouseClickHit(&box, kMouseButtonLeft)) {
            list->selected = list->items[i];
            list->flags |= kListRowClicked;
        }
        if (mouseCollision(&box)) list->hovered = list->items[i];
    }
}

void listViewDisplayItems(UIListView* list, float x, float y, float z) {
    if (!list || !list->rowCallback) return;
    const float s = list->scale;
    ListViewHeader* header = list->header.get();
    const float bar = headerBarHeight();
    const float headerH = listViewHeaderHeight(list);
    const float headerW = float(header->width);

    // Header bar.
    threePieces(art("Headerbar_L.tga"), art("Headerbar_Mid.tga"), art("Headerbar_R.tga"), x, y, z + 1, headerW, s,
                header->colour | 0xFFu);
    AtlasTex* selL = art("Headerbar_selected_L.tga");
    AtlasTex* selR = art("Headerbar_selected_R.tga");
    ListViewHeaderIter it{};
    listViewHeaderIterBegin(header, &it);
    std::vector<std::pair<float, float>> shownColumns;  // x, width
    while (listViewHeaderIterNext(&it, s)) {
        ListViewColumn* c = it.column;
        const float colX = x + it.x * s, colW = it.columnWidth * s;
        shownColumns.emplace_back(colX, colW);
        if (it.index == header->sortColumn)
            threePieces(selL, art("Headerbar_selected_Mid.tga"), selR, colX - artWidth(selL) * s, y, z + 2,
                        colW + (artWidth(selL) + artWidth(selR)) * s, s, header->colour | 0xFFu);
        // A drag changes the column's width here, but the iterator has already recorded the old
        // one, so the columns after it keep their places for the rest of this pass.
        if (c->resizable) drawGrip(c, colX + colW + 10 * s + 1, y, z, s);
        const char* caption = c->caption.empty() ? "" : localizedPrintf(c->caption.c_str());
        uiTextPrint(kUiFontDefault, colX + colW / 2, y + bar * s / 2 + s, z + 3, s, s, kUiPrintCentre, 0xFFFFFFFFu,
                    0xFFFFFFFFu, caption ? caption : "");
    }

    // Dividers.
    AtlasTex* mid = art("Headerbar_VertDivider_Mid.tga");
    AtlasTex* foot = art("Headerbar_VertDivider_Bottom.tga");
    // Takes the list's red, green and blue, with a fixed alpha of 0x50.
    const uint32_t dividerColour = (list->colour & 0xFFFFFF00u) | 0x50u;
    const float top = y + headerH * s - 4 * s;
    const float length = float(list->height) - headerH - artHeight(foot) * s + 4 * s;
    for (const auto& [colX, colW] : shownColumns) {
        (void)colW;
        const float dx = colX - 10 * s;
        displaySpriteClipped(mid, dx, top, z, s, artStretchY(std::max(0.0f, length), mid), dividerColour);
        displaySpriteClipped(foot, dx, top + std::max(0.0f, length), z, s, s, dividerColour);
    }

    // Sort arrow.
    const int sc = header->sortColumn;
    if (compareFor(list, sc)) {
        ListViewHeaderIter a{};
        listViewHeaderIterBegin(header, &a);
        while (listViewHeaderIterNext(&a, s)) {
            if (a.index != sc) continue;
            Arrow arrow = sortArrow(list, x + a.x * s, a.columnWidth * s, y);
            displaySpriteClipped(arrow.tex, arrow.box.lx, arrow.box.ly, z, s, s, list->colour);
        }
    }

    // Rows.
    UIBox clip{x, y + headerH * s - 2, headerW, float(list->height) - headerH};
    // Cuts off rows that are partly scrolled out; it needs the matching pop after the loop.
    clipperPush(&clip);
    float rowY = y + headerH * s - float(list->scrollOffset);
    for (size_t i = 0; i < list->items.size() && i < list->itemBoxes.size(); ++i) {
        // The callback must not shorten the list, because box i is written after it returns.
        void* item = list->items[i];
        // The callback draws the row; the hit box is always the whole row, set below.
        list->rowCallback(clip, list, x, rowY, z, list->userData, item, int(i));
        if (item == list->selected)
            drawFrame(10, 2, x + 3 * s, rowY, z, headerW - 6 * s, 24 * s, s, 0x7BFCA4FFu, 0x7BFCA454u,
                      kFrameModeNormal);
        if (item == list->hovered)
            drawFrame(10, 2, x + 3 * s, rowY, z, headerW - 6 * s, 24 * s, s, 0x7BFCA43Fu, 0x7BFCA41Eu,
                      kFrameModeNormal);
        *list->itemBoxes[i] = {x, rowY, headerW, float(list->rowHeight) * s};
        rowY += float(list->rowHeight) * s;
    }
    clipperPop();
}

bool listViewResizing() { return s_resizing; }

// Forgets the bound columns as well, so columns that still exist no longer take part in loading or
// saving.
void listViewResetForTests() {
    s_resizing = false;
    for (SavedWidth& s : s_saved) s = {kSavedWidthStart, s.name, nullptr};
}

void listViewDisplayScrolled(UIListView* list, int* scroll, float x, float y, float z, float width, float height,
                             float scale) {
    if (!list || !scroll) return;
    // Rows are drawn at the list's own scale, so the scale passed here has to agree with it or the
    // scroll range won't match the rows.
    const float content = listViewGetHeight(list) * scale;
    if (content > height) {
        CBox area;
        BuildCBox(&area, x, y, width, height);
        // The bar works on its own offset, so the caller's value goes in first and comes back
        // clamped. Content of 500 in a height of 300 allows 0 to 200, which also corrects an
        // offset left over from a longer list.
        list->scrollBar.offset = *scroll;
        doScrollBar(&list->scrollBar, int(height), int(content), x + width - 8 * scale, y, z + 2, &area, nullptr, scale,
                    scale);
        *scroll = std::clamp(list->scrollBar.offset, 0, int(content - height));
    } else {
        *scroll = 0;
    }
    // Set before drawing, so the rows move in the same frame as the bar.
    list->scrollOffset = *scroll;
    listViewDisplay(list, x, y);
    listViewDisplayItems(list, x, y, z + 1);
}
