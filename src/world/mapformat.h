// The text format of map and object-library files, version 2: the records a file is parsed
// into and the parse table that reads them. The table's layout is also the schema of the
// "geobin" caches: any change to it invalidates every cache.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct ParseTableRow;

inline constexpr int kMapFormatVersion = 2;
// "Flags" words of a def.
inline constexpr int kMapFlagUngroupable = 1;
inline constexpr int kMapFlagFadeNode = 2;
inline constexpr int kMapFlagFadeNode2 = 4;
inline constexpr int kMapFlagNoFogClip = 8;
inline constexpr int kMapFlagNoColl = 16;
inline constexpr int kMapFlagNoOcclusion = 32;
// "Flags" word of a child.
inline constexpr int kMapChildDisablePlanarReflections = 1;
// Cube map defaults.
inline constexpr int kMapCubemapSize = 256;
inline constexpr int kMapCubemapCaptureSize = 1024;
inline constexpr float kMapCubemapTime = 12;

// A "Group" child or a "Ref" root: the def's name on the keyword line, then its placement.
struct MapPlaceText {
    char* name;
    Vec3 pos;
    Vec3 pyr;  // degrees
    Vec3 rot;  // radians, the same rotation (read only)
    int32_t flags;
};

struct MapPropertyText {
    char* name;
    char* value;
    int32_t type;
};

struct MapColorsText {  // TintColor: two colours
    int32_t rgb[6];
};
struct MapColorText {  // Ambient
    int32_t rgb[3];
};
struct MapOmniText {
    int32_t rgb[3];
    float radius;
    char* word;  // "Negative" or none
};
struct MapCubemapText {
    int32_t size;
    int32_t captureSize;
    float blur;
    float time;
};
struct MapVolumeText {
    Vec3 size;
};
struct MapSoundText {
    char* name;
    float volume;
    float radius;
    float ramp;  // feet
    char* word;  // "Exclude" or none
};
struct MapReplaceTexText {
    int32_t slot;
    char* name;
};
struct MapTexSwapText {
    char* source;
    char* dest;
    int32_t composite;
};
struct MapBeaconText {
    char* name;
    float radius;
};
struct MapFogText {
    float radius, nearDist, farDist;
    int32_t rgb1[3];
    int32_t rgb2[3];
    float speed;
};
struct MapLodText {
    float farDist;
    float farFade;
    float scale;
    float nearDist;  // written for hand-set near distances, read back so a save round-trips
};

// One "Def" or "RootMod" block (both keywords fill one list, in file order).
struct MapDefText {
    char* name;
    char* obj;
    MapPlaceText** groups;
    MapPropertyText** properties;
    MapColorsText** tints;
    MapColorText** ambients;
    MapOmniText** omnis;
    MapCubemapText** cubemaps;
    MapVolumeText** volumes;
    MapSoundText** sounds;
    MapReplaceTexText** replaceTexes;
    MapTexSwapText** texSwaps;
    MapBeaconText** beacons;
    MapFogText** fogs;
    MapLodText** lods;
    char* type;
    int32_t flags;
    float alpha;
    char* soundScript;
};

// A whole file.
struct MapFileText {
    int32_t version;
    char* sceneFile;
    char* loadScreen;
    MapDefText** defs;
    char** imports;
    MapPlaceText** refs;
};

extern const ParseTableRow ParseMapPlace[];
extern const ParseTableRow ParseMapRef[];
extern const ParseTableRow ParseMapDef[];
extern const ParseTableRow ParseMapFile[];
// The dependency file of a cache: only ever deleted here.
extern const ParseTableRow ParseMapDependencies[];

// The layout checksum of the file table, which a cache must carry.
uint32_t mapFormatChecksum();
