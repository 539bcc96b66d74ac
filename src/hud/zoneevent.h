// The zone event windows: window 112 ("scriptui") shows the zone script's widgets when the
// player moved them out of the compass, window 114 the karma statistics; each a titled panel
// with a header (a countdown when it is a timer), a compact or detailed view and the widgets
// from the third on. They open and close with their content. Main thread only.
#pragma once

#include <string>

struct Entity;
struct ScriptUiWidget;

inline constexpr int kWdwScriptUi = 112;
inline constexpr int kWdwKarma = 114;
inline constexpr float kZoneEventWidth = 350;

// "[*]" for each found item and "[ ]" for each not found, four blanks apart; any length.
std::string zoneChecklistText(const ScriptUiWidget* w);
// "label: value [ minimum .. maximum ]" with the value clamped.
std::string zoneMeterText(const ScriptUiWidget* w);
// A progress bar's value and target: the target at least 1, the value within 0..target.
void zoneProgressValues(const ScriptUiWidget* w, int* value, int* target);
// The entity a bar's slot names when a click on it may target it: 1..10239, present, not the player.
Entity* zoneBarEntity(int slot);
// The widget's height in the window, in reference units at scale 1 (0: not drawn).
float zoneWidgetHeight(const ScriptUiWidget* w, bool detailed);

bool zoneEventDetailed();

int zoneEventWindow(int windowId);
void zoneEventInstall();
void zoneEventResetForTests();
