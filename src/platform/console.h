// The terminal behind standard output: whether there is one, its text colours, title and size,
// and single key presses from it.
#pragma once

// True while standard output is a terminal. Nothing below writes escapes anywhere else, so
// redirected output stays plain text.
bool consoleIsTerminal();

// Sets the colours for the text that follows from a console attribute: background in the high
// nibble, foreground in the low one, each a 16-colour index (bit 0 blue, bit 1 green, bit 2
// red, bit 3 bright). Attribute 7, grey on black, is the terminal's own default look.
void consoleTerminalColor(int attribute);
// Sets the terminal window's title; control characters in the text are dropped so that a title
// made from outside text cannot send the terminal commands of its own.
void consoleTerminalTitle(const char* title);
// The visible size in character cells; false when there is no terminal to ask.
bool consoleTerminalSize(int* width, int* height);

// One key from standard input: on a terminal it is read at once, without waiting for Enter and
// without echo; otherwise the next byte of the input. -1 at the end of the input.
int consoleReadKey();
// A key already typed on the terminal behind standard input, without waiting and without echo;
// -1 when none was typed or standard input is no terminal (redirected input is left alone).
int consolePollKey();
