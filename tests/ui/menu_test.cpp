// The shell menus and the frame step: menu switching and when it takes effect, the order of the
// frame's steps, the game view's notices, the menu music and the hover growth tracker.
#include "uifixture.h"

#include "app/subsystems.h"
#include "app/cmdgamevars.h"
#include "entity/entity.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "support/errorcapture.h"
#include "support/quietinput.h"

#include <algorithm>

#include <string>
#include <vector>

// Defined in another object. The test that reads it makes the linker bring that object in when it
// comes from a library.
extern "C" const bool vtrSubsystemInterface;

namespace {

using uitest::UiFixture;
using uitest::flags;

// The list is a function static because the recording lambdas capture nothing and so cannot reach
// a fixture member. It outlives each test, which is why SetUp clears it.
std::vector<std::string>& steps() {
    static std::vector<std::string> list;
    return list;
}
void note(const char* step) { steps().push_back(step); }

class Menus : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        steps().clear();
    }
    // Every slot and hook of the frame notes its name.
    static void recordEverything() {
        // These structs are built from scratch, so installing them replaces whatever slots and
        // hooks were set before. A test that needs one more hook calls this first, then copies the
        // installed state, changes the copy and sets it again.
        UiStepSlots slots;
        slots.smfUpdate = [] { note("smf"); };
        slots.setTextScale = [](float, float) { note("textScale"); };
        // Notes the line's own key, not a fixed name, so tests can look for a particular notice
        // among the steps.
        slots.printLine = [](int, float, float, float, float, uint32_t, uint32_t, const char* key) { note(key); };
        slots.afkCheck = [] { note("afk"); };
        slots.countdownDisplay = [] { note("countdown"); };
        slots.contextMenuUpdate = [] { note("contextMenu"); };
        slots.dialogDisplay = [] { note("dialog"); };
        slots.toolTipsUpdate = [] { note("tooltips"); };
        slots.fxUpdateAll = [] { note("fx"); };
        slots.stanceBits = [] { note("stance"); };
        slots.handleCursor = [] { note("cursor"); };
        slots.fxClearAll = [] { note("fxClear"); };
        uiSetStepSlots(slots);
        UiHudHooks hud;
        hud.mapFogUpdate = [] { note("fog"); };
        uiSetHudHooks(hud);
        UiLowerState lower;
        lower.playerStateStep = [] { note("playerState"); };
        uiSetLowerState(lower);
        UiSoundHooks sound;
        sound.playSpatial = [](const char* name, int owner) {
            // The track's name is noted only when the music owner plays it. Any other owner leaves
            // "wrong owner" in the list, and the checks that look for kMenuMusic then fail.
            note(owner == kSoundOwnerMusic ? name : "wrong owner");
        };
        uiSetSoundHooks(sound);
    }
};

TEST_F(Menus, NamesAndPowerCustomisation) {
    EXPECT_STREQ(menuGetName(MENU_LOGIN), "MENU_LOGIN");
    EXPECT_STREQ(menuGetName(MENU_REGISTER), "MENU_REGISTER");
    EXPECT_STREQ(menuGetName(MENU_WEB_BROWSER), "MENU_WEB_BROWSER");
    EXPECT_STREQ(menuGetName(MENU_GAME), "MENU_GAME");
    EXPECT_STREQ(menuGetName(31), "unknownMenu");
    EXPECT_STREQ(menuGetName(-1), "unknownMenu");
    for (int id = 0; id < MENU_COUNT; ++id) EXPECT_EQ(menuIsPowerCust(id), id >= 24 && id <= 26) << id;
}

TEST_F(Menus, FrameStepsRunInTheirFixedOrder) {
    recordEverything();
    menuSetHandler(MENU_ORIGIN, [] { note("origin"); });
    menuSetHandler(MENU_GAME, [] { note("windows"); });
    menu(MENU_ORIGIN);
    // Switching menus can note steps of its own, such as fxClear, so the list is emptied to hold
    // this one frame only.
    steps().clear();
    serve_menus();
    // The whole list is compared, so an extra step fails as surely as a missing one; "fx" has a
    // slot but must not show up here. "windows" comes from the MENU_GAME handler, which a
    // front-end screen runs as its window pass just before its own handler.
    const std::vector<std::string> frontEnd = {"smf",         "textScale", "playerState", "afk",    "countdown",
                                               "contextMenu", "dialog",    "fog",         "tooltips", "windows",
                                               "origin",      "stance",    "cursor",      kMenuMusic};
    EXPECT_EQ(steps(), frontEnd);

    // While loading, front-end screens get no window pass first.
    loading(2);
    steps().clear();
    serve_menus();
    EXPECT_EQ(std::count(steps().begin(), steps().end(), "windows"), 0);
    loading(0);

    // A cut-scene skips the current handler.
    flags().cutscene = true;
    // With the flag set, MENU_ORIGIN is still the current menu, so a count of zero means its
    // handler was passed over, not that the menu changed.
    steps().clear();
    serve_menus();
    EXPECT_EQ(std::count(steps().begin(), steps().end(), "origin"), 0);
}

TEST_F(Menus, AHandlersSwitchTakesEffectAfterTheDialogsOfTheSameFrame) {
    recordEverything();
    menu(MENU_GAME);
    static bool leave;
    // Assigned apart from the declaration because a static's initialiser runs only once, while the
    // test may be repeated in one process.
    leave = true;
    menuSetHandler(MENU_GAME, [] {
        note("windows");
        // The request must be made only once. Front-end screens run this same handler as their
        // window pass, so without the flag it would ask for MENU_LOGIN again on every later frame
        // and undo the switch to MENU_ORIGIN below.
        if (leave) start_menu(MENU_LOGIN);
        leave = false;
    });
    menuSetHandler(MENU_LOGIN, [] { note("login"); });
    serve_menus();
    // The handler runs after the point in the frame where requests are applied, so its own request
    // stays pending until the next serve_menus.
    EXPECT_EQ(menuCurrent(), MENU_GAME) << "the request waits";
    EXPECT_EQ(menuRequested(), MENU_LOGIN);
    steps().clear();
    serve_menus();
    EXPECT_EQ(menuCurrent(), MENU_LOGIN);
    EXPECT_EQ(menuPrevious(), MENU_GAME);
    EXPECT_NE(std::find(steps().begin(), steps().end(), "login"), steps().end());

    // A switch asked for by a dialog applies before this frame's handler runs.
    UiStepSlots slots = uiStepSlots();
    // The guard makes the dialog ask only while MENU_LOGIN is current. The dialog step comes
    // before the handlers, so one serve_menus both takes the request and runs the origin handler.
    slots.dialogDisplay = [] {
        if (menuCurrent() == MENU_LOGIN) start_menu(MENU_ORIGIN);
    };
    uiSetStepSlots(slots);
    menuSetHandler(MENU_ORIGIN, [] { note("origin"); });
    steps().clear();
    serve_menus();
    EXPECT_EQ(menuCurrent(), MENU_ORIGIN);
    // The path is game, login, origin, yet the previous menu still reads as game and not login.
    EXPECT_EQ(menuPrevious(), MENU_GAME) << "a mid-frame switch leaves the previous menu";
    EXPECT_NE(std::find(steps().begin(), steps().end(), "origin"), steps().end());
    EXPECT_EQ(uiMouseCaptured, 1) << "the click that switched reaches nothing else";
}

TEST_F(Menus, ShellDisabledRefusesSwitchesAndRunsTheGameView) {
    recordEverything();
    // Starts from the installed state so that the recording playerStateStep stays in place beside
    // the new hook.
    UiLowerState lower = uiLowerState();
    lower.shellDisabled = [] { return true; };
    uiSetLowerState(lower);
    start_menu(MENU_ORIGIN);
    // -1 stands for no pending request, so the refused switch leaves nothing for a later frame to
    // pick up.
    EXPECT_EQ(menuRequested(), -1);
    menuSetHandler(MENU_GAME, [] { note("windows"); });
    serve_menus();
    // Nothing here asked for the game view: serve_menus moves to it by itself while the shell is
    // disabled. The count of one below shows that its handler does not run a second time as a
    // window pass.
    EXPECT_EQ(menuCurrent(), MENU_GAME);
    EXPECT_EQ(std::count(steps().begin(), steps().end(), "windows"), 1);
}

TEST_F(Menus, EventQueueHoldsFrontEndSwitchesAndTheGameIsEnteredAtOnce) {
    static bool waiting;
    waiting = true;
    UiHudHooks hud;
    hud.eventQueueWaiting = [] { return waiting; };
    uiSetHudHooks(hud);
    start_menu(MENU_ORIGIN);
    // The origin request is dropped, not stored, while the queue waits. The game request that
    // follows does not change the current menu either.
    EXPECT_EQ(menuRequested(), -1);
    start_menu(MENU_GAME);
    EXPECT_EQ(menuCurrent(), MENU_LOGIN);
    waiting = false;
    // The chosen character's map link is up (no new character waits): the game view is
    // current at once, the request follows.
    start_menu(MENU_GAME);
    // No serve_menus is called in this test, so the change of the current menu happens inside
    // start_menu itself. Other menus wait for the next frame.
    EXPECT_EQ(menuCurrent(), MENU_GAME);
    EXPECT_EQ(menuRequested(), MENU_GAME);
}

TEST_F(Menus, MenuIdsOutsideTheTableAreRefusedAndReported) {
    vtrtest::ErrorCapture errors;
    for (int id : {-1, 31, 1000}) {
        // Cleared for each id so that the message found below belongs to this id and not to an
        // earlier one.
        errors.clear();
        start_menu(id);
        EXPECT_EQ(menuRequested(), -1) << id;
        EXPECT_TRUE(errors.saw("no menu " + std::to_string(id))) << id;
    }
    // Both table accessors check the id: setting a handler answers false, and looking one up gives
    // null without reading outside the table.
    EXPECT_FALSE(menuSetHandler(31, [] {}));
    EXPECT_EQ(menuHandler(-5), nullptr);
}

TEST_F(Menus, EveryMenuSwitchDropsFocusAndClearsEffects) {
    recordEverything();
    static int lost;
    lost = 0;
    int widget = 0;
    // The comma expression counts the call and then returns 1, so the count below shows that the
    // holder is told exactly once. The address of the local int serves only as the holder's
    // identity.
    uiTakeFocus(&widget, 0, [](void*, void*) { return ++lost, 1; }, __FILE__, __func__, __LINE__);
    start_menu(MENU_ORIGIN);
    EXPECT_TRUE(uiFocusIsFree());
    EXPECT_EQ(lost, 1);
    // The effects are cleared inside start_menu, before any frame has run.
    EXPECT_EQ(std::count(steps().begin(), steps().end(), "fxClear"), 1);
}

TEST_F(Menus, ReturnToGameMayBeRefusedByTheFocusHolder) {
    menu(MENU_ORIGIN);
    int widget = 0;
    uiTakeFocus(&widget, 0, &uiFocusRefuse, __FILE__, __func__, __LINE__);
    // start_menu drops focus however the holder answers; the refusal counts only in the
    // give-up that follows, which finds focus already free and records nothing.
    returnToGame();
    EXPECT_TRUE(uiFocusIsFree());

    // Asked directly, without a menu switch in front, the refusal does count: the give-up answers
    // 0 and the holder keeps focus. uiReleaseFocus then frees it without asking, ready for the
    // next holder.
    uiTakeFocus(&widget, 0, &uiFocusRefuse, __FILE__, __func__, __LINE__);
    EXPECT_EQ(uiGiveUpFocus(__FILE__, "returnToGame", __LINE__), 0);
    EXPECT_TRUE(uiHasFocus(&widget));
    uiReleaseFocus();
    // A holder with a null callback cannot refuse, so the give-up answers 1 and the record keeps
    // the function name that was passed in.
    uiTakeFocus(&widget, 0, nullptr, __FILE__, __func__, __LINE__);
    EXPECT_EQ(uiGiveUpFocus(__FILE__, "returnToGame", __LINE__), 1);
    EXPECT_STREQ(uiFocusRecord().function, "returnToGame");
}

TEST_F(Menus, GameViewNoticesByLinkAndSync) {
    recordEverything();
    // Static so that the capture-free hooks can read them; the loop sets both before each frame.
    static bool notSyncing, notPredicting;
    UiLowerState lower = uiLowerState();
    lower.notSyncing = [] { return notSyncing; };
    lower.notPredicting = [] { return notPredicting; };
    uiSetLowerState(lower);
    menu(MENU_GAME);
    struct {
        bool syncOff, predictOff;
        const char* notice;
    } cases[] = {{true, false, "not syncing to server"},
                 {true, true, "not predicting movement or syncing to server"},
                 {false, true, "not predicting movement"},
                 {false, false, nullptr}};
    for (const auto& c : cases) {
        notSyncing = c.syncOff;
        notPredicting = c.predictOff;
        steps().clear();
        serve_menus();
        // Steps are compared as whole strings. The combined notice is therefore a line of its own
        // and does not count as "not predicting movement", although it contains similar words.
        const bool shown = c.notice && std::find(steps().begin(), steps().end(), c.notice) != steps().end();
        EXPECT_EQ(shown, c.notice != nullptr) << (c.notice ? c.notice : "none");
        // When both links are off, one combined line must replace the two single ones, so neither
        // short notice may appear beside it. With both links on, neither may appear at all.
        for (const char* n : {"not syncing to server", "not predicting movement"}) {
            if (!c.notice || std::string(n) != c.notice) {
                EXPECT_EQ(std::find(steps().begin(), steps().end(), n), steps().end());
            }
        }
    }
}

TEST_F(Menus, MenuMusicPlaysOnTheCreationPagesOnly) {
    recordEverything();
    struct {
        int menu;
        bool music;
    } cases[] = {{MENU_ORIGIN, true},   {MENU_POWER, true},       {MENU_REDIRECT, true},  {MENU_COSTUME, true},
                 {MENU_REGISTER, true}, {MENU_POWER_CUST, true},  {MENU_LOGIN, false},    {MENU_TAILOR, false},
                 {MENU_GAME, false},    {MENU_WEB_BROWSER, false}};
    for (const auto& c : cases) {
        menu(c.menu);
        // Cleared after the switch, so the count covers one frame: the music step must ask for the
        // track exactly once on a page that has music.
        steps().clear();
        serve_menus();
        EXPECT_EQ(std::count(steps().begin(), steps().end(), kMenuMusic), c.music ? 1 : 0) << menuGetName(c.menu);
    }
}

// An alternate entity standing in keeps the music off the body and costume pages; a cut-scene's
// music plays where no menu music does.
TEST_F(Menus, MenuMusicFollowsTheAlternateEntityAndTheCutscene) {
    recordEverything();
    static bool alternate;
    UiLowerState lower = uiLowerState();
    lower.alternateSelected = [] { return alternate; };
    uiSetLowerState(lower);
    struct {
        int menu;
        bool alternate;
        bool music;
    } cases[] = {{MENU_BODY, false, true},    {MENU_BODY, true, false},     {MENU_COSTUME, false, true},
                 {MENU_COSTUME, true, false}, {MENU_SAVECOSTUME, true, false}, {MENU_ORIGIN, true, true},
                 {MENU_REGISTER, true, true}};
    for (const auto& c : cases) {
        // The hook reads this static when it is called, so it is set before the menu switch and
        // the frame.
        alternate = c.alternate;
        menu(c.menu);
        steps().clear();
        serve_menus();
        EXPECT_EQ(std::count(steps().begin(), steps().end(), kMenuMusic), c.music ? 1 : 0)
            << menuGetName(c.menu) << (c.alternate ? " with an alternate" : "");
    }
}

// The developer notices of the game view: an override entity in control (modded or watched),
// and entity placement.
TEST_F(Menus, DeveloperNoticesOfTheGameView) {
    recordEverything();
    // Static because the capture-free hook hands out its address.
    static Entity stand{};
    static bool present, takesInput;
    UiLowerState lower = uiLowerState();
    lower.overrideEntity = [] { return present ? &stand : nullptr; };
    lower.overrideTakesInput = [] { return takesInput; };
    uiSetLowerState(lower);
    // g_gameVars is shared by the whole process, so the old value is kept here and put back at the
    // end for the tests that follow.
    const int placing = g_gameVars.placeentity;
    menu(MENU_GAME);
    struct {
        bool present, takesInput, placing;
        std::vector<std::string> lines;
    } cases[] = {{false, false, false, {}},
                 {true, true, false, {"ModdingPlayer", "ReleasePlayer"}},
                 {true, false, false, {"WatchingPlayer", "ReleasePlayer"}},
                 {false, false, true, {"Entplacement", "placeentity"}}};
    for (const auto& c : cases) {
        present = c.present;
        takesInput = c.takesInput;
        g_gameVars.placeentity = c.placing;
        steps().clear();
        serve_menus();
        // Only the developer keys are picked out, in the order in which they were printed. The
        // comparison thus checks both their presence and their order while it ignores the frame's
        // other steps.
        std::vector<std::string> shown;
        for (const std::string& line : steps())
            for (const char* key : {"ModdingPlayer", "WatchingPlayer", "ReleasePlayer", "Entplacement", "placeentity"})
                if (line == key) shown.push_back(line);
        EXPECT_EQ(shown, c.lines);
    }
    g_gameVars.placeentity = placing;
}

// "mc" shows the mouse in window pixels and in reference units.
TEST_F(Menus, MouseCoordinatesDisplay) {
    recordEverything();
    // Twice the 1024 x 768 reference in both directions, so the cursor at 300, 150 must read 150,
    // 75 in reference units.
    setWindow(2048, 1536);
    menu(MENU_ORIGIN);
    const int mc = g_gameVars.mc;
    g_gameVars.mc = 1;
    // Starts from devices that report nothing, so the cursor position is the only input. The
    // devices are set before inpInit, and inpUpdate must run before the frame for the position to
    // be current.
    InputDevices devices = vtrtest::kQuietInputDevices;
    devices.cursorPosition = [](int* x, int* y) {
        *x = 300;
        *y = 150;
    };
    inpSetDevices(&devices);
    ASSERT_EQ(inpInit(), 0);
    inpUpdate();
    // Drops any earlier debug text so that the buffer holds only the lines of the frame below.
    debugTextClear();
    serve_menus();
    inpShutdown();
    // The devices struct is a local of this test, so it is taken out before it goes out of scope.
    inpSetDevices(nullptr);
    g_gameVars.mc = mc;
    std::vector<std::string> lines;
    // An entry holds an offset into one shared text buffer, not a pointer of its own.
    for (int i = 0; i < debugTextCount(); ++i) lines.push_back(debugTextBuffer() + debugTextEntries()[i].textOffset);
    EXPECT_EQ(lines, (std::vector<std::string>{"left 0", "scaled 150.00, 75.00", "screen 300, 150"}));
}

TEST_F(Menus, UniformScaleOnLoginRegisterLaunchAndLoading) {
    // The login menu is uniform in state 0 but not in states 5 and 6, and the register menu only
    // during a launch. A loading depth of 2 makes the scale uniform whatever the menu: login state
    // 6 is false without it and true with it.
    struct {
        int menu, loginState;
        bool launch;
        int loading;
        bool uniform;
    } cases[] = {{MENU_LOGIN, 0, false, 0, true},    {MENU_LOGIN, 5, false, 0, false}, {MENU_LOGIN, 6, false, 0, false},
                 {MENU_REGISTER, 0, false, 0, false}, {MENU_REGISTER, 0, true, 0, true}, {MENU_ORIGIN, 0, false, 0, false},
                 {MENU_GAME, 0, false, 2, true},     {MENU_LOGIN, 6, false, 2, true}};
    for (const auto& c : cases) {
        menu(c.menu);
        flags().loginState = c.loginState;
        flags().charSelectLaunch = c.launch;
        loading(c.loading);
        EXPECT_EQ(menuUsesUniformScale(), c.uniform) << menuGetName(c.menu) << " state " << c.loginState;
    }
}

TEST_F(Menus, ShellMenuActive) {
    EXPECT_TRUE(shellMenuActive());
    menu(MENU_GAME);
    // The flags build on each other from here. In the game view, offscreen drawing alone counts as
    // a shell menu; with the cut-scene flag added the answer is false again, so the cut-scene wins
    // over offscreen.
    EXPECT_FALSE(shellMenuActive());
    flags().offscreen = true;
    EXPECT_TRUE(shellMenuActive());
    flags().cutscene = true;
    EXPECT_FALSE(shellMenuActive());
    menuClear();
    EXPECT_EQ(menuCurrent(), -1);
    serve_menus();  // no current menu: no handler, nothing breaks
}

TEST(HoverScale, GrowsTheNewestAndShrinksTheOthers) {
    HoverScale h;
    hoverScaleInit(&h);
    // The slot starts non-zero on purpose: hoverScaleGet writes the item's index only into a
    // variable that is not zero already, so the 0 read back below is a real answer.
    int a = 0, b = 0, slot = 1;
    hoverScaleUpdate(&h, &a);
    EXPECT_FLOAT_EQ(hoverScaleGet(&h, &slot, &a), 1.1f);
    EXPECT_EQ(slot, 0);
    hoverScaleUpdate(&h, &a);
    EXPECT_FLOAT_EQ(hoverScaleGet(&h, nullptr, &a), 1.1f) << "kept within maxScale";
    // The new item takes index 0 and pushes the first one to index 1. One update is enough to
    // bring the first from 1.1 back to 1.0.
    hoverScaleUpdate(&h, &b);
    slot = 1;
    EXPECT_FLOAT_EQ(hoverScaleGet(&h, &slot, &b), 1.1f);
    EXPECT_EQ(slot, 0);
    slot = 3;
    EXPECT_NEAR(hoverScaleGet(&h, &slot, &a), 1.0f, 1e-6);
    EXPECT_EQ(slot, 1);
    slot = 0;
    hoverScaleGet(&h, &slot, &a);
    EXPECT_EQ(slot, 0) << "a zero slot variable is left alone";
    // An item that was never hovered has the neutral scale 1, and so does any item when the
    // tracker is null.
    int unused = 0;
    EXPECT_EQ(hoverScaleGet(&h, &slot, &unused), 1.0f);
    EXPECT_EQ(hoverScaleGet(nullptr, nullptr, &a), 1.0f);
}

// Through the program's install sequence: the shell's frame reaches serve_menus, which runs
// the current menu's handler, and pop-up help draws through the sprite layer.
TEST_F(Menus, TheProgramsInstallsReachTheFrameStep) {
    ASSERT_TRUE(vtrSubsystemInterface);
    appInstallProgram();
    // Set after the program's installs, so that they cannot replace this handler.
    menuSetHandler(MENU_GAME, [] { note("windows"); });
    menu(MENU_GAME);
    EXPECT_TRUE(svcUi().gameViewActive());
    EXPECT_FALSE(svcUi().registerMenuActive());
    svcUi().serveMenus();
    EXPECT_EQ(std::count(steps().begin(), steps().end(), "windows"), 1);
    EXPECT_EQ(commPlayerCmdServices().currentMenu(), MENU_GAME);
    commGameCmdServices().startMenu(MENU_SUPER_REG);
    // startMenu only files the request; this second frame makes the registration menu current,
    // which the next check depends on.
    svcUi().serveMenus();
    EXPECT_TRUE(commGameCmdServices().sgRegistrationMenu());
    commMapServices().menuClear();
    EXPECT_EQ(menuCurrent(), -1);

    // The graphics frame places its 2-D viewport by the reference screen's letterbox.
    setWindow(1920, 1080);
    menu(MENU_LOGIN);
    // The vertical offset starts at -1 so that the 0 expected below must have been written by the
    // hook.
    float xs = 0, ys = 0, xoff = 0, yoff = -1;
    ASSERT_NE(gfxUpperHooks().calcScreenScaleOffset, nullptr);
    gfxUpperHooks().calcScreenScaleOffset(&xs, &ys, &xoff, &yoff);
    // The smaller ratio wins: 1080 / 768 = 1.40625 against 1920 / 1024 = 1.875. The reference
    // screen is then 1024 x 1.40625 = 1440 pixels wide, which leaves (1920 - 1440) / 2 = 240 on
    // each side.
    EXPECT_FLOAT_EQ(xs, 1.40625f);
    EXPECT_FLOAT_EQ(xoff, 240);
    EXPECT_EQ(yoff, 0);
}

}  // namespace
