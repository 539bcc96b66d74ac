// The invention window: the level list while starting, the slot row placed by slot usage with
// rings, numbers, harden and unslot, cpt drops, the attribute bars on the fixed -5..5 scale
// and the ring of cost dots around the invented enhancement.
#include "economy/inventwin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "character/boost.h"
#include "character/character.h"
#include "character/concept.h"
#include "character/invention.h"
#include "character/powerdefs.h"
#include "character/rewardtoken.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/conceptinv.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/invtypes.h"
#include "economy/uienhancement.h"
#include "graphics/atlas.h"
#include "protocol/clientcmds.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicombobox.h"
#include "widgets/uimouse.h"

namespace {

// Draws the invention window each frame and passes its clicks and drops on to the invention calls.
// While the invention is starting, only the level list and its buttons are shown. After that the
// slots are laid out by how many places each one takes, followed by the finalize and cancel
// buttons, the attribute bars and the ring of cost dots. Slots, bars and dots are worked out again
// from the character's invention on every frame; only the level list is kept between frames.
constexpr uint32_t kWhite = 0xFFFFFFFFu, kFaint = 0xFFFFFF66u, kGrey = 0xA0A0A0FFu,
                   kBlack = 0x000000FFu;
constexpr uint32_t kBlue = 0x00DEFFFFu;
constexpr float kGolden = 1.618034f;
constexpr int kRewardPower = 0, kRewardSalvage = 1, kRewardConcept = 2, kRewardProficiency = 3;

// strings holds pointers into texts, and the combo box is handed the address of strings, so all
// three must live together and be rebuilt in that order. builtFor is the character level the list
// was made for, with -1 for not built yet.
struct InventWindow {
    ComboBox levels;
    std::vector<std::string> texts;
    std::vector<const char*> strings;
    int builtFor = -1;
};
InventWindow& iv() {
    static InventWindow s;
    return s;
}

const ConceptItem* shownConcept(const InventionSlot& slot) {
    return eaSize(&slot.ppConcepts) > 0 ? slot.ppConcepts[0] : nullptr;
}

// Never less than 1, so an empty slot, a missing definition or a usage of 0 still takes one place
// and the row always advances.
int usageOf(const InventionSlot& slot) {
    const ConceptItem* c = slot.state != kInventionSlot_Empty ? shownConcept(slot) : nullptr;
    return c && c->def ? std::max(1, c->def->iSlotUsage) : 1;
}

// The invention refers to its enhancement by boost slot number. Null covers no character, no
// invention, a number outside the boost slots and an empty slot.
const Boost* inventedBoost(const Character* c) {
    const int slot = c && c->invention ? c->invention->inventorySlot : -1;
    return slot >= 0 && slot < kCharacterBoostSlots ? c->boosts[slot] : nullptr;
}

// Success and failure both count: either way the slot is settled, no longer offers harden or
// unslot, and its cost is shown as spent.
bool hardened(int state) {
    return state == kInventionSlot_HardenSuccess || state == kInventionSlot_HardenFailure;
}

void closeWindow() {
    windowSetMode(kWindowInvent, kWdwShrinking);
}

// Draws one slot with x and y as its top left corner. An occupied slot shows its icons, buttons
// and chance and returns early, so only an empty one gets as far as accepting a drop.
void drawSlot(Character* c, int index, float x, float y, float z, float s) {
    const InventionSlot& slot = c->invention->slots[index];
    const bool editable = invention_Editable(c);
    AtlasTex* ring = economyArt("tray_ring_power.tga");
    const float ringW = ring ? artWidth(ring) : 32, ringH = ring ? artHeight(ring) : 32;
    CBox box;
    BuildCBox(&box, x, y, ringW * s, ringH * s);
    const bool over = mouseCollision(&box);
    float rs = s;
    // A hardened slot does not react to the pointer. The others shrink to 0.9 under it and to 0.81
    // while pressed, and since cx and cy come from the full size, the ring shrinks around its
    // centre.
    if (over && !hardened(slot.state))
        rs = mouseIsDown(kMouseButtonLeft) && !econMouseLook() ? 0.81f * s : 0.9f * s;
    const float cx = x + ringW * s / 2, cy = y + ringH * s / 2;
    econSpriteCentred("tray_ring_power.tga", cx, cy, z, rs, hardened(slot.state) ? kFaint : kWhite);
    econSpriteCentred("EnhncTray_RingHole.tga", cx, cy, z + 1, rs, kFaint);
    const ConceptItem* cpt = shownConcept(slot);
    if (slot.state != kInventionSlot_Empty && cpt) {
        // Grey marks a slotted cpt that is not hardened yet, black a failed hardening and white a
        // successful one.
        const uint32_t tint = slot.state == kInventionSlot_Slotted         ? kGrey
                              : slot.state == kInventionSlot_HardenFailure ? kBlack
                                                                           : kWhite;
        conceptAttribIconsDraw(cpt, cx - ringW * rs / 2, cy - ringH * rs / 2, z + 2, ringW, rs,
                               tint, slot.state != kInventionSlot_HardenFailure, 1, nullptr);
    }
    const std::string number = inventSlotNumberArt(index);
    // Placed so that the middle of the number lies on the ring's lower edge, at full size even
    // while the ring shrinks.
    if (AtlasTex* pic = economyArt(number.c_str()))
        displaySpriteClipped(pic, x, y + (ringH - artHeight(pic) / 2) * s, z + 3, s, s, kWhite);
    if (slot.state != kInventionSlot_Empty) {
        // The buttons are hidden during a cpt drag, and the click is checked against editable
        // again before anything is changed.
        if (slot.state == kInventionSlot_Slotted && !conceptDragged(nullptr)) {
            if (drawConningButton("InventHardenConcept", cx, y - 12 * s, z + 4, s, kGrey, kWhite,
                                  editable, nullptr) == kButtonClicked &&
                editable)
                invention_HardenSlot(c, index);
            if (drawConningButton("InventUnslotConcept", cx, y + ringH * s + 12 * s, z + 4, s,
                                  kGrey, kWhite, editable, nullptr) == kButtonClicked &&
                editable)
                invention_UnslotSlot(c, index);
        }
        if (cpt && cpt->def) {
            char chance[16];
            std::snprintf(chance, sizeof chance, "%.0f%%", double(cpt->def->fChance));
            econPrintRaw(chance, x, y + ringH * s + 24 * s, z + 4, s, kWhite);
        }
        return;
    }
    int dragged = -1;
    // Reached when the button is no longer held, or mouse look is on, with a cpt still dragged
    // over this slot. inventDropConcept repeats the checks, as it can also be called from
    // elsewhere.
    if (editable && conceptDragged(&dragged) && over &&
        (!mouseIsDown(kMouseButtonLeft) || econMouseLook()))
        inventDropConcept(c, index);
}

// Gives each attribute of the invented enhancement one column: its allowed range faint, the
// hardened value solid and the slotted addition faint above it. The lowest 27 units are kept for
// two lines of text.
void drawBars(const Character* c, float x, float y, float z, float w, float h, float s) {
    drawFlatFrame(kWhite, kWhite, 1, 5, x, y, z, w, h, s);
    const Boost* b = inventedBoost(c);
    PowerVar* const* vars = b && b->ppowBase ? b->ppowBase->ppVars : nullptr;
    std::vector<const PowerVar*> targets;
    // Walks from the end, so of several variables with the same name the last one supplies the
    // range, and the columns run in reverse order of the definition.
    for (int i = eaSize(&vars) - 1; i >= 0; --i) {
        const PowerVar* v = vars[i];
        if (!v || !v->pchName) continue;
        bool seen = false;
        for (const PowerVar* t : targets)
            seen = seen || std::string(t->pchName) == v->pchName;
        if (!seen) targets.push_back(v);
    }
    // Also covers a missing enhancement, and keeps the column width from being used when it was
    // divided by zero.
    if (targets.empty()) return;
    const float colW = w / float(targets.size());
    const float area = h - 27 * s;
    for (size_t i = 0; i < targets.size(); ++i) {
        const PowerVar* t = targets[i];
        const float cx = x + colW * float(i);
        float hard = 0, total = 0;
        inventTargetValues(c->invention, t, &hard, &total);
        const int row = attribVarFind(t->pchName);
        AtlasTex* icon = row != kNoGroup ? economyArt(attribVarTable[row].icon) : nullptr;
        // Draws the part of the column between two values, in either order. The icon serves as the
        // fill: it is scaled to three column widths, centred and clipped to the bar. An attribute
        // without an icon, or a bar of no height, draws nothing.
        auto bar = [&](float from, float to, uint32_t colour) {
            const float a = y + area - inventBarHeight(std::max(from, to), area);
            const float bh = std::fabs(inventBarHeight(to, area) - inventBarHeight(from, area));
            if (!icon || bh <= 0) return;
            UIBox clip{cx, a, colW, bh};
            clipperPush(&clip);
            const float iconScale = 3 * colW / std::max(1.0f, artWidth(icon));
            displaySpriteClipped(icon, cx + colW / 2 - artWidth(icon) * iconScale / 2, a, z + 1,
                                 iconScale, iconScale, colour);
            clipperPop();
        };
        bar(t->fMin, t->fMax, 0xFFFFFF44u);
        // The solid bar starts at zero, or at the nearest end of the range when zero lies outside
        // it. With a range of 1 to 4, a hardened 2 and a total of 3, it runs from 1 to 2 and the
        // faint bar from 2 to 3.
        bar(std::min(std::max(t->fMin, 0.0f), t->fMax), hard, kWhite);
        bar(hard, total, kFaint);
        char text[64];
        // The hardened value comes first, and the total including slotted cpts follows in
        // brackets.
        std::snprintf(text, sizeof text, "%.2f (%.2f)", double(hard), double(total));
        econPrintRaw(text, cx + colW / 2 - econTextWidth(text, s) / 2, y + area, z + 2, s, kBlue);
        if (row != kNoGroup) {
            const char* label = localizedPrintf(attribVarTable[row].name);
            econPrintRaw(label, cx + colW / 2 - econTextWidth(label, s) / 2, y + area + 13 * s,
                         z + 2, s, kBlue);
        }
    }
}

void drawCostRing(const Character* c, float x, float y, float z, float w, float h, float s) {
    drawFlatFrame(0x00000066u, kWhite, 1, 5, x, y, z, w, h, s);
    const Boost* b = inventedBoost(c);
    const float size = 64 * s;
    const float cx = x + w / 2, cy = y + h / 2;
    if (b && b->ppowBase)
        if (AtlasTex* icon = economyArt(b->ppowBase->pchIconName)) {
            // Scales the icon to 64 units wide and keeps its proportions, so a tall icon can be
            // higher than 64.
            const float k = size / std::max(1.0f, artWidth(icon));
            displaySpriteClipped(icon, cx - size / 2, cy - artHeight(icon) * k / 2, z + 1, k, k,
                                 kWhite);
        }
    const std::vector<InventCostDot> dots = inventCostDots(c->invention);
    // The radius is 0.4 of the icon size, 25.6 units at scale 1, so the dots lie over the icon and
    // need the higher z.
    const float r = size * 0.4f;
    for (size_t i = 0; i < dots.size(); ++i) {
        const float a = inventCostDotAngle(int(i)) * 3.14159265f / 180;
        // The sine is subtracted because screen y grows downward; the dots therefore run
        // counterclockwise.
        const float dx = cx + r * std::cos(a), dy = cy - r * std::sin(a);
        const uint32_t colour = inventCostDotColour(dots[i].type, dots[i].slottedOnly);
        drawFlatFrame(colour, colour, 1, 1, dx - 3 * s, dy - 3 * s, z + 2, 6 * s, 6 * s, s);
    }
}

void buildLevels(const Character* c) {
    InventWindow& s = iv();
    const int level = c ? c->level : 0;
    // Every entry's text depends on the character's level, so the list is rebuilt when the level
    // changes. Otherwise it is kept, since initialising the combo box each frame would discard its
    // state.
    if (s.builtFor == level && !s.texts.empty()) return;
    s.texts.clear();
    for (int j = 0; j < kInventLevelEntries; ++j)
        s.texts.push_back(inventLevelEntry(j, level));
    s.strings.clear();
    // The pointers are taken only once texts is complete: a later push_back could move the strings
    // and leave them dangling.
    for (const std::string& t : s.texts)
        s.strings.push_back(t.c_str());
    const float width = econTextWidth("00.00 (00.00 to invent)", 1) + 30;
    comboboxInit(&s.levels, 10, 10, 5, width, 20, 200, &s.strings, kWindowInvent);
    s.builtFor = level;
}

}  // namespace

// Shows entry j as level j + 1 with the character's level minus j. For level 10, entry 7 begins "8
// (+3.00" and entry 12 begins "13 (-2.00"; zero gets no sign.
std::string inventLevelEntry(int j, int characterLevel) {
    const int diff = characterLevel - j;
    char text[128];
    std::snprintf(text, sizeof text, "%d (%s%.2f %s)", j + 1, diff > 0 ? "+" : "",
                  double(float(diff)), localizedPrintf("InventionToHardenAdj"));
    return text;
}

std::string inventSlotNumberArt(int index) {
    char name[64];
    // The tenth slot, index 9, uses the picture for 0.
    std::snprintf(name, sizeof name, "tray_ring_number_%d.tga", (index + 1) % 10);
    return name;
}

// Gives each slot the place where it starts, after the usage of all those before it: usages 2, 1
// and 3 start at 0, 2 and 3, and the next slot at 6. Slots that no longer fit keep -1, and the
// window does not draw them.
std::vector<int> inventSlotPositions(const Invention* invention) {
    std::vector<int> out(kInventionSlots, -1);
    if (!invention) return out;
    int position = 0;
    for (int i = 0; i < kInventionSlots && position < kInventionSlots; ++i) {
        out[size_t(i)] = position;
        position += usageOf(invention->slots[i]);
    }
    return out;
}

void inventTargetValues(const Invention* invention, const PowerVar* target, float* hard,
                        float* total) {
    invention_VarRange(invention, target, hard, total);
}

float inventBarHeight(float value, float areaHeight) {
    // Clamping keeps a bar inside its area. On the -5 to 5 scale and an area of 100, a value of
    // 2.5 gives 75, while 8 counts as 5 and gives 100.
    const float v = std::clamp(value, kInventBarBottom, kInventBarTop);
    return (v - kInventBarBottom) / (kInventBarTop - kInventBarBottom) * areaHeight;
}

uint32_t inventCostDotColour(int type, bool slottedOnly) {
    // Grey wins over the type's colour: this cost belongs to a cpt that is slotted but not
    // hardened.
    if (slottedOnly) return kGrey;
    switch (type) {
        case kRewardPower:
            return 0xFF0000FFu;
        case kRewardSalvage:
            return 0xFFFF00FFu;
        case kRewardConcept:
            return 0x00FF00FFu;
        case kRewardProficiency:
            return 0x5050FFFFu;
        default:
            return kWhite;
    }
}

float inventCostDotAngle(int i) {
    // Dot 0 is at -72 degrees, to the lower right, and dot 2 at 0, to the right. Steps of 36 close
    // the circle after ten dots, so an eleventh would cover the first.
    return 36.0f * float(i) - 72;
}

std::vector<InventCostDot> inventCostDots(const Invention* invention) {
    std::vector<InventCostDot> out;
    if (!invention) return out;
    // Two passes put the hardened slots' costs first and the merely slotted ones after them, each
    // group in slot order.
    for (int pass = 0; pass < 2; ++pass)
        for (const InventionSlot& slot : invention->slots) {
            const bool take =
                pass == 0 ? hardened(slot.state) : slot.state == kInventionSlot_Slotted;
            const ConceptItem* cpt = take ? shownConcept(slot) : nullptr;
            for (int k = 0; cpt && cpt->def && k < eaSize(&cpt->def->ppPowerupSlotCost); ++k) {
                // The cap applies across both passes, so when there are too many costs the ones
                // left out are the last slotted ones.
                if (out.size() >= size_t(kInventionSlots)) return out;
                const RewardSlot* cost = cpt->def->ppPowerupSlotCost[k];
                if (cost) out.push_back({cost->type, pass == 1});
            }
        }
    return out;
}

bool inventDropConcept(Character* c, int slot) {
    int index = -1;
    if (!c || !c->invention || slot < 0 || slot >= kInventionSlots || !conceptDragged(&index))
        return false;
    // Refused without ending the drag, so the cpt can still be dropped on another slot.
    if (!invention_Editable(c) || c->invention->slots[slot].state != kInventionSlot_Empty)
        return false;
    // The index came with the drag: only one inside the cpt inventory is asked for.
    if (index < 0 || index >= eaSize(&c->conceptInv)) {
        conceptDragClear();
        return false;
    }
    // The index is used before the drag that carried it is cleared.
    invention_SlotConcept(c, index, slot);
    conceptDragClear();
    return true;
}

int inventWindow() {
    EconWindowDims d;
    if (!econWindowDims(kWindowInvent, &d)) return 0;
    Character* c = econCharacter();
    // Checked on every frame, so the window closes by itself once the invention ends elsewhere.
    // The code below reads c->invention on the strength of this check.
    if (!invention_Active(c)) {
        closeWindow();
        return 0;
    }
    const float x = d.x, y = d.y, z = d.z, w = d.w, h = d.h, s = d.s;
    drawFrame(10, 2, x, y, z, w, h, s, d.colour, d.back, kFrameModeNormal);
    UIBox clip{x, y, w, h};
    clipperPush(&clip);
    const bool editable = invention_Editable(c);
    if (c->invention->state == kInventionState_Starting) {
        buildLevels(c);
        comboboxDisplay(&iv().levels);
        drawConningButton("InventSelectInventLevel", x + w / 2, y + 60 * s, z + 2, s, d.colour,
                          kWhite, editable, nullptr);
        if (drawConningButton("CancelString", x + w / 2, y + 90 * s, z + 2, s, d.colour, kWhite,
                              editable, nullptr) == kButtonClicked &&
            editable) {
            invention_Cancel(c);
            closeWindow();
        }
        // This branch returns early and needs its own pop, or the clip would stay in force for
        // whatever is drawn next.
        clipperPop();
        return 0;
    }
    const std::vector<int> positions = inventSlotPositions(c->invention);
    for (int i = 0; i < kInventionSlots; ++i)
        if (positions[size_t(i)] >= 0)
            drawSlot(c, i, x + (3 + kInventSlotStep * float(positions[size_t(i)])) * s, y + 20 * s,
                     z + 1, s);
    // Set by either button so that at most one of them acts in a frame and nothing more is drawn
    // from an invention that was just finalized or cancelled.
    bool clicked = false;
    if (drawConningButton("InventFinalize", x + w - 150 * s, y + h - 20 * s, z + 2, s, d.colour,
                          kWhite, editable, nullptr) == kButtonClicked &&
        editable) {
        uiNet_sendInventFinalize();
        closeWindow();
        clicked = true;
    }
    if (!clicked && drawConningButton("CancelString", x + w - 60 * s, y + h - 20 * s, z + 2, s,
                                      d.colour, kWhite, true, nullptr) == kButtonClicked) {
        invention_Cancel(c);
        closeWindow();
        clicked = true;
    }
    // The invention is tested again because the buttons above may have changed it during this
    // frame.
    if (!clicked && c->invention) {
        const float top = y + 100 * s, height = h - 100 * s - 40 * s;
        // The bars take 1.618 times their height and the ring gets the rest: at scale 1 a window
        // 300 high leaves 160 for the height and about 259 for the bars.
        const float barsW = kGolden * height;
        drawBars(c, x + 5 * s, top, z + 1, barsW, height, s);
        drawCostRing(c, x + 10 * s + barsW, top, z + 1, w - barsW - 15 * s, height, s);
    }
    clipperPop();
    return 0;
}

void inventWindowResetForTests() {
    // The combo box is cleared while its state still exists; the assignment after it overwrites
    // the whole struct.
    comboboxClear(&iv().levels);
    iv() = InventWindow{};
}
