// The installed-file check at start-up: the fast and full checks, the time rule, the registry
// values it keeps between starts, the questions, the progress display and its cancel.
#include "app/verify.h"

#include "app/verifylist.h"
#include "file/file.h"
#include "net/crypt.h"
#include "support/scopedcwd.h"
#include "support/settingsfolder.h"
#include "support/testutil.h"
#include "system/fsutil.h"
#include "system/registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fits in a signed 32-bit int, the type the registry calls take, so it survives the casts in both
// directions.
constexpr uint32_t kListTime = 1700000000;
constexpr const char* kBuild = "vtr-7";

// Scripted answers of the user and a record of what was shown.
struct Script {
    std::vector<bool> okAnswers;    // in order; OK once they run out
    std::vector<bool> yesAnswers;   // in order; No once they run out
    bool openWorks = true;
    int cancelAtUpdate = -1;        // the update (counted from 0) at which the user cancels
    // Runs from within the check, which lets a test look at the registry or change a file halfway
    // through.
    std::function<void()> atFirstUpdate;
    std::vector<std::string> events;
    int updates = 0;
    double clock = 0;
};
// The dialog functions carry no context argument, so they reach the running test's script through
// this pointer.
Script* g_script = nullptr;

// Answers are used up from the front: {false} with the default true gives false once and true from
// then on.
bool take(std::vector<bool>& answers, bool otherwise) {
    if (answers.empty()) return otherwise;
    bool answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}
bool scriptedOkCancel(const char* text) {
    g_script->events.push_back(std::string("ok/cancel: ") + text);
    // The defaults are OK here and No for the other question, so a test that scripts nothing goes
    // through the check without cancelling.
    return take(g_script->okAnswers, true);
}
bool scriptedYesNo(const char* text) {
    g_script->events.push_back(std::string("yes/no: ") + text);
    return take(g_script->yesAnswers, false);
}
bool scriptedOpen(const char* title) {
    g_script->events.push_back(std::string("open ") + title);
    return g_script->openWorks;
}
bool scriptedUpdate(uint64_t done, uint64_t total, const char* line1, const char* line2) {
    char text[256];
    std::snprintf(text, sizeof text, "update %llu/%llu [%s] [%s]", (unsigned long long)done,
                  (unsigned long long)total, line1, line2);
    g_script->events.push_back(text);
    // The hook is tested before the count goes up, so it fires at update 0 only. A test that wants
    // it again has to set updates back to 0.
    if (g_script->updates == 0 && g_script->atFirstUpdate) g_script->atFirstUpdate();
    // True asks for a cancel. The default of -1 matches no update, because the count starts at 0.
    return g_script->updates++ == g_script->cancelAtUpdate;
}
void scriptedClose() { g_script->events.push_back("close"); }
// Every look at the clock is a second later: each piece read may redraw.
double scriptedSeconds() { return g_script->clock += 1.0; }

// Matched by position. The first three entries have the same signature, so a swap would compile
// and show up only in the recorded events.
const VerifyUi kScriptedUi = {scriptedOkCancel, scriptedYesNo,  scriptedOpen,
                              scriptedUpdate,   scriptedClose, scriptedSeconds};

// Builds a list entry from the size and the MD5 digest, computed here from the test's own bytes
// and not read back from the code under test.
std::string fullLine(const std::string& bytes) {
    uint8_t digest[kCryptMD5Bytes];
    cryptMD5Init();
    cryptMD5Update(bytes.data(), bytes.size());
    cryptMD5Final(digest);
    std::string line = "Full " + std::to_string(bytes.size());
    for (int w = 0; w < 4; ++w) {
        uint32_t word = 0;
        // The digest is written as four 32-bit words with the lowest byte first: bytes 01 02 03 04
        // become 04030201.
        for (int b = 0; b < 4; ++b) word |= uint32_t(digest[w * 4 + b]) << (8 * b);
        // A space, eight digits and the ending null take 10 of the 12 bytes.
        char hex[12];
        std::snprintf(hex, sizeof hex, " %08x", word);
        line += hex;
    }
    return line;
}

struct Outcome {
    bool ok;
    bool cancelled;
    std::string out;
};

using Events = std::vector<std::string>;

const std::string kConfirm = "ok/cancel: New Patch or Repair has been detected. Vantara will now verify the files.";
const std::string kQuestion =
    "yes/no: Would you like to cancel the file verification? Doing so puts your game at risk of random "
    "crashes due to corrupted files. If you click Yes and are no longer able to run Vantara you will need to "
    "Repair this installation, which will re-verify the game data and fix any corrupted files you may have.";
const std::string kValidating = "Validating files against checksum file: \"client.chksum\"\n";

// Each test gets its own folder with two small files and a matching list, and that folder is the
// working directory. run() performs one check and returns its answer with the printed lines; the
// dialogs end up in script.events and the lasting effects in the registry.
class VerifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        fileResetForTests();
        g_script = &script;
        verifySetUi(&kScriptedUi);
        // The switches stand for a start from the launcher, "-verify" and "-noverify", in that
        // order.
        g_verifySwitches = {true, false, false};
        install("art/a.tex", "alpha");
        install("bin/b.bin", "bravo bytes");
        // The sizes are 5 and 11 bytes. Together that is less than 1 KB, which is why the progress
        // lines of these two files read 0/0.
        listFiles({{"art/a.tex", "alpha"}, {"bin/b.bin", "bravo bytes"}});
    }
    void TearDown() override {
        verifySetUi(nullptr);
        g_verifySwitches = {};
        g_script = nullptr;
        fileResetForTests();
    }

    void install(const std::string& name, const std::string& bytes) { game.write(name, bytes); }

    // Writes the list with the digests of the given contents, dated kListTime.
    void listFiles(const std::vector<std::pair<std::string, std::string>>& files,
                   const std::string& where = "client.chksum", int version = 4) {
        std::string text = "Version " + std::to_string(version) + "\nBuild " + kBuild + "\n";
        for (auto& [name, bytes] : files) text += "File " + name + "\nTime 1\n" + fullLine(bytes) + "\n";
        game.write(where, text);
        // Comes after the write, which dates the file to now; the choice between the fast and the
        // full check depends on this time.
        ASSERT_TRUE(fileSetTimes(game.file(where).c_str(), kListTime, kListTime));
    }

    Outcome run(bool verify = false) {
        testing::internal::CaptureStdout();
        Outcome r{};
        // Starts as true, so the tests that expect false also prove that validateFiles writes the
        // flag.
        r.cancelled = true;
        r.ok = validateFiles(verify, &r.cancelled);
        r.out = testing::internal::GetCapturedStdout();
        return r;
    }

    // The start-up step's answer, its lines kept off the test's output.
    static VerifyOutcome startupOutcome() {
        testing::internal::CaptureStdout();
        VerifyOutcome outcome = verifyInstalledFiles();
        testing::internal::GetCapturedStdout();
        return outcome;
    }

    // The registry as the last check left it.
    static bool stored(const char* name, int* value) { return regFindAppInt(name, value); }
    static std::string record() {
        char buffer[kRegAppStringSize];
        return regGetAppString(buffer, kLastPiggCorruptionValue);
    }

    Script script;
    vtrtest::TempDir game;
    // Members are built in the order they are declared and destroyed in reverse, so the folder has
    // to come before the member that makes it the working directory.
    vtrtest::ScopedCwd cwd{game.path()};
    vtrtest::ScopedSettingsFolder settings;
};

TEST_F(VerifyTest, NothingIsCheckedWithoutTheLauncherOrVerify) {
    g_verifySwitches = {false, false, false};
    // The damage goes unnoticed: the answer is ok, nothing is printed and no time is stored.
    install("art/a.tex", "damaged");
    Outcome r = run();
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(stored(kChecksumFileTimeValue, nullptr));
    EXPECT_TRUE(script.events.empty());
}

TEST_F(VerifyTest, TheListsTimeDecidesBetweenTheFastAndTheFullCheck) {
    struct Case { bool storedTime; int64_t shift; bool full; };
    // The stored time is the list's time plus the shift. A difference of exactly 0 or 3600 seconds
    // either way counts as unchanged. It is not a range: 1 and -3599 lie within the hour and still
    // lead to the full check.
    const Case cases[] = {
        {true, 0, false},
        {true, 3600, false},    // a daylight-saving change
        {true, -3600, false},
        {true, 1, true},
        {true, 7200, true},
        {true, -3599, true},
        {false, 0, true},       // the first start: no time stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shift) + (c.storedTime ? "" : " (none stored)"));
        script.events.clear();
        if (c.storedTime)
            regSetAppInt(int(uint32_t(int64_t(kListTime) + c.shift)), kChecksumFileTimeValue);
        else
            regDeleteAppValue(kChecksumFileTimeValue);
        Outcome r = run();
        EXPECT_TRUE(r.ok);
        EXPECT_FALSE(r.cancelled);
        if (c.full) {
            EXPECT_EQ(r.out, kValidating + "Full validation succeeded.\n");
            ASSERT_FALSE(script.events.empty());
            EXPECT_EQ(script.events.front(), kConfirm);
        } else {
            EXPECT_EQ(r.out, kValidating + "Fast validation succeeded.\n");
            EXPECT_TRUE(script.events.empty());
        }
        int value = 0;
        ASSERT_TRUE(stored(kChecksumFileTimeValue, &value));
        // After either check the list's own time is stored, so one that was an hour off is
        // corrected to 1700000000.
        EXPECT_EQ(uint32_t(value), kListTime);
    }
    EXPECT_EQ(record(), "");   // success writes no corruption record
}

TEST_F(VerifyTest, AWrongSizeFailsTheFastCheckWithoutAnyDialog) {
    // Equal to the list's time, so the sizes are all that gets compared.
    regSetAppInt(int(kListTime), kChecksumFileTimeValue);
    struct Case { const char* change; const char* contents; const char* message; };
    const Case cases[] = {
        {"bin/b.bin", "bravo byte",
         "Validation failed due to size mismatch for file \"bin/b.bin\":  expected 11, got 10\n"},
        {"art/a.tex", nullptr,
         "Validation failed due to size mismatch for file \"art/a.tex\":  expected 5, got 0\n"},
    };
    for (const Case& c : cases) {
        // Both files are restored first, so each case has only its own damage. Removing a file
        // gives a size of 0, which is reported like any other mismatch.
        install("art/a.tex", "alpha");
        install("bin/b.bin", "bravo bytes");
        if (c.contents)
            install(c.change, c.contents);
        else
            std::filesystem::remove(game.file(c.change));
        Outcome r = run();
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.cancelled);
        EXPECT_EQ(r.out, kValidating + c.message + "Fast validation FAILED!\n");
        EXPECT_TRUE(script.events.empty());
        // The corruption record holds the name from the list's Build line.
        EXPECT_EQ(record(), kBuild);
        int value = 0;
        ASSERT_TRUE(stored(kChecksumFileTimeValue, &value));
        EXPECT_EQ(uint32_t(value), kListTime);   // a failure stores no time
    }
}

TEST_F(VerifyTest, AnEmptyListedFileMayBeMissing) {
    // The missing file counts as size 0, which is just what the list expects, so it passes.
    listFiles({{"art/a.tex", "alpha"}, {"logs/empty.txt", ""}});
    Outcome r = run(true);
    EXPECT_TRUE(r.ok) << r.out;
    EXPECT_EQ(r.out, kValidating + "Full validation succeeded.\n");
}

TEST_F(VerifyTest, VerifyAlwaysRunsTheFullCheckAndNeverWritesTheRecord) {
    g_verifySwitches = {false, true, false};
    regSetAppInt(int(kListTime), kChecksumFileTimeValue);
    EXPECT_EQ(startupOutcome(), VerifyOutcome::Passed);
    // The stored time alone would have chosen the fast check, which shows no dialogs. The events
    // prove that the full one ran.
    EXPECT_FALSE(script.events.empty());

    // Still 11 bytes, so the size comparison passes and only the digest can tell the difference.
    install("bin/b.bin", "bravo BYTES");   // same size, other bytes
    Outcome r = run(true);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.out, kValidating + "Validation failed due to checksum mis-match for file \"bin/b.bin\"\n"
                                   "Full validation FAILED!\n");
    EXPECT_EQ(record(), "");
    EXPECT_EQ(startupOutcome(), VerifyOutcome::Failed);

    // From the launcher the same damage is recorded under the build's name.
    g_verifySwitches = {true, false, false};
    // Without a stored time the launcher's start takes the full check too. The fast one would pass
    // this damage, since the size is right.
    regDeleteAppValue(kChecksumFileTimeValue);
    EXPECT_FALSE(run().ok);
    EXPECT_EQ(record(), kBuild);
}

TEST_F(VerifyTest, TheFullCheckReadsEveryFileInPiecesAndShowsItsProgress) {
    // The list in the data folder still names files by their place in the client's folder.
    std::filesystem::create_directories(game.file("data"));
    std::string big(kVerifyReadPiece * 2 + 1000, '\0');
    // The first term alone would repeat after 256 bytes; the second shifts the pattern from one
    // 4096-byte block to the next.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 4096);
    install("art/big.tex", big);
    // Removed so that the copy under data/ is the only list to be found.
    std::filesystem::remove(game.file("client.chksum"));
    listFiles({{"art/a.tex", "alpha"}, {"art/big.tex", big}}, "data/client.chksum");
    fileResetForTests();

    Outcome r = run();
    EXPECT_TRUE(r.ok) << r.out;
    // Progress is counted in whole KB, rounded down. With pieces of 1 MiB the total is 5 + 2 *
    // 1048576 + 1000 = 2098157 bytes, shown as 2048.
    const std::string totalKb = std::to_string((big.size() + 5) / 1024);
    // A blank update comes right after the display opens, then one for each piece read. The 5
    // bytes of the first file still show as 0, and the big file takes two full pieces and a rest.
    EXPECT_EQ(script.events, Events({
                                 kConfirm,
                                 "open Verifying Files",
                                 "update 0/" + totalKb + " [] []",
                                 "update 0/" + totalKb + " [Processing file 1 / 2] [art/a.tex]",
                                 "update 1024/" + totalKb + " [Processing file 2 / 2] [art/big.tex]",
                                 "update 2048/" + totalKb + " [Processing file 2 / 2] [art/big.tex]",
                                 "update " + totalKb + "/" + totalKb + " [Processing file 2 / 2] [art/big.tex]",
                                 "close",
                             }));
    int value = 0;
    ASSERT_TRUE(stored(kChecksumFileTimeValue, &value));
    EXPECT_EQ(uint32_t(value), kListTime);
}

TEST_F(VerifyTest, CancellingAtTheFirstBoxStoresTheTimeSoTheNextStartIsFast) {
    script.okAnswers = {false};
    script.yesAnswers = {true};
    Outcome r = run();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.out, kValidating + "Full validation cancelled.\n");
    // The question follows the first box at once; the progress display is not opened.
    EXPECT_EQ(script.events, Events({kConfirm, kQuestion}));
    EXPECT_EQ(record(), std::string(kBuild) + " [SKIPPED]");
    EXPECT_EQ(startupOutcome(), VerifyOutcome::Passed);   // the fast path now
    // No new event was recorded, so the second start asked nothing.
    EXPECT_EQ(script.events.size(), 2u);

    // Cancel and then No goes on with the check.
    regDeleteAppValue(kChecksumFileTimeValue);
    script.events.clear();
    script.okAnswers = {false};
    script.yesAnswers = {false};
    r = run();
    EXPECT_TRUE(r.ok);
    // Stops the test before the indexing below could run past the end.
    ASSERT_GE(script.events.size(), 3u);
    EXPECT_EQ(script.events[1], kQuestion);
    EXPECT_EQ(script.events[2], "open Verifying Files");
}

TEST_F(VerifyTest, CancelInTheProgressDisplayAsksAgain) {
    // Yes: the check stops as cancelled, with the display closed once.
    script.cancelAtUpdate = 1;
    script.yesAnswers = {true};
    Outcome r = run();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.out, kValidating + "Full validation cancelled.\n");
    // The display closes before the question appears, and file 2 is not reached.
    EXPECT_EQ(script.events, Events({kConfirm, "open Verifying Files", "update 0/0 [] []",
                                     "update 0/0 [Processing file 1 / 2] [art/a.tex]", "close", kQuestion}));
    EXPECT_EQ(record(), std::string(kBuild) + " [SKIPPED]");

    // No: the display opens again and the check goes on to the end.
    regDeleteAppValue(kChecksumFileTimeValue);
    // Also sets the update count back to 0, so that 1 means the same update again. No answer is
    // scripted, so the question gets the default No. The object is assigned in place, which keeps
    // g_script valid.
    script = Script{};
    script.cancelAtUpdate = 1;
    r = run();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, kValidating + "Full validation succeeded.\n");
    // After the display reopens there is no blank update and file 1 is not read again; the check
    // goes on with file 2.
    EXPECT_EQ(script.events, Events({kConfirm, "open Verifying Files", "update 0/0 [] []",
                                     "update 0/0 [Processing file 1 / 2] [art/a.tex]", "close", kQuestion,
                                     "open Verifying Files", "update 0/0 [Processing file 2 / 2] [bin/b.bin]",
                                     "close"}));
}

TEST_F(VerifyTest, WithoutAProgressDisplayTheFullCheckIsCancelled) {
    script.openWorks = false;
    Outcome r = run();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.out, kValidating + "Failed to initialize progress dialog, aborting full verify\n"
                                   "Full validation cancelled.\n");
    EXPECT_EQ(startupOutcome(), VerifyOutcome::Passed);   // the time was stored
}

TEST_F(VerifyTest, TheLaunchersRequestForcesOneFullCheck) {
    regSetAppInt(int(kListTime), kChecksumFileTimeValue);
    regSetAppInt(1, kVerifyOnNextUpdateValue);
    int timeDuringCheck = -1;
    // Reads the registry while the check is running, between the request being taken and the
    // result being stored.
    script.atFirstUpdate = [&] { stored(kChecksumFileTimeValue, &timeDuringCheck); };
    Outcome r = run();
    EXPECT_TRUE(r.ok);
    // The stored time matches the list, so only the request can have led to the full check.
    EXPECT_EQ(r.out, kValidating + "Full validation succeeded.\n");
    EXPECT_EQ(timeDuringCheck, 0);   // an interrupted check runs again next time
    EXPECT_FALSE(stored(kVerifyOnNextUpdateValue, nullptr));
    int value = 0;
    ASSERT_TRUE(stored(kChecksumFileTimeValue, &value));
    EXPECT_EQ(uint32_t(value), kListTime);

    // Asked once only.
    script.events.clear();
    EXPECT_TRUE(run().ok);
    EXPECT_TRUE(script.events.empty());

    // With "-verify" the stored time is left alone while the check runs.
    regSetAppInt(0, kVerifyOnNextUpdateValue);   // any number asks
    timeDuringCheck = -1;
    // The hook fires only at update 0, so the count has to start over for the second look.
    script.updates = 0;
    EXPECT_TRUE(run(true).ok);
    // In the launcher's run above the same look found 0.
    EXPECT_EQ(uint32_t(timeDuringCheck), kListTime);
    EXPECT_FALSE(stored(kVerifyOnNextUpdateValue, nullptr));
}

TEST_F(VerifyTest, AnUnreadableListFailsAndIsRecordedAsFailedVersion) {
    struct Case { const char* name; std::function<void()> make; std::string message; };
    // The version 3 list has a Build line and is still recorded as "FailedVersion", so the build's
    // name is not used once the list is refused. Opening a pipe for reading normally waits for a
    // writer, so a list that is a pipe has to be turned down like a missing one.
    const Case cases[] = {
        {"version 3", [&] { listFiles({{"art/a.tex", "alpha"}}, "client.chksum", 3); },
         "Failed to parse checksum file: got version 3, expected version 4\n"},
        {"malformed", [&] { game.write("client.chksum", "Version 4\nFull 1 0 0 0 0\n"); },
         "Failed to parse checksum file: line 2: \"Full\" before any \"File\"\n"},
        {"missing", [&] { std::filesystem::remove(game.file("client.chksum")); },
         "Failed to open \"client.chksum\" file for calculating checksum!\n"},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(game.file("client.chksum").c_str(), 0600), 0); },
         "Failed to open \"client.chksum\" file for calculating checksum!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(game.file("client.chksum"));
        c.make();
        fileResetForTests();
        // Blanked so that each case has to write the record itself and cannot pass on the one
        // before.
        regSetAppString("", kLastPiggCorruptionValue);
        Outcome r = run();
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.cancelled);
        // No time is stored, but without a usable list the check ends as a fast one and no dialog
        // is shown.
        EXPECT_EQ(r.out, kValidating + c.message + "Fast validation FAILED!\n");
        EXPECT_EQ(record(), "FailedVersion");
        EXPECT_TRUE(script.events.empty());
    }
}

TEST_F(VerifyTest, NoVerifySkipsTheCheckAsACancel) {
    g_verifySwitches = {true, false, true};
    regSetAppInt(int(kListTime), kChecksumFileTimeValue);
    install("art/a.tex", "damaged");
    Outcome r = run();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.out, "Skipping verify step due to -noverify command line option\nFast validation cancelled.\n");
    // The list was not read, so there is no build name to record and "FailedVersion" takes its
    // place.
    EXPECT_EQ(record(), "FailedVersion [SKIPPED]");
    int value = -1;
    ASSERT_TRUE(stored(kChecksumFileTimeValue, &value));
    // The 0 replaces the matching time. It is neither the list's time nor an hour off it, so a
    // later start without the switch takes the full check.
    EXPECT_EQ(value, 0);   // the list was not looked at
    EXPECT_EQ(startupOutcome(), VerifyOutcome::Cancelled);
    EXPECT_TRUE(script.events.empty());
}

TEST_F(VerifyTest, PipesAndFilesThatShrinkNeverHoldTheCheckUp) {
    // A listed pipe is no installed file: it counts as missing, and is never opened.
    std::filesystem::remove(game.file("bin/b.bin"));
    ASSERT_EQ(mkfifo(game.file("bin/b.bin").c_str(), 0600), 0);
    Outcome r = run();
    EXPECT_FALSE(r.ok);
    // No time is stored here, yet the run ends as "Fast": the sizes are compared first, and a
    // mismatch ends the check before the full one begins.
    EXPECT_EQ(r.out, kValidating + "Validation failed due to size mismatch for file \"bin/b.bin\":  expected 11, "
                                   "got 0\nFast validation FAILED!\n");

    // A file cut short after the size check fails as a failed read.
    std::filesystem::remove(game.file("bin/b.bin"));
    install("bin/b.bin", "bravo bytes");
    // The first update comes before any file is read, so the size comparison has seen 11 bytes and
    // the read finds only 4. That is reported as a failed calculation, not as a wrong checksum.
    script.atFirstUpdate = [&] { std::filesystem::resize_file(game.file("bin/b.bin"), 4); };
    r = run(true);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.out, kValidating + "Validation failed due to checksum calculation failure for file \"bin/b.bin\"\n"
                                   "Full validation FAILED!\n");
    // The display is closed on the failing path as well.
    EXPECT_EQ(script.events.back(), "close");
}

}  // namespace
