// The costume screen. It draws and acts in one pass a frame; the selection it edits is the
// costume model's (the open flags of regions and geo sets live there too), the slide heights of
// its rows and panels are its own.
#include "charcreate/costumescreen.h"
#include "core/standin.h"
#include "charcreate/tailor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>

#include "anim/seqinst.h"
#include "app/cmdgamevars.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "character/character.h"
#include "character/classes.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/bodyscreen.h"
#include "charcreate/costumechoosers.h"
#include "charcreate/costumecolors.h"
#include "charcreate/costumeload.h"
#include "charcreate/costumesave.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumesets.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/previewcamera.h"
#include "charcreate/spritehelpers.h"
#include "charcreate/uiutilmenu.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/costumedev.h"
#include "costume/costumemenu.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entplayer.h"
#include "entity/entplayerfull.h"
#include "entity/entservices.h"
#include "graphics/atlas.h"
#include "system/error.h"
#include "system/timing.h"
#include "protocol/clientcmds.h"
#include "costume/costumetailor.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uicombobox.h"
#include "widgets/uiscrollselector.h"
#include "widgets/uiselectors.h"
#include "widgets/uimouse.h"
#include "widgets/uistdbutton.h"

namespace {

// The slide rates are in unscaled reference units and are multiplied by TIMESTEP, so the speed
// does not depend on the frame rate. A panel moving at 40 per tick covers 120 units in three
// ticks.
constexpr float kSlidePerTick = 40;
constexpr float kGeoSlidePerTick = 45;
// A change of list scale from 1 to 0.7 takes about ten ticks, so rows shrink smoothly when a
// region opens.
constexpr float kListScalePerTick = 0.03f;
constexpr float kFadePerTick = 0.5f;

// The heights in here are the animation's present positions, kept between frames. The open flags
// in the model say where they are heading, and each frame moves them one step closer. Drawing code
// compares the two, so a flag can already be closed while its height is still above zero.
CostumeScreenState g;
// An owned clone waiting for the next entry to the screen. costumeKeepForScreen fills it and
// costumeRestoreKept uses it up, so it is applied at most once.
Costume* g_kept = nullptr;
// The slid-out height of each geo set's choosers, keyed by the set's address. A set drawn for the
// first time gets an entry of 0 and so opens from closed.
std::unordered_map<const CostumeGeoSet*, float> g_geoSlide;
// Rows 0 to 6 are the regions and row 7, kOpenRegionCostumeSets, is the costume-set row.
SelectionEntry g_regionTabs[kCostumeRegionRows] = {};
// The slot is region times 8 plus the set's place in its bone set, so the fourth set of region 2
// uses slot 19.
SelectionEntry g_geoTabs[64] = {};
SelectionEntry g_colorTab{}, g_scaleTab{};
SelectionEntry g_resetButtons[kCostumeRegionRows] = {};
SelectionEntry g_scaleReset{};
SelectorStringList g_tailorChooser;
SelectionEntry g_buttons[5] = {};

template <typename T>
int countOf(T** list) {
    // eaSize wants the address of the list handle. Taking the list by value gives it a local one,
    // so callers can pass any expression.
    return eaSize(&list);
}

// Never passes the target: from 90 towards 100 at rate 40 gives 100, not 130. Callers rely on
// landing exactly on the target, since several of them compare a height with the full or closed
// value.
float toward(float value, float target, float rate) {
    return value < target ? std::min(target, value + rate) : std::max(target, value - rate);
}

// With a scroll selector fully open screenFade is 1 and the tabs behind it are drawn at half
// alpha.
float alphaOf() { return 1 - 0.5f * g.screenFade; }

void toScreen(float* x, float* y) { scaleToScreen(x, y, true); }

// The model hands out a const origin set, but stepping, opening and restoring write to the entries
// below it, hence the cast in one place.
CostumeOriginSet* origin() { return const_cast<CostumeOriginSet*>(costumeCurrentOrigin()); }

CostumeRegion* regionAt(int r) {
    CostumeOriginSet* o = origin();
    // The region count is capped as well as the list, so an eighth region of an origin set gives
    // null even though it exists. A negative index gives null too.
    return o && r >= 0 && r < countOf(o->regions) && r < kCostumeShownRegions ? o->regions[r] : nullptr;
}

bool regionShown(int r) {
    CostumeRegion* region = regionAt(r);
    // regionIsHidden reports a count through this pointer; only its answer matters here.
    int count = 0;
    return region && !regionIsHidden(region, &count);
}

bool costumeSetRowShown() { return !costumeUsableSets(costumeCurrentOrigin()).empty(); }

// The choices a chooser lists: shown texture choices (one per run of the same geometry for the
// geometry chooser, those of the current geometry for the texture chooser) and shown masks.
bool choiceShown(CostumeGeoSet* geo, int i) { return i >= 0 && i < countOf(geo->info) && !texChoiceIsHidden(geo, i, false); }

const char* geoOf(CostumeGeoSet* geo, int i) {
    // A missing index or a choice without geometry gives an empty string, so callers can compare
    // names without a null test. Choices without geometry therefore compare as the same geometry.
    return i >= 0 && i < countOf(geo->info) && geo->info[i]->geo ? geo->info[i]->geo : "";
}

// Moves *current to the next index that fits, in the given direction and wrapping round. The last
// index tried is the starting one, and when nothing fits *current is left as it was.
void stepWhere(CostumeGeoSet* geo, bool forward, int* current, int count, const std::function<bool(int)>& fits) {
    if (count <= 0) return;
    for (int n = 1; n <= count; ++n) {
        // The second modulo keeps a backward step in range: from 1, three back in a list of five
        // is -2, which becomes 3.
        const int i = ((*current + (forward ? n : -n)) % count + count) % count;
        if (fits(i)) {
            *current = i;
            return;
        }
    }
    (void)geo;
}

void regionBody(int r, int mode, float x, float* y, float scale);

// Draws one geo set's header and, below it, its choosers as far as they have slid out. y is the
// running cursor in unscaled-screen reference units and is moved past whatever height the row
// took, so the caller can place the next row.
void geoSetRow(CostumeGeoSet* geo, int mode, int index, float* y, float scale) {
    const float rowH = kCostumeRowHeight * scale;
    SelectionEntry& tab = g_geoTabs[index % 64];
    tab.name = geo->displayName;
    float x = 193, ty = *y + rowH / 2;
    toScreen(&x, &ty);
    // In the recolouring modes a row is picked as the target for colours; in the other modes the
    // same tab opens and closes the set.
    const bool selected = mode >= 2 ? costumeEditor().pickedGeoSet == geo : geo->isOpen != 0;
    const int flags = kSelTipLeft | (std::strlen(localizedPrintf(geo->displayName ? geo->displayName : "")) >= 15
                                         ? kSelSmallLabel
                                         : 0);
    if (drawSelectionTab(&tab, selected, x, ty, 5000, 306, std::min(1.0f, rowH / 56), flags, alphaOf(), 0) ==
        kCreatorClicked) {
        if (mode >= 2) {
            costumeEditor().pickedGeoSet = geo;
            // Linked colours would spread a change beyond the picked set. The skin slot, 4, is
            // left for slot 0 because the pick is about the part's own colours.
            costumeColors().colorsLinked = false;
            if (costumeColors().colorSlot == 4) costumeColors().colorSlot = 0;
        } else {
            costumeToggleGeoSet(geo);
        }
    }
    *y += rowH;
    // The header is taken off, leaving only the chooser rows. The count is read after the click
    // was handled, so a set opened this frame starts sliding at once.
    const int rows = costumeGeoSetChoiceRows(geo) - 1;
    float& slide = g_geoSlide[geo];
    slide = toward(slide, geo->isOpen ? float(rows) * kCostumeRowHeight : 0, kGeoSlidePerTick * TIMESTEP);
    if (!geo->isOpen || rows <= 0) {
        *y += slide * scale;
        return;
    }
    // Rounded, so a chooser appears once half of its row has slid out: at 1.5 rows two choosers
    // are drawn, at 1.4 only one.
    int shownRows = int(slide / kCostumeRowHeight + 0.5f);
    float cy = *y + rowH / 2;
    // The choosers by kind: their lists open through the widgets' selectors.
    auto chooser = [&](int kind) {
        // Each call uses up one of the rows available, and the cursor moves only for choosers that
        // were drawn. The choosers therefore appear from the top down while the set slides open.
        if (shownRows-- <= 0) return;
        // The selectors take reference units.
        costumeGeoSetChooser(geo, kind, 193 + 153, cy, scale, 306);
        cy += rowH;
    };
    // Which choosers are drawn here must agree with costumeGeoSetChoiceRows, which reserves the
    // height. A set with faces gets the face chooser alone, type 0 gets one texture chooser, and
    // another type gets geometry and variant. The mask chooser comes last where the set has masks.
    if (countOf(geo->faces) > 0) {
        if (shownRows-- > 0) {
            costumeFaceChooser(geo, 193 + 153, cy, scale, 306);
        }
    } else if (geo->type == 0) {
        chooser(SS_PART_TEXTURE);
        if (countOf(geo->mask) > 0) chooser(SS_PART_MASK);
    } else {
        chooser(SS_PART_GEOMETRY);
        // A texture made hidden by the new geometry steps on to a shown one.
        if (!choiceShown(geo, geo->currentInfo)) costumeStepTexture(geo, true);
        chooser(SS_PART_VARIANT);
        // Tested again after the variant chooser has run. If the choice is still hidden, the log
        // names the bone set, geo set and choice before another step is tried.
        if (!choiceShown(geo, geo->currentInfo)) {
            CostumeTexSet* now = costumeCurrentTexChoice(geo);
            CostumeBoneSet* bone = geo->boneSet;
            Errorf("Reverting %s->%s->%s", bone && bone->name ? bone->name : "", geo->displayName ? geo->displayName : "",
                   now && now->displayName ? now->displayName : "");
            costumeStepTexture(geo, true);
        }
        if (countOf(geo->mask) > 0) chooser(SS_PART_MASK);
    }
    *y += slide * scale;
}

void regionBody(int r, int mode, float x, float* y, float scale) {
    CostumeRegion* region = regionAt(r);
    if (!region) return;
    (void)x;
    // Works out the open height, moves the stored height towards it, and then draws rows only
    // until that height is used up. A closing region keeps drawing while it shrinks.
    const bool open = costumeEditor().openRegion == r;
    float full = 0;
    if (open) {
        // A region with a single bone set has nothing to choose, so neither the height nor the
        // drawing below includes a chooser row for it.
        if (countOf(region->boneSets) > 1) full += kCostumeRowHeight;
        if (CostumeBoneSet* bone = costumeCurrentBoneSet(region))
            for (int i = 0; i < countOf(bone->geo); ++i)
                if (!geoSetIsHidden(bone->geo[i])) full += kCostumeRowHeight * float(costumeGeoSetChoiceRows(bone->geo[i]));
    }
    // Stored unscaled and multiplied by the list scale only when drawn, so a change of scale does
    // not disturb the slide.
    float& expand = g.regionExpand[r];
    expand = std::min(toward(expand, open ? full : 0, kSlidePerTick * TIMESTEP), std::max(full, expand));
    // A region that is fully closed takes no space and leaves the cursor where its header put it.
    if (!open && expand <= 0) return;
    g.regionAlpha[r] = full > 0 ? 1 - expand / full : 0;
    // A row is started only while the cursor is above this edge, so a partly open region shows its
    // first rows and adds the others as it grows.
    const float bottom = *y + expand * scale;
    if (countOf(region->boneSets) > 1 && *y < bottom) {
        // Another bone set changes the costume's parts, so the avatar is brought up to date in the
        // same frame.
        if (costumeBoneSetChooser(region, 193 + 153, *y + kCostumeRowHeight * scale / 2, scale, 306))
            if (Entity* e = costumeEditEntity()) costume_Apply(e);
        *y += kCostumeRowHeight * scale;
    }
    // Read again here, because the chooser just above may have switched the region to another bone
    // set.
    if (CostumeBoneSet* bone = costumeCurrentBoneSet(region)) {
        for (int i = 0; i < countOf(bone->geo) && *y < bottom; ++i) {
            CostumeGeoSet* geo = bone->geo[i];
            if (geoSetIsHidden(geo)) {
                // Closed while hidden, so that the set does not come back already open when the
                // rule that hides it no longer applies.
                geo->isOpen = 0;
                continue;
            }
            // The recolouring modes list a set only if the bit for its part index is set in the
            // last computed mask: index 5 tests bit 5, value 32. A negative index is tested as 0.
            if (mode >= 2 && !((costumeLastTransparentPartMask() >> std::max(0, geo->index)) & 1u)) continue;
            if (mode == kCostumeModeTailor && tailorSessionActive())
                tailorPartCostLabel(costumeEditEntity(), geo, 300, *y + kCostumeRowHeight * scale / 2 + 5);
            geoSetRow(geo, mode, r * 8 + i, y, scale);
        }
    }
    *y = bottom;
}

bool veraviriLook() {
    const CostumeEditorState& s = costumeEditor();
    // The body step's choices are enough by themselves. Otherwise the entity's class decides, and
    // only while its first costume, slot 0, is worn; another slot gets the ordinary icons.
    if (s.veraviriSoldier || s.veraviriWidow) return true;
    Entity* e = costumeEditEntity();
    if (!e || !e->pl || e->pl->curCostume != 0 || !e->pchar || !e->pchar->characterClass) return false;
    const char** words = e->pchar->characterClass->ppchSpecialRestrictions;
    for (int i = 0; i < eaSize(&words); ++i)
        if (words[i] && (std::strcmp(words[i], "VeraviriSoldier") == 0 || std::strcmp(words[i], "VeraviriWidow") == 0))
            return true;
    return false;
}

const char* regionIcon(int r, bool selected, char* out, int size) {
    static const char* const kIcons[8] = {"icon_costume_head",      "icon_costume_upperbody", "icon_costume_lowerbody",
                                          "icon_costume_weapons",   "icon_costume_shields",   "icon_costume_bakdetails",
                                          "icon_costume_auras",     "icon_costume_sets"};
    static const char* const kVeraviri[3] = {"icon_costume_sets", "icon_costume_weapons", "icon_costume_auras"};
    // Only the first three regions change their icon. Region 1 when selected gives
    // icon_costume_weapons_1 with this look and icon_costume_upperbody_1 without it. The clamp
    // keeps an index outside the table on its first or last icon.
    const char* base = r < 3 && veraviriLook() ? kVeraviri[r] : kIcons[std::clamp(r, 0, 7)];
    std::snprintf(out, size_t(size), "%s_%d", base, selected ? 1 : 0);
    return out;
}

void bottomButton(int i, const char* label, const char* icon, float x, float y, bool disabled,
                  const std::function<void()>& act) {
    SelectionEntry& b = g_buttons[i];
    b.name = label;
    b.help = label;
    b.pictures[0] = icon;
    toScreen(&x, &y);
    const uint32_t mask = disabled ? 0xFFFFFF55u : 0xFFFFFFFFu;
    // The button is drawn whether or not it is disabled; a disabled one shows at reduced alpha and
    // its click does not reach act.
    if (drawCircularButton(&b, x, y, 5000, 1, mask, kCircleBase, nullptr) == kCreatorClicked && !disabled) act();
}

void previewPoseFrame(Entity* e) {
    // A current part takes precedence over the other poses. If that part has no bits,
    // costumePartPose changes nothing and the avatar keeps the pose it already had.
    if (costumeMenuGetCurrentPart(0)) {
        costumePartPose(e);
        return;
    }
    if (!g_editNpc) {
        previewStandingPose(e);
        return;
    }
    ComboBox* combo = menuAnimationCombo();
    const int before = combo->current;
    if (combo->type) comboboxDisplay(combo);
    // A change in the combo box since the line before it was drawn restarts the one-time flag that
    // previewPose receives by address.
    if (combo->current != before) g.animationOnce = true;
    previewPose(e, combo->current, &g.animationOnce);
}

// Supplied by the critter editor through costumeSetCritterHooks: stepBar gives the bar that
// costumeMenu draws, and editId tells one critter edit from the next.
CostumeCritterHooks g_critter;

// The costume step's row in the critter editor's step bar; -1 without a bar.
int critterCostumeStep(const CreationNavBar* bar) {
    // The bar is tested in the loop's condition, so a null bar falls through to -1.
    for (int i = 0; bar && i < int(bar->steps.size()); ++i)
        if (bar->steps[i].menu == MENU_COSTUME) return i;
    return -1;
}

// A text that acts as a button, centred on (x, y) in reference units; true when clicked.
bool textButton(const char* text, float x, float y, uint32_t hoverTop, uint32_t hoverBottom, uint32_t top,
                uint32_t bottom) {
    toScreen(&x, &y);
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    // The clickable box is measured from the text at its present screen scale, so it follows both
    // the language and the window size. A text 100 wide at x 512 gets a box from 462 to 562.
    const float w = uiTextWidth(kUiFontDefault, sx, text), h = uiTextHeight(kUiFontDefault, sy);
    const CBox box = {x - w / 2, y - h / 2, x + w / 2, y + h / 2};
    const bool over = mouseCollision(&box);
    uiTextPrint(kUiFontDefault, x, y, 5000, sx, sy, kUiPrintCentre, over ? hoverTop : top, over ? hoverBottom : bottom,
                text);
    return mouseClickHit(&box, kMouseButtonLeft);
}

// The NPC editing pieces: the NPC's name and the four stepping buttons (the outer two step
// every frame while held, the inner two once a click).
void npcStepping() {
    float nx = 512, ny = 20;
    toScreen(&nx, &ny);
    const char* name = npcCostume_Name(npcCostume_Index());
    uiTextPrint(kUiFontTitle12, nx, ny, 5000, 1, 1, kUiPrintCentre, 0xFFFFFFFFu, 0xFFFFFFFFu, name ? name : "");
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    static const struct {
        const char* label;
        float x;
        bool forward, held;
    } kButtons[] = {{"<<", 790, false, true}, {"<|", 850, false, false}, {"|>", 910, true, false}, {">>", 970, true, true}};
    for (const auto& b : kButtons) {
        float bx = b.x, by = 740;
        toScreen(&bx, &by);
        const int result = drawStdButton(bx, by, 5000, 50 * sx, 30 * sy, 0x3366CCFFu, b.label, 1, 0);
        // The outer buttons act on a click and on each frame they are held; for the inner ones a
        // held result is ignored.
        if (result == kStdButtonClicked || (b.held && result == kStdButtonHeld)) npcCostume_Cycle(b.forward);
    }
}

}  // namespace

CostumeScreenState& costumeScreenState() { return g; }

void costumeSetCritterHooks(const CostumeCritterHooks& hooks) { g_critter = hooks; }
const CostumeCritterHooks& costumeCritterHooks() { return g_critter; }

// The height of a set in rows, its header included. An open set of type 0 without masks counts 2,
// and one of another type with masks counts 4. geoSetRow, regionBody and costumeListHeight all
// build on this number, so a new chooser has to be counted here as well as drawn.
int costumeGeoSetChoiceRows(const CostumeGeoSet* geo) {
    if (!geo) return 0;
    if (!geo->isOpen) return 1;
    if (eaSize(&geo->faces) > 0) return 2;
    return 1 + 1 + (eaSize(&geo->mask) > 0 ? 1 : 0) + (geo->type != 0 ? 1 : 0);
}

// Measures the layout at scale 1 from the open flags, not from the sliding heights. The list scale
// thus heads straight for the value the finished layout needs instead of chasing the animation.
float costumeListHeight() {
    float total = costumeSetRowShown() ? kCostumeRowHeight : 0;
    for (int r = 0; r < kCostumeShownRegions; ++r) {
        if (!regionShown(r)) continue;
        total += kCostumeRowHeight;
        if (costumeEditor().openRegion != r) continue;
        CostumeRegion* region = regionAt(r);
        if (countOf(region->boneSets) > 1) total += kCostumeRowHeight;
        if (CostumeBoneSet* bone = costumeCurrentBoneSet(region))
            for (int i = 0; i < countOf(bone->geo); ++i)
                if (!geoSetIsHidden(bone->geo[i]))
                    total += kCostumeRowHeight * float(costumeGeoSetChoiceRows(bone->geo[i]));
    }
    return total;
}

float costumeListTargetScale() {
    if (g_editNpc) return 1;
    const float total = costumeListHeight();
    // A list twice as high as kCostumeListHeight gets scale 0.5. A list that fits is never
    // enlarged, and an empty one avoids the division.
    return total > 0 ? std::min(1.0f, kCostumeListHeight / total) : 1;
}

void costumeToggleRegion(int r) {
    // One index holds the open region, so opening one closes whichever was open; -1 means none.
    // The sound plays only on opening.
    int& open = costumeEditor().openRegion;
    if (open == r) {
        open = -1;
        return;
    }
    open = r;
    creatorPlayOn("N_MenuExpand", kCreationSoundLoopOwner);
}

void costumeToggleGeoSet(CostumeGeoSet* geo) {
    if (!geo) return;
    if (geo->isOpen) {
        geo->isOpen = 0;
        return;
    }
    // At most one set of a bone set is left open: the siblings are closed before this one opens. A
    // set without a bone set has no siblings to close.
    if (CostumeBoneSet* bone = geo->boneSet)
        for (int i = 0; i < countOf(bone->geo); ++i) bone->geo[i]->isOpen = 0;
    geo->isOpen = 1;
}

void costumeStepCombined(CostumeGeoSet* geo, bool forward) {
    // Steps through all shown choices whatever their geometry, unlike the two functions below,
    // which split that step into geometry and texture.
    stepWhere(geo, forward, &geo->currentInfo, countOf(geo->info), [geo](int i) { return choiceShown(geo, i); });
    tailorSelectStartChoice(geo, 2);
}

// Relies on choices of one geometry standing next to each other. With geometries A A B B C,
// forward from index 1 gives 2, and backward from 4 also gives 2, because only the first shown
// entry of a run is accepted. With a single geometry nothing fits and the choice stays.
void costumeStepGeometry(CostumeGeoSet* geo, bool forward) {
    const int n = countOf(geo->info);
    if (n <= 0) return;
    const std::string now = geoOf(geo, geo->currentInfo);
    // The first shown choice of the next run of another geometry.
    stepWhere(geo, forward, &geo->currentInfo, n, [geo, &now, n](int i) {
        if (!choiceShown(geo, i) || now == geoOf(geo, i)) return false;
        // The entry before index 0 is the last one. If the entry before is hidden, this one counts
        // as the start of its run, so a run whose first choice is hidden can still be reached.
        const int before = (i - 1 + n) % n;
        return !choiceShown(geo, before) || std::strcmp(geoOf(geo, before), geoOf(geo, i)) != 0;
    });
    tailorSelectStartChoice(geo, 1);
}

void costumeStepTexture(CostumeGeoSet* geo, bool forward) {
    // Only shown choices with the same geometry name fit, so the shape stays and just the texture
    // changes. geoSetRow also uses this to leave a choice that has become hidden.
    const std::string now = geoOf(geo, geo->currentInfo);
    stepWhere(geo, forward, &geo->currentInfo, countOf(geo->info),
              [geo, &now](int i) { return choiceShown(geo, i) && now == geoOf(geo, i); });
    tailorSelectStartChoice(geo, 2);
}

void costumeStepMask(CostumeGeoSet* geo, bool forward) {
    // A negative currentMask counts as 0. A forward step from -1 therefore tries mask 1 first, and
    // if no mask is shown 0 is stored.
    int current = std::max(0, geo->currentMask);
    stepWhere(geo, forward, &current, countOf(geo->mask), [geo](int i) { return !maskIsHidden(geo, i); });
    geo->currentMask = current;
    tailorSelectStartChoice(geo, 3);
}

// Draws the tab and reports the click; opening or closing is left to the caller. With endsAtX the
// given x is the tab's right end, as the side panel needs.
bool costumeRegionHeader(const char* label, SelectionEntry* tab, float x, float y, float rowHeight, bool selected,
                         bool endsAtX) {
    tab->name = label;
    toScreen(&x, &y);
    const char* shown = localizedPrintf(label ? label : "");
    // The length is taken from the localised text, so the smaller label depends on the language in
    // use.
    const int flags = (endsAtX ? kSelRightEnd : kSelTipLeft) | (std::strlen(shown) >= 15 ? kSelSmallLabel : 0);
    return drawSelectionTab(tab, selected, x, y, 5000, 306, std::min(1.0f, rowHeight / 56), flags, alphaOf(), 0) ==
           kCreatorClicked;
}

void costumeSetSelector(int mode) {
    const float target = costumeListTargetScale();
    // NPC editing jumps to full scale; otherwise the scale eases towards the target, which moves
    // whenever a region or set opens.
    g.listScale = g_editNpc ? 1 : toward(g.listScale, target, kListScalePerTick * TIMESTEP);
    const float scale = g.listScale;
    const float rowH = kCostumeRowHeight * scale;
    // The running cursor in reference units. Each row moves it on, and it becomes a screen
    // position only where something is drawn.
    float y = 100;
    // One buffer is reused for every header, so the picture is set just before its own tab is
    // drawn.
    char icon[64];
    if (costumeSetRowShown()) {
        SelectionEntry& tab = g_regionTabs[kOpenRegionCostumeSets];
        tab.pictures[0] = regionIcon(7, costumeEditor().openRegion == 7, icon, sizeof icon);
        if (costumeRegionHeader("CostumeSets", &tab, 50, y + 25 * scale, rowH, costumeEditor().openRegion == 7, false))
            costumeEditor().openRegion = costumeEditor().openRegion == 7 ? -1 : 7;
        y += rowH;
        float& expand = g.regionExpand[7];
        expand = toward(expand, costumeEditor().openRegion == 7 ? kCostumeRowHeight : 0, kSlidePerTick * TIMESTEP);
        // The chooser waits until its row is at least half open, the same threshold that the
        // rounding in geoSetRow gives.
        if (expand >= kCostumeRowHeight / 2) {
            costumeSetChooserRow(costumeCurrentOrigin(), 193 + 153, y + rowH / 2, scale, 306);
        }
        y += expand * scale;
    }
    for (int r = 0; r < kCostumeShownRegions; ++r) {
        if (!regionShown(r)) continue;
        CostumeRegion* region = regionAt(r);
        if (mode >= 2) {
            CostumeBoneSet* bone = costumeCurrentBoneSet(region);
            bool any = false;
            for (int i = 0; bone && i < countOf(bone->geo); ++i) any = any || !geoSetIsHidden(bone->geo[i]);
            // In the recolouring modes a region whose current bone set has no shown geo set is
            // left out, header included.
            if (!any) continue;
        }
        // Kept because regionBody moves y before the header and its cost label are drawn.
        const float headerY = y + rowH / 2;
        if (mode == kCostumeModeTailor && tailorSessionActive()) {
            SelectionEntry& reset = g_resetButtons[r];
            reset.name = reset.help = "ResetString";
            reset.pictures[0] = "icon_reset_0";
            float bx = 28, by = headerY;
            toScreen(&bx, &by);
            if (drawCircularButton(&reset, bx, by, 5001, 0.6f * scale, 0xFFFFFFFFu, kCircleBase, nullptr) ==
                kCreatorClicked)
                tailorRestoreRegion(origin(), region);
        }
        y += rowH;
        regionBody(r, mode, 50, &y, scale);
        SelectionEntry& tab = g_regionTabs[r];
        const bool open = costumeEditor().openRegion == r;
        tab.pictures[0] = regionIcon(r, open, icon, sizeof icon);
        // The toggle comes after this region's body was drawn, so its own slide starts on the next
        // frame.
        if (costumeRegionHeader(region->displayName, &tab, 50, headerY, rowH, open, false)) costumeToggleRegion(r);
        if (mode == kCostumeModeTailor && tailorSessionActive())
            tailorRegionCostLabel(costumeEditEntity(), region->name, 300, headerY + 5);
    }
}

void costumeScalePanel(float x, float y) {
    // The panel's open fraction. Frames, slider spacing and the lower half's position are all
    // multiplied by it, so the panel folds up as one piece.
    const float f = g.scalePanelHeight / kCostumePanelHeight;
    float fx = x, fy = y;
    toScreen(&fx, &fy);
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    drawDescriptionFrame(fx, fy, 5, 320 * sx, 190 * f * sy, 0, 0, 1, 0.5f, 0);
    float tx = x + 160, ty = y + 24;
    toScreen(&tx, &ty);
    uiTextPrint(kUiFontTitle12, tx + 2, ty + 2, 5001, 1, 1, 0, 0x00000099u, 0x00000099u, localizedPrintf("Face"));
    uiTextPrint(kUiFontTitle12, tx, ty, 5001, 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, localizedPrintf("Face"));
    static SelectionEntry randomFace{};
    randomFace.name = randomFace.help = "randomFaceButton";
    randomFace.pictures[0] = "icon_costume_random";
    float bx = x + 300, by = y + 20;
    toScreen(&bx, &by);
    if (drawCircularButton(&randomFace, bx, by, 5002, 0.6f, 0xFFFFFFFFu, kCircleBase, nullptr) == kCreatorClicked)
        costumeRandomFace();
    const char* columns[3] = {"WidthString", "HeightString", "DepthString"};
    const float cx[3] = {162, 212, 270};
    for (int i = 0; i < 3; ++i) {
        float lx = x + cx[i], ly = y + 40;
        toScreen(&lx, &ly);
        uiTextPrint(kUiFontDefault, lx, ly, 5001, 0.8f, 0.8f, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, localizedPrintf(columns[i]));
    }
    // Below half height the sliders would crowd together, so they are left out. Fully open they
    // stand 18.75 apart, and the seventh sits at y + 167.5, inside the 190 high frame.
    if (f > 0.5f)
        for (int feature = 0; feature < 7; ++feature) faceSlider(feature, x, y + 55 + 18.75f * f * float(feature), 5001);
    // The face frame is 190 high and the body frame begins at 200, both times the fraction, which
    // keeps a gap between them.
    const float bodyY = y + 200 * f;
    float bfx = x, bfy = bodyY;
    toScreen(&bfx, &bfy);
    drawDescriptionFrame(bfx, bfy, 5, 320 * sx, 175 * f * sy, 0, 0, 1, 0.5f, 0);
    float btx = x + 160, bty = bodyY + 24;
    toScreen(&btx, &bty);
    uiTextPrint(kUiFontTitle12, btx, bty, 5001, 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, localizedPrintf("Body"));
    if (f > 0.5f) bodySliders(x + 20, bodyY + 40, 5001, 0.8f, 280, 175 * f);
    Entity* e = costumeEditEntity();
    if (e && e->seq && e->costume) costume_Apply(e);  // the skeleton takes the costume's scales
}

namespace {

// Any scale after the overall one more than 0.001 from the slot's saved costume.
bool scalesChanged(const Entity* e, const Costume* c) {
    if (!e || !e->pl || !c) return false;
    const int slot = e->pl->curCostume;
    const Costume* saved = slot >= 0 && slot < kEntCostumeSlots ? e->pl->costumes[slot] : nullptr;
    // When the edited costume is the saved object itself there is nothing to compare, so it counts
    // as unchanged.
    if (!saved || saved == c) return false;
    for (int i = 1; i < kCostumeScaleCount; ++i)
        if (std::fabs(c->scales[i] - saved->scales[i]) > 0.001f) return true;
    return false;
}

// The tailor's chooser: the normal panel gives way to the alternate one while a supergroup row
// is the target; the worn costume changes at the alternate panel's closed edge.
void tailorChooserFrame(float rate) {
    TailorSession& s = tailorSession();
    const float altBefore = g.altPanelHeight;
    // One panel has to close completely before the other starts to open, so the two are never both
    // on show while the target changes.
    if (g.tailorTarget != 0) {
        g.normalPanelHeight = toward(g.normalPanelHeight, 0, rate);
        if (g.normalPanelHeight <= 0) g.altPanelHeight = toward(g.altPanelHeight, kCostumePanelHeight, rate);
    } else {
        g.altPanelHeight = toward(g.altPanelHeight, 0, rate);
        if (g.altPanelHeight <= 0) g.normalPanelHeight = toward(g.normalPanelHeight, kCostumePanelHeight, rate);
    }
    // True on the frame the alternate panel leaves zero or reaches it. Going to a supergroup row,
    // that is the first step up, for example 0 to 40; going back, it is the last step down to 0.
    // In both cases the normal panel is closed, so the costume changes out of sight of either
    // panel.
    if ((altBefore <= 0) != (g.altPanelHeight <= 0) && g.tailorPending) {
        tailorSgModeSwitch();
        Entity* e = costumeEditEntity();
        // s is a reference, so sgRow is read after the switch has been made.
        if (s.sgRow != 0 && e && e->pl) uiNet_sendHideEmblemUpdate(e->pl->hideEmblem != 0);
        g.tailorPending = false;
    }
    g.altPanelOpen = g.altPanelHeight > 0;
    g.altFraction = g.altPanelHeight / kCostumePanelHeight;
}

void tailorChooserBar() {
    const float fraction = tailorSession().sgRow != 0
                               ? 1
                               : std::max(g.colorPanelHeight, g.normalPanelHeight) / kCostumePanelHeight;
    // The exact comparison works because toward() lands on the full height itself. While a panel
    // is still moving the chooser is not drawn.
    if (!g.colorPanelOpen || fraction != 1) return;
    const char* labels[2] = {};
    const int n = costumeTailorChoices(labels);
    g_tailorChooser.strings.assign(labels, labels + n);
    g_tailorChooser.current = std::clamp(g.tailorIndex, 0, std::max(0, n - 1));
    const SelectorOwnerFrame f = selectorOwnerFrame(&g_tailorChooser, SS_STRING_LIST,
                                                    labels[g_tailorChooser.current], 981, 95, 5000, 1, 80, n <= 1,
                                                    false);
    int index = g_tailorChooser.current;
    if (f.chose) index = f.value;
    else if (f.bar == kBarPrevious || f.bar == kBarNext) index = (index + (f.bar == kBarNext ? 1 : n - 1)) % n;
    // Row 0 is the personal costume. A supergroup session does not list it, so its first label
    // stands for row 1. If the choice is refused the old index stays and the old label is shown
    // again.
    if (index != g_tailorChooser.current && costumeTailorChoose(index + (g.tailorSupergroup ? 1 : 0)))
        g.tailorIndex = index;
}

}  // namespace

// Puts the panels straight into their end positions, without a slide, and drops any pending change
// and lock from an earlier session.
void costumeSidePanelTailorStart(bool supergroup) {
    g.colorPanelOpen = true;
    g.tailorPending = false;
    g.tailorSupergroup = supergroup;
    g.tailorIndex = 0;
    g.tailorLockUntil = 0;
    const Costume* c = costumeEditCostume();
    // Shifted by one because target 0 means the personal costume: colour set 0 is row 1.
    g.tailorTarget = supergroup && c ? c->sgColorSet + 1 : 0;
    g.altPanelHeight = supergroup ? kCostumePanelHeight : 0;
    g.normalPanelHeight = supergroup ? 0 : kCostumePanelHeight;
    g.altPanelOpen = supergroup;
    g.altFraction = supergroup ? 1 : 0;
}

// The caller must provide room for two labels. Only as many as the returned count are written.
int costumeTailorChoices(const char* out[2]) {
    if (g.tailorSupergroup) {
        out[0] = "SuperGroupStr";
        return 1;
    }
    out[0] = "CostumeStr";
    const Entity* e = costumeEditEntity();
    if (!e || e->supergroupId == 0) return 1;
    out[1] = "SuperGroupStr";
    return 2;
}

// Records the wish and starts the slide; tailorChooserFrame makes the actual change when the
// panels swap.
bool costumeTailorChoose(int value) {
    TailorSession& s = tailorSession();
    const uint32_t now = timerServerSecondsSince2000();
    // Refused during the lock or when the row is already worn. A choice at second 100 locks until
    // 103, and at 103 the next one is accepted.
    if (now < g.tailorLockUntil || value == s.sgRow) return false;
    s.sgPending = value;
    g.tailorTarget = value;
    g.tailorPending = true;
    g.tailorLockUntil = now + 3;
    return true;
}

bool costumePartPose(Entity* e) {
    const CostumeGeoSet* current = costumeMenuGetCurrentPart(0);
    if (!current) return false;
    // A zoomed part uses its zoom bits. The false return, for no part or no bits, means that the
    // pose was not touched.
    const char** bits = previewCamera().zoomedIn ? current->zoomBits : current->animBits;
    if (eaSize(&bits) <= 0) return false;
    previewSetBits(e, bits);
    return true;
}

void costumeSidePanel(int mode) {
    const float R = 1024;
    const float rate = kSlidePerTick * TIMESTEP;
    const bool tailor = mode == kCostumeModeTailor && tailorSessionActive();
    if (tailor) {
        // Has to run before the colour and scale heights are moved, because both are capped below
        // by the normal panel's height that it sets.
        tailorChooserFrame(rate);
    } else {
        g.normalPanelHeight = toward(g.normalPanelHeight, kCostumePanelHeight, rate);
        // The other modes have no alternate panel, so anything left from a tailor visit is cleared
        // here.
        g.altPanelHeight = 0;
        g.altPanelOpen = false;
        g.altFraction = 0;
        g.tailorTarget = 0;
    }
    // The two heights have opposite targets, so the colour panel closes while the scale panel
    // opens.
    g.colorPanelHeight = toward(g.colorPanelHeight, g.colorPanelOpen ? kCostumePanelHeight : 0, rate);
    g.scalePanelHeight = toward(g.scalePanelHeight, g.colorPanelOpen ? 0 : kCostumePanelHeight, rate);
    g.colorPanelHeight = std::min(g.colorPanelHeight, g.normalPanelHeight);
    g.scalePanelHeight = std::min(g.scalePanelHeight, g.normalPanelHeight);
    g_colorTab.pictures[0] = g.colorPanelOpen ? "icon_costume_colors_1" : "icon_costume_colors_0";
    float hx = R - 20, hy = 125;
    toScreen(&hx, &hy);
    if (drawSelectionTab(&g_colorTab, g.colorPanelOpen, hx, hy, 5000, 306, 0.892857f, kSelRightEnd, alphaOf(), 0) ==
            kCreatorClicked &&
        !g.colorPanelOpen) {
        g.colorPanelOpen = true;
        creatorPlayOn("N_MenuExpand", kCreationSoundLoopOwner);
    }
    float f = g.colorPanelHeight / kCostumePanelHeight;
    // Treating the last twentieth as fully open settles the layout early, and below 0.05 the panel
    // is not drawn at all.
    if (f > 0.95f) f = 1;
    if (f > 0.05f) costumeColorPanel(mode, R - 334, 150, f);
    float lx = R - 299, ly = g.colorPanelHeight + 160;
    toScreen(&lx, &ly);
    if (costumeLinkButton(lx, ly, 5000, 0.6f)) costumeToggleLinked();
    float tx = R - 274, ty = g.colorPanelHeight + 165;
    toScreen(&tx, &ty);
    uiTextPrint(kUiFontDefault, tx, ty, 5000, 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu,
                localizedPrintf(costumeColors().colorsLinked ? "LinkCostumeColorsString" : "UnlinkCostumeColorsString"));
    Entity* e = costumeEditEntity();
    // Linked colours are spread before costume_Apply, so a colour changed this frame reaches the
    // avatar in the same frame.
    if (costumeColors().colorsLinked) costumeApplyLinkedColors(e);
    if (e) costume_Apply(e);
    // Everything below the colour panel hangs from this line: 150 when it is closed, and the
    // panel's height plus 180 when it is fully open.
    const float y1 = g.colorPanelHeight + 150 + 30 * f;
    if (tailor) tailorChooserBar();
    // A visit that changed the body type keeps its proportions: no scale controls.
    const bool bodyLocked = tailor && creation().bodyEditMode == kBodyEditBodyChanged;
    if (tailor && !bodyLocked && !g.altPanelOpen && g.normalPanelHeight >= kCostumePanelHeight) {
        const bool changed = scalesChanged(e, costumeEditCostume());
        // A changed set of scales is priced at twice the Upper Body region's cost, and an
        // unchanged one at 0. This is the figure for the label only; nothing is charged here.
        const int cost = changed ? 2 * costume_RegionTailorCost(e, "Upper Body") : 0;
        const uint32_t colour = changed ? 0xFF0000FFu : 0xFFFFFFFFu;
        float cx = R - 84, cy = y1 + 24;
        toScreen(&cx, &cy);
        uiTextPrint(kUiFontDefault, cx, cy, 5001, 0.8f, 0.8f, 0, colour, colour, ("(+" + std::to_string(cost) + ")").c_str());
        g_scaleReset.name = g_scaleReset.help = "ResetString";
        g_scaleReset.pictures[0] = "icon_reset_0";
        // With the colour panel open the button is at 760, otherwise at 730.
        float bx = R - 264 - 30 * (g.colorPanelOpen ? 0.0f : 1.0f), by = y1 + 25;
        toScreen(&bx, &by);
        // The button fades with the scale panel: half open gives alpha 127.
        const uint32_t alpha = uint32_t(255 * std::clamp(g.scalePanelHeight / kCostumePanelHeight, 0.0f, 1.0f));
        if (drawCircularButton(&g_scaleReset, bx, by, 5001, 0.9f, 0xFFFFFF00u | alpha, kCircleBase, nullptr) ==
            kCreatorClicked)
            costumeResetScales();
    }
    if (!bodyLocked && !g.altPanelOpen && g.normalPanelHeight >= kCostumePanelHeight) {
        // The header is drawn inside the condition, so the test of colorPanelOpen has to stay
        // last. Put before it, the header would vanish whenever the scales are showing.
        if (mode < 2 &&
            costumeRegionHeader("Scales", &g_scaleTab, R - 20, y1 + 25, kCostumeRowHeight, !g.colorPanelOpen, true) &&
            g.colorPanelOpen) {
            g.colorPanelOpen = false;
            creatorPlayOn("N_MenuExpand", kCreationSoundLoopOwner);
        }
        g_scaleTab.pictures[0] = g.colorPanelOpen ? "icon_costume_scales_0" : "icon_costume_scales_1";
        if (g.scalePanelHeight / kCostumePanelHeight > 0.05f) costumeScalePanel(R - 334, y1 + 50);
    }
}

void costumeMenu() {
    const int critter = costumeCritterValue();
    // A critter value other than 0 swaps the standard navigation for the critter editor's step bar
    // and the classic back and next buttons.
    const bool critterFlow = critter != 0;
    const bool open = scrollSelectorDrawAll(32, 712);
    g.screenFade = std::clamp(g.screenFade + (open ? kFadePerTick : -kFadePerTick) * TIMESTEP, 0.0f, 1.0f);
    float bottom = 710;
    if (!critterFlow) {
        // A true result ends the frame here, before the rest of the screen is drawn or acts.
        if (drawCreationScreenBase(kNavNew)) return;
    } else {
        drawCreationScreenBase(kNavNone);
        CreationNavBar* bar = VTR_CALL_HOOK(g_critter, stepBar);
        const int step = critterCostumeStep(bar);
        if (bar && drawCreationNavBar(bar, step, step)) return;
        // The row of round buttons moves up from 710 to 675 in the critter flow.
        bottom = 675;
    }
    Entity* e = costumeEditEntity();
    previewPoseFrame(VTR_HOOK_INSTALLED(entSvcMovement(), camEnt) ? entSvcMovement().camEnt() : e);
    PreviewCameraState& cam = previewCamera();
    cam.rotateToFront = costumeTurnToFront(cam.rotateToFront);
    avatarRotateButtons(512, 675, true, false);
    float view[3];
    // The part's own view applies only while zoomed in and with a current part; otherwise the
    // default view does.
    if (const CostumeGeoSet* geo = cam.zoomedIn ? costumeMenuGetCurrentPart(0) : nullptr)
        std::copy(std::begin(geo->zoomView), std::end(geo->zoomView), view);
    else
        costumeDefaultView(false, view);
    costumeCameraMove(view, false);
    costumeSetSelector(kCostumeModeScreen);
    costumeSidePanel(kCostumeModeScreen);
    bottomButton(0, "SaveString", "icon_costume_save", 820, bottom, false, [] {
        previewCamera().rotateToFront = true;
        saveCostumeMenuOpen(MENU_COSTUME);
    });
    bottomButton(1, "LoadString", "icon_costume_load", 890, bottom, false, [] {
        previewCamera().rotateToFront = true;
        loadCostumeMenuOpen(MENU_COSTUME);
    });
    // Undo is disabled while there is nothing on its stack.
    bottomButton(2, "PreviousString", "icon_costume_previous", 140, bottom, costumeUndoDepth() == 0,
                 [] { costumeUndoButton(); });
    bottomButton(3, "RandomString", "icon_costume_random", 205, bottom, false, [] { costumeRandomButton(); });
    bottomButton(4, "ClearString", "icon_costume_clearall", 270, bottom, false, [] { costumeClearButton(); });
    costumeFaceAnimate();
    const bool npc = npcCostume_Editing();
    if ((g_editNpc || npc) && textButton("Save Costume", 512, 763, 0xFF0000FFu, 0x00FF00FFu, 0xA0A0A0FFu, 0xFFFFFFFFu))
        npcCostume_Save(nullptr);
    if (!npc) costumeAvatarSize();
    if (npc) npcStepping();
    if (!critterFlow) {
        drawNextBackButtons(0, 0, nullptr);
        // While an NPC is edited the forward button is withheld, as it is in the critter flow
        // below.
        if (!npc) drawNextBackButtons(1, 0, nullptr);
        return;
    }
    const int pressed = drawClassicBackNext(!npc);
    if (pressed == kClassicBack) {
        // costumeScreenInstall registers the leave action for the standard navigation only, so
        // here it is called by hand, before the menu changes.
        costumeScreenLeave();
        start_menu(MENU_GENDER);
    } else if (pressed == kClassicNext) {
        costumeScreenLeave();
        start_menu(MENU_PCC_PROFILE);
    }
}

void costumeScreenEnter() {
    setGameState(2);
    if (Entity* cam = VTR_CALL_HOOK(entSvcMovement(), camEnt)) previewStandingPose(cam);
    // The menus' hidden choices follow the key table of whoever is edited now.
    costumeMenu_Resolve(&g_CostumeMenu);
    ComboBox* combo = menuAnimationCombo();
    if (combo) combo->current = 0;
    // The full reset happens once for an editing run. Later entries keep the selection until
    // costumeEntered is cleared, as costumeEditorReset does.
    if (!costumeEditor().costumeEntered) {
        costumeReset(true);
        costumeEditor().costumeEntered = true;
    }
    ++g.openScreens;
    // The yaw is kept as it is: turning by the present yaw would double it.
    previewCamera().zoomedIn = false;
    float view[3];
    costumeDefaultView(false, view);
    costumeCameraMove(view, true);
    costumeMenuSelectForBody(true);
    g_gameVars.fxkill = 1;
    // Comes after the selection for the body, since a kept costume resets the choices and replaces
    // what was selected there.
    costumeRestoreKept();
    costumeChoosersForget();
}

void costumeScreenEnterCritter() {
    // A new critter edit: random skin and first-part colours from the origin set's first
    // palettes, and an undo stack of its own.
    const int editId = VTR_CALL_HOOK(g_critter, editId);
    // An edit id seen before means the user has come back to the same critter, whose colours and
    // undo stack must then stay.
    if (costumeCritterValue() != 0 && editId != g.critterEditId) {
        if (Costume* c = costumeEditCostume()) {
            const ColorPalette* skin = costumeSkinPalette();
            // An empty or missing palette leaves the skin as it is, and costumeRandomBelow is
            // never asked to choose from nothing.
            if (const int n = costumePaletteSize(skin); n > 0)
                c->skinColor = costumePaletteEntry(skin, costumeRandomBelow(n));
            const ColorPalette* body = costumeBodyPalette();
            const int n = costumePaletteSize(body);
            // The first part's colours are drawn one by one from the palette, so they may repeat.
            if (n > 0 && eaSize(&c->parts) > 0 && c->parts[0])
                for (uint32_t& colour : c->parts[0]->color) colour = costumePaletteEntry(body, costumeRandomBelow(n));
        }
        g.critterEditId = editId;
        costumeUndoClear();
        if (!npcCostume_Editing() && !costumeEditor().costumeEntered) {
            costumeReset(true);
            costumeEditor().costumeEntered = true;
        }
    }
    setGameState(2);
    // Unlike costumeScreenEnter, this passes false, so no random costume set is put on.
    costumeMenuSelectForBody(false);
    if (Entity* e = costumeEditEntity()) costume_Apply(e);
    costumeRestoreKept();
    setGameState(4);
}

void costumeScreenLeave() {
    previewCamera().rotateToFront = true;
    // costumeScreenEnterCritter does not raise the count although it leaves through here too, so
    // the count is held at zero or above.
    g.openScreens = std::max(0, g.openScreens - 1);
    entMarkCostumeChanged(costumeEditEntity());
    setGameState(4);
    // The current set is closed so that it is not still open at the next visit.
    if (const CostumeGeoSet* geo = costumeMenuGetCurrentPart(0)) const_cast<CostumeGeoSet*>(geo)->isOpen = 0;
}

// Returns the selection and the helpers to their starting state without touching a costume.
// Clearing costumeEntered is what makes the next entry run costumeReset.
void costumeEditorReset() {
    CostumeEditorState& s = costumeEditor();
    s.curBodySet = 0;
    s.curOriginSet = 0;
    s.openRegion = kOpenRegionCostumeSets;
    s.curCostumeSet = -1;
    s.costumeEntered = false;
    costumeColorsReset();
    costumePendingSetsForget();
    previewCamera().bgBrightness = 0;
    previewCamera().rotateToFront = true;
    costumeUndoClear();
    npcCostume_SetEditing(false);
}

void costumeKeepForScreen(const Costume* kept) {
    // A costume kept earlier and not yet used is dropped. Passing null just forgets it; otherwise
    // the caller's costume is cloned and stays the caller's.
    if (g_kept) costume_Destroy(g_kept);
    g_kept = kept ? costume_Clone(kept) : nullptr;
}

void costumeRestoreKept() {
    if (!g_kept) return;
    Costume* kept = g_kept;
    // Ownership moves to the local first, so the costume is used once and the single
    // costume_Destroy at the end covers both outcomes.
    g_kept = nullptr;
    const int want = creation().bodyType;
    // Costume body types 0, 1 and 4 map to the creation's male, female and huge. Another type
    // becomes -1, which is meant to match no body, and the kept costume is then dropped.
    const int have = kept->bodyType == 0 ? kBodyMale : kept->bodyType == 1 ? kBodyFemale : kept->bodyType == 4 ? kBodyHuge : -1;
    Entity* e = costumeEditEntity();
    // Done before the body types are compared, so the choices are reset even when the kept costume
    // does not fit.
    costumeReset(false);
    if (have == want && e && e->costume) {
        // costumeSidePanel spreads linked colours every frame, which would overwrite the colours
        // of the restored costume.
        costumeColors().colorsLinked = false;
        Costume* copy = costume_Clone(kept);
        // The body keeps the entity's proportions; the face keeps the kept costume's.
        std::copy(e->costume->scales, e->costume->scales + kCostumeFaceScales, copy->scales);
        if (e->pl) {
            const int slot = e->pl->curCostume;
            // When the slot holds the very costume the entity wears, the slot takes over the copy.
            // From the destroy until entSetCostumeShared the entity still points at the old
            // costume, so nothing in between may read it.
            if (slot >= 0 && slot < kEntCostumeSlots && e->pl->costumes[slot] == e->costume) {
                costume_Destroy(e->pl->costumes[slot]);
                e->pl->costumes[slot] = copy;
            }
        }
        entSetCostumeShared(e, copy);
        // The menu's body follows the new costume first, then the parts are rebuilt from the
        // selection, and only then is the result put on the avatar.
        costumeMenuFollowBodyType(e, false);
        costumeMenuRefreshParts(true);
        costume_Apply(e);
    }
    costume_Destroy(kept);
}

void costumeResetScales() {
    Entity* e = costumeEditEntity();
    Costume* c = costumeEditCostume();
    if (!e || !e->pl || !c) return;
    const int slot = e->pl->curCostume;
    const Costume* saved = slot >= 0 && slot < kEntCostumeSlots ? e->pl->costumes[slot] : nullptr;
    if (!saved || saved == c) return;
    // Copies every scale, the overall one included, although scalesChanged leaves that one out of
    // its comparison.
    std::copy(saved->scales, saved->scales + kCostumeScaleCount, c->scales);
}

int costumeScreenKind() {
    switch (menuCurrent()) {
        case MENU_BODY: return kCostumeScreenBody;
        case MENU_GENDER: return kCostumeScreenGender;
        case MENU_TAILOR: return kCostumeScreenTailor;
        case MENU_LOADCOSTUME: return kCostumeScreenLoad;
        case MENU_SUPERCOSTUME: return kCostumeScreenSupergroup;
        case MENU_COSTUME: return kCostumeScreenCostume;
        default: return kCostumeScreenNone;
    }
}

bool costumeScreensOpen() { return g.openScreens > 0; }

void costumeScreenInstall() {
    costumeChoosersInstall();
    menuSetHandler(MENU_COSTUME, &costumeMenu);
    // Enter and leave are tied to the step, so the standard navigation runs them around
    // costumeMenu.
    creationSetStepActions(kNavNew, MENU_COSTUME, nullptr, &costumeScreenEnter, &costumeScreenLeave);
}

void costumeScreenResetForTests() {
    costumeChoosersForget();
    g = CostumeScreenState{};
    g_geoSlide.clear();
    // The kept clone is owned here, so it is freed before the pointer is cleared.
    if (g_kept) costume_Destroy(g_kept);
    g_kept = nullptr;
    for (SelectionEntry& t : g_regionTabs) t = SelectionEntry{};
    for (SelectionEntry& t : g_geoTabs) t = SelectionEntry{};
    g_colorTab = g_scaleTab = g_scaleReset = SelectionEntry{};
    for (SelectionEntry& t : g_resetButtons) t = SelectionEntry{};
    g_tailorChooser = SelectorStringList{};
    for (SelectionEntry& t : g_buttons) t = SelectionEntry{};
}
