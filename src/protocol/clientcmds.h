// The client commands of the interface's actions: teams and supergroups, trade, enhancements,
// stores, salvage, recipes and crafting, base storage, the auction house, character
// information, costume and respec, arena events, pets, the mission server, base placement,
// search, the name prompt and new features. Each appends its id and fields to the client input
// packet and returns; the answers come back as game commands.
#pragma once

#include <cstdint>

struct Packet;
struct Supergroup;

// A block another subsystem writes (a costume, the trade state, an arena event, ...), called
// with the packet right after the command id.
using ClientCmdBody = void (*)(Packet* packet, const void* data);

inline constexpr int kSgCostumeColours = 6;
inline constexpr uint32_t kSgCostumeDefaultColour = 0x55555555;
inline constexpr int kStoreItemInspiration = 4;
inline constexpr int kAuctionStatusStored = 1;
inline constexpr int kAuctionStatusForSale = 2;
inline constexpr int kAuctionStatusBidding = 4;
inline constexpr int kPetNotGiven = -1;  // a stance or action left as it is
inline constexpr int kPetActionGoTo = 1;

// ---- Team and supergroup
void uiNet_sendTeamKick(uint32_t dbId);
void uiNet_sendSupergroupToggle();
void uiNet_sendSgroupCreate(const Supergroup* sg);
void uiNet_sendSgroupCostumereq();
void uiNet_sendHideEmblemUpdate(bool hide);
void uiNet_sendSendSgcostume(const uint32_t colours[kSgCostumeColours], bool flag);
// A costume whose six colours are all 0 is set to the default colour in colours first.
void uiNet_sendSendSgcostumeData(uint32_t (*colours)[kSgCostumeColours], bool flag, int count);
void uiNet_sendRequestSgColors();
// The supergroup list: the top-prestige bit and the name ("" when null), as given.
void uiNet_sendSupergroupListRequest(bool topPrestige, const char* name);
// Base raids: the raid list, taking part (join 1, drop 0), scheduling and cancelling.
void uiNet_sendReqSgRaidList();
void uiNet_sendBaseraidParticipate(uint32_t raidId, bool join);
void uiNet_sendRaidSchedule(uint32_t supergroupId, uint32_t startTime, uint32_t raidSize);
void uiNet_sendRaidCancel(uint32_t raidId);

// ---- Trade
void uiNet_sendTradeCancel(int reason);
void uiNet_sendTradeUpdate(ClientCmdBody writeState, const void* data);

// ---- Enhancements and powers
void uiNet_sendLevelBuyPower(ClientCmdBody writePowerSetRef, const void* data);
void uiNet_sendSetInventoryBoost(int first, int second);
void uiNet_sendSetPowerBoost(int powerSet, int power, int inventorySlot, int boostSlot);
void uiNet_sendRemoveInventoryBoost(int a);
void uiNet_sendRemovePowerBoost(int powerSet, int power, int boostSlot);
void uiNet_sendUnslotPowerBoost(int powerSet, int power, int boostSlot, int target);
void uiNet_sendLevelAssignBoostSlot(ClientCmdBody writeChoices, const void* data);
void uiNet_sendCombineBoosts(ClientCmdBody writePair, const void* data);
void uiNet_sendBoosterBoost(int powerSet, int power, int boostSlot);
void uiNet_sendCatalystBoost(int powerSet, int power, int boostSlot);
void uiNet_sendDeleteTemppower(int index);

// ---- Stores (the entity of the store SERVER_STORE_OPEN opened)
void clientCmdsSetStoreEntity(int entity);
void uiNet_sendStoreBuyItem(int kind, int column, int row, int slot);
void uiNet_sendStoreBuySalvage(int salvageId, int amount);
void uiNet_sendStoreBuyRecipe(int recipeId, int amount);
void uiNet_sendStoreSellItem(const char* name);

// ---- Salvage, recipes and crafting
void uiNet_sendGetSalvageImmediateUseStatus(const char* name);
void uiNet_sendOpenSalvage(const char* name);
void uiNet_sendDeleteSalvage(const char* name, int amount, bool personalStorage);
void uiNet_sendDeleteRecipe(const char* name);
void uiNet_sendSellRecipe(const char* name, int a);
void uiNet_sendSellSalvage(const char* name, int a);
void uiNet_sendMoveSalvageToPersonalstorage(int amount, const char* name);
void uiNet_sendMoveSalvageFromPersonalstorage(int amount, const char* name);
void uiNet_sendCraftingReverseEngineer(int value);
void uiNet_sendInventSelectrecipe(int a, int b);
void uiNet_sendInventSlotconcept(int slot, int conceptIndex);
void uiNet_sendInventUnslot(int slot);
void uiNet_sendInventHardenslot(int slot);
void uiNet_sendInventFinalize();
void uiNet_sendInventCancel();
void uiNet_sendWorkshopCreate(const char* recipe, int level, bool coupon);
void uiNet_sendBuyRecipe(const char* recipe);
void uiNet_sendWorkshopClose();
// CLIENTINP_INCARNATE_CREATE: the incarnate recipe's name.
void uiNet_sendIncarnateCreate(const char* recipe);

// ---- Base storage: a negative amount takes items out of the bin
void uiNet_sendBasestoreAdjSalvageFromInv(int amount, int bin, const char* name);
void uiNet_sendBasestorageAdjInspirationFromInv(int amount, int bin, int column, int row, const char* name);
void uiNet_sendBasestorageAdjEnhancementFromInv(int amount, int bin, const char* name, int level, int combines,
                                                int slot);

// ---- Auction house
void uiNet_sendAuctionReqBannedupdate();
void uiNet_sendAuctionReqInvupdate();
void uiNet_sendAuctionReqHistoryinfo(const char* item);
void uiNet_sendAuctionAdditem(const char* identifier, int position, int amount, int price, int status, int itemId);
void uiNet_sendAuctionGetitem(int itemId);
void uiNet_sendAuctionChangeitemstatus(int itemId, int price);
void uiNet_sendAuctionGetinfstored(int itemId);
void uiNet_sendAuctionGetamtstored(int itemId);
void uiNet_sendAuctionBatchReqItemstatus(int first, int count);
void uiNet_sendAuctionListReqItemstatus(const int* ids, int count);

// ---- Character information, costume and respec
void uiNet_sendRequestPlayerInfo(int entity, int tab);
// Whether others may see the player's alignment statistics (command 193).
void uiNet_sendDisplayAlignmentStatsSetting(int show);
// Absent attributes and values are those below 0.
void uiNet_sendUpdateCombatStats(const int attributes[10], const int values[10]);
void uiNet_sendSendTailor(int mode, ClientCmdBody writeCostume, const void* costume, ClientCmdBody writePowerCust,
                          const void* powerCust, int flags);
void uiNet_sendSendPowerCust(ClientCmdBody writePowerCust, const void* data);
// A slot below 0 travels as absent.
void uiNet_sendSendRespec(const char* first, const char* second, int slot, ClientCmdBody writeChoices,
                          const void* data);
void uiNet_sendRespecCancel();
void uiNet_sendRewardchoice(int index);
void uiNet_sendGiftsend(int kind, int target, int first, int second, int slot, int index);

// ---- Arena
void uiNet_sendArenaReqCreate();
void uiNet_sendArenaReqResult(uint32_t eventId, uint32_t uniqueId);
void uiNet_sendArenaReqObserve(uint32_t eventId, uint32_t uniqueId);
void uiNet_sendArenaReqJoin(uint32_t eventId, uint32_t uniqueId, bool join);
void uiNet_sendArenaCreatorUpdate(ClientCmdBody writeEvent, const void* data);
void uiNet_sendArenaPlayerUpdate(ClientCmdBody writeEntry, const void* data);
void uiNet_sendArenaFullPlayerUpdate(ClientCmdBody writeParticipants, const void* data);
void uiNet_sendArenaDrop(uint32_t eventId, uint32_t uniqueId, uint32_t dbId);
void uiNet_sendArenaManagepets();
// The set selection flags of the arena pet picker's first list (the arena pet lists).
void uiNet_sendArenaCommitpetchanges();

// ---- Pets
void uiNet_sendPetcommand(uint32_t pet, int stance, int action, const float position[3]);
void uiNet_sendPetsay(const char* text, uint32_t pet);
void uiNet_sendPetrename(const char* name, uint32_t pet);

// ---- Mission server and architect
void uiNet_sendMissionserverPublisharc(int arc, const char* text);
void uiNet_sendMissionserverUnpublisharc(int arc);
void uiNet_sendMissionserverVoteforarc(int arc, int vote);
void uiNet_sendMissionserverSetkeywordsforarc(int arc, uint32_t keywords);
void uiNet_sendMissionserverReportarc(int arc, int kind, const char* comment);
void uiNet_sendMissionserverSearchpage(int category, const char* text, int v1, int v2, int v3, int v4);
void uiNet_sendMissionserverArcinfo(int arc);
void uiNet_sendMissionserverArcdataPlayarc(int arc, bool flag);
void uiNet_sendMissionserverArcdataViewarc(int arc);
void uiNet_sendMissionserverComment(int arc, const char* comment);
void uiNet_sendArchitectkioskRequestinventory();
void uiNet_sendStoryarcCreate(ClientCmdBody writeArc, const void* data);

// ---- Others
void uiNet_sendBaseSetpos(float x, float y, float z);
void uiNet_sendSearch(ClientCmdBody writeFields, const void* data);
// The dialog queue's entry field; afterwards the field goes and the name prompt may show again.
void uiNet_sendUpdateName();
void uiNet_sendCostumechangeemotelistRequest();
// Inspiration grid requests, each value packed with start width 3; a move to (-1, -1) deletes.
void uiNet_sendActivateInspiration(int column, int row);
void uiNet_sendMoveInspiration(int fromColumn, int fromRow, int toColumn, int toRow);
void uiNet_sendNewFeatureOpen(int feature);
// Nothing, not even the id, without a player.
void uiNet_sendUpdateNewFeatureVersion();
// After the level-up power choice: the character one level up, its build's level with it,
// and the powers given automatically up to that level.
void uiNet_applyLevelUp();
