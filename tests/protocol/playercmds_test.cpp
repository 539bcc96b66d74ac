// The player's command handlers: camera distances and the wheel, target picks, the tray slot
// and paging conventions with the layout switch and the slot check, pets, information,
// costume changes, release and doors.
#include "protocol/playercmds.h"

#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/services.h"
#include "gamecmdtest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gctest;
using namespace gcw;

namespace {

// Runs typed command lines through cmdGameHandle and checks what comes out: stored game variables,
// bits sent to the server, and the calls made on the player services. The fixture installs
// callbacks that write their arguments as text notes, so a test compares a list of strings in
// order. The answers those callbacks return come from one static record, which a test changes
// before it runs a line. The fixture's set-up resets that record, installs the services and
// empties the notes, in that order, so a test body starts from known defaults.
struct Trays {
    bool layoutSwitch = false, flag = false, serverMode = false;
    int wheel = 0;
    int followed = 0;
    int blockedKind = 0;
};
// The record is a function-local static because the callbacks capture nothing and need a fixed
// place to read. It outlives a single test.
Trays& trays() {
    static Trays t;
    return t;
}

class PlayerCmds : public GameCmdTest {
protected:
    void SetUp() override {
        GameCmdTest::SetUp();
        // Without this reset, an entity followed at the end of one test would turn the next test's
        // first "follow" into a stop.
        trays() = Trays{};
        cmdGameInit();
        PlayerCmdServices s;
        s.camClearOffsets = [] { note("camClearOffsets"); };
        s.camYawOffset = [] { return 7.0f; };
        s.camClearYawOffset = [] { note("camClearYaw"); };
        s.cameraLeftFirstPerson = [] { note("leftFirstPerson"); };
        s.playerAddYaw = [](float r) { note("addYaw " + std::to_string(r)); };
        s.mouseWheelDelta = [] { return trays().wheel; };
        s.followedEntity = [] { return trays().followed; };
        // Writing the id back lets followedEntity report it on the next command; the follow toggle
        // and face's restore both depend on that round trip.
        s.playerSetFollow = [](int e) {
            trays().followed = e;
            note("follow " + std::to_string(e));
        };
        s.playerStickyUpdate = [] { note("sticky"); };
        s.trayLayoutSwitch = [] { return trays().layoutSwitch; };
        s.traysFlag = [] { return trays().flag; };
        // The same kind is reported for whatever tray and slot are asked about, so a test sets one
        // number and need not care which slot the command resolves to.
        s.traySlotKind = [](int, int) { return trays().blockedKind; };
        s.characterHasTrayMode = [](int m) { return m == kTrayModeServer && trays().serverMode; };
        s.trayExecSlot = [](int t, int slot) { note("exec " + std::to_string(t) + " " + std::to_string(slot)); };
        s.trayExecServerSlot = [](int slot) { note("execServer " + std::to_string(slot)); };
        s.trayClearQueuedPower = [] { note("unqueue"); };
        s.inspExec = [](int r, int c) { note("insp " + std::to_string(r) + " " + std::to_string(c)); };
        s.trayCycle = [](int t, int d) { note("cycle " + std::to_string(t) + " " + std::to_string(d)); };
        s.trayGoto = [](int t, int p) { note("goto " + std::to_string(t) + " " + std::to_string(p)); };
        s.traySetSticky = [](int t, int f) { note("sticky " + std::to_string(t) + " " + std::to_string(f)); };
        // A pick without filter words arrives as null and is noted as "-", which keeps it apart
        // from an empty string. Set and pick are noted as their enum numbers.
        s.targetSelect = [](TargetSet set, TargetPick pick, const char* words) {
            note("target " + std::to_string(int(set)) + " " + std::to_string(int(pick)) + " " + (words ? words : "-"));
        };
        s.petCommand = [](int k, const char* n, const char* t) {
            note("petcom " + std::to_string(k) + " " + (n ? n : "-") + " " + t);
        };
        s.infoEntity = [](bool self, int tab) { note(std::string("info ") + (self ? "self " : "target ") + std::to_string(tab)); };
        // Slot 2 is the one this change accepts, while the check below accepts slot 4. The
        // different answers show which of the two services a command consulted.
        s.costumeChangeSlot = [](int slot) {
            note("change " + std::to_string(slot));
            return slot == 2;
        };
        s.costumeCheckSlotChange = [](int slot) {
            note("check " + std::to_string(slot));
            return slot == 4;
        };
        s.playerDefeated = [] { return true; };
        s.closeDoorChoice = [] { note("closeDoorChoice"); };
        // A null position is noted as "volume". Of a given position just the first coordinate is
        // noted, so 1 2 3 reads "door 1.000000".
        s.enterDoor = [](const float* p, const char* d) {
            note(std::string("door ") + (p ? std::to_string(p[0]) : "volume") + " " + d);
        };
        commSetPlayerCmdServices(s);
        // Drops whatever initialisation noted, so that comparisons against the whole call list see
        // the test's own commands.
        game().calls.clear();
    }
    void TearDown() override {
        commResetPlayerCmdServices();
        cmdGameResetForTests();
        GameCmdTest::TearDown();
    }
    // A handled line returns 1. ASSERT leaves just this helper on failure, so the calling test
    // goes on to its next statement.
    static void run(const char* line) { ASSERT_EQ(cmdGameHandle(line), 1) << line; }
};

TEST_F(PlayerCmds, CameraDistances) {
    // The distance is clamped at 0 below, and above at 120 in normal play or 800 while editing a
    // base: 500 is stored as 120 in the one and as 500 in the other, and 900 becomes 800.
    const struct {
        const char* line;
        bool baseEditing;
        float stored;
    } cases[] = {{"camdist -5", false, 0}, {"camdist 500", false, 120}, {"camdist 500", true, 500},
                 {"camdist 900", true, 800}, {"camdist 33.5", false, 33.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Static so that the lambda can read it without a capture; it is assigned again for each
        // case before the command runs.
        static bool editing;
        editing = c.baseEditing;
        svcSetBases({.editMode = [] { return editing; }});
        run(c.line);
        EXPECT_EQ(g_gameVars.camdist, c.stored);
    }
    svcSetBases({.editMode = [] { return false; }});
    run("camreset");
    EXPECT_EQ(g_gameVars.camdist, 10);
    EXPECT_TRUE(called("camClearOffsets"));
}

TEST_F(PlayerCmds, TheWheelLeavesFirstPersonBeforeZoomingOut) {
    // The flag belongs to the movement tables; a null pointer means they are absent, and the test
    // is skipped instead of dereferencing it.
    int* firstPerson = cmdFirstPersonFlag();
    if (!firstPerson) GTEST_SKIP() << "no movement tables here";
    *firstPerson = 1;
    g_gameVars.camdist = 40;
    // The wheel counts with its sign turned and three units a step: -2 gives +6. Leaving first
    // person restarts the distance at 0, so the result is 0 + 6 = 6 and not 40 + 6 = 46.
    trays().wheel = -2;  // a step of +6: out
    run("camdistadjust 0");
    EXPECT_EQ(*firstPerson, 0);
    EXPECT_EQ(g_gameVars.camdist, 6) << "from 0, not from the old distance";
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_THIRD, {bits(1, 0)}}}));
    EXPECT_TRUE(called("leftFirstPerson")) << "the camera is told it left first person";
    game().calls.clear();
    run("camdistadjust 0");
    EXPECT_FALSE(called("leftFirstPerson")) << "only the step out of first person tells it";
    // At the same rate this is a step of -300, far below what is left of the distance, so the
    // clamp at 0 decides the result.
    trays().wheel = 100;  // in, past 0
    run("camdistadjust 0");
    EXPECT_EQ(g_gameVars.camdist, 0);
}

TEST_F(PlayerCmds, FollowAndFace) {
    game().entities = {9};
    // A copy of the current services: the other entries stay as they were, and the replaced target
    // callback takes effect once the copy is set back.
    MapLinkServices m = commMapServices();
    m.currentTarget = [](int* id) {
        *id = 9;
        return true;
    };
    commSetMapServices(m);
    run("follow");
    EXPECT_EQ(trays().followed, 9);
    run("follow");
    EXPECT_EQ(trays().followed, 0) << "the same target again stops following";
    // face follows for one update and leaves the state as it was.
    game().calls.clear();
    // Nobody is followed here, so face has to follow entity 9, run the sticky update and then put
    // 0 back. The note shows that the update ran, the 0 that the old state returned.
    run("face");
    EXPECT_EQ(trays().followed, 0);
    EXPECT_TRUE(called("sticky"));
    run("playerturn");
    EXPECT_TRUE(called("camClearYaw"));
}

TEST_F(PlayerCmds, TraySlotsPagesAndTheLayoutSwitch) {
    // Typed numbers count from 1 and the services count from 0. In powexec_tray the slot comes
    // before the tray, so "2 5" is tray 4, slot 1, while inspexec_tray passes its two numbers on
    // in the order typed. The layout switch moves the main slots from tray 0 to 3 and the
    // alternate slots from tray 1 to 0. tray_sticky is the exception that keeps its number. An
    // empty list means that the arguments are refused: page 11, tray 4 for sticky, or a door
    // destination of -1.
    const struct {
        const char* line;
        bool layoutSwitch;
        std::vector<std::string> calls;
    } cases[] = {
        {"powexec_slot 1", false, {"exec 0 0"}},
        {"powexec_slot 1", true, {"exec 3 0"}},
        {"powexec_altslot 3", false, {"exec 1 2"}},
        {"powexec_altslot 3", true, {"exec 0 2"}},
        {"powexec_alt2slot 3", true, {"exec 1 2"}},
        {"powexec_tray 2 5", false, {"exec 4 1"}},
        {"inspexec_tray 2 1", false, {"insp 1 0"}},
        {"inspexec_slot 4", false, {"insp 0 3"}},
        {"next_tray", true, {"cycle 3 1"}},
        {"prev_tray_alt", false, {"cycle 1 -1"}},
        {"goto_trays_tray 2 10", false, {"goto 1 9"}},
        {"goto_trays_tray 2 11", false, {}},
        {"tray_sticky 2 1", false, {"sticky 2 1"}},
        {"tray_sticky 4 1", false, {}},
        {"target_custom_next enemy alive", false, {"target 2 2 enemy alive"}},
        {"target_friend_far", false, {"target 1 1 -"}},
        {"petcom_name Wolfie attack", false, {"petcom 1 Wolfie attack"}},
        {"info_tab 2", false, {"info target 1"}},
        {"info_self", false, {"info self 0"}},
        {"enterdoor 1 2 3 -1", false, {}},
        {"enterdoor 1 2 3 Ixatrel", false, {"closeDoorChoice", "door 1.000000 Ixatrel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        game().calls.clear();
        trays().layoutSwitch = c.layoutSwitch;
        // Refused arguments still count as a handled line: run expects 1 for them too, and the
        // refusal shows as an empty call list.
        run(c.line);
        EXPECT_EQ(game().calls, c.calls);
    }
    // In server-tray mode the main slots run from the server tray.
    game().calls.clear();
    // The last case left the layout switch off, so without this mode the line would give "exec 0
    // 1". The exact list shows that the ordinary tray is not run as well.
    trays().serverMode = true;
    run("powexec_slot 2");
    EXPECT_EQ(game().calls, (std::vector<std::string>{"execServer 1"}));
}

TEST_F(PlayerCmds, SlotsOfBlockedKindsWaitWhileTheTraysFlagIsSet) {
    // Both conditions are needed to block: a blocked kind passes while the flag is clear, and
    // kinds 0 and 1 pass while it is set.
    const struct {
        bool flag;
        int kind;
        bool allowed;
    } cases[] = {{false, kTrayKindBlockedA, true}, {true, kTrayKindBlockedA, false}, {true, kTrayKindBlockedB, false},
                 {true, 0, true}, {true, 1, true}};
    for (const auto& c : cases) {
        trays().flag = c.flag;
        trays().blockedKind = c.kind;
        // The check is asked directly and then through the command, so the two cannot drift apart:
        // a refused slot must leave no call at all.
        EXPECT_EQ(cmdTrayPowerAllowed(0, 0), c.allowed) << c.flag << " " << c.kind;
        game().calls.clear();
        run("powexec_slot 1");
        EXPECT_EQ(game().calls.size(), c.allowed ? 1u : 0u);
    }
}

TEST_F(PlayerCmds, ClientCommandsOfAbortReleaseAndCostumes) {
    // One line sends three separate commands, and their order is part of the comparison.
    run("powexec_abort");
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_CANCEL_WINDUP_POWER, {}},
                                  {CLIENTINP_CANCEL_QUEUED_POWER, {}},
                                  {CLIENTINP_CLEAR_DEFAULT_POWER, {}}}));
    clearSent();
    run("release");
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_REQUEST_GURNEY_XFER, {bits(1, 0)}}}));

    // An allowed costume slot goes to the server as the line typed.
    clearSent();
    // The change service refuses slot 3, so of these two lines just "cc 2" reaches the server.
    run("cc 2");
    run("cc 3");
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_SVRCMD, {str("cc 2")}}}));
    // With an emote the map server makes the change: the client only checks it.
    clearSent();
    game().calls.clear();
    // Slot 4 passes the check and is forwarded with its emote; slot 2 fails it, although plain
    // "cc" accepts 2. The notes hold no "change", so the costume is not changed on this side.
    run("cc_e 4 Verasolu");
    run("cc_e 2 Verasolu");
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_SVRCMD, {str("cc_e 4 Verasolu")}}}));
    EXPECT_EQ(game().calls, (std::vector<std::string>{"check 4", "check 2"}));
}

}  // namespace
