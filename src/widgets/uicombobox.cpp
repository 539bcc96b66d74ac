// The combo box.
#include "widgets/uicombobox.h"
#include "core/standin.h"
#include "widgets/uitooltip.h"

#include <cstring>

#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "graphics/atlas.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"
#include "widgets/uiownerhooks.h"
#include "widgets/uiscrollbar.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <string>

namespace {

// Draws and runs a drop-down box in immediate mode: one comboboxDisplay call advances the slide
// animation, handles the mouse and draws header, rows and scroll bar. An init function must set
// the type first, since a box of type 0 is neither drawn nor given elements. Choices live in
// current for the single-choice types and in the elements' selected fields for the titled one, and
// the queries at the end read or change that same state between draws. The two older looks share
// displayOld, which works on the borrowed strings and ignores the window placement.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kSchemeText = 0xA2E7EEFF;
// Colours are RGBA with alpha in the low byte, so this is white at alpha 0x22, laid over a row
// without hiding its text.
constexpr uint32_t kRowHover = 0xFFFFFF22;
constexpr const char* kAllString = "AllString";

// Replaces the low byte and keeps the three colour bytes: 0x11223344 with alpha 0xFF gives
// 0x112233FF.
uint32_t withAlpha(uint32_t rgba, uint32_t alpha) { return (rgba & 0xFFFFFF00u) | (alpha & 0xFFu); }

// The white texture counts as no picture, so nothing is drawn for it. A list row still indents its
// text for it, because that test is on the pointer alone.
bool isIcon(const AtlasTex* icon) { return icon && icon != uiArtWhite(); }

// Leaves a clip on the stack; the caller must match it with clipperPop.
void clipBox(float x, float y, float w, float h) {
    UIBox box{x, y, w, h};
    clipperPush(&box);
}

// Message keys of our own callers are translated; texts marked raw are shown as they are.
// The text itself when it is not translated, so that a caller's string (never a temporary)
// backs what it answers.
const char* shown(const char* text, bool raw) {
    if (!text) return "";
    // A text with a format sign is no key of ours: translating it would read arguments that
    // were never passed.
    if (raw || !*text || std::strchr(text, '%')) return text;
    const char* t = localizedPrintf(text);
    return t ? t : text;
}
const char* shown(const std::string& text, bool raw) { return shown(text.c_str(), raw); }

float widthOf(int font, const char* text, float scale) { return uiTextWidth(font, scale, text); }

void print(int font, uint32_t colour, float x, float y, float z, float scale, int flags, const char* text) {
    uiTextPrint(font, x, y, z, scale, scale, flags, colour, colour, text);
}

void sprite(AtlasTex* tex, float x, float y, float z, float xs, float ys, uint32_t rgba) {
    if (tex) displaySpriteClipped(tex, x, y, z, xs, ys, rgba);
}

// Height-scaled icon: 13 units tall at the box's scale.
void drawIcon(AtlasTex* icon, float x, float y, float z, float scale, uint32_t rgba) {
    // The scale comes from the art's own height: an icon 26 high at box scale 1 is drawn at 0.5,
    // which makes it 13 high. A height of 0 falls back to the box scale and avoids the division.
    const float h = artHeight(icon);
    const float s = h > 0 ? 13 * scale / h : scale;
    sprite(icon, x, y, z, s, s, rgba);
}

// Counts the rows that take up space, so hidden elements do not lengthen the list. A string box
// without strings counts 0.
int visibleCount(const ComboBox* cb) {
    if (cb->type == kComboStrings) return cb->strings ? int(cb->strings->size()) : 0;
    int n = 0;
    for (const auto& e : cb->elements) n += (e->flags & kComboHidden) ? 0 : 1;
    return n;
}

// Assigning a fresh record frees the old elements and scroll bar and puts type back to 0, so the
// init functions fill in everything they need after this call.
void resetRecord(ComboBox* cb) {
    *cb = ComboBox{};
    cb->scrollBar = std::make_unique<ScrollBar>();
}

// Null texts become empty strings, because a std::string cannot be built from a null pointer. The
// texts are copied; the icon stays a plain pointer.
std::unique_ptr<ComboElement> makeElement(AtlasTex* icon, const char* text, const char* headerText, int id) {
    auto e = std::make_unique<ComboElement>();
    e->icon = icon;
    e->text = text ? text : "";
    e->headerText = headerText ? headerText : "";
    e->id = id;
    return e;
}

// Heights below 26 become 24, so 25 gives 24 while 26 stays 26.
float boxHeight(float height) { return height < 26 ? 24 : height; }

// Type 2 with its "all" entry at 0: all and the others exclude each other, and none ticked
// means all.
void applyAllRule(ComboBox* cb, size_t toggled) {
    if (!cb->hasAllEntry || cb->elements.empty()) return;
    auto& els = cb->elements;
    if (toggled == 0) {
        if (els[0]->selected)
            for (size_t i = 1; i < els.size(); ++i) els[i]->selected = 0;
        return;
    }
    if (els[toggled]->selected) {
        els[0]->selected = 0;
        return;
    }
    bool any = false;
    for (size_t i = 1; i < els.size(); ++i) any = any || els[i]->selected;
    if (!any) els[0]->selected = 1;
}

// Where the box lands on screen this frame, with the scale and the default border colour that go
// with it.
struct Placement {
    float x, y, z, scale;
    uint32_t border;
};

// With a window, the position is an offset scaled by the window: x 10 in a window at 200 with
// scale 1.5 gives 215, while z is added unscaled. Without one, the position is absolute and a
// scale of 0 means 1. False, with p untouched, when the window is not open.
bool place(const ComboBox* cb, Placement* p) {
    if (cb->windowId) {
        if (windowGetMode(cb->windowId) != kWdwOpen) return false;
        float wx = 0, wy = 0, wz = 0, ws = 1;
        uint32_t wc = kWhite;
        windowGetDims(cb->windowId, &wx, &wy, &wz, nullptr, nullptr, &ws, &wc, nullptr);
        *p = {wx + cb->x * ws, wy + cb->y * ws, wz + cb->z, ws, wc};
    } else {
        *p = {cb->x, cb->y, cb->z, cb->scale != 0 ? cb->scale : 1.0f, kWhite};
    }
    return true;
}

}  // namespace


// The strings vector is kept by pointer and read at each draw, so it must outlive the box or its
// next init. Calling this on a box in use discards its elements and its choice.
void comboboxInit(ComboBox* cb, float x, float y, float z, float width, float height, float maxListHeight,
                  const std::vector<const char*>* strings, int windowId) {
    if (!cb) return;
    resetRecord(cb);
    cb->type = kComboStrings;
    cb->x = x, cb->y = y, cb->z = z;
    cb->width = cb->listWidth = width;
    cb->height = boxHeight(height);
    cb->maxListHeight = maxListHeight;
    cb->strings = strings;
    cb->windowId = windowId;
    cb->picked = 1;
}

// Starts as a string box without strings and then switches the type; the elements are added
// afterwards with comboboxAddElement.
void comboboxInitMulti(ComboBox* cb, float x, float y, float z, float width, float height, float maxListHeight,
                       int windowId) {
    comboboxInit(cb, x, y, z, width, height, maxListHeight, nullptr, windowId);
    if (cb) cb->type = kComboElements;
}

void comboboxInitTitle(ComboBox* cb, const char* title, float x, float y, float z, float width, float listWidth,
                       float maxListHeight, int windowId, int opensUpward, int hasAllEntry) {
    if (!cb) return;
    resetRecord(cb);
    // Must be set before the "all" entry is added below, since comboboxAddElement refuses a box of
    // type 0.
    cb->type = kComboTitled;
    cb->title = title ? title : "";
    cb->x = x, cb->y = y, cb->z = z;
    cb->width = width;
    cb->listWidth = listWidth;
    cb->height = 24;
    cb->maxListHeight = maxListHeight;
    cb->windowId = windowId;
    cb->opensUpward = opensUpward;
    cb->hasAllEntry = hasAllEntry;
    // Goes in first so that it sits at index 0, where applyAllRule expects it. It starts ticked,
    // has id 0, and its text is a message key translated when drawn.
    if (hasAllEntry) comboboxAddElement(cb, 1, nullptr, kAllString, nullptr, 0, kWhite, 0);
}

// An iconColour of 0 keeps the element's default of opaque white. A textColour of 0 is stored as
// it is and means that the drawing code picks the colour.
int comboboxAddElement(ComboBox* cb, int selected, AtlasTex* icon, const char* text, const char* headerText, int id,
                       uint32_t textColour, uint32_t iconColour) {
    if (!cb || cb->type == 0) return -1;
    auto e = makeElement(icon, text, headerText, id);
    e->selected = selected;
    e->textColour = textColour;
    if (iconColour) e->iconColour = iconColour;
    cb->elements.push_back(std::move(e));
    return int(cb->elements.size()) - 1;
}

int comboboxAddElementSimple(ComboBox* cb, int selected, AtlasTex* icon, const char* text, int id) {
    return comboboxAddElement(cb, selected, icon, text, nullptr, id, kWhite, 0);
}

// Fills an element list held outside a combo box. The list owns the new element, but userData
// stays the caller's to free.
void comboElementListAdd(ComboElementList* list, AtlasTex* icon, const char* text, const char* headerText, int id,
                         void* userData) {
    if (!list) return;
    auto e = makeElement(icon, text, headerText, id);
    e->userData = userData;
    list->push_back(std::move(e));
}

// The type, size and current stay as they were; the next comboboxDisplay puts current back to 0 if
// it no longer fits. hasAllEntry stays too, so the first element added afterwards takes the place
// of the "all" entry.
void comboboxRemoveAllElements(ComboBox* cb) {
    if (cb) cb->elements.clear();
}

// Returns the box to type 0, which also drops the scroll bar and the borrowed strings pointer. It
// needs an init function before it can be used again.
void comboboxClear(ComboBox* cb) {
    if (!cb || cb->type == 0) return;
    *cb = ComboBox{};
}

// The values are read as in the init functions: offsets within the window when the box has one,
// screen coordinates otherwise.
void comboboxSetPosition(ComboBox* cb, float x, float y, float z) {
    if (!cb) return;
    cb->x = x, cb->y = y, cb->z = z;
}

const char* comboboxDisplay(ComboBox* cb) {
    if (!cb || cb->type == 0) return nullptr;
    Placement p{};
    if (!place(cb, &p)) return nullptr;
    // The rest of the function uses bar without a null check, so a box that has a type but no
    // scroll bar gets one here.
    if (!cb->scrollBar) cb->scrollBar = std::make_unique<ScrollBar>();
    ScrollBar* bar = cb->scrollBar.get();
    const float x = p.x, y = p.y, sc = p.scale;
    float z = p.z;

    uint32_t checkColour = p.border;
    if (cb->colourScheme) {
        checkColour = cb->colourScheme == 2 ? 0xFFA500FFu : 0x4F7065FFu;
        bar->colourScheme = 1;
    }
    // Forces the tick boxes opaque, even when the window's colour carries a lower alpha.
    checkColour = withAlpha(checkColour, 0xFF);

    AtlasTex* arrow = uiArt(cb->opensUpward ? "chat_separator_arrow_up.tga" : "chat_separator_arrow_down.tga");
    const float aw = artWidth(arrow), ah = artHeight(arrow);
    // The flag covers a single call: it is cleared here and raised again below when the choice
    // moves, so owners read it after the draw.
    cb->changed = 0;
    uint32_t headerColour = cb->colourScheme ? kSchemeText : kWhite;

    // The fraction moves by 0.3 per unit of TIMESTEP and stops at the ends. With a TIMESTEP of 1,
    // opening runs 0.3, 0.6, 0.9, 1, and closing takes the same way back.
    if (cb->open) {
        z += 10;
        cb->openFraction = std::min(1.0f, cb->openFraction + TIMESTEP * kComboOpenRate);
    } else {
        cb->openFraction = std::max(0.0f, cb->openFraction - TIMESTEP * kComboOpenRate);
    }
    // Remembered because the matching push further down depends on it. Exactly one null clip is
    // pushed per call, here or after the box is drawn, and the last clipperPop removes it.
    const bool earlyScreenClip = cb->openFraction != 0;
    if (earlyScreenClip) {
        z += 10;
        clipperPush(nullptr);  // the open list is never cut by the window's clip
    }

    const bool elementsKind = cb->type == kComboTitled || cb->type == kComboElements;
    const int count = elementsKind ? int(cb->elements.size()) : (cb->strings ? int(cb->strings->size()) : 0);
    // Elements may have been removed since the last draw. An empty list leaves current at 0, which
    // is no valid index, so later uses of it test count first.
    if (elementsKind && (cb->current < 0 || cb->current >= count)) {
        cb->current = 0;
        cb->changed = 1;
    }

    // Entry scan: the list widens to its widest entry; a hidden current entry gives way.
    if (elementsKind) {
        int firstVisible = -1;
        // Runs backwards so that firstVisible ends as the lowest visible index: with entries 0 and
        // 1 hidden and 2 and 3 shown, it ends at 2. If everything is hidden it stays -1 and
        // current is left alone.
        for (int i = count - 1; i >= 0; --i) {
            const ComboElement* e = cb->elements[size_t(i)].get();
            float w = widthOf(kUiFontDefault, shown(e->text, e->flags & kComboRawText), 1);
            if (cb->type == kComboElements) w += 40;
            cb->listWidth = std::max(cb->listWidth, w);
            if (!(e->flags & kComboHidden)) firstVisible = i;
        }
        if (count > 0 && (cb->elements[size_t(cb->current)]->flags & kComboHidden) && firstVisible >= 0) {
            cb->current = firstVisible;
            cb->changed = 1;
        }
    }
    const int visible = visibleCount(cb);

    // Header text.
    clipBox(x, y, (cb->width - aw - 6) * sc, cb->height * sc);
    const float middle = y + cb->height * sc * 0.5f;
    if (cb->type == kComboStrings) {
        // Unlike the element types, a string box does not have current corrected: an index out of
        // range simply leaves the header empty.
        if (cb->current >= 0 && cb->current < count) {
            const char* text = shown((*cb->strings)[size_t(cb->current)] ? (*cb->strings)[size_t(cb->current)] : "",
                                     false);
            // A text too wide for the header at the default font is printed in kUiFontDemi9.
            int font =
                widthOf(kUiFontDefault, text, sc) > (cb->width - aw + 16) * sc ? kUiFontDemi9 : kUiFontDefault;
            print(font, headerColour, x + 10 * sc, middle, z + 2, sc, kUiPrintCentreY, text);
        }
    } else if (cb->type == kComboElements) {
        if (count > 0) {
            const ComboElement* e = cb->elements[size_t(cb->current)].get();
            float tx = x + 10 * sc;
            if (isIcon(e->icon)) {
                drawIcon(e->icon, tx, middle - 6.5f * sc, z + 3, sc, e->iconColour);
                tx += 15 * sc;
            }
            // The element's own colour overrides the colour scheme; 0 leaves the scheme's choice
            // in place.
            if (e->textColour) headerColour = e->textColour;
            print(kUiFontDefault, headerColour, tx, middle, z + 2, sc, kUiPrintCentreY,
                  shown(e->headerText, e->flags & kComboRawHeader));
        }
    } else {
        print(kUiFontDefault, headerColour, x + 10 * sc, middle, z + 2, sc, kUiPrintCentreY, shown(cb->title, false));
    }
    clipperPop();

    // The list's hit area.
    const float listX = x + (cb->width - cb->listWidth) * 0.5f;
    // The height grows with the slide up to the maximum but stops one row past the content: three
    // visible rows at scale 1 cap it at 4 * 15 = 60.
    const float listH =
        std::min(cb->maxListHeight * sc * cb->openFraction, float(visible + 1) * kComboRowHeight * sc);
    CBox listBox{};
    if (cb->opensUpward) BuildCBox(&listBox, listX, y - listH, cb->listWidth * sc, listH);
    else BuildCBox(&listBox, listX, y + cb->height * sc, cb->listWidth * sc, listH);

    // Closing from outside the list.
    bool justClosed = false;
    // A drag of the scroll bar may leave the list's area, so it must not close the list.
    if (cb->open && !bar->dragging && !mouseCollision(&listBox)) {
        if (mouseDownAny(kMouseButtonLeft) || mouseDown(kMouseButtonRight)) {
            cb->open = 0;
            // The box itself lies outside the list's area, so a press on it while open closes the
            // list here. Without this flag the same press would reach the toggle below and open it
            // again.
            justClosed = true;
        }
    }
    if (cb->open && cb->windowId && uiWindowMoveOrResize) {
        cb->open = 0;
        justClosed = true;
    }

    // The box.
    const uint32_t border =
        cb->greyed ? kComboGrey : (cb->borderColour ? cb->borderColour : p.border);
    const uint32_t fill = cb->backgroundColour ? cb->backgroundColour : 0x000000FFu;
    uint32_t arrowTint = kWhite;
    CBox box{};
    BuildCBox(&box, x, y, cb->width * sc, cb->height * sc);
    // A locked box keeps its normal look but neither highlights nor opens; a greyed one is also
    // refused, inside.
    if (!cb->locked) {
        if (!cb->greyed && mouseCollision(&box)) {
            arrowTint = cb->hoverColour ? cb->hoverColour : 0x00FF00FFu;
            if (mouseDownHit(&box, kMouseButtonLeft) && !justClosed) cb->open = !cb->open;
        }
    }
    // The box is drawn at z + 1 because the list's frame, drawn later at z, reaches behind it. The
    // text and arrow at z + 2 stay in front.
    drawFrame(10, 2, x, y, z + 1, cb->width * sc, cb->height * sc, sc, border, fill, kFrameModeNormal);
    sprite(arrow, x + (cb->width - aw - 6) * sc, y + (cb->height - ah) * sc * 0.5f, z + 2, sc, sc, arrowTint);
    if (!earlyScreenClip) clipperPush(nullptr);

    // The list's clip.
    float clipH = cb->maxListHeight * cb->openFraction * sc;
    const float clipTop = cb->opensUpward ? y - clipH : y + cb->height * sc;
    if (!cb->opensUpward && cb->openFraction >= 1) clipH -= 3 * sc;
    clipBox(listX, clipTop, (cb->listWidth - 3) * sc, clipH);
    CBox clipCorners{};
    BuildCBox(&clipCorners, listX, clipTop, (cb->listWidth - 3) * sc, clipH);

    const char* result = nullptr;
    bool hadMouse = false;
    // Tests the fraction and not open, so the rows stay visible while the list slides shut.
    if (cb->openFraction > 0 && !cb->locked && !cb->greyed) {
        AtlasTex* empty = uiArt("Context_checkbox_empty.tga");
        AtlasTex* filled = uiArt("Context_checkbox_filled.tga");
        const float cw = artWidth(empty), ch = artHeight(empty);
        uint32_t rowColour = kWhite;
        // Counts drawn rows, while i is the index in the data. They part at the first hidden
        // element, so positions use r and choices use i.
        int r = 0;
        for (int i = 0; i < count; ++i) {
            ComboElement* e = elementsKind ? cb->elements[size_t(i)].get() : nullptr;
            if (e && (e->flags & kComboHidden)) continue;
            // With y 100, height 24, scale 1 and no scrolling, the rows going down start at 124,
            // 139, 154; going up they start at 85, 70, 55.
            const float rowTop = cb->opensUpward
                                     ? y - float(r + 1) * kComboRowHeight * sc - float(bar->offset)
                                     : y + (float(r) * kComboRowHeight + cb->height) * sc - float(bar->offset);
            ++r;
            // Done once, at the first drawn row, so that tooltips do not appear while a list is
            // showing.
            if (r == 1) toolTipsHideThisFrame();
            CBox row{};
            BuildCBox(&row, listX, rowTop, (cb->listWidth - aw) * sc, kComboRowHeight * sc);
            if (!e) {
                const char* raw = (*cb->strings)[size_t(i)];
                const char* text = shown(raw ? raw : "", false);
                int font = widthOf(kUiFontDefault, text, sc) > (cb->width - 10) * sc ? kUiFontDemi9 : kUiFontDefault;
                print(font, kWhite, listX + 10 * sc, rowTop + kComboRowHeight * sc, z + 3, sc, 0, text);
            } else {
                const float mid = rowTop + kComboRowHeight * 0.5f * sc;
                // The titled type ticks by each element's own selected field, the single-choice
                // type by current. Setting selected on a single-choice element therefore does not
                // move its tick.
                const bool ticked = cb->type == kComboTitled ? e->selected != 0 : i == cb->current;
                const float cx = listX + 10 * sc, cy = mid - ch * sc * 0.5f;
                if (ticked) sprite(filled, cx, cy, z + 4, sc, sc, checkColour);
                sprite(empty, cx, cy, z + 3, sc, sc, checkColour);
                float tx = cx + (cw + 5) * sc;
                if (e->textColour) rowColour = e->textColour;
                const char* text = shown(e->text, e->flags & kComboRawText);
                int font = kUiFontDefault;
                if (e->icon) {
                    if (isIcon(e->icon)) drawIcon(e->icon, tx, mid - 6.5f * sc, z + 3, sc, e->iconColour);
                    tx += 20 * sc;
                } else if (widthOf(kUiFontDefault, text, sc) > (cb->listWidth - aw - 10) * sc) {
                    font = kUiFontDemi9;
                }
                print(font, rowColour, tx, mid + 5.5f * sc, z + 3, sc, 0, text);
            }
            if (mouseCollision(&row)) {
                drawFlatFrame(kRowHover, kRowHover, 2, 4, listX + 3 * sc, rowTop, z + 1, (cb->listWidth - 6) * sc,
                              kComboRowHeight * sc, sc);
                hadMouse = true;
            }
            // Rows react to the release while the box opens on the press, so the click that opens
            // the list does not choose a row too. A release that ends a scroll bar drag is
            // ignored.
            if (!bar->dragging && mouseUpHit(&row, kMouseButtonLeft)) {
                cb->changed = 1;
                // Ticking leaves the titled list open so that several entries can be changed in a
                // row; the single-choice types close at once.
                if (cb->type == kComboTitled) {
                    e->selected = !e->selected;
                    applyAllRule(cb, size_t(i));
                } else {
                    cb->current = i;
                    cb->open = 0;
                    cb->picked = 1;
                    // Returns the caller's own pointer and not the translated text, so it can be
                    // compared with the entries of the strings vector.
                    if (!e) result = (*cb->strings)[size_t(i)];
                }
            }
        }
    }
    // Ends the list's clip before the frame and scroll bar, which reach beyond it.
    clipperPop();

    // The list's frame and scroll bar.
    const float content = (float(visible) + 0.5f) * kComboRowHeight;
    const float shownH = std::min(content, cb->maxListHeight * cb->openFraction);
    if (cb->openFraction > 0) {
        if (!cb->opensUpward) {
            // Fades the frame in with the slide: at a fraction of 0.5 this is 127, and an opaque
            // border or fill takes that alpha.
            const uint32_t a = uint32_t(cb->openFraction * 255);
            drawFrame(10, 2, listX, y, z, cb->listWidth * sc, (shownH + cb->height) * sc, sc,
                      (border & 0xFFFFFF00u) | ((border & 0xFFu) & a), (fill & 0xFFFFFF00u) | ((fill & 0xFFu) & a),
                      kFrameModeNormal);
            // The bar waits until the list is fully open, when the clip area handed to it has its
            // final size.
            if (cb->openFraction >= 1) {
                const int n = std::max(cb->strings ? int(cb->strings->size()) : 0, int(cb->elements.size()));
                doScrollBar(bar, int((cb->maxListHeight - 13) * sc), int((float(n) * kComboRowHeight + 3) * sc),
                            listX + cb->listWidth * sc, y + cb->height * sc, z + 20, &clipCorners, nullptr, sc, sc);
            }
        } else {
            drawFrame(10, 2, x, y - shownH * sc, z, cb->width * sc, (shownH + cb->height) * sc, sc, border, fill,
                      kFrameModeNormal);
        }
    }
    if (hadMouse) uiMouseCaptured = 1;
    // Removes the null clip pushed either at the start or after the box, which leaves the clip
    // stack as the caller had it.
    clipperPop();
    return result;
}

// ---- The older looks

namespace {

// What sets the two older looks apart; displayOld does the rest the same way for both.
struct OldLook {
    int radius;
    uint32_t border;  // 0: the default
    uint32_t text;
    bool arrowEnds;   // the arrow ends (else starts) 21 units from the left edge
};

// Takes a rectangle already in screen units, while maxList is still unscaled and is multiplied by
// ys inside. Answers current, which a row pressed during this call has already changed.
int displayOld(ComboBox* cb, const OldLook& look, const char* emptyText, int noOpen, float xs, float ys,
               float x, float y, float w, float h, float maxList) {
    if (!cb || cb->type == 0) return cb ? cb->current : 0;
    const int count = cb->strings ? int(cb->strings->size()) : 0;
    // The smaller scale is used for text and arrow, so they keep their shape when the two axes are
    // scaled differently.
    const float s = std::min(xs, ys);
    AtlasTex* arrow = uiArt("chat_separator_arrow_down.tga");
    const float aw = artWidth(arrow) * s;
    const float arrowX = look.arrowEnds ? x + 21 * s - aw : x + 21 * s;
    const float textX = look.arrowEnds ? x + 10 * xs + aw : x + aw + 10 * s;
    const float z = cb->z + (cb->open ? 10.0f : 0.0f);

    // The outline setting belongs to the font and not to this box, so it is switched back on
    // before both returns that follow. A new return added below must do the same.
    uiTextOutline(kUiFontDefault, false);
    drawFrame(look.radius, 2, x, y, z, w, h, s, look.border ? look.border : kWhite, 0x000000FFu, kFrameModeNormal);
    sprite(arrow, arrowX, y + (h - artHeight(arrow) * s) * 0.5f, z + 1, s, s, kWhite);
    if (cb->current >= 0 && cb->current < count) {
        const char* cur = (*cb->strings)[size_t(cb->current)];
        // The test is on the untranslated string, so an entry spelled "None" is shown as the
        // caller's empty text, or as dots when there is none.
        const char* text = cur && std::string(cur) == "None" ? (emptyText ? emptyText : ". . . .") : shown(cur ? cur : "", false);
        print(kUiFontDefault, look.text, textX, y + h * 0.5f, z + 1, s, kUiPrintCentreY, text);
    }

    CBox box{};
    BuildCBox(&box, x, y, w, h);
    if (!cb->open) {
        // The list is first drawn on the next call. noOpen blocks only the opening; a list that is
        // already open goes on working.
        if (!noOpen && mouseDownHit(&box, kMouseButtonLeft)) cb->open = 1;
        uiTextOutline(kUiFontDefault, true);
        return cb->current;
    }
    // Rows are 18 units apart here: five strings at ys 1 need 90 units, unless maxList is smaller.
    const float listH = std::min(maxList * ys, float(count) * 18 * ys);
    CBox area{};
    BuildCBox(&area, x, y, w, h + 5 * ys + listH);
    clipBox(x, y + h, w, listH + 5 * ys);
    ScrollBar* bar = cb->scrollBar.get();
    // The scroll bar is not created here as comboboxDisplay does it, so a missing one means no
    // scrolling.
    const int offset = bar ? bar->offset : 0;
    for (int i = 0; i < count; ++i) {
        const float top = y + h + 5 * ys + float(i) * 18 * ys - float(offset);
        CBox row{};
        BuildCBox(&row, x, top, w, 25 * ys);
        if (mouseCollision(&row)) {
            drawFlatFrame(0x66666666u, 0x66666666u, 2, 4, x, top, z + 1, w, 18 * ys, s);
            if (mouseDownHit(&row, kMouseButtonLeft)) {
                cb->current = i;
                cb->open = 0;
                cb->picked = 1;
            }
        }
        const char* raw = (*cb->strings)[size_t(i)];
        print(kUiFontDefault, look.text, textX, top + 9 * ys, z + 1, s, kUiPrintCentreY, shown(raw ? raw : "", false));
    }
    clipperPop();
    drawFrame(look.radius, 2, x, y + h, z, w, listH + 5 * ys, s, look.border ? look.border : kWhite, 0x000000FFu,
              kFrameModeNormal);
    if (bar && maxList > 0)
        doScrollBar(bar, int((maxList - 30) * ys), int(float(count) * 18 * ys), x + w, y + h + 5 * ys, z + 20, &area,
                    nullptr, xs, ys);
    // With the pointer off the box, the list closes on a button release or as soon as the pointer
    // leaves the box and list area. The release of the click that opened it happens over the box
    // and so leaves it open. Dragging the scroll bar holds it open.
    if ((bar == nullptr || !bar->dragging) &&
        (mouseUpAny(kMouseButtonLeft) || mouseUpAny(kMouseButtonRight) || !mouseCollision(&area)) &&
        !mouseCollision(&box))
        cb->open = 0;
    uiTextOutline(kUiFontDefault, true);
    return cb->current;
}

}  // namespace

// Position and size are multiplied by the caller's scales before the shared code runs.
int comboboxDisplayScaled(ComboBox* cb, const char* emptyText, int noOpen, float xScale, float yScale) {
    if (!cb) return 0;
    return displayOld(cb, {6, 0x2C616FFFu, 0x000000FFu, true}, emptyText, noOpen, xScale, yScale, cb->x * xScale,
                      cb->y * yScale, cb->width * xScale, cb->height * yScale, cb->maxListHeight);
}

// Takes its scales from the screen and lets scaleToScreen convert the position; the width and
// height are multiplied here.
int comboboxDisplayScreen(ComboBox* cb) {
    if (!cb) return 0;
    float x = cb->x, y = cb->y, xs = 1, ys = 1;
    calcScreenScale(&xs, &ys);
    scaleToScreen(&x, &y, true);
    return displayOld(cb, {10, 0, kWhite, false}, nullptr, 0, xs, ys, x, y, cb->width * xs, cb->height * ys,
                      cb->maxListHeight);
}

// ---- Queries

bool comboboxIsSelected(const ComboBox* cb, int id) {
    if (!cb) return false;
    for (const auto& e : cb->elements)
        if (e->id == id && e->selected) return true;
    return false;
}

// current decides whenever it is a valid index. The ticked elements are searched only otherwise,
// from the end, so the last ticked one is answered. A box without elements gives -1.
int comboboxGetSelectedId(const ComboBox* cb) {
    if (!cb) return -1;
    if (cb->current >= 0 && cb->current < int(cb->elements.size())) return cb->elements[size_t(cb->current)]->id;
    for (size_t i = cb->elements.size(); i-- > 0;)
        if (cb->elements[i]->selected) return cb->elements[i]->id;
    return -1;
}

// Adds a tick without clearing others and without applying the "all" rule. Elements sharing the id
// are all ticked.
void comboboxSelectById(ComboBox* cb, int id) {
    if (!cb) return;
    for (auto& e : cb->elements)
        if (e->id == id) e->selected = 1;
}

// Hiding the current entry does not change current here; the next comboboxDisplay moves it to the
// first visible entry and raises changed.
void comboboxSetElementVisible(ComboBox* cb, int id, int visible) {
    if (!cb) return;
    for (auto& e : cb->elements)
        if (e->id == id) e->flags = visible ? (e->flags & ~kComboHidden) : (e->flags | kComboHidden);
}

// Assigns the flags outright, which also shows a hidden element again, so hide it after this call.
void comboboxSetElementRaw(ComboBox* cb, int id) {
    if (!cb) return;
    for (auto& e : cb->elements)
        if (e->id == id) e->flags = kComboRawText | kComboRawHeader;
}

// With duplicate ids the first element wins, whereas the setters above act on each match.
int comboboxFindElement(const ComboBox* cb, int id) {
    if (!cb) return -1;
    for (size_t i = 0; i < cb->elements.size(); ++i)
        if (cb->elements[i]->id == id) return int(i);
    return -1;
}

// An unknown id or a null box leaves the choice as it was, since the search answers -1 for both.
void comboboxSetCurrentById(ComboBox* cb, int id) {
    const int i = comboboxFindElement(cb, id);
    if (i < 0) return;
    cb->current = i;
    cb->changed = 1;
}

// An element with id 33 sets bit 33 & 31 = 1, the same bit as id 1.
uint32_t comboboxGetSelectedMask(const ComboBox* cb) {
    uint32_t mask = 0;
    if (!cb) return 0;
    for (const auto& e : cb->elements)
        if (e->selected) mask |= 1u << (uint32_t(e->id) & 31u);
    return mask;
}

// Overwrites each element's tick, clearing those whose bit is 0: a mask of 5 ticks ids 0 and 2 and
// unticks 1. The "all" rule is not applied, so the mask must already agree with it.
void comboboxSetSelectedMask(ComboBox* cb, uint32_t mask) {
    if (!cb) return;
    for (auto& e : cb->elements) e->selected = int((mask >> (uint32_t(e->id) & 31u)) & 1u);
}

// The ids come in list order, with hidden elements included when they are ticked.
std::vector<int> comboboxGetSelectedIds(const ComboBox* cb) {
    std::vector<int> ids;
    if (!cb) return ids;
    for (const auto& e : cb->elements)
        if (e->selected) ids.push_back(e->id);
    return ids;
}

bool mapOptionsComboHasId(int id) {
    const WidgetOwnerHooks& hooks = widgetOwnerHooks();
    // The hook is tested first, so it is not called when absent. A null box from it gives false,
    // because comboboxFindElement answers -1.
    return VTR_HOOK_INSTALLED(hooks, mapOptionsCombo) && comboboxFindElement(hooks.mapOptionsCombo(), id) >= 0;
}
