// The arena windows' service table.
#include "bases/arenawindows.h"

namespace {

ArenaWindowServices g_services;

}  // namespace

void arenaSetWindowServices(const ArenaWindowServices& table) { g_services = table; }
const ArenaWindowServices& arenaWindowServices() { return g_services; }
void arenaResetWindowServices() { g_services = ArenaWindowServices{}; }

void arenaWindowCreateRefresh() {
    if (g_services.createRefresh) g_services.createRefresh();
}
void arenaWindowListRebuild() {
    if (g_services.listRebuild) g_services.listRebuild();
}
int arenaWindowListFilter() { return g_services.listFilter ? g_services.listFilter() : 1; }
int arenaWindowListTabData() { return g_services.listTabData ? g_services.listTabData() : 0; }
void arenaWindowListSelectTab(int tabData) {
    if (g_services.listSelectTab) g_services.listSelectTab(tabData);
}
void arenaWindowListResetState() {
    if (g_services.listResetState) g_services.listResetState();
}
void arenaWindowResultSetTable(const ArenaRankingTable* table) {
    if (g_services.resultSetTable) g_services.resultSetTable(table);
}
void arenaWindowChatHistoryAdd(const char* line) {
    if (g_services.chatHistoryAdd) g_services.chatHistoryAdd(line);
}
void arenaWindowJoinClearPending() {
    if (g_services.joinClearPending) g_services.joinClearPending();
}
int arenaWindowInviteState(int dbId) { return g_services.inviteState ? g_services.inviteState(dbId) : 0; }
