// The client's arena state and its game-command handlers.
#include "bases/arenaclient.h"

#include <cstdio>
#include <string>

#include "bases/arenanet.h"
#include "bases/arenawindows.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "file/conprint.h"
#include "font/smfutil.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "system/timing.h"
#include "ui/uiwindows.h"

namespace {

// Keeps the client's picture of the arena in one process-wide state and turns server messages into
// changes to it. The receive handlers unpack a packet, store what it says in g_arena and open,
// close or refresh the arena windows; the request functions write player actions into the outgoing
// packet; the query functions hand the stored values to the HUD. Times are held on the server's
// clock, so the texts for time left and next period are worked out anew at each call. Nothing here
// locks, so all of it has to run on one thread.
struct ArenaState {
    ArenaEvent** kiosk = nullptr;
    ArenaEvent* current = nullptr;
    ArenaEvent* edit = nullptr;
    char* compassText = nullptr;
    uint32_t endTime = 0;
    int32_t periodOffset = 0;
    int32_t period = 0;
    bool inEvent = false;
    bool resultsPending = false;
    bool showScoreButton = false;
    int32_t victory[3] = {};
    int32_t teleportOfferId = 0;
    ArenaCountdown countdown{};
};
ArenaState g_arena;

void openWindow(int id) { windowSetMode(id, kWdwGrowing); }
void closeWindow(int id) { windowSetMode(id, kWdwShrinking); }

// The list owns its events, so each is destroyed before the array that holds the pointers.
// Pointers taken from arenaGetKioskEvents are dead after this.
void emptyKiosk() {
    for (int i = 0; i < eaSize(&g_arena.kiosk); ++i) ArenaEventDestroy(g_arena.kiosk[i]);
    eaDestroy(&g_arena.kiosk);
}

ArenaEvent* currentEvent() {
    // Made on first use by a handler. arenaCurrentEvent does not create, so readers can still see
    // null before any event has arrived.
    if (!g_arena.current) g_arena.current = ArenaEventCreate();
    return g_arena.current;
}

// Player names come from other players: as markup in the chat history they must show as
// typed, never as tags.
void addMemberLine(const char* key, const char* name) {
    const std::string escaped = smfEscapeForDisplay(name);
    arenaWindowChatHistoryAdd(localizedPrintf(key, escaped.c_str()));
}

// The creator's own settings, which the server's copy may not hold yet.
void copyCreatorSettings(ArenaEvent* to, const ArenaEvent* from) {
    // Only the rules chosen in the creation window are taken over. Fields not listed here, such as
    // eventId and phase, keep the values the server sent.
    to->eventType = from->eventType;
    to->teamType = from->teamType;
    to->weightClass = from->weightClass;
    to->victoryType = from->victoryType;
    to->victoryValue = from->victoryValue;
    to->tournamentType = from->tournamentType;
    to->verifySanc = from->verifySanc;
    to->noObserver = from->noObserver;
    to->numSides = from->numSides;
    to->maxPlayers = from->maxPlayers;
    to->tacticalStart = from->tacticalStart;
    to->noEnd = from->noEnd;
    to->noPool = from->noPool;
    to->noTravel = from->noTravel;
    to->noStealth = from->noStealth;
    to->noTravelSuppression = from->noTravelSuppression;
    to->noDiminishingReturns = from->noDiminishingReturns;
    to->noHealDecay = from->noHealDecay;
    to->inspirationSetting = from->inspirationSetting;
    to->enableTempPowers = from->enableTempPowers;
}

void toCreationWindow() {
    openWindow(kArenaWindowCreate);
    closeWindow(kArenaWindowList);
    closeWindow(kArenaWindowOptions);
}

// The buffer must hold kArenaTimeTextSize bytes, because that size is passed on whatever the
// caller really has.
char* timeText(int seconds, char* buffer) {
    return timeSecondsToDurationString(seconds, buffer, kArenaTimeTextSize);
}

// Gives the dialog's onYes a plain function without arguments. The offer id is read from g_arena
// when the player answers, not when the dialog was queued.
void leaveChoiceAnswer() { arenaRequestTeleport(); }

}  // namespace

// arenaReceiveEventTimer builds endTime on this clock and the timer texts subtract it again, so
// both sides must use this function and not local time.
uint32_t arenaServerNow() { return timerServerSecondsSince2000(); }

// ---- Handlers

void arenaReceiveKioskList(Packet* packet, int) {
    // The first bit tells whether an arena server is there. Without one the list is left as it was
    // and the player gets a chat notice, provided a chat hook is installed.
    if (pktGetBits(packet, 1) != 1) {
        if (const auto chat = VTR_HOOK_MEMBER(commGameCmdServices(), chatMessage))
            chat(localizedPrintf("NoArenaServer"), kArenaChatTypeNotice, kArenaNoServerChatSeconds, 0, nullptr);
        return;
    }
    // A set bit replaces the list; a clear one appends to the events already held, so a long list
    // can come in several packets.
    if (pktGetBits(packet, 1) == 1) emptyKiosk();
    // Each event flagged to follow must have at least a summary's bits behind its flag.
    while (!pktEnd(packet) && pktGetBits(packet, 1) == 1 && arenaCappedCount(packet, 1, kArenaSummaryMinBits)) {
        ArenaEvent* e = ArenaEventCreate();
        arenaEventReceiveFull(packet, e);
        eaPush(&g_arena.kiosk, e);
    }
    arenaWindowListRebuild();
}

void arenaReceiveEventList(Packet* packet, int) {
    const uint32_t sent = pktGetBitsPack(packet, 1);
    conPrintf("You belong to %i events\n", int(sent));
    // The console line above reports the number as sent, while the loop runs only to the capped
    // count, so a huge number in a short packet cannot make it create events without data behind
    // them.
    const uint32_t count = arenaCappedCount(packet, sent, kArenaSummaryMinBits);
    char* text = nullptr;
    estrCreateWithCapacity(&text, kArenaCompassTextCapacity);
    for (uint32_t i = 0; i < count; ++i) {
        ArenaEvent* e = ArenaEventCreate();
        arenaEventReceiveFull(packet, e);
        arenaEventDumpText(e, &text, arenaServerNow());
        // The text goes through "%s" because it holds event data, where a percent sign must not be
        // read as a format.
        conPrintf("%s", text);
        ArenaEventDestroy(e);
    }
    estrDestroy(&text);
}

void arenaReceiveEventUpdate(Packet* packet, int) {
    ArenaEvent* e = currentEvent();
    ArenaEvent* edit = arenaEditEvent();
    const uint32_t present = pktGetBits(packet, 1);
    // After a failed read the presence bit means nothing. Returning here keeps a cut-off packet
    // from being taken for "no event" and wiping the current one.
    if (packet->stream.errorFlags) return;
    if (present != 1) {
        arenaEventClear(e);
        e->eventId = 0;
        e->uniqueId = 0;
        closeWindow(kArenaWindowCreate);
        closeWindow(kArenaWindowOptions);
        // Only the ids of the edit event are reset; the settings chosen in it stay for the next
        // creation.
        edit->eventId = 0;
        edit->uniqueId = 0;
        return;
    }
    // Two packed values are read and dropped, since the event's own data starts only after them.
    pktGetBitsPack(packet, 1);
    pktGetBitsPack(packet, 1);
    arenaEventReceiveFull(packet, e);

    const Entity* player = entPlayerPtr();
    // Windows move only for the player whose request caused this update. Other members get the new
    // data and the chat line without having windows opened or closed on them.
    if (player && e->lastRequesterId == player->dbId) {
        switch (e->lastRequestCommand) {
            case kArenaRequestCreate:
            case kArenaRequestJoin:
                // Create and join lead to the creation window only during negotiation, while an
                // edit does so in every phase but the scheduled one.
                if (e->phase == kArenaPhaseNegotiating) toCreationWindow();
                break;
            case kArenaRequestEdit:
                if (e->phase != kArenaPhaseScheduled) toCreationWindow();
                break;
            case kArenaRequestDrop:
                closeWindow(kArenaWindowCreate);
                closeWindow(kArenaWindowOptions);
                break;
            default: break;
        }
    }
    if (e->lastRequesterName[0]) {
        if (e->lastRequestCommand == kArenaRequestJoin || e->lastRequestCommand == kArenaRequestEdit)
            addMemberLine("ArenaMemberJoined", e->lastRequesterName);
        else if (e->lastRequestCommand == kArenaRequestDrop)
            addMemberLine("ArenaMemberLeft", e->lastRequesterName);
    }
    if (e->lastRequestCommand == kArenaRequestCreate) {
        // The order matters: the creator's settings go from edit into the server's event first,
        // then the whole event goes back into edit. Copying back first would overwrite the choices
        // with the server's copy. The merged result is then sent to the server.
        copyCreatorSettings(e, edit);
        arenaEventCopy(edit, e);
        arenaWindowCreateRefresh();
        uiNet_sendArenaCreatorUpdate(&arenaEventSendBody, edit);
    } else {
        arenaEventCopy(edit, e);
        arenaWindowCreateRefresh();
    }
}

// No field is read; the arrival of the message is enough. The button stays on until
// arenaClearState.
void arenaReceiveTrayDisable(Packet*, int) { g_arena.showScoreButton = true; }

void arenaReceiveKioskSetOpen(Packet* packet, int) {
    if (pktGetBits(packet, 1) != 1) {
        closeWindow(kArenaWindowList);
        return;
    }
    // Two bits are read and not used.
    pktGetBits(packet, 2);
    openWindow(kArenaWindowList);
    const int tabData = arenaWindowListTabData();
    arenaWindowListSelectTab(tabData);
    arenaRequestKiosk(arenaWindowListFilter(), arenaWindowListTabData());
    arenaWindowListResetState();
}

void arenaReceiveRankings(Packet* packet, int) {
    ArenaRankingTable* table = ArenaRankingTableCreate();
    arenaRankingTableReceive(packet, table);
    // The table lives only within this call, so the window has to take what it needs before this
    // returns.
    arenaWindowResultSetTable(table);
    ArenaRankingTableDestroy(table);
}

void arenaReceiveStartCount(Packet* packet, int) {
    const int seconds = int(pktGetBitsPack(packet, 1));
    // Zero seconds or a failed read starts no countdown.
    if (seconds && !packet->stream.errorFlags) arenaStartCountdown(seconds);
}

void arenaReceiveEventTimer(Packet* packet, int) {
    g_arena.inEvent = true;
    // The old text goes first, so a message without a string leaves no status text behind.
    estrDestroy(&g_arena.compassText);
    const char* text = pktGetString(packet);
    if (text) {
        estrCreateWithCapacity(&g_arena.compassText, kArenaCompassTextCapacity);
        estrCopyCString(&g_arena.compassText, text);
    }
    const uint32_t a = pktGetBitsAuto(packet);
    const uint32_t b = pktGetBitsAuto(packet);
    const uint32_t c = pktGetBitsAuto(packet);
    // The first value is the seconds left, turned into an absolute time: 300 received at server
    // time 1000 gives an end time of 1300.
    g_arena.endTime = arenaServerNow() + a;
    g_arena.periodOffset = int32_t(b);
    g_arena.period = int32_t(c);
    g_arena.showScoreButton = true;
}

void arenaReceiveVictoryInfo(Packet* packet, int) {
    for (int32_t& v : g_arena.victory) v = int32_t(pktGetBitsPack(packet, 1));
    // The first two counters are raised to 0 when negative; the third is kept as received.
    for (int i = 0; i < 2; ++i)
        if (g_arena.victory[i] < 0) g_arena.victory[i] = 0;
}

void arenaReceiveLeaveChoice(Packet* packet, int) {
    const bool inEvent = pktGetBits(packet, 1) == 1;
    const int32_t offer = int32_t(pktGetBitsPack(packet, 1));
    // Checked before the id is stored, so a damaged packet cannot replace the offer that a dialog
    // still on screen would answer.
    if (packet->stream.errorFlags) return;
    if (offer == g_arena.teleportOfferId) return;  // already shown
    // Stored before the dialog is queued, because arenaRequestTeleport sends this id on Yes. It
    // starts at 0, so an offer numbered 0 shows nothing in a fresh process.
    g_arena.teleportOfferId = offer;
    MapDialog dialog{};
    dialog.kind = kMapDialogYesNo;
    dialog.button = "TeleportYes";
    dialog.onYes = &leaveChoiceAnswer;
    const Entity* player = entPlayerPtr();
    if (inEvent) {
        dialog.text = localizedPrintf("DropAndTeleport");
        dialog.secondButton = "StayCurrentEvent";
    } else {
        dialog.text = localizedPrintf(player && player->taskforce ? "TeleportToArenaTaskforce" : "TeleportToArena");
        dialog.secondButton = "DropEventNow";
    }
    gcmdQueueDialog(dialog);
}

void arenaReceiveEventForEdit(Packet* packet, int) {
    arenaEventReceiveFull(packet, currentEvent());
    toCreationWindow();
}

void arenaOpenRankings(Packet*, int) {
    // Stays set until arenaClearState, and arenaPlayResultSound keeps playing as long as it is.
    g_arena.resultsPending = true;
    openWindow(kArenaWindowResult);
}

// ---- Client commands

void arenaRequestKiosk(int filter, int tabData) {
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, CLIENTINP_ARENA_REQKIOSK);
    pktSendBitsPack(packet, 1, uint32_t(filter));
    pktSendBitsPack(packet, 1, uint32_t(tabData));
    // Emptied at once, so a reply that appends does not add to events fetched under the previous
    // filter.
    emptyKiosk();
    arenaWindowListRebuild();
}

void arenaRequestKioskFromWindow() { arenaRequestKiosk(arenaWindowListFilter(), arenaWindowListTabData()); }

void arenaRequestTeleport() {
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, CLIENTINP_ARENA_REQ_TELEPORT);
    pktSendBitsPack(packet, 1, uint32_t(g_arena.teleportOfferId));
}

// ---- State and queries

ArenaEvent*** arenaGetKioskEvents() { return &g_arena.kiosk; }
ArenaEvent* arenaCurrentEvent() { return g_arena.current; }

ArenaEvent* arenaEditEvent() {
    if (!g_arena.edit) g_arena.edit = ArenaEventCreate();
    return g_arena.edit;
}

// The map's own rule (kept by the connection on the server's side) reaches the client through
// no message yet: only the event's gladiator rule counts.
bool arenaEventRuleActive() { return g_arena.inEvent && g_arena.current && g_arena.current->useGladiators; }

bool arenaIsInEvent() { return g_arena.inEvent; }
// An event id of 0 means no event, which is how arenaReceiveEventUpdate leaves the object when the
// server reports none.
bool arenaHasCurrentEvent() { return g_arena.current && g_arena.current->eventId != 0; }
bool arenaHasVictoryCounters() { return g_arena.victory[0] != 0 || g_arena.victory[2] != 0; }
const int32_t* arenaVictoryInfo() { return g_arena.victory; }
const char* arenaCompassGetText() { return g_arena.compassText; }
bool arenaShowScoreButton() { return g_arena.showScoreButton; }
bool arenaResultsPending() { return g_arena.resultsPending; }
int32_t arenaTeleportOfferId() { return g_arena.teleportOfferId; }
uint32_t arenaEndTime() { return g_arena.endTime; }
int32_t arenaPeriod() { return g_arena.period; }
int32_t arenaPeriodOffset() { return g_arena.periodOffset; }
const ArenaCountdown& arenaCountdown() { return g_arena.countdown; }

void arenaStartCountdown(int seconds) {
    ArenaCountdown& c = g_arena.countdown;
    c.running = true;
    (void)timerCpuSpeed();  // the tick rate is known before the first tick is read
    c.startTicks = uint32_t(timerCpuTicksScaled64());
    c.total = seconds;
    c.left = seconds;
}

// Reading the text can also start the countdown. The buffer is shared by all calls,
// arenaCompassCountdown included, so the text holds only until the next one.
const char* arenaTimerText() {
    static char text[kArenaTimeTextSize];
    text[0] = 0;
    const uint32_t now = arenaServerNow();
    if (g_arena.endTime && g_arena.endTime > now) {
        const uint32_t left = g_arena.endTime - now;
        // With the end at 1025 this starts at server time 1000, with 25 left. The running test
        // keeps later calls from restarting it.
        if (left <= uint32_t(kArenaCountdownFrom) && !g_arena.countdown.running) arenaStartCountdown(int(left));
        return timeText(int(left & 0x7fffffffu), text);
    }
    // With no time left, the first counter that is not zero is shown, the earlier one winning.
    if (g_arena.victory[0]) std::snprintf(text, sizeof text, "%d", g_arena.victory[0]);
    else if (g_arena.victory[1]) std::snprintf(text, sizeof text, "%d", g_arena.victory[1]);
    return text;
}

const char* arenaPeriodText() {
    static char text[kArenaTimeTextSize];
    text[0] = 0;
    if (!g_arena.period || !g_arena.endTime) return text;
    const uint32_t period = uint32_t(g_arena.period);
    // The period began at endTime less the offset, so this is the time since then. With end 1000,
    // offset 10, period 60 and now 1025, 35 seconds have passed and 25 remain. Exactly on a
    // boundary the full period is shown, not 0.
    const uint32_t since = uint32_t(g_arena.periodOffset) + arenaServerNow() - g_arena.endTime;
    return timeText(int((period - since % period) & 0x7fffffffu), text);
}

void arenaPrintKioskEvents() {
    conPrintf("events:\n");
    for (int i = 0; i < eaSize(&g_arena.kiosk); ++i)
        conPrintf("\t%i %s\n", g_arena.kiosk[i]->eventId, g_arena.kiosk[i]->description);
    conPrintf("--end--\n");
}

// Drops what belongs to the running event. The kiosk list, the current and edit events and the
// last teleport offer's id stay.
void arenaClearState() {
    g_arena.resultsPending = false;
    estrDestroy(&g_arena.compassText);
    g_arena.endTime = 0;
    g_arena.periodOffset = 0;
    g_arena.period = 0;
    g_arena.inEvent = false;
    for (int32_t& v : g_arena.victory) v = 0;
    g_arena.showScoreButton = false;
    arenaWindowJoinClearPending();
}

void arenaPlayResultSound() {
    if (!g_arena.resultsPending) return;
    // At the world origin: inner radius 100, dropped beyond 100,000, full volume, flags 5 (4: no
    // further test of the position against the listener).
    constexpr int kSoundId = 100000;
    constexpr int kParameters[5] = {100, 100000, 1, 1, 5};
    if (const auto play = VTR_HOOK_MEMBER(commGameCmdServices(), playSpatial)) play("stats_loop", kSoundId, kParameters);
}

const char* arenaCompassCountdown() {
    const char* text = arenaTimerText();
    return text[0] ? text : nullptr;
}

bool arenaDeathWindowEvent(bool* respawnRule, int* period, uint32_t* start) {
    if (respawnRule) *respawnRule = arenaHasVictoryCounters();
    if (period) *period = g_arena.period;
    // An end time of 0 means no timer, so the start is 0 too instead of a wrapped difference. Each
    // output may be null, and those given are filled even when the answer is false.
    if (start) *start = g_arena.endTime ? g_arena.endTime - uint32_t(g_arena.periodOffset) : 0;
    return g_arena.inEvent;
}

void arenaClientResetForTests() {
    // The owned objects are freed before the assignment below, which merely overwrites the
    // pointers.
    emptyKiosk();
    ArenaEventDestroy(g_arena.current);
    ArenaEventDestroy(g_arena.edit);
    estrDestroy(&g_arena.compassText);
    g_arena = ArenaState{};
}
