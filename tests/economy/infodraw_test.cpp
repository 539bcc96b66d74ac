// Window 21 drawn over flat art and a recording text seam: the header's icon place and name split,
// the closing rules, the body by page count and page text, the badge page with its hover zoom,
// the alignment page (the player's check box, the standing block, an entity gone), a critter's
// drops, an owned power's accepted enhancements and active sets, and the embedded panel's easing.
#include "economy/infowin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../widgets/widgetfixture.h"
#include "character/attribnames.h"
#include "character/boost.h"
#include "character/boostset.h"
#include "character/character.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/recipedef.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"
#include "ui/uiwindows.h"

namespace {

using uitest::artBook;

// Draws the info window over recorded art and text, then checks the printed texts, sprite places,
// hook calls and window mode that result. A test sets a subject through the info_ calls or writes
// infoDrawState directly, installs hooks for data the window asks for, runs a frame with open() or
// infoWindow(), and reads the art book. Calling mouse() before a frame empties the printed texts,
// so the check that follows sees that frame alone. Subject, hooks and draw state are global, which
// is why the fixture resets them both before and after a test.
class InfoDraw : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        info_Clear();
        infoSetHooks(InfoHooks{});
        infoDrawResetForTests();
        windowSetDims(kInfoWindow, 100, 50, 400, 300);
        mouse(0, 0);
    }
    void TearDown() override {
        info_Clear();
        infoSetHooks(InfoHooks{});
        infoDrawResetForTests();
        entResetForTests();
        GameWindowsFixture::TearDown();
    }
    // Sets the pointer and its events for the next frame, then empties the recorded texts so that
    // printed() cannot answer for an earlier frame. Call it before drawing, not between drawing
    // and checking.
    static void mouse(int x, int y, std::vector<MouseEvent> events = {}) {
        widgettest::mouseFrame(x, y, std::move(events));
        artBook().printed.clear();
    }
    // The window's rectangle this frame.
    static UIBox dims(float* scale = nullptr) {
        float x = 0, y = 0, z = 0, w = 0, h = 0, s = 0;
        windowGetDims(kInfoWindow, &x, &y, &z, &w, &h, &s, nullptr, nullptr);
        if (scale) *scale = s;
        return {x, y, w, h};
    }
    // Compares whole texts: a name printed with anything added, such as a recipe's level, is not a
    // match.
    static bool printed(const std::string& text) {
        for (const uitest::PrintedText& p : artBook().printed)
            if (p.text == text) return true;
        return false;
    }
    static std::vector<std::string> printedTexts() {
        std::vector<std::string> out;
        for (const uitest::PrintedText& p : artBook().printed) out.push_back(p.text);
        return out;
    }
    // Forces the mode to open and draws one frame. That frame may close the window again if the
    // subject is empty or gone, so read the mode after this call.
    static void open() {
        windowSetMode(kInfoWindow, kWdwOpen);
        infoWindow();
    }
};

// The icon places follow from centring in a 64-wide column that starts at x 8 and in the header's
// height. The 98 x 98 icon is halved to 49, so x = 8 + (64 - 49) / 2 = 15.5 and y = (75 - 49) / 2
// = 13.
TEST_F(InfoDraw, TheHeaderIconFitsItsColumnAndALongNameSplitsAfterItsMiddle) {
    struct IconCase {
        float w, h;
        bool framed;
        float header, x, y, scale;
    } icons[] = {
        {64, 32, true, 75, 8, 21.5f, 1},       // a framed portrait: larger side 64
        {98, 98, false, 75, 15.5f, 13, 0.5f},  // a plain icon: larger side 49
        {24, 49, false, 100, 28, 25.5f, 1},
    };
    for (const IconCase& c : icons) {
        const InfoIconPlace p = infoHeaderIconPlace(c.w, c.h, c.framed, c.header);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(p.y, c.y);
        EXPECT_FLOAT_EQ(p.scale, c.scale);
    }
    // Ten units a character makes the widths easy to follow: "Veraviri" is 80 and just fits a
    // limit of 80. The three-word name has 25 characters, so its middle is 12; the space at 8 is
    // passed over and the one at 16 splits it, although the first part is then 160 wide and still
    // over the limit.
    auto width = [](const char* t) { return float(std::string(t).size()) * 10; };
    struct NameCase {
        const char* name;
        float max;
        bool split;
        const char *first, *second;
    } names[] = {
        {"Veraviri", 80, false, "", ""},                         // fits exactly
        {"Veraviri Quillan Ovarendi", 100, true, "Veraviri Quillan", "Ovarendi"},
        {"Ovarendi Veraviri", 100, true, "Ovarendi", "Veraviri"},  // the space at the middle
        {"Ab Veraviriquillan", 100, false, "", ""},               // no space at or after the middle
    };
    for (const NameCase& c : names) {
        std::string a, b;
        EXPECT_EQ(infoSplitName(c.name, c.max, width, &a, &b), c.split) << c.name;
        EXPECT_EQ(a, c.first);
        EXPECT_EQ(b, c.second);
    }
}

TEST_F(InfoDraw, AnEmptySubjectOrAPowerGoneFromTheBuildClosesTheWindow) {
    windowSetMode(kInfoWindow, kWdwOpen);
    infoWindow();
    EXPECT_EQ(windowGetMode(kInfoWindow), kWdwClosed);

    static BasePower def{};
    def.pchName = def.pchDisplayName = "Veraviri_Beacon";
    static Power power{};
    power.pDefinition = &def;
    static PowerSet set{};
    // Static because the hook below is a lambda without captures and can only reach objects of
    // static storage. The set and power it leads to are static for the same lifetime.
    static Character c{};
    eaPush(&set.ppPowerList, &power);
    eaPush(&c.powerSets, &set);
    InfoHooks h;
    h.playerCharacter = [] { return &c; };
    infoSetHooks(h);
    // Makes set 0, power 0 the subject. The window keeps these places and looks the power up again
    // through playerCharacter when it draws.
    ASSERT_TRUE(powerInfoText(&c, 0, 0, 0));
    open();
    EXPECT_EQ(windowGetMode(kInfoWindow), kWdwOpen) << "the power is still there";
    EXPECT_TRUE(printed("Veraviri_Beacon"));

    static Power other{};
    other.pDefinition = &def;
    // The new power has the same definition and differs only in its address, so an equal name or
    // definition is not enough to keep the window open.
    set.ppPowerList[0] = &other;  // respecified: another power at the same place
    infoWindow();
    EXPECT_TRUE(infoState().name.empty());
    EXPECT_EQ(windowGetMode(kInfoWindow), kWdwClosed);
    eaDestroy(&set.ppPowerList);
    eaDestroy(&c.powerSets);
}

TEST_F(InfoDraw, TheBodyFollowsThePageCountAndThePageText) {
    float s = 0;
    infoSetHeader(nullptr, "", "Veraviri", "");
    open();
    EXPECT_TRUE(printed("Veraviri"));
    const UIBox box = dims(&s);
    // This points into the recorded texts, so it must be read before the next mouse() call empties
    // them. Being the front entry, it also shows that the name is the first text drawn.
    const uitest::PrintedText* name = &artBook().printed.front();
    EXPECT_FLOAT_EQ(name->x, box.x + 80 * s);
    EXPECT_FLOAT_EQ(name->y, box.y + 30 * s);
    EXPECT_EQ(infoState().headerHeight, 75) << "at least 75";

    // One page: its text without tabs; two: the tab strip, and the selected page's text.
    static std::vector<std::string> numbers;
    // Statics again, as the lambda cannot capture. The vector keeps one entry a call, which lets
    // the later check prove that a page without the numbers text never reached the hook.
    static float numbersBox[4];
    InfoHooks h;
    h.powerNumbers = [](const BasePower* p, const Power*, float x, float y, float, float w, float hh) {
        numbers.push_back(p ? p->pchName : "none");
        numbersBox[0] = x, numbersBox[1] = y, numbersBox[2] = w, numbersBox[3] = hh;
    };
    infoSetHooks(h);
    static BasePower def{};
    def.pchName = def.pchDisplayName = "Quillan_Lance";
    info_Power(&def, false);
    ASSERT_EQ(infoState().pages.size(), 2u);
    // Select value 1 makes the replaced page the selected one. Its text, not its name, tells the
    // window to call powerNumbers instead of printing it.
    info_SetStatsText(1, "Power_Info", "Power_Info");  // any letter case
    mouse(0, 0);
    open();
    ASSERT_EQ(numbers, std::vector<std::string>{"Quillan_Lance"});
    // The hook's area starts 94 units down, keeps 10 units free at either side and ends 6 units
    // above the window's bottom. At scale 1 a 400 x 300 window leaves it 380 x 200.
    const float top = (75 + 4 + 15) * s;
    EXPECT_FLOAT_EQ(numbersBox[0], box.x + 10 * s);
    EXPECT_FLOAT_EQ(numbersBox[1], box.y + top);
    EXPECT_FLOAT_EQ(numbersBox[2], box.width - 20 * s);
    EXPECT_FLOAT_EQ(numbersBox[3], box.height - 5 * s - top - s);

    info_Clear();
    infoSetHeader(nullptr, "", "Veraviri", "");
    info_AddPage("Stats", "<b>Strength</b> 12", false);
    mouse(0, 0);
    open();
    // Still the one call from before: the single page is plain text, so the hook is not asked.
    EXPECT_EQ(numbers.size(), 1u);
    EXPECT_EQ(infoState().selectedPage, -1) << "a single page needs no tabs";
}

TEST_F(InfoDraw, TheBadgePageListsOwnedBadgesByCategoryAndZoomsTheHoveredOne) {
    struct Row {
        int index;
        InfoBadge badge;
    };
    static const Row rows[] = {
        {3, {1, "badge_tour.tga", "v_badge_tour.tga", "Tourist", "Villain_Tourist"}},
        {40, {5, "badge_accolade.tga", "", "Accolade", ""}},
        {41, {5, "badge_accolade2.tga", "", "Accolade2", ""}},
        {8000, {20, "badge_market.tga", "", "Market", ""}},  // owned, counted, not a category of the page
    };
    InfoHooks h;
    h.badge = [](int index, InfoBadge* out) {
        for (const Row& r : rows)
            if (r.index == index) return *out = r.badge, true;
        return false;
    };
    // Gives no title for a category other than 1 and 5. The page must cope with a null here for
    // categories it does not know.
    h.badgeCategoryText = [](int category, bool villain) -> const char* {
        if (category == 1) return villain ? "Villain_TourismString" : "TourismString";
        return category == 5 ? "AccoladeString" : nullptr;
    };
    infoSetHooks(h);
    uint32_t words[kInfoBadgeWords] = {};
    // Badge i is bit i % 32 of word i / 32: 40 is bit 8 of word 1 and 8000 is bit 0 of word 250,
    // so kInfoBadgeWords has to be above 250.
    for (int index : {3, 40, 41, 8000, 77}) words[index / 32] |= 1u << (index % 32);  // 77: no definition
    uint32_t categories = 0;
    // Four of the five bits count, as 77 has no definition. Category 20 belongs to a counted badge
    // but gets no bit in the mask, which keeps its badge off the page.
    EXPECT_EQ(infoCountBadges(words, &categories), 4);
    EXPECT_EQ(categories, (1u << 1) | (1u << 5));

    Entity* e = entCreate();
    entTypes[e->slot].kind = kEntKindPlayer;
    entInitPlayerVars(kEntKindPlayer, e);
    e->dbId = 7;
    entCopyField(e->name, kEntNameSize, "Veraviri");
    info_Entity(e, 0);
    // The owned bits go straight into the draw state once info_Entity has set the subject, so no
    // packet is needed for them.
    for (int i = 0; i < kInfoBadgeWords; ++i) infoDrawState().badges[i] = words[i];
    // The page kind comes from the text "BADGE"; the page name "Badges" is only the tab's label.
    info_SetStatsText(1, "Badges", "BADGE");
    artBook().sizes["badge_accolade.tga"] = {40, 40};
    open();
    // Highest category first.
    const std::vector<std::string> texts = printedTexts();
    // A text that was not printed gives texts.size(), the value the CountBadgesEarned check
    // compares against.
    const auto at = [&](const char* t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
    EXPECT_LT(at("AccoladeString"), at("TourismString"));
    EXPECT_NE(at("CountBadgesEarned"), ptrdiff_t(texts.size()));
    // A local copy, so accolade and its position stay valid while the hover loop below draws more
    // frames.
    const std::vector<uitest::Drawn> sprites = uitest::drawn();
    const uitest::Drawn* accolade = uitest::findDrawn(sprites, "badge_accolade.tga");
    ASSERT_NE(accolade, nullptr);
    EXPECT_FLOAT_EQ(accolade->w, 20) << "drawn at half size until hovered";
    EXPECT_NE(uitest::findDrawn(sprites, "badge_tour.tga"), nullptr) << "a hero's icon";
    EXPECT_EQ(uitest::findDrawn(sprites, "badge_market.tga"), nullptr);

    // Hovered for three ticks it grows from 0.5 by 0.1 a tick and is drawn enlarged with its name.
    for (int frame = 0; frame < 4; ++frame) {
        // Five units inside the icon's corner keeps the pointer over it at its resting size of 20.
        // The move is repeated for every frame, since hovering is judged anew each time.
        mouse(int(accolade->x + 5), int(accolade->y + 5));
        infoWindow();
    }
    const std::vector<uitest::Drawn> zoomed = uitest::drawn();
    int copies = 0;
    float largest = 0;
    for (const uitest::Drawn& d : zoomed)
        if (d.name == "badge_accolade.tga") ++copies, largest = std::max(largest, d.w);
    EXPECT_EQ(copies, 11) << "the icon and ten fading copies";
    // Three steps of 0.1 take the zoom from 0.5 to 0.8, so the largest copy is 40 x 0.8 = 32 wide.
    EXPECT_NEAR(largest, 40 * 0.8f, 0.01f);
    EXPECT_TRUE(printed("Accolade"));
    // Growth stops at 1: 0.95 goes to 1.0, not 1.05. The shrinking step has no stop at the resting
    // 0.5, as 0.55 goes to 0.45; a caller that wants that floor has to keep it itself.
    struct Step {
        float zoom;
        bool hovered;
        float after;
    } steps[] = {{0.5f, true, 0.6f}, {0.95f, true, 1.0f}, {1.0f, false, 0.9f}, {0.55f, false, 0.45f}};
    for (const Step& c : steps) EXPECT_NEAR(infoBadgeZoomStep(c.zoom, c.hovered, 1), c.after, 1e-6f);

    // A villain shown gets the villain icons; a villain looking reads the villain category titles.
    e->pl->playerType = 1;
    mouse(0, 0);
    infoWindow();
    EXPECT_NE(uitest::findDrawn(uitest::drawn(), "v_badge_tour.tga"), nullptr);
    EXPECT_TRUE(printed("TourismString")) << "the player looking is no villain";
    // Now the same villain is both shown and looking, so the titles change too.
    entSetOwnPlayer(e);
    mouse(0, 0);
    infoWindow();
    EXPECT_TRUE(printed("Villain_TourismString"));
}

TEST_F(InfoDraw, TheAlignmentPageHasTheCheckBoxOnlyForThePlayerAndGoesWithItsEntity) {
    Entity* me = entCreate();
    entTypes[me->slot].kind = kEntKindPlayer;
    entInitPlayerVars(kEntKindPlayer, me);
    me->dbId = 4711;
    entCopyField(me->name, kEntNameSize, "Veraviri");
    entSetOwnPlayer(me);
    static int standingCalls = 0;
    InfoHooks h;
    // The hook draws the standing block and moves y past it, here by 30, so that what follows on
    // the page starts below.
    h.alignmentStanding = [](Entity*, float, float* y, float, float, float) {
        ++standingCalls;
        *y += 30;
    };
    infoSetHooks(h);
    info_Entity(me, 0);
    info_SetStatsText(1, "Alignment", "alignment");
    commNewInputPacket();
    open();
    EXPECT_EQ(standingCalls, 1);
    EXPECT_TRUE(printed("DisplayAlignmentStatsToOthersText"));

    // A click on the box sends the setting (command 193).
    const UIBox box = dims();
    const int cx = int(box.x + 20), cy = int(box.y + 110);
    mouse(cx, cy, {MouseEvent{cx, cy, 0, kMouseDown, 0, 0}});
    // Starts an empty packet just before the click's frame, so the first command read back is the
    // one this click sent.
    commNewInputPacket();
    infoWindow();
    // Reads from a copy laid out as the server would receive it. The values must be read in the
    // order and packing they were written in: the command first, then the new setting, 1.
    Packet* p = vtrtest::receivedCopy(commInputPacket());
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_SEND_DISPLAYALIGNMENTSTATSTOOTHERS_SETTING));
    EXPECT_EQ(pktGetBitsAuto(p), 1u);
    pktFree(p);

    Entity* critter = entCreate();
    entTypes[critter->slot].kind = kEntKindCritter;
    critter->uniqueId = 9;
    entInitPlayerVars(kEntKindCritter, critter);
    info_Entity(critter, 0);
    info_SetStatsText(1, "Alignment", "alignment");
    // Takes the pointer off the check box and drops the texts of the player's page, without which
    // the check for a missing label could see the old one.
    mouse(0, 0);
    open();
    EXPECT_FALSE(printed("DisplayAlignmentStatsToOthersText")) << "only on the player's own page";
    // Taken before the entity is freed, so an unchanged count proves that the next frame did not
    // hand the freed entity to the hook.
    const int before = standingCalls;
    entFree(critter);
    mouse(0, 0);
    infoWindow();
    EXPECT_EQ(standingCalls, before) << "the entity is gone: nothing drawn";
}

// The useful and useless lists hold indices into drops. The recipes of all useful drops lie in one
// flat list, and dropRecipeStart tells where each drop's share begins; here the single share
// starts at 0 and runs to the end, so both recipes belong to the shard. A level of 0 is not
// printed, hence "Quillan_Sketch" without a number.
TEST_F(InfoDraw, ACrittersDropsListTheRecipesEachServesThenTheUselessOnes) {
    // Static because the window's state still points to them after the test body ends, until
    // TearDown clears it.
    static Salvage shard{}, dust{};
    shard.pchName = shard.pchDisplayName = "Veraviri_Shard";
    dust.pchName = dust.pchDisplayName = "Arvi_Dust";
    static DetailRecipe plan{}, sketch{};
    plan.pchDisplayName = "Quillan_Plan";
    plan.level = 25;
    sketch.pchDisplayName = "Quillan_Sketch";
    infoSetHeader(nullptr, "", "Quillan Drone", "");
    InfoState& st = infoDrawState();
    st.drops = {&shard, &dust};
    st.useful = {0};
    st.useless = {1};
    st.dropRecipes = {&plan, &sketch};
    st.dropRecipeStart = {0};
    info_SetStatsText(1, "Drops", "salvage_drops");
    open();
    EXPECT_EQ(printedTexts(), (std::vector<std::string>{"Quillan Drone", "SalvageDropUseful", "Quillan_Plan (25)",
                                                        "Quillan_Sketch", "SalvageDropUseless"}));
}

TEST_F(InfoDraw, APowersEnhancementsListItsCategoriesAndTheActiveSetsBonuses) {
    // Two origins, then three enhancement categories.
    static CharacterOrigin origins[2] = {{"Science", "Science", nullptr, nullptr, nullptr},
                                         {"Magic", "Magic", nullptr, nullptr, nullptr}};
    CharacterOrigin** savedOrigins = g_CharacterOrigins.ppOrigins;
    AttribName** savedBoosts = g_AttribNames.ppBoost;
    // Emptied after saving, so the pushes below build new arrays and leave the real tables
    // untouched.
    g_CharacterOrigins.ppOrigins = nullptr;
    g_AttribNames.ppBoost = nullptr;
    for (CharacterOrigin& o : origins) eaPush(&g_CharacterOrigins.ppOrigins, &o);
    static AttribName categories[3] = {{"Accuracy", "Accuracy_Name", nullptr},
                                       {"Damage", "Damage_Name", nullptr},
                                       {"Range", "Range_Name", nullptr}};
    for (AttribName& a : categories) eaPush(&g_AttribNames.ppBoost, &a);

    static BasePower bonusA{}, bonusB{}, bonusC{}, autoPower{};
    bonusA.pchDisplayHelp = "Bonus_Two";
    bonusB.pchDisplayHelp = "Bonus_Five";
    bonusC.pchDisplayHelp = "Bonus_OneOnly";
    autoPower.pchDisplayHelp = "Auto_Any";
    // The two numbers are the fewest and the most slotted pieces for which the bonus holds, with 0
    // for no limit. With two pieces slotted, "two" and "any" hold, "five" is not reached and
    // "oneOnly" is exceeded.
    static BoostSetBonus two{nullptr, 2, 0, nullptr, nullptr, &bonusA};
    static BoostSetBonus five{nullptr, 5, 0, nullptr, nullptr, &bonusB};
    static BoostSetBonus oneOnly{nullptr, 0, 1, nullptr, nullptr, &bonusC};
    static BoostSetBonus any{nullptr, 0, 0, nullptr, nullptr, nullptr};
    eaPush(&any.ppAutoPowers, &autoPower);
    static BoostSet set{};
    set.pchName = "Veraviri_Set";
    set.pchDisplayName = "Veraviri_Set_Name";
    for (BoostSetBonus* b : {&two, &five, &oneOnly, &any}) eaPush(&set.ppBonuses, b);
    static BoostList pieces[6];
    for (BoostList& piece : pieces) eaPush(&set.ppBoostLists, &piece);
    static BasePower piece{}, plain{};
    piece.pchName = "Veraviri_Set_Acc";
    piece.pBoostSetMember = &set;
    plain.pchName = "Plain_Acc";

    static BasePowerSet powers{};
    powers.pchDisplayName = "Blast_Set";
    static BasePower def{};
    def.pchName = def.pchDisplayName = "Quillan_Bolt";
    def.pchDisplayShortHelp = "Quillan_Bolt_Short";
    def.psetParent = &powers;
    // Entries count the origins first: 0 and 1 are origins, 2 to 4 are Accuracy, Damage and Range.
    // So 4, 1, 2, 0 gives Range and Accuracy, in the list's order with the origins left out.
    for (int entry : {4, 1, 2, 0}) eaiPush(&def.pBoostsAllowed, entry);
    Power power{};
    power.pDefinition = &def;
    EXPECT_EQ(boost_CategoryOfEntry(1), nullptr) << "an origin";
    EXPECT_EQ(boost_CategoryOfEntry(5), nullptr);

    info_PowerEnhancements(&power);
    EXPECT_EQ(infoState().name, "Quillan_Bolt");
    EXPECT_EQ(infoState().second, "Blast_Set");
    EXPECT_FALSE(infoState().framedPortrait);
    EXPECT_EQ(infoState().description, "AllowedEnhancements:<br><color InfoBlue>Range_Name, Accuracy_Name</color>")
        << "nothing slotted: no set section";

    Boost a{}, b{}, c{};
    a.ppowBase = b.ppowBase = &piece;
    c.ppowBase = &plain;
    // Pieces are counted by slot: a and b share one definition and still make 2 of 6, while the
    // plain enhancement and the empty slot add nothing. The cast gives the braced list a single
    // element type.
    for (Boost* slot : {&a, &c, static_cast<Boost*>(nullptr), &b}) eaPush(&power.ppSlots, slot);
    info_PowerEnhancements(&power);
    EXPECT_EQ(infoState().description,
              "AllowedEnhancements:<br><color InfoBlue>Range_Name, Accuracy_Name</color><br><br>ActiveBoostSets<br>"
              "<color InfoBlue>Veraviri_Set_Name (2/6)</color><br>"
              "<color SpringGreen>Bonus_Two</color><br><color SpringGreen>Auto_Any</color><br>");
    EXPECT_EQ(windowGetMode(kInfoWindow), kWdwGrowing);

    eaDestroy(&power.ppSlots);
    eaiDestroy(&def.pBoostsAllowed);
    eaDestroy(&set.ppBonuses);
    eaDestroy(&set.ppBoostLists);
    eaDestroy(&any.ppAutoPowers);
    // The temporary arrays go before the saved pointers return; the other way round would destroy
    // the real tables.
    eaDestroy(&g_CharacterOrigins.ppOrigins);
    eaDestroy(&g_AttribNames.ppBoost);
    g_CharacterOrigins.ppOrigins = savedOrigins;
    g_AttribNames.ppBoost = savedBoosts;
}

// A step is 20 plus a fifth of the distance left, for one tick, and never passes the target. From
// 95 to 100 the step would be 21, so the value lands on 100.
TEST_F(InfoDraw, TheEmbeddedPanelEasesToItsPlaceForTheScreenMode) {
    struct Case {
        float value, target, ticks, after;
    } cases[] = {
        {0, 100, 1, 40},      // 20 + 0.2 x 100
        {100, 0, 1, 60},
        {95, 100, 1, 100},    // the step passes the target: it stops there
        {100, 100, 1, 100},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(infoPanelEase(c.value, c.target, c.ticks), c.after);

    infoSetHeader(nullptr, "", "Veraviri", "");
    infoDrawEmbedded(0);
    // The panel is at its place in the first frame; eased from 0 it would only have reached 20 +
    // 0.2 x 850 = 190.
    EXPECT_FLOAT_EQ(infoEmbeddedBox().x, 850);
    EXPECT_FLOAT_EQ(infoEmbeddedBox().height, 195);
    EXPECT_FLOAT_EQ(infoEmbeddedBox().scale, 1) << "2 a tick toward 1";
    EXPECT_TRUE(printed("Veraviri"));
    infoDrawEmbedded(1);
    // The distance to 822 is 28, so the first step is 25.6 and x is 824.4. The next step passes
    // the target, and the further frames show that it then rests there.
    EXPECT_FLOAT_EQ(infoEmbeddedBox().x, 850 - (20 + 0.2f * 28));
    EXPECT_FLOAT_EQ(infoEmbeddedBox().height, 215) << "20 units: reached in one tick";
    for (int i = 0; i < 10; ++i) infoDrawEmbedded(1);
    EXPECT_FLOAT_EQ(infoEmbeddedBox().x, 822);
    EXPECT_FLOAT_EQ(infoEmbeddedBox().y, 593);
}

}  // namespace
