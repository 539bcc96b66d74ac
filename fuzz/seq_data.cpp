// Fuzzes the processing of sequencer and entity-type data after it is read: sequencers as the
// data tool processes their text, and the steps the loader runs on a cache's records;
// entity types with their defaults, states and variables.
//
// The first byte picks the set (bit 0: entity types, else sequencers) and the form (bit 1: the
// binary image a cache holds, else text); the rest is the file. No animation files exist, so
// every move type falls back and reports.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "anim/animtrack.h"
#include "anim/enttype.h"
#include "anim/seqdef.h"
#include "anim/seqstate.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/simplebuf.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

bool readImage(const ParseTableRow* table, const uint8_t* data, size_t size, void* rec) {
    SimpleBuf* in = SimpleBufSetData(data, size);
    int bytes = 0;
    bool ok = ParserReadBinaryTable(in, table, rec, &bytes);
    SimpleBufClose(in);
    return ok;
}

void read(const ParseTableRow* table, bool binary, const uint8_t* data, size_t size, void* rec) {
    if (binary) {
        readImage(table, data, size, rec);
    } else {
        std::string text(reinterpret_cast<const char*>(data), size);
        ParserReadText(text.c_str(), table, rec);
    }
}

// More distinct interrupt names than a sequencer may hold stop the data tool on purpose.
bool tooManyInterrupts(const Sequencer* seq) {
    std::set<std::string> names;
    for (int i = 0; i < eaSize(&seq->moves); ++i) {
        const SeqMove* m = seq->moves[i];
        for (int j = 0; j < eaSize(&m->interrupts); ++j) {
            std::string n(m->interrupts[j] ? m->interrupts[j] : "");
            for (char& c : n) c = char(nocase::fold(static_cast<unsigned char>(c)));
            names.insert(n);
        }
    }
    return names.size() >= size_t(kSeqIrqBits - 1);
}

void sequencers(bool binary, const uint8_t* data, size_t size) {
    SequencerList list;
    StructInitFields(sizeof list, &list, ParseSequencerList);
    read(ParseSequencerList, binary, data, size, &list);
    if (!binary) {
        for (int i = 0; i < eaSize(&list.sequencers); ++i) {
            if (tooManyInterrupts(list.sequencers[i])) {
                StructClearFields(ParseSequencerList, &list);
                return;
            }
        }
        for (int i = 0; i < eaSize(&list.sequencers); ++i) seqPreprocessSequencer(list.sequencers[i]);
    }
    seqFinishLoad(&list);
    for (int i = 0; i < seqSequencerCount(); ++i) {
        const Sequencer* seq = seqSequencer(i);
        fuzz::check(seq->processed == 1 && seq->irqIndex);
        const int moves = eaSize(&seq->moves);
        for (int m = 0; m < moves; ++m) {
            const SeqMove* move = seq->moves[m];
            fuzz::check(move->nextCount >= 1 && move->nextCount <= kSeqMaxNextMoves);
            for (int j = 0; j < move->nextCount; ++j) fuzz::check(move->next[j] < moves);
            for (int j = 0; j < move->cycleCount; ++j) fuzz::check(move->cycle[j] < moves);
            fuzz::check(move->requiresCount >= 0 && move->requiresCount <= kSeqMaxRequires);
            for (int t = 0; t < eaSize(&move->types); ++t) seqGetMoveType(seq, move, move->types[t]->name);
            for (int t = 0; t < eaSize(&seq->typeDefs); ++t) seqGetMoveType(seq, move, seq->typeDefs[t]->name);
            int index = -1;
            if (move->name) fuzz::check(seqFindMoveIndex(move->name, seq, &index) && index <= m);
        }
        for (int s = 0; s < kSeqStateBits; ++s) {
            for (int k = 0; k < seq->irqIndex[s].count; ++k) fuzz::check(seq->irqIndex[s].moves[k] < moves);
        }
    }
    seqDefResetForTests();
}

void entityTypes(bool binary, const uint8_t* data, size_t size) {
    EntTypeList list;
    StructInitFields(sizeof list, &list, ParseEntTypeList);
    read(ParseEntTypeList, binary, data, size, &list);
    for (int i = 0; i < eaSize(&list.types); ++i) {
        EntType* t = list.types[i];
        entTypeProcess(t);
        fuzz::check(t->lodDist[2] != 0 && t->capsuleSize[1] != 0);
        fuzz::check(t->ticksToLingerAfterDeath == 0 || t->ticksToLingerAfterDeath >= 2);
        for (int v = 0; v < eaSize(&t->vars); ++v) entTypeGetVar(t, t->vars[v]->name);
    }
    for (int i = 0; i < eaSize(&list.types); ++i) entTypeDestroy(list.types[i]);
    eaDestroy(&list.types);
    StructClearFields(ParseEntTypeList, &list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        seqStateBitsResetForTests();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const bool binary = data[0] & 2;
    if (data[0] & 1) entityTypes(binary, data + 1, size - 1);
    else sequencers(binary, data + 1, size - 1);
    animResetForTests();
    return 0;
}
