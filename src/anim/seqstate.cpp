// Sequencer state bits: the built-in table, the files that extend it, the name index and the
// state-set operations.
#include "anim/seqstate.h"

#include <algorithm>
#include <deque>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/staticdefine.h"
#include "entity/entservices.h"
#include "system/error.h"
#include "system/strprintf.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

// Keeps the numbered table of sequencer states and turns names into numbers and back. The table
// starts with the built-in states at fixed numbers; seqLoadStateBits appends the states from
// files, adds an end record, rebuilds the name index and hands the lookups to the entity code.
// Queries made before any load get the built-ins through ensureTable. The remaining functions work
// on caller-owned bit sets of kSeqStateWords words, where bit n stands for state number n. The
// table and index are plain globals without a lock.
constexpr int B = kStateBitBuiltin;
constexpr int P = kStateBitBuiltin | kStateBitPredictable;

// In number order; the load checks that every entry stands at its number.
constexpr StateBit kBuiltins[kSeqBuiltinStateCount] = {
    {"EMPTY", kStateEmpty, P}, {"FORWARD", kStateForward, P}, {"BACKWARD", kStateBackward, P},
    {"STEPLEFT", kStateStepLeft, P}, {"STEPRIGHT", kStateStepRight, P}, {"JUMP", kStateJump, P},
    {"AIR", kStateAir, P}, {"APEX", kStateApex, P}, {"FLY", kStateFly, P},
    {"BIGFALL", kStateBigFall, P}, {"SWIM", kStateSwim, P}, {"PROFILE", kStateProfile, P},
    {"IDLE", kStateIdle, P}, {"TURNRIGHT", kStateTurnRight, P}, {"TURNLEFT", kStateTurnLeft, P},
    {"JETPACK", kStateJetpack, P}, {"LANDING", kStateLanding, P}, {"SLIDING", kStateSliding, P},
    {"BOUNCING", kStateBouncing, P}, {"PLAYER", kStatePlayer, P}, {"COMBAT", kStateCombat, P},
    {"STUN", kStateStun, P}, {"ICESLIDE", kStateIceSlide, P}, {"GRAVEL", kStateGravel, B},
    {"ROCK", kStateRock, B}, {"TILE", kStateTile, B}, {"LAVA", kStateLava, B},
    {"GRASS", kStateGrass, B}, {"CONCRETE", kStateConcrete, B}, {"MUD", kStateMud, B},
    {"DIRT", kStateDirt, B}, {"PUDDLE", kStatePuddle, B}, {"METAL", kStateMetal, B},
    {"WOOD", kStateWood, B}, {"ICE", kStateIce, B}, {"CARPET", kStateCarpet, B},
    {"INDEEP", kStateInDeep, B}, {"INWATER", kStateInWater, B}, {"INLAVA", kStateInLava, B},
    {"INSEWERWATER", kStateInSewerWater, B}, {"INREDWATER", kStateInRedWater, B},
    {"PREDICTABLE", kStatePredictable, B}, {"NOCOLLISION", kStateNoCollision, B},
    {"WALKTHROUGH", kStateWalkThrough, B}, {"CANTMOVE", kStateCantMove, B},
    {"HIDE", kStateHide, B}, {"JUSTFUCKINDOIT", kStateJustDoIt, B}, {"HIGH", kStateHigh, B},
    {"LOW", kStateLow, B}, {"HIT", kStateHit, B}, {"DEATH", kStateDeath, B},
    {"ARENAEMERGE", kStateArenaEmerge, B}, {"KNOCKBACK", kStateKnockback, B},
    {"BLOCK", kStateBlock, B}, {"STARTOFFENSESTANCE", kStateStartOffenseStance, B},
    {"STARTDEFENSESTANCE", kStateStartDefenseStance, B}, {"THANK", kStateThank, B},
    {"RECLAIM", kStateReclaim, B}, {"WALK", kStateWalk, B}, {"RUNIN", kStateRunIn, B},
    {"RUNOUT", kStateRunOut, B}, {"EMERGE", kStateEmerge, B}, {"HEADPAIN", kStateHeadPain, B},
    {"FEAR", kStateFear, B}, {"SHUT", kStateShut, B}, {"OPEN", kStateOpen, B},
    {"SWEEP", kStateSweep, B}, {"TEST0", kStateTest0, B}, {"TEST1", kStateTest1, B},
    {"TEST2", kStateTest2, B}, {"TEST3", kStateTest3, B}, {"TEST4", kStateTest4, B},
    {"TEST5", kStateTest5, B}, {"TEST6", kStateTest6, B}, {"TEST7", kStateTest7, B},
    {"TEST8", kStateTest8, B}, {"TEST9", kStateTest9, B}, {"STUMBLE", kStateStumble, P},
    {"SPAWNEDASPET", kStateSpawnedAsPet, B}, {"DISMISS", kStateDismiss, B},
    {"OFF", kStateOff, B}, {"RAGDOLLBELLY", kStateRagdollBelly, B},
    {"UNLOCKING", kStateUnlocking, B}, {"LOCKING", kStateLocking, B},
    {"RIGHTHAND", kStateRightHand, P}, {"LEFTHAND", kStateLeftHand, P},
    {"TWOHAND", kStateTwoHand, P}, {"DUALHAND", kStateDualHand, P},
    {"EPICRIGHTHAND", kStateEpicRightHand, P}, {"SHIELD", kStateShield, P},
    {"HOVER", kStateHover, P}, {"COSTUMECHANGE", kStateCostumeChange, B},
    {"NINJARUN", kStateNinjaRun, P}, {"PLAYERWALK", kStatePlayerWalk, P}, {"AMMO", kStateAmmo, P},
    {"INCENDIARYROUNDS", kStateIncendiaryRounds, P}, {"CRYOROUNDS", kStateCryoRounds, P},
    {"CHEMICALROUNDS", kStateChemicalRounds, P}, {"SNOW", kStateSnow, B},
    {"ASPHALT", kStateAsphalt, B}, {"SAND", kStateSand, B}, {"CATWALK", kStateCatwalk, B},
    {"METALPLATE", kStateMetalPlate, B}, {"WOODHOLLOW", kStateWoodHollow, B},
    {"GROUND", kStateGround, B}, {"BEASTRUN", kStateBeastRun, P},
    {"STEAMJUMP", kStateSteamJump, P}, {"HOVERBOARD", kStateHoverboard, P},
    {"MAGICCARPET", kStateMagicCarpet, P}, {"NONHUMAN", kStateNonHuman, B},
    {"PARKOURRUN", kStateParkourRun, P},
};

// The built-in flag has no keyword here, so a state file cannot name it.
constexpr StaticDefine kStateFlagNames[] = {
    staticDefineIntRows(),
    staticDefineInt("Continuing", kStateBitContinuing),
    staticDefineInt("Flash", kStateBitFlash),
    staticDefineInt("Predictable", kStateBitPredictable),
    staticDefineEnd(),
};

const ParseTableRow kStateBitLine[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(StateBitFile, name), 0, nullptr, 0},
    {"Flags", TOK_FLAGS | STRUCTPARAM, offsetof(StateBitFile, flags), 0, kStateFlagNames, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The table: the states by number and the end record, and the index sorted by name.
std::vector<StateBit> g_states;
// Points into g_states, so any growth of that vector can leave these pointers dangling; buildIndex
// must run after the last push.
std::vector<const StateBit*> g_index;
// The loaded names in upper case (the string cache folds case, so it cannot hold them).
std::deque<std::string> g_loadedNames;
// Number of real states. Once the end record is in place, g_states holds one entry more than this.
int g_count = 0;

// Leaves the table without its end record, which the caller has to push before the index is built
// for use.
void resetToBuiltins() {
    g_loadedNames.clear();
    g_states.assign(kBuiltins, kBuiltins + kSeqBuiltinStateCount);
    g_count = kSeqBuiltinStateCount;
}

void buildIndex() {
    g_index.clear();
    // Stops at g_count and so leaves out the end record, whose null name would break strcmp in the
    // sort and in the search.
    for (int i = 0; i < g_count; ++i) g_index.push_back(&g_states[size_t(i)]);
    std::sort(g_index.begin(), g_index.end(),
              [](const StateBit* a, const StateBit* b) { return std::strcmp(a->name, b->name) < 0; });
}

void ensureTable() {
    // An empty vector means nothing has been loaded yet. The end record goes in before the index
    // is built, since the push may move the entries the index points at.
    if (g_states.empty()) {
        resetToBuiltins();
        g_states.push_back({nullptr, g_count, 0});
        buildIndex();
    }
}

// Folds only a to z, independent of the locale; other bytes pass unchanged. Null becomes an empty
// string.
std::string upper(const char* text) {
    std::string out(text ? text : "");
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return out;
}

const StateBit* findUpper(const std::string& name) {
    // Uses the same strcmp order as the sort in buildIndex; the two must change together.
    // lower_bound gives the first name not below the wanted one, hence the equality test that
    // follows.
    auto it = std::lower_bound(g_index.begin(), g_index.end(), name,
                               [](const StateBit* s, const std::string& n) { return std::strcmp(s->name, n.c_str()) < 0; });
    return it != g_index.end() && name == (*it)->name ? *it : nullptr;
}

// The entity and power code reach the table through these.
void forEachStateBit(void (*fn)(const char* name, int number, void* context), void* context) {
    ensureTable();
    for (int i = 0; i < g_count; ++i) fn(g_states[size_t(i)].name, i, context);
}

}  // namespace

const ParseTableRow ParseStateBitFiles[] = {
    {"StateBit", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(StateBitFiles, bits), sizeof(StateBitFile),
     kStateBitLine, 0},
    {},
};

bool seqStateBitsChanged = false;

void seqLoadStateBits() {
    StateBitFiles files;
    StructInitFields(sizeof files, &files, ParseStateBitFiles);
    int textLoaded = 0;
    ParserLoadFiles("sequencers", ".statebits", "seqstatebits.bin", 0, ParseStateBitFiles, &files, nullptr,
                    &textLoaded, nullptr);
    seqStateBitsChanged = textLoaded != 0;

    // Throws away the states of an earlier load, so loading twice does not number the file states
    // a second time on top of the first.
    resetToBuiltins();
    for (int i = 0; i < kSeqBuiltinStateCount; ++i) {
        // The rest of the code uses a state's number as its index in g_states, and the enum values
        // directly, so a row of kBuiltins out of place would give wrong names and flags
        // everywhere.
        if (g_states[size_t(i)].number != i) FatalErrorf("seqState.h out of synch %i != % i", g_states[size_t(i)].number, i);
    }
    buildIndex();
    const int loaded = eaSize(&files.bits);
    for (int i = 0; i < loaded; ++i) {
        const StateBitFile* f = files.bits[i];
        if (!f->name || !f->name[0]) continue;
        std::string name = upper(f->name);
        bool duplicate = false;
        // Scans the table itself because the index is not updated while states are being added.
        // The scan also covers names accepted earlier in this loop, so the first of two equal file
        // entries is kept.
        for (int j = 0; j < g_count && !duplicate; ++j) duplicate = name == g_states[size_t(j)].name;
        if (duplicate) {
            consolePrintf("Ignoring duplicate state bit %s\n", name.c_str());
            continue;
        }
        // The highest number handed out is kSeqMaxStates - 1, which is 874 and fits a state set of
        // 896 bits. With 800 file entries the message asks for at least 800 + 111 + 1 = 912, the
        // last one being for the end record.
        if (g_count >= kSeqMaxStates) {
            FatalErrorf("MAXSTATES needs to be increased above %d (to at least %d) -- let a programmer know ASAP!",
                        g_count, loaded + kSeqBuiltinStateCount + 1);
        }
        // A deque does not move its elements when it grows at the back, so the c_str pointers kept
        // in the table stay valid.
        g_loadedNames.push_back(name);
        // The new number equals the entry's position, because the end record has not been pushed
        // yet; the first accepted file state gets 111. Flag 8 is masked off, so a file value of 13
        // would be stored as 5.
        g_states.push_back({g_loadedNames.back().c_str(), g_count, f->flags & ~kStateBitBuiltin});
        ++g_count;
    }
    // The parsed records can go now, since the accepted names were copied into g_loadedNames.
    StructClearFields(ParseStateBitFiles, &files);
    g_states.push_back({nullptr, g_count, 0});
    buildIndex();

    // Reads the installed set, changes two entries and writes it back, so services installed there
    // by other code are kept.
    EntAnimationServices services = entSvcAnimation();
    services.forEachStateBit = &forEachStateBit;
    services.stateBitFromName = &seqGetStateNumberFromName;
    entSvcSetAnimation(services);
}

int seqStateCount() {
    ensureTable();
    return g_count;
}

int seqGetStateNumberFromName(const char* name) {
    if (!name || !*name) return -1;
    ensureTable();
    const StateBit* s = findUpper(upper(name));
    return s ? s->number : -1;
}

const char* seqGetStateName(int number) {
    ensureTable();
    return number >= 0 && number < g_count ? g_states[size_t(number)].name : nullptr;
}

int seqGetStateFlags(int number) {
    ensureTable();
    return number >= 0 && number < g_count ? g_states[size_t(number)].flags : 0;
}

// Adds to the bits already in the set and carries on after an unknown name. "JUMP, AIR" sets bits
// 5 and 6: the comma ends the first word, and the space after it gives a word of length 0 that is
// skipped.
bool seqSetStateFromString(uint32_t* state, const char* text) {
    if (!text) return true;
    bool allKnown = true;
    const char* p = text;
    while (*p) {
        size_t n = std::strcspn(p, " ,\t\r\n");
        if (n) {
            int number = seqGetStateNumberFromName(std::string(p, n).c_str());
            if (number < 0) allKnown = false;
            else seqSetState(state, number);
        }
        p += n;
        // Steps over one separator, but not over the terminator, which ends the loop.
        if (*p) ++p;
    }
    return allKnown;
}

void seqClearAllStates(uint32_t* state) { std::memset(state, 0, kSeqStateWords * sizeof(uint32_t)); }

void seqSetStatesFromList(uint32_t* state, const uint16_t* numbers, int count) {
    // seqSetState drops numbers beyond the set, so a bad list entry has no effect.
    for (int i = 0; i < count; ++i) seqSetState(state, numbers[i]);
}

void seqOrState(uint32_t* dest, const uint32_t* src) {
    for (int i = 0; i < kSeqStateWords; ++i) dest[i] |= src[i];
}

// Counts all set bits below the state count but writes no more than max of them. With max 2 and
// bits 1, 5 and 6 set, out gets 1 and 5 and the answer is 2.
int seqListStates(const uint32_t* state, int* out, int max) {
    const int count = seqStateCount();
    int n = 0;
    for (int w = 0; w < kSeqStateWords && w * 32 < count; ++w) {
        if (!state[w]) continue;
        for (int b = 0; b < 32; ++b) {
            int number = w * 32 + b;
            // The last word may reach past the table: with 111 states, word 3 covers 96 to 127,
            // and bits from 111 on are not listed.
            if (number >= count) break;
            if ((state[w] >> b) & 1) {
                if (n < max) out[n] = number;
                ++n;
            }
        }
    }
    return n < max ? n : max;
}

void seqStateBitsResetForTests() {
    g_states.clear();
    g_index.clear();
    g_count = 0;
    seqStateBitsChanged = false;
    ensureTable();
}
