// The debug menu's frame: the sliding panel, rows with their signs, the selection bar, help and
// size lines, the two switches and the message of the day; hover, scrolling and the warp.
#include <algorithm>
#include "core/standin.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/input.h"
#include "app/services.h"
#include "app/window.h"
#include "devtools/debugmenu.h"
#include "devtools/entdebugtext.h"
#include "graphics/colorbox.h"

namespace {

// Pi in radians. Scaling it by a time over its period gives half a wave, which the flash bounce
// and both slides are built on.
constexpr double kHalfTurn = 3.14159265358979323846;
constexpr int kSwitchWidth = 130, kSwitchHeight = 25;

// Rewritten on each frame that gets as far as the layout. When debugMenuDraw returns early for
// want of a root, the values of the last drawn frame stay here.
DebugMenuRect g_rect;
bool g_texWordEditor;

constexpr char kMenuHelp[] =
    "^t50tMouse Buttons^s\n  Left:\t^8^sOpen/Close Group ^0OR ^8Execute Command\n  Right:\t^8Open/Close Group ^0OR "
    "^8Execute Command, Don't Close Menu\n  Middle:\t^8Close Group ^0OR ^8Close Selection's Group\n^l400l\n"
    "^nKeyboard^s\n  Arrows:\t^8^sNavigate\t ^0Ctrl+C: ^8^sCopy Current Command\t ^0Ctrl+B: ^8^sBind Current "
    "Command\t ^0Ctrl+M: ^8^sMacro Current Command\t ^0Ctrl+W: ^8^Add to Custom Window\n  Enter:\t^8^sOpen/Close "
    "Group ^0OR ^8Execute Command\n  Space:\t^8^sOpen/Close Group ^0OR ^8Execute Command, Don't Close Menu\n";

// The alpha goes in the low byte under 0xRRGGBB, so rgba(0xff8000, 255) is 0xff8000ff. The clamp
// keeps an alpha outside 0 to 255 from spilling into the blue byte.
uint32_t rgba(uint32_t rgb, int alpha) { return (rgb << 8) | uint32_t(std::clamp(alpha, 0, 255)); }

// Boxes in window pixels with y up; corners in drawFilledBox's order.
struct Frame {
    int width, height;
    // Flips y for drawFilledBox, so the upper edge y1 is passed first. With a height of 600, a box
    // from 0 to 20 becomes 580 to 600.
    void box(int x0, int y0, int x1, int y1, const uint32_t corners[4]) const {
        drawFilledBox(x0, height - y1, x1, height - y0, corners);
    }
    void box(int x0, int y0, int x1, int y1, uint32_t colour) const {
        const uint32_t c[4] = {colour, colour, colour, colour};
        box(x0, y0, x1, y1, c);
    }
};

// Shared by one recursive walk over the tree and built anew each frame. The counter must start at
// 0, since it numbers the rows that selected, firstVisible and warpRow refer to.
struct RowPass {
    DebugMenuState* s;
    Frame frame;
    int counter = 0;
    uint32_t now;
    int frameCount;
};

// Gives -2 when the item is not flashing, so callers test for >= 0. A flashing item gets colour 0
// on one frame in four and colour 1 on the other three.
int blink(const DebugMenuItem* item, int frameCount) {
    if (!(item->flags & kDebugMenuItemFlashing)) return -2;
    return (frameCount & 3) ? 1 : 0;
}

void selectedLines(RowPass& p, const DebugMenuItem* item, int xBase, int bounce, int forced) {
    const Frame& f = p.frame;
    char size[64];
    // 37 bits are shown as 4 bytes, 5 bits; 32 bits as 4 bytes alone.
    if (item->packetBits % 8)
        std::snprintf(size, sizeof size, "^4%d ^0bytes, ^4%d ^0bits", item->packetBits / 8, item->packetBits % 8);
    else
        std::snprintf(size, sizeof size, "^4%d ^0bytes", item->packetBits / 8);
    int measured[2] = {0, 0};
    // This call fills in the text's width, which the next one needs to set the same text flush
    // against the window's right edge.
    entDebugPrintColoredText(size, 0, 0, 1, 11, -1, 0, 192, measured);
    entDebugPrintColoredText(size, f.width - measured[0] - 4, f.height - 13, 1, 11, -1, 0, 192, nullptr);
    const char* shown = debugMenuShownText(item);
    if (!debugMenuIsGroup(item)) {
        // xBase is the panel's slide plus 20, so adding 485 starts the text 5 pixels beyond the
        // 500 pixel panel, and it moves with the slide.
        entDebugPrintColoredText(shown, xBase + bounce + 485, f.height - 28, 2.5f, 11, forced, 0, 255, nullptr);
        entDebugPrintColoredText(item->commandText, xBase + bounce + 495, f.height - 60, 1.8f, 11,
                                 forced >= 0 ? forced : 7, 0, 255, nullptr);
    } else if (item->rolloverText) {
        entDebugPrintColoredText(shown, xBase + bounce + 485, f.height - 28, 2.5f, 11, forced, 0, 255, nullptr);
        // Only the caption above takes the bounce; the longer rollover text stays still during a
        // flash.
        entDebugPrintColoredText(item->rolloverText, xBase + 485, f.height - 60, 1.5f, 11, -1, 0, 255, nullptr);
    } else {
        entDebugPrintColoredText("Menu Help", xBase + 485, f.height - 28, 2.5f, 11, -1, 0, 255, nullptr);
        entDebugPrintColoredText(kMenuHelp, xBase + 485, f.height - 60, 1.5f, 11, -1, 0, 255, nullptr);
    }
}

// One row and, for an open group, its children; false once a row fell below the window.
bool debugMenuDrawRow(DebugMenuItem* item, RowPass& p, int xBase, int indent, int topY, float growth, int alpha) {
    DebugMenuState& s = *p.s;
    // Rows are numbered parent first, then children, and rows scrolled off the top count too.
    // Skipping the count for them would shift every later row against the selection.
    const int n = p.counter++;
    // Baseline with y up. With a height of 600 and firstVisible 3, topY is 628 and row 3 lands at
    // 628 - 64 = 564, the place row 0 has when nothing is scrolled.
    int base = topY - kDebugMenuRowHeight * (n + 1);
    int bounce = 0;
    float childGrowth = growth;
    if (item->flags & kDebugMenuItemFlashing) {
        // The unsigned difference stays right when the millisecond clock wraps. The bounce follows
        // half a sine: 10 pixels at 150 ms and back to 0 at 300 ms, where this walk clears the
        // flag itself.
        const uint32_t t = p.now - item->flashTime;
        if (t >= uint32_t(kDebugMenuFlashMs)) {
            item->flags &= ~kDebugMenuItemFlashing;
        } else {
            bounce = int(std::sin(kHalfTurn * double(t) / kDebugMenuFlashMs) * 10);
            // Children of a flashing group get a growth rising from 0 to 1. Their text starts 0.2
            // larger in scale and reaches its normal size once growth passes one third, about 100
            // ms after the click.
            childGrowth = growth * float(t) / kDebugMenuFlashMs;
        }
    }
    // A row above the view only scrolls the list here and leaves warpRow set, so the cursor is
    // moved on a later frame, when the row has a place on screen.
    if (n == s.warpRow) {
        if (n < s.firstVisible) {
            s.firstVisible = n - 4;
        } else {
            int mx = 0, my = 0;
            inpMousePos(&mx, &my);
            // The cursor's y runs downwards, hence the flip. For a height of 600 and a baseline of
            // 564 it lands at 36, which the hover formula in debugMenuDraw maps back to the same
            // row.
            inpWarpCursor(mx, p.frame.height - base);
            s.selected = n;
            s.warpRow = -1;
        }
    }
    // Later rows only lie lower, so false ends the whole walk through each calling level. Rows
    // above the window are not drawn but must still be walked, for their numbers and their
    // children.
    if (base < -kDebugMenuRowHeight) return false;
    if (base < p.frame.height) {
        const int flashColour = blink(item, p.frameCount);
        // A flash colour wins over the selection's colour 7, and -1 leaves the text its own
        // colours.
        const int forced = flashColour >= 0 ? flashColour : (n == s.selected ? 7 : -1);
        const bool group = debugMenuIsGroup(item);
        const float shrink = 0.2f * std::min(1.0f, 3 * growth);
        const char* sign = !group ? "^5\xc2\xbb" : (item->flags & kDebugMenuItemOpen) ? "^1--" : "^2+";
        entDebugPrintColoredText(sign, xBase + indent + bounce, base, 1.7f - shrink, 11, forced, 0, alpha, nullptr);
        // The extra 32 bytes hold the dots and the execute count after a shown text of full
        // length.
        char text[kDebugMenuTextMax + 32];
        if (item->executeCount)
            std::snprintf(text, sizeof text, "%s%s ^r[x%d]", debugMenuShownText(item), group ? "^0..." : "",
                          item->executeCount);
        else
            std::snprintf(text, sizeof text, "%s%s", debugMenuShownText(item), group ? "^0..." : "");
        entDebugPrintColoredText(text, xBase + indent + bounce + 20, base, (group ? 1.5f : 1.2f) + 0.2f - shrink, 11,
                                 forced, group ? 9 : 0, alpha, nullptr);
        if (n == s.selected) selectedLines(p, item, xBase, bounce, flashColour >= 0 ? flashColour : -1);
    }
    if (debugMenuIsGroup(item) && (item->flags & kDebugMenuItemOpen)) {
        for (DebugMenuItem* c = item->firstChild; c; c = c->nextSibling)
            if (!debugMenuDrawRow(c, p, xBase, indent + 25, topY, childGrowth, alpha)) return false;
    }
    return true;
}

}  // namespace

void debugMenuDraw() {
    DebugMenuState& s = debugMenuState();
    if (!s.root) return;
    VTR_CALL_HOOK(svcWidgets(), setCursor, "cursor_select.tga", 2, 2);
    const uint32_t now = debugMenuNowMs();
    debugMenuAutoRepeat(now);
    debugMenuSearchAndBind(now);
    // The two steps above work on the same state and run before any layout, so the root is tested
    // again before the tree is walked.
    if (!s.root) return;
    Frame f{};
    windowGetSize(&f.width, &f.height);
    const int W = f.width, H = f.height;
    const int count = debugMenuVisibleCount(s.root);
    int mx = 0, my = 0;
    inpMousePos(&mx, &my);
    const bool animating = s.openingTime || s.closingTime;
    if (!animating) {
        // After a keyboard move a resting mouse must not take the selection back, so hover stays
        // off until the pointer moves. During a slide hover is ignored altogether.
        const bool stayed = s.keyboardMoved && mx == s.lastMouseX && my == s.lastMouseY;
        if (!stayed) {
            s.keyboardMoved = false;
            if (mx >= 1 && mx <= kDebugMenuPanelWidth - 1) {
                // With firstVisible 3, a pointer at y 54 gives (54 - 22) / 16 = 2 and so row 5.
                const int row = (my - 22) / kDebugMenuRowHeight + s.firstVisible;
                if (row >= 0 && row < count) s.selected = row;
            }
        }
    }
    const int visible = (H - 20) / kDebugMenuRowHeight;
    // Keeps four rows in view on either side of the selection, then holds the view inside the
    // list. The test for 0 must come last: 10 rows in a view of 36 would otherwise leave
    // firstVisible at -26.
    if (s.selected - s.firstVisible > visible - 5) s.firstVisible = s.selected - visible + 5;
    if (s.selected < s.firstVisible + 4) s.firstVisible = s.selected - 4;
    if (s.firstVisible + visible > count) s.firstVisible = count - visible;
    if (s.firstVisible < 0) s.firstVisible = 0;
    s.lastMouseX = mx;
    s.lastMouseY = my;
    const int rowsBelow = std::max(0, count - s.firstVisible - visible);

    const int elapsed = int(now - s.lastAnimationMs);
    s.lastAnimationMs = now;
    int slide = 0, A = 255;
    if (s.closingTime) {
        s.closingTime += elapsed;
        // Nothing moves for the first 150 ms; over the next 150 the panel slides to -500 and A
        // falls to 0. The min keeps a late frame from going past either end.
        if (s.closingTime > kDebugMenuCloseHoldMs) {
            const int c = std::min(s.closingTime - kDebugMenuCloseHoldMs, kDebugMenuCloseHoldMs);
            slide = static_cast<int>((1 - std::cos(kHalfTurn * c / 150)) * -250);
            A = (150 - c) * 255 / 150;
        }
    } else if (s.openingTime) {
        s.openingTime += elapsed;
        if (s.openingTime >= kDebugMenuOpenMs) {
            s.openingTime = 0;
        } else {
            const int o = s.openingTime;
            // Eases in from -500 to 0 over 100 ms. At 50 ms the panel is half way out and A is
            // 127.
            slide = static_cast<int>((1 - std::cos(kHalfTurn * o / 100)) * 250 - 500);
            A = o * 255 / 100;
        }
    }
    // The free area starts at the panel's moving right edge and ends below the help strip. A 1280
    // by 600 window with the panel at rest gives a freeX of 500, a freeWidth of 780 and a freeTop
    // of 399.
    g_rect = {slide, H, kDebugMenuPanelWidth, slide + kDebugMenuPanelWidth, slide + kDebugMenuPanelWidth,
              W - (slide + kDebugMenuPanelWidth), 0, H - 201};

    const uint32_t background[4] = {rgba(0x402040, A * 7 / 8), rgba(0x302040, A * 7 / 8), rgba(0x503060, A * 7 / 8),
                                    rgba(0x403080, A * 7 / 8)};
    f.box(slide, 0, slide + kDebugMenuPanelWidth, H, background);
    f.box(slide + 500, 0, slide + 501, H, rgba(0xff8000, A));
    const int right = slide + 501;
    f.box(right, H - 34, W, H, rgba(0xff6600, A / 2));
    f.box(right, H - 35, W, H - 34, rgba(0xff8000, A));
    f.box(right, H - 200, W, H - 35, rgba(0xffff00, A / 2));
    f.box(right, H - 201, W, H - 200, rgba(0xff8000, A));
    if (!g_texWordEditor) f.box(right, 0, W, H - 201, rgba(0x00ff00, A / 4));

    const int frameCount = entDebugFrameCounter();
    if (!s.openingTime && !s.closingTime) {
        // Offset from the first visible row to the selected one: row 5 with firstVisible 3 gives
        // -32. The bar is drawn before the rows so that their text lies on top of it.
        const int sy = (s.firstVisible - s.selected) * kDebugMenuRowHeight;
        f.box(slide + 2, H + sy - 41, slide + 498, H + sy - 19, rgba(0, 0x40));
        const bool active = s.keyboardMoved || (mx >= 1 && mx <= kDebugMenuPanelWidth - 1);
        // While the keyboard or a pointer over the panel is in charge, the blue byte swings
        // between 0 and 128 with the frame counter. Otherwise the bar is steady and fainter.
        const uint32_t bar = active ? (0xffff0000u | (uint32_t(std::abs((10 * frameCount) % 256 - 127)) << 8) | 0x80u)
                                    : 0xffff8040u;
        f.box(slide + 3, H + sy - 40, slide + 497, H + sy - 20, bar);
    }

    RowPass pass{&s, f, 0, now, frameCount};
    debugMenuDrawRow(s.root, pass, slide + 20, 0, H - 20 + kDebugMenuRowHeight * s.firstVisible, 1.0f, A);

    // The shade deepens with the rows hidden below, up to ten: at full A one row gives an alpha of
    // 11, ten or more give 111. It is drawn after the rows so that it covers them.
    const uint32_t bottomShade = rgba(0, std::min(10, rowsBelow) * A * 7 / 160);
    const uint32_t bottom[4] = {0, 0, bottomShade, bottomShade};
    f.box(slide, 0, slide + kDebugMenuPanelWidth, H / 6, bottom);
    const uint32_t topShade = rgba(0, std::min(10, s.firstVisible) * A * 7 / 160);
    const uint32_t top[4] = {topShade, topShade, 0, 0};
    f.box(slide, H - H / 6, slide + kDebugMenuPanelWidth, H, top);

    // Closing frees the tree, so it waits until the rows are drawn, and nothing after it may touch
    // an item.
    if (s.closingTime > kDebugMenuCloseEndMs) {
        debugMenuClose();
        return;
    }
    if (!s.openingTime && !s.closingTime && !g_texWordEditor) {
        const int y = H - 232;
        if (entDebugButton(kSwitchWidth, kSwitchHeight, y, 505, true,
                           s.keepState ? "Keep State Is ^2ON" : "Keep State Is ^1OFF", 1, nullptr, nullptr))
            s.keepState = !s.keepState;
        if (entDebugButton(kSwitchWidth, kSwitchHeight, y, 640, true, s.motd ? "MOTD Is ^2ON" : "MOTD Is ^1OFF", 1,
                           nullptr, nullptr))
            s.motd = !s.motd;
    }
    if (s.motd && !s.motdText.empty()) {
        // The message leaves to the right on a cubic curve: half way through the closing slide it
        // has moved 62 of 500 pixels. On opening it rises into place, still 75 pixels low at 50
        // ms.
        const double closing = std::max(0, s.closingTime - kDebugMenuCloseHoldMs) / 150.0;
        const double r = s.openingTime ? 100 - s.openingTime : 0;
        const int x = int(505 + 500 * closing * closing * closing);
        const int y = int((H - 260) - 300 * (r / 100) * (r / 100));
        entDebugPrintColoredText(s.motdText.c_str(), x, y, 1.5f, 15, -1, 0, A, nullptr);
    }
}

const DebugMenuRect& debugMenuRect() { return g_rect; }
void debugMenuSetTexWordEditor(bool active) { g_texWordEditor = active; }
