// Bone ids and names.
#include "entity/bones.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "core/nocase.h"

namespace {

// Turns bone names into ids and back from one name table, where a name's position is its id.
// makeDefines expands that table at compile time into the define list, so both always agree. Exact
// lookups and negative ids go through the list, while prefix matches and valid ids read the table
// directly.
constexpr const char* kBoneNames[kBoneCount] = {
    "HIPS", "WAIST", "CHEST", "NECK", "HEAD", "COL_R", "COL_L", "UARMR", "UARML", "LARMR", "LARML",
    "HANDR", "HANDL", "F1_R", "F1_L", "F2_R", "F2_L", "T1_R", "T1_L", "T2_R", "T2_L", "T3_R",
    "T3_L", "ULEGR", "ULEGL", "LLEGR", "LLEGL", "FOOTR", "FOOTL", "TOER", "TOEL", "FACE", "DUMMY",
    "BREAST", "BELT", "GLOVEL", "GLOVER", "BOOTL", "BOOTR", "RINGL", "RINGR", "WEPL", "WEPR",
    "HAIR", "EYES", "EMBLEM", "SPADL", "SPADR", "BACK", "NECKLINE", "CLAWL", "CLAWR", "GUN",
    "RWING1", "RWING2", "RWING3", "RWING4", "LWING1", "LWING2", "LWING3", "LWING4", "MYSTIC",
    "SLEEVEL", "SLEEVER", "ROBE", "BENDMYSTIC", "COLLAR", "BROACH", "BOSOMR", "BOSOML", "TOP",
    "SKIRT", "SLEEVES", "BROW", "CHEEKS", "CHIN", "CRANIUM", "JAW", "NOSE", "HIND_ULEGL",
    "HIND_LLEGL", "HIND_FOOTL", "HIND_TOEL", "HIND_ULEGR", "HIND_LLEGR", "HIND_FOOTR", "HIND_TOER",
    "FORE_ULEGL", "FORE_LLEGL", "FORE_FOOTL", "FORE_TOEL", "FORE_ULEGR", "FORE_LLEGR", "FORE_FOOTR",
    "FORE_TOER", "LEG_L_JET1", "LEG_L_JET2", "LEG_R_JET1", "LEG_R_JET2",
};

template <size_t... I>
constexpr auto makeDefines(std::index_sequence<I...>) {
    // The 5 extra rows are the leading type marker, COUNT, INVALID, DEFAULT and the end row, 104
    // in all; another named value needs a larger size here.
    return std::array<StaticDefine, kBoneCount + 5>{
        staticDefineIntRows(), staticDefineInt(kBoneNames[I], static_cast<intptr_t>(I))...,
        staticDefineInt("COUNT", kBoneCount), staticDefineInt("INVALID", kBoneInvalid),
        staticDefineInt("DEFAULT", kBoneDefault), staticDefineEnd()};
}

}  // namespace

constexpr auto kDefines = makeDefines(std::make_index_sequence<kBoneCount>{});

const StaticDefine* boneIdDefines() { return kDefines.data(); }

int boneIdFromName(const char* name) {
    if (!name || !*name) return kBoneInvalid;
    // Counting down lets a longer name win over its own prefix: "NECKLINE_01" meets NECKLINE (49)
    // before NECK (3), which an upward scan would return.
    for (int id = kBoneCount - 1; id >= 0; --id) {
        if (nocase::startsWith(name, kBoneNames[id])) return id;
    }
    return kBoneInvalid;
}

int boneIdLookup(const char* name) {
    if (!name || !*name) return kBoneInvalid;
    // The list holds more than bones, so "COUNT" yields 99, which is no bone id.
    const char* value = StaticDefineLookup(boneIdDefines(), name);
    return value ? std::atoi(value) : kBoneInvalid;
}

const char* boneNameFromId(int id) {
    // Tested first because 99 would index past the table.
    if (id >= kBoneCount) return nullptr;
    // Entry id of the list (after its marker row) carries id itself.
    if (id >= 0) return kBoneNames[id];
    return StaticDefineIntRevLookupOrNumber(boneIdDefines(), id);
}
