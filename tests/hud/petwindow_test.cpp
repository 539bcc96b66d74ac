// The pet window: closing the frame the last pet goes, the all-pets header from the second
// frame, no header for pets without a power, the arena's rule (forced open, no headers, no
// dismissal, no inspiration drops), the conflicting group control, the simple buttons with
// dragging prevented, the pet and group menus, the options menu, and the wiring the console and
// the entity menus reach it through.
#include "hud/petwindow.h"

#include <string>
#include <vector>

#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "frontend/useroptions.h"
#include "graphics/atlas.h"
#include "hud/contextmenus.h"
#include "hud/traywindow.h"
#include "hudpackets.h"
#include "petfixture.h"
#include "protocol/playercmds.h"
#include "ui/uiart.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uitooltip.h"

namespace {

using hudtest::openWindowAt;
using hudtest::PrintedTexts;
using hudtest::ReferenceScreen;
using hudtest::takeSent;

// The corner where SetUp opens the window; the mouse positions below are measured from it. The
// first group's header is centred at y 143.5, its first row at 167, and the stance control lies at
// x 798.
constexpr float kX = 600, kY = 100;
// Once commandable pets were seen: the all-pets header, the first group's header and its first
// row, each 25 high from 6 below the top (a row's bar 22).
constexpr float kAllMid = kY + 6 + 12.5f, kGroupMid = kY + 6 + 25 + 12.5f, kRowMid = kY + 6 + 50 + 11;
// The controls: stance then action, 20 apart.
constexpr float kControls = kX + 13 + 185;

// The art names the window looked up in the current frame. They live in a function's static so
// that the lookup lambda, which captures nothing, can add to them.
std::vector<std::string>& artAsked() {
    static std::vector<std::string> names;
    return names;
}

// Runs the pet window frame by frame and observes it from outside: the texts it prints, the art it
// asks for, the packets it sends and the drag or menu it starts. Window, options, menus, drag and
// tooltips are shared state, so both SetUp and TearDown reset what they touch.
class PetWindowTest : public hudtest::PetFixture {
protected:
    void SetUp() override {
        PetFixture::SetUp();
        petWindowResetForTests();
        optionsResetForTests();
        optionsInit();
        // Every name gets the same 16 by 16 icon, so drawing always finds its art and the recorded
        // name alone tells which icon was wanted.
        uiArtSetLookup([](const char* name) {
            static AtlasTex icon{0, 16, 16, "icon", 0, nullptr};
            artAsked().push_back(name);
            return &icon;
        });
        openWindowAt(kWdwPetWindow, kX, kY, 218, 30);
    }
    void TearDown() override {
        contextMenu_close();
        trayObjClearDrag();
        mouseResetForTests();
        petWindowResetForTests();  // its row tips before the rest
        toolTipsResetForTests();
        uiArtSetLookup(nullptr);
        artAsked().clear();
        optionsResetForTests();
        windowSetMode(kWdwPetWindow, kWdwClosed);
        PetFixture::TearDown();
    }
    // One frame with the mouse at (x, y) and, when given, an event of a button.
    void frame(float x = 0, float y = 0, int left = 0, int right = 0) {
        // Both records are emptied first, so printed() and asked() speak of the latest frame only.
        texts.lines.clear();
        artAsked().clear();
        hudtest::mouseFrame(x, y, left, right);
        petWindow();
        // Clears the mouse so that this frame's click or drag is not seen again by the next one.
        mouseResetForTests();
    }
    // The whole line must match, not a part of it.
    bool printed(const char* text) const {
        for (const std::string& l : texts.lines)
            if (l == text) return true;
        return false;
    }
    bool asked(const char* name) const {
        for (const std::string& a : artAsked())
            if (a == name) return true;
        return false;
    }
    // The window's height follows its content a frame late: two frames settle it.
    void settle() {
        frame();
        frame();
    }
    static void dragInspiration() {
        TrayObj insp{};
        trayobj_InitInspiration(&insp, 0, 0);
        trayObjStartDrag(&insp, nullptr, 0, 1.0f);
    }
    // Renames the class in place; the player still points to it and from now on counts as another
    // class.
    void notMastermind() { mastermind.pchName = "Veraviri_Blaster"; }

    ReferenceScreen screen;
    PrintedTexts texts;
    hudtest::KeptWindowLayout layout_;  // the pet window opened above
};

TEST_F(PetWindowTest, WithoutShowPetsTheWindowClosesTheFrameTheLastCommandablePetGoes) {
    notMastermind();
    optionSet(kOptionIdShowPets, 0, false);
    Entity* p = pet(21, 0, "Tazu");
    frame();
    frame();
    EXPECT_EQ(windowGetMode(kWdwPetWindow), kWdwOpen);
    EXPECT_TRUE(printed("Tazu") || petWindowState().rowsDrawn == 1);
    // Clearing the owner leaves the entity alive and listed; the next frame has to notice and drop
    // it.
    p->erOwner = 0;  // no longer the player's pet
    // Discards earlier traffic, so what follows can only be the report of the closing.
    takeSent();
    frame();
    EXPECT_NE(takeSent(), "") << "the closing is told to the server";
    EXPECT_EQ(petListCount(), 0);
    EXPECT_EQ(windowGetMode(kWdwPetWindow), kWdwClosed);
    EXPECT_FLOAT_EQ(windowState(kWdwPetWindow)->animTime, 0) << "it was open";
    frame();
    EXPECT_EQ(takeSent(), "") << "a closed window is not closed (and told to the server) again";
}

TEST_F(PetWindowTest, TheAllPetsHeaderReadsLastFramesGroupCount) {
    // Pets that only show: the header comes with the second group, a frame late.
    pet(11, 0, "Tazu", false);
    pet(12, 1, "Kelumbra", false);
    frame();
    EXPECT_TRUE(printed("Veraviri_Bots"));
    EXPECT_TRUE(printed("Veraviri_Thugs"));
    // Two groups are drawn, but the header was decided from the count of the frame before, when
    // none had been. This frame stores 2, which the next one reads.
    EXPECT_FALSE(printed("AllPets"));
    EXPECT_EQ(petWindowState().groupCount, 2);
    frame();
    ASSERT_FALSE(texts.lines.empty());
    // The header must be the first line printed, above the groups.
    EXPECT_EQ(texts.lines.front(), "AllPets");
}

TEST_F(PetWindowTest, TheFirstRowsGroupHasNoHeaderWithoutACreatingPower) {
    pet(31, -1, "Wisp", false);
    frame();
    EXPECT_EQ(petWindowState().rowsDrawn, 1);
    EXPECT_FALSE(printed("ZoneEventPet"));
    // The pet with a power sorts first, so the powerless group no longer begins the list and now
    // gets its header.
    pet(11, 0, "Tazu", false);
    frame();
    EXPECT_TRUE(printed("ZoneEventPet")) << "after a group with a power";
}

TEST_F(PetWindowTest, AnArenaRuleOpensTheWindowWithoutHeadersDismissalOrDrops) {
    HudHooks h = hudHooks();
    h.arenaPetRule = [] { return true; };
    static int given = 0;
    given = 0;
    h.giftGive = [](int, const TrayObj*) { ++given; };
    hudSetHooks(h);
    optionSet(kOptionIdAdvancedPetControls, 1, false);
    optionSet(kOptionIdShowPetControls, 1, false);
    // Closed beforehand, so only the arena rule can account for the window being open after the
    // frame.
    windowSetMode(kWdwPetWindow, kWdwClosed);
    pet(11, 0, "Tazu");
    pet(12, 1, "Kelumbra");
    frame();
    EXPECT_EQ(windowGetMode(kWdwPetWindow), kWdwOpen);
    settle();
    EXPECT_FALSE(printed("Veraviri_Thugs"));
    // The all-pets header comes from having commandable pets, so it stays although the group count
    // is 0.
    EXPECT_TRUE(printed("AllPets"));
    EXPECT_EQ(petWindowState().groupCount, 0);
    EXPECT_FALSE(asked("chat_separator_arrow_down.tga")) << "the controls stay";
    EXPECT_EQ(windowState(kWdwPetWindow)->base.width, 255);
    // The first row's action icon, below the all-pets header: the menu without dismissal.
    const float rowMid = kY + 6 + 25 + 11;
    frame(kControls + 20, rowMid, kMouseClick);
    EXPECT_EQ(contextMenu_openMenu(), petActionMenu(false, false));
    contextMenu_close();
    dragInspiration();
    // No button is held in this frame, so the dragged inspiration is dropped on the row.
    frame(kX + 13 + 50, rowMid);
    EXPECT_EQ(given, 0);
    EXPECT_FALSE(trayDrag().dragging) << "let go in any case";
}

TEST_F(PetWindowTest, AMastermindGivesADroppedInspirationToThePet) {
    HudHooks h = hudHooks();
    static int receiver = 0;
    receiver = 0;
    // Anything but an inspiration would record -1, so the check below covers both the pet and the
    // kind of object.
    h.giftGive = [](int serverId, const TrayObj* obj) { receiver = obj->type == kTrayItemType_Inspiration ? serverId : -1; };
    hudSetHooks(h);
    pet(11, 0, "Tazu");
    // Lets the height and the headers settle first, so that the row really lies at kRowMid when
    // the drop comes.
    settle();
    dragInspiration();
    frame(kX + 13 + 50, kRowMid);
    EXPECT_EQ(receiver, 11);
    EXPECT_FALSE(trayDrag().dragging);
}

TEST_F(PetWindowTest, AGroupThatDisagreesShowsTheConflictAndItsIconDragsNothing) {
    optionSet(kOptionIdAdvancedPetControls, 1, false);
    optionSet(kOptionIdShowPetControls, 1, false);
    pet(11, 0, "Tazu");
    pet(12, 0, "Veraviri");
    // Only the stances are set apart, 1 against 3; both actions keep their starting value 2,
    // follow. The group header thus has one control in conflict and one in agreement.
    petListEntry(0)->stance = 1;
    petListEntry(1)->stance = 3;
    frame();
    EXPECT_TRUE(asked("PetCommand_ConflictingCommand.tga"));
    frame(kControls, kGroupMid, kMouseDrag);
    EXPECT_FALSE(trayDrag().dragging) << "the stances disagree";
    frame(kControls + 20, kGroupMid, kMouseDrag);
    ASSERT_TRUE(trayDrag().dragging) << "the actions agree";
    EXPECT_EQ(trayDrag().obj.type, kTrayItemType_Macro);
    // The macro addresses the whole group by its power's name. Its word is the bare message key,
    // as no translation is loaded in this test.
    EXPECT_STREQ(trayDrag().obj.command, "petcom_pow \"Veraviri_Thugs\" FollowCommandParameter");
    EXPECT_STREQ(trayDrag().obj.iconName, "PetCommand_Action_Follow.tga");
}

TEST_F(PetWindowTest, WithDraggingPreventedTheSimpleButtonsStillCommand) {
    cmdGameResetForTests();
    cmdGameInit();
    playerCmdsInstallHandlers();
    petsInstall();
    // The buttons' words as the locale writes them, which the command's words then match.
    hudtest::ScopedMessages words{"\"AttackString\", \"Attack\"\r\n\"AggressiveString\", \"Aggressive\"\r\n", ""};
    optionSet(kOptionIdShowPetControls, 1, false);
    optionSet(kOptionIdPreventPetIconDrag, 1, false);
    pet(11, 0, "Tazu");
    settle();
    takeSent();
    // The same spot gets a drag and then a click: the option must stop the first without disabling
    // the second.
    frame(kControls, kRowMid, kMouseDrag);
    EXPECT_FALSE(trayDrag().dragging);
    frame(kControls, kRowMid, kMouseClick);
    // The simple attack button sets both values with one command: stance 3 and action 0.
    EXPECT_EQ(takeSent(), command(11, 3, 0)) << "attack, aggressive";
    cmdGameResetForTests();
}

TEST_F(PetWindowTest, ThePetAndGroupMenusTickTheValueHeldAndSendTheChosenOne) {
    Entity* tazu = pet(11, 0, "Tazu", true, true);
    Entity* rex = pet(12, 0, "Rex");
    takeSent();
    ContextMenu* menu = petMenuBuild();
    // Finds an entry by its message key, or gives null when the menu has none.
    const auto row = [&](const char* key) -> ContextMenuElement* {
        for (ContextMenuElement* e : menu->elements)
            if (e->text == key) return e;
        return nullptr;
    };
    ASSERT_NE(row("CMSetPetDefensiveString"), nullptr);
    // A new pet holds stance 2, defensive, so that entry is ticked and the aggressive one is not.
    EXPECT_EQ(row("CMSetPetDefensiveString")->visible(tazu), CM_AVAILABLE_CHECKED);
    EXPECT_EQ(row("CMSetPetAggressiveString")->visible(tazu), CM_AVAILABLE);
    EXPECT_EQ(row("CMPetDismissString")->visible(tazu), CM_AVAILABLE);
    EXPECT_EQ(row("CMPetDismissString")->visible(rex), CM_HIDDEN) << "not dismissable";
    EXPECT_EQ(row("CMRenamePet")->visible(rex), CM_AVAILABLE);
    row("CMSetPetAggressiveString")->code(tazu);
    // Only the stance is chosen, so the action goes out as -1. Using the menu also makes this pet
    // the current one, and the tick moves to the new stance.
    EXPECT_EQ(takeSent(), command(11, 3, -1));
    EXPECT_EQ(targetSelection().lastTargetedPet, erGetRef(tazu));
    EXPECT_EQ(row("CMSetPetAggressiveString")->visible(tazu), CM_AVAILABLE_CHECKED);
    // The group's stance goes to each pet of its power.
    ContextMenu* stances = petStanceMenu(true);
    ASSERT_EQ(stances->elements.size(), 3u);
    PetGroup* group = petListEntry(0)->group;
    // The group menu's entries take the group, not a pet, as their data. The first one is stance
    // 1, sent from the end of the list: 12, then 11.
    stances->elements[0]->code(group);
    EXPECT_EQ(takeSent(), command(12, 1, -1) + command(11, 1, -1));
    EXPECT_EQ(petActionMenu(true, true)->elements.size(), 6u) << "four actions, a divider and dismissal";
    EXPECT_EQ(petActionMenu(false, false)->elements.size(), 4u);
}

TEST_F(PetWindowTest, TheConsoleOpensTheOptionsMenuWhoseEntriesFlipTheirOptions) {
    cmdGameResetForTests();
    cmdGameInit();
    playerCmdsInstallHandlers();
    petWindowInstall();
    // Goes through the console's parser, so the command handlers and the window's own wiring must
    // both be installed before it.
    cmdParse("petoptions", 0, 0);
    EXPECT_EQ(contextMenu_openMenu(), petOptionsMenu());
    ContextMenuElement* simple = petOptionsMenu()->elements[1];
    // The label names the change a click would make, not the present state: while the simple
    // controls are on, it offers the advanced ones.
    EXPECT_STREQ(simple->textCallback(nullptr), "SwitchToAdvances");
    simple->code(nullptr);
    EXPECT_EQ(optionGet(kOptionIdAdvancedPetControls), 1);
    EXPECT_STREQ(simple->textCallback(nullptr), "SwitchToSimple");
    ContextMenuElement* controls = petOptionsMenu()->elements[2];
    EXPECT_STREQ(controls->textCallback(nullptr), "ShowIndividualControl");
    controls->code(nullptr);
    EXPECT_EQ(optionGet(kOptionIdShowPetControls), 1);
    contextMenu_close();
    cmdGameResetForTests();
}

TEST_F(PetWindowTest, ARightClickOnACommandablePetOpensThePetMenuThroughTheEntityMenus) {
    // The window's right click opens its menu through the entity menus, so both are installed
    // before the first frame.
    entMenusInstall();
    petWindowInstall();
    Entity* tazu = pet(11, 0, "Tazu");
    settle();
    frame(kX + 13 + 50, kRowMid, 0, kMouseClick);
    // Compares pointers, which relies on petMenuBuild() handing back the same menu on each call.
    EXPECT_EQ(contextMenu_openMenu(), petMenuBuild());
    // Unlike a Mastermind's right click on a pet in the world, one on its row also makes it the
    // target.
    EXPECT_EQ(targetSelection().target, tazu);
    EXPECT_EQ(targetSelection().lastTargetedPet, erGetRef(tazu));
    entMenusResetForTests();
}

}  // namespace
