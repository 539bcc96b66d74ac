// Non-fatal and fatal error reports, routed to the handlers the application installs.
#pragma once

#include <cstdarg>

using ErrorCallback = void (*)(const char* text);

// Counts the call site of the report that follows (limits developer pop-ups per site).
void errorTrackCallSite(const char* file, int line);
// The count of the site that reported last, read by the installed handler.
int errorCallSiteCount();

// A non-fatal error: formatted, then handed to the error callback (or printed on stderr).
void errorPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void errorVf(const char* format, va_list args);
void errorSetCallback(ErrorCallback callback);

// An error about a data file (path may be empty or null).
void errorFilenamef(const char* path, const char* format, ...) __attribute__((format(printf, 2, 3)));
void errorFilenameVf(const char* path, const char* format, va_list args);

// A fatal error: the text (cut at 1,000 characters) goes to the fatal-error callback, or to
// stderr with a prompt; the process then exits with -1. Never returns.
[[noreturn]] void fatalErrorPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatalErrorFilenamef(const char* path, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void fatalErrorSetCallback(ErrorCallback callback);

// Every report goes through these so that its call site is counted.
#define Errorf(...) (errorTrackCallSite(__FILE__, __LINE__), errorPrintf(__VA_ARGS__))
#define ErrorFilenamef(path, ...) \
    (errorTrackCallSite(__FILE__, __LINE__), errorFilenamef((path), __VA_ARGS__))
#define FatalErrorf(...) (errorTrackCallSite(__FILE__, __LINE__), fatalErrorPrintf(__VA_ARGS__))
#define FatalErrorFilenamef(path, ...) \
    (errorTrackCallSite(__FILE__, __LINE__), fatalErrorFilenamef((path), __VA_ARGS__))
