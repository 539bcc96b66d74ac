// Map and library file loading: map and object-library files (from their "geobin" cache when it
// carries the current layout, else from their text) become defs in group files and root trackers
// in the world; library defs load on demand through the object-library index; layers and
// imports load with the map that names them. Main thread only.
#pragma once

#include <cstddef>

struct DefTracker;
struct GroupDef;
struct GroupFile;
struct MapDefText;
struct RenameContext;
struct WorldLoaderServices;

inline constexpr int kGroupLoadModelFlags = 2;  // geometry loaded now
inline constexpr int kGroupLoadModelUse = 6;    // the world's, with texture bindings
// Bits of groupResetAll and groupResetTracker.
inline constexpr int kGroupResetTrickFlags = 1;
inline constexpr int kGroupResetBounds = 4;
inline constexpr int kGroupResetGeometry = 8;
// An import chain deeper than this is refused (nothing in a real map comes near it).
inline constexpr int kGroupLoadMaxDepth = 64;
// The group file of a map given as text.
inline constexpr char kGroupMemoryMapName[] = "maps/memory.txt";

// The paths a map path gives: its cache ("" when it has none: a path under "BACKUPS", or one
// with neither "object_library" nor "maps"), the cache's dependency file, and the root-names
// file of a library path ("" otherwise).
void groupGeobinPath(const char* path, char* out, size_t size);
void groupDependencyPath(const char* path, char* out, size_t size);
void groupRootNamesPath(const char* path, char* out, size_t size);

// Loads one map or library file into file (a new group file named after the path when none).
GroupFile* groupLoadInternal(const char* path, GroupFile* file);
GroupFile* groupLoadMap(const char* path);
// A map given as text, parsed from memory.
GroupFile* groupLoadRawMem(const char* text);
bool groupFileLoadFromName(const char* defName);
// A not-loaded def known by name only, in the placeholder file; it loads later from the library.
GroupDef* groupPlaceholderDef(const char* name);
void groupDefEnsureLoaded(GroupDef* def);
bool groupLoadLibGeometry(GroupDef* def);
void groupLoadSetWholeFileMode(bool on);
GroupFile* groupLoadFull(const char* fileName);
GroupDef* groupLoadLibFileFully(const char* defName);
// The world's no-auto-grouping value, received with the map.
void groupLoadSetNoAutoGroup(bool on);

GroupDef* addDef(RenameContext* context, GroupFile* file, MapDefText* text, const char* path);
void groupSetTrickFlags(GroupDef* def);
void groupDefRecalcLod(GroupDef* def);

// The map-image step for every map file under folder ("maps" when none): files and folders
// beginning with '_' and layer, autosave and similar files are left out.
void groupBinMapImages(const char* folder);
// True while groupBinMapImages runs: the interface draws its pictures unscaled then.
bool groupMapImagesBinning();

void groupResetAll(int flags);
void groupResetTracker(DefTracker* tracker, int flags);
// Around a geometry release (mask as geoFreeAll's): every def lets go of the model the release
// frees, then finds it again by its file and name, loading the file anew; the second answers
// whether any def had let go (a model no longer found leaves its def without one, said on the
// console).
void groupForgetModels(int mask);
bool groupFindModelsAgain();

// The loader's members of the world's loader table (the table starts out holding them).
WorldLoaderServices groupLoaderServices();
