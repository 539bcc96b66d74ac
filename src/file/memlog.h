// Memory log: a ring of the last 256 lines written, kept in memory for crash investigation, with
// an optional echo of every line.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>

inline constexpr int kMemLogLines = 256;
inline constexpr int kMemLogLineSize = 256;

using MemLogEcho = int (*)(const char* format, ...);

// Zero-initialised storage is an empty log. Writers take no lock: each line gets its own slot
// from the atomic count, so concurrent writers use different slots (two writers 256 lines
// apart may share one).
struct MemLog {
    char lines[kMemLogLines][kMemLogLineSize];
    std::atomic<uint32_t> count;
    std::atomic<bool> wrapped;
    std::atomic<MemLogEcho> echo;
    std::atomic<bool> threadIds;   // each line starts with the writer's thread id
};

// Appends a line (at most 255 characters) to log, or to the default log when log is null.
// Answers the echo's result, or 0 without an echo.
int memlogPrintf(MemLog* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
int memlogVPrintf(MemLog* log, const char* format, va_list args);
// Prints the default log from its oldest line to its newest, between "Dumping memlog..." and
// "Done.".
void memlogDump();
void memlogClear(MemLog* log);
// Echoes every line of the default log to the shell's console (conPrintf).
void memlogEchoToConsole();
void memlogShowThreadIds(MemLog* log);
