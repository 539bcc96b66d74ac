// The dialog queue: the duplicate rule, the front dialog under a shell menu, the console answers,
// clearing and removing, timers (each dialog answered once, also when callbacks change the
// queue), the name prompt and the name rules, and the dialogs the server connections queue.
#include "widgetfixture.h"

#include "entity/entity.h"
#include "entity/entplayerfull.h"
#include "entity/entservices.h"
#include "entity/initclient.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "widgets/uidialog.h"

#include <string>
#include <vector>

namespace {

// The callbacks add to this list in the order they run, so comparing the whole list checks which
// ran, how often and in what order.
std::vector<std::string> g_calls;

// Writes the name alone for null data and "name:data" otherwise, for example "two:a". The data is
// read as a C string, so a test using these callbacks must pass null or a terminated string.
void note(const char* what, void* data) {
    g_calls.push_back(std::string(what) + (data ? std::string(":") + static_cast<const char*>(data) : ""));
}
void one(void* data) { note("one", data); }
void two(void* data) { note("two", data); }
void three(void* data) { note("three", data); }

// Short form of `dialogQueue` with the arguments these tests vary. `a` belongs to the first button
// and `b` to the second, and zero seconds means no timer. The defaults for `a` and `b` apply to
// one-button types too, which matters where a timer or a clear picks a callback.
void queue(const char* text, int type, DialogCallback a = &one, DialogCallback b = &two, uint32_t flags = 0,
           int seconds = 0, void* data = nullptr, const char* label1 = nullptr, const char* label2 = nullptr) {
    dialogQueue(text, type, 0, 0, label1, a, label2, b, nullptr, nullptr, flags, nullptr, nullptr, 0, seconds, 0,
                data);
}

int queued() { return int(dialogQueueList().size()); }

// Runs with a controlled player named "Veraviri".
void withPlayer(void (*run)()) {
    // Static because the lambda below captures nothing and can reach it only that way, and because
    // it must outlive the call.
    static Entity player;
    std::snprintf(player.name, sizeof player.name, "%s", "Veraviri");
    // Saves the whole table and changes one entry in a copy, so the other movement services keep
    // working while `run` executes and the original table returns afterwards.
    const EntMovementServices saved = entSvcMovement();
    EntMovementServices movement = saved;
    movement.playerPtr = [] { return &player; };
    entSvcSetMovement(movement);
    run();
    entSvcSetMovement(saved);
}

// Starts each test in the game view with an empty queue and log. The game view matters because
// game-only dialogs are held back under a shell menu. The queue is emptied again before the base
// fixture goes, so no dialog carries over to the next test.
class DialogQueue : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        menu(MENU_GAME);
        dialogResetForTests();
        g_calls.clear();
    }
    void TearDown() override {
        dialogResetForTests();
        UiFixture::TearDown();
    }
};

// Two dialogs count as the same when text, both callbacks and data agree. The type is not part of
// it: the first is a yes/no question and the second an OK notice, yet the first two cases still
// leave one in the queue.
TEST_F(DialogQueue, TheSameQuestionFromTheSameOwnerIsAskedOnce) {
    static char owner[] = "Veraviri";
    struct Case {
        const char* second;
        DialogCallback a, b;
        void* data;
        int want;
    } cases[] = {
        {"ask", &one, &two, nullptr, 1},           // same text and callbacks
        {"ASK", &one, &two, nullptr, 1},           // ASCII case ignored
        {"ask", &one, &three, nullptr, 2},         // another owner's callbacks
        {"ask", &three, &two, nullptr, 2},
        {"ask", &one, &two, owner, 2},             // other data
        {"asked", &one, &two, nullptr, 2},
    };
    for (const Case& c : cases) {
        // Each case needs an empty queue, or the dialogs of the case before would count towards
        // `want`.
        dialogResetForTests();
        queue("ask", DIALOG_YES_NO);
        queue(c.second, DIALOG_OK, c.a, c.b, 0, 0, c.data);
        EXPECT_EQ(queued(), c.want) << c.second;
    }
    // The other owner's dialog is answered too.
    dialogAnswerYesNo(false);
    // The last case left "ask" and "asked" queued. The first answer takes the older one with no
    // and runs `two`; this one reaches the OK notice and runs `one`. Since the log was not cleared
    // in the loop, the match also shows that queueing and resetting ran no callback.
    dialogAnswerYesNo(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"two", "one"}));
}

// The front dialog is the oldest one that may be shown now, not simply the oldest. Under the login
// menu "held" is passed over and "plain" is answered first; back in the game view "held" becomes
// the front without being queued again.
TEST_F(DialogQueue, AGameOnlyDialogWaitsForTheGameViewAndALaterPlainOneGoesFirst) {
    menu(MENU_LOGIN);
    ASSERT_TRUE(shellMenuActive());
    queue("held", DIALOG_OK, &one, nullptr, DLGFLAG_GAME_ONLY);
    EXPECT_EQ(dialogFront(), nullptr);
    dialogAnswerYesNo(true);
    EXPECT_TRUE(g_calls.empty()) << "held dialogs are not answered by the console either";
    queue("plain", DIALOG_OK, &two, nullptr);
    ASSERT_NE(dialogFront(), nullptr);
    EXPECT_STREQ(dialogFront()->text, "plain");
    dialogAnswerYesNo(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"two"}));
    menu(MENU_GAME);
    ASSERT_NE(dialogFront(), nullptr);
    EXPECT_STREQ(dialogFront()->text, "held");
}

// Each row queues one dialog, gives one console answer and checks which callback ran. An answer
// that does not fit the type, such as yes on a two-button dialog or a text matching neither label,
// runs nothing and leaves the dialog queued.
TEST_F(DialogQueue, ConsoleAnswersByTypeAndByText) {
    struct Case {
        int type;
        int command;  // 0 yes, 1 no, 2 text
        const char* text;
        const char* want;  // the callback run; "" none
        bool stays;
    } cases[] = {
        {DIALOG_YES_NO, 0, nullptr, "one", false},
        {DIALOG_YES_NO, 1, nullptr, "two", false},
        {DIALOG_ACCEPT_CANCEL, 1, nullptr, "two", false},
        {DIALOG_OK, 1, nullptr, "one", false},           // "dialog_no" on an OK notice
        {DIALOG_ONE_BUTTON, 1, nullptr, "one", false},
        {DIALOG_TWO_BUTTONS, 0, nullptr, "", true},      // "dialog_yes" on type 3: nothing
        {DIALOG_TWO_BUTTONS, 2, "SECOND", "two", false}, // its second label
        {DIALOG_TWO_BUTTONS, 2, "first", "one", false},
        {DIALOG_TWO_BUTTONS, 2, "neither", "", true},
        {DIALOG_YES_NO, 2, "yesstring", "one", false},   // the key itself when untranslated
        {DIALOG_YES_NO, 2, "NoString", "two", false},
        {DIALOG_ACCEPT_CANCEL, 2, "CancelString", "two", false},
        {DIALOG_OK, 2, "OkString", "one", false},
    };
    for (const Case& c : cases) {
        dialogResetForTests();
        g_calls.clear();
        // The labels are passed for every type, but only the two-button rows are answered by them.
        // The other text rows match the fixed button keys, such as "yesstring" for yes, and case
        // does not matter in either form.
        queue("question", c.type, &one, &two, 0, 0, nullptr, "First", "Second");
        if (c.command == 2) dialogAnswerByText(c.text);
        else dialogAnswerYesNo(c.command == 0);
        const std::vector<std::string> want = *c.want ? std::vector<std::string>{c.want} : std::vector<std::string>{};
        EXPECT_EQ(g_calls, want) << c.type << " " << c.command << " " << (c.text ? c.text : "");
        EXPECT_EQ(queued(), c.stays ? 1 : 0) << c.type << " " << c.command;
    }
    // A chosen but null callback still removes the dialog.
    dialogResetForTests();
    queue("question", DIALOG_YES_NO, nullptr, nullptr);
    dialogAnswerYesNo(true);
    EXPECT_EQ(queued(), 0);
}

// The data letters show which dialog each call came from. From the newest back, text entry gives
// `two:d`, the two-button dialog goes without a call, the OK notice can only give its one button,
// `one:b`, and the yes/no gives `two:a`. The argument 1 picks the game-only dialogs, so "kept"
// stays unanswered.
TEST_F(DialogQueue, ClearingGivesTheNegativeAnswerNewestFirstAndKeepsTheOtherClass) {
    static char a[] = "a", b[] = "b", c[] = "c", d[] = "d", e[] = "e";
    queue("q1", DIALOG_YES_NO, &one, &two, DLGFLAG_GAME_ONLY, 0, a);
    queue("q2", DIALOG_OK, &one, &two, DLGFLAG_GAME_ONLY, 0, b);
    queue("q3", DIALOG_TWO_BUTTONS, &one, &two, DLGFLAG_GAME_ONLY, 0, c);
    queue("q4", DIALOG_TEXT_ENTRY, &one, &two, DLGFLAG_GAME_ONLY, 0, d);
    queue("kept", DIALOG_YES_NO, &one, &two, 0, 0, e);
    dialogClearQueue(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"two:d", "one:b", "two:a"}));
    ASSERT_EQ(queued(), 1);
    EXPECT_STREQ(dialogQueueList()[0]->text, "kept");
}

// Answers that queue, remove or clear while the queue is walked: every dialog goes exactly once.
void clearAgain(void* data) {
    note("clearAgain", data);
    // Queued before the nested clear so that the clear meets a dialog that was not there when the
    // outer walk began.
    queue("queued by a callback", DIALOG_YES_NO, &one, &two);
    dialogClearQueue(0);
}
void removeOther(void* data) {
    note("removeOther", data);
    // The null callbacks are not compared, so the text alone picks the dialog to remove.
    dialogRemove("second", nullptr, nullptr);
}

// A dialog must be out of the queue before its callback runs. If "second" were still queued during
// `clearAgain`, the nested clear would answer it again and call itself without end.
TEST_F(DialogQueue, CallbacksThatChangeTheQueueDoNotBreakTheWalk) {
    static char a[] = "a", b[] = "b";
    queue("first", DIALOG_YES_NO, &one, &two, 0, 0, a);
    queue("second", DIALOG_YES_NO, &one, &clearAgain, 0, 0, b);
    dialogClearQueue(0);
    // The newest clears again from inside its answer: the first is answered by that inner
    // clear, then the dialog its callback queued; the outer walk finds both gone.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"clearAgain:b", "two", "two:a"}));
    EXPECT_EQ(queued(), 0);

    g_calls.clear();
    queue("first", DIALOG_OK, &one, &removeOther, 0, 30, a);
    queue("second", DIALOG_OK, &one, &two, 0, 30, b);
    // At 31 seconds both 30-second timers have run out. "first" is answered before "second" and
    // removes it, so the timer walk must notice that an expired dialog has gone and skip its
    // answer.
    dialogAdvanceTimers(31);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"removeOther:a"})) << "the removed one is not answered";
    EXPECT_EQ(queued(), 0);
}

// Both "a" and "c" use `one`, and the removal takes "c", the later one. A null text or callback
// matches anything, while the ones given must fit the same dialog: "b" exists and `one` exists,
// but not together.
TEST_F(DialogQueue, RemovingTakesTheNewestMatchOnly) {
    queue("a", DIALOG_OK, &one, nullptr);
    queue("b", DIALOG_OK, &two, nullptr);
    queue("c", DIALOG_OK, &one, nullptr);
    EXPECT_TRUE(dialogInQueue(nullptr, &two));
    EXPECT_TRUE(dialogInQueue("B", nullptr));
    EXPECT_FALSE(dialogInQueue("b", &one));
    dialogRemove(nullptr, &one, nullptr);
    ASSERT_EQ(queued(), 2);
    EXPECT_STREQ(dialogQueueList()[0]->text, "a");
    EXPECT_STREQ(dialogQueueList()[1]->text, "b");
    EXPECT_TRUE(g_calls.empty()) << "removing calls nothing";
}

// An expired dialog runs its second callback even when it is an OK notice with one button, as "t2"
// shows with `three`. Zero seconds gives a dialog that does not run out, and a wait-locked one
// goes on counting below zero without being answered.
TEST_F(DialogQueue, TimersAnswerTheSecondButtonOnceUnlessWaitLocked) {
    queue("t1", DIALOG_YES_NO, &one, &two, 0, 30, nullptr);
    queue("t2", DIALOG_OK, &one, &three, 0, 30, nullptr);
    queue("locked", DIALOG_OK, &one, &two, DLGFLAG_WAIT_LOCK, 30, nullptr);
    queue("untimed", DIALOG_OK, &one, &two, 0, 0, nullptr);
    // Stops one second short, to show that nothing is answered early. The step after it takes 1.5
    // seconds and carries both timers past zero in the same call.
    for (int i = 0; i < 29; ++i) dialogAdvanceTimers(1);
    EXPECT_TRUE(g_calls.empty());
    // A tolerance is used because 29 separate subtractions may leave a small rounding error.
    EXPECT_NEAR(dialogQueueList()[0]->timeLeft, 1, 1e-4);
    dialogAdvanceTimers(1.5f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"two", "three"})) << "both expired in one frame, each once";
    ASSERT_EQ(queued(), 2);
    EXPECT_STREQ(dialogQueueList()[0]->text, "locked");
    EXPECT_LT(dialogQueueList()[0]->timeLeft, 0) << "the wait lock stays when its time is up";
    // Further time on the expired but locked dialog must not produce a late answer.
    dialogAdvanceTimers(5);
    EXPECT_EQ(g_calls.size(), 2u);
}

// The prompt needs a controlled player, whose name becomes the starting entry text. Without one
// the call does nothing, and in particular does not mark a prompt as pending, which would
// otherwise stand with no dialog to finish it.
TEST_F(DialogQueue, TheNamePromptAsksOnceWithTheNameRules) {
    dialogNamePrompt(true);
    EXPECT_EQ(queued(), 0) << "no player: nothing";
    EXPECT_FALSE(dialogNamePromptPending());

    withPlayer([] {
        dialogNamePrompt(true);
        // A second request while the first is pending adds no dialog, even with the other argument
        // value.
        dialogNamePrompt(false);
    });

    ASSERT_EQ(queued(), 1);
    const Dialog* d = dialogQueueList()[0];
    EXPECT_EQ(d->type, DIALOG_NAME_PROMPT);
    EXPECT_EQ(d->flags, 0x25u);
    EXPECT_FLOAT_EQ(d->timeLeft, 5);
    EXPECT_EQ(d->maxLength, 30);
    EXPECT_STREQ(d->text, "PickNewName");
    EXPECT_STREQ(dialogGetEntryText(), "Veraviri");
    EXPECT_TRUE(dialogNamePromptPending());
    // Finishing clears both the pending mark and the entry text, so the text must be read before
    // this call.
    dialogNamePromptDone();
    EXPECT_FALSE(dialogNamePromptPending());
    EXPECT_EQ(dialogGetEntryText(), nullptr);
}

// Runs of spaces shrink to one, and a single leading space stays: "  Vera   viri" becomes " Vera
// viri". Text made of spaces alone becomes empty. Leading characters that are not allowed are
// dropped, with "@" let through when the caller permits it, and "@   " loses the spaces at its
// end.
TEST_F(DialogQueue, NameRulesCleanTheEntry) {
    struct Case {
        const char* in;
        bool allowAt;
        const char* want;
    } cases[] = {
        {"Veraviri", false, "Veraviri"},
        {"  Vera   viri", false, " Vera viri"},
        {"   ", false, ""},
        {"#!Vera", false, "Vera"},
        {"@Vera", false, "Vera"},
        {"@Vera", true, "@Vera"},
        {"@ @Vera", true, "@ @Vera"},  // only leading characters go
        {"@   ", true, "@"},
        {"", true, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(dialogCleanName(c.in, c.allowAt), c.want) << c.in;
    // A limit of 0 means the default of 20, a negative one gives 1023, and a positive one is used
    // as given.
    EXPECT_EQ(dialogEntryLimit(0), 20);
    EXPECT_EQ(dialogEntryLimit(-3), 1023);
    EXPECT_EQ(dialogEntryLimit(7), 7);
}

TEST_F(DialogQueue, TheHelperAndEditorDialogs) {
    dialogHelperStatus("Veraviri");
    // The bits 1 and 8 make 9, which travels in the dialog's `data` pointer as a number. That
    // pointer must be converted back to an integer, as below, and not followed.
    dialogArchitect(1 | 8);
    ASSERT_EQ(queued(), 2);
    const Dialog* helper = dialogQueueList()[0];
    EXPECT_EQ(helper->type, DIALOG_THREE_BUTTONS);
    EXPECT_STREQ(helper->label3, "HelperStatusHelper");
    const Dialog* editor = dialogQueueList()[1];
    EXPECT_EQ(editor->type, DIALOG_ARCHITECT_SAVE);
    EXPECT_STREQ(editor->text, "Vurevadov");
    EXPECT_FLOAT_EQ(editor->height, 220);
    EXPECT_EQ(editor->flags, DLGFLAG_ARCHITECT);
    EXPECT_EQ(reinterpret_cast<intptr_t>(editor->data), 9);
    // The second side is given no image and falls back to a stock watermark name. A later call
    // with its own names replaces what the earlier one set.
    dialogMoralChoiceEx("Spare", "Strike", "", nullptr, &one, &two, nullptr, nullptr);
    EXPECT_STREQ(dialogMoralWatermark(0), "Resistance_Watermark_256px");
    EXPECT_STREQ(dialogMoralWatermark(1), "Loyalist_Watermark_256px");
    dialogMoralChoiceEx("Spare again", "Strike", "a.tga", "b.tga", &one, &two, nullptr, nullptr);
    EXPECT_STREQ(dialogMoralWatermark(0), "a.tga");
}

// ---- What the server connections and the shell queue, through the installed tables

std::vector<std::string> g_plain;
// These owners use callbacks without an argument, unlike the queue's own callbacks. They write to
// a separate log, so a call that came through the installed tables is not mixed with one made
// directly.
void yes() { g_plain.push_back("yes"); }
void no() { g_plain.push_back("no"); }
void timeout() { g_plain.push_back("timeout"); }
void changed() { g_plain.push_back("changed"); }

// Installing the dialogs writes into several global service tables. The fixture copies each one
// before the install and puts them back afterwards, so other tests see the tables they expect.
class InstalledDialogs : public DialogQueue {
protected:
    void SetUp() override {
        DialogQueue::SetUp();
        // The copies must be taken before `dialogsInstall`, or the teardown would restore the
        // installed entries instead of the earlier ones.
        map_ = commMapServices();
        game_ = commGameCmdServices();
        player_ = commPlayerCmdServices();
        start_ = gameStartServices();
        full_ = entPlayerFullServices();
        widgets_ = svcWidgets();
        slots_ = uiStepSlots();
        dialogsInstall();
        g_plain.clear();
    }
    void TearDown() override {
        // Empties the queue while the tables are still installed, then restores them.
        dialogResetForTests();
        commResetMapServices();
        commSetMapServices(map_);
        commResetGameCmdServices();
        commSetGameCmdServices(game_);
        commResetPlayerCmdServices();
        commSetPlayerCmdServices(player_);
        gameStartSetServices(start_);
        entPlayerFullSetServices(full_);
        svcSetWidgets(widgets_);
        uiSetStepSlots(slots_);
        DialogQueue::TearDown();
    }
    // Held by value, so that the install cannot change the saved tables.
    MapLinkServices map_;
    GameCmdServices game_;
    PlayerCmdServices player_;
    GameStartServices start_;
    EntPlayerFullServices full_;
    WidgetServices widgets_;
    UiStepSlots slots_;
};

// A map dialog is turned into a queue dialog: its flags are translated, its check rows become
// check boxes, and its callbacks without arguments are reached through the queue's own. The
// duplicate rule has to survive this, so queueing the same `MapDialog` twice must still leave one.
TEST_F(InstalledDialogs, MapDialogsKeepTheirCallbacksFlagsAndChecks) {
    int flag = 0;
    MapDialog d{kMapDialogYesNo, "Veraviri asks", nullptr, &yes, kMapDialogFlagKeep | kMapDialogFlagNag};
    d.onNo = &no;
    d.onTimeout = &timeout;
    d.timerSeconds = 10;
    d.checks[0] = MapDialogCheck{"RowOne", &flag, 0, &changed};
    d.checkCount = 1;
    commMapServices().dialogQueue(&d);
    commMapServices().dialogQueue(&d);
    ASSERT_EQ(queued(), 1) << "the same question is asked once";
    const Dialog* q = dialogQueueList()[0];
    EXPECT_EQ(q->flags, DLGFLAG_LITERAL_TEXT | DLGFLAG_GAME_ONLY | DLGFLAG_WAIT_LOCK);
    EXPECT_EQ(q->rowCount, 1);
    ASSERT_NE(q->checkBoxes, nullptr);
    EXPECT_STREQ(q->checkBoxes[0].label, "RowOne");
    // A toggle of the box reaches the owner's flag and its change callback.
    *q->checkBoxes[0].value = 1;
    q->checkCallback(q->data);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(g_plain, (std::vector<std::string>{"changed"}));

    // No time has passed, so the wait lock is still on. It holds back clicks and the timer but not
    // this answer, which runs `no` and removes the dialog.
    commPlayerCmdServices().dialogAnswer(kDialogAnswerNo, nullptr);
    EXPECT_EQ(g_plain, (std::vector<std::string>{"changed", "no"}));
    EXPECT_EQ(queued(), 0);

    // Expiry runs the time-out callback, not the second button's.
    g_plain.clear();
    // Drops the flags first, because a wait-locked dialog would stay queued after its time and the
    // time-out callback would not run.
    d.flags = 0;
    d.timerSeconds = 1;
    commMapServices().dialogQueue(&d);
    dialogAdvanceTimers(2);
    EXPECT_EQ(g_plain, (std::vector<std::string>{"timeout"}));
}

// Owners can take back their dialogs by callbacks or by text. Removing by buttons needs both
// callbacks to fit, so "team" with yes and no goes while "other", which has `no` on its one
// button, stays.
TEST_F(InstalledDialogs, OwnersRemoveAndClearTheirDialogs) {
    MapDialog a{kMapDialogTwoButtons, "team", "QuitTeamString", &yes, 0};
    a.secondButton = "AcceptNow";
    a.onNo = &no;
    MapDialog b{kMapDialogOk, "other", nullptr, &no, 0};
    commMapServices().dialogQueue(&a);
    commMapServices().dialogQueue(&b);
    ASSERT_EQ(queued(), 2);
    EXPECT_STREQ(dialogQueueList()[0]->label2, "AcceptNow");
    gameCall<&GameCmdServices::dialogRemoveByButtons>(&yes, &no);
    ASSERT_EQ(queued(), 1);
    EXPECT_STREQ(dialogQueueList()[0]->text, "other");

    svcWidgets().dialogOk("QuitNow");
    // The repeated "QuitNow" is dropped as a duplicate, so the count rises by one and not by two.
    // The removal below finds it although the case differs.
    svcWidgets().dialogOk("QuitNow");
    EXPECT_EQ(queued(), 2);
    svcWidgets().dialogRemove("quitnow");
    EXPECT_EQ(queued(), 1);
    gameStartServices().dialog("Lost");
    EXPECT_EQ(dialogQueueList().back()->flags, DLGFLAG_LITERAL_TEXT | DLGFLAG_MODAL);
    gameStartServices().dialogsClear();
    EXPECT_EQ(queued(), 0);
    // Both removals ran no callback. The single "no" comes from clearing "other", whose one button
    // is its answer.
    EXPECT_EQ(g_plain, (std::vector<std::string>{"no"})) << "the OK notice's answer on clearing";

    gameCall<&GameCmdServices::moralChoice>("Spare", "Strike", "", "", &yes, &no);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(dialogQueueList()[0]->type, DIALOG_MORAL_CHOICE);
    gameCall<&GameCmdServices::dialogClearQueue>(0);
    EXPECT_EQ(queued(), 0);
}

// The frame slots are checked for being filled, not run. The name prompt is then raised through
// the player service and finished through the game command table, which must both work on the same
// prompt.
TEST_F(InstalledDialogs, TheFrameStepRunsTheDisplayAndTheFullUpdateAsksForAName) {
    ASSERT_NE(uiStepSlots().dialogDisplay, nullptr);
    ASSERT_NE(uiStepSlots().dialogClearQueue, nullptr);
    ASSERT_NE(uiStepSlots().toolTipsUpdate, nullptr);
    withPlayer([] { entPlayerFullServices().namePrompt(); });
    ASSERT_EQ(queued(), 1);
    EXPECT_STREQ(gameCall<&GameCmdServices::dialogEditText>(), "Veraviri");
    gameCall<&GameCmdServices::namePromptDone>();
    EXPECT_FALSE(dialogNamePromptPending());
}

}  // namespace
