// The SMF view.
#include "widgets/uismfview.h"

#include "font/smf.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uitabcontrol.h"

// Keeps a formatted text block and two pending flags, reparse and relayout, which the setters
// raise and the next measure or draw passes to the formatter and clears. Drawing takes its origin
// from the window or the view's fixed place, draws the tabs, then the text moved up by the scroll
// offset inside a clip rectangle, and last the scroll bar, which needs the text height that pass
// returned.
SMFView* smfView_Create(int windowId) {
    auto* view = new SMFView{};
    view->scrollBar.windowId = windowId;
    view->block = smfblock_Create();
    view->showScrollBar = 1;
    return view;
}

void smfView_Destroy(SMFView* view) {
    if (!view) return;
    smfblock_Destroy(view->block);
    delete view;
}

void smfView_SetSize(SMFView* view, int width, int height) {
    if (!view) return;
    // A new height alone asks for no relayout; a new width does.
    if (width != view->width) view->relayout = 1;
    view->width = width;
    view->height = height;
}

void smfView_SetAttributes(SMFView* view, const SmfTextDefaults* attributes) {
    if (!view) return;
    // Compares the pointers, not what they point to, so defaults edited in place need
    // smfView_SetRelayout.
    if (attributes != view->attributes) view->relayout = 1;
    view->attributes = attributes;
}

void smfView_SetReparse(SMFView* view) {
    if (view) view->reparse = 1;
}

void smfView_SetRelayout(SMFView* view) {
    if (view) view->relayout = 1;
}

int smfView_UpdateText(SMFView* view) {
    if (!view) return -1;
    const bool reparse = view->reparse, relayout = view->relayout;
    view->reparse = view->relayout = 0;
    if (!view->block) return -1;
    // The same width as the draw uses, so both break lines alike: a view 200 wide lays out at 190,
    // leaving 5 on each side.
    return smf_ParseAndFormat(view->text ? view->text : "", view->block, 0, 0, 0, float(view->width - 10),
                              float(view->height), false, reparse, relayout, view->attributes, nullptr);
}

void smfView_Draw(SMFView* view) {
    if (!view || !view->block) return;
    const int windowId = view->scrollBar.windowId;
    float wx = 0, wy = 0, wz = 0, ww = 0, wh = 0, scale = 1;
    uint32_t colour = 0;
    if (windowId > 0) {
        if (windowGetMode(windowId) != kWdwOpen) return;
        if (!windowGetDims(windowId, &wx, &wy, &wz, &ww, &wh, &scale, &colour, nullptr)) return;
    } else {
        wx = float(view->originX);
        wy = float(view->originY);
        wz = float(view->originZ);
        colour = windowSkinColour() | 0xFFu;
    }
    const float left = wx + float(view->x), top = wy + float(view->y), depth = wz + float(view->z);

    float tabHeight = 0;
    if (view->tabs) {
        // The strip is inset 15 on both sides: at scale 1 a view 300 wide gives it 270.
        drawTabControl(view->tabs, left + 15 * scale, top, depth, float(view->width) - 30 * scale, 21 * scale, scale,
                       colour, colour, 0);
        tabHeight = 21 * scale;
    }

    UIBox clip{left, top, float(view->width), float(view->height)};
    clipperPush(&clip);
    // An offset of 40 puts the text's top 40 higher, and the clip hides what leaves the rectangle.
    const int textHeight = smf_SetText(view->block, view->text ? view->text : "", left + 5,
                                       top + tabHeight - float(view->scrollBar.offset), depth, float(view->width - 10),
                                       float(view->height), view->reparse, view->relayout, view->attributes, nullptr,
                                       nullptr, true);
    view->reparse = view->relayout = 0;
    clipperPop();

    if (!view->showScrollBar) return;
    if (windowId > 0) {
        // With a window the bar gets a height relative to it, from view->y; without one it gets
        // the absolute top.
        doScrollBar(&view->scrollBar, view->height - 20, textHeight + 5, 0, float(view->y) + tabHeight + 10, depth,
                    nullptr, nullptr, 1, 1);
    } else {
        doScrollBar(&view->scrollBar, view->height, textHeight + 5, float(view->scrollBarX), top, depth, nullptr,
                    nullptr, 1, 1);
    }
}
