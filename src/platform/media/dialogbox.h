// Modal boxes with buttons of the caller's choosing, and the desktop's clipboard.
#pragma once

enum class PlatBoxIcon { None, Information, Warning, Error };

struct PlatBoxButton {
    int id;
    const char* text;
    bool returnKey;   // Enter presses it
    bool escapeKey;   // Escape presses it
};

// Shows a modal box with the buttons from left to right and waits until it closes, with the
// mouse cursor shown meanwhile. True with *pressed the id of the button pressed (-1 when the
// box was closed another way); false when no box could be shown (no display, or the desktop
// refused).
bool platDialogBox(const char* caption, const char* text, PlatBoxIcon icon, const PlatBoxButton* buttons,
                   int count, int* pressed);

// Puts the text on the desktop's clipboard; false without a display or when it refused.
bool platClipboardSetText(const char* text);
// The clipboard's text, freed with platClipboardFreeText; null when it holds none or there is
// no display.
char* platClipboardGetText();
void platClipboardFreeText(char* text);
