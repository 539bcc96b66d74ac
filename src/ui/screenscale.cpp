// Screen scale and reference coordinates.
#include "ui/screenscale.h"
#include "core/standin.h"

#include "app/services.h"
#include "app/window.h"
#include "protocol/clientcomm.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "world/maploader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// These two modes persist until a setter changes them, so whoever changes one for a few sprites
// must put it back. The scale mode feeds calcScreenScale and every conversion built on it, while
// screenStateGet passes the stretch mode instead. The position mode is read only by
// cornerBoxFromScreen and the caller... functions below.
int s_scaleMode = kScaleModeStretch;
int s_positionMode = kPosModeScaled;

// States reported by the loginState hook for which menuUsesUniformScale turns the uniform scale
// off.
constexpr int kLoginQueue = 5;
constexpr int kLoginCharacterSelect = 6;

bool cutscene() { return VTR_CALL_HOOK(svcEntities(), cutsceneRunning); }
bool offscreenCapture() {
    return VTR_CALL_HOOK(svcGraphics(), offscreenRenderActive);
}
int loadingCount() { return commLoadingDepth(); }

// The flags every rule reads, once.
struct ScreenFlags {
    int width, height;
    bool uniform, cutscene, offscreen, game, loadingZero;
};

// Filled in place: returned by value, the flags stored a byte at a time are read back as one
// word before the stores land.
void screenFlags(ScreenFlags* f) {
    screenTargetSize(&f->width, &f->height);
    f->uniform = menuUsesUniformScale();
    f->cutscene = cutscene();
    f->offscreen = offscreenCapture();
    f->game = menuIsCurrent(MENU_GAME);
    f->loadingZero = loadingCount() == 0;
}

// Steps 2 and 3 of the scale: the uniform case with its letterbox offsets, then the forcing to
// 1 that leaves the offsets as computed.
void screenScaleFrom(const ScreenFlags& f, int scaleMode, float* xoff, float* xs, float* ys, float* yoff) {
    const int width = f.width, height = f.height;
    float sx = float(width) * (1.0f / kRefScreenWidth);
    float sy = float(height) * (1.0f / kRefScreenHeight);
    float ox = 0, oy = 0;
    if (f.uniform) {
        // The smaller ratio wins and the spare space is split evenly. A target twice the reference
        // width and three times its height starts with sx 2 and sy 3; both become 2 and oy is half
        // the reference height.
        if (sy < sx) {
            sx = sy;
            ox = (float(width) - kRefScreenWidth * sy) * 0.5f;
        } else {
            sy = sx;
            oy = (float(height) - kRefScreenHeight * sx) * 0.5f;
        }
    }
    // The no-scale mode forces 1 in every state. The cutscene and game view do so only while
    // nothing is loading, and an offscreen capture of the game view keeps its real scale.
    if (scaleMode == kScaleModeNone || (f.loadingZero && (f.cutscene || (f.game && !f.offscreen)))) {
        sx = sy = 1.0f;
    }
    *xs = sx;
    *ys = sy;
    if (xoff) *xoff = ox;
    if (yoff) *yoff = oy;
}

void screenScale(float* xoff, float* xs, float* ys, float* yoff) {
    ScreenFlags f;
    screenFlags(&f);
    screenScaleFrom(f, s_scaleMode, xoff, xs, ys, yoff);
}

int truncInt(float v) { return int(std::trunc(v)); }

}  // namespace

void screenTargetSize(int* width, int* height) {
    int w = 0, h = 0;
    // The window's size stands in when the hook returns false. Both results are raised to at least
    // 1, which keeps pixelsToReference from dividing by zero and the stretch scales above zero.
    if (!uiHookCall<&UiLowerState::renderTargetSize>(uiLowerState(), &w, &h)) windowGetSize(&w, &h);
    *width = w > 0 ? w : 1;
    *height = h > 0 ? h : 1;
}

bool menuUsesUniformScale() {
    // Loading is tested first, so it makes the scale uniform on any menu, the game view included.
    if (loadingCount() != 0) return true;
    switch (menuCurrent()) {
        case MENU_LOGIN: {
            const int state = uiHookCall<&UiFrontendHooks::loginState>(uiFrontendHooks());
            return state != kLoginQueue && state != kLoginCharacterSelect;
        }
        case MENU_REGISTER:
            return uiHookCall<&UiFrontendHooks::charSelectLaunched>(uiFrontendHooks()) ||
                   uiHookCall<&UiCharCreateHooks::creatorLaunched>(uiCharCreateHooks());
        default:
            return false;
    }
}

void calcScreenScale(float* xs, float* ys) { screenScale(nullptr, xs, ys, nullptr); }

// The offsets sit outside the scales in this argument order, so a caller with another order must
// rearrange them, as the frame hook in install.cpp does.
void calcScreenScaleOffset(float* xoff, float* xs, float* ys, float* yoff) { screenScale(xoff, xs, ys, yoff); }

// Unlike isScreenScaled, this does not look at the loading depth.
bool screenInGamePixels() { return cutscene() || (menuIsCurrent(MENU_GAME) && !offscreenCapture()); }

void screenStateGet(ScreenState* out) {
    // The game view with nothing loading or captured takes window pixels whatever the other
    // flags say: only the target's height is read.
    if (loadingCount() == 0 && menuIsCurrent(MENU_GAME) && !offscreenCapture()) {
        int width = 0, height = 0;
        screenTargetSize(&width, &height);
        out->uniform = out->scaled = false;
        out->xs = out->ys = 1.0f;
        out->xoff = out->yoff = 0.0f;
        out->viewHeight = float(height);
        return;
    }
    ScreenFlags f;
    screenFlags(&f);
    out->uniform = f.uniform;
    // Must stay the same test as isScreenScaled, here made from flags already read.
    out->scaled = !(f.offscreen || groupMapImagesBinning()) &&
                  !(f.loadingZero && (f.cutscene || f.game));
    // The stretch mode is passed on purpose of the result: a sprite scale mode in force at the
    // time does not alter the reported state.
    screenScaleFrom(f, kScaleModeStretch, &out->xoff, &out->xs, &out->ys, &out->yoff);
    // With uniform scale the view height is the letterboxed picture's, in whole pixels, not the
    // target's.
    out->viewHeight = f.uniform ? std::trunc(out->ys * kRefScreenHeight) : float(f.height);
}

bool isScreenScaled() {
    if (offscreenCapture() || groupMapImagesBinning()) return false;
    return !(loadingCount() == 0 && (cutscene() || menuIsCurrent(MENU_GAME)));
}

// Either pointer may be null to convert one axis. Pass addOffset for positions and leave it out
// for sizes, which must not shift with the letterbox. Values stay untouched when the screen is not
// scaled.
void scaleToScreen(float* x, float* y, bool addOffset) {
    if (!isScreenScaled()) return;
    float xoff, xs, ys, yoff;
    calcScreenScaleOffset(&xoff, &xs, &ys, &yoff);
    if (x && xs != 0) *x = *x * xs + (addOffset ? xoff : 0.0f);
    if (y && ys != 0) *y = *y * ys + (addOffset ? yoff : 0.0f);
}

void unscaleFromScreen(float* x, float* y, bool addOffset) {
    if (!isScreenScaled()) return;
    float xoff, xs, ys, yoff;
    calcScreenScaleOffset(&xoff, &xs, &ys, &yoff);
    // Inverse of scaleToScreen: the offset comes off before the division, as it was added after
    // the multiplication.
    if (x && xs != 0) *x = (*x - (addOffset ? xoff : 0.0f)) / xs;
    if (y && ys != 0) *y = (*y - (addOffset ? yoff : 0.0f)) / ys;
}

void scaleToScreenInt(int* x, int* y, bool addOffset) {
    if (!isScreenScaled()) return;
    float xoff, xs, ys, yoff;
    calcScreenScaleOffset(&xoff, &xs, &ys, &yoff);
    // Each step truncates toward zero, as the integer conversions always did.
    auto apply = [addOffset](int* v, float s, float off) {
        if (!v || s == 0) return;
        *v = truncInt(float(*v) * s);
        if (addOffset) *v = truncInt(float(*v) + off);
    };
    apply(x, xs, xoff);
    apply(y, ys, yoff);
}

// The truncation means a round trip can lose a pixel: with scale 2 and offset 10, 101 becomes 91,
// then 45, and scaleToScreenInt turns 45 back into 100.
void unscaleFromScreenInt(int* x, int* y, bool addOffset) {
    if (!isScreenScaled()) return;
    float xoff, xs, ys, yoff;
    calcScreenScaleOffset(&xoff, &xs, &ys, &yoff);
    auto apply = [addOffset](int* v, float s, float off) {
        if (!v || s == 0) return;
        if (addOffset) *v = truncInt(float(*v) - off);
        *v = truncInt(float(*v) / s);
    };
    apply(x, xs, xoff);
    apply(y, ys, yoff);
}

void screenScaleOrOne(float* xs, float* ys) {
    float sx = 1, sy = 1;
    if (isScreenScaled()) calcScreenScale(&sx, &sy);
    if (xs) *xs = sx;
    if (ys) *ys = sy;
}

// Maps the whole target onto the reference screen, each axis by itself, ignoring letterbox offsets
// and the sprite scale mode. unscaleFromScreen can therefore give another result for the same
// point.
void pixelsToReference(float* x, float* y) {
    if (screenInGamePixels()) return;
    int width = 0, height = 0;
    screenTargetSize(&width, &height);
    if (x) *x = *x * kRefScreenWidth / float(width);
    if (y) *y = *y * kRefScreenHeight / float(height);
}

bool pointInCornerBox(const CBox* box, int x, int y) {
    // A coordinate of exactly 0 counts as no hit, even for a box that starts at 0. The box's edges
    // are inclusive.
    if (!box || x == 0 || y == 0) return false;
    const float fx = float(x), fy = float(y);
    return box->lx <= fx && fx <= box->hx && box->ly <= fy && fy <= box->hy;
}

bool mouseInScaledBox(const CBox* box, int x, int y) {
    if (!box) return false;
    if (screenInGamePixels()) return pointInCornerBox(box, x, y);
    float xoff, xs, ys, yoff;
    calcScreenScaleOffset(&xoff, &xs, &ys, &yoff);
    CBox pixels;
    pixels.lx = box->lx * xs + xoff;
    pixels.ly = box->ly * ys + yoff;
    // Width and height in whole reference units before scaling.
    pixels.hx = pixels.lx + xs * std::trunc(box->hx - box->lx);
    // A box 10.7 units high at scale 2 spans 20 pixels, not 21.4.
    pixels.hy = pixels.ly + ys * std::trunc(box->hy - box->ly);
    return pointInCornerBox(&pixels, x, y);
}

void cornerBoxFromScreen(CBox* out, float x, float y, float w, float h) {
    if (!out) return;
    // Only these two modes carry screen pixels. Position and size are both converted without the
    // letterbox offset, then the size is turned into the far corner.
    if (s_positionMode == kPosModePixels || s_positionMode == kPosModePixelPos) {
        unscaleFromScreen(&x, &y, false);
        unscaleFromScreen(&w, &h, false);
    }
    *out = {x, y, x + w, y + h};
}

void applyScaleMode(float* x, float* y) {
    switch (s_scaleMode) {
        case kScaleModeNone:
            *x = *y = 1.0f;
            break;
        case kScaleModeXOnly:
            *y = 1.0f;
            break;
        case kScaleModeYOnly:
            *x = 1.0f;
            break;
        case kScaleModeYFromX:
            *y = *x;
            break;
        case kScaleModeXFromY:
            *x = *y;
            break;
        // Scales of 2 and 3 both become 2, so the sprite keeps its proportions.
        case kScaleModeSmaller:
            if (*y <= *x)
                *x = *y;
            else
                *y = *x;
            break;
        default:
            break;
    }
}

void setSpriteScaleMode(int mode) { s_scaleMode = mode; }
void setSpritePositionMode(int mode) { s_positionMode = mode; }
void setSpriteScaleModes(int scaleMode, int positionMode) {
    s_scaleMode = scaleMode;
    s_positionMode = positionMode;
}
int getSpriteScaleMode() { return s_scaleMode; }
int getSpritePositionMode() { return s_positionMode; }
// Passing false selects stretch, not the mode that was set before; to restore another mode, save
// it with getSpriteScaleMode and set it again.
void setSpriteScaleNone(bool none) { s_scaleMode = none ? kScaleModeNone : kScaleModeStretch; }
bool spriteScaleIsNone() { return s_scaleMode == kScaleModeNone; }

// The screen scale comes first because applyScaleMode only reworks the pair it is given. Neither
// pointer may be null.
void calcSpriteScale(float* xs, float* ys) {
    calcScreenScale(xs, ys);
    applyScaleMode(xs, ys);
}

void callerPositionScale(float* xs, float* ys) {
    calcSpriteScale(xs, ys);
    // Only the two pixel-position modes hand the caller a real scale for its positions; the rest
    // give 1.
    if (s_positionMode != kPosModePixels && s_positionMode != kPosModePixelPos) *xs = *ys = 1.0f;
}

void callerSizeScale(float* xs, float* ys) {
    calcSpriteScale(xs, ys);
    // Sizes pair kPosModePixels with kPosModeSizesFixed instead, so under kPosModePixelPos
    // positions get the scale but sizes get 1.
    if (s_positionMode != kPosModePixels && s_positionMode != kPosModeSizesFixed) *xs = *ys = 1.0f;
}

// The text print in install.cpp asks this before taking pixel positions back to reference units.
// Stretch mode answers false whatever the position mode.
bool callerScalesPositions() {
    return s_scaleMode != kScaleModeStretch &&
           (s_positionMode == kPosModePixels || s_positionMode == kPosModePixelPos);
}

void interpColor(uint32_t from, uint32_t to, float t, uint32_t* out) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((from >> shift) & 0xff), b = int((to >> shift) & 0xff);
        // Works on the distance between the channels, so both directions truncate toward the
        // starting value. From 0x10 to 0x20 at 0.5 the step is 8, giving 0x18; t of 1 lands
        // exactly on the target. Beyond 0 to 1 a channel can pass its target and wrap within its
        // byte, without spilling into its neighbour.
        const int step = int(std::trunc(float(std::abs(b - a)) * t)) & 0xff;
        const int channel = (b >= a ? a + step : a - step) & 0xff;
        result |= uint32_t(channel) << shift;
    }
    *out = result;
}
