// The panel toolkit's value and choice kinds: check boxes, flag boxes, radio buttons, texts, text
// fields, sliders, the integer slider with its entry, lists, combo boxes and tabs.
#include "devtools/tkelem.h"
#include "core/standin.h"

#include "app/mainloop.h"
#include "devtools/tklist.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uifont.h"
#include "ui/uitoolkit.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

// Implements panel controls whose draw call both paints the element and handles its input, writing
// through pointers to the caller's variables and returning 1 when a value changed. The editorUIAdd
// functions build an element, measure its label at scale 1 and give it to tkAdd, which files it in
// a window and yields an id. Later calls find the element by that id and check its type before
// touching it. Mouse tests, sliders, combos and edit boxes come from the hooks of
// uiToolkitServices. Bound variables must outlive their elements, since the pointers are kept.
float tkS(const EditorUIDraw& d) { return float(d.scale); }

// Null and empty text measure 0. Callers that lay out cells pass scale 1 and multiply by the
// window's scale themselves.
int tkTextWidth(const char* text, float scale) {
    return text && *text ? textWidthNoTranslate(text, editorUIFont(), scale, scale) : 0;
}

// Font and colour are set first because printTextRaw takes neither and prints with the current
// ones.
void tkPrint(TTDrawContext* font, float x, float y, float z, float xs, float ys, uint32_t rgba, const char* text) {
    if (!text || !*text) return;
    fontSet(font);
    fontColor(rgba, rgba);
    printTextRaw(x, y, z, xs, ys, 0, text);
}

// Draws text at the label position shared by the single-row controls. A disabled element overrides
// the requested colour.
void tkLabel(const EditorUIDraw& d, const char* text, uint32_t rgba) {
    tkPrint(editorUIFont(), d.x + 10 * tkS(d), d.y + 17.5f * tkS(d), d.z, tkS(d), tkS(d),
            d.disabled ? kEditorUIDisabledText : rgba, text);
}

// A row that would stick out at the top or bottom is skipped whole; nothing is cut in the middle.
bool tkClipped(const EditorUIDraw& d, float rowPixels) { return d.y < d.clipTop || d.y + rowPixels > d.clipBottom; }

// Draws a square with sides of 8 * k. The boxes below use k = 1.25 for a dark square of 10 and k =
// 1 for a light one of 8, offset by 1, which leaves a border one unit wide.
void tkWhiteBox(float x, float y, float z, float k, uint32_t rgba) { drawWhiteRect(x, y, z, 8 * k, 8 * k, rgba, false); }

const UiToolkitServices& tk() { return uiToolkitServices(); }

// Tests a click and, on a hit, consumes the input events so the same click is not offered to
// controls drawn later. Drawing order therefore decides which of two overlapping controls gets it.
bool tkClicked(float x, float y, float w, float h) {
    CBox box{x, y, x + w, y + h};
    if (!VTR_HOOK_INSTALLED(tk(), clickHit) || !tk().clickHit(&box)) return false;
    VTR_CALL_HOOK(tk(), consumeEvents);
    return true;
}

// Like tkClicked but for a press, with consuming left to the caller so that a press can be watched
// without being taken.
bool tkPressed(float x, float y, float w, float h, bool consume) {
    CBox box{x, y, x + w, y + h};
    if (!VTR_HOOK_INSTALLED(tk(), pressHit) || !tk().pressHit(&box)) return false;
    if (consume && VTR_HOOK_INSTALLED(tk(), consumeEvents)) tk().consumeEvents();
    return true;
}

bool tkHover(float x, float y, float w, float h) {
    CBox box{x, y, x + w, y + h};
    return VTR_CALL_HOOK(tk(), hover, &box);
}

// Works on a position from -1 to 1, not on the caller's units. Without a slider hook the position
// comes back unchanged, so no movement is reported. The id is a pointer turned into a number and
// must differ between sliders.
float tkSlider(bool disabled, float x, float y, float z, float width, float scale, float value, const void* id,
               uint32_t tickColour, int ticks, const float* at) {
    if (!VTR_HOOK_INSTALLED(tk(), slider)) return value;
    return tk().slider(disabled, x, y, z, width, scale, value, reinterpret_cast<intptr_t>(id), tickColour, ticks, at);
}

// Requires an element that belongs to a window, since e->window selects the slot being returned.
EditorUIWindowSlot& tkSlot(const EditorUIElement* e) { return *editorUISlot(e->window); }

// The width only grows here, so one wide control widens the content for all of them; a missing
// slot is ignored.
void tkRaiseWidth(int slotIndex, int width) {
    EditorUIWindowSlot* s = editorUISlot(slotIndex);
    if (s) s->contentWidth = std::max(s->contentWidth, width);
}

// Takes ownership of e. Handles count from 1 and slots from 0, hence the subtraction. For a bad
// handle or an unused window the element is deleted and -1 returned, so callers must not touch e
// after a negative result.
int tkAdd(int handle, EditorUIElement* e, int minWidth) {
    if (handle < 1 || handle > kEditorUIWindowCount || !editorUISlot(handle - 1)->inUse) {
        delete e;
        return -1;
    }
    tkRaiseWidth(handle - 1, minWidth);
    return editorUIAddElement(handle - 1, e);
}

// The array ends at a null pointer or at an empty string, so an empty entry cannot be used in the
// middle.
std::vector<std::string> tkArray(const char* const* strings) {
    std::vector<std::string> out;
    for (const char* const* p = strings; p && *p && **p; ++p) out.emplace_back(*p);
    return out;
}

namespace {

// While the mouse steers the camera, check boxes and flag boxes ignore clicks.
bool mouseLookOn() { return g_canLook != 0; }

// ---- Check box

struct Checkbox : EditorUIElement {
    // Sits on one row. The caller's int counts as set when nonzero and is stored as 0 or 1 after a
    // click.
    std::string label;
    int* value = nullptr;
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        if (tkClipped(d, 20 * s)) return 0;
        tkWhiteBox(d.x + 10 * s, d.y + 12 * s, d.z, 1.25f * s, 0x1F1F1FFFu);
        tkWhiteBox(d.x + 11 * s, d.y + 13 * s, d.z + 1, s, d.disabled ? 0xCCC8C0FFu : 0xDFDFDFFFu);
        if (*value) tkPrint(editorUIFont(), d.x + 14.5f * s - 3 * s, d.y + 18 * s + 3 * s, d.z + 2, s, s,
                            kEditorUIText, "X");
        tkPrint(editorUIFont(), d.x + 25 * s, d.y + 17.5f * s, d.z, s, s,
                d.disabled ? kEditorUIDisabledText : kEditorUIText, label.c_str());
        // The clickable width runs from the box across the label, so clicking the text toggles the
        // value too.
        const float w = float(tkTextWidth(label.c_str(), 1) + 17) * s;
        if (d.mouseActive && !mouseLookOn() && !d.disabled && tkClicked(d.x + 10 * s, d.y + 10 * s, w, 15 * s)) {
            *value = !*value;
            return 1;
        }
        return 0;
    }
    bool branchValue(int* v) const override {
        *v = *value ? 1 : 0;
        return true;
    }
};

// ---- Flag boxes

struct FlagBoxes : EditorUIElement {
    // One int holds all the boxes, one bit for each label, counted from bit 0.
    int* mask = nullptr;
    std::vector<std::string> labels;
    // The widest label plus 25 for the box, set by the constructor; draw divides the content width
    // by it to get the columns.
    int cellWidth = 25;
    int columns = 1;
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        const int cw = tkSlot(this).contentWidth;
        // Recomputed each frame because the window's content width can change. With a width of 230
        // and cells of 100 there are 2 columns, and 5 labels need (5 + 2 - 1) / 2 = 3 rows, which
        // becomes the element's height.
        columns = std::max(1, cw / std::max(1, cellWidth));
        const int n = int(labels.size());
        height = std::max(1, (n + columns - 1) / columns);
        const float pitch = float(cw - 10) * s / float(columns);
        int changed = 0;
        for (int i = 0; i < n; ++i) {
            const int col = i % columns, row = i / columns;
            const float cx = d.x + float(col) * float(cw - 10) * s / float(columns);
            const float cy = d.y + float(row) * 20 * s;
            // Boxes are clipped one by one, so a block taller than the view still shows the rows
            // that fit.
            if (cy < d.clipTop || cy + 20 * s > d.clipBottom) continue;
            const uint32_t bit = 1u << (i % kEditorUIFlagBits);
            tkWhiteBox(cx + 10 * s, cy + 12 * s, d.z, 1.25f * s, 0x1F1F1FFFu);
            tkWhiteBox(cx + 11 * s, cy + 13 * s, d.z + 1, s, d.disabled ? 0xCCC8C0FFu : 0xDFDFDFFFu);
            if (uint32_t(*mask) & bit)
                tkPrint(editorUIFont(), cx + 11.5f * s, cy + 21 * s, d.z + 2, s, s, kEditorUIText, "X");
            tkPrint(editorUIFont(), cx + 25 * s, cy + 17.5f * s, d.z, s, s,
                    d.disabled ? kEditorUIDisabledText : kEditorUIText, labels[size_t(i)].c_str());
            // The hit area is the cell as laid out (labels measured at scale 1), and never reaches
            // the next box: wider, a click on a box's left edge toggled the box before it.
            const float w = std::min((float(tkTextWidth(labels[size_t(i)].c_str(), 1)) + 25) * s, pitch);
            if (d.mouseActive && !mouseLookOn() && !d.disabled && tkClicked(cx + 10 * s, cy + 10 * s, w, 15 * s)) {
                *mask = int(uint32_t(*mask) ^ bit);
                changed = 1;
            }
        }
        return changed;
    }
};

// ---- Radio buttons

struct Radio : EditorUIElement {
    // Index of the chosen label. A value matching no label simply draws no filled mark.
    int* selected = nullptr;
    std::vector<std::string> labels;
    bool horizontal = false;
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        AtlasTex* empty = uiArt("Context_checkbox_empty.tga");
        AtlasTex* filled = uiArt("Context_checkbox_filled.tga");
        const uint32_t tint = d.disabled ? 0x7F7F7FFFu : 0xFFFFFFFFu;
        float ox = 0, oy = 0;
        int changed = 0;
        for (size_t i = 0; i < labels.size(); ++i) {
            const float rx = d.x + ox, ry = d.y + oy;
            // A clipped button is neither drawn nor clickable, but the offsets below still advance
            // so the later ones keep their places.
            if (!(ry < d.clipTop || ry + 20 * s > d.clipBottom)) {
                if (empty) displaySpriteUnscaledClipped(empty, rx + 10 * s + 1.4f * s, ry + 10 * s + 1.4f * s, d.z,
                                                        0.8f * s, 0.8f * s, tint);
                if (filled && int(i) == *selected)
                    displaySpriteUnscaledClipped(filled, rx + 10 * s + 1.4f * s, ry + 10 * s + 1.4f * s, d.z + 1,
                                                 0.8f * s, 0.8f * s, tint);
                tkPrint(editorUIFont(), rx + 28 * s, ry + 18 * s, d.z, s, s,
                        d.disabled ? kEditorUIDisabledText : kEditorUIText, labels[i].c_str());
                if (!d.disabled && tkClicked(rx + 10 * s, ry + 8 * s, 100, 18)) {
                    *selected = int(i);
                    changed = 1;
                }
            }
            // Horizontal buttons advance by their own label's width plus 55, the same sum the
            // constructor uses for the minimum width; vertical ones move down one 20-unit row.
            if (horizontal) ox += float(tkTextWidth(labels[i].c_str(), 1) + 55) * s;
            else oy += 20 * s;
        }
        return changed;
    }
    bool branchValue(int* v) const override {
        *v = *selected;
        return true;
    }
};

// ---- Static and dynamic texts

struct StaticText : EditorUIElement {
    std::string text;
    int draw(const EditorUIDraw& d) override {
        if (!tkClipped(d, 20 * tkS(d))) tkLabel(d, text.c_str(), kEditorUIText);
        return 0;
    }
};

// Asks the callback for its text on each draw, even when the row is clipped, because the text also
// sets the width.
struct DynamicText : EditorUIElement {
    EditorUITextFn fn = nullptr;
    char buffer[kEditorUIDynamicTextSize] = {};
    int draw(const EditorUIDraw& d) override {
        // Cleared first, so a callback that writes nothing leaves an empty label, and terminated
        // afterwards in case the callback fills the whole buffer.
        buffer[0] = 0;
        if (fn) fn(buffer, int(sizeof buffer));
        buffer[sizeof buffer - 1] = 0;
        // The window widens to the longest text seen so far and does not narrow again when the
        // text gets shorter.
        tkRaiseWidth(window, int(float(tkTextWidth(buffer, 1)) + 40 * tkS(d)));
        if (!tkClipped(d, 20 * tkS(d))) tkLabel(d, buffer, kEditorUIText);
        return 0;
    }
};

// ---- Text field

struct TextField : EditorUIElement {
    std::string label;
    // The caller's storage, edited in place. It needs maxLength + 1 bytes, because
    // editorUIEditText writes up to maxLength characters and a terminator.
    char* buffer = nullptr;
    int maxLength = 0;
    // The text as of the last draw. Comparing it with the buffer tells a change, whether typed or
    // made by the caller.
    std::string committed;
    // Created on the first visible draw and owned by this element, which destroys it in the
    // destructor.
    UIEdit* edit = nullptr;
    ~TextField() override {
        if (edit && VTR_HOOK_INSTALLED(tk(), editDestroy)) tk().editDestroy(edit);
    }
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        if (tkClipped(d, 20 * s)) return 0;
        tkLabel(d, label.c_str(), focused ? kEditorUIFocusText : kEditorUIText);
        const EditorUIWindowSlot& w = tkSlot(this);
        const int r = editorUIEditText(&edit, &committed, buffer, maxLength, d.x + float(w.labelColumn[0] + 7) * s,
                                       d.y + 9 * s, d.z, float(w.contentWidth - w.labelColumn[0] - 10) * s, 17 * s,
                                       d.scale, s, d.mouseActive, d.disabled, &focused, false);
        changedThisFrame = r != 0;
        return r;
    }
};

// ---- Sliders

struct Slider : EditorUIElement {
    // The bound float is clamped to min and max on each draw, also when the row is clipped; that
    // clamp alone is not reported as a change.
    std::string label;
    float* value = nullptr;
    float min = 0, max = 1;
    // The handle's place from -1 (min) to 1 (max), recomputed from the value on each visible draw.
    float position = -1;
    bool integer = false;
    int ticks = 0;
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        *value = std::clamp(*value, min, max);
        const EditorUIWindowSlot& w = tkSlot(this);
        const float T = float(w.contentWidth - w.labelColumn[0] - 30);
        ticks = 0;
        float tickAt[16];
        // Integer sliders with a span below 10 get a tick for each whole number. For 0 to 4, value
        // 1 lies at 1 / 4 * 2 - 1 = -0.5. The limit of 16 matches the array.
        if (integer && max - min < 10) {
            for (int k = int(min); float(k) <= max && ticks < 16; ++k)
                tickAt[ticks++] = (float(k) - min) / (max - min) * 2 - 1;
        }
        if (d.y < d.clipTop || d.y + 40 * s > d.clipBottom + 20 * s) return 0;
        tkLabel(d, label.c_str(), kEditorUIText);
        position = (*value - min) / (max - min) * 2 - 1;
        const float cx = d.x + (float(w.labelColumn[0]) + 7 + T / 2) * s, cy = d.y + 17.5f * s;
        // The address of the bound float serves as the slider's id, so two sliders must not share
        // one variable.
        const float p = tkSlider(d.disabled, cx, cy, d.z, T / (0.6f * s), 0.6f * s, position, value,
                                 d.disabled ? 0x7F7F7FFFu : 0xFFFFFFFFu, ticks, tickAt);
        // Turns the position back into a value: with a range of 0 to 4, position 0.5 gives 4 * 1.5
        // * 0.5 = 3.
        float v = (max - min) * (p + 1) * 0.5f + min;
        if (integer) v = std::round(v);
        printValue(d, v, integer);
        // The trip through a position can alter the last digits of a float, and the tolerance
        // keeps that from counting as a move. An integer slider bound to 2.4 rounds it to 2 and
        // does report it.
        const bool moved = std::fabs(v - *value) > 0.00001f;
        *value = v;
        return moved ? 1 : 0;
    }
    // Prints right-aligned with one fixed cell per character, as wide as the digit "2", so the
    // digits do not shift sideways while the value runs. "0.500" starts five cells left of the
    // right edge.
    void printValue(const EditorUIDraw& d, float v, bool asInt) {
        const float s = tkS(d);
        char text[64];
        if (asInt) std::snprintf(text, sizeof text, "%d", int(v));
        else std::snprintf(text, sizeof text, "%.3f", double(v));
        const float cell = float(tkTextWidth("2", s));
        const int n = int(std::strlen(text));
        const float right = d.x + float(tkSlot(this).contentWidth) * s - cell;
        for (int i = 0; i < n; ++i) {
            const char one[2] = {text[i], 0};
            tkPrint(editorUIFont(), right - float(n - i) * cell, d.y + 17.5f * s, d.z + 1, s, s,
                    d.disabled ? kEditorUIDisabledText : kEditorUIText, one);
        }
    }
    bool branchValue(int* v) const override {
        *v = int(*value);
        return true;
    }
};

// Two ranges meet here: the handle covers sliderMin to sliderMax, while a typed number may go up
// to entryMax. The inherited min and max span both and bound the stored value.
struct IntSliderEntry : Slider {
    float sliderMin = 0, sliderMax = 1, entryMax = 0;
    // The entry's text after the last draw, used below to tell typing from a slider move.
    std::string committedText;
    char entry[64] = {};
    UIEdit* edit = nullptr;
    ~IntSliderEntry() override {
        if (edit && VTR_HOOK_INSTALLED(tk(), editDestroy)) tk().editDestroy(edit);
    }
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        changedThisFrame = false;
        *value = std::clamp(*value, min, max);
        // The handle is placed by this clamped copy, so a value above the slider's range puts it
        // at the end without changing the value.
        const float shown = std::clamp(*value, sliderMin, sliderMax);
        const EditorUIWindowSlot& w = tkSlot(this);
        const float T = float(w.contentWidth - w.labelColumn[0] - 40);
        if (d.y < d.clipTop || d.y + 40 * s > d.clipBottom + 20 * s) return 0;
        tkLabel(d, label.c_str(), kEditorUIText);
        const float oldPos = (shown - sliderMin) / std::max(0.001f, sliderMax - sliderMin) * 2 - 1;
        const float cx = d.x + (float(w.labelColumn[0]) + 7 + T / 2) * s, cy = d.y + 17.5f * s;
        const float p = tkSlider(d.disabled, cx, cy, d.z, T / (0.6f * s), 0.6f * s, oldPos, value, 0xFFFFFFFFu, 0,
                                 nullptr);
        bool sliderChange = false;
        if (std::fabs(p - oldPos) > 0.00001f) {
            changedThisFrame = true;
            const float v = std::round((sliderMax - sliderMin) * (p + 1) * 0.5f + sliderMin);
            // Compared with the shown value, not the stored one. With a slider up to 100 and a
            // typed 250, the handle rests at 100; as long as it is not moved, 250 stays.
            if (std::fabs(v - shown) > 0.00001f) {
                *value = v;
                sliderChange = true;
            }
        }
        char formatted[64];
        std::snprintf(formatted, sizeof formatted, "%d", int(*value));
        // Must be taken before the edit call. If the last text already equals the present value, a
        // difference afterwards can only come from typing. After a slider move, or on the first
        // draw, the texts differ beforehand, and the edit call's 1 must not count as typed input.
        const bool fromTyping = committedText == formatted;
        std::snprintf(entry, sizeof entry, "%s", formatted);
        const float ex = d.x + (float(w.labelColumn[0]) + 7 + T + 5) * s;
        // The limit of 63 leaves room for the terminator in the 64-byte entry.
        const int r = editorUIEditText(&edit, &committedText, entry, 63, ex, d.y + 9 * s, d.z,
                                       float(w.contentWidth) * s - (ex - d.x), 17 * s, d.scale, s, d.mouseActive,
                                       d.disabled, &focused, true);
        if (r) {
            *value = std::round(std::clamp(float(std::atof(entry)), 0.0f, entryMax));
            // Typed text goes through atof, so an emptied field stores 0, and the next draw writes
            // "0" back into the box. A slider move also reaches this block but is reported by the
            // return below.
            if (fromTyping) {
                changedThisFrame = true;
                return 1;
            }
        }
        return sliderChange ? 1 : 0;
    }
};

// ---- List

struct List : EditorUIElement {
    // The label takes the first row and item i is drawn in row i + 1, which is why the height is
    // the item count plus one.
    std::string label;
    std::vector<std::string> items;
    int* selected = nullptr;
    // The row reached with the Tab key, -1 before the first step. A click moves it too, so Tab
    // continues from the clicked item.
    int keyboard = -1;
    // Makes one Tab press count once: set when the step is taken and released when a later draw
    // finds the key up.
    bool tabLatch = false;
    int listWidth = 0;
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        EditorUIWindowSlot& w = tkSlot(this);
        if (!tkClipped(d, 20 * s))
            tkPrint(editorUIFont(), d.x + (float(listWidth) * 0.5f + 10) * s, d.y + 17.5f * s, d.z, s, s,
                    d.disabled ? kEditorUIDisabledText : kEditorUIText, label.c_str());
        const EditorUIKeys keys = editorUIFrameKeys();
        int changed = 0;
        bool stepped = false;
        for (size_t i = 0; i < items.size(); ++i) {
            const float ry = d.y + float(i + 1) * 20 * s;
            if (ry < d.clipTop || ry + 20 * s > d.clipBottom) continue;
            // The key step runs once per draw, at the first visible row, because that row's index
            // is needed to work out the scrolling.
            if (!stepped) {
                stepped = true;
                if (keys.tabPressed && !tabLatch) {
                    tabLatch = true;
                    // Stepping past either end stays on the end item and reports no change. From
                    // the initial -1, Tab gives 0 and selects the first item.
                    const int next = keyboard + (keys.shiftHeld ? -1 : 1);
                    if (next < 0) keyboard = 0;
                    else if (next >= int(items.size())) keyboard = int(items.size()) - 1;
                    else {
                        keyboard = next;
                        *selected = next;
                        changed = 1;
                    }
                    // Scrolls by the distance from the first visible row to the new item, 20 units
                    // a row: from visible row 3 to item 5 adds 40.
                    w.scrollOffset += (keyboard - int(i)) * 20;
                } else if (!keys.tabPressed) {
                    tabLatch = false;
                }
            }
            tkPrint(editorUIFont(), d.x + 10 * s, ry + 17.5f * s, d.z, s, s,
                    d.disabled ? kEditorUIDisabledText : kEditorUIText, items[i].c_str());
            // Rows take clicks only when the list has a callback, and not while the scroll bar is
            // being dragged, so letting go over a row does not pick it.
            if (!w.scrollDragging && changeCb && !d.disabled &&
                tkClicked(d.x, ry, float(w.contentWidth) * s, 20 * s)) {
                *selected = int(i);
                keyboard = int(i);
                changed = 1;
            }
        }
        return changed;
    }
    bool branchValue(int* v) const override {
        *v = *selected;
        return true;
    }
};

// ---- Combo box

struct Combo : EditorUIElement {
    // A drop-down with type-ahead. Its pick lives in current while it is open and is written to
    // the bound index at the end of each visible draw.
    std::string label;
    std::vector<std::string> items;
    // Points into the strings of items and is built once, when the box is created.
    std::vector<const char*> pointers;
    int* selected = nullptr;
    int own = 0;  // the selection when no index is bound
    ComboBox* box = nullptr;
    int current = 0;
    bool open = false;
    ~Combo() override {
        if (box && VTR_HOOK_INSTALLED(tk(), comboFree)) tk().comboFree(box);
    }
    // The letters typed since the list opened or since the last reset, and the item they lead to;
    // -1 means no type-ahead is running.
    std::string typed;
    int typeAhead = -1;
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        int* sel = selected ? selected : &own;
        // Kept for the return value, since both the box and the keyboard can change the pick
        // during this draw.
        const int before = *sel;
        if (d.y < d.clipTop || d.y + 32 * s > d.clipBottom + 12 * s) return 0;
        tkLabel(d, label.c_str(), focused ? kEditorUIFocusText : kEditorUIText);
        const EditorUIWindowSlot& w = tkSlot(this);
        if (!box && VTR_HOOK_INSTALLED(tk(), comboCreate)) {
            pointers.clear();
            for (const std::string& it : items) pointers.push_back(it.c_str());
            box = tk().comboCreate(&pointers);
        }
        // Outside changes to the index are taken over while the list is closed. When open, current
        // holds the pick in progress and must not be overwritten.
        if (!open) current = *sel;
        const EditorUIKeys keys = editorUIFrameKeys();
        // Focus was lost since the last draw, so the type-ahead item becomes the pick, unless
        // Escape is held, which drops it.
        if (open && !focused) {
            if (!keys.escapeHeld && typeAhead >= 0) current = typeAhead;
            typeAhead = -1;
            typed.clear();
        }
        open = focused;
        // Placed on the screen: the panel's coordinates are already absolute.
        if (box && VTR_HOOK_INSTALLED(tk(), comboRun))
            tk().comboRun(box, d.x + float(w.labelColumn[0] + 7) * s, d.y + 9 * s, d.z - 1,
                          float(w.contentWidth - w.labelColumn[0] - 10), s, &current, &open);
        // The box may open or close itself in the call above, and focus has to follow, or the next
        // draw would force open back to the old state.
        focused = open;
        if (open) {
            if (typeAhead < 0) typeAhead = current;
            typeAheadStep(keys);
            VTR_CALL_HOOK(editToolkitHooks(), viewMouseOff);
        } else {
            typeAhead = -1;
        }
        // Both indices are checked because either may lie outside the items, for example when the
        // list is empty.
        if (typeAhead >= 0 && typeAhead < int(items.size()) && current >= 0 && current < int(items.size())) {
            const float tx = d.x + float(w.labelColumn[0]) + 17 * s, ty = d.y + 23 * s;
            tkPrint(editorUITitleFont(), tx, ty, d.z + 100, 1.022f * s, s, kEditorUIText,
                    items[size_t(current)].c_str());
            tkPrint(editorUITitleFont(), tx, ty, d.z + 100, 1.022f * s, s, 0xFFFFFFFFu,
                    items[size_t(typeAhead)].c_str());
            tkPrint(editorUITitleFont(), tx, ty, d.z + 100, 1.022f * s, s, 0xA0A0A0FFu,
                    items[size_t(typeAhead)].substr(0, typed.size()).c_str());
        }
        *sel = current;
        return *sel != before ? 1 : 0;
    }
    // Each accepted character extends the prefix, and the first item starting with it, ignoring
    // case, is chosen. With the door property items, "l" finds LairType and "lo" finds LockedDoor;
    // a further "x" matches nothing, so the prefix is cleared while LockedDoor stays chosen.
    void typeAheadStep(const EditorUIKeys& keys) {
        for (char c : keys.typed) {
            // Characters outside this set, such as a space, are skipped without ending the prefix,
            // and the prefix stops growing at 63.
            const bool ok = std::isalnum(static_cast<unsigned char>(c)) || std::strchr("!#$%&()*^@", c);
            if (!ok || typed.size() >= 63) continue;
            typed += c;
            int found = -1;
            for (size_t i = 0; i < items.size() && found < 0; ++i)
                if (strncasecmp(items[i].c_str(), typed.c_str(), typed.size()) == 0) found = int(i);
            if (found >= 0) typeAhead = found;
            else typed.clear();
        }
        // Enter closes the list and takes the chosen item at once. It returns early so that an
        // arrow key held in the same frame cannot move the choice.
        if (keys.enterHeld) {
            open = false;
            focused = false;
            typed.clear();
            if (typeAhead >= 0) current = typeAhead;
            typeAhead = -1;
            return;
        }
        // Shortens the prefix without searching again; the chosen item changes with the next
        // character typed.
        if (keys.backspaceHeld && !typed.empty()) typed.pop_back();
        if (keys.downHeld && typeAhead + 1 < int(items.size())) {
            ++typeAhead;
            typed.clear();
        }
        if (keys.upHeld && typeAhead > 0) {
            --typeAhead;
            typed.clear();
        }
    }
    bool branchValue(int* v) const override {
        *v = selected ? *selected : own;
        return true;
    }
};

// ---- Tabs

struct Tabs : EditorUIElement {
    // The bound index is pulled back in draw when fewer tabs remain.
    int* selected = nullptr;
    std::vector<std::string> names;
    EditorUICountFn countFn = nullptr;
    // The horizontal extent of the selected tab as of the last draw, read by editorUITabsSpan.
    float tabLeft = 0, tabRight = 0;
    // The window's content width at the first draw, -1 before it. Removing tabs does not shrink
    // the window below it.
    int firstWidth = -1;
    // The callback can hide tabs at the end but cannot add any beyond the names; a negative answer
    // counts as 0.
    int count() const {
        int n = int(names.size());
        if (countFn) n = std::min(n, countFn());
        return std::max(0, n);
    }
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        if (firstWidth < 0) firstWidth = tkSlot(this).contentWidth;
        const int n = count();
        int changed = 0;
        // With 5 tabs cut to 3, index 4 becomes 2 and the draw reports a change. With no tabs at
        // all the index is left alone.
        if (n > 0 && *selected >= n) {
            *selected = n - 1;
            changed = 1;
        }
        float left = d.x;
        for (int i = 0; i < n; ++i) {
            const float w = float(int(float(tkTextWidth(names[size_t(i)].c_str(), 1) + 35) * s));
            const bool on = i == *selected;
            const bool hover = tkHover(left + 10 * s, d.y + 10 * s, w, 12 * s);
            if (!tkClipped(d, 20 * s)) {
                drawTabTop(left + 10 * s, d.y + 12 * s, d.z, w);
                // The selected or hovered name is drawn a tenth larger and measured at that size,
                // so it stays centred in a tab whose width does not change.
                const float ts = (on || hover ? 1.1f : 1.0f) * s;
                const char* name = names[size_t(i)].c_str();
                const float tw = float(tkTextWidth(name, ts));
                tkPrint(editorUIFont(), left + 10 * s + w / 2 - tw / 2, d.y + 20 * s, d.z + 1, ts, ts,
                        on ? (d.disabled ? kEditorUIDisabledText : kEditorUIText) : 0x3F3F3FFFu, name);
            }
            if (on) {
                tabLeft = left + 10 * s;
                tabRight = tabLeft + w;
            }
            if (tkClicked(left + 10 * s, d.y + 10 * s, w, 12 * s) && i != *selected) {
                *selected = i;
                changed = 1;
            }
            left += w;
        }
        return changed;
    }
    bool branchValue(int* v) const override {
        *v = *selected;
        return true;
    }
};

// 30 units plus each name's width and 35 of padding: names 40 and 50 wide need 30 + 75 + 85 = 190.
int tabMinWidth(const std::vector<std::string>& names) {
    int w = 30;
    for (const std::string& n : names) w += tkTextWidth(n.c_str(), 1) + 35;
    return w;
}

// Returns null for an unknown id or another kind. The static cast relies on each constructor here
// setting the kind that belongs to its type.
template <class T>
T* kindOf(int id, int kind) {
    EditorUIElement* e = editorUIElementFromId(id);
    return e && e->kind == kind ? static_cast<T*>(e) : nullptr;
}

// The "Other..." combo: its branch shows the text field while "Other..." is picked.
struct OtherCombo : Combo {
    char* text = nullptr;
    int maxLength = 0;
};

// Accepts only a combo's first branch, the one editorUIAddComboWithOther opens. The dynamic cast
// is needed because plain combos share the same kind.
OtherCombo* otherOwnerOf(int branchId) {
    EditorUIBranch* b = nullptr;
    EditorUIElement* owner = editorUIFindBranchOwner(branchId, &b);
    if (!owner || owner->kind != kUiCombo || owner->branches.empty() || owner->branches[0] != b) return nullptr;
    return dynamic_cast<OtherCombo*>(owner);
}

// The branch's condition, which also brings the pick in line with the text. If the text no longer
// equals the picked item, it selects the item that does match, or "Other..." when none does. While
// "Other..." is picked the text is not compared, so typing an item's name does not close the
// field.
bool otherSelected(int branchId) {
    OtherCombo* c = otherOwnerOf(branchId);
    if (!c) return false;
    const int other = int(c->items.size()) - 1;
    int& sel = c->own;
    if (sel >= 0 && sel < other && c->items[size_t(sel)] != c->text) {
        sel = other;
        for (int i = 0; i < other; ++i)
            if (c->items[size_t(i)] == c->text) sel = i;
        // Keeps the combo's own copy in step; an open combo would otherwise write its old pick
        // back at the end of draw.
        c->current = sel;
    }
    return sel == other;
}

// Copies a picked item into the text. This must happen before otherSelected next runs, which would
// otherwise see a mismatch and undo the pick. Picking "Other..." leaves the text as it was, ready
// for editing.
void otherCopy(int comboId) {
    auto* c = dynamic_cast<OtherCombo*>(editorUIElementFromId(comboId));
    if (!c) return;
    const int other = int(c->items.size()) - 1;
    if (c->own >= 0 && c->own < other && c->maxLength > 0)
        std::snprintf(c->text, size_t(c->maxLength), "%s", c->items[size_t(c->own)].c_str());
}

}  // namespace

// Gives false and leaves the outputs untouched for null or for an element that is not a tab row.
bool editorUITabsSpan(const EditorUIElement* e, float* left, float* right) {
    const Tabs* t = dynamic_cast<const Tabs*>(e);
    if (!t) return false;
    *left = t->tabLeft;
    *right = t->tabRight;
    return true;
}

// Runs one edit box for a frame. The order matters: the box is created or given the caller's text,
// focus is settled, the box runs, and its result is copied back. Returns 1 when the text differs
// from the last committed one, whether the user or the caller changed it.
int editorUIEditText(UIEdit** box, std::string* committed, char* text, int maxLength, float x, float y, float z,
                     float width, float height, double scale, float textScale, bool mouseActive, bool disabled,
                     bool* focused, bool shrinkToFit) {
    const UiToolkitServices& t = tk();
    const float s = float(scale);
    float h = height, zz = z;
    const int lines = *box && VTR_HOOK_INSTALLED(t, editLines) ? t.editLines(*box) : 0;
    if (*focused && lines > 1) {
        // A focused box with several lines grows: a height of 17 with 3 lines gives 17 * 3 * 10 /
        // 13 = 39.2, rounded to 39. The larger z goes with it.
        h = float(int(height * float(lines) * 10 / 13 + 0.5f));
        zz += 2;
    }
    drawFrame(4, 2, x, y, zz, width, h + 2, s, *focused ? 0xF08080FFu : 0x808080FFu,
              disabled ? 0xCCC8C0FFu : (*focused ? 0xFFFFFFFFu : 0xDFDFDFFFu), kFrameModeNormal);
    auto focus = [&](bool on) {
        if (*box && VTR_HOOK_INSTALLED(t, editFocus)) t.editFocus(*box, on);
    };
    if (!*box) {
        if (VTR_HOOK_INSTALLED(t, editCreate)) *box = t.editCreate(editorUIFont(), text, maxLength, kEditorUIText);
        if (*focused) focus(true);
    } else if (*committed != text && VTR_HOOK_INSTALLED(t, editSetText)) {
        // Text changed by the caller since the last frame goes into the box first; otherwise the
        // box would write its old contents over it below.
        t.editSetText(*box, text);
    }
    if (*box) {
        if (mouseActive) {
            CBox hit{x, y, x + width, y + h};
            if (VTR_CALL_HOOK(t, clickHit, &hit)) {
                *focused = true;
                focus(true);
            } else if (VTR_CALL_HOOK(t, leftClick)) {
                focus(false);
                if (*focused) focus(true);
            }
        }
        if (editorUIFrameKeys().escapeHeld || disabled) {
            *focused = false;
            focus(false);
        }
        // The caller's flag decides: the box is given or relieved of focus until it agrees with
        // the flag.
        const bool has = VTR_CALL_HOOK(t, editFocused, *box);
        if (*focused && !has) focus(true);
        if (!*focused && has) focus(false);
        float ts = textScale;
        if (shrinkToFit) {
            const float avail = width - 12 * s;
            const float tw = float(textWidthNoTranslate(text, editorUIFont(), ts, ts));
            // Scales the text down just enough to fit: with 60 units available and 80 needed, the
            // scale is multiplied by 0.75.
            if (tw > avail && tw > 0) ts *= avail / tw;
        }
        std::string now = text;
        if (VTR_HOOK_INSTALLED(t, editRun))
            t.editRun(*box, x + 6 * s, y + 2 * s, zz + 2, width - 12 * s, h, ts,
                      disabled ? kEditorUIDisabledText : kEditorUIText, &now);
        // Writes up to maxLength characters plus the terminator, so text must have maxLength + 1
        // bytes.
        std::snprintf(text, size_t(maxLength) + 1, "%s", now.c_str());
    }
    if (*committed != text) {
        *committed = text;
        return 1;
    }
    return 0;
}

// ---- Constructors

int editorUIAddCheckbox(int handle, int* value, EditorUIChangeFn changeCb, const char* label) {
    auto* e = new Checkbox;
    e->kind = kUiCheckbox;
    e->height = 1;
    e->value = value;
    e->changeCb = changeCb;
    e->label = label ? label : "";
    return tkAdd(handle, e, tkTextWidth(e->label.c_str(), 1) + 25);
}

int editorUIAddFlagBoxes(int handle, int* mask, EditorUIChangeFn changeCb, const std::vector<std::string>& labels) {
    auto* e = new FlagBoxes;
    e->kind = kUiFlagBoxes;
    e->mask = mask;
    e->changeCb = changeCb;
    e->labels = labels;
    int widest = 0;
    for (const std::string& l : labels) widest = std::max(widest, tkTextWidth(l.c_str(), 1));
    e->cellWidth = widest + 25;
    // A first estimate of one label per row; draw replaces it once the window's width gives the
    // real number of columns.
    e->height = std::max<size_t>(1, labels.size());
    return tkAdd(handle, e, widest + 25);
}

int editorUIAddRadioButtons(int handle, bool horizontal, int* selected, EditorUIChangeFn changeCb,
                            const std::vector<std::string>& labels) {
    auto* e = new Radio;
    e->kind = kUiRadio;
    e->selected = selected;
    e->changeCb = changeCb;
    e->labels = labels;
    e->horizontal = horizontal;
    // Horizontal buttons share one row, vertical ones take a row each.
    e->height = horizontal ? 1 : double(labels.size());
    int minW = 0;
    if (horizontal) {
        minW = 10;
        for (const std::string& l : labels) minW += tkTextWidth(l.c_str(), 1) + 55;
    } else {
        for (const std::string& l : labels) minW = std::max(minW, tkTextWidth(l.c_str(), 1) + 35);
    }
    return tkAdd(handle, e, minW);
}

int editorUIAddRadioList(int handle, int* selected, EditorUIChangeFn changeCb, const std::vector<std::string>& labels) {
    return editorUIAddRadioButtons(handle, false, selected, changeCb, labels);
}

int editorUIAddRadioListArray(int handle, int* selected, EditorUIChangeFn changeCb, const char* const* strings) {
    return editorUIAddRadioButtons(handle, false, selected, changeCb, tkArray(strings));
}

int editorUIAddStaticText(int handle, const char* text) {
    auto* e = new StaticText;
    e->kind = kUiStaticText;
    e->height = 1;
    e->focusable = true;
    e->text = text ? text : "";
    return tkAdd(handle, e, tkTextWidth(e->text.c_str(), 1) + 20);
}

int editorUIAddDynamicText(int handle, EditorUITextFn textFn) {
    auto* e = new DynamicText;
    e->kind = kUiDynamicText;
    e->height = 1;
    e->focusable = true;
    e->fn = textFn;
    return tkAdd(handle, e, 110);
}

int editorUIAddTextField(int handle, char* buffer, int maxLength, EditorUIChangeFn changeCb, const char* label) {
    auto* e = new TextField;
    e->kind = kUiTextField;
    e->height = 1;
    e->focusable = true;
    e->buffer = buffer;
    e->maxLength = std::max(1, maxLength);
    e->changeCb = changeCb;
    e->label = label ? label : "";
    const int lw = tkTextWidth(e->label.c_str(), 1);
    e->labelWidth = lw + 20;
    return tkAdd(handle, e, lw + 180);
}

int editorUIAddSlider(int handle, float* value, float min, float max, bool integer, EditorUIChangeFn changeCb,
                      const char* label) {
    auto* e = new Slider;
    e->kind = kUiSlider;
    e->height = 1;
    e->value = value;
    e->min = min;
    // Equal or reversed bounds would make the position divide by zero or run backwards: 0 and 0
    // become 0 and 0.001.
    e->max = std::max(max, min + 0.001f);
    e->integer = integer;
    e->changeCb = changeCb;
    e->label = label ? label : "";
    const int lw = tkTextWidth(e->label.c_str(), 1);
    e->labelWidth = lw + 10;
    return tkAdd(handle, e, lw + 170);
}

int editorUIAddIntSliderEntry(int handle, float* value, float sliderMin, float sliderMax, float entryMax,
                              EditorUIChangeFn changeCb, const char* label) {
    auto* e = new IntSliderEntry;
    e->kind = kUiIntSliderEntry;
    e->height = 1;
    e->value = value;
    e->sliderMin = sliderMin;
    e->sliderMax = std::max(sliderMax, sliderMin + 0.001f);
    e->entryMax = std::max(0.0f, entryMax);
    // The stored value's range covers the slider and typed numbers together. With a slider of 10
    // to 100 and an entry limit of 500, it is 0 to 500.
    e->min = std::min(0.0f, sliderMin);
    e->max = std::max(sliderMax, entryMax);
    e->max = std::max(e->max, e->min + 0.001f);
    e->integer = true;
    e->changeCb = changeCb;
    e->label = label ? label : "";
    const int lw = tkTextWidth(e->label.c_str(), 1);
    e->labelWidth = lw + 10;
    return tkAdd(handle, e, lw + 170);
}

int editorUIAddList(int handle, int* selected, const char* label, EditorUIChangeFn changeCb,
                    const std::vector<std::string>& items) {
    auto* e = new List;
    e->kind = kUiList;
    e->selected = selected;
    e->changeCb = changeCb;
    e->label = label ? label : "";
    e->items = items;
    e->height = double(items.size() + 1);
    // Measured over the label and the items, since draw places the label at the middle of this
    // width.
    e->listWidth = tkTextWidth(e->label.c_str(), 1);
    for (const std::string& it : items) e->listWidth = std::max(e->listWidth, tkTextWidth(it.c_str(), 1));
    return tkAdd(handle, e, e->listWidth + 10);
}

int editorUIAddListArray(int handle, int* selected, const char* label, EditorUIChangeFn changeCb,
                         const char* const* strings) {
    return editorUIAddList(handle, selected, label, changeCb, tkArray(strings));
}

namespace {

// Shared setup for both combo types; the template keeps the caller's pointer type. The element may
// already be deleted on return, so the caller must check for a negative id first.
template <class T>
int addCombo(int handle, T* e, int* selected, const char* label, EditorUIChangeFn changeCb,
             const std::vector<std::string>& items) {
    e->kind = kUiCombo;
    e->height = 1;
    e->focusable = true;
    e->selected = selected;
    e->changeCb = changeCb;
    e->label = label ? label : "";
    e->items = items;
    // An index outside the items is reset to 0 in the caller's variable, without calling the
    // callback.
    if (selected && (*selected < 0 || *selected >= int(items.size()))) *selected = 0;
    const int lw = tkTextWidth(e->label.c_str(), 1);
    e->labelWidth = lw + 10;
    return tkAdd(handle, e, lw + 160);
}

}  // namespace

int editorUIAddCombo(int handle, int* selected, const char* label, EditorUIChangeFn changeCb,
                     const std::vector<std::string>& items) {
    return addCombo(handle, new Combo, selected, label, changeCb, items);
}

int editorUIAddDoorPropertyCombo(int handle, int* selected) {
    static const std::vector<std::string> kDoor = {"SpawnLocation", "LairType", "GotoSpawn",  "OpenDoor",
                                                   "LockedDoor",    "KeyDoor",  "SGBase",     "RadiusOverride"};
    return editorUIAddCombo(handle, selected, "Door Property", nullptr, kDoor);
}

int editorUIAddComboWithOther(int handle, char* text, int maxLength, const char* label,
                              const std::vector<std::string>& items) {
    std::vector<std::string> all = items;
    all.emplace_back("Other...");
    auto* e = new OtherCombo;
    e->text = text;
    e->maxLength = maxLength;
    // No index is bound, so the pick is kept in the combo's own field, which the two helper
    // functions read.
    const int id = addCombo(handle, e, nullptr, label, &otherCopy, all);
    if (id < 0) return -1;
    // The caller's text is overwritten with the first item, so it matches the initial pick of 0.
    if (text && maxLength > 0) std::snprintf(text, size_t(maxLength), "%s", all[0].c_str());
    // The callback receives the combo's id, which is known only after the element has been added.
    e->changeArg = id;
    // Has to be the combo's first branch, because otherOwnerOf recognises no other.
    editorUIBeginBranch(handle, &otherSelected, false, nullptr);
    editorUIAddTextField(handle, text, maxLength, nullptr, "Other");
    editorUIEndBranch(handle);
    return id;
}

int editorUIAddTabs(int handle, int* selected, EditorUIChangeFn changeCb, EditorUICountFn countFn,
                    const std::vector<std::string>& names) {
    auto* e = new Tabs;
    e->kind = kUiTabs;
    e->height = 1;
    e->selected = selected;
    e->changeCb = changeCb;
    e->countFn = countFn;
    e->names = names;
    return tkAdd(handle, e, tabMinWidth(names));
}

void editorUITabsAdd(int id, const char* name) {
    Tabs* t = kindOf<Tabs>(id, kUiTabs);
    if (!t || !name) return;
    t->names.emplace_back(name);
    tkRaiseWidth(t->window, tabMinWidth(t->names));
}

void editorUITabsRemove(int id, int index) {
    Tabs* t = kindOf<Tabs>(id, kUiTabs);
    if (!t || index < 0 || index >= int(t->names.size())) return;
    const int w = tkTextWidth(t->names[size_t(index)].c_str(), 1) + 35;
    t->names.erase(t->names.begin() + index);
    EditorUIWindowSlot& s = tkSlot(t);
    // Takes off what the tab contributed, but not below the width recorded at the first draw. The
    // selected index is not touched here; the next draw pulls it into range if needed.
    s.contentWidth = std::max(s.contentWidth - w, t->firstWidth < 0 ? 0 : t->firstWidth);
}

void editorUITabsRename(int id, int index, const char* name) {
    Tabs* t = kindOf<Tabs>(id, kUiTabs);
    if (!t || !name || index < 0 || index >= int(t->names.size())) return;
    const int before = tkTextWidth(t->names[size_t(index)].c_str(), 1);
    t->names[size_t(index)] = name;
    // Changes the width by the difference alone: a name going from 40 to 55 widens the content by
    // 15.
    tkSlot(t).contentWidth += tkTextWidth(name, 1) - before;
}

bool editorUISliderRange(int id, float* min, float* max) {
    // The cast also accepts the integer slider with entry, whose min and max are the full range of
    // the stored value, not the handle's.
    auto* s = dynamic_cast<Slider*>(editorUIElementFromId(id));
    if (!s) return false;
    *min = s->min;
    *max = s->max;
    return true;
}

// The number of ticks computed in the last draw, 0 before it or for an element that is not a
// slider.
int editorUISliderTicks(int id) {
    auto* s = dynamic_cast<Slider*>(editorUIElementFromId(id));
    return s ? s->ticks : 0;
}

// Either output may be null. The index is -1 when no type-ahead is running.
bool editorUIComboTypeAhead(int id, std::string* buffer, int* index) {
    auto* c = dynamic_cast<Combo*>(editorUIElementFromId(id));
    if (!c) return false;
    if (buffer) *buffer = c->typed;
    if (index) *index = c->typeAhead;
    return true;
}

void editorUIComboPick(int id, int index) {
    auto* c = dynamic_cast<Combo*>(editorUIElementFromId(id));
    if (!c || index < 0 || index >= int(c->items.size())) return;
    (c->selected ? *c->selected : c->own) = index;
    // An open combo writes current back to the index at the end of draw, so setting the index
    // alone would be undone. The callback runs even if the index is the same as before.
    c->current = index;
    if (c->changeCb) c->changeCb(c->changeArg);
}

// Reports the layout of the last draw. Before the first one it gives 1 column and a row per label.
bool editorUIFlagLayout(int id, int* columns, int* rows) {
    FlagBoxes* f = kindOf<FlagBoxes>(id, kUiFlagBoxes);
    if (!f) return false;
    *columns = f->columns;
    *rows = int(f->height);
    return true;
}
