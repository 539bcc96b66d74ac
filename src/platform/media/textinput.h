// The desktop's text input for the focused edit box: the input method runs only while a box
// asks for it, learns where the caret is so that its own candidate window opens there, and
// draws that window itself (the game draws the composition in the box).
#pragma once

#include <cstdint>

// Starts composing for the focused box (and asks for long compositions in one event).
void platTextInputStart();
// Ends composing. Typed characters keep arriving: the console and key bindings read them too.
void platTextInputStop();
bool platTextInputActive();
// The caret's rectangle in the game window's pixels; repeated rectangles are not sent again.
void platTextInputSetRect(int x, int y, int width, int height);
// Counts the desktop's keyboard layout changes.
uint32_t platTextInputKeymapChanges();
void platTextInputNoteKeymapChange();
// The hints the desktop's input method reads; set before video starts and again on start.
void platTextInputHints();
