// What the control tests share: mouse events and a fresh frame of mouse input with an empty
// sprite list.
#pragma once

#include "../ui/artfixture.h"

#include <vector>

namespace widgettest {

inline MouseEvent leftEvent(int x, int y, int state) { return {x, y, 0, state, 0, 0}; }
inline MouseEvent rightEvent(int x, int y, int state) { return {x, y, 0, 0, 0, state}; }

// The frame's events and pointer, the left button held or not, nothing captured or blocked
// yet, and no sprites filed.
inline void mouseFrame(int x, int y, std::vector<MouseEvent> events = {}, bool held = false) {
    mouseSetFrameForTests(events.data(), int(events.size()), x, y);
    mouseSetHeldForTests(kMouseButtonLeft, held);
    uiMouseCaptured = uiMouseBlock = 0;
    spriteListReset();
}

}  // namespace widgettest
