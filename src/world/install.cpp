// The world target's subsystems install their start-up steps when the program starts: the
// sequencer data, the entity code's sequencer table, the material tricks, the LOD infos, the
// geometry loader and reloads, the world's handlers of the map link, and its answers to the
// entity code's collision and targeting queries.
#include "anim/entseqadapter.h"
#include "core/standin.h"
#include "anim/georeload.h"
#include "anim/lodload.h"
#include "anim/lodtable.h"
#include "anim/modelcoll.h"
#include "anim/modelreduce.h"
#include "anim/seqinstall.h"
#include "anim/trickload.h"
#include "anim/enttype.h"
#include "anim/seqinst.h"
#include "app/cmddebug.h"
#include "app/pophelp.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entmotion.h"
#include "entity/entparts.h"
#include "entity/entseq.h"
#include "protocol/playercmds.h"
#include "world/collgrid.h"
#include "world/entworld.h"
#include "world/gridcache.h"
#include "world/group.h"
#include "world/groupdyn.h"
#include "world/maploader.h"
#include "world/minimap.h"
#include "world/objlib.h"
#include "world/worldservices.h"
#include "world/worldreceive.h"

namespace {

constexpr uint32_t kWorldLinkFlags = 0x40000 | 0x400000;

// An entity whose sequencer wears a library piece from the world: the piece comes back when it
// was detached, and a piece linked into the world also resets the visible trays, rebuilds the
// dynamic-object list and forgets every entity's world links.
void worldEntityFreed(Entity* e) {
    SeqInst* seq = e ? e->seq : nullptr;
    if (!seq || !seq->type || !(seq->type->flags & kEntTypeUseDynamicLibraryPiece)) return;
    if (!seq->libraryPiece) seqCreateLibraryPieces(seq, e);
    const GroupDef* piece = static_cast<const GroupDef*>(seq->libraryPiece);
    if (!piece || (piece->contentFlags & kWorldLinkFlags) != kWorldLinkFlags) return;
    VTR_CALL_HOOK(worldSvcGraphics(), vistrayResetAll);
    groupDynBuildList();
    entClearWorldLinks();
}

void worldInstall() {
    seqInstall();
    entSeqAdapterInstall();
    trickInstall();
    lodinfoInstall();
    // Automatic LODs replay the reductions that come with each model.
    modelReduceInstall();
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
    modelSetCtrisFreedHook(&collForgetModelBoxes);
    // Start-up's world steps.
    WorldServices shell = svcWorld();
    shell.allocCollisionScratch = &gridCacheInit;
    shell.groupInfoInit = &groupInfoInit;
    shell.loadLibraryIndex = &groupLoadLibs;
    // Library files load as their trackers open (at most once each); start-up loads only the
    // index.
    shell.loadObjectLibraries = [] {};
    svcSetWorld(shell);

    // The console's map name and the developers' shoulder scale of the player's body.
    PlayerCmdServices commands = commPlayerCmdServices();
    commands.mapFileName = [] { return static_cast<const char*>(worldMapState().mapFile); };
    commSetPlayerCmdServices(commands);
    DevCmdServices dev = devCmdServices();
    dev.shoulderScale = []() -> float* {
        Entity* e = entPlayerPtr();
        return e && e->seq ? &e->seq->shoulderScale : nullptr;
    };
    devCmdSetServices(dev);

    // The pop-up help's map id: the value of the map header the map window reads.
    PopHelpServices help = popHelpServices();
    help.mapId = [] { return worldMapState().valueB; };
    popHelpSetServices(help);

    // A world-object entity that goes takes its library piece's world links with it.
    EntPartHooks parts = entParts();
    parts.worldEntityFreed = &worldEntityFreed;
    entSetPartHooks(parts);
}

}  // namespace

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemWorld = (appRegisterSubsystem("geometry and animation", 13, &worldInstall), true);
