// The slot placement screen's records, its slot message and its frame. The character's level is
// never raised for drawing: the screen judges at levelSpecLevel and only Finish moves the level.
#include "economy/levelspec.h"

#include <algorithm>
#include <cmath>

#include "app/mainloop.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/charlevel.h"
#include "character/classes.h"
#include "character/experience.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "charcreate/uiutilmenu.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/enhicon.h"
#include "economy/enhmanage.h"
#include "economy/infowin.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/contactcmds.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uifx.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"

namespace {

// Runs the screen on which a player spends the slots of a new level, from first frame to Cancel or
// Finish. levelSpecMenu is called once a frame: the first frame of a visit sets the budget in
// g_spec.slotsLeft, the rows turn clicks into records, and levelSpecUpdate then moves the
// animation on and gives taken-back slots back to the budget. The powers themselves stay unchanged
// until levelSpecSendSlots writes the records out, so Cancel only has to drop the records. The
// records are owned raw pointers in g_spec, and leaving the screen or clearing the choices frees
// them.
LevelSpecState g_spec;
// Kept between frames so that a drag can go on; the offset is copied in from g_spec.scroll before
// drawing and back out after it.
ScrollBar g_bars[3]{};

// Reference units of a 1024 by 768 screen, multiplied by sx where they are used. A heading sits at
// the middle of its 320 wide column: 16 + 160 = 176.
constexpr float kColumnX[3] = {16, 352, 688};
constexpr float kHeadingX[3] = {176, 512, 848};
constexpr float kScrollX[3] = {334, 674, 1010};
// The third bar is 200 shorter, as is the third column's frame (423 against 623).
constexpr float kScrollHeight[3] = {599, 599, 399};
constexpr float kRowStep = 65;

// A power without a definition gets 0, which levelSpecPowerFull then reads as full.
int maxBoosts(const Power* p) { return p && p->pDefinition ? p->pDefinition->iMaxBoosts : 0; }

void freeRecord(LevelSlotRecord* r) { delete r; }

// Later records move down by one, so a caller looping by index must look at i again instead of
// advancing.
void removeRecordAt(size_t i) {
    freeRecord(g_spec.records[i]);
    g_spec.records.erase(g_spec.records.begin() + std::ptrdiff_t(i));
}

// Carries the arguments through the message callback's untyped pointer. The instance is a local of
// levelSpecMenu, so it is good only while that send call runs.
struct SendArgs {
    const Character* c;
    int level;
};

void writeSlots(Packet* packet, const void* data) {
    const SendArgs* a = static_cast<const SendArgs*>(data);
    levelSpecSendSlots(packet, a->c, a->level);
}

// The frame's leave paths both end here: records, effects and screen state gone, the answer sent.
void leave(int response) {
    levelSpecClearSlotChoices();
    uiFx_UpdateAll();
    uiFx_ClearAll();
    // Makes the next levelSpecMenu frame count as a first one, which sets slotsLeft afresh;
    // clearing the records alone does not touch the budget.
    g_spec.entered = false;
    g_spec.numbersColumn = 0;
    g_spec.infoPower = nullptr;
    uiNet_sendContactDialogResponse(response);
    start_menu(MENU_GAME);
}

void fading(const char* key, float x, float y, float scale, uint32_t colour) {
    fadingText_Add(x, y, 270, scale, colour, colour, 0, nullptr, 30, 0, localizedPrintf(key), 0.01f);
}

// Lays the power sets out in three running columns. A heading takes one row step and so does a
// shown power, so sets sharing a column stack. With scroll 0 the first row is at 77 + 65 = 142
// with its heading at 119; after two powers y is 272 and the next set's first row is at 337.
void drawColumns(Character* c, float sx, float sy) {
    const float s = std::min(sx, sy);
    float y[3];
    for (int col = 0; col < 3; ++col) y[col] = 77 - float(g_spec.scroll[col]);
    bool panel[3] = {false, false, false};
    UIBox clip{0, 96 * sy, 1024 * sx, (710 - 96) * sy};
    clipperPush(&clip);
    // Set 0 is left out; the columns start from set 1.
    for (int set = 1; set < eaSize(&c->powerSets); ++set) {
        PowerSet* ps = c->powerSets[set];
        const int col = manageSetColumn(c, ps);
        if (col < 0) continue;
        // numbersColumn counts from 1 so that 0 can mean no column. Several sets may share the
        // column, and panel[col] keeps the info panel from being drawn once for each of them.
        if (g_spec.numbersColumn == col + 1) {
            if (!panel[col] && VTR_HOOK_INSTALLED(economyHooks(), powerInfoPanel))
                economyHooks().powerInfoPanel(g_spec.infoPower, kColumnX[col] * sx, 92 * sy, 30, 320 * sx, 623 * sy);
            panel[col] = true;
            continue;
        }
        const float x = kColumnX[col];
        y[col] += kRowStep;
        uiTextPrint(kUiFontDefault, kHeadingX[col] * sx, (y[col] - 23) * sy, 20, s, s, kUiPrintCentre,
                    econBySkin(0xFFFF00FFu, 0xFFFF00FFu, 0xFFFFFFFFu), econBySkin(0xFFA500FFu, 0xFFA500FFu, 0xFFFFFFFFu),
                    localizedPrintf(ps->pDefinition->pchDisplayName ? ps->pDefinition->pchDisplayName : ""));
        // Remembered to size the frame behind the set's rows: two powers give 2 * 65 - 35 = 95
        // units of height.
        const float first = y[col];
        for (int p = 0; p < eaSize(&ps->ppPowerList); ++p) {
            Power* power = ps->ppPowerList[p];
            if (!power || !power->pDefinition || !power->pDefinition->bShowInManage) continue;
            CBox hit;
            BuildCBox(&hit, x * sx, (y[col] - 20) * sy, 320 * sx, kRowStep * sy);
            levelSpecPowerRow(c, power, x, y[col], &g_spec.scroll[col], true, sx, sy, &hit);
            y[col] += kRowStep;
        }
        drawFrame(6, 2, (x + 50) * sx, (first - 30) * sy, 5, 230 * sx, (y[col] - first - 35) * sy, 1, 0xFFFFFFAAu,
                  econBySkin(0x0000FF44u, 0xFF000044u, 0x00000066u), kFrameModeNormal);
    }
    // Popped before the scroll bars, which would otherwise be cut to the columns' clip box.
    clipperPop();
    for (int col = 0; col < 3; ++col) {
        g_bars[col].offset = g_spec.scroll[col];
        // Adding the scroll back cancels the one taken off at the start, so the content height
        // doesn't change while scrolling. One set with four shown powers gives 77 + 5 * 65 = 402.
        doScrollBar(&g_bars[col], int(kScrollHeight[col]), int(y[col] + float(g_spec.scroll[col])), kScrollX[col], 104,
                    20, nullptr, nullptr, sx, sy);
        g_spec.scroll[col] = g_bars[col].offset;
        if (g_bars[col].dragging) uiFx_UpdateAll();
    }
}

}  // namespace

LevelSpecState& levelSpec() { return g_spec; }

// Looks one level ahead at most: level 9 with experience for 12 gives 10, and level 12 with
// experience for 12 stays 12. A null character gives 0.
int levelSpecLevel(const Character* c) {
    if (!c) return 0;
    return c->level < character_CalcExperienceLevel(c) ? c->level + 1 : c->level;
}

// A power has at most one record, because levelSpecAddSlot reuses the one found here. The pointer
// is good until levelSpecUpdate removes the record or the choices are cleared.
LevelSlotRecord* levelSpecRecord(const Power* power) {
    for (LevelSlotRecord* r : g_spec.records)
        if (r->power == power) return r;
    return nullptr;
}

// Checks only the budget and the record's own array size; the power's limits are
// levelSpecPowerFull's business, so ask that first. Also returns 0 for a null power or a record
// already holding kLevelSlotMax slots.
int levelSpecAddSlot(Power* power) {
    if (g_spec.slotsLeft <= 0 || !power) return 0;
    if (LevelSlotRecord* r = levelSpecRecord(power)) {
        if (r->added >= kLevelSlotMax) return 0;
        // The old count is the new slot's index, so alpha is set before added goes up. Starting at
        // 0 lets the ring grow in.
        r->alpha[r->added] = 0;
        r->added += 1;
        r->active = 1;
    } else {
        LevelSlotRecord* n = new LevelSlotRecord{};
        n->power = power;
        n->added = 1;
        n->active = 1;
        g_spec.records.push_back(n);
    }
    g_spec.slotsLeft -= 1;
    return 1;
}

// Full means either limit is reached, counting this visit's placements: slots bought against
// kPowerBoostSlotsBoughtMax, and slots in all against the definition's maximum. With a maximum of
// 6, four slots and two new ones give 6 >= 6, so it is full. A null power, or one that accepts no
// boosts, is full as well.
bool levelSpecPowerFull(const Power* power) {
    if (!power || !power->pDefinition) return true;
    const LevelSlotRecord* r = levelSpecRecord(power);
    const int added = r ? r->added : 0;
    const int slots = eaSize(&power->ppSlots);
    const int bought = power->iExtraSlots;
    const int most = maxBoosts(power);
    return added + bought > kPowerBoostSlotsBoughtMax - 1 || added + slots >= most ||
           bought > kPowerBoostSlotsBoughtMax - 1 || slots >= most || eaSize(&power->pDefinition->pBoostsAllowed) == 0;
}

// Moves widths and fades on by dt ticks and settles removals. One new slot needs 36 units of width
// at 10 a tick, so 3.6 ticks; a full fade takes about 10. An active record stays in the list even
// at zero slots, ready for levelSpecAddSlot to use again.
void levelSpecUpdate(float dt) {
    for (size_t i = 0; i < g_spec.records.size();) {
        LevelSlotRecord* r = g_spec.records[i];
        if (r->active) {
            const float target = float(r->added) * kLevelSlotWidth;
            // The clamp to target stops a large dt from overshooting and making the width swing
            // back and forth.
            if (r->addedWidth < target) r->addedWidth = std::min(target, r->addedWidth + kLevelSlotWidthSpeed * dt);
            else if (r->addedWidth > target) r->addedWidth = std::max(target, r->addedWidth - kLevelSlotWidthSpeed * dt);
            for (int k = 0; k < r->added; ++k) {
                // Until alpha falls below 0 the slot still counts as placed, and a second click
                // clears the flag so that it grows back.
                if (r->removal[k]) {
                    r->alpha[k] -= kLevelSlotFade * dt;
                    if (r->alpha[k] < 0) {
                        // The taken-back slot goes with its flash; the later ones close up
                        // and keep their own flags.
                        electricFlash_RemoveGroup(r->effects[k]);
                        for (int m = k; m + 1 < r->added; ++m) {
                            r->removal[m] = r->removal[m + 1];
                            r->alpha[m] = r->alpha[m + 1];
                            r->effects[m] = r->effects[m + 1];
                        }
                        // The count goes down first, so that r->added is the index of the vacated
                        // last entry. Its flags are reset there because levelSpecAddSlot sets only
                        // alpha when it reuses the entry.
                        r->added -= 1;
                        r->removal[r->added] = 0;
                        r->alpha[r->added] = 1;
                        r->effects[r->added] = 0;
                        g_spec.slotsLeft += 1;
                        // The next slot has just moved into k, so k is stepped back to handle it
                        // in this same pass.
                        --k;
                    }
                } else {
                    r->alpha[k] = std::min(1.0f, r->alpha[k] + kLevelSlotFade * dt);
                }
            }
            ++i;
            continue;
        }
        uiFx_UpdateAll();
        // An inactive record loses its slots from the end, one per call whatever dt is, and goes
        // once its width has run out as well.
        if (r->added == 0) {
            r->addedWidth -= kLevelSlotWidthSpeed * dt;
            if (r->addedWidth < 0) {
                removeRecordAt(i);
                // No step of i here: the erase has put the next record at this index.
                continue;
            }
        } else if (r->alpha[r->added - 1] > 0) {
            g_spec.slotsLeft += 1;
            r->alpha[r->added - 1] -= kLevelSlotFade * dt;
            r->added -= 1;
        }
        ++i;
    }
}

void levelSpecClearSlotChoices() {
    for (LevelSlotRecord* r : g_spec.records) freeRecord(r);
    g_spec.records.clear();
}

// Draws one power and handles its clicks. The power must have a definition, which is read
// unchecked; drawColumns tests for it first. New slots stand left of the existing ones.
void levelSpecPowerRow(Character* c, Power* power, float x, float y, int* scroll, bool rowFlag, float sx, float sy,
                       const CBox* hit) {
    const float s = std::min(sx, sy);
    LevelSlotRecord* r = levelSpecRecord(power);
    const bool inGame = menuIsCurrent(MENU_GAME);
    // The new slots, each a click box that takes it back.
    for (int i = 0; r && i < r->added; ++i) {
        // At scale 1 and x = 16 the first new ring is centred at 64 + 36 = 100 and the second at
        // 136.
        const float cx = (x + 48) * sx + kLevelSlotWidth * float(i + 1) * s, cy = y * sy + 20 * s;
        // alpha scales the ring's size, not its colour. The click box below keeps its full 36
        // units, so neighbouring boxes meet without overlapping.
        const float scale = 0.5f * s * r->alpha[i];
        if (inGame) {
            econSpriteCentred("tray_ring_power.tga", cx, cy, 122, 2 * scale, 0xFFFFFFFFu);
        } else {
            econSpriteCentred("EnhncTray_Ring_highlight.tga", cx, cy, 122, scale, 0xFFFFFFFFu);
            econSpriteCentred("EnhncTray_Ring_highlight.tga", cx, cy, 121, scale, 0xFFFFFFFFu);
        }
        econSpriteCentred("EnhncTray_RingHole_highlight.tga", cx, cy, 120, scale, 0xFFFFFFFFu);
        CBox box;
        BuildCBox(&box, cx - 18 * s, cy - 18 * s, 36 * s, 36 * s);
        if (mouseClickHit(&box, kMouseButtonLeft)) r->removal[i] = !r->removal[i];
    }
    // The name bar.
    const BasePower* def = power->pDefinition;
    AtlasTex* icon = def->pchIconName ? economyArt(def->pchIconName) : nullptr;
    if (!icon || icon == uiArtWhite()) icon = economyArt("Power_Missing.tga");
    const int bar = drawCheckBar((x + 50) * sx, y * sy, 20, s, 240 * sx,
                                 localizedPrintf(def->pchDisplayName ? def->pchDisplayName : ""), false, rowFlag,
                                 !rowFlag, false, true, icon);
    if (bar != kUtilNothing) {
        g_spec.infoPower = def;
        info_Power(def, false);
    }
    if (bar == kUtilClicked && rowFlag) {
        // The empty budget is tested first, so a full power also reports NoSlots when nothing is
        // left to place.
        if (g_spec.slotsLeft <= 0) {
            fading("NoSlots", 512 * sx, 710 * sy, 1.5f * s, 0xFFFFFFFFu);
        } else if (levelSpecPowerFull(power)) {
            fading("FullString", (x + 170) * sx, (y + 15) * sy, 1.5f * s, 0xFF0000FFu);
        } else if (levelSpecAddSlot(power)) {
            // Looked up again because r is null when this click made the power's first record.
            r = levelSpecRecord(power);
            const int k = r->added - 1;
            const float cx = (x + 48) * sx + kLevelSlotWidth * float(k + 1) * s, cy = y * sy + 20 * s;
            UIBox box{hit ? hit->lx : 0, hit ? hit->ly : 0, hit ? hit->hx - hit->lx : 1024 * sx,
                      hit ? hit->hy - hit->ly : 768 * sy};
            // The flash is added under the row's own clip box, or the whole screen when hit is
            // null. Its handle goes into effects[k] so that levelSpecUpdate can remove it with the
            // slot.
            clipperPush(&box);
            r->effects[k] = electricFlash_AddMany(1, scroll, cx, cy, 210, std::min(0.8f * s, 1.0f), 0, 0);
            clipperPop();
            econPlayInterfaceSound("powerselect2");
        }
    }
    // The existing slots, moved right by the new ones' animated width; drawing only.
    const float shift = std::floor(r ? r->addedWidth : 0);
    for (int i = 0; i < eaSize(&power->ppSlots); ++i) {
        const float cx = (x + 48) * sx + (shift + kLevelSlotWidth * float(i + 1)) * s, cy = y * sy + 20 * s;
        drawEnhancementRing(power->ppSlots[i], cx, cy, 60, 0.5f * s, managePowerSlotRing(c, power, i, nullptr, 0),
                            menuCurrent(), true);
    }
}

// Writes the count, a zero, then pairs of set index and power index. With a count of 3 and two
// placements, the third pair is 0, 0. Each placement is also added to its power here, so calling
// this twice for the same records would add the slots twice. The level must be the one slotsLeft
// was set from, or count and pairs can disagree.
void levelSpecSendSlots(Packet* packet, const Character* c, int level) {
    const int n = std::max(0, character_CountAssignableBoosts(level, c));
    pktSendBitsPack(packet, 1, uint32_t(n));
    pktSendBitsPack(packet, 1, 0);
    int written = 0;
    for (LevelSlotRecord* r : g_spec.records) {
        Power* p = r->power;
        for (int k = 0; k < r->added; ++k) {
            power_AddBoostSlot(p);  // refused at 5 bought or MaxBoosts slots; the pair goes anyway
            pktSendBitsPack(packet, 1, uint32_t(p->pOwnerSet ? p->pOwnerSet->iIndex : 0));
            pktSendBitsPack(packet, 1, uint32_t(p->iIndex));
            ++written;
        }
    }
    for (; written < n; ++written) {
        pktSendBitsPack(packet, 1, 0);
        pktSendBitsPack(packet, 1, 0);
    }
}

void levelSpecPrepare() { g_spec.entered = false; }

void levelSpecMenu() {
    Character* c = econCharacter();
    float sx = 1, sy = 1;
    calcScreenScale(&sx, &sy);
    const float s = std::min(sx, sy);
    // Put back on the last line; an early return added in between must restore it too.
    const int savedMode = getSpriteScaleMode();
    setSpriteScaleMode(kScaleModeNone);
    setGameState(4);
    drawMenuBackground(nullptr);
    const int level = levelSpecLevel(c);
    // Reads entered before the block below sets it, so the last argument is true on the first
    // frame of a visit only.
    drawTitleBar(10 * sx, 30 * sy, "AddEnhancementSlot", s, !g_spec.entered);
    if (!g_spec.entered) {
        g_spec.entered = true;
        // Set once per visit. Doing it every frame would hand back the slots already placed.
        g_spec.slotsLeft = c ? std::max(0, character_CountAssignableBoosts(level, c)) : 0;
        if (c && VTR_HOOK_INSTALLED(economyHooks(), powerInfoSetPanel)) economyHooks().powerInfoSetPanel(level, c->characterClass);
    }
    drawDottedTitle("PoolTitle", 848 * sx, 72 * sy, 20, 0xFFFFFFFFu,
                    econBySkin(0x88B6FFFFu, 0xAAAAAAFFu, 0xFFFFFFFFu), s);
    for (int col = 0; col < 3; ++col)
        drawBlueFrame(kBlueFrame12, kColumnX[col], 92, 10, 320, col == 2 ? 423 : 623, 0xFFFFFFFFu, 0x00000088u);
    // Red while slots remain to be placed, green at zero.
    drawFrame(10, 3, 412 * sx, 695 * sy, 50, 200 * sx, 30 * sy, 1, g_spec.slotsLeft ? 0xFF0000FFu : 0x00FF00FFu,
              0x000000FFu, kFrameModeNormal);
    uiTextPrint(kUiFontDefault, 512 * sx, 710 * sy, 55, s, s, kUiPrintCentre, 0xFFFFFFFFu, 0xFFFFFFFFu,
                localizedPrintf("EnhancmentsAllocated", g_spec.slotsLeft));
    for (int col = 0; col < 2; ++col) {
        const char* label = g_spec.numbersColumn == col + 1 ? "HidePowerNumbers" : "ShowCombatNumbersHere";
        if (drawStdButton((col ? 512 : 176) * sx, 70 * sy, 45, 120 * sx, 30 * sy,
                          econBySkin(0x2A77FFFFu, 0xFF2222FFu, 0x4E4E4EFFu), label, s, 0) == kStdButtonClicked) {
            // One column at most shows the numbers: pressing the shown column's button hides them,
            // pressing the other one moves them across.
            g_spec.numbersColumn = g_spec.numbersColumn == col + 1 ? 0 : col + 1;
            uiFx_UpdateAll();
        }
    }
    if (c) drawColumns(c, sx, sy);
    // Runs after the rows are drawn, so a slot clicked in this frame begins to grow on the next.
    if (!g_spec.records.empty()) levelSpecUpdate(float(TIMESTEP));
    infoDrawEmbedded(1);
    if (drawGlowArrowButton(40 * sx, 740 * sy, 10, s, 0, false, "CancelString")) {
        leave(kContactCancel);
    } else if (drawGlowArrowButton(980 * sx, 740 * sy, 10, s, 1, g_spec.slotsLeft > 0, "FinishString") && c) {
        const SendArgs args{c, level};
        // The message must go out before leave, which deletes the records that the callback reads.
        // The level was worked out before the level-up at the end.
        uiNet_sendLevelAssignBoostSlot(&writeSlots, &args);
        leave(kContactFinish);
        // One level up, the build's level with it, and the new level's automatic powers.
        uiNet_applyLevelUp();
    }
    setSpriteScaleMode(savedMode);
}

void levelSpecResetForTests() {
    // The records go first: assigning a fresh state over the vector would lose the raw pointers
    // without freeing them.
    levelSpecClearSlotChoices();
    g_spec = LevelSpecState{};
    for (ScrollBar& b : g_bars) b = ScrollBar{};
}
