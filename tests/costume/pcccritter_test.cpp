// Player-made critters: titles both ways, the old rank text, load-error names and the field
// checks. No message store is loaded, so every localised text is its key.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "costume/pcccritter.h"
#include "support/errorcapture.h"

namespace {

// Owns one critter for the length of a scope, so it is also destroyed when a failed ASSERT leaves
// the test early.
struct CritterPtr {
    PCC_Critter* p = pcc_Create();
    ~CritterPtr() { pcc_Destroy(p); }
};

// Replaces a text field with its own copy, or with null. The old value is freed first, so the
// field must hold null or malloc'd memory, and the new text must not point into it.
void setText(char*& field, const char* text) {
    free(field);
    field = text ? strdup(text) : nullptr;
}

// Fills in the two texts that a new critter needs to pass pcc_ValidateFields, and returns the same
// pointer so that calls can be chained.
PCC_Critter* validCritter(PCC_Critter* c) {
    setText(c->name, "Veraviri");
    setText(c->villainGroup, "Roreduzaro Pack");
    return c;
}

TEST(PccTitles, RanksAndDifficultiesRoundTripAndRejectOthers) {
    for (int rank = 0; rank < kPccRankCount; ++rank) EXPECT_EQ(pcc_RankFromTitle(pcc_GetRankTitle(rank)), rank);
    EXPECT_STREQ(pcc_GetRankTitle(3), "PCCEliteBossTitle");
    EXPECT_STREQ(pcc_GetRankTitle(6), "BadSelection");
    EXPECT_STREQ(pcc_GetRankTitle(-1), "BadSelection");
    EXPECT_EQ(pcc_RankFromTitle("pccbosstitle"), kPccBoss);  // case-insensitive
    // No title and an unknown title both give 6, which is itself no rank: pcc_GetRankTitle(6) is
    // "BadSelection".
    EXPECT_EQ(pcc_RankFromTitle(nullptr), 6);
    EXPECT_EQ(pcc_RankFromTitle("Zuvaroth"), 6);

    // Difficulties start at -1, the custom one, so the round trip does too.
    for (int difficulty : {-1, 0, 1, 2})
        EXPECT_EQ(pcc_DifficultyFromTitle(pcc_GetDifficultyTitle(difficulty)), difficulty);
    EXPECT_STREQ(pcc_GetDifficultyTitle(-1), "PCCCustomDifficultyTitle");
    // 3 has no title of its own, although pcc_ValidateFields accepts it as a difficulty.
    EXPECT_STREQ(pcc_GetDifficultyTitle(3), "BadSelection");
    // Unlike ranks, the two failures differ here: a null title gives 0, which is a real
    // difficulty, while an unknown one gives 4, which the field check rejects.
    EXPECT_EQ(pcc_DifficultyFromTitle(nullptr), 0);
    EXPECT_EQ(pcc_DifficultyFromTitle("Zuvaroth"), 4);
}

TEST(PccOldRank, TextsMapToDesignations) {
    // Text that isn't recognised falls back to 0, the same as "Minion": "EliteBoss" without its
    // blank is not "Elite Boss" and gives 0, not 3. "Contact" and "Person" share 5.
    const struct {
        const char* text;
        int rank;
    } cases[] = {{"Minion", 0},  {"Lieutenant", 1}, {"Boss", 2},     {"Elite Boss", 3}, {"Arch Villain", 4},
                 {"Contact", 5}, {"Person", 5},     {"EliteBoss", 0}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(pcc_RankFromOldText(c.text), c.rank) << c.text;
}

TEST(PccLoadErrors, NamesInListingOrderEachFollowedByABlank) {
    // Starts with text in it to show that the names are appended. The flags are combined out of
    // order below, yet the names come out in the listing's own order.
    std::string text = "x:";
    pcc_PrintLoadErrors(PCC_LE_INVALID_DESC | PCC_LE_NULL | PCC_LE_INVALID_DIFFICULTY | PCC_LE_INVALID_SECONDARY_POWER,
                        text);
    EXPECT_EQ(text, "x:PCC_LE_NULL PCC_LE_INVALID_DIFFICULTY PCC_LE_INVALID_SECONDARY_POWER PCC_LE_INVALID_DESC ");
    std::string none;
    EXPECT_EQ(pcc_PrintLoadErrors(0x8, none), "");  // a bit with no name prints nothing
}

TEST(PccValidateFields, ValidCritterAndOldRankDropped) {
    CritterPtr c;
    validCritter(c.p);
    // The check also changes the record: the old rank text is turned into the designation, then
    // freed and set to null.
    setText(c.p->rank, "Elite Boss");
    EXPECT_EQ(pcc_ValidateFields(c.p), 0u);
    EXPECT_EQ(c.p->designation, kPccEliteBoss);
    EXPECT_EQ(c.p->rank, nullptr);
    EXPECT_EQ(pcc_ValidateFields(nullptr), PCC_LE_NULL);
}

TEST(PccValidateFields, EachBadFieldGivesItsFlag) {
    // Each row spoils one field of an otherwise valid critter. The whole result is compared with
    // the flag, so a second flag raised by the same fault would fail the row too.
    const struct {
        const char* what;
        void (*spoil)(PCC_Critter*);
        uint32_t flag;
    } cases[] = {
        {"no name", [](PCC_Critter* c) { setText(c->name, nullptr); }, PCC_LE_INVALID_NAME},
        {"empty name", [](PCC_Critter* c) { setText(c->name, ""); }, PCC_LE_INVALID_NAME},
        {"no group", [](PCC_Critter* c) { setText(c->villainGroup, nullptr); }, PCC_LE_INVALID_VILLAIN_GROUP},
        {"none group", [](PCC_Critter* c) { setText(c->villainGroup, "NoneString"); }, PCC_LE_INVALID_VILLAIN_GROUP},
        {"difficulty -2", [](PCC_Critter* c) { c->difficulty = -2; }, PCC_LE_INVALID_DIFFICULTY},
        {"difficulty 4", [](PCC_Critter* c) { c->difficulty = 4; }, PCC_LE_INVALID_DIFFICULTY},
        {"difficulty2 4", [](PCC_Critter* c) { c->difficulty2 = 4; }, PCC_LE_INVALID_DIFFICULTY2},
        {"ranged 2", [](PCC_Critter* c) { c->ranged = 2; }, PCC_LE_INVALID_RANGED},
        {"rank 6", [](PCC_Critter* c) { c->designation = 6; }, PCC_LE_INVALID_RANK},
        {"rank -1", [](PCC_Critter* c) { c->designation = -1; }, PCC_LE_INVALID_RANK},
    };
    for (const auto& tc : cases) {
        // A new critter for each row, so one spoilt field can't carry over to the next.
        CritterPtr c;
        tc.spoil(validCritter(c.p));
        EXPECT_EQ(pcc_ValidateFields(c.p), tc.flag) << tc.what;
    }
    // Together with the rows above this fixes the upper ends: difficulty 3 passes and 4 fails,
    // ranged 1 passes and 2 fails, designation 5 passes and 6 fails.
    CritterPtr edge;  // the ends of the ranges pass
    validCritter(edge.p)->difficulty = 3;
    edge.p->difficulty2 = -1;
    edge.p->ranged = 1;
    edge.p->designation = 5;
    EXPECT_EQ(pcc_ValidateFields(edge.p), 0u);
}

TEST(PccClone, CopiesTextsApart) {
    CritterPtr c;
    validCritter(c.p)->selectedPowers = 511;
    setText(c.p->primaryPower, "Zenthari_Blast");
    PCC_Critter* copy = pcc_Clone(c.p);
    ASSERT_NE(copy, nullptr);
    // Different pointers with equal text: the copy owns its strings, so both records can be
    // destroyed. A text that is null in the source stays null in the copy.
    EXPECT_NE(copy->name, c.p->name);
    EXPECT_STREQ(copy->name, "Veraviri");
    EXPECT_STREQ(copy->primaryPower, "Zenthari_Blast");
    EXPECT_EQ(copy->selectedPowers, 511);
    EXPECT_EQ(copy->description, nullptr);
    pcc_Destroy(copy);
    EXPECT_EQ(pcc_Clone(nullptr), nullptr);
}

}  // namespace

namespace {

// Uses the old Rank keyword next to the current ones, and gives the two difficulties different
// words so that a mix-up of the fields would show.
constexpr const char* kCritterText =
    "ReferenceFile Zorvathi.critter\n"
    "Name \"Zorvathi Kel\"\n"
    "VillainGroup \"Roreduzaro Pack\"\n"
    "PrimaryPower Zenthari_Blast\n"
    "Difficulty Custom\n"
    "SelectedPowers 511\n"
    "SecondaryPower Quorix_Shield\n"
    "Difficulty2 Hard\n"
    "TravelPower None\n"
    "Rank \"Elite Boss\"\n"
    "Ranged 1\n";

TEST(PccFile, ReadsKeywordsAndWritesBackWithoutTheOldRank) {
    PCC_Critter* c = pcc_ReadText(kCritterText);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->name, "Zorvathi Kel");
    EXPECT_EQ(c->difficulty, kPccCustom);
    EXPECT_EQ(c->selectedPowers, 511);
    EXPECT_EQ(c->difficulty2, kPccHard);
    EXPECT_EQ(c->ranged, 1);
    // Has to come before the write: this call turns the old "Elite Boss" text into the designation
    // and drops the text, which is why no Rank line is written below.
    EXPECT_EQ(pcc_ValidateFields(c), 0u);
    EXPECT_EQ(c->designation, kPccEliteBoss);

    const std::string written = pcc_WriteText(c);
    // The blank after the word matters, since "Ranged 1" would match without it.
    EXPECT_EQ(written.find("Rank "), std::string::npos) << written;
    PCC_Critter* again = pcc_ReadText(written.c_str());
    ASSERT_NE(again, nullptr) << written;
    // This record was never validated, so the designation must come from the written text itself.
    EXPECT_EQ(again->designation, kPccEliteBoss);
    EXPECT_EQ(again->difficulty, kPccCustom);
    EXPECT_STREQ(again->travelPower, "None");
    // Writing what was read back gives the same text again, so repeated saves don't alter a file.
    EXPECT_EQ(pcc_WriteText(again), written);

    PCC_Critter* copy = pcc_Clone(again);
    EXPECT_EQ(pcc_WriteText(copy), written);
    pcc_Destroy(copy);
    pcc_Destroy(again);
    pcc_Destroy(c);
}

// An unclosed quote, an unknown keyword and an unknown difficulty word each reject the whole text,
// so there is no half-filled record to destroy. Null text gives null as well.
TEST(PccFile, MalformedTextGivesNoRecord) {
    vtrtest::ErrorCapture errors;
    for (const char* text : {"Name \"unclosed\n", "Bogus 3\n", "Difficulty Wobbly\n"})
        EXPECT_EQ(pcc_ReadText(text), nullptr) << text;
    EXPECT_EQ(pcc_ReadText(nullptr), nullptr);
}

}  // namespace

namespace {

// The fuzz seeds are real critter files: each reads, and writes a text that reads back the same.
TEST(PccFile, FuzzSeedsRoundTrip) {
    for (const char* seed : {"old_rank", "contact_costume"}) {
        // VTR_SOURCE_DIR must be defined by the build as a string; the seeds are read from the
        // source tree, not from the working directory.
        const std::string path = std::string(VTR_SOURCE_DIR) + "/fuzz/corpus/critter_files/" + seed;
        FILE* file = fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr) << path;
        std::string text;
        char buffer[512];
        // Reads in blocks until fread returns 0: a file of 1300 bytes comes as 512, 512 and 276.
        // The count is passed to append because the buffer has no terminating null.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
        fclose(file);
        PCC_Critter* c = pcc_ReadText(text.c_str());
        ASSERT_NE(c, nullptr) << seed;
        const std::string written = pcc_WriteText(c);
        PCC_Critter* again = pcc_ReadText(written.c_str());
        ASSERT_NE(again, nullptr) << written;
        // The two written texts are compared with each other, not with the file, whose layout or
        // old keywords may differ from what the writer puts out.
        EXPECT_EQ(pcc_WriteText(again), written) << seed;
        pcc_Destroy(again);
        pcc_Destroy(c);
    }
}

}  // namespace
