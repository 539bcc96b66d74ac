// Escaping, encoding and decoding formatted text, and the profanity filter over a small word set
// and phrase list.
#include "font/smfutil.h"

#include "core/estring.h"
#include "core/stashtable.h"
#include "font/smf.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Runs an in-place estring function on a fresh copy of the input. Bytes go in and come out by
// length, not by terminator, so embedded NULs survive, and the result is copied out before the
// estring is destroyed.
std::string viaEString(void (*fn)(char**), const std::string& in) {
    char* s = nullptr;
    estrCreate(&s);
    estrAppendBytes(&s, in.data(), int(in.size()));
    fn(&s);
    std::string out(s, size_t(estrLength(&s)));
    estrDestroy(&s);
    return out;
}

// A lone space passes unchanged here; just the characters with a meaning in the markup, and the
// percent sign, turn into entities.
TEST(SmfText, EscapeForDisplay) {
    EXPECT_EQ(smfEscapeForDisplay("50% <b>"), "50&#37; &lt;b&gt;");
    EXPECT_EQ(smfEscapeForDisplay(""), "");
    EXPECT_EQ(smfEscapeForDisplay("a&b"), "a&amp;b");
}

// Within a run of spaces every second one becomes &nbsp;, so four spaces give space, &nbsp;,
// space, &nbsp;. An ampersand that already starts a known entity, in either case, is kept, while
// the bare one in "x & y" is escaped.
TEST(SmfText, EncodeSpacesTable) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a  b", "a &nbsp;b"},
        {"a   b", "a &nbsp; b"},
        {"a    b", "a &nbsp; &nbsp;b"},
        {"x & y", "x &amp; y"},
        {"&lt;kept", "&lt;kept"},
        {"&NBSP;kept", "&NBSP;kept"},
        {"50%", "50&#37;"},
        {"<b>", "&lt;b&gt;"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(smfEncodeSpaces(c.in), c.out) << c.in;
}

// Entity names match in any case and need their semicolon: "&lt" stays as it is, and so does an
// unknown name. Text made by a replacement is not decoded again, so "&amp;lt;" ends as "&lt;" and
// not as "<".
TEST(SmfText, DecodeEntitiesTable) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a&NBSP;b&Lt;c", "a b<c"},
        {"&amp;amp;", "&amp;"},  // one pass: decoding goes on after the inserted character
        {"&amp;lt;", "&lt;"},
        {"&gt;&#37;&amp;", ">%&"},
        {"&unknown; &", "&unknown; &"},
        {"&lt", "&lt"},
    };
    for (const Case& c : cases) EXPECT_EQ(viaEString(&smf_DecodeEntities, c.in), c.out) << c.in;
}

TEST(SmfText, DecodeOfEscapeGivesBackAnyBytes) {
    // A fixed seed makes a failing round repeatable.
    std::mt19937 rng(7);
    // The explicit length 19 takes the literal without its terminator; a NUL and a 0xff byte are
    // then added on purpose, giving 21 characters that are mostly pieces of entities.
    const std::string alphabet = std::string("&;<>% nbspltgamp#37", 19) + std::string(1, '\0') + "\xff";
    for (int round = 0; round < 2000; ++round) {
        std::string x;
        const int n = int(rng() % 24);
        // Three picks in four come from the entity alphabet, so near-entities such as "&lt" turn
        // up often; the fourth is an arbitrary byte.
        for (int i = 0; i < n; ++i) x += (rng() % 4) ? alphabet[rng() % alphabet.size()] : char(rng());
        ASSERT_EQ(smfDecodeEntities(smfEscapeForDisplay(x)), x);
    }
    EXPECT_EQ(smfDecodeEntities(smfEscapeForDisplay("<b>Vera</b>&")), "<b>Vera</b>&");
}

// With the last argument true the new text is escaped before it is stored, so "<" enters the block
// as "&lt;". Insert positions count in that stored, escaped text.
TEST(SmfText, SourceReplaceAndInsert) {
    SMFBlock* block = smfblock_Create();
    block->textChanged = false;
    smf_ReplaceSourceText(block, nullptr, true);
    EXPECT_TRUE(block->textChanged) << "a null text only marks the block changed";
    smf_ReplaceSourceText(block, "a<b", true);
    EXPECT_EQ(block->text, "a&lt;b");
    smf_InsertSourceText(block, 99, "!", false);
    EXPECT_EQ(block->text, "a&lt;b!") << "positions past the end are clamped";
    smf_InsertSourceText(block, -5, "%", true);
    EXPECT_EQ(block->text, "&#37;a&lt;b!");
    smf_InsertSourceText(block, 0, "", true);
    EXPECT_EQ(block->text, "&#37;a&lt;b!");
    // A null block must be accepted without a crash; there is no result to compare.
    smf_InsertSourceText(nullptr, 0, "x", true);
    smfblock_Destroy(block);

    char text[] = "a-b_c";
    // The replacement is done in place, which is why the text is a writable array and not a
    // literal.
    strReplaceChars(text, "-_", ' ');
    EXPECT_STREQ(text, "a b c");
}

// The filter keeps its word set and phrases outside the fixture, as shared state, so each test
// installs them afresh and detaches them afterwards.
class Profanity : public ::testing::Test {
protected:
    void SetUp() override {
        set_ = stashTableCreateWithStringKeys(16, kStashCreateCopyKeys, __FILE__, __LINE__);
        for (const char* w : {"grob", "snark", "darn"}) profanityAddWord(set_, w);
        profanitySetWordSet(set_);
        // This vector dies when SetUp returns, yet the tests match against its phrases later: they
        // hold only if profanitySetPhrases takes its own copy.
        const std::vector<std::string> phrases = {"zorp", "blurgle", "Fizz"};
        profanitySetPhrases(&phrases);
    }
    void TearDown() override {
        // The filter must let go of the set before the table is destroyed, or it would be left
        // with a dangling pointer.
        profanitySetWordSet(nullptr);
        profanitySetPhrases(nullptr);
        stashTableDestroy(set_);
    }
    StashTable set_ = nullptr;
};

// A word is bad when the whole of it is in the set, as written or after digits and signs are
// folded to letters: "5n4rk" folds to "snark". "grobs" and "gro" show that neither longer nor
// shorter words count, and "gr|b" folds to "grib", which is not in the set.
TEST_F(Profanity, WordsWrittenOrFolded) {
    struct Case {
        const char* word;
        bool bad;
    };
    const Case cases[] = {
        {"grob", true}, {"GROB", true}, {"gr0b", true}, {"$nark", true}, {"5n4rk", true},
        {"d@rn", true}, {"grobs", false}, {"gro", false}, {"", false}, {"gr|b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(profanityIsBadWord(int(strlen(c.word)), c.word), c.bad) << c.word;
    EXPECT_TRUE(profanityIsBadWord(4, "grobble")) << "only the first length bytes count";
    // Eight folded letters and the terminator that EXPECT_STREQ relies on.
    char folded[9];
    profanityFoldLeet("0123|@$7", 8, folded);
    EXPECT_STREQ(folded, "olzeiast");
    char word[] = "AbZ";
    // Source and destination may be the same buffer. The encoded bytes must hold no zero, since
    // the result serves as a string key in the set.
    profanityEncodeWord(word, word, 3);
    EXPECT_EQ(strlen(word), 3u) << "the stored form holds no terminator";
}

// With both sources detached every check has to find nothing and the censor has to leave its text
// alone, rather than fail on a null set.
TEST_F(Profanity, NoSetMeansNoBadWord) {
    profanitySetWordSet(nullptr);
    profanitySetPhrases(nullptr);
    EXPECT_FALSE(profanityIsBadWord(4, "grob"));
    EXPECT_EQ(profanityCheckText("zorp"), nullptr);
    char text[] = "grob";
    profanityCensor(text);
    EXPECT_STREQ(text, "grob");
}

// The pointer returned shows the list's own spelling, not the text's: "fizz" is reported as
// "Fizz". "zorp" with its 4 letters must equal the whole text, while "blurgle" with 7 is found
// anywhere in it.
TEST_F(Profanity, Phrases) {
    EXPECT_STREQ(profanityContainsBadWord("ZORP"), "zorp") << "short entries match a whole text in any case";
    EXPECT_EQ(profanityContainsBadWord("zorps"), nullptr) << "and never inside a longer one";
    EXPECT_EQ(profanityContainsBadWord("a zorp"), nullptr);
    EXPECT_STREQ(profanityContainsBadWord("xxBLURGLEyy"), "blurgle") << "longer entries match inside words";
    EXPECT_STREQ(profanityContainsBadWord("fizz"), "Fizz");
    EXPECT_STREQ(profanityCheckText("so BLURGLE"), "blurgle");
}

// Words are cut out at separators before the lookup, here a comma and an exclamation mark, and the
// answer is the token from the text, not the set's spelling.
TEST_F(Profanity, TokensAndSeparators) {
    EXPECT_STREQ(profanityFirstBadWord("hello,gr0b!"), "gr0b") << "reported as written";
    EXPECT_EQ(profanityFirstBadWord("hello there"), nullptr);
    // The text check does not split at newlines or tabs; the first-word check does.
    EXPECT_STREQ(profanityFirstBadWord("hi\tgrob"), "grob");
    EXPECT_EQ(profanityCheckText("hi\tgrob"), nullptr);
    EXPECT_STREQ(profanityCheckText("hi grob"), "grob");
}

// Each bad word is overwritten in place with one star per character, so the text keeps its length
// and its separators. In "</grob>" the slash belongs to the token, and "/grob" is not in the set.
TEST_F(Profanity, Censor) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"fine snark here", "fine ***** here"},
        {"<grob>x</grob>", "<****>x</grob>"},  // "/" is no separator
        {"ok-d4rn.", "ok-****."},
        {"--", "--"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        // The result is 0 whether or not something was masked, so callers cannot learn from it
        // that a word was found.
        EXPECT_EQ(profanityCensor(text.data()), 0);
        EXPECT_EQ(text, c.out) << c.in;
    }
    profanityCensor(nullptr);
}

// The censor's quick filter is built from the set: words added, removed or cleared after a
// check must count at the next check, in a set without case as in one with it.
TEST_F(Profanity, TheSetsChangesCountAtTheNextCheck) {
    // Censors a private copy, so each call is a new check against the set as it stands at that
    // moment.
    auto censored = [](const char* in) {
        std::string text = in;
        profanityCensor(text.data());
        return text;
    };
    // This check comes before the word is added so that a filter built from the old set is already
    // in place and has to be renewed.
    EXPECT_EQ(censored("a zorbly b"), "a zorbly b");
    profanityAddWord(set_, "zorbly");
    EXPECT_EQ(censored("a zorbly b"), "a ****** b");
    std::string key = "zorbly";
    // The set stores words in encoded form, so the key has to be encoded the same way before it
    // can be removed; the plain spelling would not be found.
    profanityEncodeWord(key.c_str(), key.data(), int(key.size()));
    ASSERT_TRUE(stashRemove(set_, key.c_str()));
    EXPECT_EQ(censored("a zorbly b"), "a zorbly b");

    // Cleared and refilled with as many other words: the old ones are gone.
    EXPECT_EQ(censored("grob snark darn"), "**** ***** ****");
    // Three words go out and three come in: a filter that compared just the number of entries
    // would miss the change.
    stashTableClear(set_);
    const std::string ninety(90, 'k');
    for (const char* w : {"q", "FranDLe", ninety.c_str()}) profanityAddWord(set_, w);
    EXPECT_EQ(censored("grob snark darn"), "grob snark darn");
    // A one-letter word counts, and "FranDLe" is matched whatever the case on either side.
    // "FR4NDL3" folds 4 to a and 3 to e, but "fran|dle" folds to "franidle" and stays.
    EXPECT_EQ(censored("Q fran|dle frandle FR4NDL3 fr@ndle"), "* fran|dle ******* ******* *******");
    // The 90-letter word matches in the other case, while one letter more makes it a different
    // word that must stay whole.
    const std::string longWord(90, 'K'), longer(91, 'k');
    EXPECT_EQ(censored((longWord + " " + longer).c_str()), std::string(90, '*') + " " + longer)
        << "a word longer than the stack buffer";
}

// A set handed over anew replaces the old one at once, even at the same address.
TEST_F(Profanity, ANewSetReplacesTheOld) {
    // Unlike the fixture's set, this one is case-sensitive, so the switch also changes the kind of
    // table the filter reads.
    StashTable other = stashTableCreateWithStringKeys(16, kStashCreateCopyKeys | kStashCreateCaseSensitive,
                                                      __FILE__, __LINE__);
    profanityAddWord(other, "veraviri");
    profanitySetWordSet(other);
    char text[] = "grob veraviri";
    profanityCensor(text);
    EXPECT_STREQ(text, "grob ********");
    // The fixture's set goes back in before the other table is destroyed, so the filter does not
    // point at a freed table.
    profanitySetWordSet(set_);
    stashTableDestroy(other);
    char again[] = "grob veraviri";
    profanityCensor(again);
    EXPECT_STREQ(again, "**** veraviri");
}

}  // namespace
