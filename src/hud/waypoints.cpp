// Waypoints, their confirmation with the map server, the server's waypoint commands and the
// 3-D markers.
#include "hud/waypoints.h"
#include "core/standin.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/initclient.h"
#include "graphics/atlas.h"
#include "ui/uiart.h"
#include "graphics/camera.h"
#include "graphics/gfxview.h"
#include "movement/control.h"
#include "hud/targeting.h"
#include "hud/contextmenus.h"
#include "hud/zonemap.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/groups.h"
#include "protocol/mapcmds.h"
#include "ui/sprite.h"
#include "ui/uifont.h"
#include "world/worldreceive.h"

namespace {

constexpr float kTaskAngle = 0.7853982f;
constexpr char kMissionIcon[] = "map_enticon_mission_a.tga";
constexpr char kMissionOverlay[] = "map_enticon_mission_b.tga";
constexpr char kClickTargetIcon[] = "Zowie_Minimap_Icon";
constexpr char kMarkerTexture[] = "waypoint_marker.tga";

using WaypointPtr = std::unique_ptr<Waypoint>;

// All state of the module. The two destinations are values, copied from stored records and never
// pointing at them. Erasing a record therefore leaves a destination usable, but a change to a
// record reaches the destination only when it is copied again. Stored records sit behind
// unique_ptr, so a Waypoint pointer stays valid while its container grows and dies only when that
// entry is removed.
struct WaypointState {
    Waypoint compass{};
    Waypoint task{};
    std::map<int, WaypointPtr> server;  // by server id
    std::vector<WaypointPtr> mission;
    std::vector<WaypointPtr> keydoor;
    std::map<int, WaypointPtr> zowie;   // by running number
    // Incremented before use, so the first marker gets 1000001 and the id -1000001. Clearing the
    // markers does not rewind it, so a new set never reuses the old numbers.
    int zowieNumber = kClickTargetFirstNumber;
    // The last request id handed out. 0 is never handed out, so a record whose requestId is 0 has
    // no request of its own.
    uint32_t requestCounter = 0;
    // Backing arrays for the pointer lists returned by missionWaypoints and keydoorWaypoints,
    // refilled on each call.
    std::vector<Waypoint*> missionView, keydoorView;
};
WaypointState g_wp;
WaypointHooks g_hooks;

// Clears requestId too, so a late answer from the server no longer finds the record.
void zero(Waypoint* w) { *w = Waypoint{}; }

void setPosition(Waypoint* w, const float p[3]) { copyVec3(w->location[3], p); }

void copyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

// Backslashes become slashes and runs of slashes one.
void copyMapName(char* out, size_t size, const char* text) {
    // Turns a\b//c into a/b/c. The text must not be null and size must be at least 1. Longer text
    // is cut to size - 1 characters, which leaves room for the terminator.
    size_t n = 0;
    for (const char* c = text; *c && n + 1 < size; ++c) {
        const char ch = *c == '\\' ? '/' : *c;
        // Compares with what was already written, after translation, so a mixed pair of backslash
        // and slash also collapses. A leading slash is kept, because n is still 0 there.
        if (ch == '/' && n > 0 && out[n - 1] == '/') continue;
        out[n++] = ch;
    }
    out[n] = 0;
}

// Team and league members move and are followed locally by compassUpdateDestinations, so no
// position is requested for them. A picked point is not sent either.
bool sendable(int kind) {
    return kind != kWaypointTeamMember && kind != kWaypointPicked && kind != kWaypointLeagueMember;
}

// The id alone is not enough: mission 205 and key door 5 both become 605 once their offsets of 400
// and 600 are added. The kind separates them.
bool same(const Waypoint& w, int kind, int64_t id) { return w.kind == kind && w.id == id; }

// Shows a waypoint as the destination at once, as a copy: the mission and key-door commands.
void setCopyAsDestination(const Waypoint& source) {
    Waypoint& d = g_wp.compass;
    d = source;
    copyVec3(d.sentPos, d.location[3]);
    d.flags |= kWaypointFlagConfirmed;
    d.active = 1;
    compassSendWaypoint(&d, true);
}

Waypoint* lastWithId(std::vector<WaypointPtr>& list, int64_t id) {
    for (size_t i = list.size(); i-- > 0;)
        if (list[i]->id == id) return list[i].get();
    return nullptr;
}

// The array belongs to the module and is overwritten by the next call for the same list. For an
// empty list the pointer may be null, so callers must go by the count.
Waypoint* const* view(std::vector<WaypointPtr>& list, std::vector<Waypoint*>& out, int* count) {
    out.clear();
    for (WaypointPtr& w : list) out.push_back(w.get());
    if (count) *count = int(out.size());
    return out.data();
}

void readPosition(Packet* p, float out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = pktGetF32(p);
}

// The mission and key-door messages carry no map name, so the record is tied to the map the player
// is on when the message arrives.
void applyMissionIcons(Waypoint* w, uint32_t overlayColour) {
    w->icon = uiArt(kMissionIcon);
    w->iconOverlay = uiArt(kMissionOverlay);
    w->iconColor = kWaypointWhite;
    w->overlayColor = overlayColour;
    copyMapName(w->mapName, sizeof w->mapName, waypointCurrentMapName());
}

void hideKeydoors() {
    for (WaypointPtr& w : g_wp.keydoor) {
        w->active = 0;
        w->flags &= ~kWaypointFlagConfirmed;
    }
}

// A member's matrix when the member is on this map and present; false when none matched.
bool followMember(const int* ids, const int* onMap, int count, int64_t id, Waypoint* w) {
    bool matched = false;
    for (int i = 0; i < count; ++i) {
        if (ids[i] != id || !onMap[i]) continue;
        matched = true;
        if (Entity* e = entFromDbId(ids[i])) std::memcpy(w->location, e->mat, sizeof(Mat4));
    }
    return matched;
}

// Ignores case and treats null as an empty name, so a null and an empty name are equal.
bool mapNamesEqual(const char* a, const char* b) { return strcasecmp(a ? a : "", b ? b : "") == 0; }

}  // namespace

void waypointSetHooks(const WaypointHooks& hooks) { g_hooks = hooks; }
const WaypointHooks& waypointHooks() { return g_hooks; }

Waypoint& compassDestination() { return g_wp.compass; }
Waypoint& taskDestination() { return g_wp.task; }

// ---- Sending and confirming

void compassSendWaypoint(Waypoint* w, bool showAtOnce) {
    // Kinds that are not sent leave here untouched. They keep the confirmed flag their caller set,
    // which is what makes them visible without an answer.
    if (!w || !sendable(w->kind)) return;
    uint32_t next = g_wp.requestCounter + 1;
    // After 16777213 the next id is 1, not 0, because 0 marks a record that was never sent.
    if (next > kWaypointRequestIdMax) next = 1;
    g_wp.requestCounter = next;
    w->requestId = next;
    // Go by the flag, not the parameter's name: true clears the confirmed flag, so the marker
    // stays hidden until compassApplyWaypointUpdate sets it; false marks the record confirmed
    // straight away while the request still goes out.
    if (showAtOnce) w->flags &= ~kWaypointFlagConfirmed;
    else w->flags |= kWaypointFlagConfirmed;
    Packet* p = commInputPacket();
    // Without a packet the new request id and flag stay in place. A record sent with true then
    // remains hidden until a later resend is answered.
    if (!p) return;
    pktSendBitsPack(p, 1, CLIENTINP_REQUEST_WAYPOINT);
    // Sends sentPos and not location. The server's answer overwrites location, so a resend has to
    // start from the position first asked for.
    for (int i = 0; i < 3; ++i) pktSendF32(p, w->sentPos[i]);
    pktSendBitsPack(p, 1, w->requestId);
}

void compassSetDestination(Waypoint* destination, const Waypoint& source) {
    if (!destination) return;
    // Callers may pass the destination itself as the source in order to send it again.
    if (destination != &source) *destination = source;
    copyVec3(destination->sentPos, destination->location[3]);
    // This matters for the kinds that are not sent, which stay confirmed. For the others the send
    // below clears the flag until the server answers.
    destination->flags |= kWaypointFlagConfirmed;
    destination->active = 1;
    compassSendWaypoint(destination, true);
}

void compassApplyWaypointUpdate(const float position[3], uint32_t requestId) {
    Waypoint* target = nullptr;
    // Only the latest request of each destination matches: once request 7 has been replaced by 8,
    // an answer to 7 is ignored. Answers to the requests of stored mission and key-door records
    // match neither destination and are dropped too.
    if (requestId == g_wp.compass.requestId) target = &g_wp.compass;
    else if (requestId == g_wp.task.requestId) target = &g_wp.task;
    // Destinations that were never sent hold request id 0, so an answer numbered 0 would match
    // them without this test.
    if (!target || requestId == 0) return;
    // sentPos is left alone, so the original position can be requested again.
    setPosition(target, position);
    target->flags |= kWaypointFlagConfirmed;
}

void compassResendWaypoints(bool showAtOnce) {
    if (g_wp.compass.requestId) compassSendWaypoint(&g_wp.compass, showAtOnce);
    if (g_wp.task.requestId) compassSendWaypoint(&g_wp.task, showAtOnce);
    // The stored records are always sent with true, whatever the caller chose for the
    // destinations.
    compassResendMissionWaypoints();
}

void compassResendMissionWaypoints() {
    for (WaypointPtr& w : g_wp.mission) compassSendWaypoint(w.get(), true);
    for (WaypointPtr& w : g_wp.keydoor) {
        compassSendWaypoint(w.get(), true);
        // The send has just cleared the flag and no answer sets it on a stored record, so it is
        // restored here from active. The hidden key doors stay hidden.
        if (w->active) w->flags |= kWaypointFlagConfirmed;
        else w->flags &= ~kWaypointFlagConfirmed;
    }
}

// ---- Selecting and clearing

void compassClearWaypoint(int kind, int64_t id) {
    if (same(g_wp.task, kind, id)) zero(&g_wp.task);
    if (same(g_wp.compass, kind, id)) zero(&g_wp.compass);
}

void compassClearDestination(Waypoint* w) {
    if (w) zero(w);
}

bool waypointEqual(const Waypoint& a, const Waypoint& b) {
    // Compares field by field because padding and the bytes behind a name's terminator may differ
    // between equal records. requestId and flags count as well, so two copies of one destination
    // that were sent separately are not equal.
    return a.active == b.active && a.kind == b.kind && a.markerStyle == b.markerStyle && a.id == b.id &&
           a.icon == b.icon && a.iconOverlay == b.iconOverlay && a.iconColor == b.iconColor &&
           a.overlayColor == b.overlayColor && a.angle == b.angle &&
           std::equal(std::begin(a.mapPlacement), std::end(a.mapPlacement), std::begin(b.mapPlacement)) &&
           std::memcmp(a.location, b.location, sizeof(Mat4)) == 0 &&
           std::memcmp(a.sentPos, b.sentPos, sizeof(Vec3)) == 0 && a.visibilityCheck == b.visibilityCheck &&
           std::strcmp(a.name, b.name) == 0 && std::strcmp(a.mapName, b.mapName) == 0 && a.requiresText == b.requiresText &&
           a.nameIsLiteral == b.nameIsLiteral && a.requestId == b.requestId && a.flags == b.flags &&
           a.group == b.group && a.phaseSource == b.phaseSource && a.entity == b.entity &&
           a.requiresSource == b.requiresSource &&
           std::equal(std::begin(a.taskId), std::end(a.taskId), std::begin(b.taskId));
}

bool waypointMatches(const Waypoint& first, const Waypoint& second) {
    if (first.kind == kWaypointTask && second.kind == kWaypointTask)
        return std::equal(std::begin(first.taskId), std::end(first.taskId), std::begin(second.taskId));
    const bool contact = second.kind == kWaypointContact || (second.kind >= 29 && second.kind <= 33);
    // These kinds match on the first task number alone. When the second record has none (0), the
    // full comparison below decides.
    if (contact && first.kind == second.kind && second.taskId[0] != 0) return first.taskId[0] == second.taskId[0];
    return waypointEqual(first, second);
}

bool waypointSameTarget(const Waypoint& first, const Waypoint& second) {
    // A record without a name never matches, not even itself. This keeps a zeroed destination from
    // passing as a kind 0 waypoint with id 0.
    return first.name[0] && first.kind == second.kind && first.id == second.id;
}

void waypointFromTask(WaypointTask* task, Waypoint* destination) {
    if (!destination) return;
    if (task && (task->flags & kTaskFlagHasLocation)) compassSetDestination(destination, task->location);
    else zero(destination);
    if (!task) return;
    // Set after the copy or the zeroing above, since both overwrite the whole record. Only the
    // first number is set here; zowieSetupForTask copies all three.
    destination->taskId[0] = task->id[0];
    VTR_CALL_HOOK(g_hooks, taskMapIcon, task, destination);
}

void compassSelectServerWaypoint(const char* name) {
    if (!name) return;
    // The search does not stop at the first match. If several waypoints share the name, each is
    // sent in ascending server id and the last one remains the destination.
    for (auto& [id, w] : g_wp.server)
        if (strcasecmp(w->name, name) == 0) compassSetDestination(&g_wp.compass, *w);
}

void compassSetWaypointToTarget() {
    const TargetSelection& sel = targetSelection();
    Entity* me = entPlayerPtr();
    if (!me || (!sel.target && !sel.targetDbId)) return;
    // The target may be known only by its database id, with no entity present.
    const int dbId = sel.target ? sel.target->dbId : sel.targetDbId;
    int kind = -1, member = -1;
    // The team is searched before the league, and kind < 0 ends both searches at the first hit, so
    // a player in both becomes a team member waypoint. The counts are capped to the size of the id
    // arrays.
    if (const Teamup* t = me->teamup)
        for (int i = 0; kind < 0 && i < std::min(t->memberCount, kTeamMembersMax); ++i)
            if (t->memberIds[i] == dbId) kind = kWaypointTeamMember, member = i;
    if (const League* l = me->league)
        for (int i = 0; kind < 0 && i < std::min(l->memberCount, kLeagueMembersMax); ++i)
            if (l->memberIds[i] == dbId) kind = kWaypointLeagueMember, member = i;
    if (kind < 0) return;
    // The zone map makes the member's record and places it; the upkeep follows the member.
    Entity* e = entFromDbId(dbId);
    // Stays all zero when the member has no entity here.
    Mat4 where{};
    if (e) std::memcpy(where, e->mat, sizeof(Mat4));
    automapIconFromEntity(&g_wp.compass, 0, kind, where, member, e);
    automapComputePlacement(1, &g_wp.compass, false);
    // Set directly, because these kinds are never sent and no answer would confirm them.
    g_wp.compass.flags |= kWaypointFlagConfirmed;
    g_wp.compass.active = 1;
}

// ---- Server commands

void compassReceiveWaypoint(Packet* p, int) {
    const bool set = pktGetBits(p, 1) != 0;
    const int serverId = int(pktGetBitsPack(p, 1));
    if (serverId <= 0) {
        // The destinations are copies and have to be cleared by kind and id while the records
        // still exist.
        for (auto& [id, w] : g_wp.server) compassClearWaypoint(w->kind, w->id);
        g_wp.server.clear();
        return;
    }
    if (!set) {
        auto it = g_wp.server.find(serverId);
        if (it == g_wp.server.end()) return;
        compassClearWaypoint(it->second->kind, it->second->id);
        g_wp.server.erase(it);
        return;
    }
    // Read into a copy: a message cut short changes nothing.
    auto found = g_wp.server.find(serverId);
    // Starting from the stored record makes the message a partial update: an optional field whose
    // presence bit is 0 keeps its earlier value.
    Waypoint w = found != g_wp.server.end() ? *found->second : Waypoint{};
    w.active = 1;
    w.kind = kWaypointServer;
    // Server id 7 is stored under key 7 but carries the id -7.
    w.id = -int64_t(serverId);
    const bool makeCurrent = pktGetBits(p, 1) != 0;
    if (pktGetBits(p, 1)) w.flags |= kWaypointFlagOverlayPlace;
    else w.flags &= ~kWaypointFlagOverlayPlace;
    // Each of these fields follows its own presence bit, while the position after them is always
    // sent. The order of the reads is the message layout and must not change.
    if (pktGetBits(p, 1)) w.icon = uiArt(pktGetString(p));
    if (pktGetBits(p, 1)) w.iconOverlay = uiArt(pktGetString(p));
    if (pktGetBits(p, 1)) copyText(w.name, sizeof w.name, pktGetString(p));
    if (pktGetBits(p, 1)) copyMapName(w.mapName, sizeof w.mapName, pktGetString(p));
    if (pktGetBits(p, 1)) w.angle = pktGetF32(p);
    float pos[3];
    readPosition(p, pos);
    if (p->stream.errorFlags) return;
    setPosition(&w, pos);
    if (found == g_wp.server.end()) {
        // The limit applies to new ids only; updates to stored waypoints still go through.
        if (int(g_wp.server.size()) >= kServerWaypointsMax) return;
        found = g_wp.server.emplace(serverId, std::make_unique<Waypoint>()).first;
    }
    *found->second = w;
    const Waypoint& d = g_wp.compass;
    // The destination holds a copy, so when it shows this waypoint it must be copied and sent
    // again to pick up the change.
    if (makeCurrent || (d.name[0] && same(d, w.kind, w.id))) compassSetDestination(&g_wp.compass, *found->second);
}

void compassReceiveMissionWaypoints(Packet* p, int) {
    const bool add = pktGetBits(p, 1) != 0;
    // A 1 bit precedes each entry and a 0 bit ends the list.
    while (pktGetBits(p, 1) && !p->stream.errorFlags) {
        const int64_t id = int64_t(int(pktGetBitsPack(p, 1))) + kMissionWaypointIdOffset;
        if (!add) {
            std::erase_if(g_wp.mission, [id](const WaypointPtr& w) { return w->id == id; });
            compassClearWaypoint(kWaypointMission, id);
            continue;
        }
        const int group = int(pktGetBitsAuto(p));
        float pos[3];
        readPosition(p, pos);
        // Entries read before the error stay applied.
        if (p->stream.errorFlags) return;
        Waypoint* w = lastWithId(g_wp.mission, id);
        if (!w) {
            // The entry's fields have been read by now, so skipping it leaves the stream at the
            // next entry.
            if (int(g_wp.mission.size()) >= kMissionWaypointsMax) continue;
            g_wp.mission.push_back(std::make_unique<Waypoint>());
            w = g_wp.mission.back().get();
            w->id = id;
        }
        w->group = group;
        setPosition(w, pos);
        // Must precede the send, which transmits sentPos.
        copyVec3(w->sentPos, pos);
        w->flags |= kWaypointFlagOverlay | kWaypointFlagConfirmed;
        w->active = 1;
        w->kind = kWaypointMission;
        applyMissionIcons(w, kWaypointRed);
        compassSendWaypoint(w, true);
        const Waypoint* nearest = compassNearestMissionWaypoint(w->group);
        // Runs for each entry, so the last one decides the destination. The new record itself is
        // used when none qualifies, for example for group 1 when only groups 1 to 4 are stored.
        setCopyAsDestination(nearest ? *nearest : *w);
    }
    // After a removal message the nearest mission of group 0 becomes the destination, whatever the
    // destination was before.
    if (!add)
        if (const Waypoint* nearest = compassNearestMissionWaypoint(0)) setCopyAsDestination(*nearest);
}

void compassReceiveWaypointList(Packet* p, int) {
    const uint32_t count = pktGetBitsPack(p, 1);
    // The error test also ends the loop when a damaged message announces a huge count.
    for (uint32_t i = 0; i < count && !p->stream.errorFlags; ++i) {
        const int64_t id = int64_t(int(pktGetBitsPack(p, 1))) + kKeydoorWaypointIdOffset;
        const bool present = pktGetBits(p, 1) != 0;
        Waypoint* w = lastWithId(g_wp.keydoor, id);
        if (!present) {
            if (w) {
                // An absent key door is only hidden; its record stays in the list and is reused if
                // the id returns.
                w->flags &= ~kWaypointFlagConfirmed;
                w->active = 0;
            }
            continue;
        }
        float pos[3];
        readPosition(p, pos);
        if (p->stream.errorFlags) return;
        if (!w) {
            if (int(g_wp.keydoor.size()) >= kKeydoorWaypointsMax) continue;
            g_wp.keydoor.push_back(std::make_unique<Waypoint>());
            w = g_wp.keydoor.back().get();
            w->id = id;
        }
        setPosition(w, pos);
        copyVec3(w->sentPos, pos);
        w->flags |= kWaypointFlagOverlay;
        w->kind = kWaypointKeydoor;
        applyMissionIcons(w, kWaypointYellow);
        compassSendWaypoint(w, true);
        // Hides all key doors, this one included, before it is switched on, so the last present
        // entry of a message is the only one shown. It must follow the send, which clears the
        // confirmed flag.
        hideKeydoors();
        w->flags |= kWaypointFlagConfirmed;
        w->active = 1;
    }
}

Waypoint* compassNearestMissionWaypoint(int group) {
    Entity* me = entPlayerPtr();
    if (!me) return nullptr;
    // The window is taken unsigned: for groups 0 to 2 the lower end wraps and only group 0 fits.
    const uint32_t low = uint32_t(group) - 3, high = uint32_t(group) + 3;
    Waypoint* best = nullptr;
    float bestDistance = -1;
    for (WaypointPtr& w : g_wp.mission) {
        const uint32_t g = uint32_t(w->group);
        if (w->group != 0 && !(g >= low && g <= high)) continue;
        // Height is ignored and the distance stays squared, which is enough for comparing. On a
        // tie the earlier record wins.
        const float dx = me->mat[3][0] - w->location[3][0], dz = me->mat[3][2] - w->location[3][2];
        const float d = dx * dx + dz * dz;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = w.get();
        }
    }
    return best;
}

void zowieSetupForTask(Waypoint* destination, WaypointTask* task) {
    const bool clickTask =
        task && (task->flags & kTaskFlagClickTargets) && mapNamesEqual(task->mapName, waypointCurrentMapName());
    // Destinations that show one of the old markers are cleared before the markers are freed.
    for (auto& [number, w] : g_wp.zowie) compassClearWaypoint(w->kind, w->id);
    g_wp.zowie.clear();
    if (clickTask) {
        // Has to run before the loop, which reads the positions it fills.
        VTR_CALL_HOOK(g_hooks, loadClickTargets, task);
        bool first = true;
        for (int slot = 0; slot < kClickTargetSlots; ++slot) {
            if (task->clickTargets[slot] == -1) continue;
            const int number = ++g_wp.zowieNumber;
            auto w = std::make_unique<Waypoint>();
            w->active = 1;
            w->kind = kWaypointClickTarget;
            w->markerStyle = 4;
            w->id = -int64_t(number);
            copyText(w->name, sizeof w->name, task->clickTargetName);
            copyText(w->mapName, sizeof w->mapName, worldMapState().mapFile);
            w->icon = uiArt(kClickTargetIcon);
            setPosition(w.get(), task->clickTargetPos[slot]);
            // The first used slot also becomes the task's location, keeping the location's own id.
            // The flag set with it lets the code below use it as the destination.
            if (first) {
                const int64_t keep = task->location.id;
                task->location = *w;
                task->location.id = keep;
                task->flags |= kTaskFlagHasLocation;
                first = false;
            }
            g_wp.zowie.emplace(number, std::move(w));
        }
    }
    if (!destination) return;
    if (!task || !(task->flags & kTaskFlagHasLocation) || (task->flags & kTaskFlagComplete)) {
        zero(destination);
    } else {
        // Copies the whole record, so the icon, angle and overlay flag have to be set afterwards.
        compassSetDestination(destination, task->location);
        destination->icon = uiArt(kMissionIcon);
        destination->iconOverlay = uiArt(kMissionOverlay);
        destination->angle = kTaskAngle;
        destination->flags |= kWaypointFlagOverlay;
    }
    if (task) {
        // Applies to a zeroed destination too: a finished task leaves its kind and ids on an
        // inactive record.
        destination->kind = kWaypointTask;
        std::copy(std::begin(task->id), std::end(task->id), destination->taskId);
    }
}

// ---- Upkeep

void compassFreeMissionWaypoints() {
    // Pointers obtained from missionWaypoints or keydoorWaypoints are invalid after this. The
    // destinations are copies and survive.
    g_wp.mission.clear();
    g_wp.keydoor.clear();
}

void compassUpdateDestinations() {
    // The task is only switched off, not cleared; setting the destination again reactivates it.
    if (g_wp.task.kind == kWaypointTask && waypointCurrentMapType() != 0) g_wp.task.active = 0;
    Waypoint& d = g_wp.compass;
    // A gate's name is compared with the map name, so the destination disappears once the player
    // is on the map it leads to.
    if (d.kind == kWaypointGate && mapNamesEqual(d.name, waypointCurrentMapName())) zero(&d);
    Entity* me = entPlayerPtr();
    if (d.kind == kWaypointTeamMember) {
        const Teamup* t = me ? me->teamup : nullptr;
        // The destination is dropped when there is no player or team, or when the member has left
        // the team or this map.
        if (!t || !followMember(t->memberIds, t->memberOnMap, std::min(t->memberCount, kTeamMembersMax), d.id, &d))
            zero(&d);
    } else if (d.kind == kWaypointLeagueMember) {
        const League* l = me ? me->league : nullptr;
        if (!l || !followMember(l->memberIds, l->memberOnMap, std::min(l->memberCount, kLeagueMembersMax), d.id, &d))
            zero(&d);
    }
}

Waypoint* serverWaypointFind(int serverId) {
    auto it = g_wp.server.find(serverId);
    return it == g_wp.server.end() ? nullptr : it->second.get();
}
int serverWaypointCount() { return int(g_wp.server.size()); }
Waypoint* const* missionWaypoints(int* count) { return view(g_wp.mission, g_wp.missionView, count); }
Waypoint* const* keydoorWaypoints(int* count) { return view(g_wp.keydoor, g_wp.keydoorView, count); }
int zowieMarkerCount() { return int(g_wp.zowie.size()); }
Waypoint* zowieMarkerFind(int number) {
    auto it = g_wp.zowie.find(number);
    return it == g_wp.zowie.end() ? nullptr : it->second.get();
}

// ---- The current map

const char* waypointCurrentMapName() { return worldMapState().mapFile; }
int waypointCurrentMapType() { return worldMapState().mapType; }
bool waypointOnCurrentMap(const Waypoint& w) { return mapNamesEqual(w.mapName, waypointCurrentMapName()); }

// ---- The marker and the distance text

int waypointMarkerAlpha(float d) {
    if (d > 25) return 255;
    if (d < 5) return 0;
    // Fades in between 5 and 25 units: at 15 it is 10 x 0.05 x 255 = 127.5, cut to 127.
    return std::clamp(int((d - 5) * 0.05f * 255), 0, 255);
}

void waypointDistanceText(char* out, size_t size, const char* mapName, const Vec3 offset) {
    // On another map the offset has no meaning, so the text names the map instead of a distance.
    if (!mapNamesEqual(mapName, waypointCurrentMapName())) {
        if (mapName && mapName[0]) std::snprintf(out, size, "%s", localizedPrintf("GoToMapName", mapName));
        else std::snprintf(out, size, "%s", localizedPrintf("DestinationNotOnMap"));
        return;
    }
    const float d = lengthVec3(offset);
    // Distances are in feet: 99.9 gives 99 feet, 150 gives 50 yards, and from 2640 on the value is
    // about 0.5 miles or more, passed with its fraction.
    const char* text = d < 100    ? localizedPrintf("FeetString", int(d))
                       : d < 2640 ? localizedPrintf("YardsString", int(d * 0.33333334f))
                                  : localizedPrintf("MilesString", double(d) * 0.00018939393);
    std::snprintf(out, size, "%s", text ? text : "");
}

void waypointDrawDistanceText(const char* mapName, const Vec3 offset, float x, float y, uint32_t colour) {
    char text[256];
    waypointDistanceText(text, sizeof text, mapName, offset);
    fontColor(colour, colour);
    printTextRaw(x, y, 31, 1, 1, kPrintCenterX, text);
}

void waypointDrawWorldMarker(const Waypoint& w, uint32_t colour) {
    if (!waypointOnCurrentMap(w)) return;
    const float* pos = w.location[3];
    Vec3 toPoint;
    subVec3(pos, cam_info.mat[3], toPoint);
    // The fade depends on the distance from the camera, while the text below gives the distance
    // from the player.
    const uint32_t alpha = uint32_t(waypointMarkerAlpha(lengthVec3(toPoint)));
    // The low byte of a colour is its alpha, so whatever the caller put there is replaced.
    colour = (colour & 0xffffff00u) | alpha;
    if (dotVec3(toPoint, cam_info.mat[2]) >= 0) return;  // behind the camera
    Vec3 viewPoint;
    mulVecMat4(cam_info.viewMat, pos, viewPoint);
    Vec2 screen;
    gfxWorldToScreen(screen, viewPoint);
    int width = 0, height = 0;
    gfxScreenSize(&width, &height);
    AtlasTex* marker = uiArt(kMarkerTexture);
    // Without the texture the size is 0 and the text is still drawn at the point.
    const float mw = marker ? float(marker->width) : 0, mh = marker ? float(marker->height) : 0;
    // Screen y counts from the bottom and sprites from the top. With height 768, y 500 and a
    // marker 32 high, top is 236 and the marker's lower edge rests on the point at 268.
    const float top = float(height) - screen[1] - mh;
    if (marker)
        display_sprite_ex(marker, nullptr, screen[0] - mw / 2, top, 30, 1, 1, colour, colour, colour, colour, 0, 0, 1,
                          1, 0, 0, nullptr, 1, 0, 0);
    Entity* me = entPlayerPtr();
    Vec3 offset = {0, 0, 0};
    if (me) subVec3(pos, me->mat[3], offset);
    waypointDrawDistanceText(w.mapName, offset, screen[0], top - 4, colour);
}

void waypointDrawWorldMarkers() {
    auto shown = [](const Waypoint& w) { return w.active && (w.flags & kWaypointFlagConfirmed); };
    if (shown(g_wp.task)) waypointDrawWorldMarker(g_wp.task, 0xff000000u);
    // When both destinations are the same task, only the task's marker is drawn. Stored mission
    // records are not drawn from their list; a mission appears only as the compass destination.
    if (shown(g_wp.compass) && !waypointMatches(g_wp.compass, g_wp.task))
        waypointDrawWorldMarker(g_wp.compass, g_wp.compass.kind == kWaypointMission ? 0xff000000u : 0xffff0000u);
    for (WaypointPtr& w : g_wp.keydoor)
        if (shown(*w)) waypointDrawWorldMarker(*w, 0xffff0000u);
}

void waypointsInstall() {
    commSetGameCmdHandler(SERVER_SET_WAYPOINT, &compassReceiveWaypoint);
    commSetGameCmdHandler(SERVER_MISSION_WAYPOINT, &compassReceiveMissionWaypoints);
    commSetGameCmdHandler(SERVER_MISSION_KEYDOOR, &compassReceiveWaypointList);
    // Each set of services and hooks is fetched, changed and stored back whole, so the members
    // other modules installed are kept.
    GameCmdServices g = commGameCmdServices();
    // With false the markers stay visible while the new requests are under way.
    g.waypointsResend = [] { compassResendWaypoints(false); };
    // A negative id becomes a number above the largest request id and so matches nothing.
    g.waypointMove = [](int id, const float position[3]) { compassApplyWaypointUpdate(position, uint32_t(id)); };
    commSetGameCmdServices(g);
    GameStartServices start = gameStartServices();
    start.hudResetMap = &compassFreeMissionWaypoints;
    gameStartSetServices(start);
    EntMenuHooks m = entMenuHooks();
    m.waypointToTarget = &compassSetWaypointToTarget;
    entMenuSetHooks(m);
    // After a forced move the destinations are sent again and shown once confirmed.
    MovementHooks move = movementHooks();
    move.forcedMove = [] { compassResendWaypoints(true); };
    movementSetHooks(move);
}

void waypointsResetForTests() {
    g_wp.server.clear();
    g_wp.mission.clear();
    g_wp.keydoor.clear();
    g_wp.zowie.clear();
    // Also rewinds the request counter and the marker numbers to their starting values.
    g_wp = WaypointState{};
    g_hooks = WaypointHooks{};
}

// Takes the last used id, so passing 16777213 makes the next request wrap to 1.
void waypointSetRequestCounterForTests(uint32_t last) { g_wp.requestCounter = last; }
