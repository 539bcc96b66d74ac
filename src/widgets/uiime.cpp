// Input method support over the desktop's text input: compositions arrive as text-editing
// events (the whole composition each time), results as text events.
#include "widgets/uiime.h"

#include "font/ttutf.h"
#include "platform/media/events.h"
#include "platform/media/imeclient.h"
#include "platform/media/textinput.h"
#include "ui/screenscale.h"
#include "ui/uiframe.h"
#include "ui/uifont.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uiedit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Puts input method text into the one attached edit box and draws the candidate list and language
// sign over it. uiImeWindowProc takes the events: an editing event replaces the pending
// composition, a text event during composition commits the result, and candidate events fill or
// close the list. imeDrawOverlay then paints from the same shared state. That state holds a plain
// pointer to the box, so a box must be detached with imeForget or imeReset before it is destroyed.
ImeState s_ime;

UIEdit* attachedBox() { return s_ime.attached; }

void clearList() {
    s_ime.listState = kImeListNone;
    s_ime.listCount = 0;
    s_ime.listSelection = -1;
    s_ime.candidateTotal = 0;
    for (std::string& e : s_ime.entries) e.clear();
}

void highlightOff(UIEdit* box) {
    if (!box) return;
    for (EditLine* line : box->lines) line->highlightOn = 0;
}

std::string toUtf8(const char16_t* text, int n) {
    std::string out;
    for (int i = 0; i < n;) {
        // ttUtf16Next advances i itself, by two units for a surrogate pair. U+00E9, for example,
        // comes out as the bytes C3 A9.
        const uint32_t cp = ttUtf16Next(text, n, &i);
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Removes exactly the composition the box took, wherever re-breaking has put it since.
void removeComposition(UIEdit* box) {
    if (s_ime.compositionLength > 0) uiEditDeleteTextRange(box, s_ime.compositionStart, s_ime.compositionLength);
    // With the length at zero, a second call deletes nothing.
    s_ime.compositionLength = 0;
    highlightOff(box);
}

// Swaps the old composition for the new one. If "k" stands at offset 5 and "ka" arrives, one
// character is deleted at 5 and two are inserted there.
void composition(UIEdit* box, const char* utf8) {
    std::u16string text;
    ttUtf8ToUtf16(utf8, -1, &text);
    if (!s_ime.composing) {
        s_ime.composing = true;
        s_ime.compositionLength = 0;
    }
    if (!s_ime.on) {
        s_ime.on = true;  // the desktop has an input method: show its indicator from now on
        imeLanguageChanged();
    }
    removeComposition(box);
    // Read after the removal, since deleting the old composition can move the cursor.
    s_ime.compositionStart = uiEditCursorTextOffset(box);
    // Keeps the count the box reports, not the size of the text, so the next removal matches what
    // was really inserted.
    s_ime.compositionLength = uiEditInsertChars(box, text.data(), int(text.size()));
    if (s_ime.compositionLength > 0) {
        // A composition that wraps is highlighted on the cursor's line alone: with length 6 and
        // the cursor at column 4, four characters are marked.
        uiEditSetHighlight(-1, box, true, std::min(s_ime.compositionLength, box->cursorColumn));
    } else {
        s_ime.composing = false;  // an empty composition: nothing is pending any more
        clearList();
    }
}

void result(UIEdit* box, const char* utf8) {
    std::u16string text;
    ttUtf8ToUtf16(utf8, -1, &text);
    // The provisional text must go first, or the box would hold both it and the final text.
    removeComposition(box);
    uiEditInsertChars(box, text.data(), int(text.size()));
    s_ime.composing = false;
    clearList();
}

}  // namespace

const ImeState& imeState() { return s_ime; }

void imeAttach(UIEdit* box) {
    if (!box) return;
    s_ime.attached = box;
    // Zero sizes make drawIndicator measure the sign again and set this box's margin.
    s_ime.indicatorWidth = s_ime.indicatorHeight = 0;
    s_ime.compositionLength = 0;
    s_ime.composing = false;
    // Taken as the baseline, so imeDrawOverlay reacts just to keymap changes after this point.
    s_ime.keymapChanges = platTextInputKeymapChanges();
    platTextInputStart();
    if (platImeConnected() && !s_ime.on) {
        s_ime.on = true;  // our own client speaks to the desktop's input method: its sign shows
        imeLanguageChanged();
    }
}

// Ends input and detaches the box. Composition text already in the box stays there as ordinary
// text; its highlight and the margin are removed.
void imeReset() {
    UIEdit* box = attachedBox();
    s_ime.composing = false;
    s_ime.compositionLength = 0;
    clearList();
    if (box) {
        highlightOff(box);
        uiEditSetMargin(box, 0);
    }
    s_ime.attached = nullptr;
    platTextInputStop();
}

// Unlike imeReset this does not touch the box itself. Calls for a box that is not attached do
// nothing.
void imeForget(UIEdit* box) {
    if (box && s_ime.attached == box) {
        s_ime.attached = nullptr;
        s_ime.composing = false;
        s_ime.compositionLength = 0;
        clearList();
        platTextInputStop();
    }
}

// The stored offset and length describe the old text. If they were kept, the next composition
// event would delete characters from the new text.
void imeTextReplaced(UIEdit* box) {
    if (box && s_ime.attached == box) {
        s_ime.composing = false;
        s_ime.compositionLength = 0;
    }
}

void imeLanguageChanged() {
    UIEdit* box = attachedBox();
    if (!box) return;
    // The desktop does not say which language its input method types: the alphanumeric sign.
    s_ime.indicator.assign(1, u'A');
    s_ime.vertical = false;
    s_ime.indicatorWidth = s_ime.indicatorHeight = 0;
    uiEditSetMargin(box, 0);
}

// Returns true when the event is consumed. Editing and candidate events are consumed even with no
// box attached.
bool uiImeWindowProc(const PlatEvent* event) {
    if (!event) return false;
    UIEdit* box = attachedBox();
    switch (event->kind) {
        case PlatEventKind::TextEditing:
            if (box) composition(box, event->text);
            return true;
        case PlatEventKind::Text:
            // Plain typing reaches the box as keyboard records; only a result replaces a composition.
            if (!box || !s_ime.composing) return false;
            result(box, event->text);
            return true;
        case PlatEventKind::CandidatesShown: {
            const PlatImeCandidates& table = platImeCandidates();
            // Sized once and not grown afterwards, so the c_str pointers gathered in list stay
            // valid through the call.
            std::vector<std::u16string> texts(table.entries.size());
            std::vector<const char16_t*> list;
            for (size_t i = 0; i < texts.size(); ++i) {
                ttUtf8ToUtf16(table.entries[i].c_str(), -1, &texts[i]);
                list.push_back(texts[i].c_str());
            }
            imeShowCandidates(list.data(), int(list.size()), table.cursor, table.pageStart, false);
            return true;
        }
        case PlatEventKind::CandidatesClosed:
            imeCloseCandidates();
            return true;
        default:
            return false;
    }
}

void imeShowCandidates(const char16_t* const* candidates, int count, int selection, int pageStart,
                       bool pageBySelection) {
    // A count of zero must stop here, because shown divides the selection below.
    if (!attachedBox() || !candidates || count <= 0) return;
    clearList();
    s_ime.listState = kImeListCandidates;
    s_ime.candidateTotal = count;
    s_ime.listSelection = selection;
    const int shown = std::min(count, kImeListMax);
    // first is the start of the page. If nine fit and pageBySelection is set, selection 10 of 12
    // gives 10 / 9 * 9 = 9, so three entries are shown and the selection becomes index 1.
    int first = pageBySelection && selection >= 0 ? selection / shown * shown : std::max(0, pageStart);
    // Keeps at least one entry on the page when pageStart lies past the end.
    first = std::min(first, count - 1);
    s_ime.listCount = std::min(shown, count - first);
    for (int i = 0; i < s_ime.listCount; ++i) {
        const char16_t* c = candidates[first + i];
        std::string entry(1, char('1' + i));
        if (c) entry += toUtf8(c, ttUtf16Length(c));
        if (entry.size() > size_t(kImeEntryBytes)) {
            // Steps back over continuation bytes so the cut does not split a character. With a
            // limit of 10 and a three-byte character at bytes 9 to 11, the entry is cut to 9
            // bytes.
            size_t n = kImeEntryBytes;
            while (n > 0 && (uint8_t(entry[n]) & 0xC0) == 0x80) --n;
            entry.resize(n);
        }
        s_ime.entries[i] = entry;
    }
    // The selection as an index into the entries shown.
    s_ime.listSelection = (selection >= first && selection < first + s_ime.listCount) ? selection - first : -1;
}

// Hides the list through its state alone; the entries stay until clearList runs.
void imeCloseCandidates() { s_ime.listState = kImeListNone; }

namespace {

void drawList(UIEdit* box, float z) {
    if (s_ime.listState == kImeListNone || s_ime.listCount == 0) return;
    const float scale = box->scale;
    const float x = float(box->cursorX) + 3 * scale, y = box->textBox[1];
    // Measured in a first pass, because the frame is drawn before the entries and needs the total
    // size.
    CBox sizes[kImeListMax];
    float width = 0, height = 0;
    for (int i = 0; i < s_ime.listCount; ++i) {
        textBounds(0, &box->font, &sizes[i], scale, scale, s_ime.entries[i].c_str());
        const float w = CBoxWidth(&sizes[i]), h = CBoxHeight(&sizes[i]);
        // Stacked entries add up their heights and share the widest width; side by side it is the
        // reverse.
        if (s_ime.vertical) {
            width = std::max(width, w);
            height += h + 4 * scale;
        } else {
            width += w + 8 * scale;
            height = std::max(height, h);
        }
    }
    // The list's bottom edge rests on the top of the text box, just right of the caret, until the
    // constraint moves it onto the screen.
    UIBox list{x, y - height, width, height};
    const UIBox screen{0, 0, 1024, 768};
    uiBoxConstrain(&list, &screen);
    CBox frame;
    uiBoxToCorners(&list, &frame);
    drawBoxBorder(&frame, kImeListBorder, int(z), kImeListFill, 1);
    // The current font is shared by all drawing, so it is put back afterwards.
    TTDrawContext* saved = fontGet();
    fontSet(&box->font);
    float px = list.x, py = list.y;
    for (int i = 0; i < s_ime.listCount; ++i) {
        const float w = CBoxWidth(&sizes[i]), h = CBoxHeight(&sizes[i]);
        fontColor(0xFFFFFFFF, 0xFFFFFFFF);
        printTextRaw(px, py + h, z + 1, scale, scale, 0, s_ime.entries[i].c_str());
        if (i == s_ime.listSelection) {
            CBox sel;
            BuildCBox(&sel, px, py, w, h);
            drawBoxBorder(&sel, kImeSelectBorder, int(z + 2), kImeSelectFill, 1);
        }
        if (s_ime.vertical) py += h + 4 * scale;
        else px += w + 8 * scale;
    }
    if (saved) fontSet(saved);
}

void drawIndicator(UIEdit* box, float z) {
    if (!s_ime.on || s_ime.indicator.empty()) return;
    const std::string text = toUtf8(s_ime.indicator.data(), int(s_ime.indicator.size()));
    const float scale = box->scale;
    // Measured once at scale 1 and multiplied when drawn. A text 10 wide gives 16, and at scale
    // 1.5 the margin is (16 + 2) * 1.5 = 27.
    if (s_ime.indicatorWidth == 0) {
        CBox bounds{};  // measured from the origin: the bounds start where the box does
        textBounds(0, &fontDemi9, &bounds, 1, 1, text.c_str());
        s_ime.indicatorWidth = CBoxWidth(&bounds) + 6;
        s_ime.indicatorHeight = CBoxHeight(&bounds) + 6;
        uiEditSetMargin(box, (s_ime.indicatorWidth + 2) * scale);
    }
    const float bx = box->outer[0], by = box->outer[1];
    drawFlatFrame(kImeListFill, kImeListBorder, 3, 10, bx + scale, by + 3 * scale, z, s_ime.indicatorWidth * scale,
                  s_ime.indicatorHeight * scale, scale);
    TTDrawContext* saved = fontGet();
    fontSet(&fontDemi9);
    fontColor(0xFFFFFFFF, 0xFFFFFFFF);
    printTextRaw(bx + 4 * scale, by + s_ime.indicatorHeight * scale, z + 1, scale, scale, 0, text.c_str());
    if (saved) fontSet(saved);
}

}  // namespace

// Does nothing for a box that is not attached, so any edit box may call it while drawing.
void imeDrawOverlay(UIEdit* box) {
    if (!box || box != attachedBox()) return;
    // Keymap changes are noticed here by comparing counters, so the sign is refreshed at the next
    // draw.
    if (platTextInputKeymapChanges() != s_ime.keymapChanges) {
        s_ime.keymapChanges = platTextInputKeymapChanges();
        imeLanguageChanged();
    }
    // The desktop's own candidate window opens at the caret.
    float cx = float(box->cursorX), cy = box->textBox[1];
    float cw = 1, ch = float(box->lineHeight);
    scaleToScreen(&cx, &cy, true);
    scaleToScreen(&cw, &ch, false);
    // Sizes are raised to at least 1, as a thin caret scaled down would truncate to 0.
    platTextInputSetRect(int(cx), int(cy), std::max(1, int(cw)), std::max(1, int(ch)));
    clipperPush(nullptr);
    const float z = box->z + 20;
    drawList(box, z);
    drawIndicator(box, z);
    clipperPop();
}

void imeResetForTests() {
    s_ime = ImeState{};
}
