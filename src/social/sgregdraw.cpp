// The supergroup registration screen (menu 13) drawn over the 1024 x 768 form: the twelve text
// fields, the emblem button, the two colour swatches, the permissions box, the flashes and the
// Accept and Cancel pair; and its three sub-screens: the emblem picker, the colour picker and
// the permissions editor. What each shows and does is kept by sgregister and sgperms.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/input.h"
#include "app/mainloop.h"
#include "core/language/menumessages.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/supergroup.h"
#include "protocol/groups.h"
#include "social/sgdrawutil.h"
#include "social/sgperms.h"
#include "social/sgregister.h"
#include "social/socialhooks.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"

namespace {

// Base depth of the form. Highlights lie 1 above it, text and sprites 2, the edit box 3, flashes 4
// and the sub-screens 20 or more, so a sub-screen covers the whole form.
constexpr float kZ = 10;
constexpr uint32_t kWhite = 0xffffffffu, kFaint = 0xffffff60u, kHover = 0xffffff20u, kCurrent = 0xffffff38u;
constexpr uint32_t kOverlay = 0x000000c8u;
constexpr float kFormWidth = 1024, kFormHeight = 768;

struct FieldBox {
    float x, y, w, h;
};
// Indexed by field number, so the order must match the fields of the registration model. Drawing,
// clicks, the edit box and the flashes all take their place from here.
constexpr FieldBox kBoxes[SUPER_TOTAL_TEXT_FIELDS] = {
    {272, 193, 302, 29}, {272, 244, 302, 43}, {398, 320, 158, 20}, {398, 346, 158, 20},
    {398, 372, 158, 20}, {398, 398, 158, 20}, {398, 424, 158, 20}, {398, 450, 158, 20},
    {575, 193, 203, 94}, {575, 309, 203, 20}, {627, 461, 106, 21}, {272, 503, 505, 99}};
constexpr FieldBox kEmblemButton{414, 624, 84, 67};
constexpr FieldBox kColourBoxes[2] = {{708, 624, 33, 35}, {708, 660, 33, 31}};
// The centre of this box is 676, 420, which permissionsBox uses as plain numbers; moving the box
// means changing them too.
constexpr FieldBox kPermissionsBox{575, 402, 202, 36};

// The emblem picker's grid and the colour picker's swatches.
constexpr float kEmblemIcon = 45, kEmblemColumnGap = 10, kEmblemRowGap = 11;
// Sixteen icons with their gaps take 870 units, which fits the 910-unit area.
constexpr int kEmblemsPerRow = 16;
constexpr float kEmblemAreaWidth = 910, kEmblemAreaHeight = 469;
constexpr float kSwatch = 25, kSwatchGap = 10, kSwatchLeft = 342;
// Ten swatches with nine gaps are 340 wide, so starting at 342 centres them on 512, the middle of
// the form.
constexpr int kSwatchesPerRow = 10;

// The permissions editor.
constexpr float kEditorRow = 25, kEditorTop = 60, kCheckScale = 1.2f;
constexpr uint32_t kDefaultsGrey = 0x888888ffu, kAcceptGreen = 0x00ff00ffu;

// One edit box serves all text fields and is bound to one at a time; editField -1 means it is
// bound to none.
struct RegDraw {
    UIEdit* edit = nullptr;  // the focused field's box
    int editField = -1;
    ScrollBar emblemBar{};
};
RegDraw g;

CBox cbox(const FieldBox& b) {
    CBox c;
    BuildCBox(&c, b.x, b.y, b.w, b.h);
    return c;
}

bool over(const FieldBox& b) {
    const CBox c = cbox(b);
    return mouseCollision(&c);
}

bool clicked(const FieldBox& b) {
    const CBox c = cbox(b);
    return mouseClickHit(&c, kMouseButtonLeft);
}

void rect(const FieldBox& b, float z, uint32_t rgba) { drawWhiteRect(b.x, b.y, z, b.w, b.h, rgba, false); }

// Scans this frame's text input up to its end record, and also copes with no buffer at all.
bool tabPressed() {
    for (const InpTextRecord* r = inpTextBuffer(); r && r->type != kInpTextEnd; r = inpTextNext(r))
        if (r->type == kInpTextKey && r->code == INP_TAB) return true;
    return false;
}

// The focused field's edit box follows the model's focus; its text goes back to the model.
void focusedEdit(int field) {
    SgRegistration& reg = sgRegistration();
    // Created on first use and then kept until sgRegDrawResetForTests destroys it.
    if (!g.edit) g.edit = uiEditCreateSimple();
    // The model's text is loaded only when the focus changes. After that the text flows from the
    // edit box to the model on each call. A negative field gives the keyboard focus back once and
    // then does nothing.
    if (g.editField != field) {
        g.editField = field;
        if (field < 0) {
            uiEditReturnFocus(g.edit);
            return;
        }
        // The limit and line mode belong to the field, so they are set before its text is loaded;
        // otherwise the previous field's settings would still apply.
        uiEditSetLimit(g.edit, kEditLimitBytes, sgRegFieldLimit(field));
        uiEditSetSingleLine(g.edit, !sgRegFieldMultiline(field));
        uiEditSetUTF8Text(g.edit, reg.text[field].c_str());
        uiEditTakeFocus(g.edit);
    }
    if (field < 0) return;
    const FieldBox& b = kBoxes[field];
    uiEditSetScale(g.edit, 1);
    uiEditSetBox(g.edit, b.x + 3, b.y + 2, kZ + 3, b.w - 6, b.h - 4, 0);  // places, takes the keys, draws
    // Read after the box has taken this frame's keys, so that what was just typed reaches the
    // model in the same frame.
    sgRegSetText(field, uiEditGetUTF8TextTemp(g.edit));
}

void textFields() {
    SgRegistration& reg = sgRegistration();
    for (int f = 0; f < SUPER_TOTAL_TEXT_FIELDS; ++f) {
        const FieldBox& b = kBoxes[f];
        const bool editable = sgRegEditable(f);
        std::string& text = reg.text[f];
        // Text made only of spaces counts as empty, so the field shows its prompt again and not a
        // blank.
        if (text.find_first_not_of(' ') == std::string::npos) text.clear();
        if (f == reg.current) {
            rect(b, kZ + 1, kCurrent);
        } else {
            if (editable && over(b)) rect(b, kZ + 1, kHover);
            if (!text.empty()) {
                // Long text is cut at the edge of the field and doesn't run over its neighbours.
                UIBox clip{b.x, b.y, b.w, b.h};
                clipperPush(&clip);
                sgPrint(text.c_str(), b.x + 3, b.y + 3, kZ + 2, 1, kWhite);
                clipperPop();
            } else if (editable) {
                sgPrintKey("ClickToEdit", b.x + 3, b.y + 3, kZ + 2, 1, kFaint);
            }
        }
        if (editable && f != reg.current && clicked(b)) {
            // The old field is committed while it still has the focus, and only then does the
            // focus move. The edit box follows after the loop, in the same frame.
            sgRegCommit();
            sgRegFocus(f);
        }
    }
    focusedEdit(reg.current);
    // Tab is handled after focusedEdit, so the leaving field's text is already in the model. The
    // edit box moves to the new field on the next frame.
    if (reg.current >= 0 && tabPressed()) sgRegTab();
}

void emblemButton() {
    SgRegistration& reg = sgRegistration();
    const bool editable = sgRegEditable(SUPER_EMBLEM);
    if (editable && over(kEmblemButton)) rect(kEmblemButton, kZ + 1, kHover);
    // An emblem without a name draws nothing, but the button still works. The 45-unit icon is
    // centred in the 84 by 67 button, at 433.5, 635.
    if (const char* name = sgEmblemName(reg.emblem))
        sgSprite(uiArt(sgEmblemTexture(name).c_str()), kEmblemButton.x + (kEmblemButton.w - kEmblemIcon) / 2,
                 kEmblemButton.y + (kEmblemButton.h - kEmblemIcon) / 2, kZ + 2, kEmblemIcon, kEmblemIcon, kWhite);
    if (editable && clicked(kEmblemButton)) reg.subScreen = kSgSubEmblem;
}

void colourSwatches() {
    SgRegistration& reg = sgRegistration();
    const bool editable = sgRegEditable(SUPER_COLOR);
    const auto ring = VTR_HOOK_MEMBER(socialSupergroupHooks(), drawColourRing);
    for (int c = 0; c < 2; ++c) {
        const FieldBox& b = kColourBoxes[c];
        const int flags = editable ? 2 | 4 : 0;  // clickable with its hover ring
        // Without the drawing hook there is neither a swatch nor a click. The ring is placed by
        // its centre, unlike the boxes, which hold their top left corner.
        const bool hit = ring && ring(b.x + b.w / 2, b.y + b.h / 2, kZ + 2, flags, reg.copy.colours[c], 1);
        if (editable && hit) reg.subScreen = c == 0 ? kSgSubColour1 : kSgSubColour2;
    }
}

void permissionsBox() {
    SgRegistration& reg = sgRegistration();
    // No editable test here: any player who sees the form can open the permissions, and the editor
    // itself decides what may be changed.
    if (over(kPermissionsBox)) rect(kPermissionsBox, kZ + 1, kHover);
    sgPrintCentred(localizedPrintf("ClickToEdit"), 676, 420 - uiTextHeight(kUiFontDefault, 1) / 2, kZ + 2, 1, kWhite);
    if (clicked(kPermissionsBox)) {
        // The focused field is committed before the sub-screen takes over the input.
        sgRegCommit();
        reg.subScreen = kSgSubPermissions;
    }
}

void flashes() {
    const SgRegistration& reg = sgRegistration();
    for (int f = 0; f < SUPER_TOTAL_TEXT_FIELDS; ++f) {
        // A phase of exactly 0 means the field isn't flashing.
        if (reg.flash[f] == 0) continue;
        // The alpha follows the absolute sine, so it pulses between 0 and 51, a fifth of full
        // opacity; a phase of 0.5 gives 24. It fills the low byte of the red below.
        const uint32_t alpha = uint32_t(51 * std::fabs(std::sin(reg.flash[f])));
        rect(kBoxes[f], kZ + 4, 0xff000000u | alpha);
    }
}

void acceptCancel() {
    SgRegistration& reg = sgRegistration();
    const auto buttons = VTR_HOOK_MEMBER(socialSupergroupHooks(), drawAcceptCancel);
    // Without the hook the pair is neither drawn nor clickable.
    if (!buttons) return;
    const int result = buttons(sgRegAcceptAvailable() ? 0 : 1, 1, 1);
    // The result is a set of bits: 1 or 4 goes to accept and 2 to cancel, with accept winning if
    // both are set.
    if (result & (1 | 4)) {
        sgRegAccept();  // flashes the required fields when unavailable
    } else if (result & 2) {
        sgRegCancel();
        start_menu(MENU_GAME);
        reg.colourCountdown = 3;
    }
}

// The other skin's art for this one sprite when the supergroup's side is not the player's.
const char* backgroundArt() {
    const Entity* me = entPlayerPtr();
    // Each pointer is tested before use; a player without a supergroup counts as being on the same
    // side.
    const bool otherSide = me && me->supergroup && me->pl && me->supergroup->type != me->pl->playerType;
    if (otherSide && menuMessagesGetUiSkin() == kUiSkinHero) return "v_registration_form_background.tga";
    return "registration_form_background.tga";
}

bool acceptButton(float cx, float cy, uint32_t colour) {
    // Lies above the pickers' own layers, which end at 22, so the button stays on top of them.
    return drawStdButton(cx, cy, kZ + 30, 120, 30, colour, "AcceptString", 1, 0) == kStdButtonClicked;
}

}  // namespace

// ---- Sub-screens

bool sgEmblemPicker() {
    // Clicking an emblem stores it at once and leaves the picker open; the result is true only on
    // the frame Accept is clicked.
    SgRegistration& reg = sgRegistration();
    drawWhiteRect(0, 0, kZ + 20, kFormWidth, kFormHeight, kOverlay, false);
    const float left = (kFormWidth - kEmblemAreaWidth) / 2, top = 120;
    UIBox area{left, top, kEmblemAreaWidth, kEmblemAreaHeight};
    clipperPush(&area);
    const int n = sgEmblemCount();
    const float offset = float(g.emblemBar.offset);
    for (int i = 0; i < n; ++i) {
        const float x = left + float(i % kEmblemsPerRow) * (kEmblemIcon + kEmblemColumnGap);
        // Emblem 20 falls in column 4 of row 1, so with no scrolling it lies at 277, 176.
        const float y = top + float(i / kEmblemsPerRow) * (kEmblemIcon + kEmblemRowGap) - offset;
        // Icons wholly outside the area are skipped, which also keeps them from taking clicks.
        if (y + kEmblemIcon < top || y > top + kEmblemAreaHeight) continue;
        sgSprite(uiArt(sgEmblemTexture(sgEmblemName(i)).c_str()), x, y, kZ + 21, kEmblemIcon, kEmblemIcon, kWhite);
        const FieldBox b{x, y, kEmblemIcon, kEmblemIcon};
        const bool hover = over(b), chosen = i == reg.emblem;
        if (chosen || hover)
            sgSprite(uiArt("select_logo_ring.tga"), x, y, kZ + 22, kEmblemIcon, kEmblemIcon,
                     chosen ? kWhite : 0xffffff80u);
        if (clicked(b)) sgRegChooseEmblem(i);
    }
    clipperPop();
    // Rounds up so that a part-filled last row counts: 33 emblems need 3 rows.
    const int rows = (n + kEmblemsPerRow - 1) / kEmblemsPerRow;
    const float content = float(rows) * (kEmblemIcon + kEmblemRowGap);
    // Eight rows take 448 units and fit; nine take 504, so the bar appears from the 129th emblem
    // on.
    if (content > kEmblemAreaHeight) {
        const CBox wheel = cbox({left, top, kEmblemAreaWidth, kEmblemAreaHeight});
        doScrollBar(&g.emblemBar, int(kEmblemAreaHeight), int(content), left + kEmblemAreaWidth + 8, top, kZ + 22,
                    &wheel, nullptr, 1, 1);
    } else {
        // Without this a shorter list could stay scrolled out of view with no bar to bring it
        // back.
        g.emblemBar.offset = 0;
    }
    return acceptButton(kFormWidth / 2, top + kEmblemAreaHeight + 40, 0x00ff00ffu);
}

bool sgColourPicker(int which) {
    SgRegistration& reg = sgRegistration();
    drawWhiteRect(0, 0, kZ + 20, kFormWidth, kFormHeight, kOverlay, false);
    const float top = 300;
    const int n = sgPaletteCount();
    for (int i = 0; i < n; ++i) {
        const float x = kSwatchLeft + float(i % kSwatchesPerRow) * (kSwatch + kSwatchGap);
        const float y = top + float(i / kSwatchesPerRow) * (kSwatch + kSwatchGap);
        const uint32_t colour = sgPaletteColour(i);
        const FieldBox b{x, y, kSwatch, kSwatch};
        // The mark goes by colour value, not position, so equal palette entries would all be
        // marked. The white square lies one layer below the swatch and is 3 units larger on each
        // side, so only a rim shows.
        if (colour == reg.copy.colours[which])
            drawWhiteRect(x - 3, y - 3, kZ + 21, kSwatch + 6, kSwatch + 6, kWhite, false);
        else if (over(b))
            drawWhiteRect(x - 2, y - 2, kZ + 21, kSwatch + 4, kSwatch + 4, 0xffffff80u, false);
        rect(b, kZ + 22, colour);
        if (clicked(b)) sgRegChooseColour(which, colour);
    }
    const int rows = (n + kSwatchesPerRow - 1) / kSwatchesPerRow;
    // The button follows the last row: 25 colours make 3 rows and put its centre at 445.
    return acceptButton(kFormWidth / 2, top + float(rows) * (kSwatch + kSwatchGap) + 40, 0x00ff00ffu);
}

bool sgPermissionsEditor() {
    SgRegistration& reg = sgRegistration();
    // Edits go into the registration's copy as they are made, so Accept here only closes the
    // editor and has nothing left to store.
    Supergroup* copy = &reg.copy;
    const int ownRank = sgRegOwnRank(), right = sgPermissionsFlag();
    const int shown = sgPermShownCount();
    // The widest label sets both the panel's width and the left edge of the grid, so it must be
    // measured before anything is placed.
    float widest = 0;
    for (int row = 0; row < shown; ++row)
        widest = std::max(widest, uiTextWidth(kUiFontDefault, 1, localizedPrintf(kSgPermissions[sgPermShownBit(row)].name)));
    float width = 0, height = 0;
    sgPermPanelSize(widest, &width, &height);
    const float px = (kFormWidth - width) / 2, py = (kFormHeight - height) / 2, z = kZ + 20;
    // The overlay colour with its alpha filled up, giving a solid black back so the form doesn't
    // show through.
    drawFramePlain(kOverlay | 0xff, 0xffffffffu, 1, 10, px, py, z, width, height, 1);
    sgPrintCentred(localizedPrintf("SupergroupPermissionsStr"), px + width / 2, py + 15, z + 1, 1.2f, kWhite);

    // Column titles, ranks 5 .. 0 from left to right.
    const float gridLeft = px + 20 + widest + 20;
    // The measuring function is passed in so that titles are fitted with the same font they are
    // drawn in; the scale that comes back must be used for drawing too.
    const SgEditorTitles titles =
        sgPermFitTitles(copy, [](const char* text, float scale) { return uiTextWidth(kUiFontDefault, scale, text); });
    for (int c = 0; c < kSgEditorColumns; ++c)
        sgPrintCentred(titles.text[c].c_str(), gridLeft + (float(c) + 0.5f) * kSgEditorColumnGap, py + kEditorTop - 20,
                       z + 1, titles.scale, kWhite);

    AtlasTex* empty = uiArt("Context_checkbox_empty.tga");
    const float box = artWidth(empty) * kCheckScale;
    for (int row = 0; row < shown; ++row) {
        // The row on screen and the permission's number differ when some permissions aren't shown,
        // so names, tests and toggles go by the bit and positions by the row.
        const int bit = sgPermShownBit(row);
        const float ry = py + kEditorTop + float(row) * kEditorRow;
        const FieldBox line{px + 10, ry, width - 20, kEditorRow};
        if (over(line)) rect(line, z + 0.5f, kHover);
        const char* text = localizedPrintf(kSgPermissions[bit].name);
        // Labels are right-aligned and end 20 units before the grid.
        sgPrint(text, gridLeft - 20 - uiTextWidth(kUiFontDefault, 1, text), ry + 5, z + 1, 1, kWhite);
        for (int c = 0; c < kSgEditorColumns; ++c) {
            // The leftmost column is the highest rank and each step to the right goes one rank
            // down, matching the titles.
            const int rank = kSgRankAll - c;
            const float bx = gridLeft + (float(c) + 0.5f) * kSgEditorColumnGap - box / 2;
            const float by = ry + (kEditorRow - box) / 2;
            const bool changeable = sgPermCanToggle(rank, ownRank, right);
            if (changeable && over({bx, by, box, box}))
                sgSprite(uiArt("costume_button_link_glow.tga"), bx - 4, by - 4, z + 1, box + 8, box + 8, kWhite);
            const bool filled = (copy->ranks[rank].permissions >> bit) & 1u;
            // The toggle gets the same own rank and right as the changeable test above. The filled
            // state was read before, so the new mark shows on the next frame.
            if (sgCheckBox(filled, changeable, bx, by, z + 2, box)) sgPermToggle(copy, rank, bit, ownRank, right);
        }
    }

    // The base entry permissions.
    float by = py + kEditorTop + float(shown) * kEditorRow + 10;
    sgPrintKey("SgBaseEntryPermissionTitle", px + 20, by, z + 1, 1, kWhite);
    const bool editable = sgBaseEntryEditable(copy, ownRank);
    // Starts at 1, so entry 0 isn't listed. The index is also the bit number: entry 2 is tested
    // with mask 4.
    for (int index = 1; index < kSgBaseEntryCount; ++index) {
        by += 20;
        sgPrintKey(kSgBaseEntryKeys[index], px + 40, by, z + 1, 1, kWhite);
        const char* state = localizedPrintf((copy->baseEntryPermissions >> index) & 1 ? "OptionEnabled" : "OptionDisabled");
        const float sx = px + 40 + widest + 20;
        // A player who may not edit sees the same words as plain text, without a button.
        if (editable) {
            if (sgTextButton(state, sx, by, z + 1, 1, kWhite)) sgBaseEntryToggle(copy, index, ownRank);
        } else {
            sgPrint(state, sx, by, z + 1, 1, kWhite);
        }
    }

    const float buttons = py + height - 25;
    if (drawStdButton(px + width / 3, buttons, z + 2, 160, 26, kDefaultsGrey, "OptionsSetToDefaults", 1,
                      sgPermCanReset(ownRank) ? 0 : kStdButtonDisabled) == kStdButtonClicked)
        sgPermResetDefaults(copy, ownRank);
    // The editor closes only through this result, which sgRegDrawForm uses to clear the
    // sub-screen.
    return drawStdButton(px + width * 2 / 3, buttons, z + 2, 120, 26, kAcceptGreen, "AcceptString", 1, 0) ==
           kStdButtonClicked;
}

// ---- The form

void sgRegDrawForm() {
    SgRegistration& reg = sgRegistration();
    sgSprite(uiArt(backgroundArt()), 0, 0, kZ, kFormWidth, kFormHeight, kWhite);
    // The form takes no clicks while a sub-screen covers it.
    const bool covered = reg.subScreen != kSgSubNone;
    if (!covered) {
        textFields();
        emblemButton();
        colourSwatches();
        permissionsBox();
    } else {
        // Takes the keyboard from the field so that typing doesn't change it unseen. The model
        // keeps its focus, and the text is loaded again when the sub-screen closes.
        focusedEdit(-1);
    }
    flashes();
    switch (reg.subScreen) {
    case kSgSubEmblem:
        if (sgEmblemPicker()) reg.subScreen = kSgSubNone;
        break;
    case kSgSubColour1:
    case kSgSubColour2:
        if (sgColourPicker(reg.subScreen == kSgSubColour1 ? 0 : 1)) reg.subScreen = kSgSubNone;
        break;
    case kSgSubPermissions:
        if (sgPermissionsEditor()) reg.subScreen = kSgSubNone;
        break;
    // Accept and Cancel exist only without a sub-screen, so the registration can't be sent or
    // dropped from inside one.
    default: acceptCancel(); break;
    }
}

void sgRegistrationScreen() {
    // The model is advanced first, with the frame time in seconds, and its result decides whether
    // the form is drawn at all.
    if (sgRegistrationFrame(float(TIMESTEP / kTimestepsPerSecond))) sgRegDrawForm();
}

void sgRegDrawResetForTests() {
    // Destroyed before the state is overwritten, as the only pointer to the edit box would be lost
    // otherwise.
    if (g.edit) uiEditDestroy(g.edit);
    g = RegDraw{};
}
