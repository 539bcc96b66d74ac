// What the costume editor tests share: the editor's invented body parts and costume menu
// ("editor.ctm": nine regions, cloth capes and a cloth sash, a masked twin, keyed weapons, a
// special-soldier origin set), the player entity whose costume is edited, and the editor's
// selection and colours back at their start.
#pragma once

#include "creationfixture.h"

#include <cctype>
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
#include "entity/entservices.h"
#include "movement/player.h"
#include "support/charcreate/editorkit.h"
#include "support/errorcapture.h"
#include "textparser/parserread.h"
#include "ui/uimenu.h"

namespace editortest {

// The preview entity and its turn, through the entity layer's table as the program installs them.
inline EntMovementServices previewTable() {
    EntMovementServices m = entSvcMovement();
    m.camEnt = [] { return playerGetCamEnt(false); };
    m.camEntTurn = &playerCamEntTurn;
    m.camEntYaw = &playerCamEntGetYaw;
    return m;
}

class EditorFixture : public creationtest::CreationFixture {
protected:
    void SetUp() override {
        CreationFixture::SetUp();
        g_editNpc = 0;
        costume_ResetKeysForTests();
        ASSERT_TRUE(loadMenus());
        entResetForTests();
        player_ = editorkit::newEditedPlayer();
        me = player_.me;
        costume = player_.costume;
        me->pl->costumes[0] = costume;
        me->pl->curCostume = 0;
        costumeModelResetForTests();
        costumeColorsResetForTests();
        menu(MENU_BODY);
    }
    void TearDown() override {
        costumeModelResetForTests();
        costumeColorsResetForTests();
        editorkit::clearEditedPlayer(player_);
        g_editNpc = 0;
        CreationFixture::TearDown();
    }

    // The slot and the player get the fixture's costume back; a copy a body edit put there goes.
    void putBackSlotCostume(Costume* original) {
        Costume* slot = me->pl->costumes[0];
        if (!slot || slot == original) return;
        me->pl->costumes[0] = original;
        entSetCostumeShared(me, original);
        costume_Destroy(slot);
    }

    // The menus the tests edit: the editor's invented menu unless a suite has its own.
    virtual bool loadMenus() { return editorkit::loadEditorMenus(); }

    static CostumeOriginSet* origin(int body = 0, int o = 0) { return g_CostumeMenu.bodySets[body]->origins[o]; }
    static CostumeRegion* region(int r, int body = 0, int o = 0) { return origin(body, o)->regions[r]; }
    static CostumeBoneSet* boneSet(int r, int b, int body = 0, int o = 0) { return region(r, body, o)->boneSets[b]; }
    static CostumeGeoSet* geoSet(int r, int b, int g, int body = 0, int o = 0) { return boneSet(r, b, body, o)->geo[g]; }
    CostumePart* part(const char* bodyPart) const { return costume->parts[bodyPartIndexFromName(bodyPart)]; }
    // Names as the string cache gives them back (its first spelling, whatever the case).
    static std::string text(const char* s) {
        std::string t = s ? s : "(null)";
        for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
        return t;
    }

    editorkit::EditedPlayer player_;
    Entity* me = nullptr;
    Costume* costume = nullptr;
    vtrtest::ErrorCapture quiet;  // the menus' checks report what the fixture leaves out
};

// Region indices of the editor's menu.
inline constexpr int kHead = 0, kUpper = 1, kLower = 2, kWeapons = 3, kShields = 4, kCapes = 5, kSpecial = 6,
                     kExtra7 = 7, kExtra8 = 8;

}  // namespace editortest
