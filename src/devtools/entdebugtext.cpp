// The overlays' caret-code printer, its measuring, the aligned print, the debug button and the
// command runner. A call works on a stack copy of its text and allocates nothing; string widths
// come from the font layer's cache.
#include "devtools/entdebugtext.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>

#include "app/cmdparse.h"
#include "app/input.h"
#include "app/services.h"
#include "app/window.h"
#include "file/conprint.h"
#include "font/ttglyph.h"
#include "font/ttsize.h"
#include "graphics/colorbox.h"
#include "ui/uifont.h"

// Draws or measures text with inline caret codes, and builds aligned printing and clickable
// buttons on top of that. entDebugPrintColoredText copies the text, splits it into lines and hands
// them to a Printer, which cuts each line at its carets, applies the code and sends the text
// between tabs to the font layer. With a size array the same path only measures, so callers
// measure first and then draw at the place they worked out. Positions are in window pixels with y
// up and are flipped just before drawing. The font, the hover flags and the run trace are shared
// file state without locking.
const uint32_t kEntDebugPalette[kEntDebugPaletteSize] = {
    0xeef8ff, 0xff99aa, 0x88ff99, 0xeebbbb, 0xf9ab77, 0x43b6fa, 0xff9452, 0xffff32, 0x68ffff, 0xaa99ff, 0xffde8c,
};

// Raised by entDebugButton while the mouse is over a button. Nothing here lowers it for good, so
// clearing it is left to the code that uses it.
bool entDebugMouseOverControl;

namespace {

// Runs beyond this many are still drawn but no longer recorded.
constexpr int kRunRecordMax = 1024;
constexpr uint32_t kGaugeFrame = 0xcccccc, kGaugeEmpty = 0x334433;
constexpr uint32_t kButtonFill = 0x223322, kButtonBorder = 0x888888;
constexpr int kButtonAlpha = 0xd0;

bool g_lastHovered;
bool g_trace;
int g_runCount;
EntDebugRunRecord g_runs[kRunRecordMax];

// Turns 0xRRGGBB and an alpha into 0xRRGGBBAA, so 0xcccccc with 255 gives 0xccccccff. The alpha is
// clamped so that it cannot spill into the colour bits.
uint32_t rgba(uint32_t rgb, int alpha) { return (rgb << 8) | uint32_t(std::clamp(alpha, 0, 255)); }

void box(int x0, int y0, int x1, int y1, uint32_t colour) {
    const uint32_t c[4] = {colour, colour, colour, colour};
    drawFilledBox(x0, y0, x1, y1, c);
}

int windowHeight() {
    int w = 0, h = 0;
    windowGetSize(&w, &h);
    return h;
}

// Boxes are given in window pixels with y up; the frame's box list is y down.
void boxUp(int x0, int y0, int x1, int y1, uint32_t colour, int height) {
    // The two y values change places in the flip, so the smaller one still comes first: in a
    // window 600 high, 100 to 110 becomes 490 to 500.
    box(x0, height - y1, x1, height - y0, colour);
}

// Lays out one call's text, keeping the pen, colour and scale as it goes. It is filled by position
// from entDebugPrintColoredText, so the fields without initialisers must keep their order. A
// non-null size means measure only: nothing is drawn, but the pen moves exactly as it would when
// drawing.
struct Printer {
    int x, y;
    float scale;
    int lineHeight;
    int forced;
    int defaultColour;
    int alpha;
    int* size;
    int height;  // the window's, for the flip to y down

    float fontScale = 1;
    int tabWidth = 1;
    float pen = 0;
    int line = 0;
    uint32_t colour = 0;  // 0xRRGGBBAA
    bool highlight = false;
    uint32_t highlightColour = 0;

    float lineBase() const { return float(y) - float(line) * float(lineHeight) * scale; }

    // Colour and highlight end with the line, but fontScale and tabWidth are left alone, so a
    // small-text or tab code also holds for the lines below it.
    void startLine() {
        pen = 0;
        highlight = false;
        colour = rgba(kEntDebugPalette[forced >= 0 ? forced : defaultColour], alpha);
    }

    // Covers one line's height, from 2 pixels below this line's base to 2 pixels below the base of
    // the line above.
    void highlightBox(float from, float to) {
        if (size || !highlight) return;
        const int bottom = int(float(y) - float(line) * float(lineHeight) * scale - 2);
        const int top = int(float(y) - float(line - 1) * float(lineHeight) * scale - 2);
        boxUp(int(float(x) + from), bottom, int(float(x) + to), top, highlightColour, height);
    }

    // Measures a piece of text without tabs or codes, draws it unless measuring, and moves the pen
    // past it. Text that is not valid UTF-8 has no width and is not drawn, though a tab after it
    // still counts. Text longer than kEntDebugRunMax units is cut.
    void run(const char* text, int length, bool endsAtTab) {
        char16_t wide[kEntDebugRunMax + 1];
        int n = entDebugUtf8ToUtf16(text, length, wide, kEntDebugRunMax);
        if (n < 0) n = 0;  // not UTF-8: an empty run
        wide[n] = 0;
        const float effective = scale * fontScale;
        int width = 0;
        if (n > 0) ttFontGetStringDimensions(entDebugFont(), effective, effective, wide, n, &width, nullptr, nullptr, 1);
        if (!size && n > 0) {
            // The highlight is queued before the text it lies behind.
            highlightBox(pen, pen + float(width));
            const uint32_t c[4] = {colour, colour, colour, colour};
            const float base = lineBase();
            ttFontDrawStringQueued(n, c, entDebugFont(), float(x) + pen, float(height) - base, kEntDebugTextDepth,
                                   effective, effective, wide);
            if (g_trace && g_runCount < kRunRecordMax) {
                EntDebugRunRecord& r = g_runs[g_runCount++];
                r.x = float(x) + pen;
                r.y = base;
                r.scale = effective;
                r.rgba = colour;
                const int copy = std::min(length, int(sizeof r.text) - 1);
                std::memcpy(r.text, text, size_t(copy));
                r.text[copy] = 0;
            }
        }
        pen += float(width);
        if (endsAtTab) {
            // Goes to the next multiple of tabWidth, never staying in place: with a width of 20, a
            // pen at 30 moves to 40 and a pen already at 40 moves to 60.
            const float stop = float((int(pen) + tabWidth) / tabWidth * tabWidth);
            highlightBox(pen, stop);
            pen = stop;
        }
    }

    void plain(const char* text, int length) {
        int start = 0;
        for (int i = 0; i < length; ++i) {
            if (text[i] != '\t') continue;
            // Run even when nothing precedes the tab, because the run is what moves the pen to the
            // stop.
            run(text + start, i - start, true);
            start = i + 1;
        }
        if (length - start > 0) run(text + start, length - start, false);
    }

    // A forced colour wins over every colour code, which is how a hovered button keeps its label
    // in one colour.
    void setColour(uint32_t rgb) {
        if (forced < 0) colour = rgba(rgb, alpha);
    }

    // Reads digits up to the terminator; false when the terminator does not follow.
    static bool number(const char*& p, const char* end, char terminator, int maxDigits, int* out) {
        const char* q = p;
        int value = 0, digits = 0;
        while (q < end && *q >= '0' && *q <= '9' && digits < maxDigits) {
            // Limiting the value at each digit keeps the multiplication within int even for nine
            // digits.
            value = std::min(value * 10 + (*q - '0'), 1 << 20);
            ++q;
            ++digits;
        }
        // On failure neither p nor out is touched, so the caller can try another form from the
        // same place. No digits at all counts as 0 if the terminator follows.
        if (q >= end || *q != terminator) return false;
        *out = value;
        p = q + 1;
        return true;
    }

    // Draws a bar in layers: frame, black inside, filled part, light strip, empty part. For 30 of
    // 100 at scale 1 the frame is 104 pixels wide, with 30 filled and 70 empty inside a 2-pixel
    // margin. The value is clamped, so the fill cannot leave the frame.
    void gauge(int value, int maximum) {
        const float length = float(maximum) * scale;
        const float filled = float(std::clamp(value, 0, maximum)) * scale;
        if (!size) {
            const float mid = lineBase() + float(lineHeight) * scale / 2;
            const int left = int(float(x) + pen);
            const int bottom = int(mid - 4), top = int(mid + 4);
            boxUp(left, bottom, int(float(left) + length + 4), top, rgba(kGaugeFrame, alpha), height);
            boxUp(left + 1, bottom + 1, int(float(left) + length + 3), top - 1, rgba(0, alpha), height);
            const int inner = left + 2;
            if (filled > 0) boxUp(inner, bottom + 2, int(float(inner) + filled), top - 2, colour, height);
            if (filled > 2) boxUp(inner, top - 3, int(float(inner) + filled), top - 2, rgba(0xffffff, alpha), height);
            if (filled < length)
                boxUp(int(float(inner) + filled), bottom + 2, int(float(inner) + length), top - 2, rgba(kGaugeEmpty, alpha),
                      height);
        }
        pen += length + 4;
    }

    // A one-pixel line with a black shadow one pixel to the right and below, drawn first so that
    // the line covers it.
    void rule(int n) {
        const float length = float(n) * scale;
        if (!size) {
            const int mid = int(lineBase() + float(lineHeight) * scale / 2);
            const int left = int(float(x) + pen);
            boxUp(left + 1, mid - 1, int(float(left) + length + 1), mid, rgba(0, int(colour & 0xff)), height);
            boxUp(left, mid, int(float(left) + length), mid + 1, colour, height);
        }
        pen += length + 2;
    }

    // One code and what follows it up to the next caret.
    void piece(const char* p, const char* end) {
        if (p >= end) return;  // a caret at the very end prints nothing
        // Codes work in either case. The cast is needed because tolower is undefined for negative
        // char values.
        const char code = char(std::tolower(static_cast<unsigned char>(*p)));
        const char* rest = p + 1;
        if (code >= '0' && code <= '9') {
            // A digit reaches only entries 0 to 9; the last palette entry can be chosen only
            // through the colour parameters.
            setColour(kEntDebugPalette[code - '0']);
        } else if (code == '#') {
            int r = 0, g = 0, b = 0;
            const char* q = rest;
            // Each successful number() moves q past its terminator, so the three calls walk
            // through "(255,128,0)" and give 0xff8000. rest changes only when the whole form is
            // valid.
            if (q < end && *q == '(' && number(++q, end, ',', 3, &r) && number(q, end, ',', 3, &g) &&
                number(q, end, ')', 3, &b) && r <= 255 && g <= 255 && b <= 255) {
                setColour((uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b));
                rest = q;
            } else {
                rest = p;  // only the caret goes
            }
        } else if (code == 'd') {
            setColour(kEntDebugPalette[defaultColour]);
        } else if (code == 'h') {
            highlight = true;
            // The box colour is fixed here, at half the current alpha (255 becomes 127); a later
            // colour code changes the text but not the box.
            highlightColour = (colour & 0xffffff00u) | ((colour & 0xff) / 2);
        } else if (code == 't') {
            int n = 0;
            const char* q = rest;
            if (number(q, end, 't', kEntDebugTabDigitsMax, &n)) {
                // The width is kept at 1 or more because the tab stop divides by it.
                tabWidth = std::max(1, int(float(n) * scale));
                rest = q;
            } else {
                rest = p;
            }
        } else if (code == 'r') {
            if (forced < 0) {
                const int c = entDebugFrameCounter();
                // Repeats every 64 frames. At frame 20, 200 % 128 = 72 gives red 183, green 72 and
                // blue 128.
                const uint32_t pulse = uint32_t((10u * uint32_t(c)) % 128u);
                colour = ((255u - pulse) << 24) | (pulse << 16) | (128u << 8) | 255u;
            }
        } else if (code == 'b') {
            int v = 0, m = 0;
            const char* q = rest;
            const char* save = q;
            // "^b30/100b" draws 30 out of 100; "^b50b" has no maximum and draws a full bar 50
            // long.
            if (number(q, end, '/', 9, &v) && number(q, end, 'b', 9, &m)) {
                gauge(v, m);
                rest = q;
            } else if (q = save, number(q, end, 'b', 9, &v)) {
                gauge(v, v);
                rest = q;
            } else {
                rest = p;
            }
        } else if (code == 'l') {
            int n = 0;
            const char* q = rest;
            if (number(q, end, 'l', 9, &n)) {
                rule(n);
                rest = q;
            } else {
                rest = p;
            }
        } else if (code == 's') {
            fontScale = kEntDebugSmallScale;
        } else if (code == 'n') {
            fontScale = 1;
        } else {
            rest = p;  // no code: the character is printed
        }
        plain(rest, int(end - rest));
    }

    // The text before the first caret is printed as it is, and each later piece starts with its
    // code. Every caret is used up as a separator, so a literal one cannot be printed.
    void lineText(const char* p, const char* end) {
        startLine();
        const char* caret = static_cast<const char*>(std::memchr(p, '^', size_t(end - p)));
        plain(p, int((caret ? caret : end) - p));
        while (caret) {
            const char* start = caret + 1;
            caret = static_cast<const char*>(std::memchr(start, '^', size_t(end - start)));
            piece(start, caret ? caret : end);
        }
        if (size) {
            size[0] = std::max(size[0], int(pen));
            // The height is cut to an int after each line: three lines of 11 at scale 0.75 give 8,
            // 16 and 24.
            size[1] = int(float(size[1]) + float(lineHeight) * scale);
        }
    }
};

}  // namespace

// Tells about the most recent entDebugButton call only, as each call starts by clearing the flag.
bool entDebugLastButtonHovered() { return g_lastHovered; }

namespace {
TTDrawContext g_font;
bool g_fontBuilt;
}  // namespace

// Built on the first call and kept; later calls return the same context.
TTDrawContext* entDebugFont() {
    if (!g_fontBuilt) {
        g_fontBuilt = true;
        TTDrawContext& context = g_font;
        context = TTDrawContext{};
        fontsLoad();
        TTFontChain* chain = ttFontChainCreate();
        ttFontChainAppend(chain, uiFontFile(4));  // the bold interface face (or its stand-in)
        TTFont* mingliu = ttFontLoadCached("mingliu.ttc", 1, nullptr);
        ttFontChainAppend(chain, mingliu && mingliu->face ? mingliu : nullptr);
        ttFontChainAppend(chain, uiFontFile(7));
        if (uiFontManager()) ttCacheRegisterChain(uiFontManager(), chain);
        context.pointSize = context.renderSize = kEntDebugFontPoints;
        context.chain = context.lookupChain = chain;
    }
    return &g_font;
}

// The chain is released before it is destroyed, and the cleared flag makes the next entDebugFont
// call build a new one.
void entDebugFontResetForTests() {
    if (!g_fontBuilt) return;
    g_fontBuilt = false;
    ttFontRelease(g_font.chain);
    ttFontChainDestroy(g_font.chain);
    g_font = TTDrawContext{};
}

int entDebugFrameCounter() {
    const int n = VTR_CALL_HOOK(svcShell(), frameNumber);
    return n < 0 ? 0 : n;
}

// Returns the number of UTF-16 units written, or -1 for malformed input. It adds no terminator, so
// the caller needs room for one beyond max. When the output is full it stops without checking the
// rest.
int entDebugUtf8ToUtf16(const char* text, int length, char16_t* out, int max) {
    int n = 0;
    for (int i = 0; i < length;) {
        const uint8_t c = uint8_t(text[i]);
        uint32_t cp = 0;
        int extra = 0;
        if (c < 0x80) cp = c;
        else if ((c & 0xe0) == 0xc0) cp = c & 0x1f, extra = 1;
        else if ((c & 0xf0) == 0xe0) cp = c & 0x0f, extra = 2;
        else if ((c & 0xf8) == 0xf0) cp = c & 0x07, extra = 3;
        else return -1;
        // A sequence that would run past the end is refused before its missing bytes are read.
        if (extra && i + extra >= length) return -1;
        for (int k = 1; k <= extra; ++k) {
            const uint8_t t = uint8_t(text[i + k]);
            if ((t & 0xc0) != 0x80) return -1;
            cp = (cp << 6) | (t & 0x3f);
        }
        static constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        // Refuses values written with more bytes than they need, surrogates, and values above the
        // Unicode range. The bytes C0 80 decode to 0, which is below the 0x80 that two bytes must
        // reach.
        if (cp < kLeast[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return -1;
        i += extra + 1;
        if (cp >= 0x10000) {
            // A pair is written whole or not at all. U+1F600 less 0x10000 is 0xF600, which becomes
            // D83D DE00.
            if (n + 2 > max) break;
            cp -= 0x10000;
            out[n++] = char16_t(0xd800 + (cp >> 10));
            out[n++] = char16_t(0xdc00 + (cp & 0x3ff));
        } else {
            if (n + 1 > max) break;
            out[n++] = char16_t(cp);
        }
    }
    return n;
}

void entDebugPrintColoredText(const char* text, int x, int y, float scale, int lineHeight, int forcedColour,
                              int defaultColour, int alpha, int* size) {
    // Returns before size is written, so callers that measure set their array to zero first.
    if (!text) return;
    Printer p{x, y, scale, lineHeight, std::clamp(forcedColour, -1, kEntDebugPaletteSize - 1),
              std::clamp(defaultColour, 0, kEntDebugPaletteSize - 1), std::clamp(alpha, 0, 255), size, windowHeight()};
    p.tabWidth = std::max(1, int(scale * float(kEntDebugTabWidth)));
    if (size) size[0] = size[1] = 0;
    // The caller's text is only read: the copy bounds the work of one call.
    char copy[kEntDebugCopyMax];
    const size_t length = strnlen(text, kEntDebugCopyMax - 1);
    std::memcpy(copy, text, length);
    copy[length] = 0;
    const char* end = copy + length;
    const char* line = copy;
    // A newline at the end starts one more empty line, which adds to the measured height.
    for (;;) {
        const char* newline = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        p.lineText(line, newline ? newline : end);
        ++p.line;
        if (!newline) break;
        line = newline + 1;
    }
}

// Measures once, then prints at the shifted position. An 80-wide text in a 200-wide box moves 60
// to be centred or 120 to be right-aligned. Centring wins when both flags of an axis are set; with
// neither, x or y is used as given.
void entDebugPrintAligned(const char* text, int x, int y, int boxWidth, int boxHeight, float scale, int lineHeight,
                          int defaultColour, int flags) {
    int size[2] = {0, 0};
    entDebugPrintColoredText(text, x, y, scale, lineHeight, -1, defaultColour, 255, size);
    if (flags & kEntDebugAlignCenterX) x += (boxWidth - size[0]) / 2;
    else if (flags & kEntDebugAlignRight) x += boxWidth - size[0];
    if (flags & kEntDebugAlignCenterY) y += (boxHeight - size[1]) / 2;
    else if (flags & kEntDebugAlignTop) y += boxHeight - size[1];
    entDebugPrintColoredText(text, x, y, scale, lineHeight, -1, defaultColour, 255, nullptr);
}

// Draws the button and returns true only when it took a click in this call. Note that y comes
// before x in the parameters. command and clicked may be null.
bool entDebugButton(int width, int height, int y, int x, bool centred, const char* label, float scale,
                    const char* command, int* clicked) {
    g_lastHovered = false;
    int windowW = 0, windowH = 0;
    windowGetSize(&windowW, &windowH);
    const int right = x + width, top = y + height;
    if (x > windowW || right < 0 || y > windowH || top < 0) return false;

    int mx = 0, my = 0;
    inpMousePos(&mx, &my);
    my = windowH - my;
    const bool captured = svcWidgets().mouseCaptured();
    // The right and top edges are excluded, so two buttons that touch are never hovered together.
    const bool hovered = !captured && x <= mx && mx < right && y <= my && my < top;
    if (hovered) {
        entDebugMouseOverControl = true;
        g_lastHovered = true;
    }
    uint32_t fill = rgba(kButtonFill, kButtonAlpha);
    if (hovered) {
        const int c = entDebugFrameCounter();
        // The blue level moves between 127 and 191 with the frame number: frame 0 gives 127 + 128
        // / 2 = 191.
        const int blue = 127 + std::abs(128 - (10 * c) % 256) / 2;
        fill = rgba(uint32_t(std::min(blue, 255)), kButtonAlpha);
    }
    boxUp(x, y, right, top, fill, windowH);
    const uint32_t border = rgba(kButtonBorder, 255);
    boxUp(x, y, right, y + 1, border, windowH);
    boxUp(x, top - 1, right, top, border, windowH);
    boxUp(x, y, x + 1, top, border, windowH);
    boxUp(right - 1, y, right, top, border, windowH);
    if (hovered) {
        const uint32_t yellow = rgba(0xffff00, 255);
        boxUp(x + 1, y + 1, right - 1, y + 2, yellow, windowH);
        boxUp(x + 1, top - 2, right - 1, top - 1, yellow, windowH);
        boxUp(x + 1, y + 1, x + 2, top - 1, yellow, windowH);
        boxUp(right - 2, y + 1, right - 1, top - 1, yellow, windowH);
    }
    const int forced = hovered ? 7 : -1;
    int size[2] = {0, 0};
    if (centred) {
        entDebugPrintColoredText(label, 0, 0, scale, 11, forced, 0, 255, size);
        entDebugPrintColoredText(label, x + (width - size[0]) / 2,
                                 int(float(y + size[1] + (height - size[1]) / 2) - 9 * scale), scale, 11, forced, 0, 255,
                                 nullptr);
    } else {
        entDebugPrintColoredText(label, 0, 0, scale, 7, forced, 0, 255, size);
        entDebugPrintColoredText(label, x + 3, y + (height - size[1]) / 2, scale, 11, forced, 0, 255, nullptr);
    }
    if (!hovered || captured) return false;
    // The flag raised above keeps the interface's clicks off the mouse while it is over a debug
    // control (the widgets ask debugMenuIsActive); the button's own click is taken without it.
    entDebugMouseOverControl = false;
    const bool took = svcWidgets().takeLeftClick();
    // Raised again whether or not a click was taken, so the interface keeps ignoring the mouse
    // after this button.
    entDebugMouseOverControl = true;
    if (!took) return false;
    if (command) entDebugRunCommands(command);
    if (clicked) *clicked = 1;
    return true;
}

// Runs each non-empty line in order. It works on a copy because newlines are overwritten with
// terminators, and because a command may change the storage the text came from. Text beyond
// kEntDebugCommandsMax is cut off.
void entDebugRunCommands(const char* text) {
    if (!text || !*text) return;
    char copy[kEntDebugCommandsMax + 1];
    const size_t length = strnlen(text, kEntDebugCommandsMax);
    std::memcpy(copy, text, length);
    copy[length] = 0;
    char* line = copy;
    for (;;) {
        char* newline = std::strchr(line, '\n');
        if (newline) *newline = 0;
        if (*line) {
            // Menu and button texts may come from the server: shown before they run, and run
            // at the player's own level like typed commands.
            conPrintf("> %s\n", line);
            cmdParseDefault(line);
        }
        if (!newline) break;
        line = newline + 1;
    }
}

// Switching either way drops the runs recorded so far; entDebugRunsReset drops them without
// changing the switch.
void entDebugTraceRuns(bool on) {
    g_trace = on;
    g_runCount = 0;
}
int entDebugRunCount() { return g_runCount; }
// The pointer refers to a fixed array whose entries are overwritten once recording starts again
// from 0.
const EntDebugRunRecord* entDebugRunAt(int index) {
    return index >= 0 && index < g_runCount ? &g_runs[index] : nullptr;
}
void entDebugRunsReset() { g_runCount = 0; }
