// The tailor: one session a client, from the first frame of the tailor (or supergroup costume)
// screen to its end, holding the costume as the slot had it, the copy being edited, the
// supergroup variant with its colour-code rows and the grants of the server's tailor-open
// command. The fee line and the payment choices (free session, discount coupon, half price)
// decide what is sent and charged; every way out puts the slot's own costume back on the
// player.
#pragma once

#include <cstdint>

struct Costume;
struct CostumeGeoSet;
struct Entity;

inline constexpr int kTailorPaymentStates = 11;
// Colour-code rows: choice 0 is the plain costume, rows 1 and up the supergroup variants.
inline constexpr int kTailorSgRows = 7;
inline constexpr int kTailorSgWords = 6;

// One row of the payment table.
struct TailorPaymentRow {
    bool couponUsed;
    bool freeUsed;
    const char* switchLabel;  // null: no switch in this state
    int next;
    int check;  // 0: paying is not checked; 1 to 3: the currency must cover the final cost
};
const TailorPaymentRow& tailorPaymentRow(int state);
// bits: 1 free sessions left, 2 a coupon held, 4 half price granted.
int tailorFirstPaymentState(int bits);
int tailorDiscountFor(int state, bool halfPrice);

// The fee line's numbers. onTailor: the tailor screen's three summands, else the power
// customisation screen's.
struct TailorFee {
    int summands[3];
    const char* labels[3];
    int total;
    int final;  // what is shown and charged
    int layout;  // 0 plain, 1 free session, 2 discount
};
TailorFee tailorComputeFee(int costumeCost, int costumeFee, int powerCost, int powerFee, bool onTailor,
                           int discount, bool freeUsed);
// truncate((100 - discount) x 0.01 x total) in single precision.
int tailorDiscounted(int total, int discount);

struct TailorSession {
    bool active = false;
    bool supergroup = false;
    Costume* start = nullptr;     // the slot's costume; never changed by the session
    Costume* tailored = nullptr;  // the copy worn and edited; the session frees it
    Costume* sgVariant = nullptr;
    uint32_t sgRows[kTailorSgRows][kTailorSgWords] = {};
    int sgRow = 0;       // the row worn (0: the plain costume)
    int sgPending = 0;   // the costume editor's chooser
    int startSlot = -1;
    int startBodyType = 0;
    uint32_t startSkin = 0;
    // Grants of the tailor-open command.
    uint32_t freeSessions = 0;
    bool bodyChange = false, halfPrice = false, bodyChangeAllowed = false;
    bool couponHeld = false;
    int payment = 0;
    bool couponUsed = false, freeUsed = false;
    int discount = 0;
    bool costFlag = false;
    int lastFinal = 0;
    bool finished = false;  // the last tab's Next sent the change
    int stance = 3;
    // Preview turn-in.
    bool firstFrame = true, turnIn = false;
    bool menusReloaded = false;  // the next frame writes the tailor-start colours once
    float turned = 0;  // degrees turned so far
    float turnTarget = 0;
};
TailorSession& tailorSession();
bool tailorSessionActive();

// Grants as the tailor-open command left them (the protocol's record), read at the start.
void tailorReadGrants();
void tailorSessionStart(bool supergroup);
void tailorSessionEnd(bool stay);
void tailorPaymentApply();
// The key of the reason paying is refused, or null.
const char* tailorPaymentMessage(int finalCost, int currency);
void tailorPaymentSwitch(bool costFlag);
// Draws the fee line; returns the final cost.
int tailorDrawFee(Entity* e, float xScale, float yScale);
// The fee numbers of the entity's session now (what the line shows).
TailorFee tailorFeeNow(Entity* e, bool onTailor);
void tailorFinish();
void tailorSgModeSwitch();
// Back to the tailor-start choice of a geo set after a step of its selection; kind: 0 bone
// set, 1 geometry, 2 texture, 3 mask. True when the tailor-start choice was taken.
bool tailorSelectStartChoice(CostumeGeoSet* geo, int kind);
// The region's change price against the slot's costume as "(+%i)" at (x, y) (reference units),
// red from 1; returns the price.
int tailorRegionCostLabel(Entity* e, const char* region, float x, float y);
// The geo set's part against the slot's tailor-start part as "(+%i)" (red, its part price) or
// "(+0)" (white) at (x, y); returns the price.
int tailorPartCostLabel(Entity* e, const CostumeGeoSet* geo, float x, float y);
// Every part of the region back on its tailor-start choice with its tailor-start colours.
void tailorRestoreRegion(struct CostumeOriginSet* origin, struct CostumeRegion* region);
// After a costume menu reload: the edited costume's choices selected in the new menus and, in
// a session, the tailor-start indexes recorded again from the slot's costume.
void tailorReselectParts(Entity* e);
// The slot's four colours (and a skin texture's skin colour) as the session began.
void tailorRestorePartColors(Costume* costume, int slot);
// The character's currency and the key of its label by side.
int tailorCurrency(const Entity* e);
int tailorMenu(bool supergroup);
// The preview's turn-in: degrees to turn this frame from yaw towards 10 degrees; running is
// cleared once the turn reaches it.
float tailorTurnStep(float yaw, float ticks, bool* running);

void tailorInstall();
void tailorResetForTests();
