// What the arena tests share: invented events, the forms written field by field as the server
// writes them (independent of the client's readers), a recording double of the arena windows,
// a recording dialog queue, invented messages, and the fixture that puts it all back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bases/arenaclient.h"
#include "bases/arenanet.h"
#include "bases/arenastruct.h"
#include "bases/arenawindows.h"
#include "core/earray.h"
#include "core/language/msgstore.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/gamecmdwriter.h"
#include "protocol/mapservices.h"
#include "support/packetcopy.h"
#include "ui/uiwindows.h"

namespace arenatest {

using gcw::au;
using gcw::bits;
using gcw::Fields;
using gcw::pack;
using gcw::str;

// ---- Invented events

// A negotiating single-player event with its creator and one open slot.
inline ArenaEvent* veraviriEvent() {
    ArenaEvent* e = ArenaEventCreate();
    // These two ids print as "(41/7)" in the event list, and several tests expect 41 as the
    // event's id.
    e->eventId = 41;
    e->uniqueId = 7;
    e->eventType = kArenaEventFreeform;
    e->teamType = kArenaTeamSingle;
    e->weightClass = 2;
    e->victoryType = kArenaVictoryKills;
    e->victoryValue = 12;
    e->tournamentType = kArenaTournamentNone;
    e->numSides = 2;
    e->maxPlayers = 4;
    e->phase = kArenaPhaseNegotiating;
    e->listed = 1;
    // The same database id that the tests give to their player, so the player is this event's
    // creator.
    e->creatorId = 900;
    e->entryFee = 250;
    arenaCopyText(e->description, kArenaDescriptionSize, "Veraviri Cup");
    arenaCopyText(e->creatorName, kArenaCreatorNameSize, "Tesmavi");
    return e;
}

// The event's list holds the participant, and the returned pointer lets a test fill in further
// fields. A null name is allowed and is written as an absent one.
inline ArenaParticipant* addParticipant(ArenaEvent* e, int dbId, const char* name) {
    ArenaParticipant* p = ArenaParticipantCreate();
    p->dbId = dbId;
    p->name = name ? strdup(name) : nullptr;
    eaPush(&e->participants, p);
    return p;
}

// ---- The forms as the server writes them

inline Fields summaryFields(const ArenaEvent* e, bool detailedFollows) {
    // Order and widths are the wire format, so a field moved or resized here no longer matches the
    // client's reader. A field of 4 bits holds 0 to 15. The last bit tells the reader whether the
    // detailed form follows.
    return {pack(1, uint32_t(e->eventId)), pack(1, uint32_t(e->uniqueId)), bits(4, uint32_t(e->eventType)),
            bits(2, uint32_t(e->teamType)), bits(4, uint32_t(e->weightClass)), pack(3, uint32_t(e->joinStatus)),
            au(uint32_t(e->tournamentType)), bits(4, uint32_t(e->phase)), pack(1, uint32_t(e->round)),
            pack(1, e->startTime), pack(1, uint32_t(e->sanctionRequested)), bits(1, uint32_t(e->scheduled)),
            bits(1, uint32_t(e->sanctioned)), bits(1, uint32_t(e->inviteOnly)), bits(1, uint32_t(e->noObserver)),
            pack(1, uint32_t(e->summaryValue)), pack(1, uint32_t(e->maxPlayers)), pack(1, uint32_t(e->numPlayers)),
            pack(16, uint32_t(e->entryFee)), str(e->description), pack(1, uint32_t(e->creatorId)),
            str(e->creatorName), pack(1, uint32_t(e->creatorValue1)), pack(1, uint32_t(e->creatorValue2)),
            pack(8, uint32_t(e->mapIndex)), bits(1, detailedFollows ? 1 : 0)};
}

inline Fields detailedParticipantFields(const ArenaParticipant* p) {
    // A null name is a lone 0 bit, distinct from an empty string. The archetype has no such bit,
    // so null and empty are written alike. The wanted archetype's bit closes the fixed part, with
    // its string directly after.
    Fields f = {bits(1, p->name ? 1 : 0)};
    if (p->name) f.push_back(str(p->name));
    Fields rest = {pack(1, uint32_t(p->dbId)), str(p->archetype ? p->archetype : ""), pack(1, uint32_t(p->level)),
                   pack(1, uint32_t(p->supergroupId)), bits(1, uint32_t(p->leader)), bits(1, uint32_t(p->extraFlag)),
                   bits(1, uint32_t(p->dropped)), pack(1, uint32_t(p->side)), bits(4, uint32_t(p->wantedSide)),
                   bits(1, p->wantedArchetype ? 1 : 0)};
    f.insert(f.end(), rest.begin(), rest.end());
    if (p->wantedArchetype) f.push_back(str(p->wantedArchetype));
    // Neither array is preceded by a count, so the reader has to know both lengths.
    for (int32_t s : p->seats) f.push_back(pack(1, uint32_t(s)));
    for (int32_t v : p->roundValues) f.push_back(pack(1, uint32_t(v)));
    return f;
}

// The summary with its detailed form.
inline Fields detailedFields(const ArenaEvent* e) {
    Fields f = summaryFields(e, true);
    Fields d = {pack(1, uint32_t(e->lastRequesterId)), pack(1, uint32_t(e->lastRequestCommand)),
                str(e->lastRequesterName), bits(4, uint32_t(e->victoryType)), bits(16, uint32_t(e->victoryValue)),
                bits(1, uint32_t(e->detailFlag)), bits(1, uint32_t(e->listed)), pack(1, e->roundStartTime),
                pack(1, e->nextRoundTime)};
    // One bit per rule, without names or a count: the position in this list is all that identifies
    // a rule.
    for (int32_t rule : {e->verifySanc, e->tacticalStart, e->noEnd, e->noPool, e->noTravel, e->noStealth,
                         e->useGladiators, e->noTravelSuppression, e->noDiminishingReturns, e->noHealDecay})
        d.push_back(bits(1, uint32_t(rule)));
    Fields more = {au(uint32_t(e->inspirationSetting)), bits(1, uint32_t(e->enableTempPowers)),
                   pack(1, uint32_t(e->numSides)), str(e->mapName), str(e->detailText),
                   bits(1, uint32_t(e->hasSanctionProblems))};
    d.insert(d.end(), more.begin(), more.end());
    // The problem strings are present only when the flag just written is 1, and then every slot is
    // written, again without a count.
    if (e->hasSanctionProblems)
        for (const auto& problem : e->sanctionProblems) d.push_back(str(problem));
    // eaSize takes the address of the array pointer, so a local of matching constness is used to
    // reach the list of a const event. The size goes out first, then the elements.
    ArenaParticipant* const* list = e->participants;
    d.push_back(pack(1, uint32_t(eaSize(&list))));
    for (int i = 0; i < eaSize(&list); ++i) {
        Fields p = detailedParticipantFields(list[i]);
        d.insert(d.end(), p.begin(), p.end());
    }
    ArenaSeating* const* seats = e->seating;
    d.push_back(pack(1, uint32_t(eaSize(&seats))));
    for (int i = 0; i < eaSize(&seats); ++i) {
        d.push_back(pack(1, uint32_t(seats[i]->seatMap)));
        d.push_back(pack(1, uint32_t(seats[i]->round)));
        d.push_back(pack(1, uint32_t(seats[i]->winning)));
    }
    // Two bits each, so values run from 0 to 3; these close the detailed form.
    for (int32_t v : e->seatValues) d.push_back(bits(2, uint32_t(v)));
    f.insert(f.end(), d.begin(), d.end());
    return f;
}

// A packet in read mode holding the fields.
inline Packet* received(const Fields& fields) {
    // The fields are written to one packet and copied into a second in read mode. The first is
    // freed here, the second by the caller.
    Packet* w = pktCreate(__FILE__, __LINE__);
    gcw::put(w, fields);
    Packet* r = vtrtest::receivedCopy(w);
    pktFree(w);
    return r;
}

inline uint32_t bitsRead(Packet* p) { return pktReadBitPosition(p); }

// ---- The arena windows, recorded

struct WindowRecord {
    int createRefreshes = 0;
    int listRebuilds = 0;
    // This and tabData are answers given to the client, set by a test beforehand; the other
    // members record what the client did.
    int filter = 1;
    int tabData = 0;
    std::vector<int> tabsSelected;
    int listResets = 0;
    std::vector<std::string> resultNames;  // of the last table handed over
    std::vector<std::string> chatLines;
    int joinClears = 0;
};
inline WindowRecord& windowRecord() {
    // One shared record, since the service lambdas capture nothing and need a fixed place to write
    // to.
    static WindowRecord record;
    return record;
}
inline void installWindowDouble() {
    // Starts from a new record, so counts from an earlier test do not leak in.
    windowRecord() = WindowRecord{};
    ArenaWindowServices s;
    s.createRefresh = [] { ++windowRecord().createRefreshes; };
    s.listRebuild = [] { ++windowRecord().listRebuilds; };
    s.listFilter = [] { return windowRecord().filter; };
    s.listTabData = [] { return windowRecord().tabData; };
    s.listSelectTab = [](int data) { windowRecord().tabsSelected.push_back(data); };
    s.listResetState = [] { ++windowRecord().listResets; };
    s.resultSetTable = [](const ArenaRankingTable* t) {
        // Names are copied as strings because the ranking handler frees its table before the test
        // looks. Each table replaces the names of the one before.
        windowRecord().resultNames.clear();
        for (int i = 0; i < eaSize(&t->entries); ++i)
            windowRecord().resultNames.push_back(t->entries[i]->name ? t->entries[i]->name : "(none)");
    };
    s.chatHistoryAdd = [](const char* line) { windowRecord().chatLines.push_back(line); };
    s.joinClearPending = [] { ++windowRecord().joinClears; };
    arenaSetWindowServices(s);
}

// ---- Dialogs, recorded

struct DialogSeen {
    int kind;
    std::string text, button, secondButton;
    // Kept so that a test can press Yes by calling it.
    void (*onYes)();
};
inline std::vector<DialogSeen>& dialogsSeen() {
    static std::vector<DialogSeen> seen;
    return seen;
}
inline std::vector<std::string>& chatSeen() {
    static std::vector<std::string> seen;
    return seen;
}

class ArenaTest : public ::testing::Test {
protected:
    void SetUp() override {
        packetStartup(0);
        arenaClientResetForTests();
        // Installed after the client's reset, so the record starts at zero whatever that reset
        // did.
        installWindowDouble();
        dialogsSeen().clear();
        MapLinkServices map{};
        map.dialogQueue = [](const MapDialog* d) {
            // A std::string must not be built from null, so absent texts are recorded as empty.
            dialogsSeen().push_back({d->kind, d->text ? d->text : "", d->button ? d->button : "",
                                     d->secondButton ? d->secondButton : "", d->onYes});
        };
        commSetMapServices(map);
        chatSeen().clear();
        GameCmdServices game{};
        game.chatMessage = [](const char* text, int type, float, int, const float*) {
            // The type goes in front of the text, as in "15 The arena is closed", so one
            // comparison checks both.
            chatSeen().push_back(std::to_string(type) + " " + text);
        };
        commSetGameCmdServices(game);
        // Begins a new input packet, so that sent() shows only what the test itself caused.
        commNewInputPacket();
        // Remembered because the main store is global; TearDown puts it back.
        savedStore_ = localizedGetMainStore();
        store_ = msCreate(false);
        initMessageStore(store_, 0, nullptr);
        // Only these four messages exist. Other keys come back unchanged, which is why tests
        // expect texts such as "TeleportYes".
        msLoadFromMemory(store_,
                         "\"ArenaMemberJoined\", \"{Name} joined the event\"\r\n"
                         "\"ArenaMemberLeft\", \"{Name} left the event\"\r\n"
                         "\"TeleportToArena\", \"Go to the arena?\"\r\n"
                         "\"NoArenaServer\", \"The arena is closed\"\r\n");
        // Declares {Name} as a string parameter of the two member messages, the ones whose text
        // has a placeholder to fill.
        msReadTypesFromMemory(store_, "\"ArenaMemberJoined\" {Name, %s}\n\"ArenaMemberLeft\" {Name, %s}\n");
        localizedSetMainStore(store_);
        // Window modes are global too, and the tests compare them after each command, so all four
        // windows start closed.
        for (int id : {kArenaWindowCreate, kArenaWindowList, kArenaWindowResult, kArenaWindowOptions})
            windowSetMode(id, kWdwClosed);
    }
    void TearDown() override {
        // The old store must be back in place before this one is destroyed, or the main store
        // would point at freed memory.
        localizedSetMainStore(savedStore_);
        destroyMessageStore(store_);
        arenaClientResetForTests();
        arenaResetWindowServices();
        commResetMapServices();
        commResetGameCmdServices();
        commNewInputPacket();
        // Dropped before the entities are reset, so the own-player pointer does not refer to an
        // entity that is gone.
        entSetOwnPlayer(nullptr);
        entResetForTests();
    }
    // The player entity with a database id.
    static Entity* player(int dbId) {
        Entity* e = entCreate();
        e->dbId = dbId;
        entSetOwnPlayer(e);
        return e;
    }
    // The client input packet in read mode (the caller frees it).
    static Packet* sent() { return vtrtest::receivedCopy(commInputPacket()); }

    MessageStore* store_ = nullptr;
    MessageStore* savedStore_ = nullptr;
};

}  // namespace arenatest
