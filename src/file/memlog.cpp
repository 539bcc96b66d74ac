// Memory log: a ring of the last 256 lines written, kept in memory for crash investigation, with
// an optional echo of every line.
#include "file/memlog.h"

#include "file/conprint.h"
#include "platform/threadid.h"
#include "system/strprintf.h"

#include <cstring>

namespace {

MemLog g_defaultLog{};

MemLog* target(MemLog* log) { return log ? log : &g_defaultLog; }

}  // namespace

int memlogVPrintf(MemLog* log, const char* format, va_list args) {
    log = target(log);
    uint32_t slot = log->count.fetch_add(1) % kMemLogLines;
    char* line = log->lines[slot];
    if (log->threadIds.load()) {
        char text[kMemLogLineSize];
        bufVPrintf(text, sizeof text, -1, format, args);
        bufPrintf(line, kMemLogLineSize, "[%5d]: %s", int(threadCurrentId()), text);
    } else {
        bufVPrintf(line, kMemLogLineSize, -1, format, args);
    }
    if (slot == kMemLogLines - 1) log->wrapped.store(true);
    MemLogEcho echo = log->echo.load();
    return echo ? echo("%s", line) : 0;
}

int memlogPrintf(MemLog* log, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = memlogVPrintf(log, format, args);
    va_end(args);
    return result;
}

void memlogDump() {
    MemLog* log = &g_defaultLog;
    uint32_t next = log->count.load() % kMemLogLines;
    consolePrintf("Dumping memlog...\n");
    if (log->wrapped.load()) {
        for (uint32_t i = next; i < uint32_t(kMemLogLines); ++i) consolePrintf("%s\n", log->lines[i]);
    }
    for (uint32_t i = 0; i < next; ++i) consolePrintf("%s\n", log->lines[i]);
    consolePrintf("Done.\n");
}

void memlogClear(MemLog* log) {
    log = target(log);
    std::memset(log->lines, 0, sizeof log->lines);
    log->count.store(0);
    log->wrapped.store(false);
    log->echo.store(nullptr);
    log->threadIds.store(false);
}

void memlogEchoToConsole() { g_defaultLog.echo.store(&conPrintf); }

void memlogShowThreadIds(MemLog* log) { target(log)->threadIds.store(true); }
