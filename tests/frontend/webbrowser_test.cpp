// The browser over a scripted engine: opening once, the engine's events, mouse and keys over the
// page (wheel steps of 120, the scan-code table, Ctrl with C, V and X as actions), focus taken
// and dropped, ticks of 100 and 25, the cursor, drawing only a rendered page, and the program's
// installs (the url command, the support commands, the web window, the browser menu).
#include "frontend/webbrowser.h"

#include "../ui/artfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "app/input.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/subsystems.h"
#include "file/conprint.h"
#include "frontend/fakewebengine.h"
#include "frontend/login.h"
#include "frontend/weblinks.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/playercmds.h"
#include "support/packetcopy.h"
#include "ui/sprite.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"

extern "C" const bool vtrSubsystemFrontend;

using webtest::FakeWeb;

namespace {

std::vector<std::string> g_console;

std::vector<std::string> only(const std::vector<std::string>& calls, const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

class WebBrowser : public uitest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        FakeWeb::get().reset();
        webBrowserSetEngine(&webtest::fakeWebEngine());
        webBrowserReset();
        webLinksReset();
        g_console.clear();
        conSetLinePrinter([](const char* line) { g_console.push_back(line); });
        g_startupAccessLevel = 1;
        inpClear();
        commNewInputPacket();
    }
    void TearDown() override {
        webBrowserReset();
        webBrowserSetEngine(nullptr);
        webLinksReset();
        conSetLinePrinter(nullptr);
        g_startupAccessLevel = 0;
        inpClear();
        commFreeInputPacket();
        ArtFixture::TearDown();
    }
    // The menu-sized page at (26, 50): page pixels are reference units less the corner.
    static void openPage() {
        webBrowserOpen(kWebMenuHeight, kWebMenuWidth, 0, 0, kWebMenuHeight, kWebMenuWidth);
        webBrowserPlace(kWebMenuX, kWebMenuY, kWebMenuZ);
        FakeWeb::get().take();
    }
    static void mouse(int x, int y, int left = kMouseNone, int right = kMouseNone) {
        const MouseEvent events[1] = {{x, y, 0, left, 0, right}};
        const bool any = left != kMouseNone || right != kMouseNone;
        mouseSetFrameForTests(any ? events : nullptr, any ? 1 : 0, x, y);
        uiMouseCaptured = 0;
    }
    static bool logged(const std::string& text) {
        return std::any_of(g_console.begin(), g_console.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

// Opening twice keeps the first browser; the engine starts once.
TEST_F(WebBrowser, OpeningTwiceKeepsTheFirstBrowser) {
    webBrowserOpen(601, 801, 43, 7, 600, 800);
    webBrowserOpen(653, 969, 0, 0, 653, 969);
    EXPECT_EQ(FakeWeb::get().take(), (std::vector<std::string>{"init en", "create 801 601", "activate"}));
    EXPECT_TRUE(webBrowserState().open);
    EXPECT_EQ(webBrowserState().width, 801);
    EXPECT_EQ(webBrowserState().left, 7);
    EXPECT_TRUE(webBrowserOwnsFocus());
    EXPECT_EQ(FakeWeb::get().policyHosts, ".vtr.example");
}

TEST_F(WebBrowser, NoEngineLeavesTheBrowserClosed) {
    FakeWeb::get().available = false;
    webBrowserOpen(601, 801, 43, 7, 600, 800);
    EXPECT_FALSE(webBrowserState().open);
    webBrowserHandleInput();
    webBrowserDraw();
    EXPECT_EQ(FakeWeb::get().take(), std::vector<std::string>{"init en"});
}

// Events 0-4, 7 and 10; the others change nothing. The partner always answers 1.
TEST_F(WebBrowser, EngineEventsUpdateThePage) {
    openPage();
    const FakeWeb& web = FakeWeb::get();
    EXPECT_EQ(web.fire(kWebLoadStarted, "https://www.vtr.example/"), 1);
    EXPECT_EQ(webBrowserState().progress, 0);
    EXPECT_TRUE(logged(" loadStarted:"));
    web.fire(kWebProgress, "", 40);
    EXPECT_EQ(webBrowserState().progress, 40);
    EXPECT_TRUE(webBrowserBusy());
    web.fire(kWebLoadFinished, "HTTPS://www.vtr.example/", 1);
    EXPECT_TRUE(webBrowserState().secure);
    EXPECT_EQ(webBrowserState().progress, 100);
    EXPECT_FALSE(webBrowserBusy());
    EXPECT_TRUE(logged(" loadFinished: HTTPS://www.vtr.example/"));
    // A cancelled load says so and still ends the progress.
    web.fire(kWebLoadStarted);
    web.fire(kWebLoadFinished, "http://plain.vtr.example/", 0);
    EXPECT_TRUE(logged(" loadFinished: *canceled* http://plain.vtr.example/"));
    EXPECT_FALSE(webBrowserState().secure);
    EXPECT_EQ(webBrowserState().progress, 100);
    web.fire(kWebLinkHover, "", 0, "https://www.vtr.example/next");
    EXPECT_TRUE(webBrowserState().overLink);
    web.fire(kWebLinkHover, "", 0, "");
    EXPECT_FALSE(webBrowserState().overLink);
    web.fire(kWebCursor, "", kWebCursorHand);
    EXPECT_EQ(webBrowserState().cursorKind, kWebCursorHand);
    EXPECT_FALSE(webBrowserState().dirty);
    web.fire(kWebPageChanged);
    EXPECT_TRUE(webBrowserState().dirty);
    EXPECT_EQ(web.fire(5, "", 99), 1);
    EXPECT_EQ(webBrowserState().progress, 100);

    commNewInputPacket();
    web.fire(kWebFeatureOpened, "", 300);
    Packet* p = vtrtest::receivedCopy(commInputPacket());
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_NEW_FEATURE_OPEN));
    EXPECT_EQ(pktGetBitsAuto(p), 300u);
    pktFree(p);
}

// A rendered page is copied once per change and drawn with the page rectangle's fractions.
TEST_F(WebBrowser, OnlyARenderedPageIsDrawn) {
    webBrowserOpen(601, 801, 43, 7, 600, 800);
    webBrowserPlace(100, 200, 5);
    FakeWeb::get().take();
    spriteListReset();
    webBrowserDraw();
    EXPECT_EQ(spriteListCount(), 0) << "nothing rendered yet";
    FakeWeb::get().fire(kWebPageChanged);
    FakeWeb::get().hasPixels = false;
    webBrowserDraw();
    EXPECT_EQ(spriteListCount(), 0);
    EXPECT_FALSE(webBrowserState().dirty);
    FakeWeb::get().hasPixels = true;
    FakeWeb::get().fire(kWebPageChanged);
    webBrowserDraw();
    webBrowserDraw();
    EXPECT_EQ(only(FakeWeb::get().take(), "render").size(), 2u);
    ASSERT_EQ(spriteListCount(), 2);
    const SpriteRecord& s = *spriteListGet(0);
    EXPECT_FLOAT_EQ(s.uMin, 7.0f / 801);
    EXPECT_FLOAT_EQ(s.uMax, 800.0f / 801);
    EXPECT_FLOAT_EQ(s.vMin, 43.0f / 601);
    EXPECT_FLOAT_EQ(s.vMax, 600.0f / 601);
}

// Over the page: moves only when the mouse moved, presses take the focus, the wheel is 120 a
// notch. Outside: any press drops the focus; the next press on the page takes it back.
TEST_F(WebBrowser, MouseOverThePage) {
    openPage();
    mouse(126, 150);
    webBrowserHandleInput();
    mouse(126, 150, kMouseDown);
    webBrowserHandleInput();
    mouse(126, 150, kMouseUp);
    webBrowserHandleInput();
    mouse(130, 160, kMouseNone, kMouseDown);
    webBrowserHandleInput();
    mouse(130, 160, kMouseNone, kMouseUp);
    mouseSetWheelForTests(-2);
    webBrowserHandleInput();
    mouseSetWheelForTests(0);
    const auto calls = FakeWeb::get().take();
    EXPECT_EQ(only(calls, "mouse"), (std::vector<std::string>{"mouse 0 100 100", "mouse 4 100 100",
                                                              "mouse 5 100 100", "mouse 0 104 110",
                                                              "mouse 1 104 110", "mouse 2 104 110"}));
    EXPECT_EQ(only(calls, "wheel"), std::vector<std::string>{"wheel -240 104 110"});
    EXPECT_TRUE(webBrowserState().mouseInside);

    mouse(5, 5, kMouseDown);
    webBrowserHandleInput();
    EXPECT_FALSE(webBrowserOwnsFocus());
    EXPECT_FALSE(webBrowserState().mouseInside);
    auto outside = FakeWeb::get().take();
    EXPECT_TRUE(only(outside, "mouse").empty());
    EXPECT_EQ(only(outside, "deactivate").size(), 1u);
    EXPECT_EQ(only(outside, "tick"), std::vector<std::string>{"tick_inactive 25"});

    mouse(126, 150, kMouseDown);
    webBrowserHandleInput();
    EXPECT_TRUE(webBrowserOwnsFocus());
    auto back = FakeWeb::get().take();
    EXPECT_EQ(only(back, "activate").size(), 1u);
    EXPECT_EQ(only(back, "tick"), std::vector<std::string>{"tick 100"});
}

// The frame's key records: Ctrl with C, V or X are actions and not keys; keys by the table;
// characters as they are; modifiers Ctrl 2, Alt 4, Shift 1.
TEST_F(WebBrowser, KeysGoToTheFocusedPage) {
    openPage();
    struct Case {
        int type, code, mods;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {kInpTextKey, INP_C, kInpModCtrl, "action 5"},
        {kInpTextKey, INP_V, kInpModCtrl, "action 6"},
        {kInpTextKey, INP_X, kInpModCtrl, "action 4"},
        {kInpTextKey, INP_C, 0, "key 1 -1 0"},
        {kInpTextKey, 1, 0, "key 1 113 0"},
        {kInpTextKey, 14, 0, "key 1 114 0"},
        {kInpTextKey, 15, kInpModShift, "key 1 110 1"},
        {kInpTextKey, 28, 0, "key 1 111 0"},
        {kInpTextKey, 59, 0, "key 1 1 0"},
        {kInpTextKey, 68, 0, "key 1 10 0"},
        {kInpTextKey, 87, 0, "key 1 11 0"},
        {kInpTextKey, 88, 0, "key 1 12 0"},
        {kInpTextKey, 156, 0, "key 1 112 0"},
        {kInpTextKey, 199, 0, "key 1 106 0"},
        {kInpTextKey, 200, 0, "key 1 101 0"},
        {kInpTextKey, 201, 0, "key 1 104 0"},
        {kInpTextKey, 203, kInpModAlt, "key 1 100 4"},
        {kInpTextKey, 205, 0, "key 1 102 0"},
        {kInpTextKey, 207, 0, "key 1 107 0"},
        {kInpTextKey, 208, 0, "key 1 103 0"},
        {kInpTextKey, 209, 0, "key 1 105 0"},
        {kInpTextKey, 210, 0, "key 1 108 0"},
        {kInpTextKey, 211, kInpModCtrl | kInpModAlt | kInpModShift, "key 1 109 7"},
        {kInpTextKey, 69, 0, "key 1 -1 0"},
        {kInpTextChar, 'q', kInpModShift, "key 0 113 1"},
    };
    for (const Case& c : cases) {
        inpClear();
        inpAddText(c.code, c.type, c.mods);
        mouse(5, 5);
        webBrowserHandleInput();
        const auto calls = FakeWeb::get().take();
        std::vector<std::string> sent;
        for (const std::string& call : calls)
            if (call.rfind("key", 0) == 0 || call.rfind("action", 0) == 0) sent.push_back(call);
        EXPECT_EQ(sent, std::vector<std::string>{c.expected}) << c.type << " " << c.code;
        EXPECT_EQ(only(calls, "tick"), std::vector<std::string>{"tick 100"});
    }
    // Without the focus no key reaches the page.
    webBrowserReleaseFocus();
    inpClear();
    inpAddText('a', kInpTextChar, 0);
    webBrowserHandleInput();
    EXPECT_TRUE(only(FakeWeb::get().take(), "key").empty());
}

TEST_F(WebBrowser, CursorFollowsThePage) {
    openPage();
    const FakeWeb& web = FakeWeb::get();
    mouse(5, 5);
    webBrowserHandleInput();
    EXPECT_STREQ(webBrowserCursor(), "cursor_select.tga");
    mouse(126, 150);
    webBrowserHandleInput();
    EXPECT_STREQ(webBrowserCursor(), "cursor_wait.tga") << "loading below 75";
    web.fire(kWebProgress, "", 75);
    EXPECT_STREQ(webBrowserCursor(), "cursor_select.tga");
    for (auto [kind, image] : std::vector<std::pair<int, const char*>>{
             {1, "cursor_wait.tga"}, {5, "cursor_wait.tga"}, {3, "cursor_point.tga"}, {2, "cursor_select.tga"}}) {
        web.fire(kWebCursor, "", kind);
        EXPECT_STREQ(webBrowserCursor(), image) << kind;
    }
    web.fire(kWebLinkHover, "", 0, "https://www.vtr.example/");
    EXPECT_STREQ(webBrowserCursor(), "cursor_point.tga");
}

// Blank addresses only warn; the home page is the web home page whatever Shift says; shutdown
// ticks 200 and lets go of everything.
TEST_F(WebBrowser, NavigationAndShutdown) {
    openPage();
    webBrowserGoto("");
    webBrowserGoto(nullptr);
    EXPECT_TRUE(logged("browser: *warning* - goto requested on a blank url!"));
    webBrowserHome();
    EXPECT_EQ(only(FakeWeb::get().take(), "goto"), std::vector<std::string>{"goto https://www.vtr.example/"});
    webBrowserShutdown();
    EXPECT_EQ(FakeWeb::get().take(), (std::vector<std::string>{"deactivate", "destroy", "tick 200"}));
    EXPECT_FALSE(webBrowserState().open);
    EXPECT_FALSE(webBrowserOwnsFocus());
    EXPECT_EQ(webBrowserState().texture, nullptr);
}

// The program's installs: the console's "url" opens the web window in the game, then navigates
// the open page; the map server's support commands open the support pages; the browser menu
// opens its page and the login screen's lost connection closes it.
class WebBrowserInstalled : public WebBrowser {
protected:
    void SetUp() override {
        WebBrowser::SetUp();
        ASSERT_TRUE(vtrSubsystemFrontend);
        appInstallProgram();
        // The subsystems install once per process, and a fixture that ran before may have reset
        // the tables since: the browser's own installs are made again.
        webBrowserInstall();
        webBrowserSetEngine(&webtest::fakeWebEngine());
        gameCmdsInstall();  // as the map link does when it connects
        WebConfig c;
        c.base = "https://www.vtr.example";
        c.templates[kWebLinkSupport] = "/support";
        c.userIdPrefix = "vtr";
        webSetConfig(c);
    }
};

TEST_F(WebBrowserInstalled, ConsoleAndServerOpenPages) {
    menu(MENU_GAME);
    windowInitAll(true);
    playerCall(&PlayerCmdServices::browserOpenUrl, "https://www.vtr.example/a");
    EXPECT_TRUE(webBrowserState().open);
    EXPECT_EQ(windowGetMode(kWebWindow), kWdwGrowing);
    playerCall(&PlayerCmdServices::browserOpenUrl, "https://www.vtr.example/b");
    EXPECT_EQ(only(FakeWeb::get().take(), "goto"),
              (std::vector<std::string>{"goto https://www.vtr.example/a", "goto https://www.vtr.example/b"}));
    EXPECT_TRUE(svcFrontend().webBrowserBusy());

    Packet* kb = pktCreate(__FILE__, __LINE__);
    pktSendBitsAuto(kb, 12);
    bsChangeMode(&kb->stream, kBsModeRead);
    commGameCmdHandler(SERVER_SUPPORT_KB)(kb, SERVER_SUPPORT_KB);
    pktFree(kb);
    Packet* home = pktCreate(__FILE__, __LINE__);
    bsChangeMode(&home->stream, kBsModeRead);
    commGameCmdHandler(SERVER_SUPPORT_HOME)(home, SERVER_SUPPORT_HOME);
    pktFree(home);
    EXPECT_EQ(only(FakeWeb::get().take(), "goto"),
              (std::vector<std::string>{
                  "goto https://www.vtr.example/support?userid=vtr.0&sn=&lang=en&digest=#/en/answers/kbdetail/a_id/12",
                  "goto https://www.vtr.example/support?userid=vtr.0&sn=&lang=en&digest="}));

    // The web window draws the page 7 right of and 43 below its corner.
    float x = 0, y = 0, z = 0, w = 0, h = 0, sc = 1;
    uint32_t colour = 0, back = 0;
    windowSetMode(kWebWindow, kWdwOpen);
    ASSERT_TRUE(windowGetDims(kWebWindow, &x, &y, &z, &w, &h, &sc, &colour, &back));
    webBrowserWindow();
    EXPECT_FLOAT_EQ(webBrowserState().x, x + 7);
    EXPECT_FLOAT_EQ(webBrowserState().y, y + 43);

    // The data fetch of the console command reaches the engine only for trusted pages.
    playerCall(&PlayerCmdServices::webGetResetData, "https://www.vtr.example/data", [](int, const char*) {});
    playerCall(&PlayerCmdServices::webGetResetData, "http://evil.test/data", [](int, const char*) {});
    EXPECT_EQ(only(FakeWeb::get().take(), "fetch"), std::vector<std::string>{"fetch https://www.vtr.example/data"});
    EXPECT_TRUE(playerCall(&PlayerCmdServices::webBrowserStarted));
}

// A data fetch made with no page open is answered on a later tick: the frame loop's idle step
// ticks the started engine until a page opens, which then ticks through its own input step.
TEST_F(WebBrowserInstalled, TheFrameTicksTheEngineWhileNoPageIsOpen) {
    svcFrontend().webBrowserIdle();
    EXPECT_TRUE(FakeWeb::get().take().empty()) << "no engine started yet";
    WebConfig c = webConfig();
    c.templates[kWebLinkResetData] = "/features/data";
    webSetConfig(c);
    ASSERT_TRUE(webGetResetData([](int, const char*) {}));
    EXPECT_EQ(only(FakeWeb::get().take(), "fetch").size(), 1u);
    svcFrontend().webBrowserIdle();
    svcFrontend().webBrowserIdle();
    EXPECT_EQ(FakeWeb::get().take(), (std::vector<std::string>{"tick_inactive 5", "tick_inactive 5"}));
    openPage();
    svcFrontend().webBrowserIdle();
    EXPECT_TRUE(FakeWeb::get().take().empty());
    webBrowserShutdown();
    FakeWeb::get().take();
    svcFrontend().webBrowserIdle();
    EXPECT_EQ(FakeWeb::get().take(), std::vector<std::string>{"tick_inactive 5"});
}

TEST_F(WebBrowserInstalled, TheBrowserMenuReturnsWhereItCameFrom) {
    menu(MENU_GAME);
    webBrowserInstall();  // the menu reset above forgot the handlers
    start_menu(MENU_WEB_BROWSER);
    serveSwitchOnly();
    ASSERT_EQ(menuCurrent(), MENU_WEB_BROWSER);
    ASSERT_NE(menuHandler(MENU_WEB_BROWSER), nullptr);
    menuHandler(MENU_WEB_BROWSER)();
    EXPECT_TRUE(webBrowserState().open);
    EXPECT_EQ(webBrowserState().width, kWebMenuWidth);
    EXPECT_FLOAT_EQ(webBrowserState().z, kWebMenuZ);
    const auto ticks = only(FakeWeb::get().take(), "tick");
    EXPECT_FALSE(ticks.empty());
    for (const std::string& t : ticks) EXPECT_EQ(t, "tick 100") << "a focused page each frame";
    // The login screen's lost connection closes the browser.
    loginStepHooks().webBrowserClose();
    EXPECT_FALSE(webBrowserState().open);
}

}  // namespace
