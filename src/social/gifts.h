// Giving items: the checks and the client command that give an inspiration, enhancement,
// salvage item, recipe or power to another player, the "give" entries of the inventory context
// menus with their team sub-menu, and the question asked before a combined enhancement goes.
#pragma once

#include <cstdint>

struct ContextMenu;
struct TrayObj;

inline constexpr int kGiftPower = 1;
inline constexpr int kGiftInspiration = 2;
inline constexpr int kGiftEnhancement = 5;
inline constexpr int kGiftSalvage = 11;
inline constexpr int kGiftRecipe = 12;
inline constexpr int kGiftTeamMax = 8;
inline constexpr int kGiftNameMax = 63;
inline constexpr int kGiftNoReceiver = -1;
inline constexpr const char* kGiftConfirmKey = "ReallyTradeCombinedEnhancement";

// The object given, by its position: a power (set and power index), an inspiration (column and
// row in iset and ipow), an enhancement (its inventory slot), salvage (its inventory index) or a
// recipe (its id), the last three in index.
struct GiftObject {
    int type;
    int iset;
    int ipow;
    int index;
};

// What a gift reads of the character and the HUD, filled by the program's wiring. Each answer
// starts cleared; a member left null answers "nothing there".
struct GiftInspiration {
    bool present;
    bool tradeable;    // the definition's BoostTradeable
    bool accountBound;
    const char* displayName;  // a message key
};
struct GiftEnhancement {
    bool present;
    bool tradeable;  // may go to another player (set, crafted and account rules)
    const char* displayName;
    int combines;
    const void* identity;  // the Boost record, to tell a replaced one
};
enum class GiftPowerState { OutsideSets, Missing, Present };
struct GiftPower {
    GiftPowerState state;
    bool tradeable;  // the definition's Tradeable
    bool recharging;
    float rechargeFraction;  // 1 when fully recharged
};
struct GiftSalvage {
    bool inRange;   // the index lies inside the salvage inventory
    bool filled;    // its slot holds salvage
    bool entryFound;
    int held;
    int maxInventoryAmount;  // 0: no limit
    bool noTrade;
};
struct GiftRecipe {
    bool found;       // a recipe of that id
    bool entryFound;  // the character holds it
    int count;
    bool noTrade;
};
struct GiftTeamMember {
    const char* name;
    int dbId;
    bool isPlayer;
};

struct GiftHooks {
    void (*inspiration)(int column, int row, GiftInspiration* out) = nullptr;
    void (*removeInspiration)(int column, int row) = nullptr;
    void (*enhancement)(int slot, GiftEnhancement* out) = nullptr;
    void (*takeEnhancement)(int slot) = nullptr;
    void (*power)(int set, int power, GiftPower* out) = nullptr;
    void (*salvage)(int index, GiftSalvage* out) = nullptr;
    void (*recipe)(int id, GiftRecipe* out) = nullptr;
    // The current target when it is a player entity: its server id and name.
    bool (*targetPlayer)(int* serverId, const char** name) = nullptr;
    int (*teamCount)() = nullptr;
    bool (*teamMember)(int index, GiftTeamMember* out) = nullptr;
    // The server id of the entity with that database id in the zone; -1 when it is not here.
    int (*serverIdOfDbId)(int dbId) = nullptr;
};
void giftSetHooks(const GiftHooks& hooks);
const GiftHooks& giftHooks();

// Checks and sends one gift; false when refused (nothing sent).
bool giftSendTrayObj(int receiverId, const GiftObject& object);
// The command as it goes in the client input packet (tests read it back).
void giftWriteCommand(int receiverId, const GiftObject& object);

// The context-menu entries: give to the current target, and "CMGiveTo" with the team
// sub-menu. The object is read when an entry acts; without one, the entries give the tray
// object the menu is opened for (its data).
void contextMenuAddGiveTo(ContextMenu* menu, const GiftObject* object);
// A tray object as a gift: its type and the fields that place it.
GiftObject giftObjectOfTray(const TrayObj* obj);
int giftTargetVisibility(const GiftObject& object);
int giftTeamVisibility(const GiftObject& object);
// The team sub-menu (built on first use) and one element's text and visibility.
ContextMenu* giftTeamMenu();
const char* giftTeamMemberText(int index);
int giftTeamMemberVisibility(int index);

// Giving from a menu: to the target, or to team member i. A combined enhancement is asked
// about first; while one question is open no further combined enhancement is given.
void giftToTarget(const GiftObject& object);
void giftToTeamMember(int index, const GiftObject& object);
// The open question's answer.
void giftConfirmAnswer(bool yes);
bool giftConfirmPending();
void giftResetForTests();
