// The bases' members of the HUD's tables, which the bases do not build on: whether the map is a
// base (the death window offers only the base) or the server offers the base after a defeat,
// and the map window's picture of the base's rooms and doorways. The arena's registrar, which
// fills the HUD's arena members, calls this beside.
#pragma once

#include <vector>

#include "bases/base.h"
#include "bases/basereceive.h"
#include "core/earray.h"
#include "hud/hudhooks.h"
#include "hud/maprender.h"
#include "protocol/scenecmds.h"

namespace basewiring {

// The map window's copy of the bases: rooms with their {floor, ceiling} blocks and doorways.
struct MapBases {
    std::vector<MapBase> bases;
    std::vector<MapBaseRoom> rooms;
    std::vector<std::vector<float>> blocks;
    std::vector<std::vector<int>> doorways;
};

inline void addBase(MapBases& out, const Base* base, float originX, float originZ) {
    MapBase mb{originX, originZ, nullptr, eaSize(&base->rooms)};
    out.bases.push_back(mb);
    for (int r = 0; r < eaSize(&base->rooms); ++r) {
        const BaseRoom* room = base->rooms[r];
        std::vector<float>& blocks = out.blocks.emplace_back();
        const int n = room->size[0] * room->size[1];
        for (int i = 0; i < n; ++i) {
            const BaseBlock* b = i < eaSize(&room->blocks) ? room->blocks[i] : nullptr;
            blocks.push_back(b ? b->height[0] : kBlockClosedFloor);
            blocks.push_back(b ? b->height[1] : kBlockClosedCeiling);
        }
        std::vector<int>& doors = out.doorways.emplace_back();
        for (int d = 0; d < eaSize(&room->doors); ++d) {
            doors.push_back(room->doors[d]->pos[0]);
            doors.push_back(room->doors[d]->pos[1]);
        }
        out.rooms.push_back(MapBaseRoom{room->pos[0], room->pos[2], room->size[0], room->size[1], nullptr, nullptr,
                                        int(room->doors ? eaSize(&room->doors) : 0)});
    }
}

inline bool mapBases(const MapBase** list, int* count, float* blockSize) {
    static MapBases s;
    s = MapBases{};
    if (eaSize(&g_extraBases)) {
        for (int i = 0; i < eaSize(&g_extraBases); ++i) {
            Vec3 offset = {0, 0, 0};
            baseWorldOffset(g_extraBases[i], offset);
            addBase(s, g_extraBases[i], offset[0], offset[2]);
        }
    } else if (eaSize(&g_base.rooms)) {
        addBase(s, &g_base, 0, 0);
    } else {
        return false;
    }
    // Pointers into the vectors once they have stopped growing.
    size_t room = 0;
    for (MapBase& b : s.bases) {
        b.rooms = s.rooms.data() + room;
        for (int i = 0; i < b.roomCount; ++i, ++room) {
            s.rooms[room].blocks = s.blocks[room].data();
            s.rooms[room].doorways = s.doorways[room].data();
        }
    }
    *list = s.bases.data();
    *count = int(s.bases.size());
    *blockSize = float(g_base.roomBlockSize > 0 ? g_base.roomBlockSize : kBaseSnap);
    return true;
}

}  // namespace basewiring

inline void baseWireUpperTables() {
    HudHooks hud = hudHooks();
    hud.onBaseMap = &baseOnBaseMap;
    hud.baseItemSupply = [](const Entity* e, bool* powered, bool* controlled) {
        for (int r = 0; e && r < eaSize(&g_base.rooms); ++r)
            for (int d = 0; d < eaSize(&g_base.rooms[r]->details); ++d) {
                const RoomDetail* item = g_base.rooms[r]->details[d];
                if (item->e != e && item->e2 != e) continue;
                *powered = item->powered != 0;
                *controlled = item->controlled != 0;
                return true;
            }
        return false;
    };
    // The map server's client state carries whether the base is offered after a defeat.
    hud.baseTransportAllowed = [] {
        int flag = 0;
        clientStateCurrent(&flag);
        return flag != 0;
    };
    hudSetHooks(hud);

    MapRenderHooks map = mapRenderHooks();
    map.bases = &basewiring::mapBases;
    mapRenderSetHooks(map);
}
