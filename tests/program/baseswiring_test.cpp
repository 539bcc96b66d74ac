// The bases through the program's installs: the character definitions' load reads the base
// definitions from their caches, the object library files its base pieces, a world update
// clears the held base and asks whether it has rooms, the rent notice reads the rent period,
// a demo records the held base, reads it back and builds it; the world update's base blocks
// (the own base, differences and their refusal, a multi-base map with its sides) are decoded,
// built into world groups and seen by the collision queries, the map window and the HUD; the
// player's full update hands on the base-beta value; the recipes load from their cache and
// answer the economy's, the costume requests' and the chat links' look-ups; the economy's
// auction catalogue is the bases' one, with its fees.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/services.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/basekit.h"
#include "bases/baseupkeep.h"
#include "bases/recipe.h"
#include "bases/recipeinstall.h"
#include "bases/auccatalog.h"
#include "character/chareval.h"
#include "character/defsets.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/salvage.h"
#include "costume/reciperequest.h"
#include "economy/auctioncat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "character/character.h"
#include "economy/econhooks.h"
#include "economy/infowin.h"
#include "entity/entlooksvc.h"
#include "social/socialhooks.h"
#include "character/loaddef.h"
#include "core/estring.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "program.h"
#include "protocol/gamecmdservices.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "../bases/baseimagekit.h"
#include "bases/basegroup.h"
#include "bases/baseimage.h"
#include "character/charlinks.h"
#include "entity/entplayerfull.h"
#include "hud/hudhooks.h"
#include "hud/maprender.h"
#include "support/packetcopy.h"
#include "world/group.h"
#include "world/objlib.h"
#include "world/scene.h"
#include "world/tracker.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"

namespace {

using namespace clienttest;

class BasesWiring : public Program {
protected:
    void TearDown() override {
        baseClear(&g_base);
        baseDefsClear();
        basePieceLibraryClear();
        Program::TearDown();
    }
    // A set read from its text as the bin maker would, written as the client's cache.
    template <class Set>
    void cache(const char* text, const char* bin, const ParseTableRow* table, ParserLoadCallback prepare) {
        Set set{};
        StructInitFields(sizeof set, &set, table);
        ASSERT_TRUE(ParserReadText(text, table, &set));
        if (prepare) prepare(table, &set);
        std::filesystem::create_directories(game.file("data/bin"));
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, ("/" + game.file(std::string("data/bin/") + bin)).c_str(), table,
                                          &set, nullptr, 0));
        StructClearFields(table, &set);
    }
};

TEST_F(BasesWiring, TheDefinitionLoadReadsTheBaseCaches) {
    cache<DetailDict>(basekit::kDetails, "details.bin", ParseDetailDict, &baseDetailsPrepare);
    cache<DetailCategoryDict>(basekit::kCategories, "detailcats.bin", ParseDetailCategoryDict, nullptr);
    cache<RoomCategoryDict>(basekit::kRoomCategories, "roomcategories.bin", ParseRoomCategoryDict, nullptr);
    cache<RoomTemplateDict>(basekit::kTemplates, "roomtemplates.bin", ParseRoomTemplateDict, nullptr);
    cache<PlotDict>(basekit::kPlots, "plots.bin", ParsePlotDict, nullptr);
    cache<BaseUpkeepTable>(basekit::kUpkeep, "baseupkeep.bin", ParseBaseUpkeepTable, nullptr);
    fileResetForTests();
    FolderCacheSetMode(kPigModeSemiProduction);
    fileDataDirInit();
    vtrtest::ErrorCapture errors;
    ASSERT_NE(loaddef_Hooks().baseDataLoad, nullptr);
    loaddef_Hooks().baseDataLoad();
    const Detail* desk = detailFind("Desk_Tech01");
    ASSERT_NE(desk, nullptr);
    EXPECT_STREQ(desk->pchGroupName, "Desk_w_N_P");
    const Detail* const* control = detailsForTab("Control");
    EXPECT_EQ(eaSize(&control), 2);
    EXPECT_EQ(plotFind("Plot_Tech01_10x12"), nullptr);   // dropped when the plots came in
    EXPECT_NE(plotFind("Plot_Tech01_12x12"), nullptr);
    // The rent notice's period.
    EXPECT_EQ(commGameCmdServices().baseRentPeriod(), 604800u);
    fileResetForTests();
}

TEST_F(BasesWiring, TheObjectLibraryFilesBasePieces) {
    const WorldBaseServices& world = worldSvcBases();
    for (int kind = kPieceKindCount - 1; kind >= 0; --kind) {
        const bool trim = kind == kPiece_TrimLow || kind == kPiece_TrimHi;
        world.registerPiece(("_base_tech01_" + std::string(trim ? "str_con_" : "") + kBasePieceNames[kind]).c_str());
    }
    world.finishPieces();
    ASSERT_NE(basePieceStyles(), nullptr);
    EXPECT_STREQ(basePieceStyles()[0], "tech01");
}

// The start-up's object-library index hands its base piece names to the bases: a style with a
// piece of every kind is offered, one that lacks a kind is not, and other defs are left out.
TEST_F(BasesWiring, TheStartUpsLibraryIndexFilesItsBasePieces) {
    std::string defs;
    for (int kind = 0; kind < kPieceKindCount; ++kind) {
        const bool trim = kind == kPiece_TrimLow || kind == kPiece_TrimHi;
        const std::string piece = std::string(trim ? "str_con_" : "") + kBasePieceNames[kind];
        defs += "Def _base_tech01_" + piece + "\nEnd\n\n";
        if (kind != kPiece_Floor_0) defs += "Def _base_oak02_" + piece + "\nEnd\n\n";
    }
    defs += "Def _base_mesa03_" + std::string(kBasePieceNames[kPiece_Floor_0]) + "\nEnd\n\nDef Veraviri_floor\nEnd\n\n";
    game.write("object_library/Bases/pieces.rootnames", defs);
    fileResetForTests();
    UpdateObjectLibraryBin(true);
    objectLibraryResetForTests();
    basePieceLibraryClear();
    fileResetForTests();
    svcWorld().loadLibraryIndex();
    const char* const* styles = basePieceStyles();
    ASSERT_NE(styles, nullptr);
    EXPECT_STREQ(styles[0], "tech01");
    EXPECT_EQ(styles[1], nullptr);
    const char* const* floors = basePieceNamesOfKind(kPiece_Floor_0);
    ASSERT_NE(floors, nullptr);
    int count = 0;
    while (floors[count]) ++count;
    EXPECT_EQ(count, 2);  // tech01's and mesa03's
    objectLibraryResetForTests();
    fileResetForTests();
}

TEST_F(BasesWiring, WorldUpdatesAndDemosSeeTheHeldBase) {
    const WorldReceiveServices& receive = worldReceiveServices();
    const DemoServices& demo = svcDemo();
    EXPECT_FALSE(receive.baseHasRooms());
    EXPECT_EQ(demo.baseRecord(), nullptr);
    g_base.roomBlockSize = 32;
    g_base.supergroupId = 4410;
    basekit::addRoom(&g_base, 1, 2, 2, 0, 0);
    basekit::addRoom(&g_base, 2, 1, 3, 64, 0);
    EXPECT_TRUE(receive.baseHasRooms());

    // What the demo recorder writes and its player reads back.
    ASSERT_EQ(demo.baseRecord(), &g_base);
    EXPECT_EQ(demo.baseNumber(), 4410);
    char* text = nullptr;
    ASSERT_TRUE(ParserWriteTextString(&text, demo.baseTable(), demo.baseRecord()));
    const std::string recorded(text, size_t(estrLength(&text)));
    estrDestroy(&text);
    EXPECT_EQ(recorded.rfind("Base", 0), 0u);
    void* record = demo.baseForRead();
    EXPECT_FALSE(receive.baseHasRooms());
    ASSERT_TRUE(ParserReadText(recorded.c_str(), demo.baseTable(), record));
    ASSERT_EQ(eaSize(&g_base.rooms), 2);
    EXPECT_EQ(g_base.rooms[1]->size[1], 3);

    receive.baseClear();
    EXPECT_FALSE(receive.baseHasRooms());
    EXPECT_EQ(g_base.supergroupId, 0);
}

// A world update's base block: present, its name and checksum, kind 1, then the variant.
Packet* baseBlock(void (*fill)(Packet*, const std::string* images), const std::string* images) {
    Packet* w = pktCreate(__FILE__, __LINE__);
    pktSendBits(w, 1, 1);
    pktSendString(w, "grpbase");
    pktSendBits(w, 32, 0);
    pktSendBits(w, 1, 1);
    fill(w, images);
    Packet* r = vtrtest::receivedCopy(w);
    pktFree(w);
    return r;
}

class BaseReceiveWiring : public BasesWiring {
protected:
    void SetUp() override {
        BasesWiring::SetUp();
        // The default template, of the rooms' size: the own base is built once every room has one.
        studio.pchName = name;
        studio.iLength = studio.iWidth = 2;
        eaPush(&g_RoomTemplateDict.ppRooms, &studio);
        for (int i = 0; i < 2; ++i) {
            bases[i].roomBlockSize = 32;
            for (int r = 0; r <= i; ++r) basekit::addRoom(&bases[i], r + 1, 2, 2, float(96 * r), 0);
            char* image = nullptr;
            baseToBinary(&bases[i], &image);
            images[i].assign(image, size_t(estrLength(&image)));
            estrDestroy(&image);
            char* text = nullptr;
            baseToText(&bases[i], &text);
            texts[i].assign(text, size_t(estrLength(&text)));
            estrDestroy(&text);
        }
    }
    void TearDown() override {
        for (Base& b : bases) baseClear(&b);
        worldReceiveServices().baseClear();
        baseSetImageRefused(false);
        worldReceiveServices().baseRaidLayout(0, nullptr, nullptr, 0);
        groupResetWorld();
        eaFindAndRemove(&g_RoomTemplateDict.ppRooms, &studio);
        if (!eaSize(&g_RoomTemplateDict.ppRooms)) eaDestroy(&g_RoomTemplateDict.ppRooms);
        BasesWiring::TearDown();
    }
    char name[16] = "Studio_3x3";
    RoomTemplate studio{};
    Base bases[2]{};
    std::string images[2], texts[2];
};

TEST_F(BaseReceiveWiring, TheWorldUpdatesBaseIsBuiltAndSeenByTheWorldTheMapAndTheHud) {
    Packet* p = baseBlock(
        [](Packet* w, const std::string* im) {
            pktSendBits(w, 1, 0);
            baseimagekit::writeWhole(w, im[0], 6);
        },
        images);
    vtrtest::ErrorCapture errors;   // the test folder has no scene files
    ASSERT_TRUE(worldReceiveFile(p, 1, nullptr));
    pktFree(p);
    ASSERT_EQ(eaSize(&g_base.rooms), 1);
    EXPECT_TRUE(errors.saw(kWorldBaseScene));
    EXPECT_EQ(g_base.rooms[0]->info, &studio);
    // Built: the base group, one room group, and the tracker the world's queries reach.
    ASSERT_NE(g_base.def, nullptr);
    EXPECT_STREQ(static_cast<GroupDef*>(g_base.def)->name, "grpbase_0");
    const WorldBaseServices& world = worldSvcBases();
    EXPECT_EQ(world.rootTracker(), g_base.ref);
    const Vec3 inside = {16, 4, 16}, outside = {500, 4, 500};
    EXPECT_EQ(world.roomDefAt(inside), g_base.rooms[0]->def);
    EXPECT_EQ(world.roomDefAt(outside), nullptr);
    MapBaseGrid grid{};
    ASSERT_TRUE(world.baseGrid(&grid));
    EXPECT_EQ(grid.maxX, 1);
    EXPECT_TRUE(hudHooks().onBaseMap());
    const MapBase* list = nullptr;
    int count = 0;
    float blockSize = 0;
    ASSERT_TRUE(mapRenderHooks().bases(&list, &count, &blockSize));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].roomCount, 1);
    EXPECT_EQ(list[0].rooms[0].width, 2);
    EXPECT_FLOAT_EQ(blockSize, 32);

    // A difference with a wrong checksum: the world asks for a fresh update, and even a right
    // difference is refused until the whole image.
    worldMapState().worldUpdateRequested = false;
    auto wrong = [](Packet* w, const std::string* im) {
        pktSendBits(w, 1, 0);
        baseimagekit::writeDiffBytes(w, 12345, 7, baseimagekit::diffOf(im[0], im[1]));
    };
    p = baseBlock(wrong, images);
    EXPECT_TRUE(worldReceiveFile(p, 1, nullptr));
    pktFree(p);
    EXPECT_TRUE(worldMapState().worldUpdateRequested);
    EXPECT_TRUE(baseImageRefused());
    auto right = [](Packet* w, const std::string* im) {
        pktSendBits(w, 1, 0);
        baseimagekit::writeDiff(w, im[0], im[1], 7);
    };
    p = baseBlock(right, images);
    EXPECT_TRUE(worldReceiveFile(p, 1, nullptr));
    pktFree(p);
    EXPECT_EQ(eaSize(&g_base.rooms), 1);
    p = baseBlock(
        [](Packet* w, const std::string* im) {
            pktSendBits(w, 1, 0);
            baseimagekit::writeWhole(w, im[1], 8);
        },
        images);
    EXPECT_TRUE(worldReceiveFile(p, 1, nullptr));
    pktFree(p);
    EXPECT_EQ(eaSize(&g_base.rooms), 2);
    EXPECT_FALSE(baseImageRefused());
    // The rebuilt base keeps its group; its new room has its own.
    EXPECT_STREQ(static_cast<GroupDef*>(g_base.def)->name, "grpbase_0");
    EXPECT_STREQ(g_base.rooms[1]->def->name, "grproom_0_2");
}

TEST_F(BaseReceiveWiring, AMultiBaseUpdateBuildsItsBasesAndInstallsTheSides) {
    static std::string sTexts[2];
    sTexts[0] = texts[0];
    sTexts[1] = texts[1];
    Packet* p = baseBlock(
        [](Packet* w, const std::string*) {
            pktSendBits(w, 1, 1);
            pktSendBits(w, 32, 3);   // a raid between bases
            pktSendBits(w, 32, 2);
            for (int i = 0; i < 2; ++i) {
                if (i == 0) {
                    pktSendBits(w, 32, 5101);   // supergroup
                    pktSendBits(w, 32, 10);     // gang
                }
                const float offset[3] = {float(2000 * i), 0, 0};
                for (float v : offset) pktSendF32(w, v);
                baseimagekit::writeWhole(w, sTexts[i], 1);
            }
        },
        images);
    ASSERT_TRUE(worldReceiveFile(p, 1, nullptr));
    pktFree(p);
    ASSERT_EQ(eaSize(&g_extraBases), 2);
    EXPECT_STREQ(static_cast<GroupDef*>(g_extraBases[1]->def)->name, "grpbase_1");
    EXPECT_FLOAT_EQ(static_cast<DefTracker*>(g_extraBases[1]->ref)->mat[3][0], 2000);
    EXPECT_TRUE(hudHooks().onBaseMap());
    const MapBase* list = nullptr;
    int count = 0;
    float blockSize = 0;
    ASSERT_TRUE(mapRenderHooks().bases(&list, &count, &blockSize));
    ASSERT_EQ(count, 2);
    EXPECT_FLOAT_EQ(list[1].originX, 2000);
    // The sides of kind 3: gangs 10 and 0 give [30, 20, 10, 0].
    EXPECT_EQ(g_multiBaseKind, 3);
    EXPECT_EQ(baseSidesTeam(0), 30);
    EXPECT_EQ(baseSideSupergroup(0), 5101u);
    EXPECT_GE(g_extraExtent.maxX, 2000 / 32);
}

TEST_F(BaseReceiveWiring, TheDemoBuildsItsBaseAndTheFullUpdateHandsOnTheBaseBeta) {
    g_base.roomBlockSize = 32;
    basekit::addRoom(&g_base, 1, 2, 2, 0, 0);
    ASSERT_TRUE(svcDemo().baseSetUp());
    ASSERT_NE(g_base.def, nullptr);
    EXPECT_EQ(g_base.rooms[0]->def, static_cast<GroupDef*>(g_base.def)->entries[0].def);
    entPlayerFullServices().baseValues(1, 42, 3);
    EXPECT_EQ(charServices().betaBase(), 42);
    entPlayerFullServices().baseValues(0, 0, 0);
    // A world reset forgets the base's groups with the world's.
    worldSvcBases().clearCachedBase();
    EXPECT_EQ(g_base.def, nullptr);
    EXPECT_EQ(g_base.rooms[0]->def, nullptr);
}

constexpr char kRecipes[] = R"(
DetailRecipe Widget_25
{
	DisplayTabName Gadgets
	Level 25
	Type Drop
	Salvage 2 Veraviri_Gear
	CreationCost 400
}
DetailRecipe Widget_30
{
	Level 30
	Type Drop
	Flags NoTrade
}
)";

class BasesRecipeWiring : public BasesWiring {
protected:
    void SetUp() override {
        BasesWiring::SetUp();
        chareval_Init();
        gear.pchName = gear.pchDisplayName = "Veraviri_Gear";
        gear.type = 1;
        eaPush(&g_SalvageDefs.ppSalvage, &gear);
        eaPush(&g_SalvageDict.ppDefs, reinterpret_cast<ItemDefHeader*>(&gear));
        itemDict_BuildIndex(&g_SalvageDict, nullptr, false);
    }
    void TearDown() override {
        auctionCatalogClear();
        auctionCatalogFree();
        detailRecipesClear();
        eaDestroy(&g_SalvageDefs.ppSalvage);
        itemDict_Clear(&g_SalvageDict);
        eaDestroy(&g_SalvageDict.ppDefs);
        BasesWiring::TearDown();
    }
    Salvage gear{};
};

TEST_F(BasesRecipeWiring, RecipesLoadFromTheirCacheAndAnswerTheLowerTables) {
    cache<DetailRecipeSet>(kRecipes, kRecipeBin, ParseDetailRecipeSet, nullptr);
    fileResetForTests();
    FolderCacheSetMode(kPigModeSemiProduction);
    fileDataDirInit();
    ASSERT_NE(loaddef_Hooks().recipesLoad, nullptr);
    loaddef_Hooks().recipesLoad();
    const DetailRecipe* w = economyHooks().recipeFind("widget_25");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(economyHooks().recipeFindById(w->id), w);
    EXPECT_EQ(recipeHooks().find("Widget_25"), w);
    EXPECT_EQ(entLookRules().recipeFind("Widget_25"), w);
    EXPECT_EQ(socialRecipeHooks().recipeCount(), 2);
    EXPECT_STREQ(socialRecipeHooks().recipeName(socialRecipeHooks().recipeAt(0)), "Widget_25");
    EXPECT_EQ(socialRecipeHooks().recipeLevel(w), 25);
    EXPECT_EQ(genericinv_Services().recipeComponentCount(w), 1);
    EXPECT_EQ(genericinv_Services().recipeComponentSalvage(w, 0), &gear);
    EXPECT_EQ(genericinv_Services().recipeMaxInvAmount(w), kRecipeDefaultMaxInvAmount);
    EXPECT_EQ(recipeHooks().limit(w), kRecipeDefaultMaxInvAmount);
    const DetailRecipe* serves[4] = {};
    ASSERT_EQ(infoHooks().recipesForSalvage("Veraviri_Gear", serves, 4), 1);
    EXPECT_EQ(serves[0], w);
    // One gear of two: the economy's craft check refuses and hands back the slot it found.
    Entity* e = entCreate();
    entInitPlayerVars(kEntKindPlayer, e);
    Character* c = e->pchar;
    c->entity = e;
    c->salvageCapacity = 10;
    c->influence = 1000;
    genericinv_SetItem(0, &c->salvageInv, c, kInventoryType_Salvage, &gear, 1, "test");
    const GenericInvItem* held[2] = {};
    EXPECT_FALSE(economyHooks().canCraft(c, w, held, false, false, 0));
    EXPECT_EQ(held[0], c->salvageInv[0]);
    genericinv_SetItem(0, &c->salvageInv, c, kInventoryType_Salvage, &gear, 2, "test");
    EXPECT_TRUE(economyHooks().canCraft(c, w, held, false, false, 0));
    EXPECT_TRUE(recipeHooks().canCraft(w, c));
    c->influence = 100;
    EXPECT_FALSE(recipeHooks().canCraft(w, c));
    entFree(e);
    fileResetForTests();
}

TEST_F(BasesRecipeWiring, TheEconomysAuctionCatalogueIsTheBasesOne) {
    ASSERT_TRUE(ParserReadText(kRecipes, ParseDetailRecipeSet, &g_DetailRecipeSet));
    ASSERT_TRUE(detailRecipesIndex(&g_DetailRecipeSet));
    vtrtest::ErrorCapture errors;  // no power categories here
    auctionInitCatalog();
    const std::vector<AuctionCatalogItem>& items = auctionCatalog();
    ASSERT_EQ(items.size(), 2u);  // the NoTrade recipe stays out
    EXPECT_EQ(items[0].id, "11 Veraviri_Gear 0");  // salvage, then recipes
    EXPECT_EQ(items[1].id, "12 Widget_25 25");
    EXPECT_EQ(auctionItemById("11 Veraviri_Gear 0")->index, auctionItemFind(11, "Veraviri_Gear", 0));
    EXPECT_TRUE(auctionHooks().auctionable(&items[0]));
    EXPECT_EQ(auctionHooks().enhancementRecipe("Veraviri", 1), nullptr);
    const AuctionConfig saved = g_AuctionConfig;
    g_AuctionConfig = {0.05f, 1.0f, 100};
    EXPECT_EQ(auctionHooks().saleProceeds(1000, 5000, 3, 0), 4700);
    g_AuctionConfig = saved;
}

TEST_F(BasesRecipeWiring, TheInteractTargetIsTheWorkshop) {
    const GameCmdServices& game = commGameCmdServices();
    ASSERT_NE(game.setBaseInteractTarget, nullptr);
    EXPECT_FALSE(economyHooks().atWorkshopDetail());  // no player
    game.setBaseInteractTarget(7);
    EXPECT_EQ(recipeInteractTarget(), 7);
    game.setBaseInteractTarget(0);
    const DetailRecipe* none[1] = {};
    EXPECT_EQ(infoHooks().workshopRecipesUsing(&gear, none, 1), 0);
}

}  // namespace

namespace {

// The target window asks the bases whether a targeted entity is an item placed in the base and
// whether it has power and control: the item's own flags, found by either of its entities.
TEST_F(BasesWiring, TheTargetWindowReadsABaseItemsSupply) {
    g_base.roomBlockSize = 32;
    BaseRoom* room = basekit::addRoom(&g_base, 1, 2, 2, 0, 0);
    RoomDetail* item = basekit::addItem(room, nullptr, 16, 0, 16);
    Entity* shown = entCreate();
    Entity* second = entCreate();
    Entity* stranger = entCreate();
    item->e = shown;
    item->e2 = second;
    item->powered = 0;
    item->controlled = 1;
    ASSERT_NE(hudHooks().baseItemSupply, nullptr);
    for (Entity* e : {shown, second}) {
        bool powered = true, controlled = false;
        EXPECT_TRUE(hudHooks().baseItemSupply(e, &powered, &controlled));
        EXPECT_FALSE(powered);
        EXPECT_TRUE(controlled);
    }
    bool powered = true, controlled = true;
    EXPECT_FALSE(hudHooks().baseItemSupply(stranger, &powered, &controlled)) << "not an item of the base";
    item->e = item->e2 = nullptr;
    for (Entity* e : {shown, second, stranger}) entFree(e);
}

}  // namespace
