// The supergroup base model: parse tables, ids, rooms, items, the ".base" file and images,
// the base log, the piece library and the extra-base extent.
#include "bases/base.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bases/basedefs.h"
#include "bases/storage.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "entity/entclient.h"
#include "file/file.h"
#include "file/fileops.h"
#include "system/error.h"
#include "textparser/parserbin.h"
#include "textparser/parserlink.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"
#include "world/group.h"

extern ParseLinkDesc g_detailLink;
extern ParseLinkDesc g_roomTemplateLink;
extern ParseLinkDesc g_plotLink;

// The base that baseRoomCreateOrUpdate and baseLogf change, and whose block size roomDoorHeights
// compares against. Most other functions take the base or room as an argument.
Base g_base;
Base** g_extraBases = nullptr;
int g_multiBaseKind = 0;
BaseExtraExtent g_extraExtent;
uint8_t baseEnergyDirty = 0, baseControlDirty = 0, baseAuxDirty = 0;
// Called by roomDetailDestroy while the item is still whole. Null means there is nothing to
// detach.
void (*baseAuxDetachAllHook)(RoomDetail* item) = nullptr;

// The position in this list is the piece kind, so the order must agree with the kPiece_ values
// used to index it. The names are also matched as parts of longer piece names.
const char* const kBasePieceNames[kPieceKindCount] = {
    "Floor_0",     "Floor_4",       "Floor_8",       "Ceiling_32", "Ceiling_40", "Ceiling_48",
    "Wall_Lower_4", "Wall_Lower_8", "Wall_16",       "Wall_32",    "Wall_48",    "Wall_Upper_32",
    "Wall_Upper_40", "TrimLow",     "TrimHi",        "Doorway",
};

// Salvage by name and powers by full name, for the stored records and the recipes.
ParseLinkDesc g_baseSalvageLink = {&g_SalvageDefs.ppSalvage, {{offsetof(Salvage, pchName), 0}}, nullptr, nullptr};
// One row per level of the path: category, set, power. Each gives the offset of the name and of
// the list below it; the power has no list, and the zero row ends the path.
ParseLinkDesc g_basePowerLink = {&g_PowerDictionary.ppPowerCategories,
                                 {{offsetof(PowerCategory, pchName), offsetof(PowerCategory, ppPowerSets)},
                                  {offsetof(BasePowerSet, pchName), offsetof(BasePowerSet, ppPowers)},
                                  {offsetof(BasePower, pchName), 0},
                                  {0, 0}},
                                 nullptr,
                                 nullptr};

namespace {

// A list of pointers to structs described by a sub-table. Clearing through the table frees the
// elements as well.
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
constexpr uint32_t kVec3 = TOK_F32 | FIXED_ARRAY;
constexpr uint32_t kLink = TOK_LINK_X | INDIRECT;
constexpr uint32_t kFixed = TOK_FIXEDSTRING;

// Floor and Ceiling are the two floats of height, so the second row starts one float further on.
const ParseTableRow ParseBaseBlock[] = {
    {"Floor", TOK_F32, offsetof(BaseBlock, height), 0, nullptr, 0},
    {"Ceiling", TOK_F32, offsetof(BaseBlock, height) + sizeof(float), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
// pos holds block x and block z; index 1 is z, not a height. A door may lie one block outside the
// room, at -1 or at the room's size.
const ParseTableRow ParseBaseDoor[] = {
    {"BlockX", TOK_INT, offsetof(BaseDoor, pos), 0, nullptr, 0},
    {"BlockZ", TOK_INT, offsetof(BaseDoor, pos) + sizeof(int32_t), 0, nullptr, 0},
    {"Floor", TOK_F32, offsetof(BaseDoor, height), 0, nullptr, 0},
    {"Ceiling", TOK_F32, offsetof(BaseDoor, height) + sizeof(float), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow ParseBaseLight[] = {
    {"Color", TOK_INT, offsetof(BaseLight, color), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow ParseDecorSwap[] = {
    {"Type", TOK_INT, offsetof(DecorSwap, type), 0, nullptr, 0},
    {"Geo", kFixed, offsetof(DecorSwap, geo), kBaseStringSize, nullptr, 0},
    {"Tex", kFixed, offsetof(DecorSwap, tex), kBaseStringSize, nullptr, 0},
    {"Tint1", TOK_INT, offsetof(DecorSwap, tints), 0, nullptr, 0},
    {"Tint2", TOK_INT, offsetof(DecorSwap, tints) + sizeof(int32_t), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow ParseDetailSwap[] = {
    {"Geo", kFixed, offsetof(DetailSwap, geo), kBaseStringSize, nullptr, 0},
    {"Tex", kFixed, offsetof(DetailSwap, tex), kBaseStringSize, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow ParseStoredSalvage[] = {
    {"Salvage", kLink, offsetof(StoredSalvage, salvage), 0, &g_baseSalvageLink, 0},
    {"Amount", TOK_INT, offsetof(StoredSalvage, amount), 0, nullptr, 0},
    {"NameEntFrom", kFixed, offsetof(StoredSalvage, nameEntFrom), kBaseStringSize, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow ParseStoredInspiration[] = {
    {"Power", kLink, offsetof(StoredInspiration, ppow), 0, &g_basePowerLink, 0},
    {"Amount", TOK_INT, offsetof(StoredInspiration, amount), 0, nullptr, 0},
    {"NameEntFrom", kFixed, offsetof(StoredInspiration, nameEntFrom), kBaseStringSize, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
// The stored form of an enhancement: the power by link, its level and its combine count.
// ParseStoredEnhancement holds these as a list.
const ParseTableRow ParseStoredBoost[] = {
    {"BasePower", kLink, offsetof(StoredBoost, ppowBase), 0, &g_basePowerLink, 0},
    {"Level", TOK_INT, offsetof(StoredBoost, level), 0, nullptr, 0},
    {"NumCombines", TOK_INT, offsetof(StoredBoost, numCombines), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow ParseStoredEnhancement[] = {
    {"Enhancement", kStructList, offsetof(StoredEnhancement, enhancement), sizeof(StoredBoost), ParseStoredBoost, 0},
    {"Amount", TOK_INT, offsetof(StoredEnhancement, amount), 0, nullptr, 0},
    {"NameEntFrom", kFixed, offsetof(StoredEnhancement, nameEntFrom), kBaseStringSize, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

#define RD(name, type, field, param, sub) {name, type, offsetof(RoomDetail, field), param, sub, 0}

}  // namespace

// Pos and Pyr share one matrix: Pos is its fourth row, three Vec3 past the start, and Pyr covers
// the nine rotation values before it. The entity pointers e and e2 have no row, so clearing
// through this table does not free them. The storagelog row accepts that field in a text and drops
// its value.
const ParseTableRow ParseRoomDetail[] = {
    {"Pos", kVec3, offsetof(RoomDetail, mat) + 3 * sizeof(Vec3), 3, nullptr, 0},
    RD("Pyr", TOK_MATPYR_X | FIXED_ARRAY, mat, 9, nullptr),
    RD("Info", kLink, info, 0, &g_detailLink),
    RD("Id", TOK_INT, id, 0, nullptr),
    RD("Creator", kFixed, creator, kBaseStringSize, nullptr),
    RD("CreationTime", TOK_INT, creationTime, 0, nullptr),
    {"Tint1", TOK_INT, offsetof(RoomDetail, tints), 0, nullptr, 0},
    {"Tint2", TOK_INT, offsetof(RoomDetail, tints) + sizeof(int32_t), 0, nullptr, 0},
    RD("DetailSwap", kStructList, swaps, sizeof(DetailSwap), ParseDetailSwap),
    RD("AuxID", TOK_INT, auxAttachedId, 0, nullptr),
    RD("Powered", TOK_U8, powered, 0, nullptr),
    RD("UsingBattery", TOK_U8, usingBattery, 0, nullptr),
    RD("Controlled", TOK_U8, controlled, 0, nullptr),
    RD("ParentID", TOK_INT, parentRoom, 0, nullptr),
    RD("StoredSalvage", kStructList, storedSalvage, sizeof(StoredSalvage), ParseStoredSalvage),
    RD("StoredInspiration", kStructList, storedInspiration, sizeof(StoredInspiration), ParseStoredInspiration),
    RD("StoredEnhancement", kStructList, storedEnhancement, sizeof(StoredEnhancement), ParseStoredEnhancement),
    {"storagelog", TOK_IGNORE, 0, 0, nullptr, 0},
    RD("Permissions", TOK_INT, permissions, 0, nullptr),
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

#define RM(name, type, field, param, sub) {name, type, offsetof(BaseRoom, field), param, sub, 0}
// Width and Height are the block counts along x and z, size[0] and size[1]; neither is vertical.
// Vertical heights belong to the blocks and doors.
const ParseTableRow ParseBaseRoom[] = {
    RM("Id", TOK_INT, id, 0, nullptr),
    RM("Pos", kVec3, pos, 3, nullptr),
    RM("Width", TOK_INT, size, 0, nullptr),
    {"Height", TOK_INT, offsetof(BaseRoom, size) + sizeof(int32_t), 0, nullptr, 0},
    RM("BlockSize", TOK_INT, blockSize, 0, nullptr),
    RM("ModTime", TOK_INT, modTime, 0, nullptr),
    RM("Info", kLink, info, 0, &g_roomTemplateLink),
    RM("Detail", kStructList, details, sizeof(RoomDetail), ParseRoomDetail),
    RM("DecorSwap", kStructList, swaps, sizeof(DecorSwap), ParseDecorSwap),
    RM("Name", kFixed, name, kBaseStringSize, nullptr),
    RM("Light", kStructList, lights, sizeof(BaseLight), ParseBaseLight),
    RM("Door", kStructList, doors, sizeof(BaseDoor), ParseBaseDoor),
    RM("Block", kStructList, blocks, sizeof(BaseBlock), ParseBaseBlock),
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

#define BS(name, type, field, param, sub) {name, type, offsetof(Base, field), param, sub, 0}
// The image, its length, receivedAt, roomModTimes and lastId have no row. They are not saved, and
// baseClear has to deal with them by hand.
const ParseTableRow ParseBase[] = {
    BS("Version", TOK_INT, version, 0, nullptr),
    BS("RoomBlockSize", TOK_INT, roomBlockSize, 0, nullptr),
    BS("SupergroupId", TOK_INT, supergroupId, 0, nullptr),
    BS("UserId", TOK_INT, userId, 0, nullptr),
    BS("EnergyProduced", TOK_INT, energyProduced, 0, nullptr),
    BS("EnergyConsumed", TOK_INT, energyConsumed, 0, nullptr),
    BS("ControlProduced", TOK_INT, controlProduced, 0, nullptr),
    BS("ControlConsumed", TOK_INT, controlConsumed, 0, nullptr),
    BS("Room", kStructList, rooms, sizeof(BaseRoom), ParseBaseRoom),
    BS("PlotPos", kVec3, plotPos, 3, nullptr),
    BS("Plot", kLink, plot, 0, &g_plotLink),
    BS("PlotWidth", TOK_INT, plotWidth, 0, nullptr),
    BS("PlotHeight", TOK_INT, plotHeight, 0, nullptr),
    BS("baselog", TOK_FIXEDSTRING | INDIRECT | EARRAY, baselog, 0, nullptr),
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The base sits at offset 0 of the file record, so a Base pointer can be passed directly where
// this table is used.
const ParseTableRow ParseBaseFile[] = {
    {"Base", TOK_EMBEDDEDSTRUCT, 0, sizeof(Base), ParseBase, 0},
    {},
};

// ---- Whole base ----

namespace {
// Declared early because baseClear needs it before the list of created items is defined.
void forget(RoomDetail* item);
}  // namespace

void baseClear(Base* base) {
    if (!base) return;
    // The parse table frees the items; their entities and places in the list of created items go
    // first.
    for (int r = 0; r < eaSize(&base->rooms); ++r) {
        BaseRoom* room = base->rooms[r];
        for (int i = 0; room && i < eaSize(&room->details); ++i) {
            RoomDetail* item = room->details[i];
            if (!item) continue;
            if (item->e) entFree(item->e);
            if (item->e2) entFree(item->e2);
            item->e = item->e2 = nullptr;
            forget(item);
        }
    }
    // Owned memory is released before the memset, which would otherwise wipe the pointers to it.
    // The table frees the rooms and their contents, then the image and the modification times
    // follow. The Base struct itself stays with its owner.
    StructClearFields(ParseBase, base);
    estrDestroy(&base->image);
    std::free(base->roomModTimes);
    std::memset(static_cast<void*>(base), 0, sizeof *base);
    // Group files drop their base pointers, whichever base was cleared.
    if (GroupInfo* g = groupInfo())
        for (int i = 0; i < g->fileCount; ++i)
            if (g->files[i]) g->files[i]->base = nullptr;
}

// One counter serves rooms and items, rooms first, so no id is shared between them. From 0, two
// rooms holding two items and one item become rooms 1 and 2 and items 3, 4 and 5, with lastId 5.
void baseAssignIdsFrom(Base* base, int start) {
    base->lastId = start;
    for (int r = 0; r < eaSize(&base->rooms); ++r) base->rooms[r]->id = ++base->lastId;
    for (int r = 0; r < eaSize(&base->rooms); ++r) {
        BaseRoom* room = base->rooms[r];
        for (int i = 0; i < eaSize(&room->details); ++i) room->details[i]->id = ++base->lastId;
    }
}

void baseAssignIds(Base* base) { baseAssignIdsFrom(base, 0); }

std::string baseFilePath(const char* path) {
    std::string out = path ? path : "";
    const size_t dot = out.rfind('.');
    const size_t slash = out.find_last_of("/\\");
    // A dot counts as an extension only after the last slash. "maps/a.b/city.txt" becomes
    // "maps/a.b/city.base", and "maps/a.b/city" keeps its folder name and just gains ".base".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) out.resize(dot);
    return out + ".base";
}

// Writing stamps version 1 into the base itself, which is why the base is not const here or in
// baseToBinary.
bool baseToText(Base* base, char** text) {
    base->version = 1;
    return ParserWriteTextString(text, ParseBaseFile, base) != 0;
}

bool baseFromText(Base* base, const char* text) { return ParserReadText(text, ParseBaseFile, base); }

// Returns the length of the text written, or -1 after reporting an error.
int baseSaveFile(Base* base, const char* path) {
    if (!base || !path) return -1;
    const std::string file = baseFilePath(path);
    char* text = nullptr;
    baseToText(base, &text);
    const int length = estrLength(&text);
    // A disk path of any length is written where it says; a game path in the data folder.
    std::string where = file;
    if (!fileIsAbsolutePath(file.c_str())) {
        char* located = fileLocateWrite(file.c_str(), nullptr, 0);
        where = located ? located : "";
        // The located path is copied into the string first, then the returned buffer is freed. A
        // null result leaves the path empty, which counts as failure below.
        std::free(located);
    }
    bool ok = !where.empty();
    // The old file stays beside the new one as its backup.
    if (ok && fileExists(where.c_str())) ok = fileCopy(where.c_str(), (where + ".bak").c_str()) == 0;
    // If the backup copy failed, ok is already false and the old file is not replaced.
    ok = ok && fileWriteReplacing(where.c_str(), text ? text : "", size_t(length));
    estrDestroy(&text);
    if (!ok) {
        Errorf("Couldn't save base file %s", file.c_str());
        return -1;
    }
    return length;
}

bool baseLoadFile(Base* base, const char* path) {
    int length = 0;
    char* text = static_cast<char*>(fileAlloc(path, &length));
    // The file is read before the base is cleared, so a file that cannot be read leaves the base
    // as it was. After a failed parse the old contents are gone, and the base holds whatever was
    // read.
    if (!text) return false;
    baseClear(base);
    StructInitFields(0, base, ParseBase);
    const bool ok = baseFromText(base, text);
    // Ids stored in the file are replaced by a fresh numbering. The extra step leaves lastId one
    // above the highest id in use: 6 when the last item got 5.
    baseAssignIds(base);
    base->lastId += 1;
    std::free(text);
    return ok;
}

bool baseToBinary(Base* base, char** image) {
    base->version = 1;
    return ParserWriteBinaryToMemory(image, base);
}

// Refuses an empty or null image, but does not clear the base first; baseFromStoredImage does that
// itself.
bool baseFromBinary(Base* base, int length, const char* image) {
    return length > 0 && image && ParserReadBinaryFromMemory(image, size_t(length), base);
}

bool baseFromStoredImage(Base* base) {
    char* image = base->image;
    const int length = base->imageLength;
    const uint32_t at = base->receivedAt;
    // The image is taken out of the base first because baseClear destroys it. The clear also
    // zeroes the length and receive time, so all three are held in locals and put back, whether or
    // not the read succeeds.
    base->image = nullptr;
    baseClear(base);
    const bool ok = baseFromBinary(base, length, image);
    base->image = image;
    base->imageLength = length;
    base->receivedAt = at;
    return ok;
}

// Releases what the item's fields own and leaves the item record allocated, unlike
// roomDetailDestroy.
void roomDetailClear(RoomDetail* item) { StructClearFields(ParseRoomDetail, item); }
void baseRoomClear(BaseRoom* room) { StructClearFields(ParseBaseRoom, room); }

// Formats into a static string reused by each call, then stores a copy in g_base. Oldest lines are
// freed until kBaseLogMax - 1 remain, so the new one brings the log to at most kBaseLogMax.
void baseLogf(const char* format, ...) {
    static char* s_line = nullptr;
    va_list args;
    va_start(args, format);
    estrClear(&s_line);
    estrConcatfv(&s_line, format, args);
    va_end(args);
    while (eaSize(&g_base.baselog) > kBaseLogMax - 1) std::free(eaRemove(&g_base.baselog, 0));
    eaPush(&g_base.baselog, strdup(s_line ? s_line : ""));
}

// ---- Rooms ----

void baseSnapRoomPos(const Vec3 in, Vec3 out) {
    // Rounds down to a multiple of 32. Adding 16384 first keeps the number positive, so truncation
    // and the mask both go downwards: 50 becomes 16434, then 16416, then 32; -10 becomes 16374,
    // then 16352, then -32.
    for (int i = 0; i < 3; ++i) out[i] = float((int64_t(baseTruncToInt(in[i] + 16384)) & ~int64_t(31)) - 16384);
    // Rooms lie on the ground plane, so the height passed in is dropped.
    out[1] = 0;
}

// Lights are made only when there are none, while blocks are always rebuilt from size, so size
// must be set before the call. The new blocks are zeroed; roomReset gives them heights.
void roomAllocArrays(BaseRoom* room) {
    if (!eaSize(&room->lights))
        for (int i = 0; i < kRoomLightCount; ++i)
            eaPush(&room->lights, static_cast<BaseLight*>(std::calloc(1, sizeof(BaseLight))));
    // Setting the size to 0 on a null list makes the door list exist while still empty.
    if (!room->doors) eaSetSize(&room->doors, 0);
    for (int i = 0; i < eaSize(&room->blocks); ++i) std::free(room->blocks[i]);
    eaSetSize(&room->blocks, 0);
    // A negative side counts as 0, so it gives no blocks rather than a negative count.
    const int n = std::max(0, room->size[0]) * std::max(0, room->size[1]);
    for (int i = 0; i < n; ++i) eaPush(&room->blocks, static_cast<BaseBlock*>(std::calloc(1, sizeof(BaseBlock))));
}

// Returns a room to bare state: one floor and ceiling for every block, default lights, and no
// swaps, items or doors. Null heights select the default pair.
void roomReset(const float heights[2], BaseRoom* room) {
    const float floor = heights ? heights[0] : kBlockDefaultFloor;
    const float ceiling = heights ? heights[1] : kBlockDefaultCeiling;
    for (int i = 0; i < eaSize(&room->blocks); ++i) {
        room->blocks[i]->height[0] = floor;
        room->blocks[i]->height[1] = ceiling;
    }
    // Each level fills the three low bytes of the colour, giving a grey: 60 is 0x3C, so the first
    // light becomes 0x3C3C3C.
    const int levels[kRoomLightCount] = {60, 50, 40};
    for (int i = 0; i < eaSize(&room->lights) && i < kRoomLightCount; ++i)
        room->lights[i]->color = levels[i] | levels[i] << 8 | levels[i] << 16;
    for (int i = 0; i < eaSize(&room->swaps); ++i) std::free(room->swaps[i]);
    eaSetSize(&room->swaps, 0);
    // Destroying an item frees it: the list is emptied with it.
    while (eaSize(&room->details)) roomDetailDestroy(eaPop(&room->details));
    for (int i = 0; i < eaSize(&room->doors); ++i) std::free(room->doors[i]);
    eaSetSize(&room->doors, 0);
}

// Builds the turned list by asking, for each new cell, which old cell lands there; this is the
// reverse of rotateBlockCoords. In a room of 3 by 2 turned once to 2 by 3, new cell (0, 0) takes
// old cell (0, 1), index 3. room->size must still be the old size here, so the caller updates it
// afterwards.
void roomRotateBlocks(BaseRoom* room, const int newSize[2], int turns) {
    const int ow = room->size[0], oh = room->size[1];
    BaseBlock** fresh = nullptr;
    for (int z = 0; z < newSize[1]; ++z) {
        for (int x = 0; x < newSize[0]; ++x) {
            int ox = x, oz = z;
            switch (turns & 3) {
            case 1: ox = z; oz = oh - 1 - x; break;
            case 2: ox = ow - 1 - x; oz = oh - 1 - z; break;
            case 3: ox = ow - 1 - z; oz = x; break;
            default: break;
            }
            const int index = ox + oz * ow;
            // Source cells outside the old room or past its block list are skipped, and nothing is
            // pushed in their place.
            if (ox < 0 || oz < 0 || ox >= ow || index >= eaSize(&room->blocks)) continue;
            auto* copy = static_cast<BaseBlock*>(std::malloc(sizeof(BaseBlock)));
            *copy = *room->blocks[index];
            eaPush(&fresh, copy);
        }
    }
    // The old blocks are freed only after the copies are complete, since the loop above reads from
    // them.
    for (int i = 0; i < eaSize(&room->blocks); ++i) std::free(room->blocks[i]);
    eaDestroy(&room->blocks);
    room->blocks = fresh;
}

// Finds the room by id in g_base and creates it if missing. A new room ignores turns; an existing
// one turns its blocks and items when turns is not zero. Position and size are set in both cases,
// while name and template change only when info is given.
BaseRoom* baseRoomCreateOrUpdate(int id, const int size[2], int turns, const Vec3 pos, const float heights[2],
                                 const RoomTemplate* info) {
    BaseRoom* room = baseFindRoomById(&g_base, id);
    Vec3 snapped;
    baseSnapRoomPos(pos, snapped);
    if (!room) {
        room = static_cast<BaseRoom*>(std::calloc(1, sizeof(BaseRoom)));
        room->blockSize = g_base.roomBlockSize;
        eaPush(&g_base.rooms, room);
        room->id = id;
        room->size[0] = size[0];
        room->size[1] = size[1];
        // Size is set above because the block count comes from it, and roomReset follows because
        // it fills the blocks made here.
        roomAllocArrays(room);
        roomReset(heights, room);
    } else if (turns) {
        // Items turn about the room's centre, which moves when the sides swap. With 32-unit
        // blocks, 3 by 2 has its centre at (48, 32) and 2 by 3 at (32, 48).
        const float ocx = float(room->size[0]) * float(room->blockSize) * 0.5f;
        const float ocz = float(room->size[1]) * float(room->blockSize) * 0.5f;
        roomRotateBlocks(room, size, turns);
        const float ncx = float(size[0]) * float(room->blockSize) * 0.5f;
        const float ncz = float(size[1]) * float(room->blockSize) * 0.5f;
        Mat3 turn;
        identityMat3(turn);
        yawMat3(turn, float(turns) * float(-M_PI / 2));
        for (int i = 0; i < eaSize(&room->details); ++i) {
            RoomDetail* item = room->details[i];
            Mat3 rotated;
            mulMat3(item->mat, turn, rotated);
            copyMat3(item->mat, rotated);
            // Item positions are relative to the room's corner. The offset from the old centre is
            // turned and added to the new one; the height is left out, so mat[3][1] stays as it
            // was.
            const Vec3 offset = {item->mat[3][0] - ocx, 0, item->mat[3][2] - ocz};
            Vec3 turned;
            mulVecMat3(turn, offset, turned);
            item->mat[3][0] = turned[0] + ncx;
            item->mat[3][2] = turned[2] + ncz;
        }
    }
    copyVec3(room->pos, snapped);
    // Stored last because the turning code above still needs the old size.
    room->size[0] = size[0];
    room->size[1] = size[1];
    if (info) {
        // Reads the template's first member as its name, so RoomTemplate must keep a string
        // pointer in first place. baseResolveRoomTemplates can later find the template by this
        // name.
        std::snprintf(room->name, sizeof room->name, "%s", *reinterpret_cast<char* const*>(info));
        room->info = info;
    }
    return room;
}

// Searches from the end, so if two rooms had the same id the later one would be returned.
BaseRoom* baseFindRoomById(Base* base, int id) {
    for (int i = eaSize(&base->rooms) - 1; i >= 0; --i)
        if (base->rooms[i]->id == id) return base->rooms[i];
    return nullptr;
}

namespace {
// Turns a distance from the room's corner into a block number. A point exactly on either outer
// edge is pulled one unit inside: 96 in three blocks of 32 becomes 95, block 2. The 0.01 pushes
// away from zero, so 31.995 counts as block 1, and -5 gives block -1.
float blockCoord(float d, int blockSize, int count) {
    if (d == 0) d += 1;
    if (d == float(int64_t(blockSize) * count)) d -= 1;
    return d > 0 ? std::floor((d + 0.01f) / float(blockSize)) : std::floor((d - 0.01f) / float(blockSize));
}
}  // namespace

// Returns the first room whose blocks, or the ring one block wide around them, contain the
// position. The ring is where doors lie, so block may come back as -1 or as the room's size and
// must be checked before it is used as an index. Height is ignored.
BaseRoom* baseRoomAtPos(Base* base, const Vec3 worldPos, int block[2]) {
    for (int i = 0; i < eaSize(&base->rooms); ++i) {
        BaseRoom* room = base->rooms[i];
        if (room->blockSize <= 0) continue;
        const int bx = baseTruncToInt(blockCoord(worldPos[0] - room->pos[0], room->blockSize, room->size[0]));
        const int bz = baseTruncToInt(blockCoord(worldPos[2] - room->pos[2], room->blockSize, room->size[1]));
        if (bx < -1 || bx > room->size[0] || bz < -1 || bz > room->size[1]) continue;
        const bool outX = bx < 0 || bx >= room->size[0];
        const bool outZ = bz < 0 || bz >= room->size[1];
        // A position in a corner of the ring touches no side of the room, and the search ends
        // there with null.
        if (outX && outZ) return nullptr;
        if (block) {
            block[0] = bx;
            block[1] = bz;
        }
        return room;
    }
    return nullptr;
}

// Takes a position relative to the room. Adding 256 blocks before truncating makes small negatives
// round down: with 32-unit blocks, -10 gives 255 - 256 = -1, where plain truncation would give 0.
// The coordinates are written even when the result is -1 for outside.
int roomBlockIndexAtPos(const BaseRoom* room, const Vec3 roomPos, int* x, int* z) {
    const int b = room->blockSize > 0 ? room->blockSize : 1;
    const int bx = baseTruncToInt((256.0f * float(b) + roomPos[0]) / float(b)) - 256;
    const int bz = baseTruncToInt((256.0f * float(b) + roomPos[2]) / float(b)) - 256;
    if (x) *x = bx;
    if (z) *z = bz;
    if (bx < 0 || bz < 0 || bx >= room->size[0] || bz >= room->size[1]) return -1;
    return bx + bz * room->size[0];
}

bool roomBlockAtPoint(const BaseRoom* room, const Vec3 worldPos, int* x, int* z) {
    const float px = worldPos[0] - room->pos[0], pz = worldPos[2] - room->pos[2];
    for (int bx = 0; bx < room->size[0]; ++bx) {
        for (int bz = 0; bz < room->size[1]; ++bz) {
            const float x0 = float(bx) * float(room->blockSize), z0 = float(bz) * float(room->blockSize);
            // Both edges count as inside, so a point on a shared edge belongs to the block met
            // first: x = 32 falls in block 0, not 1.
            if (px >= x0 && px <= x0 + float(room->blockSize) && pz >= z0 && pz <= z0 + float(room->blockSize)) {
                if (x) *x = bx;
                if (z) *z = bz;
                return true;
            }
        }
    }
    return false;
}

// Gives the block's low corner relative to the room, undoing x + z * width. Index 4 in a room 3
// wide is block (1, 1), which is (32, 0, 32) with 32-unit blocks. pos is untouched on false.
bool roomBlockPos(const BaseRoom* room, int index, Vec3 pos) {
    if (index < 0 || index >= room->size[0] * room->size[1] || room->size[0] <= 0) return false;
    pos[0] = float(int64_t(index % room->size[0]) * room->blockSize);
    pos[1] = 0;
    pos[2] = float(int64_t(index / room->size[0]) * room->blockSize);
    return true;
}

BaseBlock* roomGetBlock(const BaseRoom* room, int x, int z) {
    if (x < 0 || z < 0 || x >= room->size[0] || z >= room->size[1]) return nullptr;
    const int index = x + z * room->size[0];
    // The list can be shorter than the size promises, so the index is checked against it as well.
    return index < eaSize(&room->blocks) ? room->blocks[index] : nullptr;
}

void roomBlockSetClosed(BaseRoom* room, int index) {
    if (index < 0 || index >= eaSize(&room->blocks)) return;
    room->blocks[index]->height[0] = kBlockClosedFloor;
    room->blocks[index]->height[1] = kBlockClosedCeiling;
}

bool blockHeightsValid(float floor, float ceiling) {
    // Exact float comparison works because these whole numbers are represented exactly. They are
    // the floor and ceiling heights that have pieces in kBasePieceNames.
    return (floor == 0 || floor == 4 || floor == 8) && (ceiling == 32 || ceiling == 40 || ceiling == 48);
}

bool roomDoorHeights(int x, int z, const BaseRoom* room, float heights[2]) {
    // In a room with smaller blocks than the base's, doors are looked up on even cells: 5 becomes
    // 4. Cells outside are pulled to -1 or to the size, where doors lie.
    if (room->blockSize < g_base.roomBlockSize) {
        x = x < 0 ? -1 : x >= room->size[0] ? room->size[0] : x & ~1;
        z = z < 0 ? -1 : z >= room->size[1] ? room->size[1] : z & ~1;
    }
    for (int i = 0; i < eaSize(&room->doors); ++i) {
        const BaseDoor* d = room->doors[i];
        // A door with a ceiling of 0 does not count. When no door matches, heights is left
        // unwritten and the caller chooses a fallback.
        if (d->pos[0] == x && d->pos[1] == z && d->height[1] != 0) {
            heights[0] = d->height[0];
            heights[1] = d->height[1];
            return true;
        }
    }
    return false;
}

// A door wins over the block at the same cell, and a cell with neither reads as closed, so heights
// is filled on every path.
void roomHeightsAt(int x, int z, const BaseRoom* room, float heights[2]) {
    if (roomDoorHeights(x, z, room, heights)) return;
    if (const BaseBlock* b = roomGetBlock(room, x, z)) {
        heights[0] = b->height[0];
        heights[1] = b->height[1];
        return;
    }
    heights[0] = kBlockClosedFloor;
    heights[1] = kBlockClosedCeiling;
}

// Moves one cell to where it lies after quarter turns of a room whose unturned size is given. In a
// room of 3 by 2, one turn takes (2, 0) to (1, 2).
void rotateBlockCoords(const int size[2], int turns, int* x, int* z, bool inverse) {
    int w = size[0], h = size[1];
    turns &= 3;
    // Undoing a turn is turning the rest of the way round, starting from the turned size. For the
    // same room the sides become 2 by 3 and one turn becomes three, which takes (1, 2) back to (2,
    // 0).
    if (inverse && turns) {
        if (turns & 1) std::swap(w, h);
        turns = 4 - turns;
    }
    const int ox = *x, oz = *z;
    switch (turns) {
    case 1: *x = h - 1 - oz; *z = ox; break;
    case 2: *x = w - 1 - ox; *z = h - 1 - oz; break;
    case 3: *x = oz; *z = w - 1 - ox; break;
    default: break;
    }
}

// Fills in missing templates by room name, then by the default template. Rooms that already have
// one are left alone, so repeated calls do no harm.
void baseResolveRoomTemplates(Base* base) {
    for (int i = 0; base && i < eaSize(&base->rooms); ++i) {
        BaseRoom* room = base->rooms[i];
        if (room->info) continue;
        room->info = roomTemplateFind(room->name);
        if (!room->info) room->info = roomTemplateFind(kDefaultRoomTemplate);
    }
}

bool baseRoomsMissingTemplate(const Base* base) {
    for (int i = 0; i < eaSize(&base->rooms); ++i) {
        const BaseRoom* room = base->rooms[i];
        if (!room || !room->info || !eaSize(&room->blocks)) return true;
        if (eaSize(&room->blocks) != room->size[0] * room->size[1]) return true;
        const RoomTemplate* t = room->info;
        // Width and length are each accepted against either side, because a turned room has its
        // sides swapped.
        if (t->iWidth != room->size[0] && t->iWidth != room->size[1]) return true;
        if (t->iLength != room->size[0] && t->iLength != room->size[1]) return true;
    }
    return false;
}

// ---- Items ----

namespace {
// Items made by roomDetailCreate. Items read by the parser are not entered here, so forget() must
// cope with one it does not find.
std::vector<RoomDetail*>& created() {
    static std::vector<RoomDetail*> s_items;
    return s_items;
}
void forget(RoomDetail* item) {
    auto& list = created();
    auto at = std::find(list.begin(), list.end(), item);
    if (at != list.end()) list.erase(at);
}
}  // namespace

// The new item is listed as created but is in no room yet; the caller places it. Its id is 0 until
// one is assigned.
RoomDetail* roomDetailCreate(const Detail* info) {
    auto* item = static_cast<RoomDetail*>(std::calloc(1, sizeof(RoomDetail)));
    item->info = info;
    created().push_back(item);
    return item;
}

// The index is into the list of created items, not a room's list. Later items move down by one.
void roomDetailRemoveAt(int index) {
    auto& list = created();
    if (index < 0 || index >= int(list.size())) return;
    RoomDetail* item = list[size_t(index)];
    list.erase(list.begin() + index);
    std::free(item);
}

// Frees the bare record. An item that owns lists or entities goes through roomDetailDestroy
// instead, which releases those too.
void roomDetailFree(RoomDetail* item) {
    if (!item) return;
    forget(item);
    std::free(item);
}

int roomDetailCreatedCount() { return int(created().size()); }

// The order matters: the hook and the dirty flags look at the item while it is intact, the
// entities are freed because the parse table does not know them, and the record goes last. It does
// not touch the room's list, so the caller must take the item out.
void roomDetailDestroy(RoomDetail* item) {
    if (!item) return;
    if (baseAuxDetachAllHook) baseAuxDetachAllHook(item);
    baseDetailFlagDirty(item);
    if (item->e) entFree(item->e);
    if (item->e2) entFree(item->e2);
    item->e = item->e2 = nullptr;
    forget(item);
    StructDestroy(ParseRoomDetail, item);
}

void roomRemoveDetail(RoomDetail* item, BaseRoom* room) {
    if (!item) return;
    // Taken out of the room before it is destroyed, so the list does not hold a freed pointer. A
    // null room skips this step.
    if (room) eaFindAndRemove(&room->details, item);
    roomDetailDestroy(item);
}

RoomDetail* roomFindDetailById(const BaseRoom* room, int id) {
    for (int i = eaSize(&room->details) - 1; i >= 0; --i)
        if (room->details[i]->id == id) return room->details[i];
    return nullptr;
}

// *room is written only when the item is found.
RoomDetail* baseFindDetailById(Base* base, int id, BaseRoom** room) {
    for (int r = eaSize(&base->rooms) - 1; r >= 0; --r) {
        if (RoomDetail* item = roomFindDetailById(base->rooms[r], id)) {
            if (room) *room = base->rooms[r];
            return item;
        }
    }
    return nullptr;
}

namespace {
float distSq(const Vec3 a, const Vec3 b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}
// Compared with a squared distance, so a matrix row may differ by about 0.03 in length.
constexpr float kMatrixMatchEpsilon = 0.001f;
}  // namespace

// 0.1 is a squared distance, so an item within about 0.32 units matches. The last match in the
// list is returned, not the nearest.
RoomDetail* roomFindDetailAtPos(const BaseRoom* room, const Vec3 roomPos) {
    for (int i = eaSize(&room->details) - 1; i >= 0; --i)
        if (distSq(room->details[i]->mat[3], roomPos) < 0.1f) return room->details[i];
    return nullptr;
}

RoomDetail* roomFindDetailAtWorldPos(const BaseRoom* room, const Vec3 worldPos) {
    const Vec3 local = {worldPos[0] - room->pos[0], worldPos[1] - room->pos[1], worldPos[2] - room->pos[2]};
    return roomFindDetailAtPos(room, local);
}

// The matrix is in world space. Just its position is made relative to the room, since a room has a
// position but no rotation of its own, and the three rotation rows are compared as they are.
RoomDetail* roomFindDetailByMatrix(const Mat4 mat, const BaseRoom* room) {
    const Vec3 local = {mat[3][0] - room->pos[0], mat[3][1] - room->pos[1], mat[3][2] - room->pos[2]};
    for (int i = eaSize(&room->details) - 1; i >= 0; --i) {
        RoomDetail* item = room->details[i];
        if (distSq(item->mat[3], local) >= 0.1f) continue;
        bool same = true;
        for (int row = 0; row < 3 && same; ++row) same = distSq(item->mat[row], mat[row]) < kMatrixMatchEpsilon;
        if (same) return item;
    }
    return nullptr;
}

// Compares category names without regard to case. Items without a definition or category, or a
// null category argument, count as no match.
int roomCountDetailsOfType(const BaseRoom* room, const char* category) {
    int n = 0;
    for (int i = 0; i < eaSize(&room->details); ++i) {
        const Detail* d = room->details[i]->info;
        if (d && d->pchCategory && category && nocase::equal(d->pchCategory, category)) ++n;
    }
    return n;
}

int baseCountDetailsOfType(const char* category, const Base* base) {
    int n = 0;
    for (int r = 0; r < eaSize(&base->rooms); ++r) n += roomCountDetailsOfType(base->rooms[r], category);
    return n;
}

DecorSwap* roomFindDecorSwap(const BaseRoom* room, int type) {
    for (int i = 0; i < eaSize(&room->swaps); ++i)
        if (room->swaps[i]->type == type) return room->swaps[i];
    return nullptr;
}

// Adds a zeroed swap when the room has none of this type, so the result is not null;
// roomFindDecorSwap only looks.
DecorSwap* roomGetDecorSwap(BaseRoom* room, int type) {
    if (DecorSwap* s = roomFindDecorSwap(room, type)) return s;
    auto* s = static_cast<DecorSwap*>(std::calloc(1, sizeof(DecorSwap)));
    s->type = type;
    eaPush(&room->swaps, s);
    return s;
}

DetailSwap* detailFindSwap(const RoomDetail* item, const char* geo) {
    for (int i = 0; geo && i < eaSize(&item->swaps); ++i)
        if (std::strcmp(item->swaps[i]->geo, geo) == 0) return item->swaps[i];
    return nullptr;
}

// Keeps one swap per geometry name by overwriting the texture of an existing one. A null texture
// is stored as an empty name and the swap stays in the list.
void detailSetSwap(const char* tex, RoomDetail* item, const char* geo) {
    if (!geo) return;
    DetailSwap* s = detailFindSwap(item, geo);
    if (!s) {
        s = static_cast<DetailSwap*>(std::calloc(1, sizeof(DetailSwap)));
        std::snprintf(s->geo, sizeof s->geo, "%s", geo);
        eaPush(&item->swaps, s);
    }
    std::snprintf(s->tex, sizeof s->tex, "%s", tex ? tex : "");
}

// ---- Piece names and library ----

namespace {
// Returns where part first occurs in text, ignoring case, or null. An empty part is found at the
// start, even in an empty text.
const char* findNoCase(const char* text, const char* part) {
    if (!text || !part) return nullptr;
    const size_t n = std::strlen(part);
    for (const char* at = text; *at; ++at)
        if (nocase::compareN(at, part, n) == 0) return at;
    return n == 0 ? text : nullptr;
}

// kinds and styles own the strings; the views are null-terminated arrays of pointers into them, in
// the form callers receive.
struct PieceLibrary {
    bool made = false;
    std::vector<std::string> kinds[kPieceKindCount];
    std::vector<std::string> styles;
    std::vector<const char*> kindViews[kPieceKindCount];
    std::vector<const char*> styleView;
};
PieceLibrary g_pieces;

// Must run after the strings change, because growing, sorting or erasing the vectors can leave the
// old pointers dangling.
void refreshViews() {
    for (int k = 0; k < kPieceKindCount; ++k) {
        g_pieces.kindViews[k].clear();
        for (const std::string& s : g_pieces.kinds[k]) g_pieces.kindViews[k].push_back(s.c_str());
        g_pieces.kindViews[k].push_back(nullptr);
    }
    g_pieces.styleView.clear();
    for (const std::string& s : g_pieces.styles) g_pieces.styleView.push_back(s.c_str());
    g_pieces.styleView.push_back(nullptr);
}
}  // namespace

// The kind's name may stand anywhere inside the piece's name. The lowest matching kind wins, and
// -1 means none.
int baseBlockPieceIndex(const char* name) {
    for (int k = 0; k < kPieceKindCount; ++k)
        if (findNoCase(name, kBasePieceNames[k])) return k;
    return -1;
}

// Tries the name with the level added and the name alone: "Floor" with level 4 finds "Floor_4",
// index 1, while "TrimLow" is found at any level. A negative level adds nothing. *index is written
// only on success.
bool basePieceIndexForName(const char* name, int level, int* index) {
    if (!name) return false;
    char text[kBaseStringSize * 2];
    if (level < 0) std::snprintf(text, sizeof text, "%s", name);
    else std::snprintf(text, sizeof text, "%s_%d", name, level);
    for (int k = 0; k < kPieceKindCount; ++k) {
        if (nocase::equal(kBasePieceNames[k], text) || nocase::equal(kBasePieceNames[k], name)) {
            if (index) *index = k;
            return true;
        }
    }
    return false;
}

// Files the name under one kind at most, trying the last kind first. The views are not refreshed
// here, so basePieceLibraryFinish must follow the last add.
void basePieceLibraryAdd(const char* name) {
    if (!name) return;
    g_pieces.made = true;
    for (int k = kPieceKindCount - 1; k >= 0; --k) {
        if (!findNoCase(name, kBasePieceNames[k])) continue;
        // A trim piece is kept only if its name also contains "str_con"; otherwise it is dropped
        // without trying other kinds.
        if ((k == kPiece_TrimLow || k == kPiece_TrimHi) && !findNoCase(name, "str_con")) return;
        g_pieces.kinds[k].push_back(name);
        return;
    }
}

// Derives the styles from the Floor_0 pieces, discards incomplete ones, sorts each kind and
// publishes the views. Styles are rebuilt from nothing, so it can run again after more adds.
void basePieceLibraryFinish() {
    g_pieces.styles.clear();
    for (const std::string& name : g_pieces.kinds[kPiece_Floor_0]) {
        // Drops a six-character prefix, then cuts at the kind's name and the separator before it.
        // "abcde_Tech_Floor_0" becomes "Tech_Floor_0" and then "Tech". A shorter name gives an
        // empty style.
        std::string style = name.size() > 6 ? name.substr(6, kBaseStringSize - 1) : std::string();
        const char* at = findNoCase(style.c_str(), kBasePieceNames[kPiece_Floor_0]);
        if (at) {
            const size_t cut = size_t(at - style.c_str());
            style.resize(cut ? cut - 1 : 0);
        }
        bool known = false;
        for (const std::string& s : g_pieces.styles) known = known || nocase::equal(s.c_str(), style.c_str());
        if (!known) g_pieces.styles.push_back(style);
    }
    // A style stays only if every kind has a piece whose name contains it, so a chosen style can
    // supply a whole room. After an erase the scan starts again from the first style.
    for (size_t i = 0; i < g_pieces.styles.size();) {
        bool complete = true;
        for (int k = kPieceKindCount - 1; k >= 0 && complete; --k) {
            bool any = false;
            for (const std::string& n : g_pieces.kinds[k]) any = any || findNoCase(n.c_str(), g_pieces.styles[i].c_str());
            complete = any;
        }
        if (complete) {
            ++i;
        } else {
            g_pieces.styles.erase(g_pieces.styles.begin() + long(i));
            i = 0;
        }
    }
    // By the text each name shows as (a name that is no message key shows as itself; one with a
    // '%' is never handed to the formatter).
    for (auto& list : g_pieces.kinds) {
        std::vector<std::pair<std::string, std::string>> keyed;
        for (const std::string& name : list) {
            const char* shown = name.find('%') == std::string::npos ? localizedPrintf(name.c_str()) : nullptr;
            keyed.emplace_back(shown ? shown : name, name);
        }
        // The stable sort keeps pieces with the same shown text in the order they were added. The
        // comparison is by bytes, so capitals come before small letters.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });
        for (size_t i = 0; i < keyed.size(); ++i) list[i] = keyed[i].second;
    }
    // Last, because the sort above rewrote the strings the views point into.
    refreshViews();
}

void basePieceLibraryClear() {
    g_pieces = PieceLibrary{};
    // Refreshing the empty library leaves each view with just its null end mark, so callers then
    // get an empty list rather than null.
    refreshViews();
}

// Null for a kind out of range or before the views were first built. The array is null-terminated,
// and its pointers hold until the library next changes.
const char* const* basePieceNamesOfKind(int kind) {
    if (kind < 0 || kind >= kPieceKindCount || g_pieces.kindViews[kind].empty()) return nullptr;
    return g_pieces.kindViews[kind].data();
}

const char* const* basePieceStyles() { return g_pieces.styleView.empty() ? nullptr : g_pieces.styleView.data(); }

// The results are ignored; the calls are made so that both ground mounts are loaded.
void basePreloadGroundMounts() {
    groupDefFindWithLoad("_Bases_ground_mount_16");
    groupDefFindWithLoad("_Bases_ground_mount_32");
}

// ---- Multi-base ----

namespace {
template <class Visit>
void forEachCovered(const BaseRoom* room, int ox, int oz, Visit visit) {
    // By the blocks the room holds: a size that promises more than the list is not walked.
    const int w = room->size[0];
    // Visits blocks whose ceiling is above their floor, so closed-up blocks leave a gap. A block's
    // cell is i % w and i / w past the room's origin cell.
    for (int i = 0; w > 0 && i < eaSize(&room->blocks) && i / w < room->size[1]; ++i)
        if (const BaseBlock* b = room->blocks[i]; b->height[1] > b->height[0]) visit(ox + i % w, oz + i / w);
    // Doors are visited whatever their heights. They can lie one cell outside the blocks, so they
    // widen the extent.
    for (int i = 0; i < eaSize(&room->doors); ++i) visit(ox + room->doors[i]->pos[0], oz + room->doors[i]->pos[1]);
}
// Gives the 32-unit cell of the room's corner in the world. The added 1 absorbs small position
// errors: 63.5 still becomes 64.5 / 32, cell 2.
void originCell(const Base* base, const BaseRoom* room, int* ox, int* oz) {
    Vec3 offset = {0, 0, 0};
    baseWorldOffset(base, offset);
    // Cells far past any map are held where adding a room's size cannot overflow.
    *ox = std::clamp(baseTruncToInt((room->pos[0] + offset[0] + 1) / 32.0f), -1000000, 1000000);
    *oz = std::clamp(baseTruncToInt((room->pos[2] + offset[2] + 1) / 32.0f), -1000000, 1000000);
}
}  // namespace

// Takes two passes, since grid positions are measured from the minimum corner, which is known only
// after every room has been seen. The maximum is one past the last covered cell. With nothing
// covered, the minimum stays above the maximum.
void baseExtraExtentUpdate() {
    BaseExtraExtent& ext = g_extraExtent;
    std::memset(ext.grid, 0, sizeof ext.grid);
    ext.minX = ext.minZ = 100000;
    ext.maxX = ext.maxZ = -100000;
    for (int j = eaSize(&g_extraBases) - 1; j >= 0; --j) {
        const Base* base = g_extraBases[j];
        for (int r = eaSize(&base->rooms) - 1; r >= 0; --r) {
            int ox, oz;
            originCell(base, base->rooms[r], &ox, &oz);
            forEachCovered(base->rooms[r], ox, oz, [&](int x, int z) {
                ext.minX = std::min(ext.minX, x);
                ext.minZ = std::min(ext.minZ, z);
                ext.maxX = std::max(ext.maxX, x + 1);
                ext.maxZ = std::max(ext.maxZ, z + 1);
            });
        }
    }
    // Bases run from last to first, so where two cover the same cell the earlier one in the list
    // is written last and stays.
    for (int j = eaSize(&g_extraBases) - 1; j >= 0; --j) {
        const Base* base = g_extraBases[j];
        for (int r = eaSize(&base->rooms) - 1; r >= 0; --r) {
            int ox, oz;
            originCell(base, base->rooms[r], &ox, &oz);
            forEachCovered(base->rooms[r], ox, oz, [&](int x, int z) {
                const int gx = x - ext.minX, gz = z - ext.minZ;
                // Cells past the grid's 128 a side are not kept.
                if (gx < 0 || gz < 0 || gx >= kExtraGridSize || gz >= kExtraGridSize) return;
                // Stores the base's position plus one, so 0 means no base. The x cell picks the
                // run of 128: cell (2, 3) is at 128 * 2 + 3 = 259.
                ext.grid[kExtraGridSize * gx + gz] = uint8_t(j + 1);
            });
        }
    }
}

void baseExtraBasesDestroy() {
    for (int j = 0; j < eaSize(&g_extraBases); ++j) {
        // baseClear releases what the base owns but not the struct, which is freed next. The list
        // itself goes last, since the loop reads from it.
        baseClear(g_extraBases[j]);
        std::free(g_extraBases[j]);
    }
    eaDestroy(&g_extraBases);
}
