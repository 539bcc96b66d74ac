// The loading progress record: what each step leaves in the settings store, the prompt the next
// start shows for it, and the crash check that dies in a chosen step.
#include "app/gameprogress.h"

#include "app/startstages.h"
#include "app/startup.h"
#include "file/regreader.h"
#include "system/crash.h"
#include "system/errordialog.h"
#include "system/registry.h"
#include "support/child.h"
#include "support/settingsfolder.h"
#include "clientrun.h"
#include "servicedoubles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The three values as the store holds them; "-" for one that is absent.
struct Record {
    std::string step, userString;
    int dialogType;
    bool operator==(const Record&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Record& r) {
    return os << "{" << r.step << ", " << r.userString << ", " << r.dialogType << "}";
}

Record stored() {
    RegReader* reader = createRegReader();
    regReaderOpen(reader, regGetAppKeyPath());
    char step[256], user[256];
    int type = -99;
    Record r{regReaderGetString(reader, kGameProgressValue, step, sizeof step) ? step : "-",
             regReaderGetString(reader, kGameProgressUserStringValue, user, sizeof user) ? user : "-",
             regReaderGetInt(reader, kGameProgressDialogTypeValue, &type) ? type : -99};
    regReaderClose(reader);
    return r;
}

void store(const char* userString, int dialogType) {
    RegReader* reader = createRegReader();
    regReaderOpen(reader, regGetAppKeyPath());
    if (userString) regReaderSetString(reader, kGameProgressUserStringValue, userString);
    if (dialogType != -99) regReaderSetInt(reader, kGameProgressDialogTypeValue, dialogType);
    regReaderClose(reader);
}

// Each test gets a fresh store and fresh switches, in a process of its own: the application
// key stays open for a process's whole run.
template <typename Body>
vtrtest::ProcessResult inChild(Body body) {
    return vtrtest::runChild([&body]() -> int {
        vtrtest::ScopedSettingsFolder folder;
        // A game folder of the run's own: start-up writes its logs there.
        vtrtest::TempDir game;
        if (chdir(game.path().c_str()) != 0) return 99;
        startupResetSwitches();
        gameProgressReset();
        apptest::installDoubles();
        return body();
    });
}

TEST(RecordGameProgress, WritesNothingBeforeThePromptAndEachStepAfterIt) {
    auto r = inChild([] {
        recordGameProgress(kCrashPromptSafeMode, "too early", kProgressDialogYesNo);
        Record before = stored();
        checkCrashPrompt();
        recordGameProgress(kCrashPromptSafeMode, "INIT: Before renderThreadStart", kProgressDialogYesNo);
        Record during = stored();
        recordGameProgress(nullptr, "INIT: After renderThreadStart", kProgressDialogInfo);
        Record after = stored();
        bool ok = before == Record{"-", "-", -99} &&
                  during == Record{"INIT: Before renderThreadStart", kCrashPromptSafeMode, 1} &&
                  after == Record{"INIT: After renderThreadStart", "-", 0};
        if (!ok) return 1;
        // The step kept for crash reports is cut to 99 characters.
        std::string longStep(150, 's');
        recordGameProgress(nullptr, longStep.c_str(), kProgressDialogNone);
        return std::string(gameProgressLastStep()) == longStep.substr(0, 99) && stored().step == longStep ? 0 : 2;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// What a presenter double saw and answered.
struct Shown {
    std::string caption, text;
    int buttons = 0;
    DialogIcon icon = DialogIcon::None;
};
Shown g_shown;
int g_answer = 0;
bool presentBox(const DialogBoxRequest* request, int* pressed) {
    g_shown = {request->caption ? request->caption : "", request->text ? request->text : "", request->buttonCount,
               request->icon};
    *pressed = request->buttons[g_answer < request->buttonCount ? g_answer : 0].id;
    return true;
}
const DialogPresenter kPresenter = {presentBox, nullptr};

TEST(CheckCrashPrompt, AsksWhatTheLastRunLeftAndYesStartsInSafeMode) {
    struct Case { const char* userString; int dialogType; int answer; const char* shown; bool safeMode; };
    // answer: the index of the button pressed (0 is Yes or OK).
    const Case cases[] = {
        {"CrashPromptSafeMode", 1, 0, "CrashDialogTitle|CrashPromptSafeMode|2", true},
        {"CrashPromptSafeMode", 1, 1, "CrashDialogTitle|CrashPromptSafeMode|2", false},
        {"CrashPromptDriver", 0, 0, "CrashDialogTitle|CrashPromptDriver|1", false},
        {"CrashPromptSafeMode", -1, 0, "", false},   // the frame loop's record: nothing to say
        {"", 1, 0, "", false},
        {nullptr, -99, 0, "", false},                // a first start
        {"CrashPromptSafeMode", -99, 0, "", false},  // no type: none
    };
    for (const Case& c : cases) {
        auto r = inChild([&c] {
            store(c.userString, c.dialogType);
            g_answer = c.answer;
            dialogSetPresenter(&kPresenter);
            checkCrashPrompt();
            std::string shown = g_shown.caption.empty()
                                    ? ""
                                    : g_shown.caption + "|" + g_shown.text + "|" + std::to_string(g_shown.buttons);
            std::printf("%s;%d;%d;%d", shown.c_str(), g_safeMode, gameProgressRecording(),
                        g_shown.caption.empty() || g_shown.icon == DialogIcon::Warning);
            return 0;
        });
        EXPECT_EQ(r.out, std::string(c.shown) + ";" + (c.safeMode ? "1" : "0") + ";1;1")
            << (c.userString ? c.userString : "(none)") << " " << c.dialogType << r.err;
    }
}

TEST(CheckCrashPrompt, AnOversizedOrForeignKeyIsShownAsItStands) {
    auto r = inChild([] {
        // A user string of 100 characters or more does not fit the 100 bytes read: no prompt.
        store(std::string(120, 'k').c_str(), 1);
        dialogSetPresenter(&kPresenter);
        checkCrashPrompt();
        bool none = g_shown.caption.empty();
        // A key holding format directives is text, never a format.
        store("%s%s%n", 0);
        checkCrashPrompt();
        std::printf("%d %s", none, g_shown.text.c_str());
        return 0;
    });
    EXPECT_EQ(r.out, "1 %s%s%n") << r.err;
}

TEST(RecordGameProgress, TheCrashCheckDiesInTheNamedStepAndLeavesItsRecord) {
    vtrtest::ScopedSettingsFolder folder;
    vtrtest::TempDir game;
    vtrtest::ProcessResult r = vtrtest::runChild([&folder, &game] {
        settingsSetFolders(folder.path().c_str(), folder.gameFolder().c_str());
        if (chdir(game.path().c_str()) != 0) return 99;
        crashHandlerInstall();
        apptest::installDoubles();
        g_startup.crashCheck = true;
        std::snprintf(g_startup.progressTestText, sizeof g_startup.progressTestText, "%s", kBeforeRenderThreadStep);
        initCoreServices();
        return 0;
    });
    // The crash path reports and ends the process, before the render thread was started.
    EXPECT_NE(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("Game Progress:\nINIT: Before renderThreadStart"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("renderThread.start"), std::string::npos);
    folder.reload();
    EXPECT_EQ(stored(), (Record{kBeforeRenderThreadStep, kCrashPromptSafeMode, 1}));
}

TEST(InitCoreServices, TheRenderThreadStartsInsideItsSafeModeStep) {
    auto r = inChild([] {
        initCoreServices();
        std::printf("%s|", apptest::doubles().calls.at(0).c_str());
        Record after = stored();
        std::printf("%s %s %d", after.step.c_str(), after.userString.c_str(), after.dialogType);
        return 0;
    });
    // The stage's earlier steps print their lines first.
    const std::string tail = "\nrenderThread.start at INIT: Before renderThreadStart|INIT: After renderThreadStart - 0";
    ASSERT_GE(r.out.size(), tail.size()) << r.out << r.err;
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out << r.err;
}

}  // namespace

#ifdef VTR_CLIENT_PATH
namespace {

TEST(VtrClient, ACrashDuringLoadingIsReportedAtTheNextStart) {
    vtrtest::TempDir dir;
    std::vector<std::string> env = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=dummy",
                                    "XDG_CONFIG_HOME=" + dir.file("config")};
    auto crashed = apptest::runClientProcess(
        {VTR_CLIENT_PATH, "-quillan", "-forceCrashCheck", "-testgameprogress", kBeforeRenderThreadStep}, dir.path(), env);
    EXPECT_NE(crashed.exitCode, 0) << crashed.out << crashed.err;
    EXPECT_NE(crashed.err.find("Game Progress:\nINIT: Before renderThreadStart"), std::string::npos) << crashed.err;
    EXPECT_EQ(crashed.out.find("Done loading."), std::string::npos);

    // Without a desktop the prompt is a console line, answered No.
    auto next = apptest::runClientThroughLoop({VTR_CLIENT_PATH, "-quillan"}, dir.path(), env);
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_NE(next.out.find("CrashDialogTitle: CrashPromptSafeMode\n"), std::string::npos) << next.out;
    EXPECT_NE(next.out.find("Done loading."), std::string::npos);

    // That run got through its steps: the one after it asks nothing.
    auto third = apptest::runClientThroughLoop({VTR_CLIENT_PATH, "-quillan"}, dir.path(), env);
    EXPECT_EQ(third.out.find("CrashDialogTitle"), std::string::npos) << third.out;
}

}  // namespace
#endif
