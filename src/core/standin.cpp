// The reports of stand-ins and null members: one line each on the process's standard output,
// once the program says so.
#include "core/standin.h"

#include "system/strprintf.h"

namespace {
std::atomic<bool> g_standInReports{false};
}  // namespace

void standInReportsStart() { g_standInReports.store(true, std::memory_order_relaxed); }

void standInReport(const char* table, const char* member, const char* lost) {
    if (g_standInReports.load(std::memory_order_relaxed))
        consolePrintf("%s.%s is not installed: %s\n", table, member, lost);
}
