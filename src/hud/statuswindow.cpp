// The status window and its bars, ramps, heart glow, challenge row and status texts.
#include "hud/statuswindow.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "app/mainloop.h"
#include "app/services.h"
#include "app/window.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/experience.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/grouprecords.h"
#include "graphics/atlas.h"
#include "graphics/loadscreen.h"
#include "hud/hudhooks.h"
#include "hud/xpbar.h"
#include "movement/player.h"
#include "system/timing.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibars.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uitoolkit.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

namespace {

constexpr uint32_t kWhite = 0xffffffffu;
// One turn in radians. The heart glow counts its phase in these units: two turns of beating, then
// two turns of rest.
constexpr float kFullTurn = 2 * std::numbers::pi_v<float>;

// State of the low-health beat kept between frames. phase is an angle in radians, pulse the last
// computed strength from 0 to 1, and lastFrame the frame number that strength belongs to, with -1
// meaning no frame yet.
struct HeartGlow {
    bool glowing = false;
    float phase = 0;
    int lastFrame = -1;
    float pulse = 0;
};

// State shared by the window and the bar drawing it lends to others. There is one animation record
// per bar kind, not per caller, so two places drawing the same kind move the same record.
// statusWindow sets meterMode before its bars are drawn, and flipped decides whether the sections
// after the window grow down or up.
struct StatusState {
    int meterMode = kClassMeterNone;
    BarChangeState health{}, absorb{}, endurance{}, meter{};
    HeartGlow heart;
    float meterPhase = 0;
    float meterStep = 1;
    bool flipped = false;
    ContextMenu* menu = nullptr;
    StatusBuffRowsFn buffRows = nullptr;
    // Result buffer of formatTimeLimit. The next call overwrites it, so a text that must last has
    // to be copied, as challengeText does.
    char timeText[32] = {};
    ToolTip* tips[kStatusTipCount] = {};
};
StatusState g_st;

// n has to be the length of prefix, for example 11 for "Class_Brute". Longer names that start the
// same way match too, and a null name matches nothing.
bool prefixIs(const char* name, const char* prefix, size_t n) { return name && std::strncmp(name, prefix, n) == 0; }

Character* playerChar() {
    Entity* e = playerPtr();
    return e ? e->pchar : nullptr;
}

uint32_t ramp(uint32_t from, uint32_t to, float t) {
    uint32_t out = 0;
    interpColor(from, to, t, &out);
    return out;
}

// Taking the field as a member pointer makes sure the current value and the maximum come from the
// same attribute.
float fraction(const CharacterAttributes& cur, const CharacterAttributes& max, float CharacterAttributes::*field) {
    return statusFraction(cur.*field, max.*field);
}

// ---- Context menu: its texts are the tooltips' keys and numbers.

const char* healthTip(void*) {
    const Character* c = playerChar();
    if (!c) return "";
    // The shield's size is read from the maximum attributes, not the current ones; statusWindow
    // takes it from the same place, so tooltip and bar agree.
    const float shield = c->attrMax.fAbsorb;
    if (shield > 0)
        return localizedPrintf("HealthAndAbsorbTip", double(c->attrCur.fHitPoints), double(shield),
                               double(c->attrMax.fHitPoints));
    return localizedPrintf("HealthTip", double(c->attrCur.fHitPoints), double(c->attrMax.fHitPoints));
}
const char* enduranceTip(void*) {
    const Character* c = playerChar();
    if (!c) return "";
    // The casts drop the decimals, so 99.9 endurance reads as 99.
    return localizedPrintf("EnduranceTip", int(c->attrCur.fEndurance), int(c->attrMax.fEndurance));
}
const char* meterTip(void*) {
    const Character* c = playerChar();
    if (!c) return "";
    // Every mode but domination gets the rage text, so callers must first know that there is a
    // meter. The menu does so through meterTipVisible, the window through its meter flag.
    const char* key = classMeterModeOf(c) == kClassMeterDomination ? "DominationTip" : "RageTip";
    // The meter is shown as a percentage: a stored 0.5 reads as 50.
    return localizedPrintf(key, int(c->attrCur.fMeter * 100), int(c->attrMax.fMeter * 100));
}
int meterTipVisible(void*) {
    const Character* c = playerChar();
    // These prefixes repeat those of classMeterModeOf. A class given a meter there needs its
    // prefix here as well, or its menu row stays hidden.
    const char* name = c && c->characterClass ? c->characterClass->pchName : nullptr;
    if (prefixIs(name, "Class_Blaster", 13)) return 0;
    return prefixIs(name, "Class_Brute", 11) || prefixIs(name, "Class_Dominator", 15) ? 3 : 0;
}
const char* xpTip(void*) {
    const XpProgress p = xpProgressOf(playerChar());
    return localizedPrintf("XpOnlyTip", p.progress, p.span);
}
int pactVisible(void*) {
    const Entity* e = playerPtr();
    return e && e->levelingPact ? 3 : 0;
}
void pactOpen(void*) {
    VTR_CALL_HOOK(hudHooks(), friendsTabOpen, "LevelingpactTab");
}
const char* debtTip(void*) {
    const Character* c = playerChar();
    // Without a character the row still has a text, with a debt of 0.
    return localizedPrintf("DebtTip", c ? c->experienceDebt : 0);
}
const char* patrolTip(void*) {
    const Character* c = playerChar();
    return localizedPrintf("PatrolTip", c ? c->experienceRest : 0);
}

// Built on the first call and kept from then on. The rows are given functions instead of finished
// texts, so one menu can serve changing numbers and a changing character.
ContextMenu* statusMenu() {
    if (g_st.menu) return g_st.menu;
    g_st.menu = contextMenu_Create(nullptr);
    contextMenu_addVariableTitle(g_st.menu, &healthTip);
    contextMenu_addVariableTitle(g_st.menu, &enduranceTip);
    contextMenu_addVariableTitleVisible(g_st.menu, &meterTipVisible, &meterTip);
    contextMenu_addVariableTitle(g_st.menu, &xpTip);
    contextMenu_addCode(g_st.menu, &pactVisible, nullptr, &pactOpen, nullptr, "LevelingpactTip", nullptr);
    contextMenu_addVariableTitle(g_st.menu, &debtTip);
    contextMenu_addVariableTitle(g_st.menu, &patrolTip);
    return g_st.menu;
}

// The end pieces keep their proportions while the horizontal piece is stretched over what is left
// between them. Missing art counts as zero width, and a bar narrower than both ends gets a middle
// of width 0 instead of a negative one.
void drawBarFrame(float x, float y, float z, float width, float scale, uint32_t colour) {
    AtlasTex* l = uiArt("healthbar_framemain_L.tga");
    AtlasTex* r = uiArt("healthbar_framemain_R.tga");
    AtlasTex* h = uiArt("healthbar_framemain_horiz.tga");
    const float lw = l ? l->width * scale : 0, rw = r ? r->width * scale : 0;
    if (l) displaySpriteClipped(l, x, y, z, scale, scale, colour);
    if (r) displaySpriteClipped(r, x + width - rw, y, z, scale, scale, colour);
    if (h && h->width > 0) {
        const float mid = std::max(0.0f, width - lw - rw) / h->width;
        displaySpriteClipped(h, x + lw, y, z, mid, scale, colour);
        // The lower rail is the upper one moved down so that its bottom edge meets the bottom of
        // the left end piece.
        displaySpriteClipped(h, x + lw, y + (l ? l->height * scale : 0) - h->height * scale, z, mid, scale, colour);
    }
    // A strip 4 units high, inset by 4 units at each side, lies two z steps under the frame and
    // takes the frame's colour.
    if (AtlasTex* white = uiArtWhite(); white && white->width > 0 && white->height > 0)
        displaySpriteClipped(white, x + 4 * scale, y + 4 * scale, z - 2, (width - 8 * scale) / white->width,
                             4 * scale / white->height, colour);
}

void drawHeartGlow(float x, float y, float z, float length, float scale, uint32_t colour, float pulse) {
    AtlasTex* l = uiArt("healthbar_heartglow_L.tga");
    AtlasTex* m = uiArt("healthbar_heartglow_MID.tga");
    AtlasTex* r = uiArt("healthbar_heartglow_R.tga");
    // The pulse scales the height alone: at full pulse the glow has 0.6 of its sprites' height,
    // and at pulse 0 nothing is drawn.
    const float h = 0.6f * pulse * scale;
    if (!l || !m || !r || h <= 0) return;
    const float lw = l->width * scale, rw = r->width * scale;
    // All three pieces are centred on this line, so the glow swells up and down equally instead of
    // growing from its top edge.
    const float cy = y + 2 * scale;
    displaySpriteClipped(l, x, cy - l->height * h / 2, z, scale, h, colour);
    if (m->width > 0)
        displaySpriteClipped(m, x + lw, cy - m->height * h / 2, z, std::max(0.0f, length - lw - rw) / m->width, h,
                             colour);
    // On a very short bar the right end is held behind the left one: with length 10 and ends 8
    // wide it starts at 8, not at 2.
    displaySpriteClipped(r, x + std::max(lw, length - rw), cy - r->height * h / 2, z, scale, h, colour);
}

// Challenges are numbered from 1, one above their bit in the mask. A number or a value without art
// gives null, and the row then leaves that challenge out. tf must not be null.
const char* challengeIcon(int challenge, const TaskForce* tf) {
    switch (challenge) {
    // Value 25 is the number of defeats allowed, so 0 picks the "no defeat" picture over the
    // limited one.
    case 1: return tf->challengeValues[25] == 0 ? "challengeStat_no_defeat.tga" : "challengeStat_limit_defeat.tga";
    case 2: return "challengeStat_limit_time.tga";
    case 4: return "challengeStat_debuff_player.tga";
    case 5:
        switch (tf->challengeValues[5]) {
        case 1: return "challengeStat_no_power_temp.tga";
        case 2: return "challengeStat_no_power_travel.tga";
        case 3: return "challengeStat_limit_power_at_only.tga";
        case 4: return "challengeStat_no_power_epic.tga";
        default: return nullptr;
        }
    case 6: return "challengeStat_no_enhance.tga";
    case 7: return "challengeStat_debuff_enemy.tga";
    case 8: return "challengeStat_no_inspire.tga";
    default: return nullptr;
    }
}

const char* challengeTip(int challenge, const TaskForce* tf) {
    static const char* const kPowerTips[] = {nullptr, "NoTempTooltip", "NoTravelTooltip", "ATOnlyTooltip",
                                             "NoEpicPoolTooltip"};
    switch (challenge) {
    case 1: return "DefeatsTooltip";
    case 2: return "TimeLimitTooltip";
    case 4: return "DebuffTooltip";
    case 5: {
        // The value comes from the task force record, so it is range checked before it indexes the
        // table, whose entry 0 is an unused null.
        const int v = tf->challengeValues[5];
        return v >= 1 && v <= 4 ? kPowerTips[v] : nullptr;
    }
    case 6: return "EnhancementsDisabledTooltip";
    case 7: return "BuffTooltip";
    case 8: return "InspirationsDisabledTooltip";
    default: return nullptr;
    }
}

// The text beside a challenge's icon, or an empty one.
void challengeText(int challenge, const TaskForce* tf, char* out, size_t size) {
    // An empty text tells drawChallengeStats to reserve no room beside the icon; challenges other
    // than 1 and 2 stay that way.
    out[0] = 0;
    if (challenge == 1) {
        // Shows the defeats still left: 5 allowed and 3 used gives "2", 5 used gives "0", and the
        // sixth turns it into "X".
        const int allowed = tf->challengeValues[25], used = tf->challengeValues[1];
        if (used > allowed) std::snprintf(out, size, "X");
        else std::snprintf(out, size, "%d", allowed - used);
    } else if (challenge == 2) {
        // The end time is on the same clock as timerSecondsSince2000. Subtracting in 64 bits lets
        // a passed deadline come out negative, which formatTimeLimit then shows as "00:00".
        std::snprintf(out, size, "%s",
                      formatTimeLimit(int(int64_t(tf->challengeValues[2]) - int64_t(timerSecondsSince2000())), false));
    }
}

}  // namespace

// Nothing is clamped here: a value over its maximum gives more than 1 and a negative one stays
// negative. drawStatusBar applies the upper limit itself.
float statusFraction(float value, float maximum) {
    if (maximum == 0) return 0;
    const float f = value / maximum;
    return std::isfinite(f) ? f : 0;
}

// Red up to 0.2, then through yellow at 0.4 to green above 0.6. The factor stretches each band of
// 0.2 to a blend from 0 to 1: at 0.3 the blend is (0.3 - 0.2) * 5 = 0.5, halfway between red and
// yellow.
uint32_t healthBarColor(float f) {
    if (f > 0.6f) return 0x50EB34FFu;
    if (f > 0.4f) return ramp(0xEBFF20FFu, 0x50EB34FFu, (f - 0.4f) * 4.9999995f);
    if (f > 0.2f) return ramp(0xF72200FFu, 0xEBFF20FFu, (f - 0.2f) * 5.0f);
    return 0xF72200FFu;
}

// Dark blue up to 0.3 and bright blue above 0.7. The band between is 0.4 wide, hence the factor
// 2.5: at 0.5 the blend is 0.5.
uint32_t enduranceBarColor(float f) {
    if (f > 0.7f) return 0x0005FFFFu;
    if (f > 0.3f) return ramp(0x000588FFu, 0x0005FFFFu, (f - 0.3f) * 2.5000002f);
    return 0x000588FFu;
}

uint32_t classMeterColor(float f) {
    // The pulse moves by calls, not by time: 0.02 a call takes about 50 calls from one end to the
    // other. A second caller in the same frame would double its speed.
    g_st.meterPhase += 0.02f * g_st.meterStep;
    // A step past either end is pulled back to the end and the direction turns, so the phase
    // handed to the blend stays within 0 to 1.
    if (g_st.meterPhase > 1) {
        g_st.meterPhase = 1;
        g_st.meterStep = -1;
    } else if (g_st.meterPhase < 0) {
        g_st.meterPhase = 0;
        g_st.meterStep = 1;
    }
    // Above 0.2 the colour follows the pulse and no longer the meter's level. Between 0.1 and 0.2
    // it is a steady blend by level: 0.15 gives 0.5.
    if (f > 0.2f) return ramp(0xA8440000u, 0xC86400FFu, g_st.meterPhase);
    if (f > 0.1f) return ramp(0xA84400FFu, 0xC86400FFu, (f - 0.1f) * 10.0f);
    return 0xA84400FFu;
}

// Decides by the prefix of the class name; a null character, class or name means no meter.
// statusWindow stores the answer for the frame, and drawStatusBar uses the stored one.
int classMeterModeOf(const Character* c) {
    const char* name = c && c->characterClass ? c->characterClass->pchName : nullptr;
    if (!name || prefixIs(name, "Class_Blaster", 13)) return kClassMeterNone;
    if (prefixIs(name, "Class_Brute", 11)) return kClassMeterRage;
    if (prefixIs(name, "Class_Dominator", 15)) return kClassMeterDomination;
    return kClassMeterNone;
}

const char* statusAlignmentTexture(const Entity* e) {
    const EntPlayer* pl = e ? e->pl : nullptr;
    if (!pl) return "Align_Status_Hero.texture";
    // This progress value outranks the player's type and subtype. Values 3, 0 and others not
    // listed fall through to the ordinary choice below.
    switch (pl->roreduzaroProgress) {
    case 1: case 2: case 4: case 5:
        return pl->playerType == 1 ? "Align_Status_Loyalist.texture" : "Align_Status_Resistance.texture";
    case 6: return "Align_Status_Neutral.texture";
    default: break;
    }
    if (pl->playerType == 1)
        return pl->playerSubtype == 2 ? "Align_Status_Rogue.texture" : "Align_Status_Villain.texture";
    return pl->playerSubtype == 2 ? "Align_Status_Vigilante.texture" : "Align_Status_Hero.texture";
}

float heartGlowUpdate(float f, int frame, float ticks) {
    HeartGlow& h = g_st.heart;
    // Written as a negated range so that a fraction that is not a number also ends the glow. An
    // empty bar does not glow, while exactly 0.2 does.
    if (!(f > 0 && f <= 0.2f)) {
        h.glowing = false;
        h.pulse = 0;
        return 0;
    }
    // Entering the range starts a fresh beat. Clearing lastFrame matters too, or a glow that
    // stopped and restarted within one frame would return without advancing.
    if (!h.glowing) {
        h.glowing = true;
        h.phase = 0;
        h.lastFrame = -1;
    }
    // Several health bars may be drawn in one frame; the later ones get the stored pulse, so the
    // beat does not speed up.
    if (h.lastFrame == frame) return h.pulse;
    h.lastFrame = frame;
    // The beat quickens slightly as health falls: speed 1 at a fraction of 0.2, 1.05 at 0.1, and
    // close to 1.1 near empty.
    const float speed = 1 + (0.2f - f) * 0.5f;
    const float angle = h.phase + speed * ticks;
    // The cosine turns the angle into a smooth 0 to 1 and back: angle 0 gives 0, half a turn gives
    // 1. That happens for two turns; for the next two the pulse is held at 0.
    h.pulse = h.phase < 2 * kFullTurn ? (1 - std::cos(angle)) / 2 : 0;
    // Wrapping after four turns closes the cycle of two beats and a pause, and keeps the angle
    // small however long health stays low.
    h.phase = std::fmod(angle, 4 * kFullTurn);
    return h.pulse;
}

bool heartGlowShowing() { return g_st.heart.glowing; }

void drawStatusBar(int kind, float x, float y, float z, float width, float value, float maximum, float scale,
                   uint32_t frameColour, uint32_t barColour) {
    // Capped at 1 so that a value over its maximum cannot run past the bar's end.
    const float f = std::min(statusFraction(value, maximum), 1.0f);
    // A kind that is none of the named ones falls to the meter's record. This can matter for the
    // loading screen, which passes its own style number as the kind.
    BarChangeState* anim = kind == kStatusBarHealth     ? &g_st.health
                           : kind == kStatusBarAbsorb   ? &g_st.absorb
                           : kind == kStatusBarEndurance ? &g_st.endurance
                                                         : &g_st.meter;
    // Has to run before anything below, because displayed and glow are read from the record it
    // updates. The meter has its own rate, 20 against 60.
    barChangeUpdate(anim, f, kind == kStatusBarMeter ? 20.0f : 60.0f);
    const char* label = nullptr;
    if (kind == kStatusBarHealth) {
        // The glow follows the animated length, not the true value, so it begins when the visible
        // bar gets down to a fifth. The call also sets the glowing flag tested next, so the order
        // counts.
        const float pulse = heartGlowUpdate(anim->displayed, g_frame.frameCount, TIMESTEP);
        if (g_st.heart.glowing)
            drawHeartGlow(x, y + 4 * scale, z + 1, anim->displayed * (width - 8 * scale), scale, barColour, pulse);
        label = "healthbar_label_hp.tga";
    } else if (kind == kStatusBarEndurance) {
        label = "healthbar_label_end.tga";
    } else if (kind == kStatusBarMeter) {
        if (AtlasTex* trough = uiArt("healthbar_slider.tga"); trough && trough->width > 0)
            displaySpriteClipped(trough, x + 4 * scale, y + 4 * scale, z, (width - 8 * scale) / trough->width, scale,
                                 0x00000088u);
        label = "healthbar_label_dmg.tga";
    }
    drawHealthSliderBar(barColour, x, y, z, width, scale, anim->displayed, anim->glow, false);
    // With a class meter, statusWindow draws one frame round the three stacked bars, so these
    // leave out their own. The mode is window state, not an argument, and therefore affects bars
    // drawn for other callers as well.
    const bool sharedFrame = g_st.meterMode != kClassMeterNone && kind != kStatusBarAbsorb;
    if (!sharedFrame) drawBarFrame(x, y, z, width, scale, frameColour);
    // The absorb bar has no label, as it lies over the health bar, which already has one.
    if (AtlasTex* t = label ? uiArt(label) : nullptr)
        displaySpriteClipped(t, x + 5 * scale, y + 4 * scale, z + 2, scale, scale, 0xFFFFFF88u);
}

const char* formatTimeLimit(int seconds, bool longForm) {
    // Negative times become 0, and the upper limit is 99 hours, 59 minutes and 59 seconds.
    const int s = std::clamp(seconds, 0, 359999);
    // 3599 gives "59:59" and 3600 gives "1:00". From an hour on the seconds are dropped: 3725 is
    // "1:02", and the long form appends a fixed ":00" to make "1:02:00".
    if (s < 3600) std::snprintf(g_st.timeText, sizeof g_st.timeText, "%02d:%02d", s / 60, s % 60);
    else std::snprintf(g_st.timeText, sizeof g_st.timeText, "%d:%02d%s", s / 3600, s / 60 % 60, longForm ? ":00" : "");
    return g_st.timeText;
}

float drawChallengeStats(Entity* e, float x, float y, float z, float width, float scale) {
    const TaskForce* tf = e ? e->taskforce : nullptr;
    // Answering y unchanged lets the next section move into the unused place.
    if (!tf || !e->taskforceActive) return y;
    const float line = y + (g_st.flipped ? 8 : 14) * scale;
    // The row is filled from the right. At scale 1 with the right edge at 200 it starts at 198; an
    // icon 14 wide is drawn at 184, a text 10 wide at 172, and the next icon ends at 170.
    float right = x + width - 2 * scale;
    bool shown = false;
    for (int n = 1; n <= 8; ++n) {
        // Bit n - 1 stands for challenge n, so challenge 5 is shown when the bit worth 16 is set.
        if (!(tf->challengeMask & (1u << (n - 1)))) continue;
        const char* name = challengeIcon(n, tf);
        AtlasTex* icon = name ? uiArt(name) : nullptr;
        // Skipped before shown is set, so a row made up of challenges without art takes up no
        // height.
        if (!icon) continue;
        shown = true;
        const float is = 0.7f * scale;
        const float iw = icon->width * is, ih = icon->height * is;
        right -= iw;
        const float top = line - 0.35f * ih;
        displaySpriteClipped(icon, right, top, z, is, is, kWhite);
        if (const char* tip = challengeTip(n, tf)) setWindowToolTip(right - x, top - y, iw, ih, tip, nullptr, kWdwStatus);
        char text[32];
        challengeText(n, tf, text, sizeof text);
        if (text[0]) {
            const float tw = float(textWidthNoTranslate(text, fontGet(), scale, scale));
            right -= 2 * scale + tw;
            fontColor(kWhite, 0x000FF0FFu);
            printTextRaw(right, line, z, scale, scale, 0, text);
        }
        right -= 2 * scale;
    }
    if (!shown) return y;
    // The row is 22 units high and hands on a position above or below itself, depending on which
    // way the window grows.
    return g_st.flipped ? y - 22 * scale : y + 22 * scale;
}

namespace {
// The position in this table is the bit number in statusValue, so the order is fixed.
// drawStatusTexts also recognises entry 8 by its address.
const char* const kStatusKeys[10] = {"FloatHeld", "FloatStunned", "FloatAsleep", "FloatTerrorized",
                                     "FloatImmobilized", "FloatConfused", "FloatOnlyAffectsSelf",
                                     "FloatTaunted", "FloatHidden", "FloatBlinded"};
}  // namespace

int statusTextKeys(const Entity* e, const char** out, int max) {
    const char* const* kKeys = kStatusKeys;
    int n = 0;
    if (!e) return 0;
    for (int i = 0; i < 10 && n < max; ++i)
        if (e->statusValue & (1 << i)) out[n++] = kKeys[i];
    const Character* c = e->pchar;
    // Appends after the bits until max is reached. The pointers written to out are borrowed from
    // the table and from the character's list, not copied.
    for (int i = 0; c && i < eaSize(&c->statusEffects) && n < max; ++i) out[n++] = c->statusEffects[i];
    return n;
}

float drawStatusTexts(Entity* e, float x, float y, float z, float width, float scale) {
    const char* keys[64];
    const int n = statusTextKeys(e, keys, 64);
    const float ts = 1.3f * scale;
    // The first line sits 14 units below y in both directions; growing upward starts with the
    // second line.
    float line = y + 14 * ts;
    for (int i = 0; i < n; ++i) {
        // Only the bit's own row is green; the character's list is always red.
        if (keys[i] == kStatusKeys[8]) fontColor(0x00F000FFu, 0x00FF0080u);
        else fontColor(0xF00000FFu, 0xFF000080u);
        const char* text = localizedPrintf(keys[i]);
        const float tw = float(textWidthNoTranslate(text, fontGet(), ts, ts));
        printTextRaw(x + width - 7 - tw, line, z, ts, ts, 0, text);
        // No step follows the last line, so the answer is where that line was printed. Three lines
        // at text scale 1 end at y + 40 going down and at y - 12 going up.
        if (i + 1 < n) line += (g_st.flipped ? -13 : 13) * ts;
    }
    return n ? line : y;
}

void statusTipSet(int which, float x, float y, float width, float height, const char* text) {
    if (which < 0 || which >= kStatusTipCount) return;
    // A reference to the slot, so that a record created below is stored there. It is registered
    // with addToolTip once, and later calls just move it and change its text.
    ToolTip*& tip = g_st.tips[which];
    if (!tip) {
        tip = toolTipCreate();
        if (!tip) return;
        addToolTip(tip);
    }
    // The tooltip takes corners, not a size: left, top, right, bottom.
    const float area[4] = {x, y, x + width, y + height};
    setToolTipEx(tip, area, text, nullptr, kToolTipGameMenu, kWdwStatus, 0, kToolTipVerbatim);
}

// Passing null takes the buff section out again; the challenge row then starts at the window's
// edge.
void statusSetBuffRows(StatusBuffRowsFn fn) { g_st.buffRows = fn; }

int statusWindow() {
    Entity* e = playerPtr();
    Character* c = e ? e->pchar : nullptr;
    if (!e) return 0;
    // Set ahead of the bars, which look at it to decide about their frames, and ahead of the early
    // returns, so it is current even in a frame that draws nothing.
    g_st.meterMode = classMeterModeOf(c);
    ContextMenu* menu = statusMenu();
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, s = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(kWdwStatus, &x, &y, &z, &wd, &ht, &s, &colour, &back)) return 0;
    if (VTR_CALL_HOOK(svcBases(), editMode)) return 0;
    const CBox box{x, y, x + wd, y + ht};
    const bool over = mouseCollision(&box);
    if (mouseClickHit(&box, kMouseButtonRight)) contextMenu_displayAtMouse(menu);

    const bool meter = g_st.meterMode != kClassMeterNone;
    // Three bars need a tighter layout than two: at scale 1 they sit at 17, 25 and 33 instead of
    // 19 and 29.
    const float healthTop = meter ? 17 : 19, step = meter ? 8 : 10, iconY = meter ? 13 : 9;
    const float bx = x + 34 * s, bw = wd - 77 * s, bz = z + 25;
    if (AtlasTex* align = uiArt(statusAlignmentTexture(e)))
        displaySpriteClipped(align, x + 2 * s, y + iconY * s, bz, s, s, kWhite);

    // Without a character all attributes are zero, and statusFraction turns the zero maximums into
    // empty bars.
    const CharacterAttributes cur = c ? c->attrCur : CharacterAttributes{};
    const CharacterAttributes max = c ? c->attrMax : CharacterAttributes{};
    const float shield = max.fAbsorb;
    const float hy = y + healthTop * s;
    // The shield lengthens both value and maximum, while the colour leaves it out. With 50 of 100
    // health and a shield of 20 the bar is 70 / 120 full but coloured for 0.5.
    drawStatusBar(kStatusBarHealth, bx, hy, bz, bw, cur.fHitPoints + shield, max.fHitPoints + shield, s, colour,
                  healthBarColor(fraction(cur, max, &CharacterAttributes::fHitPoints)));
    // Drawn after the health bar at the same place and against the same total, so a shield of 20
    // covers 20 / 120 of the width from the left.
    drawStatusBar(kStatusBarAbsorb, bx, hy, bz, bw, shield, max.fHitPoints + shield, s, colour, 0x888888FFu);
    drawStatusBar(kStatusBarEndurance, bx, hy + step * s, bz, bw, cur.fEndurance, max.fEndurance, s, colour,
                  enduranceBarColor(fraction(cur, max, &CharacterAttributes::fEndurance)));
    if (meter) {
        // This is the window's one call of classMeterColor in a frame, which keeps the meter's
        // pulse at its normal pace.
        drawStatusBar(kStatusBarMeter, bx, hy + 2 * step * s, bz, bw, cur.fMeter, max.fMeter, s, colour,
                      classMeterColor(fraction(cur, max, &CharacterAttributes::fMeter)));
        const float fy = y + (healthTop + 2) * s, fw = wd - 81 * s, fh = (3 * step + 4) * s;
        // The bars lie at z + 25, between this black backing and the coloured frame at z + 30.
        drawFramePlain(0x000000FFu, 0, 1, 4, x + 36 * s, fy, z + 22, fw, fh, s);
        drawFramePlain(0, colour, 1, 4, x + 36 * s, fy, z + 30, fw, fh, s);
        const CBox inner{x + 36 * s, fy + fh / 3, x + 36 * s + fw, fy + fh};
        drawBoxBorder(&inner, 0xFFFFFF44u, int(z + 21), 0, 1);
    }
    // The texts are formatted just while the mouse is over the window, and the areas are renewed
    // with them in case the window moved.
    if (over) {
        statusTipSet(kStatusTipHealth, bx, hy, bw, step * s, healthTip(nullptr));
        statusTipSet(kStatusTipEndurance, bx, hy + step * s, bw, step * s, enduranceTip(nullptr));
        if (meter) statusTipSet(kStatusTipMeter, bx, hy + 2 * step * s, bw, step * s, meterTip(nullptr));
    }
    // Shrinks the meter's slot to an empty area, so that one left by an earlier character with a
    // meter does not stay over the window.
    if (!meter) statusTipSet(kStatusTipMeter, 0, 0, 0, 0, nullptr);
    drawXpBar(x + 35 * s, y, z, wd - 35 * s, s, colour, back);
    drawLevelBadge(x + wd - 32 * s, y + 32 * s, z + 15, s);

    // The sections form a chain: each starts where the one before it ended, from the window's top
    // edge when flipped and from its bottom edge otherwise.
    float next = g_st.flipped ? y : y + ht;
    if (g_st.buffRows) next = g_st.buffRows(e, x, y, z, wd, ht, s);
    next = drawChallengeStats(e, x, next, z, wd, s);
    next = drawStatusTexts(e, x, next, z, wd, s);
    int sw = 0, sh = 0;
    windowClientSizeCached(&sw, &sh);
    // Tested after drawing, so a change of direction shows in the next frame. If the texts end at
    // 1100 on a screen 1080 high the stack turns upward, and it turns back once it passes the top.
    if (!g_st.flipped && next > float(sh)) g_st.flipped = true;
    else if (g_st.flipped && next < 0) g_st.flipped = false;
    return 0;
}

bool statusFlipped() { return g_st.flipped; }
int statusClassMeterMode() { return g_st.meterMode; }

void statusWindowInstall() {
    windowSetDrawFunction(kWdwStatus, &statusWindow);
    // Reads the whole set, changes one entry and writes it back, so that services installed by
    // others are kept. The loading screen's hooks below are handled the same way.
    UiToolkitServices toolkit = uiToolkitServices();
    toolkit.statusBar = &drawStatusBar;
    uiSetToolkitServices(toolkit);
    // The loading screen's progress bar: a white frame round the bar of the given colour.
    LoadScreenUiHooks load = loadScreenUiHooks();
    load.statusBar = [](float x, float y, float z, float width, int64_t value, int64_t total, uint32_t colour,
                        int style) {
        // The style serves as the bar kind, so it chooses the label, the animation record and the
        // speed. The counts are passed as floats, as the bar needs just their quotient.
        drawStatusBar(style, x, y, z, width, float(value), float(total), 1.0f, 0xFFFFFFFFu, colour);
    };
    loadScreenSetUiHooks(load);
}

void statusWindowResetForTests() {
    for (ToolTip* t : g_st.tips) freeToolTip(t);
    // The challenge row's tooltips are not held in tips, so they are found by their text. A new
    // key in challengeTip has to be added here too.
    for (const char* key : {"DefeatsTooltip", "TimeLimitTooltip", "DebuffTooltip", "NoTempTooltip", "NoTravelTooltip",
                            "ATOnlyTooltip", "NoEpicPoolTooltip", "EnhancementsDisabledTooltip", "BuffTooltip",
                            "InspirationsDisabledTooltip"})
        freeToolTipsByName(key);
    // The menu and the installed buff function outlive the reset: the menu is not freed here, so
    // dropping its pointer would make statusMenu build a second one.
    ContextMenu* menu = g_st.menu;
    StatusBuffRowsFn rows = g_st.buffRows;
    g_st = StatusState{};
    g_st.menu = menu;
    g_st.buffRows = rows;
}
