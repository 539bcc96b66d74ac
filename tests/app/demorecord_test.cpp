// The demo recorder: the start state, the lines sorted by time and subject with their
// millisecond steps, quoting, colours, hit points on change, the camera step, prediction, the
// path of a demo file, a file that cannot be made, and a recorded demo read and written again.
#include "app/demo.h"

#include "app/demodata.h"
#include "app/startup.h"
#include "support/testutil.h"

#include "demofixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

using demotest::addEntity;
using demotest::DemoTest;
using demotest::FakeEntity;
using demotest::world;

// A player in a full costume with an effect running, an NPC with an empty name, a critter
// with hit points, two dynamic objects and the camera.
void buildScene() {
    FakeEntity* player = addEntity(7, "Veraviri Roreduzaro");
    world().controlled = player;
    player->position[0] = 10;
    player->position[2] = -5.5f;
    player->pyr[1] = 1.5f;
    player->look.look.kind = kDemoLookCostume;
    player->look.look.bodyType = 1;
    player->look.look.skinColor = 0xff112233;
    player->look.look.scales[0] = 0.25f;
    player->look.look.scales[29] = -1;
    player->parts.push_back(
        {"Hips_Slim", "Tex_A", "Tex_B", nullptr, {0xff0000ff, 0x80ffffff, 0, 0}});
    player->parts.push_back({"Cape_01",
                             "Tex Cape",
                             "none",
                             "fx/Sparkle.fx",
                             {0xff00ff00, 0xff000000, 0x01020304, 0xffabcdef}});
    player->hasCharacter = true;
    player->hitPoints = 80;
    player->maxHitPoints = 100;
    player->move = "RUN";
    player->moveNumber = 12;
    DemoFxEvent glow{};
    glow.kind = kDemoFxMaintained;
    glow.id = 44;
    glow.definition = 2;
    glow.value = 9;
    glow.scale = 1.5f;
    glow.scaleNumber = 3;
    glow.tinted = true;
    glow.tint[0] = 5;
    glow.tint[1] = -6;
    glow.origin = {kDemoFxPlaceEntity, {}, 7, 2};
    glow.target = {kDemoFxPlacePosition, {1, 2, 3}, 0, 0};
    player->fx.push_back(glow);

    FakeEntity* thug = addEntity(3, "");
    thug->look.look.kind = kDemoLookNpc;
    thug->look.look.npcName = "Thugzor";
    thug->look.look.costumeNumber = 2;
    thug->look.translucency = 0.5f;
    thug->look.dynLib = "lib_a";

    FakeEntity* critter = addEntity(12, "Quillomar");
    critter->hasCharacter = true;
    critter->hitPoints = critter->maxHitPoints = 10;

    world().dynGroups = {{127, 1}, {5, 0}};
    world().camera[3][0] = 1;
    world().camera[3][1] = 2;
    world().camera[3][2] = 3;
}

TEST_F(DemoTest, TheStartWritesTheSceneSortedByTimeAndSubject) {
    buildScene();
    demoRecordStart("scene");
    ASSERT_TRUE(demoIsRecording());
    demoStop();
    EXPECT_FALSE(demoIsRecording());
    // Everything at one time: the demo's own lines and the special subjects in recording
    // order, then the entities by id. The first line's step is 1, every later one 0.
    EXPECT_EQ(
        written("scene"),
        "1   0   Version 2\n"
        "0   0   Map maps/Zurvaneth.txt\n"
        "0   0   Time 12.500000\n"
        "0   DYNGROUPS DYNARRAY |127,1|5,0\n"
        "0   CAM POS 1 2 3\n"
        "0   CAM PYR 0 0 -0\n"
        "0   3   NEW \"\"\n"
        "0   3   NPC Thugzor 2\n"
        "0   3   DYNLIB lib_a\n"
        "0   3   XLU 0.500000\n"
        "0   3   POS 0 0 0\n"
        "0   3   PYR 0 0 0\n"
        "0   7   Player\n"
        "0   7   NEW \"Veraviri Roreduzaro\"\n"
        "0   7   COSTUME 1 112233 0.250000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
        "0.000000 "
        "0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
        "0.000000 "
        "0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
        "-1.000000\n"
        "0   7   PARTSNAME Hips_Slim Tex_A Tex_B 0000ff 80ffffff\n"
        "0   7   PARTSNAME Cape_01 \"Tex Cape\" none 00ff00 000000 01020304 abcdef fx/Sparkle.fx\n"
        "0   7   POS 10 0 -5.5\n"
        "0   7   PYR 0 1.5 0\n"
        "0   7   MOV RUN 12\n"
        "0   7   FX Maintained 44 \"fx/Glow aura.fx\" 9\n"
        "0   7   FXSCALE 1.500000 3\n"
        "0   7   FXTINT 5 -6\n"
        "0   7   ORIGIN ENT 7 2\n"
        "0   7   TARGET POS 1.000000 2.000000 3.000000\n"
        "0   7   HP 80.00\n"
        "0   7   HPMAX 100.00\n"
        "0   12  NEW Quillomar\n"
        "0   12  SEQ male\n"
        "0   12  POS 0 0 0\n"
        "0   12  PYR 0 0 0\n"
        "0   12  HP 10.00\n"
        "0   12  HPMAX 10.00\n");
}

TEST_F(DemoTest, AnEmptySceneStillHasItsHeaderMapTimeAndCamera) {
    demoRecordStart("empty");
    demoStop();
    EXPECT_EQ(written("empty"),
              "1   0   Version 2\n"
              "0   0   Map maps/Zurvaneth.txt\n"
              "0   0   Time 12.500000\n"
              "0   CAM POS 0 0 0\n"
              "0   CAM PYR 0 0 -0\n");
}

// Steps count milliseconds from the first line: lines within one millisecond step 0. Hit
// points are written only when they change; the camera only when it moved, and at most every
// 1/60 second.
TEST_F(DemoTest, LaterLinesStepByMillisecondsAndWriteOnlyChanges) {
    FakeEntity* critter = addEntity(12, "Quillomar");
    critter->hasCharacter = true;
    critter->hitPoints = critter->maxHitPoints = 10;
    demoRecordStart("later");
    std::string start =
        "1   0   Version 2\n"
        "0   0   Map maps/Zurvaneth.txt\n"
        "0   0   Time 12.500000\n"
        "0   CAM POS 0 0 0\n"
        "0   CAM PYR 0 0 -0\n"
        "0   12  NEW Quillomar\n"
        "0   12  SEQ male\n"
        "0   12  POS 0 0 0\n"
        "0   12  PYR 0 0 0\n"
        "0   12  HP 10.00\n"
        "0   12  HPMAX 10.00\n";
    demotest::DemoTest::advance(250);
    demoSetEntity(demotest::asEntity(critter));
    critter->hitPoints = 4;
    demoRecordHp(demotest::asEntity(critter));  // the maximum stays: one line
    demoRecordHp(demotest::asEntity(critter));  // nothing changed: none
    world().absTime += 2;                       // less than a millisecond later
    demoRecordMove(demotest::asEntity(critter), 4, 2);
    demoRecordMove(demotest::asEntity(critter), 5, 2);  // not in its list: nothing
    world().absTime += 1;
    demoPrintf("float %d \"%s\"", 3, "");
    demoRecordCamera();               // the camera did not move
    demotest::DemoTest::advance(10);  // within 1/60 s
    world().camera[3][0] = 4;
    demoRecordCamera();
    demotest::DemoTest::advance(10);
    demoRecordCamera();
    demoRecordSky(2, 3, 0.5f);
    demoStop();
    EXPECT_EQ(written("later"), start +
                                    "250 12  HP 4.00\n"
                                    "0   12  MOV READY 2\n"
                                    "1   12  float 3 \"\"\n"
                                    "20  CAM POS 4 0 0\n"
                                    "0   SKYFILE SKY 2 3 0.500000\n");
}

// Under prediction the entity update's own positions of the controlled entity are left out:
// the camera step writes them, ahead by the prediction lead.
TEST_F(DemoTest, UnderPredictionTheCameraStepWritesTheControlledEntity) {
    FakeEntity* player = addEntity(7, "Veraviri");
    world().controlled = player;
    world().predicting = true;
    demoRecordStart("predicted");
    demoSetEntity(demotest::asEntity(player));
    Vec3 moved = {1, 2, 3};
    demoRecordPos(moved);
    demotest::DemoTest::advance(100);
    world().predictionLead = 300;
    player->position[0] = 0.01f;  // less than the threshold
    player->pyr[1] = 0.5f;
    demoRecordCamera();
    demotest::DemoTest::advance(100);
    player->position[0] = 2;
    demoRecordCamera();
    demoStop();
    std::string text = written("predicted");
    EXPECT_EQ(text.find("POS 1 2 3"), std::string::npos) << text;
    EXPECT_NE(text.find("0   7   POS 0 0 0\n0   7   PYR 0 0 0\n"), std::string::npos) << text;
    // 100 ms on and 100 ms ahead: 200; the next 100 ms on, at the same lead.
    EXPECT_NE(text.find("\n200 7   PYR 0 0.5 0\n100 7   POS 2 0 0\n"), std::string::npos) << text;
}

TEST(DemoPath, NamesStayInsideTheGameFolder) {
    struct Case {
        const char* name;
        const char* path;  // null: refused
    } cases[] = {
        {"duel", "./client_demos/duel.vtrdemo"},
        {"duel.txt", "./client_demos/duel.txt"},
        {"results/duel_1.vtrstats", "./client_demos/results/duel_1.vtrstats"},
        {"./demos/duel.vtrdemo", "./demos/duel.vtrdemo"},
        {"../duel", nullptr},
        {"a/../../duel", nullptr},
        {"/tmp/duel", nullptr},
        {"\\\\server\\duel", nullptr},
        {"c:duel", nullptr},
        {"", nullptr},
    };
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    for (const Case& c : cases) {
        char out[kDemoPathSize];
        EXPECT_EQ(demoPath(c.name, out), c.path != nullptr) << c.name;
        if (c.path) {
            EXPECT_STREQ(out, c.path) << c.name;
        }
    }
    EXPECT_TRUE(vtrtest::readFile(dir.file("client_demos")).empty());
    struct stat info {};
    EXPECT_EQ(stat(dir.file("client_demos/results").c_str(), &info), 0);
}

TEST_F(DemoTest, AFileThatCannotBeMadeIsNamedAndNothingIsRecorded) {
    g_noPopup = 1;
    // A file where the folder would be.
    dir_.write("client_demos", "");
    for (const char* name : {"duel", "../duel"}) {
        testing::internal::CaptureStdout();
        demoRecordStart(name);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(demoIsRecording()) << name;
        EXPECT_NE(out.find("winMsgAlert: can't open "), std::string::npos) << out;
        EXPECT_NE(out.find(" for writing!"), std::string::npos) << out;
        demoPrintf("Chat 1 2 x");
        demoStop();
    }
    EXPECT_EQ(vtrtest::readFile(dir_.file("client_demos")), "");
    g_noPopup = 0;
}

// What the reader takes of a recorded file, recorded again line by line at the times the
// reader gave it, is the same file.
TEST_F(DemoTest, ARecordedDemoReadAndWrittenAgainIsTheSameFile) {
    buildScene();
    demoRecordStart("first");
    for (int i = 1; i <= 40; ++i) {
        demotest::DemoTest::advance(i % 7 == 0 ? 0 : 13 * i);
        world().absTime += uint32_t(i % 3);  // parts of a millisecond too
        FakeEntity* e = world().entities[size_t(i % 3)].get();
        demoSetEntity(demotest::asEntity(e));
        e->position[1] = float(i) * 0.37f;
        demoRecordPos(e->position);
        e->hitPoints = float(i % 4);
        demoRecordHp(demotest::asEntity(e));
        if (i % 5 == 0) demoPrintf("Chat %d %d \"%s\"", 4, i, "over the roof tops");
        world().camera[3][2] = float(i / 2);
        demoRecordCamera();
    }
    demoStop();
    std::string first = written("first");
    ASSERT_GT(first.size(), 1000u);

    // The same scene recorded again from time 1, where the reader puts the start lines; then
    // every later line at the time the reader gives it.
    world().entities.clear();
    buildScene();
    world().absTime = 1;
    demoRecordStart("second");
    std::string copy = first;
    ASSERT_TRUE(demoForEachLine(
        copy.data(), int(copy.size()), "first",
        [](int64_t t, int subject, char* const* words, int count, void*) {
            if (t == 1) return;
            world().absTime = uint32_t(t);
            demoSetSubject(subject);
            std::string text;
            for (int i = 2; i < count; ++i)
                text += std::string(i > 2 ? " \"" : "\"") + words[i] + "\"";
            demoPrintf("%s", text.c_str());
        },
        nullptr));
    demoStop();
    EXPECT_EQ(written("second"), first);
}

}  // namespace
