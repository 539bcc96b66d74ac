// The script debugger: message 133 from hand-encoded packets, its caps, the time texts, the
// window's rows, buttons and pages, the signal line's quoting, and the installs through the
// console table and the game-command loop.
#include "devtools/scriptdbg.h"

#include "devtools/viewerfixture.h"
#include "devtools/viewerwriter.h"

#include <cstdlib>
#include <fstream>

#include "app/cmddebug.h"
#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "devtools/install.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"

namespace {

using devtest::ScriptInfoIn;
using devtest::consoleLines;
using devtest::world;

// The debugger's clock in whole seconds. It is a global because the clock callback captures
// nothing; a test moves time by assigning it.
uint32_t g_now = 0;

class ScriptDebug : public devtest::ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        scriptDebugResetForTests();
        // Equal to the sample's pause time for script 9, and 1600 seconds after its running script
        // began.
        g_now = 2600;
        scriptDebugSetClock([] { return g_now; });
    }
    void TearDown() override {
        scriptDebugResetForTests();
        ViewerFixture::TearDown();
    }
    // Sends the info through a real packet and tells whether it was read to its end without an
    // error. Both are checked before pktFree, which takes the stream with it.
    static bool receive(const ScriptInfoIn& s) {
        Packet* in = received([&](Packet* out) { devtest::writeScriptInfo(out, s); });
        scriptDebugReceive(in);
        const bool whole = in->stream.errorFlags == 0 && pktEnd(in);
        pktFree(in);
        return whole;
    }
    // The mouse is placed first because the window handles its clicks while it draws.
    void frame(int x, int y, bool click = false) {
        mouseAt(x, y, click);
        displayScriptDebugInfo();
    }
    void switchedOnWithSample() {
        scriptDebugServerToggle(1);
        receive(devtest::sampleScriptInfo());
        // The time texts use the time seen by the latest frame, so a frame has to run before they
        // are checked. The point (900, 100) hits no row or button.
        frame(900, 100);  // reads the clock
    }
};

// ---- Receiving

TEST_F(ScriptDebug, ReadsScriptsAndTheSelectedOnesSignalsAndSortedVariables) {
    ASSERT_TRUE(receive(devtest::sampleScriptInfo()));
    ASSERT_EQ(scriptDebugScriptCount(), 2);
    const ScriptDebugScript* s = scriptDebugScriptAt(1);
    EXPECT_STREQ(s->name, "Ostrel_Mission");
    EXPECT_EQ(s->startTime, 2000u);
    EXPECT_EQ(s->pauseTime, 2600u);
    EXPECT_EQ(s->paused, 1);
    EXPECT_EQ(s->id, 9);
    EXPECT_EQ(s->luaMemoryKB, 320);
    EXPECT_TRUE(scriptDebugShowVars());
    ASSERT_EQ(scriptDebugSignalCount(), 2);
    EXPECT_STREQ(scriptDebugSignalAt(0)->value, "open gate");
    // Plain byte order would put "Alpha" first, as 'A' (65) is below '_' (95). The expected order
    // is the one that ignores case, where 'a' (97) comes after '_'.
    const char* order[] = {"__State", "__StateStarted", "__Timer_Wave", "_hidden", "Alpha", "count"};
    ASSERT_EQ(scriptDebugVarCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(scriptDebugVarAt(i)->name, order[i]) << i;

    // Selected id 0 changes the list only; the page a kept record shows stays.
    scriptDebugVarTop(9, 20);
    // The new name shows that the list was replaced, while varTop, set just before, shows that the
    // record with the same id kept its page.
    ScriptInfoIn listOnly = devtest::sampleScriptInfo();
    listOnly.selected = 0;
    listOnly.scripts[1].name = "Renamed";
    ASSERT_TRUE(receive(listOnly));
    EXPECT_STREQ(scriptDebugScriptAt(1)->name, "Renamed");
    EXPECT_EQ(scriptDebugScriptAt(1)->varTop, 20);
    EXPECT_EQ(scriptDebugSignalCount(), 2);
    EXPECT_EQ(scriptDebugVarCount(), 6);

    // Names and values keep 99 characters; a shorter list frees the rest.
    ScriptInfoIn longer;
    // One script with a name of 150 characters against the limit of 99, and one script where there
    // were two.
    longer.scripts = {{std::string(150, 'v'), 1, 0, 0, 0, 1, 0}};
    ASSERT_TRUE(receive(longer));
    EXPECT_EQ(scriptDebugScriptCount(), 1);
    EXPECT_EQ(std::strlen(scriptDebugScriptAt(0)->name), size_t(kScriptTextMax));
}

// Each bad message arrives on top of a good sample, and the sample's counts must still stand
// afterwards. A reader that stored fields as they came in would leave a half-changed list behind.
TEST_F(ScriptDebug, CountsPastTheCapsAndCutMessagesChangeNothing) {
    ASSERT_TRUE(receive(devtest::sampleScriptInfo()));
    struct Case {
        const char* what;
        void (*write)(Packet*);
    };
    const Case cases[] = {
        {"scripts past the cap", [](Packet* p) { pktSendBitsPack(p, 1, kScriptDebugScriptsMax + 1); }},
        {"signals past the cap",
         [](Packet* p) {
             // No scripts, one bit and the selected id 9 are all acceptable, so the reader gets as
             // far as the signal count. That count has every bit set: held in a signed int it
             // would be -1 and pass a test against the upper limit alone.
             pktSendBitsPack(p, 1, 0);
             pktSendBits(p, 1, 0);
             pktSendBitsPack(p, 1, 9);
             pktSendBitsPack(p, 1, 0xffffffffu);
         }},
        {"cut inside a script",
         [](Packet* p) {
             // Promises three scripts and ends after the first one's name.
             pktSendBitsPack(p, 1, 3);
             pktSendString(p, "Veraviri");
         }},
    };
    for (const Case& c : cases) {
        Packet* in = received(c.write);
        scriptDebugReceive(in);
        // The error flag matters as much as the unchanged state: after a refused count the cursor
        // stands in the middle of the message, and whatever follows would be read as commands.
        EXPECT_NE(in->stream.errorFlags, 0u) << c.what << ": the command loop stops";
        pktFree(in);
        EXPECT_EQ(scriptDebugScriptCount(), 2) << c.what;
        EXPECT_STREQ(scriptDebugScriptAt(0)->name, "Veraviri_Zone") << c.what;
        EXPECT_EQ(scriptDebugSignalCount(), 2) << c.what;
        EXPECT_EQ(scriptDebugVarCount(), 6) << c.what;
    }
}

// ---- Time texts

TEST_F(ScriptDebug, TimeTextsRunStandWhilePausedCountDownAndNeverGoNegative) {
    // `s` is a moment in seconds counted from the script's start, such as a state's beginning or a
    // timer's end; 0 asks for the script's own time.
    struct Case {
        uint32_t start, pause;
        int paused;
        uint32_t now, s;
        const char* text;
    };
    // The text is the distance between the elapsed time and s. In the fourth row 1600 - 1000 = 600
    // have passed and 900 - 600 = 300 remain; in the fifth 600 - 300 = 300 have gone by. In the
    // last row the start, 4294967280, is larger than now, 16, so the text shows 4294967264 seconds
    // and not the 32 that wrapping arithmetic would give.
    const Case cases[] = {
        {1000, 0, 0, 4661, 0, "01:01:01"},     // running
        {2000, 2600, 1, 9000, 0, "00:10:00"},  // paused: stands at the pause
        {2000, 2600, 1, 99999, 0, "00:10:00"},
        {1000, 0, 0, 1600, 900, "00:05:00"},   // a timer ahead of the elapsed time: what remains
        {1000, 0, 0, 1600, 300, "00:05:00"},   // a state started at 300: how long it has lasted
        {5000, 0, 0, 4900, 0, "00:01:40"},     // started after now (clocks apart): the distance
        {0xfffffff0u, 0, 0, 16, 0, "1193046:27:44"},
    };
    for (const Case& c : cases) {
        g_now = c.now;
        // Takes the new g_now over into the debugger; without it every case would be measured at
        // the time of the case before.
        frame(900, 100);
        ScriptDebugScript s{};
        s.startTime = c.start;
        s.pauseTime = c.pause;
        s.paused = c.paused;
        EXPECT_EQ(scriptDebugTimeText(s, c.s), c.text) << c.start << " " << c.now << " " << c.s;
    }
    EXPECT_STREQ(scriptDebugTypeCode(3), "ZE");
    // A type outside the table gives a placeholder instead of reading past its end.
    EXPECT_STREQ(scriptDebugTypeCode(7), "??");
}

// ---- Signals

TEST_F(ScriptDebug, ASignalValueArrivesAsOneQuotedArgumentForDevelopersOnly) {
    // Inside quotes ';' and "$$" stay plain text, so they are sent unchanged. A quote or a line
    // break would end the argument early, so those characters are dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"a$$quit", "scriptsignal 9 \"a$$quit\""},
        {"open; setpos 0 0 0", "scriptsignal 9 \"open; setpos 0 0 0\""},
        {"say \"hi\" now", "scriptsignal 9 \"say hi now\""},
        {"two\nlines", "scriptsignal 9 \"twolines\""},
    };
    for (const auto& [value, line] : cases) {
        // Drops the line of the previous case; otherwise serverLines() would hold more than the
        // one expected.
        commFreeInputPacket();
        scriptDebugSendSignal(9, value);
        const std::vector<std::string> sent = serverLines();
        ASSERT_EQ(sent.size(), 1u) << value;
        EXPECT_EQ(sent[0], line);
    }
    EXPECT_TRUE(consoleLines().empty()) << "nothing went through the client's own parser";
    commFreeInputPacket();
    // At access level 1 the same call sends nothing at all.
    world().access = 1;
    scriptDebugSendSignal(9, "open");
    EXPECT_TRUE(serverLines().empty());
}

// ---- The window

TEST_F(ScriptDebug, RowsSelectAndDeselectAndThePanelsButtonsRunTheirLines) {
    switchedOnWithSample();
    EXPECT_TRUE(commandRun("scriptdebugserver 1 0"));
    EXPECT_TRUE(textShown("Number of scripts running"));
    EXPECT_TRUE(textShown("Veraviri_Zone"));
    EXPECT_TRUE(textShown("ZE"));
    EXPECT_TRUE(textShown("00:26:40")) << "the running script's time at 2600";
    EXPECT_FALSE(textShown("State:")) << "nothing selected yet";

    // y grows upwards and a row is 20 high, so the top row is hit at 758 and the one below it at
    // 738.
    frame(100, 758, true);  // the top row
    EXPECT_TRUE(commandRun("scriptdebugserver 1 4"));
    EXPECT_EQ(scriptDebugSelected(), 4);
    // "scriptdebugserver 1 0" was already run by switching on. Without emptying the record the
    // next check would find that old line.
    consoleLines().clear();
    frame(100, 758, true);
    EXPECT_TRUE(commandRun("scriptdebugserver 1 0")) << "a click on the selected row deselects";
    EXPECT_EQ(scriptDebugSelected(), 0);

    frame(100, 738, true);  // the second row: script 9
    ASSERT_EQ(scriptDebugSelected(), 9);
    frame(900, 100);
    for (const char* text : {"Play", "Reset", "Hide Vars", "Lua Memory Usage:", "320 KB", "State: Waiting",
                             "Timer: Wave", "_hidden", "Alpha", "Number of scripts running"})
        EXPECT_TRUE(textShown(text)) << text;
    // The variable is received, but serves only to work out how long the state has lasted.
    EXPECT_FALSE(textShown("__StateStarted"));
    // The paused script's state began at 300 of its 600 seconds; its wave timer is 300 ahead.
    int fives = 0;
    // Both texts come to 300 seconds: the state has lasted 600 - 300, and the timer ends 300 after
    // the pause. Counting them shows that neither stands in for the other.
    for (int i = 0; i < entDebugRunCount(); ++i) fives += std::strstr(entDebugRunAt(i)->text, "00:05:00") != nullptr;
    EXPECT_EQ(fives, 2);

    consoleLines().clear();
    // The three buttons lie 120 apart. Script 9 is paused, so the first one reads "Play" and sends
    // pause 0.
    frame(410, 720, true);
    EXPECT_TRUE(commandRun("scriptpause 9 0"));
    frame(530, 720, true);
    EXPECT_TRUE(commandRun("scriptreset 9"));
    frame(650, 720, true);
    EXPECT_TRUE(commandRun("scriptshowvars 0"));
    frame(445, 690, true);  // the first signal
    // The signal goes straight to the server, so it turns up here and not among the console's
    // lines.
    const std::vector<std::string> sent = serverLines();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "scriptsignal 9 \"open gate\"");

    // Off: the server stops, the list is forgotten and nothing is drawn.
    scriptDebugServerToggle(0);
    EXPECT_TRUE(commandRun("scriptdebugserver 0 0"));
    EXPECT_EQ(scriptDebugScriptCount(), 0);
    frame(900, 100);
    EXPECT_EQ(entDebugRunCount(), 0);
}

TEST_F(ScriptDebug, VariablesComeInPagesOfTwenty) {
    scriptDebugServerToggle(1);
    ScriptInfoIn s = devtest::sampleScriptInfo();
    s.vars.clear();
    for (int i = 0; i < 45; ++i) {
        char name[16];
        // Two digits make the order by name the same as the order by number; with "v2" and "v10"
        // the pages would be mixed.
        std::snprintf(name, sizeof name, "v%02d", i);
        s.vars.push_back({name, "1"});
    }
    receive(s);
    scriptDebugSelect(9);
    // From 20 on, the page holds v20 to v39. There are variables on both sides of it, so both
    // "[more]" rows are shown.
    scriptDebugVarTop(9, 20);
    frame(900, 100);
    EXPECT_TRUE(textShown("v20"));
    EXPECT_TRUE(textShown("v39"));
    EXPECT_FALSE(textShown("v19"));
    EXPECT_FALSE(textShown("v40"));
    // Below the signals (678), the memory band (658): the upper "[more]" at 638, twenty rows,
    // the lower one at 218.
    consoleLines().clear();
    // The upper row goes to 20 - 20 = 0 and the lower one, clicked next, to 20 + 20 = 40.
    frame(500, 645, true);
    EXPECT_TRUE(commandRun("scriptvartop 9 0"));
    frame(500, 225, true);
    EXPECT_TRUE(commandRun("scriptvartop 9 40"));
}

// ---- Through the tables below

TEST_F(ScriptDebug, InstalledIntoTheOverlayTheConsoleTableAndTheGameCommandLoop) {
    // The installs below write into tables shared by the whole test program. All three are saved
    // here and put back at the end, or later tests would run with this one's handlers.
    const DevCmdServices savedDev = devCmdServices();
    const EntDebugSteps savedSteps = entDebugSteps();
    const GameCmdHandler savedHandler = commGameCmdHandler(SERVER_SCRIPT_DEBUGINFO);
    devtoolsInstall();
    EXPECT_EQ(entDebugSteps().scriptDebugInfo, &displayScriptDebugInfo);

    cmdGameInit();
    cmdDebugInstall();
    cmdGameHandle("scriptdebug 1");
    EXPECT_TRUE(scriptDebugOn());
    EXPECT_TRUE(commandRun("scriptdebugserver 1 0"));

    // Built as the server sends it: the command's number, its body, then a packed 0 where the loop
    // looks for the next command. A body not read exactly to its end would put the loop on the
    // wrong bits.
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(out, 1, SERVER_SCRIPT_DEBUGINFO);
    devtest::writeScriptInfo(out, devtest::sampleScriptInfo());
    pktSendBitsPack(out, 1, 0);
    Packet* in = vtrtest::receivedCopy(out);
    EXPECT_TRUE(commReceiveCommands(in, -1));
    pktFree(in);
    pktFree(out);
    EXPECT_EQ(scriptDebugScriptCount(), 2);

    // Goes in as a typed game command and reaches the record of script 9, the second in the list.
    cmdGameHandle("scriptvartop 9 20");
    EXPECT_EQ(scriptDebugScriptAt(1)->varTop, 20);
    cmdGameHandle("scriptdebug 0");
    EXPECT_FALSE(scriptDebugOn());
    EXPECT_EQ(scriptDebugScriptCount(), 0);

    cmdGameResetForTests();
    devCmdSetServices(savedDev);
    entDebugSteps() = savedSteps;
    commSetGameCmdHandler(SERVER_SCRIPT_DEBUGINFO, savedHandler);
}

// The seeds of fuzz/corpus/script_debug_info, written by VTR_DEVTOOLS_SEED_DIR=<fuzz/corpus>.
TEST_F(ScriptDebug, EverySeedIsReadWhole) {
    // Null when the variable is not set; the seeds are then only read back and no file is written.
    const char* dir = std::getenv("VTR_DEVTOOLS_SEED_DIR");
    ScriptInfoIn listOnly = devtest::sampleScriptInfo();
    listOnly.selected = 0;
    const std::pair<const char*, ScriptInfoIn> seeds[] = {
        {"selected", devtest::sampleScriptInfo()}, {"list_only", listOnly}, {"empty", ScriptInfoIn{}}};
    for (const auto& [name, info] : seeds) {
        Packet* out = pktCreate(__FILE__, __LINE__);
        devtest::writeScriptInfo(out, info);
        if (dir) {
            // The folder must exist beforehand, since ofstream creates a file but no folders.
            // Binary mode keeps line-end bytes inside the packet from being translated.
            std::ofstream file(std::string(dir) + "/script_debug_info/" + name, std::ios::binary);
            // Bits are rounded up to whole bytes: 13 bits are written as (13 + 7) / 8 = 2 bytes.
            file.write(reinterpret_cast<const char*>(out->stream.data),
                       std::streamsize((out->stream.bitLength + 7) / 8));
        }
        Packet* in = vtrtest::receivedCopy(out);
        scriptDebugReceive(in);
        // Compares exact bit positions, so even a single bit left unread fails.
        EXPECT_EQ(pktReadBitPosition(in), in->stream.bitLength) << name;
        EXPECT_EQ(in->stream.errorFlags, 0u) << name;
        pktFree(in);
        pktFree(out);
    }
}

}  // namespace
