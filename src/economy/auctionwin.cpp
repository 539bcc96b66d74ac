// The auction house window (113): its panels laid out under the search panel, the separator the
// player drags between the middle and the bottom, the barred state asked for again every second,
// and what the panels share (fields, keys, clock).
#include <algorithm>
#include <climits>
#include <string>

#include "app/input.h"
#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "economy/auctionhouse.h"
#include "economy/auctionui.h"
#include "economy/econhooks.h"
#include "protocol/clientcmds.h"
#include "protocol/economycmds.h"
#include "system/timing.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uicursor.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"

namespace {

// Lays out and draws the auction window and holds the helpers its panels share. auctionWindow
// draws the search panel first, because the height it returns decides how much room is left; split
// then divides that room between the tree and results above and the player's own panel below.
// split, the drag and the handle's fade persist between frames in one AuctionWindow. While the
// window is not open, the same call empties the text fields instead of drawing.
constexpr float kSplitMin = 0.2f, kSplitMax = 0.8f;
constexpr float kPartMin = 26;        // units each part keeps
constexpr float kSeparatorGap = 23;   // units between the middle and the bottom
constexpr float kResultColumn = 445;  // units the result list takes at the right
constexpr uint32_t kBackground = 0x000000A0u;

// Null means the real timer; tests put their own clock here.
double (*g_clock)() = nullptr;

}  // namespace

double auctionNow() { return g_clock ? g_clock() : timerTicksToSeconds(timerCpuTicks64()); }
void auctionSetClockForTests(double (*seconds)()) { g_clock = seconds; }

// Falls back to the key itself when no text is found, so a label is never lost; a null or empty
// key gives an empty string.
std::string auctionTr(const char* key) {
    if (!key || !*key) return {};
    const char* t = localizedPrintf(key);
    return t ? t : key;
}

// Null when no hook is installed or the hook has no character, so callers must check.
const Character* auctionPlayer() {
    const auto player = VTR_HOOK_MEMBER(auctionHooks(), playerCharacter);
    return player ? player() : nullptr;
}

int auctionDigitsValue(const std::string& text) {
    long long v = 0;
    for (char ch : text)
        if (ch >= '0' && ch <= '9') v = std::min<long long>(v * 10 + (ch - '0'), INT_MAX);
    return int(v);
}

// A null name leaves its place empty but keeps both blanks: kind 2 and level 5 give "2  5".
std::string auctionItemIdOf(int kind, const char* name, int level) {
    return std::to_string(kind) + " " + (name ? name : "") + " " + std::to_string(level);
}

// A stalled frame counts as one second at most.
float auctionFrameTicks() { return std::min(30.0f, TIMESTEP); }

// A null field draws nothing and answers code 0. Keys are read only if the field already has the
// keyboard, and the scan stops at the first listed key, so a second one in the same frame is not
// reported. Left is not on the list.
AuctionKey auctionEditField(UIEdit* field, float x, float y, float z, float width, float height, float scale) {
    AuctionKey key;
    if (!field) return key;
    drawFramePlain(0x00000080u, 0xFFFFFFFFu, 1, 6, x, y, z, width, height, scale);
    if (uiHasFocus(field)) {
        for (const InpTextRecord* r = inpTextBuffer(); r && r->type != kInpTextEnd; r = inpTextNext(r)) {
            if (r->type != kInpTextKey) continue;
            const int c = r->code;
            if (c == INP_RETURN || c == INP_NUMPADENTER || c == INP_ESCAPE || c == INP_TAB || c == INP_UP ||
                c == INP_DOWN || c == INP_RIGHT) {
                key.code = c;
                key.modifiers = r->modifiers;
                break;
            }
        }
    }
    uiEditSetScale(field, scale);
    // Placing the box also takes this frame's keys and draws it.
    uiEditSetBox(field, x + 4 * scale, y + 2 * scale, z + 1, width - 8 * scale, height - 4 * scale, 0);
    CBox box;
    BuildCBox(&box, x, y, width, height);
    // The click is tested after the key scan, so a field focused here reports keys from its next
    // call on.
    if (mouseClickHit(&box, kMouseButtonLeft)) uiEditTakeFocus(field);
    return key;
}

void auctionFocusLevelMax() {
    if (UIEdit* e = auctionSearchField(2)) uiEditTakeFocus(e);
}
void auctionFocusSearchText() {
    if (UIEdit* e = auctionSearchField(0)) uiEditTakeFocus(e);
}

AuctionWindow& auctionWindowState() {
    static AuctionWindow s;
    return s;
}

// Keeps the bottom part's share within the fixed limits and, in a low window, leaves each part its
// smallest height. With 100 units below at scale 1, a share of 0.8 becomes 0.51: 51 for the
// bottom, 23 for the gap, 26 for the middle.
float auctionClampSplit(float fraction, float below, float scale) {
    float f = std::clamp(fraction, kSplitMin, kSplitMax);
    const float usable = below - kSeparatorGap * scale;
    if (below > 0) {
        // The bottom part is f x below; the middle what remains less the gap.
        const float maxBottom = usable - kPartMin * scale;
        const float minBottom = kPartMin * scale;
        if (f * below > maxBottom) f = std::max(kSplitMin, maxBottom / below);
        // Tested last, so when both parts cannot fit the bottom one wins: with 60 units it gets 26
        // and the middle keeps 11.
        if (f * below < minBottom) f = std::min(kSplitMax, minBottom / below);
    }
    return f;
}

// Does nothing unless the player is barred. The first barred call only starts the timer, so the
// first request goes out more than a second later.
void auctionBannedPoll() {
    AuctionWindow& s = auctionWindowState();
    if (!auctionBanned()) return;
    const double now = auctionNow();
    if (!s.bannedTimerStarted) {
        s.bannedTimerStarted = true;
        s.bannedLast = now;
    }
    if (now - s.bannedLast > 1) {
        uiNet_sendAuctionReqBannedupdate();
        s.bannedLast = now;
    }
}

// The stored level texts are not cleared here; the next search panel draw finds the emptied fields
// different from them, takes over the empty text and requests a search.
void auctionClearFields() {
    for (int i = 0; i < 3; ++i)
        if (UIEdit* e = auctionSearchField(i)) uiEditClear(e);
    AuctionSearch& s = auctionSearch();
    s.text.clear();
    s.completionShown.clear();
    auctionOfferFieldsClear();
    auctionOwn().priceText.clear();
}

// Without a hook the remote side counts as available; any state other than 0 makes it unavailable.
bool auctionRemoteUnavailable() {
    const auto state = VTR_HOOK_MEMBER(economyHooks(), eventQueueState);
    return state && state() != 0;
}

int auctionWindow() {
    float x, y, z, width, height, scale;
    uint32_t colour, back;
    if (!windowGetDims(kAuctionWindow, &x, &y, &z, &width, &height, &scale, &colour, &back) ||
        windowGetMode(kAuctionWindow) != kWdwOpen) {
        auctionClearFields();
        return 0;
    }
    // Written as a negated test so that a NaN scale is replaced too.
    if (!(scale > 0)) scale = 1;
    AuctionWindow& s = auctionWindowState();
    auctionBannedPoll();
    drawFramePlain(kBackground, colour, 1, 10, x, y, z, width, height, scale);
    CBox whole;
    BuildCBox(&whole, x, y, width, height);
    auctionDropOnWindow(&whole);

    const float searchHeight = auctionSearchPanel(x, y, z + 1, width, scale, colour);
    drawFramePlain(0, colour, 1, 6, x, y, z + 1, width, searchHeight, scale);
    const float below = height - searchHeight;
    // Applied again on every frame because the window's height or scale may have changed since the
    // split was set.
    s.split = auctionClampSplit(s.split, below, scale);
    const float bottomHeight = s.split * below;
    const float middleHeight = below - bottomHeight - kSeparatorGap * scale;
    const float middleTop = y + searchHeight;
    const float sepY = middleTop + middleHeight;

    // The separator's handle fades in under the mouse; a press drags the split.
    CBox handle;
    BuildCBox(&handle, x, sepY, width, kSeparatorGap * scale);
    const bool over = mouseCollision(&handle);
    // The fade takes one second in either direction, and a drag keeps the handle visible when the
    // pointer leaves it.
    s.fade = std::clamp(s.fade + (over || s.dragging ? 1 : -1) * TIMESTEP / 30.0f, 0.0f, 1.0f);
    // 0 is hidden and 2 fully shown; in between, 1 means the pointer is on the handle and 3 that
    // it is off it.
    s.separator = s.fade >= 1 ? 2 : s.fade <= 0 ? 0 : over ? 1 : 3;
    if (mouseDownHit(&handle, kMouseButtonLeft)) s.dragging = true;
    // Once started, the drag lasts until the button is released, wherever the pointer goes.
    if (s.dragging) {
        if (!mouseIsDown(kMouseButtonLeft)) {
            s.dragging = false;
        } else {
            int mx = 0, my = 0;
            mouseGetPos(&mx, &my);
            const float bottomEdge = y + height;
            // Puts the middle of the gap under the pointer. With the bottom edge at 700, the
            // pointer at 500 and scale 1, the bottom part gets 188.5 units, a share of about 0.47
            // when 400 lie below. The heights above are already computed, so the change shows on
            // the next frame.
            s.split = auctionClampSplit((bottomEdge - float(my) - kSeparatorGap * scale / 2) / below, below, scale);
            cursorSet(nullptr, "cursor_win_vertresize.tga", 0, 10, 10);
        }
    }
    // The low byte of a colour is its opacity: a fade of 0.5 gives 127.
    const uint32_t handleColour = (colour & 0xFFFFFF00u) | uint32_t(s.fade * 255);
    drawFramePlain(handleColour, handleColour, 1, 3, x + width / 2 - 20 * scale, sepY + 9 * scale, z + 2, 40 * scale,
                   5 * scale, scale);

    // The middle: the tree on the left, the results in a column at the right.
    const float resultWidth = std::min(width - 20 * scale, kResultColumn * scale);
    const float treeWidth = auctionTreePanel(x, middleTop, z + 1, width - resultWidth, middleHeight, scale);
    (void)treeWidth;
    auctionResultPanel(x + width - resultWidth, middleTop, z + 1, resultWidth, middleHeight, scale, colour);
    drawFramePlain(0, colour, 1, 1, x + width - resultWidth - 1 * scale, middleTop, z + 2, 1 * scale, middleHeight, scale);
    drawFramePlain(0, colour, 1, 1, x, sepY, z + 2, width, 1 * scale, scale);
    drawFramePlain(0, colour, 1, 1, x, sepY + kSeparatorGap * scale, z + 2, width, 1 * scale, scale);

    auctionOwnPanel(x, sepY + kSeparatorGap * scale, z + 1, width, bottomHeight, scale, colour);
    // Runs after the panels, so a search requested by any of their controls in this frame is
    // already marked.
    auctionSearchFrameEnd();
    return 0;
}

// Also drops the test clock, so auctionNow returns to the real timer.
void auctionHouseResetForTests() {
    auctionSearchResetForTests();
    auctionResultsResetForTests();
    auctionOwnResetForTests();
    auctionItemResetForTests();
    auctionWindowState() = AuctionWindow{};
    g_clock = nullptr;
}
