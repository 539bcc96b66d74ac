// The dialog display: the window's size and place around the text, the rows and the time line,
// the open animation, answers by click (each once), the countdown of a wait-locked button, the
// name entry's limit with a leading "@", the editor look's colour, and the two-column choice.
#include "../font/smffixture.h"
#include "dialogground.h"
#include "widgetfixture.h"

#include "app/mainloop.h"
#include "font/smfedit.h"
#include "font/smfselect.h"
#include "ui/uifont.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "widgets/uiscrollbar.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace uitest;

// Callbacks and sounds go to separate lists, so a click test can check the answer and its sound
// independently.
std::vector<std::string> g_calls;
std::vector<std::string> g_sounds;
void one(void*) { g_calls.push_back("one"); }
void two(void*) { g_calls.push_back("two"); }
void checked(void*) { g_calls.push_back("checked"); }

// Lays the UI ground and swaps the global body font for the fixture's own face, so that a text
// measured by `laidOut` has the same height as in the dialog. The font and sound hooks are global
// and are put back in the teardown.
class DialogDisplay : public smftest::SmfFixture {
protected:
    void SetUp() override {
        SmfFixture::SetUp();
        savedBody_ = bodyFont;
        // The saved font has to be taken before this line, since the teardown restores from it.
        bodyFont = mono_;  // the dialog's text face
        ground_.lay();
        g_calls.clear();
        g_sounds.clear();
        UiSoundHooks sound;
        sound.playSpatial = [](const char* name, int) { g_sounds.push_back(name); };
        uiSetSoundHooks(sound);
        for (const char* name : {"Context_checkbox_empty.tga", "Context_checkbox_filled.tga"}) art(name, 12, 12);
    }
    void TearDown() override {
        uiSetSoundHooks({});
        ground_.clear();
        bodyFont = savedBody_;
        SmfFixture::TearDown();
    }
    // One frame with the mouse at (x, y) and these events.
    static int frame(int x = 0, int y = 0, std::vector<MouseEvent> events = {}) {
        widgettest::mouseFrame(x, y, std::move(events));
        // Cleared just before the display runs, so `printed` reports the texts of the latest frame
        // and not of earlier ones.
        artBook().printed.clear();
        return dialogDisplay();
    }
    // Frames until the dialog window is open around the front dialog: a closed window first
    // opens (5 steps), the new dialog is laid out, and its window grows for 5 more.
    static void open() {
        // Twelve frames cover the five opening steps, the layout and the five growing steps with
        // one to spare. The extra frame after the check gives tests a drawing of the settled
        // window.
        for (int i = 0; i < 12; ++i) frame();
        // A failed assert here leaves this helper only; the calling test goes on.
        ASSERT_EQ(windowGetMode(kWdwDialog), kWdwOpen);
        frame();
    }
    // A reference to the live state, so sizes needed after another dialog opens must be copied
    // first.
    static const WindowState& window() { return *windowState(kWdwDialog); }
    // Runs one whole frame with a click at the point, so the answer has been given when it
    // returns.
    static void click(float x, float y) {
        frame(int(x), int(y), {widgettest::leftEvent(int(x), int(y), kMouseClick)});
    }
    static bool printed(const std::string& text) {
        for (const PrintedText& p : artBook().printed)
            if (p.text == text) return true;
        return false;
    }
    // The laid-out height of a text at a width with the dialog's attributes.
    float laidOut(const char* text, float width) {
        // The block is made for the measurement alone and is destroyed before returning, so the
        // caller gets just the height and owns nothing.
        SMFBlock* block = smfblock_Create();
        const int h = smf_ParseAndFormat(text, block, 0, 0, 0, width, 0, false, true, true, &smfDefaultAttribs, nullptr);
        smfblock_Destroy(block);
        return float(h);
    }
    TTDrawContext savedBody_;
    widgettest::DialogGround ground_;
};

void queue(const char* text, int type, uint32_t flags = 0, int seconds = 0, DialogCheckBox* rows = nullptr,
           int rowCount = 0, int maxLength = 0) {
    // Every dialog made here carries the labels, both callbacks and the check callback, whether or
    // not its type uses them.
    dialogQueue(text, type, 0, 0, "First", &one, "Second", &two, nullptr, nullptr, flags, &checked, rows, rowCount,
                seconds, maxLength, nullptr);
}

// The window adds 16 to the text width of 300 and 15 plus 42 to its height. It is centred on x
// 512, so a width of 316 starts at 512 - 158 = 354.
TEST_F(DialogDisplay, TheWindowFitsTheTextAndItsRows) {
    const float h = laidOut("Veraviri", 300);
    ASSERT_GT(h, 0);
    queue("Veraviri", DIALOG_YES_NO);
    open();
    EXPECT_EQ(window().base.width, 316);
    EXPECT_EQ(window().base.height, int(15 + h + 42));
    EXPECT_EQ(window().base.x, 512 - 158) << "centred";
    const int plain = window().base.height;
    // Answers the first dialog so that the next one becomes the front, then the log is cleared of
    // that answer.
    dialogAnswerYesNo(true);
    g_calls.clear();

    // Static because the dialog keeps using these after `queue` returns: the press below writes
    // through the pointer to `a`.
    static uint8_t a = 0, b = 1;
    static DialogCheckBox rows[2] = {{"RowOne", &a, nullptr}, {"RowTwo", &b, nullptr}};
    queue("Veraviri", DIALOG_YES_NO, 0, 0, rows, 2);
    open();
    // Two rows of 16 plus 6 once make 38, on top of the height without rows.
    EXPECT_EQ(window().base.height - plain, 38) << "two rows: 16 each and 6 once";
    // The buttons sit above the boxes, the rows count up from the bottom.
    const float bottom = float(window().base.y + window().base.height);
    const float rowY = bottom - (16 * 2 + 19);
    frame();
    EXPECT_TRUE(printed("YesString"));
    const std::vector<Drawn> list = drawn();
    const Drawn* box = findDrawn(list, "Context_checkbox_empty.tga", 0);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->y, bottom - 6 - 16);
    EXPECT_NE(findDrawn(list, "Context_checkbox_filled.tga"), nullptr) << "the second row is ticked";
    EXPECT_LT(rowY, box->y);
    // A press on the first row toggles its byte and runs the check callback.
    const int x = window().base.x + 40, y = int(bottom - 6 - 16 + 8);
    frame(x, y, {widgettest::leftEvent(x, y, kMouseDown)});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"checked"}));
}

// A tall text is laid out again at a width that keeps roughly the same area: the square root of
// 300 times its height, held between 300 and 768. A height of 600, for example, gives 424, and the
// window is 440 wide.
TEST_F(DialogDisplay, ALongTextWidensBeforeItGrowsTaller) {
    std::string text;
    for (int i = 0; i < 90; ++i) text += "Veraviri ";
    const float h = laidOut(text.c_str(), 300);
    // Makes sure the text is tall enough to need widening, or the width check would prove nothing.
    ASSERT_GT(h, 450);
    const float w = std::min(std::max(std::floor(std::sqrt(300 * h)), 300.0f), 768.0f);
    queue(text.c_str(), DIALOG_OK);
    open();
    EXPECT_EQ(window().base.width, int(16 + w));
    EXPECT_LE(window().base.height, 576) << "never taller than 0.75 of the screen";

    std::string huge;
    // Long enough to reach both limits, 768 for the text width and 576, which is 0.75 of 768, for
    // the window height.
    for (int i = 0; i < 2000; ++i) huge += "Veraviri ";
    dialogAnswerYesNo(true);
    queue(huge.c_str(), DIALOG_OK);
    open();
    EXPECT_EQ(window().base.width, 16 + 768);
    EXPECT_EQ(window().base.height, 576);
}

TEST_F(DialogDisplay, ATimedDialogShowsItsTimeAndAnswersTheSecondButtonWhenItRunsOut) {
    queue("Veraviri", DIALOG_YES_NO, 0, 30);
    open();
    EXPECT_TRUE(printed("TimeRemaining"));
    // Thirty seconds at thirty frames a second. This is an upper bound, as the opening has already
    // used some of the time, and the loop ends as soon as the queue is empty.
    const int frames = int(30 * 30);
    for (int i = 0; i < frames && !dialogQueueList().empty(); ++i) frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"two"}));
    EXPECT_TRUE(dialogQueueList().empty());
    // One more frame shows that an expired dialog is not answered a second time.
    frame();
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(DialogDisplay, AWaitLockCountsDownOnTheButtonAndStays) {
    queue("Veraviri", DIALOG_OK, DLGFLAG_WAIT_LOCK, 30);
    // Three frames of 5 are 15 thirtieths, or half a second, so 29.5 seconds remain. The button
    // rounds up and shows 30; one more second leaves 28.5, shown as 29.
    TIMESTEP = 5;  // each opening step in one frame: half a second gone after three
    frame();
    frame();
    frame();
    EXPECT_TRUE(printed("30"));
    TIMESTEP = 30;
    frame();
    EXPECT_TRUE(printed("29"));
    // Locked: a click does nothing.
    const float x = window().base.x + window().base.width / 2.0f;
    const float y = window().base.y + window().base.height - 16.0f;
    click(x, y);
    EXPECT_TRUE(g_calls.empty());
    // Takes the remaining time below zero. The dialog must stay, and the button changes from the
    // countdown to its normal label.
    for (int i = 0; i < 31; ++i) frame();
    ASSERT_EQ(dialogQueueList().size(), 1u) << "the dialog stays when its time is up";
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(printed("OkString"));
    // The same click that was ignored during the countdown now answers, so the lock was what held
    // it back.
    click(x, y);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"one"}));
    EXPECT_TRUE(dialogQueueList().empty());
}

TEST_F(DialogDisplay, AClickAnswersOnceWithItsSound) {
    queue("Veraviri", DIALOG_YES_NO);
    EXPECT_EQ(window().base.mode == kWdwOpen, false);
    open();
    const float bottom = float(window().base.y + window().base.height);
    // In a two-button dialog the second button is centred at two thirds of the width, and 16 above
    // the bottom edge falls inside it.
    const float x = window().base.x + window().base.width * 2.0f / 3;
    click(x, bottom - 16);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"two"}));
    EXPECT_EQ(g_sounds, (std::vector<std::string>{"N_Deselect"}));
    EXPECT_TRUE(dialogQueueList().empty());
    EXPECT_EQ(uiMouseCaptured, 1);
    // The answer empties the queue, but the window closes in the next frame, when the display
    // finds no front dialog.
    frame();
    EXPECT_EQ(window().base.mode, kWdwClosed) << "no front dialog: the window closes";
}

// The point 5,5 lies outside the window. A plain dialog leaves the mouse free there, while a modal
// one captures it, which keeps the click from reaching what lies behind.
TEST_F(DialogDisplay, TheModalFlagTakesTheMouseEverywhere) {
    queue("Veraviri", DIALOG_OK);
    open();
    EXPECT_EQ(frame(5, 5), 0);
    EXPECT_EQ(uiMouseCaptured, 0);
    dialogAnswerYesNo(true);
    queue("Veraviri modal", DIALOG_OK, DLGFLAG_MODAL);
    open();
    EXPECT_EQ(frame(5, 5), 0);
    EXPECT_EQ(uiMouseCaptured, 1);
}

TEST_F(DialogDisplay, ANameEntryWithALeadingAtTakesTwentyMoreCharacters) {
    queue("Veraviri", DIALOG_NAME_ENTRY, DLGFLAG_ALLOW_AT, 0, nullptr, 0, 20);
    open();
    SMFBlock* entry = dialogEntryBlock();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->inputMode, 5);
    EXPECT_EQ(entry->maxLength, 20);
    ASSERT_TRUE(smf_TakeFocus(entry));
    smf_SetSelection(entry, 0);
    EXPECT_TRUE(smf_EditTypeByte(entry, '@'));
    // The limit follows the entry's text during a frame, so it has to run between typing the "@"
    // and checking for 21.
    frame();
    EXPECT_EQ(entry->maxLength, 21) << "the @ does not count";
    // With the "@" not counted, 20 more characters fit, making 21 in total, and the next one is
    // refused.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(smf_EditTypeByte(entry, 'a')) << i;
    EXPECT_FALSE(smf_EditTypeByte(entry, 'a'));
    EXPECT_EQ(entry->text, "@" + std::string(20, 'a'));
    // OK reads the entry in its callback; the entry goes after the answer.
    static std::string seen;
    dialogResetForTests();
    // Set before queueing so that the entry opens with this text already in it.
    dialogSetEditText("Vera");
    // The callback reads the entry while it runs, so the entry must live until the callback has
    // returned. It is gone once the click's frame ends.
    dialogQueue("Rename", DIALOG_TEXT_ENTRY, 0, 0, nullptr, [](void*) { seen = dialogGetEntryText(); }, nullptr,
                nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
    open();
    const float bottom = float(window().base.y + window().base.height);
    click(window().base.x + window().base.width / 3.0f, bottom - 16);
    EXPECT_EQ(seen, "Vera");
    EXPECT_EQ(dialogEntryBlock(), nullptr);
}

TEST_F(DialogDisplay, TheEditorLookColoursItsTextWithTheTablesEditorColour) {
    queue("Veraviri", DIALOG_OK, DLGFLAG_ARCHITECT);
    open();
    bool coloured = false;
    // The mask drops the low byte, the alpha, so the colour is recognised however far the window
    // has faded in.
    for (const Drawn& d : drawn())
        if ((d.rgba[0] & 0xffffff00u) == 0xA2E7EE00u) coloured = true;
    EXPECT_TRUE(coloured) << "the text is drawn in the editor colour";
}

TEST_F(DialogDisplay, TheSaveMenuDialogIsCentredAtItsOwnHeight) {
    static int entries = 0;
    DialogHooks hooks;
    // The column's drawing is replaced by a stub that keeps the bits. They come through unchanged
    // as 1 + 16 = 17, and the counter is static because the lambda captures nothing.
    hooks.saveMenuColumn = [](float, float, float, float, float, int bits) {
        entries = bits;
        return 0;
    };
    dialogSetHooks(hooks);
    dialogArchitect(1 | 16);
    open();
    // Size and place do not depend on the text here: 300 by 220 is centred on 512,384, giving
    // 362,274.
    EXPECT_EQ(window().base.width, 300);
    EXPECT_EQ(window().base.height, 220);
    EXPECT_EQ(window().base.x, 512 - 150);
    EXPECT_EQ(window().base.y, 384 - 110);
    EXPECT_EQ(entries, 17);
}

TEST_F(DialogDisplay, TheMoralChoiceAnswersByColumn) {
    dialogMoralChoiceEx("Spare them", "Strike them", nullptr, nullptr, &one, &two, nullptr, nullptr);
    open();
    const WindowState& w = window();
    EXPECT_LT(w.base.x + w.base.width, 512) << "the left column lies left of the centre";
    // The window state describes the left column. The right one has the same width and starts 60
    // further on, so this is its middle, and a click anywhere on the column answers without a
    // separate button.
    const float rightX = float(w.base.x + w.base.width + 60 + w.base.width / 2);
    click(rightX, float(w.base.y + 10));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"two"}));
    EXPECT_TRUE(dialogQueueList().empty());
}

}  // namespace
