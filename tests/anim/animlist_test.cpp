// Animation lists: loading with the table and sorted names, setting a list into a state set,
// the variation draws, substitutions and reloads.
#include "anim/animlist.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/thread.h"
#include "seqfixture.h"

namespace {

class AnimLists : public vtrtest::SeqData {
protected:
    void SetUp() override {
        SeqData::SetUp();
        loadStateBits("StateBit VariationA\nStateBit VariationB\nStateBit Veraviri\n");
        a = seqGetStateNumberFromName("VARIATIONA");
        b = seqGetStateNumberFromName("VARIATIONB");
    }
    void loadLists(const std::string& text) {
        put("data/sequencers/AnimLists/crowd.al", text);
        makeBin<AnimListFiles>(ParseAnimListFiles, "sequencers/AnimLists", ".al", "animlists.bin");
        animListLoadAll();
    }
    int a = -1, b = -1;
};

TEST_F(AnimLists, ListsLoadSortedAndDuplicatesAreReported) {
    loadLists("AnimList: Zeta JUMP\nAnimList: alpha AIR fx:Sparks/blue.fx\nAnimList: Mid FLY\nAnimList: ZETA APEX\n");
    EXPECT_TRUE(errors.saw("Duplicate AnimList name: ZETA"));
    ASSERT_EQ(animListCount(), 3);
    EXPECT_STREQ(animListName(0), "Mid");
    EXPECT_STREQ(animListName(1), "Zeta");
    EXPECT_STREQ(animListName(2), "alpha");
    EXPECT_EQ(animListName(3), nullptr);
    // The first list of a name is the one kept.
    uint32_t state[kSeqStateWords] = {};
    seqApplyAnimList("zeta", state);
    EXPECT_TRUE(seqGetState(state, kStateJump));
    EXPECT_FALSE(seqGetState(state, kStateApex));
}

TEST_F(AnimLists, SettingAListSetsItsStatesOnlyWhenTheNameChanges) {
    loadLists("AnimList: Idle_Crowd Veraviri variation JUMP NotAState\nAnimList: Other FLY\n");
    EntAnimLists ent{};
    animListSetVariationSeed(0xF244F343u);
    entSetAnimList(&ent, "Idle_Crowd");
    EXPECT_TRUE(ent.changed);
    EXPECT_TRUE(seqGetState(ent.state, kStateJump));
    EXPECT_TRUE(seqGetState(ent.state, seqGetStateNumberFromName("VERAVIRI")));
    EXPECT_TRUE(seqGetState(ent.state, a));   // the first draw is -0.8755
    EXPECT_FALSE(seqGetState(ent.state, b));
    int listed[8];
    EXPECT_EQ(seqListStates(ent.state, listed, 8), 3);   // the unknown word sets nothing

    // The same name in another case draws nothing again.
    seqClearState(ent.state, a);
    entSetAnimList(&ent, "IDLE_CROWD");
    EXPECT_FALSE(ent.changed);
    EXPECT_FALSE(seqGetState(ent.state, a));

    entSetAnimList(&ent, "Other");
    EXPECT_TRUE(ent.changed);
    EXPECT_TRUE(seqGetState(ent.state, kStateFly));
    EXPECT_FALSE(seqGetState(ent.state, kStateJump));
    EXPECT_STREQ(ent.animList, "Other");

    // An empty name is none: it clears once, then changes nothing.
    entSetAnimList(&ent, "");
    EXPECT_TRUE(ent.changed);
    EXPECT_EQ(ent.animList, nullptr);
    EXPECT_EQ(seqListStates(ent.state, listed, 8), 0);
    entSetAnimList(&ent, nullptr);
    EXPECT_FALSE(ent.changed);
}

TEST_F(AnimLists, EachVariationWordDraws) {
    loadLists("AnimList: Twice variation variation\n");
    struct Case {
        uint32_t seed;
        bool a, b;
    };
    // Draws in order from each seed: A A; A B; - B.
    const Case cases[] = {{0xF244F343u, true, false}, {0xa640e9dfu, true, true}, {0x263394bbu, false, true}};
    for (const Case& c : cases) {
        animListSetVariationSeed(c.seed);
        uint32_t state[kSeqStateWords] = {};
        seqApplyAnimList("Twice", state);
        EXPECT_EQ(seqGetState(state, a), c.a) << std::hex << c.seed;
        EXPECT_EQ(seqGetState(state, b), c.b) << std::hex << c.seed;
    }
    animListSetVariationSeed(0xF244F343u);
    EXPECT_NEAR(animListVariationRand(), -0.8755018f, 1e-6);
    EXPECT_NEAR(animListVariationRand(), -0.8122451f, 1e-6);
    EXPECT_NEAR(animListVariationRand(), 0.4071301f, 1e-6);
}

TEST_F(AnimLists, SubstitutionsAndReloads) {
    loadLists("AnimList: Glow JUMP Aura:Glow/red.fx AuraBig:Glow/big.fx\n");
    EXPECT_STREQ(animListLookup("glow", "aura"), "Glow/red.fx");
    EXPECT_STREQ(animListLookup("Glow", "AURABIG"), "Glow/big.fx");
    EXPECT_EQ(animListLookup("Glow", "Aur"), nullptr);
    EXPECT_EQ(animListLookup("Glow", "JUMP"), nullptr);
    EXPECT_EQ(animListLookup("Missing", "Aura"), nullptr);

    // A file changed on disk is read again through the folder cache's watch (the folders
    // watched as the running client has them; the file layer's reset ends it).
    FolderCacheSetMode(kPigModeSemiProduction);
    put("data/sequencers/AnimLists/crowd.al",
        "AnimList: Glow JUMP Aura:Glow/red.fx AuraBig:Glow/big.fx\nAnimList: Added FLY\n");
    testing::internal::CaptureStdout();
    for (int i = 0; i < 400 && animListCount() != 2; ++i) {
        FolderCacheProcessChanges();
        if (animListCount() != 2) threadSleepMs(5);
    }
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(animListCount(), 2) << "the change was never seen";
    EXPECT_NE(out.find("ERRORLOG FILERELOAD: sequencers/AnimLists/crowd.al"), std::string::npos) << out;
    uint32_t state[kSeqStateWords] = {};
    seqApplyAnimList("Added", state);
    EXPECT_TRUE(seqGetState(state, kStateFly));
    EXPECT_STREQ(animListLookup("Glow", "Aura"), "Glow/red.fx");
}

}  // namespace
