// Starting threads: every thread of the program starts through createThreadNamed, which
// prepares it for crash reports, records it for crash dumps and names it after its starter.
#include "system/thread.h"

#include "platform/threadid.h"
#include "system/crash.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

// Full names by thread id. A thread removes its own entry when its body returns, so an id the
// system hands out again never shows an old name.
std::mutex g_namesLock;
std::map<uint32_t, std::string>& names() {
    static auto* table = new std::map<uint32_t, std::string>;   // outlives threads at exit
    return *table;
}

// What the new thread needs; lives on the starter's stack until the thread has taken it.
struct StartPack {
    ThreadBody fn;
    void* arg;
    char name[kThreadNameMax + 1];
    char systemName[kThreadSystemNameMax + 1];
    std::mutex lock;
    std::condition_variable ready;
    bool registered = false;
};

// The kernel keeps 15 characters, so it gets the file's own name without folders or
// extension, cut so that the line number still shows: "workerthre(231)".
void systemNameFor(const char* file, int line, char* out) {
    const char* base = file;
    for (const char* p = file; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    std::size_t baseLen = std::strlen(base);
    if (const char* dot = std::strrchr(base, '.')) baseLen = std::size_t(dot - base);
    char suffix[16];
    int suffixLen = std::snprintf(suffix, sizeof(suffix), "(%d)", line);
    if (suffixLen < 0 || std::size_t(suffixLen) > kThreadSystemNameMax) suffixLen = 0;
    std::size_t keep = kThreadSystemNameMax - std::size_t(suffixLen);
    if (baseLen > keep) baseLen = keep;
    std::memcpy(out, base, baseLen);
    std::memcpy(out + baseLen, suffix, std::size_t(suffixLen));
    out[baseLen + std::size_t(suffixLen)] = '\0';
}

void threadEntry(void* p) {
    auto* pack = static_cast<StartPack*>(p);
    crashHandlerThreadInit();
    uint32_t id = threadCurrentId();
    crashRegisterThread(nullptr, id);   // the registry tells ended threads by their id
    threadSetSystemName(pack->systemName);
    {
        std::lock_guard<std::mutex> guard(g_namesLock);
        names()[id] = pack->name;
    }
    ThreadBody fn = pack->fn;
    void* arg = pack->arg;
    {
        // Notified under the lock: the starter cannot wake, return and drop the pack before.
        std::lock_guard<std::mutex> guard(pack->lock);
        pack->registered = true;
        pack->ready.notify_one();
    }

    fn(arg);

    std::lock_guard<std::mutex> guard(g_namesLock);
    names().erase(id);
}

}  // namespace

ThreadHandle createThreadNamed(ThreadBody fn, void* arg, uint32_t* threadIdOut, const char* file, int line) {
    if (!fn) return nullptr;
    if (!file) file = "";
    StartPack pack{fn, arg, {}, {}, {}, {}};
    std::snprintf(pack.name, sizeof(pack.name), "%s(%d)", file, line);
    systemNameFor(file, line, pack.systemName);

    uint32_t id = 0;
    ThreadHandle thread = threadStart(threadEntry, &pack, &id);
    if (!thread) return nullptr;
    std::unique_lock<std::mutex> guard(pack.lock);
    pack.ready.wait(guard, [&pack] { return pack.registered; });
    if (threadIdOut) *threadIdOut = id;
    return thread;
}

bool threadGetName(uint32_t threadId, char* buf, std::size_t size) {
    if (!buf || size == 0) return false;
    buf[0] = '\0';
    std::lock_guard<std::mutex> guard(g_namesLock);
    auto it = names().find(threadId);
    if (it == names().end()) return false;
    std::snprintf(buf, size, "%s", it->second.c_str());
    return true;
}
