// The tray context menu and its texts.
#include "hud/traymenu.h"
#include "core/standin.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "character/character.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "hud/activate.h"
#include "hud/hudhooks.h"
#include "hud/powerswindow.h"
#include "hud/trays.h"
#include "system/timing.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"

namespace {

// Builds the context menus shown on tray objects and carries out their entries. Opening a menu
// copies the object into a static, and the menu's callbacks get a pointer to that copy, from which
// they answer with a text, a visibility or an action. Removing a macro or power and starting a
// macro edit look up the live slot from the copy's position and go on only if it still holds the
// same object. A macro edit continues in a dialog, so its target is kept in a third copy until the
// OK callback writes the new command.
constexpr int kAlignCentre = 4;
constexpr int kAlignAbove = 1;
constexpr int kAlignBelow = 0;
// One less than the command buffer size, which leaves room for the terminating zero.
constexpr int kMacroEditLimit = kTrayCommandSize - 1;

TrayObj g_menuObj;
TrayObj g_infoObj;
ContextMenu* g_menu = nullptr;
ContextMenu* g_infoMenu = nullptr;
// The macro being edited: the slot it was in and the object as the menu saw it.
TrayObj g_editObj;

bool isMacro(int type) { return type == kTrayItemType_Macro || type == kTrayItemType_MacroHideName; }

const TrayObj* objOf(void* data) { return static_cast<const TrayObj*>(data); }

Entity* player() { return entPlayerPtr(); }

const Power* powerOf(const TrayObj* obj) {
    Entity* e = player();
    return obj && e ? trayCharPower(e->pchar, obj->iset, obj->ipow) : nullptr;
}

const BasePower* inspirationOf(const TrayObj* obj) {
    Entity* e = player();
    const Character* c = e ? e->pchar : nullptr;
    // The column (iset) and row (ipow) must fit both the character's own inspiration size and the
    // fixed array. The array is laid out column by column with the full row count as stride, so
    // column 2, row 1 is at 2 * kInspirationRowsMax + 1 even if the character has fewer rows.
    if (!c || !obj || obj->iset < 0 || obj->iset >= c->inspirationCols || obj->iset >= kInspirationColsMax ||
        obj->ipow < 0 || obj->ipow >= c->inspirationRows || obj->ipow >= kInspirationRowsMax)
        return nullptr;
    return c->inspirations[obj->iset * kInspirationRowsMax + obj->ipow];
}

// The text of a definition field, or the fallback.
const char* textOr(const char* text, const char* fallback) { return text ? text : fallback; }

// Powers and inspirations answer with message keys from their definition, macros with the player's
// own text. The translated() callback tells the menu which of the two it got, so a new type here
// needs a matching answer there.
const char* describe(const TrayObj* obj, bool name) {
    if (!obj) return "UNKNOWN";
    switch (obj->type) {
    case kTrayItemType_Power: {
        const Power* p = powerOf(obj);
        const BasePower* def = p ? p->pDefinition : nullptr;
        if (!def) return "UNKNOWN";
        return textOr(name ? def->pchDisplayName : def->pchDisplayShortHelp, "");
    }
    case kTrayItemType_Inspiration: {
        const BasePower* def = inspirationOf(obj);
        if (!def) return "EmptySlot";
        return textOr(name ? def->pchDisplayName : def->pchDisplayShortHelp, "");
    }
    case kTrayItemType_Macro: return name ? obj->shortName : obj->command;
    // A pet command or the tablet says what it does rather than its console line.
    case kTrayItemType_MacroHideName: return name ? obj->shortName : petCommandMacroHelp(obj->command);
    default: return "Unknown";
    }
}

// Answers 0 for macros, whose name and command are typed text and must be shown as they are, not
// looked up as message keys.
int translated(void* data) {
    const TrayObj* obj = objOf(data);
    return obj && isMacro(obj->type) ? 0 : 1;
}

int notServerTray(void* data) {
    const TrayObj* obj = objOf(data);
    return obj && obj->trayKind != kTrayKind_Server ? CM_AVAILABLE : CM_HIDDEN;
}
int notMacro(void* data) {
    const TrayObj* obj = objOf(data);
    return obj && !isMacro(obj->type) ? CM_AVAILABLE : CM_HIDDEN;
}
int onlyMacro(void* data) {
    const TrayObj* obj = objOf(data);
    return obj && isMacro(obj->type) ? CM_AVAILABLE : CM_HIDDEN;
}

bool sameObject(const TrayObj* a, const TrayObj* b) {
    if (!a || !b) return false;
    // Two powers are the same when their index pairs match; the tray position is not compared,
    // because slotOf has already used it to find the slot. Macros have no index, so their command
    // and short name are compared without regard to case.
    if (a->type == kTrayItemType_Power && b->type == kTrayItemType_Power) return a->iset == b->iset && a->ipow == b->ipow;
    return isMacro(a->type) && isMacro(b->type) && strcasecmp(a->command, b->command) == 0 &&
           strcasecmp(a->shortName, b->shortName) == 0;
}

// The main slot of the current build named by the object's position, if it still exists.
TrayObj* slotOf(const TrayObj* obj) {
    Entity* e = player();
    // Objects outside the main trays give null, which makes the remove and edit actions do nothing
    // for them. The last argument asks for no new object, so a slot that was never filled also
    // gives null.
    if (!e || !e->pchar || !obj || obj->trayKind != kTrayKind_Main) return nullptr;
    return tray_GetObj(tray_Of(e), kTrayKind_Main, e->pchar->currentBuild, obj->trayNum, obj->slotNum, false);
}

}  // namespace

const char* trayObjName(void* obj) { return describe(objOf(obj), true); }
const char* trayObjHelpText(void* obj) { return describe(objOf(obj), false); }

int trayObjUseLimited(void* data) {
    const TrayObj* obj = objOf(data);
    if (!obj || obj->type != kTrayItemType_Power) return CM_HIDDEN;
    const Power* p = powerOf(obj);
    const BasePower* def = p ? p->pDefinition : nullptr;
    // Uses the same two limits that trayObjUsesLeftText prints, charges or usage time. Keep both
    // in step, since the menu pairs them as the visibility and the text of one title.
    return def && (def->iNumCharges > 0 || def->fUsageTime > 0) ? CM_AVAILABLE : CM_HIDDEN;
}

const char* trayObjUsesLeftText(void* data) {
    // The returned text lives in this one buffer and is overwritten by the next call, so a caller
    // that needs it longer has to copy it. Charges come first when a power has both limits.
    static char text[128];
    const Power* p = powerOf(objOf(data));
    const BasePower* def = p ? p->pDefinition : nullptr;
    if (!def) return "UNKNOWN";
    if (def->iNumCharges > 0) {
        std::snprintf(text, sizeof text, "%s", localizedPrintf("PowerUsesLeft", p->iChargesLeft));
    } else if (def->fUsageTime > 0) {
        char duration[64];
        timeSecondsToDurationString(int(p->fUsageLeft), duration, sizeof duration);
        std::snprintf(text, sizeof text, "%s", localizedPrintf("PowerTimeLeft", duration));
    }
    return text;
}

void trayCMRemove(void* data) {
    const TrayObj* obj = objOf(data);
    TrayObj* slot = slotOf(obj);
    // The tray may have changed while the menu was open; without this check the entry would clear
    // whatever has since taken the slot.
    if (!slot || !sameObject(slot, obj)) return;
    if (obj->type == kTrayItemType_Power) trayPendingClear();
    const TrayObj emptyObj{};
    // The empty source is no tray kind, but the slot's old object is, and that is enough for
    // trayObjCopy to send the changed set.
    trayObjCopy(slot, &emptyObj, true);
}

void trayCMInfo(void* data) {
    VTR_CALL_HOOK(hudHooks(), infoOpen, objOf(data));
}

void trayCMEditMacro(void* data) {
    const TrayObj* obj = objOf(data);
    const TrayObj* slot = slotOf(obj);
    if (!slot || !sameObject(slot, obj)) return;
    // The menu's own copy is replaced when a menu opens on another object, so the edit keeps a
    // separate one for the time the dialog is up.
    g_editObj = *obj;
    dialogRemove("MacroEdit", &trayMacroEditDone, nullptr);
    dialogSetEditText(obj->command);
    dialogQueue(localizedPrintf("MacroEdit", obj->shortName), DIALOG_TEXT_ENTRY, 0, 0, "OkString", &trayMacroEditDone,
                "CancelString", nullptr, nullptr, nullptr, DLGFLAG_GAME_ONLY | DLGFLAG_LITERAL_TEXT, nullptr, nullptr, 0, 0,
                kMacroEditLimit, nullptr);
}

void trayMacroEditDone(void*) {
    // The slot is looked up again because the tray can change before OK is pressed. If it is gone
    // or no longer holds a macro, the text is dropped and only the dialog's entry is cleaned up.
    TrayObj* slot = slotOf(&g_editObj);
    const char* text = dialogGetEntryText();
    if (slot && isMacro(slot->type) && text) {
        std::snprintf(slot->command, sizeof slot->command, "%s", text);
        traySendUpdate();
    }
    dialogDestroyEntry();
}

ContextMenu* trayContextMenu() {
    if (g_menu) return g_menu;
    g_menu = contextMenu_Create(nullptr);
    contextMenu_addVariableTitleEx(g_menu, &trayObjHelpText, &translated);
    contextMenu_addVariableTitleVisible(g_menu, &trayObjUseLimited, &trayObjUsesLeftText);
    contextMenu_addCode(g_menu, &notServerTray, nullptr, &trayCMRemove, nullptr, "CMRemoveFromTray", nullptr);
    contextMenu_addCode(g_menu, &notMacro, nullptr, &trayCMInfo, nullptr, "CMInfoString", nullptr);
    contextMenu_addCode(g_menu, &onlyMacro, nullptr, &trayCMEditMacro, nullptr, "CMEditString", nullptr);
    // The menu is built once and then reused, so the hook gets this single chance to add its
    // entry, which lands after the ones above.
    VTR_CALL_HOOK(hudHooks(), trayMenuAddGive, g_menu);
    return g_menu;
}

TrayObj* trayContextMenuObj() { return &g_menuObj; }

void trayContextMenuOpen(const TrayObj* obj, const CBox* slot) {
    if (!obj || !slot) return;
    // The callbacks work on this copy, so the caller's object need not outlive the call.
    g_menuObj = *obj;
    int screenW = 0, screenH = 0;
    windowScreenSize(&screenW, &screenH);
    // On a screen 768 high, a slot whose top is at 300 gets the menu below its bottom edge, and
    // one at 700 gets it above its top edge, so the menu opens towards the larger free side.
    const bool upper = slot->ly < float(screenH) / 2;
    contextMenu_close();
    contextMenu_setAlign(&g_menuObj, trayContextMenu(), (slot->lx + slot->hx) / 2, upper ? slot->hy : slot->ly,
                         kAlignCentre, upper ? kAlignBelow : kAlignAbove);
}

void contextMenuAddInfo(const CBox* box, const TrayObj* obj) {
    if (!box || !obj) return;
    if (!g_infoMenu) {
        g_infoMenu = contextMenu_Create(nullptr);
        contextMenu_addVariableTitleEx(g_infoMenu, &trayObjName, &translated);
        contextMenu_addVariableTitleEx(g_infoMenu, &trayObjHelpText, &translated);
        contextMenu_addCode(g_infoMenu, nullptr, nullptr, &trayCMInfo, nullptr, "CMInfoString", nullptr);
    }
    // A copy apart from g_menuObj, so opening this menu leaves the tray menu's object alone. It is
    // refreshed on each call, while the menu itself is built only on the first.
    g_infoObj = *obj;
    contextMenu_setAlign(&g_infoObj, g_infoMenu, (box->lx + box->hx) / 2, box->hy, kAlignCentre, kAlignBelow);
}
