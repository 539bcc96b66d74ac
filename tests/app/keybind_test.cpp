// Key names, binding by key text, the dispatch of presses and releases, the release check, the
// bindings file and the default sets.
#include "app/keybind.h"

#include "cmdfixture.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "support/scopedcwd.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

using cmdtest::CommandTest;
using cmdtest::rec;
using cmdtest::recordingProfile;

namespace {

// ---- Key names ----

TEST(KeyNames, TableSortsByTextWithPunctuationFirstAndDoubleRowsForSixCodes) {
    keybindResetForTests();
    // Any lookup would do here, since the row order checked below exists only once a lookup has
    // run after the reset.
    keyNameToCode("A");  // the first lookup sorts
    const KeyNameRow* rows = keyNameTable();
    std::map<int, int> perCode;
    for (int i = 0; i < kKeyNameRows; ++i) {
        ++perCode[rows[i].code];
        // A strict less-than between neighbours proves two things at once: the rows are in order,
        // and no two rows share a text when case is ignored, since equal texts would compare as 0.
        if (i) {
            EXPECT_LT(nocase::compare(keyNameText(&rows[i - 1]), keyNameText(&rows[i])), 0) << i;
        }
    }
    // Gathers the codes that own exactly two rows, such as 200, which answers to both UP and
    // UPARROW. Comparing the whole set means a code that gains or loses its second name fails the
    // test.
    std::set<int> twice;
    for (auto [code, n] : perCode)
        if (n == 2) twice.insert(code);
    EXPECT_EQ(twice, (std::set<int>{29, 157, 200, 203, 205, 208, INP_CONTROL}));
    // Brackets, the backslash and the grave accent fold nowhere and stand before the letters.
    EXPECT_STREQ(keyNameText(&rows[std::find_if(rows, rows + kKeyNameRows, [](const KeyNameRow& r) {
                                 return r.code == 41;
                             }) - rows]),
                 "`");
    int firstLetter = int(std::find_if(rows, rows + kKeyNameRows, [](const KeyNameRow& r) {
                              return std::strcmp(keyNameText(&r), "A") == 0;
                          }) - rows);
    for (const char* punctuation : {"[", "\\", "]", "`"}) {
        // Finds the row by its text, not by a fixed index. If the text were missing, find_if would
        // return the end, at would equal kKeyNameRows, and the comparison with firstLetter would
        // fail as it should.
        int at = int(std::find_if(rows, rows + kKeyNameRows,
                                  [&](const KeyNameRow& r) { return std::strcmp(keyNameText(&r), punctuation) == 0; }) -
                     rows);
        EXPECT_LT(at, firstLetter) << punctuation;
    }
}

// Both texts of a row lead to the same code, so LCONTROL and lctrl give 29, and case makes no
// difference. An unknown name and an empty text both give 0, which therefore stands for no key.
TEST(KeyNames, LookupByNameOrDisplayInAnyCase) {
    struct Case {
        const char* text;
        int code;
    } cases[] = {{"a", 30},           {"LCONTROL", 29},     {"lctrl", 29},   {"UP", 200},   {"uparrow", 200},
                 {"PAGEUP", 201},     {"prior", 201},       {"`", 41},       {"tilde", 41}, {"ENTER", 28},
                 {"wheelminus", 84},  {"LeftDoubleClick", 85}, {"joy11", 127}, {"ctrl", INP_CONTROL},
                 {"NUMPADENTER", 156}, {"nosuchkey", 0},    {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(keyNameToCode(c.text), c.code) << c.text;
}

// ---- Binding by key text ----

class KeyBindTest : public CommandTest {};

TEST_F(KeyBindTest, KeyTextChoosesKeysAndVariant) {
    KeyBindProfile* game = keybindGameProfile();
    // The first piece picks the variant and the second the key, so this binds Shift under Ctrl.
    // SHIFT names both physical keys, hence codes 42 and 54 in variant 1, while A, code 30, gets
    // nothing.
    keybind_setFromString("cmd_a", game, "CTRL+SHIFT+A", false, 0);  // the third piece is ignored
    EXPECT_STREQ(bound(42, 1, game), "cmd_a");
    EXPECT_STREQ(bound(54, 1, game), "cmd_a");
    EXPECT_EQ(bound(30, 1, game), nullptr);

    // Standing alone, SHIFT is the key and no modifier, so the command lands in variant 0 of both
    // Shift codes. The Ctrl bindings made above live in variant 1 and do not collide with it.
    keybind_setFromString("cmd_b", game, "SHIFT", false, 0);
    EXPECT_STREQ(bound(42, 0, game), "cmd_b");
    EXPECT_STREQ(bound(54, 0, game), "cmd_b");

    // Lower case works for the modifier as well as the key: Alt is variant 3 and F1 is code 59.
    keybind_setFromString("cmd_c", game, "alt+f1", false, 0);
    EXPECT_STREQ(bound(59, 3, game), "cmd_c");

    // An unknown key must bind nothing, with or without a valid modifier before it. The sweep
    // covers each key and variant because a wrong write could land anywhere, for instance on code
    // 0.
    keybind_setFromString("cmd_d", game, "nosuchkey", false, 0);
    keybind_setFromString("cmd_d", game, "CTRL+nosuchkey", false, 0);
    for (const KeyBind& kb : game->keys)
        for (const char* c : kb.command) EXPECT_FALSE(c && std::strcmp(c, "cmd_d") == 0);
}

TEST_F(KeyBindTest, CommandsAreCutAt255AndRebindingTheSameCommandOnlyRestamps) {
    KeyBindProfile* game = keybindGameProfile();
    // 300 characters go in and kKeyBindCommandMax come out; the command is shortened and still
    // bound, not refused.
    std::string longCommand(300, 'x');
    keybind_setKey(30, game, 0, longCommand.c_str(), 0, false);
    EXPECT_EQ(std::strlen(bound(30, 0, game)), size_t(kKeyBindCommandMax));
    keybind_setKey(31, game, 0, "Jump", 1, false);
    int stamp = game->keys[31].stamp;
    // The command differs only in case, so the stored text stays "Jump" and the slot stays 1
    // although 0 is passed here. The new stamp is the sole trace of the second call.
    keybind_setKey(31, game, 0, "JUMP", 0, false);
    EXPECT_STREQ(bound(31, 0, game), "Jump");
    EXPECT_EQ(game->keys[31].slot, 1);
    EXPECT_NE(game->keys[31].stamp, stamp);
    // Out-of-range arguments: code 0 is no key, 256 lies past the last code, and 4 is past the
    // last variant. These calls must return without writing; the check below looks at code 0.
    keybind_setKey(0, game, 0, "x", 0, false);
    keybind_setKey(256, game, 0, "x", 0, false);
    keybind_setKey(30, game, 4, "x", 0, false);
    EXPECT_EQ(game->keys[0].command[0], nullptr);
}

TEST_F(KeyBindTest, SentBindingsReachTheServerAndThePlayersStoredList) {
    rec().playerExists = true;
    std::vector<std::string> sent;
    // The callback is a lambda without captures, so it cannot reach the local vector directly. A
    // static local needs no capture, and this pointer carries the vector's address into the
    // lambda.
    static std::vector<std::string>* sink;
    sink = &sent;
    // Works on a copy of the current services and replaces one callback, so the others stay as
    // they were when the copy is installed.
    ConnectionServices net = svcConnections();
    net.sendKeyBind = [](const char* profile, int code, int mod, int slot, const char* cmd) {
        sink->push_back(std::string(profile) + "/" + std::to_string(code) + "/" + std::to_string(mod) + "/" +
                        std::to_string(slot) + "/" + (cmd ? cmd : "(none)"));
    };
    svcSetConnections(net);

    // The player plays the "default" profile and has no stored list yet: the binding still
    // goes to the server under that profile's name.
    keybind_loadProfileByName("default", nullptr);
    // The last argument asks for the binding to be sent on; tests that care only about local
    // bindings pass false. The recorded text reads profile, code, modifier, slot, command, so W
    // without a modifier becomes default/17/0/0/nop.
    keybind_bindf("W", "nop", true);
    EXPECT_EQ(sent.back(), "default/17/0/0/nop");
    keybind_bindf("F", "follow", true);
    // With no stored list the console reports a failure, yet the local binding and the message to
    // the server both go through. The failure concerns the stored list alone.
    EXPECT_TRUE(cmdtest::contains(rec().console, "Failure to bind key"));
    EXPECT_STREQ(bound(33, 0), "follow");
    EXPECT_EQ(sent.back(), "default/33/0/0/follow");

    rec().haveStore = true;
    // The stored list carries its own profile name, and once it exists that name goes to the
    // server: the expected text starts with Modern although "default" was the profile loaded.
    std::strcpy(rec().store.profileName, "Modern");
    keybind_bindf("G", "assist", true);
    // A second binding of the same key and modifier overwrites its stored entry instead of adding
    // one, so the count stays at 1 and the entry holds the later command.
    keybind_bindf("G", "target_name Xuvomar", true);
    ASSERT_EQ(rec().store.count, 1);
    EXPECT_EQ(rec().store.binds[0].key, 34);
    EXPECT_STREQ(rec().store.binds[0].command, "target_name Xuvomar");
    EXPECT_EQ(sent.back(), "Modern/34/0/0/target_name Xuvomar");
}

// ---- Dispatch ----

TEST_F(KeyBindTest, ModifierVariantsFireInsteadOfTheKeyAlone) {
    recordCommands();
    keybind_bindf("A", "alone", false);
    keybind_bindf("CTRL+A", "with_ctrl", false);
    keybind_bindf("SHIFT+A", "with_shift", false);

    press(INP_LCONTROL);
    press(INP_A);
    release(INP_A);
    EXPECT_EQ(rec().commands, (std::vector<std::string>{"with_ctrl"}));

    rec().commands.clear();
    // Left Ctrl is still down, so A now has two modifiers held. Both variants fire, Ctrl before
    // Shift, and the binding of A alone stays silent.
    press(INP_RSHIFT);
    press(INP_A);
    EXPECT_EQ(rec().commands, (std::vector<std::string>{"with_ctrl", "with_shift"}));
    release(INP_A);
    release(INP_RSHIFT);
    release(INP_LCONTROL);

    rec().commands.clear();
    keybind_bindf("B", "b_alone", false);
    // The plain binding is the fallback when no held modifier has a variant of its own, so B still
    // works with Ctrl down.
    press(INP_LCONTROL);
    press(48);  // B, with nothing bound under Ctrl
    EXPECT_EQ(rec().commands, (std::vector<std::string>{"b_alone"}));
}

TEST_F(KeyBindTest, CtrlPressedWhileAIsHeldFiresCtrlA) {
    recordCommands();
    keybind_bindf("A", "alone", false);
    keybind_bindf("CTRL+A", "with_ctrl", false);
    press(INP_A);
    EXPECT_EQ(rec().commands, (std::vector<std::string>{"alone"}));
    // A modifier's press looks at the keys already held and fires their variant. The plain command
    // is not repeated, and the right Ctrl counts the same as the left one.
    press(INP_RCONTROL);
    EXPECT_EQ(rec().commands, (std::vector<std::string>{"alone", "with_ctrl"}));
}

TEST_F(KeyBindTest, PlusCommandsStopOnReleaseEvenWhenTheModifierGoesFirst) {
    recordCommands();
    keybind_bindf("CTRL+W", "+forward", false);
    press(INP_LCONTROL);
    press(17);
    // Ctrl goes first: the release of W alone no longer names the Ctrl binding.
    inpKeyEvent(INP_LCONTROL, 0, 0, 0, 0);
    release(17);
    bindCheckKeysReleased();
    // Counts stops instead of comparing the whole list: the release of W and the release check may
    // each send one, and at least one is required.
    int stops = 0;
    for (const std::string& c : rec().commands) stops += c == "-forward";
    EXPECT_EQ(rec().commands.front(), "+forward");
    EXPECT_GE(stops, 1);
    // The hold mark of the Ctrl variant must be cleared as well; left set, it would let a later
    // release check stop a movement that has already ended.
    EXPECT_EQ(keybindTopProfile()->keys[17].held[1], 0);

    // A release the dispatch never saw (routing closed) is caught by the check alone.
    rec().commands.clear();
    keybind_bindf("S", "+backward", false);
    press(31);
    // Empties the input state without a release event, so the check has to compare its hold mark
    // with a key that is no longer down.
    inpClear();
    bindCheckKeysReleased();
    EXPECT_EQ(rec().commands, (std::vector<std::string>{"+backward", "-backward"}));
    // The first check cleared the mark, so running it again adds no second "-backward" and the
    // list stays at two commands.
    bindCheckKeysReleased();
    EXPECT_EQ(rec().commands.size(), 2u);
}

TEST_F(KeyBindTest, DoublePlusRunsOnEveryPressAndNothingOnRelease) {
    recordCommands();
    // The text is run with both plus signs in place. Unlike a single plus it leaves no hold
    // behind, so neither the release nor the release check produces a stop command.
    keybind_bindf("T", "++autorun", false);
    press(20);
    release(20);
    press(20);
    release(20);
    bindCheckKeysReleased();
    EXPECT_EQ(rec().commands, (std::vector<std::string>{"++autorun", "++autorun"}));
}

TEST_F(KeyBindTest, KeysTrickleOnlyThroughTricklingProfilesAndUnhandledKeysCallBack) {
    static int unhandled;
    // A static keeps its value if the test runs again in the same process, so it is set back to
    // zero here.
    unhandled = 0;
    // Bound directly in the game profile, below the recording profile that the next line brings
    // in, so X can be reached only by passing through the upper profile.
    keybind_setFromString("game_x", keybindGameProfile(), "X", false, 0);
    recordCommands();
    recordingProfile().unhandledKey = [] { ++unhandled; };
    press(INP_X);
    release(INP_X);
    EXPECT_TRUE(rec().commands.empty());  // the top profile lacks the trickle bit
    // The press and the release together give one callback, not two.
    EXPECT_EQ(unhandled, 1);

    // With the bit set, X falls through to the game profile and finds its binding. The key now
    // counts as handled, so the unhandled counter stays at 1.
    recordingProfile().flags = kKeyBindTrickle;
    press(INP_X);
    // The game profile's binding fired; its command passes the stack from the top again.
    EXPECT_EQ(rec().commands, (std::vector<std::string>{"game_x"}));
    EXPECT_EQ(unhandled, 1);
}

TEST_F(KeyBindTest, ReturnKeyLooksThroughTricklingProfilesAndAltVariant) {
    // Whether a code is a return key depends on the command bound to it, not on the key itself:
    // Escape and Alt+F4 qualify through the two commands bound here.
    keybind_setFromString("gamereturn", keybindGameProfile(), "ESC", false, 0);
    keybind_setFromString("WindowCloseExtra", keybindGameProfile(), "ALT+F4", false, 0);
    EXPECT_TRUE(keybind_isReturnKey(INP_ESCAPE));
    EXPECT_FALSE(keybind_isReturnKey(62));
    // The question takes just a code and reads the modifier from the keys held at that moment, so
    // F4, code 62, changes its answer once Alt is down.
    press(INP_LMENU);
    EXPECT_TRUE(keybind_isReturnKey(62));
    release(INP_LMENU);
    // The recording profile now covers the game profile. Without the trickle bit the search ends
    // there and Escape is no return key; with the bit it goes on down to the game binding.
    recordCommands();
    EXPECT_FALSE(keybind_isReturnKey(INP_ESCAPE));
    recordingProfile().flags = kKeyBindTrickle;
    EXPECT_TRUE(keybind_isReturnKey(INP_ESCAPE));
}

TEST_F(KeyBindTest, PopRemovesOnlyAProfileOnTheStack) {
    // The stack keeps pointers to the profiles, not copies, as the address comparison below shows.
    // They must outlive their time on the stack, and static storage also starts them zeroed.
    static KeyBindProfile a, b;
    keybind_pushProfile(&a);
    keybind_pushProfile(&b);
    int count = 0;
    keybindStack(&count);
    // One profile was on the stack before the two pushes.
    ASSERT_EQ(count, 3);
    KeyBindProfile stranger{};
    keybind_popProfile(&stranger);
    keybindStack(&count);
    EXPECT_EQ(count, 3);
    // The profiles above the removed one move down, so b slides from index 2 to index 1 and the
    // stack has no gap.
    keybind_popProfile(&a);  // from the middle
    KeyBindProfile* const* stack = keybindStack(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(stack[1], &b);
    // A null argument pops whatever is on top. Two profiles are left, so two calls empty the stack
    // and the third meets an empty one.
    keybind_popProfile(nullptr);
    keybind_popProfile(nullptr);
    keybind_popProfile(nullptr);  // empty: nothing happens
    keybindStack(&count);
    EXPECT_EQ(count, 0);
}

// ---- The bindings file ----

std::string readAll(const std::string& path) { return vtrtest::readFile(path); }

TEST_F(KeyBindTest, SaveWritesEveryTextOfACodeAndLoadBindsItBack) {
    vtrtest::TempDir dir;
    std::string path = dir.path() + "/keybinds.txt";
    keyNameToCode("A");
    keybind_bindf("UP", "+forward", false);
    keybind_bindf("CTRL+Q", "say \"hi there\"", false);
    ASSERT_TRUE(keybind_saveFile(path.c_str(), true));
    std::string text = readAll(path);
    // Code 200 has two names in the key table, and the file gets a line for each of them. Loading
    // both lines is harmless because they bind the same command to the same key.
    EXPECT_NE(text.find("UP \"+forward\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("UPARROW \"+forward\"\n"), std::string::npos) << text;
    // Inner quotes are written without escaping, so the line ends in two quotes. The loader must
    // take the command up to the last quote, not the first one it meets, to get the same text
    // back.
    EXPECT_NE(text.find("CTRL+Q \"say \"hi there\"\"\n"), std::string::npos) << text;

    // Emptied first so that what is bound afterwards can only have come from the file.
    keybindClearProfile(keybindGameProfile());
    ASSERT_TRUE(keybind_loadFile(path.c_str(), false));
    EXPECT_STREQ(bound(200, 0), "+forward");
    EXPECT_STREQ(bound(16, 1), "say \"hi there\"");
    EXPECT_TRUE(cmdtest::contains(rec().chat, "3:KeybindLoaded"));

    // A NUL ends only its own line, as a line reader would read it.
    {
        // Binary mode keeps the bytes as given, and the NUL is streamed as a single char because a
        // C string holding it would end there. The text "junk" is dropped with the rest of its
        // line, while F2 on the next line still binds.
        std::ofstream f(path, std::ios::binary);
        f << "F1 \"first\"" << '\0' << "junk\nF2 \"second\"\n";
    }
    ASSERT_TRUE(keybind_loadFile(path.c_str(), true));
    EXPECT_STREQ(bound(59, 0), "first");
    EXPECT_STREQ(bound(60, 0), "second");
}

TEST_F(KeyBindTest, SavingReplacesTheFileWholeOrLeavesTheOldOne) {
    vtrtest::TempDir dir;
    std::string path = dir.path() + "/keybinds.txt";
    {
        std::ofstream old(path);
        old << "F1 \"old binding\"\n";
    }
    keybind_bindf("F2", "new_binding", false);
    // A folder that cannot take the temporary file: the old file stays as it was.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    bool saved = keybind_saveFile(path.c_str(), false);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    // Permission bits do not stop every user; root, for one, can write regardless. The failure is
    // therefore checked only where the save really failed.
    if (!saved) {
        EXPECT_EQ(readAll(path), "F1 \"old binding\"\n");
        EXPECT_TRUE(cmdtest::contains(rec().chat, "15:UnableKeybindSave"));
    }
    ASSERT_TRUE(keybind_saveFile(path.c_str(), false));
    // The old F1 line is gone: saving replaces the contents and does not merge with or append to
    // them.
    EXPECT_EQ(readAll(path), "F2 \"new_binding\"\n");
    EXPECT_TRUE(cmdtest::contains(rec().chat, "3:KeybindSaved"));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);  // no temporary file left behind
}

TEST_F(KeyBindTest, LoadingReportsRejectedLinesAndStopsNestingAtDepthFive) {
    vtrtest::TempDir dir;
    std::string path = dir.path() + "/self.txt";
    {
        std::ofstream f(path);
        // The relative name looks in the player's folder, where there is none: silently.
        f << "F3 \"nop\" $$ bind_load_file_silent self.txt\n";
        f << "\n";
    }
    // A relative name lies in the program's folder; the test uses its full path from the
    // command line, which may name any file.
    std::string line = "bind_load_file " + path;
    // Each line of the file runs as a bind command, and "$$" separates further commands on that
    // line. F3 is therefore bound first, and the silent load after it then fails without a
    // message.
    cmdParseCommandLine(line.c_str(), 0, 0);
    EXPECT_STREQ(bound(61, 0), "nop");
    // The empty line is no binding: echoed as it ran.
    EXPECT_TRUE(cmdtest::contains(rec().chat, "15:bind \n"));

    std::string deep = dir.path() + "/deep.txt";
    {
        std::ofstream f(deep);
        // The file loads itself by its full path, so without a nesting limit the loading would
        // never end.
        f << "F5 \"nop\" $$ bind_load_file " << deep << "\n";
    }
    // Drops the messages of the first half, because the loop below counts the load reports of this
    // run alone.
    rec().chat.clear();
    std::string deepLine = "bind_load_file " + deep;
    cmdParseCommandLine(deepLine.c_str(), 0, 0);
    int loaded = 0;
    for (const std::string& m : rec().chat) loaded += m.find("KeybindLoaded") != std::string::npos;
    EXPECT_EQ(loaded, 6);  // depths 1 to 6; the sixth runs none of its lines
}

TEST_F(KeyBindTest, FileCommandsOfPlayersStayInTheirFolder) {
    // The ways out of the folder tried here are an absolute path, a leading parent step, parent
    // steps behind a subfolder, a drive prefix and a network path. Save and load must each refuse
    // them with their own message.
    for (const char* bad : {"/etc/passwd", "../keybinds.txt", "a/../../b", "c:keys.txt", "\\\\server\\x"}) {
        rec().chat.clear();
        std::string line = std::string("bind_save_file ") + bad;
        cmdParseDefault(line.c_str());
        EXPECT_TRUE(cmdtest::contains(rec().chat, "15:UnableKeybindSave")) << bad;
        line = std::string("bind_load_file ") + bad;
        cmdParseDefault(line.c_str());
        EXPECT_TRUE(cmdtest::contains(rec().chat, "15:CantReadKeybind")) << bad;
    }
    EXPECT_TRUE(cmdPlayerFileNameSafe("mine.txt"));
    // Two dots inside a longer name are no parent step, and a subfolder is allowed. A plain search
    // for ".." would wrongly refuse this name.
    EXPECT_TRUE(cmdPlayerFileNameSafe("sets/mine..txt"));
    char out[512];
    ASSERT_TRUE(cmdResolvePlayerFile("mine.txt", out, sizeof out));
    EXPECT_EQ(std::string(out), playerFolder_.path() + "/mine.txt");
}

// ---- Default sets ----

KeyProfileDef* makeDef(const char* name, std::initializer_list<std::pair<const char*, const char*>> binds) {
    // Zeroed memory matters: keyBinds starts as a null pointer, which eaPush grows from, and
    // fields not filled in stay null. The strings are heap copies as well, so nothing in the set
    // points at the caller's literals.
    auto* def = static_cast<KeyProfileDef*>(std::calloc(1, sizeof(KeyProfileDef)));
    def->name = strdup(name);
    for (auto& [key, command] : binds) {
        auto* b = static_cast<KeyBindDef*>(std::calloc(1, sizeof(KeyBindDef)));
        b->key = strdup(key);
        b->command = strdup(command);
        eaPush(&def->keyBinds, b);
    }
    return def;
}

// Takes the place of the real loader and answers for one folder, returning false for others.
// "default" gives "+forward" three keys to exercise the limit of two, and "Modern" leaves out W
// and R so that leftovers of the other set would show.
bool loadTwoSets(const char* folder, const char*, KeyProfileSet* set) {
    if (std::strcmp(folder, "menu/Defaultkey") != 0) return false;
    eaPush(&set->profiles, makeDef("default", {{"W", "+forward"}, {"UP", "+forward"}, {"NUMPAD8", "+forward"},
                                               {"F", "follow"}, {"R", "autorun"}}));
    eaPush(&set->profiles, makeDef("Modern", {{"F", "target_enemy_next"}}));
    return true;
}

TEST_F(KeyBindTest, ProfilesLoadByNameWithAtMostTwoKeysACommandThenTheStoredBindings) {
    keybindSetDefaultsLoader(&loadTwoSets);
    keybind_loadDefaults(false);
    keybind_loadProfileByName("nosuchprofile", nullptr);  // falls back to "default"
    KeyBindProfile* game = keybindGameProfile();
    // The keys of one command take slots in the order of the set: W gets slot 0, UP gets slot 1,
    // and NUMPAD8, code 72, comes third and is left unbound.
    EXPECT_STREQ(bound(17, 0, game), "+forward");
    EXPECT_EQ(game->keys[17].slot, 0);
    EXPECT_STREQ(bound(200, 0, game), "+forward");
    EXPECT_EQ(game->keys[200].slot, 1);
    EXPECT_EQ(bound(72, 0, game), nullptr);  // a third key for the same command

    // The count stays 0 while three entries are filled, so loading has to judge the entries
    // themselves. The first is valid; key 0 names no key and modifier 7 names no variant.
    KeyBindStore stored{};
    stored.binds[0] = {19, 1, 0, 0, "powexec_name Tivuzar"};
    stored.binds[1] = {0, 0, 0, 0, "ignored"};
    stored.binds[2] = {20, 7, 0, 0, "ignored"};
    // The name matches "Modern" without regard to case. Loading replaces the earlier set first and
    // then lays the stored bindings on top, which is how code 19 ends up with a Ctrl binding but
    // no plain one.
    keybind_loadProfileByName("modern", &stored);
    EXPECT_STREQ(bound(33, 0, game), "target_enemy_next");
    EXPECT_EQ(bound(19, 0, game), nullptr);  // "R" belongs to the other set
    EXPECT_STREQ(bound(19, 1, game), "powexec_name Tivuzar");
}

TEST_F(KeyBindTest, UnbindRestoresTheDefaultAndOnlyNopLeavesAKeyEmpty) {
    keybindSetDefaultsLoader(&loadTwoSets);
    keybind_loadDefaults(false);
    rec().playerExists = true;
    rec().haveStore = true;
    std::strcpy(rec().store.profileName, "default");
    keybind_loadProfileByName("default", &rec().store);

    // The player's binding covers the default "follow", and removing it brings the default back
    // instead of leaving F dead.
    cmdParseDefault("bind F camreset");
    EXPECT_STREQ(bound(33, 0), "camreset");
    cmdParseDefault("unbind F");
    EXPECT_STREQ(bound(33, 0), "follow");

    cmdParseDefault("unbind G");  // no default: empty
    // An unbound key without a default holds an empty text, not a null pointer, so code that reads
    // bindings must expect both forms.
    EXPECT_STREQ(bound(34, 0), "");
    // The word nop is stored like any other command. The key counts as bound, and the default does
    // not return.
    cmdParseDefault("bind F nop");
    EXPECT_STREQ(bound(33, 0), "nop");
}

TEST_F(KeyBindTest, ResetClearsStoredBindingsReloadsTheProfileAndTellsTheServer) {
    keybindSetDefaultsLoader(&loadTwoSets);
    keybind_loadDefaults(false);
    static int resets;
    resets = 0;
    ConnectionServices net = svcConnections();
    net.sendKeyBindReset = [] { ++resets; };
    svcSetConnections(net);

    cmdParseDefault("keybind_reset");  // without a player nothing happens
    EXPECT_EQ(resets, 0);

    rec().playerExists = rec().haveStore = true;
    std::strcpy(rec().store.profileName, "default");
    // Puts one entry in the stored list so that the reset has something to clear.
    cmdParseDefault("bind Z macro_z");
    ASSERT_EQ(rec().store.count, 1);
    cmdParseDefault("unbind_all");
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(rec().store.count, 0);
    // Z had just the stored binding and loses it, while F has its default command, which shows
    // that the profile was loaded again after the clearing.
    EXPECT_EQ(bound(44, 0), nullptr);
    EXPECT_STREQ(bound(33, 0), "follow");
}

TEST_F(KeyBindTest, MissingDefaultsLeaveEmptyBindings) {
    keybind_loadDefaults(false);  // no loader installed
    EXPECT_EQ(eaSize(&keybindDefaults()->profiles), 0);
    // With no sets at all there is not even a "default" to fall back on; the call must still
    // return and leave each variant null.
    keybind_loadProfileByName("default", nullptr);
    for (const KeyBind& kb : keybindGameProfile()->keys)
        for (const char* c : kb.command) EXPECT_EQ(c, nullptr);
}

// The sets come from their bin file, made here from text by the parser's writer; the ".kb"
// source beside it says otherwise and is never read. A damaged or missing bin leaves no sets.
TEST_F(KeyBindTest, DefaultSetsLoadFromTheirBinFileAlone) {
    vtrtest::TempDir game;
    // The file layer is to find the data folder from the working directory, so the test moves into
    // the temporary folder before the file state is reset and set up again.
    vtrtest::ScopedCwd cwd(game.path());
    fileResetForTests();
    const char* text =
        "KeyProfile\n\tDisplayName \"Classic keys\"\n\tName default\n"
        "\tKeyBind\n\t\tkey W\n\t\tcommand \"+forward\"\n\tEnd\n"
        "\tKeyBind\n\t\tkey CTRL+F\n\t\tcommand \"powexec_name Tivuzar\"\n\tEnd\n"
        "End\n"
        "KeyProfile\n\tName Ulvenar\n\tKeyBind\n\t\tkey F\n\t\tcommand target_enemy_next\n\tEnd\nEnd\n";
    KeyProfileSet source{};
    ASSERT_TRUE(ParserReadText(text, kKeyProfileSetTable, &source));
    std::filesystem::create_directories(game.file("data/bin"));
    const std::string bin = "/" + game.file("data/bin/kb.bin");
    ASSERT_TRUE(ParserWriteBinaryFile(nullptr, bin.c_str(), kKeyProfileSetTable, &source, nullptr, 0));
    // This source binds W to jump while the bin has "+forward", so the command found on W later
    // tells which of the two was read.
    game.write("data/menu/Defaultkey/default.kb",
               "KeyProfile\n\tName default\n\tKeyBind\n\t\tkey W\n\t\tcommand jump\n\tEnd\nEnd\n");
    FolderCacheSetMode(kPigModeSemiProduction);
    fileDataDirInit();

    keybindSetDefaultsLoader(&keybindLoadProfileSet);
    keybind_loadDefaults(false);
    ASSERT_EQ(eaSize(&keybindDefaults()->profiles), 2);
    // The loaded sets are compared field by field with the ones parsed from text; 0 means equal.
    EXPECT_EQ(StructCompare(kKeyProfileSetTable, keybindDefaults(), &source), 0);
    EXPECT_STREQ(keybindDefaults()->profiles[0]->displayName, "Classic keys");
    keybind_loadProfileByName("default", nullptr);
    EXPECT_STREQ(bound(17, 0), "+forward");
    EXPECT_STREQ(bound(33, 1), "powexec_name Tivuzar");
    keybind_loadProfileByName("ulvenar", nullptr);
    EXPECT_STREQ(bound(33, 0), "target_enemy_next");
    // W belongs to the first set only, so nothing of that set may remain after the switch.
    EXPECT_EQ(bound(17, 0), nullptr);
    // The parsed sets belong to the test, which frees them once the comparison no longer needs
    // them.
    keybindFreeProfileSet(&source);

    std::filesystem::resize_file(game.file("data/bin/kb.bin"), std::filesystem::file_size(game.file("data/bin/kb.bin")) - 3);
    // The first round meets a bin cut short by three bytes and the second meets none, because the
    // file is removed at the end of the first. The removal in the second round finds nothing and
    // simply returns false.
    for (int round = 0; round < 2; ++round) {
        testing::internal::CaptureStdout();
        keybind_loadDefaults(false);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Couldn't load default keybindings!\n"), std::string::npos)
            << round;
        // A failed load must also drop the sets loaded earlier; keeping the previous two would
        // hide the failure.
        EXPECT_EQ(eaSize(&keybindDefaults()->profiles), 0) << round;
        std::filesystem::remove(game.file("data/bin/kb.bin"));
    }
    // Clears the file state once more, since the temporary folder it points to disappears with
    // this test.
    fileResetForTests();
}

TEST_F(KeyBindTest, ShowBindReportsTheVariantOfTheKeyText) {
    keybind_bindf("CTRL+K", "info", false);
    cmdParseDefault("show_bind CTRL+K");
    // The same key without Ctrl is a valid key with nothing bound. The reply therefore differs
    // both from the bound variant and from a text that names no key.
    cmdParseDefault("show_bind K");
    cmdParseDefault("show_bind CTRL");  // a virtual code is no key of its own
    EXPECT_EQ(rec().chat, (std::vector<std::string>{"3:ShowBindString", "3:NothingString", "3:InvalidKeyString"}));
}

}  // namespace
