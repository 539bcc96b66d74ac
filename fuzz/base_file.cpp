// Fuzzes the ".base" reader and the binary image of a base, then what runs over a read base:
// fresh ids, the writer (whose text must read back to the same records), rooms by position,
// rotations of the block lists, the extra-base extent, and the reachability grid of every room
// small enough to hold one.
//
// The first byte picks the form (bit 0: the binary image, else the text); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "bases/base.h"
#include "bases/baseextents.h"
#include "core/earray.h"
#include "core/estring.h"
#include "../tests/bases/basetext.h"
#include "fuzzutil.h"
#include "textparser/parserbin.h"
#include "textparser/structops.h"

using basekit::textOf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        parserBinSetBaseLayoutTable(ParseBase);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const bool binary = data[0] & 1;
    Base base{};
    if (binary) {
        baseFromBinary(&base, int(size - 1), reinterpret_cast<const char*>(data + 1));
    } else {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        baseFromText(&base, text.c_str());
    }
    baseAssignIds(&base);
    // The written text reads back to as many rooms and items (angles written from a matrix that
    // was no rotation need not come back as the same digits).
    const std::string once = textOf(&base);
    Base again{};
    baseFromText(&again, once.c_str());
    fuzz::check(eaSize(&again.rooms) == eaSize(&base.rooms));
    for (int r = 0; r < eaSize(&again.rooms); ++r)
        fuzz::check(eaSize(&again.rooms[r]->details) == eaSize(&base.rooms[r]->details));
    baseClear(&again);

    for (int r = 0; r < eaSize(&base.rooms); ++r) {
        BaseRoom* room = base.rooms[r];
        const Vec3 probe = {room->pos[0] + 1, 0, room->pos[2] + 1};
        int block[2];
        baseRoomAtPos(&base, probe, block);
        float h[2];
        roomHeightsAt(0, 0, room, h);
        baseRoomsMissingTemplate(&base);
        const bool small = room->size[0] > 0 && room->size[1] > 0 && room->size[0] <= 8 && room->size[1] <= 8 &&
                           room->blockSize > 0 && room->blockSize <= 32;
        if (small && eaSize(&room->blocks) == room->size[0] * room->size[1]) {
            const int turned[2] = {room->size[1], room->size[0]};
            roomRotateBlocks(room, turned, 1);
            room->size[0] = turned[0];
            room->size[1] = turned[1];
            ReachGrid& g = reachGrid();
            gridFromBlocks(&g, room);
            gridSetClearance(&g, 0, 0, g.width, g.height, true);
            roomDoorsReachable(room);
        }
    }
    Base* extra = &base;
    eaPush(&g_extraBases, extra);
    baseExtraExtentUpdate();
    eaDestroy(&g_extraBases);
    baseClear(&base);
    return 0;
}
