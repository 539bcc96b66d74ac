// A scrolling panel of formatted text inside a window or at a fixed place: it owns its block,
// lays the text out at its width, clips it to its rectangle, and may show tabs above the text
// and a scroll bar beside it. Nothing is drawn while its window is not fully open.
#pragma once

#include "widgets/uiscrollbar.h"

#include <cstdint>

struct SMFBlock;
struct SmfTextDefaults;
struct UITabControl;

struct SMFView {
    const char* text;  // borrowed from the owner
    int x, y, z;       // the text area, from the window's origin (or the origin below)
    int width, height;
    int originX, originY, originZ;  // without a window
    int scrollBarX;                 // without a window
    SMFBlock* block;
    const SmfTextDefaults* attributes;  // borrowed
    uint8_t reparse;
    uint8_t relayout;
    ScrollBar scrollBar;  // its windowId is the view's window (0 none); its offset the scroll
    uint8_t showScrollBar;
    UITabControl* tabs;   // optional, the owner's
};

SMFView* smfView_Create(int windowId);
void smfView_Destroy(SMFView* view);
void smfView_SetSize(SMFView* view, int width, int height);
void smfView_SetAttributes(SMFView* view, const SmfTextDefaults* attributes);
void smfView_SetReparse(SMFView* view);
void smfView_SetRelayout(SMFView* view);
// Lays the text out without drawing; its height, or -1 without a block.
int smfView_UpdateText(SMFView* view);
void smfView_Draw(SMFView* view);
