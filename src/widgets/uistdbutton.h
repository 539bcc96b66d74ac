// The standard push button: a pill of three stretched pieces, each four stacked images, with a
// centred label; it pulses while hovered, shrinks while held and fades when disabled. Also the
// colour brightening and the triangle pulse the buttons use.
#pragma once

#include <cstdint>

#include "core/language/menumessages.h"  // the skin numbers

struct CBox;
struct AtlasTex;

// Results.
inline constexpr int kStdButtonNothing = 0;
inline constexpr int kStdButtonHover = 1;
inline constexpr int kStdButtonHeld = 2;
inline constexpr int kStdButtonClicked = 3;
inline constexpr int kStdButtonClickedDisabled = 4;

// Flags.
inline constexpr int kStdButtonDisabled = 1 << 0;
inline constexpr int kStdButtonDimmed = 1 << 2;

// Centred on (x, y) in reference units; text may be null.
int drawStdButton(float x, float y, float z, float width, float height, uint32_t colour, const char* text,
                  float textScale, int flags);
int drawStdButtonTopLeft(float z, uint32_t colour, float textScale, float left, float top, float width, float height,
                         const char* text, int flags);
// The body alone, its top-left corner at (left, top), in reference units.
void drawStdButtonRest(uint32_t colour, float left, float top, float z, float minWidth, float height);

// UI skins.
inline constexpr int kUiSkinTutorial = kUiSkinRoreduzaro;
struct Entity;
// The skin for an entity, by the map's interface-skin setting and the entity's player record.
int entGetUISkin(const Entity* e);

// Adds amount to red, green and blue, each kept in 0..255; alpha becomes 255.
void colorAddRGB(uint32_t* rgba, int amount);
// A triangle wave over period - 1 ticks into out; returns tick / (period - 1).
int pulseTriangle(int period, int tick, float* out);

// The texture drawn at the top clip entry in one colour, scaled (position mode 1) or in pixels.
void stdSprite(AtlasTex* tex, float x, float y, float z, float xs, float ys, uint32_t rgba, bool pixels);

void stdButtonResetForTests();
