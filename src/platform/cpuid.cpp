// Processor identification and placement: the identification instruction, affinity, cache lines.
#include "platform/cpuid.h"

#include <sched.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr const char* kSysCpuFolder = "/sys/devices/system/cpu";
// Cache levels beyond this are not looked for.
constexpr int kMaxCacheIndex = 16;

// The first line of a small text file, without its line end; "" when it cannot be read.
std::string firstLine(const std::string& path) {
    // The "e" closes the descriptor on exec, so a child process started meanwhile does not inherit
    // it.
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f) return std::string();
    char buf[256];
    std::string line = std::fgets(buf, sizeof buf, f) ? buf : "";
    std::fclose(f);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

}  // namespace

bool cpuidRead(uint32_t leaf, CpuidRegs* out) {
#if defined(__x86_64__) || defined(__i386__)
    // The limit is the highest basic leaf, so extended leaves from 0x80000000 up are refused here,
    // although __get_cpuid would accept them. Without the instruction the limit is 0: leaf 0
    // passes this test and is refused by __get_cpuid below.
    if (!out || leaf > static_cast<uint32_t>(__get_cpuid_max(0, nullptr))) return false;
    unsigned a, b, c, d;
    if (!__get_cpuid(leaf, &a, &b, &c, &d)) return false;
    *out = CpuidRegs{a, b, c, d};
    return true;
#else
    (void)leaf;
    (void)out;
    return false;
#endif
}

int cpuMaskCount(const CpuMask& m) {
    int n = 0;
    for (uint64_t w : m.words) n += __builtin_popcountll(w);
    return n;
}

bool cpuGetAffinity(CpuMask* out) {
    if (!out) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    // Process id 0 means the calling thread. On failure *out keeps its old contents.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
    *out = CpuMask();
    for (int cpu = 0; cpu < CPU_SETSIZE && cpu < kCpuMaskBits; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpuMaskAdd(out, cpu);
    return true;
}

bool cpuSetAffinity(const CpuMask& mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < CPU_SETSIZE && cpu < kCpuMaskBits; ++cpu)
        if (cpuMaskHas(mask, cpu)) CPU_SET(cpu, &set);
    // The kernel refuses a set that holds no processor the thread may use, an empty one included;
    // the affinity then stays as it was.
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

void cpuYield() { sched_yield(); }

// Counts distinct sibling lists: if processors 0 and 4 both read "0,4" and 1 and 5 both read
// "1,5", the four make two cores. An empty set gives 0, the same answer as an unreadable topology.
int cpuCountCores(const CpuMask& among, const char* cpuFolder) {
    const std::string base = std::string(cpuFolder ? cpuFolder : kSysCpuFolder) + "/cpu";
    // Logical processors of one core list the same siblings; the list names the core.
    std::set<std::string> cores;
    for (int cpu = 0; cpu < kCpuMaskBits; ++cpu) {
        if (!cpuMaskHas(among, cpu)) continue;
        std::string topology = base + std::to_string(cpu) + "/topology/";
        // Older kernels offer only thread_siblings_list, so that name is the fallback.
        std::string siblings = firstLine(topology + "core_cpus_list");
        if (siblings.empty()) siblings = firstLine(topology + "thread_siblings_list");
        // One unreadable processor voids the whole count, since leaving it out could report too
        // few cores.
        if (siblings.empty()) return 0;
        cores.insert(siblings);
    }
    return static_cast<int>(cores.size());
}

int cpuDataCacheLineSize(const char* cpuFolder) {
    std::string base = std::string(cpuFolder ? cpuFolder : kSysCpuFolder) + "/cpu0/cache/index";
    int largest = 0;
    for (int i = 0; i < kMaxCacheIndex; ++i) {
        std::string dir = base + std::to_string(i) + "/";
        std::string type = firstLine(dir + "type");
        // Cache folders are numbered from 0 without gaps, so the first one missing ends the list.
        if (type.empty()) break;
        // Instruction and unified caches are passed over, so a shared outer level has no say in
        // the result.
        if (type != "Data") continue;
        // An unreadable size becomes 0 through atoi and cannot replace a size already found.
        int line = std::atoi(firstLine(dir + "coherency_line_size").c_str());
        if (line > largest) largest = line;
    }
#ifdef _SC_LEVEL1_DCACHE_LINESIZE
    // The C library describes the running machine, so it is not asked when the caller names a
    // folder of its own.
    if (largest <= 0 && !cpuFolder) {
        long line = sysconf(_SC_LEVEL1_DCACHE_LINESIZE);
        // sysconf answers 0 or -1 when it does not know; the upper bound keeps the conversion to
        // int exact.
        if (line > 0 && line < 65536) largest = int(line);
    }
#endif
    return largest;
}
