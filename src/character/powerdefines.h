// The definition defines: one define context, built once per start-up load, that turns the
// words of the character definition files (attribute names, special attribute codes,
// sequencer bits, origin enhancement kinds, groups, modes, stacking keys) into the numbers the
// records store.
#pragma once

#include "core/staticdefine.h"

// The current context; null until the first build. The parser's loads and the list below read
// it at each look-up.
extern DefineContext* g_PowerDefines;

// The shared attribute-name list: a dynamic-kind list whose look-ups go to g_PowerDefines.
// Rows that take attribute codes, modes, boost types or animation bits by name use it.
extern const StaticDefine ParsePowerDefines[];

inline constexpr int kPowerDefinesTableSize = 100;

// Discards the current context and builds a new one from the attribute record's keywords, the
// attribute names (g_AttribNames), the hero origins (g_CharacterOrigins) and the sequencer's
// state bits. A name added twice keeps its first value, so the order of the build decides
// every clash: special codes, ANIM_ bits, SEQBITS_ words, k-keywords, damage, elusivity and
// defense names, origin boosts, other boosts, groups, modes, stacking keys.
void powerDefines_Build();
// Frees the current context (every value text, the table and the holder).
void powerDefines_Destroy();
