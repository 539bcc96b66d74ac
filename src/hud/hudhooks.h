// What the trays and the targeting ask of the subsystems above or beside them that are not built
// yet (chat's server login, the economy's trade and inspiration queue and info window, the pet
// commands). Every member left null answers the neutral value: false, nothing done. Main thread.
#pragma once

#include <cstdint>

struct ContextMenu;
struct Entity;
struct Power;
struct BasePower;
struct TrayObj;

struct HudHooks {
    // Chat and social: the client is logged in to the chat server.
    bool (*chatLoggedIn)() = nullptr;
    // Inventory and economy: the power is offered in the open trade window.
    bool (*tradeOffersPower)(const Power* power) = nullptr;
    // Inventory and economy: inspiration uses waiting for the server are forgotten.
    void (*clearPendingInspirations)() = nullptr;
    // Inventory and economy: the info window shows the tray object.
    void (*infoOpen)(const TrayObj* obj) = nullptr;
    // Inventory and economy: the info window shows a power's definition, with its target help
    // when asked.
    void (*infoPower)(const BasePower* power, bool useTargetHelp) = nullptr;
    // Pets: a pet command waiting for a location is sent there.
    void (*petCommandAtLocation)(const TrayObj* obj, const float location[3]) = nullptr;
    // Chat and social: adds to a menu whose data is a tray object (the tray's, the powers
    // window's) the entries that give that object away.
    void (*trayMenuAddGive)(ContextMenu* menu) = nullptr;
    // Chat and social: the friends window opens on the named tab.
    void (*friendsTabOpen)(const char* tab) = nullptr;
    // Missions: the player is in a flashback, or in a player-made mission.
    bool (*inFlashback)() = nullptr;
    bool (*inPlayerMission)() = nullptr;
    // Arena: the player takes part in an arena event; its respawn rules (either on), its respawn
    // period in seconds (0 none) and start time in seconds since 2000.
    bool (*arenaEvent)(bool* respawnRule, int* period, uint32_t* start) = nullptr;
    // Bases: the current map is a supergroup base; the map server allows transport to the base.
    bool (*onBaseMap)() = nullptr;
    bool (*baseTransportAllowed)() = nullptr;
    // Chat and social: a name's check (0 valid; other codes name the fault), at most maxChars
    // characters; null accepts 1..maxChars characters.
    int (*nameValidate)(const char* name, bool checkTitlesAndPunctuation, int maxChars) = nullptr;
    // Inventory and economy: the strengths of a power's slotted enhancements, one per attribute
    // (115 floats); false (nothing written) when the power has none to give.
    bool (*powerEnhancementStrengths)(const Power* power, float* strengths) = nullptr;
    // Character creation: the power panel's blue frame; the creator's description frame and
    // its fade (1 when faded in; null reads 1).
    void (*powerPanelFrame)(float x, float y, float z, float width, float height) = nullptr;
    void (*descriptionFrame)(float x, float y, float z, float width, float height, float fade) = nullptr;
    float (*creatorFade)() = nullptr;
    // Chat and social: gives the tray object to the entity of that map-server id.
    void (*giftGive)(int serverId, const TrayObj* obj) = nullptr;
    // Chat and social: one team-style member bar in the box (health, absorb and endurance
    // fractions, bar colour, name, selected flag, icon or null, number, old-style bars).
    void (*memberBar)(float x, float y, float z, float width, float height, float scale, float health, float absorb,
                      float endurance, uint32_t colour, const char* name, bool selected, const char* icon, int number,
                      bool oldStyle) = nullptr;
    // Arena: the arena event's pet rule (or the map's) is on.
    bool (*arenaPetRule)() = nullptr;
    // Bases: the entity is an item placed in the base; whether it has power and control.
    bool (*baseItemSupply)(const Entity* e, bool* powered, bool* controlled) = nullptr;
};
void hudSetHooks(const HudHooks& hooks);
const HudHooks& hudHooks();
