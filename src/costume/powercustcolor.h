// The text form of a power-customisation tint ("testPowerCust" takes two): hexadecimal digits
// read as a number, of which only the last six count, as RRGGBB.
#pragma once

#include <cstdint>

// Any character that is not a hexadecimal digit stands for a zero digit; alpha is always 255.
uint32_t powerCust_ColorFromHex(const char* text);
