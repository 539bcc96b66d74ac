// The supergroup window's roster: one row per listed member in nine sortable columns, rebuilt
// when the supergroup update flags it, its selection kept across rebuilds by database id and in
// step with the current target.
#pragma once

#include <cstdint>
#include <string>

struct Entity;
struct SupergroupStats;
struct UIListView;
struct UIBox;

inline constexpr int kSgRosterTooltipRows = 150;
inline constexpr int kSgRosterHeaderMinWidth = 710;
inline constexpr int kSgHiddenRank = 6;
inline constexpr int64_t kSgDaySeconds = 86400;

enum SgRosterColumn {
    kSgColLevel, kSgColArch, kSgColOrigin, kSgColName, kSgColZone, kSgColTitle, kSgColLastOnline,
    kSgColDateJoined, kSgColPrestige, kSgColCount
};

// The list view with its columns, made on the first call.
UIListView* sgRosterInit();
UIListView* sgRosterList();  // null before the first sgRosterInit
// Remembers the selected member's id, flags a rebuild and empties the items.
void sgWindowResetList();
// The rebuild when flagged: every member of the player's roster but rank 6, the remembered
// member selected, sorted by the current column.
void sgRosterRebuild();
void sgRosterSortBy(int column, bool descending);

// The entity's roster entry of that id, or null.
const SupergroupStats* sgRosterFind(const Entity* e, int dbId);
// The rank the entity's supergroup gives the id; 0 without a supergroup or for an absent id.
int sgMemberRank(const Entity* e, int dbId);

// Whole days from then to now, in signed 64 bits (negative when then lies ahead).
int64_t sgWholeDaysSince(int64_t then, int64_t now);
// The nine comparisons (ties by name, without case); they read the clock for last online.
int sgRosterCompare(int column, const SupergroupStats* a, const SupergroupStats* b, int64_t now);

// The cell texts of a row; now is the server-adjusted seconds since 2000.
std::string sgRosterCellText(int column, const SupergroupStats* member, int64_t now);
uint32_t sgRosterRowColour(const SupergroupStats* member, bool selected);
const char* sgRankIcon(int rank);  // null: no icon

// After the roster is drawn: the click targets the member, the selection follows the target,
// the own row is never selected, and a right click on the selected row opens its menu.
void sgRosterSelection();
// The member the list shows selected, or null.
const SupergroupStats* sgRosterSelected();
// The list drawn in the box: rebuilt when flagged, one row of sgRosterDrawRow per member.
void sgRosterDisplay(const UIBox& box, float z, float scale, uint32_t colour);
UIBox sgRosterDrawRow(UIBox clip, UIListView* list, float x, float y, float z, uint32_t userData, void* item, int index);
void sgRosterResetForTests();
