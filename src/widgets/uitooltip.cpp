// Tooltips: registration, the per-frame refresh, choosing the one under the mouse after its
// delay, and drawing it above (or below) its area, inside the screen.
#include "widgets/uitooltip.h"

#include "app/input.h"
#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/standin.h"
#include "font/smf.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"
#include "widgets/uistdbutton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Holds plain pointers: callers own their tips, except the named ones made in setNamedToolTip.
// Order matters, because the tip registered last wins where areas overlap.
std::vector<ToolTip*> s_tips;
// An index into s_tips, so removals have to adjust it. It may briefly point past the end;
// updateToolTips and toolTipCurrent check for that.
int s_current = 0;
// Sum of TIMESTEP while the same tip stays under the mouse; it restarts when another tip is chosen
// or the tip is hidden.
float s_hover = 0;
bool s_show = false;
bool s_hideRequest = false;

char* copyText(const char* text) { return text ? strdup(text) : nullptr; }

// A null key matches nothing, not even another null, so tips without a key are never found by
// name.
bool sameKey(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// Tooltips count as enabled when no option hook is installed.
bool useToolTips() {
    const auto get = VTR_HOOK_MEMBER(uiFrontendHooks(), optionGet);
    return get ? get(kOptionUseToolTips) != 0 : true;
}

float delaySeconds() {
    const auto get = VTR_HOOK_MEMBER(uiFrontendHooks(), optionGetf);
    return get ? get(kOptionToolTipDelaySec) : 0.6f;
}

// Four zeros mean "no area". setToolTipEx stores them for a tip that is clipped away entirely, and
// both choosing and drawing skip such a tip.
bool zeroArea(const float a[4]) { return a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0; }

// A relative tooltip's live area from its window's origin; false without window dimensions.
bool relativeArea(ToolTip* t) {
    float wx = 0, wy = 0;
    if (!windowGetDims(t->window, &wx, &wy, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) return false;
    t->area[0] = t->areaOffset[0] + wx;
    t->area[1] = t->areaOffset[1] + wy;
    t->area[2] = t->areaOffset[2] + wx;
    t->area[3] = t->areaOffset[3] + wy;
    return true;
}

// UIBox holds a position and a size while CBox holds two corners, hence the conversion.
bool mouseOverBox(const UIBox* b) {
    CBox c{b->x, b->y, b->x + b->width, b->y + b->height};
    return mouseCollision(&c);
}

// Another open window drawn above the tooltip's own lies under the mouse.
bool windowAboveUnderMouse(int window) {
    const WindowState* own = windowState(window);
    if (!own) return false;
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    for (int id = 0; id < kWdwBuiltinCount + windowCustomCount(); ++id) {
        const WindowState* w = windowState(id);
        // Only a strictly higher draw slot counts as above, so a window sharing the tip's slot
        // does not cover it.
        if (!w || id == window || !windowIsOpen(id) || w->drawSlot <= own->drawSlot) continue;
        // The right and bottom edges are excluded: a window from 100 to 200 covers 100 to 199.
        if (mx >= w->displayRect[0] && mx < w->displayRect[2] && my >= w->displayRect[1] && my < w->displayRect[3])
            return true;
    }
    return false;
}

// The order of the tests matters: relativeArea rewrites t->area from the window's present origin,
// so it has to run before the area is tested. Window 0 means no window and skips the window
// checks. A hold area, where set, must also be under the mouse.
bool qualifies(ToolTip* t) {
    if (!useToolTips() || (t->flags & kToolTipDisabled) || t->menu != menuCurrent()) return false;
    if (t->menu == MENU_GAME && t->window && windowGetMode(t->window) != kWdwOpen) return false;
    if (t->relative && t->window && !relativeArea(t)) return false;
    if (zeroArea(t->area)) return false;
    CBox area{t->area[0], t->area[1], t->area[2], t->area[3]};
    if (!mouseCollision(&area)) return false;
    if (t->menu == MENU_GAME && t->window && windowAboveUnderMouse(t->window)) return false;
    if (t->holdArea && !mouseOverBox(t->holdArea)) return false;
    return true;
}

uint32_t borderColour() {
    if (!shellMenuActive()) return 0xffffffffu;
    switch (entGetUISkin(nullptr)) {
        case kUiSkinTutorial: return 0x111155FFu;
        case kUiSkinVillain: return 0xFF0000FFu;
        default: return 0x5050FFFFu;
    }
}

// Refilled from the preset on each draw. At file scope its address stays valid after drawCurrent
// returns.
SmfTextDefaults s_attribs;

void drawCurrent(ToolTip* t) {
    t->drawn = 1;
    TTDrawContext* savedFont = fontGet();
    const uint32_t savedTop = fontColorTop(), savedBottom = fontColorBottom();
    fontSet(&defaultFont);
    fontColor(0xffffffffu, 0xffffffffu);
    s_attribs = *smfPresetAttribs(3);
    s_attribs.value[kSmfStackScale] = 100;
    // Puts the caller's font and colours back on every way out, including the early returns below.
    struct Restore {
        TTDrawContext* font;
        uint32_t top, bottom;
        ~Restore() {
            fontSet(font);
            fontColor(top, bottom);
        }
    } restore{savedFont, savedTop, savedBottom};

    // The window may have moved since the tip was chosen, so its area is worked out again before
    // drawing.
    if (t->relative && t->window && !relativeArea(t)) return;
    if (zeroArea(t->area) || !t->text || !t->text[0]) return;
    if (!t->block) t->block = smfblock_Create();

    // The 8 extra units are the margins, 4 on each side, taken off again for formatting. Text 120
    // wide gives a tip of 128 formatted at 120; text 600 wide is capped at 400 and formatted at
    // 392.
    float width = t->width ? float(t->width) : uiTextWidth(kUiFontDefault, 1, t->text) + 8;
    if (!(width > 0)) return;
    width = std::min(width, float(kToolTipMaxWidth));
    // The height has to be known before placement, since both the spot above the area and the
    // clamping use it. A changed text is passed on as such once, then the mark is cleared.
    const float h = float(smf_ParseAndFormat(t->text, t->block, 0, 0, 0, width - 8, 0, false, t->textChanged != 0,
                                             t->textChanged != 0, &s_attribs, nullptr));
    t->textChanged = 0;

    float screenW = kRefScreenWidth, screenH = kRefScreenHeight;
    if (menuCurrent() == MENU_GAME || t->screen) {
        int sw = 0, sh = 0;
        windowScreenSize(&sw, &sh);
        float xoff = 0, yoff = 0, xs = 1, ys = 1;
        calcScreenScaleOffset(&xoff, &xs, &ys, &yoff);
        screenW = float(sw) - 2 * xoff;
        screenH = float(sh) - 2 * yoff;
    }

    float x, y;
    // A fixed tip is taken at its corner as given, with no flipping and no clamping to the screen.
    if (t->flags & kToolTipFixed) {
        x = t->fixedX;
        y = t->fixedY;
    } else {
        // Sits 2 units above the area, or directly below it when that would leave the top of the
        // screen. For an area from y 10 to 30 and a height of 20, 10 - 2 - 20 is -12, so y becomes
        // 30.
        y = t->area[1] - 2 - h;
        if (y < 0) y = t->area[3];
        int mx = 0, my = 0;
        mouseGetPos(&mx, &my);
        unscaleFromScreenInt(&mx, &my, true);
        const float areaW = t->area[2] - t->area[0];
        // A tip wider than its area is centred on it. A narrower one follows the mouse but stays
        // within the area: for an area from 100 to 300, a width of 80 and the mouse at 110, x
        // would be 70 and is raised to 100.
        if (width > areaW) {
            x = t->area[0] + areaW / 2 - width / 2;
        } else {
            x = float(mx) - width / 2;
            x = std::max(t->area[0], std::min(x, t->area[2] - width));
        }
        // The lower bound is applied last, so a tip too large for the screen starts at 4 and runs
        // over the right or bottom edge.
        x = std::max(4.0f, std::min(x, screenW - 4 - width));
        y = std::max(4.0f, std::min(y, screenH - 4 - h));
    }

    const uint32_t fill = t->background ? t->background : 0x000000DDu;
    // The frame is drawn under this null entry and the text under the tip's own clip pushed after
    // it; both pushes are matched by the two pops at the end.
    clipperPush(nullptr);
    UIBox clip;
    if (t->flags & kToolTipFixed) {
        drawFramePlain(fill, borderColour(), 2, 4, x, y, kToolTipDepth, width, h, 1);
        clip = UIBox{x + 2, y + 2, width - 4, h - 4};
    } else {
        // The frame reaches 2 units beyond the text box at the left, top and right and 4 at the
        // bottom. A fixed tip instead keeps its frame at the exact size and moves the clip
        // inwards.
        drawFramePlain(fill, borderColour(), 2, 4, x - 2, y - 2, kToolTipDepth, width + 4, h + 6, 1);
        clip = UIBox{x, y, width, h};
    }
    clipperPush(&clip);
    // Tooltip text may come from servers and players: its links run no commands.
    t->block->trustedCommands = false;
    smf_SetText(t->block, t->text, std::ceil(x + 4), std::ceil(y), kToolTipDepth + 1, width - 8, 0, false, false,
                &s_attribs, nullptr, nullptr, true);
    clipperPop();
    clipperPop();
}

// Clearing the hover time too makes the full delay run again before the next showing.
void hide() {
    s_show = false;
    s_hover = 0;
}

}  // namespace

// The third value of owned: 0 is storage the caller provides, 1 a tip from toolTipCreate. Being
// nonzero, it still makes toolTipFree release the struct.
constexpr int kNamedTip = 2;  // made and kept by the named setters

ToolTip* toolTipCreate() {
    auto* t = static_cast<ToolTip*>(std::calloc(1, sizeof(ToolTip)));
    if (t) t->owned = 1;
    return t;
}

// A tip in the caller's own storage is zeroed rather than freed, so it can be set up again. This
// does not unregister the tip; freeToolTip does both.
void toolTipFree(ToolTip* t) {
    if (!t) return;
    smfblock_Destroy(t->block);
    std::free(t->text);
    std::free(t->key);
    if (t->owned) std::free(t);
    else std::memset(t, 0, sizeof *t);
}

// Adding a tip twice returns its existing index. An index goes stale once an earlier tip is
// removed.
int addToolTip(ToolTip* t) {
    auto it = std::find(s_tips.begin(), s_tips.end(), t);
    if (it != s_tips.end()) return int(it - s_tips.begin());
    s_tips.push_back(t);
    return int(s_tips.size()) - 1;
}

void removeToolTip(ToolTip* t) {
    auto it = std::find(s_tips.begin(), s_tips.end(), t);
    if (it == s_tips.end()) return;
    const int index = int(it - s_tips.begin());
    s_tips.erase(it);
    // Keeps s_current on the same tip: with 3 current, removing 1 makes it 2. When the current tip
    // itself goes, the index stays and names its successor, or lies one past the end.
    if (s_current > index) --s_current;
}

// A tip that is not registered is left alone and not freed.
void freeToolTip(ToolTip* t) {
    auto it = std::find(s_tips.begin(), s_tips.end(), t);
    if (it == s_tips.end()) return;
    removeToolTip(t);
    toolTipFree(t);
}

void freeToolTipsByName(const char* key) {
    // Matches are gathered first because freeToolTip erases from s_tips, which would break a loop
    // over it. It also means key is no longer read once tips are freed, so it may be a tip's own
    // key.
    std::vector<ToolTip*> named;
    for (ToolTip* t : s_tips)
        if (sameKey(t->key, key)) named.push_back(t);
    for (ToolTip* t : named) freeToolTip(t);
}

// Meant to be called every frame: the area is cut to the current clip box each time, while the
// text is only looked up when the key changes.
void setToolTipEx(ToolTip* t, const float area[4], const char* key, UIBox* holdArea, int menu, int window, int delay,
                  uint32_t flags) {
    if (!t) return;
    float a[4] = {area[0], area[1], area[2], area[3]};
    if (ClipEntry* clip = clipperGetCurrent()) {
        const UIBox& b = clip->box;
        const float lx = std::max(a[0], b.x), ly = std::max(a[1], b.y);
        const float hx = std::min(a[2], b.x + b.width), hy = std::min(a[3], b.y + b.height);
        // Nothing of the area is visible, so it becomes the zero area that cannot be hovered. An
        // area from x 0 to 100 under a clip from 40 to 60 would keep 40 to 60.
        if (lx >= hx || ly >= hy) a[0] = a[1] = a[2] = a[3] = 0;
        else a[0] = lx, a[1] = ly, a[2] = hx, a[3] = hy;
    }
    std::memcpy(t->area, a, sizeof a);
    // A new or null key drops key and text together, so the text never belongs to another key. The
    // null text then triggers the lookup below.
    if (t->key && (!key || !sameKey(t->key, key))) {
        std::free(t->key);
        std::free(t->text);
        t->key = t->text = nullptr;
    }
    if (!t->text && key) {
        // The tip takes its own copy, which toolTipFree releases. Verbatim text goes through the
        // DontTranslate message as its argument instead of serving as a message key.
        t->text = copyText((flags & kToolTipVerbatim) ? localizedPrintf("DontTranslate", key) : localizedPrintf(key));
        t->key = copyText(key);
        t->textChanged = 1;
    }
    if (!t->block) t->block = smfblock_Create();
    t->menu = menu;
    t->window = window;
    t->holdArea = holdArea;
    t->delay = delay;
    t->flags = flags;
}

namespace {

// The key identifies the tip: the first call creates and registers it, later ones refresh it. Two
// areas using the same key therefore share one tip, and the last call decides.
void setNamedToolTip(float x, float y, float width, float height, const char* key, UIBox* holdArea, int window,
                     bool relative) {
    ToolTip* found = nullptr;
    for (ToolTip* t : s_tips)
        if (sameKey(t->key, key)) {
            found = t;
            break;
        }
    if (!found) {
        found = toolTipCreate();
        if (!found) return;
        found->owned = kNamedTip;
        found->block = smfblock_Create();
        addToolTip(found);
    }
    float area[4] = {x, y, x + width, y + height};
    if (relative) {
        // The offsets are stored unclipped, and relativeArea builds the live area from them, so
        // the tip follows its window between refreshes.
        found->relative = 1;
        std::memcpy(found->areaOffset, area, sizeof area);
    }
    setToolTipEx(found, area, key, holdArea, kToolTipGameMenu, window, 0, 0);
}

}  // namespace

void setWindowToolTip(float x, float y, float width, float height, const char* key, UIBox* holdArea, int window) {
    setNamedToolTip(x, y, width, height, key, holdArea, window, true);
}

void setScreenToolTip(float x, float y, float width, float height, const char* key, UIBox* holdArea, int window) {
    setNamedToolTip(x, y, width, height, key, holdArea, window, false);
}

// Skips the delay by making a registered tip current and showing at once; an unregistered tip is
// ignored. The drawing happens in the next updateToolTips, and the tip stays only while that
// function keeps it.
void showToolTipNow(ToolTip* t, const float area[4], const char* key, int menu, int window) {
    if (!useToolTips() || !t) return;
    auto it = std::find(s_tips.begin(), s_tips.end(), t);
    if (it == s_tips.end()) return;
    s_current = int(it - s_tips.begin());
    setToolTipEx(t, area, key, t->holdArea, menu, window, t->delay, t->flags);
    s_show = true;
}

void toolTipsShow() { s_show = true; }
void toolTipsHideThisFrame() { s_hideRequest = true; }

// Draws the tip chosen by the previous call first, then chooses for the next one, so a new choice
// appears one update later.
void updateToolTips() {
    if (s_tips.empty()) return;
    if (s_current >= int(s_tips.size())) s_current = 0;
    // A hide request skips just this draw; s_show and the hover time are untouched, so the tip
    // returns on the next update.
    if (s_show && !s_hideRequest) drawCurrent(s_tips[size_t(s_current)]);
    s_hideRequest = false;

    int found = -1;
    // Runs backwards so that the tip registered last wins. It does not stop at a match, because
    // drawn has to be cleared on every tip, but qualifies is no longer called.
    for (int i = int(s_tips.size()) - 1; i >= 0; --i) {
        ToolTip* t = s_tips[size_t(i)];
        t->drawn = 0;
        if (found < 0 && qualifies(t)) found = i;
    }
    ToolTip* current = s_tips[size_t(s_current)];
    bool keep = false;
    if (found >= 0) {
        // Only the hover time restarts here. If a tip is already showing, s_show stays set and the
        // new one is drawn at the next update without a delay.
        if (found != s_current) {
            s_current = found;
            s_hover = 0;
        } else {
            s_hover += TIMESTEP;
            const float wait = current->delay ? float(current->delay) : 100 * delaySeconds();
            if (s_hover > wait) s_show = true;
        }
        keep = true;
    } else if (current->holdArea && mouseOverBox(current->holdArea)) {
        // With no tip qualifying, the mouse over the current tip's hold area still keeps it from
        // being hidden, though no hover time is added.
        keep = true;
    }
    // Held buttons do not hide the tip while g_canLook is set.
    const bool buttonHeld = (mouseIsDown(kMouseButtonLeft) || mouseIsDown(kMouseButtonRight)) && !g_canLook;
    const bool typed = inpAnyPressed() || inpTextBuffer() != nullptr;
    if (!keep || typed || buttonHeld) hide();
}

ToolTip* toolTipCurrent() {
    return s_current < int(s_tips.size()) ? s_tips[size_t(s_current)] : nullptr;
}
bool toolTipShowing() { return s_show; }
int toolTipCount() { return int(s_tips.size()); }

// Uses toolTipFree rather than freeToolTip so that the list is not changed while it is looped
// over; the leftover pointers go with the clear.
void toolTipsResetForTests() {
    // Named tips are the list's own; the rest belong to their callers.
    for (ToolTip* t : s_tips)
        if (t->owned == kNamedTip) toolTipFree(t);
    s_tips.clear();
    s_current = 0;
    s_hover = 0;
    s_show = false;
    s_hideRequest = false;
}
