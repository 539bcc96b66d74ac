// Progress of a long check (the installed-file check) shown on one console line.
#pragma once

#include <cstdint>

// Shown in place of the progress once the user asked to cancel.
inline constexpr const char* kProgressCancelText = "Cancel Requested";
// The key that asks to cancel, on a terminal.
inline constexpr int kProgressCancelKey = 27;   // Escape

// Starts showing progress under the title; false in no-GUI mode, where nothing is shown. On a
// terminal the title line tells that Escape cancels.
bool progressDialogStart(const char* title);
// Shows done out of total with two lines of text (the second, a path, shortened from the
// middle to fit). True once the user asked to cancel (Escape typed on the terminal), from then
// on until the next start; redirected input never cancels.
bool progressDialogUpdate(uint64_t done, uint64_t total, const char* line1, const char* line2);
void progressDialogStop();
