// The salvage window over invented salvage: its tabs and the sorts each offers, the sorts, the
// limited tab's colour and count, the two context menus, deleting (hand-computed bits of 142),
// the workshop question, opening, and the use-now answer with its quoted command; drawn
// headless with a sprite golden.
#include "economy/salvagewin.h"

#include "salvagefixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/keybind.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/econhooks.h"
#include "economy/recipedef.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"
#include "ui/uihooks.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uitabcontrol.h"


namespace {

using salvagetest::rec;
using salvagetest::SalvageFixture;
using SalvageWindow = SalvageFixture;

// Each tab has four entries for name and amount, and two more for each further sort it offers: 4 +
// 2 + 2 = 8 on the all tab, 6 where one of the two applies. Alpha_Tab holds just the relic, so
// neither type nor rarity could reorder it and it stays at 4.
TEST_F(SalvageWindow, TabsFollowTheirTextAndOfferOnlySortsThatCanChangeTheOrder) {
    EXPECT_EQ(salvageTabKeys(), (std::vector<std::string>{"AllTab", "Alpha_Tab", kLimitedSalvageTab, "PackTab"}));
    salvageWindowBuild(&c);
    const SalvageWindowState& w = salvageWindowState();
    ASSERT_EQ(w.tabStates.size(), 4u);
    EXPECT_EQ(w.limitedTab, 2);
    struct Case {
        int tab;
        bool type, rarity;
        size_t entries;
    };
    // The limited tab's items share their help: no Type sort; the packs differ in help only.
    const Case cases[] = {{0, true, true, 8}, {2, false, true, 6}, {3, true, false, 6}, {1, false, false, 4}};
    for (const Case& k : cases) {
        const SalvageTabState* t = w.tabStates[size_t(k.tab)];
        EXPECT_EQ(t->offersType, k.type) << t->key;
        EXPECT_EQ(t->offersRarity, k.rarity) << t->key;
        EXPECT_EQ(t->sortCombo.elements.size(), k.entries) << t->key;
    }
    EXPECT_EQ(salvageSortFromName("kSortType_Rarity_Descending"), kSalvageSortRarityDesc);
    // A name that is no sort gives the none value rather than some default order.
    EXPECT_EQ(salvageSortFromName("kSortType_Colour"), kSalvageSortNone);
}

TEST_F(SalvageWindow, EachSortOrdersTheListStablyAfterTheNames) {
    hold(0, &gear, 5);
    hold(1, &coil, 2);
    hold(2, &pack, 2);
    hold(3, &crate, 9);
    hold(4, &relic, 0);  // empty: never listed
    struct Case {
        int sort;
        std::vector<std::string> order;
    };
    // Ties show that the sort is stable. The coil and the pack both have amount 2, and the coil
    // comes first in the ascending and the descending order alike, because names were ordered
    // beforehand and a descending sort must not flip equal items. The crate and the pack tie in
    // the same way at rarity 2.
    const Case cases[] = {
        {kSalvageSortNameAsc, {"Veraviri_Coil", "Veraviri_Crate", "Veraviri_Gear", "Veraviri_Pack"}},
        {kSalvageSortNameDesc, {"Veraviri_Pack", "Veraviri_Gear", "Veraviri_Crate", "Veraviri_Coil"}},
        {kSalvageSortAmountAsc, {"Veraviri_Coil", "Veraviri_Pack", "Veraviri_Gear", "Veraviri_Crate"}},
        {kSalvageSortAmountDesc, {"Veraviri_Crate", "Veraviri_Gear", "Veraviri_Coil", "Veraviri_Pack"}},
        // Tab, then help: the limited key sorts before "PackTab"; "CrateHelp" before "PackHelp".
        {kSalvageSortTypeAsc, {"Veraviri_Coil", "Veraviri_Gear", "Veraviri_Crate", "Veraviri_Pack"}},
        {kSalvageSortRarityAsc, {"Veraviri_Gear", "Veraviri_Crate", "Veraviri_Pack", "Veraviri_Coil"}},
        {kSalvageSortRarityDesc, {"Veraviri_Coil", "Veraviri_Crate", "Veraviri_Pack", "Veraviri_Gear"}},
    };
    for (const Case& k : cases) {
        // Filtered anew for each case, so that no order is left over from the sort before it.
        auto items = salvageFilterByTab(c.salvageInv, kSalvageAllTab);
        salvageSortItems(&items, k.sort);
        EXPECT_EQ(names(items), k.order) << salvageSortName(k.sort);
    }
    // The tab key matches without regard to case. The result is already in name order: the pack
    // sits in slot 2 and the crate in slot 3, yet the crate comes first.
    EXPECT_EQ(names(salvageFilterByTab(c.salvageInv, "packtab")),
              (std::vector<std::string>{"Veraviri_Crate", "Veraviri_Pack"}));
}

TEST_F(SalvageWindow, TheLimitedTabTurnsRedAtItsCapacityAndShowsTheCount) {
    salvageWindowBuild(&c);
    // 12 of 20 is below the capacity, so the tab keeps its ordinary white and grey.
    hold(0, &gear, 12);
    uint32_t on = 0, off = 0;
    salvageTabColours(2, &c, &on, &off);
    EXPECT_EQ(on, 0xFFFFFFFFu);
    EXPECT_EQ(off, 0xAAAAAAFFu);
    // The total over both stacks counts, 12 + 8 = 20, and reaching the capacity is enough; it need
    // not be exceeded.
    hold(1, &coil, 8);  // 20 of 20
    salvageTabColours(2, &c, &on, &off);
    EXPECT_EQ(on, 0xFF0000FFu);
    EXPECT_EQ(off, 0x990000FFu);
    salvageTabColours(3, &c, &on, &off);
    EXPECT_EQ(on, 0xFFFFFFFFu) << "only the limited tab";
    open(kSalvageWindow, 100, 100, 300, 300);
    // The pointer at 0,0 lies outside the window placed at 100,100, so nothing in it is hovered.
    widgettest::mouseFrame(0, 0);
    salvageWindow();
    // The count is read after salvageWindow has run a frame with both stacks held, and the label
    // has it appended to the tab's own key.
    EXPECT_EQ(salvageWindowState().tabs->tabs[2]->label, std::string(kLimitedSalvageTab) + " (20/20)");
}

TEST_F(SalvageWindow, DeletingATwelveStackSendsTwelveAndLowersTheCountAtOnce) {
    hold(0, &gear, 12);
    // With the prompt hidden the delete goes through inside the call, and there is no dialog to
    // answer.
    rec().options[39] = 1;  // HideDeleteSalvagePrompt
    salvageContextMenuOpen(item(&gear), 10, 10, kSalvageWindow);
    // The menu has to be opened first: salvageDeleteAsk takes no item and acts on the one the menu
    // was opened for. Its argument chooses the whole stack (true) or one unit (false).
    salvageDeleteAsk(true);
    EXPECT_EQ(character_InventoryCount(&c, kInventoryType_Salvage, &gear), 0) << "before the server answers";
    // By hand: 142 packed from width 1 is seven ones then 123 in 8 bits; the name and its zero;
    // 12 packed is three ones then 8 in 4 bits; 0 auto-width is selector 0 and two bits.
    Packet* p = sentCopy();
    // A packed number tries widths 1, 2, 4, 8 and so on. A field of all ones means it did not fit,
    // and that field's maximum is taken off. For 142 the first three take 1 + 3 + 15 = 19, which
    // leaves 123 for the 8-bit field.
    EXPECT_EQ(pktGetBits(p, 7), 0x7Fu);
    EXPECT_EQ(pktGetBits(p, 8), 123u);
    for (const char ch : std::string("Veraviri_Gear")) EXPECT_EQ(pktGetBits(p, 8), uint32_t(uint8_t(ch)));
    EXPECT_EQ(pktGetBits(p, 8), 0u);
    // The same steps for the amount: 12 does not fit 1 or 2 bits, so 1 + 3 = 4 comes off and 8 is
    // left for the 4-bit field.
    EXPECT_EQ(pktGetBits(p, 3), 7u);
    EXPECT_EQ(pktGetBits(p, 4), 8u);
    EXPECT_EQ(pktGetBits(p, 2), 0u);
    EXPECT_EQ(pktGetBits(p, 2), 0u);
    // Nothing may follow the last field, so an extra field in the command would fail here.
    EXPECT_TRUE(pktEnd(p));
    pktFree(p);
}

TEST_F(SalvageWindow, TheDeleteQuestionActsOnTheSalvageItNamedWhateverTheListDid) {
    // The coil takes the slot before the gear, so that removing it and moving the gear changes
    // both the gear's slot and what the list looks like while the question waits.
    hold(0, &coil, 3);
    hold(1, &gear, 4);
    salvageContextMenuOpen(item(&gear), 10, 10, kSalvageWindow);
    salvageDeleteAsk(false);
    EXPECT_EQ(dialogQueueList().size(), 1u);
    EXPECT_TRUE(nothingSent());
    // Meanwhile the inventory changes under the question: the coil goes, the gear moves slot.
    hold(0, &coil, 0);
    // The gear goes from slot 1 to slot 2. An answer that used the remembered slot would find it
    // empty, so the salvage has to be looked up again when the player says yes.
    hold(1, &gear, 0);
    hold(2, &gear, 4);
    dialogAnswerYesNo(true);
    // One unit was asked for, so the stack of 4 drops to 3, and the command that follows carries
    // the name and an amount of 1.
    EXPECT_EQ(character_InventoryCount(&c, kInventoryType_Salvage, &gear), 3);
    Packet* p = sentCopy();
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_DELETE_SALVAGE));
    EXPECT_STREQ(pktGetString(p), "Veraviri_Gear");
    EXPECT_EQ(pktGetBitsPack(p, 1), 1u);
    pktFree(p);
}

TEST_F(SalvageWindow, SalvageAWorkshopRecipeUsesStillAsksWhenDeletionsAreNotAsked) {
    hold(0, &gear, 2);
    // The recipe, the list and the component are static because the service lambdas capture
    // nothing and can name only objects of static lifetime.
    static DetailRecipe recipe{};
    recipe.pchDisplayName = "VeraviriRecipe";
    static const DetailRecipe* list[] = {&recipe};
    // The workshop's one recipe takes the gear.
    static const Salvage* component = nullptr;
    // Assigned here and not in the initializer, which would run only once: gear is a member of the
    // fixture, and the pointer must be to the current fixture's gear each time the test runs.
    component = &gear;
    GenericInvServices s;
    // Builds a new array on each call, starting from null, so no call sees an array that an
    // earlier caller has already used.
    s.recipesForWorkshop = [](Entity*) {
        const DetailRecipe** out = nullptr;
        eaPush(&out, list[0]);
        return out;
    };
    s.recipeComponentCount = [](const DetailRecipe*) { return 1; };
    s.recipeComponentSalvage = [](const DetailRecipe*, int) { return component; };
    genericinv_SetServices(s);
    // Two separate options decide whether to ask. Hiding the ordinary question does not hide the
    // one for salvage a recipe needs, and that second question's check box names its own option.
    rec().options[39] = 1;  // HideDeleteSalvagePrompt, but not HideUsefulSalvagePrompt
    salvageContextMenuOpen(item(&gear), 10, 10, kSalvageWindow);
    salvageDeleteAsk(false);
    ASSERT_EQ(dialogQueueList().size(), 1u);
    const Dialog* d = dialogQueueList()[0];
    EXPECT_NE(std::string(d->text).find("SalvageDropUseful<br>VeraviriRecipe<br>"), std::string::npos) << d->text;
    EXPECT_STREQ(d->checkBoxes[0].optionName, "HideUsefulSalvagePrompt");
    EXPECT_TRUE(nothingSent());
    // With the useful question hidden too, it goes at once.
    dialogClearQueue(0);
    // The earlier question was cleared without an answer, so both units are still held. Now both
    // options are set, and the single delete brings the count from 2 to 1.
    rec().options[96] = 1;
    salvageDeleteAsk(false);
    EXPECT_TRUE(dialogQueueList().empty());
    EXPECT_EQ(character_InventoryCount(&c, kInventoryType_Salvage, &gear), 1);
}

// Which menu opens depends on the item and on the window. In the salvage window only an item that
// cannot be traded gets the second menu; in the storage windows the tradeable crate gets it too.
// The rows then follow the item's flags and its reward tables.
TEST_F(SalvageWindow, AnUntradeableItemGetsTheSecondMenuWithUseNowAndNoGiving) {
    hold(0, &pack, 1);
    hold(1, &crate, 1);
    hold(2, &relic, 1);
    struct Case {
        const Salvage* s;
        int host;
        bool second;
    };
    const Case cases[] = {{&pack, kSalvageWindow, true},       {&crate, kSalvageWindow, false},
                          {&crate, kStoredSalvageWindow, true}, {&crate, kBaseStorageWindow, true}};
    for (const Case& k : cases) EXPECT_EQ(salvageUsesSecondMenu(k.s, k.host), k.second) << k.s->pchName << k.host;

    salvageContextMenuOpen(item(&pack), 10, 10, kSalvageWindow);
    EXPECT_EQ(contextMenu_openMenu(), salvageContextMenu(true));
    // The pack is flagged for immediate use, so the use-now row stands where the crate has its
    // open row. The second menu has no give row, since the menuAddGive hook adds it to the first
    // one.
    EXPECT_EQ(rows(salvageContextMenu(true)),
              (std::vector<std::string>{"Veraviri_Pack", "PackHelp", "CMUseNowString", "CMInfoString",
                                        "CMRemoveSalvage", "CMRemoveSalvageStack"}));
    contextMenu_close();
    salvageContextMenuOpen(item(&crate), 10, 10, kSalvageWindow);
    EXPECT_EQ(rows(salvageContextMenu(false)),
              (std::vector<std::string>{"Veraviri_Crate", "CrateHelp", "CMOpenString", "CMInfoString",
                                        "CMRemoveSalvage", "CMRemoveSalvageStack", "CMGiveTo"}));
    contextMenu_close();
    salvageContextMenuOpen(item(&relic), 10, 10, kSalvageWindow);
    // The relic has no reward tables, so there is no open row, and its no-delete flag takes away
    // both remove rows.
    EXPECT_EQ(rows(salvageContextMenu(false)),
              (std::vector<std::string>{"Veraviri_Relic", "RelicHelp", "CMInfoString", "CMGiveTo"}));
}

TEST_F(SalvageWindow, OpeningAsksUnlessHiddenAndSendsTheName) {
    hold(0, &crate, 1);
    // Asking only queues the dialog. The command with the crate's name is written when yes is
    // answered.
    salvageOpenConfirm(&crate);
    ASSERT_EQ(dialogQueueList().size(), 1u);
    EXPECT_STREQ(dialogQueueList()[0]->checkBoxes[0].optionName, "HideOpenSalvagePrompt");
    EXPECT_TRUE(nothingSent());
    dialogAnswerYesNo(true);
    Packet* p = sentCopy();
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_OPEN_SALVAGE));
    EXPECT_STREQ(pktGetString(p), "Veraviri_Crate");
    pktFree(p);
    // Drops the command that was just read, so that the later check sees only what the second call
    // writes.
    commNewInputPacket();
    // The option named by the question's check box. When it is set the command is written inside
    // the call.
    rec().options[107] = 1;
    salvageOpenConfirm(&crate);
    EXPECT_TRUE(dialogQueueList().empty());
    EXPECT_FALSE(nothingSent());
    salvageOpenConfirm(nullptr);  // an unknown name from the server: nothing
}

// Use-now runs in two steps: asking remembers the item and sends a status request, and the reply
// comes back as a name, flags and a message key. The reply counts only if the name is exactly the
// remembered one, and a yes then runs a console command.
TEST_F(SalvageWindow, TheUseNowAnswerActsOnlyForTheRememberedItemAndRunsOneQuotedArgument) {
    salvageUseNowAsk(&pack);
    Packet* p = sentCopy();
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_GET_SALVAGE_IMMEDIATE_USE_STATUS));
    pktFree(p);
    struct Case {
        const char* name;
        int flags;
        size_t dialogs;
        int buttons;  // dialog type: DIALOG_OK or DIALOG_YES_NO
    };
    // The order matters, as all four replies belong to one request. A refusal (1), a wrong name
    // and a plain notice (2) leave the item remembered, or the last case with flags 0 could not
    // ask its question.
    const Case cases[] = {
        {"Veraviri_Pack", 1, 0, 0},  // refused
        {"veraviri_pack", 0, 0, 0},  // another name (case counts)
        {"Veraviri_Pack", 2, 1, DIALOG_OK},
        {"Veraviri_Pack", 0, 1, DIALOG_YES_NO},
    };
    for (const Case& k : cases) {
        // Clears the previous case's dialog, so the size check counts only what this reply queued.
        dialogClearQueue(0);
        salvageImmediateUseStatus(k.name, k.flags, "UseNowQuestion");
        ASSERT_EQ(dialogQueueList().size(), k.dialogs) << k.name << k.flags;
        if (k.dialogs) {
            EXPECT_EQ(dialogQueueList()[0]->type, k.buttons);
        }
    }
    // An unknown key is shown as plain text, never read as markup.
    EXPECT_TRUE(dialogQueueList()[0]->flags & DLGFLAG_LITERAL_TEXT);
    EXPECT_STREQ(dialogQueueList()[0]->text, "UseNowQuestion");
    dialogAnswerYesNo(true);
    ASSERT_EQ(rec().lines.size(), 1u);
    EXPECT_EQ(rec().lines[0], "open_salvage_by_name \"Veraviri_Pack\"");
    // Answered once: the item is forgotten.
    salvageImmediateUseStatus("Veraviri_Pack", 0, "UseNowQuestion");
    EXPECT_TRUE(dialogQueueList().empty());

    // A name that would close the quoted word stays one argument.
    pack.pchName = "Veraviri\" ; quit";
    // Asked again because the yes above forgot the first item.
    salvageUseNowAsk(&pack);
    salvageImmediateUseStatus("Veraviri\" ; quit", 0, "UseNowQuestion");
    dialogAnswerYesNo(true);
    ASSERT_EQ(rec().lines.size(), 2u);
    // The inner quote is dropped from the name. The semicolon then stays between the outer quotes
    // and does not start a second command.
    EXPECT_EQ(rec().lines[1], "open_salvage_by_name \"Veraviri ; quit\"");
}

// The text is the help, the rarity in brackets, then a word for the restriction. The pack's
// immediate-use flag adds nothing; only its no-trade flag shows.
TEST_F(SalvageWindow, TheTooltipNamesRarityAndEveryRestriction) {
    EXPECT_EQ(salvageTooltip(&gear), "PartHelp (Common)");
    EXPECT_EQ(salvageTooltip(&pack), "PackHelp (Uncommon) SalvageIsNoTrade");
    EXPECT_EQ(salvageTooltip(&crate), "CrateHelp (Uncommon) SalvageIsNoAuction");
    EXPECT_EQ(salvageTooltip(&relic), "RelicHelp (Unique) SalvageIsNoDelete");
    // A rarity outside the known names falls back to the one that rarity 1 has, instead of reading
    // past them.
    gear.rarity = 9;
    EXPECT_EQ(salvageTooltip(&gear), "PartHelp (Common)");
}

TEST_F(SalvageWindow, TheWindowDrawsTabsCellsAndSort) {
    hold(0, &gear, 12);
    hold(1, &crate, 3);
    frameArt(0, 3, 10, 3);
    // The icon name that define gives to every item here, so that the cells have a picture of
    // known size to draw.
    art("Veraviri_Salvage.tga", 48, 48);
    open(kSalvageWindow, 100, 100, 300, 300);
    // Two frames are run before anything is checked, so the golden and the cell count describe the
    // window after it has been drawn once already.
    widgettest::mouseFrame(0, 0);
    salvageWindow();
    widgettest::mouseFrame(0, 0);
    salvageWindow();
    EXPECT_EQ(salvageWindowState().grid.items.size(), 2u);
    uitest::expectSpriteGolden("economy_salvage_window.txt");
    // Closed: the list is rebuilt when it opens again.
    windowSetMode(kSalvageWindow, kWdwClosed);
    // A call while the window is closed draws no list but marks it dirty, so changes made
    // meanwhile are picked up.
    salvageWindow();
    EXPECT_TRUE(salvageWindowState().dirty);
}

// One call of the transfer hook. A positive amount goes into the bin and a negative one comes out
// of it.
struct BinMove {
    int bin;
    const Salvage* salvage;
    int amount;
};
// Static for the same reason as the console record: the hook captures nothing. It keeps its
// content between uses, so the test clears it before each step.
std::vector<BinMove>& binMoves() {
    static std::vector<BinMove> moves;
    return moves;
}

TEST_F(SalvageWindow, AnOpenBaseStorageBinTakesClicksMovesAndDeletesFromItsWindow) {
    hold(0, &gear, 5);
    binMoves().clear();
    SalvageBaseHooks b;
    // The bin id 7 is made up. It has to come back unchanged in the recorded moves and in the
    // delete command.
    b.openBin = [] { return 7; };
    b.canAddSalvage = [](int, const Salvage* s, int) { return s->id != 2; };  // never the coil
    b.transferSalvage = [](int bin, const Salvage* s, int amount) { binMoves().push_back({bin, s, amount}); };
    salvageSetBaseHooks(b);
    // Without the storage window open no move row shows.
    salvageContextMenuOpen(item(&gear), 10, 10, kSalvageWindow);
    // The gear's six rows are its name, help, info, the two remove rows and the give row. With the
    // storage window open two move rows join them, placed before the give row.
    EXPECT_EQ(rows(salvageContextMenu(false)).size(), 6u);
    contextMenu_close();
    open(kBaseStorageWindow, 500, 100, 200, 200);
    salvageContextMenuOpen(item(&gear), 10, 10, kSalvageWindow);
    ContextMenu* m = salvageContextMenu(false);
    const auto shown = rows(m);
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[5], "CMSalvageMoveOneToStorage");
    EXPECT_EQ(shown[6], "CMSalvageMoveStackToStorage");
    // The move rows take their text from a callback, so the fixture's run cannot find them. This
    // runs both in menu order, one unit first and then the stack, which is the order checked
    // below.
    for (ContextMenuElement* e : m->elements)
        if (e->textCallback && e->visible && e->visible(e->visibleData) == CM_AVAILABLE &&
            std::string(e->textCallback(e->textData)).find("CMSalvageMove") == 0)
            e->code(e->codeData);
    ASSERT_EQ(binMoves().size(), 2u);
    EXPECT_EQ(binMoves()[0].bin, 7);
    EXPECT_EQ(binMoves()[0].amount, 1);
    EXPECT_EQ(binMoves()[1].amount, kBaseStorageWholeStack);
    contextMenu_close();
    // From the bin's own window: out of the bin, and a delete asks the bin to give up the stack.
    binMoves().clear();
    rec().options[39] = 1;
    // The same gear opened from the bin's window gets the second menu, and its move goes the other
    // way: the amount is the whole-stack constant with a minus sign.
    salvageContextMenuOpen(item(&gear), 10, 10, kBaseStorageWindow);
    ContextMenu* second = salvageContextMenu(true);
    const auto fromBin = rows(second);
    EXPECT_NE(std::find(fromBin.begin(), fromBin.end(), "CMSalvageMoveStackToInventory"), fromBin.end());
    for (ContextMenuElement* e : second->elements)
        if (e->textCallback && std::string(e->textCallback(e->textData)) == "CMSalvageMoveStackToInventory")
            e->code(e->codeData);
    ASSERT_EQ(binMoves().size(), 1u);
    EXPECT_EQ(binMoves()[0].amount, -kBaseStorageWholeStack);
    // The host window decides what a delete means. Opened from the bin's window it sends the bin
    // command with bin 7 and leaves the five units in the inventory alone. Option 39 is set, so no
    // question comes first.
    salvageDeleteAsk(true);
    Packet* p = sentCopy();
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_BASESTORE_ADJ_SALVAGE_FROM_INV));
    EXPECT_EQ(pktGetBitsAuto(p), 7u);
    pktFree(p);
    EXPECT_EQ(character_InventoryCount(&c, kInventoryType_Salvage, &gear), 5) << "the inventory keeps its own";
    contextMenu_close();
    // A cell's click puts one unit in the bin.
    binMoves().clear();
    salvageCellClicked(item(&gear));
    ASSERT_EQ(binMoves().size(), 1u);
    EXPECT_EQ(binMoves()[0].amount, 1);
    // Puts empty hooks back, so that the later code does not call the lambdas set in this test.
    salvageSetBaseHooks(SalvageBaseHooks{});
}

}  // namespace
