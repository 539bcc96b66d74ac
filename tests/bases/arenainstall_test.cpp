// The arena's installs, reached through the tables below it: game commands run by the game
// command loop, the game commands' and map link's services, the definitions start-up's step,
// the world click's gift rule, and the HUD's and chat's members that the program's wiring fills.
#include "bases/arenainstall.h"

#include <gtest/gtest.h>

#include "../../program/arenawiring.h"
#include "arenafixture.h"
#include "bases/arenamaps.h"
#include "character/loaddef.h"
#include "protocol/clientcommreceive.h"
#include "widgets/uiworldclick.h"

using namespace arenatest;

namespace {

// Keeps its own copies of six hook tables and puts them back after each test, because the installs
// overwrite tables that the whole test program shares. Without that, a later test would run with
// the arena's functions still in place.
class ArenaInstall : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        // These copies have to be taken before the two install calls below. Taken later, they
        // would hold the installed functions, and TearDown would put those back instead of the
        // earlier state.
        compass_ = compassHooks();
        hud_ = hudHooks();
        menu_ = entMenuHooks();
        chat_ = chatRouteHooks();
        click_ = worldClickHooks();
        defs_ = loaddef_Hooks();
        arenaInstallHooks();
        // The install fills the window services with the kept state; these tests read the
        // recording double instead.
        installWindowDouble();
        arenaWireUpperTables();
    }
    void TearDown() override {
        compassSetHooks(compass_);
        hudSetHooks(hud_);
        entMenuSetHooks(menu_);
        chatSetRouteHooks(chat_);
        worldClickSetHooks(click_);
        loaddef_SetHooks(defs_);
        // The fixture holds no copy of the receive side's tables, so that part is cleared by its
        // own reset, before the base fixture tears down.
        commReceiveResetForTests();
        ArenaTest::TearDown();
    }
    // The commands through the game-command loop, as a map server's update carries them.
    static bool loop(const std::vector<gcw::Command>& commands) {
        // The commands are written into one packet and run from a received copy of it, so they
        // pass through the same reader as incoming data. Both packets belong to this function, and
        // the result is kept in a local so that they can be freed before returning.
        Packet* w = pktCreate(__FILE__, __LINE__);
        gcw::write(w, commands);
        Packet* r = vtrtest::receivedCopy(w);
        const bool ok = commReceiveCommands(r, -1);
        pktFree(r);
        pktFree(w);
        return ok;
    }
    CompassHooks compass_;
    HudHooks hud_;
    EntMenuHooks menu_;
    ChatRouteHooks chat_;
    WorldClickHooks click_;
    LoadDefHooks defs_;
};

// Twelve commands share one packet. A handler that read too few or too many bits would put the
// commands after it out of step, so the checks at the end also cover how much each handler
// consumes.
TEST_F(ArenaInstall, TheGameCommandLoopRunsTheArenaCommands) {
    ArenaEvent* server = veraviriEvent();
    server->useGladiators = 1;
    ASSERT_TRUE(loop({{SERVER_ARENA_RUN_EVENT_WINDOW, detailedFields(server)},
                      {SERVER_ARENA_COMPASS_STRING, {str("ArenaCaptureText"), au(90), au(0), au(0)}},
                      {SERVER_ARENA_VICTORY_INFORMATION, {pack(1, 2), pack(1, 0), pack(1, 0)}},
                      {SERVER_ARENA_UPDATE_TRAY_DISABLE, {}},
                      {SERVER_ARENA_START_COUNT, {pack(1, 10)}},
                      {SERVER_ARENA_NOTIFY_FINISH, {}},
                      {SERVER_ARENA_KIOSK, {bits(1, 1), bits(1, 1), bits(1, 0)}},
                      {SERVER_ARENA_EVENTS, {pack(1, 0)}},
                      {SERVER_ARENAKIOSK_SETOPEN, {bits(1, 0)}},
                      {SERVER_ARENA_SCHEDULED_TELEPORT, {bits(1, 0), pack(1, 3)}},
                      {SERVER_ARENA_REQRESULTS, {pack(1, 0), pack(4, 0), pack(2, 0), pack(4, 0), pack(4, 0), str("")}},
                      {SERVER_ARENA_EVENTUPDATE, {bits(1, 0)}}}));
    EXPECT_TRUE(arenaIsInEvent());
    // The first packed number of the victory command was 2, and it lands in slot 0.
    EXPECT_EQ(arenaVictoryInfo()[0], 2);
    EXPECT_TRUE(arenaCountdown().running);
    EXPECT_TRUE(arenaResultsPending());
    // The offer's id is the second field of the teleport command, the 3 that follows the single
    // zero bit.
    EXPECT_EQ(arenaTeleportOfferId(), 3);
    EXPECT_EQ(windowRecord().listRebuilds, 1);
    // The order of the list matters here: the event update comes last and carries a zero bit, so
    // it overrules what the event window command set up at the front.
    EXPECT_FALSE(arenaHasCurrentEvent()) << "the last update said there is none";
    ArenaEventDestroy(server);
}

// Two commands set the arena's state once, and then each table is asked through its own function
// pointer. A member left unfilled, or wired to the wrong function, shows up here.
TEST_F(ArenaInstall, TheLowerTablesReachTheArena) {
    ASSERT_TRUE(loop({{SERVER_ARENA_COMPASS_STRING, {str("ArenaCaptureText"), au(20), au(0), au(0)}},
                      {SERVER_ARENA_UPDATE_TRAY_DISABLE, {}}}));
    EXPECT_TRUE(commGameCmdServices().arenaInEvent());
    EXPECT_STREQ(compassHooks().arenaText(), "ArenaCaptureText");
    // The compass command carried 20 as its first number, and the countdown text gives it as
    // minutes and seconds.
    EXPECT_STREQ(compassHooks().arenaCountdown(), "0:20");
    EXPECT_TRUE(compassHooks().arenaScoreButton());
    EXPECT_TRUE(chatRouteHooks().arenaEventActive());
    EXPECT_TRUE(entMenuHooks().arenaTakesPart());
    EXPECT_EQ(entMenuHooks().arenaInviteState(5), 0) << "hidden until the windows say otherwise";
    EXPECT_FALSE(worldClickHooks().arenaForbidsGift());
    EXPECT_FALSE(hudHooks().arenaPetRule());
    // The outputs start with values that differ from the expected ones, so the checks on rule and
    // period fail if the hook returns true without writing them.
    bool rule = true;
    int period = 1;
    uint32_t start = 1;
    EXPECT_TRUE(hudHooks().arenaEvent(&rule, &period, &start));
    EXPECT_FALSE(rule);
    EXPECT_EQ(period, 0);

    chatRouteHooks().arenaChatAdd("Veraviri line");
    EXPECT_EQ(windowRecord().chatLines, (std::vector<std::string>{"Veraviri line"}));

    // The request takes its filter and tab from the window record, so the packet must hold the
    // command number, then 2, then 5, in that order.
    windowRecord().filter = 2;
    windowRecord().tabData = 5;
    commGameCmdServices().arenaRequestKioskList();
    Packet* out = sent();
    EXPECT_EQ(pktGetBitsPack(out, 1), uint32_t(CLIENTINP_ARENA_REQKIOSK));
    EXPECT_EQ(pktGetBitsPack(out, 1), 2u);
    EXPECT_EQ(pktGetBitsPack(out, 1), 5u);
    pktFree(out);

    // Clearing through the map link's table must undo what the two commands set: the compass text
    // goes back to null, not to an empty string, and the join state is cleared exactly once.
    commMapServices().arenaClearState();
    EXPECT_FALSE(arenaIsInEvent());
    EXPECT_EQ(compassHooks().arenaText(), nullptr);
    EXPECT_FALSE(compassHooks().arenaScoreButton());
    EXPECT_EQ(windowRecord().joinClears, 1);

    // Only the function's address is compared, so the test does not need a maps file to load.
    EXPECT_EQ(loaddef_Hooks().arenaMapsLoad, &arenaLoadMaps);
}

}  // namespace
