// Web addresses for the desktop's browser: only http(s) addresses with a host pass, the rest
// never reach the opener, and an accepted one arrives at xdg-open as one argument, unchanged.
#include "platform/urlopen.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives platformOpenUrl with accepted and refused addresses and looks at what comes out the other
// end. The fixture installs an opener that appends to one static list, which SetUp empties and the
// table test empties again before each case. The last test removes that opener and reads what a
// script named xdg-open was given.
std::vector<std::string>& opened() {
    static std::vector<std::string> urls;
    return urls;
}

class UrlOpen : public ::testing::Test {
protected:
    void SetUp() override {
        opened().clear();
        platformSetUrlOpener([](const char* url) {
            opened().push_back(url);
            return true;
        });
    }
    void TearDown() override { platformSetUrlOpener(nullptr); }
};

TEST_F(UrlOpen, OnlyWebAddressesWithAHostReachTheOpener) {
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://account.veraviri.example/cgi-bin/wyvrel_login.pl?language=en", true},
        {"HTTP://veraviri.example", true},
        {"http://veraviri.example:8080/a#b", true},
        {"file:///etc/passwd", false},
        {"/home/veraviri/run.sh", false},
        {"javascript:alert(1)", false},
        {"ftp://veraviri.example/", false},
        {"https:veraviri.example", false},
        {"https://", false},
        {"http:///etc/passwd", false},
        {"https://?q", false},
        {"-https://veraviri.example", false},
        {" https://veraviri.example", false},
        {"https://veraviri.example/a b", false},
        {"https://veraviri.example/\n--new-window", false},
        {"https://veraviri.example/\x7f", false},
        {"", false},
    };
    for (const auto& c : cases) {
        opened().clear();
        EXPECT_EQ(platformOpenUrl(c.url), c.opened) << c.url;
        // The count shows that a refused address never got to the opener, which the return value
        // alone would not.
        EXPECT_EQ(opened().size(), c.opened ? 1u : 0u) << c.url;
        if (c.opened && !opened().empty()) {
            EXPECT_EQ(opened()[0], c.url);
        }
    }
    EXPECT_FALSE(platformOpenUrl(nullptr));
    EXPECT_TRUE(opened().empty());
}

TEST_F(UrlOpen, LongAddressesAreRefusedPastTheLimit) {
    std::string url = "https://veraviri.example/";
    // Pads with 'a' to exactly kUrlOpenMaxLength, so the limit itself is accepted and one
    // character more is refused.
    url.resize(kUrlOpenMaxLength, 'a');
    EXPECT_TRUE(platformOpenUrl(url.c_str()));
    url += 'a';
    EXPECT_FALSE(platformOpenUrl(url.c_str()));
    EXPECT_EQ(opened().size(), 1u);
}

TEST_F(UrlOpen, AnAcceptedAddressReachesXdgOpenAsOneArgument) {
    // With the recording opener gone, the call launches the script found through PATH.
    platformSetUrlOpener(nullptr);
    vtrtest::TempDir dir;
    const std::string out = dir.file("args.txt");
    // A stand-in xdg-open early in $PATH that records its arguments.
    dir.write("xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" + out + ".tmp\"\nmv \"" +
                              out + ".tmp\" \"" + out + "\"\n");
    chmod(dir.file("xdg-open").c_str(), 0755);
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    setenv("PATH", (dir.path() + ":" + saved).c_str(), 1);
    // Shell characters stay part of the address: nothing runs through a shell.
    const char* url = "https://veraviri.example/a?b=1&c=$(touch%20x);d=`id`|e";
    const bool started = platformOpenUrl(url);
    // PATH is restored before the ASSERT, which returns on failure and would otherwise leave the
    // temporary folder in it for later tests.
    setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(started);
    std::string got;
    // The script runs in its own time, so wait up to 500 × 10 ms, about five seconds. It renames
    // its finished output into place, so a non-empty read is complete.
    for (int i = 0; i < 500 && got.empty(); ++i) {
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        got = text.str();
        if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Each argument prints as its own bracketed line, so an address split in two would give two
    // lines and fail.
    EXPECT_EQ(got, std::string("[") + url + "]\n");
}

}  // namespace
