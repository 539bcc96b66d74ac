// The client commands of the interface's actions.
#include "protocol/clientcmds.h"

#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/groups.h"
#include "protocol/mapcmds.h"
#include "protocol/socialcmds.h"

#include <initializer_list>
#include <vector>

namespace {

// File-wide state that the four store commands put ahead of their own fields. It is 0 until
// clientCmdsSetStoreEntity is called and is not cleared here, so a store command goes out with
// whatever entity was set last.
int g_storeEntity = 0;

// Starts a command by appending its id to the shared input packet, and returns that packet for the
// fields. The fields must follow before another command is started, or the two would mix in the
// one stream. No length is written here, so the receiver has to know the field list from the id.
// Called on its own, it sends a complete command without fields.
Packet* command(int id) {
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, uint32_t(id));
    return packet;
}

// Appends the values in list order, each with start width 1, so the order inside the braces at a
// call is the order on the wire. A negative value goes as its 32-bit pattern: -1 is sent as
// 0xFFFFFFFF.
void packs(Packet* packet, std::initializer_list<int> values) {
    for (int v : values) pktSendBitsPack(packet, 1, uint32_t(v));
}

// For commands whose fields are written by the caller's function. The writer runs before this
// returns, with data handed through untouched. A null writer leaves just the id in the packet.
void body(int id, ClientCmdBody write, const void* data) {
    Packet* packet = command(id);
    if (write) write(packet, data);
}

// The text goes first and the number after it; the recipe and salvage commands that share this
// helper depend on that order.
void stringAndPack(int id, const char* text, int value) {
    Packet* packet = command(id);
    pktSendString(packet, text);
    pktSendBitsPack(packet, 1, uint32_t(value));
}

// The two ids that open the arena commands about one event. The packet is returned so that join
// and drop can append their last field directly behind them.
Packet* eventRef(int id, uint32_t eventId, uint32_t uniqueId) {
    Packet* packet = command(id);
    pktSendBitsPack(packet, 6, eventId);
    pktSendBitsPack(packet, 6, uniqueId);
    return packet;
}

// The sign as pack(2), 1 when negative, then the magnitude.
void signedAmount(Packet* packet, int amount) {
    pktSendBitsPack(packet, 2, amount < 0 ? 1 : 0);
    // The magnitude is taken in unsigned arithmetic, so even the lowest int is negated without
    // signed overflow. An amount of -5 is sent as 1 then 5, an amount of 5 as 0 then 5, and 0 as 0
    // then 0.
    pktSendBitsAuto(packet, amount < 0 ? 0u - uint32_t(amount) : uint32_t(amount));
}

void permissionWord(Packet* packet, uint32_t word) {
    // The bytes are split out by shifts, lowest first, so the order does not depend on the host's
    // byte order: 0x01020304 goes as 04 03 02 01. The length passed with the array is in bits, not
    // bytes.
    const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    pktSendBitsArray(packet, 32, bytes);
}

}  // namespace

// ---- Team and supergroup

void uiNet_sendTeamKick(uint32_t dbId) { pktSendBits(command(CLIENTINP_TEAM_KICK), 32, dbId); }
void uiNet_sendSupergroupToggle() { command(CLIENTINP_SUPERGROUP_TOGGLE); }

// The group must not be null, as its fields are read at once. The order of the calls is the
// message layout, so a new or moved field changes what the receiver reads for everything behind
// it.
void uiNet_sendSgroupCreate(const Supergroup* sg) {
    Packet* packet = command(CLIENTINP_SGROUP_CREATE);
    pktSendString(packet, sg->name);
    pktSendString(packet, sg->emblem);
    pktSendBits(packet, 32, sg->colours[0]);
    pktSendBits(packet, 32, sg->colours[1]);
    pktSendString(packet, sg->description);
    pktSendString(packet, sg->motto);
    pktSendString(packet, sg->motd);
    pktSendBits(packet, 32, uint32_t(sg->valueH));
    pktSendBits(packet, 32, sg->demoteTimeout);
    // No count is sent ahead of the ranks, so the receiver must expect exactly as many as the
    // array holds. Resizing the array changes the message.
    for (const SupergroupRank& rank : sg->ranks) {
        pktSendString(packet, rank.title);
        permissionWord(packet, rank.permissions);
    }
    pktSendBitsAuto(packet, uint32_t(sg->baseEntryPermissions));
}

void uiNet_sendSupergroupListRequest(bool topPrestige, const char* name) {
    Packet* packet = command(CLIENTINP_SUPERGROUP_LIST_REQUEST);
    pktSendBits(packet, 1, topPrestige ? 1 : 0);
    pktSendString(packet, name ? name : "");
}

void uiNet_sendReqSgRaidList() { command(CLIENTINP_REQ_SGRAIDLIST); }

void uiNet_sendBaseraidParticipate(uint32_t raidId, bool join) {
    Packet* packet = command(CLIENTINP_BASERAID_PARTICIPATE);
    pktSendBitsAuto(packet, raidId);
    pktSendBits(packet, 1, join ? 1 : 0);
}

void uiNet_sendRaidSchedule(uint32_t supergroupId, uint32_t startTime, uint32_t raidSize) {
    Packet* packet = command(CLIENTINP_RAID_SCHEDULE);
    pktSendBitsAuto(packet, supergroupId);
    pktSendBitsAuto(packet, startTime);
    pktSendBitsAuto(packet, raidSize);
}

void uiNet_sendRaidCancel(uint32_t raidId) { pktSendBitsAuto(command(CLIENTINP_RAID_CANCEL), raidId); }

void uiNet_sendSgroupCostumereq() { command(CLIENTINP_SGROUP_COSTUMEREQ); }
void uiNet_sendHideEmblemUpdate(bool hide) { pktSendBits(command(CLIENTINP_HIDE_EMBLEM_UPDATE), 1, hide ? 1 : 0); }

// One set of colours, sent exactly as given: all zeros stay zeros here, while the command for
// several costumes replaces them.
void uiNet_sendSendSgcostume(const uint32_t colours[kSgCostumeColours], bool flag) {
    Packet* packet = command(CLIENTINP_SEND_SGCOSTUME);
    for (int i = 0; i < kSgCostumeColours; ++i) pktSendBitsPack(packet, 32, colours[i]);
    pktSendBits(packet, 1, flag ? 1 : 0);
}

void uiNet_sendSendSgcostumeData(uint32_t (*colours)[kSgCostumeColours], bool flag, int count) {
    Packet* packet = command(CLIENTINP_SEND_SGCOSTUME_DATA);
    // The count travels in 8 bits while the loop uses the full int, so it has to lie between 0 and
    // 255 for the two to agree.
    pktSendBits(packet, 8, uint32_t(count));
    for (int c = 0; c < count; ++c) {
        // All six colours must be looked at before the first is sent, hence the two passes. A
        // single colour other than 0 keeps the whole costume as it is: {0, 0, 7, 0, 0, 0} is sent
        // unchanged.
        bool allZero = true;
        for (uint32_t colour : colours[c]) allZero = allZero && colour == 0;
        for (uint32_t& colour : colours[c]) {
            // The loop variable is a reference, so the default is also written into the caller's
            // array, which afterwards holds the same colours that were sent.
            if (allZero) colour = kSgCostumeDefaultColour;
            pktSendBitsPack(packet, 32, colour);
        }
        // The same flag is repeated behind each costume, not sent once for the whole list.
        pktSendBits(packet, 1, flag ? 1 : 0);
    }
}

void uiNet_sendRequestSgColors() { command(CLIENTINP_REQUEST_SG_COLORS); }

// ---- Trade

void uiNet_sendTradeCancel(int reason) { pktSendBitsPack(command(CLIENTINP_TRADE_CANCEL), 1, uint32_t(reason)); }
void uiNet_sendTradeUpdate(ClientCmdBody write, const void* data) { body(CLIENTINP_TRADE_UPDATE, write, data); }

// ---- Enhancements and powers

void uiNet_sendLevelBuyPower(ClientCmdBody write, const void* data) { body(CLIENTINP_LEVEL_BUY_POWER, write, data); }
void uiNet_sendSetInventoryBoost(int first, int second) { packs(command(CLIENTINP_SET_INVENTORY_BOOST), {first, second}); }

void uiNet_sendSetPowerBoost(int powerSet, int power, int inventorySlot, int boostSlot) {
    packs(command(CLIENTINP_SET_POWER_BOOST), {powerSet, power, inventorySlot, boostSlot});
}

void uiNet_sendRemoveInventoryBoost(int a) { packs(command(CLIENTINP_REMOVE_INVENTORY_BOOST), {a}); }

void uiNet_sendRemovePowerBoost(int powerSet, int power, int boostSlot) {
    packs(command(CLIENTINP_REMOVE_POWER_BOOST), {powerSet, power, boostSlot});
}

void uiNet_sendUnslotPowerBoost(int powerSet, int power, int boostSlot, int target) {
    packs(command(CLIENTINP_UNSLOT_POWER_BOOST), {powerSet, power, boostSlot, target});
}

void uiNet_sendLevelAssignBoostSlot(ClientCmdBody write, const void* data) {
    body(CLIENTINP_LEVEL_ASSIGN_BOOST_SLOT, write, data);
}

void uiNet_sendCombineBoosts(ClientCmdBody write, const void* data) { body(CLIENTINP_COMBINE_BOOSTS, write, data); }

void uiNet_sendBoosterBoost(int powerSet, int power, int boostSlot) {
    packs(command(CLIENTINP_BOOSTER_BOOST), {powerSet, power, boostSlot});
}

void uiNet_sendCatalystBoost(int powerSet, int power, int boostSlot) {
    packs(command(CLIENTINP_CATALYST_BOOST), {powerSet, power, boostSlot});
}

void uiNet_sendDeleteTemppower(int index) { pktSendBitsPack(command(CLIENTINP_DELETE_TEMPPOWER), 8, uint32_t(index)); }

// ---- Stores

void clientCmdsSetStoreEntity(int entity) { g_storeEntity = entity; }

// The bit behind the entity tells the receiver which form follows: 0 for an inspiration, addressed
// by grid position, 1 for the other kinds, addressed by slot. The arguments of the form not chosen
// are ignored, and the kind itself is not sent.
void uiNet_sendStoreBuyItem(int kind, int column, int row, int slot) {
    Packet* packet = command(CLIENTINP_STORE_BUY_ITEM);
    pktSendBitsPack(packet, 12, uint32_t(g_storeEntity));
    if (kind == kStoreItemInspiration) {
        pktSendBits(packet, 1, 0);
        // The row goes before the column, the reverse of the parameters and of the inspiration
        // grid commands further down. Column 2, row 1 is sent as 0, 1, 2 after the entity.
        pktSendBitsPack(packet, 3, uint32_t(row));
        pktSendBitsPack(packet, 3, uint32_t(column));
    } else {
        pktSendBits(packet, 1, 1);
        pktSendBitsPack(packet, 4, uint32_t(slot));
    }
}

// The amount is sent ahead of the id, the reverse of the parameter order; the recipe purchase
// below has the same layout.
void uiNet_sendStoreBuySalvage(int salvageId, int amount) {
    Packet* packet = command(CLIENTINP_STORE_BUY_SALVAGE);
    pktSendBitsPack(packet, 12, uint32_t(g_storeEntity));
    pktSendBitsPack(packet, 8, uint32_t(amount));
    pktSendBitsPack(packet, 12, uint32_t(salvageId));
}

void uiNet_sendStoreBuyRecipe(int recipeId, int amount) {
    Packet* packet = command(CLIENTINP_STORE_BUY_RECIPE);
    pktSendBitsPack(packet, 12, uint32_t(g_storeEntity));
    pktSendBitsPack(packet, 8, uint32_t(amount));
    pktSendBitsPack(packet, 12, uint32_t(recipeId));
}

void uiNet_sendStoreSellItem(const char* name) {
    Packet* packet = command(CLIENTINP_STORE_SELL_ITEM);
    pktSendBitsPack(packet, 12, uint32_t(g_storeEntity));
    pktSendString(packet, name);
}

// ---- Salvage, recipes and crafting

void uiNet_sendGetSalvageImmediateUseStatus(const char* name) {
    pktSendString(command(CLIENTINP_GET_SALVAGE_IMMEDIATE_USE_STATUS), name);
}

void uiNet_sendOpenSalvage(const char* name) { pktSendString(command(CLIENTINP_OPEN_SALVAGE), name); }

void uiNet_sendDeleteSalvage(const char* name, int amount, bool personalStorage) {
    Packet* packet = command(CLIENTINP_DELETE_SALVAGE);
    pktSendString(packet, name);
    pktSendBitsPack(packet, 1, uint32_t(amount));
    // The flag goes through the variable-width call and not as a single bit, so the receiver has
    // to read it the same way. The coupon flag of the workshop command is sent like this too.
    pktSendBitsAuto(packet, personalStorage ? 1 : 0);
}

// The fixed 1 takes the place of the number that the two sell commands below let the caller
// choose.
void uiNet_sendDeleteRecipe(const char* name) { stringAndPack(CLIENTINP_DELETE_RECIPE, name, 1); }
void uiNet_sendSellRecipe(const char* name, int a) { stringAndPack(CLIENTINP_SELL_RECIPE, name, a); }
void uiNet_sendSellSalvage(const char* name, int a) { stringAndPack(CLIENTINP_SELL_SALVAGE, name, a); }

// Both personal storage moves send the amount before the name, whereas the delete command above
// sends the name first.
void uiNet_sendMoveSalvageToPersonalstorage(int amount, const char* name) {
    Packet* packet = command(CLIENTINP_MOVE_SALVAGE_TO_PERSONALSTORAGE);
    pktSendBitsAuto(packet, uint32_t(amount));
    pktSendString(packet, name);
}

void uiNet_sendMoveSalvageFromPersonalstorage(int amount, const char* name) {
    Packet* packet = command(CLIENTINP_MOVE_SALVAGE_FROM_PERSONALSTORAGE);
    pktSendBitsAuto(packet, uint32_t(amount));
    pktSendString(packet, name);
}

void uiNet_sendCraftingReverseEngineer(int value) {
    // Values below 0 are sent as 0. Without this, -3 would reach the cast to unsigned and go out
    // as 4294967293.
    packs(command(CLIENTINP_CRAFTING_REVERSE_ENGINEER), {value > 0 ? value : 0});
}

void uiNet_sendInventSelectrecipe(int a, int b) { packs(command(CLIENTINP_INVENT_SELECTRECIPE), {a, b}); }
void uiNet_sendInventSlotconcept(int slot, int conceptIndex) { packs(command(CLIENTINP_INVENT_SLOTCONCEPT), {slot, conceptIndex}); }
void uiNet_sendInventUnslot(int slot) { packs(command(CLIENTINP_INVENT_UNSLOT), {slot}); }
void uiNet_sendInventHardenslot(int slot) { packs(command(CLIENTINP_INVENT_HARDENSLOT), {slot}); }
void uiNet_sendInventFinalize() { command(CLIENTINP_INVENT_FINALIZE); }
void uiNet_sendInventCancel() { command(CLIENTINP_INVENT_CANCEL); }

void uiNet_sendWorkshopCreate(const char* recipe, int level, bool coupon) {
    Packet* packet = command(CLIENTINP_WORKSHOP_CREATE);
    pktSendString(packet, recipe);
    pktSendBitsAuto(packet, uint32_t(level));
    pktSendBitsAuto(packet, coupon ? 1 : 0);
}

void uiNet_sendBuyRecipe(const char* recipe) { pktSendString(command(CLIENTINP_BUY_RECIPE), recipe); }
void uiNet_sendWorkshopClose() { command(CLIENTINP_WORKSHOP_CLOSE); }
void uiNet_sendIncarnateCreate(const char* recipe) { pktSendString(command(CLIENTINP_INCARNATE_CREATE), recipe); }

// ---- Base storage

void uiNet_sendBasestoreAdjSalvageFromInv(int amount, int bin, const char* name) {
    Packet* packet = command(CLIENTINP_BASESTORE_ADJ_SALVAGE_FROM_INV);
    pktSendBitsAuto(packet, uint32_t(bin));
    signedAmount(packet, amount);
    // The name is sent for both directions here, unlike in the two base storage commands that
    // follow.
    pktSendString(packet, name);
}

void uiNet_sendBasestorageAdjInspirationFromInv(int amount, int bin, int column, int row, const char* name) {
    Packet* packet = command(CLIENTINP_BASESTORAGE_ADJ_INSPIRATION_FROM_INV);
    pktSendBitsAuto(packet, uint32_t(bin));
    signedAmount(packet, amount);
    pktSendBitsAuto(packet, uint32_t(column));
    pktSendBitsAuto(packet, uint32_t(row));
    // The name is present only when items are taken out of the bin, so the receiver must decide
    // from the sign whether to read it. With amount -1 it follows the row; with amount 1 the
    // message ends at the row and the name argument is not read.
    if (amount < 0) pktSendString(packet, name);
}

void uiNet_sendBasestorageAdjEnhancementFromInv(int amount, int bin, const char* name, int level, int combines,
                                                int slot) {
    Packet* packet = command(CLIENTINP_BASESTORAGE_ADJ_ENHANCEMENT_FROM_INV);
    pktSendBitsAuto(packet, uint32_t(bin));
    signedAmount(packet, amount);
    // The slot goes ahead of the level and the combines although it is the last parameter. The
    // name at the end depends on the sign, as for inspirations.
    pktSendBitsAuto(packet, uint32_t(slot));
    pktSendBitsAuto(packet, uint32_t(level));
    pktSendBitsAuto(packet, uint32_t(combines));
    if (amount < 0) pktSendString(packet, name);
}

// ---- Auction house

void uiNet_sendAuctionReqBannedupdate() { command(CLIENTINP_AUCTION_REQ_BANNEDUPDATE); }
void uiNet_sendAuctionReqInvupdate() { command(CLIENTINP_AUCTION_REQ_INVUPDATE); }
void uiNet_sendAuctionReqHistoryinfo(const char* item) { pktSendString(command(CLIENTINP_AUCTION_REQ_HISTORYINFO), item); }

void uiNet_sendAuctionAdditem(const char* identifier, int position, int amount, int price, int status, int itemId) {
    Packet* packet = command(CLIENTINP_AUCTION_ADDITEM);
    pktSendString(packet, identifier);
    packs(packet, {position, amount, price, status, itemId});
}

void uiNet_sendAuctionGetitem(int itemId) { packs(command(CLIENTINP_AUCTION_GETITEM), {itemId}); }

// The new status is not a choice of the caller: the command always asks for kAuctionStatusForSale.
// Item 10 at price 500 is sent as 10, 500, 2.
void uiNet_sendAuctionChangeitemstatus(int itemId, int price) {
    packs(command(CLIENTINP_AUCTION_CHANGEITEMSTATUS), {itemId, price, kAuctionStatusForSale});
}

void uiNet_sendAuctionGetinfstored(int itemId) { packs(command(CLIENTINP_AUCTION_GETINFSTORED), {itemId}); }
void uiNet_sendAuctionGetamtstored(int itemId) { packs(command(CLIENTINP_AUCTION_GETAMTSTORED), {itemId}); }

void uiNet_sendAuctionBatchReqItemstatus(int first, int count) {
    packs(command(CLIENTINP_AUCTION_BATCH_REQ_ITEMSTATUS), {first, count});
}

// For ids that do not form a run; the batch command above takes a first value and a count instead.
// The count goes first so that the receiver knows how many ids to read. It must not be negative;
// with 0 the list is not read and just the count is sent.
void uiNet_sendAuctionListReqItemstatus(const int* ids, int count) {
    Packet* packet = command(CLIENTINP_AUCTION_LIST_REQ_ITEMSTATUS);
    pktSendBitsAuto(packet, uint32_t(count));
    for (int i = 0; i < count; ++i) pktSendBitsAuto(packet, uint32_t(ids[i]));
}

// ---- Character information, costume and respec

void uiNet_sendRequestPlayerInfo(int entity, int tab) {
    Packet* packet = command(CLIENTINP_REQUEST_PLAYER_INFO);
    pktSendBitsPack(packet, 12, uint32_t(entity));
    pktSendBitsPack(packet, 3, uint32_t(tab));
}

void uiNet_sendDisplayAlignmentStatsSetting(int show) {
    // The number is sent as given and is not reduced to 0 or 1.
    pktSendBitsAuto(command(CLIENTINP_SEND_DISPLAYALIGNMENTSTATSTOOTHERS_SETTING), uint32_t(show));
}

// Attribute and value each have their own presence bit, so either can be missing without shifting
// the entries behind it. Attribute 5 with value -1 is sent as 1, 5, 0. Both arrays must hold at
// least kCombatStatCount entries, since the loop runs to that constant.
void uiNet_sendUpdateCombatStats(const int attributes[10], const int values[10]) {
    Packet* packet = command(CLIENTINP_UPDATE_COMBAT_STATS);
    for (int i = 0; i < kCombatStatCount; ++i) {
        pktSendBits(packet, 1, attributes[i] >= 0 ? 1 : 0);
        if (attributes[i] >= 0) pktSendBitsPack(packet, 8, uint32_t(attributes[i]));
        pktSendBits(packet, 1, values[i] >= 0 ? 1 : 0);
        // Exactly 4 bits, so a value that is present has to lie between 0 and 15.
        if (values[i] >= 0) pktSendBits(packet, 4, uint32_t(values[i]));
    }
}

void uiNet_sendSendTailor(int mode, ClientCmdBody writeCostume, const void* costume, ClientCmdBody writePowerCust,
                          const void* powerCust, int flags) {
    Packet* packet = command(CLIENTINP_SEND_TAILOR);
    pktSendBits(packet, 2, uint32_t(mode));
    // Either block may be left out by passing a null writer, but no bit in the message says so.
    // The mode before the blocks and the flags behind them have 2 bits each, which gives a range
    // of 0 to 3.
    if (writeCostume) writeCostume(packet, costume);
    if (writePowerCust) writePowerCust(packet, powerCust);
    pktSendBits(packet, 2, uint32_t(flags));
}

void uiNet_sendSendPowerCust(ClientCmdBody write, const void* data) { body(CLIENTINP_SEND_POWER_CUST, write, data); }

void uiNet_sendSendRespec(const char* first, const char* second, int slot, ClientCmdBody writeChoices,
                          const void* data) {
    Packet* packet = command(CLIENTINP_SEND_RESPEC);
    pktSendString(packet, first);
    pktSendString(packet, second);
    // Slot 0 is a real slot and counts as present: it is sent as 1, 0, while -1 is sent as the
    // single bit 0. The choices follow in both cases.
    pktSendBits(packet, 1, slot >= 0 ? 1 : 0);
    if (slot >= 0) pktSendBitsPack(packet, 4, uint32_t(slot));
    if (writeChoices) writeChoices(packet, data);
}

void uiNet_sendRespecCancel() { command(CLIENTINP_RESPEC_CANCEL); }

void uiNet_sendRewardchoice(int index) { pktSendBitsPack(command(CLIENTINP_REWARDCHOICE), 3, uint32_t(index)); }

void uiNet_sendGiftsend(int kind, int target, int first, int second, int slot, int index) {
    Packet* packet = command(CLIENTINP_GIFTSEND);
    // The target goes before the kind, the reverse of the parameters. The receiver needs the kind
    // to know which fields come next.
    packs(packet, {target, kind});
    // Each kind sends just its own arguments and ignores the rest: kind 5 with target 9 and slot 3
    // goes as 9, 5, 3. A kind not listed ends after the first two numbers.
    switch (kind) {
        case 1:
        case 2: packs(packet, {first, second}); break;
        case 5: packs(packet, {slot}); break;
        case 11:
        case 12: packs(packet, {index}); break;
        default: break;
    }
}

// ---- Arena

void uiNet_sendArenaReqCreate() { command(CLIENTINP_ARENA_REQ_CREATE); }
void uiNet_sendArenaReqResult(uint32_t eventId, uint32_t uniqueId) { eventRef(CLIENTINP_ARENA_REQ_RESULT, eventId, uniqueId); }
void uiNet_sendArenaReqObserve(uint32_t eventId, uint32_t uniqueId) { eventRef(CLIENTINP_ARENA_REQ_OBSERVE, eventId, uniqueId); }

void uiNet_sendArenaReqJoin(uint32_t eventId, uint32_t uniqueId, bool join) {
    pktSendBits(eventRef(CLIENTINP_ARENA_REQ_JOIN, eventId, uniqueId), 1, join ? 1 : 0);
}

void uiNet_sendArenaCreatorUpdate(ClientCmdBody write, const void* data) { body(CLIENTINP_ARENA_CREATOR_UPDATE, write, data); }
void uiNet_sendArenaPlayerUpdate(ClientCmdBody write, const void* data) { body(CLIENTINP_ARENA_PLAYER_UPDATE, write, data); }

void uiNet_sendArenaFullPlayerUpdate(ClientCmdBody write, const void* data) {
    body(CLIENTINP_ARENA_FULL_PLAYER_UPDATE, write, data);
}

void uiNet_sendArenaDrop(uint32_t eventId, uint32_t uniqueId, uint32_t dbId) {
    pktSendBits(eventRef(CLIENTINP_ARENA_DROP, eventId, uniqueId), 32, dbId);
}

void uiNet_sendArenaManagepets() { command(CLIENTINP_ARENA_MANAGEPETS); }

// Sends the number of set flags, then one pet id for each of them. A pet with two flags set is
// therefore sent twice: pet 7 with two and pet 9 with one give 3, 7, 7, 9. Which of its flags was
// set is not part of the message.
void uiNet_sendArenaCommitpetchanges() {
    const std::vector<ArenaPet>& pets = arenaPetList(1);
    int set = 0;
    for (const ArenaPet& pet : pets)
        for (int flag : pet.selected) set += flag ? 1 : 0;
    Packet* packet = command(CLIENTINP_ARENA_COMMITPETCHANGES);
    // The count must be in the packet before the ids, which is why the list is walked twice. Both
    // walks have to test the flags in the same way, or the receiver would read too few or too many
    // ids.
    pktSendBitsPack(packet, 1, uint32_t(set));
    for (const ArenaPet& pet : pets)
        for (int flag : pet.selected)
            if (flag) pktSendBitsPack(packet, 1, uint32_t(pet.petId));
}

// ---- Pets

void uiNet_sendPetcommand(uint32_t pet, int stance, int action, const float position[3]) {
    Packet* packet = command(CLIENTINP_PETCOMMAND);
    pktSendBits(packet, 32, pet);
    // Stance and action take a full 32 bits each, so kPetNotGiven arrives as 0xFFFFFFFF and stays
    // distinct from 0.
    pktSendBits(packet, 32, uint32_t(stance));
    pktSendBits(packet, 32, uint32_t(action));
    // A position follows for the go-to action alone. A null position is replaced by the origin, so
    // the receiver finds a vector there whenever the action promises one.
    if (action == kPetActionGoTo) {
        static const float kNowhere[3] = {0, 0, 0};
        pktSendVec3(packet, position ? position : kNowhere);
    }
}

// The pet goes before the text, the reverse of the parameters; renaming a pet uses the same
// layout.
void uiNet_sendPetsay(const char* text, uint32_t pet) {
    Packet* packet = command(CLIENTINP_PETSAY);
    pktSendBits(packet, 32, pet);
    pktSendString(packet, text);
}

void uiNet_sendPetrename(const char* name, uint32_t pet) {
    Packet* packet = command(CLIENTINP_PETRENAME);
    pktSendBits(packet, 32, pet);
    pktSendString(packet, name);
}

// ---- Mission server and architect

void uiNet_sendMissionserverPublisharc(int arc, const char* text) {
    Packet* packet = command(CLIENTINP_MISSIONSERVER_PUBLISHARC);
    pktSendBitsAuto(packet, uint32_t(arc));
    pktSendString(packet, text);
}

void uiNet_sendMissionserverUnpublisharc(int arc) { pktSendBitsAuto(command(CLIENTINP_MISSIONSERVER_UNPUBLISHARC), uint32_t(arc)); }

void uiNet_sendMissionserverVoteforarc(int arc, int vote) {
    Packet* packet = command(CLIENTINP_MISSIONSERVER_VOTEFORARC);
    pktSendBitsAuto(packet, uint32_t(arc));
    pktSendBitsAuto(packet, uint32_t(vote));
}

void uiNet_sendMissionserverSetkeywordsforarc(int arc, uint32_t keywords) {
    Packet* packet = command(CLIENTINP_MISSIONSERVER_SETKEYWORDSFORARC);
    pktSendBitsAuto(packet, uint32_t(arc));
    pktSendBitsAuto(packet, keywords);
}

void uiNet_sendMissionserverReportarc(int arc, int kind, const char* comment) {
    Packet* packet = command(CLIENTINP_MISSIONSERVER_REPORTARC);
    pktSendBitsAuto(packet, uint32_t(arc));
    pktSendBitsAuto(packet, uint32_t(kind));
    pktSendString(packet, comment);
}

void uiNet_sendMissionserverSearchpage(int category, const char* text, int v1, int v2, int v3, int v4) {
    Packet* packet = command(CLIENTINP_MISSIONSERVER_SEARCHPAGE);
    pktSendBitsAuto(packet, uint32_t(category));
    pktSendString(packet, text);
    // The four numbers have no count and no names on the wire; only their position tells them
    // apart.
    for (int v : {v1, v2, v3, v4}) pktSendBitsAuto(packet, uint32_t(v));
}

void uiNet_sendMissionserverArcinfo(int arc) { pktSendBitsAuto(command(CLIENTINP_MISSIONSERVER_ARCINFO), uint32_t(arc)); }

void uiNet_sendMissionserverArcdataPlayarc(int arc, bool flag) {
    Packet* packet = command(CLIENTINP_MISSIONSERVER_ARCDATA_PLAYARC);
    pktSendBitsAuto(packet, uint32_t(arc));
    // This bit is always 0 here; the caller's flag is the second bit. Both must be sent for the
    // flag to be read from the right place.
    pktSendBits(packet, 1, 0);
    pktSendBits(packet, 1, flag ? 1 : 0);
}

void uiNet_sendMissionserverArcdataViewarc(int arc) {
    pktSendBitsAuto(command(CLIENTINP_MISSIONSERVER_ARCDATA_VIEWARC), uint32_t(arc));
}

void uiNet_sendMissionserverComment(int arc, const char* comment) {
    Packet* packet = command(CLIENTINP_MISSIONSERVER_COMMENT);
    pktSendBitsAuto(packet, uint32_t(arc));
    pktSendString(packet, comment);
}

void uiNet_sendArchitectkioskRequestinventory() { command(CLIENTINP_ARCHITECTKIOSK_REQUESTINVENTORY); }
void uiNet_sendStoryarcCreate(ClientCmdBody write, const void* data) { body(CLIENTINP_STORYARC_CREATE, write, data); }

// ---- Others

void uiNet_sendBaseSetpos(float x, float y, float z) {
    Packet* packet = command(CLIENTINP_BASE_SETPOS);
    pktSendF32(packet, x);
    pktSendF32(packet, y);
    pktSendF32(packet, z);
}

void uiNet_sendSearch(ClientCmdBody write, const void* data) { body(CLIENTINP_SEARCH, write, data); }

void uiNet_sendUpdateName() {
    // The text is fetched and sent before namePromptDone is called, because that call ends the
    // prompt whose entry field it comes from. When there is no text, an empty string is sent and
    // the prompt is still ended.
    const char* text = gameCall<&GameCmdServices::dialogEditText>();
    pktSendString(command(CLIENTINP_UPDATE_NAME), text ? text : "");
    gameCall<&GameCmdServices::namePromptDone>();
}

void uiNet_sendCostumechangeemotelistRequest() { command(CLIENTINP_COSTUMECHANGEEMOTELIST_REQUEST); }

void uiNet_sendActivateInspiration(int column, int row) {
    Packet* packet = command(CLIENTINP_ACTIVATE_INSPIRATION);
    pktSendBitsPack(packet, 3, uint32_t(column));
    pktSendBitsPack(packet, 3, uint32_t(row));
}

// Source first, then destination, column before row in each pair. The deleting destination (-1,
// -1) goes through the cast as 0xFFFFFFFF twice.
void uiNet_sendMoveInspiration(int fromColumn, int fromRow, int toColumn, int toRow) {
    Packet* packet = command(CLIENTINP_MOVE_INSPIRATION);
    for (int v : {fromColumn, fromRow, toColumn, toRow}) pktSendBitsPack(packet, 3, uint32_t(v));
}
void uiNet_sendNewFeatureOpen(int feature) { pktSendBitsAuto(command(CLIENTINP_NEW_FEATURE_OPEN), uint32_t(feature)); }

void uiNet_sendUpdateNewFeatureVersion() {
    int version = 0;
    // The version is asked for before the command is started. An id already in the packet could
    // not be left without its field, as the receiver would take the next command's data for the
    // version.
    if (!gameCall<&GameCmdServices::newFeatureVersion>(&version)) return;
    pktSendBitsAuto(command(CLIENTINP_UPDATE_NEW_FEATURE_VERSION), uint32_t(version));
}

// Unlike its neighbours, this appends no command itself; it hands the work to the game service
// directly.
void uiNet_applyLevelUp() { gameCall<&GameCmdServices::characterApplyLevelUp>(); }
