// The terminal behind standard output: colour and title escapes, its size and single keys,
// and silence when the output is not a terminal.
#include "platform/console.h"

#include "support/child.h"
#include "support/terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(PlatformConsole, ColoursBecomeTerminalEscapes) {
    struct Case {
        int attribute;
        const char* escape;
    };
    const Case cases[] = {
        {0x07, "\x1b[0m"},          // grey on black: the terminal's own look
        {0x0C, "\x1b[0;91m"},       // bright red
        {0x02, "\x1b[0;32m"},       // dark green
        {0x01, "\x1b[0;34m"},       // blue
        {0x0E, "\x1b[0;93m"},       // yellow
        {0x0B, "\x1b[0;96m"},       // bright cyan
        {0x00, "\x1b[0;30m"},       // black
        {0x4F, "\x1b[0;97;41m"},    // bright white on red
        {0x9E, "\x1b[0;93;104m"},   // yellow on bright blue
    };
    for (const Case& c : cases) {
        int attribute = c.attribute;
        vtrtest::ProcessResult r = vtrtest::runChildInTerminal([attribute] {
            consoleTerminalColor(attribute);
            return consoleIsTerminal() ? 0 : 1;
        });
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, c.escape) << std::hex << c.attribute;
    }
}

TEST(PlatformConsole, TitleDropsControlCharacters) {
    vtrtest::ProcessResult r = vtrtest::runChildInTerminal([] {
        consoleTerminalTitle("Game \x1b]0;evil\x07 v1\xc2\x9b" "2J \xc3\xa9");
        return 0;
    });
    EXPECT_EQ(r.out, "\x1b]0;Game ]0;evil v12J \xc3\xa9\x07");
}

TEST(PlatformConsole, SizeAndKeysFromTheTerminal) {
    vtrtest::ProcessResult r = vtrtest::runChildInTerminal(
        [] {
            int w = 0, h = 0;
            if (!consoleTerminalSize(&w, &h)) return 1;
            std::printf("%dx%d ", w, h);
            int a = consoleReadKey();
            int b = consoleReadKey();
            std::printf("%c%c", a, b);
            return 0;
        },
        "qY", 132, 43);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "132x43 qY");   // keys arrive one by one, without echo
}

TEST(PlatformConsole, PollTakesTypedKeysWithoutWaiting) {
    vtrtest::ProcessResult r = vtrtest::runChildInTerminal(
        [] {
            int a = consolePollKey();
            int b = consolePollKey();
            std::printf("%d %d", a, b);   // the second poll answers at once: nothing is left
            return 0;
        },
        "\x1b");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "27 -1");
    // Redirected input is never taken by a poll.
    vtrtest::ProcessResult piped = vtrtest::runChild(
        [] { return consolePollKey() == -1 && consoleReadKey() == 'k' ? 0 : 1; }, "k");
    EXPECT_EQ(piped.exitCode, 0);
}

TEST(PlatformConsole, NothingWhenNotATerminal) {
    vtrtest::ProcessResult r = vtrtest::runChild(
        [] {
            consoleTerminalColor(0x0C);
            consoleTerminalTitle("title");
            int w = 5, h = 5;
            if (consoleTerminalSize(&w, &h) || consoleIsTerminal()) return 1;
            int key = consoleReadKey();
            int end = consoleReadKey();
            return key == 'k' && end == -1 ? 0 : 2;
        },
        "k");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
}

}  // namespace
