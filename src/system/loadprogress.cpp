// Loading progress lines: one console line per start-up step with its duration, coloured by
// how long it took, nested steps indented under their parent; and the optional verbose output.
#include "system/loadprogress.h"

#include "system/error.h"
#include "system/osutil.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr char kTimeFormat[] = "(%0.2f)";
// Steps this deep and deeper give their timer back when they end; the outer two keep theirs.
constexpr int kKeptTimerDepths = 2;

struct DurationColor {
    float below;   // seconds, compared in single precision
    int color;
};
// Ordered by rising limit, because the first limit above the duration wins. The limits sit where
// two-decimal rounding changes the printed text, so colour and number agree: 0.996 s prints as
// 1.00 and is already yellow, not bright green.
constexpr DurationColor kDurationColors[] = {
    {0.005f, kConsoleBlack},
    {0.095f, kConsoleDarkGreen},
    {0.995f, kConsoleBrightGreen},
    {9.995f, kConsoleYellow},
};
constexpr int kLongestColor = kConsoleBrightCyan;
constexpr int kBrokenLineColor = kConsoleBrightWhite;

// Slot in g_timers for the next step to start. A start uses it and then raises it; an end lowers
// it first and so returns to the same slot.
int g_depth = 0;
int g_timers[kLoadDepthMax] = {};
int g_openSteps = 0;
// Set by each end and cleared by each start. If it is set when a step ends, a nested step has
// already finished the line, so the outer step's end text gets a line of its own, indented and in
// white.
bool g_lineBroken = false;
// Written by error reports from any thread as well (through loadEndLine).
std::atomic<int> g_column{0};
std::atomic<int> g_verboseLevel{0};

void printSpaces(int count) {
    for (int i = 0; i < count; ++i) consolePrintf(" ");
}

void printOnLine(const char* format, va_list args) {
    int printed = printfConsoleArgs(format, args);
    if (printed > 0) g_column.fetch_add(printed, std::memory_order_relaxed);
}

int colorForDuration(float seconds) {
    for (const DurationColor& step : kDurationColors)
        if (seconds < step.below) return step.color;
    return kLongestColor;
}

}  // namespace

int loadStartPrintf(const char* format, ...) {
    // An error report from now on must end the open line before it prints.
    errorSetLoadLineHook(&loadEndLine);
    int& timer = g_timers[g_depth];
    if (!timer) {
        int id = timerAlloc(__FILE__, __LINE__);
        // 0 stands for no timer, so after a failed allocation the next start at this depth tries
        // again.
        timer = id > 0 ? id : 0;
    }
    timerStart(timer);
    if (g_column.load(std::memory_order_relaxed)) {
        consolePrintf("\n");
        g_column.store(0, std::memory_order_relaxed);
    }
    int indent = g_depth * kLoadIndentPerLevel;
    // Counted by hand, since only printOnLine adds to the column; the padding in loadEndPrintf
    // relies on the total.
    g_column.fetch_add(indent, std::memory_order_relaxed);
    printSpaces(indent);
    va_list args;
    va_start(args, format);
    printOnLine(format, args);
    va_end(args);
    // The line is still open, so without a flush a buffered stdout could hide the text while the
    // step runs.
    std::fflush(stdout);
    ++g_openSteps;
    g_lineBroken = false;
    // The cap keeps g_depth a valid index into g_timers, at most 9.
    if (++g_depth >= kLoadDepthMax) g_depth = kLoadDepthMax - 1;
    return g_depth;
}

void loadEndPrintf(const char* format, ...) {
    --g_openSteps;
    if (g_depth > 0) --g_depth;
    if (g_lineBroken) {
        int indent = g_depth * kLoadIndentPerLevel + kLoadIndentPerLevel;
        g_column.fetch_add(indent, std::memory_order_relaxed);
        printSpaces(indent);
    }
    va_list args;
    va_start(args, format);
    printOnLine(format, args);
    va_end(args);
    int column = g_column.load(std::memory_order_relaxed);
    // Text ending at column 64 gets 6 spaces; text already at 70 or beyond gets none, and the time
    // follows directly.
    if (column < kLoadTimeColumn) {
        printSpaces(kLoadTimeColumn - column);
        g_column.store(kLoadTimeColumn, std::memory_order_relaxed);
    }
    int& timer = g_timers[g_depth];
    double elapsed = timerElapsed(timer);
    consoleSetColor(kConsoleKeepColor, g_lineBroken ? kBrokenLineColor : colorForDuration(float(elapsed)));
    consolePrintf(kTimeFormat, elapsed);
    consoleSetColor(kConsoleKeepColor, kConsoleGrey);
    g_column.store(0, std::memory_order_relaxed);
    if (g_depth >= kKeptTimerDepths && timer) {
        timerFree(timer);
        // timer is a reference, so this clears the slot itself; otherwise the next start at this
        // depth would reuse a freed id.
        timer = 0;
    }
    g_lineBroken = true;
    consolePrintf("\n");
    std::fflush(stdout);
}

void loadContinuePrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    printOnLine(format, args);
    va_end(args);
    std::fflush(stdout);
}

void loadEndLine() {
    // Reading and clearing in one atomic step lets only one of several reporting threads print the
    // line break.
    if (g_column.exchange(0, std::memory_order_relaxed)) {
        consolePrintf("\n");
        std::fflush(stdout);
    }
}

void verboseSetLevel(int level) { g_verboseLevel.store(level, std::memory_order_relaxed); }
int verboseGetLevel() { return g_verboseLevel.load(std::memory_order_relaxed); }

void verbosePrintf(const char* format, ...) {
    if (!g_verboseLevel.load(std::memory_order_relaxed)) return;
    loadEndLine();
    char text[kVerboseTextSize];
    va_list args;
    va_start(args, format);
    bufVPrintf(text, sizeof(text), -1, format ? format : "", args);
    va_end(args);
    // Passed as an argument, so percent signs in the finished text are not read as a format again.
    consolePrintf("%s", text);
}
