// The game command table: its rows, the start-up pass and defaults, and the commands this
// module runs itself.
#include "app/cmdgame.h"

#include "app/displaymode.h"
#include "app/mainloop.h"
#include "app/steam.h"
#include "cmdfixture.h"
#include "core/nocase.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "system/profiler.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using cmdtest::CommandTest;
using cmdtest::contains;
using cmdtest::rec;

namespace {

// Checks the game command table first as plain data, walking g_gameCmdTable up to the row without
// a name, and then by running its commands. The GameCmdTest cases start from a fixture that has
// already run cmdGameInit, and they send lines through cmdGameHandle or, for the whole parse,
// cmdParseDefault. Many rows write straight into globals, so the results are read back from there.
// Where a row needs level 9, the test first sets playerExists and playerLevel in rec(). Handlers
// and service fakes that capture nothing log into function-local statics, which outlive the test
// and so are cleared at its start.
TEST(GameCmdTable, RowsLevelsAndIdsAreThoseOfTheClient) {
    int rows = 0, idZero = 0, hidden = 0;
    std::map<int, int> levels;
    std::set<int> ids;
    for (const Cmd* row = g_gameCmdTable; row->name; ++row) {
        ++rows;
        ++levels[row->accessLevel];
        if (row->id) ids.insert(row->id);
        else ++idZero;
        hidden += (row->flags & CMDF_HIDDEN) != 0;
        // Help is required because the command listing leaves out a row that has none.
        EXPECT_TRUE(row->help && *row->help) << row->name;
        EXPECT_LE(row->id, kGameCmdMaxId) << row->name;
        // A row carries either 0 or an id from 38 up to kGameCmdMaxId; 1 to 37 must not appear.
        EXPECT_TRUE(row->id == 0 || row->id >= 38) << row->name;
    }
    EXPECT_EQ(rows, kGameCmdRows);
    // 364 of the client's own, and "demofps", which shared the id of "demostop" and so stopped
    // a playing demo whenever it was set: here it only sets its variable.
    EXPECT_EQ(idZero, 365);
    // The level counts below add up to 914 rows. Less the 365 without an id, that is 549 rows for
    // 510 ids, so 39 rows are further names for a command that already has one.
    EXPECT_EQ(ids.size(), 510u);
    // "imageServer" moves and deletes files in the folders it names: level 9, not the client's 0.
    EXPECT_EQ(levels, (std::map<int, int>{{0, 407}, {1, 25}, {2, 8}, {3, 1}, {4, 1}, {8, 3}, {9, 469}}));
    EXPECT_GT(hidden, 0);
}

// The cloth's developer settings, with the help texts they show.
TEST(GameCmdTable, TheClothSettingsAreDeveloperRowsWithTheirHelp) {
    std::map<std::string, std::string> help;
    for (const Cmd* row = g_gameCmdTable; row->name; ++row)
        if (nocase::startsWith(row->name, "cloth")) {
            help[row->name] = row->help;
            EXPECT_EQ(row->accessLevel, 9) << row->name;
        }
    const std::map<std::string, std::string> expected = {
        {"clothDebug", "Bitfield for cloth debug flags"}, {"clothLOD", "Cloth debug option"},
        {"clothRipplePeriod", "Cloth debug option"},      {"clothRippleRepeat", "Cloth debug option"},
        {"clothRippleScale", "Cloth debug option"},       {"clothWindMax", "Cloth debug option"},
        {"clothWindScale", "Cloth debug option"}};
    // Comparing whole maps catches an added, a missing and a reworded cloth row alike, wherever it
    // stands in the table.
    EXPECT_EQ(help, expected);
}

TEST(GameCmdTable, OnlyTwoNamesComeTwiceAndAliasesShareTheirId) {
    std::map<std::string, std::vector<const Cmd*>> byName;
    for (const Cmd* row = g_gameCmdTable; row->name; ++row) {
        std::string key = row->name;
        // Rows that differ only in case or underscores end up in one list, in table order, so
        // front() is the row that a typed name finds.
        for (char& c : key) c = char(nocase::fold(uint8_t(c)));
        std::erase(key, '_');
        byName[key].push_back(row);
    }
    // Names compare without underscores: "windowcolor" is found as "window_color".
    for (auto& [name, list] : byName) EXPECT_TRUE(list.size() == 1 || name == "ttdebug" || name == "windowcolor") << name;
    ASSERT_EQ(byName["ttdebug"].size(), 2u);
    EXPECT_EQ(byName["ttdebug"][0]->id, 318);
    EXPECT_EQ(byName["ttdebug"][1]->id, 0);
    // The name must be in the map already: operator[] would add an empty list for an unknown one,
    // and front() on an empty vector is undefined.
    auto idOf = [&](const char* name) { return byName[name].front()->id; };
    EXPECT_EQ(idOf("windowcolor"), 307);
    EXPECT_STREQ(byName["windowcolor"].front()->name, "window_color");
    EXPECT_EQ(idOf("say"), idOf("s"));
    for (const char* n : {"auctionhouse", "ah", "verorovivi", "blackmarket"}) EXPECT_EQ(idOf(n), 258) << n;
}

class GameCmdTest : public CommandTest {};

TEST_F(GameCmdTest, TheFirstOfTwoEqualNamesIsTheOneFound) {
    // Static, so that the handler can reach it without a capture, and set to 0 by hand because the
    // initialiser runs only once per process.
    static int runs;
    runs = 0;
    cmdGameSetHandler(318, [](Cmd* row, CmdContext*) { runs += row->id == 318; });
    rec().playerExists = true;
    rec().playerLevel = 9;
    EXPECT_EQ(cmdGameHandle("ttdebug 1"), 1);
    EXPECT_EQ(runs, 1);
    // Still 0, so the second ttdebug row, the one without an id, did not run as well.
    EXPECT_EQ(g_gameVars.ttdebug2, 0);
}

// A return of 0 covers both a refused level and a usage error, so the console text is needed to
// tell them apart.
TEST_F(GameCmdTest, VariableRowsReturnOneAndSharedArgumentsRequireTheirWords) {
    EXPECT_EQ(cmdGameHandle("fov 70"), 0);  // level 9
    rec().playerExists = true;
    rec().playerLevel = 9;
    EXPECT_EQ(cmdGameHandle("fov 70"), 1);
    EXPECT_FLOAT_EQ(g_gameVars.fov, 70);
    // Both words of "bind" only feed its handler: the bare name is a usage error.
    EXPECT_EQ(cmdGameHandle("bind"), 0);
    EXPECT_TRUE(contains(rec().console, "bind takes 2 words, not 0."));
    const Cmd* bind = nullptr;
    for (const Cmd* row = g_gameCmdTable; row->name && !bind; ++row)
        if (std::string(row->name) == "bind") bind = row;
    ASSERT_NE(bind, nullptr);
    EXPECT_TRUE(bind->flags & CMDF_ARGS_REQUIRED);
    for (const Cmd* row = g_gameCmdTable; row->name; ++row) {
        if (std::string(row->name) == "fov") {
            // fov has a variable of its own, so its bare name remains a valid query for the value.
            EXPECT_FALSE(row->flags & CMDF_ARGS_REQUIRED);
        }
    }
}

TEST_F(GameCmdTest, TheRequiredPassCoversTheMovementTablesToo) {
    // The two rows differ in where their word goes: forward fills the shared slot g_cmdArgs.int1,
    // predict a variable of its own. That decides which of them gets the flag.
    static Cmd control[] = {{0, "forward", 2, {{CMDTYPE_INT, &g_cmdArgs.int1, 0}}}, {}};
    static int own;
    static Cmd debug[] = {{0, "predict", 0, {{CMDTYPE_INT, &own, 0}}}, {}};
    cmdGameSetControlTables(control, debug, nullptr);
    // The tables were set after SetUp had run the start-up, so the pass has to run again to reach
    // them.
    cmdSetArgsRequired();
    EXPECT_TRUE(control[0].flags & CMDF_ARGS_REQUIRED);
    EXPECT_FALSE(debug[0].flags & CMDF_ARGS_REQUIRED);
    // The movement tables are searched after the game table.
    EXPECT_EQ(cmdGameHandle("predict 1"), 1);
    EXPECT_EQ(own, 1);
}

TEST_F(GameCmdTest, StartupStoresTheDefaults) {
    // These values come from the cmdGameInit call in SetUp; the test itself has run nothing yet.
    const GameCmdVars& v = g_gameVars;
    EXPECT_EQ(g_screen.width, 800);
    EXPECT_EQ(g_screen.height, 600);
    EXPECT_FLOAT_EQ(v.fov, 55);
    EXPECT_FLOAT_EQ(v.nearz, 0.73f);
    EXPECT_EQ(g_mtu, 548);
    EXPECT_EQ(v.meshIndex, -1);
    EXPECT_STREQ(v.server, "127.0.0.1");
    EXPECT_EQ(v.useHQ, 1);
    EXPECT_EQ(v.shaderCache, 1);
    EXPECT_EQ(v.useNewColorPicker, 1);
    EXPECT_FLOAT_EQ(v.waterRefractionSkewNormalScale, 0.13f);
    EXPECT_FLOAT_EQ(v.cubemapAttenuationSkinEnd, 8);
    EXPECT_STREQ(cmdSceneFile(), "scene.txt");

    // Safe mode turns the shader cache off: the default was 1 above and is 0 after the next init.
    g_safeMode = 1;
    cmdGameInit();  // "stateinit": again, keeping the game profile where it is
    EXPECT_EQ(g_gameVars.shaderCache, 0);
    // A second init must not push the game profile again, or the stack would hold two.
    int count = 0;
    keybindStack(&count);
    EXPECT_EQ(count, 1);
}

// Reading through a pointer to the global shows that the command and the code using the setting
// share one variable, and that no second copy is being set.
TEST_F(GameCmdTest, EachSettingIsTheVariableItsReaderReads) {
    rec().playerExists = true;
    rec().playerLevel = 9;
    struct IntCase {
        const char* line;
        const int* reader;
        int value;
    };
    const IntCase ints[] = {
        {"fullscreen 1", &g_screen.fullScreen, 1}, {"maximize 1", &g_screen.maximized, 1},
        {"maxfps 31", &g_maxFps, 31},              {"maxInactiveFps 9", &g_maxInactiveFps, 9},
        {"priorityBoost 1", &g_priorityBoost, 1},  {"stopinactivedisplay 1", &g_stopInactiveDisplay, 1},
        {"testDisplay 1", &g_testDisplay, 1},      {"missioncontrol 1", &g_missionControl, 1},
        {"search_visible 1", &g_searchVisible, 1}, {"animdebug 3", &g_animDebug, 3},
        {"debug_info 1", &g_debugInfo, 1},         {"editnpc 1", &g_editNpc, 1},
        {"nodebug 1", &g_noDebug, 1},              {"quicklogin 2", &g_quickLogin, 2},
        {"mtu 900", &g_mtu, 900},                  {"norestexfree 1", &g_noResTexFree, 1},
    };
    for (const IntCase& c : ints) {
        EXPECT_EQ(cmdGameHandle(c.line), 1) << c.line;
        EXPECT_EQ(*c.reader, c.value) << c.line;
    }
    EXPECT_EQ(cmdGameHandle("screen 1024 768"), 1);
    EXPECT_EQ(g_screen.width, 1024);
    EXPECT_EQ(g_screen.height, 768);
    // Fractions stay: these are floats.
    struct FloatCase {
        const char* line;
        const float* reader;
        float value;
    };
    // Cut to whole numbers these would read 1, 0, 0 and 2, so a row with an integer type fails
    // here. The test commands count from 1, which puts test3 in element 2.
    const FloatCase floats[] = {
        {"gamma 1.5", &g_gamma, 1.5f},
        {"camera_shake 0.25", &g_cameraShake, 0.25f},
        {"desaturate 0.5", &g_desaturate.target, 0.5f},
        {"test3 2.75", &g_testValues[2], 2.75f},
    };
    for (const FloatCase& c : floats) {
        EXPECT_EQ(cmdGameHandle(c.line), 1) << c.line;
        EXPECT_FLOAT_EQ(*c.reader, c.value) << c.line;
    }
}

TEST_F(GameCmdTest, QuitSetsThePlayersQuitTargetAndAsksToQuit) {
    static std::vector<std::string> asked;
    asked.clear();
    // The current service tables are copied, changed in one place and set again, so the fixture's
    // other fakes stay in force.
    EntityServices entities = svcEntities();
    entities.setQuitTarget = [](int target) { asked.push_back("target " + std::to_string(target)); };
    svcSetEntities(entities);
    ConnectionServices net = svcConnections();
    net.quitRequest = [](bool abort) { asked.push_back(abort ? "quit, abort" : "quit"); };
    svcSetConnections(net);
    EXPECT_EQ(cmdParseDefault("quit"), 1);
    // The order matters as well as the content: the target is set before the quit request goes
    // out, and that request does not ask for an abort.
    EXPECT_EQ(asked, (std::vector<std::string>{"target 0", "quit"}));
}

TEST_F(GameCmdTest, ProfilerCommandsReachTheProfilersRequests) {
    vtrtest::TempDir dir;
    // The working directory is a temporary folder, so files written under a relative path do not
    // end up in the source tree.
    vtrtest::ScopedCwd cwd(dir.path());
    cmdParseDefault("profiler_record Tovazir");
    // The command only leaves a request; recording starts when this call picks it up, and stopping
    // works the same way through profilerStopNow.
    profilerRecordNow(nullptr);
    EXPECT_TRUE(profilerIsRecording());
    cmdParseDefault("profiler_stop");
    profilerStopNow();
    EXPECT_FALSE(profilerIsRecording());
    // A name may not lead out of the recordings' folder.
    cmdParseDefault("profiler_record ../../elsewhere");
    // Even after pending requests are picked up nothing records, so the name was refused and not
    // merely delayed.
    profilerRecordNow(nullptr);
    EXPECT_FALSE(profilerIsRecording());
    // Playing needs a player entity of level 1 and the command itself level 9.
    rec().playerExists = true;
    rec().playerLevel = 1;
    EXPECT_EQ(cmdGameHandle("profiler_play Tovazir"), 0);
}

TEST_F(GameCmdTest, SteamCommandsSayWhenSteamIsNotRunning) {
    steamResetForTests();
    rec().playerExists = true;
    rec().playerLevel = 9;
    // All seven lines return 1 although Steam is absent: the command was found and run, and its
    // whole effect is the message.
    for (const char* line : {"steamDebug 1", "steamGrantAchievement Vuzimo", "steamRemoveAchievement Vuzimo",
                             "steamCheckAchievement Vuzimo", "steamRevokeAllAchievements", "steamGetUserName",
                             "steamGenerateAuthSessionTicket"})
        EXPECT_EQ(cmdParseDefault(line), 1) << line;
    int lines = 0;
    // Whole lines are compared, so the count of 7 means one plain message for each command.
    for (const std::string& l : rec().console) lines += l == "Steam is not initialized";
    EXPECT_EQ(lines, 7);
}

TEST_F(GameCmdTest, FontCommandsReachTheFontServices) {
    static std::vector<std::string> calls;
    calls.clear();
    svcSetFonts({
        .clearSizeCache = [] { calls.push_back("clear"); },
        .setTestMode = [](int v) { calls.push_back("test " + std::to_string(v)); },
        .setDebugBoxes = [](int v) { calls.push_back("boxes " + std::to_string(v)); },
    });
    rec().playerExists = true;
    rec().playerLevel = 9;
    // One line carries three commands, and the calls must come in the same order. ttdebug reaches
    // the font test mode here because the first row of that name, the one with id 318, is the one
    // found.
    cmdParseDefault("cttc$$ttdebug 2$$smf_drawDebugBoxes 1");
    EXPECT_EQ(calls, (std::vector<std::string>{"clear", "test 2", "boxes 1"}));
}

}  // namespace
