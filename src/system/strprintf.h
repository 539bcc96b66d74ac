// The program's own printf engine: fast bounded formatting into fixed buffers, and the console printers.
#pragma once

#include <cstdarg>

// Callers that do not know their buffer's size pass this; the engine then simply does not cut.
inline constexpr int kPrintfUnknownSize = 0x7fffffff;

// The engine. It serves "%%", "%d", "%i", "%s" ("(null)" for a null pointer), "%f" and "%F"
// (the compact float: the value narrowed to float, printed as "%f" without trailing zeros and
// then without a trailing '.', "0" when not finite) by itself; any other directive (flags,
// widths, other conversions, a lone '%' at the end) makes the C library format the whole call
// again, with the Windows forms %I64d, %I32d and %Id/%Iu/%Ix read at their real widths.
//
// count -1: at most size - 1 characters; the output is always terminated. Result: the number
// written (size - 1 when the served text was cut), or -1 when handed-off text was cut.
// Any other count: at most count characters (never more than size bytes are touched). The
// output is terminated and its length returned only when it is shorter than count; when it
// fills count exactly or is cut, nothing is terminated and the result is -1.
int bufVPrintf(char* buffer, int size, int count, const char* format, va_list args);

int bufPrintf(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int bufPrintfArgs(char* buffer, int size, const char* format, va_list args);
int bufnPrintf(char* buffer, int size, int count, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int bufnVPrintf(char* buffer, int size, int count, const char* format, va_list args);
// Appends at the string's terminator; the room is size less the string's present length.
int strcatPrintf(char* text, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// How many characters the format produces (terminator not counted); never less than what
// bufVPrintf writes for the same arguments.
int bufVPrintfLength(const char* format, va_list args);

// Console output (standard output); returns the number of characters printed.
int consolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Standard error, which stays the terminal's even when the console is redirected.
int printfStderr(const char* format, ...) __attribute__((format(printf, 1, 2)));
int printfStderrArgs(const char* format, va_list args);
// Switched-off debug output: accepts anything and prints nothing.
void debugPrintfNop(const char* format, ...);
