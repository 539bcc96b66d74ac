// The profanity word lists: reading both files, line ends, comments, and the checks they feed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/language/locale.h"
#include "file/file.h"
#include "font/smfutil.h"
#include "social/profanity.h"

namespace {

// Checks the list reader at two levels: WordLists passes text straight to profanityReadWords with
// a set of its own, and ProfanityLoad writes real files and lets profanityLoad find them. The
// checks consult whichever set the module currently holds, so the fixtures reset or install it
// before a test. The reader and profanityCensor both change the buffer they are given, which is
// why the helpers hand them copies.
std::string censored(const char* text) {
    std::string s = text;
    profanityCensor(s.data());
    return s;
}

bool inSet(const char* word) { return profanityIsBadWord(int(std::strlen(word)), word); }

class WordLists : public ::testing::Test {
protected:
    StashTable set = nullptr;
    void SetUp() override {
        profanityResetForTests();
        // Keys are copied because the text they come from is a temporary in read(). They are also
        // scrambled, so they have to match byte for byte, and the folding of capitals happens
        // before a word is stored.
        set = stashTableCreateWithStringKeys(16, kStashCreateCopyKeys | kStashCreateCaseSensitive, __FILE__, __LINE__);
        profanitySetWordSet(set);
    }
    void TearDown() override {
        // The module lets go of the set before it is destroyed, or it would keep a pointer to a
        // freed table.
        profanitySetWordSet(nullptr);
        stashTableDestroy(set);
    }
    int read(const std::string& text) {
        std::string copy = text;
        return profanityReadWords(set, copy.data());
    }
};

TEST_F(WordLists, LineEndsCommentsAndFirstTokens) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<const char*> bad, good;
    };
    const Case cases[] = {
        {"carriage returns and line feeds", "\r\n\r\nzorbly\r\nquibbet\r\n", {"zorbly", "quibbet"}, {}},
        // A list saved with line feeds alone is read line by line, not as one unterminated line.
        {"line feeds alone", "zorbly\nquibbet\nfrandle\n", {"zorbly", "quibbet", "frandle"}, {}},
        {"carriage returns alone", "zorbly\rquibbet\r", {"zorbly", "quibbet"}, {}},
        {"a last line without an end is not read", "zorbly\r\nquibbet", {"zorbly"}, {"quibbet"}},
        {"only the first token of a line", "zorbly quibbet\r\n\tfrandle\tsnerk\n", {"zorbly", "frandle"},
         {"quibbet", "snerk"}},
        {"comments and blank lines", "//zorbly\r\n   \r\n// quibbet\nfrandle\n", {"frandle"}, {"zorbly", "quibbet"}},
        {"capitals are stored folded", "ZoRbLy\n", {"zorbly", "ZORBLY"}, {}},
    };
    for (const Case& c : cases) {
        TearDown();  // a fresh set for each case
        // SetUp comes second so that a live set remains for the framework's closing TearDown,
        // which would otherwise destroy the same table twice.
        SetUp();
        read(c.text);
        for (const char* w : c.bad) EXPECT_TRUE(inSet(w)) << c.what << ": " << w;
        for (const char* w : c.good) EXPECT_FALSE(inSet(w)) << c.what << ": " << w;
    }
}

TEST_F(WordLists, NoPlainWordStaysBehind) {
    std::string text = "zorbly\r\nquibbet\n";
    EXPECT_EQ(profanityReadWords(set, text.data()), 2);
    EXPECT_EQ(text.find("zorbly"), std::string::npos);
    EXPECT_EQ(text.find("quibbet"), std::string::npos);
    StashElement element;
    EXPECT_FALSE(stashFindElement(set, "zorbly", &element));  // keys are scrambled
    char key[16];
    profanityEncodeWord("zorbly", key, 6);
    EXPECT_TRUE(stashFindElement(set, key, &element));
    std::string again = "ZORBLY\n";
    // The return value counts words added, not words read: the folded word gives a key the set
    // already has.
    EXPECT_EQ(profanityReadWords(set, again.data()), 0);  // already listed
}

TEST(ProtectedNames, EndedLinesWithoutComments) {
    std::vector<std::string> names;
    profanityReadPhrases(&names, "Veraviri Prime\r\n//Hidden\r\n\r\nOlo\nLast line");
    // Unlike a word list, a phrase keeps its spaces and capitals. The comment and the blank line
    // are skipped, a lone line feed ends "Olo", and the last line is dropped because nothing ends
    // it.
    EXPECT_EQ(names, (std::vector<std::string>{"Veraviri Prime", "Olo"}));
}

// The whole path: files in a data folder, loaded into the text utilities' checks.
class ProfanityLoad : public ::testing::Test {
protected:
    std::filesystem::path root;
    void SetUp() override {
        profanityResetForTests();
        root = std::filesystem::temp_directory_path() / ("vtr-profanity-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "texts" / locGetName(locGetRegistryLocale()));
        fileAddDataDir(root.c_str());
    }
    void TearDown() override {
        profanityResetForTests();
        std::filesystem::remove_all(root);
    }
    void put(const char* name, const std::string& text) {
        std::ofstream(root / "texts" / locGetName(locGetRegistryLocale()) / name, std::ios::binary) << text;
    }
};

TEST_F(ProfanityLoad, ListsReachTheChecks) {
    put("cebsnar.txt", "// invented words\nZORBLY\nquibbet extra\nfrandle");
    put("copyright.txt", "Veraviri\r\nOlo\r\n");
    profanityLoad();
    ASSERT_NE(profanityLoadedWords(), nullptr);
    EXPECT_EQ(profanityWordSet(), profanityLoadedWords());

    struct Case {
        const char* text;
        const char* shown;
    };
    const Case lines[] = {
        {"you ZORBLY thing", "you ****** thing"},
        {"a z0rbly, quibbet!", "a ******, *******!"},  // "0" stands for "o"
        {"frandle stays", "frandle stays"},          // the last line had no end
        {"extra is no word", "extra is no word"},
        {"Veraviri chats freely", "Veraviri chats freely"},  // censoring never reads protected names
    };
    for (const Case& c : lines) EXPECT_EQ(censored(c.text), c.shown) << c.text;

    // Protected names: longer than 5 characters anywhere, shorter ones only as the whole text.
    EXPECT_STREQ(profanityContainsBadWord("TheVERAVIRIking"), "Veraviri");
    EXPECT_STREQ(profanityContainsBadWord("oLo"), "Olo");
    EXPECT_EQ(profanityContainsBadWord("Oloson"), nullptr);
    // The hyphen separates words here, and the result is the word as the text spells it.
    EXPECT_STREQ(profanityCheckText("Sir-Quibbet"), "Quibbet");
    EXPECT_STREQ(profanityFirstBadWord("fine\tzorbly"), "zorbly");

    // A second load adds to the same set.
    put("cebsnar.txt", "snerk\n");
    // The file on disk no longer holds "zorbly", so finding it afterwards proves the first load's
    // words stayed in the set.
    profanityLoad();
    EXPECT_TRUE(inSet("snerk"));
    EXPECT_TRUE(inSet("zorbly"));
}

TEST_F(ProfanityLoad, MissingFilesAcceptEverything) {
    profanityLoad();
    EXPECT_EQ(censored("zorbly"), "zorbly");
    EXPECT_EQ(profanityContainsBadWord("Veraviri"), nullptr);
    EXPECT_TRUE(profanityLoadedPhrases().empty());
}

}  // namespace
