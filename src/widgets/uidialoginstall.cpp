// Start-up wiring of the dialog queue: the frame step's dialog slots, the console answers, and
// the dialogs the server connections, the shell and entering the game queue. Their callbacks
// carry no data, so each of their dialogs keeps them in a record of its own, freed with it.
#include "widgets/uidialog.h"
#include "core/standin.h"

#include "app/services.h"
#include "entity/entplayerfull.h"
#include "entity/initclient.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "ui/uimenu.h"
#include "widgets/uitooltip.h"

#include <algorithm>
#include <cstdio>

#include <strings.h>

namespace {

using Plain = void (*)();

// Everything one dialog needs to find its way back to the caller's plain callbacks. The boxes
// point into shown in the same record, so a record must stay where it was allocated and not be
// copied. A zeroed record is valid: null callbacks are skipped by run and there are no checks.
struct MapRecord {
    Plain onYes, onNo, onTimeout;
    DialogCheckBox boxes[kMapDialogChecksMax];
    uint8_t shown[kMapDialogChecksMax];  // what each box shows; compared after a toggle
    MapDialogCheck checks[kMapDialogChecksMax];
    int checkCount;
};

// Frees the record with its dialog. Its address also marks the dialogs whose data is a MapRecord,
// which isRecordDialog tests before the cast.
void freeRecord(void* data) { delete static_cast<MapRecord*>(data); }

void run(Plain fn) {
    if (fn) fn();
}

void recordYes(void* data) { run(static_cast<MapRecord*>(data)->onYes); }

// Used for both the second button and the timeout. A timeout without a callback of its own counts
// as a no.
void recordNo(void* data) {
    const MapRecord* r = static_cast<const MapRecord*>(data);
    run(dialogAnsweringTimeout() && r->onTimeout ? r->onTimeout : r->onNo);
}

// A box was toggled: the changed row's flag or option follows, then its change callback.
void recordCheck(void* data) {
    MapRecord* r = static_cast<MapRecord*>(data);
    for (int i = 0; i < r->checkCount; ++i) {
        const MapDialogCheck& c = r->checks[i];
        const int now = r->shown[i] ? 1 : 0;
        // The state before the click, from the caller's flag if there is one, else from the
        // option, or 0 if no option service is installed. Only a row that differs from it is acted
        // on, so an untouched row fires no callback.
        const int before = c.flag ? (*c.flag ? 1 : 0) : (VTR_HOOK_INSTALLED(svcOptions(), get) ? (svcOptions().get(c.optionId) ? 1 : 0) : 0);
        if (now == before) continue;
        if (c.flag) *c.flag = now;
        else gameCall<&GameCmdServices::setOption>(c.optionId, now);
        if (c.onChange) c.onChange();
    }
}

bool isRecordDialog(const Dialog* d) { return d->freeData == &freeRecord; }

void queueMapDialog(const MapDialog* m) {
    if (!m) return;
    const char* text = m->text ? m->text : "";
    for (const Dialog* d : dialogQueueList()) {
        if (!isRecordDialog(d) || strcasecmp(d->text, text) != 0) continue;
        const MapRecord* r = static_cast<const MapRecord*>(d->data);
        // Text compared without case and both button callbacks must match; the same text with
        // other callbacks is queued as a separate dialog.
        if (r->onYes == m->onYes && r->onNo == m->onNo) return;  // the same question, asked once
    }
    auto* r = new MapRecord{};
    r->onYes = m->onYes;
    r->onNo = m->onNo;
    r->onTimeout = m->onTimeout;
    // Keeps the count within the record's arrays; a negative count becomes 0 and surplus checks
    // are dropped.
    r->checkCount = std::max(0, std::min(m->checkCount, kMapDialogChecksMax));
    for (int i = 0; i < r->checkCount; ++i) {
        const MapDialogCheck& c = m->checks[i];
        // The check is copied, so the caller's array may go after this call. The int its flag
        // points to may not: it is written when a box is toggled.
        r->checks[i] = c;
        std::snprintf(r->boxes[i].label, sizeof r->boxes[i].label, "%s", c.caption ? c.caption : "");
        const int value = c.flag ? *c.flag : (VTR_CALL_HOOK(svcOptions(), get, c.optionId));
        r->shown[i] = value ? 1 : 0;
        r->boxes[i].value = &r->shown[i];
    }
    // Map texts arrive translated (and server markup stays markup).
    uint32_t flags = DLGFLAG_LITERAL_TEXT;
    if (m->flags & kMapDialogFlagKeep) flags |= DLGFLAG_GAME_ONLY;
    if (m->flags & kMapDialogFlagNag) flags |= DLGFLAG_WAIT_LOCK;
    const char* second = m->secondButton;
    // The dialog takes over the record through freeRecord. With no checks the boxes and callback
    // are passed as null, so the display reserves no rows.
    dialogQueueEx(text, m->kind, m->width, 0, m->button, &recordYes, second, &recordNo, nullptr, nullptr, flags,
                  r->checkCount ? &recordCheck : nullptr, r->checkCount ? r->boxes : nullptr, r->checkCount,
                  m->timerSeconds, 0, r, &freeRecord);
}

void removeByButtons(Plain first, Plain second) {
    bool again = true;
    while (again) {
        again = false;
        for (Dialog* d : dialogQueueList()) {
            if (!isRecordDialog(d)) continue;
            const MapRecord* r = static_cast<const MapRecord*>(d->data);
            if (r->onYes == first && r->onNo == second) {
                // Deleting changes the list being walked, so the loop stops here and starts again
                // from the front until a full pass finds no match.
                dialogDelete(d);
                again = true;
                break;
            }
        }
    }
}

void moralChoice(const char* left, const char* right, const char* leftImage, const char* rightImage, Plain onLeft,
                 Plain onRight) {
    // No timeout callback is set, so recordNo falls back to the right column's callback.
    auto* r = new MapRecord{};
    r->onYes = onLeft;
    r->onNo = onRight;
    dialogMoralChoiceEx(left, right, leftImage, rightImage, &recordYes, &recordNo, r, &freeRecord);
}

void removeAllWithText(const char* text) {
    if (!text) return;
    while (dialogInQueue(text, nullptr)) dialogRemove(text, nullptr, nullptr);
}

void okBox(const char* text) {
    dialogQueue(text, DIALOG_OK, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, DLGFLAG_LITERAL_TEXT,
                nullptr, nullptr, 0, 0, 0, nullptr);
}

void modalOkBox(const char* text) {
    dialogQueue(text, DIALOG_OK, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                DLGFLAG_LITERAL_TEXT | DLGFLAG_MODAL, nullptr, nullptr, 0, 0, 0, nullptr);
}

void consoleAnswer(int answer, const char* text) {
    // Any answer other than text or yes counts as no.
    if (answer == kDialogAnswerText) dialogAnswerByText(text);
    else dialogAnswerYesNo(answer == kDialogAnswerYes);
}

}  // namespace

// Each block copies the current service set, replaces a few entries and stores the whole set back,
// so entries installed earlier by others survive. Starting from an empty set would wipe them.
void dialogsInstall() {
    UiStepSlots slots = uiStepSlots();
    slots.dialogDisplay = [] { dialogDisplay(); };
    slots.dialogClearQueue = &dialogClearQueue;
    slots.toolTipsUpdate = &updateToolTips;
    uiSetStepSlots(slots);

    WidgetServices widgets = svcWidgets();
    widgets.dialogRemove = &removeAllWithText;
    widgets.dialogOk = &okBox;
    svcSetWidgets(widgets);

    EntPlayerFullServices full = entPlayerFullServices();
    // Asks with true, where the per-frame retry in dialogDisplay passes false.
    full.namePrompt = [] { dialogNamePrompt(true); };
    entPlayerFullSetServices(full);

    GameStartServices start = gameStartServices();
    start.dialog = &modalOkBox;
    start.dialogsClear = [] {
        dialogClearQueue(0);
        dialogClearQueue(1);
    };
    gameStartSetServices(start);

    GameCmdServices game = commGameCmdServices();
    game.dialogRemoveByButtons = &removeByButtons;
    game.dialogClearQueue = &dialogClearQueue;
    game.moralChoice = &moralChoice;
    game.dialogEditText = &dialogGetEntryText;
    game.namePromptDone = &dialogNamePromptDone;
    commSetGameCmdServices(game);

    MapLinkServices map = commMapServices();
    map.dialogQueue = &queueMapDialog;
    commSetMapServices(map);

    PlayerCmdServices player = commPlayerCmdServices();
    player.dialogAnswer = &consoleAnswer;
    commSetPlayerCmdServices(player);
}
