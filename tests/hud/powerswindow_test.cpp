// The powers window: clicks into and out of the tray of the highest shown row (and a full tray),
// the default power by control-click, auto powers, the columns by category with the sets still
// to specialise in, scrolling, the Mastermind's pet-command block, the context menu's add,
// remove and deletion of temporary powers (the client command bit for bit), and the help line
// of the pseudo powers.
#include "hud/powerswindow.h"

#include <memory>
#include <string>
#include <vector>

#include "app/input.h"
#include "character/classes.h"
#include "hud/activate.h"
#include "hud/pets.h"
#include "hud/traymenu.h"
#include "hudfixture.h"
#include "ownedsets.h"
#include "graphics/atlas.h"
#include "ui/uiart.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uifx.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uitooltip.h"

using namespace hudtest;

namespace {

// Feeds the powers window synthetic mouse events one frame at a time and checks what follows in
// the tray slots, the flying icons, the printed texts, the dialog queue and the outgoing client
// bytes. Sets are numbered from 0 in the order a test makes them, and tray objects name a power by
// that set number and its place in the set. Reading the outgoing bytes also empties them, so an
// earlier read decides what a later one can see. The tray, drag, icon and scroll states outlive a
// frame, which lets one click build on the click before.
constexpr float kX = 100, kY = 100, kW = 440, kH = 227;
// Columns of a 440-wide window at scale 1: (440 - 20) / 3 = 140 wide.
constexpr float kCol1 = kX + 10, kCol3 = kX + kW - 10 - 140;

class PowersWindow : public HudTest {
protected:
    // The base set-up runs first because the steps after it use the character it provides. The
    // resets follow before any window is opened, so a test starts without flying icons or queued
    // dialogs from the one before.
    void SetUp() override {
        HudTest::SetUp();
        powersWindowResetForTests();
        petsResetForTests();
        movingIcon_ClearAll();
        dialogClearQueue(0);
        dialogClearQueue(1);
        received();
        giveClass(me->pchar, &cls, "Veraviri_Blaster", &primary, &secondary);
        primary.pchName = "Veraviri_Blast";
        secondary.pchName = "Veraviri_Guard";
        pool.pchName = "Pool";
        inherent.pchName = "Inherent";
        temporary.pchName = "Temporary_Powers";
        openWindowAt(kWdwPowerList, kX, kY, kW, kH);
        openWindowAt(kWdwTray, 300, 600, 440, 50);
        // Drops whatever the set-up itself sent, so a test's first read holds just the bytes its
        // own actions caused.
        takeSent();
    }
    void TearDown() override {
        contextMenu_close();
        dialogClearQueue(0);
        dialogClearQueue(1);
        mouseResetForTests();
        inpClear();
        movingIcon_ClearAll();
        toolTipsResetForTests();
        powersWindowResetForTests();
        // The set arrays hang off categories that are members of this fixture, so they are
        // released here, before the base tear-down.
        eaDestroy(&primary.ppPowerSets);
        eaDestroy(&secondary.ppPowerSets);
        HudTest::TearDown();
    }
    // The returned set may be changed by the test before the next frame. With own false the
    // character does not get the set, and a test that wants it listed has to push it onto its
    // category.
    BasePowerSet* makeSet(const char* name, PowerCategory* cat, std::vector<const char*> powers, bool own = true,
                          PowerType type = kPowerType_Click) {
        std::vector<ListedPower> listed;
        for (const char* p : powers) listed.push_back({p});
        return owned.add(me->pchar, name, cat, listed, own, type);
    }
    // One frame with the mouse at (x, y), an event of the left or right button when given.
    void frame(float x = 0, float y = 0, int left = 0, int right = 0) {
        // Emptied before drawing, so the text searches below see one frame and not the sum of
        // several.
        texts.lines.clear();
        texts.placed.clear();
        mouseFrame(x, y, left, right);
        powersWindow();
        // The event is dropped after the draw; otherwise the next frame would act on the same
        // click again.
        mouseResetForTests();
    }
    // The middle of row r of the first block of a column.
    void clickRow(float column, int r, int button = kMouseClick) { frame(column + 30, kY + 20 + 22 * float(r) + 10, button); }
    // Takes the texts whose x lies in [x0, x1), in the order they were printed, so a text exactly
    // on a column border counts for the column to its right.
    std::vector<std::string> textsLeftOf(float x0, float x1) {
        std::vector<std::string> out;
        for (const auto& p : texts.placed)
            if (p.x >= x0 && p.x < x1) out.push_back(p.text);
        return out;
    }
    // The result points into the list of the last frame and is stale once another frame is drawn.
    // It is null when the text was not printed.
    const PrintedTexts::Placed* find(const char* text) {
        for (const auto& p : texts.placed)
            if (p.text == text) return &p;
        return nullptr;
    }

    ReferenceScreen screen;
    PrintedTexts texts;
    // The class and its categories are members because the character and its sets refer to them
    // while the windows draw.
    CharacterClass cls{};
    PowerCategory primary{}, secondary{}, pool{}, inherent{}, temporary{};
    OwnedSets owned;
};

TEST_F(PowersWindow, AClickPutsThePowerIntoTheTopTrayAndTakesItOutAgain) {
    makeSet("Veraviri_Set", &primary, {"Saroveth", "Kelumbra"});
    // The highest shown row shows tray 5: the clicks act there.
    trayModel().stickyFlags = 3;
    // Tray numbers count from 0, so 4 is the tray shown as 5, and index 1 is the upper of the two
    // shown rows.
    me->pl->tray->curTray[1] = 4;
    // Slot 0 is taken by power 1, which forces the clicked power 0 into slot 1, the first free
    // one.
    trayobj_InitPower(slotOf(4, 0, true), 0, 1, 0);
    clickRow(kCol1, 0);
    EXPECT_EQ(slotOf(4, 1)->type, kTrayItemType_Power);
    EXPECT_EQ(slotOf(4, 1)->ipow, 0);
    EXPECT_EQ(slotOf(0, 0), nullptr) << "the lower row's tray is left alone";
    ASSERT_EQ(movingIconCount(), 1) << "the icon flies to the slot";
    // The tray window at (300, 600): 15 + arrow + slot x 40 + 20, times the hovered icon's 1.1
    // and 10/11.
    const AtlasTex* arrow = uiArt("tray_arrow_L.tga");
    // The factors 1.1 and 10/11 cancel out, so with an arrow of no width slot 1 lies at 300 + 15 +
    // 40 + 20 = 375.
    EXPECT_FLOAT_EQ(movingIconGet(0)->toX, 300 + (15 + (arrow ? float(arrow->width) : 0) + 40 + 20) * 1.1f * 10 / 11);
    EXPECT_FLOAT_EQ(movingIconGet(0)->toY, 600 + 25 * 1.1f * 10 / 11);
    // This read also empties the buffer, so the check at the end of the test can be met just by
    // the second click.
    EXPECT_NE(takeSent(), "");
    int trayNum = -1, slot = -1;
    TrayObj obj = powerObj(0, 0);
    // The search goes by the power and not by a position: the object built from set 0, power 0
    // carries no slot of its own here.
    ASSERT_TRUE(powersWindowFindInTopTray(&obj, &trayNum, &slot));
    EXPECT_EQ(trayNum, 4);
    EXPECT_EQ(slot, 1);
    clickRow(kCol1, 0);
    // An emptied slot stays allocated with type None, unlike a slot that was never made, for which
    // slotOf gives null.
    EXPECT_EQ(slotOf(4, 1)->type, kTrayItemType_None);
    EXPECT_EQ(slotOf(4, 0)->ipow, 1);
    // A second icon would raise the count to 2; the return flight reuses the first with a new
    // goal.
    ASSERT_EQ(movingIconCount(), 1) << "the same icon turns round";
    EXPECT_FLOAT_EQ(movingIconGet(0)->toX, kCol1 + 5 + 12) << "back to the row's icon";
    EXPECT_NE(takeSent(), "") << "the emptied slot reaches the server at once";
}

TEST_F(PowersWindow, AFullTopTrayTakesNothingAndAControlClickTogglesTheDefaultPower) {
    makeSet("Veraviri_Set", &primary, {"Saroveth", "Kelumbra"});
    // Macros fill the tray, so the clicked power is neither found there to be removed nor given a
    // free slot.
    for (int s = 0; s < kTraySlots; ++s) trayobj_Init(false, slotOf(0, s, true), "emote wave", "Wave", nullptr);
    takeSent();
    clickRow(kCol1, 0);
    EXPECT_EQ(movingIconCount(), 0);
    EXPECT_EQ(takeSent(), "");
    // The default power is one the trays hold.
    trayobj_InitPower(slotOf(0, 9), 0, 1, 0);
    // The key stays down for both clicks below, since a frame resets the mouse but not the
    // keyboard; the tear-down clears it.
    inpKeyEvent(INP_LCONTROL, 1, 0, 0, 0);
    clickRow(kCol1, 1);
    // Asserted and not just expected, because the next line reads through the pointer.
    ASSERT_NE(me->pchar->autoPower, nullptr);
    EXPECT_EQ(me->pchar->autoPower->iIndex, 1);
    clickRow(kCol1, 1);
    EXPECT_EQ(me->pchar->autoPower, nullptr) << "a control-click on the default power clears it";
    EXPECT_EQ(slotOf(0, 9)->type, kTrayItemType_Power) << "and moves nothing";
}

// A plain click leaves the slot unmade, while a drag of the same row starts normally, so the
// refusal belongs to the click and not to the power's row.
TEST_F(PowersWindow, AnAutoPowerIsDraggedButNotClickedIntoATray) {
    makeSet("Veraviri_Set", &primary, {"Passive"}, true, kPowerType_Auto);
    clickRow(kCol1, 0);
    EXPECT_EQ(slotOf(0, 0), nullptr);
    clickRow(kCol1, 0, kMouseDrag);
    ASSERT_TRUE(trayDrag().dragging);
    EXPECT_EQ(trayDrag().obj.type, kTrayItemType_Power);
    // A tray number of -1 marks an object dragged out of the window, with no source slot to empty
    // or swap.
    EXPECT_EQ(trayDrag().obj.trayNum, -1);
    // The drag is shared state that outlasts the frame, so it is ended before the next test.
    trayObjClearDrag();
}

// The sets are made as pool, secondary, primary, the reverse of the columns, so the expected lists
// show that the category and not the order of ownership picks the column.
TEST_F(PowersWindow, ColumnsFollowTheClassCategoriesAndListSetsStillToSpecialiseIn) {
    makeSet("Pool_Leap", &pool, {"Bound"});
    makeSet("Veraviri_Guard", &secondary, {"Ward"});
    makeSet("Veraviri_Blast", &primary, {"Zap"});
    BasePowerSet* later = makeSet("Veraviri_Mastery", &primary, {"Surge"}, false);
    later->iSpecializeAt = 30;
    // The character does not own this set, so the window can reach it just through its category's
    // list.
    eaPush(&primary.ppPowerSets, later);
    BasePowerSet* hidden = makeSet("Veraviri_Hidden", &secondary, {"Gone"});
    // Owned and in a listed category, yet its setting keeps it out of the second column's texts.
    hidden->eShowInInventory = kShowPowerSetting_Never;
    frame();
    EXPECT_EQ(textsLeftOf(kX, kX + kW / 3), (std::vector<std::string>{"Zap", "Veraviri_Blast", "Surge", "Veraviri_Mastery"}));
    EXPECT_EQ(textsLeftOf(kX + kW / 3, kCol3), (std::vector<std::string>{"Ward", "Veraviri_Guard"}));
    EXPECT_EQ(textsLeftOf(kCol3, kX + kW), (std::vector<std::string>{"Bound", "Pool_Leap"}));
    EXPECT_EQ(find("Zap")->top, 0xffffffffu);
    EXPECT_EQ(find("Surge")->top, 0xffffff44u) << "a power not owned is drawn faded";
    // A block is a 20 high heading plus 22 for each row, so one power makes 20 + 22 = 42.
    EXPECT_FLOAT_EQ(find("Surge")->y, find("Zap")->y + 42) << "the second block starts below the first";
    // Set 2 is the third one made, Veraviri_Blast, whose power is Zap.
    powerAt(2)->bUsable = 0;
    frame();
    EXPECT_EQ(find("Zap")->top, 0xff0000ffu) << "an owned power that is switched off is red";
}

// Ten sets at first, one in the first column and nine in the third: the short column stays put.
// The eleventh set switches to scrolling all columns by the same offset.
TEST_F(PowersWindow, ColumnsScrollAloneUntilElevenSetsScrollTogether) {
    makeSet("Veraviri_Blast", &primary, {"Zap"});
    for (const char* name : {"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9"})
        makeSet(name, &pool, {"Veraviri"});
    frame();
    frame();  // the heights of the last frame limit the scroll
    EXPECT_FLOAT_EQ(powersWindowColumnHeight(2), 9 * 42);
    powersWindowScroll().offset = 40;
    frame();
    EXPECT_FLOAT_EQ(find("Zap")->y, kY + 35) << "a short column does not scroll";
    EXPECT_FLOAT_EQ(find("T1")->y, kY + 15 - 40);
    powersWindowScroll().offset = 1000;
    frame();
    // The column is 9 x 42 = 378 high and the view 227 - 20 = 207, so the offset 1000 is held to
    // 171 and T1 stands at 115 - 171 = -56.
    EXPECT_FLOAT_EQ(find("T1")->y, kY + 15 - (9 * 42 - (kH - 20))) << "no further than the column's excess";
    makeSet("T10", &pool, {"Veraviri"});
    powersWindowScroll().offset = 40;
    frame();
    EXPECT_FLOAT_EQ(find("Zap")->y, kY + 35 - 40) << "with 11 sets every column scrolls";
}

TEST_F(PowersWindow, AMastermindHasPetCommandsAfterTheInherentSet) {
    makeSet("Inherent", &inherent, {"Rest"});
    makeSet("Pool_Leap", &pool, {"Bound"});
    frame();
    EXPECT_EQ(textsLeftOf(kCol3, kX + kW), (std::vector<std::string>{"Rest", "Inherent", "Bound", "Pool_Leap"}));
    // The character refers to this class, so the new name takes effect on the next frame without
    // another giveClass.
    cls.pchName = "Class_Mastermind";
    frame();
    EXPECT_EQ(textsLeftOf(kCol3, kX + kW),
              (std::vector<std::string>{"Rest", "Inherent", "AttackString", "FollowString", "HeelString", "BasicPetCom",
                                        "Bound", "Pool_Leap"}));
    // The first pet-command row, below the inherent block (20 + 22 high).
    frame(kCol3 + 30, kY + 42 + 20 + 10, kMouseClick);
    const TrayObj* slot = slotOf(0, 0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->type, kTrayItemType_MacroHideName);
    // The command joins the action with a stance, so one row of the block stands for a complete
    // order to the pets.
    EXPECT_STREQ(slot->command, "petcom_all AttackString AggressiveString");
    EXPECT_STREQ(slot->shortName, "AttackString");
    EXPECT_STREQ(slot->iconName, "PetCommand_Action_Attack.tga");
    // The help is asked of a copy, which keeps the slot as it is for the second click.
    TrayObj copy = *slot;
    EXPECT_STREQ(trayObjHelpText(&copy), "AttackHelp") << "the tray's help line says what it does";
    frame(kCol3 + 30, kY + 42 + 20 + 10, kMouseClick);
    EXPECT_EQ(slotOf(0, 0)->type, kTrayItemType_None) << "the same name and command is found again";
}

// The whole command is matched: FollowString with PassiveString gives the heel help and not a
// follow one. A command that is no pseudo power comes back as its own text.
TEST_F(PowersWindow, PseudoPowerHelpByCommandIgnoringCase) {
    const struct {
        const char* command;
        const char* help;
    } cases[] = {{"PETCOM_ALL attackstring aggressivestring", "AttackHelp"},
                 {"petcom_all FollowString PassiveString", "HeelHelp"},
                 {"vurevadov$$em MATablet", "ArchitectAccoladeShortHelp"},
                 {"emote wave", "emote wave"}};
    for (const auto& c : cases) EXPECT_STREQ(petCommandMacroHelp(c.command), c.help) << c.command;
}

// Power 1 sits in slot 0 and power 0 in slot 3, so acting on the object's position instead of its
// power would empty the wrong slot.
TEST_F(PowersWindow, TheMenusRemoveEmptiesTheSlotTheRowWouldAndAddSkipsAHeldPower) {
    makeSet("Veraviri_Set", &primary, {"Saroveth", "Kelumbra"});
    trayobj_InitPower(slotOf(0, 0, true), 0, 1, 0);
    trayobj_InitPower(slotOf(0, 3, true), 0, 0, 0);
    // The right click's object carries no tray position.
    frame(kCol1 + 30, kY + 30, 0, kMouseClick);
    EXPECT_TRUE(contextMenu_isOpen());
    TrayObj* obj = powersWindowContextObj();
    EXPECT_EQ(obj->ipow, 0);
    // Tray 0 and slot 0 look like a real position but are just what the unplaced object holds, so
    // they must not be used to find the slot.
    EXPECT_EQ(obj->trayNum, 0);
    EXPECT_EQ(obj->slotNum, 0);
    powersWindowCMAdd(obj);
    EXPECT_EQ(slotOf(0, 1), nullptr) << "already in the top tray";
    powersWindowCMRemove(obj);
    EXPECT_EQ(slotOf(0, 3)->type, kTrayItemType_None);
    EXPECT_EQ(slotOf(0, 0)->ipow, 1) << "tray 1 slot 1 keeps its own power";
    powersWindowCMAdd(obj);
    // Adding takes the first free slot, 1, and not slot 3 that was emptied a moment ago.
    EXPECT_EQ(slotOf(0, 1)->ipow, 0);
}

TEST_F(PowersWindow, OnlyADeletableTemporaryPowerIsOfferedForDeletionAskedFirst) {
    BasePowerSet* plain = makeSet("Veraviri_Set", &primary, {"Saroveth"});
    BasePowerSet* temp = makeSet("Temporary_Powers", &temporary, {"Keepsake", "Firework"});
    temp->ppPowers[1]->bDeletable = 1;
    plain->ppPowers[0]->bDeletable = 1;  // deletable, but not a temporary power
    // The plain set was made first and is set 0; the temporary one is set 1, with Keepsake as
    // power 0 and Firework as power 1.
    TrayObj power = powerObj(0, 0), keepsake = powerObj(1, 0), firework = powerObj(1, 1);
    EXPECT_EQ(powersWindowCMDeleteVisible(&power), CM_HIDDEN);
    EXPECT_EQ(powersWindowCMDeleteVisible(&keepsake), CM_HIDDEN);
    EXPECT_EQ(powersWindowCMDeleteVisible(&firework), CM_AVAILABLE);
    powersWindowCMDelete(&firework);
    ASSERT_EQ(dialogQueueList().size(), 1u);
    EXPECT_STREQ(dialogQueueList()[0]->text, "ReallyDeletePower");
    EXPECT_EQ(dialogQueueList()[0]->type, DIALOG_YES_NO);
    EXPECT_EQ(takeSent(), "") << "nothing goes before the answer";
    // The answer is given with no data, so the power to delete is the one the menu's delete call
    // remembered.
    powersWindowDeleteConfirmed(nullptr);
    EXPECT_EQ(takeSent(), cmdId(141) + packed(1, 8));
}

}  // namespace
