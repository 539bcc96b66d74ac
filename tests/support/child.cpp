// Forked child processes running a function of the test program, with their standard input
// fed by the test and their output captured.
#include "support/child.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vtrtest {

namespace {

constexpr char kFreshProcessVariable[] = "VTR_TEST_FRESH_PROCESS";

}  // namespace

// The launcher's words come first in the argument list: {"dbus-run-session", "--"} gives
// dbus-run-session -- <this program> --gtest_filter=Suite.Name.
ProcessResult runTestInFreshProcess(const std::string& test, const std::vector<std::string>& extraEnv,
                                    const std::vector<std::string>& launcher) {
    char self[4096];
    // readlink writes no terminating zero, so the path is built from the length n; when it fails
    // the path is an empty string.
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::vector<std::string> env = extraEnv;
    env.push_back(std::string(kFreshProcessVariable) + "=1");
    std::vector<std::string> argv = launcher;
    argv.push_back(n > 0 ? std::string(self, std::size_t(n)) : std::string());
    argv.push_back("--gtest_filter=" + test);
    return runProcess(argv, {}, env);
}

bool inFreshProcess() {
    return std::getenv(kFreshProcessVariable) != nullptr;
}

Child::Child(const std::function<int()>& body) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    // Output still buffered at the fork would exist in both processes and be printed twice.
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // A group of its own: whatever it starts ends with it (see finish).
        setsid();
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // The child must drop its copy of inPipe[1] too: while it held that end, its own standard
        // input would never reach end of file.
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
        int code = body();
        std::fflush(nullptr);
        // _exit skips the exit handlers and static destructors copied from the test program, and
        // stdio's flush with them, hence the explicit flush before it.
        _exit(code);
    }
    // With the child's ends closed here, a read from out_ or err_ can reach end of file once the
    // writers on the other side are gone.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    in_ = inPipe[1];
    out_ = outPipe[0];
    err_ = errPipe[0];
    signal(SIGPIPE, SIG_IGN);   // a child that exits early must not take the test down
}

Child::~Child() {
    if (!finished_ && pid_ > 0) {
        // The group exists only after the child has called setsid, so the process is also killed
        // by its own id.
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        finish();
    }
}

void Child::write(const std::string& input) {
    const char* p = input.data();
    std::size_t left = input.size();
    while (left > 0 && in_ >= 0) {
        ssize_t n = ::write(in_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= std::size_t(n);
    }
}

void Child::closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

bool Child::waitForErr(const std::string& needle) {
    while (result_.err.find(needle) == std::string::npos) {
        if (err_ < 0) return false;
        char buf[4096];
        ssize_t n = read(err_, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(err_);
            err_ = -1;
            return false;
        }
        result_.err.append(buf, std::size_t(n));
    }
    return true;
}

bool Child::running() {
    if (finished_ || reaped_) return false;
    // Zero means the child has not ended. Otherwise its status is now collected into status_, and
    // reaped_ tells finish that it was.
    if (waitpid(pid_, &status_, WNOHANG) == 0) return true;
    reaped_ = true;
    return false;
}

ProcessResult Child::finish() {
    if (finished_) return result_;
    closeInput();
    finished_ = true;
    // The descriptors are moved to locals and the members set to -1, so a later waitForErr returns
    // without reading a descriptor already handed on.
    const int out = out_, err = err_;
    out_ = err_ = -1;
    finishChildGroup(pid_, out, err, result_.out, result_.err, &status_, {}, reaped_);
    reaped_ = true;
    result_.exitCode = exitCodeFromStatus(status_);
    return result_;
}

ProcessResult runChild(const std::function<int()>& body, const std::string& input) {
    Child child(body);
    child.write(input);
    return child.finish();
}

}  // namespace vtrtest
