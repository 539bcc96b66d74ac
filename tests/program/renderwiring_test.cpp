// The renderer's settings and scene data through the program's own doors: the scene's texture
// swaps through the hook the world's scene load calls, the texture reduction through the console.
#include <gtest/gtest.h>

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "core/standin.h"
#include "file/conprint.h"
#include "file/file.h"
#include "program.h"
#include "renderer/texfile.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "world/scene.h"
#include "world/worldservices.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
}

int linesWith(const char* piece) {
    int n = 0;
    for (const std::string& l : lines()) n += l.find(piece) != std::string::npos;
    return n;
}

TEST(Wiring, TheScenesTextureSwapsReachTheTextureLibrary) {
    appInstallProgram();
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    dir.write("data/scenes/veraviri_court.txt",
              "TexSwap\n{\n Source veraviri_gone\n Dest veraviri_moss\n}\n"
              "MaterialSwap\n{\n Source veraviri_slate\n Dest veraviri_tile\n}\n");
    fileResetForTests();
    fileDataDirInit();
    const int savedQuick = g_gameVars.quickloadtextures;
    g_gameVars.quickloadtextures = 0;
    lines().clear();
    conSetLinePrinter([](const char* text) { lines().push_back(text); });

    sceneLoad("scenes/veraviri_court.txt");
    ASSERT_TRUE(VTR_HOOK_INSTALLED(worldSvcTextures(), applySwaps));
    worldSvcTextures().applySwaps();
    // The library holds no texture of that name, so it names the scene's swap it could not apply.
    EXPECT_EQ(linesWith("unable to find source texture 'veraviri_gone'"), 1);

    // The next scene has no swaps: the library forgets the old ones.
    lines().clear();
    sceneResetForTests();
    worldSvcTextures().applySwaps();
    EXPECT_EQ(linesWith("veraviri_gone"), 0);

    conSetLinePrinter(nullptr);
    g_gameVars.quickloadtextures = savedQuick;
    fileResetForTests();
}

// "reduce_min" is the smallest side the texture reduction halves down to.
class TextureReduction : public clienttest::Program {};

TEST_F(TextureReduction, TheConsolesReduceMinIsTheSmallestSideTheReductionKeeps) {
    const int32_t saved = g_gameVars.reduceMin;
    const int world = texWorldReductionLevel(), character = texCharacterReductionLevel();
    texSetReductionLevels(4, 0);
    const struct {
        const char* command;
        int skipped;  // levels a 64 x 64 texture loses at the lowest detail
    } cases[] = {{"reduce_min 16", 2}, {"reduce_min 64", 0}, {"reduce_min 32", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        cmdParse(c.command, 0, 0);
        EXPECT_EQ(texReductionLevels(64, 64, false), c.skipped);
    }
    texSetReductionLevels(world, character);
    g_gameVars.reduceMin = saved;
}

}  // namespace
