/*
 * Keeps a displayed copy of the player's inspiration grid, whose cells shrink, fall and change
 * places ahead of the character's own data. Using or dropping an inspiration sends a request and
 * sets a cell state; inspTrayChanged settles pending and moved cells, and inspTrayStep advances
 * the animations. Each step ends in inspTrayGridUpdate, which copies the character's powers only
 * into cells with nothing left to play. The rest looks inspirations up by name, prepares merge
 * commands and sizes the tray window.
 */
#include "economy/insptray.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/cmdparse.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "protocol/clientcmds.h"
#include "ui/uiwindows.h"

namespace {

InspCell g_cells[kInspTrayCells];

// Column by column, the same layout as the character's inspirations array, so one index serves
// both.
int index(int column, int row) { return column * kInspTrayRows + row; }

// Bounded by the character's own grid as well as the array limits; a null character has no slots.
bool inGrid(const Character* c, int column, int row) {
    return c && column >= 0 && row >= 0 && column < std::min(c->inspirationCols, kInspirationColsMax) &&
           row < std::min(c->inspirationRows, kInspTrayRows);
}

const BasePower* slotPower(const Character* c, int column, int row) {
    return inGrid(c, column, row) ? c->inspirations[index(column, row)] : nullptr;
}

bool falling(const InspCell& cell) { return cell.state >= kInspFalling; }

bool fallingAbove(int column, int row) {
    for (int r = row + 1; r < kInspTrayRows; ++r)
        if (falling(g_cells[index(column, r)])) return true;
    return false;
}

// Higher rows lie above, so row 0 is the bottom. Empty cells are marked too, and whatever state a
// cell had is overwritten.
void fallAbove(int column, int row) {
    for (int r = row + 1; r < kInspTrayRows; ++r) g_cells[index(column, r)].state = kInspFalling;
}

bool sameText(const char* key, const char* text) {
    return key && *key && nocase::equal(localizedPrintf(key), text);
}

constexpr const char* kTiers[3][8] = {
    {"Luck", "Sturdy", "Insight", "Catch_a_Breath", "Respite", "Enrage", "Break_Free", "Awaken"},
    {"Good_Luck", "Rugged", "Keen_Insight", "Take_a_Breather", "Dramatic_Improvement", "Focused_Rage", "Emerge",
     "Bounce_Back"},
    {"Phenomenal_Luck", "Robust", "Uncanny_Insight", "Second_Wind", "Resurgence", "Righteous_Rage", "Escape",
     "Restoration"},
};

}  // namespace

InspCell* inspTrayCell(int column, int row) {
    // The row needs its own check: a row past the end would otherwise give a valid index in the
    // next column.
    if (column < 0 || row < 0 || row >= kInspTrayRows || index(column, row) >= kInspTrayCells) return nullptr;
    return &g_cells[index(column, row)];
}

void inspTrayResetForTests() {
    for (InspCell& c : g_cells) c = InspCell{};
}

void inspTrayChanged(int column, int row) {
    InspCell* cell = inspTrayCell(column, row);
    if (!cell) return;
    // Only a pending or moved cell reacts. The pending one starts to shrink and the cells above it
    // start to fall; in other states the call does nothing.
    if (cell->state == kInspPending) {
        cell->state = kInspUsed;
        fallAbove(column, row);
    } else if (cell->state == kInspMoved) {
        cell->state = kInspIdle;
    }
}

void inspTrayStep(const Character* c, float elapsed) {
    for (int column = 0; column < kInspirationColsMax; ++column) {
        for (int row = 0; row < kInspTrayRows; ++row) {
            InspCell& cell = g_cells[index(column, row)];
            if (cell.state == kInspUsed) {
                // A full-size cell is gone after 5 units of elapsed time.
                cell.scale -= 0.2f * elapsed;
                if (cell.scale <= 0) {
                    cell.scale = 0;
                    cell.state = kInspRefill;
                }
            } else if (falling(cell)) {
                // The distance to fall is encoded in the state itself: state 7 gives 7 * 36 - 212
                // = 40, state 8 gives 76. Clamping to the target makes a long frame land exactly.
                const float target = float(cell.state * 36 - 212);
                cell.offset = std::min(cell.offset + 7.2f * elapsed, target);
                if (cell.offset >= target) {
                    cell.offset = 0;
                    cell.state = kInspRefill;
                }
            }
        }
    }
    // Runs after the animations so that cells which finished in this step are refilled at once.
    inspTrayGridUpdate(c);
}

void inspTrayGridUpdate(const Character* c) {
    for (int column = 0; column < kInspirationColsMax; ++column) {
        for (int row = 0; row < kInspTrayRows; ++row) {
            InspCell& cell = g_cells[index(column, row)];
            // Pending, used, moved and falling cells keep their displayed power. Even an idle cell
            // waits while something above it falls, or it would show its new content before the
            // column has landed.
            if ((cell.state != kInspIdle && cell.state != kInspRefill) || fallingAbove(column, row)) continue;
            // Slots outside the character's grid, or a null character, give null and so empty the
            // cell.
            cell.power = slotPower(c, column, row);
            cell.scale = 1;
            cell.state = kInspIdle;
        }
    }
}

bool inspUseSlot(const Character* c, int column, int row) {
    if (!inGrid(c, column, row)) return false;
    uiNet_sendActivateInspiration(column, row);
    // Goes straight to the shrinking state without waiting for inspTrayChanged, and leaves the
    // cells above where they are.
    g_cells[index(column, row)].state = kInspUsed;
    return true;
}

void inspClearPending() {
    for (InspCell& cell : g_cells)
        if (cell.state == kInspPending) cell.state = kInspIdle;
}

void inspUseClick(const Character* c, int column, int row) {
    if (!inGrid(c, column, row)) return;
    // Keeps at most one cell pending: an earlier click still waiting returns to idle.
    inspClearPending();
    g_cells[index(column, row)].state = kInspPending;
    uiNet_sendActivateInspiration(column, row);
}

bool inspDrop(const Character* c, int fromColumn, int fromRow, int toColumn, int toRow) {
    if (!inGrid(c, fromColumn, fromRow) || !inGrid(c, toColumn, toRow)) return false;
    if (fromColumn == toColumn && fromRow == toRow) return false;
    InspCell& from = g_cells[index(fromColumn, fromRow)];
    InspCell& to = g_cells[index(toColumn, toRow)];
    std::swap(from.power, to.power);
    // The moved state stops inspTrayGridUpdate from undoing the swap with the character's old
    // contents before inspTrayChanged is called for these cells.
    from.state = to.state = kInspMoved;
    // The source is empty after the swap only if the target was, and then the cells above it drop.
    // In one column this can mark the target as well, so its own fall is set afterwards.
    if (!from.power) fallAbove(fromColumn, fromRow);
    int emptyBelow = 0;
    // Counted after the swap, so a source emptied lower in the same column is included. With two
    // empty cells below, the state is 8 and the fall 76.
    for (int r = 0; r < toRow; ++r) emptyBelow += g_cells[index(toColumn, r)].power == nullptr;
    if (emptyBelow) to.state = emptyBelow + 6;
    uiNet_sendMoveInspiration(fromColumn, fromRow, toColumn, toRow);
    return true;
}

// A target of -1, -1 stands for removal. The displayed cells are not touched here; they follow the
// character's data.
void inspDelete(int column, int row) { uiNet_sendMoveInspiration(column, row, -1, -1); }

bool inspFindByName(const Character* c, const char* text, int* column, int* row) {
    if (!c || !text) return false;
    // The whole grid is searched by display name before internal names are tried, so a display
    // match wins wherever it sits. Within a pass the lowest row comes first, then the leftmost
    // column. On failure the outputs are left unwritten.
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 0; r < std::min(c->inspirationRows, kInspTrayRows); ++r) {
            for (int col = 0; col < std::min(c->inspirationCols, kInspirationColsMax); ++col) {
                const BasePower* p = c->inspirations[index(col, r)];
                if (!p || !sameText(pass == 0 ? p->pchDisplayName : p->pchName, text)) continue;
                *column = col;
                *row = r;
                return true;
            }
        }
    }
    return false;
}

// Answers 0 to 2, ignoring case, or -1 for a null or unlisted name.
int inspMergeTier(const char* name) {
    for (int t = 0; name && t < 3; ++t)
        for (const char* n : kTiers[t])
            if (nocase::equal(n, name)) return t;
    return -1;
}

const char* inspMergeName(int tier, int i) { return tier >= 0 && tier < 3 && i >= 0 && i < 8 ? kTiers[tier][i] : ""; }

// Turns a displayed, localized name into the internal one. Text that matches nothing comes back as
// the same pointer, so internal names pass through and the result may live only as long as the
// argument.
const char* inspMergeNameOf(const char* text) {
    static constexpr const char* kTierSets[3] = {"Small", "Medium", "Large"};
    for (int t = 0; text && t < 3; ++t)
        for (const char* name : kTiers[t]) {
            const BasePower* p = powerdict_GetBasePowerByName(&g_PowerDictionary, "Inspirations", kTierSets[t], name, false);
            if (p && sameText(p->pchDisplayName, text)) return name;
        }
    return text;
}

void inspCombine(const char* first, const char* second) {
    if (!first || !second) return;
    cmdParsef("mergeInsp %s %s", inspMergeNameOf(first), inspMergeNameOf(second));
}

int inspCountOf(const Character* c, const BasePower* power) {
    int n = 0;
    for (int col = 0; power && c && col < std::min(c->inspirationCols, kInspirationColsMax); ++col)
        for (int r = 0; r < std::min(c->inspirationRows, kInspTrayRows); ++r) n += c->inspirations[index(col, r)] == power;
    return n;
}

// Shift matters only for a collapsed tray, and not while the keyboard is captured, so typing
// capitals does not open it.
int inspTrayEffectiveMode(int mode, bool shiftHeld, bool keyboardCaptured) {
    return mode == kInspTrayCollapsed && shiftHeld && !keyboardCaptured ? kInspTrayShiftExpands : mode;
}

float inspTrayTargetHeight(int effectiveMode, int rows) {
    // The collapsed height equals one row, 32 + 20 = 52; three rows give 116. The window scale is
    // applied by the callers.
    return effectiveMode == kInspTrayCollapsed ? 52.f : float(rows * 32 + 20);
}

float inspTrayWidth(int columns) { return float(columns * 36 + 16); }

uint32_t inspFlashColour(uint32_t colour, float angle) {
    // The negative half of the sine clamps to 0, so the colour is unchanged for half of each
    // cycle. The cap of 127 keeps b in seven bits, so the shift by 25 below fits and puts twice b
    // in the top byte: a sine of 0.5 gives 64 in the low three bytes and 128 in the top one.
    const uint32_t b = uint32_t(std::clamp(int(std::sin(angle) * 128), 0, 127));
    return colour | b | b << 8 | b << 16 | b << 25;
}

// Treats every slot as changed, which settles all pending and moved cells together.
void inspTrayRefresh() {
    for (int column = 0; column < kInspirationColsMax; ++column)
        for (int row = 0; row < kInspTrayRows; ++row) inspTrayChanged(column, row);
}

namespace {
int g_mode = kInspTrayShiftExpands;

const Character* ownCharacter() {
    const Entity* e = entOwnPlayer();
    return e ? e->pchar : nullptr;
}

struct Dims {
    float x = 0, y = 0, w = 0, h = 0, s = 1;
};
Dims dims() {
    Dims d;
    float z = 0;
    uint32_t colour = 0, back = 0;
    windowGetDims(kInspTrayWindow, &d.x, &d.y, &z, &d.w, &d.h, &d.s, &colour, &back);
    // Also catches NaN; a zero scale would otherwise collapse the window sizes computed from it.
    if (!(d.s > 0)) d.s = 1;
    return d;
}
}  // namespace

int inspTrayMode() { return g_mode; }
void inspTraySetModeLocal(int mode) { g_mode = mode; }

void inspWindowSetRows(int mode) {
    // Stored before the early return, so the mode holds even with no character to size the window
    // for.
    g_mode = mode;
    const Character* c = ownCharacter();
    if (mode == kInspTrayShiftExpands || !c) return;
    const Dims d = dims();
    windowSetDims(kInspTrayWindow, d.x, d.y, d.w, inspTrayTargetHeight(kInspTrayExpanded, c->inspirationRows) * d.s);
}

void inspWindowKeepAnchor() {
    const Character* c = ownCharacter();
    if (!c) return;
    const Dims d = dims();
    const float width = inspTrayWidth(c->inspirationCols) * d.s;
    const float height = inspTrayTargetHeight(g_mode, c->inspirationRows) * d.s;
    // The right and bottom edges stay put while the size changes: at scale 1, a window at x 100
    // and 160 wide that shrinks to three columns (124) moves to x 136.
    windowSetDims(kInspTrayWindow, d.x + d.w - width, d.y + d.h - height, width, height);
}
