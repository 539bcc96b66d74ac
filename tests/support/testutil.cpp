// Shared test fixtures: scratch folders and child processes with captured output.
#include "support/testutil.h"

#include "support/xdisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace vtrtest {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vtrtest-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
    owner_ = int(getpid());
}

TempDir::~TempDir() {
    if (int(getpid()) != owner_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = file(name);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& cwd,
                         const std::vector<std::string>& extraEnv, const ProcessWatch& watch) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");

    // Build the environment before forking: the child only execs.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& x : extraEnv)
            if (x.substr(0, x.find('=')) == name) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& x : extraEnv)
        if (x.back() != '=') env.push_back(x);
    std::vector<char*> envp, args;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    // execve takes a bare name as a file of the child's folder; look it up in PATH here, as a
    // shell would, since the child may not search (or allocate) between fork and exec.
    if (!argCopy.empty() && argCopy[0].find('/') == std::string::npos) {
        const std::string found = findProgram(argCopy[0]);
        if (!found.empty()) argCopy[0] = found;
    }
    for (auto& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);

    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A group of its own, for the kill of everything it starts; and gone with the test.
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(125);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]); close(outPipe[1]); close(errPipe[0]); close(errPipe[1]);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);

    ProcessResult r;
    std::function<void()> tick;
    if (watch)
        tick = [&] {
            if (int signo = watch(r)) kill(-pid, signo);
        };
    int status = 0;
    finishChildGroup(pid, outPipe[0], errPipe[0], r.out, r.err, &status, tick);
    r.exitCode = exitCodeFromStatus(status);
    return r;
}

namespace {

// Ends a child's group and reaps the child however the reading ends (a throwing tick among it).
struct GroupReaper {
    pid_t pid;
    int* status;
    bool reaped;
    int fds[2];
    ~GroupReaper() {
        for (int fd : fds)
            if (fd >= 0) close(fd);
        kill(-pid, SIGKILL);
        if (!reaped)
            while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
            }
        // What the child left in its group (it may have ended first).
        kill(-pid, SIGKILL);
    }
};

}  // namespace

void finishChildGroup(int pid, int outFd, int errFd, std::string& out, std::string& err, int* status,
                      const std::function<void()>& tick, bool reaped) {
    using Clock = std::chrono::steady_clock;
    // Outputs held by a process that left the group are given up this long after the child ended.
    constexpr auto kHeldOpen = std::chrono::seconds(5);
    constexpr int kTickMs = 50;
    GroupReaper reaper{pid_t(pid), status, reaped, {outFd, errFd}};
    Clock::time_point ended = reaped ? Clock::now() : Clock::time_point{};
    if (reaped) kill(-pid_t(pid), SIGKILL);
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    for (;;) {
        if (tick) tick();
        if (!reaper.reaped) {
            pid_t r = waitpid(pid_t(pid), status, WNOHANG);
            if (r == pid_t(pid) || (r < 0 && errno == ECHILD)) {
                reaper.reaped = true;
                ended = Clock::now();
                // Nothing the child started outlives it, nor holds its pipes.
                kill(-pid_t(pid), SIGKILL);
            }
        }
        const bool open = fds[0].fd >= 0 || fds[1].fd >= 0;
        if (!open && reaper.reaped) break;
        if (open && reaper.reaped && Clock::now() - ended > kHeldOpen) break;
        if (!open) {
            poll(nullptr, 0, kTickMs);
            continue;
        }
        int ready = poll(fds, 2, kTickMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof(buf));
            if (n > 0) {
                (i == 0 ? out : err).append(buf, std::size_t(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                reaper.fds[i] = -1;
            }
        }
    }
}

void drainPipes(int outFd, int errFd, std::string& out, std::string& err, const std::function<void()>& tick) {
    constexpr int kTickMs = 50;
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (tick) tick();
        int ready = poll(fds, 2, tick ? kTickMs : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof(buf));
            if (n > 0) {
                (i == 0 ? out : err).append(buf, std::size_t(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
}

int exitCodeFromStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace vtrtest
