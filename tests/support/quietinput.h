// A keyboard and mouse that report nothing, with the window focused: the input devices of tests
// that run the input layer's frame. Copy it and replace a member to feed one kind of event.
#pragma once

#include <cstdint>

#include "app/input.h"
#include "platform/media/controller.h"
#include "platform/media/events.h"

namespace vtrtest {

inline const InputDevices kQuietInputDevices = {
    .open = [](int, int) { return true; },
    .close = [] {},
    .hasFocus = [] { return true; },
    .readKeyboard = [](PlatKeyEvent*, int) { return 0; },
    .readMouse = [](PlatMouseEvent*, int) { return 0; },
    .openController = [] { return false; },
    .closeController = [] {},
    .pollController = [](PlatControllerState*) { return false; },
    .cursorPosition = [](int* x, int* y) { *x = *y = 0; },
    .warpCursor = [](int, int) {},
    .showCursor = [](bool) {},
    .shiftHeld = [] { return false; },
    .numLock = [] { return false; },
    .doubleClickMs = [] { return 500; },
    .nowMs = [] { return uint32_t(1000); },
    .debuggerAttached = [] { return false; },
};

}  // namespace vtrtest
