// Non-fatal and fatal error reports, routed to the handlers the application installs, with the
// per-call-site counts that limit developer pop-ups.
#pragma once

#include <cstdarg>

using ErrorCallback = void (*)(const char* text);

inline constexpr int kErrorCallSitesMax = 10;      // distinct sites counted before giving up
inline constexpr int kErrorGaveUpCount = 1000;     // every count once the table has given up
inline constexpr int kErrorPopupsPerSite = 4;      // a handler pops up while the count is at most this
inline constexpr const char kErrorNoLimitPrefix[] = "NO LIMIT";   // texts that always pop up
inline constexpr int kFatalErrorTextSize = 1000;
inline constexpr int kFatalErrorFileMessageSize = 1024;
inline constexpr int kWinErrorTextSize = 2000;

// Call sites. Every report is preceded by errorTrackCallSite; the installed handler reads the
// site's count right after through errorCallSiteCount.
void errorTrackCallSite(const char* file, int line);
void errorResetCallSites();
int errorCallSiteCount();
// For the installed handler, right after the report: whether it may pop up, that is while the
// site's count is at most kErrorPopupsPerSite or the text begins with "NO LIMIT" (any case).
bool errorWantsPopup(const char* text);
// Set while a data-file error is reported: its count is then 0.
void errorSetFileFlag(bool on);
bool errorGetFileFlag();

// A non-fatal error: formatted, then handed to the error callback (or printed on stderr).
void errorPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void errorVf(const char* format, va_list args);
void errorSetCallback(ErrorCallback callback);

// An error about a data file (path may be empty or null).
void errorFilenamef(const char* path, const char* format, ...) __attribute__((format(printf, 2, 3)));
void errorFilenameVf(const char* path, const char* format, va_list args);
// A definition of the given kind and name found in two files.
void errorDuplicatef(const char* kind, const char* name, const char* firstFile, const char* secondFile);
void errorLogFileError(const char* path);
// The last-author status that data-file errors show for a file ("checked in by" texts).
const char* errorLastAuthorStatus();
void errorLogFileReload(const char* path);
// Start-of-run housekeeping of the error log.
void errorLogStart();
// True when the file was last changed at least days x 86,400 seconds ago; false for -1 days
// and for a file that cannot be found.
bool fileOlderThanDays(int days, const char* path);

// A fatal error: the text (cut at 1,000 characters) goes to the fatal-error callback, or to
// stderr with a prompt answered by one line of input; the process then exits with -1.
[[noreturn]] void fatalErrorPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatalErrorFilenamef(const char* path, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void fatalErrorSetCallback(ErrorCallback callback);

// System errors: "name, file, line: text" on stderr, and the calling thread's last error text.
void winErrorPrintf(int code, const char* name, const char* file, int line);
const char* winLastErrorText();

// Hooks for the modules above that error reports reach. Each works in a reduced way while it
// is not installed, as noted.
// Ends an open loading-progress line before an error is printed (unset: nothing to end).
void errorSetLoadLineHook(void (*endLoadLine)());
// True while the text parser has turned version-control lookups off (unset: lookups are on,
// so data-file errors carry the failed-connection status and count as file errors).
void errorSetVersionControlOffHook(bool (*lookupsOff)());
// The folder cache's ignored name prefixes, for the error log's start line (unset: none).
void errorSetIgnoreListHook(int (*ignoredPrefixes)(const char* const** prefixes));
// The log module. The record must stay valid; null (or a null member) leaves that step out:
// no log folder means no old error log is removed, and a fatal error is then not logged.
struct ErrorLogHooks {
    const char* (*logFolder)();                             // set up on first use
    bool (*categoryEnabled)(int category, int level);
    void (*categoryWrite)(int category, int level, const char* text);
    void (*shutdown)();                                     // stops the log thread
};
void errorSetLogHooks(const ErrorLogHooks* hooks);
const ErrorLogHooks* errorLogHooks();

// Every report goes through these so that its call site is counted.
#define Errorf(...) (errorTrackCallSite(__FILE__, __LINE__), errorPrintf(__VA_ARGS__))
#define ErrorFilenamef(path, ...) \
    (errorTrackCallSite(__FILE__, __LINE__), errorFilenamef((path), __VA_ARGS__))
#define FatalErrorf(...) (errorTrackCallSite(__FILE__, __LINE__), fatalErrorPrintf(__VA_ARGS__))
#define FatalErrorFilenamef(path, ...) \
    (errorTrackCallSite(__FILE__, __LINE__), fatalErrorFilenamef((path), __VA_ARGS__))
