// Edit box layout and drawing: the per-frame step, the paragraph-local re-break (overflow pushed
// down, words pulled back up only with room to spare), scrolling to the caret and the drawing of
// the lines, the blinking caret and the composition's underline.
#include "graphics/gfxframe.h"
#include "font/ttformat.h"
#include "font/ttsize.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uiime.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs an edit box for one frame: input, re-breaking of changed paragraphs, scrolling to the
// caret, then drawing. uiEditProcess drives these steps from the flags that edits raise, and the
// order matters because input changes the text, layout moves the caret between lines and scrolling
// needs the caret's final line. Re-breaking shifts text between neighbouring lines and carries the
// caret and the hard break along, so the text as a whole stays the same.
float screenScaleX() {
    if (!isScreenScaled()) return 1.0f;
    float sx = 1, sy = 1;
    calcScreenScale(&sx, &sy);
    return sx > 0.0f ? sx : 1.0f;
}

// Frees the line but leaves the cursor alone; callers correct cursorLine themselves.
void eraseLine(UIEdit* box, int index) {
    delete box->lines[size_t(index)];
    box->lines.erase(box->lines.begin() + index);
}

// A count of leading units that never ends between a pair's halves.
int wholeCount(const std::u16string& text, int n) {
    if (uiEditSplitsPair(text, n)) --n;
    return n;
}

// Fits one line to the width: either its overflow goes down to the next line, or, if it fits
// whole, words of the next line come up. It handles a single step and relies on uiEditRelayout
// going on to the following line, which may now be too long itself.
void rebreakLine(UIEdit* box, int i, float width) {
    EditLine* line = box->lines[size_t(i)];
    const int length = int(line->text.size());
    TTWrappedText* wrap = box->wrapper;
    ttWrappedTextReset(wrap, line->text.data(), length);
    const TTWrapCursor* cur = ttWrappedTextNextLine(wrap, int(width), 0, box->scale);
    if (!cur && length > 0) return;  // even its first character is wider than the box
    // Keeps at least one unit on the line, since a count of 0 would push the whole text down and
    // leave this line empty.
    const int n = cur ? std::max(1, wholeCount(line->text, cur->count)) : 0;
    if (n < length) {
        std::u16string tail = line->text.substr(size_t(n));
        line->text.resize(size_t(n));
        const bool hard = line->flags & kEditLineHardBreak;
        // After a hard break the next line is another paragraph, so the overflow must not be
        // joined to it.
        if (hard || i + 1 >= int(box->lines.size())) {
            // A new line keeps the lines after it where they are; the hard break moves down to it.
            EditLine* next = uiEditInsertLine(box, i + 1);
            next->created = true;
            next->text = std::move(tail);
            next->flags |= line->flags & kEditLineHardBreak;
            line->flags &= ~kEditLineHardBreak;
            if (box->cursorLine > i) ++box->cursorLine;
        } else {
            EditLine* next = box->lines[size_t(i) + 1];
            next->text.insert(0, tail);
            // Text was put in front of the caret: with a tail of 5, column 2 becomes 7 and stays
            // at the same character.
            if (box->cursorLine == i + 1) box->cursorColumn += int(tail.size());
        }
        // The caret follows its character down: with n = 6, column 8 becomes column 2 of the next
        // line. A caret at exactly n stays at the end of this one.
        if (box->cursorLine == i && box->cursorColumn > n) {
            box->cursorLine = i + 1;
            box->cursorColumn -= n;
        }
        return;
    }
    // A paragraph's last line has nothing to pull up.
    if ((line->flags & kEditLineHardBreak) || i + 1 >= int(box->lines.size())) return;
    // Room left: the next line's leading words come up when they fit with room to spare.
    const float used = cur ? float(cur->widthUsed) / screenScaleX() : 0.0f;
    // With width 200 and 120 used, 65 are on offer. The spare means a word that would only just
    // fit stays below.
    const float room = std::max(0.0f, width - used - kEditPullBackSpare);
    EditLine* next = box->lines[size_t(i) + 1];
    ttWrappedTextReset(wrap, next->text.data(), int(next->text.size()));
    const TTWrapCursor* up = ttWrappedTextNextLine(wrap, int(room), int(width), box->scale);
    const int m = up ? wholeCount(next->text, up->count) : 0;
    if (m <= 0) {
        // No words came up, but an empty line can still be merged. Its hard break moves up first,
        // or the paragraph would run into the next one.
        if (next->text.empty()) {
            line->flags |= next->flags & kEditLineHardBreak;
            eraseLine(box, i + 1);
            if (box->cursorLine > i) --box->cursorLine;
        }
        return;
    }
    const int oldLength = length;
    line->text.append(next->text, 0, size_t(m));
    next->text.erase(0, size_t(m));
    if (box->cursorLine == i + 1) {
        // The caret goes up with the words: for m = 4 and an old length of 10, column 3 becomes
        // column 13 above, while column 6 stays below as column 2.
        if (box->cursorColumn <= m) {
            box->cursorLine = i;
            box->cursorColumn += oldLength;
        } else {
            box->cursorColumn -= m;
        }
    }
    // The next line gave up all its text, so it goes, and this line inherits its hard break.
    if (next->text.empty()) {
        line->flags |= next->flags & kEditLineHardBreak;
        eraseLine(box, i + 1);
        if (box->cursorLine > i) --box->cursorLine;
    }
}

}  // namespace

// Gives one measured list of advances for the line, divided by the horizontal screen scale so that
// it is in the box's own units. Without a font the list is empty.
std::vector<float> uiEditCharAdvances(UIEdit* box, const EditLine* line) {
    std::vector<float> out;
    if (!box || !line || !box->hasFont) return out;
    ttMeasureAdvances(&box->font, box->scale, box->scale, line->text.data(), int(line->text.size()), &out);
    const float sx = screenScaleX();
    if (sx != 1.0f)
        for (float& a : out) a /= sx;
    return out;
}

// Re-breaks from the first changed line of a paragraph to its hard break and leaves other
// paragraphs alone, unless kEditRebreakAll asks for the whole text.
void uiEditRelayout(UIEdit* box) {
    if (!box || !box->wrapper) return;
    if (box->hasFont) ttWrappedTextSetFont(box->wrapper, &box->font);
    const float width = std::max(box->minWrapWidth, box->textBox[2]);
    const bool all = box->flags & kEditRebreakAll;
    bool paragraph = false;
    // The index advances only at the bottom and the size is read each time, because lines are
    // added and erased during the walk.
    for (int i = 0; i < int(box->lines.size());) {
        EditLine* line = box->lines[size_t(i)];
        if (line->flags & kEditLineChanged) paragraph = true;
        line->flags &= ~kEditLineChanged;
        if (line->text.empty() && !(line->flags & kEditLineHardBreak) && i + 1 < int(box->lines.size())) {
            eraseLine(box, i);
            // The caret on the removed line goes to the start of the line taking its place.
            if (box->cursorLine == i) box->cursorColumn = 0;
            else if (box->cursorLine > i) --box->cursorLine;
            continue;
        }
        if ((paragraph || all) && box->hasFont && width > 0) rebreakLine(box, i, width);
        uiEditNormalizeCursor(box);
        // Looks the flag up again after rebreakLine, which may have moved the hard break to a new
        // line below; the paragraph then goes on there.
        if (box->lines[size_t(i)]->flags & kEditLineHardBreak) paragraph = false;
        ++i;
    }
    uiEditNormalizeCursor(box);
    box->flags &= ~kEditRebreakAll;
}

void uiEditScrollToCursor(UIEdit* box) {
    if (!box || box->lineHeight <= 0) return;
    const float h = box->textBox[3], L = float(box->lineHeight), s = box->scroll;
    const int c = box->cursorLine;
    const int firstVisible = int(s / L);
    if (uiEditIsOneLineTall(box)) {
        box->scroll = c <= firstVisible ? float(c) * L : float(c + 1) * L - h;
        return;
    }
    if (c <= firstVisible) box->scroll = float(c) * L;
    else if (c < int((h + s) / L)) return;
    else box->scroll = float(c + 1) * L - h;
}

void uiEditDraw(UIEdit* box) {
    if (!box || box->lines.empty()) return;
    if (box->flags & kEditFocus) {
        box->blinkTimer -= frameTimeStep * (1.0f / 30.0f);
        if (box->blinkTimer <= 0) {
            box->cursorVisible = !box->cursorVisible;
            // Adds the period instead of setting it, so the overshoot carries over: a timer at
            // -0.02 becomes 0.53, not 0.55.
            box->blinkTimer += box->blinkPeriod;
        }
    } else {
        box->cursorVisible = 0;
    }
    if (!box->hasFont) return;
    const uint32_t rgba[4] = {box->textColour, box->textColour, box->textColour, box->textColour};
    const float L = float(box->lineHeight);
    const float tx = box->textBox[0], ty = box->textBox[1], tw = box->textBox[2], th = box->textBox[3];
    const float y0 = uiEditIsOneLineTall(box) ? ty - std::ceil(box->scroll / L) * L : ty - box->scroll;
    uiEditNormalizeCursor(box);
    const EditLine* caretLine = box->lines[size_t(box->cursorLine)];
    const float w1 = ttFontGetStringBox(box->cursorColumn, caretLine->text.data(), &box->font, box->scale, box->scale);
    // When the text before the caret is wider than the box, the lines shift left until the caret
    // is at the right edge: w1 = 250 in a width of 200 moves them by 50.
    const float x = tx - (w1 > tw ? w1 - tw : 0.0f);
    box->cursorOffset = int(w1);
    box->cursorX = int(x + w1);
    for (int i = 0; i < int(box->lines.size()); ++i) {
        EditLine* line = box->lines[size_t(i)];
        const float bottom = y0 + float(i + 1) * L;
        if (bottom < ty || bottom - L > ty + th) continue;  // outside the box: the clip would drop it
        if (i == box->cursorLine && box->cursorVisible) {
            if (AtlasTex* arrow = uiArt(kEditCursorArt)) {
                clipperPush(nullptr);
                displaySpriteClipped(arrow, x + w1 - 0.5f * artWidth(arrow) * box->scale, bottom - 0.25f * L, box->z,
                                     box->scale, box->scale, 0xFFFFFFFF);
                clipperPop();
            }
        }
        const int length = int(line->text.size());
        if (length > 0)
            ttFontDrawStringScaled(&box->font, x, bottom, box->z, box->scale, box->scale, 0, line->text.data(), length,
                                   rgba);
        if (line->highlightOn) {
            // An edit may have shortened the line since the highlight was set; a start outside the
            // text switches it off before anything is measured.
            if (line->highlightStart < 0 || line->highlightStart > length) {
                line->highlightOn = 0;
                continue;
            }
            int end = line->highlightLength < 0 ? length : line->highlightStart + line->highlightLength;
            end = std::min(end, length);
            const float x0 = ttFontGetStringBox(line->highlightStart, line->text.data(), &box->font, box->scale, box->scale);
            const float x1 = ttFontGetStringBox(end, line->text.data(), &box->font, box->scale, box->scale);
            if (x1 > x0) drawWhiteRect(x + x0, bottom, box->z, x1 - x0, box->scale, 0xFFFFFFFF, false);
        }
    }
}

// The frame step of a box. The input handler runs only while the box takes input and has focus;
// layout and drawing go on without it.
void uiEditProcess(UIEdit* box) {
    if (!box) return;
    if ((box->flags & kEditTakesInput) && uiHasFocus(box)) (box->inputHandler ? box->inputHandler : &uiEditDefaultInput)(box);
    if (box->flags & kEditChanged) {
        uiEditRelayout(box);
        // Cleared after the layout, which can raise kEditCursorMoved through
        // uiEditNormalizeCursor; that flag is tested next and so still takes effect in this frame.
        box->flags &= ~kEditChanged;
    }
    if (box->flags & kEditCursorMoved) {
        uiEditScrollToCursor(box);
        box->flags &= ~kEditCursorMoved;
    }
    // Comes before the clip area is pushed, so the text box's clip does not apply to the overlay.
    imeDrawOverlay(box);
    UIBox area{box->textBox[0], box->textBox[1], box->textBox[2], box->textBox[3]};
    clipperPushRestrict(&area);
    uiEditDraw(box);
    clipperPop();
}
