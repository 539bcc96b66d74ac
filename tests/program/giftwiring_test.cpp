// Giving and the economy's installs through the program: an inspiration dropped on another
// player, or given from the tray's menu, reaches the map server as command 92 and leaves the
// tray at once, an untradeable one stays; the pet window's drop and the powers window's menu
// give through the same code; a recipe dragged from an economy window is the HUD's drag and a
// drop on a player gives it by its id; objects let go over a chat window become links there; an
// enhancement's display record goes with its Boost;
// formatted text draws "rec:" images through the recipe icon; the developer command adds and
// removes the tray window's "Inventory" button.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/inspiration.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/econhooks.h"
#include "economy/invtypes.h"
#include "economy/recipedef.h"
#include "economy/recipetext.h"
#include "economy/uienhancement.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "font/smf.h"
#include "hud/hudhooks.h"
#include "hud/powerswindow.h"
#include "hud/targeting.h"
#include "hud/traymenu.h"
#include "hud/traywindow.h"
#include "program.h"
#include "protocol/mapcmds.h"
#include "social/chatinput.h"
#include "social/chatwindow.h"
#include "social/textlink.h"
#include "support/packetcopy.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uiworldclick.h"

namespace {

using namespace clienttest;

class GiftWiring : public Program {
protected:
    maptest::MapServer server;

    void TearDown() override {
        contextMenuResetForTests();
        targetResetForTests();
        if (other) entFree(other);
        freeCharacter(me);
        leave();
        Program::TearDown();
    }
    // In the game with a 2 x 2 inspiration grid, as a player of that access level.
    void enter(uint32_t accessLevel = 0) {
        me = enterGame(server, {.accessLevel = accessLevel, .inspirationCols = 2, .inspirationRows = 2});
        ASSERT_NE(me, nullptr);
        received();
    }
    std::vector<maptest::ClientCommand> received() {
        for (int i = 0; i < 8; ++i) Program::frame(server);
        std::vector<maptest::ClientCommand> out;
        for (size_t i = seen; i < server.inputs.size(); ++i)
            for (const auto& c : server.inputs[i].commands)
                if (c.id == CLIENTINP_GIFTSEND) out.push_back(c);
        seen = server.inputs.size();
        return out;
    }
    // The world click's gift of a dragged inspiration at (column, row) to the entity.
    static void drop(int column, int row, int serverId) {
        TrayObj obj{};
        obj.type = kTrayInspiration;
        obj.iset = column;
        obj.ipow = row;
        TrayDrag drag{};
        drag.type = kTrayInspiration;
        drag.object = &obj;
        ASSERT_NE(worldClickHooks().gift, nullptr);
        worldClickHooks().gift(&drag, serverId);
    }

    static BasePower tradeableInspiration(const char* name) {
        BasePower p{};
        p.pchName = p.pchDisplayName = name;
        p.eType = kPowerType_Inspiration;
        p.bBoostTradeable = 1;
        return p;
    }
    // Another player in the zone, made the current target.
    void targetAnotherPlayer(int serverId) {
        other = entCreate();
        ASSERT_NE(other, nullptr);
        entTypes[other->slot].kind = kEntKindPlayer;
        other->serverId = serverId;
        entFromServerId[serverId] = other;
        targetSetEntity(other);
    }

    Entity* me = nullptr;
    Entity* other = nullptr;
    size_t seen = 0;
};

// The menu's give entry (the row before the "CMGiveTo" sub-menu at its end), checked usable
// and activated.
void activateGiveEntry(ContextMenu* menu) {
    ASSERT_GE(menu->elements.size(), 2u);
    const size_t giveTo = menu->elements.size() - 1;
    EXPECT_EQ(menu->elements[giveTo]->text, "CMGiveTo");
    ContextMenuElement* give = menu->elements[giveTo - 1];
    EXPECT_EQ(give->visible(give->visibleData ? give->visibleData : menu->data), CM_AVAILABLE);
    contextMenu_activateSlot(int(giveTo - 1));
}

TEST_F(GiftWiring, ADroppedInspirationLeavesAtOnceAndReachesTheServer) {
    enter();
    BasePower sunrise = tradeableInspiration("Veraviri_Sunrise");
    BasePower bound = sunrise;
    bound.bBoostTradeable = 0;
    const int cell = character_FindInspiration(me->pchar, &sunrise);  // column 0, row 0
    ASSERT_EQ(cell, 0);
    me->pchar->inspirations[1] = &bound;  // column 0, row 1

    drop(0, 0, 77);
    EXPECT_EQ(me->pchar->inspirations[0], nullptr);  // before the server answers
    drop(0, 1, 77);
    EXPECT_EQ(me->pchar->inspirations[1], &bound);  // untradeable: it stays
    const auto sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values, (std::vector<uint32_t>{77, 2, 0, 0}));
}

TEST_F(GiftWiring, ThePetWindowsDropAndThePowersWindowsMenuGiveThroughTheGiftCode) {
    enter();
    BasePower sunrise = tradeableInspiration("Veraviri_Sunrise");
    ASSERT_EQ(character_FindInspiration(me->pchar, &sunrise), 0);
    TrayObj insp{};
    trayobj_InitInspiration(&insp, 0, 0);
    ASSERT_NE(hudHooks().giftGive, nullptr);
    hudHooks().giftGive(81, &insp);
    auto sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values, (std::vector<uint32_t>{81, 2, 0, 0}));

    // The powers window's menu, opened on a row's tray object, gives that power to the target
    // through the tray menu's give entries.
    static BasePowerSet setDef{};  // the character's power outlives the test body
    setDef.pchName = "Veraviri_Gifts";
    static BasePower charm{};
    charm.pchName = charm.pchFullName = charm.pchDisplayName = "Veraviri_Charm";
    charm.eType = kPowerType_Click;
    charm.bTradeable = 1;
    PowerSet* set = character_AddPowerSet(&setDef, me->pchar);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(powerset_AddPower(&charm, set, 0, nullptr), nullptr);
    const int iset = eaSize(&me->pchar->powerSets) - 1;
    targetAnotherPlayer(82);
    TrayObj row{};
    row.type = kTrayItemType_Power;
    row.iset = iset;
    row.ipow = 0;
    contextMenu_displayAtMouseEx(powersWindowContextMenu(), &row);
    ContextMenu* menu = contextMenu_openMenu();
    ASSERT_EQ(menu, powersWindowContextMenu());
    activateGiveEntry(menu);
    sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values, (std::vector<uint32_t>{82, 1, uint32_t(iset), 0}));
}

TEST_F(GiftWiring, AnEnhancementsDisplayRecordGoesWithItsBoost) {
    BasePower acc{};
    acc.pchName = acc.pchFullName = "Boosts.Veravi.Acc";
    acc.eType = kPowerType_Boost;
    Boost* b = boost_Create(&acc, 0, nullptr, 9, 0, nullptr, 0, nullptr, 0);
    ASSERT_NE(uiEnhancementCreateFromBoost(b), nullptr);
    ASSERT_NE(b->pDisplay, nullptr);
    boost_Destroy(b);  // the record is freed through the economy's install (ASan: no leak)
}

TEST_F(GiftWiring, TheTrayMenuGivesItsInspirationToTheTarget) {
    enter();
    BasePower dawn = tradeableInspiration("Veraviri_Dawn");
    me->pchar->inspirations[1] = &dawn;  // column 0, row 1
    targetAnotherPlayer(88);
    TrayObj obj{};
    obj.type = kTrayInspiration;
    obj.iset = 0;
    obj.ipow = 1;
    CBox slot;
    BuildCBox(&slot, 100, 600, 40, 40);
    trayContextMenuOpen(&obj, &slot);
    ContextMenu* menu = contextMenu_openMenu();
    ASSERT_EQ(menu, trayContextMenu());
    activateGiveEntry(menu);
    EXPECT_EQ(me->pchar->inspirations[1], nullptr);  // at once
    const auto sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values, (std::vector<uint32_t>{88, 2, 0, 1}));
}

TEST_F(GiftWiring, ADraggedRecipeIsTheHudsDragAndADropOnAPlayerGivesItById) {
    enter();
    DetailRecipe recipe{};
    recipe.id = 301;
    recipe.pchName = "Veraviri_Recipe";
    AtlasTex icon{};
    recipeStartDrag(&icon, &recipe, nullptr, 0.75f);
    ASSERT_TRUE(trayDrag().dragging);
    EXPECT_EQ(trayDrag().obj.type, kTrayObjRecipe);
    EXPECT_EQ(trayDrag().obj.invIndex, 301);
    EXPECT_EQ(trayDrag().icon, &icon);
    EXPECT_FLOAT_EQ(trayDrag().scale, 0.75f);
    TrayDrag drag{};
    drag.type = trayDrag().obj.type;
    drag.object = &trayDrag().obj;
    worldClickHooks().gift(&drag, 77);
    EXPECT_TRUE(received().empty()) << "a recipe the dictionary does not know is not given";

    // Known and held: given by its id.
    ItemDefHeader*** byId = &g_RecipeDict.ppById;
    const int size = eaSize(byId);
    eaSetSize(byId, 302);
    (*byId)[301] = reinterpret_cast<ItemDefHeader*>(&recipe);
    GenericInvItem held{&recipe, 2};
    eaPush(&me->pchar->recipeInv, &held);
    worldClickHooks().gift(&drag, 77);
    const auto sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values, (std::vector<uint32_t>{77, 12, 301}));
    eaDestroy(&me->pchar->recipeInv);
    (*byId)[301] = nullptr;
    eaSetSize(byId, size);
    trayObjClearDrag();
}

// An inspiration, an enhancement, a salvage item or a recipe carried and let go over a chat
// window: its link joins the input line, the drag ends, and the object stays where it was.
TEST_F(GiftWiring, ObjectsDroppedOnChatBecomeLinks) {
    enter();
    BasePower dawn = tradeableInspiration("Veraviri_Dawn");
    me->pchar->inspirations[1] = &dawn;  // column 0, row 1
    BasePower acc{};
    acc.pchName = acc.pchFullName = "Boosts.Veravi.Acc";
    acc.pchDisplayName = "Veraviri_Accuracy";
    acc.eType = kPowerType_Boost;
    Boost* boost = boost_Create(&acc, 0, nullptr, 9, 0, nullptr, 0, nullptr, 0);
    me->pchar->boosts[3] = boost;
    Salvage gear{};
    gear.pchName = gear.pchDisplayName = "Veraviri_Gear";
    GenericInvItem held{&gear, 1};
    eaPush(&me->pchar->salvageInv, &held);
    DetailRecipe recipe{};
    recipe.id = 301;
    recipe.pchName = recipe.pchDisplayName = "Veraviri_Recipe";

    struct Row {
        int type, iset, ipow, itemIndex, invIndex;
        std::string link;
    };
    const Row rows[] = {
        {kTrayItemType_Inspiration, 0, 1, 0, 0, textLinkPowerText(&dawn, 0)},
        {kTrayItemType_Enhancement, 0, 0, 3, 0, textLinkPowerText(&acc, 9)},
        {kTrayItemType_Salvage, 0, 0, 0, 0, textLinkSalvageText(&gear)},
    };
    for (const Row& r : rows) {
        TrayObj obj{};
        obj.type = r.type;
        obj.iset = r.iset;
        obj.ipow = r.ipow;
        obj.itemIndex = r.itemIndex;
        obj.invIndex = r.invIndex;
        trayObjStartDrag(&obj, nullptr, 0, 1.0f);
        chatInputSetText("look: ");
        ASSERT_TRUE(chatWindowTakeDrop()) << r.type;
        EXPECT_FALSE(r.link.empty()) << r.type;
        EXPECT_EQ(chatInputText(), "look: " + r.link) << r.type;
        EXPECT_FALSE(trayDrag().dragging) << r.type;
    }
    // A recipe dragged out of an economy window travels by its id.
    ItemDefHeader*** byId = &g_RecipeDict.ppById;
    const int size = eaSize(byId);
    eaSetSize(byId, 302);
    (*byId)[301] = reinterpret_cast<ItemDefHeader*>(&recipe);
    AtlasTex icon{};
    recipeStartDrag(&icon, &recipe, nullptr, 1.0f);
    chatInputSetText("look: ");
    ASSERT_TRUE(chatWindowTakeDrop());
    EXPECT_EQ(chatInputText(), "look: " + textLinkRecipeText(&recipe));
    EXPECT_FALSE(chatWindowTakeDrop()) << "nothing carried any more";
    EXPECT_EQ(me->pchar->inspirations[1], &dawn);
    EXPECT_EQ(me->pchar->boosts[3], boost);

    chatInputSetText("");
    chatInputFocus(false);
    (*byId)[301] = nullptr;
    eaSetSize(byId, size);
    eaDestroy(&me->pchar->salvageInv);
    me->pchar->boosts[3] = nullptr;
    boost_Destroy(boost);
}

TEST_F(GiftWiring, FormattedTextDrawsARecipeImageThroughTheRecipeIcon) {
    static DetailRecipe recipe{};
    recipe.pchName = "Veraviri_Recipe";
    recipe.pchIcon = "Veraviri_Recipe_Icon.tga";
    EconomyHooks saved = economyHooks();
    EconomyHooks h = saved;
    h.recipeFind = [](const char* name) -> const DetailRecipe* {
        return std::string(name) == "Veraviri_Recipe" ? &recipe : nullptr;
    };
    economySetHooks(h);
    uiArtSetLookup([](const char* name) {
        static std::map<std::string, AtlasTex> book;
        AtlasTex& t = book[name];
        t.width = t.height = 32;
        t.name = book.find(name)->first.c_str();
        return &t;
    });
    ASSERT_NE(smfImageHooks().drawRecipe, nullptr);
    ASSERT_NE(smfImageHooks().drawEnhancement, nullptr);
    EXPECT_TRUE(smfImageHooks().recipeExists("Veraviri_Recipe"));
    EXPECT_FALSE(smfImageHooks().recipeExists("Nothing_Here"));

    SMFBlock* block = smfblock_Create();
    block->text = "<img src=rec:Veraviri_Recipe border=0><img src=rec:Nothing_Here border=0>";
    spriteListReset();
    smf_Display(block, 100, 100, 10, 400, 200, false, false, nullptr, nullptr);
    int icons = 0;
    for (int i = 0; i < spriteListCount(); ++i) {
        const SpriteRecord* sprite = spriteListGet(spriteListNext(i));
        if (sprite->atlasTexture && std::string(sprite->atlasTexture->name) == "Veraviri_Recipe_Icon.tga") ++icons;
    }
    EXPECT_EQ(icons, 1);  // the unknown recipe draws nothing
    smfblock_Destroy(block);
    spriteListReset();
    uiArtSetLookup(nullptr);
    economySetHooks(saved);
}

TEST_F(GiftWiring, TheDeveloperCommandAddsAndRemovesTheInventoryButton) {
    enter(9);
    WindowState* tray = windowState(kWdwTray);
    const auto buttons = [tray] {
        int n = 0;
        for (int i = 0; i < tray->childCount; ++i)
            n += tray->children[i].targetId == kWindowInventory && std::string(tray->children[i].label) == "Inventory";
        return n;
    };
    const int before = tray->childCount;
    cmdParse("uiinventory_show 1", 0, 0);
    cmdParse("uiinventory_show 1", 0, 0);
    EXPECT_EQ(buttons(), 1);  // once
    cmdParse("uiinventory_show 0", 0, 0);
    EXPECT_EQ(buttons(), 0);
    EXPECT_EQ(tray->childCount, before);
}

}  // namespace
