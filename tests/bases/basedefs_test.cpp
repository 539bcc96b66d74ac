// The base definitions: the details' preparation, the six sets loaded from their text files and
// from their bin caches, the cross-links and their reports, look-ups, requires, the upkeep table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "basekit.h"
#include "bases/basedefs.h"
#include "bases/baseupkeep.h"
#include "character/itemdict.h"
#include "entity/entity.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"

namespace {

using basekit::DefsFolder;

// One detail read from text and prepared alone.
struct Prepared {
    DetailDict dict{};
    // The fields are initialised before the parser fills them, and the body is wrapped as a single
    // detail, so preparing works on a list of one. The destructor gives back what the parser
    // allocated.
    explicit Prepared(const std::string& body) {
        StructInitFields(sizeof dict, &dict, ParseDetailDict);
        const std::string text = "Detail Veraviri\n{\n" + body + "\n}\n";
        EXPECT_TRUE(ParserReadText(text.c_str(), ParseDetailDict, &dict));
        baseDetailsPrepare(ParseDetailDict, &dict);
    }
    ~Prepared() { StructClearFields(ParseDetailDict, &dict); }
    // Valid only if the text parsed, since the first entry is read without a check.
    const Detail& d() const { return *dict.ppDetails[0]; }
};

// A std::string must not be built from a null pointer; the marker also lets the table below name a
// missing group in plain text.
std::string str(const char* s) { return s ? s : "<none>"; }

// A name ending in _w, _c or _f gets its variants by suffix, so Desk_w gives Desk_w_N_P powered
// and Desk_w_N_U unpowered. A leading star is removed and stops the variants, but the ending still
// sets the surface. A name without such an ending is kept as it is and stands on the floor.
TEST(BaseDetailPrepare, GroupNamesAndSurfacesFollowTheGroupName) {
    struct Case {
        const char* body;
        const char *group, *unpowered, *destroyed, *mount, *unpoweredMount;
        int surface;
    };
    // Settings in the text win over derived ones: a given destroyed name or surface is kept.
    // AnimatedEnt makes the unpowered name equal to the powered one, and Mounted takes the
    // destroyed name from the mount variant.
    const Case cases[] = {
        {"GroupName Desk_w", "Desk_w_N_P", "Desk_w_N_U", "Desk_w_X_X", "Desk_w_MNT_N_P", "Desk_w_MNT_N_U", kSurfaceWall},
        {"GroupName Desk_w\nAnimatedEnt", "Desk_w_N_P", "Desk_w_N_P", "Desk_w_X_X", "Desk_w_MNT_N_P", "Desk_w_MNT_N_U",
         kSurfaceWall},
        {"GroupName Desk_W\nMounted", "Desk_W_N_P", "Desk_W_N_U", "Desk_W_MNT_X_X", "Desk_W_MNT_N_P", "Desk_W_MNT_N_U",
         kSurfaceWall},
        {"GroupName *Lamp_c", "Lamp_c", "<none>", "<none>", "<none>", "<none>", kSurfaceCeiling},
        {"GroupName Rug_f\nGroupNameDestroyed Rug_Burnt", "Rug_f_N_P", "Rug_f_N_U", "Rug_Burnt", "Rug_f_MNT_N_P",
         "Rug_f_MNT_N_U", kSurfaceFloor},
        {"GroupName Shelf_w\nSurface Floor", "Shelf_w_N_P", "Shelf_w_N_U", "Shelf_w_X_X", "Shelf_w_MNT_N_P",
         "Shelf_w_MNT_N_U", kSurfaceFloor},
        {"GroupName Tech01_pillar", "Tech01_pillar", "<none>", "<none>", "<none>", "<none>", kSurfaceFloor},
        // Too short to name a surface, long enough to end in "_c".
        {"GroupName _c", "_c_N_P", "_c_N_U", "_c_X_X", "_c_MNT_N_P", "_c_MNT_N_U", kSurfaceFloor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Prepared p(c.body);
        EXPECT_EQ(str(p.d().pchGroupName), c.group);
        EXPECT_EQ(str(p.d().pchGroupNameUnpowered), c.unpowered);
        EXPECT_EQ(str(p.d().pchGroupNameDestroyed), c.destroyed);
        EXPECT_EQ(str(p.d().pchGroupNameMount), c.mount);
        EXPECT_EQ(str(p.d().pchGroupNameUnpoweredMount), c.unpoweredMount);
        EXPECT_EQ(p.d().eSurface, c.surface);
    }
}

TEST(BaseDetailPrepare, DefaultsAndWhatTheClientDoesNotKeep) {
    Prepared p("Category Furniture\nEntityDef Vorik\nBehavior Patrol\nPower A.B.C");
    EXPECT_EQ(str(p.d().pchBehavior), "<none>");   // made DoNothing, then dropped like the others
    EXPECT_EQ(p.d().pchEntityDef, nullptr);
    EXPECT_EQ(p.d().pchPower, nullptr);
    // A detail without a tab name takes its category's name; one that gives its own, as below,
    // keeps it.
    EXPECT_EQ(str(p.d().pchDisplayTabName), "Furniture");
    EXPECT_TRUE(p.d().bMustBeReachable);
    Prepared tab("Category Furniture\nDisplayTabName Storage");
    EXPECT_EQ(str(tab.d().pchDisplayTabName), "Storage");
    EXPECT_FALSE(tab.d().bMustBeReachable);
}

// The empty subclass gives these tests their own suite name; start and dir come from DefsFolder.
class BaseDefsLoad : public DefsFolder {};

TEST_F(BaseDefsLoad, TheTextSetsLoadLinkAndIndex) {
    start();
    // The capture must exist before the load, because the reports checked further down are raised
    // while the sets are being linked.
    vtrtest::ErrorCapture errors;
    // With true the sets are read from the text files; with false, as in later tests, from the bin
    // caches.
    baseLoadDefs(true);
    ASSERT_EQ(eaSize(&g_DetailDict.ppDetails), 6);
    // Names are looked up without regard to case.
    const Detail* desk = detailFind("desk_tech01");
    ASSERT_NE(desk, nullptr);
    EXPECT_STREQ(desk->pchGroupName, "Desk_w_N_P");   // prepared before anything sees it
    EXPECT_EQ(desk->index, 0);
    EXPECT_GT(desk->id, 0);
    // The item dictionary holds the same detail object, seen through its header type, so the
    // addresses must be equal.
    EXPECT_EQ(itemDict_Find(&g_BaseDetailDict, "Desk_Tech01"), reinterpret_cast<const ItemDefHeader*>(desk));
    const Detail* beacon = detailFind("Beacon_Tech01");   // read through the "Item" keyword
    ASSERT_NE(beacon, nullptr);
    EXPECT_TRUE(beacon->flaggedFunction);
    EXPECT_EQ(beacon->eSurface, kSurfaceWall);
    // The detail's group names come back as one string joined with commas; a detail with one group
    // gives just that name, and a null detail gives null.
    EXPECT_STREQ(detailGroupNames(beacon), "Beacon_f_N_P,Beacon_Mount");
    EXPECT_STREQ(detailGroupNames(desk), "Desk_w_N_P");
    EXPECT_EQ(detailGroupNames(nullptr), nullptr);
    EXPECT_FALSE(detailFind("Console_Tech01")->flaggedFunction);
    EXPECT_STREQ(detailFunctionName(detailFind("Console_Tech01")->eFunction), "Contact");
    EXPECT_STREQ(detailFunctionName(kDetailFunc_AuxContact), "AuxContact");
    // A number without a function name gives null, so callers must check before they print it.
    EXPECT_EQ(detailFunctionName(26), nullptr);
    EXPECT_EQ(detailFind(""), nullptr);
    EXPECT_EQ(detailFind("Nothing_Here"), nullptr);

    // Tabs: a missing tab name is the category's.
    const Detail* const* furniture = detailsForTab("Furniture");
    // eaSize takes the address of the array pointer, so each result is kept in a local variable
    // before it is measured.
    ASSERT_NE(furniture, nullptr);
    ASSERT_EQ(eaSize(&furniture), 1);
    EXPECT_EQ(furniture[0], desk);
    ASSERT_NE(detailsForTab("Storage"), nullptr);
    const Detail* const* control = detailsForTab("Control");
    EXPECT_EQ(eaSize(&control), 2);
    // An unknown tab gives a null pointer rather than an empty list.
    EXPECT_EQ(detailsForTab("Nowhere"), nullptr);

    // Categories hold their details in list order.
    const DetailCategory* controls = detailCategoryFind("CONTROL");
    ASSERT_NE(controls, nullptr);
    ASSERT_EQ(eaSize(&controls->ppDetails), 2);
    EXPECT_EQ(controls->ppDetails[0], detailFind("Console_Tech01"));
    EXPECT_EQ(controls->iControlPriority, 3);

    // Templates: one resolves, the other reports its category and its allowed kind.
    const RoomTemplate* studio = roomTemplateFind("Studio_3x3");
    ASSERT_NE(studio, nullptr);
    // The link is a pointer into the loaded category set, found from the name in the template
    // without regard to case.
    EXPECT_EQ(studio->pRoomCat, roomCategoryFind("work"));
    ASSERT_EQ(eaSize(&studio->ppDetailAllowed), 1);
    EXPECT_EQ(studio->ppDetailAllowed[0]->pCat, detailCategoryFind("Furniture"));
    EXPECT_EQ(studio->ppDetailAllowed[0]->iLimit, 4);
    // A template with an unknown category is reported but stays in the set with a null link, so
    // code that follows pRoomCat must allow for null.
    EXPECT_EQ(roomTemplateFind("Lab_2x3")->pRoomCat, nullptr);
    EXPECT_TRUE(errors.saw("BASE DATA:  Room Lab_2x3, RoomCategory Hall not found"));
    EXPECT_TRUE(errors.saw("BASE DATA:  Room Lab_2x3, DetailAllowed Gadgets not found"));

    // Plots: 10 x 12 is dropped with its report, 12 x 12 stays.
    EXPECT_NE(plotFind("Plot_Tech01_12x12"), nullptr);
    // Both sides must be divisible by 4: 10 leaves 2, so this plot is removed from the list and
    // cannot be found, while 12 x 12 passes.
    EXPECT_EQ(plotFind("Plot_Tech01_10x12"), nullptr);
    EXPECT_EQ(eaSize(&g_PlotDict.ppPlots), 1);
    EXPECT_TRUE(errors.saw("Base Plot (Plot_Tech01_10x12) did not have dimensions divisible by 4 (10 x 12)"));
    EXPECT_EQ(plotFind("Plot_Tech01_12x12")->ppDetailAllowed[0]->pCat, detailCategoryFind("Decor"));

    // The upkeep table.
    EXPECT_EQ(g_BaseUpkeep.iRentPeriodSeconds, 604800);
    ASSERT_EQ(eaSize(&g_BaseUpkeep.ppLatePeriods), 2);
    EXPECT_TRUE(g_BaseUpkeep.ppLatePeriods[1]->bDenyBaseEntry);
    EXPECT_FALSE(g_BaseUpkeep.ppLatePeriods[0]->bDenyBaseEntry);
    // Prestige above the last range keeps that range's rate instead of growing further.
    EXPECT_FLOAT_EQ(upkeepRentRate(6000), 0.3f);

    EXPECT_TRUE(detailIsPillar(detailFind("Pillar_Tech01")));
    EXPECT_FALSE(detailIsPillar(desk));
}

TEST_F(BaseDefsLoad, TheBinCachesHoldThePreparedSets) {
    start();
    {
        vtrtest::ErrorCapture errors;
        baseLoadDefs(true);
    }
    std::filesystem::create_directories(dir.file("data/bin"));
    // ASSERT_TRUE returns from the lambda alone, so after a failed write the test itself goes on
    // to the next set.
    auto bin = [&](const char* name, const ParseTableRow* table, const void* rec) {
        const std::string path = "/" + dir.file(std::string("data/bin/") + name);
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), table, rec, nullptr, 0));
    };
    // The sets are written after loading has prepared them, so the cache holds finished names such
    // as Desk_w_N_P and not the text's short form.
    bin("details.bin", ParseDetailDict, &g_DetailDict);
    bin("detailcats.bin", ParseDetailCategoryDict, &g_DetailCategoryDict);
    bin("roomcategories.bin", ParseRoomCategoryDict, &g_RoomCategoryDict);
    bin("roomtemplates.bin", ParseRoomTemplateDict, &g_RoomTemplateDict);
    bin("plots.bin", ParsePlotDict, &g_PlotDict);
    bin("baseupkeep.bin", ParseBaseUpkeepTable, &g_BaseUpkeep);
    // The text files go: what loads now comes from the caches.
    std::filesystem::remove_all(dir.file("data/defs"));
    // The file layer is reset and started again after the deletion, so that it works from what is
    // now on disk.
    fileResetForTests();
    start();
    vtrtest::ErrorCapture errors;
    EXPECT_TRUE(baseLoadDefs(false));
    ASSERT_EQ(eaSize(&g_DetailDict.ppDetails), 6);
    EXPECT_STREQ(detailFind("Desk_Tech01")->pchGroupName, "Desk_w_N_P");
    EXPECT_EQ(detailFind("Pillar_Tech01")->index, 3);
    // Pointers between sets cannot be carried over in a file, so these checks show that the links
    // and tab lists are built again after a cache load.
    EXPECT_EQ(eaSize(&detailCategoryFind("Furniture")->ppDetails), 2);
    const Detail* const* storage = detailsForTab("Storage");
    EXPECT_EQ(eaSize(&storage), 1);
    EXPECT_EQ(roomTemplateFind("Studio_3x3")->pRoomCat, roomCategoryFind("Work"));
    EXPECT_EQ(eaSize(&g_PlotDict.ppPlots), 1);
    EXPECT_EQ(g_BaseUpkeep.iRentPeriodSeconds, 604800);
}

// The text files are present here, yet a load with false does not fall back to them: it returns
// false and leaves the sets empty. Look-ups then give null and the rent rate 0.
TEST_F(BaseDefsLoad, MissingCachesLeaveEmptySets) {
    start();
    vtrtest::ErrorCapture errors;
    EXPECT_FALSE(baseLoadDefs(false));
    EXPECT_EQ(eaSize(&g_DetailDict.ppDetails), 0);
    EXPECT_EQ(detailFind("Desk_Tech01"), nullptr);
    EXPECT_EQ(detailsForTab("Furniture"), nullptr);
    EXPECT_FLOAT_EQ(upkeepRentRate(500), 0.f);
}

TEST_F(BaseDefsLoad, RequiresPassOnlyWithAnExpressionAndAnEntity) {
    start();
    vtrtest::ErrorCapture errors;
    baseLoadDefs(true);
    // The entity is zeroed memory without a constructor call, which is why it is released with
    // free.
    auto* e = static_cast<Entity*>(std::calloc(1, sizeof(Entity)));
    // Details and room templates differ when no expression is given: a detail is refused, a
    // template is allowed. Without an entity even the expression "1" fails.
    EXPECT_FALSE(detailRequiresOk(detailFind("Desk_Tech01"), e));     // no Requires: refused
    EXPECT_TRUE(detailRequiresOk(detailFind("Console_Tech01"), e));   // "1"
    EXPECT_FALSE(detailRequiresOk(detailFind("Console_Tech01"), nullptr));
    EXPECT_TRUE(roomTemplateRequiresOk(roomTemplateFind("Studio_3x3"), e));   // no Requires: allowed
    EXPECT_FALSE(roomTemplateRequiresOk(roomTemplateFind("Lab_2x3"), e));     // "0"
    EXPECT_FALSE(roomTemplateRequiresOk(nullptr, e));
    EXPECT_TRUE(plotRequiresOk(plotFind("Plot_Tech01_12x12"), e));
    EXPECT_FALSE(plotRequiresOk(nullptr, e));
    const char* words[] = {"1", nullptr};
    // The evaluator itself refuses a missing expression, so the pass for a template without one is
    // decided in roomTemplateRequiresOk.
    EXPECT_FALSE(baseEvalRequires(e, nullptr));
    (void)words;
    std::free(e);
}

// ---- Upkeep ----

struct Upkeep {
    BaseUpkeepTable table{};
    // Parsing alone does not judge the table; the tests call baseUpkeepCheck themselves, so a bad
    // table can be built and then examined.
    explicit Upkeep(const std::string& text) {
        StructInitFields(sizeof table, &table, ParseBaseUpkeepTable);
        EXPECT_TRUE(ParserReadText(text.c_str(), ParseBaseUpkeepTable, &table));
    }
    ~Upkeep() { StructClearFields(ParseBaseUpkeepTable, &table); }
};

TEST(BaseUpkeep, RentRatesInterpolateBetweenTheRanges) {
    Upkeep u("RentPeriodSeconds 10\nRentRange 1000 0.1\nRentRange 5000 0.3\n");
    ASSERT_TRUE(baseUpkeepCheck(&u.table));
    // upkeepRentRate reads the global table, so the parsed one is swapped in for the checks.
    std::swap(g_BaseUpkeep, u.table);
    // Below the first range the line runs through zero: 500 gives 0.05, and -1000 goes on to -0.1.
    // Between ranges, 3000 is halfway from 1000 to 5000 and gives 0.1 + 0.5 * 0.2 = 0.2.
    const std::pair<int, float> cases[] = {{0, 0.f},      {500, 0.05f}, {1000, 0.1f}, {3000, 0.2f},
                                           {5000, 0.3f}, {6000, 0.3f}, {-1000, -0.1f}};
    for (auto [prestige, rate] : cases) EXPECT_FLOAT_EQ(upkeepRentRate(prestige), rate) << prestige;
    // The swap back must come before u is destroyed, so that its destructor clears the parsed rows
    // and not the global table's. The checks above do not stop the test, so this line is reached
    // even when one fails.
    std::swap(g_BaseUpkeep, u.table);
    EXPECT_FLOAT_EQ(upkeepRentRate(500), 0.f);   // no ranges
}

// Ranges must rise and the period must be above 0. The report names the range at fault and the one
// before it; a negative first range shows up when the next is compared, so -5 followed by 200 is
// reported as 200 against -5.
TEST(BaseUpkeep, BadTablesAreRejectedWithTheirReports) {
    struct Case {
        const char* text;
        const char* report;
    };
    const Case cases[] = {
        {"RentPeriodSeconds 1\nRentRange 100 0.1\nRentRange 50 0.2\nRentRange 200 0.3\n",
         "rent range 50 is not greater than 100, or < 0"},
        {"RentPeriodSeconds 1\nRentRange 100 0.1\nRentRange 200 0.2\nRentRange 150 0.3\n",
         "rent range 150 is not greater than 200, or < 0"},
        {"RentPeriodSeconds 1\nRentRange -5 0.1\nRentRange 200 0.2\n", "rent range 200 is not greater than -5, or < 0"},
        {"RentPeriodSeconds 0\nRentRange 100 0.1\n", "rent 0 period must be greater than 0"},
    };
    for (const Case& c : cases) {
        vtrtest::ErrorCapture errors;
        Upkeep u(c.text);
        EXPECT_FALSE(baseUpkeepCheck(&u.table)) << c.text;
        EXPECT_TRUE(errors.saw(c.report)) << c.text;
    }
    // A rising table with a positive period passes, which shows that the refusals above come from
    // their one bad value each.
    Upkeep good("RentPeriodSeconds 1\nRentRange 100 0.1\nRentRange 200 0.2\n");
    EXPECT_TRUE(baseUpkeepCheck(&good.table));
}

}  // namespace
