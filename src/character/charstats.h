// The character statistics that entity updates carry as struct differences (each field named
// by its row index): what any entity shows of its character, and the own player's whole
// statistics. Both ends read the rows in this order; a row is only ever added at the end.
#pragma once

#include "file/parsetable.h"

// Another entity's character in its entity update: its levels, and its hit points, absorb and
// endurance with their maximums.
extern const ParseTableRow ParseCharacterStats[];

// The own player's character in its incremental updates and its full update: its levels and
// builds' levels, experience and its debt and rest, influence, the player type by location,
// auction slots, and the five attribute sets.
extern const ParseTableRow ParseCharacterFullStats[];
