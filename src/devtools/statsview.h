// The small statistics overlays: the map link's network graph with its counters, the packed
// integers' width histograms, the zone's encounter statistics with the spawn settings, and the
// encounter beacons turning in the world.
#pragma once

inline constexpr int kNetGraphWidth = 512;
inline constexpr int kEncounterRows = 7;

void displayNetGraph();
void displayBitGraph();
void displayEncounterStats();
void displayEncounterBeacons();

// The graph scale of a row whose largest value is m: the smallest of 10, 25, ... 6400 not
// below it, or 0 (unscaled) past 6400.
int encounterGraphScale(float m);
// The row the mouse selects (1..7), 0 for none; set by the last displayEncounterStats.
int encounterSelectedRow();

// "simplestats": the network graph on (1) or off.
void simpleStatsToggle();
