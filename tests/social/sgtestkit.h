// What the supergroup tests share: the invented supergroup "Veraviri Wardens" and its members,
// every supergroup window and model reset between tests, and the raid data model's table over
// lists the test fills (window starts one and two days ahead of now at the window's hour).
#pragma once

#include <cstdio>
#include <vector>

#include "core/earray.h"
#include "entity/entity.h"
#include "entity/supergroup.h"
#include "protocol/groups.h"
#include "social/sgcoalition.h"
#include "social/sglist.h"
#include "social/sgraid.h"
#include "social/sgregister.h"
#include "social/sgroster.h"
#include "social/sgwindow.h"
#include "ui/uiwindows.h"

namespace sgtest {

// A member in the entity's roster and its supergroup's member ranks.
inline SupergroupStats* addMember(Entity* e, int id, const char* name, int rank, bool online, uint32_t lastOnline,
                                  int side = 0) {
    SupergroupStats* s = sgStatsCreate();
    std::snprintf(s->name, sizeof s->name, "%s", name);
    s->dbId = id;
    s->rank = rank;
    s->online = online;
    s->lastOnline = lastOnline;
    s->side = side;
    eaPush(&e->sgMemberList, s);
    SupergroupMemberInfo* m = sgMemberInfoCreate();
    m->dbId = id;
    m->rank = rank;
    eaPush(&e->supergroup->roster, m);
    return s;
}

// The entity (database id and name set) in "Veraviri Wardens" (id 7) at that rank, of that
// side, with the default permissions and the titles "Rank 0" to "Rank 6".
inline Supergroup* joinWardens(Entity* e, int ownRank, int type, uint32_t now) {
    e->supergroupId = 7;
    e->supergroup = sgroup_Create();
    std::snprintf(e->supergroup->name, sizeof e->supergroup->name, "%s", "Veraviri Wardens");
    e->supergroup->type = type;
    sgroup_SetDefaultRankPermissions(e->supergroup);
    for (int r = 0; r < kSupergroupRanks; ++r) std::snprintf(e->supergroup->ranks[r].title, 64, "Rank %d", r);
    addMember(e, e->dbId, e->name, ownRank, true, now);
    return e->supergroup;
}

inline void leaveWardens(Entity* e) {
    if (e->supergroup) sgroup_Free(e->supergroup);
    e->supergroup = nullptr;
    sgStatsListFree(&e->sgMemberList);
}

// A raid that Veraviri Wardens (7) defends against supergroup 9, two hours from now, two hours
// long, eight a side, with the player (dbId) among the defenders.
inline SgScheduledRaid defenceRaid(uint32_t now, int dbId) {
    SgScheduledRaid r{};
    r.id = 31;
    r.attacker = 9;
    r.defender = 7;
    r.start = now + 7200;
    r.length = 2;
    r.maxParticipants = 8;
    r.defenders[0] = dbId;
    return r;
}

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
