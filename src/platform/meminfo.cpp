// Memory figures of the machine and of this process, from sysinfo and /proc.
#include "platform/meminfo.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

uint64_t pageBytes() {
    long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? uint64_t(page) : 4096;
}

// "MemAvailable:" of /proc/meminfo in bytes; false on kernels that do not report it.
bool memAvailable(uint64_t* bytes) {
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return false;
    char line[256];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
            *bytes = uint64_t(kb) * 1024;
            found = true;
        }
    }
    std::fclose(f);
    return found;
}

}  // namespace

bool meminfoPhysical(uint64_t* total, uint64_t* available) {
    if (total) *total = 0;
    if (available) *available = 0;
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return false;
    uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    if (total) *total = uint64_t(info.totalram) * unit;
    if (available) {
        uint64_t bytes = 0;
        // Free memory alone leaves out the caches the system gives up on demand.
        if (!memAvailable(&bytes))
            bytes = (uint64_t(info.freeram) + uint64_t(info.bufferram)) * unit;
        *available = bytes;
    }
    return true;
}

uint64_t meminfoProcessPrivateBytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0, shared = 0;
    int n = std::fscanf(f, "%llu %llu %llu", &size, &resident, &shared);
    std::fclose(f);
    if (n != 3 || shared > resident) return 0;
    return uint64_t(resident - shared) * pageBytes();
}

uint64_t meminfoImageBytes(int maxRegions) {
    FILE* f = std::fopen("/proc/self/maps", "r");
    if (!f) return 0;
    // An image is a file with code mapped from it; its data mappings count with it.
    struct Image {
        uint64_t bytes = 0;
        bool executable = false;
    };
    std::map<std::string, Image> images;
    char line[4096];
    for (int region = 0; region < maxRegions && std::fgets(line, sizeof line, f); ++region) {
        unsigned long long start = 0, end = 0;
        char perms[8] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%llx-%llx %7s %*s %*s %*s %n", &start, &end, perms, &pathAt) < 3)
            continue;
        if (pathAt <= 0 || line[pathAt] != '/') continue;  // anonymous, heap, stack, [vdso]
        std::string path(line + pathAt);
        while (!path.empty() && (path.back() == '\n' || path.back() == ' '))
            path.pop_back();
        Image& image = images[path];
        image.bytes += end - start;
        if (std::strchr(perms, 'x')) image.executable = true;
    }
    std::fclose(f);
    uint64_t total = 0;
    for (const auto& [path, image] : images)
        if (image.executable) total += image.bytes;
    return total;
}
