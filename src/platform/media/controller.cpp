// The game controller over SDL's joystick side, whose axis order (X, Y, Z, then the
// rotations) and hats are those of the classic joystick interfaces.
#include "platform/media/controller.h"

#include "platform/media/mediainternal.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

// Keeps at most one SDL joystick open and turns its raw state into the fixed ranges of
// PlatControllerState. Opening fills this one handle, closing sets it back to null, and polling
// reads through it. All three take the video mutex, and a poll that finds the device gone closes
// it while still holding that lock, so the mutex must let its holder in again.
SDL_Joystick* g_joystick = nullptr;

int scaleAxis(Sint16 value) {
    // 16384 gives 16384000 / 32767 = 500; -32768 is cut from -1000.03 to -1000.
    int v = int(value) * kPlatControllerAxisRange / 32767;
    return std::clamp(v, -kPlatControllerAxisRange, kPlatControllerAxisRange);
}

int hatAngle(Uint8 hat) {
    switch (hat) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 4500;
        case SDL_HAT_RIGHT:
            return 9000;
        case SDL_HAT_RIGHTDOWN:
            return 13500;
        case SDL_HAT_DOWN:
            return 18000;
        case SDL_HAT_LEFTDOWN:
            return 22500;
        case SDL_HAT_LEFT:
            return 27000;
        case SDL_HAT_LEFTUP:
            return 31500;
        default:
            return kPlatHatCentred;
    }
}

}  // namespace

void mediaControllerDeviceRemoved(int32_t instanceId) {
    // The id is that of an opened device, not an index into the attached ones, so the removal of
    // another device is ignored.
    if (g_joystick && SDL_JoystickInstanceID(g_joystick) == instanceId) platControllerClose();
}

bool platControllerOpen() {
    MediaVideoLock lock(mediaVideoMutex());
    if (g_joystick) return true;
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return false;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count && !g_joystick; ++i)
        g_joystick = SDL_JoystickOpen(i);
    return g_joystick != nullptr;
}

void platControllerClose() {
    MediaVideoLock lock(mediaVideoMutex());
    if (g_joystick) SDL_JoystickClose(g_joystick);
    g_joystick = nullptr;
}

bool platControllerIsOpen() {
    return g_joystick != nullptr;
}

bool platControllerPoll(PlatControllerState* state) {
    MediaVideoLock lock(mediaVideoMutex());
    if (!g_joystick) return false;
    // Brings SDL's joystick values up to date without the event loop; the reads below could
    // otherwise return old ones.
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(g_joystick)) {
        platControllerClose();
        return false;
    }
    std::memset(state, 0, sizeof *state);
    int axes = SDL_JoystickNumAxes(g_joystick);
    for (int i = 0; i < kPlatControllerAxes && i < axes; ++i)
        state->axes[i] = scaleAxis(SDL_JoystickGetAxis(g_joystick, i));
    int hats = SDL_JoystickNumHats(g_joystick);
    // Absent hats are filled in by hand because the zero from memset would mean up.
    for (int i = 0; i < kPlatControllerHats; ++i)
        state->hats[i] = i < hats ? hatAngle(SDL_JoystickGetHat(g_joystick, i)) : kPlatHatCentred;
    int buttons = SDL_JoystickNumButtons(g_joystick);
    for (int i = 0; i < kPlatControllerButtons && i < buttons; ++i)
        state->buttons[i] = SDL_JoystickGetButton(g_joystick, i) ? 1 : 0;
    return true;
}
