// Error reports: the call-site table and its give-up point, data-file errors and their flag,
// the fatal path with and without a handler, and the error log's start-up housekeeping.
#include "system/error.h"

#include "support/child.h"
#include "support/sanitizernotes.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The tests drive the reporting functions of system/error and compare what comes out with fixed
// texts. In the Errors group captureError is the handler: it stores each report in g_reports
// together with the site count and file flag of that moment, and SetUp empties this shared state
// before each test. Whatever writes to the console or ends the process runs in a child process
// instead, and the test checks the child's exit code and captured output. Nothing a child changes
// in its own memory comes back to the test.
struct Report {
    std::string text;
    int count;
    bool fileFlag;
};
std::vector<Report> g_reports;

// The count and the flag are read while the handler runs, because errorFilenamef lowers the flag
// again before it returns; read later they would say nothing about this report. The text is copied
// into a string, so a later report cannot change an earlier entry.
void captureError(const char* text) { g_reports.push_back({text, errorCallSiteCount(), errorGetFileFlag()}); }

constexpr const char kGiveUp[] = "Holy Crap that's a lot of errors.  I give up.";
constexpr const char kFailedStatus[] = "Perforce failed to connect to Perforce.";

// The error state belongs to the whole process, so a test leaves traces for the next. The file
// flag is lowered in SetUp only; a test that raises it lowers it again itself, for the groups that
// run without this fixture.
class Errors : public ::testing::Test {
protected:
    void SetUp() override {
        errorResetCallSites();
        errorSetFileFlag(false);
        g_reports.clear();
        errorSetCallback(&captureError);
    }
    // Hooks are cleared here and not in SetUp: those a test installs would otherwise still be
    // called by tests of the other groups, and would reach statics of a finished test.
    void TearDown() override {
        errorSetCallback(nullptr);
        errorSetVersionControlOffHook(nullptr);
        errorSetLoadLineHook(nullptr);
        errorSetIgnoreListHook(nullptr);
        errorSetLogHooks(nullptr);
        errorResetCallSites();
    }
};

TEST_F(Errors, CallSitesAreCountedByFileAndLine) {
    // The count is the one expected right after this step, so the order of the steps matters.
    struct Step { const char* file; int line; int count; };
    const Step steps[] = {
        {"src/a.cpp", 10, 1}, {"src/a.cpp", 10, 2}, {"src/b.cpp", 10, 1},   // same line, other file
        {"SRC/A.CPP", 10, 3},                                               // names ignore case
        {"src/a.cpp", 11, 1}, {"src/b.cpp", 10, 2}, {nullptr, 1, 1},
    };
    // errorCallSiteCount answers for the site tracked last, not for the table as a whole:
    // src/b.cpp:10 reads 1, then 2 on its return, although other sites came in between. A null
    // file name is a site like the others.
    for (const Step& s : steps) {
        errorTrackCallSite(s.file, s.line);
        EXPECT_EQ(errorCallSiteCount(), s.count) << (s.file ? s.file : "null") << ":" << s.line;
    }
    // Seven calls touch only four different sites, which does not fill the table, so no give-up
    // text came.
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(Errors, GivesUpOnceAfterTenSites) {
    // Fills the table exactly. Each line is new, so the last one reads 1, and a full table alone
    // reports nothing yet.
    for (int line = 1; line <= kErrorCallSitesMax; ++line) errorTrackCallSite("many.cpp", line);
    EXPECT_EQ(errorCallSiteCount(), 1);
    EXPECT_TRUE(g_reports.empty());

    errorTrackCallSite("many.cpp", 3);   // already recorded: gives up all the same
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].text, kGiveUp);
    // From here on the count is a fixed mark and no longer a number of calls.
    EXPECT_EQ(errorCallSiteCount(), kErrorGaveUpCount);

    // One recorded line and two new ones: after giving up the table no longer tells them apart.
    for (int line : {3, 50, 51}) {
        errorTrackCallSite("many.cpp", line);
        EXPECT_EQ(errorCallSiteCount(), kErrorGaveUpCount);
    }
    EXPECT_EQ(g_reports.size(), 1u);   // said once

    errorResetCallSites();
    errorTrackCallSite("many.cpp", 3);
    EXPECT_EQ(errorCallSiteCount(), 1);
}

TEST_F(Errors, PopupsStopAfterFourASiteUnlessTheTextHasNoLimit) {
    // errorWantsPopup judges by the count of the site tracked last, so the tracking call has to
    // come first. Reports 1 to 4 want a popup, the fifth does not.
    for (int report = 1; report <= 5; ++report) {
        errorTrackCallSite("pop.cpp", 7);
        EXPECT_EQ(errorWantsPopup("a data file is missing"), report <= kErrorPopupsPerSite) << report;
    }
    // The count stands at 5 here, past the limit; the words "no limit" in the text, in whatever
    // case, override it.
    EXPECT_TRUE(errorWantsPopup("No Limit: every time"));
    // pop.cpp:7 already holds one place, so these lines more than fill the table and bring the
    // given-up state, in which only a text without limit still gets its popup.
    for (int line = 1; line <= kErrorCallSitesMax + 1; ++line) errorTrackCallSite("many.cpp", line);
    EXPECT_EQ(errorCallSiteCount(), kErrorGaveUpCount);
    EXPECT_FALSE(errorWantsPopup("a data file is missing"));
    EXPECT_TRUE(errorWantsPopup("NO LIMIT a data file is missing"));
    EXPECT_FALSE(errorWantsPopup(nullptr));
}

TEST_F(Errors, FileFlagMakesEveryCountZero) {
    errorTrackCallSite("x.cpp", 1);
    errorSetFileFlag(true);
    errorTrackCallSite("x.cpp", 1);
    EXPECT_EQ(errorCallSiteCount(), 0);
    // Twenty sites would be more than enough to give up. That no report comes shows that the
    // raised flag keeps them out of the table.
    for (int line = 1; line <= 20; ++line) errorTrackCallSite("y.cpp", line);   // nothing recorded
    EXPECT_EQ(errorCallSiteCount(), 0);
    EXPECT_TRUE(g_reports.empty());
    errorSetFileFlag(false);
    errorTrackCallSite("x.cpp", 1);
    // The call before the flag and the one after it make 2; the call made under the flag was not
    // added.
    EXPECT_EQ(errorCallSiteCount(), 2);
}

TEST_F(Errors, ReportsReachTheHandlerOrStandardError) {
    // Static, because a lambda that becomes a plain function pointer cannot capture a local.
    static int endedLines = 0;
    // The hook runs once for each report, so the two Errorf calls below leave endedLines at 2.
    errorSetLoadLineHook([] { ++endedLines; });
    Errorf("value %d of %s", 3, "x");
    int first = errorCallSiteCount();
    Errorf("second site");
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[0].text, "value 3 of x");
    EXPECT_EQ(g_reports[0].count, 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(endedLines, 2);

    // A handler that reports in turn gets its own text; the outer one stays intact.
    static std::string outerAfter;
    // Control goes in twice: "outer" reports "inner 1", which enters this handler again and sets
    // outerAfter to "inner 1". Then the outer call goes on and sets it from its own text. If both
    // reports shared one buffer, that text would read "inner 1" by now. The comparison with
    // "outer" also ends the recursion.
    errorSetCallback([](const char* text) {
        std::string before = text;
        if (before == "outer") errorPrintf("inner %d", 1);
        outerAfter = text;
        g_reports.push_back({before, 0, false});
    });
    errorPrintf("outer");
    EXPECT_EQ(outerAfter, "outer");

    // Clearing the handler in the child leaves the one of this process in place. The text is
    // passed without a line break; the printed path adds it.
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        errorSetCallback(nullptr);
        errorPrintf("no handler: %s", "stderr");
        return 0;
    });
    EXPECT_EQ(r.err, "no handler: stderr\n");
}

TEST_F(Errors, DataFileErrorsNameTheFileAndCountZero) {
    ErrorFilenamef("defs/powers.def", "bad value %d", 3);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].text,
              "File: defs/powers.def\nbad value 3");
    // The flag is up while the handler runs, which makes the count read 0, and it is down again
    // once the call returns.
    EXPECT_EQ(g_reports[0].count, 0);
    EXPECT_TRUE(g_reports[0].fileFlag);
    EXPECT_FALSE(errorGetFileFlag());

    // Without a file: the message alone, still a file error.
    errorFilenamef("", "plain %s", "message");
    errorFilenamef(nullptr, "null path");
    ASSERT_EQ(g_reports.size(), 3u);
    EXPECT_EQ(g_reports[1].text, "plain message");
    EXPECT_EQ(g_reports[1].count, 0);
    EXPECT_EQ(g_reports[2].text, "null path");

    // A flag the caller raised stays raised.
    errorSetFileFlag(true);
    // The earlier value is put back rather than false, otherwise this call would lower a flag that
    // its caller still relies on.
    errorFilenamef("a.txt", "x");
    EXPECT_TRUE(errorGetFileFlag());
    errorSetFileFlag(false);

    // With version-control lookups off the status is "UNKNOWN" and the error counts normally.
    errorSetVersionControlOffHook([] { return true; });
    errorFilenamef("a.txt", "y");
    // One report with a file, two without, one under the raised flag and this one make five, so
    // index 4 is the latest.
    ASSERT_EQ(g_reports.size(), 5u);
    EXPECT_EQ(g_reports[4].text, "File: a.txt\ny");
    EXPECT_FALSE(g_reports[4].fileFlag);
    EXPECT_GT(g_reports[4].count, 0);
}

TEST_F(Errors, ConsoleLinesForFileErrors) {
    // A duplicate prints three lines: one for each of the two files, and another for two.txt, the
    // file its report is filed under.
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        errorSetCallback([](const char*) {});
        errorLogFileError("a/b.txt");
        errorLogFileReload("a/b.txt");
        errorDuplicatef("Texture Trick", "shiny", "one.txt", "two.txt");
        return 0;
    });
    EXPECT_EQ(r.out,
              "ERRORLOG FILEERROR: a/b.txt\nERRORLOG FILERELOAD: a/b.txt\n"
              "ERRORLOG FILEERROR: one.txt\nERRORLOG FILEERROR: two.txt\nERRORLOG FILEERROR: two.txt\n");

    // The same call again in this process, since the report a handler gets in the child cannot be
    // seen here.
    errorDuplicatef("Texture Trick", "shiny", "one.txt", "two.txt");
    ASSERT_EQ(g_reports.size(), 1u);
    std::string s = kFailedStatus;
    EXPECT_EQ(g_reports[0].text, "File: two.txt"
                                 "\nDuplicate Texture Trick shiny found in:\none.txt (" + s + ") and\ntwo.txt (" +
                                     s + ")");
}

// A forked child has the handlers earlier tests installed: each child here says which it has.
void noFatalHandlers() {
    fatalErrorSetCallback(nullptr);
    errorSetLogHooks(nullptr);
}

TEST(FatalError, WithoutHandlerWaitsForOneLineAndExitsMinusOne) {
    // A Child is used rather than runChild because the test has to act between the prompt and the
    // exit. The lambda names its return type since it has no return statement: the fatal call does
    // not come back.
    vtrtest::Child child([]() -> int {
        noFatalHandlers();
        fatalErrorPrintf("cannot go on: %d", 7);
    });
    // Waiting for the prompt first makes sure that the child has reached its read before it is
    // checked and answered.
    ASSERT_TRUE(child.waitForErr("hit return to exit..\n"));
    EXPECT_TRUE(child.running());   // waiting for the line
    child.write("\n");
    vtrtest::ProcessResult r = child.finish();
    // An exit status keeps only its low eight bits, so -1 arrives as 255.
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(vtrtest::withoutSanitizerNotes(r.err), "\n\ncannot go on: 7\nhit return to exit..\n");

    // An input that ends without a line break ends the wait too.
    r = vtrtest::runChild([]() -> int {
        noFatalHandlers();
        FatalErrorf("eof");
    });
    EXPECT_EQ(r.exitCode, 255);
}

TEST(FatalError, HandlerGetsTheTextCutAt1000Characters) {
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        fatalErrorSetCallback([](const char* text) {
            // The limit of 1000 includes the terminator, which leaves 999 characters; index 998 is
            // the last one kept.
            std::printf("%zu %c", std::string(text).size(), text[998]);
            // _exit does not flush the standard streams, so without this the printed text would be
            // lost.
            std::fflush(stdout);
            _exit(3);
        });
        std::string longText(2000, 'x');
        fatalErrorPrintf("%s", longText.c_str());
    });
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "999 x");

    // A handler that returns still does not resume the caller.
    r = vtrtest::runChild([] {
        fatalErrorSetCallback([](const char*) {});
        fatalErrorFilenamef("defs/x.def", "broken %s", "badly");
        // Must not be reached. If the fatal call came back, the child would end with 0 instead of
        // 255.
        std::printf("resumed");
        return 0;
    });
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, "");
}

TEST(FatalError, FileTextIsLoggedBeforeShutdown) {
    vtrtest::ProcessResult r = vtrtest::runChild(
        []() -> int {
            // The filter accepts category 0 at level -1 only, so the expected log line also shows
            // under which category and level the text is logged. The last hook prints too, which
            // makes the order of writing and stopping visible.
            static const ErrorLogHooks hooks = {
                nullptr,
                [](int category, int level) { return category == 0 && level == -1; },
                [](int category, int, const char* text) { std::printf("log %d: %s\n", category, text); },
                [] { std::printf("log stopped\n"); },
            };
            // Has to come before errorSetLogHooks below, because it clears the log hooks as well
            // and would remove them again.
            noFatalHandlers();
            errorSetLogHooks(&hooks);
            fatalErrorFilenamef("defs/x.def", "broken %s", "badly");
        },
        "\n");
    EXPECT_EQ(r.exitCode, 255);
    // The fatal form puts an empty line between path and message, where errorFilenamef puts a
    // single break.
    std::string text = "File: defs/x.def\n\nbroken badly";
    EXPECT_EQ(vtrtest::withoutSanitizerNotes(r.err), "\n\n" + text + "\nhit return to exit..\n");
    EXPECT_EQ(r.out, "log 0: Shutting down from fatal error \"" + text + "\"\nlog stopped\n");
}

TEST(ErrorLog, StartRemovesALargeLogAndListsIgnoredPrefixes) {
    // Static, so that the lambda without captures can use it in the log hooks.
    static vtrtest::TempDir dir;
    struct Case { std::size_t size; bool kept; };
    // The limit itself is still allowed: 200000 bytes stay, one more and the old log is removed.
    for (Case c : {Case{200000, true}, Case{200001, false}}) {
        dir.write("errorLogLastRun.log", std::string(c.size, 'e'));
        vtrtest::ProcessResult r = vtrtest::runChild([] {
            static const ErrorLogHooks hooks = {[] { return dir.path().c_str(); }, nullptr, nullptr, nullptr};
            errorSetLogHooks(&hooks);
            // The hook hands out a pointer to its array and returns the number of entries, so the
            // array has to outlive the call. The entries are printed last to first.
            errorSetIgnoreListHook([](const char* const** prefixes) {
                static const char* const list[] = {"first", "second", "third"};
                *prefixes = list;
                return 3;
            });
            errorLogStart();
            return 0;
        });
        EXPECT_EQ(std::filesystem::exists(dir.file("errorLogLastRun.log")), c.kept) << c.size;
        EXPECT_EQ(r.out, "ERRORLOG STARTING IGNORE:third,second,first\n");
    }

    vtrtest::ProcessResult r = vtrtest::runChild([] {
        errorSetLogHooks(nullptr);
        errorSetIgnoreListHook([](const char* const** prefixes) {
            static const std::string big(100, 'p');
            static const char* const list[] = {big.c_str(), big.c_str()};
            *prefixes = list;
            return 2;
        });
        errorLogStart();
        return 0;
    });
    // The joined list is cut at 127 characters: 100 of one prefix, the comma and 26 of the other.
    EXPECT_EQ(r.out, "ERRORLOG STARTING IGNORE:" + std::string(100, 'p') + "," + std::string(26, 'p') + "\n");
    r = vtrtest::runChild([] {
        // No list, whatever an earlier test of this program installed.
        errorSetLogHooks(nullptr);
        errorSetIgnoreListHook(nullptr);
        errorLogStart();
        return 0;
    });
    EXPECT_EQ(r.out, "ERRORLOG STARTING IGNORE:\n");
}

TEST(ErrorLog, FileOlderThanDays) {
    vtrtest::TempDir dir;
    dir.write("f.txt", "x");
    std::string path = dir.file("f.txt");
    // With zero days a file written a moment ago already counts as old.
    EXPECT_TRUE(fileOlderThanDays(0, path.c_str()));
    EXPECT_FALSE(fileOlderThanDays(1, path.c_str()));
    // 73 hours: past three days but short of four. The extra hour keeps the result clear of the
    // boundary.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 3 + 1));
    EXPECT_TRUE(fileOlderThanDays(3, path.c_str()));
    EXPECT_FALSE(fileOlderThanDays(4, path.c_str()));
    // A negative age and a missing file both answer false, so neither makes a file look old.
    EXPECT_FALSE(fileOlderThanDays(-1, path.c_str()));
    EXPECT_FALSE(fileOlderThanDays(0, dir.file("missing").c_str()));
}

TEST(SystemErrors, TextsOfErrorCodes) {
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        winErrorPrintf(ENOENT, "OpenFile", "file.cpp", 12);
        // A code without a text of its own is printed as its number.
        winErrorPrintf(987654, "Other", "file.cpp", 13);
        return 0;
    });
    EXPECT_EQ(r.err, "OpenFile, file.cpp, 12: No such file or directory\nOther, file.cpp, 13: Error code: 987654\n");
    // Set directly before the call, since other library calls in between could change errno.
    errno = EACCES;
    EXPECT_STREQ(winLastErrorText(), "Permission denied");
}

}  // namespace
