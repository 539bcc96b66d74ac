// Levels of detail of a model: the band records, LOD model names and the lookup that derives a
// model's bands.
#pragma once

#include <cstdint>

// LodFlags of a band.
inline constexpr uint32_t kLodErrorTriCount = 0x2;
inline constexpr uint32_t kLodIgnoreFileInfo = 0x40;   // on a geometry file's first band: not used
inline constexpr uint32_t kLodUseFallbackMaterial = 0x80;
// Flag word of a band.
inline constexpr uint32_t kAutoLodNamesModel = 0x1;

// One distance band.
struct AutoLOD {
    float allowedError;
    float lodNear;
    float lodFar;
    float lodNearFade;
    float lodFarFade;
    uint32_t lodFlags;
    uint32_t flags;
    char* modelName;     // owned; none when the band draws the model itself or a reduction
    char* geoFileName;   // owned; the file that holds modelName
};

// How a model's bands were made.
inline constexpr uint32_t kLodInfoFromFile = 0;
inline constexpr uint32_t kLodInfoAutomatic = 1;
inline constexpr uint32_t kLodInfoFromTrick = 2;
inline constexpr uint32_t kLodInfoTrickDistances = 8;

struct LODInfo {
    uint32_t flags;
    uint8_t forceAutomatic;
    uint8_t reloadPending;
    char* modelName;     // owned
    char* fileName;      // owned; the LOD-info file
    AutoLOD** lods;      // EArray, owned
};

inline constexpr int kLodInfoMaxBands = 6;   // in a geometry file's LOD-info record

AutoLOD* autoLodCreate();
void autoLodDestroy(AutoLOD* lod);
LODInfo* lodinfoCreate();
void lodinfoDestroy(LODInfo* info);
void autoLodSetModelName(AutoLOD* lod, const char* name);
void autoLodSetGeoFileName(AutoLOD* lod, const char* name);

// The number after "_LOD" in the part of the name before "__" (from its last '_'), or 0.
int lodinfoGetLodNumber(const char* name);
// The name of a model's LOD number index, in one shared buffer: the name cut at its first "__",
// "_" in front unless it begins with one, then "_LOD" and the index, then "__" and the rest of
// the name from the suffix's second underscore on when it had a "__" suffix. Index 0 gives the
// name itself; an empty or missing name gives none.
const char* lodinfoModelName(const char* name, int index);

// The bands derived for a model that carries mesh-reduction data, from its name, geometry file,
// radius, triangle count and three LOD distances; none until the LOD-info module installs the
// lookup.
using LodInfoLookup = LODInfo* (*)(const char* modelName, const char* geoFileName, float radius,
                                   int triangleCount, const float* lodDistances);
void lodinfoSetLookup(LodInfoLookup lookup);
LODInfo* lodinfoForModel(const char* modelName, const char* geoFileName, float radius,
                         int triangleCount, const float* lodDistances);

// The object-library file that holds a named model; none until the object-library index is
// installed.
using LodLibraryFileLookup = const char* (*)(const char* modelName);
void lodinfoSetLibraryFileLookup(LodLibraryFileLookup lookup);
const char* lodinfoLibraryFileFor(const char* modelName);
