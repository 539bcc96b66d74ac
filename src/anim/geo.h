// Geometry files (".geo"): the header reader, the loaded-files and missing-files tables, the
// file-level load with its states and flags, and model lookup by name.
//
// A file's header (names, counts, bounds, model records) is read once and kept; its data area
// (the packed arrays) is read when a model first needs it (anim/model.h).
#pragma once

#include <cstdint>
#include <vector>

#include "anim/model.h"

struct FileWrapper;
struct LODInfo;

// Load flags of geoLoad.
inline constexpr int kGeoLoadBackground = 0x1;   // the data area on the loader thread
inline constexpr int kGeoLoadNow = 0x2;          // the data area now
inline constexpr int kGeoLoadHeaderOnly = 0x4;
inline constexpr int kGeoLoadForce = 0x8;        // read again even when loaded, and wait
inline constexpr int kGeoLoadUnregistered = 0x10;   // header only, without creating the table
// Use flags.
inline constexpr int kGeoUseTexBinds = 0x2;      // resolve texture bindings after the header
inline constexpr int kGeoUseOwnerMask = 0xC;     // ownership bits kept in useMask
inline constexpr int kGeoUseWorld = 0x4;         // the world's owner bit
inline constexpr int kGeoUseCharacters = 0x8;    // the character-and-effect tree's owner bit
inline constexpr int kGeoUseRaw = 0x10;          // no tricks, models unsorted

inline constexpr int kGeoNameMax = 191;          // longest file name a record holds
inline constexpr int kGeoHeaderNameSize = 124;
inline constexpr int kGeoHeaderBytes = 140;      // the GeoHeader in the file
inline constexpr int kGeoLodInfoRecordBytes = 148;
inline constexpr int kGeoLodInfoBandBytes = 24;
inline constexpr int kGeoLoadedTableSize = 1000;
inline constexpr int kGeoMissingTableSize = 5000;

struct GeoHeader {
    char name[kGeoHeaderNameSize];
    Model* firstModel;   // the model array
    float length;
    Model** models;      // sorted by name unless loaded raw
    int32_t modelCount;
};

struct GeoLoadData {
    GeoLoadData* next;   // the loader's finished list
    GeoLoadData* prev;
    GeoHeader header;
    char name[kGeoNameMax + 1];
    const char** texNames;   // texNameCount names (at least one) inside headerBuffer
    int texNameCount;
    int headerSize;
    int dataSize;
    int loadState;           // 0 not registered, then kGeoState*
    int loadFlags;           // the use flags of the first load
    int dataRead;            // how the latest data read ended (GeoDataRead)
    FileWrapper* file;       // kept between the header read and the data read
    int useMask;
    uint8_t* headerBuffer;   // the unpacked header (owned)
    uint8_t* dataBuffer;     // the data area once read (owned)
    int64_t dataOffset;
    int version;
    LODInfo** lodInfos;      // per model from the file's LOD-info block (versions 2-5), or none
    TexId* texIds;           // every texture-index run, decoded (owned)
    int texIdCount;
    // The model records: header.firstModel holds arrayCount of them; a reload in place keeps
    // them and adds records of its own for new models (owned, an EArray). header.models lists
    // the file's models, which after a reload need not be the array.
    int arrayCount;
    Model** addedModels;
    int lodInfoCount;        // entries of lodInfos
};

// Loads a file's header (and, by the flags, its data area); none when the file is missing or
// refused. A ".anm" extension (any case) is read as ".geo".
GeoLoadData* geoLoad(const char* fileName, int loadFlags, int useFlags);
// Loads the file as geoLoad does, adds useFlags & 0xC to its useMask and finds the model by its
// base name (a "__" suffix in either name is ignored).
Model* modelFind(const char* fileName, const char* modelName, int loadFlags, int useFlags);
// Reads and checks the header of an open file into gld. Every field, block and record must lie
// inside the header and the data area inside the file; otherwise "Bad file size." and false.
bool geoLoadData(FileWrapper* file, GeoLoadData* gld, int useFlags);
// Reads a loaded file again and puts the new models into the old records, so that every
// pointer to a Model stays valid: a model of an equal name (geoReloadNamesEqual) keeps its
// record, a new one gets a record, a vanished one leaves the list (its record stays). False
// when the file was not loaded; *suffixOnly is set when a name matched only by a "__" suffix.
// A file that no longer loads leaves everything as it was.
bool geoReloadInPlace(const char* fileName, bool* suffixOnly);
// Sorts gld's model pointers by base name (no case; a shorter name first on a tie).
void geoSortModels(GeoLoadData* gld);
// The model of gld with that base name, by bisection over the sorted pointers.
Model* geoFindModel(GeoLoadData* gld, const char* modelName);
// Forgets the remembered missing names.
void geoClearMissingFiles();
// The loaded record of a name, or none; nothing is read.
GeoLoadData* geoFindLoaded(const char* fileName);
// Gives every model of every loaded file its object trick again (after the tricks changed).
void geoRefreshTricks();
// Frees a record with its models (the caller has taken it out of the tables).
void geoFreeLoadData(GeoLoadData* gld);

// On by default; off serves background requests (load flags exactly 1) at once.
extern bool geoBackgroundLoadSwitch;

// Renderer services of the geometry code. Unset (or a null member): nothing happens, no texture
// is found and no texture load is pending.
struct GeoRendererHooks {
    void (*resolveTexBinds)(Model* model);    // texture bindings (use flag 2, loose models)
    void (*processFinishedTextures)();        // takes over textures the texture loader finished
    int (*pendingTextureLoads)();
    // The texture of a name, else the base texture of its binding, else none: the surface of
    // the collision triangles that use it.
    const void* (*surfaceForTexture)(const char* name);
    void (*freeVbo)(Model* model);            // the render thread drops the vertex buffer
    void (*freeUnpacked)(Model* model);       // frees model->unpack
    void (*freeRenderSetup)(Model* model);
    void (*redoRenderSetup)(Model* model);    // from the model's trick
};
void geoSetRendererHooks(const GeoRendererHooks* hooks);
// The installed hooks, or a record of null members.
const GeoRendererHooks* geoRendererHooks();

// Every loaded record: those in the table and those a forced read replaced.
std::vector<GeoLoadData*> geoLoadedFiles();
// Takes a record out of the table (only when the table maps its name to it) and the replaced
// list, before it is freed.
void geoForgetLoaded(GeoLoadData* gld);

// Frees every loaded and retired record and both tables. For tests.
void geoResetForTests();
