// The own character's items by grid cell and inventory slot.
#include "ownitems.h"

#include "character/character.h"
#include "character/inspiration.h"

const BasePower* ownInspirationAt(const Character* c, int column, int row) {
    if (!c || column < 0 || row < 0 || column >= c->inspirationCols || row >= c->inspirationRows) return nullptr;
    return c->inspirations[column * kInspirationRowsMax + row];
}

Boost* ownBoostAt(const Character* c, int slot) {
    if (!c || slot < 0 || slot >= kCharacterBoostSlots) return nullptr;
    return c->boosts[slot];
}
