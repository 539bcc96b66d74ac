// The base editor's surroundings for tests and benchmarks: the mouse is a straight-down ray at
// world (x, z) = (mouse x, mouse y), the player stands at the origin, the clock is held at 100 s
// and every item is visible; the world cast is the caller's. A scene holds a room template that
// takes furniture over a fresh editor, base and input packet.
#pragma once

#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseedit.h"
#include "bases/baseextents.h"
#include "core/earray.h"
#include "protocol/clientcomm.h"

namespace basekit {

struct EditorScene {
    DetailAllowed furniture{};
    DetailAllowed** allowed = nullptr;
    RoomTemplate roomTemplate{};

    void open(const char* templateName, int blockSize) {
        detailBoundsClear();
        placementCacheClear();
        baseEditResetForTests();
        baseClear(&g_base);
        g_base.roomBlockSize = blockSize;
        commNewInputPacket();
        furniture.pchCategory = const_cast<char*>("Furniture");
        eaPush(&allowed, &furniture);
        roomTemplate.pchName = const_cast<char*>(templateName);
        roomTemplate.ppDetailAllowed = allowed;
        eaPush(&g_RoomTemplateDict.ppRooms, &roomTemplate);   // the image names rooms' templates
    }
    void close() {
        baseEditResetForTests();
        baseClear(&g_base);
        commFreeInputPacket();
        detailBoundsClear();
        placementCacheClear();
        eaFindAndRemove(&g_RoomTemplateDict.ppRooms, &roomTemplate);
        if (!eaSize(&g_RoomTemplateDict.ppRooms)) eaDestroy(&g_RoomTemplateDict.ppRooms);
        roomTemplate.ppDetailAllowed = nullptr;
        eaDestroy(&allowed);
    }
};

// The floor met at a height under the ray's start.
inline void floorHit(const Vec3 start, float height, BaseWorldHit* hit) {
    *hit = BaseWorldHit{};
    hit->pos[0] = start[0];
    hit->pos[1] = height;
    hit->pos[2] = start[2];
    identityMat4(hit->groupMat);
}

inline void straightDownMouse(bool (*castRay)(const Vec3 start, const Vec3 end, int kind, BaseWorldHit* hit)) {
    BaseEditEnv& env = baseEditEnv();
    env.mouseRay = [](int x, int y, Vec3 start, Vec3 end) {
        start[0] = end[0] = float(x);
        start[2] = end[2] = float(y);
        start[1] = 1000;
        end[1] = -1000;
    };
    env.castRay = castRay;
    env.playerPos = [](Vec3 out) {
        out[0] = out[1] = out[2] = 0;
        return true;
    };
    env.seconds = [] { return 100.0; };
    env.itemVisible = [](const RoomDetail*, const BaseRoom*) { return true; };
}

}  // namespace basekit
