// The arena windows' kept state and its members of the arena window services.
#include "bases/arenawindowstate.h"

#include "bases/arenaclient.h"
#include "bases/arenastruct.h"
#include "bases/arenawindows.h"
#include "core/earray.h"

namespace {

// The single instance behind arenaWindowState() and the service callbacks, so code drawing the
// windows and the services see the same values.
ArenaWindowState g_state;

}  // namespace

ArenaWindowState& arenaWindowState() { return g_state; }

void arenaChatHistoryAdd(const char* line) {
    g_state.chatHistory.emplace_back(line ? line : "");
    while (g_state.chatHistory.size() > size_t(kArenaChatHistoryMax)) g_state.chatHistory.pop_front();
}

void arenaListRebuild() {
    g_state.listedEventIds.clear();
    // The list is checked for null before its size is read, and null events are skipped. Only the
    // ids are copied, so no event pointer is held between rebuilds.
    ArenaEvent*** events = arenaGetKioskEvents();
    for (int i = 0; events && i < eaSize(events); ++i)
        if (const ArenaEvent* e = (*events)[i]) g_state.listedEventIds.push_back(e->eventId);
}

void arenaResultWindowSetTable(const ArenaRankingTable* table) {
    // Rows go first, so a null table leaves an empty result list while the team type, event type
    // and name keep their last values.
    g_state.results.clear();
    if (!table) return;
    for (int i = 0; i < eaSize(&table->entries); ++i) {
        const ArenaRankingTableEntry* e = table->entries[i];
        if (!e) continue;
        g_state.results.push_back({e->rank, e->name ? e->name : "", e->dbId, e->side, e->points});
    }
    g_state.resultTeamType = table->teamType;
    g_state.resultEventType = table->eventType;
    g_state.resultWeightClass = table->weightClass;
    g_state.resultVictoryType = table->victoryType;
    g_state.resultEventName = table->eventName;
}

void arenaWindowStateInstall() {
    // Starts from the services now installed and replaces just these members, so members set by
    // others survive the final arenaSetWindowServices call.
    ArenaWindowServices w = arenaWindowServices();
    w.chatHistoryAdd = &arenaChatHistoryAdd;
    w.listRebuild = &arenaListRebuild;
    w.listFilter = [] { return g_state.listFilter; };
    w.listTabData = [] { return g_state.listTabData; };
    w.listSelectTab = [](int tabData) { g_state.listTabData = tabData; };
    w.listResetState = [] { g_state.listState = 0; };
    w.resultSetTable = &arenaResultWindowSetTable;
    w.joinClearPending = [] { g_state.joinPending = false; };
    arenaSetWindowServices(w);
}
