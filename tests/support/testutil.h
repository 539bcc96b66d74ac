// Shared test fixtures: scratch folders and child processes with captured output.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vtrtest {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when destroyed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;
    // Writes bytes to path()/name, creating folders on the way.
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
    // A forked child that ends through exit() runs the destructors of what it inherited: only
    // the process that made the folder removes it.
    int owner_ = 0;
};

struct ProcessResult {
    int exitCode = -1;      // the exit status, or 128 + signal number when killed by a signal
    std::string out;        // everything written to stdout
    std::string err;        // everything written to stderr
};

// Looks at a running program's output so far (exitCode not yet set): after each read and
// about every 50 ms. Answers a signal to send it, or 0.
using ProcessWatch = std::function<int(const ProcessResult& sofar)>;

// Runs argv[0] with the arguments in cwd (empty: the current folder) and waits for it. A name
// without a slash is looked up in PATH first, as a shell does (execve alone would take it as a
// file of cwd, and a program that fails to start exits 127).
// extraEnv entries "NAME=value" replace NAME in the environment; an entry "NAME=" removes it.
// The program leads a session and process group of its own and dies with the test program; a
// signal the watch answers goes to the whole group, and whatever is left of the group when the
// program has ended (or the watch threw) is killed, so that nothing it started keeps the pipes
// and the test waiting.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& cwd = {},
                         const std::vector<std::string>& extraEnv = {}, const ProcessWatch& watch = {});

// Reads both descriptors until each reports its end, closing them; tick (when given) runs
// after each read and about every 50 ms.
void drainPipes(int outFd, int errFd, std::string& out, std::string& err,
                const std::function<void()>& tick = {});
// For a child that leads a process group of its own: reads both descriptors (closing them) until
// the child has ended and they report their end, killing what is left of the group as soon as the
// child has ended, then reaps the child. A descriptor held open by a process outside the group
// is given up a few seconds after the child ended. tick runs as for drainPipes; when it throws,
// the group is killed and the child reaped all the same. *status gets the child's waitpid
// status; reaped says the child was reaped before and *status already holds it.
void finishChildGroup(int pid, int outFd, int errFd, std::string& out, std::string& err, int* status,
                      const std::function<void()>& tick = {}, bool reaped = false);
// The exit status of a waitpid status, or 128 + signal number when killed by a signal.
int exitCodeFromStatus(int status);

// The whole contents of a file ("" when it cannot be read).
std::string readFile(const std::string& path);

}  // namespace vtrtest
