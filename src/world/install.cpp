// The world target's subsystems install their start-up steps when the program starts: the
// sequencer data, the entity code's sequencer table, the material tricks, the LOD infos, the
// geometry loader and reloads, the world's handlers of the map link, and its answers to the
// entity code's collision and targeting queries.
#include "anim/entseqadapter.h"
#include "anim/georeload.h"
#include "anim/lodload.h"
#include "anim/lodtable.h"
#include "anim/seqinstall.h"
#include "anim/trickload.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "world/entworld.h"
#include "world/gridcache.h"
#include "world/group.h"
#include "world/maploader.h"
#include "world/minimap.h"
#include "world/objlib.h"
#include "world/worldservices.h"
#include "world/worldreceive.h"

namespace {

void worldInstall() {
    seqInstall();
    entSeqAdapterInstall();
    trickInstall();
    lodinfoInstall();
    // Changed bands reach the world through a reset of its tricks and geometry.
    lodtableSetWorldRefresh([] { groupResetAll(kGroupResetTrickFlags | kGroupResetGeometry); });
    // Reloaded library geometry brings its root names to the object library.
    geoReloadInstall(&objectLibraryUpdateFile);
    // A map save builds the minimap description first, which recomputes the map extents; the
    // description is let go, so the save's path is not needed for it.
    WorldLoaderServices loader = worldSvcLoader();
    loader.minimapBuild = [] { minimapBuild(nullptr); };
    worldSvcSetLoader(loader);
    worldReceiveInstall();
    worldEntityInstall();
    // Start-up's world steps.
    WorldServices shell = svcWorld();
    shell.allocCollisionScratch = &gridCacheInit;
    shell.groupInfoInit = &groupInfoInit;
    shell.loadLibraryIndex = &groupLoadLibs;
    svcSetWorld(shell);
}

}  // namespace

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemWorld = (appRegisterSubsystem("geometry and animation", 13, &worldInstall), true);
