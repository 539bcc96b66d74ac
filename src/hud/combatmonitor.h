// The combat monitor (window 87): up to ten attributes the player watches, kept by the map
// server with the player's data and sent back whole at every change. Main thread only.
#pragma once

struct AttribDescription;
struct CombatMonitorStat;

inline constexpr int kWdwCombatMonitor = 87;
inline constexpr int kWdwCombatNumbers = 86;

// The key of a description: Type x 460 + Offset.
int combatMonitorKey(const AttribDescription* d);
// The description named by a text: translated display names first, then names, each walk from
// the last category and description to the first; null when none matches.
AttribDescription* combatMonitorFindAttrib(const char* text);

void combatMonitorToggle(const AttribDescription* d);
void combatMonitorRemove(const AttribDescription* d);
void combatMonitorClearAll();
void combatMonitorMoveUp(const AttribDescription* d);
void combatMonitorMoveDown(const AttribDescription* d);
// Watched entries first, then by ascending order, in place; empty entries get order 0.
void combatMonitorSort();
// Writes client command 70 with the list.
void combatMonitorSend();
// The server's list (command 93).
void combatMonitorSet(const int keys[10], const int orders[10]);

int combatMonitorWindow();
void combatMonitorInstall();
void combatMonitorResetForTests();
