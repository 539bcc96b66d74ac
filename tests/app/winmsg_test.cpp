// The client's alerts, questions and dialogs: the boxes a presenter double sees, the console
// lines that stand in for them, the records the render thread hands over, and the dialog
// helper's arguments and answers.
#include "app/winmsg.h"

#include "app/clienterror.h"
#include "app/input.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/startup.h"
#include "core/estring.h"
#include "system/error.h"
#include "system/errordialog.h"
#include "system/osutil.h"
#include "support/child.h"
#include "support/testutil.h"
#include "servicedoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

TEST(WinMsg, HeadlessDesktopPrintsInsteadOfShowing) {
    winMsgInstallDialogs();
    testing::internal::CaptureStderr();
    winMsgAlert("Cannot start.\n");
    errorDialog("Fatal Error", "It broke.", nullptr, false);
    msgAlert("Alert");
    std::string err = testing::internal::GetCapturedStderr();
    dialogSetPresenter(nullptr);
    EXPECT_EQ(err, "Cannot start.\nerrorDialog: Fatal Error It broke. (null)\nmsgAlert: Alert\n");
}

TEST(WinMsg, ClientErrorHandlersPrintAndFatalErrorsEndTheProcess) {
    clientErrorInstallHandlers();
    testing::internal::CaptureStdout();
    errorPrintf("NO LIMIT: a data file is missing");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("NO LIMIT: a data file is missing\n"), std::string::npos) << out;
    EXPECT_EXIT(
        {
            winMsgInstallDialogs();
            clientErrorInstallHandlers();
            FatalErrorf("Out of %s", "disk");
        },
        testing::ExitedWithCode(255), "errorDialog: Fatal Error Out of disk");
    errorSetCallback(nullptr);
    fatalErrorSetCallback(nullptr);
}

TEST(WinMsg, ErrorPopupsNameWhoIsResponsibleAndStopAfterFourASite) {
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        setenv("DISPLAY", ":vtr-test", 1);   // a desktop is reachable, as far as the handler asks
        static std::string shown;
        static const DialogPresenter presenter = {
            [](const DialogBoxRequest* request, int* pressed) {
                shown += std::string(request->headline ? request->headline : "-") + "|";
                *pressed = -1;
                return true;
            },
            nullptr};
        // A player connected to a map server on this machine sees them.
        g_localMapServer = 1;
        clientErrorInstallHandlers();
        dialogSetPresenter(&presenter);
        for (int i = 0; i < 5; ++i) Errorf("File: a.txt\nLast Author/Status:ana\nbad value");
        Errorf("File: b.txt\nLast Author/Status:Perforce failed to connect to Perforce.\nbad");
        std::printf("\n@@%s", shown.c_str());
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The console has every error; the boxes are the once-a-run notice, then four of a site.
    EXPECT_NE(r.out.find("File: b.txt\n"), std::string::npos) << r.out;
    ASSERT_NE(r.out.find("\n@@"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.find("\n@@") + 3),
              "-|ana is Responsible|ana is Responsible|ana is Responsible|ana is Responsible|"
              "Perforce failed to connect to Perforce.|");
}

}  // namespace

namespace {

// A presenter double: notes each box and presses the button at g_press (by index).
struct Box {
    std::string caption, text;
    DialogIcon icon;
    std::vector<int> buttons;
};
std::vector<Box> g_boxes;
int g_press = 0;
bool presentBox(const DialogBoxRequest* request, int* pressed) {
    Box box{request->caption ? request->caption : "", request->text ? request->text : "", request->icon, {}};
    for (int i = 0; i < request->buttonCount; ++i) box.buttons.push_back(request->buttons[i].id);
    g_boxes.push_back(box);
    // The error dialog's first button copies its text and shows it again: close it with OK.
    *pressed = request->layout ? kDialogIdOk : request->buttons[std::min(g_press, request->buttonCount - 1)].id;
    return true;
}
const DialogPresenter kBoxes = {presentBox, nullptr};

// Every box test runs in a process of its own: no-GUI mode cannot be turned off again.
template <typename Body>
vtrtest::ProcessResult withBoxes(Body body) {
    return vtrtest::runChild([&body]() -> int {
        startupResetSwitches();
        apptest::installDoubles();
        dialogSetPresenter(&kBoxes);
        return body();
    });
}

// A key held down while a box is open, and whether it still counts as held once the box has
// closed: "clear;" when the box cleared the input state, "held;" when it did not.
std::string g_keys;
void holdKey() { inpKeyEvent(INP_A, kInpKeyDown, 0, 0, 0); }
void noteKey() { g_keys += inpLevel(INP_A) ? "held;" : "clear;"; }
template <typename F>
auto withKeyHeld(F box) {
    holdKey();
    auto result = box();
    noteKey();
    return result;
}
const char* keys() { return g_keys.c_str(); }

TEST(WinMsgQuestions, AnswerWithTheButtonPressedAndClearTheKeysHeldMeanwhile) {
    auto r = withBoxes([] {
        g_press = 0;
        int yes = withKeyHeld([] { return winMsgYesNo("Veraviri?"); });
        int ok = withKeyHeld([] { return winMsgOkCancel("Proceed?"); });
        g_press = 1;
        int no = withKeyHeld([] { return winMsgYesNo("Veraviri?"); });
        int cancel = withKeyHeld([] { return winMsgOkCancel("Proceed?"); });
        withKeyHeld([] {
            winMsgError("It failed.");
            return 0;
        });
        std::printf("%d%d%d%d %s|", yes, ok, no, cancel, keys());
        for (const Box& b : g_boxes) {
            std::printf("%s/%s/%d/", b.caption.c_str(), b.text.c_str(), int(b.icon));
            for (int id : b.buttons) std::printf("%d", id);
            std::printf(" ");
        }
        return 0;
    });
    EXPECT_EQ(r.out,
              "1100 clear;clear;clear;clear;clear;|"
              "Vantara Prompt/Veraviri?/4/67 Vantara Prompt/Proceed?/0/12 Vantara Prompt/Veraviri?/4/67 "
              "Vantara Prompt/Proceed?/0/12 Vantara Prompt/It failed./3/1 ")
        << r.err;
}

TEST(WinMsgQuestions, NoGuiAnswersNoWithoutWaitingAndPrintsInstead) {
    auto r = withBoxes([] {
        setNoGuiMode(true);
        int answers = withKeyHeld([] { return winMsgYesNo("Do you want to DISABLE SOUND?"); }) +
                      withKeyHeld([] { return winMsgOkCancel("Proceed?"); });
        withKeyHeld([] {
            winMsgError("It failed.");
            return 0;
        });
        std::printf("%d %zu %s", answers, g_boxes.size(), keys());
        return 0;
    });
    // The questions clear the keys even when they only printed; the error line does not.
    EXPECT_EQ(r.out,
              "winMsgYesNo: Do you want to DISABLE SOUND?\nwinMsgOkCancel: Proceed?\nwinMsgError: It failed.\n"
              "0 0 clear;clear;held;")
        << r.err;
}

TEST(WinMsgAlerts, PrintInsteadOfShowingWhenPopupsAreOffOrShiftIsHeld) {
    auto r = withBoxes([] {
        g_noPopup = 1;
        winMsgAlert("Cannot start.");
        winErrorPrint(nullptr, "A file is missing.", "Error", "data/x.txt");
        g_noPopup = 0;
        dialogSetShiftHeldHook([] { return true; });
        winErrorPrint(nullptr, "Shifted.", "Error", nullptr);
        dialogSetShiftHeldHook(nullptr);
        ShellServices shell = svcShell();
        shell.imageServerRunning = [] { return true; };
        svcSetShell(shell);
        winErrorPrint(nullptr, "Serving images.", "Error", nullptr);
        std::printf("%zu", g_boxes.size());
        return 0;
    });
    EXPECT_EQ(r.out,
              "winMsgAlert: Cannot start.\nERROR: A file is missing.\nERROR: Shifted.\nERROR: Serving images.\n0")
        << r.err;
}

TEST(WinMsgAlerts, AnErrorReportOpensTheDialogWithItsSourceLine) {
    auto r = withBoxes([] {
        withKeyHeld([] {
            winErrorPrint("owner", "Bad value.", "Data Error", "data/x.txt is Responsible");
            return 0;
        });
        const Box& b = g_boxes.at(0);
        std::printf("%s|%s %s", b.caption.c_str(), b.text.c_str(), keys());
        return 0;
    });
    EXPECT_EQ(r.out, "Data Error|Bad value. clear;") << r.err;
}

TEST(WinMsgAlerts, TheRenderThreadHandsItsBoxesToTheMainThread) {
    auto r = withBoxes([] {
        g_noPopup = 1;
        apptest::doubles().onRenderThread = true;
        winMsgAlert("Out of video memory.");
        winErrorPrint("renderer", "Shader failed.", "Render Error", "shaders/x.cgfx");
        std::printf("posted %zu, printed nothing yet\n", apptest::doubles().posted.size());
        apptest::doubles().onRenderThread = false;
        for (auto& [type, record] : apptest::doubles().posted) {
            auto* r = static_cast<RenderMessage*>(record);
            std::printf("%d %s|%s|%s|%s\n", type, r->owner ? r->owner : "-", r->text, r->title,
                        r->source ? r->source : "-");
            winMsgShowPosted(type, r);   // shows it here and frees the copies
        }
        return 0;
    });
    EXPECT_EQ(r.out,
              "posted 2, printed nothing yet\n"
              "4 -|Out of video memory.|Vantara Alert|-\nwinMsgAlert: Out of video memory.\n"
              "3 renderer|Shader failed.|Render Error|shaders/x.cgfx\nERROR: Shader failed.\n")
        << r.err;
}

// A dialog helper stand-in on $PATH: it writes its arguments, one a line, to args.txt, then
// prints the answer file and exits with the code in code.txt.
class FakeHelper {
public:
    FakeHelper() {
        dir_.write("zenity", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n"
                             "cat \"$(dirname \"$0\")/answer.txt\"\nexit $(cat \"$(dirname \"$0\")/code.txt\")\n");
        chmod(dir_.file("zenity").c_str(), 0755);
        answer("", 0);
    }
    void answer(const std::string& text, int code) const {
        dir_.write("answer.txt", text);
        dir_.write("code.txt", std::to_string(code));
    }
    std::string args() const { return vtrtest::readFile(dir_.file("args.txt")); }
    // In the child: the helper first on the path, and a desktop to show it on.
    void use() const {
        setenv("PATH", (dir_.path() + ":/usr/bin:/bin").c_str(), 1);
        setenv("DISPLAY", ":vtr-test", 1);
    }

private:
    vtrtest::TempDir dir_;
};

TEST(WinMsgDialogs, TheTextEntryKeepsTo255UnitsEachWay) {
    FakeHelper helper;
    std::string longPrompt(300, 'p');
    // 254 letters and then a character beyond U+FFFF, two units: it no longer fits whole.
    std::string answer = std::string(254, 'a') + "\xF0\x9F\x98\x80" + "tail";
    helper.answer(answer + "\n", 0);
    auto r = withBoxes([&] {
        helper.use();
        char value[1024] = "Roreduzaro <b>";
        bool ok = withKeyHeld([&] { return winEnterTextDialog(longPrompt.c_str(), value, sizeof value); });
        std::printf("%d %zu %s %s", ok, std::strlen(value), std::string(value).substr(250).c_str(), keys());
        return 0;
    });
    EXPECT_EQ(r.out, "1 254 aaaa clear;") << r.err;
    EXPECT_EQ(helper.args(), "--entry\n--title=Enter Text\n--text=" + std::string(255, 'p') +
                                 "\n--entry-text=Roreduzaro <b>\n");
}

TEST(WinMsgDialogs, CancelOrNoHelperLeavesTheValueAlone) {
    FakeHelper helper;
    helper.answer("ignored\n", 1);
    auto r = withBoxes([&] {
        helper.use();
        char value[32] = "kept";
        bool cancelled = withKeyHeld([&] { return winEnterTextDialog("Name?", value, sizeof value); });
        setenv("PATH", "/nonexistent", 1);
        bool missing = withKeyHeld([&] { return winEnterTextDialog("Name?", value, sizeof value); });
        char* grown = nullptr;
        estrCopyCString(&grown, "old");
        bool edited = winEditValueDialog(&grown);
        std::printf("%d%d%d %s %s %s", cancelled, missing, edited, value, grown, keys());
        estrDestroy(&grown);
        return 0;
    });
    EXPECT_EQ(r.out, "000 kept old clear;clear;") << r.err;
}

TEST(WinMsgDialogs, TheValueEditorGrowsItsString) {
    FakeHelper helper;
    std::string longValue(2000, 'v');
    helper.answer(longValue + "\n", 0);
    auto r = withBoxes([&] {
        helper.use();
        char* value = nullptr;
        estrCopyCString(&value, "a <small> & plain value");
        bool ok = winEditValueDialog(&value);
        std::printf("%d %d", ok, estrLength(&value));
        estrDestroy(&value);
        return 0;
    });
    EXPECT_EQ(r.out, "1 2000") << r.err;
    EXPECT_EQ(helper.args(), "--entry\n--title=Enter Text\n--text=Enter new value.\n"
                             "--entry-text=a <small> & plain value\n");
}

TEST(WinMsgDialogs, FileAndFolderChoosers) {
    FakeHelper helper;
    helper.answer("/home/player/costumes/Veraviri.costume\n", 0);
    auto r = withBoxes([&] {
        helper.use();
        char path[256] = "costumes/new.costume";
        const char* chosen =
            withKeyHeld([&] { return winFileDialog(path, "Costumes\0*.costume;*.txt\0All files\0*.*\0\0", true); });
        std::printf("%s|", chosen == path ? path : "(none)");
        std::printf("%s|", helper.args().c_str());
        const char* folder = withKeyHeld([] { return winChooseFolderDialog(); });
        std::printf("%s %s", folder ? folder : "(none)", keys());
        return 0;
    });
    EXPECT_EQ(r.out,
              "/home/player/costumes/Veraviri.costume|--file-selection\n--save\n--confirm-overwrite\n"
              "--filename=costumes/new.costume\n--file-filter=Costumes | *.costume *.txt\n--file-filter=All files | *.*\n|"
              "/home/player/costumes/Veraviri.costume clear;held;")
        << r.err;
    // The folder chooser is the one box that leaves the input state as it is.
    EXPECT_EQ(helper.args(), "--file-selection\n--directory\n--title=Choose a new working directory.\n");
}

}  // namespace
