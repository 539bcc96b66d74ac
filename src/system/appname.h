// The application's short name, which names its settings key and its files.
#pragma once

inline constexpr int kAppShortNameMax = 127;

// Copies at most 127 characters of name.
void appSetShortName(const char* name);
// The short name; "VtR" until start-up replaces it.
const char* appShortName();
