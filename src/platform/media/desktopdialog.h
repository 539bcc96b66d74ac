// Text-entry, file and folder dialogs of the desktop, shown by its dialog helper program
// ("zenity"), which is started without a shell and waited for.
#pragma once

#include <string>

enum class PlatDialogResult {
    Ok,            // *out holds the answer
    Cancelled,     // the user closed the dialog without one
    Unavailable,   // no display, or no helper program to show it
};

// A pattern list separates its patterns with ';' ("*.txt;*.log").
struct PlatFileFilter {
    const char* name;
    const char* patterns;
};

// Asks for one line of text under the prompt, with value as the default answer.
PlatDialogResult platTextEntryDialog(const char* title, const char* prompt, const char* value, std::string* out);
// Asks for a file to open, or to save (asking before an existing one is overwritten); path is
// the suggestion.
PlatDialogResult platFileDialog(const char* path, const PlatFileFilter* filters, int filterCount, bool save,
                                std::string* out);
PlatDialogResult platFolderDialog(const char* title, std::string* out);
