// The costume tests' data: the body parts and costume menus of tests/data/costume read from
// their text through the loaders' own tables and steps, and everything cleared afterwards.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/mainloop.h"
#include "costume/bodypart.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "support/errorcapture.h"
#include "textparser/parserread.h"

namespace costumetest {

inline std::string dataFile(const std::string& name) {
    std::ifstream in(std::string(VTR_TEST_DATA_DIR) + "/costume/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void loadBodyParts() {
    bodyParts_Clear();
    ASSERT_TRUE(
        ParserReadText(dataFile("bodyparts.bp").c_str(), ParseBodyPartList, &g_BodyPartList));
    bodyParts_FixUp(&g_BodyPartList);
}

// The costume menu load's steps, from text instead of the bin.
inline void loadMenus() {
    costumeMenu_Clear();
    ASSERT_TRUE(
        ParserReadText(dataFile("costume.ctm").c_str(), ParseCostumeMenuList, &g_CostumeMenu));
    costumeMenu_FixUpAfterRead(&g_CostumeMenu);
    costumeMenu_Resolve(&g_CostumeMenu);
    ASSERT_TRUE(ParserReadText(dataFile("supergroupColors.ctm").c_str(), ParseColorPalette,
                               &g_SupergroupColors));
    costumeMenu_BuildTables();
    costumeMenu_Resolve(&g_CostumeMenu);
}

inline void clearAll() {
    costumeMenu_Clear();
    bodyParts_Clear();
    costume_ResetKeysForTests();
    g_editNpc = 0;
}

class CostumeData : public ::testing::Test {
protected:
    void SetUp() override {
        clearAll();
        loadBodyParts();
        loadMenus();
    }
    void TearDown() override { clearAll(); }

    vtrtest::ErrorCapture quiet;  // the fixture's menus report what they lack
};

}  // namespace costumetest
