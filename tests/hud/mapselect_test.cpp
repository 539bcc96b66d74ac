// The map select window: the list messages 78-81 (head, rows, tail, duplicate entry ids), the
// distance rule, and the links of server rows, which run only the door commands with arguments
// of their kinds.
#include "hud/mapselect.h"

#include <string>

#include "app/cmdgame.h"
#include "entity/dooranim.h"
#include "hudfixture.h"
#include "hudpackets.h"
#include "ui/uiwindows.h"

namespace {

using hudtest::HudTest;
using hudtest::runCommands;
using hudtest::takeSent;
using namespace gcw;

// The fields that open the list messages. The coordinates are sent only when the first bit is 1,
// so a reader must test that bit before taking three floats. The two closing 0 bits mean that no
// picture name follows.
Fields header(bool position, float x = 0, float y = 0, float z = 0) {
    Fields f = {bits(1, position)};
    if (position) f.insert(f.end(), {f32(x), f32(y), f32(z)});
    f.insert(f.end(), {bits(1, 0), bits(1, 0)});
    return f;
}

Command init(const std::string& title, bool position = false) {
    return {SERVER_MAP_XFER_LIST_INIT, join({header(position), {str(title)}})};
}
// Every row carries a position far from the origin, so that a row which wrongly replaced the
// door's position would show up.
Command append(uint32_t id, const std::string& title, const std::string& row) {
    return {SERVER_MAP_XFER_LIST_APPEND, join({header(true, 99, 99, 99), {au(id), str(title), str(row)}})};
}

// Starts each test with the window closed, no list, no door request pending and nothing left in
// the sent queue. Window mode and door state are global, so TearDown puts them back too.
class MapSelectTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        cmdGameInit();
        mapSelectResetForTests();
        mapSelectInstall();
        windowSetMode(kWdwMapSelect, kWdwClosed);
        dooranimResetForTests();
        takeSent();
    }
    void TearDown() override {
        mapSelectResetForTests();
        windowSetMode(kWdwMapSelect, kWdwClosed);
        dooranimResetForTests();
        cmdGameResetForTests();
        HudTest::TearDown();
    }
    // Searching resumes one character after each hit, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    static size_t occurrences(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

TEST_F(MapSelectTest, AnEntryIdShowsOnceAndIdZeroIsNeverADuplicate) {
    ASSERT_TRUE(runCommands({init("Veraviri Line")}));
    // A list only starts the window opening; tests that need it fully open set that mode
    // themselves.
    EXPECT_EQ(windowGetMode(kWdwMapSelect), kWdwGrowing);
    EXPECT_NE(mapSelectText().find("Veraviri Line"), std::string::npos);
    EXPECT_NE(mapSelectText().find("cmd:enterdoor 0 0 0 -1"), std::string::npos) << "the Cancel row";
    ASSERT_TRUE(runCommands({append(5, "Veraviri Line", "<a href='cmd:enterdoorvolume North'>North</a>"),
                             append(5, "Veraviri Line", "<a href='cmd:enterdoorvolume North'>North</a>"),
                             append(0, "Veraviri Line", "<a href='cmd:enterdoorvolume South'>South</a>"),
                             append(0, "Veraviri Line", "<a href='cmd:enterdoorvolume South'>South</a>")}));
    // The angle brackets match a row's visible text only. The bare word would also be found in the
    // link's command and count twice a row.
    EXPECT_EQ(occurrences(mapSelectText(), ">North<"), 1u);
    EXPECT_EQ(occurrences(mapSelectText(), ">South<"), 2u);
    EXPECT_FALSE(mapSelectHasDoorPosition()) << "appends read the position and drop it";

    ASSERT_TRUE(runCommands({{SERVER_MAP_XFER_LIST_CLOSE, {}}}));
    EXPECT_EQ(windowGetMode(kWdwMapSelect), kWdwShrinking);
    ASSERT_TRUE(runCommands({append(5, "Again", "North again")}));
    EXPECT_NE(mapSelectText().find("North again"), std::string::npos) << "closing emptied the ids";
}

TEST_F(MapSelectTest, AWholeListReplacesTheText) {
    ASSERT_TRUE(runCommands({{SERVER_MAP_XFER_LIST, join({header(false), {str("<b>Veraviri</b>")}})}}));
    // The text is compared whole: unlike the list built from a head and rows, this one gets no
    // title and no Cancel row added.
    EXPECT_EQ(mapSelectText(), "<b>Veraviri</b>");
}

TEST_F(MapSelectTest, TheWindowClosesPast20UnitsFromTheDoor) {
    // Just at the limit and just past it: exactly 20 units still keeps the window open.
    for (float distance : {20.0f, 20.01f}) {
        ASSERT_TRUE(runCommands({init("Veraviri", true)}));
        windowSetMode(kWdwMapSelect, kWdwOpen);
        const Vec3 pos = {distance, 0, 0};
        // The door position defaults to the origin, so the player's x is the distance itself.
        entSetPos(me, pos);
        mapSelectWindow();
        EXPECT_EQ(windowGetMode(kWdwMapSelect), distance > 20 ? kWdwShrinking : kWdwOpen) << distance;
    }
    // Without a door position the window never closes by distance.
    ASSERT_TRUE(runCommands({init("Veraviri", false)}));
    windowSetMode(kWdwMapSelect, kWdwOpen);
    // The player still stands 20.01 units from the origin, so a door position kept from the last
    // round would close the window here.
    mapSelectWindow();
    EXPECT_EQ(windowGetMode(kWdwMapSelect), kWdwOpen);
}

TEST_F(MapSelectTest, OnlyDoorCommandsWithCheckedArgumentsRun) {
    // The accepted lines show that command names ignore case and that enterdoor takes three
    // numbers and a name. The refused ones cover a missing number, nan, a second command after $$
    // or a semicolon, an extra argument, an id that isn't a number or doesn't fit 32 bits, an
    // unclosed quote and an empty line.
    struct Case {
        const char* line;
        bool allowed;
    } cases[] = {
        {"enterdoor 1 2.5 -3 Veraviri_North", true},
        {"enterdoor 0 0 0 -1", true},
        {"enterdoorvolume Veraviri_South", true},
        {"enter_base_from_sgid 42 Veraviri", true},
        {"ENTERDOORVOLUME Veraviri", true},
        {"quit", false},
        {"enterdoor 1 2 Veraviri", false},
        {"enterdoor 1 2 nan Veraviri", false},
        {"enterdoor 1 2 3 Veraviri$$quit", false},
        {"enterdoorvolume North;quit", false},
        {"enterdoorvolume North extra", false},
        {"enter_base_from_sgid x Veraviri", false},
        {"enter_base_from_sgid 99999999999 Veraviri", false},
        {"enterdoorvolume \"unclosed", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(mapSelectDoorLineAllowed(c.line), c.allowed) << c.line;
    // Refused for its length alone, since the argument is nothing but plain letters.
    EXPECT_FALSE(mapSelectDoorLineAllowed(("enterdoorvolume " + std::string(1001, 'a')).c_str()));
}

TEST_F(MapSelectTest, ARowsLinkAsksForTheDoorAndCancelOnlyCloses) {
    ASSERT_TRUE(runCommands({init("Veraviri")}));
    takeSent();
    EXPECT_EQ(mapSelectRunLink("cmd:enterdoor 0 0 0 -1"), 1);
    EXPECT_EQ(windowGetMode(kWdwMapSelect), kWdwShrinking);
    EXPECT_FALSE(dooranim_DoorRequestPending()) << "-1 never reaches the server";

    // The window is already shrinking at this point: a volume request doesn't need it open, unlike
    // the base choice.
    EXPECT_EQ(mapSelectRunLink("cmd:enterdoorvolume Veraviri_North"), 1);
    EXPECT_TRUE(dooranim_DoorRequestPending());
    dooranimResetForTests();
    // Refused links answer 0: the first has the right prefix but isn't a door command, the second
    // lacks the cmd: prefix altogether.
    EXPECT_EQ(mapSelectRunLink("cmd:quit"), 0);
    EXPECT_EQ(mapSelectRunLink("http://veraviri.invalid"), 0);
}

TEST_F(MapSelectTest, TheBaseChoiceWaitsForAnOpenWindow) {
    // The answer 1 says only that the link was accepted. With the window closed no request is
    // made, which the next line checks.
    EXPECT_EQ(mapSelectRunLink("cmd:enter_base_from_sgid 42 Veraviri"), 1);
    EXPECT_FALSE(dooranim_DoorRequestPending());
    windowSetMode(kWdwMapSelect, kWdwOpen);
    mapSelectRunLink("cmd:enter_base_from_sgid 42 Veraviri");
    EXPECT_TRUE(dooranim_DoorRequestPending());
    EXPECT_EQ(windowGetMode(kWdwMapSelect), kWdwShrinking);
}

TEST_F(MapSelectTest, ALongPictureNameIsCut) {
    // Longer than the picture buffer, which also has to hold the closing zero, so
    // kMapSelectPictureSize - 1 characters remain.
    const std::string name(250, 'v');
    // The fields are written out by hand because header() can't send a picture name. The title
    // text after the long name must still be read in step, or the message would fail.
    ASSERT_TRUE(runCommands(
        {{SERVER_MAP_XFER_LIST, {bits(1, 0), bits(1, 1), bits(1, 1), str(name), bits(1, 0), str("Veraviri")}}}));
    EXPECT_EQ(std::string(mapSelectPictureName()), name.substr(0, kMapSelectPictureSize - 1));
}

}  // namespace
