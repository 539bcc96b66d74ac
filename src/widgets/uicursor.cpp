// The mouse cursor.
#include "widgets/uicursor.h"

#include "app/cmdgamevars.h"
#include "app/cursor.h"
#include "app/services.h"
#include "core/standin.h"
#include "graphics/atlas.h"
#include "platform/media/cursor.h"
#include "platform/media/window.h"
#include "system/timing.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uihooks.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// Image, overlay, hotspot and software flag form a request that lasts for one cursorApply; drag,
// target and shown-cursor fields persist between frames.
CursorState s_state{};
CursorBackend s_backend;
bool s_backendSet = false;
CursorEffects s_effects;

struct Cached {
    PlatCursor* cursor;
    float scale;
};
// Owns the cursors in it, keyed by image, hotspot and overlay. Null until a cursor is first built
// with caching on.
std::unordered_map<std::string, Cached>* s_cache = nullptr;
PlatCursor* s_uncached = nullptr;    // the last cursor built outside the cache
float s_lastScale = -1;  // -1: nothing built since the cache was freed
bool s_lastWasDrag = false;
bool s_waitRaised = false;
uint32_t s_waitSince = 0;

// Smallest power of two not below n, for texture sides: 33 gives 64, while 0 or less gives 1. It
// stops growing at 65536.
int pow2(int n) {
    int p = 1;
    while (p < n && p < (1 << 16)) p <<= 1;
    return p;
}

// The shell's cursor knows a picture by one record per atlas handle: the record is also its
// key of the cursor built last, which the editor's cursor shares.
const AtlasPicture* pictureOf(const AtlasTex* t) {
    static std::unordered_map<const AtlasTex*, AtlasPicture> pictures;
    if (!t) return nullptr;
    // References into an unordered_map survive rehashing, so a picture's record keeps its address
    // as more are added, and comparing addresses works. The contents are refreshed on each call.
    AtlasPicture& p = pictures[t];
    p = {t->name, t->width, t->height};
    return &p;
}

void defaultCompose(AtlasTex* picture, int w, int h, int x, int y, float scale) {
    if (picture) cursorFromTexture(pictureOf(picture), w, h, x, y, scale);
}

CursorBackend defaultBackend() {
    CursorBackend b;
    b.clear = &cursorClear;
    b.compose = &defaultCompose;
    b.build = &cursorBuild;
    b.system = [](int kind) { return platCursorCreateSystem(PlatSystemCursor(kind)); };
    b.set = [](PlatCursor* cursor) {
        // Installed as a caller's cursor: the window layer never destroys it.
        PlatCursor* slot = cursor;
        // Three arguments pick a different overload from the cursorSet defined further down.
        cursorSet(&slot, 0, 0);
    };
    b.destroy = &platCursorDestroy;
    b.show = &platCursorShow;
    b.systemSize = &platCursorSystemSize;
    b.mousePos = [](int* x, int* y) {
        mouseGetPos(x, y);
        return true;
    };
    b.seconds = &timerCpuSeconds;
    return b;
}

// The default table is filled in on first use, or again after cursorSetBackend(nullptr). Entries
// may be null in a table set from outside, which is why callers test each one.
const CursorBackend& backend() {
    if (!s_backendSet) {
        s_backend = defaultBackend();
        s_backendSet = true;
    }
    return s_backend;
}

void resetRequest() {
    s_state.image = uiArt(kCursorDefault);
    s_state.overlay = nullptr;
    s_state.software = 0;
    s_state.hotspotX = kCursorDefaultHotX;
    s_state.hotspotY = kCursorDefaultHotY;
}

// cursorInit writes s_state directly instead of going through cursorState, so this cannot recurse.
void ensureInit() {
    if (!s_state.initialised) cursorInit();
}

const char* nameOf(const AtlasTex* t) { return t && t->name ? t->name : ""; }

// The basic desktop cursor standing for an image.
int basicKind(const char* image) {
    if (std::strstr(image, "wait")) return kPlatCursorWait;
    if (std::strstr(image, "hand") || std::strstr(image, "point")) return kPlatCursorHand;
    if (std::strstr(image, "horizresize")) return kPlatCursorSizeWE;
    if (std::strstr(image, "vertresize")) return kPlatCursorSizeNS;
    if (std::strstr(image, "diagresize_foreward")) return kPlatCursorSizeNESW;
    if (std::strstr(image, "diagresize_backward")) return kPlatCursorSizeNWSE;
    return kPlatCursorArrow;
}

// A built cursor goes on screen; an uncached one replaces (and destroys) the one before.
void putUncached(PlatCursor* cursor) {
    const CursorBackend& b = backend();
    // The new cursor is installed before the old one is destroyed, so the one on screen is never
    // the one being freed. A null cursor is accepted and leaves nothing to own.
    if (b.set) b.set(cursor);
    if (s_uncached && s_uncached != cursor && b.destroy) b.destroy(s_uncached);
    s_uncached = cursor;
}

// Needs both a setting above 0.9 and a system cursor size other than 32: 1.5 with size 48 gives
// 1.5, but 1.5 with size 32 gives 1. A backend without systemSize counts as 32.
float cursorScale() {
    const UiFrontendHooks& front = uiFrontendHooks();
    const float option = VTR_HOOK_INSTALLED(front, cursorScale) ? front.cursorScale() : 1.0f;
    const int size = backend().systemSize ? backend().systemSize() : 32;
    // The option is only read: a small system cursor draws at 1 without changing the setting.
    return option > 0.9f && size != 32 ? option : 1.0f;
}

// Builds the drag cursor from the overlay, the dragged icon and the closed hand, composed in that
// order. It replaces the requested image and bypasses the cache.
void applyDrag(float scale) {
    const CursorBackend& b = backend();
    AtlasTex* hand = uiArt(kCursorHandClosed);
    s_state.image = hand;
    AtlasTex* icon = s_state.dragIcon;
    const bool changed = cursorIsChanged(pictureOf(hand), pictureOf(icon));
    // Nothing is rebuilt while the same icon is dragged at the same scale.
    if (s_lastWasDrag && !changed && s_lastScale == scale) return;
    s_lastWasDrag = true;
    const int iw = icon ? icon->width : 0, ih = icon ? icon->height : 0;
    if (b.clear) b.clear();
    if (b.compose) {
        if (s_state.overlay) {
            const float os = s_state.overlayScale * scale * 0.8f;
            const int side = pow2(int(float(s_state.overlay->width) * os));
            b.compose(s_state.overlay, side, side, 0, 0, os);
        }
        if (icon) {
            const float is = s_state.dragIconScale * scale * 0.8f;
            const int side = pow2(int(float(iw) * is));
            b.compose(icon, side, side, 0, 0, is);
        }
        // The hand goes near the icon's middle. For an icon 64 wide with both scales at 1, the
        // icon is drawn at 0.8, about 51 wide on a side of 64; the hand starts at int(25.6 - 12) =
        // 13 and the hotspot is at 25.
        const int hx = int(float(iw) * s_state.dragIconScale * 0.4f - 12);
        const int hy = int(float(ih) * s_state.dragIconScale * 0.4f - 12);
        if (hand) b.compose(hand, pow2(hand->width), pow2(hand->width), hx, hy, scale);
    }
    putUncached(b.build ? b.build(int(float(iw) * 0.4f), int(float(ih) * 0.4f)) : nullptr);
}

void applyNormal(float scale) {
    const CursorBackend& b = backend();
    // The shell's key also changes with the two-colour setting and with the editor's cursor.
    const bool changed = cursorIsChanged(pictureOf(s_state.image), pictureOf(s_state.overlay));
    // After a drag the screen still shows the hand, so the cursor must be set again even if the
    // requested pictures look unchanged.
    const bool wasDrag = s_lastWasDrag;
    s_lastWasDrag = false;
    if (!changed && !wasDrag && scale == s_lastScale) return;
    char key[600];
    // The key reads like "image(2,3)overlay", with the second call appending at the first one's
    // end. Both are bounded by the buffer, so long names are cut short.
    std::snprintf(key, sizeof key, "%s(%d,%d)", nameOf(s_state.image), s_state.hotspotX, s_state.hotspotY);
    std::snprintf(key + std::strlen(key), sizeof key - std::strlen(key), "%s", nameOf(s_state.overlay));
    const bool caching = g_gameVars.cursorcache != 0;
    if (caching && s_cache) {
        auto found = s_cache->find(key);
        // An entry built at another scale does not count as a hit; it is rebuilt and replaced
        // below.
        if (found != s_cache->end() && found->second.scale == scale) {
            if (b.set) b.set(found->second.cursor);
            return;
        }
    }
    PlatCursor* made = nullptr;
    // Here a stock desktop cursor stands in, chosen from the image's name alone; overlay and
    // hotspot only affect the cache key.
    if (g_gameVars.compatibleCursors) {
        made = b.system ? b.system(basicKind(nameOf(s_state.image))) : nullptr;
    } else {
        if (b.clear) b.clear();
        if (b.compose) {
            for (AtlasTex* t : {s_state.image, s_state.overlay})
                if (t) b.compose(t, pow2(t->width), pow2(t->width), 0, 0, scale);
        }
        made = b.build ? b.build(s_state.hotspotX, s_state.hotspotY) : nullptr;
    }
    if (caching) {
        if (!s_cache) s_cache = new std::unordered_map<std::string, Cached>(100);
        auto found = s_cache->find(key);
        // Replacing an entry drops the last pointer to its old cursor, so it is destroyed first.
        if (found != s_cache->end() && found->second.cursor != made && b.destroy) b.destroy(found->second.cursor);
        (*s_cache)[key] = {made, scale};
        if (b.set) b.set(made);
    } else {
        putUncached(made);
    }
}

}  // namespace

CursorState& cursorState() {
    ensureInit();
    return s_state;
}

// Only records the request; nothing changes on screen until cursorApply, which then resets it. A
// caller wanting a cursor to stay must ask again every frame. A null image means the default one,
// and a null overlay means none.
void cursorSet(const char* overlay, const char* image, int software, int hotX, int hotY) {
    ensureInit();
    s_state.image = uiArt(image ? image : kCursorDefault);
    s_state.overlay = overlay ? uiArt(overlay) : nullptr;
    s_state.software = software;
    s_state.hotspotX = hotX;
    s_state.hotspotY = hotY;
}

void cursorInit() {
    s_state = CursorState{};
    resetRequest();
    s_state.dragIconScale = 1;
    s_state.overlayScale = 1;
    s_state.osCursorShown = 1;
    s_state.initialised = 1;
}

// Puts the current request on screen, then clears it for the next frame. In software mode the
// pictures are drawn as sprites at the mouse and the system cursor is hidden; otherwise a real
// cursor is installed.
void cursorApply() {
    ensureInit();
    const CursorBackend& b = backend();
    const float scale = cursorScale();
    if (s_state.software) {
        int mx = 0, my = 0;
        if (b.mousePos) b.mousePos(&mx, &my);
        float x = float(mx), y = float(my);
        // The mouse comes in window pixels while sprites are placed in reference units.
        pixelsToReference(&x, &y);
        cursorDrawSprite(s_state.image, x, y, kCursorSoftwareZ, scale, scale);
        if (s_state.overlay) cursorDrawSprite(s_state.overlay, x, y, kCursorSoftwareZ + 1, scale, scale);
        // osCursorShown remembers the last switch made here, so the backend is called only when
        // the mode changes.
        if (s_state.osCursorShown) {
            if (b.show) b.show(false);
            s_state.osCursorShown = 0;
        }
    } else {
        if (s_state.dragging) applyDrag(scale);
        else applyNormal(scale);
        // Shown again only after the cursor has been installed, so an outdated one does not flash
        // up.
        if (!s_state.osCursorShown) {
            if (b.show) b.show(true);
            s_state.osCursorShown = 1;
        }
    }
    // Stored after the apply functions, since they compare the new scale with the previous one.
    s_lastScale = scale;
    resetRequest();
}

void cursorShowSystem(bool shown) {
    if (backend().show) backend().show(shown);
}

void cursorFreeCache() {
    const CursorBackend& b = backend();
    // Takes our cursor off the screen before any is destroyed. Skipped when none was ever built.
    if (b.set && (s_uncached || s_cache)) b.set(nullptr);
    if (s_cache) {
        for (auto& entry : *s_cache)
            if (b.destroy && entry.second.cursor) b.destroy(entry.second.cursor);
        delete s_cache;
        s_cache = nullptr;
    }
    if (s_uncached && b.destroy) b.destroy(s_uncached);
    s_uncached = nullptr;
    // No scale from cursorScale equals -1, so the next cursorApply has to build or set a cursor
    // again.
    s_lastScale = -1;
    s_lastWasDrag = false;
}

void cursorDrawSprite(AtlasTex* image, float x, float y, float z, float xScale, float yScale) {
    display_sprite_ex(image, nullptr, x, y, z, xScale, yScale, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0,
                      0, 1, 1, 0, 0, clipperGetCurrent(), kPosModeScaled, 0, 0);
}

// Raising it again while active restarts the period from now.
void cursorRaiseWait() {
    s_waitRaised = true;
    s_waitSince = backend().seconds ? backend().seconds() : 0;
}

bool cursorWaitActive() {
    if (!s_waitRaised) return false;
    const uint32_t now = backend().seconds ? backend().seconds() : 0;
    // The unsigned difference stays right even if the seconds counter wraps around. Once the time
    // is up, the query itself drops the flag.
    if (now - s_waitSince < kCursorWaitSeconds) return true;
    s_waitRaised = false;
    return false;
}

void cursorStep() {
    // Done right before applying, so the wait cursor overrides whatever was requested earlier in
    // the frame.
    if (cursorWaitActive()) cursorSet(nullptr, kCursorWait, 0, kCursorWaitHotX, kCursorWaitHotY);
    cursorApply();
}

// Modes 1, 3 and 5 share one effect; any value outside 1 to 5 gives null, which means no effect.
const char* cursorTargetFxName(int mode) {
    switch (mode) {
    case 2: return "GENERIC/TARGETINGFX.FX";
    case 4: return "GENERIC/TARGETINGFXWAYOUT.FX";
    case 1:
    case 3:
    case 5: return "GENERIC/TARGETINGFXOUTOFRANGE.FX";
    default: return nullptr;
    }
}

void cursorUpdateTargetFx() {
    // Works only on a change of mode. Moving from 1 to 3 still kills and recreates the effect,
    // though both use the same name.
    if (s_state.targetMode == s_state.targetFxMode) return;
    if (s_state.targetFx && s_effects.kill) s_effects.kill(s_state.targetFx);
    s_state.targetFx = 0;
    // Recorded even if no effect gets created, so a failed creation is not retried until the mode
    // changes again.
    s_state.targetFxMode = s_state.targetMode;
    const char* name = cursorTargetFxName(s_state.targetMode);
    if (name && s_effects.create) s_state.targetFx = s_effects.create(name);
}

// The table is copied, so the caller's may go away. Cursors already built stay and would be
// destroyed through the new table, so call cursorFreeCache before switching.
void cursorSetBackend(const CursorBackend* b) {
    s_backendSet = b != nullptr;
    if (b) s_backend = *b;
}

void cursorSetEffects(const CursorEffects& effects) { s_effects = effects; }

const CursorEffects& cursorEffects() { return s_effects; }

// Does nothing unless cursorUpdateTargetFx has left a live effect; a handle of 0 stands for none.
void cursorMoveTargetFx(const float (*mat)[3]) {
    const CursorEffects& fx = cursorEffects();
    if (s_state.targetFx && fx.move) fx.move(s_state.targetFx, mat);
}

void cursorResetForTests() {
    // Must come first, while the backend that built the cursors is still in place. The blank state
    // that follows makes the next use run cursorInit.
    cursorFreeCache();
    s_state = CursorState{};
    s_waitRaised = false;
    s_waitSince = 0;
}
