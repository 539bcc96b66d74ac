// The world as the map server sends it: SERVER_GROUPS (group files, their defs and the root
// placements; a full load also carries the map's header) and SERVER_DYNAMIC_DEFS (defs hidden
// or shown by name); the steps after a full load, a map loaded from disk without a server, and
// tracker handles that name a tracker across a world update. Main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct DefTracker;
struct GroupDef;
struct GroupFile;
struct Packet;

inline constexpr int kWorldLoadScreenNameSize = 260;   // 259 characters kept
inline constexpr char kWorldDefaultScene[] = "scenes/default_scene.txt";
inline constexpr char kWorldBaseScene[] = "scenes/default_base.txt";

// What the last SERVER_GROUPS said about the map.
struct WorldMapState {
    int updateSerial;
    int updateKind;
    int mapType;            // 2 bits
    int mapInstance;
    int noAutoGroup;
    int valueB;
    uint32_t valueC;
    int interfaceSkin;
    uint32_t mapFlags;      // bit 0 from the update
    char** loadScreens;     // EArray of strings, heap copies
    char mapFile[260];      // the whole name
    char mapPath[260];      // from "maps" on, forward slashes
    int loadingNest;
    bool worldLoaded;
    bool multiBase;
    uint32_t multiBaseKind;   // the map kind of the last multi-base update, read before its bases
    bool worldUpdateRequested;
    bool secondMapSwitch;   // the other switch of mapIsOutdoor
    DefTracker** cutSceneCameras;   // EArray
    Mat4* cutSceneMats;             // one per camera (heap)
};
WorldMapState& worldMapState();

// What receiving the world reaches in the subsystems above it: graphics frame, HUD, sound,
// missions, bases, the editor and the shell. Every member does nothing (answers the neutral
// value) until installed; installing copies the table.
struct WorldReceiveServices {
    // Graphics frame.
    void (*occlusionClear)() = nullptr;
    void (*clearCachedTracker)() = nullptr;     // the drawing code's cached tracker pointer
    void (*fullLoadReset)() = nullptr;          // its per-map switch, unless kept by its setting
    void (*loadScreensChanged)() = nullptr;     // a non-empty list: choose a loading screen again
    void (*loadScreenForPath)(const char* mapPath) = nullptr;
    void (*lodScaleChanged)() = nullptr;
    void (*fogReset)() = nullptr;
    void (*visTraysDetail)() = nullptr;
    int (*weld)() = nullptr;   // welds the interiors of the whole world; the welds made
    void (*buildLightGrids)() = nullptr;          // the light grids of the world's ambient groups
    // Shell.
    void (*windowTitle)() = nullptr;
    void (*crashText)(const char* mapFile) = nullptr;
    void (*loadUpdate)(const char* step) = nullptr;
    // HUD, sound, missions.
    void (*automapRemoveIcons)() = nullptr;
    void (*automapSetup)() = nullptr;
    void (*soundWorldChanged)() = nullptr;   // raises the flag under its lock when world sounds run
    void (*zowieLoadLocations)() = nullptr;
    // Bases. receive reads one base record (index -1: the single base); false when it failed.
    void (*baseClear)() = nullptr;
    bool (*baseReceive)(Packet* packet, int index, bool last, const Vec3 offset) = nullptr;
    void (*baseFinish)() = nullptr;     // rooms attached, defs built, the map window set up
    bool (*baseHasRooms)() = nullptr;
    void (*baseRaidLayout)(uint32_t kind, const uint32_t* a, const uint32_t* b, int count) = nullptr;
    // Editor.
    void (*editorWaiting)(bool on) = nullptr;
    void (*editorMarkUnsaved)() = nullptr;     // first change of a partial update
    void (*editorRoutesRefresh)() = nullptr;   // its NPC-route display
    // The number a cut-scene camera placed with "-1" takes (the editor tells the map server).
    int (*editorNextCutSceneNumber)(DefTracker* camera) = nullptr;
    void (*editorCutSceneCamerasChanged)() = nullptr;  // the camera list was collected again
};
void worldSetReceiveServices(const WorldReceiveServices& table);
const WorldReceiveServices& worldReceiveServices();

void worldReceiveGroups(Packet* packet);
// One file block; mapFile only for index 0. False when the stream went bad.
bool worldReceiveFile(Packet* packet, int fileIndex, GroupFile* mapFile);
// One def block of a file. False when the stream went bad (the def is then freed).
bool groupReceiveDef(Packet* packet, int defIndex, GroupFile* file);
void receiveDynamicDefs(Packet* packet);
void receiveLoadingScreens(Packet* packet);
void worldSetMapName(const char* name);
void worldFinishLoad(bool reapplyTextures);
// Loads a map from disk without a server. False for a name outside the data folders.
bool worldLoadLocalMap(const char* name);
bool mapIsOutdoor();

// A name from the server that the client opens: relative, inside the data folders, of
// [A-Za-z0-9_./-] only.
bool worldIsSafeServerPath(const char* name);

// A tracker named by its root reference id and the child indexes below it.
struct TrackerHandle {
    int rootId = -1;   // -1: released
    int depth = 0;
    int indexes[100];
    char** names = nullptr;   // depth names when filled with names (heap copies)
};
bool trackerHandleFill(DefTracker* tracker, TrackerHandle* handle, bool withNames);
int trackerHandleCompare(const TrackerHandle* a, const TrackerHandle* b);
DefTracker* trackerHandleResolve(const TrackerHandle* handle);
void trackerHandleCopy(const TrackerHandle* src, TrackerHandle* dst);
void trackerHandleFree(TrackerHandle* handle);

// Installs the world's handlers of the map link and its part of the entity update.
void worldReceiveInstall();
void worldReceiveResetForTests();
