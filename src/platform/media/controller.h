// The game controller: the first joystick or game pad attached, read by polling its state.
#pragma once

#include <cstdint>

inline constexpr int kPlatControllerAxes = 6;  // X, Y, Z, X rotation, Y rotation, Z rotation
inline constexpr int kPlatControllerHats = 4;
inline constexpr int kPlatControllerButtons = 24;
inline constexpr int kPlatControllerAxisRange = 1000;
inline constexpr int kPlatHatCentred = -1;

enum PlatControllerAxis {
    kPlatAxisX,
    kPlatAxisY,
    kPlatAxisZ,
    kPlatAxisRx,
    kPlatAxisRy,
    kPlatAxisRz
};

struct PlatControllerState {
    int axes[kPlatControllerAxes];            // -1000..1000, 0 for an axis the device lacks
    int hats[kPlatControllerHats];            // hundredths of degrees clockwise from up, or -1
    uint8_t buttons[kPlatControllerButtons];  // 1 while pressed
};

// Opens the first attached controller; true when one is open (also when it already was).
bool platControllerOpen();
void platControllerClose();
bool platControllerIsOpen();
// Reads the open controller's state. False when none is open or it was unplugged (it is then
// closed, and platControllerOpen may find it again).
bool platControllerPoll(PlatControllerState* state);
