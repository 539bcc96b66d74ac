/*
 * Runs once per frame from handleCursor, which clears the last pick, settles the wait cursor and
 * look mode, and lets cursorWorldUpdate pick the world when no window or tool has the mouse. The
 * pick goes to one handler: entity placement, power targeting, an entity, an object or a walk over
 * the ground. A drop of a dragged object is handled afterwards from the same s_pick and
 * s_underMouse, so both must be fresh by then. Double clicks leave a walk target behind that
 * worldObjectArrived finishes in a later call. Subsystems above are reached through s_hooks, and a
 * hook that is not installed counts as false, 0 or nothing done.
 */
#include "widgets/uiworldclick.h"
#include "core/standin.h"

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "entity/dooranim.h"
#include "entity/entclient.h"
#include "entity/entcoll.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "entity/entref.h"
#include "entity/entservices.h"
#include "entity/enttargetsvc.h"
#include "entity/motion.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "system/timing.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uicursor.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "world/groupprops.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr float kUseDistanceSq = kWorldUseDistance * kWorldUseDistance;
// Passed to followPoint with a double-clicked object and checked again in worldObjectArrived.
// Plain ground walks pass 0, so their arrival clicks nothing.
constexpr int kActionObject = 1;
// Entity kinds of the entity table this file tells apart beside the entity library's own names.
constexpr int kKindNpc = 1;
// Compared with entKind: entities of this kind are entered with a door request instead of being
// touched.
constexpr int kKindDoor = 8;  // the follow layer's arrival action: click the object

WorldClickHooks s_hooks;
double (*s_clock)() = nullptr;

// The current frame's pick. It stays empty in frames that skip cursorWorldUpdate, so a drop over a
// window finds no object or bin.
WorldPick s_pick;
// Set by cursorOnEntity and taken back by entityCursorFlags when the entity fails the selection
// test, which also keeps it from receiving a drop.
Entity* s_underMouse = nullptr;
int s_lastTarget = 0;

// Double clicks.
double s_lastClick = -1e9;
// The object and entity records exclude each other: a click on one kind clears the other, so
// object, entity, object is never a double click.
const GroupDef* s_lastObject = nullptr;
EntityRef s_lastEntity = 0;
const GroupDef* s_walkObject = nullptr;  // the object a double click walks to
int s_walkExtra = 0;

// Drops.
bool s_armed = false;
bool s_doorPending = false;  // the door code's request as the last frame saw it
bool s_asking = false;
// A copy, because the drag itself ends as soon as the question is queued. Valid only while
// s_asking is set.
TrayDrag s_askDrag{};
int s_askServerId = 0;

double seconds() { return s_clock ? s_clock() : timerTicksToSeconds(timerCpuTicks64()); }

const char* prop(const GroupDef* def, const char* name) { return def ? groupDefFindPropertyValue(def, name) : nullptr; }
// Presence is enough here, even with an empty value; hasValue also wants text in it.
bool has(const GroupDef* def, const char* name) { return def && groupDefFindProperty(def, name) != nullptr; }
bool hasValue(const GroupDef* def, const char* name) {
    const char* v = prop(def, name);
    return v && *v;
}
bool isDoorValue(const char* v) { return v && (strcasecmp(v, "Door") == 0 || strcasecmp(v, "ReturnDoor") == 0); }

// A null player is out of reach. The limit is a squared distance and itself lies outside: at 225 a
// point exactly 15 away fails.
bool within(const Entity* player, const Vec3 point, float distanceSq) {
    return player && distance3Squared(player->mat[3], point) < distanceSq;
}

// Without the hook, phases are taken to match, so entities stay clickable.
bool phasesMatch(const Entity* player, const Entity* e) {
    const EntPartHooks& parts = entParts();
    return !VTR_HOOK_INSTALLED(parts, visionPhasesMatch) || parts.visionPhasesMatch(player, e);
}

bool leftPressed() { return mouseDown(kMouseButtonLeft); }
// A held right button blocks walking and following unless look mode is on.
bool rightFree() { return !mouseIsDown(kMouseButtonRight) || g_canLook; }

int currentTargetId() {
    int id = 0;
    const MapLinkServices& map = commMapServices();
    return VTR_CALL_HOOK(map, currentTarget, &id) ? id : 0;
}

// The HUD's hook comes first and the entity library's target service is the fallback. A null
// entity clears the target, as handleCursor does.
void setTarget(Entity* e) {
    if (VTR_HOOK_INSTALLED(s_hooks, targetSetEntity)) s_hooks.targetSetEntity(e);
    else if (VTR_HOOK_INSTALLED(entSvcTarget(), selectTarget)) entSvcTarget().selectTarget(e);
}

// Starts a client command in the shared input packet. The caller must append the arguments at once
// and in the order the command expects; on null it sends nothing.
Packet* command(int id) {
    Packet* p = commInputPacket();
    if (p) pktSendBitsPack(p, 1, uint32_t(id));
    return p;
}

void sendPoint(Packet* p, const Vec3 v) {
    for (int i = 0; i < 3; ++i) pktSendF32(p, v[i]);
}

// A null point leaves the position out of the command altogether, as for portals.
void sendNamed(int id, const char* name, const Vec3 point) {
    if (Packet* p = command(id)) {
        pktSendString(p, name);
        if (point) sendPoint(p, point);
    }
}

// Moves a point onto the ground below it, when there is ground.
void dropToGround(Vec3 point) {
    const EntTargetServices& t = entSvcTarget();
    if (!VTR_HOOK_INSTALLED(t, collide)) return;
    // Starting 5 above lets a point lying on the ground or just under it still find the surface: y
    // 20 is searched from 25 down to -9980. Without a hit the point stays where it was.
    const Vec3 top = {point[0], point[1] + 5, point[2]};
    const Vec3 bottom = {point[0], point[1] - 10000, point[2]};
    TargetWorldHit hit{};
    if (t.collide(top, bottom, 0, kTargetCollReach, &hit)) copyVec3(point, hit.pos);
}

void mouseRay(float length, Vec3 start, Vec3 end) {
    int x = 0, y = 0;
    mouseGetPos(&x, &y);
    const EntTargetServices& t = entSvcTarget();
    if (VTR_HOOK_INSTALLED(t, screenToWorldRay)) {
        t.screenToWorldRay(float(x), float(y), length, start, end);
        return;
    }
    // The fallback ignores the mouse position and runs from the camera's place against its third
    // axis; with no camera matrix either, the identity puts it at the origin.
    Mat4 cam;
    identityMat4(cam);
    VTR_CALL_HOOK(t, cameraMat, cam);
    copyVec3(start, cam[3]);
    scaleAddVec3(start, -length, cam[2], end);
}

void pickAt(float x, float y, float length, WorldPick* out) {
    *out = WorldPick{};
    cursorPickUnderMouse(x, y, length, &out->result, out->end, nullptr, &out->hitWorld, length, nullptr);
    // The identifier is asked for only when the pick has a tracker; otherwise extra stays 0, which
    // later code reads as no base item.
    if (out->result.tracker) out->extra = uiHookCall<&WorldClickHooks::objectIdentifier>(s_hooks, out->result.tracker);
}

// Disarming makes the next drag pass through its own arming call before it can drop.
void endDrag() {
    uiHookCall<&WorldClickHooks::dragEnd>(s_hooks);
    s_armed = false;
}

void tradeYes(void*) {
    // The flag guards the stored copy: an answer after s_asking was cleared gives nothing away.
    if (s_asking) uiHookCall<&WorldClickHooks::gift>(s_hooks, static_cast<const TrayDrag*>(&s_askDrag), s_askServerId);
    s_asking = false;
}
void tradeNo(void*) { s_asking = false; }

// A second click on the same object or entity within half a second walks there or follows.
void doubleClick(const GroupDef* def, const Mat4 mat, int extra, Entity* e) {
    if (!clickToMoveEnabled() || !leftPressed() || !rightFree()) return;
    const double t = seconds();
    // The interval is taken before the time is overwritten. Clicks at 10.0 and 10.3 on the same
    // thing make a double click; at 10.0 and 10.6 the second one merely starts a new pair.
    const double since = t - s_lastClick;
    s_lastClick = t;
    if (def) {
        if (def == s_lastObject && since < kDoubleClickSeconds) {
            // The object and its identifier are stored before the walk is requested, since
            // worldObjectArrived needs both to perform the click at the end.
            s_walkObject = def;
            s_walkExtra = extra;
            uiHookCall<&UiLowerState::followPoint>(uiLowerState(), static_cast<const float*>(mat[3]), kActionObject);
        }
        s_lastObject = def;
        s_lastEntity = 0;
    } else if (e) {
        // Following needs no arrival record, so s_walkObject is left as it is.
        const EntityRef ref = erGetRef(e);
        if (ref == s_lastEntity && since < kDoubleClickSeconds) uiHookCall<&UiLowerState::followEntity>(uiLowerState(), e);
        s_lastEntity = ref;
        s_lastObject = nullptr;
    }
}

void targetChangeCheck() {
    const int target = currentTargetId();
    // A target change drops the queued power unless the player is confused. The new target is
    // recorded in both cases, so one change is acted on at most once.
    if (target != s_lastTarget && !uiHookCall<&WorldClickHooks::confused>(s_hooks)) uiHookCall<&WorldClickHooks::abortQueuedPower>(s_hooks);
    s_lastTarget = target;
}

// Pitches the matrix by minus a quarter turn for the targeting effect and the placement hook.
void flatten(Mat4 m) { pitchMat3(m, -std::numbers::pi_v<float> / 2); }

}  // namespace

void worldClickSetHooks(const WorldClickHooks& hooks) { s_hooks = hooks; }
const WorldClickHooks& worldClickHooks() { return s_hooks; }
void worldClickSetClock(double (*clock)()) { s_clock = clock; }
Entity* worldClickEntityUnderMouse() { return s_underMouse; }
bool dragDropArmed() { return s_armed; }
bool dragDropAsking() { return s_asking; }

bool clickToMoveEnabled() {
    const OptionServices& options = svcOptions();
    // A missing option service counts as off, which the invert variable still turns into on.
    const bool on = VTR_HOOK_INSTALLED(options, get) && options.get(kOptionClickToMove) != 0;
    return g_gameVars.ctmInvert ? !on : on;
}

// Zero or a negative override means the default of 150.
float clickToMoveDistance() { return g_gameVars.ctmDist > 0 ? g_gameVars.ctmDist : kClickToMoveDefault; }

bool segmentSphereExit(const Vec3 a, const Vec3 b, const Vec3 centre, float radius, Vec3 out) {
    Vec3 d, f;
    subVec3(b, a, d);
    subVec3(a, centre, f);
    // Solves for the t at which a + t*d lies on the sphere. From the centre with d = (2,0,0) and
    // radius 5: qa 4, qb 0, qc -25, disc 400, so t = 20/8 = 2.5 and x = 5. Since t is not held to
    // 0..1, b gives only the direction.
    const float qa = dotVec3(d, d), qb = 2 * dotVec3(f, d), qc = dotVec3(f, f) - radius * radius;
    const float disc = qb * qb - 4 * qa * qc;
    // Catches a zero-length segment before the division by qa, and a line that misses before the
    // root of a negative number.
    if (qa <= 0 || disc < 0) {
        copyVec3(out, centre);
        return false;
    }
    const float t = (-qb + std::sqrt(disc)) / (2 * qa);
    scaleAddVec3(a, t, d, out);
    return true;
}

bool objectIgnoredByPick(const GroupDef* def) {
    if (!def) return false;
    // The order of tests decides: a minimap texture hides the object whatever else it carries,
    // while a kiosk, plaque or interaction keeps it even if its visit location is not wanted.
    if (hasValue(def, "MinimapTextureName")) return true;
    if (hasValue(def, "Kiosk") || hasValue(def, "Plaque") || has(def, "ArenaKiosk") || has(def, "Interact")) return false;
    if (has(def, "VisitLocation")) {
        const char* v = prop(def, "VisitLocation");
        // Visit locations stay pickable only while the hook confirms the name; without the hook
        // they are passed over.
        return !(v && uiHookCall<&WorldClickHooks::visitLocation>(s_hooks, v));
    }
    return false;
}

// Decides on the hand cursor and whether a click is handled. VisitLocation is not in the list, so
// that property alone makes nothing clickable.
bool objectIsUsable(const GroupDef* def, const Entity* player) {
    if (!def) return false;
    if (hasValue(def, "Kiosk") || hasValue(def, "Plaque") || hasValue(def, "Interact")) return true;
    if (hasValue(def, "Zowie") && uiHookCall<&WorldClickHooks::zowie>(s_hooks, player)) return true;
    if (has(def, "ArenaKiosk") || has(def, "Workshop") || has(def, "Portal")) return true;
    if (isDoorValue(prop(def, "Door"))) return true;
    return has(def, "personal_storage") || has(def, "ArchitectKiosk");
}

void entityCursorFlags(Entity* e, Entity* player, bool* selectClick, bool* hover) {
    *selectClick = leftPressed() && cursorState().targetMode == 0;
    *hover = true;
    // Any of these three switches lifts the limits on kind and selectability; the phase test at
    // the end still applies.
    if (!(targetSelectAnyEntity() || g_gameVars.placeentity || g_gameVars.debugCamera)) {
        const int kind = entKind(e);
        const bool kindOk = kind == kKindNpc || kind == kEntKindPlayer || kind == kEntKindCharacter ||
                            kind == kEntKindCritter || kind == kEntKindByTypeName;
        const bool baseEdit = uiHookCall<&UiBaseHooks::editMode>(uiBaseHooks()) != 0;
        if (!(kindOk && !e->selectionBarred && entIsSelectable(e) && !baseEdit)) {
            *selectClick = false;
            // Forgetting the entity here keeps it from being offered to a drop or reported as
            // under the mouse, even where it still shows a hover cursor.
            s_underMouse = nullptr;
            *hover = kind == kKindDoor || kind == kEntKindByTypeName || uiHookCall<&WorldClickHooks::onInteractiveItem>(s_hooks, e);
        }
    }
    if (!phasesMatch(player, e)) *selectClick = *hover = false;
}

void cursorOnEntity(Entity* e, Entity* player) {
    // Must come before entityCursorFlags, which may clear it again.
    s_underMouse = e;
    bool select = false, hover = false;
    entityCursorFlags(e, player, &select, &hover);
    if (select) {
        setTarget(e);
        if (mouseRightClick()) uiHookCall<&WorldClickHooks::contextMenuOpen>(s_hooks, e);
    }
    const int kind = entKind(e);
    const float distSq = distance3Squared(player->mat[3], e->mat[3]);
    // A kind that is touched within its own reach rather than the fixed distance.
    const bool ownReach = kind == kEntKindByTypeName && entInInteractRange(player, e);
    const bool interactive = uiHookCall<&WorldClickHooks::onInteractiveItem>(s_hooks, e);
    if (hover) {
        if (kind == kEntKindByTypeName) {
            // Beyond reach no cursor is set for this kind, nor for doors and interactive items
            // below; other entities get theirs at any distance.
            if (ownReach) cursorSet(nullptr, kCursorHandOpen, 0, 2, 2);
        } else if (kind == kKindDoor || interactive) {
            if (distSq < kUseDistanceSq) cursorSet(nullptr, kCursorHandOpen, 0, 2, 2);
        } else {
            cursorSet(nullptr, kind == kEntKindCritter ? kCursorSelectEnemy : kCursorFriendly, 0, 2, 2);
        }
    }
    if (select || hover) doubleClick(nullptr, nullptr, 0, e);
    if (!leftPressed() || uiHookCall<&WorldClickHooks::noInteraction>(s_hooks)) return;
    if (!phasesMatch(player, e) || uiHookCall<&UiHudHooks::eventQueueWaiting>(uiHudHooks())) return;
    // Within 15 units, an NPC, an interactive item's entity or a critter that is no foe is
    // touched. Without the isFoe hook a critter counts as no foe.
    const bool touch = ownReach ||
                       ((kind == kKindNpc || interactive || (kind == kEntKindCritter && !uiHookCall<&WorldClickHooks::isFoe>(s_hooks, e))) &&
                        distSq < kUseDistanceSq);
    if (touch) {
        // Cancels the follow that doubleClick may have begun a few lines above, so a double click
        // within reach touches instead of following.
        uiHookCall<&UiLowerState::stopFollow>(uiLowerState());
        if (Packet* p = command(CLIENTINP_TOUCH_NPC)) pktSendBitsPack(p, kTouchNpcIdWidth, uint32_t(e->serverId));
    } else if (kind == kKindDoor && distSq < kUseDistanceSq) {
        uiHookCall<&UiLowerState::stopFollow>(uiLowerState());
        dooranim_SendEnterDoor(e->mat[3], nullptr);
    }
}

void cursorOnObject(const GroupDef* def, Entity* player, int extra, const Mat4 hit) {
    if (!objectIsUsable(def, player)) return;
    // The hand shows at any picked distance; objectClick is what checks the reach.
    cursorSet(nullptr, kCursorHandOpen, 0, 2, 2);
    if (leftPressed() && !uiHookCall<&WorldClickHooks::noInteraction>(s_hooks)) objectClick(player, def, hit[3], extra);
}

void objectClick(Entity* player, const GroupDef* def, const Vec3 point, int extra) {
    // Tested here because arrivals come through this function too: a walk that ends 15 units or
    // more from the point clicks nothing.
    if (!within(player, point, kUseDistanceSq)) return;
    // A door property wins outright, and the object's other properties are not looked at.
    if (isDoorValue(prop(def, "Door"))) {
        dooranim_SendEnterDoor(point, nullptr);
        uiHookCall<&UiLowerState::stopFollow>(uiLowerState());
        return;
    }
    objectInteract(player, def, point, extra);
    uiHookCall<&UiLowerState::stopFollow>(uiLowerState());
}

// The properties are not alternatives: an object with both a plaque and a kiosk triggers both. The
// distance is the caller's concern, since dragDrop calls this directly without a reach test.
void objectInteract(Entity* player, const GroupDef* def, const Vec3 point, int extra) {
    if (!def) return;
    if (const char* name = prop(def, "VisitLocation"); name && !objectIgnoredByPick(def) && uiHookCall<&WorldClickHooks::visitLocation>(s_hooks, name))
        sendNamed(CLIENTINP_TASK_REACHED_VISIT_LOCATION, name, point);
    if (const char* name = prop(def, "Workshop")) {
        if (Packet* p = command(CLIENTINP_WORKSHOP_INTERACT)) {
            pktSendString(p, name);
            pktSendBitsAuto(p, uint32_t(extra));
        }
    }
    if (const char* name = prop(def, "ArchitectKiosk")) sendNamed(CLIENTINP_ARCHITECTKIOSK_INTERACT, name, point);
    if (const char* name = prop(def, "Portal")) sendNamed(CLIENTINP_PORTAL_INTERACT, name, nullptr);
    if (const char* name = prop(def, "Plaque")) sendNamed(CLIENTINP_READ_PLAQUE, name, point);
    if (const char* name = prop(def, "Zowie"); name && uiHookCall<&WorldClickHooks::zowie>(s_hooks, static_cast<const Entity*>(player)))
        sendNamed(CLIENTINP_ZOWIE, name, point);
    // The map's kiosk name is one argument of the kiosk command, never part of a command line.
    if (const char* name = prop(def, "Kiosk")) uiHookCall<&WorldClickHooks::kioskHome>(s_hooks, name);
    BaseItem item{};
    // An identifier of 0 means no base item, and the hook is then not asked. Interact below is
    // sent only when the item was found, as the command needs its id.
    const bool haveItem = extra && uiHookCall<&WorldClickHooks::baseItem>(s_hooks, extra, &item);
    if (const char* name = prop(def, "Interact"); name && haveItem) {
        if (Packet* p = command(CLIENTINP_BASE_INTERACT)) {
            pktSendBitsPack(p, kBaseItemIdWidth, uint32_t(item.id));
            pktSendString(p, name);
        }
    }
    if (hasValue(def, "ArenaKiosk")) command(CLIENTINP_ARENAKIOSK_OPEN);
    // Both low flags together keep the window shut: storageFlags 3 blocks it, while 1 or 2 opens
    // it, as does an object with no base item.
    if (hasValue(def, "personal_storage") && !(haveItem && (item.storageFlags & 3) == 3)) {
        windowSetMode(kWdwStoredSalvage, kWdwGrowing);
        uiHookCall<&WorldClickHooks::rememberStorage>(s_hooks, point);
    }
}

void clickToMove(Entity* player) {
    WorldPick pick;
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    // Picks anew with a far longer ray than the frame's own, so a distant door or object can be
    // found although cursorWorldUpdate saw nothing.
    pickAt(float(mx), float(my), kWorldPickClickToMove, &pick);
    Entity* e = pick.result.entId ? entFromId(pick.result.entId) : nullptr;
    const GroupDef* def = static_cast<const GroupDef*>(pick.result.def);
    // Doors and usable objects react to double clicks only; a single click on one does not walk
    // towards it.
    if (e && entKind(e) == kKindDoor) return doubleClick(nullptr, nullptr, 0, e);
    if (def && objectIsUsable(def, player)) return doubleClick(def, pick.result.mat, pick.extra, nullptr);
    const float max = clickToMoveDistance();
    const float* from = player->mat[3];
    Vec3 point;
    if (pick.hitWorld) {
        copyVec3(point, pick.end);
        const float dist = std::sqrt(distance3Squared(from, point));
        if (dist > max) {
            Vec3 dir;
            subVec3(point, from, dir);
            normalVec3(dir);
            // A hit 400 away with a limit of 150 becomes a point 149 along the same line. That
            // point may hang in the air or lie underground, hence the drop to the ground.
            scaleAddVec3(from, max - 1, dir, point);
            dropToGround(point);
        }
    } else {
        Vec3 start, end;
        mouseRay(max, start, end);
        // With nothing hit, the mouse ray is followed to where it leaves the walking sphere around
        // the player; if it misses that sphere, the far end of a long ray sets the direction.
        if (!segmentSphereExit(start, end, from, max - 1, point)) {
            mouseRay(kWorldPickClickToMove, start, end);
            copyVec3(point, end);
        }
        dropToGround(point);
    }
    uiHookCall<&UiLowerState::followPoint>(uiLowerState(), static_cast<const float*>(point), 0);
}

void targetPlacement(Entity* player, const WorldPick& pick) {
    CursorState& cs = cursorState();
    const float range = cs.targetRange;
    Mat4 mat;
    identityMat4(mat);
    const float* from = player->mat[3];
    // Compares squares to spare the root: a range of 60 accepts up to 3600.
    if (pick.hitWorld && distance3Squared(from, pick.end) <= range * range) {
        copyVec3(mat[3], pick.end);
        cs.targetMode = 1;
    } else {
        cs.targetMode = 5;
        Vec3 start, end;
        mouseRay(range + 100, start, end);
        // Out of range, the marker goes to the edge of the range sphere in mode 5; when the ray
        // misses the sphere it goes to the ray's end in mode 4.
        if (!segmentSphereExit(start, end, from, range - 1, mat[3])) {
            cs.targetMode = 4;
            copyVec3(mat[3], end);
        }
        dropToGround(mat[3]);
    }
    flatten(mat);
    // Runs after targetMode is set, so the hook can replace the mode chosen above, and before the
    // effect is moved.
    uiHookCall<&WorldClickHooks::placementStep>(s_hooks, static_cast<const Vec3*>(mat));
    cursorMoveTargetFx(mat);
}

void entityPlacement(const WorldPick& pick) {
    if (!leftPressed()) return;
    Entity* target = entFromId(currentTargetId());
    if (!target) return;
    const float* up = pick.result.mat[1];
    // Shifts the spot sideways along the hit matrix's second row but leaves the height alone: a
    // row of (1,0,0) moves x by 2, (0,1,0) moves nothing.
    const Vec3 at = {pick.end[0] + 2 * up[0], pick.end[1], pick.end[2] + 2 * up[2]};
    char line[160];
    std::snprintf(line, sizeof line, "entcontrol %d setpos %f %f %f%s", target->serverId, double(at[0]),
                  double(at[1]), double(at[2]), g_gameVars.placeentity == 2 ? " setspawn" : "");
    int x = 0, y = 0;
    mouseGetPos(&x, &y);
    cmdParse(line, x, y);
}

void dragDrop(const WorldPick& pick, Entity* player) {
    // The first call arms and returns; the drop happens on a later call with that frame's pick.
    if (!s_armed) {
        s_armed = true;
        return;
    }
    TrayDrag drag{};
    if (!uiHookCall<&WorldClickHooks::dragging>(s_hooks, &drag)) {
        s_armed = false;
        return;
    }
    // While the combined-enhancement question is open every drop is refused: answering it
    // later must not find a second item given meanwhile.
    if (s_asking) return endDrag();
    if (Entity* e = s_underMouse) {
        // A player takes any dragged type. The arena rule is asked only for an inspiration given
        // to a pet.
        const bool accepted = entKind(e) == kEntKindPlayer ||
                              (drag.type == kTrayInspiration && uiHookCall<&WorldClickHooks::mastermindPet>(s_hooks, e) &&
                               !uiHookCall<&WorldClickHooks::arenaForbidsGift>(s_hooks));
        if (accepted) {
            if (drag.type == kTrayEnhancement && drag.combineCount > 0) {
                s_askDrag = drag;
                // The server id is kept instead of the pointer, because the entity may be gone
                // when the answer comes.
                s_askServerId = e->serverId;
                s_asking = true;
                dialogQueue(kReallyTradeCombined, DIALOG_YES_NO, 0, 0, "YesString", &tradeYes, "NoString", &tradeNo,
                            nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
            } else {
                uiHookCall<&WorldClickHooks::gift>(s_hooks, static_cast<const TrayDrag*>(&drag), e->serverId);
            }
            return endDrag();
        }
    }
    const GroupDef* def = static_cast<const GroupDef*>(pick.result.def);
    if (def && has(def, "Interact") && pick.extra) {
        BaseItem item{};
        if (!uiHookCall<&WorldClickHooks::baseItem>(s_hooks, pick.extra, &item)) return;  // stays armed
        // The dragged type has to match the bin's function, salvage to salvage and so on. A
        // mismatch stores nothing and still ends the drag.
        const bool fits = (drag.type == kTraySalvage && item.function == kBinSalvage) ||
                          (drag.type == kTrayInspiration && item.function == kBinInspiration) ||
                          (drag.type == kTrayEnhancement && item.function == kBinEnhancement);
        if (fits && uiHookCall<&WorldClickHooks::slotHolds>(s_hooks, static_cast<const TrayDrag*>(&drag))) {
            // Opens the storage window only if it is closed or shows another bin, so repeated
            // drops on one bin do not send the interaction again.
            if (uiHookCall<&WorldClickHooks::storageWindowBin>(s_hooks) != item.id || !windowIsOpen(kWdwBaseStorage)) {
                objectInteract(player, def, pick.end, pick.extra);
                uiHookCall<&WorldClickHooks::setStorageWindowBin>(s_hooks, item.id);
            }
            // Salvage moves as a stack of at most 10000, so 12500 stores 10000; the other types go
            // one at a time.
            const int amount = drag.type == kTraySalvage ? std::min(10000, drag.amount) : 1;
            uiHookCall<&WorldClickHooks::binStore>(s_hooks, static_cast<const TrayDrag*>(&drag), static_cast<const BaseItem*>(&item), amount);
        }
        return endDrag();
    }
    // Dropped anywhere else, these three types return to their tray if the source slot still holds
    // them; other types just end the drag.
    if ((drag.type == kTrayPower || drag.type == kTrayMacro || drag.type == kTrayItem) &&
        uiHookCall<&WorldClickHooks::slotHolds>(s_hooks, static_cast<const TrayDrag*>(&drag)))
        uiHookCall<&WorldClickHooks::putBack>(s_hooks, static_cast<const TrayDrag*>(&drag));
    endDrag();
}

void worldObjectArrived(int action, const Vec3 pos) {
    // Plain walks arrive with action 0 and leave the stored object untouched.
    if (action != kActionObject || !s_walkObject) return;
    Entity* player = entPlayerPtr();
    if (player) objectClick(player, s_walkObject, pos, s_walkExtra);
    // Cleared after one arrival, so a walk yields a single click.
    s_walkObject = nullptr;
}

void cursorWorldUpdate(Entity* player) {
    CursorState& cs = cursorState();
    // Runs before the ray length is chosen, so a targetMode changed by this step already counts
    // for the pick.
    if (cs.targetMode) uiHookCall<&WorldClickHooks::targetingStep>(s_hooks);
    const bool placing = g_gameVars.placeentity && currentTargetId() != 0;
    const float length = cs.targetMode ? kWorldPickTargeting : placing ? kWorldPickPlacing : kWorldPickDistance;
    int x = 0, y = 0;
    // A right click is picked where it happened, not where the mouse has moved since.
    if (!mouseRightClickPos(&x, &y)) mouseGetPos(&x, &y);
    pickAt(float(x), float(y), length, &s_pick);
    const GroupDef* def = static_cast<const GroupDef*>(s_pick.result.def);
    if (def && objectIgnoredByPick(def)) {
        // Removed from s_pick itself so that a later drop does not see the object either; hitWorld
        // and end remain, so the ground can still be clicked.
        s_pick.result.def = nullptr;
        s_pick.result.tracker = nullptr;
        def = nullptr;
    }
    if (placing) {
        if (s_pick.hitWorld) entityPlacement(s_pick);
        return;
    }
    if (cs.targetMode) return targetPlacement(player, s_pick);
    // An entity goes before an object and an object before the ground, so walking starts only
    // where neither was picked.
    if (Entity* e = s_pick.result.entId ? entFromId(s_pick.result.entId) : nullptr) return cursorOnEntity(e, player);
    if (def) return cursorOnObject(def, player, s_pick.extra, s_pick.result.mat);
    if (clickToMoveEnabled() && leftPressed() && rightFree()) clickToMove(player);
}

void handleCursor() {
    Entity* player = entPlayerPtr();
    CursorState& cs = cursorState();
    s_pick = WorldPick{};
    if (!cs.initialised) cursorInit();
    // A door request going out raises the wait cursor.
    const bool doorPending = dooranim_DoorRequestPending();
    // Acts on the change from no request to a request, so one request raises the wait cursor once.
    if (doorPending && !s_doorPending) cursorRaiseWait();
    s_doorPending = doorPending;
    cursorUpdateTargetFx();
    s_underMouse = nullptr;
    // Comes before the look mode return, so a target that stopped being selectable is dropped
    // while looking around as well.
    if (Entity* target = entFromId(currentTargetId()); target && !entIsSelectable(target)) setTarget(nullptr);

    const bool gameView = menuIsCurrent(MENU_GAME);
    // Without the game view or a player, look mode ends; otherwise it skips the rest of the frame,
    // drops and the target check included.
    if (!gameView || !player) g_canLook = 0;
    else if (g_canLook) return;

    // While waiting, the world is not picked, but a finished drag is still handled, with the empty
    // pick.
    if (cursorWaitActive()) {
        cursorSet(nullptr, kCursorWait, 0, kCursorWaitHotX, kCursorWaitHotY);
        cursorApply();
        if (player) {
            TrayDrag drag{};
            if (uiHookCall<&WorldClickHooks::dragging>(s_hooks, &drag) && (!mouseIsDown(kMouseButtonLeft) || g_canLook)) dragDrop(s_pick, player);
            targetChangeCheck();
        }
        return;
    }
    const UiDevHooks& dev = uiDevHooks();
    const bool busy = uiHookCall<&UiDevHooks::debugMenuOpen>(dev) || uiHookCall<&UiDevHooks::debugMenuOwnsMouse>(dev) ||
                      (VTR_CALL_HOOK(svcEntities(), cutsceneRunning)) || windowMouseOverAny() ||
                      uiHookCall<&UiBaseHooks::editMode>(uiBaseHooks()) != 0;
    // A skipped update leaves the pick and the entity empty, which the drop below relies on.
    if (gameView && player && !busy) cursorWorldUpdate(player);
    cursorApply();
    if (!player) return;
    TrayDrag drag{};
    // Drops wait for the left button to be up. While it is held the armed state is kept; it is
    // cleared once nothing is being dragged.
    if (uiHookCall<&WorldClickHooks::dragging>(s_hooks, &drag) && (!mouseIsDown(kMouseButtonLeft) || g_canLook)) dragDrop(s_pick, player);
    else if (!uiHookCall<&WorldClickHooks::dragging>(s_hooks, &drag)) s_armed = false;
    targetChangeCheck();
}

// The hooks stay installed. The stored walk identifier and trade copy keep old values, which are
// read only behind s_walkObject and s_asking.
void worldClickResetForTests() {
    s_pick = WorldPick{};
    s_underMouse = nullptr;
    s_lastTarget = 0;
    s_lastClick = -1e9;
    s_lastObject = nullptr;
    s_lastEntity = 0;
    s_walkObject = nullptr;
    s_armed = s_asking = false;
    s_doorPending = false;
    s_clock = nullptr;
}
