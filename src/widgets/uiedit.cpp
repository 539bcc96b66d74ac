// Edit box model: records, configuration, the limit measure and the operations that put text in
// and take it out. A surrogate pair is one character everywhere: no cut, move or delete splits it.
#include "widgets/uiedit.h"

#include "core/mempool.h"
#include "core/standin.h"
#include "core/stuffbuff.h"
#include "font/ttfont.h"
#include "font/ttsize.h"
#include "font/ttutf.h"
#include "ui/screenscale.h"
#include "system/error.h"
#include "ui/uifont.h"
#include "ui/uihooks.h"
#include "widgets/uifocus.h"
#include "widgets/uiime.h"

#include <algorithm>
#include <new>

namespace {

// Keeps the text of an edit box as a list of owned display lines and changes it under a character
// or byte limit. Inserted text is first filtered down to what can be shown, then goes in piece by
// piece between line feeds, and each piece is cut to the room left. The counters charsUsed and
// bytesUsed are shared by these steps, so a change to text or to a hard break has to adjust them
// too. Setters and edits mostly just raise flags; uiEditProcess later turns those into re-breaking
// and scrolling. The cursor is a line and a column, which can be converted to and from one offset
// into the whole text.
MemoryPool* s_editPool = nullptr;

// The mask keeps the top six bits, which tell the two halves apart: 0xD83D gives 0xD800 (high),
// 0xDE00 gives 0xDC00 (low).
bool isHigh(char16_t c) { return (c & 0xFC00) == 0xD800; }
bool isLow(char16_t c) { return (c & 0xFC00) == 0xDC00; }

// Units of the character starting at i (2 for a whole pair).
int unitsAt(const char16_t* text, int n, int i) { return (i + 1 < n && isHigh(text[i]) && isLow(text[i + 1])) ? 2 : 1; }

// Both uiEditMeasureText and uiEditSetLineBreak charge a hard break through this, so the running
// counter and a fresh measurement use the same price.
int newlineBytes(const UIEdit* box) { return box->limitMode == kEditLimitEscaped ? 2 : 1; }

// Gives the UTF-8 size of the character at i, plus one byte in escaped mode for an ASCII character
// that has an escape code. U+00E9 costs 2, U+20AC costs 3 and a surrogate pair 4.
int charBytes(int mode, const char16_t* text, int n, int i) {
    const char16_t c = text[i];
    if (unitsAt(text, n, i) == 2) return 4;
    if (c < 0x80) return (mode == kEditLimitEscaped && escapeCodeFor(uint8_t(c))) ? 2 : 1;
    // A lone surrogate lands here and costs 3, the same as the U+FFFD that appendUtf8 writes in
    // its place.
    return c < 0x800 ? 2 : 3;
}

// The box flag makes uiEditProcess run the layout at all; the line flag tells uiEditRelayout in
// which paragraph to start re-breaking. A null line raises just the box flag.
void lineChanged(UIEdit* box, EditLine* line) {
    box->flags |= kEditChanged;
    if (line) line->flags |= kEditLineChanged;
}

// Gives callers a line they can use without checks: an empty box gets its first line and a stale
// index is clamped. The column is left as it was, so callers clamp that themselves.
EditLine* cursorLineOf(UIEdit* box) {
    if (box->lines.empty()) uiEditInsertLine(box, 0);
    box->cursorLine = std::clamp(box->cursorLine, 0, int(box->lines.size()) - 1);
    return box->lines[size_t(box->cursorLine)];
}

void appendUtf8(std::string* out, const char16_t* text, int n) {
    for (int i = 0; i < n;) {
        uint32_t cp = text[i];
        const int units = unitsAt(text, n, i);
        // Each half carries ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (units == 2) cp = 0x10000 + ((uint32_t(text[i]) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
        else if (isHigh(text[i]) || isLow(text[i])) cp = 0xFFFD;
        i += units;
        if (cp < 0x80) {
            out->push_back(char(cp));
        } else if (cp < 0x800) {
            out->push_back(char(0xC0 | (cp >> 6)));
            out->push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Three-byte form: 0x20AC splits into 2, 0x02 and 0x2C, written as E2 82 AC.
            out->push_back(char(0xE0 | (cp >> 12)));
            out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out->push_back(char(0xF0 | (cp >> 18)));
            out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(char(0x80 | (cp & 0x3F)));
        }
    }
}

// The characters the box may show: glyphless ones (and lone surrogates) dropped; line feeds kept.
std::u16string drawableCopy(UIEdit* box, const char16_t* text, int length) {
    std::u16string out;
    out.reserve(size_t(length));
    // Without a font chain there are no glyphs to ask for, so the test below falls back to
    // dropping control characters; a tab or carriage return goes, while the line feed is handled
    // before it.
    TTFontChain* chain = box->hasFont ? box->font.chain : nullptr;
    for (int i = 0; i < length;) {
        const int units = unitsAt(text, length, i);
        const char16_t c = text[i];
        // A separate index, because ttUtf16Next takes its address while i has already moved past
        // the character.
        int at = i;
        i += units;
        if (c == u'\n') {
            // A single-line box gets a space here, so uiEditInsertText finds no line feed to split
            // at.
            out.push_back((box->flags & kEditSingleLine) ? u' ' : u'\n');
            continue;
        }
        if (units == 1 && (isHigh(c) || isLow(c))) continue;
        const uint32_t cp = ttUtf16Next(text, length, &at);
        const bool drawable = chain ? ttFontChainFindFont(chain, cp) != nullptr : cp >= 32;
        if (drawable) out.append(text + (i - units), size_t(units));
    }
    return out;
}

void playInterfaceSound(const char* name) {
    // A null or empty name means silence, and the hook is tested first because a sound player may
    // not be installed.
    if (name && name[0] && VTR_HOOK_INSTALLED(uiSoundHooks(), play)) uiSoundHooks().play(name, kEditSoundOwner);
}

}  // namespace

void uiEditPlayTyped(UIEdit* box, bool accepted) {
    const char* name = accepted ? box->typingSound : box->refusalSound;
    if (name && name[0] && VTR_HOOK_INSTALLED(uiSoundHooks(), playSpatial)) uiSoundHooks().playSpatial(name, kEditSoundOwner);
}

void uiEditPlayKeySound(UIEdit* box) { playInterfaceSound(box->typingSound); }

// The box takes over the wrapper, which uiEditDestroy destroys with it. No line is created yet;
// uiEditCreateSimple adds the first one.
UIEdit* uiEditCreate(TTWrappedText* wrapper) {
    if (!s_editPool) {
        s_editPool = createMemoryPool("UIEdit", __FILE__, __LINE__);
        initMemoryPool(s_editPool, sizeof(UIEdit), 5);
    }
    // The pool supplies memory, not an object, so the constructor runs in place here and
    // uiEditDestroy calls the destructor by hand before mpFree.
    UIEdit* box = new (mpAlloc(s_editPool)) UIEdit();
    box->wrapper = wrapper;
    return box;
}

UIEdit* uiEditCreateSimple() {
    TTWrappedText* wrapper = ttWrappedTextCreate();
    UIEdit* box = uiEditCreate(wrapper);
    uiEditInsertLine(box, 0);
    uiEditSetDefaultSounds(box);
    return box;
}

UIEdit* uiEditCreateWithFont(const TTDrawContext* font, const char* utf8, int byteLimit, uint32_t colour,
                             UIEditInputFn handler) {
    UIEdit* box = uiEditCreateSimple();
    // The font and the limit must both be set before the text: drawableCopy filters by the font's
    // glyphs and the insertion cuts at the limit.
    uiEditSetFont(box, font ? font : &defaultFont);
    box->textColour = colour ? colour : 0xFFFFFFFF;
    // The empty handler is not the same as null: uiEditProcess replaces a null handler with
    // uiEditDefaultInput, so null here gives a box that ignores its input.
    box->inputHandler = handler ? handler : [](UIEdit*) {};
    box->flags |= kEditTakesInput;
    uiEditSetLimit(box, kEditLimitBytes, byteLimit);
    if (utf8) uiEditSetUTF8Text(box, utf8);
    return box;
}

void uiEditDestroy(UIEdit* box) {
    if (!box) return;
    // The input method is told while the box and its lines still exist.
    imeForget(box);
    for (EditLine* line : box->lines) delete line;
    ttWrappedTextDestroy(box->wrapper);
    box->~UIEdit();
    mpFree(s_editPool, box);
}

void uiEditSetOuterBox(UIEdit* box, float x, float y, float width, float height) {
    if (!box) return;
    box->outer[0] = x, box->outer[1] = y, box->outer[2] = width, box->outer[3] = height;
    uiEditUpdateInnerBounds(box);
}

void uiEditSetMargin(UIEdit* box, float margin) {
    if (!box) return;
    box->margin = margin;
    uiEditUpdateInnerBounds(box);
}

void uiEditUpdateInnerBounds(UIEdit* box) {
    if (!box) return;
    const float oldWidth = box->textBox[2];
    box->textBox[0] = box->outer[0] + box->margin;
    box->textBox[1] = box->outer[1];
    // The margin is taken off once, at the left: an outer width of 200 with margin 10 gives text
    // 190 wide that still ends at the outer right edge.
    box->textBox[2] = box->outer[2] - box->margin;
    box->textBox[3] = box->outer[3];
    // Line breaks depend on the width alone, so moving the box or changing its height costs no new
    // layout.
    if (box->textBox[2] != oldWidth) box->flags |= kEditChanged | kEditRebreakAll;
}

namespace {

void updateLineHeight(UIEdit* box) {
    float scale = box->scale;
    if (isScreenScaled()) {
        float sx = 1, sy = 1;
        calcScreenScale(&sx, &sy);
        // Divides the vertical screen scale out of the requested size: scale 1 on a screen scaled
        // by 2 asks for the height at 0.5. A zero scale is skipped to avoid the division.
        if (sy != 0.0f) scale /= sy;
    }
    box->lineHeight = int(ttFontGetHeight(&box->font, scale, scale));
}

}  // namespace

void uiEditSetFont(UIEdit* box, const TTDrawContext* font) {
    if (!box || !font) return;
    box->font = *font;
    box->hasFont = true;
    updateLineHeight(box);
    // The wrapper gets the box's own copy, so the pointer does not depend on how long the caller's
    // context lives.
    if (box->wrapper) ttWrappedTextSetFont(box->wrapper, &box->font);
}

void uiEditSetScale(UIEdit* box, float scale) {
    if (!box || box->scale == scale) return;
    box->scale = scale;
    box->flags |= kEditChanged | kEditRebreakAll;
    if (box->hasFont) updateLineHeight(box);
}

void uiEditSetNoWrap(UIEdit* box) {
    if (!box || box->minWrapWidth == kEditNoWrap) return;
    // uiEditRelayout wraps at the larger of this and the text box width, so lines run on to 9000
    // units before they wrap. Hard breaks still end lines.
    box->minWrapWidth = kEditNoWrap;
    box->flags |= kEditChanged | kEditRebreakAll;
}

// Affects text inserted from now on; line breaks already in the box stay.
void uiEditSetSingleLine(UIEdit* box, bool on) {
    if (!box) return;
    if (on) box->flags |= kEditSingleLine;
    else box->flags &= ~kEditSingleLine;
}

void uiEditSetDefaultSounds(UIEdit* box) {
    if (!box) return;
    box->typingSound = kEditTypingSound;
    box->refusalSound = kEditRefusalSound;
}

void uiEditSetLimit(UIEdit* box, int mode, int limit) {
    if (!box) return;
    box->limitMode = std::clamp(mode, 0, 3);
    box->limit = limit;
    // Must follow the mode change, since the byte count depends on it. Text already over a new
    // limit is not cut; the room merely becomes negative and nothing more fits.
    uiEditMeasureText(box, &box->charsUsed, &box->bytesUsed);
}

// Meant for a call per frame: besides placing the box it ends in uiEditProcess, which handles
// input, lays out and draws. The font is set again only when its chain or point size differs from
// the default.
void uiEditSetBox(UIEdit* box, float x, float y, float z, float width, float height, int chatChannelType) {
    if (!box) return;
    (void)chatChannelType;  // channel colours belong to chat, which is not part of this program yet
    uiEditSetOuterBox(box, x, y, width, height);
    box->z = z;
    if (!box->hasFont || box->font.chain != defaultFont.chain || box->font.pointSize != defaultFont.pointSize)
        uiEditSetFont(box, &defaultFont);
    uiEditProcess(box);
}

int uiEditMeasureBytes(const UIEdit* box, const char16_t* text, int n) {
    int bytes = 0;
    for (int i = 0; i < n; i += unitsAt(text, n, i)) bytes += charBytes(box->limitMode, text, n, i);
    return bytes;
}

// Recounts from the lines, where a soft wrap costs nothing and a hard break one character. "ab", a
// hard break and "c" make 4 characters and 4 bytes, or 5 bytes in escaped mode if none of the
// letters has an escape code.
void uiEditMeasureText(const UIEdit* box, int* chars, int* bytes) {
    int c = 0, b = 0;
    for (const EditLine* line : box->lines) {
        c += int(line->text.size());
        b += uiEditMeasureBytes(box, line->text.data(), int(line->text.size()));
        if (line->flags & kEditLineHardBreak) c += 1, b += newlineBytes(box);
    }
    if (chars) *chars = c;
    if (bytes) *bytes = b;
}

// Returns how many leading units of text fit in the room left, so the caller can insert that
// prefix and drop the rest. It changes no counter.
int uiEditCharsThatFit(UIEdit* box, const char16_t* text, int n) {
    if (!box || !text || n <= 0) return 0;
    switch (box->limitMode) {
        case kEditLimitChars: {
            const int room = box->limit - box->charsUsed;
            if (room >= n) return n;
            int fit = std::max(0, room);
            if (fit > 0 && isHigh(text[fit - 1])) --fit;  // a pair fits whole or not at all
            return fit;
        }
        case kEditLimitBytes:
        case kEditLimitEscaped: {
            const int room = box->limit - box->bytesUsed;
            int used = 0, fit = 0;
            while (fit < n) {
                const int b = charBytes(box->limitMode, text, n, fit);
                // Stops at the first character that does not fit, even if a later one is smaller.
                // With 4 bytes of room, U+00E9 then U+20AC uses 2, would reach 5, and returns 1.
                if (used + b > room) break;
                used += b;
                fit += unitsAt(text, n, fit);
            }
            return fit;
        }
        default:
            return n;
    }
}

// Inserts as much as the limit allows and returns the units that went in, possibly 0. The cursor
// stays put; the caller advances it by the result.
int uiEditInsertIntoLine(UIEdit* box, const char16_t* text, EditLine* line, int column, int n) {
    if (!box || !line || !text || n <= 0) return 0;
    const int fit = uiEditCharsThatFit(box, text, n);
    if (fit <= 0) return 0;
    column = std::clamp(column, 0, int(line->text.size()));
    if (uiEditSplitsPair(line->text, column)) --column;
    line->text.insert(size_t(column), text, size_t(fit));
    line->created = true;
    box->charsUsed += fit;
    // Measures just the inserted prefix, which spares a walk over the whole text on each edit.
    box->bytesUsed += uiEditMeasureBytes(box, text, fit);
    lineChanged(box, line);
    return fit;
}

// The early return matters for the counters: setting a break twice must charge it once. The limit
// is not checked here; uiEditInsertText asks for room before it splits a line.
void uiEditSetLineBreak(UIEdit* box, EditLine* line, bool on) {
    if (!box || !line || bool(line->flags & kEditLineHardBreak) == on) return;
    const int sign = on ? 1 : -1;
    if (on) line->flags |= kEditLineHardBreak;
    else line->flags &= ~kEditLineHardBreak;
    box->charsUsed += sign;
    box->bytesUsed += sign * newlineBytes(box);
}

// The box owns the new line. The cursor is not shifted, so a caller inserting above it has to do
// that, as rebreakLine does.
EditLine* uiEditInsertLine(UIEdit* box, int index) {
    if (!box) return nullptr;
    index = std::clamp(index, 0, int(box->lines.size()));
    EditLine* line = new EditLine();
    box->lines.insert(box->lines.begin() + index, line);
    return line;
}

void uiEditClear(UIEdit* box) {
    if (!box) return;
    imeTextReplaced(box);
    for (EditLine* line : box->lines) delete line;
    box->lines.clear();
    // A cleared box keeps one empty line for the cursor to stand on.
    uiEditInsertLine(box, 0);
    box->cursorLine = 0;
    box->cursorColumn = 0;
    box->charsUsed = 0;
    box->bytesUsed = 0;
    box->scroll = 0;
    box->flags |= kEditChanged | kEditCursorMoved;
}

void uiEditSetUTF8Text(UIEdit* box, const char* utf8) {
    if (!box) return;
    uiEditClear(box);
    if (!utf8) return;
    std::u16string wide;
    // A failed conversion is reported, but whatever it left in wide is still inserted.
    if (!ttUtf8ToUtf16(utf8, -1, &wide)) Errorf("MultiByteToWideChar: the text is not valid UTF-8");
    uiEditInsertText(box, wide.data(), int(wide.size()));
}

// A negative length means the text ends with a zero unit. Text goes in at the cursor, which ends
// up behind the last inserted unit.
void uiEditInsertText(UIEdit* box, const char16_t* text, int length) {
    if (!box || !text) return;
    if (length < 0) length = ttUtf16Length(text);
    const std::u16string copy = drawableCopy(box, text, length);
    const int n = int(copy.size());
    cursorLineOf(box);
    int pos = 0;
    while (pos < n) {
        const size_t found = copy.find(u'\n', size_t(pos));
        const int end = found == std::u16string::npos ? n : int(found);
        EditLine* line = cursorLineOf(box);
        const int inserted = uiEditInsertIntoLine(box, copy.data() + pos, line, box->cursorColumn, end - pos);
        // uiEditInsertIntoLine clamps its own copy of the column, so the same clamp is needed here
        // before adding the inserted length.
        box->cursorColumn = std::clamp(box->cursorColumn, 0, int(line->text.size())) + inserted;
        // A short insertion means the limit is reached. Going on would let later, shorter pieces
        // slip in after a gap.
        if (inserted < end - pos || end == n) break;
        // The rest of the line follows the new line feed, as Enter would leave it.
        if (uiEditCharsThatFit(box, u"\n", 1) < 1) break;
        uiEditSplitLine(box);
        // Marks the line just opened by the split, so the cleanup below can tell it from empty
        // lines that were there before.
        box->lines[size_t(box->cursorLine)]->created = false;
        pos = end + 1;
    }
    // Lines this insertion opened and never filled (after a final line feed) go again.
    for (int i = int(box->lines.size()) - 1; i >= 0; --i) {
        EditLine* line = box->lines[size_t(i)];
        if (!line->created && line->text.empty() && !(line->flags & kEditLineHardBreak) && box->lines.size() > 1) {
            delete line;
            box->lines.erase(box->lines.begin() + i);
            if (box->cursorLine == i && i > 0) {
                // The cursor stood on the removed line, so it goes to the end of the line above.
                --box->cursorLine;
                box->cursorColumn = int(box->lines[size_t(box->cursorLine)]->text.size());
            } else if (box->cursorLine > i) {
                --box->cursorLine;
            }
        }
    }
    // Closes the books for this insertion: an empty line that survives it is not taken for an
    // unfilled one by the next.
    for (EditLine* line : box->lines) line->created = true;
    uiEditNormalizeCursor(box);
    box->flags |= kEditCursorMoved;
}

// Only hard breaks become line feeds, so wrapping does not show in the result. An empty line still
// gives an empty string here, where uiEditGetUTF8Text returns null.
std::u16string* uiEditGetWideText(UIEdit* box) {
    if (!box || box->lines.empty()) return nullptr;
    auto* out = new std::u16string();
    for (const EditLine* line : box->lines) {
        *out += line->text;
        if (line->flags & kEditLineHardBreak) out->push_back(u'\n');
    }
    return out;
}

const char* uiEditGetUTF8Text(UIEdit* box, std::string* out) {
    if (!box || !out) return nullptr;
    out->clear();
    for (const EditLine* line : box->lines) {
        appendUtf8(out, line->text.data(), int(line->text.size()));
        if (line->flags & kEditLineHardBreak) out->push_back('\n');
    }
    // The pointer belongs to out and lasts until that string is changed or destroyed.
    return out->empty() ? nullptr : out->c_str();
}

const char* uiEditGetUTF8TextTemp(UIEdit* box) {
    // One buffer per thread: the next call on the same thread overwrites the result, even for
    // another box.
    thread_local std::string temp;
    return uiEditGetUTF8Text(box, &temp);
}

void uiEditSetCursor(UIEdit* box, int column) {
    if (!box) return;
    const EditLine* line = cursorLineOf(box);
    box->cursorColumn = std::clamp(column, 0, int(line->text.size()));
    if (uiEditSplitsPair(line->text, box->cursorColumn)) --box->cursorColumn;
}

void uiEditNormalizeCursor(UIEdit* box) {
    if (!box) return;
    if (box->lines.empty()) uiEditInsertLine(box, 0);
    const int count = int(box->lines.size());
    if (box->cursorLine < 0 || box->cursorLine >= count) {
        box->cursorLine = std::clamp(box->cursorLine, 0, count - 1);
        // The old column meant nothing on a different line, so the cursor goes to the end of the
        // nearest existing one.
        box->cursorColumn = int(box->lines[size_t(box->cursorLine)]->text.size());
        box->flags |= kEditCursorMoved;
    }
    for (;;) {
        const int length = int(box->lines[size_t(box->cursorLine)]->text.size());
        if (box->cursorColumn < 0) {
            if (box->cursorLine == 0) {
                box->cursorColumn = 0;
                break;
            }
            --box->cursorLine;
            // Stepping over a line's start counts as one column: -1 below a line of length 5
            // becomes 5 - 1 + 1 = 5, its end.
            box->cursorColumn = int(box->lines[size_t(box->cursorLine)]->text.size()) + box->cursorColumn + 1;
            box->flags |= kEditCursorMoved;
        } else if (box->cursorColumn > length) {
            if (box->cursorLine == count - 1) {
                box->cursorColumn = length;
                break;
            }
            // The same step forwards: column 6 on a line of length 5 becomes column 0 of the next.
            box->cursorColumn -= length + 1;
            ++box->cursorLine;
            box->flags |= kEditCursorMoved;
        } else {
            break;
        }
    }
    if (uiEditSplitsPair(box->lines[size_t(box->cursorLine)]->text, box->cursorColumn)) --box->cursorColumn;
}

int uiEditCursorTextOffset(const UIEdit* box) {
    int offset = 0;
    for (int i = 0; i < box->cursorLine && i < int(box->lines.size()); ++i) {
        offset += int(box->lines[size_t(i)]->text.size());
        if (box->lines[size_t(i)]->flags & kEditLineHardBreak) ++offset;
    }
    return offset + box->cursorColumn;
}

void uiEditCursorFromTextOffset(UIEdit* box, int offset) {
    if (!box || box->lines.empty()) return;
    for (int i = 0; i < int(box->lines.size()); ++i) {
        const EditLine* line = box->lines[size_t(i)];
        const int length = int(line->text.size());
        const bool last = i + 1 == int(box->lines.size());
        // A soft-wrapped line's end is the next line's start: the cursor stays on the earlier line.
        if (offset <= length || last) {
            box->cursorLine = i;
            box->cursorColumn = std::clamp(offset, 0, length);
            return;
        }
        // Reverses the sum above: offset 4 loses 2 + 1 on the first line and leaves column 1 on
        // the second. Offsets past the text clamp to the end of the last line.
        offset -= length + ((line->flags & kEditLineHardBreak) ? 1 : 0);
    }
}

bool uiEditHasInput(UIEdit* box) { return box && (box->flags & kEditTakesInput) && uiHasFocus(box); }

bool uiEditIsOneLineTall(UIEdit* box) {
    // The ratio is truncated, so with a line height of 16 a box from 16 up to just under 32 high
    // counts as one line tall.
    return box && box->lineHeight > 0 && int(box->textBox[3] / float(box->lineHeight)) == 1;
}
