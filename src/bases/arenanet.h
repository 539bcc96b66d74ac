// The arena's network forms, field by field: the event in its summary and detailed forms, event
// lists, the creator's settings (client command 109), participant updates and full lists, the
// ranking table and the rating leaderboard. Readers stop at the packet's end: a count never
// asks for more entries than the bits left could hold.
#pragma once

#include <cstdint>

#include "bases/arenastruct.h"

struct Packet;

// The fewest bits one entry of each counted list can take, so that a count read from a short or
// hostile packet is cut to what could follow it.
inline constexpr uint64_t kArenaSummaryMinBits = 64;
inline constexpr uint64_t kArenaDetailedParticipantMinBits = 64;
inline constexpr uint64_t kArenaSeatMinBits = 6;
inline constexpr uint64_t kArenaParticipantUpdateMinBits = 106;
inline constexpr uint64_t kArenaRankingEntryMinBits = 174;
inline constexpr int kArenaLeaderboardSize = 10;

// A count read from the packet, cut to the entries that the bits left could hold.
uint32_t arenaCappedCount(Packet* packet, uint32_t count, uint64_t minBitsEach);

void arenaEventSendSummary(Packet* packet, const ArenaEvent* event);
// Clears the event's owned lists, then reads the summary and, when flagged, the detailed form.
void arenaEventReceiveFull(Packet* packet, ArenaEvent* event);

// Only the events listed for the viewer, each with its last request emptied first.
void arenaEventListSend(Packet* packet, ArenaEvent*** list);
// The events already in the list are destroyed first.
void arenaEventListReceive(Packet* packet, ArenaEvent*** list);

void ArenaEventSend(Packet* packet, const ArenaEvent* event);
void ArenaEventReceive(Packet* packet, ArenaEvent* event);
// ArenaEventSend for a ClientCmdBody (data: the ArenaEvent).
void arenaEventSendBody(Packet* packet, const void* event);

void arenaParticipantSend(Packet* packet, const ArenaParticipant* participant, const ArenaEvent* event);
void arenaParticipantReceive(ArenaEvent* event, ArenaParticipant* participant, Packet* packet);
void ArenaEventSendParticipants(Packet* packet, const ArenaEvent* event);
// Reuses the event's participants in order, appends new ones, and drops those beyond the list.
void arenaParticipantListReceive(ArenaEvent* event, Packet* packet);

void arenaRankingTableSend(Packet* packet, const ArenaRankingTable* table);
void arenaRankingTableReceive(Packet* packet, ArenaRankingTable* table);

// Ten lists (one per rating category) of ten entries: dbId and rating.
void arenaLeaderboardSend(Packet* packet, ArenaRankingTableEntry** const lists[kArenaRatingCount]);
void arenaLeaderboardReceive(Packet* packet, ArenaRankingTableEntry** lists[kArenaRatingCount]);
