// The costume screen's choosers through the widgets' selectors over the editor's invented menu:
// hidden choices and masks never listed or stepped to, the cloth rules, and a row picked from an
// open list setting the costume's part slot and the editor's selection; undo snapshots.
#include "editorfixture.h"

#include <string>
#include <vector>

#include "charcreate/costumechoosers.h"
#include "charcreate/costumescreen.h"
#include "charcreate/costumesets.h"
#include "widgets/uiscrollselector.h"
#include "widgets/uiselectors.h"

namespace {

using editortest::EditorFixture;
using namespace editortest;

class CostumeChoosers : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        scrollSelectorsResetForTests();
        selectorsResetForTests();
        selectorsInstall();
        costumeScreenResetForTests();
        costumeChoosersInstall();
        menu(MENU_COSTUME);
        costumeMenuValidateAll(true, true);
        costumeMenuRefreshParts(true);
        costumeUndoClear();
    }
    void TearDown() override {
        costumeScreenResetForTests();
        scrollSelectorsResetForTests();
        selectorsResetForTests();
        costumeUndoClear();
        EditorFixture::TearDown();
    }
    // No list left (a new one is refused while any exists), the row filler kept.
    static void dropLists() {
        scrollSelectorsResetForTests();
        selectorsInstall();
    }
    // The rows a freshly opened list of the owner offers.
    static std::vector<ScrollSelectorItem> items(void* owner, int kind) {
        dropLists();
        ScrollSelector* s = scrollSelectorCreate(kind, owner, 500, 300, 5000, 306, 1, nullptr);
        std::vector<ScrollSelectorItem> out = s ? s->items : std::vector<ScrollSelectorItem>{};
        dropLists();
        return out;
    }
    static std::vector<std::string> rows(void* owner, int kind) {
        std::vector<std::string> out;
        for (const ScrollSelectorItem& item : items(owner, kind)) out.emplace_back(item.text ? item.text : "");
        return out;
    }
    static std::vector<std::string> names(std::initializer_list<const char*> list) {
        return std::vector<std::string>(list.begin(), list.end());
    }
};

TEST_F(CostumeChoosers, HiddenChoicesAndMasksAreNeitherListedNorSteppedTo) {
    CostumeGeoSet* pants = geoSet(kLower, 0, 0);  // "Veteran" wants level 20, "Keyed" a locked key
    CostumeGeoSet* chest = geoSet(kUpper, 0, 0);  // the mask "Dots" has a locked key
    EXPECT_EQ(rows(costumeChooserPart(pants, SS_PART_TEXTURE), SS_PART_TEXTURE), names({"Plain"}));
    SelectorPart* p = costumeChooserPart(pants, SS_PART_TEXTURE);
    partStep(p, true, SS_PART_TEXTURE);
    EXPECT_EQ(pants->currentInfo, 0) << "nothing else to step to";
    EXPECT_TRUE(partBarDisabled(SS_PART_VARIANT, costumeChooserPart(pants, SS_PART_VARIANT)));

    // The masked twin takes its second texture from the shown masks.
    int masked = -1;
    for (int i = 0; i < eaSize(&chest->info); ++i)
        if (chest->info[i]->hasMaskVariant) masked = i;
    ASSERT_GE(masked, 0);
    chest->currentInfo = masked;
    chest->currentMask = 0;
    EXPECT_EQ(rows(costumeChooserPart(chest, SS_PART_MASK), SS_PART_MASK), names({"Stripes"}));
    SelectorPart* m = costumeChooserPart(chest, SS_PART_MASK);
    partStep(m, true, SS_PART_MASK);
    EXPECT_EQ(chest->currentMask, 0) << "Dots is passed over";

    // The eye aura goes with an animal head.
    CostumeGeoSet* face = geoSet(kHead, 0, 0);
    EXPECT_EQ(rows(costumeChooserPart(face, SS_PART_TEXTURE), SS_PART_TEXTURE).size(), 2u);
    region(kHead)->currentBoneSet = 1;
    EXPECT_EQ(rows(costumeChooserPart(face, SS_PART_TEXTURE), SS_PART_TEXTURE), names({"Plain"}));
}

TEST_F(CostumeChoosers, AWornClothPieceBlocksTheOthers) {
    region(kCapes)->currentBoneSet = 1;  // the long cape
    costumeMenuRefreshParts(false);
    CostumeGeoSet* sash = geoSet(kSpecial, 1, 0);
    EXPECT_TRUE(partBarDisabled(SS_PART_TEXTURE, costumeChooserPart(sash, SS_PART_TEXTURE)));
    EXPECT_FALSE(partBarDisabled(SS_PART_TEXTURE, costumeChooserPart(geoSet(kCapes, 1, 0), SS_PART_TEXTURE)));

    // The capes' list still offers the short cape; the arrows pass over it.
    SelectorRegion* capes = costumeChooserRegion(region(kCapes));
    bool listed = false;
    for (const ScrollSelectorItem& item : items(capes, SS_BONE_SET)) listed = listed || item.value == 2;
    EXPECT_TRUE(listed);
    boneSetStep(capes, true);
    EXPECT_NE(region(kCapes)->currentBoneSet, 2);
    EXPECT_NE(region(kCapes)->currentBoneSet, 1) << "the step reached the editor's selection";

    // With the sash worn the cape's bone-set bar is blocked, a plain set's is not.
    region(kCapes)->currentBoneSet = 1;
    region(kSpecial)->currentBoneSet = 1;
    capes = costumeChooserRegion(region(kCapes));
    const SelectorEditorHooks& h = selectorEditorHooks();
    EXPECT_TRUE(h.boneSetClothBlocked(capes->region, 1));
    EXPECT_FALSE(h.boneSetClothBlocked(capes->region, 4));
}

TEST_F(CostumeChoosers, APickedRowSetsThePartSlotAndTheSelection) {
    CostumeGeoSet* chest = geoSet(kUpper, 0, 0);
    chest->currentInfo = 0;
    chest->currentMask = -1;
    chest->isOpen = 1;  // the edited geo set holds its slot against the trim
    costumeMenuRefreshParts(false);
    const float x = 500, y = 300;
    auto frame = [&](int px, int py, bool click, bool release = false) {
        std::vector<MouseEvent> events;
        if (click) events = {widgettest::leftEvent(px, py, 1), widgettest::leftEvent(px, py, 3)};
        if (release) events = {widgettest::leftEvent(px, py, 2)};
        widgettest::mouseFrame(px, py, events);
        const bool changed = costumeGeoSetChooser(chest, SS_PART_TEXTURE, x, y, 1, 306);
        scrollSelectorDrawAll(0, 768);
        return changed;
    };
    frame(int(x), int(y), true);
    ScrollSelector* list = scrollSelectorFind(costumeChooserPart(chest, SS_PART_TEXTURE), SS_PART_TEXTURE);
    ASSERT_NE(list, nullptr) << "a click on the bar opens the list";
    for (int i = 0; i < 3; ++i) frame(0, 0, false);
    int row = -1;
    for (int i = 0; i < int(list->items.size()); ++i)
        if (list->items[size_t(i)].value != chest->currentInfo) row = i;
    ASSERT_GE(row, 0);
    const int value = list->items[size_t(row)].value;
    const int rowY = int(y + float(row - list->selected) * kSelectorRowHeight);
    EXPECT_TRUE(frame(int(x), rowY, false, true));
    EXPECT_EQ(chest->currentInfo, value);
    EXPECT_EQ(text(part("Chest")->texture1), text(chest->info[value]->texName1));
    EXPECT_EQ(text(part("Chest")->geometry), text(chest->info[value]->geo));
}

TEST_F(CostumeChoosers, ACostumeSetPickedOverTheOwnCostumeKeepsAnUndoRecord) {
    SelectorCostumeSet set{"Veraviri", "Veraviri", "NoSuchNpc"};
    SelectorCostumeMenu menu;
    menu.sets = {&set};
    ::costumeSetApply(&menu, 0);  // an unknown NPC is reported; the set is still recorded
    EXPECT_EQ(costumeUndoDepth(), 1);
    ::costumeSetApply(&menu, 0);
    EXPECT_EQ(costumeUndoDepth(), 1) << "only the first set over the own costume";
}

}  // namespace
