// The body scale model: the slider conversions both ways as tables, the configurations' load,
// find, apply, animation and save (text compared; a failed save keeps the old file and says so;
// a save killed part-way leaves the old or the new file), and the menu animations' reload and
// the preview's poses.
#include <gtest/gtest.h>

#include "creationfixture.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "anim/seqinst.h"
#include "anim/seqstate.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/costumemodel.h"
#include "core/earray.h"
#include "costume/costume.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "widgets/uicombobox.h"
#include "widgets/uidialog.h"
#include "widgets/uiscrollbar.h"

namespace {

// The tests address these three by position: 0 slim female, 1 athletic male, 2 heavy huge. The
// first sets all eight values, each different, so a value landing on the wrong slider shows; the
// others leave most out. The order Global, Bone, Head, Chest, Shoulder, Waist, Hip, Leg is that of
// sliders 0 to 7.
const char kConfigs[] =
    "BodyConfig\n"
    "\tDisplayName \"Slim female\"\n"
    "\tBuild slim\n"
    "\tBodyType Female\n"
    "\tScales\n"
    "\t\tGlobal 0.25\n\t\tBone -0.5\n\t\tHead 0.1\n\t\tChest 0.2\n"
    "\t\tShoulder 0.3\n\t\tWaist 0.4\n\t\tHip 0.5\n\t\tLeg 0.6\n"
    "\tEnd\n"
    "End\n"
    "BodyConfig\n"
    "\tDisplayName \"Athletic male\"\n"
    "\tBuild athletic\n"
    "\tBodyType Male\n"
    "\tScales\n"
    "\t\tBone 0.5\n\t\tLeg -0.25\n"
    "\tEnd\n"
    "End\n"
    "BodyConfig\n"
    "\tDisplayName \"Heavy huge\"\n"
    "\tBuild heavy\n"
    "\tBodyType Huge\n"
    "\tScales\n"
    "\t\tBone 1\n"
    "\tEnd\n"
    "End\n";

// Wave mixes two known state bits with Nonsense, which a pose has to get past, and is the only one
// with a flash bit.
const char kAnimations[] =
    "Animation\n\tName Wave\n\tStateBit PROFILE HIGH Nonsense\n\tFlashBit JUMP\nEnd\n"
    "Animation\n\tName Rest\n\tStateBit PROFILE\nEnd\n";

// Static because the sound hooks capture nothing and still have to reach it. It outlives each
// fixture, which is why SetUp empties it.
std::vector<std::string>& channelLog() {
    static std::vector<std::string> log;
    return log;
}

// Each test works in its own temporary folder with the file, body configuration and dialog state
// reset both before and after, because that state is global and would otherwise pass from test to
// test.
class BodyModel : public creationtest::CreationFixture {
protected:
    BodyModel() : cwd(dir.path()) {}
    void SetUp() override {
        CreationFixture::SetUp();
        fileResetForTests();
        bodyConfigResetForTests();
        dialogResetForTests();
        // Starting from the hooks already in place changes only play and silence. Entries read
        // "name@channel" for a start and "stop@channel" for a stop.
        UiSoundHooks sound = uiSoundHooks();
        sound.play = [](const char* name, int channel) { channelLog().push_back(std::string(name) + "@" + std::to_string(channel)); };
        sound.silence = [](int channel) { channelLog().push_back("stop@" + std::to_string(channel)); };
        uiSetSoundHooks(sound);
        channelLog().clear();
    }
    void TearDown() override {
        bodyConfigResetForTests();
        dialogResetForTests();
        fileResetForTests();
        CreationFixture::TearDown();
    }
    // The text as the data folder's file and its bin, then the file layer started on them.
    void install(const char* gamePath, const char* bin, const char* text, const ParseTableRow* table, size_t size) {
        dir.write(std::string("data/") + gamePath, text);
        // Zeroed bytes stand in for the table's root struct, so size must be the sizeof of the
        // struct that the table describes.
        std::vector<char> root(size);
        StructInitFields(size, root.data(), table);
        ASSERT_TRUE(ParserReadText(text, table, root.data()));
        std::filesystem::create_directories(dir.file("data/bin"));
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, ("/" + dir.file(std::string("data/bin/") + bin)).c_str(), table,
                                          root.data(), nullptr, 0));
        // The vector frees only the root bytes; whatever the parser allocated for the fields has
        // to be released through the table first.
        StructClearFields(table, root.data());
        FolderCacheSetMode(kPigModeSemiProduction);
        fileDataDirInit();
    }
    void loadConfigs() {
        install(kBodyConfigFile, kBodyConfigBin, kConfigs, ParseBodyConfigList, sizeof(BodyConfigList));
        defaultBodyCfgLoad();
        ASSERT_EQ(eaSize(&bodyConfigs().configs), 3);
    }
    static std::vector<std::string> dialogs() {
        std::vector<std::string> texts;
        for (const Dialog* d : dialogQueueList()) texts.emplace_back(d->text ? d->text : "");
        return texts;
    }

    // The order matters: members are built from top to bottom, so the folder exists before cwd
    // takes its path, and they are destroyed in reverse, so cwd goes before the folder does.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    vtrtest::ErrorCapture errors;
};

TEST(BodyConversion, HeightInPercentAndBack) {
    struct Case {
        int bodyType;
        float slider, scale;
    } cases[] = {
        {kBodyFemale, 0.5f, 18},  {kBodyFemale, -0.5f, -13.5f}, {kBodyFemale, 1, 36}, {kBodyMale, -1, -33},
        {kBodyMale, 1, 25},       {kBodyHuge, -0.5f, -16.5f},   {kBodyHuge, 0.4f, 10}, {5, 0.5f, 12.5f},
    };
    // Raising and lowering have separate factors. Female 0.5 gives 0.5 x 36 = 18, but -0.5 gives
    // -0.5 x 27 = -13.5; male runs from -33 to 25. Type 5 gets 0.5 x 25 = 12.5, the same upward
    // factor as male and huge. The way back has to choose its factor by the sign of the scale.
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(bodyHeightScale(c.slider, c.bodyType), c.scale) << c.bodyType << " " << c.slider;
        EXPECT_NEAR(bodyHeightSlider(c.scale, c.bodyType), c.slider, 1e-6) << c.bodyType << " " << c.scale;
    }
}

TEST(BodyConversion, VillainCostumesStretchTheHeightByAHundred) {
    BodyCritterHooks hooks;
    hooks.villainCostumeEdited = [] { return true; };
    bodySetCritterHooks(hooks);
    EXPECT_FLOAT_EQ(bodyHeightScale(0.25f, kBodyFemale), 25);
    // The hooks are global and this test has no fixture to reset them. With default hooks the
    // female factor applies again: 0.25 x 36 = 9, where the villain case gave 0.25 x 100 = 25.
    bodySetCritterHooks(BodyCritterHooks{});
    EXPECT_FLOAT_EQ(bodyHeightScale(0.25f, kBodyFemale), 9);
}

TEST(BodyConversion, TheBlendAveragesAtWeightOneFollowsPhysiqueAtZeroAndInverts) {
    struct Case {
        float physique, slider, weight, scale;
    } cases[] = {
        {0.4f, -0.2f, 1, 0.1f},   // the mean
        {0.4f, -0.2f, 0, 0.4f},   // physique alone
        {-0.6f, 0.9f, 0, -0.6f},  //
        {0.3f, 0.7f, 2, 0.7f},    // the part's slider alone
        {0.5f, 0.5f, 0.5f, 0.5f},
        {1, 1, 3, 1},  // clamped to 1
    };
    // The rows fit (physique x (2 - weight) + slider x weight) / 2. The first gives (0.4 x 1 - 0.2
    // x 1) / 2 = 0.1; at weight 2 the physique drops out and 0.7 remains.
    for (const Case& c : cases) {
        EXPECT_NEAR(bodyBlend(c.physique, c.slider, c.weight), c.scale, 1e-6) << c.physique << " " << c.weight;
        // Only weights above 0 and up to 2 are inverted here: at 0 the scale holds nothing of the
        // slider. The 9 is the fallback value, far outside the slider range, so returning it by
        // mistake would fail the comparison.
        if (c.weight > 0 && c.weight <= 2) {
            EXPECT_NEAR(bodyUnblend(c.physique, c.scale, c.weight, 9), c.slider, 1e-5) << c.weight;
        }
    }
    // A weight of 0 says nothing of the part's slider: it keeps what it had.
    EXPECT_EQ(bodyUnblend(0.4f, 0.4f, 0, 0.25f), 0.25f);
    // A negative weight is treated like 0: the fallback comes back unchanged instead of a division
    // by the weight.
    EXPECT_EQ(bodyUnblend(0.4f, 0.4f, -1, -0.75f), -0.75f);
}

TEST(BodyConversion, AllNineSlidersGoToTheCostumeAndComeBack) {
    BodyWeights w;
    w.head = 1;
    w.shoulder = 0.5f;
    w.chest = 1.5f;
    w.waist = 2;
    w.hip = 0.75f;
    w.legMin = -0.2f;
    w.legMax = 0.4f;
    float sliders[kCreationBodySliders] = {0.5f, 0.2f, -0.1f, 0.3f, 0.1f, -0.4f, 0.2f, 0.5f, -0.5f};
    Costume c{};
    // Slider 1 is the physique that the weighted parts blend with. Head has weight 1, so its scale
    // is the mean of 0.2 and -0.1, which is 0.05; height goes through the female factor, 0.5 x 36
    // = 18.
    bodySlidersToCostume(&c, sliders, kBodyFemale, w);
    EXPECT_FLOAT_EQ(c.scales[kCostumeScale], 18);
    EXPECT_FLOAT_EQ(c.scales[kCostumeBoneScale], 0.2f);
    EXPECT_NEAR(c.scales[kCostumeHeadScale], 0.05f, 1e-6);
    EXPECT_NEAR(c.scales[kCostumeLegScale], 0.2f, 1e-6);   // 0.5 x |0.4|
    EXPECT_NEAR(c.scales[kCostumeArmScale], -0.45f, 1e-6);  // -0.5 x 0.9
    float back[kCreationBodySliders] = {};
    bodySlidersFromCostume(&c, back, kBodyFemale, w);
    // back started as zeros, so each of the nine has to be recovered from the costume and the same
    // weights. The tolerance allows for float rounding on the way there and back.
    for (int i = 0; i <= kSliderArms; ++i) EXPECT_NEAR(back[i], sliders[i], 1e-5) << "slider " << i;
    // No leg factor: the legs slider keeps its place.
    w.legMax = 0;
    // The costume still holds a leg scale of 0.2, but with a factor of 0 no slider can be worked
    // back from it. The 0.125 differs from the earlier 0.5, so a recomputed or zeroed value would
    // show.
    back[kSliderLegs] = 0.125f;
    bodySlidersFromCostume(&c, back, kBodyFemale, w);
    EXPECT_EQ(back[kSliderLegs], 0.125f);
}

TEST_F(BodyModel, TheFileLoadsAndABuildFindsItsConfigurationForTheBodyType) {
    loadConfigs();
    struct Case {
        const char* build;
        int bodyType, index;
    } cases[] = {{"slim", kBodyFemale, 0}, {"athletic", kBodyMale, 1}, {"heavy", kBodyHuge, 2},
                 {"slim", kBodyMale, -1},  {"average", kBodyFemale, -1}, {"slim", 5, -1}};
    // Build and body type must both match: slim exists only for the female type, so slim with male
    // gives -1, as do an unknown build and type 5.
    for (const Case& c : cases) EXPECT_EQ(bodyConfigFind(c.build, c.bodyType), c.index) << c.build;
    EXPECT_EQ(bodyConfigCombo()->strings->size(), 3u);
    // 18 for each of the three rows and 18 more, 72 in all.
    EXPECT_EQ(bodyConfigCombo()->maxListHeight, 18 * 3 + 18);
}

TEST_F(BodyModel, AMissingFileSaysSoAndLeavesTheSliders) {
    // install is not called here, so the file layer is started by hand on a folder with neither
    // the text nor the bin.
    FolderCacheSetMode(kPigModeSemiProduction);
    fileDataDirInit();
    // A marker value: a failed load that reset or applied anything would change it.
    creation().bodySliders[3] = 0.5f;
    defaultBodyCfgLoad();
    EXPECT_EQ(dialogs(), std::vector<std::string>{"Could not find config file"});
    EXPECT_EQ(creation().bodySliders[3], 0.5f);
}

// The sample game folder ships its configurations as the text and the bin the client reads, the
// bin made from the text by the client's own writer (VTR_UPDATE_GOLDENS=1 makes it again): the
// start says nothing of a missing file.
TEST_F(BodyModel, TheSampleFolderShipsItsConfigurationsAsTheBinOfTheirText) {
    const std::filesystem::path run = std::filesystem::path(VTR_SOURCE_DIR) / "run" / "data";
    const std::string text = vtrtest::readFile((run / kBodyConfigFile).string());
    ASSERT_FALSE(text.empty()) << run / kBodyConfigFile;
    // This writes a new bin from the shipped text into the temporary folder; that one is the
    // reference for the shipped bin.
    install(kBodyConfigFile, kBodyConfigBin, text.c_str(), ParseBodyConfigList, sizeof(BodyConfigList));
    const std::string made = vtrtest::readFile(dir.file(std::string("data/bin/") + kBodyConfigBin));
    const std::filesystem::path shipped = run / "bin" / kBodyConfigBin;
    // Updating happens before the comparison, so a run with the variable set writes into the
    // source tree and then compares against what it has just written.
    if (const char* update = std::getenv("VTR_UPDATE_GOLDENS"); update && update[0] == '1')
        std::ofstream(shipped, std::ios::binary) << made;
    EXPECT_EQ(vtrtest::readFile(shipped.string()), made) << shipped << " is not the bin of its text";
    // The load reads the temporary copy that install set up, not the run folder itself.
    defaultBodyCfgLoad();
    EXPECT_TRUE(dialogs().empty());
    EXPECT_GE(eaSize(&bodyConfigs().configs), 1);
}

TEST_F(BodyModel, ApplyingAConfigurationAnimatesEverySliderInTwentyTicksAndFollowsItsBodyType) {
    loadConfigs();
    creation().bodyType = kBodyMale;
    // The male type set above makes the change visible: applying configuration 0 switches to
    // female at once, before any step has run.
    bodyConfigApply(-1, 0);
    EXPECT_EQ(creation().bodyType, kBodyFemale) << "the slim female configuration";
    EXPECT_TRUE(bodySlidersAnimating());
    // Each step covers a twentieth of the distance, so from 0 the bone slider would move -0.5 / 20
    // = -0.025 a tick.
    for (int tick = 0; tick < 20; ++tick) bodySliderStep();
    const float expected[8] = {0, -0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    for (int i = 1; i < 8; ++i) EXPECT_NEAR(creation().bodySliders[i], expected[i], 1e-5) << i;
    // The configuration's Global is 0.25, yet slider 0 stays where it was.
    EXPECT_EQ(creation().bodySliders[0], 0) << "height is not animated";
    EXPECT_EQ(channelLog().front(), "N_Slider_loop@100071");
    // One step past the twentieth ends the animation and stops the same channel that the loop
    // sound started on.
    bodySliderStep();
    EXPECT_FALSE(bodySlidersAnimating());
    EXPECT_EQ(channelLog().back(), "stop@100071");
}

TEST_F(BodyModel, AConfigurationEqualToTheSlidersEndsOnTheNextStep) {
    loadConfigs();
    bodyConfigApply(-1, 2);
    // Snapping puts the sliders on their targets, so the second apply has no distance left and
    // every speed comes out 0. The animation must still end, and after one step, not twenty.
    bodySliderSnap();
    bodyConfigApply(-1, 2);
    for (int i = 1; i < kCreationBodySliders; ++i) EXPECT_EQ(bodySliderSpeeds()[i], 0) << i;
    bodySliderStep();
    EXPECT_FALSE(bodySlidersAnimating());
}

TEST_F(BodyModel, SavingWritesOnlyTheEightNamedValuesOfEachConfiguration) {
    loadConfigs();
    float* s = creation().bodySliders;
    // All sliders are cleared first, because the save takes the current sliders as the whole
    // configuration. Zero values are left out of the file, so only those set below can appear.
    for (int i = 0; i < kCreationBodySliders; ++i) s[i] = 0;
    s[0] = 0.5f;
    s[3] = -0.25f;
    s[kSliderArms] = 0.75f;  // arms and face values are not kept in the file
    s[20] = 0.5f;
    ASSERT_TRUE(bodyConfigSave(1));
    const std::string text = vtrtest::readFile(dir.file(std::string("data/") + kBodyConfigFile));
    // Configuration 1 used to hold Bone 0.5 and Leg -0.25. Neither is in this block, so the save
    // replaces the old values and does not merge with them. Lines end in CRLF, though the loaded
    // text had plain newlines.
    const std::string expected =
        "BodyConfig\r\n\tDisplayName \"Athletic male\"\r\n\tBuild athletic\r\n\tBodyType Male\r\n\tScales\r\n"
        "\t\tGlobal 0.5\r\n\t\tChest -0.25\r\n\tEnd\r\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // The arms value must appear nowhere. The same search would not work for slider 20, whose 0.5
    // is also Global's; the exact block above, closed by its End, covers that one.
    EXPECT_EQ(text.find("0.75"), std::string::npos);
    // Read back, the saved configuration has the eight values and nothing else.
    BodyConfigList back{};
    ASSERT_TRUE(ParserReadText(text.c_str(), ParseBodyConfigList, &back));
    ASSERT_EQ(eaSize(&back.configs), 3);
    EXPECT_EQ(back.configs[1]->scales.values[0], 0.5f);
    EXPECT_EQ(back.configs[1]->scales.values[kSliderArms], 0);
    // The configurations that were not saved over are written out again with their values intact.
    EXPECT_EQ(back.configs[0]->scales.values[7], 0.6f);
    StructClearFields(ParseBodyConfigList, &back);
}

TEST_F(BodyModel, AFailedSaveKeepsTheOldFileAndSaysSo) {
    loadConfigs();
    // The file's place taken by a folder: nothing can replace it.
    const std::string path = dir.file(std::string("data/") + kBodyConfigFile);
    // The file has to go first, since a folder cannot be created under a path that is a regular
    // file. The kept folder inside proves afterwards that the failed save removed nothing.
    std::filesystem::remove(path);
    std::filesystem::create_directories(path + "/kept");
    EXPECT_FALSE(bodyConfigSave(0));
    EXPECT_TRUE(std::filesystem::is_directory(path + "/kept"));
    EXPECT_EQ(dialogs().back(), "Error writing to file menu/Costume/defaultBodyCfg.txt. Have you checked it out?");
}

TEST_F(BodyModel, ASaveKilledPartWayLeavesTheOldOrTheNewFile) {
    loadConfigs();
    const std::string path = dir.file(std::string("data/") + kBodyConfigFile);
    const std::string old = vtrtest::readFile(path);
    // Configuration 2 had Bone 1, so this slider makes the new text differ from the old. A
    // completed save then supplies the bytes that count as the new file.
    creation().bodySliders[1] = 0.125f;
    ASSERT_TRUE(bodyConfigSave(2));
    const std::string fresh = vtrtest::readFile(path);
    ASSERT_NE(fresh, old);
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The old text is put back each time, as the previous attempt may have left the new one.
        dir.write(std::string("data/") + kBodyConfigFile, old);
        // The child inherits the loaded list and the sliders, so each of its saves writes the same
        // bytes as fresh.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop never returns, so the child cannot run on into the rest of the test or
            // destroy the fixture, and with it the folder it shares with the parent. SIGKILL,
            // which cannot be caught, ends it at whatever point a save has reached; the delay
            // grows from 2 to 11 ms over the four attempts.
            for (;;) bodyConfigSave(2);
        }
        ::usleep(useconds_t(2000 + attempt * 3000));
        ::kill(child, SIGKILL);
        // Waiting for the child before reading makes sure that no write is still going on.
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = vtrtest::readFile(path);
        // An empty or half-written file equals neither text.
        EXPECT_TRUE(now == old || now == fresh) << attempt << ": " << now.size() << " bytes";
    }
}

TEST_F(BodyModel, MenuAnimationsReloadWhenTheirFileChangesButNotForBackups) {
    install(kMenuAnimationFile, kMenuAnimationBin, kAnimations, ParseMenuAnimationList, sizeof(MenuAnimationList));
    menuAnimationsLoad();
    ASSERT_EQ(eaSize(&menuAnimations().animations), 2);
    // Two rows of 18 plus 1, which is 37; the configuration list adds 18 instead.
    EXPECT_EQ(menuAnimationCombo()->maxListHeight, 18 * 2 + 1);
    // Only the text changes; the bin still holds Wave and Rest, so a single Bow later shows that
    // the reload took the text.
    dir.write(std::string("data/") + kMenuAnimationFile, "Animation\n\tName Bow\n\tStateBit HIGH\nEnd\n");
    testing::internal::CaptureStdout();
    // The file on disk already has one animation by now, so a count still at 2 means that the
    // backup's name caused no reload.
    menuAnimationsChanged("defs/menuAnimations.def.bak", kFolderCacheReasonUpdated);
    EXPECT_EQ(eaSize(&menuAnimations().animations), 2);
    menuAnimationsChanged(kMenuAnimationFile, kFolderCacheReasonUpdated);
    const std::string console = testing::internal::GetCapturedStdout();
    ASSERT_EQ(eaSize(&menuAnimations().animations), 1);
    EXPECT_STREQ(menuAnimations().animations[0]->name, "Bow");
    EXPECT_EQ(menuAnimationCombo()->strings->size(), 1u);
}

TEST_F(BodyModel, APoseSetsItsKnownBitsAndTheFlashBitsOnce) {
    install(kMenuAnimationFile, kMenuAnimationBin, kAnimations, ParseMenuAnimationList, sizeof(MenuAnimationList));
    menuAnimationsLoad();
    // A zeroed entity with only its sequencer set is enough for the poses. Both are locals, so
    // nothing here needs freeing.
    Entity e{};
    SeqInst seq{};
    e.seq = &seq;
    seqSetState(seq.state, 300);  // cleared by every pose
    bool once = true;
    // The caller's flag is both input and output: while true it lets the flash bits in, and the
    // call then sets it to false.
    previewPose(&e, 0, &once);
    EXPECT_FALSE(once);
    EXPECT_TRUE(seqGetState(seq.state, seqGetStateNumberFromName("PROFILE")));
    EXPECT_TRUE(seqGetState(seq.state, seqGetStateNumberFromName("HIGH")));
    EXPECT_TRUE(seqGetState(seq.state, seqGetStateNumberFromName("JUMP")));
    EXPECT_FALSE(seqGetState(seq.state, 300));
    previewPose(&e, 0, &once);
    // JUMP is gone because the second pose cleared the state again and, with the flag now false,
    // did not add the flash bits.
    EXPECT_FALSE(seqGetState(seq.state, seqGetStateNumberFromName("JUMP")));
    previewStandingPose(&e);
    EXPECT_TRUE(seqGetState(seq.state, 11));
    EXPECT_TRUE(seqGetState(seq.state, 47));
    EXPECT_FALSE(seqGetState(seq.state, seqGetStateNumberFromName("JUMP")));
}

}  // namespace
