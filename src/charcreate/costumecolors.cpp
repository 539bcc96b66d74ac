// Costume colours: palette look-ups from the current origin set, the slot and link state, and the
// colour panel. A palette colour becomes a costume colour by truncating each channel, alpha 255.
#include "charcreate/costumecolors.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/mainloop.h"
#include "charcreate/costumemodel.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/spritehelpers.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/costumemenu.h"
#include "entity/entity.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"

namespace {

// Keeps the colour-editing state and turns clicks in the palette grid into colours on the edited
// costume. Each frame costumeColorPanel first settles which slot is edited, takes the matching
// palette from the current origin set, runs the grid, and hands a non-zero pick to
// costumeColorSet, which writes it and applies the costume again. g_colors says which slot is
// edited and whether parts share one pair of colours; g_grid and g_panel only carry fades and
// hovers from frame to frame. The tabs run after the grid, so a slot changed by a tab click
// reaches the grid on the next frame.
constexpr int kGridColumns = 10;
// Comes to 23 units, so a row of ten swatches is 230 units wide.
constexpr float kSwatchStep = 25 * 0.92f;
// Alpha sits in the top byte and is left out when colours are compared.
constexpr uint32_t kRgbMask = 0x00FFFFFFu;

CostumeColorState g_colors;

struct GridState {
    // The colours of the palette on show, copied: the palettes go when the costume menus are
    // reloaded, and the grid fades out its last palette after that.
    std::vector<uint32_t> shown;
    float fade = 0;
    // Index under the mouse last frame, -1 for none; kept so the hover sound plays on entering a
    // swatch and not on every frame over it.
    int hovered = -1;
};
GridState g_grid;

struct PanelState {
    int hoveredSwatch = -1;  // 0-3 part colours, 4 the skin
    float tabHighlight[2] = {};
};
PanelState g_panel;

// A costume colour (bytes red, green, blue, alpha from the lowest) as the sprite layer's
// 0xRRGGBBAA tint with the alpha given.
uint32_t tintOf(uint32_t colour, int alpha) {
    // The colour's own alpha is dropped. With alpha 128, 0xFF1F2F3F (red 3F, green 2F, blue 1F)
    // becomes 0x3F2F1F80.
    return (colour & 0xFFu) << 24 | (colour >> 8 & 0xFFu) << 16 | (colour >> 16 & 0xFFu) << 8 | uint32_t(alpha & 0xFF);
}

CostumePart* partOf(Costume* c, const char* bodyPart) {
    const int k = bodyPartIndexFromName(bodyPart);
    // Null for no costume, for a name that is no body part, and for a slot past the end of this
    // costume's parts, so callers need only the one test.
    return c && k >= 0 && k < eaSize(&c->parts) ? c->parts[k] : nullptr;
}

const ColorPalette* firstOf(ColorPalette* const* list) { return eaSize(&list) > 0 ? list[0] : nullptr; }

void applyEdited() {
    if (Entity* e = costumeEditEntity(); e && e->costume) costume_Apply(e);
}

void screenPoint(float* x, float* y) { scaleToScreen(x, y, true); }

CBox boxAt(float x, float y, float w, float h) {
    screenPoint(&x, &y);
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    // In the hit tests' own units: screen pixels are taken back under a pixel position mode.
    CBox box;
    // (x, y) is the centre. The position goes through scaleToScreen and the size through the
    // creator's scale, as in sprite(), so that hit area and picture stay together.
    cornerBoxFromScreen(&box, x - w * sx / 2, y - h * sy / 2, w * sx, h * sy);
    return box;
}

void sprite(const char* name, uint32_t colour, float x, float y, float z, float xs, float ys) {
    screenPoint(&x, &y);
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    displaySpriteAnchored(colour, uiArt(name), x, y, z, xs * sx, ys * sy, kAnchorCentre, kAnchorCentre);
}

// A tab of three pieces with its label; its highlight fades toward 1 while hovered or selected.
// 3 when clicked (never while disabled).
int tab(int which, const char* prefix, float x, float y, float fraction, bool selected, bool disabled, float width) {
    float& h = g_panel.tabHighlight[which];
    // y is the tab's top edge, so the centre lies half of the 30 unit height below it; both shrink
    // with the panel's open fraction.
    const CBox box = boxAt(x + width / 2, y + 15 * fraction, width, 30 * fraction);
    const bool over = !disabled && mouseCollision(&box);
    // Moves by half a unit per TIMESTEP: with a step of 1 it takes two frames from 0 to 1. The
    // clamp holds a selected tab at exactly 1.
    h = std::clamp(h + ((over || selected) ? 0.5f : -0.5f) * TIMESTEP, 0.0f, 1.0f);
    const uint32_t colour = colourWithAlpha(0xFFFFFFFFu, int(255 * fraction));
    char name[64];
    for (int piece = 0; piece < 3; ++piece) {
        std::snprintf(name, sizeof name, "%s_%d", prefix, piece);
        // The piece centres lie at 0.1, 0.5 and 0.9 of the width: 20, 100 and 180 for a tab 200
        // wide.
        sprite(name, colour, x + width * (0.1f + 0.4f * float(piece)), y + 15 * fraction, 5, 1, fraction);
    }
    // A click wins over a hover. For a disabled tab both tests fail before the mouse is asked, so
    // the result is 0.
    return !disabled && mouseClickHit(&box, kMouseButtonLeft) ? kCreatorClicked : over ? kCreatorHover : 0;
}

void label(const char* text, float x, float y, float h, float fraction) {
    // An unlit tab's label keeps a faint alpha of 50 and a fully lit one reaches 255, both scaled
    // down while the panel opens or closes.
    const int alpha = int((h * 205 + 50) * fraction);
    screenPoint(&x, &y);
    const uint32_t shadow = colourWithAlpha(0x000000FFu, alpha), white = colourWithAlpha(0xFFFFFFFFu, alpha);
    uiTextPrint(kUiFontSans12, x + 1, y + 1, 6, 1, 1, 0, shadow, shadow, text);
    uiTextPrint(kUiFontSans12, x, y, 6, 1, 1, 0, white, white, text);
}

// A swatch beside a tab label; true while the mouse is over it.
bool swatch(uint32_t colour, float x, float y, float fraction, bool highlighted) {
    // The hit area stays 20 units wide whether or not the swatch is drawn enlarged, so
    // highlighting does not change what the mouse hits.
    const CBox box = boxAt(x, y, 20, 20 * fraction);
    sprite("costume_color_ring_background_square", tintOf(colour, int(255 * fraction)), x, y, 6,
           highlighted ? 0.92f : 0.736f,
           (highlighted ? 0.92f : 0.736f) * fraction);
    return mouseCollision(&box);
}

}  // namespace

CostumeColorState& costumeColors() { return g_colors; }

uint32_t costumeDefaultLinkedColor(int which) { return which == 0 ? costumeColor(31, 31, 31) : costumeColor(227, 227, 227); }

void costumeColorsReset() {
    g_colors.colorSlot = 0;
    g_colors.colorsLinked = true;
    g_colors.linkedColor1 = costumeDefaultLinkedColor(0);
    g_colors.linkedColor2 = costumeDefaultLinkedColor(1);
}

const ColorPalette* costumeBodyPalette() {
    const CostumeOriginSet* origin = costumeCurrentOrigin();
    return origin ? firstOf(origin->bodyColors) : nullptr;
}

const ColorPalette* costumeSkinPalette() {
    const CostumeOriginSet* origin = costumeCurrentOrigin();
    return origin ? firstOf(origin->skinColors) : nullptr;
}

int costumePaletteSize(const ColorPalette* palette) { return palette ? eaSize(&palette->colors) : 0; }

uint32_t costumePaletteEntry(const ColorPalette* palette, int index) {
    // A null palette has size 0, so this range test also keeps the line below from reading through
    // null.
    if (index < 0 || index >= costumePaletteSize(palette)) return 0;
    return costumeMenu_ColorKey(palette->colors[index]);
}

int costumePaletteIndex(const ColorPalette* palette, uint32_t colour) {
    // Searches from the end, so of two equal entries the later index is returned. A colour that is
    // not in the palette gives 0, the same answer as a match on the first entry.
    for (int i = costumePaletteSize(palette) - 1; i >= 0; --i)
        if ((costumePaletteEntry(palette, i) & kRgbMask) == (colour & kRgbMask)) return i;
    return 0;
}

bool costumePalettesEqual(const ColorPalette* a, const ColorPalette* b) {
    // Identical pointers, two nulls included, need no comparison. A null palette also equals an
    // empty one, since both have size 0.
    if (a == b) return true;
    const int n = costumePaletteSize(a);
    if (n != costumePaletteSize(b)) return false;
    for (int i = 0; i < n; ++i)
        if (costumePaletteEntry(a, i) != costumePaletteEntry(b, i)) return false;
    return true;
}

uint32_t costumePaletteColor(int index, int slot) {
    // Any slot but the skin, the linked ones included, reads the body palette.
    return costumePaletteEntry(slot == kCostumeColorSlotSkin ? costumeSkinPalette() : costumeBodyPalette(), index);
}

int costumeBodyPaletteIndex(uint32_t colour) { return costumePaletteIndex(costumeBodyPalette(), colour); }
int costumeSkinPaletteIndex(uint32_t colour) { return costumePaletteIndex(costumeSkinPalette(), colour); }

uint32_t costumeColorGet(int slot, int mode) {
    Costume* c = costumeEditCostume();
    // The skin belongs to the costume as a whole, so neither the mode nor the current part matters
    // here.
    if (slot == kCostumeColorSlotSkin) return c ? c->skinColor : 0;
    const CostumeGeoSet* geo = costumeMenuGetCurrentPart(mode);
    if (geo && geo->bodyPartName && slot >= 0 && slot < 4) {
        const CostumePart* p = partOf(c, geo->bodyPartName);
        // With a current part its own colour is returned even while colours are linked; the linked
        // pair below answers only when there is no part.
        return p ? p->color[slot] : 0;
    }
    // Only two colours are linked, so slots 2 and 3 give 0, which the panel reads as no colour.
    if (!geo && g_colors.colorsLinked) return slot == 0 ? g_colors.linkedColor1 : slot == 1 ? g_colors.linkedColor2 : 0;
    return 0;
}

void costumeColorSet(uint32_t colour, int mode) {
    Entity* e = costumeEditEntity();
    Costume* c = e ? e->costume : nullptr;
    // Leaves before the linked pair is touched, so without a costume the pair keeps its old
    // values.
    if (!c) return;
    // The slot comes from the shared state and not from the caller, so a caller must set colorSlot
    // before calling.
    const int slot = g_colors.colorSlot;
    if (slot == kCostumeColorSlotSkin) {
        c->skinColor = colour;
    } else if (g_colors.colorsLinked) {
        // A linked change is stored in the pair first and then spread over the costume; slots 2
        // and 3 have no linked colour and change nothing here.
        if (slot == 0) g_colors.linkedColor1 = colour;
        if (slot == 1) g_colors.linkedColor2 = colour;
        costumeApplyLinkedColors(e);
    } else if (const CostumeGeoSet* geo = costumeMenuGetCurrentPart(mode); geo && geo->bodyPartName && slot >= 0 &&
                                                                          slot < 4) {
        // The geo set may name a second body part in colorLinked, which takes the same colour in
        // the same slot. A null name or a part the costume lacks is skipped.
        for (const char* name : {geo->bodyPartName, geo->colorLinked}) {
            CostumePart* p = name ? partOf(c, name) : nullptr;
            if (!p) continue;
            p->color[slot] = colour;
            // In the two recolour modes the second pair follows the first: a pick for slot 0 also
            // lands in slot 2, and one for slot 1 in slot 3.
            if (mode == kCostumeModeRecolour || mode == kCostumeModeRecolourAlt) {
                if (slot == 0) p->color[2] = colour;
                if (slot == 1) p->color[3] = colour;
            }
        }
    }
    costume_Apply(e);
}

void costumeApplyLinkedColors(Entity* e) {
    Costume* c = e ? e->costume : nullptr;
    if (!c) return;
    // Bounded by the costume's own count and by the array's real length, whichever is smaller.
    for (int k = 0; k < c->numParts && k < eaSize(&c->parts); ++k) {
        CostumePart* p = c->parts[k];
        // Two colours fill four slots: 0 and 2 share the first, 1 and 3 the second. This only
        // writes the values; the callers apply the costume afterwards.
        p->color[0] = p->color[2] = g_colors.linkedColor1;
        p->color[1] = p->color[3] = g_colors.linkedColor2;
    }
}

void costumeToggleLinked() {
    g_colors.colorsLinked = !g_colors.colorsLinked;
    Entity* e = costumeEditEntity();
    // Unlinking changes no colour: the parts keep what they wear and can then be edited one by
    // one.
    if (g_colors.colorsLinked) {
        if (const CostumeGeoSet* geo = costumeMenuGetCurrentPart(kCostumeModeScreen); geo && geo->bodyPartName)
            if (const CostumePart* p = partOf(e ? e->costume : nullptr, geo->bodyPartName)) {
                // Linking takes the current part's first two colours as the new pair before
                // painting, so that part's look spreads to the others. Without a current part the
                // former pair is used.
                g_colors.linkedColor1 = p->color[0];
                g_colors.linkedColor2 = p->color[1];
            }
        costumeApplyLinkedColors(e);
        applyEdited();
    }
}

bool costumeLinkButton(float x, float y, float z, float scale) {
    static SelectionEntry button{};
    // Read before the click is handled, so the icon shows the new state from the next frame, while
    // the label below reads the state again and changes at once.
    const bool linked = g_colors.colorsLinked;
    button.name = linked ? "unlinkColorsButton" : "linkColorsButton";
    button.pictures[0] = linked ? "icon_costume_colorbody_linked" : "icon_costume_colorbody";
    float sx = x, sy = y;
    screenPoint(&sx, &sy);
    const bool clicked = drawCircularButton(&button, sx, sy, z, 0.6f * scale, 0xFFFFFFFFu, 0, nullptr) == kCreatorClicked;
    if (clicked) costumeToggleLinked();
    label(localizedPrintf(g_colors.colorsLinked ? "LinkCostumeColorsString" : "UnlinkCostumeColorsString"), x + 20,
          y - 6, 1, 1);
    return clicked;
}

uint32_t costumePaletteGrid(float x, float y, float fraction, const ColorPalette* palette, uint32_t current,
                            bool enabled) {
    // Compares colours and not pointers, so a different palette with the same colours stays on
    // show without a fade.
    auto showing = [palette] {
        const int n = costumePaletteSize(palette);
        if (size_t(n) != g_grid.shown.size()) return false;
        for (int i = 0; i < n; ++i)
            if (costumePaletteEntry(palette, i) != g_grid.shown[size_t(i)]) return false;
        return true;
    };
    if (!showing()) {
        // The old palette fades out before the new one is copied in. With a step of 1 the fade
        // goes 0.5, 0 (copied here), 0.5, 1.
        g_grid.fade = std::max(0.0f, g_grid.fade - 0.5f * TIMESTEP);
        if (g_grid.fade == 0) {
            g_grid.shown.clear();
            for (int i = 0; i < costumePaletteSize(palette); ++i) g_grid.shown.push_back(costumePaletteEntry(palette, i));
        }
    } else {
        g_grid.fade = std::min(1.0f, g_grid.fade + 0.5f * TIMESTEP);
    }
    // Clicks count only at full fade and with the wanted palette on show; during a fade the
    // swatches may still be the former palette's.
    const bool settled = g_grid.fade == 1 && showing();
    const int alpha = int(255 * g_grid.fade);
    uint32_t picked = 0;
    int hovered = -1;
    for (int i = 0; i < int(g_grid.shown.size()); ++i) {
        const uint32_t colour = g_grid.shown[size_t(i)];
        // Swatch 23 falls in column 3 of row 2.
        const int column = i % kGridColumns, row = i / kGridColumns;
        // Column 0 is centred at x - 112.5 and column 9 at x + 94.5.
        const float sx = x - (112.5f - kSwatchStep * float(column));
        const float sy = y + kSwatchStep * float(row) * fraction;
        const CBox box = boxAt(sx, sy, kSwatchStep, kSwatchStep * fraction);
        const bool over = enabled && mouseCollision(&box);
        if (over) hovered = i;
        // Alpha is ignored here, and a colour that stands twice in the palette is marked twice.
        if (enabled && (colour & kRgbMask) == (current & kRgbMask)) {
            sprite("costume_color_selected_3d_square", colourWithAlpha(0xFFFFFFFFu, alpha), sx, sy, 7, 1, fraction);
            sprite("costume_color_selected_square", colourWithAlpha(0xFFFFFFFFu, alpha), sx, sy, 7.5f, 1, fraction);
        }
        const float size = over ? 0.92f : 0.736f;
        sprite("costume_color_ring_background_square", tintOf(colour, alpha), sx, sy, 6, size, size * fraction);
        if (over && settled && mouseClickHit(&box, kMouseButtonLeft)) {
            picked = colour;
            creatorPlaySound("N_SelectSmall");
        }
    }
    if (hovered >= 0 && hovered != g_grid.hovered) creatorPlaySound("N_PopHover");
    // Stored even when it is -1, so leaving a swatch and coming back plays the sound again.
    g_grid.hovered = hovered;
    return picked;
}

void costumeColorPanel(int mode, float x, float y, float fraction) {
    CostumeColorState& s = g_colors;
    const uint32_t faded = colourWithAlpha(0xFFFFFFFFu, int(255 * fraction));
    sprite("colorbase_top_0", faded, x + 150, y, 4, 1, fraction);
    sprite("colorbase_mid_0", faded, x + 150, y + 60 * fraction, 4, 1, fraction);
    sprite("colorframe_top_0", faded, x + 150, y, 4.5f, 1, fraction);
    sprite("colorframe_mid_0", faded, x + 150, y + 60 * fraction, 4.5f, 1, fraction);
    const CostumeGeoSet* part = costumeMenuGetCurrentPart(mode);
    // Linked colours or a part with fewer colours turn the second tab into the skin tab.
    const bool fourColours = !s.colorsLinked && part && part->numColor == 4;
    // The four-colour tab or the skin tab moves the edited slot first, so the tabs below agree.
    if (fourColours && s.colorSlot == kCostumeColorSlotSkin) s.colorSlot = 2;
    // Slots 2 and 3 have no tab without the four-colour tab, so the edit moves to the skin, whose
    // tab takes that place.
    if (!fourColours && (s.colorSlot == 2 || s.colorSlot == 3)) s.colorSlot = kCostumeColorSlotSkin;
    // Must follow the slot changes above, or the grid would offer the body palette for the skin or
    // the reverse.
    const ColorPalette* palette = s.colorSlot == kCostumeColorSlotSkin ? costumeSkinPalette() : costumeBodyPalette();
    const uint32_t current = costumeColorGet(s.colorSlot, mode);
    // The grid takes clicks only when a pick has somewhere to go: a colour already there, a
    // current part, or one of the two linked slots.
    const bool enabled = current != 0 || (part && part->bodyPartName) || (s.colorsLinked && s.colorSlot < 2);
    if (const uint32_t picked = costumePaletteGrid(x + 175, y + 50 * fraction, fraction, palette, current, enabled))
        costumeColorSet(picked, mode);
    // What the tabs show: palette colours only.
    uint32_t colours[4] = {};
    for (int i = 0; i < 4; ++i) {
        const uint32_t raw = part ? costumeColorGet(i, mode) : s.colorsLinked && i < 2 ? costumeColorGet(i, mode) : 0;
        // Snaps each raw colour to a palette entry; one that is not in the body palette is shown
        // as entry 0. The costume itself is not changed.
        colours[i] = costumePaletteColor(costumeBodyPaletteIndex(raw), 0);
    }
    int hovered = -1;
    // Second tab.
    const float secondX = x + 207;
    if (fourColours) {
        const bool selected = s.colorSlot == 2 || s.colorSlot == 3;
        if (tab(1, "colorframe_tab2", secondX, y, fraction, selected, false, 90) == kCreatorClicked) {
            creatorPlaySound("color");
            // Repeated clicks alternate between 2 and 3; coming from any other slot the first
            // click gives 2.
            s.colorSlot = s.colorSlot == 2 ? 3 : 2;
        }
        for (int i = 2; i < 4; ++i)
            if (swatch(colours[i], secondX + 55 + 22 * float(i - 2), y + 15 * fraction, fraction, s.colorSlot == i))
                hovered = i;
        label(localizedPrintf("Color34"), x + 252, y + 21, g_panel.tabHighlight[1], fraction);
    } else {
        if (tab(1, "colorframe_tab2", secondX, y, fraction, s.colorSlot == kCostumeColorSlotSkin, false, 90) ==
            kCreatorClicked) {
            s.colorSlot = kCostumeColorSlotSkin;
            // `part` was fetched earlier, so the first tab below still draws from it this frame.
            costumeEditor().pickedGeoSet = nullptr;
        }
        label(localizedPrintf("SkinColor"), x + 234, y + 21, g_panel.tabHighlight[1], fraction);
    }
    // First tab.
    const bool hasChoices = part && eaSize(&part->info) > 0;
    if (!hasChoices && !s.colorsLinked) {
        tab(0, "colorframe_tab1", x, y, fraction, false, true, 200);
        label(localizedPrintf("NothingSelected"), x + 45, y + 21, g_panel.tabHighlight[0], fraction);
    } else {
        const CostumeTexSet* choice = part ? costumeCurrentTexChoice(const_cast<CostumeGeoSet*>(part)) : nullptr;
        // One swatch is shown for an unlinked part with a single colour, with no named texture, or
        // with a texture whose name contains "skin". Linked colours show both swatches.
        const bool oneSwatch = !s.colorsLinked && (!part || !choice || !choice->texName1 ||
                                                   strstri(choice->texName1, "skin") || part->numColor == 1);
        // Slot 1 has no swatch in this case, so the edit falls back to slot 0.
        if (oneSwatch && s.colorSlot == 1) s.colorSlot = 0;
        const bool selected = s.colorSlot == 0 || s.colorSlot == 1;
        if (tab(0, "colorframe_tab1", x, y, fraction, selected, false, 200) == kCreatorClicked) {
            creatorPlaySound("color");
            // Goes from 0 to 1 when there are two swatches; from 1, the skin or the second pair it
            // goes to 0.
            s.colorSlot = s.colorSlot == 0 && !oneSwatch ? 1 : 0;
        }
        for (int i = 0; i < (oneSwatch ? 1 : 2); ++i)
            if (swatch(colours[i], x + 150 + 22 * float(i), y + 15 * fraction, fraction, s.colorSlot == i)) hovered = i;
        const char* text = s.colorsLinked  ? localizedPrintf("ColorsLinked")
                           : fourColours   ? localizedPrintf("Color12")
                           : part          ? localizedPrintf("Color", part->displayName ? localizedPrintf(part->displayName) : "")
                                           : localizedPrintf("Color", localizedPrintf("InvalidString"));
        label(text, x + 45, y + 21, g_panel.tabHighlight[0], fraction);
    }
    if (hovered >= 0 && hovered != g_panel.hoveredSwatch) creatorPlaySound("N_PopHover");
    g_panel.hoveredSwatch = hovered;
}

void costumeColorsResetForTests() {
    g_colors = CostumeColorState{};
    costumeColorsReset();
    g_grid = GridState{};
    g_panel = PanelState{};
}
