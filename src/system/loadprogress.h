// Loading progress lines: one console line per start-up step with its duration, coloured by
// how long it took, nested steps indented under their parent; and the optional verbose output.
#pragma once

inline constexpr int kLoadDepthMax = 10;       // nesting levels with a timer of their own
inline constexpr int kLoadIndentPerLevel = 2;
inline constexpr int kLoadTimeColumn = 70;     // end texts are padded to this column
inline constexpr int kVerboseTextSize = 1000;  // verbose texts are cut beyond this

// Opens a step and prints its text, indented by its depth; answers the new depth. Called from
// the main thread, as are the others except loadEndLine.
int loadStartPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Closes the innermost step: its text, spaces to column 70, its duration in seconds, the end
// of the line.
void loadEndPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// More text on the open progress line.
void loadContinuePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Ends an open progress line, so that other output starts on a line of its own. Error reports
// call it from any thread.
void loadEndLine();

// Verbose output: 0 off, 1 on, 2 also echoes named log lines (the log module reads it).
void verboseSetLevel(int level);
int verboseGetLevel();
void verbosePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
