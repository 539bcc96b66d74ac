// Scroll selectors: the bars, the one open list and its backing.
#include "widgets/uiscrollselector.h"

#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uihooks.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

namespace {

// Offers a choice from a pop-up list: a bar shows the present choice and reports clicks, and a
// selector made by scrollSelectorCreate unrolls the rows over it. scrollSelectorDrawAll advances
// the opening or closing, works out the list's top and height, draws the backing and deletes lists
// that have closed. scrollSelectorList and scrollSelectorListArchitect then draw the rows inside
// that extent and return the row clicked, so they depend on a scrollSelectorDrawAll call before
// them. The two sides also share the selector's state and hovered fields, through which they pass
// closing and the mouse between them.
constexpr int kUiSoundOwner = 100001;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kEditorText = 0xA2E7EEFF;
constexpr uint32_t kEditorInvalid = 0xFF9501FF;
constexpr uint32_t kEditorPale = 0xFFFF88FF;
constexpr uint32_t kOutline = 0xFFFFFF44;
constexpr uint32_t kEditorArrowBox = 0x4A7A6FFF;

// Held by pointer so that a selector's address, which callers are given, stays the same when the
// vector changes.
std::vector<std::unique_ptr<ScrollSelector>> g_lists;
ScrollSelectorFillFn g_fill = nullptr;
ScrollSelectorRefreshFn g_refresh = nullptr;
ScrollSelectorPreviewFn g_preview = nullptr;
// Rows of the architect list show when their hiddenLevel is at most this; above 0, the other list
// also outlines its rows by kind.
int g_showEverything = 0;

void play(const char* name) { uiHookCall<&UiSoundHooks::play>(uiSoundHooks(), name, kUiSoundOwner); }

float listScale() { return scrollSelectorScreenScale(); }

// The selectors lay out in reference units: their sprites and hit boxes. Under a position mode
// of screen pixels the text print takes pixels, so the text is put where the sprites are.
void printAtReference(float x, float y, float z, float xs, float ys, int flags, uint32_t top, uint32_t bottom,
                      const char* text) {
    if (callerScalesPositions()) scaleToScreen(&x, &y, false);
    uiTextPrint(kUiFontDefault, x, y, z, xs, ys, flags, top, bottom, text);
}

float rowHeight(const ScrollSelector* s) { return kSelectorRowHeight * s->scale * listScale(); }

const char* shown(const ScrollSelectorItem& item) {
    if (!item.text) return "";
    // Text that is not literal is a message key, looked up each time the row is drawn.
    return item.literal ? item.text : localizedPrintf(item.text);
}

bool rowShown(const ScrollSelectorItem& item) { return item.hiddenLevel <= g_showEverything; }

uint32_t withAlpha(uint32_t rgba, float alpha) {
    // Scales the alpha the colour already has: 0x88 (136) at 0.5 becomes 68.
    const float a = std::clamp(alpha, 0.0f, 1.0f) * float(rgba & 0xFF);
    return (rgba & 0xFFFFFF00u) | uint32_t(a);
}

bool fullyOpen(const ScrollSelector* s) { return s->openAmount >= 1; }

// The developers' outline of a creation-screen row: rows with the same kind values share a
// colour, so that choices the list tells apart by them can be seen at a glance.
uint32_t kindOutline(const ScrollSelectorItem& item) {
    static constexpr uint32_t kPalette[] = {0xFF4040FF, 0x40FF40FF, 0x4080FFFF, 0xFFFF40FF,
                                            0xFF40FFFF, 0x40FFFFFF, 0xFF9020FF, 0xFFFFFFFF};
    // An FNV-1a style hash taken over whole ints instead of bytes. Equal values always give the
    // same colour, but with eight colours different values can share one too.
    uint32_t h = 2166136261u;
    auto mix = [&h](int v) { h = (h ^ uint32_t(v)) * 16777619u; };
    for (int v : item.kindValues) mix(v);
    for (int v : item.kindValues2) mix(v);
    mix(item.kindValue3);
    return kPalette[h % std::size(kPalette)];
}

void closeList(ScrollSelector* s) {
    // The selector stays alive while it rolls up; scrollSelectorDrawAll deletes it later. The
    // refresh runs for kinds below 7 only, both after a choice and after a click outside.
    s->state = kSelectorClosing;
    if (s->kind < 7 && g_refresh) g_refresh();
}

// Rows lie at y + (i - selected) rows + scroll, each one row tall about its centre line.
float rowCentre(const ScrollSelector* s, int i, float rh) { return s->y + float(i - s->selected) * rh + s->scroll; }

struct ListGeometry {
    float rh, top, bottom;
    bool up, down;  // an arrow shows at that end
};

ListGeometry geometry(const ScrollSelector* s) {
    ListGeometry g{};
    g.rh = rowHeight(s);
    g.top = s->top;
    g.bottom = s->top + s->listHeight;
    const int n = int(s->items.size());
    // Arrows wait until the list has unrolled, then show where the first or last row reaches past
    // the end. The 0.01 keeps float rounding from raising an arrow on a list that just fits.
    if (fullyOpen(s) && n > 0) {
        g.up = rowCentre(s, 0, g.rh) - g.rh / 2 < g.top - 0.01f;
        g.down = rowCentre(s, n - 1, g.rh) + g.rh / 2 > g.bottom + 0.01f;
    }
    return g;
}

// Scrolling stops with the first (last) row at the list's top (bottom).
float clampScroll(const ScrollSelector* s, float scroll, const ListGeometry& g) {
    const int n = int(s->items.size());
    if (n == 0) return 0;
    if (!fullyOpen(s)) return s->scroll;  // the list's extent is known once it has unrolled
    // The rows start where they stand when the list opens; scrolling moves the first (last) row
    // no further than the list's top (bottom).
    const float maxScroll = std::max(0.0f, g.top - (s->y - float(s->selected) * g.rh - g.rh / 2));
    // With y 300, rows of 20, 12 rows, row 5 selected and a list from 220 to 400, the first row's
    // upper edge stands at 190 and the last row's lower edge at 430, so scroll may run from -30 to
    // 30. The bounds always include 0, so a list does not jump when it has just opened.
    const float minScroll = std::min(0.0f, g.bottom - (s->y + float(n - 1 - s->selected) * g.rh + g.rh / 2));
    return std::clamp(scroll, minScroll, maxScroll);
}

// One scroll arrow: hovered, it scrolls by (speed x 25 + 5) a step and speeds up over 90 steps.
float scrollArrow(ScrollSelector* s, bool atTop, float ay, float* speed, const char* art, bool architect) {
    AtlasTex* tex = uiArt(art);
    const float sc = s->scale * listScale();
    const float w = artWidth(tex) * sc, h = artHeight(tex) * sc;
    CBox box;
    BuildCBox(&box, s->x - s->width / 2, ay - rowHeight(s) / 2, s->width, rowHeight(s));
    const bool over = mouseCollision(&box);
    const float grow = over && !architect ? 1.1f : 1.0f;
    if (over) drawWhiteRect(box.lx, box.ly, s->z + 3, s->width, rowHeight(s), architect ? kEditorArrowBox : kOutline, false);
    const float aw = w * grow, ah = h * grow;
    if (atTop) {
        displaySpriteClipped(tex, s->x - aw / 2, ay - ah / 2, s->z + 4, sc * grow, sc * grow, kWhite);
    } else {
        displaySpriteFlippedClipped(tex, s->x - aw / 2, ay - ah / 2, s->z + 4, sc * grow, sc * grow, kWhite, kFlipY);
    }
    if (!over) {
        *speed = 0;
        return 0;
    }
    // The step is 5 per time unit at first and 30 at full speed. The upper arrow returns a
    // positive amount, which moves the rows down and brings earlier ones into view.
    const float moved = (*speed * 25 + 5) * TIMESTEP;
    *speed = std::min(1.0f, *speed + TIMESTEP / 90);
    return atTop ? moved : -moved;
}

int listCommon(ScrollSelector* s, bool architect) {
    if (!s || s->state == kSelectorRemove) return -1;
    // scrollSelectorDrawAll captures the mouse when it is over the list, to keep it from other
    // widgets. The capture is lifted here so that the arrows and rows can be hit, and set again
    // below when the mouse is over them.
    if (s->hovered) uiMouseCaptured = 0;
    const ListGeometry g = geometry(s);
    const int n = int(s->items.size());
    const float open = std::clamp(s->openAmount, 0.0f, 1.0f);
    // The visible part spreads from the bar's line y in both directions: with y 300 and top 220,
    // an opening of 0.5 clips at 260. An arrow takes one row off its end. The backing grows by the
    // same formula, so the two must change together.
    const float clipTop = s->y - (s->y - g.top) * open + (g.up ? g.rh : 0);
    const float clipBottom = s->y + (g.bottom - s->y) * open - (g.down ? g.rh : 0);

    float scrollBy = 0;
    if (g.up) scrollBy += scrollArrow(s, true, g.top + g.rh / 2, &s->upSpeed,
                                      architect ? "Conning_menuexpander_arrow_up.tga" : "icon_browsearrow_0",
                                      architect);
    else s->upSpeed = 0;
    if (g.down) scrollBy += scrollArrow(s, false, g.bottom - g.rh / 2, &s->downSpeed,
                                        architect ? "Conning_menuexpander_arrow_up.tga" : "icon_browsearrow_0",
                                        architect);
    else s->downSpeed = 0;

    CBox listBox;
    BuildCBox(&listBox, s->x - s->width / 2, g.top, s->width, g.bottom - g.top);
    if (!architect && (g.up || g.down) && mouseCollision(&listBox)) {
        // The scroll amount is positive towards later rows, which move the rows up.
        const float wheel = mouseScrollAmount() * s->scale * listScale();
        // The wheel acts only towards an end that still has rows out of sight.
        if ((wheel > 0 && g.down) || (wheel < 0 && g.up)) scrollBy -= wheel;
    }

    UIBox clip{s->x - s->width / 2, clipTop, s->width, std::max(0.0f, clipBottom - clipTop)};
    // The clip holds until clipperPop after the loop, so nothing in between may return.
    clipperPush(&clip);
    int chosen = -1, hoveredRow = -1;
    for (int i = 0; i < n; ++i) {
        const ScrollSelectorItem& item = s->items[size_t(i)];
        if (architect && !rowShown(item)) continue;
        const float cy = rowCentre(s, i, g.rh);
        if (cy + g.rh / 2 < clipTop || cy - g.rh / 2 > clipBottom) continue;
        CBox row;
        BuildCBox(&row, s->x - s->width / 2, cy - g.rh / 2, s->width, g.rh);
        float alpha = 1;
        if (!architect) {
            // Beside an arrow a row fades as it crosses the clip edge: alpha is 1 with its centre
            // half a row inside, 0.5 on the edge and 0 half a row outside.
            if (g.up && cy < clipTop + g.rh / 2) alpha = (cy - (clipTop - g.rh / 2)) / g.rh;
            if (g.down && cy > clipBottom - g.rh / 2) alpha = ((clipBottom + g.rh / 2) - cy) / g.rh;
        }
        uint32_t colour = kWhite;
        if (architect) colour = item.textStyle == 0 ? kEditorText : item.textStyle == 1 ? kEditorInvalid : kEditorPale;
        if (i == s->selected) {
            drawWhiteRect(row.lx, row.ly, s->z + 1, s->width, g.rh, architect ? kOutline : 0x046ECA88u, false);
        }
        if (!architect && g_showEverything > 0) drawBoxBorder(&row, kindOutline(item), int(s->z + 2), 0, 1);
        const bool over = mouseCollision(&row);
        if (over) {
            hoveredRow = i;
            if (architect) {
                drawBoxBorder(&row, kWhite, int(s->z + 2), 0, 1);
            } else {
                drawWhiteRect(row.lx, row.ly, s->z + 2, s->width, g.rh, kOutline, false);
            }
            // While the list is still unrolling, a release over a row chooses nothing.
            if (fullyOpen(s) && mouseUpHit(&row, kMouseButtonLeft)) chosen = i;
            uiMouseCaptured = 1;
        }
        float tx = s->x;
        if (item.swatch) {
            drawWhiteRect(row.lx + 6, cy - g.rh / 4, s->z + 3, g.rh / 2, g.rh / 2, item.swatch, false);
            tx += g.rh / 4;
        }
        const uint32_t top = withAlpha(colour, alpha);
        const uint32_t bottom = architect && i == s->selected ? 0x00FF44FFu : top;
        printAtReference(tx, cy, s->z + 3, s->scale, s->scale, kUiPrintCentre, top, bottom, shown(item));
    }
    clipperPop();

    if (!architect) {
        // Sound and preview come once per row entered. Leaving the rows stores -1 below, so coming
        // back to the same row counts as entering it again.
        if (hoveredRow != s->lastHoveredRow && hoveredRow >= 0) play("N_PopHover");
        if (hoveredRow >= 0 && hoveredRow != s->lastHoveredRow && s->kind >= 2 && s->kind <= 5 && g_preview)
            g_preview(s, hoveredRow);
    }
    s->lastHoveredRow = hoveredRow;
    if (chosen >= 0) {
        if (!architect) play("N_SelectSmall");
        closeList(s);
    }

    BuildCBox(&listBox, s->x - s->width / 2, g.top, s->width, g.bottom - g.top);
    if (mouseCollision(&listBox)) {
        uiMouseCaptured = 1;
    } else if (s->state == kSelectorOpen && chosen < 0) {
        // Reached only with the mouse off the list, no row chosen and the list still open. A
        // press, a release or blocked input then closes it; a release is also marked as taken, so
        // that it does not count as free for code that checks the flag afterwards.
        const bool release = mouseUpAny(kMouseButtonLeft);
        if (mouseDownAny(kMouseButtonLeft) || release || mouseInputBlocked()) {
            closeList(s);
            if (release) uiMouseCaptured = 1;
        }
    }
    s->scroll = clampScroll(s, s->scroll + scrollBy, g);
    return chosen;
}

}  // namespace

float scrollSelectorScreenScale() {
    const int mode = getSpriteScaleMode();
    // Only sprite scale modes 0 and 3 need the screen scale put in here; the vertical factor then
    // serves for both directions.
    if (mode != 0 && mode != 3) return 1;
    float xs = 1, ys = 1;
    calcScreenScale(&xs, &ys);
    return ys;
}

void scrollSelectorSetFiller(ScrollSelectorFillFn fill) { g_fill = fill; }
void scrollSelectorSetPartRefresh(ScrollSelectorRefreshFn refresh) { g_refresh = refresh; }
void scrollSelectorSetPreview(ScrollSelectorPreviewFn preview) { g_preview = preview; }
void scrollSelectorSetShowEverything(int level) { g_showEverything = level; }
int scrollSelectorShowEverything() { return g_showEverything; }

ScrollSelector* scrollSelectorFind(const void* owner, int kind) {
    for (auto it = g_lists.rbegin(); it != g_lists.rend(); ++it)
        if ((*it)->owner == owner && (*it)->kind == kind) return it->get();
    return nullptr;
}

ScrollSelector* scrollSelectorCreate(int kind, void* owner, float x, float y, float z, float width, float scale,
                                     void* context) {
    // One list at a time: null comes back even while the earlier list is only rolling up, until
    // scrollSelectorDrawAll has deleted it. The pointer returned below is good until that same
    // deletion.
    if (!g_lists.empty()) return nullptr;
    auto s = std::make_unique<ScrollSelector>();
    s->kind = kind;
    s->owner = owner;
    s->x = x;
    s->y = y;
    s->z = z + 400;
    s->width = width;
    s->scale = scale;
    if (g_fill) g_fill(s.get(), context);
    // The filler may add rows and set the selected one, so both are settled after it. An empty
    // list ends with count 0 and selected 0.
    s->count = int(s->items.size());
    s->selected = std::clamp(s->selected, 0, std::max(0, s->count - 1));
    g_lists.push_back(std::move(s));
    return g_lists.back().get();
}

uint32_t scrollSelectorSwatch(const char* text) {
    unsigned r = 0, g = 0, b = 0;
    // "255 128 0" gives 0xFF8000FF, and larger values are cut to 255. Alpha is always 255, so even
    // black is not 0, and 0 can stand for no swatch. Null text or fewer than three numbers gives
    // 0.
    if (!text || std::sscanf(text, "%u %u %u", &r, &g, &b) != 3) return 0;
    return (std::min(r, 255u) << 24) | (std::min(g, 255u) << 16) | (std::min(b, 255u) << 8) | 255u;
}

ScrollSelectorItem* scrollSelectorAddItem(ScrollSelector* selector, int value, const char* text, int v0, int v1,
                                          int v2, int v3, int v4, const char* swatchText) {
    ScrollSelectorItem item;
    item.value = value;
    // Only the pointer is kept, so the text must live as long as the item.
    item.text = text;
    item.kindValues[0] = v0;
    item.kindValues[1] = v1;
    item.kindValues[2] = v2;
    item.kindValues[3] = v3;
    item.kindValues[4] = v4;
    item.swatch = scrollSelectorSwatch(swatchText);
    selector->items.push_back(item);
    selector->count = int(selector->items.size());
    // This pointer into the vector is good only until the next row is added.
    return &selector->items.back();
}

void scrollSelectorsCloseAll() {
    // Unlike closeList, this does not call the part refresh.
    for (auto& s : g_lists) s->state = kSelectorClosing;
}

int scrollSelectorCount() { return int(g_lists.size()); }

int scrollSelectorBar(const char* text, float x, float y, float z, float scale, float width, bool disabled,
                      bool withExtra, ScrollSelector* list) {
    int result = kBarNothing;
    const float sc = scale * listScale();
    AtlasTex* arrow = uiArt("icon_browsearrow_rotate_0");
    const float as = 0.8f * sc;
    const float aw = artWidth(arrow) * as, ah = artHeight(arrow) * as;
    const float left = x - width * sc / 2, right = x + width * sc / 2;
    // With its list open the bar moves in front of it and draws nothing but the extra button, so
    // neither arrow can be clicked.
    if (list) z = list->z + 10;
    if (withExtra) {
        AtlasTex* extra = uiArt("costume_button_reset");
        const float ew = artWidth(extra) * as, eh = artHeight(extra) * as;
        if (drawSpriteButton(extra, left - 20 * sc - ew, y - eh / 2, z, as, as, kWhite, kWhite, !disabled) ==
            kButtonClicked)
            result = kBarExtra;
    }
    if (!list) {
        const float inset = 0.4f * aw;
        if (drawSpriteButtonRotated(kWhite, arrow, left + inset, y - ah / 2, z + 1, as, kWhite, !disabled, 3.14159265f) ==
            kButtonClicked)
            result = kBarPrevious;
        if (drawSpriteButton(arrow, right - inset - aw, y - ah / 2, z + 1, as, as, kWhite, kWhite, !disabled) ==
            kButtonClicked)
            result = kBarNext;
        CBox middle;
        // What the two arrows and their insets leave over. With a bar from 0 to 200, arrows 20
        // wide and insets of 8, the middle starts at 28 and is 144 wide.
        const float mx = left + inset + aw, mw = std::max(0.0f, right - inset - aw - mx);
        const float mh = kSelectorRowHeight * sc;
        BuildCBox(&middle, mx, y - mh / 2, mw, mh);
        drawFlatFrame(0x046ECA88u, 0x769CFFFFu, 1, 10, mx, y - mh / 2, z, mw, mh, sc);
        const char* shownText = disabled ? localizedPrintf("NoSelection") : localizedPrintf(text ? text : "");
        printAtReference(x, y, z + 2, sc, sc, kUiPrintCentre, kWhite, kWhite, shownText);
        // An arrow or extra click in the same call takes precedence over opening the list.
        if (result == kBarNothing && !disabled && mouseClickHit(&middle, kMouseButtonLeft)) result = kBarOpenList;
    }
    if (disabled) result = kBarNothing;
    if (result != kBarNothing) play("N_HorizSelect");
    return result;
}

int scrollSelectorBarArchitect(ScrollSelector* list, float x, float y, float z, float scale, float width,
                               const char* text, bool invalid) {
    // Here x is the left edge and width the full width as given, while scrollSelectorBar takes x
    // as the centre and scales the width. The arrows keep working with the list open; only the
    // label and the click that opens the list go.
    int result = kBarNothing;
    AtlasTex* arrow = uiArt("arrowbutton");
    const float aw = artWidth(arrow) * scale, ah = artHeight(arrow) * scale;
    if (drawSpriteButtonRotated(kWhite, arrow, x, y - ah / 2, z + 1, scale, kWhite, true, 3.14159265f) == kButtonClicked)
        result = kBarPrevious;
    if (drawSpriteButton(arrow, x + width - aw, y - ah / 2, z + 1, scale, scale, kWhite, kWhite, true) == kButtonClicked)
        result = kBarNext;
    const float mx = x + aw, mw = std::max(0.0f, width - 2 * aw), mh = kSelectorRowHeight * scale;
    AtlasTex* bar = uiArt("costume_catagory_blackbar.tga");
    displaySpriteClipped(bar, mx, y - mh / 2, z, artStretchX(mw, bar), artStretchY(mh, bar), kWhite);
    CBox middle;
    BuildCBox(&middle, mx, y - mh / 2, mw, mh);
    if (list) {
        drawWhiteRect(mx, y - mh / 2, z + 1, mw, mh, 0x222222CCu, false);
    } else {
        const char* t = text ? text : "";
        float ts = scale;
        const float tw = uiTextWidth(kUiFontDefault, scale, t);
        // Text too wide for the middle is shrunk to fit: 160 wide in a middle of 120, it prints at
        // 0.75 of the scale.
        if (tw > mw && tw > 0) ts = scale * mw / tw;
        const uint32_t c = invalid ? kEditorInvalid : kEditorText;
        printAtReference(x + width / 2, y, z + 2, ts, ts, kUiPrintCentre, c, c, t);
        if (mouseCollision(&middle)) {
            drawBoxBorder(&middle, kOutline, int(z + 3), 0, 1);
            if (result == kBarNothing && mouseClickHit(&middle, kMouseButtonLeft)) result = kBarOpenList;
        }
    }
    if (result != kBarNothing) play("Select");
    return result;
}

int scrollSelectorList(ScrollSelector* selector) { return listCommon(selector, false); }
int scrollSelectorListArchitect(ScrollSelector* selector) { return listCommon(selector, true); }

bool scrollSelectorDrawAll(float areaTop, float areaBottom) {
    bool anyOpen = false;
    for (size_t i = 0; i < g_lists.size();) {
        ScrollSelector* s = g_lists[i].get();
        const float rh = rowHeight(s);
        const float half = 0.5f * TIMESTEP;
        // Opening or closing takes two time units. Blocked input turns an open list to closing,
        // and it does not open again when the block ends.
        if (s->state == kSelectorOpen && !mouseInputBlocked()) {
            s->openAmount = std::min(1.0f, s->openAmount + half);
        } else {
            s->openAmount -= half;
            if (s->state != kSelectorRemove) s->state = kSelectorClosing;
        }
        if (s->state == kSelectorRemove || s->openAmount < 0) {
            // The next list moves into slot i, so i must not advance here. Pointers to the erased
            // selector are dead from now on.
            g_lists.erase(g_lists.begin() + std::ptrdiff_t(i));
            continue;
        }
        const float band = areaBottom - areaTop;
        // Room not used below the bar goes above it. In an area from 100 to 500 with rows of 20,
        // 10 rows, row 3 selected and y 460, total is 240 and above starts at 80; only 40 fits
        // below, so above becomes 200 and the list runs from 260 to 500. Either side keeps at
        // least one row.
        const float total = std::min(band, float(s->count + 2) * rh);
        float above = std::max(rh, std::min(float(s->selected + 1) * rh, s->y - areaTop));
        const float below = std::max(rh, std::min(areaBottom - s->y, total - above));
        above = std::max(rh, total - below);
        s->top = s->y - above;
        s->listHeight = above + below;

        const float open = std::clamp(s->openAmount, 0.0f, 1.0f);
        const float y0 = s->y - above * open, h = (above + below) * open;
        const float x0 = s->x - s->width / 2;
        if (s->plainFrame) {
            drawFlatFrame(0x000000CCu, 0x769CFFFFu, 1, 10, x0, y0, s->z, s->width, h, s->scale);
        } else {
            AtlasTex* white = uiArtWhite();
            // Two ends that fade to nothing flank a solid middle. Limiting each end to half the
            // width keeps the middle from going negative on a narrow list.
            const float end = std::min(30 * s->scale * listScale(), s->width / 2);
            const float mid = s->width - 2 * end;
            displaySpriteGradientClipped(white, x0, y0, s->z, artStretchX(end, white), artStretchY(h, white),
                                         0x046ECA00u, 0x046ECAC8u, 0x046ECAC8u, 0x046ECA00u);
            displaySpriteGradientClipped(white, x0 + end, y0, s->z, artStretchX(mid, white), artStretchY(h, white),
                                         0x046ECAC8u, 0x769CFFC8u, 0x769CFFC8u, 0x046ECAC8u);
            displaySpriteGradientClipped(white, x0 + end + mid, y0, s->z, artStretchX(end, white),
                                         artStretchY(h, white), 0x769CFFC8u, 0x769CFF00u, 0x769CFF00u, 0x769CFFC8u);
            drawWhiteRect(x0, y0, s->z + 1, s->width, 1, 0xFBCF31FFu, false);
            drawWhiteRect(x0, y0 + h - 1, s->z + 1, s->width, 1, 0xFBCF31FFu, false);
        }
        CBox box;
        BuildCBox(&box, x0, y0, s->width, h);
        s->hovered = mouseCollision(&box) ? 1 : 0;
        if (s->hovered) uiMouseCaptured = 1;
        // A list that is rolling up is still drawn but no longer counts as open.
        anyOpen = anyOpen || s->state == kSelectorOpen;
        ++i;
    }
    return anyOpen;
}

void scrollSelectorsResetForTests() {
    // Deletes the selectors outright, without closing or refresh, so pointers to them die here.
    g_lists.clear();
    g_fill = nullptr;
    g_refresh = nullptr;
    g_preview = nullptr;
    g_showEverything = 0;
}
