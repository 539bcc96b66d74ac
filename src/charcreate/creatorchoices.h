// The new creator's first three steps: the world and the origin, the optional playstyle that
// narrows the archetype list, and the archetype with its pictures and rating bars. Leaving the
// archetype step makes the player's character anew for the chosen class and origin.
#pragma once
#include <cstddef>
#include <vector>

struct CharacterClass;
struct CharacterOrigin;
struct SelectionEntry;

inline constexpr int kPlaystyleCount = 6;
inline constexpr int kRatingBars = 6;
inline constexpr int kArchetypeRows = 7;

// The archetype table: one line a class, "name playstyles ratings picture [?]", for instance
// "Class_Name 1,4 8,8,2,5,8,5 name" (playstyles "-" for none, picture "-" for none, "?" when
// the ratings are shown as "?"); "#" starts a comment. Read on first use; malformed lines are
// reported against the path and left out (false then). A class not in it is in no playstyle and
// takes the first ratings row.
inline constexpr const char* kArchetypeTablePath = "menu/archetypes.txt";
bool archetypeTableRead(const char* text, const char* path);
size_t archetypeTableSize();

SelectionEntry* playstyleEntries();
// The classes of each playstyle, in class-definition order (built on first use).
const std::vector<const CharacterClass*>& playstyleBucket(int id);
void playstyleBucketsBuild();
// Whether a class only some players may take ("Ruzirare", "VeraviriSoldier", "VeraviriWidow").
bool classIsEpic(const CharacterClass* cls);
// The archetype list for the chosen playstyle and world; rebuilt only when either changed.
const std::vector<SelectionEntry*>& archetypeList();
void archetypeListBuild();
// A class's six ratings (0..10); false when its numbers show "?".
bool archetypeRatings(const CharacterClass* cls, int out[kRatingBars]);
struct RatingBar {
    float value, target, step;
};
RatingBar* archetypeRatingBars();
// New targets for the chosen class; then one frame of movement (true while any bar moved).
void archetypeRatingTargets(const CharacterClass* cls);
bool archetypeRatingStep();
// The archetype's scroll offset (0 or below) and its limits for this many rows.
float& archetypeScroll();

// The world and origin list.
const std::vector<SelectionEntry*>& originList();
SelectionEntry* worldEntries();
void worldChoose(int world);
void originChooseByName(const char* name);

// The steps' leave actions.
void archetypeLeave();
void originLeave();
// The screens.
void originMenu();
void playstyleMenu();
void archetypeMenu();

// The steps' own reset parts, and their checks and actions in the step table.
void creatorChoicesInstall();
void creatorChoicesResetForTests();
