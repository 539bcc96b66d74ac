// The frame loop over doubles of the subsystems above the shell: one frame's steps in their
// order, the network step without a map link, the frame limit, the menus' conditions, the
// frame clock, the desaturation fade, the logout countdown, the full-screen toggle, the game
// states, the quick login and the quit request.
#include "app/mainloop.h"

#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "app/displaymode.h"
#include "app/framesteps.h"
#include "app/idleframe.h"
#include "app/input.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/window.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "platform/media/events.h"
#include "platform/media/window.h"
#include "support/child.h"
#include "support/quietinput.h"
#include "system/timing.h"

#include "appfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// The steps the doubles were asked for, in call order. installJournal fills the service tables
// with functions that note their name here and take their answers from g_world; a test sets
// g_world, runs part of the loop and compares this list. SetUp empties it, and a test that runs
// several cases clears it between them.
Words g_journal;
void note(const std::string& step) {
    g_journal.push_back(step);
}

// Stand-ins for entities: only their addresses matter to the shell.
struct Entity* const kPlayer = reinterpret_cast<Entity*>(0x1000);
// Must differ from kPlayer: the position, hideAllBut and keepMatrix doubles tell the two apart by
// address and don't read through the pointer.
struct Entity* const kShowcase = reinterpret_cast<Entity*>(0x2000);

// What the doubles answer; each test sets what it needs.
struct World {
    // Null stands for having no controlled entity, which also makes the logoutWait double return
    // false.
    Entity* controlled = kPlayer;
    bool mapLink = true;
    bool inputDue = true;
    bool demoPlaying = false;
    bool editor = false;
    bool baseEdit = false;
    bool gameView = false;
    bool registerMenu = false;
    bool loadScreen = false;
    bool cutscene = false;
    bool mapLoading = false;
    bool quickConnect = true;
    const char* slotName = "Roreduzaro";
    // How many times choosePlayer refuses before it accepts. With 1, the first call returns false
    // and the second true.
    int chooseFailures = 0;
    LogoutWait logout = {};
    // Starts at a value no case expects, so a frame that skips waitFps can't pass by accident.
    int limit = -2;  // what waitFps got
    // Starts at -2 because -1 is a value the loop really passes, when there is no countdown to
    // show.
    int leavingSeconds = -2;
    Vec3 lastCamera = {};
    float lastFov = -1;
    Mat4 listener = {};
    std::vector<std::string> texts;
    std::vector<std::pair<float, float>> textPlaces;
};
// SetUp assigns a fresh World, so the defaults above describe the ordinary frame: a player, a map
// link and input that is due.
World g_world;

// A lambda without captures, so it converts to the plain function pointer a service table holds.
// The name has to be a literal, since a local variable could not be reached from inside.
#define NOTE(name) [] { note(name); }

// Each svcSet call hands over a whole table, so a test that later sets one of these services again
// loses the doubles given here unless it copies the table first. The named fields must keep the
// order in which their struct declares them, as C++ requires.
void installJournal() {
    svcSetShell({
        .imageServerRunning = [] { return true; },
        .bindCheckKeysReleased = NOTE("bindCheckKeysReleased"),
        .demoPlaying = [] { return g_world.demoPlaying; },
        .demoCheckPlay = NOTE("demoCheckPlay"),
        .demoRecordCamera = NOTE("demoRecordCamera"),
        .conProcess = NOTE("conProcess"),
        .updateLights = NOTE("updateLights"),
        .popHelpCheck = NOTE("popHelpCheck"),
        .launcherTick = NOTE("launcherTick"),
        .controlQueueClear = NOTE("controlQueueClear"),
    });
    svcSetConnections({
        .quitRequest = [](bool abort) { note(abort ? "quit abort" : "quit"); },
        .dbLinkTick = NOTE("dbLinkTick"),
        .connProblemExpire = NOTE("connProblemExpire"),
        .mapLinkConnected = [] { return g_world.mapLink; },
        .clearSendInput = NOTE("clearSendInput"),
        .inputDue = [] { return g_world.inputDue; },
        .sendInput = NOTE("sendInput"),
        .check = NOTE("check"),
        .takeMapserverRequest = [] { return true; },
        .mapLoading = [] { return g_world.mapLoading; },
        .characterSlotName = [](int slot) -> const char* {
            // Notes the slot as the loop passes it, which shows that the quick login counts from 1
            // and the connection from 0.
            note("slot " + std::to_string(slot));
            return g_world.slotName;
        },
        .dbDisconnect = NOTE("dbDisconnect"),
        .reconnectMapserver = [] {
            note("reconnectMapserver");
            return true;
        },
        .requestScene = NOTE("requestScene"),
    });
    svcSetMovement({
        .getInput = NOTE("getInput"),
        .camEnt = [] { return kShowcase; },
        .camEntTurn = [](float yaw) { note("camEntTurn " + std::to_string(int(yaw))); },
        .releaseCamEnt = NOTE("releaseCamEnt"),
        .cameraHeight = [] { return 6.0f; },
        .player = [] { return g_world.controlled; },
        .physicsReady = [] { return true; },
        .simulate = [](float) { note("simulate"); },
    });
    svcSetEntities({
        .cutsceneRunning = [] { return g_world.cutscene; },
        .controlled = [] { return g_world.controlled; },
        .position =
            [](Entity* e, Vec3 out) {
                // The player stands at (1, 2, 3), the showcase where it was put.
                float base = e == kShowcase ? 20000.0f : 1.0f;
                // The player's axes get 1, 2 and 3, so a mixed-up axis shows in the result; the
                // showcase gets 20000 on all three.
                for (int i = 0; i < 3; ++i) out[i] = base + (e == kShowcase ? 0.0f : float(i));
            },
        .clearDebugFlag = NOTE("clearDebugFlag"),
        .clientUpdateAll = NOTE("clientUpdateAll"),
        .netUpdate =
            [] {
                note("netUpdate");
                return 0;
            },
        .checkMapserverLink =
            [] {
                note("checkMapserverLink");
                return true;
            },
        .doorAnimUpdate = NOTE("doorAnimUpdate"),
        .startGame = NOTE("startGame"),
        .reloadSequencers = NOTE("reloadSequencers"),
        .logoutWait =
            [](LogoutWait* out) {
                *out = g_world.logout;
                // Reports a logout record just while an entity is controlled, though the record is
                // copied out either way.
                return g_world.controlled != nullptr;
            },
        .setLogoutTimer = [](int timer) { g_world.logout.timer = timer; },
        .leavingMissionCountdown =
            [](int s) {
                g_world.leavingSeconds = s;
                // The journal keeps only whether a countdown runs. The seconds depend on the real
                // clock, so they go to leavingSeconds, where a test can allow a range.
                note(s < 0 ? "leavingMission -1" : "leavingMission");
            },
        .showAll = NOTE("showAll"),
        .hideAllBut = [](Entity* e) { note(e == kShowcase ? "hideAllBut showcase" : "hideAllBut ?"); },
        .keepMatrix = [](Entity* s, Entity* from) {
            // A wrong pair of entities is noted with "?", so it shows up as a difference in the
            // journal comparison.
            note(s == kShowcase && from == kPlayer ? "keepMatrix player" : "keepMatrix ?");
        },
        .setPosition = [](Entity*, const Vec3 p) { note("setPosition " + std::to_string(int(p[0]))); },
        .createRandomCharacter = NOTE("createRandomCharacter"),
        .choosePlayer =
            [](int slot) {
                note("choosePlayer " + std::to_string(slot));
                // The count drops on each call, accepted or not, so a test that needs refusals
                // again has to set it again.
                return g_world.chooseFailures-- <= 0;
            },
        .initPlayerEntity = NOTE("initPlayerEntity"),
    });
    svcSetGraphics({
        .imageServerRun = NOTE("imageServerRun"),
        .frameDebugText = NOTE("frameDebugText"),
        .clearAtlasUse = NOTE("clearAtlasUse"),
        .loadScreenShown = [] { return g_world.loadScreen; },
        .camSetPosition = [](const Vec3, bool) { note("camSetPosition"); },
        .camSetRotation = [](const Mat3) { note("camSetRotation"); },
        .camUpdate = NOTE("camUpdate"),
        .cameraOverride =
            [](bool on, const Vec3 p, float fov) {
                note(on ? "cameraOverride on" : "cameraOverride off");
                // Stored when the override is switched off as well, which lets a test check the
                // field of view passed then.
                std::memcpy(g_world.lastCamera, p, sizeof(Vec3));
                g_world.lastFov = fov;
            },
        .skyUpdate = NOTE("skyUpdate"),
        .updateFrame = NOTE("updateFrame"),
        .resetRenderLists = NOTE("resetRenderLists"),
        .waitFps =
            [](int limit) {
                note("waitFps");
                // Records the limit instead of sleeping, so frames in these tests take no real
                // time.
                g_world.limit = limit;
            },
        .setViewport3D = NOTE("setViewport3D"),
    });
    svcSetTextures({.processFinishedLoads = NOTE("processFinishedLoads"),
                    .updateLighting = NOTE("updateLighting")});
    svcSetAnimation({
        .processBackgroundLoads = NOTE("processBackgroundLoads"),
        .processReloads = NOTE("processReloads"),
        .sequencerFrameEnd = [](bool) { note("sequencerFrameEnd"); },
        .headshots = NOTE("headshots"),
    });
    svcSetUi({
        .gameViewActive = [] { return g_world.gameView; },
        .registerMenuActive = [] { return g_world.registerMenu; },
        .serveMenus = NOTE("serveMenus"),
        .printText =
            [](float x, float y, float, float, float, uint32_t, const char* text) {
                g_world.texts.push_back(text);
                // Kept in step with texts: the same index gives a text and its place.
                g_world.textPlaces.push_back({x, y});
            },
    });
    svcSetWidgets({.dialogRemove = [](const char* text) { note(std::string("dialogRemove ") + text); }});
    svcSetHud({.showNeighborhoodName = NOTE("showNeighborhoodName")});
    svcSetSound({
        .updateListener =
            [](const Mat4 m) {
                note("updateListener");
                // The size comes from the type, because the array parameter m is just a pointer
                // here.
                std::memcpy(g_world.listener, m, sizeof(Mat4));
            },
        .applyEffectsVolume = NOTE("applyEffectsVolume"),
    });
    svcSetMissions({NOTE("updateObjectiveSound")});
    svcSetBases({[] { return g_world.baseEdit; }, NOTE("editDragUpdate")});
    svcSetDevTools({
        .editorActive = [] { return g_world.editor; },
        .editUpdate = NOTE("editUpdate"),
    });
    svcSetFx({NOTE("fxReload")});
    svcSetFrontend({
        .quitToLogin = NOTE("quitToLogin"),
        .loginToCharacterList = NOTE("loginToCharacterList"),
        .quickLoginConnect =
            [] {
                note("quickLoginConnect");
                return g_world.quickConnect;
            },
    });
}

// A keyboard and mouse that report nothing, with the window focused.
const InputDevices& kQuietDevices = vtrtest::kQuietInputDevices;

// The message texts the logout draws, with their parameter.
MessageStore* makeLogoutStore() {
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    msLoadFromMemory(store,
                     "\"DisconnectTime\", \"Leaving in {Seconds}\"\r\n"
                     "\"DisconnectAbortPrompt\", \"Press a key to stay\"\r\n"
                     "\"MapLoadingPleaseWait\", \"Loading the map\"\r\n");
    // Declares Seconds as a number parameter; "Leaving in {Seconds}" is filled through it.
    msReadTypesFromMemory(store, "\"DisconnectTime\" {Seconds, %d}\n");
    return store;
}

// Gives each test a loop, window state, screen request and input in their starting state, with
// doubles for the services. The desaturation and logout tests use it under other names.
class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // The resets come before installJournal, since svcResetAll would otherwise take the
        // doubles away again.
        svcResetAll();
        mainLoopReset();
        apptest::resetWindowState();
        g_screen = kScreenRequestDefault;
        g_journal.clear();
        g_world = World{};
        // The devices are set before inpInit so that input starts on the quiet ones and not on a
        // real keyboard or mouse.
        inpSetDevices(&kQuietDevices);
        ASSERT_EQ(inpInit(), 0);
        installJournal();
        store_ = makeLogoutStore();
        localizedSetMainStore(store_);
    }
    void TearDown() override {
        // Detached first, so the localizer doesn't keep a pointer to the store destroyed on the
        // next line.
        localizedSetMainStore(nullptr);
        destroyMessageStore(store_);
        // Input is shut down while its devices are still set, the reverse of SetUp.
        inpShutdown();
        inpSetDevices(nullptr);
        svcResetAll();
        mainLoopReset();
        g_screen = kScreenRequestDefault;
        apptest::resetWindowState();
    }
    MessageStore* store_ = nullptr;
};

TEST_F(FrameLoop, AFrameRunsItsStepsInTheirOrder) {
    mainLoopFrame();
    // The complete journal of an ordinary frame: a step that is added, lost or moved fails here. A
    // deliberate change to the loop's order has to be made in this list too.
    EXPECT_EQ(g_journal,
              (Words{"imageServerRun", "bindCheckKeysReleased", "dbLinkTick", "connProblemExpire",
                     "getInput", "sendInput", "check", "netUpdate", "demoCheckPlay", "serveMenus",
                     "processFinishedLoads", "processBackgroundLoads", "frameDebugText",
                     "clearAtlasUse", "camSetPosition", "camSetRotation", "camUpdate",
                     "clearDebugFlag", "showNeighborhoodName", "updateListener",
                     "applyEffectsVolume", "conProcess", "simulate", "skyUpdate",
                     "updateLighting", "clientUpdateAll", "updateLights", "updateFrame",
                     "sequencerFrameEnd", "waitFps", "checkMapserverLink", "headshots",
                     "popHelpCheck", "updateObjectiveSound", "demoRecordCamera",
                     "doorAnimUpdate", "startGame", "processReloads", "leavingMission -1",
                     "launcherTick"}));
    EXPECT_EQ(g_frame.loopFrames, 1);
    EXPECT_EQ(g_frame.frameCount, 1);

    // The listener stands at the player's head, half the camera height above its position,
    // facing against the camera.
    EXPECT_FLOAT_EQ(g_world.listener[3][0], 1.0f);
    // The camera height double answers 6, so the head is 3 above the player's y of 2.
    EXPECT_FLOAT_EQ(g_world.listener[3][1], 2.0f + 3.0f);
    EXPECT_FLOAT_EQ(g_world.listener[0][0], -1.0f);
}

TEST_F(FrameLoop, TheEditorsTakeTheCameraAndTheListener) {
    // The world editor: no camera step, the editor's menus and frame instead of mouse capture.
    g_world.editor = true;
    engine_update();
    // A copy, because the journal is cleared for the base editor further down while this part is
    // checked on its own.
    Words editor(g_journal.begin(), g_journal.end());
    EXPECT_EQ(std::count(editor.begin(), editor.end(), "camUpdate"), 0);
    EXPECT_EQ(std::count(editor.begin(), editor.end(), "serveMenus"), 1);  // the editor's menus
    auto at = std::find(editor.begin(), editor.end(), "updateListener");
    // Has to stop the test when the step is missing, since the next line reads the entry after it.
    ASSERT_NE(at, editor.end());
    EXPECT_EQ(*(at + 1), "editUpdate");

    // The base editor drags after the listener, and the camera is updated.
    g_journal.clear();
    g_world.editor = false;
    g_world.baseEdit = true;
    engine_update();
    at = std::find(g_journal.begin(), g_journal.end(), "updateListener");
    ASSERT_NE(at, g_journal.end());
    // With the base editor the sound volume step stays between the listener and the drag; with the
    // world editor, editUpdate follows the listener directly.
    EXPECT_EQ(*(at + 1), "applyEffectsVolume");
    EXPECT_EQ(*(at + 2), "editDragUpdate");
    EXPECT_NE(std::find(g_journal.begin(), g_journal.end(), "camUpdate"), g_journal.end());

    // The registration menu hears nothing.
    g_journal.clear();
    g_world.baseEdit = false;
    g_world.registerMenu = true;
    engine_update();
    // Looks for the listener step alone, as the rest of the frame still runs under this menu.
    EXPECT_EQ(std::find(g_journal.begin(), g_journal.end(), "updateListener"), g_journal.end());
}

TEST_F(FrameLoop, TheNetworkStepFollowsTheMapLink) {
    struct Case {
        bool link, due, alwaysMobile;
        int gameState;
        Words steps;
    } cases[] = {
        {false, true, false, kGameStatePlay, {"dbLinkTick", "connProblemExpire", "clearSendInput"}},
        // A demo plays its server traffic through the receive.
        {false, true, false, kGameStateDemo, {"dbLinkTick", "connProblemExpire", "clearSendInput", "check"}},
        {false, false, true, kGameStatePlay,
         {"dbLinkTick", "connProblemExpire", "getInput", "controlQueueClear", "check", "netUpdate"}},
        {true, false, false, kGameStatePlay, {"dbLinkTick", "connProblemExpire", "getInput", "check", "netUpdate"}},
        {true, true, false, kGameStatePlay,
         {"dbLinkTick", "connProblemExpire", "getInput", "sendInput", "check", "netUpdate"}},
    };
    for (const Case& c : cases) {
        // Names a failing case by its three flags: "001" is the one without link or due input but
        // with g_alwaysMobile set. The game state is not part of it.
        SCOPED_TRACE(std::to_string(c.link) + std::to_string(c.due) + std::to_string(c.alwaysMobile));
        g_journal.clear();
        g_world.mapLink = c.link;
        g_world.inputDue = c.due;
        // Without a map link this flag still lets input be read, but the control queue is then
        // cleared where a linked client would send it.
        g_alwaysMobile = c.alwaysMobile;
        g_frame.gameState = c.gameState;
        // Runs the network step alone, so the expected lists hold nothing from the rest of the
        // frame.
        engine_update_net();
        EXPECT_EQ(g_journal, c.steps);
    }
}

TEST_F(FrameLoop, TheFrameLimitFollowsTheWindowsActivity) {
    struct Case {
        bool inactive;
        int maxFps, maxInactiveFps, limit;
    } cases[] = {
        {false, 60, 10, 60},
        {true, 60, 10, 10},
        {true, 60, 0, 60},  // no inactive limit: "maxfps" holds while inactive too
        {false, 0, 10, 0},
    };
    // The inactive limit replaces "maxfps" only when the window is inactive and the limit isn't 0:
    // 60 and 10 give 10, while 60 and 0 stay at 60. A "maxfps" of 0 is passed on as 0.
    for (const Case& c : cases) {
        g_gameWindow.inactive = c.inactive;
        g_maxFps = c.maxFps;
        g_maxInactiveFps = c.maxInactiveFps;
        engine_update();
        EXPECT_EQ(g_world.limit, c.limit) << c.inactive << " " << c.maxFps << " " << c.maxInactiveFps;
    }
}

TEST_F(FrameLoop, AnInactiveWindowWithStopInactiveDisplayIdles) {
    // The setting has no effect by itself; the display idles when the window is inactive as well.
    g_stopInactiveDisplay = 1;
    g_gameWindow.inactive = true;
    engine_update();
    // The render lists are still reset although no frame is drawn from them.
    EXPECT_NE(std::find(g_journal.begin(), g_journal.end(), "resetRenderLists"), g_journal.end());
    EXPECT_EQ(std::find(g_journal.begin(), g_journal.end(), "updateFrame"), g_journal.end());
    EXPECT_EQ(std::find(g_journal.begin(), g_journal.end(), "serveMenus"), g_journal.end());
}

TEST_F(FrameLoop, TheMenusRunOnlyWhenNothingHoldsThem) {
    struct Case {
        const char* what;
        bool demo, editor, idle, noEntityInGame, noEntityElsewhere;
        int gameState;
        bool menus, editorMenus;
    } cases[] = {
        {"play", false, false, false, false, false, kGameStatePlay, true, true},
        {"demo playing", true, false, false, false, false, kGameStatePlay, false, false},
        {"world editor", false, true, false, false, false, kGameStatePlay, false, true},
        {"idle display", false, false, true, false, false, kGameStatePlay, false, false},
        {"demo state", false, false, false, false, false, kGameStateDemo, false, false},
        {"no entity in the game view", false, false, false, true, false, kGameStatePlay, false, false},
        {"no entity at login", false, false, false, false, true, kGameStatePlay, true, true},
    };
    for (const Case& c : cases) {
        // A fresh World for each case, so the entity taken away by an earlier one is back.
        g_world = World{};
        g_world.demoPlaying = c.demo;
        g_world.editor = c.editor;
        // Idling takes both the setting and an inactive window, so one column drives the two.
        g_stopInactiveDisplay = c.idle;
        g_gameWindow.inactive = c.idle;
        // Both columns remove the entity; the game view set on the next line is what separates
        // them. Without an entity the menus stop in the game view but go on at login.
        if (c.noEntityInGame || c.noEntityElsewhere) g_world.controlled = nullptr;
        g_world.gameView = c.noEntityInGame;
        g_frame.gameState = c.gameState;
        g_journal.clear();
        mainServeMenus();
        // The journal was cleared just before, so any entry at all means that the menus were
        // served.
        EXPECT_EQ(!g_journal.empty(), c.menus) << c.what;
        g_journal.clear();
        mainServeEditorMenus();
        EXPECT_EQ(!g_journal.empty(), c.editorMenus) << c.what;
    }
}

TEST_F(FrameLoop, TheFrameClockSumsTheTimestepsAndTheRenderClockWraps) {
    TIMESTEP = 2.0f;
    // Two steps of 2 cross the wrap: 65533.5 goes to 65535.5, then to 65537.5, which comes back as
    // 1.5 after 65536 is taken off. The remainder is kept, so the clock doesn't jump to 0.
    g_frame.renderClock = 65533.5f;
    mainUpdateFrameTime();
    EXPECT_EQ(g_frame.frameCount, 1);
    EXPECT_DOUBLE_EQ(g_frame.gameTime, 2.0);
    EXPECT_FLOAT_EQ(g_frame.renderClock, 65535.5f);
    mainUpdateFrameTime();
    EXPECT_FLOAT_EQ(g_frame.renderClock, 1.5f);
    // The game time doesn't wrap: it holds both steps, 2 + 2.
    EXPECT_DOUBLE_EQ(g_frame.gameTime, 4.0);
    // Exactly 65536 is not past it.
    TIMESTEP = 0.5f;
    g_frame.renderClock = 65535.5f;
    mainUpdateFrameTime();
    EXPECT_FLOAT_EQ(g_frame.renderClock, 65536.0f);
}

TEST_F(FrameLoop, TheShellAsksTheLoopForItsFrameValues) {
    // Comes after SetUp's doubles, which leave these four shell functions unset.
    mainLoopInstall();
    TIMESTEP = 3.0f;
    g_maxFps = 40;
    EXPECT_FLOAT_EQ(svcShell().timestep(), 3.0f);
    // A time step counts thirtieths of a second, so 3 of them are 0.1 s.
    EXPECT_FLOAT_EQ(svcShell().lastFrameSeconds(), 0.1f);
    EXPECT_EQ(svcShell().maxFps(), 40);
    EXPECT_EQ(svcShell().frameNumber(), -1);  // before the first frame
}

TEST_F(FrameLoop, TheProcessYieldsWhileTheWindowIsInactive) {
    EXPECT_EQ(mainWantedPriority(), ProcessPriority::Normal);
    g_priorityBoost = 1;
    EXPECT_EQ(mainWantedPriority(), ProcessPriority::AboveNormal);
    // Inactivity outweighs the boost: g_priorityBoost is still 1 here, yet the answer is
    // BelowNormal.
    g_gameWindow.inactive = true;
    EXPECT_EQ(mainWantedPriority(), ProcessPriority::BelowNormal);
}

TEST_F(FrameLoop, TheFirstGameViewReportsTheLoadTimeOnce) {
    // An empty table takes away the shell's doubles, among them the one that answers that the
    // image server is running.
    svcSetShell({});
    testing::internal::CaptureStdout();
    // This frame is outside the game view, the next two are in it. The line must come from the
    // first of those two and not be repeated by the second.
    mainLoopFrame();
    g_world.gameView = true;
    mainLoopFrame();
    mainLoopFrame();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(g_frame.firstMapReached);
    std::size_t at = out.find("Time to load game and get into a map: ");
    EXPECT_NE(at, std::string::npos) << out;
    // Searches on from just behind the first hit, so a second report would be found.
    EXPECT_EQ(out.find("Time to load game", at + 1), std::string::npos) << out;
}

// The shell's own limiter: it sleeps out the rest of the frame and times it.
TEST(IdleFrame, TheLimiterSleepsOutTheFrameAndTimesIt) {
    // The limiter keeps its timing between calls, so it is reset here and again at the end, along
    // with TIMESTEP, to keep this test and others apart.
    idleFrameResetTiming();
    TIMESTEP = 1.0f;
    idleFrameWaitFps(50);  // the first return only starts the clock
    EXPECT_FLOAT_EQ(TIMESTEP, 1.0f);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) idleFrameWaitFps(50);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Five frames at 50 a second take 0.1 s; 2 ms are allowed for clock rounding. There is no
    // upper bound, as a busy machine may sleep longer.
    EXPECT_GE(seconds, 5 * 0.02 - 0.002);
    // A frame of a fiftieth of a second is 0.6 thirtieths (more on a busy machine).
    EXPECT_GE(TIMESTEP, 0.59f);
    EXPECT_LT(TIMESTEP, 6.0f);

    // No limit: it only yields.
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) idleFrameWaitFps(0);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Five limited frames would take at least twice this long.
    EXPECT_LT(seconds, 0.05);
    // The last time step is shorter than a fiftieth of a second, so the unlimited calls are timed
    // too.
    EXPECT_LT(TIMESTEP, 0.59f);
    idleFrameResetTiming();
    TIMESTEP = 1.0f;
}

using Desaturate = FrameLoop;

// Seconds of frames at 30 a second.
void runSeconds(float seconds) {
    TIMESTEP = 1.0f;
    // Rounded and not cut off: 1.9f * 30 may land just below 57 in floating point, and cutting it
    // off would lose a frame.
    for (int frames = int(std::lround(seconds * 30)); frames > 0; --frames) desaturateUpdate();
}

TEST_F(Desaturate, WaitsForItsDelayThenFadesLinearly) {
    // A delay of 2 s, then from 0 to 1 within 4 s.
    desaturateSet(2.0f, 0.0f, 1.0f, 4.0f);
    runSeconds(1.9f);
    EXPECT_EQ(g_desaturate.value, 0.0f);
    // Four frames, after the 57 before them: 60 use up the delay and the 61st is the one that
    // moves nothing.
    runSeconds(0.1f + 1.0f / 30);  // the delay is over; this frame moves nothing
    EXPECT_NEAR(g_desaturate.value, 0.0f, 1e-6);
    // 30 of the fade's 120 frames, a quarter of the way. The tolerance of 0.01 is a little more
    // than one frame's step of 1/120.
    runSeconds(1.0f);
    EXPECT_NEAR(g_desaturate.value, 0.25f, 0.01f);
    runSeconds(1.0f);
    EXPECT_NEAR(g_desaturate.value, 0.5f, 0.01f);
    runSeconds(2.0f);
    EXPECT_NEAR(g_desaturate.value, 1.0f, 0.01f);
    runSeconds(1.0f);
    // Exact equality now, where the line above allowed a tolerance: the fade ends on the target
    // itself, and a fade time of 0 marks it as finished.
    EXPECT_EQ(g_desaturate.value, 1.0f);
    EXPECT_EQ(g_desaturate.fadeTime, 0.0f);

    // Without a fade time it jumps.
    desaturateSet(0.0f, 1.0f, 0.25f, 0.0f);
    runSeconds(1.0f / 30);
    EXPECT_EQ(g_desaturate.value, 0.25f);
}

TEST_F(Desaturate, AFallingFadeEndsOnItsTargetAndNeverPassesIt) {
    // 1.0 to 0.2 over 0.1 s: the fourth frame would pass the target.
    desaturateSet(0.0f, 1.0f, 0.2f, 0.1f);
    float lowest = 1.0f;
    for (int frame = 0; frame < 10; ++frame) {
        // One frame at a time, so that a single frame below the target would be caught in lowest
        // even if the next one corrected it.
        runSeconds(1.0f / 30);
        lowest = std::min(lowest, g_desaturate.value);
    }
    EXPECT_GE(lowest, 0.2f);
    EXPECT_EQ(g_desaturate.value, 0.2f);
}

TEST_F(Desaturate, ALoadingScreenHoldsIt) {
    desaturateSet(0.0f, 0.0f, 1.0f, 1.0f);
    g_world.loadScreen = true;
    // Twice the length of the fade, so without the hold the value would have reached 1.
    runSeconds(2.0f);
    EXPECT_EQ(g_desaturate.value, 0.0f);
}

using Logout = FrameLoop;

TEST_F(Logout, TheCountdownShowsItsSecondsAndWhileAnySecondIsLeftThePrompt) {
    struct Case {
        int timer;
        std::vector<std::string> texts;
    } cases[] = {
        {75, {"Leaving in 1", "Press a key to stay"}},
        {45, {"Leaving in 0", "Press a key to stay"}},
        {20, {"Leaving in 0"}},  // no whole second is left
    };
    for (const Case& c : cases) {
        g_world.texts.clear();
        g_world.textPlaces.clear();
        // The timer, the kind of logout and the time of the map server's disconnect, where 0 means
        // that none is set.
        g_world.logout = {c.timer, 1, 0};
        checkLogoutProgress();
        EXPECT_EQ(g_world.texts, c.texts) << c.timer;
        // One call takes one step off the timer and stores it through setLogoutTimer, so the
        // number of calls decides how fast the countdown runs.
        EXPECT_EQ(g_world.logout.timer, c.timer - 1);
    }
    // Outside the game view the texts stand on a 1024-square reference: centred, a quarter
    // down less 30, the prompt 60 below.
    ASSERT_EQ(g_world.textPlaces.size(), 1u);
    // Half of 1024 across, and 1024 / 4 - 30 = 226 down.
    EXPECT_EQ(g_world.textPlaces[0], (std::pair<float, float>{512.0f, 226.0f}));
    g_world.logout = {45, 1, 0};
    checkLogoutProgress();
    // The places were not cleared before this call: 0 is left from the last case, 1 is the new
    // seconds text and 2 the prompt, at 226 + 60.
    EXPECT_EQ(g_world.textPlaces[2], (std::pair<float, float>{512.0f, 286.0f}));
}

TEST_F(Logout, AKeyAbortsItWhileSecondsAreLeft) {
    struct Case {
        int timer;
        bool focused, aborts;
    } cases[] = {{45, true, true}, {20, true, false}, {45, false, false}};
    for (const Case& c : cases) {
        g_journal.clear();
        g_world.logout = {c.timer, 1, 0};
        g_gameWindow.inactive = !c.focused;
        // Drops the key the case before left behind, so its press can't count for this one.
        inpClear();
        inpKeyEvent(INP_A, kInpKeyDown, 0, 0, 0);
        testing::internal::CaptureStdout();
        checkLogoutProgress();
        std::string out = testing::internal::GetCapturedStdout();
        if (c.aborts) {
            EXPECT_EQ(out, "aborted by key: 30\n");
            // The quit is withdrawn first, then its dialog is taken away.
            EXPECT_EQ(g_journal, (Words{"quit abort", "dialogRemove QuitNow"}));
        } else {
            EXPECT_EQ(out, "") << c.timer << c.focused;
            EXPECT_EQ(g_journal, Words{}) << c.timer << c.focused;
        }
    }
}

TEST_F(Logout, ItsEndGoesWhereItsKindSays) {
    // One step is left, so this single call ends the countdown. The kind picks the way out: 2 goes
    // to the character list, 1 to the login screen and 0 to the desktop.
    g_world.logout = {1, 2, 0};
    checkLogoutProgress();
    EXPECT_EQ(g_journal, (Words{"loginToCharacterList"}));
    EXPECT_EQ(g_world.logout.timer, 0);

    // To the login screen, and the remembered password is no longer readable.
    static uint8_t password[kSavedPasswordSize];
    // 15 characters and their terminating zero.
    std::memcpy(password, "Veraviri-secret", 16);
    // Changes one field in a copy of the current table, which keeps the quitToLogin double that
    // the journal check needs.
    FrontendServices frontend = svcFrontend();
    frontend.savedPassword = [] { return password; };
    svcSetFrontend(frontend);
    g_journal.clear();
    g_world.logout = {1, 1, 0};
    checkLogoutProgress();
    EXPECT_EQ(g_journal, (Words{"quitToLogin"}));
    // Searches the whole buffer as bytes, where a string search would stop at the first zero and
    // miss text behind it.
    EXPECT_EQ(memmem(password, sizeof password, "Veraviri", 8), nullptr);

    // To the desktop: the exit routine ends the process with 0.
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        g_world.logout = {1, 0, 0};
        checkLogoutProgress();
        return 7;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(Logout, TheLeavingMissionCountdownOrTheMapLoadingNotice) {
    // The map server disconnects before the logout would end.
    g_world.logout = {300, 1, timerServerSecondsSince2000() + 3};
    checkLogoutProgress();
    EXPECT_EQ(g_journal, (Words{"leavingMission"}));
    EXPECT_GE(g_world.leavingSeconds, 2);  // a second may turn meanwhile
    EXPECT_LE(g_world.leavingSeconds, 3);
    // The mission countdown takes the place of the logout texts.
    EXPECT_TRUE(g_world.texts.empty());

    g_journal.clear();
    g_world.logout = {};
    g_world.mapLoading = true;
    checkLogoutProgress();
    EXPECT_EQ(g_world.texts, (std::vector<std::string>{"Loading the map"}));
    // The notice is drawn alone: with the map loading, not even the "leavingMission -1" of an
    // ordinary frame is noted.
    EXPECT_EQ(g_journal, Words{});
}

using FullScreenToggle = FrameLoop;

// The display-mode code on a display that offers 1024 x 768 and 800 x 600 and accepts them.
struct ModeDriverLog {
    std::vector<std::string> calls;
};
// A global, as the driver's functions are plain pointers and can't carry a log of their own.
ModeDriverLog g_modes;
const DisplayDriver kModes = {
    [](PlatDisplayMode* m) {
        *m = {1024, 768, 32, 60};
        return true;
    },
    [](PlatDisplayMode* m) {
        *m = {1024, 768, 32, 60};
        return true;
    },
    [](int i, PlatDisplayMode* m) {
        // Two modes, at index 0 and 1; false for a higher index ends the list.
        if (i > 1) return false;
        *m = i == 0 ? PlatDisplayMode{800, 600, 32, 60} : PlatDisplayMode{1024, 768, 32, 60};
        return true;
    },
    [](int w, int h, int) {
        // Logs the size it is asked for and always accepts, so a test sees which listed mode was
        // picked.
        g_modes.calls.push_back("enter " + std::to_string(w) + "x" + std::to_string(h));
        return PlatModeChange::Done;
    },
    [] { g_modes.calls.push_back("leave"); },
};

// Works on a headless game window in place of the service doubles, with kModes standing in for the
// display.
class FullScreenWindow : public apptest::HeadlessGameWindow {
protected:
    void SetUp() override {
        apptest::HeadlessGameWindow::SetUp();
        mainLoopReset();
        g_screen = kScreenRequestDefault;
        g_modes = {};
        // After the base class has made its window, so the tests' mode changes go to the fake
        // display and not to the machine's.
        winSetDisplayDriver(&kModes);
        // The console's commands set the screen.
        cmdOldInitTable(g_gameCmdTable);
    }
    void TearDown() override {
        cmdGameResetForTests();
        // The fake driver is removed and the screen request restored before the base class takes
        // its window down.
        winSetDisplayDriver(nullptr);
        g_screen = kScreenRequestDefault;
        mainLoopReset();
        apptest::HeadlessGameWindow::TearDown();
    }
};

TEST_F(FullScreenWindow, AltEnterAndTheSettingSwitchOnTheNextFrame) {
    // The first call has nothing to compare with, so it takes the current state as its starting
    // point; the second finds no difference and must leave the display alone.
    windowResizeToggle();  // remembers
    EXPECT_FALSE(g_gameWindow.fullScreenWanted);
    windowResizeToggle();
    EXPECT_TRUE(g_modes.calls.empty());

    // Alt+Enter flips the wish; the next frame goes full screen at the nearest listed size.
    g_gameWindow.fullScreenWanted = true;
    windowResizeToggle();
    // The default request fits the 800 x 600 entry of the driver's list.
    EXPECT_EQ(g_modes.calls, (Words{"enter 800x600"}));
    EXPECT_TRUE(g_gameWindow.fullScreen);
    EXPECT_EQ(g_screen.fullScreen, 1);

    // The console's "fullscreen 0": back to a window.
    g_modes.calls.clear();
    EXPECT_EQ(cmdGameHandle("fullscreen 0"), 1);
    windowResizeToggle();
    EXPECT_EQ(g_modes.calls, (Words{"leave"}));
    EXPECT_FALSE(g_gameWindow.fullScreen);
    // The wish follows the console's setting. If it stayed true, the next Alt+Enter would flip it
    // to a window that is already there.
    EXPECT_FALSE(g_gameWindow.fullScreenWanted);

    // A new size while full screen is applied too, through the desktop's own mode.
    EXPECT_EQ(cmdGameHandle("fullscreen 1"), 1);
    windowResizeToggle();
    g_modes.calls.clear();
    EXPECT_EQ(cmdGameHandle("screen 1024 768"), 1);
    windowResizeToggle();
    // A size change leaves full screen first and then enters it with the new size.
    EXPECT_EQ(g_modes.calls, (Words{"leave", "enter 1024x768"}));
    windowResizeToggle();
    // One more call without a change adds nothing, so the new size was remembered.
    EXPECT_EQ(g_modes.calls.size(), 2u);
}

TEST_F(FullScreenWindow, ARefusedFullScreenLeavesTheWishWithTheWindow) {
    // Static, because the window code is given its address and TearDown takes it away after the
    // test body has ended. It shares the mode list with kModes and differs just in refusing to
    // enter full screen.
    static const DisplayDriver kRefusing = {
        kModes.desktopMode, kModes.currentMode, kModes.mode,
        [](int, int, int) { return PlatModeChange::Failed; }, kModes.leaveFullScreen};
    winSetDisplayDriver(&kRefusing);
    testing::internal::CaptureStderr();
    // Takes the starting point, so that the wish set next counts as a change.
    windowResizeToggle();
    g_gameWindow.fullScreenWanted = true;
    windowResizeToggle();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(g_gameWindow.fullScreen);
    // The request goes back to windowed after the refusal, so later frames don't try again by
    // themselves.
    EXPECT_EQ(g_screen.fullScreen, 0);
    EXPECT_EQ(g_screen.width, 800);
    // The next Alt+Enter asks for full screen again rather than for the window it already is.
    EXPECT_FALSE(g_gameWindow.fullScreenWanted);
}

TEST_F(FrameLoop, TheShowcaseComesAndGoesWithGameState2) {
    setGameState(kGameStateShowcase);
    EXPECT_EQ(g_journal, (Words{"hideAllBut showcase", "keepMatrix player", "setPosition 20000",
                                "camEntTurn 0", "cameraOverride on"}));
    EXPECT_EQ(g_frame.showcaseState, kShowcaseActive);
    // The camera stands at a fixed offset from the showcase: 3.4, 3.1 and 20.5 from its 20000 on
    // each axis.
    EXPECT_FLOAT_EQ(g_world.lastCamera[0], 20003.4f);
    EXPECT_FLOAT_EQ(g_world.lastCamera[1], 20003.1f);
    EXPECT_FLOAT_EQ(g_world.lastCamera[2], 20020.5f);
    EXPECT_EQ(g_world.lastFov, 30.0f);

    // Shown again, it is not turned again.
    g_journal.clear();
    // The state is already kShowcaseActive, which is what keeps the turn from being repeated.
    setGameState(kGameStateShowcase);
    EXPECT_EQ(std::count(g_journal.begin(), g_journal.end(), "camEntTurn 0"), 0);

    g_journal.clear();
    setGameState(kGameStatePlay);
    EXPECT_EQ(g_journal, (Words{"showAll", "releaseCamEnt", "cameraOverride off"}));
    // Switching the override off passes a field of view of 0 in place of the showcase's 30.
    EXPECT_EQ(g_world.lastFov, 0.0f);
    EXPECT_EQ(g_frame.showcaseState, kShowcaseIdle);
    EXPECT_EQ(g_frame.gameState, kGameStatePlay);

    // Without a controlled entity only the state changes.
    g_journal.clear();
    // Stands for being in no map: the game state is still stored, but no entity or camera call may
    // follow.
    g_world.controlled = nullptr;
    setGameState(kGameStateShowcase);
    EXPECT_EQ(g_frame.gameState, kGameStateShowcase);
    EXPECT_TRUE(g_journal.empty());
}

TEST_F(FrameLoop, TheQuickLoginTakesItsSlot) {
    struct Case {
        int slot;
        const char* name;
        int chooseFailures;
        Words steps;
    } cases[] = {
        {0, "Roreduzaro", 0, {}},
        {3, "empty", 0,
         {"quickLoginConnect", "slot 2", "createRandomCharacter", "dbDisconnect", "initPlayerEntity",
          "reconnectMapserver", "requestScene"}},
        {1, "Roreduzaro", 1,
         {"quickLoginConnect", "slot 0", "choosePlayer 0", "choosePlayer 0", "dbDisconnect",
          "initPlayerEntity", "reconnectMapserver", "requestScene"}},
        // The second refusal gives up silently.
        {1, "Roreduzaro", 2, {"quickLoginConnect", "slot 0", "choosePlayer 0", "choosePlayer 0"}},
    };
    for (const Case& c : cases) {
        g_journal.clear();
        g_quickLogin = c.slot;
        g_world.slotName = c.name;
        // Set for each case, because the double counts it down below 0 once a choice is accepted.
        g_world.chooseFailures = c.chooseFailures;
        testing::internal::CaptureStdout();
        quickLogin();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(g_journal, c.steps) << c.slot << " " << c.name << " " << c.chooseFailures;
        // The waiting line belongs to the map server step, so it is missing when no slot was asked
        // for and when choosing failed twice.
        bool waits = c.slot > 0 && c.chooseFailures < 2;
        EXPECT_EQ(out.find("Waiting for mapserver update..") != std::string::npos, waits) << out;
    }
    g_quickLogin = 0;

    // "editnpc" keeps it from running.
    g_journal.clear();
    g_quickLogin = 1;
    g_editNpc = 1;
    quickLogin();
    EXPECT_TRUE(g_journal.empty());
    g_quickLogin = 0;
}

TEST_F(FrameLoop, TheReloadsThatWereAskedForRunOnce) {
    // Static, so the lambda can reach it without a capture. Asking also clears it, the way a
    // request is taken once.
    static bool soundReload = true;
    svcSetSound({.freeAll = NOTE("sndFreeAll"), .init = NOTE("sndInit"), .takeReloadRequest = [] {
                     bool asked = soundReload;
                     soundReload = false;
                     return asked;
                 }});
    g_reloadSeqsRequested = 1;
    // The first call gives the first seven entries, with the sounds freed before they are set up
    // again. The second finds no request left and gives the three steps that run regardless.
    checkOddball();
    checkOddball();
    EXPECT_EQ(g_journal, (Words{"doorAnimUpdate", "startGame", "processReloads", "sndFreeAll", "sndInit",
                                "reloadSequencers", "fxReload", "doorAnimUpdate", "startGame",
                                "processReloads"}));
}

// The quit request without a map link: a session ends at once.
TEST(QuitRequest, WithoutAMapLinkTheClientEndsOrGoesToTheLoginScreen) {
    // A child again, since the request ends the process; 7 would mean that it came back.
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        svcResetAll();
        mainQuitRequest(false);
        return 7;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;

    // A quit target of the login screen keeps the client.
    static int toLogin = 0;
    // Reset once more, so the parent starts from bare services with nothing but the quit target
    // and the login call set.
    svcResetAll();
    svcSetEntities({.quitTarget = [] { return 1; }});
    svcSetFrontend({.quitToLogin = [] { ++toLogin; }});
    mainQuitRequest(false);
    EXPECT_EQ(toLogin, 1);
    svcResetAll();
}

// The window's close button ends the loop with code 0 (the session's request to end is met by
// the runs of the real program, which end that way).
TEST(QuitRequest, TheCloseButtonEndsTheLoop) {
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        // Set in the child, before the window is created, so the dummy video driver needs no
        // display and the setting doesn't reach other tests.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        winSetSplashEnabled(false);
        winRegisterClass();
        winCreate();
        PlatEvent event = {};
        event.kind = PlatEventKind::Close;
        // The event carries the game window's own id, so that it is taken as meant for this
        // window.
        event.window = platWindowId(g_gameWindow.window);
        // Handed over directly instead of through the event queue. The process has to end inside
        // this call, or the child returns 7.
        winProcessEvent(&event);
        return 7;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
