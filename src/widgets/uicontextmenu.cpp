/*
 * Draws and runs pop-up context menus, with one root menu open at a time and its sub-menus hanging
 * off its rows. Callers build a menu by appending rows, then show it, which fills in the callback
 * texts, measures and places the menu and pushes a key profile. From then on contextMenu_update
 * must run each frame: it walks the open tree, asks every row for its state, draws it and acts on
 * the mouse. Closing goes through the root and takes the sub-menus and their key profiles with it,
 * but is refused while the root still has grace frames.
 */
#include "widgets/uicontextmenu.h"

#include "app/cmdparse.h"
#include "app/keybind.h"
#include "app/services.h"
#include "app/window.h"
#include "core/language/msgstore.h"
#include "core/mempool.h"
#include "graphics/atlas.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

constexpr float kMargin = 4;
constexpr float kTextLeft = 20;
constexpr float kIconSlot = 24;
constexpr float kBaseline = 12;
// Four less than kContextMenuRowHeight, so a strip between two neighbouring rows belongs to
// neither of them.
constexpr float kHitHeight = 16;
// The colour pairs here and below are fill first, then border, as fillRect takes them.
constexpr uint32_t kPressed[2] = {0x7bfca454u, 0x7bfca4ffu};
constexpr uint32_t kHover[2] = {0x7bfca41eu, 0x7bfca43fu};
constexpr uint32_t kGrey = 0x787878ffu;
constexpr int kDockWindow = 0;

// Root of the open tree, null when nothing is open. Open sub-menus are not recorded here; they are
// found by walking the rows for a subMenu whose isOpenSubmenu is set.
ContextMenu* s_open = nullptr;
constexpr float kMenuZ = 20000;  // over every window's content
MemoryPool* s_menuPool = nullptr;
MemoryPool* s_elementPool = nullptr;
MemoryPool* s_profilePool = nullptr;

// Creates the pool on first use and builds the object in pool memory. The braces in T{} matter:
// menus and rows have no member initialisers, so they are what makes the pointers null and the
// counters zero. Nothing here hands objects back to the pools, so menus and rows are built once
// and shown many times. Returns null when the pool gives no memory.
template <class T>
T* poolNew(MemoryPool** pool, const char* name, int perChunk) {
    if (!*pool) {
        *pool = createMemoryPool(name, __FILE__, __LINE__);
        initMemoryPool(*pool, sizeof(T), size_t(perChunk));
    }
    void* memory = mpAlloc(*pool);
    return memory ? new (memory) T{} : nullptr;
}

// Falls back to the key itself when no message is found, so plain text passes through unchanged
// and translating a text twice is normally harmless. Null only for a null key.
const char* translate(const char* key) {
    const char* text = key ? localizedFindMessage(key) : nullptr;
    return text ? text : key;
}

// Asks the row's callback afresh on each call. A row without its own visibleData gets the menu's
// data, so one set of rows can serve whatever target the menu was shown for. Callers compare the
// result by order: 0 is hidden, 1 and 2 are greyed, 3 and 4 can be chosen.
int rowState(const ContextMenu* menu, const ContextMenuElement* e) {
    CMVisibleFn visible = e->visible ? e->visible : &contextMenu_alwaysAvailable;
    return visible(e->visibleData ? e->visibleData : menu->data);
}

TTDrawContext* rowFont(const ContextMenuElement* e) { return e->type == CME_TITLE ? &titleFont : &defaultFont; }

// Sums the rows that are not hidden, plus one margin: three rows and a divider give 3 * 20 + 10 +
// 4 = 74. With nothing visible the result is exactly kMargin, which drawMenu takes as nothing to
// draw.
float menuHeight(const ContextMenu* menu) {
    float h = 0;
    for (const ContextMenuElement* e : menu->elements) {
        if (rowState(menu, e) <= CM_HIDDEN) continue;
        h += e->type == CME_DIVIDER ? kContextMenuDividerHeight : kContextMenuRowHeight;
    }
    return h + kMargin;
}

void popProfile(ContextMenu* menu) {
    if (menu && menu->keyProfile) keybind_popProfile(menu->keyProfile);
}

int profileCommand(const char* command, int, int) { return cmdGameHandle(command); }

// The key profile of a menu about to show: emptied, pushed, closing on any key it does not bind.
void prepareProfile(ContextMenu* menu) {
    // The profile is made the first time the menu opens and reused afterwards. If that fails the
    // menu still works by mouse, as bindRowKey checks for it too.
    if (!menu->keyProfile) menu->keyProfile = poolNew<KeyBindProfile>(&s_profilePool, "KeyBindProfile", 8);
    if (!menu->keyProfile) return;
    keybind_popProfile(menu->keyProfile);  // never twice on the stack
    // Old bindings must go because row texts, and so their "&" letters, may differ from the last
    // time the menu was shown.
    keybindClearProfile(menu->keyProfile);
    menu->keyProfile->name = "ContextMenu";
    menu->keyProfile->handler = &profileCommand;
    // Closes the whole tree, even when the key arrives through a sub-menu's profile.
    menu->keyProfile->unhandledKey = &contextMenu_close;
    keybind_pushProfile(menu->keyProfile);
}

// The index is the row's position in elements, counting hidden rows and dividers, which is the
// numbering contextMenu_activateSlot uses. Row 3 of "&Trade" binds T to "ContextMenu 3".
void bindRowKey(ContextMenu* menu, int index, char key) {
    if (!menu->keyProfile || !key) return;
    const char keyText[2] = {key, 0};
    char command[32];
    std::snprintf(command, sizeof command, "ContextMenu %i", index);
    keybind_setFromString(command, menu->keyProfile, keyText, false, 0);
}

void openSubmenu(ContextMenu* sub, void* data, float x, float y, bool byKey) {
    // Must be set before opening, since the text and state callbacks run inside contextMenu_open
    // and fall back to this data.
    sub->data = data;
    contextMenu_open(sub, x, y, 2, 0);
    // Set only after contextMenu_open, this flag is what makes the parent row draw the sub-menu
    // and closeChildren close it.
    sub->isOpenSubmenu = 1;
    if (byKey) sub->graceFrames = 2;
    uiMouseCaptured = 1;
}

void fillRect(float lx, float ly, float hx, float hy, float z, uint32_t fill, uint32_t border) {
    // Callers pass corners while the frame call wants a size, so the far corner is turned into
    // width and height here.
    drawFlatFrame(fill, border, 1, 2, lx, ly, z, hx - lx, hy - ly, 1);
}

// The "&" rule: before, the key character underlined, after.
void drawLabel(const ContextMenuElement* e, float x, float y, float z, bool available) {
    const std::string& text = e->text;
    // The last "&" counts, matching the search in contextMenu_open that picks the bound key. For
    // "Sa&ve" the three pieces are "Sa", "v" and "e".
    const size_t amp = text.rfind('&');
    const uint32_t top = available ? 0xffffffffu : kGrey, bottom = available ? 0x00ffffffu : kGrey;
    fontSet(&defaultFont);
    // With no "&", or one at the very end that has no letter to mark, the text is printed as it
    // stands.
    if (amp == std::string::npos || amp + 1 >= text.size()) {
        fontColor(top, bottom);
        printTextRaw(x, y, z, 1, 1, 0, text.c_str());
        return;
    }
    const std::string before = text.substr(0, amp), key = text.substr(amp + 1, 1), after = text.substr(amp + 2);
    fontColor(top, bottom);
    printTextRaw(x, y, z, 1, 1, 0, before.c_str());
    // Each piece starts where the one before ended, so widths must be measured with the font used
    // for printing.
    x += float(textWidthNoTranslate(before.c_str(), &defaultFont, 1, 1));
    fontColor(available ? 0xffffffffu : kGrey, available ? 0xffffffffu : kGrey);
    printTextRaw(x, y, z, 1, 1, 0, key.c_str());
    const float keyWidth = float(textWidthNoTranslate(key.c_str(), &defaultFont, 1, 1));
    if (AtlasTex* white = atlasLoadTexture("white")) {
        // The texture is stretched to the letter's width and squeezed to one unit high: a letter 6
        // wide over a texture 8 wide gives scales of 0.75 and 1/8. The max with 1 keeps a
        // zero-sized texture from dividing by zero.
        displaySpriteClipped(white, x, y + 1, z, keyWidth / float(std::max(1, white->width)),
                             1.0f / float(std::max(1, white->height)), available ? 0xffffffffu : kGrey);
    }
    fontColor(top, bottom);
    printTextRaw(x + keyWidth, y, z, 1, 1, 0, after.c_str());
}

// Declared ahead because drawRow and drawMenu call each other, one level deeper for each open
// sub-menu.
bool drawMenu(ContextMenu* menu, float z);

// One row; true when it or its open sub-menu has the mouse.
bool drawRow(ContextMenu* menu, ContextMenuElement* e, int state, float top, float z) {
    bool hover = false;
    // The sub-menu is handled before its parent row, so a click in it can close the tree before
    // this row tests the mouse. It gets the parent's data again each frame, and a z 10 higher
    // keeps it above the parent's rows.
    if (e->subMenu && e->subMenu->isOpenSubmenu) {
        e->subMenu->data = menu->data;
        hover = drawMenu(e->subMenu, z + 10);
    }
    if (s_open == nullptr) return hover;  // the sub-menu's choice closed the tree
    CBox hit = {menu->x + kMargin, top, menu->x + menu->width - kMargin, top + kHitHeight};
    const bool isTitle = e->type == CME_TITLE || e->type == CME_VARIABLE_TITLE;
    // Greyed rows skip all of this: they neither highlight, open, run code nor close a sibling's
    // sub-menu.
    if (state >= CM_AVAILABLE) {
        // Keeps the parent row lit while the mouse is away in its sub-menu.
        if (e->subMenu && e->subMenu->isOpenSubmenu) fillRect(hit.lx, hit.ly, hit.hx, hit.hy, z + 1, kPressed[0], kPressed[1]);
        if (mouseCollision(&hit)) {
            hover = true;
            // Moving onto another available row closes the sub-menu opened from an earlier one, so
            // a level shows one at a time.
            if (!e->subMenu || !e->subMenu->isOpenSubmenu) contextMenu_closeChildren(menu);
            if (e->subMenu && !e->subMenu->isOpenSubmenu) openSubmenu(e->subMenu, menu->data, menu->x + menu->width, top, false);
            if (!isTitle) {
                // The pressed look needs the mouse to be unclaimed. Opening a sub-menu just above
                // claims it, so that frame shows the hover colours.
                const bool pressed = !uiMouseCaptured && (mouseIsDown(kMouseButtonLeft) || mouseIsDown(kMouseButtonRight));
                const uint32_t* c = pressed ? kPressed : kHover;
                fillRect(hit.lx, hit.ly, hit.hx, hit.hy, z + 1, c[0], c[1]);
            }
            if (e->code && (mouseClickHit(&hit, kMouseButtonLeft) || mouseClickHit(&hit, kMouseButtonRight))) {
                // The mouse is claimed before the callback runs. If the callback shows another
                // menu, that menu's grace frames make the close that follows do nothing, so it
                // stays up.
                uiMouseCaptured = 1;
                e->code(e->codeData ? e->codeData : menu->data);
                contextMenu_close();
                return true;
            }
        }
    }
    if (isTitle) {
        if (!e->hasText) return hover;
        fontSet(&titleFont);
        fontColor(0xffffffffu, 0xffffffffu);
        // Variable titles that came back as literal text are shown untouched; others go through
        // the message lookup, which returns the text itself when it knows no such key.
        const std::string shown = e->literalText ? e->text : translate(e->text.c_str());
        printTextRaw(menu->x + menu->width / 2, top + kBaseline, z + 2, 1, 1, kPrintCenterX, shown.c_str());
        return hover;
    }
    // The low byte is forced to 0xff so the checkbox takes the window's colour at full strength,
    // whatever the window's own low byte is.
    const uint32_t dock = windowGetColor(kDockWindow) | 0xffu;
    if (e->type == CME_CHECK) {
        setSpriteScaleMode(1);
        if (AtlasTex* box = atlasLoadTexture("Context_checkbox_empty.tga"))
            displaySpriteClipped(box, menu->x + kMargin, top, z + 2, 1, 1, dock);
        if (state == CM_UNAVAILABLE_CHECKED || state == CM_AVAILABLE_CHECKED)
            if (AtlasTex* filled = atlasLoadTexture("Context_checkbox_filled.tga"))
                displaySpriteClipped(filled, menu->x + kMargin, top, z + 3, 1, 1, dock);
        setSpriteScaleMode(0);
    }
    float textX = menu->x + kTextLeft;
    if (e->icon && e->icon->width > 0 && e->icon->height > 0) {
        // The longer side is fitted to 16 units and the icon centred in its slot. A 32 by 16 icon
        // gets s = 0.5, becomes 16 by 8, and is shifted by (24 - 16) / 2 = 4 across and (16 - 8) /
        // 2 = 4 down.
        const float s = kHitHeight / float(std::max(e->icon->width, e->icon->height));
        displaySpriteClipped(e->icon, textX + (kIconSlot - e->icon->width * s) / 2, top + (kHitHeight - e->icon->height * s) / 2,
                             z + 2, s, s, 0xffffffffu);
        textX += kIconSlot;
    }
    if (!e->literalText) {
        // A row that should have a text but got none, for example because its callback returned
        // null on opening, asks for the whole menu to close.
        if (!e->hasText) {
            contextMenu_close();
            return hover;
        }
        const char* t = translate(e->text.c_str());
        // When no message matches, t points into e->text itself; comparing the contents first
        // avoids assigning the string from its own buffer.
        if (t && e->text != t) e->text = t;
    }
    drawLabel(e, textX, top + kBaseline, z + 2, state >= CM_AVAILABLE);
    // The arrow is turned a quarter, so its height counts as the horizontal extent and its width
    // as the vertical one.
    if (e->subMenu)
        if (AtlasTex* arrow = atlasLoadTexture("Chat_separator_arrow_up.tga"))
            displaySpriteRotatedAdditive(arrow, menu->x + menu->width - 2 - arrow->height, top + (kContextMenuRowHeight - arrow->width) / 2,
                                         z + 2, 1, 1, 1.5707963f, 0xffffffffu);
    return hover;
}

// A menu and its open sub-menus; true when the mouse is over any of them.
bool drawMenu(ContextMenu* menu, float z) {
    // Counted down before anything can ask to close. A count of 2 set on showing is 1 during the
    // first draw, where closing is refused, and 0 during the second, where it works.
    if (menu->graceFrames > 0) --menu->graceFrames;
    if (menu->stillOpen && !menu->stillOpen()) {
        contextMenu_close();
        // During the grace frames the close is refused and s_open remains, so drawing goes on.
        if (!s_open) return false;
    }
    // Measured again each frame because rows may appear or vanish while the menu is open. Only the
    // bottom edge follows; position and width stay as contextMenu_open set them.
    menu->height = menuHeight(menu);
    if (menu->height <= kMargin) return false;
    menu->box[3] = menu->box[1] + menu->height + kMargin;
    uint32_t border = menu->borderColor, fill = menu->fillColor;
    if (!menu->hasCustomColors) {
        // Without custom colours the border borrows the window colour with its low byte replaced
        // by 0x66: 0x11223344 becomes 0x11223366.
        border = (windowGetColor(kDockWindow) & 0xffffff00u) | 0x66u;
        fill = windowGetColor(kDockWindow);
    }
    drawFrame(10, 2, menu->box[0], menu->box[1], z, menu->box[2] - menu->box[0], menu->box[3] - menu->box[1], 1, border,
              fill, kFrameModeNormal);
    bool hover = false;
    float top = menu->y + kMargin;
    // Loops over a copy of the list, because row callbacks run inside the loop and one that adds a
    // row would invalidate iterators into the original.
    for (ContextMenuElement* e : std::vector<ContextMenuElement*>(menu->elements)) {
        const int state = rowState(menu, e);
        if (state <= CM_HIDDEN) continue;
        if (e->type == CME_DIVIDER) {
            // The two halves meet at the middle of the menu: the left one ends there and the right
            // one starts there.
            const float mid = menu->x + menu->width / 2;
            if (AtlasTex* l = atlasLoadTexture("Headerbar_HorizDivider_L.tga"))
                displaySpriteClipped(l, mid - float(l->width), top + 5, z + 1, 1, 1, 0xffffffffu);
            if (AtlasTex* r = atlasLoadTexture("Headerbar_HorizDivider_R.tga"))
                displaySpriteClipped(r, mid, top + 5, z + 1, 1, 1, 0xffffffffu);
            top += kContextMenuDividerHeight;
            continue;
        }
        hover |= drawRow(menu, e, state, top, z);
        // A row's action or a sub-menu's may have closed the tree; the remaining rows must not be
        // drawn then.
        if (!s_open) return true;
        top += kContextMenuRowHeight;
    }
    CBox box = {menu->box[0], menu->box[1], menu->box[2], menu->box[3]};
    // Covers margins, dividers and greyed rows, which drawRow does not report, so a click on them
    // does not count as one outside the menu.
    if (mouseCollision(&box)) {
        hover = true;
        uiMouseCaptured = 1;
    }
    return hover;
}

}  // namespace

int contextMenu_alwaysAvailable(void*) { return CM_AVAILABLE; }
int contextMenu_alwaysUnavailable(void*) { return CM_UNAVAILABLE; }
int contextMenu_alwaysHidden(void*) { return CM_HIDDEN; }

// stillOpen may be null; otherwise it is asked on each draw, and a zero answer closes the menu.
// The result is null when the pool has no memory, which the add functions accept.
ContextMenu* contextMenu_Create(CMStillOpenFn stillOpen) {
    ContextMenu* menu = poolNew<ContextMenu>(&s_menuPool, "ContextMenu", 64);
    if (menu) menu->stillOpen = stillOpen;
    return menu;
}

// All the add functions end here. A fixed textKey is translated at once, while a textCallback is
// left until the menu opens, so such a row has no text before that. The menu keeps the row; the
// returned pointer lets the caller set fields that have no parameter, such as translateData.
ContextMenuElement* contextMenu_addElement(ContextMenu* menu, int type, CMVisibleFn visible, void* visibleData,
                                           CMCodeFn code, void* codeData, CMTextFn textCallback, void* textData,
                                           const char* textKey, ContextMenu* subMenu, CMTranslateFn translateFn,
                                           AtlasTex* icon) {
    if (!menu) return nullptr;
    ContextMenuElement* e = poolNew<ContextMenuElement>(&s_elementPool, "ContextMenuElement", 512);
    if (!e) return nullptr;
    e->type = type;
    e->visible = visible ? visible : &contextMenu_alwaysAvailable;
    e->visibleData = visibleData;
    e->code = code;
    e->codeData = codeData;
    e->textCallback = textCallback;
    e->textData = textData;
    e->translateCallback = translateFn;
    e->subMenu = subMenu;
    e->icon = icon;
    if (textKey) {
        e->text = translate(textKey);
        e->hasText = true;
    }
    menu->elements.push_back(e);
    return e;
}

void contextMenu_addCode(ContextMenu* menu, CMVisibleFn visible, void* visibleData, CMCodeFn code, void* codeData,
                         const char* textKey, ContextMenu* subMenu) {
    contextMenu_addElement(menu, CME_CODE, visible, visibleData, code, codeData, nullptr, nullptr, textKey, subMenu,
                           nullptr, nullptr);
}
void contextMenu_addCodeIcon(ContextMenu* menu, CMVisibleFn visible, void* visibleData, CMCodeFn code,
                             void* codeData, const char* textKey, AtlasTex* icon) {
    contextMenu_addElement(menu, CME_CODE, visible, visibleData, code, codeData, nullptr, nullptr, textKey, nullptr,
                           nullptr, icon);
}
void contextMenu_addCodeVariableText(ContextMenu* menu, CMVisibleFn visible, void* visibleData, CMCodeFn code,
                                     void* codeData, CMTextFn textCallback, void* textData, ContextMenu* subMenu) {
    contextMenu_addElement(menu, CME_CODE, visible, visibleData, code, codeData, textCallback, textData, nullptr,
                           subMenu, nullptr, nullptr);
}
void contextMenu_addCheck(ContextMenu* menu, CMVisibleFn visible, void* visibleData, CMCodeFn code, void* codeData,
                          const char* textKey) {
    contextMenu_addElement(menu, CME_CHECK, visible, visibleData, code, codeData, nullptr, nullptr, textKey, nullptr,
                           nullptr, nullptr);
}
// With no data of its own, both callbacks of such a row receive the data the menu was shown with.
void contextMenu_addCheckIcon(ContextMenu* menu, CMVisibleFn visible, CMCodeFn code, const char* textKey,
                              AtlasTex* icon) {
    contextMenu_addElement(menu, CME_CHECK, visible, nullptr, code, nullptr, nullptr, nullptr, textKey, nullptr,
                           nullptr, icon);
}
void contextMenu_addCheckVariableText(ContextMenu* menu, CMVisibleFn visible, void* visibleData, CMCodeFn code,
                                      void* codeData, CMTextFn textCallback, void* textData) {
    contextMenu_addElement(menu, CME_CHECK, visible, visibleData, code, codeData, textCallback, textData, nullptr,
                           nullptr, nullptr, nullptr);
}
void contextMenu_addTitle(ContextMenu* menu, const char* textKey) {
    contextMenu_addElement(menu, CME_TITLE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, textKey, nullptr,
                           nullptr, nullptr);
}
void contextMenu_addTitleCallback(ContextMenu* menu, CMTextFn textCallback) {
    contextMenu_addElement(menu, CME_TITLE, nullptr, nullptr, nullptr, nullptr, textCallback, nullptr, nullptr,
                           nullptr, nullptr, nullptr);
}
void contextMenu_addVariableTitle(ContextMenu* menu, CMTextFn textCallback) {
    contextMenu_addVariableTitleVisible(menu, nullptr, textCallback);
}
void contextMenu_addVariableTitleVisible(ContextMenu* menu, CMVisibleFn visible, CMTextFn textCallback) {
    contextMenu_addElement(menu, CME_VARIABLE_TITLE, visible, nullptr, nullptr, nullptr, textCallback, nullptr,
                           nullptr, nullptr, nullptr, nullptr);
}
void contextMenu_addVariableTitleEx(ContextMenu* menu, CMTextFn textCallback, CMTranslateFn translateFn) {
    contextMenu_addElement(menu, CME_VARIABLE_TITLE, nullptr, nullptr, nullptr, nullptr, textCallback, nullptr,
                           nullptr, nullptr, translateFn, nullptr);
}
void contextMenu_addDivider(ContextMenu* menu) { contextMenu_addDividerVisible(menu, nullptr); }
void contextMenu_addDividerVisible(ContextMenu* menu, CMVisibleFn visible) {
    contextMenu_addElement(menu, CME_DIVIDER, visible, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr);
}

// Drawn as given, with no low byte forced. contextMenu_clearColors only drops the flag, and the
// menu follows the window colour again from the next draw.
void contextMenu_setColors(ContextMenu* menu, uint32_t border, uint32_t fill) {
    if (!menu) return;
    menu->hasCustomColors = 1;
    menu->borderColor = border;
    menu->fillColor = fill;
}
void contextMenu_clearColors(ContextMenu* menu) {
    if (menu) menu->hasCustomColors = 0;
}
// Affects rows already in the menu, so call it after the last add. It takes hold on the next
// opening, and only for rows with a textCallback, since contextMenu_open asks translateCallback
// for those alone.
void contextMenu_setLiteralTexts(ContextMenu* menu) {
    if (!menu) return;
    for (ContextMenuElement* e : menu->elements) e->translateCallback = [](void*) { return 0; };
}

// Lays out a root or a sub-menu; it does not touch s_open or isOpenSubmenu, which its callers set.
// menu->data must be current before the call.
void contextMenu_open(ContextMenu* menu, float x, float y, int alignX, int alignY) {
    if (!menu) return;
    // Has to come before the rows are read, as it empties the profile the "&" letters are then
    // bound into.
    prepareProfile(menu);
    float widest = 0;
    // Every callback text is settled in this pass, so the next one can measure final strings and
    // find their "&" letters.
    for (int i = int(menu->elements.size()) - 1; i >= 0; --i) {
        ContextMenuElement* e = menu->elements[size_t(i)];
        if (!e->visible) e->visible = &contextMenu_alwaysAvailable;
        if (e->textCallback) {
            void* translateArg = e->translateData ? e->translateData : menu->data;
            // Zero from translateCallback means the text is shown as is; with no such callback the
            // text is taken as a message key.
            e->literalText = e->translateCallback ? !e->translateCallback(translateArg) : 0;
            const char* got = e->textCallback(e->textData ? e->textData : menu->data);
            e->hasText = got != nullptr;
            e->text = got ? (e->literalText ? got : translate(got)) : "";
        }
    }
    for (size_t i = 0; i < menu->elements.size(); ++i) {
        ContextMenuElement* e = menu->elements[i];
        const int state = rowState(menu, e);
        e->key = 0;
        // Hidden rows and rows without text, dividers among them, add no width and get no key.
        if (!e->hasText || state <= CM_HIDDEN) continue;
        float w = float(textWidthNoTranslate(e->text.c_str(), rowFont(e), 1, 1));
        if (e->icon) w += kIconSlot;
        widest = std::max(widest, w);
        const size_t amp = e->text.rfind('&');
        if (amp != std::string::npos && amp + 1 < e->text.size()) {
            e->key = static_cast<unsigned char>(e->text[amp + 1]);
            // A greyed row remembers its letter but is not bound, so pressing it counts as an
            // unhandled key and closes the menu. Bindings reflect the states at opening and are
            // not redone if a state changes later.
            if (state > CM_UNAVAILABLE_CHECKED) bindRowKey(menu, int(i), char(e->key));
        }
    }
    menu->height = menuHeight(menu);
    // The 40 covers kTextLeft before the text and the same again after it: a widest text of 100
    // gives a menu 140 wide.
    menu->width = widest + 40;
    x = std::max(x, 0.0f);
    y = std::max(y, 0.0f);
    // For alignY, 1 puts the bottom edge at y and 4 centres on it; for alignX, 3 puts the right
    // edge at x and 4 centres. Other values, such as the 2 and 0 used here, leave x and y as the
    // top left corner.
    if (alignY == 1) y -= menu->height;
    else if (alignY == 4) y -= menu->height / 2;
    if (alignX == 3) x -= menu->width;
    else if (alignX == 4) x -= menu->width / 2;
    x = std::max(x, 0.0f);
    y = std::max(y, 0.0f);
    int screenW = 0, screenH = 0;
    windowGetSize(&screenW, &screenH);
    // Pushed back from the right edge: on a screen 1024 wide, a menu 200 wide at x = 900 moves to
    // 824. One wider than the screen starts at 0. A size of zero skips the step.
    if (screenW > 0 && x + menu->width > float(screenW)) x = std::max(0.0f, float(screenW) - menu->width);
    if (screenH > 0 && y + menu->height > float(screenH)) y = std::max(0.0f, float(screenH) - menu->height);
    menu->x = x;
    menu->y = y;
    menu->box[0] = x;
    menu->box[1] = y;
    menu->box[2] = x + menu->width;
    menu->box[3] = y + menu->height + kMargin;
    // Sub-menus left open from an earlier showing are closed, so a menu starts with only its own
    // rows.
    contextMenu_closeChildren(menu);
}

void contextMenu_setAlign(void* data, ContextMenu* menu, float x, float y, int alignX, int alignY) {
    if (!menu) return;
    menu->data = data;
    // Showing the menu that is already open only swaps its data; it does not move, and its texts
    // and keys stay as they were.
    if (menu == s_open) return;
    if (s_open) {
        // The old tree is taken down by hand, because contextMenu_close would refuse while that
        // menu still has grace frames.
        popProfile(s_open);
        contextMenu_closeChildren(s_open);
    }
    s_open = menu;
    contextMenu_open(menu, x, y, alignX, alignY);
    // Keeps the click or key that brought the menu up from closing it on the first draw.
    menu->graceFrames = 2;
}

void contextMenu_displayAtMouseEx(ContextMenu* menu, void* data) {
    int x = 0, y = 0;
    mouseGetPos(&x, &y);
    contextMenu_setAlign(data, menu, float(x), float(y), 2, 0);
}
// Clears any data left from an earlier showing, so callbacks without data of their own receive
// null.
void contextMenu_displayAtMouse(ContextMenu* menu) { contextMenu_displayAtMouseEx(menu, nullptr); }
void contextMenu_display(void* data, ContextMenu* menu, float x, float y) {
    contextMenu_setAlign(data, menu, x, y, 2, 0);
}

void contextMenu_closeChildren(ContextMenu* menu) {
    if (!menu) return;
    for (ContextMenuElement* e : menu->elements) {
        // The flag is cleared before going deeper, so menus that refer back to each other do not
        // recurse forever; a menu listed under itself is skipped.
        if (!e->subMenu || !e->subMenu->isOpenSubmenu || e->subMenu == menu) continue;
        popProfile(e->subMenu);
        e->subMenu->isOpenSubmenu = 0;
        contextMenu_closeChildren(e->subMenu);
    }
}

void contextMenu_close() {
    // Only the root's grace frames are looked at, so a request may leave the menu open; callers
    // that depend on the result check s_open afterwards.
    if (!s_open || s_open->graceFrames > 0) return;
    ContextMenu* menu = s_open;
    contextMenu_closeChildren(menu);
    popProfile(menu);
    s_open = nullptr;
}

// Also needs a player entity, unlike contextMenu_openMenu, which reports the root regardless.
bool contextMenu_isOpen() { return svcEntities().playerExists() && s_open != nullptr; }
ContextMenu* contextMenu_openMenu() { return s_open; }

void contextMenu_activateSlot(int index) {
    ContextMenu* menu = s_open;
    // Down the chain of open sub-menus.
    for (bool deeper = true; menu && deeper;) {
        deeper = false;
        for (ContextMenuElement* e : menu->elements) {
            // Each round restarts with the rows of the sub-menu just found, so the index applies
            // to the deepest open menu, the one whose keys were bound last.
            if (e->subMenu && e->subMenu->isOpenSubmenu && e->subMenu != menu) {
                menu = e->subMenu;
                deeper = true;
                break;
            }
        }
    }
    if (!menu || index < 0 || index >= int(menu->elements.size())) return;
    ContextMenuElement* e = menu->elements[size_t(index)];
    // By key, a row with a sub-menu only opens it, even if it also has code; a mouse click on the
    // same row would run that code.
    if (e->subMenu) {
        openSubmenu(e->subMenu, menu->data, menu->x + menu->width, menu->y + 24.0f * float(index), true);
        return;
    }
    if (e->code) e->code(e->codeData ? e->codeData : s_open->data);
    contextMenu_close();
}

void contextMenu_update() {
    if (!svcEntities().playerExists() || !s_open) return;
    ContextMenu* menu = s_open;
    const int savedMode = getSpriteScaleMode();
    // The mode is put back after drawing so the change does not leak into whatever is drawn next.
    if (menu->unscaled) setSpriteScaleMode(1);
    const bool hover = drawMenu(menu, kMenuZ);
    if (menu->unscaled) setSpriteScaleMode(savedMode);
    // With the mouse over the tree it is claimed and the outside-click test below is skipped.
    if (hover) {
        uiMouseCaptured = 1;
        return;
    }
    if (mouseDown(kMouseButtonLeft) ||
        (!uiMouseCaptured && !mouseInputBlocked() && (mouseDownAny(kMouseButtonLeft) || mouseDownAny(kMouseButtonRight))))
        contextMenu_close();
}

void contextMenuResetForTests() {
    // Without this, the close below would be refused for a menu that was only just shown.
    if (s_open) s_open->graceFrames = 0;
    contextMenu_close();
}
