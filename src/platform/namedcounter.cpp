// Cross-process counters: a count in a locked file beside the named mutexes' lock files.
#include "platform/namedcounter.h"

#include "platform/namedmutex.h"
#include "platform/safename.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

struct NamedCounter {
    int fd = -1;
    // The file's first page, shared with every process that writes it, for peeks without a
    // system call; null when it could not be mapped.
    void* view = nullptr;
};

namespace {

// The suffix cannot come out of safeNameFor, which writes '.' as %2E: no mutex shares the file.
constexpr char kCounterSuffix[] = ".count";

bool lockWhole(int fd, short type) {
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    for (;;) {
        if (fcntl(fd, type == F_UNLCK ? F_OFD_SETLK : F_OFD_SETLKW, &fl) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool readCount(int fd, int64_t* value) {
    uint8_t bytes[8] = {};
    ssize_t got;
    do got = ::pread(fd, bytes, sizeof bytes, 0);
    while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    if (got != sizeof bytes) return false;   // not written yet
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[i];
    *value = static_cast<int64_t>(v);
    return true;
}

bool writeCount(int fd, int64_t value) {
    uint8_t bytes[8];
    uint64_t v = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    ssize_t put;
    do put = ::pwrite(fd, bytes, sizeof bytes, 0);
    while (put < 0 && errno == EINTR);
    return put == sizeof bytes;
}

// Runs under the file's lock: reads the count (initial when the file is new), adds delta and
// writes it back when delta is not 0 or the file was new. False on a system failure; any
// count, negative ones too, is a count.
bool update(int fd, int64_t delta, int64_t initial, int64_t* result) {
    if (!lockWhole(fd, F_WRLCK)) return false;
    int64_t value = initial;
    bool present = readCount(fd, &value);
    // Any process of the user may have written the file: the count wraps, never overflows.
    *result = static_cast<int64_t>(static_cast<uint64_t>(value) + static_cast<uint64_t>(delta));
    bool ok = (delta == 0 && present) || writeCount(fd, *result);
    lockWhole(fd, F_UNLCK);
    return ok;
}

// The count after adding delta, -1 on a system failure.
int64_t updateOr(NamedCounter* counter, int64_t delta) {
    int64_t value = 0;
    return counter && update(counter->fd, delta, 0, &value) ? value : -1;
}

}  // namespace

NamedCounter* namedCounterOpen(const char* name, int64_t initial) {
    if (!name || std::strlen(name) > kNamedMutexNameMax) return nullptr;
    char folder[4096];
    namedMutexFolder(folder, sizeof folder);
    if (!folder[0]) return nullptr;
    std::string path = std::string(folder) + "/" + safeNameFor(name) + kCounterSuffix;
    int fd;
    do fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    int64_t ignored = 0;
    if (!update(fd, 0, initial, &ignored)) {
        ::close(fd);
        return nullptr;
    }
    auto* counter = new NamedCounter;
    counter->fd = fd;
    // update wrote the 8 bytes when the file was new; the file never shrinks.
    void* view = ::mmap(nullptr, 8, PROT_READ, MAP_SHARED, fd, 0);
    if (view != MAP_FAILED) counter->view = view;
    return counter;
}

int64_t namedCounterRead(NamedCounter* counter) {
    return updateOr(counter, 0);
}

int64_t namedCounterPeek(NamedCounter* counter) {
    if (!counter) return -1;
    if (counter->view) {
        uint64_t raw = __atomic_load_n(static_cast<const uint64_t*>(counter->view), __ATOMIC_ACQUIRE);
        uint8_t bytes[8];
        std::memcpy(bytes, &raw, sizeof bytes);
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[i];
        return static_cast<int64_t>(v);
    }
    int64_t value = 0;
    return readCount(counter->fd, &value) ? value : -1;
}

int64_t namedCounterAdd(NamedCounter* counter, int64_t delta) {
    return updateOr(counter, delta);
}

void namedCounterClose(NamedCounter* counter) {
    if (!counter) return;
    if (counter->view) ::munmap(counter->view, 8);
    ::close(counter->fd);
    delete counter;
}
