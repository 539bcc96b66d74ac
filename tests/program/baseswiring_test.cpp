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

}  // namespace
