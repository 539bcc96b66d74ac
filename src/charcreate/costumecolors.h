// The costume editor's colours: the colour slot being edited (a part's four colours or the skin),
// colours linked across every part or given part by part, palette look-ups, and the colour panel
// with its tabs and palette grid.
#pragma once

#include <cstdint>

struct ColorPalette;
struct Entity;

struct CostumeColorState {
    int colorSlot = 0;  // 0-3 the part's colours, 4 the skin
    bool colorsLinked = true;
    uint32_t linkedColor1 = 0xFF1F1F1Fu;  // 31 grey
    uint32_t linkedColor2 = 0xFFE3E3E3u;  // 227 grey
};
CostumeColorState& costumeColors();
// Slot 0, linked, the default pair (31 and 227 grey).
void costumeColorsReset();
uint32_t costumeDefaultLinkedColor(int which);

uint32_t costumeColorGet(int slot, int mode);
void costumeColorSet(uint32_t colour, int mode);
void costumeApplyLinkedColors(Entity* e);
// Colour `index` of the first skin palette (slot 4) or first body palette; 0 when there is none.
uint32_t costumePaletteColor(int index, int slot);
int costumeBodyPaletteIndex(uint32_t colour);
int costumeSkinPaletteIndex(uint32_t colour);
// The first palette of the current origin set's body or skin palettes; none without one.
const ColorPalette* costumeBodyPalette();
const ColorPalette* costumeSkinPalette();
uint32_t costumePaletteEntry(const ColorPalette* palette, int index);
int costumePaletteSize(const ColorPalette* palette);
int costumePaletteIndex(const ColorPalette* palette, uint32_t colour);
bool costumePalettesEqual(const ColorPalette* a, const ColorPalette* b);

// The panel, one frame; fraction (0..1) is the side panel's open fraction.
void costumeColorPanel(int mode, float x, float y, float fraction);
// The palette grid; the colour picked this frame or 0.
uint32_t costumePaletteGrid(float x, float y, float fraction, const ColorPalette* palette, uint32_t current,
                            bool enabled);
// The link button of the side panel at (x, y); true when it was clicked.
bool costumeLinkButton(float x, float y, float z, float scale);
// Toggles linking (the link button's click).
void costumeToggleLinked();

void costumeColorsResetForTests();
