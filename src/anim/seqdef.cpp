// Sequencer definitions: grammar, processing, animation binding, interrupt index, name table,
// winds and lookups.
#include "anim/seqdef.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "anim/animtrack.h"
#include "anim/fxpath.h"
#include "anim/seqstate.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "core/staticdefine.h"
#include "core/stashtable.h"
#include "core/stringcache.h"
#include "system/error.h"
#include "system/strprintf.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

constexpr float kDefaultPitchRate = 0.05f;
// The slash on both sides makes the folder match as a whole name only.
constexpr char kSeqFolderMark[] = "/sequencers/";

// The words the Flags row accepts. kMoveHasCycleMoves, kMoveAllReqsPredictable and
// kMoveSetsCostumeChange are absent because processing works them out from other rows.
constexpr StaticDefine kMoveFlagNames[] = {
    staticDefineIntRows(),
    staticDefineInt("Cycle", int(kMoveCycle)),
    staticDefineInt("FinishCycle", int(kMoveFinishCycle)),
    staticDefineInt("ReqInputs", int(kMoveReqInputs)),
    staticDefineInt("NoInterp", int(kMoveNoInterp)),
    staticDefineInt("HitReact", int(kMoveHitReact)),
    staticDefineInt("NoSizeScale", int(kMoveNoSizeScale)),
    staticDefineInt("MoveScale", int(kMoveMoveScale)),
    staticDefineInt("NotSelectable", int(kMoveNotSelectable)),
    staticDefineInt("SmoothSprint", int(kMoveSmoothSprint)),
    staticDefineInt("PitchToTarget", int(kMovePitchToTarget)),
    staticDefineInt("PickRandomly", int(kMovePickRandomly)),
    staticDefineInt("FullSizeScale", int(kMoveFullSizeScale)),
    staticDefineInt("AlwaysSizeScale", int(kMoveAlwaysSizeScale)),
    staticDefineInt("FixArmReg", int(kMoveFixArmReg)),
    staticDefineInt("Hide", int(kMoveHide)),
    staticDefineInt("NoCollision", int(kMoveNoCollision)),
    staticDefineInt("WalkThrough", int(kMoveWalkThrough)),
    staticDefineInt("CantMove", int(kMoveCantMove)),
    staticDefineInt("RunIn", int(kMoveRunIn)),
    staticDefineInt("FixHipsReg", int(kMoveFixHipsReg)),
    staticDefineInt("DoNotDelay", int(kMoveDoNotDelay)),
    staticDefineInt("FixWeaponReg", int(kMoveFixWeaponReg)),
    staticDefineInt("NoDraw", int(kMoveNoDraw)),
    staticDefineInt("HideWeapon", int(kMoveHideWeapon)),
    staticDefineInt("HideShield", int(kMoveHideShield)),
    staticDefineEnd(),
};

constexpr StaticDefine kPlayFxFlagNames[] = {
    staticDefineIntRows(), staticDefineInt("Constant", kPlayFxConstant), staticDefineEnd()};

// Pooled strings are not owned by the structures that point at them, so names can be replaced by
// other cached strings without freeing the old ones.
constexpr uint32_t kPool = TOK_FIXEDSTRING | INDIRECT | POOL_STRING;
constexpr uint32_t kPoolList = kPool | EARRAY;

const ParseTableRow kTypeDef[] = {
    {"Name", kPool | STRUCTPARAM, offsetof(SeqTypeDef, name), 0, nullptr, 0},
    {"BaseSkeleton", kPool, offsetof(SeqTypeDef, baseSkeleton), 0, nullptr, 0},
    {"ParentType", kPool, offsetof(SeqTypeDef, parentType), 0, nullptr, 0},
    {"TypeDefEnd", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The row named by a line break ends the structure, so a group takes just the rest of its
// keyword's line. Anim and PlayFx below work the same way.
const ParseTableRow kGroup[] = {
    {"Name", kPool | STRUCTPARAM, offsetof(SeqGroup, name), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// An animation is a name followed by its first and last frame. A last frame of 0, also the value
// when it is left out, is replaced by the track's length on binding.
const ParseTableRow kAnim[] = {
    {"Name", kPool | STRUCTPARAM, offsetof(SeqAnim, name), 0, nullptr, 0},
    {"FirstFrame", TOK_INT | STRUCTPARAM, offsetof(SeqAnim, firstFrame), 0, nullptr, 0},
    {"LastFrame", TOK_INT | STRUCTPARAM, offsetof(SeqAnim, lastFrame), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow kPlayFx[] = {
    {"Name", kPool | STRUCTPARAM, offsetof(SeqPlayFx, name), 0, nullptr, 0},
    {"Frame", TOK_INT | STRUCTPARAM, offsetof(SeqPlayFx, frame), 0, nullptr, 0},
    {"Flags", TOK_FLAGS | STRUCTPARAM, offsetof(SeqPlayFx, flags), 0, kPlayFxFlagNames, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

#define MT_F32(name, field, def) {name, TOK_F32, offsetof(MoveType, field), def, nullptr, 0}
// The fourth column is the default for plain values and the structure's size for nested ones. A
// PitchRate left at 0 is filled in by processMoveTypes.
const ParseTableRow kMoveType[] = {
    {"Name", kPool | STRUCTPARAM, offsetof(MoveType, name), 0, nullptr, 0},
    {"Anim", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(MoveType, anims), sizeof(SeqAnim), kAnim, 0},
    {"Ragdoll", TOK_INT, offsetof(MoveType, ragdoll), -1, nullptr, 0},
    {"PlayFx", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(MoveType, playFx), sizeof(SeqPlayFx), kPlayFx, 0},
    MT_F32("Scale", scale, 1),
    MT_F32("MoveRate", moveRate, 0),
    MT_F32("SmoothSprint", smoothSprint, 0),
    MT_F32("PitchAngle", pitchAngle, 0),
    MT_F32("PitchRate", pitchRate, 0),
    MT_F32("PitchStart", pitchStart, 0),
    MT_F32("PitchEnd", pitchEnd, -1),
    {"ScaleRootBone", TOK_FIXEDSTRING | INDIRECT, offsetof(MoveType, scaleRootBone), 0, nullptr, 0},
    {"FileName", TOK_CURRENTFILE_X | INDIRECT, offsetof(MoveType, fileName), 0, nullptr, 0},
    {"TEnd", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef MT_F32

// Rows without a keyword (empty names never match a token) carry the processing's results
// into the cache.
#define MV(field) uint32_t(offsetof(SeqMove, field))
// Next, cycle, Requires and Sets names are read into lists that processing frees once their
// numbers or flags are stored. Interrupts and Member keep theirs, as buildIrqIndex still asks
// whether a move interrupts anything. For the fixed arrays the fourth column is the element count.
const ParseTableRow kMove[] = {
    {"Name", kPool | STRUCTPARAM, MV(name), 0, nullptr, 0},
    {"Scale", TOK_F32, MV(scale), 1, nullptr, 0},
    {"MoveRate", TOK_F32, MV(moveRate), 0, nullptr, 0},
    {"Interpolate", TOK_INT, MV(interpolate), 5, nullptr, 0},
    {"Priority", TOK_INT, MV(priority), 0, nullptr, 0},
    {"Flags", TOK_FLAGS, MV(flags), 0, kMoveFlagNames, 0},
    {"NextMove", kPoolList, MV(nextMoveNames), 0, nullptr, 0},
    {"CycleMove", kPoolList, MV(cycleMoveNames), 0, nullptr, 0},
    {"Type", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, MV(types), sizeof(MoveType), kMoveType, 0},
    {"SticksOnChild", kPoolList, MV(sticksOnChild), 0, nullptr, 0},
    {"SetsOnChild", kPoolList, MV(setsOnChild), 0, nullptr, 0},
    {"SetsOnReactor", kPoolList, MV(setsOnReactor), 0, nullptr, 0},
    {"Sets", kPoolList, MV(sets), 0, nullptr, 0},
    {"Requires", kPoolList, MV(requiresNames), 0, nullptr, 0},
    {"Member", kPoolList, MV(member), 0, nullptr, 0},
    {"Interrupts", kPoolList, MV(interrupts), 0, nullptr, 0},
    {"Wind", kPool, MV(wind), 0, nullptr, 0},
    {"", TOK_INT16, MV(index), 0, nullptr, 0},
    {"", TOK_U8, MV(nextCount), 0, nullptr, 0},
    {"", TOK_INT16 | FIXED_ARRAY, MV(next), kSeqMaxNextMoves, nullptr, 0},
    {"", TOK_U8, MV(cycleCount), 0, nullptr, 0},
    {"", TOK_INT16 | FIXED_ARRAY, MV(cycle), kSeqMaxCycleMoves, nullptr, 0},
    {"", TOK_INT16 | FIXED_ARRAY, MV(requiresList), kSeqMaxRequires, nullptr, 0},
    {"", TOK_INT, MV(requiresCount), 0, nullptr, 0},
    {"", TOK_INT | FIXED_ARRAY, MV(idBits), kSeqIrqWords, nullptr, 0},
    {"", TOK_INT | FIXED_ARRAY, MV(irqBits), kSeqIrqWords, nullptr, 0},
    {"MEnd", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef MV

// The interrupt index has no row here, so the parser neither stores nor frees it: buildIrqIndex
// makes it and freeIrqIndex must release it.
const ParseTableRow kSequencer[] = {
    {"FileName", TOK_CURRENTFILE_X | INDIRECT, offsetof(Sequencer, name), 0, nullptr, 0},
    {"TypeDef", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Sequencer, typeDefs), sizeof(SeqTypeDef), kTypeDef, 0},
    {"Group", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Sequencer, groups), sizeof(SeqGroup), kGroup, 0},
    {"Move", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Sequencer, moves), sizeof(SeqMove), kMove, 0},
    {"", TOK_INT, offsetof(Sequencer, processed), 0, nullptr, 0},
    {"SeqEnd", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Owns the loaded sequencers. The name table points into it and the sequencer pointers handed out
// do too, so all of them last only until the next load.
SequencerList g_list{};
bool g_listInit = false;
StashTable g_names = nullptr;
// Read during seqFinishLoad, so it has to be chosen before loading: on, tracks are bound when
// first needed; off, all are bound at load.
bool g_onDemand = false;
bool g_checkFx = false;
// Stored with release and read with acquire, so a thread that sees the pointer also sees the table
// filled in before it was installed.
std::atomic<const SeqServices*> g_services{nullptr};

const SeqServices* services() { return g_services.load(std::memory_order_acquire); }

bool empty(const char* text) { return !text || !*text; }

// Folds only A to Z, whatever the locale, so the same path gives the same key on each machine.
// Null gives an empty string.
std::string lowerForward(const char* path) {
    std::string out(path ? path : "");
    for (char& c : out) {
        if (c == '\\') c = '/';
        else if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

// The part of a path below "/sequencers/" (lower case, forward slashes), or the whole path.
std::string belowSequencers(const char* path) {
    // The added slash lets a path that starts with the folder match too: "sequencers/Male.txt" and
    // "C:\data\sequencers\male.txt" both give "male.txt". With the folder twice in a path, the
    // last one counts.
    std::string p = "/" + lowerForward(path);
    size_t at = p.rfind(kSeqFolderMark);
    return at == std::string::npos ? p.substr(1) : p.substr(at + std::strlen(kSeqFolderMark));
}

// The string cache folds case (an equal name cached earlier keeps its spelling), so every use
// of these names compares without regard to case.
const char* upperCached(const char* text) {
    std::string u(text ? text : "");
    for (char& c : u) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return stringCacheAdd(u.c_str());
}

// Pool-string lists own only their array.
void freeNames(const char*** list) { eaDestroy(list); }

// The text lives in one buffer per thread and is overwritten by the next call there, so pass it
// straight to the error call and do not keep it.
const char* seqFile(const Sequencer* seq) {
    static thread_local std::string file;
    file = std::string("sequencers/") + (seq->name ? seq->name : "");
    return file.c_str();
}

// Numbers outside the set are ignored. Number 40 goes to word 1, bit 8.
void setBit(uint32_t* bits, int number) {
    if (number >= 0 && number < kSeqIrqBits) bits[number >> 5] |= 1u << (number & 31);
}

// Turns the names into indices into the sequencer's moves, in their written order. An empty name
// is reported, and a name that matches no move becomes index 0.
void resolveNextMoves(Sequencer* seq, SeqMove* m) {
    int count = eaSize(&m->nextMoveNames);
    if (count > kSeqMaxNextMoves) {
        ErrorFilenamef(seqFile(seq), "Move %s in seq %s has %d next moves! Max is %d", m->name, seq->name, count,
                       kSeqMaxNextMoves);
        count = kSeqMaxNextMoves;
    }
    for (int i = 0; i < count; ++i) {
        const char* name = m->nextMoveNames[i];
        int index = 0;
        if (empty(name)) {
            ErrorFilenamef(seqFile(seq), "Missing Next Move %s in move %s in seq %s", name ? name : "", m->name,
                           seq->name);
        } else if (!seqFindMoveIndex(name, seq, &index)) {
            index = 0;
        }
        m->next[i] = uint16_t(index);
    }
    freeNames(&m->nextMoveNames);
    m->nextCount = uint8_t(count);
    // A move must have somewhere to go when it ends, so one without next moves leads to move 0.
    // Later code can count on nextCount being at least 1.
    if (!count) {
        m->nextCount = 1;
        m->next[0] = 0;
    }
}

// Unlike next moves, having none is allowed: the count stays 0 and the flag, set only when there
// are some, tells the two cases apart.
void resolveCycleMoves(Sequencer* seq, SeqMove* m) {
    int count = eaSize(&m->cycleMoveNames);
    if (count > kSeqMaxCycleMoves) {
        ErrorFilenamef(seqFile(seq), "Move %s in seq %s has %d cycle moves! Max is %d", m->name, seq->name, count,
                       kSeqMaxCycleMoves);
        count = kSeqMaxCycleMoves;
    }
    for (int i = 0; i < count; ++i) {
        int index = 0;
        if (!seqFindMoveIndex(m->cycleMoveNames[i], seq, &index)) {
            ErrorFilenamef(seqFile(seq), "Bad cycle move %s in move %s", m->cycleMoveNames[i] ? m->cycleMoveNames[i] : "",
                           m->name);
            index = 0;
        }
        m->cycle[i] = uint16_t(index);
    }
    freeNames(&m->cycleMoveNames);
    m->cycleCount = uint8_t(count);
    if (count > 0) m->flags |= kMoveHasCycleMoves;
}

// Unknown states are reported and left out, and a repeated one is stored once, so the list holds
// distinct valid numbers. Their order is kept because buildIrqIndex files the move under the
// first.
void resolveRequires(Sequencer* seq, SeqMove* m) {
    m->requiresCount = 0;
    for (int i = 0; i < eaSize(&m->requiresNames); ++i) {
        const char* name = m->requiresNames[i];
        int number = seqGetStateNumberFromName(name);
        if (number < 0) {
            ErrorFilenamef(seqFile(seq), "The move %s/%s has the state %s, which doesn't exist", seq->name, m->name,
                           name ? name : "");
            continue;
        }
        bool present = false;
        for (int j = 0; j < m->requiresCount; ++j) present = present || m->requiresList[j] == number;
        if (!present && m->requiresCount < kSeqMaxRequires) m->requiresList[m->requiresCount++] = uint16_t(number);
    }
    freeNames(&m->requiresNames);
    // A move without requirements counts as fully predictable, since nothing contradicts it. The
    // flag is cleared explicitly otherwise, so the result does not depend on what m->flags held
    // before.
    bool allPredictable = true;
    for (int j = 0; j < m->requiresCount; ++j)
        allPredictable = allPredictable && (seqGetStateFlags(m->requiresList[j]) & kStateBitPredictable);
    if (allPredictable) m->flags |= kMoveAllReqsPredictable;
    else m->flags &= ~kMoveAllReqsPredictable;
}

void resolveSets(Sequencer* seq, SeqMove* m) {
    struct SetsWord {
        const char* name;
        uint32_t flag;
    };
    // The words with flag 0 are accepted but change nothing in the move; listing them keeps them
    // from being reported as bad.
    static constexpr SetsWord kWords[] = {
        {"Walkthrough", kMoveWalkThrough}, {"Hide", kMoveHide},         {"CantMove", kMoveCantMove},
        {"NoCollision", kMoveNoCollision}, {"RunIn", kMoveRunIn},       {"CostumeChange", kMoveSetsCostumeChange},
        {"DieNow", 0},                     {"Fly", 0},                  {"Target", 0},
    };
    for (int i = 0; i < eaSize(&m->sets); ++i) {
        const char* name = m->sets[i] ? m->sets[i] : "";
        bool known = false;
        for (const SetsWord& w : kWords) {
            if (nocase::equal(name, w.name)) {
                m->flags |= w.flag;
                known = true;
                break;
            }
        }
        if (!known) ErrorFilenamef(seqFile(seq), "Bad Sets %s in move %s", name, m->name);
    }
    freeNames(&m->sets);
}

void processMoveTypes(Sequencer* seq, SeqMove* m) {
    const SeqServices* s = services();
    for (int t = 0; t < eaSize(&m->types); ++t) {
        MoveType* type = m->types[t];
        // Zero means "not given" here, so a rate of exactly 0 cannot be written in the data.
        if (type->pitchRate == 0) type->pitchRate = kDefaultPitchRate;
        for (int f = 0; f < eaSize(&type->playFx); ++f) {
            SeqPlayFx* fx = type->playFx[f];
            // The shortened name replaces the written one whether or not effects are checked, so
            // later users see a single form of it.
            fx->name = stringCacheAdd(fxPathCut(fx->name));
            if (!g_checkFx || !s || !VTR_HOOK_INSTALLED(*s, findFx)) continue;
            // Only the part before a colon names the effect: "spark.fx:red" is looked up as
            // "spark.fx". The move keeps the full name.
            std::string base(fx->name);
            size_t colon = base.find(':');
            if (colon != std::string::npos) base.erase(colon);
            bool hasLifespan = false;
            if (!s->findFx(base.c_str(), &hasLifespan)) {
                ErrorFilenamef(seqFile(seq), "Nonexistent Fx %s in move %s \n", fx->name, m->name);
            } else if (!(fx->flags & kPlayFxConstant) && !hasLifespan) {
                ErrorFilenamef(seqFile(seq), "FX %s used by move %s with no CONSTANT flag, but has no lifespan\n",
                               fx->name, m->name);
            }
        }
    }
}

// Two passes: first each distinct interrupted name gets a number, then each move gets the numbers
// of its own name and its groups. A move interrupts another exactly when its irqBits share a bit
// with the other's idBits. If Hit interrupts WALK and WALK is number 1, bit 1 is set in Hit's
// irqBits and in the idBits of each move named or grouped WALK.
void numberInterrupts(Sequencer* seq) {
    StashTable numbers = stashTableCreateWithStringKeys(kSeqIrqTableSize, kStashCreateCopyKeys, __FILE__, __LINE__);
    // Numbers start at 1, so bit 0 stays clear in both sets.
    int next = 1;
    const int moveCount = eaSize(&seq->moves);
    for (int i = 0; i < moveCount; ++i) {
        SeqMove* m = seq->moves[i];
        std::memset(m->irqBits, 0, sizeof m->irqBits);
        for (int j = 0; j < eaSize(&m->interrupts); ++j) {
            const char* name = m->interrupts[j];
            if (empty(name)) continue;
            int number = 0;
            if (!stashFindInt(numbers, name, &number)) {
                number = next++;
                stashAddInt(numbers, name, number, false);
            }
            setBit(m->irqBits, number);
        }
    }
    // next is one past the last number given, so at most kSeqIrqBits - 2 distinct names pass.
    if (next >= kSeqIrqBits) {
        stashTableDestroy(numbers);
        FatalErrorf("Please ask a programmer to increase MAX_IRQ_ARRAY_SIZE");
    }
    for (int i = 0; i < moveCount; ++i) {
        SeqMove* m = seq->moves[i];
        std::memset(m->idBits, 0, sizeof m->idBits);
        int number = 0;
        // The table is only read in this pass: a name that no move interrupts has no number and
        // takes up no bit.
        if (!empty(m->name) && stashFindInt(numbers, m->name, &number)) setBit(m->idBits, number);
        for (int j = 0; j < eaSize(&m->member); ++j) {
            if (!empty(m->member[j]) && stashFindInt(numbers, m->member[j], &number)) setBit(m->idBits, number);
        }
    }
    stashTableDestroy(numbers);
}

// Files each interrupting move under one state it requires, so a search need only visit the states
// that are set and meets no move twice. The other requirements still have to be checked by the
// searcher.
void buildIrqIndex(Sequencer* seq) {
    // Zeroed entries are valid empty lists, so states that no move is filed under need no further
    // setup.
    seq->irqIndex = static_cast<SeqIrqEntry*>(std::calloc(kSeqStateBits, sizeof(SeqIrqEntry)));
    for (int i = 0; i < eaSize(&seq->moves); ++i) {
        const SeqMove* m = seq->moves[i];
        if (!eaSize(&m->interrupts)) continue;
        // The first requirement with a known name wins and the break ends the search: move 12
        // requiring states 4 and 9 is listed under 4 only. A move without such a requirement is
        // not in the index.
        for (int r = 0; r < m->requiresCount && r < kSeqMaxRequires; ++r) {
            int number = m->requiresList[r];
            if (number >= kSeqStateBits || !seqGetStateName(number)) continue;
            SeqIrqEntry& e = seq->irqIndex[number];
            eaiPush(&e.moves, i);
            e.count = eaSize(&e.moves);
            break;
        }
    }
    // Marks the index as built, so seqFinishLoad does not build a second one over it.
    seq->processed = 1;
}

void freeIrqIndex(Sequencer* seq) {
    if (!seq->irqIndex) return;
    for (int i = 0; i < kSeqStateBits; ++i) eaiDestroy(&seq->irqIndex[i].moves);
    std::free(seq->irqIndex);
    seq->irqIndex = nullptr;
}

// The indices are freed while the sequencers holding them still exist; StructClearFields then
// releases the sequencers themselves. Calling this with nothing loaded does no harm, as the flag
// and the table pointer are tested first.
void clearAll() {
    if (g_listInit) {
        for (int i = 0; i < eaSize(&g_list.sequencers); ++i) freeIrqIndex(g_list.sequencers[i]);
        StructClearFields(ParseSequencerList, &g_list);
    }
    g_list = {};
    g_listInit = false;
    if (g_names) stashTableDestroy(g_names);
    g_names = nullptr;
}

}  // namespace

const ParseTableRow ParseSequencerList[] = {
    {"Sequencer", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(SequencerList, sequencers), sizeof(Sequencer),
     kSequencer, 0},
    {},
};

void seqSetServices(const SeqServices* s) { g_services.store(s, std::memory_order_release); }
const SeqServices* seqServices() { return g_services.load(std::memory_order_acquire); }
void seqSetCheckFx(bool on) { g_checkFx = on; }
void seqSetBindAnimsOnDemand(bool onDemand) { g_onDemand = onDemand; }
bool seqBindAnimsOnDemand() { return g_onDemand; }

// Turns one sequencer from its parsed text form into the numbered form that the cache stores and
// seqCheckCachedSequencer later verifies. Names give way to indices, state numbers and bits here,
// so it is meant to run once per parsed sequencer.
void seqPreprocessSequencer(Sequencer* seq) {
    // The file path becomes the short key that seqFindSeqInfo looks up. The old string is owned by
    // the sequencer, so it is freed only after the key has been made from it.
    std::string name = belowSequencers(seq->name);
    std::free(seq->name);
    seq->name = strdup(name.c_str());
    const int moveCount = eaSize(&seq->moves);
    if (moveCount >= kSeqMaxMoves)
        ErrorFilenamef(seqFile(seq), "Too many moves included in seq %s, some moves will be inaccessible or wrong!",
                       seq->name);
    for (int i = 0; i < moveCount; ++i) {
        SeqMove* m = seq->moves[i];
        m->index = uint16_t(i);
        processMoveTypes(seq, m);
        for (int j = 0; j < eaSize(&m->interrupts); ++j) m->interrupts[j] = upperCached(m->interrupts[j]);
        for (int j = 0; j < eaSize(&m->member); ++j) m->member[j] = upperCached(m->member[j]);
    }
    // Next and cycle moves name moves anywhere in the file, so every index is set first.
    for (int i = 0; i < moveCount; ++i) {
        SeqMove* m = seq->moves[i];
        resolveNextMoves(seq, m);
        resolveCycleMoves(seq, m);
        resolveRequires(seq, m);
        resolveSets(seq, m);
    }
    // Runs after the first loop because it needs the interrupt and group names in their cached
    // spelling.
    numberInterrupts(seq);
}

// Puts each out-of-range count and index right in place, so code that plays moves can use them as
// array positions without checking. False means that something had to be changed.
bool seqCheckCachedSequencer(Sequencer* seq) {
    const int moveCount = eaSize(&seq->moves);
    bool intact = true;
    for (int i = 0; i < moveCount; ++i) {
        SeqMove* m = seq->moves[i];
        bool bad = m->index != uint16_t(i);
        m->index = uint16_t(i);
        // A count of 0 becomes 1 and one above the maximum becomes the maximum; the loop that
        // follows then checks each entry the new count takes in.
        if (m->nextCount < 1 || m->nextCount > kSeqMaxNextMoves) {
            m->nextCount = m->nextCount ? kSeqMaxNextMoves : 1;
            bad = true;
        }
        for (int j = 0; j < m->nextCount; ++j) {
            // Move 0 is the common fallback, the same one resolveNextMoves uses for names it
            // cannot find.
            if (m->next[j] >= moveCount) m->next[j] = 0, bad = true;
        }
        if (m->cycleCount > kSeqMaxCycleMoves) m->cycleCount = kSeqMaxCycleMoves, bad = true;
        for (int j = 0; j < m->cycleCount; ++j) {
            if (m->cycle[j] >= moveCount) m->cycle[j] = 0, bad = true;
        }
        if (m->requiresCount < 0 || m->requiresCount > kSeqMaxRequires) {
            m->requiresCount = m->requiresCount < 0 ? 0 : kSeqMaxRequires;
            bad = true;
        }
        // Closes the gaps as it goes: if the second of three states is out of range, the third
        // moves into its place and the count becomes 2. kept never passes j, so no unread entry is
        // overwritten.
        int kept = 0;
        for (int j = 0; j < m->requiresCount; ++j) {
            if (m->requiresList[j] < kSeqStateBits) m->requiresList[kept++] = m->requiresList[j];
            else bad = true;
        }
        m->requiresCount = kept;
        if (bad) {
            ErrorFilenamef(seqFile(seq), "Move %s in seq %s has damaged cached data", m->name ? m->name : "",
                           seq->name ? seq->name : "");
            intact = false;
        }
    }
    // The index is built here, never taken from a file.
    seq->processed = 0;
    return intact;
}

// Loads the track of a type's single animation and stores it in the definition, for all instances
// that play it. A type with no animation or several is reported and stays unbound.
void seqBindMoveTypeAnim(const Sequencer* seq, const SeqMove* move, MoveType* type) {
    const int count = eaSize(&type->anims);
    if (count != 1) {
        ErrorFilenamef(type->fileName, "Bad animP count: %d", count);
        return;
    }
    SeqAnim* anim = type->anims[0];
    anim->track = animGetAnimTrack(anim->name, kAnimLoadPrivate, type->fileName);
    if (!anim->track) {
        consolePrintf("MISSING ANIMATION %s ", anim->name ? anim->name : "");
        ErrorFilenamef(type->fileName, "MISSING ANIMATION %s in move %s in sequencer %s", anim->name ? anim->name : "",
                       move->name, seq->name);
        // A missing animation is replaced by the fallback track after the report. The track can
        // still be null if that is missing too, so users have to test it.
        anim->track = animGetAnimTrack(kSeqFallbackAnim, kAnimLoadPrivate, type->fileName);
    }
    // Runs after the fallback, so a last frame of 0 takes the length of whichever track was bound:
    // a length of 30 gives 30. A written last frame is kept.
    if (anim->lastFrame == 0 && anim->track) anim->lastFrame = int(anim->track->length);
}

// Binds the tracks of one sequencer ahead of use, for the on-demand mode. Answers how many types
// it tried to bind, or 0 when no sequencer has that name.
int seqPreloadAnimations(const char* fileName) {
    void* found = nullptr;
    if (!g_names || !stashFindPointer(g_names, belowSequencers(fileName).c_str(), &found)) return 0;
    const auto* seq = static_cast<const Sequencer*>(found);
    int bound = 0;
    for (int m = 0; m < eaSize(&seq->moves); ++m) {
        SeqMove* move = seq->moves[m];
        for (int t = 0; t < eaSize(&move->types); ++t) {
            MoveType* type = move->types[t];
            // Skips what is already bound, so the call can be repeated and mixed with binding on
            // first use.
            if (eaSize(&type->anims) == 1 && type->anims[0]->track) continue;
            seqBindMoveTypeAnim(seq, move, type);
            ++bound;
        }
    }
    return bound;
}

void seqLoadSequencers() {
    SequencerList loaded;
    StructInitFields(sizeof loaded, &loaded, ParseSequencerList);
    ParserLoadFiles("sequencers", ".txt", "sequencers.bin", 0, ParseSequencerList, &loaded, nullptr, nullptr, nullptr);
    seqFinishLoad(&loaded);
}

// Takes over the contents of loaded and leaves it empty, so the two lists never own the same
// sequencers. The previous set is freed first, which makes every Sequencer, SeqMove and SeqAnim
// pointer from before the call invalid.
void seqFinishLoad(SequencerList* loaded) {
    clearAll();
    g_list = *loaded;
    *loaded = {};
    g_listInit = true;
    const int count = eaSize(&g_list.sequencers);
    // Comes before binding and indexing, since buildIrqIndex relies on checked requirement counts
    // and on the processed mark being cleared.
    for (int i = 0; i < count; ++i) seqCheckCachedSequencer(g_list.sequencers[i]);
    if (!g_onDemand) {
        for (int i = 0; i < count; ++i) {
            Sequencer* seq = g_list.sequencers[i];
            if (seq->processed) continue;
            for (int m = 0; m < eaSize(&seq->moves); ++m) {
                for (int t = 0; t < eaSize(&seq->moves[m]->types); ++t)
                    seqBindMoveTypeAnim(seq, seq->moves[m], seq->moves[m]->types[t]);
            }
        }
    }
    // Sized half as large again as the number of sequencers: 10 give 31 / 2 + 1 = 16. The final 1
    // keeps the size above zero for an empty list.
    g_names = stashTableCreateWithStringKeys((3 * count + 1) / 2 + 1, kStashCreateCopyKeys, __FILE__, __LINE__);
    for (int i = 0; i < count; ++i) {
        Sequencer* seq = g_list.sequencers[i];
        // A sequencer without a name gets no entry and can be reached only by its index.
        if (empty(seq->name)) continue;
        if (!stashAddPointer(g_names, seq->name, seq, false))
            ErrorFilenamef(seqFile(seq), "Sequencer name conflict for %s", seq->name);
    }
    for (int i = 0; i < count; ++i) {
        Sequencer* seq = g_list.sequencers[i];
        if (!seq->processed) buildIrqIndex(seq);
    }
    seqBindWinds();
}

// Sets every move's wind afresh, to null when it names none or no lookup is installed. It can
// therefore be called again once the services or the winds have changed.
void seqBindWinds() {
    const SeqServices* s = services();
    for (int i = 0; i < eaSize(&g_list.sequencers); ++i) {
        Sequencer* seq = g_list.sequencers[i];
        for (int m = 0; m < eaSize(&seq->moves); ++m) {
            SeqMove* move = seq->moves[m];
            move->windInfo = !empty(move->wind) && s && VTR_HOOK_INSTALLED(*s, findWind) ? s->findWind(move->wind) : nullptr;
        }
    }
}

// Tries the name, then the default sequencer, noting the miss on the console. Null is answered
// only after the fatal error, which is also where a call before any load ends up.
const Sequencer* seqFindSeqInfo(const char* fileName) {
    std::string name = belowSequencers(fileName);
    void* found = nullptr;
    if (g_names && stashFindPointer(g_names, name.c_str(), &found)) return static_cast<const Sequencer*>(found);
    consolePrintf("\n(SeqNotFound)%s", name.c_str());
    if (g_names && stashFindPointer(g_names, kSeqDefaultSequencer, &found)) return static_cast<const Sequencer*>(found);
    FatalErrorf("Sequencer data (seqInfoList) is corrupt? Couldn't load '%s' or 'player' sequencers", name.c_str());
    return nullptr;
}

const SeqTypeDef* seqFindTypeDef(const Sequencer* seq, const char* name) {
    if (!seq || !name) return nullptr;
    for (int i = 0; i < eaSize(&seq->typeDefs); ++i) {
        const SeqTypeDef* t = seq->typeDefs[i];
        if (t->name && nocase::equal(t->name, name)) return t;
    }
    return nullptr;
}

// Looks for the wanted type among the move's types and, failing that, climbs through the parents
// named in the type definitions. If Huge has the parent Male and the move describes only Male,
// asking for Huge gives Male's entry. An empty name or "None" asks for no type and gives null.
MoveType* seqGetMoveType(const Sequencer* seq, const SeqMove* move, const char* typeName) {
    if (!seq || !move || empty(typeName) || nocase::equal(typeName, "None")) return nullptr;
    std::set<const SeqTypeDef*> visited;
    const char* name = typeName;
    while (!empty(name)) {
        // Searched from the end, so of two entries with the same name the later one wins.
        for (int i = eaSize(&move->types) - 1; i >= 0; --i) {
            if (move->types[i]->name && nocase::equal(move->types[i]->name, name)) return move->types[i];
        }
        const SeqTypeDef* def = seqFindTypeDef(seq, name);
        // A definition met twice means the parents form a ring, such as A under B and B under A;
        // stopping there keeps the climb finite.
        if (!def || !visited.insert(def).second) return nullptr;
        name = def->parentType;
    }
    return nullptr;
}

// Names are compared without case and the first match wins. On failure *index is left untouched,
// so a caller that ignores the answer keeps its starting value.
bool seqFindMoveIndex(const char* name, const Sequencer* seq, int* index) {
    if (!name || !seq) return false;
    for (int i = 0; i < eaSize(&seq->moves); ++i) {
        if (seq->moves[i]->name && nocase::equal(seq->moves[i]->name, name)) {
            if (index) *index = i;
            return true;
        }
    }
    return false;
}

int seqSequencerCount() { return eaSize(&g_list.sequencers); }

// Any index outside the loaded list gives null, negative ones included.
const Sequencer* seqSequencer(int index) {
    return index >= 0 && index < eaSize(&g_list.sequencers) ? g_list.sequencers[index] : nullptr;
}

// The installed services stay in place; only the loaded data and the two switches return to their
// starting state.
void seqDefResetForTests() {
    clearAll();
    g_onDemand = false;
    g_checkFx = false;
}
