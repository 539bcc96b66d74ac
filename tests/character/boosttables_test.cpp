// The enhancement tables come from their binary caches; a missing one stays empty and fails
// the load without touching the others.
#include "character/boost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file/gamefolder.h"
#include "support/errorcapture.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

// Feeds load_BoostTables from binary caches in a scratch game folder and checks the shared
// boostTables() record it fills. writeCache turns text into one cache file, start() follows once
// six of the files are there, and the expected vectors then match the written text number for
// number. TearDown puts an empty record back, as the tables outlive the test.
class BoostTableLoad : public vtrtest::GameFolder {
protected:
    void TearDown() override {
        boostTables() = BoostTables{};
        GameFolder::TearDown();
    }
    template <class T>
    void writeCache(const char* bin, const ParseTableRow* table, const char* text) {
        T record{};
        ASSERT_TRUE(ParserReadText(text, table, &record));
        std::filesystem::create_directories(dir.file("data/bin"));
        const std::string path = "/" + dir.file(std::string("data/bin/") + bin);
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), table, &record, nullptr, 0));
        // The record is cleared once written, so the numbers checked later can only have come from
        // the file.
        StructClearFields(table, &record);
    }
};

TEST_F(BoostTableLoad, EachFileFillsItsTable) {
    writeCache<BoostTableFile>("combine_chances.bin", ParseCombineChances, "CombineChances 0.1\n");
    // The files with a single list share one record type, BoostTableFile; the file name decides
    // which vector of BoostTables gets the numbers.
    writeCache<BoostTableFile>("combine_same_set_chances.bin", ParseCombineChances,
                               "CombineChances 1 0.5\n");
    writeCache<BoostTableFile>("boost_effect_above.bin", ParseBoostEffectiveness,
                               "Effectiveness 1 0.9 0.8 0.7\n");
    writeCache<BoostTableFile>("boost_effect_below.bin", ParseBoostEffectiveness,
                               "Effectiveness 1 0.95\n");
    writeCache<BoostTableFile>("combine_booster_chances.bin", ParseCombineChances,
                               "CombineChances 0.9 0.8 0.7\n");
    writeCache<ExemplarHandicapFile>("exemplar_handicaps.bin", ParseExemplarHandicaps,
                                     "Limits 1 2\nWeights 4 2\nPostClamp 3\n");
    start();
    vtrtest::ErrorCapture errors;
    EXPECT_FALSE(load_BoostTables());  // no boosters table
    const BoostTables& t = boostTables();
    EXPECT_EQ(t.effectAbove, (std::vector<float>{1.f, 0.9f, 0.8f, 0.7f}));
    EXPECT_EQ(t.effectBelow, (std::vector<float>{1.f, 0.95f}));
    EXPECT_EQ(t.combineSameSet, (std::vector<float>{1.f, 0.5f}));
    EXPECT_EQ(t.combineBooster, (std::vector<float>{0.9f, 0.8f, 0.7f}));
    EXPECT_TRUE(t.effectBoosters.empty());
    EXPECT_EQ(t.weights, (std::vector<float>{4.f, 2.f}));
    // The handicap text has no PreClamp line, and a field left out loads as an empty list.
    EXPECT_TRUE(t.preClamp.empty());
    EXPECT_EQ(t.postClamp, (std::vector<float>{3.f}));
    EXPECT_FLOAT_EQ(Handicap(0, 1, 1.f), 2.f);
}

}  // namespace
