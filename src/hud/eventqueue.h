// The event queue: the list of server-run group events, queueing a player, team or league for a
// chosen set, the ready offer answered within a minute, the start status, rejoining or
// abandoning an event, vote kicks on end-game raid maps and the league leader's invitation.
// Also the queue dialog's state that the queue windows draw. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Packet;

inline constexpr int kEventCategoryCount = 4;
inline constexpr int kEventListMax = 1000;       // events kept from one list
inline constexpr int kEventQueuePositionsMax = 1000;
inline constexpr int kEventQueueWordsMax = 1024;
inline constexpr int kEventNameMax = 4095;
inline constexpr int kEventReadyNameMax = 255;
inline constexpr int kEventListSpacing = 5;      // seconds between list requests
inline constexpr int kEventActionBlock = 15;     // seconds after a queue, leave or rejoin request
inline constexpr int kEventAcceptBlock = 60;     // seconds after accepting an offer
inline constexpr int kEventReadySeconds = 60;
inline constexpr int kWdwEventQueue = 116;
inline constexpr int kWdwEventDialog = 117;

struct TurnstileEvent {
    std::string name;
    float waitTime = 0;
    bool weekly = false;
    int selected = 0;
    int listIndex = 0;  // position in the server's list + 1; 0 a first-available row
    int category = 0;   // -1 the any-event row
    bool available = false;
};

enum class EventListState { Received = 0, Requested = 1, Due = 2 };

// An action of the queue dialog's buttons and countdown.
using EventDialogAction = void (*)(const char* argument);

struct EventDialog {
    bool open = false;
    std::string title, first, second;
    bool hasTitle = false, hasFirst = false, hasSecond = false;
    uint32_t deadline = 0;  // server-clock second; 0 no countdown
    uint32_t shownSecond = 0;
    std::string countdownText;
    std::string acceptLabel, declineLabel;  // empty: no button
    EventDialogAction accept = nullptr, decline = nullptr;
    std::string acceptArg, declineArg;
};

struct EventQueueState {
    std::vector<TurnstileEvent> events;
    TurnstileEvent anyRow;
    TurnstileEvent categoryRows[kEventCategoryCount];
    EventListState listState = EventListState::Received;
    uint64_t listSerial = 0;  // counts the lists received
    uint32_t nextListRequest = 0;
    bool queued = false;
    uint32_t actionBlockedUntil = 0;
    bool waitingToStart = false;
    uint32_t readyEventId = 0;
    bool awaitingAnswer = false;
    std::string readyEventName;
    bool readyInProgress = false;
    int readyCount = 0;
    uint32_t queueOptions = 0;
    float queueWait = 0;
    std::string forcedEventName;
    int inviteIds[2] = {};
    int eventStatus[5] = {};
    // The event the player can rejoin (instance not 0), as the last turnstile status said.
    int lastEventInstance = 0, lastEventMission = 0;
    EventDialog dialog;
};
EventQueueState& eventQueue();

// ---- Client commands 186 to 191 and the console commands
void turnstileRequestEventList();
void turnstileSendQueue(const int* positions, int count);
void turnstileLeaveQueue();
void turnstileRequestRejoin(bool rejoin);
bool turnstileSendAccept(const char* text);
void turnstileAnswerReady(const char* text);
// "lfg_queue_for_events": positive numbers queue position n - 1, 0 is skipped, the first
// negative number queues every listed event, last first, and ends the scan.
void turnstileQueueForEvents(const char* text);
// The menu action on end-game raid maps: "tut_votekick" with the target's name, quoted; a
// name holding a double quote, "$$" or a control character is refused.
void turnstileVoteKickTarget();

// ---- Server commands 206 to 212, 220, 221 and 231
void turnstileReceiveEventList(Packet* p, int command);
void turnstileReceiveQueueStatus(Packet* p, int command);
void turnstileReceiveEventReady(Packet* p, int command);
void turnstileReceiveAcceptStatus(Packet* p, int command);
void turnstileReceiveStartStatus(Packet* p, int command);
void turnstileReceiveEventStatus(Packet* p, int command);
void turnstileReceiveJoinLeader(Packet* p, int command);
void turnstileReceiveTurnstileStatus(Packet* p, int command);
void turnstileReceiveVoteKick(Packet* p, int command);
void turnstileReceiveForceQueue(Packet* p, int command);

// ---- The dialog
// Texts null are absent; labels empty are no button. Unless replace is set, an open dialog stays.
void turnstileShowDialog(const char* title, const char* first, const char* second, int seconds,
                         const char* acceptLabel, const char* declineLabel, EventDialogAction accept,
                         const char* acceptArg, EventDialogAction decline, const char* declineArg, bool replace);
void turnstileCloseDialog();

// ---- The queue window's rows
// For the category: the any-event and category rows when it has two or more events, then its
// events in list order. The list's state is left as it is (a tab switched while a list is
// awaited); the list's arrival sets it.
std::vector<TurnstileEvent*> turnstileRowsFor(int category);
void turnstileToggleRow(TurnstileEvent* row);
// "1" below a minute, whole minutes below an hour, else hours and tenths.
std::string turnstileWaitText(int seconds);

void eventQueueInstall();
void eventQueueResetForTests();
