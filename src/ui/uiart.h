// What the drawing modules (frames, buttons, bars, cursor) ask of the art and of text: interface
// images by name through the atlas, and the measuring and printing of the UI font set, which
// its own module installs. Unset text members measure 0 and print nothing.
#pragma once

#include <cstdint>

struct AtlasTex;

// The atlas's image for the name (".tga" optional); its stand-in for unknown names.
AtlasTex* uiArt(const char* name);
AtlasTex* uiArtWhite();
// An image's size in pixels (0 for none), and the factor that stretches it over a length.
float artWidth(const AtlasTex* tex);
float artHeight(const AtlasTex* tex);
float artStretchX(float length, const AtlasTex* tex);  // 0 for art of no width
float artStretchY(float length, const AtlasTex* tex);
// Replaces the atlas lookup (null: the atlas again); tests give images of exact sizes.
using UiArtLookupFn = AtlasTex* (*)(const char* name);
void uiArtSetLookup(UiArtLookupFn lookup);

// The fonts the drawing modules name.
inline constexpr int kUiFontDefault = 0;
inline constexpr int kUiFontTitle = 1;
inline constexpr int kUiFontDemi9 = 2;
inline constexpr int kUiFontSmall = 3;
// The creation and economy screens' faces by role: demibold 12 and 18, the title face at 18, 12
// and 9, the sans face at 12 and 18.
inline constexpr int kUiFontDemi12 = 4;
inline constexpr int kUiFontDemi18 = 5;
inline constexpr int kUiFontTitle18 = 6;
inline constexpr int kUiFontTitle12 = 7;
inline constexpr int kUiFontTitle9 = 8;
inline constexpr int kUiFontSans12 = 9;
inline constexpr int kUiFontSans18 = 10;

// Print flags.
inline constexpr int kUiPrintCentreX = 1;
inline constexpr int kUiPrintCentreY = 2;
inline constexpr int kUiPrintCentre = 3;

struct UiTextSeam {
    float (*width)(int font, float scale, const char* text) = nullptr;
    float (*height)(int font, float scale) = nullptr;
    // Colours top and bottom; the text is shown as given (the caller translated it).
    void (*print)(int font, float x, float y, float z, float xScale, float yScale, int flags, uint32_t top,
                  uint32_t bottom, const char* text) = nullptr;
    // The font's outline flag (value 4) off or on again.
    void (*setOutline)(int font, bool on) = nullptr;
};
void uiTextSetSeam(const UiTextSeam& seam);
const UiTextSeam& uiTextSeam();
float uiTextWidth(int font, float scale, const char* text);
float uiTextHeight(int font, float scale);
void uiTextPrint(int font, float x, float y, float z, float xScale, float yScale, int flags, uint32_t top,
                 uint32_t bottom, const char* text);
void uiTextOutline(int font, bool on);
