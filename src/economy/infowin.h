// The info window (21): one subject at a time (a power, an enhancement, a recipe, a salvage item,
// a player or a critter), its header lines and its pages. Every other window fills it through the
// setters below; for players and critters the map server sends the pages later (reply 92), and
// its blocks are read here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AtlasTex;
struct BasePower;
struct Character;
struct DetailRecipe;
struct Entity;
struct Packet;
struct Power;
struct Salvage;

inline constexpr int kInfoWindow = 21;
inline constexpr int kInfoBadgeWords = 263;      // bit n: badge index n owned
inline constexpr int kInfoAlignmentValues = 28;  // read by the game protocol
inline constexpr int kInfoMaxDrops = 1024;       // a critter's salvage drops kept
inline constexpr int kInfoMaxPages = 64;         // statistics pages kept
inline constexpr int kInfoDaysAbove = 172800;    // a longer time left is shown in whole days

enum InfoLiteral : int { kInfoLiteralName = 1, kInfoLiteralTitle = 2, kInfoLiteralSecond = 4 };

struct InfoPage {
    std::string name;
    std::string text;
    uint32_t id = 0;  // stable while the page lives: its tab's data
};

struct InfoState {
    AtlasTex* headerIcon = nullptr;
    const BasePower* enhancement = nullptr;
    int enhancementLevel = 0;  // zero-based
    int enhancementCombines = 0;
    const BasePower* powerDefinition = nullptr;  // the power whose numbers the "power_info" page shows
    int powerSet = -1;  // the owned power shown, in the current build
    int power = -1;
    const Power* ownedPower = nullptr;  // the power those indices held
    const DetailRecipe* recipe = nullptr;
    std::string name;    // raw; translated when drawn unless literal
    std::string title;   // translated on entry unless literal
    std::string second;  // likewise
    int literal = 0;     // InfoLiteral bits
    std::string description;
    bool framedPortrait = false;
    Entity* entity = nullptr;
    int entitySlot = 0;
    uint32_t entityRef = 0;  // players: database id with the top bit set; else the unique id
    std::vector<InfoPage> pages;
    int selectedPage = -1;
    float headerHeight = 75;
    // A critter's drops, sorted; the indices into it of the useless and useful entries, the
    // recipes each useful one serves (one list) and each useful entry's range in that list.
    std::vector<const Salvage*> drops;
    std::vector<int> useless;
    std::vector<int> useful;
    std::vector<const DetailRecipe*> dropRecipes;
    std::vector<int> dropRecipeStart;  // per useful entry; the end is the next start
    uint32_t badges[kInfoBadgeWords] = {};
};

// A badge as the badge page shows it: its category, and its icon and name key for each side.
struct InfoBadge {
    int category;
    const char* icon;
    const char* villainIcon;
    const char* name;
    const char* villainName;
};

// What the info window needs of the subsystems above. Each member does nothing until installed.
struct InfoHooks {
    // The entity's portrait (its own, or one made from its costume). Neutral: none.
    AtlasTex* (*portrait)(Entity* e) = nullptr;
    // Shows the base detail standing at a critter's position; true when one did. Neutral: false.
    bool (*showBaseDetailAt)(Entity* e) = nullptr;
    // The current workshop's recipes that use a salvage item, at most max. Neutral: none.
    int (*workshopRecipesUsing)(const Salvage* s, const DetailRecipe** out, int max) = nullptr;
    // The recipes a salvage item serves by name (the salvage-to-recipes table). Neutral: none.
    int (*recipesForSalvage)(const char* salvageName, const DetailRecipe** out, int max) = nullptr;
    // The player's character (for owned powers). Neutral: none.
    Character* (*playerCharacter)() = nullptr;
    // The power-numbers page of a power (the HUD's panel text, evaluated for the player's
    // character) in the box given in pixels. Neutral: nothing drawn.
    void (*powerNumbers)(const BasePower* power, const Power* owned, float x, float y, float z, float width,
                         float height) = nullptr;
    // The badge of an index, when a definition has it. Neutral: none.
    bool (*badge)(int index, InfoBadge* out) = nullptr;
    // The message key of a badge category for a side. Neutral: none.
    const char* (*badgeCategoryText)(int category, bool villain) = nullptr;
    // The contact window's alignment standing block of an entity at (x, *y), across width; moves
    // *y below itself. Neutral: an empty block (nothing drawn, *y unchanged).
    void (*alignmentStanding)(Entity* e, float x, float* y, float z, float width, float scale) = nullptr;
};
void infoSetHooks(const InfoHooks& hooks);
const InfoHooks& infoHooks();

const InfoState& infoState();
// The drawing's own access: it lays the header out and follows the tab strip's selection.
InfoState& infoDrawState();

void info_Clear();
// Stores the name raw and translates the title and second line unless their literal bits are set.
void infoSetHeader(AtlasTex* icon, const char* titleKey, const char* name, const char* secondKey);
void info_Power(const BasePower* definition, bool useTargetHelp);
// The owned power at those indices of the current build; false (nothing shown) when there is none.
bool powerInfoText(Character* c, int setIndex, int powerIndex, uint32_t now);
void info_Boost(const BasePower* definition, int combines, bool tray, int level);
// The enhancements an owned power accepts, and the sets active in it with their bonuses.
void info_PowerEnhancements(const Power* power);
void info_Recipe(const DetailRecipe* recipe);
void info_Salvage(const Salvage* salvage);
void info_Entity(Entity* e, int tab);
void info_AddPage(const char* name, const char* text, bool select);
// Replaces the page of that name; select -1 keeps the selection the old page had.
void info_SetStatsText(int select, const char* name, const char* text);

// Reply 92's blocks: the player's owned-badge bits, and a critter's drops. Each reads exactly its
// block and answers false when the packet ran out.
bool infoReceivePlayer(Packet* packet);
bool infoReceiveSalvageDrops(Packet* packet);
void infoNotFound();

// A time left: a duration up to kInfoDaysAbove seconds, whole days above.
std::string infoTimeLeftText(int seconds);
// The preferred-alignment message key from the 28 alignment values.
const char* infoPreferredAlignment(const int values[kInfoAlignmentValues], bool villainSide);
// The alignment page's table as formatted text.
std::string infoAlignmentTable(const int values[kInfoAlignmentValues], uint32_t now, bool villainSide);
// Which page kind a page text asks for: 0 text, 1 badges, 2 alignment, 3 salvage drops, 4 power numbers.
int infoPageKind(const char* text);

// Changes whenever the pages change (added, replaced, cleared): the window's tab strip follows it.
uint32_t infoPagesGeneration();
// Changes only when the whole page list is thrown away (a new subject): the strip is built again.
uint32_t infoPagesReplaced();

// ---- Drawing (infodraw.cpp)

// A page replaced by name leaves the tab strip by that name; 1 when its tab was the current one.
int infoTabsRemovePage(const char* name);

// Window 21's draw function.
int infoWindow();

// Where the header icon goes, in units from the window's top-left corner: scaled so its larger
// side is 64 units (framed portrait) or 49, centred in the 80-unit column and in the band.
struct InfoIconPlace {
    float x, y, scale;  // scale: times the window scale
};
InfoIconPlace infoHeaderIconPlace(float iconWidth, float iconHeight, bool framed, float headerHeight);
// A name wider than width is split at the first space at or after its middle; false (nothing
// split) when it fits or has no such space. width(text) measures at the drawing scale.
bool infoSplitName(const std::string& name, float maxWidth, float (*width)(const char* text), std::string* first,
                   std::string* second);
// The owned badges (bit set, a definition known) and the categories 1..15 that hold one (bit n).
int infoCountBadges(const uint32_t words[kInfoBadgeWords], uint32_t* categories);
// A badge icon's hover zoom one frame on (ticks of game time): up 0.1 a tick to 1 while hovered,
// else down by the same; below 0.5 the entry is dropped (the answer is then below 0.5).
float infoBadgeZoomStep(float zoom, bool hovered, float ticks);
inline constexpr float kInfoBadgeZoomMin = 0.5f;

// The info panel the respecification and slotting screens embed: its box eases to its place for
// the screen mode (0: 850, 617, 330 x 195; otherwise 822, 593, 330 x 215).
struct InfoPanelBox {
    float x, y, width, height, scale;
};
// One value moved toward its target by (20 + 0.2 x distance) x ticks, never past it.
float infoPanelEase(float value, float target, float ticks);
void infoDrawEmbedded(int screenMode);
const InfoPanelBox& infoEmbeddedBox();

// Drawing state (text views, blocks, zooms) freed; for tests.
void infoDrawResetForTests();
