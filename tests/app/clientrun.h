// The real program, for the tests that start it: once start-up is over its frame loop runs
// until something ends it, so these runs end it the way the desktop session ends a program.
#pragma once

#include "xclient.h"

#include "support/clientfolders.h"
#include "support/testutil.h"

#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace apptest {

inline constexpr int kClientRunTimeoutMs = 30000;

// Runs the client as runProcess does, with settings, data, state and cache folders of this start's
// own (the env given wins where it names one of them): it never reads or changes the user's.
inline vtrtest::ProcessResult runClientProcess(const std::vector<std::string>& argv, const std::string& cwd,
                                               const std::vector<std::string>& env,
                                               const vtrtest::ProcessWatch& watch = {}) {
    const vtrtest::ClientFolders folders;
    return vtrtest::runProcess(argv, cwd, folders.env(env), watch);
}
inline constexpr const char* kDoneLoading = "Done loading.";

// Runs the client; once its output says "Done loading." (or the ready text given) it is sent
// SIGTERM, which it answers with its orderly exit (code 0). A client still running after 30 s
// is killed (code 137), so a hang fails the test instead of holding it.
inline vtrtest::ProcessResult runClientThroughLoop(const std::vector<std::string>& argv,
                                                   const std::string& cwd,
                                                   const std::vector<std::string>& env,
                                                   const std::string& ready = kDoneLoading) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kClientRunTimeoutMs);
    bool asked = false, killed = false;
    return runClientProcess(argv, cwd, env, [=](const vtrtest::ProcessResult& sofar) mutable {
        if (!asked && sofar.out.find(ready) != std::string::npos) {
            asked = true;
            return SIGTERM;
        }
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            killed = true;
            return SIGKILL;
        }
        return 0;
    });
}

// The client in its window: once loading is done and its window is mapped, `shown` is asked at
// every look whether the window holds what the test waits for; when it does, the window manager's
// close request is sent. A client still running after 30 s is killed (code 137).
struct WindowRun {
    vtrtest::ProcessResult result;
    unsigned long window = 0;  // 0 when none was found
    bool closed = false;       // the close request was sent
};
inline WindowRun runClientInWindow(const std::vector<std::string>& argv, const std::string& cwd,
                                   const std::vector<std::string>& env,
                                   const std::function<bool(unsigned long window)>& shown) {
    WindowRun run;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kClientRunTimeoutMs);
    bool killed = false;
    run.result = runClientProcess(argv, cwd, env, [&](const vtrtest::ProcessResult& sofar) {
        if (std::chrono::steady_clock::now() > deadline) {
            if (killed) return 0;
            killed = true;
            return SIGKILL;
        }
        if (run.closed || sofar.out.find(kDoneLoading) == std::string::npos) return 0;
        if (!run.window) run.window = xFindWindow("Vantara");
        if (run.window && shown(run.window)) run.closed = xSendDeleteWindow(run.window);
        return 0;
    });
    return run;
}

// What the client stored for the current user, under the settings home given as
// $XDG_CONFIG_HOME.
inline std::string storedUserSettings(const std::string& configHome) {
    return vtrtest::readFile(configHome + "/vtr/HKEY_CURRENT_USER.reg");
}

}  // namespace apptest
