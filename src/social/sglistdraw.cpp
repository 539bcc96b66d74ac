// The supergroup list window (57) drawn: the three columns of results (descriptions censored
// unless the player allows profanity, each row's description as its tooltip), the top-prestige
// button and the search field.
#include <algorithm>
#include <string>

#include "app/input.h"
#include "core/language/msgformat.h"
#include "core/stringutil.h"
#include "social/sgdrawutil.h"
#include "social/sglist.h"
#include "social/socialplace.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uilistview.h"
#include "widgets/uimouse.h"
#include "widgets/uistdbutton.h"
#include "widgets/uitooltip.h"

namespace {

// Draws the list window each frame and handles its input. The frame function places the window,
// hands the list view a row callback, then draws the strip below with the top-prestige button and
// the search field. The callback runs inside the list view's display call and reads the visible
// area that the frame function has just stored, so that area must be set first. Requests leave
// through the list's own functions, and the answer is seen in a later frame through the shared
// lines.
constexpr uint32_t kWhite = 0xffffffffu;
constexpr float kStrip = 40, kFieldWidth = 180, kFieldHeight = 22;

struct ListDraw {
    UIEdit* field = nullptr;
    bool shown = false;  // the window was shown last frame
    int scroll = 0;
    // The list area of the current frame, against which drawLine checks a row before giving it a
    // tooltip.
    UIBox visible{};
};
ListDraw g;

UIBox drawLine(UIBox, UIListView* list, float x, float y, float z, uint32_t, void* item, int) {
    const auto* line = static_cast<const SupergroupLine*>(item);
    const float s = list->scale, rowHeight = float(list->rowHeight) * s;
    // A row that is not selected takes the window's colour with its low byte, the alpha, forced to
    // full, so a translucent window still has solid text.
    const uint32_t colour = item == list->selected ? kWhite : list->colour | 0xffu;
    const float ty = y + (rowHeight - uiTextHeight(kUiFontDefault, s)) / 2;
    const std::string description = sgListShownDescription(*line);
    ListViewHeaderIter it{};
    listViewHeaderIterBegin(list->header.get(), &it);
    while (listViewHeaderIterNext(&it, s)) {
        const float cx = x + it.x * s, cw = it.columnWidth * s;
        UIBox cell{cx, y, cw, rowHeight};
        // Clipping to the cell keeps a long name or description out of the next column; each push
        // needs its pop before the next cell.
        clipperPush(&cell);
        if (it.column->name == "Name") {
            sgPrint(line->name.c_str(), cx, ty, z + 1, s, colour);
        } else if (it.column->name == "Prestige") {
            sgPrintCentred(std::to_string(line->prestige).c_str(), cx + cw / 2, ty, z + 1, s, colour);
        } else {
            sgPrint(description.c_str(), cx, ty, z + 1, s, colour);
        }
        clipperPop();
    }
    const UIBox row{x, y, float(list->header->width), rowHeight};
    // Only a row lying wholly inside the list area gets a tooltip, so one partly scrolled out does
    // not react outside the list. The description is escaped because it is text from the server,
    // not markup.
    if (!description.empty() && row.y >= g.visible.y && row.y + row.height <= g.visible.y + g.visible.height)
        setWindowToolTip(row.x, row.y, row.width, row.height, strEscapeMarkup(description).c_str(), nullptr,
                         kWdwSupergroupList);
    return row;
}

// The field's own keys: Escape empties it, Enter searches; both release the focus.
void fieldKeys() {
    // Walks this frame's input records without removing them. Each handled key returns at once, so
    // records after it are not looked at here.
    for (const InpTextRecord* r = inpTextBuffer(); r && r->type != kInpTextEnd; r = inpTextNext(r)) {
        if (r->type != kInpTextKey) continue;
        if (r->code == INP_ESCAPE) {
            uiEditClear(g.field);
            uiEditReturnFocus(g.field);
            return;
        }
        if (r->code == INP_RETURN || r->code == INP_NUMPADENTER) {
            sgListSearch(uiEditGetUTF8TextTemp(g.field));
            uiEditReturnFocus(g.field);
            return;
        }
    }
}

}  // namespace

UIEdit* sgListSearchField() { return g.field; }

int sgListWindow() {
    SocialPlacement p;
    if (!socialWindowPlaced(kWdwSupergroupList, &p)) {
        // The focus is given back only on the first hidden frame; without this the closed window's
        // field would go on holding the keyboard.
        if (g.shown && g.field) uiEditReturnFocus(g.field);
        g.shown = false;
        return 0;
    }
    UIListView* view = sgListView();
    if (!g.shown) {
        if (!g.field) {
            g.field = uiEditCreateSimple();
            // The limit is in bytes, so a name with multi-byte characters holds fewer than 20 of
            // them.
            uiEditSetLimit(g.field, kEditLimitBytes, kSgListSearchBytes);
            uiEditSetSingleLine(g.field, true);
        } else {
            // The field is kept between openings, so the old search text is cleared on the first
            // frame of a new one.
            uiEditClear(g.field);
        }
        g.shown = true;
    }
    const float s = p.scale;
    drawFramePlain(p.back, p.colour, 1, 10, p.x, p.y, p.z, p.width, p.height, s);
    const float lx = p.x + 3 * s, ly = p.y + 3 * s, lw = p.width - 6 * s;
    // Leaves room for the bottom strip and the margins: at scale 1 a window 300 high has a list of
    // 300 - 46 = 254. The floor of 0 matters because lh is later cast to unsigned, which is
    // undefined for a negative float.
    const float lh = std::max(0.0f, p.height - (kStrip + 6) * s);
    g.visible = UIBox{lx, ly, lw, lh};
    if (!sgListLines().empty()) {
        view->rowCallback = &drawLine;
        listViewSetSelectable(view, 1);
        listViewSetHoverable(view, 1);
        listViewSetScale(view, s);
        listViewSetColour(view, p.colour);
        listViewSetWidth(uint32_t(std::max(0.0f, lw - 16 * s)), view->header.get());
        listViewSetHeight(view, uint32_t(lh));
        listViewDisplayScrolled(view, &g.scroll, lx, ly, p.z + 1, lw, lh, s);
        view->flags &= ~kListRowClicked;
    } else {
        sgPrintCentred(localizedPrintf("NoLfgString"), lx + lw / 2, ly + lh / 2 - uiTextHeight(kUiFontDefault, s) / 2,
                       p.z + 1, s, kWhite);
    }

    // The vertical middle of the bottom strip; the label and the field are set half their own
    // height above it to line up.
    const float by = p.y + p.height - kStrip / 2 * s;
    if (drawStdButton(p.x + 80 * s, by, p.z + 2, 140 * s, 24 * s, p.colour, "TopPrestige", s, 0) == kStdButtonClicked)
        sgListRequest(true, nullptr);
    sgPrintKey("NameColon", p.x + 170 * s, by - uiTextHeight(kUiFontDefault, s) / 2, p.z + 2, s, kWhite);
    const float fx = p.x + 230 * s, fy = by - kFieldHeight / 2 * s, fw = kFieldWidth * s, fh = kFieldHeight * s;
    CBox box;
    BuildCBox(&box, fx, fy, fw, fh);
    const bool over = mouseCollision(&box);
    drawFramePlain(over ? 0x222222ffu : 0x000000ffu, p.colour, 1, 6, fx, fy, p.z + 2, fw, fh, s);
    const bool focused = uiHasFocus(g.field);
    // Must run before uiEditSetBox, which takes the keys itself: Enter has to read the text and
    // release the focus first.
    if (focused) fieldKeys();
    uiEditSetScale(g.field, s);
    uiEditSetBox(g.field, fx + 4 * s, fy + 2 * s, p.z + 3, fw - 8 * s, fh - 4 * s, 0);  // places, takes the keys, draws
    // A click inside takes the focus and a press outside gives it up. The cursor is placed
    // afterwards, on release inside the box, and only if the field has the focus.
    if (mouseClickHit(&box, kMouseButtonLeft)) uiEditTakeFocus(g.field);
    else if (uiHasFocus(g.field) && mouseDownAny(kMouseButtonLeft) && !over) uiEditReturnFocus(g.field);
    if (uiHasFocus(g.field) && mouseUpHit(&box, kMouseButtonLeft)) uiEditMouseSetCursor(g.field);
    return 0;
}

void sgListDrawResetForTests() {
    if (g.field) uiEditDestroy(g.field);
    g = ListDraw{};
}
