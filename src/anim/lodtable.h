// The LOD-info table: the LOD-info file of a geometry file, the automatic band rule, the bands
// chosen for a model (from a LOD-info file, its trick or the automatic rule) and the reload
// queue of changed LOD-info files.
#pragma once

struct LODInfo;

// "lods/" + the path after "/data/" (the whole path when it has none) with the text from ".geo"
// on replaced by ".txt", in one shared buffer; none for a path without ".geo".
const char* lodInfoFileName(const char* geoPath);

// The automatic rule: fills info's bands from the model's trick, radius, triangle count and
// its three LOD distances (none: only the first band).
void lodinfoApplyAutomatic(LODInfo* info, const char* modelName, float radius, int triangleCount,
                           const float* lodDistances);

// The LOD info of a model: the table's entry for its LOD-info file and base name when there is
// one to use, else one derived from its trick or the automatic rule (and entered in the table).
// Installed as the geometry loader's lookup by lodtableInstall.
LODInfo* lodinfoGetForModel(const char* modelName, const char* geoFileName, float radius,
                            int triangleCount, const float* lodDistances);

// Enters infos read from a LOD-info file (ownership moves to the table). Duplicate keys are
// reported and the second one destroyed. Answers how many were entered.
int lodtableAddFromFile(LODInfo** infos, int count);
// Removes and destroys every derived info (from the trick's bands, or automatic without
// ForceAutomatic) so that it is derived again after a trick reload.
void lodtableDropDerived();
// Every info in the table (EArray, owned by the table).
LODInfo** lodtableList();

// Reload of changed "lods/" files. The parser reads one LOD-info file into a list of infos
// (answers false on a parse failure).
using LodFileParser = bool (*)(const char* path, LODInfo*** infos);
void lodtableSetParser(LodFileParser parser);
using LodWorldRefresh = void (*)();
void lodtableSetWorldRefresh(LodWorldRefresh refresh);
void lodtableQueueReload(const char* path);
// Drains the queue from its newest entry backwards, skipping a name equal to the one just
// handled; answers how many files were reloaded.
int lodtableProcessReloads();
bool lodtableReloadFile(const char* path);

// Installs the lookup into the geometry loader and the trick reload step.
void lodtableInstall();
// Empties the table and the queue. For tests.
void lodtableResetForTests();
