// Loading progress lines as the console shows them: indentation, padding to column 70,
// durations and their colours on a terminal, and the lines other output breaks.
#include "system/loadprogress.h"

#include "support/child.h"
#include "support/terminal.h"
#include "system/error.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int64_t kTicksPerSecond = 1000000;
int64_t g_ticks = 1;

// Durations follow this counter alone; the other clock functions give fixed values, so real time
// cannot change the expected text.
int64_t fakeCounter() { return g_ticks; }
uint32_t fakeMillis() { return 0; }
int64_t fakeFileTime() { return kFileTime2000; }

// Durations come from a clock the test moves.
void useFakeClock() {
    TimerClock clock{&fakeCounter, kTicksPerSecond, &fakeMillis, &fakeFileTime, &fakeFileTime};
    timerSetClock(&clock);
}
// Adding half a tick rounds to the nearest one; a product just under a whole number would
// otherwise lose a tick.
void advance(double seconds) { g_ticks += int64_t(seconds * kTicksPerSecond + 0.5); }

// Builds a finished line with the duration at column 70. Text of 70 characters or more gets no
// padding, and the duration follows it directly.
std::string padded(const std::string& text, const std::string& time) {
    return text + std::string(text.size() < 70 ? 70 - text.size() : 0, ' ') + time + "\n";
}

// The clock is set inside the child, before the body prints. The body is a plain function pointer,
// so the lambdas passed here cannot capture variables.
vtrtest::ProcessResult captured(void (*body)()) {
    return vtrtest::runChild([body] {
        useFakeClock();
        body();
        return 0;
    });
}

TEST(LoadProgress, StepWithoutInnerStepsEndsOnItsLine) {
    vtrtest::ProcessResult r = captured([] {
        loadStartPrintf("Loading %s.. ", "powers");
        advance(1.23);
        loadContinuePrintf("%d%%.. ", 50);
        loadEndPrintf("ok");
        loadStartPrintf("%s", std::string(75, 'x').c_str());
        loadEndPrintf("done");
    });
    EXPECT_EQ(r.out, padded("Loading powers.. 50%.. ok", "(1.23)") + std::string(75, 'x') + "done(0.00)\n");
}

TEST(LoadProgress, NestedStepsIndentUnderTheirParent) {
    vtrtest::ProcessResult r = captured([] {
        loadStartPrintf("Parent ");
        loadStartPrintf("Child ");
        loadStartPrintf("Grandchild ");
        // This half second passes while all three steps are open and counts for each. The parent
        // also gets the 2 seconds below, hence its 2.50.
        advance(0.5);
        loadEndPrintf("ok");
        loadEndPrintf("child done");
        advance(2);
        loadEndPrintf("all done");
        loadStartPrintf("Next ");
        loadEndPrintf("ok");
    });
    // Starting an inner step ends its parent's line. The parent's closing text then gets a line of
    // its own, indented like its children.
    EXPECT_EQ(r.out, "Parent \n"
                     "  Child \n" +
                         padded("    Grandchild ok", "(0.50)") + padded("    child done", "(0.50)") +
                         padded("  all done", "(2.50)") + padded("Next ok", "(0.00)"));
}

TEST(LoadProgress, DepthStaysInItsRange) {
    // The child's exit code names the check that failed: 1, 2 or 3.
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        useFakeClock();
        loadEndPrintf("lonely");   // no open step: the depth stays at 0
        if (loadStartPrintf("a") != 1) return 1;
        loadEndPrintf("ok");
        std::vector<int> depths;
        for (int i = 0; i < 11; ++i) depths.push_back(loadStartPrintf("s"));
        for (int i = 0; i < 11; ++i) loadEndPrintf("e");
        // The reported depth stops at 9 although eleven steps are opened. After eleven ends, the
        // next start must answer 1 again.
        const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9};
        if (depths != expected) return 2;
        return loadStartPrintf("top") == 1 ? 0 : 3;
    });
    EXPECT_EQ(r.exitCode, 0);
    // The first line is 77 characters: 70 of padded text, 6 of duration and the line feed.
    EXPECT_EQ(r.out.substr(0, 77), padded("lonely", "(0.00)"));
}

TEST(LoadProgress, DurationColoursOnATerminal) {
    vtrtest::ProcessResult r = vtrtest::runChildInTerminal([] {
        useFakeClock();
        // One sample for each colour; 0.004 prints as 0.00.
        for (double seconds : {1.0, 0.5, 0.004, 12.0, 0.05}) {
            loadStartPrintf("s");
            advance(seconds);
            loadEndPrintf("ok");
        }
        loadStartPrintf("outer");
        // The outer step takes no time either, but having had an inner step it is shown in bright
        // white, where a plain step of that length is black.
        loadStartPrintf("inner");
        loadEndPrintf("ok");
        loadEndPrintf("ok");
        return 0;
    });
    const std::string reset = "\x1b[0m";
    auto line = [&](const std::string& color, const std::string& time) {
        return "sok" + std::string(67, ' ') + color + time + reset + "\n";
    };
    std::string expected = line("\x1b[0;93m", "(1.00)") +     // yellow
                           line("\x1b[0;92m", "(0.50)") +     // bright green
                           line("\x1b[0;30m", "(0.00)") +     // black
                           line("\x1b[0;96m", "(12.00)") +    // bright cyan
                           line("\x1b[0;32m", "(0.05)");      // dark green
    expected += "outer\n  innerok" + std::string(61, ' ') + "\x1b[0;30m(0.00)" + reset + "\n";
    expected += "  ok" + std::string(66, ' ') + "\x1b[0;97m(0.00)" + reset + "\n";   // bright white
    EXPECT_EQ(r.out, expected);
}

TEST(LoadProgress, OtherOutputStartsOnANewLine) {
    vtrtest::ProcessResult r = captured([] {
        loadStartPrintf("Step one.. ");
        // The message itself goes to the error stream. Standard output gets just the line feed
        // that ends the open step, so the later "ok" is padded from column 0.
        errorPrintf("boom %d", 1);
        loadEndPrintf("ok");
        loadEndLine();   // no open line: nothing
        // Verbose output is off until the level is raised, so this must print nothing.
        verbosePrintf("hidden\n");
        verboseSetLevel(1);
        loadStartPrintf("Step two.. ");
        verbosePrintf("note %d\n", 2);
        loadEndPrintf("ok");
        // One verbose message is cut to 999 characters, so 501 of these 1500 are dropped.
        verbosePrintf("%s", std::string(1500, 'v').c_str());
        verboseSetLevel(0);
    });
    EXPECT_EQ(r.out, "Step one.. \n" + padded("ok", "(0.00)") + "Step two.. \nnote 2\n" + padded("ok", "(0.00)") +
                         std::string(999, 'v'));
    EXPECT_NE(r.err.find("boom 1"), std::string::npos) << r.err;
}

}  // namespace
