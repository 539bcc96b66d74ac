// The desktop outside the game window as the display server shows it: where the pointer is, whether
// a Shift key is down, and the colour of one screen pixel. They answer whichever window has the
// keyboard, so a developer can take a colour from any other program on the screen.
#pragma once

#include <cstdint>

// The pointer in root-window (screen) pixels and the Shift state; false without a display.
bool platDesktopPointer(int* x, int* y, bool* shiftHeld);
// The screen pixel at (x, y), y down from the top: red, green, blue. False without a display or
// for a point off the screen.
bool platDesktopPixel(int x, int y, uint8_t rgb[3]);
