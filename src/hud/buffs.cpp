// The buff lists, their rows of icons and the buff context menu.
#include "hud/buffs.h"
#include "core/standin.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <strings.h>

#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "character/attribdesc.h"
#include "character/charattribs.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "entity/entity.h"
#include "frontend/useroptions.h"
#include "graphics/atlas.h"
#include "hud/combatnumbers.h"
#include "hud/hudhooks.h"
#include "hud/statuswindow.h"
#include "movement/player.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "widgets/uibox.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

namespace {

// Keeps the timed buffs on an entity, lays their icons out in rows, draws them, and answers for
// the right-click menu. Updates work by mark and sweep: buffEndAll marks the list, buffAddOrUpdate
// clears the mark on what it refreshes, and buffRemoveEnded frees what is still marked. A draw
// call first asks a layout function for placements, then passes them to drawBuffIcon, which also
// handles the tooltip and the click. The menu is built once and its callbacks read the shared
// g_menu, so buffMenuSet has to run before the menu opens. Display settings sit in one option
// word, eight bits to a window: 0 status, 1 team and league, 2 pet.
constexpr int kEffectLines = 31;
constexpr int kWdwIdStatus = 1, kWdwIdTeam = 6, kWdwIdPet = 58, kWdwIdLeague = 115;

// The buff the menu stands for is kept as entity, power and uid, not as a Buff pointer, because
// the buff may be freed while the menu is open. line and command are buffers that the text
// callbacks overwrite, so a returned string holds only until the next call.
struct MenuState {
    ContextMenu* menu = nullptr;
    ContextMenu* stacking = nullptr;
    int window = 0;
    int uid = 0;
    const BasePower* power = nullptr;
    Entity* entity = nullptr;
    char line[256] = {};
    char command[320] = {};
};
MenuState g_menu;
// While this is null, no entity counts as a pet, and buffMenuCancelVisible offers cancelling only
// on the player's own buffs or by access level.
BuffIsPetFn g_isPet = nullptr;

// Two null names match each other, and a null name never matches a text.
bool sameName(const char* a, const char* b) { return a && b ? strcasecmp(a, b) == 0 : a == b; }

const char* setName(const BasePower* p) { return p && p->psetParent ? p->psetParent->pchName : nullptr; }

// A kind is the power name plus the power set name, so powers of one name from two sets stay
// apart. Buffs without a power are a kind of their own.
bool sameKind(const Buff* a, const Buff* b) {
    if (!a->power || !b->power) return a->power == b->power;
    return sameName(a->power->pchName, b->power->pchName) && sameName(setName(a->power), setName(b->power));
}

bool samePowerName(const Buff* a, const Buff* b) {
    if (!a->power || !b->power) return a->power == b->power;
    return sameName(a->power->pchName, b->power->pchName);
}

// Buffs past kBuffsDrawn stay in the list but are neither laid out nor counted. The cap also keeps
// the fixed arrays in RowKinds within bounds.
int drawnCount(Entity* e) { return e ? std::min(eaSize(&e->buffs), kBuffsDrawn) : 0; }

// A name folded as strcasecmp folds it; a null name hashes apart from every text.
uint64_t caselessHash(const char* s) {
    if (!s) return 0;
    uint64_t h = 1469598103934665603ull;
    for (; *s; ++s) h = (h ^ uint64_t(std::tolower(static_cast<unsigned char>(*s)))) * 1099511628211ull;
    return h;
}

// What a layout asks of a row's drawn buffs, found once: the window's settings, and each buff's
// kind and name as hashes, so that only buffs of equal hashes are compared by name (a row of
// 50 buffs of 50 kinds would otherwise compare names 1,225 times a layout).
struct RowKinds {
    uint32_t settings;
    int window;
    uint64_t kind[kBuffsDrawn];
    uint64_t name[kBuffsDrawn];

    // The option word is read once here, so a whole layout works with one set of settings. The
    // hashes are indexed like e->buffs and go stale if that list changes, so a RowKinds must not
    // outlive the layout call.
    RowKinds(Entity* e, int w) : settings(uint32_t(optionGet(kOptionBuffSettings))), window(w) {
        const int n = drawnCount(e);
        for (int i = 0; i < n; ++i) {
            const BasePower* p = e->buffs[i]->power;
            name[i] = p ? caselessHash(p->pchName) : 1;
            kind[i] = p ? name[i] * 31 + caselessHash(setName(p)) : 1;
        }
    }
    // Setting 2 of window 1, for example, is bit 2 + 8 * 1 = 10.
    bool isSet(int setting) const { return (settings >> (setting + 8 * window)) & 1; }
};

// The hash only rules pairs out quickly. Equal hashes still go through the name comparison, so a
// collision cannot merge two kinds.
bool sameKindAt(Entity* e, const RowKinds& kinds, int a, int b) {
    return kinds.kind[a] == kinds.kind[b] && sameKind(e->buffs[a], e->buffs[b]);
}

// Filter step 1: the window hides this buff's power type.
bool hidden(const RowKinds& kinds, const Buff* b) {
    // A buff without a power gets type -1, which matches neither filter, so it stays visible.
    const int type = b->power ? b->power->eType : -1;
    return (kinds.isSet(kBuffHideAuto) && type == kPowerType_Auto) ||
           (kinds.isSet(kBuffHideToggle) && type == kPowerType_Toggle);
}

// Filter step 2: the first of its kind among the drawn ones (or every buff with no stacking);
// the count of its kind from i on.
bool firstOfKind(Entity* e, const RowKinds& kinds, int i, int* count) {
    *count = 1;
    // Without stacking each buff stands alone, and the count stays 1.
    if (kinds.isSet(kBuffNoStack)) return true;
    // An earlier buff of the same kind has already placed this one in its group, so the caller
    // skips it.
    for (int k = 0; k < i; ++k)
        if (sameKindAt(e, kinds, k, i)) return false;
    const int n = drawnCount(e);
    for (int k = i + 1; k < n; ++k)
        if (sameKindAt(e, kinds, k, i)) ++*count;
    return true;
}

// ---- The menu

Buff* menuBuff() { return g_menu.entity ? buffFind(g_menu.entity, g_menu.power, g_menu.uid) : nullptr; }

const char* menuTitle(void*) { return g_menu.power && g_menu.power->pchDisplayName ? g_menu.power->pchDisplayName : ""; }
const char* menuHelp(void*) {
    const BasePower* p = g_menu.power;
    if (!p) return "";
    if (p->pchDisplayTargetShortHelp && p->pchDisplayTargetShortHelp[0] && p->eType != kPowerType_Toggle)
        return p->pchDisplayTargetShortHelp;
    return p->pchDisplayShortHelp ? p->pchDisplayShortHelp : "";
}
int effectVisible(void* data) {
    const Buff* b = menuBuff();
    return b && int(b->effects.size()) >= int(reinterpret_cast<intptr_t>(data)) ? 3 : 0;
}
const char* effectText(void* data) {
    const Buff* b = menuBuff();
    // Turns the line number into an index from 0. A data of 0 would wrap to a huge value, which
    // the range check below turns into an empty text.
    const size_t n = size_t(reinterpret_cast<intptr_t>(data)) - 1;
    if (!b || n >= b->effects.size()) return "";
    const int offset = b->effects[n];
    // Effects arrive as byte offsets into CharacterAttributes; dividing by the size of a float
    // gives the attribute's index, so offset 12 is attribute 3.
    const char* name = attribNameKey(offset / int(sizeof(float)));
    // The values list may be shorter than the effects list, since buffAddOrUpdate can replace one
    // without the other; a missing value reads as 0.
    float v = n < b->values.size() ? b->values[n] : 0.0f;
    Entity* player = playerPtr();
    const Character* c = player ? player->pchar : nullptr;
    // Speeds arrive as totals; the line shows what the power adds to the class's own speed.
    if (offset == int(offsetof(CharacterAttributes, fSpeedRunning)) ||
        offset == int(offsetof(CharacterAttributes, fSpeedFlying)) ||
        offset == int(offsetof(CharacterAttributes, fSpeedJumping)))
        v -= combatNumberClassBase(c, offset);
    AttribDescription plain{};
    // An attribute with no description is still formatted, using the blank one above.
    const AttribDescription* d = attribdesc_FindByKey(kAttribDescType_Cur * kAttribDescKeyStride + offset);
    const char* value = combatNumberContribution(d ? d : &plain, v, c, nullptr);
    std::snprintf(g_menu.line, sizeof g_menu.line, "%s %s", name ? localizedPrintf(name) : "", value);
    return g_menu.line;
}
void menuInfo(void*) {
    if (const BasePower* p = g_menu.power) VTR_CALL_HOOK(hudHooks(), infoPower, p, p->eType != kPowerType_Toggle);
}

// A row's setting rides in its data one up: a null data would be the menu's own (the power).
int settingOf(void* data) { return int(reinterpret_cast<intptr_t>(data)) - 1; }

// Returns 4 for a ticked entry and 3 for an unticked one.
int checkState(void* data) {
    const int setting = settingOf(data);
    return buffOptionIsSet(g_menu.window, setting) ? 4 : 3;
}
void checkToggle(void* data) { buffOptionToggle(g_menu.window, settingOf(data)); }
// Plain stacking has no bit of its own. It is the mode in force when neither of the other two
// stacking bits is set, so it is ticked only then.
int stackState(void*) {
    return buffOptionIsSet(g_menu.window, kBuffNoStack) || buffOptionIsSet(g_menu.window, kBuffNumStack) ? 3 : 4;
}
void stackSelect(void*) { buffOptionStack(g_menu.window); }
void cancelRun(void*) {
    if (const char* line = buffMenuCancelCommand()) {
        int mx = 0, my = 0;
        mouseGetPos(&mx, &my);
        cmdParse(line, mx, my);
    }
}
int cancelVisible(void*) { return buffMenuCancelVisible(); }

void* settingData(int setting) { return reinterpret_cast<void*>(intptr_t(setting) + 1); }

ContextMenu* buffMenu() {
    // Built on first use and then kept. The entries hold callbacks, not texts or buff data, so the
    // same menu serves whichever buff buffMenuSet chose last.
    if (g_menu.menu) return g_menu.menu;
    ContextMenu* m = contextMenu_Create(nullptr);
    contextMenu_addVariableTitle(m, &menuTitle);
    contextMenu_addVariableTitle(m, &menuHelp);
    // The number of lines is fixed when the menu is built, and effectVisible hides the ones a buff
    // does not need. Effects past kEffectLines are not listed.
    for (intptr_t n = 1; n <= kEffectLines; ++n)
        contextMenu_addElement(m, 0, &effectVisible, reinterpret_cast<void*>(n), nullptr, nullptr, &effectText,
                               reinterpret_cast<void*>(n), nullptr, nullptr, nullptr, nullptr);
    contextMenu_addCode(m, nullptr, nullptr, &menuInfo, nullptr, "CMInfoString", nullptr);
    contextMenu_addDividerVisible(m, &cancelVisible);
    contextMenu_addCode(m, &cancelVisible, nullptr, &cancelRun, nullptr, "CMCancelString", nullptr);
    contextMenu_addDivider(m);
    contextMenu_addCheck(m, &checkState, settingData(kBuffHideAuto), &checkToggle, settingData(kBuffHideAuto), "CMAuto");
    contextMenu_addCheck(m, &checkState, settingData(kBuffNoBlink), &checkToggle, settingData(kBuffNoBlink), "CMBlink");
    ContextMenu* s = contextMenu_Create(nullptr);
    contextMenu_addCheck(s, &checkState, settingData(kBuffNoStack), &checkToggle, settingData(kBuffNoStack), "CMNoStack");
    contextMenu_addCheck(s, &stackState, nullptr, &stackSelect, nullptr, "CMStack");
    contextMenu_addCheck(s, &checkState, settingData(kBuffNumStack), &checkToggle, settingData(kBuffNumStack), "CMNumStack");
    contextMenu_addCode(m, nullptr, nullptr, nullptr, nullptr, "CMStacking", s);
    contextMenu_addDivider(m);
    contextMenu_addCheck(m, &checkState, settingData(kBuffNoNumbers), &checkToggle, settingData(kBuffNoNumbers), "CMNoNumbers");
    contextMenu_addCheck(m, &checkState, settingData(kBuffNoSending), &checkToggle, settingData(kBuffNoSending), "CMNoSending");
    g_menu.menu = m;
    g_menu.stacking = s;
    return m;
}

}  // namespace

// ---- Lists

void buffEndAll(Entity* e) {
    for (int i = 0; e && i < eaSize(&e->buffs); ++i) e->buffs[i]->ended = 1;
}

// Searches from the newest entry back and marks only the first match. The buff stays in the list
// until buffRemoveEnded runs, so indices held elsewhere do not shift here.
void buffEnd(Entity* e, int uid) {
    for (int i = e ? eaSize(&e->buffs) - 1 : -1; i >= 0; --i)
        if (e->buffs[i]->effectUid == uid) {
            e->buffs[i]->ended = 1;
            return;
        }
}

Buff* buffFind(Entity* e, const BasePower* power, int uid) {
    for (int i = e ? eaSize(&e->buffs) - 1 : -1; i >= 0; --i) {
        Buff* b = e->buffs[i];
        // A nonzero uid decides alone, even if the power differs. With uid 0 the match is on the
        // power pointer, so the newest buff of that power is found.
        if (uid ? b->effectUid == uid : b->power == power) return b;
    }
    return nullptr;
}

void buffAddOrUpdate(int uid, Entity* e, const BasePower* power, uint32_t flags, const int* effects,
                     const float* values, int count) {
    if (!e || !playerPtr()) return;
    Buff* b = buffFind(e, power, uid);
    if (!b) {
        b = new Buff{};
        eaPush(&e->buffs, b);
    }
    b->power = power;
    b->flags = flags;
    b->effectUid = uid;
    // Clearing the mark is what saves a refreshed buff from the next buffRemoveEnded.
    b->ended = 0;
    // A null array leaves the earlier contents as they were, while a count of zero or less with a
    // real array empties them.
    if (effects) b->effects.assign(effects, effects + std::max(count, 0));
    if (values) b->values.assign(values, values + std::max(count, 0));
}

void buffRemoveEnded(Entity* e) {
    // Runs from the end so that a removal shifts only entries already visited.
    for (int i = e ? eaSize(&e->buffs) - 1 : -1; i >= 0; --i)
        if (e->buffs[i]->ended) buffFree(eaRemove(&e->buffs, i));
}

void buffFree(Buff* b) {
    if (!b) return;
    // The tooltip was made for this buff by drawBuffIcon and has to go with it.
    if (b->tooltip) freeToolTip(b->tooltip);
    delete b;
}

void buffFreeAll(Entity* e) {
    if (!e) return;
    while (eaSize(&e->buffs)) buffFree(eaRemove(&e->buffs, eaSize(&e->buffs) - 1));
    eaDestroy(&e->buffs);
    // The menu must not keep a pointer to an entity whose buffs are being torn down. With the
    // entity null, menuBuff finds nothing and the cancel command is null.
    if (g_menu.entity == e) g_menu.entity = nullptr;
}

// ---- Settings

bool buffOptionIsSet(int window, int setting) {
    return (uint32_t(optionGet(kOptionBuffSettings)) >> (setting + 8 * window)) & 1;
}

// Flips one bit and keeps the two stacking modes exclusive: turning on kBuffNoStack clears
// kBuffNumStack in the same window, and the reverse. Turning one off sets nothing else, which
// leaves plain stacking.
void buffOptionToggle(int window, int setting) {
    uint32_t v = uint32_t(optionGet(kOptionBuffSettings));
    v ^= 1u << (setting + 8 * window);
    const bool on = (v >> (setting + 8 * window)) & 1;
    if (on && setting == kBuffNoStack) v &= ~(1u << (kBuffNumStack + 8 * window));
    if (on && setting == kBuffNumStack) v &= ~(1u << (kBuffNoStack + 8 * window));
    optionSet(kOptionBuffSettings, int(v), true);
}

void buffOptionStack(int window) {
    uint32_t v = uint32_t(optionGet(kOptionBuffSettings));
    v &= ~((1u << (kBuffNoStack + 8 * window)) | (1u << (kBuffNumStack + 8 * window)));
    optionSet(kOptionBuffSettings, int(v), true);
}

// ---- Layout and drawing

float buffStatusLayout(Entity* e, float x, float y, float width, float height, float scale, bool flipped,
                       BuffPlacement* out, int max, int* placed) {
    // 22.4 is 32 * 0.7, the width of a 32-unit icon at the scale drawStatusBuffs uses. The two
    // numbers need to change together.
    const float icon = 22.4f * scale, fan = 7 * scale;
    // Rows fill from the right edge leftwards. With x 0, width 200 and scale 1 the first icon is
    // at 170, and a lone buff moves the next one to 147.6.
    const float first = x + width - 30 * scale;
    float edge = first;
    float row = flipped ? y - 20 * scale : y + height;
    int n = 0;
    const RowKinds kinds(e, 0);
    const bool noStack = kinds.isSet(kBuffNoStack), numStack = kinds.isSet(kBuffNumStack);
    const int total = drawnCount(e);
    for (int i = 0; i < total; ++i) {
        Buff* b = e->buffs[i];
        int count = 1;
        if (hidden(kinds, b) || !firstOfKind(e, kinds, i, &count)) continue;
        const float group = numStack ? 0 : fan * float(count);
        // A group wraps as a whole, so its fan is not split over two rows. Three buffs of a kind
        // at scale 1 need 22.4 + 21 = 43.4 units left of the current edge. New rows go upwards
        // when flipped, otherwise downwards.
        if (edge - icon - group < x) {
            edge = first;
            row += flipped ? -icon : icon;
        }
        auto put = [&](const Buff* which, float left, int shown) {
            // n goes on counting past max or with no output array, so a caller can measure first;
            // *placed may therefore exceed what was stored.
            if (out && n < max) out[n] = BuffPlacement{which, left, row, shown};
            ++n;
        };
        if (noStack) put(b, edge, 0);
        else if (numStack) put(b, edge, count);
        else {
            float left = edge;
            bool any = false;
            // Starts at i because firstOfKind has shown that no earlier buff is of this kind. At
            // scale 1, three of a kind from 170 land at 170, 163 and 156, and the next group
            // starts at 133.6.
            for (int k = i; k < total; ++k) {
                if (!sameKindAt(e, kinds, k, i) || hidden(kinds, e->buffs[k])) continue;
                if (any) left -= fan;
                put(e->buffs[k], left, 0);
                any = true;
            }
            edge = left;
        }
        edge -= icon;
    }
    if (placed) *placed = n;
    // The far edge of the last row: its top when flipped, its bottom otherwise. drawStatusBuffs
    // builds its anchor box from this.
    return flipped ? row - icon : row + icon;
}

int buffRowLayout(int window, Entity* e, float x, float y, float width, float scale, int direction,
                  BuffPlacement* out, int max) {
    const RowKinds kinds(e, window);
    const bool noStack = kinds.isSet(kBuffNoStack), numStack = kinds.isSet(kBuffNumStack);
    const float row = y + 2 * scale, step = 3.5f * scale;
    float offset = 0;
    int n = 0;
    const int total = drawnCount(e);
    auto put = [&](const Buff* b, int count) {
        // Direction 0 runs right from the panel's right edge, and any other value runs left from
        // x. With x 100, width 50 and scale 1 the first icon is at 153, or at 68 on the left.
        const float start = direction == 0 ? x + width + 3 * scale + offset : x - offset - 32 * scale;
        if (out && n < max) out[n] = BuffPlacement{b, start, row, count};
        ++n;
    };
    for (int i = 0; i < total; ++i) {
        Buff* b = e->buffs[i];
        int count = 1;
        if (hidden(kinds, b) || !firstOfKind(e, kinds, i, &count)) continue;
        if (noStack) put(b, 0);
        else if (numStack) put(b, count);
        else {
            // The small rows fan by the power's name alone.
            bool any = false;
            for (int k = i; k < total; ++k) {
                if (kinds.name[k] != kinds.name[i] || !samePowerName(e->buffs[k], b) || hidden(kinds, e->buffs[k]))
                    continue;
                if (any) offset += step;
                put(e->buffs[k], 0);
                any = true;
            }
        }
        // One icon of 16 units (32 at the 0.5 scale of drawBuffRow) plus a gap of 2. The fan steps
        // are already in offset: after a pair fanned at 0 and 3.5, the next group starts at 21.5.
        offset += 2 * scale + 16 * scale;
    }
    return n;
}

// Follows a cosine from opaque to invisible and back: phase 0 gives 255, a quarter turn 127, half
// a turn 0.
int buffBlinkAlpha(float phase) { return int((std::cos(phase) + 1) * 0.5f * 255); }

void drawBuffIcon(Entity* e, Buff* b, float x, float y, float z, float scale, int count, UIBox* anchor,
                  int windowId, bool blinkAllowed) {
    if (!b) return;
    AtlasTex* icon = uiArt(b->power && b->power->pchIconName ? b->power->pchIconName : "white");
    if (!icon) return;
    uint32_t colour = 0xffffffffu;
    if ((b->flags & kBuffFlagBlink) && blinkAllowed) {
        // The phase lives in the buff and advances by frame time, so the blink keeps its pace
        // whatever the frame rate. The result goes into the low byte of the colour, which is the
        // alpha.
        b->blinkPhase += 0.3f * TIMESTEP;
        colour = 0xffffff00u | uint32_t(std::clamp(buffBlinkAlpha(b->blinkPhase), 0, 255));
    }
    displaySpriteClipped(icon, x, y, z, scale, scale, colour);
    const float w = icon->width * scale, h = icon->height * scale;
    // Layouts pass 0 where no number is wanted, and a single buff gets none either.
    if (count > 1) {
        fontColor(0xFFFFFF88u, 0xFFFFFF88u);
        printTextEx(x + w / 2, y + (icon->height / 2.0f + 1) * scale, z + 1, 2 * scale, 2 * scale,
                    kPrintCenterX | kPrintCenterY | kPrintRaw, "%i", count);
    }
    // Created at the first draw and owned by the buff from then on; buffFree releases it.
    if (!b->tooltip) {
        b->tooltip = toolTipCreate();
        if (b->tooltip) addToolTip(b->tooltip);
    }
    if (b->tooltip) {
        // Set again on each draw because the icon moves as other buffs come and go.
        const float area[4] = {x, y, x + w, y + h};
        setToolTipEx(b->tooltip, area, b->power ? b->power->pchDisplayName : "", anchor, kToolTipGameMenu, windowId,
                     0, 0);
    }
    const CBox box{x, y, x + w, y + h};
    if (mouseClickHit(&box, kMouseButtonRight)) {
        // Translates the window id into the settings window whose options the menu will change.
        // League shares the team's settings, and an unlisted id keeps the value the buff already
        // had.
        if (windowId == kWdwIdStatus) b->menuWindow = 0;
        else if (windowId == kWdwIdTeam || windowId == kWdwIdLeague) b->menuWindow = 1;
        else if (windowId == kWdwIdPet) b->menuWindow = 2;
        // Must come before the menu is opened below, since its titles, lines and checks read
        // g_menu.
        buffMenuSet(b->menuWindow, e, b->power, b->effectUid);
        int mx = 0, my = 0;
        mouseGetPos(&mx, &my);
        contextMenu_setAlign(const_cast<BasePower*>(b->power), buffMenu(), float(mx), float(my), 2, 2);
    }
}

float drawStatusBuffs(Entity* e, float x, float y, float z, float width, float height, float scale) {
    if (!e) return y + height;
    // One place per drawn buff is enough here, because the status layout puts a buff in one group
    // at most.
    BuffPlacement places[kBuffsDrawn];
    int n = 0;
    const bool flipped = statusFlipped();
    const float next = buffStatusLayout(e, x, y, width, height, scale, flipped, places, kBuffsDrawn, &n);
    // Flipped rows grow upwards, so next is the top. With y 500, scale 1 and one row, the box runs
    // from 457.6 to 500.
    const float top = flipped ? next : y, bottom = flipped ? y : next;
    UIBox anchor{x, top, width, bottom - top};
    const bool blink = !buffOptionIsSet(0, kBuffNoBlink);
    for (int i = 0; i < std::min(n, kBuffsDrawn); ++i)
        drawBuffIcon(e, const_cast<Buff*>(places[i].buff), places[i].x, places[i].y, z, 0.7f * scale,
                     places[i].count, &anchor, kWdwIdStatus, blink);
    return next;
}

void drawBuffRow(int window, Entity* e, float x, float y, float z, float width, float scale, int direction,
                 UIBox* anchor) {
    if (!e || (window != 1 && window != 2)) return;
    // Larger than the number of buffs because groups begin by kind but fan by name alone, so a
    // buff can be placed under more than one kind. The layout's count may pass the array's size,
    // and the min below keeps the loop inside it.
    BuffPlacement places[kBuffsDrawn * kBuffsDrawn / 2];
    const int max = int(std::size(places));
    const int n = std::min(buffRowLayout(window, e, x, y, width, scale, direction, places, max), max);
    const bool blink = !buffOptionIsSet(window, kBuffNoBlink);
    for (int i = 0; i < n; ++i)
        drawBuffIcon(e, const_cast<Buff*>(places[i].buff), places[i].x, places[i].y, z, 0.5f * scale,
                     places[i].count, anchor, window == 1 ? kWdwIdTeam : kWdwIdPet, blink);
}

// ---- Menu state

void buffMenuSet(int window, Entity* e, const BasePower* power, int uid) {
    g_menu.window = window;
    g_menu.entity = e;
    g_menu.power = power;
    g_menu.uid = uid;
}


// Shown (3) only while the buff still exists. Access level 9 and above may cancel on any entity;
// others need a cancelable power on themselves or on a pet.
int buffMenuCancelVisible() {
    Entity* me = playerPtr();
    if (!g_menu.entity || !menuBuff()) return 0;
    if (me && me->accessLevel >= 9) return 3;
    const bool own = g_menu.entity == me || (g_isPet && g_isPet(g_menu.entity));
    return own && g_menu.power && g_menu.power->bCancelable ? 3 : 0;
}

// Builds the line that cancelRun executes: for server id 42 it is "powers_cancel 42 " followed by
// the power's full name. Null means there is nothing to cancel.
const char* buffMenuCancelCommand() {
    if (!g_menu.entity || !g_menu.power || !g_menu.power->pchFullName) return nullptr;
    std::snprintf(g_menu.command, sizeof g_menu.command, "powers_cancel %i %s", g_menu.entity->serverId,
                  g_menu.power->pchFullName);
    return g_menu.command;
}

void buffSetPetTest(BuffIsPetFn fn) { g_isPet = fn; }

// Keeps the two built menus, since buffMenu would otherwise create a second set. The pet test from
// buffSetPetTest also stays in place.
void buffsResetForTests() {
    ContextMenu* m = g_menu.menu;
    ContextMenu* s = g_menu.stacking;
    g_menu = MenuState{};
    g_menu.menu = m;
    g_menu.stacking = s;
}
