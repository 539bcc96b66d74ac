// The seed corpus of the arena readers' fuzz program, written with the client's writers and the
// server's field forms: every seed is read to its last bit by the reader its first byte picks.
// With VTR_ARENA_SEED_DIR set the seeds are also written to its "arena_readers" folder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../../fuzz/arenafuzz.h"
#include "arenafixture.h"
#include "bases/arenastats.h"

using namespace arenatest;

namespace {

// A seed fills its packet in one of two ways: when write is set it makes the whole body and fields
// is ignored, otherwise fields is put in order. With neither, as in cmd_tray, the body is empty.
// reader is the number given to arenafuzz::read and also the first byte of the written seed file.
struct Seed {
    std::string name;
    int reader;
    Fields fields;                     // the server's form
    void (*write)(Packet*) = nullptr;  // or the client's writer
};

// Turns a server command into its reader number, its place in kCommands counted from
// kFirstCommand: the entry at index 2 gives kFirstCommand + 2. A command that is not in the table
// gives -1, which EverySeedIsReadWhole refuses before it reads.
int command(int id) {
    for (int i = 0; i < int(sizeof arenafuzz::kCommands / sizeof arenafuzz::kCommands[0]); ++i)
        if (arenafuzz::kCommands[i] == id) return arenafuzz::kFirstCommand + i;
    return -1;
}

// Fills the parts of an event that may be absent (last requester, sanction problem, seating) so
// that the detailed form carries them. Of the two participants one is a named player with a seat
// and one an open slot with id 0. The caller destroys the event.
ArenaEvent* fullEvent() {
    ArenaEvent* e = veraviriEvent();
    e->lastRequesterId = 900;
    e->lastRequestCommand = kArenaRequestCreate;
    arenaCopyText(e->lastRequesterName, kArenaNameSize, "Tesmavi");
    e->hasSanctionProblems = 1;
    arenaCopyText(e->sanctionProblems[0], kArenaNameSize, "TooFew");
    ArenaParticipant* p = addParticipant(e, 5, "Tesmavi");
    p->seats[0] = 1;
    addParticipant(e, 0, nullptr);
    eaPush(&e->seating, ArenaSeatingCreate());
    return e;
}

std::vector<Seed> seeds() {
    // Both forms are taken from one event, which is destroyed before the table is built, so the
    // table may hold the field lists but no pointer into the event.
    ArenaEvent* e = fullEvent();
    const Fields detailed = detailedFields(e);
    const Fields summary = summaryFields(e, false);
    ArenaEventDestroy(e);
    std::vector<Seed> out = {
        {"event_detailed", arenafuzz::kEventFull, detailed},
        {"event_summary", arenafuzz::kEventFull, summary},
        {"event_list", arenafuzz::kEventList, {},
         [](Packet* p) {
             ArenaEvent** list = nullptr;
             for (int i = 0; i < 2; ++i) {
                 eaPush(&list, veraviriEvent());
                 // The flag that arenaEventFilter decides for a viewer is set by hand, as no
                 // filter runs here.
                 list[i]->flags |= kArenaFlagListedForViewer;
             }
             arenaEventListSend(p, &list);
             // The array does not own its events: they are destroyed one by one, then eaDestroy
             // frees the array itself.
             for (int i = 0; i < 2; ++i) ArenaEventDestroy(list[i]);
             eaDestroy(&list);
         }},
        {"creator", arenafuzz::kCreator, {},
         [](Packet* p) {
             ArenaEvent* ev = veraviriEvent();
             ArenaEventSend(p, ev);
             ArenaEventDestroy(ev);
         }},
        {"participant_slot", arenafuzz::kParticipant, {},
         [](Packet* p) {
             ArenaEvent* ev = veraviriEvent();
             // The slot lives on the stack and its archetype is a literal, so it must not go to
             // ArenaParticipantDestroy.
             ArenaParticipant slot{};
             slot.wantedArchetype = "Class_Tanker";
             arenaParticipantSend(p, &slot, ev);
             ArenaEventDestroy(ev);
         }},
        {"participant_lists", arenafuzz::kParticipantList, {},
         [](Packet* p) {
             ArenaEvent* ev = veraviriEvent();
             for (int i = 1; i <= 3; ++i) addParticipant(ev, i, "Kurodane");
             ArenaEventSendParticipants(p, ev);
             // The second send has two participants where the first had three, so the reader meets
             // a list shorter than the one before it. eaPop takes the last participant out of the
             // event, which leaves this line to destroy it.
             ArenaParticipantDestroy(eaPop(&ev->participants));
             ArenaEventSendParticipants(p, ev);
             ArenaEventDestroy(ev);
         }},
        {"rankings", arenafuzz::kRankings, {},
         [](Packet* p) {
             ArenaRankingTable* t = ArenaRankingTableCreate();
             ArenaRankingTableEntry* r = ArenaRankingTableEntryCreate();
             // The entry gets a heap copy of its name, not a literal, since the table's destroy
             // releases the entries. The entry pushed after it has no name set.
             r->name = strdup("Tesmavi");
             eaPush(&t->entries, r);
             eaPush(&t->entries, ArenaRankingTableEntryCreate());
             arenaRankingTableSend(p, t);
             ArenaRankingTableDestroy(t);
         }},
        {"leaderboard", arenafuzz::kLeaderboard, {},
         [](Packet* p) {
             // One null array for each rating category: a leaderboard without a single entry.
             ArenaRankingTableEntry** lists[kArenaRatingCount] = {};
             arenaLeaderboardSend(p, lists);
         }},
        {"player", arenafuzz::kPlayer, {},
         [](Packet* p) {
             ArenaPlayer* pl = ArenaPlayerCreate();
             pl->ratedWins[0] = 2;
             pl->rating[0] = 1500.5f;
             arenaCopyText(pl->name, kArenaPlayerNameSize, "Tesmavi");
             arenaPlayerSend(p, pl);
             ArenaPlayerDestroy(pl);
         }},
        {"cmd_kiosk", command(SERVER_ARENA_KIOSK), gcw::join({{bits(1, 1), bits(1, 1), bits(1, 1)}, summary, {bits(1, 0)}})},
        {"cmd_kiosk_closed", command(SERVER_ARENA_KIOSK), {bits(1, 0)}},
        {"cmd_events", command(SERVER_ARENA_EVENTS), gcw::join({{pack(1, 1)}, detailed})},
        {"cmd_update", command(SERVER_ARENA_EVENTUPDATE), gcw::join({{bits(1, 1), pack(1, 1), pack(1, 2)}, detailed})},
        {"cmd_update_none", command(SERVER_ARENA_EVENTUPDATE), {bits(1, 0)}},
        {"cmd_tray", command(SERVER_ARENA_UPDATE_TRAY_DISABLE), {}},
        {"cmd_open", command(SERVER_ARENAKIOSK_SETOPEN), {bits(1, 1), bits(2, 1)}},
        {"cmd_player", command(SERVER_ARENA_UPDATE_PLAYER), {},
         [](Packet* p) {
             // The mode goes ahead of the record, the same body that ArenaStats::command builds.
             pktSendBitsPack(p, 1, 2);
             ArenaPlayer* pl = ArenaPlayerCreate();
             arenaPlayerSend(p, pl);
             ArenaPlayerDestroy(pl);
         }},
        {"cmd_results", command(SERVER_ARENA_REQRESULTS), {pack(1, 0), pack(4, 1), pack(2, 0), pack(4, 0), pack(4, 2), str("Veraviri Cup")}},
        {"cmd_count", command(SERVER_ARENA_START_COUNT), {pack(1, 10)}},
        {"cmd_timer", command(SERVER_ARENA_COMPASS_STRING), {str("ArenaCaptureText"), au(20), au(5), au(30)}},
        {"cmd_victory", command(SERVER_ARENA_VICTORY_INFORMATION), {pack(1, uint32_t(-3)), pack(1, 1), pack(1, uint32_t(-2))}},
        {"cmd_teleport", command(SERVER_ARENA_SCHEDULED_TELEPORT), {bits(1, 1), pack(1, 4)}},
        {"cmd_edit", command(SERVER_ARENA_RUN_EVENT_WINDOW), detailed},
        {"cmd_finish", command(SERVER_ARENA_NOTIFY_FINISH), {}},
    };
    return out;
}

class ArenaSeeds : public ArenaTest {};

TEST_F(ArenaSeeds, EverySeedIsReadWhole) {
    const char* dir = std::getenv("VTR_ARENA_SEED_DIR");
    std::set<int> readers;
    for (const Seed& s : seeds()) {
        // Must come before the read, because -1 from command() picks no reader.
        ASSERT_GE(s.reader, 0) << s.name;
        readers.insert(s.reader);
        Packet* w = pktCreate(__FILE__, __LINE__);
        if (s.write) s.write(w);
        else gcw::put(w, s.fields);
        // The reader works on a copy, so w keeps the written length and bytes for the comparison
        // and for the seed file.
        Packet* r = vtrtest::receivedCopy(w);
        arenafuzz::read(s.reader, r);
        // A reader that leaves a field unread stops short of the written length and fails here,
        // even when it raised no error.
        EXPECT_EQ(bitsRead(r), w->stream.bitLength) << s.name;
        EXPECT_EQ(r->stream.errorFlags, 0) << s.name;
        if (dir) {
            const std::filesystem::path folder = std::filesystem::path(dir) / "arena_readers";
            std::filesystem::create_directories(folder);
            std::ofstream file(folder / s.name, std::ios::binary);
            file.put(char(s.reader));
            // The bit length is rounded up to whole bytes: 13 bits give (13 + 7) / 8 = 2 bytes.
            file.write(reinterpret_cast<const char*>(w->stream.data), (w->stream.bitLength + 7) / 8);
        }
        pktFree(r);
        pktFree(w);
        commNewInputPacket();
        // Clears what this seed left in the client, so that the next seed starts from the same
        // state whatever the order of the table.
        arenaClientResetForTests();
    }
    // The set counts a reader once however many seeds it has, so a new reader added without a seed
    // fails here.
    EXPECT_EQ(int(readers.size()), arenafuzz::kReaderCount) << "a seed for every reader";
}

// Every seed cut short at each byte: the readers stop at the end, and what they made goes back.
TEST_F(ArenaSeeds, EverySeedCutShortIsReadSafely) {
    const char* pools[] = {"ArenaEvent", "ArenaParticipant", "ArenaSeating", "ArenaRankingTableEntry", "ArenaPlayer"};
    for (const Seed& s : seeds()) {
        Packet* w = pktCreate(__FILE__, __LINE__);
        if (s.write) s.write(w);
        else gcw::put(w, s.fields);
        const uint32_t bytes = (w->stream.bitLength + 7) / 8;
        // A 3-byte seed is tried at 0, 8 and 16 bits. The full length is left out, as the test
        // above reads it.
        for (uint32_t cut = 0; cut < bytes; ++cut) {
            int before[5];
            for (int i = 0; i < 5; ++i) before[i] = arenaPoolAllocated(pools[i]);
            Packet* r = vtrtest::receivedCopy(w);
            // The bit length and the byte size are cut together; with only one of them changed the
            // packet would disagree with itself about where it ends.
            r->stream.bitLength = cut * 8;
            r->stream.size = cut;
            arenafuzz::read(s.reader, r);
            pktFree(r);
            commNewInputPacket();
            // The reset has to run before the pools are counted, since records that a reader
            // stored in the client are still allocated until then.
            arenaClientResetForTests();
            for (int i = 0; i < 5; ++i) EXPECT_EQ(arenaPoolAllocated(pools[i]), before[i]) << s.name << " " << pools[i];
        }
        pktFree(w);
    }
}

}  // namespace
