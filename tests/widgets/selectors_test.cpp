// Costume, theme and editor selectors: the rows each kind lists, stepping body parts, masks and
// themes, the sort key of names, the cached theme keys and matching an NPC costume to the body.
#include "widgetfixture.h"
#include "support/errorcapture.h"
#include "widgets/uiscrollselector.h"
#include "widgets/uiselectors.h"

#include <array>
#include <cstring>
#include <deque>
#include <string>

namespace {

// Geo sets of choices "geometry/texture1/texture2" and masks, kept alive by the fixture.
struct Menu {
    // Deques, because appending to one does not move its elements: the pointers held by parts,
    // bone sets and regions stay valid as the menu grows. With vectors they would dangle after a
    // reallocation.
    std::deque<SelectorGeoSet> geos;
    std::deque<SelectorBoneSet> boneSets;
    std::deque<SelectorRegionDef> regions;
    std::deque<std::string> names;

    // Copies the text, so temporaries may be passed. A null stays null, because a choice without a
    // texture must differ from one with an empty name.
    const char* keep(const char* s) { return s ? names.emplace_back(s).c_str() : nullptr; }
    SelectorGeoSet* geo(const char* bodyPart, std::initializer_list<std::array<const char*, 3>> rows,
                        std::initializer_list<const char*> masks = {}) {
        SelectorGeoSet& g = geos.emplace_back();
        g.bodyPartName = keep(bodyPart);
        for (const auto& r : rows) {
            SelectorChoice c;
            c.geo = keep(r[0]);
            c.texName1 = keep(r[1]);
            c.texName2 = keep(r[2]);
            // The row label is "geometry/texture1" with a missing name left empty. Choices that
            // differ only in their second texture therefore share a label.
            c.displayName = keep((std::string(r[0] ? r[0] : "") + "/" + (r[1] ? r[1] : "")).c_str());
            g.info.push_back(c);
        }
        for (const char* m : masks) g.masks.push_back(keep(m));
        return &g;
    }
};

// One entry for each slot that is set, as "geometry|texture1|texture2" with "-" for a null name.
std::vector<std::string> g_slots;
int g_refreshes = 0;

class Selectors : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        scrollSelectorsResetForTests();
        selectorsResetForTests();
        // Installing comes after both resets, and rowsOf repeats that order before it creates a
        // list.
        selectorsInstall();
        g_slots.clear();
        g_refreshes = 0;
        SelectorEditorHooks h;
        h.setPartSlot = [](const SelectorGeoSet*, const char* g, const char* t1, const char* t2) {
            g_slots.push_back(std::string(g ? g : "-") + "|" + (t1 ? t1 : "-") + "|" + (t2 ? t2 : "-"));
        };
        h.refreshParts = [] { ++g_refreshes; };
        selectorSetEditorHooks(h);
    }
    void TearDown() override {
        scrollSelectorsResetForTests();
        selectorsResetForTests();
        GameWindowsFixture::TearDown();
    }
    std::vector<std::string> rowsOf(int kind, void* owner) {
        // Only one list may exist, so the one from an earlier call is dropped first. Otherwise
        // create would return nullptr, which the loop below does not check.
        scrollSelectorsResetForTests();
        selectorsInstall();
        ScrollSelector* s = scrollSelectorCreate(kind, owner, 500, 300, 0, 200, 1, nullptr);
        std::vector<std::string> out;
        for (const auto& item : s->items) out.push_back(std::to_string(item.value) + ":" + (item.text ? item.text : ""));
        // This is a position in the list, not a value: when some choices are hidden, choice 2 can
        // be row 1.
        selected_ = s->selected;
        return out;
    }
    int selected_ = -1;
    Menu menu_;
};

TEST_F(Selectors, NameSortKey) {
    // A leading "!" goes first, then an mm_, sm_ or sf_ prefix in either case, then the text up to
    // the next underscore. "!mm_Tunic_Veraviri" thus becomes "Veraviri", "Boots_Tall_Rimed" loses
    // only "Boots_", and "sf_belt" has nothing left to drop after its prefix.
    const std::pair<const char*, const char*> cases[] = {
        {"!mm_Tunic_Veraviri", "Veraviri"}, {"SM_Cape_Ollu", "Ollu"}, {"sf_belt", "belt"},
        {"Boots_Tall_Rimed", "Tall_Rimed"}, {"plain", "plain"},       {"!", ""},
        {"mm_", ""},
    };
    for (const auto& [name, key] : cases) EXPECT_STREQ(nameSortKey(name), key) << name;
    // Both keys are "veraviri" apart from case, so the names compare equal although prefix and
    // body part differ.
    EXPECT_EQ(nameSortCompare("mm_Top_veraviri", "sf_Bottom_VERAVIRI"), 0);
    EXPECT_LT(nameSortCompare("x_Alder", "y_birch"), 0);
}

TEST_F(Selectors, ThemeKeysLoseSpacesAndAreCachedPerName) {
    const char* a = powerThemeKey("Frost Lance");
    EXPECT_STREQ(a, "FrostLancePowerTheme");
    // Compares pointers, not text: asking again for a name returns the same stored string.
    EXPECT_EQ(powerThemeKey("Frost Lance"), a);
    EXPECT_STREQ(powersetThemeKey("Frost Lance"), "FrostLancePowersetTheme");
    EXPECT_NE(powersetThemeKey("Frost Lance"), a);
    const std::string longName(400, 'q');
    // A key is cut to 255 characters, however long the name; here 400 letters go in.
    EXPECT_EQ(std::strlen(powerThemeKey(longName.c_str())), 255u);
}

TEST_F(Selectors, GeometryStepKeepsTheTextureWhenTheNextGeometryOffersIt) {
    SelectorPart part;
    // Neighbouring choices with the same geometry form a run: Tunic is 0 and 1, Vest 2 and 3, Coat
    // 4. Geometry steps move between runs, and variant steps move inside one.
    part.geo = menu_.geo("Chest", {{"Tunic", "Ember", nullptr},
                                   {"Tunic", "Slate", nullptr},
                                   {"Vest", "Moss", nullptr},
                                   {"Vest", "Slate", nullptr},
                                   {"Coat", "Moss", nullptr}});
    part.choice = 1;  // Tunic / Slate
    partStep(&part, true, SS_PART_GEOMETRY);
    EXPECT_EQ(part.choice, 3) << "Vest keeps Slate";
    partStep(&part, true, SS_PART_GEOMETRY);
    EXPECT_EQ(part.choice, 4) << "Coat has no Slate: its first choice";
    partStep(&part, true, SS_PART_GEOMETRY);
    EXPECT_EQ(part.choice, 0) << "wraps to Tunic";
    partStep(&part, false, SS_PART_GEOMETRY);
    // Stepping back from the first run wraps to the last. Coat does not offer Ember, so its first
    // choice is taken.
    EXPECT_EQ(part.choice, 4);
    // Each of the four steps refreshed the parts once.
    EXPECT_EQ(g_refreshes, 4);

    // Variant steps stay inside the run; texture steps cross runs.
    part.choice = 2;
    partStep(&part, true, SS_PART_VARIANT);
    EXPECT_EQ(part.choice, 3);
    partStep(&part, true, SS_PART_VARIANT);
    // Choice 3 ends the Vest run, so the next variant wraps to the run's start at 2 instead of
    // moving on to Coat.
    EXPECT_EQ(part.choice, 2);
    partStep(&part, true, SS_PART_TEXTURE);
    EXPECT_EQ(part.choice, 3);
    EXPECT_FALSE(partBarDisabled(SS_PART_VARIANT, &part));
    part.choice = 4;
    EXPECT_TRUE(partBarDisabled(SS_PART_VARIANT, &part)) << "a run of one";
}

TEST_F(Selectors, HiddenChoicesAreNeverListedOrSteppedTo) {
    // Starts from a copy of the installed hooks, so the slot and refresh recorders from SetUp stay
    // in place when one hook is added.
    SelectorEditorHooks h = selectorEditorHooks();
    h.choiceHidden = [](const SelectorGeoSet*, int choice) { return choice == 1; };
    selectorSetEditorHooks(h);
    SelectorPart part;
    part.geo = menu_.geo("Legs", {{"Pants", "A", nullptr}, {"Pants", "B", nullptr}, {"Pants", "C", nullptr}});
    partStep(&part, true, SS_PART_TEXTURE);
    EXPECT_EQ(part.choice, 2);
    // Rows keep the choice's own index as their value, so the hidden choice leaves a gap: 0, then
    // 2.
    EXPECT_EQ(rowsOf(SS_PART_TEXTURE, &part), (std::vector<std::string>{"0:Pants/A", "2:Pants/C"}));
    // The step above left choice 2 current, and that is row 1 of the two listed.
    EXPECT_EQ(selected_, 1);
}

TEST_F(Selectors, MasksCycleThroughTheChoicesOwnSecondTexture) {
    SelectorPart part;
    // The second texture decides what the mask bar offers: "Mask" stands for the geo set's mask
    // list, another name is the choice's own texture, and null offers nothing.
    part.geo = menu_.geo("Face", {{"Head", "Skin", "Mask"}, {"Head", "Skin", "Scar"}, {"Head", "Skin", nullptr}},
                         {"Stripe", "Dots"});
    part.choice = 0;
    part.mask = 0;
    EXPECT_FALSE(partBarDisabled(SS_PART_MASK, &part));
    partStep(&part, true, SS_PART_MASK);
    EXPECT_EQ(part.mask, 1);
    costumePartApply(&part, part.choice, part.mask);
    // The chosen mask's name goes into the slot in place of the word "Mask".
    EXPECT_EQ(g_slots.back(), "Head|Skin|Dots");

    part.choice = 2;
    EXPECT_TRUE(partBarDisabled(SS_PART_MASK, &part)) << "no second texture";
    part.choice = 1;
    EXPECT_TRUE(partBarDisabled(SS_PART_MASK, &part)) << "only a texture of its own, no mask";
    // A choice with its own second texture lists the masks, then its own (value mask count + 1).
    part.mask = -1;
    EXPECT_EQ(rowsOf(SS_PART_MASK, &part), (std::vector<std::string>{"0:Stripe", "1:Dots", "3:Scar"}));
    // A mask of -1 means that the choice's own texture is in use, so its row, the last of three,
    // is the selected one.
    EXPECT_EQ(selected_, 2);
}

TEST_F(Selectors, PowersetThemeCyclesThroughOriginalAndDressesEveryPower) {
    static std::vector<int> applied;  // the set's theme each time power customisation was asked
    applied.clear();
    SelectorEditorHooks h = selectorEditorHooks();
    // Stands in for power customisation: it records the set's theme and passes it to the set's
    // powers.
    h.applyPowersetTheme = [](SelectorPowerSet* set) {
        applied.push_back(set->theme);
        for (SelectorPower* p : set->powers) p->theme = set->theme;
    };
    selectorSetEditorHooks(h);
    SelectorPower p1, p2;
    p1.themes = {{"Glacier", false}, {"Ash Storm", false}};
    SelectorPowerSet set;
    set.themes = {"Glacier", "Ash Storm"};
    set.powers = {&p1, &p2};
    // The link back to the set is how stepping one power's theme can mark the whole set as custom
    // further down.
    p1.set = p2.set = &set;
    std::vector<std::array<int, 2>> seen;  // the set's theme, then a power's
    for (int i = 0; i < 4; ++i) {
        powersetThemeStep(&set, true);
        seen.push_back({set.theme, p2.theme});
    }
    // "OriginalString" clears each power's theme itself.
    EXPECT_EQ(seen, (std::vector<std::array<int, 2>>{{0, 0}, {1, 1}, {-1, -1}, {0, 0}}));
    // Four steps give three calls: the step to -1 does not ask for customisation.
    EXPECT_EQ(applied, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(rowsOf(SS_POWERSET_THEME, &set),
              (std::vector<std::string>{"-1:OriginalString", "0:GlacierPowersetTheme", "1:AshStormPowersetTheme"}));
    // "OriginalString" takes row 0, so theme 0 is row 1.
    EXPECT_EQ(selected_, 1);

    // A single power's change makes the set's theme custom, listed first; the custom entry
    // leaves the powers as they are.
    powerThemeStep(&p1, true);
    EXPECT_EQ(set.theme, kSelectorCustomValue);
    EXPECT_EQ(rowsOf(SS_POWERSET_THEME, &set)[0], "-2:CustomString");
    powersetThemeApply(&set);
    // p1 keeps the theme it was stepped to and p2 the set's earlier one, and the count of 3 below
    // shows that the hook was not asked again.
    EXPECT_EQ(p1.theme, 1);
    EXPECT_EQ(p2.theme, 0);
    EXPECT_EQ(applied.size(), 3u);
}

TEST_F(Selectors, PowerThemeRowsNameThePowerOrTheSet) {
    SelectorPower power;
    power.themes = {{"Frost Lance", true}, {"Winter Court", false}};
    // The flag picks the key: true gives the power's own name key, false the power set's. Spaces
    // are dropped in both.
    EXPECT_EQ(rowsOf(SS_POWER_THEME, &power), (std::vector<std::string>{"-1:OriginalString", "0:FrostLancePowerTheme",
                                                                         "1:WinterCourtPowersetTheme"}));
}

TEST_F(Selectors, EditorFieldRowsAreLiteralWithSwatchesAndInvalidStyle) {
    SelectorEditorHooks h = selectorEditorHooks();
    // The two hooks act differently: a locked option is not listed at all, while an invalid one is
    // listed in another style.
    h.contentUnlocked = [](const char* name) { return std::strcmp(name, "Locked") != 0; };
    h.fieldValid = [](const SelectorEditorField*, int option) { return option != 2; };
    selectorSetEditorHooks(h);
    SelectorEditorField field;
    field.options = {{"Crimson", "200 10 10"}, {"Locked", nullptr}, {"Teal", nullptr}};
    scrollSelectorsResetForTests();
    selectorsInstall();
    // Creates the list directly instead of through rowsOf, because the swatch, literal flag and
    // style are checked as well.
    ScrollSelector* s = scrollSelectorCreate(SS_EDITOR_FIELD, &field, 500, 300, 0, 200, 1, nullptr);
    ASSERT_EQ(s->items.size(), 2u);
    // 200 is C8 and 10 is 0A, followed by full alpha.
    EXPECT_EQ(s->items[0].swatch, 0xC80A0AFFu);
    EXPECT_EQ(s->items[0].literal, 1);
    // Option 1 is locked, so the second row stands for option 2 and keeps that index as its value.
    EXPECT_EQ(s->items[1].value, 2);
    EXPECT_EQ(s->items[1].textStyle, 1);
    EXPECT_EQ(rowsOf(SS_EMPTY, &field).size(), 0u);
}

TEST_F(Selectors, StringListHasABarWhereItsListOpens) {
    SelectorStringList list;
    list.strings = {"CostumeStr", "SuperGroupStr"};
    // The bar is 232 wide about x 981; its 8 x 8 arrows at 0.8 sit 2.56 inside its ends.
    auto clickAt = [&](int x, int y, bool stepping) {
        // The bar spans 865 to 1097. Its arrows cover about 867.6 to 874 and 1088 to 1094.4, so
        // clicks at 870 and 1091 hit them.
        widgettest::mouseFrame(x, y, {widgettest::leftEvent(x, y, 1), widgettest::leftEvent(x, y, 3)});
        return stringListBar(&list, 300, stepping);
    };
    EXPECT_TRUE(clickAt(870, 300, true)) << "left arrow wraps";
    EXPECT_EQ(list.current, 1);
    // Without stepping the same arrow click reports no change and leaves the current entry alone.
    // The next click, with stepping on, moves from 1 round to 0.
    EXPECT_FALSE(clickAt(1091, 300, false)) << "no stepping";
    EXPECT_TRUE(clickAt(1091, 300, true));
    EXPECT_EQ(list.current, 0);
    uitest::artBook().printed.clear();
    clickAt(981, 300, true);
    ASSERT_FALSE(uitest::artBook().printed.empty());
    EXPECT_EQ(uitest::artBook().printed.back().text, "CostumeStr");
    // The string list itself is the owner, so this is the key that finds the list opened by the
    // click in the middle.
    ScrollSelector* s = scrollSelectorFind(&list, SS_STRING_LIST);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->x, 981);
    EXPECT_EQ(s->z, 5600);
    EXPECT_EQ(s->width, 232);
    // The bar call also runs the open list, so each pass calls it before drawing. Three draws open
    // the list fully before a row is clicked.
    for (int i = 0; i < 3; ++i) {
        widgettest::mouseFrame(0, 0);
        stringListBar(&list, 300, true);
        scrollSelectorDrawAll(0, 768);
    }
    // Row 1 lies one row below the bar.
    widgettest::mouseFrame(981, 330, {widgettest::leftEvent(981, 330, 2)});
    // Row 0 lies on the bar at y 300, so row 1 is centred at 330. The bar call reports the change
    // and stores the index.
    EXPECT_TRUE(stringListBar(&list, 300, true));
    EXPECT_EQ(list.current, 1);
}

TEST_F(Selectors, NpcCostumeChoosesTheBoneSetWithMostMatches) {
    SelectorGeoSet* shirt = menu_.geo("Chest", {{"None", "None", nullptr}, {"Tunic_Plain", "mm_Tunic_Ember", nullptr}});
    SelectorGeoSet* belt = menu_.geo("Belt", {{"None", "None", nullptr}, {"Belt_Wide", "Leather", nullptr}});
    SelectorGeoSet* robe = menu_.geo("Chest", {{"Robe", "Silk", "Mask"}}, {"None", "sf_Robe_Stars"});
    SelectorBoneSet& plain = menu_.boneSets.emplace_back();
    plain.name = "Plain";
    plain.geo = {shirt, belt};
    SelectorBoneSet& robed = menu_.boneSets.emplace_back();
    robed.name = "Robed";
    robed.geo = {robe};
    SelectorRegionDef& region = menu_.regions.emplace_back();
    region.name = "Upper";
    region.boneSets = {&plain, &robed};

    // Matching fills this vector with one part for each geo set of the chosen bone set: two for
    // Plain, one for Robed. The region holds only a pointer, so the vector has to outlive the
    // menu's use.
    std::vector<SelectorPart> parts;
    SelectorCostumeMenu costumeMenu;
    costumeMenu.regions.push_back({&region, 0, &parts});

    std::vector<SelectorNpcPart> npc(2);
    auto setPart = [&](int i, const char* body, const char* geo, const char* t1, const char* t2) {
        npc[size_t(i)] = {body, geo, t1, t2, nullptr};
    };
    // The robe's mask matches by sort key ("sm_Robe_Stars" ~ "sf_Robe_Stars").
    setPart(0, "Chest", "robe", "Silk", "sm_Robe_Stars");
    setPart(1, "Belt", "Belt_Wide", "Leather", nullptr);
    costumeSetMatch(&costumeMenu, npc, "Ollu_Guard");
    // One match each: the current bone set (Plain) is kept on equal counts.
    EXPECT_EQ(costumeMenu.regions[0].boneSet, 0);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].choice, 0) << "no chest match in Plain: the blank choice";
    EXPECT_EQ(parts[1].choice, 1);

    costumeMenu.regions[0].boneSet = 1;
    // Neither bone set has a Legs part, so Plain now matches nothing and Robed still matches once.
    setPart(1, "Legs", nullptr, nullptr, nullptr);
    costumeSetMatch(&costumeMenu, npc, "Ollu_Guard");
    EXPECT_EQ(costumeMenu.regions[0].boneSet, 1);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].choice, 0);
    // Index 1 is "sf_Robe_Stars", the mask whose sort key equals that of the NPC's second texture.
    EXPECT_EQ(parts[0].mask, 1);

    // Nothing matches and no "none" set: reported, the region keeps its parts.
    setPart(0, "Chest", "Armour", nullptr, nullptr);
    // The capture has to exist before the call whose error it should see.
    vtrtest::ErrorCapture errors;
    costumeSetMatch(&costumeMenu, npc, "Ollu_Guard");
    EXPECT_TRUE(errors.saw("No matching boneset for npc costume Ollu_Guard for region Upper"));
}

TEST_F(Selectors, CostumeSetChoiceSnapshotsOnceAndReportsUnknownNpcs) {
    static int snapshots = 0;
    // The counter is static for the captureless hook, so it is set to zero here in case the test
    // is repeated in one process.
    snapshots = 0;
    SelectorEditorHooks h = selectorEditorHooks();
    h.pushSnapshot = [] { ++snapshots; };
    h.npcCostume = [](const char* name, std::vector<SelectorNpcPart>* parts) {
        // Returning false for an unknown name, with the parts untouched, is what leads to the
        // error checked below.
        if (std::strcmp(name, "Ollu_Guard") != 0) return false;
        parts->push_back({"Chest", "Tunic", nullptr, nullptr, nullptr});
        return true;
    };
    selectorSetEditorHooks(h);
    SelectorCostumeSet guard{"Guard", "GuardSet", "Ollu_Guard"}, ghost{"Ghost", "GhostSet", "Nobody_Here"};
    // The menu has no regions, so the match has no parts to change and the test sees only the
    // index, the refresh, the snapshot and the error.
    SelectorCostumeMenu menu;
    menu.sets = {&guard, &ghost};
    costumeSetApply(&menu, 0);
    EXPECT_EQ(menu.set, 0);
    EXPECT_EQ(g_refreshes, 1);
    vtrtest::ErrorCapture errors;
    costumeSetApply(&menu, 1);
    EXPECT_EQ(menu.set, 1) << "the index is recorded all the same";
    EXPECT_TRUE(errors.saw("Unknown npc Nobody_Here for costume set Ghost"));
    EXPECT_EQ(snapshots, 1) << "only the first choice saves the player's own costume";
    EXPECT_EQ(rowsOf(SS_COSTUME_SET, &menu), (std::vector<std::string>{"0:GuardSet", "1:GhostSet"}));
    menu.set = -1;
    // With no set chosen, a custom entry with value -1 comes first. It was absent from the rows
    // above, where a set was chosen.
    EXPECT_EQ(rowsOf(SS_COSTUME_SET, &menu)[0], "-1:CustomString");
}

}  // namespace
