// Call stacks as text, for crash reports and diagnostics.
#include "system/stackwalker.h"

#include "system/strprintf.h"

#include <atomic>

namespace {

// The walker is the crash handler's own unwinder: nothing is loaded and no thread of its own
// runs, so there is no walker thread to register for crash dumps.
std::atomic<bool> g_ready{false};

}  // namespace

bool stackWalkerInit() {
    g_ready.store(true, std::memory_order_release);
    return true;
}

void stackWalkerDumpToBuffer(char* buffer, std::size_t size, const CrashSignalInfo* context) {
    if (!buffer || !size) return;
    buffer[0] = '\0';
    if (!g_ready.load(std::memory_order_acquire) && !stackWalkerInit()) return;
    crashSignalStackDump(context, buffer, size);
}

void stackWalkerDump() {
    char text[kStackWalkerBufferSize];
    stackWalkerDumpToBuffer(text, sizeof(text), nullptr);
    consolePrintf("%s", text);
}

void stackWalkerShutdown() { g_ready.store(false, std::memory_order_release); }
