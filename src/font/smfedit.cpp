/*
 * Edits the source text of an SMFBlock in place: typed bytes, Enter, Backspace, Delete, paste, and
 * deleting or tagging a selection. Positions are character indices that skip most tags, so units()
 * cuts the source into pieces and unitAt() finds the one an index means. The caret is the end of
 * the selection shared through smfSelection(). An accepted edit changes the text, calls changed()
 * to recount it, regroups digits where the mask asks for it, and only then calls setCaret(), which
 * clamps to the new count. The node tree isn't touched here; the display code parses the new text
 * later.
 */
#include "font/smfedit.h"

#include "core/standin.h"
#include "font/smfselect.h"
#include "font/smfutil.h"
#include "system/sysinfo.h"
#include "ui/uihooks.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr int kTextSoundOwner = 100002;

// A piece of source that is edited as a whole, with its place in bytes. An entity, a multi-byte
// character or a tag is never split.
struct Unit {
    int offset, length;
    int chars;  // 1, or 0 for a tag other than "<br>"
    char plain;  // the character a one-byte unit or entity stands for, else 0
};

constexpr struct {
    const char* name;
    char c;
} kEntities[] = {{"&nbsp;", ' '}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&#37;", '%'}};

// Cuts the source so that the units cover every byte in order. "a&lt;<b>c</b>" gives a, "&lt;",
// "<b>", c and "</b>", with counts 1, 1, 0, 1 and 0, so three characters.
std::vector<Unit> units(const std::string& s) {
    std::vector<Unit> out;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        Unit u{int(i), 1, 1, c};
        bool done = false;
        if (c == '&') {
            for (const auto& e : kEntities) {
                const size_t n = std::strlen(e.name);
                if (s.size() - i >= n && strncasecmp(s.c_str() + i, e.name, n) == 0) {
                    u = {int(i), int(n), 1, e.c};
                    done = true;
                    break;
                }
            }
        } else if (c == '<') {
            const size_t close = s.find('>', i);
            // A "<" without a closing ">" stays an ordinary one-byte character, and its plain
            // value is what tells it from a tag. Of the tags only the exact "<br>", in either
            // case, counts as a character.
            if (close != std::string::npos) {
                const bool br = close - i == 3 && strncasecmp(s.c_str() + i, "<br>", 4) == 0;
                u = {int(i), int(close - i + 1), br ? 1 : 0, 0};
                done = true;
            }
        }
        // Takes the first byte whatever it is, then the continuation bytes after it. Malformed
        // text therefore still moves forward by at least one byte and the loop ends.
        if (!done && (static_cast<unsigned char>(c) & 0x80)) {
            size_t n = 1;
            while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
            u = {int(i), int(n), 1, 0};
        }
        out.push_back(u);
        i += size_t(u.length);
    }
    return out;
}

// The unit holding character index (its first counting unit at or after), or units.size().
size_t unitAt(const std::vector<Unit>& us, int index) {
    // Tags that count nothing are skipped, so index 0 of "<b>x</b>" is the x at offset 3 and
    // typing there goes inside the bold. The index after the last character finds no unit, so text
    // typed there goes behind the closing tag.
    int seen = 0;
    for (size_t u = 0; u < us.size(); ++u) {
        if (!us[u].chars) continue;
        if (seen == index) return u;
        ++seen;
    }
    return us.size();
}

void play(const std::string& name) {
    if (!name.empty() && VTR_HOOK_INSTALLED(uiSoundHooks(), play)) uiSoundHooks().play(name.c_str(), kTextSoundOwner);
}

// Returns false so that callers can refuse and report it in one statement.
bool refuse(SMFBlock* block) {
    play(block->refuseSound);
    return false;
}

// Must follow each change of the text: caret clamping and the length limit read charCount, which
// would otherwise describe the old text.
void changed(SMFBlock* block) {
    block->textChanged = true;
    block->charCount = smfEditCharCount(block->text);
}

// The caret (collapsed selection) at an index of the block.
void setCaret(SMFBlock* block, int index) {
    SmfSelection* s = smfSelection();
    index = std::clamp(index, 0, block->charCount);
    s->startBlock = s->endBlock = s->focusBlock = block;
    s->startIndex = s->endIndex = s->caretIndex = index;
}

// When the selection ends in another block, the caret is taken to be at the end of this one.
int caretOf(const SMFBlock* block) {
    const SmfSelection* s = smfSelection();
    return s->endBlock == block ? std::clamp(s->endIndex, 0, std::max(0, block->charCount)) : block->charCount;
}

// Digit groups: every "," out, then one before each group of three from the right.
void formatNumber(SMFBlock* block, int* caret) {
    // Only mask mode 3 groups digits. Everything but a comma is counted as one digit per byte, so
    // the text is expected to be a plain number.
    if (block->maskMode != 3) return;
    std::string& s = block->text;
    const int offset = smfEditSourceOffset(s, *caret);
    int removed = 0, removedBefore = 0;
    std::string digits;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ',') {
            ++removed;
            if (int(i) < offset) ++removedBefore;
        } else {
            digits += s[i];
        }
    }
    // The caret is carried over as a number of digits. Typing 5 at the end of "1,234" gives
    // "1,2345" with caret 6: one comma goes, five digits stand before the caret, and one comma
    // returns, giving "12,345" with caret 6.
    const int caretDigits = offset - removedBefore;
    std::string out;
    int addedBefore = 0;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) {
            out += ',';
            if (i < caretDigits || (i == caretDigits && caretDigits == n)) ++addedBefore;
        }
        out += digits[size_t(i)];
    }
    (void)removed;
    s = out;
    *caret += addedBefore - removedBefore;
    changed(block);
}

// A maxLength of 0 or less means no limit. Bytes are limited as well as characters because
// entities are long: with maxLength 10, seven "&nbsp;" make 42 bytes and already reach the bound
// of 40. It is tested before inserting.
bool limitReached(const SMFBlock* block) {
    return block->maxLength > 0 &&
           (block->charCount >= block->maxLength || int(block->text.size()) >= 4 * block->maxLength);
}

// In this mode maxLength is the largest value, not a length. With 500, a 1 typed after "50" would
// give 501 and is refused, while a 1 typed before it gives 150 and passes.
bool acceptNumberDigit(const SMFBlock* block, char digit, int caret) {
    std::string before, after;
    const int offset = smfEditSourceOffset(block->text, caret);
    for (int i = 0; i < int(block->text.size()); ++i)
        if (std::isdigit(static_cast<unsigned char>(block->text[size_t(i)]))) (i < offset ? before : after) += block->text[size_t(i)];
    const std::string all = before + digit + after;
    if (block->maxLength > 0 && before.size() + after.size() >= std::to_string(block->maxLength).size()) return false;
    // Ten digits are as many as INT_MAX has. Stopping here also keeps std::stoll from throwing on
    // a number out of its range.
    if (all.size() > 10) return false;
    const long long value = std::stoll(all);
    if (value > INT_MAX) return false;
    if (block->maxLength > 0 && value > block->maxLength) return false;
    if (digit == '0' && !(before + after).empty() && std::stoll(before + after) == 0) return false;
    return true;
}

bool acceptByMode(const SMFBlock* block, const std::string& ch, int caret) {
    const unsigned char c = static_cast<unsigned char>(ch[0]);
    const bool alnum = ch.size() == 1 && std::isalnum(c);
    switch (block->inputMode) {
        case 2: return ch.size() == 1 && std::isdigit(c) && acceptNumberDigit(block, char(c), caret);
        case 3: return alnum;
        case 4:
        case 5: {
            if (alnum || (ch.size() == 1 && std::strchr("'-.?", c))) return true;
            const std::vector<Unit> us = units(block->text);
            const size_t at = unitAt(us, caret);
            auto isSpace = [&](size_t u) { return u < us.size() && us[u].chars && us[u].plain == ' '; };
            // A space is refused beside another one, and "&nbsp;" counts as a space here.
            if (c == ' ') return !(at > 0 && isSpace(at - 1)) && !isSpace(at);
            // Mode 5 adds a single "@", accepted only as the first character.
            if (c == '@' && block->inputMode == 5)
                return caret == 0 && block->text.find('@') == std::string::npos;
            return false;
        }
        // Tabs and line ends are refused, so a line break enters the text only through
        // smf_EditEnter. Characters of several bytes pass.
        default: return ch.size() > 1 || (c != '\t' && c != '\r' && c != '\n');
    }
}

// A whole character at the caret.
bool insertChar(SMFBlock* block, const std::string& ch) {
    int caret = caretOf(block);
    if (!acceptByMode(block, ch, caret)) return refuse(block);
    // Number input is exempt because acceptNumberDigit has already applied maxLength as a value.
    if (block->inputMode != 2 && limitReached(block)) return refuse(block);
    std::string written = ch;
    if (block->inputMode == 1 && ch.size() == 1) {
        const std::vector<Unit> us = units(block->text);
        const size_t at = unitAt(us, caret);
        auto isSpace = [&](size_t u) { return u < us.size() && us[u].chars && us[u].plain == ' '; };
        // A space typed beside another space is stored as "&nbsp;". Other characters are escaped,
        // so that a typed "<" doesn't begin a tag in the source.
        if (ch[0] == ' ' && ((at > 0 && isSpace(at - 1)) || isSpace(at))) written = "&nbsp;";
        else written = smfEscapeForDisplay(ch);
    }
    block->text.insert(size_t(smfEditSourceOffset(block->text, caret)), written);
    changed(block);
    ++caret;
    formatNumber(block, &caret);
    setCaret(block, caret);
    play(block->keySound);
    return true;
}

// Two plain spaces brought together at a source offset: the second becomes "&nbsp;".
void mendSpaces(std::string* s, int offset) {
    // Removing the a from "x a y" leaves two spaces; at offset 2 the second is replaced, giving "x
    // &nbsp;y". The character count stays the same, so indices remain valid.
    if (offset > 0 && offset < int(s->size()) && (*s)[size_t(offset - 1)] == ' ' && (*s)[size_t(offset)] == ' ')
        s->replace(size_t(offset), 1, "&nbsp;");
}

// Works from the caret alone: a wider selection is collapsed, not deleted.
bool removeChar(SMFBlock* block, bool before) {
    int caret = caretOf(block);
    std::vector<Unit> us = units(block->text);
    const int count = block->charCount;
    if (before ? caret <= 0 : caret >= count) return refuse(block);
    int target = before ? caret - 1 : caret;
    if (block->maskMode == 3) {
        const size_t u = unitAt(us, target);
        // Removing a grouping comma would have no effect, since formatNumber puts it back, so the
        // digit beyond it goes instead. Backspace at caret 2 of "1,234" removes the 1 and leaves
        // "234" with the caret at 0.
        if (u < us.size() && us[u].plain == ',') {
            target += before ? -1 : 1;
            if (target < 0 || target >= count) return refuse(block);
        }
    }
    const size_t u = unitAt(us, target);
    if (u >= us.size()) return refuse(block);
    block->text.erase(size_t(us[u].offset), size_t(us[u].length));
    mendSpaces(&block->text, us[u].offset);
    changed(block);
    // Delete leaves the caret where it is. Backspace uses the target rather than caret - 1,
    // because the target may have moved past a comma.
    if (before) caret = target;
    formatNumber(block, &caret);
    setCaret(block, caret);
    play(block->keySound);
    return true;
}

// Bytes of a UTF-8 character still being received, and the number it needs; a length of 0 means
// none is under way.
int g_pendingLength = 0;
std::string g_pending;

// The selection's two ends inside this block, in order; false when it has none here.
bool selectionRange(const SMFBlock* block, int* lo, int* hi) {
    const SmfSelection* s = smfSelection();
    // Both ends must lie in this block; a selection that spans blocks counts as none. The ends may
    // be stored in either order, as start and end aren't sorted.
    if (s->startBlock != block || s->endBlock != block) return false;
    *lo = std::min(s->startIndex, s->endIndex);
    *hi = std::max(s->startIndex, s->endIndex);
    return *hi > *lo;
}

}  // namespace

int smfEditCharCount(const std::string& source) {
    int n = 0;
    for (const Unit& u : units(source)) n += u.chars;
    return n;
}

int smfEditSourceOffset(const std::string& source, int index) {
    const std::vector<Unit> us = units(source);
    const size_t u = unitAt(us, std::max(index, 0));
    return u < us.size() ? us[u].offset : int(source.size());
}

// Gathers UTF-8 bytes and inserts only whole characters. For E2 82 AC the lead asks for three
// bytes, the first two calls return true with the text unchanged, and the third inserts the
// character.
bool smf_EditTypeByte(SMFBlock* block, unsigned char byte) {
    if (!block || block->interactMode != 3) return false;
    if (g_pendingLength > 0) {
        if ((byte & 0xC0) == 0x80) {
            g_pending += char(byte);
            if (int(g_pending.size()) < g_pendingLength) return true;
            const std::string ch = g_pending;
            g_pending.clear();
            g_pendingLength = 0;
            return insertChar(block, ch);
        }
        // The byte that broke the sequence isn't lost: it goes on below as the start of a new
        // character.
        g_pending.clear();  // a broken sequence is dropped
        g_pendingLength = 0;
    }
    // C0, C1 and anything above F4 never begin valid UTF-8, so they fall through to the refusal
    // below, which plays no sound.
    if (byte >= 0xC2 && byte <= 0xDF) g_pendingLength = 2;
    else if (byte >= 0xE0 && byte <= 0xEF) g_pendingLength = 3;
    else if (byte >= 0xF0 && byte <= 0xF4) g_pendingLength = 4;
    else if (byte >= 0x80 || byte == 0) return false;  // a stray continuation or invalid lead
    else return insertChar(block, std::string(1, char(byte)));
    g_pending.assign(1, char(byte));
    return true;
}

bool smf_EditEnter(SMFBlock* block) {
    // Number input and format mode 1 take no line breaks; the key is ignored without the refusal
    // sound.
    if (!block || block->interactMode != 3 || block->inputMode == 2 || block->formatMode == 1) return false;
    if (limitReached(block)) return refuse(block);
    const int caret = caretOf(block);
    block->text.insert(size_t(smfEditSourceOffset(block->text, caret)), "<br>");
    changed(block);
    // "<br>" is four bytes but one character, so the caret moves by one.
    setCaret(block, caret + 1);
    play(block->keySound);
    return true;
}

bool smf_EditBackspace(SMFBlock* block) { return block && block->interactMode == 3 && removeChar(block, true); }
bool smf_EditDelete(SMFBlock* block) { return block && block->interactMode == 3 && removeChar(block, false); }

void smf_EditDeleteSelection(SMFBlock* block) {
    int lo = 0, hi = 0;
    if (!block || block->interactMode != 3 || !selectionRange(block, &lo, &hi)) return;
    // From the end towards the start, so earlier offsets stay valid; other tags are kept.
    for (int index = hi - 1; index >= lo; --index) {
        // Cut anew on each round, because both the erasure and mendSpaces change the units and
        // their offsets.
        const std::vector<Unit> us = units(block->text);
        const size_t u = unitAt(us, index);
        if (u >= us.size()) continue;
        block->text.erase(size_t(us[u].offset), size_t(us[u].length));
        mendSpaces(&block->text, us[u].offset);
    }
    // No leading blanks.
    while (true) {
        if (!block->text.empty() && block->text[0] == ' ') block->text.erase(0, 1);
        else if (strncasecmp(block->text.c_str(), "&nbsp;", 6) == 0) block->text.erase(0, 6);
        else break;
    }
    changed(block);
    int caret = std::min(lo, block->charCount);
    formatNumber(block, &caret);
    setCaret(block, caret);
    smfSelection()->caretIndex = caret;
}

void smf_EditWrapSelection(SMFBlock* block, const char* open, const char* close) {
    int lo = 0, hi = 0;
    if (!block || !open || !close || block->interactMode != 3 || !selectionRange(block, &lo, &hi)) return;
    const std::vector<Unit> us = units(block->text);
    // Runs of selected units between tags; "<br>" is a run of its own.
    struct Run {
        int from, to;
    };
    std::vector<Run> runs;
    int index = 0;
    bool open_ = false;
    for (const Unit& u : us) {
        // Characters of several bytes also have a plain value of 0, so the first byte is checked
        // as well. A lone "<" has plain '<' and is treated as text.
        const bool isTag = u.plain == 0 && block->text[size_t(u.offset)] == '<';
        const bool selected = u.chars && index >= lo && index < hi;
        if (selected && !isTag) {
            // A run grows while selected text units follow each other, and any tag ends it.
            // Selecting all of "a<b>b</b>" gives one run for each letter, so the new pair never
            // crosses an existing tag.
            if (!open_) runs.push_back({u.offset, u.offset});
            runs.back().to = u.offset + u.length;
            open_ = true;
        } else {
            open_ = false;
            if (selected) runs.push_back({u.offset, u.offset + u.length});
        }
        index += u.chars;
    }
    // Last run first, and the closing tag before the opening one, so each insertion leaves the
    // offsets still to be used unchanged.
    for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
        block->text.insert(size_t(r->to), close);
        block->text.insert(size_t(r->from), open);
    }
    changed(block);
    // The selection is collapsed to its start; a caller that wants to wrap the same text again
    // must select it anew.
    setCaret(block, std::min(lo, block->charCount));
}

void smf_PasteFromClipboard(SMFBlock* block) {
    const ClipboardHooks* hooks = clipboardHooks();
    if (!block || !hooks || !VTR_HOOK_INSTALLED(*hooks, getText)) return;
    char* text = hooks->getText();
    if (!text) return;
    // Pasting follows the typing path byte by byte, so input mode, escaping, limits and sounds
    // apply to each character. Refused ones are left out and the rest still goes in.
    for (const char* p = text; *p; ++p) smf_EditTypeByte(block, static_cast<unsigned char>(*p));
    if (VTR_HOOK_INSTALLED(*hooks, freeText)) hooks->freeText(text);
}

void smfEditResetForTests() {
    // Drops a half-received character, which would otherwise reach the next test.
    g_pending.clear();
    g_pendingLength = 0;
}
