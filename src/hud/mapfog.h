// The zone map's fog of war: a grid of cells over the mapped area that walking near reveals, the
// per-character visited-map records ("Player%iMap%i.vm" files in the user's data folder) that
// remember outdoor maps, the mission-map cell reports to the map server, and the dark overlay
// drawn over the map. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "system/mathutil.h"

struct ParseTableRow;
struct VisitedMap;

inline constexpr float kFogCellMission = 16;
inline constexpr float kFogCellOutdoor = 64;
inline constexpr int kFogGridMax = 1000;
inline constexpr int kFogBlockOutdoor = 4;  // q x q cells per visited-map bit outdoors

extern const ParseTableRow ParseVisitedMap[];

// The grid as set up for the current map.
struct FogGrid {
    float cell;
    Vec3 min, max;
    int width, height;  // cells; 0 x 0 for none
    bool opaque;
    int texWidth, texHeight;
};
const FogGrid& automapFogGrid();
bool automapFogCellRevealed(int row, int column);

void automapFogInit(const Vec3 min, const Vec3 max, bool empty);
void automapFogApplyCells(int opaque, const uint32_t* bits, int bitCount);
void automapFogUpdate();
void automapFogReveal(const Vec3 position, bool report);
bool automapFogIsRevealed(const Vec3 position);
// Rewrites the texels of the rows that changed since the last call (all rows after a set-up).
void automapFogUpdateTexture();
// The texel buffer, texWidth x texHeight RGBA; null before the first drawing after a set-up.
const uint8_t* automapFogPixels();
void automapFogDraw(float baseScale, const char* mapImage, float z, bool sectionMode);

// ---- Visited-map files
// The folder, ending in "/": $XDG_DATA_HOME/vtr/VisitedMaps/ (else ~/.local/share/...), made
// 0700 on first use; "" when it cannot be made.
const std::string& automapFogFolder();
// Reads every ".vm" file below the folder once into the player's records.
void automapFogLoadFolder();
// Reads one file; false when it is not a visited-map file.
bool automapFogLoadFile(const char* path);
// Marks the record for writing; writes run at most once a second, each replacing the file whole.
void automapFogSave(const VisitedMap* record);
// Writes every record waiting now.
void automapFogFlush();
// One record's file image into text (the bin writer's bytes); false when it failed.
bool automapFogWriteFile(const VisitedMap& record, const char* path);

// The server's handlers' side: its cells for the current map (shown fully opaque over images),
// and a player's record for the map entered.
void automapFogApplyStatic(const uint32_t* words, int bits);
void automapFogApplyRecord(const VisitedMap* record);

// The texture rows from..to rewritten at the next update (the benchmarks' whole rewrite).
void mapFogMarkRowsForTests(int from, int to);
void mapFogSetClockForTests(double (*seconds)());
void mapFogResetForTests();
