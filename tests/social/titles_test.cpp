// Player titles: the title files and their checks, applying a choice, and the name checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "character/character.h"
#include "character/origins.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "font/smfutil.h"
#include "program/socialwiring.h"
#include "social/profanity.h"
#include "social/titles.h"
#include "system/error.h"

namespace {

// Collects the errors raised during one test. It sits outside the fixture because the callback is
// a plain function with no object to write to. SetUp empties it, so the error counts in a test
// cover only that test.
std::vector<std::string> g_errors;
void recordError(const char* text) { g_errors.emplace_back(text ? text : ""); }

// Articles: none, "The" (male, adjectives male), "La" (female, attached).
// Common: blocks of 4 for male, neuter and female (12 titles, 3 genders).
// Veteran: blocks of 2 for male and female. Origin "Mutant": blocks of 2 for male and female.
const char* const kHeroes = R"T(
Origin Base
{
    Titles "" "The" "La"
    ChooseList "(none)" "The" "La"
    Gender undefined male female
    AttachArticle No No Yes
    AdjectiveGenders undefined male female
}
Origin Common
{
    Titles "" "Brave" "Swift" "Bold" "" "Grey" "Still" "Cold" "" "Brava" "Swifta" "Bolda"
    ChooseList "-" "Brave" "Swift" "Bold" "-" "Grey" "Still" "Cold" "-" "Brava" "Swifta" "Bolda"
    ListGenders male neuter female
}
Origin Veteran
{
    Titles "" "Elder" "" "Eldra"
    ChooseList "-" "Elder" "-" "Eldra"
    ListGenders male female
}
Origin Mutant
{
    Titles "" "Changeling" "" "Changelina"
    ChooseList "-" "Changeling" "-" "Changelina"
    ListGenders male female
}
)T";

// Gives each test one player entity with a character of origin "Mutant", empty title lists and an
// error recorder. The origin name matters: it selects the section of the title file that supplies
// the third word of a title.
class Titles : public ::testing::Test {
protected:
    Entity* e = nullptr;
    CharacterOrigin origin{};
    void SetUp() override {
        g_errors.clear();
        // Installed before any title text is read, since the section checks report through this
        // callback and the tests count what arrives.
        errorSetCallback(&recordError);
        titlesResetForTests();
        entResetForTests();
        e = entCreate();
        entInitPlayerVars(kEntKindPlayer, e);
        origin.pchName = "Mutant";
        // The character points at a member of the fixture, so TearDown has to clear the pointer
        // before the fixture object goes away.
        e->pchar->origin = &origin;
        socialSetCharacterHooks(socialWiringCharacterHooks());
    }
    void TearDown() override {
        e->pchar->origin = nullptr;
        // The wiring hooks, the callback and the title lists are all global. Leaving one of them
        // set would carry this fixture's state into tests that run later in the same program.
        socialSetCharacterHooks(SocialCharacterHooks{});
        entResetForTests();
        titlesResetForTests();
        errorSetCallback(nullptr);
    }
    // Plays the part of the title window: it sets the level (counted from 0), fills the global
    // choice with the three indices and two fixed colours, then applies it. The results are read
    // from e->pl afterwards.
    void choose(int article, int adjective, int originIndex, int level) {
        e->pchar->level = level;
        *titleChoice() = TitleChoice{article, adjective, originIndex, 0x112233ffu, 0x445566ffu};
        // A failing ASSERT leaves only this helper, not the test that called it, so the caller's
        // own checks still run and may report follow-up failures.
        ASSERT_EQ(titleApplyChoice(e), e->pl);
    }
};

TEST_F(Titles, SectionsAreCheckedAndKeptWhenWrong) {
    ASSERT_TRUE(titlesReadText(titleList(kTitlesHero), kHeroes, "texts/English/titles.def"));
    // front() on an empty vector would be undefined, but gtest evaluates the streamed part only
    // when the check fails, and then there is at least one error.
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
    EXPECT_EQ(eaSize(&titleList(kTitlesHero)->sections), 4);

    // Two faults, one in each section. Common has 11 titles for 2 genders, and 11 does not divide
    // into equal blocks. Base has 2 titles, 2 list entries and 2 attach flags but only 1 gender.
    const char* bad = R"T(
Origin Common
{
    Titles "" "A" "B" "C" "D" "E" "F" "G" "H" "I" "J"
    ChooseList "" "A" "B" "C" "D" "E" "F" "G" "H" "I" "J"
    ListGenders male female
}
Origin Base
{
    Titles "" "The"
    ChooseList "" "The"
    Gender undefined
    AttachArticle No No
}
)T";
    // A list of the test's own, not one of the global lists, so it is freed by hand at the end.
    TitleList list{};
    titlesReadText(&list, bad, "texts/English/v_titles.def");
    // Fatal on purpose: the next two lines index into the vector.
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_NE(g_errors[0].find("multiple of ListGenders"), std::string::npos);
    EXPECT_NE(g_errors[1].find("Base section fields do not match in size"), std::string::npos);
    ASSERT_EQ(eaSize(&list.sections), 2);  // loaded all the same
    EXPECT_EQ(eaSize(&list.sections[0]->titles), 11);
    titlesFree(&list);
}

TEST_F(Titles, ChoicesByLevel) {
    titlesReadText(titleList(kTitlesHero), kHeroes, "titles.def");
    struct Case {
        int article, adjective, origin, level;  // level counted from 0
        const char *prefix, *common, *originWord;
        int nameGender, attach;
    };
    // Indices count within one gender's block. In the fourth case the article "La" is female, the
    // third gender of Common, whose 12 titles make blocks of 4: 2 * 4 + 3 = 11, "Bolda". For
    // Mutant the blocks hold 2 and female is second: 1 * 2 + 1 = 3, "Changelina". In the fifth
    // case adjective 5 passes the block of 4 and leaves 5 - 4 = 1 for Veteran, "Elder".
    const Case cases[] = {
        {1, 2, 1, 13, "The", "", "", kTitleGenderMale, 0},           // level 14: no adjective
        {1, 2, 1, 14, "The", "Swift", "", kTitleGenderMale, 0},      // level 15: the adjective
        {1, 2, 1, 24, "The", "Swift", "Changeling", kTitleGenderMale, 0},  // level 25: the origin word
        {2, 3, 1, 30, "La", "Bolda", "Changelina", kTitleGenderFemale, 1},  // the female blocks
        {1, 5, 0, 30, "The", "Elder", "", kTitleGenderMale, 0},      // past the Common block: Veteran
        {1, 9, 5, 30, "The", "", "", kTitleGenderMale, 0},           // past both blocks: none
    };
    // The player is not reset between cases, so the empty origin word of the fifth case also
    // proves that "Changelina" from the fourth was cleared.
    for (const Case& c : cases) {
        choose(c.article, c.adjective, c.origin, c.level);
        EXPECT_STREQ(e->pl->titlePrefix, c.prefix) << c.level;
        EXPECT_STREQ(e->pl->commonTitle, c.common) << c.adjective << " at " << c.level;
        EXPECT_STREQ(e->pl->originTitle, c.originWord) << c.level;
        EXPECT_EQ(e->nameGender, c.nameGender);
        // titleNumber carries the article's attach flag: 1 for "La", 0 for "The".
        EXPECT_EQ(e->pl->titleNumber, c.attach);
        EXPECT_EQ(uint32_t(e->pl->titleColor1), 0x112233ffu);
    }
    *titleChoice() = TitleChoice{1, 0, 0, 0x112233ffu, 0};
    // The first colour is set and the second is 0, and both end up as 0.
    titleApplyChoice(e);
    EXPECT_EQ(e->pl->titleColor1, 0);  // both colours or none
    EXPECT_EQ(e->pl->titleColor2, 0);
}

TEST_F(Titles, IndicesFromSectionsThatFailedTheirChecksStayInBounds) {
    // Short lists everywhere: more articles than genders, a block larger than its titles.
    const char* broken = R"T(
Origin Base
{
    Titles "" "The" "Ye"
    ChooseList "" "The"
    Gender undefined
}
Origin Common
{
    Titles "" "Brave"
    ChooseList "" "Brave" "Swift" "Bold"
    ListGenders undefined
}
Origin Mutant
{
    Titles ""
    ChooseList "" "X" "Y" "Z"
}
)T";
    titlesReadText(titleList(kTitlesHero), broken, "titles.def");
    EXPECT_FALSE(g_errors.empty());
    // Set to undefined because that is the one gender Common lists here, and article 2 has no
    // Gender entry of its own: the list holds 1 for 3 titles.
    e->nameGender = kTitleGenderUndefined;
    // Level 40 is above both level limits seen in ChoicesByLevel, so an empty word below comes
    // from its index and not from a level that is too low.
    choose(2, 3, 2, 40);
    EXPECT_STREQ(e->pl->titlePrefix, "Ye");
    EXPECT_STREQ(e->pl->commonTitle, "");  // entry 3 of a two-title list
    EXPECT_STREQ(e->pl->originTitle, "");  // a section without blocks
    // Index 7 is outside the 3 articles, so "Ye" from the previous call remains. The adjective is
    // still applied in the same call: 1 lies inside the two titles and gives "Brave".
    choose(7, 1, 1, 40);  // an article past every list: the article stays
    EXPECT_STREQ(e->pl->titlePrefix, "Ye");
    EXPECT_STREQ(e->pl->commonTitle, "Brave");
}

TEST_F(Titles, TheListFollowsThePlayersSide) {
    struct Case {
        int type, progress, list;
    };
    // Progress 1 and 2 select lists of their own. With progress 0 or 3 a player of type 1 gets the
    // villain list.
    for (const Case& c : {Case{0, 0, kTitlesHero}, Case{1, 0, kTitlesVillain}, Case{0, 1, kTitlesRoreduzaroP},
                          Case{1, 2, kTitlesRoreduzaroL}, Case{1, 3, kTitlesVillain}}) {
        e->pl->playerType = c.type;
        e->pl->roreduzaroProgress = c.progress;
        EXPECT_EQ(titleListFor(e), titleList(c.list)) << c.type << "/" << c.progress;
    }
    EXPECT_EQ(titleListFor(nullptr), titleList(kTitlesHero));
}

TEST_F(Titles, NameChecks) {
    profanityResetForTests();
    // The table is case sensitive and receives the word in lower case, yet "Big-Zorbly" below has
    // to be caught, so the name check itself must allow for capitals.
    StashTable set = stashTableCreateWithStringKeys(8, kStashCreateCopyKeys | kStashCreateCaseSensitive, __FILE__, __LINE__);
    profanityAddWord(set, "zorbly");
    profanitySetWordSet(set);
    // Needed by the "The Veraviri" cases, which depend on "The" being an article of the hero list.
    titlesReadText(titleList(kTitlesHero), kHeroes, "titles.def");

    // flag is the second argument of both checks. validate is the result expected from
    // nameValidate, and limited the one from nameValidateLimited with a limit of 20.
    struct Case {
        const char* name;
        bool flag;
        int validate, limited;
    };
    // Kept in a named string because the table stores only its c_str() pointer, which has to stay
    // valid through the loop.
    const std::string long51(51, 'a');
    const Case cases[] = {
        {"Veraviri", false, 0, 0},
        {"Ve", false, 7, 7},
        {"", true, 7, 7},
        {long51.c_str(), false, 6, 6},
        {"Vera.Vi-ri", true, 1, 1},     // two punctuation marks
        {"Vera.Vi-ri", false, 0, 0},
        {"-", true, 7, 7},              // shorter than 3 is found first
        {" Veraviri", false, 1, 1},
        {"Veraviri ", false, 1, 1},
        {"Vera  viri", false, 1, 1},
        {"Zo\xc3\xab", false, 0, 5},     // three characters, one with a diaeresis
        {"The Veraviri", true, 0, 1},   // a Base article of the hero list and a blank
        {"The Veraviri", false, 0, 0},
        {"Big-Zorbly", false, 2, 2},    // a listed word between hyphens
        {"Zorblyish", false, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nameValidate(c.name, c.flag), c.validate) << "'" << c.name << "' " << c.flag;
        // Comparing with long51 compares the text and not the pointers, since one side is a
        // std::string.
        EXPECT_EQ(nameValidateLimited(c.name, c.flag, 20), c.name == long51 ? 6 : c.limited) << "'" << c.name << "'";
    }
    // The checker is detached from the table before the table is destroyed; otherwise it would
    // keep a handle to freed memory.
    profanitySetWordSet(nullptr);
    stashTableDestroy(set);
}

TEST(NameCharacters, AlphabetsAndFileNames) {
    // The terminating zero counts as an allowed character here, along with letters, digits, blank
    // and four punctuation marks.
    for (char32_t c : {U'a', U'Z', U'0', U' ', U'\'', U'-', U'.', U'?', U'\0'}) EXPECT_FALSE(nameCharIsInvalid(c));
    for (char32_t c : {U'_', U'!', U'\u00eb', U'\uac00'}) EXPECT_TRUE(nameCharIsInvalid(c));
    // U+AC00 and U+D7A3 are the first and last Hangul syllables, so U+D7A4 in the next loop is the
    // first code past the end. Digits and the blank pass in this alphabet, Latin letters do not.
    for (char32_t c : {U'\uac00', U'\ud7a3', U'\u1100', U'\u3130', U'7', U' '}) EXPECT_FALSE(nameCharIsInvalidHangul(c));
    for (char32_t c : {U'a', U'Z', U'\ud7a4'}) EXPECT_TRUE(nameCharIsInvalidHangul(c));

    struct Case {
        const char* name;
        bool illegal;
    };
    // A dot is refused at the start and when doubled inside the name; blanks and hyphens pass.
    for (const Case& c : {Case{"Veraviri", false}, Case{".hidden", true}, Case{"a*b", true}, Case{"a,b", true},
                          Case{"a:b", true}, Case{"a?b", true}, Case{"a\\b", true}, Case{"sub/name", true},
                          Case{"up..name", true}, Case{"Vera viri-2", false}})
        EXPECT_EQ(nameHasIllegalChars(c.name), c.illegal) << c.name;
    EXPECT_FALSE(nameHasIllegalChars(nullptr));
}

}  // namespace
