// Files by descriptor for the file layer: opening with the access, creation and caching hints
// its modes ask for, whole reads and writes, flushing to the disk, truncation, whole-file locks,
// the exclusive-read test, temporary files, free space and the open-file limit.
#include "platform/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr mode_t kNewFileMode = 0666;   // narrowed by the process's umask
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// regularOnly: refuse what is not a regular file, opened without waiting on a FIFO's writer.
int openChecked(const char* path, unsigned access, FioCreate creation, FioHint hint, int64_t* size,
                bool regularOnly = false, bool* notRegular = nullptr) {
    if (notRegular) *notRegular = false;
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    int flags = O_CLOEXEC;
    bool read = access & kFioRead, write = access & (kFioWrite | kFioAppend);
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (access & kFioAppend) flags |= O_APPEND;
    if (access & kFioNoFollow) flags |= O_NOFOLLOW;
    if (regularOnly) flags |= O_NONBLOCK;
    switch (creation) {
    case FioCreate::OpenExisting: break;
    case FioCreate::CreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case FioCreate::OpenAlways: flags |= O_CREAT; break;
    case FioCreate::CreateNew: flags |= O_CREAT | O_EXCL; break;
    }
    int fd;
    do fd = open(path, flags, kNewFileMode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // A folder opens for reading on this system, never as a file the layer could use.
    struct stat st{};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    if (regularOnly) {
        if (!S_ISREG(st.st_mode)) {
            close(fd);
            if (notRegular) *notRegular = true;
            errno = EINVAL;
            return -1;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    if (size) *size = int64_t(st.st_size);
    if (hint == FioHint::Sequential) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    else if (hint == FioHint::Random) posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    return fd;
}

}  // namespace

int fioOpen(const char* path, unsigned access, FioCreate creation, FioHint hint) {
    return openChecked(path, access, creation, hint, nullptr);
}

int fioOpenRead(const char* path, FioHint hint, int64_t* size, bool* notRegular) {
    return openChecked(path, kFioRead, FioCreate::OpenExisting, hint, size, true, notRegular);
}

int fioClose(int fd) {
    // The descriptor is gone even when close reports EINTR: never close it twice.
    return close(fd) == 0 || errno == EINTR ? 0 : -1;
}

int fioDuplicate(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }

int64_t fioRead(int fd, void* buf, std::size_t n) {
    auto* out = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        ssize_t got = read(fd, out + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return done ? int64_t(done) : -1;
        if (got == 0) break;
        done += std::size_t(got);
    }
    return int64_t(done);
}

int64_t fioReadAt(int fd, void* buf, std::size_t n, int64_t offset) {
    if (offset < 0) return -1;
    auto* out = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        ssize_t got = pread(fd, out + done, n - done, off_t(offset) + off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return done ? int64_t(done) : -1;
        if (got == 0) break;
        done += std::size_t(got);
    }
    return int64_t(done);
}

int64_t fioStreamReadAt(FILE* stream, void* buf, std::size_t n, int64_t offset) {
    if (!stream) return -1;
    if (__fpending(stream) != 0 && std::fflush(stream) != 0) return -1;
    return fioReadAt(fileno(stream), buf, n, offset);
}

int64_t fioWrite(int fd, const void* buf, std::size_t n) {
    auto* in = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        ssize_t put = write(fd, in + done, n - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return done ? int64_t(done) : -1;
        done += std::size_t(put);
    }
    return int64_t(done);
}

int64_t fioSeek(int fd, int64_t offset, int origin) {
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0) {
        errno = EINVAL;
        return -1;
    }
    off_t at = lseek(fd, off_t(offset), whence);
    return at < 0 ? -1 : int64_t(at);
}

int64_t fioSize(int fd) {
    struct stat st{};
    if (fstat(fd, &st) != 0) return -1;
    return int64_t(st.st_size);
}

int fioSync(int fd) { return fsync(fd) == 0 ? 0 : -1; }

int fioDataSync(int fd) { return fdatasync(fd) == 0 ? 0 : -1; }

int fioTruncate(int fd, int64_t size) {
    if (size < 0) {
        errno = EINVAL;
        return -1;
    }
    int rc;
    do rc = ftruncate(fd, off_t(size));
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : -1;
}

bool fioLock(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

bool fioUnlock(int fd) { return flock(fd, LOCK_UN) == 0; }

int fioStreamDescriptor(FILE* stream) { return stream ? fileno(stream) : -1; }

namespace {

int flushThenSync(FILE* stream, int (*sync)(int)) {
    if (!stream || std::fflush(stream) != 0) return -1;
    return sync(fileno(stream));
}

}  // namespace

int fioSyncStream(FILE* stream) { return flushThenSync(stream, &fioSync); }

int fioDataSyncStream(FILE* stream) { return flushThenSync(stream, &fioDataSync); }

bool fioCanReadExclusively(const char* path, bool* missing) {
    if (missing) *missing = false;
    int fd = path && *path ? open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0) {
        if (missing) *missing = !path || !*path || errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    struct stat st{};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A read lease is granted only while no descriptor anywhere has the file open for
    // writing, which is what a writer's denied sharing meant. It needs the file to be ours;
    // where the system refuses leases, the lock below is the only test.
    if (ok && fcntl(fd, F_SETLEASE, F_RDLCK) == 0) fcntl(fd, F_SETLEASE, F_UNLCK);
    else if (ok && (errno == EAGAIN || errno == EBUSY)) ok = false;
    if (ok && flock(fd, LOCK_EX | LOCK_NB) != 0) ok = false;
    close(fd);
    return ok;
}

bool fioSetPrivate(int fd) { return fd >= 0 && fchmod(fd, 0600) == 0; }

bool fioMakeTempFile(const char* folder, const char* prefix, char* path, std::size_t size) {
    std::string name = std::string(folder && *folder ? folder : ".") + "/" + (prefix ? prefix : "") + "XXXXXX";
    if (name.size() >= size) return false;
    std::memcpy(path, name.c_str(), name.size() + 1);
    int fd = mkostemp(path, O_CLOEXEC);
    if (fd < 0) {
        path[0] = '\0';
        return false;
    }
    close(fd);
    return true;
}

namespace {

// The suffix of fioMakeTempFileBeside's names.
constexpr char kTempLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kTempSuffixLength = 6;

// The folder of a path and its last component.
void splitPath(const std::string& name, std::string* folder, std::string* base) {
    std::size_t slash = name.rfind('/');
    *folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    *base = slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

bool fioMakeTempFileBeside(const char* target, char* path, std::size_t size) {
    if (!target || !*target || !size) return false;
    path[0] = '\0';
    std::string folder, base;
    splitPath(target, &folder, &base);
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t bits = 0;
        if (getrandom(&bits, sizeof bits, 0) != sizeof bits) bits = uint64_t(getpid()) * 2654435761u + uint64_t(attempt);
        std::string suffix;
        for (std::size_t i = 0; i < kTempSuffixLength; ++i, bits /= 62) suffix += kTempLetters[bits % 62];
        std::string candidate = folder + "/." + base + "." + suffix;
        if (candidate.size() >= size) return false;
        // O_EXCL with the ordinary creation mode: the umask decides the permissions, as it
        // does for the file being replaced when it was first made.
        int fd;
        do fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            close(fd);
            std::memcpy(path, candidate.c_str(), candidate.size() + 1);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

namespace {

// The temporary files in folder whose name is "." + the name of a target that begins with
// targetPrefix (the whole target name when exact) + "." + the six letters; removed as
// fioRemoveStaleTempFiles says.
int removeStaleTempFilesIn(const std::string& folder, const std::string& targetPrefix, bool exact,
                           int minAgeSeconds) {
    const std::string prefix = "." + targetPrefix;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    const time_t now = time(nullptr);
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        const std::size_t minimum = prefix.size() + 1 + kTempSuffixLength;
        if (exact ? name.size() != minimum : name.size() < minimum) continue;
        const std::size_t letters = name.size() - kTempSuffixLength;
        if (name.compare(0, prefix.size(), prefix) != 0 || name[letters - 1] != '.' ||
            name.find_first_not_of(kTempLetters, letters) != std::string::npos)
            continue;
        std::string path = folder + "/" + name;
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat st{};
        // Only the writer's own kind of file, left alone long enough, and not locked by it.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= minAgeSeconds &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(path.c_str()) == 0)
            ++removed;
        close(fd);
    }
    closedir(dir);
    return removed;
}

}  // namespace

int fioRemoveStaleTempFiles(const char* target, int minAgeSeconds) {
    if (!target || !*target) return 0;
    std::string folder, base;
    splitPath(target, &folder, &base);
    return removeStaleTempFilesIn(folder, base, true, minAgeSeconds);
}

int fioRemoveStaleTempFilesLike(const char* folder, const char* namePrefix, int minAgeSeconds) {
    if (!folder || !*folder || !namePrefix || !*namePrefix) return 0;
    return removeStaleTempFilesIn(folder, namePrefix, false, minAgeSeconds);
}

namespace {

// After a rename or link: a folder that cannot be synced leaves it to the next write-back.
void syncFolderOf(const char* path) {
    std::string name = path;
    std::size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

bool fioReplaceFile(const char* from, const char* to) {
    if (!from || !to || std::rename(from, to) != 0) return false;
    syncFolderOf(to);
    return true;
}

bool fioPlaceNewFile(const char* from, const char* to, bool* exists) {
    if (exists) *exists = false;
    if (!from || !to) return false;
    // A hard link never replaces what is there; the temporary name then goes.
    if (link(from, to) != 0) {
        if (exists) *exists = errno == EEXIST;
        return false;
    }
    unlink(from);
    syncFolderOf(to);
    return true;
}

const char* fioTempFolder() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

int64_t fioFreeSpace(const char* path) {
    std::string at = path && *path ? path : ".";
    for (;;) {
        struct statvfs vs{};
        if (statvfs(at.c_str(), &vs) == 0) return int64_t(vs.f_bavail) * int64_t(vs.f_frsize);
        if ((errno != ENOENT && errno != ENOTDIR) || at == "." || at == "/") return -1;
        std::size_t slash = at.find_last_of('/');
        at = slash == std::string::npos ? "." : slash == 0 ? "/" : at.substr(0, slash);
    }
}

bool fioSetWritable(const char* path, bool writable, bool* denied) {
    if (denied) *denied = false;
    struct stat st{};
    if (!path || stat(path, &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    mode = writable ? (mode | S_IWUSR) : (mode & ~kAnyWrite);
    if (mode == (st.st_mode & 07777)) return true;
    if (chmod(path, mode) == 0) return true;
    if (denied) *denied = errno == EPERM || errno == EACCES || errno == EROFS;
    return false;
}

void fioRaiseOpenLimit(int n) {
    struct rlimit rl{};
    if (n <= 0 || getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur >= rlim_t(n)) return;
    rl.rlim_cur = rl.rlim_max == RLIM_INFINITY || rl.rlim_max >= rlim_t(n) ? rlim_t(n) : rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
}
