// Shell and dialog services: code-page text, letter-icon files, the PATH test, child
// processes and memory figures, the three dialogs, and local-time rules.
#include "system/shellutil.h"

#include "system/errordialog.h"
#include "system/osutil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // Keeps the name as a pointer, so the caller's string must outlive the object; the callers
    // here pass literals. The old value is copied into a string, because setenv may invalidate
    // what getenv returned.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
        // The C library reads TZ when tzset runs, so a changed zone has to be announced here and
        // again after it is restored.
        tzset();
    }
    ~ScopedEnv() {
        // A variable that was unset is removed again and not set to an empty text, which is why
        // old_ is optional.
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
        tzset();
    }
    // A copy would restore the variable a second time, perhaps after another scope had changed it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Utf8ToLocale, UnchangedUtf8CutAtACharacter) {
    EXPECT_STREQ(utf8ToLocaleStatic(""), "");
    // Null is treated like an empty string.
    EXPECT_STREQ(utf8ToLocaleStatic(nullptr), "");
    EXPECT_STREQ(utf8ToLocaleStatic("h\xC3\xA9llo"), "h\xC3\xA9llo");
    std::string longText(2000, 'a');
    // The result holds at most 1023 bytes; longer text is cut without an error.
    EXPECT_EQ(std::strlen(utf8ToLocaleStatic(longText.c_str())), 1023u);
    // 1022 letters and a two-byte character make 1024 bytes. A cut at 1023 would keep half of the
    // character, so it is dropped whole and 1022 bytes remain.
    std::string straddle = std::string(1022, 'a') + "\xC3\xA9";
    EXPECT_EQ(std::string(utf8ToLocaleStatic(straddle.c_str())), std::string(1022, 'a'));

    testing::internal::CaptureStderr();
    // One invalid byte rejects the whole text, including the good part before it, and a message
    // goes to stderr.
    EXPECT_STREQ(utf8ToLocaleStatic("bad \xFF byte"), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("MultiByteToWideChar"), std::string::npos);
}

// ---- letter icons

int pixelIndex(int x, int y) {   // top-down coordinates into the bottom-up rows
    // Skips the 40-byte bitmap header, then counts rows of 16 x 3 = 48 bytes from the bottom.
    // Pixel (5, 1) lies 40 + 14 x 48 + 15 = 727 bytes after the image offset.
    return kLetterIconImageOffset + 40 + (15 - y) * 48 + x * 3;
}

// Counts the pixels of one colour in the 16 x 16 image. A colour is given as 0xRRGGBB while the
// file stores blue first, so 0x112233 is matched as the bytes 33, 22, 11.
int countColour(const char* file, uint32_t colour) {
    int n = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(file + pixelIndex(x, y));
            if (p[0] == (colour & 0xFF) && p[1] == (colour >> 8 & 0xFF) && p[2] == (colour >> 16 & 0xFF)) ++n;
        }
    }
    return n;
}

// Reads four bytes with the lowest first, whatever the alignment or the byte order of the machine.
// The top byte is widened to unsigned before the shift, so that it does not run into the sign bit
// of an int.
uint32_t u32(const char* p) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24;
}

TEST(LetterIcon, IcoFileLayout) {
    // The caller owns the returned block and releases it with free.
    char* file = winLetterIconFile('A', 0x112233);
    ASSERT_NE(file, nullptr);
    // Both strings are built with an explicit length because the header contains zero bytes.
    const std::string head(file, 22);
    EXPECT_EQ(head, std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x18\0\x68\x03\0\0\x16\0\0\0", 22));
    EXPECT_EQ(u32(file + 22), 40u);        // bitmap header size
    EXPECT_EQ(u32(file + 26), 16u);        // width
    EXPECT_EQ(u32(file + 30), 32u);        // colour and mask rows
    EXPECT_EQ(u32(file + 34), 0x180001u);  // one plane, 24 bits
    // The rest of the bitmap header, which runs from 22 to 61, has to be zero.
    for (int i = 38; i < 62; ++i) EXPECT_EQ(file[i], 0) << i;
    // The cast matters where char is signed: 0xFF would read as -1 and differ from 255.
    for (int i = kLetterIconMaskOffset; i < kLetterIconFileSize; ++i) EXPECT_EQ(uint8_t(file[i]), 0xFF) << i;

    // The capital A of the 5 x 7 font has 18 lit cells, each drawn as 2 x 2 pixels; its top bar
    // starts at the second pixel row.
    EXPECT_EQ(countColour(file, 0x112233), 72);
    const unsigned char* top = reinterpret_cast<const unsigned char*>(file + pixelIndex(5, 1));
    EXPECT_EQ(top[0], 0x33);
    EXPECT_EQ(top[1], 0x22);
    EXPECT_EQ(top[2], 0x11);
    // 256 - 72 = 184 pixels are black, so no pixel has a third colour.
    EXPECT_EQ(countColour(file, 0), 256 - 72);
    std::free(file);

    // Small letters are drawn with the shapes of the capitals, so both files must be identical
    // byte for byte.
    char* lower = winLetterIconFile('a', 0x112233);
    char* upper = winLetterIconFile('A', 0x112233);
    EXPECT_EQ(std::memcmp(lower, upper, kLetterIconFileSize), 0);
    std::free(lower);
    std::free(upper);
    // A character without a shape still gives a complete file, all black. With white as the letter
    // colour, a single drawn pixel would lower the count.
    char* blank = winLetterIconFile('#', 0xFFFFFF);
    EXPECT_EQ(countColour(blank, 0), 256);
    std::free(blank);
}

// ---- PATH, errors, processes, memory

TEST(EnvPath, FindsTheFolderTextWithoutCaseOrSlashKind) {
    // The search runs over the whole text of PATH and not entry by entry, so part of an entry is
    // enough for a match, as "/opt/Tool" below shows.
    ScopedEnv path("PATH", "/usr/local/bin:/opt/Tools/bin");
    EXPECT_TRUE(winEnvPathHasFolder("/opt/tools"));
    EXPECT_TRUE(winEnvPathHasFolder("\\OPT\\Tools\\bin"));
    EXPECT_TRUE(winEnvPathHasFolder("/opt/Tool"));   // inside a longer entry
    EXPECT_FALSE(winEnvPathHasFolder("/opt/other"));
    EXPECT_FALSE(winEnvPathHasFolder(nullptr));
}

TEST(ErrorCodeText, CodeThenText) {
    // The function reports the current errno, so it is set directly before the call with nothing
    // in between that could change it.
    errno = ENOENT;
    EXPECT_STREQ(winErrorCodeAndText(), "2:No such file or directory");
    errno = 0;
    EXPECT_STREQ(winErrorCodeAndText(), "0:Success");
}

TEST(Processes, StartWatchAndExitCode) {
    WinProcessInfo info{};
    // The argument list ends with a null pointer. The program has no folder in its name, so it is
    // looked up through PATH.
    const char* const fails[] = {"false", nullptr};
    ASSERT_TRUE(winStartProcess(fails, &info));
    EXPECT_GT(info.processId, 0);
    int code = -1;
    while (winProcessRunning(&info)) {
        EXPECT_TRUE(winProcessExitCode(&code, &info));
        // The exit-code call may itself notice that the child has just ended and set info.ended.
        // The code is therefore compared with kProcessStillActive only while that flag is clear.
        if (!info.ended) {
            EXPECT_EQ(code, kProcessStillActive);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(winProcessExitCode(&code, &info));
    EXPECT_EQ(code, 1);
    // Asked again after it was reaped, the answer stays.
    EXPECT_FALSE(winProcessRunning(&info));
    // The system gives out a child's status once, so the answer after that has to come from what
    // was saved in info.
    EXPECT_TRUE(winProcessExitCode(&code, &info));
    EXPECT_EQ(code, 1);

    // Arguments travel as given: one word with a blank and a quote stays one word.
    const char* const sh[] = {"/bin/sh", "-c", "test \"$1\" = 'a \"b'", "sh", "a \"b", nullptr};
    ASSERT_TRUE(winStartProcess(sh, &info));
    while (winProcessRunning(&info)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(winProcessExitCode(&code, &info));
    EXPECT_EQ(code, 0);
}

TEST(Processes, NothingToStartOrAsk) {
    const char* const missing[] = {"/nonexistent/program", nullptr};
    // Stale contents, to show that a failed start clears the id and the ended flag instead of
    // leaving an old process in place.
    WinProcessInfo info{7, true, 5};
    EXPECT_FALSE(winStartProcess(missing, &info));
    EXPECT_EQ(info.processId, 0);
    EXPECT_FALSE(info.ended);
    EXPECT_FALSE(winStartProcess(missing, nullptr));
    int code = 0;
    EXPECT_FALSE(winProcessRunning(nullptr));
    // With id 0 after the failed start, the process counts as not running, yet it has no exit code
    // either.
    EXPECT_FALSE(winProcessRunning(&info));
    EXPECT_FALSE(winProcessExitCode(&code, &info));
    EXPECT_FALSE(winProcessExitCode(nullptr, &info));
    // A process id that is not our child: the system cannot tell, so it counts as running.
    WinProcessInfo stranger{1, false, 0};
    EXPECT_TRUE(winProcessRunning(&stranger));
    EXPECT_FALSE(winProcessExitCode(&code, &stranger));
}

TEST(ProcessMemory, FiguresOfThisProcess) {
    uint64_t ws = 0, peakWs = 0, pf = 0, peakPf = 0;
    winProcessMemory(&ws, &peakWs, &pf, &peakPf);
    EXPECT_GT(ws, 0u);
    // The order of the figures is the check, since their sizes depend on the machine: a peak is no
    // smaller than its current value, and pf is no smaller than ws.
    EXPECT_GE(peakWs, ws);
    EXPECT_GE(pf, ws);
    EXPECT_GE(peakPf, pf);
    // Each output pointer may be null on its own, so a caller can ask for a single figure.
    winProcessMemory(nullptr, nullptr, nullptr, &peakPf);
    EXPECT_GT(peakPf, 0u);
}

// ---- dialogs

std::vector<std::string> g_shown;
// The button id that fakeShow reports as pressed; -1 stands for a box closed without a button.
int g_press = 0;
bool g_refuse = false;

// Stands in for the real message box. It records "caption|text|button,button" in g_shown and
// answers with g_press. When g_refuse is set it returns false, records nothing and leaves *pressed
// untouched.
bool fakeShow(const DialogBoxRequest* r, int* pressed) {
    if (g_refuse) return false;
    std::string buttons;
    for (int i = 0; i < r->buttonCount; ++i) buttons += std::string(i ? "," : "") + r->buttons[i].text;
    g_shown.push_back(std::string(r->caption) + "|" + r->text + "|" + buttons);
    *pressed = g_press;
    return true;
}
// The second entry stays null, and winTextInputDialog is expected to return null under this
// presenter.
const DialogPresenter kFake = {&fakeShow, nullptr};

TEST(ShellDialogs, AnswersByButton) {
    dialogSetPresenter(&kFake);
    g_refuse = false;
    // One pressed id with the answer expected from each dialog. The OK/All box has no Cancel, so
    // everything except 1029 counts as a plain OK. The OK/Cancel box takes everything except 1 as
    // Cancel.
    struct Case {
        int press;
        int okAllCancel, okAll, okCancel;
    };
    const Case cases[] = {
        {1, 1, 1, 1},         // OK
        {1029, 3, 3, 2},      // "OK to All" (not on the OK/Cancel box)
        {2, 2, 1, 2},         // Cancel
        {-1, 2, 1, 2},        // closed without a button
    };
    for (const Case& c : cases) {
        g_press = c.press;
        EXPECT_EQ(winOkAllCancelDialog("m", "t"), c.okAllCancel) << c.press;
        EXPECT_EQ(winOkAllDialog("m", "t"), c.okAll) << c.press;
        EXPECT_EQ(winOkCancelBox("m", "t"), c.okCancel) << c.press;
    }
    // Drops the boxes recorded by the loop, so the next comparison sees just these three. It also
    // fixes the button order, where the box with Cancel puts "OK to All" first.
    g_shown.clear();
    g_press = 1;
    winOkAllCancelDialog("Copy the file?", "Copying");
    winOkAllDialog("Done.", "Copying");
    winOkCancelBox("Go on?", "Prompt");
    EXPECT_EQ(g_shown, (std::vector<std::string>{"Copying|Copy the file?|OK to All,OK,Cancel",
                                                 "Copying|Done.|OK,OK to All", "Prompt|Go on?|OK,Cancel"}));
    g_shown.clear();
    // The text is cut to 1023 characters and the caption to 511.
    std::string longMessage(1500, 'm'), longTitle(600, 't');
    winOkAllDialog(longMessage.c_str(), longTitle.c_str());
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], std::string(511, 't') + "|" + std::string(1023, 'm') + "|OK,OK to All");
    EXPECT_EQ(winTextInputDialog("Name?", "Input"), nullptr);

    // No box can be shown: each answers as when the system fails to show it.
    g_refuse = true;
    EXPECT_EQ(winOkAllCancelDialog("m", "t"), 2);
    EXPECT_EQ(winOkAllDialog("m", "t"), 1);
    // 0 is distinct from both button answers of this box, so its caller can tell that nothing was
    // shown; the other two fall back to Cancel and OK.
    EXPECT_EQ(winOkCancelBox("m", "t"), 0);
    // Without a presenter the answer is the same as when showing the box fails.
    dialogSetPresenter(nullptr);
    EXPECT_EQ(winOkAllCancelDialog("m", "t"), 2);
}

TEST(ShellDialogs, NoGuiModePrintsAndAnswers) {
    // The fake stays installed so that the empty g_shown at the end proves that no box was
    // requested in this mode.
    dialogSetPresenter(&kFake);
    g_refuse = false;
    g_press = 1;
    g_shown.clear();
    setNoGuiMode(true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(winOkAllCancelDialog("m", "t"), 2);
    EXPECT_EQ(winOkAllDialog("m", "t"), 1);
    // Here the answer is 1, unlike the 0 given when a box cannot be shown.
    EXPECT_EQ(winOkCancelBox("m", "t"), 1);
    EXPECT_EQ(winTextInputDialog("p", "t"), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    // The mode and the presenter are shared by the whole program, so both are reset before the
    // remaining checks.
    setNoGuiMode(false);
    dialogSetPresenter(nullptr);
    EXPECT_TRUE(g_shown.empty());
    EXPECT_EQ(out,
              "Dialog boxes not supported when running with -nogui.  Returning IDCANCEL\n"
              "Dialog boxes not supported when running with -nogui.  Returning IDOK\n"
              "Dialog boxes not supported when running with -nogui.  Returning IDOK\n"
              "Dialog boxes not supported when running with -nogui.  Returning NULL\n");
}

// ---- local time

LocalDateTime at(int year, int month, int dayOfWeek, int day, int hour, int minute = 0, int second = 0, int ms = 0) {
    return {uint16_t(year), uint16_t(month), uint16_t(dayOfWeek), uint16_t(day),
            uint16_t(hour), uint16_t(minute), uint16_t(second), uint16_t(ms)};
}

TEST(LocalTime, LeapYears) {
    // 2000 and 1600 are divisible by 400 and so stay leap years, whereas 1900 and 2100 are
    // divisible by 100 alone.
    for (int y : {2000, 2004, 2024, 1600}) EXPECT_TRUE(isLeapYear(y)) << y;
    for (int y : {1900, 2001, 2100, 2023}) EXPECT_FALSE(isLeapYear(y)) << y;
}

TEST(LocalTime, RuleComparison) {
    // Last Sunday of March at 02:00, last Sunday of October at 03:00.
    const LocalDateTime summer = at(0, 3, 0, 5, 2);
    const LocalDateTime winter = at(0, 10, 0, 5, 3);
    // The sign tells before or after the rule and the size tells what decided: 4 the month, 2 the
    // day, 1 the time of day. It is no distance, as July is three months before October and still
    // gives -4. In March 2023 the last Sunday is the 26th, so the 25th gives -2 and 01:59:59.999
    // on the 26th gives -1.
    struct Case {
        const char* name;
        LocalDateTime date;
        LocalDateTime rule;
        int expected;
    };
    const Case cases[] = {
        {"july vs march", at(2023, 7, 6, 15, 12), summer, 4},
        {"july vs october", at(2023, 7, 6, 15, 12), winter, -4},
        {"day before", at(2023, 3, 6, 25, 12), summer, -2},
        {"days after", at(2023, 3, 5, 31, 0), summer, 2},
        {"just before", at(2023, 3, 0, 26, 1, 59, 59, 999), summer, -1},
        {"on the moment", at(2023, 3, 0, 26, 2), summer, 0},
        {"just after", at(2023, 3, 0, 26, 2, 0, 0, 1), summer, 1},
        {"october transition", at(2023, 10, 0, 29, 3), winter, 0},
        // The first Sunday of March 2023 is the 5th.
        {"first occurrence", at(2023, 3, 0, 5, 0), at(0, 3, 0, 1, 0), 0},
        // The last Thursday of February: the 29th in a leap year, the 23rd otherwise.
        {"leap february", at(2024, 2, 4, 29, 0), at(0, 2, 4, 5, 0), 0},
        {"plain february", at(2023, 2, 4, 23, 0), at(0, 2, 4, 5, 0), 0},
        {"second tuesday", at(2023, 3, 2, 14, 0), at(0, 3, 2, 2, 0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(timeZoneRuleCompare(&c.date, &c.rule), c.expected) << c.name;
}

TEST(LocalTime, BiasFollowsTheZoneRules) {
    // The bias is the number of minutes to add to local time to get UTC. Central Europe is one
    // hour ahead in winter, so -60, and two in summer, so -120. The sign in a TZ string runs the
    // same way: EST5 is five hours behind and gives 300.
    struct Case {
        const char* zone;
        LocalDateTime date;
        int bias;
    };
    const Case cases[] = {
        {"CET-1CEST,M3.5.0/2,M10.5.0/3", at(2023, 7, 6, 15, 12), -120},
        {"CET-1CEST,M3.5.0/2,M10.5.0/3", at(2023, 12, 5, 15, 12), -60},
        {"EST5EDT,M3.2.0,M11.1.0", at(2023, 7, 6, 15, 12), 240},
        {"EST5EDT,M3.2.0,M11.1.0", at(2023, 1, 0, 15, 12), 300},
        {"JST-9", at(2023, 7, 6, 15, 12), -540},
        {"UTC0", at(2023, 7, 6, 15, 12), 0},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so each zone is undone before the next is set.
        ScopedEnv tz("TZ", c.zone);
        EXPECT_EQ(timeZoneBiasForDate(&c.date), c.bias) << c.zone;
    }
}

}  // namespace
