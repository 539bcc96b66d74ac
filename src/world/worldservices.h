// What the world model reaches in the subsystems above it (graphics frame and renderer, effects,
// bases, the world editor, entities, physics) and in modules of its own target (the map loader,
// dynamic objects). Each owner installs its table once at start-up (main thread); a member it
// leaves null, and every member before anything is installed, does nothing and answers the
// neutral value given with it. Installing copies the table. The loader table and the defs table
// start out holding the world's own members (groupLoaderServices in maploader.h,
// groupDynBuildList in groupdyn.h); tests replace them.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct BasicTexture;
struct DefTracker;
struct GroupDef;
struct GroupFile;
struct TexBind;
struct DefTexWordParams;
struct VisTray;

// Graphics frame and renderer.
struct WorldGraphicsServices {
    // The vis-tray defs of a tracker subtree into, or out of, the vis-tray grid.
    void (*vistrayAddTracker)(DefTracker* tracker) = nullptr;
    void (*vistrayRemoveTracker)(DefTracker* tracker) = nullptr;
    // Takes the tracker out of the lists of the tray that lists it, clears its tray pointer and
    // closes it again.
    void (*vistrayRemoveListedTracker)(DefTracker* tracker, VisTray* tray) = nullptr;
    // The vis-tray records made for a vis-tray tracker.
    void (*vistrayDestroyForTracker)(DefTracker* tracker) = nullptr;
    void (*vistrayResetAll)() = nullptr;
    void (*vistrayFree)() = nullptr;   // every tray, and the tray table emptied
    void (*freeTrayData)(DefTracker* tracker) = nullptr;   // a vis-tray tracker's tray data
    // One render-data entry of a tracker, through the release of the current drawing mode.
    void (*releaseRenderData)(void* entry) = nullptr;
    // A tracker's vertex colours, made by the drawing code's relighting.
    void (*releaseVertexColors)(void* colors) = nullptr;
    // The world changed: the drawing code's generation counters move and its cached tracker
    // pointers (the vis-tray code's among them) are cleared.
    void (*worldChanged)() = nullptr;
    // The sky from the scene's list of sky file names (an EArray; none for an empty list).
    void (*skyLoad)(char** names) = nullptr;
    // Flags the scene's texture swaps for the world's trackers and applies them.
    void (*applyWorldTexSwaps)() = nullptr;
    // Loads a map and builds its minimap pictures (the "Binning map images" walk).
    void (*mapImage)(const char* mapPath) = nullptr;
    // Whether the tracker is drawn hidden as part of a destroyed dynamic object. Neutral: false.
    bool (*hiddenDynamic)(DefTracker* tracker) = nullptr;
    // Loading progress: a step's name and its weight in bytes.
    void (*loadUpdate)(const char* step, int64_t weight) = nullptr;
    // The scene file was loaded again after it changed on disk.
    void (*sceneReloaded)() = nullptr;
};

// Renderer: textures and texture bindings. What the world keeps of them is the pointers these
// hand out; it never looks inside. The graphics frame, which reaches both the world and the
// renderer, fills it from the texture library.
struct WorldTextureServices {
    // The texture header of a name (a leading '!' ignored), nothing loaded. Neutral: none.
    BasicTexture* (*find)(const char* name) = nullptr;
    // The binding of a name after the scene's texture swaps. Neutral: none.
    TexBind* (*findComposite)(const char* name) = nullptr;
    // A header's flag word (kTexCubemap marks a cube map) and its OpenGL bind target.
    uint32_t (*flags)(const BasicTexture* texture) = nullptr;
    uint32_t (*bindTarget)(const BasicTexture* texture) = nullptr;
    // A binding's base texture, or none.
    BasicTexture* (*bindBase)(const TexBind* bind) = nullptr;
    // The texture of a name with a load request; the white texture when unknown.
    BasicTexture* (*loadByName)(const char* name, int useFlags, int flags) = nullptr;
    // Adds use flags to a binding and requests its layer textures.
    void (*bindLoadLayers)(TexBind* bind, int useFlags, int flags) = nullptr;
    TexBind* (*whiteBind)() = nullptr;
    // The dynamic binding of a text-on-texture layout with its parameters; the renderer copies
    // what it keeps of params.
    TexBind* (*wordsGetTexture)(const DefTexWordParams* params, int useFlags, int flags) = nullptr;
    // Frees a binding made for a text-on-texture layout: true when bind was one.
    bool (*wordsFreeTexture)(TexBind* bind) = nullptr;
    // Applies the scene's texture swap list to the texture table.
    void (*applySwaps)() = nullptr;
};

// Effects.
struct WorldEffectServices {
    void (*deleteSoft)(int handle) = nullptr;   // lets the effect fade out
};

// Arena, bases, raids and auction.
// A supergroup base's block grid (blocks minX..maxX by minZ..maxZ, each blockSize units) at a
// floor height.
struct MapBaseGrid {
    int minX, minZ, maxX, maxZ;
    float blockSize;
    float floorHeight;
};

struct WorldBaseServices {
    void (*freeRenderCaches)() = nullptr;   // the base editor's cached render lists
    void (*clearCachedBase)() = nullptr;    // the process-wide base pointers, at a world reset
    // The object library's "_base_" pieces, one at a time, then the end of the list.
    void (*registerPiece)(const char* name) = nullptr;
    void (*finishPieces)() = nullptr;
    // The current base's room def at a position, and the base's root tracker. Neutral: none.
    const GroupDef* (*roomDefAt)(const Vec3 pos) = nullptr;
    DefTracker* (*rootTracker)() = nullptr;
    // The block grid of the base the player is in, and of the base editor. Neutral: no base.
    bool (*baseGrid)(MapBaseGrid* out) = nullptr;
    bool (*editorGrid)(MapBaseGrid* out) = nullptr;
};

// The world editor's state that refreshing and closing trackers read and write. The world owns
// the record (editTrackerState); the editor keeps it up to date.
struct EditTrackerState {
    int selectedCount;
    DefTracker* selected;          // the single selected tracker (selectedCount 1)
    DefTracker* remembered[2];     // two remembered trackers
    int rememberedRootId[2];       // the root id of each one's tree
    DefTracker* third;             // a tracker pointer cleared when its tracker closes
    bool selectionRestored;        // set when a refresh put a selection back
    DefTracker** moved;            // EArray: trackers whose matrix the editor changed
    bool active;
    bool panelHasKeyboard;
};
EditTrackerState& editTrackerState();

// Developer tools: the world editor.
struct WorldEditorServices {
    // A closed tracker that is part of the edit selection: the editor leaves that state.
    void (*onTrackerClose)(DefTracker* tracker) = nullptr;
    // Makes a tracker the editor's selection again after a refresh or a world update.
    void (*layerList)(DefTracker* tracker, int rootId, int a, int b) = nullptr;
    // Entry i of the edit selection (i below editTrackerState().selectedCount), so that a world
    // update can name every selected tracker. Neutral: none.
    DefTracker* (*selectedAt)(int index) = nullptr;
    // Around a world update: the matrices of the transform tool's pivot, offset and scale
    // (false when it carries nothing), then, once the selection is restored, those matrices
    // (none when nothing was carried) and whether the update replaced a selected tracker (its
    // def, version or place changed).
    bool (*saveTransient)(Mat4 out[3]) = nullptr;
    void (*restoreTransient)(const Mat4* saved, bool replaced) = nullptr;
    // The library menu's item of a library def path (without "object_library/").
    void (*libraryMenuAdd)(const char* path) = nullptr;
    void (*libraryMenuRemove)(const char* path) = nullptr;
};

// Player movement: what it keeps per entity for the world. (The entity code below answers for
// itself: the world calls it directly.)
struct WorldEntityServices {
    void (*clearVolumes)() = nullptr;       // every entity's volume list, built for the old world
};

// Client physics and the world's physics shapes.
struct WorldPhysicsServices {
    // Whether a physics scene, the SDK wrapper and the core are all present. Neutral: false.
    bool (*scenePresent)() = nullptr;
    // Shuts the scene down; true on success.
    bool (*shutdownScene)() = nullptr;
    // Starts the scene again for a new world; true on success.
    bool (*restartScene)() = nullptr;
    // A def's world physics shape: its mesh released and the shape forgotten.
    void (*releaseDefShape)(GroupDef* def) = nullptr;
    // A triangle-mesh shape cooked from vertices and index triples. Neutral: none.
    void* (*cookTriangleMesh)(const Vec3* vertices, int vertexCount, const uint32_t* triangles,
                              int triangleCount) = nullptr;
    // A static actor of the shape at the pose, made at once. Neutral: none.
    void* (*uploadShape)(const Mat4 pose, const GroupDef* def, void* shape) = nullptr;
    void (*queueActorRelease)(void* actor) = nullptr;   // leaves the scene at the next step
    void (*freeCookingBuffer)() = nullptr;              // once every world shape is cooked
    // The controlled entity that world actors grow around, and its position. Neutral: none.
    const void* (*controlledEntity)(Vec3 position) = nullptr;
};

// Map and library loading and the object-library index.
struct WorldLoaderServices {
    // A def's library file read when it is known by name only.
    void (*ensureLoaded)(GroupDef* def) = nullptr;
    // Reads a group file by its full name; false when it could not.
    bool (*loadFile)(GroupFile* file) = nullptr;
    // The library file (as the index names it) of a def the index knows. Neutral: none.
    const char* (*libraryFileOf)(const char* defName) = nullptr;
    void (*addLibraryDef)(GroupDef* def) = nullptr;       // enters an object-library def
    void (*checkBounds)(const char* defName) = nullptr;   // the library's bounds cache
    void (*clearLoadedFlags)() = nullptr;                 // of every index entry
    // The drawing code's cached values of the world it drew, cleared at a world reset.
    void (*clearCachedValues)() = nullptr;
    // A def's level-of-detail distances from its text values, model and trick.
    void (*recalcLod)(GroupDef* def) = nullptr;
    // The map's minimap description and extents, before a map save.
    void (*minimapBuild)() = nullptr;
};

// Dynamic objects (the table starts out holding groupDynBuildList).
struct WorldDefServices {
    void (*rebuildDynamicList)() = nullptr;
};

void worldSvcSetGraphics(const WorldGraphicsServices& table);
void worldSvcSetTextures(const WorldTextureServices& table);
void worldSvcSetEffects(const WorldEffectServices& table);
void worldSvcSetBases(const WorldBaseServices& table);
void worldSvcSetEditor(const WorldEditorServices& table);
void worldSvcSetEntities(const WorldEntityServices& table);
void worldSvcSetPhysics(const WorldPhysicsServices& table);
void worldSvcSetLoader(const WorldLoaderServices& table);
void worldSvcSetDefs(const WorldDefServices& table);
const WorldGraphicsServices& worldSvcGraphics();
const WorldTextureServices& worldSvcTextures();
const WorldEffectServices& worldSvcEffects();
const WorldBaseServices& worldSvcBases();
const WorldEditorServices& worldSvcEditor();
const WorldEntityServices& worldSvcEntities();
const WorldPhysicsServices& worldSvcPhysics();
const WorldLoaderServices& worldSvcLoader();
const WorldDefServices& worldSvcDefs();
