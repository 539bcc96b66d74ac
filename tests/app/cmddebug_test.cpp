// The developers' commands: the decisions their handlers take and what they hand on.
#include "app/cmddebug.h"

#include "app/launcher.h"
#include "cmdfixture.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using cmdtest::contains;
using cmdtest::rec;

// Sends developer command lines through cmdGameHandle and checks what the handlers pass on to a
// set of fake services. The fakes capture nothing, so they reach the running test through the
// file-level pointer `seen`, which SetUp aims at the fixture's own `state`. A test steers the
// answers by changing `state` and reads the effects from state.calls, from rec() for console and
// chat, or from g_gameVars. The player gets level 9 before each test, so that level 9 commands are
// open to it.
struct Seen {
    std::vector<std::string> calls;
    float shoulder = 0;
    int slotState = 0;
    bool hasCharacter = true;
    bool extendedUnits = false;
};
// Borrowed, and valid only between SetUp and TearDown; note() and several fakes dereference it
// without a check.
Seen* seen = nullptr;

void note(const std::string& call) { seen->calls.push_back(call); }

class DevCmdTest : public cmdtest::CommandTest {
protected:
    void SetUp() override {
        // The base goes first: it resets the services and the recorder, which would wipe the fakes
        // and the player level set below.
        CommandTest::SetUp();
        state = Seen{};
        seen = &state;
        cmdDebugResetForTests();
        cmdDebugInstall();
        DevCmdServices d;
        // Values are cut to whole numbers in the log, so 3.7 would be recorded as 3; the tests
        // therefore keep to whole volumes and coordinates.
        d.setVolume = [](int category, float value) { note("volume " + std::to_string(category) + " " + std::to_string(int(value))); };
        d.muteType = [](int type, bool on) { note("mute " + std::to_string(type) + (on ? " on" : " off")); };
        d.applyFeatureChanges = [](uint32_t off, uint32_t on) { note("features " + std::to_string(off) + " " + std::to_string(on)); };
        d.setBloomKind = [](int kind) { note("bloom " + std::to_string(kind)); };
        d.setDebugChannel = [](int channel) { note("channel " + std::to_string(channel)); };
        d.reloadShaders = [] { note("reload shaders"); };
        d.extendedTexUnits = [] { return seen->extendedUnits; };
        d.applyTexUnits = [](int units) { note("units " + std::to_string(units)); };
        d.moveControlled = [](const float p[3]) {
            note("move " + std::to_string(int(p[0])) + " " + std::to_string(int(p[1])) + " " + std::to_string(int(p[2])));
        };
        // Hands out the address of the test's own float, so the command's result can be read from
        // state.shoulder.
        d.shoulderScale = []() -> float* { return &seen->shoulder; };
        d.hasCharacter = [] { return seen->hasCharacter; };
        // The same answer goes out for whatever index is asked, even 12, so the out-of-range
        // message has to come from the command itself.
        d.inventSlot = [](int, DevInventSlot* out) {
            *out = DevInventSlot{seen->slotState, "empty"};
            return true;
        };
        d.sendInvent = [](int request, int a, int b) {
            note("invent " + std::to_string(request) + " " + std::to_string(a) + " " + std::to_string(b));
        };
        d.mapTool = [](int id, int value, const char*) { note("map " + std::to_string(id) + " " + std::to_string(value)); };
        d.pictureMotion = [](int on) { note("motion " + std::to_string(on)); };
        devCmdSetServices(d);
        rec().playerExists = true;
        rec().playerLevel = 9;
    }
    void TearDown() override {
        // The module is reset while `seen` still points at live state; only then is the pointer
        // dropped.
        cmdDebugResetForTests();
        seen = nullptr;
        CommandTest::TearDown();
    }
    void run(const char* line) { cmdGameHandle(line); }
    Seen state;
};

// A volume word that is not known, such as xylo, falls back to category 1 like music, while mute
// refuses one. The mute types follow the option list in the error text, counted from none = 0: vo
// is 5 and all is 7.
TEST_F(DevCmdTest, VolumeAndMuteChooseByTheWordTheyAreGiven) {
    const std::pair<const char*, const char*> cases[] = {
        {"volume Voice 3", "volume 2 3"}, {"volume fx 2", "volume 0 2"}, {"volume Fanfare 1", "volume 0 1"},
        {"volume music 4", "volume 1 4"}, {"volume xylo 5", "volume 1 5"}, {"mute vo", "mute 5 on"},
        {"unmute ALL", "mute 7 off"},
    };
    for (const auto& [line, expected] : cases) {
        state.calls.clear();
        run(line);
        EXPECT_EQ(state.calls, std::vector<std::string>{expected}) << line;
    }
    state.calls.clear();
    run("mute drums");
    EXPECT_TRUE(state.calls.empty());
    EXPECT_TRUE(contains(rec().console, "Invalid sound type \"drums\", options are none/fx/music/sphere/script/vo/other/all"));
}

TEST_F(DevCmdTest, RendererSwitchesPassTheirPairsAndChannels) {
    run("useHDR 1");
    run("useHDR 2");
    run("useHDR 0");
    run("useDOF 1");
    run("useBumpmaps 0");
    // A features pair is the bits to turn off, then those to turn on. 4102 is 4096 + 4 + 2: HDR 1
    // sets all three, HDR 2 clears 4 and sets 2, and HDR 0 clears all three without a bloom call.
    EXPECT_EQ(state.calls, (std::vector<std::string>{"features 0 4102", "bloom 2", "features 4 2", "bloom 4",
                                                     "features 4102 0", "features 0 512", "features 1024 0"}));
    // The debug channel is written back into the argument; the same channel again reloads nothing.
    state.calls.clear();
    run("normalsOnly 1");
    EXPECT_EQ(g_gameVars.normalsOnly, 3);
    // 7 selects channel 3 again, so this line logs nothing, and four commands leave three pairs.
    run("normalsOnly 7");
    run("blendMatOnly 1");
    run("blendMatOnly 0");
    EXPECT_EQ(g_gameVars.blendMatOnly, 0);
    EXPECT_EQ(state.calls, (std::vector<std::string>{"channel 3", "reload shaders", "channel 6", "reload shaders",
                                                     "channel 0", "reload shaders"}));
    // Antialiasing below 2 is 1; without the extended units the card gets 4; "oldvid" runs the line.
    run("antialiasing 0");
    EXPECT_EQ(g_gameVars.antialiasing, 1);
    run("antialiasing 4");
    EXPECT_EQ(g_gameVars.antialiasing, 4);
    state.calls.clear();
    run("oldvid 0");
    EXPECT_EQ(g_gameVars.maxtexunits, 4);
    EXPECT_EQ(state.calls, std::vector<std::string>{"units 4"});
}

// Order counts because early lines are dropped, not kept: without an x, neither 20 nor 30 is
// remembered. After [0] 10 and [1] 20, the [2] line completes the triple and sends one move.
TEST_F(DevCmdTest, ThePositionIsEnteredInOrder) {
    run("[1] 20 a");  // before x: nothing
    run("[2] 30 a");
    EXPECT_TRUE(state.calls.empty());
    run("[0] 10 a");
    run("[1] 20 a");
    EXPECT_TRUE(state.calls.empty());
    run("[2] 30 a");
    EXPECT_EQ(state.calls, std::vector<std::string>{"move 10 20 30"});
}

// The log is not cleared between the steps, so its final size of 1 shows that the refusals before
// and after the one accepted harden sent nothing.
TEST_F(DevCmdTest, InventionSlotsAreCheckedBeforeAnythingIsSent) {
    run("harden_invent 12");
    EXPECT_TRUE(contains(rec().console, "12 is out of range."));
    run("harden_invent 3");
    EXPECT_TRUE(contains(rec().console, "slot 3 has no concepts ready to be hardened."));
    state.slotState = 1;
    run("harden_invent 3");
    EXPECT_TRUE(contains(rec().console, "hardened slot 3"));
    EXPECT_EQ(state.calls, std::vector<std::string>{"invent 414 3 0"});
    run("unslot_invent 2");  // not inventing: that is all it says
    EXPECT_TRUE(contains(rec().console, "character not inventing."));
    state.hasCharacter = false;
    run("fin_invent");
    EXPECT_TRUE(contains(rec().console, "no pchar or no entity"));
    EXPECT_EQ(state.calls.size(), 1u);
}

TEST_F(DevCmdTest, SmallRulesOfTheirOwn) {
    // Another locale than English is refused with a notice.
    run("locale 3");
    EXPECT_TRUE(contains(rec().chat, "15:BadLocale"));
    // The shoulder scale stays within -1..1 and snaps to 0 near it.
    run("shoulderscale 0.8");
    run("shoulderscale 0.8");
    EXPECT_FLOAT_EQ(state.shoulder, 1.0f);
    run("shoulderscale -0.99");
    EXPECT_FLOAT_EQ(state.shoulder, 0.0f);
    // set_mm_motion stores 2 for 0 and 0 otherwise, for the map tools and the picture browsers;
    // the download rate keeps to 0..2 and the launcher takes it.
    state.calls.clear();
    run("set_mm_motion 0");
    run("set_mm_motion 5");
    // The two receivers see opposite values: 0 gives the map tools 2 and the pictures 0, while 5
    // gives them 0 and 1.
    EXPECT_EQ(state.calls, (std::vector<std::string>{"map 162 2", "motion 0", "map 162 0", "motion 1"}));
    rec().playerLevel = 9;
    run("lwc_downloadrate 7");
    EXPECT_EQ(g_gameVars.lwcDownloadrate, 2);
    EXPECT_EQ(lwcState()->downloadRate, 2);
    // Tools this client has no tracking for say so.
    run("memtrack 1");
    EXPECT_TRUE(contains(rec().console, "This client was not built with memtrack support"));
    run("gfxtest");
    EXPECT_TRUE(contains(rec().console, "The gfxtest command is deprecated."));
    // The argument's bits are flipped, not stored: 6 sets 4 and 2, then 2 clears its own bit and
    // leaves 4.
    run("ctstoggle 6");
    run("ctstoggle 2");
    EXPECT_EQ(cmdDebugClickToSource(), 4);
}

}  // namespace
