// The costume screen over the editor's invented menu: the region list shrinks to fit 500 units
// instead of scrolling, a region and a geo set open one at a time, the side panels take turns,
// the choosers step by what they list, and entering and leaving count the open screens.
#include "editorfixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "charcreate/costumescreen.h"
#include "charcreate/costumesets.h"
#include "costume/costumedev.h"
#include "charcreate/creation.h"
#include "entity/entlooksvc.h"

namespace {

using editortest::EditorFixture;
using namespace editortest;

// Runs the costume screen's own functions against a freshly reset screen state, with every played
// sound recorded by name. Some tests call the toggles, steppers and panel functions directly and
// read the state they leave; others draw a whole frame with costumeMenu() and look at the menu it
// requests or the text it prints. Tests that swap the movement services, the critter hooks or
// g_editNpc put them back themselves before they end.
class CostumeScreen : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        costumeScreenResetForTests();
        // The hooks in force are copied and just the play function is replaced, so the others stay
        // as they were set.
        UiSoundHooks sound = uiSoundHooks();
        sound.play = [](const char* name, int) { creationtest::sounds().emplace_back(name); };
        uiSetSoundHooks(sound);
        menu(MENU_COSTUME);
    }
    void TearDown() override {
        costumeScreenResetForTests();
        EditorFixture::TearDown();
    }
    // Null stands for two cases, a region without a current bone set and a bone set whose geo sets
    // are all hidden, so the caller must check before using the result.
    static CostumeGeoSet* firstShownGeoSet(int r) {
        CostumeBoneSet* bone = costumeCurrentBoneSet(region(r));
        for (int i = 0; bone && i < eaSize(&bone->geo); ++i)
            if (!geoSetIsHidden(bone->geo[i])) return bone->geo[i];
        return nullptr;
    }
};

TEST_F(CostumeScreen, TheListShrinksToFiveHundredUnitsInsteadOfScrolling) {
    // -1 means that no region is open, the same value that closing the open region leaves behind.
    costumeEditor().openRegion = -1;
    const float closed = costumeListHeight();
    EXPECT_GT(closed, 0);
    // Open the upper body and every geo set of it: more rows than fit.
    costumeToggleRegion(kUpper);
    CostumeBoneSet* bone = costumeCurrentBoneSet(region(kUpper));
    ASSERT_NE(bone, nullptr);
    // The flags are written directly because costumeToggleGeoSet closes the siblings of the set it
    // opens, which would leave just one open at a time.
    for (int i = 0; i < eaSize(&bone->geo); ++i) bone->geo[i]->isOpen = 1;
    const float open = costumeListHeight();
    EXPECT_GT(open, closed);
    const float target = costumeListTargetScale();
    // The scale is 500 divided by the height, capped at 1: a list 625 units high shrinks to 0.8,
    // while one of 400 keeps its full size.
    EXPECT_FLOAT_EQ(target, std::min(1.0f, 500 / open));
    // One tick moves the scale by 0.03 towards it, and it stops there.
    costumeSetSelector(0);
    // The scale starts at 1, so one step down gives 0.97. A target above that is less than a step
    // away and is reached at once, which is why the larger of the two is expected.
    EXPECT_FLOAT_EQ(costumeScreenState().listScale, std::max(target, 0.97f));
    // A hundred ticks of 0.03 add up to 3, more than the whole way from 1 to 0, so the scale has
    // settled whatever the target is.
    for (int i = 0; i < 100; ++i) costumeSetSelector(0);
    EXPECT_FLOAT_EQ(costumeScreenState().listScale, target);
    // The developers' NPC editing keeps full size (and scrolls).
    g_editNpc = 1;
    EXPECT_FLOAT_EQ(costumeListTargetScale(), 1);
    g_editNpc = 0;
}

TEST_F(CostumeScreen, RegionsAndGeoSetsOpenOneAtATime) {
    costumeToggleRegion(kHead);
    EXPECT_EQ(costumeEditor().openRegion, kHead);
    EXPECT_TRUE(played("N_MenuExpand"));
    costumeToggleRegion(kUpper);
    EXPECT_EQ(costumeEditor().openRegion, kUpper) << "opening one closes the other";
    costumeToggleRegion(kUpper);
    EXPECT_EQ(costumeEditor().openRegion, -1) << "the open one's header closes it";

    CostumeBoneSet* bone = costumeCurrentBoneSet(region(kUpper));
    ASSERT_GE(eaSize(&bone->geo), 2);
    CostumeGeoSet* other = firstShownGeoSet(kLower);
    ASSERT_NE(other, nullptr);
    // A geo set of another region is opened by hand, so that the toggles in the upper body have
    // something outside their own bone set that they must leave alone.
    other->isOpen = 1;
    costumeToggleGeoSet(bone->geo[0]);
    costumeToggleGeoSet(bone->geo[1]);
    EXPECT_FALSE(bone->geo[0]->isOpen) << "a sibling closes";
    EXPECT_TRUE(bone->geo[1]->isOpen);
    EXPECT_TRUE(other->isOpen) << "another region's stays";
    // A second toggle of the open set closes it, and nothing opens in its place.
    costumeToggleGeoSet(bone->geo[1]);
    EXPECT_FALSE(bone->geo[1]->isOpen);
}

TEST_F(CostumeScreen, ChoiceRowsFollowTheType) {
    CostumeGeoSet geo{};
    geo.isOpen = 1;
    // An open set takes two rows, type 1 adds one and a mask list adds one, so type 1 with a mask
    // makes 4.
    const struct {
        int type, masks;
        int rows;
    } cases[] = {{0, 0, 2}, {0, 1, 3}, {1, 0, 3}, {1, 1, 4}};
    CostumeMask mask{};
    for (const auto& c : cases) {
        geo.type = c.type;
        // The array is resized on each pass, back to zero in the third case, so the slot has to be
        // filled again whenever there is a mask. It holds a pointer to the local mask, which must
        // outlive the loop.
        eaSetSize(&geo.mask, c.masks);
        if (c.masks) geo.mask[0] = &mask;
        EXPECT_EQ(costumeGeoSetChoiceRows(&geo), c.rows) << c.type << " " << c.masks;
    }
    eaDestroy(&geo.mask);
    geo.isOpen = 0;
    // The type is still 1 from the last case, yet a closed set takes its single row: being closed
    // outweighs the type.
    EXPECT_EQ(costumeGeoSetChoiceRows(&geo), 1);
}

TEST_F(CostumeScreen, TheGeometryChooserStepsByRunsAndTheTextureChooserWithinOne) {
    // A geo set of one geometry with a hidden choice between two shown ones; the last shown
    // choice is given a geometry of its own, so the shown choices make two runs.
    CostumeGeoSet* geo = nullptr;
    std::vector<int> shown;
    // Each loop condition also tests geo, so the first match ends all three loops and keeps its
    // list of shown choices.
    for (int r = 0; r < eaSize(&origin()->regions) && !geo; ++r)
        for (int b = 0; b < eaSize(&region(r)->boneSets) && !geo; ++b)
            for (int g = 0; g < eaSize(&boneSet(r, b)->geo) && !geo; ++g) {
                CostumeGeoSet* candidate = boneSet(r, b)->geo[g];
                std::vector<int> seen;
                for (int i = 0; i < eaSize(&candidate->info); ++i)
                    if (!texChoiceIsHidden(candidate, i, false)) seen.push_back(i);
                // Two shown choices are the least that can be split into two runs, and a list
                // shorter than the whole menu list proves that at least one choice is hidden.
                if (seen.size() >= 2 && int(seen.size()) < eaSize(&candidate->info)) {
                    geo = candidate;
                    shown = seen;
                }
            }
    ASSERT_NE(geo, nullptr) << "the menu has a geo set with a hidden choice";
    const int first = shown.front(), last = shown.back();
    // With shown choices 0, 2 and 3, choice 3 gets its own geometry and stepping back from 0 wraps
    // to 2. With just two shown, this is the first one again and the texture chooser stays where
    // it is.
    const int beforeLast = shown[shown.size() - 2];
    // The geometry name is replaced inside the menu's own entry, so the old pointer is kept and
    // put back at the end.
    const char* kept = geo->info[last]->geo;
    geo->info[last]->geo = "GEO_Veraviri_Other";
    geo->currentInfo = first;
    costumeStepTexture(geo, false);
    EXPECT_EQ(geo->currentInfo, beforeLast) << "the texture chooser wraps within its geometry, past hidden ones";
    geo->currentInfo = first;
    costumeStepGeometry(geo, true);
    EXPECT_EQ(geo->currentInfo, last) << "the next run";
    costumeStepGeometry(geo, true);
    EXPECT_EQ(geo->currentInfo, first) << "the first shown choice of the first run";
    // From the first choice a step back wraps to the last one, although its geometry differs: runs
    // do not bound this chooser.
    costumeStepCombined(geo, false);
    EXPECT_EQ(geo->currentInfo, last) << "the combined chooser lists every shown choice";
    geo->info[last]->geo = kept;
}

TEST_F(CostumeScreen, TheSidePanelsTakeTurnsAndTheScalePanelStartsOpen) {
    // A panel moves 40 units a tick, as the check below shows, so twelve ticks cover up to 480
    // units and let the heights settle before they are read.
    for (int i = 0; i < 12; ++i) costumeSidePanel(0);
    CostumeScreenState& s = costumeScreenState();
    EXPECT_FALSE(s.colorPanelOpen);
    EXPECT_FLOAT_EQ(s.scalePanelHeight, kCostumePanelHeight);
    EXPECT_FLOAT_EQ(s.colorPanelHeight, 0);
    s.colorPanelOpen = true;
    costumeSidePanel(0);
    // What the colour panel gains in a tick the scale panel loses, so the two heights still add up
    // to kCostumePanelHeight.
    EXPECT_FLOAT_EQ(s.colorPanelHeight, 40);
    EXPECT_FLOAT_EQ(s.scalePanelHeight, kCostumePanelHeight - 40);
}

TEST_F(CostumeScreen, EnteringAndLeavingCountTheOpenScreens) {
    EXPECT_EQ(costumeScreenKind(), kCostumeScreenCostume);
    EXPECT_FALSE(costumeScreensOpen());
    costumeScreenEnter();
    EXPECT_TRUE(costumeScreensOpen());
    EXPECT_TRUE(costumeEditor().costumeEntered);
    costumeScreenLeave();
    // One enter is followed by two leaves, so a plain count would end at -1; the floor keeps a
    // surplus leave from hiding the next enter.
    costumeScreenLeave();
    EXPECT_FALSE(costumeScreensOpen());
    EXPECT_EQ(costumeScreenState().openScreens, 0) << "never below 0";
    costumeEditorReset();
    EXPECT_FALSE(costumeEditor().costumeEntered);
    EXPECT_EQ(costumeEditor().openRegion, kOpenRegionCostumeSets);
    EXPECT_EQ(costumeUndoDepth(), 0);
}

TEST_F(CostumeScreen, InTheCritterFlowEnterIsNextOnlyWhileNothingHasTheFocus) {
    const EntMovementServices saved = entSvcMovement();
    EntMovementServices critter = saved;
    // The rest of the movement table stays as it was, so the critter flow is the one thing that
    // changes, and the saved table goes back at the end.
    critter.altMode = [] { return 1; };  // a custom critter is edited
    entSvcSetMovement(critter);
    // While the focus is held, Enter must request nothing; once it is free, the same key press
    // must ask for MENU_PCC_PROFILE.
    for (const bool focus : {true, false}) {
        menu(MENU_COSTUME);
        creationtest::focusHeld() = focus;
        pointer(5, 5);
        pressEnter();
        costumeMenu();
        EXPECT_EQ(menuRequested() == MENU_PCC_PROFILE, !focus) << "focus " << focus;
        inpClear();
        spriteListReset();
    }
    creationtest::focusHeld() = false;
    entSvcSetMovement(saved);
}

TEST_F(CostumeScreen, ANewCritterEditDrawsItsColoursAndStartsItsOwnUndo) {
    const EntMovementServices saved = entSvcMovement();
    EntMovementServices critter = saved;
    critter.altMode = [] { return 1; };
    entSvcSetMovement(critter);
    auto inPalette = [](const ColorPalette* palette, uint32_t colour) {
        for (int i = 0; i < costumePaletteSize(palette); ++i)
            if (costumePaletteEntry(palette, i) == colour) return true;
        return false;
    };
    // Being static, the counter can be read and raised by lambdas that capture nothing.
    static int edit = 0;
    CostumeCritterHooks hooks;
    hooks.editId = [] { return edit; };
    costumeSetCritterHooks(hooks);
    auto critterEditBegin = [] { ++edit; };
    ASSERT_GT(costumePaletteSize(costumeSkinPalette()), 0);
    ASSERT_GT(costumePaletteSize(costumeBodyPalette()), 0);
    CostumePart* first = costume->parts[0];
    // A colour that no palette holds works both ways: finding it again proves that nothing was
    // drawn, and finding a palette colour instead proves that a draw took place.
    const uint32_t marker = 0x01020304u;  // in no palette
    costumeScreenEnterCritter();  // whatever edit was last is now the remembered one
    costumeEditor().costumeEntered = true;
    // One record is pushed so that a kept history, depth 1, can be told from a cleared one, depth
    // 0.
    costumeUndoPush();
    costume->skinColor = marker;
    first->color[2] = marker;
    costumeScreenEnterCritter();
    EXPECT_EQ(costume->skinColor, marker) << "the same edit keeps its colours";
    EXPECT_EQ(costumeUndoDepth(), 1);

    critterEditBegin();
    costumeScreenEnterCritter();
    EXPECT_TRUE(inPalette(costumeSkinPalette(), costume->skinColor));
    for (uint32_t colour : first->color) EXPECT_TRUE(inPalette(costumeBodyPalette(), colour)) << std::hex << colour;
    EXPECT_EQ(costumeUndoDepth(), 0) << "a new edit starts without history";

    // Not yet entered: the new edit also resets the costume and counts as entered; an NPC
    // costume in the editor is never reset.
    for (const bool npc : {true, false}) {
        costumeEditor().costumeEntered = false;
        npcCostume_SetEditing(npc);
        // The edit id goes up in both passes, so the NPC flag alone decides: with it
        // costumeEntered stays false, without it the costume is reset and the flag becomes true.
        critterEditBegin();
        costumeScreenEnterCritter();
        EXPECT_EQ(costumeEditor().costumeEntered, !npc) << "npc " << npc;
    }
    npcCostume_SetEditing(false);
    // Outside the critter flow a bumped edit draws nothing.
    entSvcSetMovement(saved);
    costume->skinColor = marker;
    critterEditBegin();
    costumeScreenEnterCritter();
    EXPECT_EQ(costume->skinColor, marker);
    costumeSetCritterHooks(CostumeCritterHooks{});
}

TEST_F(CostumeScreen, TheCritterFlowDrawsTheStepBarWithTheCostumeStepCurrent) {
    const EntMovementServices saved = entSvcMovement();
    EntMovementServices critter = saved;
    critter.altMode = [] { return 1; };
    entSvcSetMovement(critter);
    // The hook hands out the address of this bar, and its lambda captures nothing, so the bar is
    // static.
    static CreationNavBar bar;
    bar.steps.assign(3, CreationNavStep{});
    const int menus[3] = {MENU_GENDER, MENU_COSTUME, MENU_PCC_PROFILE};
    const char* const labels[3] = {"CC_GenderString", "CC_CostumeString", "CC_ProfileString"};
    for (int i = 0; i < 3; ++i) bar.steps[i].menu = menus[i], bar.steps[i].labels[0] = labels[i];
    CostumeCritterHooks hooks;
    hooks.stepBar = [] { return &bar; };
    costumeSetCritterHooks(hooks);
    menu(MENU_COSTUME);
    pointer(5, 5);
    costumeMenu();
    EXPECT_EQ(bar.current, 1) << "the costume step is the current one";
    std::vector<std::string> shown;
    // The rfind call tests for a prefix. Texts without "CC_" are dropped, and the rest must be
    // exactly the three labels in step order.
    for (const uitest::PrintedText& t : uitest::artBook().printed)
        if (t.text.rfind("CC_", 0) == 0) shown.push_back(t.text);
    EXPECT_EQ(shown, std::vector<std::string>(std::begin(labels), std::end(labels)));
    costumeSetCritterHooks(CostumeCritterHooks{});
    entSvcSetMovement(saved);
}

TEST_F(CostumeScreen, WhileAnNpcCostumeIsEditedTheScreenStepsAndSavesButHasNoNext) {
    const EntMovementServices saved = entSvcMovement();
    EntMovementServices critter = saved;
    critter.altMode = [] { return 1; };
    entSvcSetMovement(critter);
    auto printed = [](const char* text) {
        for (const uitest::PrintedText& t : uitest::artBook().printed)
            if (t.text == text) return true;
        return false;
    };
    npcCostume_SetEditing(true);
    menu(MENU_COSTUME);
    pointer(5, 5);
    pressEnter();
    costumeMenu();
    EXPECT_NE(menuRequested(), MENU_PCC_PROFILE) << "no Next while an NPC costume is edited";
    for (const char* text : {"Save Costume", "<<", "<|", "|>", ">>"}) EXPECT_TRUE(printed(text)) << text;
    inpClear();
    spriteListReset();
    // The developers' editing mode alone offers the save, not the NPC stepping.
    npcCostume_SetEditing(false);
    g_editNpc = 1;
    // The usual movement services return before the second frame, which leaves g_editNpc as the
    // one switch that can bring up the save button.
    entSvcSetMovement(saved);
    menu(MENU_COSTUME);
    pointer(5, 5);
    costumeMenu();
    EXPECT_TRUE(printed("Save Costume"));
    EXPECT_FALSE(printed("|>"));
    g_editNpc = 0;
    spriteListReset();
    // A new character's editor starts outside NPC editing.
    npcCostume_SetEditing(true);
    costumeEditorReset();
    EXPECT_FALSE(npcCostume_Editing());
}

TEST_F(CostumeScreen, EnteringKeepsThePreviewsYaw) {
    const EntMovementServices saved = entSvcMovement();
    entSvcSetMovement(editortest::previewTable());
    playerSetEnt(me);
    Entity* cam = playerGetCamEnt(true);
    ASSERT_NE(cam, nullptr);
    // The camera is turned first because doubling a yaw of 0 would still give 0 and the check
    // could not tell the difference.
    playerCamEntTurn(37);
    const float before = playerCamEntGetYaw();
    costumeScreenEnter();
    EXPECT_FLOAT_EQ(playerCamEntGetYaw(), before) << "turning by the present yaw would double it";
    costumeScreenLeave();
    entFree(cam);
    // The player's camera pointer is cleared right after the entity is freed, so that no later
    // call is handed the freed one.
    playerClearCamEnt();
    playerSetEnt(nullptr);  // the next suites make their camera entities from their own players
    entSvcSetMovement(saved);
}

TEST_F(CostumeScreen, AFrameDrawsWithoutAnOpenList) {
    costumeScreenEnter();
    pointer(5, 5);
    costumeMenu();
    EXPECT_GT(spriteListCount(), 0);
    EXPECT_FLOAT_EQ(costumeScreenState().screenFade, 0);
    costumeScreenLeave();
}

}  // namespace
