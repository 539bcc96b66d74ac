// The user's private files and the per-user secret key.
#include "platform/userdata.h"

#include "platform/settingsstore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Stores small private files by writing a complete temporary file beside the target and then
// moving it into place, and keeps a random key in one such file. Reads go through openOwn, which
// judges the opened descriptor rather than the path. A write runs makeFolder, writeTemp, the
// optional wipe, the rename and syncFolder in that order. userSecretKey uses the same helpers, but
// makes a key only when trustedKey refuses what is there.
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

// Refuses whatever could lead out of the settings folder or name a folder itself: a slash, "." and
// "..", besides null and empty names.
bool safeName(const char* name) {
    return name && name[0] && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

bool makeFolder(const std::string& folder) {
    // Each prefix that ends before a slash or at the end is made in turn: "/a/b" gives "/a" at cut
    // 2 and "/a/b" at cut 4. Starting at 1 skips the root's own slash.
    for (size_t cut = 1; cut <= folder.size(); ++cut) {
        if (cut != folder.size() && folder[cut] != '/') continue;
        const std::string part = folder.substr(0, cut);
        struct stat st;
        if (::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        // EEXIST is no failure here, since another process may have made the folder after the
        // stat; the last check settles whether it really is a folder.
        if (::mkdir(part.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A single write may take only part of the bytes, so the loop goes on from where it stopped and
// repeats calls that a signal interrupted.
bool writeAll(int fd, const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (size) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Reaching the end of the file before size bytes counts as failure, so a file that shrank after
// its size was taken is not half accepted.
bool readAll(int fd, uint8_t* out, size_t size) {
    while (size) {
        const ssize_t n = ::read(fd, out, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        size -= size_t(n);
    }
    return true;
}

// A rename or link is lasting only once the folder's own entry is on disk. Errors are ignored,
// because the file is already in place by then.
void syncFolder(const std::string& path) {
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

// A plain file of this user, opened without following a link; -1 otherwise.
int openOwn(const std::string& path, struct stat* st) {
    // O_NONBLOCK keeps the open from hanging on a named pipe. The checks use fstat on the
    // descriptor, so they concern the very file that is read later, even if the path changes
    // meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || st->st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The new contents in a file of mode 0600 beside the target; its path, or "" on failure.
std::string writeTemp(const std::string& path, const void* bytes, size_t size) {
    // mkostemp writes the chosen name into its argument, hence a writable copy; sizeof suffix
    // brings the closing zero byte along.
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return std::string();
    // The fsync has to precede the caller's rename, or a crash could leave the final name on a
    // file whose contents never reached the disk.
    bool ok = ::fchmod(fd, kPrivateFileMode) == 0 && writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        ::unlink(name.data());
        return std::string();
    }
    return std::string(name.data());
}

// Zeros over the old contents where they lie, so that a replaced secret is not left behind in
// the file's old blocks.
void wipeInPlace(const std::string& path) {
    // Opened without O_TRUNC: truncating would release the old blocks before the zeros could be
    // written over them.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        const std::vector<uint8_t> zeros(size_t(st.st_size), 0);
        if (writeAll(fd, zeros.data(), zeros.size())) ::fsync(fd);
    }
    ::close(fd);
}

bool trustedKey(const std::string& path, uint8_t out[kUserSecretKeyBytes]) {
    struct stat st;
    const int fd = openOwn(path, &st);
    if (fd < 0) return false;
    // Any permission bit for group or others disqualifies the file: 0640 & 077 is 040, 0600 & 077
    // is 0. The size must match exactly before anything is read into out.
    const bool ok = (st.st_mode & 077) == 0 && st.st_size == off_t(kUserSecretKeyBytes) &&
                    readAll(fd, out, kUserSecretKeyBytes);
    ::close(fd);
    return ok;
}

bool randomBytes(uint8_t* out, size_t size) {
    while (size) {
        const ssize_t n = ::getrandom(out, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

std::string userPrivateFilePath(const char* name) {
    const std::string folder = settingsUserFolder();
    if (folder.empty() || !safeName(name)) return std::string();
    return folder + "/" + name;
}

bool userPrivateFileWrite(const char* name, const void* bytes, size_t size, bool wipeOld) {
    const std::string path = userPrivateFilePath(name);
    if (path.empty() || !makeFolder(settingsUserFolder())) return false;
    const std::string temp = writeTemp(path, bytes, size);
    if (temp.empty()) return false;
    if (wipeOld) wipeInPlace(path);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(path);
    return true;
}

bool userPrivateFileRead(const char* name, std::string* out) {
    const std::string path = userPrivateFilePath(name);
    if (path.empty()) return false;
    struct stat st;
    const int fd = openOwn(path, &st);
    if (fd < 0) return false;
    // The size is tested before the string is allocated; a file of exactly kUserPrivateFileMax
    // bytes still passes.
    bool ok = size_t(st.st_size) <= kUserPrivateFileMax;
    if (ok) {
        out->assign(size_t(st.st_size), '\0');
        ok = readAll(fd, reinterpret_cast<uint8_t*>(out->data()), out->size());
    }
    ::close(fd);
    return ok;
}

bool userSecretKey(uint8_t out[kUserSecretKeyBytes]) {
    const std::string path = userPrivateFilePath(kUserSecretKeyFile);
    if (path.empty()) return false;
    if (trustedKey(path, out)) return true;
    if (!makeFolder(settingsUserFolder())) return false;
    uint8_t fresh[kUserSecretKeyBytes];
    if (!randomBytes(fresh, sizeof fresh)) return false;
    const std::string temp = writeTemp(path, fresh, sizeof fresh);
    if (temp.empty()) return false;
    struct stat st;
    // lstat looks at a symbolic link itself, so even a dangling link counts as present and is
    // replaced by the rename instead of followed.
    const bool present = ::lstat(path.c_str(), &st) == 0;
    // A missing key is linked in place only if no other client made one meanwhile; an untrusted
    // one is replaced.
    const bool placed = present ? ::rename(temp.c_str(), path.c_str()) == 0 : ::link(temp.c_str(), path.c_str()) == 0;
    ::unlink(temp.c_str());
    // Unlike a plain memset before the return, explicit_bzero is not removed as a dead store.
    explicit_bzero(fresh, sizeof fresh);
    if (placed) syncFolder(path);
    // The key is read back from the file, not taken from fresh: if another client's link came
    // first, both end up with the key that is on disk.
    return trustedKey(path, out);
}
