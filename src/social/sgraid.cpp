// Base raids in the supergroup windows.
#include "social/sgraid.h"
#include "core/standin.h"

#include <algorithm>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/supergroup.h"
#include "protocol/clientcmds.h"
#include "system/timing.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"

namespace {

// Holds the state and rules behind the three raid windows; raid records and window starts come
// through hooks. The list's selection feeds the schedule and cancel actions and the raid time
// window, which sends a start time to the server. In the settings window two weekdays and an hour
// become server time, are checked against known raids and are then applied, at once or after a
// dialog. Days and hour wait in pending variables meanwhile, since the dialog's callback gets no
// arguments for them. List requests are sent only while the list window is shown.
SgRaidHooks g_hooks;
SgRaidSelection g_selected;
SgRaidDays g_days;
bool g_listRequested = false, g_windowRequested = false, g_timeRebuild = true;
int g_pendingDays = 0, g_pendingHour = 0;

const Entity* me() { return entPlayerPtr(); }
// Gives 0 unless the player exists and has a supergroup attached, so callers can treat 0 as having
// none.
int ownSgId() {
    const Entity* e = me();
    return e && e->supergroup ? e->supergroupId : 0;
}

bool shownMode(int id) {
    const int m = windowGetMode(id);
    return m == kWdwGrowing || m == kWdwOpen || m == kWdwShrinking;
}

// out is reused for each record tried, so after a false result its content must not be used.
bool raidById(uint32_t id, SgScheduledRaid* out) {
    const int n = VTR_CALL_HOOK(g_hooks, raidCount);
    for (int i = 0; i < n; ++i)
        if (VTR_CALL_HOOK(g_hooks, raidAt, i, out) && out->id == id) return true;
    return false;
}

bool ownInfo(SgRaidInfo* out) {
    const int n = VTR_CALL_HOOK(g_hooks, infoCount);
    // Only the first record is looked at, and it must belong to the player's supergroup. The last
    // test stops an id of 0 from matching a player without one.
    return n > 0 && VTR_CALL_HOOK(g_hooks, infoAt, 0, out) && out->supergroupId == ownSgId() && ownSgId();
}

bool within(uint32_t t, uint32_t start, int hours) {
    // The end is excluded: start 1000 with 2 hours covers 1000 to 8199. A start of 0 means no
    // window, and the 64-bit sum cannot wrap as a 32-bit one could.
    return start && t >= start && int64_t(t) < int64_t(start) + int64_t(hours) * 3600;
}

void toggle(int id) {
    if (windowIsOpen(id)) windowSetMode(id, kWdwShrinking);
    else windowSetMode(id, kWdwGrowing);
    windowSendState(id);
}

void changeAccepted(void*) { sgRaidWindowApply(); }

}  // namespace

void sgSetRaidHooks(const SgRaidHooks& hooks) { g_hooks = hooks; }
const SgRaidHooks& sgRaidHooks() { return g_hooks; }
SgRaidSelection& sgRaidSelected() { return g_selected; }
SgRaidDays& sgRaidDays() { return g_days; }

// Rounds down where C++ division rounds toward zero: -1 by 24 gives -1, and sgFloorMod then gives
// 23. b must not be 0.
int sgFloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int sgFloorMod(int a, int b) { return a - sgFloorDiv(a, b) * b; }

// ---- Raid list

void sgRaidListRequest() {
    if (shownMode(kWdwRaidList)) uiNet_sendReqSgRaidList();
}

void sgRaidListToggle() {
    // Read before the toggle changes the mode. The request follows the toggle because it is
    // dropped while the window is hidden.
    const bool opening = !windowIsOpen(kWdwRaidList);
    toggle(kWdwRaidList);
    if (opening) sgRaidListRequest();
}

void sgRaidListFirstFrame() {
    // The flag is set only once the window is really shown, so calls on hidden frames do not use
    // up the single request.
    if (!shownMode(kWdwRaidList) || g_listRequested) return;
    g_listRequested = true;
    sgRaidListRequest();
}

bool sgRaidCanSchedule() { return sgroup_HasPermission(me(), kSgPermRaidSchedule); }

const char* sgRaidThirdButton(bool* available) {
    SgScheduledRaid raid;
    const int own = ownSgId();
    if (g_selected.raidId) {
        const bool found = raidById(g_selected.raidId, &raid);
        // A selected raid that the own supergroup does not defend gives the cancel button, usable
        // only if that supergroup attacks and the start lies ahead. A raid no longer in the
        // records also lands here, unavailable. A defended raid falls through to scheduling.
        if (!found || raid.defender != own) {
            *available = found && raid.attacker == own && raid.start > timerServerSecondsSince2000();
            return "RaidCancelButton";
        }
    }
    *available = g_selected.supergroupId && g_selected.supergroupId != own;
    return "RaidScheduleButton";
}

void sgRaidThirdButtonClick() {
    bool available = false;
    const char* which = sgRaidThirdButton(&available);
    if (!available || !sgRaidCanSchedule()) return;
    // The fifth letter tells the two keys apart: "RaidCancelButton" has C there and
    // "RaidScheduleButton" has S. Renaming either key can break this test.
    if (which[4] == 'C') uiNet_sendRaidCancel(g_selected.raidId);
    else sgRaidTimeToggle();
    sgRaidListRequest();
}

bool sgRaidIsParticipant(const SgScheduledRaid& raid, bool defending, int dbId) {
    const int* side = defending ? raid.defenders : raid.attackers;
    // Unused slots hold 0, so a dbId of 0 would match one of them; it is refused first.
    return dbId && std::find(side, side + kRaidParticipants, dbId) != side + kRaidParticipants;
}

std::string sgRaidStatusText(const SgScheduledRaid& raid, bool defending, int participants) {
    if (raid.complete) return localizedPrintf(raid.attackersWon ? "AttackersWon" : "DefendersWon");
    char buf[128];
    std::snprintf(buf, sizeof buf, "%i/%i %s", participants, raid.maxParticipants,
                  localizedPrintf(defending ? "RaidStatusDefending" : "RaidStatusAttacking"));
    return buf;
}

void sgRaidJoinOrDrop(const SgScheduledRaid& raid, bool defending) {
    if (raid.start <= timerServerSecondsSince2000()) return;
    const Entity* e = me();
    // Sends the opposite of the present state: true for a player not yet on that side, false for
    // one who is.
    uiNet_sendBaseraidParticipate(raid.id, !sgRaidIsParticipant(raid, defending, e ? e->dbId : 0));
}

// ---- Raid window settings

void sgRaidDayClick(int day) {
    if (day < 0 || day > 6) return;
    const int bit = 1 << day;
    if (g_days.set & bit) {
        g_days.set &= ~bit;
        if (g_days.last == day) g_days.last = -1;
        return;
    }
    // Two days at most stay set. With days 1 and 3 set and 3 chosen last, clicking 5 keeps 3 and
    // gives 3 and 5. If no last day is known, both old days go.
    if (__builtin_popcount(unsigned(g_days.set)) >= 2) {
        const int keep = g_days.last >= 0 ? 1 << g_days.last : 0;
        g_days.set &= keep;
    }
    g_days.set |= bit;
    g_days.last = day;
}

int sgRaidHourOffset() {
    const int z = VTR_CALL_HOOK(g_hooks, zoneHours);
    return -timeZoneDifferenceHours() - z;
}

std::vector<int> sgRaidOfferedHours(int offset) {
    std::vector<int> hours;
    // Offset 0 gives 10 to 23 and then 0 to 4, leaving out 5 to 9; sorting puts 0 to 4 in front.
    for (int k = 0; k < kRaidOfferedHours; ++k) hours.push_back(sgFloorMod(offset + 10 + k, 24));
    std::sort(hours.begin(), hours.end());
    return hours;
}

int sgRaidRotateDays(int days, int d) {
    // Moving by -1 becomes 6 steps forward, so Sunday (bit 0) ends at Saturday (bit 6).
    int steps = sgFloorMod(d, 7);
    days &= 0x7f;
    while (steps-- > 0) days = ((days << 1) & 0x7f) | ((days >> 6) & 1);
    return days;
}

void sgRaidServerWindow(int days, int hour, int h1, int* serverDays, int* serverHour) {
    // Hour 22 with h1 = 5 gives 27: hour 3, days one later. Hour 2 with h1 = -5 gives -3: hour 21,
    // days one earlier.
    const int p = hour + h1;
    *serverDays = sgRaidRotateDays(days, sgFloorDiv(p, 24));
    *serverHour = sgFloorMod(p, 24);
}

int sgRaidWindowConflict(int serverDays, int serverHour) {
    SgRaidInfo info;
    // Without the supergroup's record or the window arithmetic nothing can be compared, and the
    // change counts as free of conflict.
    if (!ownInfo(&info) || !VTR_HOOK_INSTALLED(g_hooks, windowStarts)) return 0;
    const uint32_t now = timerServerSecondsSince2000();
    uint32_t cur[2] = {}, next[2] = {};
    g_hooks.windowStarts(&info, now, &cur[0], &cur[1]);
    // Only the days and hour differ in the copy, so both pairs of starts are worked out from the
    // same moment and the same other settings.
    SgRaidInfo changed = info;
    changed.windowDays = serverDays;
    changed.windowHour = serverHour;
    g_hooks.windowStarts(&changed, now, &next[0], &next[1]);
    const int own = ownSgId(), length = info.windowLength;
    int result = 0;
    SgScheduledRaid raid;
    const int n = VTR_CALL_HOOK(g_hooks, raidCount);
    for (int i = 0; i < n; ++i) {
        if (!VTR_HOOK_INSTALLED(g_hooks, raidAt) || !g_hooks.raidAt(i, &raid)) continue;
        // A raid is judged by its start alone, against the next two windows. A defence matters if
        // it lies in a present window but in no new one, an attack if it starts in a new one.
        const bool inCur = within(raid.start, cur[0], length) || within(raid.start, cur[1], length);
        const bool inNew = within(raid.start, next[0], length) || within(raid.start, next[1], length);
        if (raid.defender == own && inCur && !inNew) result = 1;
        if (raid.attacker == own && inNew) result = 2;
    }
    return result;
}

bool sgRaidOkAvailable() { return __builtin_popcount(unsigned(g_days.set)) == 2; }

void sgRaidWindowOk(int chosenHour) {
    if (!sgRaidOkAvailable()) return;
    // Stored before the conflict check because the yes button calls sgRaidWindowApply later, which
    // reads only these two values.
    sgRaidServerWindow(g_days.set, chosenHour, timeZoneDifferenceHours(), &g_pendingDays, &g_pendingHour);
    switch (sgRaidWindowConflict(g_pendingDays, g_pendingHour)) {
    case 0: return sgRaidWindowApply();
    case 1:
        dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, "RaidWindowChangePrompt", "RaidWindowChangeAccept",
                  &changeAccepted, "RaidWindowChangeCancel", nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
        return;
    default:
        dialogStd(DIALOG_OK, kDialogDefaultWidth, 0, "RaidWindowChangeOverlap", nullptr, nullptr, nullptr, nullptr,
                  0, nullptr, nullptr, 0, 0, 0, nullptr);
        return;
    }
}

void sgRaidWindowApply() {
    cmdParsef("sgraid_window %i %i", g_pendingDays, g_pendingHour);
    if (windowIsOpen(kWdwRaidWindow)) windowSetMode(kWdwRaidWindow, kWdwShrinking);
    sgRaidListRequest();
}

void sgRaidWindowToggle() {
    if (windowIsOpen(kWdwRaidWindow)) windowSetMode(kWdwRaidWindow, kWdwShrinking);
    else windowSetMode(kWdwRaidWindow, kWdwGrowing);
}

void sgRaidWindowFirstFrame() {
    if (!shownMode(kWdwRaidWindow) || g_windowRequested) return;
    g_windowRequested = true;
    sgRaidListRequest();
}

// ---- Raid time window

std::vector<int> sgRaidTimeHours() {
    std::vector<int> hours;
    const int64_t local = int64_t(g_selected.start) - int64_t(timerServerOffset());
    // Adding a day before the second modulo keeps a negative remainder in range: -3600 becomes
    // 82800, hour 23. A length of 3 then lists 23, 0 and 1.
    const int w = int(((local % 86400) + 86400) % 86400 / 3600);
    for (int i = 0; i < g_selected.length; ++i) hours.push_back((w + i) % 24);
    return hours;
}

void sgRaidTimeToggle() {
    if (windowIsOpen(kWdwRaidTime)) windowSetMode(kWdwRaidTime, kWdwShrinking);
    else windowSetMode(kWdwRaidTime, kWdwGrowing);
    // Set on closing as well as opening, so the hour list is built afresh from the selection at
    // the next sgRaidTimeRebuildTaken.
    g_timeRebuild = true;
}

bool sgRaidTimeRebuildTaken() {
    const bool was = g_timeRebuild;
    g_timeRebuild = false;
    return was;
}

void sgRaidTimeOk(int entry) {
    if (entry < 0 || entry >= g_selected.length) return;
    // entry is the position in the list from sgRaidTimeHours, not an hour of the day: entry 2
    // starts 7200 seconds after the selected start. The time sent stays on the server's clock, as
    // the local shift is only for display.
    const int64_t start = int64_t(g_selected.start) + int64_t(entry) * 3600;
    uiNet_sendRaidSchedule(uint32_t(g_selected.supergroupId), uint32_t(start), uint32_t(g_selected.size));
    if (windowIsOpen(kWdwRaidTime)) windowSetMode(kWdwRaidTime, kWdwShrinking);
}

void sgRaidResetForTests() {
    g_hooks = SgRaidHooks{};
    g_selected = SgRaidSelection{};
    g_days = SgRaidDays{};
    g_listRequested = g_windowRequested = false;
    g_timeRebuild = true;
    g_pendingDays = g_pendingHour = 0;
}
