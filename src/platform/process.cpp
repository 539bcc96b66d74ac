// Processes of the machine: the own process id and the ids of every running process.
#include "platform/process.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>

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
