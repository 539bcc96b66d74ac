// Reticles, name plates, chat bubbles, floating texts and the neighbourhood banner.
#include "hud/plates.h"
#include "core/standin.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "app/mainloop.h"
#include "app/services.h"
#include "character/character.h"
#include "character/petsbuilds.h"
#include "character/targetrel.h"
#include "core/language/msgformat.h"
#include "character/classes.h"
#include "character/origins.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entpick.h"
#include "entity/entplayer.h"
#include "entity/entref.h"
#include "entity/enttargetsvc.h"
#include "entity/teamup.h"
#include "frontend/useroptions.h"
#include "graphics/atlas.h"
#include "graphics/gfxframe.h"
#include "hud/pets.h"
#include "hud/targeting.h"
#include "hud/targetwindow.h"
#include "hud/waypoints.h"
#include "movement/badges.h"
#include "movement/floaters.h"
#include "movement/volumes.h"
#include "protocol/groups.h"
#include "system/rand.h"
#include "system/timing.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibars.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uiworldclick.h"

namespace {

// Each hook is optional. A call tests VTR_HOOK_INSTALLED first or goes through VTR_CALL_HOOK, so a
// new use needs one of the two as well.
PlateHooks g_hooks;
// Entity pointers that are good for one frame: entOverlaysDraw refills them through
// overlayRefsResolve before anything reads them. optionShowApplies depends on them.
OverlayRefs g_refs;

// The reticle's shrink after a change of target. The pointer is only compared, not followed, so it
// may outlast its entity; left counts down in ticks.
struct PopState {
    const Entity* target = nullptr;
    float left = 0;
};
PopState g_pop;

// Rows of the screen edges already taken by a bubble in this frame; index 0 is the left edge, 1
// the right. entOverlaysDraw clears it before any bubble is placed.
bool g_edge[2][kEdgeRows];

// "last" is the newest non-empty name received and decides what counts as a change. "shown" is the
// name on screen, which stays while a silent area fades it out. The timer runs down in seconds.
struct Banner {
    std::string last;
    std::string shown;
    float timer = 0;
};
Banner g_banner;

constexpr uint32_t kTextAlphaMask = 0xFFu;
// Screen units a floating text climbs per tick of its age.
constexpr float kFloaterRise = 3;
constexpr int kFloaterTypeIcon = 3;
constexpr float kPlateLineHeight = 16;
constexpr uint32_t kTimedActionRed = 0xFF0000FFu;
constexpr float kTimedActionDepth = 50;
constexpr float kPlateIconHeight = 15;
constexpr int kPlateStarsMax = 5;
constexpr const char* kPlateStarTexture = "MissionPicker_icon_star_16x16.tga";

// Turns 0xRRGGBB into the 0xRRGGBBAA the drawing calls take: 0x00EBFF with alpha 192 becomes
// 0x00EBFFC0.
uint32_t withAlpha(uint32_t rgb, uint32_t alpha) { return (rgb << 8) | (alpha & kTextAlphaMask); }

Entity* me() { return entPlayerPtr(); }
bool cutscene() { return VTR_CALL_HOOK(svcEntities(), cutsceneRunning); }
constexpr int kChatTypeArea = 3;

bool isMate(const Entity* a, const Entity* b, bool league) {
    if (!a || !b) return false;
    return teamup_EntsAreMates(a, b, league);
}

// A group of one does not count, so both the id and a member count above 1 are required before the
// group colours apply.
bool groupHasOthers(const Entity* e, bool league) {
    if (league) return e && e->leagueId && e->league && e->league->memberCount > 1;
    return e && e->teamId && e->teamup && e->teamup->memberCount > 1;
}

// Needs a player as owner, a PvP map, and PvP active on either side: the local player's flag alone
// is enough. Without the pvpMap hook the ordinary colours stay.
bool pvpColours(const Entity* owner) {
    const Entity* p = me();
    if (entKind(owner) != kEntKindPlayer || !VTR_HOOK_INSTALLED(g_hooks, pvpMap) || !g_hooks.pvpMap()) return false;
    return (p && p->pchar && p->pchar->pvpActive) || (owner->pchar && owner->pchar->pvpActive);
}

}  // namespace

void plateSetHooks(const PlateHooks& hooks) { g_hooks = hooks; }
const PlateHooks& plateHooks() { return g_hooks; }
// Hands out the live refs, not a copy: a change made through it alters what optionShowApplies
// answers for the rest of the frame.
OverlayRefs& overlayRefs() { return g_refs; }

void overlayRefsResolve() {
    Entity* p = me();
    // Built in a local and assigned whole at the end, so a relation that no longer holds comes out
    // as null instead of keeping last frame's pointer.
    OverlayRefs r;
    r.target = targetSelection().target;
    r.hovered = worldClickEntityUnderMouse();
    if (p && p->pchar) {
        r.assist = erGetEnt(p->pchar->assistTargetRef);
        // Two steps: the entity the player assists, then whatever that entity has targeted.
        // Without the first there is no second.
        if (r.assist && r.assist->pchar) r.assistTarget = erGetEnt(r.assist->pchar->targetRef);
    }
    if (p && p->pl) r.taunter = erGetEnt(p->pl->thirdRef);
    // Only a selected teammate other than the player yields a mate target; for any other selection
    // it stays null.
    if (r.target && r.target->pchar && p && team_IsMember(p, r.target->dbId) && r.target != p)
        r.mateTarget = erGetEnt(r.target->pchar->targetRef);
    g_refs = r;
}

// 0 hides the entity's name, 255 leaves the alpha to the caller, and entNamePlateDraw uses a value
// between as the alpha itself. Without the hook it is 255.
int entShowNameValue(const Entity* e) { return VTR_HOOK_INSTALLED(g_hooks, showNameValue) ? g_hooks.showNameValue(e) : 255; }

// Tests an option's bit mask against the entity's place in g_refs, so overlayRefsResolve must have
// run for this frame. An entity with show-name value 0 is refused before any bit is looked at,
// even kShowAlways.
bool optionShowApplies(int value, const Entity* e) {
    if (!e || !entShowNameValue(e) || !value) return false;
    if (value & kShowAlways) return true;
    // An entity with the always-con flag passes the mouse bit without being pointed at.
    if ((value & kShowUnderMouse) && (e == g_refs.hovered || (e->entFlags & kEntFlagAlwaysCon))) return true;
    if ((value & kShowTargeted) &&
        (e == g_refs.target || e == g_refs.assist || e == g_refs.assistTarget || e == g_refs.mateTarget))
        return true;
    return false;
}

// The entity must not be null. One without a character counts as a foe.
bool entLooksFoe(const Entity* e) {
    const Entity* p = me();
    if (p && p->pchar && character_IsConfused(p->pchar)) {
        // While confused, the answer is one bit of the player's random number, picked by the low
        // four bits of s ^ m. It therefore stays the same for an entity until the random number
        // changes. With s = 10 and m = 9, s ^ m is 3, and bit 3 of 10 is 1: a foe. With m = 3 it
        // is bit 9, which is 0: a friend.
        const uint32_t s = uint32_t(p->randomNumber), m = uint32_t(e->serverId);
        return (s >> ((s ^ m) & 15u)) & 1u;
    }
    if (!e->pchar) return true;
    return p && character_TargetIsFoe(p->pchar, e->pchar);
}

// The first matching case wins, so the order of the tests is the priority of the colours. "dark"
// picks the second colour of each pair, used for the lower end of a text gradient and for the
// reticle's glow; "bright" chooses alpha 255 over 192.
uint32_t entNameColor(bool bright, const Entity* e, bool dark, bool helperColours) {
    const uint32_t alpha = bright ? 255 : 192;
    auto pick = [&](uint32_t normal, uint32_t darkRgb) { return withAlpha(dark ? darkRgb : normal, alpha); };
    const Entity* p = me();
    if (!e) return pick(0x00EBFF, 0x0072FF);
    const int kind = entKind(e);
    // These kinds get their colours before any friend or foe test, so they look the same to
    // everyone.
    if (kind == kEntKindNpc || kind == kEntKindNoExtrapolate || kind == 6 || kind == kEntKindByTypeName || kind == 8)
        return pick(0xFFFFFF, 0xB3CFF2);
    const Entity* creator = erGetEnt(e->erCreator);
    // A pet takes its PvP state from its creator; anything without one answers for itself.
    const Entity* owner = creator ? creator : e;
    const bool pvp = pvpColours(owner);
    const bool foe = entLooksFoe(e);
    if (kind == kEntKindCritter) {
        // Within the foe cases the yellow hook beats the PvP pair, which beats the plain foe pair.
        if (foe && VTR_CALL_HOOK(g_hooks, foeInYellow, e)) return pick(0xFFFF8B, 0xFFFF00);
        if (foe && pvp) return pick(0xBBBB66, 0xAA4444);
        if (foe) return pick(0xFFFF00, 0xFF0000);
        // The server's flag bars selection (kEntFlagSelectable is set on critters it hides).
        if (creator && !(e->entFlags & kEntFlagSelectable) && !e->selectionBarred) {
            // Pets of the player or a teammate get the team pair. The league is asked after it, so
            // someone in both groups shows as team.
            if (creator == p || isMate(p, creator, false)) return pick(0x10FAB5, 0x10FA4C);
            if (isMate(p, creator, true)) return pick(0x08F2DA, 0x08B6A5);
        }
        return pick(0x00EBFF, 0x0072FF);
    }
    // The away colour comes ahead of the friend and foe tests, so an away player is grey whatever
    // the relation.
    if (e->pl && (e->pl->afk & 1)) return pick(0xDDDDDD, 0xAAAAAA);
    // Confusion has to be tested before team and league; otherwise teammates would keep their true
    // colours and give the random answer away.
    if (p && p->pchar && character_IsConfused(p->pchar) && e != p)
        return foe ? pick(0xFFFF00, 0xFF0000) : pick(0x00EBFF, 0x0072FF);
    if (p && e != p && groupHasOthers(p, false) && team_IsMember(p, e->dbId)) return pick(0x10FAB5, 0x10FA4C);
    if (p && e != p && groupHasOthers(p, true) && league_IsMember(p, e->dbId)) return pick(0x08F2DA, 0x08B6A5);
    // Another player must prove to be a friend with hit points left; everything else, including a
    // missing character on either side, gets the foe pair. Team and league members have already
    // returned above when their group has others.
    if (e != p && (!p || !p->pchar || !e->pchar || !character_TargetIsFriend(p->pchar, e->pchar) ||
                   e->pchar->attrCur.fHitPoints <= 0))
        return pvp ? pick(0xBBBB66, 0xAA4444) : pick(0xFFFF00, 0xFF0000);
    // Helper colours are reached only by players who passed as friends, or by the player's own
    // name, and only when the caller asks for them.
    const int helper = helperColours && VTR_HOOK_INSTALLED(g_hooks, helperStatus) ? g_hooks.helperStatus(e) : 0;
    if (helper == 2) return pick(0xFFFF22, 0xFFD700);
    if (helper == 1) return pick(0xDD55DD, 0xCC33CC);
    return pick(0x00EBFF, 0x0072FF);
}

// Shrinks with distance between two limits: 1.7 at distance 0, 0.85 at 50, and 0.8 from 56.25 on,
// so far names stay readable.
float namePlateScale(float distance) { return std::clamp(1.7f / (1 + 0.02f * distance), 0.8f, 1.7f); }

float reticleScale(float distance, float given) {
    return std::clamp(((200 - distance) * 0.0045f + 0.6f) * given, 0.6f * given, 1.5f * given);
}

// Call it once per frame, also with a null target: null counts as a change, so selecting the same
// entity again after clearing it restarts the pop. The factor falls to 1 as the ticks run out; 15
// ticks left give 1 + 0.5 * 4 = 3.
float reticlePopStep(const Entity* target, float ticks) {
    if (target != g_pop.target) {
        g_pop.target = target;
        g_pop.left = kReticlePopTicks;
    } else {
        g_pop.left = std::max(0.0f, g_pop.left - ticks);
    }
    return 1 + (g_pop.left / 30) * 4;
}


// Fades in over the first 10 ticks and out over the last 30, as a value from 0 to 255. Age 5 gives
// 127.5, and 10 ticks before the end give 85. A negative age, a record not yet started, gives 0.
float bubbleAlpha(float age, float lifetime) {
    if (age < 10) return std::max(0.0f, age) * 25.5f;
    if (lifetime - age < 30) return std::max(0.0f, lifetime - age) * 8.5f;
    return 255;
}

bool floaterIsChatBubble(int type) { return type == 1 || type == 2 || type == 4 || type == 8; }

// Ages the records of one entity and removes what is finished, in place. Calling it twice in a
// frame would make the texts run at double speed.
void floatersStep(EntFloaters* f, float ticks) {
    if (!f) return;
    int bubbles = 0;
    // Newest first: the records are kept by start time, the newest last.
    for (int i = f->count - 1; i >= 0; --i) {
        Floater& r = f->list[i];
        r.time += ticks;
        bool drop = r.time >= r.duration;
        // The counter moves only for bubbles that have started and not expired, so one waiting
        // with a negative time does not push out a visible one. The third and older started
        // bubbles are dropped.
        if (!drop && floaterIsChatBubble(r.type) && r.time >= 0) drop = ++bubbles > 2;
        if (drop) {
            // Closing the gap moves only records above i, which the downward walk has already
            // handled, so none is skipped or aged twice.
            std::memmove(&f->list[i], &f->list[i + 1], sizeof(Floater) * size_t(f->count - i - 1));
            --f->count;
        }
    }
}

// Spreads texts that start close together so that they don't cover each other. Index 1 at scale 1
// gives dx 18 and dy 15; indexes above 5 reuse the last offset. The caller subtracts dy, so a
// positive one moves the text up.
void floaterStackOffset(int index, float scale, float* dx, float* dy) {
    static const float kOffsets[6][2] = {{0, 0}, {20, 20}, {-20, 25}, {-5, 30}, {30, 5}, {10, 15}};
    const int i = std::clamp(index, 0, 5);
    *dx = kOffsets[i][0] * 0.9f * scale;
    *dy = kOffsets[i][1] * 0.75f * scale;
}

float floaterTextAlpha(float age, float lifetime) {
    // Written as a negated test so that a NaN lifetime is refused along with zero and negative
    // ones, before the division.
    if (!(lifetime > 0)) return 0;
    return std::clamp(255 * (1 - age / lifetime), 0.0f, 255.0f);
}

void edgeSlotsClear() { std::memset(g_edge, 0, sizeof g_edge); }

// Reserves a row for the rest of the frame and returns it, or -1 when the column is full. The row
// at y is tried first, then the ones above it, nearest first, and only then the ones below. If
// rows 2 and 1 are taken, a request for row 2 gets row 0.
int edgeSlotTake(bool right, float y, float height) {
    if (!(height > 0)) return -1;
    bool* col = g_edge[right ? 1 : 0];
    // The clamp keeps a y outside the screen inside the array: anything above lands in row 0,
    // anything below in the last one.
    const int row = std::clamp(int(y * kEdgeRows / height), 0, kEdgeRows - 1);
    int found = -1;
    if (!col[row]) found = row;
    for (int r = row - 1; found < 0 && r >= 0; --r)
        if (!col[r]) found = r;
    for (int r = row + 1; found < 0 && r < kEdgeRows; ++r)
        if (!col[r]) found = r;
    if (found >= 0) col[found] = true;
    return found;
}

// Takes the area's name each frame and runs the banner's clock. Null counts as an empty name, and
// an empty name is no change, so a gap between areas does not start or stop anything.
void neighborhoodBannerUpdate(const char* name, const char* sound, float seconds) {
    const char* n = name ? name : "";
    const bool changed = *n && strcasecmp(n, g_banner.last.c_str()) != 0;
    if (changed) {
        // A single blank or a "NoShow_" name is a real area without a banner: it puts up nothing
        // itself and cuts the running banner to its last second, which is the fade-out.
        if (strcmp(n, " ") != 0 && strncasecmp(n, "NoShow_", 7) != 0) {
            g_banner.timer = kBannerSeconds;
            g_banner.shown = n;
            VTR_CALL_HOOK(svcChat(), systemMessage, localizedPrintf("EnteringNeighborhood", n), kChatTypeArea);
        } else if (g_banner.timer > 1) {
            g_banner.timer = 1;
        }
    }
    // A sound with "_loop" in its name is passed on in each call; any other one only when the area
    // changes, so that it does not restart every frame.
    if (sound && *sound && VTR_HOOK_INSTALLED(g_hooks, playSound) && (std::strstr(sound, "_loop") || changed)) g_hooks.playSound(sound);
    // Stored after the comparison above, and only when not empty. Walking from a named area
    // through an unnamed one and back therefore does not announce it again.
    if (*n) g_banner.last = n;
    g_banner.timer = std::max(0.0f, g_banner.timer - seconds);
}

float neighborhoodBannerTimer() { return g_banner.timer; }
const char* neighborhoodBannerName() { return g_banner.shown.c_str(); }

// The argument is the time left, so it reads backwards: the first second fades in, the last fades
// out, and it is 1 between. Half a second after the start, t = kBannerSeconds - 0.5 gives 0.5.
float neighborhoodBannerAlpha(float t) {
    if (t >= kBannerSeconds) return 0;
    if (t > kBannerSeconds - 1) return kBannerSeconds - t;
    if (t >= 1) return 1;
    return std::max(0.0f, t);
}

void showNeighborhoodName() {
    Entity* e = entPlayerPtr();
    if (!e) return;
    const char* name = nullptr;
    const char* sound = nullptr;
    neighborhoodForEnt(e, &name, &sound);
    // Read before the update, so a banner that was idle first appears in the frame after the
    // change.
    const float timer = g_banner.timer;
    // TIMESTEP is in ticks of a thirtieth of a second, while the banner counts seconds.
    neighborhoodBannerUpdate(name, sound, TIMESTEP / 30);
    if (timer <= 0) return;
    const float a = neighborhoodBannerAlpha(timer);
    const uint32_t alpha = uint32_t(std::clamp(a, 0.0f, 1.0f) * 255);
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    uiTextPrint(kUiFontTitle, float(sw) / 2, 150, 90, 1.5f, 1.5f, kUiPrintCentreX, 0xFFFFFF00u | alpha,
                0x5050FF00u | alpha, localizedPrintf(g_banner.shown.c_str()));
}

// Answers null when no logout is running, and then leaves *seconds untouched. The remaining ticks
// are cut to whole seconds: 100 ticks give 3.
const char* plateLogoutStatus(const Entity* e, int* seconds) {
    if (!e || !(e->logoutTimer > 0)) return nullptr;
    if (seconds) *seconds = int(e->logoutTimer / 30);
    return e->entFlags & kEntFlagLoggingOut ? "StatusQuit" : "StatusDisconnected";
}

// Drops everything up to the first underscore: "Class_Foo" looks for "v_archetypeicon_Foo" and
// falls back to "archetypeicon_Foo". A name without an underscore is used whole.
std::string getArchetypeIconName(const char* className) {
    const char* name = className ? className : "";
    const char* underscore = std::strchr(name, '_');
    const std::string rest = underscore ? underscore + 1 : name;
    const std::string preferred = "v_archetypeicon_" + rest;
    const AtlasTex* tex = uiArt(preferred.c_str());
    // A lookup that ends in the texture named "white" counts as not found; without this check the
    // fallback name would not be tried.
    if (tex && tex->name && strcasecmp(tex->name, "white") != 0) return preferred;
    return "archetypeicon_" + rest;
}

std::string getOriginIconName(const char* originName) {
    return std::string("originicon_") + (originName ? originName : "") + ".tga";
}

AtlasTex* entArchetypeIcon(const Entity* e) {
    const Character* c = entKind(e) == kEntKindPlayer && e->pchar ? e->pchar : nullptr;
    // Anything but a player with a known class gets the white art, so callers have an icon to lay
    // out in every case.
    if (!c || !c->characterClass) return uiArtWhite();
    return uiArt(getArchetypeIconName(c->characterClass->pchName).c_str());
}

AtlasTex* entOriginIcon(const Entity* e) {
    const Character* c = entKind(e) == kEntKindPlayer && e->pchar ? e->pchar : nullptr;
    if (!c || !c->origin) return uiArtWhite();
    return uiArt(getOriginIconName(c->origin->pchName).c_str());
}

// Looks for a name in order: the pet's given name, the entity's own name, the NPC definition's
// display name, and last an empty string.
const char* entShownName(Entity* e) {
    if (!e) return "";
    if (e->petName && *e->petName) {
        const Entity* creator = erGetEnt(e->erCreator);
        const bool own = entIsPlayerPet(e);
        // The option hides only the pet names of other players. The player's own pets keep theirs,
        // and a hidden one falls through to the entity's name.
        if (own || (entKind(creator) == kEntKindPlayer && creator != me() && !optionGet(kOptionHidePetNames)))
            return e->petName;
    }
    if (e->name[0]) return e->name;
    const char* key = VTR_CALL_HOOK(g_hooks, npcDisplayName, e->npcIndex);
    return key ? localizedPrintf(key) : "";
}

// Fills starts and lengths with byte positions into the text and returns the number of lines; both
// arrays need room for max entries, and text beyond max lines is left out. With room for five
// equal letters, "aa bb cc" gives (0, 5) and (6, 2): the blank at a break belongs to neither line.
int textWrapBreaks(int font, float scale, const char* text, float width, int* starts, int* lengths, int max) {
    if (!text || max <= 0) return 0;
    char piece[kFloaterTextSize];
    auto fits = [&](int from, int len) {
        // The measured piece is cut to the local buffer, so a very long word cannot write past it.
        const int n = std::min(len, int(sizeof piece) - 1);
        std::memcpy(piece, text + from, size_t(n));
        piece[n] = 0;
        return uiTextWidth(font, scale, piece) <= width;
    };
    const int total = int(std::strlen(text));
    int count = 0, at = 0;
    while (at < total && count < max) {
        while (at < total && text[at] == ' ') ++at;
        if (at >= total) break;
        // Whole words while they fit; a first word wider than the line is cut where it fits.
        int end = at;
        while (end < total) {
            int next = end;
            while (next < total && text[next] == ' ') ++next;
            while (next < total && text[next] != ' ') ++next;
            if (!fits(at, next - at)) break;
            end = next;
        }
        // Nothing fitted, so the first word alone is too wide. At least one character is taken
        // even if that is still wider than the line; otherwise the outer loop would not advance.
        if (end == at) {
            // Whole UTF-8 characters only.
            auto after = [&](int i) {
                ++i;
                while (i < total && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
                return i;
            };
            end = after(at);
            while (end < total && text[end] != ' ' && fits(at, after(end) - at)) end = after(end);
        }
        starts[count] = at;
        lengths[count] = end - at;
        ++count;
        at = end;
    }
    return count;
}

// Whole seconds left of another player's PvP countdown, or 0 for none. A pet shows its creator's,
// and the player's own is left out. With pvpValue 10 and 3 seconds gone it is 10 + 1 - 3 = 8.
int platePvpCountdown(const Entity* e) {
    if (!e || !VTR_HOOK_INSTALLED(g_hooks, pvpMap) || !g_hooks.pvpMap()) return 0;
    const Entity* creator = erGetEnt(e->erCreator);
    const Entity* owner = creator ? creator : e;
    if (owner == me() || !owner->pchar || !owner->pchar->pvpActive) return 0;
    // Both times are cut to 32 bits and subtracted unsigned, so the difference stays right when
    // the counter wraps between them.
    const uint32_t since = uint32_t(timerCpuTicksScaled64()) - uint32_t(owner->pvpTimestamp);
    const int seconds = owner->pvpValue + 1 - int(timerSecondsFromTicks(since));
    return std::max(0, seconds);
}

std::string plateNameLine(Entity* e) {
    int seconds = 0;
    const char* status = plateLogoutStatus(e, &seconds);
    // A logout status wins; the PvP countdown is asked only without one. Both leave their seconds
    // in the same variable for the line below.
    if (!status && (seconds = platePvpCountdown(e)) > 0) status = "StatusPvPActive";
    if (!status) return entShownName(e);
    const std::string word = localizedPrintf(status);
    const std::string name = entShownName(e);
    std::string line = localizedPrintf("NameDisplayWithStatus", name.c_str(), word.c_str(), seconds);
    // Without the message the name still leads, with the status and seconds after it.
    if (line == "NameDisplayWithStatus") line = name + " (" + word + " " + std::to_string(seconds) + ")";
    return line;
}

// ---- Drawing

void reticleDraw(const float box[4], uint32_t bracket, uint32_t glow, float scale, bool mouseOver) {
    // The box is left, top, right, bottom with y counted down the screen, the form plateBox
    // delivers.
    AtlasTex* b = uiArt(mouseOver ? "targeted_bracket_over.tga" : "targeted_bracket.tga");
    AtlasTex* g = uiArt(mouseOver ? "targeted_bracket_over_glow.tga" : "targeted_bracket_glow.tga");
    // The bracket art is required, the glow is optional and is tested per corner below.
    if (!b) return;
    const float bw = float(b->width) * scale, bh = float(b->height) * scale;
    const float cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    // A half size of at least the art plus 2 keeps opposite corners from running into each other
    // on a small or distant target.
    const float hw = std::max((box[2] - box[0]) / 2, bw + 2), hh = std::max((box[3] - box[1]) / 2, bh + 2);
    // The gap grows with the scale, so during the pop the corners start far out and close in on
    // the target.
    const float push = 10 * scale;
    const float pi = float(std::numbers::pi);
    // One texture serves all four corners: the signs choose the side, the angle turns the top-left
    // art in quarter turns.
    struct Corner {
        float sx, sy, angle;
    } corners[4] = {{-1, -1, 0}, {1, -1, pi / 2}, {-1, 1, 3 * pi / 2}, {1, 1, pi}};
    for (const Corner& c : corners) {
        // Sprites are placed by their top-left point, so right and bottom corners step back by the
        // size of the art.
        const float x = cx + c.sx * (hw + push) - (c.sx < 0 ? 0 : bw);
        const float y = cy + c.sy * (hh + push) - (c.sy < 0 ? 0 : bh);
        display_sprite_ex(b, nullptr, x, y, 30, scale, scale, bracket, bracket, bracket, bracket, 0, 0, 1, 1, c.angle,
                          0, nullptr, 1, 0, 0);
        if (g)
            display_sprite_ex(g, nullptr, x, y, 29.9f, scale, scale, glow, glow, glow, glow, 0, 0, 1, 1, c.angle, 0,
                              nullptr, 1, 0, 0);
    }
}

namespace {

// x is the centre of the bar. Nothing is drawn unless both textures are there, and a maximum of
// zero gives an empty bar instead of a division by zero.
void plateBar(float x, float y, float s, float value, float maximum, const char* texture, int alpha) {
    AtlasTex* back = uiArt("bar_background.tga");
    AtlasTex* bar = uiArt(texture);
    if (!back || !bar) return;
    const uint32_t white = 0xFFFFFF00u | uint32_t(alpha);
    const float bx = x - float(back->width) * s / 2;
    display_sprite_ex(back, nullptr, bx, y, 10, s, s, white, white, white, white, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
    const float f = maximum > 0 ? std::clamp(value / maximum, 0.0f, 1.0f) : 0;
    // Width and texture range are both cut to f, so the filled part shows the left piece of the
    // art at its normal proportions rather than the whole art squeezed.
    if (f > 0)
        display_sprite_ex(bar, nullptr, bx, y, 11, s * f, s, white, white, white, white, 0, 0, f, 1, 0, 0, nullptr, 1,
                          0, 0);
}

void plateBars(const Entity* e, float x, float y, float s, int alpha) {
    // This state draws one empty health bar and nothing else, without looking at the character's
    // real values.
    if (e->stateMode & kStateModeEmptyBars) return plateBar(x, y, s, 0, 100, "BAR_HEALTH.tga", alpha);
    const Character* c = e->pchar;
    if (!c) return;
    const float absorb = c->attrMax.fAbsorb;
    // Absorb is added to both the value and the maximum, and its grey part is drawn over the left
    // end on the same scale. With 80 of 100 hit points and 20 absorb, the bar fills 100/120 and
    // the grey part 20/120.
    float maxHp = c->attrMax.fHitPoints + absorb;
    // With less than one hit point left the maximum is at least 1, so a tiny maximum cannot make
    // the bar look full.
    if (c->attrCur.fHitPoints < 1) maxHp = std::max(maxHp, 1.0f);
    plateBar(x, y, s, c->attrCur.fHitPoints + absorb, maxHp, "BAR_HEALTH.tga", alpha);
    if (absorb > 0.005f) plateBar(x, y, s, absorb, maxHp, "BAR_GRAY.tga", alpha);
    AtlasTex* health = uiArt("BAR_HEALTH.tga");
    // The endurance bar moves down by the health art's height less 2, so the two frames overlap by
    // two units; without the art the step is 4.
    const float dy = health ? (float(health->height) - 2) * s : 4 * s;
    plateBar(x, y + dy, s, c->attrCur.fEndurance, c->attrMax.fEndurance, "BAR_ENDURANCE.tga", alpha);
}

// The low byte of both colours is replaced by alpha, so the caller's own alpha bits have no
// effect.
void plateLine(const char* text, float cx, float y, float s, uint32_t top, uint32_t bottom, int alpha) {
    const uint32_t a = uint32_t(alpha);
    uiTextPrint(kUiFontDefault, cx, y, 20, s, s, kUiPrintCentreX, (top & ~0xFFu) | a, (bottom & ~0xFFu) | a, text);
}

}  // namespace

namespace {

// The title line over a player's name: the prefix, the common and the origin title, single
// blanks between them; server texts, drawn as they stand.
std::string playerTitleLine(const EntPlayer* pl) {
    std::string line;
    for (const char* part : {pl->titlePrefix, pl->commonTitle, pl->originTitle}) {
        // Reads at most 32 bytes of each title, so one without a terminator still ends there.
        const std::string text(part, strnlen(part, 32));
        if (text.empty()) continue;
        if (!line.empty()) line += ' ';
        line += text;
    }
    return line;
}

// The badge title under the name: the villain side's name for a villain, else the hero side's.
const char* playerBadgeTitle(Entity* e) {
    if (!e->pl || !e->pl->badgeTitle) return nullptr;
    const BadgeDef* b = badgeFromIndex(&badgeDefs(), int(e->pl->badgeTitle));
    if (!b) return nullptr;
    // A villain without a villain title falls back to the common one, so the line is not lost.
    const char* key = e->pl->playerType == 1 && b->displayTitleVillain ? b->displayTitleVillain : b->displayTitle;
    return key && *key ? localizedPrintf(key, e) : nullptr;
}

// The origin icon left and the archetype icon right of the widest line, each 15 units high.
void plateIcons(const Entity* e, float cx, float y, float widest, float s, int alpha) {
    const uint32_t white = 0xFFFFFF00u | uint32_t(alpha);
    const float h = kPlateIconHeight * s;
    AtlasTex* origin = entOriginIcon(e);
    AtlasTex* archetype = entArchetypeIcon(e);
    for (AtlasTex* icon : {origin, archetype}) {
        // Scales any art to the same height and keeps its proportions; art without a height gets
        // factor 0 instead of a division by zero.
        const float k = artHeight(icon) > 0 ? h / artHeight(icon) : 0;
        const float w = artWidth(icon) * k;
        const float ix = icon == origin ? cx - widest / 2 - w - 2 * s : cx + widest / 2 + 2 * s;
        display_sprite_ex(icon, nullptr, ix, y - h, 20, k, k, white, white, white, white, 0, 0, 1, 1, 0, 0, nullptr, 1,
                          0, 0);
    }
}

// Stacks the lines upward: y starts at the anchor and is lowered after each line that was really
// drawn, so absent lines leave no gap. When the name is not to be shown, none of the other lines
// is drawn either.
void drawPlayerPlate(Entity* e, float x, float y, float s, int a) {
    const bool own = e == me();
    const int nameOpt = optionGet(own ? kOptionShowOwnerName : kOptionShowPlayerName);
    if (!optionShowApplies(nameOpt, e)) return;
    // For the player's own plate one option governs name, supergroup and icons; other players have
    // an option for each.
    const int sgOpt = optionGet(own ? kOptionShowOwnerName : kOptionShowSupergroup);
    if (e->sgName[0] && optionShowApplies(sgOpt, e)) {
        plateLine(e->sgName, x, y, 0.65f * s, 0xCCDDFFFFu, 0xCCDDFFFFu, a);
        y -= 8 * s;
    }
    const std::string name = plateNameLine(e);
    // The widest line places the icons; measured only when they show.
    const bool icons = optionShowApplies(optionGet(own ? kOptionShowOwnerName : kOptionShowArchetype), e);
    float widest = icons ? uiTextWidth(kUiFontDefault, s, name.c_str()) : 0;
    // Drawn relative to the name and without touching y, since it hangs below: 3 + 16 * 0.65 =
    // 13.4 units at scale 1.
    if (const char* badge = playerBadgeTitle(e)) {
        plateLine(badge, x, y + 3 * s + kPlateLineHeight * 0.65f * s, 0.65f * s, 0xFFFFFFFFu, 0xFFFFFFFFu, a);
    }
    plateLine(name.c_str(), x, y, s, entNameColor(true, e, false, true), entNameColor(true, e, true, true), a);
    // Kept because y climbs on with the titles, while the icons have to stand in the name's row.
    const float nameY = y;
    y -= kPlateLineHeight * s;
    if (e->pl) {
        const std::string titles = playerTitleLine(e->pl);
        if (!titles.empty()) {
            // Both title colours must be set; with only one the line stays white.
            const bool coloured = e->pl->titleColor1 && e->pl->titleColor2;
            plateLine(titles.c_str(), x, y, 0.75f * s, coloured ? uint32_t(e->pl->titleColor1) : 0xFFFFFFFFu,
                      coloured ? uint32_t(e->pl->titleColor2) : 0xFFFFFFFFu, a);
            if (icons) widest = std::max(widest, uiTextWidth(kUiFontDefault, 0.75f * s, titles.c_str()));
            y -= kPlateLineHeight * 0.75f * s;
        }
    }
    const int helper = VTR_CALL_HOOK(g_hooks, helperStatus, e);
    if (helper == 1 || helper == 2) {
        plateLine(localizedPrintf(helper == 1 ? "HelperStatusHelpMe" : "HelperStatusHelper"), x, y, 0.75f * s,
                  0x44FF44FFu, 0x44FF44FFu, a);
        y -= kPlateLineHeight * 0.75f * s;
    }
    if (icons) plateIcons(e, x, nameY, widest, s, a);
    // The away text and the rating stars share the place on top, and the away text wins.
    if (e->pl && (e->pl->afk & 1) && e->pl->afkMessage[0]) {
        // Another player's away text: plain text in a box, never formatted.
        const std::string away(e->pl->afkMessage, strnlen(e->pl->afkMessage, sizeof e->pl->afkMessage));
        drawChatBubble(kBubbleTailNone, kBubbleSideBoxed, away.c_str(), x, y, 25, s, 0x000000FFu, 0xFFFFFFA0u,
                       0x000000A0u, nullptr);
    } else if (optionShowApplies(optionGet(kOptionShowPlayerRating), e) && VTR_HOOK_INSTALLED(g_hooks, playerRating)) {
        // The clamp turns a negative rating into no stars and keeps the row at five or fewer.
        const int stars = std::clamp(g_hooks.playerRating(e->name), 0, kPlateStarsMax);
        AtlasTex* star = uiArt(kPlateStarTexture);
        const float w = artWidth(star) * s;
        const uint32_t white = 0xFFFFFF00u | uint32_t(a);
        // The row is centred on x: three stars 16 wide start at x - 24, x - 8 and x + 8.
        for (int i = 0; i < stars; ++i)
            display_sprite_ex(star, nullptr, x - w * float(stars) / 2 + w * float(i), y - artHeight(star) * s, 20, s, s,
                              white, white, white, white, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
    }
}

void drawCritterPlate(Entity* e, float x, float y, float s, int a) {
    const bool pet = entity_IsPet(e);
    const bool ownPet = entIsPlayerPet(e);
    // Three ways to a plate: the villain name option, being a pet by entity_IsPet, or being the
    // player's own pet under the player name option.
    if (!optionShowApplies(optionGet(kOptionShowVillainName), e) && !pet &&
        !(ownPet && optionShowApplies(optionGet(kOptionShowPlayerName), e)))
        return;
    const uint32_t con = conColor(e, me());
    if (entIsOwnedPetSelectable(e)) {
        // A player's pet: its creator's name above its own, in the name colours.
        if (Entity* creator = erGetEnt(e->erCreator))
            plateLine(creator->name, x, y - kPlateLineHeight * s, 0.75f * s, entNameColor(true, e, false, false),
                      entNameColor(true, e, true, false), a);
        plateLine(plateNameLine(e).c_str(), x, y, s, entNameColor(true, e, false, false),
                  entNameColor(true, e, true, false), a);
        return;
    }
    // Other critters take one con colour for both ends of the gradient, with the arrows one line
    // above the name.
    drawConArrows(e, me(), x, y - 5 * s - kPlateLineHeight * s, 20, 0.75f * s, con);
    plateLine(plateNameLine(e).c_str(), x, y, s, con, con, a);
}

}  // namespace

// Draws by kind around headY: the name at it, further lines upward, bars 4 units below. Other
// kinds than NPC, player and critter draw nothing, and neither does anything during a cutscene.
void entNamePlateDraw(Entity* e, float x, float headY, float s, int alpha) {
    if (!e || cutscene()) return;
    const int shown = entShowNameValue(e);
    // A show-name value other than 255 replaces the caller's alpha rather than combining with it:
    // 100 gives 100 even where the caller passed 192.
    const int a = shown == 255 ? alpha : shown;
    const int kind = entKind(e);
    if (kind == kEntKindNpc) {
        const char* name = entShownName(e);
        if (!*name) return;
        const bool contact = e->entFlags & kEntFlagContact;
        plateLine(name, x, headY - 8 * s, s, contact ? 0xCCFF44FFu : entNameColor(true, e, false, true),
                  contact ? 0x44FF44FFu : entNameColor(true, e, true, true), a);
        return;
    }
    if (kind == kEntKindPlayer) {
        drawPlayerPlate(e, x, headY, s, a);
        // The bars have an option of their own and can show while the name is hidden.
        if (optionShowApplies(optionGet(kOptionShowPlayerBars), e)) plateBars(e, x, headY + 4 * s, s, a);
        return;
    }
    if (kind == kEntKindCritter) {
        drawCritterPlate(e, x, headY, s, a);
        if (optionShowApplies(optionGet(kOptionShowVillainBars), e)) plateBars(e, x, headY + 4 * s, s, a);
    }
}

namespace {

// w and h are already scaled, but line is the height at scale 1, so the drawing code multiplies it
// itself. Only the first "lines" entries of the arrays are filled.
struct BubbleLayout {
    float w, h, line;
    int lines;
    int starts[kBubbleLinesMax], lengths[kBubbleLinesMax];
};
// Measured in the bubble font at scale 1, wrapped at the widest bubble plus 1.
void bubbleLayout(const char* t, float scale, BubbleLayout* out) {
    const float measured = uiTextWidth(kUiFontDefault, 1, t);
    if (measured <= kBubbleMaxWidth + 1) {
        // One line: no breaks to look for.
        out->lines = *t ? 1 : 0;
        out->starts[0] = 0;
        out->lengths[0] = int(std::strlen(t));
    } else {
        out->lines =
            textWrapBreaks(kUiFontDefault, 1, t, kBubbleMaxWidth + 1, out->starts, out->lengths, kBubbleLinesMax);
    }
    const float width = std::min(kBubbleMaxWidth, measured);
    // The font's line, or the size of a "W" when that is larger.
    out->line = std::max(uiTextHeight(kUiFontDefault, 1), uiTextWidth(kUiFontDefault, 1, "W"));
    // Empty text still gets a box one line high.
    const float lines = float(std::max(1, out->lines));
    out->w = width * scale + 12 * scale;
    out->h = lines * out->line * 1.5f * scale + 12 * scale;
}

const char* tailTexture(int tail) {
    switch (tail) {
    case kBubbleTailBubble: return "chat_bubble_tail.tga";
    case kBubbleTailContinuation: return "chat_continuation_tail.tga";
    case kBubbleTailEmote: return "chat_emote_tail.tga";
    case kBubbleTailPrivate: return "chat_private_tail.tga";
    case kBubbleTailSide: return "chat_side_tail.tga";
    default: return nullptr;
    }
}

// A null box overlaps nothing, and boxes that merely touch do not overlap.
bool overlaps(float x0, float y0, float x1, float y1, const float* box) {
    return box && x0 < box[2] && box[0] < x1 && y0 < box[3] && box[1] < y1;
}

}  // namespace

// Returns the top of the box after it was fitted to the screen; drawFloatersOf stands the second
// bubble on that value.
float drawChatBubble(int tail, int side, const char* text, float x, float y, float z, float scale,
                     uint32_t textColour, uint32_t fill, uint32_t border, const float* avoid) {
    const char* t = text ? text : "";
    BubbleLayout l;
    bubbleLayout(t, scale, &l);
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    const float w = l.w, h = l.h;
    AtlasTex* tailTex = tailTexture(tail) ? uiArt(tailTexture(tail)) : nullptr;
    const float tw = artWidth(tailTex) * scale, th = artHeight(tailTex) * scale;
    // The bubble's box: over the point, or beside it at a screen edge with the tail toward it.
    float left = x - w / 2, top = y - h - (side == kBubbleSideBelow ? th : 0);
    // At the edges the tail lies on its side, so its height becomes the horizontal room between
    // the point and the box.
    if (side == kBubbleSideLeft) left = x + th, top = y - h / 2;
    if (side == kBubbleSideRight) left = x - w - th, top = y - h / 2;
    // Only boxed and below bubbles are pushed sideways onto the screen; an edge bubble keeps its
    // distance from the edge so that its tail still reaches it.
    if (side == kBubbleSideBoxed || side == kBubbleSideBelow) left = std::clamp(left, 0.0f, std::max(0.0f, float(sw) - w));
    // The inner max keeps the upper limit from falling below zero when the bubble is larger than
    // the screen; std::clamp needs its limits in order.
    top = std::clamp(top, 0.0f, std::max(0.0f, float(sh) - h));
    if (side == kBubbleSideBoxed) {
        drawFramePlain(fill, border, 2, 0, left, top, z, w, h, 1);
    } else {
        drawFramePlain(fill, border, 1, 8, left, top, z, w, h, 1);
        // When fitting to the screen has pushed the bubble onto the box to avoid, the tail is left
        // off, since it would no longer point at the entity from outside.
        if (tailTex && !overlaps(left, top, left + w, top + h, avoid)) {
            const float pi = float(std::numbers::pi);
            // Starting one scaled unit inside the box makes the tail overlap the frame's lower
            // edge.
            float tx = left + (w - tw) / 2, ty = top + h - scale, angle = 0;
            if (tail == kBubbleTailContinuation) ty += 4 * scale;
            if (side == kBubbleSideLeft) tx = left - th, ty = top + (h - tw) / 2, angle = pi / 2;
            if (side == kBubbleSideRight) tx = left + w, ty = top + (h - tw) / 2, angle = 3 * pi / 2;
            display_sprite_ex(tailTex, nullptr, tx, ty, z, scale, scale, fill, fill, fill, fill, 0, 0, 1, 1, angle, 0,
                              nullptr, 1, 0, 0);
        }
    }
    // The text as typed: no tags, no links.
    char line[kFloaterTextSize];
    for (int i = 0; i < l.lines; ++i) {
        // The lengths are byte counts, which is what the %.*s precision takes; textWrapBreaks has
        // kept whole UTF-8 characters together.
        std::snprintf(line, sizeof line, "%.*s", l.lengths[i], t + l.starts[i]);
        uiTextPrint(kUiFontDefault, left + 6 * scale, top + l.line * scale + 4 * scale + float(i) * l.line * 1.5f * scale,
                    z + 1, scale, scale, 0, textColour, textColour, line);
    }
    return top;
}

// Here y is the top, while drawChatBubble places a box above its point, so the box's height is
// added first. Both colours are made opaque, and the height is returned for laying out what
// follows; a null key draws nothing and returns 0.
float drawChatBubbleSample(const char* key, float x, float y, float z, float scale, uint32_t textColour,
                           uint32_t backColour) {
    if (!key) return 0;
    const std::string text = localizedPrintf(key);
    BubbleLayout l;
    bubbleLayout(text.c_str(), scale, &l);
    drawChatBubble(kBubbleTailNone, kBubbleSideBelow, text.c_str(), x, y + l.h, z, scale, textColour | 0xFF,
                   backColour | 0xFF, kBubbleSampleBorder, nullptr);
    return l.h;
}

namespace {

// Fills box as left, top, right, bottom in interface pixels. Its contents count only when the
// answer is true.
bool plateBox(Entity* e, float box[4]) {
    const EntTargetServices& t = entSvcTarget();
    if (!e || (e->entFlags & kEntFlagNoDraw) || !VTR_HOOK_INSTALLED(t, screenBounds)) return false;
    if (!t.screenBounds(e, box)) return false;
    // The extents are projected pixels, y counted up from the bottom; the interface counts down
    // from the top.
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    // Turning y over also swaps the two edges: on a screen 768 high, extents 100 to 300 become top
    // 468 and bottom 668.
    const float top = float(sh) - box[3], bottom = float(sh) - box[1];
    box[1] = top;
    box[3] = bottom;
    return true;
}

// Row 3 of the matrices holds the position. Without a camera hook the distance is taken from the
// world's origin.
float cameraDistance(const Entity* e) {
    Mat4 cam;
    if (VTR_HOOK_INSTALLED(entSvcTarget(), cameraMat)) entSvcTarget().cameraMat(cam);
    else identityMat4(cam);
    float d2 = 0;
    for (int i = 0; i < 3; ++i) d2 += (e->mat[3][i] - cam[3][i]) * (e->mat[3][i] - cam[3][i]);
    return std::sqrt(d2);
}

// Whether the camera sees the point 6 feet above the entity (asked only of plate candidates).
bool visibleFromCamera(const Entity* e) {
    const EntTargetServices& t = entSvcTarget();
    // Entities flagged as seen through walls, and setups without a line test, count as visible
    // without a cast.
    if ((e->entFlags & kEntFlagSeeThroughWalls) || !VTR_HOOK_INSTALLED(t, lineBlocked)) return true;
    Mat4 cam;
    if (VTR_HOOK_INSTALLED(t, cameraMat)) t.cameraMat(cam);
    else identityMat4(cam);
    const Vec3 head = {e->mat[3][0], e->mat[3][1] + 6, e->mat[3][2]};
    return !t.lineBlocked(cam[3], head, 0, nullptr);
}

void drawPlateOf(Entity* e, float factor, int alpha) {
    float box[4];
    if (!plateBox(e, box)) return;
    // The factor multiplies after the distance limits, so a 0.8 plate can go below the 0.8 minimum
    // of namePlateScale, down to 0.64.
    const float s = namePlateScale(cameraDistance(e)) * factor;
    entNamePlateDraw(e, std::ceil((box[0] + box[2]) / 2), box[1] - 20, s, alpha);
}

// The screen point of a record: a fraction of the screen (kind 9), a projected world point,
// or the entity's bubble anchor.
bool floaterPoint(const Floater& r, const float box[4], bool boxShown, float* x, float* y) {
    if (r.hasPos && r.isSpecial) {
        int sw = 0, sh = 0;
        windowScreenSize(&sw, &sh);
        *x = float(sw - 1) * r.pos[0];
        *y = float(sh - 1) * r.pos[1];
        return true;
    }
    if (r.hasPos) return VTR_CALL_HOOK(entSvcTarget(), worldToScreen, r.pos, x, y);
    // Records without a position hang on the entity; when its box is not shown, x and y are left
    // alone and the caller must not use them.
    if (!boxShown) return false;
    *x = std::ceil((box[0] + box[2]) / 2);
    *y = box[1] - 15;
    return true;
}

// A bubble of an entity that shows no name: a random point once, kept in the record.
void randomBubblePoint(Floater& r, float* x, float* y) {
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    // A negative x marks a record that has no point yet. Storing the pick keeps the bubble in
    // place instead of jumping each frame.
    if (r.savedPoint[0] < 0) {
        r.savedPoint[0] = sw >= 500 ? 250 + randIntCrt(sw - 500) : sw / 2;
        r.savedPoint[1] = randIntCrt(int(0.8f * float(sh)));
    }
    *x = float(r.savedPoint[0]);
    *y = float(r.savedPoint[1]);
}

// The newest started bubble of an entity off screen: its saved point while that stays on the
// screen, else a row of the screen edge on the entity's side; answers the side.
int edgeBubblePoint(Entity* e, Floater& r, float* x, float* y) {
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    const float w = float(sw), h = float(sh);
    auto onScreen = [&](float px, float py) { return px >= 0 && py >= 0 && px < w && py < h; };
    const Vec3 head = {e->mat[3][0], e->mat[3][1] + 6, e->mat[3][2]};
    float px = 0, py = 0;
    const bool front = VTR_CALL_HOOK(entSvcTarget(), worldToScreen, head, &px, &py);
    if (r.savedPoint[0] >= 0 && front && onScreen(float(r.savedPoint[0]), float(r.savedPoint[1]))) {
        *x = float(r.savedPoint[0]);
        *y = float(r.savedPoint[1]);
        return kBubbleSideBelow;
    }
    bool right = px >= w / 2;
    if (!front) {
        // Behind the camera: the side the entity lies on from the camera's right axis.
        Mat4 cam;
        if (VTR_HOOK_INSTALLED(entSvcTarget(), cameraMat)) entSvcTarget().cameraMat(cam);
        else identityMat4(cam);
        float side = 0;
        for (int i = 0; i < 3; ++i) side += (head[i] - cam[3][i]) * cam[0][i];
        right = side >= 0;
    }
    // A point behind the camera, or above or below the screen, has no usable height, so the search
    // for a row starts in the middle.
    const float ey = front && py >= 0 && py < h ? py : h / 2;
    // This uses up the row for the frame, so bubbles of several entities on the same side spread
    // out. With no row free the bubble goes to the starting height and may cover another.
    const int row = edgeSlotTake(right, ey, h);
    *x = right ? w : 0;
    *y = row >= 0 ? h * float(row) / kEdgeRows + h / (2 * kEdgeRows) : ey;
    r.savedPoint[0] = int(*x);
    r.savedPoint[1] = int(*y);
    return right ? kBubbleSideRight : kBubbleSideLeft;
}

// Index 0 is the newest bubble and shows what kind of speech it is; the older one above it gets
// the continuation tail.
int bubbleTail(int type, int index) {
    if (index == 0) return type == 2 ? kBubbleTailPrivate : type == 4 ? kBubbleTailEmote : kBubbleTailBubble;
    return kBubbleTailContinuation;
}

// Ages the texts of one entity and then draws them, newest first. It runs once per entity and
// frame, also for those out of sight, so that their texts still expire.
void drawFloatersOf(Entity* e, bool visible, bool offscreenAllowed) {
    EntFloaters* f = entFloaters(e);
    if (!f) return;
    floatersStep(f, TIMESTEP);
    float box[4];
    const bool named = entShowNameValue(e) != 0;
    const bool anchored = plateBox(e, box) && visible;
    // Entities that show no name may use the edge even if the caller forbids it.
    const bool offscreen = offscreenAllowed || !named;
    const float s = anchored ? namePlateScale(cameraDistance(e)) : 1;
    const float anchorY = anchored ? box[1] - 15 : 0;
    int bubbles = 0, stack = 0;
    float prevTime = 0, firstTop = 0, firstAge = 0;
    bool havePrev = false, edgeDrawn = false;
    for (int i = f->count - 1; i >= 0; --i) {
        Floater& r = f->list[i];
        float x = 0, y = 0;
        const bool on = floaterPoint(r, box, anchored, &x, &y);
        const uint32_t a = uint32_t(bubbleAlpha(r.time, r.duration));
        // Scales the colour's own alpha instead of replacing it, so a half transparent fill stays
        // in proportion: 0xA0 is 160, and at a = 127 it becomes 79.
        auto fade = [a](uint32_t c) { return (c & ~0xFFu) | ((c & 0xFFu) * a / 255); };
        // Special records at a screen position are drawn only for the player, and the loop moves
        // on whether or not they have started.
        if (r.isSpecial && e == me()) {
            if (on && r.time >= 0)
                drawChatBubble(kBubbleTailNone, kBubbleSideBoxed, r.text, x, y, 40, s, fade(r.colors[0]),
                               fade(r.colors[1]), fade(r.colors[2]), nullptr);
            continue;
        }
        if (r.time < 0) continue;
        const bool bubble = floaterIsChatBubble(r.type);
        // Without a name on show, the bubble goes to a random point in a box without a tail, so
        // nothing ties it to the entity.
        if (bubble && !named && bubbles < 2) {
            randomBubblePoint(r, &x, &y);
            drawChatBubble(kBubbleTailNone, kBubbleSideBoxed, r.text, x, y, -30, 1, fade(r.colors[0]),
                           fade(r.colors[1]), fade(r.colors[2]), nullptr);
            ++bubbles;
            continue;
        }
        if (!on) {
            // One edge bubble per entity and frame, and since the walk starts with the newest, it
            // is the newest that gets it. Type 4 does not go to the edge.
            if (offscreen && !edgeDrawn && (r.type == 1 || r.type == 2 || r.type == 8)) {
                const int side = edgeBubblePoint(e, r, &x, &y);
                drawChatBubble(side == kBubbleSideBelow ? kBubbleTailBubble : kBubbleTailSide, side, r.text, x, y, 40,
                               1, fade(r.colors[0]), fade(r.colors[1]), fade(r.colors[2]), nullptr);
                edgeDrawn = true;
            }
            continue;
        }
        if (bubble) {
            // floatersStep already leaves at most two started bubbles; the test keeps the tail and
            // stacking rules below to indexes 0 and 1.
            if (bubbles >= 2) continue;
            if (bubbles == 0) {
                firstTop = drawChatBubble(bubbleTail(r.type, 0), kBubbleSideBelow, r.text, x, anchorY, 40, s,
                                          fade(r.colors[0]), fade(r.colors[1]), fade(r.colors[2]), box);
                firstAge = r.time;
            } else {
                // The second rides on the first, sliding up while the first is new.
                const float v = anchorY - 32 * s;
                // Moves from v to the first bubble's top over ten ticks: with v = 100, firstTop =
                // 60 and age 5 it stands at 80.
                const float at = firstAge < 10 ? v + (firstTop - v) * firstAge * 0.1f : firstTop;
                drawChatBubble(bubbleTail(r.type, 1), kBubbleSideBelow, r.text, x, at, 40, s, fade(r.colors[0]),
                               fade(r.colors[1]), fade(r.colors[2]), box);
            }
            ++bubbles;
            continue;
        }
        if (r.type == kFloaterTypeIcon) {
            // For this type the text is a texture name, not something to print. The icon stands on
            // the point, centred.
            if (AtlasTex* icon = uiArt(r.text)) {
                const float k = 1.5f * s;
                const uint32_t c = 0xFFFFFF00u | a;
                display_sprite_ex(icon, nullptr, x - float(icon->width) * k / 2, y - float(icon->height) * k, 40, k, k,
                                  c, c, c, c, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
            }
            continue;
        }
        // Texts started within 7 ticks of the next newer one take the next offset; a longer gap
        // begins again at 0. Ages 2, 5 and 20 get offsets 0, 1 and 0. The older text has the
        // larger age, so the difference is not negative as long as the list is in start order.
        stack = havePrev && r.time - prevTime < 7 ? std::min(stack + 1, 5) : 0;
        havePrev = true;
        prevTime = r.time;
        float dx = 0, dy = 0;
        floaterStackOffset(stack, s, &dx, &dy);
        const uint32_t alpha = uint32_t(floaterTextAlpha(r.time, r.duration));
        const uint32_t c = (r.colors[0] & ~0xFFu) | alpha;
        // The climb is not multiplied by s: after 10 ticks a text is 30 units up at any distance.
        uiTextPrint(kUiFontTitle, x + dx, y - dy - kFloaterRise * r.time, 45, r.scale * s, r.scale * s, kUiPrintCentreX,
                    c, c, r.text);
    }
}

// Critters by option 66, players by option 65, NPCs always.
bool reticleShown(const Entity* e) {
    switch (entKind(e)) {
    case kEntKindNpc: return true;
    case kEntKindCritter: return optionShowApplies(optionGet(kOptionShowVillainReticles), e);
    case kEntKindPlayer: return optionShowApplies(optionGet(kOptionShowPlayerReticles), e);
    default: return false;
    }
}

void reticleFor(Entity* e, uint32_t bracket, uint32_t glow, float factor, bool over) {
    float box[4];
    if (!plateBox(e, box)) return;
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    // The bracket art stands for 55 units of a 1024-wide screen.
    const float base = float(sw) / 1024;
    // The factor is applied outside reticleScale's limits; inside them the pop would be cut off
    // for near targets.
    reticleDraw(box, bracket, glow, reticleScale(cameraDistance(e), base) * factor, over);
}

}  // namespace

void timedActionBarDraw() {
    float length = 0;
    uint32_t start = 0;
    const char* text = nullptr;
    if (!VTR_HOOK_INSTALLED(g_hooks, timedAction) || !g_hooks.timedAction(&length, &start, &text)) return;
    // Signed 64-bit arithmetic lets a start slightly ahead of the server clock give a little extra
    // time instead of wrapping to a huge number. With length 10, start 100 and now 104, 6 seconds
    // are left and the bar is at 0.6.
    const float left = length - float(int64_t(timerServerSecondsSince2000()) - int64_t(start));
    // The end is noticed here, while drawing: timedActionDone is called and no bar is drawn. A
    // length of zero or less ends the action at once.
    if (!(left > 0) || !(length > 0)) {
        VTR_CALL_HOOK(g_hooks, timedActionDone);
        return;
    }
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    const float w = float(sw) / 3, x = (float(sw) - w) / 2, y = float(sh) / 2;
    drawHealthSliderBar(kTimedActionRed, x, y, kTimedActionDepth, w, 1, std::clamp(left / length, 0.0f, 1.0f), 0,
                        false);
    if (text && *text)
        uiTextPrint(kUiFontDefault, float(sw) / 2, y - 4, kTimedActionDepth + 1, 1, 1, kUiPrintCentreX, 0xFFFFFFFFu,
                    0xFFFFFFFFu, text);
}

void worldClickTarget(Entity* e, bool rightClick) {
    if (!e) return targetReplaceEntity(nullptr);
    // For a mastermind, a right click on an own pet only records it as the last targeted pet, as a
    // reference; the current target stays.
    if (rightClick && entityIsMastermind() && entIsPlayerPet(e)) {
        targetSelection().lastTargetedPet = erGetRef(e);
        return;
    }
    targetSetEntity(e);
}

// Runs once per frame. The edge rows must be cleared and the refs resolved before the first plate
// or bubble, since both are read further down.
void entOverlaysDraw() {
    Entity* p = me();
    if (!p) return;
    edgeSlotsClear();
    waypointDrawWorldMarkers();
    overlayRefsResolve();
    timedActionBarDraw();
    // A reference, not a copy: clearing an entry here also removes it from what optionShowApplies
    // sees below.
    OverlayRefs& r = g_refs;
    // A resolved pointer may belong to a slot that was freed or to something no longer selectable;
    // it is dropped before plates and reticles use it.
    auto gone = [](Entity* e) { return e && (!entSlotInUse(e->slot) || !entIsSelectable(e)); };
    if (gone(r.target)) r.target = nullptr;
    if (gone(r.hovered)) r.hovered = nullptr;
    // The special entities' plates: people, critters and NPCs that have a body to stand over.
    auto special = [](Entity* e, float factor, int alpha) {
        const int kind = entKind(e);
        if (e && e->seq && (kind == kEntKindNpc || kind == kEntKindPlayer || kind == kEntKindCritter))
            drawPlateOf(e, factor, alpha);
    };
    if (r.target) special(r.target, 1.0f, 255);
    // The comparisons with the target keep its plate from being drawn a second time, smaller and
    // fainter, over the full one.
    if (r.hovered && r.hovered != r.target) special(r.hovered, 0.8f, 192);
    if (r.assistTarget && r.assistTarget != r.target) special(r.assistTarget, 0.8f, 192);
    if (r.mateTarget && r.mateTarget != p && r.mateTarget != r.target) special(r.mateTarget, 0.8f, 192);
    const int villainNames = optionGet(kOptionShowVillainName);
    for (int slot = 1; slot < entitiesMax; ++slot) {
        Entity* e = entities[slot];
        if (!e || !entSlotInUse(slot)) continue;
        // The loop draws no plate for these, but their floating texts still go through it.
        const bool isSpecial = e == r.target || e == r.hovered || e == r.assist || e == r.assistTarget ||
                               e == r.mateTarget;
        const int kind = entKind(e);
        const EntFloaters* texts = entFloaters(e);
        const bool hasTexts = texts && texts->count > 0;
        // Critters that show names without being pointed at: by option, always-con, or pets.
        const bool namedCritter =
            kind == kEntKindCritter && ((villainNames & kShowAlways) || (e->entFlags & kEntFlagAlwaysCon) ||
                                        entity_IsPet(e) ||
                                        (entIsPlayerPet(e) && optionShowApplies(optionGet(kOptionShowPlayerName), e)));
        // Other players are candidates in every case, and drawPlayerPlate applies the options
        // later; the player needs the own-name option, and critters must be both named and
        // selectable.
        const bool plateWanted = !isSpecial && (kind == kEntKindPlayer ? e != p || optionGet(kOptionShowOwnerName)
                                                                       : namedCritter && entIsSelectable(e));
        // Lines are cast only for what may show something.
        if (!plateWanted && !hasTexts) continue;
        const bool visible = visibleFromCamera(e);
        if (plateWanted && visible) drawPlateOf(e, 0.8f, 255);
        if (hasTexts) {
            // Players outside the team get no bubbles at the screen edge while their name is
            // shown; otherwise every distant talker would fill it.
            const bool outsider = kind == kEntKindPlayer && e != p && !team_IsMember(p, e->dbId);
            drawFloatersOf(e, visible, !outsider);
        }
    }
    // Only the reticles stop here. Plates were already refused in entNamePlateDraw, while floating
    // texts still show in a cutscene.
    if (cutscene()) return;
    // Called even without a target so that losing it is noticed; see reticlePopStep.
    const float pop = reticlePopStep(r.target, TIMESTEP);
    if (r.target && reticleShown(r.target)) {
        // When the target is also the entity being assisted, it gets one reticle in the assist
        // colours instead of two on top of each other.
        if (r.target == r.assist)
            reticleFor(r.target, 0x00FFEBFFu, 0x008800FFu, pop, true);
        else
            reticleFor(r.target, entNameColor(true, r.target, false, false), entNameColor(true, r.target, true, false),
                       pop, true);
    }
    const int assistOption = optionGet(kOptionShowAssistReticles);
    if (r.assist && r.assist != r.target && optionShowApplies(assistOption, r.assist))
        reticleFor(r.assist, 0x00FFEBC0u, 0x008800C0u, 1, true);
    // Target and assist come first, so pointing at either does not add a second reticle.
    if (r.hovered && r.hovered != r.target && r.hovered != r.assist && reticleShown(r.hovered))
        reticleFor(r.hovered, entNameColor(false, r.hovered, false, false), entNameColor(false, r.hovered, true, false),
                   1, false);
    for (Entity* other : {r.assistTarget, r.mateTarget})
        if (other && other != r.target && optionShowApplies(assistOption, other))
            reticleFor(other, entNameColor(false, other, false, false), entNameColor(false, other, true, false), 1,
                       false);
    // No option is asked for this one; it is skipped only when the entity is already the target or
    // the mate's target.
    if (r.taunter && r.taunter != r.target && r.taunter != r.mateTarget)
        reticleFor(r.taunter, 0xFF0000C0u, 0xFF0000C0u, 1, true);
}

void platesInstall() {
    gfxUpperHooks().drawStuffOnEntities = &entOverlaysDraw;
    // The service table is copied, changed in one entry and stored back, so entries installed by
    // other parts survive.
    HudServices h = svcHud();
    h.showNeighborhoodName = &showNeighborhoodName;
    svcSetHud(h);
}

// Puts back all the state kept between frames, hooks included, so a test has to set its hooks
// again afterwards.
void platesResetForTests() {
    g_hooks = PlateHooks{};
    g_refs = OverlayRefs{};
    g_pop = PopState{};
    g_banner = Banner{};
    edgeSlotsClear();
}
