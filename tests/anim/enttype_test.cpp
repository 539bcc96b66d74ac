// Entity types: the defaults and corrections of loaded types, derived states and variables,
// the table by name and lookups of types that only have a text file.
#include "anim/enttype.h"

#include <gtest/gtest.h>

#include <string>

#include "entity/bones.h"
#include "seqfixture.h"

namespace {

class EntTypes : public vtrtest::SeqData {
protected:
    // Call it after writing the files a test wants in the table: they are packed into
    // ent_types.bin first, and the table is then loaded from that.
    void loadTypes() {
        makeBin<EntTypeList>(ParseEntTypeList, "ent_types", ".txt", "ent_types.bin");
        entTypeLoadAll();
    }
};

// plain has nothing but a name and shows the defaults, set gives values that must be kept or
// corrected, and far gives just the last LOD distance.
TEST_F(EntTypes, DefaultsAndCorrections) {
    put("data/ent_types/plain.txt", "Type\nName Plain\nEnd\n");
    put("data/ent_types/set.txt",
        "Type\nLOD2_Dist 20\nTicksToLingerAfterDeath 1\nTicksToFadeAwayAfterDeath 2\nFadeOutStart 50\n"
        "ShadowQuality High\nShadowSize 0 0 2\nCapsuleSize 0 4 0\nGeomScale 2 2 2\nMinimumAmbient 0.5\n"
        "ReticleHeightBias 0.25\nMaxAlpha 100\nEnd\n");
    put("data/ent_types/far.txt", "Type\nLOD3_Dist 50\nShadowQuality Low\nEnd\n");
    loadTypes();
    const EntType* plain = entTypeFind("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->lodDist[0], kEntTypeFarLod);
    EXPECT_EQ(plain->lodDist[1], kEntTypeFarLod);
    EXPECT_EQ(plain->lodDist[2], kEntTypeFarLod);
    EXPECT_EQ(plain->ticksToLingerAfterDeath, 600);
    EXPECT_EQ(plain->ticksToFadeAwayAfterDeath, 90);
    EXPECT_EQ(plain->fadeOutStart, 350);
    // The finish follows the start by 100 when the file gives none: 350 becomes 450 here, and the
    // 50 in set becomes 150.
    EXPECT_EQ(plain->fadeOutFinish, 450);
    EXPECT_EQ(plain->visSphereRadius, 5);
    EXPECT_EQ(plain->maxAlpha, 255);
    EXPECT_EQ(plain->animScale, 1);
    EXPECT_EQ(plain->cameraHeight, 6);
    EXPECT_EQ(plain->reticleWidthBias, 1);
    EXPECT_FLOAT_EQ(plain->reticleHeightBias, 0.5f);
    EXPECT_FLOAT_EQ(plain->minimumAmbient, 0.15f);
    EXPECT_EQ(plain->shadowType, kShadowSplat);
    EXPECT_EQ(plain->shadowQuality, kShadowMedium);
    EXPECT_FLOAT_EQ(plain->shadowSize[0], 3.6f);
    EXPECT_FLOAT_EQ(plain->shadowSize[1], 3.0f);
    EXPECT_FLOAT_EQ(plain->shadowSize[2], 3.6f);
    EXPECT_EQ(plain->capsuleSize[0], 3);
    EXPECT_EQ(plain->capsuleSize[1], 6);
    EXPECT_EQ(plain->capsuleSize[2], 3);
    EXPECT_EQ(plain->geomScale[1], 1);
    EXPECT_EQ(plain->selection, kSelectBones);
    EXPECT_EQ(plain->collisionType, kCollCapsule);

    // The file has no Name line, so the type is found by its file name.
    const EntType* set = entTypeFind("set");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->lodDist[2], kEntTypeFarLod);
    EXPECT_EQ(set->lodDist[1], 20);
    // LOD2_Dist fills lodDist[1], and the nearer level without a value takes that 20 instead of
    // the far default. In far, LOD3_Dist 50 passes down to both nearer levels.
    EXPECT_EQ(set->lodDist[0], 20);
    // A linger of 1 is corrected to 0, while the fade of 2 stays as written.
    EXPECT_EQ(set->ticksToLingerAfterDeath, 0);
    EXPECT_EQ(set->ticksToFadeAwayAfterDeath, 2);
    EXPECT_EQ(set->fadeOutFinish, 150);
    EXPECT_FLOAT_EQ(set->shadowSize[0], 3.6f);
    // A size of 0 counts as not given, component by component, so the 2 in third place is kept.
    // The default in the middle depends on quality: 30 for High, 3 for Medium and Low.
    EXPECT_FLOAT_EQ(set->shadowSize[1], 30.0f);
    EXPECT_FLOAT_EQ(set->shadowSize[2], 2.0f);
    EXPECT_EQ(set->capsuleSize[0], 3);
    EXPECT_EQ(set->capsuleSize[1], 4);
    EXPECT_EQ(set->capsuleSize[2], 3);
    EXPECT_EQ(set->geomScale[0], 2);
    EXPECT_FLOAT_EQ(set->minimumAmbient, 0.5f);
    EXPECT_FLOAT_EQ(set->reticleHeightBias, 0.25f);
    EXPECT_EQ(set->maxAlpha, 100);

    const EntType* far = entTypeFind("far");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->lodDist[0], 50);
    EXPECT_EQ(far->lodDist[1], 50);
    EXPECT_FLOAT_EQ(far->shadowSize[1], 3.0f);
}

TEST_F(EntTypes, NamesFlagsRangesStatesAndVariables) {
    // The state has to be known before the types load, because ConstantState gives it by name.
    // JUMP is found without being listed here, and the unknown Roreduzaro must not stop the rest
    // of the type from loading.
    loadStateBits("StateBit Veraviri\n");
    put("data/ent_types/Critters/Kesuno_Big.txt",
        "Type\nName SomethingElse\nSequencer sequencers/critter.txt\nGraphics player_library\\G_Kesuno.geo\n"
        "Flags NoDeepSplash UseCapsuleForRangeFinding\n"
        "Var Aura /FX/Critters/Kesuno/aura.fx\nVar Trail /Trail/spark.fx\nVar Quiet None\n"
        "HealthFx\nRange 0 50\nOneShotFx smoke.fx\nFlags NoCollision\nEnd\n"
        "ConstantState JUMP Veraviri\nConstantState Roreduzaro\n"
        "BoneCapsule HIPS 1.5\nBoneCapsule HEAD 0.5\nEnd\n");
    put("data/ent_types/typed.txt", "Type\nSequencer player.txt\nSequencerType Hero\nEnd\n");
    loadTypes();
    // A name that is not in the table makes the lookup print a reload line, which is kept out of
    // the test output.
    testing::internal::CaptureStdout();
    // The file name wins over the Name line, and the Critters folder is not part of the key.
    EXPECT_EQ(entTypeFind("SomethingElse"), nullptr);
    testing::internal::GetCapturedStdout();
    const EntType* t = entTypeFind("Kesuno_Big");
    ASSERT_NE(t, nullptr);
    EXPECT_STRCASEEQ(t->name, "Kesuno_Big");
    EXPECT_STREQ(t->graphics, "player_library/G_Kesuno.geo");
    // Without a SequencerType line the type is the sequencer's path less its extension. Where the
    // line exists it wins, as Hero does for typed.
    EXPECT_STREQ(t->sequencerType, "sequencers/critter");
    // The file sets only NoDeepSplash, yet the bits of NoShallowSplash are expected too: the first
    // brings the second with it.
    EXPECT_EQ(t->flags & kEntTypeNoShallowSplash, kEntTypeNoShallowSplash);
    EXPECT_NE(t->flags & kEntTypeUseCapsuleForRangeFinding, 0);
    // A leading /FX/ is dropped whole, while /Trail/spark.fx loses just its first slash and None
    // is left alone.
    EXPECT_STREQ(entTypeGetVar(t, "Aura"), "Critters/Kesuno/aura.fx");
    EXPECT_STREQ(entTypeGetVar(t, "trail"), "Trail/spark.fx");
    EXPECT_STREQ(entTypeGetVar(t, "Quiet"), "None");
    EXPECT_EQ(entTypeGetVar(t, "Missing"), nullptr);
    EXPECT_EQ(entTypeGetVar(t, ""), nullptr);
    ASSERT_EQ(eaSize(&t->healthFx), 1);
    EXPECT_EQ(t->healthFx[0]->range[0], 0);
    // The file gives percent and the type holds fractions, so 50 becomes 0.5.
    EXPECT_FLOAT_EQ(t->healthFx[0]->range[1], 0.5f);
    EXPECT_EQ(t->healthFx[0]->flags, kHealthFxNoCollision);
    EXPECT_TRUE(seqGetState(t->constantState, kStateJump));
    EXPECT_TRUE(seqGetState(t->constantState, seqGetStateNumberFromName("VERAVIRI")));
    ASSERT_EQ(eaSize(&t->boneCapsules), 2);
    EXPECT_EQ(t->boneCapsules[0]->bone, boneIdLookup("HIPS"));
    EXPECT_EQ(t->boneCapsules[1]->bone, boneIdLookup("HEAD"));
    EXPECT_FLOAT_EQ(t->boneCapsules[0]->radius, 1.5f);
    EXPECT_STREQ(entTypeFind("typed")->sequencerType, "Hero");
}

TEST_F(EntTypes, DoorsAreSelectedAsDoorsAndNeedGraphics) {
    put("data/ent_types/door.txt", "Type\nCollisionType Door\nSelection Capsule\nEnd\n");
    put("data/ent_types/gate.txt", "Type\nCollisionType Door\nGraphics object_library/gate.geo\nEnd\n");
    loadTypes();
    // The door's own Selection Capsule is overruled: the collision type decides.
    EXPECT_EQ(entTypeFind("door")->selection, kSelectDoor);
    EXPECT_EQ(entTypeFind("gate")->selection, kSelectDoor);
    EXPECT_TRUE(errors.saw("Has CollisionType Door but has no Graphics line"));
    // Exactly one error, so gate, which has graphics, is not reported.
    EXPECT_EQ(errors.count(), 1u);
}

TEST_F(EntTypes, TypesOutsideTheTableLoadFromTheirFileEachTime) {
    put("data/ent_types/listed.txt", "Type\nVisSphereRadius 7\nEnd\n");
    loadTypes();
    // Written after the table was built, so these types exist as text files only.
    put("data/ent_types/loose.txt", "Type\nVisSphereRadius 9\nEnd\n");
    put("data/ent_types/twice.txt", "Type\nEnd\nType\nEnd\n");
    put("data/secret.txt", "Type\nEnd\n");
    // Sets the file system up again so that it takes in the files just added.
    fileResetForTests();
    fileDataDirInit();
    testing::internal::CaptureStdout();
    const EntType* listed = entTypeFind("LISTED");
    const EntType* first = entTypeFind("loose");
    const EntType* second = entTypeFind("loose");
    const EntType* twice = entTypeFind("twice");
    const EntType* missing = entTypeFind("Roreduzaro");
    // Names come from the map server: nothing outside the folder is read.
    const EntType* escaped = entTypeFind("../secret");
    const EntType* nested = entTypeFind("sub/loose");
    // Ends the capture before the first ASSERT, which could otherwise leave the test with output
    // still captured.
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->visSphereRadius, 7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->visSphereRadius, 9);
    // Two separate objects: a type loaded this way is not added to the table, so pointers cannot
    // be compared to tell whether types are the same.
    EXPECT_NE(first, second);
    EXPECT_EQ(twice, nullptr);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(escaped, nullptr);
    EXPECT_EQ(nested, nullptr);
    EXPECT_TRUE(errors.saw("File with more or less than 1 ent_type defined!"));
    size_t reloads = 0;
    for (size_t at = out.find("ERRORLOG FILERELOAD: ent_types/"); at != std::string::npos;
         at = out.find("ERRORLOG FILERELOAD: ent_types/", at + 1))
        ++reloads;
    // Two for loose, one for twice and one for Roreduzaro. LISTED comes from the table, and the
    // two names with a slash are refused before any reload.
    EXPECT_EQ(reloads, 4u) << out;
    EXPECT_EQ(out.find("secret"), std::string::npos) << out;
}

}  // namespace
