// The client commands of the interface's actions, each against the fields it must write, with
// the senders that do more than write: signed base-storage amounts, the optional respec slot,
// the store and gift kind switches, the default supergroup colours, the reverse-engineer
// clamp, pet positions, the arena pet choices and the new-features version.
#include "protocol/clientcmds.h"

#include "gamecmdtest.h"
#include "protocol/groups.h"
#include "protocol/socialcmds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace gctest;
using namespace gcw;

namespace {

// A sender runs for real, and the bits it leaves for the server are compared with bits built by
// hand from a command id and its fields. Any change in a field's order, width or encoding
// therefore shows as a different string. What a sender reads besides its arguments, such as the
// open store, the edited text or the chosen pets, is put in place beforehand by a setter, through
// game() or by running a server command. clearSent() goes between two sends, so that a comparison
// sees one command alone.
class ClientCmds : public GameCmdTest {};

// The doubles' block of another subsystem: one pack(1) of the value it is given.
void writeBlock(Packet* packet, const void* data) { pktSendBitsPack(packet, 1, *static_cast<const uint32_t*>(data)); }
// Passed by address as the opaque data of the block senders, so it comes out as pack(1, 77)
// wherever such a sender calls its writer. It must stay a uint32_t, because writeBlock casts the
// pointer to that type. At namespace scope the lambdas can take its address without capturing it.
const uint32_t kBlock = 77;

// One table row: a send and the commands that must come out of it. expected is a list because that
// is what bitsOf takes, although the rows here hold a single command.
struct Case {
    // Names the row in a failure message. The rows give string literals, so the pointer stays
    // valid.
    const char* what;
    // Held back in a lambda, so that building the table sends nothing. check() runs it once the
    // earlier bits are gone.
    std::function<void()> send;
    std::vector<Command> expected;
};

// Runs the rows in order, comparing the bits of a row before the next one starts. The helpers come
// in as parameters, so this free function needs no access to the fixture.
void check(const std::vector<Case>& cases, const std::function<std::string()>& sent,
           const std::function<std::string(const std::vector<Command>&)>& bits, const std::function<void()>& clear) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing before the send, not after it, also drops whatever the test's own preparation
        // wrote.
        clear();
        c.send();
        // EXPECT instead of ASSERT lets the later rows run after a mismatch, so one run names all
        // the senders that differ.
        EXPECT_EQ(sent(), bits(c.expected));
    }
}

// These senders are checked with one row apiece. Many rows use different numbers for neighbouring
// fields, so that two swapped fields fail: the power boost gets 1, 2, 3, 4 and must write them in
// that order.
TEST_F(ClientCmds, EveryPlainSenderWritesItsFields) {
    // The salvage, recipe and sell rows must begin with this id in pack(12, 300). The senders take
    // it from here, since their arguments carry no store.
    clientCmdsSetStoreEntity(300);
    // 70000 does not fit in 16 bits. Cut to that width it would come out as 4464 (70000 - 65536)
    // and the list row would fail. The count, 2, goes ahead of the ids.
    const int ids[] = {4, 70000};
    // The wire order is not always the argument order: buying salvage with (901, 10) writes the
    // store, then 10, then 901, and the pet texts follow the pet's id. Some fields come from the
    // sender itself: deleting a recipe adds a 1, putting an item up for sale adds status 2, and
    // playing an arc writes a 0 bit ahead of the bit for its argument, which viewing an arc does
    // not write.
    const std::vector<Case> cases = {
        {"team kick", [] { uiNet_sendTeamKick(12345); }, {{CLIENTINP_TEAM_KICK, {bits(32, 12345)}}}},
        {"sg toggle", [] { uiNet_sendSupergroupToggle(); }, {{CLIENTINP_SUPERGROUP_TOGGLE, {}}}},
        {"sg costume req", [] { uiNet_sendSgroupCostumereq(); }, {{CLIENTINP_SGROUP_COSTUMEREQ, {}}}},
        {"hide emblem", [] { uiNet_sendHideEmblemUpdate(true); }, {{CLIENTINP_HIDE_EMBLEM_UPDATE, {bits(1, 1)}}}},
        {"sg colours", [] { uiNet_sendRequestSgColors(); }, {{CLIENTINP_REQUEST_SG_COLORS, {}}}},
        {"trade cancel", [] { uiNet_sendTradeCancel(3); }, {{CLIENTINP_TRADE_CANCEL, {pack(1, 3)}}}},
        {"trade update", [] { uiNet_sendTradeUpdate(&writeBlock, &kBlock); }, {{CLIENTINP_TRADE_UPDATE, {pack(1, 77)}}}},
        {"buy power", [] { uiNet_sendLevelBuyPower(&writeBlock, &kBlock); }, {{CLIENTINP_LEVEL_BUY_POWER, {pack(1, 77)}}}},
        {"inventory boost", [] { uiNet_sendSetInventoryBoost(1, 2); },
         {{CLIENTINP_SET_INVENTORY_BOOST, {pack(1, 1), pack(1, 2)}}}},
        {"power boost", [] { uiNet_sendSetPowerBoost(1, 2, 3, 4); },
         {{CLIENTINP_SET_POWER_BOOST, {pack(1, 1), pack(1, 2), pack(1, 3), pack(1, 4)}}}},
        {"remove inventory", [] { uiNet_sendRemoveInventoryBoost(5); }, {{CLIENTINP_REMOVE_INVENTORY_BOOST, {pack(1, 5)}}}},
        {"remove power", [] { uiNet_sendRemovePowerBoost(1, 2, 3); },
         {{CLIENTINP_REMOVE_POWER_BOOST, {pack(1, 1), pack(1, 2), pack(1, 3)}}}},
        {"unslot", [] { uiNet_sendUnslotPowerBoost(1, 2, 3, 9); },
         {{CLIENTINP_UNSLOT_POWER_BOOST, {pack(1, 1), pack(1, 2), pack(1, 3), pack(1, 9)}}}},
        {"assign slot", [] { uiNet_sendLevelAssignBoostSlot(&writeBlock, &kBlock); },
         {{CLIENTINP_LEVEL_ASSIGN_BOOST_SLOT, {pack(1, 77)}}}},
        {"combine", [] { uiNet_sendCombineBoosts(&writeBlock, &kBlock); }, {{CLIENTINP_COMBINE_BOOSTS, {pack(1, 77)}}}},
        {"booster", [] { uiNet_sendBoosterBoost(1, 2, 3); },
         {{CLIENTINP_BOOSTER_BOOST, {pack(1, 1), pack(1, 2), pack(1, 3)}}}},
        {"catalyst", [] { uiNet_sendCatalystBoost(1, 2, 3); },
         {{CLIENTINP_CATALYST_BOOST, {pack(1, 1), pack(1, 2), pack(1, 3)}}}},
        {"temp power", [] { uiNet_sendDeleteTemppower(200); }, {{CLIENTINP_DELETE_TEMPPOWER, {pack(8, 200)}}}},
        {"store salvage", [] { uiNet_sendStoreBuySalvage(901, 10); },
         {{CLIENTINP_STORE_BUY_SALVAGE, {pack(12, 300), pack(8, 10), pack(12, 901)}}}},
        {"store recipe", [] { uiNet_sendStoreBuyRecipe(902, 1); },
         {{CLIENTINP_STORE_BUY_RECIPE, {pack(12, 300), pack(8, 1), pack(12, 902)}}}},
        {"store sell", [] { uiNet_sendStoreSellItem("Ixatrel Cloak"); },
         {{CLIENTINP_STORE_SELL_ITEM, {pack(12, 300), str("Ixatrel Cloak")}}}},
        {"salvage status", [] { uiNet_sendGetSalvageImmediateUseStatus("S_A"); },
         {{CLIENTINP_GET_SALVAGE_IMMEDIATE_USE_STATUS, {str("S_A")}}}},
        {"open salvage", [] { uiNet_sendOpenSalvage("S_A"); }, {{CLIENTINP_OPEN_SALVAGE, {str("S_A")}}}},
        {"delete salvage", [] { uiNet_sendDeleteSalvage("S_A", 4, true); },
         {{CLIENTINP_DELETE_SALVAGE, {str("S_A"), pack(1, 4), au(1)}}}},
        {"delete recipe", [] { uiNet_sendDeleteRecipe("R_A"); }, {{CLIENTINP_DELETE_RECIPE, {str("R_A"), pack(1, 1)}}}},
        {"sell recipe", [] { uiNet_sendSellRecipe("R_A", 2); }, {{CLIENTINP_SELL_RECIPE, {str("R_A"), pack(1, 2)}}}},
        {"sell salvage", [] { uiNet_sendSellSalvage("S_A", 2); }, {{CLIENTINP_SELL_SALVAGE, {str("S_A"), pack(1, 2)}}}},
        {"to storage", [] { uiNet_sendMoveSalvageToPersonalstorage(3, "S_A"); },
         {{CLIENTINP_MOVE_SALVAGE_TO_PERSONALSTORAGE, {au(3), str("S_A")}}}},
        {"from storage", [] { uiNet_sendMoveSalvageFromPersonalstorage(3, "S_A"); },
         {{CLIENTINP_MOVE_SALVAGE_FROM_PERSONALSTORAGE, {au(3), str("S_A")}}}},
        {"select recipe", [] { uiNet_sendInventSelectrecipe(1, 2); },
         {{CLIENTINP_INVENT_SELECTRECIPE, {pack(1, 1), pack(1, 2)}}}},
        {"slot concept", [] { uiNet_sendInventSlotconcept(9, 14); },
         {{CLIENTINP_INVENT_SLOTCONCEPT, {pack(1, 9), pack(1, 14)}}}},
        {"unslot invention", [] { uiNet_sendInventUnslot(2); }, {{CLIENTINP_INVENT_UNSLOT, {pack(1, 2)}}}},
        {"harden", [] { uiNet_sendInventHardenslot(2); }, {{CLIENTINP_INVENT_HARDENSLOT, {pack(1, 2)}}}},
        {"finalize", [] { uiNet_sendInventFinalize(); }, {{CLIENTINP_INVENT_FINALIZE, {}}}},
        {"cancel", [] { uiNet_sendInventCancel(); }, {{CLIENTINP_INVENT_CANCEL, {}}}},
        {"workshop", [] { uiNet_sendWorkshopCreate("R_A", 50, true); },
         {{CLIENTINP_WORKSHOP_CREATE, {str("R_A"), au(50), au(1)}}}},
        {"buy recipe", [] { uiNet_sendBuyRecipe("R_A"); }, {{CLIENTINP_BUY_RECIPE, {str("R_A")}}}},
        {"workshop close", [] { uiNet_sendWorkshopClose(); }, {{CLIENTINP_WORKSHOP_CLOSE, {}}}},
        {"banned", [] { uiNet_sendAuctionReqBannedupdate(); }, {{CLIENTINP_AUCTION_REQ_BANNEDUPDATE, {}}}},
        {"inventory", [] { uiNet_sendAuctionReqInvupdate(); }, {{CLIENTINP_AUCTION_REQ_INVUPDATE, {}}}},
        {"history", [] { uiNet_sendAuctionReqHistoryinfo("I_A"); }, {{CLIENTINP_AUCTION_REQ_HISTORYINFO, {str("I_A")}}}},
        {"add item", [] { uiNet_sendAuctionAdditem("4 Cloak 10", 65538, 1, 500, kAuctionStatusBidding, 33); },
         {{CLIENTINP_AUCTION_ADDITEM,
           {str("4 Cloak 10"), pack(1, 65538), pack(1, 1), pack(1, 500), pack(1, 4), pack(1, 33)}}}},
        {"get item", [] { uiNet_sendAuctionGetitem(8); }, {{CLIENTINP_AUCTION_GETITEM, {pack(1, 8)}}}},
        {"for sale", [] { uiNet_sendAuctionChangeitemstatus(8, 900); },
         {{CLIENTINP_AUCTION_CHANGEITEMSTATUS, {pack(1, 8), pack(1, 900), pack(1, 2)}}}},
        {"inf stored", [] { uiNet_sendAuctionGetinfstored(8); }, {{CLIENTINP_AUCTION_GETINFSTORED, {pack(1, 8)}}}},
        {"amt stored", [] { uiNet_sendAuctionGetamtstored(8); }, {{CLIENTINP_AUCTION_GETAMTSTORED, {pack(1, 8)}}}},
        {"batch", [] { uiNet_sendAuctionBatchReqItemstatus(2000, 1000); },
         {{CLIENTINP_AUCTION_BATCH_REQ_ITEMSTATUS, {pack(1, 2000), pack(1, 1000)}}}},
        {"list", [&ids] { uiNet_sendAuctionListReqItemstatus(ids, 2); },
         {{CLIENTINP_AUCTION_LIST_REQ_ITEMSTATUS, {au(2), au(4), au(70000)}}}},
        {"player info", [] { uiNet_sendRequestPlayerInfo(4000, 5); },
         {{CLIENTINP_REQUEST_PLAYER_INFO, {pack(12, 4000), pack(3, 5)}}}},
        {"tailor", [] { uiNet_sendSendTailor(2, &writeBlock, &kBlock, &writeBlock, &kBlock, 3); },
         {{CLIENTINP_SEND_TAILOR, {bits(2, 2), pack(1, 77), pack(1, 77), bits(2, 3)}}}},
        {"power cust", [] { uiNet_sendSendPowerCust(&writeBlock, &kBlock); }, {{CLIENTINP_SEND_POWER_CUST, {pack(1, 77)}}}},
        {"reward", [] { uiNet_sendRewardchoice(2); }, {{CLIENTINP_REWARDCHOICE, {pack(3, 2)}}}},
        {"arena create", [] { uiNet_sendArenaReqCreate(); }, {{CLIENTINP_ARENA_REQ_CREATE, {}}}},
        {"arena result", [] { uiNet_sendArenaReqResult(5, 6); },
         {{CLIENTINP_ARENA_REQ_RESULT, {pack(6, 5), pack(6, 6)}}}},
        {"arena observe", [] { uiNet_sendArenaReqObserve(5, 6); },
         {{CLIENTINP_ARENA_REQ_OBSERVE, {pack(6, 5), pack(6, 6)}}}},
        {"arena join", [] { uiNet_sendArenaReqJoin(5, 6, true); },
         {{CLIENTINP_ARENA_REQ_JOIN, {pack(6, 5), pack(6, 6), bits(1, 1)}}}},
        {"arena creator", [] { uiNet_sendArenaCreatorUpdate(&writeBlock, &kBlock); },
         {{CLIENTINP_ARENA_CREATOR_UPDATE, {pack(1, 77)}}}},
        {"arena player", [] { uiNet_sendArenaPlayerUpdate(&writeBlock, &kBlock); },
         {{CLIENTINP_ARENA_PLAYER_UPDATE, {pack(1, 77)}}}},
        {"arena full", [] { uiNet_sendArenaFullPlayerUpdate(&writeBlock, &kBlock); },
         {{CLIENTINP_ARENA_FULL_PLAYER_UPDATE, {pack(1, 77)}}}},
        {"arena drop", [] { uiNet_sendArenaDrop(5, 6, 4242); },
         {{CLIENTINP_ARENA_DROP, {pack(6, 5), pack(6, 6), bits(32, 4242)}}}},
        {"arena pets", [] { uiNet_sendArenaManagepets(); }, {{CLIENTINP_ARENA_MANAGEPETS, {}}}},
        {"pet say", [] { uiNet_sendPetsay("Sit", 99); }, {{CLIENTINP_PETSAY, {bits(32, 99), str("Sit")}}}},
        {"pet rename", [] { uiNet_sendPetrename("Ovarendi", 99); },
         {{CLIENTINP_PETRENAME, {bits(32, 99), str("Ovarendi")}}}},
        {"publish", [] { uiNet_sendMissionserverPublisharc(12, "arc text"); },
         {{CLIENTINP_MISSIONSERVER_PUBLISHARC, {au(12), str("arc text")}}}},
        {"unpublish", [] { uiNet_sendMissionserverUnpublisharc(12); }, {{CLIENTINP_MISSIONSERVER_UNPUBLISHARC, {au(12)}}}},
        {"vote", [] { uiNet_sendMissionserverVoteforarc(12, 5); },
         {{CLIENTINP_MISSIONSERVER_VOTEFORARC, {au(12), au(5)}}}},
        {"keywords", [] { uiNet_sendMissionserverSetkeywordsforarc(12, 0x81); },
         {{CLIENTINP_MISSIONSERVER_SETKEYWORDSFORARC, {au(12), au(0x81)}}}},
        {"report", [] { uiNet_sendMissionserverReportarc(12, 2, "rude"); },
         {{CLIENTINP_MISSIONSERVER_REPORTARC, {au(12), au(2), str("rude")}}}},
        {"search page", [] { uiNet_sendMissionserverSearchpage(3, "bay", 1, 2, 3, 4); },
         {{CLIENTINP_MISSIONSERVER_SEARCHPAGE, {au(3), str("bay"), au(1), au(2), au(3), au(4)}}}},
        {"arc info", [] { uiNet_sendMissionserverArcinfo(12); }, {{CLIENTINP_MISSIONSERVER_ARCINFO, {au(12)}}}},
        {"play arc", [] { uiNet_sendMissionserverArcdataPlayarc(12, true); },
         {{CLIENTINP_MISSIONSERVER_ARCDATA_PLAYARC, {au(12), bits(1, 0), bits(1, 1)}}}},
        {"view arc", [] { uiNet_sendMissionserverArcdataViewarc(12); },
         {{CLIENTINP_MISSIONSERVER_ARCDATA_VIEWARC, {au(12)}}}},
        {"comment", [] { uiNet_sendMissionserverComment(12, "fun"); },
         {{CLIENTINP_MISSIONSERVER_COMMENT, {au(12), str("fun")}}}},
        {"kiosk inventory", [] { uiNet_sendArchitectkioskRequestinventory(); },
         {{CLIENTINP_ARCHITECTKIOSK_REQUESTINVENTORY, {}}}},
        {"story arc", [] { uiNet_sendStoryarcCreate(&writeBlock, &kBlock); }, {{CLIENTINP_STORYARC_CREATE, {pack(1, 77)}}}},
        {"base pos", [] { uiNet_sendBaseSetpos(1.5f, -2, 3); },
         {{CLIENTINP_BASE_SETPOS, {f32(1.5f), f32(-2), f32(3)}}}},
        {"search", [] { uiNet_sendSearch(&writeBlock, &kBlock); }, {{CLIENTINP_SEARCH, {pack(1, 77)}}}},
        {"emotes", [] { uiNet_sendCostumechangeemotelistRequest(); }, {{CLIENTINP_COSTUMECHANGEEMOTELIST_REQUEST, {}}}},
        {"feature", [] { uiNet_sendNewFeatureOpen(7); }, {{CLIENTINP_NEW_FEATURE_OPEN, {au(7)}}}},
    };
    // The list row holds ids by reference. That is sound because the sends happen inside this
    // call, while the array still exists.
    check(cases, &sentBits, &bitsOf, &clearSent);
}

// Here an argument decides which fields are written. Arguments that a branch ignores are passed as
// well, so writing them by mistake would show: gift kind 7 gets four 1s and still writes only 40
// and 7.
TEST_F(ClientCmds, SendersWithChoices) {
    // Both pet rows pass this position, but only the "go to" row expects it on the wire. So it is
    // the action that decides, not whether a position was given.
    float where[3] = {1, 2, 3};
    // An amount of -3 becomes pack(2, 1) and au(3), and +3 becomes pack(2, 0) and au(3). The
    // inspiration going in carries 2 and 3 and no name, while the one going out writes its two -1
    // arguments as 0xffffffff and adds the name. A respec slot of 2 costs a 1 bit and pack(4, 2),
    // where -1 costs a single 0 bit. Store purchases put a bit after the store id: 0 leads to two
    // numbers, in the reverse of their argument order, and 1 leads to one number.
    const std::vector<Case> cases = {
        // The sign travels apart from the magnitude.
        {"storage -3", [] { uiNet_sendBasestoreAdjSalvageFromInv(-3, 8, "S_A"); },
         {{CLIENTINP_BASESTORE_ADJ_SALVAGE_FROM_INV, {au(8), pack(2, 1), au(3), str("S_A")}}}},
        {"storage +3", [] { uiNet_sendBasestoreAdjSalvageFromInv(3, 8, "S_A"); },
         {{CLIENTINP_BASESTORE_ADJ_SALVAGE_FROM_INV, {au(8), pack(2, 0), au(3), str("S_A")}}}},
        {"inspiration in", [] { uiNet_sendBasestorageAdjInspirationFromInv(1, 8, 2, 3, "I_A"); },
         {{CLIENTINP_BASESTORAGE_ADJ_INSPIRATION_FROM_INV, {au(8), pack(2, 0), au(1), au(2), au(3)}}}},
        {"inspiration out", [] { uiNet_sendBasestorageAdjInspirationFromInv(-1, 8, -1, -1, "I_A"); },
         {{CLIENTINP_BASESTORAGE_ADJ_INSPIRATION_FROM_INV,
           {au(8), pack(2, 1), au(1), au(0xffffffffu), au(0xffffffffu), str("I_A")}}}},
        {"enhancement out", [] { uiNet_sendBasestorageAdjEnhancementFromInv(-2, 8, "E_A", 30, 2, 5); },
         {{CLIENTINP_BASESTORAGE_ADJ_ENHANCEMENT_FROM_INV, {au(8), pack(2, 1), au(2), au(5), au(30), au(2), str("E_A")}}}},
        // The respec's slot: absent below 0.
        {"respec -1", [] { uiNet_sendSendRespec("A", "B", -1, &writeBlock, &kBlock); },
         {{CLIENTINP_SEND_RESPEC, {str("A"), str("B"), bits(1, 0), pack(1, 77)}}}},
        {"respec 2", [] { uiNet_sendSendRespec("A", "B", 2, &writeBlock, &kBlock); },
         {{CLIENTINP_SEND_RESPEC, {str("A"), str("B"), bits(1, 1), pack(4, 2), pack(1, 77)}}}},
        {"store inspiration", [] { uiNet_sendStoreBuyItem(kStoreItemInspiration, 2, 1, 0); },
         {{CLIENTINP_STORE_BUY_ITEM, {pack(12, 0), bits(1, 0), pack(3, 1), pack(3, 2)}}}},
        {"store enhancement", [] { uiNet_sendStoreBuyItem(5, 0, 0, 9); },
         {{CLIENTINP_STORE_BUY_ITEM, {pack(12, 0), bits(1, 1), pack(4, 9)}}}},
        {"gift power", [] { uiNet_sendGiftsend(1, 40, 2, 3, 0, 0); },
         {{CLIENTINP_GIFTSEND, {pack(1, 40), pack(1, 1), pack(1, 2), pack(1, 3)}}}},
        {"gift enhancement", [] { uiNet_sendGiftsend(5, 40, 0, 0, 6, 0); },
         {{CLIENTINP_GIFTSEND, {pack(1, 40), pack(1, 5), pack(1, 6)}}}},
        {"gift item", [] { uiNet_sendGiftsend(12, 40, 0, 0, 0, 8); },
         {{CLIENTINP_GIFTSEND, {pack(1, 40), pack(1, 12), pack(1, 8)}}}},
        {"gift other", [] { uiNet_sendGiftsend(7, 40, 1, 1, 1, 1); }, {{CLIENTINP_GIFTSEND, {pack(1, 40), pack(1, 7)}}}},
        {"reverse -4", [] { uiNet_sendCraftingReverseEngineer(-4); }, {{CLIENTINP_CRAFTING_REVERSE_ENGINEER, {pack(1, 0)}}}},
        {"reverse 4", [] { uiNet_sendCraftingReverseEngineer(4); }, {{CLIENTINP_CRAFTING_REVERSE_ENGINEER, {pack(1, 4)}}}},
        // Only "go to" carries a position: 12 bytes more.
        {"pet go to", [&where] { uiNet_sendPetcommand(99, kPetNotGiven, kPetActionGoTo, where); },
         {{CLIENTINP_PETCOMMAND, {bits(32, 99), bits(32, 0xffffffffu), bits(32, 1), f32(1), f32(2), f32(3)}}}},
        {"pet stay", [&where] { uiNet_sendPetcommand(99, 2, 3, where); },
         {{CLIENTINP_PETCOMMAND, {bits(32, 99), bits(32, 2), bits(32, 3)}}}},
    };
    // No store is set in this test, so the two purchase rows expect 0 as the store id.
    check(cases, &sentBits, &bitsOf, &clearSent);
}

// Covers creating a supergroup from a full record, then the two costume senders: the one for
// several costumes, which may change the caller's array, and the one for a single costume.
TEST_F(ClientCmds, SupergroupCreationAndCostumes) {
    // Zeroed first, so that a field the test does not set cannot bring stray bits into the packet.
    Supergroup sg{};
    std::snprintf(sg.name, sizeof sg.name, "Ixatrel Wardens");
    std::snprintf(sg.emblem, sizeof sg.emblem, "Star");
    std::snprintf(sg.description, sizeof sg.description, "Harbour guards");
    std::snprintf(sg.motto, sizeof sg.motto, "Ever watchful");
    std::snprintf(sg.motd, sizeof sg.motd, "Meet at noon");
    // The two colours differ, so writing them in the wrong order fails.
    sg.colours[0] = 0x11223344;
    sg.colours[1] = 0x55667788;
    sg.demoteTimeout = 1296000;
    sg.baseEntryPermissions = 6;
    // The wire order differs from the order of assignment above: both colours go between the
    // emblem and the description. The bits(32, 0) ahead of the demote timeout matches nothing set
    // in this test, but it must be there, or the fields after it would shift by 32 bits.
    Fields expected{str("Ixatrel Wardens"), str("Star"), bits(32, 0x11223344), bits(32, 0x55667788),
                    str("Harbour guards"), str("Ever watchful"), str("Meet at noon"), bits(32, 0), bits(32, 1296000)};
    // The record and the expected fields grow in the same pass, which keeps title and permissions
    // of a rank together. No count goes ahead of the ranks, so both sides must agree on
    // kSupergroupRanks.
    for (int r = 0; r < kSupergroupRanks; ++r) {
        std::snprintf(sg.ranks[r].title, sizeof sg.ranks[r].title, "Rank %d", r);
        // Shifting gives the ranks different permissions: 0x01000001, 0x02000002, 0x04000004 and
        // so on. The value is unsigned, so a bit pushed out at the top is simply dropped.
        sg.ranks[r].permissions = 0x01000001u << r;
        // Permissions go out through array32, unlike the plain 32-bit fields above.
        expected.insert(expected.end(), {str("Rank " + std::to_string(r)), array32(0x01000001u << r)});
    }
    // The entry permissions follow the last rank, so they can be added only after the loop.
    expected.push_back(au(6));
    uiNet_sendSgroupCreate(&sg);
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_SGROUP_CREATE, expected}}));

    // Six zero colours become six default colours, in the caller's array too.
    clearSent();
    // The first costume is zero throughout and must be replaced. The second has one colour set and
    // must keep its zeros, which shows that the default depends on the whole costume and not on a
    // single colour.
    uint32_t costumes[2][kSgCostumeColours] = {{0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}};
    uiNet_sendSendSgcostumeData(costumes, true, 2);
    // The count takes 8 raw bits. After it come, per costume, six colours and one bit for the
    // flag, so the flag is passed once and written twice here.
    Fields data{bits(8, 2)};
    // The default is spelled out as a number here and named by its constant further down. This
    // line fixes the value on the wire, the other ties it to the constant.
    for (int i = 0; i < kSgCostumeColours; ++i) data.push_back(pack(32, 0x55555555));
    data.push_back(bits(1, 1));
    // The second costume goes out as 0, 1, 0, 0, 0, 0, with its zeros unchanged.
    for (int i = 0; i < kSgCostumeColours; ++i) data.push_back(pack(32, i == 1 ? 1 : 0));
    data.push_back(bits(1, 1));
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_SEND_SGCOSTUME_DATA, data}}));
    // Index 5 is the last colour, so a replacement that stopped early would fail here.
    EXPECT_EQ(costumes[0][5], kSgCostumeDefaultColour);
    // Still zero, because the 1 beside it keeps the whole costume from being replaced.
    EXPECT_EQ(costumes[1][0], 0u);

    clearSent();
    // Six different values fix the order of the colours. The array is const, and no count is
    // written for a single costume.
    const uint32_t one[kSgCostumeColours] = {1, 2, 3, 4, 5, 6};
    uiNet_sendSendSgcostume(one, false);
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_SEND_SGCOSTUME,
                                   {pack(32, 1), pack(32, 2), pack(32, 3), pack(32, 4), pack(32, 5), pack(32, 6),
                                    bits(1, 0)}}}));
}

// These senders take their content from arrays with gaps or from state held elsewhere, so the test
// arranges that state and then looks at the bits.
TEST_F(ClientCmds, CombatStatsArenaChoicesNamesAndFeatures) {
    // -1 marks an entry as absent and costs a single 0 bit. 0 is a real attribute: entry 2 writes
    // a 1 bit and pack(8, 0). 300 does not fit in 8 bits, so the longer form of the packed number
    // is covered too.
    const int attributes[10] = {300, -1, 0, -1, -1, -1, -1, -1, -1, -1};
    // Values have their own presence bit, independent of the attribute: entry 2 has an attribute
    // and no value, entry 9 a value and no attribute. They go out in 4 raw bits, which hold 0 to
    // 15.
    const int values[10] = {9, -1, -1, -1, -1, -1, -1, -1, -1, 2};
    uiNet_sendUpdateCombatStats(attributes, values);
    // Entries 0 to 2. In each, the attribute's bit and number come first, then those of the value.
    Fields stats{bits(1, 1), pack(8, 300), bits(1, 1), bits(4, 9), bits(1, 0), bits(1, 0), bits(1, 1), pack(8, 0),
                 bits(1, 0)};
    // Entries 3 to 8 have neither part, so they add two 0 bits apiece, 12 in all.
    for (int i = 3; i < 9; ++i) stats.insert(stats.end(), {bits(1, 0), bits(1, 0)});
    stats.insert(stats.end(), {bits(1, 0), bits(1, 1), bits(4, 2)});
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_UPDATE_COMBAT_STATS, stats}}));

    // No pet chosen: the count alone.
    clearSent();
    uiNet_sendArenaCommitpetchanges();
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_ARENA_COMMITPETCHANGES, {pack(1, 0)}}}));
    // The server sends two lists, each led by its count: Wolf and Hawk, then Hawk twice. The
    // second one becomes the choice, so the commit writes the count 2 and Hawk's number 2 two
    // times, and nothing of Wolf.
    runOk({{SERVER_ARENA_MANAGEPETS,
            {pack(1, 2), str("Wolf"), pack(1, 5), pack(1, 1), str("Hawk"), pack(1, 5), pack(1, 2), pack(1, 2),
             str("Hawk"), pack(1, 5), pack(1, 2), str("Hawk"), pack(1, 5), pack(1, 2)}}});
    clearSent();
    uiNet_sendArenaCommitpetchanges();
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_ARENA_COMMITPETCHANGES, {pack(1, 2), pack(1, 2), pack(1, 2)}}}));

    clearSent();
    // The name sender has no argument. It reads the edited text, which has to be in place before
    // the call.
    game().editText = "Novarendi";
    uiNet_sendUpdateName();
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_UPDATE_NAME, {str("Novarendi")}}}));
    // Sending the name must also finish the prompt, or it would stay open after the answer had
    // gone out.
    EXPECT_TRUE(called("namePromptDone"));

    // Without a player record nothing at all is written.
    clearSent();
    uiNet_sendUpdateNewFeatureVersion();
    // An empty string means that not even the command id was written.
    EXPECT_EQ(sentBits(), "");
    // Setting a version is what lets the same call write. The first call left nothing behind, so
    // no clearing is needed in between.
    game().featureVersion = 12;
    uiNet_sendUpdateNewFeatureVersion();
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_UPDATE_NEW_FEATURE_VERSION, {au(12)}}}));

    // Checked through the double it must reach, not through sent bits.
    uiNet_applyLevelUp();
    EXPECT_TRUE(called("levelUp"));
}

// The store's commands name the store the server opened last.
TEST_F(ClientCmds, StoreCommandsNameTheOpenStore) {
    // The id arrives through the receiving side here, not through clientCmdsSetStoreEntity. 812
    // must come back in the sell command, which shows that both directions share one store id.
    runOk({{SERVER_STORE_OPEN, {pack(12, 812), pack(2, 0)}}});
    uiNet_sendStoreSellItem("Cloak");
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_STORE_SELL_ITEM, {pack(12, 812), str("Cloak")}}}));
}

}  // namespace
