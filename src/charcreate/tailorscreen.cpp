// The tailor's screen (MENU_TAILOR), its tab's enter action, and what the tailor and the
// supergroup costume install in the lower subsystems' tables.
#include <algorithm>
#include "core/standin.h"
#include <cmath>

#include "app/mainloop.h"
#include "app/services.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/bodyscreen.h"
#include "charcreate/costumechoosers.h"
#include "charcreate/costumeload.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumesave.h"
#include "charcreate/costumescreen.h"
#include "charcreate/creation.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/powercustmodel.h"
#include "charcreate/powercustscreen.h"
#include "charcreate/previewcamera.h"
#include "charcreate/sgcostume.h"
#include "charcreate/tailor.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/costumedev.h"
#include "costume/costumemenu.h"
#include "costume/costumesg.h"
#include "costume/costumetailor.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "graphics/gfxframe.h"
#include "protocol/gamecmdservices.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uiscrollselector.h"
#include "widgets/uiselectors.h"

namespace {

// Runs the tailor's menu one frame at a time and plugs the tailor into the selector, costume, look
// and game-command hook tables. tailorInstall registers the handlers and hooks; tailorMenu then
// starts a session if none is active, draws the panels, settles the colours, applies the costume
// and handles payment, saving, loading and navigation. State that outlives a frame sits mainly in
// the shared TailorSession, while the two entries here belong to the round buttons. Order matters
// within a frame: colours are settled before the costume is applied, and leaving the screen is
// handled last.
SelectionEntry g_save{}, g_load{};

void toScreen(float* x, float* y) { scaleToScreen(x, y, true); }

Entity* previewEntity(Entity* e) {
    Entity* cam = VTR_CALL_HOOK(entSvcMovement(), camEnt);
    return cam ? cam : e;
}

// x and y come in the menu's unscaled coordinates and are converted in the by-value copies, so the
// caller's numbers are untouched. The entry is refilled on each draw, with one label as both name
// and help text.
bool roundButton(SelectionEntry* b, const char* label, const char* icon, float x, float y) {
    b->name = b->help = label;
    b->pictures[0] = icon;
    toScreen(&x, &y);
    return drawCircularButton(b, x, y, 5000, 1, 0xFFFFFFFFu, kCircleBase, nullptr) == kCreatorClicked;
}

// The preview's turn towards a yaw of 10 degrees, 5 a tick, the shorter way round.
void turnIn() {
    TailorSession& s = tailorSession();
    const EntMovementServices& m = entSvcMovement();
    // Both hooks are needed, since the yaw is read and then corrected through the turn. Without
    // either, the function leaves before firstFrame is cleared, so the turn-in stays pending.
    if (!VTR_HOOK_INSTALLED(m, camEntYaw) || !VTR_HOOK_INSTALLED(m, camEntTurn)) return;
    if (s.firstFrame) {
        // Facing reset, then turned back by the yaw in whole degrees.
        const float yaw = m.camEntYaw();
        m.camEntTurn(-yaw);
        m.camEntTurn(std::round(yaw));
        s.turnIn = true;
        s.firstFrame = false;
    }
    if (!s.turnIn) return;
    // tailorTurnStep clears s.turnIn once the rest fits in one step. The motion then stays off
    // until firstFrame is set again, as opening the save or load menu does.
    const float turn = tailorTurnStep(m.camEntYaw(), TIMESTEP, &s.turnIn);
    if (turn != 0) m.camEntTurn(turn);
}

void tailorTabEnter() {
    PreviewCameraState& cam = previewCamera();
    float view[3];
    // geo stays null when the camera is not zoomed in or no part is current, and null selects the
    // default view below.
    const CostumeGeoSet* geo = cam.zoomedIn ? costumeMenuGetCurrentPart(0) : nullptr;
    if (geo) std::copy(std::begin(geo->zoomView), std::end(geo->zoomView), view);
    else costumeDefaultView(true, view);
    costumeCameraMove(view, true);
    setGameState(2);
    scrollSelectorsCloseAll();
}

// The tailor's answer for a part whose choice a selector reverts: its tailor-start choice.
bool tailorOriginal(const SelectorPart* part, int* choice, int* mask) {
    // A false answer leaves choice and mask unwritten. A negative tailorStartInfo counts as having
    // no start choice to go back to.
    if (!tailorSessionActive() || !part) return false;
    const CostumeGeoSet* geo = costumeChooserModelGeo(part->geo);
    if (!geo || geo->tailorStartInfo < 0) return false;
    *choice = geo->tailorStartInfo;
    *mask = geo->tailorStartMask;
    // Reverting the choice also puts the part's colours back in the tailored costume. A geo set
    // without a body part name gives no index to look up, so its colours are left alone.
    if (geo->bodyPartName) tailorRestorePartColors(tailorSession().tailored, bodyPartIndexFromName(geo->bodyPartName));
    return true;
}

// A part back on its tailor-start choice keeps its tailor-start mask (none included).
bool tailorKeepsPart(const SelectorPart* part) {
    if (!tailorSessionActive() || !part) return false;
    const CostumeGeoSet* geo = costumeChooserModelGeo(part->geo);
    return geo && part->choice == geo->tailorStartInfo && geo->tailorStartMask < 0;
}

void restoreSlotCostume() {
    // During a session, ending it replaces the direct restore; the code below serves a player
    // outside the tailor.
    if (tailorSessionActive()) {
        tailorSessionEnd(true);
        return;
    }
    Entity* e = entPlayerPtr();
    if (!e || !e->pl) return;
    const int slot = e->pl->curCostume;
    // The slot is range-checked before it indexes the array. A slot outside the range or an empty
    // one leaves the entity as it is.
    Costume* own = slot >= 0 && slot < kEntCostumeSlots ? e->pl->costumes[slot] : nullptr;
    if (own) {
        entSetCostume(e, own);
        costume_Apply(e);
    }
}

}  // namespace

float tailorTurnStep(float yaw, float ticks, bool* running) {
    // Yaw 350 gives -340, which becomes +20, so at one tick the result is +5. Yaw 190 gives -180,
    // which becomes +180: the exact half turn goes the positive way.
    float delta = std::fmod(10.0f - yaw, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta <= -180) delta += 360;
    const float step = 5.0f * ticks;
    // The last step returns the exact remainder, so the turn lands on 10 without overshooting: yaw
    // 12 at one tick returns -2 and stops.
    if (std::fabs(delta) <= step) {
        *running = false;
        return delta;
    }
    return delta > 0 ? step : -step;
}

int tailorMenu(bool supergroup) {
    if (supergroup) {
        supercostumeMenu();
        return 0;
    }
    Entity* e = entPlayerPtr();
    if (!e) return 0;
    if (!tailorSessionActive()) tailorSessionStart(false);
    // Tested again because the start above may leave no session, and everything below works on
    // one.
    if (!tailorSessionActive()) return 0;
    TailorSession& s = tailorSession();
    tailorPaymentApply();
    setGameState(2);
    scrollSelectorDrawAll(32, 712);
    const int before = menuCurrent();
    // The base screen draws first and may navigate away. The rest of the frame is then skipped,
    // and 0 is returned if the current menu did not change.
    if (drawCreationScreenBase(kNavEdit)) return menuCurrent() != before ? menuCurrent() : 0;
    turnIn();
    // The side panel's chooser switches the worn costume; the supergroup colours take the
    // alternate panel's space.
    const CostumeScreenState& panel = costumeScreenState();
    if (panel.altPanelOpen) {
        costumeSidePanel(kCostumeModeTailor);
        float x = 70, y = 95;
        toScreen(&x, &y);
        uiTextPrint(kUiFontDefault, x, y, 5001, 1, 1, 0, 0xFFFF00FFu, 0xFFA500FFu, localizedPrintf("SuperGroupStr"));
        x = 100, y = 135;
        toScreen(&x, &y);
        uiTextPrint(kUiFontDefault, x, y, 5001, 1, 1, 0, 0xFFFF00FFu, 0xFFA500FFu, localizedPrintf("ColorHeading"));
        sgColorPanel(panel.altFraction, false, 1, 1);
    } else {
        costumeSetSelector(kCostumeModeTailor);
        costumeSidePanel(kCostumeModeTailor);
    }
    // The plain costume's colours are the memory; a variant takes them with its codes applied.
    // After a menu reload the slot's colours are the tailor-start colours again, once.
    if (s.menusReloaded && s.start && s.tailored) {
        // The loop stops at the shorter of the two part lists, so a differing part count cannot
        // index past either.
        for (int k = 0; k < eaSize(&s.tailored->parts) && k < eaSize(&s.start->parts); ++k)
            std::copy(std::begin(s.start->parts[k]->color), std::end(s.start->parts[k]->color),
                      s.tailored->parts[k]->words);
        s.menusReloaded = false;
    }
    // The plain colours must be saved before the variant restores them, and the supergroup codes
    // are decoded on top afterwards. In another order the variant would show stale or uncoded
    // colours.
    costume_SaveColors(s.tailored);
    if (s.sgRow && s.sgVariant) {
        uint32_t sg1 = 0, sg2 = 0;
        if (costume_SgColors(e, &sg1, &sg2)) {
            sgEncodeRow(e, s.sgVariant, s.sgRows[s.sgRow]);
            costume_RestoreColors(s.sgVariant);
            costume_DecodeSgMasks(s.sgVariant, sg1, sg2, s.sgRows[s.sgRow]);
        }
    }
    costume_Apply(e);
    Entity* preview = previewEntity(e);
    if (s.sgRow) previewStanceBits(preview, sgStanceOfCostume(s.sgVariant));
    else if (!costumePartPose(preview)) previewStandingPose(preview);
    avatarRotateButtons(512, 700, false, true);
    const int final = tailorDrawFee(e, 1, 1);
    const bool last = creationIsLastStep() != 0;
    if (last && final > 0) tailorPaymentSwitch(s.costFlag);
    if (roundButton(&g_save, "SaveString", "icon_costume_save", 820, 700)) {
        s.firstFrame = true;
        saveCostumeMenuOpen(MENU_TAILOR);
    }
    if (roundButton(&g_load, "LoadString", "icon_costume_load", 890, 700)) {
        s.firstFrame = true;
        loadCostumeMenuOpen(MENU_TAILOR);
    }
    // Going back while the body is being changed keeps the session alive, so the tailored work
    // survives the trip to another screen.
    const bool bodyChange = s.bodyChange || creation().bodyEditMode != 0;
    if (drawNextBackButtons(0, 0, "BackString")) {
        if (!bodyChange) tailorSessionEnd(false);
        return menuCurrent();
    }
    // A message is asked for on the last step alone. When there is one it locks the Next button
    // and becomes its label; null leaves the button open.
    const char* block = last ? tailorPaymentMessage(final, tailorCurrency(e)) : nullptr;
    if (drawNextBackButtons(1, block != nullptr, block ? block : "NextString")) {
        if (last && !block) {
            tailorFinish();
            tailorSessionEnd(false);
        }
        return menuCurrent();
    }
    return 0;
}

void tailorInstall() {
    menuSetHandler(MENU_TAILOR, [] { tailorMenu(false); });
    menuSetHandler(MENU_SUPERCOSTUME, [] { tailorMenu(true); });
    creationSetStepActions(1, MENU_TAILOR, nullptr, &tailorTabEnter, nullptr);

    // Each table is copied, given the tailor's entries and set again. Building a fresh table
    // instead would wipe hooks that other code had already put there.
    SelectorEditorHooks sel = selectorEditorHooks();
    sel.tailorOriginal = &tailorOriginal;
    sel.tailorKeepsPart = &tailorKeepsPart;
    selectorSetEditorHooks(sel);

    TailorHooks prices = costumeTailorHooks();
    prices.editedSgCostume = [] { return static_cast<const Costume*>(tailorSession().sgVariant); };
    prices.tailorCostume = [] { return static_cast<const Costume*>(tailorSession().tailored); };
    costumeTailorSetHooks(prices);
    CostumeSgHooks sg = costumeSgHooks();
    sg.editedSgCostume = [] { return tailorSession().sgVariant; };
    sg.colorSetsReceived = [](const uint32_t words[6][6]) {
        TailorSession& s = tailorSession();
        // Received sets land one row up, set 0 in row 1, because row 0 stands for the plain
        // costume. The second test keeps the last set inside the table.
        for (int set = 0; set < 6 && set + 1 < kTailorSgRows; ++set)
            std::copy(words[set], words[set] + kTailorSgWords, s.sgRows[set + 1]);
    };
    costumeSgSetHooks(sg);
    // A validated load into the slot drops the tailored copy; the next frame starts again on it.
    CostumeDevHooks dev = costumeDevHooks();
    dev.clearTailorCostume = [] {
        if (tailorSessionActive()) tailorSessionEnd(true);
    };
    costumeDevSetHooks(dev);

    EntLookCostumeServices look = entLookCostume();
    look.tailorLeave = [] {
        // Body-edit mode counts as being in the tailor here, even with no session active.
        if (tailorSessionActive() || creation().bodyEditMode) tailorSessionEnd(false);
    };
    // The working list while the powers are being edited (none otherwise).
    look.tailorPowerCustList = [] { return powerCustEdit().editCopy; };
    entLookSetCostume(look);

    GameCmdServices game = commGameCmdServices();
    game.receiveSgCostume = &sgReceiveCostume;
    game.restorePlayerCostume = &restoreSlotCostume;
    game.tailorSetFullMode = [] { creation().bodyEditMode = kBodyEditOn; };
    // A slot pick may go to the body screen: body-edit mode is on for it.
    game.canChooseBodyType = [] {
        // This query has a side effect: asking it switches body-edit mode on, and tailorMenu then
        // treats Back as a body change.
        creation().bodyEditMode = kBodyEditOn;
        return true;
    };
    commSetGameCmdServices(game);
}
