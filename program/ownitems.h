// The own character's items by the places the trays and windows name them: an inspiration by
// its grid cell, an enhancement by its inventory slot (gifts and mail attachments).
#pragma once

struct BasePower;
struct Boost;
struct Character;

// Null outside the grid in use, or for an empty cell.
const BasePower* ownInspirationAt(const Character* c, int column, int row);
// Null outside the enhancement inventory, or for an empty slot.
Boost* ownBoostAt(const Character* c, int slot);
