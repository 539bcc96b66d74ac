// Trading with another player: both offers side by side in one record, every change of my side
// sent whole to the server, the partner's side replaced by the server's updates, and the trade
// window (19) that shows both and takes items dropped on my pane.
#pragma once

#include <cstdint>
#include <string>

#include "character/boost.h"
#include "character/powers.h"

struct BasePower;
struct Character;
struct DetailRecipe;
struct Entity;
struct Packet;
struct Salvage;
struct TrayObj;

inline constexpr int kTradeWindow = 19;
inline constexpr int kTradeMaxEnhancements = 70;
inline constexpr int kTradeMaxInspirations = 20;
inline constexpr int kTradeMaxSalvage = 40;
inline constexpr int kTradeMaxPowers = 40;
inline constexpr int kTradeMaxRecipes = 40;
inline constexpr int kTradeInfluenceMax = 999999999;
inline constexpr int kTradeChatType = 15;

// My side's entry: slot, column, set index or recipe id; the row or power index; an amount.
struct TradeOfferItem {
    int first;
    int second;
    int amount;
};

struct TradeSalvageEntry {
    const Salvage* salvage;
    int amount;
};

struct TradeRecipeEntry {
    const DetailRecipe* recipe;
    int amount;
};

// Zero-filled when a trade starts and when it ends. The partner's records point only at shared
// definitions and own nothing: they are never handed to code that frees.
struct TradeState {
    int partnerId;
    int myAccepted;
    int partnerAccepted;
    int myInfluence;
    int partnerInfluence;
    int myInspirationCount;
    int myEnhancementCount;
    int mySalvageCount;
    int myPowerCount;
    int myRecipeCount;
    int partnerInspirationCount;
    int partnerEnhancementCount;
    int partnerSalvageCount;
    int partnerPowerCount;
    int partnerRecipeCount;
    TradeOfferItem myInspirations[kTradeMaxInspirations];
    const BasePower* partnerInspirations[kTradeMaxInspirations];
    TradeOfferItem myEnhancements[kTradeMaxEnhancements];
    Boost partnerEnhancements[kTradeMaxEnhancements];
    TradeOfferItem mySalvage[kTradeMaxSalvage];
    TradeSalvageEntry partnerSalvage[kTradeMaxSalvage];
    TradeOfferItem myPowers[kTradeMaxPowers];
    Power partnerPowers[kTradeMaxPowers];
    TradeOfferItem myRecipes[kTradeMaxRecipes];
    TradeRecipeEntry partnerRecipes[kTradeMaxRecipes];
};
TradeState& tradeState();

// What the trade needs of the subsystems above it. Neutral: none, false, nothing.
struct TradeHooks {
    // The HUD: icon art names of an origin and a class.
    std::string (*originIconName)(const char* origin) = nullptr;
    std::string (*archetypeIconName)(const char* className) = nullptr;
    // The HUD: the owned power (set and power index of the current build) is running or still
    // recharging.
    bool (*powerBusy)(Entity* e, int set, int power) = nullptr;
    // The HUD: the power waiting for a location click is forgotten.
    void (*clearPendingPlacement)() = nullptr;
    // The HUD: a drag of the owned power begins.
    void (*powerStartDrag)(int set, int power) = nullptr;
    // The bases: the enhancement may change hands (its flag and, for a crafted one, its recipe).
    // Neutral: the definition's own flag.
    bool (*boostTradeable)(const BasePower* power, int level) = nullptr;
};
void tradeSetHooks(const TradeHooks& hooks);
const TradeHooks& tradeHooks();

// ---- Start and end

// Cleared, the partner kept, window 19 growing.
void tradeBegin(int partnerId);
// The server's success (its text already in chat) and cancel (text shown here): the window
// closes, the record clears.
void tradeFinished();
void tradeCancelled(const char* text);
// Window 19 starts closing (not when closing or closed) and its stored state is sent.
void tradeCloseWindow();
bool tradeWindowOpenOrOpening();

// ---- My offer (each change is sent at once)

void tradeOfferEnhancement(Entity* e, int slot);
void tradeAddEnhancement(int slot);
void tradeRemoveEnhancement(int slot);
void tradeAddInspiration(int column, int row, Entity* e);
bool tradeIsInspirationOffered(int column, int row);
void tradeRemoveInspiration(int column, int row);
// amount 0: everything held.
void tradeAddSalvage(Entity* e, int slot, int amount);
void tradeReduceSalvage(int slot, int amount);
void tradeSalvageChanged(Entity* e, int slot);
void tradeAddRecipe(Entity* e, int recipeId, int amount);
void tradeRemoveRecipe(int recipeId);
void tradeRecipeChanged(int recipeId, Entity* e);
void tradeAddPower(Entity* e, int set, int power);
void tradeRemovePower(int set, int power);
bool tradeIsPowerOffered(const Power* power);
void tradeSetAccepted(bool accepted);

// The influence field's text: the first run of digits (commas inside it skipped, long runs
// held at the most) becomes myInfluence when 0..999,999,999, and a change is sent. Empty is 0.
void tradeInfluenceTyped(const char* text);
// myInfluence cut to what the character holds; a change is sent.
void tradeInfluenceClamp(const Character* c);
// The first digit run's value, saturated; -1 when there is none.
int64_t tradeParseInfluence(const char* text);

// ---- Wire

// The body of CLIENTINP_TRADE_UPDATE (68) for the state.
void tradeSendState(Packet* packet, const TradeState* state);
// Writes 68 with the whole state into the client input packet.
void tradeSend();
// SERVER_TRADE_UPDATE (49): counts over the lists' sizes, or a read past the packet, refuse
// the whole update and leave the state as it was. True when taken.
bool tradeReceiveUpdate(Packet* packet);

// ---- Window 19

int tradeWindow();
// The drop of a dragged tray object on my pane.
void tradeDropObject(const TrayObj* obj, Entity* e);

void tradeResetForTests();
void tradeResetWindowForTests();
// Start-up: the trade and store windows, commands and reports installed.
void tradeStoreInstall();
