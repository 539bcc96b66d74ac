// Lighting of entities and the world: the colour of a light def, the light grid of a group
// with lights, per-vertex lighting of world geometry from those grids, and each entity's
// smoothed ambient, diffuse and light direction from the lights round it.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct DefTracker;
struct GroupInfo;
struct Model;
struct GroupDef;

inline constexpr uint32_t kLightDefFlag = 0x40;        // the def is a light
inline constexpr uint32_t kLightDefDirectionOnly = 0x20;
inline constexpr float kLightMaxRadius = 10000.0f;
inline constexpr float kLightFullThird = 0.333f;        // inside this share of the radius: full
inline constexpr float kLightGlide = 7.0f;              // thirtieths of a second to a new target

struct SeqLight {
    uint8_t flags;  // bit 0: in a group with a light grid; bits 2-3: a flash runs
    uint8_t initialized;
    Vec4 ambient, diffuse, direction;
    Vec3 tgtAmbient, tgtDiffuse, tgtDirection;
    float interpRate;
    float flashAmbientScale, flashDiffuseScale;
    float flashTime, flashLength, flashPeakTime, flashPeak, flashHold;
    Vec3 lastPos;
};
inline constexpr uint8_t kSeqLightInGrid = 0x1;
inline constexpr uint8_t kSeqLightFlash = 0xc;

// Colour 0 or 1 of a light def: bytes x 1/63 through the scene's colour swaps, x 0.25.
void lightGetColor(int index, const GroupDef* def, Vec3 out);
void lightGetColorBytes(int index, const GroupDef* def, uint8_t out[3]);
// The light weight at distance h of a light of that radius: 0 at the radius and beyond, 1 within
// a third of it, falling off squared between.
float lightAttenuation(float h, float radius);

// The tracker's grid of every light below it, and its average brightness.
void lightBuildGrid(DefTracker* tracker);
// A grid for every group of the world that holds an ambient light (nested ones too), built when
// the world has loaded; the trackers on the way to them are opened.
void lightBuildWorldGrids(GroupInfo* info);
float lightTrackerBrightness(const DefTracker* tracker);
void lightFreeGrids();

// Per-vertex colours (4 bytes each) of n vertices with world positions and normals, lit by
// the tracker's lights; omni models ignore lights farther than 3. False without a light grid.
bool lightGatherOmniArrays(DefTracker* tracker, int n, const Vec3* positions, const Vec3* normals, bool facingAll,
                           bool omni, float scale, uint8_t* out);

// The same for a model placed by mat: its stored positions and normals, else its packed ones
// unpacked, moved into the world (the normals turned only). A model with flag 0x10 takes every
// light as facing it; a model named "omni..." only lights within 3. False without a light grid
// or without positions or normals.
inline constexpr uint32_t kLightFacingAllFlag = 0x10;
bool lightGatherOmni(DefTracker* tracker, const Model* model, const Mat4 mat, uint8_t* out, float scale);

// One entity's light at p, with minimum ambient a and maximum ambient b.
void lightEnt(SeqLight* light, const Vec3 p, float a, float b);
// The light record of a sequencer by its handle (made on first use).
SeqLight* lightOfSeq(uint32_t handle);
void lightForgetSeqs();

// Groups the entity lighting finds, for tests: groupFindInside by default.
struct LightHooks {
    DefTracker* (*findGroup)(const Vec3 pos) = nullptr;
};
LightHooks& lightHooks();
// The volume group holding p, through the hook when one is set.
DefTracker* lightFindGroup(const Vec3 p);
