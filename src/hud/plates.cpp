// Reticles, name plates, chat bubbles, floating texts and the neighbourhood banner.
#include "hud/plates.h"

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
#include "character/targetrel.h"
#include "core/language/msgformat.h"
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
#include "hud/targeting.h"
#include "hud/targetwindow.h"
#include "hud/waypoints.h"
#include "movement/floaters.h"
#include "movement/volumes.h"
#include "protocol/groups.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uiworldclick.h"

namespace {

PlateHooks g_hooks;
OverlayRefs g_refs;

struct PopState {
    const Entity* target = nullptr;
    float left = 0;
};
PopState g_pop;

bool g_edge[2][kEdgeRows];

struct Banner {
    std::string last;
    std::string shown;
    float timer = 0;
};
Banner g_banner;

constexpr uint32_t kTextAlphaMask = 0xFFu;
constexpr float kFloaterRise = 3;
constexpr int kFloaterTypeIcon = 3;

uint32_t withAlpha(uint32_t rgb, uint32_t alpha) { return (rgb << 8) | (alpha & kTextAlphaMask); }

Entity* me() { return entPlayerPtr(); }
bool cutscene() { return svcEntities().cutsceneRunning && svcEntities().cutsceneRunning(); }
constexpr int kChatTypeArea = 3;

bool isMate(const Entity* a, const Entity* b, bool league) {
    if (!a || !b) return false;
    return teamup_EntsAreMates(a, b, league);
}

bool groupHasOthers(const Entity* e, bool league) {
    if (league) return e && e->leagueId && e->league && e->league->memberCount > 1;
    return e && e->teamId && e->teamup && e->teamup->memberCount > 1;
}

bool pvpColours(const Entity* owner) {
    const Entity* p = me();
    if (entKind(owner) != kEntKindPlayer || !g_hooks.pvpMap || !g_hooks.pvpMap()) return false;
    return (p && p->pchar && p->pchar->pvpActive) || (owner->pchar && owner->pchar->pvpActive);
}

}  // namespace

void plateSetHooks(const PlateHooks& hooks) { g_hooks = hooks; }
const PlateHooks& plateHooks() { return g_hooks; }
OverlayRefs& overlayRefs() { return g_refs; }

void overlayRefsResolve() {
    Entity* p = me();
    OverlayRefs r;
    r.target = targetSelection().target;
    r.hovered = worldClickEntityUnderMouse();
    if (p && p->pchar) {
        r.assist = erGetEnt(p->pchar->assistTargetRef);
        if (r.assist && r.assist->pchar) r.assistTarget = erGetEnt(r.assist->pchar->targetRef);
    }
    if (p && p->pl) r.taunter = erGetEnt(p->pl->thirdRef);
    if (r.target && r.target->pchar && p && team_IsMember(p, r.target->dbId) && r.target != p)
        r.mateTarget = erGetEnt(r.target->pchar->targetRef);
    g_refs = r;
}

int entShowNameValue(const Entity* e) { return g_hooks.showNameValue ? g_hooks.showNameValue(e) : 255; }

bool optionShowApplies(int value, const Entity* e) {
    if (!e || !entShowNameValue(e) || !value) return false;
    if (value & kShowAlways) return true;
    if ((value & kShowUnderMouse) && (e == g_refs.hovered || (e->entFlags & kEntFlagAlwaysCon))) return true;
    if ((value & kShowTargeted) &&
        (e == g_refs.target || e == g_refs.assist || e == g_refs.assistTarget || e == g_refs.mateTarget))
        return true;
    return false;
}

bool entLooksFoe(const Entity* e) {
    const Entity* p = me();
    if (p && p->pchar && character_IsConfused(p->pchar)) {
        const uint32_t s = uint32_t(p->randomNumber), m = uint32_t(e->serverId);
        return (s >> ((s ^ m) & 15u)) & 1u;
    }
    if (!e->pchar) return true;
    return p && character_TargetIsFoe(p->pchar, e->pchar);
}

uint32_t entNameColor(bool bright, const Entity* e, bool dark, bool helperColours) {
    const uint32_t alpha = bright ? 255 : 192;
    auto pick = [&](uint32_t normal, uint32_t darkRgb) { return withAlpha(dark ? darkRgb : normal, alpha); };
    const Entity* p = me();
    if (!e) return pick(0x00EBFF, 0x0072FF);
    const int kind = entKind(e);
    if (kind == kEntKindNpc || kind == kEntKindNoExtrapolate || kind == 6 || kind == kEntKindByTypeName || kind == 8)
        return pick(0xFFFFFF, 0xB3CFF2);
    const Entity* creator = erGetEnt(e->erCreator);
    const Entity* owner = creator ? creator : e;
    const bool pvp = pvpColours(owner);
    const bool foe = entLooksFoe(e);
    if (kind == kEntKindCritter) {
        if (foe && g_hooks.foeInYellow && g_hooks.foeInYellow(e)) return pick(0xFFFF8B, 0xFFFF00);
        if (foe && pvp) return pick(0xBBBB66, 0xAA4444);
        if (foe) return pick(0xFFFF00, 0xFF0000);
        if (creator && (e->entFlags & kEntFlagSelectable)) {
            if (creator == p || isMate(p, creator, false)) return pick(0x10FAB5, 0x10FA4C);
            if (isMate(p, creator, true)) return pick(0x08F2DA, 0x08B6A5);
        }
        return pick(0x00EBFF, 0x0072FF);
    }
    if (e->pl && (e->pl->afk & 1)) return pick(0xDDDDDD, 0xAAAAAA);
    if (p && p->pchar && character_IsConfused(p->pchar) && e != p)
        return foe ? pick(0xFFFF00, 0xFF0000) : pick(0x00EBFF, 0x0072FF);
    if (p && e != p && groupHasOthers(p, false) && team_IsMember(p, e->dbId)) return pick(0x10FAB5, 0x10FA4C);
    if (p && e != p && groupHasOthers(p, true) && league_IsMember(p, e->dbId)) return pick(0x08F2DA, 0x08B6A5);
    if (e != p && (!p || !p->pchar || !e->pchar || !character_TargetIsFriend(p->pchar, e->pchar) ||
                   e->pchar->attrCur.fHitPoints <= 0))
        return pvp ? pick(0xBBBB66, 0xAA4444) : pick(0xFFFF00, 0xFF0000);
    const int helper = helperColours && g_hooks.helperStatus ? g_hooks.helperStatus(e) : 0;
    if (helper == 2) return pick(0xFFFF22, 0xFFD700);
    if (helper == 1) return pick(0xDD55DD, 0xCC33CC);
    return pick(0x00EBFF, 0x0072FF);
}

float namePlateScale(float distance) { return std::clamp(1.7f / (1 + 0.02f * distance), 0.8f, 1.7f); }

float reticleScale(float distance, float given) {
    return std::clamp(((200 - distance) * 0.0045f + 0.6f) * given, 0.6f * given, 1.5f * given);
}

float reticlePopStep(const Entity* target, float ticks) {
    if (target != g_pop.target) {
        g_pop.target = target;
        g_pop.left = kReticlePopTicks;
    } else {
        g_pop.left = std::max(0.0f, g_pop.left - ticks);
    }
    return 1 + (g_pop.left / 30) * 4;
}

void reticlePopReset() { g_pop = PopState{}; }

float bubbleAlpha(float age, float lifetime) {
    if (age < 10) return std::max(0.0f, age) * 25.5f;
    if (lifetime - age < 30) return std::max(0.0f, lifetime - age) * 8.5f;
    return 255;
}

bool floaterIsChatBubble(int type) { return type == 1 || type == 2 || type == 4 || type == 8; }

void floatersStep(EntFloaters* f, float ticks) {
    if (!f) return;
    int bubbles = 0;
    // Newest first: the records are kept by start time, the newest last.
    for (int i = f->count - 1; i >= 0; --i) {
        Floater& r = f->list[i];
        r.time += ticks;
        bool drop = r.time >= r.duration;
        if (!drop && floaterIsChatBubble(r.type) && r.time >= 0) drop = ++bubbles > 2;
        if (drop) {
            std::memmove(&f->list[i], &f->list[i + 1], sizeof(Floater) * size_t(f->count - i - 1));
            --f->count;
        }
    }
}

void floaterStackOffset(int index, float scale, float* dx, float* dy) {
    static const float kOffsets[6][2] = {{0, 0}, {20, 20}, {-20, 25}, {-5, 30}, {30, 5}, {10, 15}};
    const int i = std::clamp(index, 0, 5);
    *dx = kOffsets[i][0] * 0.9f * scale;
    *dy = kOffsets[i][1] * 0.75f * scale;
}

float floaterTextAlpha(float age, float lifetime) {
    if (!(lifetime > 0)) return 0;
    return std::clamp(255 * (1 - age / lifetime), 0.0f, 255.0f);
}

void edgeSlotsClear() { std::memset(g_edge, 0, sizeof g_edge); }

int edgeSlotTake(bool right, float y, float height) {
    if (!(height > 0)) return -1;
    bool* col = g_edge[right ? 1 : 0];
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

void neighborhoodBannerUpdate(const char* name, const char* sound, float seconds) {
    const char* n = name ? name : "";
    const bool changed = *n && strcasecmp(n, g_banner.last.c_str()) != 0;
    if (changed) {
        if (strcmp(n, " ") != 0 && strncasecmp(n, "NoShow_", 7) != 0) {
            g_banner.timer = kBannerSeconds;
            g_banner.shown = n;
            if (svcChat().systemMessage) svcChat().systemMessage(localizedPrintf("EnteringNeighborhood", n), kChatTypeArea);
        } else if (g_banner.timer > 1) {
            g_banner.timer = 1;
        }
    }
    if (sound && *sound && g_hooks.playSound && (std::strstr(sound, "_loop") || changed)) g_hooks.playSound(sound);
    if (*n) g_banner.last = n;
    g_banner.timer = std::max(0.0f, g_banner.timer - seconds);
}

float neighborhoodBannerTimer() { return g_banner.timer; }
const char* neighborhoodBannerName() { return g_banner.shown.c_str(); }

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
    const float timer = g_banner.timer;
    neighborhoodBannerUpdate(name, sound, TIMESTEP / 30);
    if (timer <= 0) return;
    const float a = neighborhoodBannerAlpha(timer);
    const uint32_t alpha = uint32_t(std::clamp(a, 0.0f, 1.0f) * 255);
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    uiTextPrint(kUiFontTitle, float(sw) / 2, 150, 90, 1.5f, 1.5f, kUiPrintCentreX, 0xFFFFFF00u | alpha,
                0x5050FF00u | alpha, localizedPrintf(g_banner.shown.c_str()));
}

const char* plateLogoutStatus(const Entity* e, int* seconds) {
    if (!e || !(e->logoutTimer > 0)) return nullptr;
    if (seconds) *seconds = int(e->logoutTimer / 30);
    return e->entFlags & kEntFlagLoggingOut ? "StatusQuit" : "StatusDisconnected";
}

std::string getArchetypeIconName(const char* className) {
    const char* name = className ? className : "";
    const char* underscore = std::strchr(name, '_');
    const std::string rest = underscore ? underscore + 1 : name;
    const std::string preferred = "v_archetypeicon_" + rest;
    const AtlasTex* tex = uiArt(preferred.c_str());
    if (tex && tex->name && strcasecmp(tex->name, "white") != 0) return preferred;
    return "archetypeicon_" + rest;
}

std::string getOriginIconName(const char* originName) {
    return std::string("originicon_") + (originName ? originName : "") + ".tga";
}

std::string plateNameLine(const Entity* e) {
    int seconds = 0;
    const char* status = plateLogoutStatus(e, &seconds);
    if (!status) return e->name;
    const std::string word = localizedPrintf(status);
    std::string line = localizedPrintf("NameDisplayWithStatus", e->name, word.c_str(), seconds);
    // Without the message the name still leads, with the status and seconds after it.
    if (line == "NameDisplayWithStatus") line = std::string(e->name) + " (" + word + " " + std::to_string(seconds) + ")";
    return line;
}

// ---- Drawing

void reticleDraw(const float box[4], uint32_t bracket, uint32_t glow, float scale, bool mouseOver) {
    AtlasTex* b = uiArt(mouseOver ? "targeted_bracket_over.tga" : "targeted_bracket.tga");
    AtlasTex* g = uiArt(mouseOver ? "targeted_bracket_over_glow.tga" : "targeted_bracket_glow.tga");
    if (!b) return;
    const float bw = float(b->width) * scale, bh = float(b->height) * scale;
    const float cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    const float hw = std::max((box[2] - box[0]) / 2, bw + 2), hh = std::max((box[3] - box[1]) / 2, bh + 2);
    const float push = 10 * scale;
    const float pi = float(std::numbers::pi);
    struct Corner {
        float sx, sy, angle;
    } corners[4] = {{-1, -1, 0}, {1, -1, pi / 2}, {-1, 1, 3 * pi / 2}, {1, 1, pi}};
    for (const Corner& c : corners) {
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

void plateBar(float x, float y, float s, float value, float maximum, const char* texture, int alpha) {
    AtlasTex* back = uiArt("bar_background.tga");
    AtlasTex* bar = uiArt(texture);
    if (!back || !bar) return;
    const uint32_t white = 0xFFFFFF00u | uint32_t(alpha);
    const float bx = x - float(back->width) * s / 2;
    display_sprite_ex(back, nullptr, bx, y, 10, s, s, white, white, white, white, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
    const float f = maximum > 0 ? std::clamp(value / maximum, 0.0f, 1.0f) : 0;
    if (f > 0)
        display_sprite_ex(bar, nullptr, bx, y, 11, s * f, s, white, white, white, white, 0, 0, f, 1, 0, 0, nullptr, 1,
                          0, 0);
}

void plateBars(const Entity* e, float x, float y, float s, int alpha) {
    if (e->stateMode & kStateModeEmptyBars) return plateBar(x, y, s, 0, 100, "BAR_HEALTH.tga", alpha);
    const Character* c = e->pchar;
    if (!c) return;
    const float absorb = c->attrMax.fAbsorb;
    float maxHp = c->attrMax.fHitPoints + absorb;
    if (c->attrCur.fHitPoints < 1) maxHp = std::max(maxHp, 1.0f);
    plateBar(x, y, s, c->attrCur.fHitPoints + absorb, maxHp, "BAR_HEALTH.tga", alpha);
    if (absorb > 0.005f) plateBar(x, y, s, absorb, maxHp, "BAR_GRAY.tga", alpha);
    AtlasTex* health = uiArt("BAR_HEALTH.tga");
    const float dy = health ? (float(health->height) - 2) * s : 4 * s;
    plateBar(x, y + dy, s, c->attrCur.fEndurance, c->attrMax.fEndurance, "BAR_ENDURANCE.tga", alpha);
}

void plateLine(const char* text, float cx, float y, float s, uint32_t top, uint32_t bottom, int alpha) {
    const uint32_t a = uint32_t(alpha);
    uiTextPrint(kUiFontDefault, cx, y, 20, s, s, kUiPrintCentreX, (top & ~0xFFu) | a, (bottom & ~0xFFu) | a, text);
}

}  // namespace

void entNamePlateDraw(Entity* e, float x, float headY, float s, int alpha) {
    if (!e || cutscene()) return;
    const int shown = entShowNameValue(e);
    const int a = shown == 255 ? alpha : shown;
    const int kind = entKind(e);
    const bool own = e == me();
    float y = headY;
    if (kind == kEntKindNpc) {
        if (!e->name[0]) return;
        const bool contact = e->entFlags & kEntFlagContact;
        plateLine(e->name, x, y - 8 * s, s, contact ? 0xCCFF44FFu : entNameColor(true, e, false, true),
                  contact ? 0x44FF44FFu : entNameColor(true, e, true, true), a);
        return;
    }
    if (kind == kEntKindPlayer) {
        const int nameOpt = optionGet(own ? kOptionShowOwnerName : kOptionShowPlayerName);
        if (optionShowApplies(nameOpt, e)) {
            const int sgOpt = optionGet(own ? kOptionShowOwnerName : kOptionShowSupergroup);
            if (e->sgName[0] && optionShowApplies(sgOpt, e)) {
                plateLine(e->sgName, x, y, 0.65f * s, 0xCCDDFFFFu, 0xCCDDFFFFu, a);
                y -= 8 * s;
            }
            std::string name = plateNameLine(e);
            plateLine(name.c_str(), x, y, s, entNameColor(true, e, false, true), entNameColor(true, e, true, true), a);
            y -= 16 * s;
            if (e->pl && (e->pl->afk & 1) && e->pl->afkMessage[0]) {
                // Another player's away text: plain text in a box, never formatted.
                std::string away(e->pl->afkMessage, strnlen(e->pl->afkMessage, sizeof e->pl->afkMessage));
                y = drawChatBubble(away.c_str(), x, y, 25, s, 0x000000FFu, 0xFFFFFFA0u, 0x000000A0u, true);
            }
        }
        if (optionShowApplies(optionGet(kOptionShowPlayerBars), e)) plateBars(e, x, headY + 4 * s, s, a);
        return;
    }
    if (kind == kEntKindCritter) {
        if (optionShowApplies(optionGet(kOptionShowVillainName), e)) {
            const uint32_t con = conColor(e, me());
            drawConArrows(e, me(), x, y - 5 * s - 16 * s, 20, 0.75f * s, con);
            const char* name = e->petName && *e->petName && (!optionGet(kOptionHidePetNames)) ? e->petName : e->name;
            plateLine(name, x, y, s, con, con, a);
        }
        if (optionShowApplies(optionGet(kOptionShowVillainBars), e)) plateBars(e, x, headY + 4 * s, s, a);
    }
}

namespace {

struct BubbleSize {
    float w, h, line;
};
BubbleSize bubbleSize(const char* t, float scale) {
    const float width = std::min(kBubbleMaxWidth, uiTextWidth(kUiFontDefault, 1, t));
    const float line = std::max(uiTextHeight(kUiFontDefault, 1), uiTextWidth(kUiFontDefault, 1, "W"));
    const float lines = std::max(1.0f, std::ceil(uiTextWidth(kUiFontDefault, 1, t) / (kBubbleMaxWidth + 1)));
    return {width * scale + 12 * scale, lines * line * 1.5f * scale + 12 * scale, line};
}

}  // namespace

float drawChatBubble(const char* text, float x, float y, float z, float scale, uint32_t textColour, uint32_t fill,
                     uint32_t border, bool boxed) {
    const char* t = text ? text : "";
    const auto [w, h, line] = bubbleSize(t, scale);
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    const float left = std::clamp(x - w / 2, 0.0f, std::max(0.0f, float(sw) - w));
    const float top = std::clamp(y - h, 0.0f, std::max(0.0f, float(sh) - h));
    if (boxed) drawFramePlain(fill, border, 2, 0, left, top, z, w, h, 1);
    else drawFramePlain(fill, border, 1, 8, left, top, z, w, h, 1);
    // The text as typed: no tags, no links.
    uiTextPrint(kUiFontDefault, left + 6 * scale, top + line * scale + 4 * scale, z + 1, scale, scale, 0, textColour,
                textColour, t);
    return top;
}

float drawChatBubbleSample(const char* key, float x, float y, float z, float scale, uint32_t textColour,
                           uint32_t backColour) {
    if (!key) return 0;
    const std::string text = localizedPrintf(key);
    const float h = bubbleSize(text.c_str(), scale).h;
    drawChatBubble(text.c_str(), x, y + h, z, scale, textColour | 0xFF, backColour | 0xFF, kBubbleSampleBorder, false);
    return h;
}

namespace {

bool plateBox(Entity* e, float box[4]) {
    const EntTargetServices& t = entSvcTarget();
    if (!e || (e->entFlags & kEntFlagNoDraw) || !t.screenBounds) return false;
    return t.screenBounds(e, box);
}

float cameraDistance(const Entity* e) {
    Mat4 cam;
    if (entSvcTarget().cameraMat) entSvcTarget().cameraMat(cam);
    else identityMat4(cam);
    float d2 = 0;
    for (int i = 0; i < 3; ++i) d2 += (e->mat[3][i] - cam[3][i]) * (e->mat[3][i] - cam[3][i]);
    return std::sqrt(d2);
}

// Whether the camera sees the point 6 feet above the entity (asked only of plate candidates).
bool visibleFromCamera(const Entity* e) {
    const EntTargetServices& t = entSvcTarget();
    if ((e->entFlags & kEntFlagSeeThroughWalls) || !t.lineBlocked) return true;
    Mat4 cam;
    if (t.cameraMat) t.cameraMat(cam);
    else identityMat4(cam);
    const Vec3 head = {e->mat[3][0], e->mat[3][1] + 6, e->mat[3][2]};
    return !t.lineBlocked(cam[3], head, 0, nullptr);
}

void drawPlateOf(Entity* e, float factor, int alpha) {
    float box[4];
    if (!plateBox(e, box)) return;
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
    if (r.hasPos) return entSvcTarget().worldToScreen && entSvcTarget().worldToScreen(r.pos, x, y);
    if (!boxShown) return false;
    *x = std::ceil((box[0] + box[2]) / 2);
    *y = box[1] - 15;
    return true;
}

void drawFloatersOf(Entity* e) {
    EntFloaters* f = entFloaters(e);
    if (!f) return;
    floatersStep(f, TIMESTEP);
    float box[4];
    const bool boxShown = plateBox(e, box) && entShowNameValue(e);
    const float s = boxShown ? namePlateScale(cameraDistance(e)) : 1;
    float anchor = boxShown ? box[1] - 15 : 0;
    int bubbles = 0, stack = 0;
    float prevTime = 0;
    bool havePrev = false;
    for (int i = f->count - 1; i >= 0; --i) {
        const Floater& r = f->list[i];
        float x = 0, y = 0;
        if (r.time < 0 || !floaterPoint(r, box, boxShown, &x, &y)) continue;
        if (floaterIsChatBubble(r.type)) {
            if (!boxShown || bubbles >= 2) continue;
            const uint32_t a = uint32_t(bubbleAlpha(r.time, r.duration));
            auto fade = [a](uint32_t c) { return (c & ~0xFFu) | ((c & 0xFFu) * a / 255); };
            anchor = drawChatBubble(r.text, x, anchor, 40, s, fade(r.colors[0]), fade(r.colors[1]),
                                    fade(r.colors[2]), false);
            ++bubbles;
            continue;
        }
        const uint32_t a = uint32_t(bubbleAlpha(r.time, r.duration));
        if (r.type == kFloaterTypeIcon) {
            if (AtlasTex* icon = uiArt(r.text)) {
                const float k = 1.5f * s;
                const uint32_t c = 0xFFFFFF00u | a;
                display_sprite_ex(icon, nullptr, x - float(icon->width) * k / 2, y - float(icon->height) * k, 40, k, k,
                                  c, c, c, c, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
            }
            continue;
        }
        stack = havePrev && r.time - prevTime < 7 ? std::min(stack + 1, 5) : 0;
        havePrev = true;
        prevTime = r.time;
        float dx = 0, dy = 0;
        floaterStackOffset(stack, s, &dx, &dy);
        const uint32_t alpha = uint32_t(floaterTextAlpha(r.time, r.duration));
        const uint32_t c = (r.colors[0] & ~0xFFu) | alpha;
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
    reticleDraw(box, bracket, glow, reticleScale(cameraDistance(e), base) * factor, over);
}

}  // namespace

void entOverlaysDraw() {
    Entity* p = me();
    if (!p) return;
    edgeSlotsClear();
    waypointDrawWorldMarkers();
    overlayRefsResolve();
    OverlayRefs& r = g_refs;
    if (r.target && !entIsSelectable(r.target)) r.target = nullptr;
    if (r.target) drawPlateOf(r.target, 1.0f, 255);
    if (r.hovered && r.hovered != r.target) drawPlateOf(r.hovered, 0.8f, 192);
    if (r.assistTarget && r.assistTarget != r.target) drawPlateOf(r.assistTarget, 0.8f, 192);
    if (r.mateTarget && r.mateTarget != p && r.mateTarget != r.target) drawPlateOf(r.mateTarget, 0.8f, 192);
    for (int slot = 1; slot < entitiesMax; ++slot) {
        Entity* e = entities[slot];
        if (!e) continue;
        // The special entities' plates are drawn above; their texts are drawn with everyone's.
        const bool special = e == r.target || e == r.hovered || e == r.assist || e == r.assistTarget ||
                             e == r.mateTarget;
        const int kind = entKind(e);
        const bool candidate =
            kind == kEntKindPlayer ? e != p || optionGet(kOptionShowOwnerName)
                                   : kind == kEntKindCritter && entIsSelectable(e) &&
                                         ((optionGet(kOptionShowVillainName) & kShowAlways) ||
                                          (e->entFlags & kEntFlagAlwaysCon));
        if (!special && candidate && visibleFromCamera(e)) drawPlateOf(e, 0.8f, 255);
        drawFloatersOf(e);
    }
    if (cutscene()) return;
    const float pop = reticlePopStep(r.target, TIMESTEP);
    if (r.target && reticleShown(r.target)) {
        if (r.target == r.assist)
            reticleFor(r.target, 0x00FFEBFFu, 0x008800FFu, pop, true);
        else
            reticleFor(r.target, entNameColor(true, r.target, false, false), entNameColor(true, r.target, true, false),
                       pop, true);
    }
    const int assistOption = optionGet(kOptionShowAssistReticles);
    if (r.assist && r.assist != r.target && optionShowApplies(assistOption, r.assist))
        reticleFor(r.assist, 0x00FFEBC0u, 0x008800C0u, 1, true);
    if (r.hovered && r.hovered != r.target && r.hovered != r.assist && reticleShown(r.hovered))
        reticleFor(r.hovered, entNameColor(false, r.hovered, false, false), entNameColor(false, r.hovered, true, false),
                   1, false);
    for (Entity* other : {r.assistTarget, r.mateTarget})
        if (other && other != r.target && optionShowApplies(assistOption, other))
            reticleFor(other, entNameColor(false, other, false, false), entNameColor(false, other, true, false), 1,
                       false);
    if (r.taunter && r.taunter != r.target && r.taunter != r.mateTarget)
        reticleFor(r.taunter, 0xFF0000C0u, 0xFF0000C0u, 1, true);
}

void platesInstall() {
    gfxUpperHooks().drawStuffOnEntities = &entOverlaysDraw;
    HudServices h = svcHud();
    h.showNeighborhoodName = &showNeighborhoodName;
    svcSetHud(h);
}

void platesResetForTests() {
    g_hooks = PlateHooks{};
    g_refs = OverlayRefs{};
    g_pop = PopState{};
    g_banner = Banner{};
    edgeSlotsClear();
}
