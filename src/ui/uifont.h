// The interface's font set (seventeen font files, sixteen chains, the UI font records), the
// current font and corner colours, and the print and text-size functions the interface calls.
#pragma once

#include "font/ttglyph.h"
#include "widgets/uibox.h"

#include <cstdarg>
#include <cstdint>

// Print flags.
inline constexpr int kPrintCenterX = 0x1;
inline constexpr int kPrintCenterY = 0x2;
inline constexpr int kPrintRaw = 0x4;          // the format is a printf format, not a message key
inline constexpr int kPrintNoVariant = 0x8;    // no alternate message variants, no player variant
inline constexpr int kPrintFit = 0x10;         // shrink to the maximum width
inline constexpr int kPrintAltVariant = 0x20;
inline constexpr int kPrintAltVariant2 = 0x40;

inline constexpr int kUiFontFileCount = 17;
inline constexpr int kUiFontChainCount = 16;
inline constexpr int kUiFontRecordCount = 42;

struct UiFontFileDef {
    const char* file;
    const char* face;      // collection face by family; null: the first
    uint32_t hinting;
    const char* excluded;  // characters the font never supplies
    const char* missing;   // console text when it fails to load; null: silent
};
extern const UiFontFileDef kUiFontFiles[kUiFontFileCount];

// The free face standing in for each row of kUiFontFiles when the game data's file is absent:
// scripts/install-fonts.sh copies it into "fonts/" under this neutral name.
struct UiFontStandIn {
    const char* file;
    const char* face;  // collection face by family; null: the first
};
extern const UiFontStandIn kUiFontStandIns[kUiFontFileCount];

struct UiFontRecordDef {
    const char* name;
    TTDrawContext* record;
};
extern const UiFontRecordDef kUiFontRecords[kUiFontRecordCount];

extern TTDrawContext defaultFont, bodyFont, titleFont, headingFont, monoFont, smallFont, computerFont;
extern TTDrawContext fontTitle9, fontTitle12Flat, fontTitle14, fontTitle18Scaled, fontTitle18Thick,
    fontTitle24Scaled;
extern TTDrawContext fontHeavy9, fontHeavy12, fontHeavy14, fontHeavy12Scaled, fontHeavy18Scaled;
extern TTDrawContext fontDemi9, fontDemi9Alt, fontDemi9Scaled, fontDemi10, fontDemi10Scaled, fontDemi12Scaled,
    fontDemi14, fontDemi15Plain, fontDemi18Scaled, fontDemiAlt15, fontDemiLight12;
extern TTDrawContext fontSansBold12, fontSans12Scaled, fontNarrowBold12Scaled, fontNarrow10, fontPixel8;
extern TTDrawContext fontGothic9, fontGothic9Scaled, fontGothic12, fontGothic14, fontGothic18, fontGothicBold12,
    fontGothicBold14, fontGothicBold18;

// Builds the set once; later calls do nothing.
void fontsLoad();
TTFontManager* uiFontManager();  // null before fontsLoad
// The chain by its table name ("chainTitle"), null when unknown or not built.
TTFontChain* uiFontChain(const char* name);
TTFont* uiFontFile(int index);  // null when that file failed to load
// Frees the set (tests).
void fontsUnloadForTests();

// Current font and colours.
void fontSet(TTDrawContext* record);
// The current font; defaultFont while none was set.
TTDrawContext* fontGet();
void fontColor(uint32_t top, uint32_t bottom);
uint32_t fontColorTop();
uint32_t fontColorBottom();
void fontGetColors(uint32_t out[4]);
void fontItalic(int on);
void fontBold(int on);
void fontOutline(int on);
void fontDropShadow(int on);
void fontSetDefaultColors(uint32_t top, uint32_t bottom);

// Printing. Formats are message keys (or printf formats with kPrintRaw) from our own code only:
// text from a server or a player goes through printTextRaw.
void fontPrintCore(const char* format, float x, float y, float z, float xScale, float yScale, float maxWidth,
                   int flags, va_list args);
void printText(float x, float y, float z, float xScale, float yScale, const char* format, ...);
void printTextWithFlags(int flags, float x, float y, float z, float xScale, float yScale, const char* format, ...);
void printTextFlags(float x, float y, float z, float xScale, float yScale, const char* format, ...);
void printTextEx(float x, float y, float z, float xScale, float yScale, int flags, const char* format, ...);
void printTextFit(float x, float y, float z, float xScale, float yScale, float maxWidth, int flags,
                  const char* format, ...);
// The text drawn as it is (never translated or formatted); flags as above, kPrintRaw implied.
void printTextRaw(float x, float y, float z, float xScale, float yScale, int flags, const char* text);
// The flags with the controlled player's message variant added (none with kPrintNoVariant).
int fontPlayerVariantFlags(int flags);

// Text sizes, in reference units unless stated.
int textWidth(TTDrawContext* font, float xScale, float yScale, const char* format, ...);
int textWidthNoTranslate(const char* text, TTDrawContext* font, float xScale, float yScale);
int textAdvanceWidth(TTDrawContext* font, float xScale, float yScale, const char* format, ...);  // drawing pixels
float textScaleToFit(TTDrawContext* font, float width, const char* format, ...);
void textBounds(int flags, TTDrawContext* font, CBox* box, float xScale, float yScale, const char* format, ...);
void textBoundsRaw(int flags, TTDrawContext* font, CBox* box, float xScale, float yScale, const char* text);
float textHeight(TTDrawContext* font, float xScale, float yScale, const char* format, ...);
int msgKeyMatches(const char* key, const char* text);
int msgKeyContains(const char* key, const char* text);
