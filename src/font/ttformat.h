// Text broken into lines of a given width: FormattedText, built in one go for wrapped labels,
// and TTWrappedText, the incremental breaker behind edit boxes. Both measure each character once
// with the drawing loop and break at the last space that fits, or inside a word wider than a line.
#pragma once

#include "font/ttglyph.h"

#include <cstdint>
#include <vector>

struct FormattedLine {
    const char16_t* start;  // into the block's text; a static empty string for the line after a final line feed
    int count;              // characters, a trailing space or line feed included
    int spaceLeft;          // width asked for minus width used, truncated
    int width;              // width used, truncated
};

struct FormattedText {
    char16_t* text;
    uint32_t capacity;  // characters
    int length;
    FormattedLine** lines;  // an entry may be null: an empty line
    int lineCount;
    int lineCapacity;
    float xScale, yScale;
    int width;
    uint16_t pointSize;
};

// One cache per text: rebuilt only when the scales, width or current font's size change.
struct FormattedTextCache {
    FormattedText* block = nullptr;
};

// Chat font settings applied while measuring (chatStyle arguments); null: none.
using TTChatStyleFn = void (*)(TTDrawContext* font, const void* settings);
void formattedTextSetChatStyle(TTChatStyleFn apply);

// The fixed style some numbered fonts carry (the chat layer installs it): applied to a text style
// (its flag bits and its four outline and shadow bytes) before text is laid out in that font.
using TTFontStyleFn = void (*)(TTDrawContext* style, int fontId);
void ttSetFontStyleOverride(TTFontStyleFn apply);
// The installed override for fontId applied to style; nothing when none is installed.
void ttApplyFontStyle(TTDrawContext* style, int fontId);

// Builds block (or a new one when null) from UTF-8 text: line i is at most widths[min(i, count - 1)]
// wide. Returns the block, or null (block left as it was) when there are no widths, or one that is 0.
FormattedText* formattedTextBuild(FormattedText* block, const char* text, TTDrawContext* font, float xScale,
                                  float yScale, const int* widths, int widthCount, const void* chatStyle);
void formattedTextDestroy(FormattedText* block);

FormattedTextCache* formattedTextCached(FormattedTextCache* cache, float xScale, float yScale, int width,
                                        const void* chatStyle, const char* text);
void formattedTextCacheClear(FormattedTextCache* cache);
// In the current font; the previous result of this call is destroyed first.
FormattedText* formattedTextCurrentFont(const char* text, int width, float scale);
void formattedTextDraw(float z, const FormattedText* block, float scale, float x, float y, float width);
int formattedTextHeight(const FormattedText* block, float scale);

// Whole-pixel advance of each character (0 for one that draws nothing, and for the second unit
// of a pair), in screen pixels on a screen-scaled interface.
void ttMeasureAdvances(TTDrawContext* font, float xScale, float yScale, const char16_t* text, int length,
                       std::vector<float>* out);

// The line one breaking step produced.
struct TTWrapCursor {
    const char16_t* start = nullptr;
    int count = 0;
    int widthAsked = 0;
    int widthUsed = 0;
    int widthLeft = 0;
    int lineHeight = 0;  // of the font at scale 1
    TTDrawContext* font = nullptr;
};

struct TTWrappedText {
    const char16_t* text = nullptr;
    int length = 0;
    int position = 0;
    TTWrapCursor cursor;
    TTDrawContext font;
    std::vector<float> advances;  // measured once per text; emptied to measure again
    uint8_t ownsText = 0;         // bit 0: text is freed (delete[]) with the record
};

TTWrappedText* ttWrappedTextCreate();
void ttWrappedTextDestroy(TTWrappedText* wrap);
void ttWrappedTextReset(TTWrappedText* wrap, const char16_t* text, int length);
void ttWrappedTextSetFont(TTWrappedText* wrap, const TTDrawContext* font);
// The next line, or null at the end, when the next character alone is wider than firstWidth,
// or for a line of no characters. otherWidth (0: none) is the width of the lines after it: a
// word too long for firstWidth that fits otherWidth gives an empty line first.
TTWrapCursor* ttWrappedTextNextLine(TTWrappedText* wrap, int firstWidth, int otherWidth, float scale);
