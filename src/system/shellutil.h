// Small desktop and shell services for tools built on the library: text in the system's code
// page, letter-icon files, the process PATH test, child processes and the own process's
// memory, three small modal dialogs, and the rules of local time.
#pragma once

#include <cstdint>

// Text in the system's code page, which is UTF-8 here: the text itself, cut to 1,023 bytes at
// a character boundary, in a process-wide buffer that the next call overwrites. An empty
// text, or one that is not UTF-8, gives "" (the latter is reported).
inline constexpr int kLocaleTextSize = 1024;
const char* utf8ToLocaleStatic(const char* text);

// The bytes of a 16 x 16, 24-bit ".ico" file showing the letter in the colour (0xRRGGBB) with a
// black outline on black: a one-image directory, the bitmap header, the colour rows (bottom
// row first) and the mask.
inline constexpr int kLetterIconFileSize = 894;
inline constexpr int kLetterIconImageOffset = 22;
inline constexpr int kLetterIconMaskOffset = 830;
char* winLetterIconFile(char letter, uint32_t colour);

// Whether the folder's text occurs in the process's PATH, without regard to case and with '/'
// and '\' the same (a folder also matches inside a longer entry).
bool winEnvPathHasFolder(const char* folder);

// "%i:" with the calling thread's last error code, then the system's text for it (at most
// 1,000 characters), in a process-wide buffer.
inline constexpr int kErrorCodeTextSize = 1024;
const char* winErrorCodeAndText();

// Child processes. A program and its arguments are given as a vector, never as one line that
// something would have to split (and could split wrongly).
inline constexpr int kProcessStillActive = 259;   // the exit code of a process that still runs
struct WinProcessInfo {
    int processId;      // 0: none
    bool ended;         // once seen ended, the code below is kept
    int exitCode;
};
// Starts argv[0] (a name without '/' is looked up in $PATH) with the arguments, in the caller's
// folder and environment, without waiting. The record is zeroed first; false when info is null or nothing started.
bool winStartProcess(const char* const* argv, WinProcessInfo* info);
// False for none or an ended process; true otherwise, also when the system cannot tell.
bool winProcessRunning(WinProcessInfo* info);
// True with the exit code (kProcessStillActive while it runs) when both are given and the
// system knows the process.
bool winProcessExitCode(int* exitCode, WinProcessInfo* info);
// The process's memory in bytes: resident now and at its peak (the working set), and its
// address space now and at its peak. Any may be null; all 0 when the system cannot tell.
void winProcessMemory(uint64_t* workingSet, uint64_t* peakWorkingSet, uint64_t* pagefileUse,
                      uint64_t* peakPagefileUse);

// Modal dialogs without an owner window, shown through the desktop presenter (see
// system/errordialog.h). The message is cut to 1,023 bytes and the title to 511.
inline constexpr int kDialogIdOkToAll = 3;
inline constexpr int kShellDialogMessageMax = 1023;
inline constexpr int kShellDialogTitleMax = 511;
// OK 1, "OK to All" 3, Cancel (or anything else that ends it) 2; 2 in no-GUI mode or when
// no box can be shown.
int winOkAllCancelDialog(const char* message, const char* title);
// "OK to All" 3, else 1; 1 in no-GUI mode or when no box can be shown.
int winOkAllDialog(const char* message, const char* title);
// OK 1, Cancel 2; 1 in no-GUI mode, 0 when no box can be shown.
int winOkCancelBox(const char* text, const char* caption);
// The answer typed for OK; null for Cancel, in no-GUI mode, and wherever the desktop offers no
// box to type into (as here).
const char* winTextInputDialog(const char* prompt, const char* title);

// Local time. A date-time record as the system lays it out; in a transition rule the day
// field holds the occurrence n (1 to 5, 5 the last) of the weekday in the month.
struct LocalDateTime {
    uint16_t year;
    uint16_t month;       // 1 to 12; 0 in a rule: no transition
    uint16_t dayOfWeek;   // 0 Sunday
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t millisecond;
};
bool isLeapYear(int year);
// Where the date stands against the rule's transition in the date's year: +-4 for another
// month (positive when the rule's month is earlier), +-2 for another day (positive when the
// transition day is earlier), +-1 or 0 by the time of day (positive when the date is later).
int timeZoneRuleCompare(const LocalDateTime* date, const LocalDateTime* rule);
// Minutes that turn that local time into UTC (UTC = local + bias), from the system's zone
// rules.
int timeZoneBiasForDate(const LocalDateTime* date);
