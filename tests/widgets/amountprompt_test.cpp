// The amount prompt (window 84): a maximum of 1 answers at once, the field's text read as an
// amount (commas, clamping, non-numeric meaning the maximum), the large mode's limits, OK by
// Enter answering exactly once, and a press that begins outside closing without an answer.
#include "widgetfixture.h"

#include "app/input.h"
#include "app/mainloop.h"
#include "ui/uiwindows.h"
#include "widgets/install.h"
#include "widgets/uiamountprompt.h"
#include "widgets/uiedit.h"

#include <string>

namespace {

using namespace uitest;
using namespace widgettest;

struct Answer {
    int amount;
    void* owner;
};
std::vector<Answer> g_answers;
int g_owner = 0;

void answer(int amount, void* owner) { g_answers.push_back({amount, owner}); }

class AmountPrompt : public GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        amountPromptResetForTests();
        widgetsInstallLists();
        inpClear();
        g_answers.clear();
    }
    void TearDown() override {
        amountPromptResetForTests();
        inpClear();
        GameWindowsFixture::TearDown();
    }
    // One frame of the window's content as the window pass calls it.
    static void draw(int mx = 0, int my = 0, std::vector<MouseEvent> events = {}, bool held = false) {
        mouseFrame(mx, my, std::move(events), held);
        WindowState* w = windowState(kAmountPromptWindow);
        ASSERT_NE(w->drawFunction, nullptr);
        w->drawFunction();
    }
    static std::string field() {
        const char* t = uiEditGetUTF8TextTemp(amountPromptField());
        return t ? t : "";
    }
};

TEST_F(AmountPrompt, AMaximumOfOneAnswersAtOnce) {
    EXPECT_EQ(amountPromptOpen(&g_owner, &answer, 1, nullptr, 0), 1);
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_EQ(g_answers[0].amount, 1);
    EXPECT_EQ(g_answers[0].owner, &g_owner);
    EXPECT_NE(windowGetMode(kAmountPromptWindow), kWdwOpen);
}

TEST_F(AmountPrompt, TheFieldTextMeansAnAmount) {
    struct Case {
        const char* text;
        int min, max, want;
    } cases[] = {
        {"25", 1, 50, 25},   {"1,234", 1, 5000, 1234}, {"75", 1, 50, 50}, {"0", 1, 50, 1},
        {"Ondalo", 1, 50, 50}, {"", 1, 50, 50},       {"12x", 1, 50, 50},
        {"99999999999999999999", 1, 50, 50},
    };
    for (const Case& c : cases) EXPECT_EQ(amountPromptParse(c.text, c.min, c.max), c.want) << c.text;
    char out[16];
    for (auto [v, want] : {std::pair{7, "7"}, {999, "999"}, {1234, "1,234"}, {9999, "9,999"}, {12345, "12345"}}) {
        amountPromptFormat(v, out, sizeof out);
        EXPECT_STREQ(out, want);
    }
}

TEST_F(AmountPrompt, OpensWindow84AndANonNumericAmountMeansTheMaximum) {
    amountPromptOpen(&g_owner, &answer, 50, nullptr, 0);
    EXPECT_TRUE(g_answers.empty());
    EXPECT_EQ(windowGetMode(kAmountPromptWindow), kWdwOpen);
    draw();
    ASSERT_NE(amountPromptField(), nullptr);
    EXPECT_TRUE(uiHasFocus(amountPromptField())) << "the field takes focus when the prompt opens";
    EXPECT_EQ(amountPromptField()->limit, 3);
    uiEditSetUTF8Text(amountPromptField(), "Veraviri");
    draw();
    EXPECT_EQ(field(), "50");
    uiEditSetUTF8Text(amountPromptField(), "7");
    draw();
    EXPECT_EQ(field(), "7");

    // Enter while the field holds focus answers once with the field's amount, and closes.
    inpAddText(INP_RETURN, kInpTextKey, 0);
    draw();
    inpClear();
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_EQ(g_answers[0].amount, 7);
    EXPECT_EQ(g_answers[0].owner, &g_owner);
    EXPECT_EQ(windowGetMode(kAmountPromptWindow), kWdwShrinking);
    EXPECT_FALSE(uiHasFocus(amountPromptField()));
    draw();
    EXPECT_EQ(g_answers.size(), 1u) << "a closed prompt answers nothing";
}

TEST_F(AmountPrompt, LargeAmountsAndAPressOutsideClosesWithoutAnAnswer) {
    amountPromptOpen(&g_owner, &answer, 5000, nullptr, 1);
    draw();
    EXPECT_EQ(amountPromptField()->limit, 6) << "four digits and a comma";
    uiEditSetUTF8Text(amountPromptField(), "1,234");
    draw();
    EXPECT_EQ(field(), "1,234");
    // Without the large flag a maximum above 99 keeps the short field.
    amountPromptResetForTests();
    amountPromptOpen(&g_owner, &answer, 5000, nullptr, 0);
    draw();
    EXPECT_EQ(amountPromptField()->limit, 3);

    float x = 0, y = 0, w = 0, h = 0;
    windowGetDims(kAmountPromptWindow, &x, &y, nullptr, &w, &h, nullptr, nullptr, nullptr);
    const int outX = int(x + w + 100), outY = int(y + h + 100);
    // A hold that begins inside the window and moves out does not close it.
    draw(int(x + 5), int(y + 5), {leftEvent(int(x + 5), int(y + 5), kMouseDown)}, true);
    draw(outX, outY, {}, true);
    EXPECT_EQ(windowGetMode(kAmountPromptWindow), kWdwOpen);
    draw(outX, outY, {}, false);
    // One that begins outside does.
    draw(outX, outY, {leftEvent(outX, outY, kMouseDown)}, true);
    EXPECT_EQ(windowGetMode(kAmountPromptWindow), kWdwShrinking);
    EXPECT_TRUE(g_answers.empty());
}

}  // namespace
