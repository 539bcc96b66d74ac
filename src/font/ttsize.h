// String sizes: measured with the drawing loop and cached by interned string, font, scale and
// boldness until the next frame past the ceiling or a change of the global scale; font line
// heights cached by chain and size for the whole run.
#pragma once

#include "font/ttglyph.h"

inline constexpr int kTTDimensionCeiling = 1024;

void ttFontGetStringDimensions(TTDrawContext* context, float xScale, float yScale, const char16_t* text,
                               int length, int* width, int* height, int* advance, int screenScale);
float ttFontGetStringBox(int length, const char16_t* text, TTDrawContext* context, float xScale, float yScale);
// Width and advance of a UTF-8 text.
void ttFontGetUTF8StringDimensions(TTDrawContext* context, float xScale, float yScale, const char* text,
                                   int* width, int* advance);
void ttSetGlobalScale(float x, float y);
float ttFontGetHeight(TTDrawContext* context, float xScale, float yScale);
// Empties the dimension cache now.
void ttFontFlushDimensions();
int ttFontDimensionCount();
