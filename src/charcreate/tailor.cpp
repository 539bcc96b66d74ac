// Compiled with -ffp-contract=off: the fee's discount is worked out in single precision and
// must truncate the same way on every build.
#include "charcreate/tailor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "app/services.h"
#include "charcreate/bodyscreen.h"
#include "charcreate/costumechoosers.h"
#include "charcreate/costumeload.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumesave.h"
#include "charcreate/costumescreen.h"
#include "charcreate/creation.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/genderscreen.h"
#include "charcreate/powercustmodel.h"
#include "charcreate/previewcamera.h"
#include "charcreate/sgcostume.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/powercust.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "core/language/menumessages.h"
#include "core/language/msgformat.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/costumemenu.h"
#include "costume/costumenet.h"
#include "costume/costumesg.h"
#include "costume/costumeslot.h"
#include "costume/costumetailor.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entpowercust.h"
#include "entity/entservices.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/economycmds.h"
#include "renderer/texlib.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uiselectors.h"

namespace {

// Carries one edit of the player's costume from opening to payment, with g_session as the shared
// state. tailorSessionStart clones the slot's costume, puts the clone on the player and records
// the menu choices and colours that the restore functions return to. tailorFeeNow prices the
// edited copy and the power customisation, tailorPaymentApply turns the payment state into a
// discount and a free-session mark, and tailorFinish sends and charges the result.
// tailorSessionEnd dresses the player in their own costume again and then frees the copies.
TailorSession g_session;

// The payment table: coupon used, free session used, switch label, next state, check.
const TailorPaymentRow kPayment[kTailorPaymentStates] = {
    {false, false, nullptr, 0, 1},
    {false, false, "UseFreeToken", 2, 1},
    {false, true, "PayInfluence", 1, 0},
    {false, false, "UseCouponString", 4, 1},
    {true, false, "PayFullCost", 3, 2},
    {false, false, "UseCouponString", 6, 1},
    {true, false, "UseFreeToken", 7, 2},
    {false, true, "PayFullCost", 5, 0},
    {false, false, nullptr, 8, 3},
    {false, false, "UseFreeToken", 10, 3},
    {false, true, "PayInfluence", 9, 0},
};
// With half price granted the coupon bit makes no difference: 4 and 6 both start at row 8, 5 and 7
// at row 9. None of the starting rows spends a coupon or a free session; the player has to switch
// to one that does.
const int kFirstState[8] = {0, 1, 3, 5, 8, 9, 8, 9};

// Kept between frames, because drawArrowTab is given the same entry at each draw.
SelectionEntry g_switchTab{};

void toScreen(float* x, float* y) { scaleToScreen(x, y, true); }

Entity* player() { return entPlayerPtr(); }

// Gives the address of the slot's pointer, or null without a player or with curCostume out of
// range. The slot itself may still hold null, so callers test both.
Costume** slotOf(Entity* e) {
    if (!e || !e->pl) return nullptr;
    const int slot = e->pl->curCostume;
    return slot >= 0 && slot < kEntCostumeSlots ? &e->pl->costumes[slot] : nullptr;
}

bool couponHeld(const Entity* e) {
    const Character* c = e ? e->pchar : nullptr;
    for (int i = 0; c && i < eaSize(&c->salvageInv); ++i) {
        // Empty stacks and unnamed salvage are passed over; the name has to match in full and in
        // case.
        const GenericInvItem* it = c->salvageInv[i];
        const auto* s = it && it->amount > 0 ? static_cast<const Salvage*>(it->item) : nullptr;
        if (!s || !s->pchName || std::strcmp(s->pchName, "S_TailorDiscountCoupon") != 0) continue;
        if (s->maxInventoryAmount == 0 || it->amount - 1 <= s->maxInventoryAmount) return true;
    }
    return false;
}

CostumePart* partAt(Costume* c, int slot) {
    return c && slot >= 0 && slot < eaSize(&c->parts) ? c->parts[slot] : nullptr;
}

// The four colours of every part as the session began, kept in the part's spare words.
void rememberStartColors(Costume* c) {
    // The words and color arrays must be of equal size: this copy is as long as words, and the one
    // back in tailorRestorePartColors is as long as color.
    for (int slot = 0; c && slot < eaSize(&c->parts); ++slot)
        std::memcpy(c->parts[slot]->words, c->parts[slot]->color, sizeof c->parts[slot]->words);
}

bool hasSkinTexture(const CostumePart* p) {
    if (!p || !p->texture1) return false;
    std::string t = p->texture1;
    // The cast to unsigned char keeps tolower defined for bytes above 127 where char is signed.
    for (char& ch : t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return t.find("skin") != std::string::npos;
}

void wear(Entity* e, Costume* c) {
    if (!e || !c) return;
    entSetCostume(e, c);
    costume_Apply(e);
}

// The session's power customisation: the entity's list back, the edited copy freed.
void endPowerCustEdit(Entity* e) {
    PowerCustEditState& edit = powerCustEdit();
    if (!edit.editCopy) return;
    // The entity has to let go of the copy before it is freed. If it already holds some other
    // list, that one stays.
    if (e && e->powerCust == edit.editCopy) e->powerCust = edit.preEdit;
    powerCustList_Destroy(edit.editCopy);
    edit.editCopy = nullptr;
    edit.preEdit = nullptr;
}

void writeVariantCodes(Entity* e) {
    TailorSession& s = g_session;
    // Row 0 is the plain costume and has no codes, so nothing is stored for it.
    if (!s.sgVariant || s.sgRow <= 0 || s.sgRow >= kTailorSgRows) return;
    sgEncodeRow(e, s.sgVariant, s.sgRows[s.sgRow]);
}

void applyVariantCodes(Entity* e, int row) {
    TailorSession& s = g_session;
    if (!s.sgVariant || row <= 0 || row >= kTailorSgRows) return;
    uint32_t sg1 = 0, sg2 = 0;
    // The row's codes are decoded against the two supergroup colours. When costume_SgColors gives
    // none, the variant keeps the colours it has.
    if (costume_SgColors(e, &sg1, &sg2)) costume_DecodeSgMasks(s.sgVariant, sg1, sg2, s.sgRows[row]);
}

void makeVariant(Entity* e) {
    TailorSession& s = g_session;
    // The variant is cloned afresh from the edited copy, so it starts with the edits made so far.
    // The row's codes are not part of that: callers run applyVariantCodes afterwards.
    costume_Destroy(s.sgVariant);
    s.sgVariant = costume_Clone(s.tailored);
    wear(e, s.sgVariant);
    s.stance = kSgStanceStanding;
}

const char* currencyLabel() {
    switch (menuMessagesGetUiSkin()) {
    case 1: return "V_AvaialableInfluence";
    case 2: return "P_AvaialableInfluence";
    default: return "AvaialableInfluence";
    }
}

// Per region its bone set, per bone set its open geo set, per geo set its choice and mask.
void recordStartIndexes() {
    const CostumeOriginSet* origin = costumeCurrentOrigin();
    for (int r = 0; origin && r < eaSize(&origin->regions); ++r) {
        CostumeRegion* region = origin->regions[r];
        region->tailorStartBoneSet = region->currentBoneSet;
        for (int b = 0; b < eaSize(&region->boneSets); ++b) {
            CostumeBoneSet* bone = region->boneSets[b];
            bone->tailorStartGeoSet = 0;
            for (int g = 0; g < eaSize(&bone->geo); ++g) {
                CostumeGeoSet* geo = bone->geo[g];
                // If several geo sets are open the last one is recorded, and 0 stands if none is.
                if (geo->isOpen) bone->tailorStartGeoSet = g;
                geo->tailorStartInfo = geo->currentInfo;
                geo->tailorStartMask = geo->currentMask;
            }
        }
    }
}

const char* orEmpty(const char* s) { return s ? s : ""; }

// "mask" geometries and the weapons pair count as the same body set.
bool sameBodySet(const CostumePart* a, const CostumePart* b) {
    const char* x = orEmpty(a->bodySetName);
    const char* y = orEmpty(b->bodySetName);
    if (nocase::equal(x, y)) return true;
    if ((nocase::equal(x, "weapons") && nocase::equal(y, "veraviri weapons")) ||
        (nocase::equal(y, "weapons") && nocase::equal(x, "veraviri weapons")))
        return true;
    // A mask on either side is enough here, but samePart still asks for equal geometry names, so
    // swapping one mask for another remains a change.
    return strstri(orEmpty(a->geometry), "mask") || strstri(orEmpty(b->geometry), "mask");
}

// Compares body set, geometry and textures but not colours, so recolouring alone leaves a part the
// same. No earlier part counts as a change, and a null name equals an empty one.
bool samePart(const CostumePart* now, const CostumePart* was) {
    return was && sameBodySet(now, was) && nocase::equal(orEmpty(now->geometry), orEmpty(was->geometry)) &&
           nocase::equal(orEmpty(now->texture1), orEmpty(was->texture1)) &&
           nocase::equal(orEmpty(now->texture2), orEmpty(was->texture2));
}

// Takes reference units and converts them itself; a point that had already been through toScreen
// would be scaled twice.
void printAt(const char* text, float x, float y, float scale, uint32_t colour) {
    toScreen(&x, &y);
    uiTextPrint(kUiFontDefault, x, y, 5001, scale, scale, kUiPrintCentre, colour, colour, text);
}

}  // namespace

const TailorPaymentRow& tailorPaymentRow(int state) {
    // A state out of range reads the nearest row: -1 gives row 0 and 11 gives row 10.
    return kPayment[std::clamp(state, 0, kTailorPaymentStates - 1)];
}

// A free session and a coupon together give bits 3 and so row 5, from which the switch runs
// through 6 (coupon) and 7 (free session) back to 5.
int tailorFirstPaymentState(int bits) { return kFirstState[bits & 7]; }

int tailorDiscountFor(int state, bool halfPrice) {
    // Half price replaces the coupon's 25 and is not added to it, so the result is 50, 25 or 0.
    if (halfPrice) return 50;
    return tailorPaymentRow(state).couponUsed ? 25 : 0;
}

int tailorDiscounted(int total, int discount) {
    // For 25 percent off 1001 the factor is 0.75, the cost 750.75 and the result 750; at half
    // price 500.5 becomes 500. The factor is rounded to single precision before it meets the
    // total, so regrouping the product could change the result.
    const float factor = float(100 - discount) * 0.01f;
    const float cost = factor * float(total);
    return int(cost);
}

TailorFee tailorComputeFee(int C, int Fc, int P, int Fp, bool onTailor, int discount, bool freeUsed) {
    TailorFee f{};
    // Both splits add up to C + P. With C 1000, Fc 200, P 300 and Fp 100 the tailor screen shows
    // 200 + 800 + 300 and the other screen 1000 + 100 + 200, each 1300.
    if (onTailor) {
        f.summands[0] = Fc, f.labels[0] = "FeeString";
        f.summands[1] = C - Fc, f.labels[1] = "ChangeCost";
        f.summands[2] = P, f.labels[2] = "PowerCustFeeString";
    } else {
        f.summands[0] = C, f.labels[0] = "TailorString";
        f.summands[1] = Fp, f.labels[1] = "PowerCustFeeString";
        f.summands[2] = P - Fp, f.labels[2] = "ChangeCost";
    }
    f.total = C + P;
    // A free session wins over a discount. The final cost stays the full total even so, because
    // tailorFinish skips the charge by looking at freeUsed and not by finding a cost of zero.
    if (freeUsed) {
        f.layout = 1;
        f.final = f.total;
    } else if (discount > 0) {
        f.layout = 2;
        f.final = tailorDiscounted(f.total, discount);
    } else {
        f.final = f.total;
    }
    return f;
}

TailorSession& tailorSession() { return g_session; }
bool tailorSessionActive() { return g_session.active && g_session.tailored; }

void tailorReadGrants() {
    TailorSession& s = g_session;
    const TailorState* t = tailorState();
    // Without a grant record all four values are written as none, so grants of an earlier start
    // cannot linger.
    s.freeSessions = t ? t->freeChange : 0;
    s.bodyChange = t && t->direct;
    s.halfPrice = t && t->secondFlag;
    s.bodyChangeAllowed = t && t->selectionMode == 2;
}

int tailorCurrency(const Entity* e) { return e && e->pchar ? e->pchar->influence : 0; }

int tailorRegionCostLabel(Entity* e, const char* region, float x, float y) {
    const Costume* c = g_session.tailored;
    const int cost = c && region ? costume_RegionChangeCost(c, e, region, false) : 0;
    toScreen(&x, &y);
    const uint32_t colour = cost >= 1 ? 0xFF0000FFu : 0xFFFFFFFFu;
    uiTextPrint(kUiFontDefault, x, y, 5003, 0.8f, 0.8f, 0, colour, colour, ("(+" + std::to_string(cost) + ")").c_str());
    return cost;
}

int tailorPartCostLabel(Entity* e, const CostumeGeoSet* geo, float x, float y) {
    TailorSession& s = g_session;
    // A geo set without a body part name gives -1, which partAt turns into null, and the label
    // becomes a white (+0).
    const int slot = geo && geo->bodyPartName ? bodyPartIndexFromName(geo->bodyPartName) : -1;
    const CostumePart* now = partAt(s.tailored, slot);
    const bool differs = now && !samePart(now, partAt(s.start, slot));
    const int cost = differs ? costume_PartTailorCost(e, now) : 0;
    toScreen(&x, &y);
    // The colour follows the difference and not the price: a changed part that costs 0 is still
    // red, whereas tailorRegionCostLabel goes by the cost.
    const uint32_t colour = differs ? 0xFF0000FFu : 0xFFFFFFFFu;
    uiTextPrint(kUiFontDefault, x, y, 5003, 0.8f, 0.8f, 0, colour, colour, ("(+" + std::to_string(cost) + ")").c_str());
    return cost;
}

void tailorRestoreRegion(CostumeOriginSet* origin, CostumeRegion* region) {
    TailorSession& s = g_session;
    if (!tailorSessionActive() || !origin || !region) return;
    // The selection recorded when the session began stands for the slot's parts even where
    // the slot's costume names no region for them.
    if (region->tailorStartBoneSet >= 0 && region->tailorStartBoneSet < eaSize(&region->boneSets))
        region->currentBoneSet = region->tailorStartBoneSet;
    // Collects the parts of the current bone set only. The menu indexes are put back in every bone
    // set of the region, but colours return just for the parts that are in use.
    std::vector<int> slots;
    for (int b = 0; b < eaSize(&region->boneSets); ++b) {
        CostumeBoneSet* bone = region->boneSets[b];
        for (int g = 0; g < eaSize(&bone->geo); ++g) {
            CostumeGeoSet* geo = bone->geo[g];
            // A negative start index holds no choice to go back to, so the geo set keeps its
            // present one.
            if (geo->tailorStartInfo < 0) continue;
            geo->currentInfo = geo->tailorStartInfo;
            geo->currentMask = geo->tailorStartMask;
            if (b == region->currentBoneSet && geo->bodyPartName) slots.push_back(bodyPartIndexFromName(geo->bodyPartName));
        }
    }
    costumeMenuRefreshParts(false);
    // The colours follow the refresh and come before costume_Apply, so the player shows choices
    // and colours together. partAt drops a slot the costume does not have.
    for (const int k : slots) tailorRestorePartColors(s.tailored, k);
    if (Entity* e = player()) costume_Apply(e);
}

void tailorReselectParts(Entity* e) {
    TailorSession& s = g_session;
    CostumeOriginSet* origin = const_cast<CostumeOriginSet*>(costumeCurrentOrigin());
    // This holds only while the player wears the plain copy. With a supergroup variant on, the
    // start indexes are left as they are and only costumeMenuReapplyParts runs.
    if (tailorSessionActive() && origin && e && e->costume == s.tailored) {
        // The new menus know nothing of the session: select the slot's costume to record where
        // the tailor started, then the edited costume over it.
        for (int k = 0; k < eaSize(&s.start->parts); ++k) {
            const BodyPart* bp = bodyPartAt(k);
            costumeMenuSelectPart(s.start->parts[k], origin, bp ? bp->name : s.start->parts[k]->name);
        }
        // Has to run while the slot's costume is still the one selected. After
        // costumeMenuReapplyParts the current indexes would describe the edited costume, and the
        // way back to the start would be lost.
        recordStartIndexes();
        s.menusReloaded = true;
    }
    costumeMenuReapplyParts();
}

void tailorRestorePartColors(Costume* c, int slot) {
    CostumePart* p = partAt(c, slot);
    if (!p) return;
    // Reads the spare words of this same costume, so it must have been through
    // rememberStartColors; tailorSessionStart does that for the slot's costume and for its copy.
    std::memcpy(p->color, p->words, sizeof p->color);
    // The skin colour belongs to the whole costume, so restoring one skin-textured part resets it
    // for the others too.
    if (hasSkinTexture(p)) c->skinColor = g_session.startSkin;
}

void tailorSessionStart(bool supergroup) {
    TailorSession& s = g_session;
    Entity* e = player();
    Costume** slot = slotOf(e);
    // Without a costume in the slot nothing is touched: no session begins, and one already running
    // stays as it was.
    if (!slot || !*slot) return;
    tailorReadGrants();
    // The preview's textures load at once for the session (raised once however often it starts).
    if (!s.active) texForegroundBegin();
    s.active = true;
    s.supergroup = supergroup;
    // Points at the slot's own costume and does not own it, which is why only tailored and
    // sgVariant are freed at the end.
    s.start = *slot;
    s.startSlot = e->pl->curCostume;
    s.startBodyType = s.start->bodyType;
    s.startSkin = s.start->skinColor;
    rememberStartColors(s.start);
    // 1-2: the slot's costume copied and worn.
    costume_Destroy(s.tailored);
    s.tailored = costume_Clone(s.start);
    rememberStartColors(s.tailored);
    wear(e, s.tailored);
    // 3: the menus follow the costume; the start indexes are recorded.
    costumeEditor().legacyOverride = true;
    costumeMenuFollowBodyType(e, true);
    costumeEditor().legacyOverride = false;
    previewCamera().zoomedIn = false;
    recordStartIndexes();
    // 4: the variant's codes go to the row of the slot's colour set.
    const int row = std::clamp(s.start->sgColorSet + 1, 1, kTailorSgRows - 1);
    // A colour set of 0 goes to row 1, and 5 or more to row 6. sgRow is set first because
    // writeVariantCodes takes its row from there. The tailored copy is already worn by now, so the
    // variant can be freed.
    if (s.sgVariant) {
        s.sgRow = row;
        writeVariantCodes(e);
        costume_Destroy(s.sgVariant);
        s.sgVariant = nullptr;
    } else {
        std::fill(s.sgRows[row], s.sgRows[row] + kTailorSgWords, 0u);
    }
    s.sgRow = s.sgPending = 0;
    // 5: the supergroup screen wears a variant at once.
    if (supergroup) {
        makeVariant(e);
        s.sgRow = s.sgPending = 1;
        uiNet_sendHideEmblemUpdate(e->pl->hideEmblem != 0);
    }
    // 6-7.
    costumeSidePanelTailorStart(supergroup);
    s.couponHeld = couponHeld(e);
    costume_SaveColors(s.tailored);
    if (supergroup) {
        costume_RestoreColors(s.sgVariant);
        applyVariantCodes(e, s.sgRow);
        costume_Apply(e);
    } else {
        costumeMenuValidateWeapons();
    }
    const int bits = (s.freeSessions > 0 ? 1 : 0) | (s.couponHeld ? 2 : 0) | (s.halfPrice ? 4 : 0);
    s.payment = tailorFirstPaymentState(bits);
    s.firstFrame = true;
    s.turnIn = false;
    powerCustBeginEdit(e);
}

void tailorSessionEnd(bool stay) {
    TailorSession& s = g_session;
    Entity* e = player();
    const bool wasActive = s.active;
    genderStopBodyChangeFx();
    // The foreground loading is ended only if a session began it, so that the two calls stay
    // paired when this runs without one.
    if (wasActive) texForegroundEnd();
    setGameState(4);
    // A body-change visit that did not finish gives the slot its own costume back.
    if (wasActive && !s.finished && bodyKeptCostume()) bodyEditBack();
    if (e && e->pl) {
        Costume** slot = slotOf(e);
        // In supergroup mode the player's own costume is the supergroup one, if it exists;
        // otherwise it is the slot's.
        Costume* own = e->pl->sgMode && e->pl->sgCostume ? e->pl->sgCostume : slot ? *slot : nullptr;
        if (own) {
            own->filePrefix = nullptr;
            wear(e, own);
        }
    }
    // Has to come after wear above, since until then the player has one of these two on.
    costume_Destroy(s.tailored);
    costume_Destroy(s.sgVariant);
    endPowerCustEdit(e);
    s = TailorSession{};
    creation().bodyEditMode = 0;
    creation().tailorActive = false;
    if (!stay) start_menu(MENU_GAME);
}

// tailorFeeNow reads the discount and the free-session mark, not the payment state, so a switch of
// payment changes the fee only once this has run.
void tailorPaymentApply() {
    TailorSession& s = g_session;
    const TailorPaymentRow& row = tailorPaymentRow(s.payment);
    s.couponUsed = row.couponUsed;
    s.freeUsed = row.freeUsed;
    s.discount = tailorDiscountFor(s.payment, s.halfPrice);
}

const char* tailorPaymentMessage(int finalCost, int currency) {
    // Having exactly the cost is enough: 500 against 500 gives no message. The rows with check 0
    // are the ones that use a free session, so no cost is compared there.
    if (tailorPaymentRow(g_session.payment).check == 0 || finalCost <= currency) return nullptr;
    switch (menuMessagesGetUiSkin()) {
    case 1: return "CostumeNotEnoughInfamy";
    case 2: return "CostumeNotEnoughInformation";
    default: return "CostumeNotEnoughInfluence";
    }
}

void tailorPaymentSwitch(bool costFlag) {
    const TailorPaymentRow& row = tailorPaymentRow(g_session.payment);
    // Rows 0 and 8 have no label, because with no coupon or free session to choose there is
    // nothing to switch to.
    if (!costFlag || !row.switchLabel) return;
    g_switchTab.name = row.switchLabel;
    float x = 840, y = 745;
    toScreen(&x, &y);
    if (drawArrowTab(&g_switchTab, x, y, 5000, 270, 0.6f, 0, kArrowRight) == kCreatorClicked) g_session.payment = row.next;
}

TailorFee tailorFeeNow(Entity* e, bool onTailor) {
    TailorSession& s = g_session;
    const int mode = creation().bodyEditMode;
    const Costume* c = s.tailored ? s.tailored : e ? e->costume : nullptr;
    int C = c ? costume_TailorCost(mode, c, e) : 0;
    // A changed body type is priced without the entry fee; the line shows and charges it.
    if (mode == kBodyEditBodyChanged && C) C += costume_EntryFee(e);
    // Powers are priced only while their edit is open; endPowerCustEdit sets preEdit back to null.
    const int P = powerCustEdit().preEdit ? powerCustTotalCost(e) : 0;
    // An entry fee counts only beside a cost. With C at 0 and the fee still in place, the summand
    // C - Fc would turn negative.
    const int Fc = C ? costume_EntryFee(e) : 0;
    const int Fp = P ? powerCust_EntryFee(e) : 0;
    // Besides returning numbers, this writes to the session. When nothing is to be paid, the
    // discount and the free-session mark are dropped, and they stay off until tailorPaymentApply
    // sets them again.
    if (C == 0 && P == 0) {
        s.costFlag = false;
        s.discount = 0;
        s.freeUsed = false;
    } else {
        s.costFlag = true;
    }
    return tailorComputeFee(C, Fc, P, Fp, onTailor, s.discount, s.freeUsed);
}

int tailorDrawFee(Entity* e, float xScale, float yScale) {
    TailorSession& s = g_session;
    const TailorFee f = tailorFeeNow(e, menuIsCurrent(MENU_TAILOR));
    float sx = 1, sy = 1;
    calcScreenScale(&sx, &sy);
    // The horizontal scale is weighed against twice the vertical one: 1.6 and 0.6 give 1.2, which
    // is below 1.3, so the text shrinks by the factor 1 / 1.3.
    const float small = std::min(sx, 2 * sy);
    float scale = std::min(xScale, yScale);
    if (small < 1.3f) scale *= 0.7692308f;
    // The layout picks one column from each table below. The third sits closer together to leave
    // room for the discount and the final cost.
    const int L = f.layout;
    const float first[3] = {300, 300, 250}, plus1[3] = {350, 350, 290}, second[3] = {400, 400, 330},
                plus2[3] = {450, 450, 370}, third[3] = {500, 500, 410}, equal[3] = {550, 550, 450},
                total[3] = {600, 640, 490};
    const float xs[3] = {first[L], second[L], third[L]};
    for (int i = 0; i < 3; ++i) {
        printAt(localizedPrintf(f.labels[i]), xs[i], 740, scale, 0xFFFFFFFFu);
        printAt(localizedPrintf("InfluenceWithCommas", f.summands[i]), xs[i], 755, scale, 0xFFFFFFFFu);
    }
    printAt("+", plus1[L], 747, scale, 0xFFFFFFFFu);
    printAt("+", plus2[L], 747, scale, 0xFFFFFFFFu);
    printAt("=", equal[L], 747, scale, 0xFFFFFFFFu);
    s.lastFinal = f.final;
    if (L == 1) {
        printAt(localizedPrintf("UsingFreeTailorSession", int(s.freeSessions)), total[L], 740, scale, 0xFFFFFFFFu);
        printAt(localizedPrintf("FeeWaived"), total[L], 755, scale, 0xFFFFFFFFu);
        // With a free session there is no price to hold against the currency, so the line ends
        // before the separator. Total and final are equal in this layout.
        return f.total;
    }
    printAt(localizedPrintf("TotalTailorCost"), total[L], 740, scale, 0xFFFFFFFFu);
    printAt(localizedPrintf("InfluenceWithCommas", f.total), total[L], 755, scale, 0xFFFFFFFFu);
    float separator = 640, avail = 695;
    if (L == 2) {
        printAt("-", 520, 747, scale, 0xFFFFFFFFu);
        printAt(localizedPrintf("DiscountAmount"), 550, 740, scale, 0xFFFFFFFFu);
        printAt((std::to_string(s.discount) + "%").c_str(), 550, 755, scale, 0xFFFFFFFFu);
        printAt("=", 580, 747, scale, 0xFFFFFFFFu);
        printAt(localizedPrintf("FinalCost"), 620, 740, scale, 0xFFFFFFFFu);
        printAt(localizedPrintf("InfluenceWithCommas", f.final), 620, 755, scale, 0xFFFFFFFFu);
        separator = 650, avail = 705;
    }
    float lx = separator, ly = 725;
    toScreen(&lx, &ly);
    uiTextPrint(kUiFontDefault, lx, ly, 5001, scale, scale, kUiPrintCentre, 0xFFFFFFFFu, 0xFFFFFFFFu, "|");
    const int held = tailorCurrency(e);
    // Agrees with tailorPaymentMessage: holding exactly the final cost is enough and stays white.
    const uint32_t colour = held < f.final ? 0xFF0000FFu : 0xFFFFFFFFu;
    printAt(localizedPrintf(currencyLabel()), avail, 740, scale, 0xFFFFFFFFu);
    printAt(localizedPrintf("InfluenceWithCommas", held), avail, 755, scale, colour);
    return f.final;
}

void tailorFinish() {
    TailorSession& s = g_session;
    Entity* e = player();
    if (!e || !e->pl) return;
    s.finished = true;
    // The supergroup colour codes (row 1) and the hide-emblem bit go first, always.
    uiNet_sendSendSgcostumeData(&s.sgRows[1], e->pl->hideEmblem != 0, 1);
    if (s.tailored) costume_RestoreColors(s.tailored);
    // The flag is what the last tailorFeeNow left, so the fee has to be worked out after the last
    // edit and before this call. When nothing changed, no tailor command goes out.
    if (!s.costFlag) return;
    if (e->pl->costumeChangeBlocked) {
        svcChat().systemMessage(localizedPrintf("CostumeCannotChange"), kCostumeChatType);
        return;
    }
    // Comes before the fee and the flags below, since both read the marks it sets.
    tailorPaymentApply();
    // What is charged is the final cost the line showed.
    const int charge = tailorFeeNow(e, menuIsCurrent(MENU_TAILOR)).final;
    const int mode = creation().bodyEditMode;
    if (mode == kBodyEditBodyChanged && s.tailored) {
        const int bt = s.tailored->bodyType;
        e->gender = e->nameGender = bt == 1 || bt == 3 ? 3 : 2;
    }
    // The prefix is taken off for the send and put back after it, so the costume is sent without
    // it while the copy worn here keeps it.
    const char* prefix = s.tailored ? s.tailored->filePrefix : nullptr;
    if (s.tailored) s.tailored->filePrefix = nullptr;
    // No payment row sets both marks, so the flags are 0, 1 for a free session or 2 for a coupon.
    const int flags = (s.freeUsed ? 1 : 0) | (s.couponUsed ? 2 : 0);
    uiNet_sendSendTailor(
        mode, [](Packet* p, const void* c) { costume_Send(p, static_cast<const Costume*>(c)); }, s.tailored,
        [](Packet* p, const void* l) { powerCustList_Send(p, static_cast<const PowerCustList*>(l)); }, e->powerCust,
        flags);
    if (s.tailored) s.tailored->filePrefix = prefix;
    // Lowers the client's own figure at once and stops at zero: 300 held and 500 charged leave 0.
    if (!s.freeUsed && e->pchar) e->pchar->influence = std::max(0, e->pchar->influence - charge);
}

void tailorSgModeSwitch() {
    TailorSession& s = g_session;
    Entity* e = player();
    const int p = std::clamp(s.sgPending, 0, kTailorSgRows - 1);
    // The codes of the row being left are stored before sgRow changes. From row 2 to 3 the same
    // variant stays and is recoloured; from 2 to 0 the plain copy is put on before the variant is
    // freed; from 0 to 3 a new variant is made.
    if (s.sgRow != 0) {
        writeVariantCodes(e);
        if (p == 0) {
            wear(e, s.tailored);
            costume_Destroy(s.sgVariant);
            s.sgVariant = nullptr;
        }
    } else if (p != 0) {
        makeVariant(e);
    }
    s.sgRow = p;
    costume_RestoreColors(s.tailored);
    if (p != 0) {
        costume_RestoreColors(s.sgVariant);
        applyVariantCodes(e, p);
    }
}

bool tailorSelectStartChoice(CostumeGeoSet* geo, int kind) {
    if (!tailorSessionActive() || !geo || !menuIsCurrent(MENU_TAILOR)) return false;
    CostumeBoneSet* bone = geo->boneSet;
    CostumeRegion* region = bone ? bone->region : nullptr;
    bool back = false;
    // Only the choice just stepped is compared. Stepping onto the start texture counts even if the
    // mask differs, and then both indexes go back together.
    switch (kind) {
    case 0: back = region && bone->index == region->tailorStartBoneSet; break;
    case 1:
    case 2: back = geo->currentInfo == geo->tailorStartInfo; break;
    case 3: back = geo->currentMask == geo->tailorStartMask; break;
    default: break;
    }
    // Without a start choice the index is negative, and a negative current index could match it
    // and pass for a return to the start.
    if (!back || geo->tailorStartInfo < 0) return false;
    geo->currentInfo = geo->tailorStartInfo;
    geo->currentMask = geo->tailorStartMask;
    costumeMenuRefreshParts(false);
    if (geo->bodyPartName) {
        const int slot = bodyPartIndexFromName(geo->bodyPartName);
        tailorRestorePartColors(g_session.tailored, slot);
        if (Entity* e = player()) costume_Apply(e);
    }
    return true;
}

// Only frees the copies and clears the state; unlike tailorSessionEnd it changes no screen and
// puts no costume back on the player.
void tailorResetForTests() {
    costume_Destroy(g_session.tailored);
    costume_Destroy(g_session.sgVariant);
    g_session = TailorSession{};
    g_switchTab = SelectionEntry{};
}
