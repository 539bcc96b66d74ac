// The enhancement converter (window 126) drawn: the mode boxes, the group list, the input taken
// from an enhancement-window drag, the result, the converter counts, and the clear and convert
// buttons with their confirmation.
#include <algorithm>
#include <string>
#include <vector>

#include "character/boost.h"
#include "character/boostset.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "charcreate/creatorwidgets.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/econdraw.h"
#include "economy/enhconvert.h"
#include "economy/uienhancement.h"
#include "entity/tray.h"
#include "ui/uibutton.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicombobox.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"

namespace {

constexpr int kFrameRadius = 10, kFramePx = 3;
constexpr int kOptionHideConvertConfirm = 111;
constexpr uint32_t kGreen = 0x00FF00FFu, kGrey = 0xA0A0A0FFu, kWhite = 0xFFFFFFFFu;

// The window's own state between frames. strings points into the text held by names, so the two
// must be rebuilt together. inSet and outSet are the check boxes' values and mirror the
// converter's mode, with exactly one of them set.
struct Converter {
    ComboBox groups;
    std::vector<std::string> names;  // the list's entries
    std::vector<const char*> strings;
    int inSet = 1, outSet = 0;
    SelectionEntry clear{}, convert{};
    uiEnhancement* inputRecord = nullptr;
    uiEnhancement* resultRecord = nullptr;
    const Boost* inputShown = nullptr;
    const Boost* resultShown = nullptr;
};
Converter& cv() {
    static Converter s;
    return s;
}

const BoostSet* setOf(const Boost* b) { return b && b->ppowBase ? b->ppowBase->pBoostSetMember : nullptr; }

// The first conversion group of the enhancement's set decides whether the converter takes it and
// what a conversion within the set costs. Null when there is no definition, set or group.
const char* firstGroup(const Boost* b) {
    const BoostSet* set = setOf(b);
    return set && eaSize(&set->ppchConversionGroups) > 0 ? set->ppchConversionGroups[0] : nullptr;
}

const char* displayName(const Boost* b) {
    return b && b->ppowBase && b->ppowBase->pchDisplayName ? localizedPrintf(b->ppowBase->pchDisplayName) : "";
}

// The record drawn for a Boost the converter owns, made again when the Boost changes.
uiEnhancement* recordFor(uiEnhancement** held, const Boost** shown, Boost* b) {
    // The copies are compared by address. Passing null frees the record and forgets the address,
    // so an input that arrives after an empty frame gets a new record even if its memory is
    // reused.
    if (*shown != b) {
        uiEnhancementFree(held);
        *held = b ? uiEnhancementCreate(b->ppowBase ? b->ppowBase->pchFullName : nullptr, b->iLevel) : nullptr;
        *shown = b;
    }
    return *held;
}

// Fills the list with the usable groups when converting into another set. Within the set it holds
// only a blank entry.
void rebuildList() {
    Converter& c = cv();
    const EnhConverterState* s = enhConverterState();
    c.names.clear();
    if (s->input && !s->inSet) {
        const BoostSet* set = setOf(s->input);
        for (int i = 0; set && i < eaSize(&set->ppchConversionGroups); ++i)
            if (enhConversionGroupUsable(set->ppchConversionGroups[i], s->input->iLevel))
                c.names.push_back(set->ppchConversionGroups[i]);
        // With no usable group, the input cannot go into another set, so it is dropped and the
        // mode returns to within the set. The check boxes are set here too, because they are
        // separate from the converter's mode.
        if (c.names.empty()) {
            enhConverterReset();
            enhConverterSetMode(true);
            c.inSet = 1, c.outSet = 0;
        }
    }
    // A blank entry keeps the list from being empty, so that entry 0, selected below, exists.
    if (c.names.empty()) c.names.push_back("");
    c.strings.clear();
    // The pointers are taken only after names is complete, since a vector that grows may move its
    // strings and leave earlier pointers dangling.
    for (const std::string& n : c.names) c.strings.push_back(n.c_str());
    c.groups.current = 0;
    // Must come last, because the reset and the mode change above both ask for another rebuild.
    enhConverterListRebuilt();
}

void confirmed(void*) { enhConverterConfirmed(); }
void declined(void*) { enhConverterDeclined(); }

void drawRing(float x, float y, float z, float scale, bool highlight) {
    econSpriteCentred(highlight ? "EnhncTray_Ring_highlight.tga" : "tray_ring_power.tga", x, y, z, scale * 2, kWhite);
    econSpriteCentred(highlight ? "EnhncTray_RingHole_highlight.tga" : "EnhncTray_RingHole.tga", x, y, z, scale, kWhite);
}

// Keeps a long name inside a box of 300 by 80 scaled units with its corner at bx, by. Each push
// needs its pop, or the clipping would carry over to later drawing.
void printClipped(const char* text, float x, float y, float z, float s, float bx, float by) {
    UIBox box{bx, by, 300 * s, 80 * s};
    clipperPush(&box);
    econPrintRaw(text, x, y, z, s, kWhite);
    clipperPop();
}

}  // namespace

bool enhConversionGroupUsable(const char* group, int level) {
    int usable = 0;
    BoostSet* const* sets = boostset_GroupSets(group);
    // The level counts from 0 and the set limits from 1. At level 24 the test is for 25, so sets
    // of 10 to 30 and 20 to 50 count and one of 30 to 50 does not; those two are enough.
    for (int i = 0; sets && i < eaSize(&sets); ++i)
        if (sets[i] && sets[i]->iMinLevel <= level + 1 && level + 1 <= sets[i]->iMaxLevel) ++usable;
    return usable >= 2;
}

bool enhConverterQualifies(const Boost* b) {
    const char* group = firstGroup(b);
    const ConversionSet* conversion = group ? boostset_FindByName(group) : nullptr;
    // A conversion set is found only by way of the definition, so ppowBase cannot be null here. An
    // enhancement that uses the player's level also needs the set's leave.
    return conversion && (!b->ppowBase->bBoostUsePlayerLevel || conversion->bAllowAttuned);
}

int enhConvertersOwned(const Character* c) {
    for (int i = 0; c && i < eaSize(&c->salvageInv); ++i) {
        const GenericInvItem* it = c->salvageInv[i];
        const auto* salvage = it ? static_cast<const Salvage*>(it->item) : nullptr;
        // Returns the amount of the first matching entry and does not add up several. No character
        // or no match gives 0.
        if (salvage && salvage->pchName && std::string(salvage->pchName) == "S_EnhancementConverter") return it->amount;
    }
    return 0;
}

int enhConverterCost(const char* selectedGroup) {
    const EnhConverterState* s = enhConverterState();
    if (!s->input) return 0;
    // Within the set, the selected group is ignored and the input's first group gives the price.
    // No input or no matching set gives 0.
    const ConversionSet* set = boostset_FindByName(s->inSet ? firstGroup(s->input) : selectedGroup);
    return set ? (s->inSet ? set->iInSet : set->iOutSet) : 0;
}

// Handles the drop first, then the mode and the list, and draws from the outcome, so a change made
// by the player shows in the same frame. The buttons come last.
int convertEnhancementWindow() {
    EconWindowDims d;
    if (!econWindowDims(kEnhConverterWindow, &d)) return 0;
    Converter& c = cv();
    Character* ch = econCharacter();
    const float s = d.s, x = d.x, y = d.y, z = d.z;
    drawFrame(kFrameRadius, kFramePx, x, y, z - 5, d.w, d.h, s, d.colour, d.back, kFrameModeNormal);

    // An enhancement dragged from the enhancement window.
    const TrayObj* drag = econDragged();
    // The drag's index is checked against the inventory size before it is used, and a drag of
    // another type counts as none.
    const Boost* dragged = drag && drag->type == kTrayItemType_Enhancement && ch && drag->itemIndex >= 0 &&
                                   drag->itemIndex < kCharacterBoostSlots
                               ? ch->boosts[drag->itemIndex]
                               : nullptr;
    const bool qualifies = dragged && enhConverterQualifies(dragged);
    if (qualifies) {
        CBox whole;
        BuildCBox(&whole, x, y, d.w, d.h);
        // During a wait, a suitable drag is ended without being taken, wherever it is, so the
        // input cannot change under a pending request.
        if (enhConverterState()->waiting) {
            econDragEnd();
        } else if (econDropsOn(&whole)) {
            // The slot is copied before the drag ends, because drag points at the drag's own
            // record.
            const int slot = drag->itemIndex;
            econDragEnd();
            enhConverterTake(ch, slot);
        }
    }
    enhConverterCheckInput(ch);
    const EnhConverterState* st = enhConverterState();

    // The mode boxes; either click rebuilds the list.
    CheckboxParams in{x + 30 * s, y + 20 * s, z, s, "InSetString", &c.inSet, nullptr, 1, "ConvertInSetHelp", nullptr, 0, 0};
    CheckboxParams out{x + 240 * s, y + 20 * s, z, s, "OutSetString", &c.outSet, nullptr, 1, "ConvertOutSetHelp", nullptr, 0, 0};
    // A click sets both values outright, so the boxes act as a pair and clicking the ticked one
    // cannot leave both empty.
    if (drawCheckbox(0, &in)) {
        c.inSet = 1, c.outSet = 0;
        enhConverterSetMode(true);
    }
    if (drawCheckbox(0, &out)) {
        c.inSet = 0, c.outSet = 1;
        enhConverterSetMode(false);
    }
    econSpriteCentred("help_icon.tga", x + 180 * s, y + 20 * s, z, 0.5f * s, kWhite);
    econSpriteCentred("help_icon.tga", x + 410 * s, y + 20 * s, z, 0.5f * s, kWhite);
    // Done after the clicks and before the list is shown, so the list and the selected group fit
    // the current input and mode.
    if (st->rebuildList) rebuildList();
    // The list can be used only while a group still matters: converting into another set, with an
    // input, no result and no wait. Otherwise it stays visible but grey.
    const bool listLive = !st->inSet && st->input && !st->result && !st->waiting;
    if (!c.groups.type) comboboxInit(&c.groups, 240, 40, z, 175, 20, 100, &c.strings, kEnhConverterWindow);
    c.groups.greyed = !listLive;
    c.groups.borderColour = listLive ? kGreen : kGrey;
    c.groups.backgroundColour = listLive ? 0x000000FFu : 0x333333FFu;
    c.groups.hoverColour = listLive ? kGreen : kGrey;
    comboboxDisplay(&c.groups);
    // Points into names and so holds only until the next rebuild. Its uses for the cost and the
    // convert button all come before that. A selection outside the list gives an empty group.
    const char* group = c.groups.current >= 0 && c.groups.current < int(c.names.size()) ? c.names[c.groups.current].c_str() : "";

    // Input and result.
    const bool inputShown = st->input != nullptr;
    econPrintKey("inputString", x + 90 * s, y + 80 * s, z + 1, s, kWhite);
    if (inputShown) {
        if (uiEnhancement* r = recordFor(&c.inputRecord, &c.inputShown, st->input))
            uiEnhancementDraw(r, x + 55 * s, y + 100 * s, z + 1, s, 2 * s, kToolTipGameMenu, 35, true, false, 0);
        printClipped(displayName(st->input), x + 90 * s, y + 107 * s, z + 1, s, x + 90 * s, y + 85 * s);
    } else {
        recordFor(&c.inputRecord, &c.inputShown, nullptr);
        drawRing(x + 55 * s, y + 100 * s, z + 5, 0.75f * s, qualifies);
    }
    // The upper bar is white when empty, green with an input and grey once the result is there.
    // The lower one then turns green, so the green moves on with the step reached.
    const uint32_t upper = st->result ? kGrey : inputShown ? kGreen : kWhite;
    const uint32_t lower = st->result ? kGreen : kWhite;
    econSpriteCentred("EnhancementConverterBar", x + d.w / 2 + 10 * s, y + 95 * s, z, s, upper);
    econSpriteCentred("EnhancementConverterArrow", x + d.w / 2, y + 153 * s, z, s, inputShown ? 0xFFEE5BFFu : kWhite);
    const int owned = enhConvertersOwned(ch);
    econSpriteCentred("salvage_EnhancementConverter", x + 55 * s, y + 155 * s, z, 0.4f * s, kWhite);
    econPrintRaw(localizedPrintf("OwnedEnhancementConverters", owned), x + 70 * s, y + 160 * s, z, s, kWhite);
    const int cost = enhConverterCost(group);
    if (inputShown) {
        econSpriteCentred("salvage_EnhancementConverter", x + 295 * s, y + 155 * s, z, 0.4f * s, kWhite);
        econPrintRaw(localizedPrintf("CostEnhancementConverters", cost), x + 310 * s, y + 160 * s, z, s, kWhite);
    }
    econPrintKey("outputString", x + 90 * s, y + 195 * s, z + 1, s, kWhite);
    econSpriteCentred("EnhancementConverterBar", x + d.w / 2 + 10 * s, y + 210 * s, z, s, lower);
    if (st->result) {
        if (uiEnhancement* r = recordFor(&c.resultRecord, &c.resultShown, st->result))
            uiEnhancementDraw(r, x + 55 * s, y + 215 * s, z + 1, s, 2 * s, kToolTipGameMenu, 35, true, false, 0);
        printClipped(displayName(st->result), x + 90 * s, y + 222 * s, z + 1, s, x + 90 * s, y + 200 * s);
    } else {
        recordFor(&c.resultRecord, &c.resultShown, nullptr);
        econSpriteCentred("tray_ring_power.tga", x + 55 * s, y + 215 * s, z + 5, 1.5f * s, kWhite);
        econSpriteCentred("EnhncTray_RingHole.tga", x + 55 * s, y + 215 * s, z + 5, 0.75f * s, kWhite);
    }

    // The buttons.
    c.clear.name = "ClearString";
    c.convert.name = "ConvertEnhancementString";
    // Clear works during a wait too. It ends the wait, so a matching answer that arrives later is
    // ignored.
    if (drawArrowTab(&c.clear, x + d.w / 2 - 100 * s, y + d.h - 25 * s, z + 5, 200, 0.75f * s, 0x3399FFFFu, 0) ==
        kCreatorClicked)
        enhConverterReset();
    // Asked after the clear button, so a reset in this frame already disables the conversion.
    const bool enabled = enhConverterCanConvert(owned, cost);
    if (drawArrowTab(&c.convert, x + d.w / 2 + 100 * s, y + d.h - 25 * s, z + 5, 200, 0.75f * s, kGreen,
                     enabled ? 0 : kArrowDisabled) == kCreatorClicked &&
        enabled)
        enhConverterPress(ch, group);
    return 0;
}

void enhConverterPress(const Character* ch, const char* group) {
    const EnhConverterState* st = enhConverterState();
    const Boost* inSlot = ch && st->slot >= 0 && st->slot < kCharacterBoostSlots ? ch->boosts[st->slot] : nullptr;
    // The wait begins before the question is answered. While the dialog is open, no other
    // enhancement can be taken and convert stays disabled, until yes sends the request or no ends
    // the wait.
    enhConverterPrepare(group);
    const std::string mode = localizedPrintf(st->inSet ? "InSetString" : "OutSetString", displayName(inSlot));
    const char* text = localizedPrintf("ConvertConfirmDialogString", mode.c_str());
    // With the option set there is no dialog, and the request just prepared is sent at once.
    if (econOption(kOptionHideConvertConfirm)) {
        enhConverterConfirmed();
        return;
    }
    // Static, so the check box and its value outlive this call while the dialog uses them.
    static uint8_t hidden = 0;
    static DialogCheckBox hide{"HideConvertConfirmPrompt", &hidden, "HideConvertConfirmPrompt"};
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, text, nullptr, &confirmed, nullptr, &declined, 0, nullptr, &hide, 1,
              0, 0, nullptr);
}

void enhConverterDrawResetForTests() {
    Converter& c = cv();
    comboboxClear(&c.groups);
    c.groups = ComboBox{};
    uiEnhancementFree(&c.inputRecord);
    uiEnhancementFree(&c.resultRecord);
    // Forgotten along with the freed records, or recordFor could take a copy at the same address
    // as already drawn and return no record for it.
    c.inputShown = c.resultShown = nullptr;
    c.inSet = 1, c.outSet = 0;
}
