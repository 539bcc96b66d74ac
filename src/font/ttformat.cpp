/*
 * Breaks text into lines by measured character advances, for whole blocks and for a cursor that
 * yields one line at a time. Both take the same path: ttMeasureAdvances fills one advance per
 * UTF-16 unit, scan walks them until the width is used up, and lineEnd decides where the line
 * stops. Blocks and their lines come from two pools made on first use, and lines point into the
 * block's own text. Building also uses a process-wide advance list, so it must not run on two
 * threads at once.
 */
#include "font/ttformat.h"

#include "core/mempool.h"
#include "font/ttsize.h"
#include "font/ttutf.h"
#include "ui/screenscale.h"
#include "ui/uifont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

MemoryPool* s_textPool = nullptr;
MemoryPool* s_linePool = nullptr;
TTChatStyleFn s_chatStyle = nullptr;
TTFontStyleFn s_fontStyle = nullptr;
const char16_t kEmptyLine[1] = {0};

// No constructor runs on pool memory. formattedTextBuild reads the line count, capacity and
// pointers of a new block before setting them, so the memory has to start zeroed.
FormattedText* allocText() {
    if (!s_textPool) {
        s_textPool = createMemoryPool("createFormattedText", __FILE__, __LINE__);
        initMemoryPool(s_textPool, sizeof(FormattedText), 16);
    }
    return static_cast<FormattedText*>(mpAlloc(s_textPool));
}

FormattedLine* allocLine() {
    if (!s_linePool) {
        s_linePool = createMemoryPool("createFormattedLine", __FILE__, __LINE__);
        initMemoryPool(s_linePool, sizeof(FormattedLine), 512);
    }
    return static_cast<FormattedLine*>(mpAlloc(s_linePool));
}

// Returns the line records but keeps the pointer array for the next build. Null entries stand for
// lines that were skipped.
void freeLines(FormattedText* block) {
    for (int i = 0; i < block->lineCount; ++i)
        if (block->lines[i]) mpFree(s_linePool, block->lines[i]);
    block->lineCount = 0;
}

// The array grows 8, 16, 32 and so on. A null line is allowed and holds the place of a line left
// empty.
void addLine(FormattedText* block, FormattedLine* line) {
    if (block->lineCount == block->lineCapacity) {
        const int grown = std::max(8, block->lineCapacity * 2);
        block->lines = static_cast<FormattedLine**>(std::realloc(block->lines, sizeof(FormattedLine*) * size_t(grown)));
        block->lineCapacity = grown;
    }
    block->lines[block->lineCount++] = line;
}

struct AdvanceSink {
    float* advances;
    float lastX;
};

// The advance is how far the pen moved since the previous record: pen positions 7 and then 12
// store 7 and 5. Characters that bring no record keep the 0 they were given beforehand.
int keepAdvance(TTGlyphDrawRecord* r) {
    auto* sink = static_cast<AdvanceSink*>(r->user);
    sink->advances[r->index] = r->nextX - sink->lastX;
    sink->lastX = r->nextX;
    return 1;
}

int screenLimit(int width) {
    if (isScreenScaled()) {
        float sx = 1, sy = 1;
        calcScreenScale(&sx, &sy);
        if (sx != 0.0f) return int(float(width) * sx);
    }
    return width;
}

// State of one line's scan. The width includes the character that reached the limit, and prevWidth
// is the width before it; the text and advances are borrowed.
struct Scan {
    const char16_t* text;
    int length;
    const float* advances;
    uint32_t limit;
    const char16_t* lastSpace;
    int widthAtSpace;
    const char16_t* current;
    float width;
    float prevWidth;
    int index;
    int lineStart;
};

// Adds advances until the width reaches the limit, leaving index one past the last character
// taken. With advances of 10 and a limit of 45, "ab cdef" stops after "d" at width 50, with
// lastSpace at index 2 and widthAtSpace 20. A limit of 0 or less takes nothing.
void scan(Scan* s, int from, int limit) {
    s->limit = uint32_t(std::max(0, limit));
    s->lastSpace = nullptr;
    s->widthAtSpace = 0;
    s->width = 0;
    s->prevWidth = 0;
    s->index = from;
    s->lineStart = from;
    s->current = s->text + from;
    if (from < s->length && s->text[from] == u' ') s->lastSpace = s->current;
    while (float(s->limit) > s->width && s->index < s->length) {
        const char16_t c = s->text[s->index];
        // The width before the space: everything up to it fits the line.
        if (c == u' ') {
            s->lastSpace = s->text + s->index;
            s->widthAtSpace = int(s->width);
        }
        s->current = s->text + s->index;
        // The newline belongs to the line it ends, so the next scan starts after it.
        if (c == u'\n') {
            ++s->index;
            break;
        }
        // Control characters take a place in the line but no width.
        if (c >= 32) {
            s->prevWidth = s->width;
            s->width += s->advances[s->index];
        }
        ++s->index;
    }
    if (float(s->limit) > s->width) s->prevWidth = s->width;
}

// A width equal to the limit already counts as too wide: four characters of 10 do not fit a limit
// of 40.
bool overflowedWord(const Scan& s) { return s.width >= float(s.limit) && !s.lastSpace; }

// Where the scanned line ends: end (exclusive) and the width it uses.
void lineEnd(const Scan& s, int* end, float* used) {
    // In the order tested: nothing taken; a word too long for the line, split before its last
    // scanned character; all fits; or a break after the last space. That space stays in the line
    // but not in its width: "ab cdef" at limit 45 ends at 3 and uses 20.
    if (s.index == s.lineStart) {
        *end = s.lineStart;  // nothing fits a line of no width
        *used = 0;
    } else if (overflowedWord(s)) {
        *end = s.index - 1;  // the character that overflowed starts the next line
        *used = s.prevWidth;
    } else if (s.width < float(s.limit)) {
        *end = s.index;
        *used = s.width;
    } else {
        *end = int(s.lastSpace - s.text) + 1;
        *used = float(s.widthAtSpace);
    }
}

// Owned here and replaced by the next formattedTextCurrentFont call, so callers must not keep or
// destroy it.
FormattedText* s_currentFontResult = nullptr;

}  // namespace

void ttMeasureAdvances(TTDrawContext* font, float xScale, float yScale, const char16_t* text, int length,
                       std::vector<float>* out) {
    // Starting from zeros covers characters that bring no record. With no characters the list
    // stays empty, which formattedTextBuild takes as no lines.
    out->assign(size_t(std::max(0, length)), 0.0f);
    if (length <= 0) return;
    AdvanceSink sink{out->data(), 0.0f};
    TTGlyphDrawRecord r;
    r.callback = keepAdvance;
    r.user = &sink;
    ttFontDrawString(font, &r, 0, 0, xScale, yScale, text, length, 1);
}

void formattedTextSetChatStyle(TTChatStyleFn apply) { s_chatStyle = apply; }

void ttSetFontStyleOverride(TTFontStyleFn apply) { s_fontStyle = apply; }

// Does nothing when no style function is set or the style is null.
void ttApplyFontStyle(TTDrawContext* style, int fontId) {
    if (style && s_fontStyle) s_fontStyle(style, fontId);
}

FormattedText* formattedTextBuild(FormattedText* block, const char* text, TTDrawContext* font, float xScale,
                                  float yScale, const int* widths, int widthCount, const void* chatStyle) {
    // Without usable widths or a font the block comes back untouched, which may be null. Otherwise
    // widths are per line and the last one repeats: {100, 200} gives 100, 200, 200.
    if (!widths || widthCount < 1 || (widthCount == 1 && widths[0] == 0) || !font) return block;
    if (!block) block = allocText();
    freeLines(block);
    std::u16string wide;
    ttUtf8ToUtf16(text ? text : "", -1, &wide);
    const int length = int(wide.size());
    // The buffer only grows. The old lines were released above, so none points into it when
    // realloc moves it.
    if (block->capacity < uint32_t(length + 1)) {
        block->text = static_cast<char16_t*>(std::realloc(block->text, sizeof(char16_t) * size_t(length + 1)));
        block->capacity = uint32_t(length + 1);
    }
    std::memcpy(block->text, wide.c_str(), sizeof(char16_t) * size_t(length + 1));
    block->length = length;
    block->xScale = xScale;
    block->yScale = yScale;
    // Width and point size are stored as asked, before screen scaling and chat styling, because
    // formattedTextCached compares them with the caller's values.
    block->width = widths[0];
    block->pointSize = font->pointSize;

    // Taken before the chat style changes the caller's font, so that measuring with the style
    // leaves no trace in it.
    const TTDrawContext snapshot = *font;
    if (chatStyle && s_chatStyle) s_chatStyle(font, chatStyle);
    static std::vector<float> advances;  // the process-wide advance list
    ttMeasureAdvances(font, xScale, yScale, block->text, length, &advances);
    if (!advances.empty()) {
        Scan s{};
        s.text = block->text;
        s.length = length;
        s.advances = advances.data();
        int m = 0, k = 0, limit = 0;
        bool lastHadCharacters = true;
        do {
            limit = screenLimit(widths[k]);
            k = std::min(k + 1, widthCount - 1);
            scan(&s, m, limit);
            if (overflowedWord(s)) {
                Scan next = s;
                const int nextLimit = screenLimit(widths[k]);
                scan(&next, m, nextLimit);
                if (next.width < float(nextLimit)) {
                    addLine(block, nullptr);
                    k = std::min(k + 1, widthCount - 1);
                    s = next;
                    limit = nextLimit;
                }
            }
            int end = 0;
            float used = 0;
            lineEnd(s, &end, &used);
            FormattedLine* line = allocLine();
            line->start = block->text + m;
            line->count = end - m;
            line->spaceLeft = int(float(limit) - used);
            line->width = int(used);
            addLine(block, line);
            // A line without characters makes no progress. Going on just while there are further
            // widths to try keeps a character wider than the last width from looping forever.
            lastHadCharacters = line->count > 0;
            m = end;
        } while ((block->lineCount < widthCount || lastHadCharacters) && m < length);
        // Text ending in a newline gets one more, empty line after it. The check is inside the
        // branch for non-empty text, so length is at least 1.
        if (block->text[length - 1] == u'\n') {
            FormattedLine* line = allocLine();
            line->start = kEmptyLine;
            line->count = 0;
            line->spaceLeft = limit;
            line->width = 0;
            addLine(block, line);
        }
    }
    // Everything but the chain and the advance mode comes back as it was.
    TTFontChain* chain = font->chain;
    const int32_t scaled = font->scaledAdvance;
    *font = snapshot;
    font->chain = chain;
    font->scaledAdvance = scaled;
    return block;
}

void formattedTextDestroy(FormattedText* block) {
    if (!block) return;
    freeLines(block);
    std::free(block->lines);
    std::free(block->text);
    mpFree(s_textPool, block);
}

// The block is rebuilt when scale, width or point size differ. Text and chat style are not
// compared, so a caller that changes either must call formattedTextCacheClear first.
FormattedTextCache* formattedTextCached(FormattedTextCache* cache, float xScale, float yScale, int width,
                                        const void* chatStyle, const char* text) {
    TTDrawContext* font = fontGet();
    if (!cache || !font) return cache;
    FormattedText* b = cache->block;
    if (b && b->xScale == xScale && b->yScale == yScale && b->width == width && b->pointSize == font->pointSize)
        return cache;
    cache->block = formattedTextBuild(b, text, font, xScale, yScale, &width, 1, chatStyle);
    return cache;
}

void formattedTextCacheClear(FormattedTextCache* cache) {
    if (!cache) return;
    formattedTextDestroy(cache->block);
    cache->block = nullptr;
}

// The previous result is destroyed first, so the returned block is valid until the next call.
FormattedText* formattedTextCurrentFont(const char* text, int width, float scale) {
    formattedTextDestroy(s_currentFontResult);
    s_currentFontResult = nullptr;
    if (TTDrawContext* font = fontGet())
        s_currentFontResult = formattedTextBuild(nullptr, text, font, scale, scale, &width, 1, nullptr);
    return s_currentFontResult;
}

void formattedTextDraw(float z, const FormattedText* block, float scale, float x, float y, float width) {
    TTDrawContext* font = fontGet();
    if (!block || !font) return;
    const float h = float(int(ttFontGetHeight(font, scale, scale)));
    uint32_t colours[4];
    fontGetColors(colours);
    float sx = 1, sy = 1;
    const bool scaled = isScreenScaled();
    if (scaled) calcScreenScale(&sx, &sy);
    // The height is added before drawing, so with y 100 and height 12 the first line is drawn at
    // 112. Null and empty lines still take their height.
    for (int i = 0; i < block->lineCount; ++i) {
        y += h;
        const FormattedLine* line = block->lines[i];
        if (!line || line->count <= 0) continue;
        int kept = line->count;
        while (kept > 1 && line->start[kept - 1] == u' ') --kept;
        // The anchor is the middle of the given width, and trailing spaces were dropped so they do
        // not shift the line. Scaling applies to copies, leaving y to advance in unscaled units.
        float px = x + 0.5f * width, py = y;
        if (scaled) {
            if (sx != 0.0f) px *= sx;
            if (sy != 0.0f) py *= sy;
        }
        ttFontDrawStringAligned(1, font, px, py, z, scale, scale, line->start, kept, colours);
    }
}

// Truncates the line height before multiplying, as drawing does: 3 lines of 12.8 give 36. Null
// lines count.
int formattedTextHeight(const FormattedText* block, float scale) {
    TTDrawContext* font = fontGet();
    if (!block || !font) return 0;
    return block->lineCount * int(ttFontGetHeight(font, scale, scale));
}

TTWrappedText* ttWrappedTextCreate() { return new TTWrappedText(); }

// Text marked as owned by bit 0 must have come from new[].
void ttWrappedTextDestroy(TTWrappedText* wrap) {
    if (!wrap) return;
    if (wrap->ownsText & 1) delete[] wrap->text;
    delete wrap;
}

// Passing the same pointer again keeps its ownership; other text is borrowed and must outlive its
// use here. Clearing the advances makes the next line measure afresh.
void ttWrappedTextReset(TTWrappedText* wrap, const char16_t* text, int length) {
    if (!wrap) return;
    if ((wrap->ownsText & 1) && wrap->text != text) {
        delete[] wrap->text;
        wrap->ownsText = 0;
    }
    wrap->text = text;
    wrap->length = text ? std::max(0, length) : 0;
    wrap->position = 0;
    wrap->advances.clear();
}

// The cursor points at the font copy inside wrap, so copying the structure would leave the copy's
// cursor on the original. Advances already measured stay, so set the font before the first line or
// reset afterwards.
void ttWrappedTextSetFont(TTWrappedText* wrap, const TTDrawContext* font) {
    if (!wrap || !font) return;
    wrap->font = *font;
    wrap->cursor.font = &wrap->font;
    wrap->cursor.lineHeight = int(ttFontGetHeight(&wrap->font, 1, 1));
}

// Returns the cursor inside wrap, overwritten by each call, or null at the end of the text. The
// scale takes effect when the advances are measured, so it should stay the same until a reset.
TTWrapCursor* ttWrappedTextNextLine(TTWrappedText* wrap, int firstWidth, int otherWidth, float scale) {
    if (!wrap || !wrap->text || wrap->position >= wrap->length) return nullptr;
    if (wrap->advances.empty()) ttMeasureAdvances(&wrap->font, scale, scale, wrap->text, wrap->length, &wrap->advances);
    TTWrapCursor& cur = wrap->cursor;
    cur.font = &wrap->font;
    const int limit = screenLimit(firstWidth);
    cur.start = wrap->text + wrap->position;
    // A first character wider than this line gives null without moving the position, even if
    // otherWidth could hold it.
    if (wrap->advances[size_t(wrap->position)] > float(limit)) return nullptr;
    Scan s{};
    s.text = wrap->text;
    s.length = wrap->length;
    s.advances = wrap->advances.data();
    scan(&s, wrap->position, limit);
    if (otherWidth != 0 && overflowedWord(s)) {
        Scan next = s;
        const int otherLimit = screenLimit(otherWidth);
        scan(&next, wrap->position, otherLimit);
        // A count of 0 with a cursor returned means this line stays empty and the text fits the
        // other width. The position has not moved, so the next call should pass that width.
        if (next.width < float(otherLimit)) {
            cur.count = 0;
            cur.widthAsked = limit;
            cur.widthUsed = 0;
            cur.widthLeft = limit;
            return &cur;
        }
    }
    int end = 0;
    float used = 0;
    lineEnd(s, &end, &used);
    // Just a break at a space skips further spaces; after a newline or a split word they stay.
    // With advances of 10 and limit 45, "abc   de" ends at 5 and continues at 6.
    int next = end;
    // An edit box's next line starts at its next word.
    if (!overflowedWord(s) && s.width >= float(s.limit))
        while (next < wrap->length && wrap->text[next] == u' ') ++next;
    cur.count = end - wrap->position;
    cur.widthAsked = limit;
    cur.widthUsed = int(used);
    cur.widthLeft = int(float(limit) - used);
    wrap->position = next;
    return cur.count > 0 ? &cur : nullptr;
}
