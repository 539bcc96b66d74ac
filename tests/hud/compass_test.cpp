// The compass: bearings on the strip, icon sizes at the band's ends, the exit button's state
// across frames and the navigation text; and the script widgets' durations, templates and meters.
#include "hud/compass.h"

#include <cmath>
#include <string>

#include "hud/scriptwidgets.h"
#include "hud/waypoints.h"
#include "app/cmdgamevars.h"
#include "hudfixture.h"
#include "hudpackets.h"
#include "movement/player.h"
#include "protocol/scriptui.h"
#include "ui/uiwindows.h"
#include "widgets/uitooltip.h"

namespace {

constexpr float kPi = 3.14159265f;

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
    for (const Case& c : cases) EXPECT_NEAR(std::fabs(compassBearingFraction(c.yaw, c.dx, c.dz)), std::fabs(c.r), 1e-5)
        << c.yaw << " " << c.dx << " " << c.dz;
    EXPECT_FLOAT_EQ(compassIconSizeFactor(0.45f), 1);
    EXPECT_FLOAT_EQ(compassIconSizeFactor(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(compassIconSizeFactor(-0.5f), 0.5f);
    EXPECT_NEAR(compassIconSizeFactor(0.475f), 0.75f, 1e-5);
    // One turn spans the band: the ends fall at half the band either side of the centre.
    EXPECT_FLOAT_EQ(compassIconX(0, 100, 280, 129, 1), 240);
    EXPECT_FLOAT_EQ(compassIconX(0.5f, 100, 280, 129, 1), 240 - 64);
    EXPECT_FLOAT_EQ(compassIconX(-0.5f, 100, 280, 129, 1), 240 + 64);
    EXPECT_NEAR(compassHeadingFraction(-kPi / 2), 0.75f, 1e-6);
}

TEST(CompassExit, ShownOnceATaskFinishesOrATrialEndsUntilTheMapChanges) {
    CompassExitState st;
    CompassExitInput in{1, false, 7, true, kTaskFlagFirstSeen, true, 0};
    EXPECT_FALSE(compassExitStep(&st, in)) << "first frame on the instance";
    EXPECT_FALSE(compassExitStep(&st, in)) << "the task seen, not done";
    in.taskFlags |= kTaskFlagComplete;
    EXPECT_TRUE(compassExitStep(&st, in));
    in.taskFlags &= ~kTaskFlagComplete;
    EXPECT_TRUE(compassExitStep(&st, in)) << "stays shown";
    in.mapInstance = 8;
    EXPECT_FALSE(compassExitStep(&st, in)) << "another instance resets it";

    // A trial status from before the reset does not count; a new one shows the button.
    CompassExitState trial;
    CompassExitInput t{1, false, 3, false, 0, false, 1};
    EXPECT_FALSE(compassExitStep(&trial, t));
    EXPECT_FALSE(compassExitStep(&trial, t));
    t.trialStatus = 2;
    EXPECT_TRUE(compassExitStep(&trial, t));
    EXPECT_EQ(trial.trialStatus, 2);
    t.mapType = 0;
    EXPECT_FALSE(compassExitStep(&trial, t)) << "a shared zone";
}

TEST(CompassNav, ServerNamesAreTextInTheMarkup) {
    Waypoint w{};
    w.nameIsLiteral = 1;
    std::snprintf(w.name, sizeof w.name, "%s", "A<b>&C");
    EXPECT_EQ(navBuildText(w), "<span align=center>A&lt;b&gt;&amp;C</span>");
    w.name[0] = 0;
    EXPECT_EQ(navBuildText(w), "");
}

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
    for (const Case& c : cases) EXPECT_EQ(scriptUiFormatDuration(c.seconds, c.hours), c.text) << c.seconds;
    EXPECT_EQ(scriptUiFillTemplate("{MIN}-{MAX}: {VAL} {x}", 1, 10, 4), "1-10: 4 {x}");
    EXPECT_EQ(scriptUiFillTemplate(nullptr, 1, 2, 3), "");
    EXPECT_EQ(scriptUiFillTemplate("{VAL", 1, 2, 3), "{VAL");

    ScriptUiWidget w{};
    std::vector<char*> ptrs;
    std::vector<std::string> meter = {"12", "Veraviri", "1", "0", "10", "0", "ff0000ff", ""};
    ScriptMeter m = scriptMeterRead(widget(meter, ptrs, &w));
    EXPECT_EQ(m.value, 10) << "clamped";
    EXPECT_FLOAT_EQ(m.fraction, 1);
    EXPECT_EQ(m.fill, kScriptMeterDefaultFill) << "a fill of 0 is the default blue";
    EXPECT_EQ(m.second, 0u);
    std::vector<std::string> empty = {"5", "Veraviri", "0", "5", "5", "00ff00ff", "ff0000ff", ""};
    m = scriptMeterRead(widget(empty, ptrs, &w));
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
        scriptUiInstallHandlers();
        compassResetForTests();
        waypointsResetForTests();
        playerSetEnt(me);
        windowSetMode(kWdwCompass, kWdwOpen);
        windowSetDims(kWdwCompass, 300, 10, kCompassWidth, kCompassHeight);
    }
    void TearDown() override {
        scriptUiClearAll();
        scriptUiSetChanged(false);
        g_gameVars.scriptWindow = 0;
        compassResetForTests();
        waypointsResetForTests();
        toolTipsResetForTests();
        playerSetEnt(nullptr);
        HudTest::TearDown();
    }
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
    EXPECT_FALSE(scriptUiChanged());

    g_gameVars.scriptWindow = 1;
    scriptUiSetChanged(true);
    compassWindow();
    EXPECT_FLOAT_EQ(height(), kCompassHeight) << "moved out: the compass keeps its height";
}

}  // namespace

namespace {

TEST(ScriptWidgetTooltips, TheScriptsTextIsShownAsText) {
    hudtest::ScopedMessages messages("\"DontTranslate\", \"{Text}\"\r\n", "\"DontTranslate\" {Text, %s}\n");
    ScriptUiWidget w{};
    scriptUiSetTooltip("", &w, 0, 0, 10, 10);
    EXPECT_EQ(w.tooltip, nullptr) << "nothing for an empty text";
    scriptUiSetTooltip("Keep <b>out</b> & away", &w, 0, 0, 10, 10);
    auto* tip = static_cast<ToolTip*>(w.tooltip);
    ASSERT_NE(tip, nullptr);
    EXPECT_STREQ(tip->text, "Keep &lt;b&gt;out&lt;/b&gt; &amp; away");
    removeToolTip(tip);
    toolTipFree(tip);
    toolTipsResetForTests();
}

}  // namespace
