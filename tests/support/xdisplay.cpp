// A private X server for tests.
#include "support/xdisplay.h"

#include "support/testutil.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

namespace vtrtest {

namespace {

// Limits the whole wait for the display number, not each poll.
constexpr int kStartTimeoutMs = 10000;

}  // namespace

void keepDesktopLibrariesLoaded() {
    // The static's initializer runs once per process, so later calls cost nothing.
    static const bool kept = [] {
        // RTLD_NODELETE keeps a library mapped even after a later dlclose; a name that cannot be
        // loaded is passed over.
        for (const char* name : {"libGLX_mesa.so.0", "libglapi.so.0", "libLLVM-15.so.1",
                                 "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(name, RTLD_NOW | RTLD_NODELETE);
        return true;
    }();
    (void)kept;
}

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets the last entry, which has no colon after it, end the loop: its end is
    // dirs.size(), so start becomes one more. Empty entries are skipped rather than read as the
    // current folder.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// Every early return leaves pid_ at -1 with why_ set, so ok() is false and the destructor does
// nothing.
VirtualDisplay::VirtualDisplay(const char* screen) {
    keepDesktopLibrariesLoaded();
    std::string server = findProgram("Xvfb");
    if (server.empty()) {
        why_ = "Xvfb is not installed";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        why_ = "pipe failed";
        return;
    }
    // Built before the fork, so the child has no string to allocate before its exec.
    std::string fd = std::to_string(fds[1]);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        why_ = "fork failed";
        return;
    }
    if (pid == 0) {
        // The server goes when the test program goes, however it ends; it leads a group of its
        // own, which goes with it.
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Only the read end is closed: the write end must stay open across the exec, as -displayfd
        // names it.
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execl(server.c_str(), server.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
              screen, "-nolisten", "tcp", "-ac", "-noreset", static_cast<char*>(nullptr));
        // Reached only when the exec fails; _exit skips the exit handlers and stdio buffers copied
        // from the test program.
        _exit(127);
    }
    // With the parent's write end closed, a server that dies gives end of file at once instead of
    // using up the timeout.
    close(fds[1]);
    // The server writes its display number once it accepts clients.
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    // The number can arrive in pieces, so only the newline completes it: "1" then "2\n" is display
    // 12, not 1.
    while (number.find('\n') == std::string::npos) {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                           deadline - std::chrono::steady_clock::now())
                           .count());
        if (left <= 0) break;
        pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, left) <= 0) break;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, std::size_t(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        // The negative pid signals the whole group that setsid made; waitpid then reaps the
        // server.
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        why_ = "Xvfb did not start";
        return;
    }
    number.resize(number.find('\n'));
    pid_ = pid;
    name_ = ":" + number;
    // Set for the whole process, so programs started later inherit it.
    setenv("DISPLAY", name_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    unsetenv("DISPLAY");
    kill(-pid_, SIGTERM);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Takes whatever in the group outlived SIGTERM, after the server itself has been reaped.
    kill(-pid_, SIGKILL);
}

bool xdotool(const std::vector<std::string>& args) {
    // Looked up once; a later change of PATH has no effect here.
    static const std::string program = findProgram("xdotool");
    if (program.empty()) return false;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv).exitCode == 0;
}

}  // namespace vtrtest
