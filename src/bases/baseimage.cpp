// A base on the wire: the image receive with its refusal flag, the multi-base preparation and
// sides, and the base-edit sub-command senders.
#include "bases/baseimage.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bases/base.h"
#include "bases/basedefs.h"
#include "character/targetrel.h"
#include "core/earray.h"
#include "core/estring.h"
#include "entity/entity.h"
#include "net/bindiff.h"
#include "net/crypt.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "protocol/mapcmds.h"
#include "system/timing.h"
#include "textparser/structops.h"

namespace {

// While set, readImage turns down every difference. The next whole image that inflates clears it,
// as does baseSetImageRefused(false).
bool g_refused = false;

// State of the multi-base sides. baseSidesSet resets it and fills the supergroups and gangs, and
// baseSidesInstall derives the table from the gangs, so the table stays all zero between the two
// calls.
struct Sides {
    bool inEffect = false;
    uint32_t supergroups[2] = {0, 0};
    int gangs[2] = {0, 0};
    int table[4] = {0, 0, 0, 0};
};
Sides g_sides;

// Indexed by two slots of Sides::table, where slots 0 and 2 come from the first gang and slots 1
// and 3 from the second. Slot 2 fights 1 and 3, slot 3 fights 0 and 2, and slots 0 and 1 leave
// each other alone. The matrix must stay symmetric, or the answer would depend on the argument
// order.
constexpr uint8_t kFoes[4][4] = {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}};

bool bad(Packet* pkt) { return bsGetErrorFlags(&pkt->stream) != 0; }

// Moves the geometry builder's run-time fields from one record to another.
void moveRunTime(Base* from, Base* to) {
    // The source gives up each pointer it hands over, so only one record holds them when
    // baseReceive clears the old one.
    to->def = from->def;
    to->ref = from->ref;
    to->roomModTimes = from->roomModTimes;
    to->roomModTimeCount = from->roomModTimeCount;
    to->groundMountDef = from->groundMountDef;
    to->soundSphereDef = from->soundSphereDef;
    from->def = from->ref = nullptr;
    from->roomModTimes = nullptr;
    from->roomModTimeCount = 0;
    from->groundMountDef = from->soundSphereDef = nullptr;
}

// The new image of the wire: the inflated whole image, or the held image with the difference
// applied. Null (nothing kept) when it is refused or does not decode.
char* readImage(Packet* pkt, const Base* held, int* length, int* lastId) {
    *length = 0;
    // The first bit picks the layout: a whole image is an id and zipped bytes, while a difference
    // has a 32-bit checksum of its base image ahead of them.
    const bool whole = pktGetBits(pkt, 1) == 1;
    if (whole) {
        *lastId = int(pktGetBitsPack(pkt, 1));
        int size = 0;
        auto* image = static_cast<char*>(pktGetZipped(&size, pkt, kBaseImageMaxBytes));
        if (!image || bad(pkt)) {
            std::free(image);
            return nullptr;
        }
        g_refused = false;
        *length = size;
        return image;
    }
    const uint32_t checksum = pktGetBits(pkt, 32);
    *lastId = int(pktGetBitsPack(pkt, 1));
    int diffLength = 0;
    // Read even when the difference will be turned down, so the packet is consumed the same way in
    // both cases.
    auto* diff = static_cast<uint8_t*>(pktGetZipped(&diffLength, pkt, kBaseImageMaxBytes));
    // A difference needs the image it was made against: without one there is nothing to check
    // the checksum on, and applying it would make a base out of the difference alone.
    const bool usable = diff && !bad(pkt) && !g_refused && held && held->image && held->imageLength > 0 &&
                        cryptAdler32(held->image, size_t(held->imageLength)) == checksum;
    uint8_t* out = nullptr;
    // An unusable difference takes the same exit as one that fails to apply, through a length of
    // -1.
    const int n = usable ? bindiffApply(diff, diffLength, reinterpret_cast<const uint8_t*>(held->image),
                                        held->imageLength, &out, kBaseImageMaxBytes)
                         : -1;
    std::free(diff);
    if (n < 0) return nullptr;
    // Text images are read up to their zero byte.
    auto* image = static_cast<char*>(std::realloc(out, size_t(n) + 1));
    // A failed realloc leaves the old block allocated, so it is freed here.
    if (!image) {
        std::free(out);
        return nullptr;
    }
    image[n] = 0;
    *length = n;
    return image;
}

}  // namespace

bool baseImageRefused() { return g_refused; }
void baseSetImageRefused(bool on) { g_refused = on; }

// Index 0 replaces the held base from a binary image or a difference. Indexes from 1 append an
// extra base from text, and as they have no held image only a whole one is accepted. False means
// no base was replaced or added.
bool baseReceive(Packet* pkt, int index) {
    if (!pkt) return false;
    Base* held = index == 0 ? &g_base : nullptr;
    if (index >= 1) g_base.roomBlockSize = 32;
    int length = 0, lastId = 0;
    char* image = readImage(pkt, held, &length, &lastId);
    if (!image) return false;

    // Decoded into a scratch record: the held base (and the editor's pointers into it) stays
    // whole until the replacement has read completely.
    auto* fresh = static_cast<Base*>(std::calloc(1, sizeof(Base)));
    StructInitFields(0, fresh, ParseBase);
    const bool ok = index >= 1 ? baseFromText(fresh, image) : baseFromBinary(fresh, length, image);
    if (!ok) {
        std::free(image);
        // A failed decode may have filled part of the record, so its contents are cleared before
        // the record itself is freed.
        baseClear(fresh);
        std::free(fresh);
        return false;
    }
    // The raw bytes are kept because the next difference is checked against and applied to exactly
    // these. The length is passed explicitly since a binary image may contain zero bytes.
    estrCreate(&fresh->image);
    estrAppendBytes(&fresh->image, image, length);
    std::free(image);
    fresh->imageLength = length;
    fresh->lastId = lastId;
    fresh->receivedAt = timerServerSecondsSince2000();
    if (index >= 1) {
        // Appended at the end whatever the index, while baseExtraPrepare looks at index - 1, so
        // extra bases have to arrive in order from 1.
        eaPush(&g_extraBases, fresh);
        return true;
    }
    // Shallow copies: g_base takes over what fresh points to, so only the shell of fresh is freed.
    // The run-time fields must move before old is cleared, or the built groups would be lost to
    // the new record.
    Base old = g_base;
    g_base = *fresh;
    std::free(fresh);
    moveRunTime(&old, &g_base);
    baseClear(&old);
    return true;
}

// ---- Multi-base ----

void baseExtraPrepare(int index) {
    if (index < 1 || index > eaSize(&g_extraBases)) return;
    Base* b = g_extraBases[index - 1];
    const int k = index - 1;
    // Block step in X and Z for each facing, in quarter turns: 0 is -Z, 1 is +X, 2 is +Z and 3 is
    // -X.
    static const int kFacing[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    int moved = 0;
    for (int r = eaSize(&b->rooms) - 1; r >= 0; --r) {
        BaseRoom* room = b->rooms[r];
        for (int i = eaSize(&room->details) - 1; i >= 0; --i) {
            RoomDetail* item = room->details[i];
            const Detail* info = item ? item->info : nullptr;
            if (!info) continue;
            if (info->pchName && std::strcmp(info->pchName, kBaseFrameDetail) == 0) {
                const float m00 = item->mat[0][0], m02 = item->mat[0][2];
                // The facing is read from the first row of the matrix. The 0.5 thresholds absorb
                // rounding in a quarter-turn rotation.
                const int f = m00 > 0.5f ? 0 : m00 < -0.5f ? 2 : m02 > 0.5f ? 1 : 3;
                // The first extra base opens its +X frames and the second its -X frames, so one
                // door is made per matching frame.
                if ((k == 0 && f == 1) || (k == 1 && f == 3)) {
                    const int dx = kFacing[f][0], dz = kFacing[f][1];
                    auto* door = static_cast<BaseDoor*>(std::calloc(1, sizeof(BaseDoor)));
                    // Stepping one unit back along the facing puts a frame on a block edge inside
                    // its room, and adding the step then gives the block beyond the wall. With dx
                    // 1 and x 64, floor(63 / 32) is 1 and the door lands in block 2. With dx -1
                    // and x 0, floor(1 / 32) is 0 and the door lands in block -1. floor comes
                    // before the truncation so that negative positions round down.
                    door->pos[0] = dx + baseTruncToInt(std::floor((item->mat[3][0] - float(dx)) / 32));
                    door->pos[1] = dz + baseTruncToInt(std::floor((item->mat[3][2] - float(dz)) / 32));
                    door->height[0] = 0;
                    door->height[1] = 48;
                    eaPush(&room->doors, door);
                }
                // Every frame is moved away, with or without a door, and does not count towards
                // the item limit.
                item->mat[3][2] += kBaseMovedAway;
                continue;
            }
            // The limit covers the whole base, not each room. As both loops run backwards, the
            // last items in the lists are the ones moved.
            if (moved < kBaseMovedItemsMax &&
                (info->eFunction == kDetailFunc_ItemOfPower || info->eFunction == kDetailFunc_ItemOfPowerMount) &&
                (g_multiBaseKind == 0 || g_multiBaseKind == 2)) {
                item->mat[3][2] += kBaseMovedAway;
                ++moved;
            }
        }
    }
}

void baseSidesSet(int kind, const uint32_t* supergroups, const uint32_t* gangs, int count) {
    g_multiBaseKind = kind;
    g_sides = Sides{};
    g_sides.inEffect = count > 0;
    // Sides other than the last carry their supergroup and gang.
    for (int i = 0; i < 2 && i < count - 1; ++i) {
        g_sides.supergroups[i] = supergroups ? supergroups[i] : 0;
        g_sides.gangs[i] = gangs ? int(gangs[i]) : 0;
    }
}

void baseSidesInstall() {
    if (!g_sides.inEffect) {
        character_SetGangHook(nullptr);
        return;
    }
    // Any other kind leaves both the table and the hook as they are.
    if (g_multiBaseKind != kMultiBaseKindSides) return;
    const int a = g_sides.gangs[0], b = g_sides.gangs[1];
    // Twice the difference gives two extra gang numbers distinct from a and b whenever those
    // differ: 10 and 7 give 16, 13, 10, 7. A difference beyond 1000 is replaced by 1 to keep the
    // new numbers close, so 6000 and 1000 give 6002, 1002, 6000, 1000.
    int c = a - b;
    if (c > 1000 || c < -1000) c = 1;
    g_sides.table[0] = a + 2 * c;
    g_sides.table[1] = b + 2 * c;
    g_sides.table[2] = a;
    g_sides.table[3] = b;
    character_SetGangHook(&baseSidesAreFoes);
}

bool baseSidesAreFoes(int gangA, int gangB) {
    int sa = -1, sb = -1;
    // Counts down so that the lowest slot wins when the table holds a number twice.
    for (int i = 3; i >= 0; --i) {
        if (g_sides.table[i] == gangA) sa = i;
        if (g_sides.table[i] == gangB) sb = i;
    }
    // A gang outside the table falls back to the plain rule that different gangs are foes.
    if (sa < 0 || sb < 0) return gangA != gangB;
    return kFoes[sa][sb] != 0;
}

int baseSidesTeam(int slot) { return slot >= 0 && slot < 4 ? g_sides.table[slot] : 0; }
uint32_t baseSideSupergroup(int side) { return side >= 0 && side < 2 ? g_sides.supergroups[side] : 0; }

bool baseEntityOnSecondSide(const Entity* e) {
    if (!e) return false;
    const auto sg = uint32_t(e->supergroupId);
    // The second test keeps the answer false when both sides hold the same supergroup, as they do
    // with 0 after a reset.
    return sg == g_sides.supergroups[1] && sg != g_sides.supergroups[0];
}

// ---- Senders ----

namespace {
// Every sender opens with this pair. The fields after it carry no tags, so their order and widths
// are the format and must match the reader.
void start(Packet* pkt, int cmd) {
    pktSendBitsPack(pkt, 1, CLIENTINP_BASE_EDIT);
    pktSendBitsPack(pkt, 1, uint32_t(cmd));
}
// A negative value goes out as its unsigned 32-bit pattern.
void packed(Packet* pkt, int value) { pktSendBitsPack(pkt, 1, uint32_t(value)); }
void doors(Packet* pkt, const BaseDoor* const* list, int count) {
    packed(pkt, count);
    for (int i = 0; i < count; ++i) baseSendDoor(pkt, list[i]);
}
}  // namespace

// Sends the raw bits of four words, low byte first whatever the host's byte order: a word of 258
// becomes 2, 1, 0, 0. A null door is sent as 16 zero bytes, so a list still matches its count.
void baseSendDoor(Packet* pkt, const BaseDoor* door) {
    uint8_t bytes[16] = {};
    if (door) {
        uint32_t words[4];
        std::memcpy(&words[0], &door->pos[0], 4);
        std::memcpy(&words[1], &door->pos[1], 4);
        std::memcpy(&words[2], &door->height[0], 4);
        std::memcpy(&words[3], &door->height[1], 4);
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b) bytes[w * 4 + b] = uint8_t(words[w] >> (8 * b));
    }
    pktSendBitsArray(pkt, 128, bytes);
}

void baseSendRoomAdd(Packet* pkt, int roomId, int width, int height, const Vec3 pos, float floor, float ceiling,
                     const char* templateName, int blockSize, const BaseDoor* const* list, int doorCount) {
    start(pkt, kBaseEdit_RoomAdd);
    packed(pkt, roomId);
    packed(pkt, width);
    packed(pkt, height);
    pktSendVec3(pkt, pos);
    // Heights lose their fraction here, unlike in baseSendHeights and baseSendSetDoor, which send
    // floats.
    packed(pkt, baseTruncToInt(floor));
    packed(pkt, baseTruncToInt(ceiling));
    pktSendString(pkt, templateName ? templateName : "");
    packed(pkt, blockSize);
    doors(pkt, list, doorCount);
}

void baseSendRoomMove(Packet* pkt, int roomId, int turns, const Vec3 pos, const BaseDoor* const* list, int doorCount) {
    start(pkt, kBaseEdit_RoomMove);
    packed(pkt, roomId);
    packed(pkt, turns);
    pktSendVec3(pkt, pos);
    doors(pkt, list, doorCount);
}

void baseSendRoomDelete(Packet* pkt, int roomId) {
    start(pkt, kBaseEdit_RoomDelete);
    packed(pkt, roomId);
}

void baseSendHeights(Packet* pkt, int scope, int roomId, int blockIndex, float floor, float ceiling) {
    start(pkt, kBaseEdit_Heights);
    packed(pkt, scope);
    // The scope decides which ids follow: 0 sends room and block, 2 sends neither, and anything
    // else sends the room alone.
    if (scope != 2) packed(pkt, roomId);
    if (scope == 0) packed(pkt, blockIndex);
    pktSendF32(pkt, floor);
    pktSendF32(pkt, ceiling);
}

void baseSendDecorGeo(Packet* pkt, int roomId, int kind, const char* style) {
    start(pkt, kBaseEdit_DecorGeo);
    packed(pkt, roomId);
    packed(pkt, kind);
    // A null name is sent as an empty string, since leaving the field out would shift whatever is
    // read next.
    pktSendString(pkt, style ? style : "");
}

void baseSendDecorTex(Packet* pkt, int roomId, int kind, const char* texture) {
    start(pkt, kBaseEdit_DecorTex);
    packed(pkt, roomId);
    packed(pkt, kind);
    pktSendString(pkt, texture ? texture : "");
}

void baseSendDecorTints(Packet* pkt, int roomId, int kind, uint32_t tint1, uint32_t tint2) {
    start(pkt, kBaseEdit_DecorTints);
    packed(pkt, roomId);
    packed(pkt, kind);
    pktSendBits(pkt, 32, tint1);
    pktSendBits(pkt, 32, tint2);
}

void baseSendLight(Packet* pkt, int roomId, int light, uint32_t color) {
    start(pkt, kBaseEdit_Light);
    packed(pkt, roomId);
    packed(pkt, light);
    // Only the low 24 bits are kept: 0xff102030 is sent as 0x102030.
    pktSendBits(pkt, 32, color & 0xffffffu);
}

void baseSendPlaceItem(Packet* pkt, int roomId, int itemId, int invSource, int permissions, const Mat4 mat,
                       const char* detailName) {
    start(pkt, kBaseEdit_PlaceItem);
    packed(pkt, roomId);
    // This value and the next bit are the same for every placement, but hold their place ahead of
    // the item id.
    packed(pkt, 1);
    pktSendBits(pkt, 1, 0);
    packed(pkt, itemId);
    packed(pkt, invSource);
    packed(pkt, permissions);
    pktSendMat4(pkt, mat);
    pktSendString(pkt, detailName ? detailName : "");
}

void baseSendDeleteItem(Packet* pkt, int roomId, int itemId) {
    start(pkt, kBaseEdit_DeleteItem);
    packed(pkt, roomId);
    packed(pkt, itemId);
}

void baseSendMoveItem(Packet* pkt, int fromRoomId, int toRoomId, int itemId, const Mat4 mat) {
    start(pkt, kBaseEdit_MoveItem);
    packed(pkt, fromRoomId);
    packed(pkt, toRoomId);
    packed(pkt, itemId);
    pktSendMat4(pkt, mat);
}

void baseSendSetDoor(Packet* pkt, int roomId, int x, int z, float floor, float ceiling) {
    start(pkt, kBaseEdit_SetDoor);
    packed(pkt, roomId);
    packed(pkt, 0);
    packed(pkt, x);
    packed(pkt, z);
    pktSendF32(pkt, floor);
    pktSendF32(pkt, ceiling);
}

void baseSendRemoveDoor(Packet* pkt, int roomId, int x, int z) {
    start(pkt, kBaseEdit_RemoveDoor);
    packed(pkt, roomId);
    packed(pkt, 0);
    packed(pkt, x);
    packed(pkt, z);
}

void baseSendPlotSet(Packet* pkt, const char* plotName, float x, float z, int rotation) {
    start(pkt, kBaseEdit_PlotSet);
    pktSendString(pkt, plotName ? plotName : "");
    pktSendF32(pkt, x);
    pktSendF32(pkt, z);
    // Only the lowest bit of the rotation is sent, so 2 goes out as 0 and 3 as 1.
    pktSendBits(pkt, 1, uint32_t(rotation) & 1u);
}

void baseSendEditMode(Packet* pkt, int mode) {
    start(pkt, kBaseEdit_EditMode);
    packed(pkt, mode);
}

void baseSendRoomToBase(Packet* pkt, int cmd, int roomId) {
    // Checked before start, so another command leaves the packet untouched.
    if (cmd != kBaseEdit_RoomStyleToBase && cmd != kBaseEdit_LightingToBase && cmd != kBaseEdit_RoomTintToBase) return;
    start(pkt, cmd);
    packed(pkt, roomId);
}

void baseSendItemPermissions(Packet* pkt, int roomId, int itemId, int permissions, const char* detailName) {
    start(pkt, kBaseEdit_ItemPermissions);
    packed(pkt, roomId);
    packed(pkt, itemId);
    packed(pkt, permissions);
    pktSendString(pkt, detailName ? detailName : "");
}
