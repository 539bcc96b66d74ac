// The desktop's video system, which windows, their events, GL contexts, display modes, cursors
// and game controllers need: started once, on the thread that then pumps the events.
#pragma once

// Starts the video system (and the game-controller side of it). False when no desktop can be
// reached, with the reason in platVideoError. Starting again while started answers true.
bool platVideoStart();
// Stops it; every window, context and cursor must be gone first. The desktop gets its display
// mode and gamma back.
void platVideoStop();
bool platVideoStarted();
// The reason the last call of the media layer failed ("" when none did).
const char* platVideoError();
// The desktop system in use ("x11", "wayland", "dummy" for the headless driver); "" when stopped.
const char* platVideoDriverName();

// Whether the desktop may start its screen saver or power the monitor down.
void platScreenSaverAllow(bool allow);
