// The whole of the own player's full update as the map server writes it, for a stand-in map
// server talking to the client: the start of ownplayerupdate.h (the entities, the character
// of its class and origin) and then every block the client reads after the character's full
// statistics (trays, name, texts, pop-up help, the server's copy of the window layout, rewards,
// chat settings, titles, the key profile, options, friends...), and the tail of SERVER_ALLENTS.
#pragma once

#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "entity/entplayer.h"
#include "entity/entplayerfull.h"
#include "entity/tray.h"
#include "movement/badges.h"
#include "protocol/playersettings.h"
#include "social/chatsettings.h"
#include "support/ownplayerupdate.h"
#include "textparser/crc32c.h"
#include "ui/uiwindows.h"

namespace ownplayer {

// A window's record as the server keeps it (what CLIENTINP_WINDOW carried).
struct ServerWindow {
    int id = 0;
    WdwBase base{};
    bool hasSize = false;
};

// The server's copy of a new character's layout: the HUD's windows open where the client's own
// defaults put them on a screen of that size (status and tray right, chat and tray at the bottom,
// the compass centred).
inline std::vector<ServerWindow> defaultHudWindows(int width = 800, int height = 600) {
    std::vector<ServerWindow> out;
    const int at[][3] = {{kWdwStatus, width, 0}, {kWdwTarget, 0, 0}, {kWdwTray, width, height},
                         {kWdwChat, 0, height}, {kWdwCompass, width / 2, 0}};
    for (const auto& [id, x, y] : at) {
        ServerWindow w;
        w.id = id;
        w.base.x = x;
        w.base.y = y;
        w.base.mode = kWdwOpen;
        w.base.colour = 0x3399FFFFu;  // the hero skin's window colour
        w.base.backColour = 136;
        w.base.scale = 1.0f;
        out.push_back(w);
    }
    return out;
}

// A window's record as CLIENTINP_WINDOW carried it to the stand-in (maptest's values: the
// at-default bit, the id, x, y, mode, attached, colour, back colour, maximised, the size bit,
// the size when given, the scale's bits); none for a window sent as at its default.
inline bool serverWindowFrom(const std::vector<uint32_t>& v, ServerWindow* out) {
    if (v.size() < 2 || v[0] || v.size() < 11) return false;
    ServerWindow w;
    w.id = int(v[1]);
    w.base.x = int32_t(v[2]);
    w.base.y = int32_t(v[3]);
    w.base.mode = int32_t(v[4]);
    w.base.attached = int32_t(v[5]);
    w.base.colour = v[6];
    w.base.backColour = v[7];
    w.base.maximised = int32_t(v[8]);
    w.hasSize = v[9] != 0;
    size_t at = 10;
    if (w.hasSize) {
        if (v.size() < 13) return false;
        w.base.width = int32_t(v[10]);
        w.base.height = int32_t(v[11]);
        at = 12;
    }
    std::memcpy(&w.base.scale, &v[at], sizeof w.base.scale);
    *out = w;
    return true;
}

struct FullRest {
    // The trays block (tray_Receive's form); none: every slot empty.
    std::function<void(Packet*)> trays;
    const char* name = "Veraviri";
    // The server's copy of the window layout: windows it does not name arrive without content.
    std::vector<ServerWindow> windows = defaultHudWindows();
    // The player's chosen key profile: empty for a character that never chose one.
    const char* keyProfile = "";
    // Server values at the update's head (the map's time of day, say), by their shortcut index.
    ServerFloats serverValues;
    // The own player's costume (sampleFigureCostume for a client in the sample folder).
    CostumeWriter costume = &playerCostume;
    // The character's powers block (the wire form of character_SendPowers); none: no powers.
    void (*powers)(Packet*) = nullptr;
    // The team window's details flag the map server keeps for the player.
    bool teamDetails = false;
};

inline void windowRecord(Packet* p, const ServerWindow* w) {
    const WdwBase b = w ? w->base : WdwBase{};
    pack(p, 1, uint32_t(b.x));
    pack(p, 1, uint32_t(b.y));
    pack(p, 1, uint32_t(b.mode));  // 0: no content, the window keeps its defaults
    pack(p, 1, uint32_t(b.attached));
    pack(p, 1, b.colour);
    pack(p, 1, b.backColour);
    bits(p, 1, uint32_t(b.maximised));
    const bool sized = w && w->hasSize;
    bits(p, 1, sized);
    if (sized) {
        pack(p, 1, uint32_t(b.width));
        pack(p, 1, uint32_t(b.height));
    }
    pktSendOptionalF32(p, w ? b.scale : 0.0f);
}

inline void emptyTrays(Packet* p) {
    for (int i = 0; i < kTrayWindows; ++i) bits(p, 32, 0);
    bits(p, 32, 0);  // single trays
    for (int i = 0; i < kTrayBuilds * kTrayBuildSlots; ++i) bits(p, kTrayTypeBits, kTrayItemType_None);
    bits(p, 1, 0);  // no default power
}

// Everything of the own player's section after its full statistics, and the rest of the
// message.
inline void fullUpdateRest(Packet* p, const FullRest& r = {}) {
    if (r.trays) r.trays(p);
    else emptyTrays(p);
    bits(p, 1, 0);  // tray mode: the first tray only
    bits(p, 1, 0);
    str(p, r.name);
    str(p, "");  // battle cry, description
    str(p, "");
    for (int i = 0; i < kEntPopHelpWords + kEntPopHelpExtraWords; ++i) bits(p, 32, 0);
    for (int id = 0; id < kPlayerFullWindows; ++id) {
        pack(p, 1, uint32_t(id));
        const ServerWindow* kept = nullptr;
        for (const ServerWindow& w : r.windows)
            if (w.id == id) kept = &w;
        windowRecord(p, kept);
    }
    autoInt(p, 0);  // two empty reward lists
    autoInt(p, 0);
    bits(p, 10, 0);
    bits(p, 10, 0);
    bits(p, 1, 0);  // no supergroup costume
    bits(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, r.teamDetails ? 1 : 0);
    bits(p, 32, 0);
    bits(p, 32, 0);  // inspiration rows: the character's own
    bits(p, 32, 0);
    // The chat settings as the client last sent them: the default tabs under their names.
    bits(p, 1, 0);  // no help tab change
    ChatSettings chat{};
    chatSettingsDefaults(&chat);
    chat.flags |= kChatSettingsValid;
    chatSettingsUpgrade(&chat);
    const char* tabNames[] = {"Global", "Chat", "Help", "Combat"};
    for (int i = 0; i < 4; ++i) std::snprintf(chat.tabs[i].name, sizeof chat.tabs[i].name, "%s", tabNames[i]);
    chatSettingsWrite(p, chat, 10);  // the input on the local channel
    pack(p, 5, 0);  // titles: none
    str(p, "");
    str(p, "");
    str(p, "");
    autoInt(p, 0);
    autoInt(p, 0);
    bits(p, 32, 0);
    str(p, "");
    str(p, "");  // description, battle cry
    str(p, "");
    str(p, "");  // comment
    str(p, r.keyProfile);  // the key profile: no bindings of the player's own
    for (int i = 0; i < kKeyProfileSlots; ++i) {
        str(p, "");
        bits(p, 32, 0);
        bits(p, 32, 0);
    }
    bits(p, 1, 0);  // a character without saved options:
    bits(p, 1, 0);  // the mouse not inverted,
    pktSendF32(p, 1.0f);  // the mouse speed and the turn keys' speed a new character starts with
    pktSendF32(p, 3.0f);
    for (int i = 0; i < kPlayerFullUiValues; ++i) pack(p, 9, 0);
    bits(p, 1, 0);
    bits(p, 2, 0);
    pack(p, 1, 1);  // friends: a full list, empty
    pack(p, 1, 0);
    for (int i = 0; i < kCombatMonitorCount; ++i) {
        bits(p, 1, 0);
        bits(p, 1, 0);
    }
    bits(p, 1, 0);  // the name stands
    // The message's tail behind the own player's section.
    bits(p, 1, 0);  // no power information
    bits(p, 1, 0);
    bits(p, 1, 0);  // no power modes
    pack(p, 4, 0);  // badges
    bits(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    for (int i = 0; i < kBadgeMonitorMax; ++i) {  // the badge monitor: empty
        bits(p, 1, 0);
        bits(p, 1, 0);
    }
    pack(p, 1, 0);  // inventories: no item records,
    autoInt(p, 1);  // the auction inventory
    static AuctionInventory auction{};
    auction.inventorySize = 3;
    ParserSendStruct(p, ParseAuctionInventory, nullptr, &auction, true, false, true);
    pack(p, 1, 0);  // no invention
    str(p, "");     // workshop
    bits(p, 1, 1);  // no team list
    pack(p, 1, 0);  // no supergroup
    bits(p, 1, 1);  // no league
    bits(p, 1, 0);  // no attribute descriptions
    pack(p, 1, 0);  // no dynamic world objects
    bits(p, 1, 0);  // no sky fade
    bits(p, 1, 0);  // no movement values
    pack(p, 1, 0);  // no game commands
}

// The body of SERVER_UPDATE that starts the own player's logout countdown, as the map server
// answers CLIENT_QUIT: the own player's rare block alone, its logout component set.
inline void logoutUpdate(Packet* p, int seconds) {
    bits(p, 1, 0);  // not an odd send
    pack(p, 1, 0);  // no server values
    bits(p, 32, 6001);
    bits(p, 32, 778);
    bits(p, 1, 1);  // the default interpolation
    pack(p, 1, kPlayerId);
    bits(p, 1, 0);  // no create block: the entity there is
    bits(p, 1, 1);  // rare bits:
    bits(p, 1, 0);  // no sequencer data,
    bits(p, 1, 1);  // the rare block
    bits(p, 1, 0);  // position unchanged
    bits(p, 1, 0);  // orientation unchanged
    bits(p, 1, 0);  // no move
    bits(p, 1, 0);  // no character data
    bits(p, 1, 0);  // no network effects
    optPack(p, 2, 1);  // power customisation kind 1
    bits(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);     // no titles
    optBits(p, 5, 0);  // no ragdoll
    for (uint32_t v : {1u, 0u, 0u}) autoInt(p, v);
    // The rare block as the first update sent it, up to its logout component.
    bits(p, 1, 0);  // no task force
    pack(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    pack(p, 2, 1);
    pack(p, 4, 0);
    pack(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 2, 0);
    bits(p, 3, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    pack(p, 5, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 1);
    bits(p, 1, 0);
    bits(p, 1, 1);
    bits(p, 2, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    optStr(p, "");
    bits(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 1);  // the logout component:
    bits(p, 1, 1);  // logging out,
    optPack(p, 5, uint32_t(seconds));
    bits(p, 1, 0);  // no buffs
    pack(p, 1, 0);
    bits(p, 1, 1);  // a create block
    bits(p, 1, 1);  // that ends the list
    for (int i = 0; i < 6; ++i) bits(p, 1, 0);  // no pushes, physics, step id, motion, movement, placement
    pack(p, 1, 0);  // no deletes
    static Character before{}, after{};  // the own player's statistics: unchanged
    ParserSendStruct(p, ParseCharacterFullStats, &before, &after, false, false, true);
    bits(p, 1, 0);  // power information: no power update, no ranges
    bits(p, 1, 0);
    bits(p, 1, 0);  // no power modes
    pack(p, 4, 0);  // badges
    bits(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    pack(p, 1, 0);  // inventories: no item records,
    autoInt(p, 1);  // the auction inventory
    static AuctionInventory auction{};
    auction.inventorySize = 3;
    ParserSendStruct(p, ParseAuctionInventory, nullptr, &auction, true, false, true);
    pack(p, 1, 0);  // no invention
    str(p, "");     // workshop
    bits(p, 1, 1);  // no team list
    pack(p, 1, 0);  // no supergroup
    bits(p, 1, 1);  // no league
    bits(p, 1, 0);  // no attribute descriptions
    pack(p, 1, 0);  // no dynamic world objects
    bits(p, 1, 0);  // no sky fade
    bits(p, 1, 0);  // no movement values
    pack(p, 1, 0);  // no game commands
}

// The body of SERVER_ALLENTS after its id, whole.
inline void wholeFullUpdate(Packet* p, const char* className, const char* originName, const FullRest& r = {}) {
    fullUpdate(p, className, originName, r.serverValues, r.costume, r.powers);
    fullUpdateRest(p, r);
}

// What the own player's entity and character carry where the stand-in's own values don't do.
struct OwnPlayer {
    uint32_t accessLevel = 0;
    int inspirationCols = 0;
    int inspirationRows = 0;
};

// The body of SERVER_ALLENTS after its id, whole, on a map with the own player alone.
inline void wholeFullUpdateAlone(Packet* p, const char* className, const char* originName, const OwnPlayer& own = {},
                                 const FullRest& r = {}) {
    ownPlayerAloneList(p, own.accessLevel);
    ownPlayerFullStart(p, className, originName, own.inspirationCols, own.inspirationRows, r.powers);
    fullUpdateRest(p, r);
}

// ---- The sample folder's character (run/): its powers, its tray, what the server answers

// The sample powers the character owns, by set: the set's index in the character's list is its
// place here (the sample folder has no shared sets), a power's index its place in the set.
inline constexpr const char* kSamplePowers[][2] = {{"Arcane_Blast.Flame.Scorch", nullptr},
                                                    {"Arcane_Guard.Ward.Bulwark", "Arcane_Guard.Ward.Mend"}};
// Mend (a click power aimed at the caster) fires at once from the tray: its set and index.
inline constexpr int kMendSet = 1, kMendPower = 1;

inline void samplePowerRecord(Packet* p, const char* fullName, uint32_t uniqueId) {
    autoInt(p, fileNameCrc(fullName));
    pack(p, 5, 0);  // bought at level 1
    pktSendF32(p, 60.0f);
    pack(p, 3, 0);  // no charges
    pktSendF32(p, 0.0f);
    pktSendF32(p, 0.0f);
    pack(p, 24, 0);
    autoInt(p, 1);  // usable
    autoInt(p, 0);  // not disabled
    autoInt(p, uniqueId);
    pack(p, 4, 0);  // no enhancement slots
    autoInt(p, 0);
}

// The powers block of a player: build 0 active, every build at level 7, build 0 holding the
// sample sets, the other builds none of their own.
inline void samplePowers(Packet* p) {
    bits(p, 1, 1);
    bits(p, 4, 0);
    for (int b = 0; b < kCharacterBuilds; ++b) bits(p, 6, 6);
    uint32_t unique = 1;
    for (int b = 0; b < kCharacterBuilds; ++b) {
        bits(p, 4, uint32_t(b));
        if (b > 0) {
            pack(p, 4, 0);
            continue;
        }
        pack(p, 4, uint32_t(std::size(kSamplePowers)));
        for (const auto& set : kSamplePowers) {
            pack(p, 5, 0);
            pack(p, 4, set[1] ? 2 : 1);
            for (const char* power : set)
                if (power) samplePowerRecord(p, power, unique++);
        }
    }
    bits(p, 4, 0);  // the active build
}

// The trays block with the sample powers in the first tray: Scorch, Mend (its second slot) and
// Bulwark.
inline void sampleTrays(Packet* p) {
    for (int i = 0; i < kTrayWindows; ++i) bits(p, 32, 0);
    bits(p, 32, 0);
    const int slots[][2] = {{0, 0}, {kMendSet, kMendPower}, {1, 0}};
    for (int i = 0; i < kTrayBuilds * kTrayBuildSlots; ++i) {
        if (i >= int(std::size(slots))) {
            bits(p, kTrayTypeBits, kTrayItemType_None);
            continue;
        }
        bits(p, kTrayTypeBits, kTrayItemType_Power);
        bits(p, 32, uint32_t(slots[i][0]));
        bits(p, 32, uint32_t(slots[i][1]));
    }
    bits(p, 1, 0);  // no default power
}

// A SERVER_UPDATE that changes no entity and answers an activation: the power at (set, power)
// of build 0 recharges for the seconds given.
inline void rechargeUpdate(Packet* p, int set, int power, float seconds) {
    bits(p, 1, 0);  // not an odd send
    pack(p, 1, 0);  // no server values
    bits(p, 32, 6002);
    bits(p, 32, 779);
    bits(p, 1, 1);  // the default interpolation
    pack(p, 1, 0);
    bits(p, 1, 1);  // a create block
    bits(p, 1, 1);  // that ends the list
    for (int i = 0; i < 6; ++i) bits(p, 1, 0);  // no pushes, physics, step id, motion, movement, placement
    pack(p, 1, 0);  // no deletes
    static Character before{}, after{};  // the own player's statistics: unchanged
    ParserSendStruct(p, ParseCharacterFullStats, &before, &after, false, false, true);
    bits(p, 1, 1);  // a power update:
    bits(p, 4, 0);  // build 0,
    bits(p, 1, 0);  // no reset,
    pack(p, 1, 0);  // no power records,
    bits(p, 1, 0);  // no ranges,
    pack(p, 4, 0);  // no active, usability or usage entries,
    pack(p, 4, 0);
    pack(p, 4, 0);
    pack(p, 1, 1);  // one recharge timer
    bits(p, 1, 1);
    autoInt(p, 0);
    pack(p, 2, uint32_t(set));
    pack(p, 1, uint32_t(power));
    pktSendF32(p, seconds);
    bits(p, 1, 0);  // no inspirations
    pack(p, 1, 0);  // no enhancement slots
    bits(p, 1, 0);  // no power modes
    pack(p, 4, 0);  // badges
    bits(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    pack(p, 1, 0);  // inventories: no item records,
    autoInt(p, 1);  // the auction inventory
    static AuctionInventory auction{};
    auction.inventorySize = 3;
    ParserSendStruct(p, ParseAuctionInventory, nullptr, &auction, true, false, true);
    pack(p, 1, 0);  // no invention
    str(p, "");     // workshop
    bits(p, 1, 1);  // no team list
    pack(p, 1, 0);  // no supergroup
    bits(p, 1, 1);  // no league
    bits(p, 1, 0);  // no attribute descriptions
    pack(p, 1, 0);  // no dynamic world objects
    bits(p, 1, 0);  // no sky fade
    bits(p, 1, 0);  // no movement values
    pack(p, 1, 0);  // no game commands
}

// A SERVER_UPDATE that changes no entity and no statistics, at the server's time and step, with
// the attribute block the writer gives (its first bit is the block's presence; none without one),
// then the game commands of `commands`.
inline void quietUpdateAt(Packet* p, uint32_t time, uint32_t step, const std::function<void(Packet*)>& attributes,
                          const std::function<void(Packet*)>& commands = {}) {
    bits(p, 1, 0);  // not an odd send
    pack(p, 1, 0);  // no server values
    bits(p, 32, time);
    bits(p, 32, step);
    bits(p, 1, 1);  // the default interpolation
    pack(p, 1, 0);
    bits(p, 1, 1);  // a create block
    bits(p, 1, 1);  // that ends the list
    for (int i = 0; i < 6; ++i) bits(p, 1, 0);  // no pushes, physics, step id, motion, movement, placement
    pack(p, 1, 0);  // no deletes
    static Character before{}, after{};
    ParserSendStruct(p, ParseCharacterFullStats, &before, &after, false, false, true);
    bits(p, 1, 0);  // power information: no power update, no ranges
    bits(p, 1, 0);
    bits(p, 1, 0);  // no power modes
    pack(p, 4, 0);  // badges
    bits(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    pack(p, 1, 0);  // inventories: no item records,
    autoInt(p, 1);  // the auction inventory
    static AuctionInventory auction{};
    auction.inventorySize = 3;
    ParserSendStruct(p, ParseAuctionInventory, nullptr, &auction, true, false, true);
    pack(p, 1, 0);  // no invention
    str(p, "");     // workshop
    bits(p, 1, 1);  // no team list
    pack(p, 1, 0);  // no supergroup
    bits(p, 1, 1);  // no league
    if (attributes) attributes(p);
    else bits(p, 1, 0);  // no attribute descriptions
    pack(p, 1, 0);  // no dynamic world objects
    bits(p, 1, 0);  // no sky fade
    bits(p, 1, 0);  // no movement values
    if (commands) commands(p);
    pack(p, 1, 0);  // the commands' end
}
// The same at the server's step time / 8.
inline void quietUpdate(Packet* p, uint32_t time, const std::function<void(Packet*)>& attributes,
                        const std::function<void(Packet*)>& commands = {}) {
    quietUpdateAt(p, time, time / 8, attributes, commands);
}

// A SERVER_UPDATE of no entity and unchanged statistics that carries one game command: the server
// turns the own player towards a place.
inline void faceLocationUpdate(Packet* p, float x, float y, float z) {
    quietUpdateAt(p, 6004, 781, {}, [&](Packet* q) {
        pack(q, 1, SERVER_FACE_LOCATION);
        for (float v : {x, y, z}) pktSendF32(q, v);
    });
}

// Where the map server puts the own player (a placement of the own player's control state): on
// the ground at (x, z), facing yaw (radians); the client applies it once for each new id.
struct OwnPlacement {
    int id = 1;
    float x = 0, z = 0, yaw = 0;
};

// The placement block that closes an update's entity list.
inline void ownPlacement(Packet* p, const OwnPlacement* at) {
    bits(p, 1, at != nullptr);
    if (!at) return;
    pack(p, 1, uint32_t(at->id));
    for (float c : {at->x, 0.0f, at->z}) pktSendF32(p, c);
    for (int i = 0; i < 3; ++i) pktSendOptionalF32(p, 0.0f);  // standing still
    pktSendOptionalF32(p, 0.0f);
    bits(p, 1, 1);
    pktSendF32(p, at->yaw);
    bits(p, 1, 0);  // no roll
    pack(p, 1, 0);  // on the ground
}

// The rare block of an entity that is not the controlled one: on the own player's side (so a
// friend, seen at any distance), selectable, drawn, with its name as created.
inline void passerByRareBlock(Packet* p) {
    bits(p, 1, 0);  // not sent on odd sends
    pack(p, 2, 1);  // the hero side's allegiance
    pack(p, 4, 0);  // no gang
    pack(p, 1, 0);  // combat modifiers not ignored
    bits(p, 1, 0);  // player type, subtype, progress, type by location
    bits(p, 2, 0);
    bits(p, 3, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);  // PvP switch, active, value, second bit
    bits(p, 1, 0);
    pack(p, 5, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);  // collision
    bits(p, 1, 0);  // not barred from selection
    bits(p, 1, 0);  // drawn
    bits(p, 1, 0);  // not on the map
    bits(p, 2, 0);  // not a contact
    bits(p, 1, 0);  // always-con
    bits(p, 1, 0);  // see through walls
    optStr(p, "");  // no new name
    bits(p, 1, 0);  // no pet information
    bits(p, 1, 0);  // not away
    bits(p, 1, 0);  // no other supergroup
    bits(p, 1, 0);  // no leveling pact
    bits(p, 1, 0);  // no logout
}

// A SERVER_UPDATE that brings a critter wearing the sample figure (its own costume record) at
// (x, z), its server id the one given: an invented passer-by for the player to click on; with a
// placement, the own player is put where it sees the passer-by.
inline void visitorUpdate(Packet* p, int serverId, float x, float z, const OwnPlacement* own = nullptr) {
    bits(p, 1, 0);
    pack(p, 1, 0);
    bits(p, 32, 6003);
    bits(p, 32, 780);
    bits(p, 1, 1);
    pack(p, 1, uint32_t(serverId));
    create(p, kEntKindCritter, false, "Nelvaro", 0x4444);
    const float yaw = 0;  // facing +z, towards where the own player stands
    placed(p, true, x, z, false, &yaw);
    optPack(p, 2, 2);  // its own costume record: the sample figure
    sampleFigureCostume(p);
    optBits(p, 8, 0);  // opaque
    bits(p, 1, 0);     // no power customisation
    bits(p, 1, 0);     // no titles
    optBits(p, 5, 0);  // no ragdoll
    for (uint32_t v : {1u, 0u, 0u}) autoInt(p, v);
    passerByRareBlock(p);
    bits(p, 1, 0);  // no buffs
    pack(p, 1, 0);
    bits(p, 1, 1);  // a create block
    bits(p, 1, 1);  // that ends the list
    for (int i = 0; i < 5; ++i) bits(p, 1, 0);  // no pushes, physics, step id, motion, movement
    ownPlacement(p, own);
    pack(p, 1, 0);
    static Character before{}, after{};
    ParserSendStruct(p, ParseCharacterFullStats, &before, &after, false, false, true);
    bits(p, 1, 0);  // power information: no power update, no ranges
    bits(p, 1, 0);
    bits(p, 1, 0);  // no power modes
    pack(p, 4, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    pack(p, 1, 0);
    autoInt(p, 1);
    static AuctionInventory auction{};
    auction.inventorySize = 3;
    ParserSendStruct(p, ParseAuctionInventory, nullptr, &auction, true, false, true);
    pack(p, 1, 0);
    str(p, "");
    bits(p, 1, 1);
    pack(p, 1, 0);
    bits(p, 1, 1);
    bits(p, 1, 0);
    pack(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    pack(p, 1, 0);
}

}  // namespace ownplayer
