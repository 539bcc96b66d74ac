// Shared by the fuzz programs of the game commands: stand-ins for the subsystems the handlers
// reach that answer enough (a player, entities, powers, a costume reader, options) for every
// path to be taken, and that press every button of each dialog a command queues, so that the
// answers run too.
#pragma once

#include "app/services.h"
#include "core/staticdefine.h"
#include "net/packet.h"
#include "protocol/gamecmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/groups.h"
#include "protocol/mapservices.h"
#include "protocol/missionserver.h"
#include "protocol/playersettings.h"
#include "protocol/socialcmds.h"

#include <cstdint>
#include <vector>

namespace fuzz {

inline PlayerGroups& fuzzGroups() {
    static PlayerGroups groups{};
    return groups;
}

// Buttons pressed from inside a button (a cancel that shows its question again) are not
// pressed again.
inline bool& pressing() {
    static bool on = false;
    return on;
}

inline void press(void (*button)()) {
    if (!button || pressing()) return;
    pressing() = true;
    button();
    pressing() = false;
}

// An options table of every width the readers meet: floats, single bits and wider values.
inline UserOption* fuzzOption(int id) {
    static UserOption table[kUserOptionCount];
    static const bool ready = [] {
        for (int i = 0; i < kUserOptionCount; ++i) table[i] = UserOption{i + 1, "", 0, 0, i % 7 == 0 ? -1 : i % 5};
        return true;
    }();
    (void)ready;
    return id >= 1 && id <= kUserOptionCount ? &table[id - 1] : nullptr;
}

inline std::vector<uint32_t>& fuzzWindowColours() {
    static std::vector<uint32_t> colours = {0, 1, 0xff, 1};
    return colours;
}

inline void installGameCmdStandIns() {
    GameCmdServices s;
    s.playerGroups = []() -> const PlayerGroups* { return &fuzzGroups(); };
    s.playerLfgClear = [] { fuzzGroups().lfgStatus = 0; };
    s.playerDbId = [] { return 100; };
    s.playerOfferFlag = [] { return 1; };
    s.playerSide = [] { return 1; };
    s.entityExists = [](int index) { return index % 2 == 0; };
    s.isControlled = [](int index) { return index == 2; };
    s.entityNameByDbId = [](int id) -> const char* { return id % 2 ? nullptr : "Veraviri"; };
    s.characterLevel = [] { return 5; };
    s.canBuyPower = [](int level) { return level % 2 == 0; };
    s.canAssignBoost = [](int level) { return level % 3 == 0; };
    s.powerCombatTexts = [](uint32_t id, int mod, PowerCombatTexts* out) {
        if (id >= 64 || mod >= 4) return false;
        *out = PowerCombatTexts{"Zap", "YouZap", "ZapHitsYou"};
        return true;
    };
    s.receiveSgCostume = [](Packet* p, bool) {
        pktGetBitsPack(p, 1);
        return true;
    };
    s.soundFlags = [](const char* name) { return name[0] ? int(name[0]) & 1 : 0; };
    s.dialogEditText = []() -> const char* { return "Second Build"; };
    s.moralChoice = [](const char*, const char*, const char*, const char*, void (*left)(), void (*right)()) {
        press(left);
        press(right);
    };
    s.sgRegistrationMenu = [] { return true; };
    s.userOption = &fuzzOption;
    s.windowMode = [](int w) { return w % 5; };
    s.missionPendingDownload = [] { return 44; };
    s.playerArcWrite = [](const char* text, const char*, bool) { return text[0] ? 1 : -1; };
    s.playerArchitectInventory = []() -> ArchitectInventory* {
        static ArchitectInventory inventory;
        return &inventory;
    };
    s.playerFriends = []() -> FriendList* {
        static FriendList list;
        return &list;
    };
    s.className = [](int i) -> const char* { return i == 0 ? "Blaster" : nullptr; };
    s.infoReceivePlayer = [](Packet* p) {
        pktGetBitsPack(p, 1);
        return true;
    };
    s.infoReceiveSalvageDrops = [](Packet* p) { return pktGetBits(p, 1) != 0; };
    s.salvageFind = [](const char* name) -> const void* { return name[0] ? name : nullptr; };
    s.itemKinds = []() -> const StaticDefine* {
        static const StaticDefine kinds[] = {staticDefineIntRows(), staticDefineInt("Salvage", 1), staticDefineEnd()};
        return kinds;
    };
    s.windowStateCount = [] { return int(fuzzWindowColours().size()); };
    s.windowColour = [](int w) { return fuzzWindowColours()[size_t(w)]; };
    s.windowSetColour = [](int w, uint32_t c) { fuzzWindowColours()[size_t(w)] = c; };
    s.windowSendFields = [](Packet* p, int w) { pktSendBitsPack(p, 1, uint32_t(w)); };
    commSetGameCmdServices(s);

    MapLinkServices m;
    m.playerName = []() -> const char* { return "Roreduzaro"; };
    m.dialogQueue = [](const MapDialog* d) {
        press(d->onYes);
        press(d->onNo);
        press(d->onTimeout);
        for (int i = 0; i < d->checkCount && i < kMapDialogChecksMax; ++i) press(d->checks[i].onChange);
    };
    commSetMapServices(m);
}

// What one input left behind, gone before the next.
inline void resetGameCmds() {
    groupsFree(&fuzzGroups());
    gameCmdsResetForTests();
    installGameCmdStandIns();
}

}  // namespace fuzz
