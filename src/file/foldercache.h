// Folder cache: one tree of every game file that the data folders and the archives hold, keyed
// by game path, which decides once which copy of a file is seen, follows changes on disk and
// runs the reload callbacks registered for path patterns.
#pragma once

#include "core/stashtable.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

struct FolderNode;
struct FolderCache;

// Node flags.
inline constexpr uint32_t kFolderNodeLocationMask = 0xFFFF;   // signed 16 bits: >= 0 a data folder, < 0 an archive
inline constexpr uint32_t kFolderNodeFolder = 1u << 16;
inline constexpr uint32_t kFolderNodeWritable = 1u << 17;
inline constexpr uint32_t kFolderNodeHidden = 1u << 18;
inline constexpr uint32_t kFolderNodeSystem = 1u << 19;
inline constexpr uint32_t kFolderNodeInNameTable = 1u << 21;
inline constexpr uint32_t kFolderNodeResync = 1u << 22;

inline constexpr int kFolderCachePathSize = 260;
inline constexpr int kFolderCacheNameTableSize = 10000;
inline constexpr int kFolderCacheOverrideTableSize = 1000;
inline constexpr int kFolderNodesPerBlock = 4096;
inline constexpr int kFolderCacheMaxExcluded = 50;
// The location of a node found by a disk lookup of a path with a drive letter.
inline constexpr int kFolderCacheDriveLocation = -99;

// Pig modes.
inline constexpr int kPigModeSemiProduction = 2;   // folders watched and scanned into the tree
inline constexpr int kPigModeFileSystem = 4;       // no tree: every lookup looks at the disk

// Callback reasons.
inline constexpr int kFolderCacheReasonUpdated = 1;   // added or updated
inline constexpr int kFolderCacheReasonDeleted = 2;
inline constexpr int kFolderCacheReasonSharedMemory = 4;   // registered even while shared memory is on

// Folder filters.
inline constexpr int kFolderFilterNone = 0;
inline constexpr int kFolderFilterSkipName = 1;   // a sub-folder of that name is skipped at every depth
inline constexpr int kFolderFilterOnlyName = 2;   // only that top-level sub-folder of a data folder is scanned

struct FolderNode {
    FolderNode* next;
    FolderNode* prev;
    uint32_t flags;
    int32_t entryIndex;    // inside its archive; -1 for a disk file
    FolderNode* firstChild;
    FolderNode* lastChild;
    FolderNode* parent;
    const char* name;      // one path component, from the string cache
    int32_t size;
    uint32_t time;         // last write, seconds since 1970
};

using FolderCacheNodeCallback = void (*)(FolderCache* cache, FolderNode* node);
using FolderCacheCallback = void (*)(const char* path, int reason);
using FolderCacheCallbackEx = void (*)(FolderCache* cache, FolderNode* node, const char* path, int reason);

struct FolderCache {
    FolderNode* first;
    FolderNode* last;                   // insertion hint
    std::recursive_mutex lock;          // guards the tree and the name table
    StashTable nameTable;               // game path -> node, built on the first query
    char** folderNames;                 // growable array; index = location >= 0
    char** archiveNames;                // growable array; index = ~location, "<archive>:"
    FolderCacheNodeCallback nodeCreated;   // called under the lock: must not call back in
    FolderCacheNodeCallback nodeDeleted;
    bool scanNewFolders;
};

// What a lookup found, copied while the cache was locked, for callers on any thread.
struct FolderCacheFileInfo {
    int location;
    int entryIndex;
    int32_t size;
    uint32_t time;
    bool isFolder;
};

// ---- Life ----

// An empty cache. The thread that creates the first cache is the main thread from then on.
FolderCache* FolderCacheCreate();
// Stops watching its folders and frees everything; null does nothing.
void FolderCacheDestroy(FolderCache* cache);
// Adds a data folder at a location (>= 0) not yet named; unless the pig mode is the file-system
// mode, watches it and scans it into the tree.
void FolderCacheAddFolder(int location, FolderCache* cache, const char* path);
// Adds every entry of one archive of the archive provider (file/archiveprovider.h).
void FolderCacheAddArchive(FolderCache* cache, int archive, int location);
void FolderCacheAddAllArchives(FolderCache* cache);
int FolderCacheAddNewArchives(FolderCache* cache);   // how many were added

int FolderCacheGetMode();
// Switching from the file-system mode to the semi-production mode watches and scans the data
// folders named so far and adds the archives, as a cache made in that mode would have.
void FolderCacheSetMode(int mode);
void FolderCacheSetFileSystemOverride(FolderCache* cache, const char* folder);

// ---- Lookups ----

// The node of a game path, or null. The node belongs to the main thread's tree: other threads
// use FolderCacheLocate.
FolderNode* FolderCacheQuery(FolderCache* cache, const char* path);
// The disk or archive path of a node ("./data/texts/menu.ms", "./piggs/bin.pigg:/bin/x.bin").
char* FolderCacheGetRealPath(char* buffer, FolderNode* node, std::size_t size);
// FolderCacheQuery and FolderCacheGetRealPath in one step under the cache lock, safe on any
// thread; realPath and info may be null. False when the path has no node.
bool FolderCacheLocate(FolderCache* cache, const char* path, char* realPath, std::size_t size,
                       FolderCacheFileInfo* info);

// ---- Changes ----

// The update switch: while it is on, queries apply the monitor's notices first. On at load.
void FolderCacheSetUpdates(bool on);
bool FolderCacheUpdatesOn();
// Applies the directory monitor's notices (main thread only; elsewhere 0). 1 when it refused to
// run inside itself or met an overflow (the folder is then scanned again); 0 otherwise.
int FolderCacheProcessChanges();
void FolderCacheDoCallbacks();
void FolderCacheSetDeferCallbacks(bool on);
// While shared memory is on, only callbacks with kFolderCacheReasonSharedMemory are registered.
void FolderCacheSetCallback(int reasons, const char* pattern, FolderCacheCallback callback);
void FolderCacheSetCallbackEx(int reasons, const char* pattern, FolderCacheCallbackEx callback);
// A change found on disk or in an archive: attributes as the directory search gives them.
void FolderCacheFileUpdated(const char* path, uint32_t attributes, FolderCache* cache, int location,
                            int entryIndex, int32_t size, uint32_t time);
void FolderCacheFileRemoved(FolderCache* cache, const char* path);
void FolderCachePrintCallback(const char* path, int reason);

// ---- Excluded prefixes and scanning switches ----

// Appends the built-in prefixes ("d_") that are not listed yet. The list starts with them.
void FolderCacheAddExcludedPrefixes();
void FolderCacheAddExcludedPrefix(const char* prefix);
void FolderCacheRemoveExcludedPrefix(const char* prefix);
// "-qdv": prints "Using development data (d_)." and lets the cache see "d_" paths.
void FolderCacheSetDevelopmentData();
bool FolderCacheIsExcluded(const char* path);
bool FolderCacheStartsWithExcluded(const char* path);
// The list stays valid until the next change of it.
const char* const* FolderCacheGetExcludedPrefixes(int* count);
// "-nooverride", "-safemode": data folders are added without being scanned.
void FolderCacheDisableScanning();
void FolderCacheSetFolderFilter(int mode, const char* name);
void FolderCacheSetScanNewFolders(FolderCache* cache, bool on);

// ---- Nodes ----

// The merge rule: adds path under parent (head and tail are the list it goes into: the
// cache's top level or the parent's children) and answers its node, or null when a copy
// recorded earlier keeps its place. *created tells whether a new node was made.
FolderNode* FolderNodeAddPath(FolderNode** head, FolderNode** tail, FolderNode* parent, const char* path,
                              uint32_t time, int32_t size, int location, int entryIndex, bool* created);
FolderNode* FolderNodeFind(FolderNode* first, const char* path);
void FolderNodeDelete(FolderCache* cache, FolderNode* node, bool prune);
void FolderCacheDeleteNode(FolderCache* cache, FolderNode* node);
// callback(user, node, path of the folder holding it); 1 descends into a folder, 2 stops.
using FolderNodeWalkCallback = int (*)(void* user, FolderNode* node, const char* folderPath);
int folderNodeWalk(FolderNode* first, FolderNodeWalkCallback callback, void* user, const char* prefix);
// 1 descends into the node's children first; 2 stops the whole visit and is answered.
int FolderNodeVisit(FolderNode* first, int (*callback)(FolderNode* node));
// The node's game path from the root ("texts/English/menu.ms").
char* FolderNodeGetPath(FolderNode* node, char* buffer, std::size_t size);
int FolderNodeGetLocation(const FolderNode* node);
int FolderNodeGetArchiveIndex(const FolderNode* node);   // -1 for a node of a data folder
const char* strFindSeparator(const char* text);

// Counters of the last merges: updates and discards (reset by each archive add), files and
// folders scanned.
struct FolderCacheCounters {
    int updates, discards, filesScanned, foldersScanned, archiveEntriesSkipped;
};
FolderCacheCounters FolderCacheGetCounters();

// Back to the state at load: no cache state, the file-system mode, the update switch on, the
// built-in prefixes, scanning on, no callbacks. For tests.
void FolderCacheResetForTests();
