// The character select, the way from it into the map, and the login screen's steps that lead
// from it to the creation screens or back to the server list.
#include "frontend/charselect.h"

#include "app/cmdcontrol.h"
#include "app/launcher.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "character/classes.h"
#include "character/origins.h"
#include "core/earray.h"
#include "core/language/menumessages.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "entity/initclient.h"
#include "frontend/login.h"
#include "frontend/serverlist.h"
#include "frontend/servertransfer.h"
#include "frontend/slotcache.h"
#include "hud/traywindow.h"
#include "graphics/atlas.h"
#include "entity/entclient.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxsettings.h"
#include "graphics/gfxview.h"
#include "protocol/authcipher.h"
#include "protocol/authclient.h"
#include "protocol/authlogin.h"
#include "protocol/clientcomm.h"
#include "protocol/dbclient.h"
#include "protocol/loginfields.h"
#include "system/timing.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"
#include "ui/uiframe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include <strings.h>
#include <string>

namespace {

// Runs the character select once per frame: it draws the paged list, turns presses and drags into
// a selection, and sends the buttons on to play, create, rename, delete or transfer. Rename,
// delete and transfer each set a character select mode, and their dialogs or callbacks put it back
// to 1, the browsing mode in which rows and most buttons react. The state is shared between g and
// the database list, whose selectedSlot is the current character. Playing leads through
// charSelectPlay to charSelectEnterMap, creating through charSelectCreate to loginReset. Two kinds
// of index are in use: display slots (j), in the order shown, and list records, with
// slotCacheDisplayIndices mapping the first to the second.
constexpr uint32_t kWhite = 0xFFFFFFFFu, kDim = 0xFFFFFF66u;
constexpr float kButtonZ = 5000;

// What has to outlive a frame. Clearing initialised makes the next charSelect() call repeat its
// setup, while the other fields keep their values.
struct CharSelect {
    bool initialised = false;
    // Set once loginReset has reset the creation screens. While it holds, and the account is the
    // same, charSelect leaves the existing player entity alone instead of building a new one.
    bool keepPlayerEntity = false;
    bool launched = false;
    bool launcherTold = false;  // the staged data's start-up message, once per run
    // Where a new character goes, -1 for none. While it is 0 or more, characterList does not move
    // the selection off a free record.
    int creationSlot = -1;
    // Scroll offsets in the same units as the row positions: buttons and drags set target, and pos
    // follows it frame by frame.
    float target = 0, pos = 0;
    bool renamePending = false;
    int64_t renameSentMs = 0;
    // The record the rename dialog was opened for; the answer uses this and not the selection at
    // that moment.
    int renameIndex = -1;
    std::string account;  // whose player entity is kept
    std::string deleteName;
    // Taken together with deleteName when the delete dialog opens; the confirmation goes ahead
    // only if that record still has that name.
    int deleteIndex = -1;
    LoginCreationHooks creation;
};
CharSelect g;


// Null for an index outside the list. The predicates below accept null, so callers can pass the
// result straight on.
DbSlot* slotAt(int i) {
    DbCharacterList& list = dbState()->list;
    return i >= 0 && i < eaSize(&list.slots) ? list.slots[i] : nullptr;
}

// A missing record counts as free, so !isFree(s) also proves that s is not null.
bool isFree(const DbSlot* s) { return !s || strcasecmp(s->name, kDbEmptySlotName) == 0; }
bool isOnline(const DbSlot* s) { return s && s->valueE != 0; }
// A used record that lacks its name, class or origin. It can be selected and deleted, but not
// played, renamed or transferred.
bool isInvalid(const DbSlot* s) { return s && !isFree(s) && (!s->name[0] || !s->className[0] || !s->originName[0]); }

// A reference into the list itself: assigning to it changes the selection for everything that
// reads selectedSlot.
int& current() { return dbState()->list.selectedSlot; }

// Requires mode 1, so the play, transfer and rename buttons dim while another step is under way.
bool playable() {
    const DbSlot* s = slotAt(current());
    return loginCharSelectMode() == 1 && s && !isFree(s) && !isInvalid(s);
}

const char* playText(const DbSlot* s) {
    // Must come first: it also catches null, and the lines after it read the record.
    if (isFree(s)) return "PlayGameString";
    if (s->startArea == 1 || s->startArea == 2 || std::strncmp(s->mapName, "P_", 2) == 0)
        return "Roreduzaro_PlayGameString";
    return s->side == 1 ? "Villain_PlayGameString" : "Hero_PlayGameString";
}

double waitSeconds(double seconds) { return g_controlState.settings.notimeout ? 0.0 : seconds; }

void deleteOk(void*) { charSelectDeleteConfirm(dialogGetEntryText()); }
void backToBrowsing(void*) { loginSetCharSelectMode(1); }

// Asks only for a used, online record whose costume has not arrived, so calling it again after
// that sends nothing.
void requestDetails(int index) {
    const DbSlot* s = slotAt(index);
    if (s && !isFree(s) && isOnline(s) && !s->costume) dbRequestSlotCostume(index);
}

struct Symbol {
    const char* art;
    const char* tip;  // null: none
};

// The alignment symbol of a row and its text.
Symbol alignmentSymbol(const DbSlot* s) {
    const bool villain = s->side == 1;
    // The start area decides first; only values without a case here fall through to side and
    // alignment. For example, startArea 0 with side 1 and alignment 2 gives the Rogue symbol,
    // while startArea 5 gives the villain one whatever the alignment.
    switch (s->startArea) {
        case 1: return {"createsymbol_Roreduzaro.tga", "RoreduzaroString"};
        case 2:
            return villain ? Symbol{"createsymbol_Roreduzaro.tga", "LoyalistStr"}
                           : Symbol{"createsymbol_Resistance.tga", "ResistanceStr"};
        case 5: return {"createsymbol_villain.tga", "VillainAlignment"};
        case 6: return {"createsymbol_neutral.tga", nullptr};
        case 4: return {"createsymbol_hero.tga", "HeroAlignment"};
        default: break;
    }
    if (villain)
        return s->alignment == 2 ? Symbol{"createsymbol_Rogue.tga", "RogueAlignment"}
                                 : Symbol{"createsymbol_Villain.tga", "VillainAlignment"};
    return s->alignment == 2 ? Symbol{"createsymbol_Vigilante.tga", "VigilanteAlignment"}
                             : Symbol{"createsymbol_hero.tga", "HeroAlignment"};
}

const char* floorIcon(const DbSlot* s) {
    const bool villain = s->side == 1;
    // Makes the same choices as alignmentSymbol; a new start area or alignment has to be added to
    // both, or the row and the floor logo disagree.
    switch (s->startArea) {
        case 1: return "flooricon_dizavozirnlogo";
        case 2: return villain ? "flooricon_loyalistlogo" : "flooricon_resistancelogo";
        case 4: return "flooricon_herologo";
        case 5: return "flooricon_villainlogo";
        case 6: return "flooricon_hero_villainlogo";
        default: break;
    }
    if (villain) return s->alignment == 2 ? "flooricon_roguelogo" : "flooricon_villainlogo";
    return s->alignment == 2 ? "flooricon_vigilantelogo" : "flooricon_herologo";
}

void renameOk(void*) { charSelectRenameTo(dialogGetEntryText()); }

// A left button held for mouse look does not count as holding a row.
bool leftHeld() { return mouseIsDown(kMouseButtonLeft) && !g_gameVars.mouseLook; }

// A drag released over display slot j: a dragged row trades places with this one, anything
// else is just let go.
void dropOnRow(int j) {
    const TrayObj& obj = trayDrag().obj;
    if (obj.type == kTrayItemType_PlayerSlot) slotCacheDrop(obj.invIndex, j, obj.shortName);
    trayObjClearDrag();
}

// The translated display name of the side's origin or class, or "OfflineString".
template <class Entry>
std::string tableName(const Entry* entry) {
    // An unknown origin or class, or one without a display name, still yields text, so a row can
    // be drawn from incomplete tables.
    return localizedPrintf(entry && entry->pchDisplayName ? entry->pchDisplayName : "OfflineString");
}

}  // namespace

// Builds the second line of a row: level, origin, class and days since last online. The record
// must not be null; names are looked up in the villain tables for side 1 and in the other pair
// otherwise.
std::string charSelectRowDetails(const DbSlot* s) {
    const bool villain = s->side == 1;
    // The stored level counts from 0: a stored 49 is shown as 50.
    std::string line = std::string(localizedPrintf("LevelLevel", s->level + 1)) + " - ";
    line += tableName(origins_GetPtrFromName(villain ? &g_VillainOrigins : &g_CharacterOrigins, s->originName)) + " ";
    line += tableName(classes_GetPtrFromName(villain ? &g_VillainClasses : &g_CharacterClasses, s->className)) + " ";
    const int64_t now = timerMsecsSince2000() / 1000;
    // Both times are in seconds, and a part of a day is dropped: a gap of 200000 seconds gives 2
    // days.
    const int64_t days = (now - int64_t(s->lastOnline)) / 86400;
    // A gap of 40000 days or more, over a century, is taken as no usable date and the suffix is
    // left out.
    if (days < 40000)
        line += "- " + std::to_string(days) + " " + localizedPrintf("DaysOffline");
    return line;
}

namespace {

// The buttons of the creation screens stand in as tabs until those screens install their own.
bool button(const char* key, float x, float y, float scale, bool enabled) {
    // The tab is drawn before enabled is looked at, so a disabled button still appears, dimmed,
    // but its click is not reported.
    return loginArrowTab(key, x, y, kButtonZ, 160, scale, kWhite, enabled ? kLoginTabNormal : kLoginTabDimmed) ==
               kLoginTabClicked &&
           enabled;
}

// Display slot j showing list record index; emptyBefore free rows come before it. True when it
// drew the current character's row.
bool drawRow(int j, float x, float y, int index, int emptyBefore) {
    DbSlot* s = slotAt(index);
    CBox box = {x, y, x + 320, y + 49.77f};
    const bool over = mouseCollision(&box);
    // A drag ends on the first frame in which the left button is no longer held; the row under the
    // mouse at that moment takes the drop.
    if (trayDrag().dragging && over && !leftHeld()) dropOnRow(j);
    if (s && !isFree(s)) {
        // The selection changes on the press, not on the release, and only while browsing, so an
        // open delete or rename dialog keeps its character.
        if (loginCharSelectMode() == 1 && over && mouseDownHit(&box, kMouseButtonLeft)) {
            loginPlaySound("lock5");
            current() = index;
            requestDetails(index);
            if (isInvalid(s)) loginOkDialog("InvalidPlayerInfo");
        }
        // Read after the press above, so a row pressed in this frame already counts as selected
        // for its colours and for the double click.
        const bool selected = index == current();
        if (!isInvalid(s)) {
            const Symbol symbol = alignmentSymbol(s);
            // Only the alpha changes: faint at rest, stronger under the mouse, full when selected
            // or when pressed under the mouse.
            uint32_t colour = 0xFFFFFF33u;
            if (loginCharSelectMode() == 1 && over) colour = 0xFFFFFF66u;
            if (selected || (over && leftHeld())) colour = kWhite;
            AtlasTex* art = uiArt(symbol.art);
            displaySpriteClipped(art, x + 8, y + 25.38f, 121, 0.6923f, 0.6923f, colour);
            if (symbol.tip && over) setScreenToolTip(x + 8, y, 40, 49.77f, symbol.tip, nullptr, 0);
            // Starts a drag only when none is running. The object carries the display slot and the
            // name, which dropOnRow later hands to slotCacheDrop.
            if (!trayDrag().dragging && mouseDragHit(&box)) {
                TrayObj obj;
                trayobj_InitPlayerSlot(&obj, j, s->name);
                trayObjStartDragAt(&box, art, &obj);
            }
        }
        if (loginSelectionTab(s->name, x + 16, y + 24, 120, 350, 0.7f, 68) == kLoginTabClicked && selected &&
            mouseDoubleClickHit(&box) && playable())
            charSelectPlay();
        const std::string line = charSelectRowDetails(s);
        uiTextPrint(kUiFontDefault, x + 35, y + 52.38f, 125, 0.975f, 0.975f, 0, selected ? kWhite : kDim,
                    selected ? kWhite : kDim, line.c_str());
        return selected;
    }
    // Free rows: the first (total - used) are creatable.
    const DbCharacterList& list = dbState()->list;
    // With a total of 12 and 10 used, the free rows with emptyBefore 0 and 1 can be created in and
    // the next one shows the lock.
    const bool creatable = emptyBefore < list.secondCount - list.characterCount;
    displaySpriteClipped(uiArt(creatable ? "icon_createcharacter_0.tga" : "CreateSymbol_Lock.tga"), x + 8,
                         y + 25.38f, 121, creatable ? 1 : 0.6923f, creatable ? 1 : 0.6923f, kWhite);
    const bool clicked = loginSelectionTab(creatable ? "CreateCharacterString" : "UnavailableSlot", x + 16, y + 24,
                                           120, 350, 0.65f, 68) == kLoginTabClicked;
    if (clicked && creatable && loginCharSelectMode() == 1) charSelectCreate(j);
    return false;
}

void characterList() {
    DbSlot* s = slotAt(current());
    // After a delete or a fresh list the selection may rest on a free record; it then moves to the
    // first used one, and stays put if there is none.
    if (isFree(s) && g.creationSlot < 0) {
        DbCharacterList& list = dbState()->list;
        for (int i = 0; i < eaSize(&list.slots); ++i) {
            if (!isFree(list.slots[i])) {
                current() = i;
                requestDetails(i);
                break;
            }
        }
    }
    if (trayDrag().dragging) {
        // Holding a dragged object at either edge of the list turns the pages.
        const CBox up = {500, 35, 550, 680}, down = {20, 35, 70, 635}, corner = {20, 635, 90, 675};
        // Right edge forward, left edge back; the corner box widens the left strip at its lower
        // end.
        if (mouseCollision(&up)) g.target = charSelectDragPageTarget(g.pos, 1);
        else if (mouseCollision(&down) || mouseCollision(&corner)) g.target = charSelectDragPageTarget(g.pos, -1);
    }
    // The buttons work from target, not pos, so a second click during a scroll goes one page
    // further.
    if (button("PreviousCharacterPage", 200, 700, 0.6f, g.target > 0)) {
        g.target = std::max(0.0f, g.target - kCharSelectPageWidth);
        loginPlaySound("N_SelectSmall");
        loginPlaySound("N_CharPageScroll");
    }
    if (button("NextCharacterPage", 350, 700, 0.6f, g.target < kCharSelectLastPage)) {
        g.target = std::min(kCharSelectLastPage, g.target + kCharSelectPageWidth);
        loginPlaySound("N_SelectSmall");
        loginPlaySound("N_CharPageScroll");
    }
    for (int page = 0; page < 4; ++page) {
        const float x = 250.0f + 16.0f * float(page);
        // Lit on an exact match. The buttons and drags stop at page starts; a target set between
        // two pages through charSelectSetPageTarget lights none.
        const bool on = g.target == kCharSelectPageWidth * float(page);
        displaySpriteClipped(uiArt("icon_pageindicator_0"), x, 700, kButtonZ, 1, 1, on ? kWhite : 0x777777FFu);
        CBox box = {x, 700, x + 16, 716};
        if (mouseCollision(&box))
            setScreenToolTip(x, 700, 16, 16, localizedPrintf("CharacterPage", page + 1), nullptr, 0);
        if (mouseClickHit(&box, kMouseButtonLeft)) {
            g.target = kCharSelectPageWidth * float(page);
            loginPlaySound("N_SelectSmall");
            loginPlaySound("N_CharPageScroll");
        }
    }
    bool crossed = false;
    // Moves the scroll before the rows are placed, so drawing and mouse tests in this frame use
    // the same position.
    g.pos = charSelectPageStep(g.pos, g.target, TIMESTEP, &crossed);
    if (crossed) loginPlaySound("N_CharPageScroll");
    // Origin and size, so the list covers x from 70 to 470, the same limits the row test below
    // uses.
    const UIBox clip = {70, 30, 400, 700};
    clipperPush(&clip);
    int emptyBefore = 0;
    bool currentShown = false;
    const std::vector<int> indices = slotCacheDisplayIndices(charSelectSlotCount());
    for (int j = 0; j < int(indices.size()); ++j) {
        const int index = indices[size_t(j)];
        float x, y;
        charSelectSlotPlace(j, g.pos, &x, &y);
        // While a transfer destination is being picked only the character that moves shows.
        const bool shown = serverTransferStep() != kTransferPicking || index == current();
        // A row wholly beside the clip is skipped altogether, so it takes no clicks or drops
        // either.
        if (shown && x + 320 >= 70 && x <= 470 && drawRow(j, x, y, index, emptyBefore)) currentShown = true;
        // Counted for skipped rows as well; otherwise the free rows of later pages would all look
        // like the first ones and appear creatable.
        if (isFree(slotAt(index))) ++emptyBefore;
    }
    clipperPop();
    // The current character's map sits under the list, outside its clip.
    if (currentShown)
        uiTextPrint(kUiFontDefault, 512, 750, 120, 1, 1, 9, kWhite, kWhite,
                    localizedPrintf("MapServerText", slotAt(current())->mapName));
}

}  // namespace

int charSelectSlotCount() {
    // The count comes from the server's list; a negative one adds nothing and a large one stops at
    // kCharSelectExtraMax.
    const int extra = std::clamp(dbState()->list.fourthValue, 0, kCharSelectExtraMax);
    return kCharSelectBaseSlots + extra;
}

// Slots fill a column from top to bottom, and each column is one page. Slot kCharSelectColumn is
// the top row of the second page: it starts one page width to the right and reaches x = 100 when
// pos equals that width.
void charSelectSlotPlace(int j, float pos, float* x, float* y) {
    *x = 100 - pos + kCharSelectPageWidth * float(j / kCharSelectColumn);
    *y = 70 + kCharSelectRowPitch * float(j % kCharSelectColumn);
}

// Moves pos towards target by at most one step and never past it, so the scroll ends exactly on
// target and the equality test stops it. crossed may be null.
float charSelectPageStep(float pos, float target, float frameTime, bool* crossed) {
    if (crossed) *crossed = false;
    if (pos == target) return pos;
    const float step = frameTime * kCharSelectScrollRate;
    const float next = pos < target ? std::min(target, pos + step) : std::max(target, pos - step);
    // Reports a page boundary passed on the way, but not the arrival. In pages, a step from 0.9 to
    // 1.1 with target 2 reports one; a step that ends on target does not.
    if (next != target && crossed &&
        std::floor(pos / kCharSelectPageWidth) != std::floor(next / kCharSelectPageWidth))
        *crossed = true;
    return next;
}

// The next page start in the given direction, measured from pos. In pages, 1.4 gives 2 forward and
// 1 back, and exactly 1 gives 2 and 0. Holding a drag at the edge therefore goes on page by page
// as the scroll arrives, up to the first or last page.
float charSelectDragPageTarget(float pos, int direction) {
    if (direction > 0)
        return std::min(kCharSelectLastPage, (std::floor(pos / kCharSelectPageWidth) + 1) * kCharSelectPageWidth);
    return std::max(0.0f, (std::ceil(pos / kCharSelectPageWidth) - 1) * kCharSelectPageWidth);
}

float charSelectPageTarget() { return g.target; }
void charSelectSetPageTarget(float target) { g.target = std::clamp(target, 0.0f, kCharSelectLastPage); }
// Gives out the live value; writing through it moves the list at once, without a scroll.
float* charSelectPagePos() { return &g.pos; }
int charSelectCreationSlot() { return g.creationSlot; }
bool charSelectInitialised() { return g.initialised; }
void charSelectSetInitialised(bool on) { g.initialised = on; }
bool charSelectLaunched() { return g.launched; }
void charSelectClearLaunched() { g.launched = false; }
void charSelectClearKeepPlayer() { g.keepPlayerEntity = false; }
bool charSelectKeepsPlayer() { return g.keepPlayerEntity; }
DbSlot* charSelectCurrent() { return slotAt(current()); }

void charSelectFrame(bool backEnabled) {
    displaySpriteClipped(uiArt("background.tga"), 0, 0, 2, 1, 1, kWhite);
    if (!button("BackToChooseServerString", 55, 741, 0.55f, backEnabled)) return;
    // Leaving the queue needs a yes in the dialog, which then calls the same function the other
    // states call directly.
    if (loginState() == kLoginQueue) {
        dialogStd(DIALOG_YES_NO, 0, 0, "VerifyLeaveQueue", nullptr, &loginBackToServerList, nullptr, nullptr, 0,
                  nullptr, nullptr, 0, 0, 0, nullptr);
    } else {
        loginBackToServerList();
    }
}

void charSelect() {
    if (loginState() != kLoginCharacterSelect || !eaSize(&dbState()->list.slots)) return;
    // Setup for each arrival at the screen, not each frame; loginReset and loginBackToServerList
    // clear the flag so that it runs again.
    if (!g.initialised) {
        g.initialised = true;
        // Another account's entity is not kept.
        if (g.account != loginFields()->accountName) g.keepPlayerEntity = false;
        g.account = loginFields()->accountName;
        playerSlotFileLoadUnlessFresh();
        uiHookCall<&UiChatHooks::playerNotesLoad>(uiChatHooks());
        // The flag alone is not enough: the entity may have gone in the meantime, and then a new
        // one is built.
        if (!g.keepPlayerEntity || !entPlayerPtr()) {
            g.keepPlayerEntity = false;
            initPlayerEntity();
        }
        g.creationSlot = -1;
        requestDetails(current());
    }
    characterList();
    // Read after characterList, which may have changed the selection in this frame.
    const DbSlot* s = slotAt(current());
    if (s && isOnline(s) && !isFree(s) && !isInvalid(s))
        displaySpriteClipped(uiArt(floorIcon(s)), 690, 652, 5, 1, 1, 0xFFFFFF60u);
    // Set again in each frame, so the game state follows the selection: 2 for a used record that
    // is online, otherwise 4.
    setGameState(isFree(s) || !isOnline(s) ? 4 : 2);
    if (s && !isFree(s) && !isOnline(s)) {
        drawFramePlain(0x1A2A4AC0u, 0x2797D8FFu, 1, 8, 600, 110, 50, 260, 520, 1);
        uiTextPrint(kUiFontDefault, 612, 134, 50, 1, 1, 0, kWhite, kWhite, localizedPrintf("OfflineCharMsg"));
    }
    if (!g.launcherTold) {
        g.launcherTold = true;
        // Stage 0 stands for nothing to tell. The message number is one above the stage: stage 1
        // shows LWCStartupMsgStage2.
        const int stage = lwcIsStagedDataMissing() ? lwcState()->stage : 0;
        if (stage >= 1 && stage <= 3) {
            char key[32];
            std::snprintf(key, sizeof key, "LWCStartupMsgStage%d", stage + 1);
            loginOkDialog(key);
        }
    }
    if (g.renamePending && timerMsecsSince2000() - g.renameSentMs > int64_t(kCharSelectRenameSeconds) * 1000) {
        // Cleared before the dialog opens; otherwise the elapsed time would open another one in
        // the next frame.
        g.renamePending = false;
        dialogStd(DIALOG_OK, 0, 0, "renameTimeout", nullptr, &backToBrowsing, nullptr, nullptr, 0, nullptr, nullptr,
                  0, 0, 0, nullptr);
    }
    if (button("charCreateButton", 45, 31, 1, true)) {
        int slot = -1;
        const std::vector<int> indices = slotCacheDisplayIndices(charSelectSlotCount());
        for (int j = 0; j < int(indices.size()) && slot < 0; ++j)
            if (isFree(slotAt(indices[size_t(j)]))) slot = j;
        const DbCharacterList& list = dbState()->list;
        // Needs both a free row and a used count below the total, because the list can show locked
        // free rows.
        if (slot >= 0 && list.characterCount < list.secondCount) charSelectCreate(slot);
        else loginOkDialog("HitShardCharacterLimit");
    }
    if (button("charTransferButton", 740, 31, 1, playable())) {
        loginSetCharSelectMode(8);
        // The end callback is installed before the transfer starts, and brings the screen back to
        // browsing when the transfer reports that it is done.
        serverTransferSetDone([] { loginSetCharSelectMode(1); });
        serverTransferStart();
    }
    if (loginCharSelectMode() == 8) serverTransferFrame();
    if (button("charRenameButton", 570, 31, 1, playable())) charSelectAskRename();
    // Checks only for a used record, unlike its neighbours, so a character with incomplete data
    // can still be deleted.
    if (button("charDeleteButton", 900, 31, 1, loginCharSelectMode() == 1 && !isFree(s))) charSelectAskDelete();
    displaySpriteClipped(uiArt("botline_0"), 512 - artWidth(uiArt("botline_0")) * 0.5f, 723, 4, 1, 1, kWhite);
    if (button(s ? playText(s) : "PlayGameString", 970, 741, 0.55f, playable())) charSelectPlay();
}

// Reached from the button and from a double click on a row. It checks the record itself, and
// changes nothing on the screen until the map has been accepted.
void charSelectPlay() {
    DbSlot* s = slotAt(current());
    if (!s || isInvalid(s) || isFree(s)) return;
    // The launcher's staged data may not hold the character's map yet: its box, no entry.
    const char* mapFile = s->mapName;
    // Keeps what follows the last slash of either kind: "maps/City/a.txt" becomes "a.txt", and a
    // name without slashes stays whole.
    for (const char* c = s->mapName; *c; ++c)
        if (*c == '/' || *c == '\\') mapFile = c + 1;
    if (lwcRefuseMap(mapFile)) return;
    loginSetServerDisplayName("");
    g.launched = true;
    loginSetCharSelectMode(6);
    loginPlaySound("N_Launch");
    setGameState(4);
    // Old dialogs go before the entry starts, so a failure message from charSelectEnterMap is not
    // cleared with them.
    dialogClearQueue(0);
    windowCloseAll();
    initPlayerEntity();
    loginSetState(kLoginEntering);
    charSelectEnterMap(false);
}

// Goes from the chosen character to the map: choose, drop the database link, connect to the map
// server, request the scene, then open the origin menu. alt selects the other way of choosing; it
// skips the clear to black and the return to the list after an overload.
void charSelectEnterMap(bool alt) {
    const bool chosen = alt ? initClientChoosePlayerAlt() : initClientChoosePlayer(0);
    if (!chosen) {
        // The database's own error text is preferred; the general message stands in when there is
        // none.
        const std::string text = dbHasError() ? dbLostConnMessage() : "";
        const std::string shown = text.empty() ? localizedPrintf("NoMapResponse") : text;
        loginOkDialog(shown.c_str());
        // The overload refusal keeps the link and the list: the player tries again from here.
        if (!alt && strcasecmp(shown.c_str(), localizedPrintf("MapFailedOverloadProtection")) == 0) {
            loginSetCharSelectMode(1);
            loginSetState(kLoginCharacterSelect);
            return;
        }
        loginScreenReset();
        return;
    }
    // From here there is no link to go back to, so a failed map connection resets the whole login
    // screen.
    dbDisconnect();
    if (!commReconnectMapserver()) {
        loginOkDialog("NoMapserverConn");
        loginScreenReset();
        return;
    }
    gfxResetScene(1);
    if (!alt) gfxClearToBlack();
    if (commIsConnected() && commRequestScene(1)) {
        start_menu(MENU_ORIGIN);
        loginCreationReset();
    }
}

void charSelectGameEntered() {
    // menuClear drops the pending switch as well, so the next frame cannot undo the change.
    menuClear();
    enterGameMenu();
}

void charSelectAskDelete() {
    const DbSlot* s = slotAt(current());
    if (!s) return;
    loginSetCharSelectMode(2);
    // Keeps at most 63 characters, and this copy is what the typed text is compared with.
    g.deleteName = std::string(s->name).substr(0, 63);
    g.deleteIndex = current();
    dialogStd(DIALOG_TEXT_ENTRY, 0, 0, localizedPrintf("DeleteCharacter?", s->name), nullptr, &deleteOk, nullptr,
              &backToBrowsing, 0, nullptr, nullptr, 0, 0, 0, nullptr);
    loginPlaySound("N_Error");
}

// Deletes only if the typed text matches the remembered name exactly, including case, and the
// record still carries that name. The server request comes last in the condition, so a mismatch
// sends nothing. Whatever the outcome, the slot file is saved and browsing resumes.
void charSelectDeleteConfirm(const char* typed) {
    DbSlot* s = slotAt(g.deleteIndex);
    if (typed && g.deleteName == typed && s && g.deleteName == s->name &&
        dbDeleteCharacter(g.deleteIndex, waitSeconds(kCharSelectDeleteSeconds))) {
        // Has to run before the name is overwritten below, since the slot cache finds the entry by
        // that name.
        slotCacheRemove(s->name);
        DbCharacterList& list = dbState()->list;
        if (list.characterCount > 0) --list.characterCount;
        // The record stays in the list as an empty one, so the indices of the other characters do
        // not shift.
        std::snprintf(s->name, sizeof s->name, "%s", kDbEmptySlotName);
        current() = 0;
        requestDetails(0);
    }
    playerSlotFileSave();
    loginSetCharSelectMode(1);
}

void charSelectAskRename() {
    const DbSlot* s = slotAt(current());
    if (!s) return;
    loginPlaySound("select");
    g.renameIndex = current();
    loginSetCharSelectMode(4);
    // The length limit leaves room for the terminating zero in a name of kDbNameSize bytes.
    dialogStd(DIALOG_NAME_ENTRY, 0, 0, "RenameCharacter", nullptr, &renameOk, nullptr, &backToBrowsing, 0, nullptr,
              nullptr, 0, 0, kDbNameSize - 1, nullptr);
    dialogSetEditText(s->name);
}

// Sends the request and returns without waiting. The mode stays 4, which lets loginDbError
// recognise a refusal, and the pending flag lets charSelect time it out. An empty name sends
// nothing and returns to browsing.
void charSelectRenameTo(const char* typed) {
    const DbSlot* s = slotAt(g.renameIndex);
    if (!s || !typed || !*typed) {
        loginSetCharSelectMode(1);
        return;
    }
    dbRenameCharacter(s->name, typed);
    g.renamePending = true;
    g.renameSentMs = timerMsecsSince2000();
}

bool charSelectRenamePending() { return g.renamePending; }

void charSelectCreate(int displaySlot) {
    dialogClearQueue(0);
    g.creationSlot = displaySlot;
    // A negative slot asks for the first free list record. If there is none the value stays
    // negative, and loginReset then leaves the selection as it is.
    if (displaySlot < 0) {
        DbCharacterList& list = dbState()->list;
        for (int i = 0; i < eaSize(&list.slots); ++i)
            if (isFree(list.slots[i])) {
                g.creationSlot = i;
                break;
            }
    }
    loginSetCharSelectMode(3);
    loginReset();
}

// Returns 1 when it has shown and acknowledged the text as the answer to a rename, which takes
// mode 4 and a text that is not empty. The pending flag is cleared in either case, so no timeout
// message follows an error.
int loginDbError(const char* text) {
    g.renamePending = false;
    if (!text || !*text || loginCharSelectMode() != 4) return 0;
    dialogStd(DIALOG_OK, 0, 0, text, nullptr, &backToBrowsing, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0,
              nullptr);
    loginPlaySound("N_Error");
    dbAcknowledgeError();
    return 1;
}

void charSelectListArrived() {
    // The list can arrive while the NDA is still open; the character select is then only noted as
    // the next state.
    if (loginState() == kLoginNda) {
        loginSetPendingState(kLoginCharacterSelect);
        return;
    }
    if (loginState() == kLoginQueue) {
        // The queue's end: the one-second wait runs from when the position reached 0.
        const int64_t front = dbState()->queueFrontTime;
        loginSetQueueReadyTime(front ? front : timerMsecsSince2000());
    }
    // In other states the arrival changes nothing.
    if (loginState() == kLoginQueue || loginState() == kLoginCharacterSelect) loginSetState(kLoginCharacterSelect);
}

// ---- The login screen's steps that need the character select

void loginSetCreationHooks(const LoginCreationHooks& hooks) { g.creation = hooks; }
const LoginCreationHooks& loginCreationHooks() { return g.creation; }

int uiSkin() { return menuMessagesGetUiSkin(); }
void uiSetSkin(int skin) { menuMessagesSetUiSkin(skin); }

// Textures are reloaded first, then the installed hooks run, then the settings and the message
// prefix are applied again. It does not choose a skin: uiSetSkin has to be called beforehand, as
// loginReset does.
void setUISkin(int resetEditor) {
    atlasReloadSkinTextures();
    if (resetEditor && VTR_HOOK_INSTALLED(g.creation, resetCostumeEditor)) g.creation.resetCostumeEditor();
    if (VTR_HOOK_INSTALLED(g.creation, applySkinColours)) g.creation.applySkinColours();
    gfxReapplyCurrentSettings();
    // The message prefix follows the skin number.
    menuMessagesSetUiSkin(menuMessagesGetUiSkin());
}

void loginCreationReset() {
    if (VTR_HOOK_INSTALLED(g.creation, reset)) g.creation.reset();
    if (VTR_HOOK_INSTALLED(g.creation, setCostumeEditorFlag)) g.creation.setCostumeEditorFlag(1);
    const DbCharacterList& list = dbState()->list;
    // Details are requested only for a selection below the used count.
    if (eaSize(&list.slots) && list.selectedSlot < list.characterCount) requestDetails(list.selectedSlot);
}

// Leaves the login menu for the origin menu. It does nothing unless the login menu is current, so
// a mode set by the caller, such as 3 in charSelectCreate, is set to 0 only when the switch really
// happens.
void loginReset() {
    if (!menuIsCurrent(MENU_LOGIN)) return;
    if (uiSkin() != 0) {
        uiSetSkin(0);
        setUISkin(1);
    }
    dialogClearQueue(0);
    loginSetCharSelectMode(0);
    if (g.creationSlot >= 0) current() = g.creationSlot;
    start_menu(MENU_ORIGIN);
    // The creation screens are reset on the first way in only; later visits keep their state until
    // the flag is cleared, by an account change for instance.
    if (!g.keepPlayerEntity) {
        loginCreationReset();
        g.keepPlayerEntity = true;
    }
    g.initialised = false;
    if (VTR_HOOK_INSTALLED(g.creation, applySkinColours)) g.creation.applySkinColours();
}

// The argument is unused; it lets the function serve as a dialog callback. It drops the database
// link and logs in again with the saved password: success leads to the server list, failure to a
// message and the account step.
void loginBackToServerList(void*) {
    loginSetServerDisplayName("");
    setGameState(4);
    dialogClearQueue(0);
    current() = 0;
    dbDisconnect();
    char password[kSavedPasswordSize];
    loginFieldsGetPassword(password);
    if (authLoginRetry(password)) {
        loginSetState(kLoginServerList);
    } else {
        const char* key = authFailMessageKey();
        loginOkDialog(key ? key : "AuthFail:Type0__Reason0");
        loginSetState(kLoginAccount);
    }
    // Wipes the local copy after both outcomes; an early return added above would have to do the
    // same.
    authWipe(password, sizeof password);
    loginSetCharSelectMode(1);
    g.initialised = false;
}

// Replaces the whole state, which also drops the installed creation hooks; they have to be set
// again afterwards.
void charSelectResetForTests() { g = CharSelect{}; }
