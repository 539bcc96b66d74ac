// The colour picker: the on-screen picker's control table, hit tests, drags and drawing, the
// windowed picker built from the panel toolkit, the screen and desktop picks, and the fog and
// tint colour pairs of the selected defs written live while the developer picks.
#include "devtools/editcolour.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/cmdgamevars.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/window.h"
#include "devtools/editmsg.h"
#include "devtools/editsel.h"
#include "devtools/editselops.h"
#include "devtools/editstate.h"
#include "devtools/tklist.h"
#include "devtools/tkpanel.h"
#include "platform/media/desktoppixel.h"
#include "renderer/rdrrequests.h"
#include "renderer/twedit.h"
#include "system/color.h"
#include "system/registry.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "world/group.h"
#include "world/tracker.h"
#include "world/worldreceive.h"

namespace {

// Lets the developer pick a colour and hands it back as packed 0xAARRGGBB. Two front ends share
// the state in g_p: one hit-tests and draws this table's rows directly, the other is a toolkit
// window whose callbacks edit the same bytes. editColorPicker chooses between them and has to be
// called each frame; 0 means still picking, other results end it. editColorPairEdit sits on top:
// it writes the running colour into the selected defs every frame and sends them to the map server
// when picking ends. Code refers to some rows by index, so their order matters.
constexpr EditColourRow kRows[kEditColourRowCount] = {
    {0, 0, 128, 128, kColourBoundPick, nullptr, kColourRowDrag},
    {128, 124, 0, 8, kColourBoundCancel, "CANCEL", kColourRowButton},
    {128, 98, 0, 8, kColourBoundOk, " OK ", kColourRowButton},
    {128, 90, 0, 8, kColourBoundNegative, "NEGATIVE", kColourRowButton},
    {228, 90, 0, 8, kColourBoundNone, nullptr, kColourRowText},   // the negative status
    {128, 82, 0, 8, kColourBoundNone, nullptr, kColourRowText},   // RGB
    {128, 0, 103, 16, kColourBoundRed, nullptr, kColourRowDrag},
    {128, 16, 103, 16, kColourBoundGreen, nullptr, kColourRowDrag},
    {128, 32, 103, 16, kColourBoundBlue, nullptr, kColourRowDrag},
    {128, 48, 103, 16, kColourBoundAlpha, nullptr, kColourRowDrag},
    {256, 0, 103, 16, kColourBoundHue, nullptr, kColourRowDrag},
    {256, 16, 103, 16, kColourBoundSaturation, nullptr, kColourRowDrag},
    {256, 32, 103, 16, kColourBoundValue, nullptr, kColourRowDrag},
    {232, 0, 24, 8, kColourBoundRed, " + ", kColourRowStep},
    {232, 8, 24, 8, kColourBoundRed, " - ", kColourRowStep},
    {232, 16, 24, 8, kColourBoundGreen, " + ", kColourRowStep},
    {232, 24, 24, 8, kColourBoundGreen, " - ", kColourRowStep},
    {232, 32, 24, 8, kColourBoundBlue, " + ", kColourRowStep},
    {232, 40, 24, 8, kColourBoundBlue, " - ", kColourRowStep},
    {232, 48, 24, 8, kColourBoundAlpha, " + ", kColourRowStep},
    {232, 56, 24, 8, kColourBoundAlpha, " - ", kColourRowStep},
    {256, 82, 0, 8, kColourBoundNone, nullptr, kColourRowText},   // HSV
};

// cur holds red, green, blue and alpha bytes in that order, and hsv the same colour with each part
// scaled to 0..255. The window's sliders use the float copies: rgbaF in 0..255, hsvF in degrees
// and percent. Whoever changes one form must refresh the others.
EditColourPicker g_p;
EditColourEnv g_testEnv;
bool g_testEnvOn = false;

// The colour-pair edit between frames.
struct PairEdit {
    bool started = false;
    bool hasHandle = false;
    // Keeps hold of the group between frames, so that it can be found and selected again if the
    // selection becomes empty.
    TrackerHandle handle;
    uint32_t value = 0;
    const int32_t* lastChecked = nullptr;  // the setting whose selection check passed
};
PairEdit g_pair;

// The bytes 0x11, 0x22, 0x33, 0xFE become 0xFE112233; unpack is the exact inverse.
uint32_t pack(const uint8_t c[4]) {
    return uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
}
void unpack(uint32_t v, uint8_t c[4]) {
    c[0] = uint8_t(v >> 16);
    c[1] = uint8_t(v >> 8);
    c[2] = uint8_t(v);
    c[3] = uint8_t(v >> 24);
}
// Editor interface colours are 0xRRGGBBAA.
uint32_t ui(const uint8_t c[3], uint8_t a) {
    return uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | a;
}

// ---- The frame's input and the outside facilities

EditColourInput frameInput() {
    EditColourInput in;
    // A test's input replaces all of the fields, so nothing is read from the real mouse or window.
    if (g_testEnvOn && g_testEnv.input) {
        g_testEnv.input(&in);
        return in;
    }
    inpMousePosOfFrame(&in.mouseX, &in.mouseY);
    in.leftHeld = inpLevel(INP_LBUTTON) > 0;
    in.mouseLook = g_canLook != 0;
    windowClientSize(&in.screenWidth, &in.screenHeight);
    return in;
}

// y counts from the bottom of the frame here, so callers with window coordinates flip it first.
// Four bytes are read and the fourth is dropped.
bool framePixel(int x, int y, uint8_t rgb[3]) {
    if (g_testEnvOn && g_testEnv.framePixel) return g_testEnv.framePixel(x, y, rgb);
    uint8_t pixel[4] = {0, 0, 0, 0};
    rdrGetFrameBufferSync(float(x), float(y), 1, 1, 0, pixel);
    std::memcpy(rgb, pixel, 3);
    return true;
}

// If the platform cannot report the pointer, shift counts as not held and no desktop pick happens.
bool shiftHeld() {
    if (g_testEnvOn && g_testEnv.shiftHeld) return g_testEnv.shiftHeld();
    bool shift = false;
    return platDesktopPointer(nullptr, nullptr, &shift) && shift;
}

bool desktopPixel(uint8_t rgb[3]) {
    if (g_testEnvOn && g_testEnv.desktopPixel) return g_testEnv.desktopPixel(rgb);
    int x = 0, y = 0;
    return platDesktopPointer(&x, &y, nullptr) && platDesktopPixel(x, y, rgb);
}

bool askNumbers(char* out, int size) {
    if (g_testEnvOn && g_testEnv.askNumbers) return g_testEnv.askNumbers(out, size);
    const TwEditDialogs& d = twEditDialogs();
    return VTR_CALL_HOOK(d, ask, kEditColourNumbersPrompt, "", out, size);
}

// With anySelection set, the picker also runs for callers that have no group selected.
bool nothingSelected() { return !g_p.anySelection && editSel().count <= 0; }

// ---- Conversions

void hsvBytesFromRgb(EditColourPicker& p) {
    const float rgb[3] = {float(p.cur[0]) / 255, float(p.cur[1]) / 255, float(p.cur[2]) / 255};
    float hsv[3];
    rgbToHsv(rgb, hsv);
    // Greys have no hue (0 here), and 360 degrees is 0.
    const float hue = hsv[0] >= 360 ? 0 : std::max(0.0f, hsv[0]);
    // Green at 120 degrees becomes 120 * 255 / 360 = 85, and rgbFromHsvBytes turns 85 back into
    // 120. Fractions are cut off, so other colours may shift slightly on the round trip.
    p.hsv[0] = uint8_t(hue * 255 / 360);
    p.hsv[1] = uint8_t(hsv[1] * 255);
    p.hsv[2] = uint8_t(hsv[2] * 255);
}

void rgbFromHsvBytes(EditColourPicker& p) {
    const float hsv[3] = {float(p.hsv[0]) * 360 / 255, float(p.hsv[1]) / 255, float(p.hsv[2]) / 255};
    float rgb[3];
    hsvToRgb(hsv, rgb);
    // Clamped before the cast, since a float outside the byte's range has no defined conversion;
    // 0.5 gives 127.
    for (int i = 0; i < 3; ++i) p.cur[i] = uint8_t(std::clamp(rgb[i], 0.0f, 1.0f) * 255);
}

uint32_t hsvUi(float hueDegrees, float s, float v) {
    const float hsv[3] = {hueDegrees, s, v};
    float rgb[3];
    hsvToRgb(hsv, rgb);
    const uint8_t c[3] = {uint8_t(std::clamp(rgb[0], 0.0f, 1.0f) * 255), uint8_t(std::clamp(rgb[1], 0.0f, 1.0f) * 255),
                          uint8_t(std::clamp(rgb[2], 0.0f, 1.0f) * 255)};
    return ui(c, 0xFF);
}

// Null means that the row edits no byte; click handling then tries boundFlag. Step rows are used
// without that test, so each has to be bound to a colour byte.
uint8_t* boundByte(EditColourPicker& p, EditColourBound b) {
    switch (b) {
        case kColourBoundRed: return &p.cur[0];
        case kColourBoundGreen: return &p.cur[1];
        case kColourBoundBlue: return &p.cur[2];
        case kColourBoundAlpha: return &p.cur[3];
        case kColourBoundHue: return &p.hsv[0];
        case kColourBoundSaturation: return &p.hsv[1];
        case kColourBoundValue: return &p.hsv[2];
        default: return nullptr;
    }
}
// Picking from the frame has a dummy flag, because the drag does its work and the click needs no
// result.
int* boundFlag(EditColourPicker& p, EditColourBound b) {
    switch (b) {
        case kColourBoundPick: return &p.dummy;
        case kColourBoundCancel: return &p.cancel;
        case kColourBoundOk: return &p.ok;
        case kColourBoundNegative: return &p.negative;
        default: return nullptr;
    }
}

const char* rowText(const EditColourPicker& p, int row) {
    // Rows 4, 5 and 21 show text made at run time instead of a label. The numbers are positions in
    // kRows, so inserting a row means changing them.
    if (row == 4) return p.negativeText;
    if (row == 5) return p.rgbText;
    if (row == 21) return p.hsvText;
    return kRows[row].label;
}

// The row's rectangle in window pixels (y down); labels are 8 pixels a character.
void rowRect(const EditColourPicker& p, int row, bool alpha, int originY, bool forDrawing, int* x, int* y, int* w,
             int* h) {
    // Rows of width 0 are sized by their text: "CANCEL" has 6 characters and is 48 pixels wide.
    const EditColourRow& r = kRows[row];
    const char* text = rowText(p, row);
    *w = r.width ? r.width : 8 * int(std::strlen(text ? text : ""));
    *h = r.height;
    *x = r.x + kEditColourLeft;
    int dy = 0;
    if (alpha) {
        // With alpha shown, CANCEL, OK and NEGATIVE move down for drawing and hit tests alike, so
        // that clicks land where they appear. The other text rows move only when drawn, as
        // clicking them changes nothing.
        if (row >= 1 && row <= 3) dy = kEditColourAlphaShift;
        else if (forDrawing && text && r.kind != kColourRowStep) dy = kEditColourAlphaShift;
    }
    *y = originY + r.y + dy;
}

// ---- Drawing

constexpr float kDepth = 9950;

void box(float x, float y, float w, float h, uint32_t rgba, float dz = 0) { editorFlatBox(x, y, kDepth + dz, w, h, rgba); }

void gradient(float x, float y, float w, float h, uint32_t left, uint32_t right) {
    // The first and last colours are the left one and the middle two the right one, so the blend
    // runs across the width and not down the height.
    editorSpriteFourColors(left, right, right, left, x, y, kDepth, w / 8, h / 8);
}

void drawDragRow(const EditColourPicker& p, int row, int x, int y, int w, int h) {
    const EditColourRow& r = kRows[row];
    const float fx = float(x), fy = float(y), fw = float(w), fh = float(h);
    if (r.bound == kColourBoundPick) {
        box(fx, fy, fw, fh, ui(p.cur, 0xFF));
        return;
    }
    if (r.bound == kColourBoundHue) {
        // Between multiples of 60 degrees the colour changes linearly with hue, so six blended
        // pieces give the true rainbow; a single blend from 0 to 360 would have the same red at
        // both ends.
        const float s = float(p.hsv[1]) / 255, v = float(p.hsv[2]) / 255, seg = fw / 6;
        for (int i = 0; i < 6; ++i)
            gradient(fx + seg * float(i), fy, seg, fh, hsvUi(float(i) * 60, s, v), hsvUi(float(i + 1) * 60, s, v));
    } else if (r.bound == kColourBoundSaturation || r.bound == kColourBoundValue) {
        const float hue = float(p.hsv[0]) * 360 / 255, s = float(p.hsv[1]) / 255, v = float(p.hsv[2]) / 255;
        // Only the row's own part runs from 0 to 1. The other two keep their current values, so
        // the bar previews what a drag would give.
        const bool sat = r.bound == kColourBoundSaturation;
        gradient(fx, fy, fw, fh, hsvUi(hue, sat ? 0 : s, sat ? v : 0), hsvUi(hue, sat ? 1 : s, sat ? v : 1));
    } else {
        // Depends on red, green, blue and alpha being consecutive in the enum. With a current
        // colour of 200, 40, 10 the red bar runs from 0, 40, 10 to 255, 40, 10.
        const int c = r.bound - kColourBoundRed;
        uint8_t lo[4] = {p.cur[0], p.cur[1], p.cur[2], 0xFF}, hi[4] = {p.cur[0], p.cur[1], p.cur[2], 0xFF};
        lo[c] = 0;
        hi[c] = 255;
        // ui() takes alpha separately and ignores the fourth byte, so the alpha row gets its fade
        // from here.
        const uint8_t loA = r.bound == kColourBoundAlpha ? 0 : 0xFF, hiA = 0xFF;
        gradient(fx, fy, fw, fh, ui(lo, loA), ui(hi, hiA));
    }
    // boundByte returns a writable pointer; the byte is only read here.
    EditColourPicker& q = const_cast<EditColourPicker&>(p);
    if (const uint8_t* b = boundByte(q, r.bound)) {
        // A byte of 128 on a 103 pixel row lands at 128 * 103 / 255 = 51. Two thin bars go around
        // that spot with a one-pixel gap, leaving the colour between them visible.
        const float at = float(int(*b) * w / 255);
        box(float(r.x + 24) + at, fy, 1, fh, 0xFFFFFFFFu, 1);
        box(float(r.x + 26) + at, fy, 1, fh, 0xFFFFFFFFu, 1);
    }
}

void drawLabel(const char* text, int x, int y, int w, int h, bool hovered) {
    if (!text || !*text) return;
    // A translucent black box behind the text keeps it readable over the scene.
    box(float(x), float(y), float(w), float(h), 0x0000008Cu, 1);
    // 8 pixels high: the capitals fill the box, on its bottom line.
    editorText(editListFont(), float(x), float(y + h), kDepth + 2, 0.6f, hovered ? 0x00FF00FFu : 0xFFFFFFFFu, text);
}

void drawSwatches(const EditColourPicker& p, int originY, bool alpha) {
    const int y = originY + 48 + (alpha ? kEditColourAlphaShift : 0);
    // The same order of bytes as cur, so that one loop can draw the current colour on the left and
    // the starting one on the right.
    const uint8_t start[4] = {uint8_t(p.startValue >> 16), uint8_t(p.startValue >> 8), uint8_t(p.startValue),
                              uint8_t(p.startValue >> 24)};
    for (int i = 0; i < 2; ++i) {
        const float x = float(i ? 281 : 153);
        const uint8_t* c = i ? start : p.cur;
        // Half black and half white under the colour, so that transparency shows. Without alpha
        // the swatch is drawn opaque, because the alpha byte then carries the negative flag.
        box(x, float(y), 52, 29, 0x000000FFu);
        box(x + 52, float(y), 52, 29, 0xFFFFFFFFu);
        box(x, float(y), 104, 29, ui(c, alpha ? c[3] : 0xFF), 1);
    }
}

// The picker's own art: the colour-picker picture at the origin.
void drawMark(int originY) {
    if (AtlasTex* art = uiArt("colorpicker_edit"))
        displaySpriteUnscaledClipped(art, float(kEditColourLeft), float(originY), kDepth + 3, 1, 1, 0xFFFFFFFFu);
}

// ---- The on-screen picker

void releaseNotice(EditColourPicker& p, uint32_t value, bool heldNow) {
    // Fires on the frame the button goes from held to released, and only for a colour that differs
    // from the start and from the last one noticed. Clicking elsewhere without changing the colour
    // therefore gives no second notice.
    p.heldBefore = p.heldNow;
    p.heldNow = heldNow;
    if (p.heldBefore && !p.heldNow && value != p.startValue && value != p.lastNoticed) {
        p.released = true;
        p.lastNoticed = value;
    }
}

int onScreen(uint32_t* value, bool alpha) {
    EditColourPicker& p = g_p;
    EditState& s = editState();
    if (!alpha) {
        // Without alpha, the low bit of the alpha byte is the negative flag: 0xFF is negative and
        // 0xFE is not. It is taken out before the rows are handled, so a click can toggle it, and
        // put back before packing.
        p.negative = p.cur[3] & 1;
        std::snprintf(p.negativeText, sizeof p.negativeText, "%s",
                      p.negative ? "Color is Negative" : "Color is NOT Negative");
        p.cur[3] = 0xFE;
    } else {
        std::snprintf(p.negativeText, sizeof p.negativeText, "Color cannot be negative, you're using alpha.");
        p.negative = 0;
    }
    // Leaves value as the caller had it. Marking the pick finished makes the next call begin a new
    // one.
    if (nothingSelected()) {
        p.finished = true;
        p.startTaken = false;
        return -2;
    }
    // These hold for one frame only. negative is not cleared, as it carries over from frame to
    // frame.
    p.cancel = p.ok = p.dummy = 0;
    const EditColourInput in = frameInput();
    const int originY = in.screenHeight - kEditColourAbove;
    bool hsvDragged = false;
    if (s.colorbynumber) {
        p.numbers[0] = '\0';
        if (!askNumbers(p.numbers, sizeof p.numbers)) {
            p.finished = true;
            p.startTaken = false;
            return -2;
        }
        // Starts from the current colour, so numbers that were not typed keep their old component.
        uint8_t n[3] = {p.cur[0], p.cur[1], p.cur[2]};
        editColourParseNumbers(p.numbers, n);
        std::memcpy(p.cur, n, 3);
        // Typed numbers count as OK, so this kind of pick ends in the frame it began.
        p.ok = 1;
    } else {
        // finished is still set from the previous pick, so this loads the caller's colour only on
        // a pick's first frame. Without colormemory the picker goes on from its own last colour.
        if (s.colormemory && p.finished) {
            p.cur[0] = uint8_t(*value >> 16);
            p.cur[1] = uint8_t(*value >> 8);
            p.cur[2] = uint8_t(*value);
            // The caller's alpha too: else a cancel hands back an alpha it never had.
            if (alpha) p.cur[3] = uint8_t(*value >> 24);
        }
        // Ends a drag on release. Mouse look ends it too, since the mouse then turns the camera.
        if (!in.leftHeld || in.mouseLook) p.dragged = -1;
        for (int row = 0; row < kEditColourRowCount; ++row) {
            const EditColourRow& r = kRows[row];
            // Skipped before both the hit test and the drawing, so the alpha controls cannot be
            // clicked while hidden.
            if (r.bound == kColourBoundAlpha && !alpha) continue;
            int x, y, w, h;
            rowRect(p, row, alpha, originY, false, &x, &y, &w, &h);
            const bool hit = in.mouseX >= x && in.mouseX < x + w && in.mouseY >= y && in.mouseY < y + h;
            if (hit && s.sel) {
                if (r.kind == kColourRowStep) {
                    // The second character of the label, " + " or " - ", gives the direction. The
                    // result is cut to a byte, so 255 plus 1 becomes 0.
                    uint8_t* b = boundByte(p, r.bound);
                    *b = uint8_t(*b + (r.label[1] == '+' ? 1 : -1));
                } else if (uint8_t* b = boundByte(p, r.bound)) {
                    *b = *b ? 0 : 1;
                } else if (int* f = boundFlag(p, r.bound)) {
                    *f = *f ? 0 : 1;
                }
                // The drag test below then runs in this same frame and replaces the toggled byte
                // with the value under the mouse, so a plain click on a bar also sets it.
                if (r.kind == kColourRowDrag) p.dragged = row;
            }
            if (p.dragged == row) {
                // Clamping lets a drag go on outside the row and hold at its end. The w - 1
                // divisor below makes the last pixel reach 255: on a 103 pixel row, offset 51
                // gives 127 and offset 102 gives 255.
                const int mx = std::clamp(in.mouseX, x, x + w - 1);
                if (r.bound == kColourBoundPick) {
                    const int my = std::clamp(in.mouseY, y, y + h - 1);
                    uint8_t rgb[3];
                    if (framePixel(mx, in.screenHeight - 1 - my, rgb)) std::memcpy(p.cur, rgb, 3);
                } else if (uint8_t* b = boundByte(p, r.bound)) {
                    *b = uint8_t((mx - r.x - kEditColourLeft) * 255 / (w - 1));
                    // Relies on hue, saturation and value being the last colour bounds in the
                    // enum.
                    hsvDragged = r.bound >= kColourBoundHue;
                }
            }
            int dx, dy, dw, dh;
            // Measured again for drawing, because some text rows are drawn lower than their hit
            // rectangle when alpha is shown.
            rowRect(p, row, alpha, originY, true, &dx, &dy, &dw, &dh);
            if (r.kind == kColourRowDrag)
                drawDragRow(p, row, dx, dy, dw, dh);
            else
                drawLabel(rowText(p, row), dx, dy, dw, dh, hit);
        }
        if (shiftHeld()) {
            uint8_t rgb[3];
            if (desktopPixel(rgb)) std::memcpy(p.cur, rgb, 3);
        }
    }
    // One form is derived from the other, never both. During an HSV drag the HSV bytes lead, so
    // pulling saturation down to grey does not lose the hue, which could not be recovered from the
    // RGB bytes.
    if (hsvDragged)
        rgbFromHsvBytes(p);
    else
        hsvBytesFromRgb(p);
    // The click is used up here, after the rows have seen it.
    s.sel = 0;
    if (!alpha) p.cur[3] = uint8_t(0xFE | (p.negative & 1));
    drawMark(originY);
    *value = pack(p.cur);
    if (alpha)
        std::snprintf(p.rgbText, sizeof p.rgbText, "RGBA: %d %d %d %d", p.cur[0], p.cur[1], p.cur[2], p.cur[3]);
    else
        std::snprintf(p.rgbText, sizeof p.rgbText, "RGB: %d %d %d", p.cur[0], p.cur[1], p.cur[2]);
    std::snprintf(p.hsvText, sizeof p.hsvText, "HSV: %d %d %d", p.hsv[0], p.hsv[1], p.hsv[2]);
    // Taken at the end of the first frame, once the colour has been settled. This is what a cancel
    // returns and what the right swatch shows.
    if (!p.startTaken) {
        p.startValue = *value;
        p.startTaken = true;
    }
    drawSwatches(p, originY, alpha);
    int result = 0;
    // Cancel is tested before OK and wins if both are set. It also returns 1, so the caller cannot
    // tell it from OK except by the value.
    if (p.cancel || s.unsel) {
        *value = p.startValue;
        result = 1;
    } else if (p.ok) {
        result = 1;
    }
    // Runs after a cancel has restored the value, so a cancelled colour is not announced as a new
    // one.
    releaseNotice(p, *value, in.leftHeld && !in.mouseLook);
    if (result) {
        p.finished = true;
        p.startTaken = false;
    } else {
        p.finished = false;
    }
    return result;
}

// ---- The windowed picker

void windowRgbChanged(int) {
    EditColourPicker& p = g_p;
    // Rounded and then clamped, as the sliders work in floats. From 255, 128, 0 the sliders below
    // get a hue of about 30.1 degrees and 100 percent for both saturation and value.
    for (int i = 0; i < 3; ++i) p.cur[i] = uint8_t(std::clamp(std::lround(p.rgbaF[i]), 0L, 255L));
    const float rgb[3] = {float(p.cur[0]) / 255, float(p.cur[1]) / 255, float(p.cur[2]) / 255};
    float hsv[3];
    rgbToHsv(rgb, hsv);
    p.hsvF[0] = std::max(0.0f, hsv[0]);
    p.hsvF[1] = hsv[1] * 100;
    p.hsvF[2] = hsv[2] * 100;
}

// The counterpart of windowRgbChanged. It refreshes the RGB sliders but leaves hsvF alone, so the
// value being dragged is not rounded under the mouse.
void windowHsvChanged(int) {
    EditColourPicker& p = g_p;
    const float hsv[3] = {p.hsvF[0], p.hsvF[1] / 100, p.hsvF[2] / 100};
    float rgb[3];
    hsvToRgb(hsv, rgb);
    for (int i = 0; i < 3; ++i) {
        p.cur[i] = uint8_t(std::clamp(std::lround(rgb[i] * 255), 0L, 255L));
        p.rgbaF[i] = float(p.cur[i]);
    }
}

void windowAlphaChanged(int) { g_p.cur[3] = uint8_t(std::clamp(std::lround(g_p.rgbaF[3]), 0L, 255L)); }
void windowNegativeChanged(int) { g_p.cur[3] = g_p.negativeBox ? 0xFF : 0xFE; }

void windowClosedElsewhere() {
    // Closed by its frame's own button: taken as cancel.
    g_p.window = -1;
    // Only an open picker becomes cancelled, so an OK or Cancel already recorded is kept.
    if (g_p.windowState == 1) g_p.windowState = 2;
}

void refreshFromRgb() {
    for (int i = 0; i < 3; ++i) g_p.rgbaF[i] = float(g_p.cur[i]);
    // Called by hand because setting the floats from code does not run the slider's callback; it
    // brings the HSV sliders in line.
    windowRgbChanged(0);
}

}  // namespace

const EditColourRow& editColourRow(int row) { return kRows[std::clamp(row, 0, kEditColourRowCount - 1)]; }
EditColourPicker& editColourPicker() { return g_p; }

void editColourSetEnvForTests(const EditColourEnv* env) {
    g_testEnvOn = env != nullptr;
    g_testEnv = env ? *env : EditColourEnv{};
}

int editColourParseNumbers(const char* text, uint8_t out[3]) {
    if (!text) return 0;
    // Only what follows the last backslash is read.
    if (const char* slash = std::strrchr(text, '\\')) text = slash + 1;
    int count = 0;
    const char* p = text;
    // Stops after three numbers and leaves the components it did not reach untouched: "10, 20"
    // writes two, keeps the third and returns 2.
    while (*p && count < 3) {
        while (*p == ' ' || *p == '\t' || *p == ',') ++p;
        if (!*p) break;
        const char* end = p;
        while (*end && *end != ' ' && *end != '\t' && *end != ',') ++end;
        // A word that is no number counts as 0, as the C library's reading gives.
        char word[32];
        // Only 31 characters of a long word are converted, but p still moves past the whole word,
        // so its tail is not read as another number.
        const size_t n = std::min(size_t(end - p), sizeof word - 1);
        std::memcpy(word, p, n);
        word[n] = '\0';
        // Only the low byte is kept, so 300 is stored as 44.
        out[count++] = uint8_t(std::strtol(word, nullptr, 10));
        p = end;
    }
    return count;
}

bool colorPickerWindowOpen(uint32_t value, bool alpha) {
    EditColourPicker& p = g_p;
    const int h = editorUIWindowCreate("Pick Color");
    if (!h) return false;
    p.window = h;
    p.windowState = 1;
    p.windowAlpha = alpha;
    editorUIWindowSetPos(h, float(regGetAppInt("ColorPickerX")), float(regGetAppInt("ColorPickerY")));
    editorUIWindowSetCloseCallback(h, &windowClosedElsewhere);
    // The handle is one above the index that this lookup takes, which leaves 0 free to mean
    // failure.
    windowBringToFront(editorUIWindowId(h - 1));
    unpack(value, p.cur);
    if (!alpha) p.cur[3] = 0xFE;
    // Copied after the alpha byte has been settled, so that a cancel returns the same form of
    // value as an OK.
    std::memcpy(p.start, p.cur, 4);
    refreshFromRgb();
    p.rgbaF[3] = float(p.cur[3]);
    p.negativeBox = 0;
    // The HSV sliders show whole numbers. No callback runs here, so the rounding does not alter
    // the colour itself.
    p.hsvF[0] = std::round(p.hsvF[0]);
    p.hsvF[1] = std::round(p.hsvF[1]);
    p.hsvF[2] = std::round(p.hsvF[2]);
    // The square and the hue bar edit hsvF directly, and this callback carries their changes to
    // the RGB side.
    editorUISetColourPickerUpdate(&windowHsvChanged);
    // The widgets keep working on members of g_p, so it has to stay in place while the window is
    // open.
    editorUIAddColorSwatches(h, p.cur, p.start);
    editorUIAddSatValSquare(h, p.hsvF);
    editorUIAddHueBar(h, &p.hsvF[0]);
    editorUIAddIntSliderEntry(h, &p.rgbaF[0], 0, 255, 255, &windowRgbChanged, "Red:");
    editorUIAddIntSliderEntry(h, &p.rgbaF[1], 0, 255, 255, &windowRgbChanged, "Green:");
    editorUIAddIntSliderEntry(h, &p.rgbaF[2], 0, 255, 255, &windowRgbChanged, "Blue:");
    editorUIAddIntSliderEntry(h, &p.hsvF[0], 0, 360, 360, &windowHsvChanged, "Hue (deg):");
    editorUIAddIntSliderEntry(h, &p.hsvF[1], 0, 100, 100, &windowHsvChanged, "Saturation (%):");
    editorUIAddIntSliderEntry(h, &p.hsvF[2], 0, 100, 100, &windowHsvChanged, "Value (%):");
    // One or the other, never both, since alpha and the negative flag share the fourth byte.
    if (alpha)
        editorUIAddIntSliderEntry(h, &p.rgbaF[3], 0, 255, 255, &windowAlphaChanged, "Alpha:");
    else
        editorUIAddCheckbox(h, &p.negativeBox, &windowNegativeChanged, "Negative");
    editorUIAddCheckbox(h, &g_gameVars.fullRelight, nullptr, "Full relight each frame");
    editorUIAddButtons(h, nullptr,
                       {{"OK", [](const char*) {
                             // Closing resets windowState to 0, so the result has to be set after
                             // it. colorPickerWindowRun picks it up on its next call.
                             colorPickerWindowClose();
                             g_p.windowState = 3;
                         }},
                        {"Cancel", [](const char*) {
                             colorPickerWindowClose();
                             g_p.windowState = 2;
                         }}});
    return true;
}

void colorPickerWindowClose() {
    EditColourPicker& p = g_p;
    if (p.window > 0) {
        float x = 0, y = 0;
        editorUIWindowGetPos(p.window, &x, &y);
        regSetAppInt(int(x), "ColorPickerX");
        regSetAppInt(int(y), "ColorPickerY");
        // The callback is removed first, so that closing from here is not taken for the user
        // closing the window.
        editorUIWindowSetCloseCallback(p.window, nullptr);
        editorUIWindowClose(p.window);
    }
    p.windowState = 0;
    p.window = -1;
}

bool colorPickerScreenPick() {
    if (!shiftHeld()) return false;
    uint8_t rgb[3];
    if (!desktopPixel(rgb)) return false;
    std::memcpy(g_p.cur, rgb, 3);
    // The alpha byte is left alone; only the three colour parts came from the desktop.
    refreshFromRgb();
    return true;
}

int colorPickerWindowRun(uint32_t* value, bool alpha) {
    EditColourPicker& p = g_p;
    EditState& s = editState();
    // Comes before the stored results, so losing the selection or an unsel ends the pick with the
    // starting colour.
    if (nothingSelected() || s.unsel) {
        colorPickerWindowClose();
        *value = pack(p.start);
        return -2;
    }
    // The buttons have already closed the window by now. Their result is consumed here, ahead of
    // the opening code below, which would otherwise start a new window.
    if (p.windowState == 3) {
        p.windowState = 0;
        *value = pack(p.cur);
        return 1;
    }
    if (p.windowState == 2) {
        *value = pack(p.start);
        p.windowState = 0;
        return -2;
    }
    // A window that cannot be created ends the pick at once, with value untouched.
    if (p.window < 0 && !colorPickerWindowOpen(*value, alpha)) return -2;
    colorPickerScreenPick();
    *value = pack(p.cur);
    s.sel = 0;
    return 0;
}

int editColorPicker(uint32_t* value, bool alpha) {
    EditColourPicker& p = g_p;
    // Cleared on every call, so a release is reported for one frame only.
    p.released = false;
    if (!value) return -2;
    if (!g_gameVars.useNewColorPicker || p.anySelection) return onScreen(value, alpha);
    const bool opening = p.window < 0;
    const int result = colorPickerWindowRun(value, alpha);
    // The windowed picker keeps its start in p.start, while releaseNotice compares against
    // startValue, so it is copied on the opening frame.
    if (opening && result == 0) p.startValue = pack(p.start);
    releaseNotice(p, *value, frameInput().leftHeld);
    return result;
}

bool editColorPickerReleased() { return g_p.released; }

// Called once a frame while its setting is on. Apart from 1 for tint, kind means fog. Returns 0 in
// a frame where a new colour was released and 1 otherwise.
int editColorPairEdit(int index, int kind, int32_t* active) {
    EditState& s = editState();
    EditSel& sel = editSel();
    PairEdit& e = g_pair;
    index = index ? 1 : 0;
    // Shared by the refusals and the normal finish. Clearing the setting stops further calls, and
    // the handle is freed before the reset would lose it.
    auto end = [&] {
        if (active) *active = 0;
        if (e.hasHandle) trackerHandleFree(&e.handle);
        e = PairEdit{};
    };
    // Only a single selected group gets a handle, so with several the checks run every frame.
    if (!e.hasHandle) {
        if (sel.count <= 0 || !editCheckOneGroup()) {
            end();
            return 1;
        }
        // With noerrcheck on, a setting that has passed once is not checked again during this
        // edit.
        if (!(s.noerrcheck && e.lastChecked == active) && !editCheckSelection(0)) {
            end();
            return 1;
        }
        e.lastChecked = active;
    }
    DefTracker* first = sel.count > 0 ? sel.entries[0].tracker : nullptr;
    if (!e.started) {
        e.started = true;
        // Has to come before the loop below, which overwrites the colours in the def.
        if (!s.editorig && first) editSendUpdateTracker(first, first->def);
    }
    if (!e.hasHandle) {
        if (first && first->def) {
            uint8_t c[4];
            std::memcpy(c, first->def->color[index], 4);
            // Without a handle the colour is read back from the first def each frame. The last
            // frame wrote it there, so picking goes on where it was.
            e.value = pack(c);
        }
        if (sel.count == 1 && first && trackerHandleFill(first, &e.handle, false)) {
            e.hasHandle = true;
            DefTracker* top = first;
            while (top->parent) top = top->parent;
            if (top->editInfo) top->editInfo->editFlags &= ~kTrackerEditHighlight;
        }
    } else if (!s.waitingForServer && sel.count == 0) {
        // Reached only with an empty selection and no reply pending, so it does not undo a choice
        // the developer made.
        if (DefTracker* again = trackerHandleResolve(&e.handle)) editSelectTracker(again, trackerGetRootId(again), 0, 0);
    }
    const int result = editColorPicker(&e.value, false);
    editSortSelection();
    const bool finished = result != 0;
    std::vector<DefTracker*> sent;
    for (int i = 0; i < sel.count; ++i) {
        DefTracker* t = sel.entries[i].tracker;
        if (!t || !t->def) continue;
        GroupDef* def = t->def;
        // Written straight into the def in memory, so all selected groups show the colour while it
        // is being picked.
        unpack(e.value, def->color[index]);
        DefTracker* top = t;
        while (top->parent) top = top->parent;
        if (kind == 1) {
            def->stateFlags |= kGroupStateTint;
        } else {
            def->contentFlags |= kGroupContentFog;
            // Setting the first fog colour also sets the second to match. A different second
            // colour therefore has to be picked afterwards.
            if (active == &s.fogcolor1) std::memcpy(def->color[1], def->color[0], 4);
        }
        // The record holds the pair as the def now has it, so its derived look is made again.
        if (top->editInfo) {
            // editInfo is looked up on the topmost tracker, not on the selected piece.
            std::memcpy(top->editInfo->colorPair, def->color, sizeof top->editInfo->colorPair);
            top->editInfo->editFlags &= ~kTrackerEditHighlight;
        }
        if (finished) sent.push_back(t);
    }
    // Sent after the loop, when each selected def has its final colour. A cancel also gets here,
    // and sends the restored starting colour.
    for (DefTracker* t : sent) editSendUpdateTracker(t, t->def);
    if (finished) {
        if (!sent.empty()) editWaitForServer(2);
        end();
    }
    return editColorPickerReleased() ? 0 : 1;
}

void editColourPairsStep() {
    EditState& s = editState();
    // One setting is edited at a time, fog before tint and first colour before second. If two are
    // on, the later one waits until the earlier one has cleared its flag.
    if (s.fogcolor1 || s.fogcolor2)
        editColorPairEdit(s.fogcolor1 ? 0 : 1, 0, s.fogcolor1 ? &s.fogcolor1 : &s.fogcolor2);
    else if (s.tintcolor1 || s.tintcolor2)
        editColorPairEdit(s.tintcolor1 ? 0 : 1, 1, s.tintcolor1 ? &s.tintcolor1 : &s.tintcolor2);
}

void editColourResetForTests() {
    // The window and the handle are released before the assignments below forget them.
    if (g_p.window > 0) editorUIWindowDestroy(g_p.window);
    if (g_pair.hasHandle) trackerHandleFree(&g_pair.handle);
    g_pair = PairEdit{};
    g_p = EditColourPicker{};
    editColourSetEnvForTests(nullptr);
}
