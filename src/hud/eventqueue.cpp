// The event queue's state, its client and server commands and the queue dialog's model.
#include "hud/eventqueue.h"
#include "core/standin.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/cmdparse.h"
#include "app/services.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "font/smfutil.h"
#include "hud/cmdline.h"
#include "hud/contextmenus.h"
#include "hud/targeting.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/groups.h"
#include "protocol/mapcmds.h"
#include "protocol/playercmds.h"
#include "system/timing.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "world/worldreceive.h"

namespace {

constexpr int kInterfaceSoundOwner = 100001;
// Indexed by category number, so the order here must match the categories the server sends with
// its events.
const char* const kCategoryRowNames[kEventCategoryCount] = {
    "FirstAvailableTrialStr", "FirstAvailableIncarnateTrialStr", "FirstAvailableHolidayTrialStr",
    "FirstAvailableTaskforceContactStr"};

// The one state behind the queue. Client commands send packets and start the action block, server
// handlers fill in the list, the status and the pending offer, and the windows read the result
// through eventQueue().
EventQueueState g_q;

uint32_t now() { return timerSecondsSince2000(); }

// Starts a client command by writing its number, and returns the packet for the arguments to
// follow in the order the server reads them. It is null when there is no packet to write to, so
// callers with arguments test it first.
Packet* input(int command) {
    Packet* p = commInputPacket();
    if (p) pktSendBitsPack(p, 1, uint32_t(command));
    return p;
}

// Rebuilds the shortcut rows, which are not part of the server's list. Their listIndex stays at
// its default, and turnstileToggleRow tells a shortcut from an event by a listIndex of 0; real
// events start at 1.
void resetRows() {
    g_q.anyRow = TurnstileEvent{};
    g_q.anyRow.name = "FirstAvailableStr";
    g_q.anyRow.category = -1;
    for (int c = 0; c < kEventCategoryCount; ++c) {
        g_q.categoryRows[c] = TurnstileEvent{};
        g_q.categoryRows[c].name = kCategoryRowNames[c];
        g_q.categoryRows[c].category = c;
    }
}

// An empty category answers false, so its row is not shown as selected merely because nothing in
// it is unselected.
bool categoryAllSelected(int category) {
    bool any = false;
    for (const TurnstileEvent& e : g_q.events) {
        if (e.category != category) continue;
        any = true;
        if (!e.selected) return false;
    }
    return any;
}

// Derives the shortcut rows from the events. As an empty category counts as unselected, the row
// for everything is set only when each category has events and all of them are selected.
void selectRowsFromEvents() {
    bool all = true;
    for (int c = 0; c < kEventCategoryCount; ++c) {
        g_q.categoryRows[c].selected = categoryAllSelected(c);
        all = all && g_q.categoryRows[c].selected;
    }
    g_q.anyRow.selected = all;
}

void playSound(const char* name) { uiHookCall<&UiSoundHooks::playSpatial>(uiSoundHooks(), name, kInterfaceSoundOwner); }

// Console text to the map server, at the mouse position.
void serverCommand(const char* line) { cmdParseDefault(line); }

// The command carries the first id, the answer and then the second id: ids 12 and 34 accepted give
// "12 1 34". The ids are read when the button is pressed, from what turnstileReceiveJoinLeader
// stored.
void inviteAnswer(bool yes) {
    char line[96];
    std::snprintf(line, sizeof line, "turnstile_invite_player_accept %i %i %i", g_q.inviteIds[0], yes ? 1 : 0,
                  g_q.inviteIds[1]);
    serverCommand(line);
}

void messageBox(const char* text) {
    dialogStd(DIALOG_OK, 0, 0, text, nullptr, nullptr, nullptr, nullptr, DLGFLAG_GAME_ONLY, nullptr, nullptr, 0, 0, 0,
              nullptr);
}

// The text comes in already localized and is flagged literal, whereas messageBox passes a message
// key and leaves the flag out.
void yesNo(const char* text, DialogCallback yes, DialogCallback no) {
    dialogStd(DIALOG_YES_NO, 0, 0, text, nullptr, yes, nullptr, no, DLGFLAG_GAME_ONLY | DLGFLAG_LITERAL_TEXT, nullptr,
              nullptr, 0, 0, 0, nullptr);
}

void answerReady(const char* text) { turnstileAnswerReady(text); }

}  // namespace

EventQueueState& eventQueue() { return g_q; }

// ---- Client commands

void turnstileRequestEventList() {
    // A request that comes too soon sends nothing and only marks the list as due. The second held
    // in nextListRequest itself still counts as too soon.
    if (g_q.nextListRequest >= now()) {
        g_q.listState = EventListState::Due;
        return;
    }
    input(CLIENTINP_REQUEST_EVENT_LIST);
    g_q.nextListRequest = now() + kEventListSpacing;
    g_q.listState = EventListState::Requested;
}

void turnstileSendQueue(const int* positions, int count) {
    // The blocked second is inclusive, and an empty selection sends nothing and starts no block.
    if (now() <= g_q.actionBlockedUntil || count <= 0) return;
    if (Packet* p = input(CLIENTINP_QUEUE_FOR_EVENTS)) {
        // The two options travel as single bits, the low one first, followed by the count and the
        // zero-based positions.
        pktSendBits(p, 1, g_q.queueOptions & 1);
        pktSendBits(p, 1, (g_q.queueOptions >> 1) & 1);
        pktSendBitsAuto(p, uint32_t(count));
        for (int i = 0; i < count; ++i) pktSendBitsAuto(p, uint32_t(positions[i]));
    }
    // Holds back further actions until the time runs out or a status message from the server sets
    // it back to 0.
    g_q.actionBlockedUntil = now() + kEventActionBlock;
}

// Leaving is not held back by the action block, unlike queueing and rejoining, but it starts a new
// one for them.
void turnstileLeaveQueue() {
    input(CLIENTINP_REMOVE_FROM_QUEUE);
    g_q.actionBlockedUntil = now() + kEventActionBlock;
    g_q.waitingToStart = false;
}

void turnstileRequestRejoin(bool rejoin) {
    if (now() <= g_q.actionBlockedUntil) return;
    if (Packet* p = input(CLIENTINP_REQUEST_REJOIN_INSTANCE)) pktSendBits(p, 1, rejoin ? 1 : 0);
    g_q.actionBlockedUntil = now() + kEventActionBlock;
}

// An offer is answered once: the flag is cleared here, so a second call sends nothing and returns
// false. "yes" and "accept" in either case and "1" accept; other text, or null, declines. The
// event id sent back is the one from the latest offer.
bool turnstileSendAccept(const char* text) {
    if (!g_q.awaitingAnswer) return false;
    const bool accepted = text && (!strcasecmp(text, "yes") || !strcasecmp(text, "accept") || !strcmp(text, "1"));
    if (Packet* p = input(CLIENTINP_EVENT_RESPONSE)) {
        pktSendBits(p, 1, accepted ? 1 : 0);
        pktSendBits(p, 32, g_q.readyEventId);
    }
    g_q.awaitingAnswer = false;
    return accepted;
}

// Used by the dialog's buttons. Besides sending the answer it updates the local state: a refusal
// drops the queued flag and lifts the action block, while an acceptance marks the start as awaited
// and blocks actions for kEventAcceptBlock.
void turnstileAnswerReady(const char* text) {
    const bool accepted = turnstileSendAccept(text);
    g_q.queued = accepted;
    g_q.actionBlockedUntil = 0;
    if (accepted) {
        g_q.waitingToStart = true;
        g_q.actionBlockedUntil = now() + kEventAcceptBlock;
    }
}

// Takes one-based event numbers separated by blanks and turns them into zero-based positions. "3 x
// 5" gives 2 and 4, because a word that is not a number reads as 0 and is skipped. A negative
// number stands for the whole list and ends the reading.
void turnstileQueueForEvents(const char* text) {
    std::vector<int> positions;
    if (!text) text = "";
    int words = 0;
    for (const char* c = text; *c && words < kEventQueueWordsMax;) {
        while (*c == ' ' || *c == '\t') ++c;
        if (!*c) break;
        // Skipped words count towards the limit too.
        ++words;
        // A number past the int range counts as its end (atoi's overflow is undefined).
        const long long n = std::clamp<long long>(std::strtoll(c, nullptr, 10), INT_MIN, INT_MAX);
        while (*c && *c != ' ' && *c != '\t') ++c;
        if (n > 0) {
            // Every position the text names is kept: the list grows rather than overrunning.
            positions.push_back(int(n - 1));
        } else if (n < 0) {
            // Numbers read earlier are dropped, since the whole list already contains them and
            // they would be sent twice. The loop runs from the last event to the first, testing i
            // before lowering it so that the unsigned index is not used below zero.
            positions.clear();
            for (size_t i = g_q.events.size(); i-- > 0;) positions.push_back(g_q.events[i].listIndex - 1);
            break;
        }
    }
    turnstileSendQueue(positions.data(), int(positions.size()));
}

// Prefers the targeted entity's name and falls back on the name stored for a target without an
// entity. With neither, the player gets a chat message and no command is run.
void turnstileVoteKickTarget() {
    const TargetSelection& sel = targetSelection();
    const char* name = sel.target ? sel.target->name : sel.targetDbName[0] ? sel.targetDbName : nullptr;
    if (!name) {
        VTR_CALL_HOOK(svcChat(), systemMessage, localizedPrintf("NoTargetError"), 15);
        return;
    }
    // The name stands quoted; one that would add commands of its own is refused.
    cmdLineRun("tut_votekick", {name});
}

// ---- Server commands

void turnstileReceiveEventList(Packet* p, int) {
    const float overall = pktGetF32(p);
    const uint32_t count = pktGetBitsAuto(p);
    std::vector<TurnstileEvent> list;
    size_t from = 0;  // the old list is searched forward from the previous match
    // The error flag is tested on each pass, so a count larger than the data ends the loop once
    // reading fails.
    for (uint32_t i = 0; i < count && !p->stream.errorFlags; ++i) {
        // A 0 bit is a place in the server's list with no event to show. It still advances i, so
        // flags 1, 0, 1 give the list indices 1 and 3, and the positions sent back later still
        // match the server's.
        if (!pktGetBits(p, 1)) continue;
        TurnstileEvent e;
        e.name = pktGetString(p);
        if (e.name.size() > size_t(kEventNameMax)) e.name.resize(size_t(kEventNameMax));
        e.category = int(pktGetBitsAuto(p));
        e.waitTime = pktGetF32(p);
        e.available = pktGetBits(p, 1) != 0;
        e.weekly = pktGetBits(p, 1) != 0;
        // Capped one below the int limit so that adding 1 cannot overflow.
        e.listIndex = int(std::min<uint32_t>(i, uint32_t(INT32_MAX - 1))) + 1;
        // Entries past the limit are read in full before being dropped, otherwise the following
        // fields would be read from the wrong place.
        if (p->stream.errorFlags || int(list.size()) >= kEventListMax) continue;
        // Carries the player's selection over to the new list, matching by list index. Both lists
        // are in rising order, so the search can go on from the last match; an index that is not
        // found leaves the starting point where it was.
        for (size_t j = from; j < g_q.events.size(); ++j) {
            if (g_q.events[j].listIndex != e.listIndex) continue;
            e.selected = g_q.events[j].selected;
            from = j + 1;
            break;
        }
        list.push_back(std::move(e));
    }
    if (p->stream.errorFlags) return;  // a list cut short keeps the old one
    g_q.events = std::move(list);
    ++g_q.listSerial;
    // Must come before the wait times and availability are set below, as it replaces the rows
    // whole.
    resetRows();
    bool allAvailable = true;
    // A category row is available only if each of its events is. That lets turnstileToggleRow
    // select a whole category without testing its events one by one.
    for (int c = 0; c < kEventCategoryCount; ++c) {
        TurnstileEvent& row = g_q.categoryRows[c];
        row.waitTime = overall;
        row.available = true;
        for (const TurnstileEvent& e : g_q.events)
            if (e.category == c && !e.available) row.available = false;
    }
    for (const TurnstileEvent& e : g_q.events) allAvailable = allAvailable && e.available;
    g_q.anyRow.waitTime = overall;
    g_q.anyRow.available = allAvailable;
    g_q.listState = EventListState::Received;
}

// The wait and the positions follow only when the queued bit is set. The selection is changed only
// after the error check, so a message cut short leaves it alone.
void turnstileReceiveQueueStatus(Packet* p, int) {
    const bool queued = pktGetBits(p, 1) != 0;
    std::vector<int> positions;
    if (queued) {
        g_q.queueWait = pktGetF32(p);
        const uint32_t count = pktGetBitsAuto(p);
        for (uint32_t i = 0; i < count && !p->stream.errorFlags; ++i) {
            const int pos = int(pktGetBitsAuto(p));
            // Positions past the limit are still read, to stay in step with the packet, but are
            // not kept.
            if (int(positions.size()) < kEventQueuePositionsMax) positions.push_back(pos);
        }
    }
    if (p->stream.errorFlags) return;
    g_q.queued = queued;
    g_q.actionBlockedUntil = 0;
    // The shortcut rows are cleared in either case. When not queued, the events keep their
    // selection unless they have become unavailable, so the player can queue again with the same
    // choice.
    g_q.anyRow.selected = 0;
    for (TurnstileEvent& row : g_q.categoryRows) row.selected = 0;
    for (TurnstileEvent& e : g_q.events)
        if (!e.available) e.selected = 0;
    if (!queued) return;
    // Positions are zero-based and list indices one-based: position 2 selects the event with index
    // 3. Nothing here deselects an available event that is absent from the positions.
    for (TurnstileEvent& e : g_q.events)
        if (std::find(positions.begin(), positions.end(), e.listIndex - 1) != positions.end()) e.selected = 1;
    selectRowsFromEvents();
}

void turnstileReceiveEventReady(Packet* p, int) {
    std::string name = pktGetString(p);
    const bool inProgress = pktGetBits(p, 1) != 0;
    const int count = int(pktGetBitsAuto(p));
    const uint32_t id = pktGetBits(p, 32);
    if (p->stream.errorFlags) return;
    if (name.size() > size_t(kEventReadyNameMax)) name.resize(size_t(kEventReadyNameMax));
    g_q.readyEventName = name;
    g_q.readyInProgress = inProgress;
    g_q.readyCount = count;
    g_q.readyEventId = id;
    // Set before the dialog goes up, because turnstileSendAccept ignores any answer while it is
    // false.
    g_q.awaitingAnswer = true;
    // Tells the server at once that the offer arrived. The player's own answer goes out later as a
    // separate command with the same id.
    if (Packet* out = input(CLIENTINP_EVENT_READY_ACK)) pktSendBits(out, 32, id);
    playSound("IT_Ready_01");
    // The dialog's texts are markup: the server's name goes in as text.
    const std::string event = smfEscapeForDisplay(localizedPrintf(("LFG_Mission_" + name).c_str()));
    const std::string title = localizedPrintf(inProgress ? "LFGNeedsAssistance" : "LFGEventReady", event.c_str());
    const std::string text = localizedPrintf(inProgress ? "LFGEventInProgress" : "LFGEventNotStarted", count);
    // Both buttons call the same function and differ only in the word they pass, which
    // turnstileSendAccept reads. Replacing is on, so a new offer takes over a dialog already
    // showing.
    turnstileShowDialog(title.c_str(), text.c_str(), nullptr, kEventReadySeconds, "EnterEventStr",
                        inProgress ? "DeclineAndWaitStr" : "LeaveQueueStr", &answerReady, "accept", &answerReady,
                        "decline", true);
}

void turnstileReceiveAcceptStatus(Packet* p, int) {
    const int accepted = int(pktGetBitsAuto(p));
    const int declined = int(pktGetBitsAuto(p));
    const int needed = int(pktGetBitsAuto(p));
    if (p->stream.errorFlags) return;
    std::string text = localizedPrintf("TSAcceptedWaitingString", accepted, needed);
    // No refusals add nothing, one uses a text without a number, and more than one uses a text
    // with the count.
    if (declined == 1) text += localizedPrintf("TSDeclinedCountSingleString");
    else if (declined > 1) text += localizedPrintf("TSDeclinedCountString", declined);
    text += localizedPrintf("TSAdditionalStartInfoString");
    // An offer still waiting for its answer stays on screen with its buttons.
    turnstileShowDialog(nullptr, localizedPrintf("TSAcceptedWaitingToEnterEvent"), text.c_str(), 0, "", "", nullptr,
                        nullptr, nullptr, nullptr, !g_q.awaitingAnswer);
}

void turnstileReceiveStartStatus(Packet* p, int) {
    const bool started = pktGetBits(p, 1) != 0;
    const bool second = pktGetBits(p, 1) != 0;
    if (p->stream.errorFlags) return;
    turnstileCloseDialog();
    // The second bit changes meaning with the first. On a failed start it tells whether the player
    // was removed from the queue or put back in it; on a successful one it leaves waitingToStart
    // as it was.
    if (!started) {
        g_q.waitingToStart = false;
        messageBox(second ? "EventFailedStartRemoved" : "EventFailedStartReadded");
    } else if (!second) {
        g_q.waitingToStart = false;
    }
}

void turnstileReceiveEventStatus(Packet* p, int) {
    // Read into a local array first, so a message cut short leaves the stored status untouched.
    // The first value is packed and the other four are full 32-bit numbers.
    int values[5];
    values[0] = int(pktGetBitsAuto(p));
    for (int i = 1; i < 5; ++i) values[i] = int(pktGetBits(p, 32));
    if (!p->stream.errorFlags) std::copy(std::begin(values), std::end(values), g_q.eventStatus);
}

void turnstileReceiveJoinLeader(Packet* p, int) {
    const std::string leader = pktGetString(p);
    const std::string event = pktGetString(p);
    const int a = int(pktGetBitsAuto(p)), b = int(pktGetBitsAuto(p));
    if (p->stream.errorFlags) return;
    // Stored in the shared state because the dialog callbacks capture nothing and have to find the
    // ids there.
    g_q.inviteIds[0] = a;
    g_q.inviteIds[1] = b;
    const std::string eventName = localizedPrintf(("LFG_Mission_" + event).c_str());
    const std::string text = localizedPrintf("IncarnateTrialJoinLeader", leader.c_str(), eventName.c_str());
    yesNo(text.c_str(), [](void*) { inviteAnswer(true); }, [](void*) { inviteAnswer(false); });
}

// The values are taken only while there is a player with a player record. They replace the queued
// flag and lift the action block, as turnstileReceiveQueueStatus does.
void turnstileReceiveTurnstileStatus(Packet* p, int) {
    const int queued = int(pktGetBitsAuto(p));
    const int instance = int(pktGetBitsAuto(p));
    const int mission = int(pktGetBitsAuto(p));
    Entity* me = entPlayerPtr();
    if (p->stream.errorFlags || !me || !me->pl) return;
    g_q.lastEventInstance = instance;
    g_q.lastEventMission = mission;
    g_q.queued = queued != 0;
    g_q.actionBlockedUntil = 0;
}

void turnstileReceiveVoteKick(Packet* p, int) {
    const int dbId = int(pktGetBitsAuto(p));
    Entity* me = entPlayerPtr();
    if (p->stream.errorFlags || !me) return;
    // A player who is the subject of the vote is only informed, and pressing OK sends the opinion
    // 0.
    if (dbId == me->dbId) {
        dialogStd(DIALOG_OK, 0, 0, "TUTVoteKickSelf", nullptr, [](void*) { serverCommand("tut_votekick_opinion 0"); },
                  nullptr, nullptr, DLGFLAG_GAME_ONLY, nullptr, nullptr, 0, 0, 0, nullptr);
        return;
    }
    const League* l = me->league;
    if (!l) return;
    // The count is capped at the size of the member arrays. The question needs the member's name,
    // so an id not found in the league raises no dialog.
    for (int i = 0; i < std::min(l->memberCount, kLeagueMembersMax); ++i) {
        if (l->memberIds[i] != dbId) continue;
        yesNo(localizedPrintf("TUTVoteKickOpinion", l->memberNames[i]),
              [](void*) { serverCommand("tut_votekick_opinion 1"); },
              [](void*) { serverCommand("tut_votekick_opinion 0"); });
        return;
    }
}

void turnstileReceiveForceQueue(Packet* p, int) {
    const std::string name = pktGetString(p);
    if (p->stream.errorFlags) return;
    // Opens the queue window and leaves the event's name in the state, without queueing for
    // anything itself.
    windowSetMode(kWdwEventQueue, kWdwGrowing);
    g_q.forcedEventName = name;
}

// ---- The dialog

void turnstileShowDialog(const char* title, const char* first, const char* second, int seconds,
                         const char* acceptLabel, const char* declineLabel, EventDialogAction accept,
                         const char* acceptArg, EventDialogAction decline, const char* declineArg, bool replace) {
    EventDialog& d = g_q.dialog;
    const int mode = windowGetMode(kWdwEventDialog);
    // The dialog counts as showing if either its model or its window says so. Without replace, it
    // then keeps its present text and buttons.
    const bool showing = d.open || mode == kWdwOpen || mode == kWdwGrowing;
    if (!replace && showing) return;
    // The flags keep a missing text apart from an empty one. Title and texts must come already
    // localized, while the button labels are message keys looked up below.
    d.hasTitle = title != nullptr;
    d.title = title ? title : "";
    d.hasFirst = first != nullptr;
    d.first = first ? first : "";
    d.hasSecond = second != nullptr;
    d.second = second ? second : "";
    // Zero seconds means no deadline, stored as 0 and not as the present time.
    d.deadline = seconds ? now() + uint32_t(seconds) : 0;
    d.shownSecond = 0;
    d.acceptLabel = acceptLabel && acceptLabel[0] ? localizedPrintf(acceptLabel) : "";
    d.declineLabel = declineLabel && declineLabel[0] ? localizedPrintf(declineLabel) : "";
    d.accept = accept;
    d.decline = decline;
    d.acceptArg = acceptArg ? acceptArg : "";
    d.declineArg = declineArg ? declineArg : "";
    d.open = true;
    // A window already open or growing is left in its mode, so new content does not replay the
    // opening.
    if (mode != kWdwOpen && mode != kWdwGrowing) windowSetMode(kWdwEventDialog, kWdwGrowing);
}

void turnstileCloseDialog() {
    // Closes the model and the window but leaves awaitingAnswer alone, so an offer can still be
    // answered by the console command.
    g_q.dialog.open = false;
    const int mode = windowGetMode(kWdwEventDialog);
    if (mode == kWdwOpen || mode == kWdwGrowing) windowSetMode(kWdwEventDialog, kWdwShrinking);
}

// ---- Rows

std::vector<TurnstileEvent*> turnstileRowsFor(int category) {
    // The pointers lead into g_q, and those to events become invalid when
    // turnstileReceiveEventList replaces the list, so they must not be kept across it.
    std::vector<TurnstileEvent*> rows;
    int inCategory = 0;
    for (const TurnstileEvent& e : g_q.events) inCategory += e.category == category;
    // The shortcuts appear only where there are at least two events to choose between. The range
    // test also guards the index into categoryRows.
    if (inCategory >= 2 && category >= 0 && category < kEventCategoryCount) {
        rows.push_back(&g_q.anyRow);
        rows.push_back(&g_q.categoryRows[category]);
    }
    for (TurnstileEvent& e : g_q.events)
        if (e.category == category) rows.push_back(&e);
    return rows;
}

void turnstileToggleRow(TurnstileEvent* row) {
    // A shortcut is available only when all the events it covers are, so this one test keeps
    // unavailable events from being selected through it.
    if (!row || !row->available) return;
    row->selected = !row->selected;
    if (row == &g_q.anyRow) {
        for (TurnstileEvent& e : g_q.events) e.selected = row->selected;
        for (TurnstileEvent& c : g_q.categoryRows) c.selected = row->selected;
        return;
    }
    // Cleared first and set again at the end if all category rows turn out selected.
    g_q.anyRow.selected = 0;
    const bool categoryRow = row->listIndex == 0;
    const int c = row->category;
    if (c < 0 || c >= kEventCategoryCount) return;
    if (categoryRow) {
        for (TurnstileEvent& e : g_q.events)
            if (e.category == c) e.selected = row->selected;
    } else {
        // Deselecting one event always takes its category row off. Selecting one puts the row on
        // only if it was the last one left: with two events and one selected, choosing the other
        // sets it.
        g_q.categoryRows[c].selected = 0;
        if (row->selected && categoryAllSelected(c)) g_q.categoryRows[c].selected = 1;
    }
    bool all = true;
    for (const TurnstileEvent& r : g_q.categoryRows) all = all && r.selected;
    if (all) g_q.anyRow.selected = 1;
}

// Gives minutes below an hour and hours with one decimal above. Less than a minute shows as "1",
// zero and negative waits included, and minutes are cut and not rounded: 125 seconds give "2".
std::string turnstileWaitText(int seconds) {
    char out[16];
    if (seconds < 60) return "1";
    if (seconds < 3600) {
        std::snprintf(out, sizeof out, "%d", std::min(seconds / 60, 59));
        return out;
    }
    // A tenth of an hour is 360 seconds, so adding half of that rounds to the nearest tenth. 5400
    // becomes 5580, which is 1 hour and 1980 seconds, or "1.5"; 7100 becomes 7280 and gives "2.0".
    // The 64-bit sum cannot overflow near the int limit.
    const int64_t s = int64_t(seconds) + 180;
    const int64_t hours = s / 3600;
    const int64_t tenths = std::min<int64_t>((s - hours * 3600) / 360, 9);
    std::snprintf(out, sizeof out, "%d.%d", int(hours), int(tenths));
    return out;
}

void eventQueueInstall() {
    commSetGameCmdHandler(SERVER_EVENT_LIST, &turnstileReceiveEventList);
    commSetGameCmdHandler(SERVER_QUEUE_STATUS, &turnstileReceiveQueueStatus);
    commSetGameCmdHandler(SERVER_EVENT_READY, &turnstileReceiveEventReady);
    commSetGameCmdHandler(SERVER_EVENT_READY_ACCEPT, &turnstileReceiveAcceptStatus);
    commSetGameCmdHandler(SERVER_EVENT_START_STATUS, &turnstileReceiveStartStatus);
    commSetGameCmdHandler(SERVER_EVENT_STATUS, &turnstileReceiveEventStatus);
    commSetGameCmdHandler(SERVER_EVENT_JOIN_LEADER, &turnstileReceiveJoinLeader);
    commSetGameCmdHandler(SERVER_UPDATE_TURNSTILE_STATUS, &turnstileReceiveTurnstileStatus);
    commSetGameCmdHandler(SERVER_ENDGAMERAID_VOTE_KICK, &turnstileReceiveVoteKick);
    commSetGameCmdHandler(SERVER_FORCE_QUEUE_FOR_EVENT, &turnstileReceiveForceQueue);
    // Each service table is fetched, changed and set again as a whole, so the entries other owners
    // installed before this call survive.
    PlayerCmdServices s = commPlayerCmdServices();
    s.turnstileRequestEventList = &turnstileRequestEventList;
    s.turnstileQueueForEvents = &turnstileQueueForEvents;
    s.turnstileLeaveQueue = &turnstileLeaveQueue;
    // Wrapped in a lambda to drop the bool result. This path only sends the answer; the queued and
    // waiting flags are left to the server's messages.
    s.turnstileSendAccept = [](const char* text) { turnstileSendAccept(text); };
    commSetPlayerCmdServices(s);
    UiHudHooks h = uiHudHooks();
    h.eventQueueWaiting = [] { return g_q.waitingToStart; };
    uiSetHudHooks(h);
    // An end-game raid map is an event instance: the vote kick shows there, league-making not.
    EntMenuHooks m = entMenuHooks();
    m.eventInstanceState = [] { return worldMapState().mapType == 2 ? 1 : 0; };
    entMenuSetHooks(m);
}

void eventQueueResetForTests() {
    g_q = EventQueueState{};
    // Needed after the blank state, because the shortcut rows carry their names and category
    // numbers as data.
    resetRows();
}
