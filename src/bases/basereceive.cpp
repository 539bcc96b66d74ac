// The client's side of a received base and the members of the lower tables it installs.
#include "bases/basereceive.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseedit.h"
#include "bases/basegroup.h"
#include "bases/baseimage.h"
#include "character/charlinks.h"
#include "core/earray.h"
#include "core/standin.h"
#include "entity/entity.h"
#include "entity/entplayerfull.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "world/group.h"
#include "world/scene.h"
#include "world/tracker.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"

namespace {

// Installs received bases into the world and fills the service tables through which other modules
// reach them. An image is decoded by baseReceive, and baseClientApply then resolves templates,
// builds the world groups and shifts the items of extra bases to their place. The map's own base
// takes two calls, receive and then baseFinish, while extra bases do both in baseClientReceive. A
// failed decode raises the refusal flag and leaves the built world alone.
struct ServerValues {
    int third = 0, betaBase = 0, fifth = 0;
};
ServerValues g_values;

// Index 0 is the own base and extras count from 1, so index 1 is g_extraBases[0]. Null when out of
// range.
Base* target(int index) {
    if (index == 0) return &g_base;
    return index >= 1 && index <= eaSize(&g_extraBases) ? g_extraBases[index - 1] : nullptr;
}

}  // namespace

void baseSetIncomingMultiBaseKind(int kind) { g_multiBaseKind = kind; }

bool baseClientApply(int index, const float* offset, bool last) {
    Base* base = target(index);
    if (!base) return false;
    baseResolveRoomTemplates(base);
    const char* scene = sceneFileName();
    if (std::strcmp(scene ? scene : "", kWorldBaseScene) != 0) sceneLoad(kWorldBaseScene);
    // Missing templates stop the build unless this is the last base, which is built regardless.
    if (!last && baseRoomsMissingTemplate(base)) return false;
    // The offset holds for this one build and is cleared right after, so a later build does not
    // inherit it.
    baseSetBuildOffset(offset);
    baseBuildWorldGroups(base, index == 0 ? 0 : index - 1);
    baseSetBuildOffset(nullptr);
    if (offset) {
        auto* tracker = static_cast<DefTracker*>(base->ref);
        if (tracker) copyVec3(tracker->mat[3], offset);
        const float* at = tracker ? tracker->mat[3] : offset;
        for (int r = eaSize(&base->rooms) - 1; r >= 0; --r) {
            BaseRoom* room = base->rooms[r];
            for (int i = eaSize(&room->details) - 1; i >= 0; --i) {
                RoomDetail* item = room->details[i];
                if (!item) continue;
                // The entity is placed from the item's matrix before that matrix is shifted, so
                // both move once: item x 10 with offset 1000 puts both at 1010. A second call on
                // the same records would shift them again.
                if (item->e) {
                    Mat4 m;
                    std::memcpy(m, item->mat, sizeof m);
                    addVec3(m[3], at, m[3]);
                    entSetMatChecked(item->e, m);
                }
                addVec3(item->mat[3], at, item->mat[3]);
            }
        }
    }
    baseEntsResetLighting();
    if (last && index >= 1) baseExtraExtentUpdate();
    if (const auto setup = VTR_HOOK_MEMBER(worldReceiveServices(), automapSetup)) setup();
    // The editor's selection points into the records just replaced: found again by id.
    if (index == 0) baseEditRefreshSelection();
    return true;
}

bool baseClientReceive(Packet* pkt, int index, bool last, const Vec3 offset) {
    if (!baseReceive(pkt, index)) {
        // Every difference is refused until the whole image the request brings.
        baseSetImageRefused(true);
        pktSendBitsPack(commInputPacket(), 1, CLIENTINP_REQ_WORLD_UPDATE);
        return false;
    }
    // Must precede the apply, which builds the groups and moves the items out of room coordinates.
    if (index >= 1 && !last) baseExtraPrepare(index);
    return baseClientApply(index, index >= 1 ? offset : nullptr, last);
}

void baseSetServerValues(int third, int betaBase, int fifth) { g_values = {third, betaBase, fifth}; }
int baseBetaValue() { return g_values.betaBase; }

bool baseOnBaseMap() { return eaSize(&g_base.rooms) > 0 || eaSize(&g_extraBases) > 0; }

const GroupDef* baseRoomDefAt(const Vec3 pos) {
    int block[2];
    const BaseRoom* room = baseRoomAtPos(&g_base, pos, block);
    return room ? room->def : nullptr;
}

DefTracker* baseRootTracker() { return static_cast<DefTracker*>(g_base.ref); }

// Block bounds of the own base with inclusive maxima. A room at x -32 with 3 blocks of 16 covers
// blocks -2 to 0. Without rooms it returns false and leaves out untouched.
bool baseBlockGrid(MapBaseGrid* out) {
    const int s = g_base.roomBlockSize > 0 ? g_base.roomBlockSize : kBaseSnap;
    bool any = false;
    for (int i = 0; i < eaSize(&g_base.rooms); ++i) {
        const BaseRoom* room = g_base.rooms[i];
        const int x0 = baseTruncToInt(std::floor(room->pos[0] / float(s)));
        const int z0 = baseTruncToInt(std::floor(room->pos[2] / float(s)));
        const int x1 = x0 + std::max(room->size[0], 1) - 1, z1 = z0 + std::max(room->size[1], 1) - 1;
        // The first room seeds the bounds; starting from zeros would wrongly include block 0.
        if (!any) *out = MapBaseGrid{x0, z0, x1, z1, float(s), 0};
        out->minX = std::min(out->minX, x0);
        out->minZ = std::min(out->minZ, z0);
        out->maxX = std::max(out->maxX, x1);
        out->maxZ = std::max(out->maxZ, z1);
        any = true;
    }
    return any;
}

bool baseDemoSetUp() {
    baseResolveRoomTemplates();
    baseBuildWorldGroups(&g_base, 0);
    baseEditRefreshSelection();
    return true;
}

void baseReceiveInstall() {
    // Each table is fetched, changed and stored back, so members set elsewhere are kept.
    WorldReceiveServices receive = worldReceiveServices();
    receive.baseReceive = [](Packet* pkt, int index, bool last, const Vec3 offset) {
        if (index < 0) {
            // The map's own base: the world asks for a fresh update and then finishes it.
            if (baseReceive(pkt, 0)) return true;
            baseSetImageRefused(true);
            return false;
        }
        // Stored with the first extra base, before the receive below, so the kind is in place when
        // that base is prepared.
        if (index == 1) baseSetIncomingMultiBaseKind(int(worldMapState().multiBaseKind));
        return baseClientReceive(pkt, index, last, offset);
    };
    // Passes last as false, so the own base is not built while a room template is missing.
    receive.baseFinish = [] { baseClientApply(0, nullptr, false); };
    receive.baseRaidLayout = [](uint32_t kind, const uint32_t* a, const uint32_t* b, int count) {
        baseSidesSet(int(kind), a, b, count);
        baseSidesInstall();
    };
    worldSetReceiveServices(receive);

    WorldBaseServices world = worldSvcBases();
    world.clearCachedBase = [] {
        baseForgetWorldGroups(&g_base);
        for (int i = 0; i < eaSize(&g_extraBases); ++i) baseForgetWorldGroups(g_extraBases[i]);
    };
    world.roomDefAt = &baseRoomDefAt;
    world.rootTracker = &baseRootTracker;
    world.baseGrid = &baseBlockGrid;
    worldSvcSetBases(world);

    EntPlayerFullServices full = entPlayerFullServices();
    full.baseValues = &baseSetServerValues;
    entPlayerFullSetServices(full);

    CharServices chars = charServices();
    chars.betaBase = &baseBetaValue;
    charSetServices(chars);
}
