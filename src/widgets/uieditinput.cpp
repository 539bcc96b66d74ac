// Edit box input: the focused box's keyboard records, the caret keys, deleting, Enter, paste, a
// click placing the caret, focus with the input method, and the comma-grouped number field.
#include "app/input.h"
#include "font/ttsize.h"
#include "font/ttutf.h"
#include "platform/media/dialogbox.h"
#include "system/error.h"
#include "ui/screenscale.h"
#include "widgets/uibox.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uiime.h"
#include "widgets/uimouse.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// DirectInput numbers of the key table; the second of each pair is the keypad's.
constexpr int kKeyEscape = 1, kKeyBackspace = 14, kKeyDelete = 211, kKeyDeletePad = 83, kKeyV = 47;
constexpr int kKeyLeft = 203, kKeyLeftPad = 75, kKeyRight = 205, kKeyRightPad = 77;
constexpr int kKeyUp = 200, kKeyUpPad = 72, kKeyDown = 208, kKeyDownPad = 80;
constexpr int kKeyEnter = 28, kKeyEnterPad = 156, kKeyHome = 199, kKeyHomePad = 71, kKeyEnd = 207, kKeyEndPad = 79;

// A high surrogate is 0xD800 to 0xDBFF and a low one 0xDC00 to 0xDFFF, so the top six bits decide.
bool isHigh(char16_t c) { return (c & 0xFC00) == 0xD800; }
bool isLow(char16_t c) { return (c & 0xFC00) == 0xDC00; }

// Normalises the cursor before indexing, because the step functions push the column past either
// end of a line and leave the correction to uiEditNormalizeCursor. Take the pointer here before
// reading cursorLine or cursorColumn, or the two may not match.
EditLine* cursorLine(UIEdit* box) {
    uiEditNormalizeCursor(box);
    return box->lines[size_t(box->cursorLine)];
}

// Units of the character before / at the cursor column.
int unitsBefore(const EditLine* line, int column) {
    // A surrogate pair counts as 2 units and a lone half as 1. The column >= 2 test keeps both
    // reads inside the text.
    return (column >= 2 && isLow(line->text[size_t(column) - 1]) && isHigh(line->text[size_t(column) - 2])) ? 2 : 1;
}
int unitsAt(const EditLine* line, int column) {
    const int n = int(line->text.size());
    return (column + 1 < n && isHigh(line->text[size_t(column)]) && isLow(line->text[size_t(column) + 1])) ? 2 : 1;
}

// Reads the platform clipboard as UTF-8. The text has to be converted before it is freed, and
// empty text counts as no clipboard, so the caller pastes nothing.
bool defaultClipboard(std::u16string* out) {
    char* text = platClipboardGetText();
    if (!text) return false;
    ttUtf8ToUtf16(text, -1, out);
    platClipboardFreeText(text);
    return !out->empty();
}

UIEditClipboardFn s_clipboard = &defaultClipboard;

void stepLeft(UIEdit* box) {
    const EditLine* line = cursorLine(box);
    // At column 0 the column becomes -1, and uiEditNormalizeCursor resolves it. Elsewhere the step
    // covers a whole character, so the caret does not stop inside a surrogate pair.
    box->cursorColumn -= box->cursorColumn > 0 ? unitsBefore(line, box->cursorColumn) : 1;
    uiEditNormalizeCursor(box);
}

void stepRight(UIEdit* box) {
    const EditLine* line = cursorLine(box);
    // The mirror of stepLeft: at the end of the line the column becomes length + 1 and normalising
    // resolves it.
    box->cursorColumn += box->cursorColumn < int(line->text.size()) ? unitsAt(line, box->cursorColumn) : 1;
    uiEditNormalizeCursor(box);
}

// The c < 128 test comes first because std::isspace is undefined for values outside unsigned char.
// Spaces beyond ASCII therefore count as parts of a word.
bool isBlank(char16_t c) { return c < 128 && std::isspace(int(c)); }

// Delete acts on what follows the caret: a hard break at the end of the line, the following line's
// text after a soft wrap, or the character at the caret. It sets quiet just for the hard break,
// which makes uiEditHandleKey return without the key sound or a blink restart.
void deleteForward(UIEdit* box, bool* quiet) {
    EditLine* line = cursorLine(box);
    const bool atEnd = box->cursorColumn >= int(line->text.size());
    if (atEnd && (line->flags & kEditLineHardBreak)) {
        // Removing the break takes no character away; the two lines stay separate entries and are
        // marked for whatever lays them out again.
        uiEditSetLineBreak(box, line, false);
        box->flags |= kEditChanged;
        line->flags |= kEditLineChanged;
        const int before = box->cursorLine;
        ++box->cursorColumn;
        uiEditNormalizeCursor(box);
        if (box->cursorLine != before) box->flags |= kEditCursorMoved;
        *quiet = true;
        return;
    }
    if (atEnd) {
        // At the end of the last line nothing follows the caret, so there is nothing to delete.
        if (box->cursorLine + 1 >= int(box->lines.size())) return;
        // After a soft wrap the next character belongs to the following line. The caret is pushed
        // past the end for normalising to carry over, the deletion happens there, and the column
        // is then stepped back by one.
        ++box->cursorColumn;
        uiEditNormalizeCursor(box);
        uiEditDeleteAtCursor(box);
        --box->cursorColumn;
        uiEditNormalizeCursor(box);
        return;
    }
    uiEditDeleteAtCursor(box);
}

}  // namespace

// Passing null restores the platform clipboard, so s_clipboard can be called without a test.
void uiEditSetClipboardReader(UIEditClipboardFn reader) { s_clipboard = reader ? reader : &defaultClipboard; }

// Shows the caret and gives it a full period before the next blink, so it stays visible while keys
// keep arriving.
void uiEditRestartBlink(UIEdit* box) {
    box->cursorVisible = 1;
    box->blinkTimer = box->blinkPeriod;
}

// Common entry for typed, wide and bulk characters. It inserts at the caret if the whole character
// fits, then moves the caret past it; the typed sound is told whether it went in.
void uiEditInsertChar(UIEdit* box, char16_t character) {
    if (!box) return;
    // A pair arrives as two records: the high half waits for the low one, a lone half is dropped.
    if (isHigh(character)) {
        box->pendingHigh = character;
        return;
    }
    char16_t units[2] = {character, 0};
    int n = 1;
    if (isLow(character)) {
        // A low half with no high half waiting is dropped.
        if (!box->pendingHigh) return;
        units[0] = box->pendingHigh;
        units[1] = character;
        n = 2;
    }
    // Cleared for a character that is not a high half, so a high half followed by 'a' is lost and
    // cannot join a later low half.
    box->pendingHigh = 0;
    // Control characters, newline and tab among them, are not stored in a line. Breaks are made by
    // uiEditSplitLine instead.
    if (character < 32) return;
    EditLine* line = cursorLine(box);
    // The limit is asked about the whole character: a pair with room for one unit is refused, not
    // cut in half.
    if (uiEditCharsThatFit(box, units, n) == n) {
        const int inserted = uiEditInsertIntoLine(box, units, line, box->cursorColumn, n);
        box->cursorColumn += inserted;
        box->flags |= kEditCursorMoved;
        uiEditPlayTyped(box, true);
    } else {
        uiEditPlayTyped(box, false);
    }
}

// Filters the backtick and DEL (127) from kInpTextChar records. Wide records go straight to
// uiEditInsertChar and skip this filter.
void uiEditTypeChar(UIEdit* box, int character) {
    if (character == '`' || character == 127) return;
    uiEditInsertChar(box, char16_t(character));
}

// Returns how far charsUsed grew, which can be less than count when the box fills up or characters
// are dropped.
int uiEditInsertChars(UIEdit* box, const char16_t* characters, int count) {
    if (!box || !characters) return 0;
    const int before = box->charsUsed;
    for (int i = 0; i < count; ++i) uiEditInsertChar(box, characters[i]);
    // A high half at the end of the input must not pair with a low half typed later.
    box->pendingHigh = 0;
    return box->charsUsed - before;
}

// Removes the character at the caret and keeps charsUsed and bytesUsed in step with the text. It
// works within one line: at the line's end nothing is erased, and hard breaks are left to the
// callers.
void uiEditDeleteAtCursor(UIEdit* box) {
    if (!box) return;
    EditLine* line = cursorLine(box);
    const int length = int(line->text.size());
    if (box->cursorColumn < length) {
        const int units = unitsAt(line, box->cursorColumn);
        box->charsUsed -= units;
        // The bytes have to be measured before the erase, while the units are still in the line.
        box->bytesUsed -= uiEditMeasureBytes(box, line->text.data() + box->cursorColumn, units);
        line->text.erase(size_t(box->cursorColumn), size_t(units));
    }
    box->cursorColumn = std::clamp(box->cursorColumn, 0, int(line->text.size()));
    box->flags |= kEditChanged;
    line->flags |= kEditLineChanged;
    // The line above is marked too, since where a soft wrap falls depends on the text that follows
    // it.
    if (box->cursorLine > 0) box->lines[size_t(box->cursorLine) - 1]->flags |= kEditLineChanged;
}

// Each of the count steps removes either one character or one hard break. At the very start of the
// text a step does nothing.
void uiEditBackspace(UIEdit* box, int count) {
    if (!box) return;
    for (int k = 0; k < count; ++k) {
        cursorLine(box);
        if (box->cursorColumn == 0) {
            if (box->cursorLine == 0) continue;
            EditLine* previous = box->lines[size_t(box->cursorLine) - 1];
            // At the start of a line that follows a hard break, the break itself is what gets
            // deleted. The caret stays where it is and the step is used up.
            if (previous->flags & kEditLineHardBreak) {
                uiEditSetLineBreak(box, previous, false);
                box->flags |= kEditChanged;
                previous->flags |= kEditLineChanged;
                continue;
            }
        }
        const int beforeLine = box->cursorLine, beforeColumn = box->cursorColumn;
        stepLeft(box);
        // If the caret could not move left, deleting would remove the character after it instead
        // of the one before.
        if (box->cursorLine != beforeLine || box->cursorColumn != beforeColumn) uiEditDeleteAtCursor(box);
    }
}

// Start and count are text offsets, in which a hard break takes one unit and a soft wrap none. The
// range is clamped to the text, then the loop walks down the lines from start, deleting at the
// cursor.
void uiEditDeleteTextRange(UIEdit* box, int start, int count) {
    if (!box || count <= 0) return;
    int chars = 0;
    uiEditMeasureText(box, &chars, nullptr);
    start = std::clamp(start, 0, chars);
    count = std::min(count, chars - start);
    uiEditCursorFromTextOffset(box, start);
    while (count > 0) {
        EditLine* line = cursorLine(box);
        if (box->cursorColumn < int(line->text.size())) {
            const int units = unitsAt(line, box->cursorColumn);
            uiEditDeleteAtCursor(box);
            // A pair is removed whole even if the range ends between its halves: count then goes
            // from 1 to -1, which also ends the loop.
            count -= units;
        } else if (box->cursorLine + 1 < int(box->lines.size())) {
            if (line->flags & kEditLineHardBreak) {
                uiEditSetLineBreak(box, line, false);
                line->flags |= kEditLineChanged;
                box->flags |= kEditChanged;
                --count;
            }
            // Soft wrap: the next line's first character is next in the text.
            ++box->cursorLine;
            box->cursorColumn = 0;
        } else {
            break;
        }
    }
    // The loop may have walked onto later lines, so the caret is put back at the offset where the
    // range began.
    uiEditCursorFromTextOffset(box, start);
    box->flags |= kEditCursorMoved;
}

// Breaks the cursor's line at the caret and returns the index of the upper part. With the caret at
// column 2, "abcd" becomes "ab" and "cd", and the caret goes to the start of "cd". The text limit
// is not checked here; the Enter case of uiEditHandleKey asks for room first.
int uiEditSplitLine(UIEdit* box) {
    if (!box) return 0;
    EditLine* line = cursorLine(box);
    const int index = box->cursorLine;
    EditLine* next = uiEditInsertLine(box, index + 1);
    next->created = true;
    // The tail has to be copied before the upper line is cut to the caret column.
    next->text.assign(line->text, size_t(box->cursorColumn), std::u16string::npos);
    line->text.resize(size_t(box->cursorColumn));
    // A break that ended the original line now belongs after the tail, so it is moved to the new
    // line before the upper line gets its own. The text gains exactly one break.
    const bool hadBreak = line->flags & kEditLineHardBreak;
    uiEditSetLineBreak(box, line, false);
    uiEditSetLineBreak(box, next, hadBreak);
    uiEditSetLineBreak(box, line, true);
    line->flags |= kEditLineChanged;
    next->flags |= kEditLineChanged;
    box->cursorLine = index + 1;
    box->cursorColumn = 0;
    box->flags |= kEditChanged | kEditCursorMoved;
    return index;
}

// Searches the cursor's line only. Forward skips the rest of the word and the blanks after it;
// backward skips blanks, then the word. In "ab  cd", forward from 0 gives 4, and backward from 6
// gives 4, then 0.
int uiEditWordBoundary(UIEdit* box, int direction, int column) {
    if (!box) return 0;
    const std::u16string& t = cursorLine(box)->text;
    const int n = int(t.size());
    int i = std::clamp(column, 0, n);
    if (direction > 0) {
        while (i < n && !isBlank(t[size_t(i)])) ++i;
        while (i < n && isBlank(t[size_t(i)])) ++i;
    } else {
        while (i > 0 && isBlank(t[size_t(i) - 1])) --i;
        while (i > 0 && !isBlank(t[size_t(i) - 1])) --i;
    }
    return std::clamp(i, 0, n);
}

namespace {

// The column nearest to x on a line, with the shift drawing gives the lines.
int columnFromX(UIEdit* box, int lineIndex, float x) {
    const EditLine* line = box->lines[size_t(lineIndex)];
    const EditLine* caretLine = box->lines[size_t(std::clamp(box->cursorLine, 0, int(box->lines.size()) - 1))];
    const int caretColumn = std::clamp(box->cursorColumn, 0, int(caretLine->text.size()));
    const float before = ttFontGetStringBox(caretColumn, caretLine->text.data(), &box->font, box->scale, box->scale);
    // When the text before the caret is wider than the box, the lines are shifted left by the
    // excess. With 130 before the caret and a width of 100 the shift is 30, so x = 0 falls 30 into
    // the line.
    const float shift = before > box->textBox[2] ? before - box->textBox[2] : 0.0f;
    const std::vector<float> advances = uiEditCharAdvances(box, line);
    float left = -shift;
    for (int i = 0; i < int(advances.size()); ++i) {
        const float right = left + advances[size_t(i)];
        if (right > x) {
            // The nearer edge wins, and a tie goes to the right. For a character spanning 10 to
            // 20, x = 14 puts the caret before it and x = 15 after it.
            int column = (x - left < right - x) ? i : i + 1;
            // A column between the halves of a pair is moved past the pair.
            if (uiEditSplitsPair(line->text, column)) ++column;
            return column;
        }
        left = right;
    }
    return int(line->text.size());
}

void cursorToLine(UIEdit* box, int lineIndex, float x) {
    // A line index outside the text leaves the caret alone, so a click below the last line does
    // not move it.
    if (lineIndex < 0 || lineIndex >= int(box->lines.size())) return;
    // The column is worked out first because columnFromX takes its shift from the caret's present
    // line and column.
    box->cursorColumn = columnFromX(box, lineIndex, x);
    box->cursorLine = lineIndex;
    uiEditNormalizeCursor(box);
}

}  // namespace

void uiEditCursorFromPoint(UIEdit* box, float x, float y) {
    // The line height is a divisor below, so a box that has none yet is left alone.
    if (!box || box->lines.empty() || box->lineHeight <= 0) return;
    const float height = float(box->lineHeight);
    // A box one line tall shows the line its whole-line scroll reaches.
    const int line = uiEditIsOneLineTall(box) ? int(std::ceil(box->scroll / height))
                                              : int(std::floor((box->scroll + y) / height));
    cursorToLine(box, line, x);
}

// Directions are 0 left, 1 right, 2 up, 3 down, 4 word right and 5 word left. Returns 1 and sets
// kEditCursorMoved if the normalised position differs from the one at the start.
int uiEditMoveCursor(UIEdit* box, int direction) {
    if (!box) return 0;
    cursorLine(box);
    const int line = box->cursorLine, column = box->cursorColumn;
    switch (direction) {
        case 0:
            stepLeft(box);
            break;
        case 1:
            stepRight(box);
            break;
        case 2:
        case 3: {
            // Up from the first line goes to its start and down from the last line to its end.
            // Otherwise the column is found from box->cursorOffset as an x position, since equal
            // column numbers need not line up in a proportional font.
            const int target = line + (direction == 2 ? -1 : 1);
            if (target < 0) box->cursorColumn = 0;
            else if (target >= int(box->lines.size())) box->cursorColumn = int(box->lines.back()->text.size());
            else cursorToLine(box, target, float(box->cursorOffset));
            break;
        }
        case 4:
        case 5: {
            const int to = uiEditWordBoundary(box, direction == 4 ? 1 : -1, column);
            // The word search stops at the ends of the line. If it gets nowhere, a single step
            // takes over, which is how Ctrl with an arrow can leave the line.
            if (to == column) direction == 4 ? stepRight(box) : stepLeft(box);
            else box->cursorColumn = to;
            break;
        }
        default:
            break;
    }
    uiEditNormalizeCursor(box);
    const bool moved = box->cursorLine != line || box->cursorColumn != column;
    if (moved) box->flags |= kEditCursorMoved;
    return moved ? 1 : 0;
}

// Applies one record: characters are inserted, keys are run through the table below, and other
// record types are ignored.
void uiEditHandleKey(UIEdit* box, const InpTextRecord* record) {
    if (!box || !record) return;
    if (record->type == kInpTextChar) {
        uiEditTypeChar(box, record->code);
        uiEditRestartBlink(box);
        return;
    }
    if (record->type == kInpTextWide) {
        uiEditInsertChar(box, char16_t(record->code));
        uiEditRestartBlink(box);
        return;
    }
    if (record->type != kInpTextKey) return;
    const bool ctrl = record->modifiers & kInpModCtrl;
    bool known = true;
    switch (record->code) {
        case kKeyEscape:
            uiEditReturnFocus(box);
            break;
        case kKeyBackspace:
            uiEditBackspace(box, 1);
            break;
        case kKeyDelete:
        case kKeyDeletePad: {
            bool quiet = false;
            deleteForward(box, &quiet);
            // Returns before the key sound and the blink restart at the end.
            if (quiet) return;
            break;
        }
        case kKeyV:
            // Without Ctrl the V key is no command, so it makes no key sound; the letter itself is
            // inserted from a character record.
            if (!ctrl) {
                known = false;
                break;
            }
            if (std::u16string text; s_clipboard(&text)) uiEditInsertText(box, text.data(), int(text.size()));
            break;
        case kKeyLeft:
        case kKeyLeftPad:
            uiEditMoveCursor(box, ctrl ? 5 : 0);
            break;
        case kKeyRight:
        case kKeyRightPad:
            uiEditMoveCursor(box, ctrl ? 4 : 1);
            break;
        case kKeyUp:
        case kKeyUpPad:
            uiEditMoveCursor(box, 2);
            break;
        case kKeyDown:
        case kKeyDownPad:
            uiEditMoveCursor(box, 3);
            break;
        case kKeyEnter:
        case kKeyEnterPad:
            // A break uses up one unit of the text limit. In a single-line box, or a full one,
            // Enter changes nothing but still counts as a known key.
            if (!(box->flags & kEditSingleLine) && uiEditCharsThatFit(box, u"\n", 1) == 1) uiEditSplitLine(box);
            break;
        case kKeyHome:
        case kKeyHomePad: {
            const int line = box->cursorLine, column = box->cursorColumn;
            // The first press goes to the start of the line, and a press at column 0 goes to the
            // first line.
            if (box->cursorColumn != 0) box->cursorColumn = 0;
            else box->cursorLine = 0;
            uiEditNormalizeCursor(box);
            if (line != box->cursorLine || column != box->cursorColumn) box->flags |= kEditCursorMoved;
            break;
        }
        case kKeyEnd:
        case kKeyEndPad: {
            const int line = box->cursorLine, column = box->cursorColumn;
            const int length = int(cursorLine(box)->text.size());
            // End mirrors Home: first the end of the line, then the end of the whole text.
            if (box->cursorColumn != length) {
                box->cursorColumn = length;
            } else {
                box->cursorLine = int(box->lines.size()) - 1;
                box->cursorColumn = int(box->lines.back()->text.size());
            }
            uiEditNormalizeCursor(box);
            if (line != box->cursorLine || column != box->cursorColumn) box->flags |= kEditCursorMoved;
            break;
        }
        default:
            known = false;
            break;
    }
    // Keys without a command are silent but still restart the blink.
    if (known) uiEditPlayKeySound(box);
    uiEditRestartBlink(box);
}

// Places the caret when the mouse button was released inside the text area; otherwise nothing
// changes.
void uiEditMouseSetCursor(UIEdit* box) {
    if (!box) return;
    UIBox area{box->textBox[0], box->textBox[1], box->textBox[2], box->textBox[3]};
    if (!uiMouseUpHitBox(&area)) return;
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    float x = float(mx), y = float(my);
    // The mouse position is in screen units and textBox is not, so it is converted before the box
    // origin is subtracted.
    unscaleFromScreen(&x, &y, true);
    uiEditCursorFromPoint(box, x - box->textBox[0], y - box->textBox[1]);
    box->flags |= kEditCursorMoved;
    uiEditRestartBlink(box);
}

namespace {

// Feeds the frame's records to apply in order, up to the end record. Once the box no longer takes
// input, the remaining records are not applied to it.
void eachRecord(UIEdit* box, void (*apply)(UIEdit*, const InpTextRecord*)) {
    for (const InpTextRecord* r = inpTextBuffer(); r && r->type != kInpTextEnd; r = inpTextNext(r)) {
        apply(box, r);
        if (!uiEditHasInput(box)) break;  // Escape gave focus back
    }
}

bool isEnter(const InpTextRecord* r) {
    return r->type == kInpTextKey && (r->code == kKeyEnter || r->code == kKeyEnterPad);
}

// Returns 0 at the start of a line, which matches no comma. charAtCursor does the same at a line's
// end.
char16_t charBeforeCursor(UIEdit* box) {
    const EditLine* line = cursorLine(box);
    return box->cursorColumn > 0 ? line->text[size_t(box->cursorColumn) - 1] : 0;
}

char16_t charAtCursor(UIEdit* box) {
    const EditLine* line = cursorLine(box);
    return box->cursorColumn < int(line->text.size()) ? line->text[size_t(box->cursorColumn)] : 0;
}

// Commas are only decoration, rebuilt by uiEditNumberFormat after each record, so the caret keys
// and deletions have to step over them. Deleting a comma alone would change nothing, as formatting
// would put it back.
void numberHandleKey(UIEdit* box, const InpTextRecord* r) {
    if (r->type == kInpTextChar) {
        if (r->code >= '0' && r->code <= '9') uiEditHandleKey(box, r);
    } else if (r->type == kInpTextKey && r->code == kKeyBackspace) {
        // In "1,234" with the caret after the comma, it first steps to column 1, and then the 1 is
        // deleted, leaving "234".
        if (charBeforeCursor(box) == u',') stepLeft(box);
        uiEditHandleKey(box, r);
    } else if (r->type == kInpTextKey && (r->code == kKeyLeft || r->code == kKeyLeftPad)) {
        uiEditHandleKey(box, r);
        // Here the comma is skipped after the move: from column 3 of "1,234" the caret goes to 2,
        // then on to 1.
        if (charBeforeCursor(box) == u',') stepLeft(box);
    } else if (r->type == kInpTextKey && (r->code == kKeyRight || r->code == kKeyRightPad)) {
        // Right skips the comma before the move: from column 1 of "1,234" the caret goes to 2,
        // then 3.
        if (charAtCursor(box) == u',') stepRight(box);
        uiEditHandleKey(box, r);
    } else if (r->type == kInpTextKey && (r->code == kKeyDelete || r->code == kKeyDeletePad)) {
        if (charAtCursor(box) == u',') stepRight(box);
        uiEditHandleKey(box, r);
    } else {
        // Other records, such as a paste or a wide character, go through whole; formatting then
        // strips what is not a digit.
        uiEditHandleKey(box, r);
    }
    if (uiEditHasInput(box)) uiEditNumberFormat(box);
}

}  // namespace

// Keys are applied before the click, so the click is measured against the text they left.
void uiEditDefaultInput(UIEdit* box) {
    eachRecord(box, &uiEditHandleKey);
    uiEditMouseSetCursor(box);
}

void uiEditInputNoEnter(UIEdit* box) {
    eachRecord(box, [](UIEdit* b, const InpTextRecord* r) {
        if (!isEnter(r)) uiEditHandleKey(b, r);
    });
    uiEditMouseSetCursor(box);
}

void uiEditNumberInput(UIEdit* box) {
    eachRecord(box, &numberHandleKey);
    uiEditMouseSetCursor(box);
    // A click or the formatting can leave the caret right after a comma; it is moved in front of
    // it.
    if (charBeforeCursor(box) == u',') stepLeft(box);
}

// Rebuilds the text from its digits with commas in groups of three. The caret is kept by counting
// the digits before it, because its offset changes as commas come and go.
void uiEditNumberFormat(UIEdit* box) {
    if (!box) return;
    int caret = 0;
    const int offset = uiEditCursorTextOffset(box);
    std::u16string* wide = uiEditGetWideText(box);
    // The digits stay as text: a field of 255 digits never becomes a number.
    std::string digits;
    int digitsBeforeCaret = 0;
    for (int i = 0; wide && i < int(wide->size()) && int(digits.size()) < 255; ++i) {
        const char16_t c = (*wide)[size_t(i)];
        if (c < u'0' || c > u'9') continue;
        digits.push_back(char(c));
        if (i < offset) ++digitsBeforeCaret;
    }
    // The wide text is a copy owned by this function.
    delete wide;
    // "0012" with the caret at the end becomes "12" with two digits before the caret. If all the
    // digits are zeros there is no first non-zero one, and they stay.
    const size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero != std::string::npos && firstNonZero > 0) {
        digitsBeforeCaret = std::max(0, digitsBeforeCaret - int(firstNonZero));
        digits.erase(0, firstNonZero);
    }
    std::string shown;
    const int count = int(digits.size());
    for (int k = 0; k < count; ++k) {
        // A comma goes where a multiple of three digits remains. For 1234567 that is before k = 1
        // and k = 4, giving 1,234,567.
        if (k > 0 && (count - k) % 3 == 0) {
            shown.push_back(',');
            // A comma at the caret counts as before it: 1234 with one digit before the caret gives
            // column 2, and uiEditNumberInput moves that back to 1 at the end.
            if (k <= digitsBeforeCaret) ++caret;
        }
        shown.push_back(digits[size_t(k)]);
    }
    caret += digitsBeforeCaret;
    uiEditSetUTF8Text(box, shown.c_str());
    // Has to follow the text change, as the offset refers to the new text.
    uiEditCursorFromTextOffset(box, caret);
}

int uiEditTakeFocus(UIEdit* box) {
    if (!box) {
        Errorf("Uninitialized uiEdit box");
        return 0;
    }
    // The present holder may refuse. The box's flags and the input method are touched only after
    // the focus has really moved.
    if (!uiTakeFocus(box, 0, &uiEditFocusLost, __FILE__, "uiEditTakeFocus", __LINE__)) return 0;
    box->flags |= kEditFocus | kEditTakesInput;
    imeAttach(box);
    uiEditRestartBlink(box);
    return 1;
}

void uiEditReturnFocus(UIEdit* box) {
    if (box && uiHasFocus(box)) uiReleaseFocus();
    if (!box) return;
    // When the box held the focus, uiReleaseFocus has already run uiEditFocusLost, which cleared
    // kEditFocus and reset the input method, so had is false here. The rest serves a box that is
    // flagged but does not hold the focus, and avoids a second reset.
    const bool had = box->flags & kEditFocus;
    box->flags &= ~kEditFocus;
    if (had) imeReset();
}

// The loss callback given to uiTakeFocus. It returns 1 on every path, so an edit box does not
// refuse to give up the focus.
int uiEditFocusLost(void* holder, void* successor) {
    (void)successor;
    auto* box = static_cast<UIEdit*>(holder);
    if (!box) return 1;
    const bool had = box->flags & kEditFocus;
    box->flags &= ~kEditFocus;
    if (had) imeReset();
    return 1;
}

// Highlights part of the cursor's line. A column of -1 means the length units that end at the
// caret: caret 5 and length 3 give 2 to 5.
void uiEditSetHighlight(int column, UIEdit* box, bool on, int length) {
    if (!box) return;
    EditLine* line = cursorLine(box);
    line->highlightOn = 0;
    const int start = column == -1 ? std::max(0, box->cursorColumn - length) : column;
    const int size = int(line->text.size());
    // A range that does not fit in the line is not shortened; the line is left without a
    // highlight.
    if (on && start >= 0 && start <= size && start + std::max(0, length) <= size) {
        line->highlightOn = 1;
        line->highlightStart = start;
        line->highlightLength = length;
    }
}
