// The inspiration grid's operations and the merge of three inspirations into one.
#include "character/inspiration.h"

#include <algorithm>
#include <utility>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/powerdict.h"
#include "core/nocase.h"

// The position is the tier number, shared with kInspirationTierNames; merging searches from the
// last entry down, so the order must stay smallest to largest.
const char* const kInspirationTierSets[kInspirationTierCount] = {"Small", "Medium", "Large"};

// Merging accepts only names listed here, so a power that the dictionary knows but its tier's row
// lacks cannot be merged.
const char* const kInspirationTierNames[kInspirationTierCount][kInspirationTierSize] = {
    {"Luck", "Sturdy", "Insight", "Catch_a_Breath", "Respite", "Enrage", "Break_Free", "Awaken"},
    {"Good_Luck", "Rugged", "Keen_Insight", "Take_a_Breather", "Dramatic_Improvement",
     "Focused_Rage", "Emerge", "Bounce_Back"},
    {"Phenomenal_Luck", "Robust", "Uncanny_Insight", "Second_Wind", "Resurgence",
     "Righteous_Rage", "Escape", "Restoration"},
};

namespace {

// The grid size comes from the level and the server: never past the 5 x 4 record.
int columnsOf(const Character* c) {
    // Clamping at each read keeps the loops inside the record whatever the field holds: 7 columns
    // count as 5, and -1 as none.
    return std::clamp(c->inspirationCols, 0, kInspirationColsMax);
}

int rowsOf(const Character* c) {
    return std::clamp(c->inspirationRows, 0, kInspirationRowsMax);
}

const BasePower*& slotAt(Character* c, int column, int row) {
    // The stride is the full 4 rows even when fewer are in use, so an index keeps its meaning as
    // the grid grows: column 2, row 1 is 9. Nothing is checked here; callers must bound both
    // numbers first.
    return c->inspirations[column * kInspirationRowsMax + row];
}

bool inUse(const Character* c, int column, int row) {
    return column >= 0 && column < columnsOf(c) && row >= 0 && row < rowsOf(c);
}

// The grid a pet's removals act on: its owner's; none when the owner is named but gone.
Character* gridOwner(Character* c) {
    if (!c) return nullptr;
    Entity* e = c->entity;
    // A character without an owner uses its own grid. Callers must handle the null that stands for
    // a missing owner or character.
    if (!charEntHasOwner(e)) return c;
    Entity* owner = charEntOwner(e);
    return owner ? charEntCharacter(owner) : nullptr;
}

bool onTierList(int tier, const char* name) {
    // Indexes the table directly, so the tier must already be known to be valid.
    for (const char* listed : kInspirationTierNames[tier]) {
        if (nocase::equal(listed, name)) return true;
    }
    return false;
}

}  // namespace

int character_FindInspiration(Character* c, const BasePower* power) {
    if (!c) return -1;
    // Rows are the outer loop although storage runs by column, so the returned index does not
    // follow the search order: with only column 0, row 0 filled, the next power goes to column 1,
    // row 0, index 4.
    for (int row = 0; row < rowsOf(c); ++row) {
        for (int column = 0; column < columnsOf(c); ++column) {
            const BasePower*& slot = slotAt(c, column, row);
            if (slot) continue;
            slot = power;
            return column * kInspirationRowsMax + row;
        }
    }
    return -1;
}

const BasePower* character_GetInspirationByName(const char* tier, const char* name) {
    if (!tier || !name) return nullptr;
    return powerdict_GetBasePowerByName(&g_PowerDictionary, kInspirationCategory, tier, name, false);
}

int character_AddInspirationByName(Character* c, const char* tier, const char* name) {
    const BasePower* power = character_GetInspirationByName(tier, name);
    // An unknown name and a full grid both give -1, so the caller cannot tell them apart.
    return power ? character_FindInspiration(c, power) : -1;
}

void character_SetInspiration(int column, int row, Character* c, const BasePower* power) {
    // Overwrites whatever the slot held, and a null power empties it; a position out of use is
    // ignored silently.
    if (c && inUse(c, column, row)) slotAt(c, column, row) = power;
}

bool character_RemoveInspiration(Character* c, int column, int row) {
    Character* grid = gridOwner(c);
    if (!grid || !inUse(grid, column, row) || !slotAt(grid, column, row)) return false;
    slotAt(grid, column, row) = nullptr;
    return true;
}

void character_ClearInspirations(Character* c) {
    Character* grid = gridOwner(c);
    if (!grid) return;
    for (int column = 0; column < columnsOf(c); ++column) {
        for (int row = 0; row < rowsOf(c); ++row) slotAt(grid, column, row) = nullptr;
    }
}

bool character_MoveInspiration(Character* c, int fromColumn, int fromRow, int toColumn, int toRow) {
    if (!c) return false;
    // The result is true even if the destination held nothing to remove.
    if (fromColumn == -1 || fromRow == -1) {
        character_RemoveInspiration(c, toColumn, toRow);
        return true;
    }
    // slotAt does not check its arguments, so all four coordinates are tested before the swap. The
    // limits are those of the whole record, not of the part in use.
    for (int column : {fromColumn, toColumn}) {
        if (column < 0 || column >= kInspirationColsMax) return false;
    }
    for (int row : {fromRow, toRow}) {
        if (row < 0 || row >= kInspirationRowsMax) return false;
    }
    // Swapping with an empty slot is a plain move, and nothing is lost when both are filled.
    std::swap(slotAt(c, fromColumn, fromRow), slotAt(c, toColumn, toRow));
    return true;
}

void character_CompactInspirations(Character* c) {
    Character* grid = gridOwner(c);
    if (!grid) return;
    for (int column = 0; column < columnsOf(grid); ++column) {
        int next = 0;
        for (int row = 0; row < rowsOf(grid); ++row) {
            const BasePower* power = slotAt(grid, column, row);
            if (!power) continue;
            // Clearing comes before writing because next may equal row; the other order would
            // erase a power that is already in place. A column of A, empty, B, C becomes A, B, C,
            // empty.
            slotAt(grid, column, row) = nullptr;
            slotAt(grid, column, next++) = power;
        }
    }
}

void character_MergeInspirations(Entity* e, const char* from, const char* to) {
    Character* c = charEntCharacter(e);
    if (!c || !from || !to) return;
    const BasePower* fromPower = nullptr;
    const BasePower* toPower = nullptr;
    int tier = kInspirationTierCount - 1;  // the largest tier that knows both names
    for (; tier >= 0; --tier) {
        fromPower = character_GetInspirationByName(kInspirationTierSets[tier], from);
        toPower = character_GetInspirationByName(kInspirationTierSets[tier], to);
        if (fromPower && toPower) break;
    }
    // The tier is -1 when no tier has both powers, so that test must come before the name lists
    // are indexed.
    if (tier < 0 || !onTierList(tier, from) || !onTierList(tier, to)) return;

    // Counting first means that with fewer than three held, the grid is left untouched.
    int held = 0;
    for (int column = 0; column < columnsOf(c); ++column) {
        for (int row = 0; row < rowsOf(c); ++row) held += slotAt(c, column, row) == fromPower;
    }
    if (held < kInspirationMergeCount) return;
    int removed = 0;
    // Both loops test the count, so the search ends at the third removal; of four held, the last
    // in column order stays.
    for (int column = 0; column < columnsOf(c) && removed < kInspirationMergeCount; ++column) {
        for (int row = 0; row < rowsOf(c) && removed < kInspirationMergeCount; ++row) {
            const BasePower*& slot = slotAt(c, column, row);
            if (slot != fromPower) continue;
            slot = nullptr;
            ++removed;
        }
    }
    // Three slots in use were just emptied, so the new power always finds room. With no owner and
    // four rows in use, a column 0 of A, A, A, B becomes new, empty, empty, B, and compacting then
    // moves B to row 1.
    character_FindInspiration(c, toPower);
    character_CompactInspirations(c);
}

bool character_HasFullInspirationRow(const Character* c) {
    // The null test is needed because the count is also 0 for a null character, which would
    // otherwise pass as full.
    return c && character_CountEmptyBoostSlots(c) == 0;
}

int character_CountEmptyBoostSlots(const Character* c) {
    if (!c) return 0;
    int empty = 0;
    for (int column = 0; column < columnsOf(c); ++column) {
        for (int row = 0; row < rowsOf(c); ++row) empty += !c->inspirations[column * kInspirationRowsMax + row];
    }
    return empty;
}
