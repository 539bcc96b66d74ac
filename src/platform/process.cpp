// Processes of the machine: the own process id, the ids of every running process and the own
// process's memory use.
#include "platform/process.h"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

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

namespace {

ProcessPriority g_priority = ProcessPriority::Normal;

// The nice value the process started with: normal is that, above normal one better.
int startNice() {
    static const int nice = [] {
        errno = 0;
        int value = getpriority(PRIO_PROCESS, 0);
        return errno ? 0 : value;
    }();
    return nice;
}

// Linux schedules threads, not processes: each thread of /proc/self/task is set. A nice value
// once raised cannot be lowered again without privileges, so below normal is the batch policy
// (which any thread may leave again) rather than a higher nice value.
bool setThread(pid_t tid, ProcessPriority priority, int nice) {
    sched_param param = {};
    int policy = priority == ProcessPriority::BelowNormal ? SCHED_BATCH : SCHED_OTHER;
    bool ok = sched_setscheduler(tid, policy, &param) == 0;
    // Refused above normal leaves the thread at normal, which is no failure.
    setpriority(PRIO_PROCESS, id_t(tid), nice);
    return ok;
}

}  // namespace

bool processSetPriority(ProcessPriority priority) {
    int nice = startNice() - (priority == ProcessPriority::AboveNormal ? 1 : 0);
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return setThread(0, priority, nice);
    bool ok = true;
    while (dirent* entry = readdir(tasks)) {
        char* end = nullptr;
        long tid = std::strtol(entry->d_name, &end, 10);
        if (tid <= 0 || *end != '\0') continue;
        // A thread that ended since the listing is no failure.
        if (!setThread(pid_t(tid), priority, nice) && errno != ESRCH) ok = false;
    }
    closedir(tasks);
    g_priority = priority;
    return ok;
}

ProcessPriority processPriority() { return g_priority; }
