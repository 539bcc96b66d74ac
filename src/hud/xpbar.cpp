// The experience bar, its dots and sweep, the level badge and the status notices.
#include "hud/xpbar.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "character/character.h"
#include "character/experience.h"
#include "core/language/msgformat.h"
#include "entity/entity.h"
#include "graphics/atlas.h"
#include "hud/hudhooks.h"
#include "hud/statuswindow.h"
#include "movement/player.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibars.h"
#include "ui/uifont.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"

namespace {

// Turns a character's experience into a bar for the current tenth of its level and ten ring dots
// for the whole tenths, and runs the level badge with its notices. drawXpBar takes its numbers
// from xpProgressOf, feeds the dot count to xpSweepStep and then draws either the resting bar or
// the running sweep. It also adds or removes the level-up notice, which drawLevelBadge steps,
// pulses and makes clickable. Both drawers share g_xp. Colours are packed as red, green, blue and
// alpha, with alpha in the low byte.
constexpr uint32_t kWhite = 0xffffffffu;
constexpr float kHalfTurn = std::numbers::pi_v<float>;
constexpr int kOptionNoXp = 87;
constexpr const char* kLevelUpIcon = "healthbar_notify_levelup.tga";
constexpr const char* kHospitalIcon = "healthbar_notify_hospital.tga";

// The icon name is the notice's identity: adding and removing both compare it. With a null
// onClick, a click dismisses the notice.
struct Notice {
    StatusNotifyFn onClick;
    std::string icon;
    std::string tip;  // empty: none
};

struct XpState {
    std::vector<Notice> notices;
    // Index into notices. It must stay below the list's size, or at 0 when the list is empty,
    // because the badge indexes without a check.
    int shown = 0;
    float angle = 0;
    XpSweep sweep;
    BarChangeState partial{};
};
XpState g_xp;

float frac(float v) { return v - std::floor(v); }

// The click leaves the notice in place; drawXpBar removes it once the character's level equals the
// earned one.
void levelUpClicked() {
    dialogStd(DIALOG_OK, 0, 0, "GoLevelUp", nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

void sprite(AtlasTex* t, float x, float y, float z, float xs, float ys, uint32_t colour, float angle = 0) {
    if (!t) return;
    display_sprite_ex(t, nullptr, x, y, z, xs, ys, colour, colour, colour, colour, 0, 0, 1, 1, angle, 0, nullptr, 1, 0,
                      0);
}

void ringIcon(const Entity* e, float ringX, float y, float z, float ringW, float s, uint32_t windowColour) {
    AtlasTex* icon = nullptr;
    uint32_t colour = kWhite;
    float is = s;
    if (e->taskforceActive) {
        if (VTR_CALL_HOOK(hudHooks(), inFlashback)) icon = uiArt("healthbar_notify_timeloop.tga");
        else if (VTR_CALL_HOOK(hudHooks(), inPlayerMission)) icon = uiArt("healthbar_notify_architect.tga");
        else {
            icon = uiArt("healthbar_notify_taskforce.tga");
            colour = windowColour | 0xffu;
        }
    } else if (e->supergroupId && e->sgEmblem[0]) {
        char name[160];
        xpEmblemTexture(e->sgEmblem, name, sizeof name);
        icon = uiArt(name);
        // Fits the emblem to 28 units wide whatever the texture's size: 56 pixels at s = 1 give a
        // scale of 0.5. The width test avoids a division by zero.
        if (icon && icon->width > 0) is = 28 * s / icon->width;
    }
    if (!icon) return;
    const float cx = ringX + ringW / 2, cy = y + ringW / 2 + 2 * s;
    sprite(icon, cx - icon->width * is / 2, cy - icon->height * is / 2, z + 11, is, is, colour);
}

}  // namespace

// A null character keeps the defaults, which read as a full level. Example: table entries 100 and
// 300 with experience 250 give span 200, progress 150, dot size 20, 7 dots and remainder 10.
XpProgress xpProgressOf(const Character* c) {
    XpProgress p;
    if (!c) return p;
    p.level = character_CalcExperienceLevel(c);
    const int* table = g_ExperienceTables.powers.piRequired;
    const int size = experience_TableSize();
    // The span needs the next level's entry, so that index is checked first. At the last level the
    // default 10 of 10 stays.
    if (p.level + 1 < kExperienceLevels && p.level + 1 < size && table) {
        p.span = table[p.level + 1] - table[p.level];
        p.progress = c->experience - table[p.level];
    }
    // A level without experience of its own counts as full.
    if (p.span <= 0) p.span = p.progress = 10;
    p.dotSize = float(p.span) * 0.1f;
    p.dots = std::clamp(int(std::floor(float(p.progress) / float(p.span) * 10)), 0, kXpDots);
    p.remainder = float(p.progress) - float(p.dots) * p.dotSize;
    // Patrol experience takes precedence: while there is some, the bar and dots leave out the
    // debt.
    if (c->experienceRest > 0) {
        p.owed = c->experienceRest;
        p.owedColour = kXpPatrolColour;
    } else {
        p.owed = c->experienceDebt;
        p.owedColour = kXpDebtColour;
    }
    // The owed amount fills the partial dot first, so the remainder is added before rounding down.
    // Remainder 10 plus 35 owed at dot size 20 gives 45 / 20, so 2 dots.
    p.owedDots = std::max(0, int(std::floor((p.remainder + float(p.owed)) / p.dotSize)));
    return p;
}

// A changed dot count restarts the animation from phase 0. Since lastDots begins at 0, a character
// first seen with 4 dots starts a sweep too. The phase climbs 0.01 a tick until it passes 1, about
// 100 ticks, then falls 0.04 a tick, about 25, and state returns to 0.
void xpSweepStep(XpSweep* w, int dots, float ticks) {
    if (dots > w->lastDots) *w = XpSweep{w->lastDots, 1, 0, 0};
    else if (dots < w->lastDots) *w = XpSweep{w->lastDots, 2, 0, 0};
    w->lastDots = dots;
    if (w->state == 0) return;
    if (!w->back) {
        w->phase += 0.01f * ticks;
        if (w->phase > 1) w->back = 1;
    } else {
        w->phase -= 0.04f * ticks;
        if (w->phase < 0) {
            w->phase = 0;
            w->state = 0;
            w->back = 0;
        }
    }
}

const XpSweep& xpSweep() { return g_xp.sweep; }

// The maximum keeps a request for 1 from downgrading a running state 2.
void xpSweepRaise(int state) { g_xp.sweep.state = std::max(g_xp.sweep.state, state); }

// "star" becomes "emblem_star.tga" and "!star" becomes "!star.tga". Null is treated as empty, and
// a name too long for size is cut off.
void xpEmblemTexture(const char* emblem, char* out, int size) {
    if (!emblem) emblem = "";
    if (emblem[0] == '!') std::snprintf(out, size_t(size), "%s.tga", emblem);
    else std::snprintf(out, size_t(size), "emblem_%s.tga", emblem);
}

void drawXpBar(float x, float y, float z, float width, float s, uint32_t windowColour, uint32_t backColour) {
    Entity* e = playerPtr();
    Character* c = e ? e->pchar : nullptr;
    if (!c) return;
    // The frame, the label, the back strip and the ring.
    AtlasTex* l = uiArt("healthbar_framemain_L.tga");
    AtlasTex* r = uiArt("healthbar_framemain_R.tga");
    AtlasTex* h = uiArt("healthbar_framemain_horiz.tga");
    const float ty = y + 43 * s;
    if (l) sprite(l, x + 10 * s - l->width * s, ty - 4 * s, z, s, s, windowColour);
    if (r) sprite(r, x + 232 * s, ty - 4 * s, z, s, s, windowColour);
    if (h && h->width > 0) sprite(h, x + 10 * s, ty - 4 * s, z, 222 * s / h->width, s, windowColour);
    sprite(uiArt("healthbar_label_xp.tga"), x + 14 * s, y + 46 * s, z + 2, s, s, 0xFFFFFF88u);
    if (AtlasTex* white = uiArtWhite(); white && white->width > 0 && white->height > 0)
        sprite(white, x + 12 * s, ty + 2 * s, z - 2, 217 * s / white->width, 4 * s / white->height, backColour);
    AtlasTex* ring = uiArt("healthbar_exp_ring.tga");
    const float ringW = ring ? ring->width * s : 64 * s;
    const float ringX = x + width - ringW;
    sprite(uiArt("healthbar_exp_black.tga"), ringX, y, z + 9, s, s, kWhite);
    sprite(ring, ringX, y, z + 10, s, s, windowColour);
    ringIcon(e, ringX, y, z, ringW, s, windowColour);

    const bool noXp = VTR_CALL_HOOK(uiFrontendHooks(), optionGet, kOptionNoXp);
    const uint32_t barColour = noXp ? 0x000000FFu : 0xD36EFDFFu;
    const XpProgress p = xpProgressOf(c);
    XpSweep& w = g_xp.sweep;
    // Stepped before state is read, so a new dot shows its sweep in the same frame.
    xpSweepStep(&w, p.dots, TIMESTEP);
    if (w.state == 0) {
        // At rest the bar stands for one dot, not the whole level: remainder 10 at dot size 20
        // aims at half full.
        barChangeUpdate(&g_xp.partial, p.remainder / p.dotSize, 60);
        const float shown = g_xp.partial.displayed;
        drawHealthSliderBar(barColour, x + 10 * s, ty, z + 1, 222 * s, s, shown, g_xp.partial.glow, false);
        // The owed part starts where the fill ends and is capped at the room left: 35 owed at dot
        // size 20 is 1.75, cut to 0.5 beside a half-full bar.
        const float owedLen = std::min(float(p.owed) / p.dotSize, 1 - shown);
        if (owedLen > 0)
            drawHealthSliderBar(p.owedColour, x + (shown * 214 + 10) * s, ty, z + 1, owedLen * 232 * s, s, 1, 0, false);
        statusTipSet(kStatusTipExperience, x + 10 * s, ty, 222 * s, 15,
                     localizedPrintf("ExperienceTip", p.progress, p.span, c->experienceDebt, c->experienceRest));
    } else {
        if (!w.back)
            drawHealthSliderBar(barColour, x + (w.phase * 222 + 10) * s, ty, z + 1, 222 * s, s, 1, 0, false);
        if (AtlasTex* plunger = uiArt("healthbar_exp_plunger.tga"))
            sprite(plunger, x + (w.phase * 222 + 14 - plunger->width) * s, y + 45 * s, z + 5, s, s, kWhite);
        const float turn = frac(w.phase * 5);
        // The arc is 28 degrees per dot plus 10, negated, so 5 dots give -150 degrees. As the
        // phase rises, turn runs from 0 to 1 five times, and the sweep repeats this arc with it.
        const float a = -(float(p.dots) * 0.07777778f + 0.027777778f) * 2 * kHalfTurn;
        AtlasTex* sweep = uiArt("healthbar_exp_sweep.tga");
        if (!w.back) sprite(sweep, x + width - 64 * s, y, z + 15, s, s, 0xFFFFFF88u, turn * a);
        if (w.phase > 0.2f) sprite(sweep, x + width - 64 * s, y, z + 15, s, s, 0xFFFFFF00u | uint32_t((1 - turn) * 136), turn * a);
    }
    if (windowGetMode(kWdwStatus) == kWdwOpen) {
        int owedLeft = p.owedDots;
        for (int n = 1; n <= kXpDots; ++n) {
            char name[48];
            const bool full = n <= p.dots || w.state == 2;
            std::snprintf(name, sizeof name, full ? "healthbar_exp_dot_%02d.tga" : "healthbar_exp_dot_empty_%02d.tga", n);
            uint32_t colour = kWhite;
            if (full && w.state == 1 && !w.back && n == p.dots) colour = 0xFFFFFF00u | uint32_t(std::clamp(w.phase, 0.0f, 1.0f) * 255);
            else if (!full) colour = owedLeft-- > 0 ? p.owedColour : 0x061132FFu;
            sprite(uiArt(name), x + width - 64.3f * s, y + 0.5f * s, z + 13, s, s, colour);
        }
    }
    if (c->level != p.level) statusNotifyAdd(kLevelUpIcon, &levelUpClicked);
    else statusNotifyRemove(kLevelUpIcon);
}

// Without a character both levels count as 0, giving white and the standard tip. tipKey may be
// null.
uint32_t levelBadgeColour(const Character* c, const char** tipKey) {
    const int earned = c ? character_CalcExperienceLevel(c) : 0;
    const int combat = c ? c->combatLevel : 0;
    const char* key = "StatusLevelTip";
    uint32_t colour = kWhite;
    if (combat < earned) {
        colour = 0xFCA91AFFu;
        key = "StatusExemplarTip";
    } else if (combat > earned) {
        colour = 0x00DEFFFFu;
        key = "StatusSidekickTip";
    }
    if (tipKey) *tipKey = key;
    return colour;
}

void drawLevelBadge(float cx, float cy, float z, float s) {
    Entity* e = playerPtr();
    Character* c = e ? e->pchar : nullptr;
    if (!c) return;
    const char* key = nullptr;
    const uint32_t colour = levelBadgeColour(c, &key);
    const int earned = character_CalcExperienceLevel(c);
    const char* tip = localizedPrintf(key, c->combatLevel + 1, earned + 1);
    fontColor(colour, colour);
    printTextEx(cx, cy, z, s, s, kPrintCenterX | kPrintCenterY | kPrintRaw, "%i", c->combatLevel + 1);
    // Must come before notices is read below, as it can remove the hospital notice and move shown.
    statusNotifyStep(TIMESTEP, c->attrCur.fHitPoints);
    if (g_xp.notices.empty()) {
        statusTipSet(kStatusTipBadge, cx - 15 * s, cy - 15 * s, 30 * s, 30 * s, tip);
        return;
    }
    const Notice& n = g_xp.notices[size_t(g_xp.shown)];
    if (AtlasTex* icon = uiArt(n.icon.c_str())) {
        // Maps the sine to alpha 63 to 255, so the icon dims without vanishing; angle 0 gives 159.
        const uint32_t alpha = uint32_t(std::clamp((std::sin(g_xp.angle) + 1) * 96 + 63, 0.0f, 255.0f));
        const float w = icon->width * s, h = icon->height * s;
        sprite(icon, cx - w / 2, cy - h / 2, z + 1, s, s, 0xFFFFFF00u | alpha);
        const CBox box{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
        if (mouseClickHit(&box, kMouseButtonLeft)) statusNotifyClick();
    }
    // Indexed afresh instead of through n, because the click may have changed the list and left
    // that reference dangling.
    if (!g_xp.notices.empty() && !g_xp.notices[size_t(g_xp.shown)].tip.empty()) tip = g_xp.notices[size_t(g_xp.shown)].tip.c_str();
    statusTipSet(kStatusTipBadge, cx - 15 * s, cy - 15 * s, 30 * s, 30 * s, tip);
}

// Returns 1 for a new notice, 0 for a null icon or one already listed, whose first callback stays.
// This lets drawXpBar call it every frame.
int statusNotifyAdd(const char* icon, StatusNotifyFn onClick) {
    if (!icon) return 0;
    for (const Notice& n : g_xp.notices)
        if (n.icon == icon) return 0;
    g_xp.notices.push_back(Notice{onClick, icon, {}});
    return 1;
}

void statusNotifyRemove(const char* icon) {
    if (!icon) return;
    std::erase_if(g_xp.notices, [&](const Notice& n) { return n.icon == icon; });
    if (g_xp.shown >= int(g_xp.notices.size())) g_xp.shown = 0;
}

int statusNotifyCount() { return int(g_xp.notices.size()); }

const char* statusNotifyShown() {
    return g_xp.notices.empty() ? nullptr : g_xp.notices[size_t(g_xp.shown)].icon.c_str();
}

void statusNotifyStep(float ticks, float hitPoints) {
    if (hitPoints > 0) statusNotifyRemove(kHospitalIcon);
    // A hospital notice is pinned as the shown one while hit points are 0 or below; the others
    // wait.
    bool hold = false;
    for (size_t i = 0; i < g_xp.notices.size(); ++i)
        if (g_xp.notices[i].icon == kHospitalIcon) {
            g_xp.shown = int(i);
            hold = true;
        }
    g_xp.angle += 0.1f * ticks;
    // Each notice gets three pulses: 6 pi at 0.1 a tick is about 189 ticks. Subtracting keeps the
    // overshoot, so the pulse doesn't jump.
    if (g_xp.angle > 6 * kHalfTurn) {
        g_xp.angle -= 6 * kHalfTurn;
        if (!hold && !g_xp.notices.empty()) g_xp.shown = (g_xp.shown + 1) % int(g_xp.notices.size());
    }
}

void statusNotifyClick() {
    if (g_xp.notices.empty()) return;
    // Copied because the callback may change the list, and because statusNotifyRemove would
    // otherwise compare against a string inside the vector it is erasing from.
    const Notice n = g_xp.notices[size_t(g_xp.shown)];
    if (n.onClick) n.onClick();
    else statusNotifyRemove(n.icon.c_str());
}

void xpBarResetForTests() { g_xp = XpState{}; }
