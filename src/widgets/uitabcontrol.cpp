// The tab control.
#include "widgets/uitabcontrol.h"

#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "graphics/atlas.h"
#include "platform/clock.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uihooks.h"
#include "widgets/uicontextmenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"
#include "widgets/uistdbutton.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Holds strips of tab records, draws them, and turns clicks, drags and arrow presses into changes
// of the current tab, the first visible tab and the order. A control owns its records, and those
// it drops go through freeTab, which ends a drag of the record before the control's free callback
// runs. drawTabControl draws and handles input in one pass, so scrolling by the arrows shows at
// the next draw. Hover timing and the last current tab are kept in the control between draws,
// while the arrow repeat, the clock and the menu opener are shared by all controls.
void openContextMenu(ContextMenu* menu, float x, float y, int alignX, int alignY, void* data) {
    contextMenu_setAlign(data, menu, x, y, alignX, alignY);
}
UITabMenuOpenFn s_menuOpen = &openContextMenu;
uint32_t (*s_clock)() = &clockMilliseconds;
// The overflow arrows' repeat, program-wide as only one arrow is held at a time.
float s_repeatTimer = 0;
// -1 scrolls back, 1 scrolls forward, 0 means no arrow is repeating.
int s_repeatDir = 0;

uint32_t defaultTextColour(void*, int isCurrent) { return isCurrent ? 0xFFFFFFFFu : 0xAAAAAAFFu; }

// Frees the label copy and the record, and the copied text a text tab keeps.
void defaultFree(UITab* tab) { uiTabFree(tab); }

// Matches the record itself, not its label or data; -1 when the control is null or does not hold
// it.
int indexOf(const UITabControl* tc, const UITab* tab) {
    if (!tc) return -1;
    for (size_t i = 0; i < tc->tabs.size(); ++i)
        if (tc->tabs[i] == tab) return int(i);
    return -1;
}

void clampCurrent(UITabControl* tc) {
    // The size is made signed before 1 is taken away, and the outer max turns the -1 of an empty
    // strip into 0.
    tc->current = std::max(0, std::min(tc->current, int(tc->tabs.size()) - 1));
}

// A tab leaves its control: a drag of it ends (the drag must not outlive the record).
void freeTab(UITabControl* tc, UITab* tab) {
    if (!tab) return;
    if (uiTabDragged() == tab) uiHookCall<&UiHudHooks::dragClear>(uiHudHooks());
    // Without a control the record alone is deleted and its data is left as it is.
    if (tc && tc->onFree) tc->onFree(tab);
    else uiTabFree(tab);
}

// The index must be valid. current is set before the callback runs, so a callback that reads the
// control finds the new tab.
void select(UITabControl* tc, int index) {
    tc->current = index;
    if (tc->onSelect) tc->onSelect(tc->tabs[size_t(index)]->data);
}

bool mouseOver(const CBox& box) {
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    return mouseInScaledBox(&box, mx, my);
}

const char* shownLabel(const UITabControl* tc, const UITab* tab) {
    // Labels in a strip with a drag group are shown as stored; others go through localizedPrintf,
    // with the stored label as the fallback when it returns null.
    if (tc->dragGroup || tab->label.empty()) return tab->label.c_str();
    const char* shown = localizedPrintf(tab->label.c_str());
    return shown ? shown : tab->label.c_str();
}

}  // namespace

// Text colour and free callbacks get defaults when null, while select and move stay optional and
// are tested at each call. hoverTab starts at -1 because 0 is a real tab.
UITabControl* uiTabControlCreate(UITabTextColourFn onTextColour, int dragGroup, UITabSelectFn onSelect,
                                 UITabMoveFn onMove, UITabFreeFn onFree, ContextMenu* contextMenu, int hoverSelect) {
    auto* tc = new UITabControl{};
    tc->onTextColour = onTextColour ? onTextColour : &defaultTextColour;
    tc->dragGroup = dragGroup;
    tc->onSelect = onSelect;
    tc->onMove = onMove;
    tc->onFree = onFree ? onFree : &defaultFree;
    tc->contextMenu = contextMenu;
    tc->hoverSelect = hoverSelect;
    tc->hoverTab = -1;
    return tc;
}

UITabControl* uiTabControlCreateMenu(ContextMenu* contextMenu, UITabFreeFn onFree, int dragGroup,
                                     UITabSelectFn onSelect, UITabMoveFn onMove, UITabTextColourFn onTextColour) {
    return uiTabControlCreate(onTextColour, dragGroup, onSelect, onMove, onFree, contextMenu, 0);
}

void uiTabControlDestroy(UITabControl* tc) {
    if (!tc) return;
    // Clearing first lets the free callbacks run while the control still exists.
    uiTabControlClear(tc);
    delete tc;
}

void uiTabControlSetSelectCallback(UITabControl* tc, UITabSelectFn onSelect) {
    if (tc) tc->onSelect = onSelect;
}

void uiTabControlSetWindow(UITabControl* tc, int windowId) {
    if (tc) tc->window = windowState(windowId);
}

// A colour of 0 means the tab has none of its own, and the draw uses the strip's inactive colour.
// The label is copied; data is held as the bare pointer.
UITab* uiTabNewColoured(const char* label, void* data, UITabControl* owner, uint32_t colour) {
    auto* tab = new UITab{};
    tab->label = label ? label : "";
    tab->data = data;
    tab->owner = owner;
    tab->colour = colour;
    return tab;
}

UITab* uiTabNew(const char* label, void* data, UITabControl* owner) {
    return uiTabNewColoured(label, data, owner, 0);
}

// The tab holds a strdup copy of the text as its data. uiTabFree does not release data, so the
// copy has to go through uiTabFreeText or a callback that does the same.
UITab* uiTabNewText(const char* label, const char* text, UITabControl* owner) {
    if (!text) return nullptr;
    return uiTabNew(label, strdup(text), owner);
}

void uiTabFree(UITab* tab) { delete tab; }

void uiTabFreeText(UITab* tab) {
    if (!tab) return;
    // Only for tabs whose data came from malloc or strdup, as uiTabNewText makes them.
    std::free(tab->data);
    delete tab;
}

void uiTabControlAdd(UITabControl* tc, const char* label, void* data) { uiTabControlAddColoured(tc, label, data, 0); }

// Returns the new tab's index and leaves current alone, without a callback. In a new or cleared
// control current is 0, so the first tab added is the current one.
int uiTabControlAddColoured(UITabControl* tc, const char* label, void* data, uint32_t colour) {
    if (!tc) return -1;
    tc->tabs.push_back(uiTabNewColoured(label, data, tc, colour));
    return int(tc->tabs.size()) - 1;
}

void uiTabControlAddText(UITabControl* tc, const char* label, const char* text) {
    // The text is checked here because uiTabNewText returns null without it, and the strip must
    // not hold a null record.
    if (!tc || !text) return;
    tc->tabs.push_back(uiTabNewText(label, text, tc));
}

// Renames the first tab with this data and stops there.
void uiTabControlRename(void* data, UITabControl* tc, const char* label) {
    if (!tc || !label) return;
    for (UITab* tab : tc->tabs)
        if (tab->data == data) {
            tab->label = label;
            return;
        }
}

namespace {
// Takes the tab at index out and frees it; current stays within the tabs left.
void removeAt(UITabControl* tc, int index) {
    UITab* tab = tc->tabs[size_t(index)];
    // Taken out before it is freed, so the free callback no longer finds it in the strip. Removing
    // the last of three tabs while it is current moves current from 2 to 1; onSelect is not
    // called.
    tc->tabs.erase(tc->tabs.begin() + index);
    freeTab(tc, tab);
    clampCurrent(tc);
}
}  // namespace

void uiTabControlRemoveByData(void* data, UITabControl* tc) {
    if (!tc) return;
    for (size_t i = 0; i < tc->tabs.size(); ++i)
        if (tc->tabs[i]->data == data) {
            removeAt(tc, int(i));
            return;
        }
}

int uiTabControlRemoveByName(const char* label, UITabControl* tc) {
    if (!tc || !label) return 0;
    for (size_t i = 0; i < tc->tabs.size(); ++i)
        if (tc->tabs[i]->label == label) {
            // Read before the removal, which may change current.
            const int wasCurrent = int(i) == tc->current;
            removeAt(tc, int(i));
            return wasCurrent;
        }
    return 0;
}

void uiTabControlClear(UITabControl* tc) {
    if (!tc) return;
    std::vector<UITab*> tabs;
    // The list is emptied before any callback runs, so a callback sees an empty control and cannot
    // disturb the list being walked.
    tabs.swap(tc->tabs);
    for (UITab* tab : tabs) freeTab(tc, tab);
    tc->current = 0;
}

// Makes a new record in the target with the same label, data and colour, selects it, then takes
// the old one out of its owner and frees it. The caller's tab pointer is dead afterwards. The copy
// must come first because it reads the old record.
void uiTabMove(UITabControl* tc, UITab* tab) {
    if (!tc || !tab) return;
    tc->tabs.push_back(uiTabNewColoured(tab->label.c_str(), tab->data, tc, tab->colour));
    select(tc, int(tc->tabs.size()) - 1);
    UITabControl* from = tab->owner;
    const int at = indexOf(from, tab);
    // The owner may be null or not list the tab; then there is nothing to take out.
    if (at >= 0) {
        from->tabs.erase(from->tabs.begin() + at);
        clampCurrent(from);
    }
    // The target's callback gets the old record, which is freed right after, so it must not keep
    // the pointer.
    if (tc->onMove) tc->onMove(tab, nullptr);
    freeTab(from, tab);
}

int uiTabControlMoveByData(void* data, UITabControl* tc, UITabControl* from) {
    if (!tc || !from || tc == from) return 0;
    for (size_t i = 0; i < from->tabs.size();) {
        // A move erases the tab from its owner and the next one slides into place i, so i advances
        // only when nothing moved. This relies on the tabs in from having from as their owner,
        // which adding and swapping keep true.
        if (from->tabs[i]->data == data) uiTabMove(tc, from->tabs[i]);
        else ++i;
    }
    // Tells whether the target now holds exactly one tab, not whether something moved.
    return tc->tabs.size() == 1;
}

// Takes tabs from the back, so A, B, C arrive in target as C, B, A. They are new records that
// still name the old owner, and they belong to whoever holds target.
void uiTabControlTakeAll(std::vector<UITab*>* target, UITabControl* from) {
    if (!target || !from) return;
    while (!from->tabs.empty()) {
        UITab* tab = from->tabs.back();
        target->push_back(uiTabNewColoured(tab->label.c_str(), tab->data, tab->owner, tab->colour));
        from->tabs.pop_back();
        if (from->onMove) from->onMove(tab, nullptr);
        freeTab(from, tab);
    }
    clampCurrent(from);
}

void uiTabSwap(UITab* a, UITab* b) {
    if (!a || !b || a == b) return;
    UITabControl *ca = a->owner, *cb = b->owner;
    // Both places are found before either is written, which also makes a swap within one control
    // work. If either tab is not in its owner's list, nothing changes.
    const int ia = indexOf(ca, a), ib = indexOf(cb, b);
    if (ia < 0 || ib < 0) return;
    ca->tabs[size_t(ia)] = b;
    cb->tabs[size_t(ib)] = a;
    a->owner = cb;
    b->owner = ca;
}

void uiTabControlSelectByData(UITabControl* tc, void* data) {
    if (!tc) return;
    for (size_t i = 0; i < tc->tabs.size(); ++i)
        if (tc->tabs[i]->data == data) {
            select(tc, int(i));
            return;
        }
}

void uiTabControlSelectByName(UITabControl* tc, const char* label) {
    if (!tc || !label) return;
    for (size_t i = 0; i < tc->tabs.size(); ++i)
        if (strcasecmp(tc->tabs[i]->label.c_str(), label) == 0) {
            tc->current = int(i);
            // The match ignores case, and the callback gets null here, not the tab's data as in
            // select.
            if (tc->onSelect) tc->onSelect(nullptr);
            return;
        }
}

// Changes current without calling onSelect; returns 1 if a tab had the data.
int uiTabControlSetCurrentByData(UITabControl* tc, void* data) {
    if (!tc) return 0;
    for (size_t i = 0; i < tc->tabs.size(); ++i)
        if (tc->tabs[i]->data == data) {
            tc->current = int(i);
            return 1;
        }
    return 0;
}

int uiTabControlGetCurrentIndex(const UITabControl* tc) { return tc ? tc->current : 0; }

void* uiTabControlGetCurrentData(const UITabControl* tc) {
    if (!tc || tc->tabs.empty()) return nullptr;
    // Clamped because current may be out of range until the next draw corrects it.
    const int i = std::clamp(tc->current, 0, int(tc->tabs.size()) - 1);
    return tc->tabs[size_t(i)]->data;
}

// Returns 1 when it wraps: from the last of three tabs it goes to index 0. A lone tab wraps each
// time and onSelect still runs.
int uiTabControlNext(UITabControl* tc) {
    if (!tc || tc->tabs.empty()) return 0;
    const bool wrapped = tc->current + 1 >= int(tc->tabs.size());
    select(tc, wrapped ? 0 : tc->current + 1);
    return wrapped;
}

int uiTabControlPrev(UITabControl* tc) {
    if (!tc || tc->tabs.empty()) return 0;
    const bool wrapped = tc->current <= 0;
    // Going back from the first tab selects the last and returns 1.
    select(tc, wrapped ? int(tc->tabs.size()) - 1 : tc->current - 1);
    return wrapped;
}

int uiTabControlHasData(const UITabControl* tc, void* data) {
    if (!tc) return 0;
    for (const UITab* tab : tc->tabs)
        if (tab->data == data) return 1;
    return 0;
}

// Starts a walk that uiTabControlNextData continues. The position is kept in the control, so two
// walks of one control at once would disturb each other.
void* uiTabControlFirstData(UITabControl* tc) {
    if (!tc || tc->tabs.empty()) return nullptr;
    tc->iterIndex = 1;
    return tc->tabs[0]->data;
}

void* uiTabControlNextData(UITabControl* tc) {
    // Null marks the end, so a tab whose data is null looks the same as the end of the walk.
    if (!tc || tc->iterIndex < 0 || tc->iterIndex >= int(tc->tabs.size())) return nullptr;
    return tc->tabs[size_t(tc->iterIndex++)]->data;
}

void* uiTabControlLastData(const UITabControl* tc) {
    return tc && !tc->tabs.empty() ? tc->tabs.back()->data : nullptr;
}

int uiTabControlCount(const UITabControl* tc) { return tc ? int(tc->tabs.size()) : 0; }

const char* uiTabControlLabel(const UITabControl* tc, int index) {
    if (!tc || index < 0 || index >= int(tc->tabs.size())) return nullptr;
    return tc->tabs[size_t(index)]->label.c_str();
}

// The length comes from the last draw. A draw of an empty strip does not update it, hence the 0
// here.
float uiTabControlStripLength(const UITabControl* tc) { return tc && !tc->tabs.empty() ? tc->stripLength : 0; }

float groupTabStripThickness() {
    const UITabControl* tc = uiHookCall<&UiChatHooks::groupTabControl>(uiChatHooks());
    return tc && !tc->tabs.empty() ? tc->stripThickness : 0;
}

void baseInventorySetTab(int index) {
    UITabControl* tc = uiHookCall<&UiBaseHooks::inventoryTabs>(uiBaseHooks());
    if (!tc) return;
    // An index out of range picks the first tab: 5 in a strip of three becomes 0. onSelect is not
    // called.
    tc->current = index >= 0 && index < int(tc->tabs.size()) ? index : 0;
}

// True when the strip holds at least one tab other than the dragged one.
int uiTabControlCanDrop(const UITabControl* tc, const UITab* dragged) {
    if (!tc) return 0;
    return tc->tabs.size() >= 2 || (tc->tabs.size() == 1 && tc->tabs[0] != dragged);
}

// Returns 1 once a drag has stayed over the same tab for more than kTabHoverSelectMs, and goes on
// doing so while it stays. The first sight of a tab only starts its timer.
int uiTabControlDragHover(UITabControl* tc, const CBox* box, int tab) {
    if (!tc || !box || !uiHookCall<&UiHudHooks::dragInProgress>(uiHudHooks()) || !mouseOver(*box)) return 0;
    const uint32_t now = s_clock();
    tc->hoverSeen = 1;
    if (tc->hoverTab != tab) {
        tc->hoverTab = tab;
        tc->hoverStart = now;
        return 0;
    }
    // Unsigned: the millisecond clock wraps.
    return now - tc->hoverStart > kTabHoverSelectMs;
}

// Call once after all the tabs of a draw were tested. If none was hovered the remembered tab is
// forgotten, so coming back to it starts a new wait.
void uiTabControlDragHoverEnd(UITabControl* tc) {
    if (!tc) return;
    if (tc->hoverSeen) tc->hoverSeen = 0;
    else tc->hoverTab = -1;
}

// The object is asked for by kind, and uiTabDragObject registers a UITab under that kind, which
// the cast depends on.
UITab* uiTabDragged() { return static_cast<UITab*>(uiHookCall<&UiHudHooks::dragObject>(uiHudHooks(), kTrayObjTab)); }

void uiTabDragObject(UITab* tab) {
    if (tab && VTR_HOOK_INSTALLED(uiHudHooks(), dragStart)) uiHudHooks().dragStart(kTrayObjTab, tab, "map_tab_inactive.tga", 1);
}

void uiTabControlSetMenuOpener(UITabMenuOpenFn open) { s_menuOpen = open ? open : &openContextMenu; }
void uiTabControlSetClock(uint32_t (*milliseconds)()) { s_clock = milliseconds ? milliseconds : &clockMilliseconds; }

void uiTabControlResetForTests() {
    s_repeatTimer = 0;
    s_repeatDir = 0;
    s_clock = &clockMilliseconds;
    s_menuOpen = &openContextMenu;
}

namespace {

// The horizontal strip's pieces.
struct StripArt {
    AtlasTex *l, *mid, *r;
};

StripArt stripArt(bool active) {
    if (active) return {uiArt("map_tab_active_L.tga"), uiArt("map_tab_active_MID.tga"), uiArt("map_tab_active_R.tga")};
    return {uiArt("map_tab_inactive_L.tga"), uiArt("map_tab_inactive_MID.tga"), uiArt("map_tab_inactive_R.tga")};
}

void openMenu(UITabControl* tc, float x, float y, int alignX, int alignY, void* data) {
    if (tc->contextMenu && s_menuOpen) s_menuOpen(tc->contextMenu, x, y, alignX, alignY, data);
}

}  // namespace

// Works in a fixed order: the stub, the tabs with their input, the arrows, scrolling to the
// current tab, then drops. Returns the data of the tab chosen in this call, else that of the
// current tab, or null for an empty strip.
void* drawTabControl(UITabControl* tc, float x, float y, float z, float width, float height, float scale,
                     uint32_t inactiveColour, uint32_t activeColour, int vertical) {
    if (!tc) return nullptr;
    UITab* dragged = uiTabDragged();
    // A drag group of 0 takes no part in drops.
    const bool sameGroup = dragged && tc->dragGroup && dragged->owner && dragged->owner->dragGroup == tc->dragGroup;
    void* result = nullptr;
    bool chosen = false;
    const int count = int(tc->tabs.size());

    if (count > 0) {
        const StripArt active = stripArt(true), inactive = stripArt(false);
        AtlasTex* meat = uiArt("League_Tab_Meat.tga");
        AtlasTex* light = uiArt("League_Tab_Highlight.tga");
        AtlasTex* shadow = uiArt("League_Tab_Shadow.tga");
        AtlasTex* back = uiArt(vertical ? "map_zoom_uparrow.tga" : "teamup_arrow_contract.tga");
        AtlasTex* forward = uiArt(vertical ? "map_zoom_downarrow.tga" : "teamup_arrow_expand.tga");
        const float tabH = vertical ? artHeight(meat) : artHeight(active.mid);
        const float backH = artHeight(back);
        // Sizes the arrows from the tab height. Horizontal tabs 20 high with a 10-high arrow give
        // a = 2 and b = 3; a vertical strip with the same sizes gives 1.4 and 1.47.
        const float a = (backH > 0 ? tabH / backH : 1) * (vertical ? 0.7f : 1.0f);
        const float b = a * 1.5f * (vertical ? 0.7f : 1.0f);
        const float arrowRoom = vertical ? a * (artHeight(back) + artHeight(forward))
                                         : b * (artWidth(back) + artWidth(forward));
        const float start = vertical ? y : x;
        const float far = vertical ? y + height : x + width;
        // Room for the arrows is set aside before it is known whether they are needed. From 0 to
        // 300 at scale 1 with 45 of arrows, the strip ends at 250.
        const float stripEnd = far - scale * (5 + arrowRoom);
        // Tabs may have gone since the last draw; count is above 0 here, so both clamps have a
        // valid range.
        tc->firstVisible = std::clamp(tc->firstVisible, 0, count - 1);
        tc->current = std::clamp(tc->current, 0, count - 1);

        float pos = start;
        bool clipped = false, overflow = false, fullyShown = false, currentCut = false;
        const bool scrolled = tc->firstVisible > 0;

        // The stub of the tab before the first shown one.
        if (scrolled && !vertical) {
            const int si = tc->firstVisible - 1;
            const bool cur = si == tc->current;
            AtlasTex* r = (cur ? active : inactive).r;
            UITab* st = tc->tabs[size_t(si)];
            const uint32_t col = cur ? (st->currentColour ? st->currentColour : activeColour)
                                     : (st->colour ? st->colour : inactiveColour);
            displaySpriteClipped(r, x, y, cur ? z + 1 : z, scale, scale, col);
            CBox stub;
            BuildCBox(&stub, x, y, artWidth(r) * scale, artHeight(r) * scale);
            const bool left = mouseClickHit(&stub, kMouseButtonLeft);
            const bool right = !left && tc->contextMenu && mouseClickHit(&stub, kMouseButtonRight);
            if (left || right) {
                // The loop below then starts at the tab just chosen.
                --tc->firstVisible;
                select(tc, si);
                result = tc->tabs[size_t(si)]->data;
                chosen = true;
                if (right) openMenu(tc, stub.hx, y, 0, 0, result);
                uiMouseCaptured = 1;
            }
            // Neighbouring tabs overlap by 5, so the stub advances by 5 less than its width.
            pos += (artWidth(r) - 5) * scale;
        }

        // The size is read again at each step because a select callback may change the strip.
        for (int i = tc->firstVisible; i < int(tc->tabs.size()); ++i) {
            UITab* tab = tc->tabs[size_t(i)];
            const bool cur = i == tc->current;
            const StripArt& art = cur ? active : inactive;
            const uint32_t col = cur ? (tab->currentColour ? tab->currentColour : activeColour)
                                     : (tab->colour ? tab->colour : inactiveColour);
            const float tz = cur ? z + 1 : z;
            const char* label = shownLabel(tc, tab);
            const float labelW = uiTextWidth(kUiFontDemi9, scale * 1.1f, label);
            // In units before scaling; labelW is already scaled, so it is divided back. Ends of 10
            // and 12 with a label 60 wide at scale 2 give 52, or 104 on screen.
            const float length = vertical ? 25 : artWidth(art.l) + labelW / scale + artWidth(art.r);
            const float along = vertical ? tabH : length;
            const float tabEnd = pos + scale * along;
            const float tx = vertical ? x : pos, ty = vertical ? pos : y;

            if (tabEnd >= stripEnd) {
                // The last tab of an unscrolled strip may use the arrows' room. With the strip
                // ending at 250 of 300, a last tab ending at 280 needs no arrows, but one ending
                // at 310 does.
                const bool lastFits = i == int(tc->tabs.size()) - 1 && !scrolled && tabEnd <= far;
                if (!lastFits) {
                    if (!clipped) {
                        UIBox clip = vertical ? UIBox{x, y, width, stripEnd - y} : UIBox{x, y, stripEnd - x, height};
                        // Pushed once, at the first tab that does not fit; later tabs are still
                        // walked and drawn under the same clip.
                        clipperPushRestrict(&clip);
                        clipped = true;
                    }
                    overflow = true;
                }
            }
            // A current tab before the first visible one is never reached by this loop, so it sets
            // neither flag.
            if (cur && (tabEnd < stripEnd || !overflow)) fullyShown = true;
            else if (cur) currentCut = true;

            const uint32_t textColour = tc->onTextColour ? tc->onTextColour(tab->data, cur) : defaultTextColour(nullptr, cur);
            const float cx = vertical ? x + scale * 25 / 2 : pos + scale * length / 2;
            const float cy = vertical ? pos + scale * (tabH / 2 + 0.5f) : y + scale * (tabH / 2 + 0.5f);
            uiTextPrint(kUiFontDemi9, cx, cy, z + 22, scale * 1.1f, scale * 1.1f, kUiPrintCentre, textColour,
                        textColour, label);

            if (vertical) {
                displaySpriteClipped(meat, tx, ty, tz, artStretchX(25, meat) * scale, scale, col);
                displaySpriteClipped(light, tx, ty, tz + 1, artStretchX(25, light) * scale, scale, col);
                displaySpriteClipped(shadow, tx, ty, tz + 2, artStretchX(25, shadow) * scale, scale, col);
            } else {
                displaySpriteClipped(art.l, tx, ty, tz, scale, scale, col);
                // labelW already includes the scale, so the middle's stretch is not multiplied by
                // it again.
                displaySpriteClipped(art.mid, tx + artWidth(art.l) * scale, ty, tz, artStretchX(labelW, art.mid),
                                     scale, col);
                displaySpriteClipped(art.r, tx + (length - artWidth(art.r)) * scale, ty, tz, scale, scale, col);
            }

            CBox hit;
            // 5 is cut from both ends so overlapping tabs do not share a click: a tab 52 long at
            // 100 is hit from 105 to 147, and the next one, drawn from 147, from 152.
            if (vertical) BuildCBox(&hit, x, pos + 5 * scale, 25 * scale, scale * tabH - 10 * scale);
            else BuildCBox(&hit, pos + 5 * scale, y, scale * length - 10 * scale, scale * tabH);

            auto choose = [&] {
                // Choosing a tab cut by the strip's end scrolls on by one to show more of it.
                if (overflow && tabEnd > stripEnd) ++tc->firstVisible;
                select(tc, i);
                result = tab->data;
                chosen = true;
            };
            if (mouseClickHit(&hit, kMouseButtonLeft)) choose();
            // The hover test stays true after its wait, so the comparison with current keeps the
            // tab from being selected again at every draw.
            if (tc->hoverSelect && uiTabControlDragHover(tc, &hit, i) && i != tc->current) choose();
            if (tc->contextMenu && mouseClickHit(&hit, kMouseButtonRight)) {
                choose();
                openMenu(tc, hit.hx, y, 2, 0, tab->data);
                uiMouseCaptured = 1;
            }
            if (tc->dragGroup && !dragged && !uiWindowMoveOrResize) {
                CBox grip{hit.lx, ty + 3 * scale, hit.hx, ty + scale * tabH};
                if (mouseDragHit(&grip)) {
                    uiTabDragObject(tab);
                    // Read again so that the tabs still to come do not start a second drag.
                    dragged = uiTabDragged();
                }
            } else if (sameGroup && dragged != tab && !mouseIsDown(kMouseButtonLeft) && mouseOver(hit)) {
                UITab* moved = dragged;
                // A drop on a tab exchanges the two, even between two controls of the group. The
                // moved record survives, so the drag has to be cleared by hand below.
                uiTabSwap(moved, tab);
                if (tc->onMove) tc->onMove(moved, tab);
                // After the swap the moved tab sits in this control, and it is selected where it
                // landed.
                const int at = indexOf(tc, moved);
                if (at >= 0) select(tc, at);
                result = moved->data;
                chosen = true;
                uiHookCall<&UiHudHooks::dragClear>(uiHudHooks());
                dragged = nullptr;
                uiMouseCaptured = 1;
                break;  // the strip changed under the walk
            }
            if (mouseCollision(&hit)) uiMouseCaptured = 1;
            pos += vertical ? scale * tabH : scale * (length - 5);
        }
        uiTabControlDragHoverEnd(tc);
        // The break after a swap also comes through here, so the clip is popped whenever it was
        // pushed.
        if (clipped) clipperPop();
        tc->stripLength = pos - start;

        if (overflow || tc->firstVisible > 0) {
            uint32_t arrowColour = inactiveColour | 0xFFu;
            colorAddRGB(&arrowColour, 50);
            const float as = (vertical ? a : b) * scale;
            float bx, by, fx, fy;
            if (vertical) {
                bx = fx = x;
                by = stripEnd;
                fy = stripEnd + artHeight(back) * as;
            } else {
                bx = stripEnd;
                by = y + scale * tabH - artHeight(back) * as;
                fx = stripEnd + (artWidth(back) * a + 10) * scale;
                fy = y + scale * tabH - artHeight(forward) * as;
            }
            const bool canBack = tc->firstVisible > 0, canForward = overflow;
            const int rb = drawSpriteButton(back, bx, by, z + 1, as, as, arrowColour, arrowColour, canBack);
            const int rf = drawSpriteButton(forward, fx, fy, z + 1, as, as, arrowColour, arrowColour, canForward);
            const int last = int(tc->tabs.size()) - 1;
            // Arrow clicks move one tab at a time and stay within the strip.
            if (rb == kButtonClicked) tc->firstVisible = std::max(0, tc->firstVisible - 1);
            if (rf == kButtonClicked) tc->firstVisible = std::min(last, tc->firstVisible + 1);
            const bool held = mouseIsDown(kMouseButtonLeft);
            // The direction is remembered while the button is held, so the repeat goes on until
            // release or mouse-look.
            if (held && rb != kButtonNothing && canBack) s_repeatDir = -1;
            else if (held && rf != kButtonNothing && canForward) s_repeatDir = 1;
            if (!held || g_canLook) {
                s_repeatTimer = 0;
                s_repeatDir = 0;
            } else if (s_repeatDir) {
                uiMouseBlock = 1;
                // With a TIMESTEP of 1.5 each draw adds 0.5, so the strip moves one tab on every
                // third draw.
                s_repeatTimer += TIMESTEP / 3;
                if (s_repeatTimer > 1) {
                    s_repeatTimer = 0;
                    tc->firstVisible = std::clamp(tc->firstVisible + s_repeatDir, 0, last);
                }
            }
        }
        // A current tab cut by the strip's end, or one newly made current out of sight, is
        // scrolled to; one the arrows scrolled away from stays where the player put the strip.
        if (!fullyShown && !chosen && (currentCut || tc->current != tc->lastCurrent))
            tc->firstVisible = tc->current;
        // Recorded after the test above, so a current tab changed between draws is noticed at the
        // next one.
        tc->lastCurrent = tc->current;
        if (vertical)
            tc->stripThickness = std::max(pos - start, scale * (2 * artHeight(forward) * a + tabH + 10));
        else
            tc->stripThickness = tabH;
    }

    // Dropping a dragged tab of the group on this strip.
    dragged = uiTabDragged();
    // Outside the count test, so an empty strip takes drops too. The drag was read again because
    // the loop may have started or ended one.
    if (dragged && tc->dragGroup && dragged->owner && dragged->owner->dragGroup == tc->dragGroup) {
        CBox area;
        BuildCBox(&area, x, y, width, height);
        if (uiWindowMoveOrResize) {
            uiHookCall<&UiHudHooks::dragClear>(uiHudHooks());
        } else if (mouseOver(area) && (!mouseIsDown(kMouseButtonLeft) || g_canLook)) {
            // A drop on the tab's own strip outside any other tab changes no order and only ends
            // the drag.
            if (dragged->owner == tc) {
                result = uiTabControlGetCurrentData(tc);
                uiHookCall<&UiHudHooks::dragClear>(uiHudHooks());
            } else {
                // Read before the move, which frees the dragged record.
                void* data = dragged->data;
                uiTabMove(tc, dragged);  // frees the dragged record, which ends the drag
                uiHookCall<&UiHudHooks::dragClear>(uiHudHooks());
                result = data;
            }
            chosen = true;
        }
    }
    // The flag is needed because a chosen tab may have null data, which result alone could not
    // tell from no choice.
    if (chosen) return result;
    return uiTabControlGetCurrentData(tc);
}
