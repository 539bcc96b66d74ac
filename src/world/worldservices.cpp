// The service tables of the world model and the editor state it owns.
#include "world/worldservices.h"

#include "world/groupdyn.h"
#include "world/maploader.h"

namespace {

// Every member starts as a null pointer from its default initializer, so code that calls through a
// table must test the member first.
WorldGraphicsServices g_graphics;
WorldTextureServices g_textures;
WorldEffectServices g_effects;
WorldBaseServices g_bases;
WorldEditorServices g_editor;
WorldEntityServices g_entities;
WorldPhysicsServices g_physics;
// Starts filled, so map loading works before anything is installed.
WorldLoaderServices g_loader = groupLoaderServices();
// Filled by position: the pointer lands in rebuildDynamicList because that is the struct's first
// member.
WorldDefServices g_defs = {&groupDynBuildList};
// Static storage zeroes it: nothing selected, null pointers, flags false.
EditTrackerState g_editState;

}  // namespace

EditTrackerState& editTrackerState() { return g_editState; }

// Assignment replaces the whole table and merges nothing: a member left null in the new one clears
// what an earlier install put there.
void worldSvcSetGraphics(const WorldGraphicsServices& table) { g_graphics = table; }
void worldSvcSetTextures(const WorldTextureServices& table) { g_textures = table; }
void worldSvcSetEffects(const WorldEffectServices& table) { g_effects = table; }
void worldSvcSetBases(const WorldBaseServices& table) { g_bases = table; }
void worldSvcSetEditor(const WorldEditorServices& table) { g_editor = table; }
void worldSvcSetEntities(const WorldEntityServices& table) { g_entities = table; }
void worldSvcSetPhysics(const WorldPhysicsServices& table) { g_physics = table; }
// To override one loader member, copy worldSvcLoader(), change that and install the copy; a fresh
// table would drop the rest.
void worldSvcSetLoader(const WorldLoaderServices& table) { g_loader = table; }
void worldSvcSetDefs(const WorldDefServices& table) { g_defs = table; }

// The reference is to the live table, so one kept by a caller shows later installs too.
const WorldGraphicsServices& worldSvcGraphics() { return g_graphics; }
const WorldTextureServices& worldSvcTextures() { return g_textures; }
const WorldEffectServices& worldSvcEffects() { return g_effects; }
const WorldBaseServices& worldSvcBases() { return g_bases; }
const WorldEditorServices& worldSvcEditor() { return g_editor; }
const WorldEntityServices& worldSvcEntities() { return g_entities; }
const WorldPhysicsServices& worldSvcPhysics() { return g_physics; }
const WorldLoaderServices& worldSvcLoader() { return g_loader; }
const WorldDefServices& worldSvcDefs() { return g_defs; }
