// Named shared memory of this user, mapped where the caller asks, with the lifetime of the named
// mappings it stands in for.
//
// A shared-memory file outlives the processes that use it, while the blocks it stands in for
// vanish with their last user. Each process therefore holds a shared lock (flock) on every
// object it uses: the lock belongs to the open file description, which its mappings keep alive
// after the descriptor is closed, and the system drops it when the process dies. Whoever can
// take the lock exclusively knows nobody uses the object and removes it, and a process that
// exits normally removes the objects it was the last user of.
//
// A name is removed only by someone holding the exclusive lock of the file it leads to, and a
// name is made only where none exists; so a file still linked (st_nlink > 0) while its
// exclusive lock is held is the one its name leads to, and an opener that finds its file
// unlinked after locking knows it lost a race with a remover and looks again.
#include "platform/shm.h"

#include "platform/safename.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct ShmObject {
    int fd = -1;
    std::string systemName;
    std::size_t size = 0;
    bool writable = false;
    bool handleOpen = true;
    int users = 1;    // the handle and each view
    pid_t owner = 0;  // the process that opened it (not a forked child)
};

namespace {

constexpr int kOpenAttempts = 8;  // an opener loses a race with a remover at most this often
#if defined(__x86_64__)
constexpr uintptr_t kUserSpaceTop = (uintptr_t(1) << 47) - 1;
#else
constexpr uintptr_t kUserSpaceTop = (uintptr_t(1) << 48) - 1;
#endif
constexpr uintptr_t kDefaultMinAddress = 65536;

struct Registry {
    std::mutex lock;
    std::vector<ShmObject*> objects;
    std::map<void*, std::pair<ShmObject*, std::size_t>> views;
    std::string scope;
    bool exitHookInstalled = false;
};

// Never destroyed: the exit hook runs after static destructors may have started.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

bool systemNameFor(const char* name, std::string* out) {
    if (!name || !*name) {
        errno = EINVAL;
        return false;
    }
    for (std::size_t i = 0; name[i]; ++i) {
        if (i >= kShmNameMax) {
            errno = ENAMETOOLONG;
            return false;
        }
    }
    std::string scope;
    {
        std::lock_guard<std::mutex> guard(registry().lock);
        scope = registry().scope;
    }
    *out = "/vtr-" + std::to_string(geteuid()) + "-";
    if (!scope.empty()) *out += safeNameFor(scope.c_str()) + "-";
    *out += safeNameFor(name);
    return true;
}

// 0 taken, else the errno (EWOULDBLOCK when someone else holds a conflicting lock).
int lockFile(int fd, int operation) {
    for (;;) {
        if (flock(fd, operation) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

// The contents are used in place, so only a plain file of this user that nobody else may read
// or write will do.
bool ownedPrivately(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Removes the object of that name when nobody uses it. True when the name is free afterwards.
bool removeIfAbandoned(const std::string& systemName) {
    int fd = shm_open(systemName.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return errno == ENOENT;
    struct stat st {};
    bool freed = false;
    if (fstat(fd, &st) == 0 && ownedPrivately(st) && lockFile(fd, LOCK_EX | LOCK_NB) == 0) {
        if (fstat(fd, &st) == 0 && st.st_nlink > 0) shm_unlink(systemName.c_str());
        freed = true;
    }
    ::close(fd);
    return freed;
}

// Removes, at a normal exit, every object this process was the last user of.
void removeLastUsedAtExit() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    pid_t self = getpid();
    for (ShmObject* o : r.objects) {
        if (o->owner != self || o->fd < 0) continue;
        // A refused conversion drops the shared lock too, which no longer matters now; it also
        // lets a second description of the same file in this process take the exclusive lock.
        if (lockFile(o->fd, LOCK_EX | LOCK_NB) != 0) continue;
        struct stat st {};
        if (fstat(o->fd, &st) == 0 && st.st_nlink > 0) shm_unlink(o->systemName.c_str());
    }
}

ShmObject* adopt(int fd, std::string systemName, std::size_t size, bool writable) {
    auto* o = new ShmObject;
    o->fd = fd;
    o->systemName = std::move(systemName);
    o->size = size;
    o->writable = writable;
    o->owner = getpid();
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.objects.push_back(o);
    if (!r.exitHookInstalled) {
        r.exitHookInstalled = true;
        std::atexit(removeLastUsedAtExit);
    }
    return o;
}

// Drops one user; the last one closes the descriptor. Called with the registry locked.
void release(Registry& r, ShmObject* o) {
    if (--o->users > 0) return;
    if (o->fd >= 0) ::close(o->fd);
    for (auto it = r.objects.begin(); it != r.objects.end(); ++it) {
        if (*it == o) {
            r.objects.erase(it);
            break;
        }
    }
    delete o;
}

}  // namespace

std::size_t shmGranularity() {
    long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? std::size_t(page) : 4096;
}

void shmAddressSpace(uintptr_t* lowest, uintptr_t* highest) {
    uintptr_t low = kDefaultMinAddress;
    if (FILE* f = std::fopen("/proc/sys/vm/mmap_min_addr", "r")) {
        unsigned long long value = 0;
        if (std::fscanf(f, "%llu", &value) == 1) low = uintptr_t(value);
        std::fclose(f);
    }
    uintptr_t page = shmGranularity();
    if (low < page) low = page;
    if (lowest) *lowest = low;
    if (highest) *highest = kUserSpaceTop - page;
}

bool shmAddressIsFree(uintptr_t address, std::size_t size) {
    if (!address || !size) return false;
    void* probe = mmap(reinterpret_cast<void*>(address), size, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (probe == MAP_FAILED) return false;
    munmap(probe, size);
    // A kernel that does not know the no-replace flag treats the address as a hint.
    return probe == reinterpret_cast<void*>(address);
}

void shmSetNameScope(const char* scope) {
    std::lock_guard<std::mutex> guard(registry().lock);
    registry().scope = scope ? scope : "";
}

ShmObject* shmCreate(const char* name, std::size_t size) {
    std::string systemName;
    if (!systemNameFor(name, &systemName)) return nullptr;
    if (size == 0) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        fd = shm_open(systemName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) break;
        bool freed = removeIfAbandoned(systemName);
        errno = EEXIST;
        if (!freed) break;
    }
    if (fd < 0) return nullptr;
    int err = lockFile(fd, LOCK_SH);
    // The umask must not take the owner's access away; and the memory is claimed now, so that
    // a full shared-memory folder is an error here rather than a fault on first touch.
    if (!err && fchmod(fd, 0600) != 0) err = errno;
    if (!err) {
        err = posix_fallocate(fd, 0, off_t(size));
        if (err == EOPNOTSUPP || err == EINVAL) err = ftruncate(fd, off_t(size)) == 0 ? 0 : errno;
    }
    if (err) {
        shm_unlink(systemName.c_str());
        ::close(fd);
        errno = err;
        return nullptr;
    }
    return adopt(fd, std::move(systemName), size, true);
}

ShmObject* shmOpen(const char* name, bool writable) {
    std::string systemName;
    if (!systemNameFor(name, &systemName)) return nullptr;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        int fd = shm_open(systemName.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
        if (fd < 0) return nullptr;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !ownedPrivately(st)) {
            ::close(fd);
            errno = EACCES;
            return nullptr;
        }
        int err = lockFile(fd, LOCK_EX | LOCK_NB);
        if (err == 0) {
            // Nobody uses it: its last users died.
            if (fstat(fd, &st) == 0 && st.st_nlink > 0) shm_unlink(systemName.c_str());
            ::close(fd);
            errno = ENOENT;
            return nullptr;
        }
        if (err == EWOULDBLOCK) err = lockFile(fd, LOCK_SH);
        if (!err && fstat(fd, &st) != 0) err = errno;
        if (err) {
            ::close(fd);
            errno = err;
            return nullptr;
        }
        if (st.st_nlink == 0) {  // removed while it was being opened
            ::close(fd);
            continue;
        }
        return adopt(fd, std::move(systemName), std::size_t(st.st_size), writable);
    }
    errno = EAGAIN;
    return nullptr;
}

std::size_t shmObjectSize(const ShmObject* object) {
    return object ? object->size : 0;
}

void* shmMap(ShmObject* object, uintptr_t address) {
    if (!object || object->size == 0 || !object->handleOpen) {
        errno = EINVAL;
        return nullptr;
    }
    int protection = PROT_READ | (object->writable ? PROT_WRITE : 0);
    int flags = MAP_SHARED | (address ? MAP_FIXED_NOREPLACE : 0);
    void* view =
        mmap(reinterpret_cast<void*>(address), object->size, protection, flags, object->fd, 0);
    if (view == MAP_FAILED) return nullptr;
    if (address && view != reinterpret_cast<void*>(address)) {
        munmap(view, object->size);
        errno = EEXIST;
        return nullptr;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.views[view] = {object, object->size};
    ++object->users;
    return view;
}

bool shmUnmap(void* view) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.views.find(view);
    if (it == r.views.end()) return false;
    munmap(view, it->second.second);
    ShmObject* o = it->second.first;
    r.views.erase(it);
    release(r, o);
    return true;
}

bool shmProtect(void* view, std::size_t size, bool writable) {
    if (!view || !size) return false;
    std::size_t page = shmGranularity();
    size = (size + page - 1) / page * page;
    return mprotect(view, size, PROT_READ | (writable ? PROT_WRITE : 0)) == 0;
}

void shmClose(ShmObject* object) {
    if (!object) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!object->handleOpen) return;
    object->handleOpen = false;
    release(r, object);
}
