// The target window, the target actions window and the con colour and arrows.
#include "hud/targetwindow.h"
#include "hud/hudhooks.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include <strings.h>

#include "app/mainloop.h"
#include "app/pophelp.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/origins.h"
#include "character/targetrel.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "graphics/atlas.h"
#include "hud/plates.h"
#include "hud/targeting.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibars.h"
#include "ui/uihooks.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

namespace {

// Carries the target window's state from one frame to the next. Assigning a fresh
// TargetWindowState, as targetWindowResetForTests does, also makes the one-time set-up due again.
struct TargetWindowState {
    // The target drawn in the previous frame. It is compared by address and not dereferenced, so
    // it need not point to a living entity.
    const Entity* last = nullptr;
    TargetBars bars;
    // An angle in radians that goes into the sine of targetPulseColor.
    float pulse = 0;
    bool setUp = false;
    // Null until the lookup in arrowTexture succeeds.
    AtlasTex* arrow = nullptr;
};
TargetWindowState g_tw;

// The window's five tooltips: the whole window, health, endurance, origin and archetype. Their
// texts are owned by the records; an area not set this frame is emptied so nothing stale shows.
ToolTip g_tips[kTargetTipCount];
// Indexed with TargetTip values, so the order here must follow that enum.
const char* const kTipKeys[kTargetTipCount] = {"targetWindowTip", "HealthTip", "EnduranceTip", "originTip",
                                               "classTip"};

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGreyText = 0x787878FFu;
constexpr uint32_t kUsableBottom = 0x63E1FCFFu;
constexpr uint32_t kHealthRed = 0xFF0000FFu;
constexpr uint32_t kEnduranceBlue = 0x5050FFFFu;
constexpr uint32_t kAbsorbGrey = 0x888888FFu;
constexpr uint32_t kSupplyGrey = 0x444444FFu;  // a base item's endurance while it lacks supply
constexpr float kAbsorbShown = 0.005f;
constexpr int kTouchIdStart = 12;
constexpr uint32_t kLevelBelow = 0xFCA91AFFu;  // fighting below the real level
constexpr uint32_t kLevelAbove = 0x00DEFFFFu;
// Compared with a critter's rankBonus: 49 still shows the lines, 50 does not.
constexpr int kLevelLinesOffsetMax = 50;  // from this level offset on, no level lines
constexpr float kSmallLineHeight = 12;
constexpr float kDescriptionWidth = 110;
constexpr int kDescriptionLines = 8;
constexpr int kDescriptionMax = 512;

// Zero-based like combatLevel, so it is one less than the number printed for the same level. Both
// sides of a comparison share that base, and their difference is not affected.
int levelOf(const Character* c) { return c->combatLevel + c->levelShift; }

// value / maximum, 0 for a zero or broken quotient.
float share(float value, float maximum) {
    // A NaN maximum fails the comparison and gives 0 as well. The result has no upper cap: 120 of
    // 100 gives 1.2, and drawBar limits it.
    const float f = maximum > 0 ? value / maximum : 0;
    // Catches a NaN or infinite value, which the test of the maximum lets through.
    return std::isfinite(f) ? f : 0;
}

// Looks the texture up on first use and keeps it. A null result is not remembered as a failure, so
// the next call tries again, and callers must be ready for null.
AtlasTex* arrowTexture() {
    if (!g_tw.arrow) g_tw.arrow = uiArt(kConArrowTexture);
    return g_tw.arrow;
}

void printCentred(const char* text, float cx, float y, float z, float scale, uint32_t top, uint32_t bottom) {
    uiTextPrint(kUiFontDefault, cx, y, z, scale, scale, kUiPrintCentreX, top, bottom, text);
}

void printCentredSmall(const char* text, float cx, float y, float z, float scale) {
    uiTextPrint(kUiFontSmall, cx, y, z, scale, scale, kUiPrintCentreX, kWhite, kWhite, text);
}

// Takes a position that is already scaled, while the width is scaled here. The clamp keeps a
// fraction above 1 or below 0 from drawing outside the bar.
void drawBar(float x, float y, float z, float s, float fraction, uint32_t colour) {
    drawHealthSliderBar(colour, x, y, z, kTargetBarWidth * s, s, std::clamp(fraction, 0.0f, 1.0f), 0, false);
}

// A base item short of power or control: the two supply icons beside its endurance bar, the
// missing one in the pulsing colour (the power icon half a unit lower when only it is missing).
void drawSupplyIcons(float x, float y, float z, float s, bool powered, bool controlled) {
    const float is = 1.35f * s;
    const uint32_t pulse = targetPulseColor(g_tw.pulse);
    if (AtlasTex* power = uiArt("base_icon_power.tga")) {
        // The drop applies when power alone is missing. With both missing the two icons stay
        // level.
        const float drop = !powered && controlled ? 0.5f * s : 0.0f;
        // The icon's right edge ends 2 units left of the bar, and its middle lies on y, the bar's
        // top edge, before the drop is added. The control icon mirrors this at the bar's right
        // end.
        displaySpriteClipped(power, x - float(power->width) * is - 2 * s, y - float(power->height) * is / 2 + drop, z,
                             is, is, powered ? kWhite : pulse);
    }
    if (AtlasTex* control = uiArt("base_icon_control.tga"))
        displaySpriteClipped(control, x + kTargetBarWidth * s + 2 * s, y - float(control->height) * is / 2, z, is, is,
                             controlled ? kWhite : pulse);
}

// Turns a position and size into left, top, right and bottom edges: x 10 with w 116 gives a right
// edge of 126. The index is not checked, so it must be a TargetTip below kTargetTipCount.
void tipSet(int which, float x, float y, float w, float h, const char* text) {
    const float area[4] = {x, y, x + w, y + h};
    setToolTipEx(&g_tips[which], area, text, nullptr, kToolTipGameMenu, kWdwTarget, 0, kToolTipVerbatim);
}

// Empties the areas and leaves the texts alone. It has to run before the frame's tipSet calls, or
// it would wipe the areas just set.
void tipsClear() {
    for (ToolTip& tip : g_tips) std::memset(tip.area, 0, sizeof tip.area);
}

// A class's display name, but for the two classes whose names the window spells its own way.
const char* classShownName(const CharacterClass* cls) {
    // An absent class gives an empty string rather than null, so the result can go straight to a
    // "%s".
    if (!cls) return "";
    if (cls->pchName && !strcasecmp(cls->pchName, "Class_Veraviri_Widow")) return localizedPrintf("VeraviriWidow");
    if (cls->pchName && !strcasecmp(cls->pchName, "Class_Veraviri_Soldier")) return localizedPrintf("VeraviriSpider");
    return localizedPrintf(cls->pchDisplayName ? cls->pchDisplayName : "");
}

}  // namespace

void targetWindowTipsRegister() {
    // targetWindowDraw runs this again on each frame with a player, so it relies on addToolTip
    // coping with a record that is already listed.
    for (ToolTip& tip : g_tips) addToolTip(&tip);
}

const ToolTip* targetWindowTip(int which) { return which >= 0 && which < kTargetTipCount ? &g_tips[which] : nullptr; }

// The sign of the difference is ignored, and targetHigher alone picks the table. Differences
// beyond 4 share the last entry: 2 higher gives 0xFF8844FF, 2 lower 0x66CC66FF, and 7 lower the
// same 0x888888FF as 4 lower. Entry 0 is white in both tables, so targetHigher makes no difference
// for equal levels.
uint32_t conColorForDifference(int difference, bool targetHigher) {
    static const uint32_t kHigher[5] = {0xFFFFFFFFu, 0xFFFF00FFu, 0xFF8844FFu, 0xFF0000FFu, 0xFF00FFFFu};
    static const uint32_t kLower[5] = {0xFFFFFFFFu, 0x0077DDFFu, 0x66CC66FFu, 0xAAAAAAFFu, 0x888888FFu};
    const int d = std::min(std::abs(difference), 4);
    return targetHigher ? kHigher[d] : kLower[d];
}

uint32_t conColor(const Entity* target, const Entity* viewer) {
    if (!target || !viewer || !target->pchar || !viewer->pchar) return kWhite;
    // The rank bonus counts for the target and not for the viewer. With both at combat level 20
    // and no shifts, a target whose rankBonus is 2 is coloured as two levels higher.
    const int t = levelOf(target->pchar) + target->rankBonus, v = levelOf(viewer->pchar);
    return conColorForDifference(t - v, t > v);
}

uint32_t conColorBright(uint32_t colour) {
    // The lowest byte is alpha and is copied unchanged; the loop handles the three colour bytes
    // above it.
    uint32_t out = colour & 0xFFu;
    // Each channel stops at 255 so that no carry spills into its neighbour. 0x0077DDFF becomes
    // 0x1E95FBFF, and a channel already at 0xFF stays there.
    for (int shift = 8; shift < 32; shift += 8)
        out |= uint32_t(std::min<int>(int((colour >> shift) & 0xFFu) + 30, 255)) << shift;
    return out;
}

// Uses the same sum as conColor, so the arrows and the colour agree on who is higher. The sign is
// kept because conArrowLayout takes the direction from it.
int conArrowDifference(const Entity* target, const Entity* viewer) {
    if (!target || !viewer || !target->pchar || !viewer->pchar) return 0;
    return levelOf(target->pchar) + target->rankBonus - levelOf(viewer->pchar);
}

int conArrowLayout(int difference, float x, float w, float centres[3], bool* down) {
    const int n = std::abs(difference);
    // Written before the early return, so it is valid even when no arrow is shown.
    if (down) *down = difference < 0;
    // Here centres is left untouched, so callers may read only as many entries as the returned
    // count.
    if (n < 1 || n > 3) return 0;
    // Offsets from x in arrow widths, one row for each arrow count. A difference of -2 with x 100
    // and w 10 gives centres 95 and 105, pointing down; +3 gives 90, 100 and 110.
    static const float kOffsets[3][3] = {{0, 0, 0}, {-0.5f, 0.5f, 0}, {-1, 0, 1}};
    for (int i = 0; i < n; ++i) centres[i] = x + kOffsets[n - 1][i] * w;
    return n;
}

void drawConArrows(const Entity* target, const Entity* viewer, float x, float y, float z, float scale,
                   uint32_t colour) {
    AtlasTex* arrow = arrowTexture();
    if (!arrow) return;
    float centres[3];
    bool down = false;
    const float w = float(arrow->width) * scale;
    const int n = conArrowLayout(conArrowDifference(target, viewer), x, w, centres, &down);
    // The centres become left edges for the sprite call. One texture serves both directions: for a
    // lower target it is turned by pi, half a circle.
    for (int i = 0; i < n; ++i)
        display_sprite_ex(arrow, nullptr, centres[i] - w / 2, y, z, scale, scale, colour, colour, colour, colour, 0, 0,
                          1, 1, down ? float(std::numbers::pi) : 0.0f, 0, nullptr, 1, 0, 0);
}

// An entity that is null or has no character returns the defaults: inactive, with all fractions at
// 1. Callers that care must look at active or at the character first.
TargetBars targetBarsFor(const Entity* e) {
    TargetBars b;
    const Character* c = e ? e->pchar : nullptr;
    if (!c) return b;
    // The absorb amount is taken from attrMax and serves in both the numerator and the denominator
    // of the health share.
    const float absorb = c->attrMax.fAbsorb, maxHp = c->attrMax.fHitPoints;
    b.active = true;
    // With 800 of 1000 hit points and 200 absorb, health is 1000 / 1200, about 0.83, and absorb
    // 200 / 1200, about 0.17. The shared denominator lets the absorb bar be laid over the health
    // bar at the same scale.
    b.health = share(c->attrCur.fHitPoints + absorb, absorb + maxHp);
    b.absorb = share(absorb, absorb + maxHp);
    b.endurance = share(c->attrCur.fEndurance, c->attrMax.fEndurance);
    b.showAbsorb = absorb > kAbsorbShown;
    return b;
}

uint32_t targetPulseColor(float angle) {
    uint32_t out = 0;
    // Maps the sine from -1..1 to a blend weight of 0..1: angle 0 gives 0.5, a quarter turn 1 and
    // three quarters 0.
    interpColor(0x88222222u, 0xFF4444FFu, (std::sin(angle) + 1) * 0.5f, &out);
    return out;
}

// ---- Action lists

void actionListAdd(ActionList* list, ActionVisibleFn visible, void* visibleData, ActionCodeFn code, void* codeData,
                   const char* label) {
    // The label is copied, cut to 127 characters, with null becoming empty. The two data pointers
    // are stored as given, so what they point to must live as long as the list is used. The label
    // is a message key, translated when the row is drawn.
    if (!list) return;
    ActionListEntry entry{visible, visibleData, code, codeData, {}};
    std::snprintf(entry.label, sizeof entry.label, "%s", label ? label : "");
    list->entries.push_back(entry);
}

int actionListShownRows(const ActionList* list) {
    int n = 0;
    // A null list counts as empty, and an entry without a visibility callback counts as shown,
    // matching the treatment in targetActionsWindowDraw.
    for (const ActionListEntry& entry : list ? list->entries : std::vector<ActionListEntry>{})
        if (!entry.visible || entry.visible(entry.visibleData)) ++n;
    return n;
}

float actionsWindowHeightStep(float height, float wanted, float ticks) {
    // With one tick a frame, going from 100 to 150 passes 120 and 140 and then stops at 150,
    // because min and max cut off the last step.
    const float step = 20 * ticks;
    return height < wanted ? std::min(height + step, wanted) : std::max(height - step, wanted);
}

// ---- The target window's own actions

int targetTalkVisible(void*) {
    // The answer is 0 or 3 and not 1, so a talk row using this is hidden when out of reach instead
    // of greyed.
    Entity* me = entPlayerPtr();
    const Entity* t = targetSelection().target;
    if (!me || !t) return 0;
    float d2 = 0;
    // Row 3 of the matrix holds the position. All three axes count, so a height difference uses up
    // range too.
    for (int i = 0; i < 3; ++i) d2 += (t->mat[3][i] - me->mat[3][i]) * (t->mat[3][i] - me->mat[3][i]);
    // Compares squares, which avoids a root. A distance of exactly 15 feet still passes.
    if (d2 > kTalkRangeSquared) return 0;
    const int kind = entKind(t);
    if (kind == kEntKindNpc) return 3;
    // A critter needs the pseudo-NPC flag and must not be a foe of the player; a plain NPC above
    // needs neither.
    if (kind == kEntKindCritter && (t->entFlags & kEntFlagPseudoNpc) &&
        !character_TargetIsFoe(me->pchar, t->pchar))
        return 3;
    return 0;
}

void targetTouchNpc(void*) {
    const Entity* t = targetSelection().target;
    if (!t) return;
    // Nothing is written while the event queue hook reports waiting, so a click during that time
    // is dropped and not kept for later.
    if (VTR_CALL_HOOK(uiHudHooks(), eventQueueWaiting)) return;
    Packet* p = commInputPacket();
    if (!p) return;
    // The command comes first and its argument follows. The entity is named by its serverId, not
    // by a local pointer or index.
    pktSendBitsPack(p, 1, CLIENTINP_TOUCH_NPC);
    pktSendBitsPack(p, kTouchIdStart, uint32_t(t->serverId));
}

int targetHasEntity(void*) { return targetSelection().target ? 1 : 0; }

// ---- Windows

namespace {

// Both pointers stay null until targetWindowSetLists is called, and their users check for that.
void (*g_menusBuild)() = nullptr;
const ActionList* (*g_listFor)(const Entity* target) = nullptr;

void setUpOnce() {
    if (g_tw.setUp) return;
    // Set before the builder runs, so a nested call would return at once. It is also set when no
    // builder is present, so targetWindowSetLists must come before the first targetWindowDraw with
    // a player for the menus to be built.
    g_tw.setUp = true;
    uiArt("BAR_HEALTH.tga");
    uiArt("BAR_ENDURANCE.tga");
    arrowTexture();
    if (g_menusBuild) g_menusBuild();
}

// The level line and the level-shift line under it; the new text position.
float drawLevelLines(const Character* c, float cx, float y, float z, float s, uint32_t colour) {
    // combatLevel counts from zero, so 49 is printed as 50.
    const std::string level = localizedPrintf("LevelLevel", c->combatLevel + 1);
    printCentred(level.c_str(), cx, y, z, s, colour, colour);
    y += kTargetLineHeight * s;
    if (c->levelShift) {
        // The sign is expressed by the choice of message, so a shift of -2 is passed as 2. A shift
        // of 0 draws no line and takes no space.
        const std::string shift = c->levelShift > 0 ? localizedPrintf("LevelLevelUp", c->levelShift)
                                                     : localizedPrintf("LevelLevelDown", -c->levelShift);
        printCentred(shift.c_str(), cx, y, z, s, kWhite, kWhite);
        y += kTargetLineHeight * s;
    }
    return y;
}

// The critter's description: at the right when it fits a quarter of the width, else wrapped
// 110 units wide under the right edge; plain text either way (custom critters carry players'
// words). The new text position.
float drawDescription(const Entity* t, float x, float y, float z, float wd, float s) {
    // The entity's own text wins over the name of its character class. Having neither, or the word
    // "NONE", draws nothing.
    const char* text = t->classDisplayName && *t->classDisplayName ? t->classDisplayName
                       : t->pchar && t->pchar->characterClass && t->pchar->characterClass->pchDisplayName
                           ? t->pchar->characterClass->pchDisplayName
                           : nullptr;
    if (!text || !strcmp(text, "NONE")) return y;
    char shown[kDescriptionMax];
    std::snprintf(shown, sizeof shown, "%s", localizedPrintf(text));
    const float right = x + wd - 5 * s;
    if (uiTextWidth(kUiFontSmall, s, shown) <= wd / 4) {
        uiTextPrint(kUiFontSmall, right - uiTextWidth(kUiFontSmall, s, shown), y, z, s, s, 0, kWhite, kWhite, shown);
        return y;
    }
    int starts[kDescriptionLines], lengths[kDescriptionLines];
    // The wrapper returns offsets and lengths into shown, for at most kDescriptionLines lines.
    const int n = textWrapBreaks(kUiFontSmall, s, shown, kDescriptionWidth * s, starts, lengths, kDescriptionLines);
    char line[kDescriptionMax];
    for (int i = 0; i < n; ++i) {
        // Each line is cut out into its own terminated buffer because uiTextPrint is given no
        // length.
        std::snprintf(line, sizeof line, "%.*s", lengths[i], shown + starts[i]);
        uiTextPrint(kUiFontSmall, right - kDescriptionWidth * s, y + float(i) * kSmallLineHeight * s, z, s, s, 0,
                    kWhite, kWhite, line);
    }
    // The text stands at the side of the centred lines, so y comes back unchanged whichever way it
    // was drawn.
    return y;
}

// A player's origin icon at the left and archetype icon at the right, half their size times the
// scale, their display names beside them and the two tooltips over the icons.
void drawPlayerIcons(const Entity* t, float x, float y, float z, float wd, float s) {
    // Needs an entity with a character; drawTarget checks that before the call. Origin and class
    // may each be absent, and then their icon, name and tooltip are left out.
    const Character* c = t->pchar;
    const float k = s / 2;
    const float edge = (kTargetWindowBorder + 2) * s;
    if (c->origin) {
        AtlasTex* icon = entOriginIcon(t);
        const float w = artWidth(icon) * k, h = artHeight(icon) * k;
        display_sprite_ex(icon, nullptr, x + edge, y, z, k, k, kWhite, kWhite, kWhite, kWhite, 0, 0, 1, 1, 0, 0,
                          nullptr, 1, 0, 0);
        const char* name = localizedPrintf(c->origin->pchDisplayName ? c->origin->pchDisplayName : "");
        uiTextPrint(kUiFontSmall, x + edge, y + h + kSmallLineHeight * s, z, s, s, 0, kWhite, kWhite, name);
        tipSet(kTargetTipOrigin, x + edge, y, w, h, localizedPrintf("originTip", name));
    }
    if (c->characterClass) {
        AtlasTex* icon = entArchetypeIcon(t);
        const float w = artWidth(icon) * k, h = artHeight(icon) * k;
        // Placed from the right edge by the icon's own scaled width. The name below is aligned to
        // that same edge by its text width.
        const float ix = x + wd - edge - w;
        display_sprite_ex(icon, nullptr, ix, y, z, k, k, kWhite, kWhite, kWhite, kWhite, 0, 0, 1, 1, 0, 0, nullptr, 1,
                          0, 0);
        char name[kActionLabelSize];
        std::snprintf(name, sizeof name, "%s", classShownName(c->characterClass));
        uiTextPrint(kUiFontSmall, x + wd - edge - uiTextWidth(kUiFontSmall, s, name), y + h + kSmallLineHeight * s, z,
                    s, s, 0, kWhite, kWhite, name);
        tipSet(kTargetTipClass, ix, y, w, h, localizedPrintf("classTip", name));
    }
}

// Both entities must be non-null. ty runs down the window as lines are added, and the bars go
// wherever it ends up, so a line that is left out moves them up.
void drawTarget(Entity* me, Entity* t, float x, float y, float z, float wd, float ht, float s, bool open) {
    // Runs when the target changes and not on each frame, which keeps the enemy help from being
    // triggered continuously. targetWindowDraw clears last when there is no target, so picking the
    // same foe again afterwards counts as a change.
    if (t != g_tw.last) {
        g_tw.bars = targetBarsFor(t);
        if (t->pchar && me->pchar && character_TargetIsFoe(me->pchar, t->pchar)) popHelpTrigger("CODEPH_Target_Enemy");
    }
    g_tw.last = t;
    const int kind = entKind(t);
    const uint32_t con = conColor(t, me);
    // A non-player's name shades from the brightened con colour down to the plain one. Players
    // take both ends from entNameColor instead.
    const uint32_t top = kind == kEntKindPlayer ? entNameColor(true, t, false, false) : conColorBright(con);
    const uint32_t bottom = kind == kEntKindPlayer ? entNameColor(true, t, true, false) : con;
    char name[kEntNameSize];
    std::snprintf(name, sizeof name, "%s", entShownName(t));
    float ns = s;
    const float nw = uiTextWidth(kUiFontDefault, s, name);
    // Shrinks a long name in proportion. At scale 1 with a window 200 wide the room is 146, so a
    // name 292 wide is drawn at 0.5. This is left out while the window is not in its open mode.
    if (open && nw > wd - kTargetNameRoom * s && nw > 0) ns = s * (wd - kTargetNameRoom * s) / nw;
    const float cx = x + wd / 2;
    // An NPC gets its name alone in the middle of the window: no arrows, level, bars or bar
    // tooltips.
    if (kind == kEntKindNpc) {
        printCentred(name, cx, y + ht / 2, z + 2, ns, top, bottom);
        return;
    }
    const float textTop = y + 4 * s;
    float ty = textTop + kTargetLineHeight * s;
    printCentred(name, cx, ty, z + 2, ns, top, bottom);
    if (AtlasTex* arrow = arrowTexture()) {
        drawConArrows(t, me, cx, ty + 2 * s, z + 2, s, con);
        // Room for the arrows is kept even if the level difference shows none, so the lines below
        // do not jump between targets.
        ty += float(arrow->height) * s + 6 * s;
    }
    const Character* c = t->pchar;
    if (kind == kEntKindPlayer && c) {
        if (t->sgName[0]) {
            printCentred(localizedPrintf("Brackets", t->sgName), cx, ty, z + 2, s, top, bottom);
            ty += kTargetLineHeight * s;
        }
        const uint32_t levelColour = c->combatLevel < c->level   ? kLevelBelow
                                     : c->combatLevel > c->level ? kLevelAbove
                                                                 : kWhite;
        ty = drawLevelLines(c, cx, ty, z + 2, s, levelColour);
        // Starts from textTop and not ty, so the icons stand beside the centred text and do not
        // push it down.
        drawPlayerIcons(t, x, textTop, z + 2, wd, s);
    } else if (kind == kEntKindCritter) {
        if (t->rankName && *t->rankName) {
            printCentredSmall(localizedPrintf("Brackets", t->rankName), cx, ty, z + 2, s);
            ty += kSmallLineHeight * s;
        }
        drawDescription(t, x, textTop, z + 2, wd, s);
        if (c && t->rankBonus < kLevelLinesOffsetMax) ty = drawLevelLines(c, cx, ty, z + 2, s, kWhite);
    }
    const float bx = x + (wd - kTargetBarWidth * s) / 2;
    const float barH = kTargetLineHeight * s / 2;
    // Checked before the character's values, so this state hides them. No bar tooltip is set here,
    // and the areas stay empty from tipsClear.
    if (t->stateMode & kStateModeEmptyBars) {
        drawBar(bx, ty, z + 2, s, 0, kHealthRed);
        drawBar(bx, ty + barH, z + 2, s, 0, kEnduranceBlue);
    } else if (c) {
        const TargetBars b = targetBarsFor(t);
        drawBar(bx, ty, z + 2, s, b.health, kHealthRed);
        // Drawn one layer above the health bar and from the same left end, so it covers the first
        // part of the red.
        if (b.showAbsorb) drawBar(bx, ty, z + 3, s, b.absorb, kAbsorbGrey);
        // Shows the plain hit points without the absorb, so its figures can differ from the bar's
        // fraction.
        tipSet(kTargetTipHealth, bx, ty, kTargetBarWidth * s, barH,
               localizedPrintf("HealthTip", double(c->attrCur.fHitPoints), double(c->attrMax.fHitPoints)));
        // Both start as true, so a hook that writes neither leaves the normal endurance bar in
        // place.
        bool powered = true, controlled = true;
        if (VTR_CALL_HOOK(hudHooks(), baseItemSupply, t, &powered, &controlled) && (!powered || !controlled)) {
            drawSupplyIcons(bx, ty + barH, z + 2, s, powered, controlled);
            // The fraction is still the real endurance; the grey colour and the tooltip naming
            // what is lacking are what change.
            drawBar(bx, ty + barH, z + 2, s, b.endurance, kSupplyGrey);
            tipSet(kTargetTipEndurance, bx, ty + barH, kTargetBarWidth * s, barH,
                   localizedPrintf(!powered && !controlled ? "DetailNoPowerControl"
                                   : !powered              ? "DetailNoPower"
                                                           : "DetailNoControl"));
        } else {
            drawBar(bx, ty + barH, z + 2, s, b.endurance, kEnduranceBlue);
            // The values are cut to whole numbers: 99.9 endurance is shown as 99.
            tipSet(kTargetTipEndurance, bx, ty + barH, kTargetBarWidth * s, barH,
                   localizedPrintf("EnduranceTip", int(c->attrCur.fEndurance), int(c->attrMax.fEndurance)));
        }
    }
}

}  // namespace

int targetWindowDraw() {
    Entity* me = entPlayerPtr();
    if (!me) return 0;
    // Advances by elapsed ticks, so the pulse keeps its speed at different frame rates.
    g_tw.pulse += kTargetPulseStep * TIMESTEP;
    // Comes before the window's dimensions are asked for, so the menus get built even if this
    // window is not drawn.
    setUpOnce();
    // Kept registered: a reset of the tooltip list (a menu change) drops them.
    targetWindowTipsRegister();
    // Comes before the early return below, so a window that is not shown leaves no tooltip area
    // behind.
    tipsClear();
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, s = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(kWdwTarget, &x, &y, &z, &wd, &ht, &s, &colour, &back)) return 0;
    drawFramePlain(back, colour, 1, 4, x, y, z, wd, ht, s);
    const float border = kTargetWindowBorder * s;
    UIBox clip{x + border, y + border, wd - 2 * border, ht - 2 * border};
    // Must be matched by the clipperPop at the end. drawTarget may return early, but this function
    // must not return in between.
    clipperPush(&clip);
    const TargetSelection& sel = targetSelection();
    if (sel.target) {
        drawTarget(me, sel.target, x, y, z, wd, ht, s, windowGetMode(kWdwTarget) == kWdwOpen);
    } else {
        // Forgets the previous target, so the next one counts as new in drawTarget.
        g_tw.bars = TargetBars{};
        g_tw.last = nullptr;
        tipSet(kTargetTipWindow, x, y, wd, ht, localizedPrintf(kTipKeys[kTargetTipWindow]));
        // Without an entity, a database id still identifies a player: the stored name is shown
        // with the NotInCity line under it.
        if (!sel.targetDbId) {
            printCentred(localizedPrintf("NoTargetString"), x + wd / 2, y + ht / 2, z + 2, s, kWhite, kWhite);
        } else {
            printCentred(sel.targetDbName, x + wd / 2, y + kTargetLineHeight * s, z + 2, s, kWhite, kWhite);
            printCentred(localizedPrintf("NotInCity"), x + wd / 2, y + 2 * kTargetLineHeight * s, z + 2, s, kWhite,
                         kWhite);
        }
    }
    clipperPop();
    return 0;
}

int targetActionsWindowDraw() {
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, s = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(kWdwActions, &x, &y, &z, &wd, &ht, &s, &colour, &back)) return 0;
    drawFramePlain(back, colour, 1, 4, x, y, z, wd, ht, s);
    const bool open = windowGetMode(kWdwActions) == kWdwOpen;
    const TargetSelection& sel = targetSelection();
    // A player known only by id passes this test, and the list function is then called with a null
    // entity.
    if (!sel.target && !sel.targetDbId) {
        uiTextPrint(kUiFontDefault, x + kActionTextIndent * s, y + 18 * s, z + 2, s, s, 0, kWhite, kWhite,
                    localizedPrintf("NoActions"));
        // The height is set in one go here, without the gradual step used when there are rows.
        if (open) windowSetDims(kWdwActions, x, y, wd, 35 * s);
        return 0;
    }
    const float border = kTargetWindowBorder * s;
    UIBox clip{x + border, y + border, wd - 2 * border, ht - 2 * border};
    clipperPush(&clip);
    const ActionList* list = g_listFor ? g_listFor(sel.target) : nullptr;
    int rows = 0;
    // The loop walks a copy of the entries, so an action that changes the list while it runs does
    // not disturb the iteration.
    for (const ActionListEntry& entry : list ? list->entries : std::vector<ActionListEntry>{}) {
        // An entry without a callback counts as fully usable.
        const int vis = entry.visible ? entry.visible(entry.visibleData) : 3;
        if (!vis) continue;
        // Counts shown rows only, so hidden entries leave no gap. At scale 1 the third shown row
        // starts 55 units below the window's top.
        const float ry = y + (float(rows) * kTargetLineHeight + 15) * s;
        const CBox row{x, ry, x + wd, ry + kTargetLineHeight * s};
        // Greyed rows skip the mouse handling altogether: no highlight and no click.
        if (vis >= 3) {
            if (mouseCollision(&row)) {
                const bool down = mouseDown(kMouseButtonLeft);
                drawFramePlain(down ? 0x7BFCA454u : 0x7BFCA43Fu, down ? 0x7BFCA4FFu : 0x7BFCA41Eu, 1, 4, x, ry, z + 1,
                               wd, kTargetLineHeight * s, s);
            }
            // The action runs at once, in the middle of drawing, so it may change the target that
            // the visibility callbacks of later rows look at.
            if (mouseClickHit(&row, kMouseButtonLeft) && entry.code) entry.code(entry.codeData);
        }
        const uint32_t top = vis >= 3 ? kWhite : kGreyText, bottom = vis >= 3 ? kUsableBottom : kGreyText;
        uiTextPrint(kUiFontDefault, x + kActionTextIndent * s, ry + 15 * s, z + 2, s, s, 0, top, bottom,
                    localizedPrintf(entry.label));
        ++rows;
    }
    clipperPop();
    const float wanted = actionListHeight(rows, s);
    // Three rows at scale 1 want 90 units. The window moves there over several frames, since each
    // frame reads back the height set by the one before. In other modes the size is left alone.
    if (open && wanted != ht) windowSetDims(kWdwActions, x, y, wd, actionsWindowHeightStep(ht, wanted, TIMESTEP));
    return 0;
}

// Only stores the two functions. The builder runs once, from the target window's first set-up,
// while listFor is asked anew on each draw of the actions window that has a target.
void targetWindowSetLists(void (*build)(), const ActionList* (*listFor)(const Entity* target)) {
    g_menusBuild = build;
    g_listFor = listFor;
}

void targetWindowInstall() {
    windowSetDrawFunction(kWdwTarget, &targetWindowDraw);
    windowSetDrawFunction(kWdwActions, &targetActionsWindowDraw);
}

bool targetWindowSetUp() { return g_tw.setUp; }
// Makes the set-up run again on the next draw but keeps the functions given to
// targetWindowSetLists.
void targetWindowResetForTests() {
    g_tw = TargetWindowState{};
    for (ToolTip& tip : g_tips) {
        // Removed from the list before being freed, so the list does not keep a record whose
        // contents are gone.
        removeToolTip(&tip);
        toolTipFree(&tip);
    }
}
