// Operation scripts for edit boxes, shared by the fuzz program and the test that writes its
// seeds: a header (limit mode, limit, single-line and width bits) and then operations, each a
// byte and its arguments, run in order; after every one the counters must equal the measure of
// the text, no half of a surrogate pair may stand alone and the caret must lie inside its line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <string>

#include "app/input.h"
#include "font/ttutf.h"
#include "platform/media/events.h"
#include "widgets/uiedit.h"
#include "widgets/uiime.h"

namespace editscript {

enum Op : uint8_t {
    kInsert = 0,     // n, n bytes of UTF-8
    kType = 1,       // one character record
    kWide = 2,       // one UTF-16 unit record, little-endian
    kKey = 3,        // key code, modifiers
    kLimit = 4,      // new limit
    kCompose = 5,    // n, n bytes: the input method's composition
    kCommit = 6,     // n, n bytes: its result
    kCursor = 7,     // signed column, normalised
    kFrame = 8,      // the box's frame step: input, re-break, scroll, drawing
    kSetText = 9,    // n, n bytes
    kNumber = 10,    // the number field's format
    kDeleteRange = 11,  // start, count
    kOpCount = 12,
};

inline bool sound(UIEdit* box) {
    int chars = 0, bytes = 0;
    uiEditMeasureText(box, &chars, &bytes);
    if (chars != box->charsUsed || bytes != box->bytesUsed || box->lines.empty()) return false;
    for (const EditLine* line : box->lines) {
        const std::u16string& t = line->text;
        for (size_t i = 0; i < t.size(); ++i) {
            if ((t[i] & 0xFC00) == 0xD800) {
                if (i + 1 >= t.size() || (t[i + 1] & 0xFC00) != 0xDC00) return false;
                ++i;
            } else if ((t[i] & 0xFC00) == 0xDC00) {
                return false;
            }
        }
    }
    if (box->cursorLine < 0 || box->cursorLine >= int(box->lines.size())) return false;
    const int length = int(box->lines[size_t(box->cursorLine)]->text.size());
    return box->cursorColumn >= 0 && box->cursorColumn <= length;
}

// Runs the script on a new box in the given font (none: no glyph checks, no layout); false
// when an invariant broke.
inline bool run(const TTDrawContext* font, const uint8_t* data, size_t size) {
    if (size < 3) return true;
    UIEdit* box = uiEditCreateSimple();
    if (font) uiEditSetFont(box, font);
    uiEditSetLimit(box, data[0] & 3, data[1]);
    uiEditSetSingleLine(box, data[2] & 1);
    uiEditSetOuterBox(box, 0, 0, float(8 + (data[2] >> 1) * 4), 60);
    uiEditTakeFocus(box);
    bool ok = true;
    size_t at = 3;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    auto text = [&]() {
        const size_t n = std::min<size_t>(byte(), size - std::min(at, size));
        std::string s(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return s;
    };
    while (ok && at < size) {
        const uint8_t op = byte() % kOpCount;
        switch (op) {
            case kInsert: {
                std::u16string wide;
                ttUtf8ToUtf16(text().c_str(), -1, &wide);
                uiEditInsertText(box, wide.data(), int(wide.size()));
                break;
            }
            case kType: {
                const InpTextRecord r{kInpTextChar, byte() & 0x7F, 0};
                uiEditHandleKey(box, &r);
                break;
            }
            case kWide: {
                const int lo = byte();
                const InpTextRecord r{kInpTextWide, lo | byte() << 8, 0};
                uiEditHandleKey(box, &r);
                break;
            }
            case kKey: {
                const int code = byte();
                const InpTextRecord r{kInpTextKey, code == 1 ? 0 : code, byte() & 7};  // Escape would end the script's focus
                uiEditHandleKey(box, &r);
                break;
            }
            case kLimit:
                uiEditSetLimit(box, box->limitMode, byte());
                break;
            case kCompose:
            case kCommit: {
                PlatEvent e = {};
                e.kind = op == kCompose ? PlatEventKind::TextEditing : PlatEventKind::Text;
                const std::string s = text();
                std::snprintf(e.text, sizeof e.text, "%s", s.c_str());
                uiImeWindowProc(&e);
                break;
            }
            case kCursor:
                box->cursorColumn = int(int8_t(byte()));
                uiEditNormalizeCursor(box);
                break;
            case kFrame:
                inpClear();
                uiEditProcess(box);
                break;
            case kSetText:
                uiEditSetUTF8Text(box, text().c_str());
                break;
            case kNumber:
                uiEditNumberFormat(box);
                break;
            default: {
                const int start = byte();
                uiEditDeleteTextRange(box, start, byte());
                break;
            }
        }
        ok = sound(box);
    }
    uiEditReturnFocus(box);
    uiEditDestroy(box);
    return ok;
}

}  // namespace editscript
