// The tray window: rows, slots, icons, the drag of a tray object and its drops.
#include "hud/traywindow.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "character/character.h"
#include "character/chareval.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "graphics/atlas.h"
#include "hud/activate.h"
#include "hud/targeting.h"
#include "hud/traymenu.h"
#include "hud/trays.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uicursor.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"
#include "widgets/uiworldclick.h"
#include "system/timing.h"
#include "ui/uibutton.h"

namespace {

// The one drag in progress. obj is a copy of the dragged object together with the address of the
// slot it left. Starting a drag empties that slot unless it is a server one, so until the drop or
// trayDragPutBack this copy is what the tray gets back.
TrayDragState g_drag;
// Zero means no height yet: the next step then jumps straight to the target instead of growing
// from nothing.
float g_height = 0;  // the window's animated height, in screen units

constexpr uint32_t kWhite = 0xffffffffu;
// Colours here are packed red, green, blue, alpha from the high byte down, so this is white with
// only the alpha lowered.
constexpr uint32_t kDimmed = 0xffffff00u | uint32_t(kTrayDimmedAlpha);
// The sparkle counter runs from 0 to this value, and 0 also stands for no sparkle. At one tick a
// frame it adds 0.15 each time: 13 steps reach 1.95, and the 14th passes 2 and ends it.
constexpr float kSparkleEnd = 2.0f;
constexpr float kSparkleStep = 0.15f;

bool isMacro(int type) { return type == kTrayItemType_Macro || type == kTrayItemType_MacroHideName; }
// The kinds a drop writes into a slot and a right click opens the menu for. A drag of another kind
// dropped on a slot just ends, with the slot unchanged.
bool isSlotKind(int type) { return type == kTrayItemType_Power || isMacro(type); }

void chatInfo(const char* key) {
    VTR_CALL_HOOK(svcChat(), systemMessage, localizedPrintf(key), kChatTypeInfo);
}

AtlasTex* tex(const char* name) { return uiArt(name); }

// Clears only the cursor's half of the drag. trayObjClearDrag resets g_drag and calls this, so the
// two halves end together.
void endCursorDrag() {
    CursorState& cs = cursorState();
    cs.dragging = 0;
    cs.dragIcon = nullptr;
}

// The main or server slot the dragged object came from, made when missing.
TrayObj* sourceSlot(Entity* e) {
    const TrayObj& o = g_drag.obj;
    // An object from a server tray or from outside the trays (kind -1) has no slot to go back to,
    // so the caller gets null and writes nothing.
    if (!e || !e->pchar || o.trayKind != kTrayKind_Main) return nullptr;
    return tray_GetObj(tray_Of(e), kTrayKind_Main, e->pchar->currentBuild, o.trayNum, o.slotNum, true);
}

const BasePower* defOf(Entity* e, const TrayObj* obj) {
    // Null when a link on the way is missing. The object's type is not looked at here, so callers
    // test for a power before they rely on the result.
    const Power* p = e && obj ? trayCharPower(e->pchar, obj->iset, obj->ipow) : nullptr;
    return p ? p->pDefinition : nullptr;
}

bool controlHeld() { return inpLevel(INP_LCONTROL) || inpLevel(INP_RCONTROL); }

// The endurance ring's angle of each definition that has shown one, advanced once a frame.
struct EnduranceRing {
    // The key is the definition, not the slot: a power shown in several slots shares one angle,
    // and updated keeps the second slot from turning it again in the same frame.
    const BasePower* def;
    float angle;
    bool updated;
};
std::vector<EnduranceRing> g_rings;

float ringAngle(const BasePower* def, float t) {
    auto it = std::find_if(g_rings.begin(), g_rings.end(), [&](const EnduranceRing& r) { return r.def == def; });
    if (it == g_rings.end()) {
        g_rings.push_back({def, 0, false});
        // push_back may move the vector's storage and leave the old iterator dangling, so it is
        // taken anew.
        it = g_rings.end() - 1;
    }
    if (!it->updated) {
        // A period of 0 counts as 1/30, which keeps the division below finite. A toggle costing 1
        // with a period of 0.5 gives k = 1 / 0.5 * 0.05 = 0.1 at t = 1. A cheaper power still
        // turns, at the floor of 0.075.
        const float period = def->fActivatePeriod == 0 ? 1.0f / 30.0f : def->fActivatePeriod;
        const float k = def->eType == kPowerType_Toggle ? def->fEnduranceCost / period * t * 0.05f
                                                        : def->fEnduranceCost * t * 0.01f;
        it->angle -= t * std::max(k, 0.075f);
        it->updated = true;
    }
    return it->angle;
}

void drawCentred(AtlasTex* t, float x, float y, float z, float s, uint32_t colour, float angle = 0) {
    if (!t) return;
    display_sprite_ex(t, nullptr, x - t->width * s / 2, y - t->height * s / 2, z, s, s, colour, colour, colour, colour,
                      0, 0, 1, 1, angle, 0, nullptr, 1, 0, 0);
}

void drawSparkle(const TrayObj* obj, float x, float y, float z) {
    const float t = trayObjSparkle(obj);
    // m falls from 1 to 0 while t climbs from 0 to 2, so the stars grow as they fade and turn in
    // opposite directions. At t = 1, m is 0.5: the orange star's alpha is 127, the white one's
    // 191, and each stands a quarter turn from rest. The white star never falls below 128.
    const float m = (kSparkleEnd - t) * 0.5f;
    AtlasTex* star = tex("sharpstar.tga");
    const uint32_t a1 = uint32_t(std::clamp(m * 255.0f, 0.0f, 255.0f));
    const uint32_t a2 = uint32_t(std::clamp(128.0f + m * 127.0f, 0.0f, 255.0f));
    drawCentred(star, x, y, z + 10, t, 0xffff8800u | a1, m * std::numbers::pi_v<float>);
    drawCentred(star, x, y, z + 11, 0.9f * t, 0xffffff00u | a2, -m * std::numbers::pi_v<float>);
}

// The joint between two stacked rows, centred on the lower row's top edge: the two end pieces
// and the stretched middle, in the window's colour faded with the window.
void drawStackJoint(float x, float top, float z, float w, float scale, uint32_t colour, float fade) {
    AtlasTex* left = tex("Jelly_tray_edge_L.tga");
    AtlasTex* right = tex("Jelly_tray_edge_R.tga");
    AtlasTex* meat = tex("Jelly_tray_meat.tga");
    if (!left || !right || !meat) return;
    // The window colour's own alpha is thrown away and the fade takes its place; a fade of 0.5
    // gives 127.
    const uint32_t rgba = (colour & 0xffffff00u) | uint32_t(std::clamp(fade, 0.0f, 1.0f) * 255.0f);
    const float leftX = x + 5;
    const float rightX = x + w - float(right->width) * scale - 5;
    const auto piece = [&](AtlasTex* t, float px, float xscale) {
        display_sprite_ex(t, nullptr, px, top - float(t->height) * scale / 2, z, xscale, scale, rgba, rgba, rgba,
                          rgba, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
    };
    piece(left, leftX, scale);
    piece(right, rightX, scale);
    const float meatX = leftX + float(left->width) * scale;
    // The middle piece is stretched sideways only, to fill the gap between the ends: a gap of 300
    // with art 10 wide gives a scale of 30. In a window too narrow to leave a gap it is left out.
    if (meat->width > 0 && rightX > meatX) piece(meat, meatX, (rightX - meatX) / float(meat->width));
}

}  // namespace

// Handles one slot's input and drawing for the frame. A negative trayNum means the server tray,
// and row is the tray row shown, or -1 when there is none. The order matters: a drop comes first
// so the new content is drawn at once, and an empty slot or a drag that starts here returns early.
void traySlotDraw(Entity* e, int slot, int trayNum, int row, float x, float y, float z, float scale, uint32_t frameColour,
                  int windowId) {
    const int kind = trayNum < 0 ? kTrayKind_Server : kTrayKind_Main;
    TrayObj* obj = traySlotGet(e, kind, trayNum < 0 ? 0 : trayNum, slot);
    const float half = kTraySlotSize * scale / 2;
    const CBox box{x - half, y - half, x + half, y + half};
    static const char* const kNumbers[kTraySlots] = {"tray_ring_number_1.tga", "tray_ring_number_2.tga",
        "tray_ring_number_3.tga", "tray_ring_number_4.tga", "tray_ring_number_5.tga", "tray_ring_number_6.tga",
        "tray_ring_number_7.tga", "tray_ring_number_8.tga", "tray_ring_number_9.tga", "tray_ring_number_0.tga"};
    if (AtlasTex* n = tex(kNumbers[slot])) displaySpriteClipped(n, x - n->width * scale / 2, y - half - n->height * scale / 2, z + 3, scale, scale, kWhite);
    const bool over = mouseCollision(&box);
    // The drop lands in the frame the left button is found up over the slot, or at once while
    // g_canLook is set. trayWindow has by then already put a dragged power back in the latter
    // case, so there only other kinds get this far.
    const bool dropping = g_drag.dragging && over && (g_canLook || !mouseIsDown(kMouseButtonLeft));
    if (dropping) traySlotDrop(e, trayNum, slot);
    // Fetched again because the drop may have filled a slot that was empty or absent before.
    obj = traySlotGet(e, kind, trayNum < 0 ? 0 : trayNum, slot);
    if (!obj || obj->type == kTrayItemType_None) {
        // The empty ring shrinks a little under a dragged object to show where it would land.
        const float ring = g_drag.dragging && over ? 0.9f : 1.0f;
        if (AtlasTex* r = tex("tray_ring_power.tga"))
            displaySpriteClipped(r, x - r->width * scale * ring / 2, y - r->height * scale * ring / 2, z + 2, scale * ring, scale * ring, frameColour);
        if (AtlasTex* h = tex("EnhncTray_RingHole.tga"))
            displaySpriteClipped(h, x - h->width * scale / 4, y - h->height * scale / 4, z + 1, scale / 2, scale / 2, kDimmed);
        setWindowToolTip(box.lx, box.ly, box.hx - box.lx, box.hy - box.ly, "EmptyTraySlot", nullptr, windowId);
        return;
    }
    if (obj->displayState & kTrayObjGrown) {
        drawSparkle(obj, x, y, z);
        traySparkleStep(obj, TIMESTEP);
    }
    if (!g_drag.dragging && mouseDragHit(&box)) {
        // This copies the object and then empties a main slot, so obj must not be drawn
        // afterwards. The slot's address goes onto the copy next; sourceSlot and the swap in
        // traySlotDrop find the way back by it.
        trayObjStartDrag(obj, trayObjIcon(obj, e), 0, 1.0f);
        g_drag.obj.trayKind = kind;
        g_drag.obj.trayNum = trayNum < 0 ? 0 : trayNum;
        g_drag.obj.slotNum = slot;
        return;
    }
    if (!g_drag.dragging && mouseClickHit(&box, kMouseButtonLeft)) {
        const TrayModel& m = trayModel();
        // A row shown only by a held key treats a click as a plain activation even with Control
        // down. For row 2 the mask is 4: held flags 4 with sticky flags 3 qualify. The row >= 0
        // test also keeps the shift from getting the server row's -1.
        const bool heldOnly = row >= 0 && (m.heldFlags & (1 << row)) && !(m.stickyFlags & (1 << row));
        if (heldOnly || !controlHeld()) {
            trayPowerActivate(e, traySlotGet(e, kind, trayNum < 0 ? 0 : trayNum, slot));
        } else if (menuIsCurrent(MENU_GAME) && obj->type == kTrayItemType_Power) {
            // Control and click toggles: the power that is already the default is cleared, another
            // one takes its place.
            traySetDefaultPower(trayIsDefaultPower(obj) ? nullptr : obj, e);
        }
    }
    if (!g_drag.dragging && isSlotKind(obj->type) && mouseClickHit(&box, kMouseButtonRight)) {
        // The object learns its own address before the menu receives it, as slots do not otherwise
        // carry it reliably from here.
        obj->trayKind = kind;
        obj->trayNum = trayNum < 0 ? 0 : trayNum;
        obj->slotNum = slot;
        trayContextMenuOpen(obj, &box);
        mouseConsumeEvents();
    }
    float f = 1.0f;
    trayObjRechargeFraction(obj, e, &f);
    // The recharge fraction 0..1 maps to a size of 0.5..1, which obj->scale approaches step by
    // step. The icon below is multiplied by v as well, so at f = 0.4 a settled icon is drawn at
    // 0.7 * 0.7 = 0.49 of full size.
    trayIconGrow(obj, (f + 1) * 0.5f, TIMESTEP);
    const BasePower* def = defOf(e, obj);
    const Power* power = obj->type == kTrayItemType_Power ? trayCharPower(e->pchar, obj->iset, obj->ipow) : nullptr;
    const bool disabled = power && power->bDisabled;
    // Macros have no power to test and count as usable, so only the recharge fraction could dim
    // them.
    const bool usable = obj->type != kTrayItemType_Power || (def && trayPowerUsable(e, power));
    const uint32_t colour = f < 1 || !usable || disabled ? kDimmed : kWhite;
    float v = (f + 1) * 0.5f;
    // Hovering shrinks a usable icon to 0.9, and pressing shrinks it by the same factor again, 0.9
    // * 0.9 = 0.81.
    if (over && usable) v *= mouseIsDown(kMouseButtonLeft) && !g_canLook ? 0.81f : 0.9f;
    if (AtlasTex* icon = trayObjIcon(obj, e)) {
        const float s = v * scale * obj->scale;
        displaySpriteClipped(icon, x - icon->width * s / 2, y - icon->height * s / 2, z + 2, s, s, colour);
    }
    if (obj->displayState & kTrayObjAuto)
        drawCentred(tex("GenericPower_AutoOverlay.tga"), x, y, z + 3, v * scale * obj->scale, over ? kWhite : 0xffffff22u);
    if (obj->type == kTrayItemType_Power && def && trayObjPowerIsOn(obj, e))
        drawCentred(tex("tray_ring_endurancemeter.tga"), x, y, z + 5, scale, colour, ringAngle(def, TIMESTEP));
    if (obj->type == kTrayItemType_Power && def && def->ppchHighlightEval &&
        chareval_Eval(def->pchFullName, def->ppchHighlightEval, e->pchar)) {
        // Four bytes are packed into the drawing order of red, green, blue, alpha: 255, 128, 0,
        // 255 becomes 0xff8000ff.
        const uint8_t* c = def->rgbaHighlightRing;
        drawCentred(tex("tray_ring_iconovr_highlight.tga"), x, y, z, scale * obj->scale,
                    uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | c[3]);
    }
    if (obj->type == kTrayItemType_Power) {
        // At most one ring is drawn. A cued power wins over the default power, and that over a
        // power waiting for its target to be picked.
        const char* ring = nullptr;
        if (e->pchar->cuedPower && e->pchar->cuedPower == trayCharPower(e->pchar, obj->iset, obj->ipow)) ring = "tray_ring_iconovr_cued.tga";
        else if (trayIsDefaultPower(obj)) {
            ring = "tray_ring_iconovr_autoexecute.tga";
            // A default power in no tray is dropped, and the server told.
            bool held = false;
            TrayObj* it = nullptr;
            tray_IterBegin(tray_Of(e), -1, -1);
            while (!held && tray_IterNextGet(&it))
                held = it && it->type == kTrayItemType_Power && it->iset == obj->iset && it->ipow == obj->ipow;
            if (!held) {
                traySetDefaultPower(nullptr, e);
                ring = "tray_ring_power.tga";
            }
        }
        else if (const TrayObj* p = trayPendingObj(); p && trayPickPending() && p->iset == obj->iset && p->ipow == obj->ipow)
            ring = "tray_ring_iconovr_3Dcursor.tga";
        if (AtlasTex* r = ring ? tex(ring) : nullptr) {
            const float s = scale * obj->scale;
            displaySpriteClipped(r, x - r->width * s / 2, y - r->height * s / 2, z, s, s, colour);
        }
    }
    if (obj->type == kTrayItemType_Power && def)
        setWindowToolTip(box.lx, box.ly, box.hx - box.lx, box.hy - box.ly, def->pchDisplayName, nullptr, windowId);
    else if (isMacro(obj->type))
        setWindowToolTip(box.lx, box.ly, box.hx - box.lx, box.hy - box.ly, obj->shortName, nullptr, windowId);
    if (obj->type == kTrayItemType_Macro) {
        // Five characters and a terminator: the zeroed sixth byte ends the text even when the name
        // is longer, so "Healing" shows as "Heali". A macro of the hidden-name type gets no label,
        // only its tooltip.
        char label[6] = {};
        std::memcpy(label, obj->shortName, 5);
        fontColor(kWhite, kWhite);
        printTextRaw(x - half + 2 * scale, y + 4 * scale, z + 5, scale, scale, 0, label);
    }
}

namespace {

void numberSelector(int row, float x, float y, float z, float scale, uint32_t colour) {
    AtlasTex* back = tex("teamup_arrow_contract.tga");
    AtlasTex* fwd = tex("teamup_arrow_expand.tga");
    const float mid = y + kTrayRowHeight * scale / 2;
    // Without the back arrow's art the width counts as 0 and the number simply moves left.
    const float aw = back ? back->width : 0;
    if (back && drawSpriteButton(back, x + 4 * scale, mid - back->height * scale / 2, z, scale, scale, colour, kWhite, true) == kButtonClicked)
        trayCycle(row, false);
    fontColor(kWhite, kWhite);
    // The tray's number, formatted as it is (no message key).
    printTextEx(x + (aw + 11) * scale, y + (kTrayRowHeight / 2 + 8) * scale, z, scale, scale, kPrintRaw, "%d",
                trayRowTray(row) + 1);
    if (fwd && drawSpriteButton(fwd, x + 26 * scale, mid - fwd->height * scale / 2, z, scale, scale, colour, kWhite, true) == kButtonClicked)
        trayCycle(row, true);
}

}  // namespace

TrayDragState& trayDrag() { return g_drag; }

void trayWindowResetForTests() {
    g_drag = TrayDragState{};
    g_height = 0;
    g_rings.clear();
}

// Starts from the default icon and replaces it only when the object leads to a named one, so a
// stale power or inspiration index still gives a picture.
AtlasTex* trayObjIcon(const TrayObj* obj, Entity* e) {
    const char* name = "default_tray.tga";
    const Character* c = e ? e->pchar : nullptr;
    if (obj && obj->type == kTrayItemType_Power) {
        const Power* p = trayCharPower(c, obj->iset, obj->ipow);
        if (p && p->pDefinition && p->pDefinition->pchIconName) name = p->pDefinition->pchIconName;
    } else if (obj && obj->type == kTrayItemType_Inspiration && c) {
        const int col = obj->iset, row = obj->ipow;
        // The position is checked against the character's current size and the array's fixed
        // limits. The array is laid out column by column with a stride of kInspirationRowsMax, so
        // column 2, row 1 is at 2 * kInspirationRowsMax + 1.
        if (col >= 0 && col < c->inspirationCols && col < kInspirationColsMax && row >= 0 && row < c->inspirationRows &&
            row < kInspirationRowsMax) {
            const BasePower* insp = c->inspirations[col * kInspirationRowsMax + row];
            if (insp && insp->pchIconName) name = insp->pchIconName;
        }
    } else if (obj && isMacro(obj->type)) {
        name = obj->iconName[0] ? obj->iconName : "Macro_Button_01.tga";
    }
    AtlasTex* t = tex(name);
    // A name that resolves to the plain white art would show as a blank square, so the
    // missing-power icon replaces it.
    if (t && t == uiArtWhite()) t = tex("Power_Missing.tga");
    return t;
}

void trayObjStartDrag(TrayObj* obj, AtlasTex* icon, int source, float scale) {
    if (!obj) return;
    const UiFrontendHooks& fe = uiFrontendHooks();
    // The option blocks powers only; macros and other objects can still be dragged.
    if (obj->type == kTrayItemType_Power && VTR_CALL_HOOK(fe, optionGet, kOptionDisableDrag)) return;
    trayPendingClear();
    // Sent while the source slot still holds the object: a drop elsewhere sends again.
    trayObjCopy(&g_drag.obj, obj, true);
    g_drag.scale = scale;
    g_drag.icon = icon;
    g_drag.source = source;
    g_drag.dragging = true;
    CursorState& cs = cursorState();
    cs.dragging = 1;
    cs.dragIcon = icon;
    cs.dragIconScale = scale;
    // Must follow the copy above, or the copy would be of an empty object. A server slot keeps its
    // content, so dragging from it only makes a copy.
    if (obj->trayKind != kTrayKind_Server) obj->type = kTrayItemType_None;
    if (g_drag.obj.type == kTrayItemType_Power) {
        Entity* e = entPlayerPtr();
        const BasePower* def = defOf(e, &g_drag.obj);
        const char* name = menuIsCurrent(MENU_GAME) && def ? localizedPrintf(def->pchDisplayName) : "Nothing";
        VTR_CALL_HOOK(svcChat(), systemMessage, localizedPrintf("DragPower", name), kChatTypeCommandError);
    }
}

void trayObjStartDragAt(const CBox*, AtlasTex* icon, TrayObj* obj) { trayObjStartDrag(obj, icon, 0, 1.0f); }

void trayObjClearDrag() {
    g_drag.dragging = false;
    g_drag.obj = TrayObj{};
    endCursorDrag();
}

void trayObjFromPower(AtlasTex* icon, int iset, int ipow) {
    TrayObj obj{};
    trayobj_InitPower(&obj, iset, ipow, 0);
    obj.scale = 1.0f;
    // With no source address, a cancelled drag writes nothing back and a drop onto a full slot
    // overwrites instead of swapping. The local object is what trayObjStartDrag empties, so it
    // need not outlive the call.
    obj.trayKind = obj.trayNum = obj.slotNum = -1;
    trayObjStartDrag(&obj, icon, 0, 1.0f);
}

// Returns true when the drag has ended here. A refusal returns false and leaves the drag in hand,
// so the object is not lost.
bool traySlotDrop(Entity* e, int trayNum, int slot) {
    if (!g_drag.dragging || !e || !e->pchar) return false;
    if (trayNum < 0) {
        chatInfo("CantControlServerTray");
        return false;
    }
    const TrayObj dragged = g_drag.obj;
    // A tray holds a power once. The source slot was emptied when the drag began, so moving a
    // power inside its own tray is not stopped by its old place.
    if (dragged.type == kTrayItemType_Power && trayContainsPower(&dragged, trayNum)) {
        chatInfo("ItemInTray");
        return false;
    }
    if (isSlotKind(dragged.type)) {
        Tray* tray = tray_Of(e);
        const int build = e->pchar->currentBuild;
        TrayObj* here = tray_GetObj(tray, kTrayKind_Main, build, trayNum, slot, true);
        // Swaps when both are slot kinds and the dragged one came from a main tray: A taken from
        // tray 0 slot 2 and dropped on B in tray 1 slot 5 puts B in tray 0 slot 2. The displaced
        // object is held by value because its slot is about to be overwritten.
        if (isSlotKind(here->type) && dragged.trayKind == kTrayKind_Main) {
            const TrayObj displaced = *here;
            trayObjCopy(tray_GetObj(tray, kTrayKind_Main, build, dragged.trayNum, dragged.slotNum, true), &displaced, true);
            // The call for the source slot may create it, so the pointer to the target is taken
            // again rather than kept across that.
            here = tray_GetObj(tray, kTrayKind_Main, build, trayNum, slot, true);
        }
        trayObjCopy(here, &dragged, true);
    }
    trayObjClearDrag();
    return true;
}

void trayDragPutBack() {
    Entity* e = entPlayerPtr();
    if (!g_drag.dragging) return;
    const TrayObj dragged = g_drag.obj;
    // Must come before the clear, since sourceSlot reads the address from g_drag. An object
    // without a main slot is just let go.
    if (TrayObj* src = sourceSlot(e)) trayObjCopy(src, &dragged, true);
    trayObjClearDrag();
}

void trayIconGrow(TrayObj* obj, float target, float t) {
    if (!obj) return;
    const float step = t * kTrayGrowStep;
    // The sparkle greets the frame the icon reaches its full size, once: an icon that stays
    // there does not start it again when it ends.
    const bool growing = obj->scale < target;
    if (obj->scale < target) obj->scale = std::min(target, obj->scale + step);
    else if (obj->scale > target) obj->scale = std::max(target, obj->scale - step);
    // The exact float comparison works because std::min returns target itself once the step would
    // pass it. A target below 1, a power still recharging, never sets off the sparkle.
    if (growing && obj->scale == target && target >= 1.0f && !(obj->displayState & kTrayObjGrown) &&
        trayObjSparkle(obj) == 0) {
        obj->displayState |= kTrayObjGrown;
    }
}

bool traySparkleStep(TrayObj* obj, float t) {
    // Returns true while the sparkle goes on. At the end the flag and counter are both reset, as
    // trayIconGrow needs both clear before it can start another.
    float s = trayObjSparkle(obj) + kSparkleStep * t;
    if (s > kSparkleEnd) {
        obj->displayState &= ~kTrayObjGrown;
        trayObjSetSparkle(obj, 0);
        return false;
    }
    trayObjSetSparkle(obj, s);
    return true;
}

// Row i counts from the bottom, and -1 stands for the server tray. With rows 0 and 2 shown and row
// 1 hidden, i = 1 gives 2, so no gap is left. That test comes first because row 2 may then be the
// topmost one; with the server tray added, i = 2 is topmost and gives -1.
int trayWindowRowShows(int i, int rows, bool serverLayout) {
    const bool topmost = i == rows - 1;
    if (i == 1 && !trayRowShown(1) && trayRowShown(2)) return 2;
    if (!serverLayout) {
        if (i <= 2 && trayRowShown(i)) return i;
        return topmost ? -1 : std::min(i, 2);
    }
    return topmost ? -1 : std::min(i, 2);
}

float trayWindowHeightStep(float current, int rows, float scale, float t) {
    const float target = float(rows) * kTrayRowHeight * scale;
    if (current == 0) return target;
    // Moves by whole units: scale 0.85 at t = 1 gives 8.5, floored to 8. The min and max below
    // stop it at the target, so it never swings past.
    const float step = std::floor(scale * t * 10);
    if (current < target) return std::min(target, current + step);
    return std::max(target, current - step);
}

// Runs once a frame. Invalid entries are pruned and the server tray refreshed before rows are
// counted and slots drawn; slot clicks and drops happen during drawing, and stance upkeep and the
// duplicate check come last.
int trayWindow() {
    Entity* e = entPlayerPtr();
    if (!e || !e->pchar || !tray_Of(e)) return 0;
    Character* c = e->pchar;
    bool serverMode = false;
    // Mode number 0 among the active modes turns the window into a single row showing the server
    // tray.
    for (int i = 0; i < eaSize(&c->activeModes); ++i) serverMode |= c->activeModes[i] == 0;
    trayPruneInvalid();
    serverTrayUpdate(e);
    // Without this reset the rings would turn in their first frame and then stand still.
    for (EnduranceRing& r : g_rings) r.updated = false;
    float x = 0, y = 0, z = 0, w = 0, h = 0, scale = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(kWdwTray, &x, &y, &z, &w, &h, &scale, &colour, &back)) return 0;
    const TrayModel& m = trayModel();
    const int rows = serverMode ? 1 : trayRowsShownCount() + (m.serverHasPowers ? 1 : 0);
    g_height = trayWindowHeightStep(g_height, rows, scale, TIMESTEP);
    // The window keeps its height unscaled, so 100 screen units at scale 2 are stored as 50. The
    // scale test guards that division.
    if (WindowState* ws = windowState(kWdwTray); ws && windowIsOpen(kWdwTray) && scale > 0)
        ws->base.height = int(g_height / scale);
    const bool serverLayout = serverMode || m.serverHasPowers;
    const WindowState* tray = windowState(kWdwTray);
    const float fade = tray ? 1.0f - windowAnimFactor(tray) : 1.0f;
    // Mouse-look returns a dragged power to its slot.
    if (g_drag.dragging && g_drag.obj.type == kTrayItemType_Power && g_canLook) trayDragPutBack();
    for (int i = 0; i < rows; ++i) {
        // Rows are stacked upward from the bottom edge: with two rows at full height, row 0 starts
        // one row height below y and row 1 at y. While the window is still growing, the max holds
        // a row that does not fit yet at the top edge instead of above it.
        const float top = y + std::max(0.0f, g_height - float(i + 1) * kTrayRowHeight * scale);
        drawFrame(4, 1, x, top, z, w, kTrayRowHeight * scale, scale, colour, back, 0);
        const int shows = serverMode ? -1 : trayWindowRowShows(i, rows, serverLayout);
        const int trayNum = shows < 0 ? -1 : trayRowTray(shows);
        for (int s = 0; s < kTraySlots; ++s)
            traySlotDraw(e, s, trayNum, shows, x + (float(s) * kTraySlotSize + kTraySlotLeft) * scale,
                         top + kTrayRowHeight / 2 * scale, z, scale, colour, kWdwTray);
        if (shows >= 0) numberSelector(shows, x, top, z + 1, scale, colour);
        if (i + 1 < rows) drawStackJoint(x, top, z + 2, w, scale, colour, fade);
    }
    if (windowIsOpen(kWdwTray)) {
        // The three low bits are the three tray rows; the arrow points down only when all of them
        // are pinned open.
        const bool allSticky = (m.stickyFlags & 7) == 7;
        AtlasTex* arrow = tex(allSticky ? "Jelly_arrow_down.tga" : "Jelly_arrow_up.tga");
        if (arrow && drawSpriteButton(arrow, x + w - 50 * scale, y - arrow->height * scale / 2, z + 2, scale, scale, colour, kWhite, true) == kButtonClicked)
            cmdParse("alttraysticky", 0, 0);
    }
    // Escape calls off a queued power, a windup and the stance together.
    if (inpEdge(INP_ESCAPE)) {
        trayAbortQueuedPower();
        trayCancelWindup();
        trayClearStance(e);
    }
    // A stance left idle for kStanceIdleSeconds after the last activation is dropped, but not
    // while a target is still being picked.
    if (!trayPickPending() && c->stancePower &&
        timerServerSecondsSince2000() > trayLastActivateTime() + uint32_t(kStanceIdleSeconds))
        trayClearStance(e);
    tray_verifyNoDoubles(tray_Of(e), c->currentBuild);
    return 0;
}

void trayWindowInstall() {
    windowSetDrawFunction(kWdwTray, &trayWindow);
    // The interface's other drags (a chat tab) are this one drag too: the object rides in the
    // dragged tray object's pointer field, so a tray drag and a tab drag never run at once.
    UiHudHooks ui = uiHudHooks();
    // ui is a copy of the current hooks that is handed back below, so hooks not assigned here keep
    // their values.
    ui.dragInProgress = [] { return g_drag.dragging; };
    ui.dragStart = [](int type, void* object, const char* texture, float scale) {
        TrayObj obj{};
        obj.type = type;
        obj.scale = 1.0f;
        obj.trayKind = obj.trayNum = obj.slotNum = -1;
        // The drag only borrows this pointer and never frees it, so the object must live until the
        // drag ends.
        obj.storedItem = object;
        trayObjStartDrag(&obj, texture ? tex(texture) : nullptr, 0, scale);
    };
    ui.dragObject = [](int type) -> void* {
        // The type must match, so code asking for its own kind of object never gets the pointer of
        // another kind.
        return g_drag.dragging && g_drag.obj.type == type ? g_drag.obj.storedItem : nullptr;
    };
    ui.dragClear = &trayObjClearDrag;
    uiSetHudHooks(ui);
}

void trayWindowInstallDrops(WorldClickHooks* w) {
    // out may be null when the caller only asks whether a drag is going on.
    w->dragging = [](TrayDrag* out) {
        if (!g_drag.dragging) return false;
        if (out) {
            *out = TrayDrag{};
            out->type = g_drag.obj.type;
            out->slot[0] = g_drag.obj.trayKind;
            out->slot[1] = g_drag.obj.trayNum;
            out->slot[2] = g_drag.obj.slotNum;
            out->amount = 1;
            // Points at the live drag object, not a copy: its content is reset as soon as
            // trayObjClearDrag runs.
            out->object = &g_drag.obj;
        }
        return true;
    };
    w->dragEnd = &trayObjClearDrag;
    // Only a main slot was emptied by the drag and so needs its object back. Ending such a drag
    // through dragEnd alone leaves the slot empty.
    w->slotHolds = [](const TrayDrag* d) { return d && d->slot[0] == kTrayKind_Main; };
    w->putBack = [](const TrayDrag*) { trayDragPutBack(); };
}
