// The panels server-side scripts put on the player's screen (timers, titles, lists, counters)
// and the karma statistics of an event: widget lists that the script-UI display draws, kept
// current by the map server. Updates may come before their widget: they wait and are applied
// when it arrives. Every text carries the id of the packet that set it, so an older packet
// never overwrites a newer text.
//
// The lists live here until the HUD owns them.
#pragma once

#include <cstdint>

inline constexpr int kScriptUiFlagLongTimer = 1;  // the display shows hours
inline constexpr int kScriptUiFlagHidden = 2;     // the display skips the widget
inline constexpr int kScriptUiTypeTimer = 2;      // its first parameter is the end, seconds since 2000
inline constexpr uint32_t kScriptUiLongTimerSeconds = 3599;  // more left than this: hours
inline constexpr int kScriptUiIndexHidden = -1;   // a waiting update of the hidden flag
inline constexpr int kKarmaStatCount = 9;
inline constexpr int kScriptUiStringsMax = 1024;  // strings kept of one widget
inline constexpr int kScriptUiPendingMax = 4096;  // updates kept waiting for their widgets
inline constexpr int kKarmaHeaderId = -1;
inline constexpr int kKarmaListId = -2;
inline constexpr int kKarmaHeaderType = 4;
inline constexpr int kKarmaListType = 5;
inline constexpr int kKarmaStatType = 11;

struct ScriptUiWidget {
    int type;
    int flags;  // kScriptUiFlag*
    int id;
    void* tooltip;          // the display's; freed with the widget
    int paramCount;
    char** params;          // paramCount owned texts
    uint32_t* paramPackets; // the id of the packet that set each parameter
};

void scriptUiInstallHandlers();

// The widgets in arrival order, and the karma widgets.
ScriptUiWidget* const* scriptUiWidgets(int* count);
ScriptUiWidget* const* scriptUiKarmaWidgets(int* count);
// The first widget of that id in the list of widgets; null when there is none.
ScriptUiWidget* scriptUiFind(int id);
// Updates waiting for their widget.
int scriptUiPendingCount();
// Set when a widget came or went or the lists were cleared; the display rebuilds and clears it.
bool scriptUiChanged();
void scriptUiSetChanged(bool changed);

void scriptUiWidgetFree(ScriptUiWidget* widget);
void scriptUiApplyPending(ScriptUiWidget* widget);
void scriptUiDropPending(int id);
// Every widget, waiting update and karma widget; the map-change reset of the entities calls it.
void scriptUiClearAll();
