// Unicode to the 8-bit Mac OS Roman code page, for font faces whose only character map is the
// Apple Roman one.
#pragma once

#include <cstdint>

// The Mac OS Roman code of the code unit's low 16 bits, or 0 when the code page has none
// (controls 0-31 and 127 included).
uint32_t macRomanFromUnicode(uint32_t code);
