// Looking for group: the status table, the search the window sends (its fields in wire order),
// the results the map server sends back with their sort orders, and the player's hide flags
// with their dialog. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AtlasTex;
struct ComboBox;
struct LfgResult;
struct Packet;
struct UIEdit;

inline constexpr int kLfgStatusCount = 8;
inline constexpr int kLfgNoGroup = 128;
inline constexpr int kLfgLevelRanges = 9;
inline constexpr int kLfgLevelSpan = 9;
inline constexpr int kLfgNameBoxMax = 20;
inline constexpr int kHideFlagCount = 7;
inline constexpr int kHideAll = (1 << kHideFlagCount) - 1;

struct LfgStatus {
    int bits;
    const char* key;
    const char* titleKey;
    const char* icon;
    uint32_t colour;  // RGBA
};
extern const LfgStatus kLfgStatuses[kLfgStatusCount];
// The row of a status word (its lowest listed bit; 0: "NotSeeking").
const LfgStatus& lfgStatusFor(int bits);
extern const char* const kHideFlagKeys[kHideFlagCount];
extern const int kLfgLevelLower[kLfgLevelRanges];

// What the filter boxes hold: for each combo, whether its all entry is selected and the values
// of its other selected entries in list order.
struct LfgSearch {
    std::string name;
    bool allClasses = true;
    std::vector<int> classes;
    bool allOrigins = true;
    std::vector<int> origins;
    bool allMaps = true;
    std::vector<std::string> maps;
    bool allLevels = true;
    std::vector<int> levelLower;  // lower bounds of the selected ranges
    bool allStatuses = true;
    std::vector<int> statuses;    // status bits
};
void lfgSendSearchFields(Packet* packet, const LfgSearch& search);

// The window's filter boxes ("Archetype...", "Origin...", "Map...", "Level...", "LF..."), each
// led by its all entry and built on first use, and the name box.
enum LfgFilter { kLfgFilterClass, kLfgFilterOrigin, kLfgFilterMap, kLfgFilterLevel, kLfgFilterStatus, kLfgFilterCount };
ComboBox* lfgFilter(int which);
UIEdit* lfgNameBox();
// A class's label: the first three characters of its translated display name (the two Veraviri
// classes use "VeraviriSpider" and "VeraviriWidow"); an origin's the same of its name.
std::string lfgClassLabel(int classIndex);
std::string lfgOriginLabel(int originIndex);
// Their icons (null: none).
AtlasTex* lfgClassIcon(int classIndex);
AtlasTex* lfgOriginIcon(int originIndex);
// What the boxes and the name box hold.
LfgSearch lfgSearchFromFilters();
// "SearchString" and Enter in the name box: the search from the boxes; the selection clears.
void lfgSearchNow();
// The results' sort column (clicking a header sorts by it).
int lfgSortColumn();
void lfgSetSortColumn(int column);
// CLIENTINP_SEARCH with the fields into the client input packet.
void lfgSendSearch(const LfgSearch& search);

// The window that asked for the search last: 6 team, 115 league.
int lfgMode();
void lfgSetMode(int window);
// "li" in league mode, "i" in team mode, with the name as one argument.
void lfgInvite(const char* name);
// The selected result (-1 none; cleared with the results and by a search); Tell starts the chat
// input with "/tell %s, ", Invite runs lfgInvite; both false without a selection.
int lfgSelected();
void lfgSelect(int index);
// A result clicked: its row is selected and, when the player is on this map (found by name; the
// results carry no known database id), the entity becomes the target. Right-clicked: the same,
// then the entity's menu. The target named as a result selects that row.
void lfgPick(int index);
void lfgMenu(int index);
void lfgFollowTarget();
bool lfgTellSelected();
bool lfgInviteSelected();

void lfgClearResults();
// False (nothing kept) for a class or origin index outside its list.
bool lfgAddResult(const LfgResult& result);
void lfgSetMatchCount(int reported, bool truncated);
const std::vector<LfgResult>& lfgResults();
int lfgMatchCount();
// The count line's key: "NoLfgString", "OneMatchFound", "MatchesFoundTrunc", "MatchesFound".
const char* lfgCountKey();

enum LfgColumn { kLfgColStatus, kLfgColLevel, kLfgColClass, kLfgColOrigin, kLfgColName, kLfgColMap, kLfgColComment };
// Whether a sorts before b in the column.
bool lfgResultLess(int column, const LfgResult& a, const LfgResult& b);
void lfgSortResults(int column);

// The comment as the list shows it: listed words masked unless profanity is allowed.
std::string lfgShownComment(const char* comment);

int hideFlags();
void hideSetFlags(int word);  // stored, not sent
// "hideset" with the word.
void hideSendFlags(int word);
// The dialog of seven boxes filled from the flags; OK stores and sends them.
void hideOptionsOpen();

void lfgReset();
