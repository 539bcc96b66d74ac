// Tint colours from text.
#include "costume/powercustcolor.h"

#include "costume/costume.h"

// Shifts in four bits per character and keeps the low 24, so "#FF8000" gives 255, 128, 0: the '#'
// becomes a leading zero digit. Null or empty text gives black.
uint32_t powerCust_ColorFromHex(const char* text) {
    uint32_t v = 0;
    for (const char* c = text; c && *c; ++c) {
        v *= 16;  // bits beyond 32 are lost
        if (*c >= '0' && *c <= '9')
            v += uint32_t(*c - '0');
        else if (*c >= 'a' && *c <= 'f')
            v += uint32_t(*c - 'a' + 10);
        else if (*c >= 'A' && *c <= 'F')
            v += uint32_t(*c - 'A' + 10);
    }
    return costumeColor(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255);
}
