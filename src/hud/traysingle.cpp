// The detached single trays.
#include "hud/traysingle.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "graphics/atlas.h"
#include "hud/trays.h"
#include "hud/traywindow.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uihooks.h"
#include "ui/uijoinedframe.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uimouse.h"

namespace {

// Draws the detached single tray windows and handles their paging, resizing and closing. A
// window's rectangle goes through traySingleLayout, which folds a one-line tray into an L when it
// runs off the screen, and traySingleCells then turns that layout into cell centres for the slots
// and the number selector. The tray numbers live in the player's tray set, packed four bits to a
// window, except for the extra row's window, which uses curTray. Menu entries receive the window
// id as their data pointer, so a single menu serves every window.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kNumberColour = 0xFFFFFF88u;  // white at alpha 136
constexpr float kRazerArrowScale = 1.75f;
constexpr int kSelectorCells = 1;

// Width and height, unscaled. The index ties this table to kSizeKeys and kSizeActions, so the
// three must keep the same order: index 5 is 450 by 50 and goes with CMTraySize12x1.
constexpr float kSizes[kTraySingleSizeCount][2] = {{50, 450}, {90, 250}, {130, 170}, {170, 130}, {250, 90}, {450, 50}};
constexpr const char* kSizeKeys[kTraySingleSizeCount] = {"CMTraySize1x12", "CMTraySize2x6", "CMTraySize3x4",
                                                        "CMTraySize4x3", "CMTraySize6x2", "CMTraySize12x1"};

ContextMenu* g_menu = nullptr;

bool isSingle(int id) { return id >= kWdwTray1 && id <= kWdwTray8; }

// Each window has four bits: the first starts at bit 0, the third at bit 8.
int shiftOf(int windowId) { return 4 * (windowId - kWdwTray1); }

void sendIfInGame(int id) {
    if (menuIsCurrent(MENU_GAME)) windowSendState(id);
}

// Window 88's close, shared by 118 while the layout switch is off.
void closeSelf(int id) {
    const int mode = windowGetMode(id);
    // The owning windows call this each time they are drawn, so without the test the shrinking
    // would start over and the state be sent again on each draw.
    if (mode == kWdwShrinking || mode == kWdwClosed) return;
    windowSetMode(id, kWdwShrinking);  // resets the animation and shrinks the children
    sendIfInGame(id);
}

// The menu callback takes only one pointer, which already carries the window id, so the size index
// is built into the function instead. Index -1 is outside the table and stands for closing.
template <int I>
void sizeAction(void* data) {
    traySingleMenuAction(int(reinterpret_cast<intptr_t>(data)), I);
}
constexpr CMCodeFn kSizeActions[kTraySingleSizeCount] = {&sizeAction<0>, &sizeAction<1>, &sizeAction<2>,
                                                         &sizeAction<3>, &sizeAction<4>, &sizeAction<5>};

ContextMenu* menu() {
    if (g_menu) return g_menu;
    g_menu = contextMenu_Create(nullptr);
    contextMenu_addCode(g_menu, &contextMenu_alwaysAvailable, nullptr, &sizeAction<-1>, nullptr, "CMCloseTray", nullptr);
    for (int i = 0; i < kTraySingleSizeCount; ++i)
        contextMenu_addCode(g_menu, &contextMenu_alwaysAvailable, nullptr, kSizeActions[i], nullptr, kSizeKeys[i], nullptr);
    return g_menu;
}

// The number with its two arrows centred on (x, y).
void numberSelector(Entity* e, int trayNum, int windowId, float x, float y, float z, float s, float arrowScale,
                    uint32_t colour) {
    AtlasTex* back = uiArt("teamup_arrow_contract.tga");
    AtlasTex* fwd = uiArt("teamup_arrow_expand.tga");
    const float as = s * arrowScale;
    // The gap follows the window scale but not arrowScale, so larger arrows grow outwards from the
    // number. At scale 1 with an arrow 10 wide, the left one spans x - 22 to x - 12 and the right
    // one starts at x + 12.
    const float gap = 12 * s;
    if (back && drawSpriteButton(back, x - gap - back->width * as, y - back->height * as / 2, z, as, as, colour, kWhite, true) ==
                    kButtonClicked)
        traySingleCycle(trayNum, windowId, e, false);
    fontColor(kNumberColour, kNumberColour);
    printTextEx(x - 4 * s, y + 6 * s, z, s, s, kPrintRaw, "%d", trayNum + 1);
    if (fwd && drawSpriteButton(fwd, x + gap, y - fwd->height * as / 2, z, as, as, colour, kWhite, true) == kButtonClicked)
        traySingleCycle(trayNum, windowId, e, true);
}

void drawSlots(const TraySingleLayout& l, Entity* e, int trayNum, int windowId, float z, float s, uint32_t colour) {
    const bool razer = windowId == kWdwRazerTray;
    // Normally cell 0 holds the selector and slot i sits in cell i + 1. The extra row's window
    // gives its cells to slots alone, and its selector is placed separately after them. The arrays
    // are sized for the longer case.
    const int lead = razer ? 0 : kSelectorCells;
    float cx[kTraySlots + kSelectorCells], cy[kTraySlots + kSelectorCells];
    traySingleCells(l, s, kTraySlots + lead, cx, cy);
    for (int i = 0; i < kTraySlots; ++i)
        traySlotDraw(e, i, trayNum, -1, cx[i + lead], cy[i + lead], z, s, colour, windowId);
    if (!razer) {
        numberSelector(e, trayNum, windowId, cx[0], cy[0], z + 1, s, 1, colour);
        return;
    }
    // After the last slot when it fits, else on the row above at the right edge.
    const float lx = cx[kTraySlots - 1], ly = cy[kTraySlots - 1];
    float sx = lx + 60 * s, sy = ly;
    if (sx > l.x + l.w - kTraySingleTurn * s) {
        sx = l.x + l.w - kTraySingleInset * s;
        sy = ly - kTraySingleCell * s;
    }
    numberSelector(e, trayNum, windowId, sx, sy, z + 1, s, kRazerArrowScale, colour);
}

int traySingleDraw(bool extraRow) {
    const int id = windowCurrent();
    Entity* e = entPlayerPtr();
    if (!e || !e->pchar || !tray_Of(e)) return 0;
    float x = 0, y = 0, z = 0, w = 0, h = 0, s = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(id, &x, &y, &z, &w, &h, &s, &colour, &back) || !windowIsOpen(id)) return 0;
    if (extraRow) {
        const UiFrontendHooks& fe = uiFrontendHooks();
        const bool helpOff = VTR_CALL_HOOK(fe, optionGet, kOptionPopHelpDisable);
        float hx = 0, hy = 0, hz = 0, hw = 0, hh = 0, hs = 1;
        int sw = 0, sh = 0;
        windowScreenSize(&sw, &sh);
        // Applies when the help window touches the right screen edge, within one pixel, and the
        // tray would overlap it. On a screen 1024 wide with help at 824 and 200 wide, a tray at
        // 600 and 450 wide is drawn at 374. Only the local x changes, not the window's stored
        // position.
        if (!helpOff && windowIsOpen(kWdwPopHelp) &&
            windowGetDims(kWdwPopHelp, &hx, &hy, &hz, &hw, &hh, &hs, nullptr, nullptr) && hx + hw >= float(sw) - 1 &&
            x + w > hx)
            x = hx - w;
    }
    // Called for its side effect: it makes sure g_menu exists before the right click below uses
    // it.
    menu();
    const int trayNum = traySingleTrayNumber(id);
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    const TraySingleLayout l = traySingleLayout(x, y, w, h, s, sw, sh);
    if (l.arrangement < 0) drawFrame(4, 1, l.x, l.y, z, l.w, l.h, s, colour, back, 0);
    else drawElbowFrame(colour, l.x, l.y, z, l.w, l.h, s, back, l.arrangement);
    drawSlots(l, e, trayNum, id, z, s, colour);
    const CBox box{l.x, l.y, l.x + l.w, l.y + l.h};
    // The extra row's window offers the menu only while it is folded; the single trays offer it in
    // any layout. The data is the window id as a number, not an address, and sizeAction turns it
    // back.
    if ((isSingle(id) || l.arrangement >= 0) && mouseClickHit(&box, kMouseButtonRight))
        contextMenu_displayAtMouseEx(g_menu, reinterpret_cast<void*>(intptr_t(id)));
    return 0;
}

}  // namespace

int traySingleTrayNumber(int windowId) {
    Entity* e = entPlayerPtr();
    const Tray* tray = e ? tray_Of(e) : nullptr;
    if (!tray) return 0;
    if (windowId == kWdwRazerTray) return tray->curTray[kTrayRowExtra];
    if (!isSingle(windowId)) return 0;
    // With singleTrays at 0x52, the first window shows tray 2 and the second tray 5, which the
    // selector prints as 3 and 6.
    return int((tray->singleTrays >> shiftOf(windowId)) & 0xFu);
}

void traySingleCycle(int trayNum, int windowId, Entity* e, bool forward) {
    Tray* tray = e ? tray_Of(e) : nullptr;
    if (!tray || (!isSingle(windowId) && windowId != kWdwRazerTray)) return;
    const int last = kTrayTrays - 1;
    const int next = forward ? (trayNum >= last ? 0 : trayNum + 1) : (trayNum <= 0 ? last : trayNum - 1);
    if (windowId == kWdwRazerTray) {
        tray->curTray[kTrayRowExtra] = next;
    } else {
        const int shift = shiftOf(windowId);
        // Clears the window's four bits before setting the new number, so its neighbours are
        // untouched: writing 3 for the second window turns 0x21 into 0x31.
        tray->singleTrays = (tray->singleTrays & ~(0xFu << shift)) | (uint32_t(next) << shift);
    }
    traySendUpdate();
}

void trayShowNew() {
    for (int id = kWdwTray1; id <= kWdwTray8; ++id) {
        const int mode = windowGetMode(id);
        // A window that is still shrinking counts as available and is opened again. When all of
        // them are open or growing, nothing happens.
        if (mode == kWdwOpen || mode == kWdwGrowing) continue;
        windowSetMode(id, kWdwGrowing);
        return;
    }
}

// Returns the window's own rectangle with arrangement -1 unless it is a single row or column
// running past a screen edge. In that case the overhang is cut off and the box grows across the
// line by the number of cells that no longer fit.
TraySingleLayout traySingleLayout(float x, float y, float w, float h, float s, int screenW, int screenH) {
    TraySingleLayout l{-1, 0, x, y, w, h};
    const float cell = kTraySingleCell * s, line = kTraySingleRow * s;
    // Axis a runs along the window's one line (0: a row, 1: a column); c crosses it.
    const int a = h <= line + 1 ? 0 : w <= line + 1 ? 1 : -1;
    // A block of several rows and columns has no single line to fold, so it stays as it is even
    // when it is partly off the screen.
    if (a < 0) return l;
    const int c = 1 - a;
    float pos[2] = {x, y}, len[2] = {w, h};
    const float screen[2] = {float(screenW), float(screenH)};
    // The far half of the crossing axis: the lower half for a row, the right half for a column.
    const bool far = pos[c] + len[c] / 2 > screen[c] / 2;
    // By axis, the arrangement when the line runs past its start or its end, near or far half.
    static constexpr int kStart[2][2] = {{2, 3}, {2, 1}}, kEnd[2][2] = {{1, 0}, {3, 0}};
    float beyond = 0;
    if (pos[a] < 0) {
        beyond = -pos[a];
        l.arrangement = kStart[a][far];
        // The overhang comes off the length before the start moves to 0. A row at -80 with width
        // 450 becomes one at 0 with width 370 and beyond = 80.
        len[a] += pos[a];
        pos[a] = 0;
    } else if (pos[a] + len[a] > screen[a]) {
        beyond = pos[a] + len[a] - screen[a];
        l.arrangement = kEnd[a][far];
        len[a] = screen[a] - pos[a];
    }
    if (l.arrangement < 0) return l;
    // A cell cut only in part is folded as a whole: if a cell were 40 pixels, 90 beyond the edge
    // would fold 3. No more than 10 are folded.
    l.folded = std::min(10, int(std::ceil(beyond / cell)));
    const float grown = len[c] + float(l.folded) * cell;
    // Moves the start back so the outer edge stays where it was: a line at 700 that grows from 50
    // to 130 starts at 620 and still ends at 750.
    if (far) pos[c] += len[c] - grown;  // the folded cells stand on the screen's side of the line
    len[c] = grown;
    l.x = pos[0];
    l.y = pos[1];
    l.w = len[0];
    l.h = len[1];
    return l;
}

// Fills cx and cy with count cell centres in walking order; both arrays must have room for that
// many. Each centre is stored before the step to the next one, so in a folded tray the corner cell
// is the last of the first arm and the second arm goes on from it.
void traySingleCells(const TraySingleLayout& l, float s, int count, float* cx, float* cy) {
    const float cell = kTraySingleCell * s, in = kTraySingleInset * s, turn = kTraySingleTurn * s;
    const float left = l.x + in, top = l.y + in, bottom = l.y + l.h - in;
    const float rightEdge = l.x + l.w - turn, topEdge = l.y + turn, bottomEdge = l.y + l.h - turn;
    // Arrangements 0 and 2 start at the bottom left, the others at the top left.
    float x = left, y = (l.arrangement == 0 || l.arrangement == 2) ? bottom : top;
    bool turned = false;
    for (int i = 0; i < count; ++i) {
        cx[i] = x;
        cy[i] = y;
        switch (l.arrangement) {
        case -1:
            // The edge is a limit for centres, not for cell borders. With a start at 25, cells of
            // 40 and an edge at 110, the centres are 25, 65 and 105; the next would be 145 and so
            // begins a new row.
            if (x + cell > rightEdge) {
                x = left;
                y += cell;
            } else {
                x += cell;
            }
            break;
        case 0:  // right along the bottom, then up
        case 1:  // right along the top, then down
            if (!turned && x + cell > rightEdge) turned = true;
            if (turned) y += l.arrangement == 0 ? -cell : cell;
            else x += cell;
            break;
        case 2:  // up the left column, then right along the top
            if (!turned && y - cell < topEdge) turned = true;
            if (turned) x += cell;
            else y -= cell;
            break;
        default:  // 3: down the left column, then right along the bottom
            if (!turned && y + cell > bottomEdge) turned = true;
            if (turned) x += cell;
            else y += cell;
            break;
        }
    }
}

void traySingleSize(int index, float* w, float* h) {
    // An index outside the table gives the nearest entry, so 99 is read as 5.
    const int i = std::clamp(index, 0, kTraySingleSizeCount - 1);
    *w = kSizes[i][0];
    *h = kSizes[i][1];
}

void traySingleMenuAction(int windowId, int sizeIndex) {
    WindowState* ws = windowState(windowId);
    if (!ws) return;
    if (sizeIndex < 0 || sizeIndex >= kTraySingleSizeCount) {
        windowToggle(windowId);  // shrinks an open window (a closed one would open)
        return;
    }
    // The position stays; the stored size is unscaled, so this is the scaled size set.
    float width = 0, height = 0;
    traySingleSize(sizeIndex, &width, &height);
    // The new size goes into the stored base first; the display rectangle is then worked out from
    // it, and the state is sent last so that it includes the new size.
    ws->base.width = int32_t(width);
    ws->base.height = int32_t(height);
    windowUpdateDisplayRect(windowId);
    sendIfInGame(windowId);
}

int traySingleWindow() { return traySingleDraw(false); }

int traySingleWindowC() {
    // This window follows the layout setting rather than being opened by hand: with the setting
    // off it closes itself, with it on it reopens. A window already growing is left alone so that
    // its animation can finish.
    if (!trayLayoutSwitched()) {
        closeSelf(kWdwRazerTray);
        return 0;
    }
    const int mode = windowGetMode(kWdwRazerTray);
    if (mode != kWdwOpen && mode != kWdwGrowing) windowSetMode(kWdwRazerTray, kWdwGrowing);
    return traySingleDraw(true);
}

int traySingleWindowB() {
    // This window draws nothing; whenever its draw function runs, it only sets about closing
    // itself.
    closeSelf(kWdwTraySingleB);
    return 0;
}

void traySingleInstall() {
    // The single trays share one draw function, which learns from windowCurrent which of them it
    // is drawing.
    for (int id = kWdwTray1; id <= kWdwTray8; ++id) windowSetDrawFunction(id, &traySingleWindow);
    windowSetDrawFunction(kWdwRazerTray, &traySingleWindowC);
    windowSetDrawFunction(kWdwTraySingleB, &traySingleWindowB);
}

