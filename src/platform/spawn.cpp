// Child processes started from an argument vector (never through a shell), and the names of
// the user and host the process runs as.
#include "platform/spawn.h"

#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

extern char** environ;

namespace {

// Children started detached. Each spawn reaps those that have ended, so that they do not stay
// behind as zombies for the life of the client.
std::mutex g_detachedLock;
std::vector<pid_t> g_detached;

void reapDetachedLocked() {
    g_detached.erase(std::remove_if(g_detached.begin(), g_detached.end(),
                                    [](pid_t pid) {
                                        int status = 0;
                                        pid_t r = waitpid(pid, &status, WNOHANG);
                                        return r == pid || (r < 0 && errno == ECHILD);
                                    }),
                     g_detached.end());
}

bool copyName(const char* name, char* buf, std::size_t size) {
    if (!size) return false;
    buf[0] = '\0';
    if (!name || !*name) return false;
    std::size_t len = std::strlen(name);
    if (len >= size) return false;
    std::memcpy(buf, name, len + 1);
    return true;
}

// The child starts with default signal dispositions and nothing blocked: what this process
// ignores (a test harness ignores SIGPIPE, for one) must not leak into the programs it runs.
struct SpawnAttributes {
    posix_spawnattr_t attr;
    bool ok;
    explicit SpawnAttributes(bool newGroup) {
        ok = posix_spawnattr_init(&attr) == 0;
        if (!ok) return;
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setsigmask(&attr, &none);
        if (newGroup) {
            flags |= POSIX_SPAWN_SETPGROUP;
            posix_spawnattr_setpgroup(&attr, 0);
        }
        posix_spawnattr_setflags(&attr, flags);
    }
    ~SpawnAttributes() {
        if (ok) posix_spawnattr_destroy(&attr);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// The exit status, or 128 plus the signal number when a signal ended the child.
int statusCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace

int processSpawn(const char* const* argv, const ProcessSpawnOptions& options) {
    if (!argv || !argv[0] || !argv[0][0]) return 0;
    SpawnAttributes attributes(options.newProcessGroup);
    if (!attributes.ok) return 0;
    pid_t pid = 0;
    char* const* args = const_cast<char* const*>(argv);   // posix_spawn does not write them
    int rc = options.searchPath ? posix_spawnp(&pid, argv[0], nullptr, &attributes.attr, args, environ)
                                : posix_spawn(&pid, argv[0], nullptr, &attributes.attr, args, environ);
    if (rc != 0 || pid <= 0) return 0;
    if (options.start == ProcessStart::Detached) {
        std::lock_guard<std::mutex> lock(g_detachedLock);
        reapDetachedLocked();
        g_detached.push_back(pid);
    }
    return int(pid);
}

bool processWait(int pid, int* exitCode) {
    if (pid <= 0) return false;
    {
        std::lock_guard<std::mutex> lock(g_detachedLock);
        g_detached.erase(std::remove(g_detached.begin(), g_detached.end(), pid_t(pid)), g_detached.end());
    }
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_t(pid), &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r != pid) return false;
    if (exitCode) *exitCode = statusCode(status);
    return true;
}

ProcessState processPoll(int pid, int* exitCode) {
    if (pid <= 0) return ProcessState::Unknown;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_t(pid), &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return ProcessState::Running;
    if (r != pid) return ProcessState::Unknown;
    if (exitCode) *exitCode = statusCode(status);
    return ProcessState::Ended;
}

void processReplace(const char* const* argv, bool searchPath) {
    if (!argv || !argv[0] || !argv[0][0]) return;
    char* const* args = const_cast<char* const*>(argv);
    if (searchPath) execvp(argv[0], args);
    else execv(argv[0], args);
}

bool processUserName(char* buf, std::size_t size) {
    if (!size) return false;
    buf[0] = '\0';
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> scratch(hint > 0 ? std::size_t(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found)
        return copyName(found->pw_name, buf, size);
    return false;
}

bool processHostName(char* buf, std::size_t size) {
    if (!size) return false;
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) {
        buf[0] = '\0';
        return false;
    }
    return copyName(name, buf, size);
}
