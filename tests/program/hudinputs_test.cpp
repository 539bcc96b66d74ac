// HUD windows that the map server's messages open and the player's clicks drive, through the
// link, the mouse and the frame's window pass: the combat numbers (the server's open bit and
// viewed entity, a category header, the clear button), the zone event window (the script's
// widgets, its arrow), the event queue windows (the server's forced queue, the list, Join) and
// the web pages the server asks for (the token, the support article, the page's challenge, the
// mouse and keys on the page), and the enhancement rows of a power hovered on the management
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "app/input.h"
#include "app/window.h"
#include "character/attribnames.h"
#include "character/boost.h"
#include "character/characcrual.h"
#include "character/experience.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/attribdesc.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "frontend/webbrowser.h"
#include "frontend/weblinks.h"
#include "hud/combatmonitor.h"
#include "hud/combatnumbers.h"
#include "hud/eventqueue.h"
#include "hud/eventqueuewindow.h"
#include "hud/mapfog.h"
#include "hud/mapwindow.h"
#include "hud/waypoints.h"
#include "hud/zonemap.h"
#include "hud/scriptwidgets.h"
#include "hud/zoneevent.h"
#include "protocol/scriptui.h"
#include "system/registry.h"
#include "world/worldreceive.h"
#include "frontend/useroptions.h"
#include "../frontend/fakewebengine.h"
#include "net/packet.h"
#include "program.h"
#include "protocol/mapcmds.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uitooltip.h"

namespace {

using namespace clienttest;

using ownplayer::quietUpdate;

// The game on an 800 x 600 view, with a pointer the test moves and clicks.
class HudInputs : public Program {
protected:
    maptest::MapServer server;
    Entity* me = nullptr;
    size_t seen = 0;
    UiLowerState savedLower{};
    static inline int cursorX = 0, cursorY = 0;
    static inline InputDevices pointer = kDevices;

    void SetUp() override {
        Program::SetUp();
        savedLower = uiLowerState();
        UiLowerState lower = savedLower;
        lower.renderTargetSize = [](int* width, int* height) {
            *width = 800;
            *height = 600;
            return true;
        };
        uiSetLowerState(lower);
        me = enterGame(server);
        ASSERT_NE(me, nullptr);
        pointer.cursorPosition = [](int* px, int* py) {
            *px = cursorX;
            *py = cursorY;
        };
        inpSetDevices(&pointer);
        windowSetForcedSize(800, 600);
        uiArtSetLookup(&flatWhiteArt);  // every piece of art 8 x 8, so that places are known
        linesSince(server, seen);  // what entering the game sent
    }
    void TearDown() override {
        uiArtSetLookup(nullptr);
        windowClearForcedSize();
        inpSetDevices(&kDevices);
        uiSetLowerState(savedLower);
        leave();
        Program::TearDown();
    }
    // One frame of the network step and the shell's windows.
    void show() {
        frame(server);
        serve_menus();
    }
    // Frames until the window is fully open (at most two seconds of them).
    bool showUntilOpen(int id) {
        for (int i = 0; i < 60 && windowGetMode(id) != kWdwOpen; ++i) show();
        show();
        return windowGetMode(id) == kWdwOpen;
    }
    struct Dims {
        float x = 0, y = 0, z = 0, w = 0, h = 0, s = 1;
    };
    static Dims dims(int id) {
        Dims d;
        uint32_t colour = 0, back = 0;
        windowGetDims(id, &d.x, &d.y, &d.z, &d.w, &d.h, &d.s, &colour, &back);
        return d;
    }
    // A click (button 0 left, 1 right) at a point in reference units, in screen pixels, and the
    // frame that takes it.
    void clickAt(float ux, float uy, int button = 0) {
        float px = ux, py = uy;
        scaleToScreenWithOffset(&px, &py);
        const int cx = int(px), cy = int(py);
        Mouse::get().click(cx, cy);
        auto& events = Mouse::get().events;
        events[events.size() - 1].button = events[events.size() - 2].button = button;
        cursorX = cx;
        cursorY = cy;
        show();
    }
};

// ---- The combat numbers

class CombatNumbersInputs : public HudInputs {
protected:
    AttribDescription guard{};
    AttribCategory category{};
    AttribCategory** loaded = nullptr;
    Entity* viewed = nullptr;

    void SetUp() override {
        HudInputs::SetUp();
        guard.pchName = guard.pchDisplayName = "Veraviri_Guard";
        guard.eType = kAttribDescType_Max;
        guard.iOffset = 8;
        category.pchName = "Veraviri_Defences";
        eaPush(&category.ppAttrib, &guard);
        // Whatever the program loaded is put back afterwards.
        attribdesc_Clear(&g_AttribCategoryList);
        loaded = g_AttribCategoryList.ppCategories;
        g_AttribCategoryList.ppCategories = nullptr;
        eaPush(&g_AttribCategoryList.ppCategories, &category);
        attribdesc_BuildIndex(&g_AttribCategoryList);
        combatNumbersSetExpanded(0, false);
        viewed = entCreate();
        viewed->serverId = 91;
        entFromServerId[91] = viewed;
        std::snprintf(viewed->name, sizeof viewed->name, "%s", "Tazuvo");
    }
    void TearDown() override {
        windowSetMode(kWdwCombatNumbers, kWdwClosed);
        entFromServerId[91] = nullptr;
        attribdesc_Clear(&g_AttribCategoryList);
        eaDestroy(&g_AttribCategoryList.ppCategories);
        eaDestroy(&category.ppAttrib);
        g_AttribCategoryList.ppCategories = loaded;
        if (loaded) attribdesc_BuildIndex(&g_AttribCategoryList);
        HudInputs::TearDown();
    }
};

// The server's update opens the window on the viewed entity's values; a click on the category's
// header opens the category, and the clear button's click goes to the server as its command line.
TEST_F(CombatNumbersInputs, TheServersOpenBitShowsTheViewedEntityAndTheClicksReachTheServer) {
    windowSetMode(kWdwCombatNumbers, kWdwClosed);
    server.send(SERVER_UPDATE, [](Packet* p) {
        quietUpdate(p, 6101, [](Packet* q) {
            using namespace ownplayer;
            bits(q, 1, 1);   // an attribute block:
            bits(q, 1, 1);   // open the window,
            bits(q, 1, 1);   // the whole set,
            bits(q, 1, 1);   // of entity 91,
            bits(q, 32, 91);
            pktSendF32(q, 0.25f);  // the one description's value and colour state
            bits(q, 2, 0);
            bits(q, 1, 0);   // no power sources
        });
    });
    ASSERT_TRUE(showUntilOpen(kWdwCombatNumbers));
    EXPECT_EQ(attribdesc_DescribedEntity(), viewed);
    EXPECT_FLOAT_EQ(guard.fVal, 0.25f);

    const Dims d = dims(kWdwCombatNumbers);
    const float header = 20 * d.s;  // the viewed entity's line above the categories
    EXPECT_FALSE(combatNumbersExpanded(0));
    clickAt(d.x + d.w / 2, d.y + header + 10 * d.s + 10 * d.s);
    EXPECT_TRUE(combatNumbersExpanded(0)) << "a click on a closed category's header opens it";
    clickAt(d.x + d.w / 2, d.y + header + 10 * d.s + 10 * d.s);
    EXPECT_FALSE(combatNumbersExpanded(0));

    clickAt(d.x + d.w - 90 * d.s, d.y + 14 * d.s);
    const std::vector<std::string> lines = linesSince(server, seen);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "clearAttributeView"), lines.end())
        << "no client command of that name: the console hands it to the map server";
}

// ---- The zone event window

class ZoneEventInputs : public HudInputs {
protected:
    uint32_t time = 6200;
    int level = 0;
    void SetUp() override {
        HudInputs::SetUp();
        level = me->accessLevel;
        me->accessLevel = 9;  // the command is a developer's
    }
    void TearDown() override {
        cmdParse("script_window 0", 0, 0);
        me->accessLevel = level;
        zoneEventResetForTests();
        windowSetMode(kWdwScriptUi, kWdwClosed);
        HudInputs::TearDown();
    }
    // The map server's update with one script widget added (strings given) or, without strings
    // and type, taken away.
    void widget(int id, int type = 0, std::vector<std::string> strings = {}) {
        server.send(SERVER_UPDATE, [&](Packet* p) {
            quietUpdate(p, time, {}, [&](Packet* q) {
                using namespace ownplayer;
                pack(q, 1, SERVER_SCRIPT_UI);
                pack(q, 1, uint32_t(id));
                bits(q, 1, type != 0);
                if (!type) return;
                pack(q, 1, uint32_t(type));
                bits(q, 1, 0);  // shown
                pack(q, 1, uint32_t(strings.size()));
                for (const std::string& t : strings) str(q, t.c_str());
            });
        });
        time += 8;
    }
};

// Under "script_window 1" the window opens by itself once the script publishes a widget beyond
// its title and header, its arrow switches the view, and it shrinks away when the widget goes.
TEST_F(ZoneEventInputs, TheScriptsWidgetsOpenTheWindowItsArrowSwitchesTheViewAndItClosesWithThem) {
    cmdParse("script_window 1", 0, 0);
    ASSERT_TRUE(scriptUiExpanded());
    widget(1, kScriptWidgetZoneText, {"VeraviriTitle"});
    widget(2, kScriptWidgetZoneText, {"VeraviriHelp", "VeraviriHeader"});
    for (int i = 0; i < 10; ++i) show();
    EXPECT_EQ(windowGetMode(kWdwScriptUi), kWdwClosed) << "a title and a header alone open nothing";

    widget(3, kScriptWidgetZoneText, {"Roreduzaro falls at dusk"});
    ASSERT_TRUE(showUntilOpen(kWdwScriptUi));
    const Dims d = dims(kWdwScriptUi);
    EXPECT_FLOAT_EQ(d.w, 350 * d.s) << "the panel's width";
    ASSERT_TRUE(zoneEventDetailed());
    // The arrow sits at the title line's right end, 5 above the frame (the art here is 8 x 8).
    const float arrowX = d.x + d.w - 20 * d.s, arrowY = d.y - 5 - 8 * d.s;
    clickAt(arrowX + 4 * d.s, arrowY + 4 * d.s);
    EXPECT_FALSE(zoneEventDetailed()) << "the click switches to the compact view";
    clickAt(arrowX + 4 * d.s, arrowY + 4 * d.s);
    EXPECT_TRUE(zoneEventDetailed());

    widget(3);
    for (int i = 0; i < 60 && windowGetMode(kWdwScriptUi) != kWdwClosed; ++i) show();
    EXPECT_EQ(windowGetMode(kWdwScriptUi), kWdwClosed) << "two widgets left: the window shrinks away";
    widget(2);
    widget(1);
    show();
}

// ---- The event queue windows

class EventQueueInputs : public HudInputs {
protected:
    void TearDown() override {
        windowSetMode(kWdwEventQueue, kWdwClosed);
        eventQueueWindowsResetForTests();
        eventQueueResetForTests();
        HudInputs::TearDown();
    }
    std::vector<maptest::ClientCommand> queueCommands() {
        std::vector<maptest::ClientCommand> out;
        for (const maptest::ClientCommand& c : commandsSince(server, seen))
            if (c.id == CLIENTINP_REQUEST_EVENT_LIST || c.id == CLIENTINP_QUEUE_FOR_EVENTS) out.push_back(c);
        return out;
    }
};

// The server's forced queue opens the window, which asks for the list; the list's forced event
// is selected on its tab, and Join sends that event's place in the list.
TEST_F(EventQueueInputs, TheForcedQueueOpensTheListPreselectsItsEventAndJoinSendsIt) {
    windowSetMode(kWdwEventQueue, kWdwClosed);
    server.send(SERVER_UPDATE, [](Packet* p) {
        quietUpdate(p, 6300, {}, [](Packet* q) {
            ownplayer::pack(q, 1, SERVER_FORCE_QUEUE_FOR_EVENT);
            ownplayer::str(q, "veraviri trial");
        });
    });
    ASSERT_TRUE(showUntilOpen(kWdwEventQueue));
    std::vector<maptest::ClientCommand> sent = queueCommands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, CLIENTINP_REQUEST_EVENT_LIST) << "the window's opening asks for a fresh list";

    server.send(SERVER_UPDATE, [](Packet* p) {
        quietUpdate(p, 6308, {}, [](Packet* q) {
            using namespace ownplayer;
            pack(q, 1, SERVER_EVENT_LIST);
            pktSendF32(q, 90);
            autoInt(q, 2);
            for (const char* name : {"Zuvari Raid", "Veraviri Trial"}) {
                bits(q, 1, 1);
                str(q, name);
                autoInt(q, 0);  // the trials' tab
                pktSendF32(q, 60);
                bits(q, 1, 1);  // available
                bits(q, 1, 0);
            }
        });
    });
    for (int i = 0; i < 4; ++i) show();
    ASSERT_EQ(eventQueue().events.size(), 2u);
    EXPECT_FALSE(eventQueue().events[0].selected);
    EXPECT_TRUE(eventQueue().events[1].selected) << "the forced event, named in another case, is toggled on";
    EXPECT_TRUE(eventQueue().forcedEventName.empty());

    const Dims d = dims(kWdwEventQueue);
    clickAt(d.x + d.w / 2, d.y + d.h - 50 * d.s);  // Join
    sent = queueCommands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, CLIENTINP_QUEUE_FOR_EVENTS);
    EXPECT_EQ(sent[0].values, (std::vector<uint32_t>{0, 0, 1})) << "no options, one event: the second of the list";
}

// ---- The map window

class MapWindowInputs : public HudInputs {
protected:
    void SetUp() override {
        HudInputs::SetUp();
        mapFogResetForTests();
        std::snprintf(worldMapState().mapFile, sizeof worldMapState().mapFile, "%s", "maps/Veraviri_Plaza.txt");
        std::snprintf(worldMapState().mapPath, sizeof worldMapState().mapPath, "%s", "maps/Veraviri_Plaza.txt");
        AutomapView& v = automapView();
        setVec3(v.boundsMin, 0, 0, 0);
        setVec3(v.boundsMax, 1024, 100, 1024);
        v.worldWidth = v.worldDepth = 1024;
        v.mapKind = kMapKindOutdoor;
        const Vec3 centre = {512, 0, 512};
        entSetPos(me, centre);
        mapOptionsReset();
        // The map's own picture is 256 square; every other piece of art 8 x 8.
        uiArtSetLookup([](const char* name) {
            static AtlasTex map = [] {
                AtlasTex t{};
                t.width = t.height = 256;
                t.name = "map_Veraviri_Plaza";
                return t;
            }();
            return std::string(name) == map.name ? &map : flatWhiteArt(name);
        });
        automapSetupForMap();
        windowSetMode(kWdwMap, kWdwGrowing);
    }
    void TearDown() override {
        windowSetMode(kWdwMap, kWdwClosed);
        // The resets forget the hooks the program installed at start-up; they come back.
        const AutomapHooks automap = automapHooks();
        const AutomapWorldHooks world = automapWorldHooks();
        const WaypointHooks waypoints = waypointHooks();
        mapFogResetForTests();
        waypointsResetForTests();
        mapWindowResetForTests();
        zoneMapResetForTests();
        automapSetHooks(automap);
        automapSetWorldHooks(world);
        waypointSetHooks(waypoints);
        worldMapState().mapFile[0] = worldMapState().mapPath[0] = 0;
        HudInputs::TearDown();
    }
    std::vector<maptest::ClientCommand> waypointRequests() {
        std::vector<maptest::ClientCommand> out;
        for (const maptest::ClientCommand& c : commandsSince(server, seen))
            if (c.id == CLIENTINP_REQUEST_WAYPOINT) out.push_back(c);
        return out;
    }
};

// A right click on the map pins the thumbtack there and makes it the compass's destination,
// which the map server is asked to confirm; a right click on the thumbtack takes it away.
TEST_F(MapWindowInputs, ARightClickPinsTheThumbtackAsTheDestinationAndAnotherOnItTakesItAway) {
    ASSERT_TRUE(showUntilOpen(kWdwMap));
    const Dims d = dims(kWdwMap);
    EXPECT_EQ(automapThumbtack().kind, 0);
    clickAt(d.x + d.w / 2, d.y + d.h / 2, 1);
    show();
    EXPECT_EQ(automapThumbtack().kind, 7);
    EXPECT_STREQ(automapThumbtack().name, "ThumbtackString");
    EXPECT_EQ(compassDestination().kind, 7) << "the thumbtack is the destination";
    EXPECT_EQ(waypointRequests().size(), 1u) << "the destination goes to the server";

    // The thumbtack's icon sits where it was pinned (8 x 8 art here); a right click on it.
    clickAt(d.x + d.w / 2, d.y + d.h / 2, 1);
    show();
    EXPECT_EQ(automapThumbtack().kind, 0) << "the thumbtack is taken away";
    EXPECT_NE(compassDestination().kind, 7) << "and is no longer the destination";
}

// ---- Web pages

class WebInputs : public HudInputs {
protected:
    void SetUp() override {
        HudInputs::SetUp();
        webtest::FakeWeb::get().reset();
        webBrowserSetEngine(&webtest::fakeWebEngine());
        webBrowserReset();
        webLinksReset();
        // The support pages' link, as the settings give it.
        regSetAppString("https://www.vtr.example", "WebBaseAddress");
        regSetAppString("/support/home.php", "WebLink7");
        regSetAppString("vtr", "WebUserIdPrefix");
        regSetAppString("Tavenor", "WebServerName");
    }
    void TearDown() override {
        windowSetMode(kWebWindow, kWdwClosed);
        webBrowserReset();
        webBrowserSetEngine(nullptr);
        webLinksReset();
        webtest::FakeWeb::get().reset();
        HudInputs::TearDown();
    }
    void command(uint32_t time, const std::function<void(Packet*)>& write) {
        server.send(SERVER_UPDATE, [&](Packet* p) { quietUpdate(p, time, {}, write); });
    }
    static std::vector<std::string> calls(const char* prefix) {
        std::vector<std::string> out;
        for (const std::string& c : webtest::FakeWeb::get().take())
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
};

// The server's token and its support article open the page in the game's web window, its link
// built from the settings with the player's identity and the token; the page's challenge goes to
// the map server, and its answer back to the page.
TEST_F(WebInputs, TheServersArticleOpensItsLinkAndThePagesChallengeIsAnsweredThroughTheServer) {
    command(6400, [](Packet* q) {
        using namespace ownplayer;
        pack(q, 1, SERVER_ACCOUNTSERVER_CLIENTAUTH);
        autoInt(q, 0);  // no time: a digest
        str(q, "t0k3n");
        pack(q, 1, SERVER_SUPPORT_KB);
        autoInt(q, 42);
    });
    ASSERT_TRUE(showUntilOpen(kWebWindow));
    const std::vector<std::string> gone = calls("goto ");
    ASSERT_EQ(gone.size(), 1u);
    const std::string& link = gone[0];
    EXPECT_EQ(link.rfind("goto https://www.vtr.example/support/home.php?userid=vtr.", 0), 0u) << link;
    EXPECT_NE(link.find("&sn=Tavenor&lang=en"), std::string::npos) << link;
    EXPECT_NE(link.find("&digest=t0k3n"), std::string::npos) << link;
    const std::string article = "&digest=t0k3n#/en/answers/kbdetail/a_id/42";
    EXPECT_EQ(link.substr(link.size() - std::min(link.size(), article.size())), article) << link;

    // Without a character-server link the challenge goes to the map server.
    webtest::FakeWeb::get().fire(kWebAuthNeeded, "https://www.vtr.example/support/home.php", 0, "ch4ll");
    std::vector<maptest::ClientCommand> asked;
    for (const maptest::ClientCommand& c : commandsSince(server, seen))
        if (c.id == CLIENTINP_GET_WYVREL_AUTH_KEY) asked.push_back(c);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].values, (std::vector<uint32_t>{0}));
    EXPECT_EQ(asked[0].text.substr(asked[0].text.find('|')), "|ch4ll");
    calls("");
    command(6410, [](Packet* q) {
        using namespace ownplayer;
        pack(q, 1, SERVER_ACCOUNTSERVER_WYVREL_AUTH_KEY);
        autoInt(q, 0);
        str(q, "s1gned");
    });
    show();
    const std::vector<std::string> answered = calls("authorize ");
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_NE(answered[0].find(" s1gned ch4ll"), std::string::npos) << answered[0];
}

// A left press on the page goes to the page and takes the keys; Ctrl+C then copies in the page
// instead of reaching it as a key, and a press beside the page gives the keys back.
TEST_F(WebInputs, APressOnThePageTakesTheKeysCtrlCCopiesAndAPressBesideGivesThemBack) {
    command(6500, [](Packet* q) {
        ownplayer::pack(q, 1, SERVER_SUPPORT_HOME);
    });
    command(6508, [](Packet* q) {
        using namespace ownplayer;
        pack(q, 1, SERVER_ACCOUNTSERVER_CLIENTAUTH);
        autoInt(q, 0);
        str(q, "t0k3n");
    });
    ASSERT_TRUE(showUntilOpen(kWebWindow));
    ASSERT_TRUE(webBrowserState().open);
    calls("");
    const WebBrowserState& b = webBrowserState();
    clickAt(b.x + 30, b.y + 20);
    std::vector<std::string> seenCalls = webtest::FakeWeb::get().take();
    auto has = [&](const std::string& call) {
        return std::find(seenCalls.begin(), seenCalls.end(), call) != seenCalls.end();
    };
    EXPECT_TRUE(has("activate")) << "the press takes the keys";
    bool pressed = false;
    for (const std::string& c : seenCalls) pressed = pressed || c.rfind("mouse 4 ", 0) == 0;
    EXPECT_TRUE(pressed) << "the left press goes to the page";

    // The keys as the window's key messages file them (with the modifiers held), which the
    // frame's message pump does after the input read; there is no window here to pump.
    auto keysFrame = [&](int key, int modifiers) {
        frame(server);
        inpAddText(key, kInpTextKey, modifiers);
        serve_menus();
        seenCalls = webtest::FakeWeb::get().take();
    };
    keysFrame(INP_C, kInpModCtrl);
    EXPECT_TRUE(has("action 5")) << "Ctrl+C copies";
    for (const std::string& c : seenCalls) EXPECT_NE(c.rfind("key ", 0), 0u) << "Ctrl+C is not passed on: " << c;
    keysFrame(INP_LEFT, 0);
    EXPECT_TRUE(has("key 1 100 0")) << "another key reaches the page as the page's code";

    clickAt(b.x - 40 < 0 ? b.x + 700 : b.x - 40, b.y - 30);
    seenCalls = webtest::FakeWeb::get().take();
    EXPECT_TRUE(has("deactivate")) << "a press beside the page gives the keys back";
}

// ---- The enhancement comparison rows

// The management screen on the reference screen (1024 x 768: units are pixels), with the own
// player's power "Veraviri Bolt" (accuracy 1.2, taking accuracy enhancements) holding one
// enhancement of a quarter's accuracy strength.
class ComparisonRows : public Program {
protected:
    maptest::MapServer server;
    Entity* me = nullptr;
    BasePower bolt{}, spark{};
    AttribModTemplate strength{};
    BasePowerSet setDef{};
    PowerSet set{}, first{};
    Power power{};
    AttribName accuracyBoost{};
    BoostTables savedTables;
    int savedDiminish = 0;
    static inline int cursorX = 0, cursorY = 0;
    static inline InputDevices pointer = kDevices;

    void SetUp() override {
        Program::SetUp();
        me = enterGame(server);
        ASSERT_NE(me, nullptr);
        ASSERT_NE(me->pchar, nullptr);
        Character* c = me->pchar;
        accuracyBoost.pchName = "Accuracy_Boost";
        accuracyBoost.pchDisplayName = "Accuracy";
        eaPush(&g_AttribNames.ppBoost, &accuracyBoost);
        bolt.pchName = "Veraviri_Bolt";
        bolt.pchDisplayName = "Veraviri Bolt";
        bolt.bShowInManage = 1;
        bolt.fAccuracy = 1.2f;
        eaiPush(&bolt.pBoostsAllowed, eaSize(&g_CharacterOrigins.ppOrigins) + eaSize(&g_AttribNames.ppBoost) - 1);
        strength.bBoostTemplate = 1;
        strength.offAttrib = 84 * 4;  // accuracy
        strength.offAspect = kModAspect_Strength;
        strength.bBoostIgnoreDiminishing = 1;
        strength.fScale = 1;
        eaPush(&spark.ppTemplates, &strength);
        setDef.pchDisplayName = "Veraviri Arts";
        setDef.bShowInManage = 1;
        set.pDefinition = &setDef;
        set.pOwner = c;
        first.pOwner = c;
        power.pDefinition = &bolt;
        power.pOwnerSet = &set;
        const float vars[1] = {0.25f};
        // At the character's own level, where the strength counts whole.
        eaPush(&power.ppSlots,
               boost_Create(&spark, 0, &power, character_CalcExperienceLevel(c), 0, vars, 1, nullptr, 0));
        eaPush(&set.ppPowerList, &power);
        // The screen lists the sets after the first.
        if (!eaSize(&c->powerSets)) eaPush(&c->powerSets, &first);
        set.iIndex = eaSize(&c->powerSets);
        eaPush(&c->powerSets, &set);
        savedTables = boostTables();
        boostTables().effectAbove = {1.0f};
        savedDiminish = g_boostDiminishOn;
        g_boostDiminishOn = 1;
        pointer.cursorPosition = [](int* px, int* py) {
            *px = cursorX;
            *py = cursorY;
        };
        inpSetDevices(&pointer);
        windowSetForcedSize(1024, 768);
        uiArtSetLookup(&flatWhiteArt);
    }
    void TearDown() override {
        uiArtSetLookup(nullptr);
        windowClearForcedSize();
        inpSetDevices(&kDevices);
        if (me && me->pchar) {
            eaFindAndRemove(&me->pchar->powerSets, &set);
            eaFindAndRemove(&me->pchar->powerSets, &first);
        }
        for (int i = 0; i < eaSize(&power.ppSlots); ++i) boost_Destroy(power.ppSlots[i]);
        eaDestroy(&power.ppSlots);
        eaDestroy(&set.ppPowerList);
        eaDestroy(&spark.ppTemplates);
        eaiDestroy(&bolt.pBoostsAllowed);
        eaFindAndRemove(&g_AttribNames.ppBoost, &accuracyBoost);
        if (!eaSize(&g_AttribNames.ppBoost)) eaDestroy(&g_AttribNames.ppBoost);
        boostTables() = savedTables;
        g_boostDiminishOn = savedDiminish;
        leave();
        Program::TearDown();
    }
    void show() {
        frame(server);
        serve_menus();
    }
};

// "manage" opens the screen; the pointer over the power's row shows its tip, whose table has the
// power's accuracy row: the value without enhancements and with the slotted quarter.
TEST_F(ComparisonRows, HoveringAPowerOnTheManagementScreenShowsItsEnhancedAccuracyRow) {
    cmdParse("manage", 0, 0);
    for (int i = 0; i < 10 && !menuIsCurrent(MENU_COMBINE_SPEC); ++i) show();
    ASSERT_TRUE(menuIsCurrent(MENU_COMBINE_SPEC));
    // The first shown set's first row: column 16, 85 down; a power set's rows sit 50 in.
    Mouse::get().events.push_back({PlatMouseEventKind::Motion, 16 + 50 + 40 - cursorX, 85 - cursorY, 0, false, 0,
                                   cmdControlClockMs()});
    cursorX = 16 + 50 + 40;
    cursorY = 85;
    std::string tip;
    for (int i = 0; i < 40 && tip.find("PowerInfoAccuracy") == std::string::npos; ++i) {
        show();
        if (const ToolTip* t = toolTipCurrent()) tip = t->text ? t->text : "";
    }
    EXPECT_NE(tip.find("PowerInfoAccuracy"), std::string::npos) << tip;
    EXPECT_NE(tip.find("<td>1.20x</td>"), std::string::npos) << "the value without enhancements: " << tip;
    EXPECT_NE(tip.find("<td>1.50x (<color vestral>25.0%"), std::string::npos) << "with the quarter slotted: " << tip;
    start_menu(MENU_GAME);
    show();
}

}  // namespace
