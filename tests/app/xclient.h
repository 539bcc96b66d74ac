// What the tests of the real client ask the private X server, as a window manager or a
// screen reader would: the client's top-level window by its title, a pixel of it, and the
// window manager's polite request to close it. Each call opens its own connection to $DISPLAY.
#pragma once

#include <cstdint>
#include <string>

namespace apptest {

// The mapped top-level window with that title, or 0.
unsigned long xFindWindow(const std::string& title);
// The window's pixel at (x, y) as red, green and blue; false when it cannot be read.
bool xWindowPixel(unsigned long window, int x, int y, uint8_t rgb[3]);
// How many of the window's pixels in the rectangle have every channel at least `floor`; -1 when
// it cannot be read or leaves the window.
int xWindowBrightPixels(unsigned long window, int x, int y, int width, int height, uint8_t floor);
// What a window manager sends when the user presses the window's close button.
bool xSendDeleteWindow(unsigned long window);

}  // namespace apptest
