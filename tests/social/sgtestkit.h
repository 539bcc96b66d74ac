// What the supergroup tests share: every supergroup window and model reset between tests, and
// the raid data model's table over lists the test fills (window starts one and two days ahead
// of now at the window's hour).
#pragma once

#include <vector>

#include "social/sgcoalition.h"
#include "social/sglist.h"
#include "social/sgraid.h"
#include "social/sgregister.h"
#include "social/sgroster.h"
#include "social/sgwindow.h"
#include "ui/uiwindows.h"

namespace sgtest {

inline void resetSupergroupWindows() {
    for (int id : {kWdwSupergroup, kWdwSupergroupList, kWdwRaidList, kWdwRaidWindow, kWdwRaidTime})
        windowState(id)->base.mode = kWdwModeNone;
    sgRosterResetForTests();
    sgWindowResetForTests();
    sgWindowDrawResetForTests();
    sgRegDrawResetForTests();
    sgRegistrationResetForTests();
    sgRaidResetForTests();
    sgRaidDrawResetForTests();
    sgListDrawResetForTests();
    sgListResetForTests();
    coalitionResetForTests();
}

struct RaidData {
    std::vector<SgRaidInfo> infos;
    std::vector<SgScheduledRaid> raids;
};
inline RaidData& raidData() {
    static RaidData d;
    return d;
}

inline void installRaidHooks() {
    raidData() = RaidData{};
    SgRaidHooks h;
    h.infoCount = [] { return int(raidData().infos.size()); };
    h.infoAt = [](int i, SgRaidInfo* out) {
        *out = raidData().infos[size_t(i)];
        return true;
    };
    h.raidCount = [] { return int(raidData().raids.size()); };
    h.raidAt = [](int i, SgScheduledRaid* out) {
        *out = raidData().raids[size_t(i)];
        return true;
    };
    h.windowStarts = [](const SgRaidInfo* info, uint32_t now, uint32_t* first, uint32_t* second) {
        const uint32_t day = now - now % 86400 + uint32_t(info->windowHour) * 3600;
        *first = day + 86400;
        *second = day + 2 * 86400;
    };
    sgSetRaidHooks(h);
}

}  // namespace sgtest
