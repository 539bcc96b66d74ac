// Player titles and the checks of player-chosen names: the four title lists of the current
// language (sections of article, adjective and origin words in gender blocks), the choice turned
// into the player's title fields, and the name rules (length, blanks, punctuation, alphabet,
// profanity).
#pragma once

#include <cstdint>

#include "file/parsetable.h"

struct Entity;
struct EntPlayer;

enum TitleGender : int { kTitleGenderUndefined = 0, kTitleGenderNeuter = 1, kTitleGenderMale = 2, kTitleGenderFemale = 3 };

struct TitleSection {
    const char* name;  // "Base", "Common", "Veteran" or an origin's name
    const char** titles;
    const char** chooseList;
    int* gender;            // Base: the gender each article gives the name
    int* attachArticle;     // Base: 1 when the article is written against the next word
    int* listGenders;       // the others: the gender of each block
    int* adjectiveGenders;  // Base, optional: the gender adjectives take after each article
};

struct TitleList {
    TitleSection** sections;
};

extern const ParseTableRow ParseTitleSection[];
extern const ParseTableRow ParseTitleList[];

enum TitleListId : int { kTitlesHero = 0, kTitlesVillain, kTitlesRoreduzaroP, kTitlesRoreduzaroL, kTitleListCount };
inline constexpr int kTitleArticleChars = 9;
inline constexpr int kTitleWordChars = 31;

TitleList* titleList(int id);
// The list that applies to the player (the hero list without one).
const TitleList* titleListFor(const Entity* e);

// Parses the text of a title file into list (adding to it) and checks every section, reporting
// problems against path. False when the text did not parse (what did parse is kept).
bool titlesReadText(TitleList* list, const char* text, const char* path);
// One file: "Unable to load %s\n" when it cannot be read, "Error loading %s\n" when it does not
// parse.
void titlesLoadFile(TitleList* list, const char* path);
// The four files of the current language.
void titlesLoad();
void titlesFree(TitleList* list);
void titlesResetForTests();

// The choice the title select window holds: article, adjective and origin indices, two colours.
struct TitleChoice {
    int article = 0, adjective = 0, origin = 0;
    uint32_t colour1 = 0, colour2 = 0;
};
TitleChoice* titleChoice();
// The player's title fields from the choice over the player's list; null without a player record.
EntPlayer* titleApplyChoice(Entity* e);

// Result codes of the name checks.
enum NameResult : int {
    kNameOk = 0,
    kNameBadForm = 1,
    kNameProfane = 2,
    kNameBadCharacter = 5,
    kNameTooLong = 6,
    kNameTooShort = 7,
};
inline constexpr int kNameMaxChars = 50;

int nameValidate(const char* name, bool checkPunctuation);
int nameValidateLimited(const char* name, bool checkTitlesAndPunctuation, int maxChars);
bool nameStartsWithBaseTitle(const char* name);
bool nameCharIsInvalid(char32_t c);
bool nameCharIsInvalidHangul(char32_t c);
// A name used as a file name: true when it could leave its folder or is no plain name.
bool nameHasIllegalChars(const char* text);
