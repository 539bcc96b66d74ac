// The power step. The choices are intentions in the creation state until the step is left; the
// character's sets change only when a list is rebuilt (the other side's set, so availability
// sees it) and on leaving.
#include "charcreate/powerstep.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>

#include "app/mainloop.h"
#include "character/character.h"
#include "character/chareval.h"
#include "character/classes.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "charcreate/costumemodel.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/redirect.h"
#include "charcreate/spritehelpers.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "costume/costumekeys.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "font/smf.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"

namespace {

// The state the functions below share between frames. It remembers both what was chosen and what
// was last handed to the character, and changes are found by comparing the two.
PowerStepState g_step;
CreatorPowerInfoHooks g_info;
// Owned here: created when a description is first drawn, destroyed by freeDescription, which also
// nulls it so that the next draw makes a new one.
SMFBlock* g_description = nullptr;
SelectionEntry g_tabs[2] = {};
SelectionEntry g_infoButton = {};
SelectionEntry g_closeButton = {};

// Null when there is no player entity or it has no character. Callers test for that, because the
// step can be drawn and reset without one.
Character* character() {
    Entity* e = entPlayerPtr();
    return e ? e->pchar : nullptr;
}

const BasePowerSet* asSet(const void* p) { return static_cast<const BasePowerSet*>(p); }
const BasePower* asPower(const void* p) { return static_cast<const BasePower*>(p); }

// The character's own class wins. The archetype picked in the creation state counts only while the
// character has no class, and with neither the result is null and the set list stays empty.
const CharacterClass* chosenClass() {
    if (const Character* c = character(); c && c->characterClass) return c->characterClass;
    const SelectionEntry* a = creation().archetype;
    return a ? static_cast<const CharacterClass*>(a->definition) : nullptr;
}

// Zeroing the fade hides the panel at once. The information button merely flips infoOpen, which
// lets powerMenu fade the panel out over some frames.
void closeInfo() {
    g_step.infoOpen = false;
    g_step.infoFade = 0;
}

void freeDescription() {
    if (g_description) smfblock_Destroy(g_description);
    g_description = nullptr;
}

// Lists the powers of the set without filtering, so a row's index equals the power's index in
// ppPowers. The secondary side relies on this when it highlights row 0, the power
// applyPowerChoices buys. A null set gives an empty list that still counts as built.
void buildPowerRows(const BasePowerSet* set) {
    g_step.powerRows.clear();
    g_step.hoveredPower = -1;
    g_step.powerScroll = 0;
    g_step.powersBuiltFor = set;
    g_step.powersBuilt = true;
    for (int i = 0; set && i < eaSize(&set->ppPowers); ++i) {
        const BasePower* p = set->ppPowers[i];
        PowerRow row{};
        row.entry.id = i;
        row.entry.name = p->pchDisplayName;
        row.entry.help = p->pchDisplayHelp;
        row.entry.pictures[0] = p->pchIconName;
        row.entry.definition = p;
        g_step.powerRows.push_back(row);
    }
}

void freeRows() {
    g_step.setRows.clear();
    g_step.selectedRow = -1;
    g_step.builtForSide = g_step.side;
    g_step.powerRows.clear();
    g_step.powersBuiltFor = nullptr;
    g_step.powersBuilt = false;
    g_step.hoveredPower = -1;
}

// Buys the power into the owned set unless the character has it already, so leaving the step
// repeatedly with the same choices does not buy it twice. With a missing set, power or character
// nothing is bought, and the set passed in comes back either way.
PowerSet* buyFirst(PowerSet* owned, const BasePower* power) {
    Character* c = character();
    if (!owned || !power || !c || character_OwnsPower(c, power)) return owned;
    bool granted = false;
    character_BuyPowerEx(c, owned, power, &granted, 0, nullptr);
    return owned;
}

// The list's offset limits: rows beyond nine scroll up to the last one.
float lowestScroll(int count) { return std::min(0.0f, float(kPowerListRows - count) * kPowerRowStep); }

// Converts layout coordinates to screen coordinates in place. Afterwards the pair must not be
// mixed with layout numbers again, which is why drawList copies x and y before calling it.
void pos(float* x, float* y) { scaleToScreen(x, y, true); }

// One scrolled list of rows at (x, y); returns the hovered row, the clicked one through *clicked;
// *scrolling is set while an arrow scrolls it.
template <class Draw>
int drawList(float x, float y, int count, float* scroll, float pulse, int* clicked, bool* scrolling, Draw draw) {
    *clicked = -1;
    int hovered = -1;
    // Offsets run from 0 (top of the list) down to this value. For 12 rows it is (9 - 12) * 42 =
    // -126; for nine rows or fewer it is 0 and the block below is skipped.
    const float lowest = lowestScroll(count);
    bool upShown = false, downShown = false;
    if (count > kPowerListRows) {
        float bx = x, by = y;
        pos(&bx, &by);
        float sx = 1, sy = 1;
        creatorScreenScale(&sx, &sy);
        CBox area;
        cornerBoxFromScreen(&area, bx, by, 350 * sx, 378 * sy);
        if (mouseCollision(&area)) *scroll += mouseScrollAmount();
        *scroll = std::clamp(*scroll, lowest, 0.0f);
        // Taken after the clamp, so an arrow is absent once its end of the list is reached. The
        // same two flags decide below which rows are dimmed.
        upShown = *scroll < 0;
        downShown = *scroll > lowest;
        // Arrows in the top and bottom row places scroll while hovered.
        AtlasTex* arrow = uiArt("chat_separator_arrow_down.tga");
        // Direction 0 is the up arrow over the first row place, direction 1 the down arrow over
        // the ninth, 42 * 8 = 336 lower. Up adds to the offset and down subtracts, scaled by
        // TIMESTEP so the speed follows elapsed time and not the frame count.
        for (int dir = 0; dir < 2; ++dir) {
            if (!(dir ? downShown : upShown)) continue;
            float ax = x + 175, ay = y + 21 + (dir ? kPowerRowStep * (kPowerListRows - 1) : 0);
            pos(&ax, &ay);
            CBox row;
            cornerBoxFromScreen(&row, bx, ay - 21 * sy, 450 * sx, kPowerRowStep * sy);
            const bool over = mouseCollision(&row);
            if (over) {
                *scroll = std::clamp(*scroll + (dir ? -10.0f : 10.0f) * TIMESTEP, lowest, 0.0f);
                *scrolling = true;
            }
            displaySpriteMirrorFlags(dir ? 0 : kMirrorY, colourWithAlpha(0xFFFFFFFFu, over ? 255 : 136), kAnchorCentre,
                                     kAnchorCentre, arrow, ax, ay, 6, 2 * sx, 2 * sy);
        }
    }
    // Rows are placed by their centre. With y = 169 and no scroll, row 0 sits at 190 and row 8 at
    // 526. Rows with a centre above 169 or below 568 are not drawn and so can be neither hovered
    // nor clicked.
    for (int i = 0; i < count; ++i) {
        const float rowY = y + 21 + kPowerRowStep * float(i) + *scroll;
        if (rowY < y || rowY > y + 378 + 21) continue;
        // Rows near an edge that can still scroll are drawn at a quarter of the strength. At
        // offset 0 in a long list, row 6 (442) is normal and row 7 (484) is dim. The limits 253
        // and 463 are absolute and fit lists placed at y = 169, as both callers do; moving a list
        // means moving them too.
        const bool dim = (upShown && rowY < 253) || (downShown && rowY > 463);
        float rx = x, ry = rowY;
        pos(&rx, &ry);
        const int r = draw(i, rx, ry, dim ? pulse * 0.25f : pulse);
        // A dim row still reports hover, so its description shows, but its click is dropped
        // because the scroll arrow lies over the same area.
        if (r >= kCreatorHover) hovered = i;
        if (r == kCreatorClicked && !dim) *clicked = i;
    }
    return hovered;
}

// Title and text are both optional keys. The title is drawn twice, the dark copy first and offset
// by 2, so that the white one lands on top as shadowed text.
void descriptionText(const char* title, const char* text, int alpha) {
    if (!g_description) g_description = smfblock_Create();
    float tx = 512 - 440, ty = 575;
    pos(&tx, &ty);
    if (title) {
        const char* t = localizedPrintf(title);
        const uint32_t shadow = colourWithAlpha(0x00000099u, alpha), fg = colourWithAlpha(0xFFFFFFFFu, alpha);
        uiTextPrint(kUiFontTitle18, tx + 2, ty + 2, 6, 1, 1, 0, shadow, shadow, t);
        uiTextPrint(kUiFontTitle18, tx, ty, 6, 1, 1, 0, fg, fg, t);
    }
    float bx = 512 - 440, by = 590;
    pos(&bx, &by);
    if (text) drawCreatorTextBox(g_description, bx, by, 1, 880, 100, text, 0, alpha);
}

}  // namespace

void creatorSetPowerInfoHooks(const CreatorPowerInfoHooks& hooks) { g_info = hooks; }
const CreatorPowerInfoHooks& creatorPowerInfoHooks() { return g_info; }

PowerStepState& powerStep() { return g_step; }

// *applied is the caller's record of what this slot last gave the character, and it is updated
// even when there is no character. A null set just removes the old one and returns null. With
// force, an unchanged set is removed and then added again.
PowerSet* applyPowerSet(const BasePowerSet* set, const BasePowerSet** applied, bool force) {
    Entity* e = entPlayerPtr();
    Character* c = e ? e->pchar : nullptr;
    if (*applied && (force || *applied != set)) {
        costume_RemoveKeysFromPower(e, *applied, costume_KeySelector());
        if (c) character_RemovePowerSet(*applied, c);
    }
    *applied = set;
    if (!c || !set) return nullptr;
    // A set the character already has is returned as it is, keeping its iLevelTaken.
    if (PowerSet* owned = character_FindPowerSet(c, set)) return owned;
    PowerSet* added = character_AddPowerSet(set, c);
    // Zero or more in iForceLevelBought overrides the level: 0 records level 0 whatever the
    // character's level, while -1 records the character's current level.
    if (added) added->iLevelTaken = set->iForceLevelBought >= 0 ? set->iForceLevelBought : c->level;
    return added;
}

// Undoes the step completely: the choices, the sets given to the character and the lists. The sets
// are removed before the applied pointers are cleared, since those pointers are the record of what
// to remove.
void powerStepReset() {
    CreationState& s = creation();
    s.primarySet = s.secondarySet = s.firstPower = nullptr;
    if (Character* c = character()) {
        // Either slot may be null, and the character may have lost the set by other means, so both
        // are tested before removal.
        for (const BasePowerSet* set : {g_step.appliedPrimary, g_step.appliedSecondary})
            if (set && character_FindPowerSet(c, set)) character_RemovePowerSet(set, c);
    }
    g_step.appliedPrimary = g_step.appliedSecondary = nullptr;
    g_step.appliedFirstPower = nullptr;
    g_step.side = 0;
    // With no class recorded, the next frame that has a class sees a difference and builds the set
    // rows again.
    g_step.builtForClass = nullptr;
    g_step.secondaryAvailable = false;
    freeRows();
    g_step.setScroll = g_step.powerScroll = 0;
    freeDescription();
    closeInfo();
    g_step.listsChanged = false;
    g_step.primaryChangedSinceApplied = false;
}

// Rebuilds the rows from the class's category. Availability is asked of the character, so the
// opposite side's choice must be applied before the loop; otherwise the rows would be judged
// against an outdated set.
void powerSetRowsBuild() {
    CreationState& s = creation();
    g_step.setRows.clear();
    g_step.selectedRow = -1;
    if (g_step.side == 1) {
        // Must come before applyPowerSet, which overwrites appliedPrimary and so erases the
        // difference. The flag stays up until applyPowerChoices uses it to add the secondary again
        // after the new primary.
        if (asSet(s.primarySet) != g_step.appliedPrimary) g_step.primaryChangedSinceApplied = true;
        applyPowerSet(asSet(s.primarySet), &g_step.appliedPrimary, false);
    } else {
        applyPowerSet(asSet(s.secondarySet), &g_step.appliedSecondary, false);
    }
    const CharacterClass* cls = chosenClass();
    const Character* c = character();
    const PowerCategory* cat = cls ? cls->pcat[g_step.side == 0 ? kClassCategory_Primary : kClassCategory_Secondary]
                                   : nullptr;
    const void* chosen = g_step.side == 0 ? s.primarySet : s.secondarySet;
    for (int i = 0; cat && i < eaSize(&cat->ppPowerSets); ++i) {
        const BasePowerSet* set = cat->ppPowerSets[i];
        const bool available = c && character_IsPowerSetAvailable(set, c);
        // An unavailable set with a nonzero iSpecializeAt gets no row at all; other unavailable
        // sets stay as disabled rows. Row numbers can therefore differ from category indices: if
        // set 2 is skipped, set 3 becomes row 2 but keeps id 3.
        if (!available && set->iSpecializeAt != 0) continue;
        PowerSetRow row{};
        row.entry.id = i;
        row.entry.name = set->pchDisplayName;
        row.entry.help = set->pchDisplayHelp;
        // A null definition is what marks the row disabled. It is also what gets stored as the
        // choice when the row is selected, while row.set still lets its powers be listed.
        row.entry.definition = available ? set : nullptr;
        row.set = set;
        if (chosen && chosen == set) g_step.selectedRow = int(g_step.setRows.size());
        g_step.setRows.push_back(row);
    }
    // A chosen row on the eighth line or later opens scrolled to it (held to the list's end).
    g_step.setScroll = 0;
    if (g_step.selectedRow >= 7)
        g_step.setScroll = std::clamp(-kPowerRowStep * float(g_step.selectedRow + 1),
                                      lowestScroll(int(g_step.setRows.size())), 0.0f);
}

// Records the row and nothing more. powerSetRowsFollowSelection, called right after it in
// powerMenu, turns the new selection into a choice and a power list.
void powerSetRowChoose(int row) {
    if (row >= 0 && row < int(g_step.setRows.size())) g_step.selectedRow = row;
}

void powerSetRowsFollowSelection() {
    CreationState& s = creation();
    const int row = g_step.selectedRow;
    const BasePowerSet* set = row >= 0 && row < int(g_step.setRows.size()) ? g_step.setRows[row].set : nullptr;
    // Keeps the steady state cheap and free of side effects: the choices below are written only
    // when the selected set differs from the one the power rows were built for.
    if (g_step.powersBuilt && set == g_step.powersBuiltFor) return;
    g_step.powerRows.clear();
    g_step.hoveredPower = -1;
    g_step.powerScroll = 0;
    g_step.powersBuilt = false;
    // With no selected row the power list is left empty and the creation state's sets are not
    // touched.
    if (!set) return;
    buildPowerRows(set);
    const void* definition = g_step.setRows[row].entry.definition;
    if (g_step.side == 1) {
        s.secondarySet = definition;
        g_step.secondaryAvailable = definition != nullptr;
    } else {
        s.primarySet = definition;
        // A newly picked primary invalidates the first power, which belonged to the old set. While
        // listsChanged is up the power rows differ merely because the lists were rebuilt, for
        // example on returning from the secondary side, so the first power is kept.
        if (!g_step.listsChanged) s.firstPower = nullptr;
    }
}

// A power can be taken when its set's row is enabled, its available level has been reached and its
// requirements hold. At character level 0 a power available at 0 passes and one available at 1
// does not. An empty requirement list passes without evaluation.
bool powerRowEnabled(int row) {
    if (row < 0 || row >= int(g_step.powerRows.size())) return false;
    const int setRow = g_step.selectedRow;
    if (setRow < 0 || setRow >= int(g_step.setRows.size()) || !g_step.setRows[setRow].entry.definition) return false;
    const BasePower* p = asPower(g_step.powerRows[row].entry.definition);
    const Character* c = character();
    if (!p || !c) return false;
    if (basePower_GetAvailable(p) > c->level) return false;
    if (eaSize(&p->ppchBuyRequires) > 0 && !chareval_Eval(p->pchSourceFile,
                                                          p->ppchBuyRequires, c))
        return false;
    return true;
}

void powerRowChoose(int row) {
    // The secondary side has no power choice: its first power is bought by applyPowerChoices.
    // Enabled state is checked again here, so callers need not do it.
    if (g_step.side != 0 || !powerRowEnabled(row)) return;
    creation().firstPower = g_step.powerRows[row].entry.definition;
}

void powerSideShow(int side) {
    // Raised only on a real change, so clicking the tab already shown closes the panel but does
    // not rebuild the lists.
    if (g_step.side != side) g_step.listsChanged = true;
    g_step.side = side;
    closeInfo();
}

// Hands the choices to the character in a fixed order: drop the old first power, settle the
// primary and buy into it, then settle the secondary. The applied fields let a repeated call with
// unchanged choices leave sets and powers as they are.
void applyPowerChoices() {
    CreationState& s = creation();
    Entity* e = entPlayerPtr();
    Character* c = e ? e->pchar : nullptr;
    const BasePower* first = asPower(s.firstPower);
    // The ownership test matters because powerSetRowsBuild may already have removed the old
    // primary set, and this power with it.
    if (c && g_step.appliedFirstPower && g_step.appliedFirstPower != first &&
        character_OwnsPower(c, g_step.appliedFirstPower))
        character_RemovePower(c, g_step.appliedFirstPower);
    if (asSet(s.primarySet) != g_step.appliedPrimary) g_step.primaryChangedSinceApplied = true;
    buyFirst(applyPowerSet(asSet(s.primarySet), &g_step.appliedPrimary, false), first);
    g_step.appliedFirstPower = first;
    // A changed primary removes and adds the secondary again, so the primary comes first.
    const BasePowerSet* secondary = asSet(s.secondarySet);
    // Say primary A became B while secondary S stayed. S equals appliedSecondary, so without force
    // it would remain ahead of B; forced, it is removed and added after B, and its first power is
    // bought again on the next line.
    PowerSet* owned = applyPowerSet(secondary, &g_step.appliedSecondary, g_step.primaryChangedSinceApplied);
    if (secondary && eaSize(&secondary->ppPowers) > 0) buyFirst(owned, secondary->ppPowers[0]);
    g_step.primaryChangedSinceApplied = false;
    // Runs after both sets are settled, since applyPowerSet removes the costume keys of a set it
    // replaces, and the weapon check follows once the keys are back.
    costume_AddKeysFromPowers(e, costume_KeySelector());
    costumeMenuValidateWeapons();
    closeInfo();
}

// Gives the information panel the level and class it should describe, with 0 and null standing in
// when there is no character.
void powerStepEnter() {
    const Character* c = character();
    VTR_CALL_HOOK(g_info, setLevel, c ? c->level : 0);
    VTR_CALL_HOOK(g_info, setClass, c ? c->characterClass : nullptr);
}

void powerMenu() {
    CreationState& s = creation();
    // Gives a control its brightness: 1 when its step is not in the redirect list, otherwise
    // between half and full, so a pulse of 0 gives 0.5 and a pulse of 1 gives 1.
    auto pulseOf = [](int order) {
        for (const RedirectEntry& r : redirectList())
            if (r.order == order) return 0.5f + 0.5f * redirectPulse(order);
        return 1.0f;
    };
    const float primaryPulse = pulseOf(kRedirectPrimary), secondaryPulse = pulseOf(kRedirectSecondary),
                powerPulse = pulseOf(kRedirectPower);
    // Leaving here skips the whole frame, including the reset of listsChanged at its end, so a
    // pending rebuild waits for the next full frame.
    if (drawCreationScreenBase(kNavNew)) return;
    // The information panel and its buttons.
    const BasePower* hoveredPower = g_step.hoveredPower >= 0 && g_step.hoveredPower < int(g_step.powerRows.size())
                                        ? asPower(g_step.powerRows[g_step.hoveredPower].entry.definition)
                                        : nullptr;
    // hoveredPower still holds the previous frame's result here, because the power list is drawn
    // further down. The panel receives no power until it has faded in fully.
    if (VTR_HOOK_INSTALLED(g_info, drawPanel) && g_step.infoFade > 0) g_info.drawPanel(512 - 462, 150, g_step.infoFade >= 1 ? hoveredPower : nullptr);
    if (g_step.infoOpen) {
        // With TIMESTEP at 1 the fade goes 0, 0.5, 1, so opening takes two frames. The drawing
        // above tests the value from before this step.
        g_step.infoFade = std::min(1.0f, g_step.infoFade + 0.5f * TIMESTEP);
        g_closeButton.pictures[0] = "icon_lt_closewindow_0";
        float cx = 512 + 18, cy = 169;
        pos(&cx, &cy);
        if (drawCircularButton(&g_closeButton, cx, cy, 10, 1, 0xFFFFFFFFu, 0, nullptr) == kCreatorClicked) closeInfo();
    } else {
        g_step.infoFade = std::max(0.0f, g_step.infoFade - 0.5f * TIMESTEP);
    }
    g_infoButton.pictures[0] = "icon_information_0";
    g_infoButton.help = "DetailedInfoText";
    float ix = 512 + 446, iy = 105;
    pos(&ix, &iy);
    if (drawCircularButton(&g_infoButton, ix, iy, 4, 1, 0xFFFFFFFFu, 0, nullptr) == kCreatorClicked)
        g_step.infoOpen = !g_step.infoOpen;
    // The side tabs.
    for (int side = 0; side < 2; ++side) {
        SelectionEntry& t = g_tabs[side];
        t.name = side ? "SecondaryPowerString" : "PrimaryPowerString";
        float tx = side ? 512 - 130.0f : 512 - 475.0f, ty = 77;
        pos(&tx, &ty);
        // The first power is picked on the primary side, so that tab takes the dimmer of the two
        // pulses and draws attention for either choice.
        const float pulse = side ? secondaryPulse : std::min(primaryPulse, powerPulse);
        if (drawSelectionTab(&t, g_step.side == side, tx, ty, 5, 345, 1, 0, pulse, 0) == kCreatorClicked)
            powerSideShow(side);
    }
    float fx = 512 - 475, fy = 129;
    pos(&fx, &fy);
    drawPowerTabFrame(fx, fy);
    // Rebuild on a class change or a side change.
    const CharacterClass* cls = chosenClass();
    // The side buttons under the lists switch sides after this point of the frame, and the
    // frame's end clears the changed flag: the side the rows show is checked as well.
    if (cls != g_step.builtForClass || g_step.listsChanged || g_step.side != g_step.builtForSide) {
        // Also needed when just the class differed: powerSetRowsFollowSelection reads the flag
        // later in this frame.
        g_step.listsChanged = true;
        powerSetRowsBuild();
    }
    g_step.builtForClass = cls;
    // The set list.
    int clicked = -1;
    bool scrolling = false;
    const int hoveredSet = drawList(
        512 - 410, 169, int(g_step.setRows.size()), &g_step.setScroll, g_step.side ? secondaryPulse : primaryPulse,
        &clicked, &scrolling, [](int i, float x, float y, float alpha) {
            PowerSetRow& row = g_step.setRows[i];
            const int flags = row.entry.definition ? 0 : kSelDisabled;
            const int r = drawSelectionTab(&row.entry, g_step.selectedRow == i, x, y, 5, 450, 1, flags, alpha, 0);
            if (r >= kCreatorHover && !row.entry.definition) {
                CBox box{x, y - 21, x + 450, y + 21};
                setCreationToolTip(&box, "IncompatiblePowersetText");
            }
            return r;
        });
    if (clicked >= 0) powerSetRowChoose(clicked);
    // Has to run between the two lists, so that a click on a set shows that set's powers in the
    // same frame.
    powerSetRowsFollowSelection();
    // The power list.
    clicked = -1;
    g_step.hoveredPower = drawList(
        512 + 61, 169, int(g_step.powerRows.size()), &g_step.powerScroll, g_step.side ? 1.0f : powerPulse, &clicked,
        &scrolling, [](int i, float x, float y, float alpha) {
            PowerRow& row = g_step.powerRows[i];
            row.disabled = !powerRowEnabled(i);
            // On the secondary side row 0 is always highlighted, as that power is granted with the
            // set. On the primary side the highlight follows the chosen first power.
            const bool selected = g_step.side == 1 ? i == 0 : row.entry.definition == creation().firstPower;
            return drawSelectionTab(&row.entry, selected, x, y, 5, 450, 1, row.disabled ? kSelDisabled : 0, alpha, 0);
        });
    if (clicked >= 0) powerRowChoose(clicked);
    // Both lists share the scrolling flag, so one loop serves either of them and falls silent in
    // the first frame in which no arrow is hovered.
    if (scrolling) creatorPlayOn("N_Scroll_Loop", kCreationSoundLoopOwner);
    else creatorSilenceChannel(kCreationSoundLoopOwner);
    // The description.
    float dx = 512, dy = 550;
    pos(&dx, &dy);
    drawDescriptionFrame(dx, dy, 4, 920, 150, kDescClosed, 0, 1, 0.5f, 1);
    // A hovered set wins over a hovered power. With nothing hovered, the prompt appears only while
    // the shown side still lacks a valid choice.
    if (hoveredSet >= 0) {
        const SelectionEntry& e = g_step.setRows[hoveredSet].entry;
        descriptionText(e.name, e.help, int(255 * e.fade));
    } else if (g_step.hoveredPower >= 0) {
        const SelectionEntry& e = g_step.powerRows[g_step.hoveredPower].entry;
        descriptionText(e.name, e.help, int(255 * e.fade));
    } else if (g_step.side == 0 && !s.primarySet) {
        descriptionText("PrimarySetSelectString", "PrimarySetDescString", 255);
    } else if (g_step.side == 1 && !(s.secondarySet && g_step.secondaryAvailable)) {
        descriptionText("SecondarySetSelectString", "SecondarySetDescString", 255);
    }
    if (drawNextBackButtons(0, 0, nullptr)) closeInfo();
    // Fills whatever is still unchosen with the first entry and moves on without input. The
    // primary set must be filled before the first power, which is taken from it.
    if (g_editNpc) {
        const PowerCategory* primary = cls ? cls->pcat[kClassCategory_Primary] : nullptr;
        const PowerCategory* secondaryCat = cls ? cls->pcat[kClassCategory_Secondary] : nullptr;
        if (!s.primarySet && primary && eaSize(&primary->ppPowerSets) > 0) s.primarySet = primary->ppPowerSets[0];
        if (!s.firstPower && s.primarySet && eaSize(&asSet(s.primarySet)->ppPowers) > 0)
            s.firstPower = asSet(s.primarySet)->ppPowers[0];
        if (!s.secondarySet && secondaryCat && eaSize(&secondaryCat->ppPowerSets) > 0) {
            s.secondarySet = secondaryCat->ppPowerSets[0];
            g_step.secondaryAvailable = true;
        }
        creationNextStep();
    } else if (!s.primarySet || !s.firstPower) {
        if (drawNextBackButtons(3, g_step.side == 0, "ChoosePrimaryString")) powerSideShow(0);
    } else if (s.secondarySet && g_step.secondaryAvailable) {
        if (drawNextBackButtons(1, 0, "NextString")) closeInfo();
    } else {
        if (drawNextBackButtons(3, g_step.side == 1, "ChooseSecondaryString")) powerSideShow(1);
    }
    g_step.listsChanged = false;
}

void powerStepInstall() {
    creationSetStepActions(kNavNew, MENU_POWER, nullptr, &powerStepEnter, &applyPowerChoices);
    creationSetResetStep(kResetPowers, &powerStepReset);
    menuSetHandler(MENU_POWER, &powerMenu);
}

// Clears this step's own state and text block. Unlike powerStepReset it leaves the character and
// the creation state alone, and the panel hooks stay installed.
void powerStepResetForTests() {
    g_step = PowerStepState{};
    freeDescription();
}
