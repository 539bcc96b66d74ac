// Command dispatch: pieces of a line, the profile stack, unknown commands and the map server,
// access levels, developer access, config.txt, completion and the listings.
#include "app/cmdparse.h"

#include "app/console.h"
#include "app/entry.h"
#include "app/window.h"
#include "cmdfixture.h"
#include "file/regreader.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "system/blowfish.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using cmdtest::CommandTest;
using cmdtest::contains;
using cmdtest::rec;

namespace {

// Follows a command line from its text to its effect. cmdParse cuts the line at $$ and offers the
// pieces to the key profile stack, while cmdGameHandle enters at the game's own handler, which
// looks the name up, checks the level and passes unknown names to the map server. Stricter entries
// are tested beside them: the command line pass, text from servers, and config.txt. Effects are
// read from the return value, from rec() and from globals such as g_gameVars. The later tests
// cover the developer file under a fake clock, completion, which keeps its position between calls,
// and the listings.
class CmdParseTest : public CommandTest {};

TEST_F(CmdParseTest, PiecesSplitAtSeparatorsOutsideQuotes) {
    recordCommands();
    EXPECT_EQ(cmdParse("first$$second 2 $$ third", 0, 0), 1);
    // Blanks around a separator are not trimmed; they stay with the piece they touch.
    EXPECT_EQ(rec().commands, (std::vector<std::string>{"first", "second 2 ", " third"}));
    rec().commands.clear();
    cmdParse("say \"a $$ b\"$$next \"q\" $$ \"unclosed $$ still", 0, 0);
    // Inside quotes $$ is ordinary text. A quote that is never closed reaches to the end of the
    // line, so the last $$ does not split.
    EXPECT_EQ(rec().commands, (std::vector<std::string>{"say \"a $$ b\"", "next \"q\" ", " \"unclosed $$ still"}));
    // A null line counts as handled, unlike an empty one, which gives 0.
    EXPECT_EQ(cmdParse(nullptr, 0, 0), 1);
}

TEST_F(CmdParseTest, ResultIsOneOnlyWhenTheFirstProfileAskedHandledEveryPiece) {
    EXPECT_EQ(cmdParse("camreset", 0, 0), 1);
    EXPECT_EQ(cmdParse("camreset$$nosuchcommand", 0, 0), 0);
    EXPECT_EQ(cmdParse("", 0, 0), 0);
    // A trickling profile that declines: the game's handler runs it, yet the line counts as
    // not handled by the first one asked.
    static KeyBindProfile declining;
    // Static because the stack is given its address and goes on using it until the key binds are
    // reset.
    declining = KeyBindProfile{};
    // The trickle flag lets a piece that this profile declines, by returning 0, go on to the
    // profile below.
    declining.flags = kKeyBindTrickle;
    declining.handler = [](const char*, int, int) { return 0; };
    keybind_pushProfile(&declining);
    EXPECT_EQ(cmdParse("camdist 17", 0, 0), 0);
    EXPECT_FLOAT_EQ(g_gameVars.camdist, 17);
}

TEST_F(CmdParseTest, BindSaveIsTakenBeforeAnyProfile) {
    // The recorder sits on top and takes whatever it is offered, so a Bind_Save that reached the
    // profiles would appear in its list.
    recordCommands();
    keybind_setFromString("camreset", keybindGameProfile(), "F7", false, 0);
    cmdParse("Bind_Save$$camturn", 0, 0);
    EXPECT_EQ(rec().commands, (std::vector<std::string>{"camturn"}));
    EXPECT_EQ(vtrtest::readFile(playerFolder_.path() + "/keybinds.txt"), "F7 \"camreset\"\n");
}

// The return value is 0 with the link up or down; what changes is where the line goes, to the
// console as an error or to the server, never both.
TEST_F(CmdParseTest, UnknownCommandsGoToTheMapServerWhileTheLinkIsUp) {
    EXPECT_EQ(cmdGameHandle("sg_invite Veraviri"), 0);
    EXPECT_TRUE(contains(rec().console, "Unknown command: sg_invite Veraviri"));
    EXPECT_TRUE(rec().toServer.empty());

    rec().console.clear();
    rec().mapLinkConnected = true;
    EXPECT_EQ(cmdGameHandle("sg_invite Veraviri"), 0);
    EXPECT_EQ(rec().toServer, (std::vector<std::string>{"sg_invite Veraviri"}));
    EXPECT_TRUE(rec().console.empty());
    // A command above the player's level is unknown to the player, so it goes too.
    cmdGameHandle("nofx 1");
    EXPECT_EQ(rec().toServer.back(), "nofx 1");
    // A usage error of a known command is the client's own.
    rec().toServer.clear();
    EXPECT_EQ(cmdGameHandle("bind"), 0);
    EXPECT_TRUE(rec().toServer.empty());
    EXPECT_TRUE(contains(rec().console, "bind takes 2 words, not 0."));
}

TEST_F(CmdParseTest, VariablesSetQueryAndTheFirstPersonFlagIsSent) {
    EXPECT_EQ(cmdGameHandle("showfps 1"), 1);
    EXPECT_EQ(g_gameVars.showfps, 1);
    EXPECT_EQ(cmdGameHandle("showfps"), 0);  // the bare name prints the value
    EXPECT_TRUE(contains(rec().console, "showfps  1"));

    static Cmd control[] = {
        {0, "third", 1, {{CMDTYPE_INT, nullptr, 0}}},
        {},
    };
    static int firstPerson;
    firstPerson = 0;
    // The row writes the same variable that is registered as the first-person flag on the next
    // line, so a command can change the flag that is watched.
    control[0].params[0].ptr = &firstPerson;
    cmdGameSetControlTables(control, nullptr, &firstPerson);
    cmdGameHandle("third 1");
    // The flag goes from 0 to 1 on the first line and stays 1 on the second, so one value is sent:
    // sending follows a change, not a command.
    cmdGameHandle("third 1");
    EXPECT_EQ(rec().thirdSent, (std::vector<int>{1}));
}

TEST_F(CmdParseTest, AccessLevelIsTheLargerOfDeveloperAndPlayerOrStartup) {
    EXPECT_EQ(accessLevel(), 0);
    g_startupAccessLevel = 10;
    EXPECT_EQ(accessLevel(), 10);
    rec().playerExists = true;
    rec().playerLevel = 2;
    // The start-up level counts only until there is a player: 10 gives way to the player's 2,
    // although it is larger.
    EXPECT_EQ(accessLevel(), 2);
    EXPECT_EQ(cmdGameHandle("nofx 1"), 0);  // level 9
    rec().playerLevel = 9;
    EXPECT_EQ(cmdGameHandle("nofx 1"), 1);
}

TEST_F(CmdParseTest, ReservedCommandsRunOnlyFromTheCommandLineOrForDevelopers) {
    for (const char* line : {"auth 192.0.2.7", "db 192.0.2.7", "cs 192.0.2.7", "project Elsewhere",
                             "exitlaunch /bin/sh"}) {
        rec().toServer.clear();
        // With the link up, an unknown command would be forwarded. A refused reserved one must not
        // be, or its argument would reach the server.
        rec().mapLinkConnected = true;
        EXPECT_EQ(cmdParseDefault(line), 0) << line;
        EXPECT_TRUE(rec().toServer.empty()) << line;
    }
    EXPECT_EQ(g_gameVars.auth[0], '\0');
    EXPECT_EQ(g_winExitCommand[0], '\0');

    // No player exists yet, so it is this entry point that opens the command, not a level.
    EXPECT_EQ(cmdParseCommandLine("auth 192.0.2.7", 0, 0), 1);
    EXPECT_STREQ(g_gameVars.auth, "192.0.2.7");
    rec().playerExists = true;
    rec().playerLevel = 9;
    EXPECT_EQ(cmdParseDefault("db 192.0.2.8"), 1);
    EXPECT_STREQ(g_gameVars.db, "192.0.2.8");
}

TEST_F(CmdParseTest, OnlyStartUpsCommandLinePassMayUseTheReservedCommands) {
    // The shell's command hook trusts no line, not even one that comes before the command line.
    EXPECT_EQ(svcShell().runCommand("auth 198.51.100.3", 0, 0), 0);
    EXPECT_EQ(g_gameVars.auth[0], '\0');
    char a0[] = "vtrclient", a1[] = "-auth", a2[] = "192.0.2.9", a3[] = "-cs", a4[] = "192.0.2.10";
    char* argv[] = {a0, a1, a2, a3, a4, nullptr};
    // Output of the pass is captured and thrown away, to keep it out of the test log.
    testing::internal::CaptureStdout();
    runCommandLineCommands(5, argv);
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(g_gameVars.auth, "192.0.2.9");
    EXPECT_STREQ(g_gameVars.cs, "192.0.2.10");
    // The permission ends with the pass: the hook is refused as before, and cs keeps the address
    // from the command line.
    EXPECT_EQ(svcShell().runCommand("cs 198.51.100.4", 0, 0), 0);
    EXPECT_STREQ(g_gameVars.cs, "192.0.2.10");
}

TEST_F(CmdParseTest, TextFromServersRunsOnlyAllowedCommandsAtLevelZero) {
    recordCommands(kKeyBindTrickle);  // never asked: the stack is not used
    const int allowed[] = {97};       // camreset
    rec().playerExists = true;
    rec().playerLevel = 9;
    EXPECT_EQ(cmdParseRestricted("camreset", allowed, 1), 1);
    // quit is not among the allowed ids, and one such piece is enough to make the result 0.
    EXPECT_EQ(cmdParseRestricted("camreset$$quit", allowed, 1), 0);
    EXPECT_EQ(cmdParseRestricted("exitlaunch /bin/sh", allowed, 1), 0);
    const int devOnly[] = {41};  // stateinit, level 9
    // Being on the list is not enough. The line runs at level 0 even though the player has 9, so a
    // level 9 command is still refused.
    EXPECT_EQ(cmdParseRestricted("stateinit", devOnly, 1), 0);
    EXPECT_TRUE(rec().commands.empty());
    EXPECT_TRUE(rec().toServer.empty());
}

// ---- config.txt ----

TEST_F(CmdParseTest, ConfigTextSetsVariablesBindsKeysAndRunsNothingElse) {
    static int quits;
    quits = 0;
    // Replaces the handler of quit with a counter, so that the test can see whether it was run.
    cmdGameSetHandler(100, [](Cmd*, CmdContext*) { ++quits; });
    configTextExecute(
        "quit\n"
        "maxfps 45\n"
        "bind F9 \"say hello there\"\n"
        "exitlaunch /bin/sh\n"
        "nosuchcommand 3\n"
        "nofx 1\n");
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(g_maxFps, 45);
    // 67 is the key code of F9. bind works through a handler, not a variable, and is still
    // accepted from config.txt.
    EXPECT_STREQ(bound(67, 0), "say hello there");
    EXPECT_EQ(g_winExitCommand[0], '\0');
    EXPECT_EQ(g_gameVars.nofx, 0);  // above the player's level
    // Refused and unknown lines are skipped silently, both in the console and in chat.
    EXPECT_TRUE(rec().console.empty());
    EXPECT_TRUE(rec().chat.empty());

    // Proves that the counter works: the ordinary way raises it to 1, so the 0 above means that
    // config.txt did not run quit.
    cmdParseDefault("quit");
    EXPECT_EQ(quits, 1);
}

TEST_F(CmdParseTest, ConfigFileOfTheDataFoldersIsOptional) {
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    configFileExecute();  // none there
    {
        std::ofstream f(dir.path() + "/config.txt");
        // The carriage return must not spoil the value 7, and the line of 1500 characters must not
        // disturb the setting before it. The inner block closes the stream, so the text is on disk
        // before it is read.
        f << "maxInactiveFps 7\r\n" << std::string(1500, 'x') << "\n";
    }
    configFileExecute();
    EXPECT_EQ(g_maxInactiveFps, 7);
}

// ---- Developer access ----

DevAccessSecrets testSecrets() {
    DevAccessSecrets s{};
    for (int i = 0; i < kDevAccessKeyBytes; ++i) s.key[i] = uint8_t(0x31 + 7 * i);
    std::strcpy(s.token, "Zovakir");
    return s;
}

// Builds a file as devAccessCheck expects it: the text, zeros up to kDevAccessBlockBytes, then the
// whole block enciphered in place. The text must fit into the block, because memcpy does not check
// its length.
std::string accessFile(const std::string& text, const DevAccessSecrets& s) {
    std::string block(kDevAccessBlockBytes, '\0');
    std::memcpy(block.data(), text.data(), text.size());
    BlowfishKey key;
    blowfishInit(kDevAccessKeyBytes, &key, s.key);
    blowfishEncrypt(block.size(), reinterpret_cast<uint8_t*>(block.data()), &key);
    return block;
}

// The form is token, level, name. The token matches in either case and a final newline is ignored,
// but a fourth word or a missing one refuses the file.
TEST(DevAccessCheck, OnlyExactlyThreeWordsLedByTheTokenGrant) {
    DevAccessSecrets s = testSecrets();
    struct Case {
        const char* text;
        bool accepted;
        int level;
    } cases[] = {
        {"zovakir 9 Roreduzaro", true, 9},
        {"ZOVAKIR 4 Roreduzaro\n", true, 4},
        {"Zovakir 9 Roreduzaro extra", false, 0},
        {"Zovakir 9", false, 0},
        {"Tivomar 9 Roreduzaro", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        std::string file = accessFile(c.text, s);
        int level = -1;
        char name[kDevAccessNameSize] = "";
        bool ok = devAccessCheck(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &s, &level, name,
                                 sizeof name);
        EXPECT_EQ(ok, c.accepted) << c.text;
        if (ok) {
            EXPECT_EQ(level, c.level);
            EXPECT_STREQ(name, "Roreduzaro");
        }
    }
    // The 100 bytes kept here cover the whole text of 20 characters, yet the file is refused: its
    // length is checked too.
    std::string shortFile = accessFile("Zovakir 9 Roreduzaro", s).substr(0, 100);
    EXPECT_FALSE(devAccessCheck(reinterpret_cast<const uint8_t*>(shortFile.data()), shortFile.size(), &s, nullptr,
                                nullptr, 0));
    DevAccessSecrets other = s;
    // With one key bit changed the block deciphers to something else, so the token is not found.
    other.key[0] ^= 1;
    std::string file = accessFile("Zovakir 9 Roreduzaro", s);
    EXPECT_FALSE(devAccessCheck(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &other, nullptr,
                                nullptr, 0));
}

// The fake clock's time in ticks. The test below gives it 1000 ticks a second, so 15000 stands for
// fifteen seconds.
int64_t g_fakeCounter = 0;
int64_t fakeCounter() { return g_fakeCounter; }

TEST_F(CmdParseTest, DeveloperFileIsLookedForEveryFifteenSecondsAndThenKept) {
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    DevAccessSecrets s = testSecrets();
    std::ofstream(dir.path() + "/dev_access.key") << accessFile("Zovakir 9 Roreduzaro", s);
    // Without a build that enables the file nothing is granted.
    EXPECT_EQ(devAccessLevel(), 0);

    TimerClock clock{&fakeCounter, 1000, nullptr, nullptr, nullptr};
    g_fakeCounter = 0;
    timerSetClock(&clock);
    // Removed before the file is enabled, so that the first look, at time 0, finds nothing and
    // starts the wait.
    std::filesystem::remove(dir.path() + "/dev_access.key");
    devAccessEnableFile(&s);
    EXPECT_EQ(devAccessLevel(), 0);
    std::ofstream(dir.path() + "/dev_access.key") << accessFile("Zovakir 9 Roreduzaro", s);
    g_fakeCounter = 14000;
    EXPECT_EQ(devAccessLevel(), 0);  // not looked at again yet
    g_fakeCounter = 15000;
    EXPECT_EQ(devAccessLevel(), 9);
    EXPECT_STREQ(devAccessName(), "Roreduzaro");
    std::filesystem::remove(dir.path() + "/dev_access.key");
    g_fakeCounter = 60000;
    // Once granted, the level stays: the file is gone and 45 seconds have passed since it was
    // read.
    EXPECT_EQ(devAccessLevel(), 9);
    EXPECT_EQ(accessLevel(), 9);
    // The clock and the secrets are locals of this test, so both pointers must be withdrawn before
    // it returns.
    timerSetClock(nullptr);
    devAccessEnableFile(nullptr);
}

// ---- Completion and listings ----

TEST_F(CmdParseTest, CompletionWalksHistoryWordsThenCommandsAndWraps) {
    conInit();
    // Only the first word of a history line is offered. The two camzoom_test lines count as one
    // word, shown in the spelling of the newer line.
    recentListAdd(conGetHistory(), "camzoom_test 4");
    recentListAdd(conGetHistory(), "CAMZOOM_TEST again");
    recentListAdd(conGetHistory(), "camturnip");
    char out[kCmdCompletionSize];
    std::vector<std::string> seen;
    cmdCompletionSetPosition(0);
    // There are six matches, two from history and four from the table, so the seventh and eighth
    // calls show the wrap.
    for (int i = 0; i < 8; ++i) {
        cmdCompletion("cam", out, sizeof out, false);
        seen.emplace_back(out);
    }
    // History words newest first, each once; then the game table's rows in table order;
    // camerafollowentity and the others at level 9 are skipped; then it starts over.
    EXPECT_EQ(seen, (std::vector<std::string>{"camturnip", "CAMZOOM_TEST", "camdist", "camdistadjust", "camreset",
                                              "camturn", "camturnip", "CAMZOOM_TEST"}));
    // The last argument walks backwards: the previous call gave CAMZOOM_TEST, and the match before
    // it is camturnip.
    cmdCompletion("cam", out, sizeof out, true);
    EXPECT_STREQ(out, "camturnip");

    // Underscores do not count; hidden rows are skipped even for developers.
    cmdCompletionSetPosition(0);
    cmdCompletion("window_toggle", out, sizeof out, false);
    EXPECT_STREQ(out, "window_toggle");
    cmdCompletionSetPosition(0);
    cmdCompletion("dialogyes", out, sizeof out, false);
    EXPECT_STREQ(out, "");
    // Only one match: it comes back again.
    cmdCompletionSetPosition(0);
    int at = cmdCompletion("keybind_re", out, sizeof out, false);
    EXPECT_EQ(cmdCompletion("keybind_re", out, sizeof out, false), at);
    EXPECT_STREQ(out, "keybind_reset");
}

TEST_F(CmdParseTest, ServerCommandNamesAreKnownAndCompleted) {
    cmdServerNamesAdd("sg_invite");
    cmdServerNamesAdd("SG_INVITE");
    cmdServerNamesAdd("zovimap");
    EXPECT_TRUE(cmdIsKnownName("Sg_Invite"));
    EXPECT_FALSE(cmdIsKnownName("sg_kick"));
    char out[kCmdCompletionSize];
    cmdCompletion("zovi", out, sizeof out, false);
    EXPECT_STREQ(out, "zovimap");
    // Only table rows are compared without their underscores.
    cmdCompletionSetPosition(0);
    // The typed text loses its underscore and becomes sginv, while the server's name keeps its
    // own, so the two do not match.
    cmdCompletion("sg_inv", out, sizeof out, false);
    EXPECT_STREQ(out, "");
}

TEST_F(CmdParseTest, ListingsShowTheLevelTheNameAndTheHelp) {
    static Cmd table[] = {
        {0, "alpha_one", 0, {}, 0, "First.\nSecond line."},
        {1, "beta", 0, {}, 0, "Beta."},
        {0, "hidden_one", 0, {}, CMDF_HIDDEN, "Hidden."},
        {9, "gamma", 0, {}, 0, "Gamma."},
        {0, "nohelp", 0, {}, 0, nullptr},
        {},
    };
    // Rows above level 1, hidden rows and rows without help are left out. A continuation line
    // starts at column 13: 2 for the level, 10 for the width of hidden_one, 1 blank.
    cmdLevelCommandsList(table, 1, nullptr, true, false);
    // The widest name (a hidden one counts too) sets the column.
    EXPECT_EQ(rec().console, (std::vector<std::string>{"", "LevelCommands", "0 alpha_one  First.",
                                                       "             Second line.", "1 beta       Beta."}));
    rec().console.clear();
    // The filter ignores case and underscores: alpha_one is compared as alphaone, which contains
    // phao.
    cmdLevelCommandsList(table, 0, "PHAO", false, false);
    EXPECT_EQ(rec().console,
              (std::vector<std::string>{"alpha_one           First.", "             Second line."}));
    rec().console.clear();
    // With the last argument set, only beta is listed, the one row whose use count is not 0.
    table[1].useCount = 3;
    cmdLevelCommandsList(table, 1, nullptr, false, true);
    EXPECT_EQ(rec().console, (std::vector<std::string>{"1 beta        -- UsesString"}));
}

}  // namespace
