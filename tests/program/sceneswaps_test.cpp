// A scene's texture swap lists reach the texture library through the hook the world's scene load
// calls, so the library applies the scene's own swaps.
#include <gtest/gtest.h>

#include "app/cmdgamevars.h"
#include "core/standin.h"
#include "file/conprint.h"
#include "file/file.h"
#include "program.h"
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

}  // namespace
