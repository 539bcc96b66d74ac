// Supergroup rank permissions as the registration's editor shows them: which rows appear, which
// boxes a member may change, the column titles fitted to their columns, the base entry toggles
// and the default sets. Every change lands in the registration's working copy; the server
// decides what is kept.
#pragma once

#include <cstdint>
#include <string>

#include "entity/supergroup.h"

struct Supergroup;

inline constexpr int kSgEditorColumns = 6;  // ranks 5 .. 0, left to right
inline constexpr float kSgEditorColumnGap = 120;
inline constexpr int kSgEditorTitleChars = 19;
inline constexpr float kSgEditorTitleRoom = 100;
inline constexpr int kSgPermBaseEntry = 16;  // may set the base entry permissions
inline constexpr int kSgBaseEntryCount = 3;
extern const char* const kSgBaseEntryKeys[kSgBaseEntryCount];

// Rows of the permission table that the editor shows, in bit order.
int sgPermShownCount();
int sgPermShownBit(int row);  // -1 past the end

// A box of rank may change: below the editor's own rank, rank 4 or lower, and the edit right
// (1 founding, -1 pending, else the server's bit) not 0.
bool sgPermCanToggle(int rank, int ownRank, int editRight);
// Flips the bit in the working copy when the box may change; false otherwise.
bool sgPermToggle(Supergroup* copy, int rank, int bit, int ownRank, int editRight);
// The base entry texts are buttons when the own rank grants bit 16 in the working copy.
bool sgBaseEntryEditable(const Supergroup* copy, int ownRank);
bool sgBaseEntryToggle(Supergroup* copy, int index, int ownRank);
// Only a leader (rank 5, or the founder) resets the rank sets; the base entry set stays.
bool sgPermCanReset(int ownRank);
bool sgPermResetDefaults(Supergroup* copy, int ownRank);

// The six column titles (ranks 5 .. 0) cut to 19 characters, one text scale for all (from 1.0
// down by 0.025 while one is 101 or wider, stopping at 0.85 or below), then each still wider
// than 100 shortened with "..." until it fits. width measures a text at a scale.
struct SgEditorTitles {
    std::string text[kSgEditorColumns];
    float scale = 1;
};
using SgTextWidthFn = float (*)(const char* text, float scale);
SgEditorTitles sgPermFitTitles(const Supergroup* copy, SgTextWidthFn width);

// The panel: 746 + the widest shown permission text + 20 wide, 175 + 25 a shown row high.
void sgPermPanelSize(float widestText, float* width, float* height);
