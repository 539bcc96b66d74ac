// The process-wide parse error flag.
#include <atomic>

#include "textparser/textparser.h"

namespace {
// Set and read on the parsing thread; atomic only so that a stray reader elsewhere is defined.
std::atomic<bool> g_parseError{false};
}  // namespace

void parserSetErrorFlag() {
    g_parseError.store(true, std::memory_order_relaxed);
}
void parserClearErrorFlag() {
    g_parseError.store(false, std::memory_order_relaxed);
}
bool parserErrorFlag() {
    return g_parseError.load(std::memory_order_relaxed);
}
