// Without the test framework, for the costume editor's tests and benchmark: body parts and a
// costume menu read from text through the costume subsystem's own steps, and a player entity
// whose costume the editor edits.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "textparser/parserread.h"

namespace editorkit {

inline std::string dataFile(const std::string& name) {
    std::ifstream in(std::string(VTR_TEST_DATA_DIR) + "/charcreate/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The loaded menus replaced; false when either text does not parse.
inline bool loadMenus(const std::string& bodyParts, const std::string& menu) {
    costumeMenu_Clear();
    bodyParts_Clear();
    if (!ParserReadText(bodyParts.c_str(), ParseBodyPartList, &g_BodyPartList)) return false;
    bodyParts_FixUp(&g_BodyPartList);
    if (!ParserReadText(menu.c_str(), ParseCostumeMenuList, &g_CostumeMenu)) return false;
    costumeMenu_FixUpAfterRead(&g_CostumeMenu);
    costumeMenu_BuildTables();
    costumeMenu_Resolve(&g_CostumeMenu);
    return true;
}

// The editor's invented menu ("editor.ctm" over "editorparts.bp").
inline bool loadEditorMenus() { return loadMenus(dataFile("editorparts.bp"), dataFile("editor.ctm")); }

// The client's own player with a costume of every body part, and the player's key table made.
struct EditedPlayer {
    Entity* me = nullptr;
    Costume* costume = nullptr;
};
// The own player there is (the one a map server's update made) given that costume to edit.
inline EditedPlayer editedPlayerOf(Entity* me) {
    EditedPlayer p;
    costume_AddKey("Ravona_Start", 0);
    p.me = me;
    p.costume = costume_Create(bodyPartCount());
    costume_Init(p.costume);
    for (int k = 0; k < bodyPartCount(); ++k) costume_SetPartName(bodyPartAt(k)->name, p.costume, k);
    entSetCostumeShared(p.me, p.costume);
    return p;
}
inline EditedPlayer newEditedPlayer() {
    EditedPlayer p;
    costume_AddKey("Ravona_Start", 0);
    p.me = entCreate();
    entTypes[p.me->slot].kind = kEntKindPlayer;
    entInitPlayerVars(kEntKindPlayer, p.me);
    entSetOwnPlayer(p.me);
    p.costume = costume_Create(bodyPartCount());
    costume_Init(p.costume);
    for (int k = 0; k < bodyPartCount(); ++k) costume_SetPartName(bodyPartAt(k)->name, p.costume, k);
    entSetCostumeShared(p.me, p.costume);
    return p;
}
// The costume taken off and freed; the entity stays for its owner to free.
inline void dropEditedCostume(EditedPlayer& p) {
    entDropCostume(p.me);
    costume_Destroy(p.costume);
    p.costume = nullptr;
}

// After a test whose own player the test made or was given: its edited costume (if it was given
// one) dropped and freed, the player freed, the menus, the body parts and the key tables gone.
inline void freeEditedPlayer(EditedPlayer& p, Entity* me) {
    if (p.me) dropEditedCostume(p);
    entSetOwnPlayer(nullptr);
    if (me) entFree(me);
    costumeMenu_Clear();
    bodyParts_Clear();
    costume_ResetKeysForTests();
}

// After a test: the slot's and the entity's costume dropped and freed, the entities, the menus,
// the body parts and the key tables gone.
inline void clearEditedPlayer(EditedPlayer& p) {
    if (p.me && p.me->pl) p.me->pl->costumes[0] = nullptr;
    dropEditedCostume(p);
    entSetOwnPlayer(nullptr);
    entResetForTests();
    costumeMenu_Clear();
    bodyParts_Clear();
    costume_ResetKeysForTests();
}

}  // namespace editorkit
