// Version comparison, the clipboard's text form and hooks, the program's own version and paths,
// memory figures, and the named-mapping retries with their messages and delays.
#include "system/sysinfo.h"

#include "platform/shm.h"
#include "support/errorcapture.h"
#include "support/shmscope.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(SysInfo, CompareVersionStrings) {
    // These strings must outlive the table, which keeps only their c_str() pointers.
    const std::string dotsThenOne = std::string(kVersionCompareMax, '.') + "1";  // the 1 is cut off
    const std::string dotsThenTwo = std::string(kVersionCompareMax, '.') + "2";
    // "0." and 508 zeros make 510 characters, and the next '0' is the 511th. The ".9" and ".1"
    // that tell the two strings apart lie past the cut, so they compare as equal.
    const std::string longA =
        "0." + std::string(508, '0') + "0.9";  // cut after its 511th character
    const std::string longB = "0." + std::string(508, '0') + "0.1";
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Parts compare as numbers, so 10 beats 9. When the shared parts are equal the version with
    // more parts wins, even if the extra part is 0. A null first version ranks below "0", just as
    // an empty one ranks below "1".
    const Case cases[] = {
        {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},
        {"1.2", "1.2.0", -1},
        {"1.2.0", "1.2", 1},
        {"2.5.0.17", "2.5.0.17", 0},
        {"", "", 0},
        {"", "1", -1},
        {nullptr, "0", -1},
        {"1..2", "1.2", 0},    // empty parts do not count
        {"1.beta", "1.0", 0},  // a part that is no number counts as 0
        {"3", "2.99", 1},
        {"99999999999999999999.1", "1", 1},  // too large for a number: the largest, no overflow
        {longA.c_str(), longB.c_str(), 0},
        {dotsThenOne.c_str(), dotsThenTwo.c_str(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareVersionStrings(c.a, c.b), c.expected)
            << (c.a ? c.a : "(null)") << " vs " << c.b;
    }
}

TEST(SysInfo, ClipboardFormTurnsEveryLineFeedIntoCarriageReturnLineFeed) {
    struct Case {
        const char* text;
        const char* form;
    };
    // A carriage return already in the text is not looked at, so "\r\n" becomes "\r\r\n".
    // Converting a text twice would therefore double its carriage returns.
    const Case cases[] = {
        {"first\nsecond", "first\r\nsecond"},
        {"", ""},
        {"\n\n", "\r\n\r\n"},
        {"keeps\r\nits own", "keeps\r\r\nits own"},
        {"no line feed", "no line feed"},
    };
    for (const Case& c : cases) {
        // The result is a heap copy that the caller owns and releases with std::free.
        char* form = textToClipboardForm(c.text);
        ASSERT_NE(form, nullptr);
        EXPECT_STREQ(form, c.form);
        std::free(form);
    }
    EXPECT_EQ(textToClipboardForm(nullptr), nullptr);
}

// The hooks are plain function pointers without a context argument, so the fakes keep their state
// in globals.
std::string g_placed;
const char* g_offered = nullptr;
int g_freed = 0;
bool fakeSet(const char* text) {
    g_placed = text;
    return true;
}
// Returns a fresh strdup copy, which must go back through fakeFree. Null stands for an empty
// clipboard.
char* fakeGet() {
    return g_offered ? strdup(g_offered) : nullptr;
}
void fakeFree(char* text) {
    ++g_freed;
    std::free(text);
}
const ClipboardHooks kFakeClipboard = {fakeSet, fakeGet, fakeFree};

TEST(SysInfo, TheClipboardWorksThroughTheInstalledHooksOnly) {
    // Installing null removes the hooks; copying then does nothing and pasting gives null.
    setClipboardHooks(nullptr);
    winCopyToClipboard("ignored");
    EXPECT_EQ(winPasteFromClipboard(), nullptr);

    setClipboardHooks(&kFakeClipboard);
    winCopyToClipboard("two\nlines");
    EXPECT_EQ(g_placed, "two\r\nlines");
    // A null text must not reach the set hook, so the text placed earlier is still there.
    winCopyToClipboard(nullptr);
    EXPECT_EQ(g_placed, "two\r\nlines");

    g_offered = "pasted text";
    const char* pasted = winPasteFromClipboard();
    ASSERT_NE(pasted, nullptr);
    EXPECT_STREQ(pasted, "pasted text");
    g_offered = "second";
    EXPECT_STREQ(winPasteFromClipboard(), "second");
    // Two successful pastes took two copies from fakeGet, and both have gone through fakeFree by
    // now.
    EXPECT_EQ(g_freed, 2);  // every copy handed over is given back
    g_offered = nullptr;
    EXPECT_EQ(winPasteFromClipboard(), nullptr);
    // The hooks are process-wide, so they are removed before other tests run.
    setClipboardHooks(nullptr);
}

TEST(SysInfo, OnlyTheRunningProgramHasAFileVersion) {
    const char* exe = getExecutablePath();
    ASSERT_NE(exe[0], '\0');
    EXPECT_EQ(access(exe, X_OK), 0);
    struct Case {
        int parts;
        const char* expected;
    };
    // One to three parts shorten the version from the right; the out-of-range requests 0 and 7
    // give all four parts.
    const Case cases[] = {{1, "1"},       {2, "1.0"},     {3, "1.0.0"},
                          {4, "1.0.0.0"}, {0, "1.0.0.0"}, {7, "1.0.0.0"}};
    for (const Case& c : cases) {
        const char* version = getFileVersion(exe, c.parts);
        ASSERT_NE(version, nullptr) << c.parts;
        EXPECT_STREQ(version, c.expected) << c.parts;
    }
    EXPECT_STREQ(getExecutableVersion(3), "1.0.0");
    // An existing file that is not the running program gives null, as does a null path.
    EXPECT_EQ(getFileVersion("/bin/sh", 4), nullptr);
    EXPECT_EQ(getFileVersion(nullptr, 4), nullptr);

    char dir[kExecutablePathSize];
    getExecutableDir(dir, sizeof dir);
    std::string path = exe;
    // The directory ends before the last slash and does not include it.
    EXPECT_EQ(std::string(dir), path.substr(0, path.rfind('/')));

    // gethostname need not store a terminator when it cuts a long name. The zeroed array and the
    // size reduced by one keep the last byte zero.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_STREQ(getComputerName(), host);
}

TEST(SysInfo, MemoryFiguresArePlausible) {
    uint64_t total = 0, available = 0;
    getPhysicalMemory(&total, &available);
    EXPECT_GT(total, 0u);
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, total);
    // Either figure may be left out by passing null; here both are.
    getPhysicalMemory(nullptr, nullptr);
    EXPECT_GT(getProcessMemoryUsage(), 0u);
    // The test program's own image alone is larger than a page.
    EXPECT_GT(getImageMemorySize(), 4096u);
}

// Collects the requested delays in place of waiting, so the retry tests finish without real
// pauses.
std::vector<uint32_t> g_sleeps;
void recordSleep(uint32_t ms) {
    g_sleeps.push_back(ms);
}

// Installs the recording sleep for one scope, starting from an empty list. The destructor puts the
// default back even when a failed ASSERT leaves the test early.
struct RetryClock {
    RetryClock() {
        g_sleeps.clear();
        sysinfoSetRetrySleep(recordSleep);
    }
    ~RetryClock() { sysinfoSetRetrySleep(nullptr); }
};

// Expects one delay for each try, the last included, each in the half-open range from the base
// delay up to base plus jitter. A failed ASSERT here leaves just this helper, not the calling
// test.
void expectRetryDelays() {
    ASSERT_EQ(g_sleeps.size(), size_t(kMappingTries));
    for (uint32_t ms : g_sleeps) {
        EXPECT_GE(ms, kMappingRetryDelayMs);
        EXPECT_LT(ms, kMappingRetryDelayMs + kMappingRetryJitterMs);
    }
}

TEST(SysInfo, MappingFailuresAreRetriedFiveTimesAboutASecondApartThenReported) {
    vtrtest::ScopedSharedMemory scope;
    RetryClock clock;
    vtrtest::ErrorCapture errors;
    // Holding this object keeps the name in use, so each later attempt to create it fails with
    // "File exists".
    ShmObject* taken = shmCreate("MemMapFile_taken", 4096);
    ASSERT_NE(taken, nullptr);

    testing::internal::CaptureStdout();
    EXPECT_EQ(createFileMappingRetry(4096, "MemMapFile_taken", false), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    // The count printed is what remains after the failed try, so it runs from kMappingTries - 1
    // down to 0.
    for (int left = kMappingTries - 1; left >= 0; --left) {
        std::string line =
            "Failed to map file MemMapFile_taken, trying again in 1 second. Tries Left = " +
            std::to_string(left) + "\n";
        EXPECT_NE(out.find(line), std::string::npos) << out;
    }
    expectRetryDelays();
    // The tries speak on the console, but only one error is reported for the whole series.
    ASSERT_EQ(errors.count(), 1u);
    EXPECT_TRUE(errors.saw(
        "Failed to map file MemMapFile_taken. Windows system error message: File exists"));

    // Quiet: the same tries, without a word.
    g_sleeps.clear();
    // Forgets the error from the loud run, so that the zero count below speaks for the quiet run
    // alone.
    errors.clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(createFileMappingRetry(4096, "MemMapFile_taken", true), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    expectRetryDelays();
    EXPECT_EQ(errors.count(), 0u);

    // Opening always speaks.
    g_sleeps.clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(openFileMappingRetry("MemMapFile_absent"), nullptr);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed to open map of file MemMapFile_absent, trying again in 1 second. "
                       "Tries Left = 0\n"),
              std::string::npos);
    expectRetryDelays();
    EXPECT_TRUE(errors.saw(
        "Failed to map file MemMapFile_absent. Windows system error message: No such file"));

    // A view that cannot land where it must.
    void* first = mapViewOfFileRetry(taken, "MemMapFile_taken", 0, false);
    ASSERT_NE(first, nullptr);
    g_sleeps.clear();
    testing::internal::CaptureStdout();
    // The address asked for is already occupied by the first view, so no try can succeed. Passing
    // 0 above left the choice of address open.
    EXPECT_EQ(mapViewOfFileRetry(taken, "MemMapFile_taken", uintptr_t(first), false), nullptr);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed to map view of file MemMapFile_taken, trying again in 1 second. "
                       "Tries Left = 4\n"),
              std::string::npos);
    expectRetryDelays();
    shmUnmap(first);
    shmClose(taken);
}

TEST(SysInfo, MappingsThatWorkAtOnceNeitherWaitNorSpeak) {
    vtrtest::ScopedSharedMemory scope;
    RetryClock clock;
    // One capture spans all three calls, so a single empty string shows that none of them printed.
    testing::internal::CaptureStdout();
    ShmObject* made = createFileMappingRetry(8192, "MemMapFile_fine", false);
    ASSERT_NE(made, nullptr);
    ShmObject* opened = openFileMappingRetry("MemMapFile_fine");
    ASSERT_NE(opened, nullptr);
    void* view = mapViewOfFileRetry(opened, "MemMapFile_fine", 0, false);
    EXPECT_NE(view, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(g_sleeps.empty());
    // The view is released first, then the opened handle, then the one that created the object.
    shmUnmap(view);
    shmClose(opened);
    shmClose(made);
}

TEST(SysInfo, ThereIsNoConsoleWindowToFind) {
    EXPECT_EQ(getConsoleWindow(), nullptr);
    // With no window to act on, these two calls need only return.
    hideConsoleWindow();
    showConsoleWindow();
}

}  // namespace
