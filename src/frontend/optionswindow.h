// The options window (window 61): five pages in the game, the graphics and sound page alone on
// the front-end screens. It edits working copies (the graphics settings, window colour and
// scale, bubble colours, pet-say mode and buff settings); Apply makes them settings and options
// and sends the options, Cancel puts everything back, closing otherwise applies the graphics
// copy. Main thread only.
#pragma once

#include "frontend/optionrows.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kOptionsTabGeneral = 0, kOptionsTabControls = 1, kOptionsTabKeys = 2,
                     kOptionsTabGraphics = 3, kOptionsTabWindows = 4;
inline constexpr int kOptionIdAutoAcceptTeamLevelAbove = 89, kOptionIdAutoAcceptTeamLevelBelow = 90,
                     kOptionIdDefaultChatFontSize = 74, kOptionIdEnableJoystick = 82;
inline constexpr float kWindowScaleSlope = 0.0011217949f;
inline constexpr int kResolutionWindowedId = -1;
inline constexpr int kResolutionDesktopId = -2;

// The four row tables (General, Controls, Graphics and Sound, Windows), built on first use.
OptionRow* optionsGeneralRows();
OptionRow* optionsControlsRows();
OptionRow* optionsGraphicsRows();
OptionRow* optionsWindowsRows();

// The window's own state beside the rows' working copies.
struct OptionsWindowState {
    int tab;
    bool built, opened;
    int baselines[3];  // DefaultChatFontSize, AutoAcceptTeamLevelAbove, AutoAcceptTeamLevelBelow
    float windowScaleOnOpen;
    int lastWidth, lastHeight, lastRefresh, lastFullScreen;
    // The resolution list: each entry's text and the mode it stands for (the windowed entry
    // has width 0).
    std::vector<std::string> resolutionTexts;
    std::vector<int> resolutionWidths, resolutionHeights;
    std::vector<std::string> refreshTexts;
    std::vector<int> refreshRates;
    int resolutionIndex, refreshIndex;
    bool refreshShown;
    bool keymapReady;  // the key-mapping page's profile list, built once in the game
};
OptionsWindowState& optionsWindowState();

// The window pass's draw function: always 0, so that the windows behind it are drawn too.
int optionsWindowDraw();
void optionsWindowOnTab(int tab);
int resolutionRefreshList(int width, int height, int currentRate);
bool graphicsNeedApply();

// The steps the buttons and the window manager run (exposed for the program and tests).
void optionsWindowBuild();
void optionsWindowOpen();
void optionsWindowApply();
void optionsWindowCancel();
void optionsWindowDefaults();
// The window began to close some other way.
void optionsWindowClosing();
// The resolution entry chosen (an index into the list).
void optionsWindowChooseResolution(int index);
void optionsWindowChooseRefresh(int index);
// Whether the window is on the game screen (the other pages exist only there).
bool optionsWindowInGame();

// "BuffSettings" from the window's buff values; bits that no row edits keep their value.
uint32_t optionsBuffSettingsValue(uint32_t current);
// The "ApplyNow" colour at time t seconds while it pulses.
uint32_t optionsPulseColour(uint32_t colour, double seconds);

// What the Windows page shows of chat and social, which sits above the front end; unset, the
// page has no sample bubble.
struct OptionsWindowHooks {
    // A chat bubble with the message key's text, centred on x with its top at y; colours
    // 0xRRGGBBAA.
    void (*drawBubbleSample)(const char* key, float x, float y, float z, float scale, uint32_t textColour,
                             uint32_t backColour) = nullptr;
};
void optionsWindowSetHooks(const OptionsWindowHooks& hooks);
const OptionsWindowHooks& optionsWindowHooks();

// The window's draw function in the window table, and the key-mapping page's drawing.
void optionsWindowInstall();
void optionsWindowResetForTests();
