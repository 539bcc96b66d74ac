// The scene file: every key, the defaults that mean "not given", the after-rules, half-named
// swaps, the stand-ins for a missing or unreadable file, reloading, and the render thread's copy.
#include "world/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/clienterror.h"
#include "app/services.h"
#include "core/earray.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "world/worldservices.h"

namespace {

// The payload is copied into bytes, so a test can still read what was sent after the send call has
// returned.
struct Sent {
    int command;
    std::vector<unsigned char> bytes;
};

// The service doubles in SetUp capture nothing, so they record into these globals. SetUp empties
// both lists, or the records of one test would be counted in the next.
std::vector<Sent> g_sent;
std::vector<std::string> g_calls;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The temporary folder and the change of working directory are members, built before SetUp
        // runs, so both resets already happen inside the test's own folder.
        fileResetForTests();
        sceneResetForTests();
        g_sent.clear();
        g_calls.clear();
        svcSetRenderQueue({
            .exists = [] { return true; },
            .send =
                [](int command, const void* payload, int size) {
                    // The payload arrives untyped with its size in bytes. It is taken as raw bytes
                    // here and turned back into settings by the test that looks at it.
                    const auto* p = static_cast<const unsigned char*>(payload);
                    g_sent.push_back({command, std::vector<unsigned char>(p, p + size)});
                },
        });
        WorldGraphicsServices graphics;
        // One call becomes one line with the names joined in list order, so two Sky keys in a
        // single call read "sky sky_one sky_two", while two calls would leave two lines.
        graphics.skyLoad = [](char** names) {
            std::string line = "sky";
            for (int i = 0; i < eaSize(&names); ++i)
                line += std::string(" ") + names[i];
            g_calls.push_back(line);
        };
        // This double and the texture one below write different words into the same list, which
        // lets the reload test check which of them ran first.
        graphics.applyWorldTexSwaps = [] { g_calls.push_back("worldSwaps"); };
        worldSvcSetGraphics(graphics);
        WorldTextureServices textures;
        textures.applySwaps = [] { g_calls.push_back("textureSwaps"); };
        worldSvcSetTextures(textures);
    }
    void TearDown() override {
        // The scene is reset while the doubles are still in place. The services are emptied after
        // it, so that no later test calls into this one's lambdas.
        sceneResetForTests();
        svcResetAll();
        worldSvcSetGraphics({});
        worldSvcSetTextures({});
        fileResetForTests();
    }

    // The order of these members matters: cwd is initialised from dir.path(), so dir must be
    // declared first. Destruction runs the other way round, and the working directory guard ends
    // before the folder does.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd{dir.path()};
    vtrtest::ErrorCapture errors;
};

bool near(float a, float b) {
    // The tolerance leaves room for the rounding of a division by 255 and for short decimals in
    // the tests: 128 / 255 is 0.50196, which passes as 0.502.
    return std::fabs(a - b) < 1e-4f;
}

TEST_F(SceneTest, DefaultsAndAfterRules) {
    dir.write("scenes/Veraviri.txt",
              "Sky sky_dusk\n"
              "FogColor 255 128 0\n"
              "AmbientColor 51 102 255\n"
              "CharacterMinAmbient 255 255 255\n"
              "CharacterAmbientScale 2 3 4\n"
              "IndoorLuminance 51\n");
    sceneLoad("scenes/Veraviri.txt");
    // The pointer is taken once and used again after the second load below, so the test relies on
    // sceneSettings() handing out the same object across loads.
    const SceneSettings* s = sceneSettings();
    EXPECT_EQ(s->maxHeight, kSceneDefaultMaxHeight) << "no MaxHeight means 900";
    EXPECT_TRUE(near(s->fogColor[0], 1.0f) && near(s->fogColor[1], 128 / 255.0f) &&
                near(s->fogColor[2], 0));
    EXPECT_TRUE(near(s->fogColor[1], 0.502f));
    // Colours are written as 0 to 255 and held as 0 to 1: 51 / 255 is 0.2, 102 / 255 is 0.4 and
    // 255 / 255 is 1.
    EXPECT_TRUE(near(s->ambientColor[0], 0.2f) && near(s->ambientColor[1], 0.4f) &&
                near(s->ambientColor[2], 1));
    EXPECT_TRUE(near(s->characterMinAmbient[2], 1));
    EXPECT_EQ(s->characterAmbientScale[1], 3) << "a scale, not a colour";
    // A single number, but scaled like a colour: 51 / 255 is 0.2.
    EXPECT_TRUE(near(s->indoorLuminance, 0.2f));

    // What was not given keeps its default or its "not given" mark.
    EXPECT_EQ(s->fogNear, kSceneUnset);
    EXPECT_EQ(s->fogFar, kSceneUnset);
    EXPECT_EQ(s->fogRampColor, 0.02f);
    EXPECT_EQ(s->fogRampDistance, 25.0f);
    EXPECT_EQ(s->scaleSpecularity, 1.0f);
    EXPECT_EQ(s->fallingDamagePercent, 1.0f);
    EXPECT_EQ(s->toneMapWeight, 1.0f);
    EXPECT_EQ(s->bloomWeight, 1.0f);
    EXPECT_EQ(s->skyFadeRate, 0.02f);
    EXPECT_EQ(s->ambientOcclusionWeight, 1.0f);
    EXPECT_EQ(s->shadowMapsDistance, kSceneShadowUnset);
    EXPECT_EQ(s->shadowMapsMaxSunAngleDegrees, kSceneShadowUnset);
    EXPECT_EQ(s->clipFoggedGeometry, 0);
    EXPECT_STREQ(sceneFileName(), "scenes/Veraviri.txt");
    EXPECT_EQ(g_calls, std::vector<std::string>{"sky sky_dusk"});
    EXPECT_EQ(errors.count(), 0u);

    // A scene that gives no colours keeps the marks undivided.
    dir.write("scenes/Plain.txt", "Sky sky_noon\nMaxHeight 0\n");
    sceneLoad("scenes/Plain.txt");
    // The division by 255 has to pass over colours that were not given. A divided mark would no
    // longer equal kSceneUnset and would be taken for a real colour.
    EXPECT_EQ(s->fogColor[0], kSceneUnset);
    EXPECT_EQ(s->ambientColor[0], kSceneUnset);
    EXPECT_EQ(s->characterMinAmbient[0], kSceneUnset);
    // The file says MaxHeight 0, and zero counts as not given, so the default replaces it just as
    // it does when the key is absent.
    EXPECT_EQ(s->maxHeight, kSceneDefaultMaxHeight);
}

TEST_F(SceneTest, EveryKeyIsRead) {
    dir.write("scenes/All.txt",
              "CubeMap cube_harbour\n"
              "Sky sky_one\n"
              "Sky sky_two\n"
              "ClipFoggedGeometry 1\n"
              "FogRampColor 0.5\n"
              "FogRampDistance 12\n"
              "ScaleSpecularity 2\n"
              "ColorSwap\n{\n MatchHue 0.1 0.2\n Hue 3\n Saturation 4\n Brightness 5\n Magnify 6\n "
              "Reset\n}\n"
              "MaxHeight 1200\n"
              "MinHeight -40\n"
              "FallingDamagePercent 0.25\n"
              "FogNear 100\n"
              "FogFar 2000\n"
              "ColorFogNodes 1\n"
              "DoNotOverrideFogNodes 1\n"
              "ToneMapWeight 0.7\n"
              "BloomWeight 0.6\n"
              "Desaturate 0.3\n"
              "StippleFadeMode 2\n"
              "SkyFadeRate 0.1\n"
              "AmbientOcclusionWeight 0.9\n"
              "ShadowMaps_Off 1\n"
              "ShadowMaps_ModulationClamp_ambient 0.11\n"
              "ShadowMaps_ModulationClamp_diffuse 0.12\n"
              "ShadowMaps_ModulationClamp_specular 0.13\n"
              "ShadowMaps_ModulationClamp_vertex_lit 0.14\n"
              "ShadowMaps_ModulationClamp_NdotL_rolloff 0.15\n"
              "ShadowMaps_LastCascadeFade 0.16\n"
              "ShadowMaps_Distance 800\n"
              "ShadowMaps_SplitLambda 0.17\n"
              "ShadowMaps_MaxSunAngleDegrees 60\n");
    // The seven shadow fractions in the text run from 0.11 to 0.17 without a repeat, so a key
    // stored in its neighbour's field fails the checks below.
    sceneLoad("scenes/All.txt");
    const SceneSettings* s = sceneSettings();
    EXPECT_STREQ(s->cubeMap, "cube_harbour");
    // A repeated Sky key adds to a list in file order instead of replacing the earlier name. The
    // size is asserted because the next check indexes the list.
    ASSERT_EQ(eaSize(&s->sky), 2);
    EXPECT_STREQ(s->sky[1], "sky_two");
    EXPECT_EQ(s->clipFoggedGeometry, 1);
    // These numbers are stored as read, with no arithmetic on them, so exact comparison works
    // where the colours needed near.
    EXPECT_EQ(s->fogRampColor, 0.5f);
    EXPECT_EQ(s->fogRampDistance, 12);
    EXPECT_EQ(s->scaleSpecularity, 2);
    ASSERT_EQ(eaSize(&s->colorSwaps), 1);
    const SceneColorSwap* c = s->colorSwaps[0];
    EXPECT_EQ(c->matchHue[0], 0.1f);
    EXPECT_EQ(c->matchHue[1], 0.2f);
    EXPECT_EQ(c->hue, 3);
    EXPECT_EQ(c->saturation, 4);
    EXPECT_EQ(c->brightness, 5);
    EXPECT_EQ(c->magnify, 6);
    // Reset stands alone in the block without a value, and its mere presence sets the field to 1.
    EXPECT_EQ(c->reset, 1);
    EXPECT_EQ(s->maxHeight, 1200);
    EXPECT_EQ(s->minHeight, -40);
    EXPECT_EQ(s->fallingDamagePercent, 0.25f);
    EXPECT_EQ(s->fogNear, 100);
    EXPECT_EQ(s->fogFar, 2000);
    EXPECT_EQ(s->colorFogNodes, 1);
    EXPECT_EQ(s->doNotOverrideFogNodes, 1);
    EXPECT_EQ(s->toneMapWeight, 0.7f);
    EXPECT_EQ(s->bloomWeight, 0.6f);
    EXPECT_EQ(s->desaturate, 0.3f);
    EXPECT_EQ(s->stippleFadeMode, 2);
    EXPECT_EQ(s->skyFadeRate, 0.1f);
    EXPECT_EQ(s->ambientOcclusionWeight, 0.9f);
    EXPECT_EQ(s->shadowMapsOff, 1);
    EXPECT_EQ(s->shadowMapsModulationClampAmbient, 0.11f);
    EXPECT_EQ(s->shadowMapsModulationClampDiffuse, 0.12f);
    EXPECT_EQ(s->shadowMapsModulationClampSpecular, 0.13f);
    EXPECT_EQ(s->shadowMapsModulationClampVertexLit, 0.14f);
    EXPECT_EQ(s->shadowMapsModulationClampNdotLRolloff, 0.15f);
    EXPECT_EQ(s->shadowMapsLastCascadeFade, 0.16f);
    EXPECT_EQ(s->shadowMapsDistance, 800);
    EXPECT_EQ(s->shadowMapsSplitLambda, 0.17f);
    EXPECT_EQ(s->shadowMapsMaxSunAngleDegrees, 60);
    // Both names go to the sky loader in one call, not in one call per key.
    EXPECT_EQ(g_calls, std::vector<std::string>{"sky sky_one sky_two"});
    EXPECT_EQ(errors.count(), 0u);

    // Loading again starts from the defaults: nothing of the previous scene stays.
    dir.write("scenes/Bare.txt", "Sky sky_one\n");
    sceneLoad("scenes/Bare.txt");
    EXPECT_EQ(s->cubeMap, nullptr);
    EXPECT_EQ(eaSize(&s->colorSwaps), 0);
    EXPECT_EQ(s->shadowMapsDistance, kSceneShadowUnset);
}

TEST_F(SceneTest, HalfNamedSwapsAreDroppedWithTheirMessages) {
    dir.write("scenes/Swaps.txt",
              "Sky sky_one\n"
              "TexSwap\n{\n Source brick_a\n Dest brick_b\n}\n"
              "TexSwap\n{\n Source only_source\n}\n"
              "TexSwap\n{\n Source tile_a\n Dest tile_b\n}\n"
              "MaterialSwap\n{\n Dest only_dest\n}\n"
              "MaterialSwap\n{\n Source \"\"\n Dest empty_source\n}\n"
              "MaterialSwap\n{\n Source metal_a\n Dest metal_b\n}\n");
    sceneLoad("scenes/Swaps.txt");
    const SceneSettings* s = sceneSettings();
    // Dropping an entry closes the gap: the tile swap was third in the file and is now at index 1.
    ASSERT_EQ(eaSize(&s->texSwaps), 2);
    EXPECT_STREQ(s->texSwaps[0]->source, "brick_a");
    EXPECT_STREQ(s->texSwaps[1]->dest, "tile_b");
    // Two of the three blocks go: one has no Source at all, the other has an empty one, and both
    // count as missing.
    ASSERT_EQ(eaSize(&s->materialSwaps), 1);
    EXPECT_STREQ(s->materialSwaps[0]->source, "metal_a");
    const std::vector<std::string> texts = errors.texts();
    // One report is made per dropped entry: two for material swaps and one for a texture swap.
    ASSERT_EQ(texts.size(), 3u);
    // Material swaps are checked first, from the last entry to the first.
    EXPECT_NE(
        texts[0].find("MaterialSwap is missing either a source or destination material name."),
        std::string::npos);
    EXPECT_NE(texts[1].find("MaterialSwap is missing"), std::string::npos);
    EXPECT_NE(texts[2].find("TexSwap is missing either a source or destination material name."),
              std::string::npos);
}

TEST_F(SceneTest, MissingAndUnreadableFilesFallBack) {
    // The height 321 differs from the built-in 900, so the checks can tell whether the default
    // scene file or the built-in defaults were used.
    dir.write("scenes/default_scene.txt", "Sky sky_default\nMaxHeight 321\n");
    sceneLoad("scenes/Nowhere.txt");
    EXPECT_TRUE(errors.saw("Map references missing scene file: scenes/Nowhere.txt"));
    EXPECT_EQ(sceneSettings()->maxHeight, 321);
    // For a missing file the current name becomes the default file's. An unreadable file, below,
    // keeps its own name although the same default settings are loaded.
    EXPECT_STREQ(sceneFileName(), kSceneDefaultFile);

    // A file that cannot be read as text gets the default scene, and the client goes on.
    errors.clear();
    // A file with no content stands for one that exists but gives no scene.
    dir.write("scenes/Empty.txt", "");
    sceneLoad("scenes/Empty.txt");
    EXPECT_TRUE(errors.saw("This is not a valid scene file scenes/Empty.txt"));
    EXPECT_EQ(sceneSettings()->maxHeight, 321);
    EXPECT_STREQ(sceneFileName(), "scenes/Empty.txt")
        << "kept, so that the mended file is read at its next change";

    // Without a default scene too, the built-in defaults stand, and the missing sky is said.
    errors.clear();
    // The two loads above each read the default scene and its sky, so the list is emptied here to
    // leave only the calls of the last load.
    g_calls.clear();
    std::remove(dir.file("scenes/default_scene.txt").c_str());
    // The file layer is reset after the delete, so that nothing it held about the default scene
    // carries over into the next load.
    fileResetForTests();
    sceneLoad("scenes/Empty.txt");
    EXPECT_TRUE(errors.saw("This is not a valid scene file"));
    EXPECT_TRUE(errors.saw("Scene file references no sky files."));
    // With no file to read from, maxHeight still gets its default and the colours keep their
    // undivided marks, as after a normal load that gives neither.
    EXPECT_EQ(sceneSettings()->maxHeight, kSceneDefaultMaxHeight);
    EXPECT_EQ(sceneSettings()->fogColor[0], kSceneUnset);
    EXPECT_TRUE(g_calls.empty()) << "no sky to load";
}

TEST_F(SceneTest, TheRenderThreadGetsACopyOfTheNumbers) {
    dir.write("scenes/Veraviri.txt",
              "CubeMap cube_a\nSky sky_dusk\nFogColor 255 0 0\nFogNear 44\n");
    sceneLoad("scenes/Veraviri.txt");
    // One load queues exactly one command, and its payload is a whole SceneSettings by value.
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].command, kRenderCmdSetScene);
    ASSERT_EQ(g_sent[0].bytes.size(), sizeof(SceneSettings));
    SceneSettings copy;
    // The recorded bytes are not a SceneSettings object, so they are copied into one before its
    // fields are read.
    std::memcpy(&copy, g_sent[0].bytes.data(), sizeof copy);
    EXPECT_EQ(copy.fogNear, 44);
    EXPECT_EQ(copy.fogColor[0], 1.0f);
    EXPECT_EQ(copy.maxHeight, kSceneDefaultMaxHeight);
    // The texts and lists stay the main thread's, which frees them at the next load.
    EXPECT_EQ(copy.cubeMap, nullptr);
    EXPECT_EQ(copy.sky, nullptr);
    // The pointers are cleared in the copy that is sent, not in the settings the main thread goes
    // on using.
    EXPECT_STREQ(sceneSettings()->cubeMap, "cube_a");

    g_sent.clear();
    // This takes the queue double away again. The list is emptied first, since the load above has
    // already put a command in it.
    svcResetAll();
    sceneSendToRenderer();
    EXPECT_TRUE(g_sent.empty()) << "nothing is queued without a render queue";
}

TEST_F(SceneTest, ReloadReadsTheCurrentFileAndReappliesSwaps) {
    // No scene has been loaded and the file does not exist yet, so a change report for this name
    // must pass without a load.
    sceneReloadOnChange("scenes/Veraviri.txt");
    EXPECT_TRUE(g_calls.empty()) << "nothing loaded, nothing to reload";

    dir.write("scenes/Veraviri.txt", "Sky sky_dusk\nMaxHeight 500\n");
    sceneLoad("scenes/Veraviri.txt");
    dir.write("scenes/Veraviri.txt", "Sky sky_dawn\nMaxHeight 650\n");
    // Both lists are emptied after the first load, so the checks below see the traces of the
    // reload alone.
    g_calls.clear();
    g_sent.clear();
    sceneReloadOnChange("scenes/Veraviri.txt");
    EXPECT_EQ(sceneSettings()->maxHeight, 650);
    // The sky comes first, then the texture swaps, then the world swaps. The extra parentheses
    // keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"sky sky_dawn", "textureSwaps", "worldSwaps"}));
    EXPECT_EQ(g_sent.size(), 1u);
    ASSERT_NE(clientErrorCurrent(), nullptr);
    // The reload is announced through the client error text, though nothing went wrong.
    EXPECT_STREQ(clientErrorCurrent(), "Scene file reloaded");

    // Here the name becomes empty while the settings of the last scene stay in force.
    sceneLoad(nullptr);
    EXPECT_STREQ(sceneFileName(), "");
    EXPECT_EQ(sceneSettings()->maxHeight, 650) << "a null name only forgets the file";
}

}  // namespace
