// The demo reader and playback: the header, keyframes and their running time, scale lines
// after "COSTUME", generations, looks and positions filled forward, interpolation within 3000
// units, effects, the base word, and playback's step (fps, pause, speed), entities made and
// freed by generation, effects, texts, camera, dynamic objects and sky, the demo commands, and
// timed passes ending in their results.
#include "app/demo.h"

#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "app/demodata.h"
#include "app/mainloop.h"
#include "app/startup.h"
#include "core/estring.h"
#include "core/stuffbuff.h"
#include "support/child.h"
#include "clientrun.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "system/osutil.h"
#include "system/textutil.h"
#include "textparser/parserwrite.h"
#include "textparser/textparser.h"

#include "cmdfixture.h"
#include "demofixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using demotest::DemoTest;
using demotest::world;

DemoSubject* subject(int id) {
    return id > 0 ? demoData().byId[id] : id == kDemoSubjectCamera ? demoData().camera : nullptr;
}

bool journalHas(const std::string& line) {
    for (const std::string& l : world().journal)
        if (l == line) return true;
    return false;
}

// ---- Reading ----

TEST_F(DemoTest, OnlyAVersionTwoHeaderIsRead) {
    const char* refused[] = {
        "",
        "1   0   Version 3\n0 5 POS 1 2 3\n",
        "1   0   Version\n",
        "1   0   Version 2 more\n",
        "1   0   Verzion 2\n",
        "0 5 POS 1 2 3\n1 0 Version 2\n",
        "1 0 \"Version 2\n",
    };
    for (const char* text : refused) {
        vtrtest::ErrorCapture errors;
        EXPECT_FALSE(readText(text)) << text;
        EXPECT_TRUE(errors.saw("Don't know how to load this demo file.")) << text;
        EXPECT_TRUE(demoData().subjects.empty()) << text;
    }
    // Not fatal: the process goes on, and a file it cannot read plays nothing.
    dir_.write("client_demos/odd.vtrdemo", "1   0   Version 7\n");
    vtrtest::ErrorCapture errors;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(demoLoad("odd"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(demoTime(), 0);
    EXPECT_TRUE(readText("5 0 Version 2\r\n"));
}

TEST_F(DemoTest, LinesOfOneSubjectAndTimeMakeOneKeyframe) {
    ASSERT_TRUE(
        readText("1   0   Version 2\r\n"
                 "0   0   Map \"maps/City of Rain.txt\"\r\n"
                 "0   0   Time 6.25\n"
                 "0   5   NEW Zelbari\n"
                 "0   5   POS 1 2 3\n"
                 "10  5   HP 40\n"
                 "0   5   HPMAX 50\n"
                 "short line\n"
                 "\n"
                 "5   CAM POS 4 5 6\n"
                 "0   7   Player\n"
                 "1   10240 POS 1 1 1\n"));
    DemoData& d = demoData();
    EXPECT_STREQ(d.map, "maps/City of Rain.txt");
    EXPECT_FLOAT_EQ(d.timeOfDay, 6.25f);
    EXPECT_EQ(d.playerId, 7);
    ASSERT_EQ(d.subjects.size(), 2u);
    DemoSubject* s = subject(5);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->keys.size(), 2u);
    EXPECT_EQ(s->keys[0].time, 1);
    EXPECT_EQ(s->keys[0].flags & (kDemoKeyCreated | kDemoKeyPosition),
              kDemoKeyCreated | kDemoKeyPosition);
    EXPECT_EQ(s->keys[0].name, "Zelbari");
    EXPECT_EQ(s->keys[1].time, 31);
    EXPECT_FLOAT_EQ(s->keys[1].hitPoints, 40);
    EXPECT_FLOAT_EQ(s->keys[1].maxHitPoints, 50);
    EXPECT_FLOAT_EQ(s->keys[0].hitPoints, -1);
    ASSERT_TRUE(subject(kDemoSubjectCamera));
    EXPECT_EQ(subject(kDemoSubjectCamera)->keys[0].time, 46);
    EXPECT_EQ(d.firstTime, 1);
    EXPECT_EQ(d.lastTime, 46);
}

// After "COSTUME", lines of one number each go on filling its scales, up to the thirtieth.
TEST_F(DemoTest, ScaleLinesContinueACostume) {
    std::string text = "1 0 Version 2\n0 5 COSTUME 2 abcdef 9 9\n0 5 1.5\n0 5 2\n0 5 .25\n";
    for (int i = 3; i < 32; ++i)
        text += "0 5 7\n";
    text +=
        "0 5 -1\n0 5 PARTSNAME geo t1 t2 ff0000 10203040\n"
        "0 5 PARTSNAME g2 \"\" t3 1 2 3 4 fx/Sparkle.fx\n";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(readText(text));
    std::string out = testing::internal::GetCapturedStdout();
    // The first line that is not a scale ends them, and is read as a line of its own.
    EXPECT_EQ(out, "Unknown command: -1\n");
    const DemoKeyframe& k = subject(5)->keys.at(0);
    ASSERT_TRUE(k.look);
    EXPECT_EQ(k.flags & kDemoKeyLook, kDemoKeyLook);
    const DemoLookData& look = *k.look;
    EXPECT_EQ(look.kind, kDemoLookCostume);
    EXPECT_EQ(look.bodyType, 2);
    EXPECT_EQ(look.skinColor, 0xffabcdefu);
    EXPECT_FLOAT_EQ(look.scales[0], 1.5f);
    EXPECT_FLOAT_EQ(look.scales[1], 2);
    EXPECT_FLOAT_EQ(look.scales[2], 0.25f);
    EXPECT_FLOAT_EQ(look.scales[29], 7);
    ASSERT_EQ(look.parts.size(), 2u);
    EXPECT_EQ(look.parts[0].geometry, "geo");
    EXPECT_EQ(look.parts[0].colors[0], 0xffff0000u);
    EXPECT_EQ(look.parts[0].colors[1], 0x10203040u);
    EXPECT_EQ(look.parts[0].effect, "");
    EXPECT_EQ(look.parts[1].texture1, "");
    EXPECT_EQ(look.parts[1].colors[3], 0xff000004u);
    EXPECT_EQ(look.parts[1].effect, "fx/Sparkle.fx");
}

TEST_F(DemoTest, KeyframesAreFilledForwardAfterReading) {
    ASSERT_TRUE(
        readText("1 0 Version 2\n"
                 "0 5 NEW Zelbari\n0 5 SEQ male\n0 5 POS 0 0 0\n0 5 PYR 0 3 0\n"
                 "100 5 HP 10\n"  // 301: 300 units on, between two positions 1500 apart
                 "400 5 POS 10 0 0\n0 5 PYR 0 -3 0\n"  // 1501
                 "100 5 DEL\n"                         // 1801
                 "100 5 NEW Zelbari\n"                 // 2101
                 "2000 5 HP 20\n"                      // 8101: 6600 after the last position
                 "100 5 POS 20 0 0\n"));               // 8401
    const std::vector<DemoKeyframe>& keys = subject(5)->keys;
    ASSERT_EQ(keys.size(), 7u);
    std::vector<int> generations;
    for (const DemoKeyframe& k : keys)
        generations.push_back(k.generation);
    EXPECT_EQ(generations, (std::vector<int>{1, 1, 1, 1, 3, 3, 3}));
    for (const DemoKeyframe& k : keys) {
        ASSERT_TRUE(k.look);
        EXPECT_EQ(k.look->sequencer, "male");
    }
    EXPECT_NEAR(keys[1].position[0], 2.0f, 1e-4);
    // The shorter way round from 3 to -3 passes pi.
    EXPECT_GT(std::fabs(keys[1].pyr[1]), 3.0f);
    EXPECT_FLOAT_EQ(keys[5].position[0], 10.0f);
    EXPECT_FLOAT_EQ(keys[6].position[0], 20.0f);
}

TEST_F(DemoTest, PositionsTwoSecondsApartAreNotInterpolated) {
    ASSERT_TRUE(
        readText("1 0 Version 2\n0 5 POS 0 0 0\n500 5 POS 10 0 0\n"  // 0.5 s
                 "0 6 POS 0 0 0\n2000 6 POS 10 0 0\n"));             // 2 s
    DemoState st{};
    ASSERT_TRUE(demoFindState(subject(5), 751, &st));
    EXPECT_FLOAT_EQ(st.position[0], 5.0f);
    ASSERT_TRUE(demoFindState(subject(6), 1501 + 3000, &st));
    EXPECT_FLOAT_EQ(st.position[0], 0.0f);
    ASSERT_TRUE(demoFindState(subject(6), 1501 + 6001, &st));
    EXPECT_FLOAT_EQ(st.position[0], 10.0f);
    EXPECT_FALSE(demoFindState(subject(6), 1500, &st));
}

TEST_F(DemoTest, EffectLinesFillTheEffectTheyFollow) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(readText(
        "1 0 Version 2\n"
        "0 5 FX OneShot 4 fx/Blast.fx 7\n0 5 FXSCALE 2.5 3\n0 5 FXDEBRIS 6\n"
        "0 5 FXTINT 11 -12\n0 5 ORIGIN pos 1 2 3\n0 5 TARGET ENT 9 0\n"
        "0 5 FX Maintained 5 fx/Missing.fx 0\n0 5 FXSCALE 9 9\n"  // dropped, and its scale too
        "0 5 FXDESTROY 4\n"
        "0 5 EntRagdoll 1000000 70 60 0000000A0000000B0000000C0000000D\n"
        "0 5 XLU 9\n0 5 Float 2 \"Out of reach\"\n0 5 Chat 3 4 hello\n"
        "0 5 FloatDmg 6 25 \"\"\n0 5 Blink 1\n0 0 Blink 2\n0 0 Chat ignored\n"
        "1 5 EntRagdoll 0 75 0\n"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unknown command: Blink\nUnknown command: Blink\n");
    const DemoKeyframe& k = subject(5)->keys.at(0);
    ASSERT_EQ(k.fx.size(), 2u);
    const DemoFxEvent& blast = k.fx[0];
    EXPECT_EQ(blast.kind, kDemoFxOneShot);
    EXPECT_EQ(blast.id, 4);
    EXPECT_EQ(blast.definition, 1);
    EXPECT_EQ(blast.value, 7);
    EXPECT_FLOAT_EQ(blast.scale, 2.5f);
    EXPECT_EQ(blast.scaleNumber, 3);
    EXPECT_EQ(blast.debris, 6);
    EXPECT_TRUE(blast.tinted);
    EXPECT_EQ(blast.tint[1], -12);
    EXPECT_EQ(blast.origin.kind, kDemoFxPlacePosition);
    EXPECT_FLOAT_EQ(blast.origin.position[2], 3);
    EXPECT_EQ(blast.target.kind, kDemoFxPlaceEntity);
    EXPECT_EQ(blast.target.entity, 9);
    EXPECT_EQ(k.fx[1].kind, kDemoFxDestroy);
    // A count of bones beyond the values written takes only those.
    EXPECT_EQ(k.ragdollCount, 1);
    EXPECT_EQ(k.ragdollValues, (std::vector<uint32_t>{10, 11, 12}));
    EXPECT_EQ(k.ragdollDelta, 10);  // the first ragdoll: less its own second number
    EXPECT_EQ(subject(5)->keys.at(1).ragdollDelta, 5);
    EXPECT_EQ(k.flags & kDemoKeyTranslucencyMask, 255u << kDemoKeyTranslucencyShift);
    ASSERT_EQ(k.texts.size(), 2u);
    EXPECT_TRUE(k.texts[0].isFloat);
    EXPECT_EQ(k.texts[0].text, "Out of reach");
    EXPECT_EQ(k.texts[1].number, 4);
    ASSERT_EQ(k.damage.size(), 1u);
    EXPECT_EQ(k.damage[0].entityId, 6);
}

// ---- The base word ----

struct TestBase {
    int rooms;
    char name[32];
};
const ParseTableRow kTestBase[] = {
    {"Rooms", TOK_INT, offsetof(TestBase, rooms), 0, nullptr, 0},
    {"Name", TOK_FIXEDSTRING, offsetof(TestBase, name), 32, nullptr, 0},
    {},
};
TestBase g_recordedBase = {12, "Ankoru Hall"};
TestBase g_readBase;

void installBase(bool loaded) {
    DemoServices d = svcDemo();
    d.baseTable = [] { return kTestBase; };
    d.baseRecord = loaded ? []() -> const void* { return &g_recordedBase; }
                          : []() -> const void* { return nullptr; };
    d.baseForRead = []() -> void* {
        g_readBase = {};
        return &g_readBase;
    };
    d.baseSetUp = [] {
        demotest::note("baseSetUp");
        return true;
    };
    d.loadScene = [](const char* name) { demotest::note(std::string("scene ") + name); };
    svcSetDemo(d);
}

TEST_F(DemoTest, TheBaseTravelsAsOneWordAndItsLengthIsBounded) {
    installBase(true);
    demoRecordStart("base");
    demoStop();
    std::string text = written("base");
    ASSERT_NE(text.find("\n0   0   Base "), std::string::npos);
    installBase(false);
    ASSERT_TRUE(readText(text));
    EXPECT_EQ(g_readBase.rooms, 12);
    EXPECT_STREQ(g_readBase.name, "Ankoru Hall");
    EXPECT_EQ(world().journal,
              (std::vector<std::string>{"scene scenes/default_base.txt", "baseSetUp"}));

    // A length prefix far beyond any base text is refused before anything is made for it.
    for (uint32_t length : {0xfffffff0u, 0u, 3u}) {
        int packedLength = 0;
        void* packed = zipData(4, "abc", &packedLength);
        std::string block(4, '\0');
        for (int i = 0; i < 4; ++i)
            block[size_t(i)] = char(length >> (8 * i));
        block.append(static_cast<const char*>(packed), size_t(packedLength));
        std::free(packed);
        std::string word = escapeStringLen(int(block.size()), block.data());
        g_readBase = {7, "x"};
        testing::internal::CaptureStdout();
        ASSERT_TRUE(readText("1 0 Version 2\n0 0 Base \"" + word + "\"\n"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: couldn't load base\n") << length;
        EXPECT_EQ(g_readBase.rooms, 7) << length;
    }
}

// ---- Playback ----

TEST_F(DemoTest, NewDelNewFreesTheEntityAndMakesANewGeneration) {
    ASSERT_TRUE(
        readText("1 0 Version 2\n"
                 "0 5 NEW Zelbari\n0 5 NPC Thugzor 3\n0 5 POS 1 2 3\n0 5 HP 30\n0 5 MOV READY 2\n"
                 "100 5 DEL\n"          // 301
                 "100 5 NEW Zelbari\n"  // 601
                 "0 5 POS 4 5 6\n"
                 "100 CAM POS 0 0 0\n"));  // 901
    for (int64_t t : {1, 200, 302, 400, 602, 700}) {
        demoSetTime(t);
        demoApplyEntities();
    }
    EXPECT_EQ(world().journal,
              (std::vector<std::string>{"create 5 Zelbari critter", "look 5 2 Thugzor 3",
                                        "hp 5 30 -1", "move 5 READY 2", "release 5",
                                        "create 5 Zelbari critter", "look 5 2 Thugzor 3"}));
    ASSERT_EQ(world().entities.size(), 1u);
    EXPECT_FLOAT_EQ(world().entities[0]->position[0], 4);
    demoStop();
    EXPECT_TRUE(world().entities.empty());
    EXPECT_EQ(demoTime(), 0);
}

// A demo from 1 to 30001 in the client's demo folder, read as playback reads it.
void loadLongDemo(const vtrtest::TempDir& dir) {
    dir.write("client_demos/long.vtrdemo", "1 0 Version 2\n0 CAM POS 0 0 0\n10000 CAM POS 0 0 0\n");
    ASSERT_TRUE(demoLoad("long"));
    ASSERT_EQ(demoTime(), 1);
}

TEST_F(DemoTest, AFixedFrameRateStepsTheSameWhateverTheFrameTook) {
    loadLongDemo(dir_);
    g_demoSettings.fps = 30;
    for (int frame = 1; frame <= 5; ++frame) {
        world().ticks += frame * 37;
        demoCheckPlay();
        EXPECT_EQ(demoTime(), 1 + 100 * frame);
        EXPECT_FLOAT_EQ(TIMESTEP, 1.0f);
    }
    g_demoSettings.fps = 0;
    world().ticks += 250;
    demoCheckPlay();
    EXPECT_EQ(demoTime(), 501 + 750);
    g_demoSettings.fps = 30;
    g_demoSettings.speedScale = 0.5f;
    demoCheckPlay();
    EXPECT_EQ(demoTime(), 1251 + 50);
}

TEST_F(DemoTest, PauseHoldsAtItsPointAndPTogglesIt) {
    loadLongDemo(dir_);
    g_demoSettings.fps = 30;
    g_demoSettings.pause = 5000;  // 5 s: 15000 units
    for (int i = 0; i < 160; ++i)
        demoCheckPlay();
    EXPECT_EQ(demoTime(), 15000);
    EXPECT_FLOAT_EQ(TIMESTEP, 0.0f);
    press(25);  // P: playing again
    demoCheckPlay();
    EXPECT_EQ(g_demoSettings.pause, 0);
    EXPECT_EQ(demoTime(), 15100);
    inpClear();
    press(25);  // P: a point long passed, so it holds at once
    demoCheckPlay();
    EXPECT_EQ(g_demoSettings.pause, 1);
    EXPECT_EQ(demoTime(), 15100);
}

TEST_F(DemoTest, TheSpeedKeysDoubleAndHalve) {
    loadLongDemo(dir_);
    for (int code : {13, 13}) {
        press(code);
        demoKeys();
        inpClear();
    }
    EXPECT_FLOAT_EQ(g_demoSettings.speedScale, 4.0f);
    press(12);
    demoKeys();
    EXPECT_FLOAT_EQ(g_demoSettings.speedScale, 2.0f);
}

// F2 frees the camera from the demo's: the movement keys then move it along its own axes.
TEST_F(DemoTest, TheFreeCameraMovesWithTheKeys) {
    loadLongDemo(dir_);
    world().journal.clear();
    TIMESTEP = 2;
    press(60);  // F2
    press(17);  // W: forward, along the camera's -z
    demoKeys();
    EXPECT_TRUE(journalHas("camera 0 0 -2")) << ::testing::PrintToString(world().journal);
    world().journal.clear();
    demoCameraUpdate();  // the demo's camera stays out of it
    EXPECT_TRUE(world().journal.empty());
    inpClear();
    press(60);
    demoKeys();
    demoCameraUpdate();
    EXPECT_TRUE(journalHas("camera 0 0 0"));
}

// Escape asks before playback ends; without a desktop the answer is no, and the time the
// question took is not played.
TEST_F(DemoTest, EscapeAsksAndTheQuestionsTimeIsNotPlayed) {
    loadLongDemo(dir_);
    demoCheckPlay();  // the step's clock runs from here
    setNoGuiMode(true);
    press(INP_ESCAPE);
    world().ticks += 500;
    testing::internal::CaptureStdout();
    demoPlayFrame();
    std::string out = testing::internal::GetCapturedStdout();
    setNoGuiMode(false);
    EXPECT_EQ(out, "winMsgYesNo: Are you sure you want to exit demo playback?\n");
    EXPECT_EQ(demoTime(), 1);
    world().ticks += 100;
    demoPlayFrame();
    EXPECT_EQ(demoTime(), 301);
}

TEST_F(DemoTest, EffectsTextsAndDamageReachTheirEntity) {
    ASSERT_TRUE(
        readText("1 0 Version 2\n"
                 "0 5 NEW Zelbari\n0 5 SEQ male\n0 6 NEW Quillomar\n0 6 SEQ male\n"
                 "10 5 FXDESTROY 9\n"                 // never had it
                 "10 5 FX OneShot 9 fx/Blast.fx 0\n"  // so this start is gone
                 "0 5 FX OneShot 8 fx/Blast.fx 0\n"
                 "10 5 FX OneShot 8 fx/Blast.fx 0\n"  // already running
                 "0 5 Float 2 \"Out of reach\"\n0 5 Chat 3 4 hello\n0 5 FloatDmg 6 25 ouch\n"
                 "10 5 FXDESTROY 8\n"
                 "10 CAM POS 0 0 0\n"));
    for (int64_t t = 1; t <= 150; t += 10) {
        demoSetTime(t);
        demoApplyEntities();
    }
    std::vector<std::string> fx;
    for (const std::string& l : world().journal)
        if (l.rfind("fx ", 0) == 0 || l.rfind("float", 0) == 0 || l.rfind("chat", 0) == 0 ||
            l.rfind("damage", 0) == 0)
            fx.push_back(l);
    EXPECT_EQ(fx, (std::vector<std::string>{"fx 5 1 8", "float 5 2 Out of reach", "chat 5 3 hello",
                                            "damage 5 6 -25 ouch", "fx 5 3 8"}));
}

TEST_F(DemoTest, TheCameraFollowsItsSubjectAndThePlayerHidesNearIt) {
    ASSERT_TRUE(
        readText("1 0 Version 2\n"
                 "0 5 Player\n0 5 NEW Veraviri\n0 5 SEQ male\n0 5 POS 0 -5.5 0\n"
                 "0 CAM POS 0 0 0\n0 CAM PYR 0 1 0\n"
                 "500 CAM POS 30 0 0\n"     // 1501: 0.5 s on
                 "2000 CAM POS 0 0 0\n"));  // 7501: 2 s on
    demoSetTime(1);
    demoApplyEntities();
    demoCameraUpdate();
    EXPECT_TRUE(journalHas("create 5 Veraviri player controlled"));
    EXPECT_TRUE(journalHas("hide 5"));
    EXPECT_TRUE(journalHas("target 0 -5.5 0"));
    world().journal.clear();
    demoSetTime(751);
    demoCameraUpdate();
    EXPECT_TRUE(journalHas("camera 15 0 0"));
    EXPECT_TRUE(journalHas("show 5"));
    world().journal.clear();
    demoSetTime(4501);
    demoCameraUpdate();
    EXPECT_TRUE(journalHas("camera 30 0 0"));
}

TEST_F(DemoTest, DynamicObjectsAndSkyFollowTheirLines) {
    world().dynGroups = {{0, 0}, {0, 0}};
    ASSERT_TRUE(
        readText("1 0 Version 2\n"
                 "0 DYNGROUPS DYNARRAY |100,1|3,0|9,1\n"
                 "10 SKYFILE SKY 1 2 0.5\n"
                 "10 DYNGROUPS DYNARRAY |200,0\n"));
    demoSetTime(2);
    demoApplyDynGroups();
    demoApplySky();
    EXPECT_EQ(world().journal, (std::vector<std::string>{"dyn 0 100 1", "dyn 1 3 0"}));
    world().journal.clear();
    demoSetTime(62);
    demoApplyDynGroups();
    demoApplySky();
    EXPECT_EQ(world().journal, (std::vector<std::string>{"dyn 0 72 0", "sky 1 2 0.5"}));
}

TEST_F(DemoTest, AFullLookOnAnEntityThatCannotHoldItIsReported) {
    ASSERT_TRUE(
        readText("1 0 Version 2\n0 5 NEW Zelbari\n0 5 COSTUME 1 ffffff\n0 5 PARTSNAME g t1 t2 1 2\n"
                 "10 CAM POS 0 0 0\n"));
    DemoServices d = svcDemo();
    d.applyLook = [](Entity*, const DemoLook*) { return false; };
    svcSetDemo(d);
    testing::internal::CaptureStdout();
    demoSetTime(1);
    demoApplyEntities();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DEMO ERROR: Costume with parts being applied to non-player entity (5).\n");
    EXPECT_TRUE(journalHas("create 5 Zelbari player"));
}

// "demoloop 3": three timed passes, each a line in the results file; the last shows the
// average of the second and third and ends the process.
TEST_F(DemoTest, ThreeLoopsAverageTheSecondAndThirdRun) {
    dir_.write("client_demos/loop.vtrdemo", "1 0 Version 2\n0 CAM POS 0 0 0\n100 CAM POS 1 0 0\n");
    // An earlier run of the program wrote the first name; this one takes the next.
    dir_.write("client_demos/results/loop_1.vtrstats", "earlier");
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        alarm(20);
        setNoGuiMode(true);
        std::strcpy(g_demoSettings.play, "loop");
        g_demoSettings.loop = 3;
        g_demoSettings.fps = 30;
        // Frames of the first pass take 5 ms, of the second 20 ms, of the third 40 ms.
        world().ticksPerFrame = 5;
        DemoServices d = svcDemo();
        d.setTimeOfDay = [](float) {
            static int passes = 0;
            world().ticksPerFrame = ++passes == 2 ? 20 : passes == 3 ? 40 : world().ticksPerFrame;
        };
        svcSetDemo(d);
        demoPlayLoop();
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(vtrtest::readFile(dir_.file("client_demos/results/loop_1.vtrstats")), "earlier");
    std::string results = vtrtest::readFile(dir_.file("client_demos/results/loop_2.vtrstats"));
    EXPECT_EQ(results.rfind("Demo:\t\tloop\nScreen:\t\t", 0), 0u) << results;
    EXPECT_NE(results.find("\nRun\tAvg\tMin\tMax\tFrames\tTime\n1\t"), std::string::npos)
        << results;
    EXPECT_EQ(results.find("Avg*"), std::string::npos) << results;
    std::size_t shown = r.out.find("Performance Results:\n");
    ASSERT_NE(shown, std::string::npos) << r.out;
    std::istringstream in(r.out.substr(shown));
    double run[4][5] = {}, avg[5] = {};
    for (std::string line; std::getline(in, line);) {
        int n = 0;
        double* into = nullptr;
        if (std::sscanf(line.c_str(), "%d\t", &n) == 1 && n >= 1 && n <= 3)
            into = run[n];
        else if (line.rfind("Avg*\t", 0) == 0)
            into = avg;
        if (!into) continue;
        const char* values = std::strchr(line.c_str(), '\t') + 1;
        ASSERT_EQ(std::sscanf(values, "%lf %lf %lf %lf %lf", &into[0], &into[1], &into[2], &into[3],
                              &into[4]),
                  5)
            << line;
        // The run lines go to the file as well; the averages only to what is shown.
        if (into != avg) {
            EXPECT_NE(results.find(line + "\n"), std::string::npos) << line;
        }
    }
    // Three frames a pass have records; the frame that starts a pass over has none, but its
    // wait counts to the pass it starts (the first pass has the start's frame instead).
    EXPECT_NEAR(run[1][0], 150, 0.06);
    EXPECT_NEAR(run[2][0], 37.5, 0.06);
    EXPECT_NEAR(run[3][0], 18.75, 0.06);
    EXPECT_NEAR(run[3][1], 25, 0.06);
    EXPECT_EQ(run[3][3], 3);
    EXPECT_NEAR(run[3][4], 0.16, 0.006);
    for (int c = 0; c < 5; ++c)
        EXPECT_NEAR(avg[c], (run[2][c] + run[3][c]) / 2, c == 3 ? 0.6 : 0.06) << c;
    EXPECT_NE(r.out.find("\n* Note that first run is not used to compute average."),
              std::string::npos);
}

// "demodump": a picture of every frame under the demo's name, and the end after one pass.
TEST_F(DemoTest, DumpingTakesAPictureOfEveryFrameAndEndsAfterOnePass) {
    dir_.write("client_demos/dump.vtrdemo", "1 0 Version 2\n0 CAM POS 0 0 0\n100 CAM POS 1 0 0\n");
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        alarm(20);
        setNoGuiMode(true);
        std::strcpy(g_demoSettings.play, "dump.vtrdemo");
        g_demoSettings.fps = 30;
        g_demoSettings.dump = g_demoSettings.dumpTga = 1;
        DemoServices d = svcDemo();
        d.screenshot = [](const char* name, bool tga) {
            std::printf("picture %s %d\n", name, tga ? 1 : 0);
        };
        svcSetDemo(d);
        demoPlayLoop();
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string picture = "picture client_demos/screens/dump 1\n";
    EXPECT_EQ(r.out, picture + picture + picture);
}

// ---- Commands ----

class DemoCommands : public cmdtest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        demoResetForTests();
        demotest::world() = demotest::World{};
        demotest::installWorld();
        demoInstall();
        cwd_ = std::make_unique<vtrtest::ScopedCwd>(dir_.path());
    }
    void TearDown() override {
        cwd_.reset();
        demoResetForTests();
        CommandTest::TearDown();
    }
    vtrtest::TempDir dir_;
    std::unique_ptr<vtrtest::ScopedCwd> cwd_;
};

TEST_F(DemoCommands, RecordStopAndTheSettings) {
    dir_.write("client_demos/long.vtrdemo",
               "1 0 Version 2\n0 CAM POS 0 0 0\n10000 CAM POS 0 0 0\n");
    ASSERT_TRUE(demoLoad("long"));
    // Setting the frame rate leaves a playing demo playing.
    EXPECT_EQ(cmdParseDefault("demofps 30"), 1);
    EXPECT_EQ(g_demoSettings.fps, 30);
    EXPECT_EQ(demoTime(), 1);
    EXPECT_EQ(cmdParseDefault("demodumptga 1"), 1);
    EXPECT_EQ(g_demoSettings.dumpTga, 1);
    EXPECT_EQ(g_demoSettings.dump, 1);
    EXPECT_EQ(cmdParseDefault("demoplay \"Night run\""), 1);
    EXPECT_STREQ(g_demoSettings.play, "Night run");
    EXPECT_EQ(cmdParseDefault("demorecord duel"), 1);
    EXPECT_TRUE(demoIsRecording());
    EXPECT_EQ(demoTime(), 0);  // recording stopped the playback
    EXPECT_EQ(cmdParseDefault("demostop"), 1);
    EXPECT_FALSE(demoIsRecording());
    EXPECT_EQ(
        vtrtest::readFile(dir_.file("client_demos/duel.vtrdemo")).rfind("1   0   Version 2\n", 0),
        0u);
    EXPECT_EQ(cmdParseDefault("demorecord_auto"), 1);
    EXPECT_EQ(cmdParseDefault("demostop"), 1);
    bool automatic = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.file("client_demos")))
        automatic = automatic || entry.path().filename().string().rfind("demo-", 0) == 0;
    EXPECT_TRUE(automatic);
}

// The player's own command line may name a demo anywhere; a name from anywhere else (a
// binding, the console, a server) stays inside the game folder, and recordings always do.
TEST_F(DemoCommands, OnlyTheCommandLineNamesADemoOutsideTheGameFolder) {
    vtrtest::TempDir elsewhere;
    elsewhere.write("runs/far.vtrdemo", "1 0 Version 2\n0 CAM POS 0 0 0\n10 CAM POS 1 0 0\n");
    const std::string path = elsewhere.file("runs/far.vtrdemo");
    ASSERT_EQ(cmdParseDefault(("demoplay " + path).c_str()), 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(demoLoad(g_demoSettings.play));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(cmdParseCommandLine(("demoplay " + path).c_str(), 0, 0), 1);
    EXPECT_TRUE(demoLoad(g_demoSettings.play));
    EXPECT_EQ(demoLastTime(), 31);
    // The same name set again by a binding is no longer the player's command line.
    ASSERT_EQ(cmdParseDefault(("demoplay " + path).c_str()), 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(demoLoad(g_demoSettings.play));
    testing::internal::GetCapturedStdout();
    // Recording there is refused whoever asks.
    ASSERT_EQ(cmdParseCommandLine(("demorecord " + elsewhere.file("runs/new.vtrdemo")).c_str(), 0, 0), 1);
    EXPECT_FALSE(demoIsRecording());
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file("runs/new.vtrdemo")));
}

#ifdef VTR_CLIENT_PATH
namespace {

// Runs the real program without a desktop in dir; killed after 30 s (*killed then set).
vtrtest::ProcessResult runHeadless(const vtrtest::TempDir& dir, std::vector<std::string> args, bool* killed) {
    *killed = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // "-nogui" last: an option takes the words after it as its values.
    args.insert(args.begin(), VTR_CLIENT_PATH);
    args.push_back("-nogui");
    return apptest::runClientProcess(args, dir.path(),
                               {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=dummy",
                                "XDG_CONFIG_HOME=" + dir.file("config")},
                               [&](const vtrtest::ProcessResult&) {
                                   if (*killed || std::chrono::steady_clock::now() < deadline) return 0;
                                   *killed = true;
                                   return SIGKILL;
                               });
}

}  // namespace

// A demo named by its full path on the command line plays though it lies outside the game
// folder; a file that is not a demo ends the program with the reason, at once.
TEST(VtrClient, ADemoByFullPathPlaysAndAFileThatIsNoDemoEndsTheStart) {
    vtrtest::TempDir dir, elsewhere;
    elsewhere.write("far.vtrdemo", "1 0 Version 2\n0 CAM POS 0 10 0\n300 CAM POS 0 10 10\n");
    elsewhere.write("odd.vtrdemo", "1 0 Version 7\n0 CAM POS 0 10 0\n");
    bool killed = false;
    vtrtest::ProcessResult r =
        runHeadless(dir, {"-demoplay", elsewhere.file("far.vtrdemo"), "-demoloop", "1", "-demofps", "30"}, &killed);
    EXPECT_FALSE(killed) << r.out;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Performance Results:\nDemo:\t\t" + elsewhere.file("far.vtrdemo")), std::string::npos)
        << r.out;
    for (const char* form : {"-demoplay", ""}) {
        std::vector<std::string> args;
        if (*form) args.push_back(form);
        args.push_back(elsewhere.file("odd.vtrdemo"));
        r = runHeadless(dir, args, &killed);
        EXPECT_FALSE(killed) << form;
        EXPECT_NE(r.exitCode, 0) << form;
        EXPECT_NE((r.out + r.err).find("Don't know how to load this demo file."), std::string::npos)
            << form << r.out << r.err;
    }
}

// The real program without a desktop: a demo written by hand in the game folder's data plays
// two timed passes, ends by itself and leaves its results file.
TEST(VtrClient, AHandWrittenDemoPlaysHeadlessAndEndsWithItsResults) {
    vtrtest::TempDir dir;
    dir.write("data/demos/duel.vtrdemo",
              "1   0   Version 2\n"
              "0   0   Map maps/Zurvaneth.txt\n"
              "0   0   Time 8.000000\n"
              "0   CAM POS 0 10 0\n"
              "0   5   NEW \"Veraviri Roreduzaro\"\n"
              "0   5   SEQ male\n"
              "0   5   POS 0 0 0\n"
              "500 5   POS 10 0 0\n"
              "0   CAM POS 0 10 10\n"
              "500 5   DEL\n");
    bool killed = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    vtrtest::ProcessResult r = apptest::runClientProcess(
        {VTR_CLIENT_PATH, "-nogui", "-demoplay", "duel", "-demoloop", "2", "-demofps", "30"},
        dir.path(),
        {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=dummy",
         "XDG_CONFIG_HOME=" + dir.file("config")},
        [&](const vtrtest::ProcessResult&) {
            if (killed || std::chrono::steady_clock::now() < deadline) return 0;
            killed = true;
            return SIGKILL;
        });
    EXPECT_FALSE(killed) << r.out;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Performance Results:\nDemo:\t\tduel\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n* Note that first run is not used to compute average."),
              std::string::npos)
        << r.out;
    std::string results = vtrtest::readFile(dir.file("client_demos/results/duel_1.vtrstats"));
    EXPECT_EQ(results.rfind("Demo:\t\tduel\nScreen:\t\t", 0), 0u) << results;
    // 1000 ms of demo at 30 frames a second: 30 frames with a record in each pass.
    EXPECT_NE(results.find("\n1\t"), std::string::npos) << results;
    EXPECT_NE(results.find("\t30\t"), std::string::npos) << results;
    EXPECT_NE(results.find("\n2\t"), std::string::npos) << results;
    // Each run's line is followed by where its frames' processor time went.
    int splits = 0;
    std::istringstream lines(results);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Steps\t", 0) != 0) continue;
        double v[7] = {};
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "Steps\tentities %lf\tworld walk %lf\teffects %lf\tinterface %lf"
                              "\tsound %lf\tother %lf\trender thread %lf\tms a frame",
                              &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]),
                  7)
            << line;
        double mainThread = 0;
        for (int i = 0; i < 6; ++i) {
            EXPECT_GE(v[i], 0) << line;
            mainThread += v[i];
        }
        EXPECT_GT(mainThread, 0) << line;
        ++splits;
    }
    EXPECT_EQ(splits, 2) << results;
}
#endif

}  // namespace
