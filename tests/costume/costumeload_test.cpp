// The start-up loads of the body parts and costume menus from their bins, and the developers'
// reload of a changed menu file, which keeps the menus in use when the new text is broken.
#include <gtest/gtest.h>

#include <string>

#include "core/earray.h"
#include "costume/bodypart.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "costumefixture.h"
#include "file/gamefolder.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

using costumetest::dataFile;

// Runs the start-up loads against a temporary game folder. A test writes its files, calls start(),
// and only then loads; load() and reload() return what was printed, because these steps report
// failures on standard output.
class CostumeLoad : public vtrtest::GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        costumetest::clearAll();
    }
    void TearDown() override {
        // The hooks count into this file's globals, so they are taken out before another test can
        // trigger them.
        costumeMenuSetEditorHooks(CostumeEditorHooks{});
        costumetest::clearAll();
        GameFolder::TearDown();
    }
    // A bin of the records a text fixture holds.
    template <class Root>
    void writeBin(const char* bin, const char* fixture, const ParseTableRow* table) {
        Root root{};
        // A failed ASSERT leaves only this helper. The test itself goes on and then fails on its
        // own checks.
        ASSERT_TRUE(ParserReadText(dataFile(fixture).c_str(), table, &root));
        dir.write(std::string("data/bin/") + bin, "");
        const std::string path = "/" + dir.file(std::string("data/bin/") + bin);
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), table, &root, nullptr, 0));
        // Frees the records once they are written, so the bin is all that the later load can draw
        // on.
        StructClearFields(table, &root);
    }
    std::string load() {
        testing::internal::CaptureStdout();
        // Body parts come before the menus, the same order as in the costume fixture's SetUp.
        load_BodyParts();
        load_CostumeMenus();
        return testing::internal::GetCapturedStdout();
    }
    std::string reload() {
        testing::internal::CaptureStdout();
        costumeMenu_Reload();
        return testing::internal::GetCapturedStdout();
    }
    vtrtest::ErrorCapture quiet;
};

// At file level so that the hooks, which capture nothing, can reach them.
int g_reapplied = 0, g_reset = 0, g_rebuilt = 0;
bool g_editing = false;

TEST_F(CostumeLoad, TheMenusComeFromTheirBinsAndAReloadRebuildsTheTables) {
    writeBin<BodyPartList>("BodyParts.bin", "bodyparts.bp", ParseBodyPartList);
    writeBin<CostumeMenuList>("costume.bin", "costume.ctm", ParseCostumeMenuList);
    writeBin<ColorPalette>("supergroupColors.bin", "supergroupColors.ctm", ParseColorPalette);
    // The text is here for the reload further down; the first load takes the bin.
    put("data/Menu/Costume/Localized/Costume.ctm", dataFile("costume.ctm"));
    start();

    const std::string out = load();
    EXPECT_NE(out.find("loading Costume bins..."), std::string::npos);
    EXPECT_EQ(out.find("Couldn't load Costume!!"), std::string::npos);
    // No bins were written for the emblems or the tailor data. Each is reported, and the costume
    // menu still loads.
    EXPECT_NE(out.find("Couldn't load supergroup emblems!!\n"), std::string::npos);
    EXPECT_NE(out.find("Couldn't load Tailor Data!!\n"), std::string::npos);
    EXPECT_EQ(bodyPartCount(), 6);
    ASSERT_EQ(eaSize(&g_CostumeMenu.bodySets), 2);
    const CostumeTexSet* info =
        g_CostumeMenu.bodySets[0]->origins[0]->regions[0]->boneSets[0]->geo[0]->info[0];
    EXPECT_STREQ(info->texName1, "Veraviri_01");  // the steps after reading ran on the bin too
    EXPECT_TRUE(costumeMenu_KeyExists("Zamorek"));
    EXPECT_EQ(stashGetValidElementCount(costumeMenuTables().colors), 5u);

    // Globals keep their values between runs, so the counts start from zero here.
    g_reapplied = g_reset = g_rebuilt = 0;
    CostumeEditorHooks hooks;
    hooks.editScreenShown = [] { return g_editing; };
    hooks.reapplyParts = [] { ++g_reapplied; };
    hooks.resetAllGraphics = [] { ++g_reset; };
    hooks.dataReloaded = [] { ++g_rebuilt; };
    costumeMenuSetEditorHooks(hooks);
    std::string text = dataFile("costume.ctm");
    // 12 is the length of "Keys Zamorek". The fixture text must keep that phrase: if find did not
    // meet it, replace would throw std::out_of_range.
    text.replace(text.find("Keys Zamorek"), 12, "Keys Novakari");
    put("data/Menu/Costume/Localized/Costume.ctm", text);
    const std::string reloaded = reload();
    EXPECT_NE(reloaded.find("Reloading Costume..."), std::string::npos);
    EXPECT_NE(reloaded.find("done."), std::string::npos);
    EXPECT_TRUE(costumeMenu_KeyExists("Novakari"));
    // The edit screen is not shown, so the reload resets all graphics. With the screen shown, as
    // in the next reload, it reapplies the parts instead and this count stays at 1.
    EXPECT_EQ(g_reset, 1);
    EXPECT_EQ(g_rebuilt, 1);
    g_editing = true;
    reload();
    EXPECT_EQ(g_reapplied, 1);
    EXPECT_EQ(g_reset, 1);
    g_editing = false;

    // A broken edit leaves the menus in use.
    put("data/Menu/Costume/Localized/Costume.ctm", "Costume\n Name Male\n Bogus 1\nEnd\n");
    EXPECT_NE(reload().find("Couldn't reload costume!!\n"), std::string::npos);
    // The two good reloads each added one, with the edit screen hidden and shown; the failed one
    // adds nothing.
    EXPECT_EQ(g_rebuilt, 2) << "a failed reload rebuilds nothing";
    EXPECT_EQ(eaSize(&g_CostumeMenu.bodySets), 2);
    EXPECT_TRUE(costumeMenu_KeyExists("Novakari"));
}

TEST_F(CostumeLoad, TheDevelopersCopyIsReadFromTextIntoAListOfItsOwn) {
    // This copy lies directly in the Costume folder, not under Localized, and no bin is written
    // for it.
    put("data/Menu/Costume/costume.ctm", dataFile("costume.ctm"));
    start();
    CostumeMenuList list{};
    EXPECT_TRUE(costumeMenu_LoadInto(&list));
    ASSERT_EQ(eaSize(&list.bodySets), 2);
    EXPECT_EQ(list.bodySets[0]->origins[0]->regionCount, 2);
    EXPECT_STREQ(list.bodySets[0]->origins[0]->regions[0]->boneSets[0]->geo[0]->info[0]->texName1,
                 "Veraviri_01");
    EXPECT_EQ(eaSize(&g_CostumeMenu.bodySets), 0);  // the loaded menus are not touched
    // The list belongs to the caller, and the fixture's clearAll empties only the global menus.
    costumeMenu_FreeList(&list);
}

TEST_F(CostumeLoad, WithoutItsBinTheMenuStaysEmpty) {
    put("data/Menu/Costume/Localized/Costume.ctm", dataFile("costume.ctm"));
    start();
    const std::string out = load();
    EXPECT_NE(out.find("Couldn't load Costume!!\n"), std::string::npos);
    EXPECT_EQ(eaSize(&g_CostumeMenu.bodySets), 0);  // the text is not read
    // No body part bin was written either, so that list is empty as well.
    EXPECT_EQ(bodyPartCount(), 0);
    EXPECT_FALSE(costumeMenu_KeyExists("Zamorek"));
}

}  // namespace
