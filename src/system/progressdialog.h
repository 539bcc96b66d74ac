// Progress of a long check (the installed-file check) shown on one console line.
#pragma once

#include <cstdint>

// Starts showing progress under the title. In no-GUI mode nothing is shown.
void progressDialogStart(const char* title);
// Shows done out of total with two lines of text (the second, a path, shortened from the
// middle to fit). True when the user asked to cancel, which a console line cannot offer.
bool progressDialogUpdate(uint64_t done, uint64_t total, const char* line1, const char* line2);
void progressDialogStop();
