// Mouse cursors made from the game's own pictures, shown over its windows.
#pragma once

#include <cstdint>

struct PlatCursor;

// A full-colour cursor of size x size RGBA pixels, top row first; alpha 0 is transparent.
// Null when the desktop refused.
PlatCursor* platCursorCreateColour(const uint8_t* rgba, int size, int hotX, int hotY);
// A black-and-white cursor from two planes of size x size bits (size a multiple of 8; rows
// top first, the high bit of each byte leftmost): a set bit of `transparent` shows what lies
// beneath, a set bit of `white` makes an opaque pixel white instead of black.
PlatCursor* platCursorCreateTwoColour(const uint8_t* transparent, const uint8_t* white, int size,
                                      int hotX, int hotY);
void platCursorDestroy(PlatCursor* cursor);
// Shows the cursor over the game's windows; null shows the desktop's own arrow.
void platCursorSet(PlatCursor* cursor);

// The desktop's basic cursors.
enum PlatSystemCursor { kPlatCursorArrow, kPlatCursorHand, kPlatCursorWait, kPlatCursorSizeNS, kPlatCursorSizeWE,
                        kPlatCursorSizeNWSE, kPlatCursorSizeNESW };
PlatCursor* platCursorCreateSystem(PlatSystemCursor kind);
// The pixel size the desktop draws cursors at: 32, or 64 on a display scaled by 2 or more.
int platCursorSystemSize();
