// Base raids as the supergroup windows show them: the raid list window (62) with its selection
// and its requests, the raid window settings (63: two weekdays and a start hour, turned into
// server days and hour) and the raid time window (79: CLIENTINP_RAID_SCHEDULE). The raid records
// and the window-start arithmetic are the bases' (SgRaidHooks, installed by their owner).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kWdwRaidList = 62;
inline constexpr int kWdwRaidWindow = 63;
inline constexpr int kWdwRaidTime = 79;
inline constexpr int kSgPermRaidSchedule = 8;
inline constexpr int kRaidParticipants = 32;
inline constexpr int kRaidOfferedHours = 19;

struct SgRaidInfo {
    int supergroupId = 0;
    int playerType = 0;  // 1 villain
    int windowHour = 0;  // server time
    int windowDays = 0;  // bit 0 Sunday
    int openMount = 0;
    int maxRaidSize = 0;
    int windowLength = 0;  // hours
};

struct SgScheduledRaid {
    uint32_t id = 0;
    int attacker = 0, defender = 0;
    uint32_t start = 0, length = 0, complete = 0;
    bool attackersWon = false;
    int maxParticipants = 0;
    int attackers[kRaidParticipants] = {}, defenders[kRaidParticipants] = {};
};

struct SgRaidHooks {
    int (*infoCount)() = nullptr;
    bool (*infoAt)(int index, SgRaidInfo* out) = nullptr;  // the player's supergroup first
    int (*raidCount)() = nullptr;
    bool (*raidAt)(int index, SgScheduledRaid* out) = nullptr;
    // The next two window starts (each one to eight days ahead of now).
    void (*windowStarts)(const SgRaidInfo* info, uint32_t now, uint32_t* first, uint32_t* second) = nullptr;
    void (*notices)() = nullptr;  // the raid warnings, every frame
    int (*zoneHours)() = nullptr;  // the map server's zone hours
};
void sgSetRaidHooks(const SgRaidHooks& hooks);
const SgRaidHooks& sgRaidHooks();

// ---- Raid list (62)
struct SgRaidSelection {
    int supergroupId = 0;
    uint32_t start = 0;
    uint32_t raidId = 0;  // 0: a raid-window row
    int size = 0;
    int length = 0;
};
SgRaidSelection& sgRaidSelected();
void sgRaidListRequest();  // only while window 62 is growing, open or shrinking
void sgRaidListToggle();
// The draw function: the notices every frame, then, while shown, the first-frame request, the
// sections, their scroll bar and the buttons.
int sgRaidListWindow();
void sgRaidListFirstFrame();  // the request on the first shown frame of the run
bool sgRaidCanSchedule();  // the player's rank grants "RaidScheduleStr"
// The third button: "RaidCancelButton" for a selected raid the supergroup attacks, else
// "RaidScheduleButton"; whether it is available now.
const char* sgRaidThirdButton(bool* available);
void sgRaidThirdButtonClick();
// A raid's row text and whether it offers Join or Drop (and which).
std::string sgRaidStatusText(const SgScheduledRaid& raid, bool defending, int participants);
bool sgRaidIsParticipant(const SgScheduledRaid& raid, bool defending, int dbId);
void sgRaidJoinOrDrop(const SgScheduledRaid& raid, bool defending);

// ---- Raid window settings (63)
struct SgRaidDays {
    int set = 0;       // bit i weekday i, bit 0 Sunday
    int last = -1;     // the day chosen last
};
SgRaidDays& sgRaidDays();
void sgRaidDayClick(int day);
// The offset of window 63 (-h1 - z) and the 19 offered hours for it, sorted.
int sgRaidHourOffset();
std::vector<int> sgRaidOfferedHours(int offset);
int sgFloorDiv(int a, int b);
int sgFloorMod(int a, int b);
// Weekdays moved by d days (each step bit i to i + 1, bit 6 to 0; negative d by floor modulo).
int sgRaidRotateDays(int days, int d);
// The chosen hour K with the clock's hour offset h1: the server days and hour.
void sgRaidServerWindow(int days, int hour, int h1, int* serverDays, int* serverHour);
// 0 fine, 1 a defence would leave the window (ask), 2 an attack would fall in it (refuse).
int sgRaidWindowConflict(int serverDays, int serverHour);
bool sgRaidOkAvailable();
void sgRaidWindowOk(int chosenHour);
void sgRaidWindowApply();
void sgRaidWindowToggle();
int sgRaidScheduleWindow();
void sgRaidWindowFirstFrame();

// ---- Raid time window (79)
std::vector<int> sgRaidTimeHours();  // of the selected row
void sgRaidTimeToggle();  // also flags the hour list for rebuilding
bool sgRaidTimeRebuildTaken();  // the flag, cleared
void sgRaidTimeOk(int entry);
int sgRaidTimeWindow();

void sgRaidResetForTests();
void sgRaidDrawResetForTests();
