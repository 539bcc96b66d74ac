// Forked child processes running a function of the test program, with their standard input
// fed by the test and their output captured.
#pragma once

#include "support/testutil.h"

#include <functional>
#include <string>
#include <vector>
#include <sys/types.h>

namespace vtrtest {

class Child {
public:
    // Forks; the child runs body and exits with its result (body may also end the process).
    // The child leads a process group of its own; what it leaves in it is killed once it ended.
    explicit Child(const std::function<int()>& body);
    ~Child();   // kills a child that is still running, and its group
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void write(const std::string& input);   // to the child's standard input
    void closeInput();
    // Reads standard error until it holds needle; false when the child closed it first.
    bool waitForErr(const std::string& needle);
    const std::string& errSoFar() const { return result_.err; }
    bool running();
    int pid() const { return int(pid_); }
    // Closes the input, reads everything the child writes and waits for it.
    ProcessResult finish();

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    bool finished_ = false;
    bool reaped_ = false;
    int status_ = 0;
    ProcessResult result_;
};

// Runs body in a child with the given standard input and waits for it.
ProcessResult runChild(const std::function<int()>& body, const std::string& input = {});

// A forked child inherits what the program did before it. Where a test needs a process in
// which nothing ran first (state read once per process), the program is started again running
// only the named test ("Suite.Name"), which inFreshProcess tells apart; anywhere else that test
// skips itself. A launcher (e.g. {"dbus-run-session", "--"}) may start it.
ProcessResult runTestInFreshProcess(const std::string& test,
                                    const std::vector<std::string>& extraEnv = {},
                                    const std::vector<std::string>& launcher = {});
bool inFreshProcess();

}  // namespace vtrtest
