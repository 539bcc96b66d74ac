// The costume slot window (34) drawn: the header for the mode, the emote list, ten slots in two
// rows (the costume's picture, a lock over an invalid one, placeholders to earn), the clicks and
// the window's size, re-centred when it changes.
#include <algorithm>
#include <string>
#include <vector>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/classes.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "costume/costumetailor.h"
#include "costume/costumevalidate.h"
#include "economy/costumeselect.h"
#include "economy/econdraw.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "graphics/portraits.h"
#include "protocol/gamecmdservices.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "app/cmdparse.h"
#include "widgets/uibox.h"
#include "widgets/uicombobox.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"

namespace {

constexpr int kFrameRadius = 10, kFramePx = 3;
constexpr float kWidth = 707, kSlotStep = 140, kRowsHeight = 552;
constexpr int kMenuTailor = 5, kMenuGame = 15;

// The names entries are raw pointers into the strings of the state's emotes, so they are good only
// until that vector changes; the draw rebuilds them then. The combo box is initialised with the
// address of names, so both live together in the one static instance.
struct Window {
    ComboBox emotes;
    std::vector<const char*> names;
    float lastHeight = 0;
    int pending = -1;  // the slot the invalid-parts question asks about
};
Window& w() {
    static Window s;
    return s;
}

Entity* player() { return econPlayer(); }

// With no hook installed the character counts as not shifted.
bool shapeshifted() {
    const auto f = VTR_HOOK_MEMBER(commGameCmdServices(), playerShapeshifted);
    return f && f();
}

// Slots still to earn in play: 4, or 5 for the two epic classes, less those already earned.
int earnable(const Entity* e) {
    const Character* c = e ? charEntCharacter(const_cast<Entity*>(e)) : nullptr;
    // A missing entity, class or class name ends as an empty string, which matches neither epic
    // name and so gets the limit of 4.
    const char* cls = c && c->characterClass && c->characterClass->pchName ? c->characterClass->pchName : "";
    const std::string name = cls;
    const int most = name.find("VeraviriSoldier") != std::string::npos || name.find("VeraviriWidow") != std::string::npos
                         ? 5
                         : 4;
    // An epic character with slotCount 3 has 5 - 3 = 2 left; a count above the limit gives 0, not
    // a negative number.
    return std::max(0, most - (e && e->pl ? e->pl->slotCount : 0));
}

// The dialog's OK callback. It ignores its argument and takes the slot from pending, then clears
// it so that one answer makes at most one choice.
void chooseConfirmed(void*) {
    if (w().pending >= 0) costumeSelectChoose(w().pending);
    w().pending = -1;
}

}  // namespace

// The rules' switch comes first: when it is refused, no command runs and the window keeps its mode
// and stays as it was.
bool costumeSelectChoose(int slot) {
    Entity* e = player();
    if (!e || !costume_ChangeSlot(e, slot)) return false;
    cmdParsef("cc %d", slot);
    windowSetMode(kCostumeSelectWindow, kWdwShrinking);
    CostumeSelectState* st = costumeSelectState();
    // The menu depends on the mode, so it has to be chosen before the next line resets the mode.
    start_menu(st->mode == kCostumeSelectGender ? kMenuTailor : kMenuGame);
    st->mode = kCostumeSelectChange;
    return true;
}

// Being shape-shifted is tested before the mode, so it stops the tailoring modes too. The slot
// must index validated, and in those modes its check must already have run: a value still negative
// is not 0 and would raise the question. The draw loop fills the value before it calls here.
void costumeSelectSlotClick(int slot) {
    if (shapeshifted()) {
        costumeSelectClick(slot, true);
        return;
    }
    CostumeSelectState* st = costumeSelectState();
    if (st->mode == kCostumeSelectChange) {
        costumeSelectClick(slot, false);
        return;
    }
    if (st->validated[slot] == 0) {
        costumeSelectChoose(slot);
        return;
    }
    // Set before the dialog opens, because chooseConfirmed learns the slot from here alone. Cancel
    // has no callback, so the value then stays until the next question overwrites it.
    w().pending = slot;
    dialogStd(DIALOG_TWO_BUTTONS, kDialogDefaultWidth, 0, localizedPrintf("CostumeHasInvalidParts"), "OK",
              &chooseConfirmed, "Cancel", nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

void costumeSelectDraw() {
    EconWindowDims d;
    if (!econWindowDims(kCostumeSelectWindow, &d)) return;
    CostumeSelectState* st = costumeSelectState();
    Entity* e = player();
    const float s = d.s;
    drawFrame(kFrameRadius, kFramePx, d.x, d.y, d.z, d.w, d.h, s, d.colour, d.back, kFrameModeNormal);
    // Rebuilt when a new list is flagged or the counts differ, which also catches a list that was
    // just emptied. The drop height grows with the list: 3 emotes give 14 * 3 + 38 = 80.
    if (st->ready || w().names.size() != st->emotes.size()) {
        w().names.clear();
        for (const CostumeEmote& em : st->emotes) w().names.push_back(em.name.c_str());
        comboboxInit(&w().emotes, 0, 0, d.z + 2, 175, 20, 14.0f * float(st->emotes.size()) + 38, &w().names, 0);
        w().emotes.current = st->selected;
        st->ready = false;
    }
    // Already multiplied by the scale, so the sums below add it outside their own scaled part.
    float header = 30 * s;
    if (st->mode == kCostumeSelectTailor) {
        econPrintRaw(localizedPrintf("CostumeSelectionMessage", costume_TailorCost(0, nullptr, e)), d.x + 20 * s,
                     d.y + 10 * s, d.z + 1, s, 0xFFFFFFFFu);
    } else if (st->mode == kCostumeSelectGender) {
        econPrintKey("GenderSelectionMessage", d.x + 20 * s, d.y + 10 * s, d.z + 1, s, 0xFFFFFFFFu);
    } else if (!st->emotes.empty()) {
        econPrintKey("CostumeSelectEmote", d.x + 20 * s, d.y + 10 * s, d.z + 1, s, 0xFFFFFFFFu);
        comboboxSetPosition(&w().emotes, d.x + 200 * s, d.y + 8 * s, d.z + 2);
        comboboxDisplay(&w().emotes);
        // The branch runs only with emotes present, which keeps the upper bound at 0 or more, as
        // std::clamp requires.
        st->selected = std::clamp(w().emotes.current, 0, int(st->emotes.size()) - 1);
    }
    // The clamp keeps j inside validated and makes a missing player own nothing.
    const int owned = e && e->pl ? std::clamp(e->pl->numCostumes, 0, kCostumeSlotMax) : 0;
    const int current = e && e->pl ? e->pl->curCostume : -1;
    int placeholders = 0;
    for (int j = 0; j < kCostumeSlotMax; ++j) {
        // Column 2 sits on the window's centre line. At scale 1 slot 7 is column 2 of the second
        // row: its centre is 353.5 from the left edge, and its top is 260 below the first row's.
        const float cx = d.x + (kWidth / 2 + (float(j % 5) - 2) * kSlotStep) * s;
        const float top = d.y + header + (20 + float(j / 5) * 260) * s;
        CBox box;
        BuildCBox(&box, cx - 60 * s, top, 120 * s, 240 * s);
        if (j < owned) {
            Costume* costume = e->pl->costumes[j];
            AtlasTex* picture = costume ? seqGetHeadshotImage(costume, uint32_t(j + 1)) : nullptr;
            // The width is tested before it divides; the height is held to at least 1 for the same
            // reason.
            if (picture && artWidth(picture) > 0)
                displaySpriteClipped(picture, cx - 60 * s, top, d.z + 1, 120 * s / artWidth(picture),
                                     240 * s / std::max(1.0f, artHeight(picture)), 0xFFFFFFFFu);
            // A negative entry means not checked yet. The result is stored, so a slot that gave 0
            // or more is not validated again each frame. An owned slot without a costume counts as
            // valid.
            if (st->validated[j] < 0) st->validated[j] = costume ? costume_Validate(e, costume, 0, nullptr, nullptr, 0) : 0;
            if (st->validated[j] != 0)
                econSpriteCentred("League_Icon_Lock_Closed.tga", cx, top + 120 * s, d.z + 3, 0.8f * s, 0xFFFFFFFFu);
            const bool pressed = mouseCollision(&box) && mouseIsDown(kMouseButtonLeft);
            if (j == current) drawFramePlain(0, 0x00D919FFu, 1, 3, cx - 62 * s, top - 2 * s, d.z + 2, 124 * s, 244 * s, s);
            else if (pressed) drawFramePlain(0, 0xA4F042BFu, 1, 3, cx - 62 * s, top - 2 * s, d.z + 2, 124 * s, 244 * s, s);
            // The click can change the mode and start closing the window while this loop is still
            // running; owned and current keep the values read before it.
            if (mouseClickHit(&box, kMouseButtonLeft)) costumeSelectSlotClick(j);
        } else {
            econPrintRaw("?", cx - 4 * s, top + 110 * s, d.z + 1, 2 * s, 0xFFFFFF60u);
            // The counter goes up for each slot not owned, so with 2 left to earn the first two
            // such slots carry the text and the rest show only the question mark.
            if (placeholders++ < earnable(e)) econPrintKey("EarnInGame", cx - 40 * s, top + 150 * s, d.z + 1, s, 0xFFFFFFFFu);
        }
    }
    const float height = (kRowsHeight + 20) * s + header;
    // The height is compared with the last one set here, not with the window's own, so the window
    // is resized only when the header or scale changes it or the width is off. At scale 1 the size
    // is 707 by 572 + 30 = 602.
    if (height != w().lastHeight || d.w != kWidth * s) {
        w().lastHeight = height;
        windowSetDims(kCostumeSelectWindow, (1024 - kWidth * s) / 2, -1, kWidth * s, height);
    }
}

void costumeSelectDrawResetForTests() {
    comboboxClear(&w().emotes);
    w() = Window{};
}
