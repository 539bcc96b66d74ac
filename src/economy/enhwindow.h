// The enhancement window (35): the enhancement inventory one row of 10 slots at a time, its row
// tabs, moves between slots, and deleting an enhancement.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Boost;
struct Character;

inline constexpr int kEnhWindow = 35;
inline constexpr int kEnhRowSlots = 10;

// Rows offered: enough for the usable slots, and for the highest occupied slot beyond them
// (while fewer than 70 are usable).
int enhRowCount(const Character* c);

struct EnhRowTab {
    std::string text;  // a message key ("AllString") or the row's number
    std::string data;  // the row's number, from "1"
};
std::vector<EnhRowTab> enhRowTabs(const Character* c);

// A drag from slot from dropped on slot to: swapped and sent when from holds an enhancement, to
// is usable, and to is empty or from is usable too. False (nothing done) otherwise.
bool enhDrop(Character* c, int from, int to);

// The remove entry: at once when the player asked never to be asked, else after "Yes" to
// "ReallyDeleteEnhancement".
void enhRemove(Character* c, int slot, bool hidePrompt);
// Frees the enhancement locally and asks the server to remove it.
void enhDelete(Character* c, int slot);

// The confirmation of a removal from this window is waiting for an answer.
bool enhDeleteQueued();

// The drawing (window 35's draw function and its parts).
int enhancementWindow();
void enhDrawRow(Character* c, int row, float x, float y, float z, float scale, float width, uint32_t colour);
void enhDrawSlot(Character* c, Boost* boost, float cx, float cy, float z, float scale, uint32_t colour, int slot);
// An enhancement listed at the auction house: refused with "CantAuctionCombined" once combined.
void enhMoveToAuction(Character* c, int slot);
// The border flash's angle: 0 idle; the base storage starts it at 0.0001.
float* enhWindowFlash();
// The enhancement context menu for an inventory slot, under the slot in the upper half of the
// screen and above it in the lower half (the management screen opens it too).
void enhOpenContextMenu(int slot, float cx, float cy);
void enhWindowResetForTests();
