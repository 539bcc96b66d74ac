// The memory monitor: running figures per named account (allocations, resizes, frees, live
// blocks and traffic), rolling averages of them, and sorted reports of accounts and pools.
//
// Lookups, updates and reports take the heap lock (core/heaplock.h), so any thread may use
// them; a module record, once made, is never freed.
#pragma once

#include <cstdint>

inline constexpr int kMemMonitorTableSize = 1000;
inline constexpr int kMemMonitorAverageCount = 8;
inline constexpr double kMemMonitorAverageSeconds[kMemMonitorAverageCount] = {
    1, 5, 10, 30, 60, 600, 1800, 3600};
inline constexpr int kMemMonitorPrintfMax = 2047;
// Accounts of the memory pools' own chunks end with this; totals leave them out, as the
// records in those chunks are counted again under their users' accounts.
inline constexpr const char kMemMonitorPoolSuffix[] = "-MP";
inline constexpr const char kMemMonitorStartupAccount[] = "StartupSize";
inline constexpr const char kMemMonitorUnknownAccount[] = "Unknown";
inline constexpr double kMemMonitorAllocationOverhead = 48;   // estimated bytes per allocation
inline constexpr double kMemMonitorStringReportMinBytes = 1048576;
inline constexpr int kMemMonitorStringReportWidth = 80;
inline constexpr int kMemMonitorReportMinWidth = 64;
inline constexpr int kMemMonitorReportMaxWidth = 140;
inline constexpr int kMemMonitorWideReport = 1024;   // width of reports that go to text

enum MemMonitorOperation {
    kMemMonitorAlloc = 1,
    kMemMonitorResize = 2,   // bytes is the signed change
    kMemMonitorFree = 3,
};

struct MemMonitorGroup {
    double count;
    double bytes;
    const double* countAverages;   // one per averaging time, kept by the averaging set
    const double* bytesAverages;
};

struct MemMonitorLive {
    double count;
    double bytes;
};

struct MemMonitorModule {
    const char* name;   // the module table's copy
    MemMonitorGroup allocs;
    MemMonitorGroup resizes;
    MemMonitorGroup frees;
    MemMonitorGroup all;
    MemMonitorLive live;
    uint8_t shared;     // describes a shared-memory block
};

// ---- Rolling averages ----

struct RollingAverageSet;
RollingAverageSet* rollingAverageSetCreate(const double* seconds, int count);
void rollingAverageSetDestroy(RollingAverageSet* set);
// Tracks *value; answers its averages (one per time constant), owned by the set.
const double* rollingAverageAdd(const double* value, RollingAverageSet* set);
// Moves every average towards its value: after T seconds 90 % of the way.
void rollingAverageSetUpdate(RollingAverageSet* set);
void memMonitorUpdateAverages();
int64_t memMonitorAverageTicks();   // ticks spent in memMonitorUpdateAverages

// ---- Accounts ----

// Starts the monitor (once): the tables, the monitor's own accounts and the start-up size, and
// the memory pools' and shared memory's reports.
void memMonitorInit();
bool memMonitorIsActive();
// The account of that name, made on first use. nameIsStatic: the pointer stays valid and
// names one account for good (a source-file constant), so repeated lookups by it are cached.
MemMonitorModule* memMonitorFindModule(const char* name, bool nameIsStatic);
void memMonitorUpdateStats(MemMonitorModule* module, int operation, int64_t bytes);
// Find and update in one; nothing while the monitor is not running.
void memMonitorTrackAndUpdate(bool nameIsStatic, const char* name, int operation, int64_t bytes);
bool memMonitorIsShared(const MemMonitorModule* module);
void memMonitorSetShared(MemMonitorModule* module);
// The bytes of shared-memory blocks, which shared memory keeps as it reports them.
int64_t memMonitorSharedBytes();
// Live bytes of every account but the pools' own.
uint64_t memMonitorTotalBytes();
// The running total that every update moves, pools' accounts included.
int64_t memMonitorLiveTotalBytes();

// ---- Reports ----

using MemMonitorPrintFunc = void (*)(const char* text, void* userData);
using MemMonitorCompareFunc = int (*)(const MemMonitorModule* a, const MemMonitorModule* b);
using MemMonitorFilterFunc = bool (*)(const MemMonitorModule* module);

void memMonitorPrintToConsole(const char* text, void* userData);
void memMonitorAppendToString(const char* text, void* userData);   // userData: char** EString
void memMonitorPrintf(MemMonitorPrintFunc print, void* userData, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// compare null: ascending live bytes; filter null: every account.
void memMonitorReport(MemMonitorCompareFunc compare, int width, MemMonitorFilterFunc filter,
                      MemMonitorPrintFunc print, void* userData);
void memMonitorPrintModuleTotals(const MemMonitorModule* module, MemMonitorPrintFunc print,
                                 void* userData);
// The pool report for a console of the given width (its file column follows the width).
void memMonitorReportPoolsForWidth(int consoleWidth, MemMonitorPrintFunc print, void* userData);
void memMonitorReportPools(MemMonitorPrintFunc print, void* userData);
int memMonitorPoolFileColumn(int consoleWidth);
void memMonitorReportToConsole();
// Into the growable string target, or to the console for null.
void memMonitorReportEx(char** target);
// Accounts of at least 1 MB, in a string that the next call reuses.
const char* memMonitorReportToString();
void memMonitorDumpToLog();
void memMonitorReportSizeBuckets();
