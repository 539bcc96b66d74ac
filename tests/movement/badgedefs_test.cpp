// Badge definition files: the record as the file gives it, numbering from the attribute file
// (with the optional fallback folder), the bin load of both sets and the limit check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/earray.h"
#include "file/conprint.h"
#include "file/gamefolder.h"
#include "movement/badges.h"
#include "support/errorcapture.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

// The line printer is a lambda without captures, so it reaches the running test's lines through
// this pointer. It is null outside a test.
std::vector<std::string>* g_console = nullptr;

// Three records with ever fewer fields: a full one, one with a category and hint, and one with
// only a name. The last two have to rely on defaults.
constexpr char kDefs[] =
    "Badge\n{\n\tName Padrovi\n\tCollection kMarket\n\tCategory kSignatureStoryArc1\n"
    "\tDisplayText PadroviText\n\tDisplayHint PadroviHint\n\tKnown \"Ever\"\n\tDoNotCount\n"
    "\tAwardTextColor 1 2 3 4\n\tSteamExport ACH_PADROVI\n}\n"
    "Badge\n{\n\tName Lasenuka\n\tCategory kAstral\n\tHinted Sometimes\n}\n"
    "Badge\n{\n\tName Zuvarima\n}\n";

class BadgeDefs : public vtrtest::GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        badgeResetForTests();
        console.clear();
        // Set before the printer is installed, because the printer uses the pointer without a
        // check. TearDown removes the printer first for the same reason.
        g_console = &console;
        conSetLinePrinter([](const char* line) { g_console->emplace_back(line); });
    }
    void TearDown() override {
        badgeResetForTests();
        // Cleared after the badge reset, since the loaded set may still refer to the definitions
        // this list owns.
        StructClearAndZero(ParseBadgeDefList, &list, sizeof list);
        badgeSetAttributeFallbackFolder(nullptr);
        conSetLinePrinter(nullptr);
        g_console = nullptr;
        GameFolder::TearDown();
    }
    // Writes the files and loads the player set from text. A null argument writes no attribute
    // file, which is how the tests reach the missing file and the fallback.
    bool loadText(const char* attributes) {
        std::filesystem::create_directories(dir.file("data/defs"));
        put("data/defs/badges.def", kDefs);
        if (attributes) {
            std::filesystem::create_directories(dir.file("data/server/db/templates"));
            put("data/server/db/templates/badges.attribute", attributes);
        }
        // Called once the files are in place, so the file layer starts from a complete data
        // folder.
        fileDataDirInit();
        return badgeLoadDefSet(&badgeDefs(), &list, "defs/badges.def", nullptr, "server/db/templates/badges.attribute",
                               kBadgeMax);
    }
    // Matches part of a line, so the checks do not depend on what is printed around the message.
    bool sawConsole(const std::string& piece) const {
        for (const std::string& l : console)
            if (l.find(piece) != std::string::npos) return true;
        return false;
    }

    BadgeDefList list{};
    std::vector<std::string> console;
};

TEST_F(BadgeDefs, TextFileFieldsAndNumbersFromTheAttributeFile) {
    // Malformed lines are passed over; a name the file lacks follows the largest number.
    ASSERT_TRUE(loadText("12 Padrovi\nthree words here\nnotanumber Lasenuka\n40 Oloravi\n"));
    const BadgeDef* p = badgeFromName(&badgeDefs(), "Padrovi");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->index, 12);
    EXPECT_EQ(p->collection, kMarket);
    EXPECT_EQ(p->category, 18);
    EXPECT_STREQ(p->displayText, "PadroviText");
    EXPECT_STREQ(p->hinted, "Ever");  // "Known" fills the same field as "Hinted"
    EXPECT_TRUE(p->doNotCount);
    EXPECT_EQ(p->awardTextColor[3], 4);
    EXPECT_STREQ(p->steamExport, "ACH_PADROVI");
    ASSERT_NE(p->fileName, nullptr);
    EXPECT_STRCASEEQ(p->fileName, "defs/badges.def");

    const BadgeDef* l = badgeFromName(&badgeDefs(), "Lasenuka");
    ASSERT_NE(l, nullptr);
    // The largest number read is 40, for Oloravi, which has no definition here. It still counts,
    // so Lasenuka gets 41 and Zuvarima 42. Lasenuka's own line has no valid number and is ignored.
    EXPECT_EQ(l->index, 41);
    EXPECT_EQ(l->category, 23);
    EXPECT_STREQ(l->hinted, "Sometimes");
    EXPECT_EQ(badgeGetIdxFromName("Zuvarima"), 42);
    // Both lookups must lead to the same record, not to two copies.
    EXPECT_EQ(badgeFromIndex(&badgeDefs(), 42), badgeFromName(&badgeDefs(), "Zuvarima"));
    EXPECT_EQ(badgeDefs().maxIndex, 42);
    EXPECT_EQ(badgeState().words[12], kBadgeDefined);
    EXPECT_EQ(badgeState().words[40], 0u);  // a number without a definition is not defined
}

TEST_F(BadgeDefs, MissingAttributeFileAndTheFallbackFolder) {
    // Without the file (and no fallback set) the error is printed and numbering starts at 1
    // (0 cannot be found by number).
    loadText(nullptr);
    EXPECT_TRUE(sawConsole("ERROR: Can't open server/db/templates/badges.attribute"));
    // Without numbers the badges are counted in file order, so the three get 1, 2 and 3.
    EXPECT_EQ(badgeGetIdxFromName("Padrovi"), 1);
    EXPECT_EQ(badgeGetIdxFromName("Zuvarima"), 3);
    EXPECT_NE(badgeFromIndex(&badgeDefs(), 1), nullptr);

    // The fallback folder is read only once it is set.
    vtrtest::TempDir fallback;
    fallback.write("badges.attribute", "7 Zuvarima\n");
    const std::string folder = "/" + fallback.path();  // the file layer's form of an absolute path
    badgeSetAttributeFallbackFolder(folder.c_str());
    console.clear();
    // The file layer is reset so that the second load starts from a new look at the folders.
    fileResetForTests();
    ASSERT_TRUE(loadText(nullptr));
    EXPECT_FALSE(sawConsole("Can't open"));
    EXPECT_EQ(badgeGetIdxFromName("Zuvarima"), 7);
    // The numbering continues from the 7 in the fallback file, so the first badge without a number
    // gets 8.
    EXPECT_EQ(badgeGetIdxFromName("Padrovi"), 8);
}

TEST_F(BadgeDefs, NumberAtTheLimitFailsTheLoadAndIsLeftOut) {
    // Must exist before the load, or the report would go elsewhere and the checks on it would find
    // nothing.
    vtrtest::ErrorCapture errors;
    // The limit itself is already too high: 4095 is the last usable number. The load returns false
    // but keeps the badges that fit.
    EXPECT_FALSE(loadText("4096 Padrovi\n4095 Lasenuka\n"));
    EXPECT_TRUE(errors.saw("max id 4096 exceeded by Padrovi. Bug a programmer."));
    EXPECT_FALSE(badgeDefs().loadedCleanly);
    EXPECT_EQ(badgeFromName(&badgeDefs(), "Padrovi"), nullptr);
    // Zuvarima follows the largest number read, so it is past the limit too; one report only.
    EXPECT_EQ(badgeFromName(&badgeDefs(), "Zuvarima"), nullptr);
    EXPECT_NE(badgeFromIndex(&badgeDefs(), 4095), nullptr);
    // Padrovi at 4096 and Zuvarima at 4097 are both left out, but only the first is reported.
    EXPECT_EQ(errors.texts().size(), 1u);
}

TEST_F(BadgeDefs, BothSetsLoadFromTheirBins) {
    // Each row pairs a bin's file name with the one badge written into it, so a mix-up of the two
    // sets would show in the names.
    const char* names[2][2] = {{"badges.bin", "Velmoru"}, {"supergroup_badges.bin", "Tekasari"}};
    std::filesystem::create_directories(dir.file("data/bin"));
    for (auto& n : names) {
        BadgeDefList out{};
        // The record and its name come from the heap because StructClearFields releases them with
        // the list. Zeroed memory leaves the unset fields empty for the writer.
        auto* d = static_cast<BadgeDef*>(calloc(1, sizeof(BadgeDef)));
        d->name = strdup(n[1]);
        d->category = 3;
        eaPush(&out.defs, d);
        const std::string path = "/" + dir.file(std::string("data/bin/") + n[0]);
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), ParseBadgeDefList, &out, nullptr, 0));
        StructClearFields(ParseBadgeDefList, &out);
    }
    std::filesystem::create_directories(dir.file("data/server/db/templates"));
    put("data/server/db/templates/badges.attribute", "30 Velmoru\n");
    // Each set has its own attribute file and numbering, so 1049 is looked up in the supergroup
    // set alone.
    put("data/server/db/templates/supergroup_badges.attribute", "1049 Tekasari\n");
    fileDataDirInit();
    EXPECT_TRUE(badgeLoadDefs());
    ASSERT_NE(badgeFromIndex(&badgeDefs(), 30), nullptr);
    EXPECT_STREQ(badgeFromIndex(&badgeDefs(), 30)->name, "Velmoru");
    ASSERT_NE(badgeFromIndex(&badgeSgDefs(), 1049), nullptr);
    // The category is checked besides the number, which shows that the record's fields come from
    // the bin and not only its name.
    EXPECT_EQ(badgeFromIndex(&badgeSgDefs(), 1049)->category, 3);
}

}  // namespace
