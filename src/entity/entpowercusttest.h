// The developers' "testPowerCust" command: every power of the player's class's two main
// categories, bought through the dev command and all customised alike.
#pragma once

// theme: the n-th customisation theme of each power (0 or fewer themes: none); the colours in
// their hexadecimal text form. Replaces the player's customisation list and sends it.
void entTestPowerCust(int theme, const char* color1, const char* color2);
