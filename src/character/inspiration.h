// The inspiration grid: columns by rows of single-use powers, element (column, row) at
// column x 4 + row; only the columns and rows the level gives are in use. Placing, removing,
// moving, compacting and merging three of one tier into one. A pet's removals, clears and
// compaction act on its owner's grid.
#pragma once

struct BasePower;
struct Character;
struct Entity;

inline constexpr char kInspirationCategory[] = "Inspirations";
inline constexpr int kInspirationTierCount = 3;
inline constexpr int kInspirationTierSize = 8;
// Three of one inspiration merge into one other of the same tier.
inline constexpr int kInspirationMergeCount = 3;

// The tier sets, smallest first, and their names in order.
extern const char* const kInspirationTierSets[kInspirationTierCount];
extern const char* const kInspirationTierNames[kInspirationTierCount][kInspirationTierSize];

// Puts the power into the first empty slot in use, row 0 across the columns, then row 1 and so
// on; its index, or -1 when the grid is full.
int character_FindInspiration(Character* c, const BasePower* power);
// "Inspirations".tier.name, placed as above when found; the index, or -1.
int character_AddInspirationByName(Character* c, const char* tier, const char* name);
const BasePower* character_GetInspirationByName(const char* tier, const char* name);
// Stores the power when the column and row are in use.
void character_SetInspiration(int column, int row, Character* c, const BasePower* power);
// Clears the slot of the owner's grid when it is in use and filled; true when one was removed.
bool character_RemoveInspiration(Character* c, int column, int row);
// Every slot of the owner's grid within the character's own grid size.
void character_ClearInspirations(Character* c);
// A from column or row of -1 removes the inspiration at the destination. Otherwise swaps the
// two slots of the full 5 x 4 grid; false for a column outside 0..4 or a row outside 0..3.
bool character_MoveInspiration(Character* c, int fromColumn, int fromRow, int toColumn, int toRow);
// Each column of the owner's grid filled from row 0 without gaps, in the same order.
void character_CompactInspirations(Character* c);
// Three of the from inspiration become one to inspiration of the same tier.
void character_MergeInspirations(Entity* e, const char* from, const char* to);
// Every slot in use is filled (also for a grid of no columns).
bool character_HasFullInspirationRow(const Character* c);
// The empty inspiration slots in use.
int character_CountEmptyBoostSlots(const Character* c);
