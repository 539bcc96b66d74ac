// Power customisation: the wire form and its order, look-ups, validity against palettes, the
// default list, the tailor's interpolated prices, and the cost table and menu as loaded.
#include "character/powercust.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "character/classes.h"
#include "charfixtures.h"
#include "chartestdata.h"
#include "core/earray.h"
#include "file/conprint.h"
#include "file/gamefolder.h"
#include "support/errorcapture.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

using namespace chartest;

namespace {

// The test definitions with a third theme-bearing power and a palette on one theme.
std::string powersWithThemes() {
    // The additions are spliced into a copy of the shared definitions, so other tests that use
    // kPowers still see the plain text.
    std::string text = kPowers;
    // Both searches must match the shared text exactly. If that text changes, find returns npos
    // and replace throws out_of_range, so the fixture stops instead of testing powers without the
    // new themes.
    const std::string frost = "\tCustomFX Frost\n\t\tAttackFX fx/frost/sear.fx\n";
    text.replace(text.find(frost), frost.size(), frost + "\t\tPalette Dusk\n");
    // Gale gets a theme without a Palette line, while Frost names Dusk. The validity cases depend
    // on that difference between themes.
    const std::string gale = "\tName Gale\n";
    text.replace(text.find(gale), gale.size(), gale + "\tCustomFX Gust\n\t\tAttackFX fx/gust.fx\n\tEnd\n");
    return text;
}

// Bytes run red, green, blue, alpha. The three named colours carry alpha 255, which a themed entry
// needs in order to be valid. kZero has alpha 0 as well, so it passes only where colours are not
// checked.
const uint8_t kRed[4] = {255, 0, 0, 255};
const uint8_t kBlue[4] = {0, 128, 255, 255};
const uint8_t kDusk[4] = {10, 20, 30, 255};
const uint8_t kZero[4] = {};

// Base for the tests that need live definitions. The cost table and the menu are globals that
// tests fill through the helpers below, so whatever a test adds has to be freed before the next
// one starts.
class PowerCust : public ::testing::Test {
protected:
    // The ids must be filled in before a list is sent, received or sorted, because the wire form
    // names a power by crcFullName and the order of entries follows it.
    PowerCust() : text(powersWithThemes()), powers(kCategories, kSets, text.c_str()) {
        // Loading completes each definition's numeric id.
        for (int i = 0; i < eaSize(&g_PowerDictionary.ppPowers); ++i)
            g_PowerDictionary.ppPowers[i]->crcFullName = basePower_CRC(g_PowerDictionary.ppPowers[i]);
    }
    void TearDown() override { powerCust_FreeData(); }

    static const BasePower* scorch() { return LivePowers::power("Arcane_Blast.Flame.Scorch"); }
    static const BasePower* sear() { return LivePowers::power("Arcane_Blast.Flame.Sear"); }
    static const BasePower* gale() { return LivePowers::power("Epic.Storm.Gale"); }

    // The caller owns the new entry until it goes into a list. An entry that is never inserted has
    // to be released with powerCust_Destroy.
    static PowerCustomization* entry(const BasePower* p, const uint8_t c1[4], const uint8_t c2[4],
                                     const char* token) {
        return powerCust_Create(p, c1, c2, token);
    }
    // Appends to whatever the table already holds, in the order given. The numbers of a set are
    // first level, last level, entry fee, theme price and colour price, with levels counted from
    // 1.
    static void costSets(std::vector<TailorPowersCostSet> sets) {
        for (const TailorPowersCostSet& s : sets) {
            // The global table keeps the pointer after this call, so it needs a heap copy and not
            // the address of a vector element.
            auto* copy = static_cast<TailorPowersCostSet*>(std::calloc(1, sizeof s));
            *copy = s;
            eaPush(&g_PowerCustCost.ppCostSets, copy);
        }
    }
    // Adds one menu entry that opens the listed sets of a category. The texts are duplicated
    // because the entry outlives the arguments, and a second call adds to the earlier menus
    // without replacing them.
    static void menu(const char* category, std::vector<const char*> sets) {
        auto* m = static_cast<PowerCustMenu*>(std::calloc(1, sizeof(PowerCustMenu)));
        m->pchCategory = strdup(category);
        for (const char* s : sets) eaPush(&m->ppchSets, static_cast<const char*>(strdup(s)));
        eaPush(&g_PowerCustMenus.ppMenus, m);
    }

    // Must stay declared before powers. Members are initialised in declaration order, and powers
    // is built from text.c_str().
    std::string text;
    LivePowers powers;
};

// One packet carries three messages: a list written by hand, the same two entries through
// powerCustList_Send, and a null list. Writing the first by hand pins the layout itself, which a
// plain round trip would not do.
TEST_F(PowerCust, TheWireFormSortsByIdWithUnknownIdsLast) {
    PowerCustList* sent = powerCustList_Create();
    powerCustList_Insert(sent, entry(sear(), kRed, kBlue, "Frost"));
    powerCustList_Insert(sent, entry(scorch(), kBlue, kRed, ""));
    Packet* w = pktCreate(__FILE__, __LINE__);
    pktSendBits(w, 1, 1);
    // An id no definition has, written by hand before the list.
    pktSendBitsAuto(w, 3);
    // One entry is id, first colour, second colour and token. This one comes first on the wire, so
    // finding it last after the receive shows that the reader sorts.
    pktSendBitsAuto(w, 12345);
    // Red travels in the lowest byte, so 0x01020304 must arrive as red 4, green 3, blue 2, alpha
    // 1. The checks on color1[0] and color1[3] below rely on this.
    pktSendBitsAuto(w, 0x01020304);
    pktSendBitsAuto(w, 0);
    pktSendString(w, "Ember");
    for (int i = 0; i < 2; ++i) {
        const PowerCustomization* e = sent->ppPowerCust[i];
        pktSendBitsAuto(w, uint32_t(e->power->crcFullName));
        // For kBlue, {0, 128, 255, 255}, this packs to 0xffff8000. The casts keep the shift by 24
        // out of signed int, where 255 would not fit.
        pktSendBitsAuto(w, uint32_t(e->color1[0]) | uint32_t(e->color1[1]) << 8 | uint32_t(e->color1[2]) << 16 |
                               uint32_t(e->color1[3]) << 24);
        pktSendBitsAuto(w, 0xff000000u);
        // An absent token is sent as an empty string, and the receiver turns an empty string back
        // into a null token, as the check on Scorch shows.
        pktSendString(w, e->pchToken ? e->pchToken : "");
    }
    powerCustList_Send(w, sent);
    powerCustList_Send(w, nullptr);
    Packet* r = vtrtest::receivedCopy(w);

    PowerCustList* got = powerCustList_Create();
    powerCustList_Insert(got, entry(gale(), kZero, kZero, "Gust"));  // replaced by what arrives
    // The leading bit says whether a list follows. The caller reads it, and powerCustList_Receive
    // starts at the entry count, so skipping this read would shift everything after it.
    ASSERT_EQ(pktGetBits(r, 1), 1u);
    powerCustList_Receive(r, got);
    ASSERT_EQ(eaSize(&got->ppPowerCust), 3);
    EXPECT_LT(got->ppPowerCust[0]->power->crcFullName, got->ppPowerCust[1]->power->crcFullName);
    // An entry with an unknown id is kept with a null power, so code that walks a received list
    // has to allow for that.
    EXPECT_EQ(got->ppPowerCust[2]->power, nullptr);
    EXPECT_STREQ(got->ppPowerCust[2]->pchPowerName, "none");
    EXPECT_EQ(got->ppPowerCust[2]->color1[0], 4);
    EXPECT_EQ(got->ppPowerCust[2]->color1[3], 1);
    const PowerCustomization* s = powerCustList_Find(got, scorch());
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->pchPowerName, "Arcane_Blast.Flame.Scorch");
    EXPECT_EQ(s->pchToken, nullptr);
    EXPECT_EQ(std::memcmp(s->color1, kBlue, 4), 0);
    EXPECT_EQ(s->color2[3], 0xff);
    // Gale was in the list before the receive and was not sent. Receiving replaces the contents
    // and does not merge them.
    EXPECT_EQ(powerCustList_Find(got, gale()), nullptr);

    // The list's own send reads back the same.
    ASSERT_EQ(pktGetBits(r, 1), 1u);
    powerCustList_Receive(r, got);
    ASSERT_EQ(eaSize(&got->ppPowerCust), 2);
    const PowerCustomization* f = powerCustList_Find(got, sear());
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->pchToken, "Frost");
    EXPECT_EQ(std::memcmp(f->color2, kBlue, 4), 0);
    // A null list is just this one zero bit, with no count or entries behind it.
    EXPECT_EQ(pktGetBits(r, 1), 0u);
    EXPECT_FALSE(r->stream.errorFlags);

    // A deep copy outlives its source.
    PowerCustList* copy = powerCustList_Clone(got);
    // The source goes first, so a clone that shared its entries or token texts would now point at
    // freed memory.
    powerCustList_Destroy(got);
    ASSERT_NE(powerCustList_Find(copy, sear()), nullptr);
    EXPECT_STREQ(powerCustList_Find(copy, sear())->pchToken, "Frost");
    powerCustList_Destroy(copy);
    powerCustList_Destroy(sent);
    pktFree(w);
    pktFree(r);
}

// Looks up each dictionary power in a list that holds them all, so a search that missed the first
// or last position would fail for some power.
TEST_F(PowerCust, FindSearchesEveryEntry) {
    PowerCustList* list = powerCustList_Create();
    for (int i = 0; i < eaSize(&g_PowerDictionary.ppPowers); ++i)
        powerCustList_Insert(list, entry(g_PowerDictionary.ppPowers[i], kRed, kRed, nullptr));
    // An entry without a definition has no id to compare. The searches must still work with it in
    // the list, and it must stay behind the known ones.
    powerCustList_Insert(list, entry(nullptr, kRed, kRed, nullptr));
    for (int i = 0; i < eaSize(&g_PowerDictionary.ppPowers); ++i) {
        const BasePower* p = g_PowerDictionary.ppPowers[i];
        const PowerCustomization* found = powerCustList_Find(list, p);
        ASSERT_NE(found, nullptr) << p->pchFullName;
        EXPECT_EQ(found->power, p);
    }
    EXPECT_EQ(list->ppPowerCust[eaSize(&list->ppPowerCust) - 1]->power, nullptr);
    powerCustList_Destroy(list);
}

// Without a theme the colours do not matter. With one, the power must offer that theme, alpha must
// be 255 and both colours must be in the palette that applies, as long as there are palettes to
// check.
TEST_F(PowerCust, ValidityAgainstThemesAndPalettes) {
    // Palette colours are three floats on the 0 to 255 scale with no alpha, so they compare
    // directly with the colour bytes: {0, 128, 255} is kBlue.
    const float warm[][3] = {{255, 0, 0}, {0, 128, 255}};
    const float dusk[][3] = {{10, 20, 30}};
    const PowerCustPalette palettes[] = {{"Warm", warm, 2}, {"Dusk", dusk, 1}};
    const uint8_t redFaint[4] = {255, 0, 0, 254};
    struct Case {
        const BasePower* power;
        const uint8_t* c1;
        const uint8_t* c2;
        const char* token;
        int paletteCount;
        bool valid;
    };
    // The palette count hides palettes from the end of the array: 2 shows both, 1 leaves just Warm
    // and 0 leaves none. That is why red on Frost fails with 2, where Dusk is found, and passes
    // with 1.
    const Case cases[] = {
        {nullptr, kRed, kRed, nullptr, 2, false},     // no definition
        {scorch(), kZero, kZero, nullptr, 2, true},   // no theme
        {scorch(), kZero, kZero, "none", 2, true},
        {scorch(), kZero, kZero, "NONE", 2, true},
        {scorch(), kRed, kRed, "Gust", 2, false},     // a theme the power does not offer
        {scorch(), kRed, kBlue, "ember", 2, true},    // the first palette
        {scorch(), kRed, kDusk, "Ember", 2, false},
        {scorch(), redFaint, kRed, "Ember", 2, false},  // alpha must be 255
        {scorch(), kRed, kDusk, "Ember", 0, true},    // no palettes to check against
        {sear(), kDusk, kDusk, "Frost", 2, true},     // the theme's own palette
        {sear(), kRed, kDusk, "Frost", 2, false},
        {sear(), kRed, kRed, "Frost", 1, true},       // its palette is not there
    };
    for (const Case& c : cases) {
        // The entry never joins a list, so the loop destroys it itself. The check between is an
        // EXPECT, which lets the destroy run after a mismatch too.
        PowerCustomization* e = entry(c.power, c.c1, c.c2, c.token);
        EXPECT_EQ(powerCust_IsValidWithPalettes(e, palettes, c.paletteCount), c.valid)
            << (c.power ? c.power->pchName : "none") << " " << (c.token ? c.token : "-") << " " << c.paletteCount;
        powerCust_Destroy(e);
    }
}

// Prices run in a straight line from the start of one set to the start of the next. Index 5 is
// level 6, halfway from 1 to 11, so the fee is 100 + (300 - 100) * 5 / 10 = 200.
TEST_F(PowerCust, InterpolatedCostsBetweenSets) {
    costSets({{1, 10, 100, 50, 20}, {11, 20, 300, 150, 60}, {21, 30, 500, 150, 60}});
    struct Case {
        int level;  // 0-based
        int fee, token, color;
    };
    const Case cases[] = {
        {5, 200, 100, 40},   // (6 - 1) / (11 - 1) of the way
        {0, 100, 50, 20},
        {29, 500, 150, 60},  // the last set keeps its own values
        {40, 0, 0, 0},       // no set
    };
    for (const Case& c : cases) {
        // The member pointer picks which price is interpolated, so one function serves all three
        // columns.
        EXPECT_EQ(powerCust_Interpolate(c.level, &TailorPowersCostSet::iEntryFee), c.fee) << c.level;
        EXPECT_EQ(powerCust_Interpolate(c.level, &TailorPowersCostSet::iPowerTokenCost), c.token) << c.level;
        EXPECT_EQ(powerCust_Interpolate(c.level, &TailorPowersCostSet::iPowerColorCost), c.color) << c.level;
    }
    // Level 26 lies in the last set, where the next set is that same set. Interpolating between
    // equal values is what keeps its prices flat up to level 30.
    EXPECT_EQ(powerCust_NextCostSetAt(25), powerCust_CostSetAt(25));
    // Two sets that start at the same level: no division by zero, the first set's values.
    powerCust_FreeData();
    // Index 4 is level 5, which both sets cover. The first match is used, and the distance between
    // the two starting levels is 0.
    costSets({{1, 10, 100, 50, 20}, {1, 20, 300, 150, 60}});
    EXPECT_EQ(powerCust_Interpolate(4, &TailorPowersCostSet::iEntryFee), 100);
}

// Adds a character with three owned sets that differ in how they qualify: Flame through the
// class's primary category, Storm through the menu and Ward through neither.
class PowerCustPrices : public PowerCust {
protected:
    void SetUp() override {
        costSets({{1, 10, 100, 50, 20}, {11, 20, 300, 150, 60}});
        // The set is written in lower case here although it is defined as Storm, so the menu has
        // to match names without regard to case.
        menu("Epic", {"storm"});
        cls.pcat[kClassCategory_Primary] = LivePowers::category("Arcane_Blast");
        character_Create(&c, nullptr, nullptr, &cls);
        character_AddPowerSet(LivePowers::set("Arcane_Blast.Flame"), &c);
        character_AddPowerSet(LivePowers::set("Epic.Storm"), &c);
        character_AddPowerSet(LivePowers::set("Arcane_Guard.Ward"), &c);
        // Index 5 gives the halfway prices of the two sets: fee 200, theme 100, colour 40. The
        // expected totals below are sums of these.
        c.level = 5;
        before = powerCustList_Create();
        after = powerCustList_Create();
    }
    void TearDown() override {
        powerCustList_Destroy(before);
        powerCustList_Destroy(after);
        character_Destroy(&c);
        // Overriding hides the base version, so it has to be called here or the cost sets and the
        // menu would carry over into the next test.
        PowerCust::TearDown();
    }
    // Builds the price request at each call, so a test may replace or refill either list between
    // two totals.
    int total() {
        PowerCustPrice price{&c, before, after, false};
        return powerCust_TotalCostIn(&price);
    }

    CharacterClass cls{};
    Character c{};
    PowerCustList* before = nullptr;
    PowerCustList* after = nullptr;
};

TEST_F(PowerCustPrices, ColourOnlyChangesCostOneColourChargeAndTheFee) {
    for (auto [p, token] : {std::pair{scorch(), "Ember"}, {sear(), "Frost"}, {gale(), "Gust"}}) {
        powerCustList_Insert(before, entry(p, kRed, kRed, token));
        powerCustList_Insert(after, entry(p, kBlue, kRed, token));
    }
    // Three powers change colour, but the colour price is charged once: 40 + 200 = 240, not 3 * 40
    // + 200 = 320.
    EXPECT_EQ(total(), 40 + 200);
    // The same lists: nothing to pay.
    powerCustList_Destroy(after);
    // The clone has equal contents at other addresses, so the comparison must look at values. With
    // no change the entry fee is dropped too.
    after = powerCustList_Clone(before);
    EXPECT_EQ(total(), 0);
}

TEST_F(PowerCustPrices, ThemeChangesCostTheTokenPrice) {
    struct Case {
        const char* was;
        const char* now;
        int cost;
    };
    const Case cases[] = {
        {"Ember", "None", 100 + 200},   // back to no theme
        {"Ember", "Frost", 100 + 200},  // another theme
        {nullptr, "Ember", 100 + 200},
        {"none", "NONE", 0},            // none either way
        {"EMBER", "ember", 0},          // the same theme in another case
    };
    // Both lists are emptied for each case, as entries would otherwise pile up. Colours stay
    // equal, so a cost can come just from the theme.
    for (const Case& k : cases) {
        powerCustList_Clear(before);
        powerCustList_Clear(after);
        powerCustList_Insert(before, entry(scorch(), kRed, kRed, k.was));
        powerCustList_Insert(after, entry(scorch(), kRed, kRed, k.now));
        EXPECT_EQ(total(), k.cost) << (k.was ? k.was : "-") << " to " << k.now;
    }
    // A power of a set outside the customisable categories costs nothing.
    powerCustList_Clear(before);
    powerCustList_Clear(after);
    const BasePower* shell = LivePowers::power("Arcane_Guard.Ward.Ward_Shell");
    // The entry is new and themed, which would cost 300 for a customisable power. Here neither the
    // class nor the menu opens its category, so even the fee is left out.
    powerCustList_Insert(after, entry(shell, kRed, kRed, "Ember"));
    EXPECT_EQ(total(), 0);
}

// Filling adds the missing themed powers, keeps entries already there, drops those without a
// definition and leaves the list sorted by id.
TEST_F(PowerCustPrices, TheDefaultListHasEveryThemedPowerOfTheCustomisableSets) {
    PowerCustList* list = powerCustList_Create();
    powerCustList_Insert(list, entry(scorch(), kRed, kBlue, "Ember"));
    powerCustList_Insert(list, entry(nullptr, kRed, kRed, nullptr));  // an unknown id as received
    vtrtest::ErrorCapture errors;
    EXPECT_TRUE(powerCustList_HasDefinitions(list));
    powerCust_FillDefaultsFor(&c, list);
    // Scorch was there, Sear and Gale are added, the unknown entry goes and the owned Ward set
    // adds nothing, which makes three.
    ASSERT_EQ(eaSize(&list->ppPowerCust), 3);
    EXPECT_NE(powerCustList_Find(list, sear()), nullptr);
    EXPECT_NE(powerCustList_Find(list, gale()), nullptr);  // through the menu
    EXPECT_EQ(std::memcmp(powerCustList_Find(list, gale())->color1, kZero, 4), 0);
    EXPECT_EQ(powerCustList_Find(list, gale())->pchToken, nullptr);
    EXPECT_STREQ(powerCustList_Find(list, scorch())->pchToken, "Ember");  // kept as it was
    for (int i = 0; i < eaSize(&list->ppPowerCust); ++i) EXPECT_NE(list->ppPowerCust[i]->power, nullptr);
    for (int i = 1; i < eaSize(&list->ppPowerCust); ++i)
        EXPECT_LT(list->ppPowerCust[i - 1]->power->crcFullName, list->ppPowerCust[i]->power->crcFullName);
    EXPECT_EQ(errors.count(), 0u);
    // A menu category that does not exist is reported and customises nothing.
    menu("Nowhere", {"Storm"});
    // Filling a complete list again adds no duplicates, and the bad menu category does not stop
    // the good ones from working.
    powerCust_FillDefaultsFor(&c, list);
    EXPECT_TRUE(errors.saw("Category name not found: <Nowhere>"));
    EXPECT_EQ(eaSize(&list->ppPowerCust), 3);
    powerCustList_Destroy(list);
}

// Covers the two ways an entry gets its definition from text: a full dotted name already in the
// list, and the older record with category, set and power kept apart.
TEST_F(PowerCust, ResolvingNamesAndTheOlderForm) {
    PowerCustList* list = powerCustList_Create();
    PowerCustomization* good = entry(nullptr, kRed, kRed, nullptr);
    // An entry made without a power already owns a name text, so that is freed before a new heap
    // copy takes its place.
    std::free(const_cast<char*>(good->pchPowerName));
    good->pchPowerName = strdup("arcane_blast.flame.scorch");
    powerCustList_Insert(list, good);
    PowerCustomization* bad = entry(nullptr, kRed, kRed, nullptr);
    std::free(const_cast<char*>(bad->pchPowerName));
    bad->pchPowerName = strdup("Arcane_Blast.Flame.Gone");
    powerCustList_Insert(list, bad);
    vtrtest::ErrorCapture errors;
    // Entries are completed in place, so good and bad still point at them. A name that is not
    // found is reported and its entry stays with a null power.
    powerCustList_ResolvePowers(list);
    EXPECT_EQ(good->power, scorch());
    EXPECT_EQ(bad->power, nullptr);
    EXPECT_TRUE(errors.saw("Power full name not found: <Arcane_Blast.Flame.Gone>"));

    PowerCustomizationOld old{};
    old.pchCategoryName = "Arcane_Blast";
    old.pchSetName = "Flame";
    old.pchPowerName = "Sear";
    std::memcpy(old.color1, kDusk, 4);
    old.pchToken = "Frost";
    PowerCustomizationOld* olds[] = {&old};
    PowerCustomizationOld** array = nullptr;
    eaPush(&array, olds[0]);
    // The old record lives on the stack and its texts are literals, while the list later frees its
    // own entries. The conversion therefore has to copy what it keeps.
    powerCustList_AddOld(list, array);
    eaDestroy(&array);
    const PowerCustomization* converted = powerCustList_Find(list, sear());
    ASSERT_NE(converted, nullptr);
    EXPECT_STREQ(converted->pchPowerName, "Arcane_Blast.Flame.Sear");
    EXPECT_STREQ(converted->pchToken, "Frost");
    powerCustList_Destroy(list);
}

// The cost table and the menu as the client loads them: from their caches in a game folder.
class PowerCustData : public vtrtest::GameFolder {
protected:
    // The printer is reset because the installed one writes to this class's lines, and it must not
    // stay in place for later tests.
    void TearDown() override {
        powerCust_FreeData();
        conSetLinePrinter(nullptr);
        GameFolder::TearDown();
    }
    // Parses the text into a zeroed record, writes that as a binary cache under data/bin and
    // clears the record's fields. A failed ASSERT returns from this helper alone, so the calling
    // test would carry on and fail later.
    template <class T>
    void writeCache(const char* bin, const ParseTableRow* table, const char* text) {
        T record{};
        ASSERT_TRUE(ParserReadText(text, table, &record));
        std::filesystem::create_directories(dir.file("data/bin"));
        const std::string path = "/" + dir.file(std::string("data/bin/") + bin);
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), table, &record, nullptr, 0));
        StructClearFields(table, &record);
    }
    // Static because the line printer is a lambda without captures. It is therefore shared between
    // tests, and each one clears it before loading.
    static inline std::vector<std::string> lines;
};

// Just the cost cache is written. The missing menu must give exactly one console line and must not
// undo the cost table that did load.
TEST_F(PowerCustData, BothFilesLoadAndAMissingOneIsSaid) {
    writeCache<TailorPowersCost>(kPowerCustCostBin, ParseTailorPowersCost, R"(
TailorPowersCostSet
	MinLevel 1
	MaxLevel 10
	EntryFee 100
	PowerTokenCost 50
	PowerColorCost 20
End
TailorPowersCostSet
	MinLevel 11
	MaxLevel 20
	EntryFee 300
End
)");
    start();
    lines.clear();
    conSetLinePrinter([](const char* line) { lines.emplace_back(line); });
    load_PowerCustomization();
    ASSERT_EQ(eaSize(&g_PowerCustCost.ppCostSets), 2);
    EXPECT_EQ(g_PowerCustCost.ppCostSets[0]->iPowerColorCost, 20);
    // Shows that loaded sets feed the same calculation: level 6 is halfway between the starts 1
    // and 11, so 100 rises to 200.
    EXPECT_EQ(powerCust_Interpolate(5, &TailorPowersCostSet::iEntryFee), 200);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Couldn't load Power Customization Data!!");
}

TEST_F(PowerCustData, TheMenuLoads) {
    writeCache<TailorPowersCost>(kPowerCustCostBin, ParseTailorPowersCost, "TailorPowersCostSet\nMinLevel 1\nEnd\n");
    writeCache<PowerCustMenus>(kPowerCustMenuBin, ParsePowerCustMenus, R"(
Menu
	Category Epic
	HideIf "Level>" 20 <
	Sets Storm Gale_Set
End
)");
    start();
    lines.clear();
    conSetLinePrinter([](const char* line) { lines.emplace_back(line); });
    load_PowerCustomization();
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(eaSize(&g_PowerCustMenus.ppMenus), 1);
    const PowerCustMenu* m = g_PowerCustMenus.ppMenus[0];
    EXPECT_STREQ(m->pchCategory, "Epic");
    ASSERT_EQ(eaSize(&m->ppchSets), 2);
    EXPECT_STREQ(m->ppchSets[1], "Gale_Set");
    // The condition is stored as separate words, Level>, 20 and <, and the quotes are not part of
    // the first.
    EXPECT_EQ(eaSize(&m->ppchHideIf), 3);
}

}  // namespace
