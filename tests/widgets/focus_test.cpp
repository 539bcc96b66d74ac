// Keyboard focus: taking, refusing, releasing, and the shell's exclusive focus through its
// installed table.
#include "widgets/uifocus.h"

#include "app/services.h"
#include "widgets/install.h"

#include <gtest/gtest.h>

namespace {

// Checks who holds the one keyboard focus and when a holder is asked to give it up. Two loss
// callbacks, one agreeing and one refusing, record their arguments and count their calls, so a
// test can tell a silent change from one that consulted the holder. Focus outlives a single test,
// so it is released both before and after each. The last test goes through the installed service
// table instead of the direct calls and puts the earlier table back at the end.
int g_asked = 0;
void* g_lastHolder = nullptr;
// Starts neither null nor a real widget, so a null found here must have been passed to a callback.
void* g_lastSuccessor = reinterpret_cast<void*>(1);

int agree(void* holder, void* successor) {
    ++g_asked;
    g_lastHolder = holder;
    g_lastSuccessor = successor;
    return 1;
}

int refuse(void* holder, void* successor) {
    // Called for its recording; its consent is discarded.
    agree(holder, successor);
    return 0;
}

class Focus : public ::testing::Test {
protected:
    void SetUp() override {
        uiReleaseFocus();
        // Zeroed after the release, so nothing the release does is counted.
        g_asked = 0;
    }
    void TearDown() override { uiReleaseFocus(); }
    // Only their addresses matter, as two distinct holders.
    int a_ = 0, b_ = 0;
};

TEST_F(Focus, TakingAgainReplacesOnlyTheFlag) {
    ASSERT_EQ(UI_TAKE_FOCUS(&a_, 1, &agree), 1);
    const int line = uiFocusRecord().line;
    EXPECT_EQ(uiTakeFocus(&a_, 7, &refuse, "other.cpp", "other", 1), 1);
    EXPECT_EQ(uiFocusFlag(), 7);
    EXPECT_EQ(uiFocusRecord().lossCallback, &agree) << "the callback stays";
    EXPECT_EQ(uiFocusRecord().line, line) << "the recorded taker stays";
    // The holder is not asked when it takes focus again itself, and the refusing callback passed
    // above was never stored.
    EXPECT_EQ(g_asked, 0);
}

TEST_F(Focus, ARefusingHolderKeepsFocusUntilReleasedOrDropped) {
    UI_TAKE_FOCUS(&a_, 0, &refuse);
    EXPECT_EQ(UI_TAKE_FOCUS(&b_, 0, nullptr), 0);
    EXPECT_EQ(g_lastSuccessor, &b_);
    EXPECT_EQ(uiClearFocus(__FILE__, __func__, __LINE__), 0);
    EXPECT_TRUE(uiHasFocus(&a_));
    // Unlike a clear, a drop goes through despite the refusal; the callback still hears of it,
    // with a null successor.
    uiDropFocus();
    EXPECT_TRUE(uiFocusIsFree());
    EXPECT_EQ(g_lastSuccessor, nullptr);

    UI_TAKE_FOCUS(&a_, 0, &refuse);
    uiReleaseFocus();
    EXPECT_TRUE(uiFocusIsFree());
    EXPECT_EQ(uiFocusFlag(), 0);
}

TEST_F(Focus, AnAgreeingHolderHandsOver) {
    UI_TAKE_FOCUS(&a_, 3, &agree);
    EXPECT_EQ(UI_TAKE_FOCUS(&b_, 4, nullptr), 1);
    EXPECT_EQ(g_lastHolder, &a_);
    EXPECT_TRUE(uiHasFocus(&b_));
    EXPECT_EQ(uiFocusFlag(), 4);
    // The macro records the calling function, and a gtest body is compiled as a method named
    // TestBody.
    EXPECT_STREQ(uiFocusRecord().function, "TestBody");
    EXPECT_EQ(uiClearFocus(__FILE__, __func__, __LINE__), 1);
    EXPECT_TRUE(uiFocusIsFree());
    // With focus free, null must not pass for the holder.
    EXPECT_FALSE(uiHasFocus(nullptr));
}

TEST_F(Focus, DropWithoutHolderCallsNothing) {
    uiDropFocus();
    EXPECT_EQ(g_asked, 0);
    uiReleaseFocus();
    EXPECT_EQ(g_asked, 0);
}

// The console takes exclusive focus through the shell's table: every key is its until it gives
// focus back; nobody else may take it meanwhile.
TEST_F(Focus, TheShellsExclusiveFocusThroughItsTable) {
    // A copy, since the install below replaces the table in use.
    const WidgetServices saved = svcWidgets();
    widgetsInstall();
    const WidgetServices& w = svcWidgets();
    static const int console = 0;
    EXPECT_FALSE(w.focusHeld());
    ASSERT_TRUE(w.takeFocus(&console, true));
    EXPECT_TRUE(w.focusHeld());
    EXPECT_TRUE(w.focusTakesAllKeys());
    EXPECT_TRUE(w.holdsFocus(&console));
    EXPECT_EQ(UI_TAKE_FOCUS(&a_, 0, nullptr), 0) << "an edit box is refused";
    w.releaseFocus(&a_);  // not the holder: nothing
    EXPECT_TRUE(w.holdsFocus(&console));
    w.releaseFocus(&console);
    EXPECT_FALSE(w.focusHeld());
    ASSERT_TRUE(w.takeFocus(&console, false));
    EXPECT_FALSE(w.focusTakesAllKeys());
    const int id = w.nextId();
    EXPECT_EQ(w.nextId(), id + 1);
    svcSetWidgets(saved);
}

}  // namespace
