// Floaters, found texts, sounds, desaturation, facing, the client state, visited-map fog,
// waypoints and cutscenes.
#include "protocol/scenecmds.h"

#include "app/demo.h"
#include "app/mainloop.h"
#include "gamecmdtest.h"
#include "mapserver.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <string>

using namespace gctest;
using namespace gcw;

// Sends map server commands for floaters, sounds, the client state, visited maps and cutscenes
// through runOk, then checks the call notes and the state the handlers left. The fixture sets up a
// small world with entities 2 and 3, the player controlling 2 and owning database id 100. Handlers
// that need an entity look it up there, so other ids stand for entities that are not present.
// Notes build up over a test, which is why several tests empty them between steps.
class Scene : public GameCmdTest {
protected:
    void SetUp() override {
        GameCmdTest::SetUp();
        game().entities = {2, 3};
        game().controlled = 2;
        // The three scales differ so that a result shows which one was used: 0.8 for floaters over
        // the player's own entity, 1.5 for those over others, 1.25 for the size of plain text.
        game().scales = FloaterScales{0.8f, 1.5f, 1.25f};
        game().dbId = 100;
    }
};

TEST_F(Scene, FloatingDamageOverAnEntityThatIsHere) {
    const float pos[3] = {1.5f, -2, 3};
    // Two of the four are shown. Entity 9 is not here, so its number is dropped, and an amount of
    // 0 without text has nothing to show; with "Miss" the same 0 is shown.
    runOk({floatingDamage(3, 2, 30, "", nullptr, 0), floatingDamage(3, 2, 0, "Miss", pos, 1),
           floatingDamage(3, 9, 30, "", nullptr, 0), floatingDamage(3, 2, 0, "", nullptr, 0)});
    // The two spaces in the first note surround the empty text. A position adds its three
    // coordinates at the end; without one they are left out.
    EXPECT_EQ(game().calls, (std::vector<std::string>{"floatNumber 3 2 30  0",
                                                      "floatNumber 3 2 0 Miss 1 1.500000 -2.000000 3.000000"}));
}

TEST_F(Scene, FloatersByKind) {
    runOk({floatingInfo(3, "Hello", kFloaterKindPlain, 2, 0), floatingInfo(3, "Hello", kFloaterKindPlainToo, 2, 0),
           floatingInfo(2, "FloatRecharging", kFloaterKindCombat, 2, 0),
           floatingInfo(3, "floattaunted", kFloaterKindCombat, 2, 0x11223344u),
           floatingInfo(3, "Watch out", kFloaterKindAlert, 2, 0xff0000ffu), floatingInfo(0, "nobody", 1, 2, 0)});
    // Six were sent: the alert goes to its own display and the one over entity 0 is dropped, so
    // four stay. ASSERT, because the entries are indexed below.
    ASSERT_EQ(game().floaters.size(), 4u);
    const Floater& plain = game().floaters[0];
    EXPECT_EQ(plain.colours[0], 255);
    EXPECT_EQ(plain.colours[1], -1);
    EXPECT_EQ(plain.colours[2], 255);
    EXPECT_EQ(plain.size, 1.25f);
    EXPECT_EQ(plain.scale, 1);
    EXPECT_EQ(plain.duration, 2);
    EXPECT_FALSE(plain.combat);
    // Over the player's own entity: size 1 and the own scale; the notice's default colour.
    const Floater& own = game().floaters[2];
    // The sent colour was 0, which selects the default. The taunted floater below has a colour of
    // its own and keeps it.
    EXPECT_EQ(own.colour, kCombatNoticeColour);
    EXPECT_EQ(own.size, 1);
    EXPECT_EQ(own.scale, 0.8f);
    // 2 x 1.5 = 3: the duration takes the scale for others even over the player's own entity,
    // while the floater's scale is the own 0.8.
    EXPECT_EQ(own.duration, 3) << "the duration times the other-entity scale";
    EXPECT_TRUE(called("play recharge 100001 1.000000"));
    // Taunted, over another: 1.8 doubled, the other scale times 2.5.
    const Floater& taunted = game().floaters[3];
    EXPECT_EQ(taunted.colour, 0x11223344u);
    EXPECT_FLOAT_EQ(taunted.size, 3.6f);
    EXPECT_FLOAT_EQ(taunted.scale, 3.75f);
    // The alert's colour is noted in decimal: 0xff0000ff is 4278190335.
    EXPECT_TRUE(called("alert Watch out 4278190335"));
}

// A recording demo gets the damage numbers for their source and the floating texts for their
// entity; what is not shown is not recorded.
TEST_F(Scene, DemosRecordDamageAndFloatingTexts) {
    // The directory is declared before the change into it, so on the way out the working directory
    // is restored first and the folder removed after.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    demoRecordStart("floats");
    ASSERT_TRUE(demoIsRecording());
    runOk({floatingDamage(3, 2, 30, "", nullptr, 0), floatingDamage(3, 2, 0, "Miss", nullptr, 0),
           floatingDamage(3, 9, 30, "", nullptr, 0), floatingInfo(3, "Two words", kFloaterKindPlain, 2, 0),
           floatingInfo(0, "nobody", kFloaterKindPlain, 2, 0)});
    // Recording ends before the file is read back, so that the comparison sees the finished file.
    demoStop();
    const std::string demo = vtrtest::readFile(dir.file("client_demos/floats.vtrdemo"));
    // Recorded texts are quoted when they are empty or contain a space, so a single word such as
    // Miss appears bare.
    EXPECT_NE(demo.find("3   floatdmg 2 30 \"\"\n"), std::string::npos) << demo;
    EXPECT_NE(demo.find("3   floatdmg 2 0 Miss\n"), std::string::npos) << demo;
    EXPECT_NE(demo.find("3   float 1 \"Two words\"\n"), std::string::npos) << demo;
    EXPECT_EQ(demo.find("floatdmg 9"), std::string::npos) << demo;
    EXPECT_EQ(demo.find("nobody"), std::string::npos) << demo;
}

TEST_F(Scene, FoundTextsByKey) {
    // The colour is the one the server sent; the expected notes show whether it was used or
    // replaced by one fixed for the key.
    struct Case {
        const char* key;
        uint32_t sent;
        std::vector<std::string> calls;
    };
    // FloatFoundClue replaces the sent colour with 00deffff, while the recipe text keeps 12345678
    // and is found although typed in lower case. FloatFoundInspiration has a sound but no text,
    // and a key without an entry of its own shows its text in the sent colour with no sound.
    const Case cases[] = {
        {"FloatFoundClue", 0x12345678, {"play Clue1 100001 1.000000", "attention FloatFoundClue 00deffff 18"}},
        {"floatfoundrecipe", 0x12345678, {"play Enhance1 100001 1.000000", "attention floatfoundrecipe 12345678 81"}},
        {"FloatRecipesFull", 0, {"attention FloatRecipesFull ffff00ff 81"}},
        {"FloatFoundInspiration", 0, {"play Inspiration1 100001 1.000000"}},
        {"FloatLeveled", 0x12345678, {"levelUpDisplay 2", "attention FloatLeveled ffff00ff 1"}},
        {"FloatEarnedBadge", 0, {"play Clue1 100001 1.000000", "badgeRefresh", "attention FloatEarnedBadge 00deffff 36"}},
        {"FloatMissionComplete",
         0,
         {"play MissionComplete1 100001 1.000000", "missionRefresh", "attention FloatMissionComplete 22cc33ff 17"}},
        {"MyEnhancementConvertedNote", 5, {"play Enhance1 100001 1.000000", "attention MyEnhancementConvertedNote 00000005 126"}},
        {"SomethingElse", 5, {"attention SomethingElse 00000005 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        game().calls.clear();
        runOk({floatingInfo(3, c.key, kFloaterKindFound, 1, c.sent)});
        EXPECT_EQ(game().calls, c.calls);
    }
    // The player's side picks the mission sound; a full list the player hid shows nothing.
    game().calls.clear();
    // Side 2 chooses the P_ sound. With the side back at 0 the villain flag chooses the V_ one, so
    // the side has to be reset before that second call.
    game().side = 2;
    floaterShowFound(0, "FloatTaskForceComplete");
    game().side = 0;
    game().villain = true;
    floaterShowFound(0, "FloatMissionComplete");
    // With this option set the full-list text is suppressed; the table above shows the same key
    // displayed while it is clear.
    game().options[kOptionHideRecipesFull] = 1;
    floaterShowFound(0, "FloatRecipesFull");
    EXPECT_TRUE(called("play P_MissionComplete1 100001 1.000000"));
    EXPECT_TRUE(called("play V_MissionComplete1 100001 1.000000"));
    EXPECT_FALSE(called("attention FloatRecipesFull ffff00ff 81"));
}

TEST_F(Scene, SoundsDesaturationAndFacing) {
    // faceEntity 5 is passed on although no entity 5 exists in the fixture: this command does not
    // check for presence as the floaters do.
    runOk({playSound("Clue1", 7, 0.5f), fadeSound(7, 1.5f), desaturate(1, 0.25f, 1, 2), faceEntity(5), faceEntity(3),
           faceLocation(1, 2, 3)});
    EXPECT_EQ(game().calls, (std::vector<std::string>{"play Clue1 7 0.500000", "fade 7 1.500000", "faceEntity 5",
                                                      "faceEntity 3", "faceLocation 1.000000 2.000000 3.000000"}));
    // Desaturation leaves no note among the calls above. Its four numbers are stored in a global
    // as sent: delay, value, target and fade time.
    EXPECT_EQ(g_desaturate.delay, 1);
    EXPECT_EQ(g_desaturate.value, 0.25f);
    EXPECT_EQ(g_desaturate.target, 1);
    EXPECT_EQ(g_desaturate.fadeTime, 2);
    // With sound disabled the fade command is still read without error but reaches no sound call.
    game().soundDisabled = true;
    game().calls.clear();
    runOk({fadeSound(7, 1)});
    EXPECT_TRUE(game().calls.empty());
}

TEST_F(Scene, TheClientStateTakesNoOlderPacket) {
    // The second argument is the packet's number. State 3 arrives in packet 10, so the state in
    // packet 9 is older and ignored, while packet 11 is taken.
    runOk({clientState(3, 1)}, 10);
    EXPECT_TRUE(maptest::saw(rec().console, "Switching from state SIMPLE to state DEAD."));
    runOk({clientState(4, 0)}, 9);
    // Starts at a value the command cannot leave there, so the 1 read below must have been written
    // by the query.
    int flag = -1;
    EXPECT_EQ(clientStateCurrent(&flag), 3) << "an older packet changes nothing";
    EXPECT_EQ(flag, 1);
    runOk({clientState(9, 0)}, 11);
    EXPECT_EQ(clientStateCurrent(&flag), 9);
    rec().console.clear();
    // The state before this one is 9, which has no name, so no switching line can be printed; the
    // missing name must not be looked up out of range.
    runOk({clientState(4, 0)}, 11);
    EXPECT_TRUE(rec().console.empty()) << "a state outside the names prints nothing";
    EXPECT_TRUE(called("clientState 3 1"));
    EXPECT_TRUE(called("clientState 4 0"));
}

TEST_F(Scene, VisitLocationsAreReplacedWhole) {
    runOk({visitLocations({"a door", "a statue"})});
    runOk({visitLocations({"a bridge"})});
    // The second list is shorter than the first. A count of 1 and a null second entry show that
    // nothing of the old list is left behind it.
    ASSERT_EQ(taskVisitLocationCount(), 1);
    EXPECT_STREQ(taskVisitLocation(0), "a bridge");
    EXPECT_EQ(taskVisitLocation(1), nullptr);
}

TEST_F(Scene, VisitedMapCells) {
    runOk({staticFog(40, {0xffffffffu, 0xffu})});
    EXPECT_TRUE(called("fog 40 4294967295 255"));
    // A map the player has no record of gets one, saved; "all" sets every cell.
    game().calls.clear();
    runOk({visitedCells(17, 1, 0)});
    // The first save belongs to the new record; the cells are then applied and the record saved
    // again.
    EXPECT_EQ(game().calls, (std::vector<std::string>{"mapSave", "mapApply", "mapSave"}));
    // Records are found by the player's database id and the map id together; 100 comes from the
    // fixture.
    VisitedMap* m = visitedMapFind(100, 17);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->flag, 1);
    EXPECT_EQ(m->bits[255], 0u);
    runOk({visitedCells(17, 0, 1)});
    // Still one record: the second command updated the existing one in place, so the pointer taken
    // above remains usable for these checks.
    EXPECT_EQ(visitedMapCount(), 1);
    EXPECT_EQ(m->bits[0], 0xffffffffu);
    EXPECT_EQ(m->bits[255], 0xffffffffu);

    // Every static map at once replaces the player's records; map 0 is none.
    game().calls.clear();
    runOk({allStaticCells(100, {{3, 1, 0x0f0f0f0fu}, {0, 0, 0}, {4, 0, 1}})});
    // The old record has been removed, so from here records are looked up again instead of going
    // through the earlier pointer.
    EXPECT_EQ(visitedMapFind(100, 17), nullptr);
    ASSERT_NE(visitedMapFind(100, 3), nullptr);
    EXPECT_EQ(visitedMapFind(100, 3)->bits[9], 0x0f0f0f0fu);
    EXPECT_EQ(visitedMapFind(100, 4)->flag, 0);
    // Three entries were sent and the one for map 0 is skipped, which leaves two records and one
    // save for each.
    EXPECT_EQ(visitedMapCount(), 2);
    EXPECT_EQ(game().calls, (std::vector<std::string>{"mapSave", "mapSave"}));
}

TEST_F(Scene, Waypoints) {
    // Both commands travel in one run, so the notes also show that they are handled in the order
    // sent.
    runOk({resendWaypoints(), updateWaypoint(2, 1, 2, 3)});
    EXPECT_EQ(game().calls,
              (std::vector<std::string>{"waypointsResend", "waypoint 2 1.000000 2.000000 3.000000"}));
}

TEST_F(Scene, CutscenesMoveTheCameraPlayMusicAndFocus) {
    maptest::TestClock clock;
    Cutscene moving;
    moving.camera = true;
    moving.pos[0] = 10;
    moving.duration = 5;
    moving.targetPos[0] = 20;
    moving.targetPos[3] = 0.25f;
    moving.music = "BattleTheme";
    moving.sound = "Whoosh";
    moving.focus = 10;
    runOk({cutscene(moving)});
    // The state is one object that later cutscenes change, so this pointer is taken once and shows
    // the result of each following command.
    const CutsceneState* c = cutsceneState();
    EXPECT_TRUE(c->active);
    // Row 3 of the matrix is the position, and the rows before it are the axes. With no rotation
    // sent, the first axis keeps its 1.
    EXPECT_EQ(c->camera[3][0], 10);
    EXPECT_EQ(c->camera[0][0], 1) << "no rotation";
    EXPECT_EQ(c->target[3][0], 20);
    // The target carries four numbers: the first three are its position, and the fourth is kept
    // apart from the matrix.
    EXPECT_EQ(c->targetExtra, 0.25f);
    // The difference is compared and not the times themselves, so the check does not depend on
    // what the clock reads.
    EXPECT_EQ(c->endTime - c->startTime, 5u);
    EXPECT_EQ(c->start[0][0], 1) << "the camera where it stood";
    EXPECT_TRUE(called("spatial BattleTheme 100000 100 100000 1 1 5"));
    EXPECT_TRUE(called("spatial Whoosh 100001 100 100000 1 1 5"));
    EXPECT_EQ(c->focus.state, 2);
    // The sharp range follows from the focus distance of 10: it begins at 0.3 x 10 = 3 and ends at
    // 2 x 10 = 20.
    EXPECT_FLOAT_EQ(c->focus.nearDistance, 3);
    EXPECT_FLOAT_EQ(c->focus.farDistance, 20);
    EXPECT_EQ(c->focus.time, kFocusTime);
    EXPECT_EQ(g_frame.gameState, kGameStatePlay);

    // Music its definition holds back is kept for later; "EndMusic" plays nothing; a focus of
    // 0 ends the effect; a camera without a duration has no move.
    game().calls.clear();
    // The flag makes the double report music that is held back, so the name is stored but no
    // spatial call is made for it.
    game().soundFlags = 1;
    Cutscene still;
    still.camera = true;
    still.music = "Later";
    still.focus = 0;
    runOk({cutscene(still)});
    EXPECT_STREQ(c->music, "Later");
    // A start time of 0 means that no move is running; the earlier cutscene's times must not
    // remain.
    EXPECT_EQ(c->startTime, 0u);
    EXPECT_EQ(c->focus.state, 0);
    Cutscene end;
    // Written in lower case to show that the word is recognised in either form; it also clears the
    // name kept by the cutscene before.
    end.music = "endmusic";
    end.focus = -1;
    runOk({cutscene(end)});
    EXPECT_EQ(c->music, nullptr);
    // A focus of -1 selects the default distance, and the near limit is then that same default
    // instead of 0.3 of it.
    EXPECT_EQ(c->focus.distance, kFocusDefault);
    EXPECT_EQ(c->focus.nearDistance, kFocusDefault);
    // The notes were last emptied before the held-back music, so this covers both cutscenes:
    // neither of them played anything.
    EXPECT_TRUE(game().calls.empty());
    Cutscene off;
    // A cutscene sent as inactive ends the one running.
    off.active = false;
    runOk({cutscene(off)});
    EXPECT_FALSE(c->active);
}
