// The crafting windows over invented recipes and concepts: the recipe window's mode, filters,
// tree order, coupon, count and requests with the close repeat; the reward mode's categories,
// slider levels, settling and ticket claims; the incarnate window's slots, tiers and single
// report; the concept grid and drags; the invention window's levels, slot row and drops; and
// the bits of commands 122-127, 129, 143, 148 and 192 against an independent writer.
#include "../protocol/gamecmdwriter.h"
#include "../widgets/widgetfixture.h"
#include "ownplayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/keybind.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/concept.h"
#include "character/genericinv.h"
#include "character/invention.h"
#include "character/powerdefs.h"
#include "character/rewardtoken.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "costume/reciperequest.h"
#include "economy/conceptinv.h"
#include "economy/econhooks.h"
#include "economy/incarnatewin.h"
#include "economy/inventwin.h"
#include "economy/invtypes.h"
#include "economy/recipedef.h"
#include "economy/recipetext.h"
#include "economy/recipewin.h"
#include "economy/rewardrecipes.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/tray.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/missionserver.h"
#include "support/packetcopy.h"
#include "system/error.h"
#include "ui/sprite.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "widgets/uitree.h"

namespace {

using namespace uitest;
using widgettest::leftEvent;
using widgettest::mouseFrame;

// The hooks of CraftWindows read and write this record. Tests set craftable, workshop, dragged and
// the tickets to steer the answers, and read lines, options, started and errors to see what the
// windows did. SetUp assigns a fresh one, so the defaults here are the state a test starts from.
struct Record {
    std::vector<std::string> lines;  // console lines
    std::vector<std::pair<int, int>> optionsSet;
    int options[128] = {};
    bool craftable = true;
    std::vector<const DetailRecipe*> workshop;  // the bases' list for any workshop
    TrayObj dragged{};
    bool dragging = false;
    std::vector<TrayObj> started;
    ArchitectInventory tickets;
    bool haveTickets = false;
    std::vector<std::string> errors;
};
Record& rec() {
    static Record r;
    return r;
}

// Builds a new array on each call. With an empty workshop nothing is pushed and the result is
// null, so callers have to take null as an empty list.
const DetailRecipe** workshopList() {
    const DetailRecipe** list = nullptr;
    for (const DetailRecipe* r : rec().workshop)
        eaPush(&list, r);
    return list;
}

class CraftWindows : public widgettest::GameWindowsFixture {
protected:
    Entity* me = nullptr;
    // The character of the own player, tied to it by player.take. It starts zeroed, with null
    // lists and no invention, and tests point those at objects of their own.
    Character c{};
    econtest::OwnPlayer player;
    GenericInvServices savedInv{};
    GameCmdServices savedGame{};
    std::vector<GenericInvItem*> items;

    void SetUp() override {
        GameWindowsFixture::SetUp();
        rec() = Record{};
        keybind_pushProfile(widgettest::consoleRecorder(&rec().lines));
        errorSetCallback([](const char* text) { rec().errors.emplace_back(text); });
        packetStartup(0);
        commNewInputPacket();
        entResetForTests();
        me = player.take(&c);
        EconomyHooks h;
        h.atlasTexture = &fakeArt;
        h.canCraft = [](const Character*, const DetailRecipe*, const GenericInvItem**, bool, bool,
                        int) { return rec().craftable; };
        // Looks in the same list that the workshop hooks hand out, so a recipe must be in
        // rec().workshop before it can be found by name.
        h.recipeFind = [](const char* name) -> const DetailRecipe* {
            for (const DetailRecipe* r : rec().workshop)
                if (std::string(r->pchName) == name) return r;
            return nullptr;
        };
        h.optionSet = [](int id, int value) {
            rec().optionsSet.emplace_back(id, value);
            if (id >= 0 && id < 128) rec().options[id] = value;
        };
        h.workshopRecipes = [](const char*) { return workshopList(); };
        h.trayDragged = []() -> const TrayObj* {
            return rec().dragging ? &rec().dragged : nullptr;
        };
        h.trayDragEnd = [] { rec().dragging = false; };
        h.trayObjStartDrag = [](int, const void* data, AtlasTex*, AtlasTex*, float) {
            rec().started.push_back(*static_cast<const TrayObj*>(data));
        };
        h.couponInUse = &recipeUseCoupon;
        h.awayFromStation = &recipeAwayFromStation;
        economySetHooks(h);
        RecipeHooks r;
        r.find = h.recipeFind;
        r.canCraft = [](const DetailRecipe*, const Character*) { return rec().craftable; };
        recipeSetHooks(r);
        savedInv = genericinv_Services();
        GenericInvServices inv = savedInv;
        inv.recipesForWorkshop = [](Entity*) { return workshopList(); };
        genericinv_SetServices(inv);
        savedGame = commGameCmdServices();
        GameCmdServices g = savedGame;
        g.playerArchitectInventory = []() -> ArchitectInventory* {
            return rec().haveTickets ? &rec().tickets : nullptr;
        };
        commSetGameCmdServices(g);
        UiFrontendHooks f = uiFrontendHooks();
        f.optionGet = [](int id) { return id >= 0 && id < 128 ? rec().options[id] : 0; };
        uiSetFrontendHooks(f);
        recipeWindowResetForTests();
        incarnateWindowResetForTests();
        conceptInventoryResetForTests();
        inventWindowResetForTests();
    }
    void TearDown() override {
        // The windows let go of their rows and trees before the lists, items and invention they
        // may refer to are destroyed.
        recipeWindowResetForTests();
        incarnateWindowResetForTests();
        conceptInventoryResetForTests();
        inventWindowResetForTests();
        recipeHoverFree();
        eaDestroy(&c.salvageInv);
        eaDestroy(&c.recipeInv);
        eaDestroy(&c.conceptInv);
        for (GenericInvItem* it : items)
            delete it;
        // invention_Cancel may already have set this pointer to null, as in the last test.
        if (c.invention) invention_Destroy(c.invention);
        c.invention = nullptr;
        for (Boost*& b : c.boosts) {
            boost_Destroy(b);
            b = nullptr;
        }
        dialogClearQueue(0);
        uiSetFrontendHooks(UiFrontendHooks{});
        commSetGameCmdServices(savedGame);
        genericinv_SetServices(savedInv);
        recipeSetHooks(RecipeHooks{});
        economySetHooks(EconomyHooks{});
        player.giveBack();
        entResetForTests();
        commNewInputPacket();
        errorSetCallback(nullptr);
        keybind_popProfile(widgettest::consoleRecorder(nullptr));
        GameWindowsFixture::TearDown();
    }
    GenericInvItem* hold(GenericInvItem*** list, void* def, int amount) {
        auto* it = new GenericInvItem{def, amount};
        items.push_back(it);
        eaPush(list, it);
        return it;
    }
    static void workshop(const char* name) { entCopyField(econPlayerWorkshop(), 32, name); }
    static char* econPlayerWorkshop() { return entPlayerPtr()->pl->workshop; }
    // The new input packet comes last, so commands sent while the window was being opened do not
    // count in the next expectSent.
    static void open(int id, float x, float y, float w, float h) {
        windowSetMode(id, kWdwOpen);
        windowState(id)->base.scale = 1;
        windowSetDims(id, x, y, w, h);
        commNewInputPacket();
    }
    // The input packet's bits since the last call, against those of the writer's commands.
    static void expectSent(const std::vector<gcw::Command>& expected) {
        // The whole packet is compared bit by bit, so an extra command fails as well as a wrong
        // field, and an empty list states that nothing was sent. The new packet at the end makes
        // the next call see later commands alone.
        Packet* want = pktCreate(__FILE__, __LINE__);
        gcw::write(want, expected, false);
        const Packet* got = commInputPacket();
        EXPECT_EQ(vtrtest::bitString(got, got->stream.bitLength),
                  vtrtest::bitString(want, want->stream.bitLength));
        pktFree(want);
        commNewInputPacket();
    }
};

// Sets the fields the tests sort and filter by and leaves the rest zero or null. The pointers are
// kept, not copied, and the name and display name share one text, so it has to outlive the recipe.
DetailRecipe makeRecipe(const char* name, int type, const char* tab, int id = 0) {
    DetailRecipe r{};
    r.id = id;
    r.pchName = name;
    r.pchDisplayName = name;
    r.pchDisplayTabName = tab;
    r.type = type;
    return r;
}

// ---- The recipe window ----

TEST(RecipeWindowMode, RewardStationsAreNamedByTheirWords) {
    // The word may stand at either end of the name and in any case, but its letters must be
    // together: HAM_Vendor counts and Ha_m does not. A null name reads as no reward station.
    const struct {
        const char* workshop;
        bool reward;
    } cases[] = {{"Worktable_Merit", true},
                 {"worktable_TICKET", true},
                 {"Worktable_Incarnate", true},
                 {"HAM_Vendor", true},
                 {"vampire_bench", true},
                 {"Worktable_Invention", false},
                 {"", false},
                 {nullptr, false},
                 {"Ha_m", false}};
    for (const auto& t : cases)
        EXPECT_EQ(recipeWorkshopIsReward(t.workshop), t.reward)
            << (t.workshop ? t.workshop : "null");
}

TEST_F(CraftWindows, HidingUnheldRecipesHidesOnlyAnUnheldDrop) {
    DetailRecipe drop = makeRecipe("Drop_A", kRecipeType_Drop, "TabA");
    DetailRecipe bench = makeRecipe("Bench_A", kRecipeType_Workshop, "TabA");
    DetailRecipe heldDrop = makeRecipe("Drop_B", kRecipeType_Drop, "TabA");
    hold(&c.recipeInv, &heldDrop, 1);
    // The unowned filter looks at the type and the number held: drop has none held and goes, bench
    // is no drop and stays, heldDrop has one and stays. The missing salvage filter follows the
    // craft check, here the craftable flag. With no bits set even an unheld drop passes.
    const struct {
        const DetailRecipe* recipe;
        int bits;
        bool craftable;
        bool listed;
    } cases[] = {
        {&drop, kRecipeFilterUnownedDrop, true, false},
        {&bench, kRecipeFilterUnownedDrop, true, true},
        {&heldDrop, kRecipeFilterUnownedDrop, true, true},
        {&drop, 0, true, true},
        {&bench, kRecipeFilterMissingSalvage, false, false},
        {&bench, kRecipeFilterMissingSalvage, true, true},
    };
    for (const auto& t : cases) {
        recipeSetFilterBits(t.bits);
        rec().craftable = t.craftable;
        EXPECT_EQ(recipeFilterPasses(t.recipe, &c), t.listed)
            << t.recipe->pchName << " bits " << t.bits;
    }
}

// Categories sort by tab name, so Aardvark precedes Zulu although it comes last in the list, and
// rows sort by name, Alpha before Zeta. Memorized recipes share one category, with their own tab
// as a level below it.
TEST_F(CraftWindows, TheTreeKeepsRowsFirstAndMemorizedLastAndDropsWhatLeftTheList) {
    DetailRecipe zeta = makeRecipe("Zeta", kRecipeType_Workshop, "Zulu", 1);
    DetailRecipe alpha = makeRecipe("Alpha", kRecipeType_Workshop, "Zulu", 2);
    DetailRecipe zz = makeRecipe("Mem", kRecipeType_Memorized, "Alpha", 3);
    DetailRecipe early = makeRecipe("Early", kRecipeType_Workshop, "Aardvark", 4);
    // "MemorizedString" would sort first by its text; it stays last.
    const DetailRecipe* list[] = {&zeta, &alpha, &zz, &early};
    recipeTreeRebuild(&c, list, 4);
    uiTreeNode* root = recipeTreeRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(eaSize(&root->children), 3);
    EXPECT_STREQ(recipeTreeKey(root->children[0]), "Aardvark");
    EXPECT_STREQ(recipeTreeKey(root->children[1]), "Zulu");
    EXPECT_STREQ(recipeTreeKey(root->children[2]), kRecipeMemorizedKey);
    uiTreeNode* zulu = root->children[1];
    ASSERT_EQ(eaSize(&zulu->children), 2);
    EXPECT_STREQ(recipeTreeRow(zulu->children[0])->recipe->pchName, "Alpha");
    EXPECT_STREQ(recipeTreeRow(zulu->children[1])->recipe->pchName, "Zeta");
    uiTreeNode* memorized = root->children[2];
    ASSERT_EQ(eaSize(&memorized->children), 1);
    EXPECT_STREQ(recipeTreeKey(memorized->children[0]), "Alpha");
    ASSERT_EQ(recipeTabCount(), 4);
    EXPECT_STREQ(recipeTabKey(0), kRecipeAllKey);
    EXPECT_STREQ(recipeTabKey(3), kRecipeMemorizedKey);

    // A row kept by its name keeps its record; what left the list goes with its category.
    RecipeRowText* kept = recipeTreeRow(zulu->children[1]);
    const DetailRecipe* fewer[] = {&zeta};
    // The rebuild has to reuse the record of a recipe that is still listed, as the same pointer is
    // expected afterwards, and mark it dirty so that its text is made anew.
    recipeTreeRebuild(&c, fewer, 1);
    root = recipeTreeRoot();
    ASSERT_EQ(eaSize(&root->children), 1);
    EXPECT_STREQ(recipeTreeKey(root->children[0]), "Zulu");
    ASSERT_EQ(eaSize(&root->children[0]->children), 1);
    EXPECT_EQ(recipeTreeRow(root->children[0]->children[0]), kept);
    EXPECT_TRUE(kept->dirty);
}

TEST_F(CraftWindows, CreateSendsLevel255WithTheCouponAndBuyAndDeleteSendTheirNames) {
    DetailRecipe bench = makeRecipe("Bench_A", kRecipeType_Workshop, "TabA");
    bench.buyFromVendor = 100;
    rec().workshop = {&bench};
    c.recipeCapacity = 10;
    recipeSetCoupon(true);
    EXPECT_TRUE(recipeCreate(&bench, &c));
    // This create goes out with 255 as its level, and the last 1 is the coupon flag set above.
    expectSent(
        {{CLIENTINP_WORKSHOP_CREATE, {gcw::str("Bench_A"), gcw::pack(1, 255), gcw::pack(1, 1)}}});
    rec().craftable = false;
    EXPECT_FALSE(recipeCreate(&bench, &c));
    expectSent({});

    RecipeRowText row{};
    row.recipe = &bench;
    EXPECT_TRUE(recipeBuyRow(&row, &c));
    EXPECT_TRUE(row.dirty);
    expectSent({{CLIENTINP_BUY_RECIPE, {gcw::str("Bench_A")}}});

    // Asked first; the prompt's option deletes at once.
    recipeDelete(&bench);
    EXPECT_TRUE(recipeDeleteQueued());
    expectSent({});
    // Drops the question unanswered, so the command checked below comes from the second
    // recipeDelete, which skips the prompt.
    dialogClearQueue(0);
    rec().options[kOptionHidePromptDeleteRecipe] = 1;
    recipeDelete(&bench);
    expectSent({{CLIENTINP_DELETE_RECIPE, {gcw::str("Bench_A"), gcw::pack(1, 1)}}});
}

TEST_F(CraftWindows, TheCreateButtonShowsForWorkshopAndMemorizedAndHeldDrops) {
    DetailRecipe r = makeRecipe("R", kRecipeType_Workshop, "T");
    RecipeRowText row{};
    row.recipe = &r;
    const struct {
        int type, held;
        bool shown;
    } cases[] = {{kRecipeType_Workshop, 0, true},
                 {kRecipeType_Memorized, 0, true},
                 {kRecipeType_Drop, 0, false},
                 {kRecipeType_Drop, 1, true}};
    for (const auto& t : cases) {
        r.type = t.type;
        row.held = t.held;
        EXPECT_EQ(recipeCreateShown(&row), t.shown) << t.type << "/" << t.held;
    }
}

TEST_F(CraftWindows, TheCloseRequestGoesOnceThenEvery20FramesWhileTheStationIsNamed) {
    int sent = 0;
    auto frame = [&](const char* name) {
        commNewInputPacket();
        recipeWindowHiddenFrame(kWdwClosed, name);
        sent += commInputPacket()->stream.bitLength > 0;
    };
    frame("Worktable_Invention");
    EXPECT_EQ(sent, 1);
    // The first frame has sent at once. The next 20 wait, and the one after them sends again. With
    // an empty name nothing goes out however long it lasts, and the first named frame after that
    // sends without a wait.
    for (int i = 0; i < 20; ++i)
        frame("Worktable_Invention");
    EXPECT_EQ(sent, 1);
    frame("Worktable_Invention");  // 20 frames waited
    EXPECT_EQ(sent, 2);
    for (int i = 0; i < 40; ++i)
        frame("");  // the server cleared the name
    EXPECT_EQ(sent, 2);
    commNewInputPacket();
    recipeWindowHiddenFrame(kWdwClosed, "Worktable_Invention");
    expectSent({{CLIENTINP_WORKSHOP_CLOSE, {}}});
}

TEST_F(CraftWindows, TheCountTurnsRedAtCapacityAndNoCouponMeansNoBox) {
    // Red begins where the total equals the capacity, not above it: 9 of 10 is white, 10 of 10 is
    // red. A capacity of 0 is full from the start.
    const struct {
        int total, capacity;
        uint32_t colour;
    } cases[] = {
        {9, 10, 0xFFFFFFFFu}, {10, 10, 0xFF0000FFu}, {11, 10, 0xFF0000FFu}, {0, 0, 0xFF0000FFu}};
    for (const auto& t : cases)
        EXPECT_EQ(recipeCountColour(t.total, t.capacity), t.colour) << t.total;

    workshop("Worktable_Invention");
    c.recipeUsed = c.recipeCapacity = 10;
    recipeSetCoupon(true);
    open(kRecipeWindow, 100, 100, 600, 400);
    // The pointer at 0, 0 lies outside the window, which starts at 100, 100, so this frame has no
    // hover or click.
    mouseFrame(0, 0);
    recipesWindow();
    // The flag was set while c.salvageInv held no coupon, and drawing the window takes it back.
    // Otherwise a create would go out with a coupon the player does not have.
    EXPECT_FALSE(recipeUseCoupon());
    bool red = false, box = false;
    for (const PrintedText& p : artBook().printed) {
        red = red || (p.text == "10/10" && p.top == 0xFF0000FFu);
        box = box || p.text == "UseCouponString";
    }
    EXPECT_TRUE(red);
    EXPECT_FALSE(box);
    EXPECT_EQ(rec().lines, (std::vector<std::string>{"emote invent"}));

    // With a coupon held the box is drawn and keeps its flag.
    Salvage coupon{};
    coupon.pchName = kRecipeCouponSalvage;
    hold(&c.salvageInv, &coupon, 1);
    recipeSetCoupon(true);
    artBook().printed.clear();
    mouseFrame(0, 0);
    recipesWindow();
    EXPECT_TRUE(recipeUseCoupon());
}

TEST_F(CraftWindows, FiltersAreKeptInTheOptionsOfThePlace) {
    workshop("Worktable_Invention");
    // With a workshop named, the window reads the options kept for the bench, and recipeFilterSave
    // writes to the same ones. The new filter leaves a refresh pending, because the tree was built
    // under the old one.
    rec().options[kOptionRecipeHideMissingPartsBench] = 1;
    open(kRecipeWindow, 100, 100, 600, 400);
    mouseFrame(0, 0);
    recipesWindow();
    EXPECT_EQ(recipeFilterBits(), kRecipeFilterMissingSalvage);
    recipeFilterSave(false, true);
    EXPECT_EQ(recipeFilterBits(), kRecipeFilterUnownedDrop);
    EXPECT_EQ(rec().options[kOptionRecipeHideMissingPartsBench], 0);
    EXPECT_EQ(rec().options[kOptionRecipeHideUnownedBench], 1);
    EXPECT_EQ(rec().options[kOptionRecipeHideUnowned], 0);  // away's stay as they were
    EXPECT_TRUE(recipeWindowRefreshPending());
}

TEST_F(CraftWindows, TheCraftingTreeDrawsItsCategoriesAndAnExpandedRow) {
    DetailRecipe bench = makeRecipe("Bench_Veraviri", kRecipeType_Workshop, "Veraviri", 1);
    bench.buyFromVendor = 500;
    bench.level = 10;
    bench.rarity = kRecipeRarity_Uncommon;
    DetailRecipe drop = makeRecipe("Drop_Padrovi", kRecipeType_Drop, "Padrovi", 2);
    rec().workshop = {&bench, &drop};
    c.influence = 1000;
    c.recipeUsed = 3;
    c.recipeCapacity = 10;
    workshop("Worktable_Invention");
    open(kRecipeWindow, 100, 100, 600, 400);
    // The first draw builds the tree. Its nodes do not exist before that, so they are opened
    // afterwards and a second draw is the one compared.
    mouseFrame(0, 0);
    recipesWindow();
    // Open the first category, then its row.
    uiTreeNode* root = recipeTreeRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(eaSize(&root->children), 2);
    root->children[1]->flags |= kTreeExpanded;
    root->children[1]->children[0]->flags |= kTreeExpanded;
    // The first draw measured these nodes while they were closed. A height of -1 drops that
    // measure, and the dirty flag has the row's text made anew.
    root->height = root->children[1]->height = -1;
    recipeTreeRow(root->children[1]->children[0])->dirty = true;
    spriteListReset();
    artBook().printed.clear();
    mouseFrame(0, 0);
    recipesWindow();
    expectSpriteGolden("economy_recipe_window.txt");
    bool create = false, buy = false;
    for (const PrintedText& p : artBook().printed) {
        create = create || p.text == "CreateString";
        buy = buy || p.text == "BuyString";
    }
    EXPECT_TRUE(create);
    EXPECT_TRUE(buy);
}

// ---- Reward recipes ----

TEST(RewardSlider, TheRangeFollowsTheLevelIndexAndPositionsSnapToLevels) {
    // The range is the level index plus 1, at most 47, and the last level is the range plus 3:
    // index 10 gives 11 and levels 1 to 14, index 49 gives 47 and levels 1 to 50. Slider positions
    // run from -1 to 1 over those levels.
    const struct {
        int index, range, first, last;
    } cases[] = {{10, 11, 1, 14}, {0, 1, 1, 4}, {46, 47, 1, 50}, {47, 47, 1, 50}, {49, 47, 1, 50}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.index);
        EXPECT_EQ(rewardSliderRange(t.index), t.range);
        EXPECT_EQ(rewardSliderLevel(-1, t.range), t.first);
        EXPECT_EQ(rewardSliderLevel(1, t.range), t.last);
        // Snapping a level to a position and reading it back has to give the same level, or a
        // settled slider would stand for a neighbouring one.
        for (int level = t.first; level <= t.last; ++level)
            EXPECT_EQ(rewardSliderLevel(rewardSliderSnap(level, t.range), t.range), level);
    }
}

TEST(RewardLevels, ALevelledRecipeListsOnlyAtItsLevelUnlessFixed) {
    DetailRecipe r{};
    const struct {
        // Without the fixed flag, level 25 lists at 25 alone. With it the range decides instead:
        // 10 to 30 admits 12 but not 9 or 31. Level 0 is tied to no level, yet a minimum still
        // holds, so 19 fails against 20. A maximum of 0 sets no limit, as the case at 50 shows.
        int level, min, max;
        uint32_t flags;
        int chosen;
        bool listed;
    } cases[] = {
        {25, 0, 0, 0, 25, true},
        {25, 0, 0, 0, 24, false},
        {25, 0, 0, 0, 26, false},
        {25, 10, 30, kRecipeFlag_FixedLevel, 12, true},
        {25, 10, 30, kRecipeFlag_FixedLevel, 9, false},
        {25, 10, 30, kRecipeFlag_FixedLevel, 31, false},
        {0, 0, 0, 0, 50, true},
        {0, 20, 0, 0, 19, false},
    };
    for (const auto& t : cases) {
        r.level = t.level, r.levelMin = t.min, r.levelMax = t.max, r.flags = t.flags;
        EXPECT_EQ(rewardLevelPasses(&r, t.chosen), t.listed) << t.level << " at " << t.chosen;
    }
}

TEST_F(CraftWindows, TabNamesSplitAtTheBarIntoCategoriesIgnoringBlanksAndCase) {
    rewardTreeFree();
    // The call returns the innermost category and makes those missing on the way. The second call
    // finds the same node, and the names keep the spelling that came first.
    RewardCategory* inner = rewardCategoryForPath("Merits | Armour");
    EXPECT_EQ(rewardCategoryForPath("merits|ARMOUR"), inner);
    RewardCategory* root = rewardTreeRoot();
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children[0]->name, "Merits");
    ASSERT_EQ(root->children[0]->children.size(), 1u);
    EXPECT_EQ(inner->name, "Armour");
    EXPECT_EQ(inner->parent, root->children[0]);

    DetailRecipe a = makeRecipe("A", kRecipeType_Workshop, "Zeta | Blue");
    DetailRecipe b = makeRecipe("B", kRecipeType_Workshop, "alpha");
    rewardSetLevel(25);
    a.level = 25;
    b.level = 30;  // another level: no row, its category goes
    const DetailRecipe* list[] = {&a, &b};
    workshop("Worktable_Merit");
    // The rebuild also removes Merits and Armour, which have no rows. The root stays the same
    // object, so the pointer taken above still serves.
    rewardTreeRebuild(&c, list, 2);
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children[0]->name, "Zeta");
    EXPECT_EQ(rewardRowTotal(), 1);
}

TEST_F(CraftWindows, ANewLevelEmptiesTheListUntilTheSliderRestsFor50Frames) {
    // The row is put in by hand so that there is something to empty. The tree takes it over, so
    // the test does not delete it, and cat is not used again once the first rewardDebounce has
    // run.
    RewardCategory* cat = rewardCategoryForPath("Tab");
    cat->rows.push_back(new RecipeRowText{});
    rewardDebounce(10);  // first seen
    EXPECT_EQ(rewardRowTotal(), 0);
    EXPECT_EQ(rewardDebounceCountdown(), kRewardDebounceFrames);
    int frames = 0;
    // Counts the calls that answer false: of a wait of 50, 49 do and the 50th returns true. The
    // bound of 100 ends the loop if the slider does not settle.
    while (!rewardDebounce(10) && frames < 100)
        ++frames;
    EXPECT_EQ(frames, kRewardDebounceFrames - 1);
    // Moved again half-way: the count starts over.
    rewardDebounce(11);
    for (int i = 0; i < 25; ++i)
        EXPECT_FALSE(rewardDebounce(11));
    rewardDebounce(12);
    EXPECT_EQ(rewardDebounceCountdown(), kRewardDebounceFrames);
}

TEST_F(CraftWindows, TicketClaimsTakeOnlyOneToWhatIsWaitingAndOnceUntilTheServerAnswers) {
    rec().haveTickets = true;
    rec().tickets.ticketsToClaim = 4;
    // Four tickets wait, so 0 and -3 are below the range and 5 is above it. Text without a number
    // claims nothing. 99999999999 does not fit in 32 bits and must be refused, not wrapped into
    // some smaller count.
    const struct {
        const char* text;
        bool claimed;
    } refused[] = {{"0", false},   {"-3", false}, {"5", false},
                   {"abc", false}, {"", false},   {"99999999999", false}};
    for (const auto& t : refused)
        EXPECT_EQ(rewardClaimText(t.text), t.claimed) << t.text;
    EXPECT_TRUE(rec().lines.empty());
    // Leading blanks are skipped, and the number alone goes into the console line. From here
    // further claims are refused until the pending flag is cleared.
    EXPECT_TRUE(rewardClaimText("  4"));
    EXPECT_TRUE(rewardClaimPending());
    EXPECT_TRUE(rewardTicketsBlocked());
    EXPECT_FALSE(rewardClaimText("1"));  // pending
    EXPECT_EQ(rec().lines, (std::vector<std::string>{"architect_claim_tickets 4"}));
    // Without ticket data nothing is waiting and the panel is blocked.
    rewardSetClaimPending(false);
    // The flag was cleared first, so the refusal below comes from the absent inventory and not
    // from the earlier claim.
    rec().haveTickets = false;
    EXPECT_EQ(rewardTicketsToClaim(), 0);
    EXPECT_TRUE(rewardTicketsBlocked());
    EXPECT_FALSE(rewardClaimText("1"));
}

TEST_F(CraftWindows, AnArchitectPurchaseBlocksFurtherOnesAndBuySends127AtTheChosenLevel) {
    DetailRecipe r = makeRecipe("Arch_Ticket", kRecipeType_Workshop, "T");
    const char* tables[] = {"Architect.Tickets", nullptr};
    // The name of the reward table makes this an architect recipe, and buying one sets the same
    // pending flag as a ticket claim.
    eaPush(&r.ppchReward, tables[0]);
    rec().workshop = {&r};
    rec().haveTickets = true;
    EXPECT_TRUE(rewardIsArchitect(&r));
    rewardSetLevel(14);
    EXPECT_TRUE(rewardBuy(&r, &c));
    EXPECT_TRUE(rewardClaimPending());
    expectSent({{CLIENTINP_WORKSHOP_CREATE, {gcw::str("Arch_Ticket"), gcw::au(14), gcw::au(0)}}});
    eaDestroy(&r.ppchReward);
}

TEST_F(CraftWindows, TheTicketPanelShowsItsCountsAndBlocksWhileAClaimIsPending) {
    Salvage ticket{};
    ticket.pchName = kTicketSalvage;
    hold(&c.salvageInv, &ticket, 3);
    rec().haveTickets = true;
    rec().tickets.ticketsToClaim = 6;
    workshop("Worktable_Ticket");
    open(kRecipeWindow, 100, 100, 600, 400);
    mouseFrame(0, 0);
    recipesWindow();
    spriteListReset();
    artBook().printed.clear();
    mouseFrame(0, 0);
    recipesWindow();
    expectSpriteGolden("economy_reward_tickets.txt");
    // Gives 0 for a text that was not printed. None of the expected colours is 0, so a missing
    // text fails as well.
    const auto colourOf = [](const std::string& text) {
        for (const PrintedText& p : artBook().printed)
            if (p.text == text) return p.top;
        return 0u;
    };
    EXPECT_EQ(colourOf("3"), 0xDDFFDDFFu);
    EXPECT_EQ(colourOf("6"), 0xDDFFDDFFu);
    EXPECT_EQ(colourOf("TicketsToClaimString"), 0xFFFFFFFFu);
    rewardSetClaimPending(true);
    artBook().printed.clear();
    mouseFrame(0, 0);
    recipesWindow();
    EXPECT_EQ(colourOf("6"), 0x88AA88FFu);
    EXPECT_EQ(colourOf("TicketsToClaimString"), 0xA0A0A0FFu);
    // The server's new count ends the wait.
    rec().tickets.ticketsToClaim = 0;
    mouseFrame(0, 0);
    recipesWindow();
    EXPECT_FALSE(rewardClaimPending());
}

// Level index 10 gives a slider range of 11, whose last level is 14, so the window starts at the
// top of the slider. The bench option was on and is written back as 0, so the filter is not merely
// ignored during the visit.
TEST_F(CraftWindows, OpeningARewardStationLeavesTheUnownedOptionUnchecked) {
    rec().options[kOptionRecipeHideUnownedBench] = 1;
    c.level = 10;
    workshop("Worktable_Merit");
    open(kRecipeWindow, 100, 100, 600, 400);
    mouseFrame(0, 0);
    recipesWindow();
    EXPECT_EQ(rec().options[kOptionRecipeHideUnownedBench], 0);
    EXPECT_EQ(recipeFilterBits() & kRecipeFilterUnownedDrop, 0);
    EXPECT_EQ(rewardLevel(), 14);
}

// ---- The incarnate window ----

TEST(IncarnateSlots, BoxesAndBarsFollowTheStateTable) {
    // Unlocked slots take their own colour, full for the border and with alpha 7F or 33 for the
    // fill. Locked ones are grey with a bar, and their border is dimmer at 0.5 than at 37.5. Fill
    // and bar dim with it when the slot is not selected.
    const uint32_t c = 0x336699FFu;
    const struct {
        bool unlocked, selected;
        float progress;
        uint32_t fill, border;
        bool bar;
        uint32_t barFill;
    } cases[] = {
        {true, true, 0, 0x3366997Fu, c, false, 0},
        {true, false, 0, 0x33669933u, c, false, 0},
        {false, true, 37.5f, 0x55555555u, 0x99999999u, true, 0x00000099u},
        {false, false, 37.5f, 0x00000099u, 0x99999999u, true, 0x00000099u},
        {false, true, 0.5f, 0x55555555u, 0x66666666u, true, 0x00000099u},
        {false, false, 0.5f, 0x00000066u, 0x66666666u, true, 0x00000066u},
    };
    for (const auto& t : cases) {
        const IncarnateSlotLook l = incarnateSlotLook(t.unlocked, t.selected, t.progress, c);
        SCOPED_TRACE(std::to_string(t.unlocked) + std::to_string(t.selected) + " " +
                     std::to_string(t.progress));
        EXPECT_EQ(l.fill, t.fill);
        EXPECT_EQ(l.border, t.border);
        EXPECT_EQ(l.bar, t.bar);
        if (t.bar) {
            EXPECT_EQ(l.barFill, t.barFill);
        }
    }
    // The text drops the fraction, while the bar takes the exact share: 200 * 37.5 / 100 = 75.
    // Past 100 percent it stops at the full width.
    EXPECT_EQ(incarnateProgressText(37.5f), "37%");
    EXPECT_FLOAT_EQ(incarnateBarFill(200, 37.5f), 75);
    EXPECT_FLOAT_EQ(incarnateBarFill(200, 150), 200);
    // Omega on top, centred; Alpha at the bottom; Mind left and Vitae right of row 1.
    float x = 0, y = 0, w = 0, h = 0;
    // The two columns start at 20 and 230, and the single box on top at 125, half-way between. Row
    // 1 lies one box height and 5 more below the top row.
    incarnateSlotBox(9, 700, 345, 1, &x, &y, &w, &h);
    EXPECT_FLOAT_EQ(w, 200);
    EXPECT_FLOAT_EQ(y, 10);
    EXPECT_FLOAT_EQ(x, 125);
    incarnateSlotBox(7, 700, 345, 1, &x, &y, &w, &h);
    EXPECT_FLOAT_EQ(x, 20);
    EXPECT_FLOAT_EQ(y, 10 + h + 5);
    incarnateSlotBox(8, 700, 345, 1, &x, &y, &w, &h);
    EXPECT_FLOAT_EQ(x, 230);
    EXPECT_EQ(incarnateSlotPlace(0).row, 5);
    EXPECT_STREQ(incarnateSlotNameKey(9), "IncarnateOmegaSlotName");
    EXPECT_EQ(incarnateSlotNameKey(10), nullptr);
}

TEST_F(CraftWindows, AWorkshopWithoutIncarnatesIsReportedOnceNotEveryFrame) {
    open(kIncarnateWindow, 50, 50, 700, 345);
    // The workshop is empty, so there is no incarnate recipe to show. The first report must hold
    // back the rest, or the error would come again with every frame drawn.
    for (int i = 0; i < 5; ++i) {
        mouseFrame(0, 0);
        incarnateWindow();
    }
    EXPECT_EQ(incarnateReportCount(), 1);
    ASSERT_EQ(rec().errors.size(), 1u);
    EXPECT_NE(rec().errors[0].find("No Incarnates found"), std::string::npos);
}

TEST_F(CraftWindows, IncarnateRecipesFormATreeWithTheConversionTabAtDepthFour) {
    // The bar splits a tab into levels. Alpha|Cardiac has two and goes to the creation tab;
    // Convert|A|B|C has four and goes to the conversion tab.
    DetailRecipe a = makeRecipe("Alpha_Core_1", kRecipeType_Workshop, "Alpha|Cardiac");
    DetailRecipe b = makeRecipe("Alpha_Core_2", kRecipeType_Workshop, "Alpha|Cardiac");
    DetailRecipe conv = makeRecipe("Convert", kRecipeType_Workshop, "Convert|A|B|C");
    a.level = 1, b.level = 2;
    a.pchIncarnateReward = "Incarnate.Alpha.Core1";
    b.pchIncarnateReward = "Incarnate.Alpha.Core2";
    rec().workshop = {&a, &b, &conv};
    ASSERT_TRUE(incarnateTreeBuild());
    const std::vector<IncarnateNode*> creation = incarnateTabNodes(false);
    const std::vector<IncarnateNode*> conversion = incarnateTabNodes(true);
    ASSERT_EQ(creation.size(), 1u);
    ASSERT_EQ(conversion.size(), 1u);
    EXPECT_EQ(creation[0]->name, "Alpha");
    EXPECT_EQ(conversion[0]->name, "Convert");
    // The two recipes under Cardiac form a group each. The player owns neither reward, so the
    // highest owned tier is 0.
    const std::vector<IncarnateGroup> groups = incarnateGroups(creation[0]->children[0]);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].tier, 1);
    EXPECT_EQ(incarnateHighestOwnedTier(groups, me), 0);

    // Selecting another row at a level closes the previous one's branch.
    IncarnateNode* root = incarnateTreeRoot();
    incarnateTreeSelect(root, 0);
    incarnateTreeSelect(root->children[0], 0);
    incarnateTreeSelect(root, 1);
    EXPECT_EQ(root->children[0]->selected, -1);
    EXPECT_EQ(root->selected, 1);
}

TEST(IncarnateTiers, PositionsTintsAndGlowsFollowTheTiers) {
    // The places are shares of the width, laid out evenly about 0.5. Tier 5 has no layout and
    // gives an empty list, so a caller must not index it unchecked.
    EXPECT_EQ(incarnateTierPositions(3), (std::vector<float>{0.2f, 0.38f, 0.62f, 0.8f}));
    EXPECT_EQ(incarnateTierPositions(1), (std::vector<float>{0.5f}));
    EXPECT_TRUE(incarnateTierPositions(5).empty());
    EXPECT_FLOAT_EQ(incarnateTierTreeWidth(400, 1), 400.0f * 400 / 300);
    EXPECT_EQ(incarnateIconTint(true, 0, 4), 0xFFFFFFFFu);
    EXPECT_EQ(incarnateIconTint(false, 3, 3), 0xFFFFFF99u);
    EXPECT_EQ(incarnateIconTint(false, 2, 3), 0xFFFFFF55u);
    EXPECT_EQ(incarnateGlowPhase(10, 1), 10);
    EXPECT_EQ(incarnateGlowPhase(10, 2), 5);
    EXPECT_EQ(incarnateGlowPhase(10, 3), 0);
    EXPECT_NEAR(incarnateGlowSize(15, 1), 0.25f, 1e-5f);
}

TEST_F(CraftWindows, EquipSendsItsLineAndAnAbilityNotInTheSlotIsNotUnequipped) {
    BasePower p{};
    p.pchName = "Radial_Veraviri";
    // Equipping writes a console line and fills no slot here, so the unequip right after does not
    // find the ability and is refused. Slot 10 is past Omega, which has index 9. Refused calls add
    // no line, which leaves the two expected below.
    EXPECT_TRUE(incarnateEquip(0, &p));
    EXPECT_FALSE(incarnateUnequip(0, &p));
    EXPECT_FALSE(incarnateEquip(10, &p));
    EXPECT_TRUE(incarnateListDoubleClick(9, &p));
    EXPECT_EQ(rec().lines, (std::vector<std::string>{"incarnate_equip Alpha Radial_Veraviri",
                                                     "incarnate_equip Omega Radial_Veraviri"}));
}

TEST_F(CraftWindows, IncarnateCreateSends192WithTheRecipeNameAfterTheCraftCheck) {
    DetailRecipe r = makeRecipe("Alpha_Core_1", kRecipeType_Workshop, "Alpha|Cardiac");
    rec().workshop = {&r};
    // The coupon is switched on to show that it does not go into this command, unlike the recipe
    // window's create: the recipe name is all it carries.
    recipeSetCoupon(true);
    EXPECT_TRUE(incarnateCreate(&r, &c));
    expectSent({{CLIENTINP_INCARNATE_CREATE, {gcw::str("Alpha_Core_1")}}});
    rec().craftable = false;
    EXPECT_FALSE(incarnateCreate(&r, &c));
    expectSent({});
}

// ---- Concepts ----

TEST(ConceptGrid, ColumnsAreAtLeastOneAndAWideConceptStartsTheNextRow) {
    // Columns are whole cells in the width: 150 / 48 gives 3. A width too small for one cell, even
    // a negative one, still gives 1, and so does a cell of 0, which must not be divided by.
    const struct {
        float width, cell;
        int columns;
    } widths[] = {{150, 48, 3}, {53, 48, 0 + 1}, {5, 48, 1}, {0, 48, 1}, {-40, 48, 1}, {300, 0, 1}};
    for (const auto& t : widths)
        EXPECT_EQ(conceptGridColumns(t.width, t.cell, 1), t.columns) << t.width;
    // Usage is the number of cells a concept covers. In the fourth grid the first covers cells 0
    // to 2 and ends in row 1, so the second starts at cell 4, the head of row 2. It covers 4 to 6
    // and ends in row 3, which makes four rows.
    const struct {
        std::vector<int> usage;
        int columns;
        std::vector<int> places;
        int rows;
    } grids[] = {
        {{1, 1, 2}, 3, {0, 1, 3}, 2},  // one free cell: the wide one starts row 1
        {{2, 1, 2}, 3, {0, 2, 3}, 2},
        {{1, 1, 1}, 3, {0, 1, 2}, 1},
        {{3, 3}, 2, {0, 4}, 4},  // wider than a row: each starts a row and runs on
        {{1, 2}, 0, {0, 1}, 3},  // no columns reads as one
        {{}, 3, {}, 0},
    };
    for (const auto& g : grids) {
        EXPECT_EQ(conceptGridPlaces(g.usage, g.columns), g.places);
        EXPECT_EQ(conceptGridRows(g.usage, g.columns), g.rows);
    }
}

class InventionWindows : public CraftWindows {
protected:
    BasePower enhancement{};
    ConceptDef wide{}, narrow{};
    ConceptAttribModGroup damage{};
    ConceptAttribModGroup* groups[2] = {&damage, nullptr};
    void SetUp() override {
        CraftWindows::SetUp();
        enhancement.pchName = enhancement.pchFullName = "Boosts.Veraviri";
        // The boost sits at place 3, and inventorySlot below names the same place. The invented
        // enhancement is reached through that number, so the two must change together.
        c.boosts[3] = boost_Create(&enhancement, 3, nullptr, 10, 0, nullptr, 0, nullptr, 0);
        c.invention = invention_Create();
        c.invention->state = kInventionState_Invent;
        c.invention->inventorySlot = 3;
        damage.pchName = "Damage";
        wide.iSlotUsage = 2;
        narrow.iSlotUsage = 1;
    }
    // The item belongs to the calling test, which deletes it and destroys the slot's array before
    // it ends, so TearDown's invention_Destroy meets no item that is gone.
    ConceptItem* slotted(int slot, ConceptDef* def, int state) {
        auto* item = new ConceptItem{def, {1, 0, 0, 0}};
        eaPush(&c.invention->slots[slot].ppConcepts, item);
        c.invention->slots[slot].state = state;
        return item;
    }
};

TEST_F(InventionWindows, OnlyAConceptOfTheInventedVariablesIsLitAndDragged) {
    // A concept fits when one of its groups has the name of a variable of the invented
    // enhancement. Here that is Var_Stun_Duration, so fits passes and other, with
    // Var_Taunt_Duration, does not.
    PowerVar stun{"Var_Stun_Duration", 0, -2, 4};
    eaPush(&enhancement.ppVars, &stun);
    ConceptAttribModGroup taunt{"Var_Taunt_Duration", 0, 1, 0},
        stunGroup{"Var_Stun_Duration", 0, 1, 0};
    ConceptDef fits{}, other{};
    fits.iSlotUsage = other.iSlotUsage = 1;
    eaPush(&fits.ppAttribModGroups, &stunGroup);
    eaPush(&other.ppAttribModGroups, &taunt);
    ConceptItem a{&fits, {1.5f, 0, 0, 0}}, b{&other, {2.5f, 0, 0, 0}};
    GenericInvItem* ia = hold(&c.conceptInv, &a, 2);
    GenericInvItem* ib = hold(&c.conceptInv, &b, 1);
    EXPECT_TRUE(conceptFitsInvention(&c, ia));
    EXPECT_FALSE(conceptFitsInvention(&c, ib));
    c.invention->state = kInventionState_None;  // no invention: everything fits
    EXPECT_TRUE(conceptFitsInvention(&c, ib));
    c.invention->state = kInventionState_Invent;

    open(kWindowConceptInv, 100, 100, 250, 300);
    mouseFrame(0, 0);
    conceptInventoryWindow();
    spriteListReset();
    artBook().printed.clear();
    mouseFrame(0, 0);
    conceptInventoryWindow();
    expectSpriteGolden("economy_concept_window.txt");
    const auto list = drawn();
    const Drawn* lit = findDrawn(list, "E_POG_STUN_DURATION");
    const Drawn* dark = findDrawn(list, "E_POG_TAUNT_DURATION");
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(lit->rgba[0], 0xFFFFFFFFu);
    EXPECT_EQ(dark->rgba[0], 0x444444FFu);
    // A drag on the dark one starts nothing; on the lit one it carries its inventory slot.
    const float darkX = dark->x + 4, darkY = dark->y + 4, litX = lit->x + 4, litY = lit->y + 4;
    mouseFrame(int(darkX), int(darkY), {leftEvent(int(darkX), int(darkY), kMouseDrag)}, true);
    conceptInventoryWindow();
    EXPECT_TRUE(rec().started.empty());
    mouseFrame(int(litX), int(litY), {leftEvent(int(litX), int(litY), kMouseDrag)}, true);
    conceptInventoryWindow();
    ASSERT_EQ(rec().started.size(), 1u);
    EXPECT_EQ(rec().started[0].type, kTrayObjConcept);
    EXPECT_EQ(rec().started[0].itemIndex, 0);
    eaDestroy(&fits.ppAttribModGroups);
    eaDestroy(&other.ppAttribModGroups);
    // This array points at stun, a local of the test, while enhancement lives on into TearDown, so
    // the array goes before the local does.
    eaDestroy(&enhancement.ppVars);
}

TEST_F(InventionWindows, LevelEntriesShowTheAdjustmentBySign) {
    // The index starts at 0 and the level shown at 1. The adjustment is the second argument less
    // the index: 20 - 0 is +20 and 20 - 21 is -1. A plus sign comes with positive values, so the
    // even case reads 0.00.
    const struct {
        int j;
        const char* starts;
    } cases[] = {{0, "1 (+20.00 "}, {20, "21 (0.00 "}, {21, "22 (-1.00 "}, {49, "50 (-29.00 "}};
    for (const auto& t : cases)
        EXPECT_EQ(inventLevelEntry(t.j, 20).rfind(t.starts, 0), 0u) << inventLevelEntry(t.j, 20);
    EXPECT_EQ(inventSlotNumberArt(9), "tray_ring_number_0.tga");
    EXPECT_EQ(inventSlotNumberArt(0), "tray_ring_number_1.tga");
}

TEST_F(InventionWindows, AWideConceptShiftsTheNextSlotAndTheTenthRecordIsNotDrawn) {
    // The wide concept covers cells 0 and 1, so every later slot moves one cell right and slot 8
    // lands on cell 9, the last of ten. Slot 9 has no cell left and gets -1.
    slotted(0, &wide, kInventionSlot_Slotted);
    const std::vector<int> positions = inventSlotPositions(c.invention);
    EXPECT_EQ(positions[0], 0);
    EXPECT_EQ(positions[1], 2);
    EXPECT_EQ(positions[8], 9);
    EXPECT_EQ(positions[9], -1);
    for (InventionSlot& s : c.invention->slots) {
        for (int i = 0; i < eaSize(&s.ppConcepts); ++i)
            delete s.ppConcepts[i];
        eaDestroy(&s.ppConcepts);
    }
}

TEST_F(InventionWindows, DropsTakeOnlyAnEmptySlotAndAConceptIndexInsideTheInventory) {
    ConceptItem held{&narrow, {1, 0, 0, 0}};
    hold(&c.conceptInv, &held, 1);
    ConceptItem* occupied = slotted(4, &narrow, kInventionSlot_Slotted);
    // One concept is held and slot 4 is taken, so the refusals are an occupied slot, an index past
    // the list, a negative index and a slot past the tenth. The good drop must stay last, as its
    // command is checked after the loop.
    const struct {
        int slot, index;
        bool sent;
    } cases[] = {{4, 0, false}, {2, 7, false}, {2, -1, false}, {10, 0, false}, {2, 0, true}};
    for (const auto& t : cases) {
        rec().dragging = true;
        rec().dragged = TrayObj{};
        rec().dragged.type = kTrayObjConcept;
        rec().dragged.itemIndex = t.index;
        c.invention->state = kInventionState_Invent;
        EXPECT_EQ(inventDropConcept(&c, t.slot), t.sent) << t.slot << "/" << t.index;
        if (!t.sent) expectSent({});
    }
    expectSent({{CLIENTINP_INVENT_SLOTCONCEPT, {gcw::pack(1, 2), gcw::pack(1, 0)}}});
    EXPECT_EQ(c.invention->state, kInventionState_Updating);
    EXPECT_FALSE(rec().dragging);
    // Not editable while updating: the next drop does nothing.
    rec().dragging = true;
    // Slot 5 is empty and the dragged index 0 exists, so the Updating state is what refuses this
    // drop.
    EXPECT_FALSE(inventDropConcept(&c, 5));
    delete occupied;
    eaDestroy(&c.invention->slots[4].ppConcepts);
}

TEST_F(InventionWindows, TheInventionRequestsWriteTheirBits) {
    const struct {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing and get the
        // character as an argument. Cancel is the last row, so no later row needs the invention
        // after it.
        void (*send)(Character*);
        std::vector<gcw::Command> expected;
    } cases[] = {
        {"unslot",
         [](Character* ch) { invention_UnslotSlot(ch, 3); },
         {{CLIENTINP_INVENT_UNSLOT, {gcw::pack(1, 3)}}}},
        {"harden",
         [](Character* ch) { invention_HardenSlot(ch, 9); },
         {{CLIENTINP_INVENT_HARDENSLOT, {gcw::pack(1, 9)}}}},
        {"finalize",
         [](Character*) { uiNet_sendInventFinalize(); },
         {{CLIENTINP_INVENT_FINALIZE, {}}}},
        {"cancel", [](Character* ch) { invention_Cancel(ch); }, {{CLIENTINP_INVENT_CANCEL, {}}}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        c.invention->state = kInventionState_Invent;
        t.send(&c);
        expectSent(t.expected);
    }
}

TEST_F(InventionWindows, CostDotsComeHardenedFirstAndGreyWhileOnlySlotted) {
    RewardSlot power{0, "P"}, salvage{1, "S"}, token{6, "T"};
    RewardSlot* hardCosts[] = {&power, &token};
    RewardSlot* softCosts[] = {&salvage};
    ConceptDef hard{}, soft{};
    for (RewardSlot* r : hardCosts)
        eaPush(&hard.ppPowerupSlotCost, r);
    for (RewardSlot* r : softCosts)
        eaPush(&soft.ppPowerupSlotCost, r);
    // Slot 5 precedes slot 6 but is merely slotted, so its salvage dot goes behind the two of slot
    // 6. A failed hardening counts with the hardened ones: its dots come first and are not marked
    // slottedOnly.
    ConceptItem* a = slotted(5, &soft, kInventionSlot_Slotted);
    ConceptItem* b = slotted(6, &hard, kInventionSlot_HardenFailure);
    const std::vector<InventCostDot> dots = inventCostDots(c.invention);
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_EQ(dots[0].type, 0);
    EXPECT_FALSE(dots[0].slottedOnly);
    EXPECT_EQ(dots[2].type, 1);
    EXPECT_TRUE(dots[2].slottedOnly);
    EXPECT_EQ(inventCostDotColour(dots[0].type, false), 0xFF0000FFu);
    EXPECT_EQ(inventCostDotColour(dots[1].type, false), 0xFFFFFFFFu);
    EXPECT_EQ(inventCostDotColour(dots[2].type, true), 0xA0A0A0FFu);
    EXPECT_EQ(inventCostDotColour(3, false), 0x5050FFFFu);
    // Dots stand 36 degrees apart from -72 on, so dot 5 is at -72 + 5 * 36 = 108.
    EXPECT_FLOAT_EQ(inventCostDotAngle(0), -72);
    EXPECT_FLOAT_EQ(inventCostDotAngle(5), 108);
    // The bar maps -5 to 5 onto its height as (value + 5) / 10: 0 gives half, and 9 is cut to the
    // full 100.
    EXPECT_FLOAT_EQ(inventBarHeight(5, 100), 100);
    EXPECT_FLOAT_EQ(inventBarHeight(-5, 100), 0);
    EXPECT_FLOAT_EQ(inventBarHeight(0, 100), 50);
    EXPECT_FLOAT_EQ(inventBarHeight(9, 100), 100);
    delete a;
    delete b;
    eaDestroy(&c.invention->slots[5].ppConcepts);
    eaDestroy(&c.invention->slots[6].ppConcepts);
    eaDestroy(&hard.ppPowerupSlotCost);
    eaDestroy(&soft.ppPowerupSlotCost);
}

TEST_F(InventionWindows, TheSlotRowBarsAndDotsDraw) {
    PowerVar var{"Damage", 0, -2, 4};
    PowerVar* vars[] = {&var};
    eaPush(&enhancement.ppVars, vars[0]);
    RewardSlot salvage{1, "S"};
    ConceptDef def{};
    def.iSlotUsage = 1;
    def.fChance = 30;
    eaPush(&def.ppPowerupSlotCost, &salvage);
    eaPush(&def.ppAttribModGroups, &damage);
    // Both items carry the value 1 that slotted gives them, for the group that shares the name
    // Damage with the variable. The hardened one makes the 1.00; the one still only slotted brings
    // the number in brackets to 2.00.
    ConceptItem* a = slotted(0, &def, kInventionSlot_HardenSuccess);
    ConceptItem* b = slotted(1, &def, kInventionSlot_Slotted);
    open(kWindowInvent, 100, 100, 450, 300);
    spriteListReset();
    mouseFrame(0, 0);
    inventWindow();
    expectSpriteGolden("economy_invent_window.txt");
    EXPECT_TRUE(asked("tray_ring_number_1.tga"));
    EXPECT_TRUE(asked("tray_ring_number_2.tga"));
    bool values = false;
    for (const PrintedText& p : artBook().printed)
        values = values || p.text == "1.00 (2.00)";
    EXPECT_TRUE(values);
    delete a;
    delete b;
    for (int i : {0, 1})
        eaDestroy(&c.invention->slots[i].ppConcepts);
    eaDestroy(&def.ppPowerupSlotCost);
    eaDestroy(&def.ppAttribModGroups);
    eaDestroy(&enhancement.ppVars);
}

TEST_F(InventionWindows,
       CancelWhileStartingClosesWithoutSendingAndTheWindowClosesWithoutAnInvention) {
    // In this state cancel sends no command and leaves c.invention null, while the same call in
    // the Invent state sends CLIENTINP_INVENT_CANCEL. The window has to bear the null pointer, and
    // it closes by starting to shrink, not at once.
    c.invention->state = kInventionState_Starting;
    invention_Cancel(&c);
    expectSent({});
    EXPECT_EQ(c.invention, nullptr);
    open(kWindowInvent, 100, 100, 300, 300);
    mouseFrame(0, 0);
    inventWindow();
    EXPECT_EQ(windowGetMode(kWindowInvent), kWdwShrinking);
}

}  // namespace
