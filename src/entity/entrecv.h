// The entity update: the body of SERVER_UPDATE and SERVER_ALLENTS, read field by field with
// fixed widths (the body has no lengths, so every block is read in full even when it is not
// applied): the clock and interpolation settings, the entity list with each entity's create
// block and components, the debug and movement blocks, the delete list and the own player's
// sections. Main thread only.
#pragma once

#include <cstdint>

struct Entity;
struct Packet;

inline constexpr int kEntPacketIntervals = 100;
inline constexpr int kEntDeletedIndexStart = 256;
// Fields 2's server-set values are stored up to this access level, never above.
inline constexpr int kEntServerValueAccessLevel = 11;
inline constexpr float kEntInterpDelayStart = 0.4f;
inline constexpr float kEntInterpDelayStep = 0.1f;
inline constexpr int kEntInterpCountLimit = 50;
inline constexpr float kEntClockSlackSeconds = 0.1f;
inline constexpr double kEntServerTicksPerSecond = 3000.0;

// Process-wide receive state.
struct EntReceiveState {
    uint32_t absTime;       // server time of the newest update, 1/3,000 s
    uint32_t prevAbsTime;
    uint32_t serverTimeBase;  // server time = base + client seconds x 3,000
    float clientSeconds;      // advanced each frame by the position history
    uint32_t interpTime;      // the position history's interpolation time of this frame
    uint32_t oddInterpTime;   // the same for entities sent on odd updates only
    float interpDelay;        // seconds
    int interpLevel;
    int interpBits;
    int lateCount, earlyCount;
    bool entDebugFollows;
    uint32_t maxPacketIdSeen;
    float packetIntervals[kEntPacketIntervals];  // ticks between updates, for the network graph
    int packetIntervalNext;
    bool demoRecording;
    char dbTimeText[16];  // the database time, for the interface
    float skyWeight;
    int sky1, sky2;
};
EntReceiveState* entReceiveState();

// The newest delete of a server id.
struct EntDeleted {
    uint32_t packetId;
    int32_t serverId;
    int32_t value;
};

// Reads one message body; full for SERVER_ALLENTS. False when the body could not be read to
// its end (the stream failed), and what follows it is then not to be read.
bool entReceiveAll(Packet* packet, bool full);
void entReceiveDeletes(Packet* packet);
const EntDeleted* entDeletedRecord(int serverId);
void entDeletedClear();

// One entity update of the list: 0 at the list terminator, else 1.
int entReceiveUpdate(Packet* packet, int64_t serverId, bool oddSendUpdate);
// Reads the create block: the entity to apply the update to (possibly the scratch entity),
// or null at the list terminator.
Entity* checkEntCreate(Packet* packet, int64_t serverId);
// True while the update being read created its entity (or found none).
bool entNewEntity();
// The one entity that absorbs updates the client does not keep.
Entity* entScratch();

// A block of the update whose reader is not installed: its bits are there but cannot be read,
// so the packet is marked damaged (every later read fails) rather than read on from the wrong
// place, and the missing member is named once on the console.
void entReaderMissing(Packet* packet, const char* table, const char* member);

// Freshness of one group of components for a packet.
bool entComponentOlder(const Entity* e, int group, const Packet* packet);
// The group's entry takes the packet's id when that is newer.
void entComponentTouch(Entity* e, int group, const Packet* packet);

// The tables were cleared (a full update, a map change): the highest packet id seen goes too.
void entReceiveResetTables();
// The receive state and the deleted-entity index back to their start.
void entReceiveStateReset();
// Everything back to a fresh process, scratch entity included (tests).
void entReceiveResetForTests();
