// The key-mapping page: key texts, capture with modifiers, moving a key between commands, the
// profile chooser, and the options window's accept and cancel.
#include "app/keymap.h"

#include "cmdfixture.h"
#include "keymapcommands.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"

namespace {

using cmdtest::rec;

// Everything the fake services record, along with the answer the fake chooser gives. The fixture
// replaces it before each test.
struct Seen {
    std::vector<std::string> sent;  // what reached the link
    int pick = -1;                  // the chooser's answer; -1 keeps the selection
    std::vector<std::string> offered;
};
// The service callbacks are lambdas without captures, so they reach the running test's record
// through this pointer. It is valid from SetUp to TearDown and null otherwise.
Seen* seen = nullptr;


// Both profiles bind J but to different commands, so the command found on J tells which profile is
// loaded.
bool loadTwoProfiles(const char*, const char*, KeyProfileSet* set) {
    for (const char* name : {"Modern", "Dev"}) {
        auto* def = static_cast<KeyProfileDef*>(calloc(1, sizeof(KeyProfileDef)));
        def->name = strdup(name);
        def->displayName = strdup((std::string(name) + "Shown").c_str());
        auto* bind = static_cast<KeyBindDef*>(calloc(1, sizeof(KeyBindDef)));
        bind->key = strdup("J");
        // strcmp gives 0 only for equal texts, so "Modern" takes "jump" and "Dev" takes "devjump".
        bind->command = strdup(std::strcmp(name, "Dev") ? "jump" : "devjump");
        eaPush(&def->keyBinds, bind);
        eaPush(&set->profiles, def);
    }
    return true;
}

class Keymap : public cmdtest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        state = Seen{};
        // Set before the services are installed, because their callbacks dereference it without a
        // check.
        seen = &state;
        keymapResetForTests();
        keymapInstall();
        KeymapServices s;
        s.sendKeyProfile = [](const char* name) { seen->sent.push_back(std::string("profile ") + name); };
        s.sendKeyBindClear = [](const char* profile, int code, int modifier) {
            seen->sent.push_back("clear " + std::string(profile) + " " + std::to_string(code) + " " + std::to_string(modifier));
        };
        s.comboBox = [](const char* const* names, int count, int selected, float) {
            seen->offered.assign(names, names + count);
            // Returning the selected index again means that no choice was made; a pick of 0 or
            // more plays the user choosing that entry.
            return seen->pick >= 0 ? seen->pick : selected;
        };
        keymapSetServices(s);
        ConnectionServices c = svcConnections();
        c.sendKeyBind = [](const char* profile, int code, int modifier, int slot, const char* cmd) {
            seen->sent.push_back("bind " + std::string(profile) + " " + std::to_string(code) + " " +
                                 std::to_string(modifier) + " " + std::to_string(slot) + " " + cmd);
        };
        svcSetConnections(c);
        rec().playerExists = true;
        rec().haveStore = true;
        std::snprintf(rec().store.profileName, sizeof rec().store.profileName, "Modern");

        // The order matters: cmd and capture address the commands by index, with jump at 0 and
        // crouch at 1.
        keymaptest::addCategory("Moving", {{"jump", "Jump"}, {"crouch", "Crouch"}});
        inpClear();
    }
    void TearDown() override {
        inpClear();
        // The page is reset while seen is still set, and the base class cleans up last, in the
        // reverse order of SetUp.
        keymapResetForTests();
        seen = nullptr;
        CommandTest::TearDown();
    }
    KeymapCommand* cmd(int i) { return keymapCategories()->categories[0]->commands[i]; }
    // Starts a capture of the command's column as a click on its key button would.
    void capture(int i, int column) {
        static int clickAt, calls;
        // The page draws two key buttons for each command, primary then alternate, and the lambda
        // counts them. For capture(1, 1) the target is 1 * 2 + 1 = 3, so the fourth button reports
        // a click.
        clickAt = i * 2 + column;
        calls = 0;
        KeymapServices s = keymapServices();
        s.keyButton = [](const char*, float, float, float, float, uint32_t) { return calls++ == clickAt; };
        keymapSetServices(s);
        keymapDraw(0, 0, 0, 1, 100);
        // The fake button is taken out again so that a later draw cannot repeat the click.
        s.keyButton = nullptr;
        keymapSetServices(s);
    }
    static void down(int code) { inpKeyEvent(code, kInpKeyDown, 0, 0, 0); }
    static void up(int code) { inpKeyEvent(code, 0, 0, 0, 0); }
    const char* boundTo(int code, int modifier) {
        const char* text = keybindGameProfile()->keys[code].command[modifier];
        // A key without a command yields an empty text, so the string comparisons never see a null
        // pointer.
        return text ? text : "";
    }
    Seen state;
};

TEST_F(Keymap, KeyTextsTranslateTheModifierAndTheKey) {
    EXPECT_STREQ(keymapKeyText(0, 0), "NotSet");
    EXPECT_STREQ(keymapKeyText(1, INP_A), "INP_CONTROLINP_A");  // keys untranslated here
    EXPECT_STREQ(keymapKeyText(0, 200), "INP_UPARROW");
    // The left button and Escape are not in the capture table.
    EXPECT_STREQ(keymapKeyText(0, 1), "NotSet");
}

TEST_F(Keymap, AModifierAndAKeyBindTogetherInEitherOrder) {
    const int F = 33, LCONTROL = 29;
    capture(0, 0);
    ASSERT_TRUE(keymapCaptureRunning());
    down(LCONTROL);
    // Ctrl alone must not end the capture, since it may be the first half of a combination. The
    // key in the next frame completes it.
    keymapCaptureFrame();
    down(F);
    keymapCaptureFrame();
    EXPECT_FALSE(keymapCaptureRunning());
    EXPECT_STREQ(boundTo(F, 1), "jump");
    EXPECT_EQ(cmd(0)->primary.key, F);
    EXPECT_EQ(cmd(0)->primary.modifier, 1);
    up(F);
    up(LCONTROL);
    inpClear();

    capture(1, 1);
    // Now the key comes first. Its press must leave the capture open, or F would be bound without
    // Ctrl before the second frame.
    down(F);
    keymapCaptureFrame();
    down(LCONTROL);
    keymapCaptureFrame();
    EXPECT_STREQ(boundTo(F, 1), "crouch");  // the alternate column of another command
    EXPECT_EQ(cmd(1)->alternate.key, F);
    // The mask picks out the alternate bit, because the first capture may have left other change
    // bits on the same key and modifier.
    EXPECT_EQ(keymapChangeFlags(F, 1) & kKeymapChangedAlternate, kKeymapChangedAlternate);
}

TEST_F(Keymap, AKeyTakenFromAnotherCommandsPrimaryLeavesItEmpty) {
    const int G = 34;
    capture(0, 0);
    down(G);
    keymapCaptureFrame();
    up(G);
    keymapCaptureFrame();
    EXPECT_EQ(cmd(0)->primary.key, G);
    inpClear();

    capture(1, 0);
    down(G);
    keymapCaptureFrame();
    up(G);
    keymapCaptureFrame();
    EXPECT_EQ(cmd(1)->primary.key, G);
    // A key and modifier serve one command at a time, so giving G to crouch takes it from jump.
    // Key 0 marks the emptied column, which then reads NotSet.
    EXPECT_EQ(cmd(0)->primary.key, 0);
    EXPECT_STREQ(boundTo(G, 0), "crouch");
    EXPECT_STREQ(keymapKeyText(cmd(0)->primary.modifier, cmd(0)->primary.key), "NotSet");
}

TEST_F(Keymap, TheDevProfileNeedsLevelNineAndAChoiceIsSentAndLoaded) {
    keybindSetDefaultsLoader(&loadTwoProfiles);
    keybind_loadDefaults(false);
    rec().playerLevel = 0;
    keymapInit();
    keymapProfileChooser(0);
    EXPECT_EQ(state.offered, std::vector<std::string>{"ModernShown"});
    rec().playerLevel = 9;
    // The list of offered profiles is made anew here, after the level has changed; the first list
    // held only Modern.
    keymapInit();
    // An index into the offered names, so 1 is DevShown. What goes over the link and into the
    // store is the profile's own name, Dev, not the name shown.
    state.pick = 1;
    keymapProfileChooser(0);
    EXPECT_EQ(state.offered, (std::vector<std::string>{"ModernShown", "DevShown"}));
    EXPECT_EQ(state.sent, std::vector<std::string>{"profile Dev"});
    EXPECT_STREQ(rec().store.profileName, "Dev");
    EXPECT_STREQ(boundTo(36, 0), "devjump");  // J
}

TEST_F(Keymap, CancelRestoresAndAcceptSendsTheChanges) {
    keybindSetDefaultsLoader(&loadTwoProfiles);
    keybind_loadDefaults(false);
    keybind_loadProfileByName("Modern", &rec().store);
    // Fills the columns from the loaded bindings, which puts J, code 36, in jump's primary column.
    keymapRefresh();
    EXPECT_EQ(cmd(0)->primary.key, 36);
    // Has to come before the first change, because it fixes the state that keymapRevert returns
    // to.
    keymapSnapshot();

    const int G = 34;
    capture(0, 0);
    down(G);
    keymapCaptureFrame();
    up(G);
    keymapCaptureFrame();
    EXPECT_STREQ(boundTo(G, 0), "jump");
    EXPECT_EQ(rec().store.count, 1);
    // Undoes the change in each place it reached: the bindings, the stored list and the change
    // flags.
    keymapRevert();
    EXPECT_STREQ(boundTo(G, 0), "");
    EXPECT_STREQ(boundTo(36, 0), "jump");
    EXPECT_EQ(rec().store.count, 0);
    EXPECT_EQ(keymapChangeFlags(G, 0), 0);

    // Accepted, the key's binding is sent with its slot.
    capture(0, 0);
    down(G);
    keymapCaptureFrame();
    up(G);
    keymapCaptureFrame();
    keymapSendChanges();
    // J lost its command when G took the column, so it is sent as a clear after the new binding.
    // The exact list also proves that the captures and the cancel sent nothing themselves.
    EXPECT_EQ(state.sent, (std::vector<std::string>{"bind Modern 34 0 0 jump", "clear Modern 36 0"}));
    EXPECT_EQ(keymapChangeFlags(G, 0), 0);
}

}  // namespace
