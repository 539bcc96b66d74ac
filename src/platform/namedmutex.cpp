// Cross-process mutexes known by name: a lock on a file of the user's runtime folder, held
// through an open file description, so that whichever thread has the handle may release it and
// the system releases it when the holding process dies.
//
// Open-file-description locks (not the older per-process record locks) are used because they
// belong to the descriptor: two handles in one process exclude each other, and closing some
// other descriptor of the same file does not drop the lock.
//
// A lock file may be removed, but only by someone who holds its lock; a taker therefore checks
// after locking that the name still leads to the file it locked, and starts again when not.
#include "platform/namedmutex.h"

#include "platform/safename.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define VTR_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VTR_TSAN 1
#endif
#endif

#ifdef VTR_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

struct NamedMutex {
    int fd = -1;
    std::string path;
    bool held = false;
    void* syncKey = nullptr;   // what the thread sanitizer sees of the lock
};

namespace {

// The folder must be a real folder of this user that nobody else may enter: under /tmp anyone
// could have made it first.
bool folderIsPrivate(const char* path) {
    struct stat st{};
    if (lstat(path, &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

bool lockFolder(std::string* out) {
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Relative values are ignored, as the XDG base-directory rules ask.
    if (runtime && runtime[0] == '/') folder = std::string(runtime) + "/vtr";
    else folder = "/tmp/vtr-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (!folderIsPrivate(folder.c_str())) return false;
    *out = std::move(folder);
    return true;
}

bool pathFor(const char* name, std::string* path) {
    if (!name || std::strlen(name) > kNamedMutexNameMax) return false;
    if (!lockFolder(path)) return false;
    *path += '/';
    *path += safeNameFor(name);
    return true;
}

int openLockFile(const std::string& path, bool create) {
    int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    int fd;
    do fd = ::open(path.c_str(), flags, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// 0 taken, EAGAIN when someone else holds it (non-blocking only), another errno on failure.
int lockFile(int fd, bool wait) {
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;   // start 0, length 0: the whole file
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return 0;
        if (errno == EINTR) continue;
        return errno == EACCES ? EAGAIN : errno;
    }
}

void unlockFile(int fd) {
    struct flock fl{};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    while (fcntl(fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
    }
}

// True when the path still leads to the open file (nobody removed it since it was opened). Lock
// files are only ever removed, never renamed or linked elsewhere, so a file that still has a
// name has this one: a look at the open file answers without walking the path.
bool stillNamed(int fd) {
    struct stat open{};
    return fstat(fd, &open) == 0 && open.st_nlink > 0;
}

// The lock is invisible to the thread sanitizer; one object per file stands in for it.
void* syncKeyFor(int fd) {
#ifdef VTR_TSAN
    struct stat st{};
    if (fstat(fd, &st) != 0) return nullptr;
    static std::mutex lock;
    static std::map<std::pair<dev_t, ino_t>, char> keys;
    std::lock_guard<std::mutex> guard(lock);
    return &keys[{st.st_dev, st.st_ino}];
#else
    (void)fd;
    return nullptr;
#endif
}

void noteAcquired(NamedMutex* m) {
    m->held = true;
    m->syncKey = syncKeyFor(m->fd);
#ifdef VTR_TSAN
    if (m->syncKey) __tsan_acquire(m->syncKey);
#endif
}

void noteReleasing(NamedMutex* m) {
#ifdef VTR_TSAN
    if (m->syncKey) __tsan_release(m->syncKey);
#endif
    m->held = false;
}

// Takes the lock of m's file, reopening the file (making it again only when create is set)
// when the one locked was removed meanwhile. 0 taken, EAGAIN busy (non-blocking only), ENOENT
// removed (without create), another errno on failure; m->fd is -1 after a failed reopen.
int take(NamedMutex* m, bool wait, bool create) {
    for (;;) {
        int result = lockFile(m->fd, wait);
        if (result != 0) return result;
        if (stillNamed(m->fd)) {
            noteAcquired(m);
            return 0;
        }
        ::close(m->fd);
        m->fd = openLockFile(m->path, create);
        if (m->fd < 0) return errno ? errno : EIO;
    }
}

}  // namespace

NamedMutex* namedMutexOpen(const char* name) {
    std::string path;
    if (!pathFor(name, &path)) return nullptr;
    int fd = openLockFile(path, true);
    if (fd < 0) return nullptr;
    auto* m = new NamedMutex;
    m->fd = fd;
    m->path = std::move(path);
    return m;
}

bool namedMutexLock(NamedMutex* m) {
    if (!m) return false;
    if (m->fd < 0) m->fd = openLockFile(m->path, true);   // a reopen failed last time
    return m->fd >= 0 && take(m, true, true) == 0;
}

bool namedMutexTryLock(NamedMutex* m) {
    if (!m) return false;
    if (m->held) return false;   // the lock of a file description would be granted again
    if (m->fd < 0) m->fd = openLockFile(m->path, true);
    return m->fd >= 0 && take(m, false, true) == 0;
}

void namedMutexUnlock(NamedMutex* m) {
    if (!m || !m->held) return;
    noteReleasing(m);
    unlockFile(m->fd);
}

void namedMutexClose(NamedMutex* m) {
    if (!m) return;
    namedMutexUnlock(m);
    if (m->fd >= 0) ::close(m->fd);
    delete m;
}

NamedMutex* namedMutexCreateHeld(const char* name, bool* held) {
    if (held) *held = false;
    NamedMutex* m = namedMutexOpen(name);
    if (!m) return nullptr;
    int result = take(m, false, true);
    if (result == 0) return m;
    if (held) *held = result == EAGAIN;
    namedMutexClose(m);
    return nullptr;
}

void namedMutexDestroy(NamedMutex* m) {
    if (!m) return;
    // Only a holder removes the file, so the name still leads to the file locked here.
    if (m->held) ::unlink(m->path.c_str());
    namedMutexClose(m);
}

namespace {

// As namedMutexProbe, for the lock file at path: what nobody holds is removed.
int probePath(std::string path) {
    NamedMutex m;
    m.path = std::move(path);
    m.fd = openLockFile(m.path, false);
    if (m.fd < 0) return errno == ENOENT ? 0 : -1;
    int result = take(&m, false, false);
    if (result != 0) {
        if (m.fd >= 0) ::close(m.fd);
        if (result == ENOENT) return 0;   // removed while it was being looked at
        return result == EAGAIN ? 1 : -1;
    }
    // Left by a holder that died: free, so it goes.
    ::unlink(m.path.c_str());
    noteReleasing(&m);
    unlockFile(m.fd);
    ::close(m.fd);
    return 0;
}

}  // namespace

int namedMutexProbe(const char* name) {
    std::string path;
    if (!pathFor(name, &path)) return -1;
    return probePath(std::move(path));
}

int namedMutexRemoveUnheld(const char* prefix) {
    std::string folder;
    if (!prefix || std::strlen(prefix) > kSafeNameKeep || !lockFolder(&folder)) return 0;
    // Each byte of a short name is written on its own, so the file of a name that begins with
    // prefix begins with the prefix's file name.
    const std::string start = safeNameFor(prefix);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, start.c_str(), start.size()) != 0) continue;
        std::string path = folder + "/" + entry->d_name;
        struct stat st{};
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && probePath(path) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

const char* namedMutexFolder(char* buf, std::size_t size) {
    if (!buf || size == 0) return buf;
    std::string folder;
    if (!lockFolder(&folder)) folder.clear();
    std::snprintf(buf, size, "%s", folder.c_str());
    return buf;
}
