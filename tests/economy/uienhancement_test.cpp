// The enhancement display record over invented enhancement sets: creation from a name, a Boost
// and a recipe, the usage lines and set section, the lazy rebuild, the icons, and the icon's
// tooltip rules under the window layer's mouse.
#include "economy/uienhancement.h"

#include "../widgets/widgetfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/attribnames.h"
#include "character/boostsetfixture.h"
#include "character/charlinks.h"
#include "character/experience.h"
#include "character/powerdefs.h"
#include "economy/econhooks.h"
#include "economy/recipedef.h"
#include "entity/entclient.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uitooltip.h"

namespace {

using chartest::SetWorld;

// Creates enhancement display records from names, Boosts and recipes and checks their text, icons,
// drawing and tooltips. DisplayRecord replaces the drawing hook with one that stores its arguments
// in the list behind draws(), so a test sees which definition and level reached the icon. It also
// installs the hook through which boost_Destroy frees a Boost's record, so Boosts with records
// have to be destroyed before TearDown removes it. DisplayRecordTooltip works on a single Boost
// and its record, drawn frame by frame under a simulated mouse.
struct DrawCall {
    const BasePower* def;
    int level, combines;
    bool recipe;
};
// Static because the drawing hook captures nothing; SetUp empties it so that no call carries over
// from an earlier test.
std::vector<DrawCall>& draws() {
    static std::vector<DrawCall> calls;
    return calls;
}

class DisplayRecord : public SetWorld {
protected:
    void SetUp() override {
        SetWorld::SetUp();
        // The usage lines depend on the own player's origin and level, so the hero has to be the
        // own player before a text is built.
        entSetOwnPlayer(heroEnt);
        draws().clear();
        EconomyHooks h;
        h.drawEnhancement = [](const BasePower* d, int level, int combines, float, float, float, float, float,
                               uint32_t, bool, bool recipe) -> AtlasTex* {
            draws().push_back({d, level, combines, recipe});
            return nullptr;
        };
        // Knows one name only. A family recipe is looked up as family, underscore and level, so
        // "Veravi_Fam" resolves at level 25 and finds nothing at level 30.
        h.recipeFind = [](const char* name) -> const DetailRecipe* {
            return std::string(name) == "Veravi_Fam_25" ? &levelled() : nullptr;
        };
        economySetHooks(h);
        // What the economy's start-up installs in the characters.
        CharServices c = charServices();
        c.boostFreeDisplay = &uiEnhancementFreeBoostDisplay;
        charSetServices(c);
    }
    void TearDown() override {
        // The hooks and the own player are global, so they are put back before the world they
        // refer to is torn down.
        economySetHooks(EconomyHooks{});
        CharServices c = charServices();
        c.boostFreeDisplay = nullptr;
        charSetServices(c);
        entSetOwnPlayer(nullptr);
        SetWorld::TearDown();
    }
    // Static because the recipe hook hands out its address. Its reward is the enhancement that a
    // "Veravi_Fam" recipe of level 25 ends up with.
    static DetailRecipe& levelled() {
        static DetailRecipe r{};
        r.pchName = "Veravi_Fam_25";
        r.pchEnhancementReward = "Boosts.Veravi.Veravi_Dmg";
        return r;
    }
    // Computed from the hero's experience, so the tests can work with offsets from it and need no
    // fixed level.
    int playerLevel() const { return character_CalcExperienceLevel(&hero.c); }
    // The usage lines of a definition at a level, with no Boost.
    static std::string detail(const BasePower* def, int level) {
        StuffBuff b{};
        uiEnhancementAddDetailText(level, def, &b, nullptr, false);
        // The buffer's text stays null when no line was added, and a std::string must not be built
        // from null.
        std::string out = b.text ? b.text : "";
        growBufFree(&b);
        return out;
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        // The search resumes one character after each hit, so overlapping matches count too: "aa"
        // is found twice in "aaa".
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(DisplayRecord, CreationFromNameBoostAndRecipe) {
    uiEnhancement* r = uiEnhancementCreate("Boosts.Plain.Plain_Acc", 4);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->definition, p("Boosts.Plain.Plain_Acc"));
    // A level given along with a name is stored unchanged, unlike the levels taken from a Boost or
    // a recipe further down.
    EXPECT_EQ(r->level, 4);
    EXPECT_EQ(r->tint, 0xFFFFFFFFu);
    // A new record starts stale: its text is not built until it is first asked for or drawn.
    EXPECT_EQ(r->stale, 1);
    // Takes the holder's address so that it can null the pointer, which makes the second call
    // below harmless.
    uiEnhancementFree(&r);
    EXPECT_EQ(r, nullptr);
    uiEnhancementFree(&r);  // an empty holder: nothing
    EXPECT_EQ(uiEnhancementCreate("Boosts.Plain.Nothing", 4), nullptr);

    Boost* boost = boost_Create(p("Boosts.Plain.Plain_Acc"), 0, nullptr, 9, 1, nullptr, 0, nullptr, 0);
    uiEnhancement* first = uiEnhancementCreateFromBoost(boost);
    // From here on first points to freed memory and must not be read; the Boost holds one record
    // at a time.
    uiEnhancement* second = uiEnhancementCreateFromBoost(boost);  // replaces (and frees) the first
    EXPECT_EQ(boost->pDisplay, second);
    // The Boost was created with level 9 and the record holds that level plus one.
    EXPECT_EQ(second->level, 10);
    EXPECT_EQ(second->boost, boost);
    (void)first;
    boost_Destroy(boost);  // frees the record through the characters' hook (ASan checks)

    DetailRecipe direct{};
    direct.pchEnhancementReward = "Boosts.Veravi.Veravi_End";
    DetailRecipe family{};
    // Names a recipe family and no enhancement, so the definition has to come from the levelled
    // recipe: at 25, "Veravi_Fam_25" gives Veravi_Dmg.
    family.pchRecipeReward = "Veravi_Fam";
    DetailRecipe nothing{};
    // The flag named only decides whether the recipe is kept in the record: with it set, a recipe
    // that names its enhancement directly is dropped, while a family recipe is stored either way.
    struct Case {
        const DetailRecipe* recipe;
        int level;
        bool only;
        const char* def;  // null: no record
        const DetailRecipe* stored;
    } cases[] = {
        {&direct, 25, false, "Boosts.Veravi.Veravi_End", &direct},
        {&direct, 25, true, "Boosts.Veravi.Veravi_End", nullptr},  // names its enhancement itself
        {&family, 25, false, "Boosts.Veravi.Veravi_Dmg", &family},
        {&family, 25, true, "Boosts.Veravi.Veravi_Dmg", &family},
        {&family, 30, false, nullptr, nullptr},  // no "Veravi_Fam_30"
        {&nothing, 25, false, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        uiEnhancement* rec = uiEnhancementCreateFromRecipe(k.recipe, k.level, k.only);
        if (!k.def) {
            EXPECT_EQ(rec, nullptr) << k.level;
            continue;
        }
        ASSERT_NE(rec, nullptr) << k.def;
        EXPECT_EQ(rec->definition, p(k.def));
        // A recipe's level is stored less one, so 25 becomes 24.
        EXPECT_EQ(rec->level, k.level - 1);
        EXPECT_EQ(rec->recipe, k.stored) << k.def << " only " << k.only;
        uiEnhancementFree(&rec);
    }
}

TEST_F(DisplayRecord, UsageLinesByOriginAndLevel) {
    const int level = playerLevel();
    const BasePower* plain = p("Boosts.Plain.Plain_Acc");
    const BasePower* foreign = p("Boosts.Plain.Plain_Dmg");  // origin 2 only; the hero is origin 1
    const BasePower* attuned = p("Boosts.Zorani.Zorani_Attuned");
    const BasePower* fixed = p("Boosts.Plain.Fixed_Acc");  // not combinable

    // A foreign origin shows only its line, whatever the levels.
    for (int at : {0, level, level + 20}) {
        const std::string text = detail(foreign, at);
        // Exactly one red line proves that the level warnings are left out, even at 0 and at 20
        // above the player, where they could otherwise appear.
        EXPECT_EQ(count(text, "<color red>"), 1) << text;
        EXPECT_NE(text.find("EnhancementNotRightOrigin"), std::string::npos) << text;
    }
    // Ten levels above the player asks for a higher level, and ten below says the enhancement is
    // no longer useful. An enhancement that cannot be combined has messages of its own, checked
    // next.
    EXPECT_NE(detail(plain, level + 10).find("EnhancementUseLevel"), std::string::npos);
    EXPECT_NE(detail(plain, level - 10).find("EnhancementNotUseful"), std::string::npos);
    EXPECT_NE(detail(fixed, level - 10).find("EnhancementNotCombinableUseful"), std::string::npos);
    EXPECT_NE(detail(fixed, level).find("EnhancementNotCombinable"), std::string::npos);
    // At the player's own level a combinable enhancement of the right origin needs no warning, so
    // no colour tag appears at all.
    EXPECT_EQ(detail(plain, level).find("<color"), std::string::npos) << detail(plain, level);

    // Attuned with the top level 50 and slot level 0: the attuned line alone.
    const std::string tuned = detail(attuned, level);
    // This key is also the beginning of the two longer ones, so finding it proves little by
    // itself; the two checks that follow rule those out.
    EXPECT_NE(tuned.find("EnhancementAttunded"), std::string::npos);
    EXPECT_EQ(tuned.find("EnhancementAttundedMaxLevel"), std::string::npos);
    EXPECT_EQ(tuned.find("EnhancementAttundedMinLevel"), std::string::npos);
}

TEST_F(DisplayRecord, SetSectionInTheInventoryAndSlotted) {
    // A bonus of one piece is never listed.
    BoostSet* veravi = const_cast<BoostSet*>(set("Veravi"));
    BoostSetBonus single{};
    single.iMinBoosts = 1;
    single.pBonusPower = p("Set_Bonus.Set_Bonus.Bonus_Run");
    // The set now points at a local variable, so the entry has to be taken out again before this
    // test returns.
    eaPush(&veravi->ppBonuses, &single);

    Boost* loose = boost_Create(p("Boosts.Veravi.Veravi_Dmg"), 0, nullptr, 24, 0, nullptr, 0, nullptr, 0);
    uiEnhancement* r = uiEnhancementCreateFromBoost(loose);
    const std::string text = uiEnhancementGetText(r);
    EXPECT_NE(text.find("VeraviName (3)</color>"), std::string::npos) << text;
    // With the Boost in no power, all three pieces of the set are listed in grey, and the heading
    // gives the size alone.
    EXPECT_EQ(count(text, "&nbsp;&nbsp;&nbsp;<color Gray>"), 3) << text;
    EXPECT_EQ(count(text, "(1) "), 0) << text;
    // Both bonuses are grey as well, since no pieces are slotted to earn them.
    EXPECT_EQ(count(text, "<color Gray>(2) "), 1) << text;
    EXPECT_EQ(count(text, "<color Gray>(3) "), 1) << text;
    boost_Destroy(loose);

    Power* scorch = powerset_AddPower(p("Arcane_Blast.Flame.Scorch"), flame, 0, nullptr);
    // Two pieces of the set and one plain enhancement; the plain one must not raise the count,
    // hence 2/3 in the heading. The record is made from slot 1, the damage piece.
    slot(scorch, {p("Boosts.Veravi.Veravi_Acc_B"), p("Boosts.Veravi.Veravi_Dmg"), p("Boosts.Plain.Plain_Acc")});
    uiEnhancement* s = uiEnhancementCreateFromBoost(scorch->ppSlots[1]);
    const std::string slotted = uiEnhancementGetText(s);
    EXPECT_NE(slotted.find("VeraviName (2/3)</color>"), std::string::npos) << slotted;
    EXPECT_EQ(count(slotted, "&nbsp;&nbsp;&nbsp;<color vestral>"), 2) << slotted;  // both accuracy variants count
    EXPECT_EQ(count(slotted, "&nbsp;&nbsp;&nbsp;<color Gray>"), 1) << slotted;
    // Two slotted pieces reach the bonus that needs two, which turns green, while the one that
    // needs three stays grey.
    EXPECT_EQ(count(slotted, "<color SpringGreen>(2) "), 1) << slotted;
    EXPECT_EQ(count(slotted, "<color Gray>(3) "), 1) << slotted;
    // Shortens the list by one, which drops the local bonus pushed last and leaves the set as it
    // was.
    eaSetSize(&veravi->ppBonuses, eaSize(&veravi->ppBonuses) - 1);
    power_DestroyAllBoosts(scorch);  // while the records' hook is installed
}

TEST_F(DisplayRecord, StaleBoostRecordRedrawsWithItsNewDefinition) {
    Boost* boost = boost_Create(p("Boosts.Plain.Plain_Acc"), 0, nullptr, 11, 2, nullptr, 0, nullptr, 0);
    uiEnhancement* r = uiEnhancementCreateFromBoost(boost);
    uiEnhancementDraw(r, 100, 100, 1, 1, 1, 30, 3, true, false, 0);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].level, 12);  // the Boost's level + 1 and its combines
    EXPECT_EQ(draws()[0].combines, 2);
    EXPECT_NE(std::string(uiEnhancementGetText(r)).find("<color InfoBlue>"), std::string::npos);

    // Changes the Boost behind the record's back. The record holds its own definition, so the next
    // draw still passes the old one until the record is marked stale.
    boost->ppowBase = p("Boosts.Veravi.Veravi_End");
    uiEnhancementDraw(r, 100, 100, 1, 1, 1, 30, 3, true, false, 0);
    EXPECT_EQ(draws().back().def, p("Boosts.Plain.Plain_Acc"));  // not stale: the old text stays
    uiEnhancementSetDirty(r);
    // Drawing a stale record rebuilds it from its Boost first, so both the icon and the text
    // follow the new definition.
    uiEnhancementDraw(r, 100, 100, 1, 1, 1, 30, 3, true, false, 0);
    EXPECT_EQ(draws().back().def, p("Boosts.Veravi.Veravi_End"));
    EXPECT_NE(std::string(uiEnhancementGetText(r)).find("VeraviName"), std::string::npos);
    boost_Destroy(boost);

    // Null is accepted by the text getter, which returns null, and by the three setters that
    // follow, which do nothing.
    EXPECT_EQ(uiEnhancementGetText(nullptr), nullptr);
    uiEnhancementSetDirty(nullptr);
    uiEnhancementSetColor(nullptr, 0);
    uiEnhancementClearTooltip(nullptr);
}

TEST_F(DisplayRecord, IconsAndPowerWideStaleness) {
    // The allowed list numbers the five origins first: 7 is the third category, 8 the fourth.
    AttribName cats[4] = {{"C0", nullptr, "E_Cat_Zero"}, {"C1", nullptr, "E_Cat_One"},
                          {"Acc", nullptr, "E_Cat_Accuracy"}, {"Dmg", nullptr, "E_Cat_Damage"}};
    // The global list holds pointers to this test's local array, so it is destroyed before the
    // test ends.
    for (AttribName& a : cats) eaPush(&g_AttribNames.ppBoost, &a);
    EconomyHooks h = economyHooks();
    h.atlasTexture = &uitest::fakeArt;
    economySetHooks(h);
    // The five origins are subtracted from the allowed number to get the category: 7 gives index
    // 2, the accuracy icon, and 8 gives index 3, the damage icon.
    struct Case {
        const char* def;
        const char* icon;
    } cases[] = {{"Boosts.Plain.Plain_Acc", "E_Cat_Accuracy"}, {"Boosts.Plain.Plain_Dmg", "E_Cat_Damage"}};
    for (const Case& k : cases) {
        uiEnhancement* r = uiEnhancementCreate(k.def, 0);
        AtlasTex* icon = uiEnhancementGetCategoryIcon(r);
        ASSERT_NE(icon, nullptr) << k.def;
        EXPECT_STREQ(icon->name, k.icon);
        uiEnhancementFree(&r);
    }
    // Leaves indexes 0 and 1, so the accuracy enhancement's index 2 is past the end and must give
    // no icon.
    eaSetSize(&g_AttribNames.ppBoost, 2);  // no category of index 7 or 8 any more
    uiEnhancement* r = uiEnhancementCreate("Boosts.Plain.Plain_Acc", 0);
    EXPECT_EQ(uiEnhancementGetCategoryIcon(r), nullptr);
    uiEnhancementFree(&r);
    EXPECT_EQ(uiEnhancementGetCategoryIcon(nullptr), nullptr);
    EXPECT_EQ(uiEnhancementGetIcon(nullptr), nullptr);
    eaDestroy(&g_AttribNames.ppBoost);

    // Every record of a power's Boosts goes stale at once.
    Power* scorch = powerset_AddPower(p("Arcane_Blast.Flame.Scorch"), flame, 0, nullptr);
    slot(scorch, {p("Boosts.Plain.Plain_Acc"), p("Boosts.Veravi.Veravi_Dmg")});
    uiEnhancement* a = uiEnhancementCreateFromBoost(scorch->ppSlots[0]);
    uiEnhancement* b = uiEnhancementCreateFromBoost(scorch->ppSlots[1]);
    // Asking for the text rebuilds each record and clears its stale mark; without this both would
    // still be stale from creation and the check after uiEnhancementSetPowerDirty would prove
    // nothing.
    uiEnhancementGetText(a);
    uiEnhancementGetText(b);
    EXPECT_EQ(a->stale + b->stale, 0);
    uiEnhancementSetPowerDirty(scorch);
    EXPECT_EQ(a->stale, 1);
    EXPECT_EQ(b->stale, 1);
    // Frees the two records along with their Boosts, so a and b are invalid afterwards.
    power_DestroyAllBoosts(scorch);
}

// The tooltip rules over a plain definition, with the interface's mouse and tooltips.
class DisplayRecordTooltip : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        toolTipsResetForTests();
        base.pchName = base.pchDisplayName = "Veraviri_Focus";
        base.eType = kPowerType_Boost;
        boost = boost_Create(&base, 0, nullptr, 9, 0, nullptr, 0, nullptr, 0);
        // The Boost also points to this record, and TearDown frees it through the Boost.
        record = uiEnhancementCreateFromBoost(boost);
    }
    void TearDown() override {
        // This fixture installs no free hook of its own, so the record is released by hand, and
        // before boost_Destroy because it is reached through the Boost.
        uiEnhancementFreeBoostDisplay(boost);
        boost_Destroy(boost);
        contextMenuResetForTests();
        toolTipsResetForTests();
        GameWindowsFixture::TearDown();
    }
    // One frame: the icon centred at (200, 200), 58 units square, with a drop of 30.
    void draw(int mx, int my, std::vector<MouseEvent> events = {}, bool allow = true) {
        // The mouse has to be placed before the draw, because uiEnhancementDraw decides on the
        // tooltip from the current mouse state.
        widgettest::mouseFrame(mx, my, std::move(events));
        uiEnhancementDraw(record, 200, 200, 1, 1, 1, kToolTipGameMenu, 3, allow, false, 30);
    }
    BasePower base{};
    Boost* boost = nullptr;
    uiEnhancement* record = nullptr;
};

TEST_F(DisplayRecordTooltip, HoverShowsItAtOnceARightClickOrAMenuRemovesItInTheSameFrame) {
    draw(200, 200);
    ASSERT_TRUE(record->tooltipShown);
    EXPECT_EQ(toolTipCurrent(), &record->tooltip);
    EXPECT_TRUE(toolTipShowing());
    ASSERT_NE(record->tooltip.key, nullptr);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // tooltip begins with the coloured title.
    EXPECT_EQ(std::string(record->tooltip.key).rfind("<color InfoBlue><b>Veraviri_Focus</b></color><p>", 0), 0u)
        << record->tooltip.key;
    EXPECT_TRUE(record->tooltip.flags & kToolTipVerbatim);  // already translated
    // The anchor drops by (30 - 20) units: the box is 171..229.
    EXPECT_FLOAT_EQ(record->tooltip.area[1], 181);
    // Half of 58 is 29, so the lower edge at 200 + 29 = 229 moves down by 10 to 239, just as the
    // upper edge moves from 171 to 181.
    EXPECT_FLOAT_EQ(record->tooltip.area[3], 239);

    // The mouse is still over the icon, so the click alone must remove the tooltip, its text and
    // its registration within this one draw.
    draw(200, 200, {widgettest::rightEvent(200, 200, kMouseClick)});
    EXPECT_FALSE(record->tooltipShown);
    EXPECT_EQ(record->tooltip.text, nullptr);
    EXPECT_EQ(toolTipCount(), 0);

    // The right click leaves no lasting block: the next frame without one shows the tooltip again.
    draw(200, 200);
    EXPECT_TRUE(record->tooltipShown);
    // The mouse stays on the icon here, so only the caller's flag can account for the removal.
    draw(200, 200, {}, false);  // the caller allows none
    EXPECT_EQ(toolTipCount(), 0);

    draw(200, 200);
    draw(10, 10);  // the mouse left: cleared
    EXPECT_FALSE(record->tooltipShown);
    EXPECT_EQ(record->tooltip.text, nullptr);

    // A context menu open in the game (a player exists) hides it too.
    const EntityServices saved = svcEntities();
    EntityServices e = saved;
    e.playerExists = [] { return true; };
    svcSetEntities(e);
    chartest::TestWorld world;
    entSetOwnPlayer(world.add());
    ContextMenu* menu = contextMenu_Create(nullptr);
    // The menu opens at (500, 500), well away from the icon, so its being open hides the tooltip
    // and not any overlap.
    contextMenu_setAlign(nullptr, menu, 500, 500, 2, 0);
    draw(200, 200);
    EXPECT_FALSE(record->tooltipShown) << "no tooltip while a context menu is open";
    // With the menu gone and the mouse unmoved, the tooltip has to come back on the next draw.
    contextMenuResetForTests();
    draw(200, 200);
    EXPECT_TRUE(record->tooltipShown);
    // The own player belongs to the local world, so it is cleared before that world is destroyed,
    // and the saved services are put back for later tests.
    entSetOwnPlayer(nullptr);
    svcSetEntities(saved);
}

}  // namespace
