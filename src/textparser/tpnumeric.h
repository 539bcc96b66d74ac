// Number forms shared by the numeric token types and the modules that read and write their text:
// the float-rounding index and the integer string forms by format kind.
#pragma once

#include <cstdint>

#include "file/parsetable.h"

// The row's float-rounding index 1..5 (HUNDRETHS..TENS), 0 when its floats travel whole. The
// index is a row of the packet layer's float-accuracy table (net/pktfield.h), which quantises.
int tpFloatRounding(uint32_t type);

// The text of an INT (FLAGS, FLAGARRAY word) value by the row's format kind: addresses, sizes and
// durations with their units, friendly dates, percentages, unsigned, dates since 2000, else the
// define name of the value or the number. True when it fit.
bool tpIntToString(const ParseTableRow* table, int row, int value, char* buffer, int size);
// The reverse: an address ("0.0.0.0" is the only text giving 0), "%u" for UNSIGNED, else a define
// name's value or "%d". False, with *value unchanged, when no number is read.
bool tpIntFromString(const ParseTableRow* table, int row, const char* text, int* value);
