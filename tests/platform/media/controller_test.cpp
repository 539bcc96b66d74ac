// A controller's axes, hats and buttons as the game reads them, from SDL's virtual joystick.
#include "platform/media/controller.h"

#include "mediatest.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Moves an SDL virtual joystick with 6 axes, 24 buttons and 4 hats and checks what
// platControllerPoll reports for it. The fixture starts the headless video before attaching the
// device and keeps its own handle, virtual_, for moving it. Teardown goes in the reverse order and
// skips a null handle or an index of -1, which the unplug test leaves behind.
class Controller : public mediatest::HeadlessVideo {
protected:
    void SetUp() override {
        HeadlessVideo::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 24, 4);
        ASSERT_GE(device_, 0) << SDL_GetError();
        virtual_ = SDL_JoystickOpen(device_);
        ASSERT_NE(virtual_, nullptr);
    }
    void TearDown() override {
        platControllerClose();
        if (virtual_) SDL_JoystickClose(virtual_);
        if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
        HeadlessVideo::TearDown();
    }
    int device_ = -1;
    SDL_Joystick* virtual_ = nullptr;
};

TEST_F(Controller, AxesHatsAndButtonsInTheClassicRanges) {
    ASSERT_TRUE(platControllerOpen());
    SDL_JoystickSetVirtualAxis(virtual_, 0, -32768);
    SDL_JoystickSetVirtualAxis(virtual_, 1, 32767);
    SDL_JoystickSetVirtualAxis(virtual_, 5, 16384);
    SDL_JoystickSetVirtualHat(virtual_, 0, SDL_HAT_LEFTDOWN);
    SDL_JoystickSetVirtualHat(virtual_, 1, SDL_HAT_UP);
    SDL_JoystickSetVirtualHat(virtual_, 2, SDL_HAT_LEFTUP);
    SDL_JoystickSetVirtualButton(virtual_, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(virtual_, 23, SDL_PRESSED);
    PlatControllerState state;
    ASSERT_TRUE(platControllerPoll(&state));
    // The 16-bit range is scaled to -1000..1000: 16384 is half of it and reads 500.
    EXPECT_EQ(state.axes[kPlatAxisX], -1000);
    EXPECT_EQ(state.axes[kPlatAxisY], 1000);
    EXPECT_EQ(state.axes[kPlatAxisZ], 0);
    EXPECT_EQ(state.axes[kPlatAxisRz], 500);
    // Hats read in hundredths of a degree clockwise from up: down-left is 225 degrees, 22500.
    EXPECT_EQ(state.hats[0], 22500);
    EXPECT_EQ(state.hats[1], 0);
    EXPECT_EQ(state.hats[2], 31500);
    EXPECT_EQ(state.hats[3], kPlatHatCentred);
    EXPECT_EQ(state.buttons[0], 1);
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_EQ(state.buttons[23], 1);
}

TEST_F(Controller, AnUnpluggedControllerIsClosedAndFoundAgain) {
    ASSERT_TRUE(platControllerOpen());
    EXPECT_TRUE(platControllerIsOpen());
    SDL_JoystickClose(virtual_);
    virtual_ = nullptr;
    SDL_JoystickDetachVirtual(device_);
    device_ = -1;
    PlatControllerState state;
    platEventsPump();
    EXPECT_FALSE(platControllerPoll(&state));
    EXPECT_FALSE(platControllerIsOpen());
    EXPECT_FALSE(platControllerOpen());

    device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 2, 0);
    ASSERT_GE(device_, 0);
    EXPECT_TRUE(platControllerOpen());
    ASSERT_TRUE(platControllerPoll(&state));
    // This device has no hats; 0 would mean up.
    EXPECT_EQ(state.hats[0], kPlatHatCentred);
}

}  // namespace
