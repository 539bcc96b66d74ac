// Files and folders on disk: status and times, folder listings, making and removing folders,
// and the folders the process starts in and belongs to.
#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Owns the system's folder stream from fsDirOpen until fsDirClose, which frees both.
struct FsDir {
    DIR* dir;
};

namespace {

std::string currentDirOrEmpty() {
    std::vector<char> buf(PATH_MAX);
    // ERANGE means the path did not fit, so the buffer doubles: from 4096 bytes the last try is
    // made with 2 MiB. Other errors, such as a working directory that was removed, give an empty
    // string at once.
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return {};
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

// Taken before main runs, so that a later change of directory cannot move it.
const std::string g_startDir = currentDirOrEmpty();

void fillInfo(const struct statx& sx, FsInfo* info) {
    info->isDirectory = S_ISDIR(sx.stx_mode);
    info->userWritable = (sx.stx_mode & S_IWUSR) != 0;
    info->linkCount = sx.stx_nlink;
    info->size = sx.stx_size;
    info->accessTime = sx.stx_atime.tv_sec;
    info->modifyTime = sx.stx_mtime.tv_sec;
    info->changeTime = sx.stx_ctime.tv_sec;
    // Asking for the birth time does not mean getting it: stx_mask tells whether the file system
    // supplied one, and without the test a missing one would read as 1970.
    info->creationTime = (sx.stx_mask & STATX_BTIME) ? int64_t(sx.stx_btime.tv_sec) : int64_t(sx.stx_mtime.tv_sec);
}

// A relative name is looked up in the folder dirfd. With flags 0 links are followed; on failure
// info is left as it was, so a caller can try again with other flags.
bool statAt(int dirfd, const char* name, int flags, FsInfo* info) {
    struct statx sx{};
    if (statx(dirfd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
    fillInfo(sx, info);
    return true;
}

// The terminating zero must fit too: nine characters need a size of 10. Text that is too long is
// never cut but leaves an empty string, and with size 0 buf is not touched.
bool copyOut(const std::string& text, char* buf, std::size_t size) {
    if (!size) return false;
    if (text.size() >= size) {
        buf[0] = '\0';
        return false;
    }
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return true;
}

bool isDotName(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

// Opens a folder entry for listing without following a link in its place.
int openFolderAt(int parent, const char* name) {
    return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Empties the open folder fd (which it closes) and answers whether everything went.
bool removeContents(int fd, bool makeWritable) {
    if (makeWritable) {
        struct stat st{};
        // Deleting entries needs write and search permission on the folder itself. A refusal here
        // is not reported, since the removals below then fail and clear ok.
        if (fstat(fd, &st) == 0) fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    }
    // On success the stream takes over fd and closedir releases it; only on failure must fd be
    // closed here.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool ok = true;
    // Names are gathered first: removing entries while reading the folder may skip some.
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
        if (!isDotName(e->d_name)) names.emplace_back(e->d_name);
    // Still owned by dir, so the stream has to stay open until the loop has finished with the
    // names.
    int dfd = dirfd(dir);
    for (const std::string& name : names) {
        struct stat st{};
        if (fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that somebody else removed in the meantime is as good as removed here; the
            // unlinkat calls below treat ENOENT the same way.
            if (errno != ENOENT) ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // Opening relative to dfd keeps the walk inside this folder even if it is renamed, and
            // if a link has replaced the entry since the status was read, the open fails instead
            // of leading elsewhere.
            int child = openFolderAt(dfd, name.c_str());
            if (child < 0 && makeWritable && errno == EACCES) {
                // A folder we may not even list: open it up first (it was just seen to be a
                // folder, not a link, and fchmodat would follow a link).
                fchmodat(dfd, name.c_str(), (st.st_mode & 07777) | S_IRWXU, 0);
                child = openFolderAt(dfd, name.c_str());
            }
            // The recursive call closes child whatever its result. A failure is remembered but the
            // other entries are still removed.
            if (child < 0 || !removeContents(child, makeWritable)) {
                ok = false;
                continue;
            }
            if (unlinkat(dfd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) ok = false;
        } else if (unlinkat(dfd, name.c_str(), 0) != 0 && errno != ENOENT) {
            ok = false;
        }
    }
    closedir(dir);
    return ok;
}

}  // namespace

bool fsStat(const char* path, FsInfo* info) {
    if (!path || !*path) return false;
    // Lets a caller pass null for info just to ask whether the path exists.
    FsInfo scratch{};
    return statAt(AT_FDCWD, path, 0, info ? info : &scratch);
}

bool fsIsRegularFile(const char* path) {
    struct stat st{};
    return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Both times are always set, in whole seconds; the nanoseconds become 0. A link is followed to its
// target.
bool fsSetTimes(const char* path, int64_t accessTime, int64_t modifyTime) {
    if (!path || !*path) return false;
    timespec times[2] = {};
    times[0].tv_sec = time_t(accessTime);
    times[1].tv_sec = time_t(modifyTime);
    return utimensat(AT_FDCWD, path, times, 0) == 0;
}

FsDir* fsDirOpen(const char* folder) {
    if (!folder || !*folder) return nullptr;
    DIR* dir = opendir(folder);
    if (!dir) return nullptr;
    return new FsDir{dir};
}

bool fsDirNext(FsDir* dir, FsDirEntry* entry) {
    if (!dir || !entry) return false;
    dirent* e = readdir(dir->dir);
    if (!e) return false;
    std::size_t len = std::strlen(e->d_name);
    // Only the copy handed out is limited to the field's 255 characters; the status below is asked
    // with the system's own name.
    if (len >= sizeof(entry->name)) len = sizeof(entry->name) - 1;
    std::memcpy(entry->name, e->d_name, len);
    entry->name[len] = '\0';
    int fd = dirfd(dir->dir);
    entry->info = FsInfo{};
    // The second try catches links whose target is gone. When both fail, info stays all zero and
    // hasInfo is false, but the entry is still delivered.
    entry->hasInfo = statAt(fd, e->d_name, 0, &entry->info) ||
                     statAt(fd, e->d_name, AT_SYMLINK_NOFOLLOW, &entry->info);
    return true;
}

void fsDirClose(FsDir* dir) {
    if (!dir) return;
    closedir(dir->dir);
    delete dir;
}

bool fsMakeDir(const char* path) {
    if (!path || !*path) return false;
    // The mode is narrowed by the process's umask, so 0777 with a umask of 022 gives 0755.
    return mkdir(path, 0777) == 0 || errno == EEXIST;
}

bool fsMakePrivateDirs(const char* path) {
    if (!path || !*path) return false;
    const std::string p = path;
    // Each prefix ending before a '/' or at the end of the path is made in turn: "/a/b" gives
    // "/a", then "/a/b". Starting at 1 skips the empty prefix before a leading '/'. Levels that
    // already exist keep their permissions.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/') continue;
        const std::string part = p.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool fsRemoveEmptyDir(const char* path) { return path && *path && rmdir(path) == 0; }

bool fsRemoveTree(const char* path, bool makeWritable) {
    if (!path || !*path) return false;
    // A trailing '/' would make the system follow a link named by the path.
    std::string named = path;
    while (named.size() > 1 && named.back() == '/') named.pop_back();
    // path now points into named, which must stay unchanged from here on.
    path = named.c_str();
    struct stat st{};
    // lstat does not follow a link, so a link to a folder is not taken for a folder and goes
    // through unlink on the next line.
    if (lstat(path, &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return unlink(path) == 0;
    int fd = openFolderAt(AT_FDCWD, path);
    if (fd < 0 && makeWritable && errno == EACCES) {
        chmod(path, (st.st_mode & 07777) | S_IRWXU);
        fd = openFolderAt(AT_FDCWD, path);
    }
    if (fd < 0) return false;
    bool emptied = removeContents(fd, makeWritable);
    // The contents must go first, as rmdir refuses a folder that still has entries.
    return rmdir(path) == 0 && emptied;
}

bool fsPhysicalPath(const char* path, bool resolveLast, char* buf, std::size_t size) {
    if (!size) return false;
    buf[0] = '\0';
    if (!path || !*path) return false;
    std::string text = path;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    std::size_t slash = text.rfind('/');
    std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    // These last parts cannot be kept as named: "/a/.." stands for another folder altogether, and
    // "/" has no last part. The whole path is then resolved, which needs it to exist.
    if (resolveLast || last.empty() || last == "." || last == ".." || text == "/") {
        char* full = realpath(text.c_str(), nullptr);
        if (!full) return false;
        std::string resolved = full;
        std::free(full);
        return copyOut(resolved, buf, size);
    }
    // Only the parent is resolved, so the last part may be a link or not exist yet. "x" has the
    // parent ".", "/x" has "/", and "/a/b/x" has "/a/b".
    std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
    char* full = realpath(parent.c_str(), nullptr);
    if (!full) return false;
    std::string resolved = full;
    std::free(full);
    // The root already ends in '/', and adding another would give "//x".
    if (resolved != "/") resolved += '/';
    resolved += last;
    return copyOut(resolved, buf, size);
}

// An unknown directory comes back as an empty string, which copies without error; the test of
// buf[0] turns it into false.
bool fsCurrentDir(char* buf, std::size_t size) { return copyOut(currentDirOrEmpty(), buf, size) && buf[0]; }

// Stays valid while the program runs; empty when the directory could not be told at start.
const char* fsStartDir() { return g_startDir.c_str(); }

const char* fsHomeDir() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // Keeps the account's folder alive after return, one copy per thread: a later call on the same
    // thread may overwrite it.
    static thread_local std::string fromAccount;
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> scratch(hint > 0 ? std::size_t(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // An account without an entry gives a result of 0 with found null, so both are tested. The
    // strings of the entry lie in scratch, which is why the folder is copied below.
    if (getpwuid_r(geteuid(), &entry, scratch.data(), scratch.size(), &found) != 0 || !found || !found->pw_dir ||
        !*found->pw_dir)
        return nullptr;
    fromAccount = found->pw_dir;
    return fromAccount.c_str();
}

namespace {

// $<variable>/vtr, or ~/<fallback>/vtr when the variable is not an absolute path; every missing
// level is made (a fresh account has no ~/.local yet).
bool xdgFolder(const char* variable, const char* fallback, char* buf, std::size_t size) {
    std::string base;
    const char* xdg = std::getenv(variable);
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = fsHomeDir();
        if (!home) return false;
        base = std::string(home) + "/" + fallback;
    }
    const std::string folder = base + "/vtr";
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    FsInfo info;
    // mkdir reports EEXIST for a plain file too, so only this look proves that the last level is a
    // folder.
    if (!fsStat(folder.c_str(), &info) || !info.isDirectory) return false;
    return copyOut(folder, buf, size);
}

}  // namespace

bool fsStateDir(char* buf, std::size_t size) {
    return xdgFolder("XDG_STATE_HOME", ".local/state", buf, size);
}

bool fsDataDir(char* buf, std::size_t size) {
    return xdgFolder("XDG_DATA_HOME", ".local/share", buf, size);
}

int fsOpenShared(const char* path) {
    if (!path || !*path) return -1;
    // O_CLOEXEC keeps programs started later by exec from inheriting the descriptor.
    return open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

void fsCloseDescriptor(int descriptor) {
    // Takes the -1 of a failed fsOpenShared without harm.
    if (descriptor >= 0) close(descriptor);
}
