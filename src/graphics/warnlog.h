// The client warning log: the effect system's problems, shown on screen under "fxdebug" and
// mirrored to "client_warnings.txt" in the per-user state folder.
#pragma once

inline constexpr int kWarnLogMaxLines = 30;
inline constexpr int kWarnLogMaxChars = 5000;
inline constexpr int kWarnLogShownLines = 20;
inline constexpr int kWarnLineMax = 299;  // a longer line is cut

// Level 1 and above show under "fxdebug" bit 0 or 2; level 0 only under bit 2.
void gfxWarningf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Keeps the last 20 lines and prints them with the clearing hint at the bottom left.
void gfxWarningsDraw();
void gfxWarningsClear();
int gfxWarningLineCount();
const char* gfxWarningText();  // the lines, each ended by a line feed

// Where the file goes (tests; null: the state folder); closes an open file.
void gfxWarningSetFolder(const char* folder);
void gfxWarningReset();
