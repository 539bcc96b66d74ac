// The compass: bearings on the strip, icon sizes at the band's ends, the exit button's state
// across frames and the navigation text; and the script widgets' durations, templates and meters.
#include "hud/compass.h"

#include <cmath>
#include <string>
#include <vector>

#include "hud/scriptwidgets.h"
#include "hud/waypoints.h"
#include "app/cmdgamevars.h"
#include "hudfixture.h"
#include "hudpackets.h"
#include "movement/player.h"
#include "protocol/mapcmds.h"
#include "protocol/scriptui.h"
#include "protocol/socialcmds.h"
#include "world/worldreceive.h"
#include "ui/uiwindows.h"
#include "widgets/uitooltip.h"

namespace {

constexpr float kPi = 3.14159265f;

// Bearings are fractions of a full turn: 0 ahead, 0.25 for a quarter turn, 0.5 behind.
TEST(CompassStrip, BearingsSizesAndPlaces) {
    struct Case {
        float yaw, dx, dz, r;
    } cases[] = {
        {0, 0, 1, 0},            // straight ahead
        {0, 0, -1, 0.5f},        // straight behind: the band's end
        {kPi / 2, 1, 0, 0},      // turned to face it
        {0, 1, 0, -0.25f},       // a quarter turn to the side
        {-kPi / 2, -1, 0, 0},
    };
    // Absolute values are compared because straight behind may come out as either end of the band.
    for (const Case& c : cases) EXPECT_NEAR(std::fabs(compassBearingFraction(c.yaw, c.dx, c.dz)), std::fabs(c.r), 1e-5)
        << c.yaw << " " << c.dx << " " << c.dz;
    EXPECT_FLOAT_EQ(compassIconSizeFactor(0.45f), 1);
    EXPECT_FLOAT_EQ(compassIconSizeFactor(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(compassIconSizeFactor(-0.5f), 0.5f);
    // Icons keep full size up to 0.45 and shrink evenly to half size at 0.5; 0.475 is midway, so
    // 0.75.
    EXPECT_NEAR(compassIconSizeFactor(0.475f), 0.75f, 1e-5);
    // One turn spans the band: the ends fall at half the band either side of the centre.
    EXPECT_FLOAT_EQ(compassIconX(0, 100, 280, 129, 1), 240);
    // The centre is 100 + 280 / 2 = 240. Positive fractions fall to its left, negative ones to its
    // right.
    EXPECT_FLOAT_EQ(compassIconX(0.5f, 100, 280, 129, 1), 240 - 64);
    EXPECT_FLOAT_EQ(compassIconX(-0.5f, 100, 280, 129, 1), 240 + 64);
    // A heading wraps into 0 to 1: a quarter turn backwards is -0.25, which becomes 0.75.
    EXPECT_NEAR(compassHeadingFraction(-kPi / 2), 0.75f, 1e-6);
}

// The step compares each frame with what the state remembers, so the order of the calls is the
// test: the first call on an instance only takes its measure, and later changes count.
TEST(CompassExit, ShownOnceATaskFinishesOrATrialEndsUntilTheMapChanges) {
    CompassExitState st;
    CompassExitInput in{1, false, 7, true, kTaskFlagFirstSeen, true, 0};
    EXPECT_FALSE(compassExitStep(&st, in)) << "first frame on the instance";
    EXPECT_FALSE(compassExitStep(&st, in)) << "the task seen, not done";
    // The complete flag arrives on a task already seen unfinished on this instance, which is what
    // shows the button.
    in.taskFlags |= kTaskFlagComplete;
    EXPECT_TRUE(compassExitStep(&st, in));
    // The shown state is kept, not worked out again from the flags, so losing the flag does not
    // hide the button.
    in.taskFlags &= ~kTaskFlagComplete;
    EXPECT_TRUE(compassExitStep(&st, in)) << "stays shown";
    in.mapInstance = 8;
    EXPECT_FALSE(compassExitStep(&st, in)) << "another instance resets it";

    // A trial status from before the reset does not count; a new one shows the button.
    CompassExitState trial;
    // Starts with status 1 already present. The first frame records it as old, so the second still
    // shows nothing; only the change to 2 counts.
    CompassExitInput t{1, false, 3, false, 0, false, 1};
    EXPECT_FALSE(compassExitStep(&trial, t));
    EXPECT_FALSE(compassExitStep(&trial, t));
    t.trialStatus = 2;
    EXPECT_TRUE(compassExitStep(&trial, t));
    EXPECT_EQ(trial.trialStatus, 2);
    // The instance is the same and the button was shown; the map type of 0 alone hides it.
    t.mapType = 0;
    EXPECT_FALSE(compassExitStep(&trial, t)) << "a shared zone";
}

TEST(CompassNav, ServerNamesAreTextInTheMarkup) {
    Waypoint w{};
    w.nameIsLiteral = 1;
    std::snprintf(w.name, sizeof w.name, "%s", "A<b>&C");
    EXPECT_EQ(navBuildText(w).text, "<span align=center>A&lt;b&gt;&amp;C</span>");
    // An empty name gives no text at all, not an empty centred span.
    w.name[0] = 0;
    EXPECT_EQ(navBuildText(w).text, "");
}

// What the hooks give the bar, by case: the arena's and the raid's lines come first, the task's
// summary next, the destination last; the destination's map stands in for a missing line.
struct NavHooks {
    // The hooks below are lambdas without captures, which can reach only static storage, so the
    // values of each case are kept in static members.
    static inline const char *arena, *countdown, *raid, *trophies, *summary;
    static inline bool score;
    static void install() {
        CompassHooks h;
        h.arenaText = [] { return arena; };
        h.arenaCountdown = [] { return countdown; };
        h.arenaScoreButton = [] { return score; };
        h.raidText = [] { return raid; };
        h.raidTrophies = [] { return trophies; };
        h.taskSummary = [](const uint32_t id[3], float, float* reserved) -> const char* {
            *reserved = 12;
            // Only task 3 has a summary; another id gives null, and the bar must then fall back to
            // the destination.
            return id[0] == 3 ? summary : nullptr;
        };
        compassSetHooks(h);
    }
};

// A missing second line is filled by the map's name: the arena without a countdown, and also the
// raid with empty trophies, since an empty string counts as missing. The raid's text is escaped,
// "<1>" becoming "&lt;1&gt;". The task summary stands alone, keeps its own markup and is the one
// case that reserves 12.
TEST(CompassNav, ArenaAndRaidLinesTaskSummariesAndTheDestination) {
    NavHooks::install();
    Waypoint w{};
    w.nameIsLiteral = 1;
    w.kind = kWaypointTask;
    w.taskId[0] = 3;
    std::snprintf(w.name, sizeof w.name, "%s", "Arvi");
    std::snprintf(w.mapName, sizeof w.mapName, "%s", "maps/Elsewhere.txt");
    const std::string map = "<span align=center>maps/Elsewhere.txt</span>";
    struct Case {
        const char *arena, *countdown, *raid, *trophies;
        bool score;
        std::string text;
        float reserved;
    } cases[] = {
        {"ArenaOn", "0:30", nullptr, nullptr, true,
         "<span align=center>ArenaOn</span><span align=center>0:30</span>", 0},
        {"ArenaOn", nullptr, nullptr, nullptr, false, "<span align=center>ArenaOn</span>" + map, 0},
        {nullptr, nullptr, "Raid <1>", "Two left", false,
         "<span align=center>Raid &lt;1&gt;</span><span align=center>Two left</span>", 0},
        {nullptr, nullptr, "Raid", "", false, "<span align=center>Raid</span>" + map, 0},
        {nullptr, nullptr, nullptr, nullptr, false, "<b>Task</b>", 12},
    };
    NavHooks::summary = "<b>Task</b>";
    for (const Case& c : cases) {
        // Each value is set for each case, nulls included, so nothing carries over from the case
        // before.
        NavHooks::arena = c.arena;
        NavHooks::countdown = c.countdown;
        NavHooks::raid = c.raid;
        NavHooks::trophies = c.trophies;
        NavHooks::score = c.score;
        const NavText nav = navBuildText(w);
        EXPECT_EQ(nav.text, c.text) << c.text;
        EXPECT_EQ(nav.scoreButton, c.score) << c.text;
        EXPECT_FLOAT_EQ(nav.reserved, c.reserved) << c.text;
    }
    // Another task, or none known to the missions: the destination's name and map.
    w.taskId[0] = 4;
    EXPECT_EQ(navBuildText(w).text, "<span align=center>Arvi</span><scale .8>" + map + "</scale>");
    // The hooks are shared by the whole program; empty ones keep these lambdas away from later
    // tests.
    compassSetHooks(CompassHooks{});
}

// A key found in the message store keeps its markup. A key that is not found is shown as its own
// text, escaped, and null gives an empty string.
TEST(CompassNav, AServerKeyIsMarkupOnlyWhenItIsOurs) {
    hudtest::ScopedMessages messages("\"Veraviri_Help\", \"<b>Ours</b>\"\r\n", "");
    EXPECT_EQ(serverKeyMarkup("Veraviri_Help"), "<b>Ours</b>");
    EXPECT_EQ(serverKeyMarkup("Not <i>found</i> & so"), "Not &lt;i&gt;found&lt;/i&gt; &amp; so");
    EXPECT_EQ(serverKeyMarkup(nullptr), "");
}

// The widget gets pointers into the given strings and into ptrs, so both vectors must stay alive
// and unchanged while it is read. Clearing ptrs lets one vector serve several widgets.
ScriptUiWidget* widget(std::vector<std::string>& texts, std::vector<char*>& ptrs, ScriptUiWidget* w) {
    ptrs.clear();
    for (std::string& t : texts) ptrs.push_back(t.data());
    w->params = ptrs.data();
    w->paramCount = int(ptrs.size());
    return w;
}

TEST(ScriptWidgets, DurationsTemplatesAndMeters) {
    struct Case {
        int64_t seconds;
        bool hours;
        const char* text;
    } cases[] = {{3599, false, "59:59"}, {3599, true, "0:59:59"}, {3600, false, "1:00:00"},
                 {3909, false, "1:05:09"}, {309, false, "05:09"},  {400000, false, "99:59:59"},
                 {-5, false, "00:00"}};
    // 3909 is 3600 + 5 * 60 + 9, so 1:05:09. Asking for hours keeps a leading 0 below one hour.
    // 400000 seconds is over 111 hours and stops at 99:59:59; a negative time counts as 0.
    for (const Case& c : cases) EXPECT_EQ(scriptUiFormatDuration(c.seconds, c.hours), c.text) << c.seconds;
    // Only the three known names are replaced; {x} stays as written, and so does a brace that is
    // never closed.
    EXPECT_EQ(scriptUiFillTemplate("{MIN}-{MAX}: {VAL} {x}", 1, 10, 4), "1-10: 4 {x}");
    EXPECT_EQ(scriptUiFillTemplate(nullptr, 1, 2, 3), "");
    EXPECT_EQ(scriptUiFillTemplate("{VAL", 1, 2, 3), "{VAL");

    ScriptUiWidget w{};
    std::vector<char*> ptrs;
    std::vector<std::string> meter = {"12", "Veraviri", "1", "0", "10", "0", "ff0000ff", ""};
    ScriptMeter m = scriptMeterRead(widget(meter, ptrs, &w));
    // 12 lies above the range 0 to 10, so it becomes 10 and the bar is full.
    EXPECT_EQ(m.value, 10) << "clamped";
    EXPECT_FLOAT_EQ(m.fraction, 1);
    EXPECT_EQ(m.fill, kScriptMeterDefaultFill) << "a fill of 0 is the default blue";
    EXPECT_EQ(m.second, 0u);
    std::vector<std::string> empty = {"5", "Veraviri", "0", "5", "5", "00ff00ff", "ff0000ff", ""};
    m = scriptMeterRead(widget(empty, ptrs, &w));
    // A range of 5 to 5 has no width to divide by, so the fraction is set to 0.
    EXPECT_FLOAT_EQ(m.fraction, 0) << "maximum = minimum: an empty bar";
    EXPECT_EQ(m.fill, 0x00ff00ffu);
    EXPECT_EQ(m.second, 0xff0000ffu);
    w.params = nullptr;
    w.paramCount = 0;
}

}  // namespace

namespace {

using hudtest::HudTest;
using namespace gcw;

// Builds the command in the order the handler reads it. The number of strings goes before the
// strings and is taken from the same list, so the two cannot disagree.
Command widgetCmd(int id, int type, std::initializer_list<const char*> strings) {
    Fields f = {pack(1, uint32_t(id)), bits(1, 1), pack(1, uint32_t(type)), bits(1, 0),
                pack(1, uint32_t(strings.size()))};
    for (const char* s : strings) f.push_back(str(s));
    return {SERVER_SCRIPT_UI, f};
}

class CompassWindowTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // Without the handlers the commands run by the tests would not reach the widget list.
        scriptUiInstallHandlers();
        compassResetForTests();
        waypointsResetForTests();
        playerSetEnt(me);
        // Each test starts with the window open at its standard size, so a changed height comes
        // from the test itself.
        windowSetMode(kWdwCompass, kWdwOpen);
        windowSetDims(kWdwCompass, 300, 10, kCompassWidth, kCompassHeight);
    }
    void TearDown() override {
        // Widgets, the changed flag and the script window setting are global and would alter the
        // next test's height.
        scriptUiClearAll();
        scriptUiSetChanged(false);
        g_gameVars.scriptWindow = 0;
        compassResetForTests();
        waypointsResetForTests();
        toolTipsResetForTests();
        playerSetEnt(nullptr);
        HudTest::TearDown();
    }
    // Only the height is wanted; the other variables just receive the remaining values of the
    // call.
    static float height() {
        float x = 0, y = 0, z = 0, w = 0, h = 0, s = 1;
        uint32_t c = 0, b = 0;
        windowGetDims(kWdwCompass, &x, &y, &z, &w, &h, &s, &c, &b);
        return h;
    }
};

TEST_F(CompassWindowTest, WidgetsGrowTheCompassUnlessTheyLiveInTheZoneEventWindow) {
    ASSERT_TRUE(hudtest::runCommands({widgetCmd(1, kScriptWidgetText, {"Veraviri", "center", ""}),
                                      widgetCmd(2, kScriptWidgetProgressBar, {"T", "t", "1", "3", "gold", "", "0"}),
                                      widgetCmd(3, kScriptWidgetTimer, {"0", "Left", ""})}));
    compassWindow();
    // One unit, then 12 for the text, 22 for the bar and 11 for the timer; 5 below; 30 above.
    EXPECT_FLOAT_EQ(height(), 1 + 12 + 22 + 11 + 5 + 30);
    // Drawing the compass also cleared the changed flag that the commands had set.
    EXPECT_FALSE(scriptUiChanged());

    g_gameVars.scriptWindow = 1;
    // The flag is raised by hand because no new command arrives; the widgets still exist but now
    // belong to the other window.
    scriptUiSetChanged(true);
    compassWindow();
    EXPECT_FLOAT_EQ(height(), kCompassHeight) << "moved out: the compass keeps its height";
}

TEST_F(CompassWindowTest, AnEndedTrialShowsItsLineAloneUntilTheMapChanges) {
    socialCmdsInstallHandlers();
    worldMapState().mapType = 1;
    worldMapState().mapInstance = 7;
    // Each call draws one frame under a fresh capture, so the lines returned are that frame's
    // alone.
    auto shown = [] {
        hudtest::PrintedTexts printed;
        compassWindow();
        return printed.lines;
    };
    // The first frame on an instance only records the present state, so a second one is needed
    // before silence means anything.
    shown();
    EXPECT_TRUE(shown().empty()) << "nothing ended yet";
    ASSERT_TRUE(hudtest::runCommands({{SERVER_INCARNATE_TRIAL_STATUS, {au(2)}}}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"NavExitButton", "TrialFailed"}));
    EXPECT_FLOAT_EQ(height(), kCompassHeight) << "the bar takes no height for it";
    // The status of 2 arrived on instance 7 and does not count on instance 8.
    worldMapState().mapInstance = 8;
    EXPECT_TRUE(shown().empty()) << "another map";

    // A team task of the map that is done shows the button and keeps the bar for the task.
    static WaypointTask task{};
    task.flags = kTaskFlagFirstSeen;
    CompassHooks h;
    h.teamTask = []() -> const WaypointTask* { return &task; };
    compassSetHooks(h);
    // This frame lets the compass see the task unfinished; the flag set after it is then a change,
    // which shows the button.
    shown();
    task.flags |= kTaskFlagComplete;
    EXPECT_EQ(shown(), std::vector<std::string>{"NavExitButton"}) << "no ended line: the bar is the task's";
    EXPECT_TRUE(compassExitState().shown);
    // The hooks and the map state are global, so they go back to empty values before the social
    // handlers are reset.
    compassSetHooks(CompassHooks{});
    worldMapState().mapType = 0;
    worldMapState().mapInstance = 0;
    socialCmdsResetForTests();
}

}  // namespace

namespace {

TEST(ScriptWidgetTooltips, TheScriptsTextIsShownAsText) {
    // This message passes its argument through unchanged, so the escaping seen below comes from
    // scriptUiSetTooltip.
    hudtest::ScopedMessages messages("\"DontTranslate\", \"{Text}\"\r\n", "\"DontTranslate\" {Text, %s}\n");
    ScriptUiWidget w{};
    scriptUiSetTooltip("", &w, 0, 0, 10, 10);
    EXPECT_EQ(w.tooltip, nullptr) << "nothing for an empty text";
    scriptUiSetTooltip("Keep <b>out</b> & away", &w, 0, 0, 10, 10);
    auto* tip = static_cast<ToolTip*>(w.tooltip);
    ASSERT_NE(tip, nullptr);
    EXPECT_STREQ(tip->text, "Keep &lt;b&gt;out&lt;/b&gt; &amp; away");
    // The tip leaves the list before it is freed, so the list does not keep a dead pointer.
    removeToolTip(tip);
    toolTipFree(tip);
    toolTipsResetForTests();
}

}  // namespace
