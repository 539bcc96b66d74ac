// Sequencer definitions: processing of moves (next and cycle moves, requirements, Sets,
// interrupt numbering), binding to animation tracks, the interrupt index, winds and lookups.
#include "anim/seqdef.h"

#include <gtest/gtest.h>

#include <string>

#include "seqfixture.h"
#include "support/world/animwriter.h"

namespace {

// The tests lean on the exact contents and order of this text. Moves take their index from their
// position (READY 0, Run 1, Walk 2), and interrupt numbers follow the first appearance of each
// name, so inserting a move or an Interrupts line shifts expected values. The bad entries each
// feed an assertion: five next moves on Run, the names Nowhere, Gone, Roreduzaro and Dance, two
// Anim lines under Huge, and LoopA and LoopB as each other's parent.
const char kPlayer[] =
    "Sequencer\n"
    "TypeDef Male\nBaseSkeleton male/skel\nTypeDefEnd\n"
    "TypeDef Huge\nParentType Male\nTypeDefEnd\n"
    "TypeDef LoopA\nParentType LoopB\nTypeDefEnd\n"
    "TypeDef LoopB\nParentType LoopA\nTypeDefEnd\n"
    "Group Stances\n"
    "Move READY\nFlags Cycle PickRandomly\nPriority 3\n"
    "Type Male\nAnim male/wave 0 0\nPlayFx /FX/Powers/Glow/glow.fx 3 Constant\nPlayFx sparks.fx 0\nTEnd\n"
    "MEnd\n"
    "Move Run\nRequires FORWARD forward Roreduzaro\nInterrupts ready Stances\n"
    "NextMove Walk\nNextMove Nowhere\nNextMove Walk\nNextMove READY\nNextMove Run\n"
    "CycleMove Walk\nCycleMove Gone\nSets Fly Walkthrough Dance CostumeChange\nMember Stances\n"
    "Type Male\nAnim male/nothere 2 5\nPitchRate 0.5\nRagdoll 20\nTEnd\n"
    "Type Huge\nAnim male/wave 0 10\nAnim male/wave 0 10\nTEnd\n"
    "MEnd\n"
    "Move Walk\nRequires IDLE Veraviri\nInterrupts RUN\nMember stances\nWind Breezy\nMEnd\n"
    "SeqEnd\n";

// Puts two animation tracks and one extra state in place before each test. The base SetUp has to
// run first because it resets the global tables, and the state must be loaded before any sequencer
// text is processed, since requirements are turned into state numbers at that point.
class Sequencers : public vtrtest::SeqData {
protected:
    void SetUp() override {
        SeqData::SetUp();
        putAnim("MALE/WAVE", 30);
        putAnim("MALE/THUMBSUP", 12);
        loadStateBits("StateBit Veraviri\n");
    }
    // Writes the smallest track file the tests need: one bone with a single identity rotation. The
    // length is the part that matters, because an Anim line with end frame 0 takes its last frame
    // from it.
    void putAnim(const std::string& name, float length) {
        vtrtest::AnimFileDesc desc;
        desc.name = name;
        desc.baseName = name;
        desc.length = length;
        vtrtest::AnimTrackDesc track;
        track.boneId = 0;
        track.flags = kAnimRotFull;
        track.rotations = {{0, 0, 0, 1}};
        desc.tracks.push_back(track);
        put(std::string("data/") + kAnimFolder + name + ".anim", vtrtest::animWriteFile(desc));
    }
    // Builds the bin from every .txt file in the sequencers folder, not just the one written here,
    // so a test that wants a second sequencer must put its file before this call. What the load
    // prints is kept in out; the final lookup runs after the capture has ended.
    const Sequencer* loadPlayer(const char* text = kPlayer) {
        put("data/sequencers/player.txt", text);
        testing::internal::CaptureStdout();
        loadSequencers();
        out = testing::internal::GetCapturedStdout();
        return seqFindSeqInfo("player.txt");
    }
    // The index is used only when the lookup reports success, so its -1 start value never reaches
    // the array. Returns null for an unknown move.
    static const SeqMove* move(const Sequencer* seq, const char* name) {
        int index = -1;
        return seqFindMoveIndex(name, seq, &index) ? seq->moves[index] : nullptr;
    }
    // Word n / 32, bit n % 32: interrupt number 446 is bit 30 of word 13.
    static bool bit(const uint32_t* bits, int n) { return (bits[n >> 5] >> (n & 31)) & 1; }
    std::string out;
};

TEST_F(Sequencers, MovesAreResolvedToIndicesAndStateNumbers) {
    const Sequencer* seq = loadPlayer();
    ASSERT_NE(seq, nullptr);
    EXPECT_STREQ(seq->name, "player.txt");
    ASSERT_EQ(eaSize(&seq->moves), 3);
    const SeqMove* ready = seq->moves[0];
    const SeqMove* run = seq->moves[1];
    const SeqMove* walk = seq->moves[2];
    EXPECT_EQ(run->index, 1);
    EXPECT_EQ(walk->index, 2);

    // Five next moves: reported, four kept; a name that is no move becomes move 0 silently.
    EXPECT_TRUE(errors.saw("Move Run in seq player.txt has 5 next moves! Max is 4"));
    // The names are Walk, Nowhere, Walk, READY, Run. The first four become 2, 0, 2, 0 and the
    // fifth is cut off. Duplicates stay, and the two zeros differ in origin: one is the fallback
    // for Nowhere, the other is READY itself.
    ASSERT_EQ(run->nextCount, 4);
    EXPECT_EQ(run->next[0], 2);
    EXPECT_EQ(run->next[1], 0);
    EXPECT_EQ(run->next[2], 2);
    EXPECT_EQ(run->next[3], 0);
    // Once processed, a move holds indices in place of names.
    EXPECT_EQ(run->nextMoveNames, nullptr);
    // No next move: move 0.
    EXPECT_EQ(walk->nextCount, 1);
    EXPECT_EQ(walk->next[0], 0);

    // An unknown cycle move still takes up a place, as move 0, but unlike an unknown next move it
    // is reported.
    EXPECT_EQ(run->cycleCount, 2);
    EXPECT_EQ(run->cycle[0], 2);
    EXPECT_EQ(run->cycle[1], 0);
    EXPECT_TRUE(errors.saw("Bad cycle move Gone in move Run"));
    EXPECT_NE(run->flags & kMoveHasCycleMoves, 0u);
    EXPECT_EQ(walk->flags & kMoveHasCycleMoves, 0u);

    // Requirements: duplicates kept once, unknown states reported and dropped.
    ASSERT_EQ(run->requiresCount, 1);
    EXPECT_EQ(run->requiresList[0], kStateForward);
    EXPECT_TRUE(errors.saw("The move player.txt/Run has the state Roreduzaro, which doesn't exist"));
    // Predictability is judged on the states that were kept: FORWARD alone counts, and the dropped
    // Roreduzaro does not clear the flag.
    EXPECT_NE(run->flags & kMoveAllReqsPredictable, 0u);
    EXPECT_NE(ready->flags & kMoveAllReqsPredictable, 0u);   // nothing required
    EXPECT_EQ(walk->flags & kMoveAllReqsPredictable, 0u);    // VERAVIRI is not predictable
    ASSERT_EQ(walk->requiresCount, 2);

    // Sets: Fly accepted without effect, unknown words reported.
    EXPECT_NE(run->flags & kMoveWalkThrough, 0u);
    EXPECT_NE(run->flags & kMoveSetsCostumeChange, 0u);
    EXPECT_TRUE(errors.saw("Bad Sets Dance in move Run"));
    EXPECT_FALSE(errors.saw("Bad Sets Fly"));
    // READY requires nothing and so carries the predictable flag. Masking it out lets the
    // comparison be exact, which also shows that no further flag was set.
    EXPECT_EQ(ready->flags & ~kMoveAllReqsPredictable, kMoveCycle | kMovePickRandomly);
    EXPECT_EQ(ready->priority, 3);
    // The text gives neither value for READY, so these are the defaults.
    EXPECT_EQ(ready->interpolate, 5);
    EXPECT_EQ(ready->scale, 1);
}

TEST_F(Sequencers, InterruptsCutShortTheMovesAndGroupsTheyName) {
    const Sequencer* seq = loadPlayer();
    const SeqMove* ready = seq->moves[0];
    const SeqMove* run = seq->moves[1];
    const SeqMove* walk = seq->moves[2];
    // Numbers by first appearance: READY 1, STANCES 2, RUN 3.
    auto cuts = [](const SeqMove* x, const SeqMove* current) {
        // A move can interrupt the current one when its irqBits share at least one bit with the
        // current move's idBits, in any word.
        for (int w = 0; w < kSeqIrqWords; ++w) {
            if (x->irqBits[w] & current->idBits[w]) return true;
        }
        return false;
    };
    EXPECT_TRUE(bit(ready->idBits, 1));
    // Run has bit 2 as a member of Stances and bit 3 because Walk names it. Walk's own name
    // appears in no Interrupts line, so its group bit is what makes it interruptible.
    EXPECT_TRUE(bit(run->idBits, 2) && bit(run->idBits, 3));
    EXPECT_TRUE(bit(walk->idBits, 2));
    EXPECT_TRUE(cuts(run, ready));    // by name
    EXPECT_TRUE(cuts(run, walk));     // through the group Walk is a member of
    EXPECT_TRUE(cuts(walk, run));
    // Walk interrupts number 3 alone, while READY is known by number 1 and belongs to no group.
    EXPECT_FALSE(cuts(walk, ready));
    EXPECT_FALSE(cuts(ready, run));

    // The index files each interrupting move under its first named required state.
    ASSERT_NE(seq->irqIndex, nullptr);
    EXPECT_EQ(seq->processed, 1);
    // Run is filed under FORWARD and Walk under IDLE. Walk also requires VERAVIRI, but as its
    // second state, so that list stays empty. READY interrupts nothing and is filed nowhere,
    // although it has no requirement.
    ASSERT_EQ(seq->irqIndex[kStateForward].count, 1);
    EXPECT_EQ(seq->irqIndex[kStateForward].moves[0], 1);
    ASSERT_EQ(seq->irqIndex[kStateIdle].count, 1);
    EXPECT_EQ(seq->irqIndex[kStateIdle].moves[0], 2);
    EXPECT_EQ(seq->irqIndex[seqGetStateNumberFromName("VERAVIRI")].count, 0);
    EXPECT_EQ(seq->irqIndex[kStateEmpty].count, 0);
}

TEST_F(Sequencers, MoveTypesBindTheirAnimations) {
    const Sequencer* seq = loadPlayer();
    const SeqMove* ready = seq->moves[0];
    const SeqMove* run = seq->moves[1];
    MoveType* readyMale = seqGetMoveType(seq, ready, "Male");
    ASSERT_NE(readyMale, nullptr);
    ASSERT_EQ(eaSize(&readyMale->anims), 1);
    ASSERT_NE(readyMale->anims[0]->track, nullptr);
    EXPECT_STREQ(readyMale->anims[0]->track->name, "MALE/WAVE");
    EXPECT_EQ(readyMale->anims[0]->lastFrame, 30);   // 0: to the end of the track
    // The type block leaves out PitchRate and Ragdoll, so the defaults show: 0.05, and -1 for the
    // two frame numbers.
    EXPECT_FLOAT_EQ(readyMale->pitchRate, 0.05f);
    EXPECT_EQ(readyMale->pitchEnd, -1);
    EXPECT_EQ(readyMale->ragdoll, -1);
    ASSERT_EQ(eaSize(&readyMale->playFx), 2);
    // The leading "/FX/" of the path in the text is stripped, while the case of the rest is kept.
    EXPECT_STREQ(readyMale->playFx[0]->name, "Powers/Glow/glow.fx");
    EXPECT_EQ(readyMale->playFx[0]->frame, 3);
    EXPECT_EQ(readyMale->playFx[0]->flags, kPlayFxConstant);
    EXPECT_EQ(readyMale->playFx[1]->flags, 0);

    MoveType* runMale = seqGetMoveType(seq, run, "male");
    ASSERT_NE(runMale, nullptr);
    EXPECT_EQ(runMale->ragdoll, 20);
    EXPECT_FLOAT_EQ(runMale->pitchRate, 0.5f);
    ASSERT_NE(runMale->anims[0]->track, nullptr);
    // An animation that can't be found is replaced by MALE/THUMBSUP, yet the frame range still
    // comes from the text: "2 5" gives last frame 5, not the track's length of 12. SetUp has to
    // provide that track for the replacement to bind.
    EXPECT_STREQ(runMale->anims[0]->track->name, "MALE/THUMBSUP");
    EXPECT_EQ(runMale->anims[0]->lastFrame, 5);
    EXPECT_TRUE(errors.saw("MISSING ANIMATION male/nothere in move Run in sequencer player.txt"));
    EXPECT_NE(out.find("MISSING ANIMATION male/nothere "), std::string::npos);

    MoveType* runHuge = seqGetMoveType(seq, run, "Huge");
    ASSERT_NE(runHuge, nullptr);
    // Two Anim lines in one type are reported, and the first is left without a track.
    EXPECT_TRUE(errors.saw("Bad animP count: 2"));
    EXPECT_EQ(runHuge->anims[0]->track, nullptr);
}

TEST_F(Sequencers, MoveTypesAreFoundThroughParentTypes) {
    const Sequencer* seq = loadPlayer();
    const SeqMove* ready = seq->moves[0];
    MoveType* male = seqGetMoveType(seq, ready, "Male");
    // READY has no block for Huge, so the search climbs to its parent Male and returns the very
    // same object, not a copy.
    EXPECT_EQ(seqGetMoveType(seq, ready, "HUGE"), male);
    EXPECT_EQ(seqGetMoveType(seq, ready, "LoopA"), nullptr);   // a ParentType cycle ends
    EXPECT_EQ(seqGetMoveType(seq, ready, "Kesuno"), nullptr);
    EXPECT_EQ(seqGetMoveType(seq, ready, "None"), nullptr);
    EXPECT_EQ(seqGetMoveType(seq, ready, ""), nullptr);
    ASSERT_NE(seqFindTypeDef(seq, "male"), nullptr);
    EXPECT_STREQ(seqFindTypeDef(seq, "male")->baseSkeleton, "male/skel");
    EXPECT_EQ(seqFindTypeDef(seq, "Nobody"), nullptr);
}

TEST_F(Sequencers, LookupsByFileNameAndTheDefaultSequencer) {
    put("data/sequencers/critters/kesuno.txt", "Sequencer\nMove Idle\nMEnd\nSeqEnd\n");
    const Sequencer* player = loadPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(seqSequencerCount(), 2);
    const Sequencer* kesuno = seqFindSeqInfo("critters/kesuno.txt");
    ASSERT_NE(kesuno, nullptr);
    EXPECT_STREQ(kesuno->name, "critters/kesuno.txt");
    // A full path works as well: the part up to the sequencers folder is cut off, backslashes
    // match slashes and case is ignored.
    EXPECT_EQ(seqFindSeqInfo("C:\\game\\data\\SEQUENCERS\\Critters\\Kesuno.TXT"), kesuno);
    testing::internal::CaptureStdout();
    // An unknown name yields the default sequencer instead of null, and the printed line is the
    // one sign that this happened.
    EXPECT_EQ(seqFindSeqInfo("roreduzaro.txt"), player);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n(SeqNotFound)roreduzaro.txt");
}

TEST_F(Sequencers, AMissingDefaultSequencerIsFatal) {
    put("data/sequencers/other.txt", "Sequencer\nMove Idle\nMEnd\nSeqEnd\n");
    testing::internal::CaptureStdout();
    // Called directly because loadPlayer would write player.txt, and with it the default sequencer
    // whose absence is under test.
    loadSequencers();
    testing::internal::GetCapturedStdout();
    // The statement runs in a child process, so the callback set inside it does not reach the
    // other tests.
    EXPECT_EXIT(
        {
            fatalErrorSetCallback(&vtrtest::fatalToStderr);
            seqFindSeqInfo("missing.txt");
        },
        testing::ExitedWithCode(255), "Couldn't load 'missing.txt' or 'player' sequencers");
}

TEST_F(Sequencers, TwoSequencersOfOneNameKeepTheFirst) {
    // A sequencer is named after its file, so two blocks in one file collide.
    const Sequencer* seq = loadPlayer("Sequencer\nMove First\nMEnd\nSeqEnd\nSequencer\nMove Second\nMEnd\nSeqEnd\n");
    ASSERT_NE(seq, nullptr);
    EXPECT_STREQ(seq->moves[0]->name, "First");
    EXPECT_TRUE(errors.saw("Sequencer name conflict for player.txt"));
}

TEST_F(Sequencers, WindsAndOnDemandBinding) {
    // The address of this variable is the wind data the moves should receive; its value is not
    // read. Being static, it can be used by a lambda without a capture, as a plain function
    // pointer requires.
    static const int kBreezy = 7;
    static const SeqServices services = {
        [](const char* name) -> const void* { return std::string(name) == "Breezy" ? &kBreezy : nullptr; },
        nullptr,
    };
    seqSetServices(&services);
    // Has to come before the load, which would otherwise bind every track at once.
    seqSetBindAnimsOnDemand(true);
    const Sequencer* seq = loadPlayer();
    const SeqMove* walk = move(seq, "walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->windInfo, &kBreezy);
    EXPECT_EQ(seq->moves[0]->windInfo, nullptr);
    MoveType* male = seqGetMoveType(seq, seq->moves[0], "Male");
    EXPECT_EQ(male->anims[0]->track, nullptr);
    // Binds this one move type, filling in the track and the last frame that the load had left
    // open.
    seqBindMoveTypeAnim(seq, seq->moves[0], male);
    ASSERT_NE(male->anims[0]->track, nullptr);
    EXPECT_EQ(male->anims[0]->lastFrame, 30);
    seqSetServices(nullptr);
    // Binding again with no services clears the earlier pointer, so a move does not keep wind data
    // from a provider that has been removed.
    seqBindWinds();
    EXPECT_EQ(walk->windInfo, nullptr);
}

// Bound on demand, the player's sequencer is bound whole by the start-up's preload; another
// sequencer, or a name that is not loaded, binds nothing.
TEST_F(Sequencers, ThePreloadBindsEveryAnimationOfTheNamedSequencer) {
    seqSetBindAnimsOnDemand(true);
    put("data/sequencers/critters/kesuno.txt", "Sequencer\nMove Idle\nMEnd\nSeqEnd\n");
    const Sequencer* seq = loadPlayer();
    ASSERT_NE(seq, nullptr);
    MoveType* male = seqGetMoveType(seq, seq->moves[0], "Male");
    ASSERT_NE(male, nullptr);
    ASSERT_EQ(male->anims[0]->track, nullptr);
    EXPECT_EQ(seqPreloadAnimations("critters/kesuno.txt"), 0);
    // Unlike seqFindSeqInfo, the preload does not fall back to the default sequencer for an
    // unknown name; otherwise this would return more than 0.
    EXPECT_EQ(seqPreloadAnimations("roreduzaro.txt"), 0);
    const int bound = seqPreloadAnimations(kSeqDefaultSequencer);
    EXPECT_GT(bound, 0);
    EXPECT_NE(male->anims[0]->track, nullptr);
    EXPECT_LT(seqPreloadAnimations(kSeqDefaultSequencer), bound) << "only what is missing is bound again";
}

TEST_F(Sequencers, FxNamesAreCheckedWhenAsked) {
    // Knows one effect, sparks.fx, and gives it no lifespan. That leads to both complaints:
    // glow.fx does not exist, and sparks.fx exists but would not end by itself, having no Constant
    // flag in the text.
    static const SeqServices services = {
        nullptr,
        [](const char* name, bool* hasLifespan) {
            *hasLifespan = false;
            return std::string(name) == "sparks.fx";
        },
    };
    seqSetServices(&services);
    // The names are checked while loading, so this and the services must be set beforehand.
    seqSetCheckFx(true);
    loadPlayer();
    seqSetServices(nullptr);
    EXPECT_TRUE(errors.saw("Nonexistent Fx Powers/Glow/glow.fx in move READY"));
    EXPECT_TRUE(errors.saw("FX sparks.fx used by move READY with no CONSTANT flag, but has no lifespan"));
}

TEST_F(Sequencers, ADamagedCacheIsMendedBeforeAnythingFollowsIt) {
    put("data/sequencers/player.txt", "Sequencer\nMove A\nRequires JUMP\nMEnd\nMove B\nMEnd\nSeqEnd\n");
    // Processes the data first, then spoils the result, so the bin holds finished data with bad
    // values. It is static so that the lambda passed to makeBin can call it without a capture.
    static auto damage = [](SequencerList* list) {
        preprocessAll(list);
        SeqMove* a = list->sequencers[0]->moves[0];
        a->nextCount = 9;
        // With two moves the valid indices are 0 and 1, so 2 lies just past the end.
        a->next[1] = 2;
        a->cycleCount = 200;
        a->requiresCount = 2;
        a->requiresList[1] = 60000;
        list->sequencers[0]->moves[1]->index = 7;
        // Claims an interrupt index that was not built; the loader must make one all the same.
        list->sequencers[0]->processed = 1;
    };
    makeBin<SequencerList>(ParseSequencerList, "sequencers", ".txt", "sequencers.bin", +[](SequencerList* l) { damage(l); });
    seqLoadSequencers();
    const Sequencer* seq = seqFindSeqInfo("player.txt");
    ASSERT_NE(seq, nullptr);
    const SeqMove* a = seq->moves[0];
    // Counts are clamped to the array sizes, a bad next move becomes move 0, and the impossible
    // state is dropped while JUMP before it survives.
    EXPECT_EQ(a->nextCount, kSeqMaxNextMoves);
    EXPECT_EQ(a->next[1], 0);
    EXPECT_EQ(a->cycleCount, kSeqMaxCycleMoves);
    ASSERT_EQ(a->requiresCount, 1);
    EXPECT_EQ(a->requiresList[0], kStateJump);
    EXPECT_EQ(seq->moves[1]->index, 1);
    EXPECT_EQ(seq->processed, 1);   // its index was built here
    ASSERT_NE(seq->irqIndex, nullptr);
    EXPECT_TRUE(errors.saw("Move A in seq player.txt has damaged cached data"));
    EXPECT_TRUE(errors.saw("Move B in seq player.txt has damaged cached data"));
}

// A sequencer whose moves name count distinct interrupts.
std::string interruptNames(int count) {
    std::string text = "Sequencer\nMove Many\n";
    for (int i = 0; i < count; ++i) text += "Interrupts I" + std::to_string(i) + "\n";
    return text + "MEnd\nSeqEnd\n";
}

TEST_F(Sequencers, AtMost446InterruptNames) {
    // Numbering starts at 1, so 446 names use numbers 1 to 446 and bit 447 stays clear. One name
    // more ends the process.
    const Sequencer* seq = loadPlayer(interruptNames(446).c_str());
    ASSERT_NE(seq, nullptr);
    EXPECT_TRUE(bit(seq->moves[0]->irqBits, 446));
    EXPECT_FALSE(bit(seq->moves[0]->irqBits, 447));
    EXPECT_EXIT(
        {
            fatalErrorSetCallback(&vtrtest::fatalToStderr);
            loadPlayer(interruptNames(447).c_str());
        },
        testing::ExitedWithCode(255), "Please ask a programmer to increase MAX_IRQ_ARRAY_SIZE");
}

}  // namespace
