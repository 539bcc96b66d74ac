// LOD-info files from their data: the parse table of "lods/*.txt" (cached as "lods.bin"), the
// start-up load, the parser of one changed file, and writing one file's infos back.
#pragma once

struct LODInfo;
struct ParseTableRow;

inline constexpr const char* kLodInfoFolder = "lods";
inline constexpr const char* kLodInfoFileEnding = ".txt";
inline constexpr const char* kLodInfoBinFile = "lods.bin";

struct LodInfoList {
    LODInfo** infos;   // EArray
};
// The file's form: "LODInfo" blocks, each opened by its keyword and the model name and closed
// by "End". The root record is a LodInfoList.
extern const ParseTableRow kLodInfoListTable[];

// Start-up: reads every LOD-info file into the table and watches "lods/*.txt" for changes
// (unless the shared heap is in use). Answers whether the load succeeded.
bool lodinfoLoadAll();
// The reload parser: one text file into a list of infos.
bool lodinfoParseFile(const char* path, LODInfo*** infos);
// Writes the LOD-info file of the geometry file with info in place of the one of its name.
// Answers false (and reports) when the file has no LOD-info name or cannot be written.
bool lodinfoWrite(const char* geoFileName, const LODInfo* info);
// Called each frame: reloads the queued LOD-info files.
void lodinfoCheckReload();

// Start-up's part: the table lookup, the reload parser and the shell's LOD-info load step.
void lodinfoInstall();
