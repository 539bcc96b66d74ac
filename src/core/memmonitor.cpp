// The memory monitor: per-account figures kept under the heap lock, their rolling averages,
// and the account, pool and size-class reports.
#include "core/memmonitor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/estring.h"
#include "core/heaplock.h"
#include "core/mempool.h"
#include "core/sharedmem.h"
#include "core/simpleset.h"
#include "core/stashtable.h"
#include "core/strtable.h"
#include "core/tokenize.h"
#include "system/log.h"
#include "system/osutil.h"
#include "system/strprintf.h"
#include "system/sysinfo.h"
#include "system/timing.h"

// The two arrays run in parallel: averages[v] points to count doubles for the value at values[v].
// The set owns the averages but only borrows the values, which must stay at their address for as
// long as the set is updated.
struct RollingAverageSet {
    int64_t lastUpdate;
    int count;                  // time constants
    double* seconds;
    // One factor per time constant, worked out anew in each update and then applied to every
    // tracked value.
    double* decays;
    const double** values;      // EArray of tracked values
    double** averages;          // EArray: count averages per tracked value
};

namespace {

constexpr int kWarmupTableSize = 16;
constexpr int kPoolNameColumn = 30;
constexpr int kPoolRule = 78;
constexpr int kPoolRowsPerBand = 5;
constexpr int kCommaBufferSize = 32;
// Module-name column: the rest of the line holds the totals.
constexpr int kNameFieldSlack = 61;
constexpr int kNameTailSlack = 64;

// Everything here except the atomics is read and written under the heap lock. The active flag is
// atomic so that callers can turn back early without taking that lock.
struct MonitorState {
    std::atomic<bool> active{false};
    StashTable modules = nullptr;
    RollingAverageSet* averages = nullptr;
    // The two most recent lookups {name pointer, module}; newest first.
    const char* cacheName[2] = {nullptr, nullptr};
    // The cache compares name addresses and not text, which is why only names that keep their
    // address may be looked up in it.
    MemMonitorModule* cacheModule[2] = {nullptr, nullptr};
    double traffic = 0;
    int64_t liveTotal = 0;
    // Ticks spent inside memMonitorUpdateAverages, summed over all calls, so the monitor can
    // report its own cost.
    int64_t averageTicks = 0;
    std::atomic<int> inside{0};   // threads inside a lookup
    MemMonitorModule** reportList = nullptr;
    char* reportString = nullptr;
    char* poolName = nullptr;     // scratch for the pools' account names
};

MonitorState g_mon;

// Size classes of allocations; nothing in this program feeds them, but the report keeps its
// shape for the tools that read it.
constexpr int kSizeClassCount = 13;
// Limit of the first class; each later one doubles it, so the thirteen classes run from 16 to
// 65536 bytes.
constexpr int64_t kSizeClassFirst = 16;
// The last* fields hold the figures as of the previous report; the delta columns are the
// difference from them.
struct SizeClass {
    int64_t maxSize;
    int64_t count, maxCount, bytes, maxBytes, traffic, minSize, maxSeen;
    int64_t lastCount, lastBytes, lastTraffic;
};
SizeClass g_sizeClasses[kSizeClassCount];

bool endsWithPoolSuffix(const char* name) {
    // sizeof counts the terminating zero, hence the minus one. The length test keeps the
    // comparison from starting before the name: for "Queue-MP" n is 8 and m is 3, so it compares
    // from index 5.
    size_t n = std::strlen(name), m = sizeof(kMemMonitorPoolSuffix) - 1;
    return n >= m && std::strcmp(name + n - m, kMemMonitorPoolSuffix) == 0;
}

struct Amount {
    double value;
    const char* unit;
    bool bytesUnit;
};

Amount inUnits(double bytes) {
    // The table row is chosen by the whole number of bytes, while the division keeps the fraction.
    // A divisor of 1 marks plain bytes, which are later printed without decimals.
    const UnitTableRow* row = unitTableLookup(kByteUnits, int64_t(bytes));
    return Amount{bytes / double(row->divisor), row->unit, row->divisor == 1};
}

// The averages keep the addresses of these two fields, so a group must not move or be freed while
// the set still tracks it. That holds because modules are allocated singly and stay in the table.
void registerGroup(MemMonitorGroup* group) {
    group->countAverages = rollingAverageAdd(&group->count, g_mon.averages);
    group->bytesAverages = rollingAverageAdd(&group->bytes, g_mon.averages);
}

MemMonitorModule* makeModule(const char* name) {
    auto* module = static_cast<MemMonitorModule*>(std::calloc(1, sizeof(MemMonitorModule)));
    if (!module) return nullptr;
    stashAddPointer(g_mon.modules, name, module, false);
    // The table copies its keys. The module takes its name from that copy, because the caller's
    // name may sit in a buffer that is soon overwritten.
    const void* key = nullptr;
    stashGetKey(g_mon.modules, name, &key);
    module->name = static_cast<const char*>(key);
    registerGroup(&module->allocs);
    registerGroup(&module->resizes);
    registerGroup(&module->frees);
    registerGroup(&module->all);
    return module;
}

void addToGroup(MemMonitorGroup* group, double bytes) {
    group->count += 1;
    group->bytes += bytes;
}

// The pools account their chunks under "<pool name>-MP".
void poolChunkReport(MemoryPool* pool, int operation, size_t bytes) {
    if (!g_mon.active.load(std::memory_order_acquire)) return;
    // The lock covers both the shared poolName buffer and its use below. memMonitorTrackAndUpdate
    // takes the same lock again, so it has to be one that a thread can enter repeatedly.
    HeapLockScope lock;
    const char* name = mpGetName(pool);
    estrPrintf(&g_mon.poolName, "%s%s", name ? name : kMemMonitorUnknownAccount,
               kMemMonitorPoolSuffix);
    // Passed as not static: poolName has new text on each call, so its address says nothing about
    // which account is meant.
    memMonitorTrackAndUpdate(false, g_mon.poolName, operation, int64_t(bytes));
}

// Accepts both kinds of slash: "a/b\c.cpp" gives "c.cpp". A path without a slash comes back whole,
// and one ending in a slash gives an empty string.
const char* baseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}

// Ascending order, so the largest accounts are printed last, next to the totals.
int defaultCompare(const MemMonitorModule* a, const MemMonitorModule* b) {
    return a->live.bytes < b->live.bytes ? -1 : a->live.bytes > b->live.bytes ? 1 : 0;
}

bool atLeastOneMegabyte(const MemMonitorModule* module) {
    return module->live.bytes >= kMemMonitorStringReportMinBytes;
}

// Travels through mpForEachMemoryPool as the user pointer: it brings the output settings to each
// row and collects the sums that are printed after the walk.
struct PoolTotals {
    MemMonitorPrintFunc print;
    void* userData;
    int fileColumn;
    int row;
    double used;
    double unused;
};

void printPoolRow(MemoryPool* pool, void* data) {
    auto* t = static_cast<PoolTotals*>(data);
    // A pool of 32-byte structures with 100 in use and 8000 bytes of chunks has 3200 used, 4800
    // spare and 40 percent use, which is shown in bright cyan.
    double size = double(mpStructSize(pool));
    double inUse = double(mpGetAllocatedCount(pool));
    double used = size * inUse;
    double memory = double(mpGetAllocatedChunkMemory(pool));
    double spare = memory - used;
    // A pool without chunks counts as fully used; this avoids dividing by zero and keeps it out of
    // the warning colours.
    double percent = memory > 0 ? used * 100 / memory : 100;
    t->used += used;
    t->unused += spare;

    char location[kMemMonitorWideReport];
    const char* file = mpGetFilename(pool);
    bufPrintf(location, sizeof location, "%s:%-4d", baseName(file ? file : ""), mpGetFileLine(pool));
    int length = int(std::strlen(location));
    // The end is kept, because the line number stands there. With a column of 8, "pool.cpp:1234"
    // keeps its last 6 characters and becomes "..p:1234".
    if (length > t->fileColumn) {
        int keep = std::max(t->fileColumn - 2, 0);
        char cut[kMemMonitorWideReport];
        bufPrintf(cut, sizeof cut, "..%s", location + length - keep);
        std::strcpy(location, cut);
    }
    char format[128];
    // This string is formatted twice, so percent signs meant for the second pass are doubled. With
    // a column of 40 it begins "%-30s:%40s", and the final four signs end up as one printed
    // percent sign.
    bufPrintf(format, sizeof format, "%%-%ds:%%%ds  %%9s %%9s %%12s %%12s  %%5.1f%%%%\n",
              kPoolNameColumn, t->fileColumn);
    // Four separate buffers, because all four numbers must still exist when the single print call
    // reads them.
    char a[kCommaBufferSize], b[kCommaBufferSize], c[kCommaBufferSize], d[kCommaBufferSize];
    int foreground = percent < 10   ? kConsoleBrightRed
                     : percent < 25 ? kConsoleYellow
                     : percent < 50 ? kConsoleBrightCyan
                                    : kConsoleBrightGreen;
    // Every fifth row, starting with row 0, gets a different background as a guide for the eye.
    consoleSetColor(t->row % kPoolRowsPerBand == 0 ? 1 : kConsoleBlack, foreground);
    const char* name = mpGetName(pool);
    memMonitorPrintf(t->print, t->userData, format, name ? name : "???", location,
                     int64ToStrWithCommas(int64_t(inUse), a), int64ToStrWithCommas(int64_t(size), b),
                     int64ToStrWithCommas(int64_t(memory), c), int64ToStrWithCommas(int64_t(spare), d),
                     percent);
    ++t->row;
}

// The caller must hold the heap lock: the walk needs a table that does not change, and reportList
// is shared by all reports.
void reportModulesLocked(MemMonitorCompareFunc compare, int width, MemMonitorFilterFunc filter,
                         MemMonitorPrintFunc print, void* userData) {
    eaSetSize(&g_mon.reportList, 0);
    StashTableIterator it;
    StashElement element;
    stashGetIterator(g_mon.modules, &it);
    while (stashGetNextElement(&it, &element))
        eaPush(&g_mon.reportList, static_cast<MemMonitorModule*>(stashElementGetValue(element)));
    MemMonitorCompareFunc cmp = compare ? compare : defaultCompare;
    int count = eaSize(&g_mon.reportList);
    // Turns the three-way comparison into the less-than that the sort expects. Being stable, it
    // leaves accounts that compare equal in table order.
    std::stable_sort(g_mon.reportList, g_mon.reportList + count,
                     [cmp](const MemMonitorModule* a, const MemMonitorModule* b) {
                         return cmp(a, b) < 0;
                     });

    // At width 100 the field is 39 and the tail 36. A short name is right-aligned in 39
    // characters, and a long one becomes "..." plus its last 36, so the totals line up either way.
    // Narrow widths stop at 0.
    const int field = std::max(width - kNameFieldSlack, 0);
    const int tail = std::max(width - kNameTailSlack, 0);
    char shortFormat[64], longFormat[64];
    bufPrintf(shortFormat, sizeof shortFormat, "Module name: %%%ds  ", field);
    bufPrintf(longFormat, sizeof longFormat, "Module name: ...%%%ds  ", tail);
    double accounted = 0;
    int activeAllocations = 0;
    for (int i = 0; i < count; ++i) {
        MemMonitorModule* m = g_mon.reportList[i];
        // The filter decides which accounts are printed and enter the allocation count. The byte
        // total and the number of files below still cover every account.
        if (!filter || filter(m)) {
            // The long form is used only when the length reaches field, which is never less than
            // tail, so stepping back by tail from the end stays inside the name.
            int length = int(std::strlen(m->name));
            if (length < field)
                memMonitorPrintf(print, userData, shortFormat, m->name);
            else
                memMonitorPrintf(print, userData, longFormat, m->name + length - tail);
            memMonitorPrintModuleTotals(m, print, userData);
            // Counts are kept as doubles for the sake of the averages, so they are rounded back to
            // whole numbers here.
            activeAllocations += int(std::lround(m->live.count));
        }
        // Pool accounts appear as rows but stay out of the sum, the same rule as in
        // memMonitorTotalBytes.
        if (!endsWithPoolSuffix(m->name)) accounted += m->live.bytes;
    }
    memMonitorPrintf(print, userData, "\nCollected stats for %i files\n", count);
    Amount total = inUnits(accounted);
    memMonitorPrintf(print, userData, "Accounted for %6.2f %s total\n", total.value, total.unit);
    Amount own = inUnits(accounted - double(sharedMemorySharedBytes()));
    memMonitorPrintf(print, userData, "Accounted for %6.2f %s (excluding shared)\n", own.value,
                     own.unit);
    // An estimate: the allocation count times a fixed overhead per allocation, not a measured
    // figure.
    Amount overhead = inUnits(activeAllocations * kMemMonitorAllocationOverhead);
    memMonitorPrintf(print, userData, "Total active allocation count: %d with overhead %6.2f %s\n",
                     activeAllocations, overhead.value, overhead.unit);
}

// Shared memory books each block under its name, once.
bool sharedFlag(const char* name) {
    // The lookup creates the account when the name is new. The answer is then false, and it turns
    // true once an allocation has been booked under that name.
    MemMonitorModule* module = memMonitorFindModule(name, false);
    if (!module) return false;
    memMonitorSetShared(module);
    return module->allocs.count > 0;
}

void sharedAlloc(const char* name, size_t bytes) {
    memMonitorTrackAndUpdate(false, name, kMemMonitorAlloc, int64_t(bytes));
}

void sharedFree(const char* name, size_t bytes) {
    memMonitorTrackAndUpdate(false, name, kMemMonitorFree, int64_t(bytes));
}

// Filled by position. The last two functions have the same signature, so swapping them would still
// compile but would book allocations as frees.
constexpr SharedMemoryMonitorHooks kSharedHooks = {memMonitorIsActive, sharedFlag, sharedAlloc,
                                                   sharedFree};

int consoleWidthNow() {
    int width = 0, height = 0;
    // Without a console size the width is 0, which gives the pool report its narrowest file column
    // and the account report its minimum width.
    if (!consoleGetSize(&width, &height)) return 0;
    return width;
}

}  // namespace

// ---- Rolling averages ----

RollingAverageSet* rollingAverageSetCreate(const double* seconds, int count) {
    auto* set = static_cast<RollingAverageSet*>(std::calloc(1, sizeof(RollingAverageSet)));
    if (!set) return nullptr;
    set->count = count > 0 ? count : 0;
    // One spare element, so that a count of 0 does not ask for a zero-sized block, for which
    // calloc may return null.
    set->seconds = static_cast<double*>(std::calloc(size_t(set->count) + 1, sizeof(double)));
    set->decays = static_cast<double*>(std::calloc(size_t(set->count) + 1, sizeof(double)));
    for (int i = 0; i < set->count; ++i) set->seconds[i] = seconds[i];
    // The first update measures its elapsed time from here.
    set->lastUpdate = timerCpuTicks64();
    return set;
}

void rollingAverageSetDestroy(RollingAverageSet* set) {
    if (!set) return;
    for (int i = 0; i < eaSize(&set->averages); ++i) std::free(set->averages[i]);
    eaDestroy(&set->averages);
    eaDestroy(&set->values);
    std::free(set->seconds);
    std::free(set->decays);
    std::free(set);
}

const double* rollingAverageAdd(const double* value, RollingAverageSet* set) {
    if (!set || !value) return nullptr;
    auto* averages = static_cast<double*>(std::calloc(size_t(set->count) + 1, sizeof(double)));
    if (!averages) return nullptr;
    // Starting from the present value rather than 0 saves the average a slow climb towards it.
    for (int i = 0; i < set->count; ++i) averages[i] = *value;
    // These pushes may move the pointer arrays but not the block of averages itself, so the
    // pointer returned to the caller stays good until the set is destroyed.
    eaPush(&set->values, value);
    eaPush(&set->averages, averages);
    return averages;
}

void rollingAverageSetUpdate(RollingAverageSet* set) {
    if (!set) return;
    int64_t now = timerCpuTicks64();
    double elapsed = timerTicksToSeconds(now - set->lastUpdate);
    set->lastUpdate = now;
    // After one time constant an old average keeps a tenth of its weight. The exponent makes
    // uneven intervals add up: two updates 5 seconds apart decay as much as one after 10. A
    // constant of 0 or less gives no decay weight, so the average is simply the current value.
    for (int i = 0; i < set->count; ++i)
        set->decays[i] = set->seconds[i] > 0 ? std::pow(0.1, elapsed / set->seconds[i]) : 0;
    for (int v = 0; v < eaSize(&set->values); ++v) {
        double value = *set->values[v];
        double* averages = set->averages[v];
        // With a constant of 10 seconds and 5 elapsed, the decay is about 0.316, so an average of
        // 0 moves to about 68.4 for a value of 100.
        for (int i = 0; i < set->count; ++i)
            averages[i] = value * (1 - set->decays[i]) + set->decays[i] * averages[i];
    }
}

void memMonitorUpdateAverages() {
    HeapLockScope lock;
    if (!g_mon.averages) return;
    int64_t start = timerCpuTicks64();
    rollingAverageSetUpdate(g_mon.averages);
    g_mon.averageTicks += timerCpuTicks64() - start;
}

int64_t memMonitorAverageTicks() {
    HeapLockScope lock;
    return g_mon.averageTicks;
}

// ---- Accounts ----

void memMonitorInit() {
    {
        HeapLockScope lock;
        // A second call ends here, so the startup memory is booked only once.
        if (g_mon.active.load(std::memory_order_acquire)) return;
        // Must exist before the first account is made: registerGroup hands the fields to this set
        // only at that moment, and with a null set the account would have no averages.
        if (!g_mon.averages)
            g_mon.averages =
                rollingAverageSetCreate(kMemMonitorAverageSeconds, kMemMonitorAverageCount);
        if (!g_mon.modules)
            g_mon.modules = stashTableCreateWithStringKeys(
                kMemMonitorTableSize, kStashCreateCopyKeys | kStashCreateCaseSensitive, __FILE__,
                __LINE__);
        // Set only after the table is in place, and before the calls below, since
        // memMonitorTrackAndUpdate ignores everything until the flag is up.
        g_mon.active.store(true, std::memory_order_release);
    }
    memMonitorFindModule(__FILE__, true);
    memMonitorFindModule(kMemMonitorUnknownAccount, true);
    // What the process already uses is booked as a single allocation, so the totals do not start
    // from nothing. A reading of 0 is not booked.
    if (size_t startup = getProcessMemoryUsage())
        memMonitorTrackAndUpdate(true, kMemMonitorStartupAccount, kMemMonitorAlloc, int64_t(startup));
    // Brings the table and string code's own first allocations in before anything is counted.
    stashTableDestroy(stashTableCreateWithStringKeys(kWarmupTableSize, 0, __FILE__, __LINE__));
    strTableDestroy(strTableCreate(0));
    // From here on, pool and shared memory code calls into the monitor by itself, so the table and
    // the flag have to be ready by now.
    mpSetMonitorHook(poolChunkReport);
    sharedMemorySetMonitorHooks(&kSharedHooks);
}

bool memMonitorIsActive() { return g_mon.active.load(std::memory_order_acquire); }

MemMonitorModule* memMonitorFindModule(const char* name, bool nameIsStatic) {
    if (!name) return nullptr;
    HeapLockScope lock;
    if (!g_mon.modules) return nullptr;
    g_mon.inside.fetch_add(1, std::memory_order_relaxed);
    MemMonitorModule* module = nullptr;
    // Only a static name may match by address; a reused buffer could have the same address with
    // different text. Equal literals at two addresses merely miss the cache and meet again in the
    // table.
    if (nameIsStatic) {
        if (name == g_mon.cacheName[0])
            module = g_mon.cacheModule[0];
        else if (name == g_mon.cacheName[1])
            module = g_mon.cacheModule[1];
    }
    // Reached on a cache miss. An unknown name gets a new account, so null comes back only for a
    // null name, a missing table or a failed allocation. A cache hit skips this block and leaves
    // the order of the two entries alone.
    if (!module) {
        if (!stashFindPointer(g_mon.modules, name, &module)) module = makeModule(name);
        if (module) {
            // A passing name may be a buffer that is reused later: only static names are
            // remembered by their own pointer.
            g_mon.cacheName[1] = g_mon.cacheName[0];
            // The newest entry moves down before slot 0 is overwritten, and the older one drops
            // out.
            g_mon.cacheModule[1] = g_mon.cacheModule[0];
            g_mon.cacheName[0] = nameIsStatic ? name : module->name;
            g_mon.cacheModule[0] = module;
        }
    }
    g_mon.inside.fetch_sub(1, std::memory_order_relaxed);
    return module;
}

// For a resize, bytes is the change in size and may be negative; for a free it is the positive
// size released. Allocating 100, growing by 50 and freeing 150 leaves live at 0 blocks and 0
// bytes, with 300 bytes of traffic.
void memMonitorUpdateStats(MemMonitorModule* module, int operation, int64_t bytes) {
    if (!module) return;
    HeapLockScope lock;
    double amount = double(bytes);
    switch (operation) {
        case kMemMonitorAlloc: addToGroup(&module->allocs, amount); break;
        case kMemMonitorResize: addToGroup(&module->resizes, amount); break;
        case kMemMonitorFree: addToGroup(&module->frees, amount); break;
        default: break;
    }
    // Runs for any operation code. An unknown one therefore counts here and in the traffic but
    // leaves the live figures untouched.
    addToGroup(&module->all, amount);
    g_mon.traffic += amount;
    switch (operation) {
        case kMemMonitorAlloc:
            module->live.count += 1;
            module->live.bytes += amount;
            g_mon.liveTotal += bytes;
            break;
        case kMemMonitorResize:
            module->live.bytes += amount;
            g_mon.liveTotal += bytes;
            break;
        case kMemMonitorFree:
            module->live.count -= 1;
            module->live.bytes -= amount;
            g_mon.liveTotal -= bytes;
            break;
        default: break;
    }
}

void memMonitorTrackAndUpdate(bool nameIsStatic, const char* name, int operation, int64_t bytes) {
    // Tested before locking, so calls cost almost nothing while the monitor is off.
    if (!memMonitorIsActive()) return;
    HeapLockScope lock;
    // The lookup may return null, which the update ignores. Holding the lock around both keeps
    // them one step for other threads.
    memMonitorUpdateStats(memMonitorFindModule(name, nameIsStatic), operation, bytes);
}

bool memMonitorIsShared(const MemMonitorModule* module) { return module && module->shared; }

void memMonitorSetShared(MemMonitorModule* module) {
    if (!module) return;
    HeapLockScope lock;
    module->shared = 1;
}

int64_t memMonitorSharedBytes() { return sharedMemorySharedBytes(); }

uint64_t memMonitorTotalBytes() {
    HeapLockScope lock;
    if (!g_mon.modules) return 0;
    double total = 0;
    StashTableIterator it;
    StashElement element;
    stashGetIterator(g_mon.modules, &it);
    while (stashGetNextElement(&it, &element)) {
        auto* m = static_cast<const MemMonitorModule*>(stashElementGetValue(element));
        // Pool accounts are skipped here, whereas memMonitorLiveTotalBytes includes them, so the
        // two totals can differ.
        if (!endsWithPoolSuffix(m->name)) total += m->live.bytes;
    }
    // Frees booked without their allocations can push the sum below zero. Converting a negative
    // double to an unsigned type is undefined, so it becomes 0.
    return total > 0 ? uint64_t(total) : 0;
}

int64_t memMonitorLiveTotalBytes() {
    HeapLockScope lock;
    return g_mon.liveTotal;
}

// ---- Reports ----

void memMonitorPrintToConsole(const char* text, void*) { consolePrintf("%s", text); }

void memMonitorAppendToString(const char* text, void* userData) {
    // userData must be the address of the string pointer, because appending may move the string.
    if (userData) estrAppendCString(static_cast<char**>(userData), text);
}

void memMonitorPrintf(MemMonitorPrintFunc print, void* userData, const char* format, ...) {
    if (!print) return;
    // Formatted on the stack, so printing a piece needs no heap block of its own. The extra byte
    // is for the terminating zero.
    char text[kMemMonitorPrintfMax + 1];
    va_list args;
    va_start(args, format);
    bufVPrintf(text, sizeof text, -1, format, args);
    va_end(args);
    print(text, userData);
}

void memMonitorPrintModuleTotals(const MemMonitorModule* module, MemMonitorPrintFunc print,
                                 void* userData) {
    // Plain bytes print without decimals but in the same width of 6, so the columns stay aligned
    // across units.
    Amount live = inUnits(module->live.bytes);
    memMonitorPrintf(print, userData,
                     live.bytesUnit ? "tot: %6.f %-5s cnt: %7.f " : "tot: %6.2f %-5s cnt: %7.f ",
                     live.value, live.unit, module->live.count);
    // The figure under "trfc" is the number of allocations booked so far, not an amount of bytes.
    memMonitorPrintf(print, userData, " trfc: %7.f\n", module->allocs.count);
}

void memMonitorReport(MemMonitorCompareFunc compare, int width, MemMonitorFilterFunc filter,
                      MemMonitorPrintFunc print, void* userData) {
    if (!memMonitorIsActive()) return;
    HeapLockScope lock;
    reportModulesLocked(compare, width, filter, print, userData);
}

// The steps meet without a jump: 96 gives 8, 127 gives 39, and from 128 on it stays at 40.
int memMonitorPoolFileColumn(int consoleWidth) {
    if (consoleWidth >= 128) return 40;
    if (consoleWidth >= 96) return consoleWidth - 88;
    return 8;
}

void memMonitorReportPoolsForWidth(int consoleWidth, MemMonitorPrintFunc print, void* userData) {
    PoolTotals totals{print, userData, memMonitorPoolFileColumn(consoleWidth), 0, 0, 0};
    memMonitorPrintf(print, userData, "\n");
    char header[256];
    // The first pass only puts the column width in, leaving a format such as "%8s" in the header;
    // the print call then fills that with "File".
    bufPrintf(header, sizeof header,
              "--- MEMORY POOLS: -------Name-%%%ds--Allocated--StructSize----Memory--------Unused"
              "----Used--\n",
              totals.fileColumn);
    memMonitorPrintf(print, userData, header, "File");
    // The walk prints the rows and sums into totals, so the lines below must come after it.
    mpForEachMemoryPool(printPoolRow, &totals);
    consoleResetColor();
    char used[kCommaBufferSize], unused[kCommaBufferSize];
    double all = totals.used + totals.unused;
    memMonitorPrintf(print, userData, "Total Used:   %s bytes (%1.2f%%)\nTotal Unused: %s bytes\n",
                     int64ToStrWithCommas(int64_t(totals.used), used),
                     all > 0 ? totals.used * 100 / all : 100.0,
                     int64ToStrWithCommas(int64_t(totals.unused), unused));
    // Two more than the dashes: one for the line break and one for the terminating zero.
    char rule[kPoolRule + 2];
    std::memset(rule, '-', kPoolRule);
    rule[kPoolRule] = '\n';
    rule[kPoolRule + 1] = '\0';
    memMonitorPrintf(print, userData, "%s", rule);
}

void memMonitorReportPools(MemMonitorPrintFunc print, void* userData) {
    memMonitorReportPoolsForWidth(consoleWidthNow(), print, userData);
}

void memMonitorReportEx(char** target) {
    int width = consoleWidthNow();
    // Applied to both targets, whereas the pool report uses its fixed wide layout for a string and
    // the real console width otherwise.
    int moduleWidth = std::clamp(width, kMemMonitorReportMinWidth, kMemMonitorReportMaxWidth);
    if (target) {
        memMonitorReportPoolsForWidth(kMemMonitorWideReport, memMonitorAppendToString, target);
        memMonitorReport(nullptr, moduleWidth, nullptr, memMonitorAppendToString, target);
    } else {
        memMonitorReportPoolsForWidth(width, memMonitorPrintToConsole, nullptr);
        memMonitorReport(nullptr, moduleWidth, nullptr, memMonitorPrintToConsole, nullptr);
    }
}

void memMonitorReportToConsole() { memMonitorReportEx(nullptr); }

const char* memMonitorReportToString() {
    // Held from clearing to the end, so that two threads cannot mix their text in the shared
    // string. The returned pointer is good only until the next call, which clears and refills that
    // string.
    HeapLockScope lock;
    estrClear(&g_mon.reportString);
    memMonitorReport(nullptr, kMemMonitorStringReportWidth, atLeastOneMegabyte,
                     memMonitorAppendToString, &g_mon.reportString);
    return g_mon.reportString ? g_mon.reportString : "";
}

void memMonitorDumpToLog() {
    char when[32];
    timeLocalNowFileString(when, sizeof when);
    char name[64];
    bufPrintf(name, sizeof name, "MemoryDump %s", when);
    // A string of its own, so a dump does not disturb the text last returned by
    // memMonitorReportToString.
    char* text = nullptr;
    memMonitorReportPoolsForWidth(kMemMonitorWideReport, memMonitorAppendToString, &text);
    memMonitorReport(nullptr, kMemMonitorReportMaxWidth, nullptr, memMonitorAppendToString, &text);
    // The writer is stopped around the dump, so that the whole of it is on disk on return
    // (and nothing queued before it is left waiting).
    logShutdown();
    // Passed as an argument and not as the format, because the report itself contains percent
    // signs.
    logNamedPrintf(name, "%s", text ? text : "");
    logShutdown();
    estrDestroy(&text);
}

void memMonitorReportSizeBuckets() {
    static const char* const kHeader =
        "%10s: %10s %10s %10s %10s %10s %10s %10s %10s %10s %10s %10s\n";
    static const char* const kRow =
        "%10s: %10lld %10lld %10lld %10lld %10lld %10lld %10lld %10lld %10lld %10lld %10lld\n";
    auto header = [] {
        consolePrintf(kHeader, "maxsize", "count", "max", "delta", "size", "max", "delta", "avg",
                      "traffic", "delta", "minSize", "maxSize");
    };
    header();
    SizeClass total{};
    for (int i = 0; i < kSizeClassCount; ++i) {
        SizeClass& c = g_sizeClasses[i];
        // The limits are filled in by the first report: class 0 gets 16 and class 12 gets 65536.
        if (!c.maxSize) c.maxSize = kSizeClassFirst << i;
        char size[kCommaBufferSize];
        bufPrintf(size, sizeof size, "%lld", static_cast<long long>(c.maxSize));
        consolePrintf(kRow, size, static_cast<long long>(c.count), static_cast<long long>(c.maxCount),
                      static_cast<long long>(c.count - c.lastCount), static_cast<long long>(c.bytes),
                      static_cast<long long>(c.maxBytes), static_cast<long long>(c.bytes - c.lastBytes),
                      static_cast<long long>(c.count ? c.bytes / c.count : 0),
                      static_cast<long long>(c.traffic),
                      static_cast<long long>(c.traffic - c.lastTraffic),
                      static_cast<long long>(c.minSize), static_cast<long long>(c.maxSeen));
        total.count += c.count;
        total.maxCount += c.maxCount;
        total.bytes += c.bytes;
        total.maxBytes += c.maxBytes;
        total.traffic += c.traffic;
        // The previous figures are summed before they are overwritten just below; otherwise the
        // deltas in the totals row would always be 0.
        total.lastCount += c.lastCount;
        total.lastBytes += c.lastBytes;
        total.lastTraffic += c.lastTraffic;
        // Stored after the row is printed, so the next report's deltas count from this one.
        c.lastCount = c.count;
        c.lastBytes = c.bytes;
        c.lastTraffic = c.traffic;
    }
    header();
    consoleSetColor(kConsoleBlack, kConsoleBrightGreen);
    // The two max columns add up the peaks of the classes, which need not have occurred at the
    // same time. The smallest and largest sizes are not totalled, so they print as 0.
    consolePrintf(kRow, "Totals", static_cast<long long>(total.count),
                  static_cast<long long>(total.maxCount),
                  static_cast<long long>(total.count - total.lastCount),
                  static_cast<long long>(total.bytes), static_cast<long long>(total.maxBytes),
                  static_cast<long long>(total.bytes - total.lastBytes),
                  static_cast<long long>(total.count ? total.bytes / total.count : 0),
                  static_cast<long long>(total.traffic),
                  static_cast<long long>(total.traffic - total.lastTraffic), 0LL, 0LL);
    consoleResetColor();
}
