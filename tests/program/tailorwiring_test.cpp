// The tailor, the supergroup costume and the power customisation screen through the program's
// installs: the map server's tailor-open command, the served screens, and every member of the
// lower tables they fill, each asked through its own table.
#include "program.h"

#include <algorithm>
#include <string>

#include "charcreate/bodyscreen.h"
#include "charcreate/costumechoosers.h"
#include "charcreate/costumemodel.h"
#include "charcreate/creation.h"
#include "charcreate/powercustmodel.h"
#include "charcreate/powercustscreen.h"
#include "charcreate/tailor.h"
#include "character/powercust.h"
#include "character/powerdefs.h"
#include "protocol/groups.h"
#include "core/earray.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumedev.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "costume/costumenet.h"
#include "costume/costumesg.h"
#include "costume/costumetailor.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entplayer.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "frontend/charselect.h"
#include "frontend/login.h"
#include "graphics/gfxframe.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "support/charcreate/editorkit.h"
#include "support/errorcapture.h"
#include "support/packetcopy.h"
#include "ui/uimenu.h"
#include "widgets/uiscrollselector.h"
#include "widgets/uiselectors.h"

namespace {

using clienttest::Program;

// Slot 0 of the player and player_ share one costume record, which is the point to watch when
// changing this fixture. SetUp puts the edited costume into the slot after destroying the one
// there, and TearDown empties the slot again before player_ drops the record, so the entity never
// keeps a pointer to a dropped costume.
class TailorWiring : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        me = enterGame(server);
        ASSERT_NE(me, nullptr);
        menuSetLogin();
        creationStateResetForTests();
        // The menu file is written before the file layer is reset and started again, and
        // loadEditorMenus runs only after both. The edited player comes last, once the menus are
        // there.
        game.write("data/Menu/Costume/Localized/Costume.ctm", editorkit::dataFile("editor.ctm"));
        fileResetForTests();
        FolderCacheSetMode(kPigModeSemiProduction);
        fileDataDirInit();
        ASSERT_TRUE(editorkit::loadEditorMenus());
        player_ = editorkit::editedPlayerOf(me);
        costume = player_.costume;
        costume_Destroy(me->pl->costumes[0]);  // the slot's own record: the edited costume takes its place
        me->pl->costumes[0] = costume;
        me->pl->curCostume = 0;
        costumeModelResetForTests();
        costumeMenuFollowBodyType(me, true);
        tailorResetForTests();
        economyCmdsResetForTests();
        commNewInputPacket();
    }
    void TearDown() override {
        // A test may finish with a session still running, as the power customisation test does
        // after its last enter, or stop at a failed ASSERT. The session is ended here while the
        // player and the slot's costume still exist.
        if (tailorSessionActive()) tailorSessionEnd(true);
        tailorResetForTests();
        powerCustScreenResetForTests();
        powerCustModelResetForTests();
        economyCmdsResetForTests();
        commNewInputPacket();
        costumeModelResetForTests();
        // If SetUp stops at its first ASSERT, gtest still runs TearDown; player_ is then unfilled
        // and there is no slot to empty.
        if (player_.me) {
            me->pl->costumes[0] = nullptr;
            editorkit::dropEditedCostume(player_);
        }
        leave();
        // The player and the edited costume are gone by now, so the tables that SetUp loaded ahead
        // of them can be cleared.
        costumeMenu_Clear();
        bodyParts_Clear();
        costume_ResetKeysForTests();
        fileResetForTests();
        creationStateResetForTests();
        menuSetLogin();
        Program::TearDown();
    }
    // Calls the handler directly, so the packet holds the command's fields without its id: a
    // 32-bit zero, then three single bits. tailorOpen(true, false) sends the bits 1, 0, 0 and
    // tailorOpen(false, true) sends 0, 0, 1; the middle bit stays 0.
    static void tailorOpen(bool bodyChange, bool allowed) {
        Packet* out = pktCreate(__FILE__, __LINE__);
        pktSendBits(out, 32, 0);
        pktSendBits(out, 1, bodyChange);
        pktSendBits(out, 1, 0);
        pktSendBits(out, 1, allowed);
        Packet* in = vtrtest::receivedCopy(out);
        commGameCmdHandler(SERVER_TAILOR_OPEN)(in, SERVER_TAILOR_OPEN);
        pktFree(in);
        pktFree(out);
    }
    // Goes back to the login menu first, so that each entry starts from the same place even if
    // another screen is being served. start_menu picks the screen and serve_menus runs one frame
    // of it.
    static void enter(int id) {
        menuSetLogin();
        start_menu(id);
        serve_menus();
    }
    maptest::MapServer server;
    editorkit::EditedPlayer player_;
    Entity* me = nullptr;
    // The same record as player_.costume and the player's slot 0; it is not freed through this
    // pointer.
    Costume* costume = nullptr;
    vtrtest::ErrorCapture quiet;
};

TEST_F(TailorWiring, TheServersTailorOpenReachesTheBodyEditModeAndTheSlotChoice) {
    tailorOpen(true, false);
    EXPECT_EQ(creation().bodyEditMode, kBodyEditOn) << "tailorSetFullMode";
    // Cleared between the two opens, so that the last check can pass only if the second open sets
    // the mode itself.
    creation().bodyEditMode = 0;
    tailorOpen(false, true);
    ASSERT_NE(tailorState(), nullptr);
    EXPECT_EQ(tailorState()->selectionMode, 2) << "canChooseBodyType";
    EXPECT_EQ(creation().bodyEditMode, kBodyEditOn);
}

TEST_F(TailorWiring, TheServedTailorStartsASessionThatTheCostumeTablesSee) {
    enter(MENU_TAILOR);
    ASSERT_TRUE(tailorSessionActive());
    // Compared as pointers: while a session runs, the entity wears the session's copy and not the
    // slot's record.
    EXPECT_EQ(me->costume, tailorSession().tailored);
    EXPECT_EQ(costumeTailorHooks().tailorCostume(), tailorSession().tailored);
    // The plain tailor edits no supergroup variant, so both tables answer null here; the
    // supergroup test below expects both to give the variant.
    EXPECT_EQ(costumeTailorHooks().editedSgCostume(), nullptr);
    EXPECT_EQ(costumeSgHooks().editedSgCostume(), nullptr);
    // The working power customisation list is the entity layer's.
    EXPECT_EQ(entLookCostume().tailorPowerCustList(), powerCustEdit().editCopy);
    // A reverted part takes its tailor-start choice.
    CostumeGeoSet* chest = g_CostumeMenu.bodySets[0]->origins[0]->regions[1]->boneSets[0]->geo[0];
    const int start = chest->tailorStartInfo;
    // The outputs begin at -5 so that a hook which returns true without writing the choice does
    // not pass by luck.
    int choice = -5, mask = -5;
    EXPECT_TRUE(selectorEditorHooks().tailorOriginal(costumeChooserPart(chest, SS_PART_TEXTURE), &choice, &mask));
    EXPECT_EQ(choice, start);
    EXPECT_FALSE(selectorEditorHooks().tailorKeepsPart(nullptr));
    // A validated load drops the tailored copy: the next frame starts again.
    costumeDevHooks().clearTailorCostume();
    // The session ends at once, but the tailor is still the current menu, which is why a single
    // serve_menus is enough to start a new one.
    EXPECT_FALSE(tailorSessionActive());
    serve_menus();
    EXPECT_TRUE(tailorSessionActive());
    // A shapeshift while tailoring leaves for the game with the slot's costume.
    entLookCostume().tailorLeave();
    EXPECT_FALSE(tailorSessionActive());
    // The slot's own record is worn again, so the entity no longer points at the copy of the
    // session that has ended.
    EXPECT_EQ(me->costume, costume);
}

TEST_F(TailorWiring, TheSupergroupScreenEditsAVariantTheColourSetsFill) {
    Supergroup sg{};
    sg.colours[0] = 0x112233FFu;
    sg.colours[1] = 0x556677FFu;
    me->supergroup = &sg;
    enter(MENU_SUPERCOSTUME);
    ASSERT_TRUE(tailorSessionActive());
    Costume* variant = tailorSession().sgVariant;
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(costumeSgHooks().editedSgCostume(), variant);
    EXPECT_EQ(costumeTailorHooks().editedSgCostume(), variant);
    // SERVER_SG_COLOR_DATA's sets reach the session's rows.
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBits(out, 5, 0);
    // Each word tells its place: set 0 word 0 is 1 and set 5 word 5 is 0x500 + 5 + 1 = 0x506. The
    // added 1 keeps the first word from being zero, which an unfilled row could also show.
    for (int set = 0; set < 6; ++set)
        for (int w = 0; w < 6; ++w) pktSendBits(out, 32, uint32_t(0x100 * set + w + 1));
    Packet* in = vtrtest::receivedCopy(out);
    sgColor_Receive(in);
    pktFree(in);
    pktFree(out);
    // Received sets land one row higher than their number, so set 0 is read from row 1 and set 5
    // from row 6. The two checks cover the first and last of the 36 words.
    EXPECT_EQ(tailorSession().sgRows[1][0], 1u);
    EXPECT_EQ(tailorSession().sgRows[6][5], 0x506u);
    // The supergroup's costume from the map server, and the slot's costume back on leaving one.
    Packet* costumeOut = pktCreate(__FILE__, __LINE__);
    costume_Send(costumeOut, costume);
    Packet* costumeIn = vtrtest::receivedCopy(costumeOut);
    commGameCmdHandler(SERVER_SUPERGROUP_COSTUME)(costumeIn, SERVER_SUPERGROUP_COSTUME);
    pktFree(costumeIn);
    pktFree(costumeOut);
    EXPECT_NE(me->pl->sgCostume, nullptr);
    commGameCmdServices().restorePlayerCostume();
    EXPECT_FALSE(tailorSessionActive());
    EXPECT_EQ(me->costume, costume);
    // sg is a local of this test, so the entity has to let go of it before the body ends and
    // TearDown takes the player out of the game.
    me->supergroup = nullptr;
}

TEST_F(TailorWiring, ThePowerCustomisationScreenAnswersTheGraphicsTheEntitiesAndTheSelectors) {
    enter(MENU_POWER_CUST);
    ASSERT_NE(gfxUpperHooks().effectPreview, nullptr);
    EXPECT_TRUE(gfxUpperHooks().effectPreview());
    // Set by hand so that the refresh has something to clear.
    powerCustEdit().started = true;
    entSvcScreens().powerCustRefresh();  // what freeing every entity asks
    EXPECT_FALSE(powerCustEdit().started) << "the screen prepares itself again";
    BasePowerSet set{};
    set.pchName = "Veraviri_Flare";
    SelectorPowerSet* selector = powerCustSetSelector(me, &set);
    ASSERT_NE(selector, nullptr);
    selector->themes.push_back("Cinder");
    // Index 0 is the "Cinder" just added, the theme that powersetThemeApply is to work with.
    selector->theme = 0;
    // Lowered first, so that the flag seen afterwards was raised by applying the theme and not by
    // entering the screen.
    powerCustEdit().priceDirty = false;
    powersetThemeApply(selector);
    EXPECT_TRUE(powerCustEdit().priceDirty) << "applyPowersetTheme";
    SelectorPower unknown;
    selectorEditorHooks().powerReset(&unknown);  // not one of the screen's: nothing
    enter(MENU_TAILOR);
    // The same hook that said true under the power customisation screen now says false, so its
    // answer follows the screen being served.
    EXPECT_FALSE(gfxUpperHooks().effectPreview());
}

}  // namespace
