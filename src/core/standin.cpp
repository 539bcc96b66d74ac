// The reports of stand-ins and null members: one console line each, once the program says so.
#include "core/standin.h"

#include "file/conprint.h"

namespace {
std::atomic<bool> g_standInReports{false};
}  // namespace

void standInReportsStart() { g_standInReports.store(true, std::memory_order_relaxed); }

void standInReport(const char* table, const char* member, const char* lost) {
    if (g_standInReports.load(std::memory_order_relaxed))
        conPrintf("%s.%s is not installed: %s\n", table, member, lost);
}
