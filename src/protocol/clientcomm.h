// The client end of the map-server link: connecting with the character server's cookie, the
// first exchanges that bring a map up, the client input packet every part of the game writes
// its client commands into, the paced CLIENT_INPUT message, the per-frame receive with its
// dead-link handling, quitting and disconnecting, the connection-problem indicator and the
// network statistics ring. Main thread only.
#pragma once

#include <cstdint>

struct NetLink;
struct Packet;

inline constexpr float kMapConnectTimeoutSeconds = 120.0f;
inline constexpr double kMapReplyTimeoutSeconds = 60.0;   // connect, shortcut and scene waits
inline constexpr int kMapSocketBufferBytes = 131072;
inline constexpr double kInputIntervalSeconds = 0.1;      // CLIENT_INPUT at most this often
inline constexpr double kInputPacingSlackSeconds = 1e-9;
inline constexpr float kConnectIdleSeconds = 2.0f;        // keep-alives while connecting
inline constexpr float kWaitIdleSeconds = 0.5f;           // and while waiting for a reply
inline constexpr float kDisconnectWaitSeconds = 2.0f;
inline constexpr uint32_t kLinkQuietSeconds = 5;         // commLinkState 2 beyond this
inline constexpr uint32_t kLinkProblemSeconds = 3;       // the indicator's kind 1 beyond this
inline constexpr uint32_t kLinkDeadSeconds = 60;
inline constexpr uint32_t kLinkDeadLoadingSeconds = 120;  // while the loading depth is above 0
inline constexpr uint32_t kConnProblemShowSeconds = 30;
inline constexpr int kLoadingDepthStep = 2;
inline constexpr int kGameModeInGame = 2;
inline constexpr int kGameModeLoadingMap = 3;
// CLIENTINP_LINK_PACKET_ID goes into the link's packet of this number, once, with this value.
inline constexpr uint32_t kLinkPacketIdNumber = 64;
inline constexpr uint32_t kLinkPacketIdValue = 0x5A17;
inline constexpr int kNoticePlayerCreated = 2;
inline constexpr int kPopHelpLatestCount = 5;

// Connection-problem kinds.
inline constexpr int kConnProblemNone = 0;
inline constexpr int kConnProblemMapQuiet = 1;
inline constexpr int kConnProblemCharQuiet = 2;
inline constexpr int kConnProblemMapLoss = 3;

// commLinkState.
inline constexpr int kLinkStateUp = 1;
inline constexpr int kLinkStateQuiet = 2;
inline constexpr int kLinkStateNone = 3;

// Statistics ring entry kinds.
inline constexpr int kStatsReceived = 1;
inline constexpr int kStatsSkipped = 3;
inline constexpr int kStatsResend = 4;
inline constexpr int kStatsRingSize = 512;
inline constexpr int kStatsSkipLookback = 60;
inline constexpr float kStatsMarkerSeconds = 1000000.0f;

struct NetStatsEntry {
    int kind;
    int value;
    float seconds;
};

struct NetStatsRing {
    NetStatsEntry entries[kStatsRingSize];
    int position;
    uint32_t highestId;
    uint32_t highestSiblings;   // the sibling count of that packet
    uint32_t lastResends;       // the link's counts at the previous entry
    uint64_t byteBase;
    uint32_t lost;              // packet ids skipped over (never received), since the link began
};

// Written by the character-server link when it hands the player to a map server, kept for the
// reconnection after a map transfer.
struct MapServerAddress {
    uint32_t ip;      // network byte order
    int port;
    uint32_t cookie;
};

// ---- The link and its packets

NetLink* commMapLink();
MapServerAddress* commMapServerAddress();
// The client input packet: senders append pack(1) id and their fields.
Packet* commInputPacket();
void commFreeInputPacket();
void commNewInputPacket();  // frees it and makes an empty one

// ---- Connecting and the first exchanges

// Connects and waits for SERVER_CONNECT_MSG and the shortcuts; false on any failure (a refusal
// has already sent the player back to the login screen with the server's reason).
bool commConnectMapserver(const char* ip, int port, uint32_t cookie);
bool commReconnectMapserver();
// Scene, entities, then CLIENT_READY; entryValue 1 from the character-select play action.
bool commRequestScene(int entryValue);
bool commRequestShortcuts();

// ---- Per frame

void commSendInput();
int commCheck(int wanted);
void commConnProblemExpire();

// ---- Quitting and the link's state

void commSendQuitGame(int abort);
bool commDisconnectMapserver();
void commResetLinkState();
int commLinkState();
int commSecondsSinceReceive();
bool commIsConnected();
bool commSendNotice(int code);

// ---- Client commands this module writes

void commSendCmdString(const char* line);
void commSendPopHelpState(int popHelpId, int state);
void commSendPopHelpLatest(const int ids[kPopHelpLatestCount]);

// ---- Indicator, statistics, loading depth and game mode

void commSetConnProblem(int kind);
int commConnProblemKind();
uint32_t commConnProblemExpiry();  // server seconds since 2000; 0 when none is set
void commNoteReceivedPacket(NetLink* link, Packet* packet);
NetStatsRing* commStatsRing();
// Above 0 the dead-link limit is 120 s; never below 0.
void commAddLoadingDepth(int delta);
int commLoadingDepth();
// The game mode; 3 while a map loads (the game start of the entities leaves it).
int commGameMode();
// Moving into the game (kGameModeInGame from another mode) hands the shell to the game view.
void commSetGameMode(int mode);

// Called between the checks of every blocking wait of the link (the shell keeps its window
// answering there); unset: nothing.
void commSetWaitHook(void (*step)());

// The connection members of the shell's services and the link's command handlers.
void commInstallServices();

// The link, its packets and its state back to a fresh process (tests).
void commResetForTests();
