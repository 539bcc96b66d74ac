// The application shell's console lines, for the library below it: conPrintf formats a text and
// hands it, line by line, to the printer the shell installs (its debug console or the chat
// window); until one is installed the lines go to standard output.
#pragma once

inline constexpr int kConPrintfBufferSize = 20000;

// Gets one line at a time, without its line feed ("" for an empty line).
using ConsoleLinePrinter = void (*)(const char* line);
void conSetLinePrinter(ConsoleLinePrinter printer);

// Formats with the printf engine into 20,000 characters at most; answers the number of
// characters formatted.
int conPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
