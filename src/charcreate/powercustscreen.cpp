/*
 * Draws and runs the power customisation screens: set tabs that open into power rows, colour
 * swatches, a palette panel and the preview character. Each frame powerCustMenu refreshes the
 * selector mirrors from the entity's customisation, draws them, and turns clicks into changes to
 * that customisation or to the shared edit state. Edits that affect the preview go through
 * changed(), which rebuilds it and marks the price stale. Animation progress lives in maps keyed
 * by definition pointer, so it outlasts a frame. powerCustScreenInstall has to run first; after
 * that powerCustNavEnter prepares the model before drawing and powerCustNavLeave clears the
 * preview.
 */
#include "charcreate/powercustscreen.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "anim/seqinst.h"
#include "anim/seqstate.h"
#include "app/mainloop.h"
#include "charcreate/costumecolors.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumesave.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/powercustmodel.h"
#include "charcreate/powercustpreview.h"
#include "charcreate/previewcamera.h"
#include "charcreate/spritehelpers.h"
#include "charcreate/tailor.h"
#include "character/chareval.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/powercust.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/costumemenu.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entpowercust.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "graphics/gfxframe.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollselector.h"
#include "widgets/uiselectors.h"

namespace {

PowerCustScreenState g_screen;

// Screen state of one set. The selector holds raw pointers to the SelectorPower objects, so these
// are held by unique_ptr: growing the vector moves the owners but not the objects.
struct SetPanel {
    float open = 0;
    float scroll = 0;
    SelectionEntry tab{};
    SelectorPowerSet selector;
    std::vector<std::unique_ptr<SelectorPower>> powers;
};
// Animated sizes of one power's row: opening runs from 0 to 40 and width from 250 to 300 as the
// power becomes selected.
struct PowerRow {
    float opening = 0;
    float width = 250;
    SelectionEntry tab{};
};
// A std::map never moves its nodes, so the address of a panel's selector stays good while other
// sets are added. The back maps and SelectorPower::set depend on that.
std::map<const BasePowerSet*, SetPanel> g_sets;
std::map<const BasePower*, PowerRow> g_powers;
// Ways back from a selector to its definition, for the editor hooks, which are handed only the
// selector.
std::map<const SelectorPowerSet*, const BasePowerSet*> g_setBack;
std::map<const SelectorPower*, const BasePower*> g_powerBack;
SelectionEntry g_hide{}, g_save{}, g_load{}, g_match[2]{};

void toScreen(float* x, float* y) { scaleToScreen(x, y, true); }

// Index into the per-menu arrays of the edit state (openSet, selected, squeeze). A current menu
// outside the range gives 0, so the index is usable whatever menu is up.
int menuIndex() {
    const int m = menuCurrent();
    return m >= MENU_POWER_CUST && m < MENU_POWER_CUST + kPowerCustMenuCount ? m - MENU_POWER_CUST : 0;
}

Entity* editEntity() { return costumeEditEntity(); }

// Compares category pointers, so both sides must come from the same loaded definitions; a null set
// or category never matches.
bool categoryIs(const BasePowerSet* set, const PowerCategory* cat) { return set && cat && set->pcatParent == cat; }

bool categoryNamed(const BasePowerSet* set, const char* name) {
    return set && set->pcatParent && set->pcatParent->pchName && nocase::equal(set->pcatParent->pchName, name);
}

// An entry with a null or empty token, or the word "None" in any letter case, counts as having no
// theme.
bool hasTheme(const PowerCustomization* entry) {
    return entry && entry->pchToken && *entry->pchToken && !nocase::equal(entry->pchToken, "None");
}

// Steps v towards target by at most rate and stops exactly on it: from 35 towards 40 at rate 10
// gives 40, not 45. The exact stop matters because setPanel tests for a height of 0.
float toward(float v, float target, float rate) {
    return v < target ? std::min(target, v + rate) : std::max(target, v - rate);
}

// The selector's mirror of a set, kept in step with the model's themes.
SetPanel& panelOf(Entity* e, const BasePowerSet* set) {
    // Runs for each listed set on each frame, so whatever a selector holds is overwritten from the
    // model. A choice made in a theme bar lasts only if it is written back to the model in the
    // same frame.
    SetPanel& p = g_sets[set];
    g_setBack[&p.selector] = set;
    p.selector.name = set->pchName;
    p.selector.themes.clear();
    if (const PowerCustSetThemes* t = powerCust_SetThemes(set)) {
        p.selector.themes = t->tokens;
        p.selector.theme = t->common;
    }
    // The objects are made anew only when the number of powers differs; otherwise they are reused,
    // which keeps their addresses steady from frame to frame.
    if (p.powers.size() != size_t(eaSize(&set->ppPowers))) {
        p.powers.clear();
        for (int i = 0; i < eaSize(&set->ppPowers); ++i) p.powers.push_back(std::make_unique<SelectorPower>());
    }
    p.selector.powers.clear();
    for (int i = 0; i < eaSize(&set->ppPowers); ++i) {
        const BasePower* bp = set->ppPowers[i];
        SelectorPower* sp = p.powers[size_t(i)].get();
        g_powerBack[sp] = bp;
        sp->name = bp ? bp->pchName : nullptr;
        sp->set = &p.selector;
        sp->themes.clear();
        // Stays at the original value unless the entry's token names one of the power's themes, so
        // a token that matches nothing is shown as the original look.
        sp->theme = kSelectorOriginalValue;
        const PowerCustomization* entry = bp ? powerCust_Find(e, bp) : nullptr;
        for (int t = 0; bp && t < eaSize(&bp->ppCustomFX); ++t) {
            const PowerCustomFX* fx = bp->ppCustomFX[t];
            // One theme is pushed for each ppCustomFX slot, even a null one, so that a theme index
            // is also an index into ppCustomFX. powerRow relies on this when it turns the choice
            // back into a token.
            sp->themes.push_back({fx ? fx->pchToken : "", false});
            if (hasTheme(entry) && fx && fx->pchToken && nocase::equal(fx->pchToken, entry->pchToken)) sp->theme = t;
        }
        p.selector.powers.push_back(sp);
    }
    return p;
}

// To be called after the model or the selection has been altered, not before: the preview timeline
// is built at once from what they hold then.
void changed() {
    powerCustRebuildPreview();
    powerCustEdit().priceDirty = true;
}

// Compares the customisation from before the edit with the current one. It reads e->powerCust, so
// e must not be null; setList asks for prices only when it has an entity with a positive dbId.
int priceOfSet(Entity* e, const BasePowerSet* set) {
    return powerCust_SetCost(e, set, powerCustEdit().preEdit, e->powerCust, nullptr);
}
int priceOfPower(Entity* e, const BasePower* power) {
    return powerCust_PowerCost(e, power, powerCustEdit().preEdit, e->powerCust, nullptr);
}

void printPrice(int price, float x, float y) {
    toScreen(&x, &y);
    // Red for a change that costs something, white for "(+0)".
    const uint32_t c = price > 0 ? 0xFF0000FFu : 0xFFFFFFFFu;
    uiTextPrint(kUiFontDefault, x, y, 5003, 0.8f, 0.8f, 0, c, c, ("(+" + std::to_string(price) + ")").c_str());
}

// Palette for the power's current theme, found by name among the current origin's power colours.
// Null when the power has no theme or the origin has no such palette; colourPanel then fades out
// and offers no colours.
const ColorPalette* paletteOf(Entity* e, const BasePower* power) {
    const PowerCustomFX* theme = power ? powerCust_Theme(e, power) : nullptr;
    if (!theme) return nullptr;
    // A theme that names no palette uses the one called "CustomPowerDefault".
    const char* name = theme->pchPalette && *theme->pchPalette ? theme->pchPalette : "CustomPowerDefault";
    const CostumeOriginSet* origin = costumeCurrentOrigin();
    for (int i = 0; origin && i < eaSize(&origin->powerColors); ++i)
        if (origin->powerColors[i]->name && nocase::equal(origin->powerColors[i]->name, name))
            return origin->powerColors[i];
    return nullptr;
}

// Puts red in the lowest byte, the order the palette grid works with: {16, 32, 48, 255} becomes
// 0xFF302010. The sprites in swatch want red in the highest byte instead, so the two packings are
// not interchangeable.
uint32_t packed(const uint8_t c[4]) {
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

void swatch(Entity* e, int menu, const BasePower* power, const PowerCustomization* entry, int slot, float x, float y,
            int index) {
    // A power without a theme draws no colour here, but its box still reacts to the mouse and a
    // click still selects the power.
    const bool themed = hasTheme(entry);
    const uint8_t* c = entry ? (slot == 1 ? entry->color1 : entry->color2) : nullptr;
    float sx = x, sy = y;
    toScreen(&sx, &sy);
    float xs = 1, ys = 1;
    calcScreenScale(&xs, &ys);
    CBox box;
    // The box is 24 by 24 units before scaling, centred on the swatch, and is built from
    // coordinates already converted to the screen.
    cornerBoxFromScreen(&box, sx - 12 * xs, sy - 12 * ys, 24 * xs, 24 * ys);
    const bool over = mouseCollision(&box);
    const bool held = over && mouseDown(0);
    if (over) {
        // Sounds only when the pointer comes to a different swatch. Without the stored index it
        // would sound on each frame of hovering.
        if (g_screen.hoveredSwatch != index) creatorPlaySound("N_PopHover");
        g_screen.hoveredSwatch = index;
    }
    const float size = held ? 0.874f : over ? 0.92f : 0.75f;
    const PowerCustEditState& edit = powerCustEdit();
    const bool selected = edit.selected[menu] == power;
    if (themed && c) {
        const uint32_t rgba = uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | 0xFFu;
        // The fourth byte marks whether a colour was ever chosen. It is not used as opacity: the
        // swatch is always drawn with alpha 0xFF.
        const bool set = c[3] != 0;
        // Frames the active slot on the selected power. With a match mode on and some power
        // selected, it frames that slot on the other themed powers too, since a colour pick is
        // then not meant for one power alone.
        if (set && edit.colorSlot == slot && (selected || (edit.selected[menu] && edit.matchMode != 0))) {
            displaySpriteAnchored(0xFFFFFFFFu, uiArt("costume_color_selected_square"), sx, sy, 5004, xs, ys, 1, 1);
            displaySpriteAnchored(0xFFFFFFFFu, uiArt("costume_color_selected_3d_square"), sx, sy, 5004, xs, ys, 1, 1);
        }
        displaySpriteAnchored(rgba, uiArt("costume_color_ring_background_square"), sx, sy, 5003, size * xs, size * ys,
                              1, 1);
    }
    if (mouseClickHit(&box, 0)) powerCustClickSwatch(e, menu, power, slot);
}

// One power's row at y; returns its height.
float powerRow(Entity* e, int menu, const BasePower* power, SelectorPower* sp, float y, bool prices, int index) {
    PowerRow& row = g_powers[power];
    const bool selected = powerCustEdit().selected[menu] == power;
    // With a TIMESTEP of 1 the row opens in four frames (40 / 10) and widens in five (50 / 10).
    const float rate = 10 * TIMESTEP;
    row.opening = toward(row.opening, selected ? 40.0f : 0.0f, rate);
    row.width = toward(row.width, selected ? 300.0f : 250.0f, rate);
    const PowerCustomization* entry = powerCust_Find(e, power);
    // Each row takes two consecutive indices, so the first slot of row 3 is 6 and the second 7,
    // and moving between the two counts as a new hover.
    swatch(e, menu, power, entry, 1, 368, y, 2 * index);
    swatch(e, menu, power, entry, 2, 393, y, 2 * index + 1);
    if (prices) printPrice(priceOfPower(e, power), 295, y + 5);
    row.tab.name = power->pchDisplayName;
    row.tab.pictures[0] = power->pchIconName;
    const char* shown = localizedPrintf(power->pchDisplayName ? power->pchDisplayName : "");
    const int flags = kSelTipLeft | (std::strlen(shown) > 25 ? kSelSmallLabel : 0);
    float tx = 190, ty = y;
    toScreen(&tx, &ty);
    if (drawSelectionTab(&row.tab, selected, tx, ty, 5002, 330, 0.7f, flags, 1, 0) == kCreatorClicked)
        powerCustClickPower(e, menu, power);
    // The theme bar appears as soon as the row starts to open and grows with it, f going from 0 to
    // 1. It is also drawn while a deselected row closes.
    if (row.opening > 0 && sp) {
        const float f = row.opening / 40;
        float by = y + 40;
        float bx = 205;
        toScreen(&bx, &by);
        (void)bx;
        if (powerThemeBar(sp, by, 0.7f * f, f * row.width)) {
            PowerCustomization* own = powerCust_Find(e, power);
            const int t = sp->theme;
            // An index outside ppCustomFX, such as the original value, passes a null token, which
            // stands for no theme. When the power has no entry nothing is stored, and the next
            // panelOf resets the selector.
            if (own) powerCust_SetToken(own, t >= 0 && t < eaSize(&power->ppCustomFX) ? power->ppCustomFX[t]->pchToken : nullptr);
            // One power has been given its own theme, so the set can no longer claim a common one.
            if (PowerCustSetThemes* st = powerCust_SetThemes(power->psetParent)) st->common = kPowerCustThemeMixed;
            changed();
        }
    }
    // The height includes the opening, so the rows below slide down: 40 when closed, 80 when fully
    // open.
    return 40 + row.opening;
}

// The open set's panel below its tab at top; returns its open height.
float setPanel(Entity* e, int menu, const BasePowerSet* set, SetPanel& p, float top, float room, bool prices) {
    const int n = eaSize(&set->ppPowers);
    // 40 for each power, 40 for the set's theme bar and 40 for the one row that may be open: five
    // powers give 280.
    const float full = 40.0f * float(n) + 80;
    const bool open = powerCustEdit().openSet[menu] == set;
    p.open = toward(p.open, open ? full : 0.0f, 40 * TIMESTEP);
    // The panel keeps drawing while it closes and leaves here only at height 0. The scroll is
    // cleared then, so a reopened set starts at its top. This return comes before the clipper
    // push, so push and pop stay paired.
    if (p.open <= 0) {
        p.scroll = 0;
        return 0;
    }
    float cx = 0, cy = top - 20;
    toScreen(&cx, &cy);
    float xs = 1, ys = 1;
    calcScreenScale(&xs, &ys);
    CBox clip;
    // Clips to the animated height rather than the full one, so rows are uncovered as the panel
    // grows and do not draw over the tabs below.
    cornerBoxFromScreen(&clip, cx, cy, 500 * xs, p.open * ys);
    clipperPushCorners(&clip);
    float bx = 205, by = top;
    toScreen(&bx, &by);
    (void)bx;
    if (powersetThemeBar(&p.selector, by)) changed();
    // What can scroll is the rows plus the open row's 40; the theme bar stays in place above them.
    const float content = full - 40;
    if (content > room && room > 0) {
        float sx = 395, sy = top + room / 2;
        toScreen(&sx, &sy);
        // The knob runs from 1 at the top to -1 at the bottom. With content 440 and room 410 the
        // scroll range is 30, so a scroll of 15 gives 0, and the line that sets p.scroll turns 0
        // back into 15. The two formulas must remain inverses, or the list would drift without
        // being touched.
        const float position = 1 - 2 * std::clamp(p.scroll / (content - room), 0.0f, 1.0f);
        const float moved = drawScrollKnobBar(sx, sy, 5005, room, position);
        p.scroll = std::clamp((1 - moved) / 2 * (content - room), 0.0f, content - room);
    }
    float y = top + 40 - p.scroll;
    for (int i = 0; i < n; ++i) {
        const BasePower* power = set->ppPowers[i];
        // A null power takes no height, but i still advances, so the selectors in p.powers stay
        // matched to their powers.
        if (!power) continue;
        y += powerRow(e, menu, power, i < int(p.powers.size()) ? p.powers[size_t(i)].get() : nullptr, y, prices, i);
    }
    clipperPop();
    // The caller adds this to its y, which pushes the tabs of the sets below down as the panel
    // opens.
    return p.open;
}

void setList(Entity* e, int menu) {
    const std::vector<const BasePowerSet*> sets = powerCustMenuSets(e, menu);
    const int rows = int(sets.size());
    const bool anyOpen = powerCustEdit().openSet[menu] != nullptr;
    float& squeeze = g_screen.squeeze[menu];
    // While a set is open the tabs close up to leave it more room. At 0.1 for each TIMESTEP the
    // change takes about ten frames.
    squeeze = toward(squeeze, anyOpen ? 1.0f : 0.0f, 0.1f * TIMESTEP);
    const float es = powerCustRowScale(squeeze, rows);
    // Height left for the open panel's rows once the tabs are placed. Four sets fully squeezed
    // have scale 0.9, which leaves 560 - 180 = 380.
    const float room = 560 - es * 50 * float(rows);
    const bool prices = e && e->dbId > 0;
    float y = 135;
    for (const BasePowerSet* set : sets) {
        SetPanel& p = panelOf(e, set);
        const bool open = powerCustEdit().openSet[menu] == set;
        if (prices) printPrice(priceOfSet(e, set), 263.33f, y + 5);
        p.tab.name = set->pchDisplayName;
        float tx = 30, ty = y;
        toScreen(&tx, &ty);
        if (drawSelectionTab(&p.tab, open, tx, ty, 5000, 354, 0.8f * es, kSelTipLeft, 1, 0) == kCreatorClicked)
            powerCustClickSet(e, menu, set);
        const float full = 40.0f * float(eaSize(&set->ppPowers)) + 80;
        // 1 for a closed set and 0 for an open one, multiplied below by a quarter turn in radians.
        // p.open is still the height from the previous frame, because setPanel runs after the
        // indicator is drawn.
        const float turn = full > 0 ? 1 - p.open / full : 1;
        float ix = 30 + 330 * (0.9f + 0.1f * p.tab.fade), iy = y;
        toScreen(&ix, &iy);
        drawTabIndicator(ix, iy, 5001, 1, 1, turn * 1.5707964f);
        y += 50 * es;
        y += setPanel(e, menu, set, p, y, room, prices);
    }
}

void colourPanel(Entity* e, int menu) {
    const BasePower* selected = powerCustEdit().selected[menu];
    const ColorPalette* palette = selected ? paletteOf(e, selected) : nullptr;
    // Fades in two frames at a TIMESTEP of 1. The value is kept in g_screen, so the frame can go
    // on fading after the palette is gone.
    g_screen.colorFade = std::clamp(g_screen.colorFade + (palette ? 0.5f : -0.5f) * TIMESTEP, 0.0f, 1.0f);
    const float fade = g_screen.colorFade;
    float fx = 420, fy = 95;
    toScreen(&fx, &fy);
    drawDescriptionFrame(fx, fy, 5000, 253, 458, 0, fade, fade, 1, 0);
    const int alpha = int(255 * fade);
    float hx = 435, hy = 119;
    toScreen(&hx, &hy);
    uiTextPrint(kUiFontDefault, hx + 2, hy + 2, 5001, 1, 1, 0, colourWithAlpha(0x000000FFu, alpha),
                colourWithAlpha(0x000000FFu, alpha), localizedPrintf("ColorHeading"));
    uiTextPrint(kUiFontDefault, hx, hy, 5002, 1, 1, 0, colourWithAlpha(0xFFFFFFFFu, alpha),
                colourWithAlpha(0xFFFFFFFFu, alpha), localizedPrintf("ColorHeading"));
    const char* labels[2] = {"MatchColorsAcrossPowerset", "MatchColorsAcrossAllPowers"};
    const char* textures[2] = {"linkPowersetColorButton", "linkPowersColorButton"};
    // Button i stands for match mode i + 1, as mode 0 means no matching. These buttons respond
    // without a selected power as well.
    for (int i = 0; i < 2; ++i) {
        SelectionEntry& b = g_match[i];
        b.name = b.help = labels[i];
        b.pictures[0] = textures[i];
        b.pictures[1] = powerCustEdit().matchMode == i + 1 ? "icon_costume_colorbody_linked" : "icon_costume_colorbody";
        float bx = 440, by = 563 + 33.0f * float(i);
        toScreen(&bx, &by);
        if (drawCircularButton(&b, bx, by, 5002, 0.6f, 0xFFFFFFFFu, kCircleBase, nullptr) == kCreatorClicked)
            powerCustClickMatch(e, i + 1);
        uiTextPrint(kUiFontDefault, bx + 20, by + 5, 5002, 0.8f, 0.8f, 0, 0xFFFFFFFFu, 0xFFFFFFFFu,
                    localizedPrintf(labels[i]));
    }
    // The palette grid has no fade: it goes at once when there is no palette, while the frame
    // above is still fading out.
    if (!palette || !selected) return;
    const PowerCustomization* entry = powerCust_Find(e, selected);
    const uint8_t* c = entry ? (powerCustEdit().colorSlot == 1 ? entry->color1 : entry->color2) : nullptr;
    // An unset colour is passed as 0.
    const uint32_t current = c && c[3] ? packed(c) : 0;
    float gx = 555, gy = 140;
    toScreen(&gx, &gy);
    const uint32_t picked = costumePaletteGrid(gx, gy, 1, palette, current, true);
    // 0 means nothing was picked this frame. A pick is unpacked in the order packed() uses, and
    // its fourth byte is set to 255 so that the colour counts as set.
    if (picked) {
        const uint8_t rgba[4] = {uint8_t(picked), uint8_t(picked >> 8), uint8_t(picked >> 16), 255};
        if (powerCust_SetColor(e, rgba)) changed();
    }
}

// Run on each frame as well as on entry, so a change of zoom or camera offset takes effect without
// anything else asking for it.
void placeCamera() {
    const float distance = previewCamera().zoomedIn ? 13.5f : 20.5f;
    const float view[3] = {previewCamera().offset[0], 2.6f, distance};
    costumeCameraMove(view, false);
}

}  // namespace

PowerCustScreenState& powerCustScreen() { return g_screen; }

// Each row beyond the second takes 5% off at full squeeze: six rows give 1 - 4 * 0.05 = 0.8. One
// or two rows keep their size.
float powerCustRowScale(float squeeze, int rows) { return rows >= 3 ? 1 - squeeze * float(rows - 2) * 0.05f : 1; }

std::vector<const BasePowerSet*> powerCustMenuSets(Entity* e, int menu) {
    std::vector<const BasePowerSet*> out;
    const Character* c = e ? e->pchar : nullptr;
    const CharacterClass* cls = c ? c->characterClass : nullptr;
    const std::vector<const BasePowerSet*> sets = powerCust_OwnedSets(e);
    // Leaves out sets already listed, which can happen when several menu blocks name the same set,
    // and ignores further ones once kPowerCustMaxRows are in.
    auto add = [&out](const BasePowerSet* s) {
        if (out.size() < size_t(kPowerCustMaxRows) && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    };
    for (const BasePowerSet* s : sets) {
        // Menu 0 lists the class's primary and secondary sets and menu 1 the "Pool" and "Epic"
        // ones, both in the order they are owned.
        if (menu == 0 && cls &&
            (categoryIs(s, cls->pcat[kClassCategory_Primary]) || categoryIs(s, cls->pcat[kClassCategory_Secondary])))
            add(s);
        if (menu == 1 && (categoryNamed(s, "Pool") || categoryNamed(s, "Epic"))) add(s);
    }
    if (menu == 2) {
        // Menu 2 follows the order of the definition blocks, then the order of ownership inside a
        // block. A set must match both the block's category and one of its set names.
        for (int m = 0; m < eaSize(&g_PowerCustMenus.ppMenus); ++m) {
            const PowerCustMenu* block = g_PowerCustMenus.ppMenus[m];
            if (!block || !block->pchCategory) continue;
            // The hide condition is evaluated against the character. Without a character it is not
            // evaluated and the block stays.
            if (eaSize(&block->ppchHideIf) && c &&
                chareval_Eval("Defs/powercustomizationmenu.def", block->ppchHideIf, c))
                continue;
            for (const BasePowerSet* s : sets) {
                if (!categoryNamed(s, block->pchCategory)) continue;
                for (int i = 0; i < eaSize(&block->ppchSets); ++i)
                    if (block->ppchSets[i] && s->pchName && nocase::equal(block->ppchSets[i], s->pchName)) add(s);
            }
        }
    }
    return out;
}

float powerCustPanelHeight(const BasePowerSet* set) {
    // Uses find rather than [], so asking about a set that was never drawn returns 0 without
    // adding a panel for it.
    auto it = g_sets.find(set);
    return it == g_sets.end() ? 0 : it->second.open;
}

float powerCustPowerOpening(const BasePower* power) {
    auto it = g_powers.find(power);
    return it == g_powers.end() ? 0 : it->second.opening;
}

void powerCustClickSet(Entity*, int menu, const BasePowerSet* set) {
    PowerCustEditState& edit = powerCustEdit();
    // Opening or closing a set drops the menu's selected power, so the preview that changed()
    // builds below has nothing to play until a power is chosen.
    edit.selected[menu] = nullptr;
    if (edit.openSet[menu] == set) {
        edit.openSet[menu] = nullptr;
    } else {
        edit.openSet[menu] = set;
        creatorPlaySound("N_MenuExpand");
    }
    changed();
}

void powerCustClickSwatch(Entity*, int menu, const BasePower* power, int slot) {
    creatorPlaySound("N_SelectSmall");
    PowerCustEditState& edit = powerCustEdit();
    edit.colorSlot = slot;
    // Choosing the other slot of the selected power changes only where the next colour goes, so
    // the preview is not restarted. Unlike powerCustClickPower, a second click here does not
    // deselect.
    if (edit.selected[menu] != power) {
        edit.selected[menu] = power;
        changed();
    }
}

void powerCustClickPower(Entity*, int menu, const BasePower* power) {
    PowerCustEditState& edit = powerCustEdit();
    // Clicking the selected power again deselects it.
    edit.selected[menu] = edit.selected[menu] == power ? nullptr : power;
    changed();
}

void powerCustClickMatch(Entity* e, int button) {
    PowerCustEditState& edit = powerCustEdit();
    const int before = edit.matchMode;
    // Clicking the active button turns matching off. Colours are spread when going from 0 to 1 or
    // from any other mode to 2; going from 2 to 1 only narrows the mode and leaves the colours as
    // they are.
    edit.matchMode = before == button ? 0 : button;
    if ((before == 0 && edit.matchMode == 1) || edit.matchMode == 2) powerCust_MatchColors(e);
}

// Full preparation, done while edit.started is false. Themes, unset colours and the costume are
// settled first, and the preview is built only after them.
void powerCustMenuInit() {
    Entity* e = editEntity();
    const EntMovementServices& m = entSvcMovement();
    // The camera is turned only when both hooks are installed, as the new angle is worked out from
    // the current yaw: a yaw of 90.4 becomes 70.
    if (VTR_HOOK_INSTALLED(m, camEntYaw) && VTR_HOOK_INSTALLED(m, camEntTurn)) m.camEntTurn(std::round(m.camEntYaw()) - 20);
    previewCamera().rotating = false;
    placeCamera();
    powerCust_ComputeSetThemes(e);
    powerCust_RandomizeUnsetColors(e);
    powerCust_BuildSetThemeLists(e);
    if (e) costume_Apply(e);
    powerCustClearPreview();
    powerCustBuildPreview();
    PowerCustEditState& edit = powerCustEdit();
    edit.priceDirty = true;
    edit.matchMode = 0;
    // Makes later entries take the shorter path in powerCustNavEnter and keep the edit so far,
    // until the powerCustRefresh hook clears it.
    edit.started = true;
}

void powerCustNavEnter() {
    Entity* e = editEntity();
    const bool edit = creationLastTabMode == kNavEdit;
    if (!edit) {
        CostumeEditorState& editor = costumeEditor();
        // Creation can arrive here before the costume screen was ever entered. The costume is then
        // reset once, and the flag keeps a later entry from wiping the player's choices.
        if (!editor.costumeEntered) {
            costumeReset(true);
            editor.costumeEntered = true;
        }
        costumeMenuSelectForBody(true);
    }
    scrollSelectorsCloseAll();
    setGameState(2);
    if (powerCustEdit().started) {
        if (!edit) powerCust_RefreshSetThemes(e);
        if (e) costume_Apply(e);
    } else {
        powerCustMenuInit();
    }
    const Costume* c = e ? e->costume : nullptr;
    if (!edit && c) {
        // 0 female, 1 male, 2 huge against the costume's own body types (1, 0, 4).
        const int want[3] = {1, 0, 4};
        // The range test comes first, so want[bt] is read only for 0 to 2; any other body type
        // counts as a mismatch and selects the body again.
        const int bt = creation().bodyType;
        if (bt < 0 || bt > 2 || c->bodyType != want[bt]) costumeMenuSelectForBody(false);
    }
}

void powerCustNavLeave() {
    powerCustClearPreview();
    Entity* e = editEntity();
    Entity* cam = VTR_CALL_HOOK(entSvcMovement(), camEnt);
    // Both the edited entity and the camera entity are put back into the preview's resting state,
    // bits 11 and 47, after all other bits are cleared, so no power animation carries on into the
    // next screen. Either may be null or lack a sequencer.
    for (Entity* p : {e, cam})
        if (p && p->seq) {
            std::fill(std::begin(p->seq->state), std::end(p->seq->state), 0u);
            seqSetState(p->seq->state, 11);
            seqSetState(p->seq->state, 47);
        }
    setGameState(4);
}

void powerCustMenu() {
    const bool edit = creationLastTabMode == kNavEdit;
    // When the base reports true the rest of the frame is skipped, the preview tick included.
    if (drawCreationScreenBase(edit ? kNavEdit : kNavNew)) return;
    Entity* e = editEntity();
    const int menu = menuIndex();
    scrollSelectorDrawAll(32, 712);
    g_hide.name = g_hide.help = g_screen.interfaceHidden ? "ShowUIString" : "HideUIString";
    g_hide.pictures[0] = g_screen.interfaceHidden ? "showMenuButton" : "hideMenuButton";
    float hx = 200, hy = 710;
    toScreen(&hx, &hy);
    if (drawCircularButton(&g_hide, hx, hy, 5000, 1, 0xFFFFFFFFu, kCircleBase, nullptr) == kCreatorClicked)
        g_screen.interfaceHidden = !g_screen.interfaceHidden;
    // Hiding the interface takes away the lists, colours and file buttons only. The button that
    // brings it back, the preview and the navigation buttons are still handled.
    if (!g_screen.interfaceHidden) {
        float tx = 30, ty = 102;
        toScreen(&tx, &ty);
        uiTextPrint(kUiFontTitle, tx + 2, ty + 2, 5001, 1, 1, 0, 0x00000099u, 0x00000099u,
                    localizedPrintf("CustomizePowerString"));
        uiTextPrint(kUiFontTitle, tx, ty, 5002, 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, localizedPrintf("CustomizePowerString"));
        setList(e, menu);
        colourPanel(e, menu);
        float xs = 1, ys = 1;
        calcScreenScale(&xs, &ys);
        const float right = 1024;
        avatarRotateButtons(right - 159, 640, false, true);
        const float by = edit ? 700 : 712;
        g_save.name = g_save.help = "SaveString";
        g_save.pictures[0] = "savePowerCustButton";
        g_save.pictures[1] = "icon_costume_save";
        float sx = 820, sy = by;
        toScreen(&sx, &sy);
        if (drawCircularButton(&g_save, sx, sy, 5000, 1, 0xFFFFFFFFu, kCircleBase, nullptr) == kCreatorClicked)
            saveCostumeMenuOpen(MENU_POWER_CUST);
        g_load.name = g_load.help = "LoadString";
        g_load.pictures[0] = "loadPowerCustButton";
        g_load.pictures[1] = "icon_costume_load";
        float lx = 890, ly = by;
        toScreen(&lx, &ly);
        if (drawCircularButton(&g_load, lx, ly, 5000, 1, 0xFFFFFFFFu, kCircleBase, nullptr) == kCreatorClicked)
            start_menu(MENU_LOAD_POWER_CUST);
    }
    placeCamera();
    setGameState(2);
    int cost = 0;
    if (edit) {
        tailorPaymentApply();
        cost = tailorDrawFee(e, 1, 1);
    }
    // Comes before the tick, so the preview plays with the selection already brought in line.
    powerCust_SnapSelected(e);
    powerCustPreviewTick();
    drawNextBackButtons(0, 0, "BackString");
    // Only the last step of an edit takes payment. A message from tailorPaymentMessage disables
    // the button and becomes its label, and the extra !block test keeps a click from finishing the
    // edit in that case.
    if (edit && creationIsLastStep()) {
        if (cost > 0) tailorPaymentSwitch(tailorSession().costFlag);
        const char* block = tailorPaymentMessage(cost, tailorCurrency(e));
        if (drawNextBackButtons(1, block != nullptr, block ? block : "NextString") && !block) {
            tailorFinish();
            tailorSessionEnd(false);
        }
    } else {
        drawNextBackButtons(1, 0, "NextString");
    }
}

// True on the power customisation menus and on the screen that loads a saved customisation; it is
// handed to the graphics code as a hook.
bool powerCustEffectPreviewOn() {
    const int m = menuCurrent();
    return (m >= MENU_POWER_CUST && m <= MENU_POWER_CUST_INCARNATE) || m == MENU_LOAD_POWER_CUST;
}

void powerCustScreenInstall() {
    // The menus share one handler and one pair of enter and leave actions, in both navigation
    // modes; menuIndex tells them apart while drawing.
    for (int m = MENU_POWER_CUST; m <= MENU_POWER_CUST_INCARNATE; ++m) {
        menuSetHandler(m, &powerCustMenu);
        for (int mode : {kNavNew, kNavEdit}) creationSetStepActions(mode, m, nullptr, &powerCustNavEnter, &powerCustNavLeave);
    }
    // The current hooks are copied, changed and put back, so those installed by others stay in
    // force. The screen services below are treated the same way.
    SelectorEditorHooks sel = selectorEditorHooks();
    sel.applyPowersetTheme = [](SelectorPowerSet* set) {
        auto it = g_setBack.find(set);
        // A selector that panelOf never registered belongs to some other screen or test and is
        // ignored.
        if (it == g_setBack.end()) return;
        Entity* e = editEntity();
        // The common theme must be stored before powerCust_ApplySetTheme runs, as that call is
        // given only the entity and the set, not the chosen theme.
        if (PowerCustSetThemes* t = powerCust_SetThemes(it->second)) t->common = set->theme;
        powerCust_ApplySetTheme(e, it->second);
        changed();
    };
    sel.powerReset = [](SelectorPower* power) {
        auto it = g_powerBack.find(power);
        if (it == g_powerBack.end()) return;
        powerCust_RevertPower(editEntity(), it->second);
        changed();
    };
    selectorSetEditorHooks(sel);
    EntScreenServices screens = entSvcScreens();
    // Only marks the state as stale; the full preparation happens the next time a screen is
    // entered.
    screens.powerCustRefresh = [] { powerCustEdit().started = false; };
    entSvcSetScreens(screens);
    gfxUpperHooks().effectPreview = &powerCustEffectPreviewOn;
}

SelectorPowerSet* powerCustSetSelector(Entity* e, const BasePowerSet* set) {
    return set ? &panelOf(e, set).selector : nullptr;
}

// The back maps are keyed by addresses inside g_sets, so they have to be cleared with it. Pointers
// obtained from powerCustSetSelector are dangling after this.
void powerCustScreenResetForTests() {
    g_screen = PowerCustScreenState{};
    g_sets.clear();
    g_powers.clear();
    g_setBack.clear();
    g_powerBack.clear();
}
