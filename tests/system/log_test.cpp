// The log module: categories and their line format, options and callbacks, named-log lines,
// file names, rotation, dropped messages, date-named files, idle closing and sorted blocks
// under an injected clock; and, in fresh processes, the ring's item accounting and filler, its
// size setting, the bounded shutdown with a writer stuck on a full pipe, fatal errors and
// interrupts.
#include "system/log.h"

#include "platform/clock.h"
#include "net/rsa.h"
#include "platform/process.h"
#include "platform/threadid.h"
#include "support/errorcapture.h"
#include "support/testutil.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/timing.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Splits at line ends. A line end that closes the text adds no empty last line, but an empty line
// inside is kept: "a\n\nb\n" gives "a", "", "b", and an empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The text after the "YYMMDD HH:MM:SS <level> " of each category line.
std::vector<std::string> categoryTexts(const std::string& text) {
    // The level may be negative, as crash details use -1, and the text may be empty, so a message
    // of nothing but a line end still counts as well formed.
    static const std::regex line(R"(^\d{6} \d\d:\d\d:\d\d -?\d+ (.*)$)");
    std::vector<std::string> texts;
    for (const std::string& l : splitLines(text)) {
        std::smatch m;
        // A line without the stamp is kept and marked instead of skipped, so a comparison with
        // expected texts fails and shows the odd line.
        texts.push_back(std::regex_match(l, m, line) ? m[1].str() : "<malformed> " + l);
    }
    return texts;
}

// The text of a gzip file, member after member; a member still being written ends where its
// last flush did.
std::string gunzip(const std::string& path) {
    std::string packed = vtrtest::readFile(path);
    std::string text;
    z_stream zs{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return {};
    zs.next_in = reinterpret_cast<Bytef*>(packed.data());
    zs.avail_in = uInt(packed.size());
    char buf[4096];
    while (zs.avail_in > 0) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof(buf);
        int rc = inflate(&zs, Z_NO_FLUSH);
        text.append(buf, sizeof(buf) - zs.avail_out);
        if (rc == Z_STREAM_END) {
            // The reset keeps next_in and avail_in, so the next round starts on the member that
            // follows directly in the file.
            inflateReset(&zs);
            continue;
        }
        // An error ends the loop, but the text unpacked up to that point is still returned.
        if (rc != Z_OK) break;
    }
    inflateEnd(&zs);
    return text;
}

// Polls about once a millisecond of real time for at least five seconds, then asks one last time.
// It sleeps on the standard library's clock, so an injected test clock neither shortens nor
// stretches the wait.
bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

std::vector<std::string> folderFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no particular order, so they are sorted before tests
    // compare them with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Every test starts with the writer stopped and its own log folder.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stopping the writer first means the default file and folder change while no writer is at
        // work. A writer that an earlier test left stuck fails the new test right here.
        ASSERT_EQ(logShutdown(), 0);
        logSetDefaultFile("default.log");
        logInit(dir_.path().c_str());
        // The folder is taken from the log module, not from dir_, because it comes back with its
        // closing separator.
        folder_ = logGetDir();
    }
    void TearDown() override {
        // The writer stops before the callback, date mode and rotation size go back to their
        // defaults, so what the test queued is still written under the test's own settings. These
        // settings outlive the fixture and would otherwise reach the next test.
        EXPECT_EQ(logShutdown(), 0);
        logSetCallback(nullptr);
        logSetDateMode(false);
        logSetRotateBytes(kLogRotateBytes);
    }
    // Plain joining works because folder_ ends with a separator.
    std::string path(const std::string& name) const { return folder_ + name; }
    std::string read(const std::string& name) const { return vtrtest::readFile(path(name)); }
    // Messages are written by another thread, so a file is complete only after a flush. Reading
    // without one may miss the last lines.
    std::string flushed(const std::string& name) const {
        logFlush();
        return read(name);
    }

    vtrtest::TempDir dir_;
    std::string folder_;
};

TEST_F(LogTest, AFullPathNameIsTheFolderItself) {
    EXPECT_EQ(folder_, dir_.path() + "/");
    logInit((dir_.path() + "/").c_str());
    EXPECT_EQ(std::string(logGetDir()), dir_.path() + "/");   // no second separator
    logInit((dir_.path() + "/made/on/disk").c_str());
    EXPECT_TRUE(fs::is_directory(dir_.path() + "/made/on/disk"));
    // Returns to the folder the test began with, after the detour through the deeper one.
    logInit(dir_.path().c_str());
}

TEST_F(LogTest, CategoriesWriteLevelZeroAndBelowToFilesOfTheirNames) {
    struct Case {
        int category, level;
        bool enabled;
    };
    // Levels of zero and below are enabled, levels above are not. The last two rows are the
    // numbers just outside the categories, the count itself and -1, which must count as disabled
    // and write nothing.
    const Case cases[] = {
        {kLogCrashDetails, -1, true}, {kLogPackets, 0, true},    {kLogSzeRewards, 0, true},
        {kLogTurnstile, 1, false},    {kLogError, 5, false},     {kLogCategoryCount, 0, false},
        {-1, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logIsEnabled(c.category, c.level), c.enabled) << c.category << " at " << c.level;
        // The message holds the category's number, so the check of packets.log below also pins
        // kLogPackets to 6.
        logWrite(c.category, c.level, 0, ("category " + std::to_string(c.category) + "\n").c_str());
    }
    logFlush();
    // The complete listing also shows that the four disabled writes made no file, not even an
    // empty one.
    EXPECT_EQ(folderFiles(folder_), (std::vector<std::string>{"crashDetails.log", "packets.log", "sze_rewards.log"}));
    EXPECT_EQ(categoryTexts(read("packets.log")), std::vector<std::string>{"category 6"});
    // The whole file must match, so this allows exactly one line and requires the level to be
    // printed with its sign.
    EXPECT_TRUE(std::regex_match(read("crashDetails.log"), std::regex(R"(\d{6} \d\d:\d\d:\d\d -1 category 0\n)")))
        << read("crashDetails.log");
}

TEST_F(LogTest, OptionsPrintOnStandardErrorAndDropRepeatedTexts) {
    testing::internal::CaptureStderr();
    logWrite(kLogDebug, 0, kLogOptionOnce, "said once\n");
    logWrite(kLogDebug, 0, kLogOptionOnce, "said once\n");
    // The once option goes by the text and not by the place of the call, so a different wording
    // passes.
    logWrite(kLogDebug, 0, kLogOptionOnce, "said once, differently\n");
    logWrite(kLogDebug, 0, kLogOptionStderr, "on stderr too\n");
    logWrite(kLogDebug, 1, kLogOptionStderr, "disabled and quiet\n");
    // This option prints even at a disabled level, but the message still stays out of debug.log,
    // as the list of expected texts shows.
    logWrite(kLogDebug, 1, kLogOptionStderrAlways, "disabled but loud\n");
    // The flush comes before the capture ends, so whatever is printed on the way to the files is
    // in the captured text too.
    logFlush();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(categoryTexts(read("debug.log")),
              (std::vector<std::string>{"said once", "said once, differently", "on stderr too"}));
    EXPECT_NE(err.find("on stderr too\n"), std::string::npos);
    EXPECT_NE(err.find("disabled but loud\n"), std::string::npos);
    EXPECT_EQ(err.find("disabled and quiet"), std::string::npos);
    // The once option by itself prints nothing on standard error.
    EXPECT_EQ(err.find("said once"), std::string::npos);
}

// The callback is a plain function without a context argument, so it records into a global, which
// the test clears before use.
std::vector<std::pair<int, std::string>> g_callbackSeen;
void recordCallback(int category, const char* text) { g_callbackSeen.emplace_back(category, text); }

TEST_F(LogTest, ACallbackTakesMessagesInsteadOfTheFileUnlessBothAreAskedFor) {
    g_callbackSeen.clear();
    logSetCallback(recordCallback);
    logWrite(kLogChat, 0, 0, "callback only\n");
    logWrite(kLogChat, 0, kLogOptionAlwaysFile, "callback and file\n");
    // A disabled level reaches neither the callback nor the file, even with the file option set.
    logWrite(kLogChat, 1, kLogOptionAlwaysFile, "disabled\n");
    EXPECT_EQ(categoryTexts(flushed("chat.log")), std::vector<std::string>{"callback and file"});
    // The callback gets the bare text with its line end, without the stamp that the file line
    // carries.
    EXPECT_EQ(g_callbackSeen, (std::vector<std::pair<int, std::string>>{{kLogChat, "callback only\n"},
                                                                         {kLogChat, "callback and file\n"}}));
}

TEST_F(LogTest, PrintfEndsEveryMessageWithOneLineEnd) {
    // Long enough to show that a formatted message is not cut at a small fixed buffer size.
    std::string longText(3000, 'L');
    logPrintf(kLogBug, 0, 0, "no end %d", 1);
    logPrintf(kLogBug, 0, 0, "has end %d\n", 2);
    logPrintf(kLogBug, 0, 0, "%s", longText.c_str());
    // An empty text still makes a line: the stamp followed by nothing.
    logPrintf(kLogBug, 0, 0, "%s", "");
    EXPECT_EQ(categoryTexts(flushed("bug.log")), (std::vector<std::string>{"no end 1", "has end 2", longText, ""}));
}

TEST_F(LogTest, NamedLinesCarryTheDateTheProcessAndARunningLineNumber) {
    std::string longText(5000, 'N');
    logNamedPrintf("named.log", "first %s", "line");
    logNamedPrintf("named", "%s", longText.c_str());   // ".log" or not, the same file
    logNamedPrintf("named.log", "two\nlines %d", 2);  // holds a line end: none is added
    logNamedPrintf(nullptr, "to the default file");
    logFlush();

    // "MM-DD-YYYY HH:MM:SS", the process id in 5 columns, the line number in 6, the text.
    static const std::regex date(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d )");
    char pid[32];
    // The width of five is a minimum, so a longer process id widens the column. The checks below
    // therefore use the length of this string instead of a fixed six.
    std::snprintf(pid, sizeof(pid), "%5d ", int(processCurrentId()));
    std::string text = read("named.log");
    ASSERT_EQ(text.substr(text.size() - 8), "\nlines 2") << text;
    std::vector<std::string> lines = splitLines(text);
    // Three messages make four lines, because the third one holds a line end. Only its first half
    // has a stamp, so the loop below takes just the first three.
    ASSERT_EQ(lines.size(), 4u) << text;
    std::vector<int> numbers;
    std::vector<std::string> texts;
    for (const std::string& l : {lines[0], lines[1], lines[2]}) {
        // The date part is 10 characters, a space, 8 for the time and another space, 20 in all.
        ASSERT_TRUE(std::regex_match(l.substr(0, 20), date)) << l;
        std::string rest = l.substr(20);
        ASSERT_EQ(rest.substr(0, std::strlen(pid)), pid) << l;
        rest = rest.substr(std::strlen(pid));
        ASSERT_GT(rest.size(), 6u);
        EXPECT_EQ(rest[6], ' ') << l;
        // The number stands right-aligned in six columns. stoi skips the blanks before it, and the
        // text begins after the separating space, at index 7.
        numbers.push_back(std::stoi(rest.substr(0, 6)));
        texts.push_back(rest.substr(7));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"first line", longText, "two"}));
    // Only the steps between numbers are checked, since the count runs on through the process and
    // its start depends on the named lines written before.
    EXPECT_EQ(numbers[1], numbers[0] + 1);
    EXPECT_EQ(numbers[2], numbers[1] + 1);
    // A null name stands for the default file that SetUp chose.
    EXPECT_NE(read("default.log").find(" to the default file\n"), std::string::npos);
}

std::vector<std::string> g_packetCalls;
// A folder that went away after start-up (a new working folder, a cleaned game folder), and a
// named log in a subfolder of its own: each file's folders are made before its first line.
TEST_F(LogTest, TheFoldersOfAFileAreMadeBeforeItsFirstLine) {
    // The folder was there when SetUp called logInit, so the log has to make it again on its own
    // when it opens the files.
    fs::remove_all(dir_.path());
    vtrtest::ErrorCapture errors;
    // The dropped count is a running total for the process, so tests compare it with its value at
    // their start.
    const int64_t before = logGetDroppedCount();
    packetLogPrintf("sent %d bytes", 7);
    logNamedPrintf("chat/veraviri", "said %s", "hello");
    logFlush();
    EXPECT_EQ(logGetDroppedCount(), before);
    EXPECT_EQ(errors.count(), 0u);
    EXPECT_NE(read("packets.log").find(" sent 7 bytes\n"), std::string::npos);
    EXPECT_NE(read("chat/veraviri.log").find(" said hello\n"), std::string::npos);
}

void recordPacketLine(const char* file, const char* format, va_list args) {
    char text[256];
    // Cuts the text at 255 characters and uses up args, so the list cannot be read a second time
    // here.
    std::vsnprintf(text, sizeof(text), format, args);
    g_packetCalls.push_back(std::string(file) + ": " + text);
}

TEST_F(LogTest, PacketLinesPassThroughTheCallbackFirst) {
    g_packetCalls.clear();
    LogPacketCallback before = logSetPacketCallback(recordPacketLine);
    packetLogPrintf("sent %d bytes", 42);
    // Setting a callback returns the one it replaces. This both restores the earlier one and shows
    // that ours was in place.
    EXPECT_EQ(logSetPacketCallback(before), &recordPacketLine);
    // The callback is given the file's name without the folder, and the text without an added line
    // end.
    EXPECT_EQ(g_packetCalls, std::vector<std::string>{"packets.log: sent 42 bytes"});
    // Unlike the category callback, this one does not take the line away from the file.
    EXPECT_NE(flushed("packets.log").find(" sent 42 bytes\n"), std::string::npos);
}

TEST_F(LogTest, VerboseLevelTwoEchoesNamedLinesOnTheConsole) {
    testing::internal::CaptureStdout();
    logNamedPrintf("echo", "quiet line");
    verboseSetLevel(2);
    logNamedPrintf("echo", "echoed line");
    // The level goes back to zero before the checks, so a failing check cannot leave later tests
    // echoing.
    verboseSetLevel(0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("quiet line"), std::string::npos);
    EXPECT_NE(out.find(" echoed line\n"), std::string::npos);
}

TEST_F(LogTest, FileNamesGetTheirExtensionAndFolder) {
    fs::create_directories(dir_.path() + "/elsewhere");
    struct Case {
        const char* name;
        bool textMode;
        std::string file;
    };
    // A name that already has the mode's extension, in upper or lower case, does not get it twice.
    // Text mode knows only ".txt", so "kept.log" becomes "kept.log.txt". An empty name leaves the
    // bare extension.
    const Case cases[] = {
        {"plain", false, path("plain.log")},
        {"shout.LOG", false, path("shout.log")},
        {"notes", true, path("notes.txt")},
        {"notes2.TXT", true, path("notes2.txt")},
        {"kept.log", true, path("kept.log.txt")},
        {"", false, path(".log")},
    };
    std::string absolute = dir_.path() + "/elsewhere/abs";
    for (const Case& c : cases) {
        std::string text = std::string("for ") + c.name + "\n";
        // The length counts the terminator: "for plain\n" is 10 bytes and is queued as 11. The
        // files must hold only the 10.
        logQueueBytes(text.c_str(), int(text.size() + 1), c.name, c.textMode);
    }
    // A name that is a full path is used as it stands and not put under the log folder.
    logQueueText("absolute\n", (absolute + ".log").c_str());
    logFlush();
    for (const Case& c : cases) EXPECT_EQ(vtrtest::readFile(c.file), std::string("for ") + c.name + "\n") << c.file;
    EXPECT_EQ(vtrtest::readFile(absolute + ".log"), "absolute\n");
}

TEST_F(LogTest, GzipTextAndDatabaseLogsHaveFormsOfTheirOwn) {
    logQueueGzipText("zipped line\n", "zipped");
    logNamedPrintf("db_trades", "sold %d", 1);
    logNamedPrintf("db_trades", "sold %d", 2);
    logFlush();
    EXPECT_EQ(gunzip(path("zipped.log.gz")), "zipped line\n");
    std::vector<std::string> lines = splitLines(read("db_trades.log"));
    // Two messages give three lines, so the start text was written once and not before every
    // message.
    ASSERT_EQ(lines.size(), 3u);
    // The first line's stamp and the database start text, once, before the first line.
    EXPECT_EQ(lines[0], lines[1].substr(0, 16) + "_UNKNOWN_          \"_UNKNOWN_\"        0 [DBServer:Start]");
    EXPECT_NE(lines[1].find(" sold 1"), std::string::npos);
    EXPECT_NE(lines[2].find(" sold 2"), std::string::npos);
}

TEST_F(LogTest, AFullFileContinuesInNumberedFiles) {
    logSetRotateBytes(100);
    struct Case {
        const char* name;
        std::vector<std::string> files;
    };
    // A name ending in "_" and a number counts on from that number, so "run_7" goes to "run_8". In
    // "my_log" the part after the underscore is no number, so a new "_1" is added.
    const Case cases[] = {
        {"game", {"game.log", "game_1.log", "game_2.log"}},
        {"run_7", {"run_7.log", "run_8.log", "run_9.log"}},
        {"my_log", {"my_log.log", "my_log_1.log", "my_log_2.log"}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 7; ++i) {
            char line[64];
            std::snprintf(line, sizeof(line), "%-38d\n", i);   // 39 bytes: three fill 100
            logQueueText(line, c.name);
        }
    }
    logFlush();
    for (const Case& c : cases) {
        std::vector<std::size_t> counts;
        std::string all;
        for (const std::string& f : c.files) {
            std::string text = read(f);
            counts.push_back(splitLines(text).size());
            all += text;
        }
        // A file takes lines until it has reached the limit: after two lines it holds 78 bytes,
        // below 100, so the third still goes in and makes 117. The fourth starts the next file,
        // and seven lines split into 3, 3 and 1.
        EXPECT_EQ(counts, (std::vector<std::size_t>{3, 3, 1})) << c.name;
        std::vector<std::string> lines = splitLines(all);
        ASSERT_EQ(lines.size(), 7u);
        // Reading the files in the order of their numbers gives the lines in the order they were
        // queued.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(std::stoi(lines[std::size_t(i)]), i);
    }
}

TEST_F(LogTest, MessagesForAFileThatCannotBeOpenedAreCountedAndReportedOnce) {
    fs::create_directories(path("blocked.log"));   // a folder where the file should be
    vtrtest::ErrorCapture errors;
    int64_t before = logGetDroppedCount();
    for (int i = 0; i < 3; ++i) logQueueText("lost\n", "blocked");
    std::string tooLong(300, 'n');   // a path the file layer would cut, so write somewhere else
    logQueueText("lost\n", tooLong.c_str());
    logQueueText("kept\n", "fine");
    logFlush();
    // Three messages for the blocked file and one for the long name are lost, four in all, but
    // each file is reported just once, which makes two errors.
    EXPECT_EQ(logGetDroppedCount() - before, 4);
    EXPECT_EQ(errors.count(), 2u);
    EXPECT_TRUE(errors.saw(path("blocked.log")));
    EXPECT_TRUE(errors.saw(tooLong));
    // A file that cannot be opened does not stop the writer from serving the messages queued after
    // it.
    EXPECT_EQ(read("fine.log"), "kept\n");
}

void logTheError(const char* text) { logPrintf(kLogError, 0, 0, "%s", text); }

// The error about a file that cannot be opened comes from the writer itself; a handler that
// logs it must not leave the writer waiting for a flush that waits for the writer.
TEST_F(LogTest, AnErrorHandlerThatLogsNeverStallsTheWriter) {
    fs::create_directories(path("blocked.log"));
    // The callback is set after SetUp and taken out again after the shutdown, so it covers exactly
    // the time in which the writer meets the blocked file.
    errorSetCallback(logTheError);
    auto start = std::chrono::steady_clock::now();
    logQueueText("lost\n", "blocked");
    logFlush();
    EXPECT_EQ(logShutdown(), 0);
    errorSetCallback(nullptr);
    // A flush waiting on a writer that waits for it would last until the flush's own limit of 30
    // seconds, far beyond this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(LogTest, AMessageLargerThanTheWholeRingIsWrittenWhole) {
    int64_t written = 0;
    // Reading the written count also sets it back to zero, so this call discards what earlier
    // tests wrote. The last check of the test relies on the same effect.
    logGetStats(&written, nullptr, nullptr, nullptr, nullptr);
    std::string big(3 << 20, 'b');   // more items than the ring may grow to for small messages
    big.back() = '\n';
    logQueueText(big.c_str(), "big");
    EXPECT_EQ(flushed("big.log"), big);
    int ring = 0;
    int64_t holdLimit = 0;
    logGetStats(&written, nullptr, &ring, nullptr, &holdLimit);
    EXPECT_GE(written, int64_t(big.size()));
    // The limit holds for growth caused by many small messages. A single message that needs more
    // room still gets it, so the ring ends up larger than the limit.
    EXPECT_GT(ring, kLogQueueItemsLimit);
    EXPECT_EQ(holdLimit, kLogSortHoldLimit);
    logGetStats(&written, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(written, 0);
}

TEST_F(LogTest, TextQueuedAfterAStopStartsTheWriterAgain) {
    logQueueText("before\n", "restart");
    // A shutdown writes out what is queued before the writer ends. No call to start the writer
    // again is needed: the next queued text does it.
    EXPECT_EQ(logShutdown(), 0);
    EXPECT_EQ(read("restart.log"), "before\n");
    logQueueText("after\n", "restart");
    EXPECT_EQ(logShutdown(), 0);
    // The file opened by the second writer is continued, not emptied.
    EXPECT_EQ(read("restart.log"), "before\nafter\n");
}

TEST_F(LogTest, RsaFailuresAreLoggedAsErrors) {
    uint8_t* bytes = nullptr;
    int length = 0;
    // The first pair is a valid hex number and the second is not, so the scan gets as far as "zz",
    // returns null and names that rest in the error.
    EXPECT_EQ(rsaOpenSSLToBytes("00:zz", &bytes, &length), nullptr);
    EXPECT_EQ(categoryTexts(flushed("error.log")), std::vector<std::string>{"RSA couldn't scan hex number from zz"});
}

TEST_F(LogTest, TheErrorLogStartFindsTheLogFolder) {
    // The old log is placed in the folder set through logInit, so its disappearance shows that
    // errorLogStart looked there.
    std::string old = path("errorLogLastRun.log");
    {
        std::FILE* f = std::fopen(old.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::string bytes(200001, 'e');
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // The output of the start is captured and dropped, to keep it out of the test's own output.
    testing::internal::CaptureStdout();
    errorLogStart();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(fs::exists(old));
}

// ---- an injected clock: the wall time is the test's, and TZ is UTC so that local time equals it

std::atomic<int64_t> g_wall{0};   // file time
// The wall time stands still until a test moves it, while the counter below keeps running. The
// value is atomic because the writer thread reads it while the test sets it.
int64_t wallNow() { return g_wall.load(); }
std::atomic<int64_t> g_counterBase{0};
std::atomic<int64_t> g_speed{1};
// Stretches the time passed since the base by the speed, so at speed 2000 one real millisecond
// counts as two seconds. At the base itself the result equals the real counter, so switching
// clocks makes no jump.
int64_t fastCounter() {
    int64_t base = g_counterBase.load();
    return base + (clockCounter() - base) * g_speed.load();
}
// The counter runs in nanoseconds, so a million of them make a millisecond. The cast wraps around
// after 2^32 milliseconds, about 49.7 days.
uint32_t fastMilliseconds() { return uint32_t(fastCounter() / 1000000); }

// A local time, which is UTC while the test clock is in use.
void setWall(int year, int month, int day, int hour, int minute, int second) {
    TimeDateRecord when = {uint16_t(year), uint16_t(month), uint16_t(day),
                           uint16_t(hour), uint16_t(minute), uint16_t(second)};
    // The record is turned into seconds since the start of 2000, then into file time units on top
    // of the file time of that moment.
    g_wall.store(kFileTime2000 + int64_t(timeDateRecordToSeconds(&when)) * kFileTimeUnitsPerSecond);
}
void advanceWall(int seconds) { g_wall.fetch_add(int64_t(seconds) * kFileTimeUnitsPerSecond); }

void useTestClock(int64_t speed) {
    setenv("TZ", "UTC", 1);
    tzset();
    // Only a wall time not set yet starts at the real time. In a helper process this gives the log
    // a real date to work with.
    if (!g_wall.load()) g_wall.store(clockUtcFileTime());
    g_counterBase.store(clockCounter());
    g_speed.store(speed);
    // Static, because the timer module is handed its address and the table must outlive this call.
    static const TimerClock clock = {fastCounter, kClockCounterFrequency, fastMilliseconds, wallNow, wallNow};
    timerSetClock(&clock);
}

class LogClockTest : public LogTest {
protected:
    void SetUp() override {
        // LogTest::SetUp stops the writer as well, but only after the clock has already been
        // changed, which is too late here.
        ASSERT_EQ(logShutdown(), 0);   // no other thread reads the clocks while they change
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        // The text is copied because the pointer from getenv may no longer hold once setenv
        // replaces the variable.
        if (tz) tz_ = tz;
        useTestClock(1);
        // The time is set before the base SetUp, so logInit already runs under the test's date.
        setWall(2009, 1, 31, 14, 5, 9);
        LogTest::SetUp();
    }
    void TearDown() override {
        // The writer must be stopped by the base class before the real clock returns, for the same
        // reason as in SetUp.
        LogTest::TearDown();
        timerSetClock(nullptr);
        // An unset variable differs from an empty one, so it is removed again instead of being set
        // to an empty text.
        if (hadTz_)
            setenv("TZ", tz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool hadTz_ = false;
    std::string tz_;
};

TEST_F(LogClockTest, DateModeNamesFilesAfterTheHourOfTheirLines) {
    logSetDateMode(true);
    logWrite(kLogError, 0, 0, "at five past two\n");
    logNamedPrintf("named", "named at five past two");
    logFlush();
    // The name takes the hour of the line's stamp, with minutes and seconds at zero: 14:05:09 goes
    // to "14-00-00". The line itself keeps its exact time.
    EXPECT_EQ(categoryTexts(read("error_2009-01-31-14-00-00.log")), std::vector<std::string>{"at five past two"});
    EXPECT_NE(read("named_2009-01-31-14-00-00.log").find("01-31-2009 14:05:09 "), std::string::npos);

    // One second into the next hour is enough for a new file, and the earlier one must stay as it
    // was.
    setWall(2009, 1, 31, 15, 0, 1);
    logWrite(kLogError, 0, 0, "at three\n");
    logFlush();
    EXPECT_EQ(categoryTexts(read("error_2009-01-31-15-00-00.log")), std::vector<std::string>{"at three"});
    EXPECT_EQ(categoryTexts(read("error_2009-01-31-14-00-00.log")), std::vector<std::string>{"at five past two"});

    // Texts without a stamp keep the plain name.
    logQueueText("no stamp here at all\n", "plain");
    EXPECT_EQ(flushed("plain.log"), "no stamp here at all\n");
    // Date mode alone makes no begin file. That takes a program running as a log server, as
    // ALogServerWritesABeginFile shows.
    for (const std::string& name : folderFiles(folder_)) EXPECT_EQ(name.find(".begin"), std::string::npos) << name;
}

TEST_F(LogClockTest, DateModeNamesToTheSecondWhenTheHourlyFileExistsOrIsFull) {
    logSetDateMode(true);
    {
        // The hourly name is taken by a file this process did not write. The log must leave it
        // alone and use the full time, 14:05:09, for its own.
        std::FILE* f = std::fopen(path("error_2009-01-31-14-00-00.log").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("from before\n", f);
        std::fclose(f);
    }
    logWrite(kLogError, 0, 0, "new run\n");
    logFlush();
    EXPECT_EQ(read("error_2009-01-31-14-00-00.log"), "from before\n");
    EXPECT_EQ(categoryTexts(read("error_2009-01-31-14-05-09.log")), std::vector<std::string>{"new run"});

    logSetRotateBytes(60);
    advanceWall(1);
    // With its 18-byte stamp this line is 57 bytes, and "new run" took 26, so the file comes to 83
    // and passes the limit of 60. The next line then needs a new file, named after its own second.
    logWrite(kLogError, 0, 0, "a line that makes the file full enough\n");
    advanceWall(1);
    logWrite(kLogError, 0, 0, "full\n");
    logFlush();
    EXPECT_EQ(categoryTexts(read("error_2009-01-31-14-05-11.log")), std::vector<std::string>{"full"});
}

TEST_F(LogClockTest, FilesIdleForTenMinutesAreClosed) {
    logQueueText("a\n", "idle");
    logFlush();
    fs::rename(path("idle.log"), path("idle.old"));   // an open file keeps writing where it now lies

    // One second short of the limit the file is still open, so "b" follows "a" into the renamed
    // file.
    advanceWall(kLogIdleCloseSeconds - 1);
    logQueueText("b\n", "idle");
    logFlush();
    EXPECT_EQ(read("idle.old"), "a\nb\n");

    advanceWall(kLogIdleCloseSeconds);
    logQueueText("x\n", "other");   // a pass after the idle time closes the file
    logFlush();
    // With the file closed in between, this line opens the name afresh and makes a new idle.log,
    // while the renamed file stays unchanged.
    logQueueText("c\n", "idle");
    logFlush();
    EXPECT_EQ(read("idle.old"), "a\nb\n");
    EXPECT_EQ(read("idle.log"), "c\n");
}

TEST_F(LogClockTest, SortedLinesReachTheirFileInTimeOrderOnceAMinuteOld) {
    setWall(2009, 1, 31, 10, 0, 3);
    logQueueText("start\n", "other");   // the writer's first pass is at 10:00:03
    logFlush();

    // The block is cut at the given separator, and its entries need not be in order: the one for
    // 10:00:05 comes before the one for 10:00:03.
    logQueueSortedBlock("090131 10:00:05 0 five|090131 10:00:03 0 three|", "|", "sorted");
    logQueueSortedBlock("090131 10:00:04 0 four|tail", "|", "sorted");   // the tail follows "four"
    int64_t held = 0;
    // The writer takes the blocks over in its own time, so the test waits until the held bytes
    // equal both texts, separators included.
    ASSERT_TRUE(waitFor([&] {
        logGetStats(nullptr, nullptr, nullptr, &held, nullptr);
        return held == int64_t(std::strlen("090131 10:00:05 0 five|090131 10:00:03 0 three|") +
                               std::strlen("090131 10:00:04 0 four|tail"));
    }));
    // Gives the writer some passes in which it could write too early. The lines are not a minute
    // old yet, so the file must not even exist.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(fs::exists(path("sorted.log.gz")));

    setWall(2009, 1, 31, 10, 1, 4);   // 10:00:03 is now more than a minute old, 10:00:04 not yet
    ASSERT_TRUE(waitFor([&] { return gunzip(path("sorted.log.gz")).find("three") != std::string::npos; }));
    EXPECT_EQ(categoryTexts(gunzip(path("sorted.log.gz"))), std::vector<std::string>{"three"});

    // Now 10:00:04 is 62 seconds old and 10:00:05 is 61, so both are due, and the held count must
    // fall to zero.
    setWall(2009, 1, 31, 10, 1, 6);
    ASSERT_TRUE(waitFor([&] {
        logGetStats(nullptr, nullptr, nullptr, &held, nullptr);
        return held == 0;
    }));
    logFlush();
    std::vector<std::string> lines = splitLines(gunzip(path("sorted.log.gz")));
    // The separators became line ends in the file. The lines are three, four, tail and five: the
    // tail has no stamp of its own and keeps its place after the entry it followed, ahead of the
    // later "five".
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(categoryTexts(lines[0] + "\n" + lines[1] + "\n" + lines[3]),
              (std::vector<std::string>{"three", "four", "five"}));
    EXPECT_EQ(lines[2], "tail");
}

TEST_F(LogClockTest, AFlushWritesSortedLinesWhateverTheirAge) {
    // The line's stamp equals the test's wall time, so it is zero seconds old and would be held
    // without the flush.
    logQueueSortedBlock("090131 14:05:09 0 now\n", nullptr, "sorted");
    logFlush();
    EXPECT_EQ(categoryTexts(gunzip(path("sorted.log.gz"))), std::vector<std::string>{"now"});
}

// ---- in a fresh process of its own, where the ring has not been made yet

bool inHelper() { return std::getenv("VTR_LOG_HELPER") != nullptr; }

std::string selfPath() {
    // readlink adds no terminator, so the string is built from the returned length. A failure
    // gives an empty path.
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    return n > 0 ? std::string(self, std::size_t(n)) : std::string();
}

// Starts this same program again with a filter for one LogHelper test. The variable added here
// lets that test run, while in the main process it skips itself. The working folder is the
// caller's temporary one, so the helper's "./logs/game/" lies inside it.
vtrtest::ProcessResult runHelper(const std::string& test, const std::string& cwd,
                                 std::vector<std::string> env = {}) {
    env.push_back("VTR_LOG_HELPER=1");
    return vtrtest::runProcess({selfPath(), "--gtest_filter=LogHelper." + test}, cwd, env);
}

void expectPassed(const vtrtest::ProcessResult& r) {
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The exit code alone is not enough: a test that skips itself or a filter that matches nothing
    // also ends with zero, but reports 0 passed tests.
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out << r.err;
}

// Whether the thread sleeps in clock_nanosleep: a producer does so only while it waits for
// room in the ring (its lock is a futex, the writer's file a pipe).
bool sleepingInWait(uint32_t threadId) {
    std::ifstream file("/proc/self/task/" + std::to_string(threadId) + "/syscall");
    long number = -1;
    // The file starts with the number of the system call the thread is blocked in. For a running
    // thread it holds a word instead, so the read fails and the answer is false.
    return file >> number && number == SYS_clock_nanosleep;
}

int itemsInUse() {
    int used = 0;
    logGetStats(nullptr, &used, nullptr, nullptr, nullptr);
    return used;
}

// A log file that is a pipe nobody reads: a message larger than the pipe holds makes the
// writer hang when it writes its buffer out, until release() reads the pipe.
class StuckFile {
public:
    // The folder must exist, so logInit comes first. The pipe has to be there before the first
    // message for that file, or the log would make an ordinary file.
    explicit StuckFile(const std::string& path) {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        // Opened without blocking, since no writer is there yet. With this end open, the log's own
        // opening of the pipe does not have to wait for a reader.
        reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(reader_, 0);
        // The kernel may round the size up and returns what it set, so the result is checked
        // against the size the item counts in the tests rely on.
        capacity_ = fcntl(reader_, F_SETPIPE_SZ, 4096);
        EXPECT_EQ(capacity_, 4096);
    }
    // The reader stays open until the process ends: a writer still stuck on the pipe would
    // otherwise be sent SIGPIPE.
    // Queues the jam and waits until the writer hangs on it.
    void jam(const char* name) {
        // 1000 bytes more than the pipe takes, so a write of it cannot finish until someone reads.
        std::string text(std::size_t(capacity_) + 1000, 'j');
        jamBytes_ = text.size();
        logQueueText(text.c_str(), name);
        EXPECT_TRUE(waitFor([&] {
            int queued = 0;
            // A full pipe shows that the writer has started on the message and has got as far as
            // it can.
            return ioctl(reader_, FIONREAD, &queued) == 0 && queued == capacity_;
        }));
        // A short pause so the writer can settle into the blocked write after filling the pipe.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void release() {
        std::size_t got = 0;
        char buf[4096];
        waitFor([&] {
            // The read does not block: on an empty pipe it returns -1 and waitFor tries again a
            // millisecond later. The 5096 bytes need at least two reads, as the buffer takes 4096
            // at once.
            ssize_t n = ::read(reader_, buf, sizeof(buf));
            if (n > 0) got += std::size_t(n);
            return got >= jamBytes_;
        });
    }

private:
    int reader_ = -1;
    int capacity_ = 0;
    std::size_t jamBytes_ = 0;
};

TEST(LogHelper, TheRingCountsItemsAndPadsItsEnd) {
    if (!inHelper()) GTEST_SKIP() << "run by LogFreshProcess";
    // Set before logInit, so the ring is made with this size from the start.
    logSetQueueSize(512 * kLogItemBytes);
    logInit("game");
    ASSERT_EQ(std::string(logGetDir()), "./logs/game/");
    int ring = 0;
    logGetStats(nullptr, nullptr, &ring, nullptr, nullptr);
    EXPECT_EQ(ring, 512);

    StuckFile stuck("./logs/game/stuck.log");
    stuck.jam("stuck");   // 160 items, taken: both indices stand at 160
    // The writer has taken the jam out of the ring before it hangs, so the counts below start from
    // zero and only grow until the release.
    ASSERT_EQ(itemsInUse(), 0);
    EXPECT_EQ(logItemsForLength(int(4096 + 1000 + 1)), 160);

    std::vector<std::string> expected;
    auto queue = [&](const std::string& text) {
        logQueueText(text.c_str(), "fill");
        expected.push_back(text);
    };
    queue(std::string(18, 'a') + "\n");   // with its terminator 20 bytes: one item
    EXPECT_EQ(itemsInUse(), 1);
    queue(std::string(19, 'b') + "\n");   // 21 bytes: two items
    EXPECT_EQ(itemsInUse(), 3);
    // Each of these numbers takes one item. From index 160, the 3 items before and these 346 reach
    // 509, with 349 in use.
    for (int i = 0; i < 346; ++i) queue(std::to_string(i) + "\n");   // the write index reaches 509
    EXPECT_EQ(itemsInUse(), 349);
    queue(std::string(99, 'w') + "\n");   // four items do not fit before 512: three of filler
    // The message is 101 bytes with its terminator and must lie in one piece. The 3 items left
    // before the end become filler and the 4 start at the front: 349 + 3 + 4 = 356.
    EXPECT_EQ(itemsInUse(), 356);
    queue("after the wrap\n");
    EXPECT_EQ(itemsInUse(), 357);

    stuck.release();
    EXPECT_EQ(logShutdown(), 0);
    std::string all;
    for (const std::string& t : expected) all += t;
    // The filler must leave no trace: the file holds exactly the queued texts, in order.
    EXPECT_EQ(vtrtest::readFile("./logs/game/fill.log"), all);
}

TEST(LogFreshProcess, TheRingCountsItemsAndPadsItsEnd) {
    vtrtest::TempDir dir;
    expectPassed(runHelper("TheRingCountsItemsAndPadsItsEnd", dir.path()));
}

// With the writer stuck, the ring is filled up; one more message waits, and once the writer
// drains the ring, it grows unless its limit says otherwise.
TEST(LogHelper, TheQueueSizeSetsTheRingAndItsLimit) {
    if (!inHelper()) GTEST_SKIP() << "run by LogFreshProcess";
    bool limited = std::getenv("VTR_LOG_LIMITED") != nullptr;
    // The size given sets the limit too: the ring starts with 4096 items in both runs, but with
    // this call it may not grow beyond them.
    if (limited) logSetQueueSize(100000);
    logInit("game");
    int ring = 0;
    logGetStats(nullptr, nullptr, &ring, nullptr, nullptr);
    EXPECT_EQ(ring, 4096);

    StuckFile stuck("./logs/game/stuck.log");
    stuck.jam("stuck");
    // One item each. A ring of 4096 takes 4095 of them without waiting and keeps one item free, so
    // the next message has to wait.
    for (int i = 0; i < 4095; ++i) logQueueText((std::to_string(i) + "\n").c_str(), "full");
    EXPECT_EQ(itemsInUse(), 4095);
    std::atomic<bool> queued{false};
    // Set by the new thread itself. Zero means it has not started yet, so the wait below checks
    // for that before it looks the thread up.
    std::atomic<uint32_t> lateId{0};
    std::thread late([&] {
        lateId = threadCurrentId();
        logQueueText("4095\n", "full");
        queued = true;
    });
    // The writer may go on only once the message waits for room: one that came after the drain
    // would find room and leave the ring as it is.
    ASSERT_TRUE(waitFor([&] { return lateId != 0 && sleepingInWait(lateId); }));
    EXPECT_FALSE(queued.load());
    stuck.release();
    late.join();
    logFlush();
    logGetStats(nullptr, nullptr, &ring, nullptr, nullptr);
    EXPECT_EQ(ring, limited ? 4096 : 8192);
    std::vector<std::string> lines = splitLines(vtrtest::readFile("./logs/game/full.log"));
    ASSERT_EQ(lines.size(), 4096u);
    // Growing the ring neither loses nor reorders lines, and the message that had to wait comes
    // last.
    for (int i = 0; i < 4096; ++i) EXPECT_EQ(lines[std::size_t(i)], std::to_string(i));
    EXPECT_EQ(logShutdown(), 0);
}

TEST(LogFreshProcess, TheQueueSizeSetsTheRingAndItsLimit) {
    for (bool limited : {false, true}) {
        vtrtest::TempDir dir;
        std::vector<std::string> env;
        if (limited) env.push_back("VTR_LOG_LIMITED=1");
        expectPassed(runHelper("TheQueueSizeSetsTheRingAndItsLimit", dir.path(), env));
    }
}

// Both shutdown waits, on a clock 2,000 times faster than the real one.
TEST(LogHelper, ShutdownGivesUpOnAStuckWriter) {
    if (!inHelper()) GTEST_SKIP() << "run by LogFreshProcess";
    // Set before logInit, so no thread of the log has yet read the real clock. A wait of 30
    // seconds then takes about 15 real milliseconds.
    useTestClock(2000);
    logInit("game");
    StuckFile stuck("./logs/game/stuck.log");
    stuck.jam("stuck");
    auto start = std::chrono::steady_clock::now();
    logFlush();   // gives up after 30 s
    // The result -2 means that the writer did not end even after the abort. The pipe is
    // deliberately never released in this test.
    EXPECT_EQ(logShutdown(), -2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(LogFreshProcess, ShutdownGivesUpOnAStuckWriter) {
    vtrtest::TempDir dir;
    vtrtest::ProcessResult r = runHelper("ShutdownGivesUpOnAStuckWriter", dir.path());
    expectPassed(r);
    std::size_t abort = r.err.find("Aborting the log thread (throwing any new log data out)\n");
    std::size_t bail = r.err.find("Log thread failed to exit, bailing anyway (may result in corrupted log files)\n");
    EXPECT_NE(abort, std::string::npos) << r.err;
    EXPECT_NE(bail, std::string::npos) << r.err;
    // The abort must be announced first, since giving up on the thread is the second step, taken
    // only if the abort did not help.
    EXPECT_LT(abort, bail);
}

TEST(LogHelper, ShutdownAbortsAndThrowsTheRestAway) {
    if (!inHelper()) GTEST_SKIP() << "run by LogFreshProcess";
    useTestClock(2000);
    logInit("game");
    StuckFile stuck("./logs/game/stuck.log");
    stuck.jam("stuck");
    // Queued behind the jam, so it is still in the ring when the shutdown aborts.
    logQueueText("never written\n", "late");
    int64_t start = timerCpuTicks64();
    std::thread rescue([&] {
        // Measured on the fast clock: the pipe is released 20 seconds after the abort is due,
        // while the shutdown is still in its second wait. Each real millisecond of sleep is two
        // seconds there, fine enough to hit that span.
        while (timerTicksToSeconds(timerCpuTicks64() - start) < kLogShutdownAbortSeconds + 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stuck.release();
    });
    // The result -1 means that the writer ended, but only after the abort. Zero would mean that
    // everything was written.
    EXPECT_EQ(logShutdown(), -1);
    rescue.join();
    // The aborted writer throws the rest away before opening its file, so the file does not even
    // exist.
    EXPECT_FALSE(fs::exists("./logs/game/late.log"));
}

TEST(LogFreshProcess, ShutdownAbortsAndThrowsTheRestAway) {
    vtrtest::TempDir dir;
    vtrtest::ProcessResult r = runHelper("ShutdownAbortsAndThrowsTheRestAway", dir.path());
    expectPassed(r);
    EXPECT_NE(r.err.find("Aborting the log thread"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("bailing anyway"), std::string::npos) << r.err;
}

// A log server marks the start of its dated logs with a file holding its own path.
TEST(LogHelper, ALogServerWritesABeginFile) {
    if (!inHelper()) GTEST_SKIP() << "run by LogFreshProcess";
    logSetDateMode(true);
    logInit("game");
    // Gives the log a dated line to write, and the shutdown sees to it that everything is on disk
    // before the parent looks.
    logWrite(kLogError, 0, 0, "dated\n");
    EXPECT_EQ(logShutdown(), 0);
}

TEST(LogFreshProcess, ALogServerWritesABeginFile) {
    vtrtest::TempDir dir;
    std::string program = dir.file("logserver");
    // The program runs as a copy named "logserver", because the begin file depends on the name it
    // runs under.
    fs::copy_file(selfPath(), program);
    fs::permissions(program, fs::perms::owner_all);
    vtrtest::ProcessResult r = vtrtest::runProcess({program, "--gtest_filter=LogHelper.ALogServerWritesABeginFile"},
                                                   dir.path(), {"VTR_LOG_HELPER=1"});
    expectPassed(r);
    static const std::regex beginName(R"(db_\d{4}-\d\d-\d\d-\d\d-00-00\.begin)");
    std::vector<std::string> begins;
    for (const std::string& name : folderFiles(dir.file("logs/game")))
        if (std::regex_match(name, beginName)) begins.push_back(name);
    // Exactly one begin file, named after an hour with minutes and seconds at zero. The date is
    // left open in the pattern because the helper runs on the real clock.
    ASSERT_EQ(begins.size(), 1u);
    // The file names the program by its resolved path, so the expected path has its links resolved
    // as well.
    EXPECT_EQ(vtrtest::readFile(dir.file("logs/game/" + begins[0])), fs::canonical(program).string());
}

TEST(LogHelper, AFatalErrorIsLoggedBeforeTheProcessEnds) {
    if (!inHelper()) GTEST_SKIP() << "run by LogFreshProcess";
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);   // the prompt's line of input
    logInit("game");
    logQueueText("queued first\n", "earlier");
    // This call does not return, so the helper never reports a passed test. The parent checks the
    // exit code and the files instead of calling expectPassed.
    fatalErrorPrintf("disk on %s", "fire");
}

TEST(LogFreshProcess, AFatalErrorIsLoggedBeforeTheProcessEnds) {
    vtrtest::TempDir dir;
    vtrtest::ProcessResult r = runHelper("AFatalErrorIsLoggedBeforeTheProcessEnds", dir.path());
    EXPECT_EQ(r.exitCode, 255) << r.err;
    // The message queued before the error must be on disk too, so the log is written out before
    // the process ends.
    EXPECT_EQ(vtrtest::readFile(dir.file("logs/game/earlier.log")), "queued first\n");
    EXPECT_EQ(categoryTexts(vtrtest::readFile(dir.file("logs/game/crashDetails.log"))),
              std::vector<std::string>{"Shutting down from fatal error \"disk on fire\""});
}

TEST(LogHelper, AnInterruptWritesTheLogsFirst) {
    if (!inHelper()) GTEST_SKIP() << "run by LogFreshProcess";
    logInit("game");
    logQueueText("before the interrupt\n", "interrupted");
    std::raise(SIGINT);
    // Leaves time for the interrupt to end the process. The failure after it is reached only if
    // the process survives.
    std::this_thread::sleep_for(std::chrono::seconds(10));
    ADD_FAILURE() << "still running after the interrupt";
}

TEST(LogFreshProcess, AnInterruptWritesTheLogsFirst) {
    vtrtest::TempDir dir;
    vtrtest::ProcessResult r = runHelper("AnInterruptWritesTheLogsFirst", dir.path());
    // SIGINT is 2, so the expected code is 130, the usual form for a program ended by an
    // interrupt.
    EXPECT_EQ(r.exitCode, 128 + SIGINT) << r.out << r.err;
    EXPECT_NE(r.err.find("Shutting down log thread due to interrupt\n"), std::string::npos) << r.err;
    // The helper never flushes, so this line can only have been written while the interrupt was
    // handled.
    EXPECT_EQ(vtrtest::readFile(dir.file("logs/game/interrupted.log")), "before the interrupt\n");
}

}  // namespace
