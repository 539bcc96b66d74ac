// The client settings record saved value by value under the application's settings key: the
// account name and sound values, the graphics values, and the server names that are only read.
// Loaded once at start-up with its range clamps and the safe-mode overrides; saved whenever
// graphics settings are applied, after a login and at exit. Main thread only.
#pragma once

#include "app/gfxsettings.h"

inline constexpr int kServerNameSettingSize = 256;
inline constexpr float kUnsetGraphicsQuality = -1.0f;
inline constexpr float kFirstGraphicsQuality = 0.6f;  // a store made before that slider existed
inline constexpr float kMaxSavedWorldDetail = 4.0f;
inline constexpr int kMinRenderSize = 16;

// The process-wide saved record; its valid flag is 0 until gameSettingsLoad ran. The graphics
// frame keeps its current settings in it.
GfxSettings* gameSettingsRecord();

// Writes the saved record (refreshed from the current settings first): the account and sound
// values and, unless the client runs in safe mode with no change applied in the options window,
// the graphics values. 0 and nothing written while the record is not valid, else 1.
int gameSettingsSave();
// Overlays the saved values on the caller's record of this machine's defaults, then clamps the
// caller's copy and sets the switches that read it (sound, login screen, keyboard lights, the
// suppress distance, the tray layout). Always 1.
int gameSettingsLoad(GfxSettings* defaults);

// The options window applied (true) or cancelled (false) its changes.
void gameSettingsSetOptionsApplied(bool applied);
// The tray layout switch ("razerMouseTray"): the tray slot commands then act on the tray one
// step further down.
int gameSettingsTrayLayout();
void gameSettingsSetTrayLayout(int value);

// The record invalid again, the switches of this module cleared (tests).
void gameSettingsResetForTests();
