// The object-library index: every library def name and the library file that defines it, so a
// def can be found (and its file loaded) from its name alone. Built from the library text files,
// cached in "bin/defnames.bin", kept current by the editor, and carrying each def's cached
// bounds from the per-file ".bounds" caches. Main thread only.
#pragma once

#include <cstdint>

struct GroupFile;

// The bounds block of a def: its first fifteen words (box, mid, vis distance, radius, lod scale,
// radius extension, subtree count, content flags).
inline constexpr int kGroupBoundsBytes = 60;
inline constexpr int kObjLibFileHashSlots = 600;
inline constexpr int kObjLibNameHashSlots = 16384;
inline constexpr char kObjLibBinPath[] = "bin/defnames.bin";

struct ObjectLibraryFile {
    char* path;  // from "object_library" on, extension ".geo"
    uint8_t loaded;
    uint32_t boundsChecksum;  // of the ".bounds" cache as last read; 0 until then
};

struct ObjectLibraryName {
    char* name;
    uint32_t fileAndRoot;  // file index in the low 16 bits, 1 in the high 16 for a root name
    uint8_t bounds[kGroupBoundsBytes];
};

inline int objectLibraryNameFile(const ObjectLibraryName* n) {
    return int(n->fileAndRoot & 0xFFFF);
}
inline bool objectLibraryNameIsRoot(const ObjectLibraryName* n) {
    return (n->fileAndRoot >> 16) != 0;
}

// Loads the index once per process.
void groupLoadLibs();
// Reads "bin/defnames.bin" or rebuilds it (scanning "object_library" first when scan is on):
// true when the stored index was used.
bool UpdateObjectLibraryBin(bool scan);

ObjectLibraryFile* objectLibraryFindEntry(const char* defName);
// The entry of a library path, added when missing.
ObjectLibraryFile* objectLibraryFileOf(const char* path);
int objectLibraryNameCount();
const char* objectLibraryNameAt(int index);
const char* objectLibraryNamePathAt(int index);
int objectLibraryFileCount();
ObjectLibraryFile* objectLibraryFileAt(int index);
// The ".geo" path of the file that defines a def name, or none.
const char* objectLibraryPathOf(const char* defName);

// Editor changes: a new library def (folder and name joined by '/'), one removed, and a library
// ".geo" reloaded with its new root names.
void objectLibraryAddDef(const char* defPath);
void objectLibraryRemoveDef(const char* defPath);
void objectLibraryUpdateFile(const char* geoPath, char** rootNames, int count);

bool objectLibrarySetBounds(const char* name, const void* bounds);
bool objectLibraryGetBounds(const char* name, void* bounds);
// Reads and checks a library's ".bounds" cache; true when its checksum is the expected one.
bool objectLibraryLoadBounds(const char* libraryPath, uint32_t expected);
// The checksum of a loaded library group file's defs, then objectLibraryLoadBounds with it.
void objectLibraryCheckBounds(GroupFile* file);
// The checksum the ".bounds" form gives entries (60 bytes, then the name), in order.
uint32_t objectLibraryBoundsChecksum(const void* const* bounds, const char* const* names,
                                     int count);
void objectLibraryClearLoaded();
// Every "_base_" name to the base definitions, then lets them finish.
void objectLibraryRegisterBasePieces();

// The parse tables of "bin/defnames.bin" and of a ".bounds" cache (tests write both).
struct ParseTableRow;
extern const ParseTableRow ParseObjectLibraryIndex[];
extern const ParseTableRow ParseObjectLibraryBounds[];
struct ObjectLibraryBoundsEntry {
    char* name;
    uint8_t bounds[kGroupBoundsBytes];
};
struct ObjectLibraryBoundsFile {
    ObjectLibraryBoundsEntry** entries;
};
// "geobin/" + the path from "object_library" on with ".bounds".
void objectLibraryBoundsPath(const char* libraryPath, char* out, int size);

// Forgets the index (the next groupLoadLibs loads it again). For tests.
void objectLibraryResetForTests();
