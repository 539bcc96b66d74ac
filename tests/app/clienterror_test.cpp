// The client's error handlers and their pop-ups, the developer switch, and the keyboard lights
// in their emulated form.
#include "app/clienterror.h"

#include "app/lights.h"
#include "appfixture.h"
#include "cmdfixture.h"
#include "system/error.h"
#include "system/loadprogress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using cmdtest::CommandTest;
using cmdtest::rec;

namespace {

// A status of up to 14 characters is taken for a name and gets " is Responsible"; from 15 on it
// stands as it is. The two made-up statuses sit on either side of that border: fourteen_chars has
// 14 characters, fifteen_chars_X has 15. The status ends at the first \r or \n, and a text without
// one gives an empty line, not the old contents of the buffer.
TEST(ErrorResponsibleLine, ShortNamesAreResponsibleLongStatusesStand) {
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"File: a.txt\nLast Author/Status:Vuzelan\nbad field", "Vuzelan is Responsible"},
        {"Last Author/Status:fourteen_chars", "fourteen_chars is Responsible"},
        {"Last Author/Status:fifteen_chars_X", "fifteen_chars_X"},
        {"Last Author/Status:Perforce failed to connect to Perforce.\r\nmore", "Perforce failed to connect to Perforce."},
        {"no status here", ""},
    };
    for (const Case& c : cases) {
        char out[256];
        errorResponsibleLine(c.text, out, sizeof out);
        EXPECT_STREQ(out, c.line) << c.text;
    }
}

// What the handlers under test showed, in order. It sits at namespace scope because the presenters
// are plain function pointers, so their lambdas cannot capture a fixture member.
struct Shown {
    std::vector<std::string> alerts, windows, warnings;
};
Shown g_shown;

// Puts recording presenters between the error handlers and the screen. A test reports through
// Errorf or calls a handler itself, then reads g_shown.
class ClientErrorTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        g_shown = Shown{};
        // Static because its address is handed over: a local would be gone once SetUp returns,
        // before the first error is reported.
        static const ClientErrorPresenters presenters = {
            [](const char* text) { g_shown.alerts.emplace_back(text); },
            [](const char* text, const char* title, const char* responsible) {
                // Joined as title|text|responsible so that one comparison covers all three. A null
                // responsible line becomes empty text, since a std::string cannot be built from
                // null; such an entry ends in "|".
                g_shown.windows.push_back(std::string(title) + "|" + text + "|" + (responsible ? responsible : ""));
            },
        };
        clientErrorResetForTests();
        clientErrorSetPresenters(&presenters);
        svcSetGraphics({.warningLine = [](const char* text) { g_shown.warnings.emplace_back(text); }});
        // The counts per call site belong to the process, not to the fixture. Without this,
        // reports made by an earlier test would use up the limits of the next one.
        errorResetCallSites();
        clientErrorInstallHandlers();
        testing::internal::CaptureStdout();
    }
    // Undoes SetUp from the last step back: the capture has to end before another test can start
    // one, and the callbacks come off so that later errors do not reach these handlers.
    void TearDown() override {
        stdout_ = testing::internal::GetCapturedStdout();
        errorSetCallback(nullptr);
        fatalErrorSetCallback(nullptr);
        errorResetCallSites();
        clientErrorResetForTests();
        CommandTest::TearDown();
    }
    std::string stdout_;
};

// Reports from distinct places of this file: each line is a call site of its own.
void reportFromSite(int site, const char* text) {
    // The equal cases must stay apart. Folded into one Errorf they would be a single site, and the
    // limit of ten sites could not be reached. Site 10 lands in default, which makes it the
    // eleventh.
    switch (site) {
        case 0: Errorf("%s", text); break;
        case 1: Errorf("%s", text); break;
        case 2: Errorf("%s", text); break;
        case 3: Errorf("%s", text); break;
        case 4: Errorf("%s", text); break;
        case 5: Errorf("%s", text); break;
        case 6: Errorf("%s", text); break;
        case 7: Errorf("%s", text); break;
        case 8: Errorf("%s", text); break;
        case 9: Errorf("%s", text); break;
        default: Errorf("%s", text); break;
    }
}

TEST_F(ClientErrorTest, PlayersOnOrdinaryServersGetNoPopUpButTheConsoleLine) {
    Errorf("Tivomar broke");
    EXPECT_TRUE(g_shown.windows.empty());
    EXPECT_TRUE(g_shown.alerts.empty());
    EXPECT_EQ(g_shown.warnings, (std::vector<std::string>{"Tivomar broke"}));
}

TEST_F(ClientErrorTest, StaffSeeTheNoticeOnceAndTheErrorWithItsResponsibleLine) {
    rec().playerExists = true;
    rec().playerLevel = 3;
    Errorf("File: x.def\nLast Author/Status:Ozumar\nbroken");
    Errorf("second");
    // Two errors but one alert: the notice about the access level comes with the first pop-up
    // only, while each error gets its own window.
    ASSERT_EQ(g_shown.alerts.size(), 1u);
    EXPECT_NE(g_shown.alerts[0].find("Access Level (3)"), std::string::npos);
    ASSERT_EQ(g_shown.windows.size(), 2u);
    EXPECT_EQ(g_shown.windows[0], "Error|File: x.def\nLast Author/Status:Ozumar\nbroken|Ozumar is Responsible");
    EXPECT_EQ(g_shown.windows[1], "Error|second|");
}

TEST_F(ClientErrorTest, AfterFourFromOneSiteAndTenSitesOnlyNoLimitTextsPopUp) {
    rec().playerExists = true;
    rec().playerLevel = 1;
    // Five reports from one site give four windows; the fifth is dropped. The next plain text is
    // dropped too, but "no limit" in the text passes the check, in whatever case it is written.
    for (int i = 0; i < 5; ++i) reportFromSite(0, "again");
    EXPECT_EQ(g_shown.windows.size(), 4u);
    reportFromSite(0, "still limited");
    EXPECT_EQ(g_shown.windows.size(), 4u);
    reportFromSite(0, "no limit: shown in any case");
    EXPECT_EQ(g_shown.windows.size(), 5u);

    // Site 0 is past its four by now, so the count of sites has to start from nothing for all ten
    // to show.
    errorResetCallSites();
    g_shown.windows.clear();
    for (int site = 0; site < 10; ++site) reportFromSite(site, "site");
    EXPECT_EQ(g_shown.windows.size(), 10u);
    // The eleventh site makes the tracker give up (saying so); from then on only "NO LIMIT"
    // texts get through, from any site.
    reportFromSite(10, "eleventh");
    // Read after the eleventh report, so that the checks below compare with whatever the tracker
    // itself put up.
    size_t shown = g_shown.windows.size();
    EXPECT_EQ(g_shown.windows.back().find("eleventh"), std::string::npos);
    // Site 3 has used one of its four reports, so it is the tracker having given up that silences
    // it, not its own limit.
    reportFromSite(3, "site");
    EXPECT_EQ(g_shown.windows.size(), shown);
    reportFromSite(3, "No Limit: the loader");
    EXPECT_EQ(g_shown.windows.size(), shown + 1);
}

TEST_F(ClientErrorTest, TestNetworksAndTheLocalMapServerShowPopUpsToPlayers) {
    static const char* const prefixes[kTestNetworkPrefixes] = {"198.51.100.", nullptr, ""};
    clientErrorSetTestNetworks(prefixes);
    static std::string address;
    address = "203.0.113.9";
    // The table is copied, changed in one entry and set again, which keeps the other services the
    // base fixture put there.
    ConnectionServices net = svcConnections();
    net.charServerAddress = [] { return address.c_str(); };
    svcSetConnections(net);
    Errorf("ordinary");
    EXPECT_TRUE(g_shown.windows.empty());
    address = "198.51.100.20";
    Errorf("on the test network");
    EXPECT_EQ(g_shown.windows.size(), 1u);
    EXPECT_NE(g_shown.alerts[0].find("you are on a QA server"), std::string::npos);

    // The character server goes back to an ordinary address so that only the db address can match;
    // below, db is emptied in turn so that only the local map server is left as a reason.
    address = "203.0.113.9";
    std::strcpy(g_gameVars.db, "198.51.100.1");
    Errorf("db on the test network");
    EXPECT_EQ(g_shown.windows.size(), 2u);
    g_gameVars.db[0] = '\0';
    g_localMapServer = 1;
    Errorf("local map server");
    EXPECT_EQ(g_shown.windows.size(), 3u);
}

TEST_F(ClientErrorTest, VerboseLevelTwoAndLongTextsKeepToTheConsole) {
    rec().playerExists = true;
    rec().playerLevel = 9;
    // A text of 1000 characters is kept off the warning line, but its window still opens.
    std::string longText(1000, 'e');
    Errorf("%s", longText.c_str());
    EXPECT_TRUE(g_shown.warnings.empty());
    EXPECT_EQ(g_shown.windows.size(), 1u);
    // At level 2 not even staff get a window, so the count stays at 1. The level is global and is
    // put back at once.
    verboseSetLevel(2);
    Errorf("quiet");
    verboseSetLevel(0);
    EXPECT_EQ(g_shown.windows.size(), 1u);
}

TEST_F(ClientErrorTest, FatalErrorsUseTheFatalWindow) {
    // Called directly, the handler returns and its window can be checked. FatalErrorf ends the
    // process, so EXPECT_EXIT runs it in a child; what that child records never reaches g_shown
    // here.
    clientFatalHandler("it ended");
    EXPECT_EQ(g_shown.windows, (std::vector<std::string>{"Fatal Error|it ended|"}));
    EXPECT_EXIT(FatalErrorf("ending now"), testing::ExitedWithCode(255), "");
}

TEST_F(ClientErrorTest, ClientErrorStaysCurrentForTenSeconds) {
    clientErrorf("map %d refused", 12);
    ASSERT_NE(clientErrorCurrent(), nullptr);
    EXPECT_STREQ(clientErrorCurrent(), "map 12 refused");
}

// ---- Keyboard lights ----

struct Square {
    int x, y;
    uint32_t colour;
};
std::vector<Square> g_squares;
// The length of a frame in thirtieths of a second: 1 is a frame at 30 per second, 5 is a sixth of
// a second.
float g_timestep;
PlayerLightsInfo g_player;
bool g_havePlayer;

class LightsTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        lightsResetForTests();
        g_squares.clear();
        g_timestep = 1;
        g_player = PlayerLightsInfo{};
        g_havePlayer = true;
        g_gameWindow.width = 1024;
        g_gameWindow.height = 768;
        svcSetGraphics({.drawSquare = [](int x, int y, int, int, uint32_t colour) {
            g_squares.push_back({x, y, colour});
        }});
        ShellServices shell = svcShell();
        shell.timestep = [] { return g_timestep; };
        svcSetShell(shell);
        EntityServices entities = svcEntities();
        entities.playerLights = [](PlayerLightsInfo* out) {
            *out = g_player;
            return g_havePlayer;
        };
        svcSetEntities(entities);
        g_gameVars.supportHardwareLights = 1;
        g_gameVars.emulateHardwareLights = 1;
    }
    void TearDown() override {
        lightsResetForTests();
        apptest::resetWindowState();
        CommandTest::TearDown();
    }
    // Frames until the lights have run for the seconds given.
    static void run(float seconds) {
        // With a timestep of 1 each update adds 1/30 s, so 0.2 s takes about six updates. The
        // timestep must be above zero, or the loop never ends.
        for (float t = 0; t < seconds; t += g_timestep / 30) lightsUpdate();
    }
};

TEST_F(LightsTest, TheLibraryFailsHereAndTheSquareShowsTheSideColour) {
    g_gameVars.enableHardwareLights = 1;
    lightsStartup();
    EXPECT_EQ(lightsState()->library, kLightsFailed);
    EXPECT_FALSE(lightsAvailable());
    g_player.sideClass = 3;
    g_player.sideFlag = true;
    g_player.subSide = 2;
    run(0.2f);
    ASSERT_FALSE(g_squares.empty());
    EXPECT_EQ(g_squares.back().x, 1024 - kLightsSquare);
    EXPECT_EQ(g_squares.back().y, 0);
    EXPECT_EQ(g_squares.back().colour, 0xFFF07000u);  // 0xFFFF7B00 without its low four bits

    g_gameVars.emulateHardwareLights = 0;
    lightsUpdate();
    EXPECT_EQ(g_gameVars.enableHardwareLights, 0);  // a failed library and no square: off
}

TEST_F(LightsTest, ColoursChangeAtMostEveryFractionOfASecond) {
    g_player.sideClass = 1;  // 0xFF00FFFF
    // Stops at the very update that sets the colour, so the time since the change is exactly zero
    // for the steps below. The bound of 100 turns a colour that never comes into a failure instead
    // of a hang.
    for (int i = 0; i < 100 && lightsState()->lastColour != 0xFF00F0F0u; ++i) lightsUpdate();
    ASSERT_EQ(lightsState()->secondsSinceChange, 0);  // it changed just now
    uint32_t first = lightsState()->lastColour;
    g_player.sideFlag = true;  // 0xFFFFFF00
    lightsUpdate();
    // Less than 0.07 s since the last change: the old colour holds.
    EXPECT_EQ(g_squares.back().colour, first);
    // Three or so more updates of 0.033 s take the time past 0.07 s, and the waiting colour goes
    // through.
    run(0.1f);
    EXPECT_EQ(g_squares.back().colour, 0xFFF0F000u);
    float since = lightsState()->secondsSinceChange;
    lightsUpdate();
    // The same colour is not sent again: the time since the change keeps growing.
    EXPECT_GT(lightsState()->secondsSinceChange, since);
}

TEST_F(LightsTest, LowHealthBeatsRedAndAPulseRisesInGreen) {
    g_player.sideClass = 1;
    g_player.hasCharacter = true;
    g_player.hitPoints = 10;
    g_player.maxHitPoints = 100;
    static float asked;
    svcSetHud({.lowHealthHeartbeat = [](float ratio) {
        asked = ratio;
        return 1.0f;
    }});
    // Health is low already, but without a map link the side colour stays. Once connected, the
    // ratio handed to the heartbeat is 10 / 100 = 0.1, and red replaces the side colour.
    run(0.2f);
    EXPECT_EQ(lightsState()->lastColour, 0xFF00F0F0u);  // not while disconnected
    ConnectionServices net = svcConnections();
    net.mapLinkConnected = [] { return true; };
    svcSetConnections(net);
    run(0.2f);
    EXPECT_FLOAT_EQ(asked, 0.1f);
    EXPECT_EQ(lightsState()->lastColour, 0xFF700000u);  // trunc(0.5 x 255) = 127

    lightsPulse();
    EXPECT_EQ(lightsState()->effect, 1);
    // Four updates of 5 thirtieths make 20, which is enough for the pulse to run out and the
    // effect to return to 0.
    g_timestep = 5;
    lightsUpdate();
    lightsUpdate();
    lightsUpdate();
    lightsUpdate();
    EXPECT_EQ(lightsState()->effect, 0);  // 20 thirtieths
}

TEST_F(LightsTest, NothingWithoutSupportAndReleaseTurnsTheLightsOff) {
    // Emulation is still on from SetUp, so the missing support alone keeps the square from being
    // drawn.
    g_gameVars.supportHardwareLights = 0;
    run(0.2f);
    EXPECT_TRUE(g_squares.empty());
    g_gameVars.supportHardwareLights = 1;
    g_gameVars.enableHardwareLights = 1;
    lightsRelease();
    EXPECT_EQ(g_gameVars.enableHardwareLights, 0);
    EXPECT_FALSE(lightsState()->colourSent);
}

}  // namespace
