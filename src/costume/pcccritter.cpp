// Player-made critters: titles, load-error names and the field checks.
#include "costume/pcccritter.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "core/language/msgformat.h"
#include "core/estring.h"
#include "core/nocase.h"
#include "core/staticdefine.h"
#include "core/stringcache.h"
#include "costume/costume.h"
#include "system/sysinfo.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"

namespace {

// Text columns are INDIRECT: the record holds a char pointer rather than an inline buffer,
// matching the char* fields of PCC_Critter.
constexpr uint32_t kText = TOK_FIXEDSTRING | INDIRECT;

// Words accepted for both Difficulty and Difficulty2. kPccDifficultyUnknown has no word here
// because it is only the answer to a failed title lookup.
const StaticDefine kDifficulty[] = {
    staticDefineIntRows(),          staticDefineInt("Standard", kPccStandard), staticDefineInt("Hard", kPccHard),
    staticDefineInt("Extreme", kPccExtreme), staticDefineInt("Custom", kPccCustom), staticDefineEnd(),
};
const StaticDefine kDesignation[] = {
    staticDefineIntRows(),
    staticDefineInt("Minion", kPccMinion),
    staticDefineInt("Lieutenant", kPccLieutenant),
    staticDefineInt("Boss", kPccBoss),
    staticDefineInt("EliteBoss", kPccEliteBoss),
    staticDefineInt("ArchVillain", kPccArchVillain),
    staticDefineInt("Contact", kPccContact),
    staticDefineEnd(),
};

// Pairs one load-error bit with the message key that is looked up when the bit is set.
struct FlagName {
    uint32_t flag;
    const char* name;
};

// Row order is print order, not bit order: PCC_LE_INVALID_DIFFICULTY (0x80000) comes before
// PCC_LE_INVALID_SECONDARY_POWER (0x200). A flag without a row here prints nothing, so a new flag
// needs one.
constexpr FlagName kFlagNames[] = {
    {PCC_LE_NULL, "PCC_LE_NULL"},
    {PCC_LE_NO_FILE, "PCC_LE_NO_FILE"},
    {PCC_LE_BAD_PARSE, "PCC_LE_BAD_PARSE"},
    {PCC_LE_INVALID_NAME, "PCC_LE_INVALID_NAME"},
    {PCC_LE_INVALID_VILLAIN_GROUP, "PCC_LE_INVALID_VILLAIN_GROUP"},
    {PCC_LE_INVALID_RANGED, "PCC_LE_INVALID_RANGED"},
    {PCC_LE_INVALID_PRIMARY_POWER, "PCC_LE_INVALID_PRIMARY_POWER"},
    {PCC_LE_INVALID_DIFFICULTY, "PCC_LE_INVALID_DIFFICULTY"},
    {PCC_LE_INVALID_SELECTED_PRIMARY_POWERS, "PCC_LE_INVALID_SELECTED_PRIMARY_POWERS"},
    {PCC_LE_INVALID_SECONDARY_POWER, "PCC_LE_INVALID_SECONDARY_POWER"},
    {PCC_LE_INVALID_DIFFICULTY2, "PCC_LE_INVALID_DIFFICULTY2"},
    {PCC_LE_INVALID_SELECTED_SECONDARY_POWERS, "PCC_LE_INVALID_SELECTED_SECONDARY_POWERS"},
    {PCC_LE_INVALID_TRAVEL_POWER, "PCC_LE_INVALID_TRAVEL_POWER"},
    {PCC_LE_CONFLICTING_POWERSETS, "PCC_LE_CONFLICTING_POWERSETS"},
    {PCC_LE_BAD_COSTUME, "PCC_LE_BAD_COSTUME"},
    {PCC_LE_INACCESSIBLE_COSTUME, "PCC_LE_INACCESSIBLE_COSTUME"},
    {PCC_LE_INVALID_RANK, "PCC_LE_INVALID_RANK"},
    {PCC_LE_FAILED_TO_REMOVE, "PCC_LE_FAILED_TO_REMOVE"},
    {PCC_LE_PROFANITY_NAME, "PCC_LE_PROFANITY_NAME"},
    {PCC_LE_PROFANITY_VG, "PCC_LE_PROFANITY_VG"},
    {PCC_LE_PROFANITY_DESC, "PCC_LE_PROFANITY_DESC"},
    {PCC_LE_INVALID_DESC, "PCC_LE_INVALID_DESC"},
};

// Indexed directly by PCCRank, so the order must follow the enum and a new rank needs its key in
// the same position.
constexpr const char* kRankKeys[kPccRankCount] = {"PCCMinionTitle",      "PCCLtTitle",
                                                  "PCCBossTitle",        "PCCEliteBossTitle",
                                                  "PCCArchVillainTitle", "PCCContactTitle"};

struct DifficultyKey {
    int difficulty;
    const char* key;
};

// Searched by value instead of indexed, because kPccCustom is -1.
constexpr DifficultyKey kDifficultyKeys[] = {{kPccStandard, "PCCStandardDifficultyTitle"},
                                             {kPccHard, "PCCHardDifficultyTitle"},
                                             {kPccExtreme, "PCCExtremeDifficultyTitle"},
                                             {kPccCustom, "PCCCustomDifficultyTitle"}};

// Returns the string cache's pointer instead of the formatter's result, so a title can be held
// while other messages are looked up.
const char* localizedCached(const char* key) { return stringCacheAdd(localizedPrintf(key)); }

bool emptyText(const char* text) { return !text || !text[0]; }

}  // namespace

// One row list feeds both tables below, so a field added here is read and written alike in a
// critter's own file and in a group file's block. Rank stays as a row so that files with the old
// text still parse; pcc_ValidateFields then folds it into designation.
#define PCC_CRITTER_ROWS \
    {"ReferenceFile", kText, offsetof(PCC_Critter, referenceFile), 0, nullptr, 0}, \
    {"Name", kText, offsetof(PCC_Critter, name), 0, nullptr, 0}, \
    {"Description", kText, offsetof(PCC_Critter, description), 0, nullptr, 0}, \
    {"VillainGroup", kText, offsetof(PCC_Critter, villainGroup), 0, nullptr, 0}, \
    {"PrimaryPower", kText, offsetof(PCC_Critter, primaryPower), 0, nullptr, 0}, \
    {"Difficulty", TOK_INT, offsetof(PCC_Critter, difficulty), 0, kDifficulty, 0}, \
    {"SelectedPowers", TOK_INT, offsetof(PCC_Critter, selectedPowers), 0, nullptr, 0}, \
    {"SecondaryPower", kText, offsetof(PCC_Critter, secondaryPower), 0, nullptr, 0}, \
    {"Difficulty2", TOK_INT, offsetof(PCC_Critter, difficulty2), 0, kDifficulty, 0}, \
    {"SelectedPowers2", TOK_INT, offsetof(PCC_Critter, selectedPowers2), 0, nullptr, 0}, \
    {"TravelPower", kText, offsetof(PCC_Critter, travelPower), 0, nullptr, 0}, \
    {"Rank", kText, offsetof(PCC_Critter, rank), 0, nullptr, 0}, \
    {"Designation", TOK_INT, offsetof(PCC_Critter, designation), 0, kDesignation, 0}, \
    {"Ranged", TOK_INT, offsetof(PCC_Critter, ranged), 0, nullptr, 0}, \
    {"Costume", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(PCC_Critter, costume), sizeof(Costume), ParseCostume, 0}, \
    {"DiffCostume", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(PCC_Critter, diffCostume), sizeof(CostumeDiff), \
     ParseCostumeDiff, 0}, \
    {"SourceFile", TOK_CURRENTFILE_X | INDIRECT, offsetof(PCC_Critter, sourceFile), 0, nullptr, 0}, \
    {"TimeStamp", TOK_TIMESTAMP, offsetof(PCC_Critter, timeStamp), 0, nullptr, 0},

const ParseTableRow ParsePCC_Critter[] = {
    PCC_CRITTER_ROWS
    {},
};

const ParseTableRow ParsePCC_CritterBlock[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    PCC_CRITTER_ROWS
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

namespace {
// The default folder is worked out on the first call. The string is returned by reference so that
// pcc_SetDirForTests can overwrite it, after which a pointer obtained earlier from pcc_GetDir must
// not be used.
std::string& critterDir() {
    static std::string dir = [] {
        char exe[1024];
        getExecutableDir(exe, sizeof exe);
        return std::string(exe) + "/Custom_Critter";
    }();
    return dir;
}
}  // namespace

const char* pcc_GetDir() { return critterDir().c_str(); }
void pcc_SetDirForTests(const char* dir) { critterDir() = dir; }

// The memory is zeroed first, so every pointer is null before the table's initial values are
// applied. Release the record with pcc_Destroy, which also drops its bad-part list.
PCC_Critter* pcc_Create() {
    auto* critter = static_cast<PCC_Critter*>(calloc(1, sizeof(PCC_Critter)));
    StructInitFields(sizeof(PCC_Critter), critter, ParsePCC_Critter);
    return critter;
}

// The copy follows the parse table, so the bad-part list, which is keyed by address, does not come
// along. Null gives null.
PCC_Critter* pcc_Clone(const PCC_Critter* critter) {
    if (!critter) return nullptr;
    return static_cast<PCC_Critter*>(
        StructAllocInit(nullptr, sizeof(PCC_Critter), ParsePCC_Critter, critter, nullptr, nullptr));
}

namespace {
// Keyed by the record's address. The map is allocated once and never destroyed, so it can still be
// used while the program's other statics are being torn down.
std::map<const PCC_Critter*, std::vector<int>>& badPartTable() {
    static auto* table = new std::map<const PCC_Critter*, std::vector<int>>;
    return *table;
}
}  // namespace

// Asking for a critter not seen before inserts an empty list. The reference stays good until
// pcc_Destroy erases the entry, as map nodes do not move.
std::vector<int>& pcc_BadPartList(const PCC_Critter* critter) { return badPartTable()[critter]; }

void pcc_Destroy(PCC_Critter* critter) {
    if (!critter) return;
    // Without this, a later critter allocated at the same address would inherit the refused slots
    // of this one.
    badPartTable().erase(critter);
    StructDestroy(ParsePCC_Critter, critter);
}

PCC_Critter* pcc_ReadText(const char* text) {
    PCC_Critter* critter = pcc_Create();
    // Null text skips the parser, and a failed parse may leave the record partly filled. Both end
    // by destroying it, so a caller gets a parsed record or null.
    if (!text || !ParserReadText(text, ParsePCC_Critter, critter)) {
        pcc_Destroy(critter);
        return nullptr;
    }
    return critter;
}

std::string pcc_WriteText(const PCC_Critter* critter) {
    char* text = nullptr;
    ParserWriteTextString(&text, ParsePCC_Critter, critter);
    // The writer's estring is copied before it is destroyed. If it stayed null, the result is an
    // empty string.
    std::string out = text ? text : "";
    estrDestroy(&text);
    return out;
}

// Text already in the string is kept. For example, flags 0x90 append the messages for
// PCC_LE_INVALID_NAME (0x10) and then PCC_LE_INVALID_RANGED (0x80), each followed by a blank.
std::string& pcc_PrintLoadErrors(uint32_t flags, std::string& text) {
    for (const FlagName& entry : kFlagNames) {
        if (!(flags & entry.flag)) continue;
        text += localizedPrintf(entry.name);
        text += ' ';
    }
    return text;
}

// The fallback is a fixed, untranslated word. kPccRankCount, the answer of a failed
// pcc_RankFromTitle, lands there too.
const char* pcc_GetRankTitle(int rank) {
    if (rank < 0 || rank >= kPccRankCount) return "BadSelection";
    return localizedCached(kRankKeys[rank]);
}

const char* pcc_GetDifficultyTitle(int difficulty) {
    for (const DifficultyKey& entry : kDifficultyKeys)
        if (entry.difficulty == difficulty) return localizedCached(entry.key);
    return "BadSelection";
}

// Matches against the localised titles, ignoring case, so the answer depends on the language in
// use. Null or unknown text gives kPccRankCount (6), which pcc_ValidateFields refuses as above 5.
int pcc_RankFromTitle(const char* title) {
    if (!title) return kPccRankCount;
    for (int rank = 0; rank < kPccRankCount; ++rank)
        if (!nocase::compare(title, pcc_GetRankTitle(rank))) return rank;
    return kPccRankCount;
}

// Null counts as Standard, but an unknown title gives kPccDifficultyUnknown (4), which is above
// the limit of 3 in pcc_ValidateFields and is therefore flagged.
int pcc_DifficultyFromTitle(const char* title) {
    if (!title) return kPccStandard;
    for (const DifficultyKey& entry : kDifficultyKeys)
        if (!nocase::compare(title, pcc_GetDifficultyTitle(entry.difficulty))) return entry.difficulty;
    return kPccDifficultyUnknown;
}

// The match is exact, including case. "Contact" and "Person" share one rank, and null or unknown
// text becomes Minion, so the result is always a valid designation.
int pcc_RankFromOldText(const char* rank) {
    static constexpr struct {
        const char* text;
        int rank;
    } kOld[] = {{"Minion", kPccMinion},         {"Lieutenant", kPccLieutenant},    {"Boss", kPccBoss},
                {"Elite Boss", kPccEliteBoss}, {"Arch Villain", kPccArchVillain}, {"Contact", kPccContact},
                {"Person", kPccContact}};
    if (!rank) return kPccMinion;
    for (const auto& entry : kOld)
        if (!strcmp(rank, entry.text)) return entry.rank;
    return kPccMinion;
}

uint32_t pcc_ValidateFields(PCC_Critter* critter) {
    if (!critter) return PCC_LE_NULL;
    uint32_t flags = 0;
    // Old text overrides whatever designation was read, and must be converted before the range
    // check below. Nulling the pointer keeps the record's destruction from freeing it twice and
    // makes a second call leave designation alone.
    if (critter->rank) {
        critter->designation = pcc_RankFromOldText(critter->rank);
        free(critter->rank);
        critter->rank = nullptr;
    }
    // This flag (0x10) and the villain group's (0x20) lie below kPccFatalLimit (64), so
    // pcc_AddCritter refuses such a critter. The range flags further down lie above it and only
    // get reported.
    if (emptyText(critter->name)) flags |= PCC_LE_INVALID_NAME;
    // The emptiness test must come first, since strcmp cannot take null. The localised word for
    // "none" counts as having no group.
    if (emptyText(critter->villainGroup) || !strcmp(critter->villainGroup, localizedPrintf("NoneString")))
        flags |= PCC_LE_INVALID_VILLAIN_GROUP;
    if (critter->difficulty < -1 || critter->difficulty > 3) flags |= PCC_LE_INVALID_DIFFICULTY;
    if (critter->difficulty2 < -1 || critter->difficulty2 > 3) flags |= PCC_LE_INVALID_DIFFICULTY2;
    if (critter->ranged != 0 && critter->ranged != 1) flags |= PCC_LE_INVALID_RANGED;
    if (critter->designation < 0 || critter->designation > 5) flags |= PCC_LE_INVALID_RANK;
    return flags;
}
