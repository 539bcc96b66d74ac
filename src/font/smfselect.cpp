/*
 * Keeps the one selection and caret that the formatted text blocks share. Each smf_Update applies
 * the key state and caret target left by the frame before, then reads the keyboard and records new
 * ones in g_state; while blocks are displayed, they are noted in order and can supply targets that
 * depend on layout. The caret sits at the selection's end. Selection and keyboard focus go
 * together: smf_TakeFocus moves the focus between blocks, and focusLost clears the selection when
 * another control takes it. Block pointers are held raw, so a block must pass through
 * smf_ForgetBlock before it is destroyed.
 */
#include "font/smfselect.h"
#include "core/standin.h"

#include "font/smfedit.h"

#include "app/input.h"
#include "app/services.h"
#include "system/error.h"
#include "system/sysinfo.h"
#include "ui/uihooks.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr int kTextSoundOwner = 100002;

// keyState, target, targetIndex and shiftExtend form one request, recorded in one frame and used
// up by applyPending in the next update. shown fills while blocks are displayed and is then
// swapped into shownLastFrame, so order lookups can read a complete frame.
struct SelectState {
    int keyState = kSmfKeyNone, previousKeyState = kSmfKeyNone;
    SMFBlock* target = nullptr;  // the pending caret target
    int targetIndex = 0;
    bool shiftExtend = false;
    bool keysHandled = false;
    float blink = 0;
    bool displayedThisFrame = false, displayedLastFrame = false;
    std::vector<SMFBlock*> shown, shownLastFrame;  // in display order: the tab order
    std::string lastSelected;
    bool dragging = false;
    bool dragOverText = false;
    SMFBlock* dragTarget = nullptr;  // the nearest block offered during a drag outside the text
    int dragTargetIndex = 0;
    float dragTargetDistance = 0;
    unsigned frame = 0;
    const void* focusSuccessor = nullptr;  // the block the selection itself is giving the focus
    bool keyActivity = false;              // a key reached the focused block or moved its caret
};
SelectState g_state;

void clearState() {
    SmfSelection* s = smfSelection();
    s->startBlock = s->endBlock = s->focusBlock = nullptr;
    s->startIndex = s->endIndex = 0;
    s->caretIndex = -1;
    g_state.target = nullptr;
    g_state.keyState = kSmfKeyNone;
    g_state.dragging = false;
    g_state.dragTarget = nullptr;
}

// The keyboard focus taken away by another control (or given back) ends the selection.
int focusLost(void*, void* successor) {
    // smf_TakeFocus names the block it is moving to during its call, so a move between text blocks
    // matches here and keeps the selection. A null successor, a plain release, clears it.
    if (!successor || successor != g_state.focusSuccessor) clearState();
    return 1;
}

// Must follow a change of the selection's end, since focusBlock and caretIndex are copies of it;
// -1 means no caret.
void syncCaret() {
    SmfSelection* s = smfSelection();
    s->focusBlock = s->endBlock;
    s->caretIndex = s->endBlock ? s->endIndex : -1;
}

// Only records the request; the selection changes when applyPending runs. Restarting the blink
// with the caret on keeps it visible for a full period after a move.
void setTarget(SMFBlock* block, int index, int state) {
    g_state.target = block;
    g_state.targetIndex = index;
    g_state.keyState = state;
    smfSelection()->caretOn = true;
    g_state.blink = 0;
}

// Tab and Shift+Tab: the next or previous block of the focused block's group, in the order the
// blocks were displayed, wrapping round.
void tabSearch(bool forward) {
    SMFBlock* focus = smfSelection()->endBlock;
    if (!focus || focus->tabGroup.empty()) return;
    std::vector<SMFBlock*> group;
    // The last frame's list is read because smf_Update has already emptied shown. A block
    // displayed twice is taken once, or Tab could keep returning to it and miss later blocks.
    for (SMFBlock* b : g_state.shownLastFrame)
        if (b->tabGroup == focus->tabGroup && std::find(group.begin(), group.end(), b) == group.end() &&
            (b->scale == 0 || b->scale > 0))
            group.push_back(b);
    const auto at = std::find(group.begin(), group.end(), focus);
    if (group.empty() || at == group.end()) return;
    const size_t i = size_t(at - group.begin()), n = group.size();
    // Adding n first keeps the unsigned index from going below zero: with three blocks and the
    // focus on the first, Shift+Tab gives (0 + 3 - 1) % 3 = 2, the last one.
    setTarget(group[forward ? (i + 1) % n : (i + n - 1) % n], 0, forward ? kSmfKeyTab : kSmfKeyShiftTab);
}

void playSound(const std::string& name) {
    if (!name.empty() && VTR_HOOK_INSTALLED(uiSoundHooks(), play)) uiSoundHooks().play(name.c_str(), kTextSoundOwner);
}

// The pending key state of the previous frame takes effect.
void applyPending() {
    SmfSelection* s = smfSelection();
    if (g_state.target) {
        SMFBlock* t = g_state.target;
        const int index = std::clamp(g_state.targetIndex, 0, std::max(0, t->charCount));
        // A target outside the focused block and its tab group starts a new, empty selection.
        // Otherwise the end moves there, and the start follows unless shiftExtend is set: a
        // selection of 2..5 with target 6 becomes 2..6 with Shift and 6..6 without.
        if (t != s->endBlock && !smf_IsBlockSelected(t)) {
            smf_SetSelection(t, index);
        } else if (t == s->endBlock || smf_TakeFocus(t)) {
            s->endBlock = t;
            s->endIndex = index;
            if (!g_state.shiftExtend) {
                s->startBlock = t;
                s->startIndex = index;
            }
            syncCaret();
        }
        // A drag moves the caret every frame: no sound for it.
        if (g_state.keyState != kSmfKeyDragOutside) playSound(t->keySound);
    } else if (s->endBlock && g_state.keyState != kSmfKeyDragOutside) {
        // The key found no place for the caret, as with Left at index 0.
        playSound(s->endBlock->refuseSound);
    }
    if (g_state.target || g_state.keyState != kSmfKeyDragOutside) g_state.keyActivity = true;
    g_state.previousKeyState = g_state.keyState;
    g_state.keyState = kSmfKeyNone;
    g_state.target = nullptr;
}

int keypadAsNavigation(int code) {
    if (inpNumLock()) return code;
    switch (code) {
        case INP_NUMPAD7: return INP_HOME;
        case INP_NUMPAD8: return INP_UP;
        case INP_NUMPAD1: return INP_END;
        case INP_NUMPAD4: return INP_LEFT;
        case INP_NUMPAD6: return INP_RIGHT;
        case INP_NUMPAD2: return INP_DOWN;
        default: return code;
    }
}

// Left and Right by one character find their index at once. Up, Down, Home, End and the Ctrl
// arrows only set a key state, because their place depends on layout; the display pass supplies it
// through smf_SetPendingTarget before the next update. Editing and clipboard keys act immediately.
void handleKey(int code, int modifiers) {
    SmfSelection* s = smfSelection();
    SMFBlock* focus = s->endBlock;
    if (!focus) return;
    const bool ctrl = modifiers & kInpModCtrl;
    g_state.shiftExtend = (modifiers & kInpModShift) != 0;
    switch (keypadAsNavigation(code)) {
        case INP_LEFT:
            if (ctrl) g_state.keyState = kSmfKeyCtrlLeft;
            else if (s->endIndex > 0) setTarget(focus, s->endIndex - 1, kSmfKeyMoved);
            else g_state.keyState = kSmfKeyLeftAtStart;
            break;
        case INP_RIGHT:
            if (ctrl) g_state.keyState = kSmfKeyCtrlRight;
            else if (s->endIndex < focus->charCount) setTarget(focus, s->endIndex + 1, kSmfKeyMoved);
            else g_state.keyState = kSmfKeyRightAtEnd;
            break;
        case INP_UP: g_state.keyState = kSmfKeyUp; break;
        case INP_DOWN: g_state.keyState = kSmfKeyDown; break;
        case INP_HOME: g_state.keyState = kSmfKeyHome; break;
        case INP_END: g_state.keyState = kSmfKeyEnd; break;
        case INP_TAB: tabSearch(!g_state.shiftExtend); break;
        case INP_ESCAPE:
            g_state.keyState = kSmfKeyEscape;
            break;
        case INP_A:
            if (ctrl) smf_SelectBlock(focus);
            break;
        case INP_C:
            if (ctrl) smf_CopyStringToClipboard();
            break;
        case INP_X:
            if (ctrl && smf_CopyStringToClipboard()) smf_EditDeleteSelection(focus);
            break;
        case INP_V:
            if (ctrl) {
                smf_EditDeleteSelection(focus);
                smf_PasteFromClipboard(focus);
            }
            break;
        case INP_BACKSPACE:
        case INP_DELETE:
            // A non-empty selection lying wholly in the focused block goes as a unit; otherwise
            // the key is passed to the single-step edit.
            if (s->startBlock == focus && s->startIndex != s->endIndex) smf_EditDeleteSelection(focus);
            else if (code == INP_BACKSPACE) smf_EditBackspace(focus);
            else smf_EditDelete(focus);
            break;
        case INP_RETURN:
        case INP_NUMPADENTER:
            smf_EditEnter(focus);
            break;
        default: break;
    }
}

// A typed character into the focused editable block, replacing a selection.
void typeCharacter(uint32_t c, int modifiers) {
    SmfSelection* s = smfSelection();
    SMFBlock* focus = s->endBlock;
    if (!focus || focus->interactMode != 3 || (modifiers & kInpModCtrl) || c == '\r' || c == 27) return;
    if (s->startBlock == focus && s->startIndex != s->endIndex) smf_EditDeleteSelection(focus);
    char bytes[4];
    int n = 0;
    // smf_EditTypeByte takes UTF-8 byte by byte, so the code point is encoded first: U+00E9
    // becomes C3 A9, U+20AC becomes E2 82 AC.
    if (c < 0x80) bytes[n++] = char(c);
    else if (c < 0x800) bytes[n++] = char(0xC0 | (c >> 6)), bytes[n++] = char(0x80 | (c & 0x3F));
    else if (c < 0x10000) bytes[n++] = char(0xE0 | (c >> 12)), bytes[n++] = char(0x80 | ((c >> 6) & 0x3F)), bytes[n++] = char(0x80 | (c & 0x3F));
    else bytes[n++] = char(0xF0 | (c >> 18)), bytes[n++] = char(0x80 | ((c >> 12) & 0x3F)), bytes[n++] = char(0x80 | ((c >> 6) & 0x3F)), bytes[n++] = char(0x80 | (c & 0x3F));
    for (int i = 0; i < n; ++i) smf_EditTypeByte(focus, static_cast<unsigned char>(bytes[i]));
}

void keyboard() {
    // Keys belong to the holder of the keyboard focus: a console or edit box that holds it keeps them.
    SMFBlock* focus = smfSelection()->endBlock;
    if (!focus || g_state.keysHandled || !uiHasFocus(focus)) return;
    uint32_t high = 0;  // a UTF-16 high surrogate waiting for its pair
    for (const InpTextRecord* r = inpTextBuffer(); r && r->type != kInpTextEnd; r = inpTextNext(r)) {
        g_state.keyActivity = true;
        if (r->type == kInpTextKey) {
            handleKey(r->code, r->modifiers);
        } else if (r->type == kInpTextChar) {
            typeCharacter(uint32_t(r->code), r->modifiers);
        } else if (r->type == kInpTextWide) {
            // These records carry UTF-16 units. The pair D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. A half without its partner is dropped, while an ordinary unit is
            // typed as it is.
            const uint32_t unit = uint32_t(r->code) & 0xFFFF;
            if (unit >= 0xD800 && unit < 0xDC00) {
                high = unit;
                continue;
            }
            if (unit >= 0xDC00 && unit < 0xE000) {
                if (high) typeCharacter(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), r->modifiers);
            } else {
                typeCharacter(unit, r->modifiers);
            }
            high = 0;
        }
    }
}

// Skips continuation bytes, so the count is in characters, the unit of charIndex and the
// selection's indices.
int utf8Chars(const char* s) {
    int n = 0;
    for (; *s; ++s)
        if ((*s & 0xC0) != 0x80) ++n;
    return n;
}

// The characters [from, to) of a word's text.
std::string utf8Slice(const char* text, int from, int to) {
    std::string out;
    int index = 0;
    for (const char* p = text; *p;) {
        const char* start = p;
        ++p;
        while ((*p & 0xC0) == 0x80) ++p;
        if (index >= from && index < to) out.append(start, size_t(p - start));
        ++index;
    }
    return out;
}

struct Collect {
    const SMFBlock* startBlock;
    int startIndex;
    const SMFBlock* endBlock;
    int endIndex;
    const SMFBlock* lastBlock = nullptr;
    float lastY = 0;
    std::string text;
};

void collect(const SMBlock* node, Collect* c, const SMFBlock* block, bool whole) {
    const int kind = smf_Kind(node);
    if (kind == kSmfWord || kind == kSmfBlank) {
        const char* text = kind == kSmfWord && node->data ? static_cast<const char*>(node->data) : " ";
        const int length = kind == kSmfWord ? utf8Chars(text) : 1;
        // Turns the word's own count into the block's. A five-letter word at charIndex 10 under a
        // selection of 12..14 yields from = 12 and to = 14, so its characters 2 and 3 are copied.
        int from = node->charIndex, to = node->charIndex + length;
        if (!whole) {
            if (block == c->startBlock) from = std::max(from, c->startIndex);
            if (block == c->endBlock) to = std::min(to, c->endIndex);
        }
        if (to <= from) return;
        // Written only when a further piece is certain to follow, so the text neither begins nor
        // ends with a separator.
        if (c->lastBlock && c->lastBlock != block) c->text += "\r\n";
        else if (c->lastBlock && node->y != c->lastY) c->text += " ";
        c->lastBlock = block;
        c->lastY = node->y;
        c->text += kind == kSmfWord ? utf8Slice(text, from - node->charIndex, to - node->charIndex) : " ";
        return;
    }
    for (const SMBlock* child : node->children) collect(child, c, block, whole);
}

}  // namespace

void smf_ClearSelection() {
    SMFBlock* held = smfSelection()->endBlock;
    clearState();
    if (held && uiHasFocus(held)) uiReleaseFocus();
}

// Puts both ends at index, an empty selection with the caret there. The focus is asked for before
// anything is written, so a refusal leaves the old selection standing; a null block clears it and
// gives the keyboard back.
void smf_SetSelection(SMFBlock* block, int index) {
    SmfSelection* s = smfSelection();
    if (block) {
        if (!smf_TakeFocus(block)) return;  // the holder keeps the keyboard
    } else if (s->endBlock && uiHasFocus(s->endBlock)) {
        uiReleaseFocus();
    }
    index = block ? std::clamp(index, 0, std::max(0, block->charCount)) : 0;
    s->startBlock = s->endBlock = block;
    s->startIndex = s->endIndex = index;
    syncCaret();
    g_state.keysHandled = true;
}

void smf_SelectBlock(SMFBlock* block) {
    smf_SetSelection(block, 0);
    if (block) {
        smfSelection()->endIndex = block->charCount;
        syncCaret();
    }
}

bool smf_TakeFocus(SMFBlock* block) {
    if (!block) {
        Errorf("Uninitialized SMFBlock.");
        return false;
    }
    // The selection's own moves between blocks keep it; any other taker ends it.
    g_state.focusSuccessor = block;
    const int taken = uiTakeFocus(block, block->interactMode == 3 ? 1 : 0, &focusLost, __FILE__, "smf_TakeFocus", __LINE__);
    g_state.focusSuccessor = nullptr;
    return taken != 0;
}

SMFBlock* smf_FocusedBlock() { return smfSelection()->endBlock; }
int smf_CaretIndex() { return smfSelection()->endBlock ? smfSelection()->endIndex : -1; }

// Blocks of the focused one's non-empty tab group count too, which is how applyPending lets a
// selection stretch across a group. Mode 1 keeps a focused block from counting on its own.
bool smf_IsBlockSelected(const SMFBlock* block) {
    const SMFBlock* focus = smfSelection()->endBlock;
    if (!block || !focus) return false;
    if (block->interactMode != 1 && block == focus) return true;
    return !block->tabGroup.empty() && block->tabGroup == focus->tabGroup;
}

int smf_KeyState() { return g_state.keyState; }
int smf_PreviousKeyState() { return g_state.previousKeyState; }

void smf_NoteDisplayed(SMFBlock* block) {
    g_state.displayedThisFrame = true;
    g_state.shown.push_back(block);
}

// The order of steps matters: the lists are swapped before keys are read, because tabSearch uses
// the finished one, and the pending request is applied before shiftExtend is cleared and
// keyboard() records the next.
void smf_Update(float seconds) {
    ++g_state.frame;
    smf_InitContextMenuColors();
    SmfSelection* s = smfSelection();
    // Text that was not shown loses its selection.
    if (s->endBlock && g_state.displayedThisFrame) {
        if (s->endBlock->displayed) s->endBlock->displayed = false;
        else smf_ClearSelection();
    }
    for (SMFBlock* b : g_state.shown) b->displayed = false;
    g_state.displayedLastFrame = g_state.displayedThisFrame;
    g_state.displayedThisFrame = false;
    g_state.shownLastFrame.swap(g_state.shown);
    g_state.shown.clear();

    if (seconds > 0) g_state.blink += seconds;
    // A long frame is made up for in full: with 1.5 seconds accumulated the caret toggles twice
    // and 0.3 seconds remain.
    while (g_state.blink >= kSmfBlinkSeconds) {
        g_state.blink -= kSmfBlinkSeconds;
        s->caretOn = !s->caretOn;
    }
    // A drag over no text moves the caret to the nearest selected block's start or end.
    if (g_state.keyState == kSmfKeyDragOutside && !g_state.dragOverText && g_state.dragTarget) {
        g_state.target = g_state.dragTarget;
        g_state.targetIndex = g_state.dragTargetIndex;
    }
    g_state.dragOverText = false;
    g_state.dragTarget = nullptr;
    // Clearing also resets the key state, so kSmfKeyMoved is set to let applyPending still run;
    // with no target and no end block it plays no sound but notes the key activity.
    if (g_state.keyState == kSmfKeyEscape) {
        smf_ClearSelection();
        g_state.keyState = kSmfKeyMoved;
    }
    g_state.keyActivity = false;
    if (g_state.keyState != kSmfKeyNone) applyPending();
    g_state.shiftExtend = false;
    g_state.keysHandled = false;
    keyboard();
    if (g_state.dragging) {
        // The request is renewed on each update while the button is held and replaces a key state
        // recorded just before. Blocked mouse input pauses the drag without ending it.
        if (!mouseIsDown(kMouseButtonLeft)) {
            g_state.dragging = false;
        } else if (!mouseInputBlocked()) {
            g_state.keyState = kSmfKeyDragOutside;
            g_state.shiftExtend = true;
        }
    }
    const std::string selected = smf_SelectedText();
    if (!selected.empty()) g_state.lastSelected = selected;
}

std::string smf_SelectedText() {
    const SmfSelection* s = smfSelection();
    if (!s->startBlock || !s->endBlock) return {};
    Collect c{s->startBlock, s->startIndex, s->endBlock, s->endIndex, nullptr, 0, std::string()};
    if (s->startBlock == s->endBlock) {
        // Selecting backwards puts the end before the start. Only the copies are swapped, because
        // the real end must stay at the caret.
        if (c.startIndex > c.endIndex) std::swap(c.startIndex, c.endIndex);
        if (c.startIndex == c.endIndex || !s->startBlock->root) return {};
        collect(s->startBlock->root, &c, s->startBlock, false);
        return c.text;
    }
    // Across blocks: in the order they were shown, from the start block to the end block.
    const std::vector<SMFBlock*>& order = g_state.shownLastFrame.empty() ? g_state.shown : g_state.shownLastFrame;
    auto at = [&](const SMFBlock* b) { return std::find(order.begin(), order.end(), b) - order.begin(); };
    // A selection from index 4 of a lower block up to index 7 of an upper one is turned round: the
    // upper block gives its text from 7 on, blocks between give all theirs, the lower one its
    // first 4 characters.
    if (at(c.endBlock) < at(c.startBlock)) {
        std::swap(c.startBlock, c.endBlock);
        std::swap(c.startIndex, c.endIndex);
    }
    bool inside = false;
    for (const SMFBlock* b : order) {
        if (b == c.startBlock) inside = true;
        if (inside && b->root) collect(b->root, &c, b, b != c.startBlock && b != c.endBlock);
        if (b == c.endBlock) break;
    }
    return c.text;
}

bool smf_CopyStringToClipboard() {
    std::string text = smf_SelectedText();
    if (text.empty()) text = g_state.lastSelected;
    if (text.empty()) return false;
    const ClipboardHooks* hooks = clipboardHooks();
    if (!hooks || !VTR_HOOK_INSTALLED(*hooks, setText)) return false;
    if (!hooks->setText(text.c_str())) {
        Errorf("smf_CopyStringToClipboard() couldn't open the clipboard!");
        return false;
    }
    return true;
}

bool smf_RunCmdLink(const SMFBlock* block, const char* href) {
    if (!href || strncasecmp(href, "cmd:", 4) != 0) return false;
    if (!block || !block->trustedCommands) return false;  // text from servers and players is inert
    const char* line = href + 4;
    if (std::strstr(line, "$$")) return false;
    // The true returned after this says nothing of how the command itself fared.
    VTR_CALL_HOOK(svcShell(), runCommand, line, 0, 0);
    return true;
}

void smf_ActivateLink(const SMFBlock* block, SmfLinkHandler handler, const char* href) {
    if (!href) return;
    if (handler) handler(href);
    else smf_RunCmdLink(block, href);
}

void smf_SetTrustedCommands(SMFBlock* block, bool trusted) {
    if (block) block->trustedCommands = trusted;
}

// The results count only when true is returned, as they can be written before the last test finds
// the range empty. INT_MAX as the upper end means up to the block's end.
bool smf_SelectionRange(const SMFBlock* block, int* from, int* to) {
    const SmfSelection* s = smfSelection();
    if (!block || !s->startBlock || !s->endBlock) return false;
    int a = s->startIndex, b = s->endIndex;
    if (s->startBlock == s->endBlock) {
        if (block != s->startBlock) return false;
        *from = std::min(a, b);
        *to = std::max(a, b);
        return *from < *to;
    }
    const std::vector<SMFBlock*>& order = g_state.shownLastFrame.empty() ? g_state.shown : g_state.shownLastFrame;
    auto at = [&](const SMFBlock* x) {
        const auto it = std::find(order.begin(), order.end(), x);
        return it == order.end() ? -1 : int(it - order.begin());
    };
    const SMFBlock *first = s->startBlock, *last = s->endBlock;
    int pf = at(first), pl = at(last);
    if (pf >= 0 && pl >= 0 && pl < pf) {
        std::swap(first, last);
        std::swap(pf, pl);
        std::swap(a, b);
    }
    if (block == first) {
        *from = a;
        *to = INT_MAX;
    } else if (block == last) {
        *from = 0;
        *to = b;
    } else {
        const int pb = at(block);
        if (pb < 0 || pf < 0 || pl < 0 || pb < pf || pb > pl) return false;
        *from = 0;
        *to = INT_MAX;
    }
    return *from < *to;
}

bool smf_isCurrentlyDragging() { return g_state.dragging; }
void smf_SetDragging(bool dragging) { g_state.dragging = dragging; }
bool smf_KeysHandled() { return g_state.keysHandled; }
bool smf_KeyActivity() { return g_state.keyActivity || g_state.keysHandled; }
void smf_SetKeysHandled() { g_state.keysHandled = true; }
unsigned smf_FrameSerial() { return g_state.frame; }

void smf_SetSelectionEnd(SMFBlock* block, int index) {
    if (!block) return;
    SmfSelection* s = smfSelection();
    if (s->endBlock != block && !smf_TakeFocus(block)) return;
    index = std::clamp(index, 0, std::max(0, block->charCount));
    // Without a start, the new end serves as the start too, so later calls have a point to extend
    // from.
    if (!s->startBlock) {
        s->startBlock = block;
        s->startIndex = index;
    }
    s->endBlock = block;
    s->endIndex = index;
    syncCaret();
}

// The current key state is kept so applyPending knows what asked for the move. If none is pending,
// smf_Update leaves the target unapplied.
void smf_SetPendingTarget(SMFBlock* block, int index) { setTarget(block, index, g_state.keyState); }

void smf_NoteDragOverText() { g_state.dragOverText = true; }

void smf_OfferDragTarget(SMFBlock* block, int index, float distance) {
    // On equal distances the earlier offer stays: of 30, 12 and 12 the second wins.
    if (g_state.dragTarget && distance >= g_state.dragTargetDistance) return;
    g_state.dragTarget = block;
    g_state.dragTargetIndex = index;
    g_state.dragTargetDistance = distance;
}

void smf_ForgetBlock(SMFBlock* block) {
    SmfSelection* s = smfSelection();
    if (s->startBlock == block || s->endBlock == block || s->focusBlock == block) smf_ClearSelection();
    // The block may hold the focus without being part of the selection, hence the separate check.
    // The lists and targets below would otherwise keep pointers to a destroyed block.
    if (uiHasFocus(block)) uiReleaseFocus();
    for (auto* list : {&g_state.shown, &g_state.shownLastFrame})
        list->erase(std::remove(list->begin(), list->end(), block), list->end());
    if (g_state.target == block) g_state.target = nullptr;
    if (g_state.dragTarget == block) g_state.dragTarget = nullptr;
}

void smfSelectResetForTests() {
    // Comes before the state is replaced, because the release can run focusLost, which writes to
    // it. A focus held by another control is left alone.
    if (uiFocusRecord().lossCallback == &focusLost) uiReleaseFocus();
    SmfSelection* s = smfSelection();
    *s = SmfSelection{};
    s->caretIndex = -1;
    g_state = SelectState{};
}
