// Body parts: the list's parse tables, its load and fix-up, and the look-ups by name.
#include "costume/bodypart.h"

#include <cstdint>

#include <cstddef>
#include <string>

#include "entity/bones.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "system/error.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {
// Shared by the four name columns below, so that they are stored in the same way.
constexpr uint32_t kPool = TOK_FIXEDSTRING | INDIRECT | POOL_STRING;
}  // namespace

// Each row ties a keyword to a field by offset, so the type flag must agree with the field's
// declared type. num and boneNum have no row, because bodyParts_FixUp computes them after loading.
const ParseTableRow ParseBodyPart[] = {
    {"Name", kPool, offsetof(BodyPart, name), 0, nullptr, 0},
    {"BoneCount", TOK_INT, offsetof(BodyPart, boneCount), 0, nullptr, 0},
    {"BoneCount", TOK_INT | REDUNDANTNAME, offsetof(BodyPart, boneCount), 0, nullptr, 0},
    {"InfluenceCost", TOK_INT, offsetof(BodyPart, influenceCost), 0, nullptr, 0},
    {"GeoName", kPool, offsetof(BodyPart, geoName), 0, nullptr, 0},
    {"TexName", kPool, offsetof(BodyPart, texName), 0, nullptr, 0},
    {"BaseName", kPool, offsetof(BodyPart, baseName), 0, nullptr, 0},
    {"DontClear", TOK_INT, offsetof(BodyPart, dontClear), 0, nullptr, 0},
    {"SourceFile", TOK_CURRENTFILE_X | INDIRECT, offsetof(BodyPart, sourceFile), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The list holds pointers to records; the size and the nested table tell the parser how to build
// each one.
const ParseTableRow ParseBodyPartList[] = {
    {"BodyPart", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(BodyPartList, bodyParts),
     sizeof(BodyPart), ParseBodyPart, 0},
    {},
};

// Filled by load_BodyParts and emptied by bodyParts_Clear. The look-ups below read it, and a
// position in it serves as the body part's index.
BodyPartList g_BodyPartList;

namespace {

// Joins name and suffix before the look-up: "Hand" with "R" asks for "HandR". A null name gives
// kBoneInvalid.
int boneOf(const char* geoName, const char* suffix) {
    if (!geoName) return kBoneInvalid;
    return boneIdLookup((std::string(geoName) + suffix).c_str());
}

// Adapts the fix-up to the signature the loader calls.
bool fixUpCallback(const ParseTableRow*, void* root) {
    bodyParts_FixUp(static_cast<BodyPartList*>(root));
    return true;
}

}  // namespace

// Derives the fields that are not parsed. It assigns num from the position, so it has to run again
// if the list's order changes.
void bodyParts_FixUp(BodyPartList* list) {
    const int count = eaSize(&list->bodyParts);
    if (count > kBodyPartMax) FatalErrorf("Too many body parts!");
    for (int i = 0; i < count; ++i) {
        BodyPart* bp = list->bodyParts[i];
        bp->num = i;
        // Both are reset first, so a part with one bone keeps kBoneInvalid in the second slot.
        bp->boneNum[0] = bp->boneNum[1] = kBoneInvalid;
        if (bp->boneCount == 2) {
            bp->boneNum[0] = boneOf(bp->geoName, "R");
            bp->boneNum[1] = boneOf(bp->geoName, "L");
        } else if (bp->boneCount == 1) {
            bp->boneNum[0] = boneOf(bp->geoName, "");
        } else {
            // Any count other than 1 or 2, including 0, is fatal.
            FatalErrorf("%s has an invalid number of bones %d!", bp->name ? bp->name : "",
                        bp->boneCount);
        }
    }
}

void load_BodyParts() {
    // Empties the list first, so a repeated load does not start from the previous records.
    bodyParts_Clear();
    ParserLoadFilesShared("BodyParts.bin", &g_BodyPartList, "SM_BodyParts.bin", "Defs/UI", ".bp", 0,
                          ParseBodyPartList, sizeof g_BodyPartList, nullptr, nullptr,
                          &fixUpCallback, nullptr);
}

// Pointers obtained from the look-ups must not be kept across this call.
void bodyParts_Clear() {
    StructClearAndZero(ParseBodyPartList, &g_BodyPartList, sizeof g_BodyPartList);
}

// Answers the list's own record, not a copy, or null for an unknown name.
const BodyPart* bodyPartFromName(const char* name) {
    const int index = bodyPartIndexFromName(name);
    return index >= 0 ? g_BodyPartList.bodyParts[index] : nullptr;
}

namespace {

// The costume code asks for the same interned names many times a frame (every part of every
// refresh and apply): the answers are remembered by the name's address for as long as the list
// keeps its records, and a remembered answer is used only while its body part still has that
// name, so a name text that moved or changed is looked up again.
struct NameMemo {
    static constexpr int kSlots = 64;
    BodyPart* const* records = nullptr;
    // No list has -1 elements, so a fresh memo never passes for a current one.
    int count = -1;
    const char* names[kSlots] = {};
    int indexes[kSlots] = {};
};

// The first match in list order wins, ignoring case; records without a name are skipped.
int scanBodyParts(const char* name) {
    for (int i = 0; i < eaSize(&g_BodyPartList.bodyParts); ++i) {
        const char* own = g_BodyPartList.bodyParts[i]->name;
        if (own && nocase::equal(own, name)) return i;
    }
    return -1;
}

}  // namespace

int bodyPartIndexFromName(const char* name) {
    if (!name) return -1;
    // One memo per thread, so its slots need no lock.
    thread_local NameMemo memo;
    BodyPart* const* records = g_BodyPartList.bodyParts;
    const int count = eaSize(&g_BodyPartList.bodyParts);
    // A different array or count means the remembered indexes may be out of range, so the whole
    // memo is dropped.
    if (memo.records != records || memo.count != count) {
        memo = NameMemo{};
        memo.records = records;
        memo.count = count;
    }
    // Drops the low three address bits, which vary little between aligned texts. Address 0x1008
    // gives 513 % 64 = slot 1. Names that share a slot simply overwrite each other.
    const int slot = int((reinterpret_cast<uintptr_t>(name) >> 3) % NameMemo::kSlots);
    if (memo.names[slot] == name) {
        // In range, since the count was just found unchanged.
        const int i = memo.indexes[slot];
        const char* own = g_BodyPartList.bodyParts[i]->name;
        if (own && nocase::equal(own, name)) return i;
    }
    const int found = scanBodyParts(name);
    // Misses are not remembered, so an unknown name scans the list each time.
    if (found >= 0) {
        memo.names[slot] = name;
        memo.indexes[slot] = found;
    }
    return found;
}

int bodyPartCount() {
    return eaSize(&g_BodyPartList.bodyParts);
}

// Answers null for an index outside the list, so the -1 of a failed look-up can be passed in.
const BodyPart* bodyPartAt(int index) {
    return index >= 0 && index < bodyPartCount() ? g_BodyPartList.bodyParts[index] : nullptr;
}
