// The calling thread's floating-point mode.
#pragma once

#include <cstdint>

// Single precision, rounding to nearest, every exception masked: for the x87 unit (which
// long double and some library code still use) and for SSE.
void fpuSetSinglePrecision();

// Sets the x87 precision to its full 64-bit mantissa (other fields kept), for library calls
// that expect it; answers the control word as it was, for fpuRestoreControlWord.
uint16_t fpuSetFullPrecision();
void fpuRestoreControlWord(uint16_t word);

// The x87 control word and the SSE control register as they stand (0 where the processor has
// neither), for checks.
uint16_t fpuControlWord();
uint32_t fpuSseControl();
