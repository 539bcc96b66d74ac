// What the costume editor tests share: the editor's invented body parts and costume menu
// ("editor.ctm": nine regions, cloth capes and a cloth sash, a masked twin, keyed weapons, a
// special-soldier origin set), the player entity whose costume is edited, and the editor's
// selection and colours back at their start.
#pragma once

#include "creationfixture.h"

#include <fstream>
#include <sstream>
#include <string>

#include "charcreate/costumecolors.h"
#include "charcreate/costumemodel.h"
#include "core/earray.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "support/errorcapture.h"
#include "textparser/parserread.h"
#include "ui/uimenu.h"

namespace editortest {

inline std::string dataFile(const std::string& name) {
    std::ifstream in(std::string(VTR_TEST_DATA_DIR) + "/charcreate/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The editor's menu loaded with the costume subsystem's own steps.
inline void loadEditorMenus() {
    costumeMenu_Clear();
    bodyParts_Clear();
    ASSERT_TRUE(ParserReadText(dataFile("editorparts.bp").c_str(), ParseBodyPartList, &g_BodyPartList));
    bodyParts_FixUp(&g_BodyPartList);
    ASSERT_TRUE(ParserReadText(dataFile("editor.ctm").c_str(), ParseCostumeMenuList, &g_CostumeMenu));
    costumeMenu_FixUpAfterRead(&g_CostumeMenu);
    costumeMenu_BuildTables();
    costumeMenu_Resolve(&g_CostumeMenu);
}

class EditorFixture : public creationtest::CreationFixture {
protected:
    void SetUp() override {
        CreationFixture::SetUp();
        g_editNpc = 0;
        costume_ResetKeysForTests();
        costume_AddKey("Ravona_Start", 0);  // the player's key table exists
        loadEditorMenus();
        entResetForTests();
        me = entCreate();
        entTypes[me->slot].kind = kEntKindPlayer;
        entInitPlayerVars(kEntKindPlayer, me);
        entSetOwnPlayer(me);
        costume = costume_Create(bodyPartCount());
        costume_Init(costume);
        me->pl->costumes[0] = costume;
        me->pl->curCostume = 0;
        entSetCostumeShared(me, costume);
        costumeModelResetForTests();
        costumeColorsResetForTests();
        menu(MENU_BODY);
    }
    void TearDown() override {
        costumeModelResetForTests();
        costumeColorsResetForTests();
        entDropCostume(me);
        me->pl->costumes[0] = nullptr;
        costume_Destroy(costume);
        entSetOwnPlayer(nullptr);
        entResetForTests();
        costumeMenu_Clear();
        bodyParts_Clear();
        costume_ResetKeysForTests();
        g_editNpc = 0;
        CreationFixture::TearDown();
    }

    static CostumeOriginSet* origin(int body = 0, int o = 0) { return g_CostumeMenu.bodySets[body]->origins[o]; }
    static CostumeRegion* region(int r, int body = 0, int o = 0) { return origin(body, o)->regions[r]; }
    static CostumeBoneSet* boneSet(int r, int b, int body = 0, int o = 0) { return region(r, body, o)->boneSets[b]; }
    static CostumeGeoSet* geoSet(int r, int b, int g, int body = 0, int o = 0) { return boneSet(r, b, body, o)->geo[g]; }
    CostumePart* part(const char* bodyPart) const { return costume->parts[bodyPartIndexFromName(bodyPart)]; }
    static std::string text(const char* s) { return s ? s : "(null)"; }

    Entity* me = nullptr;
    Costume* costume = nullptr;
    vtrtest::ErrorCapture quiet;  // the menus' checks report what the fixture leaves out
};

// Region indices of the editor's menu.
inline constexpr int kHead = 0, kUpper = 1, kLower = 2, kWeapons = 3, kShields = 4, kCapes = 5, kSpecial = 6,
                     kExtra7 = 7, kExtra8 = 8;

}  // namespace editortest
