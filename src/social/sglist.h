// The supergroup list window (57): a search by name or the top-prestige list, asked with
// CLIENTINP_SUPERGROUP_LIST_REQUEST and answered by SERVER_SUPERGROUP_LIST, whose lines replace
// the list and open the window.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct Packet;
struct UIEdit;
struct UIListView;

inline constexpr int kWdwSupergroupList = 57;
inline constexpr int kSgListNameMax = 255;
inline constexpr int kSgListDescriptionMax = 511;
inline constexpr int kSgListSearchBytes = 20;
inline constexpr int kSgListLinesMax = 10000;  // lines kept of one answer
inline constexpr uint32_t kSgListSearchInterval = 5;  // seconds between searches

struct SupergroupLine {
    int id = 0;
    int prestige = 0;
    std::string name;         // at most 255 characters
    std::string description;  // at most 511
};

// The name as it is sent: cut at its first apostrophe, then only letters, digits, blank,
// apostrophe, hyphen, full stop and "?"; false when nothing remains of a non-empty name.
bool sgListPrepareName(const char* name, std::string* out);
void sgListRequest(bool topPrestige, const char* name);
// Enter in the search field: a request only when more than 5 seconds have passed.
bool sgListSearch(const char* text);
void sgListReceive(Packet* packet, int);
void sgListInstallHandlers();

const std::vector<std::unique_ptr<SupergroupLine>>& sgListLines();
UIListView* sgListView();  // made on first use, with its three sorted columns
// The description as the row shows it (censored unless "AllowProfanity").
std::string sgListShownDescription(const SupergroupLine& line);
void sgListSortBy(int column, bool descending);
// The draw function: the list (or "NoLfgString"), the "TopPrestige" button and the search
// field with its keys (Escape empties it, Enter searches at most every 5 seconds).
int sgListWindow();
UIEdit* sgListSearchField();  // null before the first opening
void sgListResetForTests();
void sgListDrawResetForTests();
