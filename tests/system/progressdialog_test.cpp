// Progress of a long check on one console line: rewritten in place on a terminal, one line per
// whole percent when redirected, nothing in no-GUI mode.
#include "system/progressdialog.h"

#include "support/child.h"
#include "support/terminal.h"
#include "system/osutil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shared scenario, run inside a child. The exit code carries the outcome: 2 if the start is
// refused, 1 if an update reports a cancel, 0 otherwise. Callers compare the complete output, so
// changing a text or count here also means changing their expected strings.
int runCheck() {
    if (!progressDialogStart("Checking files")) return 2;
    bool cancelled = progressDialogUpdate(0, 200, "Verifying", "bin/a.pigg");
    // 1 of 200 is 0.5%, cut to 0. Redirected output therefore gains no line, while the terminal
    // line is still repainted with the new name. The |= does not short-circuit, so later updates
    // run even after a cancel.
    cancelled |= progressDialogUpdate(1, 200, "Verifying", "bin/b.pigg");   // still 0%
    // The 65-character name is shown as its first 15 characters, "..." and its last 30.
    cancelled |= progressDialogUpdate(100, 200, "Verifying",
                                      "piggs/some/very/long/folder/name/that/goes/on/and/on/texture.pigg");
    // 300 of 200 would be 150%; the expected output shows it held at 100%. The empty name still
    // leaves the space after "Done".
    cancelled |= progressDialogUpdate(300, 200, "Done", "");
    progressDialogStop();
    return cancelled ? 1 : 0;
}

TEST(ProgressDialog, RedirectedOutputGetsOneLinePerPercent) {
    vtrtest::ProcessResult r = vtrtest::runChild([] { return runCheck(); });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Checking files\n"
                     "  0% Verifying bin/a.pigg\n"
                     " 50% Verifying piggs/some/very...at/goes/on/and/on/texture.pigg\n"
                     "100% Done \n");
}

// Each repaint starts with \r and ends with the erase-to-end-of-line sequence, so the short "Done"
// leaves no tail of the long name before it.
TEST(ProgressDialog, TerminalLineIsRewritten) {
    vtrtest::ProcessResult r = vtrtest::runChildInTerminal([] { return runCheck(); });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Checking files (Esc to cancel)\n"
                     "\r  0% Verifying bin/a.pigg\x1b[K"
                     "\r  0% Verifying bin/b.pigg\x1b[K"
                     "\r 50% Verifying piggs/some/very...at/goes/on/and/on/texture.pigg\x1b[K"
                     "\r100% Done \x1b[K\n");
}

TEST(ProgressDialog, NothingInNoGuiMode) {
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        setNoGuiMode(true);
        return runCheck();
    });
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "Dialog boxes not supported when running with -nogui.\n");
}

// Both keys are queued up front: "q" must not cancel or hide the Esc behind it. The second update
// still reports the cancel without another key press, and only the new start clears it.
TEST(ProgressDialog, EscapeOnTheTerminalCancelsUntilTheNextStart) {
    vtrtest::ProcessResult r = vtrtest::runChildInTerminal(
        [] {
            progressDialogStart("Checking files");
            bool first = progressDialogUpdate(10, 100, "Verifying", "bin/a.pigg");
            bool second = progressDialogUpdate(20, 100, "Verifying", "bin/b.pigg");
            progressDialogStop();
            progressDialogStart("Again");
            bool afresh = progressDialogUpdate(30, 100, "Verifying", "bin/c.pigg");
            progressDialogStop();
            return first && second && !afresh ? 0 : 1;
        },
        "q\x1b");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Checking files (Esc to cancel)\n"
                     "\r 10% Cancel Requested \x1b[K"
                     "\r 20% Cancel Requested \x1b[K\n"
                     "Again (Esc to cancel)\n"
                     "\r 30% Verifying bin/c.pigg\x1b[K\n");
}

}  // namespace
