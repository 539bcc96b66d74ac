// Message boxes on a private X server: the box's own process ends with the one that showed it,
// even when that one is killed, so a killed client leaves no box behind holding its outputs.
#include "platform/media/msgbox.h"

#include "support/child.h"
#include "support/testutil.h"
#include "support/xdisplay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// Only ends a wait that would never end: the X server is another process.
constexpr auto kGiveUp = std::chrono::seconds(60);

bool gone(int pid) {
    const std::string stat = vtrtest::readFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

template <typename Done>
bool waitFor(Done done) {
    const auto deadline = Clock::now() + kGiveUp;
    while (!done() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

// The desktop's dialog helper, which the desktop library runs for the box, stands in as a
// script that says its process id and waits: it is the box's own process.
TEST(DesktopMessageBox, TheBoxsProcessEndsWhenTheProcessThatShowedItIsKilled) {
    const vtrtest::VirtualDisplay display;
    VTR_SKIP_WITHOUT_DISPLAY(display);
    const vtrtest::TempDir bin;
    const std::string said = bin.file("box.pid");
    bin.write("zenity", "#!/bin/sh\necho $$ > " + said + ".part && mv " + said + ".part " + said + "\nexec sleep 120\n");
    chmod(bin.file("zenity").c_str(), 0755);
    const std::string path = bin.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    vtrtest::Child shower([&] {
        setenv("PATH", path.c_str(), 1);
        return platMessageBox("Veraviri", "The box of a process about to be killed") ? 0 : 1;
    });
    ASSERT_TRUE(waitFor([&] { return !vtrtest::readFile(said).empty() || !shower.running(); }));
    const int box = std::atoi(vtrtest::readFile(said).c_str());
    ASSERT_GT(box, 0) << "the box was not shown by the desktop's dialog helper";
    kill(shower.pid(), SIGKILL);
    EXPECT_TRUE(waitFor([&] { return gone(box); })) << "the box's process " << box << " outlived its parent";
}

}  // namespace
