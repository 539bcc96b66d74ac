// Source-file labels (a data file's name on screen, with a small diamond) and the map server's
// debug points: positions it asks the client to show, drawn as pulsing tubes until cleared.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct DefTracker;
struct Packet;

inline constexpr const char* kSourceLabelIcon = "bdiamd01.tga";
inline constexpr int kDebugPointTubeSegments = 12;
inline constexpr float kDebugPointTubeRadius = 2;
inline constexpr float kDebugPointTubeHeight = 10;
inline constexpr int kDebugPointFadeDistance2 = 25000;  // squared: closer points fade
inline constexpr uint32_t kDebugPointClearWhite = 0x00ffffff;

// Label modes: 0 2-D text at (x, y + yOffset, z); 1 debug text; 2 and 3 the same at the screen
// position of the world point (x, y, z).
enum SourceLabelMode { kSourceLabel2D = 0, kSourceLabelDebug = 1, kSourceLabelWorld2D = 2, kSourceLabelWorldDebug = 3 };

// Draws "name" (or the file part of path) and the diamond. Returns 0.
int clickToSourceMenu(const char* name, const char* path, float x, float y, float z, float yOffset, int mode);

struct DebugPoint {
    Vec3 pos;
    int id;
    float hsv[3];
    float red, green, blue;  // 0..255
    int alpha;
    int pulseStep;  // 2 for a dark colour (value below 190/255), else -2
};

// SERVER_DEBUG_LOCATION: a clear bit, a packed count, then per point x, y, z and 32 bits of
// colour (red in the top byte). A point cut short by the packet's end is not added.
void debugPointsReceive(Packet* packet);
// rgba with red in the top byte, alpha in the low one; the point's id.
int debugPointsAdd(uint32_t rgba, const Vec3 pos);
void debugPointsDraw();
void debugPointsClear();
int debugPointsCount();
const DebugPoint* debugPointAt(int index);

// A debug point's drawing colour this frame, as the triangles take it (0xAARRGGBB), and the
// alpha after the close-up fade; for the tests.
uint32_t debugPointColour(const DebugPoint* point, int frame, int alpha);
int debugPointAlpha(const DebugPoint* point, const Vec3 camera);

// The beacon debug item of the map server: the world object the ray meets (collision flags 192)
// inside a beacon group is shown in the layer list, its group tinted (0xRRGGBB).
void debugMarkTrackerAt(const Vec3 start, const Vec3 end, uint32_t rgb);
// The rule for the tracker the ray met.
void debugMarkHitTracker(DefTracker* hit, uint32_t rgb);

// Where the tubes go (tests record them); null: the renderer's debug triangles.
using DebugTriangleSink = void (*)(const float p0[3], const float p1[3], const float p2[3], uint32_t c0, uint32_t c1,
                                   uint32_t c2);
void debugPointsSetTriangleSink(DebugTriangleSink sink);
// Where labels go (tests record them); null: the fonts, debug text and sprites.
using SourceLabelSink = void (*)(const char* text, float x, float y, float z, int debugText);
void sourceLabelSetSink(SourceLabelSink sink);
// The camera position the fade measures from; null: the game camera.
void debugPointsSetCamera(void (*camera)(Vec3 out));

void debugPointsResetForTests();  // ids start at 1 again
