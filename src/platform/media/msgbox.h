// Modal message boxes on the desktop, for alerts shown before (or without) the game window.
#pragma once

// True when a desktop display is reachable ($DISPLAY or $WAYLAND_DISPLAY is set).
bool platDisplayAvailable();

// Shows a modal box with an OK button and waits for it to close. False when no box could be
// shown (no display, or the desktop refused); the caller then has only its console line.
bool platMessageBox(const char* caption, const char* text);

// The desktop library shows each box from a forked process of its own; from the first box on,
// every process this one forks ends when its parent does, however that ends (a killed client's
// box would otherwise stay on screen, holding the terminal or pipes the client was given).
void platForkedChildrenEndWithParent();
