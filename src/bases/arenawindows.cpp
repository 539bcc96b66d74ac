// The arena windows' service table.
#include "bases/arenawindows.h"
#include "core/standin.h"

namespace {

// Forwards the game side's requests to whatever window functions are installed in one shared
// table. The setter replaces the table whole, and the calls below look up their member each time,
// so a change takes effect at once.
ArenaWindowServices g_services;

}  // namespace

void arenaSetWindowServices(const ArenaWindowServices& table) { g_services = table; }
// Refers to the live table, so a caller that wants to restore it later must copy it before setting
// another.
const ArenaWindowServices& arenaWindowServices() { return g_services; }
void arenaResetWindowServices() { g_services = ArenaWindowServices{}; }

void arenaWindowCreateRefresh() {
    VTR_CALL_HOOK(g_services, createRefresh);
}
void arenaWindowListRebuild() {
    VTR_CALL_HOOK(g_services, listRebuild);
}
// Tests the member itself because its neutral answer is 1.
int arenaWindowListFilter() { return VTR_HOOK_INSTALLED(g_services, listFilter) ? g_services.listFilter() : 1; }
int arenaWindowListTabData() { return VTR_CALL_HOOK(g_services, listTabData); }
void arenaWindowListSelectTab(int tabData) {
    VTR_CALL_HOOK(g_services, listSelectTab, tabData);
}
void arenaWindowListResetState() {
    VTR_CALL_HOOK(g_services, listResetState);
}
void arenaWindowResultSetTable(const ArenaRankingTable* table) {
    VTR_CALL_HOOK(g_services, resultSetTable, table);
}
void arenaWindowChatHistoryAdd(const char* line) {
    VTR_CALL_HOOK(g_services, chatHistoryAdd, line);
}
void arenaWindowJoinClearPending() {
    VTR_CALL_HOOK(g_services, joinClearPending);
}
int arenaWindowInviteState(int dbId) { return VTR_CALL_HOOK(g_services, inviteState, dbId); }
