// Processes of the machine: the own process id, the ids of every running process and the own
// process's memory use.
#include "platform/process.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

uint32_t processCurrentId() { return uint32_t(getpid()); }

bool processListIds(std::vector<uint32_t>* ids) {
    ids->clear();
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    // /proc lists one folder per process named by its id; threads other than a process's
    // first are not listed.
    while (dirent* entry = readdir(proc)) {
        const char* name = entry->d_name;
        if (*name < '1' || *name > '9') continue;
        char* end = nullptr;
        unsigned long id = std::strtoul(name, &end, 10);
        if (*end == '\0' && id <= UINT32_MAX) ids->push_back(uint32_t(id));
    }
    closedir(proc);
    return true;
}

bool processMemoryUse(ProcessMemoryUse* out) {
    *out = {};
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return false;
    // Lines such as "VmRSS:     1234 kB"; the figures are in kibibytes.
    struct Field {
        const char* name;
        uint64_t* value;
    };
    const Field fields[] = {{"VmRSS:", &out->resident}, {"VmHWM:", &out->peakResident},
                            {"VmSize:", &out->addressSpace}, {"VmPeak:", &out->peakAddressSpace}};
    int found = 0;
    char line[256];
    while (std::fgets(line, sizeof(line), status)) {
        for (const Field& f : fields) {
            std::size_t n = std::strlen(f.name);
            if (std::strncmp(line, f.name, n) != 0) continue;
            *f.value = uint64_t(std::strtoull(line + n, nullptr, 10)) * 1024;
            ++found;
        }
    }
    std::fclose(status);
    if (found == 4) return true;
    *out = {};
    return false;
}
