// A private X server for the tests that need a real desktop: Xvfb on a free display of its own,
// with DISPLAY pointing at it while it lives, so that no window reaches the desktop of the
// developer running the tests.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>
#include <string>
#include <vector>

namespace vtrtest {

class VirtualDisplay {
public:
    // Starts the server with one screen of the given "WxHxD"; ok() says whether it runs.
    explicit VirtualDisplay(const char* screen = "1024x768x24");
    ~VirtualDisplay();  // stops it and takes DISPLAY away again
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& why() const { return why_; }    // why it could not start
    const std::string& name() const { return name_; }  // ":N"

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string why_;
};

// Keeps the desktop's GL libraries loaded once something loaded them: the leak checker can then
// name them in its reports (their own allocations at exit are not the game's).
void keepDesktopLibrariesLoaded();

// The full path of a program on $PATH, or "" when there is none.
std::string findProgram(const std::string& name);

// Runs xdotool (the X server's synthetic keyboard and mouse) with the arguments on the
// current display; true when it ran and succeeded.
bool xdotool(const std::vector<std::string>& args);

}  // namespace vtrtest

// Skips the test, with the reason, when the display did not start (or, for tests that type and
// click, when xdotool is missing).
#define VTR_SKIP_WITHOUT_DISPLAY(display) \
    if ((display).ok()) {                 \
    } else                                \
        GTEST_SKIP() << "no X server for this test: " << (display).why()

#define VTR_SKIP_WITHOUT_XDOTOOL()                  \
    if (!vtrtest::findProgram("xdotool").empty()) { \
    } else                                          \
        GTEST_SKIP() << "xdotool is not installed"
