// The editor's floating text lists and the open-groups tree. Positions are screen pixels with y
// down; every box is one flat quad of the white texture.
#include "devtools/tklist.h"
#include "core/standin.h"

#include "app/input.h"
#include "app/mainloop.h"
#include "app/window.h"
#include "devtools/entdebugtext.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uifont.h"
#include "ui/uitoolkit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// Until editToolkitSetHooks is called each hook is null, and the input, click and tree code below
// then runs without the world editor.
EditToolkitHooks g_hooks;
// While this is true editListFrameInput answers g_testInput and looks at neither the hooks nor the
// real mouse.
bool g_inputOverride = false;
EditListInput g_testInput;
// The registry owns the lists: a pointer given out by editListCreate is good until
// editListUnregister or the test reset deletes it. Empty slots are null, so each walk over the
// array has to test for that.
EditTextList* g_lists[kEditListMax] = {};

// A monotonic clock, so a change of the system time cannot upset the slide or the double-click
// timing.
int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The bar needs more content than height, while resizing also works on an exact fit: 10 rows of 12
// pixels in a height of 120 show the resize corner but no bar.
int scrollBarShown(const EditTextList* l) { return l->rowCount * l->rowHeight > l->height; }
bool resizePossible(const EditTextList* l) { return l->rowCount * l->rowHeight >= l->height; }

// Top-left corner from the anchor, the anchor corner and the list's own corner.
void placeFromAnchor(EditTextList* l, const EditListInput& in) {
    // From a right or bottom anchor, x and y count inwards. On a 1024 wide screen a right anchor
    // with x 20 gives 1004, and a 200 wide list held by its right corner then starts at 804.
    const int ax = (l->anchor == kListTopRight || l->anchor == kListBottomRight) ? in.screenWidth - l->x : l->x;
    const int ay = (l->anchor == kListBottomLeft || l->anchor == kListBottomRight) ? in.screenHeight - l->y : l->y;
    l->left = (l->listCorner == kListTopRight || l->listCorner == kListBottomRight) ? ax - l->width : ax;
    const bool bottom = l->listCorner == kListBottomLeft || l->listCorner == kListBottomRight;
    // growUp holds the bottom edge still whatever the list's corner is. The result depends on
    // shownHeight, so that has to be brought up to date before this call.
    l->top = (bottom || l->growUp) ? ay - l->shownHeight : ay;
}

// Moves the anchor so that the list's corner lands at (left, top).
void anchorFromPlace(EditTextList* l, const EditListInput& in, int left, int top) {
    // Only the difference is applied. Distances from a right or bottom anchor run the other way,
    // so there a move of 10 pixels to the right lowers x by 10.
    const int dx = left - l->left, dy = top - l->top;
    const bool fromRight = l->anchor == kListTopRight || l->anchor == kListBottomRight;
    const bool fromBottom = l->anchor == kListBottomLeft || l->anchor == kListBottomRight;
    l->x += fromRight ? -dx : dx;
    l->y += fromBottom ? -dy : dy;
    placeFromAnchor(l, in);
}

// The right limit is applied before the left one, so a list wider than the screen keeps its left
// edge at 5. The top limit of 15 leaves room for the title box, which is drawn from 15 pixels
// above top. The bottom is not limited.
void keepOnScreen(EditTextList* l, const EditListInput& in) {
    int left = l->left, top = l->top;
    if (left + l->width > in.screenWidth - 5) left = in.screenWidth - 5 - l->width;
    if (left < 5) left = 5;
    if (top < 15) top = 15;
    if (left != l->left || top != l->top) anchorFromPlace(l, in, left, top);
}

// Overwrites the neighbour's anchor, corner, direction and position, so a chained list follows
// this one and keeps no place of its own. With three rows of 12 pixels its shown height is 36,
// which puts it 63 pixels above this list's top, or 27 below the shown rows.
void placeChained(EditTextList* l, EditTextList* other, bool aboveIt, const EditListInput& in) {
    other->shownHeight = std::min(other->height, std::max(1, other->rowCount) * other->rowHeight);
    other->anchor = other->listCorner = kListTopLeft;
    other->growUp = false;
    other->x = l->left;
    other->y = aboveIt ? l->top - 27 - other->shownHeight : l->top + (l->collapsed ? 0 : l->shownHeight) + 27;
    placeFromAnchor(other, in);
    keepOnScreen(other, in);
}

// One list at a time may hold the mouse; editListUpdate asks this before it takes it, so a drag
// that crosses another list stays with the first.
bool anyOtherHasMouse(const EditTextList* self) {
    for (EditTextList* l : g_lists)
        if (l && l != self && l->hasMouse) return true;
    return false;
}

// Works for one second beyond the slide time, so that a frame arriving after the 500 ms still sets
// the exact end position. The far past default of slideStartMs keeps lists that were never toggled
// out of here.
void slideStep(EditTextList* l, const EditListInput& in) {
    const int64_t elapsed = in.nowMs - l->slideStartMs;
    if (elapsed < 0 || elapsed >= kEditListSlideMs + 1000) return;
    float target = 0;
    if (l->hidden) {
        // The list leaves by the nearer side. With left 100 and width 200 on a 1024 wide screen
        // the target is -350, which puts the right edge 50 pixels outside.
        const bool leftSide = l->left + l->width / 2 < in.screenWidth / 2;
        target = leftSide ? float(-(l->left + l->width + 50)) : float(in.screenWidth - l->left + 50);
    }
    if (elapsed >= kEditListSlideMs) {
        l->slide = target;
        return;
    }
    // Each frame covers a share of the distance still left, and the share grows with time: half of
    // it at 250 ms, all of it at 500 ms.
    const float f = std::min(1.0f, float(elapsed) * 0.002f);
    l->slide += (target - l->slide) * f;
}

}  // namespace

void editToolkitSetHooks(const EditToolkitHooks& hooks) { g_hooks = hooks; }
const EditToolkitHooks& editToolkitHooks() { return g_hooks; }

// The input is copied, so the caller's struct need not outlive the call, but later changes to it
// need another call.
void editListSetInputForTests(const EditListInput* input) {
    g_inputOverride = input != nullptr;
    if (input) g_testInput = *input;
}

EditListInput editListFrameInput() {
    if (g_inputOverride) return g_testInput;
    EditListInput in;
    // The hook fills a default input, so what it leaves alone keeps its default, such as the 1024
    // by 768 screen.
    if (g_hooks.input) {
        g_hooks.input(&in);
        return in;
    }
    inpMousePosOfFrame(&in.mouseX, &in.mouseY);
    int dx = 0;
    // The lists scroll only vertically, so the horizontal movement is dropped.
    inpMouseDelta(&dx, &in.mouseDy);
    const UiToolkitServices& t = uiToolkitServices();
    in.leftHeld = VTR_CALL_HOOK(t, held, 0);
    in.rightHeld = VTR_CALL_HOOK(t, held, 1);
    in.click = VTR_CALL_HOOK(t, pressed, 0);
    in.mouseLook = g_canLook != 0;
    in.look = VTR_CALL_HOOK(g_hooks, lookHeld);
    in.cameraDrag = VTR_CALL_HOOK(g_hooks, cameraDragging);
    in.nowMs = steadyMs();
    windowClientSize(&in.screenWidth, &in.screenHeight);
    return in;
}

// Takes the first free slot and answers null when all are taken.
EditTextList* editListCreate(int x, int y, int width, int height) {
    for (int i = 0; i < kEditListMax; ++i) {
        if (g_lists[i]) continue;
        auto* l = new EditTextList;
        l->slot = i;
        // Slot 0 gets 9800 and slot 15 gets 6800. editListDraw uses offsets from -100 to +10
        // around this depth, so steps of 200 keep the quads of two lists from mixing.
        l->depth = 9800.0f - 200.0f * float(i);
        l->x = x;
        l->y = y;
        l->width = width;
        l->height = height;
        l->shownHeight = std::min(height, l->rowHeight);
        g_lists[i] = l;
        return l;
    }
    return nullptr;
}

void editListUnregister(EditTextList* list) {
    if (!list) return;
    // Only a registered list is freed: an owner may let go of one the registry already dropped.
    bool registered = false;
    // The pointer is only compared here, not followed, because it may already have been freed.
    for (EditTextList*& l : g_lists)
        if (l == list) {
            l = nullptr;
            registered = true;
        }
    if (!registered) return;
    // Neighbours must forget the list before it is deleted, since editListUpdate writes through
    // above and below.
    for (EditTextList* l : g_lists) {
        if (l && l->above == list) l->above = nullptr;
        if (l && l->below == list) l->below = nullptr;
    }
    delete list;
}

EditTextList* editListAt(int slot) { return slot >= 0 && slot < kEditListMax ? g_lists[slot] : nullptr; }

// Pointers held by callers are dead after this. The installed hooks stay as they are.
void editListResetForTests() {
    for (EditTextList*& l : g_lists) {
        delete l;
        l = nullptr;
    }
    g_inputOverride = false;
}

// A hidden list counts as busy for as long as it is hidden, and a shown one for the 500 ms of its
// slide back. editListUpdate gives a busy list no mouse.
bool editListBusy(const EditTextList* list) {
    if (!list) return false;
    if (list->hidden) return true;
    const int64_t elapsed = editListFrameInput().nowMs - list->slideStartMs;
    return elapsed >= 0 && elapsed < kEditListSlideMs;
}

// Each list flips its own state, so a mix of hidden and shown lists swaps places instead of
// becoming uniform. The shared start time makes them slide together.
void editListToggleHidden() {
    const int64_t now = editListFrameInput().nowMs;
    for (EditTextList* l : g_lists) {
        if (!l) continue;
        l->hidden = !l->hidden;
        l->slideStartMs = now;
    }
}

TTDrawContext* editListFont() {
    // The same bold interface face at 11 points as the debug text; one chain serves both.
    return entDebugFont();
}

// Runs before editListDraw in a frame: it settles size, place, mouse and scroll, which the drawing
// then reads. The row count it works with is the one the provider gave at the last draw.
void editListUpdate(EditTextList* l) {
    if (!l) return;
    const EditListInput in = editListFrameInput();
    // At least one row, because the thumb and tick positions divide by the row count.
    l->rowCount = std::max(1, l->rowCount);
    l->shownHeight = std::min(l->height, l->rowCount * l->rowHeight);
    placeFromAnchor(l, in);
    // hasMouse still holds the previous frame's answer here, so the look drag scrolls the list
    // that already had the mouse.
    if (in.look && l->hasMouse) l->scroll += in.mouseDy;

    const bool busy = editListBusy(l);
    // With no button held the mouse is let go and must be won again below. While one is held the
    // list keeps it even if the pointer leaves the box. Drags end only when the left button is up.
    if (in.mouseLook || (!in.leftHeld && !in.rightHeld) || busy) {
        l->hasMouse = false;
        if (!in.leftHeld) l->titleDrag = l->thumbDrag = l->resizing = false;
    }
    l->hoverRow = -1;
    const int mx = in.mouseX - l->left, my = in.mouseY - l->top;
    // The title zone lies above the rows at negative my, down from -22 with 12 pixel rows. A
    // collapsed list ends at 0, so only its title answers.
    const int over_top = -(l->rowHeight + 10);
    const int over_bottom = l->collapsed ? 0 : l->shownHeight + 5;
    const bool over = !busy && mx >= 0 && mx < l->width && my >= over_top && my < over_bottom;
    if (over && !anyOtherHasMouse(l) && !in.cameraDrag && !in.mouseLook) {
        l->hasMouse = true;
        // The click is taken from the world editor here, so that it does not also select something
        // behind the list.
        if (in.click && VTR_HOOK_INSTALLED(g_hooks, takeEditorClick)) g_hooks.takeEditorClick();
    }
    // The added 1 is there because slot 0 is the row before the first visible one. With scroll 30,
    // 12 pixel rows and my 20 this is (20 + 6) / 12 + 1 = 3. The range then starts at row 1, so
    // slot 3 is row 4, the one at content pixel 50.
    if (l->hasMouse && over && my >= 0) l->hoverRow = (my + l->scroll % l->rowHeight) / l->rowHeight + 1;

    if (l->hasMouse && over && in.click) {
        // The corner shares the rightmost 10 pixels with the scroll bar, so it has to be tested
        // before the bar.
        const bool corner = resizePossible(l) && mx >= l->width - 10 && my >= l->shownHeight - 10 && my >= 0;
        if (my < 0) {
            l->titleDrag = true;
            l->grabX = in.mouseX;
            l->grabY = in.mouseY;
            // The grab fields change meaning with the drag: here grabW and grabH keep the anchor
            // position, in a resize the width and height.
            l->grabW = l->x;
            l->grabH = l->y;
            if (in.nowMs - l->lastTitleClickMs < kEditListCollapseMs) {
                l->collapsed = !l->collapsed;
                // Put far into the past so that a third quick click starts a new pair instead of
                // toggling again.
                l->lastTitleClickMs = -1000000;
            } else {
                l->lastTitleClickMs = in.nowMs;
            }
        } else if (corner) {
            l->resizing = true;
            l->grabX = in.mouseX;
            l->grabY = in.mouseY;
            l->grabW = l->width;
            l->grabH = l->height;
        } else if (scrollBarShown(l) && mx >= l->width - 10) {
            l->thumbDrag = true;
            // The lowest 10 pixels belong to the resize corner. With 40 rows, a shown height of
            // 130 and rows 10 to 21 asked, the track is 120 and the thumb runs from 30 to 63. A
            // press at 40 keeps offset 10; a press outside the thumb centres it on the pointer
            // with offset 16.
            const int track = std::max(1, l->shownHeight - 10);
            const int thumbTop = track * l->firstAsked / l->rowCount;
            const int thumbBottom = track * l->lastAsked / l->rowCount;
            l->grabY = (my >= thumbTop && my <= thumbBottom) ? my - thumbTop : (thumbBottom - thumbTop) / 2;
        } else {
            l->clickedRow = l->hoverRow;
            l->clickX = mx;
            l->lastClickX = mx;
            // The callback gets the slot number, not the row; firstAsked plus the slot gives the
            // row. It must not unregister this list, because the code below goes on using it.
            if (l->onClick) l->onClick(l, l->hoverRow, mx, l->user);
        }
    }

    if (in.leftHeld) {
        if (l->titleDrag) {
            const bool fromRight = l->anchor == kListTopRight || l->anchor == kListBottomRight;
            const bool fromBottom = l->anchor == kListBottomLeft || l->anchor == kListBottomRight;
            // Worked out from the position at the grab, not added up per frame, so a list stopped
            // by keepOnScreen meets the pointer again when it comes back.
            l->x = l->grabW + (fromRight ? -1 : 1) * (in.mouseX - l->grabX);
            l->y = l->grabH + (fromBottom ? -1 : 1) * (in.mouseY - l->grabY);
        } else if (l->thumbDrag) {
            const int track = std::max(1, l->shownHeight - 10);
            // The reverse of the thumb position: with a track of 120 and 40 rows of 12 pixels, a
            // thumb top at 30 gives 30 * 480 / 120 = 120 pixels, which is row 10. The clamp below
            // catches a pointer dragged past either end.
            l->scroll = (my - l->grabY) * l->rowCount * l->rowHeight / track;
        } else if (l->resizing) {
            l->width = std::max(kEditListMinSize, l->grabW + in.mouseX - l->grabX);
            // A list that grows up keeps its bottom edge, so moving the pointer up makes it
            // taller, though not beyond its content. The minimum size is applied last and wins.
            int h = l->growUp ? l->grabH - (in.mouseY - l->grabY) : l->grabH + in.mouseY - l->grabY;
            if (l->growUp) h = std::min(h, l->rowCount * l->rowHeight);
            l->height = std::max(kEditListMinSize, h);
            l->width = std::min(l->width, std::max(kEditListMinSize, in.screenWidth - 5 - l->left));
        }
    }
    // A resize may have changed the height, and the scroll limit and the placing both depend on
    // the shown height, so this is computed again first.
    l->shownHeight = std::min(l->height, l->rowCount * l->rowHeight);
    l->scroll = std::clamp(l->scroll, 0, std::max(0, l->rowCount * l->rowHeight - l->shownHeight));
    placeFromAnchor(l, in);
    keepOnScreen(l, in);
    // Neighbours are placed only after this list has reached its final corner, since they are
    // measured from it.
    if (l->below) placeChained(l, l->below, false, in);
    if (l->above) placeChained(l, l->above, true, in);
    slideStep(l, in);
}

// A tab code is '^' and a single digit: "Name^2x" gives "Name" at the pen and "x" in column 2, and
// "^12" is column 1 followed by the text "2". A '^' without a digit after it stays in the text.
std::vector<EditListSegment> editListSegments(const std::string& text) {
    std::vector<EditListSegment> out;
    EditListSegment cur{-1, {}};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            out.push_back(cur);
            cur = EditListSegment{text[i + 1] - '0', {}};
            ++i;
            continue;
        }
        cur.text += text[i];
    }
    out.push_back(cur);
    // Empty segments go, so of "^1^3x" only column 3 is left.
    out.erase(std::remove_if(out.begin(), out.end(), [](const EditListSegment& s) { return s.text.empty(); }),
              out.end());
    return out;
}

// For example 0xFF8040FF becomes 0x7F4020FF.
uint32_t editListDim(uint32_t rgba) {
    const uint32_t r = (rgba >> 24 & 0xff) / 2, g = (rgba >> 16 & 0xff) / 2, b = (rgba >> 8 & 0xff) / 2;
    return r << 24 | g << 16 | b << 8 | (rgba & 0xff);
}

// Asks the provider for rows and stores the count it answers, which the next editListUpdate uses.
// The slide shifts only what is drawn; left itself stays, so the list can return to its place.
void editListDraw(EditTextList* l) {
    if (!l) return;
    const EditListInput in = editListFrameInput();
    if (l->hidden && in.nowMs - l->slideStartMs >= kEditListSlideMs) return;
    const int left = l->left + int(l->slide), top = l->top, rh = l->rowHeight;
    // Drawn before the collapsed check, since the title is what a collapsed list is opened by.
    editorFlatBox(float(left - 5), float(top - 15), l->depth + 10, float(l->width + 10), float(rh),
                  l->titleDrag ? kEditListDragColour : kEditListTitleColour);
    if (l->collapsed) return;

    // One row more than is visible at the top, so at scroll 0 the range begins at row -1 and a
    // provider has to accept that. Scroll 30 with height 120 and 12 pixel rows asks for rows 1 to
    // 11. The full height is used because the new row count is not known yet.
    l->firstAsked = l->scroll / rh - 1;
    l->lastAsked = l->firstAsked + (l->height + rh - 1) / rh;
    EditListSlots slots;
    const int n = l->lastAsked - l->firstAsked + 1;
    slots.texts.assign(size_t(n), std::string());
    slots.colours.assign(size_t(n), 0xFFFFFFFFu);
    // Starts from the last count, so a provider that does not write it leaves the list's length
    // unchanged.
    int count = l->rowCount;
    if (l->provider) l->provider(l, l->firstAsked, l->lastAsked, &slots, &count, l->user);
    l->rowCount = std::max(1, count);
    l->shownHeight = std::min(l->height, l->rowCount * rh);

    editorFlatBox(float(left - 5), float(top) - float(rh) * 0.5f, l->depth - 100, float(l->width + 10),
                  float(l->shownHeight) + float(rh) * 1.5f, kEditListBackColour);
    const bool bar = scrollBarShown(l);
    const int textRight = l->width - (bar ? 30 : 20);
    TTDrawContext* font = editListFont();
    for (int k = 0; k < n; ++k) {
        // The base line of slot k. With top 100, 12 pixel rows and scroll 0, slot 1 lands at 111,
        // inside the first row's band from 100 to 112.
        const int y = top + k * rh + rh / 2 - (l->scroll % rh) + 5 - rh;
        if (y + rh < top + rh - 5) continue;
        if (y > top + l->shownHeight + rh) break;
        const std::string& text = slots.texts[size_t(k)];
        const uint32_t colour = slots.colours[size_t(k)];
        size_t lead = 0;
        while (lead < text.size() && text[lead] == ' ') ++lead;
        // Leading spaces indent by 8 pixels each: for "  +Name" the sign stands at 16 and the text
        // starts at 26.
        int pen = int(lead) * 8;
        std::string rest = text.substr(lead);
        if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
            // The expander sign: a small square with its bar(s).
            const float sx = float(left + pen), sy = float(y - 7);
            editorFlatBox(sx, sy + 3, l->depth + 1, 7, 1, colour);
            if (rest[0] == '+') editorFlatBox(sx + 3, sy, l->depth + 1, 1, 7, colour);
            pen += 10;
            rest = rest.substr(1);
        }
        // Dimming applies only to a hovered row that has tab codes; there the segment under the
        // mouse keeps its full colour.
        const bool hovered = l->highlight && k == l->hoverRow && rest.find('^') != std::string::npos;
        const int mouseColumn = l->columnWidth > 0 ? (in.mouseX - left) / l->columnWidth : 0;
        const std::vector<EditListSegment> segs = editListSegments(rest);
        for (size_t s = 0; s < segs.size(); ++s) {
            const int x = segs[s].column < 0 ? pen : segs[s].column * l->columnWidth;
            if (x >= textRight) break;
            // 99 is above any one-digit column, so the last segment reaches to the right end. For
            // "Name^2x" with 75 pixel columns and the mouse 160 pixels in, the column is 2, so "x"
            // is lit and "Name", which covers columns 0 and 1, is dimmed.
            const int nextColumn = s + 1 < segs.size() ? segs[s + 1].column : 99;
            const bool lit = !hovered || (mouseColumn >= std::max(0, segs[s].column) && mouseColumn < nextColumn);
            std::string shown = segs[s].text;
            // Characters are taken off the end until the text fits, which keeps it clear of the
            // scroll bar.
            while (!shown.empty() && float(x) + editorTextWidth(font, 1, shown.c_str()) > float(textRight))
                shown.pop_back();
            editorText(font, float(left + x), float(y), l->depth, 1, lit ? colour : editListDim(colour), shown.c_str());
        }
    }
    if (bar) {
        editorFlatBox(float(left + l->width - 10), float(top), l->depth - 100, 10, float(l->shownHeight + 5),
                      kEditListTrackColour);
        const int track = l->shownHeight - 10;
        if (l->selectedRows) {
            int rows[256];
            // The callback's answer is limited to the array size, so a larger or negative count
            // cannot send the loop outside rows.
            const int got = std::clamp(l->selectedRows(l, rows, 256, l->user), 0, 256);
            for (int i = 0; i < got; ++i) {
                // The first term moves the tick to the middle of the row's share. With a track of
                // 120 and 20 rows, row 5 has 30 to 36 and its tick is at 33.
                const int ty = top + track / (2 * l->rowCount) + track * rows[i] / l->rowCount;
                editorFlatBox(float(left + l->width - 10), float(ty), l->depth - 90, 10, 1, kEditListTickColour);
            }
        }
        // Has to match the thumb computed in editListUpdate, or a press would grab it at a
        // different place from where it is seen.
        const int t0 = top + track * l->firstAsked / l->rowCount, t1 = top + track * l->lastAsked / l->rowCount;
        editorFlatBox(float(left + l->width - 10), float(t0), l->depth - 80, 10, float(std::max(1, t1 - t0)),
                      l->thumbDrag ? kEditListDragColour : kEditListTitleColour);
    }
    // height can be used directly: resizing is possible only if the content fills it, and
    // shownHeight is then the same.
    if (resizePossible(l))
        editorFlatBox(float(left + l->width - 10), float(top + l->height - 10), l->depth - 80, 10, 10,
                      l->resizing ? kEditListDragColour : kEditListTitleColour);
}

// ---- Open-groups tree

namespace {

// The slash test keeps "doors2/x" from counting as a child of "doors". A path is not under itself.
bool isUnder(const std::string& path, const std::string& parent) {
    return path.size() > parent.size() && path.compare(0, parent.size(), parent) == 0 && path[parent.size()] == '/';
}

EditTreeItem makeItem(const std::string& path, int depth, const EditTreeList* tree) {
    EditTreeItem it;
    it.depth = uint8_t(std::clamp(depth, 0, 255));
    // The stored path holds at most 127 characters and its terminator; snprintf cuts the rest.
    std::snprintf(it.path, sizeof it.path, "%s", path.c_str());
    for (const std::string& n : tree->names)
        if (isUnder(n, path)) it.hasChildren = 1;
    return it;
}

bool endsWith(const char* s, const char* tail) {
    const size_t a = std::strlen(s), b = std::strlen(tail);
    return a >= b && std::strcmp(s + a - b, tail) == 0;
}

}  // namespace

// Starts again with every folder closed. The names are stored first because makeItem searches them
// for children. Only names without a slash get a row here; the others appear when editTreeListOpen
// reaches them.
void editTreeListFill(EditTreeList* tree, const std::vector<std::string>& names) {
    if (!tree) return;
    tree->names = names;
    tree->items.clear();
    // Row 0 is a placeholder with an empty path for the title, which is why opening, closing and
    // clicking refuse row 0.
    EditTreeItem title;
    tree->items.push_back(title);
    for (const std::string& n : names) {
        if (n.empty() || n.find('/') != std::string::npos) continue;
        tree->items.push_back(makeItem(n, 0, tree));
    }
}

// Row counts are meant for a 480 pixel high screen, and short trees get a little extra: 10 rows at
// a height of 960 give 20 + 0.15 * 10 = 21.5, so 21.
int editTreeListVisibleRows(const EditTreeList* tree, int screenHeight) {
    const float scaled = float(tree->rows) * float(screenHeight) / 480.0f;
    float rows = scaled;
    if (tree->rows < 20) rows += 0.15f * (scaled - float(tree->rows));
    return std::max(1, int(rows));
}

// Only the lower limit is applied here; editTreeListDraw limits the other end once it knows the
// visible rows.
void editTreeListScrollTo(EditTreeList* tree, int row) {
    if (tree) tree->scroll = std::max(0, row) * kEditTreeRowPixels;
}

// Inserts direct children only: opening "a" brings in "a/b" but not "a/b/c". They go right behind
// their parent, and editTreeListClose relies on that order.
void editTreeListOpen(EditTreeList* tree, int row) {
    if (!tree || row <= 0 || row >= int(tree->items.size())) return;
    EditTreeItem& it = tree->items[size_t(row)];
    if (!it.hasChildren || it.open) return;
    it.open = 1;
    const std::string parent = it.path;
    const int depth = it.depth + 1;
    std::vector<EditTreeItem> children;
    for (const std::string& n : tree->names)
        if (isUnder(n, parent) && n.find('/', parent.size() + 1) == std::string::npos)
            children.push_back(makeItem(n, depth, tree));
    // The insertion may move the items, so the reference taken above must not be used after it.
    tree->items.insert(tree->items.begin() + row + 1, children.begin(), children.end());
}

void editTreeListClose(EditTreeList* tree, int row) {
    if (!tree || row <= 0 || row >= int(tree->items.size())) return;
    tree->items[size_t(row)].open = 0;
    const std::string parent = tree->items[size_t(row)].path;
    auto first = tree->items.begin() + row + 1;
    // Descendants stand in one run behind the folder, so the first path outside it ends the run.
    // Opened subfolders go with it and are closed when the folder is opened again.
    auto last = first;
    while (last != tree->items.end() && isUnder(last->path, parent)) ++last;
    tree->items.erase(first, last);
}

// An indent of one space per level, the sign, then the last part of the path: "a/b" at depth 1
// with children, closed, reads " +b".
std::string editTreeRowText(const EditTreeList* tree, int row) {
    if (!tree || row < 0 || row >= int(tree->items.size())) return {};
    const EditTreeItem& it = tree->items[size_t(row)];
    if (row == 0) return " " + tree->title;
    std::string out(size_t(it.depth), ' ');
    out += it.hasChildren ? (it.open ? "-" : "+") : " ";
    const char* slash = std::strrchr(it.path, '/');
    out += slash ? slash + 1 : it.path;
    return out;
}

// The row must exist, since it is not checked here. The longer "ACTIVE LAYER" is tested before
// "LAYER", which would match it too, and the endings win over the folder colour.
uint32_t editTreeRowColour(const EditTreeList* tree, int row, bool hovered) {
    if (hovered) return 0xFF0000FFu;
    const EditTreeItem& it = tree->items[size_t(row)];
    if (endsWith(it.path, "ACTIVE LAYER")) return 0xFF7000FFu;
    if (endsWith(it.path, "LAYER")) return 0xAFAFFFFFu;
    if (endsWith(it.path, "~")) return 0x808080FFu;
    if (endsWith(it.path, "*")) return 0xFFFFFFFFu;
    if (it.hasChildren) return 0xFFFF00FFu;
    return 0x00FF00FFu;
}

void editTreeListClick(EditTreeList* tree, int row) {
    if (!tree || row <= 0 || row >= int(tree->items.size())) return;
    EditTreeItem& it = tree->items[size_t(row)];
    if (it.hasChildren) {
        if (tree->title == "open groups" && VTR_HOOK_INSTALLED(g_hooks, clearActiveLayer)) g_hooks.clearActiveLayer();
        // Both calls change the items, so the reference to the row is no longer valid and the
        // function returns straight away.
        if (it.open) editTreeListClose(tree, row);
        else editTreeListOpen(tree, row);
        return;
    }
    // The path points into the tree's items, so a callback that refills the tree must copy it
    // first.
    if (tree->onRow) tree->onRow(it.path, row);
}

void editTreeListDraw(EditTreeList* tree, bool forced) {
    if (!tree) return;
    const EditListInput in = editListFrameInput();
    const int rows = editTreeListVisibleRows(tree, in.screenHeight);
    // Character cells are 8 pixels wide and 9 high here.
    const int px = tree->x * 8, py = tree->y * kEditTreeRowPixels;
    const bool over = in.mouseX >= px && in.mouseX < px + tree->width * 8 && in.mouseY >= py &&
                      in.mouseY < py + rows * kEditTreeRowPixels;
    if (over && in.rightHeld) tree->scroll += in.mouseDy;
    const int maxScroll = std::max(0, (int(tree->items.size()) - rows) * kEditTreeRowPixels);
    tree->scroll = std::clamp(tree->scroll, 0, maxScroll);
    const int first = tree->scroll / kEditTreeRowPixels;
    // Rows are drawn from whole row positions, so the leftover pixels of the scroll do not count:
    // with scroll 20, first is 2, and a mouse 10 pixels down is on row 3.
    const int hover = over ? first + (in.mouseY - py) / kEditTreeRowPixels : -1;
    if (hover >= 0 && hover < int(tree->items.size())) {
        if (tree->onHover) tree->onHover(tree->items[size_t(hover)].path, hover);
        if (in.click || forced) {
            if (in.click) editTreeListClick(tree, hover);
        }
    }
    // The item count is read on each pass, because the click above may have opened or closed a
    // folder. The text's y is its base line, so it is set at the bottom of the row.
    for (int r = 0; r < rows && first + r < int(tree->items.size()); ++r) {
        const int row = first + r;
        editorText(editListFont(), float(px), float(py + (r + 1) * kEditTreeRowPixels), 9000, 0.8f,
                   editTreeRowColour(tree, row, row == hover), editTreeRowText(tree, row).c_str());
    }
}

// ---- Drawing routines

void editorFlatBox(float x, float y, float depth, float width, float height, uint32_t rgba) {
    drawWhiteRect(x, y, depth, width, height, rgba, true);
}

// A scale counts in units of 8 pixels, so 2 gives 16 pixels.
void editorSpriteOneColor(uint32_t rgba, float x, float y, float depth, float scaleX, float scaleY) {
    editorFlatBox(x, y, depth, 8 * scaleX, 8 * scaleY, rgba);
}

void editorSpriteFourColors(uint32_t ul, uint32_t ur, uint32_t lr, uint32_t ll, float x, float y, float depth,
                            float scaleX, float scaleY) {
    AtlasTex* white = uiArtWhite();
    if (!white) return;
    // The scale mode is shared sprite state: it is saved and put back so that sprites drawn
    // afterwards keep the mode they had.
    const bool none = spriteScaleIsNone();
    setSpriteScaleNone(true);
    // Dividing by the art's real size gives 8 pixels per unit whatever the texture measures; the
    // minimum of 1 prevents a division by zero.
    displaySpriteGradientClipped(white, x, y, depth, 8 * scaleX / std::max(1.0f, artWidth(white)),
                                 8 * scaleY / std::max(1.0f, artHeight(white)), ul, ur, lr, ll);
    setSpriteScaleNone(none);
}

// The bottom edge is inside and the top edge outside: yBottom 100 with height 12 covers 89 to 100.
bool editorMouseInRow(int yBottom, int x, int width, int height) {
    const EditListInput in = editListFrameInput();
    return in.mouseX >= x && in.mouseX < x + width && in.mouseY <= yBottom && in.mouseY > yBottom - height;
}

void editorText(TTDrawContext* font, float x, float y, float depth, float scale, uint32_t rgba, const char* text) {
    if (!text || !*text) return;
    // Font and colour are set as state before the print, so they carry over to later prints that
    // do not set their own.
    fontSet(font);
    fontColor(rgba, rgba);
    // Printing takes reference coordinates, so the pixel position is converted on copies.
    float rx = x, ry = y;
    pixelsToReference(&rx, &ry);
    printTextRaw(rx, ry, depth, scale, scale, 0, text);
}

// Null and empty texts measure 0, matching editorText, which draws nothing for them.
float editorTextWidth(TTDrawContext* font, float scale, const char* text) {
    if (!text || !*text) return 0;
    return float(textWidthNoTranslate(text, font, scale, scale));
}
