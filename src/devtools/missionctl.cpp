// Mission control: NPC routes and spawn volumes from the world's groups, the map server's beacon
// graph, and their drawing.
#include "devtools/missionctl.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "core/tokenize.h"
#include "graphics/camera.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "renderer/debugprim.h"
#include "system/error.h"
#include "textparser/structnet.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/groupwalk.h"
#include "world/tracker.h"
#include "world/worldreceive.h"

namespace {

// The smallest beacon on the wire: its 16 floats and the 1-bit 0 that ends its links.
constexpr uint64_t kBeaconMinBits = 16 * 32 + 1;
constexpr float kBarbBack = 0.3f;  // barbs end 30 percent of the arrow back from its head

// Routes and volumes are worked out from the world, beacons come from the server. A new beacon
// message empties the first two and clears collected, so the next routeRebuild walks the world
// again.
struct State {
    std::vector<MissionRoute> routes;
    std::vector<MissionSpawnVolume> volumes;
    std::vector<MissionBeacon> beacons;
    int radius = 0;
    // The longest distance between two linked usable beacons; drawBeacons uses it to skip beacons
    // whose links must all be out of sight.
    float longestLink = 0;
    bool collected = false;  // routes and volumes match the beacons' message
    bool pending = false;    // the beacons are out of date: ask once the switch is on
};
State g;

bool finite3(const Vec3 v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

void cameraPosition(Vec3 out) { copyVec3(out, cam_info.mat[3]); }

// An entry without a matrix sits exactly where its parent does, so the parent's is copied.
void childMatrix(const Mat4 parent, const GroupEnt* ent, Mat4 out) {
    if (ent->mat)
        mulMat4Swapped(parent, *ent->mat, out);
    else
        std::memcpy(out, parent, sizeof(Mat4));
}

MissionPos childPosition(const Mat4 parent, const GroupEnt* ent) {
    Mat4 m;
    childMatrix(parent, ent, m);
    MissionPos p;
    // Row 3 of a matrix holds its position.
    copyVec3(p.pos, m[3]);
    return p;
}

// "%d" of a property value: leading blanks, a sign and digits; false when there are none.
bool parseInt(const char* text, long* out) {
    if (!text) return false;
    char* end = nullptr;
    // strtol leaves errno alone on success, so it is cleared to keep an earlier error from
    // refusing a good number.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // A number out of range is refused and not clamped; "2b" still reads as 2.
    if (end == text || errno == ERANGE) return false;
    *out = v;
    return true;
}

// The width and height after the tag: "_64_32" reads as "%f %f" of " 64 32"; what cannot be
// read stays 0.
void spawnVolumeSize(const char* afterTag, float* width, float* height) {
    std::string text(afterTag);
    std::replace(text.begin(), text.end(), '_', ' ');
    *width = *height = 0;
    const char* p = text.c_str();
    char* end = nullptr;
    const float w = std::strtof(p, &end);
    // With no width the height is not tried, and both stay 0. "_64" gives a width of 64 and a
    // height of 0.
    if (end == p) return;
    *width = w;
    p = end;
    const float h = std::strtof(p, &end);
    if (end != p) *height = h;
}

// The box stands on the child's position, w wide along the matrix's x and z axes and h high along
// y. Positions of siblings need the parent's matrix, which is why both matrices are passed.
void addSpawnVolume(const GroupDef* parent, const Mat4 parentMat, int index, const Mat4 mat, const char* tag) {
    float w = 0, h = 0;
    spawnVolumeSize(tag + kSpawnVolumeTagLength, &w, &h);
    MissionSpawnVolume v{};
    // Each bit of k picks a side: 4 for x, 2 for y, 1 for z. With w 64 and h 32, corner 0 is at
    // (-32, 0, -32) and corner 7 at (32, 32, 32). drawSpawnVolumes finds the edges from this
    // numbering.
    for (int k = 0; k < 8; ++k) {
        const float dx = (k & 4) ? w / 2 : -w / 2;
        const float dy = (k & 2) ? h : 0;
        const float dz = (k & 1) ? w / 2 : -w / 2;
        for (int c = 0; c < 3; ++c) v.corners[k][c] = mat[3][c] + dx * mat[0][c] + dy * mat[1][c] + dz * mat[2][c];
    }
    copyVec3(v.centre, mat[3]);
    v.centre[1] += h / 2;
    for (int j = 0; j < parent->count; ++j) {
        const GroupEnt* sib = &parent->entries[j];
        // The encounters are the volume's siblings in the same group, found by name in any case;
        // they keep child order, and drawing uses the first.
        if (j == index || !sib->def || !sib->def->name || !strstri(sib->def->name, "Encounter")) continue;
        v.encounters.push_back(childPosition(parentMat, sib));
    }
    g.volumes.push_back(std::move(v));
}

// The match is exact, including case; -1 stands for any other value.
int routeTypeOf(const char* value) {
    if (std::strcmp(value, "PingPong") == 0) return kRoutePingPong;
    if (std::strcmp(value, "Circle") == 0) return kRouteCircle;
    if (std::strcmp(value, "OneWay") == 0) return kRouteOneWay;
    return -1;
}

// False when the type is none of the three: the rest of this group is then left alone.
bool addRoute(const GroupDef* parent, const Mat4 parentMat, int index, const Mat4 mat, const char* typeValue) {
    const int type = routeTypeOf(typeValue);
    if (type < 0) return false;
    MissionRoute r{};
    r.type = type;
    for (int j = 0; j < parent->count; ++j) {
        const GroupEnt* sib = &parent->entries[j];
        if (j == index || !sib->def) continue;
        const char* enc = groupDefFindPropertyValue(sib->def, "EncounterPosition");
        if (enc && enc[0]) r.points.push_back(childPosition(parentMat, sib));
    }
    // Has to be taken before the start is added, or it would no longer be the start's index.
    r.encounterCount = int(r.points.size());
    MissionPos start;
    copyVec3(start.pos, mat[3]);
    r.points.push_back(start);
    // Patrol points 2 .. the child count, in number order and, within a number, in child order.
    std::vector<std::pair<long, int>> patrol;
    for (int j = 0; j < parent->count; ++j) {
        const GroupEnt* sib = &parent->entries[j];
        long n = 0;
        // A sibling without a readable number is passed over, as is the route's own child.
        if (j == index || !sib->def || !parseInt(groupDefFindPropertyValue(sib->def, "PatrolPoint"), &n)) continue;
        if (n >= 2 && n <= parent->count) patrol.emplace_back(n, j);
    }
    // Numbers 3, 2, 3 on children 1, 4, 5 give the order 4, 1, 5. The stable sort keeps children 1
    // and 5 in that order.
    std::stable_sort(patrol.begin(), patrol.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [n, j] : patrol) r.points.push_back(childPosition(parentMat, &parent->entries[j]));
    g.routes.push_back(std::move(r));
    return true;
}

// Goes depth first, with mat placing def itself. Each child is checked for a volume and a route
// before it is entered, and one child can give both.
void collectGroup(GroupDef* def, const Mat4 mat, uint32_t walk) {
    for (int i = 0; i < def->count; ++i) {
        GroupEnt* ent = &def->entries[i];
        GroupDef* child = ent->def;
        if (!child) continue;
        Mat4 m;
        childMatrix(mat, ent, m);
        if (const char* tag = child->name ? strstri(child->name, kSpawnVolumeTag) : nullptr)
            addSpawnVolume(def, mat, i, m, tag);
        if (const char* type = groupDefFindPropertyValue(child, "RouteType"))
            if (!addRoute(def, mat, i, m, type)) return;
        uint32_t saved;
        // A child the walk refuses is not entered, but its own volume and route are already
        // recorded. The saved value must go back through groupWalkLeave after the descent.
        if (!groupWalkEnter(child, def, walk, &saved)) continue;
        collectGroup(child, m, walk);
        groupWalkLeave(child, saved);
    }
}

// Alpha goes into the top byte: 0x112233 with 128 gives 0x80112233. The clamp keeps a value from
// spilling past that byte.
uint32_t withAlpha(uint32_t rgb, int alpha) { return (rgb & 0xFFFFFF) | uint32_t(std::clamp(alpha, 0, 255)) << 24; }

// Spreads whole arrows evenly between the two points. A length of 2.6 spacings rounds to 3 arrows,
// each starting a third of the way after the last; under half a spacing nothing is drawn.
void drawArrows(const Vec3 from, const Vec3 to, uint32_t rgb, const Vec3 camera) {
    Vec3 a, b, dir;
    copyVec3(a, from);
    copyVec3(b, to);
    a[1] += kRouteLift;
    b[1] += kRouteLift;
    subVec3(b, a, dir);
    const float length = lengthVec3(dir);
    // Turning an infinite or NaN length into an int below would be undefined.
    if (!std::isfinite(length)) return;
    const int n = int(std::round(length / kRouteArrowSpacing));
    // Also keeps a zero length away from the division on the next step.
    if (n <= 0) return;
    scaleVec3(dir, 1 / length, dir);
    // A horizontal direction at right angles to dir: for (0, 0, 1) it is (1, 0, 0). A vertical dir
    // makes it zero, so a fixed one is used instead.
    Vec3 side = {dir[2], 0, -dir[0]};
    if (normalVec3(side) == 0) setVec3(side, 1, 0, 0);  // a vertical segment
    const float step = length / float(n);
    for (int k = 0; k < n; ++k) {
        Vec3 tail, head;
        scaleAddVec3(a, step * float(k), dir, tail);
        scaleAddVec3(tail, kRouteArrowLength, dir, head);
        const int tailAlpha = missionControlAlpha(distance3(camera, tail), kRouteFadeNear, kRouteFadeFar);
        const int headAlpha = missionControlAlpha(distance3(camera, head), kRouteFadeNear, kRouteFadeFar);
        // Skipped only when both ends are fully faded; an arrow across the fade limit is still
        // drawn.
        if (tailAlpha == 0 && headAlpha == 0) continue;
        const uint32_t headColour = withAlpha(rgb, headAlpha);
        drawLine3DWidth(tail, head, withAlpha(rgb, tailAlpha), headColour, kRouteArrowWidth);
        Vec3 back, barb;
        scaleAddVec3(head, -kRouteArrowLength * kBarbBack, dir, back);
        addVec3(back, side, barb);
        drawLine3DWidth(head, barb, headColour, headColour, kRouteArrowWidth);
        subVec3(back, side, barb);
        drawLine3DWidth(head, barb, headColour, headColour, kRouteArrowWidth);
    }
}

uint32_t routeColour(int type) {
    switch (type) {
        case kRouteCircle: return kRouteColourCircle;
        case kRouteOneWay: return kRouteColourOneWay;
        default: return kRouteColourPingPong;
    }
}

// Each encounter points to the start, then the arrows follow the patrol points in order, and a
// circle closes back to the start. A circle without patrol points closes onto itself, which has no
// length and draws nothing.
void drawRoutes(const Vec3 camera) {
    for (const MissionRoute& r : g.routes) {
        const uint32_t rgb = routeColour(r.type);
        const int startIndex = r.encounterCount;
        // Always a valid index, because addRoute adds the start to every route it stores.
        const float* start = r.points[size_t(startIndex)].pos;
        for (int i = 0; i < startIndex; ++i) drawArrows(r.points[size_t(i)].pos, start, rgb, camera);
        for (size_t i = size_t(startIndex) + 1; i < r.points.size(); ++i)
            drawArrows(r.points[i - 1].pos, r.points[i].pos, rgb, camera);
        if (r.type == kRouteCircle) drawArrows(r.points.back().pos, start, rgb, camera);
    }
}

int beaconAlpha(float distance) {
    // Larger rings stay visible from further away, as the radius is added to the far limit.
    return missionControlAlpha(distance, kBeaconFadeNear, float(g.radius) + kBeaconFadeFarExtra);
}

void drawBeacons(const Vec3 camera) {
    const float radius = float(g.radius);
    for (const MissionBeacon& b : g.beacons) {
        // A position that is not finite cannot be drawn; such beacons stay in the list only so
        // that link numbers still fit.
        if (!b.usable) continue;
        const float d = distance3(camera, b.pos);
        const int alpha = beaconAlpha(d);
        if (alpha > 0) {
            const uint32_t rgb = b.connected ? kBeaconColourConnected : kBeaconColourUnconnected;
            // Stronger rings get more segments: 35 at alpha 255, 10 when nearly faded.
            const int segments = alpha / 10 + 10;
            Vec3 prev = {b.pos[0] + radius, b.pos[1], b.pos[2]};
            int prevAlpha = beaconAlpha(distance3(camera, prev));
            // The last step is a full turn, so it ends at the first point and closes the ring.
            for (int s = 1; s <= segments; ++s) {
                const float angle = kTwoPi * float(s) / float(segments);
                const Vec3 cur = {b.pos[0] + radius * std::cos(angle), b.pos[1], b.pos[2] + radius * std::sin(angle)};
                const int curAlpha = beaconAlpha(distance3(camera, cur));
                drawLine3DWidth(prev, cur, withAlpha(rgb, prevAlpha), withAlpha(rgb, curAlpha), 1);
                copyVec3(prev, cur);
                prevAlpha = curAlpha;
            }
        }
        // No linked beacon can be nearer to the camera than d less the longest link. At d 900 with
        // a longest link of 300 the test is made at 600; if that is faded, every far end is too.
        // The beacon's own alpha may be 0 here while a link is still visible.
        if (b.links.empty() || beaconAlpha(d - g.longestLink) <= 0) continue;
        const uint32_t fromColour = withAlpha(kBeaconLinkColour, alpha);
        for (int link : b.links) {
            // The index needs no check, since routeReceivePoints drops links past the end of the
            // list.
            const MissionBeacon& to = g.beacons[size_t(link)];
            if (!to.usable) continue;
            drawLine3DWidth(b.pos, to.pos, fromColour, withAlpha(kBeaconLinkColour, beaconAlpha(distance3(camera, to.pos))),
                            1);
        }
    }
}

int spawnAlpha(const Vec3 camera, const Vec3 p) {
    return missionControlAlpha(distance3(camera, p), kSpawnFadeNear, kSpawnFadeFar);
}

void drawSpawnVolumes(const Vec3 camera) {
    for (const MissionSpawnVolume& v : g.volumes) {
        // The slack brings the centre nearer for this test, so a box is not dropped while a part
        // of it may still be in range.
        const float d = distance3(camera, v.centre) - kSpawnCentreSlack;
        if (missionControlAlpha(d, kSpawnFadeNear, kSpawnFadeFar) == 0) continue;
        if (!v.encounters.empty()) {
            const float* e = v.encounters.front().pos;
            drawLine3DWidth(e, v.centre, withAlpha(kSpawnEncounterColour, spawnAlpha(camera, e)),
                            withAlpha(kSpawnEncounterColour, spawnAlpha(camera, v.centre)), 1);
        }
        int alpha[8];
        // Worked out once per corner, as three edges meet at each.
        for (int k = 0; k < 8; ++k) alpha[k] = spawnAlpha(camera, v.corners[k]);
        // Corners whose numbers differ in one bit share an edge. Corner 1 reaches 0, 3 and 5; the
        // line to 0 was drawn from corner 0, so only 3 and 5 are drawn. That leaves 12 of the 24
        // pairs.
        for (int k = 0; k < 8; ++k)
            for (int bit = 1; bit < 8; bit <<= 1) {
                const int other = k ^ bit;
                if (other < k) continue;  // each edge once
                drawLine3DWidth(v.corners[k], v.corners[other], withAlpha(kSpawnBoxColour, alpha[k]),
                                withAlpha(kSpawnBoxColour, alpha[other]), 1);
            }
    }
}

void runAtMouse(const char* line) {
    int x = 0, y = 0;
    inpMousePos(&x, &y);
    cmdParse(line, x, y);
}

}  // namespace

int missionControlAlpha(float distance, float nearDist, float farDist) {
    // NaN fails both comparisons below and would reach the conversion to int.
    if (std::isnan(distance)) return 0;
    const float scale = g_gameVars.visScale;
    const float nearScaled = nearDist * scale, farScaled = farDist * scale;
    // With near 100, far 300 and a scale of 1, a distance of 200 gives 127. If the far limit is
    // not above the near one, one of these two returns always applies, so the division never sees
    // zero.
    if (distance <= nearScaled) return 255;
    if (distance >= farScaled) return 0;
    return int(255 * (farScaled - distance) / (farScaled - nearScaled));
}

// With the switch off the request is only remembered. Otherwise two commands are run at the mouse
// position, and the beacons come later through routeReceivePoints.
void routeServerRun() {
    if (!g_missionControl) {
        g.pending = true;
        return;
    }
    g.pending = false;
    runAtMouse("beaconprocessnpc");
    runAtMouse("servermissioncontrol 1");
}

bool routeServerRequested() { return g.pending; }

void routeCollect() {
    // Cleared first so that a second collection does not double the entries.
    g.routes.clear();
    g.volumes.clear();
    // Set even when the world yields nothing, so an empty result is not collected again on every
    // draw.
    g.collected = true;
    // The world's walk visits the roots; each root's children are taken in order, each checked
    // and then entered, so the walk below is the collection's own.
    groupTreeTraverseDefs(groupInfo(), [](GroupDef* root, const Mat4 mat, void*) {
        // Each root gets a walk of its own.
        const uint32_t walk = groupWalkBegin();
        uint32_t saved;
        if (groupWalkEnter(root, nullptr, walk, &saved)) {
            collectGroup(root, mat, walk);
            groupWalkLeave(root, saved);
        }
        return 0;
    }, nullptr);
}

// Collects only after a beacon message or at the first use; other calls just draw what is stored.
void routeRebuild() {
    if (!g.collected) routeCollect();
    Vec3 camera;
    cameraPosition(camera);
    drawRoutes(camera);
    missionControlDraw();
}

// Draws the volumes as last collected and does not walk the world itself.
void missionControlDraw() {
    Vec3 camera;
    cameraPosition(camera);
    drawBeacons(camera);
    drawSpawnVolumes(camera);
}

// Reads the whole message into a local list and replaces the stored beacons only at the end, so a
// damaged message leaves the earlier ones in place.
void routeReceivePoints(Packet* packet) {
    const uint32_t radius = pktGetBitsPack(packet, 1);
    const uint32_t count = pktGetBitsPack(packet, 1);
    auto damaged = [&] { return bsGetErrorFlags(&packet->stream) != kBsErrorNone; };
    // Each beacon takes at least 513 bits, so 1000 bits left can hold only one. This bounds the
    // count before memory is set aside for it.
    if (damaged() || count > pktBitsLeft(packet) / kBeaconMinBits) {
        pktMarkDamaged(packet);
        Errorf("Mission control: a damaged beacon message was ignored");
        return;
    }
    std::vector<MissionBeacon> beacons(count);
    int dropped = 0;
    for (MissionBeacon& b : beacons) {
        float m[16];
        for (float& f : m) f = pktGetF32(packet);
        // Only the position, floats 12 to 14, is kept; the others are read to stay in step with
        // the message.
        setVec3(b.pos, m[12], m[13], m[14]);
        // An unusable beacon keeps its place, because links refer to beacons by their index.
        b.usable = finite3(b.pos);
        for (;;) {
            const uint32_t link = pktGetBitsPack(packet, 1);
            // A 0 ends the list, so beacon 0 is never the target of a link. The damage test ends
            // the loop when the data runs out.
            if (damaged() || link == 0) break;
            if (link >= count) {
                ++dropped;
                // Reading goes on after a bad link, so the next beacon still starts at the right
                // bit.
                continue;
            }
            b.links.push_back(int(link));
        }
        if (damaged()) break;
    }
    if (damaged()) {
        Errorf("Mission control: a beacon message cut short was ignored");
        return;
    }
    if (dropped) Errorf("Mission control: %d beacon links past the message's %u beacons were dropped", dropped, count);

    g.beacons = std::move(beacons);
    g.volumes.clear();
    // Held to the largest int before the conversion, which would otherwise turn a huge radius
    // negative.
    g.radius = int(std::min<uint32_t>(radius, 0x7FFFFFFF));
    g.longestLink = 0;
    for (MissionBeacon& b : g.beacons) {
        if (!b.links.empty()) b.connected = true;
        for (int link : b.links) {
            MissionBeacon& to = g.beacons[size_t(link)];
            // A link marks both its ends, even if the other beacon lists none of its own. This
            // needs the complete list, so it cannot be done while reading.
            to.connected = true;
            // Unusable ends are left out, since an infinite distance here would defeat the skip
            // test in drawBeacons.
            if (b.usable && to.usable) g.longestLink = std::max(g.longestLink, distance3(b.pos, to.pos));
        }
    }
    g.routes.clear();
    // With routes and volumes emptied, this makes the next routeRebuild collect them again.
    g.collected = false;
}

const std::vector<MissionRoute>& missionRoutes() { return g.routes; }
const std::vector<MissionSpawnVolume>& missionSpawnVolumes() { return g.volumes; }
const std::vector<MissionBeacon>& missionBeacons() { return g.beacons; }
int missionBeaconRadius() { return g.radius; }
float missionLongestLink() { return g.longestLink; }
bool missionRoutesCollected() { return g.collected; }

void missionControlResetForTests() { g = State{}; }

void missionControlInstall() {
    // The current set is copied, three entries are changed and the whole is put back, so the other
    // services stay as they were.
    DevToolsServices tools = svcDevTools();
    tools.routeServerRequested = &routeServerRequested;
    tools.routeServerRun = &routeServerRun;
    tools.routeRebuild = &routeRebuild;
    svcSetDevTools(tools);

    WorldReceiveServices receive = worldReceiveServices();
    // A refresh asked for by the world receiver takes the same way as the tool's own, and waits as
    // pending while the switch is off.
    receive.editorRoutesRefresh = &routeServerRun;
    worldSetReceiveServices(receive);

    commSetGameCmdHandler(SERVER_MISSION_CONTROL, [](Packet* packet, int) { routeReceivePoints(packet); });
}
