// Input method support: compositions replaced in place and underlined, results, the limit
// refusing part of a composition, the numbered candidate list, the indicator's margin, and the
// desktop's text-editing events through the platform layer and the window's event handler.
#include "widgets/editfixture.h"

#include "app/services.h"
#include "app/window.h"
#include "platform/media/events.h"
#include "platform/media/textinput.h"
#include "platform/media/video.h"
#include "widgets/install.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {

using namespace edittest;

PlatEvent textEvent(PlatEventKind kind, const char* text) {
    PlatEvent e = {};
    e.kind = kind;
    std::snprintf(e.text, sizeof e.text, "%s", text);
    return e;
}

class Ime : public EditBox {
protected:
    void SetUp() override {
        EditBox::SetUp();
        ASSERT_EQ(uiEditTakeFocus(box), 1);
    }
    void TearDown() override {
        uiEditReturnFocus(box);
        imeResetForTests();
        EditBox::TearDown();
    }
    bool editing(const char* text) {
        const PlatEvent e = textEvent(PlatEventKind::TextEditing, text);
        return uiImeWindowProc(&e);
    }
    bool commit(const char* text) {
        const PlatEvent e = textEvent(PlatEventKind::Text, text);
        return uiImeWindowProc(&e);
    }
    const EditLine* caretLine() { return box->lines[size_t(box->cursorLine)]; }
};

TEST_F(Ime, CompositionIsReplacedInPlaceAndUnderlined) {
    type("ab");
    box->cursorColumn = 1;
    EXPECT_TRUE(editing("\xe3\x81\xab"));  // に
    EXPECT_TRUE(editing("\xe3\x81\xab\xe3\x81\xbb"));  // にほ
    EXPECT_EQ(utf8(box), "a\xe3\x81\xab\xe3\x81\xbb" "b");
    EXPECT_EQ(box->cursorColumn, 3);
    ASSERT_TRUE(caretLine()->highlightOn);
    EXPECT_EQ(caretLine()->highlightStart, 1);
    EXPECT_EQ(caretLine()->highlightLength, 2);
    EXPECT_TRUE(commit("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"));  // 日本語
    EXPECT_EQ(utf8(box), "a\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e" "b");
    EXPECT_FALSE(caretLine()->highlightOn);
    EXPECT_FALSE(imeState().composing);
    expectSound(box);
    // Plain typing is not the input method's: it reaches the box as keyboard records.
    EXPECT_FALSE(commit("x"));
    // An emptied composition takes its text away again.
    editing("k");
    editing("");
    EXPECT_EQ(utf8(box), "a\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e" "b");
}

TEST_F(Ime, TheLimitNeverLetsACompositionEatThePlayersText) {
    uiEditSetLimit(box, kEditLimitChars, 3);
    type("ab");
    g_heard.clear();
    editing("xyz");  // only x fits: y and z are refused as typed characters are
    EXPECT_EQ(utf8(box), "abx");
    EXPECT_EQ(imeState().compositionLength, 1);
    int refusals = 0;
    for (const Heard& h : g_heard) refusals += h.name == kEditRefusalSound;
    EXPECT_EQ(refusals, 2);
    editing("xy");
    EXPECT_EQ(utf8(box), "abx") << "the old composition's one character goes, not three";
    commit("Q");
    EXPECT_EQ(utf8(box), "abQ");
    expectSound(box);
}

TEST_F(Ime, CompositionRebrokenAcrossLinesIsRemovedExactly) {
    const float a = monoAdvance();
    uiEditSetOuterBox(box, 10, 10, 6 * a + 3, 200);
    type("abcd ");
    editing("wxyz");
    frame();  // the composition wraps onto the next line
    ASSERT_EQ(box->lines.size(), 2u);
    editing("wxyzw");
    frame();
    EXPECT_EQ(utf8(box), "abcd wxyzw");
    commit("R");
    frame();
    EXPECT_EQ(utf8(box), "abcd R");
    expectSound(box);
}

TEST_F(Ime, CandidateListShowsNineNumbered) {
    std::vector<std::u16string> words;
    std::vector<const char16_t*> list;
    for (int i = 0; i < 30; ++i) words.push_back(u"c" + std::u16string(1, char16_t(u'A' + i % 26)));
    for (const auto& w : words) list.push_back(w.c_str());
    imeShowCandidates(list.data(), 30, 0, 0, false);
    ASSERT_EQ(imeState().listCount, 9);
    EXPECT_EQ(imeState().candidateTotal, 30);
    EXPECT_EQ(imeState().entries[0], "1cA");
    EXPECT_EQ(imeState().entries[8], "9cI");
    EXPECT_EQ(imeState().listSelection, 0);
    // Paged by the selection: 12 lies on the page starting at 9.
    imeShowCandidates(list.data(), 30, 12, 0, true);
    EXPECT_EQ(imeState().entries[0], "1cJ");
    EXPECT_EQ(imeState().listSelection, 3);
    // The last page holds what is left.
    imeShowCandidates(list.data(), 30, 29, 0, true);
    EXPECT_EQ(imeState().listCount, 3);
    imeShowCandidates(list.data(), 0, 0, 0, false);
    EXPECT_EQ(imeState().listCount, 3) << "an empty list changes nothing";
    spriteListReset();
    frame();
    EXPECT_GT(spriteListCount(), 0) << "the list is drawn at the box";
}

TEST_F(Ime, FocusElsewhereRemovesListUnderlineAndMargin) {
    type("ab");
    editing("\xea\xb0\x80");  // 가
    frame();
    EXPECT_TRUE(imeState().on);
    EXPECT_EQ(imeState().indicator, u"A");
    EXPECT_GT(box->margin, 0.0f) << "the indicator moves the text right";
    EXPECT_FLOAT_EQ(box->textBox[0], box->outer[0] + box->margin);
    const char16_t* one[] = {u"x"};
    imeShowCandidates(one, 1, 0, 0, false);
    int other = 0;
    ASSERT_EQ(uiTakeFocus(&other, 0, nullptr, __FILE__, "test", __LINE__), 1);
    EXPECT_EQ(imeState().attached, nullptr);
    EXPECT_EQ(imeState().listCount, 0);
    EXPECT_EQ(box->margin, 0.0f);
    EXPECT_FALSE(caretLine()->highlightOn);
    EXPECT_EQ(utf8(box), "ab\xea\xb0\x80") << "an unfinished composition stays as ordinary text";
    EXPECT_TRUE(editing("q")) << "consumed while no box is attached";
    EXPECT_EQ(utf8(box), "ab\xea\xb0\x80");
    uiReleaseFocus();
    // Back in the box, the next composition starts from nothing.
    ASSERT_EQ(uiEditTakeFocus(box), 1);
    editing("k");
    EXPECT_EQ(utf8(box), "ab\xea\xb0\x80k");
    EXPECT_EQ(imeState().compositionLength, 1);
}

// The desktop's events, pushed as SDL would queue them, through the platform layer's pump and
// the window's handler that offers them to the input method first.
TEST_F(Ime, DesktopTextEventsReachTheBoxThroughTheWindow) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(platVideoStart()) << platVideoError();
    const WidgetServices saved = svcWidgets();
    widgetsInstall();
    uiEditReturnFocus(box);
    EXPECT_FALSE(platTextInputActive()) << "no composing without a focused box";
    ASSERT_EQ(uiEditTakeFocus(box), 1);
    EXPECT_TRUE(platTextInputActive());
    const uint32_t layouts = platTextInputKeymapChanges();

    std::string longComposition;
    for (int i = 0; i < 20; ++i) longComposition += "\xe4\xb8\xad";  // 60 bytes: past the short event
    SDL_Event e = {};
    e.type = SDL_TEXTEDITING;
    std::snprintf(e.edit.text, sizeof e.edit.text, "%s", "\xe3\x81\x8b");
    e.edit.start = 1;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e = {};
    e.type = SDL_TEXTEDITING_EXT;
    e.editExt.text = SDL_strdup(longComposition.c_str());
    e.editExt.start = 20;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e = {};
    e.type = SDL_KEYMAPCHANGED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    platEventsPump();
    PlatEvent got;
    std::vector<PlatEvent> events;
    while (platWindowEventNext(&got)) events.push_back(got);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].editStart, 1);
    EXPECT_EQ(std::string(events[1].text), longComposition);
    EXPECT_EQ(platTextInputKeymapChanges(), layouts + 1);
    for (const PlatEvent& ev : events) winProcessEvent(&ev);
    EXPECT_EQ(utf8(box), longComposition);
    EXPECT_TRUE(caretLine()->highlightOn);

    e = {};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "\xe4\xb8\xad\xe6\x96\x87");
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    platEventsPump();
    while (platWindowEventNext(&got)) winProcessEvent(&got);
    EXPECT_EQ(utf8(box), "\xe4\xb8\xad\xe6\x96\x87");
    EXPECT_EQ(inpTextBuffer(), nullptr) << "a result is not typed a second time";
    frame();  // the layout change is seen: the indicator is measured again
    uiEditReturnFocus(box);
    EXPECT_FALSE(platTextInputActive());
    svcSetWidgets(saved);
    platVideoStop();
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
