// Sequencer state bits: the built-in table, state files extending it, lookups by name, the
// state-set operations and the services the entity and power code reach them through.
#include "anim/seqstate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seqfixture.h"

namespace {

using StateBits = vtrtest::SeqData;

// The table fixes each listed name to its number, so inserting or moving a built-in state shifts
// the numbers after it and breaks these cases.
TEST_F(StateBits, BuiltInStatesHaveFixedNumbersAndThePredictableSet) {
    EXPECT_EQ(seqStateCount(), kSeqBuiltinStateCount);
    struct Case {
        const char* name;
        int number;
        bool predictable;
    };
    // The entries sit on edges where the predictable flag flips: 22 has it and 23 does not, 76
    // does not and 77 does, 90 has it and 91 does not.
    const Case cases[] = {
        {"EMPTY", 0, true},          {"ICESLIDE", 22, true},      {"GRAVEL", 23, false},
        {"PREDICTABLE", 41, false},  {"WALK", 58, false},         {"TEST9", 76, false},
        {"STUMBLE", 77, true},       {"LOCKING", 83, false},      {"RIGHTHAND", 84, true},
        {"HOVER", 90, true},         {"COSTUMECHANGE", 91, false}, {"NINJARUN", 92, true},
        {"CHEMICALROUNDS", 97, true}, {"GROUND", 104, false},     {"BEASTRUN", 105, true},
        {"MAGICCARPET", 108, true},  {"NONHUMAN", 109, false},    {"PARKOURRUN", 110, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(seqGetStateNumberFromName(c.name), c.number) << c.name;
        EXPECT_STREQ(seqGetStateName(c.number), c.name);
        EXPECT_EQ((seqGetStateFlags(c.number) & kStateBitPredictable) != 0, c.predictable) << c.name;
        // Tests the one bit instead of the whole value, because predictable states carry a second
        // flag beside it.
        EXPECT_NE(seqGetStateFlags(c.number) & kStateBitBuiltin, 0) << c.name;
    }
    int predictable = 0;
    for (int i = 0; i < seqStateCount(); ++i) predictable += (seqGetStateFlags(i) & kStateBitPredictable) != 0;
    // One term for each run of predictable numbers: 0 to 22, 77 alone, 84 to 90, 92 to 97, 105 to
    // 108, and 110 alone, 42 in all.
    EXPECT_EQ(predictable, 23 + 1 + 7 + 6 + 4 + 1);
}

TEST_F(StateBits, LookupsFoldCaseAndRefuseWhatIsNotAState) {
    EXPECT_EQ(seqGetStateNumberFromName("walk"), seqGetStateNumberFromName("WALK"));
    EXPECT_EQ(seqGetStateNumberFromName("Walk"), kStateWalk);
    // A longer word that starts with a state name must not match, so the comparison covers the
    // whole name.
    EXPECT_EQ(seqGetStateNumberFromName("WALKING"), -1);
    EXPECT_EQ(seqGetStateNumberFromName(""), -1);
    EXPECT_EQ(seqGetStateNumberFromName(nullptr), -1);
    // The count is one past the last valid number, so this is the first index that must be
    // refused.
    EXPECT_EQ(seqGetStateName(kSeqBuiltinStateCount), nullptr);
    EXPECT_EQ(seqGetStateName(-1), nullptr);
}

TEST_F(StateBits, FilesAddStatesAfterTheBuiltInsAndSkipDuplicates) {
    testing::internal::CaptureStdout();
    // Five lines give three new states: "jump" collides with a built-in and the last line with the
    // first one, once case is folded. The names are stored in upper case, whatever the file used.
    loadStateBits("StateBit VariationA\nStateBit VARIATIONB Flash Continuing\nStateBit jump\n"
                  "StateBit Veraviri Predictable\nStateBit variationa\n");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Ignoring duplicate state bit JUMP\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Ignoring duplicate state bit VARIATIONA\n"), std::string::npos) << out;
    EXPECT_EQ(seqStateCount(), kSeqBuiltinStateCount + 3);
    EXPECT_EQ(seqGetStateNumberFromName("VARIATIONA"), 111);
    EXPECT_EQ(seqGetStateNumberFromName("variationb"), 112);
    EXPECT_EQ(seqGetStateNumberFromName("VERAVIRI"), 113);
    EXPECT_EQ(seqGetStateNumberFromName("JUMP"), kStateJump);
    // Compared as a whole value, so a state from a file carries exactly the flags on its line and
    // not the built-in bit.
    EXPECT_EQ(seqGetStateFlags(112), kStateBitFlash | kStateBitContinuing);
    EXPECT_EQ(seqGetStateFlags(113), kStateBitPredictable);
    EXPECT_FALSE(seqStateBitsChanged);   // read from the cache

    // The entity and power code see the same table.
    const EntAnimationServices& svc = entSvcAnimation();
    ASSERT_NE(svc.stateBitFromName, nullptr);
    EXPECT_EQ(svc.stateBitFromName("Veraviri"), 113);
    EXPECT_EQ(svc.stateBitFromName("Roreduzaro"), -1);
    std::vector<std::string> names;
    // The callback is a plain function pointer and its lambda can capture nothing, so the vector
    // travels through the context pointer.
    svc.forEachStateBit([](const char* name, int, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(name); },
                        &names);
    ASSERT_EQ(names.size(), size_t(kSeqBuiltinStateCount + 3));
    // The walk visits states in number order, so a position in the vector equals the state number.
    EXPECT_EQ(names[111], "VARIATIONA");

    // A second load starts from the built-ins again.
    loadStateBits("StateBit Roreduzaro\n");
    // Number 111 now belongs to another name. Numbers of states from files hold only until the
    // next load and must be looked up again after it.
    EXPECT_EQ(seqGetStateNumberFromName("ROREDUZARO"), 111);
    EXPECT_EQ(seqGetStateNumberFromName("VARIATIONA"), -1);
}

TEST_F(StateBits, WithoutTheCacheOnlyTheBuiltInsExist) {
    // Only the text is written here, and the load below does not fall back to parsing it.
    put("data/sequencers/test.statebits", "StateBit Veraviri\n");
    fileDataDirInit();
    testing::internal::CaptureStdout();
    seqLoadStateBits();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(seqStateCount(), kSeqBuiltinStateCount);
    EXPECT_EQ(seqGetStateNumberFromName("VERAVIRI"), -1);
}

TEST_F(StateBits, MoreThanTheTableHoldsIsFatal) {
    // Makes distinct names, S0, S1 and so on, so none is dropped as a duplicate and the count
    // reaches the limit exactly.
    auto namesText = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "StateBit S" + std::to_string(i) + "\n";
        return text;
    };
    // Filling the table to its last slot must still succeed; one name more is what ends the
    // process below.
    loadStateBits(namesText(kSeqMaxStates - kSeqBuiltinStateCount));
    EXPECT_EQ(seqStateCount(), kSeqMaxStates);
    // The block runs in a child process, so neither the replaced callback nor the exit touches
    // this one. The message is matched as a regular expression, hence the escaped brackets.
    EXPECT_EXIT(
        {
            fatalErrorSetCallback(&vtrtest::fatalToStderr);
            loadStateBits(namesText(kSeqMaxStates - kSeqBuiltinStateCount + 1));
        },
        testing::ExitedWithCode(255),
        "MAXSTATES needs to be increased above 875 \\(to at least 877\\) -- let a programmer know ASAP!");
}

TEST_F(StateBits, TextsOfNamesSetTheirBits) {
    uint32_t state[kSeqStateWords] = {};
    // A comma and a tab both separate names.
    EXPECT_TRUE(seqSetStateFromString(state, "JUMP,AIR\tAPEX"));
    std::vector<int> listed(8);
    ASSERT_EQ(seqListStates(state, listed.data(), 8), 3);
    EXPECT_EQ(std::vector<int>(listed.begin(), listed.begin() + 3), (std::vector<int>{kStateJump, kStateAir, kStateApex}));

    uint32_t other[kSeqStateWords] = {};
    // An unknown name makes the result false, yet the known name before it is still set. False
    // therefore does not mean that the set was left alone.
    EXPECT_FALSE(seqSetStateFromString(other, "jump Roreduzaro\r\n"));
    EXPECT_EQ(seqListStates(other, listed.data(), 8), 1);
    EXPECT_EQ(listed[0], kStateJump);
    // Text with separators but no names has nothing unknown in it and counts as success.
    EXPECT_TRUE(seqSetStateFromString(other, "  ,, "));
}

TEST_F(StateBits, SetOperations) {
    uint32_t a[kSeqStateWords] = {};
    uint32_t b[kSeqStateWords] = {};
    // Bits 31 and 32 lie on either side of the edge between the first two 32-bit words, where a
    // wrong shift or index would show.
    const uint16_t reqs[] = {kStateParkourRun, kStateJump, 31, 32};
    seqSetStatesFromList(a, reqs, 4);
    EXPECT_TRUE(seqGetState(a, 31) && seqGetState(a, 32) && seqGetState(a, kStateParkourRun));
    seqOrState(b, a);
    seqSetState(b, kStateFly);
    EXPECT_TRUE(seqGetState(b, 31) && seqGetState(b, kStateFly));
    seqClearState(b, 32);
    EXPECT_FALSE(seqGetState(b, 32));
    // Bits at or above the state count are not listed; the list is bounded by max.
    seqSetState(b, 500);
    seqSetState(b, kSeqStateBits);   // outside the set: ignored
    int out[3];
    // Four listable bits are set, but the result is the number written, capped at three, and not
    // the total.
    EXPECT_EQ(seqListStates(b, out, 3), 3);
    EXPECT_EQ(out[0], kStateJump);
    EXPECT_EQ(out[1], kStateFly);
    EXPECT_EQ(out[2], 31);
    int all[16];
    // Jump, Fly, 31 and ParkourRun remain: 32 was cleared and 500 is not listed. ParkourRun was
    // added first and comes last, so the order follows the bit numbers.
    EXPECT_EQ(seqListStates(b, all, 16), 4);
    EXPECT_EQ(all[3], kStateParkourRun);
    seqClearAllStates(b);
    EXPECT_EQ(seqListStates(b, all, 16), 0);
}

}  // namespace
