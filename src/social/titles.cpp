// Player titles: the title lists, applying a choice, and the name checks.
#include "social/titles.h"
#include "core/standin.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "core/language/locale.h"
#include "core/nocase.h"
#include "core/staticdefine.h"
#include "core/stringutil.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "file/conprint.h"
#include "file/file.h"
#include "font/smfutil.h"
#include "social/socialhooks.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

// Holds the title lists, writes a player's chosen titles into the entity and checks character
// names. titlesLoad parses one file into each list, and titleListFor picks the list for a player.
// Callers set the shared choice through titleChoice; titleApplyChoice reads it with the picked
// list and fills the title fields. The name checks stand apart from this, except that
// nameStartsWithBaseTitle reads the hero list and finds nothing until that is loaded. A badly
// sized section is reported but stays in its list, so reads by a chosen index are bounds-checked.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStringList = TOK_FIXEDSTRING | INDIRECT | EARRAY;
constexpr uint32_t kIntList = TOK_INT | EARRAY;

const StaticDefine ParseTitleGender[] = {
    staticDefineIntRows(),
    staticDefineInt("undefined", kTitleGenderUndefined),
    staticDefineInt("neuter", kTitleGenderNeuter),
    staticDefineInt("male", kTitleGenderMale),
    staticDefineInt("female", kTitleGenderFemale),
    staticDefineEnd(),
};

const StaticDefine ParseTitleNoYes[] = {
    staticDefineIntRows(), staticDefineInt("No", 0), staticDefineInt("Yes", 1), staticDefineEnd(),
};

// Position matters: titlesLoad reads file i into g_lists[i], and titleListFor indexes g_lists by
// the kTitles constants, so this order has to follow theirs.
const char* const kTitleFiles[kTitleListCount] = {"titles.def", "v_titles.def", "p_titles.def", "l_titles.def"};
TitleList g_lists[kTitleListCount];
TitleChoice g_choice;

int count(const char* const* list) { return eaSize(&list); }
int count(const int* list) { return eaSize(&list); }

bool isBase(const TitleSection* s) { return s->name && nocase::equal(s->name, "Base"); }
bool named(const TitleSection* s, const char* name) { return s->name && name && nocase::equal(s->name, name); }

// An entry of a list, or null past its end: indices come from the player and from sections
// that may have failed their checks.
const char* entry(const char* const* list, int index) {
    return index >= 0 && index < count(list) ? list[index] : nullptr;
}
// Leaves *out alone when the index is outside the list, so the caller's earlier value survives.
bool entry(const int* list, int index, int* out) {
    if (index < 0 || index >= count(list)) return false;
    *out = list[index];
    return true;
}

// The result always ends in a zero. A null text empties out, which titleApplyChoice uses to clear
// a title. size must be at least 1, or size - 1 wraps round.
void copyCut(char* out, size_t size, const char* text, size_t maxChars) {
    const size_t n = std::min({std::strlen(text ? text : ""), maxChars, size - 1});
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
}

// The word at index of the section's block for gender, when the section has such a block and the
// index lies inside it. *blockSize gets the block size of the first matching block (0: none).
const char* blockWord(const TitleSection* s, int gender, int index, int* blockSize) {
    *blockSize = 0;
    const int blocks = count(s->listGenders);
    if (blocks <= 0) return nullptr;
    // Words lie in equal blocks, one for each entry of listGenders. With 12 entries in chooseList
    // and 3 genders, d is 4, and index 1 of the third block (k = 2) is titles[1 + 2 * 4], entry 9.
    const int d = count(s->chooseList) / blocks;
    for (int k = 0; k < blocks; ++k) {
        if (s->listGenders[k] != gender) continue;
        *blockSize = d;
        // An index of d or more would read the next gender's words.
        return index < d ? entry(s->titles, index + k * d) : nullptr;
    }
    return nullptr;
}

// A Base section has parallel lists indexed by the article; other sections are split into gender
// blocks, so their length must divide evenly.
void checkSection(const TitleSection* s, const char* path) {
    const int titles = count(s->titles);
    if (isBase(s)) {
        if (count(s->chooseList) != titles || count(s->attachArticle) != titles || count(s->gender) != titles)
            ErrorFilenamef(path, "Base section fields do not match in size");
        return;
    }
    const int genders = count(s->listGenders);
    // The test for 0 genders has to stand before the remainder, which would otherwise divide by
    // zero.
    if (count(s->chooseList) != titles || genders == 0 || titles % genders != 0)
        ErrorFilenamef(path, "The length of all the ChooseLists and Titles have to match, and be a multiple of ListGenders");
}

bool isPunctuation(unsigned char c) { return c == '\'' || c == '-' || c == '.' || c == '?'; }

// The punctuation rule: more than one of ' - . ?, or the name is one of them alone.
bool punctuationFault(const char* name) {
    int marks = 0;
    for (const char* p = name; *p; ++p) marks += isPunctuation(static_cast<unsigned char>(*p));
    // "Night-Owl" has one mark and passes, "J.-P" has two and fails, and "?" alone fails by the
    // second half.
    return marks > 1 || (name[0] && !name[1] && isPunctuation(static_cast<unsigned char>(name[0])));
}

bool blankFault(const char* name) {
    const size_t n = std::strlen(name);
    // Testing n first keeps name[n - 1] from reading before an empty name.
    if (n && (name[0] == ' ' || name[n - 1] == ' ')) return true;
    return std::strstr(name, "  ") != nullptr;
}

bool nameByteAllowed(unsigned char c) {
    return c == ' ' || isPunctuation(c) || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// Rows tie a word in the file to a field by offset and type, so a change to a field of
// TitleSection needs its row changed too.
const ParseTableRow ParseTitleSection[] = {
    {"Name", kString | STRUCTPARAM, offsetof(TitleSection, name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Titles", kStringList, offsetof(TitleSection, titles), 0, nullptr, 0},
    {"ChooseList", kStringList, offsetof(TitleSection, chooseList), 0, nullptr, 0},
    {"Gender", kIntList, offsetof(TitleSection, gender), 0, ParseTitleGender, 0},
    {"AttachArticle", kIntList, offsetof(TitleSection, attachArticle), 0, ParseTitleNoYes, 0},
    {"ListGenders", kIntList, offsetof(TitleSection, listGenders), 0, ParseTitleGender, 0},
    {"AdjectiveGenders", kIntList, offsetof(TitleSection, adjectiveGenders), 0, ParseTitleGender, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Base, Common and Veteran sections are all written as "Origin" blocks; their Name tells them
// apart.
const ParseTableRow ParseTitleList[] = {
    {"Origin", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(TitleList, sections), sizeof(TitleSection),
     ParseTitleSection, 0},
    {},
};

TitleList* titleList(int id) { return id >= 0 && id < kTitleListCount ? &g_lists[id] : nullptr; }

const TitleList* titleListFor(const Entity* e) {
    const EntPlayer* pl = e ? e->pl : nullptr;
    // Without a player the hero list serves, so the result is never null.
    if (!pl) return &g_lists[kTitlesHero];
    // Progress 1 or 2 is tested before playerType, so such a player gets a Roreduzaro list instead
    // of the hero or villain one.
    if (pl->roreduzaroProgress == 1 || pl->roreduzaroProgress == 2)
        return &g_lists[pl->playerType == 1 ? kTitlesRoreduzaroL : kTitlesRoreduzaroP];
    return &g_lists[pl->playerType == 1 ? kTitlesVillain : kTitlesHero];
}

bool titlesReadText(TitleList* list, const char* text, const char* path) {
    if (!list || !text) return false;
    const bool parsed = ParserReadText(text, ParseTitleList, list);
    // Runs after a failed parse too, since sections read up to then can still be in the list.
    for (int i = 0; i < eaSize(&list->sections); ++i) checkSection(list->sections[i], path);
    return parsed;
}

void titlesLoadFile(TitleList* list, const char* path) {
    char* text = static_cast<char*>(fileAlloc(path, nullptr));
    if (!text) {
        conPrintf("Unable to load %s\n", path);
        return;
    }
    if (!titlesReadText(list, text, path)) conPrintf("Error loading %s\n", path);
    free(text);
}

void titlesLoad() {
    const std::string folder = std::string("/texts/") + locGetName(locGetRegistryLocale()) + "/";
    for (int i = 0; i < kTitleListCount; ++i) titlesLoadFile(&g_lists[i], (folder + kTitleFiles[i]).c_str());
}

void titlesFree(TitleList* list) {
    if (list) StructClearFields(ParseTitleList, list);
}

void titlesResetForTests() {
    for (TitleList& l : g_lists) titlesFree(&l);
    g_choice = TitleChoice{};
}

TitleChoice* titleChoice() { return &g_choice; }

// The order matters: the article step may change the name's gender, and the adjective and origin
// words are picked by gender afterwards. Without a player nothing changes and the result is null.
EntPlayer* titleApplyChoice(Entity* e) {
    EntPlayer* pl = e ? e->pl : nullptr;
    if (!pl) return nullptr;
    const TitleList* list = titleListFor(e);
    const int sections = eaSize(&list->sections);
    const TitleChoice& c = g_choice;

    int adjectiveGender = -1;  // none
    for (int i = 0; i < sections; ++i) {
        const TitleSection* s = list->sections[i];
        // An article outside the section skips it, so the prefix, number and gender keep their
        // values.
        if (!isBase(s) || c.article < 0 || c.article >= count(s->titles)) continue;
        entry(s->attachArticle, c.article, &pl->titleNumber);
        entry(s->gender, c.article, &e->nameGender);
        if (!entry(s->adjectiveGenders, c.article, &adjectiveGender)) adjectiveGender = -1;
        copyCut(pl->titlePrefix, sizeof pl->titlePrefix, entry(s->titles, c.article), kTitleArticleChars);
    }
    // The article's own adjective gender wins; without one the name's gender decides, which may
    // just have been set above.
    const int gender = adjectiveGender >= 0 ? adjectiveGender : e->nameGender;
    const SocialCharacterHooks& characters = socialCharacterHooks();
    const int level = VTR_CALL_HOOK(characters, level, e);

    if (level < 14 || c.adjective < 1) {
        pl->commonTitle[0] = 0;
    } else {
        const char* word = nullptr;
        bool leave = false;
        int common = 0;
        // Searched from the end, so the last Common section with a block for this gender decides.
        // common stays 0 when there is none, and the Veteran search is then skipped.
        for (int i = sections - 1; i >= 0 && !word; --i) {
            if (named(list->sections[i], "Common")) word = blockWord(list->sections[i], gender, c.adjective, &common);
            if (common) break;
        }
        if (!word && common) {
            // The choice runs on from the Common block into the Veteran one. With 10 Common
            // entries, choice 12 is Veteran entry 2, and choice 10 is entry 0, which leaves the
            // title as it stands.
            const int rest = c.adjective - common;
            int veteran = 0;
            for (int i = sections - 1; i >= 0 && !word; --i) {
                if (!named(list->sections[i], "Veteran")) continue;
                const char* w = blockWord(list->sections[i], gender, rest, &veteran);
                if (!veteran) continue;
                if (rest > 0) word = w;
                else leave = true;  // entry 0 of a Veteran block: the server's update decides
                break;
            }
        }
        // A choice past both blocks has a null word, which clears the title.
        if (!leave) copyCut(pl->commonTitle, sizeof pl->commonTitle, word, kTitleWordChars);
    }

    const char* originName = VTR_CALL_HOOK(characters, originName, e);
    if (level < 24 || c.origin < 1 || !originName) {
        pl->originTitle[0] = 0;
    } else {
        const char* word = nullptr;
        int size = 0;
        // size ends the search, not word: the first matching block from the end counts even if the
        // choice lies outside it, and the title is then cleared.
        for (int i = sections - 1; i >= 0 && !size; --i)
            if (named(list->sections[i], originName)) word = blockWord(list->sections[i], gender, c.origin, &size);
        copyCut(pl->originTitle, sizeof pl->originTitle, word, kTitleWordChars);
    }

    // The colours count as a pair: if either is 0, both are stored as 0.
    const bool colours = c.colour1 && c.colour2;
    pl->titleColor1 = colours ? int32_t(c.colour1) : 0;
    pl->titleColor2 = colours ? int32_t(c.colour2) : 0;
    return pl;
}

int nameValidate(const char* name, bool checkPunctuation) {
    if (!name || !*name) return kNameTooShort;
    // Length counts UTF-8 characters, not bytes, and is tested before form, so a name that fails
    // on both reports its length.
    const int chars = utf8StrLen(name);
    if (chars > kNameMaxChars) return kNameTooLong;
    if (chars < 3) return kNameTooShort;
    if (checkPunctuation && punctuationFault(name)) return kNameBadForm;
    if (blankFault(name)) return kNameBadForm;
    return profanityCheckText(name) ? kNameProfane : kNameOk;
}

int nameValidateLimited(const char* name, bool checkTitlesAndPunctuation, int maxChars) {
    if (!name) return kNameTooShort;
    bool foreign = false;
    // Noted here but reported after length and form, whose results come first. Bytes of a
    // multi-byte character are all above 127 and so fail nameByteAllowed.
    for (const char* p = name; *p; ++p) foreign = foreign || !nameByteAllowed(static_cast<unsigned char>(*p));
    const int chars = utf8StrLen(name);
    if (chars > maxChars) return kNameTooLong;
    if (chars < 3) return kNameTooShort;
    if (checkTitlesAndPunctuation && (nameStartsWithBaseTitle(name) || punctuationFault(name))) return kNameBadForm;
    if (blankFault(name)) return kNameBadForm;
    if (foreign) return kNameBadCharacter;
    std::string copy(name);
    static constexpr const char* kSeparators = "-_?.,! ";
    size_t start = 0;
    // Tests the runs between separators as single words: "ab-cd" gives 0 to 2, then 3 to 5.
    // Neighbouring separators give an empty run, which is skipped. After a separator at the very
    // end, start equals the size and the loop leaves by the break.
    while (start <= copy.size()) {
        const size_t end = copy.find_first_of(kSeparators, start);
        const size_t stop = end == std::string::npos ? copy.size() : end;
        if (stop > start && profanityIsBadWord(int(stop - start), copy.c_str() + start)) return kNameProfane;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return kNameOk;
}

bool nameStartsWithBaseTitle(const char* name) {
    if (!name) return false;
    const TitleList& heroes = g_lists[kTitlesHero];
    for (int i = 0; i < eaSize(&heroes.sections); ++i) {
        const TitleSection* s = heroes.sections[i];
        if (!isBase(s)) continue;
        for (int t = 0; t < count(s->titles); ++t) {
            const char* word = s->titles[t];
            const size_t n = word ? std::strlen(word) : 0;
            // The space makes it a whole word: with the title "The", "The Owl" matches and
            // "Theron" does not. name[n] stays inside the string, since n matching characters
            // cannot include its terminator.
            if (n && nocase::compareN(name, word, n) == 0 && name[n] == ' ') return true;
        }
    }
    return false;
}

// Accepts the same set as nameByteAllowed, plus zero; a change to one alone makes the two
// disagree.
bool nameCharIsInvalid(char32_t c) {
    if (c == 0 || c == ' ' || c == '\'' || c == '-' || c == '.' || c == '?') return false;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return false;
    return true;
}

bool nameCharIsInvalidHangul(char32_t c) {
    if (c == 0 || c == ' ' || c == '\'' || c == '-' || c == '.' || c == '?') return false;
    if (c >= '0' && c <= '9') return false;
    // These are the Unicode blocks for Hangul syllables, Jamo and compatibility Jamo. Latin
    // letters are invalid here, unlike in nameCharIsInvalid.
    if ((c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F)) return false;
    return true;
}

bool nameHasIllegalChars(const char* text) {
    if (!text) return false;
    // A leading full stop is enough to refuse the name; later ones pass singly, so "a.b" is
    // accepted and "a..b" is not.
    if (text[0] == '.') return true;
    // "/" and ".." besides the reserved characters: the name must not reach another folder.
    return std::strpbrk(text, "*,:?\\/") != nullptr || std::strstr(text, "..") != nullptr;
}
