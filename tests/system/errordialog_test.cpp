// The error dialog and the alert: how the dialog grows with its message, what reaches the
// desktop presenter, and the printed paths (no presenter, Shift held, no-GUI mode).
#include "system/errordialog.h"

#include "system/loadprogress.h"
#include "system/osutil.h"
#include "support/child.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ---- growth

// n short lines. Only a blank ends a word, so each line ends in one.
std::string lines(int n) {
    // lines(3) gives "x \nx \nx". Without the blanks the whole text would count as one long word,
    // and the height cases below would widen the dialog too.
    std::string s = "x";
    for (int i = 1; i < n; ++i) s += " \nx";
    return s;
}

TEST(ErrorDialogLayout, TemplateSizeForAShortMessage) {
    ErrorDialogLayout a = errorDialogLayout("Short.", true);
    // 228 x 150 dialog units of the 6 x 13 base font.
    EXPECT_EQ(a.dialog.width, 342);
    // Vertically a unit is an eighth of the font's height: 150 * 13 / 8 = 243.75, rounded to 244.
    EXPECT_EQ(a.dialog.height, 244);
    EXPECT_EQ(a.dialog.x, 0);
    EXPECT_EQ(a.extraWidth, 0);
    EXPECT_EQ(a.extraHeight, 0);
    EXPECT_TRUE(a.responsibleShown);
    EXPECT_EQ(a.responsible.y, 13);
    EXPECT_EQ(a.responsible.height, 26);
    EXPECT_EQ(a.message.y, 46);
    EXPECT_EQ(a.message.height, 137);
    EXPECT_EQ(a.message.width, 311);
    EXPECT_EQ(a.okButton.x, 234);
    EXPECT_EQ(a.okButton.y, 205);
    EXPECT_EQ(a.copyButton.x, 15);
    EXPECT_EQ(a.copyButton.y, 203);

    // Without a responsible line the message starts where the line would have stood.
    ErrorDialogLayout b = errorDialogLayout("Short.", false);
    EXPECT_FALSE(b.responsibleShown);
    EXPECT_EQ(b.message.y, 13);
    // The top moves up from 46 to 13 and the height grows by the same 33 pixels, so the lower edge
    // stays at 183 and the buttons below keep their place.
    EXPECT_EQ(b.message.height, 137 + 33);
    EXPECT_EQ(b.dialog.height, 244);
}

TEST(ErrorDialogLayout, GrowsWithTheMessageWithinItsLimits) {
    struct Case {
        std::string message;
        bool responsible;
        int extraWidth;
        int extraHeight;
    };
    // A line takes 12.5 pixels and a character 7, with 6 added in either direction. 50 letters
    // need 350 + 6 - 311 = 45 more; 100 would need 395 and are held at 300. Width and height are
    // worked out and limited separately, as the last case shows.
    const Case cases[] = {
        {"Short.", true, 0, 0},
        // 10 lines need 125 + 6 pixels: within the 137 the control has.
        {lines(10), true, 0, 0},
        // 12 lines: 150 + 6 - 137.
        {lines(12), true, 0, 19},
        // The same message fits the taller control of a dialog without the line.
        {lines(12), false, 0, 0},
        {lines(14), false, 0, 11},            // 175 + 6 - 170
        {lines(40), true, 0, 200},            // 500 + 6 - 137 is cut to 200
        {std::string(44, 'w'), true, 3, 0},   // 308 + 6 - 311
        {std::string(50, 'w'), true, 45, 0},
        {std::string(100, 'w'), true, 300, 0},
        {std::string(100, 'w') + "\n" + lines(39), false, 300, 200},
    };
    for (const Case& c : cases) {
        // An empty message needs no growth, so this is the template for the same choice of
        // responsible line, and the parts are checked by their distance from it.
        ErrorDialogLayout base = errorDialogLayout("", c.responsible);
        ErrorDialogLayout a = errorDialogLayout(c.message.c_str(), c.responsible);
        SCOPED_TRACE(c.message.substr(0, 20) + (c.responsible ? " (responsible)" : ""));
        EXPECT_EQ(a.extraWidth, c.extraWidth);
        EXPECT_EQ(a.extraHeight, c.extraHeight);
        EXPECT_EQ(a.dialog.width, base.dialog.width + c.extraWidth);
        EXPECT_EQ(a.dialog.height, base.dialog.height + c.extraHeight);
        // The dialog grows evenly to both sides. The half is cut to a whole number: 45 more pixels
        // move the left edge by 22.
        EXPECT_EQ(a.dialog.x, -(c.extraWidth / 2));
        EXPECT_EQ(a.message.width, base.message.width + c.extraWidth);
        EXPECT_EQ(a.message.height, base.message.height + c.extraHeight);
        EXPECT_EQ(a.responsible.width, base.responsible.width + c.extraWidth);
        // The message grows downwards only; its top stays below the responsible line.
        EXPECT_EQ(a.message.y, base.message.y);
        // Buttons keep their size. They move right by half the extra width, the same cut half as
        // above, and down by all of the extra height.
        for (auto pair : {std::make_pair(a.okButton, base.okButton), std::make_pair(a.copyButton, base.copyButton)}) {
            EXPECT_EQ(pair.first.x, pair.second.x + c.extraWidth / 2);
            EXPECT_EQ(pair.first.y, pair.second.y + c.extraHeight);
            EXPECT_EQ(pair.first.width, pair.second.width);
        }
    }
}

// ---- the presenter

struct Shown {
    // Copies of the request's strings, so an entry stays valid after the dialog call has returned.
    // A null headline is stored as an empty one.
    std::string caption, text, headline;
    bool highlighted;
    DialogIcon icon;
    std::vector<int> buttons;
    bool hadLayout;
    // -1 when the request had no layout, which sets that case apart from a layout that did not
    // grow.
    int extraHeight;
};

// Stands in for the desktop: it records each box and answers it from a script. The members are
// static because a DialogPresenter holds plain function pointers, so the tests share them and
// SetUp has to clear them.
struct FakeDesktop {
    static std::vector<Shown> shown;
    static std::vector<int> presses;       // answered in turn; then OK
    static std::vector<std::string> clipboard;
    // Makes show fail before it records anything or writes a button, as if no box could be opened.
    static bool refuse;

    static bool show(const DialogBoxRequest* r, int* pressed) {
        if (refuse) return false;
        Shown s{r->caption, r->text, r->headline ? r->headline : "", r->headlineHighlighted, r->icon, {},
                r->layout != nullptr, r->layout ? r->layout->extraHeight : -1};
        for (int i = 0; i < r->buttonCount; ++i) s.buttons.push_back(r->buttons[i].id);
        shown.push_back(s);
        // With the script used up the answer is OK. Copy opens the box again, so this default is
        // what ends a dialog for tests that do not script each press.
        if (presses.empty()) {
            *pressed = kDialogIdOk;
        } else {
            *pressed = presses.front();
            presses.erase(presses.begin());
        }
        return true;
    }
    static bool copy(const char* text) {
        clipboard.emplace_back(text);
        return true;
    }
};
std::vector<Shown> FakeDesktop::shown;
std::vector<int> FakeDesktop::presses;
std::vector<std::string> FakeDesktop::clipboard;
bool FakeDesktop::refuse = false;

const DialogPresenter kFake = {&FakeDesktop::show, &FakeDesktop::copy};

bool g_shift = false;
// Asked through a hook at the time of each dialog, so a test can press or release Shift between
// two calls.
bool shiftQuery() { return g_shift; }

class ErrorDialogShow : public testing::Test {
protected:
    void SetUp() override {
        FakeDesktop::shown.clear();
        FakeDesktop::presses.clear();
        FakeDesktop::clipboard.clear();
        FakeDesktop::refuse = false;
        g_shift = false;
        dialogSetPresenter(&kFake);
        dialogSetShiftHeldHook(&shiftQuery);
    }
    // The verbose level is reset here only; a level left at 2 would keep the error dialogs of the
    // next test shut.
    void TearDown() override {
        dialogSetPresenter(nullptr);
        dialogSetShiftHeldHook(nullptr);
        verboseSetLevel(0);
    }
};

TEST_F(ErrorDialogShow, CaptionMessageAndResponsibleLine) {
    errorDialog(nullptr, "It broke.", "Someone is Responsible", true);
    // Asks for a highlight but gives no line, so the request has to come out without one.
    errorDialog("Fatal Error", "Gone.", nullptr, true);
    msgAlert("Hello");
    ASSERT_EQ(FakeDesktop::shown.size(), 3u);
    const Shown& a = FakeDesktop::shown[0];
    EXPECT_EQ(a.caption, "Program Error");
    EXPECT_EQ(a.text, "It broke.");
    EXPECT_EQ(a.headline, "Someone is Responsible");
    EXPECT_TRUE(a.highlighted);
    EXPECT_EQ(a.icon, DialogIcon::Error);
    // The order counts as well: Copy comes before OK.
    EXPECT_EQ(a.buttons, (std::vector<int>{kErrorDialogIdCopy, kDialogIdOk}));
    EXPECT_TRUE(a.hadLayout);
    // Without a line there is nothing to highlight.
    EXPECT_EQ(FakeDesktop::shown[1].caption, "Fatal Error");
    EXPECT_EQ(FakeDesktop::shown[1].headline, "");
    EXPECT_FALSE(FakeDesktop::shown[1].highlighted);
    EXPECT_EQ(FakeDesktop::shown[2].caption, "Program Error");
    EXPECT_EQ(FakeDesktop::shown[2].text, "Hello");
    EXPECT_EQ(FakeDesktop::shown[2].headline, "");
}

TEST_F(ErrorDialogShow, CopyKeepsTheDialogOpenUntilOk) {
    // The first three presses are used: two copies, each of which shows the box again, then OK.
    // The fourth stays in the script, which shows that OK ended the loop.
    FakeDesktop::presses = {kErrorDialogIdCopy, kErrorDialogIdCopy, kDialogIdOk, kErrorDialogIdCopy};
    errorDialog("c", "copy me", nullptr, false);
    EXPECT_EQ(FakeDesktop::shown.size(), 3u);
    EXPECT_EQ(FakeDesktop::clipboard, (std::vector<std::string>{"copy me", "copy me"}));
    // Closing the box another way ends it as OK does.
    FakeDesktop::shown.clear();
    // -1 is the id of neither button.
    FakeDesktop::presses = {-1};
    msgAlert("x");
    EXPECT_EQ(FakeDesktop::shown.size(), 1u);
}

TEST_F(ErrorDialogShow, LongTextsAreCutButTheClipboardGetsAll) {
    std::string caption(2000, 'c'), message(5000, 'm');
    // A two-byte character straddling the cut is left out whole.
    std::string accented = std::string(4094, 'a') + "\xC3\xA9" + "tail";
    // One scripted press: the first dialog is shown twice, for Copy and then for the default OK,
    // which puts the accented text at index 2.
    FakeDesktop::presses = {kErrorDialogIdCopy};
    errorDialog(caption.c_str(), message.c_str(), nullptr, false);
    errorDialog("x", accented.c_str(), nullptr, false);
    ASSERT_EQ(FakeDesktop::shown.size(), 3u);
    EXPECT_EQ(FakeDesktop::shown[0].caption.size(), 1023u);
    EXPECT_EQ(FakeDesktop::shown[0].text.size(), 4095u);
    // The clipboard gets all 5000 characters although the box showed 4095.
    EXPECT_EQ(FakeDesktop::clipboard.at(0), message);
    EXPECT_EQ(FakeDesktop::shown[2].text, std::string(4094, 'a'));
    // The grown layout comes from the text that is shown.
    EXPECT_EQ(FakeDesktop::shown[0].extraHeight, 0);
}

TEST_F(ErrorDialogShow, ShiftAndVerboseKeepItShut) {
    g_shift = true;
    errorDialog("c", "hidden", nullptr, false);
    // Capture starts after the error dialog, so only the alert's line is checked here.
    testing::internal::CaptureStdout();
    msgAlert("to the console");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "msgAlert: to the console\n");
    EXPECT_TRUE(FakeDesktop::shown.empty());

    g_shift = false;
    // Level 2 keeps error dialogs shut but lets alerts through; level 1 stops neither.
    verboseSetLevel(2);
    errorDialog("c", "hidden", nullptr, false);
    EXPECT_TRUE(FakeDesktop::shown.empty());
    msgAlert("alerts still show");
    EXPECT_EQ(FakeDesktop::shown.size(), 1u);
    verboseSetLevel(1);
    errorDialog("c", "shown", nullptr, false);
    EXPECT_EQ(FakeDesktop::shown.size(), 2u);
}

TEST_F(ErrorDialogShow, PrintsWhenNoBoxCanBeShown) {
    // A presenter that fails and a missing presenter end the same way, in a line on standard
    // error. Absent parts are printed as (null).
    FakeDesktop::refuse = true;
    testing::internal::CaptureStderr();
    errorDialog("Cap", "Msg", "Resp", false);
    msgAlert("Alert text");
    dialogSetPresenter(nullptr);
    errorDialog(nullptr, "M2", nullptr, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "errorDialog: Cap Msg Resp\nmsgAlert: Alert text\nerrorDialog: (null) M2 (null)\n");
}

TEST(ErrorDialogNoGui, PrintsAndAborts) {
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        // Set in the child only, because the mode holds for the whole process. It wins over the
        // presenter installed next: the text is printed and the process aborts instead of a box
        // being shown.
        setNoGuiMode(true);
        dialogSetPresenter(&kFake);
        errorDialog("Cap", "Msg", "Resp", false);
        return 0;
    });
    // A child ended by a signal is reported as 128 plus the signal's number. Had the dialog
    // returned, the code would be 0.
    EXPECT_EQ(r.exitCode, 128 + 6);   // SIGABRT
    EXPECT_NE(r.err.find("errorDialog: Cap Msg Resp\n"), std::string::npos);

    r = vtrtest::runChild([] {
        setNoGuiMode(true);
        msgAlert("bye");
        return 0;
    });
    EXPECT_EQ(r.exitCode, 128 + 6);
    EXPECT_NE(r.err.find("msgAlert: bye\n"), std::string::npos);
}

}  // namespace
