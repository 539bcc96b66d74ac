// The arena readers the fuzz program drives, chosen by an input's first byte: the forms (events,
// lists, creator settings, participants, rankings, the leaderboard, player statistics) and the
// handlers of the arena game commands. Shared with the seed test, which checks that every seed
// is read to its last bit.
#pragma once

#include <cstdint>

#include "bases/arenaclient.h"
#include "bases/arenanet.h"
#include "bases/arenastats.h"
#include "bases/arenastruct.h"
#include "core/earray.h"
#include "protocol/mapcmds.h"

namespace arenafuzz {

enum Reader : uint8_t {
    kEventFull = 0,
    kEventList,
    kCreator,
    kParticipant,
    kParticipantList,
    kRankings,
    kLeaderboard,
    kPlayer,
    kFirstCommand,  // kFirstCommand + i: the i-th of kCommands
};
inline constexpr int kCommands[] = {
    SERVER_ARENA_KIOSK,          SERVER_ARENA_EVENTS,          SERVER_ARENA_EVENTUPDATE,
    SERVER_ARENA_UPDATE_TRAY_DISABLE, SERVER_ARENAKIOSK_SETOPEN, SERVER_ARENA_UPDATE_PLAYER,
    SERVER_ARENA_REQRESULTS,     SERVER_ARENA_START_COUNT,     SERVER_ARENA_COMPASS_STRING,
    SERVER_ARENA_VICTORY_INFORMATION, SERVER_ARENA_SCHEDULED_TELEPORT, SERVER_ARENA_RUN_EVENT_WINDOW,
    SERVER_ARENA_NOTIFY_FINISH};
inline constexpr int kReaderCount = kFirstCommand + int(sizeof kCommands / sizeof kCommands[0]);

void (*const kHandlers[])(Packet*, int) = {
    &arenaReceiveKioskList,    &arenaReceiveEventList,   &arenaReceiveEventUpdate,  &arenaReceiveTrayDisable,
    &arenaReceiveKioskSetOpen, &arenaReceivePlayerStats, &arenaReceiveRankings,     &arenaReceiveStartCount,
    &arenaReceiveEventTimer,   &arenaReceiveVictoryInfo, &arenaReceiveLeaveChoice,  &arenaReceiveEventForEdit,
    &arenaOpenRankings};

// Runs one reader over the packet; what it made is freed again, so only the client's own state
// (the kiosk list, the current event) outlives it.
inline void read(int reader, Packet* packet) {
    switch (reader % kReaderCount) {
        case kEventFull: {
            ArenaEvent* e = ArenaEventCreate();
            arenaEventReceiveFull(packet, e);
            ArenaEventDestroy(e);
            break;
        }
        case kEventList: {
            ArenaEvent** list = nullptr;
            arenaEventListReceive(packet, &list);
            for (int i = 0; i < eaSize(&list); ++i) ArenaEventDestroy(list[i]);
            eaDestroy(&list);
            break;
        }
        case kCreator: {
            ArenaEvent* e = ArenaEventCreate();
            ArenaEventReceive(packet, e);
            ArenaEventDestroy(e);
            break;
        }
        case kParticipant: {
            ArenaEvent* e = ArenaEventCreate();
            ArenaParticipant* p = ArenaParticipantCreate();
            arenaParticipantReceive(e, p, packet);
            ArenaParticipantDestroy(p);
            ArenaEventDestroy(e);
            break;
        }
        case kParticipantList: {
            ArenaEvent* e = ArenaEventCreate();
            arenaParticipantListReceive(e, packet);
            arenaParticipantListReceive(e, packet);  // a second, shorter or longer list over the first
            ArenaEventDestroy(e);
            break;
        }
        case kRankings: {
            ArenaRankingTable* t = ArenaRankingTableCreate();
            arenaRankingTableReceive(packet, t);
            ArenaRankingTableDestroy(t);
            break;
        }
        case kLeaderboard: {
            ArenaRankingTableEntry** lists[kArenaRatingCount] = {};
            arenaLeaderboardReceive(packet, lists);
            for (auto& list : lists) {
                for (int i = 0; i < eaSize(&list); ++i) ArenaRankingTableEntryDestroy(list[i]);
                eaDestroy(&list);
            }
            break;
        }
        case kPlayer: {
            ArenaPlayer* p = ArenaPlayerCreate();
            arenaPlayerReceive(packet, p);
            ArenaPlayerDestroy(p);
            break;
        }
        default: {
            const int i = reader % kReaderCount - kFirstCommand;
            kHandlers[i](packet, kCommands[i]);
            break;
        }
    }
}

}  // namespace arenafuzz
