// Input method support: compositions replaced in place and underlined, results, the limit
// refusing part of a composition, the numbered candidate list, the indicator's margin, and the
// desktop's text-editing events through the platform layer and the window's event handler.
#include "widgets/editfixture.h"

#include "app/services.h"
#include "app/window.h"
#include "platform/media/events.h"
#include "platform/media/imeclient.h"
#include "platform/media/textinput.h"
#include "platform/media/video.h"
#include "widgets/install.h"
#include "support/ibusstandin.h"
#include "support/testutil.h"

#include <SDL.h>
#include <dbus/dbus.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// The platform's pump and the window's handler, run until a condition holds (or it is clearly
// never going to: a failure, not a wait).
class ImeDesktop : public Ime {
protected:
    void SetUp() override {
        Ime::SetUp();
        uiEditReturnFocus(box);  // focus is taken again once the video system runs
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        saved_ = svcWidgets();
    }
    void TearDown() override {
        uiEditReturnFocus(box);
        svcSetWidgets(saved_);
        platVideoStop();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("IBUS_ADDRESS");
        Ime::TearDown();
    }
    bool pumpUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < giveUp) {
            platEventsPump();
            PlatEvent e;
            while (platWindowEventNext(&e)) {
                seen.push_back(e);
                winProcessEvent(&e);
            }
            if (done()) return true;
            std::this_thread::yield();
        }
        return false;
    }
    // A key pressed and let go, as the desktop queues it: down, the text it types, up.
    static void press(SDL_Keycode sym, SDL_Scancode scancode, const char* text) {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        SDL_PushEvent(&e);
        if (text) {
            SDL_Event t = {};
            t.type = SDL_TEXTINPUT;
            std::snprintf(t.text.text, sizeof t.text.text, "%s", text);
            SDL_PushEvent(&t);
        }
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
    }
    bool sawText(const char* text) const {
        for (const PlatEvent& e : seen)
            if (e.kind == PlatEventKind::Text && std::string(e.text) == text) return true;
        return false;
    }
    bool sawKey(int symbol) const {
        for (const PlatEvent& e : seen)
            if ((e.kind == PlatEventKind::KeyDown || e.kind == PlatEventKind::KeyUp) && e.symbol == symbol) return true;
        return false;
    }
    std::vector<PlatEvent> seen;
    WidgetServices saved_;
};

// Where the desktop's input method is found: the variable, or the daemon's address file for
// this display (the other client of the video system reads that file too).
enum class Found { ByVariable, ByFile };

// Points the client at the stand-in; undone by the fixture's tear-down and restore().
class AddressFor {
public:
    AddressFor(Found how, const std::string& address) {
        saved_ = {{"XDG_CONFIG_HOME", get("XDG_CONFIG_HOME")}, {"DISPLAY", get("DISPLAY")},
                  {"WAYLAND_DISPLAY", get("WAYLAND_DISPLAY")}, {"DBUS_SESSION_BUS_ADDRESS", get("DBUS_SESSION_BUS_ADDRESS")}};
        // The desktop's session bus: the video system's own input method client needs one to start.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        if (how == Found::ByVariable) {
            setenv("IBUS_ADDRESS", address.c_str(), 1);
            return;
        }
        unsetenv("IBUS_ADDRESS");
        unsetenv("WAYLAND_DISPLAY");
        if (!std::getenv("DISPLAY")) setenv("DISPLAY", ":97", 1);
        setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
        std::string display = std::getenv("DISPLAY");
        std::string host = display.substr(0, display.rfind(':'));
        std::string number = display.substr(display.rfind(':') + 1);
        number = number.substr(0, number.find('.'));
        char* id = dbus_get_local_machine_id();
        const std::string folder = home_.path() + "/ibus/bus";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/" + id + "-" + (host.empty() ? "unix" : host) + "-" + number)
            << "# written by the input method\nIBUS_ADDRESS=" << address << "\nIBUS_DAEMON_PID=1\n";
        dbus_free(id);
    }
    ~AddressFor() {
        for (const auto& [name, value] : saved_)
            if (value.second) setenv(name.c_str(), value.first.c_str(), 1);
            else unsetenv(name.c_str());
    }

private:
    static std::pair<std::string, bool> get(const char* name) {
        const char* v = std::getenv(name);
        return {v ? v : "", v != nullptr};
    }
    vtrtest::TempDir home_;
    std::vector<std::pair<std::string, std::pair<std::string, bool>>> saved_;
};

// Our own client on a private bus with a stand-in input method: the keys typed into the focused
// box go to the input method, whose composition, candidate table and result come back through
// the pump and the window's handler into the box and the game's own candidate list.
TEST_F(ImeDesktop, TheInputMethodsCandidatesAreTheGamesOwnListAndItsResultReachesTheBox) {
    for (const Found how : {Found::ByVariable, Found::ByFile}) {
        SCOPED_TRACE(how == Found::ByVariable ? "IBUS_ADDRESS" : "the address file");
        vtrtest::IbusStandIn ibus;
        ASSERT_FALSE(ibus.address().empty()) << "the private bus did not start";
        AddressFor where(how, ibus.address());
        const char* before = std::getenv("IBUS_ADDRESS");
        const std::string variable = before ? before : "(none)";
        ASSERT_TRUE(platVideoStart()) << platVideoError();
        ASSERT_TRUE(platImeConnected());
        EXPECT_EQ(std::string(std::getenv("IBUS_ADDRESS") ? std::getenv("IBUS_ADDRESS") : "(none)"), variable)
            << "the desktop's variable is as it was";
        widgetsInstall();
        seen.clear();
        ASSERT_EQ(uiEditTakeFocus(box), 1);
        EXPECT_TRUE(imeState().on) << "the language sign shows before the first composition";
        ASSERT_TRUE(pumpUntil([&] { return ibus.focused(); }));
        EXPECT_EQ(ibus.capabilities() & 13u, 13u) << "preedit, lookup table and focus";
        const std::vector<std::string> choices = vtrtest::IbusStandIn::candidatesFor("ve");

        press(SDLK_v, SDL_SCANCODE_V, "v");
        press(SDLK_e, SDL_SCANCODE_E, "e");
        ASSERT_TRUE(pumpUntil([&] { return utf8(box) == "ve" && imeState().listState == kImeListCandidates; }))
            << utf8(box);
        EXPECT_TRUE(caretLine()->highlightOn) << "the composition is underlined";
        EXPECT_FALSE(sawText("v") || sawText("e") || sawKey('v')) << "a key the input method took is not typed";
        ASSERT_EQ(imeState().listCount, kImeListMax) << "twelve candidates show nine";
        EXPECT_EQ(imeState().entries[0], "1ve");
        EXPECT_EQ(imeState().entries[8], "9" + choices[8]);
        EXPECT_EQ(imeState().listSelection, 0);

        // The arrow keys move the highlight; past the first page of five the list starts at the second.
        for (int i = 0; i < 6; ++i) press(SDLK_RIGHT, SDL_SCANCODE_RIGHT, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return imeState().entries[0] == "1" + choices[5]; }));
        EXPECT_EQ(imeState().listCount, 7);
        EXPECT_EQ(imeState().listSelection, 1);

        press(SDLK_SPACE, SDL_SCANCODE_SPACE, " ");
        ASSERT_TRUE(pumpUntil([&] { return imeState().listState == kImeListNone && !imeState().composing; }));
        EXPECT_EQ(utf8(box), choices[6]) << "the result replaced the composition";
        EXPECT_FALSE(caretLine()->highlightOn);
        EXPECT_FALSE(sawText(" "));

        // A key the input method does not take is the game's as before.
        press(SDLK_5, SDL_SCANCODE_5, "5");
        ASSERT_TRUE(pumpUntil([&] { return sawText("5") && sawKey('5'); }));
        EXPECT_EQ(ibus.contextsMade(), 1) << "only our client talks to the input method";

        uiEditReturnFocus(box);
        EXPECT_TRUE(pumpUntil([&] { return !ibus.focused(); }));
        svcSetWidgets(saved_);
        platVideoStop();
        uiEditClear(box);
    }
}

// An input method that stops answering, then one that is gone: the keys it was asked about
// are typed once their answer is late, and after it went keys type at once.
TEST_F(ImeDesktop, ASlowOrLostInputMethodGivesTheKeysBack) {
    auto ibus = std::make_unique<vtrtest::IbusStandIn>();
    ASSERT_FALSE(ibus->address().empty()) << "the private bus did not start";
    AddressFor where(Found::ByVariable, ibus->address());
    ASSERT_TRUE(platVideoStart()) << platVideoError();
    ASSERT_TRUE(platImeConnected());
    widgetsInstall();
    ASSERT_EQ(uiEditTakeFocus(box), 1);
    ASSERT_TRUE(pumpUntil([&] { return ibus->focused(); }));
    ibus->answerKeys(false);
    press(SDLK_q, SDL_SCANCODE_Q, "q");
    ASSERT_TRUE(pumpUntil([&] { return ibus->keysSeen() >= 1; }));
    ASSERT_TRUE(pumpUntil([&] { return sawText("q") && sawKey('q'); })) << "given back when late";
    EXPECT_EQ(utf8(box), "") << "no composition was made";

    ibus.reset();  // the bus ends
    ASSERT_TRUE(pumpUntil([] { return !platImeConnected(); }));
    seen.clear();
    press(SDLK_w, SDL_SCANCODE_W, "w");
    platEventsPump();
    PlatEvent e;
    while (platWindowEventNext(&e)) seen.push_back(e);
    EXPECT_TRUE(sawText("w") && sawKey('w')) << "in the same pump";
}

// No input method on the desktop (or one that cannot be reached): nothing waits, keys type.
TEST_F(ImeDesktop, WithoutAnInputMethodKeysTypeAtOnce) {
    for (const char* address : {"unix:path=/nonexistent/vtr-ime", "not an address"}) {
        setenv("IBUS_ADDRESS", address, 1);
        ASSERT_TRUE(platVideoStart()) << platVideoError();
        EXPECT_FALSE(platImeConnected()) << address;
        widgetsInstall();
        ASSERT_EQ(uiEditTakeFocus(box), 1);
        seen.clear();
        press(SDLK_v, SDL_SCANCODE_V, "v");
        platEventsPump();
        PlatEvent e;
        while (platWindowEventNext(&e)) seen.push_back(e);
        EXPECT_TRUE(sawText("v") && sawKey('v')) << "in the same pump: " << address;
        uiEditReturnFocus(box);
        platVideoStop();
    }
}

}  // namespace
